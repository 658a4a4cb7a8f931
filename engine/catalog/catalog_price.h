// Price entry layouts of the price LISTs of models, model choices and block choices:
//   4 bytes  int32 price
//   8 bytes  int32 price, int32 purchase price
//   32 bytes int32 price, variant code (16 bytes at 4), int32 purchase price at 22, 6 zero bytes
// A price is in hundredths; -100 means no price.
#pragma once

#include "engine/catalog/catalog.h"

constexpr int32_t kNoPrice = -100;
