// The element of a block that best fits an object, the re-finding of its element after a
// catalogue change, the constituents a block calls as they apply to one object, and the
// placing of a constituent from its call.
#include "engine/model/scene/object.h"

#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/base/resources/string_table.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace {

// Held in flags2 from the moment a linked finish is looked up until an element has been found for
// it.
constexpr uint32_t kObj2ResolvingLinkedFinish = 0x400000;
// This and the next three constants are byte offsets into the COMPONENT record, so they depend on
// its exact layout.
constexpr int kCallFillerByte = 186;
constexpr int kCallSelector1 = 188;
constexpr int kCallSelector2 = 204;
constexpr int kCallEcoAmount = 242;
constexpr uint16_t kCallOff = 0x0002;
constexpr uint16_t kCallFixesHanding = 0x0100 | 0x0200;
constexpr uint16_t kCallMirroredState = 0x0400;
constexpr uint16_t kCallSizeFromCall = 0x0004;
constexpr uint16_t kCallEcoPart = 0x0010;
constexpr uint16_t kCallBetweenPoints = 0x0800;
constexpr uint16_t kCallHandLeft = 0x2000;
constexpr uint16_t kCallHandRight = 0x4000;
constexpr uint16_t kCallMirrorMark = 0x0002;

// Returns false without touching the element when the list is missing or the rank lies outside it.
// Callers must supply their own default.
bool ReadElement(const CATALOG* c, int rank, ELEMENT* e, HFILE file) {
    const LIST* l = c->UseList(kCatListElements);
    return l && rank >= 0 && rank < l->count && l->GetItem(e, rank, file);
}

using geom::Round;

// The choice on the first line of an option list whose finish type has the given kind.
int LinkedChoice(const CATALOG* c, const LSSHORT& options, const void* packedChoices, int side,
                 int kind) {
    int16_t choices[kObjectChoiceCount];
    // The choices are copied out because the packed source may not be aligned for 16-bit access.
    std::memcpy(choices, packedChoices, sizeof choices);
    for (int i = 0; i < options.count && i < kObjectChoiceCount; ++i) {
        int16_t type = -1;
        options.GetItem(&type, i, 0);
        if (type >= 0 && c->GetFinishTypeKind(side, type) == kind) return choices[i];
    }
    return -1;
}

// Starts from zeroes, so whatever a caller doesn't set, such as flags, angles and selectors, is
// off.
COMPONENT NewCall() {
    COMPONENT k;
    std::memset(&k, 0, sizeof k);
    k.quantity = 100;
    reinterpret_cast<uint8_t*>(&k)[kCallFillerByte] = 255;
    return k;
}

// Turns one call into its mirror image: the x parts of its points, its angle, its hand and, where
// the catalogue has one, its element.
void Mirror(const CATALOG* c, COMPONENT* k, HFILE file) {
    k->extras |= kCallMirrorMark;
    k->position.axis[0].Mirror();
    k->point1.axis[0].Mirror();
    k->point2.axis[0].Mirror();
    // Angles are in hundredths of a degree, so 18000 is a half turn: 3000 (30 degrees) becomes
    // 15000 (150 degrees).
    k->angles[0] = int16_t(18000 - k->angles[0]);
    k->flags ^= kCallMirroredState;
    const uint16_t hands = k->handingWord & (kCallHandLeft | kCallHandRight);
    // Left and right change places and the other bits of the word stay. A call with both hands or
    // neither comes out the same.
    k->handingWord = uint16_t((k->handingWord & ~(kCallHandLeft | kCallHandRight)) |
                              ((hands & kCallHandLeft) ? kCallHandRight : 0) |
                              ((hands & kCallHandRight) ? kCallHandLeft : 0));
    const auto* raw = reinterpret_cast<const uint8_t*>(k);
    // The element is exchanged only when both selector bytes are zero and there is a catalogue to
    // search.
    if (raw[kCallSelector1] || raw[kCallSelector2] || !c) return;
    ELEMENT e;
    if (!c->GetElementByRanks(&e, k->category, k->rank, k->element, file)) return;
    const uint16_t hand = e.flags & (ELEMF_LEFT | ELEMF_RIGHT);
    if (!hand) return;
    const int other = c->FindElementWithHanding(k->category, k->rank, k->element,
                                                hand == ELEMF_LEFT ? ELEMF_RIGHT : ELEMF_LEFT);
    // If the catalogue has no counterpart of the opposite hand, the call keeps its element.
    if (other >= 0) k->element = int16_t(other);
}

} // namespace

// Returns 1 when the element is right, whether or not it had to change, and 0 when the catalogue,
// the block or a fitting element can't be had.
int OBJECT::ResyncOnTheBestElement() {
    const int16_t first = blockChoices[0];
    const bool boundOrCoded = (eltFlags & kObjEltBlockChoice) || (blockFlags2 & 0x2000);
    if (!(blockFlags & 0x4000) && !(eltFlags & kObjEltLinkedFinish) &&
        !(boundOrCoded && first != -1))
        return 1;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, true);
    if (!c) return 0;
    ELEMENT current;
    // An unreadable element is replaced by an initialised one, so the tests below compare against
    // its defaults instead of stray memory.
    if (!ReadElement(c, element, &current, file)) current.Init();
    BLOCK b;
    if (block < 0 || !c->GetBlock(&b, block, file)) return 0;

    int linkedModel = -1, linkedBlock = -1;
    bool move = false;
    // The reasons for a new search are tried in order and the first that applies is enough: sizes
    // that differ from the element's, a first choice other than the one the element is bound to, a
    // block coded by its first choice, and last a linked finish.
    if ((blockFlags & 0x4000) &&
        (uint16_t(current.width) != size.x || uint16_t(current.depth) != size.y ||
         uint16_t(current.height) != size.z)) {
        move = true;
    } else if ((eltFlags & kObjEltBlockChoice) && first != -1 && first != current.choice) {
        move = true;
    } else if (!(eltFlags & kObjEltBlockChoice) && (blockFlags2 & 0x2000) && first != -1) {
        move = true;
    } else if (!(eltFlags & kObjEltBlockChoice) && !(blockFlags2 & 0x2000) &&
               (eltFlags & kObjEltLinkedFinish)) {
        char ref[sizeof reference + 1] = {};
        // The reference may fill its field without a terminator, so it is copied into a buffer one
        // byte longer.
        std::memcpy(ref, reference, sizeof reference);
        int kind = 0;
        char code[32];
        if (REFERENCE_GetLinkedFinishCode(ref, &kind, code, sizeof code)) {
            LSSHORT options;
            options.Create(kLsShortStep, 2);
            GetModelOptions(&options);
            linkedModel = LinkedChoice(c, options, modelChoices, 29, kind);
            // The model's finishes are asked first, and the block's only when they give no choice
            // of that kind.
            if (linkedModel == -1) {
                options.Clear();
                GetBlockOptions(&options);
                linkedBlock = LinkedChoice(c, options, blockChoices, 18, kind);
            }
            options.Destroy();
            // Set before the choices are tested, so the bit stays set if no choice or no element
            // is found.
            flags2 |= kObj2ResolvingLinkedFinish;
            if (linkedModel == -1 && linkedBlock == -1) return 0;
            move = true;
        }
    }
    if (!move) return 1;

    ELEMENT found;
    int16_t rank = -1, inCategory = -1, index = -1;
    const int global = c->FindBestElement(block, &size, first, linkedModel, linkedBlock, eltFlags,
                                          &found, &rank, &inCategory, &index, file);
    if (global < 0) return 0;
    // Fixed axes take the size of the element found and variable ones keep the object's, unless
    // this flag leaves all sizes alone. This comes before the test for the same element, so sizes
    // are put right even if the element stays.
    if (!(blockFlags4 & 0x0020)) {
        // A stored size of 0 means the element takes any size there: the object keeps its own.
        if (!(blockFlags & 0x0004) && found.width) size.x = uint16_t(found.width);
        if (!(blockFlags & 0x0008) && found.depth) size.y = uint16_t(found.depth);
        if (!(blockFlags & 0x0010) && found.height) size.z = uint16_t(found.height);
    }
    if (eltFlags & kObjEltLinkedFinish) flags2 &= ~kObj2ResolvingLinkedFinish;
    if (global == element) return 1;
    askedElement = index;
    element = global;
    CopyElementAttributes(&found);
    // Price variants run in step with the elements of the block: a base of 40 and the element at
    // index 3 give variant 43.
    modelPriceVariant = int16_t(b.modelPriceBase + index);
    optionPriceVariant = int16_t(b.optionPriceBase + index);
    return 1;
}

// Returns 0 when the ranks were renewed, 1 without a catalogue and 2 when the element was not
// found again. The catalogue works on copies, so the object changes only in the first case.
int OBJECT::ResyncElementRanks() {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, true);
    if (!c) return 1;
    char ref[sizeof reference + 1] = {};
    std::memcpy(ref, reference, sizeof reference);
    int32_t cat = category, blk = block, elt = element, index = askedElement;
    BLOCK b;
    ELEMENT e;
    if (!c->ResyncElementRanks(ref, eltFlags, &cat, &blk, &elt, &index, &b, &e)) return 2;
    category = int16_t(cat);
    block = blk;
    element = elt;
    askedElement = int16_t(index);
    RefreshBlockAttributes(&b);
    return 0;
}

// Gathers the calls in a list of its own and appends them to out at the end, so mirroring can't
// touch calls the caller had already collected.
int OBJECT::GetComponentCalls(LIST* out) const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c || !out) return 0;
    LIST calls;
    calls.Create(8, int(sizeof(COMPONENT)));
    int result = 1;
    // For an object drawn as a list item the calls are made up, one for each element of its block,
    // instead of being read from the block.
    if (flags2 & kObj2ListItemDrawn) {
        const int n = CATALOG_BlockElementCount(c, block, file);
        const int firstBlock = CATALOG_ClusterStart(c->UseVList(kCatListBlocks), category, file);
        for (int i = 0; i < n; ++i) {
            COMPONENT k = NewCall();
            k.category = category;
            // A call counts its block from the start of the category: block 120 in a category
            // starting at 100 is rank 20.
            k.rank = int16_t(block - firstBlock);
            k.element = int16_t(i);
            k.position.Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
            calls.AddItem(&k);
        }
    } else if (block >= 0) {
        const VLIST* v = c->UseVList(kCatListComponents);
        const int start = v ? CATALOG_ClusterStart(v, block, file) : -1;
        const int end = v ? CATALOG_ClusterStart(v, block + 1, file) : -1;
        const int itemSize = v ? v->items.itemSize : 0;
        // A block's calls run from its own start up to the start of the next block. The size test
        // keeps a longer catalogue record from being read into the smaller structure.
        if (start >= 0 && end >= start && itemSize > 0 && itemSize <= int(sizeof(COMPONENT))) {
            for (int i = 0; i < end - start; ++i) {
                COMPONENT k;
                std::memset(&k, 0, sizeof k);
                if (!v->GetItemInCluster(&k, block, i, file)) {
                    // A failed read ends the loop, but the calls read so far are still delivered
                    // along with the result 0.
                    result = 0;
                    break;
                }
                calls.AddItem(&k);
            }
        }
    }
    ELEMENT e;
    // A linked block is added as one more call, aimed at the first element of the block that the
    // object's element names.
    if ((eltFlags & kObjEltLinkedBlock) && ReadElement(c, element, &e, file)) {
        COMPONENT k = NewCall();
        k.category = e.linkCategory;
        k.rank = e.linkRank;
        k.element = 0;
        k.position.Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
        calls.AddItem(&k);
    }
    // Mirroring follows the object's drawing.
    if (GetPartsFlags() & 0x10) {
        bool anyFixes = false;
        for (int i = 0; i < calls.count; ++i)
            anyFixes |= (static_cast<COMPONENT*>(calls.UseItem(i))->flags & kCallFixesHanding) != 0;
        for (int i = 0; i < calls.count; ++i) {
            auto* k = static_cast<COMPONENT*>(calls.UseItem(i));
            // If any call fixes its own handing, only the calls placed between two points are
            // mirrored. Otherwise all of them are.
            if (!anyFixes || (k->flags2 & kCallBetweenPoints)) Mirror(c, k, file);
        }
    }
    if (calls.count && !out->AddItems(calls.UseItems(), calls.count)) result = 0;
    calls.Destroy();
    return result;
}

// Puts a call carrying the eco amount ahead of the block's own calls, provided the amount is
// positive.
int OBJECT::GetComponentCallsWithEcoPart(LIST* out) const {
    if (!out) return 0;
    if (amount > 0) {
        COMPONENT k = NewCall();
        std::memcpy(reinterpret_cast<uint8_t*>(&k) + kCallEcoAmount, &amount, sizeof amount);
        k.flags2 = kCallEcoPart;
        char text[64] = {};
        orvex::LoadStringA(0, 404, text, sizeof text);
        // At most 30 bytes of the name are copied, and the zeroes from NewCall end a shorter one.
        std::memcpy(k.name, text, std::min(std::strlen(text), size_t(30)));
        out->AddItem(&k);
    }
    return GetComponentCalls(out);
}

// Returns 1 if the size, place, ends or angles were changed and 0 if all was already in place or
// an argument is missing. Repeated calls can thus tell whether work is needed.
int OBJECT::PlaceFromComponentCall(const COMPONENT* callIn, const POINT3D* parentSize,
                                   int parentUnit, const POINT3D* parentPos, double putAngle,
                                   double angle2, double angle3, double scale, int* resync) {
    if (resync) *resync = 1;
    if (!callIn || !parentSize || !parentPos) return 0;
    COMPONENT call = *callIn;
    POINT3D ps = *parentSize;
    // The parent's size must be in this object's unit before points are worked out from it: 60
    // steps of 10 mm become 600 steps of 1 mm. If a unit is unknown the numbers are used
    // unconverted.
    if (parentUnit != unit) {
        const MEASUREUNIT* from = MEASUREUNIT_UseFromRank(parentUnit);
        const MEASUREUNIT* to = MEASUREUNIT_UseFromRank(unit);
        if (from && to && to->mmPerStep != 0) {
            const double f = from->mmPerStep / to->mmPerStep;
            ps.x = Round(ps.x * f);
            ps.y = Round(ps.y * f);
            ps.z = Round(ps.z * f);
        }
    }
    bool changed = false;
    if (call.flags2 & kCallSizeFromCall) {
        POINT3D s{};
        VPT32(&call.size, 1, &s, ps.x, ps.y, ps.z, nullptr);
        if (s.x != size.x || s.y != size.y || s.z != size.z) {
            // A zero in the call's size leaves that axis as the object has it.
            if (s.x) size.x = s.x;
            if (s.y) size.y = s.y;
            if (s.z) size.z = s.z;
            changed = true;
            // The new sizes may call for another element, so they must be stored before this
            // search. It runs only if the caller asks for its result.
            if ((blockFlags & 0x4000) && resync) *resync = ResyncOnTheBestElement();
        }
    }
    if (call.flags2 & kCallBetweenPoints) {
        // The object starts at the first point, and its width and angle come from the line to the
        // second. From (0, 0) to (300, 400) the width is 500 and the angle 5313, that is 53.13
        // degrees.
        call.position = call.point1;
        float a[2], b[2];
        call.point1.ToFloatPoint2D(a, ps.x, ps.y);
        call.point2.ToFloatPoint2D(b, ps.x, ps.y);
        const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1];
        const int32_t width = Round(std::sqrt(dx * dx + dy * dy));
        if (width != size.x) {
            size.x = width;
            changed = true;
        }
        call.angles[0] = int16_t(Round(MTN1(dy, dx) * 18000.0 / M_PI));
    }
    POINT3D p{};
    VPT32(&call.position, 1, &p, ps.x, ps.y, ps.z, nullptr);
    POINT3D turned{};
    PTM7(&p, 1, &turned, putAngle);
    // The point is turned by the parent's angle about the parent's origin, then scaled, then moved
    // to the parent's place. With a turned x of 200, a scale of 0.5 and a parent at 1000, x is
    // 1100.
    const POINT3D np{Round(turned.x * scale) + parentPos->x, Round(turned.y * scale) + parentPos->y,
                     Round(turned.z * scale) + parentPos->z, turned.flags};
    if (np.x != pos.x || np.y != pos.y || np.z != pos.z) {
        pos = np;
        changed = true;
    }
    VPOINT3D* callEnds[2] = {&call.point1, &call.point2};
    for (int i = 0; i < 2; ++i) {
        // A zero denominator marks a point that was not given. It is set to the origin before
        // being worked out.
        if (callEnds[i]->axis[0].den == 0) callEnds[i]->Set(0, 1, 0, 0, 1, 0, 0, 1, 0);
        POINT3D e{};
        VPT32(callEnds[i], 1, &e, ps.x, ps.y, ps.z, nullptr);
        // The ends are kept relative to the parent: unlike the position they are neither turned,
        // scaled nor moved.
        if (e.x != ends[i].x || e.y != ends[i].y || e.z != ends[i].z) {
            ends[i] = e;
            changed = true;
        }
    }
    const double parent[3] = {putAngle, angle2, angle3};
    double na[3];
    // The call's angles are converted to radians and added to the parent's: 9000 adds a quarter
    // turn.
    for (int k = 0; k < 3; ++k)
        na[k] = call.angles[k] * 0.01 * M_PI / 180.0 + parent[k];
    if (na[0] != angle || na[1] != angleX || na[2] != angleY) {
        angle = na[0];
        angleX = na[1];
        angleY = na[2];
        changed = true;
    }
    return changed ? 1 : 0;
}
