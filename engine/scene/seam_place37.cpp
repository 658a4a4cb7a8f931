// What placing objects asks of modules that are not here yet: active object and hierarchy
// climbs, headings, removal, host walls, scene paths and object paths, constituents, absence,
// generics and finishes, and worktop joins. Each function keeps its
// owner's name and arguments and does only what placing needs; the owners replace the bodies.
#include "engine/scene/seam_place37.h"

#include "engine/base/penbrush.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "platform/kernel/profile.h"
#include "engine/geometry/geomath.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Without an INI path the default text is returned directly. Text read from the file is cut to 255
// characters by the buffer.
std::string SceneSetting(const char* ini, const char* key, const char* def) {
    if (!ini) return def;
    char text[256] = {};
    GetPrivateProfileStringA("Scene", key, def, text, sizeof text, ini);
    return text;
}

// Picks one number out of a comma-separated text, counting fields from 0. When the token reader
// answers 0 the result is def, so each field falls back separately.
int32_t Field(const std::string& text, int i, int32_t def) {
    int32_t v = 0;
    return STRING_ReadTokenLong(text.c_str(), &v, ',', i) ? v : def;
}

// With an INI path the profile reader fills pen and brush; without one the default text is decoded
// here.
void SceneColours(const char* ini, const char* key, const char* def, SPEN* pen, SBRUSH* brush) {
    if (ini) {
        COLOR_GetProfile(pen, brush, "Scene", key, def, ini);
        return;
    }
    const std::string t = def;
    auto byte = [&](int i) { return BYTE(Field(t, i, 0)); };
    // The brush colour in fields 7 to 9 is passed before field 6, following CLR0's argument order.
    // The WallColor3D default therefore gives the brush RGB(226, 255, 220).
    CLR0(pen, uint16_t(Field(t, 0, 0)), int16_t(Field(t, 1, 0)), RGB(byte(2), byte(3), byte(4)),
         brush, uint16_t(Field(t, 5, 0)), RGB(byte(7), byte(8), byte(9)), int16_t(Field(t, 6, 0)));
}

} // namespace

// The numeric defaults appear twice, in the text for a missing key and again in Field for an
// unreadable part of a key that exists. Keep both in step when changing one.
void SCENE_ReadSystemObjectDefaults(SCENE* s) {
    if (!s) return;
    const char* ini = s->UseIniPath();
    std::string t = SceneSetting(ini, "WallDim", "250,2500");
    s->wallThickness = Field(t, 0, 250);
    s->wallHeight = Field(t, 1, 2500);
    SceneColours(ini, "WallColor2D", "0,0,0,0,0,2,3,0,0,0", &s->wallPens[0], &s->wallBrushes[0]);
    SceneColours(ini, "WallColor3D", "0,0,0,0,0,0,0,226,255,220", &s->wallPens[1],
                 &s->wallBrushes[1]);
    t = SceneSetting(ini, "AreaDepth", "1200,1200");
    s->areaDepth = Field(t, 0, 1200);
    s->field200 = Field(t, 1, 1200);
    SceneColours(ini, "AreaColor2D", "0,0,255,0,0,1,0,0,0,0", &s->areaPen, &s->areaBrush);
    t = SceneSetting(ini, "ElevationDim", "40,1000");
    s->elevationSymbolSize = Field(t, 0, 40);
    s->elevationWidth = Field(t, 1, 1000);
    SceneColours(ini, "ElevationColor", "0,0,0,0,0,0,0,0,0,0", &s->elevationPen,
                 &s->elevationBrush);
    t = SceneSetting(ini, "CoteDim", "40,150");
    s->coteSymbolSize = Field(t, 0, 40);
    s->coteTextSize = Field(t, 1, 150);
    SceneColours(ini, "CoteColor", "0,0,0,0,0,0,0,0,0,0", &s->cotePen, &s->coteBrush);
    SceneColours(ini, "SymbolColor", "0,0,0,0,0,0,0,0,0,0", &s->symbolPen, &s->symbolBrush);
    t = SceneSetting(ini, "Text", "150");
    s->textSize = Field(t, 0, 150);
    SceneColours(ini, "TextColor", "0,0,0,0,0,1,0,0,0,0", &s->textPen, &s->textBrush);
    t = SceneSetting(ini, "Group", "150");
    s->groupSize = Field(t, 0, 150);
    SceneColours(ini, "GroupColor", "0,0,0,0,0,1,0,0,0,0", &s->groupPen, &s->groupBrush);
    t = SceneSetting(ini, "Arrow", "150");
    s->arrowSize = Field(t, 0, 150);
    SceneColours(ini, "ArrowColor", "0,0,0,0,0,1,0,0,0,0", &s->arrowPen, &s->arrowBrush);
    t = SceneSetting(ini, "AngularCoteDim", "40,150");
    // The text gives the values in the reverse of the array order: "40,150" puts 40 in slot 1 and
    // 150 in slot 0. The radius pair below does the same.
    s->angularCote[1] = Field(t, 0, 40);
    s->angularCote[0] = Field(t, 1, 150);
    t = SceneSetting(ini, "RadiusCoteDim", "40,150");
    s->radiusCote[1] = Field(t, 0, 40);
    s->radiusCote[0] = Field(t, 1, 150);

    // The style word: the hexadecimal `Style`, then the dimension and symbol style bits.
    uint32_t style = uint32_t(std::strtoul(SceneSetting(ini, "Style", "0").c_str(), nullptr, 16));
    // These tokens only add bits to those from Style. The default "0,1,0" adds just 0x01, because
    // only its third token matches a test below.
    t = SceneSetting(ini, "CoteStyle", "0,1,0");
    char field[16];
    auto token = [&](int i) {
        // Emptied first, so a token that is not written compares as empty and sets no bit.
        field[0] = 0;
        STRING_GetTokenEx(t.c_str(), field, sizeof field, ',', i, false);
        return std::string(field);
    };
    if (token(0) == "1") style |= 0x20;
    if (token(0) == "2") style |= 0x40;
    if (token(1) == "0") style |= 0x10;
    if (token(2) == "0") style |= 0x01;
    if (SceneSetting(ini, "SymbolStyle", "0") == "0") style |= 0x80;
    // Replaces the whole word, dropping earlier bits. With no INI path the result is 0x81: 0x01
    // from CoteStyle and 0x80 from SymbolStyle.
    s->options3 = style;
}
