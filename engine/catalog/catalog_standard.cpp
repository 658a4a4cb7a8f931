#include "engine/catalog/catalog_standard.h"

// Items taken over from a base are marked standard by the standard-range rules; until they
// land nothing is marked and every item stays the catalogue's own.
int CATALOG::MarkAllStandard() {
    return 1;
}
