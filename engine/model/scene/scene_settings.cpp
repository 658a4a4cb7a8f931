// A new scene's display and pricing settings from its configuration INI: section [Scene]
// (unit, room, default lengths, pens and brushes, grids, light, drawing styles, pricing
// switches, VAT) and the render keys of [Veltura]; the writer of one setting; and the switch
// of the scene's currency.
#include "engine/model/scene/scene_settings.h"

#include "engine/model/tables/tmem.h"
#include "engine/draw/grid.h"
#include "engine/base/measureunit.h"
#include "engine/base/string.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"
#include "engine/base/text_trim.h"
#include "engine/model/tables/currency_rate.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Moves a scene's settings between its fields and INI text, and converts prices when the currency
// changes. ReadSettings leads the load: it fixes the measure unit first, since each length read
// afterwards is converted with it, then fills sizes, colours, option words and render values.
// SaveSetting goes the other way for one key, rebuilding the text the reader parses and passing
// most keys to WriteSetting, which touches the file only when the text differs. Readers and
// writers are thus pairs whose field order must change together. SetCurrency stands apart and
// works on the tables and the objects. This name table is indexed by SceneSettingKey, so its order
// must follow that enum.
constexpr const char* kKeyNames[kSettingCount] = {
    "Unit",           "Dim",         "WallDim",        "AreaDepth",
    "ElevationDim",   "CoteDim",     "AngularCoteDim", "RadiusCoteDim",
    "Text",           "Group",       "Arrow",          "Mark",
    "Grid2D",         "GridEL",      "Grid3D",         "Style",
    "Light",          "WallColor2D", "WallColor3D",    "AreaColor2D",
    "ElevationColor", "CoteColor",   "CoteStyle",      "SymbolColor",
    "SymbolStyle",    "TextColor",   "GroupColor",     "ArrowColor",
    "NumberColor",    "Draw2D",      "DrawEL",         "Draw3D",
    "PricedDelivery", "PricedSetup", "VATCoeff",
};
// Indexed by key - kSettingDraw2D, in the same 2D, elevation, 3D order as the plain keys.
constexpr const char* kCatDrawKeys[3] = {"CatDraw2D", "CatDrawEL", "CatDraw3D"};
constexpr const char* kGridDefault = "1,0,0,0,500,500,0,0.0,0.0,0.0";
// Stands in for each coefficient that is missing, unreadable or 0.
constexpr double kDefaultVAT = 1.196;
constexpr uint32_t kNumberColourFlag = 1u << 25;
constexpr uint32_t kCatalogDrawing = 0x10000000u; // bit 4 of byte 31: catalogue drawings
constexpr uint16_t kAdjustFixedAmount = 0x02;     // a price adjustment fixed in the currency

// A scene bound to no INI file reads every key's default: a file name that names nothing.
constexpr const char* kNoSettingsFile = "\\:no settings:\\none.ini";

// For readers only. The writers take UseIniPath directly and refuse to work without a file, so the
// placeholder name is never written to.
const char* IniOf(const SCENE* s) {
    const char* ini = s->UseIniPath();
    return ini && *ini ? ini : kNoSettingsFile;
}

// The default applies only when the key is absent; a key present with nothing after the "=" gives
// an empty string. Text beyond 511 characters is cut.
std::string Read(const char* ini, const char* section, const char* key, const char* def) {
    char text[512] = "";
    GetPrivateProfileStringA(section, key, def, text, sizeof text, ini);
    return text;
}

// Keeps empty fields and returns at least one element: "a,,b" gives "a", "", "b", and "" gives one
// empty string. Callers rely on this when they use f[0] without a size check; later fields must be
// checked.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t comma = text.find(',', at);
        out.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return out;
}

using orvex::Trim;

// Decimal numbers of the settings are written with "." whatever the process locale: read
// them the same way. Reads the leading number of the text (0 when there is none).
double ReadDecimal(const std::string& text) {
    // from_chars ignores the locale but does not accept a leading "+", so one is removed first. It
    // stops at the first character that does not fit: "12.5mm" gives 12.5.
    std::string t = Trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Numbers out of range, and the words "inf" and "nan" that from_chars accepts, also end as 0,
    // so no infinite or undefined length reaches the conversions.
    if (r.ec != std::errc() || !std::isfinite(v)) return 0;
    return v;
}

// Depends on unitRank, so SetMeasureUnit must have run before any length is read. The scene's own
// conversion serves when the rank has no unit record.
int32_t ToSceneUnits(const SCENE* s, double mm) {
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(s->unitRank);
    return unit ? unit->ValueFromMM(mm) : s->MMToSceneUnit(mm);
}

// Used for saving, as the INI holds lengths in millimetres whatever the scene's unit: with
// mmPerUnit 0.1, a stored 25000 is written as 2500. A scale of 0 counts as 1.
double ToMM(const SCENE* s, int32_t value) {
    return double(value) * (s->mmPerUnit != 0.0 ? s->mmPerUnit : 1.0);
}

void Colours(const char* ini, const char* key, const char* def, SPEN* pen, SBRUSH* brush) {
    COLOR_GetProfile(pen, brush, "Scene", key, def, ini);
}

// GRID parses the text with the scene's unit, and the result is copied field by field into the
// scene's own record. WriteGrid makes the same copy backwards, so a field added to one must be
// added to the other.
void ReadGrid(const SCENE* s, const char* ini, const char* key, SCENEGRID* out) {
    GRID g{};
    g.GetProfile(s->unitRank, "Scene", key, kGridDefault, ini);
    out->origin = g.origin;
    out->values[0] = g.d1;
    out->values[1] = g.d2;
    out->values[2] = g.d3;
    out->step[0] = g.sx;
    out->step[1] = g.sy;
    out->step[2] = g.sz;
    out->flags = g.type;
}

void WriteGrid(const SCENE* s, const char* ini, const char* key, const SCENEGRID& in) {
    GRID g{};
    g.origin = in.origin;
    g.d1 = in.values[0];
    g.d2 = in.values[1];
    g.d3 = in.values[2];
    g.sx = in.step[0];
    g.sy = in.step[1];
    g.sz = in.step[2];
    g.type = in.flags;
    g.WriteProfile(s->unitRank, "Scene", key, ini);
}

// One view's drawing style: "%lX,%lX,%hd,%d,%d,%d", else with the three bytes as characters.
void ReadDrawStyle(SCENE* s, int view, const std::string& text) {
    // All six fields must parse in one of the two forms. On any other text the function returns
    // before it stores anything, and the view keeps the defaults that ReadSettings has just set.
    unsigned int mode = 0, first = 0;
    short value = 0;
    int b[3] = {};
    if (std::sscanf(text.c_str(), "%X,%X,%hd,%d,%d,%d", &mode, &first, &value, &b[0], &b[1],
                    &b[2]) != 6) {
        // The numeric scan stops at a letter, so the whole text is scanned again with one
        // character per byte: "3,0,0,F,A,d" gives the bytes 70, 65 and 100. A mixed "3,0,0,F,20,d"
        // fits neither form, because %c takes the "2" and then finds "0" where a comma is due.
        char c[3] = {};
        if (std::sscanf(text.c_str(), "%X,%X,%hd,%c,%c,%c", &mode, &first, &value, &c[0], &c[1],
                        &c[2]) != 6)
            return;
        for (int i = 0; i < 3; ++i)
            b[i] = static_cast<unsigned char>(c[i]);
    }
    s->drawFlags[view] = mode;
    s->viewColour[view] = int32_t(first);
    s->viewValue[view] = value;
    s->viewBytes[view] = uint8_t(b[0]);
    s->viewPercentA[view] = uint8_t(b[1]);
    s->viewPercentB[view] = uint8_t(b[2]);
}

} // namespace

const char* SCENE_SettingKeyName(int key, bool cat) {
    if (key < 0 || key >= kSettingCount) return nullptr;
    // cat changes only the three drawing-style keys; every other key has one name for both kinds
    // of scene.
    if (cat && key >= kSettingDraw2D && key <= kSettingDraw3D)
        return kCatDrawKeys[key - kSettingDraw2D];
    return kKeyNames[key];
}

void SCENE::ReadLengthSetting(const char* text, int32_t* out) const {
    if (!out) return;
    *out = ToSceneUnits(this, ReadDecimal(text ? text : ""));
}

// Either output may be null. A missing second number is stored as 0, not left unchanged.
void SCENE::ReadLengthPairSetting(const char* text, int32_t* first, int32_t* second) const {
    const std::vector<std::string> f = Split(text ? text : "");
    if (first) *first = ToSceneUnits(this, ReadDecimal(f[0]));
    if (second) *second = ToSceneUnits(this, f.size() > 1 ? ReadDecimal(f[1]) : 0.0);
}

void SCENE::ReadRoomSizeSetting() {
    // The default replaces the whole key, not single fields: "3000" alone gives x = 3000 mm and y
    // = z = 0.
    const std::vector<std::string> f = Split(Read(IniOf(this), "Scene", "Dim", "4000,4000,2500"));
    room.x = ToSceneUnits(this, ReadDecimal(f[0]));
    room.y = ToSceneUnits(this, f.size() > 1 ? ReadDecimal(f[1]) : 0.0);
    room.z = ToSceneUnits(this, f.size() > 2 ? ReadDecimal(f[2]) : 0.0);
}

void SCENE::ReadLengthSettings() {
    const char* ini = IniOf(this);
    auto pair = [&](const char* key, const char* def, int32_t* a, int32_t* b) {
        ReadLengthPairSetting(Read(ini, "Scene", key, def).c_str(), a, b);
    };
    auto one = [&](const char* key, const char* def, int32_t* a) {
        ReadLengthSetting(Read(ini, "Scene", key, def).c_str(), a);
    };
    int32_t a = 0, b = 0;
    pair("WallDim", "250,2500", &a, &b);
    wallThickness = a;
    wallHeight = b;
    pair("AreaDepth", "1200,1200", &a, &b);
    areaDepth = a;
    field200 = b; // placing reads the second number as the default area height
    pair("ElevationDim", "40,1000", &a, &b);
    elevationSymbolSize = a;
    elevationWidth = b;
    pair("CoteDim", "40,150", &a, &b);
    coteSymbolSize = a;
    coteTextSize = b;
    // The angular and radius pairs are stored in reverse: for "40,150", element 1 gets the 40 mm
    // and element 0 the 150 mm. SaveSetting swaps them back in the same way.
    pair("AngularCoteDim", "40,150", &a, &b);
    angularCote[1] = a;
    angularCote[0] = b;
    pair("RadiusCoteDim", "40,150", &a, &b);
    radiusCote[1] = a;
    radiusCote[0] = b;
    one("Text", "150", &a);
    textSize = a;
    one("Group", "150", &a);
    groupSize = a;
    one("Arrow", "150", &a);
    arrowSize = a;
    {
        // Only the second field, the font height, is used here. ReadSettings reads the same key
        // again for the flags in its other fields.
        const std::vector<std::string> f = Split(Read(ini, "Scene", "Mark", "1,150,0"));
        markFontHeight = ToSceneUnits(this, f.size() > 1 ? ReadDecimal(f[1]) : 0.0);
    }
    ReadGrid(this, ini, "Grid2D", &grids[0]);
    ReadGrid(this, ini, "GridEL", &grids[1]);
    ReadGrid(this, ini, "Grid3D", &grids[2]);
    // The 3D view's camera: an eye 1,650 mm high, eyes 65 mm apart.
    store3D.perspective.eye.z = ToSceneUnits(this, 1650);
    store3D.perspective.eyeStep = ToSceneUnits(this, 65);
    store3D.perspective.UpdateCameraAxesEye();
}

void SCENE::ReadRenderSettings() {
    const char* ini = IniOf(this);
    const std::string text = Read(ini, "Veltura", "Photorealism", "50,50,303,50");
    short l0 = 0, l1 = 0, value = 0;
    unsigned int flags = 0;
    // n tells how many leading fields were read, and each missing one gets its fallback below.
    // Empty text gives a negative n, which fails every test and so takes all the fallbacks.
    const int n = std::sscanf(text.c_str(), "%hd,%hd,%X,%hd", &l0, &l1, &flags, &value);
    photoLighting[0] = n >= 1 ? l0 : 0;
    photoLighting[1] = n >= 2 ? l1 : 0;
    renderFlags = n >= 3 ? flags : 0;
    if (n >= 4) {
        photoValue = value;
    } else {
        // Without a fourth field the 0x300 bits are forced on and the value is 50: "40,60,3" gives
        // flags 0x303. A complete text keeps its flags exactly as written.
        renderFlags |= 0x300;
        photoValue = 50;
    }
    photoDensity = ReadDecimal(Read(ini, "Veltura", "PixelsPerMM", "0.5"));
}

void SCENE::ReadSettings() {
    const char* ini = IniOf(this);
    const int country = int(GetProfileIntA("intl", "iCountry", 0));
    // Country codes 1 and 2 of the system settings default to unit rank 3; any other code, or
    // none, to rank 0. The default serves only when the INI has no Unit key or its unit is
    // rejected below.
    const int unitDefault = country == 1 || country == 2 ? 3 : 0;
    SetMeasureUnit(int(GetPrivateProfileIntA("Scene", "Unit", unitDefault, ini)));
    // Checks the scale that the chosen rank produced. The negated comparison also catches a NaN,
    // which would pass a plain "<= 0" test. This must be settled before the lengths below are
    // converted.
    if (!(mmPerUnit > 0.0) || !std::isfinite(mmPerUnit)) SetMeasureUnit(unitDefault);
    ReadRoomSizeSetting();
    ReadLengthSettings();

    // The bits are gathered in a local and stored in options3 only once CoteStyle and SymbolStyle
    // have been applied, so those two keys override whatever Style says about bits 0x01, 0x10,
    // 0x20, 0x40 and 0x80.
    uint32_t style = 0;
    STL15(Read(ini, "Scene", "Style", "0").c_str(), &style, 0);
    store3D.light.GetProfile("Scene", "Light", "70,30,45,-45", ini);
    Colours(ini, "WallColor2D", "0,0,0,0,0,2,3,0,0,0", &wallPens[0], &wallBrushes[0]);
    Colours(ini, "WallColor3D", "0,0,0,0,0,0,0,226,255,220", &wallPens[1], &wallBrushes[1]);
    Colours(ini, "AreaColor2D", "0,0,255,0,0,1,0,0,0,0", &areaPen, &areaBrush);
    Colours(ini, "ElevationColor", "0,0,0,0,0,0,0,0,0,0", &elevationPen, &elevationBrush);
    Colours(ini, "CoteColor", "0,0,0,0,0,0,0,0,0,0", &cotePen, &coteBrush);
    {
        // The second and third fields are inverted: "0" sets the bit, while anything else, a
        // missing field included, clears it. For example "2,0,1" sets 0x40 and 0x10 and clears
        // 0x20 and 0x01.
        const std::vector<std::string> f = Split(Read(ini, "Scene", "CoteStyle", "0,1,0"));
        auto field = [&](size_t i) { return i < f.size() ? Trim(f[i]) : std::string(); };
        style &= ~0x60u;
        if (field(0) == "1") style |= 0x20;
        if (field(0) == "2") style |= 0x40;
        if (field(1) == "0")
            style |= 0x10;
        else
            style &= ~0x10u;
        if (field(2) == "0")
            style |= 0x01;
        else
            style &= ~0x01u;
    }
    Colours(ini, "SymbolColor", "0,0,0,0,0,0,0,0,0,0", &symbolPen, &symbolBrush);
    // Inverted too: "0" sets the bit and any other text clears it.
    if (Trim(Read(ini, "Scene", "SymbolStyle", "0")) == "0")
        style |= 0x80;
    else
        style &= ~0x80u;
    options3 = style;
    Colours(ini, "TextColor", "0,0,0,0,0,1,0,0,0,0", &textPen, &textBrush);
    Colours(ini, "GroupColor", "0,0,0,0,0,1,0,0,0,0", &groupPen, &groupBrush);
    Colours(ini, "ArrowColor", "0,0,0,0,0,1,0,0,0,0", &arrowPen, &arrowBrush);
    {
        // The second field is skipped here, so the 200 in this default has no effect;
        // ReadLengthSettings has already taken the height.
        const std::vector<std::string> f = Split(Read(ini, "Scene", "Mark", "1,200,0"));
        auto field = [&](size_t i) { return i < f.size() ? Trim(f[i]) : std::string(); };
        // Fields one, three, four and five each add their own bits: "3,150,2,1" gives 0x4 | 0x20 |
        // 0x200 = 0x224. Unknown values add nothing.
        uint32_t marks = 0;
        if (field(0) == "1") marks |= 0x1;
        if (field(0) == "2") marks |= 0x2;
        if (field(0) == "3") marks |= 0x4;
        if (field(2) == "1") marks |= 0x10;
        if (field(2) == "2") marks |= 0x20;
        if (field(3) == "1") marks |= 0x200;
        if (field(4) == "1") marks |= 0x100;
        // A plain assignment that drops every earlier bit of options2. The pricing and eco-part
        // switches are added with |= further down and must stay after it.
        options2 = marks;
    }
    Colours(ini, "NumberColor", "0,0,0,0,0,1,0,0,0,0", &numberPen, &numberBrush);
    // Set after Colours, which fills in the pen and brush.
    numberPen.color |= kNumberColourFlag;
    numberBrush.color |= kNumberColourFlag;

    // options1 must already hold the scene's kind when the settings are read, since it decides
    // which three keys are looked up.
    const bool cat = (options1 & kCatalogDrawing) != 0;
    for (int v = 0; v < 3; ++v) {
        // Defaults go in before the text is parsed, because ReadDrawStyle leaves the view alone on
        // malformed text. 'F' is 70 and 'd' is 100, so an untouched view is saved as
        // "3,0,0,70,20,100".
        drawFlags[v] = 3;
        viewColour[v] = 0;
        viewValue[v] = 0;
        viewBytes[v] = 'F';
        viewPercentA[v] = 20;
        viewPercentB[v] = 'd';
        const std::string text =
            Read(ini, "Scene", SCENE_SettingKeyName(kSettingDraw2D + v, cat), "");
        if (!text.empty()) ReadDrawStyle(this, v, text);
    }
    if (Trim(Read(ini, "Scene", "PricedDelivery", "0")) == "1") options2 |= kScenePricedDelivery;
    if (Trim(Read(ini, "Scene", "PricedSetup", "0")) == "1") options2 |= kScenePricedSetup;
    {
        const std::vector<std::string> f = Split(Read(ini, "Scene", "VATCoeff", ""));
        for (int i = 0; i < 3; ++i) {
            const double v = size_t(i) < f.size() ? ReadDecimal(f[size_t(i)]) : 0.0;
            // Each coefficient falls back on its own: "1.2" alone gives 1.2, 1.196, 1.196. A 0 in
            // the file cannot be told from a missing field.
            vatCoefficients[i] = v != 0.0 ? v : kDefaultVAT;
        }
    }
    if (Trim(Read(ini, "Veltura", "EcoPartActive", "0")) == "1")
        options2 |= kSceneEcoPartActiveFlag;
    ReadRenderSettings();
}

// Returns 1 when the file holds the text afterwards, whether it was written or was already equal;
// 0 for an unknown key, a null text, a scene without an INI file or a failed write.
int SCENE::WriteSetting(int key, const char* text) {
    const char* name = SCENE_SettingKeyName(key, false);
    if (key >= kSettingDraw2D && key <= kSettingDraw3D)
        name = SCENE_SettingKeyName(key, (options1 & kCatalogDrawing) != 0);
    const char* ini = UseIniPath();
    if (!name || !ini || !*ini || !text) return 0;
    // The stored text is compared first: an equal value leaves the file and its time alone.
    char stored[512] = "";
    // A default that no ordinary value equals, so an absent key can be told from an empty one.
    // With "" as the default, writing an empty text to a missing key would look like no change and
    // be skipped.
    const char* kAbsent = "\x01";
    GetPrivateProfileStringA("Scene", name, kAbsent, stored, sizeof stored, ini);
    if (std::strcmp(stored, kAbsent) != 0 && std::strcmp(stored, text) == 0) return 1;
    return WritePrivateProfileStringA("Scene", name, text, ini) ? 1 : 0;
}

// Builds the text from the scene's current fields, in the form that ReadSettings parses, and
// returns WriteSetting's result. The grids and the light are the exceptions: they write themselves
// and return from their own case.
int SCENE::SaveSetting(int key) {
    char text[512] = "";
    auto lengths = [&](std::initializer_list<int32_t> values) {
        std::string t;
        for (int32_t v : values) {
            char n[64];
            // Six decimals, in millimetres: a 2500 mm height becomes "2500.000000".
            std::snprintf(n, sizeof n, "%f", ToMM(this, v));
            if (!t.empty()) t += ',';
            t += n;
        }
        return t;
    };
    auto colours = [&](const SPEN* p, const SBRUSH* b) {
        char t[kPenBrushTextMax];
        CLT7(p, b, t);
        return std::string(t);
    };
    const char* ini = UseIniPath();
    std::string value;
    switch (key) {
    case kSettingUnit:
        value = std::to_string(unitRank);
        break;
    case kSettingDim: {
        // The unit is stored along with the room size, and before it: if that write fails, Dim is
        // left untouched and the result is 0.
        std::snprintf(text, sizeof text, "%d", int(unitRank));
        if (!WriteSetting(kSettingUnit, text)) return 0;
        value = lengths({room.x, room.y, room.z});
        break;
    }
    case kSettingWallDim:
        value = lengths({wallThickness, wallHeight});
        break;
    case kSettingAreaDepth:
        value = lengths({areaDepth, field200});
        break;
    case kSettingElevationDim:
        value = lengths({elevationSymbolSize, elevationWidth});
        break;
    case kSettingCoteDim:
        value = lengths({coteSymbolSize, coteTextSize});
        break;
    case kSettingAngularCoteDim:
        value = lengths({angularCote[1], angularCote[0]});
        break;
    case kSettingRadiusCoteDim:
        value = lengths({radiusCote[1], radiusCote[0]});
        break;
    case kSettingText:
        value = lengths({textSize});
        break;
    case kSettingGroup:
        value = lengths({groupSize});
        break;
    case kSettingArrow:
        value = lengths({arrowSize});
        break;
    case kSettingGrid2D:
    case kSettingGridEL:
    case kSettingGrid3D:
        if (!ini) return 0;
        // Goes straight to GRID's own writer, so WriteSetting's comparison with the stored text
        // does not apply. The subtraction needs the three grid keys to stay consecutive in the
        // enum.
        WriteGrid(this, ini, kKeyNames[key], grids[key - kSettingGrid2D]);
        return 1;
    case kSettingLight:
        return ini && store3D.light.WriteProfile("Scene", "Light", ini) ? 1 : 0;
    case kSettingWallColor2D:
        value = colours(&wallPens[0], &wallBrushes[0]);
        break;
    case kSettingWallColor3D:
        value = colours(&wallPens[1], &wallBrushes[1]);
        break;
    case kSettingAreaColor2D:
        value = colours(&areaPen, &areaBrush);
        break;
    case kSettingElevationColor:
        value = colours(&elevationPen, &elevationBrush);
        break;
    case kSettingCoteColor:
        value = colours(&cotePen, &coteBrush);
        break;
    case kSettingSymbolColor:
        value = colours(&symbolPen, &symbolBrush);
        break;
    case kSettingTextColor:
        value = colours(&textPen, &textBrush);
        break;
    case kSettingGroupColor:
        value = colours(&groupPen, &groupBrush);
        break;
    case kSettingArrowColor:
        value = colours(&arrowPen, &arrowBrush);
        break;
    case kSettingNumberColor:
        value = colours(&numberPen, &numberBrush);
        break;
    case kSettingCoteStyle:
        // Undoes the parsing in ReadSettings, inverted fields included: bits 0x40 and 0x10 give
        // "2,0,1".
        value += (options3 & 0x20) ? '1' : (options3 & 0x40) ? '2' : '0';
        value += ',';
        value += (options3 & 0x10) ? '0' : '1';
        value += ',';
        value += (options3 & 0x01) ? '0' : '1';
        break;
    case kSettingSymbolStyle:
        value = (options3 & 0x80) ? "0" : "1";
        break;
    case kSettingDraw2D:
    case kSettingDrawEL:
    case kSettingDraw3D: {
        const int v = key - kSettingDraw2D;
        // The first two fields are hexadecimal without a prefix, as the reader's %X expects. The
        // int16_t cast keeps the sign, so 0xFFFF is written as -1, which %hd can read back. The
        // last three are always written as numbers, never as characters.
        std::snprintf(text, sizeof text, "%X,%X,%d,%d,%d,%d", unsigned(drawFlags[v]),
                      unsigned(viewColour[v]), int(int16_t(viewValue[v])), int(viewBytes[v]),
                      int(viewPercentA[v]), int(viewPercentB[v]));
        value = text;
        break;
    }
    case kSettingVATCoeff:
        std::snprintf(text, sizeof text, "%f,%f,%f", vatCoefficients[0], vatCoefficients[1],
                      vatCoefficients[2]);
        value = text;
        break;
    default:
        // Mark, Style, PricedDelivery and PricedSetup end here, like any index outside the table:
        // no text is built for them. WriteSetting still accepts those four when the caller
        // supplies the text.
        return 0;
    }
    return WriteSetting(key, value.c_str());
}

void SCENE::SetCurrency(const char* code) {
    TMEM* tables = UseTmem();
    CURRENCY c{};
    const bool found = tables && code && tables->GetCurrencyFromCode(code, &c);
    // A code that the tables do not know is not refused: it is stored with an empty symbol and a
    // rate of 1.
    const double newRate = found ? c.rate : 1.0;
    // A rate of 0 (or next to it) would scale every fixed amount to nothing on the next
    // switch: such a currency is refused and the scene keeps its own.
    if (found && !IsCurrencyRate(newRate)) return;
    // Clearing first pads the rest of the field with zeros. At most five characters of the code
    // are kept, and a null code leaves it empty.
    std::memset(currency2, 0, sizeof currency2);
    if (code) std::memcpy(currency2, code, strnlen(code, 5));
    std::memset(currency, 0, sizeof currency);
    // The length is bounded by both arrays: the symbol may fill its own without a terminator, and
    // the last byte of the scene's copy must stay zero.
    if (found)
        std::memcpy(currency, c.symbol,
                    strnlen(c.symbol, std::min(sizeof c.symbol, sizeof currency - 1)));
    // Equal rates need neither conversion nor new prices, so only the code and symbol change.
    if (newRate != currencyRate) {
        const double oldRate = currencyRate;
        // A scene without a rate of its own has no fixed amount to convert from.
        for (int i = 0; i < GetObjectNb(); ++i) {
            OBJECT* o = UseObject(i);
            if (!o || !IsCurrencyRate(oldRate)) continue;
            // Only adjustments flagged as fixed amounts are converted; the others keep their
            // value. Going from rate 2 to rate 4, a fixed 30 becomes 30 * 2 / 4 = 15.
            for (int k = 0; k < 3; ++k)
                if (o->adjustFlags[k] & kAdjustFixedAmount)
                    o->adjust[k] = o->adjust[k] * oldRate / newRate;
        }
        // Stored after the loop, which still needs the old rate, and before the price update, so
        // that the scene already carries the new rate when its objects are priced again.
        currencyRate = newRate;
        SCENE_UseEstimateServices().UpdateObjectsPrice(this, 0);
    }
}
