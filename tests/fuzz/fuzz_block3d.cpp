// Catalogue files (.cat) whose 3D drawings are built into 3D entries: every drawing (up to a
// bound) built from the catalogue read whole and from the catalogue read on demand, plain,
// mirrored, turned and scaled, cut by an outline, laid along a path in the sweep and plane
// modes, and as a block preview. The drawings' slots, packed points, block calls, lights,
// decor frames, texture frames and dimension marks all come from the file. Each store is then
// projected, its hidden faces ordered and its faces written as DXF, so that every reader of the
// parts meets what a damaged file gives.
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/block3d.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_catalog_support.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/block3d_path.h"
#include "engine/model/view/entry3d_dxf.h"
#include "engine/model/view/entry3d_hidden.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

VPOINT3D At(int x, int y, int z) {
    VPOINT3D v;
    v.Init();
    v.Set(0, 1, int16_t(x), 0, 1, int16_t(y), 0, 1, int16_t(z));
    return v;
}

PRIM3DPARAMS Blank(int kind) {
    LIST none;
    none.Create(4, k3DSlotSize);
    PRIM3DPARAMS q;
    q.Build(kind, &none);
    none.Destroy();
    return q;
}

void Add(CATALOG* c, int drawing, int kind, const PRIM3DPARAMS& q, uint8_t flagsA = 0,
         uint8_t flagsB = 0) {
    LIST slots;
    slots.Create(8, k3DSlotSize);
    q.ToList(kind, &slots);
    PRIMITIVE p;
    p.Init(uint8_t(kind));
    p.colourClass = 2;
    p.flagsA = flagsA;
    p.flagsB = flagsB;
    D2311(c, &p, &slots, drawing, -1);
    slots.Destroy();
}

// A catalogue whose 3D drawings use every kind of work the builders do: faces of each kind
// with a polygon, a hole, lines, decor, a texture frame and dimension marks; lights; block
// calls of another drawing and of itself, stretched calls; profiles along a path and over an
// outline; packed points.
void WriteBlockSeeds(const std::string& dir) {
    fuzz::WriteCatalogueSeeds(dir);
    CATALOG* c = fuzz::BlankCatalogue();
    c->Create();
    for (const char* name : {"Box", "Calls", "Profile", "Packed"})
        c->Add3DDrawing(name);
    const std::vector<VPOINT3D> face = {At(0, 0, 0), At(500, 0, 0), At(500, 0, 500),
                                        At(0, 0, 500)};
    const std::vector<VPOINT3D> hole = {At(100, 0, 100), At(200, 0, 100), At(200, 0, 200)};
    auto points = [&](int kind, const std::vector<VPOINT3D>& pts) {
        PRIM3DPARAMS q = Blank(kind);
        q.points = pts.data();
        q.pointCount = int32_t(pts.size());
        return q;
    };
    for (int kind :
         {primkind::kFace, primkind::kPolygon, primkind::kHole, primkind::kPolyline,
          primkind::kDecor, primkind::kDimensionSegment, primkind::kHorizontalDimensionPoints,
          primkind::kVerticalDimensionPoints, primkind::kTwoSidedFace, primkind::kBillboardFace,
          primkind::kOverlayFace, primkind::kSnapInnerFace, primkind::kSnapOuterFace})
        Add(c, 0, kind, points(kind, kind == primkind::kHole ? hole : face));
    const std::vector<VPOINT3D> corners = {At(0, 0, 0), At(500, 0, 0), At(0, 0, 500)};
    Add(c, 0, primkind::kDecorFrame, points(primkind::kDecorFrame, corners));
    for (int kind : {primkind::kPointLight, primkind::kOtherLight, primkind::kSpotLight}) {
        PRIM3DPARAMS q = Blank(kind);
        q.position = At(250, -300, 400);
        q.second = At(250, 0, 0);
        Add(c, 0, kind, q);
    }
    for (int target : {0, 1}) {
        PRIM3DPARAMS q = Blank(primkind::kCall3D);
        q.position = At(10, 20, 30);
        q.dimension = At(300, 200, 100);
        q.angles[0] = 90;
        q.value = int16_t(target);
        Add(c, 1, primkind::kCall3D, q, 0x08);
    }
    PRIM3DPARAMS stretched = Blank(primkind::kCall3DBetween);
    stretched.position = At(0, 0, 0);
    stretched.second = At(1000, 1000, 0);
    stretched.dimension = At(1, 50, 50);
    stretched.value = 0;
    Add(c, 1, primkind::kCall3DBetween, stretched);
    const std::vector<VPOINT3D> path = {At(0, 0, 0), At(2000, 0, 0), At(2000, 1000, 0),
                                        At(0, 1000, 0)};
    for (int kind : {primkind::kProfileAlongPath, primkind::kProfileAroundOutline}) {
        PRIM3DPARAMS q = points(kind, path);
        q.position = At(0, 0, 0);
        q.dimension = At(1000, 50, 40);
        q.value = 0;
        Add(c, 2, kind, q);
    }
    Add(c, 3, primkind::kFace, points(primkind::kFace, face), 0, kPrimPacked);
    fuzz::SeedCatalogue(dir, c, "blocks3d", {11, 35});
    fuzz::FreeCatalogue(c);
}

// Projects the store, orders its faces and writes them as DXF.
void Use(SCENE2D* s) {
    s->flags |= kStoreProjectionOld;
    s->Observe(HDC(0), nullptr);
    orvex::SortHiddenFaces(s, HWND(0), nullptr);
    const std::string out = fuzz::Eng("out.dxf");
    HFILE h = _lcreat(out.c_str(), 0);
    if (h != HFILE_ERROR) {
        orvex::WriteEntries3DDxf(s, 0, s->GetEntry3DNb(), h);
        _lclose(h);
    }
}

void BuildAll(const CATALOG* c, HFILE file, SCENE2D* s) {
    static const POINT3D outline[5] = {
        {0, 0, 0, 0}, {0, 400, 0, 0}, {700, 400, 0, 0}, {700, 0, 0, 0}, {0, 0, 0, 0}};
    const double scale = 0.5;
    const int count = c->UseList(kCatListDrawings3D)->count;
    for (int d = 0; d < count && d < 16; ++d) {
        for (uint32_t flags : {0u, 0x30u, 0x46u, 0x200000u, 0x18008u}) {
            s->Clear();
            if (!s->NewEntry3D()) return;
            orvex::BuildEntry3D(s,
                                {.catalog = c,
                                 .file = file,
                                 .drawing = d,
                                 .primitiveIndex = flags == 0x46u ? 1 : -1,
                                 .position = POINT3D{100, -50, 20, 0},
                                 .size = POINT3D{600, 580, 720, 0},
                                 .a1 = flags ? 0.7 : 0.0,
                                 .a2 = flags == 0x30u ? 0.3 : 0.0,
                                 .outline = flags == 0x200000u ? outline : nullptr,
                                 .outlineCount = 5,
                                 .scale = flags == 0x18008u ? &scale : nullptr,
                                 .colourClass = 1,
                                 .texture = 3,
                                 .intensityOffset = 10,
                                 .buildFlags = flags},
                                nullptr);
            Use(s);
        }
        for (uint32_t flags : {0x100u, 0x200u, 0x8900u}) {
            s->Clear();
            if (!s->NewEntry3D()) return;
            const POINT3D position{0, 0, 0, 0}, size{400, 60, 40, 0};
            const double angles[3] = {0.2, 0, 0};
            orvex::BuildEntry3DAlongPath(s, {.catalog = c,
                                             .file = file,
                                             .drawing = d,
                                             .position = position,
                                             .size = size,
                                             .a1 = angles[0],
                                             .outline = outline,
                                             .outlineCount = 5,
                                             .colourClass = 1,
                                             .texture = 3,
                                             .buildFlags = flags});
            Use(s);
        }
        uint8_t record[kBlockPlacementSize] = {};
        const int16_t drawing = int16_t(d);
        const POINT3D size{600, 580, 720, 0};
        const int32_t decor = -1;
        std::memcpy(record + kPlacementDrawing, &drawing, sizeof drawing);
        std::memcpy(record + kPlacementSize, &size, sizeof size);
        std::memcpy(record + kPlacementDecor, &decor, sizeof decor);
        s->Clear();
        POINT2D corners[8];
        orvex::BuildBlockPreview3D(s, c, file, record, 1, -1, 0, 0x0302, corners);
    }
}

} // namespace

ORVEX_FUZZ_INIT(WriteBlockSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.cat"), data, size);
    const std::string path = fuzz::Eng("in.cat");
    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    if (!s) return 0;
    s->Create(uint16_t(kStore3D));
    s->unitFactor = 1.0;
    {
        CATALOG* c = fuzz::BlankCatalogue();
        if (D2003(c, path.c_str()) == 1) BuildAll(c, 0, s);
        fuzz::FreeCatalogue(c);
    }
    {
        CATALOG* c = fuzz::BlankCatalogue();
        HFILE h = c->OpenOnDemand(path.c_str(), 1);
        if (h > 0) {
            BuildAll(c, h, s);
            c->CloseOnDemand(&h);
        }
        fuzz::FreeCatalogue(c);
    }
    s->Destroy();
    std::free(s);
    return 0;
}
