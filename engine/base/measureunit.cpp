/*
 * Converts lengths between whole steps, millimetres and text for twelve fixed measuring units, and
 * connects this with dialog controls. Define parses a definition string into names, factors and
 * steps per unit, from which it derives mmPerStep; the conversions work from these values. The
 * table is filled by MeasureUnitStartup or on the first call of MEASUREUNIT_UseFromRank, which is
 * why other code fetches units through that function. A rank is an index into the table, while a
 * display rank is an index into a separate, replaceable order list.
 */
#include "engine/base/measureunit.h"

#include "engine/base/dico.h"
#include "engine/base/dlghelp.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/base/text_trim.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Used by Define when it gets no text. It has eight fields only, so the rest fall back to no
// fractions, divisor 1, one step per unit and the label "mm".
const char* const kDefault = "mm,1.0,m,1000.0,m²,1000000.0,m3,1000000000.0";

#define ORVEX_METRIC "m,1000.0,m²,1000000.0,m3,1000000000.0"
#define ORVEX_INCH "\",25.4,ft,304.8,sq.ft,92903.04,cb.ft,28316846.592"
// The array position is the rank. Four pairs of name and factor (length, larger length, area,
// volume, in powers of millimetres) are followed by the fraction flag, the divisor, the steps per
// unit and the label. Rank 6 has 0.5 steps per mm, so one step is 2 mm. A label must not contain a
// comma, which would split it.
const char* const kDefinitions[12] = {
    "mm,1.0," ORVEX_METRIC ",0,1,1,mm (1 mm)",
    "cm,10.0," ORVEX_METRIC ",0,10,10,cm (1.0 cm)",
    ORVEX_INCH ",0,10,10,1/10\"",
    ORVEX_INCH ",1,32,32,Imperial 1/32\"",
    ORVEX_INCH ",1,16,16,Imperial 1/16\"",
    ORVEX_INCH ",1,8,8,Imperial 1/8\"",
    "mm,1.0," ORVEX_METRIC ",0,1,0.5,mm (2 mm)",
    "cm,10.0," ORVEX_METRIC ",0,1,1,cm (10 mm)",
    "mm,1.0," ORVEX_METRIC ",0,10,10,mm (1.0 mm)",
    "mm,1.0," ORVEX_METRIC ",0,100,100,mm (1.00 mm)",
    ORVEX_INCH ",0,100,100,1/100\"",
    ORVEX_INCH ",0,1000,1000,1/1000\"",
};
#undef ORVEX_METRIC
#undef ORVEX_INCH

// ValueToText is given no buffer size and assumes this one, so its callers must provide at least
// 64 characters.
constexpr int kTextMax = 64;

MEASUREUNIT g_units[12];
bool g_built = false;

// Ranks in the order shown to the user; 6 and 7, the 2 mm and 10 mm steps, are left out.
const int kDefaultOrder[10] = {0, 8, 9, 1, 2, 10, 11, 3, 4, 5};
// Made on first use, so that no other module's start-up can see it unbuilt.
std::vector<int>& Order() {
    static std::vector<int> order(kDefaultOrder, kDefaultOrder + 10);
    return order;
}
// Null until a drawing unit is chosen; MEASUREUNIT_UseDrawingUnit then falls back to rank 0.
MEASUREUNIT* g_drawingUnit = nullptr;

// Units are rewritten in place, so pointers handed out earlier stay valid after a rebuild.
void Build() {
    for (int i = 0; i < 12; ++i) {
        g_units[i].Define(nullptr);
        g_units[i].Define(kDefinitions[i]);
    }
    g_built = true;
}

using orvex::Trim;

// Empty fields are kept so that later ones hold their position: "a,,b" gives three fields, and an
// empty text gives one empty field.
std::vector<std::string> Fields(const char* text) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = text; *p; ++p) {
        if (*p == ',') {
            out.push_back(Trim(cur));
            cur.clear();
        } else {
            cur += *p;
        }
    }
    out.push_back(Trim(cur));
    return out;
}

double CDouble(const std::string& s) {
    return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr);
}

using orvex::RoundToInt32;

// Counts the digits of the number itself: 1 gives 1, 10 gives 2 and 1000 gives 4.
int DecimalDigits(int32_t n) {
    int d = 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10)
        ++d;
    return d;
}

std::string EngineText(UINT id) {
    char text[256] = "";
    ILS(0, id, text, sizeof text);
    return text;
}

// Whole units and a reduced fraction: "-" first when negative, the name right after the
// whole part ("1\" 1/4"), the fraction only when its numerator is not 0.
void FractionText(int32_t value, int64_t s, int32_t divisor, const char* name, char* out) {
    // Widened first, because -2147483648 cannot be negated in 32 bits.
    int64_t v = value;
    const char* sign = "";
    if (v < 0) {
        sign = "-";
        v = -v;
    }
    // A unit with 0.5 steps arrives here as 0 after the integer conversion and would divide by
    // zero.
    if (s < 1) s = 1;
    int64_t whole = v / s, rest = v % s;
    // With 32 steps and divisor 32, the value 40 gives whole 1 and rest 8, so 8/32, which the loop
    // below reduces to 1/4.
    int64_t num = int64_t(std::llround(double(rest) / double(s) * divisor));
    int64_t den = divisor;
    if (num == 0) {
        std::snprintf(out, kTextMax, "%s%lld%s", sign, (long long)whole, name);
        return;
    }
    // Halving is enough to reduce the fraction fully because the fraction units have the divisors
    // 8, 16 and 32.
    while (num % 2 == 0 && den % 2 == 0) {
        num /= 2;
        den /= 2;
    }
    std::snprintf(out, kTextMax, "%s%lld%s %lld/%lld", sign, (long long)whole, name, (long long)num,
                  (long long)den);
}

bool ReadInt(const std::string& s, int32_t* v) {
    return ST2(s.c_str(), v, 1) != 0;
}

} // namespace

MEASUREUNIT* MEASUREUNIT::Define(const char* definition) {
    std::memset(this, 0, sizeof *this);
    if (!definition || !*definition) definition = kDefault;
    std::vector<std::string> f = Fields(definition);
    // Pads a short definition with empty strings and drops surplus fields, so the fixed indexes
    // below are always valid.
    f.resize(12);
    for (int k = 0; k < 4; ++k) {
        std::snprintf(names[k], sizeof names[k], "%s", f[size_t(2 * k)].c_str());
        factors[k] = CDouble(f[size_t(2 * k + 1)]);
        // The factors are used as divisors later, so zero and non-finite values become 1.
        if (factors[k] == 0 || !std::isfinite(factors[k])) factors[k] = 1.0;
    }
    if (!f[8].empty() && f[8][0] == '1') flags |= 1;
    divisor = int32_t(std::atoi(f[9].c_str()));
    if (divisor == 0) divisor = 1;
    steps = CDouble(f[10]);
    // Falls back to the divisor, which is no longer zero here, so the division for mmPerStep is
    // defined.
    if (steps == 0 || !std::isfinite(steps)) steps = divisor;
    std::snprintf(label, sizeof label, "%s", f[11].empty() ? names[0] : f[11].c_str());
    // For example, 25.4 mm per inch at 32 steps gives 0.79375 mm per step.
    mmPerStep = factors[0] / steps;
    return this;
}

// Gives the number without a unit name: 25 steps at 10 per unit are 2.5 units, and 37 steps of
// 1/32 become "1 5/32".
void MEASUREUNIT::ValueToText(int32_t value, char* out) const {
    if (!out) return;
    if (!(flags & 1)) {
        DB0Sized(double(value) / steps, out, kTextMax, DecimalDigits(divisor));
        return;
    }
    FractionText(value, int64_t(steps), divisor, "", out);
}

// The kind picks the name and factor: 0 length, 1 larger length, 2 area, 3 volume. The value is in
// steps, square steps or cubic steps accordingly; any other kind leaves an empty text.
void MEASUREUNIT::ValueToText(double value, char* out, int kind, int withName) const {
    if (!out) return;
    out[0] = 0;
    if (kind < 0 || kind > 3) return;
    const char* name = withName ? names[kind] : "";
    if (kind == 0) {
        int32_t whole = RoundToInt32(value);
        if (flags & 1) {
            FractionText(whole, int64_t(steps), divisor, name, out);
            return;
        }
        // Eight characters of the buffer are held back for the space and the name appended at the
        // end.
        DB0Sized(double(whole) / steps, out, kTextMax - 8, DecimalDigits(divisor));
    } else {
        // The step size is applied once per dimension: 2000000 square steps of 1 mm are 2000000
        // mm², and divided by 1000000.0 that is 2 m².
        double mps = mmPerStep, v = 0;
        if (kind == 1)
            v = value * mps / factors[1];
        else if (kind == 2)
            v = mps * (value * mps) / factors[2];
        else
            v = mps * (mps * (value * mps)) / factors[3];
        // The converted value is turned back into fraction counts: 2.5 ft at 32 steps becomes 80,
        // written as "2ft 1/2" with the name.
        if (flags & 1) {
            FractionText(RoundToInt32(v * steps), int64_t(steps), divisor, name, out);
            return;
        }
        DB0Sized(v, out, kTextMax - 8, 3);
    }
    if (withName && *name) {
        std::strcat(out, " ");
        std::strcat(out, name);
    }
}

// Returns 1 with the steps in out, or 0 with out set to 0. Limits of 0 and 0 switch off the range
// and step tests, and blank text then counts as 0. A message appears only when a control is given
// and checking is on. Error 212 is unreadable text, 213 out of range and 214 off the step grid.
int MEASUREUNIT::ValueFromText(const char* text, int32_t* out, int32_t min, int32_t max,
                               int32_t step, HWND control) const {
    std::string t = text ? text : "";
    size_t start = t.find_first_not_of(" \t");
    t = start == std::string::npos ? std::string() : t.substr(start);
    // The sign is read from the text because a whole part of -0 loses it: "-0 1/2" must give -0.5,
    // and in "-1 1/2" the fraction has to be subtracted.
    bool negative = !t.empty() && t[0] == '-';
    bool checking = min != 0 || max != 0;
    if (!checking && Trim(t).empty()) {
        if (out) *out = 0;
        return 1;
    }
    int error = 0;
    double units = 0;
    // Fraction units also accept decimal input; a point or comma anywhere in the text selects that
    // path.
    if (!(flags & 1) || t.find_first_of(".,") != std::string::npos) {
        if (!ST3(t.c_str(), &units)) error = 212;
    } else {
        // An inch mark takes precedence over a space as the separator. The text 1" 5/32 splits
        // into 1 and 5/32, giving 1.15625 units, or 37 steps at 32 per unit.
        char separator = t.find('"') != std::string::npos ? '"' : ' ';
        size_t at = t.find(separator);
        int32_t whole = 0;
        if (!ReadInt(Trim(t.substr(0, at)), &whole)) error = 212;
        units = whole;
        if (!error && at != std::string::npos) {
            // The inch mark may be the last character; the substring is then empty and the whole
            // part stands alone.
            std::string rest = Trim(t.substr(at + 1, 19));
            if (!rest.empty()) {
                size_t slash = rest.find('/');
                int32_t n = 0, d = 0;
                if (slash == std::string::npos || !ReadInt(Trim(rest.substr(0, slash)), &n) ||
                    !ReadInt(Trim(rest.substr(slash + 1)), &d) ||
                    (d != 2 && d != 4 && d != 8 && d != 16 && d != 32))
                    error = 212;
                else
                    units += negative ? -double(n) / d : double(n) / d;
            }
        }
    }
    int32_t result = error ? 0 : RoundToInt32(units * steps);
    // Limits with max below min skip these tests too. The step grid starts at min, so min 5 and
    // step 10 accept 5, 15 and 25; the difference is taken in 64 bits as it may exceed 32.
    if (!error && max >= min && checking) {
        if (result < min || result > max)
            error = 213;
        else if ((int64_t(result) - min) % (step < 1 ? 1 : step) != 0)
            error = 214;
    }
    if (!error) {
        if (out) *out = result;
        return 1;
    }
    if (out) *out = 0;
    if (control && checking) {
        std::string message = EngineText(UINT(error));
        // Limits are of no help for unreadable text, so they are added only to the range and step
        // errors.
        if (error != 212) {
            char a[64], b[64];
            ValueToText(min, a);
            ValueToText(max, b);
            message += "\n" + EngineText(242) + " = " + a + "\n" + EngineText(243) + " = " + b;
            if (error == 214) {
                ValueToText(step < 1 ? 1 : step, a);
                message += "\n" + EngineText(244) + " = " + a;
            }
        }
        DLG0(GetParent(control), GetDlgCtrlID(control), message.c_str());
    }
    return 0;
}

int MEASUREUNIT::ValueFromDlgItem(int32_t* out, int32_t min, int32_t max, HWND dialog,
                                  int itemId) const {
    // Text is cut to 39 characters. A missing item reads as empty text and, being a null control,
    // also suppresses the message.
    HWND item = GetDlgItem(dialog, itemId);
    char text[40] = "";
    if (item) GetWindowTextA(item, text, sizeof text);
    return ValueFromText(text, out, min, max, 1, item);
}

int MEASUREUNIT::ValueFromText(const char* text, int32_t* out, int32_t min, int32_t max,
                               HWND control) const {
    return ValueFromText(text, out, min, max, 1, control);
}

// With active limits the result fits 16 bits. Without them only the low 16 bits are kept, so 70000
// is stored as 4464.
int MEASUREUNIT::ValueFromText(const char* text, int16_t* out, int16_t min, int16_t max,
                               int32_t step, HWND control) const {
    int32_t value = 0;
    int ok = ValueFromText(text, &value, min, max, step, control);
    if (out) *out = int16_t(uint16_t(uint32_t(value) & 0xFFFFu));
    return ok;
}

int MEASUREUNIT::ValueFromText(const char* text, int16_t* out, int16_t min, int16_t max,
                               HWND control) const {
    return ValueFromText(text, out, min, max, 1, control);
}

int MEASUREUNIT::ValueFromDlgItem(int16_t* out, int16_t min, int16_t max, HWND dialog,
                                  int itemId) const {
    int32_t value = 0;
    int ok = ValueFromDlgItem(&value, min, max, dialog, itemId);
    if (out) *out = int16_t(uint16_t(uint32_t(value) & 0xFFFFu));
    return ok;
}

int MEASUREUNIT::ValueFromDlgItemEx(int32_t* out, int32_t min, int32_t max, int32_t step,
                                    HWND dialog, int itemId) const {
    HWND item = GetDlgItem(dialog, itemId);
    char text[40] = "";
    if (item) GetWindowTextA(item, text, sizeof text);
    return ValueFromText(text, out, min, max, step, item);
}

void MEASUREUNIT::ValueToWindow(HWND window, int32_t value) const {
    char text[kTextMax];
    ValueToText(value, text);
    SetWindowTextA(window, text);
}

void MEASUREUNIT::ValueToDlgItem(HWND dialog, int itemId, int32_t value) const {
    char text[kTextMax];
    ValueToText(value, text);
    SetDlgItemTextA(dialog, itemId, text);
}

// Null pointers skip their output. A name takes at most five characters and its terminator.
void MEASUREUNIT::GetUnits(double* lengthFactor, char* lengthName, double* largerFactor,
                           char* largerName, double* areaFactor, char* areaName,
                           double* volumeFactor, char* volumeName) const {
    double* f[4] = {lengthFactor, largerFactor, areaFactor, volumeFactor};
    char* n[4] = {lengthName, largerName, areaName, volumeName};
    for (int k = 0; k < 4; ++k) {
        // The first factor is millimetres per step, not per unit: the cm unit of rank 1 gives 1.0
        // here and not 10.0. The other three are per whole unit.
        if (f[k]) *f[k] = k == 0 ? mmPerStep : factors[k];
        if (n[k]) std::snprintf(n[k], sizeof names[k], "%.5s", names[k]);
    }
}

int32_t MEASUREUNIT::ValueFromMM(double millimetres) const {
    return RoundToInt32(millimetres / mmPerStep);
}

int32_t MEASUREUNIT::StepsFromUnits(int32_t count) const {
    return RoundToInt32(double(count) * steps);
}

// Writes millimetres, not units, separated by commas. A value takes up to 20 characters, so out
// needs 20 * n + 1 bytes, and the arguments must be int32_t.
int MEASUREUNIT::ValuesToText(char* out, int n, ...) const {
    if (!out) return 0;
    out[0] = 0;
    if (n < 0) n = 0;
    va_list args;
    va_start(args, n);
    char* p = out;
    for (int i = 0; i < n; ++i) {
        int32_t steps = va_arg(args, int32_t);
        // The widest length (-2147483648 steps of 10 mm) takes 19 characters and its comma.
        int written = std::snprintf(p, 21, i ? ",%lf" : "%lf", double(steps) * mmPerStep);
        // snprintf returns the untruncated length, or a negative number on failure; the clamp
        // keeps the pointer within what was written.
        p += std::clamp(written, 0, 20);
    }
    va_end(args);
    return n;
}

// Reads back what ValuesToText writes, turning millimetres into steps of this unit. Targets
// without a field are set to 0.
int MEASUREUNIT::ValuesFromText(const char* text, int n, ...) const {
    if (n < 0) n = 0;
    std::vector<std::string> fields = Fields(text ? text : "");
    va_list args;
    va_start(args, n);
    for (int i = 0; i < n; ++i) {
        int32_t* target = va_arg(args, int32_t*);
        // A null target still uses up its argument and its field, so one value can be skipped
        // without shifting the others.
        if (!target) continue;
        const std::string field = size_t(i) < fields.size() ? fields[size_t(i)] : std::string();
        *target = ValueFromMM(CDouble(field));
    }
    va_end(args);
    return n;
}

// The ratio is applied power + 1 times, at most three: 0 for a length, 1 for an area, 2 for a
// volume. From 2 mm to 1 mm steps an area of 5 becomes 20. A bad rank or negative power changes
// nothing.
void MEASUREUNIT::ConvertValueTo(double* value, int toRank, int power) const {
    const MEASUREUNIT* to = MEASUREUNIT_UseFromRank(toRank);
    if (!value || !to || power < 0) return;
    double ratio = mmPerStep / to->mmPerStep;
    for (int k = 0; k <= power && k < 3; ++k)
        *value *= ratio;
}

namespace {
// The length converted into another unit and rounded half away from zero; false for a bad
// rank.
bool Converted(const MEASUREUNIT* unit, double value, int toRank, double* out) {
    // Checked here because ConvertValueTo gives no sign of failure; the callers then leave their
    // value as it was.
    if (!MEASUREUNIT_UseFromRank(toRank)) return false;
    unit->ConvertValueTo(&value, toRank, 0);
    *out = std::round(value);
    return true;
}
} // namespace

void MEASUREUNIT::ConvertLongTo(int32_t* value, int toRank) const {
    double v = 0;
    if (value && Converted(this, *value, toRank, &v))
        *value = int32_t(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Results are held at the ends of the 16-bit range: 20000 steps of 2 mm would be 40000 steps of 1
// mm and are stored as 32767.
void MEASUREUNIT::ConvertShortTo(int16_t* value, int toRank) const {
    double v = 0;
    if (value && Converted(this, *value, toRank, &v))
        *value = int16_t(std::clamp(v, -32768.0, 32767.0));
}

void MEASUREUNIT::ConvertUShortTo(uint16_t* value, int toRank) const {
    double v = 0;
    if (value && Converted(this, *value, toRank, &v))
        *value = uint16_t(std::clamp(v, 0.0, 65535.0));
}

// The pointer leads into the static table, so it stays valid and must not be freed. A rank outside
// 0 to 11 gives null.
MEASUREUNIT* MEASUREUNIT_UseFromRank(int rank) {
    if (rank < 0 || rank > 11) return nullptr;
    if (!g_built) Build();
    return &g_units[rank];
}

void MEASUREUNIT_SetDisplayOrder(const int* ranks, int count) {
    // A copy: the host's array may go away or change behind the engine's back.
    Order().clear();
    // Ranks are stored unchecked; a bad one is caught later when MEASUREUNIT_UseFromRank returns
    // null. A null array or a count below 1 leaves the order empty, and display ranks then give
    // -1.
    if (ranks && count > 0) Order().assign(ranks, ranks + count);
}

int MEASUREUNIT_RankFromDisplayRank(int displayRank) {
    if (displayRank < 0 || size_t(displayRank) >= Order().size()) return -1;
    return Order()[size_t(displayRank)];
}

// A rank listed twice gives its first position; one that is not displayed gives -1.
int MEASUREUNIT_DisplayRankFromRank(int rank) {
    for (size_t i = 0; i < Order().size(); ++i)
        if (Order()[i] == rank) return int(i);
    return -1;
}

MEASUREUNIT* MEASUREUNIT_UseFromDisplayRank(int displayRank, int* rankOut) {
    // A failed lookup gives -1, which MEASUREUNIT_UseFromRank turns into null, so no separate test
    // is needed.
    int rank = MEASUREUNIT_RankFromDisplayRank(displayRank);
    MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(rank);
    if (rankOut) *rankOut = unit ? rank : -1;
    return unit;
}

// The comparison is exact, so the argument should be an mmPerStep taken from a unit. Ranks 0 and 1
// both have 1 mm steps and the lower one wins. No match also gives 0.
int MEASUREUNIT_RankFromStepSize(double millimetresPerStep) {
    for (int rank = 0; rank < 12; ++rank)
        if (MEASUREUNIT_UseFromRank(rank)->mmPerStep == millimetresPerStep) return rank;
    return 0;
}

MEASUREUNIT* MEASUREUNIT_SetDrawingUnit(int rank) {
    MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(rank);
    // A bad rank leaves the current drawing unit in force.
    if (unit) g_drawingUnit = unit;
    return unit;
}

MEASUREUNIT* MEASUREUNIT_UseDrawingUnit() {
    return g_drawingUnit ? g_drawingUnit : MEASUREUNIT_UseFromRank(0);
}

void DLG_SetItemMeasureUnitLabel(HWND dialog, int firstId, int count, int rank) {
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(rank);
    if (!unit) return;
    for (int i = 0; i < count; ++i)
        SetDlgItemTextA(dialog, firstId + i, unit->names[0]);
}

// Serves combo boxes and list boxes, told apart by window class. Returns the 1-based position of
// the selected unit's entry; otherwise it selects the first entry and returns that message's
// result, 0 when it worked.
int LISTCTRL_FillMeasureUnits(HWND list, int selectedRank, int firstTextId) {
    char className[80] = "";
    GetClassNameA(list, className, sizeof className);
    const bool combo = std::strcmp(className, "ComboBox") == 0;
    const UINT reset = combo ? CB_RESETCONTENT : LB_RESETCONTENT;
    const UINT insert = combo ? CB_INSERTSTRING : LB_INSERTSTRING;
    const UINT select = combo ? CB_SETCURSEL : LB_SETCURSEL;
    SendMessageA(list, reset, 0, LPARAM(0));
    if (firstTextId != 0) {
        std::string text = EngineText(UINT(firstTextId));
        SendMessageA(list, insert, WPARAM(-1), text.c_str());
    }
    const char separator = SYSTEM_UseDecSep()[0];
    int selected = -1;
    for (size_t i = 0; i < Order().size(); ++i) {
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(Order()[i]);
        if (!unit) continue;
        // The decimal separator is replaced in a copy, because the unit's own label is shared by
        // all users of the table.
        char label[sizeof unit->label];
        std::memcpy(label, unit->label, sizeof label);
        for (char& c : label)
            if (c == '.') c = separator;
        // Index -1 appends at the end without sorting, which keeps the display order.
        LRESULT at = SendMessageA(list, insert, WPARAM(-1), label);
        // The position reported by the control is kept instead of i, since the optional first text
        // and skipped ranks shift the entries.
        if (Order()[i] == selectedRank && selected < 0 && at >= 0) selected = int(at);
    }
    if (selected < 0) return int(SendMessageA(list, select, 0, LPARAM(0)));
    SendMessageA(list, select, WPARAM(selected), LPARAM(0));
    return selected + 1;
}

namespace orvex {
// Returns to the initial state: units rebuilt, default order restored and no drawing unit chosen.
void MeasureUnitStartup() {
    Build();
    MEASUREUNIT_SetDisplayOrder(kDefaultOrder, 10);
    g_drawingUnit = nullptr;
}
} // namespace orvex
