// The selected object's finish combos on the recording fake: the lines of the object's own
// configuration, named from the object's catalogue and listed from the object, a choice that
// changes that object alone and refills the combos, and the answers that end a list or that the
// engine refuses.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/attribute_panels.h"
#include "desktop/panels/finish_lines.h"
#include "desktop/panels/object_finishes.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using dovrelia::MainForm;
using dovrelia::Value;

namespace {

class ObjectFinishesTest : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.SelectionGetObjectsNb"),
                         [](const std::vector<Value>&) { return Value(int32_t(1)); });
        fake_.AnswerWith(QStringLiteral("Scene.SelectionGetObjectId"),
                         [this](const std::vector<Value>&) { return Value(id_); });
        // Object 12 comes from DEMO; the type names say which catalogue they were read from.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [](const std::vector<Value>& args) {
            const bool selected = std::get<int32_t>(args[1]) == 12;
            switch (std::get<int32_t>(args[2])) {
            case 0:
                return Value(selected ? QStringLiteral("DEMO") : QStringLiteral("PIECE"));
            case 32:
                return Value(QStringLiteral("5"));
            default:
                return Value(QString());
            }
        });
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetFinishTypeName"),
                         [](const std::vector<Value>& args) {
                             return Value(QStringLiteral("%1 in %2")
                                              .arg(std::get<int32_t>(args[2]))
                                              .arg(std::get<QString>(args[1])));
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetFinishCodeAndName"),
                         [this](const std::vector<Value>& args) {
                             if (endless_) return Value(QStringLiteral("X;;Sans fin"));
                             const auto it = entries_.find(std::get<int32_t>(args[2]));
                             const int32_t i = std::get<int32_t>(args[3]);
                             if (it == entries_.end() || i < 0 || i >= it->second.size())
                                 return Value(QString());
                             return Value(it->second[i]);
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetFinishesConfig"),
                         [this](const std::vector<Value>&) { return Value(config_); });
    }

    // The window in the placing step with object 12 selected, its panel filled, the log
    // cleared.
    MainForm& Open() {
        OpenWindow(dovreliatest::kWindowIni);
        window_->PressStep(2);
        fake_.ClearLog();
        return *window_;
    }

    // The finish lines alone, as the object panel is handed them, with no window; the log
    // cleared.
    void OnHost() {
        for (int n = 0; n < dovrelia::FinishLines::kCount; ++n) {
            hostLines_.combos[size_t(n)] = new QComboBox(&hostParent_);
            hostLines_.labels[size_t(n)] = new QLabel(&hostParent_);
        }
        fake_.ClearLog();
    }

    // The attribute panels on a stand-in for the window, in the placing step with object 12
    // selected: the object panel's controls handed to them, its picture at the size the
    // window lays it out; the log cleared.
    void OnPanels() {
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        QWidget* parent = host_->ClientArea();
        dovrelia::AttributePanels::Controls controls;
        for (QLineEdit*& box : controls.boxes)
            box = new QLineEdit(parent);
        controls.objectTitle = new QLabel(parent);
        controls.altitudeLabel = new QLabel(parent);
        for (dovrelia::FinishLines* lines : {&controls.objectLines, &controls.furnitureLines})
            for (int n = 0; n < dovrelia::FinishLines::kCount; ++n) {
                lines->combos[size_t(n)] = new QComboBox(parent);
                lines->labels[size_t(n)] = new QLabel(parent);
            }
        controls.objectPicture = new dovrelia::PictureBox(parent);
        controls.objectPicture->resize(103, 95);
        controls.configure = new QPushButton(parent);
        hostLines_ = controls.objectLines;
        panels_ = std::make_unique<dovrelia::AttributePanels>(*host_, *host_, controls);
        host_->Hear(*panels_);
        state_.lStep = 2;
        fake_.ClearLog();
    }
    // The panels filled again for the selection, as the window's AttributsRefresh does; on the
    // stand-in, every finish line hidden first, so that what shows is what the refresh showed.
    void Refresh() {
        if (window_) {
            window_->Attributes().Refresh();
            return;
        }
        host_->calls.clear();
        for (int n = 1; n <= dovrelia::FinishLines::kCount; ++n) {
            Label(n)->hide();
            Combo(n)->hide();
        }
        panels_->Refresh();
    }
    // Whether the panels showed finish line n (its label and its combo) at their last refresh.
    bool LineShownByRefresh(int n) const { return !Label(n)->isHidden() && !Combo(n)->isHidden(); }
    // The window's commands the panels asked for since the last refresh.
    QStringList HostCalls() const { return host_->calls; }

    // The window's finish lines, or those of the stand-in.
    QComboBox* Combo(int n) const {
        if (!window_) return hostLines_.Combo(n);
        return qobject_cast<QComboBox*>(window_->Widget(QStringLiteral("ComboAttr2Fin%1").arg(n)));
    }
    QLabel* Label(int n) const {
        if (!window_) return hostLines_.Label(n);
        return qobject_cast<QLabel*>(window_->Widget(QStringLiteral("LabAttr2Fin%1").arg(n)));
    }
    static QStringList Entries(const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }

    QWidget hostParent_;
    dovrelia::FinishLines hostLines_;
    int32_t id_ = 12;
    bool endless_ = false;
    QString config_ = QStringLiteral("-1,10000,20000;;0,1,3");
    // The finishes of each type, as the engine answers them.
    std::map<int32_t, QStringList> entries_ = {
        {-1, {"M0;;Alba", "M1;;=Rivoli", "M2;;Sienne"}},
        {10000, {"C0;;Blanc laqué", "C1;;Chêne naturel", "C2;;Gris"}},
        {20000, {"F0;;Inox", "F1;;Noir", "F2;;Laiton", "F3;;Bronze"}},
        {10001, {"P0;;Bouton", "P1;;Barre"}},
        {10002, {"V0;;Clair", "V1;;Dépoli"}},
    };
    dovreliatest::PromptLog prompts_;
    dovrelia::ManualTimerClock clock_;
    // The stand-in and the panels on it, which go first.
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    std::unique_ptr<dovrelia::AttributePanels> panels_;
};

// Each line of the object's configuration fills one combo, family finish types included: the
// label from the selected object's catalogue, the entries from the object, the object's finish
// selected; the combos past the last line hide. Filling changes no finish.
TEST_F(ObjectFinishesTest, ConfigurationLinesFillTheCombos) {
    OnPanels();
    Refresh();
    const char* const labels[] = {"-1 in DEMO.cat :", "10000 in DEMO.cat :", "20000 in DEMO.cat :"};
    const QStringList entries[] = {{"Alba", "=Rivoli", "Sienne"},
                                   {"Blanc laqué", "Chêne naturel", "Gris"},
                                   {"Inox", "Noir", "Laiton", "Bronze"}};
    const int selected[] = {0, 1, 3};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(LineShownByRefresh(n));
        EXPECT_EQ(Label(n)->text(), QString::fromUtf8(labels[n - 1]));
        EXPECT_EQ(Entries(Combo(n)), entries[n - 1]);
        EXPECT_EQ(Combo(n)->currentIndex(), selected[n - 1]);
        EXPECT_TRUE(Combo(n)->isEnabled());
        EXPECT_TRUE(panels_->Rows().objectFinishes[size_t(n - 1)]);
    }
    for (int n = 4; n <= 5; ++n) {
        EXPECT_FALSE(LineShownByRefresh(n)) << n;
        EXPECT_FALSE(panels_->Rows().objectFinishes[size_t(n - 1)]) << n;
    }
    EXPECT_GE(fake_.IndexOf(QStringLiteral("Scene.ObjectGetInfo(7, 12, 0)")), 0);
    EXPECT_LT(fake_.IndexOf(QStringLiteral("Scene.ObjectGetInfo(7, -2, 0)")), 0);
    EXPECT_GE(fake_.IndexOf(QStringLiteral("Scene.ObjectGetFinishCodeAndName(7, 12, 20000, 3)")),
              0);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectModifyFinishesConfig")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.Generic")).isEmpty());
}

// The window hands the object panel's finish lines to the panels and shows and hides them as
// the panels ask: the lines of the object's configuration with their labels, not the others; a
// choice that leaves two lines hides the rest and exports the object's picture, at the size the
// window places it, and the view again.
TEST_F(ObjectFinishesTest, TheWindowShowsTheObjectsFinishLines) {
    Open();
    window_->Attributes().Refresh();
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(window_->Shown(QStringLiteral("ComboAttr2Fin%1").arg(n)), n <= 3) << n;
        EXPECT_EQ(window_->Shown(QStringLiteral("LabAttr2Fin%1").arg(n)), n <= 3) << n;
    }
    EXPECT_EQ(Label(1)->text(), QStringLiteral("-1 in DEMO.cat :"));
    EXPECT_EQ(Combo(3)->currentIndex(), 3);
    fake_.Answer(QStringLiteral("Scene.ObjectModifyFinishesConfig"),
                 QStringLiteral("-1,10000;;2,2"));
    fake_.ClearLog();
    Combo(2)->setCurrentIndex(2);
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(window_->Shown(QStringLiteral("ComboAttr2Fin%1").arg(n)), n <= 2) << n;
    // The object's picture at the size the window gives it.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectExportImage")),
              QStringList{QStringLiteral("Scene.ObjectExportImage(7, 12, 0, 4, \"%1/ATTR2.JPG\", "
                                         "103, 95, \"\", False, 75, 1)")
                              .arg(state_.sessionImageFolder)});
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportImage")),
              QStringList{QStringLiteral("Scene.FileExportImage(7, \"%1/PLAN.BMP\", 653, 407, "
                                         "\"\", False, 75, 1)")
                              .arg(state_.sessionImageFolder)});
}

// A list ends at the first answer that is empty or ends in "*" or a blank (not listed), and
// after 201 entries at most; an answer without ";;" is listed whole.
TEST_F(ObjectFinishesTest, ListsEndWhereTheEngineSays) {
    struct Case {
        const char* name;
        QStringList answers;
        bool endless;
        QStringList listed;
        int asked;
    } cases[] = {
        {"empty answer", {"a;;Un", "b;;Deux"}, false, {"Un", "Deux"}, 3},
        {"star", {"a;;Un", "b;;Deux*", "c;;Trois"}, false, {"Un"}, 2},
        {"blank", {"a;;Un ", "b;;Deux"}, false, {}, 1},
        {"no separator", {"Seul", "a;;;;Double"}, false, {"Seul", ";;Double"}, 3},
        {"none", {}, false, {}, 1},
        {"endless", {}, true, {}, dovrelia::kMaxFinishEntries},
    };
    OnHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        entries_[10003] = c.answers;
        endless_ = c.endless;
        QString types = QStringLiteral("10003,");
        QString finishes = QStringLiteral("0,");
        fake_.ClearLog();
        EXPECT_TRUE(
            dovrelia::FillObjectFinishesList(state_, Combo(4), Label(4), 12, types, finishes));
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectGetFinishCodeAndName")).size(), c.asked);
        if (c.endless) {
            EXPECT_EQ(Combo(4)->count(), dovrelia::kMaxFinishEntries);
        } else {
            EXPECT_EQ(Entries(Combo(4)), c.listed);
        }
        EXPECT_EQ(Combo(4)->currentIndex(), Combo(4)->count() > 0 ? 0 : -1);
        EXPECT_TRUE(types.isEmpty());
        EXPECT_TRUE(finishes.isEmpty());
    }
}

// The finish of the line selects its entry; one beyond the entries, negative or unreadable
// selects none. The lists lose their heads; empty lists hide the combo and stay as they are; a
// type that is not a number hides its line and is consumed.
TEST_F(ObjectFinishesTest, OneFillTakesOneLine) {
    struct Case {
        const char *types, *finishes;
        bool shown;
        int index;
        const char *typesAfter, *finishesAfter;
    } cases[] = {
        {"10001,10002,", "1,0,", true, 1, "10002,", "0,"},
        {"10001,", "2,", true, -1, "", ""},
        {"10001,", "-1,", true, -1, "", ""},
        {"10001,", "x,", true, -1, "", ""},
        {"10001,", "", true, -1, "", ""},
        {"", "", false, -1, "", ""},
        {",", "1,", false, -1, ",", "1,"},
        {"abc,10001,", "0,1,", false, -1, "10001,", "1,"},
    };
    OnHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + "|" + c.finishes);
        Combo(3)->show();
        Label(3)->show();
        QString types = QString::fromLatin1(c.types);
        QString finishes = QString::fromLatin1(c.finishes);
        EXPECT_EQ(dovrelia::FillObjectFinishesList(state_, Combo(3), Label(3), 12, types, finishes),
                  c.shown);
        EXPECT_EQ(!Combo(3)->isHidden(), c.shown);
        EXPECT_EQ(!Label(3)->isHidden(), c.shown);
        if (c.shown) {
            EXPECT_EQ(Combo(3)->currentIndex(), c.index);
        }
        EXPECT_EQ(types, QString::fromLatin1(c.typesAfter));
        EXPECT_EQ(finishes, QString::fromLatin1(c.finishesAfter));
    }
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectModifyFinishesConfig")).isEmpty());
}

// A choice in the first four combos changes the selected object alone: the engine's answer
// refills the five combos, the picture is exported again and then the view refreshed. An entry
// of the first combo beginning with "=" stands for the next model.
TEST_F(ObjectFinishesTest, ChoiceChangesTheObjectAndRefillsTheCombos) {
    struct Case {
        int combo, index;
        const char* modify; // the arguments after the session and object
    } cases[] = {{2, 2, "2, 2"}, {1, 1, "1, 2"}, {1, 0, "1, 0"}, {3, 0, "3, 0"}, {4, 1, "4, 1"}};
    // The object is of the third model.
    config_ = QStringLiteral("-1,10000,20000,10001,10002;;2,1,3,0,0");
    OnPanels();
    const QString pictureExport = QStringLiteral("Scene.ObjectExportImage(7, 12, 0, 4, "
                                                 "\"%1/ATTR2.JPG\", 103, 95, \"\", False, 75, 1)")
                                      .arg(state_.sessionImageFolder);
    bool exportedBeforeRefresh = false;
    host_->onWorkSpaceRefresh = [&] { exportedBeforeRefresh = fake_.IndexOf(pictureExport) >= 0; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.combo) + "-" + std::to_string(c.index));
        Refresh();
        // The new model has two lines only.
        fake_.Answer(QStringLiteral("Scene.ObjectModifyFinishesConfig"),
                     QStringLiteral("-1,10000;;2,2"));
        fake_.ClearLog();
        host_->calls.clear();
        exportedBeforeRefresh = false;
        Combo(c.combo)->setCurrentIndex(c.index);
        ExpectInOrder({QStringLiteral("Scene.SelectionGetObjectId(7, 1)"),
                       QStringLiteral("Scene.ObjectModifyFinishesConfig(7, 12, %1, -1)")
                           .arg(QLatin1String(c.modify)),
                       QStringLiteral("Scene.ObjectGetFinishCodeAndName(7, 12, 10000, 0)"),
                       QStringLiteral("Scene.ObjectGetInfo(7, 12, 62)"), pictureExport});
        // The view refreshed once, after the picture; the fill hid the lines past the second
        // itself, and nothing showed them again.
        EXPECT_EQ(HostCalls(), QStringList{QStringLiteral("WorkSpaceRefresh")});
        EXPECT_TRUE(exportedBeforeRefresh);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectModifyFinishesConfig")).size(), 1);
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.Generic")).isEmpty());
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Appli.CatalogModifyFinishesConfig")).isEmpty());
        EXPECT_EQ(Combo(1)->currentIndex(), 2);
        EXPECT_EQ(Combo(2)->currentIndex(), 2);
        for (int n = 3; n <= 5; ++n) {
            EXPECT_TRUE(Combo(n)->isHidden()) << n;
            EXPECT_TRUE(Label(n)->isHidden()) << n;
        }
        // The rows wait for the next refresh.
        EXPECT_TRUE(panels_->Rows().objectFinishes[4]);
    }
}

// The fifth combo only shows its line; a disabled combo's change and a choice with nothing
// selected change nothing.
TEST_F(ObjectFinishesTest, ChoicesThatChangeNothing) {
    config_ = QStringLiteral("-1,10000,20000,10001,10002;;0,1,3,0,0");
    OnPanels();
    Refresh();
    fake_.ClearLog();
    host_->calls.clear();
    Combo(5)->setCurrentIndex(1);
    EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();

    Combo(2)->setEnabled(false);
    Combo(2)->setCurrentIndex(0);
    Combo(2)->setEnabled(true);
    EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();

    id_ = -1;
    Combo(3)->setCurrentIndex(0);
    EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)")});
    EXPECT_TRUE(HostCalls().isEmpty()) << HostCalls().join('\n').toStdString();
}

// A choice the engine refuses (an empty answer) puts the combo back on the object's finish
// and leaves the other combos, the picture and the view as they were.
TEST_F(ObjectFinishesTest, RefusedChoiceGoesBack) {
    OnPanels();
    Refresh();
    fake_.ClearLog();
    host_->calls.clear();
    Combo(3)->setCurrentIndex(0);
    EXPECT_EQ(fake_.Log(),
              (QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)"),
                           QStringLiteral("Scene.ObjectModifyFinishesConfig(7, 12, 3, 0, -1)")}));
    EXPECT_EQ(Combo(3)->currentIndex(), 3);
    EXPECT_TRUE(Combo(3)->isEnabled());
    EXPECT_EQ(Combo(2)->currentIndex(), 1);
    EXPECT_FALSE(Combo(3)->isHidden());
    EXPECT_TRUE(HostCalls().isEmpty()) << HostCalls().join('\n').toStdString();
}

// An empty configuration, or one the engine wrote wrongly, shows no combo and breaks nothing.
TEST_F(ObjectFinishesTest, EmptyOrDamagedConfigurations) {
    struct Case {
        const char* configuration;
        int shown;
    } cases[] = {{"", 0},         {";;", 0},    {"abc;;x", 0},
                 {"-1,10000", 2}, {";;0,1", 0}, {"-1,,10000;;0,1,2", 2}};
    OnPanels();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        config_ = QString::fromLatin1(c.configuration);
        Refresh();
        int shown = 0;
        for (int n = 1; n <= 5; ++n)
            shown += LineShownByRefresh(n) ? 1 : 0;
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(FinishesConfigurationText, SplitsAndTakesHeads) {
    struct Case {
        const char *configuration, *types, *finishes;
    } cases[] = {{"-1,10000;;0,1", "-1,10000,", "0,1,"},
                 {"", "", ""},
                 {";;", ",", ","},
                 {"-1", "-1,", ","},
                 {"-1;;0;;2", "-1,", "0;;2,"}};
    for (const Case& c : cases) {
        QString types, finishes;
        dovrelia::SplitFinishesConfiguration(QString::fromLatin1(c.configuration), types, finishes);
        EXPECT_EQ(types, QString::fromLatin1(c.types)) << c.configuration;
        EXPECT_EQ(finishes, QString::fromLatin1(c.finishes)) << c.configuration;
    }
    QString list = QStringLiteral("10000,20000,");
    EXPECT_EQ(dovrelia::TakeListHead(list), QStringLiteral("10000"));
    EXPECT_EQ(list, QStringLiteral("20000,"));
    EXPECT_EQ(dovrelia::TakeListHead(list), QStringLiteral("20000"));
    EXPECT_EQ(list, QString());
    EXPECT_EQ(dovrelia::TakeListHead(list), QString());
    list = QStringLiteral("7");
    EXPECT_EQ(dovrelia::TakeListHead(list), QStringLiteral("7"));
    EXPECT_EQ(list, QString());
}

// The object's finish lines with no window: what the engine is asked for one line, what the line
// shows, and what a choice sends.
class ObjectFinishesPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [](const std::vector<Value>& args) {
            return Value(std::get<int32_t>(args[2]) == 0 ? QStringLiteral("DEMO") : QString());
        });
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetFinishTypeName"),
                         [](const std::vector<Value>& args) {
                             return Value(QStringLiteral("%1 in %2")
                                              .arg(std::get<int32_t>(args[2]))
                                              .arg(std::get<QString>(args[1])));
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetFinishCodeAndName"),
                         [this](const std::vector<Value>& args) {
                             const int32_t i = std::get<int32_t>(args[3]);
                             return Value(i < answers_.size() ? answers_[i] : QString());
                         });
        fake_.ClearLog();
    }
    QStringList answers_ = {"C0;;Blanc", "C1;;Chêne", "Gris"};
};

// A line's label names its type in the object's catalogue; its entries are the names of the
// object's finishes, its finish selecting one; the heads are taken off the lists.
TEST_F(ObjectFinishesPresenterTest, ALineIsReadFromTheObjectAndItsCatalogue) {
    QString types = QStringLiteral("10000,20000,");
    QString finishes = QStringLiteral("1,3,");
    const dovrelia::ObjectFinishLine line =
        dovrelia::ReadObjectFinishLine(state_, 12, types, finishes);
    EXPECT_TRUE(line.shown);
    EXPECT_EQ(line.label, QStringLiteral("10000 in DEMO.cat :"));
    EXPECT_EQ(line.entries, QStringList({"Blanc", QString::fromUtf8("Chêne"), "Gris"}));
    EXPECT_EQ(line.index, 1);
    EXPECT_EQ(types, QStringLiteral("20000,"));
    EXPECT_EQ(finishes, QStringLiteral("3,"));
    EXPECT_EQ(fake_.Log(),
              (QStringList{QStringLiteral("Scene.ObjectGetInfo(7, 12, 0)"),
                           R"(Appli.CatalogGetFinishTypeName(7, "DEMO.cat", 10000))",
                           QStringLiteral("Scene.ObjectGetFinishCodeAndName(7, 12, 10000, 0)"),
                           QStringLiteral("Scene.ObjectGetFinishCodeAndName(7, 12, 10000, 1)"),
                           QStringLiteral("Scene.ObjectGetFinishCodeAndName(7, 12, 10000, 2)"),
                           QStringLiteral("Scene.ObjectGetFinishCodeAndName(7, 12, 10000, 3)")}));
}

// The lines that show nothing: empty lists stay as they are; a type that is not a number, or a
// window without the line, takes the heads and asks the engine nothing. A finish out of the
// entries, or unreadable, selects none.
TEST_F(ObjectFinishesPresenterTest, HiddenLinesAndUnselectedFinishes) {
    struct Case {
        const char *types, *finishes;
        bool listable, shown;
        int index;
        const char *typesAfter, *finishesAfter;
    } const cases[] = {
        {"", "", true, false, -1, "", ""},
        {",", "1,", true, false, -1, ",", "1,"},
        {"abc,10001,", "0,1,", true, false, -1, "10001,", "1,"},
        {"10001,10002,", "0,1,", false, false, -1, "10002,", "1,"},
        {"10001,", "3,", true, true, -1, "", ""},
        {"10001,", "-1,", true, true, -1, "", ""},
        {"10001,", "x,", true, true, -1, "", ""},
        {"10001,", "", true, true, -1, "", ""},
        {" 10001 ,", " 2 ,", true, true, 2, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + "|" + c.finishes);
        fake_.ClearLog();
        QString types = QString::fromLatin1(c.types);
        QString finishes = QString::fromLatin1(c.finishes);
        const dovrelia::ObjectFinishLine line =
            dovrelia::ReadObjectFinishLine(state_, 12, types, finishes, c.listable);
        EXPECT_EQ(line.shown, c.shown);
        EXPECT_EQ(line.index, c.index);
        EXPECT_EQ(fake_.Log().isEmpty(), !c.shown);
        EXPECT_EQ(types, QString::fromLatin1(c.typesAfter));
        EXPECT_EQ(finishes, QString::fromLatin1(c.finishesAfter));
    }
}

// A list never asks past kMaxFinishEntries answers.
TEST_F(ObjectFinishesPresenterTest, AnEndlessListStopsAtTheMostEntries) {
    fake_.AnswerWith(
        QStringLiteral("Scene.ObjectGetFinishCodeAndName"),
        [](const std::vector<Value>&) { return Value(QStringLiteral("X;;Sans fin")); });
    QString types = QStringLiteral("10000,");
    QString finishes = QStringLiteral("0,");
    const auto line = dovrelia::ReadObjectFinishLine(state_, 12, types, finishes);
    EXPECT_EQ(line.entries.size(), dovrelia::kMaxFinishEntries);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.ObjectGetFinishCodeAndName")).size(),
              dovrelia::kMaxFinishEntries);
}

// A choice changes the first selected object and answers the engine's new configuration; with
// nothing selected the engine is asked nothing more; a refusal is an empty configuration.
TEST_F(ObjectFinishesPresenterTest, AChoiceChangesTheSelectedObject) {
    fake_.Answer(QStringLiteral("Scene.SelectionGetObjectId"), Value(int32_t(12)));
    fake_.Answer(QStringLiteral("Scene.ObjectModifyFinishesConfig"), QStringLiteral("-1;;2"));
    dovrelia::ObjectFinishChange change = dovrelia::ChangeObjectFinish(state_, 2, 4);
    EXPECT_EQ(change.object, 12);
    EXPECT_EQ(change.configuration, QStringLiteral("-1;;2"));
    EXPECT_EQ(fake_.Log(),
              (QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)"),
                           QStringLiteral("Scene.ObjectModifyFinishesConfig(7, 12, 2, 4, -1)")}));

    fake_.ClearLog();
    fake_.Answer(QStringLiteral("Scene.SelectionGetObjectId"), Value(int32_t(12)));
    change = dovrelia::ChangeObjectFinish(state_, 3, 0);
    EXPECT_EQ(change.object, 12);
    EXPECT_TRUE(change.configuration.isEmpty());

    fake_.ClearLog();
    fake_.Answer(QStringLiteral("Scene.SelectionGetObjectId"), Value(int32_t(-1)));
    change = dovrelia::ChangeObjectFinish(state_, 1, 0);
    EXPECT_EQ(change.object, -1);
    EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral("Scene.SelectionGetObjectId(7, 1)")});
}

// What a combo's choice sends: the fifth line and no selection send nothing; a first-line entry
// beginning with "=" sends the next model.
TEST(ObjectFinishChoice, EntrySentForEachLine) {
    struct Case {
        int n, index;
        const char* text;
        std::optional<int32_t> sent;
    } const cases[] = {
        {1, 0, "Alba", 0},         {1, 1, "=Rivoli", 2},          {2, 1, "=Rivoli", 1},
        {4, 3, "Bronze", 3},       {5, 1, "Barre", std::nullopt}, {0, 1, "x", std::nullopt},
        {2, -1, "", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::ObjectFinishChoice(c.n, c.index, QString::fromUtf8(c.text)), c.sent)
            << c.n << " " << c.index;
}

} // namespace
