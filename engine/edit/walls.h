// Walls and the objects they host. The opening record a wall's rebuild takes (WALLOPENING)
// is shared with the wall's entry builders.
#pragma once

#include "engine/view/entry_builders.h"

#include <cstddef>

static_assert(offsetof(WALLOPENING, runs) == 20);
