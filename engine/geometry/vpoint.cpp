/*
 * Points whose coordinates are a fraction of a body's width, depth or height plus a fixed offset
 * are built, combined, shown as text or in a dialog, and evaluated to plain coordinates. A point's
 * flags hold the dimension its axes refer to and the bits that widen the 16-bit offsets, so an
 * offset has meaning only together with the flags of its own point. The arithmetic works on the
 * unevaluated form; VPT21 and VPT32 produce coordinates once the sizes are known, and the boxes,
 * the conversion to ratios and the path offset build on those two. The vector helpers at the end
 * work on plain doubles and keep one cached angle.
 */
#include "engine/geometry/vpoint.h"

#include "engine/base/dlghelp.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/msg.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/geometry/pathtools.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "platform/user/dialog.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kDimLetters[] = "LPH";
constexpr double kPi = 3.14159265358979323846;

// Offsets live in 16 bits; two flag bits per axis widen them to -65535 .. 65535.
int32_t ReadOffset(const VCOORD& c, uint16_t flags, int axis) {
    // The same 16 bits mean different values by flag: the pattern of 40000 reads as 40000 with the
    // unsigned bit, as -40000 with the negated bit and as -25536 with neither.
    if (flags & (kVpUnsignedX << axis)) return int32_t(uint16_t(c.offset));
    if (flags & (kVpNegatedX << axis)) return -int32_t(uint16_t(c.offset));
    return c.offset;
}

// Both flag bits of the axis are cleared before one may be set, since a bit left from an earlier
// wide value would change how a small one reads. Values beyond 65535 in magnitude are held at that
// limit.
void WriteOffset(VCOORD& c, uint16_t& flags, int axis, int32_t v) {
    flags &= uint16_t(~((kVpUnsignedX | kVpNegatedX) << axis));
    v = std::clamp<int32_t>(v, -65535, 65535);
    // -32768 is left to the last branch, which stores its magnitude 32768 with the negated bit, so
    // the plain form covers -32767 to 32767.
    if (v >= -32767 && v <= 32767) {
        c.offset = int16_t(v);
    } else if (v >= 32768) {
        c.offset = int16_t(uint16_t(v));
        flags |= uint16_t(kVpUnsignedX << axis);
    } else {
        c.offset = int16_t(uint16_t(-v));
        flags |= uint16_t(kVpNegatedX << axis);
    }
}

// The float flag belongs to the point, not to an axis, so it switches the reading of all its axes
// together. A float that is not finite counts as ratio 0, and a zero denominator as 1.
double ReadRatio(const VCOORD& c, uint16_t flags) {
    if (flags & kVpFloatRatio) {
        float f;
        std::memcpy(&f, &c, sizeof f); // numerator and denominator hold the float together
        return std::isfinite(f) ? double(f) : 0.0;
    }
    return double(c.num) / double(c.den == 0 ? 1 : c.den);
}

// Dimension of an axis from its two bits: 0 L, 1 P, 2 H.
int DimOf(uint16_t flags, int axis) {
    // Two bits per axis, so axis 1 is read from bits 2 and 3. L wins if both bits are set, and H
    // is the absence of both.
    uint16_t bits = uint16_t(flags >> (2 * axis)) & 3;
    if (bits & 1) return 0;
    if (bits & 2) return 1;
    return 2;
}

// In plan drawings an axis with neither bit refers to P.
int Dim2D(uint16_t flags, int axis) {
    // A plan has no height, so 2 becomes 1 and the result can choose between just two sizes.
    int d = DimOf(flags, axis);
    return d == 2 ? 1 : d;
}

// axis a (p/q + o) += (r/s + t), the parts halved until they fit in 16 bits.
void SumInto(VCOORD& a, uint16_t& flagsA, int axisA, int16_t r, int16_t s, int32_t t) {
    // Works in doubles because the product of two 16-bit parts does not fit in 16 bits. A zero
    // denominator counts as 1 on both sides, as in ReadRatio.
    double p = a.num, q = a.den == 0 ? 1 : a.den;
    double ss = s == 0 ? 1 : s;
    double n = p * ss + q * r, d = q * ss;
    // Halving both parts keeps the ratio while shrinking it to the 16-bit range: 1/300 + 1/200
    // gives 500/60000, halved once to 250/30000, which reduces to 1/120. Precision is lost only
    // when the halved parts have to be rounded.
    while (n < -32768 || n > 32767 || d < -32768 || d > 32767) {
        n /= 2;
        d /= 2;
    }
    // The parts round as DB3 rounds, then are held in 16 bits.
    a.num = orvex::RoundToInt16(orvex::RoundHalfAway(n));
    a.den = orvex::RoundToInt16(orvex::RoundHalfAway(d));
    // The stored offset is read with its flags before WriteOffset replaces both. Two widened
    // offsets sum to at most 131070 in magnitude, which an int32_t holds easily, and WriteOffset
    // then applies the limit.
    int32_t sum = ReadOffset(a, flagsA, axisA) + t;
    WriteOffset(a, flagsA, axisA, sum);
    MATH_ReduceFraction(&a.num, &a.den);
}

// axis n/d * S + o with S := n'/d' * S' + o'.
void Substitute(VCOORD& a, uint16_t& flags, int axis, const VCOORD& e) {
    // Inserting the inner expression multiplies the ratios and scales the inner offset by the
    // outer ratio: 1/2 * S + 10 with S = 1/2 * S' + 100 becomes 1/4 * S' + 60.
    double n = a.num, d = a.den == 0 ? 1 : a.den;
    double ratio = n / d;
    double nn = n * e.num, dd = d * (e.den == 0 ? 1 : e.den);
    while (nn < -32768 || nn > 32767 || dd < -32768 || dd > 32767) {
        nn /= 2;
        dd /= 2;
    }
    // Uses the ratio taken from the original parts, not the halved and rounded ones, so the offset
    // does not inherit their rounding error.
    int32_t offset = DB3(ratio * e.offset + ReadOffset(a, flags, axis));
    a.num = orvex::RoundToInt16(orvex::RoundHalfAway(nn));
    a.den = orvex::RoundToInt16(orvex::RoundHalfAway(dd));
    WriteOffset(a, flags, axis, offset);
    MATH_ReduceFraction(&a.num, &a.den);
}

// An unknown source rank leaves the value unchanged.
int32_t ConvertLength(int32_t v, int fromRank, int toRank) {
    const MEASUREUNIT* from = MEASUREUNIT_UseFromRank(fromRank);
    if (from) from->ConvertLongTo(&v, toRank);
    return v;
}

// Falls back to the unit of rank 0. Callers use the result without a null test, so the unit of
// rank 0 has to exist before any text is read or written.
const MEASUREUNIT* Unit(int rank) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(rank);
    return u ? u : MEASUREUNIT_UseFromRank(0);
}

// A size within 1e-6 of zero gives ratio 0 instead of a division by zero. The offset is stored as
// a plain 16-bit value, and the callers reset the point's flags themselves.
void SetFraction(VCOORD& c, float length, float size, int16_t offset) {
    double r = std::fabs(double(size)) > 1e-6 ? double(length) / double(size) : 0.0;
    MATH_FloatToFraction(r, 16384, &c.num, &c.den);
    c.offset = offset;
}

// The ratio as a fraction with a power-of-two denominator.
void SetBinaryFraction(VCOORD& c, double r) {
    // The offset of the coordinate is left as it was.
    MATH_DoubleToFraction(r, &c.num, &c.den);
}

bool IsValidAxis(int axis, int count) {
    return axis >= 0 && axis < count;
}

// The sign of the reference selects the way of resizing: a negative one passes 1 as the last
// argument, a positive one 0.
int32_t ResizeOne(int32_t offset, int8_t ref, int32_t a, int32_t b) {
    return MATH_ResizeCoord(offset, a, b, ref < 0 ? 1 : 0);
}

// Compares magnitudes, so an axis tied by -3 answers to 3 as well. Zero means untied and matches
// nothing.
int RefMatches(int8_t ref, int r) {
    return r != 0 && ref != 0 && std::abs(int(ref)) == std::abs(r);
}

} // namespace

// ---------------------------------------------------------------------------------------
// VCOORD

void VCOORD::Mirror() {
    // Measures the coordinate from the opposite side, S minus the old value: 1/4 * S + 10 becomes
    // 3/4 * S - 10, so with S = 1000 the value 260 turns into 740.
    num = int16_t(den - num);
    offset = int16_t(-offset);
}

// ---------------------------------------------------------------------------------------
// VPOINT2D

void VPOINT2D::Init() {
    Set(0, 1, 0, 0, 1, 0);
}

// Replaces the whole point: the flags return to the default and both references are cleared, so
// any earlier tie is lost.
void VPOINT2D::Set(int16_t xn, int16_t xd, int16_t xo, int16_t yn, int16_t yd, int16_t yo) {
    axis[0] = {xn, xd, xo};
    axis[1] = {yn, yd, yo};
    flags = kVpDefaultFlags;
    ref[0] = ref[1] = 0;
}

void VPOINT2D::SetEx(float lx, float sx, int16_t ox, float ly, float sy, int16_t oy) {
    SetFraction(axis[0], lx, sx, ox);
    SetFraction(axis[1], ly, sy, oy);
    flags = kVpDefaultFlags;
    ref[0] = ref[1] = 0;
}

int32_t VPOINT2D::GetOffset(int a) const {
    return IsValidAxis(a, 2) ? ReadOffset(axis[a], flags, a) : 0;
}

void VPOINT2D::SetOffset(int a, int32_t offset) {
    if (IsValidAxis(a, 2)) WriteOffset(axis[a], flags, a, offset);
}

double VPOINT2D::GetRatio(int a) const {
    return IsValidAxis(a, 2) ? ReadRatio(axis[a], flags) : 0;
}

// Yields unrounded values, with out needing room for two floats. An axis with neither dimension
// bit is measured along the depth.
void VPOINT2D::ToFloatPoint(float* out, int32_t width, int32_t depth) const {
    if (!out) return;
    for (int a = 0; a < 2; ++a) {
        double size = Dim2D(flags, a) == 0 ? width : depth;
        out[a] = float(GetRatio(a) * size + GetOffset(a)); // widened, as the evaluators read it
    }
}

void VPOINT2D::AddAxis(int a, const VPOINT2D* other, int b) {
    if (!other || !IsValidAxis(a, 2) || !IsValidAxis(b, 2)) return;
    // The coordinate is copied and its offset passed by value, so a point can be added to itself.
    // The two ratios are summed as they stand, which is meaningful only if both axes refer to the
    // same dimension.
    const VCOORD o = other->axis[b];
    SumInto(axis[a], flags, a, o.num, o.den, other->GetOffset(b));
}

// Ratios have no unit, so only the offsets change.
void VPOINT2D::ConvertOffsets(int fromRank, int toRank) {
    for (int a = 0; a < 2; ++a)
        SetOffset(a, ConvertLength(GetOffset(a), fromRank, toRank));
}

// Unlike resizing, this lookup needs the exact sign: a tie of -3 is not found with 3. The first
// matching axis supplies the magnitude of its offset, and kVpNoRef reports that there is none.
int32_t VPOINT2D::GetOffsetOfRef(int r) const {
    if (r == 0) return kVpNoRef;
    for (int a = 0; a < 2; ++a)
        if (ref[a] == r) return std::abs(GetOffset(a));
    return kVpNoRef;
}

void VPOINT2D::ResizeOffsetOfRef(int r, int32_t oldSize, int32_t newSize) {
    for (int a = 0; a < 2; ++a)
        if (RefMatches(ref[a], r)) SetOffset(a, ResizeOne(GetOffset(a), ref[a], oldSize, newSize));
}

int VPOINT2D::Tab_HasArcCtrlPoint(const VPOINT2D* pts, int n) {
    if (!pts) return 0;
    for (int i = 0; i < n; ++i)
        if (pts[i].flags & kVpArcControl) return 1;
    return 0;
}

int VPOINT2D::Tab_GetArcFlags(const VPOINT2D* pts, int n, LIST* out) {
    // The list must hold 32-bit items, because the address of an int32_t is handed to AddItem. A
    // count of zero or less is a success that adds nothing.
    if (!out || out->itemSize != int16_t(sizeof(int32_t)) || (n > 0 && !pts)) return 0;
    for (int i = 0; i < n; ++i) {
        int32_t f = (pts[i].flags & kVpArcControl) ? 2 : 0;
        // Flags appended before a failure stay in the list.
        if (!out->AddItem(&f)) return 0;
    }
    return 1;
}

namespace {

bool DenDivides16384(int16_t num, int16_t den) {
    // The parameters are copies, so the caller's fraction is not reduced. 3/6 passes because it
    // reduces to 1/2, while 1/3 fails.
    MATH_ReduceFraction(&num, &den);
    // Widened to int before abs, since the magnitude of -32768 does not fit in 16 bits; 32768 then
    // fails the test, being larger than 16384.
    int d = std::abs(int(den));
    return d != 0 && 16384 % d == 0;
}

template <class P> int IsRatioOnly(const P* pts, int n, int axes, int factor) {
    if (!pts || n <= 0) return 0;
    for (int i = 0; i < n; ++i) {
        const P& p = pts[i];
        // 9 in the low six bits means axis 0 from L, axis 1 from P and axis 2 from H. Any higher
        // flag, such as a widened offset, also rules the point out.
        if ((p.flags & 0x3F) != 9 || (p.flags & ~0x3F)) return 0;
        for (int a = 0; a < axes; ++a) {
            const VCOORD& c = p.axis[a];
            if (c.offset != 0 || p.ref[a] != 0) return 0;
            // Limits the ratio's magnitude to factor by cross-multiplying, so no division is
            // needed. 3/2 passes with the factor 2 used for 3D points and fails with the 1 used
            // for 2D points.
            if (factor * std::abs(int(c.den)) < std::abs(int(c.num))) return 0;
            if (!DenDivides16384(c.num, c.den)) return 0;
        }
    }
    return 1;
}

} // namespace

int VPOINT2D::Tab_IsRatioOnly(const VPOINT2D* pts, int n) {
    return IsRatioOnly(pts, n, 2, 1);
}

// ---------------------------------------------------------------------------------------
// VPOINT3D: set-up

void VPOINT3D::Init() {
    // Clears references and offsets in one go; the denominators must then be set to 1 so that each
    // ratio is a proper 0/1.
    std::memset(this, 0, sizeof *this);
    for (VCOORD& c : axis)
        c.den = 1;
    flags = kVpDefaultFlags;
}

void VPOINT3D::InitWithNums(int16_t x, int16_t y, int16_t z) {
    Init();
    axis[0].num = x;
    axis[1].num = y;
    axis[2].num = z;
}

void VPOINT3D::Set(int16_t xn, int16_t xd, int16_t xo, int16_t yn, int16_t yd, int16_t yo,
                   int16_t zn, int16_t zd, int16_t zo) {
    Init();
    axis[0] = {xn, xd, xo};
    axis[1] = {yn, yd, yo};
    axis[2] = {zn, zd, zo};
}

void VPOINT3D::SetEx(float lx, float sx, int16_t ox, float ly, float sy, int16_t oy, float lz,
                     float sz, int16_t oz) {
    Init();
    SetFraction(axis[0], lx, sx, ox);
    SetFraction(axis[1], ly, sy, oy);
    SetFraction(axis[2], lz, sz, oz);
}

// Both bits are cleared first, because H is stored as neither bit. Any dim other than 0 or 1
// therefore selects H.
void VPOINT3D::SetAxisDim(int a, int dim) {
    if (!IsValidAxis(a, 3)) return;
    flags &= uint16_t(~(3u << (2 * a)));
    if (dim == 0)
        flags |= uint16_t(1u << (2 * a));
    else if (dim == 1)
        flags |= uint16_t(2u << (2 * a));
}

int VPOINT3D::GetAxisDim(int a) const {
    return IsValidAxis(a, 3) ? DimOf(flags, a) : a;
}

void VPOINT3D::SetAxis(int a, int num, int den, int32_t offset) {
    if (!IsValidAxis(a, 3)) return;
    // The ratio parts are narrowed to 16 bits, so callers have to keep them in range. The offset
    // goes through WriteOffset and may be wider.
    axis[a].num = int16_t(num);
    axis[a].den = int16_t(den);
    WriteOffset(axis[a], flags, a, offset);
}

int32_t VPOINT3D::GetOffset(int a) const {
    return IsValidAxis(a, 3) ? ReadOffset(axis[a], flags, a) : 0;
}

void VPOINT3D::SetOffset(int a, int32_t offset) {
    if (IsValidAxis(a, 3)) WriteOffset(axis[a], flags, a, offset);
}

double VPOINT3D::GetRatio(int a) const {
    return IsValidAxis(a, 3) ? ReadRatio(axis[a], flags) : 0;
}

// Drops the third coordinate but copies the flags whole, so widened offsets of the first two axes
// keep their value.
void VPOINT3D::ToVPoint2D(VPOINT2D* out) const {
    if (!out) return;
    out->axis[0] = axis[0];
    out->axis[1] = axis[1];
    out->flags = flags;
    out->ref[0] = ref[0];
    out->ref[1] = ref[1];
}

void VPOINT3D::Tab_ToVPoint2D(const VPOINT3D* src, int n, VPOINT2D* dst) {
    if (!src || !dst) return;
    for (int i = 0; i < n; ++i)
        src[i].ToVPoint2D(&dst[i]);
}

void VPOINT3D::FromVPoint2D(const VPOINT2D* p) {
    if (!p) return;
    Init();
    axis[0] = p->axis[0];
    axis[1] = p->axis[1];
    flags = p->flags;
    ref[0] = p->ref[0];
    ref[1] = p->ref[1];
    // A second axis with neither bit means P in a plan but H in a 3D point, so P is written
    // explicitly; without it the y coordinate would be measured along the height.
    if (!(flags & (kVpYFromL | kVpYFromP))) flags |= kVpYFromP;
}

// ---------------------------------------------------------------------------------------
// VPOINT3D: text

void VPOINT3D::CoordToString(char* text, int a, int unitRank) const {
    if (!text) return;
    text[0] = 0;
    if (!IsValidAxis(a, 3)) return;
    const MEASUREUNIT* unit = Unit(unitRank);
    const VCOORD& c = axis[a];
    const bool arc = a == 0 && (flags & kVpArcControl);
    // The widened offset: a 16-bit reading would show 40000 as -25536.
    const int32_t offset = GetOffset(a);
    char value[64];
    unit->ValueToText(offset, value);
    // A coordinate with a zero numerator is shown as its offset alone. An arc control point keeps
    // the long form, since the letter C has to appear.
    if (c.num == 0 && !arc) {
        std::snprintf(text, 64, "%s", value);
        return;
    }
    // Builds texts such as 1/2P for half the depth with no offset, or 1/2LC for an arc control
    // point. A plus is added only before a positive offset, and a zero offset is left out.
    std::string t =
        std::to_string(c.num) + "/" + std::to_string(c.den) + kDimLetters[DimOf(flags, a)];
    if (arc) t += "C";
    if (offset > 0) t += "+";
    if (offset != 0) t += value;
    orvex::CopyCut(text, 64, t);
}

void VPOINT3D::ToString(char* text, int unitRank) const {
    if (!text) return;
    char parts[3][64];
    for (int a = 0; a < 3; ++a)
        CoordToString(parts[a], a, unitRank);
    // Three parts of at most 63 characters, two commas and the terminating zero make exactly 192,
    // the size the caller's buffer must have.
    std::snprintf(text, 192, "%s,%s,%s", parts[0], parts[1], parts[2]);
}

// The text is an offset with an optional reference in front: 3:120 ties the axis to reference 3
// and parses 120 as the offset. Without a colon the existing reference stays.
int VPOINT3D::SetCoord(int a, int num, int den, const char* text, int unitRank) {
    if (!IsValidAxis(a, 3)) return 0;
    const char* offsetText = text ? text : "";
    if (const char* colon = text ? std::strchr(text, ':') : nullptr) {
        ref[a] = int8_t(std::atoi(std::string(text, colon).c_str()));
        offsetText = colon + 1;
    }
    int32_t value = 0;
    int ok = Unit(unitRank)->ValueFromText(offsetText, &value, 0, 0, 0, 0);
    // The axis is written even when the text could not be parsed, so a caller that gets 0 back
    // already has a changed point.
    SetAxis(a, num, den, value);
    return ok;
}

// The counterpart of SetCoord: a non-zero reference is put before the offset with a colon, so the
// text can be read back. Each output may be null, and text needs 64 characters.
void VPOINT3D::GetCoord(int a, int* num, int* den, char* text, int unitRank) const {
    if (!IsValidAxis(a, 3)) return;
    if (num) *num = axis[a].num;
    if (den) *den = axis[a].den;
    if (!text) return;
    char value[64];
    Unit(unitRank)->ValueToText(GetOffset(a), value);
    orvex::CopyCut(text, 64,
                   ref[a] != 0 ? std::to_string(ref[a]) + ":" + value : std::string(value));
}

// ---------------------------------------------------------------------------------------
// VPOINT3D: dialog

void VPOINT3D::SetDlg(HWND dialog, int firstId, int unitRank, int is2D) const {
    const int axes = is2D ? 2 : 3;
    for (int a = 0; a < axes; ++a) {
        // Each axis owns four consecutive control ids: numerator, denominator, offset text and
        // dimension letter.
        const int id = firstId + 4 * a;
        SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, 7, LPARAM(0));
        SendDlgItemMessageA(dialog, id + 1, EM_LIMITTEXT, 7, LPARAM(0));
        SendDlgItemMessageA(dialog, id + 2, EM_LIMITTEXT, 11, LPARAM(0));
        SetDlgItemInt(dialog, id, UINT(int32_t(axis[a].num)), TRUE);
        SetDlgItemInt(dialog, id + 1, UINT(int32_t(axis[a].den)), TRUE);
        char text[64];
        GetCoord(a, nullptr, nullptr, text, unitRank);
        SetDlgItemTextA(dialog, id + 2, text);
        // The letter field is optional, and a dialog without it simply does not show the
        // dimension. The text is the letter of the dimension, with a C after it on the first axis
        // of an arc control point.
        if (GetDlgItem(dialog, id + 3)) {
            SendDlgItemMessageA(dialog, id + 3, EM_LIMITTEXT, 2, LPARAM(0));
            char letter[3] = {kDimLetters[DimOf(flags, a)], 0, 0};
            if (a == 0 && (flags & kVpArcControl)) letter[1] = 'C';
            SetDlgItemTextA(dialog, id + 3, letter);
        }
    }
}

int VPOINT3D::GetDlg(HWND dialog, int firstId, int unitRank, int is2D) {
    const int axes = is2D ? 2 : 3;
    // Everything is read into a copy that replaces the point only at the end, so a refused entry
    // leaves the point as it was. In 2D the third axis of the result keeps its initial 0/1 with no
    // offset.
    VPOINT3D copy;
    copy.Init();
    for (int a = 0; a < axes; ++a) {
        const int id = firstId + 4 * a;
        int32_t num = 0, den = 0;
        // The record holds 16-bit parts: a wider value would silently change sign.
        if (!DLG_GetItemInt(dialog, id, &num, -32768, 32767)) return 0;
        if (!DLG_GetItemInt(dialog, id + 1, &den, -32768, 32767)) return 0;
        // A zero denominator is refused here with a warning, and the focus goes back to the field
        // so that the user can correct it.
        if (den == 0) {
            MSG_Warning(0, 0, nullptr, 321, nullptr);
            SetFocus(GetDlgItem(dialog, id + 1));
            return 0;
        }
        char text[41] = {};
        GetDlgItemTextA(dialog, id + 2, text, sizeof text);
        // An axis refers to its own dimension, x to L, y to P and z to H, unless the letter field
        // names another. An unknown or missing letter keeps this default.
        int dim = a;
        if (GetDlgItem(dialog, id + 3)) {
            char letter[16] = {};
            GetDlgItemTextA(dialog, id + 3, letter, sizeof letter);
            switch (letter[0]) {
            case 'L':
            case 'l':
                dim = 0;
                break;
            case 'P':
            case 'p':
                dim = 1;
                break;
            case 'H':
            case 'h':
                dim = 2;
                break;
            default:
                break;
            }
            // The C may stand anywhere in the field, so LC and a lone C both mark an arc control
            // point. Only the first axis carries the mark.
            if (a == 0 && (std::strchr(letter, 'C') || std::strchr(letter, 'c')))
                copy.flags |= kVpArcControl;
        }
        copy.SetAxisDim(a, dim);
        copy.SetCoord(a, num, den, text, unitRank);
    }
    *this = copy;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Evaluation

void VPOINT3D::ToFloatPoint2D(float* out, int32_t width, int32_t depth) const {
    if (!out) return;
    for (int a = 0; a < 2; ++a) {
        int d = DimOf(flags, a);
        double size = d == 0 ? width : depth;
        if (d == 2) size = depth;                          // no height in a plan
        out[a] = float(GetRatio(a) * size + GetOffset(a)); // widened, as the evaluators read it
    }
}

void VPT21(const VPOINT2D* pts, int n, POINT2D* out, int32_t width, int32_t depth,
           const double* scale) {
    if (!pts || !out) return;
    // The scale is applied before rounding, so fractions are not lost early: half of 101 scaled by
    // 2 gives 101, while rounding first would give 102.
    const double s = scale ? *scale : 1.0;
    for (int i = 0; i < n; ++i) {
        const VPOINT2D& p = pts[i];
        // Without the L bit the depth is used, which also covers an axis that has neither bit.
        const double sx = (p.flags & kVpXFromL) ? width : depth;
        const double sy = (p.flags & kVpYFromL) ? width : depth;
        out[i].x = DB3(s * (p.GetRatio(0) * sx + p.GetOffset(0)));
        out[i].y = DB3(s * (p.GetRatio(1) * sy + p.GetOffset(1)));
    }
}

void VPT32(const VPOINT3D* pts, int n, POINT3D* out, int32_t width, int32_t depth, int32_t height,
           const double* scale) {
    if (!pts || !out) return;
    const double s = scale ? *scale : 1.0;
    // The order matches the numbers DimOf returns, so its result is used directly as the index.
    const double sizes[3] = {double(width), double(depth), double(height)};
    for (int i = 0; i < n; ++i) {
        const VPOINT3D& p = pts[i];
        int32_t v[3];
        for (int a = 0; a < 3; ++a)
            v[a] = DB3(s * (p.GetRatio(a) * sizes[DimOf(p.flags, a)] + p.GetOffset(a)));
        out[i].x = v[0];
        out[i].y = v[1];
        out[i].z = v[2];
        // The arc control mark is carried over as 0x0200 in the flags of the evaluated point; the
        // other flags have done their work and are dropped.
        out[i].flags = (p.flags & kVpArcControl) ? int16_t(0x0200) : int16_t(0);
    }
}

void VPT205(const VPOINT2D* pts, int n, const int32_t* size, RECT* out) {
    if (!out) return;
    // Start values are inverted, so with no points the result has left 32767 and right -32768,
    // which shows an empty box.
    int32_t x0 = 32767, y0 = 32767, x1 = -32768, y1 = -32768;
    for (int i = 0; pts && i < n; ++i) {
        POINT2D q;
        // With sizes the points are evaluated in full; without them only the offsets count and the
        // ratios are ignored.
        if (size)
            VPT21(&pts[i], 1, &q, size[0], size[1], nullptr);
        else
            q = {pts[i].GetOffset(0), pts[i].GetOffset(1)};
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    out->left = x0;
    out->top = y0;
    out->right = x1;
    out->bottom = y1;
}

void VPOINT3D::Tab_GetBox(const VPOINT3D* pts, int n, const int32_t* size, BOX3D* box) {
    if (!box) return;
    // Inverted as in VPT205, so an empty table gives a minimum above the maximum.
    int32_t lo[3] = {32767, 32767, 32767}, hi[3] = {-32768, -32768, -32768};
    for (int i = 0; pts && i < n; ++i) {
        int32_t v[3];
        if (size) {
            POINT3D q;
            VPT32(&pts[i], 1, &q, size[0], size[1], size[2], nullptr);
            v[0] = q.x;
            v[1] = q.y;
            v[2] = q.z;
        } else {
            for (int a = 0; a < 3; ++a)
                v[a] = pts[i].GetOffset(a);
        }
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], v[a]);
            hi[a] = std::max(hi[a], v[a]);
        }
    }
    box->min = {lo[0], lo[1], lo[2], 0};
    box->max = {hi[0], hi[1], hi[2], 0};
}

// ---------------------------------------------------------------------------------------
// Arithmetic

void VPOINT3D::AddAxis(int a, const VPOINT3D* other, int b) {
    if (!other || !IsValidAxis(a, 3) || !IsValidAxis(b, 3)) return;
    const VCOORD o = other->axis[b];
    SumInto(axis[a], flags, a, o.num, o.den, other->GetOffset(b));
}

void VPOINT3D::AddAxisOfVPoint2D(int a, const VPOINT2D* other, int b) {
    if (!other || !IsValidAxis(a, 3) || !IsValidAxis(b, 2)) return;
    const VCOORD o = other->axis[b];
    SumInto(axis[a], flags, a, o.num, o.den, other->GetOffset(b));
}

void VPOINT3D::SubtractAxis(int a, const VPOINT3D* other, int b) {
    if (!other || !IsValidAxis(a, 3) || !IsValidAxis(b, 3)) return;
    const VCOORD o = other->axis[b];
    // Subtraction is the addition of the negated numerator and offset; the denominator keeps its
    // sign.
    SumInto(axis[a], flags, a, int16_t(-o.num), o.den, -other->GetOffset(b));
}

void VPT24(const VPOINT2D* pts, int n, VPOINT2D* out, const VPOINT2D* offset) {
    if (!pts || !out || !offset) return;
    // Copied first, because offset may point into the table being written.
    const VPOINT2D o = *offset;
    for (int i = 0; i < n; ++i) {
        VPOINT2D p = pts[i];
        for (int a = 0; a < 2; ++a) {
            int d = DimOf(p.flags, a);
            // The offset's axis is chosen by the dimension that the coordinate refers to, not by
            // its position: an x measured from P takes axis 1 of the offset. An axis with neither
            // bit takes the axis of the same position.
            p.AddAxis(a, &o, d == 2 ? a : d);
        }
        out[i] = p;
    }
}

void VPT35(const VPOINT3D* pts, int n, VPOINT3D* out, const VPOINT3D* offset) {
    if (!pts || !out || !offset) return;
    const VPOINT3D o = *offset;
    for (int i = 0; i < n; ++i) {
        // Each point is finished in a copy before it is stored, so out may be the same table as
        // pts.
        VPOINT3D p = pts[i];
        for (int a = 0; a < 3; ++a)
            p.AddAxis(a, &o, DimOf(p.flags, a));
        out[i] = p;
    }
}

// expr holds three expressions, for L, P and H, and each axis takes the one for its own dimension.
// The dimension bits are kept, so the result refers to the dimension of the same letter in the new
// frame.
void VPT39(const VPOINT3D* pts, int n, VPOINT3D* out, const VCOORD* expr) {
    if (!pts || !out || !expr) return;
    for (int i = 0; i < n; ++i) {
        VPOINT3D p = pts[i];
        for (int a = 0; a < 3; ++a)
            Substitute(p.axis[a], p.flags, a, expr[DimOf(p.flags, a)]);
        out[i] = p;
    }
}

void VPT29(const VPOINT2D* pts, int n, VPOINT2D* out, const VCOORD* expr) {
    if (!pts || !out || !expr) return;
    for (int i = 0; i < n; ++i) {
        VPOINT2D p = pts[i];
        // Here the expression is taken by axis position, not by dimension as in VPT39, so two
        // entries suffice.
        for (int a = 0; a < 2; ++a)
            Substitute(p.axis[a], p.flags, a, expr[a]);
        out[i] = p;
    }
}

void VPOINT3D::Tab_RemapDims(VPOINT3D* pts, int n, const VPOINT3D* model) {
    if (!pts || !model) return;
    for (int i = 0; i < n; ++i) {
        // All three new dimensions are found before any is written, since model may be a point of
        // this table. An x from P with a model whose second axis refers to H ends up measured from
        // H.
        int dims[3];
        for (int a = 0; a < 3; ++a)
            dims[a] = model->GetAxisDim(pts[i].GetAxisDim(a));
        for (int a = 0; a < 3; ++a)
            pts[i].SetAxisDim(a, dims[a]);
    }
}

void VPOINT3D::ConvertOffsets(int fromRank, int toRank) {
    for (int a = 0; a < 3; ++a)
        SetOffset(a, ConvertLength(GetOffset(a), fromRank, toRank));
}

int VPT31(const VPOINT3D* a, const VPOINT3D* b) {
    if (!a || !b) return 0;
    // Compares the stored parts, not the values: 1/2 and 2/4 count as different. References are
    // not compared, and a null pointer on either side gives 0.
    return std::memcmp(a->axis, b->axis, sizeof a->axis) == 0 && a->flags == b->flags ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Tables

namespace {

// Both angles into 0 .. 359, then the arc's run in degrees; true when at least a point.
void ArcAngles(int start, int end, int ccw, double* first, double* span) {
    start %= 360;
    if (start < 0) start += 360;
    end %= 360;
    if (end < 0) end += 360;
    // Equal angles mean a full turn. Counter-clockwise from 350 to 10 raises the end to 370 for a
    // span of 20; clockwise gives -340, the negative sign making the steps run backwards.
    if (ccw) {
        if (start >= end) end += 360;
    } else if (end >= start) {
        start += 360;
    }
    *first = start;
    *span = double(end) - start;
}

template <class P>
void ArcPoints(P* out, int n, const P& centre, const P& radius, int start, int end, int ccw) {
    double first, span;
    ArcAngles(start, end, ccw, &first, &span);
    // Under two points there is no step: the start point alone.
    const double step = n >= 2 ? span * kPi / 180.0 / (n - 1) : 0.0;
    double angle = first * kPi / 180.0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) angle += step;
        const double c = std::cos(angle), s = std::sin(angle);
        P& p = out[i];
        p.Init();
        // Ratio and offset parts follow the arc separately, so the points still adapt when the
        // size changes. Centre and radius are read again for each point and therefore must not lie
        // inside out.
        SetBinaryFraction(p.axis[0], centre.GetRatio(0) + radius.GetRatio(0) * c);
        SetBinaryFraction(p.axis[1], centre.GetRatio(1) + radius.GetRatio(1) * s);
        p.SetOffset(0, DB3(radius.GetOffset(0) * c) + centre.GetOffset(0));
        p.SetOffset(1, DB3(radius.GetOffset(1) * s) + centre.GetOffset(1));
    }
}

} // namespace

void VPT22(VPOINT2D* out, int n, const VPOINT2D* centre, const VPOINT2D* radius, int start, int end,
           int ccw) {
    if (!out || !centre || !radius || n <= 0) return;
    ArcPoints(out, n, *centre, *radius, start, end, ccw);
}

void VPT33(VPOINT3D* out, int n, const VPOINT3D* centre, const VPOINT3D* radius, int start, int end,
           int ccw) {
    if (!out || !centre || !radius || n <= 0) return;
    ArcPoints(out, n, *centre, *radius, start, end, ccw);
    for (int i = 0; i < n; ++i) {
        out[i].axis[2] = centre->axis[2];
        // The raw copy brings only the 16 stored bits of the offset. Writing it again through
        // SetOffset also sets the widening bits in this point's flags; otherwise a height of 40000
        // would read as -25536.
        out[i].SetOffset(2, centre->GetOffset(2));
    }
}

// Fills (nx + 1) * (ny + 1) points over the whole area, y running fastest, so point (i, j) is at i
// * (ny + 1) + j. A count of 0 gives a single row at ratio 0, with denominator 1.
void VPT23(VPOINT2D* out, int nx, int ny) {
    if (!out || nx < 0 || ny < 0) return;
    int k = 0;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            out[k++].Set(int16_t(i), int16_t(nx ? nx : 1), 0, int16_t(j), int16_t(ny ? ny : 1), 0);
}

// The 3D grid in the same manner, z running fastest: point (i, j, k) is at (i * (ny + 1) + j) *
// (nz + 1) + k.
void VPT34(VPOINT3D* out, int nx, int ny, int nz) {
    if (!out || nx < 0 || ny < 0 || nz < 0) return;
    int m = 0;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j)
            for (int k = 0; k <= nz; ++k)
                out[m++].Set(int16_t(i), int16_t(nx ? nx : 1), 0, int16_t(j), int16_t(ny ? ny : 1),
                             0, int16_t(k), int16_t(nz ? nz : 1), 0);
}

void VPT202(VPOINT2D* out, int n, const POINT2D* pts, const int32_t* size) {
    if (!out || !pts) return;
    for (int i = 0; i < n; ++i) {
        const POINT2D q = pts[i];
        if (size) {
            // The coordinate becomes the numerator over the size, unreduced. Both are narrowed to
            // 16 bits, so they have to fit there; without a size, the coordinates are stored as
            // offsets that may be wider.
            out[i].Set(int16_t(q.x), int16_t(size[0]), 0, int16_t(q.y), int16_t(size[1]), 0);
        } else {
            out[i].Init();
            out[i].SetOffset(0, q.x);
            out[i].SetOffset(1, q.y);
        }
    }
}

void VPT206(VPOINT2D* pts, int n, const int32_t* size) {
    if (!pts || !size) return;
    for (int i = 0; i < n; ++i) {
        POINT2D q;
        // Evaluates and re-expresses each point in place: 1/3 of 1000 plus 10 becomes 343/1000.
        // The ratio is accurate to one unit of the size, and references are cleared on the way.
        VPT21(&pts[i], 1, &q, size[0], size[1], nullptr);
        VPT202(&pts[i], 1, &q, size);
    }
}

void VPOINT3D::Tab_ToRatio(VPOINT3D* pts, int n, const int32_t* size) {
    if (!pts || !size) return;
    for (int i = 0; i < n; ++i) {
        POINT3D q;
        // Evaluated into a separate point first, because Set overwrites the source.
        VPT32(&pts[i], 1, &q, size[0], size[1], size[2], nullptr);
        pts[i].Set(int16_t(q.x), int16_t(size[0]), 0, int16_t(q.y), int16_t(size[1]), 0,
                   int16_t(q.z), int16_t(size[2]), 0);
    }
}

int VPOINT3D::Tab_IsRatioOnly(const VPOINT3D* pts, int n) {
    return IsRatioOnly(pts, n, 3, 2);
}

int VPOINT3D::Tab_OffsetPath(const VPOINT3D* pts, int n, VPOINT3D* out, int32_t distance,
                             int32_t width, int32_t depth, int32_t height) {
    // An empty path is a success even with null tables, so this test precedes the pointer test.
    if (n <= 0) return 1;
    if (!pts || !out) return 0;
    std::vector<POINT3D> plain, moved;
    try {
        plain.resize(size_t(n));
        moved.resize(size_t(n));
    } catch (...) {
        return 0;
    }
    VPT32(pts, n, plain.data(), width, depth, height, nullptr);
    moved = plain;
    // The path is moved on evaluated coordinates, and out is written only after this has
    // succeeded.
    if (!PT402(plain.data(), n, moved.data(), distance)) return 0;
    // A displacement can reach across the whole int range (a coordinate clamped at its end):
    // summed in 64 bits and held at the int range, which the offsets' own limit then narrows.
    auto shifted = [](int32_t offset, int32_t from, int32_t to) {
        const int64_t v = int64_t(offset) + (int64_t(to) - int64_t(from));
        return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    for (int i = 0; i < n; ++i) {
        // Only the displacement goes into the offset, so ratio, dimension and flags such as the
        // arc mark survive: an offset of -20 with x moved from 500 to 510 becomes -10.
        VPOINT3D p = pts[i];
        p.SetOffset(0, shifted(p.GetOffset(0), plain[i].x, moved[i].x));
        p.SetOffset(1, shifted(p.GetOffset(1), plain[i].y, moved[i].y));
        p.SetOffset(2, shifted(p.GetOffset(2), plain[i].z, moved[i].z));
        out[i] = p;
    }
    return 1;
}

void VPOINT3D::FromMat4X4(const double (*m)[4], const double* size) {
    Init();
    if (!m || !size) return;
    for (int i = 0; i < 3; ++i) {
        bool fixed = false;
        double accumulated = 0;
        for (int k = 0; k < 3; ++k) {
            // The search starts at the axis's own column and wraps round, so an axis prefers its
            // own dimension whenever that coefficient is not zero.
            const int col = (i + k) % 3;
            const double c = m[i][col];
            if (c == 0) continue;
            if (!fixed) {
                SetAxisDim(i, col);
                SetBinaryFraction(axis[i], c);
                axis[i].offset = 0;
                fixed = true;
            } else {
                // A coordinate can refer to one dimension only, so further terms are fixed at the
                // given size. The first row 0.5, 0, 0.25, 10 with a third size of 400 gives 1/2 of
                // L plus 110; the 100 within it does not follow a later change of size.
                accumulated += c * size[col];
            }
        }
        // Translation and fixed terms are rounded once, together. A row without coefficients keeps
        // ratio 0 and gets the translation alone.
        SetOffset(i, GetOffset(i) + DB3(m[i][3] + accumulated));
    }
}

int LIST_AddCountedRecords8(LIST* list, const void* records, int n) {
    // One list item of 32 bytes takes four records of 8 bytes.
    if (!list || list->itemSize != 32 || n < 0 || (n > 0 && !records)) return 0;
    if (n == 0) return 1;
    // The head takes one record: 3 records fill 4 slots and one item, 4 records need 8 slots and
    // two items. The unused slots stay zero.
    const int total = (n + 1 + 3) / 4 * 4; // records, the head included, to a multiple of four
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(size_t(total) * 8, 0);
    } catch (...) {
        return 0;
    }
    const int32_t head[2] = {n, 0};
    std::memcpy(bytes.data(), head, 8);
    std::memcpy(bytes.data() + 8, records, size_t(n) * 8);
    return list->AddItems(bytes.data(), total / 4);
}

// ---------------------------------------------------------------------------------------
// References

int32_t VPOINT3D::GetOffsetOfRef(int r) const {
    if (r == 0) return kVpNoRef;
    for (int a = 0; a < 3; ++a)
        if (ref[a] == r) return std::abs(GetOffset(a));
    return kVpNoRef;
}

void VPOINT3D::ResizeOffsetOfRef(int r, int32_t oldSize, int32_t newSize) {
    for (int a = 0; a < 3; ++a)
        if (RefMatches(ref[a], r)) SetOffset(a, ResizeOne(GetOffset(a), ref[a], oldSize, newSize));
}

int32_t VPOINT3D_ResizeRefOffsets(LIST* points, int r, int32_t oldSize, int32_t newSize,
                                  VREFPAIR* pairs) {
    // The list holds pointers to points, not points, so the points themselves are changed through
    // it. A list of another item size changes nothing.
    if (!points || points->itemSize != int16_t(sizeof(VPOINT3D*))) return oldSize;
    const int n = points->count;
    auto at = [&](int i) -> VPOINT3D* {
        VPOINT3D* const* slot = static_cast<VPOINT3D* const*>(points->UseItem(i));
        return slot ? *slot : nullptr;
    };
    // Without a given old size, the first point tied to the reference supplies it. This must come
    // before the resizing below, which alters the very offsets it reads.
    if (oldSize == kVpNoRef) {
        for (int i = 0; i < n; ++i) {
            VPOINT3D* p = at(i);
            if (!p) continue;
            // Tied by either sign (shifting or proportional).
            int32_t v = p->GetOffsetOfRef(r);
            if (v == kVpNoRef) v = p->GetOffsetOfRef(-r);
            if (v != kVpNoRef) {
                oldSize = v;
                break;
            }
        }
    }
    for (int i = 0; i < n; ++i)
        if (VPOINT3D* p = at(i)) p->ResizeOffsetOfRef(r, oldSize, newSize);
    if (pairs) {
        for (int k = 0; k < 16; ++k) {
            if (pairs[k].ref != r) continue;
            int32_t v = MATH_ResizeCoord(pairs[k].value, oldSize, newSize, 0);
            // The pair value is unsigned 16-bit, so the result is held at 0 to 65535 instead of
            // wrapping round.
            pairs[k].value = uint16_t(std::clamp<int32_t>(v, 0, 65535));
        }
    }
    // Returns the old size actually used, so a caller that passed kVpNoRef learns which one was
    // found.
    return oldSize;
}

// ---------------------------------------------------------------------------------------
// Vector helpers

namespace {
// Last angle of VC20 with its cosine and sine.
struct {
    // The start values agree with each other, so a first call with angle 0 is right without
    // computing anything. VC20 calls share this state and must not run at the same time.
    double angle = 0, cosine = 1, sine = 0;
} g_vc20;
} // namespace

double VC_Normalize2D(double* v) {
    if (!v) return 0;
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (length != 0) {
        v[0] /= length;
        v[1] /= length;
    } else {
        // A zero vector becomes the x direction, so the result always has a direction; the
        // returned length 0 tells the caller that it was arbitrary.
        v[0] = 1;
        v[1] = 0;
    }
    return length;
}

void VC20(const double* in, int n, double* out, double angle) {
    if (!in || !out) return;
    if (angle != g_vc20.angle) {
        g_vc20.angle = angle;
        g_vc20.cosine = std::cos(angle);
        g_vc20.sine = std::sin(angle);
    }
    const double c = g_vc20.cosine, s = g_vc20.sine;
    for (int i = 0; i < n; ++i) {
        // Both parts are read before either is written, so in and out may be the same array. A
        // quarter turn takes (1, 0) to (0, 1).
        const double x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = x * c - y * s;
        out[2 * i + 1] = x * s + y * c;
    }
}

double VC_GetAngle2D(const double* x, const double* y) {
    if (!x || !y) return 0;
    double a = MTN1(*y, *x);
    // Moves the negative half up by a full turn, so -pi/2 becomes 3pi/2 and callers get no
    // negative angle.
    if (a < 0) a += kTwoPi;
    return a;
}

double VC_Normalize3D(double* v) {
    if (!v) return 0;
    const double sq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    // The limit is on the square, so vectors up to 0.001 long count as zero. They become the x
    // direction with a returned length of 1, unlike the 2D version, so the return value does not
    // reveal this case.
    if (sq > 1e-6) {
        const double length = std::sqrt(sq);
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
        return length;
    }
    v[0] = 1;
    v[1] = v[2] = 0;
    return 1;
}
