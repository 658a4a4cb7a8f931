// Identical objects: which objects the estimate merges into one line, and the factorisation
// marks that say so. Apart from the lists, which merge by what these operations compare.
#include "engine/model/tables/suplist.h"
#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_name.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/cutting_list.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/estimate_records.h"
#include "engine/model/estimate/identical_objects.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/scene/scene_hierarchy.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace orvex::estimate_records;

// ---- identical objects ----

namespace orvex {

// Looks up both records and hands them on; a null record from PeekObject gives the answer 0 in the
// overload below.
int ObjectIsFactorizableWith(const SCENE* scene, long a, long b, int ignorePrices, int nested) {
    return ObjectIsFactorizableWith(scene, a, orvex::PeekObject(scene, int(a)), b,
                                    orvex::PeekObject(scene, int(b)), ignorePrices, nested);
}

// Runs the cheap record tests first, then comments, constituents and hosted objects, and last what
// the two objects hang on; the first difference ends with 0. The recursive calls pass nested as 1,
// which stops before that last step. Without it, comparing two constituents would climb to their
// parents, which compare their constituents again, and so on without end.
int ObjectIsFactorizableWith(const SCENE* scene, long a, const OBJECT* oa, long b, const OBJECT* ob,
                             int ignorePrices, int nested) {
    if (!oa || !ob) return 0;
    // Comes before RecordsMayMerge, which refuses any object whose quantity the user may modify
    // when prices count: such an object must still match itself.
    if (a == b) return 1;
    if (!RecordsMayMerge(oa, ob, ignorePrices)) return 0;
    const char* commentsA[4];
    const char* commentsB[4];
    scene->UseObjectComments(int(a), commentsA);
    scene->UseObjectComments(int(b), commentsB);
    // All four comments must match to the byte, so a difference in letter case alone keeps two
    // objects apart.
    for (int k = 0; k < 4; ++k)
        if (std::strcmp(commentsA[k], commentsB[k]) != 0) return 0;
    // Compares two lists by position, so the order counts: (5, 8) against (20, 23) compares 5 with
    // 20, then 8 with 23. The result is kept in a flag rather than returned early, so that both
    // lists are destroyed on every path.
    auto sameLists = [&](auto fill) {
        LSLONG la, lb;
        la.Create(kLsLongStep, 4);
        lb.Create(kLsLongStep, 4);
        // A list that could not be filled counts as a difference, not as an empty list.
        bool same = fill(int(a), &la) && fill(int(b), &lb) && la.count == lb.count;
        for (int i = 0; same && i < la.count; ++i)
            same = ObjectIsFactorizableWith(scene, *static_cast<int32_t*>(la.UseItem(i)),
                                            *static_cast<int32_t*>(lb.UseItem(i)), ignorePrices,
                                            1) != 0;
        la.Destroy();
        lb.Destroy();
        return same;
    };
    // The flag on either side is enough to read both lists: an object with constituents then fails
    // against one without on the size, while a flag with nothing behind it does not keep two
    // objects apart.
    if ((oa->state | ob->state) & kObjHasConstituents) {
        // Read into plain arrays: a merge compares every object it meets, and a list of the
        // heap would cost a handle and a kept address per compare.
        std::vector<int> ca, cb;
        auto constituents = [scene](int r, std::vector<int>* out) {
            return orvex::ForEachObjectComponent(scene, r, false, true, false, [out](int c) {
                out->push_back(c);
                return true;
            });
        };
        bool same =
            constituents(int(a), &ca) && constituents(int(b), &cb) && ca.size() == cb.size();
        for (size_t i = 0; same && i < ca.size(); ++i)
            same = ObjectIsFactorizableWith(scene, ca[i], cb[i], ignorePrices, 1) != 0;
        if (!same) return 0;
    }
    if ((oa->state | ob->state) & kObjHostsObjects) {
        auto* self = const_cast<SCENE*>(scene);
        if (!sameLists([&](int r, LSLONG* l) { return self->GetObjectHostedList(r, l, 0, 1, 0); }))
            return 0;
    }
    if (nested) return 1;
    // Testing oa alone covers the component flag, the stand-alone flag and whether there is a
    // host, because RecordsMayMerge has already found these equal in ob. With neither a parent nor
    // a host, there is nothing above left to compare.
    const bool constituentWithParent = (oa->state & kObjComponent) && oa->parent >= 0;
    if (!constituentWithParent && oa->host < 0) return 1;
    if (!Hangs(oa) && (oa->compFlags & kCompStandAlone)) return 1;
    // Two objects at different depths stay apart even when they are alike in themselves. With a
    // depth of 2, the objects over them at level 1 are compared, then those at level 2; a level
    // where either rank is negative is passed over.
    const int depth = scene->GetObjectOverDepth(int(a));
    if (depth != scene->GetObjectOverDepth(int(b))) return 0;
    for (int level = 1; level <= depth; ++level) {
        const int ra = scene->GetObjectOverLevel(int(a), level);
        const int rb = scene->GetObjectOverLevel(int(b), level);
        if (ra >= 0 && rb >= 0 && !ObjectIsFactorizableWith(scene, ra, rb, ignorePrices, 1))
            return 0;
    }
    return 1;
}

// Appends to out in rising rank order without emptying it first. The object itself is among them
// unless it is excluded, since a rank matches itself. Prices count in the comparison. After a
// failed AddItem the result is 0, but the ranks already added stay in the list.
int GetIdenticalObjects(const SCENE* scene, int rank, LSLONG* out) {
    if (!out || !scene->UseObject(rank)) return 0;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        if (Excluded(scene->UseObject(i)) || !ObjectIsFactorizableWith(scene, rank, i, 0, 0))
            continue;
        const int32_t r = i;
        if (!out->AddItem(&r)) return 0;
    }
    return 1;
}

// Counts the object itself too, unless it is excluded: rank 2 with 5 and 9 identical to it gives
// 3. A rank without an object gives 0.
int CountIdenticalObjects(const SCENE* scene, int rank) {
    int n = 0;
    for (int i = 0; scene->UseObject(rank) && i < scene->GetObjectNb(); ++i)
        if (!Excluded(scene->UseObject(i)) && ObjectIsFactorizableWith(scene, rank, i, 0, 0)) ++n;
    return n;
}

// The marks are cleared over the whole scene before any return, so switching off, or having no
// active object, leaves none behind.
void SetActiveFactorization(SCENE* scene, int on, int allKinds) {
    const int n = scene->GetObjectNb();
    int active = -1;
    for (int i = 0; i < n; ++i) {
        OBJECT* o = scene->UseObject(i);
        o->state &= ~kObjFactorisationMask;
        // With several active objects, the one of lowest rank is the reference.
        if ((o->state & kObjActive) && active < 0) active = i;
    }
    if (!on || active < 0) return;
    if (!SoldByPack(scene->UseObject(active)) && !allKinds) return;
    // The active object does not receive the mark itself, only the others that match it with
    // prices compared.
    for (int i = 0; i < n; ++i)
        if (i != active && !Excluded(scene->UseObject(i)) &&
            ObjectIsFactorizableWith(scene, active, i, 0, 0))
            scene->UseObject(i)->state |= kObjFactorisationMask;
}

// Gives the target the model's references, extra data, size, choices, prices and absence states.
// Returns 0 with nothing changed when either object is missing or both ranks are the same. Each
// difference is tested before the field is overwritten, as it decides whether the rebuild at the
// end is needed.
int CopyObjectFactor(SCENE* scene, int model, int target) {
    const OBJECT* s = scene->UseObject(model);
    OBJECT* r = scene->UseObject(target);
    if (!s || !r || model == target) return 0;
    uint32_t updateFlags = 0;
    bool needsUpdate = false;
    std::memcpy(r->shownRef, s->shownRef, sizeof r->shownRef);
    std::memcpy(r->userRef, s->userRef, sizeof r->userRef);
    for (int k = 1; k <= 4; ++k) {
        int32_t length = 0;
        const void* data = scene->UseObjectExtraData(model, k, &length);
        // A copy of the blob: setting the target's data may move the store it lies in.
        std::vector<char> copy;
        if (data && length > 0)
            copy.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
        // An empty slot of the model clears the target's slot rather than leaving its old data.
        scene->SetObjectExtraData(target, k, copy.empty() ? nullptr : copy.data(),
                                  int(copy.size()));
    }
    r = scene->UseObject(target);
    // Only a change of size asks the rebuild for the hosted cotes; the other reasons for a rebuild
    // pass no flag.
    if (std::memcmp(&r->size, &s->size, sizeof r->size) != 0) {
        r->size = s->size;
        updateFlags |= SCENE::kUpdateHostedCotes;
        needsUpdate = true;
    }
    const bool wasNumbered = (r->state & kObjNumbered) != 0;
    // The model's own number is not copied: a target that becomes numbered takes the next one, 8
    // when the count gives 7, and one already numbered keeps its own.
    if ((s->state & kObjNumbered) && !wasNumbered) {
        r->number = scene->CountCommonNumberingObjects() + 1;
        r->state |= kObjNumbered;
    } else if (!(s->state & kObjNumbered) && wasNumbered) {
        scene->ShiftObjectNumbers(target, 0);
        r = scene->UseObject(target);
        r->state &= ~kObjNumbered;
    }
    r->model = s->model;
    std::memcpy(r->modelChoices, s->modelChoices, sizeof r->modelChoices);
    std::memcpy(r->blockChoices, s->blockChoices, sizeof r->blockChoices);
    if (r->amount != s->amount) {
        r->amount = s->amount;
        r->flags3 |= 0x1000000u; // the eco-part amount changed
        orvex::TallyObjectChangedAt(scene, target);
    }
    const uint32_t absence = kObj2Absent;
    // A difference in kObj2SomeAbsent alone is copied below but asks for no rebuild.
    if ((r->flags2 & absence) != (s->flags2 & absence)) needsUpdate = true;
    r->flags2 =
        (r->flags2 & ~(kObj2SomeAbsent | absence)) | (s->flags2 & (kObj2SomeAbsent | absence));
    r->price = s->price;
    r->basePrice = s->basePrice;
    r->grossPrice = s->grossPrice;
    for (int i = 0; i < 3; ++i) {
        r->adjust[i] = s->adjust[i];
        r->adjustFlags[i] = s->adjustFlags[i];
    }
    const uint32_t removal = kObjRemovedByChoice | kObjAbsentThroughParent;
    // Either bit counts as removed. If the model has one and the target the other, both are
    // removed already, so the target keeps its own bits and nothing is rebuilt.
    if (((s->state & removal) != 0) != ((r->state & removal) != 0)) {
        r->state = (r->state & ~removal) | (s->state & removal);
        orvex::TallyObjectChangedAt(scene, target);
        needsUpdate = true;
    }
    UpdateObjectHeading(scene, target);
    // Runs once, after every field is written, so the rebuild works from the complete new state.
    if (needsUpdate) SCENE_UseObjectRebuild().UpdateObject(scene, target, updateFlags);
    return 1;
}

// Copies the model onto each object that has any bit of mask. The result counts these objects but
// not the constituents copied along with them; 0 can mean no match as well as a missing model or a
// failed copy.
int SetObjectFactorOnSel(SCENE* scene, long model, uint32_t mask) {
    if (!scene->UseObject(int(model))) return 0;
    int copied = 0;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        const OBJECT* o = scene->UseObject(i);
        if (i == model || Excluded(o) || !(o->state & mask)) continue;
        if (!CopyObjectFactor(scene, int(model), i)) return 0;
        ++copied;
        if (!(scene->UseObject(i)->state & kObjHasConstituents)) continue;
        // Constituents are paired by their distance from their own object: with model 3 and target
        // 10, 4 goes to 11 and 5 to 12. The walk stops at the first rank on either side that is
        // not a component, so surplus constituents of the longer side are left alone.
        for (int d = 1; i + d < scene->GetObjectNb() && model + d < scene->GetObjectNb(); ++d) {
            if (!(scene->UseObject(i + d)->state & kObjComponent)) break;
            if (!(scene->UseObject(int(model) + d)->state & kObjComponent)) break;
            if (!CopyObjectFactor(scene, int(model) + d, i + d)) return 0;
        }
    }
    scene->UpdateGroupedQuantitiesFor(int(model));
    return copied;
}

} // namespace orvex
