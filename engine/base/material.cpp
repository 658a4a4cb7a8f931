#include "engine/base/material.h"

#include "engine/base/dib.h"
#include "engine/base/texture.h"
#include "platform/kernel/heap.h"

#include <cmath>
#include <cstring>

void MATERIAL::Init() {
    std::memset(this, 0, sizeof *this);
    CLR0(&pen, PS_NULL, 0, 0, &brush, BS_SOLID, 0, 0);
}

void MATERIAL::SetNormalIntensity() {
    pen.style = PS_SOLID;
    pen.color = 0x808080;
    brush.color = 0x808080;
}

void MATERIALEX::Init() {
    std::memset(this, 0, sizeof *this);
    coef14 = 0.4f;
    coef18 = 0.3f;
    coef26 = 0.2f;
    exponent = 32;
    coef38 = 0.2f;
    coef42 = 8.0f;
    fill = 1.0f;
    coef54 = 1.0f;
    for (int16_t& i : index)
        i = -1;
    coverWidth = 1000;
    coverHeight = 1000;
    contrast = 1.0f;
    embedded = -1;
}

void MATERIALEX::SetColor(int n, double red, double green, double blue) {
    if (n < 0 || n > 3) return;
    // Components beyond 0..1 wrap like a byte store; NaN and values beyond the int range (a
    // damaged material) are held at the nearest end instead of converting undefined values.
    auto byte = [](double c) {
        const double v = std::trunc(c * 255.0 + 0.5);
        if (!(v > double(INT32_MIN))) return uint8_t(0);
        if (v >= double(INT32_MAX)) return uint8_t(255);
        return uint8_t(int32_t(v));
    };
    colors[n][0] = byte(blue);
    colors[n][1] = byte(green);
    colors[n][2] = byte(red);
}

COLORREF MATERIALEX::Color0() const {
    return RGB(colors[0][2], colors[0][1], colors[0][0]);
}

void MATERIALEX::AdjustForBrush(const SBRUSH* brush) {
    if (!brush) return;
    if (brush->style == BS_HOLLOW && picture[0] == 0 && fill == 1.0f)
        fill = 0.0f;
    else if (brush->style == BS_SOLID && brush->hatch == -1 && fill == 1.0f)
        fill = 0.35f;
}

namespace {

// The picture name as a text: the field has no room for a NUL when it is full.
void PictureName(const MATERIALEX* m, char* out) {
    std::memcpy(out, m->picture, sizeof m->picture);
    out[sizeof m->picture] = 0;
}

// Sizes are kept as 16-bit values, as the renderer reads them; a value past the 32-bit range
// (a wild scale) must not reach the integer conversion.
int16_t Keep16(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::trunc(std::fmin(std::fmax(v, -2147483648.0), 2147483647.0));
    return int16_t(int32_t(v));
}

} // namespace

int MATERIALEX::AutoLevel() {
    char name[sizeof picture + 1];
    PictureName(this, name);
    char file[MAX_PATH];
    if (!name[0] || !TEXTURE_FindFile(name, file)) return 0;
    double level = DBFAI1(file, contrast, tint);
    if (level == -1.0) return 0;
    offset = float(level);
    return 1;
}

HGLOBAL MATERIALEX::LoadTexture() const {
    char name[sizeof picture + 1];
    PictureName(this, name);
    char file[MAX_PATH];
    if (!name[0] || !TEXTURE_FindFile(name, file) || !std::strchr(name, '.')) return 0;
    HGLOBAL dib = DI2(file, nullptr, nullptr);
    if (!dib) return 0;
    int brightness = 0;
    if (!(flags & kMaterialNoBrightness)) {
        int s = colors[0][0] + colors[0][1] + colors[0][2] - 384;
        brightness = int(std::trunc(s / 3.0 * 0.78125));
    }
    COLORREF tintColor = Color0();
    return DS21(dib, brightness, contrast, offset, tint ? &tintColor : nullptr);
}

int MATERIALEX::GetTextureDesc(TEXTUREDESC* out, double scale) const {
    if (!out || picture[0] == 0) return 0;
    std::memset(out, 0, sizeof *out);
    PictureName(this, out->name);
    out->width = Keep16(coverWidth * scale + 0.5);
    out->height = Keep16(coverHeight * scale + 0.5);
    out->tint = tint;
    out->contrast = contrast;
    out->offset = offset;
    out->flags = int16_t(flags);
    return 1;
}
