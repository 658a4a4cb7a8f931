// Catalogue files (.cat) whose 2D drawings are drawn into plan entries: every drawing of the
// three sets (up to a bound) is built from the catalogue read whole and from the catalogue read
// on demand, plain, mirrored and turned, along an outline, cut to it, and with a set list. The
// drawings' slots, packed points, block calls, tiles and mouldings all come from the file.
// Each entry built is then drawn on a small DIB section, in colour and in black and white, so
// that every renderer meets the primitives a damaged file gives.
#include "engine/draw/dc.h"
#include "engine/base/dibsection.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/drawentries.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "tests/fuzz/fuzz_catalog_support.h"
#include "engine/model/view/draw_entries.h"
#include "engine/model/view/plan_blocks.h"

#include <vector>

namespace {

VPOINT2D At(int x, int y) {
    VPOINT2D v;
    v.Init();
    v.Set(0, 1, int16_t(x), 0, 1, int16_t(y));
    return v;
}

void AddPrimitive(CATALOG* c, int set, int drawing, int kind, const PRIM2DPARAMS& q,
                  uint8_t flagsB = 0) {
    LIST slots;
    slots.Create(8, int(sizeof(VPOINT2D)));
    q.ToList(kind, &slots);
    PRIMITIVE p;
    p.Init(uint8_t(kind));
    p.colourClass = 2;
    p.flagsB = flagsB;
    D2160(c, &p, static_cast<const VPOINT2D*>(slots.UseItems()), slots.count, set, drawing);
    slots.Destroy();
}

PRIM2DPARAMS Blank(int kind) {
    LIST none;
    none.Create(4, int(sizeof(VPOINT2D)));
    PRIM2DPARAMS q;
    q.Build(kind, &none);
    none.Destroy();
    return q;
}

// A catalogue with top views that use every kind of work the builder does: a polygon with a
// hole, a polyline, snap points, a text, an arrow, an arc, a block call of another drawing and
// of itself, a tiling and a moulding.
void WritePlanSeeds(const std::string& dir) {
    fuzz::WriteCatalogueSeeds(dir);
    CATALOG* c = fuzz::BlankCatalogue();
    c->Create();
    while (c->UseList(kCatListGeometrySets)->count < 5)
        c->InsertGeometrySet(c->UseList(kCatListGeometrySets)->count);
    for (int set : {0, 0, 0, 1, 2}) {
        uint8_t rec[k2DDrawingSize] = {};
        std::snprintf(reinterpret_cast<char*>(rec), 25, "D%d", c->Get2DDrawingNb(set, 0));
        D2150(c, rec, set);
    }
    const std::vector<VPOINT2D> square = {At(0, 0), At(0, 500), At(500, 500), At(500, 0)};
    const std::vector<VPOINT2D> hole = {At(100, 100), At(100, 200), At(200, 200)};
    auto points = [&](int kind, const std::vector<VPOINT2D>& pts) {
        PRIM2DPARAMS q = Blank(kind);
        q.points = pts.data();
        q.pointCount = int32_t(pts.size());
        return q;
    };
    AddPrimitive(c, 0, 0, primkind::kPolygon, points(primkind::kPolygon, square));
    AddPrimitive(c, 0, 0, primkind::kHole, points(primkind::kHole, hole));
    AddPrimitive(c, 0, 0, primkind::kPolyline, points(primkind::kPolyline, hole));
    for (int kind : {primkind::kLeftAnchor, primkind::kRightAnchor, primkind::kRightReceiver,
                     primkind::kLeftReceiver, primkind::kEllipse, primkind::kArc, primkind::kArrow,
                     primkind::kTextBox}) {
        PRIM2DPARAMS q = Blank(kind);
        q.position = At(50, 60);
        q.second = At(300, 60);
        q.dimension = At(200, 100);
        q.angle = 30;
        q.pair2[0] = 0;
        q.pair2[1] = 270;
        q.text = "Texte";
        AddPrimitive(c, 0, 0, kind, q);
    }
    for (int target : {1, 0}) {
        PRIM2DPARAMS q = Blank(primkind::kCall2D);
        q.position = At(10, 20);
        q.dimension = At(300, 200);
        q.angle = 90;
        q.pair[0] = 0;
        q.pair[1] = int16_t(target);
        AddPrimitive(c, 0, 0, primkind::kCall2D, q);
    }
    AddPrimitive(c, 0, 1, primkind::kPolygon, points(primkind::kPolygon, square), kPrimPacked);
    for (int kind : {primkind::kTiles, primkind::kMouldingAlongPath}) {
        PRIM2DPARAMS q = points(kind, square);
        q.position = At(0, 0);
        q.dimension = At(100, 50);
        q.pair[0] = 0;
        q.pair[1] = 1;
        AddPrimitive(c, 0, 2, kind, q);
    }
    AddPrimitive(c, 1, 0, primkind::kPolygon, points(primkind::kPolygon, square));
    AddPrimitive(c, 2, 0, primkind::kPolyline, points(primkind::kPolyline, square));
    fuzz::SeedCatalogue(dir, c, "drawings", {11, 35});
    fuzz::FreeCatalogue(c);
}

// Draws the store's entries over their extent on the DC, in colour with every kind let through
// and in black and white.
void Paint(SCENE2D* s, HDC dc) {
    RECT2D world{};
    if (!s->GetEntriesRect2D(0, s->GetEntryNb(), &world, 0)) return;
    const RECT device{0, 0, 48, 48};
    const int saved = SaveDC(dc);
    DC_SetupDraw2DClipped(dc, MM_ISOTROPIC, &world, &device, 2, 2);
    for (uint32_t flags : {kDrawColour | kDrawLineCodes | kDrawLayer0 | kDrawLayer1 |
                               kDrawAnnotations | kDrawLabelBoxes | kDrawMeasureKinds,
                           kDrawLayer0 | kDrawGrey | kDrawKeepOutlines})
        orvex::DrawEntries(s, dc, 0, nullptr, nullptr, 10, nullptr, nullptr, flags, 70, 20, nullptr,
                           -1, nullptr);
    RestoreDC(dc, saved);
}

// Builds every drawing of the three sets into a fresh entry of the store, in the ways listed.
void DrawAll(const CATALOG* c, HFILE file, SCENE2D* s, HDC dc) {
    static const POINT2D outline[5] = {{0, 0}, {0, 400}, {700, 400}, {700, 0}, {0, 0}};
    static const int32_t sets[2] = {0, 1};
    const double scale = 0.5;
    for (int set = 0; set <= 2; ++set) {
        const int count = c->Get2DDrawingNb(set, file);
        for (int d = 0; d < count && d < 24; ++d)
            for (uint32_t flags :
                 {0u, uint32_t(kBuild2DMirrorX | kBuild2DMirrorY),
                  uint32_t(kBuild2DAlongOutline | kBuild2DSkipA04 | kBuild2DSkipA02),
                  uint32_t(kBuild2DOpenEnds | kBuild2DOutlineNoDepth),
                  uint32_t(kBuild2DKeepOutside)}) {
                s->Clear();
                if (!s->NewEntry()) return;
                const bool along = flags & (kBuild2DAlongOutline | kBuild2DOutlineNoDepth);
                const bool mirrored = flags == (kBuild2DMirrorX | kBuild2DMirrorY);
                const bool scaled =
                    flags == (kBuild2DAlongOutline | kBuild2DSkipA04 | kBuild2DSkipA02);
                orvex::BuildEntry2D(s,
                                    {.catalog = c,
                                     .file = file,
                                     .set = set,
                                     .drawing = d,
                                     .sets = sets,
                                     .setCount = 2,
                                     .scale = scaled ? &scale : nullptr,
                                     .colourClass = 1,
                                     .value = 3,
                                     .intensityOffset = 10,
                                     .drawFlags = flags},
                                    mirrored ? 1 : -1, nullptr, 100, -50, 600, 580,
                                    flags ? 0.7 : 0.0,
                                    along || flags == kBuild2DKeepOutside ? outline : nullptr, 5);
                Paint(s, dc);
            }
    }
}

} // namespace

ORVEX_FUZZ_INIT(WritePlanSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.cat"), data, size);
    const std::string path = fuzz::Eng("in.cat");
    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    if (!s) return 0;
    s->Create(uint16_t(kStorePlan));
    HBITMAP section = DIBSECTION_Create(48, 48);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, section);
    {
        CATALOG* c = fuzz::BlankCatalogue();
        if (D2003(c, path.c_str()) == 1) DrawAll(c, 0, s, dc);
        fuzz::FreeCatalogue(c);
    }
    {
        CATALOG* c = fuzz::BlankCatalogue();
        HFILE h = c->OpenOnDemand(path.c_str(), 1);
        if (h > 0) {
            DrawAll(c, h, s, dc);
            c->CloseOnDemand(&h);
        }
        fuzz::FreeCatalogue(c);
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(section);
    s->Destroy();
    std::free(s);
    return 0;
}
