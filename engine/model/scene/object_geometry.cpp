// Where and how an object is really put: drawing point and its two forms, heights, centre,
// footprint, the frame in front of it, its own frame, parametric placement, orientation on a
// path and the cut angles at a joint.
#include "engine/draw/string_draw.h"
#include "engine/model/scene/object_geometry.h"

#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Half away from zero as std::round rounds, held within the int32 range; NaN gives 0.
using orvex::RoundToInt32;

// AG2 works in place on its argument; taking the angle by value lets callers normalise a whole
// expression such as a difference of two angles.
double Normalised(double a) {
    AG2(&a);
    return a;
}

// (x, y) turned by a.
void Turn(double x, double y, double a, int32_t* ox, int32_t* oy) {
    const double c = std::cos(a), s = std::sin(a);
    *ox = RoundToInt32(x * c - y * s);
    *oy = RoundToInt32(x * s + y * c);
}

// Positions moved by drawing points and heights: both may come from a damaged file or
// catalogue. The scene reader refuses values that no saved scene holds (beyond its articles'
// sizes); values met later (a catalogue's drawing point, an edit) are held at the 32-bit
// range rather than wrapped, so a wild figure keeps the object far away, never elsewhere.
int32_t Plus(int32_t a, int32_t b) {
    int32_t out = 0;
    orvex::AddCoordinates(a, b, &out);
    return out;
}
int32_t Minus(int32_t a, int32_t b) {
    int32_t out = 0;
    orvex::SubtractCoordinates(a, b, &out);
    return out;
}

// These kinds are reversed by a plain half turn in GetBuildGeometry, without going through the
// drawing point.
bool IsPathKind(uint8_t k) {
    return k == OBJTYPE_PLAN || k == OBJTYPE_LINEAR || k == OBJTYPE_TILE;
}

// The element is of the other handing than the one its block's drawing is made for.
bool DrawnMirrored(const OBJECT* o) {
    if (!(o->blockFlags & 0x0080)) return false;
    const uint16_t drawn = (o->blockFlags3 & 0x0080) ? kObjEltRight : kObjEltLeft;
    const uint16_t own = o->eltFlags & (kObjEltLeft | kObjEltRight);
    return own && own != drawn;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Drawing point and the two forms

void OBJECT::GetDrawingPoint(int32_t* point, double* outAngle) {
    // The three fields serve as a cache, and all of them at zero means not worked out yet. Code
    // that changes the size has to zero them, as ApplyParametricPlacement does, or the old point
    // stays in use.
    if (drawPoint[0] == 0 && drawPoint[1] == 0 && drawAngle == 0) {
        const double ratio = GetObjectToSceneUnitRatio();
        // The fallback is the far end of the width, turned by half a turn: a width of 1200 at
        // ratio 1 gives (1200, 0) and pi. It stands whenever the catalogue cannot be opened or has
        // no point for this drawing.
        POINT2D at{RoundToInt32(size.x * ratio), 0};
        double a = M_PI;
        int fromCatalog = 0;
        if ((state & kObjCatalogued) && drawing2D != -1) {
            char catalogName[kObjectCatalogNameSize + 1];
            int handle = 0;
            const CATALOG* c = OBJECT_ReadCatalogName(catalog, catalogName)
                                   ? LCIUC1(catalogName, &handle)
                                   : nullptr;
            POINT2D p{0, 0};
            double pa = 0;
            if (c && c->GetDrawingPointAndAngle(drawing2D, &size, &ratio, &p, &pa, HFILE(handle))) {
                fromCatalog = 1;
                at = p;
                a = pa;
            }
        }
        // A handed drawing shown for the other hand: the point is mirrored.
        if (fromCatalog && DrawnMirrored(this)) {
            int32_t x = 0, y = 0;
            // With the usual angle of pi the turn here is zero, so only y changes sign: (1200,
            // 100) becomes (1200, -100). The angle itself is kept.
            Turn(-at.x, -at.y, M_PI - a, &x, &y);
            at = {-x, y};
        }
        drawPoint[0] = at.x;
        drawPoint[1] = at.y;
        drawAngle = a;
    }
    if (point) {
        point[0] = drawPoint[0];
        point[1] = drawPoint[1];
    }
    if (outAngle) *outAngle = drawAngle;
}

// Gives the position and angle of the form asked for, whichever form the record is stored in. When
// the two differ it steps across by the drawing point: a normal form at (0, 0), angle 0, with
// drawing point (1200, 0) and pi has its reversed form at (1200, 0), angle pi. The record's
// position is left alone, though the drawing point may be filled in.
void OBJECT::GetPutPos(int reversedForm, POINT3D* position, double* outAngle) {
    POINT3D p = pos;
    p.flags = 0;
    double a = angle;
    const bool reversed = (state & kObjReversed) != 0;
    if (reversed != (reversedForm != 0)) {
        int32_t d[2];
        double da;
        GetDrawingPoint(d, &da);
        // The drawing point is expressed in the axes of the normal form, so the angle has to go
        // back to that form before the point is turned. In the other direction the angle is added
        // only after the turn, which makes the two steps exact opposites apart from rounding.
        if (reversed) a -= da;
        int32_t dx = 0, dy = 0;
        Turn(d[0], d[1], a, &dx, &dy);
        if (reversed) {
            p.x = Minus(p.x, dx);
            p.y = Minus(p.y, dy);
        } else {
            p.x = Plus(p.x, dx);
            p.y = Plus(p.y, dy);
            a += da;
        }
    }
    if (position) *position = p;
    if (outAngle) *outAngle = a;
}

void OBJECT::ApplyReversal() {
    if (!(state & kObjReversed)) return;
    POINT3D p;
    double a = 0;
    // Has to run while the reversed bit is still set, since GetPutPos reads it to know which form
    // is stored. It also clears the point's flags, hence the copy back from pos on the next line.
    GetPutPos(0, &p, &a);
    p.flags = pos.flags;
    pos = p;
    angle = a;
    state &= ~kObjReversed;
}

// ---------------------------------------------------------------------------------------
// Heights

int32_t OBJECT::GetTopBottom(int32_t* top, int32_t* bottom) const {
    const int32_t h = ObjectToSceneUnit(size.z);
    const int32_t alt = pos.z;
    // For a hanging object pos.z is the top, for others the bottom. Hanging at 2500 with a height
    // of 700 in scene units, it reaches from 1800 to 2500.
    const bool hanging = altitudeType == ALTITUDETYPE_UNDER;
    if (top) *top = hanging ? alt : Plus(alt, h);
    if (bottom) *bottom = hanging ? Minus(alt, h) : alt;
    return h;
}

int OBJECT::FollowsGenericHeight() const {
    // This bit wins over 0x1000 below when both are set. With neither, the object follows only if
    // its bottom is more than one scene unit above zero, so what stands on the floor stays there.
    if (blockFlags4 & 0x0001) return 0;
    if (blockFlags4 & 0x1000) return 1;
    int32_t bottom = 0;
    GetTopBottom(nullptr, &bottom);
    return bottom > 1 ? 1 : 0;
}

int32_t OBJECT::SetGenericHeight(int h) {
    if (h == genericHeight) return 0;
    // Only the difference is applied, so an offset the object has from its generic's height is
    // kept. Going from 720 to 740 raises it by 20 object units, converted to the scene's. The
    // return value is that move, 0 when nothing changed.
    const int32_t move = ObjectToSceneUnit(h - genericHeight);
    pos.z += move;
    genericHeight = int16_t(h);
    return move;
}

int32_t OBJECT::GetDrawingLevel() const {
    // Worked out wide and held to 32 bits: the level only orders objects, and sizes read from
    // a damaged file must not overflow it.
    const auto held = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    int64_t level = int64_t(priority) + size.z;
    if (altitudeType == ALTITUDETYPE_UNDER) level -= size.z;
    if (blockFlags & 0x1000) level -= size.z;
    // An uncatalogued object with a priority has its level multiplied by 256, so that level
    // outweighs small differences in altitude: level 2 at altitude 100 gives 612. Others have the
    // level converted to scene units, to be comparable with pos.z.
    if (!(state & kObjCatalogued) && priority != 0) return held(level * 256 + pos.z);
    return held(int64_t(ObjectToSceneUnit(held(level))) + pos.z);
}

// ---------------------------------------------------------------------------------------
// Parametric placement

void OBJECT::EvalParametricPlacement(const int32_t* box, POINT3D* sizeOut,
                                     POINT3D* positionOut) const {
    if (!box) return;
    if (sizeOut) {
        // The box comes in scene units while sizes are kept in object units, so its sides are
        // converted here. The position below is evaluated on the unconverted sides.
        VPT32(&vSize, 1, sizeOut, SceneToObjectUnit(box[0]), SceneToObjectUnit(box[1]),
              SceneToObjectUnit(box[2]), nullptr);
    }
    if (positionOut) {
        VPT32(&vPos, 1, positionOut, box[0], box[1], box[2], nullptr);
        // From the box's centre, held to 32 bits: a damaged point may already stand at the
        // end of the range.
        const auto fromCentre = [](int32_t v, int32_t side) {
            return int32_t(std::clamp<int64_t>(int64_t(v) - side / 2, INT32_MIN, INT32_MAX));
        };
        // Only x and y are moved to the centre; z is left as evaluated. In a box 1200 wide an x of
        // 0 becomes -600.
        positionOut->x = fromCentre(positionOut->x, box[0]);
        positionOut->y = fromCentre(positionOut->y, box[1]);
    }
}

void OBJECT::ApplyParametricPlacement(const int32_t* box) {
    if (!box) return;
    POINT3D s, p;
    EvalParametricPlacement(box, &s, &p);
    size.x = s.x;
    size.y = s.y;
    size.z = s.z;
    pos.x = p.x;
    pos.y = p.y;
    pos.z = p.z;
    // The size has just changed, so the stored drawing point no longer fits; zero makes
    // GetDrawingPoint work it out again at its next use.
    drawPoint[0] = drawPoint[1] = 0;
    drawAngle = 0;
}

int OBJECT::IsAtParametricPlacement(const int32_t* box) const {
    if (!box) return 0;
    bool any = false;
    // With every numerator at zero the object is taken to have no parametric placement, and the
    // answer is 0 even if its size and position happen to match.
    for (int k = 0; k < 3; ++k)
        any = any || vSize.axis[k].num != 0 || vPos.axis[k].num != 0;
    if (!any) return 0;
    POINT3D s, p;
    EvalParametricPlacement(box, &s, &p);
    return s.x == size.x && s.y == size.y && s.z == size.z && p.x == pos.x && p.y == pos.y &&
                   p.z == pos.z
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------------------
// Build geometry and parts flags

uint32_t OBJECT::GetPartsFlags() const {
    uint32_t f = 0;
    if (state & kObjReversed) f |= 0x1;
    const uint16_t own = eltFlags & (kObjEltLeft | kObjEltRight);
    const uint16_t drawn = (blockFlags3 & 0x0080) ? kObjEltRight : kObjEltLeft;
    // An object with neither hand bit set gets neither 0x2 nor 0x4.
    if (own == drawn)
        f |= 0x2;
    else if (own)
        f |= 0x4;
    if (blockFlags3 & 0x0001) f |= 0x8;
    if (DrawnMirrored(this)) f |= 0x10;
    switch (kind) {
    case OBJTYPE_LINEAR:
        f |= 0x100;
        if (subKind == 0 || subKind == 1) f |= 0x8000;
        break;
    case OBJTYPE_PLAN:
        f |= 0x200;
        break;
    case OBJTYPE_PLANARTICLE:
        f |= 0x400;
        break;
    case OBJTYPE_TILE:
        f |= 0x800;
        break;
    default:
        break;
    }
    if (blockFlags2 & 0x0002) f |= (state & kObjOpen) ? 0x10000 : 0x20000;
    if (blockFlags & 0x0002) {
        if (blockFlags3 & 0x0002) f |= 0x800000;
        if (blockFlags3 & 0x0004) f |= 0x1000000;
        if (blockFlags3 & 0x0010) f |= 0x2000000;
        if (blockFlags3 & 0x0008) f |= 0x4000000;
        if (blockFlags3 & 0x0020) f |= 0x8000000;
        if (blockFlags4 & 0x0004) f |= 0x10000000;
    } else {
        // Sets all six bits tested in the branch above, plus 0x400000, which that branch leaves
        // clear.
        f |= 0x1FC00000;
    }
    return f;
}

// Works on copies and hands out what is needed to build the object: size in object units, position
// in scene units with z at the bottom, and angles with the reversal already taken out. Any output
// may be null. The record keeps its values, except that the drawing point may be worked out on the
// way.
void OBJECT::GetBuildGeometry(const char* text, POINT3D* sizeOut, POINT3D* positionOut, double* az,
                              double* ax, double* ay, double* ratioOut, uint32_t* partsFlags) {
    POINT3D s = size, p = pos;
    double rz = angle, rx = angleX, ry = angleY;
    if (text && (kind == OBJTYPE_TEXT || kind == OBJTYPE_GROUP)) {
        SIZE measured{0, 0};
        // The letter height is in y when the text has a depth, otherwise in z; the measured height
        // goes back into that same field and the width into x.
        const bool byDepth = s.y != 0;
        ST33(text, &measured, byDepth ? s.y : s.z);
        s.x = measured.cx;
        (byDepth ? s.y : s.z) = measured.cy;
    }
    const double ratio = GetObjectToSceneUnitRatio();
    // Done after the text is measured, so that a hanging text comes down by its measured height
    // rather than the stored one.
    if (altitudeType == ALTITUDETYPE_UNDER) p.z = Minus(p.z, ObjectToSceneUnit(s.z));
    const bool reversed = (state & kObjReversed) != 0;
    if (IsPathKind(kind)) {
        if (reversed) rz = Normalised(rz + M_PI);
    } else if (DrawnMirrored(this)) {
        if (reversed) {
            rz += M_PI;
        } else {
            int32_t d[2];
            double da = 0;
            GetDrawingPoint(d, &da);
            int32_t dx = 0, dy = 0;
            Turn(d[0], d[1], rz, &dx, &dy);
            // A mirrored drawing in normal form is placed from its drawing point. With (1200, 0)
            // and pi the angle stays the same and the origin moves 1200 along the width;
            // GetFrontFrame3D takes that step back when it sees the 0x10 flag.
            rz = da - M_PI + rz;
            p.x = Plus(p.x, dx);
            p.y = Plus(p.y, dy);
        }
    } else if (reversed) {
        int32_t d[2];
        double da = 0;
        GetDrawingPoint(d, &da);
        const bool flatWallItem =
            (kind == OBJTYPE_TEXT || kind == OBJTYPE_LINEARDIMENSION || kind == OBJTYPE_ARROW) &&
            size.y == 0;
        if (flatWallItem) {
            // Without depth such an item stands upright, so its reversal is a turn about its y
            // angle instead of z. The origin then goes back along the whole width, the drawing
            // point's own coordinates being unused here.
            ry = Normalised(ry - da);
            POINT3D v{ObjectToSceneUnit(s.x), 0, 0, 0};
            POINT3D t;
            PT312(&v, 1, &t, rz, 0, ry);
            p.x = Minus(p.x, t.x);
            p.y = Minus(p.y, t.y);
            p.z = Minus(p.z, t.z);
        } else {
            rz -= da;
            // The same step back as in GetPutPos, but turned in three dimensions so that tilted
            // objects land correctly; z can therefore move as well.
            POINT3D v{d[0], d[1], 0, 0};
            POINT3D t;
            PT312(&v, 1, &t, rz, rx, ry);
            p.x = Minus(p.x, t.x);
            p.y = Minus(p.y, t.y);
            p.z = Minus(p.z, t.z);
        }
    }
    if (sizeOut) *sizeOut = s;
    if (positionOut) *positionOut = p;
    if (az) *az = rz;
    if (ax) *ax = rx;
    if (ay) *ay = ry;
    if (ratioOut) *ratioOut = ratio;
    if (partsFlags) *partsFlags = GetPartsFlags();
}

// ---------------------------------------------------------------------------------------
// Centre, footprint and the frame in front

void OBJECT::GetCenter3D(POINT3D* out) {
    if (!out) return;
    POINT3D p;
    double a = 0;
    GetPutPos(0, &p, &a);
    if (altitudeType == ALTITUDETYPE_UNDER) p.z = Minus(p.z, ObjectToSceneUnit(size.z));
    POINT3D half{ObjectToSceneUnit(size.x / 2), ObjectToSceneUnit(size.y / 2),
                 ObjectToSceneUnit(size.z / 2), 0};
    // Only the angle about z is applied, the tilts angleX and angleY are not. An untilted object
    // of 1200 x 600 x 720 at the origin, angle 0 and ratio 1, has its centre at (600, 300, 360).
    PT321(&half, 1, out, p.x, p.y, p.z, a);
    out->flags = 0;
}

void OBJECT::GetCenter2D(int32_t* out) {
    if (!out) return;
    POINT3D c;
    GetCenter3D(&c);
    out[0] = c.x;
    out[1] = c.y;
}

void OBJECT::GetFootprint2D(POINT2D* out) {
    if (!out) return;
    POINT3D p;
    double a = 0;
    GetPutPos(0, &p, &a);
    const int32_t w = ObjectToSceneUnit(size.x), d = ObjectToSceneUnit(size.y);
    // The corners go round in order from the object's origin, along the width first. The caller's
    // array needs room for four points.
    const POINT2D local[4] = {{0, 0}, {w, 0}, {w, d}, {0, d}};
    PT219(local, 4, out, p.x, p.y, a);
}

int OBJECT::AddFootprintToList(LIST* list) {
    if (!list || list->itemSize != int(sizeof(POINT2D))) return 0;
    POINT2D pts[5];
    GetFootprint2D(pts);
    // The first corner is repeated to close the outline, which is why five points are added.
    pts[4] = pts[0];
    return list->AddItems(pts, 5) ? 1 : 0;
}

int OBJECT::GetFrontFrame3D(POINT3D* out, int32_t wallDepth, int32_t depth, int32_t dx,
                            int32_t dy) {
    if (!out) return 0;
    switch (kind) {
    case OBJTYPE_STANDARD:
    case OBJTYPE_DOOR:
    case OBJTYPE_WINDOW:
    case OBJTYPE_RECESS:
    case OBJTYPE_WALL:
    case OBJTYPE_ELEVATIONSYMBOL:
    case OBJTYPE_GROUP:
        break;
    default:
        return 0;
    }
    // A wall is taken in its other form, as deep as asked and at least its wall height high, so
    // that the frame lies on its other face; the record gets its values back at the end.
    const bool wall = kind == OBJTYPE_WALL;
    const POINT3D keptSize = size;
    const uint32_t keptState = state;
    const int32_t keptPoint[2] = {drawPoint[0], drawPoint[1]};
    const double keptAngle = drawAngle;
    if (wall) {
        size.y = wallDepth;
        if (size.z < wallHeight) size.z = wallHeight;
        state ^= kObjReversed;
        // Zeroed so that GetBuildGeometry works the drawing point out from the altered size. That
        // call fills the fields again, so they have to be restored along with size and state
        // before any return.
        drawPoint[0] = drawPoint[1] = 0;
        drawAngle = 0;
    }
    POINT3D s, p;
    double az = 0;
    uint32_t parts = 0;
    GetBuildGeometry(nullptr, &s, &p, &az, nullptr, nullptr, nullptr, &parts);
    if (wall) {
        size = keptSize;
        state = keptState;
        drawPoint[0] = keptPoint[0];
        drawPoint[1] = keptPoint[1];
        drawAngle = keptAngle;
    }
    const int32_t w = ObjectToSceneUnit(s.x);
    int32_t d = ObjectToSceneUnit(s.y);
    const int32_t h = ObjectToSceneUnit(s.z);
    if (parts & 0x10) {
        // A mirrored handed drawing: its frame starts at the other end of its width.
        int32_t mx = 0, my = 0;
        Turn(-w, 0, az, &mx, &my);
        p.x += mx;
        p.y += my;
    }
    if (!wall && kind != OBJTYPE_ELEVATIONSYMBOL) {
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(displayUnit);
        // Adds 50 mm in display steps, rounded down: 5 steps at 10 mm each. A positive depth
        // argument replaces the whole sum, this margin included.
        if (u && u->mmPerStep > 0) d += int32_t(std::floor(50.0 / u->mmPerStep));
    }
    if (depth > 0) d = depth;
    // The order matters to SetZoneFromFrontFrame: point 0 is the shared corner, 1 lies across the
    // width, 2 across the depth and 3 straight above. dx widens both sides, so a width of 1200
    // with dx 50 runs from -50 to 1250.
    const POINT3D local[4] = {
        {w + dx, d + dy, 0, 0}, {-dx, d + dy, 0, 0}, {w + dx, -dy, 0, 0}, {w + dx, d + dy, h, 0}};
    PT321(local, 4, out, p.x, p.y, p.z, az);
    for (int k = 0; k < 4; ++k)
        out[k].flags = 0;
    return 1;
}

int OBJECT::GetFrontZone2D(OBJECTZONE* zone, int32_t depth, int32_t dx, int32_t dy) {
    if (!zone) return 0;
    POINT3D f[4];
    // The wall depth passed is 0, so a wall's zone gets its depth from the depth and dy arguments
    // alone.
    if (!GetFrontFrame3D(f, 0, depth, dx, dy)) return 0;
    orvex::SetZoneFromFrontFrame(zone, f);
    return 1;
}

namespace orvex {

void SetZoneFromFrontFrame(OBJECTZONE* zone, const POINT3D* f) {
    zone->value = 0;
    zone->corners[0] = {f[0].x, f[0].y};
    zone->corners[1] = {f[2].x, f[2].y};
    // The frame holds only three of the four floor corners; the last one completes the
    // parallelogram. From (1200, 600), (0, 600) and (1200, 0) it comes to (0, 0).
    zone->corners[2] = {f[2].x + f[1].x - f[0].x, f[2].y + f[1].y - f[0].y};
    zone->corners[3] = {f[1].x, f[1].y};
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// The object's own frame (that of its normal form)

void OBJECT::LocalToScenePoints2D(const POINT2D* in, int count, POINT2D* out) {
    if (!in || !out || count <= 0) return;
    POINT3D p;
    double a = 0;
    GetPutPos(0, &p, &a);
    PT219(in, count, out, p.x, p.y, a);
}

void OBJECT::SceneToLocalPoints2D(const POINT2D* in, int count, POINT2D* out) {
    if (!in || !out || count <= 0) return;
    POINT3D p;
    double a = 0;
    GetPutPos(0, &p, &a);
    // The inverse of LocalToScenePoints2D, so the order is reversed as well: the origin is taken
    // off first, then the turn undone. Swapping the two would turn the points about the scene's
    // origin.
    PT211(in, count, out, -p.x, -p.y);
    PT218(out, count, out, -a);
}

void OBJECT::LocalToScenePoints3D(const POINT3D* in, int count, POINT3D* out) {
    if (!in || !out || count <= 0) return;
    POINT3D p;
    double a = 0;
    GetPutPos(0, &p, &a);
    PT312(in, count, out, a, angleX, angleY);
    PT36(out, count, out, p.x, p.y, p.z);
}

void OBJECT::ApplyTransform(const TRANSFORM3D* t, int turnAboutZ) {
    if (!t) return;
    const double dz = Normalised(t->targetAngleZ - t->sourceAngleZ);
    const double dxa = Normalised(t->targetAngleX - t->sourceAngleX);
    const double dya = Normalised(t->targetAngleY - t->sourceAngleY);
    // A tile takes a single turn into its angle: the one about z if asked for and not zero,
    // otherwise the one about y. Its tilts are only normalised.
    if (kind == OBJTYPE_TILE) {
        if (turnAboutZ && dz != 0)
            angle += dz;
        else if (dya != 0)
            angle += dya;
    } else {
        angle += dz;
        angleX += dxa;
        angleY += dya;
    }
    angle = Normalised(angle);
    angleX = Normalised(angleX);
    angleY = Normalised(angleY);
    POINT3D::Tab_ApplyTransform(&pos, 1, t);
}

// ---------------------------------------------------------------------------------------
// Paths and joints

void OBJECT::SetNormalVector(const POINT3DD* d) {
    if (!d) return;
    // The direction shares its 24 bytes with the price adjustments (offset 717).
    const double v[3] = {d->x, d->y, d->z};
    // Copied as bytes because the offset is odd and a double could not be stored there directly.
    // All 24 bytes are overwritten, so price adjustments held there are lost.
    std::memcpy(reinterpret_cast<uint8_t*>(this) + offsetof(OBJECT, adjust), v, sizeof v);
}

void OBJECT::OrientOnPathSegment(unsigned mode, const POINT3D* points, int count,
                                 const POINT3DD* direction) {
    const POINT3DD zero{0, 0, 0};
    const POINT3DD* dir = direction ? direction : &zero;
    // A normal without a z part means the path lies in an upright plane; the path's angle is then
    // measured against that normal instead of in plan.
    const bool vertical = dir->z == 0 && (dir->x != 0 || dir->y != 0);
    const double a = points && count >= 2
                         ? POINT3D::Tab_GetOverallAngle(points, count, vertical ? dir : nullptr)
                         : 0.0;
    // The modes not listed below, such as 0, 5 and 10, keep the path's own angle.
    double picked = a;
    switch (mode) {
    case 1:
    case 6:
        picked = 0;
        break;
    case 2:
    case 7:
        picked = M_PI / 2;
        break;
    case 3:
    case 8:
        picked = M_PI;
        break;
    case 4:
    case 9:
        picked = 1.5 * M_PI;
        break;
    default:
        break;
    }
    SetNormalVector(dir);
    if (dir->x != 0 || dir->y != 0) {
        const bool tiny = std::fabs(dir->x) < 1e-6 && std::fabs(dir->y) < 1e-6;
        // In an upright plane the object's angle comes from the normal, and the picked angle goes
        // to angleY. A normal of (0, -1, 0) gives angle 0. Below the threshold the direction is
        // too small to trust atan2 with, and 0 is used.
        angle = tiny ? 0 : std::atan2(dir->y, dir->x) + M_PI / 2;
        angleY = picked;
    } else {
        angle = picked;
    }
    putFlags = uint16_t(putFlags & ~0x0600);
    if (mode >= 6 && mode <= 10) {
        double gap = std::fabs(Normalised(picked) - Normalised(a));
        // Takes the short way round, so 350 and 0 degrees are 10 apart. Up to a quarter turn sets
        // 0x0200, beyond it 0x0400; the small margin keeps an exact quarter turn on the first side
        // despite rounding.
        if (gap > M_PI) gap = 2 * M_PI - gap;
        putFlags = uint16_t(putFlags | (gap <= M_PI / 2 + 1e-9 ? 0x0200 : 0x0400));
    }
}

int OBJECT::ComputeJointCutAngles(OBJECT* a, OBJECT* b, int endA, int endB) {
    if (!a || !b) return 0;
    // Both directions are taken as if a ran into the joint and b out of it. An object meeting the
    // joint with its other end is turned by half a turn, and the same half turn is added back when
    // its cut is stored.
    auto direction = [](const OBJECT* o, bool atStart) {
        double d = o->angle + M_PI / 2;
        if (o->state & kObjReversed) d -= M_PI;
        if (atStart) d += M_PI;
        return Normalised(d);
    };
    const bool aStart = endA == 0, bEnd = endB == 1;
    const double da = direction(a, aStart), db = direction(b, bEnd);
    double joint = AG1(da, int16_t(a->ObjectToSceneUnit(a->size.y)), db,
                       int16_t(b->ObjectToSceneUnit(b->size.y)));
    if (Normalised(db - da) > M_PI) joint -= M_PI;
    int changed = 0;
    auto store = [&changed](OBJECT* o, int end, double cut) {
        cut = Normalised(cut);
        // A cut is written only when AG3 does not accept it as matching the stored one, so the
        // result tells the caller whether either object really changed.
        if (!AG3(cut, o->cutAngle[end])) {
            o->cutAngle[end] = cut;
            changed = 1;
        }
    };
    store(a, endA == 0 ? 0 : 1, joint - da + (aStart ? M_PI : 0));
    store(b, endB == 0 ? 0 : 1, joint - db + (bEnd ? M_PI : 0));
    return changed;
}

int OBJECT::GetDimensionNormal(POINT3DD* out) const {
    if (kind != OBJTYPE_LINEARDIMENSION && kind != OBJTYPE_ANGULARDIMENSION &&
        kind != OBJTYPE_RADIUSDIMENSION)
        return 0;
    // A null out still returns 1 for a dimension, so the call can be used just to test the kind.
    if (!out) return 1;
    // A dimension with a height stands upright and its normal is horizontal, a quarter turn back
    // from its angle: pi/2 gives (1, 0, 0). A flat one has its normal along z.
    if (size.z != 0)
        *out = {std::cos(angle - M_PI / 2), std::sin(angle - M_PI / 2), 0};
    else
        *out = {0, 0, 1};
    return 1;
}

namespace orvex {

std::vector<POINT2D> PlanOutline(const SCENE* scene, int rank) {
    OBJECT* o = scene ? scene->UseObject(rank) : nullptr;
    if (!o) return {};
    int32_t n = 0;
    const POINT2D* plan = scene->UseObjectPlanPoints(rank, &n);
    // Fewer than three points enclose no area, so the footprint's four corners are used instead.
    // The points are copied, and the result does not depend on the scene's own array afterwards.
    if (plan && n >= 3) return std::vector<POINT2D>(plan, plan + n);
    POINT2D footprint[4];
    o->GetFootprint2D(footprint);
    return std::vector<POINT2D>(footprint, footprint + 4);
}

} // namespace orvex
