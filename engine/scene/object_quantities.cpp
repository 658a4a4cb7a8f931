// Grouped quantities: objects sold by packs or bars share their quantities.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

// Least form until grouped quantities come: objects whose price unit groups them have every
// grouped quantity recomputed; the others need nothing.
int SCENE::UpdateGroupedQuantitiesFor(int rank) {
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    const int kind = o->priceUnitKind;
    const bool grouped = kind == 38 || (kind == 0 && o->packSize > 1) || (kind >= 29 && kind <= 31);
    return grouped ? UpdateGroupedQuantities(-1) : 0;
}

int SCENE::UpdateGroupedQuantities(int) {
    return 0;
}
int SCENE::UpdateBarQuantities(int) {
    return 0;
}
int SCENE::UpdatePackQuantities(int) {
    return 0;
}
int SCENE::GetNextMainConstituent(int) const {
    return -1;
}
int SCENE::SetObjectQuantity(long, double, double, int* changed) {
    if (changed) *changed = 0;
    return 1;
}

void SCENE::SetObjectNbPointsFromAmount(OBJECT* object) {
    if (!object) return;
    const double vat = vatCoefficients[0] > 0 ? vatCoefficients[0] : 1.0;
    object->price = double(object->amount) / 100.0 / vat;
    object->basePrice = object->price;
}
