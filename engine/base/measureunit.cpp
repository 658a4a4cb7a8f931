#include "engine/base/measureunit.h"

#include "engine/base/dico.h"
#include "engine/base/dlghelp.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "platform/user/window.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kDefault = "mm,1.0,m,1000.0,m²,1000000.0,m3,1000000000.0";

#define ORVEX_METRIC "m,1000.0,m²,1000000.0,m3,1000000000.0"
#define ORVEX_INCH "\",25.4,ft,304.8,sq.ft,92903.04,cb.ft,28316846.592"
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

MEASUREUNIT g_units[12];
bool g_built = false;

void Build() {
    for (int i = 0; i < 12; ++i) {
        g_units[i].Define(nullptr);
        g_units[i].Define(kDefinitions[i]);
    }
    g_built = true;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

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

int32_t RoundHalfAway(double v) {
    double r = std::round(v);
    if (r > 2147483647.0) return INT32_MAX;
    if (r < -2147483648.0) return INT32_MIN;
    return int32_t(r);
}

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

bool ReadInt(const std::string& s, int32_t* v) {
    return ST2(s.c_str(), v, 1) != 0;
}

} // namespace

MEASUREUNIT* MEASUREUNIT::Define(const char* definition) {
    std::memset(this, 0, sizeof *this);
    if (!definition || !*definition) definition = kDefault;
    std::vector<std::string> f = Fields(definition);
    f.resize(12);
    for (int k = 0; k < 4; ++k) {
        std::snprintf(names[k], sizeof names[k], "%s", f[size_t(2 * k)].c_str());
        factors[k] = CDouble(f[size_t(2 * k + 1)]);
        if (factors[k] == 0 || !std::isfinite(factors[k])) factors[k] = 1.0;
    }
    if (!f[8].empty() && f[8][0] == '1') flags |= 1;
    divisor = int32_t(std::atoi(f[9].c_str()));
    if (divisor == 0) divisor = 1;
    steps = CDouble(f[10]);
    if (steps == 0 || !std::isfinite(steps)) steps = divisor;
    std::snprintf(label, sizeof label, "%s", f[11].empty() ? names[0] : f[11].c_str());
    mmPerStep = factors[0] / steps;
    return this;
}

void MEASUREUNIT::ValueToText(int32_t value, char* out) const {
    if (!(flags & 1)) {
        DB0Sized(double(value) / steps, out, 64, DecimalDigits(divisor));
        return;
    }
    int64_t v = value;
    const char* sign = "";
    if (v < 0) {
        sign = "-";
        v = -v;
    }
    int64_t s = int64_t(steps) > 0 ? int64_t(steps) : 1;
    int64_t whole = v / s, rest = v % s;
    int64_t num = int64_t(std::llround(double(rest) / double(s) * divisor));
    int64_t den = divisor;
    if (num == 0) {
        std::snprintf(out, 64, "%s%lld", sign, (long long)whole);
        return;
    }
    while (num % 2 == 0 && den % 2 == 0) {
        num /= 2;
        den /= 2;
    }
    std::snprintf(out, 64, "%s%lld %lld/%lld", sign, (long long)whole, (long long)num,
                  (long long)den);
}

int MEASUREUNIT::ValueFromText(const char* text, int32_t* out, int32_t min, int32_t max,
                               int32_t step, HWND control) const {
    std::string t = text ? text : "";
    size_t start = t.find_first_not_of(" \t");
    t = start == std::string::npos ? std::string() : t.substr(start);
    bool negative = !t.empty() && t[0] == '-';
    bool checking = min != 0 || max != 0;
    if (!checking && Trim(t).empty()) {
        if (out) *out = 0;
        return 1;
    }
    int error = 0;
    double units = 0;
    if (!(flags & 1) || t.find_first_of(".,") != std::string::npos) {
        if (!ST3(t.c_str(), &units)) error = 212;
    } else {
        char separator = t.find('"') != std::string::npos ? '"' : ' ';
        size_t at = t.find(separator);
        int32_t whole = 0;
        if (!ReadInt(Trim(t.substr(0, at)), &whole)) error = 212;
        units = whole;
        if (!error && at != std::string::npos) {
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
    int32_t result = error ? 0 : RoundHalfAway(units * steps);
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
    HWND item = GetDlgItem(dialog, itemId);
    char text[40] = "";
    if (item) GetWindowTextA(item, text, sizeof text);
    return ValueFromText(text, out, min, max, 1, item);
}

MEASUREUNIT* MEASUREUNIT_UseFromRank(int rank) {
    if (rank < 0 || rank > 11) return nullptr;
    if (!g_built) Build();
    return &g_units[rank];
}

namespace orvex {
void MeasureUnitStartup() {
    Build();
}
} // namespace orvex
