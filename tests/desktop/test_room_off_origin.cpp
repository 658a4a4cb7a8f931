// The room step's own view of its room comes from the walls: a room moved away from the plan's
// origin (or drawn there by hand), its walls laid either way round, keeps its units inside it
// and its floor under it when its size is typed. The room a size leaves units outside of is
// told to the designer; a unit that went with its wall is no fault.
#include "desktop/panels/room_layout.h"
#include "tests/desktop/support/form_fixture.h"

#include "desktop/client/orvantis_client.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using dovrelia::Value;

// An object of the fake scene: its kind (7 a wall), name, section, put position, sizes and
// direction; a wall's side of the room.
struct Item {
    int32_t id;
    int32_t type;
    const char* name;
    const char* section;
    double x, y, z, w, d, h, angle;
    bool roomBehind = false;
};

constexpr double kThickness = 100;
constexpr int32_t kFloor = 50;
constexpr int32_t kUnit = 60;

// A room of `width` x `depth` whose middle is (cx, cy), its four walls round it. Laid clockwise
// (as the templates are) each wall's thickness stands outside the room, its face on the room's
// edge; laid the other way round from the same corners, the thickness stands inside.
std::vector<Item> RoomWalls(double cx, double cy, double width, double depth, bool otherWay) {
    const double l = cx - width / 2, r = cx + width / 2, b = cy - depth / 2, t = cy + depth / 2;
    struct Corner {
        double x, y;
    };
    // Clockwise: top, right, bottom, left.
    const Corner from[4] = {{l, t}, {r, t}, {r, b}, {l, b}};
    const Corner to[4] = {{r, t}, {r, b}, {l, b}, {l, t}};
    std::vector<Item> walls;
    for (int k = 0; k < 4; ++k) {
        const Corner a = otherWay ? to[k] : from[k], e = otherWay ? from[k] : to[k];
        const double angle = std::atan2(e.y - a.y, e.x - a.x) * 180.0 / M_PI;
        const double length = std::hypot(e.x - a.x, e.y - a.y);
        walls.push_back({int32_t(1 + k), 7, "Mur", "", a.x, a.y, 0, length, kThickness, 2500,
                         angle < 0 ? angle + 360 : angle, otherWay});
    }
    return walls;
}

class RoomOffOrigin : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(
            QStringLiteral("Scene.SceneGetObjectsNb"),
            [this](const std::vector<Value>&) { return Value(int32_t(scene_.size())); });
        fake_.AnswerWith(
            QStringLiteral("Scene.SceneGetObjectId"), [this](const std::vector<Value>& a) {
                const auto rank = size_t(std::get<int32_t>(a[1]));
                return Value(rank >= 1 && rank <= scene_.size() ? scene_[rank - 1].id : -1);
            });
        fake_.AnswerWith(
            QStringLiteral("Scene.SceneGetKeywordInfo"), [this](const std::vector<Value>& a) {
                const QString keyword = std::get<QString>(a[1]);
                return Value(
                    QString::number(keyword.contains(QLatin1String("Width")) ? width_ : depth_));
            });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectsAgainstWallGetList"),
                         [](const std::vector<Value>&) { return Value(QString()); });
        fake_.AnswerWith(
            QStringLiteral("Scene.ObjectGetInfo"), [this](const std::vector<Value>& a) {
                const int32_t id = std::get<int32_t>(a[1]);
                const int32_t info = std::get<int32_t>(a[2]);
                for (const Item& t : scene_) {
                    if (t.id != id) continue;
                    switch (info) {
                    case 32:
                        return Value(QString::number(t.type));
                    case 171:
                        return Value(QStringLiteral("0"));
                    case 3:
                        return Value(QString::fromUtf8(t.section));
                    case 5:
                        return Value(QString::fromUtf8(t.name));
                    case 21:
                        return Value(QString::number(t.x));
                    case 22:
                        return Value(QString::number(t.y));
                    case 23:
                        return Value(QString::number(t.z));
                    case 12:
                        return Value(QString::number(t.w));
                    case 13:
                        return Value(QString::number(t.d));
                    case 14:
                        return Value(QString::number(t.h));
                    case 24:
                        return Value(QString::number(t.angle));
                    case 55:
                        return Value(QStringLiteral("0"));
                    case 198:
                        return Value(QString::number(t.type == 7 && t.roomBehind ? 1 : 0));
                    default:
                        return Value(QString());
                    }
                }
                return Value(QString());
            });
        // What the room step writes lands on the fake's objects.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectSetInfo"),
                         [this](const std::vector<Value>& a) {
                             const int32_t id = std::get<int32_t>(a[1]);
                             const double value = std::get<QString>(a[2]).toDouble();
                             for (Item& t : scene_) {
                                 if (t.id != id) continue;
                                 switch (std::get<int32_t>(a[3])) {
                                 case 12:
                                     t.w = value;
                                     break;
                                 case 13:
                                     t.d = value;
                                     break;
                                 case 21:
                                     t.x = value;
                                     break;
                                 case 22:
                                     t.y = value;
                                     break;
                                 default:
                                     break;
                                 }
                             }
                             return Value(true);
                         });
        fake_.AnswerWith(QStringLiteral("Scene.FileSave"), [](const std::vector<Value>& a) {
            QFile file(std::get<QString>(a[1]));
            return Value(file.open(QIODevice::WriteOnly) && file.write("SCN") == 3);
        });
        fake_.AnswerWith(QStringLiteral("Scene.FileLoad"), [this](const std::vector<Value>&) {
            scene_ = before_;
            return Value(true);
        });
        // The engine moves the walls tied to the room about the room's middle.
        fake_.AnswerWith(
            QStringLiteral("Scene.SceneSetKeywordInfo"), [this](const std::vector<Value>& a) {
                const double size = std::get<QString>(a[1]).toDouble();
                (std::get<QString>(a[2]).contains(QStringLiteral("Largeur")) ? width_ : depth_) =
                    size;
                // Walls moved by hand away from their place in the room stay where they are.
                if (wallsFollow_) Resize();
                return Value(true);
            });
    }

    // The room's walls for its size, the floor and units kept.
    void Resize() {
        std::vector<Item> walls =
            walled_ ? RoomWalls(cx_, cy_, width_, depth_, otherWay_) : std::vector<Item>{};
        for (const Item& t : scene_)
            if (t.type != 7) walls.push_back(t);
        // A room of no walls: its floor, tied to the room's box, is laid about the box's middle
        // where the room stands.
        if (!walled_)
            for (Item& t : walls)
                if (t.id == kFloor)
                    t.x = cx_ - width_ / 2, t.y = cy_ - depth_ / 2, t.w = width_, t.d = depth_;
        const double oldRight = rightFace_;
        rightFace_ = RightFace();
        // A unit that follows its wall moves as the wall's face did.
        if (unitFollows_)
            for (Item& t : walls)
                if (t.id == kUnit) t.x += rightFace_ - oldRight;
        scene_ = walls;
    }

    double RightFace() const { return cx_ + width_ / 2 - (otherWay_ ? kThickness : 0); }

    // A room at (cx, cy), a base unit against its right wall's face, the floor where `floorAt`
    // puts it.
    void Lay(double cx, double cy, bool otherWay) {
        cx_ = cx, cy_ = cy, otherWay_ = otherWay;
        width_ = 4000, depth_ = 3000;
        rightFace_ = RightFace();
        scene_ = RoomWalls(cx, cy, width_, depth_, otherWay);
        const double in = otherWay ? kThickness : 0;
        scene_.push_back({kFloor, 0, "SOL", "@FL", cx - width_ / 2 + in, cy - depth_ / 2 + in, -20,
                          width_ - 2 * in, depth_ - 2 * in, 20, 0});
        scene_.push_back(
            {kUnit, 0, "MB1P060", "UNITS", rightFace_ - 580, cy - 300, 100, 580, 600, 720, 0});
    }

    // The width typed as the room step writes it; the question asked at the edit's end.
    QString TypeWidth(const char* text) {
        before_ = scene_;
        dovrelia::RoomSizeEdit edit;
        QString last = QStringLiteral("4000");
        EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 0, QString::fromLatin1(text), last, &edit));
        QString asked;
        dovrelia::EndRoomSizeEdit(state_, edit, [&](const QString& question) {
            asked = question;
            return true;
        });
        return asked;
    }

    const Item& ById(int32_t id) const {
        for (const Item& t : scene_)
            if (t.id == id) return t;
        return scene_.front();
    }

    std::vector<Item> scene_, before_;
    double width_ = 4000, depth_ = 3000, cx_ = 0, cy_ = 0, rightFace_ = 0;
    bool otherWay_ = false, unitFollows_ = true, wallsFollow_ = true, walled_ = true;
};

struct Place {
    const char* what;
    double cx, cy;
    bool otherWay;
};

const Place kPlaces[] = {
    {"at the origin", 0, 0, false},
    {"at the origin, walls laid the other way", 0, 0, true},
    {"moved by (20000, 15000)", 20000, 15000, false},
    {"moved by (20000, 15000), walls laid the other way", 20000, 15000, true},
    {"moved by (-3000, 0)", -3000, 0, false},
    {"moved by (-3000, 0), walls laid the other way", -3000, 0, true},
};

// Typing a narrower width: the floor follows the walls' faces wherever the room lies, and a unit
// that went with its wall is never said to be outside the room.
TEST_F(RoomOffOrigin, TheFloorStaysUnderTheRoomAndAUnitWithItsWallStaysInside) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.what);
        Lay(p.cx, p.cy, p.otherWay);
        unitFollows_ = true;
        const QString asked = TypeWidth("3000");
        EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
        // The floor covers the room from face to face, nothing beside it.
        const double in = p.otherWay ? kThickness : 0;
        const Item floor = ById(kFloor);
        EXPECT_EQ(floor.x, p.cx - 1500 + in);
        EXPECT_EQ(floor.y, p.cy - 1500 + in);
        EXPECT_EQ(floor.w, 3000 - 2 * in);
        EXPECT_EQ(floor.d, 3000 - 2 * in);
        // The unit stands against the right wall's face.
        const Item unit = ById(kUnit);
        EXPECT_EQ(unit.x + unit.w, p.cx + 1500 - in);
    }
}

// A unit the walls left behind, now beyond the right wall's face: the designer is told, wherever
// the room lies.
TEST_F(RoomOffOrigin, AUnitLeftBeyondItsWallIsTold) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.what);
        Lay(p.cx, p.cy, p.otherWay);
        unitFollows_ = false;
        const QString asked = TypeWidth("3000");
        EXPECT_TRUE(
            asked.contains(QString::fromUtf8("\u00AB MB1P060 \u00BB sort de la pi\u00E8ce")))
            << asked.toStdString();
    }
}

// The floor already under the room is not written again: each write would be a step to undo of
// its own, taking the place of the size change's. A floor under the whole room's box (as the
// templates tie it), reaching under walls whose thickness stands inside, covers the room too.
TEST_F(RoomOffOrigin, AFloorUnderTheRoomIsNotWrittenAgain) {
    for (const bool wholeBox : {false, true})
        for (const Place& p : kPlaces) {
            SCOPED_TRACE(std::string(p.what) + (wholeBox ? ", the floor under the room's box" : ""));
            Lay(p.cx, p.cy, p.otherWay);
            if (wholeBox)
                for (Item& t : scene_)
                    if (t.id == kFloor)
                        t.x = p.cx - 2000, t.y = p.cy - 1500, t.w = 4000, t.d = 3000;
            fake_.ClearLog();
            QString last = QStringLiteral("4000");
            // The same room again through another text of its width.
            EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 0, QStringLiteral("4000 "), last));
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")).isEmpty())
                << fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")).join('\n').toStdString();
        }
}

// A room of no walls, its floor alone, where the designer moved it: a width typed leaves the floor
// under the room where it stands, whether the floor followed the room's box or kept its old size,
// and a unit standing in the middle of the room is not said to be outside it.
TEST_F(RoomOffOrigin, ARoomWithoutWallsKeepsItsFloorWhereItStands) {
    for (const Place& p : kPlaces) {
        if (p.otherWay) continue;
        for (const bool floorFollows : {true, false}) {
            SCOPED_TRACE(std::string(p.what) + (floorFollows
                                                    ? ", the floor following the room's box"
                                                    : ", the floor keeping its size"));
            Lay(p.cx, p.cy, false);
            std::erase_if(scene_, [](const Item& t) { return t.type == 7; });
            for (Item& t : scene_)
                if (t.id == kUnit) t.x = p.cx - 290, t.y = p.cy - 300;
            walled_ = false;
            wallsFollow_ = floorFollows;
            const QString asked = TypeWidth("3000");
            walled_ = true;
            wallsFollow_ = true;
            EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
            const Item floor = ById(kFloor);
            EXPECT_EQ(floor.x, p.cx - 1500);
            EXPECT_EQ(floor.y, p.cy - 1500);
            EXPECT_EQ(floor.w, 3000);
            EXPECT_EQ(floor.d, 3000);
        }
    }
}

// The inside of rooms the templates and designers make: of one wall, two in an L, four; the box
// the faces bound, whichever way the walls run.
TEST(RoomInsideOfWalls, TheFacesOfTheWallsBoundTheRoom) {
    using dovrelia::PlanWall;
    struct Case {
        const char* what;
        std::vector<PlanWall> walls;
        double x0, y0, x1, y1;
    };
    // A 4000 x 3000 room about (10000, -5000), its walls as in RoomWalls.
    auto walls = [](bool otherWay, std::vector<int> keep) {
        std::vector<PlanWall> out;
        const std::vector<Item> all = RoomWalls(10000, -5000, 4000, 3000, otherWay);
        for (int k : keep)
            out.push_back({all[size_t(k)].x, all[size_t(k)].y, all[size_t(k)].angle,
                           all[size_t(k)].w, all[size_t(k)].d, otherWay});
        return out;
    };
    const Case cases[] = {
        {"four walls clockwise", walls(false, {0, 1, 2, 3}), 8000, -6500, 12000, -3500},
        {"four walls the other way", walls(true, {0, 1, 2, 3}), 8100, -6400, 11900, -3600},
        {"the walls listed in another order", walls(false, {2, 0, 3, 1}), 8000, -6500, 12000,
         -3500},
        {"top and left walls", walls(false, {0, 3}), 8000, -6500, 12000, -3500},
        {"bottom and right walls the other way", walls(true, {2, 1}), 7900, -6400, 11900, -3400},
        {"the top wall alone", walls(false, {0}), 8000, -6500, 12000, -3500},
        {"no wall: the room's box about the origin", {}, -2000, -1500, 2000, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const dovrelia::RoomInside in = dovrelia::RoomInsideOfWalls(c.walls, 4000, 3000);
        ASSERT_TRUE(in.known);
        EXPECT_NEAR(in.x0, c.x0, 0.5);
        EXPECT_NEAR(in.y0, c.y0, 0.5);
        EXPECT_NEAR(in.x1, c.x1, 0.5);
        EXPECT_NEAR(in.y1, c.y1, 0.5);
    }
    // A wall of no length, or numbers that are none, bound nothing and break nothing.
    const dovrelia::RoomInside none = dovrelia::RoomInsideOfWalls(
        {{0, 0, 0, 0, 100, false}, {NAN, 0, 0, 1000, 100, false}}, 0, 0);
    EXPECT_FALSE(none.known);
    EXPECT_FALSE(dovrelia::OutsideRoom(none, 1e9, 1e9, 2));
}

// A room moved by hand without its floor: its walls no longer follow the room's size, and the
// floor is fitted under them before the size is written, so that the size change stays the step
// an undo takes back.
TEST_F(RoomOffOrigin, AFloorLeftBesideAMovedRoomIsFittedBeforeTheSize) {
    for (const Place& p : kPlaces) {
        SCOPED_TRACE(p.what);
        Lay(p.cx, p.cy, p.otherWay);
        // The floor where the room stood before it was moved (beside a room at the origin).
        for (Item& t : scene_)
            if (t.id == kFloor)
                t.x = (p.cx == 0 && p.cy == 0 ? 5000 : 0) - 2000, t.y = -1500, t.w = 4000,
                t.d = 3000;
        wallsFollow_ = false;
        fake_.ClearLog();
        QString last = QStringLiteral("4000");
        EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 0, QStringLiteral("3600"), last));
        wallsFollow_ = true;
        const QStringList log = fake_.Log();
        qsizetype size = -1, lastFloor = -1;
        for (qsizetype k = 0; k < log.size(); ++k) {
            if (log[k].startsWith(QLatin1String("Scene.SceneSetKeywordInfo"))) size = k;
            if (log[k].startsWith(QLatin1String("Scene.ObjectSetInfo"))) lastFloor = k;
        }
        ASSERT_GE(size, 0);
        EXPECT_GE(lastFloor, 0);
        EXPECT_LT(lastFloor, size) << log.join('\n').toStdString();
        const double in = p.otherWay ? kThickness : 0;
        const Item floor = ById(kFloor);
        EXPECT_EQ(floor.x, p.cx - 2000 + in);
        EXPECT_EQ(floor.y, p.cy - 1500 + in);
        EXPECT_EQ(floor.w, 4000 - 2 * in);
        EXPECT_EQ(floor.d, 3000 - 2 * in);
    }
}

} // namespace

namespace {

// A width typed into a room whose walls do not follow its size (drawn or moved one by one, no
// longer the room's own): the designer is told why nothing moved, and the room keeps its size;
// a room whose walls followed is told nothing, wherever it lies and whichever way its walls run.
TEST_F(RoomOffOrigin, AWidthTheWallsDoNotFollowIsToldAndTakenBack) {
    for (const bool follow : {true, false})
        for (const Place& p : kPlaces) {
            SCOPED_TRACE(std::string(p.what) + (follow ? ", walls following" : ", walls staying"));
            Lay(p.cx, p.cy, p.otherWay);
            wallsFollow_ = follow;
            unitFollows_ = true;
            before_ = scene_;
            fake_.ClearLog();
            dovrelia::RoomSizeEdit edit;
            QString last = QStringLiteral("4000");
            ASSERT_TRUE(dovrelia::WriteRoomSize(state_, 0, QStringLiteral("3000"), last, &edit));
            QString asked, told;
            const bool back = dovrelia::EndRoomSizeEdit(
                state_, edit,
                [&](const QString& question) {
                    asked = question;
                    return true;
                },
                [&](const QString& message) { told = message; });
            wallsFollow_ = true;
            EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
            if (follow) {
                EXPECT_TRUE(told.isEmpty()) << told.toStdString();
                EXPECT_FALSE(back);
                EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileLoad")).isEmpty());
            } else {
                EXPECT_TRUE(told.contains(QString::fromUtf8("ne suivent pas sa taille")))
                    << told.toStdString();
                EXPECT_TRUE(back);
                EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")).size(), 1);
            }
        }
}

} // namespace
