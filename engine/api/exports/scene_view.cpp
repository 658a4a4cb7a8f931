// The view exports: the session scene's draw mode, its perspective observer, its zoom, and
// the conversion between the pixels of an image of the view and scene coordinates.
#include "engine/api/exports/scene_view.h"

#include "engine/api/exports/scene_export_support.h"
#include "engine/base/string.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/auto_dimensions.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/snapping.h"
#include "engine/model/scene/object.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

using orvex::InSessionScene;
using orvex::Prologue;

namespace {

// Covers the longest text SE1022 can build: seven signed 32-bit numbers of up to 11 characters,
// six semicolons and the terminator make 84. It is also the size passed for the caller's buffer,
// so that buffer must have at least this many bytes.
constexpr int kPointTextRoom = 128;
constexpr uint32_t kPickExcluded = 0x400000; // objects that cannot be selected
constexpr uint16_t kSnapPointer = 0x1000;
// Contains the bit of kSnapPointer as well as the four low bits, so choosing kSnapPointer instead
// takes away the magnets but keeps the pointer.
constexpr uint16_t kSnapAll = 0x100F; // the pointer, the active object, objects, room, grid

// An angle in whole degrees brought into -179..180.
int WithinHalfTurn(int64_t degrees) {
    // The remainder keeps the sign of its left operand in C++, so 360 is added and a second
    // remainder taken to land in 0..359. For example -190 gives -190, then 170.
    int64_t a = ((degrees % 360) + 360) % 360;
    // Only angles above 180 are turned back: 270 becomes -90 and 181 becomes -179, while 180
    // stays, as does -180 once it has become 180.
    return int(a > 180 ? a - 360 : a);
}

// The observer keeps its angles in radians; they are rounded here to the nearest whole degree. A
// value that is not finite reads as 0, because llround has no defined result for it, so a caller
// cannot tell that case from a true angle of 0.
int SCN_GetObserverAngle(int32_t session, bool vertical) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        const OBSERVER& eye = scene->store3D.perspective;
        const double radians = vertical ? eye.v : eye.h;
        if (!std::isfinite(radians)) return 0;
        return WithinHalfTurn(std::llround(radians * 180.0 / M_PI));
    });
}

// Accepts any whole number of degrees, since it is folded into one turn first: 450 sets 90. The
// projection is marked old and the left-out walls are looked at again only after the observer has
// its new angle, as both depend on it.
int SCN_SetObserverAngle(int32_t session, int degrees, bool vertical) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        OBSERVER& eye = scene->store3D.perspective;
        const int a = WithinHalfTurn(degrees);
        if (vertical)
            eye.SetVerticalAngle(a);
        else
            eye.SetHorizontalAngle(a);
        scene->store3D.flags |= kStoreProjectionOld;
        // A wall left out because the eye stood behind it comes back once it no longer does.
        orvex::UpdateWallsLeftOut(scene, false);
        return 1;
    });
}

// Axis 0 is x, 1 is y, and any other value reads z.
int SCN_GetObserverPos(int32_t session, int axis) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        const POINT3D& p = scene->store3D.perspective.eye;
        return int(axis == 0 ? p.x : axis == 1 ? p.y : p.z);
    });
}

// The caller gives an absolute coordinate, but the observer is moved by a difference, so the
// distance along the one axis is worked out first and the other two axes get 0. As with the
// angles, the projection flag and the wall update must follow the move.
int SCN_SetObserverPos(int32_t session, int value, int axis) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        OBSERVER& eye = scene->store3D.perspective;
        const int32_t at = axis == 0 ? eye.eye.x : axis == 1 ? eye.eye.y : eye.eye.z;
        // Subtracted in 64 bits because two 32-bit coordinates can lie further apart than 32 bits
        // hold. Asking for 500 when the eye is at 1200 moves it by -700.
        const int32_t by = int32_t(int64_t(value) - at);
        eye.Move(axis == 0 ? by : 0, axis == 1 ? by : 0, axis == 2 ? by : 0);
        scene->store3D.flags |= kStoreProjectionOld;
        orvex::UpdateWallsLeftOut(scene, false);
        return 1;
    });
}

} // namespace

// Recomputes the automatic dimensions only when the current view shows them: view 0 and view 1
// each have their own option bit, and other views do nothing. A null scene is ignored.
void SCN_UpdateShownDimensions(SCENE* scene) {
    if (!scene) return;
    const bool shown = (scene->viewMode == 0 && (scene->options1 & kSceneAutoDim2D)) ||
                       (scene->viewMode == 1 && (scene->options1 & kSceneAutoDimEL));
    if (!shown) return;
    // The version is only ever raised: 12 becomes 17, while 20 stays 20. A scene whose view shows
    // no automatic dimensions has already returned and keeps its version.
    if (scene->creationDataVersion <= 16) scene->creationDataVersion = 17;
    orvex::UpdateAutomaticDimensions(scene);
}

// Frames the part of the scene chosen by mask in the current view. Dimensions are brought up to
// date first, so that the rectangle measured afterwards belongs to the updated scene. Returns 0
// without zooming for a null scene or when the measured rectangle is inverted.
int SCN_ZoomOnView(SCENE* scene, uint32_t mask) {
    if (!scene) return 0;
    SCN_UpdateShownDimensions(scene);
    const int view = scene->viewMode;
    if (view == 2 && (mask & 0x04)) {
        // All objects in a perspective: the window on what its camera shows of them, so that
        // the picture takes in the whole kitchen, however wide, from where the camera stands. A
        // camera turned beside a run or over it first steps back until the run is before it.
        orvex::StepPerspectiveEyeBack(scene);
        RECT2D fit;
        // When no fitting rectangle can be had, control falls through to the field-limited framing
        // below, with the eye already stepped back.
        if (orvex::GetPerspectiveFitRect2D(scene, &fit))
            return orvex::ZoomOnRect2D(scene, &fit, view);
    }
    if (view == 2) {
        // A perspective shows nothing beyond its field (16,000 either way from the middle):
        // what lies outside it is left out of the window.
        constexpr int32_t kField = 16000;
        RECT2D r;
        orvex::GetZoomRect2D(scene, &r, view, mask);
        // A maximum below its minimum means there is nothing to frame. A rectangle of zero width
        // or height still passes this test.
        if (int32_t(r.xmax) < int32_t(r.xmin) || int32_t(r.ymax) < int32_t(r.ymin)) return 0;
        const RECT2D held{std::clamp<int32_t>(r.xmin, -kField, kField),
                          std::clamp<int32_t>(r.ymin, -kField, kField),
                          std::clamp<int32_t>(r.xmax, -kField, kField),
                          std::clamp<int32_t>(r.ymax, -kField, kField)};
        // Clamping can flatten a rectangle that lies wholly to one side: 20000..30000 becomes
        // 16000..16000. Such a window has no area, so the general zoom is used instead.
        if (held.xmax <= held.xmin || held.ymax <= held.ymin)
            return orvex::SetZoom(scene, view, mask);
        return orvex::ZoomOnRect2D(scene, &held, view);
    }
    if (view != 0 && view != 1) return orvex::SetZoom(scene, view, mask);
    RECT2D r;
    orvex::GetZoomRect2D(scene, &r, view, mask);
    if (int32_t(r.xmax) < int32_t(r.xmin) || int32_t(r.ymax) < int32_t(r.ymin)) return 0;
    // A twentieth of the drawing's larger side, and never less than a dimension's figure.
    const int64_t w = int64_t(r.xmax) - r.xmin, h = int64_t(r.ymax) - r.ymin;
    // A 4000 by 3000 drawing gives 200, but with a symbol size of 150 the margin is 300. It goes
    // on all four sides, so the width framed becomes 4600.
    const int64_t margin = std::max<int64_t>(std::max(w, h) / 20, 2 * int64_t(scene->coteSymbolSize));
    // The margin is added in 64 bits and the result held at the 32-bit limits, so a drawing near
    // those limits does not wrap round to the opposite side.
    auto held = [](int64_t v) {
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const RECT2D framed{held(r.xmin - margin), held(r.ymin - margin), held(r.xmax + margin),
                        held(r.ymax + margin)};
    return orvex::ZoomOnRect2D(scene, &framed, view);
}

// Reframes the plan only if its window was never set or shows none of the objects; a window that
// shows even a part of them is left alone. Returns 0 when nothing is changed, otherwise the result
// of setting the window.
int SCN_FramePlanShowingNothing(SCENE* scene) {
    if (!scene) return 0;
    // What the objects cover on the plan, walls included, from their own records: the plan's
    // store of a scene just read is not built yet.
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    const int n = scene->GetObjectNb();
    for (int rank = 0; rank < n; ++rank) {
        OBJECT* o = scene->UseObject(rank);
        // Empty ranks, deleted objects and groups do not widen the extent.
        if (!o || (o->state & kObjDeleted) || o->kind == OBJTYPE_GROUP) continue;
        POINT2D corners[4];
        o->GetFootprint2D(corners);
        for (const POINT2D& p : corners) {
            const int32_t px = p.x, py = p.y;
            x0 = std::min<int64_t>(x0, px), x1 = std::max<int64_t>(x1, px);
            y0 = std::min<int64_t>(y0, py), y1 = std::max<int64_t>(y1, py);
        }
    }
    // If no object was counted, the starting extremes are still crossed. Leaving here also keeps
    // the margin computation below from overflowing on them.
    if (x1 < x0 || y1 < y0) return 0;
    // A window is never stored smaller than this: one that is was never set.
    constexpr int32_t kLeastWindow = 50;
    const int32_t w = scene->zoomSecond[0][0], h = scene->zoomSecond[0][1];
    RECT2D shown{};
    orvex::GetZoomWindowRect2D(scene, &shown, 0);
    // One short side is enough: 49 by 3000 counts as unset, 50 by 50 does not.
    const bool unset = w < kLeastWindow || h < kLeastWindow;
    // The comparisons are strict, so a window that just touches the objects still shows them. With
    // objects over x 0..3000, a window starting at 3000 is kept and one starting at 3001 is off.
    const bool off = int64_t(int32_t(shown.xmax)) < x0 || int64_t(int32_t(shown.xmin)) > x1 ||
                     int64_t(int32_t(shown.ymax)) < y0 || int64_t(int32_t(shown.ymin)) > y1;
    if (!unset && !off) return 0;
    // Framed as "zoom all" frames a plan: a twentieth of the larger side round the objects, and
    // never less than a dimension's figure.
    const int64_t margin =
        std::max<int64_t>(std::max(x1 - x0, y1 - y0) / 20, 2 * int64_t(scene->coteSymbolSize));
    const RECT2D framed{geom::Clamp32(x0 - margin), geom::Clamp32(y0 - margin),
                        geom::Clamp32(x1 + margin), geom::Clamp32(y1 + margin)};
    // Sets the window of view 0 whatever view the scene is in, unlike SCN_ZoomOnView, which
    // follows the current one.
    return orvex::SetZoomRect2D(scene, &framed, 0);
}

// Mode 0 gives the plan, 1 and 2 an elevation, and every other number a perspective, so the caller
// must check the range. The scene must not be null. The zoom changes only if the elevation or the
// camera was placed by this call; otherwise the window the user had is kept.
int SCN_SetDrawModeAndView(SCENE* scene, int drawMode) {
    const int view = drawMode == 0 ? 0 : (drawMode == 1 || drawMode == 2) ? 1 : 2;
    bool zoom = false;
    if (view == 1) {
        // With no active object there is nothing to take the elevation from, so the existing
        // elevation and its zoom stay.
        const int active = scene->GetActiveObject();
        if (active >= 0) {
            orvex::SetElevationViewFromObject(scene, active, 0);
            zoom = true;
        }
    } else if (view == 2 && !(scene->options2 & kScenePerspectivePlaced)) {
        orvex::SetTheBestObserver(scene);
        zoom = true;
    }
    // Comes before the zoom, because the zoom calls below work from the scene's current view mode
    // and must frame the view being entered.
    orvex::SetDrawMode(scene, drawMode);
    // In elevation the room (with a margin and the chains round it when it shows them),
    // elsewhere all objects.
    if (zoom) {
        if (view == 1 && (scene->options1 & kSceneAutoDimEL))
            SCN_ZoomOnView(scene, 6);
        else if (view == 2)
            SCN_ZoomOnView(scene, 4);
        else
            orvex::SetZoom(scene, scene->viewMode, view == 1 ? 2 : 4);
    }
    return 1;
}

// Converts one coordinate at a time for an image of the given size: isX picks the axis, and
// toPixels picks the direction, 0 being from pixels to scene. The four exports SE1018 to SE1021
// are its four combinations.
int SCN_ConvertCoord(int32_t session, int width, int height, int value, int isX, int toPixels) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        return int(orvex::ConvertPixelCoord(scene, width, height, 0, 0, value, isX, toPixels));
    });
}

int SV0000(int32_t session, int drawMode) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        // A mode the scene has no view for changes nothing, camera and zoom included.
        if (drawMode < 0 || drawMode > 9) return 0;
        // The range test above has to come first, as this call would treat an unknown number as a
        // perspective.
        return SCN_SetDrawModeAndView(scene, drawMode);
    });
}

int SV0001(int32_t session) {
    return InSessionScene(session, Prologue::Touch, 0,
                          [](IDATA*, SCENE* scene) { return orvex::GetDrawMode(scene); });
}

int SV0002(int32_t session) {
    return SCN_GetObserverAngle(session, false);
}
int SV0003(int32_t session) {
    return SCN_GetObserverAngle(session, true);
}
int SV0004(int32_t session, int degrees) {
    return SCN_SetObserverAngle(session, degrees, false);
}
int SV0005(int32_t session, int degrees) {
    return SCN_SetObserverAngle(session, degrees, true);
}
int SV0006(int32_t session) {
    return SCN_GetObserverPos(session, 0);
}
int SV0007(int32_t session) {
    return SCN_GetObserverPos(session, 1);
}
int SV0008(int32_t session) {
    return SCN_GetObserverPos(session, 2);
}
// The value is the position to reach, not a distance to move by.
int SV0009(int32_t session, int value) {
    return SCN_SetObserverPos(session, value, 0);
}
int SV0010(int32_t session, int value) {
    return SCN_SetObserverPos(session, value, 1);
}
int SV0011(int32_t session, int value) {
    return SCN_SetObserverPos(session, value, 2);
}

// The two pixel points are turned into a scene rectangle that becomes the window of the current
// view. If no rectangle can be derived the zoom stays as it was, and the result is 1 all the same;
// SZ1001 and SZ1002 behave alike in this.
int SZ1000(int32_t session, int width, int height, int x1, int y1, int x2, int y2) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        RECT2D r{};
        if (orvex::GetRect2DFromPixelRect(scene, &r, width, height, 0, 0, x1, y1, x2, y2))
            orvex::SetZoomRect2D(scene, &r, scene->viewMode);
        return 1;
    });
}

int SZ1001(int32_t session, int width, int height, int x, int y, int percentage) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        RECT2D r{};
        if (orvex::GetZoomRect2DFromPoint(scene, &r, width, height, 0, 0, x, y, percentage))
            orvex::SetZoomRect2D(scene, &r, scene->viewMode);
        return 1;
    });
}

int SZ1002(int32_t session, int width, int height, int x1, int y1, int x2, int y2) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        RECT2D r{};
        if (orvex::GetMovedZoomRect2D(scene, &r, width, height, 0, 0, x1, y1, x2, y2))
            orvex::SetZoomRect2D(scene, &r, scene->viewMode);
        return 1;
    });
}

int SE1018(int32_t session, int width, int height, int pixelX) {
    return SCN_ConvertCoord(session, width, height, pixelX, 1, 0);
}
int SE1019(int32_t session, int width, int height, int pixelY) {
    return SCN_ConvertCoord(session, width, height, pixelY, 0, 0);
}
int SE1020(int32_t session, int width, int height, int sceneX) {
    return SCN_ConvertCoord(session, width, height, sceneX, 1, 1);
}
int SE1021(int32_t session, int width, int height, int sceneY) {
    return SCN_ConvertCoord(session, width, height, sceneY, 0, 1);
}

// Writes seven numbers split by semicolons: the point in the view's plane, its pixels, then the 3D
// point. The plain conversion is written first, and a positive margin lets a snapped point replace
// it; if snapping finds nothing, the first text stands.
int SE1022(int32_t session, int width, int height, int pixelX, int pixelY, int margin, char* out) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!out) return 0;
        auto convert = [&](int value, int isX, int toPixels) {
            return int(orvex::ConvertPixelCoord(scene, width, height, 0, 0, value, isX, toPixels));
        };
        auto write = [&](const POINT2D& at, int px, int py, const POINT3D& p3) {
            char text[kPointTextRoom];
            std::snprintf(text, sizeof text, "%d;%d;%d;%d;%d;%d;%d", int(at.x), int(at.y), px, py,
                          int(p3.x), int(p3.y), int(p3.z));
            orvex::CopyCut(out, kPointTextRoom, text);
        };
        POINT2D at{convert(pixelX, 1, 0), convert(pixelY, 0, 0)};
        POINT3D p3{};
        scene->Point3DFromPoint2D(&p3, &at, 0);
        write(at, pixelX, pixelY, p3);
        if (margin <= 0) return 1;
        // The margin is a length in pixels but the conversion works on positions, so the position
        // of pixel 0 is subtracted to cancel the origin. If pixel 0 lies at -500 and pixel 10 at
        // -450, a margin of 10 gives 50. The difference can be negative where the axis runs the
        // other way, hence the absolute value below.
        const int32_t tolerance = convert(margin, 1, 0) - convert(0, 1, 0);
        // Ctrl held: the pointer itself, no magnet.
        const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        POINT2D snapped{};
        POINT3D snapped3{};
        double angle = 0;
        // On success the pixels are converted back from the snapped point, since it may no longer
        // lie under the pixel that was asked for.
        if (orvex::GetSynchroPoint3D(scene, &at, 0, &snapped, &snapped3, &angle,
                                     std::abs(tolerance), ctrl ? kSnapPointer : kSnapAll))
            write(snapped, convert(snapped.x, 1, 1), convert(snapped.y, 0, 1), snapped3);
        return 1;
    });
}

// Callers deal in object ids while picking works on ranks, so the previous object is converted on
// the way in and the one found on the way out. An id of -1 means no previous object, and -1 is
// returned when nothing is hit.
int32_t SG1000(int32_t session, int width, int height, int pixelX, int pixelY, int32_t previousId) {
    return InSessionScene<int32_t>(
        session, Prologue::Use, -1, [&](IDATA*, SCENE* scene) -> int32_t {
            // Picking is refused until the scene is built.
            if (!orvex::SceneIsBuilt(scene)) return -1;
            POINT2D at{};
            orvex::PixelXYToPoint2D(scene, width, height, 0, 0, pixelX, pixelY, &at);
            const int previous = previousId == -1 ? -1 : scene->GetObjectRankFromId(previousId);
            const uint32_t tolerance =
                uint32_t(orvex::GetPickToleranceFromImage(scene, width, height, 0, 0));
            const int rank = orvex::GetPointedObject(scene, &at, scene->viewMode, tolerance,
                                                     kPickExcluded, previous);
            return rank >= 0 ? scene->GetObjectIdFromRank(rank) : -1;
        });
}
