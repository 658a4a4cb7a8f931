// The zoom window of each view and the conversions between pixels of an image of a given
// size and scene points of the current view, through the mapping that draws the image.
#include "engine/draw/observer.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/geometry/polyrel.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/room_place.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/gdi/dc.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using geom::Clamp32;

// Sizes read from scene files may be anything: halves and sums are taken in 64 bits.
int32_t Half(int32_t v) {
    return int32_t(int64_t(v) / 2);
}

int ValidView(int v) {
    return (v >= 0 && v <= 2) ? v : 0;
}

// The largest zoom window a doubling may reach without leaving the field of the view.
constexpr int32_t kPerspectiveZoomLimit = 16000;
constexpr int32_t kFlatZoomLimit = 5000000;
// A perspective zoom window this wide is the whole field: zooming out further shows nothing more.
constexpr int32_t kPerspectiveWidestZoom = 31999;
// The half-angle of the widest field a perspective clips to (the observer's wide clipping):
// the perspective views show what their zoom window takes in up to it.
constexpr double kWidestHalfField = 1.5;
// The projection draws the field's edges this far from the middle.
constexpr double kHalfField = 16000.0;
// Objects whose corners come nearer the eye than this, along the view, are not framed: the
// camera stands among them and no window could show them whole.
constexpr double kFitNearDepth = 100.0;
// The farthest the eye steps back at once to take in the kitchen (a hundred metres in
// millimetres): a kitchen is never that large, a damaged scene's may be.
constexpr int32_t kMaxEyeStepBack = 100000;
// A framed perspective keeps this share of its larger side free on each side.
constexpr int64_t kPerspectiveFitMarginShare = 24;
// How far the eye keeps from a wall's face and from the floor when it steps back, mm.
constexpr double kEyeClearanceMM = 100.0;
// States of the objects a perspective does not show.
constexpr uint32_t kNotShownIn3D = kObjHidden | kObjHiddenByLayer | kObjNotInViewMode |
                                   kObjDeleted | kObjRemovedByChoice | kObjAbsentThroughParent |
                                   kObjTypedConstituent;

// Floors of the picking tolerance, so that a far zoom still lets the pointer catch objects.
constexpr int32_t kPerspectivePickFloor = 1562;
constexpr double kFlatPickFloorMm = 350.0;

RECT2D EmptyRect() {
    return RECT2D{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
}

bool IsEmpty(const RECT2D& r) {
    return int32_t(r.xmax) < int32_t(r.xmin) || int32_t(r.ymax) < int32_t(r.ymin);
}

void Unite(RECT2D* into, const RECT2D& r) {
    into->xmin = std::min(int32_t(into->xmin), int32_t(r.xmin));
    into->ymin = std::min(int32_t(into->ymin), int32_t(r.ymin));
    into->xmax = std::max(int32_t(into->xmax), int32_t(r.xmax));
    into->ymax = std::max(int32_t(into->ymax), int32_t(r.ymax));
}

// The rectangle (-hw, -hh) to (hw, hh) of half sizes computed in 64 bits; the halves are
// clamped first so that the rectangle stays centred on the origin.
RECT2D CentredRect(int64_t hw, int64_t hh) {
    const int32_t w = int32_t(std::clamp<int64_t>(hw, -INT32_MAX, INT32_MAX));
    const int32_t h = int32_t(std::clamp<int64_t>(hh, -INT32_MAX, INT32_MAX));
    return RECT2D{-w, -h, w, h};
}

// The plan box of the standing walls when every one of them was laid by hand (none follows the
// room's box): the room stands where the designer drew it, wherever that is on the plan. False
// when there is no wall, or the room's box places one of them.
bool HandLaidWallsBox(SCENE* scene, RECT2D* out) {
    *out = EmptyRect();
    bool any = false;
    for (const orvex::WallPlace& w : orvex::HandLaidWallPlaces(scene)) {
        OBJECT* o = scene->UseObject(scene->GetObjectRankFromId(w.id));
        if (!o) continue;
        POINT2D f[4];
        o->GetFootprint2D(f);
        for (const POINT2D& p : f)
            Unite(out, RECT2D{p.x, p.y, p.x, p.y});
        any = true;
    }
    return any;
}

// A memory DC compatible with the screen, mapped onto an image of the scene's current view
// the way the image is drawn, so that conversions agree with the drawing to the pixel.
class ImageMapping {
  public:
    ImageMapping(const SCENE* scene, int width, int height, int marginX, int marginY)
        : dc_(CreateCompatibleDC(0)) {
        if (!dc_) return;
        const RECT image{0, 0, width, height};
        orvex::SetupDC(scene, dc_, &image, marginX, marginY);
    }
    ~ImageMapping() {
        if (dc_) DeleteDC(dc_);
    }
    ImageMapping(const ImageMapping&) = delete;
    ImageMapping& operator=(const ImageMapping&) = delete;

    bool ToScene(POINT* p, int n) const { return dc_ && DPtoLP(dc_, p, n); }
    bool ToPixels(POINT* p, int n) const { return dc_ && LPtoDP(dc_, p, n); }
    POINT2D SceneOf(int32_t x, int32_t y) const {
        POINT p{x, y};
        if (!ToScene(&p, 1)) p = POINT{0, 0};
        return POINT2D{p.x, p.y};
    }

  private:
    HDC dc_;
};

} // namespace

namespace orvex {

void SetupDC(const SCENE* scene, HDC dc, const RECT* image, int marginX, int marginY) {
    if (!dc || !image) return;
    const int v = (scene->viewMode >= 0 && scene->viewMode <= 2) ? scene->viewMode : 0;
    int64_t m = int64_t(image->right) - image->left;
    int64_t o = int64_t(image->top) - image->bottom;
    if (v != 2) {
        m -= marginX;
        o += marginY;
    }
    SetMapMode(dc, MM_ISOTROPIC);
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_COPYPEN);
    SetWindowOrgEx(dc, scene->zoomCentre[v][0], scene->zoomCentre[v][1], nullptr);
    SetWindowExtEx(dc, Half(scene->zoomSecond[v][0]), Half(scene->zoomSecond[v][1]), nullptr);
    SetViewportOrgEx(dc, Clamp32((int64_t(image->left) + image->right) / 2),
                     Clamp32((int64_t(image->top) + image->bottom) / 2), nullptr);
    SetViewportExtEx(dc, Clamp32(m / 2), Clamp32(o / 2), nullptr);
}

int SetZoomRect2D(SCENE* scene, const RECT2D* rect, int view) {
    if (!rect || view < 0 || view > 2) return 0;
    const int32_t x1 = rect->xmin, x2 = rect->xmax, y1 = rect->ymin, y2 = rect->ymax;
    const int32_t xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const int32_t ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    // A perspective shows the field's edges at 16,000: a window wholly beyond them shows
    // nothing at all.
    if (view == 2 && (xmin > 15999 || ymin > 15999 || xmax < -15999 || ymax < -15999)) return 0;
    scene->zoomCentre[view][0] = Clamp32((int64_t(xmin) + xmax) / 2);
    scene->zoomCentre[view][1] = Clamp32((int64_t(ymin) + ymax) / 2);
    scene->zoomSecond[view][0] = Clamp32(std::max<int64_t>(int64_t(xmax) - xmin, 50));
    scene->zoomSecond[view][1] = Clamp32(std::max<int64_t>(int64_t(ymax) - ymin, 50));
    return 1;
}

RECT2D* GetZoomWindowRect2D(const SCENE* scene, RECT2D* out, int view) {
    if (!out) return out;
    view = ValidView(view);
    const int32_t hw = Half(scene->zoomSecond[view][0]), hh = Half(scene->zoomSecond[view][1]);
    out->xmin = Clamp32(int64_t(scene->zoomCentre[view][0]) - hw);
    out->ymin = Clamp32(int64_t(scene->zoomCentre[view][1]) - hh);
    out->xmax = Clamp32(int64_t(scene->zoomCentre[view][0]) + hw);
    out->ymax = Clamp32(int64_t(scene->zoomCentre[view][1]) + hh);
    return out;
}

int ZoomOnRect2D(SCENE* scene, const RECT2D* rect, int view) {
    if (!rect || view < 0 || view > 2) return 0;
    // The window shown until now, so that the user can go back to it.
    for (int k = 0; k < 2; ++k) {
        scene->previousZoomCentre[view][k] = scene->zoomCentre[view][k];
        scene->previousZoomSize[view][k] = scene->zoomSecond[view][k];
    }
    scene->zoomSetMark[view] = 1;
    return SetZoomRect2D(scene, rect, view);
}

int SetZoom(SCENE* scene, int view, uint32_t mask) {
    if (view < 0 || view > 2) return 0;
    RECT2D r;
    GetZoomRect2D(scene, &r, view, mask);
    const int zoomed = IsEmpty(r) ? 0 : ZoomOnRect2D(scene, &r, view);
    if (mask & 0x01) scene->zoomSetMark[view] = 0;
    return zoomed;
}

RECT2D* GetZoomRect2D(SCENE* scene, RECT2D* out, int view, uint32_t mask) {
    scene->lastZoomMask = int32_t(mask);
    if (!out) return out;
    *out = EmptyRect();
    if (view < 0 || view > 2) return out;
    // Room, frame and zoom sizes come from scene files: every sum is taken in 64 bits.
    RECT2D roomRect;
    const int64_t dimension = scene->coteSymbolSize;
    if (view == 0) {
        roomRect = CentredRect(int64_t(scene->room.x) / 2 + scene->wallThickness + dimension,
                               int64_t(scene->room.y) / 2 + scene->wallThickness + dimension);
        // About the room where it stands, moved as a whole or not.
        const orvex::RoomShift shift = orvex::FindRoomShift(scene);
        roomRect = RECT2D{
            Clamp32(int64_t(roomRect.xmin) + shift.x), Clamp32(int64_t(roomRect.ymin) + shift.y),
            Clamp32(int64_t(roomRect.xmax) + shift.x), Clamp32(int64_t(roomRect.ymax) + shift.y)};
        // Walls drawn by hand stand where they were drawn: the room is theirs, with the
        // dimensions round it, not the box about the plan's origin.
        RECT2D walls{};
        if (HandLaidWallsBox(scene, &walls))
            roomRect = RECT2D{
                Clamp32(int64_t(walls.xmin) - dimension), Clamp32(int64_t(walls.ymin) - dimension),
                Clamp32(int64_t(walls.xmax) + dimension), Clamp32(int64_t(walls.ymax) + dimension)};
    } else if (view == 1)
        roomRect = CentredRect(int64_t(scene->extent[1][0]) / 2 + dimension,
                               int64_t(scene->extent[1][1]) / 2 + dimension);
    else
        roomRect = CentredRect(kPerspectiveZoomLimit, kPerspectiveZoomLimit);
    if (mask & 0x02) Unite(out, roomRect);
    if (mask & 0x04) {
        RECT2D objects = EmptyRect();
        bool any = false;
        const int n = scene->GetObjectNb();
        for (int rank = 0; rank < n && !any; ++rank) {
            const OBJECT* o = scene->UseObject(rank);
            any = o && !(o->state & kObjDeleted);
        }
        if (any) {
            // The including rectangle is that of the current view; another view's comes from
            // its own store the same way.
            const int got = view == scene->viewMode ? GetIncludingRect2D(scene, &objects)
                                                    : scene->GetSelectionRect2D(0, &objects, view);
            if (!got) objects = EmptyRect();
        }
        Unite(out, (!any || IsEmpty(objects)) ? roomRect : objects);
    }
    if (mask & 0x08) {
        const int64_t w = scene->zoomSecond[view][0], h = scene->zoomSecond[view][1];
        const int64_t limit = view == 2 ? kPerspectiveZoomLimit : kFlatZoomLimit;
        // Doubling: the new half size is the old full size, or the limit once reached.
        const bool capped = w >= limit || h >= limit;
        const int64_t hw = capped ? limit : w, hh = capped ? limit : h;
        const int64_t cx = scene->zoomCentre[view][0], cy = scene->zoomCentre[view][1];
        *out = RECT2D{Clamp32(cx - hw), Clamp32(cy - hh), Clamp32(cx + hw), Clamp32(cy + hh)};
    }
    if (mask & 0x10) {
        RECT client{};
        if (scene->hostWindow && IsWindow(scene->hostWindow) &&
            GetClientRect(scene->hostWindow, &client)) {
            const int64_t w = int64_t(client.right) - client.left;
            const int64_t h = int64_t(client.bottom) - client.top;
            // The window's size exactly, its centre on the origin.
            *out = RECT2D{Clamp32(-(w / 2)), Clamp32(-(h / 2)), Clamp32(w - w / 2),
                          Clamp32(h - h / 2)};
        }
    }
    return out;
}

} // namespace orvex

namespace {

// The 3D box of an object the perspective shows, and whether it is of the room (its walls, their
// openings, its floor and ceiling, which go on past the picture's edges round the kitchen)
// rather than of the kitchen standing in it. False when the perspective shows nothing of it.
bool ShownBox3D(SCENE* scene, int rank, BOX3D* box, bool* ofTheRoom) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o || o->kind == OBJTYPE_GROUP || (o->state & kNotShownIn3D)) return false;
    const uint8_t kind = o->kind;
    if (!scene->store3D.GetEntries3DBox3D(rank, 1, box)) return false;
    const POINT3D lo = box->min, hi = box->max;
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    // The floor lies under the room's ground, a ceiling over its height.
    const int32_t height = scene->room.z;
    *ofTheRoom = kind == OBJTYPE_WALL || IsOpeningKind(kind) || kind == OBJTYPE_PLAN ||
                 kind == OBJTYPE_TILE || hi.z <= 0 || (height > 0 && lo.z >= height);
    return true;
}

// The eight corners of a box as the camera sees them: in its own frame and on its picture.
void ProjectBoxCorners(OBSERVER* camera, const BOX3D& box, POINT3D cam[8], POINT2D view[8]) {
    const POINT3D lo = box.min, hi = box.max;
    POINT3D corners[8];
    for (int c = 0; c < 8; ++c)
        corners[c] =
            POINT3D{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z, 0};
    OBSERVER::ProjectPoints3D(camera, 8, corners, cam, view);
}

// How far the eye may go from where it stands along the unit direction (bx, by, bz), up to
// `wanted`, and still stand where a person could: never through a wall the perspective shows
// (within the wall's height at the eye's height there), nor under the floor, keeping `clear` from
// both. A floor it is already under holds it where it is.
double RoomLimitedStep(SCENE* scene, const POINT3D& eye, double bx, double by, double bz,
                       double wanted, double clear) {
    double limit = wanted;
    if (bz < 0) {
        const double above = double(eye.z) - clear;
        if (above <= 0) return 0;
        limit = std::min(limit, above / -bz);
    }
    const double plan = std::hypot(bx, by);
    if (plan < 1e-9) return limit;
    const double ex = eye.x, ey = eye.y;
    const int n = scene->GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        const OBJECT* o = scene->UseObject(rank);
        if (!o || o->kind != OBJTYPE_WALL || (o->state & kNotShownIn3D)) continue;
        int32_t count = 0;
        const POINT2D* ring = scene->UseObjectPlanPoints(rank, &count);
        if (!ring || count < 3) continue;
        int32_t top = 0, bottom = 0;
        scene->GetObjectTopBottom(rank, &top, &bottom);
        // An eye standing in a wall (a template's camera in the thickness of a wall laid the
        // other way round) is no further inside the room: it may go nowhere without passing it.
        if (geom::RingHolds(ring, count, ex, ey) && eye.z >= bottom && eye.z <= top) return 0;
        for (int i = 0, j = count - 1; i < count; j = i++) {
            // Where the eye's way in plan crosses the edge from ring[j] to ring[i].
            const double ax = ring[j].x, ay = ring[j].y;
            const double dx = double(ring[i].x) - ax, dy = double(ring[i].y) - ay;
            const double den = bx * dy - by * dx;
            if (std::fabs(den) < 1e-12) continue;
            const double t = ((ax - ex) * dy - (ay - ey) * dx) / den;
            const double u = ((ax - ex) * by - (ay - ey) * bx) / den;
            if (t < 0 || t >= limit || u < 0 || u > 1) continue;
            const double z = eye.z + t * bz;
            if (z < bottom || z > top) continue;
            limit = std::max(0.0, t - clear / plan);
        }
    }
    return limit;
}

// The corners of the 3D boxes of what the perspective shows in the room: the kitchen (what
// stands in it), or, when none of it is shown, the room's own pieces. Each corner keeps the rank
// of its object, so that a wall is never found between the eye and itself.
struct ShownCorners {
    std::vector<POINT3D> corners;
    std::vector<int> ranks;
    POINT3D lo{INT32_MAX, INT32_MAX, INT32_MAX, 0}, hi{INT32_MIN, INT32_MIN, INT32_MIN, 0};
    bool ofTheKitchen = false;
    // The middle of everything shown, room and kitchen.
    POINT3D all{0, 0, 0, 0};
    bool Empty() const { return corners.empty(); }
    POINT3D Middle() const {
        return POINT3D{int32_t((int64_t(lo.x) + hi.x) / 2), int32_t((int64_t(lo.y) + hi.y) / 2),
                       int32_t((int64_t(lo.z) + hi.z) / 2), 0};
    }
};

ShownCorners ShownInTheRoom(SCENE* scene) {
    ShownCorners kitchen, room;
    const int n = scene->GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        BOX3D box;
        bool ofTheRoom = false;
        if (!ShownBox3D(scene, rank, &box, &ofTheRoom)) continue;
        // An opening lies in its wall: a line of sight to it ends in the wall.
        const OBJECT* o = scene->UseObject(rank);
        if (ofTheRoom && IsOpeningKind(o->kind)) continue;
        ShownCorners& into = ofTheRoom ? room : kitchen;
        const POINT3D lo = box.min, hi = box.max;
        for (int c = 0; c < 8; ++c) {
            into.corners.push_back(
                POINT3D{(c & 1) ? hi.x : lo.x, (c & 2) ? hi.y : lo.y, (c & 4) ? hi.z : lo.z, 0});
            into.ranks.push_back(rank);
        }
        into.lo = POINT3D{std::min(int32_t(into.lo.x), int32_t(lo.x)),
                          std::min(int32_t(into.lo.y), int32_t(lo.y)),
                          std::min(int32_t(into.lo.z), int32_t(lo.z)), 0};
        into.hi = POINT3D{std::max(int32_t(into.hi.x), int32_t(hi.x)),
                          std::max(int32_t(into.hi.y), int32_t(hi.y)),
                          std::max(int32_t(into.hi.z), int32_t(hi.z)), 0};
    }
    kitchen.ofTheKitchen = true;
    ShownCorners& shown = kitchen.Empty() ? room : kitchen;
    if (!kitchen.Empty() && !room.Empty()) {
        const POINT3D lo{std::min(int32_t(kitchen.lo.x), int32_t(room.lo.x)),
                         std::min(int32_t(kitchen.lo.y), int32_t(room.lo.y)),
                         std::min(int32_t(kitchen.lo.z), int32_t(room.lo.z)), 0};
        const POINT3D hi{std::max(int32_t(kitchen.hi.x), int32_t(room.hi.x)),
                         std::max(int32_t(kitchen.hi.y), int32_t(room.hi.y)),
                         std::max(int32_t(kitchen.hi.z), int32_t(room.hi.z)), 0};
        shown.all =
            POINT3D{int32_t((int64_t(lo.x) + hi.x) / 2), int32_t((int64_t(lo.y) + hi.y) / 2),
                    int32_t((int64_t(lo.z) + hi.z) / 2), 0};
    } else {
        shown.all = shown.Middle();
    }
    return shown;
}

// Whether the wall at rank stands between the eye and what is shown in the room: the eye stands
// in it, or on its side away from the room with a line of sight to a corner of what is shown
// passing through it below its top and above its bottom.
bool WallBetweenEyeAndRoom(SCENE* scene, int rank, const POINT3D& eye, const ShownCorners& shown) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return false;
    int32_t count = 0;
    const POINT2D* ring = scene->UseObjectPlanPoints(rank, &count);
    if (!ring || count < 3) return false;
    // An eye standing in the wall itself would see only its inside.
    if (geom::RingHolds(ring, count, eye.x, eye.y)) return true;
    // The eye on the other side of the wall's middle line than what is shown, whichever way
    // round the walls were laid.
    POINT2D f[4];
    o->GetFootprint2D(f);
    double cx = 0, cy = 0;
    for (const POINT2D& p : f)
        cx += double(p.x) / 4, cy += double(p.y) / 4;
    const double e0 = std::hypot(double(f[1].x) - f[0].x, double(f[1].y) - f[0].y);
    const double e1 = std::hypot(double(f[2].x) - f[1].x, double(f[2].y) - f[1].y);
    const int k = e0 >= e1 ? 0 : 1;
    const double ux = double(f[k + 1].x) - f[k].x, uy = double(f[k + 1].y) - f[k].y;
    const POINT3D middle = shown.Middle();
    const double eyeSide = ux * (double(eye.y) - cy) - uy * (double(eye.x) - cx);
    const double shownSide = ux * (double(middle.y) - cy) - uy * (double(middle.x) - cx);
    if (!(eyeSide * shownSide < 0)) return false;
    int32_t top = 0, bottom = 0;
    scene->GetObjectTopBottom(rank, &top, &bottom);
    const double ex = eye.x, ey = eye.y, ez = eye.z;
    for (size_t k = 0; k < shown.corners.size(); ++k) {
        if (shown.ranks[k] == rank) continue;
        const POINT3D& p = shown.corners[k];
        const double dx = double(p.x) - ex, dy = double(p.y) - ey, dz = double(p.z) - ez;
        for (int i = 0, j = count - 1; i < count; j = i++) {
            // Where the line of sight crosses the edge from ring[j] to ring[i].
            const double ax = ring[j].x, ay = ring[j].y;
            const double sx = double(ring[i].x) - ax, sy = double(ring[i].y) - ay;
            const double den = dx * sy - dy * sx;
            if (std::fabs(den) < 1e-12) continue;
            const double t = ((ax - ex) * sy - (ay - ey) * sx) / den;
            const double u = ((ax - ex) * dy - (ay - ey) * dx) / den;
            if (t < 0 || t > 1 || u < 0 || u > 1) continue;
            const double z = ez + t * dz;
            if (z >= bottom && z <= top) return true;
        }
    }
    return false;
}

// What the kitchen asks of the eye's distance along its line of sight, the camera as it stands:
// `back`, how far back every corner stands in front of the eye and inside its field (negative
// when they would still do so that far forward), and `inFront`, how far back they all stand in
// front of it. Going back by s adds s to the depth of every point and keeps its offsets across
// the view, so that each corner asks for a depth of its own.
struct EyeNeed {
    double back = -1e300, inFront = -1e300;
};

EyeNeed NeedOfKitchen(OBSERVER* camera, const ShownCorners& kitchen) {
    EyeNeed need;
    if (kitchen.Empty()) return need;
    int32_t eyeX = 0, eyeY = 0, eyeZ = 0, camX = 0, camY = 0, camZ = 0, d = 0, half = 0,
            parallel = 0;
    OBSERVER::GetProjectionParams(camera, &eyeX, &eyeY, &eyeZ, &camX, &camY, &camZ, &d, &half,
                                  &parallel);
    const int n = int(kitchen.corners.size());
    std::vector<POINT3D> cam(static_cast<size_t>(n));
    std::vector<POINT2D> view(static_cast<size_t>(n));
    OBSERVER::ProjectPoints3D(camera, n, kitchen.corners.data(), cam.data(), view.data());
    const double distance = d;
    for (const POINT3D& p : cam) {
        const double depth = double(p.y) - camY;
        const double across =
            std::max(std::fabs(double(p.x) - camX), std::fabs(double(p.z) - camZ));
        need.back =
            std::max({need.back, kFitNearDepth - depth, across * distance / kHalfField - depth});
        need.inFront = std::max(need.inFront, kFitNearDepth - depth);
    }
    return need;
}

// A camera that does not look at the room at all (the middle of what is shown, room and
// kitchen, outside its field or behind the eye: a new scene's first camera looks at the plan's
// origin, wherever the room was drawn) is moved across its own view, its angles kept, until its
// line of sight passes through the kitchen's middle; true when it was.
bool AimAcrossAtKitchen(OBSERVER* camera, const ShownCorners& kitchen) {
    if (kitchen.Empty()) return false;
    int32_t eyeX = 0, eyeY = 0, eyeZ = 0, camX = 0, camY = 0, camZ = 0, d = 0, half = 0,
            parallel = 0;
    OBSERVER::GetProjectionParams(camera, &eyeX, &eyeY, &eyeZ, &camX, &camY, &camZ, &d, &half,
                                  &parallel);
    const POINT3D points[2] = {kitchen.all, kitchen.Middle()};
    POINT3D cam[2];
    POINT2D view[2];
    OBSERVER::ProjectPoints3D(camera, 2, points, cam, view);
    const double depth = double(cam[0].y) - camY;
    if (depth > kFitNearDepth &&
        std::max(std::fabs(double(cam[0].x) - camX), std::fabs(double(cam[0].z) - camZ)) * d /
                kHalfField <=
            depth)
        return false;
    const double dx = double(cam[1].x) - camX, dz = double(cam[1].z) - camZ;
    POINT3DD right{1, 0, 0}, up{0, 0, 1};
    camera->RotateVectorToScene(&right);
    camera->RotateVectorToScene(&up);
    camera->Move(Clamp32(std::llround(dx * right.x + dz * up.x)),
                 Clamp32(std::llround(dx * right.y + dz * up.y)),
                 Clamp32(std::llround(dx * right.z + dz * up.z)));
    return true;
}

// A line of sight whose rise or fall is below this share of its length is level.
constexpr double kLevelSight = 1e-6;
// The tilt is brought down a degree at a time when the floor holds the eye.
constexpr double kTiltStep = geom::kPi / 180;

// How far the eye goes back along its line of sight (forward when negative) to stand over the
// floor with every corner of the kitchen before it and in its field, `back` being what the
// kitchen asks: no further than it asks, nor forward unless an eye under the floor must come up
// over it. False when no place along the line does both: looking up, the eye going back goes
// down, and would pass under the floor before the kitchen stood before it.
bool StepAlongSight(const OBSERVER& camera, double back, double clear, double* step) {
    POINT3DD ahead{0, 1, 0};
    camera.RotateVectorToScene(&ahead);
    const double z = camera.eye.z;
    double s = std::max(back, 0.0);
    if (ahead.z > kLevelSight) {
        const double most = (z - clear) / ahead.z;
        if (back > most) return false;
        s = std::min(s, most);
    } else if (ahead.z < -kLevelSight) {
        s = std::max(s, (clear - z) / -ahead.z);
    }
    *step = std::min(s, double(kMaxEyeStepBack));
    return true;
}

} // namespace

namespace orvex {} // namespace orvex

namespace {

// What a decision on the walls left out may do: bring back those no longer standing between,
// also leave out the walls the eye stands in, or also leave out every wall now standing between.
enum class Leaving { BringBack, EyeInWall, AllBetween };

void DecideWallsLeftOut(SCENE* scene, Leaving leaving) {
    if (scene->viewMode != 2) return;
    const OBSERVER& camera = scene->store3D.perspective;
    if (camera.flags & kObserverElevation) return;
    const int n = scene->GetObjectNb();
    auto isWall = [&](const OBJECT* o) {
        return o && o->kind == OBJTYPE_WALL && !(o->state & kObjDeleted);
    };
    if (leaving == Leaving::BringBack) {
        // Only walls left out may come back: none, nothing to decide.
        bool any = false;
        for (int rank = 0; rank < n && !any; ++rank) {
            const OBJECT* o = scene->UseObject(rank);
            any = isWall(o) && (o->state & kObjNotInViewMode);
        }
        if (!any) return;
    }
    const ShownCorners shown = ShownInTheRoom(scene);
    const POINT3D eye = camera.eye;
    bool changed = false;
    for (int rank = 0; rank < n; ++rank) {
        OBJECT* o = scene->UseObject(rank);
        if (!isWall(o)) continue;
        const bool left = (o->state & kObjNotInViewMode) != 0;
        bool leave = false;
        if (left || leaving == Leaving::AllBetween) {
            leave = WallBetweenEyeAndRoom(scene, rank, eye, shown);
        } else if (leaving == Leaving::EyeInWall) {
            int32_t count = 0;
            const POINT2D* ring = scene->UseObjectPlanPoints(rank, &count);
            leave = ring && count >= 3 && geom::RingHolds(ring, count, eye.x, eye.y);
        }
        if (leave == left) continue;
        o->state = leave ? (o->state | kObjNotInViewMode) : (o->state & ~kObjNotInViewMode);
        scene->UpdateObjectEntriesState(rank);
        changed = true;
    }
    if (changed) scene->store3D.flags |= kStoreProjectionOld;
}

} // namespace

namespace orvex {

void UpdateWallsLeftOut(SCENE* scene, bool leaveNew) {
    DecideWallsLeftOut(scene, leaveNew ? Leaving::AllBetween : Leaving::BringBack);
}

int StepPerspectiveEyeBack(SCENE* scene) {
    OBSERVER& camera = scene->store3D.perspective;
    if (camera.flags & kObserverElevation) return 0;
    int32_t eyeX = 0, eyeY = 0, eyeZ = 0, camX = 0, camY = 0, camZ = 0, d = 0, half = 0,
            parallel = 0;
    OBSERVER::GetProjectionParams(&camera, &eyeX, &eyeY, &eyeZ, &camX, &camY, &camZ, &d, &half,
                                  &parallel);
    // A parallel projection shows the same whatever its eye's distance.
    if (parallel || d <= 0) return 0;
    const double clear = scene->MMToSceneUnit(kEyeClearanceMM);
    const ShownCorners shown = ShownInTheRoom(scene);
    const ShownCorners none;
    const ShownCorners& kitchen = shown.ofTheKitchen ? shown : none;
    const OBSERVER before = camera;
    // The camera as turned, looking at the kitchen. Turned up, the eye going back along its line
    // of sight goes down: when the floor would hold it before the kitchen stood before it, the
    // camera is turned down about what it looks at, a degree at a time, to the steepest tilt from
    // which the kitchen is taken in from over the floor (level, it always is).
    const int32_t tx = int32_t((int64_t(camera.fieldA.x) + camera.fieldB.x) / 2);
    const int32_t ty = int32_t((int64_t(camera.fieldA.y) + camera.fieldB.y) / 2);
    const int32_t tz = int32_t((int64_t(camera.fieldA.z) + camera.fieldB.z) / 2);
    OBSERVER trial = camera;
    EyeNeed need;
    double step = 0;
    for (double tilt = camera.v;; tilt -= kTiltStep) {
        const bool level = !(tilt > 0);
        trial = camera;
        if (tilt != camera.v) trial.TurnVerticallyAbout(level ? 0.0 : tilt, tx, ty, tz);
        AimAcrossAtKitchen(&trial, kitchen);
        need = NeedOfKitchen(&trial, kitchen);
        if (StepAlongSight(trial, need.back, clear, &step) || level) break;
    }
    POINT3DD backwards{0, -1, 0};
    trial.RotateVectorToScene(&backwards);
    const double bx = backwards.x, by = backwards.y, bz = backwards.z;
    POINT3D eye = trial.eye;
    auto along = [&](double s) {
        return POINT3D{Clamp32(int64_t(eye.x) + std::llround(s * bx)),
                       Clamp32(int64_t(eye.y) + std::llround(s * by)),
                       Clamp32(int64_t(eye.z) + std::llround(s * bz)), eye.flags};
    };
    if (step < 0) {
        // An eye under the floor comes up over it along its line of sight, still looking at the
        // same point; a wall in the way of that move has it lifted instead.
        if (RoomLimitedStep(scene, eye, -bx, -by, -bz, -step, 0) < -step)
            step = 0;
        else
            eye = along(step);
    } else if (step > 0) {
        // A person stands inside the room: the eye stops before a wall it would pass, the window
        // then widening round what it sees; only where the kitchen cannot all stand in front of
        // it from inside does it go past the wall, which is then left out of the picture.
        const double inside = RoomLimitedStep(scene, eye, bx, by, bz, step, clear);
        const bool stepsOut = inside < std::min(need.inFront, step);
        eye = along(std::floor(stepsOut ? step : inside));
    }
    // Level, or held where the way up was shut: lifted over the floor.
    if (eye.z < clear) eye.z = Clamp32(std::llround(std::ceil(clear)));
    trial.eye = eye;
    trial.UpdateCameraAxesEye();
    const bool moved = std::memcmp(&trial, &before, sizeof trial) != 0;
    if (moved) {
        camera = trial;
        scene->store3D.flags |= kStoreProjectionOld;
    }
    // The walls now standing between the eye and the kitchen are left out of the picture.
    DecideWallsLeftOut(scene, Leaving::AllBetween);
    return moved ? 1 : 0;
}

int GetPerspectiveFitRect2D(SCENE* scene, RECT2D* out) {
    if (!out) return 0;
    *out = EmptyRect();
    OBSERVER& camera = scene->store3D.perspective;
    if (camera.flags & kObserverElevation) return 0;
    const double t = std::tan(double(camera.field) / 2);
    if (!(t > 0)) return 0;
    // As far as the widest field reaches in the projection's units.
    const double reach = std::min(kHalfField * std::tan(kWidestHalfField) / t, 1.0e9);
    int32_t eyeX = 0, eyeY = 0, eyeZ = 0, camX = 0, camY = 0, camZ = 0, d = 0, half = 0,
            parallel = 0;
    OBSERVER::GetProjectionParams(&camera, &eyeX, &eyeY, &eyeZ, &camX, &camY, &camZ, &d, &half,
                                  &parallel);
    // The kitchen first: what stands in the room, not the room itself (its walls, their
    // openings, its floor and ceiling), which goes on past the picture's edges round it. An
    // empty room is framed on the room.
    struct Box {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        int used = 0;
    } kitchen, walls;
    const int n = scene->GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        BOX3D box;
        bool ofTheRoom = false;
        if (!ShownBox3D(scene, rank, &box, &ofTheRoom)) continue;
        POINT3D cam[8];
        POINT2D view[8];
        ProjectBoxCorners(&camera, box, cam, view);
        bool whole = true;
        for (int c = 0; c < 8 && whole; ++c) {
            // A perspective's point at or behind the eye has no place in the picture.
            if (!parallel && double(cam[c].y) - double(camY) < kFitNearDepth) whole = false;
            if (std::fabs(double(view[c].x)) > reach || std::fabs(double(view[c].y)) > reach)
                whole = false;
        }
        if (!whole) continue;
        Box& into = ofTheRoom ? walls : kitchen;
        for (const POINT2D& p : view) {
            into.x0 = std::min(into.x0, double(p.x)), into.x1 = std::max(into.x1, double(p.x));
            into.y0 = std::min(into.y0, double(p.y)), into.y1 = std::max(into.y1, double(p.y));
        }
        ++into.used;
    }
    const Box& shown = kitchen.used ? kitchen : walls;
    if (!shown.used) return 0;
    const double x0 = shown.x0, y0 = shown.y0, x1 = shown.x1, y1 = shown.y1;
    const double m = std::max(x1 - x0, y1 - y0) / double(kPerspectiveFitMarginShare);
    auto held = [&](double v) { return int32_t(std::lround(std::clamp(v, -reach, reach))); };
    *out = RECT2D{held(x0 - m), held(y0 - m), held(x1 + m), held(y1 + m)};
    return 1;
}

// Only a view whose entries run past the field (a camera standing in the room, its side walls
// running past it) is framed this way: when every entry lies in the field, 0, and their own
// rectangle frames them as it always did.
int GetPerspectiveFieldFitRect2D(SCENE* scene, RECT2D* out) {
    if (!out) return 0;
    *out = EmptyRect();
    if (scene->store3D.perspective.flags & kObserverElevation) return 0;
    // The projection draws the field's edges at the half field either way from the middle.
    const RECT2D field{-int32_t(kHalfField), -int32_t(kHalfField), int32_t(kHalfField),
                       int32_t(kHalfField)};
    RECT2D kitchen = EmptyRect(), walls = EmptyRect();
    bool pastTheField = false;
    const int n = std::min(scene->GetObjectNb(), int(scene->store3D.layer0.clusters.count));
    for (int rank = 0; rank < n; ++rank) {
        BOX3D box;
        bool ofTheRoom = false;
        if (!ShownBox3D(scene, rank, &box, &ofTheRoom)) continue;
        RECT2D drawn;
        if (!scene->store3D.GetEntriesRect2D(rank, 1, &drawn, 0)) continue;
        pastTheField = pastTheField || drawn.xmin < field.xmin || drawn.ymin < field.ymin ||
                       drawn.xmax > field.xmax || drawn.ymax > field.ymax;
        const RECT2D in{std::max(drawn.xmin, field.xmin), std::max(drawn.ymin, field.ymin),
                        std::min(drawn.xmax, field.xmax), std::min(drawn.ymax, field.ymax)};
        if (in.xmin > in.xmax || in.ymin > in.ymax) continue;
        Unite(ofTheRoom ? &walls : &kitchen, in);
    }
    const RECT2D& shown = IsEmpty(kitchen) ? walls : kitchen;
    if (!pastTheField || IsEmpty(shown)) return 0;
    const int64_t m = std::max(int64_t(shown.xmax) - shown.xmin, int64_t(shown.ymax) - shown.ymin) /
                      kPerspectiveFitMarginShare;
    *out = RECT2D{Clamp32(shown.xmin - m), Clamp32(shown.ymin - m), Clamp32(shown.xmax + m),
                  Clamp32(shown.ymax + m)};
    return 1;
}

RECT2D* GetZoomRect2DFromPoint(const SCENE* scene, RECT2D* out, int width, int height, int marginX,
                               int marginY, int x, int y, int percentage) {
    if (!out) return out;
    const int v = ValidView(scene->viewMode);
    const ImageMapping map(scene, width, height, marginX, marginY);
    const POINT2D c = map.SceneOf(width / 2, height / 2);
    const POINT2D p = map.SceneOf(x, y);
    const int32_t w = scene->zoomSecond[v][0], h = scene->zoomSecond[v][1];
    // The perspective already shows its whole field: zooming out would only blur it.
    if (v == 2 && percentage < 0 && (w > kPerspectiveWidestZoom || h > kPerspectiveWidestZoom))
        percentage = 0;
    out->SetZoomAroundPoint(w, h, c.x, c.y, p.x, p.y, percentage);
    return out;
}

RECT2D* GetMovedZoomRect2D(const SCENE* scene, RECT2D* out, int width, int height, int marginX,
                           int marginY, int x1, int y1, int x2, int y2) {
    if (!out) return out;
    const ImageMapping map(scene, width, height, marginX, marginY);
    const POINT2D from = map.SceneOf(x1, y1), to = map.SceneOf(x2, y2);
    const int64_t dx = int64_t(from.x) - to.x, dy = int64_t(from.y) - to.y;
    RECT2D r;
    GetZoomWindowRect2D(scene, &r, ValidView(scene->viewMode));
    out->xmin = Clamp32(r.xmin + dx);
    out->ymin = Clamp32(r.ymin + dy);
    out->xmax = Clamp32(r.xmax + dx);
    out->ymax = Clamp32(r.ymax + dy);
    return out;
}

RECT2D* GetRect2DFromPixelRect(const SCENE* scene, RECT2D* out, int width, int height, int marginX,
                               int marginY, int x1, int y1, int x2, int y2) {
    if (!out) return out;
    const ImageMapping map(scene, width, height, marginX, marginY);
    const POINT2D a = map.SceneOf(x1, y1), b = map.SceneOf(x2, y2);
    const int32_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    out->xmin = std::min(ax, bx);
    out->ymin = std::min(ay, by);
    out->xmax = std::max(ax, bx);
    out->ymax = std::max(ay, by);
    return out;
}

void PixelToPoint2D(const SCENE* scene, int width, int height, int marginX, int marginY,
                    const POINT2D* pixel, POINT2D* out) {
    if (!pixel || !out) return;
    PixelXYToPoint2D(scene, width, height, marginX, marginY, pixel->x, pixel->y, out);
}

void PixelXYToPoint2D(const SCENE* scene, int width, int height, int marginX, int marginY, int x,
                      int y, POINT2D* out) {
    if (!out) return;
    *out = ImageMapping(scene, width, height, marginX, marginY).SceneOf(x, y);
}

void Point2DToPixels(const SCENE* scene, int width, int height, int marginX, int marginY,
                     const POINT2D* points, POINT2D* pixels, int n) {
    // Nothing is written for no points: the output may be an empty array.
    if (!points || !pixels || n <= 0) return;
    pixels[0] = points[0];
    const ImageMapping map(scene, width, height, marginX, marginY);
    // The packed points go through the DC in slices of a stack buffer: no allocation.
    POINT buf[64];
    for (int done = 0; done < n;) {
        const int k = std::min(n - done, int(sizeof buf / sizeof buf[0]));
        for (int i = 0; i < k; ++i)
            buf[i] = POINT{pixels[done + i].x, pixels[done + i].y};
        if (!map.ToPixels(buf, k)) return;
        for (int i = 0; i < k; ++i)
            pixels[done + i] = POINT2D{buf[i].x, buf[i].y};
        done += k;
    }
}

void Point2DToPixel(const SCENE* scene, int width, int height, int marginX, int marginY,
                    const POINT2D* point, POINT2D* pixel) {
    Point2DToPixels(scene, width, height, marginX, marginY, point, pixel, 1);
}

int32_t ConvertPixelCoord(const SCENE* scene, int width, int height, int marginX, int marginY,
                          int32_t value, int isX, int toPixels) {
    const ImageMapping map(scene, width, height, marginX, marginY);
    POINT p{value, value};
    const bool done = toPixels ? map.ToPixels(&p, 1) : map.ToScene(&p, 1);
    if (!done) return 0;
    return isX ? p.x : p.y;
}

int32_t GetPixelTolerance(const SCENE* scene, int width, int height, int marginX, int marginY) {
    const ImageMapping map(scene, width, height, marginX, marginY);
    POINT p[2] = {{0, 0}, {8, 8}};
    if (!map.ToScene(p, 2)) return 0;
    return Clamp32(int64_t(p[1].x) - p[0].x);
}

int32_t GetPickToleranceFromImage(const SCENE* scene, int width, int height, int marginX,
                                  int marginY) {
    int32_t floor = kPerspectivePickFloor;
    if (ValidView(scene->viewMode) != 2) {
        const double perUnit = scene->mmPerUnit > 0 ? double(scene->mmPerUnit) : 1.0;
        floor = int32_t(std::clamp(kFlatPickFloorMm / perUnit, 0.0, double(INT32_MAX)));
    }
    return std::max(GetPixelTolerance(scene, width, height, marginX, marginY), floor);
}

} // namespace orvex
