/*
 * Turns colours and geometry into DXF text appended to a LIST. The entity writers put a common
 * head before their coordinates, and every value ends up in DXF_AddGroup, whose failure travels
 * back through the chained && tests and stops further output. Colours are matched against a table
 * of 255 indices built on first use. DXF_AddPathOutline joins it all: it closes and turns a path,
 * shifts it into its box, and then writes lines, arcs, a corner point and a frame.
 */
#include "engine/draw/dxf.h"

#include "engine/base/list.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kGroupBufferSize = 512;
// With 500 value bytes, two line ends and the NUL, the 512-byte buffer leaves seven characters for
// the group code.
constexpr int kValueMax = 500;

// COLORREF keeps red in the low byte and blue in the third, the reverse of the usual hex notation.
constexpr COLORREF Rgb(int r, int g, int b) {
    return COLORREF(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}
constexpr int RedOf(COLORREF c) {
    return int(c & 0xFF);
}
constexpr int GreenOf(COLORREF c) {
    return int((c >> 8) & 0xFF);
}
constexpr int BlueOf(COLORREF c) {
    return int((c >> 16) & 0xFF);
}

// Base colour of hue group k (0 .. 23): red -> yellow -> green -> cyan -> blue -> magenta ->
// red, each step moving one component along 0, 63, 127, 191, 255.
std::array<int, 3> HueBase(int k) {
    static const int ramp[5] = {0, 63, 127, 191, 255};
    // Each leg covers four groups and ends where the next begins, so no hue comes twice. Group 5
    // is leg 1, step 1: red has fallen to ramp[3] = 191 and green stays at 255.
    const int leg = k / 4, step = k % 4;
    switch (leg) {
    case 0:
        return {255, ramp[step], 0}; // green rising
    case 1:
        return {ramp[4 - step], 255, 0}; // red falling
    case 2:
        return {0, 255, ramp[step]}; // blue rising
    case 3:
        return {0, ramp[4 - step], 255}; // green falling
    case 4:
        return {ramp[step], 0, 255}; // red rising
    default:
        return {255, 0, ramp[4 - step]}; // blue falling
    }
}

// Entry 0 stays black and is not a usable index; the lookups start at 1.
struct AciTable {
    COLORREF colors[256] = {};
    AciTable() {
        const COLORREF fixed[10] = {0,
                                    Rgb(255, 0, 0),
                                    Rgb(255, 255, 0),
                                    Rgb(0, 255, 0),
                                    Rgb(0, 255, 255),
                                    Rgb(0, 0, 255),
                                    Rgb(255, 0, 255),
                                    Rgb(255, 255, 255),
                                    Rgb(63, 63, 63),
                                    Rgb(191, 191, 191)};
        for (int i = 1; i < 10; ++i)
            colors[i] = fixed[i];
        static const int values[5] = {255, 191, 127, 95, 63};
        for (int index = 10; index <= 249; ++index) {
            // Each hue group has ten indices: five brightness levels, each as a full colour (even)
            // and a paler one (odd). Index 53 is group 4 (yellow), j = 3, level 191: the full
            // colour is 191, 191, 0, and moving a quarter of the way to grey 191 gives 191, 191,
            // 47.
            const int k = (index - 10) / 10, j = (index - 10) % 10;
            const int v = values[j / 2];
            const std::array<int, 3> base = HueBase(k);
            std::array<int, 3> even;
            for (int c = 0; c < 3; ++c)
                even[c] = base[c] * v / 255;
            if (j % 2 == 0) {
                colors[index] = Rgb(even[0], even[1], even[2]);
            } else {
                std::array<int, 3> odd;
                for (int c = 0; c < 3; ++c)
                    odd[c] = even[c] + (v - even[c]) / 4;
                colors[index] = Rgb(odd[0], odd[1], odd[2]);
            }
        }
        static const int greys[6] = {63, 95, 127, 159, 191, 223};
        for (int i = 0; i < 6; ++i)
            colors[250 + i] = Rgb(greys[i], greys[i], greys[i]);
    }
};

// The local static is built once, on the first call, and shared by all later lookups.
const AciTable& Table() {
    static const AciTable table;
    return table;
}

// The largest result, black against white, is 195075, so an int is enough.
int SquaredDistance(COLORREF a, COLORREF b) {
    const int dr = RedOf(a) - RedOf(b), dg = GreenOf(a) - GreenOf(b), db = BlueOf(a) - BlueOf(b);
    return dr * dr + dg * dg + db * db;
}

// "%.6f" without the C library's locale: the decimal point is always ".".
void FormatReal(double value, char* out, size_t size) {
    // Infinity and NaN have no numeric text a DXF reader could take, so they are written as 0.
    if (!std::isfinite(value)) value = 0;
    // to_chars writes no terminator, so one byte is held back for the NUL added at the end.
    auto r = std::to_chars(out, out + size - 1, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) {
        std::snprintf(out, size, "0.000000");
        return;
    }
    *r.ptr = 0;
}

// Direction from a to b in degrees within [0, 360).
double DirectionDegrees(const POINT2DD& a, const POINT2DD& b) {
    double d = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / kPi;
    if (d < 0) d += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which this brings back to 0.
    if (d >= 360.0) d -= 360.0;
    return d;
}

} // namespace

COLORREF DXF_GetAciColor(int16_t index) {
    // Widening to int first makes the absolute value of -32768 representable.
    const int i = std::abs(int(index));
    return i >= 1 && i <= 255 ? Table().colors[i] : 0;
}

int DXF_IsColorNear(COLORREF a, COLORREF b) {
    // A difference of 8 in all three channels gives 192 and counts as near; 9 in each gives 243
    // and does not.
    return SquaredDistance(a, b) < 200 ? 1 : 0;
}

int DXF_GetNearestAci(COLORREF color) {
    // The top byte is dropped so that flag bits in a COLORREF cannot hide pure black from the next
    // test.
    color &= 0x00FFFFFF;
    if (color == 0) return 248;
    int best = 1, bestDistance = SquaredDistance(color, Table().colors[1]);
    for (int i = 2; i <= 255; ++i) {
        const int d = SquaredDistance(color, Table().colors[i]);
        // The strict comparison keeps the lowest index: pure red is both entry 1 and entry 10, and
        // the result is 1.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// A group is two lines, the code padded to three characters and then the value. A null value
// becomes an empty line, and a value longer than 500 bytes is cut so that its line end still fits.
int DXF_AddGroup(LIST* buffer, int code, const char* value) {
    if (!buffer) return 0;
    char text[kGroupBufferSize];
    std::snprintf(text, sizeof text, "%3d\r\n%.*s\r\n", code, kValueMax, value ? value : "");
    return buffer->AddString(text) ? 1 : 0;
}

int DXF_AddIntGroup(LIST* buffer, int code, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return DXF_AddGroup(buffer, code, text);
}

int DXF_AddRealGroup(LIST* buffer, int code, double value) {
    // The largest finite double has 309 digits before the point, so with sign, point and six
    // decimals any finite value fits.
    char text[400];
    FormatReal(value, text, sizeof text);
    return DXF_AddGroup(buffer, code, text);
}

// Matching coordinates of a point lie ten codes apart: code 11 puts x in 11, y in 21 and, through
// DXF_AddPoint3D, z in 31.
int DXF_AddPoint2D(LIST* buffer, int code, double x, double y) {
    return DXF_AddRealGroup(buffer, code, x) && DXF_AddRealGroup(buffer, code + 10, y) ? 1 : 0;
}

int DXF_AddPoint3D(LIST* buffer, int code, double x, double y, double z) {
    return DXF_AddPoint2D(buffer, code, x, y) && DXF_AddRealGroup(buffer, code + 20, z) ? 1 : 0;
}

namespace {
// Group 0 opens a new entity, so this must come before the entity's own groups, and those must
// follow before the next head.
int EntityHead(LIST* buffer, const char* kind, const char* layer, int aci) {
    return DXF_AddGroup(buffer, 0, kind) && DXF_AddGroup(buffer, 8, layer) &&
           DXF_AddIntGroup(buffer, 62, aci);
}
} // namespace

int DXF_AddPoint(LIST* buffer, double x, double y, double z, const char* layer, int aci) {
    return EntityHead(buffer, "POINT", layer, aci) && DXF_AddPoint3D(buffer, 10, x, y, z) ? 1 : 0;
}

int DXF_AddLine(LIST* buffer, double x1, double y1, double z1, double x2, double y2, double z2,
                const char* layer, int aci) {
    return EntityHead(buffer, "LINE", layer, aci) && DXF_AddPoint3D(buffer, 10, x1, y1, z1) &&
                   DXF_AddPoint3D(buffer, 11, x2, y2, z2)
               ? 1
               : 0;
}

int DXF_AddArc(LIST* buffer, double cx, double cy, double cz, double radius, double start,
               double end, const char* layer, int aci) {
    return EntityHead(buffer, "ARC", layer, aci) && DXF_AddPoint3D(buffer, 10, cx, cy, cz) &&
                   DXF_AddRealGroup(buffer, 40, radius) && DXF_AddRealGroup(buffer, 50, start) &&
                   DXF_AddRealGroup(buffer, 51, end)
               ? 1
               : 0;
}

// All geometry is worked out before the first group is written, so a failure up to the box leaves
// the buffer untouched. A later failure leaves the entities written so far. Heights are dropped:
// each entity gets z = 0.
int DXF_AddPathOutline(LIST* buffer, const POINT3D* path, int n, double angle, const char* layer,
                       COLORREF color) {
    if (!buffer || !path || n <= 0) return 0;
    // 1. The path closed, in a list of its own.
    LIST list;
    list.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    if (!list.AddItems(path, n) || !POINT3D_ListMakeLooped(&list)) {
        list.Destroy();
        return 0;
    }
    // Closing the path may have added a point, so the count is read again.
    n = list.count;
    // The points are copied out because the list's memory goes with Destroy.
    std::vector<POINT3D> pts(static_cast<const POINT3D*>(list.UseItems()),
                             static_cast<const POINT3D*>(list.UseItems()) + n);
    list.Destroy();

    // 2. The colour index.
    const int aci = DXF_GetNearestAci(color);

    // 3. Double points turned by -angle and moved into their turned box.
    const size_t count = static_cast<size_t>(n);
    std::vector<POINT2DD> flat(count), original(count);
    std::vector<uint32_t> props(count);
    for (int i = 0; i < n; ++i) {
        // Turning in doubles keeps the fractions that whole coordinates would lose.
        POINT3DD d{double(pts[i].x), double(pts[i].y), double(pts[i].z)};
        original[i] = {d.x, d.y};
        if (angle != 0) d.RotateZ(-angle);
        flat[i] = {d.x, d.y};
        props[i] = pts[i].GetProps();
    }
    POINT2DD origin{0, 0}, size{0, 0};
    // The box is measured from the unturned points together with the angle, so its origin is in
    // the path's own axes.
    if (!POINT2DD::Path_GetRotatedBox(original.data(), n, props.data(), angle, &origin, &size,
                                      nullptr, nullptr))
        return 0;
    // The origin gets the same turn as the points; otherwise the subtraction below would mix two
    // axis systems.
    if (angle != 0) {
        POINT3DD o{origin.x, origin.y, 0};
        o.RotateZ(-angle);
        origin = {o.x, o.y};
    }
    for (POINT2DD& p : flat) {
        p.x -= origin.x;
        p.y -= origin.y;
    }
    const double w = size.x, h = size.y;

    // 4. Lines and arcs.
    for (int j = 0; j <= n - 2; ++j) {
        // The last point repeats the first, so the one before point 0 is n - 2. In a closed square
        // n is 5: corner 0 has neighbours 3 and 1, and corner 3 ends at point 4, the first corner
        // again.
        const int p = j == 0 ? n - 2 : j - 1, q = j + 1;
        // An arc control point stands for both of its edges: one arc runs from the point before,
        // through it, to the point after.
        if (POINT3D::Polygon_IsACircleArcCtrlPoint(pts.data(), n, j)) {
            POINT2DD centre{0, 0};
            if (!centre.CircleCenterFrom3Point2D(&flat[p], &flat[j], &flat[q])) continue;
            const double radius = centre.GetDistanceTo(&flat[j]);
            double start = DirectionDegrees(centre, flat[p]);
            double end = DirectionDegrees(centre, flat[q]);
            // A control point left of the line from p to q means a clockwise path, but a DXF arc
            // runs counterclockwise. With p at 180, the control point at 90 and q at 0 degrees,
            // swapping gives 0 to 180, which passes through 90.
            if (flat[j].IsOnTheLeftOfVector(flat[p].x, flat[p].y, flat[q].x, flat[q].y) > 0)
                std::swap(start, end);
            if (!DXF_AddArc(buffer, centre.x, centre.y, 0, radius, start, end, layer, aci))
                return 0;
        } else if (!(pts[q].GetProps() & kPoint3DArcControl)) {
            // An edge leading to a control point is left out, because the arc written for that
            // point covers it.
            if (!DXF_AddLine(buffer, flat[j].x, flat[j].y, 0, flat[q].x, flat[q].y, 0, layer, aci))
                return 0;
        }
    }

    // 5. The far corner; 6. the box frame.
    if (!DXF_AddPoint(buffer, w, h, 0, layer, aci)) return 0;
    // As a COLORREF this is pure blue, which the table finds at index 5; the frame keeps it
    // whatever the outline's colour.
    const int blue = DXF_GetNearestAci(0x00FF0000);
    const char* piece = "PIECE";
    return DXF_AddLine(buffer, 0, h, 0, 0, 0, 0, piece, blue) &&
                   DXF_AddLine(buffer, w, h, 0, 0, h, 0, piece, blue) &&
                   DXF_AddLine(buffer, w, 0, 0, w, h, 0, piece, blue) &&
                   DXF_AddLine(buffer, 0, 0, 0, w, 0, 0, piece, blue)
               ? 1
               : 0;
}
