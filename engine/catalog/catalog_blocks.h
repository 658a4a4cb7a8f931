// Categories and blocks.
#pragma once

#include "engine/catalog/catalog.h"
