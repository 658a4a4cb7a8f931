// Typed table cells: the text of an item's field of a given type.
#pragma once

#include "engine/catalog/catalog.h"
