// Catalogue geometry: 2D and 3D drawings and their primitives.
#pragma once

#include "engine/catalog/catalog.h"
