// Price entry layouts of the price LISTs of models, model choices and block choices:
//   4 bytes  int32 price
//   8 bytes  int32 price, int32 purchase price
//   32 bytes int32 price, variant code (16 bytes at 4), int32 purchase price at 22, 6 zero bytes
// A price is in hundredths; -100 means no price.
#pragma once

#include "engine/catalog/catalog.h"

constexpr int32_t kNoPrice = -100;

// Reads a price text in hundredths, rounded half away from zero, from its decimal digits
// (never through a binary double): an optional sign, digits, and a decimal part after a
// comma or a point. The byte 0xA0 (a non-breaking space, as thousands separators show) is
// left out wherever it stands, and blanks around the number are allowed. Returns 0, with
// *hundredths unchanged, for an empty text, any other character or a value beyond int32.
int CATALOG_ParsePrice(const char* text, int32_t* hundredths);
