/*
 * Picks a Liberation font file for a logical font, sizes it with FreeType for the DC's mapping,
 * and measures or paints CP1252 text with it. A drawing call reaches DrawRun, which gets a
 * RealFont from Realise, places glyphs along the baseline and puts their bitmaps on the surface;
 * on a metafile DC the call becomes a record instead. Open faces, realised fonts and the font
 * folder sit in one shared TextState, used under GDI_LOCK. Several RealFonts can share one
 * FT_Face, so its size and transform must be set again before a glyph is loaded.
 */
#include "platform/gdi/text.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/raster.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/last_error.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace platform::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;
const char* const kDefaultFontFolder = "/usr/share/fonts/truetype/liberation2";

// One character's bitmap, copied out of FreeType because the next load overwrites the face's slot.
// With mono set a row packs eight pixels to a byte, the leftmost in the high bit; otherwise each
// byte is a coverage from 0 to 255. A default Glyph has no rows and paints nothing.
struct Glyph {
    int left = 0, top = 0; // bitmap position from the pen (y up)
    int width = 0, rows = 0, pitch = 0;
    bool mono = true;
    std::vector<uint8_t> bits;
};

// A font realised at one pixel size: metrics in device pixels and the glyphs drawn so far.
struct RealFont {
    // Borrowed from TextState::faces, which closes it. Other RealFonts of the same file use this
    // face at other sizes.
    FT_Face face = nullptr;
    long em64 = 16 * 64; // character height in 1/64 pixel
    double xScale = 1.0; // horizontal stretch from lfWidth
    bool antiAlias = false;
    int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    // underlinePos counts pixels down from the baseline, strikePos pixels up from it.
    int underlinePos = 0, underlineSize = 1, strikePos = 0, strikeSize = 1;
    bool fixedPitch = false;
    // Advances in whole device pixels, indexed by CP1252 byte. Measuring and drawing both add
    // these up, so they agree when no dx array is given.
    int widths[256] = {};
    // Filled on demand by GlyphOf. Map nodes do not move, so a Glyph pointer survives later
    // insertions.
    std::map<unsigned char, Glyph> glyphs;
};

struct TextState {
    FT_Library lib = nullptr;
    std::string folder = kDefaultFontFolder;
    std::map<std::string, FT_Face> faces;
    std::map<std::string, std::unique_ptr<RealFont>> fonts;
    ~TextState() {
        // RealFonts hold raw face pointers, so they go first. The faces are closed before the
        // library because FT_Done_FreeType releases any face still open, which would leave the
        // pointers in the map dangling.
        fonts.clear();
        for (auto& f : faces)
            FT_Done_Face(f.second);
        if (lib) FT_Done_FreeType(lib);
    }
};

TextState& T() {
    static TextState state;
    return state;
}

enum class Family { Sans, Serif, Mono };

// Compares the whole name with two lists; the pitch and family bits count only when the name is
// empty. An unlisted name is therefore Sans even with FIXED_PITCH, while an empty name with
// FIXED_PITCH is Mono.
Family FamilyOf(const char* face, BYTE pitchAndFamily) {
    static const char* const serif[] = {
        "Times New Roman", "Times",   "Tms Rmn",  "MS Serif",     "Roman",
        "Serif",           "Georgia", "Garamond", "Book Antiqua", "Century Schoolbook",
        "Liberation Serif"};
    static const char* const mono[] = {
        "Courier New", "Courier",   "Lucida Console",  "Consolas",  "Fixedsys",
        "Terminal",    "Monospace", "Liberation Mono", "MS Gothic", "Lucida Sans Typewriter"};
    // strnlen stops at LF_FACESIZE, so a name that fills its array without a terminator is not
    // read past the end.
    std::string name = face ? std::string(face, strnlen(face, LF_FACESIZE)) : std::string();
    for (const char* s : serif)
        if (Cp1252EqualNoCase(name, s)) return Family::Serif;
    for (const char* s : mono)
        if (Cp1252EqualNoCase(name, s)) return Family::Mono;
    if (name.empty()) {
        if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN)
            return Family::Mono;
        if ((pitchAndFamily & 0xF0) == FF_ROMAN) return Family::Serif;
    }
    return Family::Sans;
}

// Builds the path without checking that the file exists. "Courier New", upright at weight 700,
// gives LiberationMono-Bold.ttf; weight 0 counts as regular.
std::string FileFor(const char* face, LONG weight, bool italic, BYTE pitchAndFamily) {
    const char* fam = "Sans";
    switch (FamilyOf(face, pitchAndFamily)) {
    case Family::Serif:
        fam = "Serif";
        break;
    case Family::Mono:
        fam = "Mono";
        break;
    default:
        break;
    }
    bool bold = weight >= 600;
    const char* style = bold ? (italic ? "BoldItalic" : "Bold") : (italic ? "Italic" : "Regular");
    return T().folder + "/Liberation" + fam + "-" + style + ".ttf";
}

// Opens each file once and keeps its face as long as the TextState. A failure is not remembered,
// so the next call tries the file again.
FT_Face LoadFace(const std::string& path) {
    TextState& t = T();
    auto it = t.faces.find(path);
    if (it != t.faces.end()) return it->second;
    if (!t.lib && FT_Init_FreeType(&t.lib) != 0) {
        // Left null so that the next call tries again and the destructor does not free a library
        // that was never made.
        t.lib = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(t.lib, path.c_str(), 0, &face) != 0) return nullptr;
    t.faces[path] = face;
    return face;
}

// Font units to whole pixels, halves rounded up: 1854 units at 2048 per em and 16 pixels (em64
// 1024) are 14.48, so 14.
int Scaled(double units, long em64, int upem) {
    return int(std::floor(units * em64 / 64.0 / upem + 0.5));
}

// The average character width in font units, weighted by the frequency of the lower-case
// letters and the space in English text (the historical definition of the average width,
// which is what the originals' fonts report).
double AverageWidthUnits(FT_Face face) {
    // The value is in font units, so one entry per face serves every size.
    static std::map<FT_Face, double> cache;
    auto it = cache.find(face);
    if (it != cache.end()) return it->second;
    // Weights for a to z, then the space. They add up to 1000, hence the division below.
    static const int weights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                    56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    double sum = 0;
    for (int i = 0; i < 27; ++i) {
        FT_ULong ch = i < 26 ? FT_ULong('a' + i) : FT_ULong(' ');
        // FT_LOAD_NO_SCALE gives the advance in font units whatever size the face is set to. A
        // letter that fails to load adds nothing.
        if (FT_Load_Char(face, ch, FT_LOAD_NO_SCALE) == 0)
            sum += face->glyph->advance.x * weights[i];
    }
    double avg = sum / 1000.0;
    if (FT_IS_FIXED_WIDTH(face) && FT_Load_Char(face, ' ', FT_LOAD_NO_SCALE) == 0)
        avg = face->glyph->advance.x; // every character has that width
    return cache[face] = avg;
}

// Realise measures advances with the same flags GlyphOf loads bitmaps with, so hinted widths and
// shapes belong together.
FT_Int32 LoadFlags(const RealFont& f) {
    return FT_LOAD_DEFAULT | (f.antiAlias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
}

// At 72 dpi a point is one pixel, so the 26.6 sizes passed here are pixel sizes. xScale stretches
// the width alone.
void SetSize(RealFont& f) {
    FT_Set_Char_Size(f.face, FT_F26Dot6(std::lround(f.em64 * f.xScale)), FT_F26Dot6(f.em64), 72,
                     72);
}

// The font of the DC at its current mapping; null when no font file can be had.
RealFont* Realise(const Dc& dc) {
    const GdiObject* fo = dc.st.fontObj.get();
    // Without a font object the zeroed LOGFONTA has no name and height 0, which leads to the
    // regular Sans file in a 16-pixel cell.
    LOGFONTA lf = fo ? fo->font : LOGFONTA{};
    std::string path = FileFor(lf.lfFaceName, lf.lfWeight, lf.lfItalic != 0, lf.lfPitchAndFamily);
    FT_Face face = LoadFace(path);
    if (!face) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // Keeps the divisions below from a zero em size.
    int upem = face->units_per_EM ? face->units_per_EM : 2048;
    // Without an OS/2 table the face's own figures serve. FreeType gives the descender as negative
    // below the baseline, hence the sign.
    double winAscent = os2 ? os2->usWinAscent : face->ascender;
    double winDescent = os2 ? os2->usWinDescent : -face->descender;
    double sy = std::fabs(ScaleY(dc.st.map)), sx = std::fabs(ScaleX(dc.st.map));
    // A character height is a whole number of pixels; a cell height fixes the scale from
    // the font's Windows ascent and descent, which need not give a whole character height.
    long em64;
    // Height -12 at scale 1 gives em64 768, a 12-pixel character. Height 16, with 2048 units per
    // em and ascent plus descent of 2560, gives 16 * 64 * 2048 / 2560 = 819, about 12.8 pixels per
    // em. Height 0 means a 16-pixel cell whatever the mapping.
    if (lf.lfHeight < 0)
        em64 = 64 * long(std::floor(-double(lf.lfHeight) * sy + 0.5));
    else {
        double cell = lf.lfHeight > 0 ? std::floor(lf.lfHeight * sy + 0.5) : 16.0;
        em64 = std::lround(cell * 64 * upem / (winAscent + winDescent));
    }
    // At least one pixel, so that a tiny mapping scale cannot round the size to zero and make the
    // average width a zero divisor.
    em64 = std::clamp(em64, 64L, 4000L * 64);
    double ppem = em64 / 64.0;
    double avgUnits = AverageWidthUnits(face);
    double xScale = 1.0;
    if (lf.lfWidth != 0 && avgUnits > 0) {
        double avg = avgUnits * ppem / upem;
        // lfWidth asks for an average character width, so the stretch is the wanted width over the
        // natural one: 9 pixels against 6 give 1.5.
        xScale = std::clamp(std::fabs(lf.lfWidth * sx) / avg, 0.05, 20.0);
    }
    bool aa = lf.lfQuality == ANTIALIASED_QUALITY || G().antiAlias;
    // The key holds what shapes widths and bitmaps. Underline, strikeout and escapement are left
    // out because DrawRun applies them on each call. Stretches that agree to a thousandth share
    // one entry.
    std::string key = path + "|" + std::to_string(em64) + "|" +
                      std::to_string(std::lround(xScale * 1000)) + (aa ? "|a" : "|m");
    TextState& t = T();
    auto it = t.fonts.find(key);
    if (it != t.fonts.end()) return it->second.get();
    // Zooming realises many sizes: the cache starts afresh rather than growing for ever.
    if (t.fonts.size() >= 64) t.fonts.clear();
    auto f = std::make_unique<RealFont>();
    f->face = face;
    f->em64 = em64;
    f->xScale = xScale;
    f->antiAlias = aa;
    // The cell height and the descent are rounded; the ascent is what remains.
    int height = Scaled(winAscent + winDescent, em64, upem);
    // With an ascent of 14.5 pixels and a descent of 3.5 the height is 18, the descent 4 and the
    // ascent 14; rounding both parts separately would add up to 19.
    f->descent = Scaled(winDescent, em64, upem);
    f->ascent = height - f->descent;
    f->internalLeading = height - int(std::lround(ppem));
    if (hhea) {
        // What the hhea line spacing adds beyond the Windows ascent and descent: a line gap of 200
        // with totals of 2400 and 2300 leaves 100 units. A negative result counts as 0.
        double gap =
            hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        f->externalLeading = std::max(0, Scaled(gap, em64, upem));
    }
    f->aveCharWidth = int(std::floor(avgUnits * ppem / upem * xScale + 0.5));
    f->maxCharWidth =
        int(std::floor((face->bbox.xMax - face->bbox.xMin) * double(ppem) / upem * xScale + 0.5));
    // The font measures this position upwards, so the sign is turned for DrawRun, which adds it
    // downwards.
    f->underlinePos = -Scaled(face->underline_position, em64, upem);
    f->underlineSize = std::max(1, Scaled(face->underline_thickness, em64, upem));
    if (os2) {
        f->strikePos = Scaled(os2->yStrikeoutPosition, em64, upem);
        f->strikeSize = std::max(1, Scaled(os2->yStrikeoutSize, em64, upem));
    } else {
        f->strikePos = f->ascent / 3;
    }
    f->fixedPitch = FT_IS_FIXED_WIDTH(face);
    // The face may still carry another font's size, and the advances read below depend on it.
    SetSize(*f);
    FT_Set_Transform(face, nullptr, nullptr);
    // Control characters take the width of the space, although GlyphOf draws nothing for them. A
    // character that fails to load keeps width 0.
    for (int c = 0; c < 256; ++c) {
        FT_UInt index = FT_Get_Char_Index(face, Cp1252ToUnicode(static_cast<unsigned char>(c)));
        if (c < 32) index = FT_Get_Char_Index(face, ' ');
        // Advances come in 1/64 pixel, and adding 32 rounds to the nearest: 500 becomes 532 >> 6 =
        // 8.
        if (FT_Load_Glyph(face, index, LoadFlags(*f)) == 0)
            f->widths[c] = int((face->glyph->advance.x + 32) >> 6);
    }
    // Taken before the move, which leaves f empty. The cache owns the font, so the pointer lasts
    // until the cache is cleared.
    RealFont* out = f.get();
    t.fonts[key] = std::move(f);
    return out;
}

// The bitmap of the glyph just loaded into a face's slot, rendered first when it is an outline.
Glyph SlotGlyph(FT_GlyphSlot s, bool antiAlias) {
    if (s->format != FT_GLYPH_FORMAT_BITMAP)
        FT_Render_Glyph(s, antiAlias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO);
    Glyph g;
    g.left = s->bitmap_left;
    g.top = s->bitmap_top;
    g.width = int(s->bitmap.width);
    g.rows = int(s->bitmap.rows);
    g.pitch = std::abs(s->bitmap.pitch);
    // Read from the bitmap itself, not from antiAlias, so that PaintGlyph decodes the format it
    // really has.
    g.mono = s->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if (s->bitmap.buffer && g.rows > 0)
        g.bits.assign(s->bitmap.buffer, s->bitmap.buffer + size_t(g.pitch) * size_t(g.rows));
    return g;
}

// Control characters and glyphs that fail to load are cached empty, so they are not tried again
// and the result is never null.
const Glyph* GlyphOf(RealFont& f, unsigned char c) {
    auto it = f.glyphs.find(c);
    if (it != f.glyphs.end()) return &it->second;
    // Another font may have used the shared face since Realise set its size.
    SetSize(f);
    FT_Set_Transform(f.face, nullptr, nullptr);
    Glyph g;
    FT_UInt index = FT_Get_Char_Index(f.face, Cp1252ToUnicode(c));
    if (c >= 32 && FT_Load_Glyph(f.face, index, LoadFlags(f) | FT_LOAD_RENDER) == 0)
        g = SlotGlyph(f.face->glyph, f.antiAlias);
    return &(f.glyphs[c] = std::move(g));
}

// A glyph origin in whole device pixels, held to the int range (an origin that far out paints
// nothing anyway).
int OriginPixel(double v) {
    // Floor rather than truncation, so that -0.5 belongs to pixel -1 and not to pixel 0.
    v = std::floor(v);
    // The negated test also catches a NaN. Converting that, or a value outside the range, to int
    // would be undefined.
    if (!(v > double(INT32_MIN))) return INT32_MIN;
    return v >= double(INT32_MAX) ? INT32_MAX : int(v);
}

// Paints one glyph bitmap with its pen origin at device (ox, oy).
void PaintGlyph(Surface& s, const Region& clip, const Glyph& g, int ox, int oy, COLORREF color) {
    // Origins far outside the surface (near the int range's ends) must not overflow.
    for (int r = 0; r < g.rows; ++r) {
        // top counts upwards from the baseline: with oy 20 and top 9 the first bitmap row lands on
        // surface row 11.
        const int64_t y64 = int64_t(oy) - g.top + r;
        if (y64 < 0 || y64 >= s.height) continue;
        const int y = int(y64);
        const uint8_t* row = g.bits.data() + size_t(r) * size_t(g.pitch);
        for (int col = 0; col < g.width; ++col) {
            const int64_t x64 = int64_t(ox) + g.left + col;
            if (x64 < 0 || x64 >= s.width) continue;
            const int x = int(x64);
            // In a mono row, column 10 is bit 5 of byte 1. A set bit becomes 255, so mono glyphs
            // take the plain path below and are never blended.
            unsigned cover = g.mono ? ((row[col >> 3] >> (7 - (col & 7))) & 1) * 255u : row[col];
            if (!cover || !clip.Contains(x, y)) continue;
            if (cover >= 255) {
                s.Put(x, y, s.Nearest(color));
                continue;
            }
            COLORREF d = s.Get(x, y);
            COLORREF out = 0;
            // Each channel moves from the surface's value towards the text's by cover/255: from
            // 200 towards 0 at cover 128 the change is -100, which gives 100.
            for (int sh = 0; sh < 24; sh += 8) {
                int dc = int((d >> sh) & 0xFF), tc = int((color >> sh) & 0xFF);
                out |= COLORREF(std::clamp(dc + int(std::lround((tc - dc) * int(cover) / 255.0)), 0,
                                           255))
                       << sh;
            }
            s.Put(x, y, s.Nearest(out));
        }
    }
}

// Paints a rotated glyph rendered on the spot.
void PaintRotatedGlyph(Surface& s, const Region& clip, RealFont& f, unsigned char c, double ox,
                       double oy, double angle, COLORREF color) {
    if (c < 32) return;
    SetSize(f);
    FT_Matrix m;
    // A 16.16 fixed-point rotation, anticlockwise in FreeType's y-up space.
    m.xx = FT_Fixed(std::lround(std::cos(angle) * 65536));
    m.xy = FT_Fixed(std::lround(-std::sin(angle) * 65536));
    m.yx = FT_Fixed(std::lround(std::sin(angle) * 65536));
    m.yy = FT_Fixed(std::lround(std::cos(angle) * 65536));
    // The whole part of the origin goes to PaintGlyph, the fraction into the outline: 10.25 gives
    // pixel 10 and a delta of 16/64. The y fraction is negated because FreeType's y points up. The
    // bitmap depends on this fraction and on the angle, so it does not go into the glyph cache.
    double fx = ox - std::floor(ox), fy = oy - std::floor(oy);
    FT_Vector delta{FT_Pos(std::lround(fx * 64)), FT_Pos(std::lround(-fy * 64))};
    FT_Set_Transform(f.face, &m, &delta);
    FT_UInt index = FT_Get_Char_Index(f.face, Cp1252ToUnicode(c));
    // The transform set above acts during this load, before rendering. Hinting is off because it
    // fits stems to an upright grid.
    bool ok = FT_Load_Glyph(f.face, index,
                            FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING | FT_LOAD_RENDER |
                                (f.antiAlias ? 0 : FT_LOAD_TARGET_MONO)) == 0;
    // Reset before the result is tested, so that a failed load does not leave the shared face
    // rotated.
    FT_Set_Transform(f.face, nullptr, nullptr);
    if (!ok) return;
    Glyph g = SlotGlyph(f.face->glyph, f.antiAlias);
    PaintGlyph(s, clip, g, OriginPixel(ox), OriginPixel(oy), color);
}

// lfEscapement is in tenths of a degree: 900 gives pi/2 radians.
double Escapement(const Dc& dc) {
    const GdiObject* fo = dc.st.fontObj.get();
    return fo ? fo->font.lfEscapement / 10.0 * kPi / 180.0 : 0.0;
}

// A device-space quadrilateral (the rectangle along the baseline direction) as pixels.
Region Quad(double ox, double oy, double ux, double uy, double a0, double a1, double b0, double b1,
            const RECT& bounds) {
    // along u from a0 to a1, across (perpendicular, pointing down the glyphs) from b0 to b1
    double vx = -uy, vy = ux; // u turned by 90 degrees towards device y
    // Level text with u (1, 0) from (10, 20), a from 0 to 30 and b from -12 to 4, has the corners
    // (10, 8), (40, 8), (40, 24) and (10, 24).
    Polygons p{{{ox + ux * a0 + vx * b0, oy + uy * a0 + vy * b0},
                {ox + ux * a1 + vx * b0, oy + uy * a1 + vy * b0},
                {ox + ux * a1 + vx * b1, oy + uy * a1 + vy * b1},
                {ox + ux * a0 + vx * b1, oy + uy * a0 + vy * b1}}};
    return RasterisePolygons(p, ALTERNATE, &bounds);
}

// Takes unsigned bytes because a signed char above 127 would be a negative index. With n 0 the
// text is not read and may be null.
int DeviceExtent(const RealFont& f, const unsigned char* text, size_t n) {
    int w = 0;
    for (size_t i = 0; i < n; ++i)
        w += f.widths[text[i]];
    return w;
}

// The core of TextOut and ExtTextOut, in device units. Returns false when no font.
bool DrawRun(Dc& dc, int x, int y, UINT options, const RECT* rect, const unsigned char* text,
             size_t n, const int* dx) {
    Surface* s = dc.surface();
    if (!s) return false;
    RealFont* f = Realise(dc);
    if (!f) return false;
    const Mapping& m = dc.st.map;
    const GdiObject* fo = dc.st.fontObj.get();
    bool underline = fo && fo->font.lfUnderline, strike = fo && fo->font.lfStrikeOut;
    UINT align = dc.st.textAlign;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
    // position.
    POINT ref = (align & TA_UPDATECP) ? dc.st.curPos : POINT{x, y};
    double ox = MapXLpToDp(m, ref.x), oy = MapYLpToDp(m, ref.y);
    // Advances of each character in device pixels.
    std::vector<double> adv(n);
    double sx = std::fabs(ScaleX(m));
    // dx entries are logical and are scaled without rounding, so errors do not add up: entries of
    // 3 at scale 1.5 put the pens at 0, 4.5 and 9. The cached widths are device pixels already.
    for (size_t i = 0; i < n; ++i)
        adv[i] = dx ? dx[i] * sx : f->widths[text[i]];
    double total = 0;
    for (double a : adv)
        total += a;
    double angle = Escapement(dc);
    // Device y grows downwards, so the sine is negated: at 90 degrees the baseline runs up the
    // screen.
    double ux = std::cos(angle), uy = -std::sin(angle);
    // Horizontal alignment moves the start along the baseline.
    double shift = 0;
    // TA_CENTER contains the TA_RIGHT bit, so it has to be compared whole and tested first.
    if ((align & TA_CENTER) == TA_CENTER)
        shift = -total / 2;
    else if (align & TA_RIGHT)
        shift = -total;
    // Vertical alignment: the baseline sits ascent below a top reference point.
    double down = 0;
    // TA_BASELINE contains the TA_BOTTOM bit in the same way. TA_TOP is zero and falls through to
    // the last branch.
    if ((align & TA_BASELINE) == TA_BASELINE)
        down = 0;
    else if (align & TA_BOTTOM)
        down = -f->descent;
    else
        down = f->ascent;
    // down runs along (-uy, ux), the same cross direction Quad uses. For level text with ascent
    // 12, a top reference at y 20 puts the baseline at 32.
    double bx = ox + ux * shift - uy * down, by = oy + uy * shift + ux * down; // baseline start
    Region clip = DrawableArea(dc);
    RECT bounds{-2, -2, s->width + 2, s->height + 2};
    if (rect) {
        RECT r = RectToDevice(m, *rect);
        // Filled before the glyphs so that the text lies on top, and filled even when there is no
        // text.
        if (options & ETO_OPAQUE)
            PaintRegion(*s, Region::FromRect(r.left, r.top, r.right, r.bottom).Intersect(clip),
                        SolidInk(dc.st.bkColor), R2_COPYPEN);
        if (options & ETO_CLIPPED)
            clip = clip.Intersect(Region::FromRect(r.left, r.top, r.right, r.bottom));
    }
    // The text's own cell is filled only when ETO_OPAQUE has not filled the rectangle instead.
    if (dc.st.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)) && n > 0) {
        Region cell = Quad(bx, by, ux, uy, 0, total, -f->ascent, f->descent, bounds);
        PaintRegion(*s, cell.Intersect(clip), SolidInk(dc.st.bkColor), R2_COPYPEN);
    }
    COLORREF color = dc.st.textColor;
    double pos = 0;
    bool rotated = std::fabs(angle) > 1e-9;
    for (size_t i = 0; i < n; ++i) {
        double gx = bx + ux * pos, gy = by + uy * pos;
        if (!rotated) {
            // The added 0.5 and OriginPixel's floor round each pen position by itself, while pos
            // keeps its fraction.
            if (const Glyph* g = GlyphOf(*f, text[i]))
                PaintGlyph(*s, clip, *g, OriginPixel(gx + 0.5), OriginPixel(gy + 0.5), color);
        } else {
            PaintRotatedGlyph(*s, clip, *f, text[i], gx, gy, angle, color);
        }
        pos += adv[i];
    }
    if (underline && n > 0)
        PaintRegion(*s,
                    Quad(bx, by, ux, uy, 0, total, f->underlinePos,
                         f->underlinePos + f->underlineSize, bounds)
                        .Intersect(clip),
                    SolidInk(color), R2_COPYPEN);
    // strikePos counts upwards but Quad's b axis points down, hence the minus signs.
    if (strike && n > 0)
        PaintRegion(
            *s,
            Quad(bx, by, ux, uy, 0, total, -f->strikePos, -f->strikePos + f->strikeSize, bounds)
                .Intersect(clip),
            SolidInk(color), R2_COPYPEN);
    if (align & TA_UPDATECP) {
        // The current position moves past the text (left and right alignment).
        double endX =
            ox + ux * ((align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? -total : total);
        double endY =
            oy + uy * ((align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? -total : total);
        // Stored in logical units, as it is read at the start. A right-aligned run of 40 pixels
        // from 100 leaves the position at 60, where the next such run will end.
        dc.st.curPos = {MapXDpToLp(m, LONG(std::lround(endX))),
                        MapYDpToLp(m, LONG(std::lround(endY)))};
    }
    return true;
}

void MetaExtTextOut(Dc& dc, int x, int y, UINT options, const RECT* rect, const unsigned char* text,
                    size_t n, const int* dx) {
    // The count goes into a 16-bit word and is held to its signed range.
    n = std::min<size_t>(n, 32767);
    std::vector<uint16_t> p{W(y), W(x), W(int64_t(n)), uint16_t(options & 0xFFFF)};
    // A player tells from these flags whether four rectangle words follow, so flags and words must
    // go together: ETO_OPAQUE without a rectangle is recorded as no flag.
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED)))
        p.insert(p.end(), {W(rect->left), W(rect->top), W(rect->right), W(rect->bottom)});
    else
        p[3] = uint16_t(options & ~(ETO_OPAQUE | ETO_CLIPPED));
    PushBytes(p, text, n);
    if (dx)
        for (size_t i = 0; i < n; ++i)
            p.push_back(W(dx[i]));
    MetaRecord(dc, META_EXTTEXTOUT, p);
}

size_t TextLength(LPCSTR text, int length) {
    if (!text) return 0;
    // A negative length means the text is zero-terminated.
    return length < 0 ? std::strlen(text) : size_t(length);
}

// The DC of a font call and its realised font; null for a bad DC (ERROR_INVALID_HANDLE),
// arguments the caller found wrong (ERROR_INVALID_PARAMETER) or a font that cannot be loaded.
RealFont* DcFont(HDC hdc, bool argsOk, Dc*& dc) {
    // DrawTextA comes here directly, since it lays out lines for a metafile DC too; the measuring
    // calls pass through MeasuringFont first.
    dc = GetDcPtr(hdc);
    if (!dc) return nullptr;
    if (!argsOk) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Realise(*dc);
}

// The font a measuring call reads. A metafile DC records calls for a device it does not know:
// it has no font to measure with, and answers none (a drawing that narrows its texts to a
// measured width would otherwise narrow them by the recording's own mapping, no device's).
RealFont* MeasuringFont(HDC hdc, bool argsOk, Dc*& dc) {
    dc = nullptr;
    if (MetaDc(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return DcFont(hdc, argsOk, dc);
}

// A line's height, ascent and descent, in logical units.
LONG LogicalLineHeight(const Dc& dc, const RealFont& f) {
    // Rounds the sum once, as tmHeight does, so the two agree: 13 + 4 pixels at scale 1.5 give 11,
    // while the parts alone would give 9 and 3.
    return LONG(std::lround((f.ascent + f.descent) / std::fabs(ScaleY(dc.st.map))));
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    GDI_LOCK;
    EnsureInit();
    if (!font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto o = std::make_shared<GdiObject>();
    o->type = OBJ_FONT;
    // The LOGFONTA is copied and no file is opened, so a missing font file shows only when Realise
    // first needs it.
    o->font = *font;
    o->font.lfFaceName[LF_FACESIZE - 1] = 0;
    HFONT h = G().objects.Add(o);
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // The comparison matters: a plain cast to BYTE would turn a flag of 256 into 0.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // lf starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the terminator stays. A
    // null name leaves it empty, and FamilyOf then goes by pitch and family.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm) {
    GDI_LOCK;
    Dc* dc;
    RealFont* f = MeasuringFont(hdc, tm != nullptr, dc);
    if (!f) return FALSE;
    double sx = std::fabs(ScaleX(dc->st.map)), sy = std::fabs(ScaleY(dc->st.map));
    // Device pixels to logical units: an ascent of 14 pixels at scale 2 is 7.
    auto ly = [sy](int v) { return LONG(std::lround(v / sy)); };
    auto lx = [sx](int v) { return LONG(std::lround(v / sx)); };
    const LOGFONTA& lf = dc->st.fontObj->font;
    *tm = TEXTMETRICA{};
    tm->tmAscent = ly(f->ascent);
    tm->tmDescent = ly(f->descent);
    tm->tmHeight = ly(f->ascent + f->descent);
    tm->tmInternalLeading = ly(f->internalLeading);
    tm->tmExternalLeading = ly(f->externalLeading);
    tm->tmAveCharWidth = lx(f->aveCharWidth);
    tm->tmMaxCharWidth = lx(f->maxCharWidth);
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = dc->device.dpiX;
    tm->tmDigitizedAspectY = dc->device.dpiY;
    tm->tmFirstChar = 30;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = 31;
    tm->tmBreakChar = 32;
    tm->tmItalic = lf.lfItalic ? 255 : 0;
    tm->tmUnderlined = lf.lfUnderline ? 255 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 255 : 0;
    BYTE family = FF_SWISS;
    // The same choice FileFor makes, so the family reported is that of the file in use, not the
    // one asked for in lfPitchAndFamily.
    switch (FamilyOf(lf.lfFaceName, lf.lfPitchAndFamily)) {
    case Family::Serif:
        family = FF_ROMAN;
        break;
    case Family::Mono:
        family = FF_MODERN;
        break;
    default:
        break;
    }
    // TMPF_FIXED_PITCH means the reverse of its name: the bit is set for a variable-pitch font.
    tm->tmPitchAndFamily =
        BYTE(family | TMPF_VECTOR | TMPF_TRUETYPE | (f->fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size) {
    GDI_LOCK;
    Dc* dc;
    // A negative length is refused here, not read as zero-terminated, and null text passes only
    // with length 0.
    RealFont* f = MeasuringFont(hdc, size && length >= 0 && (length == 0 || text), dc);
    if (!f) return FALSE;
    // Pixels are added first and converted once, so rounding does not build up per character.
    int w = DeviceExtent(*f, reinterpret_cast<const unsigned char*>(text), size_t(length));
    size->cx = LONG(std::lround(w / std::fabs(ScaleX(dc->st.map))));
    size->cy = LogicalLineHeight(*dc, *f);
    return TRUE;
}

BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int length, int maxExtent, int* fit, int* dx,
                           SIZE* size) {
    GDI_LOCK;
    Dc* dc;
    RealFont* f = MeasuringFont(hdc, size && length >= 0 && (length == 0 || text), dc);
    if (!f) return FALSE;
    double sx = std::fabs(ScaleX(dc->st.map));
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    int device = 0, fitted = 0;
    for (int i = 0; i < length; ++i) {
        device += f->widths[t[i]];
        int logical = int(std::lround(device / sx));
        if (dx) dx[i] = logical;
        // Comparing fitted with i stops the count at the first character that does not fit. Three
        // characters of 8 with maxExtent 20 reach 8, 16 and 24, so fitted ends at 2, while dx is
        // filled to the end.
        if (logical <= maxExtent && fitted == i) fitted = i + 1;
    }
    if (fit) *fit = fitted;
    size->cx = LONG(std::lround(device / sx));
    size->cy = LogicalLineHeight(*dc, *f);
    return TRUE;
}

BOOL GetCharWidth32A(HDC hdc, UINT first, UINT last, int* widths) {
    GDI_LOCK;
    Dc* dc;
    // The limit of 255 keeps the index inside widths[256]. The caller's array needs last - first +
    // 1 entries.
    RealFont* f = MeasuringFont(hdc, widths && first <= last && last <= 255, dc);
    if (!f) return FALSE;
    double sx = std::fabs(ScaleX(dc->st.map));
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = int(std::lround(f->widths[c] / sx));
    return TRUE;
}

int GetTextFaceA(HDC hdc, int size, LPSTR name) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return 0;
    const char* face = dc->st.fontObj ? dc->st.fontObj->font.lfFaceName : "";
    size_t len = strnlen(face, LF_FACESIZE);
    // A null name asks for the size needed, terminator included; a copy answers the characters
    // written without it. "Arial" into 4 bytes gives "Ari" and 3.
    if (!name) return int(len + 1);
    // Tested before size - 1 becomes a size_t, where a negative value would turn huge.
    if (size <= 0) return 0;
    size_t n = std::min(len, size_t(size - 1));
    std::memcpy(name, face, n);
    name[n] = 0;
    return int(n);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return FALSE;
    if (length < 0 || (length > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dc->meta) {
        size_t n = std::min<size_t>(size_t(length), 32767);
        // This record's order is count, bytes, y, x, unlike META_EXTTEXTOUT, which starts with y
        // and x.
        std::vector<uint16_t> p{W(int64_t(n))};
        PushBytes(p, reinterpret_cast<const uint8_t*>(text), n);
        p.insert(p.end(), {W(y), W(x)});
        MetaRecord(*dc, META_TEXTOUT, p);
        return TRUE;
    }
    return DrawRun(*dc, x, y, 0, nullptr, reinterpret_cast<const unsigned char*>(text),
                   size_t(length), nullptr)
               ? TRUE
               : FALSE;
}

BOOL TextOutW(HDC hdc, int x, int y, const WCHAR* text, int length) {
    // Tested before the cast to size_t below, where a negative length would turn huge.
    if (length < 0 || (length > 0 && !text)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string bytes =
        length > 0 ? platform::Utf16ToCp1252(std::u16string_view(text, size_t(length))) : std::string();
    // The length is taken from the converted string, which need not have as many bytes as the
    // source had UTF-16 units.
    return TextOutA(hdc, x, y, bytes.data(), int(bytes.size()));
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                 const int* dx) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return FALSE;
    if (length > 0 && !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (dc->meta) {
        MetaExtTextOut(*dc, x, y, options, rect, reinterpret_cast<const unsigned char*>(text),
                       length, dx);
        return TRUE;
    }
    return DrawRun(*dc, x, y, options, rect, reinterpret_cast<const unsigned char*>(text), length,
                   dx)
               ? TRUE
               : FALSE;
}

namespace {

struct Line {
    std::string text;
    int underline = -1; // index of the character a prefix '&' marks
};

// Removes the prefix marks: "&&" is an ampersand, "&x" underlines x.
Line StripPrefix(const std::string& s) {
    // "a&b&c" becomes "abc" with underline 1: only the first mark counts, and the index refers to
    // the stripped text. An ampersand at the very end is dropped.
    Line l;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && l.underline < 0) l.underline = int(l.text.size());
        } else if (s[i] == '&') {
            continue;
        }
        l.text += s[i];
    }
    return l;
}

} // namespace

int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format) {
    GDI_LOCK;
    Dc* dc;
    RealFont* f = DcFont(hdc, rect && (length == 0 || text), dc);
    if (!f) return 0;
    std::string all(text ? text : "", TextLength(text, length));
    const Mapping& m = dc->st.map;
    // Layout runs in device pixels; only the results go back to logical units.
    RECT d = RectToDevice(m, *rect);
    int lineHeight =
        f->ascent + f->descent + ((format & DT_EXTERNALLEADING) ? f->externalLeading : 0);
    auto width = [&](const std::string& s) {
        return DeviceExtent(*f, reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    // Where a line starts, in device units, by the horizontal alignment.
    auto lineX = [&](const std::string& s) {
        // A 40-pixel line in a rectangle 100 wide starts 30 pixels in. DT_CENTER wins when
        // DT_RIGHT is set too.
        if (format & DT_CENTER) return d.left + (d.right - d.left - width(s)) / 2;
        if (format & DT_RIGHT) return d.right - width(s);
        return int(d.left);
    };
    if (format & DT_EXPANDTABS) {
        std::string out;
        // A tab becomes eight spaces wherever it stands, with no tab stops.
        for (char ch : all)
            out += ch == '\t' ? std::string(8, ' ') : std::string(1, ch);
        all = out;
    }
    // Split into paragraphs, then words for DT_WORDBREAK.
    std::vector<std::string> paras;
    if (format & DT_SINGLELINE) {
        std::string one;
        // Line breaks are dropped, not replaced by a space, so two lines "a" and "b" become "ab".
        for (char ch : all)
            if (ch != '\r' && ch != '\n') one += ch;
        paras.push_back(one);
    } else {
        std::string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\r' || all[i] == '\n') {
                paras.push_back(cur);
                cur.clear();
                // A carriage return and the line feed after it count as one break.
                if (all[i] == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
            } else {
                cur += all[i];
            }
        }
        // Pushed even when empty, so empty text still makes one line and a trailing break adds an
        // empty one.
        paras.push_back(cur);
    }
    std::vector<Line> lines;
    int avail = d.right - d.left;
    for (const std::string& p : paras) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back((format & DT_NOPREFIX) ? Line{p, -1} : StripPrefix(p));
            continue;
        }
        // Greedy breaking at spaces; a word wider than the rectangle stands alone.
        std::string cur;
        size_t i = 0;
        bool any = false;
        // The <= gives an empty paragraph one pass, and with it one empty line.
        while (i <= p.size()) {
            size_t j = p.find(' ', i);
            if (j == std::string::npos) j = p.size();
            std::string word = p.substr(i, j - i);
            std::string trial = cur.empty() ? word : cur + " " + word;
            // The width is measured without the prefix marks, but cur keeps them, because the
            // finished line is stripped again to find its underline.
            Line shown = (format & DT_NOPREFIX) ? Line{trial, -1} : StripPrefix(trial);
            // With 50 pixels available, "aa bb" at 45 stays together; adding "cc" reaches 70, so
            // the line closes and "cc" starts the next.
            if (!cur.empty() && width(shown.text) > avail) {
                lines.push_back((format & DT_NOPREFIX) ? Line{cur, -1} : StripPrefix(cur));
                cur = word;
            } else {
                cur = trial;
            }
            any = true;
            i = j + 1;
        }
        if (any) lines.push_back((format & DT_NOPREFIX) ? Line{cur, -1} : StripPrefix(cur));
    }
    int total = lineHeight * int(lines.size());
    int maxWidth = 0;
    for (const Line& l : lines)
        maxWidth = std::max(maxWidth, width(l.text));
    double sy = std::fabs(ScaleY(m)), sx = std::fabs(ScaleX(m));
    int logicalHeight = int(std::lround(total / sy));
    // Returns before anything is drawn or recorded; only the caller's rectangle changes.
    if (format & DT_CALCRECT) {
        // Grow or shrink the rectangle around the text, from its left and top.
        rect->right = rect->left + LONG(std::lround(maxWidth / sx));
        // With a negative y scale logical y grows upwards, so the bottom has the smaller value.
        rect->bottom = rect->top + (ScaleY(m) < 0 ? -logicalHeight : logicalHeight);
        return logicalHeight;
    }
    int top = d.top;
    // Vertical placement applies to a single line only. Between 10 and 50 with line height 16,
    // DT_VCENTER gives top 22 and an answer of 28 pixels, DT_BOTTOM top 34 and 40.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = d.top + (d.bottom - d.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = d.bottom - lineHeight;
        // Centred or bottom text answers the distance from the top to the text's bottom.
        if (format & (DT_VCENTER | DT_BOTTOM))
            logicalHeight = int(std::lround((top + lineHeight - d.top) / sy));
    }
    if (dc->meta) {
        // Each line becomes a text record at its logical place, top-left aligned.
        UINT oldAlign = dc->st.textAlign;
        // Only the recording is switched; dc->st.textAlign stays as it was, and the record after
        // the loop restores it for later texts.
        MetaRecord(*dc, META_SETTEXTALIGN, {uint16_t(TA_LEFT | TA_TOP)});
        for (size_t k = 0; k < lines.size(); ++k) {
            const Line& l = lines[k];
            int x = lineX(l.text);
            int y = top + int(k) * lineHeight;
            RECT clipRect = *rect;
            MetaExtTextOut(*dc, MapXDpToLp(m, x), MapYDpToLp(m, y),
                           (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, &clipRect,
                           reinterpret_cast<const unsigned char*>(l.text.data()), l.text.size(),
                           nullptr);
        }
        MetaRecord(*dc, META_SETTEXTALIGN, {uint16_t(oldAlign)});
        return logicalHeight;
    }
    // Draw with a device mapping, top-left aligned, keeping the DC's other attributes.
    DcState saved = dc->st;
    dc->st.map = Mapping();
    // This also drops TA_UPDATECP, so DrawRun uses x and y and leaves the current position alone.
    dc->st.textAlign = TA_LEFT | TA_TOP;
    if (!(format & DT_NOCLIP)) {
        Region r = Region::FromRect(d.left, d.top, d.right, d.bottom);
        // The region is in device pixels, like d. A DC without a clip takes the rectangle alone.
        dc->st.clip = dc->st.hasClip ? dc->st.clip.Intersect(r) : r;
        dc->st.hasClip = true;
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        const Line& l = lines[k];
        int x = lineX(l.text);
        int y = top + int(k) * lineHeight;
        DrawRun(*dc, x, y, 0, nullptr, reinterpret_cast<const unsigned char*>(l.text.data()),
                l.text.size(), nullptr);
        if (l.underline >= 0 && size_t(l.underline) < l.text.size()) {
            // For "Save &As" the index is 5, so the bar starts after the width of "Save " and is
            // as wide as the A.
            int ux = x + width(l.text.substr(0, size_t(l.underline)));
            int uw = f->widths[static_cast<unsigned char>(l.text[size_t(l.underline)])];
            // At least one pixel below the baseline, even where the font's own position rounds to
            // 0.
            int uy = y + f->ascent + std::max(1, f->underlinePos);
            Surface* s = dc->surface();
            if (s)
                PaintRegion(*s,
                            Region::FromRect(ux, uy, ux + uw, uy + f->underlineSize)
                                .Intersect(DrawableArea(*dc)),
                            SolidInk(dc->st.textColor), R2_COPYPEN);
        }
    }
    dc->st = std::move(saved);
    return logicalHeight;
}

namespace platform {

void SetFontFolder(const std::string& folder) {
    GDI_LOCK;
    T().folder = folder.empty() ? kDefaultFontFolder : folder;
    // Drops the realised fonts but leaves the faces open: their keys are full paths, so files of
    // the old and new folders do not mix.
    T().fonts.clear();
}

std::string FontFolder() {
    GDI_LOCK;
    return T().folder;
}

// Gives the path Realise would ask for without opening it. The lock guards the folder being read.
std::string FontFileFor(const char* faceName, LONG weight, bool italic, BYTE pitchAndFamily) {
    GDI_LOCK;
    return FileFor(faceName, weight, italic, pitchAndFamily);
}

} // namespace platform
