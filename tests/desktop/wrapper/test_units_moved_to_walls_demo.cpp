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
#include "tests/desktop/wrapper/demo_window_fixture.h"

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

using dovrelia::kInfoDimX;
using dovrelia::kInfoDimY;
using dovrelia::kInfoDirection;
using dovrelia::kInfoPosX;
using dovrelia::kInfoPosY;
using dovrelia::kInfoReference;
using dovrelia::kInfoType;
using dovrelia::kTypePlanArticle;
using dovrelia::kTypeWall;
using dovrelia::MethodSpec;
using dovrelia::ObjectKind;
using dovrelia::Value;
using dovrelia::ValueKind;

constexpr int kPlacingStep = 2;
constexpr int32_t kInfoPrice = 43;

const MethodSpec kPlaceObject{ObjectKind::Scene, "EditPlaceObject",
                              "SessionId:L CatalogFileName:S ArticleRef:S HandingType:L Width:L "
                              "Depth:L Height:L X:L Y:L Altitude:L AltitudeType:L OXYAngle:D "
                              "Opened:L Percussion:B Pool:L",
                              ValueKind::Long, -1};
const MethodSpec kPixelX{ObjectKind::Scene, "EditGetPixelX",
                         "SessionId:L ImageResX:L ImageResY:L SceneX:L", ValueKind::Long, 0};
const MethodSpec kPixelY{ObjectKind::Scene, "EditGetPixelY",
                         "SessionId:L ImageResX:L ImageResY:L SceneY:L", ValueKind::Long, 0};
const MethodSpec kSelectAll{ObjectKind::Scene, "EditSelectAll", "SessionId:L", ValueKind::Bool, 0};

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

// A plan box as the engine lays an object: from its put position, its width along its
// direction and its depth across.
struct Box {
    double x = 0, y = 0, angle = 0, width = 0, depth = 0;
};

class UnitsMovedToWallsOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        Open();
    }

    auto& Scene() { return client_.Scene(); }
    int32_t Sid() const { return state_.lSessionId; }
    double Number(int32_t id, int32_t info) {
        QString t = Info(id, info).trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t.toDouble();
    }
    Box BoxOf(int32_t id) {
        return Box{Number(id, kInfoPosX), Number(id, kInfoPosY), Number(id, kInfoDirection),
                   Number(id, kInfoDimX), Number(id, kInfoDimY)};
    }
    std::vector<int32_t> OfType(int type) {
        std::vector<int32_t> ids;
        const int32_t count = Scene().SceneGetObjectsNb(Sid());
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), rank);
            if (Info(id, kInfoType).trimmed().toInt() == type) ids.push_back(id);
        }
        return ids;
    }
    int32_t Place(const Article& a, double x, double y, double angle) {
        std::vector<Value> args{Value(Sid()),
                                Value(QString::fromLatin1(a.catalog) + QStringLiteral(".CAT")),
                                Value(QString::fromLatin1(a.reference)),
                                Value(int32_t(0)),
                                Value(int32_t(-1)),
                                Value(int32_t(-1)),
                                Value(int32_t(-1)),
                                Value(int32_t(std::lround(x))),
                                Value(int32_t(std::lround(y))),
                                Value(int32_t(-1)),
                                Value(int32_t(-1)),
                                Value(angle),
                                Value(int32_t(0)),
                                Value(false),
                                Value(int32_t(0))};
        return std::get<int32_t>(client_.Invoke(kPlaceObject, args));
    }
    QPoint Pixel(double x, double y) {
        std::vector<Value> ax{Value(Sid()), Value(state_.iWorkSpaceWidth),
                              Value(state_.iWorkSpaceHeight), Value(int32_t(std::lround(x)))};
        std::vector<Value> ay{Value(Sid()), Value(state_.iWorkSpaceWidth),
                              Value(state_.iWorkSpaceHeight), Value(int32_t(std::lround(y)))};
        return QPoint(std::get<int32_t>(client_.Invoke(kPixelX, ax)),
                      std::get<int32_t>(client_.Invoke(kPixelY, ay)));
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
        ASSERT_TRUE(Scene().FileLoad(Sid(), state_.installFolder + "/" + k.room));
        ASSERT_TRUE(Scene().SceneSetKeywordInfo(Sid(), QString::number(k.width),
                                                QStringLiteral("@Scene.Width()")));
        ASSERT_TRUE(Scene().SceneSetKeywordInfo(Sid(), QString::number(k.depth),
                                                QStringLiteral("@Scene.Depth()")));
        const std::vector<int32_t> walls = OfType(kTypeWall);
        ASSERT_FALSE(walls.empty());
        const Box stored = BoxOf(walls.front());
        if (otherWay)
            for (int32_t wall : walls) {
                const Box b = BoxOf(wall);
                const double a = b.angle * M_PI / 180;
                const double ex = b.x + b.width * std::cos(a) - b.depth * std::sin(a);
                const double ey = b.y + b.width * std::sin(a) + b.depth * std::cos(a);
                ASSERT_TRUE(Scene().ObjectSetInfo(Sid(), wall, QString::number(std::lround(ex)),
                                                  kInfoPosX));
                ASSERT_TRUE(Scene().ObjectSetInfo(Sid(), wall, QString::number(std::lround(ey)),
                                                  kInfoPosY));
                ASSERT_TRUE(Scene().ObjectSetInfo(Sid(), wall, QString::number(b.angle + 180),
                                                  kInfoDirection));
            }
        if (dx != 0 || dy != 0) {
            std::vector<Value> all{Value(Sid())};
            client_.Invoke(kSelectAll, all);
            ASSERT_TRUE(Scene().SelectionMove(Sid(), 0, 0, 0, 0, dx, dy, 0, 0, 0, 0));
            Scene().SelectionSetList(Sid(), QString());
        }
        // The walls stand as asked: turned round, and moved.
        const Box laid = BoxOf(walls.front());
        EXPECT_NEAR(std::fabs(std::remainder(laid.angle - stored.angle, 360.0)), otherWay ? 180 : 0,
                    0.01);
        const double sx = otherWay ? laid.x - stored.width * std::cos(stored.angle * M_PI / 180) +
                                         stored.depth * std::sin(stored.angle * M_PI / 180)
                                   : laid.x;
        EXPECT_NEAR(sx - stored.x, dx, 1.5) << "the room moved across";
        x0_ = -k.width / 2.0 + dx, y0_ = -k.depth / 2.0 + dy;
        x1_ = k.width / 2.0 + dx, y1_ = k.depth / 2.0 + dy;
        for (int32_t wall : OfType(kTypeWall)) {
            const Box b = BoxOf(wall);
            const double a = b.angle * M_PI / 180, c = std::cos(a), s = std::sin(a);
            double bx0 = 1e18, by0 = 1e18, bx1 = -1e18, by1 = -1e18;
            for (double u : {0.0, b.width})
                for (double v : {0.0, b.depth}) {
                    const double px = b.x + u * c - v * s, py = b.y + u * s + v * c;
                    bx0 = std::min(bx0, px), bx1 = std::max(bx1, px);
                    by0 = std::min(by0, py), by1 = std::max(by1, py);
                }
            const double mx = (bx0 + bx1) / 2 - dx, my = (by0 + by1) / 2 - dy;
            if (bx1 - bx0 > by1 - by0)
                (my > 0 ? y1_ : y0_) = my > 0 ? by0 : by1;
            else
                (mx > 0 ? x1_ : x0_) = mx > 0 ? bx0 : bx1;
        }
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

    // The unit dragged by the mouse from its middle to the middle of where it belongs at the
    // run's end (`end` along the run's side), with the modifiers given at the release.
    void Drag(int32_t id, const Kitchen& k, double end, Qt::KeyboardModifiers modifiers = {}) {
        const Box b = BoxOf(id);
        const double a = b.angle * M_PI / 180;
        const QPoint from = Pixel(b.x + b.width / 2 * std::cos(a) - b.depth / 2 * std::sin(a),
                                  b.y + b.width / 2 * std::sin(a) + b.depth / 2 * std::cos(a));
        const Side s = SideOf(k.runSide);
        double x = 0, y = 0;
        AlongSide(k.runSide, end + k.unit.width / 2, &x, &y);
        const double depth = b.depth;
        const QPoint to = Pixel(x - s.uy * depth / 2, y + s.ux * depth / 2);
        ASSERT_GT(Scene().ObjectSelect(Sid(), id, 0), 0);
        QWidget* work = window_->WorkSpace();
        auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at,
                        Qt::KeyboardModifiers keys) {
            QMouseEvent event(type, QPointF(at), work->mapToGlobal(QPointF(at)), button, held,
                              keys);
            QApplication::sendEvent(work, &event);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from, {});
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, (from + to) / 2, {});
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to, {});
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to, modifiers);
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

    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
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

struct Layout {
    const char* name;
    bool otherWay;
    int dx, dy;
};
const Layout kLayouts[] = {{"at the origin", false, 0, 0},
                           {"walls laid the other way", true, 0, 0},
                           {"off the origin", false, 20000, 15000},
                           {"the other way, off the origin", true, -12000, 7000}};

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
                Box want;
                std::vector<std::string> pieces;
                Expected(k, l.otherWay, l.dx, l.dy, &want, &pieces);
                if (HasFatalFailure()) return;
                const int32_t id = Before(k, l.otherWay, l.dx, l.dy);
                ASSERT_GE(id, 0);
                const Box first = BoxOf(id);
                double end = 0;
                for (const Article& a : k.run)
                    end += a.width;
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
                Box want;
                std::vector<std::string> pieces;
                Expected(k, l.otherWay, l.dx, l.dy, &want, &pieces, true);
                if (HasFatalFailure()) return;
                const int32_t id = Before(k, l.otherWay, l.dx, l.dy);
                ASSERT_GE(id, 0);
                const Box first = BoxOf(id);
                double end = 0;
                for (const Article& a : k.run)
                    end += a.width;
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
