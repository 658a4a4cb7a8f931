// The reader of the Object keyword class (fields, descriptions, quantity and prices of the
// object of an estimate line), which the keyword engine hands each request of that class and
// the flat exports call for one object.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

struct LSCHAR;
struct SCENE;

namespace orvex {

// The reader of the class for the object at rank and a quantity, as GetSystemKeywordValue
// answers, the value text into out.
ORVEX_API int GetObjectKeywordValue(SCENE* scene, int rank, int32_t quantity, int id,
                                    const char* args, LSCHAR* out);

} // namespace orvex
