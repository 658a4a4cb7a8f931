// The customer file read and written by keyword: the field map that ties each Base keyword (and
// the few Scene keywords stored the same way) to a stored field, its writer and the Base class's
// reader. The keyword engine reads and writes through them.
#pragma once

#include "engine/base/api.h"

struct BILLBOOK;
struct SCENE;
struct TMEM;
struct TYPEDVALUE;
struct VLIST;

namespace orvex {

// The customer file: its field map (1 with the descriptor, 0 when the keyword has no stored
// field here), its writer (always 1) and its reader.
ORVEX_API int GetKeywordField(SCENE* scene, int id, int index, TYPEDVALUE* out, int reading);
ORVEX_API int SetKeywordValue(SCENE* scene, int id, int index, const char* value);
ORVEX_API int GetBaseKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer);
// 0 answered, 1 unknown, 3 argument out of range.
ORVEX_API int GetBaseKeywordText(SCENE* scene, TMEM* tmem, int id, const char* args, char* out,
                                 int size);
// Billbook line 0-9 of the scene, null for another index.
ORVEX_API BILLBOOK* GetBillbookLine(SCENE* scene, int index);

} // namespace orvex
