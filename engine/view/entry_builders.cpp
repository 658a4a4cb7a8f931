#include "engine/view/entry_builders.h"

#include "engine/catalog/catalog_options.h"
#include "engine/view/drawprim.h"
#include "engine/view/scene2d.h"

#include <cmath>
#include <vector>

namespace {

// The scale a block is drawn at: the object's unit ratio, none when it is 1.
const double* BlockScale(const ENTRYGEOMETRY& g) {
    return g.unitRatio != 1 ? &g.unitRatio : nullptr;
}

// Plan entries are drawn for real, from the blocks' drawings and the system figures; until the 3D
// interpreters come, 3D entries stay empty.
struct PRODUCTIONBUILDERS final : ENTRYBUILDERS {
    // The block's top view, drawn from its catalogue drawing (read from the catalogue's open
    // file when it is read on demand).
    int SetEntryFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                          const ENTRYGEOMETRY& g, int32_t depth, int32_t value95, int32_t value44,
                          const uint8_t*, int) override {
        if (!store) return 0;
        const HFILE file = catalog ? CATALOG_ItemFile(catalog) : 0;
        return store->SetEntryFromBlock(n, catalog, file, drawing, g.position.x, g.position.y,
                                        g.size.x, depth, g.angleZ, BlockScale(g),
                                        uint8_t(value95 & 0xFF), value44, g.constants,
                                        g.partFlags, g.points2D, g.points2DCount);
    }
    int SetShapeEntry(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& g, const void* payload,
                      int payloadSize, int32_t value, int mode, int mirror) override {
        if (!store) return 0;
        const POINT2D position = PlanPosition(g), size = PlanSize(g);
        return store->SetShapeEntry(n, form, &position, &size, g.angleZ, payload, payloadSize,
                                    value, mode, mirror | int(g.partFlags & kMirrorFlags));
    }
    int SetWallEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& g, double* startAngle,
                     double* endAngle, const WALLOPENING* openings, int openingCount) override {
        if (!store) return 0;
        return store->SetWallEntry(n, g.position.x, g.position.y, g.size.x, g.size.y, g.angleZ,
                                   startAngle, endAngle, openings, openingCount, 0);
    }
    // The three defining points (start, centre, end); the figure keeps them as they come. A
    // dimension without its three points has nothing to draw: its entry is kept empty.
    int SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int count, int32_t radius,
                        int32_t textSize, int mode, uint32_t partFlags, double, double) override {
        if (!store) return 0;
        if (!points || count < 3) return store->ResetEntry(n);
        double sweep = 0;
        // A reversed dimension measures the other side: its start and end swap.
        return store->SetCoteArcEntry(n, points, radius, textSize, mode, int(partFlags & 1),
                                      &sweep);
    }
    int SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int count, int32_t value,
                         int32_t textSize, int mode) override {
        if (!store) return 0;
        if (!points || count < 3) return store->ResetEntry(n);
        return store->SetCoteLineEntry(n, points, value, textSize, mode, 0);
    }
    int SetEmptyEntry(SCENE2D* store, int n, const ENTRYGEOMETRY&, const char*) override {
        return store && store->SetEmptyEntry(n);
    }
    int ResetEntry(SCENE2D* store, int n) override { return store && store->ResetEntry(n); }
    int CopyEntry(SCENE2D* store, int n, int from, int32_t dx, int32_t dy) override {
        if (!store) return 0;
        if (n == store->GetEntryNb() && !store->NewEntry()) return 0;
        return store->CopyEntryOver(n, from, dx, dy);
    }

    int SetEntry3DFromBlock(SCENE2D* store, int n, CATALOG*, int, const ENTRYGEOMETRY&,
                            int32_t* outFlags) override {
        if (outFlags) *outFlags = 0;
        return store && store->ResetEntry3D(n);
    }
    int SetShapeEntry3D(SCENE2D* store, int n, int, const ENTRYGEOMETRY&, const void*, int, int32_t,
                        int, int) override {
        return store && store->ResetEntry3D(n);
    }
    int SetWallEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY&, int32_t, const WALLOPENING*,
                       int) override {
        return store && store->ResetEntry3D(n);
    }
    int SetCoteArcEntry3D(SCENE2D* store, int n, double, const POINT3D*, int, int32_t, int32_t, int,
                          double, double) override {
        return store && store->ResetEntry3D(n);
    }
    int SetCoteLineEntry3D(SCENE2D* store, int n, double, const POINT3D*, int, int32_t) override {
        return store && store->ResetEntry3D(n);
    }
    int SetPanelEntry3D(SCENE2D* store, int n, const POINT3D&, const char*, const POINT3D*,
                        int) override {
        return store && store->ResetEntry3D(n);
    }
    int ResetEntry3D(SCENE2D* store, int n) override { return store && store->ResetEntry3D(n); }
    int NewEntry3D(SCENE2D* store) override { return store && store->NewEntry3D(); }
    int InsertEntry3D(SCENE2D* store, int rank) override {
        return store && store->InsertEntry3D(rank);
    }
    int BuildEntry3D(SCENE2D* store, CATALOG*, int, const ENTRYGEOMETRY&) override {
        return store != nullptr;
    }
    int GetEntry3DPoints(SCENE2D*, int, POINT3D*, int) override { return 0; }
    int LinkHostedObjectsPoints3D(SCENE2D* store, WALLOPENING*, int) override {
        return store != nullptr;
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
        return store && store->BuildNoEntry(n);
    }
    int BuildPicture3D(SCENE2D* store, int n, const char*, const uint8_t*, int,
                       const ENTRYGEOMETRY&, uint32_t) override {
        return store && store->ResetEntry3D(n);
    }

  private:
    // Mirror in x and in y, as the draw flags of a shape.
    static constexpr uint32_t kMirrorFlags = 0x30;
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
