// The reader of the Supplier keyword class (fields of the suppliers of the scene's supplier
// list), which the keyword engine hands each request of that class.
#pragma once

#include "engine/base/api.h"

struct SCENE;
struct VLIST;

namespace orvex {

// The reader of the class, as GetSystemKeywordValue answers; the supplier is the first
// argument, else defaultSupplier.
ORVEX_API int GetSupplierKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer,
                                      const char* defaultSupplier);

} // namespace orvex
