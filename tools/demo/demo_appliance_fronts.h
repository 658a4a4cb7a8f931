// The fronts a maker ships on its built-in appliances, drawn on a door box's front (a decor
// drawing in door units: the origin at the bottom left, x along the width, y up the height), so
// that an appliance seen among the units shows what it is, not a plain steel box.
#pragma once

#include "tools/demo/demo_builder.h"

namespace demo {

// The textures an appliance front is drawn in.
struct FrontTextures {
    int glass;    // the door's smoked glass
    int window;   // the darker window in it, through which the oven's inside is seen
    int graphite; // the control strip's display and knobs
    int steel;    // the handle, and the body the front lies on
};

// A built-in oven's front: a smoked glass door over the height below a steel control strip,
// a darker window in the door, a steel handle bar across the door's top, and in the strip a
// graphite display between two graphite knobs. The decor drawing's rank.
int OvenFront(CatalogueBuilder& b, const char* name, const FrontTextures& t);

} // namespace demo
