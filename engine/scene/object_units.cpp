// Units of an object record, its drawing point and the put positions of its two forms.
#include "engine/base/measureunit.h"
#include "engine/scene/object.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"

#include <cmath>
#include <cstring>

// An unknown unit rank leaves the record as it was, so unit, factor and name stay in step.
void OBJECT::SetMeasureUnit(int unitRank) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unitRank);
    if (!u) return;
    unit = uint8_t(unitRank);
    // The label starts zeroed, so no stray bytes follow a short name in the record.
    char label[6] = {};
    double factor = 0;
    u->GetUnits(&factor, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mmPerUnit = factor;
    std::memcpy(unitName, label, sizeof unitName);
}

// Multiplies a length in the object's unit to give the display unit: with 10 mm per step against 1
// mm, the ratio is 10. An unknown unit on either side gives 1.
double OBJECT::GetObjectToSceneUnitRatio() const {
    if (unit == displayUnit) return 1.0;
    const MEASUREUNIT* scene = MEASUREUNIT_UseFromRank(displayUnit);
    const MEASUREUNIT* own = MEASUREUNIT_UseFromRank(unit);
    if (!scene || !own) return 1.0;
    return own->mmPerStep / scene->mmPerStep;
}

void OBJECT::GetDrawingPoint(int32_t* point, double* outAngle) {
    // All three fields at zero mean that the point is not worked out yet. Once stored it is
    // reused, so a later change of size has no effect until they are zeroed again.
    if (drawPoint[0] == 0 && drawPoint[1] == 0 && drawAngle == 0) {
        const double ratio = GetObjectToSceneUnitRatio();
        // Default without a catalogue point: the far end of the object's width on the x axis,
        // turned by half a turn.
        POINT2D at{int32_t(std::lround(size.x * ratio)), 0};
        double a = M_PI;
        int fromCatalog = 0;
        if ((state & kObjCatalogued) && drawing2D != -1) {
            char name[kObjectCatalogNameSize + 1];
            int handle = 0;
            const CATALOG* c =
                OBJECT_ReadCatalogName(catalog, name) ? LCIUC1(name, &handle) : nullptr;
            POINT2D p{0, 0};
            double pa = 0;
            // Results go to p and pa first, so a failed read leaves the default intact.
            if (c && c->GetDrawingPointAndAngle(drawing2D, &size, &ratio, &p, &pa, HFILE(handle))) {
                fromCatalog = 1;
                at = p;
                a = pa;
            }
        }
        // A handed drawing shown for the other hand: the point is mirrored.
        const uint16_t drawnHand = (blockFlags3 & 0x0080) ? kObjEltRight : kObjEltLeft;
        const uint16_t ownHand = eltFlags & (kObjEltLeft | kObjEltRight);
        // With a equal to pi, t is 0 and the point (100, 20) becomes (100, -20). The angle itself
        // is kept.
        if (fromCatalog && (blockFlags & 0x0080) && ownHand && ownHand != drawnHand) {
            const double t = M_PI - a;
            const double x = -at.x * std::cos(t) + at.y * std::sin(t);
            const double y = -at.x * std::sin(t) - at.y * std::cos(t);
            at = {int32_t(std::lround(-x)), int32_t(std::lround(y))};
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

void OBJECT::GetPutPos(int reversedForm, POINT3D* position, double* outAngle) {
    POINT3D p = pos;
    p.flags = 0;
    double a = angle;
    const bool reversed = (state & kObjReversed) != 0;
    // The stored position belongs to the object's current form, so it is converted only when the
    // other form is asked for.
    if (reversed != (reversedForm != 0)) {
        int32_t d[2];
        double da;
        GetDrawingPoint(d, &da);
        // The shift must be rotated by the angle of the form that is not reversed. From the
        // reversed form da therefore comes off before the rotation; the other way it is added
        // after. With angle 0, point (1000, 0) and da pi, x goes up by 1000 and the angle becomes
        // pi; converting back undoes both.
        if (reversed) a -= da;
        const double c = std::cos(a), s = std::sin(a);
        const int32_t dx = int32_t(std::lround(d[0] * c - d[1] * s));
        const int32_t dy = int32_t(std::lround(d[0] * s + d[1] * c));
        if (reversed) {
            p.x -= dx;
            p.y -= dy;
        } else {
            p.x += dx;
            p.y += dy;
            a += da;
        }
    }
    if (position) *position = p;
    if (outAngle) *outAngle = a;
}
