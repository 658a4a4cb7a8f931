// Block choices and block finish types.
#pragma once

#include "engine/catalog/catalog.h"
