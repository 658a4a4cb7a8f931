// The standard headers and the scene's own headers nearly every file of the model includes,
// compiled once for the layer (the build precompiles them; the model's three themes share
// them, so they come from the lowest theme, the scene). Each file still includes what it
// uses: this only saves parsing the same headers in every file.
#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"
