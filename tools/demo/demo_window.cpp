// The main window's pictures: the background bands around the work space, the step buttons
// drawn whole (up and pressed), the pictures shown on the real buttons, the catalogue tabs and
// the window's icon; each written as a BMP file and named by its [Application] key of DOV.INI.
#include "tools/demo/demo.h"
#include "tools/demo/demo_canvas.h"

#include "platform/kernel/profile.h"

#include <algorithm>
#include <string>

namespace demo {

namespace {

// The window's own colours besides the shared ones: the warm wall of its background, oak for
// the worktops, paper and slate.
const COLORREF kWall = RGB(240, 235, 225);
const COLORREF kWallDark = RGB(222, 214, 200);
const COLORREF kOak = RGB(196, 158, 116);
const COLORREF kOakDark = RGB(150, 112, 74);
const COLORREF kPaper = RGB(252, 250, 245);
const COLORREF kSlate = RGB(96, 108, 120);

enum class Glyph {
    Room,
    Models,
    Cabinets,
    Pers,
    Articles,
    Save,
    Print,
    Transfer,
    Left,
    Right,
    Up,
    Down
};

// A point of a glyph laid out on a grid of 24 units, scaled into a square of side `size`.
struct Grid {
    int x, y, size;
    int X(int u) const { return x + u * size / 24; }
    int Y(int u) const { return y + u * size / 24; }
    POINT P(int u, int v) const { return POINT{X(u), Y(v)}; }
};

void DrawArrow(Canvas& c, const Grid& g, Glyph direction, COLORREF ink) {
    // An arrow pointing right, turned to the direction asked.
    const int shape[7][2] = {{3, 9}, {13, 9}, {13, 4}, {21, 12}, {13, 20}, {13, 15}, {3, 15}};
    POINT p[7];
    for (int i = 0; i < 7; ++i) {
        int u = shape[i][0], v = shape[i][1];
        switch (direction) {
        case Glyph::Left:
            u = 24 - u;
            break;
        case Glyph::Up:
            std::swap(u, v);
            v = 24 - v;
            break;
        case Glyph::Down:
            std::swap(u, v);
            break;
        default:
            break;
        }
        p[i] = g.P(u, v);
    }
    c.Shape(p, 7, ink, ink);
}

void DrawGlyph(Canvas& c, Glyph glyph, const Grid& g, COLORREF ink) {
    switch (glyph) {
    case Glyph::Room:
        // The room seen from above: thick walls, a door opening in the bottom one with its leaf.
        c.Box(g.X(2), g.Y(2), g.X(22), g.Y(22), ink, ink);
        c.Box(g.X(5), g.Y(5), g.X(19), g.Y(19), kPaper, kPaper);
        c.Box(g.X(12), g.Y(19), g.X(18), g.Y(22) + 1, kPaper, kPaper);
        c.Line(g.X(12), g.Y(19), g.X(12), g.Y(13), ink, std::max(1, g.size / 16));
        c.Line(g.X(12), g.Y(13), g.X(18), g.Y(19), kSageDark);
        break;
    case Glyph::Models: {
        // A fan of three finish samples.
        const COLORREF samples[3] = {kPaper, kOak, kSage};
        for (int i = 0; i < 3; ++i) {
            const int l = 2 + i * 5;
            c.Round(g.X(l), g.Y(3 + i * 2), g.X(l + 10), g.Y(22), std::max(2, g.size / 6),
                    samples[i], ink);
        }
        break;
    }
    case Glyph::Cabinets:
        // A base unit: worktop, two doors with their handles, plinth.
        c.Box(g.X(1), g.Y(5), g.X(23), g.Y(8), kOak, kOakDark);
        c.Box(g.X(2), g.Y(8), g.X(12) + 1, g.Y(20), kSage, ink);
        c.Box(g.X(12), g.Y(8), g.X(22), g.Y(20), kSage, ink);
        c.Line(g.X(10), g.Y(10), g.X(10), g.Y(14), ink, std::max(1, g.size / 16));
        c.Line(g.X(14), g.Y(10), g.X(14), g.Y(14), ink, std::max(1, g.size / 16));
        c.Box(g.X(3), g.Y(20), g.X(21), g.Y(22), ink, ink);
        break;
    case Glyph::Pers: {
        // A cube in three shades, lit from above and the left.
        const POINT top[4] = {g.P(12, 2), g.P(22, 7), g.P(12, 12), g.P(2, 7)};
        const POINT left[4] = {g.P(2, 7), g.P(12, 12), g.P(12, 23), g.P(2, 18)};
        const POINT right[4] = {g.P(12, 12), g.P(22, 7), g.P(22, 18), g.P(12, 23)};
        c.Shape(top, 4, RGB(206, 222, 210), ink);
        c.Shape(left, 4, kSage, ink);
        c.Shape(right, 4, kSageDark, ink);
        break;
    }
    case Glyph::Articles:
        // A priced list on a sheet.
        c.Box(g.X(3), g.Y(1), g.X(21), g.Y(23), kPaper, ink);
        for (int row = 0; row < 4; ++row) {
            const int y = g.Y(5 + row * 4);
            c.Box(g.X(6), y - 1, g.X(8), y + 1, kSageDark, kSageDark);
            c.Line(g.X(10), y, g.X(18), y, ink);
        }
        break;
    case Glyph::Save:
        // A disk: its body, the label and the shutter.
        c.Round(g.X(3), g.Y(3), g.X(21), g.Y(21), std::max(2, g.size / 8), kSlate, ink);
        c.Box(g.X(7), g.Y(3), g.X(17), g.Y(9), RGB(210, 214, 218), ink);
        c.Box(g.X(13), g.Y(4), g.X(15), g.Y(8), kSlate, kSlate);
        c.Box(g.X(6), g.Y(13), g.X(18), g.Y(21), kPaper, ink);
        break;
    case Glyph::Print:
        // A printer with a sheet coming out of it.
        c.Box(g.X(7), g.Y(2), g.X(17), g.Y(10), kPaper, ink);
        c.Round(g.X(2), g.Y(9), g.X(22), g.Y(18), std::max(2, g.size / 8), kSlate, ink);
        c.Box(g.X(6), g.Y(15), g.X(18), g.Y(22), kPaper, ink);
        c.Line(g.X(8), g.Y(18), g.X(16), g.Y(18), ink);
        c.Box(g.X(18), g.Y(11), g.X(20), g.Y(13), kSage, kSage);
        break;
    case Glyph::Transfer:
        // A sheet sent on: the page and an arrow leaving it.
        c.Box(g.X(2), g.Y(4), g.X(13), g.Y(20), kPaper, ink);
        for (int row = 0; row < 3; ++row)
            c.Line(g.X(4), g.Y(8 + row * 4), g.X(11), g.Y(8 + row * 4), ink);
        DrawArrow(c, Grid{g.X(8), g.Y(5), g.size * 15 / 24}, Glyph::Right, kGreen);
        break;
    case Glyph::Left:
    case Glyph::Right:
    case Glyph::Up:
    case Glyph::Down:
        DrawArrow(c, g, glyph, ink);
        break;
    }
    c.Release();
}

// A raised button face, or a pressed one: darker, its bevel turned round.
void DrawFace(Canvas& c, bool pressed) {
    const int w = c.Width(), h = c.Height();
    if (pressed)
        c.VerticalGradient(0, 0, w, h, RGB(190, 206, 194), RGB(214, 226, 216));
    else
        c.VerticalGradient(0, 0, w, h, RGB(255, 253, 248), kWallDark);
    const COLORREF light = pressed ? kSageDark : RGB(255, 255, 255);
    const COLORREF dark = pressed ? RGB(255, 255, 255) : RGB(150, 142, 128);
    c.Line(0, 0, w - 1, 0, light);
    c.Line(0, 0, 0, h - 1, light);
    c.Line(w - 1, 0, w - 1, h, dark);
    c.Line(0, h - 1, w, h - 1, dark);
    if (pressed) {
        c.Line(1, 1, w - 2, 1, kSageDark);
        c.Line(1, 1, 1, h - 2, kSageDark);
    }
}

// A button drawn whole: the face and its glyph in the middle, one pixel lower and to the right
// while it is pressed.
std::string WriteButton(Output& out, const char* file, int w, int h, Glyph glyph, bool pressed) {
    Canvas c(w, h);
    DrawFace(c, pressed);
    const int side = std::min(w, h) * 3 / 4;
    const int shift = pressed ? 1 : 0;
    DrawGlyph(c, glyph, Grid{(w - side) / 2 + shift, (h - side) / 2 + shift, side},
              pressed ? kGreen : kInk);
    return c.Save(out.Path(file), file);
}

// A glyph on the face colour of a plain button, for the buttons that keep their captions.
std::string WriteButtonPicture(Output& out, const char* file, int side, Glyph glyph) {
    Canvas c(side, side);
    c.Box(0, 0, side, side, kWall, kWall);
    DrawGlyph(c, glyph, Grid{0, 0, side}, kInk);
    return c.Save(out.Path(file), file);
}

// The band over the work space: warm wall colour darkening to the right, a green rule under it.
std::string WriteTopBand(Output& out, const char* file, int w, COLORREF from, COLORREF to) {
    constexpr int kHeight = 47;
    Canvas c(w, kHeight);
    c.HorizontalGradient(0, 0, w, kHeight, from, to);
    c.Box(0, kHeight - 3, w, kHeight, kSage, kSage);
    c.Line(0, kHeight - 1, w, kHeight - 1, kSageDark);
    return c.Save(out.Path(file), file);
}

// The top right corner: the program's name beside a small base unit.
std::string WriteTopLogo(Output& out, const char* file) {
    constexpr int kWidth = 260, kHeight = 47;
    Canvas c(kWidth, kHeight);
    c.HorizontalGradient(0, 0, kWidth, kHeight, kWallDark, kWall);
    c.Box(0, kHeight - 3, kWidth, kHeight, kSage, kSage);
    c.Line(0, kHeight - 1, kWidth, kHeight - 1, kSageDark);
    DrawGlyph(c, Glyph::Cabinets, Grid{24, 6, 32}, kGreen);
    c.Text(150, 9, "Dovrelia", 24, true, false, kGreen);
    return c.Save(out.Path(file), file);
}

// A tall background for the column right of the work space, lighter at the top.
std::string WriteColumn(Output& out, const char* file, int w, COLORREF top, COLORREF bottom) {
    constexpr int kHeight = 900;
    Canvas c(w, kHeight);
    c.VerticalGradient(0, 0, w, kHeight, top, bottom);
    if (w > 8) c.Line(0, 0, 0, kHeight, kSage);
    return c.Save(out.Path(file), file);
}

// The band under the work space, behind the attribute panels, with a rule along its top.
std::string WriteBottomBand(Output& out, const char* file, int w, COLORREF from, COLORREF to) {
    constexpr int kHeight = 160;
    Canvas c(w, kHeight);
    c.VerticalGradient(0, 0, w, kHeight, from, to);
    c.Box(0, 0, w, 2, kSage, kSage);
    return c.Save(out.Path(file), file);
}

// A catalogue tab: raised and light while its catalogue is shown, flat and darker otherwise.
std::string WriteTab(Output& out, const char* file, bool on) {
    constexpr int kWidth = 120, kHeight = 20;
    Canvas c(kWidth, kHeight);
    c.Box(0, 0, kWidth, kHeight, kWall, kWall);
    if (on) {
        c.Round(1, 1, kWidth - 1, kHeight + 6, 8, kPaper, kSageDark);
        c.Box(2, 2, kWidth - 2, 4, kSage, kSage);
    } else {
        c.Round(3, 4, kWidth - 3, kHeight + 6, 8, kWallDark, RGB(180, 170, 156));
    }
    c.Line(0, kHeight - 1, kWidth, kHeight - 1, kSageDark);
    return c.Save(out.Path(file), file);
}

std::string WriteIcon(Output& out, const char* file) {
    constexpr int kSide = 32;
    Canvas c(kSide, kSide);
    c.Box(0, 0, kSide, kSide, kWall, kWall);
    c.Round(0, 0, kSide, kSide, 10, kGreen, kGreen);
    DrawGlyph(c, Glyph::Cabinets, Grid{3, 3, 26}, kInk);
    return c.Save(out.Path(file), file);
}

// Every picture with its key. The step buttons of the "0" style are 52 x 40 pixels (780 x 600
// twips), the 3D turning buttons 40 x 20 and 20 x 40; the pictures of the "2" style sit on the
// buttons beside their captions. The ten background pictures come first, in the order the
// window loads them.
struct WindowPicture {
    const char* key;
    const char* file;
    std::string (*write)(Output&, const char* file);
};

template <Glyph G, bool Pressed> std::string StepButton(Output& out, const char* file) {
    return WriteButton(out, file, 52, 40, G, Pressed);
}
template <Glyph G> std::string TurnButton(Output& out, const char* file) {
    const bool across = G == Glyph::Left || G == Glyph::Right;
    return WriteButton(out, file, across ? 40 : 20, across ? 20 : 40, G, false);
}
template <Glyph G> std::string ButtonPicture(Output& out, const char* file) {
    const bool arrow = G == Glyph::Left || G == Glyph::Right || G == Glyph::Up || G == Glyph::Down;
    return WriteButtonPicture(out, file, arrow ? 16 : 24, G);
}

constexpr WindowPicture kWindowPictures[] = {
    {"LeftTopImage", "bg_lefttop.bmp",
     [](Output& o, const char* f) { return WriteTopBand(o, f, 1000, RGB(226, 234, 226), kWall); }},
    {"RightTopImage", "bg_righttop.bmp",
     [](Output& o, const char* f) { return WriteTopBand(o, f, 400, kWall, kWallDark); }},
    {"RightTopLogo", "bg_logo.bmp", WriteTopLogo},
    {"RightImage", "bg_right.bmp",
     [](Output& o, const char* f) { return WriteColumn(o, f, 260, kWall, kWallDark); }},
    {"RightImagePers", "bg_right_pers.bmp",
     [](Output& o, const char* f) {
         return WriteColumn(o, f, 260, RGB(226, 230, 234), RGB(190, 198, 206));
     }},
    {"RightImageArticles", "bg_right_articles.bmp",
     [](Output& o, const char* f) { return WriteColumn(o, f, 260, kPaper, kWall); }},
    {"RightBottomImage", "bg_rightbottom.bmp",
     [](Output& o, const char* f) { return WriteBottomBand(o, f, 260, kWall, kWallDark); }},
    {"LeftBottomImage", "bg_leftbottom.bmp",
     [](Output& o, const char* f) { return WriteBottomBand(o, f, 1000, kWall, kWallDark); }},
    {"LeftBottomImageExpanded", "bg_leftbottom_wide.bmp",
     [](Output& o, const char* f) { return WriteBottomBand(o, f, 1300, kWall, kWallDark); }},
    {"LeftImage", "bg_left.bmp",
     [](Output& o, const char* f) { return WriteColumn(o, f, 3, kSage, kSageDark); }},
    {"RightBottomImageCabinets", "bg_rightbottom_cabinets.bmp",
     [](Output& o, const char* f) {
         return WriteBottomBand(o, f, 260, RGB(232, 238, 232), RGB(206, 218, 208));
     }},
    {"RightBottomImagePers", "bg_rightbottom_pers.bmp",
     [](Output& o, const char* f) {
         return WriteBottomBand(o, f, 260, RGB(214, 220, 226), RGB(190, 198, 206));
     }},
    {"RoomImage", "step_room.bmp", StepButton<Glyph::Room, false>},
    {"RoomImageDown", "step_room_down.bmp", StepButton<Glyph::Room, true>},
    {"ModelsImage", "step_models.bmp", StepButton<Glyph::Models, false>},
    {"ModelsImageDown", "step_models_down.bmp", StepButton<Glyph::Models, true>},
    {"CabinetsImage", "step_cabinets.bmp", StepButton<Glyph::Cabinets, false>},
    {"CabinetsImageDown", "step_cabinets_down.bmp", StepButton<Glyph::Cabinets, true>},
    {"PersImage", "step_pers.bmp", StepButton<Glyph::Pers, false>},
    {"PersImageDown", "step_pers_down.bmp", StepButton<Glyph::Pers, true>},
    {"ArticlesImage", "step_articles.bmp", StepButton<Glyph::Articles, false>},
    {"ArticlesImageDown", "step_articles_down.bmp", StepButton<Glyph::Articles, true>},
    {"SaveImage", "button_save.bmp", StepButton<Glyph::Save, false>},
    {"PrintImage", "button_print.bmp", StepButton<Glyph::Print, false>},
    {"TransferImage", "button_transfer.bmp", StepButton<Glyph::Transfer, false>},
    {"PersLeftImage", "turn_left.bmp", TurnButton<Glyph::Left>},
    {"PersRightImage", "turn_right.bmp", TurnButton<Glyph::Right>},
    {"PersTopImage", "turn_up.bmp", TurnButton<Glyph::Up>},
    {"PersBottomImage", "turn_down.bmp", TurnButton<Glyph::Down>},
    {"RoomButtonPicture", "picture_room.bmp", ButtonPicture<Glyph::Room>},
    {"ModelsButtonPicture", "picture_models.bmp", ButtonPicture<Glyph::Models>},
    {"CabinetsButtonPicture", "picture_cabinets.bmp", ButtonPicture<Glyph::Cabinets>},
    {"PersButtonPicture", "picture_pers.bmp", ButtonPicture<Glyph::Pers>},
    {"ArticlesButtonPicture", "picture_articles.bmp", ButtonPicture<Glyph::Articles>},
    {"SaveButtonPicture", "picture_save.bmp", ButtonPicture<Glyph::Save>},
    {"PrintButtonPicture", "picture_print.bmp", ButtonPicture<Glyph::Print>},
    {"TransferButtonPicture", "picture_transfer.bmp", ButtonPicture<Glyph::Transfer>},
    {"PersLeftButtonPicture", "picture_left.bmp", ButtonPicture<Glyph::Left>},
    {"PersRightButtonPicture", "picture_right.bmp", ButtonPicture<Glyph::Right>},
    {"PersTopButtonPicture", "picture_up.bmp", ButtonPicture<Glyph::Up>},
    {"PersBottomButtonPicture", "picture_down.bmp", ButtonPicture<Glyph::Down>},
    {"CabinetsCatOnPicture", "tab_cabinets_on.bmp",
     [](Output& o, const char* f) { return WriteTab(o, f, true); }},
    {"CabinetsCatOffPicture", "tab_cabinets_off.bmp",
     [](Output& o, const char* f) { return WriteTab(o, f, false); }},
    {"AppCatOnPicture", "tab_appliances_on.bmp",
     [](Output& o, const char* f) { return WriteTab(o, f, true); }},
    {"AppCatOffPicture", "tab_appliances_off.bmp",
     [](Output& o, const char* f) { return WriteTab(o, f, false); }},
    {"Icon", "icon.bmp", WriteIcon},
};

} // namespace

std::string WriteWindowPictures(Output& out) {
    const std::string ini = out.Path(kDesktopIniFile);
    for (const WindowPicture& p : kWindowPictures) {
        std::string error = p.write(out, p.file);
        if (!error.empty()) return error;
        if (!WritePrivateProfileStringA("Application", p.key, p.file, ini.c_str()))
            return std::string(kDesktopIniFile) + ": [Application] " + p.key +
                   " could not be written";
    }
    return {};
}

} // namespace demo
