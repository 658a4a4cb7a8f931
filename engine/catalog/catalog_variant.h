// Per-variant prices: the price LIST of models, model choices and block choices.
#pragma once

#include "engine/catalog/catalog.h"

// Lists of the price-bearing items by kind: 0 models, 1 model choices, 2 block choices.
int CATALOG_PriceItemList(int kind);
