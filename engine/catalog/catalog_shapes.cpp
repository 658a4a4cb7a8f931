// 3D shapes of a catalogue: removing primitives with the decor entries that point at them,
// kind changes, the "3DV1_" text form, extrusion, consistent face orientation and the merging
// of coplanar faces, and the walkers that follow 3D calls between drawings (each ends on a
// cycle, a drawing already on the path read as calling nothing further).
#include "engine/catalog/catalog_shapes.h"

#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_items.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polygon3d.h"
#include "engine/geometry/primitive.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Edits the primitives of 3D drawings and follows the calls from one drawing to another. Most
// edits load a primitive and its parametric points with D2313, change them, and put them back with
// D2312, or add with D2311 and remove with D2314. Packed faces are handled apart, as plain points
// through PackedFacePoints and WritePackedFace. Primitives are named by drawing and index, and
// RankOf turns that into the rank in the catalogue-wide list. Adding or removing shifts later
// indexes, so loops that remove run backwards or correct their counters. The constant below is a
// temporary kind that ReverseLikeFace sets and takes away again.
constexpr uint8_t kMarkedFace = 241; // a face the orientation fill has visited

// A negative result means the drawing is not valid, and callers test for that before they loop.
int PrimNb(const CATALOG* c, int drawing) {
    return CATALOG_GetGroupPrimitiveNb(c, CATALOG_3DGroup(), drawing);
}

int RankOf(const CATALOG* c, int drawing, int index) {
    return CATALOG_GetGroupPrimitiveRank(c, CATALOG_3DGroup(), drawing, index);
}

// Gives a pointer to the stored record, not a copy, so writing through it changes the catalogue.
// Null when the drawing has no such primitive.
PRIMITIVE* PrimAt(const CATALOG* c, int drawing, int index) {
    const int rank = RankOf(c, drawing, index);
    return rank < 0 ? nullptr
                    : static_cast<PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
}

bool IsCallKind(int kind) {
    using namespace primkind;
    return kind == kCall3D || kind == kProfileAlongPath || kind == kProfileAroundOutline ||
           kind == kCall3DWithPair || kind == kCall3DBetween;
}

bool IsPackedFace(const PRIMITIVE* p) {
    return p && p->kind == primkind::kFace && p->IsPacked();
}

// A packed face's points in packed units, without the padding and without a closing copy of
// the first point.
bool PackedFacePoints(const CATALOG* c, int drawing, int index, std::vector<POINT3D>& out) {
    // False means only that there is no such primitive. One without data gives true and an empty
    // list, so callers still have to look at the size.
    const int rank = RankOf(c, drawing, index);
    if (rank < 0) return false;
    int32_t n = 0;
    const auto* items = static_cast<const PACKPOINT3D*>(
        rank < c->UseVList(kCatListPrimitiveData3D)->clusters.count
            ? c->UseVList(kCatListPrimitiveData3D)->UseCluster(rank, &n)
            : nullptr);
    out.clear();
    if (!items || n <= 0) return true;
    // Each data item holds four points, so n items are n * 4 slots, and PTM15 tells how many are
    // in use without the padding.
    const int used = PTM15(items, n * 4);
    out.resize(size_t(used));
    POINT3D::Tab_FromPackPoints(out.data(), used, items);
    // A, B, C, D, A becomes four points. The size test keeps at least one point when all are
    // equal.
    while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y &&
           out.front().z == out.back().z)
        out.pop_back();
    return true;
}

// Writes points (packed units) as a packed face into primitive `index`, keeping byte 7.
int WritePackedFace(CATALOG* c, int drawing, int index, const POINT3D* pts, int n) {
    const int rank = RankOf(c, drawing, index);
    if (rank < 0 || n <= 0) return 0;
    PRIMITIVE p;
    // Starting from a copy of the stored record keeps its kind and texture; only the packed flag
    // is added.
    std::memcpy(static_cast<void*>(&p), c->UseList(kCatListPrimitives3D)->UseItem(rank), sizeof p);
    p.flagsB |= kPrimPacked;
    const int items = (n + 3) / 4;
    std::vector<PACKPOINT3D> pk(size_t(items) * 4);
    for (int i = 0; i < items * 4; ++i) {
        const POINT3D& q = pts[std::min(i, n - 1)];
        pk[size_t(i)] = {int16_t(q.x), int16_t(q.y), int16_t(q.z), 0};
    }
    return CATALOG_PutGroupPrimitiveRaw(c, CATALOG_3DGroup(), &p, pk.data(), items, drawing, index);
}

// The limits count as touching. Neighbouring faces often share no more than an edge, and a strict
// comparison would pass them over.
bool BoxesTouch(const BOX3D& a, const BOX3D& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// Without points the box is all zero instead of undefined.
BOX3D FaceBox(const std::vector<POINT3D>& pts) {
    BOX3D box;
    std::memset(&box, 0, sizeof box);
    if (!pts.empty()) box.SetFromPoints(pts.data(), int(pts.size()));
    return box;
}

// Compares exactly, without a tolerance: an edge is shared only if both faces hold identical
// packed points.
bool Same(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Saves a window's text and gives it back at the end.
struct WindowText {
    HWND w;
    char saved[81] = {};
    explicit WindowText(HWND window) : w(window) {
        if (w) GetWindowTextA(w, saved, sizeof saved);
    }
    void Show(int i, int n) const {
        if (!w) return;
        char text[32];
        std::snprintf(text, sizeof text, "%d / %d", i, n);
        SetWindowTextA(w, text);
    }
    void Restore() const {
        if (w) SetWindowTextA(w, saved);
    }
};

// Goes depth first; path holds only the drawings between the start and the present one. A drawing
// is taken off on leaving, so one called from two places is visited twice, while A calling B
// calling A stops at the second A. When f returns false, that one call is not followed, but the
// loop goes on with the next primitive.
template <class F> void WalkCalls(const CATALOG* c, int drawing, std::set<int>& path, F&& f) {
    if (drawing < 0 || !path.insert(drawing).second) return;
    const int n = PrimNb(c, drawing);
    for (int i = 0; i < n; ++i) {
        const int rank = RankOf(c, drawing, i);
        if (!f(rank)) continue;
        const int called = CATALOG_Get3DCalled(c, rank);
        if (called >= 0) WalkCalls(c, called, path, f);
    }
    path.erase(drawing);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Removing primitives

int CATALOG::RemovePrimitiveOf3D(int drawing, int primitive) {
    const PRIMITIVE* p = PrimAt(this, drawing, primitive);
    if (!p) return 0;
    int k = 0;
    if (!CATALOG_IsDecorSkipped(p)) {
        if (p->kind == primkind::kDecor) k = 1;
        if (IsCallKind(p->kind)) {
            const int called = CATALOG_Get3DCalled(this, RankOf(this, drawing, primitive));
            // A drawing that calls itself counts as bringing no positions; the same rule holds in
            // the loop below.
            k = called >= 0 && called != drawing ? Get3DDecorPosNb(called) : 0;
        }
    }
    if (k > 0) {
        int first = 0;
        for (int i = 0; i < primitive; ++i) {
            const PRIMITIVE* q = PrimAt(this, drawing, i);
            if (!q || CATALOG_IsDecorSkipped(q)) continue;
            if (q->kind == primkind::kDecor) ++first;
            const int called = CATALOG_Get3DCalled(this, RankOf(this, drawing, i));
            if (called >= 0 && called != drawing) first += Get3DDecorPosNb(called);
        }
        // Two lists refer to drawings: list 9 with its decor in 13 and the drawing number at byte
        // 38, and list 21 with its decor in 23 and the number at byte 80. Record i and cluster i
        // belong together.
        for (int holder : {9, 21}) {
            const LIST* h = UseList(holder);
            const int list = holder == 9 ? 13 : 23;
            VLIST* decor = UseVList(list);
            const int at = holder == 9 ? 38 : 80;
            for (int i = 0; h && decor && decor->items.itemSize == 8 && i < h->count &&
                            i < decor->clusters.count;
                 ++i) {
                int32_t n = 0;
                auto* refs = static_cast<int16_t*>(decor->UseCluster(i, &n));
                if (!refs || n <= 0) continue;
                const int d = ItemGet<int16_t>(static_cast<const uint8_t*>(h->UseItem(i)), at);
                RenumberPointsOnRemove(d, drawing, first, k, refs, n);
                // Entries that hold -1 after the renumbering are dropped. Going backwards keeps
                // the indexes of the entries still to be checked.
                for (int e = n - 1; e >= 0; --e)
                    if (ItemGet<int16_t>(static_cast<const uint8_t*>(decor->UseItemInCluster(i, e)),
                                         0) == -1)
                        decor->RemoveItemsInCluster(i, e, 1);
            }
        }
    }
    // Comes last, because the counts above are read from the primitive while it is still in the
    // drawing.
    return D2314(this, drawing, primitive, 1);
}

int CATALOG_RemovePrimitivesOf3D(CATALOG* c, int drawing) {
    if (!c) return 0;
    const int n = PrimNb(c, drawing);
    if (n < 0) return 0;
    // Removing from the end keeps the lower indexes valid. A failure stops the loop with the
    // primitives before it still in place.
    for (int i = n - 1; i >= 0; --i)
        if (!c->RemovePrimitiveOf3D(drawing, i)) return 0;
    return 1;
}

// A hole or decor belongs to the nearest face before it, so the search runs backwards and starts
// at the primitive itself: a face is its own head. The result is -1 when no face stands before it.
int CATALOG::Find3DGroupHead(int drawing, int primitive) const {
    const int n = PrimNb(this, drawing);
    if (n < 0 || primitive < 0 || primitive >= n) return -1;
    for (int i = primitive; i >= 0; --i) {
        const PRIMITIVE* p = PrimAt(this, drawing, i);
        switch (p ? p->kind : 0) {
        case primkind::kFace:
        case primkind::kTwoSidedFace:
        case primkind::kBillboardFace:
        case primkind::kOverlayFace:
        case primkind::kSnapInnerFace:
        case primkind::kSnapOuterFace:
            return i;
        default:
            break;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Kinds, call indexes, pairs

int CATALOG::Set3DPrimitiveType(int kind, int drawing, int primitive) {
    PRIMITIVE* stored = PrimAt(this, drawing, primitive);
    if (!stored || kind < 0 || kind > kMaxPrimitiveKind) return 0;
    const int old = stored->kind;
    if (old == kind) return 1;
    // The face flag is masked out, so two kinds that differ in that flag alone count as having the
    // same parameters.
    if ((PRIMITIVE_GetParamFlags(uint8_t(old)) & ~kPrimFace) !=
        (PRIMITIVE_GetParamFlags(uint8_t(kind)) & ~kPrimFace)) {
        ScopedList params(8, k3DSlotSize);
        PRIMITIVE p;
        if (!D2313(this, &p, &params.l, drawing, primitive)) return 0;
        if (!PRIMITIVE_Change3DKind(&p, &params.l, uint8_t(kind))) return 0;
        return D2312(this, &p, &params.l, drawing, primitive);
    }
    if (kind == primkind::kDecor || kind == primkind::kDecorFrame) {
        ScopedList params(8, k3DSlotSize);
        PRIMITIVE p;
        if (!D2313(this, &p, &params.l, drawing, primitive)) return 0;
        if (old != 17 && old != 42) {
            // The three points come from the face before: its first, last and second points.
            const int head = Find3DGroupHead(drawing, primitive - 1);
            ScopedList face(8, k3DSlotSize);
            PRIMITIVE h;
            if (head < 0 || !D2313(this, &h, &face.l, drawing, head)) return 0;
            // The closing copy has to go first; otherwise the last point would equal the first and
            // the three points would not span a plane.
            face.l.Unloop();
            if (face.l.count < 3) return 0;
            VPOINT3D three[3];
            std::memcpy(&three[0], face.l.UseItem(0), sizeof(VPOINT3D));
            std::memcpy(&three[1], face.l.UseItem(face.l.count - 1), sizeof(VPOINT3D));
            std::memcpy(&three[2], face.l.UseItem(1), sizeof(VPOINT3D));
            params.l.Clear();
            if (!params.l.AddItems(three, 3)) return 0;
        }
        p.kind = uint8_t(kind);
        // Parameters and kind are complete before the old primitive goes, and the new one takes
        // the same index, so the order in the drawing is kept.
        if (!D2314(this, drawing, primitive, 1)) return 0;
        return D2311(this, &p, &params.l, drawing, primitive);
    }
    stored->kind = uint8_t(kind);
    return 1;
}

// The pointer leads into the stored slots, so a write changes the catalogue. It is null for packed
// primitives and for kinds that call nothing.
int16_t* CATALOG::Use3DCallIndex(int rank) const {
    VPOINT3D* slots = nullptr;
    int32_t n = 0;
    const PRIMITIVE* p = Use3DPrimitiveData(rank, &slots, &n);
    if (!p || p->IsPacked() || !slots || !IsCallKind(p->kind)) return nullptr;
    return PRIMITIVE_Use3DShortPair(p, slots, n);
}

// Read without a sign, so a stored -1 comes back as 65535 and the result -1 means only that there
// is no call index.
int CATALOG::Get3DCallIndex(int rank) const {
    const int16_t* v = Use3DCallIndex(rank);
    return v ? int(ItemGet<uint16_t>(reinterpret_cast<const uint8_t*>(v), 0)) : -1;
}

int CATALOG::Set3DCallIndex(int rank, int value) {
    int16_t* v = Use3DCallIndex(rank);
    if (!v) return 0;
    ItemPut<int16_t>(reinterpret_cast<uint8_t*>(v), 0, int16_t(value));
    return 1;
}

namespace {

// The library hands out the second value of the pair; the first lies two bytes before it, and that
// is the address returned.
uint8_t* Type42Pair(const CATALOG* c, int rank) {
    VPOINT3D* slots = nullptr;
    int32_t n = 0;
    const PRIMITIVE* p = c->Use3DPrimitiveData(rank, &slots, &n);
    if (!p || p->IsPacked() || !slots) return nullptr;
    int16_t* second = PRIMITIVE_UseType42ShortPair(p, slots, n);
    return second ? reinterpret_cast<uint8_t*>(second) - 2 : nullptr;
}

} // namespace

// Both outputs become -1 when there is no pair, so the return value is what tells a missing pair
// from a stored -1.
int CATALOG::Get3DPairValues(int rank, int16_t* first, int16_t* second) const {
    const uint8_t* pair = Type42Pair(this, rank);
    if (first) *first = pair ? ItemGet<int16_t>(pair, 0) : int16_t(-1);
    if (second) *second = pair ? ItemGet<int16_t>(pair, 2) : int16_t(-1);
    return pair ? 1 : 0;
}

int CATALOG::Set3DPairValues(int rank, int first, int second) {
    uint8_t* pair = Type42Pair(this, rank);
    if (!pair) return 0;
    ItemPut<int16_t>(pair, 0, int16_t(first));
    ItemPut<int16_t>(pair, 2, int16_t(second));
    return 1;
}

// Code 87 is the call index and 97 the first value of the pair; any other code gives the second
// value.
int16_t* CATALOG::Use3DPrimitiveShortField(int code, int drawing, int primitive) const {
    const int rank = RankOf(this, drawing, primitive);
    if (rank < 0) return nullptr;
    if (code == 87) return Use3DCallIndex(rank);
    uint8_t* pair = Type42Pair(this, rank);
    if (!pair) return nullptr;
    return reinterpret_cast<int16_t*>(code == 97 ? pair : pair + 2);
}

// ---------------------------------------------------------------------------------------
// Text form

int CATALOG_PrimitiveText(const CATALOG* c, const DRAWINGGROUP& g, const char* prefix, int rank,
                          LIST* text, HFILE file);
int CATALOG_PrimitiveFromText(const DRAWINGGROUP& g, const char* prefix, const char* text,
                              PRIMITIVE* prim, LIST* params);

int CATALOG::Get3DPrimitiveText(int rank, LIST* text, HFILE file) const {
    return CATALOG_PrimitiveText(this, CATALOG_3DGroup(), "3DV1_", rank, text, file);
}

// Texture, call index and pair stay those of the stored primitive, whatever the text says. They
// are read first because D2312 replaces the primitive. A text that cannot be read changes nothing.
int CATALOG::Set3DPrimitiveText(int rank, const char* text) {
    const auto* stored =
        static_cast<const PRIMITIVE*>(UseList(kCatListPrimitives3D)->UseItem(rank));
    if (!stored) return 0;
    int32_t drawing = -1, index = -1;
    if (!ItemToClusterAndItem(kCatListPrimitives3D, rank, &drawing, &index, 0)) return 0;
    PRIMITIVE p;
    ScopedList params(8, k3DSlotSize);
    if (!CATALOG_PrimitiveFromText(CATALOG_3DGroup(), "3DV1_", text, &p, &params.l)) return 0;
    p.texture = stored->texture;
    const int call = Get3DCallIndex(rank);
    int16_t a = -1, b = -1;
    const bool pair = Get3DPairValues(rank, &a, &b);
    const int r = D2312(this, &p, &params.l, drawing, index);
    if (r) {
        // If the new kind takes no call index, Set3DCallIndex finds no place for it and the old
        // value is simply lost.
        if (call >= 0) Set3DCallIndex(rank, call);
        if (pair) Set3DPairValues(rank, a, b);
    }
    return r;
}

// ---------------------------------------------------------------------------------------
// Extrusion and strips

int CATALOG::ExtrudeFace(int drawing, int primitive, const VPOINT3D* offset) {
    if (!offset || !PrimAt(this, drawing, primitive)) return 0;
    ScopedList params(8, k3DSlotSize);
    ScopedList side(4, k3DSlotSize);
    // The face and the holes that follow it, read before anything is appended.
    struct Ring {
        PRIMITIVE p;
        std::vector<VPOINT3D> pts;
    };
    std::vector<Ring> rings;
    // The rings are the face itself and the holes right behind it; the first primitive of another
    // kind, or the end of the drawing, stops the search.
    for (int k = 0;; ++k) {
        PRIMITIVE p;
        if (!D2313(this, &p, &params.l, drawing, primitive + k)) break;
        if (k > 0 && p.kind != primkind::kHole) break;
        const auto* v = static_cast<const VPOINT3D*>(params.l.UseItems());
        rings.push_back({p, std::vector<VPOINT3D>(v, v + params.l.count)});
    }
    for (const Ring& r : rings) {
        const int n = int(r.pts.size());
        if (n < 2) continue;
        const bool closed = VPT31(&r.pts[0], &r.pts[size_t(n - 1)]) != 0;
        // A square has four edges either way: four points with the last joined to the first, or
        // five points whose last repeats the first.
        const int edges = closed ? n - 1 : n;
        PRIMITIVE face = r.p;
        // The walls around a hole are ordinary faces, although their ring is a hole.
        face.kind = primkind::kFace;
        for (int e = 0; e < edges; ++e) {
            const int cur = closed ? e + 1 : (e + 1) % n;
            const int prev = closed ? e : e;
            VPOINT3D q[4];
            // The corners run from the edge's start to its moved copy, then the moved end and back
            // to the end, so each wall is one closed turn around the quad.
            q[0] = r.pts[size_t(prev)];
            VPT35(&r.pts[size_t(prev)], 1, &q[1], offset);
            VPT35(&r.pts[size_t(cur)], 1, &q[2], offset);
            q[3] = r.pts[size_t(cur)];
            side.l.Clear();
            if (!side.l.AddItems(q, 4) || !D2311(this, &face, &side.l, drawing, -1)) return 0;
        }
    }
    for (const Ring& r : rings) {
        const int n = int(r.pts.size());
        std::vector<VPOINT3D> moved(static_cast<size_t>(n));
        if (n > 0) VPT35(r.pts.data(), n, moved.data(), offset);
        // The moved copy has to look the other way from the original face, so its points run
        // backwards. The rings keep their order, which leaves the holes right behind their face.
        std::reverse(moved.begin(), moved.end());
        side.l.Clear();
        if ((n > 0 && !side.l.AddItems(moved.data(), n)) ||
            !D2311(this, &r.p, &side.l, drawing, -1))
            return 0;
    }
    return 1;
}

// Joins point i of the primitive to point i of the list, so both need the same count, and four
// points on each side give three quads. The strip is not closed by itself: for a full ring both
// must repeat their first point. The new faces take kind and texture from the primitive.
int CATALOG::AddFaceStrip(int drawing, int primitive, const LIST* points) {
    if (!points || points->itemSize != k3DSlotSize) return 0;
    ScopedList params(8, k3DSlotSize);
    PRIMITIVE p;
    if (!D2313(this, &p, &params.l, drawing, primitive) || params.l.count != points->count)
        return 0;
    const auto* A = static_cast<const VPOINT3D*>(params.l.UseItems());
    const auto* B = static_cast<const VPOINT3D*>(points->UseItems());
    ScopedList face(4, k3DSlotSize);
    for (int i = 1; i < points->count; ++i) {
        const VPOINT3D q[4] = {A[i], B[i], B[i - 1], A[i - 1]};
        face.l.Clear();
        if (!face.l.AddItems(q, 4) || !D2311(this, &p, &face.l, drawing, -1)) return 0;
    }
    return 1;
}

// The last index is included. When a step fails, the primitives before it have already been moved.
int CATALOG::Move3DPrimitives(int drawing, int first, int last, const VPOINT3D* offset) {
    const int n = PrimNb(this, drawing);
    if (!offset || n < 0 || first < 0 || last >= n || first > last) return 0;
    ScopedList params(8, k3DSlotSize);
    for (int i = first; i <= last; ++i) {
        PRIMITIVE p;
        if (!D2313(this, &p, &params.l, drawing, i)) return 0;
        PRIMITIVE_Move3DPoints(&p, static_cast<VPOINT3D*>(params.l.UseItems()), params.l.count,
                               offset);
        if (!D2312(this, &p, &params.l, drawing, i)) return 0;
    }
    return 1;
}

// Changes only which point comes first, not the outline. With fewer than two points there is
// nothing to turn, and the primitive is written back as it was.
int CATALOG::Shift3DPrimitivePoints(int drawing, int primitive, int backwards) {
    ScopedList params(8, k3DSlotSize);
    PRIMITIVE p;
    if (!D2313(this, &p, &params.l, drawing, primitive)) return 0;
    if (params.l.count > 1 && !params.l.CircularPermut(backwards ? -1 : 1)) return 0;
    return D2312(this, &p, &params.l, drawing, primitive);
}

// ---------------------------------------------------------------------------------------
// Orientation fill

namespace {

// The direction counts: a to b and b to a are different edges, and the orientation fill rests on
// that.
struct Edge {
    POINT3D a, b;
};

// The edges of a face, edge k from point k-1 to point k, the closing edge first.
std::vector<Edge> FaceEdges(const std::vector<POINT3D>& pts) {
    std::vector<Edge> edges;
    const int n = int(pts.size());
    for (int k = 0; k < n; ++k)
        edges.push_back({pts[size_t(k == 0 ? n - 1 : k - 1)], pts[size_t(k)]});
    return edges;
}

// Edges whose ends lie this close together have no reliable direction, so they are not used for
// matching.
bool Degenerate(const Edge& e) {
    return e.a.IsNear(&e.b, 4) != 0;
}

} // namespace

// Two neighbours look the same way when they run along their shared edge in opposite directions.
// The given face is the model: each neighbour with the same texture is kept or reversed to fit,
// and then serves as the model for its own neighbours. Only the outermost call has top set.
int CATALOG::ReverseLikeFace(int drawing, int face, HWND window, int top) {
    WindowText text(top ? window : 0);
    PRIMITIVE* b = PrimAt(this, drawing, face);
    if (IsPackedFace(b)) {
        std::vector<POINT3D> pts;
        PackedFacePoints(this, drawing, face, pts);
        std::vector<Edge> edges = FaceEdges(pts);
        // The mark takes the place of kFace, so IsPackedFace fails from now on and no call visits
        // this face again. That ends the recursion on closed shapes.
        b->kind = kMarkedFace;
        const BOX3D box = FaceBox(pts);
        const int16_t texture = b->texture;
        std::vector<int> work;
        const int n = PrimNb(this, drawing);
        // Pass 1 takes the neighbours that already fit, pass 2 those running the same way, which
        // are reversed. A shared edge A to B fits with B to A and needs a reversal with A to B.
        for (int pass = 1; pass <= 2; ++pass) {
            for (int f = 0; f < n; ++f) {
                const PRIMITIVE* q = PrimAt(this, drawing, f);
                if (f == face || !IsPackedFace(q) || q->texture != texture) continue;
                std::vector<POINT3D> fp;
                PackedFacePoints(this, drawing, f, fp);
                if (!BoxesTouch(box, FaceBox(fp))) continue;
                const std::vector<Edge> fe = FaceEdges(fp);
                bool taken = false;
                // Each edge is used for one neighbour and then erased. Running from the last edge
                // down, and leaving both loops right after the erase, avoids using the reference m
                // once it no longer holds.
                for (int e = int(edges.size()) - 1; e >= 0 && !taken; --e) {
                    if (Degenerate(edges[size_t(e)])) continue;
                    for (const Edge& g : fe) {
                        if (Degenerate(g)) continue;
                        const Edge& m = edges[size_t(e)];
                        const bool opposite = Same(m.a, g.b) && Same(m.b, g.a);
                        const bool same = Same(m.a, g.a) && Same(m.b, g.b);
                        if (pass == 1 ? opposite : same) {
                            if (pass == 2) {
                                ScopedList params(8, k3DSlotSize);
                                PRIMITIVE r;
                                if (D2313(this, &r, &params.l, drawing, f) &&
                                    params.l.ReverseItems(0, params.l.count))
                                    D2312(this, &r, &params.l, drawing, f);
                            }
                            work.push_back(f);
                            edges.erase(edges.begin() + e);
                            taken = true;
                            break;
                        }
                    }
                }
            }
        }
        // Shows the visited faces out of all, where a marked face has to be counted apart because
        // its kind is no longer kFace.
        if (window) {
            int marked = 0, faces = 0;
            for (int f = 0; f < n; ++f) {
                const PRIMITIVE* q = PrimAt(this, drawing, f);
                if (q && q->kind == kMarkedFace) ++marked;
                if (q && (q->kind == kMarkedFace || q->kind == primkind::kFace)) ++faces;
            }
            char t[32];
            std::snprintf(t, sizeof t, "%d / %d", marked, faces);
            SetWindowTextA(window, t);
        }
        // The neighbours wait until both passes are over, so that this face has dealt with all of
        // its edges first. One already marked through another way returns without doing anything.
        for (int f : work)
            ReverseLikeFace(drawing, f, window, 0);
    }
    // The marks must last for the whole fill, so only the outermost call turns them back into
    // kFace. Only plain faces were ever marked, so no other kind is lost.
    if (top) {
        const int n = PrimNb(this, drawing);
        for (int f = 0; f < n; ++f) {
            PRIMITIVE* q = PrimAt(this, drawing, f);
            if (q && q->kind == kMarkedFace) q->kind = primkind::kFace;
        }
        text.Restore();
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Merging coplanar faces

int CATALOG::Reduce3D(int drawing, int primitive, int trianglesOnly, HWND window) {
    if (drawing < 0 || drawing >= UseVList(kCatListPrimitives3D)->clusters.count ||
        PrimNb(this, drawing) < 0)
        return 0;
    WindowText text(window);
    int n = PrimNb(this, drawing);
    // Per face: its box, point count and texture (count 0: not a packed face), so that faces
    // whose boxes do not touch are passed over without reading them.
    std::vector<BOX3D> boxes(static_cast<size_t>(n));
    std::vector<int> counts(static_cast<size_t>(n), 0);
    std::vector<int16_t> textures(static_cast<size_t>(n), -1);
    std::vector<POINT3D> pts;
    for (int i = 0; i < n; ++i) {
        std::memset(&boxes[size_t(i)], 0, sizeof(BOX3D));
        const PRIMITIVE* face = PrimAt(this, drawing, i);
        if (!IsPackedFace(face)) continue;
        textures[size_t(i)] = face->texture;
        PackedFacePoints(this, drawing, i, pts);
        boxes[size_t(i)] = FaceBox(pts);
        counts[size_t(i)] = int(pts.size());
    }
    int q = primitive;
    ScopedList merged(16, int(sizeof(POINT3D)));
    std::vector<POINT3D> a, b;
    for (int pass = trianglesOnly ? 1 : 0; pass < 2; ++pass) {
        const int triangles = pass == 0 || trianglesOnly ? 1 : 0;
        // A merged face may touch faces that did not fit before, so the search repeats until a
        // full round merges nothing. It ends because each merge removes a face.
        for (bool mergedAny = true; mergedAny;) {
            mergedAny = false;
            for (int i = q < 0 ? 0 : q; i < (q < 0 ? n : q + 1) && i < n; ++i) {
                if (counts[size_t(i)] == 0) continue;
                if (triangles && counts[size_t(i)] != 3) continue;
                // When all pairs are tried, j starts behind i so that each pair comes up once.
                // With a single target, the faces before it must be tried as well.
                for (int j = q < 0 ? i + 1 : 0; j < n; ++j) {
                    // A merge usually leaves i with more than three points, and then it is no
                    // longer a partner for a triangle.
                    if (triangles && counts[size_t(i)] != 3) break;
                    if (j == i || counts[size_t(j)] == 0) continue;
                    if (textures[size_t(j)] != textures[size_t(i)]) continue;
                    if (triangles && counts[size_t(j)] != 3) continue;
                    if (!BoxesTouch(boxes[size_t(i)], boxes[size_t(j)])) continue;
                    PackedFacePoints(this, drawing, i, a);
                    PackedFacePoints(this, drawing, j, b);
                    if (triangles && (a.size() != 3 || b.size() != 3)) continue;
                    merged.l.Clear();
                    if (!POINT3D::Polygon_MergeCoplanar(a.data(), int(a.size()), b.data(),
                                                        int(b.size()), &merged.l, triangles))
                        continue;
                    POINT3D_ListOpenLoop(&merged.l);
                    const auto* m = static_cast<const POINT3D*>(merged.l.UseItems());
                    const int mn = merged.l.count;
                    if (mn < 3) continue;
                    // The face j goes first, and the three arrays then drop the same index to stay
                    // in step with the drawing.
                    if (!D2314(this, drawing, j, 1)) return 1;
                    boxes.erase(boxes.begin() + j);
                    counts.erase(counts.begin() + j);
                    textures.erase(textures.begin() + j);
                    --n;
                    // Removing a face before the target shifts it down: with target 5 merged with
                    // face 2, both q and i become 4, and the result is written to index 4.
                    if (q >= 0 && j < q) --q;
                    if (j < i) --i;
                    boxes[size_t(i)].SetFromPoints(m, mn);
                    counts[size_t(i)] = mn;
                    WritePackedFace(this, drawing, i, m, mn);
                    mergedAny = true;
                    // The next face has slid into slot j, so j steps back and the loop's increment
                    // lands on it.
                    --j;
                }
                text.Show(i, n);
            }
        }
    }
    // Points that became collinear are cleaned from the merged faces.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = q < 0 ? 0 : q; i < (q < 0 ? n : q + 1) && i < n; ++i) {
            if (!IsPackedFace(PrimAt(this, drawing, i))) continue;
            PackedFacePoints(this, drawing, i, a);
            merged.l.Clear();
            if (a.empty() || !merged.l.AddItems(a.data(), int(a.size()))) continue;
            if (!POINT3D_ListRemoveCollinear(&merged.l) || merged.l.count < 3) continue;
            counts[size_t(i)] = merged.l.count;
            if (WritePackedFace(this, drawing, i, static_cast<const POINT3D*>(merged.l.UseItems()),
                                merged.l.count))
                changed = true;
        }
    }
    text.Restore();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Points and walkers

int CATALOG::Get3DPointParams(LIST* out, int drawing, int primitive) const {
    if (!out || out->itemSize != k3DSlotSize) return 0;
    if (drawing < 0) return 1;
    const int n = PrimNb(this, drawing);
    if (n < 0 || primitive >= n) return 0;
    ScopedList params(8, k3DSlotSize);
    ScopedList ptrs(8, int(sizeof(void*)));
    for (int i = primitive < 0 ? 0 : primitive; i < (primitive < 0 ? n : primitive + 1); ++i) {
        PRIMITIVE p;
        if (!CATALOG_GetGroupPrimitive(this, CATALOG_3DGroup(), drawing, i, &p, &params.l))
            return 0;
        ptrs.l.Clear();
        // The list receives pointers into params, so the points have to be copied out before the
        // next primitive refills params.
        if (!PRIMITIVE_List3DPointParams(&p, static_cast<VPOINT3D*>(params.l.UseItems()),
                                         params.l.count, 0, &ptrs.l))
            return 0;
        for (int k = 0; k < ptrs.l.count; ++k)
            if (!out->AddItem(*static_cast<VPOINT3D**>(ptrs.l.UseItem(k)))) return 0;
    }
    return 1;
}

// The parametric points are first worked out for the given width, depth and height, then turned
// and moved to their place. The result is appended to out, and a drawing without points is a
// success.
int CATALOG::Get3DPlacedPoints(LIST* out, int drawing, int primitive, int32_t dx, int32_t dy,
                               int32_t dz, int32_t width, int32_t depth, int32_t height, double az,
                               double ax, double ay) const {
    if (!out || out->itemSize != int(sizeof(POINT3D))) return 0;
    ScopedList params(8, k3DSlotSize);
    if (!Get3DPointParams(&params.l, drawing, primitive)) return 0;
    const int n = params.l.count;
    if (n == 0) return 1;
    std::vector<POINT3D> pts(static_cast<size_t>(n)), placed(static_cast<size_t>(n));
    VPT32(static_cast<const VPOINT3D*>(params.l.UseItems()), n, pts.data(), width, depth, height,
          nullptr);
    POINT3D::Tab_Rotate3Move(pts.data(), n, placed.data(), dx, dy, dz, az, ax, ay);
    return out->AddItems(placed.data(), n) ? 1 : 0;
}

// One of the two bits in 0x0C00 is enough, in this drawing or in one it calls. Once found, no
// further call is followed; the primitives still left in the loops change nothing.
int CATALOG::Has3DFlaggedPrimitive(int drawing) const {
    if (PrimNb(this, drawing) < 0) return 0;
    bool found = false;
    std::set<int> path;
    WalkCalls(this, drawing, path, [&](int rank) {
        const auto* p = static_cast<const PRIMITIVE*>(UseList(kCatListPrimitives3D)->UseItem(rank));
        if (p && (PRIMITIVE_FlagWord(p) & 0x0C00)) found = true;
        return !found;
    });
    return found ? 1 : 0;
}

// Goes through every 3D drawing and changes the slots in place. The value at byte 40 of the
// drawing's record both selects the drawing, when onlyFlagged is set, and is passed on to the
// resizing. Packed primitives are skipped because they hold no parametric slots.
int CATALOG::Resize3DOffsets(int reference, int32_t oldSize, int32_t newSize, int onlyFlagged) {
    const LIST* d = UseList(kCatListDrawings3D);
    for (int a = 0; a < d->count; ++a) {
        const int16_t flag = ItemGet<int16_t>(static_cast<const uint8_t*>(d->UseItem(a)), 40);
        if (onlyFlagged && flag == 0) continue;
        const int n = PrimNb(this, a);
        for (int i = 0; i < n; ++i) {
            VPOINT3D* slots = nullptr;
            int32_t count = 0;
            PRIMITIVE* p = Use3DPrimitiveDataAt(a, i, &slots, &count);
            if (p && !p->IsPacked() && slots)
                PRIMITIVE_Resize3DOffsets(p, slots, count, reference, oldSize, newSize, flag);
        }
    }
    return 1;
}

// A drawing of -1 means none and succeeds; one that is not valid gives 0. A failure is remembered
// while the walk goes on, so the lists still receive what the other primitives hold. A drawing
// reached by two ways is collected twice.
int CATALOG::Collect3DRefs(int drawing, LIST* refs, LIST* sizes, LIST* axes) const {
    if (drawing == -1) return 1;
    if (PrimNb(this, drawing) < 0) return 0;
    int ok = 1;
    std::set<int> path;
    WalkCalls(this, drawing, path, [&](int rank) {
        VPOINT3D* slots = nullptr;
        int32_t n = 0;
        const PRIMITIVE* p = Use3DPrimitiveData(rank, &slots, &n);
        if (p && !p->IsPacked() && slots &&
            !PRIMITIVE_Collect3DRefs(p, slots, n, refs, sizes, axes))
            ok = 0;
        return true;
    });
    return ok;
}

// Looks at the calls of this drawing only and does not follow them. With 12 drawings the valid
// values are -1, for no drawing, and 0 to 11.
int CATALOG::Check3DCalls(int drawing, int repair) {
    const int n = PrimNb(this, drawing);
    if (n < 0) return 0;
    const int drawings = UseList(kCatListDrawings3D)->count;
    for (int i = 0; i < n; ++i) {
        const int rank = RankOf(this, drawing, i);
        int16_t* v = Use3DCallIndex(rank);
        if (!v) continue;
        // Read with its sign, unlike in Get3DCallIndex, so that a stored -1 is recognised as no
        // drawing instead of counting as 65535.
        const int called = ItemGet<int16_t>(reinterpret_cast<uint8_t*>(v), 0);
        if (called == -1 || (called >= 0 && called < drawings)) continue;
        // Without repair the first bad call ends the check and nothing is written. With repair it
        // becomes -1 and the loop goes on, so the result is 1.
        if (!repair) return 0;
        ItemPut<int16_t>(reinterpret_cast<uint8_t*>(v), 0, -1);
    }
    return 1;
}
