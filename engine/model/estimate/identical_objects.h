// Identical objects: which objects of the scene the estimate merges into one line, and the
// factorisation marks that say so.
#pragma once

#include "engine/base/list.h"
#include "engine/model/estimate/estimate_records.h"
#include "engine/model/scene/object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct SCENE;

namespace orvex {

// Whether two records are of the same article (OBJECT::IsSameArticleAs). Texts identical to the
// byte are the same in any letter case: the collation is asked only of texts that differ.
inline bool IsSameArticleRecord(const OBJECT* a, const OBJECT* b) {
    if (std::memcmp(a->shownRef, b->shownRef, sizeof a->shownRef) != 0 ||
        std::memcmp(a->catalog, b->catalog, sizeof a->catalog) != 0)
        return a->IsSameArticleAs(b) != 0;
    const uint16_t blockA = a->blockFlags, blockB = b->blockFlags;
    const POINT3D sizeA = a->size, sizeB = b->size;
    // Model rank, model choices and block choices lie together: 66 bytes from the model rank.
    const char* modelA = reinterpret_cast<const char*>(a) + offsetof(OBJECT, model);
    const char* modelB = reinterpret_cast<const char*>(b) + offsetof(OBJECT, model);
    return a->eltFlags == b->eltFlags &&
           (blockA & ~kObjBlockQuantityByUser) == (blockB & ~kObjBlockQuantityByUser) &&
           sizeA.x == sizeB.x && sizeA.y == sizeB.y && sizeA.z == sizeB.z &&
           std::strncmp(a->reference, b->reference, sizeof a->reference) == 0 &&
           std::memcmp(modelA, modelB, 66) == 0;
}

// What ObjectIsFactorizableWith compares of the two records themselves, before their comments,
// constituents, hosted objects and what they hang on: the article, the flags and states, the
// heading, amount and attribute text, and (unless ignored) the prices, adjustments and
// quantities. Inline, as a merge asks it of every entry it may merge into.
inline bool RecordsMayMerge(const OBJECT* oa, const OBJECT* ob, int ignorePrices) {
    using namespace estimate_records;
    if (!IsSameArticleRecord(oa, ob)) return false;
    if ((oa->compFlags & (kCompStandAlone | kCompWithParent)) !=
        (ob->compFlags & (kCompStandAlone | kCompWithParent)))
        return false;
    if ((oa->state & (kObjNumbered | kObjComponent)) !=
        (ob->state & (kObjNumbered | kObjComponent)))
        return false;
    if ((oa->host >= 0) != (ob->host >= 0)) return false;
    if ((oa->flags2 & (kObj2NoEstimate | kObj2NoPrice)) !=
        (ob->flags2 & (kObj2NoEstimate | kObj2NoPrice)))
        return false;
    if ((oa->state & kObjRemovedByChoice) != (ob->state & kObjRemovedByChoice)) return false;
    if (oa->heading != ob->heading || oa->amount != ob->amount) return false;
    if (std::strncmp(oa->attrText, ob->attrText, sizeof oa->attrText) != 0) return false;
    if (!ignorePrices) {
        if (oa->price != ob->price || oa->grossPrice != ob->grossPrice) return false;
        for (int i = 0; i < 3; ++i)
            if (oa->adjust[i] != ob->adjust[i] || oa->adjustFlags[i] != ob->adjustFlags[i])
                return false;
        if (oa->IsQtyModifiableByUser() || ob->IsQtyModifiableByUser()) return false;
        if (!SoldByBarOrPack(oa) && oa->quantity != ob->quantity) return false;
    }
    return true;
}

// Identical objects (merged in the estimate).
int ObjectIsFactorizableWith(const SCENE* scene, long a, long b, int ignorePrices, int nested);
// The same with the two objects' records given (those of ranks a and b, as PeekObject reads
// them), for a caller that holds them already.
int ObjectIsFactorizableWith(const SCENE* scene, long a, const OBJECT* oa, long b, const OBJECT* ob,
                             int ignorePrices, int nested);
int GetIdenticalObjects(const SCENE* scene, int rank, LSLONG* out);
int CountIdenticalObjects(const SCENE* scene, int rank);
int CopyObjectFactor(SCENE* scene, int model, int target);
int SetObjectFactorOnSel(SCENE* scene, long model, uint32_t mask);
// Clears the factorisation mask everywhere; when on, puts it on the objects identical to
// an active one sold by surface or pack (or of any kind with allKinds).
void SetActiveFactorization(SCENE* scene, int on, int allKinds);

} // namespace orvex
