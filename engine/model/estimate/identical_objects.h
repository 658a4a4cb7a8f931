// Identical objects: which objects of the scene the estimate merges into one line, and the
// factorisation marks that say so.
#pragma once

#include "engine/base/list.h"

#include <cstdint>

struct SCENE;

namespace orvex {

// Identical objects (merged in the estimate).
int ObjectIsFactorizableWith(const SCENE* scene, long a, long b, int ignorePrices, int nested);
int GetIdenticalObjects(const SCENE* scene, int rank, LSLONG* out);
int CountIdenticalObjects(const SCENE* scene, int rank);
int CopyObjectFactor(SCENE* scene, int model, int target);
int SetObjectFactorOnSel(SCENE* scene, long model, uint32_t mask);
// Clears the factorisation mask everywhere; when on, puts it on the objects identical to
// an active one sold by surface or pack (or of any kind with allKinds).
void SetActiveFactorization(SCENE* scene, int on, int allKinds);

} // namespace orvex
