// Least versions of block finish-type operations that the options need before their own
// module offers them.
#pragma once

#include "engine/catalog/catalog.h"

// The block finish types that offer a block choice: -1 none, the rank for one, minus the
// count for several; generic ones count only when no ordinary one offers it.
ORVEX_EXPORT int CTBC6(CATALOG* catalogue, int rank, LSSHORT* out);
// Replaces a block finish type's record and its list of finishes.
ORVEX_EXPORT int D2122(CATALOG* catalogue, const void* record, const LSSHORT* finishes, int rank);
