// Models, model choices and model finish types.
#pragma once

#include "engine/catalog/catalog.h"
