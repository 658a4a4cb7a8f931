// Standard entities and user ranges: items taken over from the base catalogue.
#pragma once

#include "engine/catalog/catalog.h"
