#include "tools/demo/demo_builder.h"

#include "engine/base/list.h"
#include "engine/base/material.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_decors.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_families.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/geometry/primitive.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace demo {

namespace {

void Copy(char* to, size_t size, const char* text) {
    std::memset(to, 0, size);
    std::snprintf(to, size, "%s", text ? text : "");
}

// A price in hundredths as the price texts take it.
std::string PriceText(int32_t price) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", price / 100, price % 100);
    return text;
}

// The geometry set of the decor drawings, which the decor items of blocks and the handles
// name.
constexpr int kDecorSet = 2;

VPOINT2D Point2D(int xn, int xd, int yn, int yd) {
    return DrawingPoint(xn, xd, 0, yn, yd, 0);
}

// A point at shares x, y (of the depth, moved by dy units) and z of the three sizes.
VPOINT3D Point3DAt(int x, int y, int dy, int z) {
    VPOINT3D p;
    p.Init();
    p.Set(int16_t(x), 1, 0, int16_t(y), 1, int16_t(dy), int16_t(z), 1, 0);
    return p;
}

VPOINT3D Point3D(int x, int y, int z) {
    VPOINT3D p;
    p.Init();
    p.Set(int16_t(x), 1, 0, int16_t(y), 1, 0, int16_t(z), 1, 0);
    return p;
}

} // namespace

VPOINT2D DrawingPoint(int xn, int xd, int dx, int yn, int yd, int dy) {
    VPOINT2D p;
    p.Init();
    p.Set(int16_t(xn), int16_t(xd), int16_t(dx), int16_t(yn), int16_t(yd), int16_t(dy));
    return p;
}

CatalogueBuilder::CatalogueBuilder() {
    cat_ = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!cat_ || !cat_->Create()) error_ = "the catalogue record could not be created";
}

CatalogueBuilder::~CatalogueBuilder() {
    if (cat_) {
        cat_->Destroy();
        std::free(cat_);
    }
}

bool CatalogueBuilder::Check(int ok, const std::string& what) {
    if (!ok && error_.empty()) error_ = what + " failed";
    return ok != 0;
}

void CatalogueBuilder::Property(int id, const char* text) {
    if (Ok()) Check(cat_->SetInfo(id, text), "property " + std::to_string(id));
}

int CatalogueBuilder::Category(const char* name, const char* code) {
    if (!Ok()) return -1;
    CATEGORY rec;
    rec.Init();
    Copy(rec.name, sizeof rec.name, name);
    rec.SetCode(code);
    if (!Check(cat_->InsertItemInCluster(5, &rec, 0, -1), std::string("category ") + code))
        return -1;
    return cat_->UseList(kCatListCategories)->count - 1;
}

int CatalogueBuilder::Block(int category, const char* name, const BlockSpec& spec) {
    if (!Ok()) return -1;
    BLOCK b;
    b.Init();
    b.kind = spec.kind;
    b.flags = spec.flags;
    b.installation = spec.installation;
    b.altitude = spec.altitude;
    b.drawing2D = int16_t(spec.drawing2D);
    b.drawing3D = int16_t(spec.drawing3D);
    b.texture1 = int16_t(spec.texture);
    b.finishTypes[0] = int16_t(spec.finishType);
    b.linearType = spec.linearType;
    b.linearType2 = spec.contourCode;
    b.nolin = spec.carriedContours;
    b.dimensionCodes[2] = spec.frontOverhang;
    b.dimensionCodes[3] = spec.sideOverhang;
    b.maxWidth = spec.maxWidth;
    b.family = int16_t(spec.family);
    b.layer = spec.layer;
    b.flags3 = spec.flags3;
    b.pricing = spec.pricing;
    if (spec.subKind >= 0) b.subKind = uint8_t(spec.subKind);
    // A block of a family takes its flags and finish types as the catalogue editor gives them.
    if (spec.family >= 0) cat_->ApplyFamily(&b);
    b.SetCode(spec.code);
    char nameRecord[32] = {};
    Copy(nameRecord, sizeof nameRecord, name);
    const int rank = cat_->UseVList(kCatListBlocks)->GetClusterNb(category, 0);
    if (!Check(D2041(cat_, nameRecord, &b, nullptr, category, rank),
               std::string("block ") + spec.code))
        return -1;
    return rank;
}

int CatalogueBuilder::BlockRank(int category, int rank) const {
    return CATALOG_BlockRank(cat_, category, rank);
}

void CatalogueBuilder::Elements(int category, int rank, const char* prefix, const Widths& w,
                                int32_t (*price)(int width)) {
    for (int width = w.from; Ok() && width <= w.to; width += w.step) {
        char reference[32];
        std::snprintf(reference, sizeof reference, "%s%03d", prefix, width / 10);
        Element(category, rank, reference, width, w.depth, w.height, price ? price(width) : 0);
    }
}

void CatalogueBuilder::Element(int category, int rank, const char* reference, int width, int depth,
                               int height, int32_t price) {
    if (!Ok()) return;
    ELEMENT e;
    e.Init();
    e.SetReference(reference);
    e.width = int16_t(width);
    e.depth = int16_t(depth);
    e.height = int16_t(height);
    e.price = price;
    Check(D2050(cat_, &e, category, rank), std::string("element ") + reference);
}

void CatalogueBuilder::VariantPrice(int category, int rank, int index, int variant, int32_t price) {
    if (!Ok()) return;
    const int element = cat_->GetElementRank(category, rank, index, 0);
    Check(element >= 0 && cat_->SetElementPriceText(element, variant, kPriceFieldPrice,
                                                    PriceText(price).c_str()),
          "price of element " + std::to_string(element) + " in variant " + std::to_string(variant));
}

void CatalogueBuilder::Script(int category, int rank, const char* script) {
    if (!Ok()) return;
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    const int block = BlockRank(category, rank);
    const int ok = block >= 0 && text.AddString(script) &&
                   cat_->SetItemText(&text, kCatListBlocks, block, kCellScript);
    text.Destroy();
    Check(ok, std::string("script ") + script);
}

void CatalogueBuilder::LinkedComponent(int category, int rank, const char* call) {
    if (!Ok()) return;
    // The call read as a script reads it, then made the block's component as the catalogue
    // makes one from a call: a call that names its catalogue is left out of a script's
    // expansion, its component is added as it stands.
    LSBLOCKCALL calls;
    calls.Create();
    const int block = BlockRank(category, rank);
    BLOCK parent;
    COMPONENT component;
    int ok = block >= 0 && calls.Set(cat_, 1, call) && calls.Count() == 1 &&
             calls.Call(0)->HasCategoryLink() &&
             cat_->UseList(kCatListBlocks)->GetItem(&parent, block, 0);
    ok = ok && cat_->ComponentFromCall(calls.Call(0), &component, 0, category, rank, &parent) &&
         D2080(cat_, &component, category, rank);
    calls.Destroy();
    Check(ok, std::string("component ") + call);
}

int CatalogueBuilder::Plan(const char* name, int symbol, int ellipses, int colourClass) {
    if (!Ok() || !Check(cat_->Add2DDrawing(name), std::string("2D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kGeometryListBase)->count - 1;
    const VPOINT2D outline[4] = {Point2D(0, 1, 0, 1), Point2D(1, 1, 0, 1), Point2D(1, 1, 1, 1),
                                 Point2D(0, 1, 1, 1)};
    // Colour class 0 keeps the symbol's own texture whatever the object's finishes: the plan
    // shows each article in the colours of its kind, outlined by the texture's pen.
    Check(cat_->Build2DPrimitive(0, drawing, primkind::kPolygon, 0, colourClass, symbol, nullptr,
                                 nullptr, outline, 4),
          std::string("outline of ") + name);
    for (int i = 0; Ok() && i < ellipses; ++i) {
        const VPOINT2D centre = Point2D(2 * i + 1, 2 * ellipses, 1, 2);
        const VPOINT2D size = Point2D(2, 3 * ellipses, 1, 2);
        Check(cat_->Build2DPrimitive(0, drawing, primkind::kEllipse, 0, 0, symbol, &centre, &size,
                                     nullptr, 0),
              std::string("ellipse of ") + name);
    }
    return Ok() ? drawing : -1;
}

void CatalogueBuilder::PlanShape(int drawing, int kind, int symbol,
                                 const std::vector<VPOINT2D>& points) {
    if (!Ok()) return;
    const VPOINT2D* p = points.data();
    const bool ellipse = kind == primkind::kEllipse;
    Check(drawing >= 0 && (!ellipse || points.size() == 2) &&
              cat_->Build2DPrimitive(0, drawing, kind, 0, 0, symbol, ellipse ? &p[0] : nullptr,
                                     ellipse ? &p[1] : nullptr, ellipse ? nullptr : p,
                                     ellipse ? 0 : int(points.size())),
          "shape of plan drawing " + std::to_string(drawing));
}

int CatalogueBuilder::DoorPlan(const char* name, int symbol) {
    const int drawing = Plan(name, symbol);
    // Both axes shares of the width: the leaf is as long as the door is wide.
    auto across = [](int xn, int xd, int yn, int yd) {
        VPOINT2D p = DrawingPoint(xn, xd, 0, yn, yd, 0);
        p.flags = uint16_t((p.flags & ~(kVpXFromP | kVpYFromP)) | kVpXFromL | kVpYFromL);
        return p;
    };
    PlanShape(drawing, primkind::kPolyline, symbol, {across(0, 1, 0, 1), across(0, 1, -1, 1)});
    constexpr int kSteps = 12;
    std::vector<VPOINT2D> arc;
    for (int k = 0; k <= kSteps; ++k) {
        const double a = M_PI / 2 * k / kSteps;
        arc.push_back(across(int(std::lround(1000 * std::cos(a))), 1000,
                             -int(std::lround(1000 * std::sin(a))), 1000));
    }
    PlanShape(drawing, primkind::kPolyline, symbol, arc);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::WindowPlan(const char* name, int symbol) {
    const int drawing = Plan(name, symbol);
    for (const int y : {38, 62})
        PlanShape(drawing, primkind::kPolyline, symbol,
                  {DrawingPoint(0, 1, 0, y, 100, 0), DrawingPoint(1, 1, 0, y, 100, 0)});
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::Box(const char* name, int colourClass, int texture) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    PRIMITIVE face;
    face.Init(primkind::kFace);
    face.texture = int16_t(texture);
    face.colourClass = uint8_t(colourClass);
    const VPOINT3D base[5] = {Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 1, 0),
                              Point3D(0, 1, 0), Point3D(0, 0, 0)};
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    const int added = points.AddItems(base, 5) && D2311(cat_, &face, &points, drawing, -1);
    points.Destroy();
    const VPOINT3D up = Point3D(0, 0, 1);
    Check(added && cat_->ExtrudeFace(drawing, 0, &up), std::string("box ") + name);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::OpeningBox(const char* name) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    // The front, wound like the box's faces (clockwise seen from outside), an open ring of
    // four points so that a wall takes a door's outline as a run of its own outline.
    const int xz[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    auto at = [&xz](int k, int y) { return Point3D(xz[k][0], y, xz[k][1]); };
    std::vector<std::vector<VPOINT3D>> faces;
    faces.push_back({at(0, 0), at(1, 0), at(2, 0), at(3, 0)});
    faces.push_back({at(3, 1), at(2, 1), at(1, 1), at(0, 1)});
    for (int e = 0; e < 4; ++e)
        faces.push_back({at(e, 0), at(e, 1), at((e + 1) % 4, 1), at((e + 1) % 4, 0)});
    PRIMITIVE face;
    face.Init(primkind::kFace);
    face.texture = -1;
    face.colourClass = 1;
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    int added = 1;
    for (const auto& f : faces) {
        points.Clear();
        added = added && points.AddItems(f.data(), int(f.size())) &&
                D2311(cat_, &face, &points, drawing, -1);
    }
    points.Destroy();
    Check(added, std::string("opening ") + name);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::OpeningFrame(const char* name, int reveal, int16_t leaf) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    // Corners of the opening's front (x along the width, z up), at a depth given as a share
    // of the wall's thickness moved by some units.
    const int xz[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    auto at = [&xz](int k, int yn, int yd, int dy) {
        VPOINT3D p;
        p.Init();
        p.Set(int16_t(xz[k][0]), 1, 0, int16_t(yn), int16_t(yd), int16_t(dy), int16_t(xz[k][1]), 1,
              0);
        return p;
    };
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    int added = 1;
    auto add = [&](uint8_t kind, uint8_t colourClass, int texture,
                   std::initializer_list<VPOINT3D> ring) {
        PRIMITIVE p;
        p.Init(kind);
        p.texture = int16_t(texture);
        p.colourClass = colourClass;
        points.Clear();
        added = added && points.AddItems(ring.begin(), int(ring.size())) &&
                D2311(cat_, &p, &points, drawing, -1);
    };
    // The outlines the wall cuts out, wound like a box's faces (clockwise seen from outside),
    // open rings of four points: snap point runs, which no view draws and no renderer takes,
    // so that the opening shows through where a face would close it.
    add(primkind::kSnapInnerFace, 1, -1,
        {at(0, 0, 1, 0), at(1, 0, 1, 0), at(2, 0, 1, 0), at(3, 0, 1, 0)});
    add(primkind::kSnapInnerFace, 1, -1,
        {at(3, 1, 1, 0), at(2, 1, 1, 0), at(1, 1, 1, 0), at(0, 1, 1, 0)});
    // The reveals: the sides, the head and the sill of the hole through the wall.
    for (int e = 0; e < 4; ++e)
        add(primkind::kTwoSidedFace, 0, reveal,
            {at(e, 0, 1, 0), at(e, 1, 1, 0), at((e + 1) % 4, 1, 1, 0), at((e + 1) % 4, 0, 1, 0)});
    if (leaf <= 0) {
        // The pane across the middle of the wall.
        add(primkind::kTwoSidedFace, 1, -1,
            {at(0, 1, 2, 0), at(1, 1, 2, 0), at(2, 1, 2, 0), at(3, 1, 2, 0)});
    } else {
        // The leaf: a slab across the middle of the wall, its faces wound outwards.
        const int h = leaf / 2, f = -h, b = leaf - h;
        add(primkind::kFace, 1, -1,
            {at(0, 1, 2, f), at(1, 1, 2, f), at(2, 1, 2, f), at(3, 1, 2, f)});
        add(primkind::kFace, 1, -1,
            {at(3, 1, 2, b), at(2, 1, 2, b), at(1, 1, 2, b), at(0, 1, 2, b)});
        for (int e = 0; e < 4; ++e)
            add(primkind::kFace, 1, -1,
                {at(e, 1, 2, f), at(e, 1, 2, b), at((e + 1) % 4, 1, 2, b),
                 at((e + 1) % 4, 1, 2, f)});
    }
    points.Destroy();
    Check(added, std::string("opening ") + name);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::ApplianceTop(const char* name, int texture, int16_t rim,
                                   const std::vector<VPOINT2D>& body,
                                   const std::vector<std::vector<VPOINT2D>>& marks) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    int added = body.size() == 4;
    auto at = [](const VPOINT2D& xy, int16_t zn, int16_t dz) {
        VPOINT3D p;
        p.Init();
        p.Set(xy.axis[0].num, xy.axis[0].den, xy.axis[0].offset, xy.axis[1].num, xy.axis[1].den,
              xy.axis[1].offset, zn, 1, dz);
        return p;
    };
    // A slab over four corners (given as the box's base is) from one height to another: its
    // bottom, its top, then its sides, wound as the box's faces.
    auto slab = [&](const std::vector<VPOINT2D>& c, int16_t zn0, int16_t dz0, int16_t zn1,
                    int16_t dz1) {
        std::vector<std::vector<VPOINT3D>> faces;
        faces.push_back(
            {at(c[0], zn0, dz0), at(c[1], zn0, dz0), at(c[2], zn0, dz0), at(c[3], zn0, dz0)});
        faces.push_back(
            {at(c[3], zn1, dz1), at(c[2], zn1, dz1), at(c[1], zn1, dz1), at(c[0], zn1, dz1)});
        for (size_t e = 0; e < 4; ++e)
            faces.push_back({at(c[e], zn0, dz0), at(c[e], zn1, dz1), at(c[(e + 1) % 4], zn1, dz1),
                             at(c[(e + 1) % 4], zn0, dz0)});
        PRIMITIVE face;
        face.Init(primkind::kFace);
        face.texture = -1;
        face.colourClass = 1;
        for (const auto& f : faces) {
            points.Clear();
            added = added && points.AddItems(f.data(), int(f.size())) &&
                    D2311(cat_, &face, &points, drawing, -1);
        }
    };
    if (added) {
        // The rim over the whole article, resting on the worktop; the body under it, down to
        // the article's bottom, only where the unit below has room for it.
        const std::vector<VPOINT2D> whole = {
            DrawingPoint(0, 1, 0, 0, 1, 0), DrawingPoint(1, 1, 0, 0, 1, 0),
            DrawingPoint(1, 1, 0, 1, 1, 0), DrawingPoint(0, 1, 0, 1, 1, 0)};
        slab(whole, 1, int16_t(-rim), 1, 0);
        slab(body, 0, 0, 1, int16_t(-rim));
    }
    for (const std::vector<VPOINT2D>& mark : marks) {
        // Wound as the box's top, clockwise seen from above: the outline is given the other
        // way round.
        points.Clear();
        for (auto it = mark.rbegin(); it != mark.rend(); ++it) {
            VPOINT3D p;
            p.Init();
            p.Set(it->axis[0].num, it->axis[0].den, it->axis[0].offset, it->axis[1].num,
                  it->axis[1].den, it->axis[1].offset, 1, 1, 1);
            added = added && points.AddItem(&p);
        }
        PRIMITIVE face;
        face.Init(primkind::kFace);
        face.texture = int16_t(texture);
        face.colourClass = 0;
        added = added && D2311(cat_, &face, &points, drawing, -1);
    }
    points.Destroy();
    Check(added, std::string("appliance top ") + name);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::HandleBox(const char* name, int colourClass, int16_t height) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    // A call on a door's decor lays the drawing's x along the door's width, its y up the door
    // and its z into the door: the handle stands on the negative side of z, in front of the
    // door. Its place is its centre.
    auto at = [](int x, int y, int z) {
        VPOINT3D p;
        p.Init();
        p.Set(int16_t(x), 2, 0, int16_t(y), 2, 0, int16_t(z), 1, 0);
        return p;
    };
    PRIMITIVE face;
    face.Init(primkind::kFace);
    face.texture = -1;
    face.colourClass = uint8_t(colourClass);
    const VPOINT3D base[5] = {at(-1, -1, -1), at(1, -1, -1), at(1, 1, -1), at(-1, 1, -1),
                              at(-1, -1, -1)};
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    const int added = points.AddItems(base, 5) && D2311(cat_, &face, &points, drawing, -1);
    points.Destroy();
    const VPOINT3D up = Point3D(0, 0, 1);
    Check(added && cat_->ExtrudeFace(drawing, 0, &up), std::string("handle ") + name);
    // The drawing's height is how far the handle stands out.
    auto* record = static_cast<uint8_t*>(cat_->UseList(kCatListDrawings3D)->UseItem(drawing));
    if (Check(record != nullptr, std::string("handle ") + name))
        std::memcpy(record + 29, &height, sizeof height);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::DoorBox(const char* name, int carcass) {
    // The carcass finish colours this class; its own texture stands while none is chosen.
    constexpr int kCarcassClass = 20;
    const int drawing = Box(name, kCarcassClass, carcass);
    if (drawing < 0) return -1;
    AddDoor(drawing, name, true);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::HousingBox(const char* name, int carcass, int16_t low, int16_t high,
                                  int16_t recess) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    // A point at shares x, y and z of the three sizes, moved by dy units across and dz up.
    auto at = [](int x, int y, int16_t dy, int z, int16_t dz) {
        VPOINT3D p;
        p.Init();
        p.Set(int16_t(x), 1, 0, int16_t(y), 1, dy, int16_t(z), 1, dz);
        return p;
    };
    // The carcass: the box of DoorBox, whole but for its front across the opening, which
    // stands `recess` units back (the housing's inside) with the opening's bottom and top
    // between. Each face wound clockwise seen from outside, as an extruded box's are.
    constexpr int kCarcassClass = 20;
    PRIMITIVE face;
    face.Init(primkind::kFace);
    face.texture = int16_t(carcass);
    face.colourClass = kCarcassClass;
    const int16_t in = int16_t(-recess);
    const std::vector<std::vector<VPOINT3D>> faces = {
        // bottom, top, back, left, right
        {at(0, 0, 0, 0, 0), at(1, 0, 0, 0, 0), at(1, 1, 0, 0, 0), at(0, 1, 0, 0, 0)},
        {at(0, 0, 0, 1, 0), at(0, 1, 0, 1, 0), at(1, 1, 0, 1, 0), at(1, 0, 0, 1, 0)},
        {at(0, 0, 0, 0, 0), at(0, 0, 0, 1, 0), at(1, 0, 0, 1, 0), at(1, 0, 0, 0, 0)},
        {at(0, 0, 0, 0, 0), at(0, 1, 0, 0, 0), at(0, 1, 0, 1, 0), at(0, 0, 0, 1, 0)},
        {at(1, 0, 0, 0, 0), at(1, 0, 0, 1, 0), at(1, 1, 0, 1, 0), at(1, 1, 0, 0, 0)},
        // the front below the opening, the inside across it, the front above it
        {at(1, 1, 0, 0, 0), at(1, 1, 0, 0, low), at(0, 1, 0, 0, low), at(0, 1, 0, 0, 0)},
        {at(1, 1, in, 0, low), at(1, 1, in, 0, high), at(0, 1, in, 0, high), at(0, 1, in, 0, low)},
        {at(1, 1, 0, 0, high), at(1, 1, 0, 1, 0), at(0, 1, 0, 1, 0), at(0, 1, 0, 0, high)},
        // the opening's bottom, facing up, and its top, facing down
        {at(0, 1, in, 0, low), at(0, 1, 0, 0, low), at(1, 1, 0, 0, low), at(1, 1, in, 0, low)},
        {at(0, 1, in, 0, high), at(1, 1, in, 0, high), at(1, 1, 0, 0, high), at(0, 1, 0, 0, high)}};
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    int added = 1;
    for (const std::vector<VPOINT3D>& f : faces) {
        points.Clear();
        added = added && points.AddItems(f.data(), int(f.size())) && points.AddItem(&f.front()) &&
                D2311(cat_, &face, &points, drawing, -1);
    }
    // The door panels below and above the opening, 1 unit in front of the unit's front, wound
    // as DoorBox's, each with its decor position (the lower door's, then the upper one's).
    PRIMITIVE panel;
    panel.Init(primkind::kFace);
    panel.texture = -1;
    panel.colourClass = 1;
    PRIMITIVE position;
    position.Init(primkind::kDecor);
    position.texture = -1;
    position.colourClass = 1;
    struct Span {
        int bottom;
        int16_t bottomUp;
        int top;
        int16_t topUp;
    };
    for (const Span& d : {Span{0, 0, 0, low}, Span{0, high, 1, 0}}) {
        const VPOINT3D corners[5] = {at(0, 1, 1, d.bottom, d.bottomUp), at(1, 1, 1, d.bottom, d.bottomUp),
                                     at(1, 1, 1, d.top, d.topUp), at(0, 1, 1, d.top, d.topUp),
                                     at(0, 1, 1, d.bottom, d.bottomUp)};
        points.Clear();
        added = added && points.AddItems(corners, 5) && D2311(cat_, &panel, &points, drawing, -1);
        const VPOINT3D frame[3] = {at(0, 1, 1, d.bottom, d.bottomUp),
                                   at(1, 1, 1, d.bottom, d.bottomUp), at(0, 1, 1, d.top, d.topUp)};
        points.Clear();
        added = added && points.AddItems(frame, 3) && D2311(cat_, &position, &points, drawing, -1);
    }
    PRIMITIVE measure;
    measure.Init(primkind::kDimensionSegment);
    measure.texture = -1;
    measure.colourClass = 1;
    const VPOINT3D width[2] = {Point3DAt(0, 1, 1, 0), Point3DAt(1, 1, 1, 0)};
    points.Clear();
    added = added && points.AddItems(width, 2) && D2311(cat_, &measure, &points, drawing, -1);
    points.Destroy();
    Check(added, std::string("housing ") + name);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::DoorPanel(const char* name) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    AddDoor(drawing, name, false);
    return Ok() ? drawing : -1;
}

void CatalogueBuilder::AddDoor(int drawing, const char* name, bool measured) {
    // The door: a panel 1 unit in front of the box's front face (y = depth), wound like the
    // box's faces, then the decor position that lays the door front on it.
    PRIMITIVE panel;
    panel.Init(primkind::kFace);
    panel.texture = -1;
    panel.colourClass = 1;
    const VPOINT3D corners[5] = {Point3DAt(0, 1, 1, 0), Point3DAt(1, 1, 1, 0),
                                 Point3DAt(1, 1, 1, 1), Point3DAt(0, 1, 1, 1),
                                 Point3DAt(0, 1, 1, 0)};
    PRIMITIVE position;
    position.Init(primkind::kDecor);
    position.texture = -1;
    position.colourClass = 1;
    const VPOINT3D frame[3] = {Point3DAt(0, 1, 1, 0), Point3DAt(1, 1, 1, 0),
                               Point3DAt(0, 1, 1, 1)};
    // The width the elevation's automatic dimensions measure: the door's bottom edge.
    PRIMITIVE measure;
    measure.Init(primkind::kDimensionSegment);
    measure.texture = -1;
    measure.colourClass = 1;
    const VPOINT3D width[2] = {Point3DAt(0, 1, 1, 0), Point3DAt(1, 1, 1, 0)};
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    int added = points.AddItems(corners, 5) && D2311(cat_, &panel, &points, drawing, -1);
    points.Clear();
    added = added && points.AddItems(frame, 3) && D2311(cat_, &position, &points, drawing, -1);
    if (measured) {
        points.Clear();
        added = added && points.AddItems(width, 2) && D2311(cat_, &measure, &points, drawing, -1);
    }
    points.Destroy();
    Check(added, std::string("door of ") + name);
}

void CatalogueBuilder::HeightMarks(int drawing, int16_t aboveTop) {
    if (!Ok()) return;
    PRIMITIVE marks;
    marks.Init(primkind::kVerticalDimensionPoints);
    marks.texture = -1;
    marks.colourClass = 1;
    VPOINT3D top;
    top.Init();
    top.Set(0, 1, 0, 1, 1, 1, 1, 1, aboveTop);
    const VPOINT3D heights[2] = {Point3DAt(0, 1, 1, 0), top};
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    const int added = points.AddItems(heights, 2) && D2311(cat_, &marks, &points, drawing, -1);
    points.Destroy();
    Check(drawing >= 0 && added, "height marks of 3D drawing " + std::to_string(drawing));
}

int CatalogueBuilder::DecorDrawing(const char* name) {
    if (!Ok()) return -1;
    uint8_t record[k2DDrawingSize] = {};
    Copy(reinterpret_cast<char*>(record), 25, name);
    if (!Check(D2150(cat_, record, kDecorSet), std::string("decor drawing ") + name)) return -1;
    return cat_->Get2DDrawingNb(kDecorSet, 0) - 1;
}

void CatalogueBuilder::DecorShape(int drawing, int kind, int colourClass, int texture,
                                  std::initializer_list<VPOINT2D> points) {
    if (!Ok()) return;
    Check(drawing >= 0 && cat_->Build2DPrimitive(kDecorSet, drawing, kind, 0, colourClass,
                                                 texture, nullptr, nullptr, points.begin(),
                                                 int(points.size())),
          "shape of decor drawing " + std::to_string(drawing));
}

void CatalogueBuilder::DecorHandle(int drawing, const VPOINT2D& at) {
    if (!Ok()) return;
    Check(drawing >= 0 && cat_->Build2DPrimitive(kDecorSet, drawing, primkind::kHandle, 0, 0, -1,
                                                 &at, nullptr, nullptr, 0),
          "handle of decor drawing " + std::to_string(drawing));
}

void CatalogueBuilder::Decor(int category, int rank, int position, int drawing) {
    if (!Ok()) return;
    const DECORITEM item{int16_t(position), int16_t(kDecorSet), int16_t(drawing), 0};
    Check(D2060(cat_, &item, category, rank), "decor of a block");
}

namespace {

// A material of a colour: pen and brush solid, the renderers' colour the brush's.
int AddTexture(CATALOG* cat, const char* name, const char* picture, uint32_t fill,
               uint32_t outline) {
    MATERIAL material;
    material.Init();
    Copy(material.name, sizeof material.name, name);
    material.pen.style = 0; // solid
    material.pen.color = outline;
    material.brush.color = fill;
    MATERIALEX render;
    render.Init();
    Copy(render.picture, sizeof render.picture, picture);
    render.SetColor(0, double(fill & 0xFF) / 255, double((fill >> 8) & 0xFF) / 255,
                    double((fill >> 16) & 0xFF) / 255);
    return D2030(cat, &material, &render, nullptr, nullptr);
}

} // namespace

int CatalogueBuilder::Texture(const char* name, const char* picture, uint32_t colour) {
    if (!Ok()) return -1;
    if (!Check(AddTexture(cat_, name, picture, colour, colour), std::string("texture ") + name))
        return -1;
    return cat_->UseList(kCatListTextures)->count - 1;
}

int CatalogueBuilder::SymbolTexture(const char* name, uint32_t fill, uint32_t outline) {
    if (!Ok()) return -1;
    if (!Check(AddTexture(cat_, name, "", fill, outline), std::string("symbol texture ") + name))
        return -1;
    return cat_->UseList(kCatListTextures)->count - 1;
}

int CatalogueBuilder::OutlineTexture(const char* name, uint32_t outline, int penStyle) {
    if (!Ok()) return -1;
    MATERIAL material;
    material.Init();
    Copy(material.name, sizeof material.name, name);
    material.pen.style = uint16_t(penStyle);
    material.pen.color = outline;
    material.brush.style = 1; // hollow
    material.brush.color = outline;
    MATERIALEX render;
    render.Init();
    render.SetColor(0, double(outline & 0xFF) / 255, double((outline >> 8) & 0xFF) / 255,
                    double((outline >> 16) & 0xFF) / 255);
    if (!Check(D2030(cat_, &material, &render, nullptr, nullptr),
               std::string("symbol texture ") + name))
        return -1;
    return cat_->UseList(kCatListTextures)->count - 1;
}

int CatalogueBuilder::WorktopProfile(const char* name, int colourClass, int texture) {
    if (!Ok() || !Check(cat_->Add3DDrawing(name), std::string("3D drawing ") + name)) return -1;
    const int drawing = cat_->UseList(kCatListDrawings3D)->count - 1;
    // Each face wound like the box's: seen from the side it faces. The top and the bottom
    // come first, since the outline of the worktop takes their place; the edge stands at depth
    // 0, so that swept along each edge of the outline it is that edge's band and nothing more;
    // the ends are the caps a closed outline leaves out.
    const VPOINT3D faces[5][5] = {
        {Point3D(0, 0, 1), Point3D(0, 1, 1), Point3D(1, 1, 1), Point3D(1, 0, 1), Point3D(0, 0, 1)},
        {Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 1, 0), Point3D(0, 1, 0), Point3D(0, 0, 0)},
        {Point3D(0, 0, 0), Point3D(1, 0, 0), Point3D(1, 0, 1), Point3D(0, 0, 1), Point3D(0, 0, 0)},
        {Point3D(0, 0, 0), Point3D(0, 1, 0), Point3D(0, 1, 1), Point3D(0, 0, 1), Point3D(0, 0, 0)},
        {Point3D(1, 1, 0), Point3D(1, 0, 0), Point3D(1, 0, 1), Point3D(1, 1, 1), Point3D(1, 1, 0)},
    };
    PRIMITIVE face;
    face.Init(primkind::kFace);
    face.texture = int16_t(texture);
    face.colourClass = uint8_t(colourClass);
    LIST points;
    points.Create(8, sizeof(VPOINT3D));
    int added = 1;
    for (const auto& f : faces) {
        points.Clear();
        added = added && points.AddItems(f, 5) && D2311(cat_, &face, &points, drawing, -1);
    }
    points.Destroy();
    Check(added, std::string("worktop profile ") + name);
    return Ok() ? drawing : -1;
}

int CatalogueBuilder::ModelFinishType(const char* name, uint8_t kind,
                                      std::initializer_list<Finish> finishes) {
    if (!Ok()) return -1;
    const bool handle = IsHandleType(kind);
    LIST choices;
    choices.Create(8, sizeof(MODELCHOICE));
    for (const Finish& f : finishes) {
        MODELCHOICE m;
        m.Init(handle ? 1 : 0);
        Copy(m.name, sizeof m.name, f.name);
        Copy(m.code, sizeof m.code, f.code);
        m.flags = uint16_t(m.flags | f.flags);
        m.textures[f.slot] = int16_t(f.texture);
        m.price = f.price;
        m.decorSet = -1;
        if (handle && f.drawing >= 0) {
            // Drawn where the front's handle primitive puts it, lying along the door.
            m.flags = uint16_t(m.flags | MCF_PLACED);
            m.decorSet = kDecorSet;
            m.drawing = int16_t(f.drawing);
            m.drawingIndex = int16_t(f.drawing3D);
            m.width = f.width;
            m.height = f.height;
            m.minWidth = m.minHeight = 0;
            m.maxWidth = m.maxHeight = 32000;
        }
        choices.AddItem(&m);
    }
    OPTION head = {};
    Copy(head.name, sizeof head.name, name);
    head.kind = kind;
    // A line nobody chose takes the scene's choice, a like unit's, else the type's first
    // finish: a unit placed by its reference alone is complete and priced with its handles.
    head.flags = OPTF_CHOICE_MODE_A;
    const int ok = cat_->AddModelFinishType(&head, &choices);
    choices.Destroy();
    if (!Check(ok, std::string("model finish type ") + name)) return -1;
    return cat_->UseList(kCatListModelFinishTypes)->count - 1;
}

int CatalogueBuilder::BlockFinishType(const char* name, uint8_t kind,
                                      std::initializer_list<Finish> finishes) {
    if (!Ok()) return -1;
    LIST choices;
    choices.Create(8, sizeof(BLOCKCHOICE));
    for (const Finish& f : finishes) {
        BLOCKCHOICE b;
        b.Init();
        Copy(b.name, sizeof b.name, f.name);
        Copy(b.code, sizeof b.code, f.code);
        b.flags = uint16_t(b.flags | f.flags);
        b.textures[0] = int16_t(f.texture);
        b.price = f.price;
        choices.AddItem(&b);
    }
    OPTION head = {};
    Copy(head.name, sizeof head.name, name);
    head.kind = kind;
    const int ok = cat_->AddBlockOption(&head, &choices);
    choices.Destroy();
    if (!Check(ok, std::string("block finish type ") + name)) return -1;
    return cat_->UseList(kCatListBlockFinishTypes)->count - 1;
}

int CatalogueBuilder::Family(const char* name, const char* code, uint16_t flags) {
    if (!Ok()) return -1;
    uint8_t record[kFamilyRecordSize] = {};
    Copy(reinterpret_cast<char*>(record), 31, name);
    Copy(reinterpret_cast<char*>(record) + 31, 9, code);
    orvex::ItemPut<uint16_t>(record, 40, flags);
    LSSHORT types;
    types.Create(kLsShortStep, 2);
    const int ok = CTF1(cat_, record, &types);
    types.Destroy();
    if (!Check(ok, std::string("family ") + code)) return -1;
    return cat_->UseList(kCatListFamilies)->count - 1;
}

int CatalogueBuilder::Model(const char* name, const char* code,
                            std::initializer_list<int16_t> finishTypes) {
    if (!Ok()) return -1;
    uint8_t record[128] = {};
    Copy(reinterpret_cast<char*>(record), 31, name);
    Copy(reinterpret_cast<char*>(record) + 31, 9, code);
    for (int at = 62; at < 78; at += 2)
        orvex::ItemPut<int16_t>(record, at, -1);
    LSSHORT types;
    types.Create(kLsShortStep, 2);
    for (int16_t t : finishTypes)
        types.AddItem(&t);
    const int ok = D2100(cat_, record, nullptr, &types);
    types.Destroy();
    if (!Check(ok, std::string("model ") + code)) return -1;
    return cat_->UseList(kCatListModels)->count - 1;
}

int CatalogueBuilder::Save(const std::string& path) {
    // -1 says the file could not be created: only 1 is a written file.
    if (!Ok() || !Check(cat_->Save(path.c_str()) == 1, "writing " + path)) return 0;
    // A catalogue read from a file has every dictionary language and remembers it was read:
    // the file is written again in that form, the one the engine keeps when it saves the
    // catalogue after reading it.
    auto* read = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    int ok = read && D2003(read, path.c_str()) == 1;
    ok = ok && read->Save(path.c_str()) == 1;
    if (read) {
        read->Destroy();
        std::free(read);
    }
    return Check(ok, "writing " + path + " in its read form") ? 1 : 0;
}

} // namespace demo
