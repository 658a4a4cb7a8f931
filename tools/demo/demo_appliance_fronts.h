// The fronts a maker ships on its built-in appliances, drawn on a door box's front (a decor
// drawing in door units: the origin at the bottom left, x along the width, y up the height), so
// that an appliance seen among the units shows what it is, not a plain steel box.
#pragma once

#include "tools/demo/demo_builder.h"

namespace demo {

// The textures an appliance front is drawn in.
struct FrontTextures {
    int door;     // the door's dark glass
    int window;   // the darker window in it, through which the oven's inside is seen
    int controls; // the control strip's display and knobs
    int steel;    // the handle, and the body the front lies on
};

// A built-in oven's front: a dark glass door over the height below a steel control strip, a
// darker window in the door, a steel handle bar across the door's top, and in the strip a
// display between two knobs. The decor drawing's rank.
int OvenFront(CatalogueBuilder& b, const char* name, const FrontTextures& t);

} // namespace demo
