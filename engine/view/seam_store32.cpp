/*
 * Moves a plan point onto the line of an elevation observer: its distance from frame[2], measured
 * along frame[0] to frame[1], is laid off from frame[2] in direction h.
 */
#include "engine/view/seam_store32.h"

#include "engine/geometry/geomath.h"

#include <cmath>

void OBSERVER_ElevationProjectPoint2DOn(const OBSERVER* observer, POINT2D* point) {
    if (!observer || !point || !(observer->flags & kObserverElevation)) return;
    const double ux = double(observer->frame[1].x) - observer->frame[0].x;
    const double uy = double(observer->frame[1].y) - observer->frame[0].y;
    const double length = std::sqrt(ux * ux + uy * uy);
    // Without a width there is no direction to divide by, so the point stays put.
    if (length == 0.0) return;
    const POINT3D& c2 = observer->frame[2];
    const double t = (ux * (double(point->x) - c2.x) + uy * (double(point->y) - c2.y)) / length;
    point->x = geom::Round(double(c2.x) + geom::Round(t * std::cos(observer->h)));
    point->y = geom::Round(double(c2.y) + geom::Round(t * std::sin(observer->h)));
}
