// The figures of the automatic dimension chains as the plan and the elevations draw them, read
// from the exported drawings: kitchens built through the calls the desktop makes (a U, an L, a
// galley and a room of four walls, their walls laid either way round, on the plan's origin and
// away from it; DEMO and DEMO2; the thin and the thick worktop range). What a fitter reads: the
// room's inside sizes, every figure once, the heights of what is drawn, extension lines that
// leave the figures of the chains inside them readable, a span for every window and appliance.
#include "tests/engine/model/view/draw_test_util.h"
#include "tests/support/exports_session.h"
#include "tests/support/room_walls.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/catalogue.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The drops' work space, in pixels each way: a pixel is well under a millimetre of the room.
constexpr int kFigureDropImage = 20000;

// A text of an exported view: what it says, where the metafile writes it (the view's units)
// and the box its font gives it, turned as it is written.
struct DrawnText {
    std::string text;
    int x = 0, y = 0;
    int height = 0;     // the font's height
    int width = 0;      // the font's character width
    int escapement = 0; // tenths of a degree
};

// The box a text covers: the metafile's y goes up as the scene's, the escapement turns
// counter-clockwise from x and the glyphs stand on the left of their baseline.
struct TextArea {
    double x0, y0, x1, y1;
};
TextArea AreaOf(const DrawnText& t) {
    const double e = t.escapement / 10.0 * M_PI / 180.0;
    const double ux = std::cos(e), uy = std::sin(e);
    const double length = double(t.width ? t.width : t.height * 0.4) * double(t.text.size());
    const double up = t.height * 0.7;
    const double xs[4] = {0, length * ux, length * ux - up * uy, -up * uy};
    const double ys[4] = {0, length * uy, length * uy + up * ux, up * ux};
    return {t.x + *std::min_element(xs, xs + 4), t.y + *std::min_element(ys, ys + 4),
            t.x + *std::max_element(xs, xs + 4), t.y + *std::max_element(ys, ys + 4)};
}
bool Overlap(const TextArea& a, const TextArea& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > 1 &&
           std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > 1;
}

// A line of an exported view.
struct DrawnLine {
    POINT2D a, b;
};

struct Drawing {
    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;
};

std::string Describe(const std::vector<DrawnText>& texts) {
    std::string out;
    for (const DrawnText& t : texts)
        out += " " + t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y);
    return out;
}

bool IsNumber(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

enum FigureSide { kTopWall, kRightWall, kBottomWall, kLeftWall };
constexpr const char* kFigureSideNames[4] = {"top", "right", "bottom", "left"};

class ChainFigures : public testsupport::DemoExportsSession<::testing::Test> {
  protected:
    void SetUp() override {
        testsupport::DemoExportsSession<::testing::Test>::SetUp();
        folder_ = testsupport::MakeTestFolder("chain-figures");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        testsupport::DemoExportsSession<::testing::Test>::TearDown();
    }

    // The room of a template, its walls laid again as stored (clockwise) or the other way round
    // and moved by (dx, dy) on the plan; its openings go with the walls taken away.
    void Room(const std::string& name, bool clockwise, int32_t dx, int32_t dy) {
        ASSERT_EQ(SF1000(id_, copy_.Path(name).c_str()), 1) << name;
        UseSessionScene();
        ASSERT_TRUE(testsupport::LayWallsAgain(id_, s, clockwise, dx, dy));
        shift_ = {dx, dy};
        lone_ = -1;
    }
    // A room of one wall, on that side of the template's room: the wall alone tells no side of
    // the room, the template does.
    void LoneRoom(const std::string& name, FigureSide side, bool clockwise, int32_t dx,
                  int32_t dy) {
        ASSERT_NO_FATAL_FAILURE(Room(name, clockwise, dx, dy));
        ASSERT_EQ(testsupport::LiveWalls(s).size(), 1u) << name;
        lone_ = side;
    }
    // The walls' box on the plan.
    RECT2D WallsBox() const {
        RECT2D all{};
        bool first = true;
        for (int w : testsupport::LiveWalls(s)) {
            const RECT2D b = testsupport::FootprintBoxOf(s, w);
            if (first) all = b;
            all.xmin = std::min(all.xmin, b.xmin);
            all.ymin = std::min(all.ymin, b.ymin);
            all.xmax = std::max(all.xmax, b.xmax);
            all.ymax = std::max(all.ymax, b.ymax);
            first = false;
        }
        return all;
    }
    FigureSide SideOf(int rank) const {
        if (lone_ >= 0) return FigureSide(lone_);
        const RECT2D b = testsupport::FootprintBoxOf(s, rank), all = WallsBox();
        const int64_t cx = (int64_t(b.xmin) + b.xmax) / 2, cy = (int64_t(b.ymin) + b.ymax) / 2;
        const int64_t mx = (int64_t(all.xmin) + all.xmax) / 2,
                      my = (int64_t(all.ymin) + all.ymax) / 2;
        if (b.xmax - b.xmin > b.ymax - b.ymin) return cy > my ? kTopWall : kBottomWall;
        return cx > mx ? kRightWall : kLeftWall;
    }
    // The room's inside: up to the face of each wall that looks into the room, up to the walls'
    // box on the sides without a wall.
    RECT2D Inside() const {
        static_assert(int(kTopWall) == testsupport::kTopSide &&
                      int(kRightWall) == testsupport::kRightSide &&
                      int(kBottomWall) == testsupport::kBottomSide &&
                      int(kLeftWall) == testsupport::kLeftSide);
        // A room of one wall reaches over the template's room, moved as the wall was.
        const RECT2D room{-s->room.x / 2 + shift_.dx, -s->room.y / 2 + shift_.dy,
                          s->room.x / 2 + shift_.dx, s->room.y / 2 + shift_.dy};
        return testsupport::InsideUpToWallFaces(
            s, lone_ >= 0 ? room : WallsBox(),
            [this](int w, const RECT2D&) { return int(SideOf(w)); });
    }
    int WallOn(FigureSide side) const {
        for (int w : testsupport::LiveWalls(s))
            if (SideOf(w) == side) return w;
        return -1;
    }
    // The length of a side's wall face in the room.
    int32_t Face(FigureSide side) const {
        const RECT2D r = Inside();
        return side == kTopWall || side == kBottomWall ? r.xmax - r.xmin : r.ymax - r.ymin;
    }

    // An article dropped against the wall of a side, its left end `along` millimetres from the
    // inside corner at the wall's left as one faces the wall from the room, its back on the face.
    int32_t DropAgainst(FigureSide side, const char* catalogue, const char* reference,
                        int32_t along, int32_t width) {
        const RECT2D r = Inside();
        int32_t x = 0, y = 0;
        double angle = 0;
        switch (side) {
        case kTopWall:
            x = r.xmax - along - width;
            y = r.ymax;
            angle = 180;
            break;
        case kBottomWall:
            x = r.xmin + along;
            y = r.ymin;
            angle = 0;
            break;
        case kLeftWall:
            x = r.xmin;
            y = r.ymax - along - width;
            angle = -90;
            break;
        case kRightWall:
            x = r.xmax;
            y = r.ymin + along;
            angle = 90;
            break;
        }
        // Put points at the unit's right end for the walls seen the other way on the plan.
        if (side == kTopWall) x += width;
        if (side == kLeftWall) y += width;
        return DropOnPixel(kFigureDropImage, catalogue, reference, x, y, angle);
    }
    // A window of PIECE.CAT (800 wide) in the wall of a side, its left side `along` from the
    // inside corner at the wall's left seen from the room.
    int32_t WindowIn(FigureSide side, int32_t along) {
        const RECT2D r = Inside();
        const int w = WallOn(side);
        if (w < 0) return -1;
        const double angle = s->UseObject(w)->angle;
        const double ux = std::cos(angle), uy = std::sin(angle);
        // The window's two sides on the face, seen from the room left to right.
        double lx = 0, ly = 0, rx = 0, ry = 0;
        switch (side) {
        case kTopWall:
            lx = r.xmax - along, ly = r.ymax, rx = lx - 800, ry = ly;
            break;
        case kBottomWall:
            lx = r.xmin + along, ly = r.ymin, rx = lx + 800, ry = ly;
            break;
        case kLeftWall:
            lx = r.xmin, ly = r.ymax - along, rx = lx, ry = ly - 800;
            break;
        case kRightWall:
            lx = r.xmax, ly = r.ymin + along, rx = lx, ry = ly + 800;
            break;
        }
        // Put at the side the wall runs from.
        const bool leftFirst = (rx - lx) * ux + (ry - ly) * uy > 0;
        const double px = leftFirst ? lx : rx, py = leftFirst ? ly : ry;
        return SE1012(id_, "PIECE", "FE080", 0, -1, -1, -1, int32_t(std::lround(px)),
                      int32_t(std::lround(py)), 1000, 0, angle * 180 / M_PI, 0, 0, 0);
    }

    // The figures and lines of the current view as the desktop shows it, read from its
    // metafile.
    Drawing Draw(const std::string& name) {
        const std::string file = folder_ + "/" + name + ".wmf";
        EXPECT_EQ(SF1005(id_, platform::EnginePath(file).c_str(), 1000, 800, "", 0, -1, 1), 1);
        const std::vector<uint8_t> bytes = testsupport::ReadHostBytes(file);
        Drawing out;
        if (bytes.size() <= 22) return out;
        int height = 0, width = 0, escapement = 0;
        for (const drawtest::WmfRecord& r :
             drawtest::Records(std::vector<uint8_t>(bytes.begin() + 22, bytes.end()))) {
            if (r.function == META_CREATEFONTINDIRECT && r.params.size() > 2) {
                height = std::abs(r.params[0]);
                width = std::abs(r.params[1]);
                escapement = r.params[2];
            } else if (r.function == META_TEXTOUT) {
                const POINT2D at = drawtest::TextPos(r);
                out.texts.push_back(
                    {drawtest::TextOf(r), int(at.x), int(at.y), height, width, escapement});
            } else if (r.function == META_POLYLINE) {
                const drawtest::Points p = drawtest::PointsOf(r);
                for (size_t i = 0; i + 1 < p.size(); ++i)
                    out.lines.push_back({p[i], p[i + 1]});
            }
        }
        return out;
    }
    Drawing Plan(const std::string& name) {
        EXPECT_EQ(SV0000(id_, 0), 1);
        EXPECT_EQ(SZ1005(id_), 1);
        return Draw(name);
    }
    Drawing Elevation(int wall, const std::string& name) {
        s->SelectAllObjects(kObjSelected, 0);
        EXPECT_GE(SO1018(id_, s->GetObjectIdFromRank(wall), 0), 0);
        EXPECT_EQ(SV0000(id_, 2), 1);
        EXPECT_EQ(SZ1005(id_), 1);
        return Draw(name);
    }
    void DimensionsOn() {
        ASSERT_EQ(SS0004(id_, 0, "1"), 1);
        ASSERT_EQ(SS0004(id_, 1, "1"), 1);
    }

    // The wall whose face in the room is the longest: the one a run is laid on.
    int Longest() const {
        int best = -1;
        for (int w : testsupport::LiveWalls(s))
            if (best < 0 || Face(SideOf(w)) > Face(SideOf(best))) best = w;
        return best;
    }

    std::string folder_;
    // How far the room was moved on the plan; the side of its one wall (-1: it has more).
    struct {
        int32_t dx = 0, dy = 0;
    } shift_;
    int lone_ = -1;
};

struct FigureKitchen {
    const char* room;
    const char* name;
};
constexpr FigureKitchen kFigureKitchens[] = {{"0111.SCN", "U"},
                                              {"1101.SCN", "U"},
                                              {"1001.SCN", "L"},
                                              {"1010.SCN", "galley"},
                                              {"1111.SCN", "room of four walls"}};
struct Shift {
    int32_t dx, dy;
};
constexpr Shift kShifts[] = {{0, 0}, {20000, 15000}, {-3000, 0}};

// Whether a figure stands past the face of a side's wall, out of the room, given whether it
// lies along the top and bottom walls or along the left and right ones.
bool PastSide(const DrawnText& t, const RECT2D& inside, FigureSide side, bool alongX,
              bool alongY) {
    switch (side) {
    case kTopWall:
        return alongX && t.y > inside.ymax;
    case kBottomWall:
        return alongX && t.y < inside.ymin;
    case kLeftWall:
        return alongY && t.x < inside.xmin;
    case kRightWall:
        return alongY && t.x > inside.xmax;
    }
    return false;
}

// The plan's figures beside the wall of a side: past its face in the room, along the face.
std::vector<DrawnText> FiguresBeside(const std::vector<DrawnText>& texts, const RECT2D& inside,
                                     FigureSide side) {
    std::vector<DrawnText> out;
    for (const DrawnText& t : texts) {
        if (!IsNumber(t.text)) continue;
        const bool alongX = t.x > inside.xmin && t.x < inside.xmax;
        const bool alongY = t.y > inside.ymin && t.y < inside.ymax;
        if (PastSide(t, inside, side, alongX, alongY)) out.push_back(t);
    }
    return out;
}

// In plan every wall's chains read the room's inside, whichever way its walls were laid and
// wherever the room lies: beside each wall, outside the room, the run's figures (700 from the
// corner, the units' 600 and 300, the rest of the face) and the face's whole length, each
// written once, the overall figure over the middle of the face.
TEST_F(ChainFigures, PlanFiguresReadTheRoomsInsideSizesOnce) {
    for (const FigureKitchen& k : kFigureKitchens) {
        for (const bool clockwise : {true, false}) {
            for (const Shift& shift : kShifts) {
                SCOPED_TRACE(std::string(k.name) + " on " + k.room +
                             (clockwise ? ", walls clockwise" : ", walls counter-clockwise") +
                             ", moved by " + std::to_string(shift.dx) + "," +
                             std::to_string(shift.dy));
                ASSERT_NO_FATAL_FAILURE(Room(k.room, clockwise, shift.dx, shift.dy));
                std::vector<FigureSide> sides;
                for (int w : testsupport::LiveWalls(s))
                    sides.push_back(SideOf(w));
                for (const FigureSide side : sides) {
                    ASSERT_GE(DropAgainst(side, "DEMO", "MB1P060", 700, 600), 0);
                    ASSERT_GE(DropAgainst(side, "DEMO", "MB1P030", 1300, 300), 0);
                }
                ASSERT_NO_FATAL_FAILURE(DimensionsOn());
                const RECT2D inside = Inside();
                const Drawing plan = Plan("plan");
                for (const FigureSide side : sides) {
                    SCOPED_TRACE(std::string("beside the ") + kFigureSideNames[side] + " wall");
                    const int32_t face = Face(side);
                    const std::vector<DrawnText> beside = FiguresBeside(plan.texts, inside, side);
                    std::vector<std::string> got;
                    for (const DrawnText& t : beside)
                        got.push_back(t.text);
                    std::vector<std::string> want = {"700", "600", "300",
                                                     std::to_string(face - 1600),
                                                     std::to_string(face)};
                    std::sort(got.begin(), got.end());
                    std::sort(want.begin(), want.end());
                    EXPECT_EQ(got, want) << "drawn:" << Describe(beside);
                    for (const DrawnText& t : beside) {
                        if (t.text != std::to_string(face)) continue;
                        const bool across = side == kTopWall || side == kBottomWall;
                        const double middle = across ? (double(inside.xmin) + inside.xmax) / 2
                                                     : (double(inside.ymin) + inside.ymax) / 2;
                        EXPECT_NEAR(across ? t.x : t.y, middle, 300)
                            << "the overall figure off the face's middle";
                    }
                }
            }
        }
    }
}

struct Range {
    const char* reference; // the worktop laid along the runs
    const char* top;       // the height of its top: the base units' 820 and its thickness
    const char* notTop;    // the other range's top, which must not be read
};
constexpr Range kRanges[] = {{"PT120", "858", "880"}, {"PE120", "880", "858"}};

constexpr FigureKitchen kRunKitchens[] = {
    {"0111.SCN", "U"}, {"1001.SCN", "L"}, {"1010.SCN", "galley"}};

// The row of figures written along x (escapement 0) lowest in the view (the chain along the
// floor) or highest (the one overhead), from left to right.
std::vector<DrawnText> Row(const std::vector<DrawnText>& texts, bool low) {
    std::vector<DrawnText> numbers;
    for (const DrawnText& t : texts)
        if (IsNumber(t.text) && t.escapement == 0) numbers.push_back(t);
    if (numbers.empty()) return {};
    // The row along the floor is the lowest, the one overhead the highest.
    int edge = numbers.front().y;
    for (const DrawnText& t : numbers)
        edge = low ? std::min(edge, t.y) : std::max(edge, t.y);
    std::vector<DrawnText> out;
    for (const DrawnText& t : numbers)
        if (std::abs(t.y - edge) <= t.height) out.push_back(t);
    std::sort(out.begin(), out.end(), [](const DrawnText& a, const DrawnText& b) { return a.x < b.x; });
    return out;
}

bool Holds(const std::vector<DrawnText>& texts, const std::string& text) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const DrawnText& t) { return t.text == text; });
}

// A run laid along the longest wall of a U, an L and a galley, walls either way, on either
// worktop range, seen in its elevation: from the corner at its left, a base unit of 600 at
// 700, DEMO's fridge, a base unit of 300 and DEMO2's integrated dishwasher at the run's end
// (2,200 to 2,800); a wall unit over the first unit and a window lined up with the wall
// unit's side (1,300 to 2,100); the worktops laid. The height chains read the heights of what
// is drawn: the plinth's 100, the carcass's 820, the worktop's top of the range laid (never the
// other's), the wall unit's 1,440 and 2,160, the fridge's 1,880 and the window's sill and head;
// no two figures of the elevation are printed over each other; along the floor the dishwasher
// has its span (600 then the rest of the face, not the rest from the 300's end); overhead the
// window has its 800. In plan the window lined up with the wall unit has its span in the
// wall's high chain.
TEST_F(ChainFigures, ElevationChainsReadWhatIsDrawnOnEitherRange) {
    for (const FigureKitchen& k : kRunKitchens) {
        for (const bool clockwise : {true, false}) {
            for (const Range& range : kRanges) {
                SCOPED_TRACE(std::string(k.name) + " on " + k.room +
                             (clockwise ? ", walls clockwise, " : ", walls counter-clockwise, ") +
                             range.reference);
                ASSERT_NO_FATAL_FAILURE(Room(k.room, clockwise, 0, 0));
                const int longest = Longest();
                ASSERT_GE(longest, 0);
                const FigureSide side = SideOf(longest);
                const int32_t face = Face(side);
                ASSERT_GE(face, 3000);
                const int32_t wallId = s->GetObjectIdFromRank(longest);
                ASSERT_GE(DropAgainst(side, "DEMO", "MB1P060", 700, 600), 0);
                ASSERT_GE(DropAgainst(side, "DEMO", "FRIGO", 1300, 600), 0);
                ASSERT_GE(DropAgainst(side, "DEMO", "MB1P030", 1900, 300), 0);
                ASSERT_GE(DropAgainst(side, "DEMO2", "NLV", 2200, 600), 0);
                ASSERT_GE(DropAgainst(side, "DEMO", "MH1P060", 700, 600), 0);
                ASSERT_GE(WindowIn(side, 1300), 0);
                ASSERT_EQ(SE1013(id_, "DEMO", range.reference, "0", 1), 1);
                ASSERT_NO_FATAL_FAILURE(DimensionsOn());

                const RECT2D inside = Inside();
                const std::vector<DrawnText> plan =
                    FiguresBeside(Plan("plan").texts, inside, side);
                EXPECT_TRUE(Holds(plan, "800") && Holds(plan, std::to_string(face - 2100)))
                    << "no span for the window in plan:" << Describe(plan);

                const Drawing elevation = Elevation(s->GetObjectRankFromId(wallId), "elevation");
                const std::vector<DrawnText>& texts = elevation.texts;
                for (const char* height :
                     {"100", "820", range.top, "1000", "1440", "1880", "2100", "2160"})
                    EXPECT_TRUE(Holds(texts, height))
                        << "no height " << height << ":" << Describe(texts);
                EXPECT_FALSE(Holds(texts, range.notTop)) << Describe(texts);
                for (size_t i = 0; i < texts.size(); ++i)
                    for (size_t j = i + 1; j < texts.size(); ++j)
                        EXPECT_FALSE(Overlap(AreaOf(texts[i]), AreaOf(texts[j])))
                            << "\"" << texts[i].text << "\" at " << texts[i].x << ","
                            << texts[i].y << " printed over \"" << texts[j].text << "\" at "
                            << texts[j].x << "," << texts[j].y;
                const std::vector<DrawnText> floor = Row(texts, true);
                EXPECT_TRUE(Holds(floor, std::to_string(face - 2800)) &&
                            std::count_if(floor.begin(), floor.end(),
                                          [](const DrawnText& t) { return t.text == "600"; }) >= 3)
                    << "along the floor:" << Describe(floor);
                const std::vector<DrawnText> overhead = Row(texts, false);
                EXPECT_TRUE(Holds(overhead, "800")) << "overhead:" << Describe(overhead);
            }
        }
    }
}

// In plan, chains stand one beyond the other off each wall: the run's chain nearest the wall,
// then the wall units' and window's, then the wall's whole length. The extension lines of the
// outer chains, which run back to the wall, never strike through a figure of the chains they
// cross: no line of the drawing runs through the box of a figure but its own chain's.
TEST_F(ChainFigures, ExtensionLinesLeaveTheInnerChainsFiguresClear) {
    for (const FigureKitchen& k : kRunKitchens) {
        for (const bool clockwise : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + " on " + k.room +
                         (clockwise ? ", walls clockwise" : ", walls counter-clockwise"));
            ASSERT_NO_FATAL_FAILURE(Room(k.room, clockwise, 0, 0));
            std::vector<FigureSide> sides;
            for (int w : testsupport::LiveWalls(s))
                sides.push_back(SideOf(w));
            for (const FigureSide side : sides) {
                ASSERT_GE(DropAgainst(side, "DEMO", "MB1P060", 700, 600), 0);
                ASSERT_GE(DropAgainst(side, "DEMO", "MB1P030", 1300, 300), 0);
                ASSERT_GE(DropAgainst(side, "DEMO", "MH1P060", 900, 600), 0);
            }
            ASSERT_NO_FATAL_FAILURE(DimensionsOn());
            const Drawing plan = Plan("plan");
            int figures = 0;
            for (const DrawnText& t : plan.texts) {
                if (!IsNumber(t.text)) continue;
                ++figures;
                TextArea a = AreaOf(t);
                // A hair inside the box: a line along its edge does not strike it through.
                a.x0 += 2, a.y0 += 2, a.x1 -= 2, a.y1 -= 2;
                for (const DrawnLine& l : plan.lines) {
                    // Lines across the figure's writing: extension lines.
                    const bool vertical = l.a.x == l.b.x, horizontal = l.a.y == l.b.y;
                    const bool across = t.escapement == 0 ? vertical : horizontal;
                    if (!across) continue;
                    const double at = vertical ? l.a.x : l.a.y;
                    const double lo = vertical ? std::min(l.a.y, l.b.y) : std::min(l.a.x, l.b.x);
                    const double hi = vertical ? std::max(l.a.y, l.b.y) : std::max(l.a.x, l.b.x);
                    const bool inAt = vertical ? at > a.x0 && at < a.x1 : at > a.y0 && at < a.y1;
                    const bool inSpan = vertical ? hi > a.y0 && lo < a.y1 : hi > a.x0 && lo < a.x1;
                    EXPECT_FALSE(inAt && inSpan)
                        << "a line from " << l.a.x << "," << l.a.y << " to " << l.b.x << ","
                        << l.b.y << " strikes through \"" << t.text << "\" at " << t.x << ","
                        << t.y;
                }
            }
            EXPECT_GE(figures, 3 * int(sides.size()));
        }
    }
}

// The figures of a wall's chains in plan: outside the room past the wall's face, written along
// the wall (those moved past a chain's end included).
std::vector<DrawnText> ChainFiguresOf(const std::vector<DrawnText>& texts, const RECT2D& inside,
                                      FigureSide side) {
    std::vector<DrawnText> out;
    for (const DrawnText& t : texts) {
        if (!IsNumber(t.text)) continue;
        const bool alongX = t.escapement % 1800 == 0;
        if (PastSide(t, inside, side, alongX, !alongX)) out.push_back(t);
    }
    return out;
}

// An L or a U whose run along the bottom wall ends in the corner of the right wall, and a run
// up the right wall from the corner unit's side, the worktops laid after each drop on either
// range, the run up the wall flush with the corner unit's side or dropped a few centimetres off
// it: the chains of both walls, as the plan prints them, read what stands against the wall and
// nothing else: from the corner to the first unit, each unit's width once, the rest of the face
// and the face's whole length, no two figures over each other. Where the worktop running through
// the corner ends along the other leg's wall (inside the first unit of that leg, or a few
// millimetres off a unit's side) is no place of the chain: it would cut a unit's figure in two,
// or print a figure of a millimetre or two between its marks.
TEST_F(ChainFigures, TheChainsOfAnLsWallsReadEachUnitAgainstThemOnce) {
    struct Laid {
        const char* catalogue;
        const char* reference;
        int32_t width;
    };
    const Laid bottomRun[] = {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P060", 600}};
    const Laid rightRun[] = {{"DEMO", "MB1P060", 600}, {"DEMO2", "NLV", 600}, {"DEMO", "MB1P030", 300}};
    constexpr FigureKitchen kitchens[] = {
        {"1111.SCN", "L in a room of four walls"}, {"0111.SCN", "U"}, {"1101.SCN", "U"}};
    for (const FigureKitchen& k : kitchens)
        for (const char* range : {"PT120", "PE120"})
            for (const bool clockwise : {true, false})
                for (const int32_t first : {0, 20, 72})
                for (const Shift& shift : {kShifts[0], kShifts[1]}) {
                    SCOPED_TRACE(std::string(k.name) + " on " + k.room + ", " + range +
                                 (clockwise ? ", walls clockwise" : ", walls counter-clockwise") +
                                 ", moved by " + std::to_string(shift.dx) + "," +
                                 std::to_string(shift.dy) + ", the run up the wall dropped " +
                                 std::to_string(first) + " mm off the corner unit");
                    ASSERT_NO_FATAL_FAILURE(Room(k.room, clockwise, shift.dx, shift.dy));
                    ASSERT_EQ(CF0001(id_, "DEMO2.cat", ""), 1);
                    const RECT2D inside = Inside();
                    auto drop = [&](FigureSide side, const Laid& u, int32_t along) {
                        // The worktops taken away, the unit dropped, the worktops laid again.
                        SE1013(id_, "DEMO", range, "0", 0);
                        EXPECT_GE(DropAgainst(side, u.catalogue, u.reference, along, u.width), 0)
                            << u.reference;
                        EXPECT_EQ(SE1013(id_, "DEMO", range, "0", 1), 1);
                    };
                    const bool corner = WallOn(kBottomWall) >= 0;
                    int32_t along = Face(kBottomWall) - 1800;
                    if (corner)
                        for (const Laid& u : bottomRun) {
                            drop(kBottomWall, u, along);
                            along += u.width;
                        }
                    // From the corner unit's side (580 deep), or from the corner.
                    along = (corner ? 580 : 0) + first;
                    for (const Laid& u : rightRun) {
                        drop(kRightWall, u, along);
                        along += u.width;
                    }
                    ASSERT_NO_FATAL_FAILURE(DimensionsOn());
                    const Drawing plan = Plan("plan");
                    for (const FigureSide side : {kBottomWall, kRightWall}) {
                        if (WallOn(side) < 0) continue;
                        SCOPED_TRACE(std::string("beside the ") + kFigureSideNames[side] + " wall");
                        const bool alongX = side == kBottomWall;
                        // The places the chain must mark: the face's ends, and where each unit
                        // with its back against the wall's face begins and ends along it.
                        std::vector<int32_t> marks{alongX ? inside.xmin : inside.ymin,
                                                   alongX ? inside.xmax : inside.ymax};
                        for (int r = 0; r < s->GetObjectNb(); ++r) {
                            const OBJECT* o = s->UseObject(r);
                            if (o->kind != OBJTYPE_STANDARD || (o->state & kObjDeleted) ||
                                o->parent >= 0)
                                continue;
                            const RECT2D b = testsupport::FootprintBoxOf(s, r);
                            const double turn = alongX ? 0 : M_PI / 2;
                            if (std::abs(alongX ? b.ymin - inside.ymin : b.xmax - inside.xmax) > 2 ||
                                std::fabs(std::remainder(o->angle - turn, 2 * M_PI)) > 0.01)
                                continue;
                            marks.push_back(alongX ? b.xmin : b.ymin);
                            marks.push_back(alongX ? b.xmax : b.ymax);
                        }
                        std::sort(marks.begin(), marks.end());
                        std::vector<std::string> want{std::to_string(Face(side))};
                        for (size_t i = 0; i + 1 < marks.size(); ++i)
                            if (marks[i + 1] - marks[i] > 1)
                                want.push_back(std::to_string(marks[i + 1] - marks[i]));
                        const std::vector<DrawnText> beside = ChainFiguresOf(plan.texts, inside, side);
                        std::vector<std::string> got;
                        for (const DrawnText& t : beside)
                            got.push_back(t.text);
                        std::sort(got.begin(), got.end());
                        std::sort(want.begin(), want.end());
                        EXPECT_EQ(got, want) << "drawn:" << Describe(beside);
                        for (size_t i = 0; i < beside.size(); ++i)
                            for (size_t j = i + 1; j < beside.size(); ++j)
                                EXPECT_FALSE(Overlap(AreaOf(beside[i]), AreaOf(beside[j])))
                                    << "\"" << beside[i].text << "\" at " << beside[i].x << ","
                                    << beside[i].y << " over \"" << beside[j].text << "\" at "
                                    << beside[j].x << "," << beside[j].y;
                    }
                }
}

// How far a plan point stands out of the room past a side's wall line: along the side's
// outward normal, from the origin.
double OutOf(FigureSide side, double x, double y) {
    const testsupport::SideNormal& n = testsupport::kSideNormals[side];
    return -(n.nx * x + n.ny * y);
}

// In plan a wall's chains stand off its face outside the room, away from the units against it,
// whichever way the wall was laid and wherever the room lies: a lone wall (whose room only its
// units tell) as much as the walls of an L, a U, a galley or a room of four walls. The chains may
// be made before the units are put (the automatic dimensions shown on the empty room, the lone
// wall's room then taken to lie in front of it), or after. Every line of every chain (the plan
// outline of each automatic dimension the wall carries) lies out of the room, the dimension line
// past the wall's outer face, and every figure of the plan stands there too, never over the
// units.
TEST_F(ChainFigures, PlanChainsStandOutsideTheRoomAwayFromTheUnits) {
    struct Kitchen {
        const char* room;
        int lone; // the side of its one wall; -1 for a room of several walls
    };
    constexpr Kitchen kitchens[] = {{"0001.SCN", kLeftWall},  {"0010.SCN", kBottomWall},
                                    {"0100.SCN", kRightWall}, {"1000.SCN", kTopWall},
                                    {"1001.SCN", -1},         {"0111.SCN", -1},
                                    {"1010.SCN", -1},         {"1111.SCN", -1}};
    for (const Kitchen& k : kitchens)
        for (const bool clockwise : {true, false})
            for (const Shift& shift : kShifts)
                for (const bool shownFirst : {true, false}) {
                    SCOPED_TRACE(std::string(k.room) +
                                 (clockwise ? ", walls clockwise" : ", walls counter-clockwise") +
                                 ", moved by " + std::to_string(shift.dx) + "," +
                                 std::to_string(shift.dy) +
                                 (shownFirst ? ", chains shown before the units are put"
                                             : ", chains shown after the units"));
                    if (k.lone >= 0) {
                        ASSERT_NO_FATAL_FAILURE(
                            LoneRoom(k.room, FigureSide(k.lone), clockwise, shift.dx, shift.dy));
                    } else {
                        ASSERT_NO_FATAL_FAILURE(Room(k.room, clockwise, shift.dx, shift.dy));
                    }
                    if (shownFirst) {
                        ASSERT_NO_FATAL_FAILURE(DimensionsOn());
                        Plan("empty");
                    }
                    std::vector<FigureSide> sides;
                    for (int w : testsupport::LiveWalls(s))
                        sides.push_back(SideOf(w));
                    for (const FigureSide side : sides) {
                        ASSERT_GE(DropAgainst(side, "DEMO", "MB1P060", 700, 600), 0);
                        ASSERT_GE(DropAgainst(side, "DEMO", "MB1P030", 1300, 300), 0);
                    }
                    if (!shownFirst) {
                        ASSERT_NO_FATAL_FAILURE(DimensionsOn());
                    }
                    const RECT2D inside = Inside();
                    const Drawing plan = Plan("plan");
                    for (int w : testsupport::LiveWalls(s)) {
                        const FigureSide side = SideOf(w);
                        SCOPED_TRACE(std::string("the ") + kFigureSideNames[side] + " wall");
                        // The room's face of the wall and its outer face, out of the room.
                        const double face = side == kTopWall      ? inside.ymax
                                            : side == kBottomWall ? -inside.ymin
                                            : side == kRightWall  ? inside.xmax
                                                                  : -inside.xmin;
                        POINT2D g[4];
                        s->UseObject(w)->GetFootprint2D(g);
                        double outer = -1e18;
                        for (const POINT2D& p : g)
                            outer = std::max(outer, OutOf(side, p.x, p.y));
                        // The units stand in the room against the face.
                        for (int r = 0; r < s->GetObjectNb(); ++r) {
                            OBJECT* o = s->UseObject(r);
                            if (o->kind != OBJTYPE_STANDARD || (o->state & kObjDeleted)) continue;
                            POINT2D f[4];
                            o->GetFootprint2D(f);
                            for (const POINT2D& p : f) {
                                ASSERT_LE(OutOf(side, p.x, p.y), face + 1);
                            }
                        }
                        int chains = 0;
                        for (int r = 0; r < s->GetObjectNb(); ++r) {
                            const OBJECT* d = s->UseObject(r);
                            if (d->kind != OBJTYPE_LINEARDIMENSION || !(d->state & 0x200) ||
                                (d->state & (0x1000 | kObjDeleted)) ||
                                d->host != s->UseObject(w)->order)
                                continue;
                            ++chains;
                            int32_t n = 0;
                            const POINT2D* p = s->UseObjectPlanPoints(r, &n);
                            ASSERT_GT(n, 0);
                            double line = -1e18;
                            for (int q = 0; q < n; ++q) {
                                const double out = OutOf(side, p[q].x, p[q].y);
                                EXPECT_GE(out, face - 1)
                                    << "the chain of level " << d->value
                                    << " reaches into the room at " << p[q].x << "," << p[q].y;
                                line = std::max(line, out);
                            }
                            EXPECT_GT(line, outer) << "the chain of level " << d->value
                                                   << " does not stand off the wall's outer face";
                        }
                        EXPECT_GE(chains, 1) << "the wall shows no chain";
                    }
                    // Every figure of the plan stands outside the room, over no unit.
                    for (const DrawnText& t : plan.texts) {
                        if (!IsNumber(t.text)) continue;
                        EXPECT_FALSE(t.x > inside.xmin && t.x < inside.xmax && t.y > inside.ymin &&
                                     t.y < inside.ymax)
                            << "\"" << t.text << "\" written inside the room at " << t.x << ","
                            << t.y;
                    }
                }
}

} // namespace
