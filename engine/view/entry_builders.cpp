#include "engine/view/entry_builders.h"

#include "engine/view/drawprim.h"
#include "engine/view/scene2d.h"

#include <cmath>
#include <vector>

namespace {

constexpr uint8_t kOutlineClass = 3;

int32_t RoundToInt(double v) {
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return int32_t(std::lround(v));
}

// The object's plan outline: its own 2D points when it has any, else the rectangle of its
// width and depth at its put position, turned by its angle about Z.
std::vector<POINT2D> Outline(const ENTRYGEOMETRY& g) {
    std::vector<POINT2D> out;
    if (g.points2D && g.points2DCount > 0) {
        out.assign(g.points2D, g.points2D + g.points2DCount);
        return out;
    }
    const double c = std::cos(g.angleZ), s = std::sin(g.angleZ);
    const double corners[4][2] = {
        {0, 0}, {double(g.size.x), 0}, {double(g.size.x), double(g.size.y)}, {0, double(g.size.y)}};
    for (const auto& k : corners)
        out.push_back({RoundToInt(g.position.x + k[0] * c - k[1] * s),
                       RoundToInt(g.position.y + k[0] * s + k[1] * c)});
    return out;
}

// A wall's plan outline: eight points the hosted objects are measured on. 0 and 1 are the
// start of the reference face (local y 0), 2 to 5 run along the other face (y = depth) from
// its start to its end corner, 6 repeats that end corner and 7 ends the reference face. An
// end cut at an angle strictly between 0 and pi is mitred: the other face's corner moves
// along the wall by depth / tan(angle); other angles give a square end.
std::vector<POINT2D> WallOutline(const ENTRYGEOMETRY& g, const double* startAngle,
                                 const double* endAngle) {
    if (g.points2D && g.points2DCount > 0) return Outline(g);
    const double L = g.size.x, T = g.size.y;
    auto shift = [T](const double* angle) {
        const double a = angle ? *angle : 0.0;
        return a > 0 && a < M_PI ? T / std::tan(a) : 0.0;
    };
    const double x0 = shift(startAngle), x1 = L - shift(endAngle);
    const double local[8][2] = {{0, 0},
                                {0, 0},
                                {x0, T},
                                {x0 + (x1 - x0) / 3, T},
                                {x0 + 2 * (x1 - x0) / 3, T},
                                {x1, T},
                                {x1, T},
                                {L, 0}};
    const double c = std::cos(g.angleZ), s = std::sin(g.angleZ);
    std::vector<POINT2D> out;
    for (const auto& k : local)
        out.push_back({RoundToInt(g.position.x + k[0] * c - k[1] * s),
                       RoundToInt(g.position.y + k[0] * s + k[1] * c)});
    return out;
}

int PutOutline(SCENE2D* store, int n, const std::vector<POINT2D>& outline) {
    if (!store) return 0;
    if (n == store->GetEntryNb() && !store->NewEntry()) return 0;
    DRAWPRIM prim;
    prim.Init(0);
    prim.colourClass = kOutlineClass;
    prim.baseClass = kOutlineClass;
    const int32_t count = int32_t(outline.size());
    return store->PutEntryPrimitives(n, &prim, count > 0 ? 1 : 0, outline.data(), &count);
}

// Until the drawing interpreters come, the builders that need them give each object its plan
// outline as one polygon and an empty 3D entry; everything that keeps the stores is real.
struct PRODUCTIONBUILDERS final : ENTRYBUILDERS {
    int SetEntryFromBlock(SCENE2D* store, int n, CATALOG*, int, const ENTRYGEOMETRY& g, int32_t,
                          int32_t, int32_t, const uint8_t*, int) override {
        return PutOutline(store, n, Outline(g));
    }
    int SetShapeEntry(SCENE2D* store, int n, int, const ENTRYGEOMETRY& g, const void*, int, int32_t,
                      int, int) override {
        return PutOutline(store, n, Outline(g));
    }
    int SetWallEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& g, double* startAngle,
                     double* endAngle, const WALLOPENING*, int) override {
        return PutOutline(store, n, WallOutline(g, startAngle, endAngle));
    }
    int SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int count, int32_t, int32_t,
                        int, double, double) override {
        std::vector<POINT2D> p;
        if (points && count > 0) p.assign(points, points + count);
        return PutOutline(store, n, p);
    }
    int SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int count, int32_t, int32_t,
                         int) override {
        std::vector<POINT2D> p;
        if (points && count > 0) p.assign(points, points + count);
        return PutOutline(store, n, p);
    }
    int SetEmptyEntry(SCENE2D* store, int n, const ENTRYGEOMETRY&, const char*) override {
        return store && store->ResetEntry(n);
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
    int ProjectEntries3D(SCENE2D* store, int, int, int) override { return store != nullptr; }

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

    // The picture itself is drawn by the views from the file; the entry only has to exist.
    int BuildPicture2D(SCENE2D* store, int n, const char*, const uint8_t*, int,
                       const ENTRYGEOMETRY&, uint32_t) override {
        return store && store->ResetEntry(n);
    }
    int BuildPicture3D(SCENE2D* store, int n, const char*, const uint8_t*, int,
                       const ENTRYGEOMETRY&, uint32_t) override {
        return store && store->ResetEntry3D(n);
    }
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
