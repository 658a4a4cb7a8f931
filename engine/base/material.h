// The 2D material of a catalogue finish (MATERIAL: name, pen, brush, code), the engine's 3D
// rendering material (MATERIALEX) and the description of its texture picture (TEXTUREDESC).
// All three are stored byte for byte in catalogues and caches, hence packed.
#pragma once

#include "engine/base/penbrush.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

struct TEXTUREDESC {
    char name[260]; // picture file name
    int32_t width;  // the picture's coverage scaled to the drawing (16-bit values)
    int32_t height;
    int16_t tint;
    float contrast;
    float offset;
    int16_t flags; // the material's flags
};

struct MATERIAL {
    char name[25];
    SPEN pen;
    SBRUSH brush;
    char code[9]; // the texture number in decimal
    int16_t entity;
    uint8_t reserved[4];

    // All zero, a null pen and a solid black brush.
    void Init();
    // Solid pen; pen and brush grey 0x808080.
    void SetNormalIntensity();
};

// Flags of MATERIALEX.
constexpr uint16_t kMaterialNoBrightness = 0x0020; // colour 0 does not change the picture
constexpr uint16_t kMaterialNoTextureCatalog = 0x0001;
constexpr uint16_t kMaterialBlackColor = 0x0800;

struct MATERIALEX {
    uint16_t flags;
    uint8_t colors[4][3]; // blue, green, red
    float coef14;
    float coef18;
    float coef22;
    float coef26;
    uint8_t reserved30[6];
    int16_t exponent;
    float coef38;
    float coef42;
    float coef46; // cleared by the renderer when the picture is dropped
    float fill;   // 1.0 opaque
    float coef54;
    uint8_t reserved58[8];
    int16_t index[4];
    uint8_t reserved74[2];
    char picture[35];
    int16_t coverWidth; // size covered by one copy of the picture, in length steps
    int16_t coverHeight;
    int16_t tint; // the picture is tinted with colour 0
    float contrast;
    float offset;
    uint8_t reserved125;
    int16_t embedded; // index of the catalogue's embedded copy of the picture, -1 none
    uint8_t reserved128[118];
    uint8_t rendererCache[10];

    void Init();
    // Colour n (0-3) from components in 0..1.
    void SetColor(int n, double red, double green, double blue);
    // Makes an unfilled or hollow-brushed material transparent as the brush says.
    void AdjustForBrush(const SBRUSH* brush);
    // Level offset of the picture from its brightness; 0 when it cannot be read.
    int AutoLevel();
    // The picture loaded and filtered by colour 0, contrast and level; 0 when absent. The
    // caller frees it (DI1).
    HGLOBAL LoadTexture() const;
    // 0 without a picture name.
    int GetTextureDesc(TEXTUREDESC* out, double scale) const;
    // Colour 0 as a COLORREF.
    COLORREF Color0() const;
};

#pragma pack(pop)

static_assert(sizeof(TEXTUREDESC) == 280);
static_assert(sizeof(MATERIAL) == 58);
static_assert(offsetof(MATERIAL, pen) == 25);
static_assert(offsetof(MATERIAL, brush) == 35);
static_assert(offsetof(MATERIAL, code) == 43);
static_assert(offsetof(MATERIAL, entity) == 52);
static_assert(sizeof(MATERIALEX) == 256);
static_assert(offsetof(MATERIALEX, coef14) == 14);
static_assert(offsetof(MATERIALEX, exponent) == 36);
static_assert(offsetof(MATERIALEX, coef38) == 38);
static_assert(offsetof(MATERIALEX, fill) == 50);
static_assert(offsetof(MATERIALEX, coef54) == 54);
static_assert(offsetof(MATERIALEX, index) == 66);
static_assert(offsetof(MATERIALEX, picture) == 76);
static_assert(offsetof(MATERIALEX, coverWidth) == 111);
static_assert(offsetof(MATERIALEX, tint) == 115);
static_assert(offsetof(MATERIALEX, contrast) == 117);
static_assert(offsetof(MATERIALEX, offset) == 121);
static_assert(offsetof(MATERIALEX, embedded) == 126);
static_assert(offsetof(MATERIALEX, rendererCache) == 246);
