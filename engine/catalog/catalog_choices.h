// Block choices and block finish types.
#pragma once

#include "engine/catalog/catalog.h"

// Puts the generic options back to their unset state before a save.
int CATALOG_ResetGenericOptions(CATALOG* catalogue);
