// Models, model finish types and model choices: their editing exports, the handle rules and
// the look-ups the table views and the finish resolution use.
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/catalog/catalog_script.h"

#include "engine/base/msg.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/primitive.h"
#include "platform/user/user_types.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

using orvex::ItemGet;
using orvex::ItemPut;

// The record starts with a name of up to 30 bytes, then the kind in byte 30 and the flag bits in
// byte 31.
constexpr int kFinishTypeSize = 32;
constexpr int kModelSize = 128;
// Message numbers for the two questions CTMC3 asks: the title, then the text for lost prices and
// the one for lost decors.
constexpr int kTitleString = 215;
constexpr int kPricesLostString = 708;
constexpr int kDecorsLostString = 709;

// The one way choices are read here. The item size is checked because the whole record is copied
// into a fixed structure; a rank out of range gives false, so callers may pass an unchecked
// reference such as -1.
bool ReadChoice(const CATALOG* c, int rank, MODELCHOICE* out) {
    const LIST* l = c->UseList(kCatListModelChoices);
    if (!l || rank < 0 || rank >= l->count || l->itemSize != int(sizeof *out)) return false;
    return c->GetItemInList(kCatListModelChoices, out, -1, rank, CATALOG_ItemFile(c)) != 0;
}

// The side is the list number itself here, 29 or 18, so callers holding a looser side value pass
// it through SideList first.
bool ReadHead(const CATALOG* c, int side, int rank, uint8_t* out) {
    const LIST* l = c->UseList(side);
    if (!l || rank < 0 || rank >= l->count || l->itemSize != kFinishTypeSize) return false;
    return c->GetItemInList(side, out, -1, rank, CATALOG_ItemFile(c)) != 0;
}

// Anything but 29 means the block side. RemoveFinishTypeWithChoices numbers its sides differently:
// there 1 stands for list 29.
int SideList(int side) {
    return side == 29 ? 29 : 18;
}

// Returns a copy, so callers may edit the lists while they walk it, though its ranks go stale once
// items move. A bad rank gives an empty result, and an item that cannot be read is dropped.
std::vector<int16_t> Cluster(const CATALOG* c, int vlist, int rank) {
    std::vector<int16_t> out;
    const VLIST* v = c->UseVList(vlist);
    const HFILE file = CATALOG_ItemFile(c);
    if (!v || rank < 0 || rank >= v->clusters.count) return out;
    const int n = v->GetClusterNb(rank, file);
    for (int i = 0; i < n; ++i) {
        int16_t r = -1;
        if (v->GetItemInCluster(&r, rank, i, file)) out.push_back(r);
    }
    return out;
}

// -1 for none, the one rank, or minus the count.
int OneOrCount(const std::vector<int16_t>& found, LSSHORT* out) {
    // The list receives the ranks whatever their number. The return value stays unambiguous
    // because a count starts at two: two matches give -2, while -1 means none.
    if (out) {
        if (out->itemSize == 0 && out->count == 0) out->Create(kLsShortStep, 2);
        out->Clear();
        for (int16_t r : found)
            out->AddItem(&r);
    }
    if (found.empty()) return -1;
    return found.size() == 1 ? found[0] : -int(found.size());
}

// The clusters of a VLIST that hold a value.
std::vector<int16_t> ClustersHolding(const CATALOG* c, int vlist, int value) {
    // Scans the whole index, since nothing leads back from an item to its cluster; the clusters
    // come out in ascending order.
    std::vector<int16_t> found;
    const VLIST* v = c->UseVList(vlist);
    for (int k = 0; v && k < v->clusters.count; ++k) {
        const std::vector<int16_t> items = Cluster(c, vlist, k);
        if (std::find(items.begin(), items.end(), value) != items.end())
            found.push_back(int16_t(k));
    }
    return found;
}

// An unreadable or missing rank counts as not a handle type.
bool IsHandleFinishType(const CATALOG* c, int rank) {
    uint8_t head[kFinishTypeSize];
    return ReadHead(c, 29, rank, head) && IsHandleType(head[30]);
}

// The handle counts kept per catalogue.
std::mutex& CountLock() {
    static std::mutex m;
    return m;
}
// Keyed by the catalogue's address, so an entry must be forgotten before another catalogue can
// take that address. All access is under CountLock.
std::map<const CATALOG*, int>& Counts() {
    static std::map<const CATALOG*, int> m;
    return m;
}

// The rank in the whole primitive list of item i of drawing d's cluster.
int AbsolutePrimitive(const VLIST* prims, int d, int i) {
    // When the cluster starts at 40, item 3 is primitive 43. The slot lists are indexed by this
    // rank, not by the place in the drawing.
    INDEX x{-1, 0};
    prims->UseCluster(&x, d);
    return x.first < 0 ? -1 : x.first + i;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The model choice record

void MODELCHOICE::Init(int handle) {
    // Everything is zeroed first, then the fields whose neutral value is not zero are set; -1
    // means no reference.
    std::memset(this, 0, sizeof *this);
    decorSet = 2;
    drawing = -1;
    word114 = 1;
    link = -1;
    flags = MCF_ADDED;
    for (int k = 0; k < 8; ++k)
        textures[k] = -1;
    if (handle) {
        flags |= MCF_HANDLE;
        pricing = 0;
        for (int k = 0; k < 3; ++k)
            slots[k] = -1;
        // A handle uses only three slots, because the fourth byte pair onward is not all free:
        // words 4 and 5 together hold this 32-bit mask. Filling six slots with -1 would treat the
        // mask as references.
        SetFrontsMask(0xFFFFFFFFu);
        handleKind = 255;
    } else {
        pricing = 255;
        for (int k = 0; k < 6; ++k)
            slots[k] = -1;
    }
}

uint32_t MODELCHOICE::FrontsMask() const {
    uint32_t m;
    // The mask lies over two 16-bit slots and is copied bytewise, as its address need not suit a
    // 32-bit read.
    std::memcpy(&m, &slots[4], 4);
    return m;
}

void MODELCHOICE::SetFrontsMask(uint32_t mask) {
    std::memcpy(&slots[4], &mask, 4);
}

// These kinds alone make a finish type one of handles. That choice decides where its choices are
// stored and which sub-table shows it, so a new handle kind must be added here.
int IsHandleType(int kind) {
    return kind == 5 || kind == 24 || kind == 25 || kind == 31 || kind == 32 ? 1 : 0;
}

// Handle kinds are accepted through IsHandleType, so the table here lists only the others.
int CATALOG::IsModelFinishTypeKind(int kind) {
    static const int kKinds[] = {1, 2, 3, 4, 6, 22, 26, 27, 28, 29, 30, 35, 36, 37};
    return IsHandleType(kind) ||
                   std::find(std::begin(kKinds), std::end(kKinds), kind) != std::end(kKinds)
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------------------
// Handles

void CATALOG_ForgetHandleCount(const CATALOG* catalogue) {
    // The next GetHandleNb then counts afresh.
    std::lock_guard<std::mutex> lock(CountLock());
    Counts().erase(catalogue);
}

// Handles come first in the model choices: the count of leading records with the handle flag.
// The last count of each catalogue is reused while the records around it still bound it.
int CATALOG::GetHandleNb() const {
    const LIST* l = UseList(kCatListModelChoices);
    const HFILE file = CATALOG_ItemFile(this);
    // Reads only the two flag bytes at offset 40 rather than the whole record. Ranks outside the
    // list give false, which also ends the count at the end of the list.
    auto isHandle = [&](int i) {
        uint16_t flags = 0;
        return i >= 0 && i < l->count && l->GetItemField(&flags, i, 40, 2, file) &&
               (flags & MCF_HANDLE);
    };
    {
        std::lock_guard<std::mutex> lock(CountLock());
        auto it = Counts().find(this);
        if (it != Counts().end()) {
            const int n = it->second;
            // The stored count is trusted only if it is still the border: 12 holds when record 11
            // is a handle and record 12 is not or does not exist. This relies on the handles lying
            // together at the front.
            if (n <= l->count && (n == 0 || isHandle(n - 1)) && !isHandle(n)) return n;
        }
    }
    int n = 0;
    while (isHandle(n))
        ++n;
    // The lock is not held during the count, so two threads may both count; each stores what it
    // found.
    std::lock_guard<std::mutex> lock(CountLock());
    Counts()[this] = n;
    return n;
}

// A new front-system save identifier: what was kept of the handles is counted again.
int CATALOG::RefreshFrontSaveId() {
    CATALOG_ForgetHandleCount(this);
    return 1;
}

int CATALOG::RefreshHandleDrawingIndex() {
    return UpdateHandleDrawingIndexes();
}

// Without the fronts flag the first handle whose kind matches wins and sizes are ignored. With it
// the kind picks a bit of the fronts mask, and among the handles that fit, the one limited in more
// dimensions is preferred.
int CATALOG::ChooseHandle(int kind, int width, int height) const {
    const int n = GetHandleNb();
    const bool fronts = extendedFlags & CATEXT_FRONTS;
    // Brings the kind into 0 to 31, negatives included: 40 becomes 8 and -1 becomes 31, so the
    // shift below stays in range.
    const int bit = ((kind % 32) + 32) % 32;
    int best[3] = {-1, -1, -1}; // by the number of ranges that count: 2, 1, 0
    for (int i = 0; i < n; ++i) {
        MODELCHOICE h;
        if (!ReadChoice(this, i, &h) || h.drawing == -1) continue;
        if (!fronts) {
            if (h.handleKind == kind) return i;
            continue;
        }
        if (!(h.FrontsMask() & (1u << bit))) continue;
        // A range narrower than 2 is no limit: 0 to 1 accepts every width, while 0 to 300 is
        // tested with both ends included.
        const bool widthCounts = h.maxWidth - h.minWidth >= 2;
        const bool heightCounts = h.maxHeight - h.minHeight >= 2;
        if (widthCounts && (width < h.minWidth || width > h.maxWidth)) continue;
        if (heightCounts && (height < h.minHeight || height > h.maxHeight)) continue;
        // Two limits go to place 0, one to place 1, none to place 2, and the first handle met
        // keeps its place.
        int& slot = best[2 - (int(widthCounts) + int(heightCounts))];
        if (slot < 0) slot = i;
    }
    // Most specific first: a handle limited in width and height beats an earlier one without
    // limits.
    for (int r : best)
        if (r >= 0) return r;
    return -1;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kOneDegree = 0.017453292519943295;

// A handle side: a length of at least 1 stands as it is; below 1 it is relative to the door's
// side (0 the whole side, -n the side less n).
VCOORD SizeCoord(int16_t v) {
    // 120 gives 0/1 of the side plus 120; -40 gives the whole side less 40, which is 560 on a side
    // of 600.
    VCOORD c;
    c.num = v >= 1 ? 0 : 1;
    c.den = 1;
    c.offset = v;
    return c;
}

// Brings an angle into the range above -pi up to and including pi: 270 degrees becomes -90.
double Normalised(double a) {
    a = std::fmod(a, 2 * kPi);
    if (a <= -kPi) a += 2 * kPi;
    if (a > kPi) a -= 2 * kPi;
    return a;
}

} // namespace

int CATALOG::PlaceHandle2D(int handle, const VPOINT2D* point, int32_t doorWidth, int32_t doorHeight,
                           double scale, double angle, POINT2D* position, POINT2D* size,
                           double* angleOut) const {
    MODELCHOICE h;
    // Bounded by the handle count, not the list's, so an ordinary model choice is refused.
    if (handle < 0 || handle >= GetHandleNb() || !ReadChoice(this, handle, &h)) return 0;
    return CATALOG_PlaceHandleRecord2D(&h, point, doorWidth, doorHeight, scale, angle, position,
                                       size, angleOut);
}

// Falls back in steps: the first handle of the kind whose two ranges hold the size, else the first
// of that kind, else 0. Only a missing, empty or wrongly sized list gives -1. Unlike ChooseHandle,
// narrow ranges count as limits here.
int CATALOG_ChooseHandleInList(const LIST* handles, int kind, int width, int height) {
    if (!handles || handles->itemSize != int(sizeof(MODELCHOICE)) || handles->count <= 0)
        return -1;
    int ofKind = -1;
    for (int i = 0; i < handles->count; ++i) {
        MODELCHOICE h;
        if (!handles->GetItem(&h, i, 0) || h.handleKind != kind) continue;
        if (ofKind < 0) ofKind = i;
        if (width >= h.minWidth && width <= h.maxWidth && height >= h.minHeight &&
            height <= h.maxHeight)
            return i;
    }
    return ofKind >= 0 ? ofKind : 0;
}

int CATALOG_PlaceHandleRecord2D(const MODELCHOICE* handle, const VPOINT2D* point,
                                int32_t doorWidth, int32_t doorHeight, double scale, double angle,
                                POINT2D* position, POINT2D* size, double* angleOut) {
    if (!handle) return 0;
    const MODELCHOICE& h = *handle;
    // An angle within a degree of the door's axis (either way) is taken as the axis itself.
    bool straight = false;
    // 179.5 and -179.5 degrees are both within a degree of the reversed axis and become exactly
    // pi.
    const double a = Normalised(angle);
    if (std::fabs(a) <= kOneDegree) {
        angle = 0;
        straight = true;
    } else if (kPi - std::fabs(a) <= kOneDegree) {
        angle = kPi;
        straight = true;
    }
    const uint32_t mask = h.FrontsMask();
    // A mask that has bits, but none from 20 up, also makes the handle straight: 0x000FFF8A does,
    // 0xFFF00075 does not. An empty mask decides nothing.
    if (mask && !(mask & 0xFFF00000u)) straight = true;
    // The turn is applied before the size is worked out, because it can change which door side the
    // handle's width is measured against.
    if (straight && (h.flags & MCF_PLACED) && (h.flags & MCF_VERTICAL)) angle += kQuarterTurn;

    // The size, with width and height swapped when the handle lies across the door.
    const double b = Normalised(angle);
    // Within 45 degrees of a quarter turn either way; the door's width and height then change
    // places for relative sizes.
    const bool across =
        std::fabs(b - kQuarterTurn) < kPi / 4 || std::fabs(b + kQuarterTurn) < kPi / 4;
    VPOINT2D sz;
    sz.Init();
    sz.flags = kVpXFromL; // X from the width, Y from the height given as the second size
    sz.axis[0] = SizeCoord(h.width);
    sz.axis[1] = SizeCoord(h.height);
    POINT2D raw{0, 0};
    // Taken without the scale: the offsets this size is added to below are unscaled too, and the
    // scale is applied once, when the position is computed.
    VPT21(&sz, 1, &raw, across ? doorHeight : doorWidth, across ? doorWidth : doorHeight, nullptr);
    if (size)
        VPT21(&sz, 1, size, across ? doorHeight : doorWidth, across ? doorWidth : doorHeight,
              &scale);

    // A handle not marked as placed leaves the position untouched although the call succeeds, so
    // the caller must set it beforehand.
    if ((h.flags & MCF_PLACED) && point && position) {
        VPOINT2D p = *point;
        // Moves the point half the handle's length further from the side it is measured from: with
        // a half of 60, offset 50 becomes 110 and -50 becomes -110. An offset of 0 has no
        // direction and stays.
        auto outward = [&](int axis, int32_t half) {
            const int32_t o = p.GetOffset(axis);
            if (o > 0) p.SetOffset(axis, o + half);
            if (o < 0) p.SetOffset(axis, o - half);
        };
        // Centring replaces the given coordinate by half the door's width; otherwise only the
        // longer dimension of the handle is pushed outward. A square handle is moved on neither
        // axis.
        if (h.flags & MCF_CENTRED_H) {
            p.axis[0] = VCOORD{1, 2, 0};
            p.flags = uint16_t((p.flags & ~kVpXFromP) | kVpXFromL);
        } else if (raw.x > raw.y) {
            outward(0, raw.x / 2);
        }
        // Vertical centring needs a straight handle; a slanted one keeps its point and takes the
        // offset branch.
        if (straight && (h.flags & MCF_CENTRED_V)) {
            p.axis[1] = VCOORD{1, 2, 0};
            p.flags = uint16_t(p.flags & ~(kVpYFromL | kVpYFromP)) | kVpYFromP;
        } else if (raw.y > raw.x) {
            outward(1, raw.y / 2);
        }
        VPT21(&p, 1, position, doorWidth, doorHeight, &scale);
    }
    if (angleOut) *angleOut = angle;
    return 1;
}

// The set of kinds in use must equal one of the three sets exactly: 0, 1 and 255 give type 0, but
// 0 and 1 alone give -1. Handles without a drawing are ignored, and no handles at all count as
// type 0.
int CATALOG::GetCatalogTypeFromHandles() const {
    const int n = GetHandleNb();
    if (n == 0) return 0;
    std::set<int> kinds;
    for (int i = 0; i < n; ++i) {
        MODELCHOICE h;
        if (ReadChoice(this, i, &h) && h.drawing != -1) kinds.insert(h.handleKind);
    }
    static const std::set<int> kTypes[] = {
        {0, 1, 255},
        {8, 9, 255, 2, 1, 3, 4},
        {0, 1, 255, 101, 104, 105, 107, 109, 111, 114, 119, 123, 124, 129, 139, 151},
    };
    for (int t = 0; t < 3; ++t)
        if (kinds == kTypes[t]) return t;
    return -1;
}

// Turns handle kinds into fronts masks. A catalogue already converted returns 1 at once, and only
// types 0 and 1 can be converted.
int CATALOG::SetNewHandleDestFrontSystem() {
    if (extendedFlags & CATEXT_FRONTS) return 1;
    if (IsOnDemand()) return 0;
    const int type = GetCatalogTypeFromHandles();
    if (type != 0 && type != 1) return 0;
    const int n = GetHandleNb();
    LIST* l = UseList(kCatListModelChoices);
    // All records are read before any is written: a failed read leaves the list as it was, and
    // linkedTo sees the links of every handle.
    std::vector<MODELCHOICE> handles(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        if (!ReadChoice(this, i, &handles[size_t(i)])) return 0;
    auto linkedTo = [&](int i) {
        for (const MODELCHOICE& o : handles)
            if (o.link == i) return true;
        return false;
    };
    for (int i = 0; i < n; ++i) {
        MODELCHOICE& h = handles[size_t(i)];
        if (h.drawing == -1) continue;
        uint32_t mask = 0xFFFFFFFFu;
        // Kinds 8 and 9 split the fronts between them: 0xFFF00075 and 0x000FFF8A share no bit and
        // together cover all 32.
        if (type == 1) {
            switch (h.handleKind) {
            case 8:
                mask = 0xFFF00075u;
                break;
            case 9:
                mask = 0x000FFF8Au;
                break;
            case 1:
            case 2:
                mask = 0xFFF00000u;
                break;
            case 3:
                mask = 0x000001C0u;
                break;
            case 4:
                mask = 0x00000003u;
                // Gives kind 4 a width limit wide enough to count in ChooseHandle, so it wins
                // there over an unlimited handle up to width 300.
                h.minWidth = 0;
                h.maxWidth = 300;
                break;
            default:
                mask = h.link == -1 ? 0xFFFFFFFFu : 0x000FFE3Fu;
                break;
            }
        } else if (h.link != -1) {
            // The same split for type 0: a handle with a link takes 0x000FFFE3, the one it links
            // to the complement 0xFFF0001C, and one in no pair takes every front.
            mask = 0x000FFFE3u;
        } else {
            mask = linkedTo(i) ? 0xFFF0001Cu : 0xFFFFFFFFu;
        }
        h.SetFrontsMask(mask);
    }
    for (int i = 0; i < n; ++i)
        std::memcpy(l->UseItem(i), &handles[size_t(i)], sizeof(MODELCHOICE));
    // Set only once all masks are stored, since from here on ChooseHandle reads the masks instead
    // of the kinds.
    extendedFlags |= CATEXT_FRONTS;
    // Handle positions in the model drawings: each one once, with the front its drawing names.
    const int lastSet = kNewGeometrySets + UseList(kCatListModels)->count - 1;
    int ok = 1;
    // A set that fails does not stop the others; the result only tells whether all succeeded.
    for (int set = 2; set <= lastSet && set < UseList(kCatListGeometrySets)->count; ++set)
        ok &= DeduplicateHandlePositions(set);
    return ok;
}

namespace {

// Front numbers by drawing name, in the order they are searched (the first match wins).
struct FrontName {
    const char* name;
    int front;
};
// The literals with \xE9 are split in two because the c that follows is a hexadecimal digit and
// would be read as part of the escape.
const FrontName kFrontNames[] = {
    {"PDB", 9},
    {"PDH", 9},
    {"PDA", 9},
    {"PDR", 23},
    {"PDBV", 9},
    {"PDHV", 9},
    {"PDAV", 9},
    {"PRV ou PABV (d\xE9"
     "co)",
     23},
    {"CGLV (d\xE9"
     "co)",
     23},
    {"PDC", 23},
    {"PDCGL", 23},
    {"PDCV", 23},
    {"TD", 23},
    {"TDGL", 23},
    {"PB", 0},
    {"PA", 5},
    {"PH", 1},
    {"PR", 3},
    {"PCGL", 21},
    {"PC", 2},
    {"TIR", 20},
    {"TL", 20},
    {"TGL", 20},
    {"PBV", 6},
    {"PCV", 6},
    {"PHV", 7},
    {"PRV", 8},
    {"PBGHV", 6},
    {"PHGHV", 7},
    {"PBA", 0},
    {"PAA", 5},
    {"PHA", 1},
    {"PRA", 3},
    {"PCA", 2},
    {"PBPL", 0},
    {"PBGL", 21},
    {"PHPL", 1},
    {"PHGL", 1},
    {"PAC", 5},
    {"PACV", 6},
    {"PACM", 5},
    {"PBPL15", 0},
    {"PHPL15", 1},
    {"PRBIS", 3},
    {"PRGL", 3},
    {"PCPL", 2},
    {"PRVGL", 8},
    {"PC ARM", 2},
};

} // namespace

// Compares whole names without regard to case: "pb" gives 0, while a name with anything added to
// it gives -1 unless the table has that form.
int CATALOG_FrontOfDrawingName(const char* name) {
    for (const FrontName& f : kFrontNames)
        if (CATALOG_EqualNoCase(f.name, name)) return f.front;
    return -1;
}

// Works drawing by drawing: the first handle primitive at a position is kept and later ones are
// removed, and the kept ones get the front number that the drawing's name stands for.
int CATALOG::DeduplicateHandlePositions(int set) {
    const int base = kGeometryListBase + 5 * set;
    const LIST* drawings = UseList(base);
    VLIST* prims = UseVList(base + 2);
    VLIST* slots = UseVList(base + 4);
    // The code below reads slots as raw bytes at fixed offsets, so other item sizes are refused.
    if (!drawings || !prims || !slots || prims->items.itemSize != 10 || slots->items.itemSize != 16)
        return 0;
    int ok = 1;
    for (int d = 0; d < drawings->count && d < prims->clusters.count; ++d) {
        const char* entity = static_cast<const char*>(drawings->UseItem(d));
        // The name field holds up to 25 bytes and may fill them all without a closing zero.
        const std::string name(entity, strnlen(entity, 25));
        const int front = CATALOG_FrontOfDrawingName(name.c_str());
        std::vector<std::string> seen;
        for (int i = 0; i < prims->GetClusterNb(d, 0);) {
            // Worked out again each round, because a removal shifts the ranks of all later
            // primitives.
            const int abs = AbsolutePrimitive(prims, d, i);
            PRIMITIVE p;
            int32_t count = 0;
            auto* s = abs >= 0 && abs < slots->clusters.count
                          ? static_cast<uint8_t*>(slots->UseCluster(abs, &count))
                          : nullptr;
            if (!prims->GetItemInCluster(&p, d, i, 0) || p.kind != primkind::kHandle ||
                p.IsPacked() || !s || count < 1) {
                ++i;
                continue;
            }
            // Equal positions: the six coordinate words and bits 1 and 2 of the flag byte.
            std::string key(reinterpret_cast<const char*>(s), 12);
            key += char(p.flagsA & 0x06);
            // The key is compared as 13 raw bytes; zero bytes inside the coordinates count and do
            // not end it.
            if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
                if (!RemoveItemsInCluster(base + 2, d, i, 1)) {
                    ok = 0;
                    ++i;
                }
                // The index is not advanced: the next primitive has moved into this place.
                continue;
            }
            seen.push_back(key);
            // Written into the first word of the second 16-byte slot, and only if that slot exists
            // and the name is known.
            if (front >= 0 && count >= 2) ItemPut<int16_t>(s + 16, 0, int16_t(front));
            ++i;
        }
    }
    return ok;
}

// Keeps two notations of the same pair in step: the first handle's link rank and the linked flag
// on the one after it. A direction other than 0 derives the rank from the flag, 0 derives the flag
// from the rank.
int CATALOG::SyncHandleLinks(int direction) {
    if (IsOnDemand()) return 0;
    LIST* l = UseList(kCatListModelChoices);
    const LIST* types = UseList(kCatListModelFinishTypes);
    for (int t = 0; t < types->count; ++t) {
        if (!IsHandleFinishType(this, t) || IsSampleFinishType(29, t)) continue;
        const std::vector<int16_t> offered = Cluster(this, 31, t);
        // Written as k + 1 < size because the size is unsigned: size - 1 would wrap for an empty
        // cluster.
        for (size_t k = 0; k + 1 < offered.size(); ++k) {
            const int i = offered[k];
            // A pair must be neighbours in the cluster and in the list: ranks 7 and 8 qualify, 7
            // and 9 do not.
            if (offered[k + 1] != i + 1) continue;
            MODELCHOICE a, b;
            if (!ReadChoice(this, i, &a) || !ReadChoice(this, i + 1, &b)) continue;
            if (direction) {
                // A first handle whose neighbour lacks the flag loses its link, so stale ranks are
                // cleared as well.
                a.link = int16_t((b.flags & MCF_LINKED) ? i + 1 : -1);
                std::memcpy(l->UseItem(i), &a, sizeof a);
            } else {
                b.flags = uint16_t(a.link != -1 ? b.flags | MCF_LINKED : b.flags & ~MCF_LINKED);
                std::memcpy(l->UseItem(i + 1), &b, sizeof b);
            }
        }
    }
    return 1;
}

// Every handle with its own decors and a drawing gets the rank of the 3D shape named as that
// drawing (list 34), -1 when there is none.
int CATALOG::UpdateHandleDrawingIndexes() {
    if (IsOnDemand()) return 0;
    LIST* l = UseList(kCatListModelChoices);
    const LIST* shapes = UseList(kCatListDrawings3D);
    const LIST* sets = UseList(kCatListGeometrySets);
    const int n = GetHandleNb();
    for (int i = 0; i < n; ++i) {
        MODELCHOICE h;
        if (!ReadChoice(this, i, &h) || h.decorSet < 0 || h.drawing < 0) continue;
        int16_t found = -1;
        const LIST* drawings =
            h.decorSet < sets->count ? UseList(kGeometryListBase + 5 * h.decorSet) : nullptr;
        const auto* d = drawings ? static_cast<const char*>(drawings->UseItem(h.drawing)) : nullptr;
        if (d) {
            const std::string name(d, strnlen(d, 25));
            // The first shape of that name wins, and here upper and lower case are told apart.
            for (int s = 0; s < shapes->count && found < 0; ++s) {
                const auto* shape = static_cast<const char*>(shapes->UseItem(s));
                if (shape && std::string(shape, strnlen(shape, 25)) == name) found = int16_t(s);
            }
        }
        // Also written when nothing was found, so an index left from an earlier drawing is
        // replaced by -1.
        h.drawingIndex = found;
        std::memcpy(l->UseItem(i), &h, sizeof h);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Finish types

int CATALOG::ModelFinishTypeRankToSubTable(int rank, int handles) const {
    const LIST* l = UseList(kCatListModelFinishTypes);
    if (rank < 0 || rank > l->count) return -1;
    int n = 0;
    for (int t = 0; t < rank; ++t)
        if (IsHandleFinishType(this, t) == bool(handles)) ++n;
    return n;
}

int CATALOG::SubTableRankToModelFinishType(int rank, int handles) const {
    const LIST* l = UseList(kCatListModelFinishTypes);
    if (rank < 0) return -1;
    int n = 0, after = -1;
    for (int t = 0; t < l->count; ++t) {
        if (IsHandleFinishType(this, t) != bool(handles)) continue;
        if (n++ == rank) return t;
        after = t + 1;
    }
    // One past the last of the sub-table: the place where it would grow.
    if (rank == n) return after >= 0 ? after : (handles ? 0 : l->count);
    return -1;
}

int CATALOG::GetFinishTypeKind(int side, int rank) const {
    uint8_t head[kFinishTypeSize];
    // An unreadable rank gives 0, which cannot be told from a record whose kind is 0.
    return ReadHead(this, SideList(side), rank, head) ? head[30] : 0;
}

void* CATALOG::GetFinishTypeRecord(int side, int rank) const {
    return UseItem(SideList(side), rank);
}

int CATALOG::IsSampleFinishType(int side, int rank) const {
    uint8_t head[kFinishTypeSize];
    // A record of kind 0 is not a sample even with the flag set.
    return ReadHead(this, SideList(side), rank, head) && head[30] && (head[31] & FTF_SAMPLE) ? 1
                                                                                             : 0;
}

int CATALOG::IsSampleModelFinishType(int rank) const {
    return IsSampleFinishType(29, rank);
}

int CATALOG::CountFinishTypesWithFlags(int side, int bits) const {
    const LIST* l = UseList(SideList(side));
    int n = 0;
    uint8_t head[kFinishTypeSize];
    // Any one of the given bits is enough for a finish type to count.
    for (int t = 0; t < l->count; ++t)
        if (ReadHead(this, SideList(side), t, head) && (head[31] & bits)) ++n;
    return n;
}

int CATALOG::FindModelChoiceEntry(int choice) const {
    const VLIST* v = UseVList(kCatListModelFinishTypeChoices);
    const HFILE file = CATALOG_ItemFile(this);
    // The result is the place in the index's flat item list, across all clusters, and not a finish
    // type rank.
    for (int i = 0; v && choice >= 0 && i < v->items.count; ++i) {
        int16_t r = -1;
        if (v->items.GetItem(&r, i, file) && r == choice) return i;
    }
    return -1;
}

// The first model that lists the finish type wins. The position is its place within that model's
// cluster, and both results are -1 when no model has it.
int CATALOG::GetModelOfFinishType(int finishType, int* position) const {
    const VLIST* v = UseVList(kCatListModelFinishTypeRanks);
    for (int m = 0; v && finishType >= 0 && m < v->clusters.count; ++m) {
        const std::vector<int16_t> types = Cluster(this, 26, m);
        auto it = std::find(types.begin(), types.end(), finishType);
        if (it == types.end()) continue;
        if (position) *position = int(it - types.begin());
        return m;
    }
    if (position) *position = -1;
    return -1;
}

int CATALOG::GetOptionModelsOrFamilies(int side, int finishType, LSSHORT* out) const {
    // Models are sought in index 26 for side 29, families in index 46 for any other side.
    return OneOrCount(ClustersHolding(this, side == 29 ? 26 : 46, finishType), out);
}

int CATALOG::GetUserModels(LIST* records, LSSHORT* ranks) const {
    const LIST* l = UseList(kCatListModels);
    // Collects the models without bit 0 in byte 40, then trims the end. An unnamed model between
    // named ones stays, so the returned ranks may include it.
    std::vector<int16_t> kept;
    uint8_t rec[kModelSize];
    for (int m = 0; m < l->count; ++m)
        if (GetItemInList(kCatListModels, rec, -1, m, CATALOG_ItemFile(this)) && !(rec[40] & 0x01))
            kept.push_back(int16_t(m));
    // Trailing models without a name, or named with '@', are not the user's.
    while (!kept.empty()) {
        if (!GetItemInList(kCatListModels, rec, -1, kept.back(), CATALOG_ItemFile(this))) return 0;
        if (rec[0] && rec[0] != '@') break;
        kept.pop_back();
    }
    if (records) {
        if (records->itemSize == 0 && records->count == 0) records->Create(8, kModelSize);
        if (records->itemSize != kModelSize) return 0;
        records->Clear();
    }
    if (ranks) {
        if (ranks->itemSize == 0 && ranks->count == 0) ranks->Create(kLsShortStep, 2);
        ranks->Clear();
    }
    // Records and ranks are filled in the same order, so equal places in the two lists mean the
    // same model.
    for (int16_t m : kept) {
        if (records && (!GetItemInList(kCatListModels, rec, -1, m, CATALOG_ItemFile(this)) ||
                        !records->AddItem(rec)))
            return 0;
        if (ranks && !ranks->AddItem(&m)) return 0;
    }
    return int(kept.size());
}

int CATALOG::GetFinishTypeDisplayName(int side, int owner, int rank, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    // Set first, so a failure leaves an empty text rather than old contents.
    buffer[0] = 0;
    const int list = SideList(side);
    uint8_t head[kFinishTypeSize];
    if (!ReadHead(this, list, rank, head)) return 0;
    const std::string name(reinterpret_cast<const char*>(head),
                           strnlen(reinterpret_cast<const char*>(head), 30));
    if (!(head[31] & FTF_CHAINED)) {
        std::snprintf(buffer, size_t(size), "%s", name.c_str());
        return 1;
    }
    // Its number among the owner's chained finish types of its kind (or name), from 1.
    const std::vector<int16_t> own = Cluster(this, list == 29 ? 26 : 46, owner);
    // Counting starts at the owner's lowest rank and includes the finish type itself: with chained
    // ones of its kind at 5 and 9, rank 9 shows as "> name (2)". An owner without any starts from
    // 0.
    int from = 0;
    if (!own.empty()) from = *std::min_element(own.begin(), own.end());
    int number = 0;
    for (int t = std::max(from, 0); t <= rank; ++t) {
        uint8_t other[kFinishTypeSize];
        if (!ReadHead(this, list, t, other) || !(other[31] & FTF_CHAINED)) continue;
        // Kind 0 says nothing about likeness, so such finish types are matched by name instead.
        const bool same =
            head[30]
                ? other[30] == head[30]
                : CATALOG_EqualNoCase(std::string(reinterpret_cast<const char*>(other),
                                                  strnlen(reinterpret_cast<const char*>(other), 30))
                                          .c_str(),
                                      name.c_str());
        if (same) ++number;
    }
    std::snprintf(buffer, size_t(size), "> %s (%d)", name.c_str(), number);
    return 1;
}

int CATALOG::AddModelFinishType(const void* record, const LIST* choices) {
    // Stores the choices first and collects their ranks, then appends the finish type that refers
    // to them.
    if (!record || IsOnDemand()) return 0;
    if (choices && choices->count && choices->itemSize != int(sizeof(MODELCHOICE))) return 0;
    const bool handle = IsHandleType(static_cast<const uint8_t*>(record)[30]);
    LSSHORT ranks;
    ranks.Create(kLsShortStep, 2);
    int ok = 1;
    for (int i = 0; ok && choices && i < choices->count; ++i) {
        // Handle choices go to the end of the leading handle run, the others to the end of the
        // list, so that GetHandleNb still finds the handles together. Each lands behind those
        // added before, which keeps the collected ranks valid.
        const int at = handle ? GetHandleNb() : UseList(kCatListModelChoices)->count;
        ok = InsertItemInCluster(32, choices->UseItem(i), 0, at);
        const int16_t r = int16_t(at);
        if (ok) ok = ranks.AddItem(&r);
    }
    if (ok) ok = D2110(this, record, &ranks);
    ranks.Destroy();
    return ok;
}

int CATALOG::GetModelFinishTypeWithChoices(int rank, void* record, LIST* choices) const {
    if (!record || !ReadHead(this, 29, rank, static_cast<uint8_t*>(record))) return 0;
    // Without a list only the head is wanted, and that is already read.
    if (!choices) return 1;
    if (choices->itemSize == 0 && choices->count == 0) choices->Create(8, sizeof(MODELCHOICE));
    if (choices->itemSize != int(sizeof(MODELCHOICE))) return 0;
    choices->Clear();
    for (int16_t r : Cluster(this, 31, rank)) {
        MODELCHOICE c;
        if (!ReadChoice(this, r, &c) || !choices->AddItem(&c)) return 0;
    }
    return 1;
}

// Side 1 means model finish types with their choices in list 32; any other side means lists 18 and
// 21.
int CATALOG::RemoveFinishTypeWithChoices(int rank, int side) {
    const int list = side == 1 ? 29 : 18;
    const int choiceList = side == 1 ? 32 : 21;
    if (IsOnDemand() || rank < 0 || rank >= UseList(list)->count) return 0;
    // Read before the removal, after which this rank would name the next finish type.
    std::vector<int16_t> finishes = Cluster(this, list == 29 ? 31 : 20, rank);
    if (!RemoveItemsInCluster(list, 0, rank, 1)) return 0;
    // Removed from the highest rank down, so that taking out 7 leaves 3 where it was. Repeats are
    // dropped, or the second removal would hit the record that moved into the place.
    std::sort(finishes.rbegin(), finishes.rend());
    finishes.erase(std::unique(finishes.begin(), finishes.end()), finishes.end());
    for (int16_t r : finishes)
        if (r >= 0 && r < UseList(choiceList)->count && !RemoveItemsInCluster(choiceList, 0, r, 1))
            return 0;
    return 1;
}

// Checks the form in which finish types and choices can be handled as blocks: the models list
// their finish types in strictly rising order, and every choice belongs to exactly one finish
// type.
int CATALOG::ModelFinishTypesAreConsistent() const {
    const VLIST* own = UseVList(kCatListModelFinishTypeRanks);
    const VLIST* offered = UseVList(kCatListModelFinishTypeChoices);
    if (!own || !offered) return 0;
    const HFILE file = CATALOG_ItemFile(this);
    int16_t last = -1;
    for (int i = 0; i < own->items.count; ++i) {
        int16_t r;
        // The order is tested across model borders too: 0, 1 then 4 passes, 0, 2 then 2 fails.
        if (!own->items.GetItem(&r, i, file) || r <= last) return 0;
        last = r;
    }
    // Equal counts, no rank out of range and no rank seen twice together prove that each choice is
    // offered exactly once.
    if (offered->items.count != UseList(kCatListModelChoices)->count) return 0;
    std::vector<bool> seen(size_t(offered->items.count), false);
    for (int i = 0; i < offered->items.count; ++i) {
        int16_t r;
        if (!offered->items.GetItem(&r, i, file) || r < 0 || r >= offered->items.count ||
            seen[size_t(r)])
            return 0;
        seen[size_t(r)] = true;
    }
    return 1;
}

// Removes a model finish type with all its model choices.
int CATALOG::RemoveModelFinishType(int rank) {
    return RemoveFinishTypeWithChoices(rank, 1);
}

// The first finish type of a model choice: the first model finish type that offers it.
int CATALOG::GetModelChoiceFirstType(int choice) const {
    const std::vector<int16_t> found = ClustersHolding(this, 31, choice);
    return found.empty() ? -1 : found.front();
}

// Before the base items are marked, the sample finish types are put behind the standard ones.
int CATALOG::PrepareFinishTypesForBase() {
    return RebuildSampleFinishTypes();
}

// A model's script assembles its geometry set and texture slots.
int CATALOG::ReadModelScript(int model) {
    return ExpandModelScript(model);
}

// The text of the token right after the first directive of that kind (8 to 23).
int CATALOG::GetScriptTokenText(const char* script, int directive, char* buffer, int size) const {
    if (buffer && size > 0) buffer[0] = 0;
    if (!script || !buffer || size <= 0 || directive < kTokVar || directive >= kTokKindCount)
        return 0;
    LIST tokens;
    VLIST texts;
    SCRIPT_CreateTokenLists(&tokens, &texts);
    SCRIPT_Tokenize(script, &tokens, &texts);
    int found = 0;
    // Only the first directive of that kind is looked at; if it is the last token, nothing is
    // found and the buffer stays empty.
    for (int i = 0; i < tokens.count; ++i) {
        if (static_cast<const SCRIPTTOKEN*>(tokens.UseItem(i))->kind != directive) continue;
        if (i + 1 < tokens.count) {
            std::snprintf(buffer, size_t(size), "%s",
                          static_cast<const SCRIPTTOKEN*>(tokens.UseItem(i + 1))->text);
            found = 1;
        }
        break;
    }
    tokens.Destroy();
    texts.Destroy();
    return found;
}

// ---------------------------------------------------------------------------------------
// Editing exports

int D2100(CATALOG* c, const void* record, const LIST* texts, const LSSHORT* types) {
    return D2101(c, record, texts, types, -1);
}

// Models live in list 24 and carry two index clusters, their texts and their finish types. Rank
// -1, as D2100 passes it, names no fixed place; the reading and replacing calls refuse negative
// ranks.
int D2101(CATALOG* c, const void* record, const LIST* texts, const LSSHORT* types, int rank) {
    if (!c || !record) return 0;
    return c->InsertItemInCluster(24, record, nullptr, texts, types, 0, rank);
}

int D2103(CATALOG* c, const void* record, const LIST* texts, const LSSHORT* types, int rank) {
    if (!c || !record || rank < 0) return 0;
    return c->PutItemInCluster(24, record, nullptr, texts, types, 0, rank);
}

int D2104(const CATALOG* c, void* record, LIST* texts, LSSHORT* types, int rank) {
    if (!c || !record || rank < 0) return 0;
    return c->GetItemInCluster(24, record, nullptr, texts, types, 0, rank);
}

int D2105(CATALOG* c, int rank) {
    if (!c || rank < 0) return 0;
    return c->RemoveItemsInCluster(24, 0, rank, 1);
}

int D2107(CATALOG* c, int model, int finishType) {
    if (!c || c->IsOnDemand()) return 0;
    // -1 stands for the last finish type, the one just appended. With an empty list it stays -1
    // and is refused below.
    if (finishType == -1) finishType = c->UseList(kCatListModelFinishTypes)->count - 1;
    VLIST* v = c->UseVList(kCatListModelFinishTypeRanks);
    if (!v || model < 0 || model >= c->UseList(kCatListModels)->count ||
        model >= v->clusters.count || finishType < 0 ||
        finishType >= c->UseList(kCatListModelFinishTypes)->count)
        return 0;
    const int16_t t = int16_t(finishType);
    // A finish type the model already has stays where it is.
    const std::vector<int16_t> own = Cluster(c, 26, model);
    if (std::find(own.begin(), own.end(), t) != own.end()) return 1;
    return v->AddItemInCluster(&t, model) ? 1 : 0;
}

int D2110(CATALOG* c, const void* record, const LSSHORT* finishes) {
    return D2111(c, record, finishes, -1);
}

// Rank -1 appends: CopyFinishTypeInto relies on this when it takes count - 1 as the new finish
// type's rank.
int D2111(CATALOG* c, const void* record, const LSSHORT* finishes, int rank) {
    if (!c || !record) return 0;
    return c->InsertItemInCluster(29, record, nullptr, finishes, nullptr, 0, rank);
}

int D2112(CATALOG* c, const void* record, const LSSHORT* finishes, int rank) {
    if (!c || !record || rank < 0) return 0;
    return c->PutItemInCluster(29, record, nullptr, finishes, nullptr, 0, rank);
}

int D2113(const CATALOG* c, void* record, LSSHORT* finishes, int rank) {
    if (!c || !record || rank < 0) return 0;
    return c->GetItemInCluster(29, record, nullptr, finishes, nullptr, 0, rank);
}

// Removes the finish type only; RemoveFinishTypeWithChoices is the call that takes its choices
// along.
int D2114(CATALOG* c, int rank) {
    if (!c || rank < 0) return 0;
    return c->RemoveItemsInCluster(29, 0, rank, 1);
}

int CTMC1(CATALOG* c, const void* record) {
    return CTMC2(c, record, -1);
}

// Stores the choice alone. Until a finish type's cluster lists its rank, CTMC7 gives -1 for it.
int CTMC2(CATALOG* c, const void* record, int rank) {
    if (!c || !record) return 0;
    return c->InsertItemInCluster(32, record, 0, rank);
}

// Replaces a choice and keeps its own geometry set in step with the decor flag: losing the flag
// removes the set, gaining it inserts one. With confirm 0 nothing is asked.
int CTMC3(CATALOG* c, const void* record, int rank, int confirm) {
    MODELCHOICE old, now;
    if (!c || !record || c->IsOnDemand() || !ReadChoice(c, rank, &old)) return 0;
    std::memcpy(&now, record, sizeof now);
    // A caller cannot move an ordinary choice to another set through the record; only the branches
    // below change this field.
    if (!now.IsHandle()) now.decorSet = old.decorSet;
    // Every question comes first: a refusal leaves the catalogue as it was.
    if ((old.flags & MCF_PER_ARTICLE) && !(now.flags & MCF_PER_ARTICLE) && confirm &&
        MSG_OkCancel(0, kTitleString, nullptr, kPricesLostString, nullptr) == IDCANCEL)
        return 0;
    // Handles keep the set given in their record; the insertion below is for ordinary choices
    // only.
    const bool hadDecors = old.flags & MCF_OWN_DECORS, hasDecors = now.flags & MCF_OWN_DECORS;
    if (hadDecors && !hasDecors && confirm &&
        MSG_OkCancel(0, kTitleString, nullptr, kDecorsLostString, nullptr) == IDCANCEL)
        return 0;
    LIST* sets = c->UseList(kCatListGeometrySets);
    if (hadDecors && !hasDecors) {
        // Only a set from kNewGeometrySets up that exists is removed; a lower one is merely let go
        // of.
        if (old.decorSet >= kNewGeometrySets && old.decorSet < sets->count &&
            !c->RemoveItemsInCluster(33, 0, old.decorSet, 1))
            return 0;
        now.decorSet = -1;
    } else if (!hadDecors && hasDecors && !now.IsHandle()) {
        // Its set follows the models' sets and those of the earlier choices with decors.
        int set = kNewGeometrySets + c->UseList(kCatListModels)->count;
        // Keeps these sets in the order of their choices: with 10 models and 2 earlier choices
        // with decors the new set is kNewGeometrySets + 12.
        for (int i = 0; i < rank; ++i) {
            MODELCHOICE e;
            if (ReadChoice(c, i, &e) && !e.IsHandle() && (e.flags & MCF_OWN_DECORS)) ++set;
        }
        set = std::min(set, sets->count);
        if (!c->InsertDefaultItem(33, 0, set)) return 0;
        now.decorSet = int16_t(set);
    }
    // The put's own fix-ups would take a new set away again: the field is written after it.
    const int16_t decorSet = now.decorSet;
    if (!c->PutItemInCluster(32, &now, 0, rank)) return 0;
    // Offset 84 is the place of the set number in the record, written directly to bypass the put.
    if (!now.IsHandle() && hasDecors)
        ItemPut<int16_t>(static_cast<uint8_t*>(c->UseList(kCatListModelChoices)->UseItem(rank)), 84,
                         decorSet);
    return 1;
}

int CTMC4(const CATALOG* c, void* record, int rank) {
    if (!c || !record || rank < 0) return 0;
    return c->GetItemInCluster(32, record, 0, rank);
}

int CTMC5(CATALOG* c, int rank) {
    if (!c || rank < 0) return 0;
    return c->RemoveItemsInCluster(32, 0, rank, 1);
}

// Gives the finish types that offer the choice. Callers that need a single one test for a negative
// result, which covers both none and several.
int CTMC7(const CATALOG* c, int rank, LSSHORT* out) {
    if (!c) return -1;
    return OneOrCount(ClustersHolding(c, 31, rank), out);
}

// ---------------------------------------------------------------------------------------
// Moves. A target is a place before which the item goes: moved forward, the item ends at
// target - 1.

namespace {

// Every reference to a model finish type follows a move from `from` to `to` (final ranks).
void RenumberModelFinishTypes(CATALOG* c, int from, int to) {
    // Moving 2 to 5 turns 2 into 5 and 3, 4, 5 into 2, 3, 4; moving 5 to 2 turns 5 into 2 and 2,
    // 3, 4 into 3, 4, 5. Negative values are no references and stay.
    auto map = [&](int16_t r) -> int16_t {
        if (r < 0) return r;
        if (r == from) return int16_t(to);
        if (from < to && r > from && r <= to) return int16_t(r - 1);
        if (to < from && r >= to && r < from) return int16_t(r + 1);
        return r;
    };
    VLIST* own = c->UseVList(kCatListModelFinishTypeRanks);
    for (int i = 0; own && i < own->items.count; ++i) {
        auto* p = static_cast<uint8_t*>(own->items.UseItem(i));
        ItemPut<int16_t>(p, 0, map(ItemGet<int16_t>(p, 0)));
    }
    LIST* choices = c->UseList(kCatListModelChoices);
    for (int i = 0; i < choices->count; ++i) {
        auto* p = static_cast<uint8_t*>(choices->UseItem(i));
        // A handle's words after the third slot include its fronts mask; renumbering those would
        // corrupt it.
        const int slots = (ItemGet<uint16_t>(p, 40) & MCF_HANDLE) ? 3 : 6;
        for (int k = 0; k < slots; ++k)
            ItemPut<int16_t>(p, 102 + 2 * k, map(ItemGet<int16_t>(p, 102 + 2 * k)));
    }
}

// Moves the record and its cluster of choices, then corrects the references. Both lists must have
// the same length, since record and cluster belong together by rank alone.
int MoveModelFinishTypeRaw(CATALOG* c, int from, int to) {
    if (from == to) return 1;
    LIST* l = c->UseList(kCatListModelFinishTypes);
    VLIST* v = c->UseVList(kCatListModelFinishTypeChoices);
    if (!v || v->clusters.count != l->count) return 0;
    // MoveCluster takes the place to go before, MoveItem the final rank: from 2 to 5 the cluster's
    // target is 6.
    if (!v->MoveCluster(from, to > from ? to + 1 : to)) return 0;
    if (!l->MoveItem(from, to)) {
        // Puts the cluster back when the record would not move, so the two stay paired.
        v->MoveCluster(to, from > to ? from + 1 : from);
        return 0;
    }
    RenumberModelFinishTypes(c, from, to);
    return 1;
}

// In the unflat form the finish type's choices move along: next to the choices of the finish
// type at the target, so that the handle choices stay at the front of the list.
int MoveChoicesAlong(CATALOG* c, int from, int to) {
    // An empty cluster on either side gives nothing to move or no place to move next to, which
    // counts as success.
    const int count = int(Cluster(c, 31, from).size());
    if (count == 0 || Cluster(c, 31, to).empty()) return 1;
    const bool forward = to > from;
    // One by one in their order: each move renumbers the ranks that the clusters hold.
    for (int k = 0; k < count; ++k) {
        // Both clusters are read again each round, as the last move changed the ranks in them.
        const std::vector<int16_t> mine = Cluster(c, 31, from);
        const std::vector<int16_t> there = Cluster(c, 31, to);
        if (k >= int(mine.size()) || there.empty()) return 0;
        const int r = mine[size_t(k)];
        int final;
        if (forward) {
            // Right after the target's last choice and the ones moved before this one.
            const int last = *std::max_element(there.begin(), there.end());
            // Choices 3 and 4 moved behind 5, 6, 7: the first goes to 7, leaving the others at 4,
            // 5, 6 and the second at 3. Now last is 6 and k is 1, so the second goes to 7 too and
            // pushes the first to 6.
            final = r < last ? last + k : last + 1 + k;
        } else {
            // Right before the target's first choice.
            final = *std::min_element(there.begin(), there.end());
            // Choices 8 and 9 moved before 4, 5, 6: the first goes to 4, the target's first
            // becomes 5, and the second goes there, which keeps their order. A choice already
            // lower loses one rank, as its leaving shifts the target down.
            if (r < final) --final;
        }
        // Keeps the rank inside the list when the target's choices are the last ones.
        final = std::min(final, c->UseList(kCatListModelChoices)->count - 1);
        if (r != final && !c->MoveItem(32, 0, r, final)) return 0;
    }
    return 1;
}

} // namespace

namespace {

// In the unflat form a model's finish types lie together: moving the model moves them first,
// after those of the model it moves behind, or before those of the one it moves in front of.
int MoveModelFinishTypesAlong(CATALOG* c, int model, int neighbour) {
    // The same walk as MoveChoicesAlong one level up: the model's finish types move one by one
    // next to the neighbour's, and each takes its choices along.
    const int count = int(Cluster(c, 26, model).size());
    if (count == 0 || Cluster(c, 26, neighbour).empty()) return 1;
    const bool forward = neighbour > model;
    for (int k = 0; k < count; ++k) {
        const std::vector<int16_t> mine = Cluster(c, 26, model);
        const std::vector<int16_t> there = Cluster(c, 26, neighbour);
        if (k >= int(mine.size()) || there.empty()) return 0;
        const int r = mine[size_t(k)];
        int final, next;
        if (forward) {
            // The neighbour's last finish type is both the place to go behind and the one whose
            // choices this one's must follow.
            next = *std::max_element(there.begin(), there.end());
            final = r < next ? next + k : next + 1 + k;
        } else {
            next = *std::min_element(there.begin(), there.end());
            final = r < next ? next - 1 : next;
        }
        final = std::min(final, c->UseList(kCatListModelFinishTypes)->count - 1);
        if (r == final) continue;
        // The choices move first, while both finish types still have the ranks just read.
        if (!MoveChoicesAlong(c, r, next) || !MoveModelFinishTypeRaw(c, r, final)) return 0;
    }
    return 1;
}

} // namespace

int D2102(CATALOG* c, int rank, int target) {
    if (!c || c->IsOnDemand()) return 0;
    const int n = c->UseList(kCatListModels)->count;
    if (rank < 0 || rank >= n || target < 0 || target > n) return 0;
    // Rank 2 with target 5 ends at 4; targets 2 and 3 both mean staying, which returns 1 without
    // touching anything.
    const int final = target > rank ? target - 1 : target;
    if (final == rank) return 1;
    if (!c->IsUnflatForm()) return c->MoveItem(24, 0, rank, final);
    // Moved before the model itself, while rank and final still name the two models to compare.
    if (!MoveModelFinishTypesAlong(c, rank, final)) return 0;
    // The move's copy leaves the index list alone in this form: the model's cluster is put
    // back at its new place.
    std::vector<int16_t> own = Cluster(c, 26, rank);
    if (!c->MoveItem(24, 0, rank, final)) return 0;
    return c->UseVList(kCatListModelFinishTypeRanks)
                   ->PutCluster(own.empty() ? nullptr : own.data(), int(own.size()), final)
               ? 1
               : 0;
}

// Moves a finish type within its own sort and, for a merge, lets it replace the one it was dropped
// onto.
int D2115(CATALOG* c, int rank, int target, int merge) {
    if (!c || c->IsOnDemand()) return 0;
    const int n = c->UseList(kCatListModelFinishTypes)->count;
    if (rank < 0 || rank >= n || target < 0 || target > n) return 0;
    int final = target > rank ? target - 1 : target;
    // A finish type stays among those of its own sort (handles or not): the move stops at the
    // last one of its sort on the way.
    const bool handle = IsHandleFinishType(c, rank);
    // For handle, door, handle, door, moving rank 0 towards 3 stops at 2, the last handle on the
    // way; with none of its sort on the way it stays.
    int stop = rank;
    if (final > rank) {
        for (int t = rank + 1; t <= final; ++t)
            if (IsHandleFinishType(c, t) == handle) stop = t;
    } else {
        for (int t = rank - 1; t >= final; --t)
            if (IsHandleFinishType(c, t) == handle) stop = t;
    }
    final = stop;
    // Moving 2 forward to 4 was a drop before 5, and that item is still 5 afterwards. Moving 6
    // back to 3 was a drop on 3, which the move pushes to 4.
    if (final == rank) return 1;
    // The item dropped onto, for a merge: its rank once the move is done.
    const int onto = final > rank ? final + 1 : final;
    int victim = -1;
    if (merge && onto < n) victim = final > rank ? onto : onto + 1;
    if (c->IsUnflatForm()) {
        const int next = IsHandleFinishType(c, final) == handle ? final : -1;
        if (next >= 0 && !MoveChoicesAlong(c, rank, next)) return 0;
    }
    if (!MoveModelFinishTypeRaw(c, rank, final)) return 0;
    if (victim >= 0) {
        // References are redirected while both finish types still exist; only then is the replaced
        // one removed, so none is left pointing at it.
        if (!c->RedirectReferences(29, victim, -1, -1, final, -1, -1)) return 0;
        return D2114(c, victim);
    }
    return 1;
}

// A type of -1 makes its partner an absolute rank; otherwise it is a position in that finish
// type's cluster. The record is moved in the list first, then its entry from one cluster to the
// other.
int CTMC6(CATALOG* c, int sourceType, int source, int targetType, int target, int merge) {
    if (!c || c->IsOnDemand()) return 0;
    const int n = c->UseList(kCatListModelChoices)->count;
    int rank = source;
    if (sourceType != -1) {
        const std::vector<int16_t> from = Cluster(c, 31, sourceType);
        if (source < 0 || source >= int(from.size())) return 0;
        rank = from[size_t(source)];
    }
    int at = target;
    if (targetType != -1) {
        const std::vector<int16_t> to = Cluster(c, 31, targetType);
        if (target < 0 || target > int(to.size())) return 0;
        // A target at the cluster's end means right after its highest choice; an empty cluster
        // gives no place, so the record stays where it is.
        if (target < int(to.size()))
            at = to[size_t(target)];
        else
            at = to.empty() ? rank : *std::max_element(to.begin(), to.end()) + 1;
    }
    if (rank < 0 || rank >= n || at < 0 || at > n) return 0;
    const int final = at > rank ? at - 1 : at;
    const int onto = final > rank ? final + 1 : final;
    int victim = -1;
    // The test against rank covers a drop onto the item itself: it has no victim, or the choice
    // would be merged into itself and removed.
    if (merge && onto < n && onto != rank) victim = final > rank ? onto : onto + 1;
    if (final != rank && !c->MoveItem(32, 0, rank, final)) return 0;
    if (sourceType != -1 && targetType != -1 && sourceType != targetType) {
        VLIST* v = c->UseVList(kCatListModelFinishTypeChoices);
        // Positions are used here, not ranks, so the renumbering by the record's move does not
        // matter.
        if (!v->MoveItemToCluster(sourceType, source, targetType, target)) return 0;
    }
    if (victim >= 0) {
        // As in D2115, references change over before the replaced choice goes.
        if (!c->RedirectReferences(32, victim, -1, -1, final, -1, -1)) return 0;
        return CTMC5(c, victim);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Sample, standard and chained finish types

namespace {

std::string HeadName(const uint8_t* head) {
    // The name may fill all 30 bytes without a closing zero, so the length is bounded.
    const char* p = reinterpret_cast<const char*>(head);
    return std::string(p, strnlen(p, 30));
}

bool IsSample(const uint8_t* head) {
    return head[30] && (head[31] & FTF_SAMPLE);
}

// The sample finish types of a side, one per kind (the first met): the standard ones first.
std::vector<int16_t> SampleRanks(const CATALOG* c, int side) {
    const int list = SideList(side);
    std::vector<int16_t> standard, others;
    std::set<int> kinds;
    uint8_t head[kFinishTypeSize];
    for (int t = 0; t < c->UseList(list)->count; ++t) {
        // The kind is entered last in this chain, so records that are not samples do not use up
        // their kind. The first sample of a kind hides later ones, whether standard or not.
        if (!ReadHead(c, list, t, head) || !IsSample(head) || !kinds.insert(head[30]).second)
            continue;
        ((head[31] & FTF_STANDARD) ? standard : others).push_back(int16_t(t));
    }
    // Within each of the two groups the list order is kept.
    standard.insert(standard.end(), others.begin(), others.end());
    return standard;
}

// No list is accepted as nothing wanted, and a list never set up is created here; one of another
// item size is refused and left as it is.
bool PrepareShorts(LSSHORT* l) {
    if (!l) return true;
    if (l->itemSize == 0 && l->count == 0) l->Create(kLsShortStep, 2);
    if (l->itemSize != 2) return false;
    l->Clear();
    return true;
}

bool FillShorts(LSSHORT* out, const std::vector<int16_t>& values) {
    if (!PrepareShorts(out)) return false;
    for (int16_t v : values)
        if (out && !out->AddItem(&v)) return false;
    return true;
}

// The owner's finish types: a model's (side 29, VLIST 25/26) or a family's (VLIST 45/46).
std::vector<int16_t> OwnerTypes(const CATALOG* c, int side, int owner, int chained) {
    const int list = SideList(side);
    std::vector<int16_t> out;
    uint8_t head[kFinishTypeSize];
    for (int16_t t : Cluster(c, list == 29 ? 26 : 46, owner)) {
        // Splits an owner's finish types by the chained flag; the two public getters each return
        // one part.
        if (!ReadHead(c, list, t, head)) continue;
        if (bool(head[31] & FTF_CHAINED) == bool(chained)) out.push_back(t);
    }
    return out;
}

// Two model choices are equal for sharing between catalogues and kinds.
bool EqualChoices(const MODELCHOICE& a, const MODELCHOICE& b) {
    // Names are compared with case, and a choice with reserved116 set equals nothing, not even a
    // copy of itself.
    if (std::strncmp(a.name, b.name, sizeof a.name) != 0 || a.flags != b.flags) return false;
    if (a.reserved116 != 0 || b.reserved116 != 0) return false;
    // Single prices are compared only for choices that are not priced per article.
    if (!(a.flags & MCF_PER_ARTICLE) && (a.price != b.price || a.purchasePrice != b.purchasePrice))
        return false;
    if (a.chainNumber != b.chainNumber) return false;
    // All slots are compared as raw bytes, so for handles the fronts mask counts, and sub-options
    // must already be ranks of the same catalogue.
    return std::memcmp(a.slots, b.slots, sizeof a.slots) == 0;
}

// Reads a choice's price LIST header (it lies unaligned inside the item).
LIST PriceListOf(const void* item) {
    // The copied header still refers to the item's own entries, so it must not be destroyed;
    // changes to it take effect only when it is written back.
    LIST l;
    std::memcpy(static_cast<void*>(&l), static_cast<const uint8_t*>(item) + kPriceListOffset,
                sizeof l);
    return l;
}

} // namespace

// Returns the number found; 0 can also mean that a list had the wrong item size or a record could
// not be read.
int CATALOG::GetSampleFinishTypes(int side, LIST* records, LSSHORT* ranks) const {
    const std::vector<int16_t> found = SampleRanks(this, side);
    if (records) {
        if (records->itemSize == 0 && records->count == 0) records->Create(8, kFinishTypeSize);
        if (records->itemSize != kFinishTypeSize) return 0;
        records->Clear();
        uint8_t head[kFinishTypeSize];
        for (int16_t t : found)
            if (!ReadHead(this, SideList(side), t, head) || !records->AddItem(head)) return 0;
    }
    if (!FillShorts(ranks, found)) return 0;
    return int(found.size());
}

int CATALOG::GetSampleFinishTypeHead(int side, int n, void* record) const {
    const std::vector<int16_t> found = SampleRanks(this, side);
    if (!record || n < 0 || n >= int(found.size())) return 0;
    auto* head = static_cast<uint8_t*>(record);
    if (!ReadHead(this, SideList(side), found[size_t(n)], head)) return 0;
    // Clears bits 0, 6 and 7 of the flags in the caller's copy; the stored record keeps them.
    head[31] &= 0x3E;
    return 1;
}

// Brings each standard finish type that is no sample in line with the sample of its kind: it takes
// over the name, or is removed when that kind has no sample.
int CATALOG::RefreshStandardFinishTypes(int side) {
    if (IsOnDemand()) return 0;
    const int list = SideList(side);
    std::map<int, std::string> names;
    uint8_t head[kFinishTypeSize];
    for (int16_t t : SampleRanks(this, side))
        if (ReadHead(this, list, t, head)) names[head[30]] = HeadName(head);
    // Runs from the end so that a removal does not shift the ranks still to be visited.
    for (int t = UseList(list)->count - 1; t >= 0; --t) {
        if (!ReadHead(this, list, t, head) || (head[31] & FTF_SAMPLE) || !(head[31] & FTF_STANDARD))
            continue;
        auto it = names.find(head[30]);
        if (it == names.end()) {
            if (!(list == 29 ? D2114(this, t) : RemoveBlockFinishType(t))) return 0;
            continue;
        }
        auto* stored = static_cast<uint8_t*>(UseItem(list, t));
        // Only the 30 name bytes are rewritten; at most 29 are filled, which leaves a closing
        // zero, and the kind and flags after them stay.
        std::memset(stored, 0, 30);
        std::memcpy(stored, it->second.data(), std::min<size_t>(it->second.size(), 29));
    }
    return 1;
}

int CATALOG::RebuildSampleFinishTypes() {
    if (IsOnDemand()) return 0;
    for (int list : {29, 18}) {
        const int n = UseList(list)->count;
        uint8_t head[kFinishTypeSize];
        int firstStandard = -1;
        for (int t = 0; t < n && firstStandard < 0; ++t)
            if (ReadHead(this, list, t, head) && (head[31] & FTF_STANDARD)) firstStandard = t;
        if (firstStandard < 0) continue;
        // Each sample before the first standard one goes to the end, with copies of its choices.
        int moved = 0;
        // Each moved sample brings the first standard one a place nearer. With samples at 0 and 2
        // and the first standard at 5, moving rank 0 lowers the limit to 4 and the other sample to
        // 1; t does not advance after a move.
        for (int t = 0; t < firstStandard - moved;) {
            if (!ReadHead(this, list, t, head) || !(head[31] & FTF_SAMPLE)) {
                ++t;
                continue;
            }
            const int choiceList = list == 29 ? 32 : 21;
            LIST copies;
            copies.Create(8, UseList(choiceList)->itemSize);
            // The choices are copied out first, because removing the finish type removes them too.
            for (int16_t r : Cluster(this, list == 29 ? 31 : 20, t)) {
                std::vector<uint8_t> rec(size_t(UseList(choiceList)->itemSize));
                if (GetItemInList(choiceList, rec.data(), -1, r, 0)) copies.AddItem(rec.data());
            }
            int ok = RemoveFinishTypeWithChoices(t, list == 29 ? 1 : 2);
            if (ok && list == 29) {
                ok = AddModelFinishType(head, &copies);
            } else if (ok) {
                LSSHORT ranks;
                ranks.Create(kLsShortStep, 2);
                for (int i = 0; ok && i < copies.count; ++i) {
                    // The count before the insertion is the rank the appended choice will have.
                    const int16_t r = int16_t(UseList(kCatListBlockChoices)->count);
                    ok = InsertItemInCluster(21, copies.UseItem(i), 0, -1) && ranks.AddItem(&r);
                }
                if (ok) ok = InsertItemInCluster(18, head, nullptr, &ranks, nullptr, 0, -1);
                ranks.Destroy();
            }
            copies.Destroy();
            if (!ok) return 0;
            ++moved;
        }
    }
    return 1;
}

// Each result is a pair of 16-bit values, the finish type and then the choice. All samples of the
// kind are used, not just the first as in SampleRanks.
int CATALOG::GetSampleModelChoices(int kind, LIST* out) const {
    if (!out) return 0;
    if (out->itemSize == 0 && out->count == 0) out->Create(8, 4);
    if (out->itemSize != 4) return 0;
    out->Clear();
    uint8_t head[kFinishTypeSize];
    for (int t = 0; t < UseList(kCatListModelFinishTypes)->count; ++t) {
        if (!ReadHead(this, 29, t, head) || !IsSample(head) || head[30] != kind) continue;
        for (int16_t r : Cluster(this, 31, t)) {
            const int16_t pair[2] = {int16_t(t), r};
            if (!out->AddItem(pair)) return 0;
        }
    }
    return out->count;
}

int CATALOG::GetSampleModelChoicesOfChoice(int choice, LIST* out) const {
    const int type = CTMC7(this, choice, nullptr);
    // Several finish types offering the choice also give a negative value here, so there is a
    // result only when its kind is certain.
    if (type < 0) {
        if (out && out->itemSize == 4) out->Clear();
        return 0;
    }
    return GetSampleModelChoices(GetFinishTypeKind(29, type), out);
}

int CATALOG::GetOwnerFinishTypes(int side, int owner, LSSHORT* out) const {
    const std::vector<int16_t> found = OwnerTypes(this, side, owner, 0);
    // 0 means none, or a list of the wrong item size.
    return FillShorts(out, found) ? int(found.size()) : 0;
}

int CATALOG::GetOwnerChainedFinishTypes(int side, int owner, LSSHORT* out) const {
    const std::vector<int16_t> found = OwnerTypes(this, side, owner, 1);
    return FillShorts(out, found) ? int(found.size()) : 0;
}

// An owner's range of the list: from the first finish type it lists up to the first one of
// the next owner that lists any (the whole rest of the list for the last one).
int CATALOG::RebuildChainedFinishTypes(int side, int owner, int mark) {
    // With mark, finish types in the owner's range that it does not list are flagged as chained
    // and added to its cluster; without it the flagged ones are taken out again and lose the flag.
    if (IsOnDemand()) return 0;
    const int list = SideList(side);
    const int index = list == 29 ? 26 : 46;
    VLIST* v = UseVList(index);
    if (!v || owner < 0 || owner >= v->clusters.count) return 0;
    const std::vector<int16_t> own = Cluster(this, index, owner);
    // An owner that lists nothing has no range, and nothing has to change.
    if (own.empty()) return 1;
    const int first = *std::min_element(own.begin(), own.end());
    int end = UseList(list)->count;
    for (int o = owner + 1; o < v->clusters.count; ++o) {
        const std::vector<int16_t> next = Cluster(this, index, o);
        if (next.empty()) continue;
        // When this owner lists 4 and 6, the next one nothing and the one after starts at 9, the
        // range is 4 to 8.
        end = std::min(end, int(*std::min_element(next.begin(), next.end())));
        break;
    }
    std::vector<int16_t> cluster = own;
    for (int t = first; t < end; ++t) {
        auto* head = static_cast<uint8_t*>(UseItem(list, t));
        if (!head) continue;
        const bool listed = std::find(cluster.begin(), cluster.end(), t) != cluster.end();
        if (mark) {
            if (listed) continue;
            head[31] |= FTF_CHAINED;
            // Inserted at its sorted place, since ModelFinishTypesAreConsistent expects rising
            // ranks.
            cluster.insert(std::upper_bound(cluster.begin(), cluster.end(), int16_t(t)),
                           int16_t(t));
        } else if (head[31] & FTF_CHAINED) {
            head[31] &= uint8_t(~FTF_CHAINED);
            cluster.erase(std::remove(cluster.begin(), cluster.end(), int16_t(t)), cluster.end());
        }
    }
    // Edited on a copy and written once, so the flags and the cluster agree only after this call.
    return v->PutCluster(cluster.empty() ? nullptr : cluster.data(), int(cluster.size()), owner)
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------------------
// Equal finish types and choices, and copies between catalogues

int CATALOG::FindEqualModelChoiceOfKind(int kind, const void* record, int* rank) const {
    // Set at once, so the caller never sees an old rank after a failure.
    if (rank) *rank = -1;
    if (!record) return 0;
    MODELCHOICE wanted;
    // Copied out, as the raw record given may lie unaligned.
    std::memcpy(&wanted, record, sizeof wanted);
    uint8_t head[kFinishTypeSize];
    for (int t = 0; t < UseList(kCatListModelFinishTypes)->count; ++t) {
        // All finish types of the kind are searched, samples or not, and the first equal choice is
        // returned.
        if (!ReadHead(this, 29, t, head) || head[30] != kind) continue;
        for (int16_t r : Cluster(this, 31, t)) {
            MODELCHOICE m;
            if (!ReadChoice(this, r, &m) || !EqualChoices(m, wanted)) continue;
            if (rank) *rank = r;
            return 1;
        }
    }
    return 0;
}

// The names of the finish types do not count: kind, flags and the choices in the same order must
// agree. With count 0 a finish type without choices matches.
int CATALOG::FindEqualModelFinishType(const void* head, const void* choices, int count,
                                      int* rank) const {
    if (rank) *rank = -1;
    if (!head || count < 0 || (count > 0 && !choices)) return 0;
    const auto* h = static_cast<const uint8_t*>(head);
    uint8_t other[kFinishTypeSize];
    for (int t = 0; t < UseList(kCatListModelFinishTypes)->count; ++t) {
        if (!ReadHead(this, 29, t, other) || other[30] != h[30] || other[31] != h[31]) continue;
        const std::vector<int16_t> offered = Cluster(this, 31, t);
        if (int(offered.size()) != count) continue;
        bool same = true;
        for (int i = 0; same && i < count; ++i) {
            MODELCHOICE a, b;
            std::memcpy(&b, static_cast<const uint8_t*>(choices) + size_t(i) * sizeof b, sizeof b);
            same = ReadChoice(this, offered[size_t(i)], &a) && EqualChoices(a, b);
        }
        if (!same) continue;
        if (rank) *rank = t;
        return 1;
    }
    return 0;
}

namespace {

// Copies a choice's per-article price entries into the stored copy (same entry size only).
void CopyPrices(CATALOG* target, int targetRank, const void* sourceItem) {
    const LIST from = PriceListOf(sourceItem);
    auto* stored =
        static_cast<uint8_t*>(target->UseList(kCatListModelChoices)->UseItem(targetRank));
    if (!stored || from.count <= 0 || !from.UseItems()) return;
    // The copy must already have a price list with the same entry size; otherwise its prices stay
    // as they are.
    LIST to = PriceListOf(stored);
    if (to.itemSize != from.itemSize) return;
    // Copying may change the list's header, and only the local one was changed, so it is written
    // back into the item.
    if (to.Copy(&from, 0))
        std::memcpy(stored + kPriceListOffset, static_cast<const void*>(&to), sizeof to);
}

// Declared ahead because finish types and choices copy each other in turn: a choice's slots name
// further finish types.
int CopyChoiceInto(CATALOG* target, const CATALOG* source, int sourceChoice, int targetRank,
                   int depth);

// A target finish type equal to a source one: the same head and equal choices, whose
// sub-options are compared once taken to the target's ranks. Searched from the first finish
// type of the last model on. -1 when there is none.
int FindReusable(const CATALOG* target, const CATALOG* source, int rank, int depth) {
    uint8_t head[kFinishTypeSize];
    // The depth limit ends the search when sub-options lead back to themselves or nest too deep.
    if (depth > 8 || !ReadHead(source, 29, rank, head)) return -1;
    std::vector<MODELCHOICE> records;
    for (int16_t r : Cluster(source, 31, rank)) {
        MODELCHOICE m;
        if (!ReadChoice(source, r, &m)) return -1;
        for (int k = 0; k < m.SlotCount(); ++k) {
            if (m.slots[k] < 0) continue;
            // Source ranks mean nothing in the target, so each slot is replaced by its counterpart
            // there before comparing. A sub-option without one rules out reuse.
            m.slots[k] = int16_t(FindReusable(target, source, m.slots[k], depth + 1));
            if (m.slots[k] < 0) return -1;
        }
        records.push_back(m);
    }
    const VLIST* own = target->UseVList(kCatListModelFinishTypeRanks);
    int from = 0;
    if (own && own->clusters.count > 0) {
        const std::vector<int16_t> last = Cluster(target, 26, own->clusters.count - 1);
        // Starts at the first finish type listed by the last model, so earlier models' finish
        // types are not shared; when that model lists none the search starts at 0.
        if (!last.empty()) from = last.front();
    }
    uint8_t other[kFinishTypeSize];
    for (int t = std::max(from, 0); t < target->UseList(kCatListModelFinishTypes)->count; ++t) {
        // Here the whole 32-byte head must agree, name included, which is stricter than
        // FindEqualModelFinishType.
        if (!ReadHead(target, 29, t, other) || std::memcmp(other, head, sizeof head) != 0) continue;
        const std::vector<int16_t> there = Cluster(target, 31, t);
        if (there.size() != records.size()) continue;
        bool same = true;
        for (size_t i = 0; same && i < there.size(); ++i) {
            MODELCHOICE m;
            same = ReadChoice(target, there[i], &m) && EqualChoices(m, records[i]);
        }
        if (same) return t;
    }
    return -1;
}

// Appends a copy of a source model finish type with copies of its choices.
int CopyFinishTypeInto(CATALOG* target, const CATALOG* source, int rank, int reuse, int* created,
                       int depth) {
    if (created) *created = 0;
    uint8_t head[kFinishTypeSize];
    if (!ReadHead(source, 29, rank, head)) return -1;
    // A head of kind 0 is copied only if it is a standard one.
    if (!head[30] && !(head[31] & FTF_STANDARD)) return -1;
    const std::vector<int16_t> offered = Cluster(source, 31, rank);
    std::vector<MODELCHOICE> records;
    // Every choice is read before the target is touched, so an unreadable source leaves it
    // unchanged.
    for (int16_t r : offered) {
        MODELCHOICE m;
        if (!ReadChoice(source, r, &m)) return -1;
        records.push_back(m);
    }
    if (reuse) {
        const int found = FindReusable(target, source, rank, depth);
        // A reused finish type returns with created still 0, which tells the caller that nothing
        // was added.
        if (found >= 0) return found;
    }
    if (depth > 8) return -1;
    // The head first, then each choice at the end of the handles (or of the list) and in its
    // cluster, copied over with its own sub-options.
    LSSHORT none;
    // Appended with no choices first. Finish types copied below it as sub-options are appended
    // later, so newRank stays right throughout.
    none.Create(kLsShortStep, 2);
    const int ok = D2110(target, head, &none);
    none.Destroy();
    if (!ok) return -1;
    const int newRank = target->UseList(kCatListModelFinishTypes)->count - 1;
    const bool handle = IsHandleType(head[30]);
    for (size_t i = 0; i < offered.size(); ++i) {
        MODELCHOICE blank;
        blank.Init(handle);
        // Asked again for each choice, since copying the one before may have added handles and
        // other choices of its own.
        const int at =
            handle ? target->GetHandleNb() : target->UseList(kCatListModelChoices)->count;
        if (!target->InsertItemInCluster(32, &blank, 0, at)) return -1;
        const int16_t r = int16_t(at);
        // The blank choice is listed in the cluster before it is filled; the rank held in at may
        // no longer be its place after the sub-options are copied.
        if (!target->UseVList(kCatListModelFinishTypeChoices)->AddItemInCluster(&r, newRank))
            return -1;
        if (!CopyChoiceInto(target, source, offered[i], at, depth + 1)) return -1;
    }
    if (created) *created = 1;
    return newRank;
}

int CopyChoiceInto(CATALOG* target, const CATALOG* source, int sourceChoice, int targetRank,
                   int depth) {
    MODELCHOICE m;
    if (!ReadChoice(source, sourceChoice, &m)) return 0;
    // The sub-option finish types come first; handles they add in front move this one on.
    for (int k = 0; k < m.SlotCount(); ++k) {
        if (m.slots[k] < 0) continue;
        const int handlesBefore = target->GetHandleNb();
        int created = 0;
        // Sub-options are always looked up for reuse first, so several choices naming the same
        // finish type share one copy. A failed copy gives -1, which leaves the slot empty.
        const int t = CopyFinishTypeInto(target, source, m.slots[k], 1, &created, depth);
        m.slots[k] = int16_t(t);
        // New handles go in before this choice: with rank 20 and 5 handles grown to 7, it is now
        // at 22. A handle keeps its rank, as the new ones land behind it.
        if (!m.IsHandle() && targetRank >= handlesBefore)
            targetRank += target->GetHandleNb() - handlesBefore;
    }
    MODELCHOICE stored;
    // Read only after the rank has settled, to take over the fields that belong to the target.
    if (!ReadChoice(target, targetRank, &stored)) return 0;
    // Sets and drawings belong to the source catalogue: the copy keeps the target's own.
    m.decorSet = stored.decorSet;
    m.drawing = m.IsHandle() ? stored.drawing : m.drawing;
    m.flags = uint16_t((m.flags & ~MCF_OWN_DECORS) | (stored.flags & MCF_OWN_DECORS));
    // A link is a rank in the source's handles and has no meaning in the target.
    m.link = -1;
    // Without questions, and with the decor flag equal to the stored one, so the put neither
    // inserts nor removes a geometry set.
    const int put = CTMC3(target, &m, targetRank, 0);
    if (put) {
        uint8_t raw[sizeof(MODELCHOICE)];
        // Prices come after the put, which writes the whole record and would replace them. An
        // on-demand source gives none.
        if (source->GetItemInList(kCatListModelChoices, raw, -1, sourceChoice, 0) &&
            !source->IsOnDemand())
            CopyPrices(target, targetRank, raw);
    }
    return put;
}

} // namespace

int CATALOG::CopyModelFinishType(CATALOG* target, const CATALOG* source, int rank, int reuse,
                                 int* created) {
    if (created) *created = 0;
    // Copying within one catalogue is refused: the walk reads the source while the target's ranks
    // change. -1 means failure, any other value is the finish type to use.
    if (!target || !source || target == source || target->IsOnDemand()) return -1;
    return CopyFinishTypeInto(target, source, rank, reuse, created, 0);
}

// Overwrites the existing choice at targetRank and does not add one; the slots' finish types are
// copied or reused as needed.
int CATALOG::CopyModelChoice(CATALOG* target, const CATALOG* source, int sourceChoice,
                             int targetRank) {
    if (!target || !source || target == source || target->IsOnDemand()) return 0;
    return CopyChoiceInto(target, source, sourceChoice, targetRank, 0);
}

// ---------------------------------------------------------------------------------------
// Export of a model choice's prices

int CATALOG::ExportModelChoicePrices(int choice, const char* path) const {
    // Only choices priced per article have a list to export; the others return 0 and no file is
    // written.
    MODELCHOICE m;
    if (!path || !ReadChoice(this, choice, &m) || !(m.flags & MCF_PER_ARTICLE)) return 0;
    uint8_t raw[sizeof(MODELCHOICE)];
    if (!GetItemInList(kCatListModelChoices, raw, -1, choice, CATALOG_ItemFile(this))) return 0;
    const LIST prices = PriceListOf(raw);
    // The entries' own references are used only under this option; otherwise the element's
    // reference goes out.
    const bool withReferences = optionFlags & CATOPT_MODEL_VARIANTS;
    const VLIST* blocks = UseVList(kCatListBlocks);
    const VLIST* elements = UseVList(kCatListElements);
    // The lines are those of the block-choice twin: CRLF, the prices as the price files write
    // them; the file goes through the engine's file layer like every other.
    std::string text;
    for (int b = 0; blocks && b < blocks->items.count; ++b) {
        BLOCK blk;
        if (blocks->items.itemSize != int(sizeof blk) || !blocks->items.GetItem(&blk, b, 0))
            continue;
        // Blocks not priced, or not priced by model, have no range in the price list and are
        // skipped.
        if (!(blk.flags & BLOCKF_PRICED) || !(blk.flags & BLOCKF_MODEL_PRICES)) continue;
        const int n = elements && b < elements->clusters.count ? elements->GetClusterNb(b, 0) : 0;
        for (int i = 0; i < n; ++i) {
            ELEMENT e;
            if (!elements->GetItemInCluster(&e, b, i, 0)) continue;
            // Each block's prices lie together from its base on: with base 120 the third element
            // uses entry 122.
            const int at = blk.modelPriceBase + i;
            // At least 32 bytes and zeroed, so the reference field can be read whatever the entry
            // size is.
            std::vector<uint8_t> entry(size_t(std::max<int>(prices.itemSize, 32)), 0);
            // An element without an entry is still exported, with this value as its price.
            int32_t price = kNoPrice;
            if (at >= 0 && at < prices.count && prices.itemSize >= 4 && prices.UseItems()) {
                std::memcpy(entry.data(), prices.UseItem(at), size_t(prices.itemSize));
                std::memcpy(&price, entry.data(), 4);
            }
            std::string reference;
            // Only 32-byte entries carry a reference, in the 16 bytes after the price.
            if (withReferences && prices.itemSize == 32)
                reference.assign(reinterpret_cast<const char*>(entry.data() + 4),
                                 strnlen(reinterpret_cast<const char*>(entry.data() + 4), 16));
            else
                reference.assign(e.reference, strnlen(e.reference, sizeof e.reference));
            // The left flag is tested first, so an element with both gets "G"; one with neither
            // gets an empty column and the line keeps its three fields.
            const char* handing = (e.flags & ELEMF_LEFT) ? "G" : (e.flags & ELEMF_RIGHT) ? "D" : "";
            text += reference + "\t" + handing + "\t" + CATALOG_PriceFileText(price) + "\r\n";
        }
    }
    return CATALOG_WriteTextFile(path, text);
}
