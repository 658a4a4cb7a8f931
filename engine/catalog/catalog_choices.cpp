#include "engine/catalog/catalog_choices.h"

// No generic option is kept yet between calls: nothing to reset.
int CATALOG_ResetGenericOptions(CATALOG* catalogue) {
    return catalogue ? 1 : 0;
}
