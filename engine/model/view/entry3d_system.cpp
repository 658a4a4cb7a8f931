// 3D entries of the objects the system draws itself: shapes (texts, arrows, dimensions),
// angular and radius dimensions, picture panels; and a store's faces exported into a
// catalogue 3D drawing.
//
// Shapes and panels are built in a store of their own and put in place of entry n in one
// step, and only when the build is whole: a build that runs out of memory leaves the
// object's old entry. The dimensions rewrite the points of their own parts in place.
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/dimension_frames.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/view/entry3d_system.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

using namespace scene2d_detail;

namespace {

constexpr uint8_t kClassNone = 255;
constexpr uint8_t kClassOutline = 1;
constexpr uint8_t kClassFigure = 3;
constexpr int kPenSolid = 0;
constexpr int kBrushSolid = 0;
constexpr int kBrushHollow = 1;
constexpr int32_t kBuiltFlags = kStoreOrderOld | kStoreShadowsOld | kStoreShadowProjectionOld;
// Slots of a shape figure before its text or values: position, size, angle, second angle,
// {value, mode}.
constexpr int kShapeSlots = 5;
constexpr int kSlotBytes = int(sizeof(POINT3D));
// Panel parts: decor parts whose decor is to be built, laid on a path plane.
constexpr int32_t kPanelPartFlags = kPartPathPlane | kPartDecor;

// The primitive type of a shape's figure; -1 for none (metafiles stand only in the plan).
int ShapePrimitiveType(int shapeType) {
    if (shapeType == 6 || shapeType == 11) return -1;
    return ShapeFigureType(shapeType);
}

DRAWPRIM Primitive(uint8_t type, uint8_t colourClass) {
    DRAWPRIM p;
    p.Init(type);
    p.colourClass = colourClass;
    p.baseClass = colourClass;
    return p;
}

// A slot holding 8 bytes (a double, or two int32) over its x and y.
POINT3D BytesSlot(const void* bytes) {
    POINT3D s{0, 0, 0, 0};
    std::memcpy(&s, bytes, 8);
    return s;
}

// 3D entry n exists afterwards (appended when n is the count); false when it cannot.
bool EnsureEntry3D(SCENE2D& s, int n) {
    if (n < 0 || n > s.GetEntry3DNb()) return false;
    return n < s.GetEntry3DNb() || s.NewEntry3D();
}

// The last part of the last 3D entry with its two shape primitives (outline, then figure of
// that type); false when the entry does not end with such a part.
bool LastShapePart(const SCENE2D& s, int figureType, int* part, int* outline) {
    const int last = s.GetEntry3DNb() - 1;
    int32_t first = 0, total = 0;
    if (last < 0 || !s.GetEntry3DSpan(last, 1, &first, &total) || total <= 0) return false;
    const PARTPRIMS pp = PartPrimitives(s, first + total - 1);
    if (pp.count != 2 || pp.prims[0].type != primkind::kPolygon || pp.prims[1].type != figureType ||
        pp.first + 2 > s.points3D0.clusters.count)
        return false;
    *part = first + total - 1;
    *outline = pp.first;
    return true;
}

// Whether 3D entry n holds exactly the shape parts of a dimension: one part whose two
// primitives are the outline and the figure with its five slots. *outline is the outline's
// primitive index (its figure follows).
bool HoldsDimensionParts(const SCENE2D& s, int n, int figureType, int* part, int* outline) {
    int32_t first = 0, total = 0;
    if (n < 0 || n >= s.GetEntry3DNb() || !s.GetEntry3DSpan(n, 1, &first, &total) || total != 1)
        return false;
    const PARTPRIMS pp = PartPrimitives(s, first);
    if (pp.count != 2 || pp.prims[0].type != primkind::kPolygon || pp.prims[1].type != figureType ||
        pp.first + 2 > s.points3D0.clusters.count)
        return false;
    int32_t slots = 0;
    if (!s.points3D0.UseCluster(pp.first + 1, &slots) || slots != kShapeSlots) return false;
    *part = first;
    *outline = pp.first;
    return true;
}

// The vertical plane of a dimension: the defining points laid flat in it, their plan, and
// the two angles that turn the flat points back.
struct FlatDimension {
    POINT2D plan[3];
    int32_t height = 0;
    double az = 0.0, ax = 0.0;

    FlatDimension(const POINT3D* points, double planeAngle) {
        const POINT3DD normal{std::cos(planeAngle - M_PI / 2), std::sin(planeAngle - M_PI / 2),
                              0.0};
        POINT3D flat[3];
        POINT3D::Polygon_SetHorizontal(points, 3, flat, &az, &ax, &normal);
        POINT3D::Tab_ToPoint2D(flat, 3, plan);
        height = flat[0].z;
    }
    std::vector<POINT3D> Back(const std::vector<POINT2D>& points) const {
        std::vector<POINT3D> out(points.size());
        POINT3D::Tab_FromPoint2D(out.data(), int(out.size()), points.data(), height);
        PT312(out.data(), int(out.size()), out.data(), -az, -ax, 0.0);
        return out;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Shapes

namespace orvex {

int AddShapeParts3D(SCENE2D* store, int shapeType) {
    const int type = ShapePrimitiveType(shapeType);
    const int last = store->GetEntry3DNb() - 1;
    if (type < 0 || last < 0 || last >= store->partGroups.clusters.count) return 0;
    const int partsBefore = store->parts.GetClusterNb(last, 0);
    const int groupsBefore = store->partGroups.GetClusterNb(last, 0);
    const int32_t flagsBefore = store->flags;

    const PARTGROUP group{-1, 0, partsBefore, 1, 0};
    if (!store->partGroups.AddItemInCluster(&group, last)) return 0;
    const ENTRY3DPART part = NewPart3D(kPartElevationOnly | kPartOverlay);
    bool ok = store->AddEntry3DPart(&part, 0) != 0;
    bool partAdded = ok;
    if (ok) {
        DRAWPRIM outline = Primitive(primkind::kPolygon, kClassNone);
        if (shapeType == kShapeFormRectangle) {
            // A picture whose file is missing shows where it would be.
            outline.colourClass = outline.baseClass = kClassOutline;
            outline.SetPenAndBrush(kPenSolid, 0, kBrushHollow, 0);
        }
        const POINT3D corners[4] = {};
        ok = store->AddLastEntryPrimitive3D(&outline, corners, 4) != 0;
    }
    if (ok) {
        DRAWPRIM figure = Primitive(uint8_t(type), kClassFigure);
        figure.SetPenAndBrush(kPenSolid, 0, kBrushSolid, 0);
        const POINT3D slots[kShapeSlots] = {};
        ok = store->AddLastEntryPrimitive3D(&figure, slots, kShapeSlots) != 0;
    }
    if (ok) return 1;
    // What was added is taken back, so that the entry keeps no half shape.
    if (partAdded) store->RemoveEntry3DParts(last, partsBefore, 1);
    if (store->partGroups.GetClusterNb(last, 0) > groupsBefore)
        store->partGroups.RemoveItemInCluster(last, groupsBefore);
    store->flags = flagsBefore;
    return 0;
}

int BuildShapeEntry3D(SCENE2D* store, const SHAPE3D& shape) {
    const int shapeType = shape.shapeType, count = shape.count;
    const POINT3D *position = shape.position, *size = shape.size;
    const void* text = shape.text;
    const int32_t value = shape.value;
    const uint16_t mode = shape.mode;
    const uint32_t mirror = shape.mirror;
    const int type = ShapePrimitiveType(shapeType);
    if (type < 0 || !position || !size || count < 0 || (count > 0 && !text)) return 0;
    int part = 0, outlineIndex = 0;
    if (!LastShapePart(*store, type, &part, &outlineIndex)) return 0;
    const double a = shape.angle ? *shape.angle : 0.0;
    const double b = shape.secondAngle ? *shape.secondAngle : 0.0;

    POINT3D sized = *size;
    if (mirror & 0x10) sized.x = -sized.x;
    if (mirror & 0x20) sized.y = -sized.y;
    if (mirror & 0x40) sized.z = -sized.z;

    // The figure's slots, then its text or values from the sixth slot on.
    std::vector<uint8_t> payload;
    std::vector<POINT3D> slots;
    try {
        const auto* bytes = static_cast<const uint8_t*>(text);
        size_t slotCount = kShapeSlots;
        if (shapeType == 0) {
            // The slots follow the text as far as its terminator, never beyond the count
            // given, and always hold a terminator.
            const size_t length =
                count > 0 ? strnlen(reinterpret_cast<const char*>(bytes), size_t(count)) : 0;
            payload.assign(bytes, bytes + length);
            payload.push_back(0);
            slotCount += (payload.size() - 1) / kSlotBytes + 1;
        } else if (shapeType == 2) {
            const int32_t n = count;
            payload.resize(4 + size_t(n) * 4);
            std::memcpy(payload.data(), &n, 4);
            if (n > 0) std::memcpy(payload.data() + 4, bytes, size_t(n) * 4);
            slotCount += (size_t(n) * 4 + 3) / kSlotBytes + 1;
        }
        if (slotCount > size_t(INT32_MAX)) return 0;
        slots.assign(slotCount, POINT3D{0, 0, 0, 0});
    } catch (const std::bad_alloc&) {
        return 0;
    }
    slots[0] = *position;
    slots[1] = sized;
    slots[2] = BytesSlot(&a);
    slots[3] = BytesSlot(&b);
    slots[4] = POINT3D{value, int32_t(mode), 0, 0};
    if (!payload.empty())
        std::memcpy(reinterpret_cast<uint8_t*>(&slots[kShapeSlots]), payload.data(),
                    payload.size());

    // The outline in the shape's upright plane, turned about the vertical and placed.
    POINT2D flat[4];
    if (shapeType == 2) {
        POINT2D::Tab_SetSlantedBox(flat, 0, 0, sized.x, sized.z, b, mode);
    } else {
        // The arrow runs along the middle of its box.
        const int32_t oy = shapeType == 1 ? -(sized.z / 2) : 0;
        POINT2D::Tab_SetRotatedRect(flat, 0, 0, sized.x, sized.z, 0, oy, b);
    }
    POINT3D outline[4];
    for (int i = 0; i < 4; ++i)
        outline[i] = POINT3D{flat[i].x, 0, flat[i].y, 0};
    PT321(outline, 4, outline, position->x, position->y, position->z, a);

    if (!store->points3D0.PutCluster(outline, 4, outlineIndex)) return 0;
    if (!store->points3D0.PutCluster(slots.data(), int(slots.size()), outlineIndex + 1)) return 0;
    store->flags |= kBuiltFlags;
    return 1;
}

int SetShapeEntry3D(SCENE2D* store, int n, const SHAPE3D& shape) {
    if (ShapePrimitiveType(shape.shapeType) < 0 || !shape.position || !shape.size ||
        shape.count < 0 || (shape.count > 0 && !shape.text) || n < 0 || n > store->GetEntry3DNb())
        return 0;
    if (!EnsureEntry3D(*store, n)) return 0;
    SCENE2DSCRATCH scratch(uint16_t(kStore3D), store->unitFactor);
    if (!scratch.store || !AddShapeParts3D(scratch.store, shape.shapeType) ||
        !BuildShapeEntry3D(scratch.store, shape))
        return 0;
    if (!store->PutEntry3DFromScene2D(n, scratch.store, 0)) return 0;
    store->flags |= kBuiltFlags;
    return 1;
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Angular and radius dimensions

namespace {

// Entry n (appended when it is the count) made to hold the shape parts of a dimension when it
// does not already; the part and the outline primitive's index. false when it cannot be.
bool DimensionParts(SCENE2D& s, int n, int shapeType, int* part, int* outline) {
    const int type = ShapePrimitiveType(shapeType);
    if (n < s.GetEntry3DNb() && HoldsDimensionParts(s, n, type, part, outline)) return true;
    if (!EnsureEntry3D(s, n)) return false;
    // Built aside and put in one step: an entry emptied, or another object's, is replaced
    // whole, never written into.
    SCENE2DSCRATCH scratch(uint16_t(kStore3D), s.unitFactor);
    if (!scratch.store || !orvex::AddShapeParts3D(scratch.store, shapeType) ||
        !s.PutEntry3DFromScene2D(n, scratch.store, 0))
        return false;
    return HoldsDimensionParts(s, n, type, part, outline);
}

// The dimension's outline and figure slots written over its part's points: the outline
// resized first, so that a failure leaves both as they were.
int WriteDimension(SCENE2D& s, int n, int part, int outline, const std::vector<POINT3D>& frame,
                   const POINT3D* slots) {
    if (!s.points3D0.PutCluster(frame.data(), int(frame.size()), outline)) return 0;
    int32_t held = 0;
    auto* figure = static_cast<POINT3D*>(s.points3D0.UseCluster(outline + 1, &held));
    if (!figure || held != kShapeSlots) return 0;
    std::memcpy(figure, slots, sizeof(POINT3D) * kShapeSlots);
    auto* record = static_cast<ENTRY3DPART*>(s.parts.items.UseItem(part));
    if (record) record->flags |= kPartChanged;
    s.flags |= kBuiltFlags;
    if (INTERACTIVITY* navigation = s.UseInteractivity()) navigation->InvalidateEntries(n, 1);
    return 1;
}

} // namespace

namespace orvex {

int SetCoteArcEntry3D(SCENE2D* store, int n, double planeAngle, const POINT3D* points,
                      int32_t radius, int32_t textSize, uint16_t mode, int flags3D,
                      double* arcAngle) {
    // A plane angle that is not a number gives no plane to lay the points in.
    if (!points || !std::isfinite(planeAngle) || n < 0 || n > store->GetEntry3DNb()) return 0;
    int part = 0, outline = 0;
    if (!DimensionParts(*store, n, kShapeFormAngleDimension, &part, &outline)) return 0;

    const FlatDimension flat(points, planeAngle);
    double sweep = 0.0;
    const std::vector<POINT2D> frame2D =
        dimension_frames::AngleFrame(flat.plan, radius, flags3D, &sweep);
    if (arcAngle) *arcAngle = sweep;
    const std::vector<POINT3D> frame = flat.Back(frame2D);

    POINT3D slots[kShapeSlots] = {points[0], points[1], points[2],
                                  POINT3D{textSize, int32_t(mode), 0, 0}, POINT3D{radius, 0, 0, 0}};
    if (flags3D & 1) std::swap(slots[0], slots[2]);
    return WriteDimension(*store, n, part, outline, frame, slots);
}

int SetCoteLineEntry3D(SCENE2D* store, int n, double planeAngle, const POINT3D* points,
                       int32_t value, int32_t textSize, uint16_t mode, int) {
    // A plane angle that is not a number gives no plane to lay the points in.
    if (!points || !std::isfinite(planeAngle) || n < 0 || n > store->GetEntry3DNb()) return 0;
    int part = 0, outline = 0;
    if (!DimensionParts(*store, n, kShapeFormRadiusDimension, &part, &outline)) return 0;

    const FlatDimension flat(points, planeAngle);
    const std::vector<POINT3D> frame =
        flat.Back(dimension_frames::RadiusFrame(*store, flat.plan, value, textSize));
    const POINT3D slots[kShapeSlots] = {frame[0], frame[1], frame[2],
                                        POINT3D{textSize, int32_t(mode), 0, 0},
                                        POINT3D{value, 0, 0, 0}};
    return WriteDimension(*store, n, part, outline, frame, slots);
}

int BuildNoEntry3D(SCENE2D* store, int n, const POINT3D*, const POINT3D*, const double*) {
    // The entry keeps what it has; a new object still gets one, so that 3D entry n stays
    // object n.
    if (n < 0 || n > store->GetEntry3DNb()) return 0;
    return n == store->GetEntry3DNb() ? store->NewEntry3D() : 1;
}

// ---------------------------------------------------------------------------------------
// Picture panels

int BuildPanelEntry3D(SCENE2D* store, const PANEL3D& panel) {
    const POINT3D *position = panel.position, *size = panel.size, *outline = panel.outline;
    const int outlineCount = panel.outlineCount;
    const uint32_t mirror = panel.mirror, panelFlags = panel.panelFlags;
    const double firstAngle = panel.firstAngle, secondAngle = panel.secondAngle;
    const int last = store->GetEntry3DNb() - 1;
    if (!position || !size || outlineCount < 0 || last < 0 ||
        last >= store->partGroups.clusters.count)
        return 0;
    const bool ownOutline = (panelFlags & 0x400) && outline && outlineCount > 2;

    // The box corners, turned and placed.
    POINT3D sized = *size;
    if (mirror & 0x10) sized.x = -sized.x;
    if (mirror & 0x20) sized.y = -sized.y;
    if (mirror & 0x40) sized.z = -sized.z;
    if (ownOutline) {
        POINT3DD normal{0.0, 0.0, 1.0};
        POINT3D::Polygon_GetNormal(outline, outlineCount, &normal);
        VC_Normalize3D(&normal.x);
        // An upright outline: the panel's height runs along z.
        if (std::fabs(normal.z) < 0.5) {
            const int32_t y = sized.y;
            sized.y = sized.z;
            sized.z = y;
        }
    }
    POINT3D c[4] = {
        {0, 0, 0, 0}, {0, sized.y, sized.z, 0}, {sized.x, sized.y, sized.z, 0}, {sized.x, 0, 0, 0}};
    int parity = (panelFlags & 0x100) ? 1 : 0;
    for (uint32_t bit : {0x10u, 0x20u, 0x40u})
        if (mirror & bit) ++parity;
    if (parity & 1) PT35(c, 4, c);
    POINT3D::Tab_Rotate3Move(c, 4, c, position->x, position->y, position->z, firstAngle, 0.0,
                             secondAngle);

    // The two faces.
    std::vector<POINT3D> front = ownOutline ? std::vector<POINT3D>(outline, outline + outlineCount)
                                            : std::vector<POINT3D>(c, c + 4);
    int32_t frontFlags = (kPanelPartFlags | kPartDecorToBuild) & ~kPartBillboard;
    int32_t backFlags = (kPanelPartFlags | kPartDecorToBuild) & ~(kPartBillboard | kPartLight);
    if (panelFlags & 0x10) {
        frontFlags |= kPartBillboard;
        backFlags |= kPartBillboard;
    }
    // A one-sided panel's back is never drawn.
    if ((panelFlags & 0x10) || !(panelFlags & 8)) backFlags |= kPartLight;
    std::vector<POINT3D> back = front;
    if (!(backFlags & kPartLight)) PT35(back.data(), int(back.size()), back.data());
    POINT3D::Polygon_MoveAlongNormal(front.data(), int(front.size()), 2.0f);
    POINT3D::Polygon_MoveAlongNormal(back.data(), int(back.size()), 2.0f);

    // The texture frame: origin, end of the u axis, end of the v axis.
    static const int kFrameCorners[4][3] = {{0, 3, 1}, {3, 0, 2}, {1, 2, 0}, {2, 1, 3}};
    const int* pick = kFrameCorners[((panelFlags & 2) ? 1 : 0) + ((panelFlags & 4) ? 2 : 0)];
    const POINT3D frame[4] = {c[pick[0]], c[pick[1]], c[pick[2]], POINT3D{0, 0, 0, 0}};

    const int partsBefore = store->parts.GetClusterNb(last, 0);
    const PARTGROUP group{-1, 0, partsBefore, 2, 0};
    if (!store->partGroups.AddItemInCluster(&group, last)) return 0;
    DRAWPRIM face = Primitive(primkind::kPolygon, kClassFigure);
    const DRAWPRIM texture = Primitive(primkind::kDecorFrame, kClassOutline);
    for (int side = 0; side < 2; ++side) {
        const ENTRY3DPART part = NewPart3D(side == 0 ? frontFlags : backFlags);
        const std::vector<POINT3D>& points = side == 0 ? front : back;
        if (!store->AddEntry3DPart(&part, 0) ||
            !store->AddLastEntryPrimitive3D(&face, points.data(), int(points.size())) ||
            !store->AddLastEntryPrimitive3D(&texture, frame, 4))
            return 0;
    }
    store->flags |= kBuiltFlags;
    return 1;
}

int SetPanelEntry3D(SCENE2D* store, int n, const PANEL3D& panel) {
    if (!panel.position || !panel.size || panel.outlineCount < 0 || n < 0 ||
        n > store->GetEntry3DNb())
        return 0;
    if (!EnsureEntry3D(*store, n)) return 0;
    SCENE2DSCRATCH scratch(uint16_t(kStore3D), store->unitFactor);
    if (!scratch.store || !BuildPanelEntry3D(scratch.store, panel)) return 0;
    if (!store->PutEntry3DFromScene2D(n, scratch.store, 0)) return 0;
    store->flags |= kBuiltFlags;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Export to a catalogue

int ExportEntry3DToCatalog(const SCENE2D* store, CATALOG* catalog, int drawing, int index) {
    // A catalogue read on demand holds no drawing in memory to write into.
    if (!catalog || catalog->IsOnDemand() || drawing < 0) return 0;
    // The drawing's box (its width, depth and height) is the reference of packed points.
    uint8_t record[k3DDrawingSize] = {};
    if (!catalog->Get3DDrawingData(drawing, record, nullptr, nullptr, 0)) return 0;
    BOX3D box{};
    box.max.x = orvex::ItemGet<int16_t>(record, 25);
    box.max.y = orvex::ItemGet<int16_t>(record, 27);
    box.max.z = orvex::ItemGet<int16_t>(record, 29);

    int32_t first = 0, total = 0;
    if (store->GetEntry3DNb() <= 0 ||
        !store->GetEntry3DSpan(0, store->GetEntry3DNb(), &first, &total))
        return 0;
    int result = 0;
    for (int entry = first; entry < first + total; ++entry) {
        const PARTPRIMS pp = PartPrimitives(*store, entry);
        for (int i = 0; i < pp.count; ++i) {
            const DRAWPRIM& d = pp.prims[i];
            if (d.type > primkind::kHole) continue;
            PRIMITIVE p;
            p.Init(d.type == primkind::kPolygon ? primkind::kFace : d.type);
            p.colourClass = d.baseClass;
            p.texture = d.value;
            const auto word = uint16_t(d.flags);
            p.flagsA = uint8_t(word & 0xFF);
            p.flagsB = uint8_t(word >> 8);
            p.layer = uint8_t(d.intensity);
            int32_t n = 0;
            const auto* points =
                pp.first + i < store->points3D0.clusters.count
                    ? static_cast<const POINT3D*>(store->points3D0.UseCluster(pp.first + i, &n))
                    : nullptr;
            result = catalog->Insert3DPrimitive(&p, points, n, &box, drawing, index);
            if (!result) return 0;
            // The faces keep the store's order from the index given.
            if (index >= 0) ++index;
        }
    }
    return result;
}

} // namespace orvex
