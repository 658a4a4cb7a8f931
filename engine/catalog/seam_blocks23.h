// Block choice export that the block and element modules call.
#pragma once

#include "engine/catalog/catalog.h"

ORVEX_EXPORT int CTSTEP1(CATALOG* catalogue, int type, int group, int index, int32_t value);
