// The kitchen checker on kitchens put out of place after they were laid: base units with their
// worktop and trims, an L in a room at the plan's origin and off it, a straight run in a room
// whose walls are laid the other way, on either worktop range. The kitchen as laid has no fault;
// each object moved as a designer could leave it is named with the fault it makes, and the kitchen
// put back has none again.
#include "tests/demo/kitchen_runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class CheckerFaults : public demotest::KitchenRunsSession {
  protected:
    // The first catalogued object of that kind standing, its rank; -1 when there is none.
    int FirstOf(int kind) {
        for (int r = 0; r < Scene()->GetObjectNb(); ++r) {
            const OBJECT* o = Scene()->UseObject(r);
            if (o && o->kind == kind && (o->state & kObjCatalogued) && o->parent < 0 &&
                !(o->state & kObjDeleted))
                return r;
        }
        return -1;
    }

    static std::string Joined(const std::vector<std::string>& faults) {
        std::string text;
        for (const std::string& f : faults)
            text += "  " + f + "\n";
        return text;
    }
};

TEST_F(CheckerFaults, EachObjectPutOutOfPlaceIsNamedWithItsFault) {
    // The rooms: an L in the room as stored, at the origin and off it; a straight run in the
    // room whose walls are laid the other way.
    struct Room {
        bool counterClockwise;
        int dx, dy;
        bool l;
    };
    const Room rooms[] = {
        {false, 0, 0, true}, {false, 20000, 15000, true}, {true, -3000, 700, false}};
    // What is moved (the unit in the corner of the first run, or the first worktop piece), by
    // how much (along its back, toward the room from its back, up), and the fault it must make.
    enum class What { FirstBase, Worktop };
    struct Move {
        What what;
        double along, into, up;
        const char* fault;
    };
    const Move moves[] = {
        {What::FirstBase, 250, 0, 0, "overlaps"},
        {What::FirstBase, 0, 25, 0, "its back stands 25 mm off the wall"},
        {What::FirstBase, 0, -100, 0, "stands in a wall"},
        {What::Worktop, 0, 0, 30, "the units' top is"},
    };
    for (const Room& room : rooms)
        for (const char* worktop : {"PT120", "PE120"}) {
            SCOPED_TRACE(std::string(worktop) +
                         (room.counterClockwise ? ", walls the other way" : "") + " moved by " +
                         std::to_string(room.dx));
            OpenSized("0011.SCN", 3600, 3000, room.counterClockwise, room.dx, room.dy);
            ASSERT_FALSE(HasFatalFailure());
            const std::vector<int32_t> run = DropRun(2, 0, demotest::BaseUnitsOf(3000), false);
            ASSERT_FALSE(run.empty());
            if (room.l) DropRun(3, 600, demotest::BaseUnitsOf(1800), false);
            SE1013(0, "DEMO", worktop, "0", 1);
            demotest::LayTrims();
            SCENE* s = Scene();
            ASSERT_EQ(Joined(kitchencheck::Check(s)), "") << "as laid";
            for (const Move& m : moves) {
                SCOPED_TRACE(m.fault);
                OBJECT* o = m.what == What::FirstBase ? Object(run.front())
                                                      : s->UseObject(FirstOf(OBJTYPE_PLANARTICLE));
                ASSERT_NE(o, nullptr);
                const auto pos = o->pos;
                // A unit's back is its footprint's first side; its front, the third, faces
                // the room.
                POINT2D f[4];
                o->GetFootprint2D(f);
                const double bx = f[1].x - f[0].x, by = f[1].y - f[0].y;
                const double fx = (f[2].x + f[3].x - f[0].x - f[1].x) / 2.0,
                             fy = (f[2].y + f[3].y - f[0].y - f[1].y) / 2.0;
                const double bl = std::hypot(bx, by), fl = std::hypot(fx, fy);
                ASSERT_GT(bl, 0);
                ASSERT_GT(fl, 0);
                o->pos.x = pos.x + int32_t(std::lround(m.along * bx / bl + m.into * fx / fl));
                o->pos.y = pos.y + int32_t(std::lround(m.along * by / bl + m.into * fy / fl));
                o->pos.z = pos.z + int32_t(std::lround(m.up));
                const std::string faults = Joined(kitchencheck::Check(s));
                o->pos = pos;
                EXPECT_NE(faults.find(m.fault), std::string::npos) << faults;
                EXPECT_EQ(Joined(kitchencheck::Check(s)), "") << "put back";
            }
        }
}

} // namespace
