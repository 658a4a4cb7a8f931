// The catalogue tree's pictures and the work space's cursors. The tree pictures are small
// drawings on the tree's white: a catalogue (closed and open), a section (a folder, closed and
// open) and a block (a base unit, and the same with its door open). The cursors are pixel
// drawings in black and white on a transparent colour, their hot spots where the program puts
// them: a hand holding what it drags, the same hand with a plus over a place that takes it, and
// a pointer over a wall with an eye, which shows the wall's elevation (marked again once the
// elevation is shown).
#include "tools/demo/demo.h"
#include "tools/demo/demo_canvas.h"

#include "platform/kernel/profile.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace demo {

namespace {

const COLORREF kPaper = RGB(255, 255, 255);
const COLORREF kOak = RGB(222, 186, 130);
const COLORREF kOakDark = RGB(160, 118, 70);
const COLORREF kPage = RGB(248, 244, 232);

// ---------------------------------------------------------------------------------------
// Tree pictures

// A catalogue: a bound book, closed with its pages' edge showing, or opened flat.
void DrawCatalogue(Canvas& c, bool open) {
    if (open) {
        const POINT left[4] = {{2, 8}, {15, 10}, {15, 28}, {2, 26}};
        const POINT right[4] = {{16, 10}, {29, 8}, {29, 26}, {16, 28}};
        c.Shape(left, 4, kPage, kInk);
        c.Shape(right, 4, kPage, kInk);
        for (int row = 0; row < 4; ++row) {
            c.Line(5, 14 + row * 3, 13, 15 + row * 3, kSageDark);
            c.Line(18, 15 + row * 3, 26, 14 + row * 3, kSageDark);
        }
        c.Line(15, 10, 15, 29, kGreen, 2);
    } else {
        c.Box(8, 4, 27, 28, kPage, kInk);
        c.Box(5, 3, 24, 27, kSage, kGreen);
        c.Box(5, 3, 8, 27, kGreen, kGreen);
        c.Box(11, 8, 21, 13, kPage, kSageDark);
    }
    c.Release();
}

// A section: a folder, closed, or open with its front leaning forward.
void DrawSection(Canvas& c, bool open) {
    const POINT tab[5] = {{3, 7}, {12, 7}, {15, 10}, {15, 12}, {3, 12}};
    c.Shape(tab, 5, kOakDark, kOakDark);
    c.Box(3, 10, 29, 27, kOak, kOakDark);
    if (open) {
        c.Box(6, 7, 26, 20, kPage, kInk);
        const POINT front[4] = {{1, 14}, {26, 14}, {31, 27}, {6, 27}};
        c.Shape(front, 4, RGB(236, 206, 156), kOakDark);
    }
    c.Release();
}

// A block: a base unit under its worktop, its door closed or open on its hinge side.
void DrawBlock(Canvas& c, bool open) {
    c.Box(3, 8, 29, 12, kOak, kOakDark);
    c.Box(5, 12, 27, 27, open ? kPage : kSage, kGreen);
    if (open) {
        for (int y = 17; y < 26; y += 5)
            c.Line(6, y, 26, y, kSageDark);
        const POINT door[4] = {{5, 12}, {12, 15}, {12, 30}, {5, 27}};
        c.Shape(door, 4, kSage, kGreen);
        c.Line(10, 19, 10, 23, kInk, 2);
    } else {
        c.Line(22, 15, 22, 20, kInk, 2);
    }
    c.Box(6, 27, 26, 30, kInk, kInk);
    c.Release();
}

// ---------------------------------------------------------------------------------------
// Cursors

// A cursor's pixels: transparent, white or black; drawn as shapes filled white whose edge turns
// black, so that each shape has a one-pixel black outline.
enum class Ink : char { Clear, White, Black };

class Sprite {
  public:
    Sprite() : pixels_(size_t(kCursorSide * kCursorSide), Ink::Clear) {}

    Ink At(int x, int y) const {
        if (x < 0 || y < 0 || x >= kCursorSide || y >= kCursorSide) return Ink::Clear;
        return pixels_[size_t(y * kCursorSide + x)];
    }
    void Set(int x, int y, Ink ink) {
        if (x >= 0 && y >= 0 && x < kCursorSide && y < kCursorSide)
            pixels_[size_t(y * kCursorSide + x)] = ink;
    }

    // Lays a shape over what is there: its pixels white, those on its edge (a neighbour outside
    // the shape) black.
    template <typename Inside> void Fill(Inside inside) {
        for (int y = 0; y < kCursorSide; ++y)
            for (int x = 0; x < kCursorSide; ++x) {
                if (!inside(x, y)) continue;
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                  !inside(x, y + 1);
                Set(x, y, edge ? Ink::Black : Ink::White);
            }
    }
    void Rect(int l, int t, int r, int b) {
        Fill([=](int x, int y) { return x >= l && x <= r && y >= t && y <= b; });
    }
    void HLine(int x0, int x1, int y, Ink ink = Ink::Black) {
        for (int x = x0; x <= x1; ++x)
            Set(x, y, ink);
    }
    void VLine(int x, int y0, int y1, Ink ink = Ink::Black) {
        for (int y = y0; y <= y1; ++y)
            Set(x, y, ink);
    }

    std::string Save(Output& out, const char* file) const {
        Canvas c(kCursorSide, kCursorSide);
        const COLORREF clear = RGB((kCursorTransparent >> 16) & 0xFF,
                                   (kCursorTransparent >> 8) & 0xFF, kCursorTransparent & 0xFF);
        for (int y = 0; y < kCursorSide; ++y)
            for (int x = 0; x < kCursorSide; ++x) {
                const Ink ink = At(x, y);
                c.Pixel(x, y,
                        ink == Ink::Clear
                            ? clear
                            : (ink == Ink::White ? RGB(255, 255, 255) : RGB(0, 0, 0)));
            }
        return c.Save(out.Path(file), file);
    }

  private:
    std::vector<Ink> pixels_;
};

bool InCircle(int x, int y, int cx, int cy, int r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// A closed hand seen from its back, holding what it drags: four bent fingers side by side on
// top (the hot spot, 8 10, on the first knuckle), the thumb against the palm's left, the wrist
// below.
void DrawHoldingHand(Sprite& s) {
    auto hand = [](int x, int y) {
        const bool palm = x >= 5 && x <= 22 && y >= 10 && y <= 22;
        const bool wrist = x >= 8 && x <= 19 && y >= 20 && y <= 27;
        const bool thumb = InCircle(x, y, 5, 16, 3);
        bool knuckle = false;
        for (int cx : {8, 12, 16, 20})
            knuckle = knuckle || InCircle(x, y, cx, 10, 2) ||
                      (x >= cx - 2 && x <= cx + 2 && y >= 10 && y <= 12);
        return palm || wrist || thumb || knuckle;
    };
    s.Fill(hand);
    // The folds between the fingers and the thumb's edge.
    for (int x : {10, 14, 18})
        s.VLine(x, 9, 12);
    s.VLine(8, 14, 18);
    // The cuff across the wrist.
    s.HLine(8, 19, 24);
}

// A plus on a small white square at the bottom right: this place takes what is dragged.
void DrawPlus(Sprite& s) {
    s.Rect(19, 19, 31, 31);
    s.HLine(22, 28, 25);
    s.HLine(22, 28, 24);
    s.VLine(25, 22, 28);
    s.VLine(24, 22, 28);
}

// The standard arrow, its tip on the hot spot 0 0.
void DrawArrow(Sprite& s) {
    s.Fill([](int x, int y) {
        const bool head = y >= 0 && y <= 11 && x >= 0 && x <= y;
        const bool stem = y >= 8 && y <= 15 && x >= 3 && x <= 5 && x >= (y - 8) / 2 + 2;
        return head || stem;
    });
}

// A run of wall, brick by brick, and an eye above it that looks at it.
void DrawWallWithEye(Sprite& s) {
    constexpr int kLeft = 12, kRight = 31, kTop = 19, kBottom = 31;
    s.Rect(kLeft, kTop, kRight, kBottom);
    for (int row = 0, y = kTop + 4; y < kBottom; ++row, y += 4) {
        s.HLine(kLeft, kRight, y);
        for (int x = kLeft + 3 + (row % 2) * 3; x < kRight; x += 6)
            s.VLine(x, y - 3, y - 1);
    }
    for (int x = kLeft + 3; x < kRight; x += 6)
        s.VLine(x, kBottom - 3, kBottom - 1);
    // The eye: an almond with its iris and a glint.
    s.Fill([](int x, int y) {
        const int dx = x - 21, dy = y - 11;
        return dx * dx * 25 + dy * dy * 100 <= 2500; // half-axes 10 and 5
    });
    s.Fill([](int x, int y) { return InCircle(x, y, 21, 11, 3); });
    for (int y = 9; y <= 13; ++y)
        for (int x = 19; x <= 23; ++x)
            if (InCircle(x, y, 21, 11, 2)) s.Set(x, y, Ink::Black);
    s.Set(20, 10, Ink::White);
}

// The elevation mark of a plan: a black triangle pointing at the wall it shows.
void DrawElevationMark(Sprite& s) {
    for (int y = 20; y <= 30; ++y) {
        const int reach = 5 - std::abs(y - 25);
        s.HLine(2, 2 + reach * 2, y);
    }
}

struct Cursor {
    const char* file;
    void (*draw)(Sprite&);
};
constexpr Cursor kCursors[] = {
    {"cursor101.bmp", [](Sprite& s) { DrawHoldingHand(s); }},
    {"cursor102.bmp",
     [](Sprite& s) {
         DrawHoldingHand(s);
         DrawPlus(s);
     }},
    {"cursor103.bmp",
     [](Sprite& s) {
         DrawWallWithEye(s);
         DrawArrow(s);
     }},
    {"cursor104.bmp",
     [](Sprite& s) {
         DrawWallWithEye(s);
         DrawElevationMark(s);
         DrawArrow(s);
     }},
};

// The tree pictures, each with the [Application] key of DOV.INI that names it (none for the
// four the program names itself).
struct TreePicture {
    const char* key;
    const char* file;
    void (*draw)(Canvas&, bool open);
    bool open;
};
const TreePicture kTreePictures[] = {
    {nullptr, "catalog.bmp", DrawCatalogue, false},
    {nullptr, "catalog_sel.bmp", DrawCatalogue, true},
    {"SectionImage", kSectionPicture, DrawSection, false},
    {"SectionSelImage", kSectionSelPicture, DrawSection, true},
    {nullptr, "block.bmp", DrawBlock, false},
    {nullptr, "block_sel.bmp", DrawBlock, true},
};

} // namespace

std::string WriteTreePictures(Output& out) {
    const std::string ini = out.Path(kDesktopIniFile);
    for (const TreePicture& p : kTreePictures) {
        Canvas c(kTreePictureSide, kTreePictureSide);
        c.Box(0, 0, kTreePictureSide, kTreePictureSide, kPaper, kPaper);
        p.draw(c, p.open);
        std::string error = c.Save(out.Path(p.file), p.file);
        if (!error.empty()) return error;
        if (p.key && !WritePrivateProfileStringA("Application", p.key, p.file, ini.c_str()))
            return std::string(kDesktopIniFile) + ": [Application] " + p.key +
                   " could not be written";
    }
    for (const Cursor& k : kCursors) {
        Sprite s;
        k.draw(s);
        std::string error = s.Save(out, k.file);
        if (!error.empty()) return error;
    }
    return {};
}

} // namespace demo
