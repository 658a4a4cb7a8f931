// The reader of the Scene keyword class (dates, file name, units and room size, discounts,
// totals, VAT, calls into outside libraries), which the keyword engine hands each request of
// that class.
#pragma once

#include "engine/base/api.h"

struct SCENE;
struct VLIST;

namespace orvex {

// The reader of the class, as GetSystemKeywordValue answers.
ORVEX_API int GetSceneKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer);

} // namespace orvex
