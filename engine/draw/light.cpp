/*
 * Reads and writes a light's two 16-bit values and two angles as one INI entry of four integers.
 * The angles are whole degrees in the text and radians in memory, so a fraction of a degree is
 * lost on writing. Reading passes one cursor from field to field.
 */
#include "engine/draw/light.h"

#include "engine/base/number.h"
#include "platform/kernel/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The next comma-separated field read as a signed integer; false when there is none.
bool NextInt(const char*& p, int32_t* out) {
    *out = 0;
    // A null cursor means the text has run out.
    if (!p) return false;
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    const bool read = end != p;
    if (read) *out = int32_t(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    const char* comma = std::strchr(p, ',');
    // The search starts at the field's beginning, so "12abc,7" yields 12 and then 7.
    p = comma ? comma + 1 : nullptr;
    return read;
}

} // namespace

int LIGHT::GetProfile(const char* section, const char* key, const char* def, const char* file) {
    char text[256] = "";
    GetPrivateProfileStringA(section, key, def ? def : "", text, sizeof text, file);
    const char* p = text;
    int32_t v[4];
    bool last = false;
    // Only the fourth field decides the return value.
    for (int32_t& x : v)
        last = NextInt(p, &x);
    value1 = int16_t(v[0]);
    value2 = int16_t(v[1]);
    horizontal = v[2] * kPi / 180.0;
    vertical = v[3] * kPi / 180.0;
    return last ? 1 : 0;
}

int LIGHT::WriteProfile(const char* section, const char* key, const char* file) const {
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", value1, value2, DB3(horizontal * 180.0 / kPi),
                  DB3(vertical * 180.0 / kPi));
    return WritePrivateProfileStringA(section, key, text, file) ? 1 : 0;
}
