// Least versions of the finish lists of a finish type, until the queries module offers them
// as catalogue members: the finishes of a model finish type (list 32 ranks) and of a block
// finish type (list 21 ranks), records translated when asked for.
#pragma once

#include "engine/catalog/catalog.h"

int FAM25_GetModelFinishesOfType(const CATALOG* catalogue, int finishType, LSSHORT* ranks,
                                 LIST* records, HFILE file);
int FAM25_GetBlockFinishesOfType(const CATALOG* catalogue, int finishType, LSSHORT* ranks,
                                 LIST* records, HFILE file);
