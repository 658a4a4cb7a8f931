/*
 * Reads a drawing grid from one comma-separated INI entry, writes it back in the same field order,
 * and paints its nodes. Lengths are millimetres in the text and unit steps in memory, so both
 * directions go through the mmPerStep of the unit the caller names. Numbers are parsed and
 * formatted with from_chars and to_chars, which ignore the locale and leave the comma free to
 * separate fields. Painting measures the steps in device pixels first and then walks the nodes in
 * logical units.
 */
#include "engine/draw/grid.h"

#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/text_trim.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/profile.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTextMax = 512;

// The result has at least one field: null or empty text gives a single empty one, "a,,b" gives
// three, and a trailing comma adds an empty last field.
std::vector<std::string> SplitFields(const char* text) {
    std::vector<std::string> fields;
    std::string t = text ? text : "";
    size_t start = 0;
    while (true) {
        size_t comma = t.find(',', start);
        fields.push_back(t.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

using orvex::Trim;

// A C double with "." (the leading number of the field; 0 and false when there is none).
bool ReadDouble(const std::string& field, double* out) {
    std::string t = Trim(field);
    for (char& c : t)
        if (c == ',') c = '.';
    const char* first = t.c_str();
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    if (*first == '+') ++first;
    double v = 0;
    auto r = std::from_chars(first, t.c_str() + t.size(), v);
    // from_chars also parses "inf" and "nan", hence the finite test. Text after the number is
    // ignored: "12.5mm" reads as 12.5.
    if (r.ec != std::errc() || !std::isfinite(v)) {
        *out = 0;
        return false;
    }
    *out = v;
    return true;
}

// Written with "." whatever the user's separator: a "," would split the field in two.
std::string WriteDouble(double v, int decimals, bool dropZeros) {
    // The largest double has 309 digits before the point; with sign, point and eight decimals that
    // still fits.
    char text[400];
    if (!std::isfinite(v)) v = 0;
    auto r = std::to_chars(text, text + sizeof text - 1, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return "0";
    std::string s(text, r.ptr);
    // Without the test for a point, "100" would be stripped to "1". With one, "2.50000000" becomes
    // "2.5" and "3.00000000" becomes "3".
    if (dropZeros && s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
    }
    return s;
}

const MEASUREUNIT* Unit(int rank) {
    // An unknown rank falls back to rank 0. The callers use the result unchecked, so rank 0 must
    // exist.
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(rank);
    return u ? u : MEASUREUNIT_UseFromRank(0);
}

int32_t MillimetresToSteps(double mm, const MEASUREUNIT* unit) {
    double steps = mm / unit->mmPerStep;
    // Written as a negated range test so that NaN fails it too. Too large a value becomes the
    // int32 maximum; NaN or too negative a value becomes 0.
    if (!(steps > -2147483648.0 && steps < 2147483647.0)) steps = steps > 0 ? 2147483647.0 : 0;
    return DB3(steps);
}

} // namespace

int GRID::GetProfile(int unitRank, const char* section, const char* key, const char* def,
                     const char* file) {
    char text[kTextMax] = "";
    GetPrivateProfileStringA(section, key, def ? def : "", text, sizeof text, file);
    std::memset(this, 0, sizeof *this);
    const std::vector<std::string> f = SplitFields(text);
    const MEASUREUNIT* unit = Unit(unitRank);
    // A field beyond the end reads as empty, which ReadDouble turns into 0 and false, so a short
    // entry zeroes the remaining members.
    auto field = [&](size_t i) { return i < f.size() ? f[i] : std::string(); };

    int last = 0;
    {
        std::string t = Trim(field(0));
        char* end = nullptr;
        unsigned long v = std::strtoul(t.c_str(), &end, 10);
        // Going through uint16_t lets 65535 load as type -1, which WriteProfile writes as 65535
        // again.
        type = int16_t(uint16_t(v));
    }
    // Read into locals: the record is packed, its fields are not aligned for pointers.
    int32_t lengths[6];
    for (int i = 0; i < 6; ++i) {
        double mm = 0;
        // Each field overwrites `last`, so the return value reflects d3 alone; an unreadable
        // earlier field just becomes 0.
        last = ReadDouble(field(size_t(1 + i)), &mm);
        lengths[i] = MillimetresToSteps(mm, unit);
    }
    origin.x = lengths[0];
    origin.y = lengths[1];
    origin.z = lengths[2];
    sx = lengths[3];
    sy = lengths[4];
    sz = lengths[5];
    double doubles[3] = {d1, d2, d3};
    for (int i = 0; i < 3; ++i)
        last = ReadDouble(field(size_t(7 + i)), &doubles[i]);
    d1 = doubles[0];
    d2 = doubles[1];
    d3 = doubles[2];
    return last ? 1 : 0;
}

int GRID::WriteProfile(int unitRank, const char* section, const char* key, const char* file) const {
    const MEASUREUNIT* unit = Unit(unitRank);
    std::string text = std::to_string(unsigned(uint16_t(type)));
    const int32_t lengths[6] = {origin.x, origin.y, origin.z, sx, sy, sz};
    for (int32_t v : lengths)
        text += "," + WriteDouble(double(v) * unit->mmPerStep, 6, false);
    for (double v : {d1, d2, d3})
        text += "," + WriteDouble(v, 8, true);
    return WritePrivateProfileStringA(section, key, text.c_str(), file) ? 1 : 0;
}

void GRID::Draw(HDC dc, const RECT2D* area) const {
    if (!dc || !area) return;
    if (area->xmin >= area->xmax || area->ymin >= area->ymax) return;
    // A zero step would divide by zero in firstNode and keep the loops below from advancing.
    if (sx <= 0 || sy <= 0) return;
    // One step along each axis is converted to device points. Distances between them, not
    // coordinate differences, also hold for flipped or rotated mappings.
    POINT p[3] = {{0, 0}, {sx, 0}, {0, sy}};
    if (!LPtoDP(dc, p, 3)) return;
    const double px = std::hypot(double(p[1].x) - p[0].x, double(p[1].y) - p[0].y);
    const double py = std::hypot(double(p[2].x) - p[0].x, double(p[2].y) - p[0].y);
    if (px < 4 || py < 4) return;

    RECT2D r = *area;
    r.Extend(nullptr, sx, sy);
    // The node at or before the area's corner, whole steps from the origin.
    auto firstNode = [](int64_t from, int64_t origin, int64_t step) {
        int64_t k = (from - origin) / step;
        // Division truncates toward zero, so a negative remainder needs one more step back: from
        // -15 with origin 0 and step 10, k goes from -1 to -2 and the node is -20.
        if ((from - origin) % step < 0) --k;
        return origin + k * step;
    };
    const int64_t x0 = firstNode(r.xmin, origin.x, sx);
    const int64_t y0 = firstNode(r.ymin, origin.y, sy);
    const int previous = SetROP2(dc, R2_NOTXORPEN);
    // The counters are 64-bit, so adding a step near the int32 limit cannot wrap and restart the
    // loop.
    for (int64_t x = x0; x <= r.xmax; x += sx)
        for (int64_t y = y0; y <= r.ymax; y += sy)
            SetPixel(dc, int(x), int(y), 0);
    if (previous) SetROP2(dc, previous);
}
