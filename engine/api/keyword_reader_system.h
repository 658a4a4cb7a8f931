// The reader of the System keyword class (today's date, the reference currency's symbol),
// which the keyword engine hands each request of that class.
#pragma once

#include "engine/base/api.h"

struct SCENE;
struct VLIST;

namespace orvex {

// The reader of the class: the value text with its NUL in cluster 0 of the answer, and an
// answer code (0 answered, 1 not answered, 2 bad or missing argument, 3 out of memory, 4 out of
// range), as every keyword reader answers.
ORVEX_API int GetSystemKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer);

} // namespace orvex
