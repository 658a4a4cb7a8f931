// Family exports used by the conversions before the families table lands: appending a family
// with its finish types, and removing one with its references.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"

ORVEX_EXPORT int CTF1(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes);
ORVEX_EXPORT int CTF5(CATALOG* catalogue, int rank);
