// The automatic dimension chains of kitchens built through the calls the desktop makes (rooms of
// the demo's templates, their walls laid either way round, units dropped against every wall,
// worktops laid): each wall's elevation shows its own chains, whatever elevation was shown
// before it and through a save and a reload; a room whose walls run counter-clockwise is
// measured from inside, in plan and in elevation, as the same room laid clockwise is.
#include "tests/engine/model/view/draw_test_util.h"
#include "tests/support/exports_session.h"
#include "tests/support/room_walls.h"
#include "tests/support/test_folder.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/exports/scene_view.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The drops' work space, in pixels each way: a pixel is well under a millimetre of the room.
constexpr int kDropImage = 20000;
// How far each wall's run of units starts from the inside corner at its left, seen from the
// room: clear of the run on the wall before it round the room.
constexpr int32_t kRunFromCorner = 700;

// How far a unit's edge in its drawing's dimension points may lie from its footprint's: the
// carcass's dimension points stand a few millimetres off the footprint's outline (up to 9 on a
// side wall); a chain measured from an outer corner is a wall's thickness off.
constexpr long kUnitEdge = 10;

// A figure of an exported view, where the metafile writes it (the view's own units).
struct Figure {
    std::string text;
    int x, y;
    bool operator<(const Figure& o) const {
        return std::tie(text, x, y) < std::tie(o.text, o.x, o.y);
    }
    bool operator==(const Figure& o) const { return text == o.text && x == o.x && y == o.y; }
};

void PrintTo(const Figure& f, std::ostream* os) {
    *os << f.text << "@" << f.x << "," << f.y;
}

std::string Describe(const std::vector<Figure>& figures) {
    std::string out;
    for (const Figure& f : figures)
        out += " " + f.text + "@" + std::to_string(f.x) + "," + std::to_string(f.y);
    return out;
}

// A room's side: which wall of the plan (its inside face's line) a wall stands on.
enum Side { kTop, kRight, kBottom, kLeft };
constexpr const char* kSideNames[4] = {"top", "right", "bottom", "left"};

class KitchenChains : public testsupport::DemoExportsSession<::testing::Test> {
  protected:
    void SetUp() override {
        testsupport::DemoExportsSession<::testing::Test>::SetUp();
        folder_ = testsupport::MakeTestFolder("elevation-chains");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        testsupport::DemoExportsSession<::testing::Test>::TearDown();
    }

    // The side of the room a wall stands on.
    Side SideOf(int rank) const {
        const RECT2D b = testsupport::FootprintBoxOf(s, rank);
        const int32_t cx = (b.xmin + b.xmax) / 2, cy = (b.ymin + b.ymax) / 2;
        const RECT2D r = testsupport::InsideOfCentredRoom(s);
        const int32_t mx = (r.xmin + r.xmax) / 2, my = (r.ymin + r.ymax) / 2;
        if (b.xmax - b.xmin > b.ymax - b.ymin) return cy > my ? kTop : kBottom;
        return cx > mx ? kRight : kLeft;
    }
    int WallOn(Side side) const {
        for (int w : testsupport::LiveWalls(s))
            if (SideOf(w) == side) return w;
        return -1;
    }

    // An article dropped against the wall of a side, `along` millimetres from the inside corner
    // at the wall's left as one faces it from the room, its back on the wall's face.
    int32_t DropAgainst(Side side, const char* catalogue, const char* reference, int32_t along,
                        int32_t width) {
        const RECT2D r = testsupport::InsideOfCentredRoom(s);
        int32_t x = 0, y = 0;
        double angle = 0;
        switch (side) {
        case kTop: // facing down: its put point at its right end, seen from the plan
            x = r.xmax - along;
            y = r.ymax;
            angle = 180;
            (void)width;
            break;
        case kBottom:
            x = r.xmin + along;
            y = r.ymin;
            angle = 0;
            break;
        case kLeft:
            x = r.xmin;
            y = r.ymax - along;
            angle = -90;
            break;
        case kRight:
            x = r.xmax;
            y = r.ymin + along;
            angle = 90;
            break;
        }
        return DropOnPixel(kDropImage, catalogue, reference, x, y, angle);
    }
    // On each wall of the room, from kRunFromCorner: a base unit of 600, one of 300, a wall unit
    // of 600 over the first; then the worktops laid along the runs, and the automatic dimensions
    // switched on in plan and in elevation, as the desktop's room step does.
    void LayKitchen() {
        // By id: the walls' ranks move as the units go in.
        std::vector<int32_t> ids;
        for (int w : testsupport::LiveWalls(s))
            ids.push_back(s->GetObjectIdFromRank(w));
        for (const int32_t id : ids) {
            const Side side = SideOf(s->GetObjectRankFromId(id));
            SCOPED_TRACE(kSideNames[side]);
            // Seen from the room, the top wall's left end is at the plan's right.
            auto at = [&](int32_t from, int32_t width) {
                return side == kTop || side == kLeft ? from + width : from;
            };
            const int32_t first =
                DropAgainst(side, "DEMO", "MB1P060", at(kRunFromCorner, 600), 600);
            ASSERT_GE(first, 0);
            const int32_t second =
                DropAgainst(side, "DEMO", "MB1P030", at(kRunFromCorner + 600, 300), 300);
            ASSERT_GE(second, 0);
            run_[id] = {first, second};
            ASSERT_GE(DropAgainst(side, "DEMO", "MH1P060", at(kRunFromCorner, 600), 600), 0);
        }
        ASSERT_EQ(SE1013(id_, "DEMO", "PT120", "0", 1), 1);
        ASSERT_EQ(SS0004(id_, 0, "1"), 1);
        ASSERT_EQ(SS0004(id_, 1, "1"), 1);
    }

    // The figures of a view as the desktop shows it, read from its metafile.
    std::vector<Figure> Figures(const std::string& name) {
        const std::string file = folder_ + "/" + name + ".wmf";
        EXPECT_EQ(SF1005(id_, platform::EnginePath(file).c_str(), 1000, 800, "", 0, -1, 1), 1);
        const std::vector<uint8_t> bytes = testsupport::ReadHostBytes(file);
        std::vector<Figure> out;
        if (bytes.size() <= 22) return out;
        for (const drawtest::WmfRecord& r :
             drawtest::Records(std::vector<uint8_t>(bytes.begin() + 22, bytes.end()))) {
            if (r.function != META_TEXTOUT) continue;
            const POINT2D at = drawtest::TextPos(r);
            out.push_back({drawtest::TextOf(r), int(at.x), int(at.y)});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The elevation of a wall as the desktop's elevation step opens it: the wall selected, the
    // elevation mode, "zoom all"; its figures.
    std::vector<Figure> Elevation(int wall, const std::string& name) {
        s->SelectAllObjects(kObjSelected, 0);
        EXPECT_GE(SO1018(id_, s->GetObjectIdFromRank(wall), 0), 0);
        EXPECT_EQ(SV0000(id_, 2), 1);
        EXPECT_EQ(SZ1005(id_), 1);
        return Figures(name);
    }
    // The automatic elevation chains that the view draws: each must be one of the wall's.
    void ExpectOnlyChainsOf(int wall) {
        const int32_t order = s->UseObject(wall)->order;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (o->kind != OBJTYPE_LINEARDIMENSION || !(o->state & 0x200) ||
                !(o->putFlags & 0x100) || (o->state & (kObjExcludedMask | kObjNotInViewMode)))
                continue;
            EXPECT_EQ(int32_t(o->host), order) << "the elevation draws dimension " << r
                                      << ", a chain of the wall of order " << o->host;
        }
    }
    void Save(const std::string& name) {
        ASSERT_EQ(SF1001(id_, platform::EnginePath(folder_ + "/" + name).c_str()), 1);
    }
    void Reopen(const std::string& name) {
        ASSERT_EQ(SF1000(id_, platform::EnginePath(folder_ + "/" + name).c_str()), 1);
        UseSessionScene();
    }

    // Where the base units of a wall's run stand along the wall, from the inside face's low end
    // (its left in plan for the top and bottom walls, its foot for the side walls): the places a
    // chain along the floor marks between the face's ends.
    std::vector<long> RunPlaces(int wall) const {
        const Side side = SideOf(wall);
        const RECT2D inside = testsupport::InsideOfCentredRoom(s);
        const bool across = side == kTop || side == kBottom;
        std::vector<long> out;
        const auto run = run_.find(s->GetObjectIdFromRank(wall));
        if (run == run_.end()) return out;
        for (const int32_t id : run->second) {
            POINT2D f[4];
            s->UseObject(s->GetObjectRankFromId(id))->GetFootprint2D(f);
            RECT2D r{};
            r.SetFromPoints(f, 4);
            out.push_back(across ? r.xmin - inside.xmin : r.ymin - inside.ymin);
            out.push_back(across ? r.xmax - inside.xmin : r.ymax - inside.ymin);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end(),
                              [](long a, long b) { return std::abs(a - b) <= 1; }),
                  out.end());
        return out;
    }

    std::string folder_;
    std::map<int32_t, std::vector<int32_t>> run_; // the base units' ids by their wall's
};

struct Kitchen {
    const char* room;
    const char* name;
};
constexpr Kitchen kKitchens[] = {
    {"0111.SCN", "U"}, {"1101.SCN", "U"}, {"1001.SCN", "L"}, {"1010.SCN", "galley"}};

// Every wall's elevation, shown in turn in one session and again after a save and a reload,
// draws the figures it draws when it is the first elevation shown after the kitchen is opened:
// the chains of that wall alone, as many, the same values at the same places; on a U, an L and
// a galley, their walls laid either way round.
TEST_F(KitchenChains, EachElevationDrawsItsOwnChainsWhateverWasShownBefore) {
    for (const Kitchen& k : kKitchens) {
        for (const bool clockwise : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + " on " + k.room +
                         (clockwise ? ", walls clockwise" : ", walls counter-clockwise"));
            ASSERT_NO_FATAL_FAILURE(OpenRoom(k.room, clockwise));
            ASSERT_NO_FATAL_FAILURE(LayKitchen());
            ASSERT_NO_FATAL_FAILURE(Save("kitchen.scn"));
            const std::vector<int> walls = testsupport::LiveWalls(s);
            ASSERT_GE(walls.size(), 2u);

            // Each wall shown first, the kitchen just opened.
            std::map<int, std::vector<Figure>> alone;
            for (int w : walls) {
                ASSERT_NO_FATAL_FAILURE(Reopen("kitchen.scn"));
                alone[w] = Elevation(w, "alone");
                ExpectOnlyChainsOf(w);
                EXPECT_GE(alone[w].size(), 3u) << kSideNames[SideOf(w)];
            }

            // In turn, one after the other, in one session.
            ASSERT_NO_FATAL_FAILURE(Reopen("kitchen.scn"));
            for (int w : walls) {
                SCOPED_TRACE(std::string("in turn: ") + kSideNames[SideOf(w)]);
                const std::vector<Figure> got = Elevation(w, "turn");
                ExpectOnlyChainsOf(w);
                EXPECT_EQ(got, alone[w])
                    << "drawn:" << Describe(got) << "\nalone:" << Describe(alone[w]);
            }
            // Saved while the last elevation is shown: in the same session, and reopened.
            ASSERT_NO_FATAL_FAILURE(Save("shown.scn"));
            for (int w : walls) {
                SCOPED_TRACE(std::string("after the save: ") + kSideNames[SideOf(w)]);
                const std::vector<Figure> got = Elevation(w, "saved");
                EXPECT_EQ(got, alone[w])
                    << "drawn:" << Describe(got) << "\nalone:" << Describe(alone[w]);
            }
            ASSERT_NO_FATAL_FAILURE(Reopen("shown.scn"));
            for (int w : walls) {
                SCOPED_TRACE(std::string("reopened: ") + kSideNames[SideOf(w)]);
                const std::vector<Figure> got = Elevation(w, "reopened");
                ExpectOnlyChainsOf(w);
                EXPECT_EQ(got, alone[w])
                    << "drawn:" << Describe(got) << "\nalone:" << Describe(alone[w]);
            }
            // The dimensions switched off and on again bring back the same figures.
            const int last = walls.back();
            ASSERT_EQ(SS0004(id_, 1, "0"), 1);
            Elevation(last, "off");
            ASSERT_EQ(SS0004(id_, 1, "1"), 1);
            EXPECT_EQ(Elevation(last, "on"), alone[last]);
        }
    }
}

// The automatic dimensions hosted by an object, made in plan or in elevation, shown: per index
// byte (the side of an elevation, 255 for a wall's plan chains) and level, the places their
// points mark along the chain, from its first point.
std::map<std::pair<int, int>, std::vector<long>> ChainsOf(SCENE* s, int host, bool elevation) {
    std::map<std::pair<int, int>, std::vector<long>> out;
    const int32_t order = s->UseObject(host)->order;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (o->kind != OBJTYPE_LINEARDIMENSION || !(o->state & 0x200) || o->host != order ||
            bool(o->putFlags & 0x100) != elevation ||
            (o->state & (kObjExcludedMask | kObjNotInViewMode | 0x1000)))
            continue;
        int32_t n = 0;
        const POINT3D* p = s->UseObjectPath(r, &n);
        std::vector<long> places;
        for (int k = 0; p && k < n; ++k)
            places.push_back(std::lround(std::sqrt(std::pow(double(p[k].x) - p[0].x, 2) +
                                                   std::pow(double(p[k].y) - p[0].y, 2) +
                                                   std::pow(double(p[k].z) - p[0].z, 2))));
        out[{int(uint8_t(o->userRef[1])), int(o->value)}] = places;
    }
    return out;
}

std::string Places(const std::vector<long>& p) {
    std::string out;
    for (long v : p)
        out += " " + std::to_string(v);
    return out;
}

// A room whose walls run counter-clockwise is measured from inside, as the same kitchen in the
// room laid clockwise: in plan each wall's overall chain is as long as the wall's face in the
// room (the inside size, never the outside one); in elevation the chain along the floor runs
// from the inside corner at the wall's left, seen from the room, to the one at its right: the
// run of units 700 from the left corner, 600 and 300 wide, then the rest of the face.
TEST_F(KitchenChains, EveryRoomIsMeasuredFromInsideWhicheverWayItsWallsRun) {
    for (const Kitchen& k : kKitchens) {
        for (const bool clockwise : {true, false}) {
            SCOPED_TRACE(std::string(k.name) + " on " + k.room +
                         (clockwise ? ", walls clockwise" : ", walls counter-clockwise"));
            ASSERT_NO_FATAL_FAILURE(OpenRoom(k.room, clockwise));
            ASSERT_NO_FATAL_FAILURE(LayKitchen());
            const RECT2D inside = testsupport::InsideOfCentredRoom(s);
            ASSERT_EQ(SV0000(id_, 0), 1);
            ASSERT_EQ(SZ1005(id_), 1);
            // The plan's figures stand outside the room, off the walls, where the chains of a
            // room laid clockwise stand: none over the room's floor and its units.
            for (const Figure& f : Figures("plan"))
                EXPECT_FALSE(f.x > inside.xmin && f.x < inside.xmax && f.y > inside.ymin &&
                             f.y < inside.ymax)
                    << "\"" << f.text << "\" at " << f.x << "," << f.y << " inside the room";
            for (int w : testsupport::LiveWalls(s)) {
                const Side side = SideOf(w);
                SCOPED_TRACE(kSideNames[side]);
                const long face = side == kTop || side == kBottom ? inside.xmax - inside.xmin
                                                                  : inside.ymax - inside.ymin;
                const auto plan = ChainsOf(s, w, false);
                const auto overall = plan.find({255, 3});
                ASSERT_NE(overall, plan.end()) << "no overall chain";
                ASSERT_FALSE(overall->second.empty());
                EXPECT_EQ(overall->second.back(), face)
                    << "overall chain:" << Places(overall->second);
            }
            for (int w : testsupport::LiveWalls(s)) {
                const Side side = SideOf(w);
                SCOPED_TRACE(std::string("elevation of the ") + kSideNames[side] + " wall");
                const long face = side == kTop || side == kBottom ? inside.xmax - inside.xmin
                                                                  : inside.ymax - inside.ymin;
                Elevation(w, "elevation");
                const auto chains = ChainsOf(s, w, true);
                const auto bottom = chains.find({0, 1});
                ASSERT_NE(bottom, chains.end()) << "no chain along the floor";
                // From the inside corner at one end to the one at the other, the run's places
                // between, whichever end the chain starts from.
                std::vector<long> low = RunPlaces(w), high;
                ASSERT_EQ(low.size(), 3u) << Places(low);
                for (auto p = low.rbegin(); p != low.rend(); ++p)
                    high.push_back(face - *p);
                low.insert(low.begin(), 0);
                low.push_back(face);
                high.insert(high.begin(), 0);
                high.push_back(face);
                const std::vector<long>& got = bottom->second;
                auto near = [&](const std::vector<long>& want) {
                    if (got.size() != want.size()) return false;
                    for (size_t i = 0; i < got.size(); ++i)
                        if (std::abs(got[i] - want[i]) > kUnitEdge) return false;
                    return true;
                };
                EXPECT_TRUE(near(low) || near(high))
                    << "along the floor:" << Places(got) << "; the room's inside:" << Places(low)
                    << " or" << Places(high);
            }
        }
    }
}

} // namespace
