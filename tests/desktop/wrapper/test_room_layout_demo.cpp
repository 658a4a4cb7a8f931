// The room panel on the demo installation through the real automation library: the wall boxes
// load the room templates with their walls, door, window and floor, and the room-size boxes
// reach the engine's scene.
#include "desktop/app/main_form.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <map>

namespace {

class RoomLayoutOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        Open();
    }
    // The scene's objects by what the room panel sees of them: "wall", "door", "window",
    // "floor" or "other".
    std::multimap<QString, int32_t> Objects() {
        std::multimap<QString, int32_t> objects;
        auto& scene = client_.Scene();
        const int32_t count = scene.SceneGetObjectsNb(state_.lSessionId);
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = scene.SceneGetObjectId(state_.lSessionId, rank);
            const int type = Info(id, dovrelia::kInfoType).toInt();
            QString kind = QStringLiteral("other");
            if (type == dovrelia::kTypeWall)
                kind = QStringLiteral("wall");
            else if (type == dovrelia::kTypeDoor)
                kind = QStringLiteral("door");
            else if (type == dovrelia::kTypeWindow)
                kind = QStringLiteral("window");
            else if (Info(id, 3) == QLatin1String("@FL"))
                kind = QStringLiteral("floor");
            objects.emplace(kind, id);
        }
        return objects;
    }
};

TEST_F(RoomLayoutOnDemo, WallBoxesLoadTheTemplateAndTheLengthBoxReachesTheScene) {
    ASSERT_EQ(state_.lStep, 0);
    // New's empty room: the floor and no wall.
    std::multimap<QString, int32_t> objects = Objects();
    EXPECT_EQ(objects.count(QStringLiteral("floor")), 1u);
    EXPECT_EQ(objects.count(QStringLiteral("wall")), 0u);

    Control<QCheckBox>("CBTop")->setChecked(true);
    Control<QCheckBox>("CBLeft")->setChecked(true);
    objects = Objects();
    EXPECT_EQ(objects.count(QStringLiteral("wall")), 2u);
    EXPECT_EQ(objects.count(QStringLiteral("door")), 1u);
    EXPECT_EQ(objects.count(QStringLiteral("window")), 1u);
    EXPECT_EQ(objects.count(QStringLiteral("floor")), 1u);
    EXPECT_EQ(state_.bModified, dovrelia::kTrue);
    // The panel's sizes are the room's now.
    auto& scene = client_.Scene();
    EXPECT_EQ(scene.SceneGetKeywordInfo(state_.lSessionId, QStringLiteral("@Scene.Width()")),
              QStringLiteral("3000"));
    EXPECT_EQ(scene.SceneGetKeywordInfo(state_.lSessionId, QStringLiteral("@Scene.Depth()")),
              QStringLiteral("2500"));

    // The walls take the walls' colour in their second slot, white to begin with, and the
    // colour command recolours them.
    const auto walls = objects.equal_range(QStringLiteral("wall"));
    for (auto it = walls.first; it != walls.second; ++it)
        EXPECT_TRUE(Info(it->second, dovrelia::kInfoTexture2).startsWith(QLatin1String("255255255")))
            << Info(it->second, dovrelia::kInfoTexture2).toStdString();
    prompts_.QueueColour(QColor(255, 0, 0));
    qobject_cast<QPushButton*>(window_->Widget(QStringLiteral("ColourWalls")))->click();
    for (auto it = walls.first; it != walls.second; ++it)
        EXPECT_TRUE(Info(it->second, dovrelia::kInfoTexture2).startsWith(QLatin1String("255000000")))
            << Info(it->second, dovrelia::kInfoTexture2).toStdString();
    EXPECT_EQ(state_.lColourWalls, 255);

    QLineEdit* length = Control<QLineEdit>("TextAttr1Length");
    length->setText(QStringLiteral("4200"));
    emit length->returnPressed();
    emit length->editingFinished();
    EXPECT_EQ(scene.SceneGetKeywordInfo(state_.lSessionId, QStringLiteral("@Scene.Width()")),
              QStringLiteral("4200"));
    // A fresh template holds no estimate line: no question was asked.
    EXPECT_TRUE(prompts_.Lines().filter(QStringLiteral("Message(")).isEmpty())
        << prompts_.Lines().join('\n').toStdString();
}

// The room's own objects as the panel sees them: walls, doors and windows, each with where it
// stands and how large it is, in scene order.
QStringList RoomGeometry(dovrelia::AutomationClient& client, int32_t session) {
    auto& scene = client.Scene();
    QStringList lines;
    const int32_t count = scene.SceneGetObjectsNb(session);
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = scene.SceneGetObjectId(session, rank);
        const int type = scene.ObjectGetInfo(session, id, dovrelia::kInfoType).toInt();
        const char* kind = type == dovrelia::kTypeWall     ? "wall"
                           : type == dovrelia::kTypeDoor   ? "door"
                           : type == dovrelia::kTypeWindow ? "window"
                                                           : nullptr;
        if (!kind) continue;
        QStringList fields{QString::fromLatin1(kind)};
        // Sizes, the put position, the direction, and along its wall for an aperture.
        for (int32_t info : {12, 13, 14, 21, 22, 23, 24, 27, 28})
            fields << QStringLiteral("%1=%2").arg(info).arg(scene.ObjectGetInfo(session, id, info));
        lines << fields.join(QLatin1Char(' '));
    }
    return lines;
}

// Typing a room's length and width key by key passes through sizes far smaller than the room
// (3, 36, 360 on the way to 3600): the room that the last key leaves is the room the sizes give
// when set at once, walls, door and window alike, whatever the walls fitted out.
TEST_F(RoomLayoutOnDemo, SizesTypedKeyByKeyGiveTheRoomOfTheSizesSetAtOnce) {
    const char* const walls[][4] = {
        {"CBTop", "CBLeft", nullptr, nullptr},
        {"CBBottom", "CBLeft", nullptr, nullptr},
        {"CBRight", "CBBottom", nullptr, nullptr},
        {"CBTop", "CBRight", "CBBottom", "CBLeft"},
    };
    QLineEdit* length = Control<QLineEdit>("TextAttr1Length");
    QLineEdit* width = Control<QLineEdit>("TextAttr1Width");
    // The template of those walls loaded afresh in the room of 3000 x 2500.
    auto freshRoom = [&](const char* const(&ticked)[4]) {
        for (const char* box : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
            Control<QCheckBox>(box)->setChecked(false);
        length->setText(QStringLiteral("3000"));
        width->setText(QStringLiteral("2500"));
        for (const char* box : ticked)
            if (box) Control<QCheckBox>(box)->setChecked(true);
    };
    for (const auto& ticked : walls) {
        QString name;
        for (const char* box : ticked)
            if (box) name += QString::fromLatin1(box) + QLatin1Char(' ');
        SCOPED_TRACE(name.toStdString());

        // Set at once: each box changes once, straight to its size.
        freshRoom(ticked);
        length->setText(QStringLiteral("3600"));
        emit length->editingFinished();
        width->setText(QStringLiteral("3200"));
        emit width->editingFinished();
        const QStringList atOnce = RoomGeometry(client_, state_.lSessionId);
        ASSERT_FALSE(atOnce.isEmpty());

        // Typed: each box's text chosen, then one key at a time, then Enter.
        freshRoom(ticked);
        for (QLineEdit* box : {length, width}) {
            box->selectAll();
            QTest::keyClicks(box, box == length ? QStringLiteral("3600") : QStringLiteral("3200"));
            QTest::keyClick(box, Qt::Key_Return);
        }
        EXPECT_EQ(client_.Scene().SceneGetKeywordInfo(state_.lSessionId,
                                                      QStringLiteral("@Scene.Width()")),
                  QStringLiteral("3600"));
        EXPECT_EQ(client_.Scene().SceneGetKeywordInfo(state_.lSessionId,
                                                      QStringLiteral("@Scene.Depth()")),
                  QStringLiteral("3200"));
        EXPECT_EQ(RoomGeometry(client_, state_.lSessionId).join('\n').toStdString(),
                  atOnce.join('\n').toStdString());
    }
}

// A unit left selected by the placing step is no part of the room: back in the room step the
// panel is the room's, and the length typed there sizes the room, not the unit. What belongs to
// the room (a door selected in the room step) stays selected, its own panel shown.
TEST_F(RoomLayoutOnDemo, RoomStepShowsTheRoomsSizesWhateverThePlacingStepSelected) {
    Control<QCheckBox>("CBTop")->setChecked(true);
    Control<QCheckBox>("CBLeft")->setChecked(true);
    auto& scene = client_.Scene();
    const int32_t door = Objects().find(QStringLiteral("door"))->second;

    window_->PressStep(2);
    const int32_t unit = PlaceBlock(QStringLiteral("Meuble bas 1 porte"));
    ASSERT_GE(unit, 0);
    const QString unitWidth = Info(unit, dovrelia::kInfoDimX);

    window_->PressStep(0);
    EXPECT_EQ(scene.SelectionGetObjectsNb(state_.lSessionId), 0);
    EXPECT_TRUE(window_->Shown(QStringLiteral("Attributs1Title")));
    EXPECT_FALSE(window_->Shown(QStringLiteral("Attributs2Title")));
    QLineEdit* length = Control<QLineEdit>("TextAttr1Length");
    length->selectAll();
    QTest::keyClicks(length, QStringLiteral("4200"));
    QTest::keyClick(length, Qt::Key_Return);
    EXPECT_EQ(scene.SceneGetKeywordInfo(state_.lSessionId, QStringLiteral("@Scene.Width()")),
              QStringLiteral("4200"));
    EXPECT_EQ(Info(unit, dovrelia::kInfoDimX), unitWidth);

    // The door chosen in the room step is kept through a visit to the placing step.
    scene.ObjectSelect(state_.lSessionId, door, 0);
    window_->PressStep(2);
    window_->PressStep(0);
    ASSERT_EQ(scene.SelectionGetObjectsNb(state_.lSessionId), 1);
    EXPECT_EQ(scene.SelectionGetObjectId(state_.lSessionId, 1), door);
    EXPECT_TRUE(window_->Shown(QStringLiteral("Attributs2Title")));
    EXPECT_FALSE(window_->Shown(QStringLiteral("Attributs1Title")));
}

// Where the plan's dimensions stand in a view: the box of their pixels, the dark blue the
// engine draws chains and figures in; an empty box when none shows.
QRect DimensionPixels(const QImage& view) {
    QRect box;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x) {
            const QRgb p = view.pixel(x, y);
            if (qBlue(p) >= 100 && qRed(p) < 80 && qGreen(p) < 80) box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Each wall's chains stand outside the room, the overall one farthest: once the room has its
// sizes and its dimensions the work space is framed on all of them, whichever walls are fitted
// out and however the size is given (with the template, or typed key by key afterwards). A
// chain cut by the work space's edge reaches the picture's edge with its lines.
TEST_F(RoomLayoutOnDemo, EveryChainStandsInsideTheWorkSpace) {
    const char* const walls[][4] = {
        {"CBBottom", nullptr, nullptr, nullptr}, {"CBBottom", "CBLeft", nullptr, nullptr},
        {"CBTop", "CBRight", nullptr, nullptr},  {"CBRight", "CBLeft", nullptr, nullptr},
        {"CBTop", "CBRight", "CBBottom", nullptr}, {"CBTop", "CBRight", "CBBottom", "CBLeft"},
    };
    QLineEdit* length = Control<QLineEdit>("TextAttr1Length");
    QLineEdit* width = Control<QLineEdit>("TextAttr1Width");
    auto untick = [&] {
        for (const char* box : {"CBTop", "CBRight", "CBBottom", "CBLeft"})
            Control<QCheckBox>(box)->setChecked(false);
    };
    auto tick = [&](const char* const(&ticked)[4]) {
        for (const char* box : ticked)
            if (box) Control<QCheckBox>(box)->setChecked(true);
    };
    // At least this many pixels between every chain and the work space's edges.
    constexpr int kClear = 3;
    auto expectInside = [&](const char* how) {
        SCOPED_TRACE(how);
        const QImage view = window_->WorkSpace()->Picture();
        ASSERT_FALSE(view.isNull());
        const QRect chains = DimensionPixels(view);
        ASSERT_FALSE(chains.isEmpty()) << "no dimension shows";
        const QRect inside = view.rect().adjusted(kClear, kClear, -kClear, -kClear);
        EXPECT_TRUE(inside.contains(chains))
            << "dimensions over " << chains.left() << ".." << chains.right() << " x "
            << chains.top() << ".." << chains.bottom() << " in a view of " << view.width()
            << " x " << view.height();
    };
    for (const auto& ticked : walls) {
        QString name;
        for (const char* box : ticked)
            if (box) name += QString::fromLatin1(box) + QLatin1Char(' ');
        SCOPED_TRACE(name.toStdString());

        // The room's sizes typed first, then the walls ticked: each template comes in the
        // room of 3000 x 3200.
        untick();
        length->setText(QStringLiteral("3000"));
        width->setText(QStringLiteral("3200"));
        tick(ticked);
        ASSERT_EQ(client_.Scene().SceneGetKeywordInfo(state_.lSessionId,
                                                      QStringLiteral("@Scene.Depth()")),
                  QStringLiteral("3200"));
        expectInside("template of a 3000 x 3200 room");

        // The other way: the template in the room of 3000 x 2500, then the width typed key by
        // key and confirmed.
        untick();
        width->setText(QStringLiteral("2500"));
        tick(ticked);
        width->selectAll();
        QTest::keyClicks(width, QStringLiteral("3200"));
        QTest::keyClick(width, Qt::Key_Tab);
        expectInside("width typed");
    }
}

} // namespace
