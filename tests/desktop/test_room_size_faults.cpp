// The room step tells the designer what a new room size did to the units: one that no longer
// stands against the wall it stood against, two that now overlap, one outside the room. Asked
// whether to keep the size, the designer may take the room of before the edit back. What stood
// as designed before (a sink in its unit, a worktop on its units) is no fault.
#include "desktop/panels/room_layout.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"

#include "desktop/client/orvantis_client.h"

#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using dovrelia::Value;

// An object of the fake scene: its kind, name, put position, sizes, direction and whether it
// hangs; the walls it stands against.
struct Thing {
    int32_t id;
    int32_t type;
    const char* name;
    double x, y, z, w, d, h, angle;
    bool hangs = false;
    std::vector<int32_t> walls = {};
};

class RoomSizeFaults : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectsNb"), [this](const std::vector<Value>&) {
            return Value(int32_t(scene_.size()));
        });
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectId"), [this](const std::vector<Value>& a) {
            return Value(scene_[size_t(std::get<int32_t>(a[1]) - 1)].id);
        });
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetKeywordInfo"), [this](const std::vector<Value>& a) {
            const QString keyword = std::get<QString>(a[1]);
            return Value(QString::number(keyword.contains(QLatin1String("Width")) ? width_ : depth_));
        });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectsAgainstWallGetList"),
                         [this](const std::vector<Value>& a) {
                             const int32_t wall = std::get<int32_t>(a[1]);
                             QStringList ids;
                             for (const Thing& t : scene_)
                                 for (int32_t w : t.walls)
                                     if (w == wall) ids << QString::number(t.id);
                             return Value(ids.join(QLatin1Char(',')));
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [this](const std::vector<Value>& a) {
            const int32_t id = std::get<int32_t>(a[1]);
            const int32_t info = std::get<int32_t>(a[2]);
            for (const Thing& t : scene_) {
                if (t.id != id) continue;
                switch (info) {
                case 32: return Value(QString::number(t.type));
                case 171: return Value(QStringLiteral("0"));
                case 3: return Value(QStringLiteral("UNITS"));
                case 5: return Value(QString::fromUtf8(t.name));
                case 21: return Value(QString::number(t.x));
                case 22: return Value(QString::number(t.y));
                case 23: return Value(QString::number(t.z));
                case 12: return Value(QString::number(t.w));
                case 13: return Value(QString::number(t.d));
                case 14: return Value(QString::number(t.h));
                case 24: return Value(QString::number(t.angle));
                case 55: return Value(QString::number(t.hangs ? 1 : 0));
                default: return Value(QString());
                }
            }
            return Value(QString());
        });
        fake_.AnswerWith(QStringLiteral("Scene.FileSave"), [](const std::vector<Value>& a) {
            QFile file(std::get<QString>(a[1]));
            return Value(file.open(QIODevice::WriteOnly) && file.write("SCN") == 3);
        });
        fake_.AnswerWith(QStringLiteral("Scene.FileLoad"), [this](const std::vector<Value>&) {
            scene_ = before_;
            return Value(true);
        });
        fake_.AnswerWith(QStringLiteral("Scene.SceneSetKeywordInfo"),
                         [](const std::vector<Value>&) { return Value(true); });
    }

    // The bottom wall of a 4000 x 3000 room, a run against it: a base unit, a sink set into it,
    // the next unit, a wall unit hung over the first.
    std::vector<Thing> Kitchen() const {
        // The wall runs from the room's right corner to its left one, its thickness outside.
        return {{1, 7, "Mur", 2000, -1500, 0, 4000, 250, 2500, 180},
                {10, 0, "MB1P060", -2000, -1500, 100, 600, 580, 720, 0, false, {1}},
                {11, 0, "EVIER", -2000, -1480, 660, 600, 500, 200, 0},
                {12, 0, "MB2P080", -1400, -1500, 100, 800, 580, 720, 0, false, {1}},
                {13, 0, "MH1P060", -2000, -1500, 2160, 600, 330, 720, 0, true, {1}}};
    }

  public:
    // What the cases change: reached through the fixture from the cases' own functions.
    Thing& ById(int32_t id) {
        for (Thing& t : scene_)
            if (t.id == id) return t;
        return scene_.front();
    }

    // An edit of the depth box: its first keystroke, then the engine's room as `change` leaves
    // it, then the edit's end with the designer's answer. The question asked, if any.
    QString Edit(const std::function<void()>& change, bool keep, bool* back) {
        before_ = scene_;
        dovrelia::RoomSizeEdit edit;
        QString last = QStringLiteral("3000");
        EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 1, QStringLiteral("3500"), last, &edit));
        change();
        QString asked;
        *back = dovrelia::EndRoomSizeEdit(state_, edit, [&](const QString& question) {
            asked = question;
            return keep;
        });
        return asked;
    }

    std::vector<Thing> scene_ = Kitchen(), before_;
    double width_ = 4000, depth_ = 3000;
};

// The run went with its wall: nothing to say, nothing asked.
TEST_F(RoomSizeFaults, ARunThatWentWithItsWallAsksNothing) {
    bool back = true;
    const QString asked = Edit(
        [&] {
            depth_ = 3500;
            for (Thing& t : scene_)
                t.y -= 250;
        },
        false, &back);
    EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
    EXPECT_FALSE(back);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileLoad")).isEmpty());
}

// Each fault a designer must hear of, alone: the question names the unit and what happened;
// answered No, the room of before the edit comes back; answered Yes, the new room stays.
TEST_F(RoomSizeFaults, EachFaultIsToldAndTheDesignerChooses) {
    struct Case {
        const char* what;
        std::function<void(RoomSizeFaults&)> change;
        const char* told;
    };
    const Case cases[] = {
        {"a unit left off its wall",
         [](RoomSizeFaults& f) {
             f.depth_ = 3500;
             f.ById(1).y -= 250;
             f.ById(12).walls.clear();
         },
         "\u00AB MB2P080 \u00BB n'est plus contre son mur"},
        {"two units run into each other",
         [](RoomSizeFaults& f) { f.ById(12).x -= 300; },
         "\u00AB MB1P060 \u00BB et \u00AB MB2P080 \u00BB se chevauchent"},
        {"a unit out of the room",
         [](RoomSizeFaults& f) {
             f.width_ = 3000;
             f.ById(1).x += 500;
         },
         "\u00AB MB1P060 \u00BB sort de la pi\u00E8ce"},
        {"a wall unit come down onto the base unit",
         [](RoomSizeFaults& f) { f.ById(13).z = 900; },
         "\u00AB MB1P060 \u00BB et \u00AB MH1P060 \u00BB se chevauchent"},
    };
    for (const Case& c : cases)
        for (bool keep : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (keep ? ", kept" : ", taken back"));
            scene_ = Kitchen();
            width_ = 4000, depth_ = 3000;
            fake_.ClearLog();
            bool back = false;
            const QString asked = Edit([&] { c.change(*this); }, keep, &back);
            EXPECT_TRUE(asked.contains(QString::fromUtf8(c.told))) << asked.toStdString();
            EXPECT_TRUE(asked.endsWith(QStringLiteral("Garder cette taille ?")));
            EXPECT_EQ(back, !keep);
            EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")).size(), keep ? 0 : 1);
        }
}

// What overlapped before the edit (the sink in its unit, the wall unit over the base unit)
// overlaps after it as designed: no fault of the new size.
TEST_F(RoomSizeFaults, WhatOverlappedAsDesignedIsNoFault) {
    dovrelia::RoomObjects before = dovrelia::TakeRoomObjects(state_);
    ASSERT_EQ(before.objects.size(), 4u);
    EXPECT_TRUE(dovrelia::RoomChangeFaults(state_, before, before).isEmpty());
    // The hung wall unit's altitude is its top; the base unit's, its bottom.
    for (const dovrelia::RoomObject& o : before.objects) {
        if (o.id == 13) {
            EXPECT_EQ(o.z0, 1440);
            EXPECT_EQ(o.z1, 2160);
        }
        if (o.id == 10) {
            EXPECT_EQ(o.z0, 100);
            EXPECT_EQ(o.z1, 820);
            EXPECT_EQ(o.walls, QList<int32_t>{1});
        }
    }
}

// An undo that gave the room back its former size: the size boxes show the scene's room again,
// filled in as Open fills them (nothing written back to the scene).
class RoomSizesAfterAnUndo : public dovreliatest::MainWindowFixture {};

TEST_F(RoomSizesAfterAnUndo, TheSizeBoxesShowTheScenesRoom) {
    OpenWindow(dovreliatest::kWindowIni);
    fake_.AnswerWith(QStringLiteral("Scene.SceneGetKeywordInfo"), [](const std::vector<Value>& a) {
        const QString keyword = std::get<QString>(a[1]);
        return Value(keyword.contains(QLatin1String("Width"))   ? QStringLiteral("3600")
                     : keyword.contains(QLatin1String("Depth")) ? QStringLiteral("2500")
                                                                : QStringLiteral("2400"));
    });
    auto box = [&](const char* name) {
        return qobject_cast<QLineEdit*>(window_->Widget(QString::fromLatin1(name)));
    };
    ASSERT_NE(box("TextAttr1Length"), nullptr);
    box("TextAttr1Length")->setText(QStringLiteral("4000"));
    box("TextAttr1Width")->setText(QStringLiteral("3000"));
    fake_.ClearLog();
    window_->Room().ShowSceneSizes();
    EXPECT_EQ(box("TextAttr1Length")->text(), QStringLiteral("3600"));
    EXPECT_EQ(box("TextAttr1Width")->text(), QStringLiteral("2500"));
    EXPECT_EQ(box("TextAttr1Height")->text(), QStringLiteral("2400"));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SceneSetKeywordInfo")).isEmpty());
    // Typing the size shown again writes nothing: it is the scene's own.
    box("TextAttr1Length")->setText(QStringLiteral("3600"));
    emit box("TextAttr1Length")->editingFinished();
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SceneSetKeywordInfo")).isEmpty());
}

} // namespace
