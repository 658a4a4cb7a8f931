#include "engine/catalog/catalog_props.h"

#include "engine/base/measureunit.h"

#include <cstring>

int CATALOG::SetMeasureUnit(int rank) {
    MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(rank);
    if (!unit) return 0;
    unitRank = uint8_t(rank);
    std::memset(unitText, 0, sizeof unitText);
    std::memcpy(unitText, unit->names[0], sizeof unitText - 1);
    unitScale = unit->mmPerStep;
    return 1;
}

// The values of the lists are kept as they are until the unit conversion of item values
// lands; the record takes the new unit.
int CATALOG::ConvertToMeasureUnit(int rank) {
    if (rank == unitRank) return 1;
    return SetMeasureUnit(rank);
}

int CATALOG_GetPriceType(const CATALOG* catalogue) {
    if (!catalogue) return 0;
    if (catalogue->catalogFlags & CATFLAG_PURCHASE) return 2;
    return (catalogue->optionFlags & CATOPT_PRICE_TYPE1) ? 1 : 0;
}
