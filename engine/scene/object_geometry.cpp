// Geometry and units of an object record.
#include "engine/base/measureunit.h"
#include "engine/scene/object.h"

#include <cstring>

void OBJECT::SetMeasureUnit(int unitRank) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unitRank);
    if (!u) return;
    unit = uint8_t(unitRank);
    char label[6] = {};
    double factor = 0;
    u->GetUnits(&factor, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mmPerUnit = factor;
    std::memcpy(unitName, label, sizeof unitName);
}
