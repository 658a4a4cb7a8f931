// Components of a block: flat edits, the record made from a call, element choice and the
// recursive placement list.
#include "engine/catalog/catalog_components.h"

#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_records.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Edits the component records of list 17, builds such a record from a block call, chooses the
// element a component stands for, and flattens a block of blocks into a list of placements. A
// block's rank is also its cluster number in list 17, so the edits first turn category and rank
// into that number. The walk behind AddPlacements reads category, rank and element as stored in
// the records; it does not run SelectComponentElement itself. Whole records are copied to a local
// COMPONENT and back, since the packed layout puts fields at odd offsets.
int ComponentCluster(const CATALOG* c, int category, int rank) {
    return CATALOG_BlockRank(c, category, rank);
}

// Angles in hundredths of a degree held in 16 bits: a turn is folded into -180 .. 180.
int16_t Hundredths(int degrees) {
    // The remainder keeps the sign of the angle, so v lies within -35900 .. 35900 and must be
    // folded to fit 16 bits: 270 gives 27000, then -9000. The tests are strict, so 180 and -180
    // both stay as they are.
    int v = (degrees % 360) * 100;
    if (v > 18000) v -= 36000;
    if (v < -18000) v += 36000;
    return int16_t(v);
}

} // namespace

int D2080(CATALOG* c, const COMPONENT* component, int category, int rank) {
    if (!c || !component) return 0;
    const int cluster = ComponentCluster(c, category, rank);
    return cluster >= 0 ? c->AddItemInCluster(17, component, cluster) : 0;
}

int D2081(CATALOG* c, const COMPONENT* component, int category, int rank, int index) {
    if (!c || !component) return 0;
    const int cluster = ComponentCluster(c, category, rank);
    // Only a negative index is refused here; the upper bound is left to InsertItemInCluster, whose
    // result is returned as it is.
    return cluster >= 0 && index >= 0 ? c->InsertItemInCluster(17, component, cluster, index) : 0;
}

int D2082(CATALOG* c, const COMPONENT* component, int category, int rank, int index) {
    if (!c || !component) return 0;
    const int cluster = ComponentCluster(c, category, rank);
    return cluster >= 0 && index >= 0 ? c->PutItemInCluster(17, component, cluster, index) : 0;
}

int D2083(CATALOG* c, COMPONENT* component, int category, int rank, int index) {
    if (!c || !component) return 0;
    const int cluster = ComponentCluster(c, category, rank);
    return cluster >= 0 && index >= 0 ? c->GetItemInCluster(17, component, cluster, index) : 0;
}

int D2084(CATALOG* c, int category, int rank, int index, int count) {
    // Removing zero records counts as a bad request and gives 0.
    if (!c || index < 0 || count <= 0) return 0;
    const int cluster = ComponentCluster(c, category, rank);
    return cluster >= 0 ? c->RemoveItemsInCluster(17, cluster, index, count) : 0;
}

int CATALOG::GetComponentVisibleRank(int block, int index) const {
    return CATALOG_ComponentVisibleRank(this, block, index);
}

// Fills a zeroed local record and copies it to out at the end, so a refused call leaves out
// untouched. out must have room for the 256 bytes of a COMPONENT.
int CATALOG::ComponentFromCall(const BLOCKCALL* call, void* out, int callIndex, int category,
                               int rank, const BLOCK* parent) const {
    if (!call || !out) return 0;
    COMPONENT k;
    std::memset(&k, 0, sizeof k);
    k.quantity = 100;
    k.constructionKind = 255;
    const char* tc = call->texts[kCallTextTC];
    if (tc) orvex::CopyCut(k.name, sizeof k.name, tc);
    k.position = call->position;
    k.size = call->size;
    for (int i = 0; i < 3; ++i)
        k.angles[i] = Hundredths(call->angles[i]);
    k.quantity = call->quantity;
    const uint32_t f = call->callFlags, f2 = call->callFlags2, f3 = call->callFlags3;
    if (!(f & CALLF_N2D)) k.flags |= COMPF_2D;
    if (!(f & CALLF_N3D)) k.flags |= COMPF_3D;
    // The later line wins: a call without NL starts as not marked, NMARQ sets the same bit, and
    // MARQ clears it whatever came before.
    if (!(f & CALLF_NL)) k.flags |= COMPF_NOT_MARKED;
    if (f2 & CALLF2_NMARQ) k.flags |= COMPF_NOT_MARKED;
    if (f2 & CALLF2_MARQ) k.flags &= uint16_t(~COMPF_NOT_MARKED);
    if (f & CALLF_NF) k.flags |= COMPF_NOT_INVOICED;
    if ((f & CALLF_PREFIX) && (f & CALLF_BANG)) k.flags |= COMPF_STANDALONE;
    // Hand 1 gives COMPF_ONLY_G, which PlacementWalk skips under ELEMF_RIGHT; hand 2 gives
    // COMPF_ONLY_D, skipped under ELEMF_LEFT. Other values restrict nothing.
    const int hand = call->GetHanding();
    if (hand == 1) k.flags |= COMPF_ONLY_G;
    if (hand == 2) k.flags |= COMPF_ONLY_D;
    if (f & CALLF_HANDING) k.flags |= COMPF_HANDING;
    // COMPF2_SIZE is set whatever the call says, so PlacementWalk resolves the call's size against
    // the parent and prefers it to the element's own.
    k.flags2 = COMPF2_FROM_CALL | COMPF2_SIZE;
    if (!(f & CALLF_NONSEL)) k.flags2 |= COMPF2_SELECTABLE;
    if (!(f & CALLF_NL)) k.flags2 |= COMPF2_NOT_NL;
    if (f3 & CALLF3_SREF) k.flags2 |= COMPF2_SREF;
    if (f2 & CALLF2_FINNH) k.flags2 |= COMPF2_FINNH;
    if (f & CALLF_REQ) k.flags2 |= COMPF2_REQ;
    if (f & CALLF_FILL) k.flags2 |= COMPF2_FILL;
    if (f & CALLF_FILP) k.flags2 |= COMPF2_FILP;
    // Anchors win over CALLF_POINTS when both are set. point1 takes over the call's position, and
    // the record's own position goes back to a freshly initialised point.
    if (f & CALLF_ANCHOR2) {
        k.point1 = call->position;
        k.point2 = call->anchor2;
        k.flags2 |= COMPF2_ANCHORED;
        VPOINT3D zero;
        zero.Init();
        k.position = zero;
    } else if (f & CALLF_POINTS) {
        k.point1 = call->start;
        k.point2 = call->end;
        k.flags2 |= COMPF2_POINTS;
    } else {
        VPOINT3D zero;
        zero.Init();
        k.point1 = zero;
        k.point2 = zero;
    }
    k.constructionKind = call->constructionKind;
    // Keeps bits 1, 2 and 12 to 14; SelectComponentElement reads the top three through the mask
    // 0x7000.
    k.handingWord = uint16_t(call->handingWord & 0x7006);
    // The record has no fields for these values and only notes that the call has some. The resting
    // values differ: zone is unset at -1, and pgnt counts only at 1.
    bool extras = call->edgeCount || call->placeCount || call->zone != -1 || call->pgnt == 1 ||
                  call->finish[0] || call->constantOverrides[0][0];
    for (int16_t e : call->sizeExtensions)
        extras = extras || e != 0;
    for (int i = 0; i < 16; ++i)
        extras = extras || call->constantOverrides[i][0] != 0;
    for (int t :
         {kCallTextClasse, kCallTextColor, kCallTextColorInt, kCallTextColorExt, kCallTextTL})
        extras = extras || (call->texts[t] && *call->texts[t]);
    if (extras) k.extras |= 0x0001;
    k.callIndex = callIndex;
    // A linked component is known by link numbers, name and code; the category and rank arguments
    // are ignored and the three ranks become -1, which makes PlacementWalk pass over the record.
    if (call->HasCategoryLink()) {
        k.linkNumber1 = call->categoryLinkNumber1;
        k.linkNumber2 = call->categoryLinkNumber2;
        // strnlen keeps the read inside the fixed field when it is full and has no terminating
        // zero.
        orvex::CopyCut(
            k.linkName, sizeof k.linkName,
            std::string_view(call->categoryLinkName,
                             strnlen(call->categoryLinkName, sizeof call->categoryLinkName)));
        orvex::CopyCut(k.linkCode, sizeof k.linkCode,
                       std::string_view(call->code, strnlen(call->code, sizeof call->code)));
        k.category = k.rank = k.element = -1;
    } else {
        k.category = int16_t(category);
        k.rank = int16_t(rank);
        k.element = 0;
    }
    // Point arithmetic runs on aligned copies: the record's points sit at odd offsets.
    if (parent && parent->installation == 1) {
        // The same lowering as in GetPlacement, but on the unresolved coordinates, because the
        // parent's sizes are not known here.
        VPOINT3D position = k.position;
        const VPOINT3D size = k.size;
        position.SubtractAxis(2, &size, 2);
        k.position = position;
    }
    std::memcpy(out, &k, sizeof k);
    return 1;
}

// Picks in two steps: by index, by steps or by nearest size, tested in that order, then a search
// for the wanted hand. The pick is written back into the record. The return value is the same
// number except for a pick by steps, where it is the quotient left over unless the hand search
// replaces it.
int CATALOG::SelectComponentElement(void* component, int rank, const POINT3D* wanted, int handing,
                                    int options, HFILE file) const {
    if (!component) return -1;
    COMPONENT k;
    std::memcpy(&k, component, sizeof k);
    (void)file;
    int result = k.element;
    int element = k.element;
    if (k.flags & COMPF_BY_INDEX) {
        element = result = rank;
    } else if (k.flags & COMPF_BY_STEPS) {
        // A divisor or modulus of 0 counts as 1.
        const int divisor = k.stepDivisor ? k.stepDivisor : 1;
        const int modulus = k.stepModulus ? k.stepModulus : 1;
        // With rank 17, divisor 2, modulus 3 and base 5, the quotient is 8, the element 8 % 3 + 5
        // = 7 and the result 8 / 3 = 2.
        const int quotient = rank / divisor;
        element = quotient % modulus + k.stepBase;
        result = quotient / modulus;
    } else if (k.flags & (COMPF_NEAREST_W | COMPF_NEAREST_D | COMPF_NEAREST_H)) {
        // An axis without its flag, or without a wanted size, is passed as -1. A negative answer
        // keeps the stored element.
        POINT3D want{-1, -1, -1, 0};
        if (wanted) {
            if (k.flags & COMPF_NEAREST_W) want.x = wanted->x;
            if (k.flags & COMPF_NEAREST_D) want.y = wanted->y;
            if (k.flags & COMPF_NEAREST_H) want.z = wanted->z;
        }
        const int e = GetElementNearestDims(k.category, k.rank, &want);
        if (e >= 0) element = result = e;
    }
    const int parentHand = handing & (ELEMF_LEFT | ELEMF_RIGHT);
    const int opposite = parentHand == ELEMF_LEFT    ? ELEMF_RIGHT
                         : parentHand == ELEMF_RIGHT ? ELEMF_LEFT
                                                     : 0;
    int want = -1;
    if (k.flags & COMPF_HANDING) {
        switch (k.handingWord & 0x7000) {
        case 0x7000:
            want = opposite;
            break; // I: the other hand
        case 0x3000:
            want = ELEMF_LEFT;
            break; // G
        case 0x5000:
            want = ELEMF_RIGHT;
            break; // D
        case 0x0000:
            want = parentHand;
            break; // T: the parent's
        default:
            break; // A: any
        }
        if (want == 0) want = -1;
    } else if (parentHand && !(k.flags & (COMPF_BY_INDEX | COMPF_BY_STEPS))) {
        // Without COMPF_HANDING the parent's hand is followed only when the component's block has
        // flag 0x4000, and bit 0x80 of the options swaps it. Picks by index or by steps are left
        // alone.
        const BLOCK* b =
            static_cast<const BLOCK*>(UseBlock(CATALOG_BlockRank(this, k.category, k.rank)));
        if (b && (b->flags & 0x4000)) want = (options & 0x80) ? opposite : parentHand;
    }
    // The category test keeps linked records, whose ranks are -1, out of the search. A failed
    // search keeps the first pick.
    if (want > 0 && k.category >= 0) {
        const int e = FindElementWithHanding(k.category, k.rank, element, want);
        if (e >= 0) element = result = e;
    }
    // The field has 16 bits: a pick by index of 40000 is stored as 32767 but still returned as
    // 40000.
    k.element = int16_t(std::clamp(element, -32768, 32767));
    std::memcpy(component, &k, sizeof k);
    return result;
}

// Widens shorter records to the full COMPONENT and gives both points their initial value.
// PlacementWalk places no components while the items are shorter than that. A second run finds the
// size right and changes nothing.
int CATALOG::UpgradeComponents() {
    LIST* l = UseList(kCatListComponents);
    if (!l) return 0;
    if (l->itemSize >= int(sizeof(COMPONENT))) return 1;
    if (!l->SetItemSize(int(sizeof(COMPONENT)))) return 0;
    VPOINT3D zero;
    zero.Init();
    for (int i = 0; i < l->count; ++i) {
        auto* rec = static_cast<uint8_t*>(l->UseItem(i));
        std::memcpy(rec + offsetof(COMPONENT, point1), &zero, sizeof zero);
        std::memcpy(rec + offsetof(COMPONENT, point2), &zero, sizeof zero);
    }
    return 1;
}

int CATALOG::GetPlacement(int category, int rank, int index, const POINT3D* origin,
                          const double* angles, PLACEMENT* out) const {
    // Bit 15 is what a negative 16-bit rank shows once widened without its sign, so 0xFFFF is
    // refused like -1.
    if (!out || ((category | rank | index) & 0x8000) || category < 0 || rank < 0 || index < 0)
        return 0;
    const int block = CATALOG_BlockRank(this, category, rank);
    const BLOCK* b = static_cast<const BLOCK*>(UseBlock(block));
    ELEMENT e;
    if (!b || !GetElementByRanks(&e, category, rank, index, IsOnDemand() ? fileHandle : 0))
        return 0;
    std::memset(out, 0, sizeof *out);
    out->drawing2D = b->drawing2D;
    out->drawing3D = b->drawing3D;
    const POINT3D o = origin ? *origin : POINT3D{0, 0, 0, 0};
    out->position[0] = o.x;
    out->position[1] = o.y;
    out->position[2] = o.z;
    out->positionFlags = o.flags;
    // The unsigned cast keeps large sizes positive: a field read as -25536 becomes 40000.
    out->dims[0] = uint16_t(e.width);
    out->dims[1] = uint16_t(e.depth);
    out->dims[2] = uint16_t(e.height);
    // Such a block is given by its top: an origin at 2000 with a height of 700 is placed at 1300.
    if (b->installation == 1) out->position[2] -= out->dims[2];
    for (int i = 0; i < 3; ++i)
        out->angles[i] = angles ? angles[i] : 0.0;
    out->drawingAltitude = b->drawingAltitude;
    out->textureKind = b->textureKind;
    out->texture1 = b->texture1;
    out->block = block;
    return 1;
}

namespace {

struct PlacementWalk {
    const CATALOG* c;
    LIST* out;
    std::vector<int> path; // blocks being placed: a block met again there is a cycle

    // Adds each component right after its parent and goes down into it before the next one. A
    // cycle, a missing list or shorter records give 1 with nothing added; 0 comes only from a
    // failed AddItem and ends the whole walk.
    int Components(int block, int filter, const PLACEMENT& parent) {
        if (std::find(path.begin(), path.end(), block) != path.end()) return 1;
        const VLIST* v = c->UseVList(kCatListComponents);
        if (!v || block < 0 || block >= v->clusters.count ||
            v->items.itemSize < int(sizeof(COMPONENT)))
            return 1;
        // From here the loop leaves by break, not return, so that the pop_back below matches this
        // push. The path then holds the current branch only, and the same block may still appear
        // twice side by side.
        path.push_back(block);
        const int n = v->GetClusterNb(block, 0);
        int ok = 1;
        for (int i = 0; ok && i < n; ++i) {
            COMPONENT k;
            const void* rec = v->UseItemInCluster(block, i);
            if (!rec) break;
            std::memcpy(&k, rec, sizeof k);
            if ((filter & ELEMF_LEFT) && (k.flags & COMPF_ONLY_D)) continue;
            if ((filter & ELEMF_RIGHT) && (k.flags & COMPF_ONLY_G)) continue;
            if (k.category < 0 || k.rank < 0) continue;
            POINT3D local{0, 0, 0, 0};
            const VPOINT3D position = k.position, componentSize = k.size;
            // The position is resolved against the parent's sizes, then turned by the parent's
            // angle about z and moved to the parent's position.
            VPT32(&position, 1, &local, parent.dims[0], parent.dims[1], parent.dims[2], nullptr);
            POINT3D at{0, 0, 0, 0};
            POINT3D::Tab_Rotate3Move(&local, 1, &at, parent.position[0], parent.position[1],
                                     parent.position[2], parent.angles[0], 0.0, 0.0);
            double angles[3];
            // Hundredths of a degree become radians, 9000 giving about 1.5708, and add up down the
            // branch.
            for (int a = 0; a < 3; ++a)
                angles[a] = parent.angles[a] + k.angles[a] * 0.01 * std::numbers::pi / 180.0;
            PLACEMENT p;
            if (!c->GetPlacement(k.category, k.rank, k.element, &at, angles, &p)) continue;
            // This hides the component's own drawing only; its parts are still walked and follow
            // their own flags.
            if (!(k.flags & COMPF_2D)) p.drawing2D = -1;
            if (!(k.flags & COMPF_3D)) p.drawing3D = -1;
            // An axis that resolves to 0 keeps the element's size. This must come before the
            // recursion, which resolves the parts against p.dims.
            if (k.flags2 & COMPF2_SIZE) {
                POINT3D size{0, 0, 0, 0};
                VPT32(&componentSize, 1, &size, parent.dims[0], parent.dims[1], parent.dims[2],
                      nullptr);
                if (size.x) p.dims[0] = size.x;
                if (size.y) p.dims[1] = size.y;
                if (size.z) p.dims[2] = size.z;
            }
            if (!out->AddItem(&p)) {
                ok = 0;
                break;
            }
            ELEMENT e;
            c->GetElementByRanks(&e, k.category, k.rank, k.element, 0);
            // The hand of the child element, not the filter received, decides which of its parts
            // are placed.
            ok = Components(p.block, e.flags & (ELEMF_LEFT | ELEMF_RIGHT), p);
        }
        path.pop_back();
        return ok;
    }
};

} // namespace

// A negative category or rank means nothing to place and gives 1. The list is not cleared, so
// several elements can be gathered in it, and after a 0 the placements already added remain. A
// root that cannot be found is a failure, while a component that cannot be found is only skipped.
int CATALOG::AddPlacements(int category, int rank, int index, int handing, const POINT3D* origin,
                           const double* angles, LIST* out) const {
    if (category < 0 || rank < 0) return 1;
    if (!out || out->itemSize != int(sizeof(PLACEMENT))) return 0;
    PLACEMENT p;
    if (!GetPlacement(category, rank, index, origin, angles, &p)) return 0;
    if (!out->AddItem(&p)) return 0;
    PlacementWalk walk{this, out, {}};
    return walk.Components(p.block, handing, p);
}
