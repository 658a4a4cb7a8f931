/*
 * Keeps the placement cursor and the end-cut handles: their shapes, drawing, hit tests, moves and
 * file image. SetForType turns a type into a shape id, and the drawing and hit-test methods go
 * through UseShape, which yields null for an id outside the table. Draw2D, GetZoneOfPoint2D and
 * GetDeviceCorners share the mapping made by SetupDC, so what is drawn, hit and measured lines up.
 * Draw3D projects the 3D lines itself for a perspective view, and for an elevation makes a
 * converted copy that Draw2D draws. The cursor must not change between a draw and the one erasing
 * it.
 */
#include "engine/draw/cursor.h"

#include "engine/geometry/geomath.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------------------
// Shape tables

constexpr int16_t kSquare2DCounts[] = {6};
constexpr POINT2D kSquare2D[] = {{0, 0}, {0, 50}, {16, 50}, {16, 16}, {100, 16}, {100, 0}};
constexpr int16_t kSquare3DCounts[] = {7, 6};
constexpr POINT3D kSquare3D[] = {{0, 0, 0, 0},    {0, 150, 0, 0},  {75, 150, 0, 0}, {75, 75, 0, 0},
                                 {300, 75, 0, 0}, {300, 0, 0, 0},  {0, 0, 0, 0},    {0, 0, 0, 0},
                                 {0, 0, 150, 0},  {75, 0, 150, 0}, {75, 0, 75, 0},  {300, 0, 75, 0},
                                 {300, 0, 0, 0}};
constexpr int16_t kSquareZoneCounts[] = {4, 4, 4, 4, 4, 4};
// Each zone a rectangle as (xmin,ymin) (xmin,ymax) (xmax,ymax) (xmax,ymin).
constexpr POINT2D kSquareZones[] = {{10, 10},   {10, 50},  {100, 50}, {100, 10},  // 0
                                    {100, -10}, {100, 16}, {120, 16}, {120, -10}, // 1
                                    {-10, 50},  {-10, 70}, {16, 70},  {16, 50},   // 2
                                    {10, -10},  {10, 10},  {100, 10}, {100, -10}, // 3
                                    {-10, 10},  {-10, 50}, {10, 50},  {10, 10},   // 4
                                    {-10, -10}, {-10, 10}, {10, 10},  {10, -10}}; // 5

constexpr int16_t kMark2DCounts[] = {5};
constexpr POINT2D kMark2D[] = {{0, 0}, {-18, 18}, {-54, 18}, {-54, -18}, {-18, -18}};
constexpr int16_t kMark3DCounts[] = {7, 6};
constexpr POINT3D kMark3D[] = {{0, 0, 0, 0},       {-100, 0, 100, 0},  {-300, 0, 100, 0},
                               {-300, 0, -100, 0}, {-100, 0, -100, 0}, {0, 0, 0, 0},
                               {-300, 0, 0, 0},    {0, 0, 0, 0},       {-100, 100, 0, 0},
                               {-300, 100, 0, 0},  {-300, -100, 0, 0}, {-100, -100, 0, 0},
                               {0, 0, 0, 0}};

constexpr int16_t kCross2DCounts[] = {2, 2, 2, 2};
constexpr POINT2D kCross2D[] = {{-40, -40}, {40, 40}, {-40, 40}, {40, -40},
                                {-60, 0},   {60, 0},  {0, 60},   {0, -60}};

// The order is tied to the ids below: id n is entry n - 1. The mark reuses its outline as its
// single zone; the cross has no 3D lines and no zones, so Draw3D draws nothing for it outside
// elevations and a hit test gives -1.
constexpr CURSORSHAPE kShapes[] = {
    {1, kSquare2DCounts, kSquare2D, 2, kSquare3DCounts, kSquare3D, 6, kSquareZoneCounts,
     kSquareZones},
    {1, kMark2DCounts, kMark2D, 2, kMark3DCounts, kMark3D, 1, kMark2DCounts, kMark2D},
    {4, kCross2DCounts, kCross2D, 0, nullptr, nullptr, 0, nullptr, nullptr},
};
constexpr uint32_t kShapeSquare = 1, kShapeMark = 2, kShapeCross = 3;

// Polylines of the shapes have at most this many points.
constexpr int kMaxShapePoints = 20;

int32_t Middle(int32_t a, int32_t b) {
    return int32_t((int64_t(a) + b) / 2); // truncated toward zero
}

// The plan angle less the direction the elevation looks along, in [0, 2pi).
double ElevationTurn(double angleZ, const OBSERVER* elevation) {
    return geom::NormalizeAngle(angleZ - (elevation->h + geom::kPi / 2));
}

// Zero counts as facing and pi as away, so each turn in [0, 2pi) falls on one side. A cursor at h
// + pi has a turn of pi / 2 and faces away; one at h has 3pi / 2 and does not.
bool FacesAway(double d) {
    return d > 0 && d <= geom::kPi;
}

// The perspective projection of the cursor's 3D shape: camera axes with truncated turns.
struct Projector {
    double cosH, sinH, cosV, sinV;
    POINT3D eye; // camera axes, scaled
    bool parallel;
    int64_t factor; // D, or P for the parallel projection

    void ToCamera(int64_t x, int64_t y, int64_t z, int64_t* cx, int64_t* cy, int64_t* cz) const {
        const double x1 = double(x) * cosH + double(y) * sinH;
        const double y1 = -double(x) * sinH + double(y) * cosH;
        *cx = geom::Trunc(x1);
        *cy = geom::Trunc(y1 * cosV + double(z) * sinV);
        *cz = geom::Trunc(-y1 * sinV + double(z) * cosV);
    }
    // False when the point lies at the eye's depth (or behind, with `test`), or off the
    // view with `test`.
    bool Project(int64_t x, int64_t y, int64_t z, bool test, POINT* out) const {
        int64_t cx, cy, cz;
        ToCamera(x, y, z, &cx, &cy, &cz);
        // Products of full-range coordinates need more than 64 bits.
        const geom::Wide dx = cx - eye.x, dz = cz - eye.z;
        geom::Wide px, pz;
        if (parallel) {
            px = dx * 16000 / factor;
            pz = dz * 16000 / factor;
        } else {
            const int64_t dy = cy - eye.y;
            if (dy == 0 || (test && dy < 1)) return false;
            // With a field of 90 degrees the factor is 16000, so a point 500 to the side at depth
            // 1000 lands at 8000, half way from the centre to the edge.
            px = dx * factor / dy;
            pz = dz * factor / dy;
        }
        if (test && (px > 16000 || px < -16000 || pz > 16000 || pz < -16000)) return false;
        out->x = int(std::clamp<geom::Wide>(px, INT_MIN, INT_MAX));
        out->y = int(std::clamp<geom::Wide>(pz, INT_MIN, INT_MAX));
        return true;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------
// Shape

void CURSOR::SetForType() {
    // The square only adds the filled flag and keeps the mirrored one, while the mark and the
    // cross replace all flags. An unknown type leaves shape and flags alone.
    switch (type) {
    case kCursorSquare:
        flags |= kCursorFilled;
        shape = kShapeSquare;
        break;
    case kCursorMark:
        flags = kCursorFilled;
        shape = kShapeMark;
        break;
    case kCursorCross:
        flags = 0;
        shape = kShapeCross;
        break;
    case kCursorSquareAsIs:
        shape = kShapeSquare;
        break;
    default:
        break;
    }
}

const CURSORSHAPE* CURSOR::UseShape() const {
    return shape >= 1 && shape <= std::size(kShapes) ? &kShapes[shape - 1] : nullptr;
}

int CURSOR_ZoneOfShapePoint(const CURSOR* cursor, const POINT2D* point) {
    const CURSORSHAPE* s = cursor && point ? cursor->UseShape() : nullptr;
    if (!s) return -1;
    const POINT2D* zone = s->zonePoints;
    // The outline counts as inside and neighbouring zones share edges, so order decides: (100, 12)
    // lies on the edges of zones 0 and 1 of the square and gives 0.
    for (int k = 0; k < s->zones; zone += s->zoneCounts[k], ++k)
        if (PT221(point, zone, s->zoneCounts[k], 0) >= 0) return k;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Drawing

void CURSOR::SetupDC(HDC hdc) const {
    // The position is turned into device units while the caller's mapping is still in force; after
    // the mode changes below, the same numbers would mean another place.
    POINT at{pos.x, pos.y};
    LPtoDP(hdc, &at, 1);
    // One unit of this mode is a tenth of a millimetre, so 1000 units measured here give the
    // device's pixels per 100 mm. The y difference comes out negative because the mode's y runs
    // up, and that sign keeps the shape upright.
    const int previous = SetMapMode(hdc, MM_LOMETRIC);
    POINT unit[2] = {{0, 0}, {1000, 1000}};
    LPtoDP(hdc, unit, 2);
    SetMapMode(hdc, previous);
    const int64_t dx = int64_t(unit[1].x) - unit[0].x;
    const int64_t dy = int64_t(unit[1].y) - unit[0].y;
    // Extents only count in a scalable mode, and an isotropic one needs its window extent before
    // its viewport extent. If 1000 units span 378 pixels, size 50 gives a viewport extent of 189,
    // so the shape is drawn at half size.
    SetMapMode(hdc, MM_ISOTROPIC);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetWindowExtEx(hdc, 1000, 1000, nullptr);
    SetViewportOrgEx(hdc, at.x, at.y, nullptr);
    SetViewportExtEx(hdc, int(std::clamp<int64_t>(dx * size / 100, INT_MIN, INT_MAX)),
                     int(std::clamp<int64_t>(dy * size / 100, INT_MIN, INT_MAX)), nullptr);
    SetROP2(hdc, R2_NOTXORPEN);
}

void CURSOR::Draw2D(HDC hdc) const {
    const CURSORSHAPE* s = UseShape();
    if (!s) return;
    const int saved = SaveDC(hdc);
    SetupDC(hdc);
    const bool filled = flags & kCursorFilled;
    HBRUSH brush = 0;
    HPEN pen = 0;
    if (filled) {
        brush = CreateSolidBrush(colour);
        SelectObject(hdc, brush);
        SelectObject(hdc, GetStockObject(NULL_PEN));
    } else {
        pen = CreatePen(PS_SOLID, 0, colour);
        SelectObject(hdc, pen);
    }
    const POINT2D* p = s->points2D;
    for (int k = 0; k < s->lines2D; p += s->counts2D[k], ++k) {
        const int n = std::min<int>(s->counts2D[k], kMaxShapePoints);
        POINT2D q[kMaxShapePoints];
        for (int i = 0; i < n; ++i)
            q[i] = POINT2D{p[i].x, (flags & kCursorMirrored) ? -p[i].y : p[i].y};
        // The mirroring above is done in the shape's own axes, before the turn; GetZoneOfPoint2D
        // undoes the two in the opposite order.
        PT218(q, n, q, angleZ);
        POINT w[kMaxShapePoints];
        POINT2D::Tab_ToPoints(q, n, w);
        if (filled)
            Polygon(hdc, w, n);
        else
            Polyline(hdc, w, n);
    }
    // Restoring the DC also deselects the pen or brush made here, which GDI needs before they can
    // be deleted.
    RestoreDC(hdc, saved);
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
}

void CURSOR::Draw3D(const OBSERVER* observer, const double* scale, HDC hdc) const {
    if (!observer) return;
    if (observer->flags & kObserverElevation) {
        CURSOR elevationCursor;
        ToElevationCursor(observer, &elevationCursor);
        elevationCursor.Draw2D(hdc);
        return;
    }
    const CURSORSHAPE* s = UseShape();
    if (!s) return;
    const double k = scale ? *scale : 1.0;
    int32_t ex, ey, ez;
    observer->GetCameraEye(&ex, &ey, &ez);
    Projector pr;
    pr.eye = POINT3D{geom::Trunc(ex * k), geom::Trunc(ey * k), geom::Trunc(ez * k), 0};
    const double h = observer->h, v = observer->v;
    pr.cosH = std::cos(h);
    pr.sinH = std::sin(h);
    pr.cosV = std::cos(v);
    pr.sinV = std::sin(v);
    const double field = observer->field;
    const double t = std::tan(field / 2);
    // As the field narrows, tan(field / 2) nears zero and 16000 / t would grow without bound, so
    // fields of 0.1 radian and below are drawn in parallel.
    pr.parallel = !(field > 0.1);
    if (!pr.parallel) {
        pr.factor = geom::Trunc(16000 / t + 0.5);
    } else {
        // Half the width seen at the depth of the scene's origin maps to 16000. With eye.y at
        // -10000 and t at 0.05 the factor is 500, and an offset of 250 lands at 8000.
        pr.factor = geom::Trunc(-double(pr.eye.y) * t + 0.5);
        if (pr.factor == 0) pr.factor = 16000;
    }
    const int32_t px = geom::Trunc(pos.x * k), py = geom::Trunc(pos.y * k),
                  pz = geom::Trunc(pos.z * k);
    POINT where;
    // Only the cursor's position is tested against the view: outside it nothing is drawn, inside
    // it the shape's own points are projected untested and may run over the edge.
    if (!pr.Project(px, py, pz, true, &where)) return;

    const int saved = SaveDC(hdc);
    // SetupDC is not called here, since projected points are in view units of -16000 to 16000; the
    // caller's mapping must already be set for them.
    SetROP2(hdc, R2_NOTXORPEN);
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    SelectObject(hdc, pen);
    const POINT3D* p = s->points3D;
    for (int line = 0; line < s->lines3D; p += s->counts3D[line], ++line) {
        const int n = std::min<int>(s->counts3D[line], kMaxShapePoints);
        POINT3D q[kMaxShapePoints];
        for (int i = 0; i < n; ++i) {
            const int64_t y = int64_t(p[i].y) * size / 100;
            q[i] = POINT3D{int32_t(int64_t(p[i].x) * size / 100),
                           int32_t((flags & kCursorMirrored) ? -y : y),
                           int32_t(int64_t(p[i].z) * size / 100), 0};
        }
        POINT3D::Tab_Rotate3Move(q, n, q, px, py, pz, angleZ, 0, 0);
        // A point at the eye's depth has no image: the segments that touch it are left out,
        // the rest of the polyline is drawn in runs.
        POINT run[kMaxShapePoints];
        int length = 0;
        // The loop runs one step past the last point so that the final run is flushed by the same
        // code as a broken one.
        for (int i = 0; i <= n; ++i) {
            POINT w;
            if (i < n && pr.Project(q[i].x, q[i].y, q[i].z, false, &w)) {
                run[length++] = w;
                continue;
            }
            if (length >= 2) Polyline(hdc, run, length);
            length = 0;
        }
    }
    RestoreDC(hdc, saved);
    DeleteObject(pen);
}

void CURSOR::ToElevationCursor(const OBSERVER* elevation, CURSOR* out) const {
    if (!elevation || !out) return;
    *out = *this;
    const double h = elevation->h;
    const POINT3D* c = elevation->frameCam;
    const int32_t x = geom::Round(double(pos.x) * std::cos(-h) - double(pos.y) * std::sin(-h));
    out->pos.x = geom::Add(x, -int64_t(Middle(c[0].x, c[1].x)));
    out->pos.y = geom::Add(pos.z, -int64_t(Middle(c[0].z, c[3].z)));
    // Mirroring and then turning by half a circle flips left and right but keeps up as up: with
    // angleY 0, the shape point (100, 50) goes to (100, -50) and then to (-100, 50).
    if (FacesAway(ElevationTurn(angleZ, elevation))) {
        out->angleZ = angleY + geom::kPi;
        out->flags = uint8_t(flags | kCursorMirrored);
    } else {
        out->angleZ = angleY;
        out->flags = uint8_t(flags & ~kCursorMirrored);
    }
}

void CURSOR::ProjectOnElevation(const OBSERVER* elevation) {
    if (!elevation) return;
    const double h = elevation->h;
    // The side is read from the old angle before it is replaced, and the new angle stays on that
    // side, so a second call makes the same choice. The flag is set the opposite way from
    // ToElevationCursor, because here it applies to the plan and not to the elevation's picture.
    if (FacesAway(ElevationTurn(angleZ, elevation))) {
        angleZ = h + geom::kPi;
        flags = uint8_t(flags & ~kCursorMirrored);
    } else {
        angleZ = h;
        flags = uint8_t(flags | kCursorMirrored);
    }
    angleZ = geom::NormalizeAngle(angleZ);
    POINT2D p{pos.x, pos.y};
    elevation->ElevationProjectPoint2DOn(&p);
    pos.x = p.x;
    pos.y = p.y;
}

int CURSOR::GetZoneOfPoint2D(const POINT2D* point, const OBSERVER* elevation, HDC hdc) const {
    if (!point) return -1;
    CURSOR c = *this;
    if (elevation) ToElevationCursor(elevation, &c);
    // The point is turned back around the cursor instead of turning the zones forward, so the
    // tables are tested in their own axes. With an elevation, the point must be in that
    // elevation's coordinates.
    POINT2D offset{geom::Add(point->x, -int64_t(c.pos.x)), geom::Add(point->y, -int64_t(c.pos.y))};
    PT218(&offset, 1, &offset, -c.angleZ);
    POINT q{geom::Add(offset.x, c.pos.x), geom::Add(offset.y, c.pos.y)};
    LPtoDP(hdc, &q, 1);
    const int saved = SaveDC(hdc);
    c.SetupDC(hdc);
    DPtoLP(hdc, &q, 1);
    RestoreDC(hdc, saved);
    // Mirroring was the first step of drawing, so it is the last one undone.
    POINT2D shapePoint{q.x, (c.flags & kCursorMirrored) ? geom::Neg(q.y) : q.y};
    return CURSOR_ZoneOfShapePoint(&c, &shapePoint);
}

void CURSOR::GetDeviceCorners(POINT2D* corners, HDC hdc) const {
    const CURSORSHAPE* s = UseShape();
    if (!corners || !s || s->lines2D < 1) return;
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (int i = 0; i < s->counts2D[0]; ++i) {
        x0 = geom::Min(x0, s->points2D[i].x);
        x1 = geom::Max(x1, s->points2D[i].x);
        y0 = geom::Min(y0, s->points2D[i].y);
        y1 = geom::Max(y1, s->points2D[i].y);
    }
    // Negating swaps the ends of the range: 0 to 50 becomes -50 to 0, so the old upper end gives
    // the new lower one.
    if (flags & kCursorMirrored) {
        const int32_t low = -y1;
        y1 = -y0;
        y0 = low;
    }
    corners[0] = {x0, y0};
    corners[1] = {x1, y0};
    corners[2] = {x1, y1};
    corners[3] = {x0, y1};
    PT218(corners, 4, corners, angleZ);
    POINT w[4];
    POINT2D::Tab_ToPoints(corners, 4, w);
    const int saved = SaveDC(hdc);
    SetupDC(hdc);
    LPtoDP(hdc, w, 4);
    RestoreDC(hdc, saved);
    POINT2D::Tab_FromPoint(corners, 4, w);
}

// ---------------------------------------------------------------------------------------
// Moves

void CURSOR::Move(int32_t dx, int32_t dy, int32_t dz, double angle) {
    pos.x = geom::Add(pos.x, dx);
    pos.y = geom::Add(pos.y, dy);
    pos.z = geom::Add(pos.z, dz);
    angleZ += angle;
}

void CURSOR::MoveForward(int32_t distance) {
    const double a = angleZ;
    pos.x = geom::Add(pos.x, geom::Round(distance * std::cos(a)));
    pos.y = geom::Add(pos.y, geom::Round(distance * std::sin(a)));
}

void CURSOR::MoveSideward(int32_t distance) {
    // Sideward is the shape's own y axis, which mirroring reverses: at angle 0, a distance of 100
    // adds 100 to y, or takes 100 from it when mirrored.
    const double a = angleZ + ((flags & kCursorMirrored) ? -geom::kPi / 2 : geom::kPi / 2);
    pos.x = geom::Add(pos.x, geom::Round(distance * std::cos(a)));
    pos.y = geom::Add(pos.y, geom::Round(distance * std::sin(a)));
}

void CURSOR::Turn(double angle) {
    angleZ = geom::NormalizeAngle(angleZ + angle);
}

void CURSOR::SetAngleRadian(double angle) {
    angleZ = geom::NormalizeAngle(angle);
}

void CURSOR::Put(int32_t x, int32_t y, int32_t z, double angle) {
    pos.x = x;
    pos.y = y;
    pos.z = z;
    angleZ = geom::NormalizeAngle(angle);
}

void CURSOR::GetPos(POINT3D* out) const {
    if (!out) return;
    out->x = pos.x;
    out->y = pos.y;
    out->z = pos.z;
}

void CURSOR::SetPos(const POINT3D* in) {
    if (!in) return;
    pos.x = in->x;
    pos.y = in->y;
    pos.z = in->z;
}

// ---------------------------------------------------------------------------------------
// Files

void CURSOR::ToFileRecord(uint8_t* out) const {
    if (!out) return;
    std::memcpy(out, this, sizeof *this);
    std::memset(out + offsetof(CURSOR, shape), 0, sizeof shape);
}

int CURSOR::ReadFileRecord(const uint8_t* bytes, int bytesSize) {
    if (!bytes || bytesSize != int(sizeof(CURSOR))) return 0;
    std::memcpy(static_cast<void*>(this), bytes, sizeof *this);
    // SetForType leaves the shape alone for an unknown type, so the id that came with the bytes is
    // cleared first and cannot survive.
    shape = 0;
    SetForType();
    return 1;
}

// ---------------------------------------------------------------------------------------
// End cuts

int POSSIBLECUTS::CutFromPoint2D(const POINT2D* point, int32_t tolerance) const {
    if (!point) return -1;
    const int k = PT29(handles, 6, point, tolerance);
    if (k < 0 || !(mask & (1u << k))) return -1;
    return k;
}

void POSSIBLECUTS::Draw(HDC hdc, COLORREF colour) const {
    POINT e[2], h[6];
    POINT2D::Tab_ToPoints(ends, 2, e);
    POINT2D::Tab_ToPoints(handles, 6, h);
    // Points go to device units before the switch to MM_TEXT, so the handle squares keep their
    // size in pixels at any scale of the view.
    LPtoDP(hdc, e, 2);
    LPtoDP(hdc, h, 6);
    const int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_TEXT);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SetROP2(hdc, R2_NOTXORPEN);
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    SelectObject(hdc, pen);
    SelectObject(hdc, brush);
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (!(mask & (1u << (3 * i + j)))) continue;
            const POINT& at = h[3 * i + j];
            MoveToEx(hdc, e[i].x, e[i].y, nullptr);
            LineTo(hdc, at.x, at.y);
            // Two inverted squares one pixel apart leave a square outline; drawing again
            // erases it.
            PatBlt(hdc, at.x - 6, at.y - 6, 13, 13, 0xA50065);
            PatBlt(hdc, at.x - 7, at.y - 7, 15, 15, 0xA50065);
        }
    }
    RestoreDC(hdc, saved);
    DeleteObject(pen);
    DeleteObject(brush);
}
