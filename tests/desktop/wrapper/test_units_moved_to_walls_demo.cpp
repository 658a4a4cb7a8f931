// Units moved with the mouse onto another wall, or along their own, and turned by the angle typed
// beside "G" and "D", on the demo installation through the real automation library: a unit
// ends with its back on the wall it stands against, exactly where the same unit put there
// facing the wall stands, and the worktop laid over the run is the one that kitchen gets, piece
// by piece and price by price. Straight runs, Ls and Us, walls laid either way, at the origin
// and off it, both worktop ranges, units of DEMO and of DEMO2.
#include "desktop/app/main_form.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/wrapper/demo_plan_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dovrelia::kInfoReference;
using dovrelia::kInfoType;
using dovrelia::kTypePlanArticle;
using dovreliatest::Middle;
using Box = dovreliatest::PlanBox;
using Layout = dovreliatest::RoomLayout;
const auto& kLayouts = dovreliatest::kRoomLayouts;

// A side of the room (0 top, 1 right, 2 bottom, 3 left): the corner a run along its face starts
// from, the run's direction with the room on its left, the units' angle.
struct Side {
    double x, y, ux, uy, angle;
};

// An article: its catalogue, reference and width.
struct Article {
    const char* catalog;
    const char* reference;
    double width;
};

struct Kitchen {
    const char* name;
    const char* room; // the template: its digits are the top, right, bottom and left walls
    int width, depth;
    int runSide;              // the run the unit goes to, from its side's start corner
    std::vector<Article> run; // along it
    int fromSide;             // where the unit stands first, from that side's start corner
    double fromAlong;         // how far along
    Article unit;             // the unit moved
    int turn;                 // what the drag turns it by, as told (0: it stays as it was)
};

class UnitsMovedToWallsOnDemo : public dovreliatest::DemoPlanFixture {
  protected:
    void SetUp() override {
        DemoPlanFixture::SetUp();
        Open();
    }

    int32_t Place(const Article& a, double x, double y, double angle) {
        return DemoPlanFixture::Place(a.catalog, a.reference, x, y, angle);
    }
    Side SideOf(int side) const {
        switch (side) {
        case 0:
            return {x1_, y1_, -1, 0, 180};
        case 1:
            return {x1_, y0_, 0, 1, 90};
        case 2:
            return {x0_, y0_, 1, 0, 0};
        default:
            return {x0_, y1_, 0, -1, 270};
        }
    }
    // The put position of an article `along` a side, its back on the wall.
    void AlongSide(int side, double along, double* x, double* y) const {
        const Side s = SideOf(side);
        *x = s.x + along * s.ux;
        *y = s.y + along * s.uy;
    }

    // The template typed to the kitchen's size, its walls turned round when asked (each from
    // its end to its start, over the same footprint), everything moved by (dx, dy); the room's
    // inside kept in x0_ .. y1_.
    void OpenRoom(const Kitchen& k, bool otherWay, int dx, int dy) {
        window_->PressStep(kPlacingStep);
        Box stored;
        LayRoom(k.room, k.width, k.depth, otherWay, dx, dy, &stored);
        if (HasFatalFailure()) return;
        const std::vector<int32_t> walls = OfType(dovrelia::kTypeWall);
        // The walls stand as asked: turned round, and moved.
        const Box laid = BoxOf(walls.front());
        EXPECT_NEAR(std::fabs(std::remainder(laid.angle - stored.angle, 360.0)), otherWay ? 180 : 0,
                    0.01);
        const double sx = otherWay ? laid.x - stored.width * std::cos(stored.angle * M_PI / 180) +
                                         stored.depth * std::sin(stored.angle * M_PI / 180)
                                   : laid.x;
        EXPECT_NEAR(sx - stored.x, dx, 1.5) << "the room moved across";
        MeasureRoom(k.width, k.depth, dx, dy);
        window_->PressStep(kPlacingStep);
    }

    // The run put along its side from the start corner; the worktop laid. The run's length.
    double PutRun(const Kitchen& k) {
        double along = 0;
        for (const Article& a : k.run) {
            double x = 0, y = 0;
            AlongSide(k.runSide, along, &x, &y);
            EXPECT_GE(Place(a, x, y, SideOf(k.runSide).angle), 0) << a.reference;
            along += a.width;
        }
        return along;
    }
    void LayWorktops() {
        Scene().EditPlaceLinearObject(Sid(), state_.strWorktopsCatalog, state_.strWorktopReference,
                                      QString::number(state_.lWorktopFinish), 1);
    }

    // The worktop pieces as the estimate carries them: reference, length, price and where the
    // piece stands, sorted.
    std::vector<std::string> Pieces() {
        std::vector<std::string> pieces;
        for (int32_t id : OfType(kTypePlanArticle)) {
            const Box b = BoxOf(id);
            std::ostringstream line;
            line << Info(id, kInfoReference).trimmed().toStdString() << " " << std::lround(b.width)
                 << " mm at " << Info(id, 43).toStdString() << " from (" << std::lround(b.x) << ", "
                 << std::lround(b.y) << ") turned " << std::lround(b.angle);
            pieces.push_back(line.str());
        }
        std::sort(pieces.begin(), pieces.end());
        return pieces;
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& l : lines)
            text += "    " + l + "\n";
        return text;
    }

    // The kitchen as it should end: the run and the unit put at its end facing the wall, the
    // worktop laid; the unit's box and the pieces.
    // With `first`, the unit also stands on its first wall, as a copy leaves it.
    void Expected(const Kitchen& k, bool otherWay, int dx, int dy, Box* unit,
                  std::vector<std::string>* pieces, bool first = false) {
        OpenRoom(k, otherWay, dx, dy);
        if (HasFatalFailure()) return;
        const double end = PutRun(k);
        double x = 0, y = 0;
        if (first) {
            AlongSide(k.fromSide, k.fromAlong, &x, &y);
            ASSERT_GE(Place(k.unit, x, y, SideOf(k.fromSide).angle), 0);
        }
        AlongSide(k.runSide, end, &x, &y);
        const int32_t id = Place(k.unit, x, y, SideOf(k.runSide).angle);
        ASSERT_GE(id, 0);
        LayWorktops();
        *unit = BoxOf(id);
        *pieces = Pieces();
    }

    // The kitchen laid with the unit on its first wall, the worktop laid; the unit's id.
    int32_t Before(const Kitchen& k, bool otherWay, int dx, int dy) {
        OpenRoom(k, otherWay, dx, dy);
        if (HasFatalFailure()) return -1;
        PutRun(k);
        double x = 0, y = 0;
        AlongSide(k.fromSide, k.fromAlong, &x, &y);
        const int32_t id = Place(k.unit, x, y, SideOf(k.fromSide).angle);
        EXPECT_GE(id, 0);
        LayWorktops();
        return id;
    }

    // The kitchen as it should end (`want`, `pieces`), then laid with the unit on its first wall
    // (`first`) at the run's end (`end` along the run's side); the unit's id.
    int32_t Prepare(const Kitchen& k, const Layout& l, bool copied, Box* want,
                    std::vector<std::string>* pieces, Box* first, double* end) {
        Expected(k, l.otherWay, l.dx, l.dy, want, pieces, copied);
        if (HasFatalFailure()) return -1;
        const int32_t id = Before(k, l.otherWay, l.dx, l.dy);
        if (id >= 0) *first = BoxOf(id);
        *end = 0;
        for (const Article& a : k.run)
            *end += a.width;
        return id;
    }

    // The unit dragged by the mouse from its middle to the middle of where it belongs at the
    // run's end (`end` along the run's side), with the modifiers given at the release.
    void Drag(int32_t id, const Kitchen& k, double end, Qt::KeyboardModifiers modifiers = {}) {
        const Box b = BoxOf(id);
        const QPointF from = Middle(b);
        const Side s = SideOf(k.runSide);
        double x = 0, y = 0;
        AlongSide(k.runSide, end + k.unit.width / 2, &x, &y);
        const double depth = b.depth;
        const QPointF to(x - s.uy * depth / 2, y + s.ux * depth / 2);
        ASSERT_GT(Scene().ObjectSelect(Sid(), id, 0), 0);
        DragOnPlan(Pixel(from), Pixel(to), modifiers);
    }

    // The selection turned by the angle typed beside "G" (left) or "D" (right).
    void Turn(double angle, bool left) {
        auto* box = qobject_cast<QLineEdit*>(window_->Widget(QStringLiteral("TextAttr2Rot")));
        ASSERT_NE(box, nullptr);
        box->setText(QString::number(angle));
        auto* button = qobject_cast<QAbstractButton*>(window_->Widget(
            left ? QStringLiteral("ButtonAttr2RotL") : QStringLiteral("ButtonAttr2RotR")));
        ASSERT_NE(button, nullptr);
        button->click();
    }

    std::string Describe(const Box& b) {
        std::ostringstream out;
        out << "(" << b.x << ", " << b.y << ") turned " << b.angle;
        return out.str();
    }
    void ExpectAt(const Box& got, const Box& want, const char* what) {
        EXPECT_NEAR(got.x, want.x, 1.5)
            << what << ": " << Describe(got) << ", laid " << Describe(want);
        EXPECT_NEAR(got.y, want.y, 1.5)
            << what << ": " << Describe(got) << ", laid " << Describe(want);
        EXPECT_NEAR(std::remainder(got.angle - want.angle, 360.0), 0, 0.01)
            << what << ": " << Describe(got) << ", laid " << Describe(want);
    }

    void ChooseRange(int range) {
        auto* sections =
            qobject_cast<QComboBox*>(window_->Widget(QStringLiteral("WorktopsSections")));
        ASSERT_NE(sections, nullptr);
        sections->setCurrentIndex(range);
    }
};

const Kitchen kKitchens[] = {
    {"L: from the bottom wall to the left wall's run",
     "0011.SCN",
     3600,
     3600,
     3,
     {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P060", 600}},
     2,
     2000,
     {"DEMO", "MB2P070", 700},
     90},
    {"U: from the left wall to the right wall's run",
     "0111.SCN",
     3600,
     3800,
     1,
     {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P040", 400}},
     3,
     1500,
     {"DEMO", "MB2P070", 700},
     180},
    {"U: a DEMO2 dishwasher from the bottom wall to the right wall's run",
     "0111.SCN",
     3600,
     3800,
     1,
     {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P060", 600}},
     2,
     1500,
     {"DEMO2", "NLV", 600},
     90},
    {"straight run: along its own wall to the run's end",
     "0010.SCN",
     4000,
     3000,
     2,
     {{"DEMO", "MB2P120", 1200}, {"DEMO", "MB1P060", 600}},
     2,
     3000,
     {"DEMO", "MB2P070", 700},
     0},
};

// Dragged onto another wall's run, the unit ends with its back on that wall at the run's end,
// where the same unit put there stands, the designer told it was turned (by a quarter from a
// wall beside it, by half from the wall across); dragged along its own wall it is laid there
// untold. The worktop is the kitchen's, piece by piece and price by price. Undone, the unit is
// back where it stood.
TEST_F(UnitsMovedToWallsOnDemo, AUnitDraggedToAWallIsLaidFacingItAndToldWhenTurned) {
    for (int range : {0, 1}) {
        ChooseRange(range);
        for (const Kitchen& k : kKitchens)
            for (const Layout& l : kLayouts) {
                SCOPED_TRACE(testing::Message() << k.name << ", " << l.name << ", "
                                                << state_.strWorktopReference.toStdString());
                Box want, first;
                std::vector<std::string> pieces;
                double end = 0;
                const int32_t id = Prepare(k, l, false, &want, &pieces, &first, &end);
                if (HasFatalFailure()) return;
                ASSERT_GE(id, 0);
                if (k.turn != 0) prompts_.QueueAnswer(dovrelia::Answer::Ok);
                const int told = int(prompts_.Requests().size());
                Drag(id, k, end);
                ExpectAt(BoxOf(id), want, "dragged");
                EXPECT_EQ(Lines(Pieces()), Lines(pieces));
                if (k.turn == 0) {
                    EXPECT_EQ(int(prompts_.Requests().size()), told)
                        << prompts_.Lines().join('\n').toStdString();
                } else {
                    ASSERT_EQ(int(prompts_.Requests().size()), told + 1) << "the designer told";
                    const QString text = prompts_.Requests().back().text;
                    EXPECT_TRUE(text.startsWith(QLatin1String(k.unit.reference)) &&
                                text.contains(QStringLiteral("tourné de %1°").arg(k.turn)))
                        << text.toStdString();
                }
                // One step to undo: the unit back where it stood.
                window_->Edit().Undo();
                ExpectAt(BoxOf(id), first, "undone");
                if (HasFailure()) return;
            }
    }
}

// Copied with Shift onto another wall's run, the copy is laid facing that wall at the run's end
// and the designer told; the unit copied stays where it stood. Undone, the copy is gone.
TEST_F(UnitsMovedToWallsOnDemo, AUnitCopiedOntoAnotherWallIsLaidFacingIt) {
    for (int range : {0, 1}) {
        ChooseRange(range);
        for (const Kitchen& k : kKitchens)
            for (const Layout& l : kLayouts) {
                if (k.turn == 0) continue;
                SCOPED_TRACE(testing::Message() << k.name << ", " << l.name << ", "
                                                << state_.strWorktopReference.toStdString());
                Box want, first;
                std::vector<std::string> pieces;
                double end = 0;
                const int32_t id = Prepare(k, l, true, &want, &pieces, &first, &end);
                if (HasFatalFailure()) return;
                ASSERT_GE(id, 0);
                prompts_.QueueAnswer(dovrelia::Answer::Ok);
                const int told = int(prompts_.Requests().size());
                Drag(id, k, end, Qt::ShiftModifier);
                ASSERT_EQ(Scene().SelectionGetObjectsNb(Sid()), 1);
                const int32_t copy = Scene().SelectionGetObjectId(Sid(), 1);
                ASSERT_NE(copy, id);
                ExpectAt(BoxOf(copy), want, "copied");
                ExpectAt(BoxOf(id), first, "the unit copied");
                EXPECT_EQ(Lines(Pieces()), Lines(pieces));
                ASSERT_EQ(int(prompts_.Requests().size()), told + 1) << "the designer told";
                EXPECT_TRUE(
                    prompts_.Requests().back().text.startsWith(QLatin1String(k.unit.reference)));
                window_->Edit().Undo();
                EXPECT_TRUE(Info(copy, kInfoType).isEmpty()) << "the copy undone";
                ExpectAt(BoxOf(id), first, "undone");
                if (HasFailure()) return;
            }
    }
}

// A unit standing side on at a run's end (put so, as a move with Ctrl held leaves one), its
// front toward the run's start or its end, turned by 90 degrees with "D" or "G" comes to rest
// with its back on the wall, where the same unit put there stands, and the worktop joins the
// run's: one piece at the price of one, not two. One undo puts it back side on.
TEST_F(UnitsMovedToWallsOnDemo, AUnitTurnedToItsWallComesToRestOnIt) {
    for (int range : {0, 1}) {
        ChooseRange(range);
        for (const Kitchen& k : kKitchens)
            for (const Layout& l : kLayouts)
                for (const bool left : {false, true}) {
                    SCOPED_TRACE(testing::Message() << k.name << ", " << l.name << ", "
                                                    << state_.strWorktopReference.toStdString()
                                                    << ", turned " << (left ? "left" : "right"));
                    Box want;
                    std::vector<std::string> pieces;
                    Expected(k, l.otherWay, l.dx, l.dy, &want, &pieces);
                    if (HasFatalFailure()) return;
                    OpenRoom(k, l.otherWay, l.dx, l.dy);
                    if (HasFatalFailure()) return;
                    const double end = PutRun(k);
                    // Side on at the run's end, its side flush with the wall: turned a quarter
                    // from the run's angle. Turned right of it (to be turned left back), its width
                    // runs from the room into the wall's face and its depth on along the run;
                    // turned left, its width runs out into the room and its depth back along the
                    // run to its end.
                    const Side s = SideOf(k.runSide);
                    double x = 0, y = 0;
                    AlongSide(k.runSide, left ? end : end + want.depth, &x, &y);
                    if (left) x -= s.uy * want.width, y += s.ux * want.width;
                    const int32_t id = Place(k.unit, x, y, s.angle + (left ? -90 : 90));
                    ASSERT_GE(id, 0);
                    LayWorktops();
                    const Box sideOn = BoxOf(id);
                    ASSERT_GT(Scene().ObjectSelect(Sid(), id, 0), 0);
                    Turn(90, left);
                    ExpectAt(BoxOf(id), want, "turned");
                    EXPECT_EQ(Lines(Pieces()), Lines(pieces));
                    window_->Edit().Undo();
                    ExpectAt(BoxOf(id), sideOn, "undone");
                    if (HasFailure()) return;
                }
    }
}

} // namespace
