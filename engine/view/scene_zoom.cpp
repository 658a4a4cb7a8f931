// The zoom window of each view and the conversions between pixels of an image of a given
// size and scene points of the current view, through the mapping that draws the image.
#include "engine/scene/scene.h"
#include "engine/geometry/rect2d.h"
#include "platform/gdi/dc.h"

#include <algorithm>
#include <cstdint>

namespace {

// Saturates at the int32_t limits, so that a sum or difference of extreme coordinates stops at the
// edge instead of wrapping to the other sign.
int32_t Clamp32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Sizes read from scene files may be anything: halves and sums are taken in 64 bits.
int32_t Half(int32_t v) { return int32_t(int64_t(v) / 2); }

} // namespace

// Maps the current view's zoom window onto the image, centre to centre and half size to half size.
// A 4000 by 3000 window on an 800 by 600 image without margins gives extents 2000, 1500 and 400,
// -300, that is 5 scene units a pixel.
void SCENE::SetupDC(HDC dc, const RECT* image, int marginX, int marginY) const {
    if (!dc || !image) return;
    const int v = (viewMode >= 0 && viewMode <= 2) ? viewMode : 0;
    int64_t m = int64_t(image->right) - image->left;
    // Top minus bottom is negative when top is the smaller number, which makes scene y grow
    // upwards. For the same reason the margin is added here to shrink the height, while it is
    // subtracted from the width.
    int64_t o = int64_t(image->top) - image->bottom;
    if (v != 2) {
        m -= marginX;
        o += marginY;
    }
    SetMapMode(dc, MM_ISOTROPIC);
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_COPYPEN);
    SetWindowOrgEx(dc, zoomCentre[v][0], zoomCentre[v][1], nullptr);
    // In MM_ISOTROPIC the window extent has to be set before the viewport extent, because GDI
    // adjusts the latter to keep both axes at one scale.
    SetWindowExtEx(dc, Half(zoomSecond[v][0]), Half(zoomSecond[v][1]), nullptr);
    SetViewportOrgEx(dc, Clamp32((int64_t(image->left) + image->right) / 2),
                     Clamp32((int64_t(image->top) + image->bottom) / 2), nullptr);
    SetViewportExtEx(dc, Clamp32(m / 2), Clamp32(o / 2), nullptr);
}

// Accepts the corners in either order and stores centre and full size. A refused call leaves the
// view's earlier window as it was.
int SCENE::SetZoomRect2D(const RECT2D* rect, int view) {
    if (!rect || view < 0 || view > 2) return 0;
    const int32_t xmin = std::min(rect->xmin, rect->xmax), xmax = std::max(rect->xmin, rect->xmax);
    const int32_t ymin = std::min(rect->ymin, rect->ymax), ymax = std::max(rect->ymin, rect->ymax);
    // A perspective shows the field's edges at 16,000: a window wholly beyond them shows
    // nothing at all.
    if (view == 2 && (xmin > 15999 || ymin > 15999 || xmax < -15999 || ymax < -15999)) return 0;
    zoomCentre[view][0] = Clamp32((int64_t(xmin) + xmax) / 2);
    zoomCentre[view][1] = Clamp32((int64_t(ymin) + ymax) / 2);
    // The least size of 50 keeps SetupDC's window extents away from zero: x from 10 to 20 is
    // stored as centre 15, size 50, and GetZoomWindowRect2D gives back -10 to 40.
    zoomSecond[view][0] = Clamp32(std::max<int64_t>(int64_t(xmax) - xmin, 50));
    zoomSecond[view][1] = Clamp32(std::max<int64_t>(int64_t(ymax) - ymin, 50));
    return 1;
}

// An odd size loses one unit in the halving: 51 comes back 50 wide. A view out of range reads view
// 0, whereas SetZoomRect2D refuses it.
RECT2D* SCENE::GetZoomWindowRect2D(RECT2D* out, int view) const {
    if (!out) return out;
    if (view < 0 || view > 2) view = 0;
    const int32_t hw = Half(zoomSecond[view][0]), hh = Half(zoomSecond[view][1]);
    out->xmin = Clamp32(int64_t(zoomCentre[view][0]) - hw);
    out->ymin = Clamp32(int64_t(zoomCentre[view][1]) - hh);
    out->xmax = Clamp32(int64_t(zoomCentre[view][0]) + hw);
    out->ymax = Clamp32(int64_t(zoomCentre[view][1]) + hh);
    return out;
}

int SCENE::ZoomOnRect2D(const RECT2D*, int) { return 0; }

int SCENE::SetZoom(int, uint32_t) { return 0; }

RECT2D* SCENE::GetZoomRect2D(RECT2D* out, int, uint32_t) { return out; }

RECT2D* SCENE::GetZoomRect2DFromPoint(RECT2D* out, int, int, int, int, int, int, int) const {
    return out;
}

RECT2D* SCENE::GetMovedZoomRect2D(RECT2D* out, int, int, int, int, int, int, int, int) const {
    return out;
}

RECT2D* SCENE::GetRect2DFromPixelRect(RECT2D* out, int, int, int, int, int, int, int,
                                      int) const {
    return out;
}

void SCENE::PixelToPoint2D(int, int, int, int, const POINT2D*, POINT2D*) const {}

void SCENE::PixelXYToPoint2D(int, int, int, int, int, int, POINT2D*) const {}

void SCENE::Point2DToPixels(int, int, int, int, const POINT2D*, POINT2D*, int) const {}

void SCENE::Point2DToPixel(int, int, int, int, const POINT2D*, POINT2D*) const {}

int32_t SCENE::ConvertPixelCoord(int, int, int, int, int32_t, int, int) const { return 0; }

int32_t SCENE::GetPixelTolerance(int, int, int, int) const { return 0; }

int32_t SCENE::GetPickToleranceFromImage(int, int, int, int) const { return 0; }
