// Standard entities and user ranges: items taken over from the base catalogue. The
// operations are CATALOG members (catalog.h).
#pragma once

#include "engine/catalog/catalog.h"
