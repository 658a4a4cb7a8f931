// Expansion of a block script into its block: settings taken from the first called block,
// script drawings, components, constraint records and prices; and the dimension markers of
// the texts a script gives its block.
#pragma once

#include "engine/base/list.h"

#include <cstdint>
#include <functional>

struct CATALOG;

// Constraint record kind word (list 48): kind in bits 0-3, the "..." items in bits 4-7.
constexpr uint16_t kConstraintFromScript = 0x1000;
constexpr uint16_t kConstraintOthersPresent = 0x10;
constexpr uint16_t kConstraintOthersAbsent = 0x20;

// The clock that numbers script drawings (milliseconds since 1970); tests inject one. Null
// goes back to the system clock.
void CATALOG_SetExpansionClock(std::function<int64_t()> clock);

// A price in hundredths from its decimal text, rounded half away from zero; 0 when the text
// is not a number.
int CATALOG_PriceFromText(const char* text, int32_t* out);
