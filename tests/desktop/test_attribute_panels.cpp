// The attribute panels on the recording fake: which panel the step and the selection show and
// how the lower and right areas are dressed, the selected object's panel filled from the
// engine without writing to it, the boxes applied on Enter or on leaving them, the picture
// that opens and closes the object, the wizard's button, and the furniture panel's calls into
// the finishes, models and worktops code.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/attribute_panels.h"
#include "desktop/panels/object_finishes.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using dovrelia::AttributePanels;
using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::Value;

namespace {

// The scene's answers about the selected object from `info`, by info id: ObjectGetInfo reads
// it, and opening or closing the selection sets its open flag (62).
void AnswerObjectInfo(dovreliatest::FakeOrvantis& fake, std::map<int32_t, QString>& info) {
    fake.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [&info](const std::vector<Value>& args) {
        const auto it = info.find(std::get<int32_t>(args[2]));
        return Value(it == info.end() ? QString() : it->second);
    });
    fake.AnswerWith(QStringLiteral("Scene.SelectionOpen"), [&info](const std::vector<Value>&) {
        info[62] = QStringLiteral("1");
        return Value(true);
    });
    fake.AnswerWith(QStringLiteral("Scene.SelectionClose"), [&info](const std::vector<Value>&) {
        info[62] = QStringLiteral("0");
        return Value(true);
    });
}

// Types into a box as the keyboard does, without confirming.
void TypeInto(QLineEdit* edit, const char* text) {
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

const QString kTitle = QStringLiteral("Caractéristiques de l'objet sélectionné :");

// Controls of the object panel that show with it whatever the object.
const char* const kObjectAlways[] = {"Attributs2Title", "LabAttr2Width", "TextAttr2Width",
                                     "UnitAttr2Width",  "LabAttr2Alt",   "TextAttr2Alt"};
const char* const kRotation[] = {"LabAttr2Rot", "TextAttr2Rot", "ButtonAttr2RotL",
                                 "ButtonAttr2RotR"};
// Every group of controls the window hands the attribute panels.
constexpr dovrelia::ControlGroup dovrelia::AttributeParts::*kEveryPart[] = {
    &dovrelia::AttributeParts::catalogTabs,
    &dovrelia::AttributeParts::catalogTabTexts,
    &dovrelia::AttributeParts::leftBottomArea,
    &dovrelia::AttributeParts::rightBottomArea,
    &dovrelia::AttributeParts::leftBottomAreaExpanded,
    &dovrelia::AttributeParts::comment,
    &dovrelia::AttributeParts::roomPanel,
    &dovrelia::AttributeParts::objectPanel,
    &dovrelia::AttributeParts::objectPicture,
    &dovrelia::AttributeParts::objectRotation,
    &dovrelia::AttributeParts::objectLeftDistance,
    &dovrelia::AttributeParts::objectRightDistance,
    &dovrelia::AttributeParts::objectConfigure,
    &dovrelia::AttributeParts::furniturePanel,
    &dovrelia::AttributeParts::worktopAndLinearRows};
const char* const kDistances[] = {"LabAttr2Left",  "TextAttr2Left",  "UnitAttr2Left",
                                  "LabAttr2Right", "TextAttr2Right", "UnitAttr2Right"};
const char* const kWorktopRows[] = {"Pict2Attr3",   "LabAttr3Fin6", "ComboAttr3Fin6",
                                    "CheckCornice", "CheckPelmet",  "CheckPlinth",
                                    "LabCornice",   "LabPelmet",    "LabPlinth"};

class AttributePanelsTest : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.SelectionGetObjectsNb"),
                         [this](const std::vector<Value>&) { return Value(count_); });
        fake_.AnswerWith(QStringLiteral("Scene.SelectionGetObjectId"),
                         [this](const std::vector<Value>&) { return Value(id_); });
        AnswerObjectInfo(fake_, info_);
        // A door or window keeps its width between the wall corners: moving it from one
        // corner moves it from the other.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectSetInfo"),
                         [this](const std::vector<Value>& args) {
                             const QString value = std::get<QString>(args[2]);
                             const int32_t type = std::get<int32_t>(args[3]);
                             info_[type] = value;
                             if (type == 27) info_[28] = QString::number(2000 - value.toInt());
                             if (type == 28) info_[27] = QString::number(2000 - value.toInt());
                             return Value(true);
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetScript"),
                         [this](const std::vector<Value>&) { return Value(script_); });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetFinishesConfig"),
                         [this](const std::vector<Value>&) { return Value(objectConfig_); });
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetFinishesConfig"),
                         [this](const std::vector<Value>&) { return Value(genericConfig_); });
        // A base unit of 600 x 580 x 720 on the floor, its width alone variable.
        info_ = {{5, QStringLiteral("Meuble bas 1 porte")},
                 {12, QStringLiteral("600")},
                 {13, QStringLiteral("580")},
                 {14, QStringLiteral("720")},
                 {15, QStringLiteral("1")},
                 {16, QStringLiteral("0")},
                 {17, QStringLiteral("0")},
                 {23, QStringLiteral("0")},
                 {32, QStringLiteral("5")},
                 {55, QStringLiteral("0")},
                 {62, QStringLiteral("0")}};
    }

    // The window loaded and laid out (work space 653 x 407), the worktop to lay set, the log
    // cleared; shown and active when the test types or clicks.
    MainForm& Open(bool shown = false) {
        OpenWindow(dovreliatest::kWindowIni);
        state_.strWorktopsCatalog = QStringLiteral("PLANS.CAT");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        if (shown) {
            window_->resize(910, 634);
            window_->show();
            window_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
            window_->LayOut(13650, 9510);
        }
        dovreliatest::FollowInstead(
            Panels(), &AttributePanels::linearArticlesOutdated,
            [this](const QString& catalog, const QString&) { linear_ << catalog; });
        fake_.ClearLog();
        return *window_;
    }
    AttributePanels& Panels() { return window_->Attributes(); }

    // Enters the step as the user does, with `count` objects selected (the first `id`), then
    // clears the log.
    void Enter(int step, int32_t count, bool elevation = false) {
        count_ = count;
        state_.bElevation = elevation ? kTrue : kFalse;
        const int32_t before = state_.lStep;
        window_->PressStep(step);
        // Pressing the step already in force enters nothing: the refresh is the selection's.
        if (before == step) window_->Attributes().Refresh();
        fake_.ClearLog();
    }

    QWidget* W(const char* name) const { return window_->Widget(QString::fromLatin1(name)); }
    QLineEdit* Box(const char* name) const { return qobject_cast<QLineEdit*>(W(name)); }
    QLabel* Label(const char* name) const { return qobject_cast<QLabel*>(W(name)); }
    bool Shown(const char* name) const { return window_->Shown(QString::fromLatin1(name)); }
    bool Shown(const QString& name) const { return window_->Shown(name); }
    template <size_t N> void ExpectShown(const char* const (&names)[N], bool shown) const {
        for (const char* name : names)
            EXPECT_EQ(Shown(name), shown) << name;
    }

    // Types into a box as the keyboard does, without confirming.
    void Type(const char* box, const char* text) { TypeInto(Box(box), text); }

    QString ObjectExport(int32_t id, int opened) const {
        return QStringLiteral("Scene.ObjectExportImage(7, %1, %2, 4, \"%3/ATTR2.JPG\", 103, 95, "
                              "\"\", False, 75, 1)")
            .arg(id)
            .arg(opened)
            .arg(state_.sessionImageFolder);
    }
    QString ViewExport(const char* file, int antiAliasing) const {
        return QStringLiteral("Scene.FileExportImage(7, \"%1/%2\", 653, 407, \"\", False, 75, %3)")
            .arg(state_.sessionImageFolder, QLatin1String(file))
            .arg(antiAliasing);
    }
    static QString Worktops() {
        return QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS.CAT\", \"PT-38\", \"3\", 1)");
    }
    QStringList Written() const { return fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")); }

    int32_t count_ = 0;
    int32_t id_ = 12;
    std::map<int32_t, QString> info_;
    QString script_;
    QString objectConfig_ = QStringLiteral("-1,10000;;0,1");
    QString genericConfig_;
    QStringList linear_;
    dovreliatest::PromptLog prompts_;
    dovrelia::ManualTimerClock clock_;
};

// Which panel shows by step and selection, which of the object panel's finish rows and the
// furniture panel's worktop and linear-article rows show with it, and the dressing of the lower
// and right areas.
TEST_F(AttributePanelsTest, StepAndSelectionChooseThePanelAndTheDressing) {
    struct Case {
        const char* name;
        int step;
        int32_t count;
        bool room, object, finishRows, furniture, worktopRows;
        bool tabs, leftBottom, rightBottom, expanded, comment;
    } cases[] = {
        {"room, one object", 0, 1, false, true, false, false, false, false, true, true, false,
         true},
        {"room, none", 0, 0, true, false, false, false, false, false, true, true, false, true},
        {"room, two", 0, 2, true, false, false, false, false, false, true, true, false, true},
        {"models, one", 1, 1, false, false, false, true, true, false, false, false, true, false},
        {"models, none", 1, 0, false, false, false, true, true, false, false, false, true, false},
        {"placing, one", 2, 1, false, true, true, false, false, true, true, true, false, true},
        {"placing, two", 2, 2, false, false, false, true, false, true, true, true, false, true},
        {"3D, one", 3, 1, false, true, true, false, false, false, true, true, false, false},
        {"3D, none", 3, 0, false, false, false, true, true, false, false, false, true, false},
        {"article list, one", 4, 1, false, false, false, false, false, false, true, false, false,
         false},
        {"article list, none", 4, 0, false, false, false, false, false, false, true, false, false,
         false},
    };
    Open();
    // Each case from the placing step's furniture panel and from its object panel, so that
    // each shows its change.
    for (int32_t before : {2, 1})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (before == 1 ? " after one" : " after two"));
            Enter(2, before);
            count_ = c.count;
            state_.lStep = c.step;
            window_->Attributes().Refresh();
            EXPECT_EQ(Shown("Attributs1Title"), c.room);
            EXPECT_EQ(Shown("CBTop"), c.room);
            EXPECT_EQ(Shown("ColourApertures"), c.room);
            ExpectShown(kObjectAlways, c.object);
            EXPECT_EQ(Shown("LabAttr2Fin1"), c.finishRows);
            EXPECT_EQ(Shown("ComboAttr2Fin2"), c.finishRows);
            // The object's configuration has two lines.
            EXPECT_FALSE(Shown("ComboAttr2Fin3"));
            EXPECT_EQ(Shown("Attributs3Title"), c.furniture);
            EXPECT_EQ(Shown("PictAttr3"), c.furniture);
            ExpectShown(kWorktopRows, c.worktopRows);
            EXPECT_EQ(Shown("CabinetsCat"), c.tabs);
            EXPECT_EQ(Shown("ElectroCat"), c.tabs);
            EXPECT_EQ(Shown("CabinetsCatText"), c.tabs);
            EXPECT_EQ(Shown("LeftBottomBGImage"), c.leftBottom);
            EXPECT_EQ(Shown("RightBottomBGImage"), c.rightBottom);
            EXPECT_EQ(Shown("LeftBottomBGImageExpanded"), c.expanded);
            EXPECT_EQ(Shown("Comment"), c.comment);
            // The object panel of the room step asks for no finishes.
            EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectGetFinishesConfig")).size(),
                      c.finishRows ? 1 : 0);
            EXPECT_TRUE(Written().isEmpty()) << fake_.Log().join('\n').toStdString();
        }
}

// The comment and the tabs' texts show in their steps only when their settings allow, and
// otherwise keep what they showed.
TEST_F(AttributePanelsTest, CommentAndTabTextsFollowTheirSettings) {
    Open();
    for (int step : {0, 2}) {
        for (bool before : {false, true}) {
            SCOPED_TRACE(step * 10 + int(before));
            state_.bCommentVisible = kFalse;
            state_.bCatTextVisible = kFalse;
            W("Comment")->setVisible(before);
            W("ElectroCatText")->setVisible(before);
            state_.lStep = step;
            window_->Attributes().Refresh();
            EXPECT_EQ(Shown("Comment"), before);
            // Out of the placing step the texts hide with their tabs.
            EXPECT_EQ(Shown("ElectroCatText"), step == 2 && before);
            state_.bCommentVisible = kTrue;
            state_.bCatTextVisible = kTrue;
            window_->Attributes().Refresh();
            EXPECT_TRUE(Shown("Comment"));
            EXPECT_EQ(Shown("ElectroCatText"), step == 2);
        }
    }
}

// Before the first step the refresh asks nothing and changes nothing.
TEST_F(AttributePanelsTest, NoStepChangesNothing) {
    Open();
    count_ = 1;
    QStringList all;
    for (int p = 1; p <= 3; ++p)
        all += window_->PanelControls(p);
    all << QStringLiteral("Comment") << QStringLiteral("LeftBottomBGImage")
        << QStringLiteral("LeftBottomBGImageExpanded") << QStringLiteral("CabinetsCat");
    // Every other control shown: the panels as no step would leave them.
    for (int i = 0; i < all.size(); ++i)
        window_->Widget(all[i])->setVisible(i % 2 == 0);
    for (int32_t step : {-1, 5}) {
        state_.lStep = step;
        window_->Attributes().Refresh();
        for (int i = 0; i < all.size(); ++i)
            EXPECT_EQ(Shown(all[i]), i % 2 == 0) << all[i].toStdString() << " step " << step;
        EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
    }
}

// With nothing selected an edit writes nothing; a box hidden by a refresh while it holds an
// unconfirmed edit applies nothing either.
TEST_F(AttributePanelsTest, EditsWithoutTheirObjectWriteNothing) {
    Open(true);
    Enter(2, 1);
    id_ = -1;
    Type("TextAttr2Width", "700");
    QTest::keyClick(Box("TextAttr2Width"), Qt::Key_Return);
    EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)")});

    id_ = 12;
    Enter(2, 1);
    Type("TextAttr2Alt", "300");
    count_ = 2;
    window_->Attributes().Refresh();
    EXPECT_FALSE(Shown("TextAttr2Alt"));
    EXPECT_TRUE(Written().isEmpty()) << fake_.Log().join('\n').toStdString();
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.EditPlaceLinearObject")).isEmpty());
}

// The furniture panel reads generic 1's configuration and hands its two lists to the five
// combos' fill in order, each taking one element; each fill's answer shows or hides its row;
// then the model picture, and in the models step the models and worktops lists.
TEST_F(AttributePanelsTest, FurniturePanelCallsTheFinishesCode) {
    struct Case {
        int step;
        const char* configuration;
        QStringList lists; // per fill: the types and finishes lists it was given
        QStringList after; // calls after the fills
    } cases[] = {
        {1,
         "-1,10000,20000,10001;;0,1,0,2",
         {"-1,10000,20000,10001,|0,1,0,2,", "10000,20000,10001,|1,0,2,", "20000,10001,|0,2,",
          "10001,|2,", "|"},
         {"picture", "models", "worktops"}},
        {2, "-1;;4", {"-1,|4,", "|", "|", "|", "|"}, {"picture"}},
        {3, "", {"|", "|", "|", "|", "|"}, {"picture"}},
    };
    Open();
    QStringList calls;
    const std::vector<bool> answers = {true, false, true, true, false};
    size_t fill = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        calls.clear();
        fill = 0;
        auto& out = Panels().CallsOut();
        out.fillGenericFinishesList = [&](QComboBox* combo, QLabel* label, QString& types,
                                          QString& finishes) {
            EXPECT_EQ(combo, W(("ComboAttr3Fin" + std::to_string(fill + 1)).c_str()));
            EXPECT_EQ(label, W(("LabAttr3Fin" + std::to_string(fill + 1)).c_str()));
            calls << types + QLatin1Char('|') + finishes;
            dovrelia::TakeListHead(types);
            dovrelia::TakeListHead(finishes);
            return answers[fill++];
        };
        // The window's answer to the filled panel: the model's picture, and in the models step
        // the models and worktops lists.
        dovreliatest::FollowInstead(Panels(), &AttributePanels::furniturePanelFilled,
                                    [&](int step) {
                                        calls << QStringLiteral("picture");
                                        if (step == 1)
                                            calls << QStringLiteral("models")
                                                  << QStringLiteral("worktops");
                                    });
        genericConfig_ = QString::fromLatin1(c.configuration);
        count_ = 0;
        state_.lStep = c.step;
        fake_.ClearLog();
        window_->Attributes().Refresh();
        EXPECT_EQ(calls, c.lists + c.after);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.GenericGetFinishesConfig")),
                  QStringList{QStringLiteral("Scene.GenericGetFinishesConfig(7, 1)")});
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(Shown(QStringLiteral("LabAttr3Fin%1").arg(n)), answers[size_t(n - 1)]) << n;
            EXPECT_EQ(Shown(QStringLiteral("ComboAttr3Fin%1").arg(n)), answers[size_t(n - 1)]) << n;
        }
    }
}

// The row flags show a row only with its panel: hiding the panel hides every row, showing it
// again shows the flagged ones only.
TEST_F(AttributePanelsTest, RowsShowOnlyWithTheirPanel) {
    info_[32] = QStringLiteral("1");
    script_ = QStringLiteral("@dll(x)");
    Open();
    Enter(2, 1);
    AttributePanels& panels = Panels();
    ASSERT_TRUE(panels.Rows().left && panels.Rows().configure && panels.Rows().picture);
    ASSERT_FALSE(panels.Rows().rotation);
    panels.SetAttributs2(false);
    for (const QString& name : window_->PanelControls(2))
        EXPECT_FALSE(Shown(name)) << name.toStdString();
    panels.SetAttributs2(true);
    ExpectShown(kDistances, true);
    ExpectShown(kRotation, false);
    EXPECT_TRUE(Shown("ButtonConfig"));
    EXPECT_TRUE(Shown("PictAttr2"));
    EXPECT_TRUE(Shown("ComboAttr2Fin2"));
    EXPECT_FALSE(Shown("ComboAttr2Fin3"));
    panels.SetAttributs1(true);
    for (const QString& name : window_->PanelControls(1))
        EXPECT_TRUE(Shown(name)) << name.toStdString();
    panels.SetAttributs1(false);
    for (const QString& name : window_->PanelControls(1))
        EXPECT_FALSE(Shown(name)) << name.toStdString();
}

// The window hands the attribute panels each part of the object panel as the controls a
// designer sees together: the panels decide which parts show (their own tests, on the
// stand-in), the window which controls make up a part. Every control of every part is one of
// the window's.
TEST_F(AttributePanelsTest, EachObjectPartShowsItsControls) {
    using dovrelia::AttributeParts;
    using dovrelia::ControlGroup;
    const char* const picture[] = {"PictAttr2"};
    const char* const leftDistance[] = {"LabAttr2Left", "TextAttr2Left", "UnitAttr2Left"};
    const char* const rightDistance[] = {"LabAttr2Right", "TextAttr2Right", "UnitAttr2Right"};
    const char* const configure[] = {"ButtonConfig"};
    const std::pair<ControlGroup AttributeParts::*, std::vector<const char*>> parts[] = {
        {&AttributeParts::objectPanel, {std::begin(kObjectAlways), std::end(kObjectAlways)}},
        {&AttributeParts::objectPicture, {std::begin(picture), std::end(picture)}},
        {&AttributeParts::objectRotation, {std::begin(kRotation), std::end(kRotation)}},
        {&AttributeParts::objectLeftDistance, {std::begin(leftDistance), std::end(leftDistance)}},
        {&AttributeParts::objectRightDistance,
         {std::begin(rightDistance), std::end(rightDistance)}},
        {&AttributeParts::objectConfigure, {std::begin(configure), std::end(configure)}},
    };
    Open();
    Enter(2, 1);
    const AttributeParts& handed = Panels().Parts();
    for (ControlGroup AttributeParts::*part : kEveryPart) {
        EXPECT_FALSE((handed.*part).controls.empty());
        for (const QWidget* control : (handed.*part).controls)
            EXPECT_NE(control, nullptr);
    }
    for (bool visible : {true, false})
        for (size_t p = 0; p < std::size(parts); ++p) {
            SCOPED_TRACE(testing::Message() << "part " << p << " shown " << visible);
            (handed.*parts[p].first).Show(visible);
            for (const char* name : parts[p].second)
                EXPECT_EQ(Shown(name), visible) << name;
        }
    // The distances' two sides are parts of their own.
    handed.objectLeftDistance.Show(true);
    handed.objectRightDistance.Show(false);
    EXPECT_TRUE(Shown("TextAttr2Left"));
    EXPECT_FALSE(Shown("TextAttr2Right"));
}

// The rotation box is the angle the turn buttons turn by, not the object's own angle: a
// refresh leaves what was typed in it.
TEST_F(AttributePanelsTest, RefreshLeavesTheTypedTurnAngle) {
    Open();
    Enter(2, 1);
    Box("TextAttr2Rot")->setText(QStringLiteral("90"));
    for (const char* onOrUnder : {"0", "1"}) {
        info_[55] = QString::fromLatin1(onOrUnder);
        window_->Attributes().Refresh();
        EXPECT_EQ(Box("TextAttr2Rot")->text(), QStringLiteral("90")) << onOrUnder;
    }
    EXPECT_TRUE(Written().isEmpty());
}

// ---- The panels' decisions with no window -----------------------------------------------------

// A door of 900 x 70 x 2150 in a wall, 400 from its left corner, no window at all.
class AttributePanelsPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        AnswerObjectInfo(fake_, info_);
        info_ = {
            {5, QStringLiteral("Porte")}, {12, QStringLiteral("900")}, {13, QStringLiteral("70")},
            {14, QStringLiteral("2150")}, {15, QStringLiteral("1")},   {16, QStringLiteral("0")},
            {17, QStringLiteral("1")},    {23, QStringLiteral("0")},   {27, QStringLiteral("400")},
            {28, QStringLiteral("1600")}, {32, QStringLiteral("1")},   {55, QStringLiteral("1")},
            {62, QStringLiteral("0")}};
        state_.strWorktopsCatalog = QStringLiteral("PLANS.CAT");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        fake_.ClearLog();
    }
    std::map<int32_t, QString> info_;
};

// The dressing of the lower and right areas, step by step, with and without one object
// selected and with the comment's and tab texts' settings.
TEST_F(AttributePanelsPresenterTest, TheStepAndTheSelectionDressTheAreas) {
    struct Case {
        int step;
        bool one, catText, comment;
        bool tabs;
        std::optional<bool> tabTexts;
        bool left, right, expanded;
        std::optional<bool> commentShown;
    } const cases[] = {
        {0, false, false, false, false, false, true, true, false, std::nullopt},
        {0, true, false, true, false, false, true, true, false, true},
        {1, false, true, true, false, false, false, false, true, false},
        {2, false, false, false, true, std::nullopt, true, true, false, std::nullopt},
        {2, true, true, true, true, true, true, true, false, true},
        {3, false, false, true, false, false, false, false, true, false},
        {3, true, false, false, false, false, true, true, false, false},
        {4, false, true, true, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " one " << c.one << " texts "
                                        << c.catText << " comment " << c.comment);
        state_.bCatTextVisible = c.catText ? kTrue : kFalse;
        state_.bCommentVisible = c.comment ? kTrue : kFalse;
        const dovrelia::AreasDressing a = dovrelia::DressAreas(state_, c.step, c.one);
        EXPECT_EQ(a.tabs, c.tabs);
        EXPECT_EQ(a.tabTexts, c.tabTexts);
        EXPECT_EQ(a.leftBottom, c.left);
        EXPECT_EQ(a.rightBottom, c.right);
        EXPECT_EQ(a.leftBottomExpanded, c.expanded);
        EXPECT_EQ(a.comment, c.commentShown);
    }
}

TEST_F(AttributePanelsPresenterTest, TheTitleKeepsItsWordsUpToTheColonAndNamesTheObject) {
    struct Case {
        const char* caption;
        const char* title;
    } const cases[] = {
        {"Objet :", "Objet : Porte"},
        {"Objet : Fenêtre", "Objet : Porte"},
        {"Objet : a : b", "Objet : Porte"},
        {"Objet", " Porte"},
        {"", " Porte"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::AttributTitle(QString::fromUtf8(c.caption), QStringLiteral("Porte")),
                  QString::fromUtf8(c.title))
            << c.caption;
}

// The object's values in the engine's order; only "1" makes a dimension variable, and the
// altitude is of the top unless the object stands on the floor ("0").
TEST_F(AttributePanelsPresenterTest, TheObjectsAttributsAreReadInTheirOrder) {
    const dovrelia::ObjectAttributs a = dovrelia::ReadObjectAttributs(state_, 4);
    EXPECT_EQ(a.name, QStringLiteral("Porte"));
    EXPECT_EQ(a.width, QStringLiteral("900"));
    EXPECT_EQ(a.depth, QStringLiteral("70"));
    EXPECT_EQ(a.height, QStringLiteral("2150"));
    EXPECT_EQ(a.altitude, QStringLiteral("0"));
    EXPECT_TRUE(a.widthVariable);
    EXPECT_FALSE(a.depthVariable);
    EXPECT_TRUE(a.heightVariable);
    EXPECT_EQ(a.altitudeLabel, QStringLiteral("Altitude du haut :"));
    QStringList expected;
    for (int info : {5, 12, 13, 14, 23, 15, 16, 17, 55})
        expected << QStringLiteral("Scene.ObjectGetInfo(7, 4, %1)").arg(info);
    EXPECT_EQ(fake_.Log().filter(QStringLiteral("Scene.")), expected);

    info_[55] = QStringLiteral("0");
    info_[15] = QStringLiteral(" 1");
    const dovrelia::ObjectAttributs floor = dovrelia::ReadObjectAttributs(state_, 4);
    EXPECT_EQ(floor.altitudeLabel, QStringLiteral("Altitude du bas :"));
    EXPECT_FALSE(floor.widthVariable);
}

// Doors (1) and windows (2) give their distances to the wall corners; any other type, or one
// that is no number, reads none.
TEST_F(AttributePanelsPresenterTest, OnlyOpeningsReadTheirDistances) {
    struct Case {
        const char* type;
        int32_t parsed;
        bool opening;
    } const cases[] = {{"1", 1, true},  {"2", 2, true}, {" 2 ", 2, true}, {"5", 5, false},
                       {"7", 7, false}, {"", 0, false}, {"x", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        info_[32] = QString::fromLatin1(c.type);
        fake_.ClearLog();
        const dovrelia::ObjectPlacement p = dovrelia::ReadObjectPlacement(state_, 4);
        EXPECT_EQ(p.type, c.parsed);
        EXPECT_EQ(p.opening, c.opening);
        EXPECT_EQ(p.left, c.opening ? QStringLiteral("400") : QString());
        EXPECT_EQ(p.right, c.opening ? QStringLiteral("1600") : QString());
        EXPECT_EQ(fake_.Log().size(), c.opening ? 3 : 1);
    }
}

TEST_F(AttributePanelsPresenterTest, AWizardIsAScriptCallingADll) {
    struct Case {
        const char* script;
        bool wizard;
    } const cases[] = {{"@DLL(pendix)", true}, {"  @dll(x) ", true}, {"a;@Dll(", true},
                       {"@DL(x)", false},      {"", false},          {"DLL(x)", false}};
    for (const Case& c : cases) {
        fake_.Answer(QStringLiteral("Scene.ObjectGetScript"), QString::fromLatin1(c.script));
        EXPECT_EQ(dovrelia::ObjectHasWizard(state_, 4), c.wizard) << c.script;
    }
}

// The picture click opens a closed object and closes an open one; an opening state that is no
// number counts as closed.
TEST_F(AttributePanelsPresenterTest, TheOpeningStateToggles) {
    EXPECT_EQ(dovrelia::ToggleSelectionOpening(state_, 4), 1);
    EXPECT_EQ(dovrelia::ObjectOpeningState(state_, 4), 1);
    EXPECT_EQ(dovrelia::ToggleSelectionOpening(state_, 4), 0);
    EXPECT_EQ(fake_.Log().filter(QRegularExpression(QStringLiteral("Selection(Open|Close)"))),
              QStringList({QStringLiteral("Scene.SelectionOpen(7)"),
                           QStringLiteral("Scene.SelectionClose(7)")}));
    info_[62] = QStringLiteral("ouvert");
    EXPECT_EQ(dovrelia::ObjectOpeningState(state_, 4), 0);
    EXPECT_EQ(dovrelia::ObjectPictureTip(state_, 1), QStringLiteral("Fermer"));
    EXPECT_EQ(dovrelia::ObjectPictureTip(state_, 0), QStringLiteral("Ouvrir"));
}

// The picture is exported in its opening state at the size given; a stale picture goes first.
TEST_F(AttributePanelsPresenterTest, ThePictureIsExportedAfterTheStaleOneIsRemoved) {
    const QString path = state_.sessionImageFolder + QStringLiteral("/ATTR2.JPG");
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(path, "JPG"));
    fake_.Answer(QStringLiteral("Scene.ObjectExportImage"), false);
    dovrelia::ExportObjectPicture(state_, 4, 1, path, QSize(120, 90));
    EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral("Scene.ObjectExportImage(7, 4, 1, 4, "
                                                      "\"%1\", 120, 90, \"\", False, 75, 1)")
                                           .arg(path)});
    EXPECT_FALSE(QFile::exists(path));
}

// After an edit the worktops are laid again; the linear articles follow in the perspective step
// and in the placing step's elevation only.
TEST_F(AttributePanelsPresenterTest, AnEditLaysTheWorktopsAndSaysWhetherTheLinearArticlesFollow) {
    struct Case {
        bool perspective, placing, elevation, linear;
    } const cases[] = {{false, false, false, false}, {true, false, false, true},
                       {false, true, false, false},  {false, true, true, true},
                       {false, false, true, false},  {true, false, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.perspective << c.placing << c.elevation);
        state_.bElevation = c.elevation ? kTrue : kFalse;
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::RelayAfterObjectEdit(state_, c.perspective, c.placing), c.linear);
        EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral("Scene.EditPlaceLinearObject(7, "
                                                          "\"PLANS.CAT\", \"PT-38\", \"3\", 1)")});
    }
}

TEST_F(AttributePanelsPresenterTest, EachBoxWritesItsObjectInformation) {
    using dovrelia::ObjectBox;
    const std::pair<ObjectBox, int32_t> boxes[] = {
        {ObjectBox::Width, 12},    {ObjectBox::Depth, 13}, {ObjectBox::Height, 14},
        {ObjectBox::Altitude, 23}, {ObjectBox::Left, 27},  {ObjectBox::Right, 28}};
    for (const auto& [box, info] : boxes)
        EXPECT_EQ(dovrelia::ObjectBoxInfo(box), info);
}

// The selection: one object or not, and the first selected.
TEST_F(AttributePanelsPresenterTest, TheSelectionIsAskedOfTheEngine) {
    for (int32_t count : {0, 1, 2}) {
        fake_.Answer(QStringLiteral("Scene.SelectionGetObjectsNb"), count);
        EXPECT_EQ(dovrelia::OneObjectSelected(state_), count == 1) << count;
    }
    fake_.Answer(QStringLiteral("Scene.SelectionGetObjectId"), int32_t(-1));
    EXPECT_EQ(dovrelia::SelectedObject(state_), -1);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.SelectionGetObjectId")),
              QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)")});
}

} // namespace

namespace {

// The panels on a stand-in for the window: what they ask the window to show and which steps
// they ask about go through the host's narrow calls, their own controls are the ones handed to
// them.
class AttributePanelsOnAHost : public AttributePanelsTest {
  protected:
    void SetUp() override {
        AttributePanelsTest::SetUp();
        for (QLineEdit*& box : controls_.boxes)
            box = new QLineEdit(&parent_);
        controls_.objectTitle = new QLabel(kTitle, &parent_);
        controls_.altitudeLabel = new QLabel(&parent_);
        for (dovrelia::FinishLines* lines : {&controls_.objectLines, &controls_.furnitureLines})
            for (int n = 0; n < dovrelia::FinishLines::kCount; ++n) {
                lines->combos[size_t(n)] = new QComboBox(&parent_);
                lines->labels[size_t(n)] = new QLabel(&parent_);
            }
        // The picture at the size the window lays it out (the host's picture twips).
        controls_.objectPicture = new dovrelia::PictureBox(&parent_);
        controls_.objectPicture->resize(103, 95);
        controls_.configure = new QPushButton(&parent_);
        // A hidden stand-in control for each group the panels show and hide.
        for (dovrelia::ControlGroup dovrelia::AttributeParts::*part : kEveryPart) {
            auto* marker = new QWidget(&parent_);
            marker->hide();
            (controls_.parts.*part).controls = {marker};
        }
        panels_ = std::make_unique<AttributePanels>(host_, host_, controls_);
        host_.Hear(*panels_);
        state_.strCabinetsCatalog = QStringLiteral("MEUBLES");
        state_.strWorktopsCatalog = QStringLiteral("PLANS.CAT");
        state_.strWorktopReference = QStringLiteral("PT-38");
    }
    void TearDown() override {
        panels_.reset();
        AttributePanelsTest::TearDown();
    }
    // The stand-in's controls shown and active, as the window is when the user types or
    // clicks, with the turn angle's box beside them to take the focus; the worktop finish to
    // lay set, the linear articles' generation counted.
    void ShowActive() {
        state_.lWorktopFinish = 3;
        auto* angle = new QLineEdit(&parent_);
        angle->setObjectName(QStringLiteral("TextAttr2Rot"));
        parent_.resize(910, 634);
        parent_.show();
        parent_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&parent_));
        dovreliatest::FollowInstead(
            *panels_, &AttributePanels::linearArticlesOutdated,
            [this](const QString& catalog, const QString&) { linear_ << catalog; });
    }
    // The controls handed to the panels, by the window's names.
    QWidget* W(const char* name) const {
        const std::pair<const char*, dovrelia::ObjectBox> boxes[] = {
            {"TextAttr2Width", dovrelia::ObjectBox::Width},
            {"TextAttr2Depth", dovrelia::ObjectBox::Depth},
            {"TextAttr2Height", dovrelia::ObjectBox::Height},
            {"TextAttr2Alt", dovrelia::ObjectBox::Altitude},
            {"TextAttr2Left", dovrelia::ObjectBox::Left},
            {"TextAttr2Right", dovrelia::ObjectBox::Right}};
        for (const auto& [boxName, box] : boxes)
            if (std::string(name) == boxName) return ObjectPanelBox(box);
        if (std::string(name) == "PictAttr2") return controls_.objectPicture;
        if (std::string(name) == "ButtonConfig") return controls_.configure;
        return parent_.findChild<QWidget*>(QString::fromLatin1(name));
    }
    QLineEdit* Box(const char* name) const { return qobject_cast<QLineEdit*>(W(name)); }
    // Types into a box as the keyboard does, without confirming.
    void Type(const char* box, const char* text) { TypeInto(Box(box), text); }
    // The log cleared, and what the panels asked of the window.
    void ClearCalls() {
        fake_.ClearLog();
        host_.calls.clear();
    }
    // The panels refreshed for the step and the selection count, every group's stand-in set
    // to `before` first.
    void Refresh(int step, int32_t count, bool before = false) {
        state_.lStep = step;
        count_ = count;
        host_.calls.clear();
        for (dovrelia::ControlGroup dovrelia::AttributeParts::*part : kEveryPart)
            (controls_.parts.*part).Show(before);
        panels_->Refresh();
    }

    QLineEdit* ObjectPanelBox(dovrelia::ObjectBox box) const {
        return controls_.boxes[size_t(box)];
    }
    // Whether the panels left a group shown (hidden when they gave it nothing since the
    // refresh began).
    bool PartShown(dovrelia::ControlGroup dovrelia::AttributeParts::*part) const {
        return !(controls_.parts.*part).controls.front()->isHidden();
    }

    QWidget parent_;
    AttributePanels::Controls controls_;
    dovreliatest::RecordingPanelHost host_{state_};
    std::unique_ptr<AttributePanels> panels_;
};

// The panels show and hide the room panel as a whole, the object and furniture panels part by
// part; the object panel's own boxes and labels are filled.
TEST_F(AttributePanelsOnAHost, TheWindowShowsThePanelTheStepAndSelectionCallFor) {
    struct Case {
        const char* name;
        int step;
        int32_t count;
        bool room, object, furniture;
        QStringList panelCalls;
    } cases[] = {
        {"room, none", 0, 0, true, false, false, {}},
        {"room, one object", 0, 1, false, true, false, {}},
        {"models",
         1,
         0,
         false,
         false,
         true,
         {"ShowModelPicture", "UpdateModelsList", "UpdateWorktopsList"}},
        {"3D, none", 3, 0, false, false, true, {"ShowModelPicture"}},
        {"article list", 4, 1, false, false, false, {}},
    };
    using dovrelia::AttributeParts;
    // Each panel is set one way or the other whatever it showed before.
    for (bool before : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", shown before " << before);
            Refresh(c.step, c.count, before);
            EXPECT_EQ(PartShown(&AttributeParts::roomPanel), c.room);
            EXPECT_EQ(PartShown(&AttributeParts::objectPanel), c.object);
            EXPECT_EQ(PartShown(&AttributeParts::furniturePanel), c.furniture);
            EXPECT_EQ(host_.calls, c.panelCalls);
        }
    // The object's own values in the boxes handed to the panels.
    Refresh(0, 1);
    EXPECT_EQ(controls_.boxes[0]->text(), QStringLiteral("600"));
    EXPECT_EQ(controls_.boxes[2]->text(), QStringLiteral("720"));
    EXPECT_TRUE(controls_.objectTitle->text().endsWith(QStringLiteral("Meuble bas 1 porte")));
}

// After an edit the panels ask the window whether the 3D step or the placing step is pressed:
// the linear articles are laid again in the 3D step and in an elevation of the placing step,
// and the view is refreshed in every case.
TEST_F(AttributePanelsOnAHost, AnEditAsksWhichStepIsPressed) {
    struct Case {
        const char* name;
        std::set<int> pressed;
        bool elevation;
        bool linear;
    } cases[] = {
        {"room", {0}, false, false},
        {"plan", {2}, false, false},
        {"elevation", {2}, true, true},
        {"3D", {3}, false, true},
    };
    id_ = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        info_[12] = QStringLiteral("600");
        state_.bElevation = c.elevation ? kTrue : kFalse;
        Refresh(0, 1);
        fake_.ClearLog();
        host_.pressedSteps = c.pressed;
        host_.askedSteps.clear();
        host_.calls.clear();
        controls_.boxes[0]->setText(QStringLiteral("700"));
        panels_->UpdateObjectAttributs(0);
        EXPECT_EQ(host_.askedSteps, (std::set<int>{2, 3}));
        // The password the stored one decodes to is the linear articles' own test's matter.
        QStringList calls = host_.calls;
        for (QString& call : calls)
            if (call.startsWith(QLatin1String("GenerateLinearArticles(MEUBLES, ")))
                call = QStringLiteral("GenerateLinearArticles(MEUBLES)");
        QStringList expected;
        if (c.linear) expected << QStringLiteral("GenerateLinearArticles(MEUBLES)");
        expected << QStringLiteral("WorkSpaceRefresh");
        EXPECT_EQ(calls, expected);
        EXPECT_EQ(Written(), QStringList{QStringLiteral("Scene.ObjectSetInfo(7, 0, \"700\", 12)")});
    }
}

// The worktop and linear-article flag is set in the models and 3D steps, cleared in the
// placing step's furniture panel, and kept by the refreshes that show another panel; the
// furniture panel has the window show those rows by it.
TEST_F(AttributePanelsOnAHost, WorktopRowsFlagKeepsItsValueWhereThePanelDoesNotSetIt) {
    struct Step {
        int step;
        int32_t count;
        bool flag;
    } const steps[] = {{1, 0, true},  {2, 1, true},  {0, 0, true}, {2, 2, false}, {3, 1, false},
                       {0, 1, false}, {4, 0, false}, {3, 0, true}, {2, 1, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.step * 10 + s.count);
        Refresh(s.step, s.count);
        EXPECT_EQ(panels_->Rows().worktopAndLinear, s.flag);
        if (PartShown(&dovrelia::AttributeParts::furniturePanel))
            EXPECT_EQ(PartShown(&dovrelia::AttributeParts::worktopAndLinearRows), s.flag);
        else
            EXPECT_FALSE(PartShown(&dovrelia::AttributeParts::worktopAndLinearRows));
    }
}

// The title keeps its own words up to the colon and ends with the object's name, however many
// refreshes there are; a title without a colon becomes a blank and the name.
TEST_F(AttributePanelsOnAHost, TitleEndsWithTheObjectNameOnce) {
    Refresh(2, 1);
    Refresh(2, 1);
    EXPECT_EQ(controls_.objectTitle->text(), kTitle + QStringLiteral(" Meuble bas 1 porte"));
    info_[5] = QStringLiteral("Colonne four");
    Refresh(2, 1);
    EXPECT_EQ(controls_.objectTitle->text(), kTitle + QStringLiteral(" Colonne four"));
    controls_.objectTitle->setText(QStringLiteral("Objet"));
    Refresh(2, 1);
    EXPECT_EQ(controls_.objectTitle->text(), QStringLiteral(" Colonne four"));
}

// The boxes show the engine's texts; each dimension box is enabled exactly when the engine
// says "1" for it; the altitude's label names the bottom or the top. Showing writes nothing.
TEST_F(AttributePanelsOnAHost, BoxesShowTheObjectAndEnableWhatMayChange) {
    using dovrelia::ObjectBox;
    struct Case {
        const char *x, *y, *z, *onOrUnder;
        bool width, depth, height;
        const char* altitude;
    } const cases[] = {
        {"1", "0", "0", "0", true, false, false, "Altitude du bas :"},
        {"0", "1", "1", "1", false, true, true, "Altitude du haut :"},
        {"", "yes", "-1", "", false, false, false, "Altitude du haut :"},
        {"1", "1", "1", "2", true, true, true, "Altitude du haut :"},
    };
    Refresh(2, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + c.y + c.z + c.onOrUnder);
        info_[15] = QString::fromLatin1(c.x);
        info_[16] = QString::fromLatin1(c.y);
        info_[17] = QString::fromLatin1(c.z);
        info_[55] = QString::fromLatin1(c.onOrUnder);
        info_[23] = QStringLiteral("870");
        Refresh(2, 1);
        EXPECT_EQ(ObjectPanelBox(ObjectBox::Width)->text(), QStringLiteral("600"));
        EXPECT_EQ(ObjectPanelBox(ObjectBox::Depth)->text(), QStringLiteral("580"));
        EXPECT_EQ(ObjectPanelBox(ObjectBox::Height)->text(), QStringLiteral("720"));
        EXPECT_EQ(ObjectPanelBox(ObjectBox::Altitude)->text(), QStringLiteral("870"));
        EXPECT_EQ(ObjectPanelBox(ObjectBox::Width)->isEnabled(), c.width);
        EXPECT_EQ(ObjectPanelBox(ObjectBox::Depth)->isEnabled(), c.depth);
        EXPECT_EQ(ObjectPanelBox(ObjectBox::Height)->isEnabled(), c.height);
        EXPECT_EQ(controls_.altitudeLabel->text(), QString::fromUtf8(c.altitude));
    }
    EXPECT_TRUE(Written().isEmpty());
}

// The texts the panel shows by code go through the dictionary in the current language.
TEST_F(AttributePanelsOnAHost, AltitudeLabelAndToolTipAreTranslated) {
    state_.strLanguage = QStringLiteral("ENG");
    fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"), [](const std::vector<Value>& args) {
        return Value(
            QStringLiteral("%1|%2").arg(std::get<QString>(args[1]), std::get<QString>(args[2])));
    });
    Refresh(2, 1);
    EXPECT_EQ(controls_.altitudeLabel->text(), QStringLiteral("Altitude du bas :|ENG"));
    EXPECT_EQ(controls_.objectPicture->toolTip(), QStringLiteral("Ouvrir|ENG"));
}

// By object type: a wall shows no picture and no distances but turns, with every dimension
// variable; a door or window shows its distances (filled without writing) and does not turn;
// a cabinet turns and shows its picture.
TEST_F(AttributePanelsOnAHost, ObjectTypeChoosesTheRows) {
    using dovrelia::AttributeParts;
    using dovrelia::ObjectBox;
    struct Case {
        const char* name;
        const char* type;
        bool picture, distances, rotation;
    } const cases[] = {
        {"wall", "7", false, false, true},           {"door", "1", true, true, false},
        {"window", "2", true, true, false},          {"cabinet", "5", true, false, true},
        {"unreadable type", "x", true, false, true},
    };
    for (int step : {0, 2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in step " + std::to_string(step));
            Refresh(step, 1);
            info_[32] = QString::fromLatin1(c.type);
            const bool wall = QLatin1String(c.type) == QLatin1String("7");
            for (int32_t info : {15, 16, 17})
                info_[info] = wall ? QStringLiteral("1") : QStringLiteral("0");
            info_[27] = QStringLiteral("350");
            info_[28] = QStringLiteral("1250");
            fake_.ClearLog();
            Refresh(step, 1);
            EXPECT_TRUE(PartShown(&AttributeParts::objectPanel));
            EXPECT_EQ(PartShown(&AttributeParts::objectPicture), c.picture);
            EXPECT_EQ(PartShown(&AttributeParts::objectLeftDistance), c.distances);
            EXPECT_EQ(PartShown(&AttributeParts::objectRightDistance), c.distances);
            EXPECT_EQ(PartShown(&AttributeParts::objectRotation), c.rotation);
            EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectExportImage")).size(),
                      c.picture ? 1 : 0);
            if (c.distances) {
                EXPECT_EQ(ObjectPanelBox(ObjectBox::Left)->text(), QStringLiteral("350"));
                EXPECT_EQ(ObjectPanelBox(ObjectBox::Right)->text(), QStringLiteral("1250"));
            }
            if (wall) {
                EXPECT_TRUE(ObjectPanelBox(ObjectBox::Width)->isEnabled());
                EXPECT_TRUE(ObjectPanelBox(ObjectBox::Depth)->isEnabled());
                EXPECT_TRUE(ObjectPanelBox(ObjectBox::Height)->isEnabled());
            }
            // Showing a selection writes nothing to the engine.
            EXPECT_TRUE(Written().isEmpty()) << Written().join('\n').toStdString();
        }
    }
}

// The engine calls of a fill in the room step and in the placing step, in order: the room
// step reads the type before the script and reads no finishes.
TEST_F(AttributePanelsOnAHost, FillAsksTheEngineInItsOrder) {
    id_ = 0;
    Refresh(0, 1);
    fake_.ClearLog();
    Refresh(0, 1);
    ExpectInOrder({QStringLiteral("Scene.SelectionGetObjectsNb(7)"),
                   QStringLiteral("Scene.SelectionGetObjectId(7, 1)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 5)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 12)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 23)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 17)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 55)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 32)"),
                   QStringLiteral("Scene.ObjectGetScript(7, 0)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 62)"), ObjectExport(0, 0)});
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectGetFinishesConfig")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.GenericGetFinishesConfig")).isEmpty());

    Refresh(2, 1);
    fake_.ClearLog();
    Refresh(2, 1);
    ExpectInOrder({QStringLiteral("Scene.ObjectGetInfo(7, 0, 55)"),
                   QStringLiteral("Scene.ObjectGetFinishesConfig(7, 0)"),
                   QStringLiteral("Scene.ObjectGetScript(7, 0)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 32)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 0, 62)"), ObjectExport(0, 0)});
}

// The picture is the engine's export at the size of the picture as the window placed it; its
// tool tip names what a click will do; a failed export shows a blank picture, not the last
// object's.
TEST_F(AttributePanelsOnAHost, PictureIsTheObjectInItsOpeningState) {
    struct Case {
        const char* isOpen;
        int opened;
        const char* toolTip;
    } const cases[] = {{"0", 0, "Ouvrir"},
                       {"1", 1, "Fermer"},
                       {"", 0, "Ouvrir"},
                       {"2", 2, "Ouvrir"},
                       {"ouvert", 0, "Ouvrir"}};
    Refresh(2, 1);
    dovrelia::PictureBox* picture = controls_.objectPicture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isOpen);
        info_[62] = QString::fromLatin1(c.isOpen);
        fake_.ClearLog();
        Refresh(2, 1);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectExportImage")),
                  QStringList{ObjectExport(12, c.opened)});
        EXPECT_EQ(picture->toolTip(), QString::fromLatin1(c.toolTip));
        EXPECT_EQ(picture->Picture().size(), QSize(103, 95));
    }
    const QImage exported = picture->Picture();
    fake_.AnswerWith(QStringLiteral("Scene.ObjectExportImage"),
                     [](const std::vector<Value>&) { return Value(false); });
    Refresh(2, 1);
    EXPECT_NE(picture->Picture(), exported);
    EXPECT_EQ(picture->Picture().pixel(50, 50) & 0xFFFFFF, 0xFFFFFFu);
}

// "Configurer..." shows when the script calls a wizard library, whatever the case of the
// marker and the blanks before it.
TEST_F(AttributePanelsOnAHost, ConfigureShowsForAWizardScript) {
    struct Case {
        const char* script;
        bool shown;
    } const cases[] = {{"  @dll(x)", true},
                       {"@DLL(\"pendix.dll\")", true},
                       {"BOX() @Dll(a.dll) !BOX", true},
                       {"", false},
                       {"@DLL x", false},
                       {"DLL(x)", false}};
    for (int step : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.script) + " step " + std::to_string(step));
            Refresh(step, 1);
            script_ = QString::fromLatin1(c.script);
            Refresh(step, 1);
            EXPECT_EQ(PartShown(&dovrelia::AttributeParts::objectConfigure), c.shown);
            EXPECT_EQ(panels_->Rows().configure, c.shown);
        }
    }
}

// A typed dimension applies once the user presses Enter: one write of the box's information,
// the worktops laid again, the linear articles regenerated where they show (an elevation of the
// placing step, the 3D step), and the view refreshed. Object 0 is an object.
TEST_F(AttributePanelsOnAHost, EnterAppliesTheTypedDimension) {
    struct Case {
        const char* view;
        int step;
        bool elevation;
        bool linear;
    } cases[] = {{"room", 0, false, false},
                 {"plan", 2, false, false},
                 {"elevation", 2, true, true},
                 {"3D", 3, false, true}};
    id_ = 0;
    ShowActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        info_[12] = QStringLiteral("600");
        state_.bElevation = c.elevation ? kTrue : kFalse;
        host_.pressedSteps = {c.step};
        Refresh(c.step, 1);
        linear_.clear();
        ClearCalls();
        Type("TextAttr2Width", "700");
        // Typing alone applies nothing.
        EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
        QTest::keyClick(Box("TextAttr2Width"), Qt::Key_Return);
        EXPECT_EQ(fake_.Log(),
                  (QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)"),
                               QStringLiteral("Scene.ObjectSetInfo(7, 0, \"700\", 12)"),
                               // The box reads back the size the object took.
                               QStringLiteral("Scene.ObjectGetInfo(7, 0, 12)"), Worktops()}));
        EXPECT_EQ(host_.calls, QStringList{QStringLiteral("WorkSpaceRefresh")});
        EXPECT_EQ(linear_, c.linear ? QStringList{state_.strCabinetsCatalog} : QStringList());
        // Enter again, or leaving the box, applies nothing more.
        ClearCalls();
        QTest::keyClick(Box("TextAttr2Width"), Qt::Key_Return);
        W("TextAttr2Rot")->setFocus();
        EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
        EXPECT_TRUE(host_.calls.isEmpty()) << host_.calls.join('\n').toStdString();
    }
}

// Each box writes its own information, once, when the focus leaves it changed; leaving a box
// unchanged writes nothing.
TEST_F(AttributePanelsOnAHost, LeavingAChangedBoxWritesItsInformation) {
    struct Case {
        const char* box;
        int32_t info;
    } cases[] = {{"TextAttr2Width", 12},
                 {"TextAttr2Depth", 13},
                 {"TextAttr2Height", 14},
                 {"TextAttr2Alt", 23}};
    for (int32_t var : {15, 16, 17})
        info_[var] = QStringLiteral("1");
    ShowActive();
    Refresh(2, 1);
    ClearCalls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Box(c.box)->setFocus();
        W("TextAttr2Rot")->setFocus();
        EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
        Type(c.box, "45");
        W("TextAttr2Rot")->setFocus();
        EXPECT_EQ(
            Written(),
            QStringList{QStringLiteral("Scene.ObjectSetInfo(7, 12, \"45\", %1)").arg(c.info)});
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.EditPlaceLinearObject")).size(), 1);
        EXPECT_EQ(host_.calls, QStringList{QStringLiteral("WorkSpaceRefresh")});
        ClearCalls();
    }
    // Typed back to what the engine last had: nothing to write.
    Type("TextAttr2Width", "45");
    QTest::keyClick(Box("TextAttr2Width"), Qt::Key_Return);
    EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
    EXPECT_TRUE(host_.calls.isEmpty()) << host_.calls.join('\n').toStdString();
}

// A door's or window's distance applies on Enter; the other distance then shows where the
// engine put the opening, and nothing more is written.
TEST_F(AttributePanelsOnAHost, DistanceMovesTheOpeningAndTheOtherDistanceFollows) {
    struct Case {
        const char* box;
        int32_t info, other;
        const char* otherBox;
        const char* shown;
    } cases[] = {{"TextAttr2Left", 27, 28, "TextAttr2Right", "1500"},
                 {"TextAttr2Right", 28, 27, "TextAttr2Left", "1500"}};
    info_[32] = QStringLiteral("2");
    info_[27] = QStringLiteral("400");
    info_[28] = QStringLiteral("1600");
    ShowActive();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        Refresh(2, 1);
        ClearCalls();
        Type(c.box, "500");
        QTest::keyClick(Box(c.box), Qt::Key_Return);
        EXPECT_EQ(
            Written(),
            QStringList{QStringLiteral("Scene.ObjectSetInfo(7, 12, \"500\", %1)").arg(c.info)});
        ExpectInOrder({QStringLiteral("Scene.ObjectSetInfo(7, 12, \"500\", %1)").arg(c.info),
                       QStringLiteral("Scene.ObjectGetInfo(7, 12, %1)").arg(c.other), Worktops()});
        EXPECT_EQ(fake_.Log().last(), Worktops());
        EXPECT_EQ(host_.calls, QStringList{QStringLiteral("WorkSpaceRefresh")});
        EXPECT_EQ(Box(c.otherBox)->text(), QString::fromLatin1(c.shown));
        ClearCalls();
        Box(c.otherBox)->setFocus();
        QTest::keyClick(Box(c.otherBox), Qt::Key_Return);
        EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
        EXPECT_TRUE(host_.calls.isEmpty()) << host_.calls.join('\n').toStdString();
    }
}

// A click on the picture opens a closed object (the whole selection) and shows it open, a
// second click closes it, each time with the view refreshed after the picture; the tool tip
// names the next click's effect.
TEST_F(AttributePanelsOnAHost, PictureClickOpensAndCloses) {
    ShowActive();
    Refresh(2, 1);
    ASSERT_TRUE(PartShown(&dovrelia::AttributeParts::objectPicture));
    QWidget* picture = W("PictAttr2");
    ClearCalls();
    QString exported;
    bool exportedBeforeRefresh = false;
    host_.onWorkSpaceRefresh = [&] { exportedBeforeRefresh = fake_.IndexOf(exported) >= 0; };
    exported = ObjectExport(12, 1);
    QTest::mouseClick(picture, Qt::LeftButton);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.Selection")).mid(0, 2),
              (QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)"),
                           QStringLiteral("Scene.SelectionOpen(7)")}));
    ExpectInOrder({QStringLiteral("Scene.ObjectGetInfo(7, 12, 62)"),
                   QStringLiteral("Scene.SelectionOpen(7)"), exported});
    EXPECT_EQ(host_.calls, QStringList{QStringLiteral("WorkSpaceRefresh")});
    EXPECT_TRUE(exportedBeforeRefresh);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SelectionClose")).isEmpty());
    EXPECT_EQ(picture->toolTip(), QStringLiteral("Fermer"));

    ClearCalls();
    exportedBeforeRefresh = false;
    exported = ObjectExport(12, 0);
    QTest::mouseClick(picture, Qt::LeftButton);
    ExpectInOrder({QStringLiteral("Scene.SelectionClose(7)"), exported});
    EXPECT_EQ(host_.calls, QStringList{QStringLiteral("WorkSpaceRefresh")});
    EXPECT_TRUE(exportedBeforeRefresh);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SelectionOpen")).isEmpty());
    EXPECT_EQ(picture->toolTip(), QStringLiteral("Ouvrir"));
    EXPECT_TRUE(Written().isEmpty());
}

// The wizard runs for the selected object, object 0 included, then the view is refreshed;
// with nothing selected nothing runs.
TEST_F(AttributePanelsOnAHost, ConfigureRunsTheSelectedObjectsWizard) {
    script_ = QStringLiteral("@dll(\"pendix.dll\")");
    id_ = 0;
    ShowActive();
    Refresh(0, 1);
    ASSERT_TRUE(PartShown(&dovrelia::AttributeParts::objectConfigure));
    auto* button = qobject_cast<QPushButton*>(W("ButtonConfig"));
    ClearCalls();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(fake_.Log(), (QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)"),
                                        QStringLiteral("Scene.ObjectWizard(7, 0)")}));
    EXPECT_EQ(host_.calls, QStringList{QStringLiteral("WorkSpaceRefresh")});

    id_ = -1;
    ClearCalls();
    button->click();
    EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)")});
    EXPECT_TRUE(host_.calls.isEmpty()) << host_.calls.join('\n').toStdString();
}

} // namespace
