// The shadow volumes of a scene's 3D store for a renderer that draws stencil shadows: each
// outline edge of a face that casts a shadow, drawn out along the light into two triangles.
#include "engine/model/view/direct3d.h"

#include "engine/base/list.h"
#include "engine/base/material.h"
#include "engine/base/vlist.h"
#include "engine/geometry/floatvec.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/decor.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kObjectWithoutShadow = 0x2008; // hidden, or hidden by its layer
constexpr float kMinOpacity = 0.1f;
constexpr float kReach = 10.0f; // metres the volume reaches along the light

// The live scene whose 3D store is at that address; the address itself is never read.
SCENE* SceneOf3DStore(const SCENE2D* store) {
    // A null store, an address too low to lie inside a SCENE, or one that no live scene owns gives
    // null, and the build then returns 0.
    if (!store) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(store);
    const uintptr_t offset = offsetof(SCENE, store3D);
    // Without this test the subtraction below would wrap round to a huge address.
    if (at < offset) return nullptr;
    SCENE* s = orvex::FindLiveScene(reinterpret_cast<const void*>(at - offset));
    return s && &s->store3D == store ? s : nullptr;
}

// The part's photo texture record in use, when it is opaque enough to cast a shadow.
bool CastsThroughTexture(const SCENE2D& store, const ENTRY3DPART& p) {
    const int rank = p.photoTexture;
    // The item size must match exactly, since the copy below takes sizeof(PHOTOTEXTURE) bytes from
    // the item.
    if (rank < 0 || rank >= store.photoTextures.count ||
        store.photoTextures.itemSize != int(sizeof(PHOTOTEXTURE)))
        return false;
    PHOTOTEXTURE record;
    std::memcpy(&record, store.photoTextures.UseItem(rank), sizeof record);
    if (record.references <= 0) return false;
    MATERIALEX m;
    // The material is read from the record's first bytes, so PHOTOTEXTURE must keep a MATERIALEX
    // layout at its start.
    std::memcpy(&m, &record, sizeof m);
    return float(m.fill) >= kMinOpacity;
}

// Collects the triangles' vertices. With out null nothing is written but count still grows, so the
// same walk can measure the output before filling it.
struct Volumes {
    POINT3DF light;
    float* out;
    int count;

    void Put(const POINT3DF& p) {
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
        out += 3;
    }
    // Moves against the light vector, which therefore points towards the source: with light (0, 0,
    // 1), the point (1, 2, 3) goes to (1, 2, -7). The reach is ten metres only if the vector has
    // length 1.
    POINT3DF Far(const POINT3DF& p) const {
        return POINT3DF{p.x - kReach * light.x, p.y - kReach * light.y, p.z - kReach * light.z};
    }
    // Splits the quad a, b, fb, fa into the triangles (a, b, fa) and (b, fb, fa), wound alike.
    // Swapping a and b reverses both. Each edge adds 6 vertices, hence 18 floats.
    void Edge(const POINT3DF& a, const POINT3DF& b) {
        if (out) {
            const POINT3DF fa = Far(a), fb = Far(b);
            Put(a);
            Put(b);
            Put(fa);
            Put(b);
            Put(fb);
            Put(fa);
        }
        count += 6;
    }
};

void AddPart(SCENE2D& store, int part, Volumes* v) {
    ENTRY3DPART p;
    std::memcpy(&p, store.parts.items.UseItem(part), sizeof p);
    if (p.flags & kPartNoShadowCast) return;
    if (!CastsThroughTexture(store, p)) return;
    // A one-sided face counts only when its normal points away from the light. The negated test
    // also drops a face seen edge-on (dot 0) and a dot that is not a number.
    if (!(p.flags & kPartTwoSided)) {
        const POINT3DD n = p.normal;
        const double dot = n.x * v->light.x + n.y * v->light.y + n.z * v->light.z;
        if (!(dot < 0)) return;
    }
    ScopedList rings(8, int(sizeof(INDEX)));
    ScopedList points(64, int(sizeof(POINT3DF)));
    if (store.GetPartRingsInMetres(part, &rings.l, &points.l) <= 0) return;
    const auto* d = static_cast<const INDEX*>(rings.l.UseItems());
    const auto* all = static_cast<const POINT3DF*>(points.l.UseItems());
    if (!d || !all) return;
    for (int r = 0; r < rings.l.count; ++r) {
        // The sum is made in 64 bits so that a large first plus count cannot overflow and pass the
        // test.
        if (d[r].first < 0 || d[r].count < 0 || d[r].first + int64_t(d[r].count) > points.l.count)
            continue;
        const POINT3DF* ring = all + d[r].first;
        int n = d[r].count;
        // A ring may repeat its first point at the end; kept, it would give an edge of no length.
        if (n > 1 && ring[n - 1].x == ring[0].x && ring[n - 1].y == ring[0].y &&
            ring[n - 1].z == ring[0].z)
            --n;
        if (n < 3) continue;
        for (int i = 0; i < n; ++i) {
            const POINT3DF& a = ring[i];
            const POINT3DF& b = ring[(i + 1) % n];
            // The holes run the other way round than the outline.
            if (r == 0)
                v->Edge(a, b);
            else
                v->Edge(b, a);
        }
    }
}

} // namespace

// Call it first with output null to get the vertex count, then with room for three floats per
// vertex. Rank -1 takes all the entries. A refused call returns 0 and leaves the count, if given,
// at 0.
int SCENE3D_BuildShadowVolumes(SCENE2D* store, int rank, const POINT3DF* light, float* output,
                               int* vertexCount) {
    if (vertexCount) *vertexCount = 0;
    SCENE* s = SceneOf3DStore(store);
    if (!s || !light || !vertexCount) return 0;
    SCENE2D& st = s->store3D;
    const int entries = st.GetEntry3DNb();
    if (rank < -1 || rank >= entries) return 0;
    Volumes v{*light, output, 0};
    const LIST* objects = st.UseObjectList();
    for (int e = rank < 0 ? 0 : rank; e < (rank < 0 ? entries : rank + 1); ++e) {
        // The hidden test applies only when all entries are taken; an entry asked for by rank is
        // built even if its object is hidden.
        if (rank < 0 && objects && e < objects->count &&
            objects->itemSize == int(sizeof(OBJECT))) {
            const auto* o = static_cast<const OBJECT*>(objects->UseItem(e));
            if (o && (uint32_t(o->state) & kObjectWithoutShadow)) continue;
        }
        int32_t first = 0, total = 0;
        if (!st.GetEntry3DSpan(e, 1, &first, &total)) continue;
        for (int part = first; part < first + total; ++part)
            AddPart(st, part, &v);
    }
    *vertexCount = v.count;
    return 1;
}
