#include "engine/model/view/entry_builders.h"

#include "engine/catalog/catalog_options.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/entry3d_system.h"
#include "engine/model/view/entry3d_wall.h"
#include "engine/model/view/plan_block_entry.h"
#include "engine/model/view/plan_system.h"

#include <cmath>
#include <vector>

namespace {

// The scale a block is drawn at: the object's unit ratio, none when it is 1.
const double* BlockScale(const ENTRYGEOMETRY& g) {
    return g.unitRatio != 1 ? &g.unitRatio : nullptr;
}

// An object's build of a catalogue 3D drawing: placed, sized, turned and scaled by its
// geometry, with its constants and part flags; no outline and no finish of its own.
BLOCK3DBUILD ObjectBuild(CATALOG* catalog, int drawing, const ENTRYGEOMETRY& g) {
    BLOCK3DBUILD b;
    b.catalog = catalog;
    b.file = catalog ? CATALOG_ItemFile(catalog) : 0;
    b.drawing = drawing;
    b.primitiveIndex = -1;
    b.position = g.position;
    b.size = g.size;
    b.a1 = g.angleZ;
    b.a2 = g.angleX;
    b.a3 = g.angleY;
    b.scale = BlockScale(g);
    b.texture = -1;
    b.constants = g.constants;
    b.buildFlags = g.partFlags;
    return b;
}

// Plan and 3D entries drawn for real, from the blocks' drawings and the system figures.
struct PRODUCTIONBUILDERS final : ENTRYBUILDERS {
    // The block's top view, drawn from its catalogue drawing (read from the catalogue's open
    // file when it is read on demand).
    int SetEntryFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                          const ENTRYGEOMETRY& g, int32_t depth, int32_t value95, int32_t value44,
                          const uint8_t*, int) override {
        if (!store) return 0;
        const HFILE file = catalog ? CATALOG_ItemFile(catalog) : 0;
        return orvex::SetEntryFromBlock(store, n, catalog, file, drawing, g.position.x,
                                        g.position.y, g.size.x, depth, g.angleZ, BlockScale(g),
                                        uint8_t(value95 & 0xFF), value44, g.constants, g.partFlags,
                                        g.points2D, g.points2DCount);
    }
    int SetShapeEntry(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& g, const void* payload,
                      int payloadSize, int32_t value, int mode, int mirror) override {
        if (!store) return 0;
        const POINT2D position = PlanPosition(g), size = PlanSize(g);
        return orvex::SetShapeEntry(store, n, form, &position, &size, g.angleZ, payload,
                                    payloadSize, value, mode,
                                    mirror | int(g.partFlags & kMirrorFlags));
    }
    int SetWallEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& g, double* startAngle,
                     double* endAngle, const WALLOPENING* openings, int openingCount) override {
        if (!store) return 0;
        return orvex::SetWallEntry(store, n, g.position.x, g.position.y, g.size.x, g.size.y,
                                   g.angleZ, startAngle, endAngle, openings, openingCount, 0);
    }
    // The three defining points (start, centre, end); the figure keeps them as they come. A
    // dimension without its three points has nothing to draw: its entry is kept empty.
    int SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int count, int32_t radius,
                        int32_t textSize, int mode, uint32_t partFlags, double, double) override {
        if (!store) return 0;
        if (!points || count < 3) return store->ResetEntry(n);
        double sweep = 0;
        // A reversed dimension measures the other side: its start and end swap.
        return orvex::SetCoteArcEntry(store, n, points, radius, textSize, mode, int(partFlags & 1),
                                      &sweep);
    }
    int SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int count, int32_t value,
                         int32_t textSize, int mode) override {
        if (!store) return 0;
        if (!points || count < 3) return store->ResetEntry(n);
        return orvex::SetCoteLineEntry(store, n, points, value, textSize, mode, 0);
    }
    int SetEmptyEntry(SCENE2D* store, int n, const ENTRYGEOMETRY&, const char*) override {
        return store && orvex::SetEmptyEntry(store, n);
    }
    int ResetEntry(SCENE2D* store, int n) override { return store && store->ResetEntry(n); }
    int CopyEntry(SCENE2D* store, int n, int from, int32_t dx, int32_t dy) override {
        if (!store) return 0;
        if (n == store->GetEntryNb() && !store->NewEntry()) return 0;
        return store->CopyEntryOver(n, from, dx, dy);
    }

    // The block's 3D drawing, for path objects laid along their 3D points.
    int SetEntry3DFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                            const ENTRYGEOMETRY& g, int32_t value95, int32_t value44,
                            int32_t* outFlags) override {
        if (outFlags) *outFlags = 0;
        if (!store) return 0;
        BLOCK3DBUILD build = ObjectBuild(catalog, drawing, g);
        build.outline = g.points3D;
        build.outlineCount = g.points3DCount;
        build.colourClass = uint8_t(value95 & 0xFF);
        build.texture = value44;
        uint32_t dimensions = 0;
        const int ok = orvex::SetEntry3DFromBlock(store, n, build, &dimensions);
        if (outFlags && dimensions) *outFlags = 1;
        return ok;
    }
    // Texts, arrows and dimensions standing in space: turned about the vertical by the
    // object's angle, the figure tilted in its own plane by its angle about Y.
    int SetShapeEntry3D(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& g,
                        const void* payload, int payloadSize, int32_t value, int mode,
                        int mirror) override {
        if (!store) return 0;
        // A dimension's payload is its int32 values; the 3D builder counts values, not bytes.
        const int count =
            form == kShapeDimension ? payloadSize / int(sizeof(int32_t)) : payloadSize;
        return orvex::SetShapeEntry3D(
            store, n,
            {.shapeType = form,
             .position = &g.position,
             .size = &g.size,
             .angle = &g.angleZ,
             .secondAngle = &g.angleY,
             .text = payload,
             .count = count,
             .value = value,
             .mode = uint16_t(mode),
             .mirror = uint32_t(mirror) | (g.partFlags & kMirrorFlags3D)});
    }
    int SetWallEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& g, int32_t height,
                       const double* startCut, const double* endCut, const WALLOPENING* openings,
                       int openingCount) override {
        if (!store) return 0;
        const int32_t endHeight = height > 0 ? height : g.size.z;
        return orvex::SetWallEntry3D(store, n,
                                     {.start = g.position,
                                      .length = g.size.x,
                                      .thickness = g.size.y,
                                      .startHeight = g.size.z,
                                      .direction = g.angleZ,
                                      .endHeight = endHeight,
                                      .startCut = startCut,
                                      .endCut = endCut,
                                      .profile = g.points3D,
                                      .profileCount = g.points3DCount,
                                      .hosted = openings,
                                      .hostedCount = openingCount});
    }
    // The three defining points (start, centre, end); a dimension without them has nothing to
    // draw and its entry is kept empty.
    int SetCoteArcEntry3D(SCENE2D* store, int n, double angleZ, const POINT3D* points, int count,
                          int32_t height, int32_t textSize, int mode, uint32_t partFlags, double,
                          double) override {
        if (!store) return 0;
        if (!points || count < 3) return store->ResetEntry3D(n);
        double sweep = 0;
        return orvex::SetCoteArcEntry3D(store, n, angleZ, points, height, textSize, uint16_t(mode),
                                        int(partFlags & 1), &sweep);
    }
    int SetCoteLineEntry3D(SCENE2D* store, int n, double angleZ, const POINT3D* points, int count,
                           int32_t width, int32_t textSize, int mode) override {
        if (!store) return 0;
        if (!points || count < 3) return store->ResetEntry3D(n);
        return orvex::SetCoteLineEntry3D(store, n, angleZ, points, width, textSize, uint16_t(mode),
                                         0);
    }
    // The picture is drawn by the views from its file; the panel only carries its faces.
    int SetPanelEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& g, const POINT3D& size,
                        const char*, const POINT3D* points, int count,
                        uint32_t panelFlags) override {
        if (!store) return 0;
        return orvex::SetPanelEntry3D(store, n,
                                      {.position = &g.position,
                                       .size = &size,
                                       .firstAngle = g.angleZ,
                                       .secondAngle = g.angleY,
                                       .mirror = g.partFlags & kMirrorFlags3D,
                                       .outline = points,
                                       .outlineCount = count,
                                       .panelFlags = panelFlags});
    }
    int ResetEntry3D(SCENE2D* store, int n) override { return store && store->ResetEntry3D(n); }
    int NewEntry3D(SCENE2D* store) override { return store && store->NewEntry3D(); }
    int InsertEntry3D(SCENE2D* store, int rank) override {
        return store && store->InsertEntry3D(rank);
    }
    // Into the store's last 3D entry, as the object's own drawing (no outline, no finish).
    int BuildEntry3D(SCENE2D* store, CATALOG* catalog, int drawing,
                     const ENTRYGEOMETRY& g) override {
        if (!store) return 0;
        return orvex::BuildEntry3D(store, ObjectBuild(catalog, drawing, g), nullptr);
    }
    // Every 3D point of the entry's parts, primitive after primitive.
    int GetEntry3DPoints(SCENE2D* store, int rank, POINT3D* out, int capacity) override {
        if (!store) return 0;
        int32_t first = 0, total = 0;
        if (!store->GetEntry3DSpan(rank, 1, &first, &total)) return 0;
        int written = 0, count = 0;
        for (int part = first; part < first + total; ++part) {
            INDEX d{0, 0};
            if (!store->layer0.UseCluster(&d, part)) continue;
            for (int k = 0; k < d.count; ++k) {
                int32_t n = 0;
                const auto* p =
                    static_cast<const POINT3D*>(store->points3D0.UseCluster(d.first + k, &n));
                for (int i = 0; p && i < n; ++i, ++count)
                    if (out && written < capacity) out[written++] = p[i];
            }
        }
        return count;
    }
    int LinkHostedObjectsPoints3D(SCENE2D* store, WALLOPENING* openings, int count) override {
        return store && orvex::LinkHostedObjectsPoints3D(store, openings, count);
    }
    int ProjectEntries3D(SCENE2D* store, int what, int rank, int count) override {
        return store && store->ProjectEntries3D(rank, count, what, HDC(0), nullptr);
    }

    int GetEntriesPenAndBrush(SCENE2D* store, int rank, int n, int cls, SPEN* pen,
                              SBRUSH* brush) override {
        return store && store->GetEntriesPenAndBrush(rank, n, cls, pen, brush);
    }
    int SetEntriesPensAndBrushes(SCENE2D* store, int rank, int n, int first, int count,
                                 const int16_t* values, const SPEN* pens,
                                 const SBRUSH* brushes) override {
        return store &&
               store->SetEntriesPensAndBrushes(rank, n, first, count, values, pens, brushes);
    }
    int GetEntries3DPenAndBrush(SCENE2D* store, int rank, int n, int cls, SPEN* pen,
                                SBRUSH* brush) override {
        return store && store->GetEntries3DPenAndBrush(rank, n, cls, pen, brush);
    }
    int SetEntries3DPensAndBrushes(SCENE2D* store, int rank, int n, int first, int count,
                                   const int16_t* values, const SPEN* pens,
                                   const SBRUSH* brushes) override {
        return store &&
               store->SetEntries3DPensAndBrushes(rank, n, first, count, values, pens, brushes);
    }

    // The picture itself is drawn by the views from the file; the plan entry only has to
    // exist and is otherwise left as it is.
    int BuildPicture2D(SCENE2D* store, int n, const char*, const uint8_t*, int,
                       const ENTRYGEOMETRY&, uint32_t) override {
        return store && orvex::BuildNoEntry(store, n);
    }
    int BuildPicture3D(SCENE2D* store, int n, const char*, const uint8_t*, int,
                       const ENTRYGEOMETRY& g, uint32_t) override {
        return store && orvex::BuildNoEntry3D(store, n, &g.position, &g.size, &g.angleZ);
    }

  private:
    // Mirror in x and in y, as the draw flags of a shape; and in z too, in space.
    static constexpr uint32_t kMirrorFlags = 0x30;
    static constexpr uint32_t kMirrorFlags3D = 0x70;
    // The plan position and size of the object's build geometry.
    static POINT2D PlanPosition(const ENTRYGEOMETRY& g) { return {g.position.x, g.position.y}; }
    static POINT2D PlanSize(const ENTRYGEOMETRY& g) { return {g.size.x, g.size.y}; }
};

ENTRYBUILDERS* g_builders = nullptr;

} // namespace

ENTRYBUILDERS& ProductionEntryBuilders() {
    static PRODUCTIONBUILDERS production;
    return production;
}

ENTRYBUILDERS& EntryBuilders() {
    return g_builders ? *g_builders : ProductionEntryBuilders();
}

ENTRYBUILDERS* SetEntryBuilders(ENTRYBUILDERS* builders) {
    ENTRYBUILDERS* before = &EntryBuilders();
    g_builders = builders;
    return before;
}
