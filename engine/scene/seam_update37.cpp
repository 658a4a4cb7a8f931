// Least forms of operations owned by later modules (prices, grouped quantities, dimension and
// path helpers, undo) that updating objects calls.
// Each does what the update needs of it and nothing the later module will decide.
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/view/drawprim.h"

#include <cmath>
#include <cstdlib>

