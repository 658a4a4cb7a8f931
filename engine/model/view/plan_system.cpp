// Plan entries of the objects the system draws itself: texts, arrows, dimensions, marks,
// frames and metafiles (shape entries), walls and planning areas, angle and radius
// dimensions. Every figure is built in a store of its own and put in place of entry n only
// when it is whole, so that a build that fails halfway leaves the object's old entry.
#include "engine/base/measureunit.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/walls.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/view/dimension_frames.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/view/wall_cut.h"
#include "engine/model/view/plan_system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kClassNone = 255;
constexpr uint8_t kClassFigure = 3;
constexpr uint8_t kClassOutline = 1;
constexpr int kPenSolid = 0;
constexpr int kBrushSolid = 0;
constexpr int kBrushHollow = 1;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr UINT kRadiusPrefixString = 837;
// Slots of a shape figure before its payload: position, size, angle, {value, mode}, and one
// more that the payload replaces.
constexpr int kShapeSlots = 5;
constexpr int kShapeFixedSlots = 4;

DRAWPRIM Primitive(uint8_t type, uint8_t colourClass) {
    DRAWPRIM p;
    p.Init(type);
    p.colourClass = colourClass;
    p.baseClass = colourClass;
    return p;
}

// An 8-byte slot holding a double, or two int32, or an int32 and an int16.
POINT2D ValueModeSlot(int32_t value, int mode) {
    POINT2D s{value, 0};
    const auto m = uint16_t(mode);
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + 4, &m, sizeof m);
    return s;
}

// Entry n's two primitives when they are a frame followed by a figure of that type: an entry
// rebuilt in place keeps them (and their colours) and only gets new points.
bool KeptPrimitives(const SCENE2D* s, int n, uint8_t figureType, DRAWPRIM out[2]) {
    if (n < 0 || n >= s->layer0.clusters.count) return false;
    const auto* d = static_cast<const INDEX*>(s->layer0.clusters.UseItem(n));
    if (!d || d->count != 2) return false;
    const auto* p = static_cast<const DRAWPRIM*>(s->layer0.items.UseItem(d->first));
    const auto* q = static_cast<const DRAWPRIM*>(s->layer0.items.UseItem(d->first + 1));
    if (!p || !q || p->type != primkind::kPolygon || q->type != figureType) return false;
    out[0] = *p;
    out[1] = *q;
    return true;
}

// Entry n exists afterwards (appended when n is the count); false when it cannot.
bool EnsureEntry(SCENE2D* s, int n) {
    if (n < 0 || n > s->GetEntryNb()) return false;
    return n < s->GetEntryNb() || s->NewEntry();
}

// A dimension entry (frame and figure) built aside with the given points and put in place.
int PutDimensionEntry(SCENE2D* s, int n, int form, const std::vector<POINT2D>& frame,
                      const std::vector<POINT2D>& figure) {
    SCENE2DSCRATCH scratch;
    if (!scratch.store) return 0;
    DRAWPRIM kept[2];
    const uint8_t type = uint8_t(scene2d_detail::ShapeFigureType(form));
    if (KeptPrimitives(s, n, type, kept)) {
        if (!scratch.store->AddLastEntryPrimitive(&kept[0], frame.data(), int(frame.size())) ||
            !scratch.store->AddLastEntryPrimitive(&kept[1], figure.data(), int(figure.size())))
            return 0;
    } else {
        if (!orvex::InitShapeEntry(scratch.store, form)) return 0;
        const auto* d = static_cast<const INDEX*>(scratch.store->layer0.clusters.UseItem(0));
        if (!d || d->count != 2) return 0;
        if (!scratch.store->points0.PutCluster(frame.data(), int(frame.size()), d->first) ||
            !scratch.store->points0.PutCluster(figure.data(), int(figure.size()), d->first + 1))
            return 0;
    }
    return s->PutEntryFromScene2D(n, scratch.store, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shape entries

namespace orvex {

int InitShapeEntry(SCENE2D* store, int form) {
    const int type = scene2d_detail::ShapeFigureType(form);
    if (type < 0 || store->GetEntryNb() <= 0) return 0;
    DRAWPRIM frame = Primitive(primkind::kPolygon, kClassNone);
    if (form == kShapeFormRectangle) {
        // A picture whose file is missing shows where it would be.
        frame.colourClass = frame.baseClass = kClassOutline;
        frame.SetPenAndBrush(kPenSolid, 0, kBrushHollow, 0);
    }
    const POINT2D corners[4] = {};
    if (!store->AddLastEntryPrimitive(&frame, corners, 4)) return 0;
    DRAWPRIM figure = Primitive(uint8_t(type), kClassFigure);
    figure.SetPenAndBrush(kPenSolid, 0, kBrushSolid, 0);
    const POINT2D slots[kShapeSlots] = {};
    if (!store->AddLastEntryPrimitive(&figure, slots, kShapeSlots)) {
        store->RemoveEntryPrimitives0(store->GetEntryNb() - 1, 0, 1);
        return 0;
    }
    return 1;
}

int BuildShapeEntry(SCENE2D* store, int form, const POINT2D* position, const POINT2D* size,
                    double angle, const void* payload, int payloadSize, int32_t value, int mode,
                    int mirror) {
    if (!position || !size || payloadSize < 0 || store->GetEntryNb() <= 0) return 0;
    const int last = store->GetEntryNb() - 1;
    const auto* d = static_cast<const INDEX*>(store->layer0.clusters.UseItem(last));
    if (!d || d->count < 2) return 0;
    const int frameCluster = d->first, figureCluster = d->first + 1;

    const int32_t w = (mirror & 0x10) ? -size->x : size->x;
    const int32_t h = (mirror & 0x20) ? -size->y : size->y;
    std::vector<POINT2D> slots(kShapeSlots, POINT2D{0, 0});
    slots[0] = *position;
    slots[1] = {w, h};
    slots[2] = DRAWPRIM_DoubleSlot(angle);
    slots[3] = ValueModeSlot(value, mode);
    const auto* bytes = static_cast<const uint8_t*>(payload);
    if (form == 0) {
        // The text ends at its NUL or at the payload's end; the slots always hold the NUL.
        size_t length = 0;
        if (bytes) length = strnlen(reinterpret_cast<const char*>(bytes), size_t(payloadSize));
        const size_t withNul = length + 1;
        slots.resize(kShapeFixedSlots + (withNul - 1) / 8 + 1, POINT2D{0, 0});
        if (length) std::memcpy(&slots[kShapeFixedSlots], bytes, length);
    } else if (form == 2) {
        const int32_t n = bytes ? int32_t(payloadSize / 4) : 0;
        slots.resize(size_t(kShapeFixedSlots + (4 * int64_t(n) + 3) / 8 + 1), POINT2D{0, 0});
        auto* run = reinterpret_cast<uint8_t*>(&slots[kShapeFixedSlots]);
        std::memcpy(run, &n, 4);
        if (n) std::memcpy(run + 4, bytes, size_t(n) * 4);
    } else if (form == 6 || form == 11) {
        slots.resize(kShapeFixedSlots + 1, POINT2D{0, 0});
        if (bytes && payloadSize >= 4) std::memcpy(&slots[kShapeFixedSlots], bytes, 4);
    }

    POINT2D frame[4];
    if (form == 2) {
        POINT2D::Tab_SetSlantedBox(frame, position->x, position->y, w, h, angle, mode);
    } else {
        // The arrow runs along the middle of its box.
        const int32_t oy = form == 1 ? -(h / 2) : 0;
        POINT2D::Tab_SetRotatedRect(frame, position->x, position->y, w, h, 0, oy, angle);
    }
    if (!store->points0.PutCluster(frame, 4, frameCluster)) return 0;
    return store->points0.PutCluster(slots.data(), int(slots.size()), figureCluster);
}

int SetShapeEntry(SCENE2D* store, int n, int form, const POINT2D* position, const POINT2D* size,
                  double angle, const void* payload, int payloadSize, int32_t value, int mode,
                  int mirror) {
    if (!EnsureEntry(store, n)) return 0;
    SCENE2DSCRATCH scratch;
    if (!scratch.store || !InitShapeEntry(scratch.store, form) ||
        !BuildShapeEntry(scratch.store, form, position, size, angle, payload, payloadSize, value,
                         mode, mirror))
        return 0;
    return store->PutEntryFromScene2D(n, scratch.store, 0);
}

// ---------------------------------------------------------------------------------------
// Walls and planning areas

int BuildWallEntry(SCENE2D* store, int32_t x, int32_t y, int32_t L, int32_t t, double a,
                   const double* startCut, const double* endCut, const WALLOPENING* hosted,
                   int hostedCount, int) {
    if (store->GetEntryNb() <= 0 || hostedCount < 0 || (hostedCount > 0 && !hosted)) return 0;
    // The body keeps the angles as the joins stored them; the corners are cut by the angles
    // as the builders read them.
    const double stored0 = startCut ? *startCut : 0.0;
    const double stored1 = endCut ? *endCut : 0.0;
    const double s = scene2d_detail::WallBuilderCut(stored0);
    const double e = scene2d_detail::WallBuilderCut(stored1);
    const double pi = M_PI;

    POINT2D P[8] = {{0, 0}, {0, 0}, {0, t}, {0, t}, {L, t}, {L, t}, {L, 0}, {L, 0}};
    const int32_t ds = scene2d_detail::WallCutOffset(t, s);
    const int32_t de = scene2d_detail::WallCutOffset(t, e);
    auto shiftX = [](POINT2D& p, int64_t by) { p.x = geom::Add(p.x, by); };
    if (s < pi / 2) {
        shiftX(P[1], -int64_t(ds));
        shiftX(P[2], -int64_t(ds));
    } else if (s < pi) {
        shiftX(P[1], ds);
        shiftX(P[2], ds);
    } else if (s < 3 * pi / 2) {
        shiftX(P[0], ds);
        shiftX(P[3], ds);
    } else {
        shiftX(P[0], -int64_t(ds));
        shiftX(P[3], -int64_t(ds));
    }
    if (e < pi / 2) {
        shiftX(P[4], -int64_t(de));
        shiftX(P[7], -int64_t(de));
    } else if (e < pi) {
        shiftX(P[4], de);
        shiftX(P[7], de);
    } else if (e < 3 * pi / 2) {
        shiftX(P[5], de);
        shiftX(P[6], de);
    } else {
        shiftX(P[5], -int64_t(de));
        shiftX(P[6], -int64_t(de));
    }
    PT219(P, 8, P, x, y, a);

    const int last = store->GetEntryNb() - 1;
    const auto* before = static_cast<const INDEX*>(store->layer0.clusters.UseItem(last));
    const int had = before ? before->count : 0;
    auto fail = [store, last, had]() {
        const auto* d = static_cast<const INDEX*>(store->layer0.clusters.UseItem(last));
        if (d && d->count > had) store->RemoveEntryPrimitives0(last, had, d->count - had);
        return 0;
    };

    DRAWPRIM outline = Primitive(primkind::kPolygon, kClassNone);
    if (!store->AddLastEntryPrimitive(&outline, P, 8)) return fail();

    // Receivers where other walls join: both corners of each end, facing along the wall at
    // the start and back at the end.
    const struct {
        uint8_t type;
        int point;
        double angle;
    } receivers[4] = {{primkind::kRightReceiver, s >= pi ? 1 : 0, a},
                      {primkind::kLeftReceiver, s >= pi ? 3 : 2, a},
                      {primkind::kRightReceiver, e >= pi ? 5 : 4, a + pi},
                      {primkind::kLeftReceiver, e >= pi ? 7 : 6, a + pi}};
    for (const auto& r : receivers) {
        DRAWPRIM p = Primitive(r.type, kClassNone);
        const POINT2D slots[2] = {P[r.point], DRAWPRIM_DoubleSlot(r.angle)};
        if (!store->AddLastEntryPrimitive(&p, slots, 2)) return fail();
    }

    DRAWPRIM opaque = Primitive(primkind::kBackgroundMode, kClassOutline);
    opaque.SetPenAndBrush(5, 0, kBrushSolid, kWhite);
    if (!store->AddLastEntryPrimitive(&opaque, nullptr, 0)) return fail();

    DRAWPRIM body = Primitive(primkind::kWallBody, kClassFigure);
    body.SetPenAndBrush(kPenSolid, 0, kBrushSolid, kWhite);
    std::vector<POINT2D> slots = {{x, y},
                                  {L, t},
                                  DRAWPRIM_DoubleSlot(a),
                                  DRAWPRIM_DoubleSlot(stored0),
                                  DRAWPRIM_DoubleSlot(stored1)};
    for (int i = 0; i < hostedCount; ++i)
        if (hosted[i].kind == 1 || hosted[i].kind == 2)
            slots.push_back({hosted[i].distance, hosted[i].width});
    if (!store->AddLastEntryPrimitive(&body, slots.data(), int(slots.size()))) return fail();

    DRAWPRIM transparent = Primitive(primkind::kBackgroundMode, kClassOutline);
    if (!store->AddLastEntryPrimitive(&transparent, nullptr, 0)) return fail();
    return 1;
}

int SetWallEntry(SCENE2D* store, int n, int32_t x, int32_t y, int32_t L, int32_t t, double a,
                 const double* startCut, const double* endCut, const WALLOPENING* hosted,
                 int hostedCount, int flags) {
    if (!EnsureEntry(store, n)) return 0;
    SCENE2DSCRATCH scratch;
    if (!scratch.store ||
        !BuildWallEntry(scratch.store, x, y, L, t, a, startCut, endCut, hosted, hostedCount, flags))
        return 0;
    return store->PutEntryFromScene2D(n, scratch.store, 0);
}

// ---------------------------------------------------------------------------------------
// Angle and radius dimensions

int SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int32_t radius, int32_t textSize,
                    int mode, int swap, double* sweep) {
    if (!points || !EnsureEntry(store, n)) return 0;
    POINT2D start = points[0], end = points[2];
    const POINT2D centre = points[1];
    if (swap & 1) std::swap(start, end);
    const std::vector<POINT2D> frame = dimension_frames::AngleFrame(points, radius, swap, sweep);
    const std::vector<POINT2D> figure = {start, centre, end, {textSize, mode}, {radius, 0}};
    return PutDimensionEntry(store, n, kShapeFormAngleDimension, frame, figure);
}

int SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int32_t value, int32_t textSize,
                     int mode, int) {
    if (!points || !EnsureEntry(store, n)) return 0;
    const std::vector<POINT2D> frame =
        dimension_frames::RadiusFrame(*store, points, value, textSize);
    const std::vector<POINT2D> figure = {
        frame[0], frame[1], frame[2], {textSize, mode}, {value, 0}};
    return PutDimensionEntry(store, n, kShapeFormRadiusDimension, frame, figure);
}

int FormatRadiusText(const SCENE2D* store, int32_t value, char* out, int size) {
    if (!out || size <= 0) return 0;
    char prefix[9] = {};
    orvex::LoadStringA(0, kRadiusPrefixString, prefix, int(sizeof prefix));
    // The store's values are steps of the scene's unit, which its factor names; a store not
    // bound to a scene writes in the unit of drawn dimensions.
    const MEASUREUNIT* unit = nullptr;
    if (store->unitFactor > 0) {
        const MEASUREUNIT* own =
            MEASUREUNIT_UseFromRank(MEASUREUNIT_RankFromStepSize(store->unitFactor));
        if (own && own->mmPerStep == store->unitFactor) unit = own;
    }
    if (!unit) unit = MEASUREUNIT_UseDrawingUnit();
    char number[64] = {};
    if (unit)
        unit->ValueToText(value, number);
    else
        std::snprintf(number, sizeof number, "%d", value);
    const int written = std::snprintf(out, size_t(size), "%s%s", prefix, number);
    if (written < 0) {
        out[0] = 0;
        return 0;
    }
    return written < size ? written : size - 1;
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Dimension frames, shared with the 3D entries

std::vector<POINT2D> dimension_frames::AngleFrame(const POINT2D* points, int32_t radius, int swap,
                                                  double* sweep) {
    POINT2D start = points[0], end = points[2];
    const POINT2D centre = points[1];
    if (swap & 1) std::swap(start, end);
    double a1 = 0, a2 = 0;
    const double g = POINT2D::Arc_GetAngles(&start, &centre, &end, &a1, &a2);
    if (sweep) *sweep = g;
    int k = int(std::floor(g * 8.0 / M_PI + 0.5));
    if (k == 0) k = 2;
    if (k & 1) ++k;

    std::vector<POINT2D> frame(size_t(k) + 2);
    frame[0] = centre;
    POINT2D::Tab_SetEllipseArc(&frame[1], k + 1, centre.x, centre.y, radius, radius, 0.0, a1, a2,
                               1);
    return frame;
}

std::vector<POINT2D> dimension_frames::RadiusFrame(const SCENE2D& store, const POINT2D* points,
                                                   int32_t value, int32_t textSize) {
    const POINT2D P1 = points[1], P2 = points[2];
    int64_t q = int64_t(textSize) * 10 / 8;
    if (P1.x < P2.x || (P1.x == P2.x && P1.y < P2.y)) q = -q;
    q = std::clamp<int64_t>(q, INT32_MIN, INT32_MAX);
    std::vector<POINT2D> frame = {points[0], P1, P2, {0, 0}, {0, 0}};
    const POINT2D segment[2] = {P1, P2};
    POINT2D offset[2] = {P1, P2};
    POINT2D::Polygon_Offset(segment, 2, offset, int32_t(q));
    frame[3] = offset[1];
    frame[4] = offset[0];
    // The label line is as long as its text.
    char text[80];
    const int length = orvex::FormatRadiusText(&store, value, text, int(sizeof text));
    const double w = double(int64_t(length) * textSize / 3 * 2);
    frame[2].SetDistanceTo(&frame[1], w);
    frame[3].SetDistanceTo(&frame[4], w);
    return frame;
}

// ---------------------------------------------------------------------------------------
// Objects without a plan figure

namespace orvex {

int SetEmptyEntry(SCENE2D* store, int n) {
    return store->ResetEntry(n);
}

int BuildNoEntry(SCENE2D* store, int n) {
    // The entry is left as it is; a new object still gets one, so that entry n stays object n.
    if (n < 0 || n > store->GetEntryNb()) return 0;
    return n == store->GetEntryNb() ? store->NewEntry() : 1;
}

} // namespace orvex

int scene2d_detail::ShapeFigureType(int form) {
    switch (form) {
    case 0:
        return primkind::kTextBox;
    case 1:
        return primkind::kArrow;
    case 2:
        return primkind::kDimension;
    case kShapeFormAngleDimension:
        return primkind::kAngleDimension;
    case 4:
        return primkind::kElevationSymbol;
    case kShapeFormRectangle:
        return primkind::kTurnedRect;
    case 6:
        return primkind::kMetafile;
    case kShapeFormRadiusDimension:
        return primkind::kRadiusDimension;
    case 11:
        return primkind::kEnhancedMetafile;
    default:
        return -1;
    }
}
