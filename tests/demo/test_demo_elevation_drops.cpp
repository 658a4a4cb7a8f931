// Articles dropped on a wall's elevation as the desktop drops them: the outline the desktop
// shows under the pointer (the engine's picture of the article, its middle on the pointer) is
// where the article lands, at the height it shows; and an article released a few millimetres
// beside a unit of its height along the wall is put flush against it, neither overlapping it
// nor leaving a sliver. Rooms with their walls as stored and laid counter-clockwise, away from
// the plan's origin, each wall of them.
#include "tests/demo/dropping_session.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/geometry/rect2d.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = demotest::kDropPixelsX;
constexpr int H = demotest::kDropPixelsY;

class ElevationDrops : public demotest::DroppingSession {
  protected:
    struct RoomCase {
        const char* room;
        bool counterClockwise;
        int dx, dy;
        std::vector<int> sides;
    };
    static std::vector<RoomCase> Rooms() {
        return {{"1111.SCN", false, 0, 0, {0, 1, 2, 3}},
                {"1111.SCN", true, 0, 0, {0, 1, 2, 3}},
                {"0110.SCN", false, 20000, 15000, {2}},
                {"0011.SCN", true, -3000, 0, {3}}};
    }
    static std::string Name(const RoomCase& c, int side) {
        return std::string(c.room) + (c.counterClockwise ? " laid counter-clockwise" : "") +
               " moved by (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) +
               "), the elevation of side " + std::to_string(side);
    }

    // Opens the room and shows the elevation of the wall on that side, as a click on the wall
    // does in the desktop; false when a step was refused.
    bool OpenElevation(const RoomCase& c, int side) {
        Open(c.room, c.counterClockwise, c.dx, c.dy, &x0_, &y0_, &x1_, &y1_);
        if (HasFatalFailure()) return false;
        const int32_t wall = WallOn(side);
        wall_ = wall;
        return wall >= 0 && SO1018(0, wall, 0) == 1 && SV0000(0, 2) == 1;
    }

    // The id of the wall on a side of the room opened: the one whose middle lies nearest to
    // the middle of that side's run.
    int32_t WallOn(int side) {
        const demotest::WallSide at = demotest::WallSideOf(side, x0_, y0_, x1_, y1_);
        const double length = side % 2 ? y1_ - y0_ : x1_ - x0_;
        const double mx = at.x + at.ux * length / 2, my = at.y + at.uy * length / 2;
        int32_t wall = -1;
        double nearest = 1e18;
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            OBJECT* w = Scene()->UseObject(r);
            if (w->kind != OBJTYPE_WALL || (w->state & kObjDeleted)) continue;
            POINT2D f[4];
            w->GetFootprint2D(f);
            double cx = 0, cy = 0;
            for (const POINT2D& p : f)
                cx += p.x / 4.0, cy += p.y / 4.0;
            if (std::hypot(cx - mx, cy - my) < nearest) {
                nearest = std::hypot(cx - mx, cy - my);
                wall = w->id;
            }
        }
        return wall;
    }

    // An object's footprint along the run on a side of the room opened (from the run's start
    // corner, its least and greatest) and its nearest point to that side's wall face.
    std::array<double, 3> AlongRun(int32_t id, int side) const {
        const Span s = SpanOf(id, demotest::WallSideOf(side, x0_, y0_, x1_, y1_));
        return {s.lo, s.hi, s.back};
    }

    // An object's top and bottom.
    std::array<int32_t, 2> TopBottom(int32_t id) {
        std::array<int32_t, 2> tb{0, 0};
        Scene()->GetObjectTopBottom(Scene()->GetObjectRankFromId(id), &tb[0], &tb[1]);
        return tb;
    }

    // An object's rectangle in the elevation, in the view's coordinates.
    RECT2D ViewRect(int32_t id) {
        RECT2D r{};
        Scene()->GetObjectRect2DInView(Scene()->GetObjectRankFromId(id), &r, 1);
        return r;
    }
    // The same in pixels of the work space: left, top, right, bottom.
    std::array<int, 4> PixelRect(int32_t id) {
        const RECT2D r = ViewRect(id);
        const int a = SE1020(0, W, H, r.xmin), b = SE1020(0, W, H, r.xmax);
        const int c = SE1021(0, W, H, r.ymin), d = SE1021(0, W, H, r.ymax);
        return {std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
    }

    // Drops an article on the elevation at a pixel, as the desktop does (its outline's angle,
    // its block's altitude, the collision push): its id.
    int32_t DropAtPixel(const char* reference, int px, int py) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!o.InitFromReference("DEMO", reference, 0, 0)) return -1;
        return SE1011(0, "DEMO", reference, 0, o.size.x, o.size.y, o.size.z, W, H, px, py,
                      o.pos.z, o.altitudeType, 180, 0, 1, 0);
    }

    // The box of what the outline picture the desktop paints under the pointer draws, from
    // the picture's middle: left, top, right, bottom. Empty (left > right) when it draws
    // nothing.
    std::array<int, 4> OutlineBox(const char* reference) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        std::array<int, 4> box{W, H, -1, -1};
        if (!o.InitFromReference("DEMO", reference, 0, 0)) return box;
        const std::string file = copy_.Path("outline.bmp");
        EXPECT_EQ(SF1010(0, "DEMO", reference, 0, o.size.x, o.size.y, o.size.z, 0, file.c_str(),
                         W, H, 180, "FFFFFF", 0),
                  1);
        // The outline is a picture of one bit a pixel (the desktop paints it inverting).
        const std::string bytes = testsupport::ReadHostFile(file);
        uint32_t offset = 0;
        int32_t w = 0, h = 0;
        uint16_t bits = 0;
        if (bytes.size() < 62 || bytes.compare(0, 2, "BM") != 0) {
            ADD_FAILURE() << "no outline picture";
            return box;
        }
        std::memcpy(&offset, bytes.data() + 10, 4);
        std::memcpy(&w, bytes.data() + 18, 4);
        std::memcpy(&h, bytes.data() + 22, 4);
        std::memcpy(&bits, bytes.data() + 28, 2);
        const size_t stride = (size_t(W) + 31) / 32 * 4;
        if (bits != 1 || w != W || h != H || bytes.size() < offset + stride * size_t(H)) {
            ADD_FAILURE() << "the outline picture is not of one bit a pixel and the work space's size";
            return box;
        }
        const auto* picture = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
        // What the corner shows is the background, which the inverting paint leaves alone.
        const int background = picture[size_t(H - 1) * stride] >> 7 & 1;
        const unsigned char blank = background ? 0xFF : 0x00;
        for (int y = 0; y < H; ++y) {
            const unsigned char* row = picture + size_t(H - 1 - y) * stride;
            // Eight pixels a byte, the leftmost in the highest bit; a byte of background alone
            // is passed over whole.
            for (int x = 0; x < W; x += 8) {
                const unsigned char byte = row[x / 8];
                if (byte == blank) continue;
                for (int k = 0; k < 8 && x + k < W; ++k) {
                    if ((byte >> (7 - k) & 1) == background) continue;
                    box = {std::min(box[0], x + k), std::min(box[1], y), std::max(box[2], x + k),
                           std::max(box[3], y)};
                }
            }
        }
        return {box[0] - W / 2, box[1] - H / 2, box[2] - W / 2, box[3] - H / 2};
    }

    // An object's footprint along the viewed wall's face (from its start, its least and
    // greatest) and its nearest point across it.
    std::array<double, 3> AlongWall(int32_t id) {
        std::array<double, 3> span{1e18, -1e18, 1e18};
        OBJECT* wall = Object(wall_);
        OBJECT* o = Object(id);
        if (!wall || !o) return span;
        POINT3D start{};
        double angle = 0;
        wall->GetPutPos(0, &start, &angle);
        const double ux = std::cos(angle), uy = std::sin(angle);
        POINT2D f[4];
        o->GetFootprint2D(f);
        for (const POINT2D& p : f) {
            const double dx = p.x - start.x, dy = p.y - start.y;
            span[0] = std::min(span[0], dx * ux + dy * uy);
            span[1] = std::max(span[1], dx * ux + dy * uy);
            span[2] = std::min(span[2], std::abs(-dx * uy + dy * ux));
        }
        return span;
    }

    int32_t wall_ = -1;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0; // the room's inside, as opened
};

// The article lands where its outline stood when it was released: wall units and a base unit,
// released at a few heights within each wall's face.
TEST_F(ElevationDrops, AnArticleLandsWhereItsOutlineShowedIt) {
    for (const RoomCase& c : Rooms())
        for (int side : c.sides)
            for (const char* reference : {"MH1P050", "MH2P080", "MB1P060"})
                for (double height : {0.1, 0.5, 0.9}) {
                    SCOPED_TRACE(Name(c, side) + ", " + reference + " released at " +
                                 std::to_string(height) + " of the heights it fits the wall at");
                    ASSERT_TRUE(OpenElevation(c, side));
                    const std::array<int, 4> outline = OutlineBox(reference);
                    ASSERT_LE(outline[0], outline[2]) << "the outline draws nothing";
                    // The wall's face in pixels: the outline released within it, as a
                    // designer does (one reaching out of the face is brought back onto it).
                    const RECT2D w = ViewRect(wall_);
                    const int top = std::min(SE1021(0, W, H, w.ymin), SE1021(0, W, H, w.ymax));
                    const int bottom = std::max(SE1021(0, W, H, w.ymin), SE1021(0, W, H, w.ymax));
                    const int lowest = top + 2 - outline[1], highest = bottom - 2 - outline[3];
                    ASSERT_LT(lowest, highest) << "the article is taller than the wall";
                    const int px = SE1020(0, W, H, int32_t((int64_t(w.xmin) + w.xmax) / 2));
                    const int py = int(std::lround(lowest + height * (highest - lowest)));
                    const int32_t id = DropAtPixel(reference, px, py);
                    ASSERT_GE(id, 0);
                    const std::array<int, 4> landed = PixelRect(id);
                    for (int k = 0; k < 4; ++k)
                        EXPECT_NEAR(landed[size_t(k)], outline[size_t(k)] + (k % 2 ? py : px), 2)
                            << "side " << k << " (left, top, right, bottom) of the article "
                            << "away from its outline's";
                }
}

// A wall unit released on the elevation beside another at its height, its outline a pixel or
// three (4 to 13 mm) into it or short of it, on either side: it ends flush against it, its back
// on the wall, and nothing is told.
TEST_F(ElevationDrops, AUnitReleasedBesideAnotherEndsFlushAgainstIt) {
    struct Pair {
        const char* first;
        const char* second;
    } const pairs[] = {{"MH1P050", "MH1P050"}, {"MH2P080", "MH1P040"}, {"MB1P045", "MB1P060"}};
    for (const RoomCase& c : Rooms())
        for (int side : c.sides)
            for (const Pair& pair : pairs)
                for (int right : {0, 1})
                    for (int pixels : {-3, -1, 1, 3}) {
                        SCOPED_TRACE(Name(c, side) + ", " + pair.second + " released " +
                                     std::to_string(pixels) + " pixels " +
                                     (pixels < 0 ? "into " : "short of ") + pair.first +
                                     (right ? " on its right" : " on its left"));
                        ASSERT_TRUE(OpenElevation(c, side));
                        const RECT2D w = ViewRect(wall_);
                        const int middle = SE1020(0, W, H, int32_t((int64_t(w.xmin) + w.xmax) / 2));
                        const int height = SE1021(0, W, H, int32_t(w.ymin + 0.6 * (w.ymax - w.ymin)));
                        const std::array<int, 4> first = OutlineBox(pair.first);
                        const int32_t a = DropAtPixel(pair.first, middle, height);
                        ASSERT_GE(a, 0);
                        const std::array<int, 4> at = PixelRect(a);
                        const std::array<int, 4> second = OutlineBox(pair.second);
                        // The outline's side at the neighbour's, moved by the pixels, its top at
                        // the neighbour's top.
                        const int px = right ? at[2] + pixels - second[0]
                                             : at[0] - pixels - second[2];
                        const int py = at[1] - second[1];
                        (void)first;
                        platform::ui::ClearEvents();
                        const int32_t b = DropAtPixel(pair.second, px, py);
                        ASSERT_GE(b, 0);
                        // Along the wall, in plan: the two footprints meet, neither in the other.
                        const std::array<double, 3> sa = AlongWall(a), sb = AlongWall(b);
                        const double gap = std::max(sa[0], sb[0]) - std::min(sa[1], sb[1]);
                        EXPECT_NEAR(gap, 0, 1.01) << (gap < 0 ? "overlaps" : "a sliver left");
                        EXPECT_NEAR(sb[2], sa[2], 1.01) << "not on the wall its neighbour is on";
                        EXPECT_FALSE(Told()) << "an overlap told where there is none";
                    }
}

// A unit released on the elevation of a wall with its outline a few pixels into the side wall
// at either end of the viewed wall (seen edge-on there): it ends against the side wall's face,
// its back on the viewed wall, nothing told; in Ls and Us, the walls laid either way, the room
// at the plan's origin and moved off it.
TEST_F(ElevationDrops, AUnitReleasedIntoASideWallEndsAgainstItsFace) {
    const RoomCase rooms[] = {{"1100.SCN", false, 0, 0, {}},
                              {"0011.SCN", true, 20000, 15000, {}},
                              {"1110.SCN", true, 0, 0, {}},
                              {"1011.SCN", false, -3000, 0, {}}};
    for (const RoomCase& c : rooms)
        for (const demotest::RunCorner& corner :
             demotest::SideWallCorners(c.room, c.counterClockwise))
            for (const char* reference : {"MH1P050", "MB1P060"})
                for (int pixels : {2, 6}) {
                    SCOPED_TRACE(Name(c, corner.side) + ", " + reference + " released " +
                                 std::to_string(pixels) +
                                 " pixels into the side wall at the run's " +
                                 (corner.end ? "end" : "start"));
                    ASSERT_TRUE(OpenElevation(c, corner.side));
                    const double length = corner.side % 2 ? y1_ - y0_ : x1_ - x0_;
                    // The side wall seen edge-on: its face is its side toward the viewed wall's
                    // middle.
                    const int32_t sideWall = WallOn(demotest::SideWallOf(corner.side, corner.end));
                    ASSERT_GE(sideWall, 0);
                    const RECT2D w = ViewRect(wall_), b = ViewRect(sideWall);
                    ASSERT_LE(b.xmin, b.xmax) << "the side wall is not in the elevation";
                    const bool onLeft = int64_t(b.xmin) + b.xmax < int64_t(w.xmin) + w.xmax;
                    const int face = SE1020(0, W, H, onLeft ? b.xmax : b.xmin);
                    const std::array<int, 4> outline = OutlineBox(reference);
                    const int px = onLeft ? face - pixels - outline[0] : face + pixels - outline[2];
                    const int py = SE1021(0, W, H, int32_t(w.ymin + 0.6 * (w.ymax - w.ymin)));
                    const int32_t unit = DropAtPixel(reference, px, py);
                    ASSERT_GE(unit, 0);
                    const std::array<double, 3> s = AlongRun(unit, corner.side);
                    if (corner.end) {
                        EXPECT_NEAR(s[1], length, 1.01) << "not against the side wall's face";
                    } else {
                        EXPECT_NEAR(s[0], 0, 1.01) << "not against the side wall's face";
                    }
                    EXPECT_NEAR(s[2], 0, 1.01) << "not on the viewed wall";
                    EXPECT_FALSE(Told()) << "an overlap told where there is none";
                }
}

// Wall units released on the elevation beside another, a pixel short of it or into it, their
// top a pixel above or below the neighbour's or level with it: within the scene's margin the
// released unit's top and bottom meet the neighbour's, as its side does. Released further off
// in height than the margin reaches, it keeps the height it was given.
TEST_F(ElevationDrops, AWallUnitReleasedBesideAnotherMeetsItsHeight) {
    struct Pair {
        const char* first;
        const char* second;
    } const pairs[] = {{"MH1P050", "MH1P050"}, {"MH2P080", "MH1P040"}};
    for (const RoomCase& c : Rooms())
        for (int side : c.sides)
            for (const Pair& pair : pairs)
                for (int right : {0, 1})
                    for (int rise : {-1, 0, 1, 12}) {
                        SCOPED_TRACE(Name(c, side) + ", " + pair.second + " released " +
                                     std::to_string(rise) + " pixels higher than " + pair.first +
                                     (right ? " on its right" : " on its left"));
                        ASSERT_TRUE(OpenElevation(c, side));
                        const RECT2D w = ViewRect(wall_);
                        const int middle = SE1020(0, W, H, int32_t((int64_t(w.xmin) + w.xmax) / 2));
                        const int height =
                            SE1021(0, W, H, int32_t(w.ymin + 0.6 * (w.ymax - w.ymin)));
                        const int32_t a = DropAtPixel(pair.first, middle, height);
                        ASSERT_GE(a, 0);
                        const std::array<int, 4> at = PixelRect(a);
                        const std::array<int, 4> second = OutlineBox(pair.second);
                        const int px = right ? at[2] + 1 - second[0] : at[0] - 1 - second[2];
                        const int py = at[1] - rise - second[1];
                        // How far a pixel reaches in height, and the scene's margin.
                        const double pixel =
                            std::abs(double(w.ymax - w.ymin)) /
                            std::abs(SE1021(0, W, H, w.ymax) - SE1021(0, W, H, w.ymin));
                        const double margin = -Scene()->crashMargin;
                        ASSERT_GT(margin, pixel) << "a pixel is beyond the margin's reach";
                        platform::ui::ClearEvents();
                        const int32_t b = DropAtPixel(pair.second, px, py);
                        ASSERT_GE(b, 0);
                        const std::array<double, 3> sa = AlongWall(a), sb = AlongWall(b);
                        const double gap = std::max(sa[0], sb[0]) - std::min(sa[1], sb[1]);
                        EXPECT_NEAR(gap, 0, 1.01) << (gap < 0 ? "overlaps" : "a sliver left");
                        const std::array<int32_t, 2> ta = TopBottom(a), tb = TopBottom(b);
                        if (rise * pixel > 2 * margin) {
                            EXPECT_GT(tb[0] - ta[0], margin) << "levelled from beyond the margin";
                            continue;
                        }
                        EXPECT_EQ(tb[0], ta[0]) << "its top not level with its neighbour's";
                        if (Object(a)->size.z == Object(b)->size.z) {
                            EXPECT_EQ(tb[1], ta[1]) << "its bottom not level with its neighbour's";
                        }
                        EXPECT_FALSE(Told()) << "an overlap told where there is none";
                    }
}

} // namespace
