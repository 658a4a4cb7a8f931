// The standard headers and the scene's headers nearly every file of the flat calls includes,
// compiled once for the layer (the build precompiles them). Each file still includes what it
// uses: this only saves parsing the same headers in every file.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
