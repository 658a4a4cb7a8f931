// The furniture panel's finish combos on the recording fake: one combo per line of generic 1's
// configuration (family types left out), their entries and labels from the catalogue, a choice
// applied to generic 1 with the engine's questions switched off and on, and what follows it by
// step: the models list, the cabinets tree, the linear articles and the view; the model
// picture of the current pair.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/furniture_finishes.h"
#include "desktop/panels/list_items.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::Value;

namespace {

using Args = std::vector<Value>;

int32_t Long(const Args& a, size_t i) {
    return std::get<int32_t>(a[i]);
}

const char* const kIni = "[Constraints]\r\nCatalogFileName=PIECE\r\nCatalogPassword=\r\n"
                         "[Cabinets]\r\nCatalogFileName=DEMO\r\nCatalogPassword=\r\n"
                         "[Appliances]\r\nCatalogFileName=ELEC\r\nCatalogPassword=\r\n"
                         "[Worktops]\r\nCatalogFileName=PLANS\r\nReference=PT-38\r\n";

// Generic 1 of the scene on the DEMO catalogue, whose finish types list their entries.
class FurnitureFinishesTest : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetFinishesConfig"),
                         [this](const Args&) { return Value(generic_); });
        fake_.AnswerWith(QStringLiteral("Scene.GenericModifyFinishesConfig"),
                         [this](const Args& a) { return Value(modify_(a)); });
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetCatalogFileName"),
                         [](const Args&) { return Value(QStringLiteral("DEMO")); });
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetFinishTypeName"), [](const Args& a) {
            static const std::map<int32_t, QString> names = {
                {-1, QStringLiteral("Modèle")},
                {10000, QStringLiteral("Coloris façade")},
                {10001, QStringLiteral("Caissons")},
                {10002, QStringLiteral("Poignées")},
                {10003, QStringLiteral("Plinthes")}};
            auto it = names.find(Long(a, 2));
            return Value(it == names.end() ? QString() : it->second);
        });
        fake_.AnswerWith(
            QStringLiteral("Appli.CatalogGetFinishCodeAndName"), [this](const Args& a) {
                auto it = entries_.find(Long(a, 2));
                const int32_t i = Long(a, 3);
                return Value(it == entries_.end() || i >= it->second.size() ? QString()
                                                                            : it->second[i]);
            });
    }

    // The window loaded and laid out, in the step given, the log cleared.
    dovrelia::MainForm& Open(int step, const std::string& cabinets = std::string()) {
        std::string ini = kIni;
        ini.insert(ini.find("[Appliances]"), cabinets);
        OpenWindow(ini);
        if (step != 0) window_->PressStep(step);
        fake_.ClearLog();
        return *window_;
    }

    // The furniture finishes alone on a stand-in for the window, in the step given, with the
    // cabinets catalogue and the settings the window reads from DOV.INI; the log cleared.
    void OnHost(int step, bool hideMessages = false) {
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        state_.bHideFinishesMessages = hideMessages ? kTrue : kFalse;
        state_.lStep = step;
        hostControls_.models = new QListWidget(&hostParent_);
        for (int n = 0; n < dovrelia::FinishLines::kCount; ++n) {
            hostControls_.lines.combos[size_t(n)] = new QComboBox(&hostParent_);
            hostControls_.lines.labels[size_t(n)] = new QLabel(&hostParent_);
        }
        hostControls_.picture = new dovrelia::PictureBox(&hostParent_);
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        finishes_ =
            std::make_unique<dovrelia::FurnitureFinishes>(*host_, hostControls_, hostImages_);
        host_->Hear(*finishes_);
        fake_.ClearLog();
    }

    // The controls of the window, or those handed to the finishes on the stand-in.
    QComboBox* Combo(int line) const {
        if (!window_) return hostControls_.lines.Combo(line);
        return qobject_cast<QComboBox*>(
            window_->Widget(QStringLiteral("ComboAttr3Fin%1").arg(line)));
    }
    QLabel* Label(int line) const {
        if (!window_) return hostControls_.lines.Label(line);
        return qobject_cast<QLabel*>(window_->Widget(QStringLiteral("LabAttr3Fin%1").arg(line)));
    }
    QListWidget* List() const {
        if (!window_) return hostControls_.models;
        return qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("ModelsList")));
    }
    dovrelia::PictureBox* Picture() const {
        if (!window_) return hostControls_.picture;
        return qobject_cast<dovrelia::PictureBox*>(window_->Widget(QStringLiteral("PictAttr3")));
    }
    std::vector<QPixmap>& ModelPictures() {
        return window_ ? window_->ModelsImages() : hostImages_;
    }
    void UpdateGenericFinishes(int32_t line, int32_t finish) {
        if (window_)
            window_->Finishes().UpdateGenericFinishes(line, finish);
        else
            finishes_->UpdateGenericFinishes(line, finish);
    }
    static QStringList Entries(const QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }

    // The models list's items, tagged "<model>-<colour>" for 3 models x 2 colours, each with a
    // picture in a grey of its own.
    void FillList() {
        List()->clear();
        ModelPictures().clear();
        for (int m = 0; m < 3; ++m)
            for (int f = 0; f < 2; ++f) {
                auto* item = new QListWidgetItem(QStringLiteral("M%1 (F%2)").arg(m).arg(f));
                dovrelia::SetItemTag(item, QStringLiteral("%1-%2").arg(m).arg(f));
                List()->addItem(item);
                QPixmap picture(20, 10);
                picture.fill(QColor::fromRgb(Grey(m, f), Grey(m, f), Grey(m, f)));
                ModelPictures().push_back(picture);
            }
    }
    static int Grey(int m, int f) { return 40 + 30 * (2 * m + f); }

    // The configuration answered for a choice: the generic's finishes with the line changed;
    // a new model comes with its default finishes.
    static QString Changed(const QString& config, int32_t line, int32_t finish) {
        const QString types = config.section(QStringLiteral(";;"), 0, 0);
        QStringList f = config.section(QStringLiteral(";;"), 1).split(QLatin1Char(','));
        if (line == 1)
            for (QString& other : f)
                other = QStringLiteral("0");
        if (line >= 1 && line <= f.size()) f[line - 1] = QString::number(finish);
        return types + QStringLiteral(";;") + f.join(QLatin1Char(','));
    }

    QString Change(int line, int finish, const char* list = "0,0,0,0") const {
        return QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, \"%1\", %2, %3, -1)")
            .arg(QLatin1String(list))
            .arg(line)
            .arg(finish);
    }

    QWidget hostParent_;
    dovrelia::FurnitureFinishes::Controls hostControls_;
    std::vector<QPixmap> hostImages_;
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    std::unique_ptr<dovrelia::FurnitureFinishes> finishes_;
    dovreliatest::PromptLog prompts_;
    dovrelia::ManualTimerClock clock_;
    QString generic_ = QStringLiteral("-1,10000,10001,10002;;0,0,0,0");
    std::function<QString(const Args&)> modify_ = [this](const Args& a) {
        return Changed(generic_, Long(a, 3), Long(a, 4));
    };
    std::map<int32_t, QStringList> entries_ = {
        {-1, {"A;;Alba", "R;;=Rivoli", "S;;Sienne"}},
        {10000, {"B;;Blanc", "C;;Chêne", "G;;Gris"}},
        {10001, {"K;;Caisson blanc", "L;;Caisson chêne", "M;;Caisson gris"}},
        {10002, {"P;;Barre", "Q;;Bouton"}},
    };
};

TEST_F(FurnitureFinishesTest, OneComboPerLineFamilyTypesLeftOut) {
    OnHost(0);
    modify_ = [](const Args&) { return QStringLiteral("-1,10000,20000,10001;;0,1,0,2"); };
    UpdateGenericFinishes(3, 0);
    const struct {
        bool shown;
        const char* label;
        int index;
        QStringList entries;
    } lines[] = {
        {true, "Modèle :", 0, {"Alba", "=Rivoli", "Sienne"}},
        {true, "Coloris façade :", 1, {"Blanc", "Chêne", "Gris"}},
        {false, "", -1, {}},
        {true, "Caissons :", 2, {"Caisson blanc", "Caisson chêne", "Caisson gris"}},
        {false, "", -1, {}},
    };
    for (int line = 1; line <= 5; ++line) {
        const auto& l = lines[line - 1];
        EXPECT_EQ(!Combo(line)->isHidden(), l.shown) << line;
        EXPECT_EQ(!Label(line)->isHidden(), l.shown) << line;
        if (!l.shown) continue;
        EXPECT_EQ(Label(line)->text(), QString::fromUtf8(l.label)) << line;
        EXPECT_EQ(Entries(Combo(line)), l.entries) << line;
        EXPECT_EQ(Combo(line)->currentIndex(), l.index) << line;
        EXPECT_TRUE(Combo(line)->isEnabled()) << line;
    }
    // The family type's name is never asked; each label's catalogue is generic 1's.
    EXPECT_TRUE(
        fake_.Calls(QStringLiteral("Appli.CatalogGetFinishTypeName(7, \"DEMO.cat\", 20000)"))
            .isEmpty());
    ExpectInOrder({QStringLiteral("Scene.GenericGetFinishesConfig(7, 1)"), Change(3, 0),
                   QStringLiteral("Scene.GenericGetCatalogFileName(7, 1)"),
                   QStringLiteral("Appli.CatalogGetFinishTypeName(7, \"DEMO.cat\", -1)"),
                   QStringLiteral("Appli.CatalogGetFinishCodeAndName(7, \"DEMO.cat\", -1, 0)"),
                   QStringLiteral("Appli.CatalogGetFinishTypeName(7, \"DEMO.cat\", 10000)"),
                   QStringLiteral("Appli.CatalogGetFinishTypeName(7, \"DEMO.cat\", 10001)")});
    EXPECT_EQ(state_.lModelRank, 0);
    EXPECT_EQ(state_.lFrontColourRank, 1);
}

// One combo's fill consumes the heads of both lists, or nothing when the types are used up.
TEST_F(FurnitureFinishesTest, AFillTakesTheHeadsOfBothLists) {
    OnHost(0);
    const struct {
        const char *types, *finishes;
        bool result;
        const char *typesAfter, *finishesAfter;
        int index;
    } cases[] = {
        {"", "", false, "", "", -1},
        {",", ",", false, ",", ",", -1},
        {"20001,10000,", "1,2,", false, "10000,", "2,", -1},
        {"10000,10001,", "1,0,", true, "10001,", "0,", 1},
        {"10000", "2", true, "", "", 2},
        {"10000,", "3,", true, "", "", -1},  // beyond the entries: none selected
        {"10000,", "-1,", true, "", "", -1}, // no finish
    };
    for (const auto& c : cases) {
        Combo(2)->show();
        Label(2)->show();
        Label(2)->setText(QStringLiteral("avant"));
        QString types = QString::fromLatin1(c.types), finishes = QString::fromLatin1(c.finishes);
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::FillGenericFinishesList(state_, Combo(2), Label(2), types, finishes),
                  c.result)
            << c.types;
        EXPECT_EQ(types, QString::fromLatin1(c.typesAfter)) << c.types;
        EXPECT_EQ(finishes, QString::fromLatin1(c.finishesAfter)) << c.types;
        EXPECT_EQ(!Combo(2)->isHidden(), c.result) << c.types;
        EXPECT_EQ(!Label(2)->isHidden(), c.result) << c.types;
        if (c.result) {
            EXPECT_EQ(Label(2)->text(), QStringLiteral("Coloris façade :"));
            EXPECT_EQ(Entries(Combo(2)), (QStringList{"Blanc", "Chêne", "Gris"}));
            EXPECT_EQ(Combo(2)->currentIndex(), c.index) << c.types;
        } else {
            EXPECT_EQ(Label(2)->text(), QStringLiteral("avant")) << c.types;
            EXPECT_TRUE(fake_.Log().isEmpty()) << c.types;
        }
        // Filling is no choice.
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.GenericModifyFinishesConfig")).isEmpty());
    }
}

TEST_F(FurnitureFinishesTest, EntriesStopAtTheFirstEmptyStarredOrBlankEndedAnswer) {
    OnHost(0);
    const struct {
        QStringList answers; // then the last again and again, when `repeatLast`
        bool repeatLast;
        QStringList entries;
        int calls;
    } cases[] = {
        {{"a;;A", "b;;B", ""}, false, {"A", "B"}, 3},
        {{"a;;A", "b;;B*", "c;;C"}, false, {"A"}, 2},
        {{"a;;A", "b;;B ", "c;;C"}, false, {"A"}, 2},
        {{""}, false, {}, 1},
        // Without ";;" the whole answer names the finish.
        {{"a;;x;;y", "plain", ""}, false, {"x;;y", "plain"}, 3},
        {{"x;;X"}, true, QStringList(201, QStringLiteral("X")), 201},
    };
    for (const auto& c : cases) {
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetFinishCodeAndName"), [&c](const Args& a) {
            const int32_t i = Long(a, 3);
            if (i < c.answers.size()) return Value(c.answers[i]);
            return Value(c.repeatLast ? c.answers.last() : QString());
        });
        fake_.ClearLog();
        QString types = QStringLiteral("10000,"), finishes = QStringLiteral("0,");
        dovrelia::FillGenericFinishesList(state_, Combo(1), Label(1), types, finishes);
        EXPECT_EQ(Entries(Combo(1)), c.entries) << c.answers.join('|').toStdString();
        EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.CatalogGetFinishCodeAndName")).size(), c.calls)
            << c.answers.join('|').toStdString();
    }
}

TEST_F(FurnitureFinishesTest, AChoiceInAComboAppliesItsLineUnlessDisabled) {
    OnHost(0);
    UpdateGenericFinishes(1, 0);
    ASSERT_EQ(Combo(4)->count(), 2);
    const struct {
        int line, index;
        const char* change; // line and new finish applied
    } cases[] = {
        {1, 1, "1, 2"}, // "=Rivoli" stands for the model after it
        {1, 2, "1, 2"}, {2, 2, "2, 2"}, {3, 1, "3, 1"}, {4, 1, "4, 1"},
    };
    for (const auto& c : cases) {
        // Back to the first entries, quietly.
        for (int line = 1; line <= 4; ++line) {
            Combo(line)->setEnabled(false);
            Combo(line)->setCurrentIndex(0);
            Combo(line)->setEnabled(true);
        }
        generic_ = QStringLiteral("-1,10000,10001,10002;;0,0,0,0");
        fake_.ClearLog();
        Combo(c.line)->setEnabled(false);
        Combo(c.line)->setCurrentIndex(c.index);
        EXPECT_TRUE(fake_.Log().isEmpty()) << c.line << ": disabled";
        Combo(c.line)->setEnabled(true);
        Combo(c.line)->setCurrentIndex(0);
        fake_.ClearLog();
        Combo(c.line)->setCurrentIndex(c.index);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.GenericModifyFinishesConfig")),
                  QStringList{QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, "
                                             "\"0,0,0,0\", %1, -1)")
                                  .arg(QLatin1String(c.change))})
            << c.line << " " << c.index;
        // The index it already has is no click.
        fake_.ClearLog();
        Combo(c.line)->setCurrentIndex(Combo(c.line)->currentIndex());
        EXPECT_TRUE(fake_.Log().isEmpty());
    }
    // The fifth combo applies line 5.
    generic_ = QStringLiteral("-1,10000,10001,10002,10003;;0,0,0,0,0");
    entries_[10003] = {"Z;;Alu", "Y;;Bois"};
    UpdateGenericFinishes(1, 0);
    ASSERT_FALSE(Combo(5)->isHidden());
    fake_.ClearLog();
    Combo(5)->setCurrentIndex(1);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.GenericModifyFinishesConfig")),
              QStringList{QStringLiteral(
                  "Scene.GenericModifyFinishesConfig(7, 1, \"0,0,0,0,0\", 5, 1, -1)")});
}

TEST_F(FurnitureFinishesTest, TheEngineQuestionsAreSwitchedOffOnlyWhenTheSettingsSaySo) {
    for (const char* hide : {"1", "0"}) {
        OnHost(0, hide[0] == '1');
        UpdateGenericFinishes(2, 1);
        const QStringList log = fake_.Log();
        ASSERT_FALSE(log.isEmpty());
        if (hide[0] == '1')
            EXPECT_EQ(log.first(), QStringLiteral("Appli.ShowMessages(False)"));
        else
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Appli.ShowMessages(False)")).isEmpty());
        EXPECT_EQ(log.last(), QStringLiteral("Appli.ShowMessages(True)")) << hide;
        EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.ShowMessages(True)")).size(), 1);
    }
}

// A change the engine refuses (an empty answer) leaves everything shown as it was; the
// questions still come back on.
TEST_F(FurnitureFinishesTest, ARefusedChangeLeavesCombosRanksAndListAsTheyWere) {
    OnHost(1, true);
    FillList();
    UpdateGenericFinishes(2, 1);
    ASSERT_EQ(Combo(2)->currentIndex(), 1);
    ASSERT_EQ(dovrelia::ItemTag(List()->currentItem()), QStringLiteral("0-1"));
    const QImage picture = Picture()->Picture();
    state_.lModelRank = 0;
    state_.lFrontColourRank = 1;
    for (const char* answer : {"", "-1,10000"}) {
        modify_ = [answer](const Args&) { return QString::fromLatin1(answer); };
        fake_.ClearLog();
        UpdateGenericFinishes(1, 2);
        EXPECT_EQ(fake_.Log().last(), QStringLiteral("Appli.ShowMessages(True)"));
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Appli.CatalogGetFinish")).isEmpty()) << answer;
        EXPECT_EQ(Entries(Combo(1)), (QStringList{"Alba", "=Rivoli", "Sienne"}));
        EXPECT_EQ(Combo(1)->currentIndex(), 0);
        EXPECT_EQ(Combo(2)->currentIndex(), 1);
        EXPECT_EQ(state_.lModelRank, 0);
        EXPECT_EQ(state_.lFrontColourRank, 1);
        EXPECT_EQ(dovrelia::ItemTag(List()->currentItem()), QStringLiteral("0-1"));
        EXPECT_EQ(Picture()->Picture(), picture);
    }
    EXPECT_TRUE(prompts_.Requests().empty());
}

TEST_F(FurnitureFinishesTest, InTheModelsStepTheListFollowsTheCombos) {
    OnHost(1);
    FillList();
    const struct {
        int line, finish;
        const char* selected; // "" none: the message
    } cases[] = {{1, 2, "2-0"}, {2, 1, "2-1"}, {1, 1, "1-0"}, {2, 2, ""}};
    generic_ = QStringLiteral("-1,10000,10001,10002;;0,0,0,0");
    for (const auto& c : cases) {
        const auto before = prompts_.Requests().size();
        if (!*c.selected) prompts_.QueueAnswer(dovrelia::Answer::Ok);
        UpdateGenericFinishes(c.line, c.finish);
        generic_ = Changed(generic_, c.line, c.finish);
        if (!*c.selected) {
            ASSERT_EQ(prompts_.Requests().size(), before + 1);
            EXPECT_EQ(prompts_.Lines().last(),
                      QStringLiteral("Message(\"No Model ListItemFound\", \"%1\", Ok, None)")
                          .arg(state_.applicationTitle));
            // The list stays on the pair before.
            EXPECT_EQ(dovrelia::ItemTag(List()->currentItem()), QStringLiteral("1-0"));
            continue;
        }
        EXPECT_EQ(prompts_.Requests().size(), before);
        const QString tag = QString::fromLatin1(c.selected);
        EXPECT_EQ(dovrelia::ItemTag(List()->currentItem()), tag);
        for (int i = 0; i < List()->count(); ++i)
            EXPECT_EQ(dovrelia::ItemGhosted(List()->item(i)),
                      dovrelia::ItemTag(List()->item(i)) == tag)
                << c.selected << " item " << i;
        // The furniture panel shows the pair's picture.
        const int m = tag.section('-', 0, 0).toInt(), f = tag.section('-', 1).toInt();
        EXPECT_EQ(Picture()->Picture().pixelColor(5, 5).red(), Grey(m, f)) << c.selected;
    }
}

TEST_F(FurnitureFinishesTest, TheModelPictureKeepsItsPictureWithoutAMatch) {
    OnHost(0);
    FillList();
    // Disabled: what the test sets is no choice.
    Combo(1)->setEnabled(false);
    Combo(2)->setEnabled(false);
    Combo(1)->addItems({"a", "b"});
    Combo(2)->addItems({"a", "b", "c"});
    QImage before(8, 8, QImage::Format_RGB32);
    before.fill(Qt::red);
    Picture()->SetPicture(before);
    Combo(1)->setCurrentIndex(1);
    Combo(2)->setCurrentIndex(2); // "1-2": no such item
    finishes_->ShowModelPicture();
    EXPECT_EQ(Picture()->Picture(), before);
    Combo(2)->setCurrentIndex(1);
    finishes_->ShowModelPicture();
    EXPECT_EQ(Picture()->Picture().pixelColor(0, 0).red(), Grey(1, 1));
    // Items without pictures leave it too.
    Picture()->SetPicture(before);
    ModelPictures().clear();
    finishes_->ShowModelPicture();
    EXPECT_EQ(Picture()->Picture(), before);
}

// The placing step's plan: a model change reloads the cabinets tree at once, when the tree
// shows it and the lists depend on the model; the linear articles and the view wait for an
// elevation.
TEST_F(FurnitureFinishesTest, ThePlacingStepReloadsTheCabinetsTreeOnAModelChange) {
    const struct {
        const char* settings;
        bool appliancesTab;
        int line;
        bool reload, outdated;
    } cases[] = {
        {"ModelDependentLists=1\r\n", false, 1, true, false},
        {"ModelDependentLists=1\r\n", false, 2, false, false},
        {"ModelDependentLists=0\r\n", false, 1, false, false},
        // The tree shows the appliances: it is reloaded when the cabinets' tab is clicked.
        {"ModelDependentLists=1\r\n", true, 1, false, true},
    };
    for (const auto& c : cases) {
        Open(2, c.settings);
        if (c.appliancesTab) window_->Browser().ElectroCatClick();
        ASSERT_EQ(state_.strTreeCatalog,
                  c.appliancesTab ? QStringLiteral("ELEC") : QStringLiteral("DEMO"));
        fake_.ClearLog();
        window_->Finishes().UpdateGenericFinishes(c.line, 1);
        const int change = fake_.IndexOf(Change(c.line, 1));
        ASSERT_GE(change, 0) << c.settings << c.line;
        const bool loaded =
            !fake_.Calls(QStringLiteral("Catalog.FileLoad(7, \"DEMO.cat\"")).isEmpty();
        EXPECT_EQ(loaded, c.reload) << c.settings << c.line;
        if (c.reload)
            ExpectInOrder({Change(c.line, 1),
                           fake_.Calls(QStringLiteral("Catalog.FileLoad(7, \"DEMO.cat\"")).first(),
                           QStringLiteral("Appli.ShowMessages(True)")});
        EXPECT_EQ(state_.bTreeOutdated != kFalse, c.outdated) << c.settings << c.line;
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileExportImage")).isEmpty());
        EXPECT_EQ(fake_.Log().last(), QStringLiteral("Appli.ShowMessages(True)"));
    }
}

TEST_F(FurnitureFinishesTest, ElevationAndThreeDViewsAreRedrawnAfterAChange) {
    const struct {
        const char* name;
        int step;
        bool elevation;
        const char* view; // "" none
    } cases[] = {
        {"plan", 2, false, ""},
        {"elevation", 2, true, "PLAN.BMP\", 653, 407, \"\", False, 75, 2)"},
        {"3D", 3, false, "PERS.JPG\", 653, 407, \"\", False, 75, 2)"},
        {"articles", 4, false, ""},
    };
    for (const auto& c : cases) {
        Open(0, "ModelDependentLists=1\r\n");
        state_.bElevation = c.elevation ? kTrue : kFalse;
        state_.lElevationWall = 5;
        window_->PressStep(c.step);
        fake_.ClearLog();
        window_->Finishes().UpdateGenericFinishes(1, 2);
        const QStringList views = fake_.Calls(QStringLiteral("Scene.FileExportImage"));
        if (!*c.view) {
            EXPECT_TRUE(views.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(views.size(), 1) << c.name;
            EXPECT_TRUE(views[0].endsWith(QString::fromLatin1(c.view))) << views[0].toStdString();
            EXPECT_GT(fake_.IndexOf(views[0]), fake_.IndexOf(Change(1, 2)));
        }
        // Only the plan reloads the tree at once (an elevation's tree shows the cabinets too);
        // the linear articles open the catalogue too, but list no sections.
        const bool reloaded =
            !fake_.Calls(QStringLiteral("Appli.CatalogGetSectionsList(7, \"DEMO.cat\"")).isEmpty();
        EXPECT_EQ(reloaded, c.step == 2) << c.name;
        EXPECT_EQ(fake_.Log().last(), QStringLiteral("Appli.ShowMessages(True)"));
    }
}

// The window reads the finishes' settings of the cabinets from DOV.INI: the engine's questions
// switched off during a choice, the lists that depend on the model.
TEST_F(FurnitureFinishesTest, TheWindowReadsTheFinishesSettings) {
    const struct {
        const char* settings;
        int32_t hide, modelDependent;
    } cases[] = {
        {"HideFinishesMessages=1\r\n", kTrue, kFalse},
        {"HideFinishesMessages=0\r\nModelDependentLists=1\r\n", kFalse, kTrue},
        {"", kFalse, kFalse},
    };
    for (const auto& c : cases) {
        state_.bHideFinishesMessages = c.hide == kTrue ? kFalse : kTrue;
        state_.bModelDependentLists = c.modelDependent == kTrue ? kFalse : kTrue;
        Open(0, c.settings);
        EXPECT_EQ(state_.bHideFinishesMessages, c.hide) << c.settings;
        EXPECT_EQ(state_.bModelDependentLists, c.modelDependent) << c.settings;
    }
}

// The furniture finish lines with no window: what the engine is asked for one line and for a
// choice, what the lines show, the ranks, and what must follow the choice by step.
class FurnitureFinishesPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetFinishesConfig"),
                         [](const Args&) { return Value(QStringLiteral("-1,10000;;0,0")); });
        fake_.AnswerWith(QStringLiteral("Scene.GenericModifyFinishesConfig"),
                         [this](const Args&) { return Value(changed_); });
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetCatalogFileName"),
                         [](const Args&) { return Value(QStringLiteral("DEMO")); });
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetFinishTypeName"), [](const Args& a) {
            return Value(QStringLiteral("T%1").arg(Long(a, 2)));
        });
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetFinishCodeAndName"), [](const Args& a) {
            static const QStringList answers = {"A;;Un", "B;;Deux", "C;;Trois*"};
            const int32_t i = Long(a, 3);
            return Value(i < answers.size() ? answers[i] : QString());
        });
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        state_.strTreeCatalog = QStringLiteral("DEMO");
        fake_.ClearLog();
    }
    QString changed_ = QStringLiteral("-1,10000,20000;;2,1,0");
};

// A line's label names its type in generic 1's catalogue, its entries stop at the first
// ending answer, its finish selects one; both heads are taken off.
TEST_F(FurnitureFinishesPresenterTest, ALineIsReadFromTheGenericsCatalogue) {
    QString types = QStringLiteral("10000,10001,");
    QString finishes = QStringLiteral("1,0,");
    const dovrelia::FurnitureFinishLine line =
        dovrelia::ReadGenericFinishLine(state_, types, finishes);
    EXPECT_TRUE(line.shown);
    EXPECT_EQ(line.label, QStringLiteral("T10000 :"));
    EXPECT_EQ(line.entries, QStringList({"Un", "Deux"}));
    EXPECT_EQ(line.index, 1);
    EXPECT_EQ(types, QStringLiteral("10001,"));
    EXPECT_EQ(finishes, QStringLiteral("0,"));
    EXPECT_EQ(fake_.Log(),
              (QStringList{"Scene.GenericGetCatalogFileName(7, 1)",
                           R"(Appli.CatalogGetFinishTypeName(7, "DEMO.cat", 10000))",
                           R"(Appli.CatalogGetFinishCodeAndName(7, "DEMO.cat", 10000, 0))",
                           R"(Appli.CatalogGetFinishCodeAndName(7, "DEMO.cat", 10000, 1))",
                           R"(Appli.CatalogGetFinishCodeAndName(7, "DEMO.cat", 10000, 2))"}));
}

// Lines that show nothing and finishes that select none: empty lists stay as they are; a family
// type or a window without the line takes both heads and asks the engine nothing.
TEST_F(FurnitureFinishesPresenterTest, HiddenLinesAndUnselectedFinishes) {
    struct Case {
        const char *types, *finishes;
        bool listable, shown;
        int index;
        const char *typesAfter, *finishesAfter;
    } const cases[] = {
        {"", "", true, false, -1, "", ""},
        {",", "1,", true, false, -1, ",", "1,"},
        {"20000,10000,", "1,0,", true, false, -1, "10000,", "0,"},
        {"10000,10001,", "1,0,", false, false, -1, "10001,", "0,"},
        {"10000,", "2,", true, true, -1, "", ""},
        {"10000,", "-1,", true, true, -1, "", ""},
        {"10000,", "1x,", true, true, 1, "", ""},
        {"19999", "", true, true, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.types) + "|" + c.finishes);
        fake_.ClearLog();
        QString types = QString::fromLatin1(c.types);
        QString finishes = QString::fromLatin1(c.finishes);
        const dovrelia::FurnitureFinishLine line =
            dovrelia::ReadGenericFinishLine(state_, types, finishes, c.listable);
        EXPECT_EQ(line.shown, c.shown);
        EXPECT_EQ(line.index, c.index);
        EXPECT_EQ(fake_.Log().isEmpty(), !c.shown);
        EXPECT_EQ(types, QString::fromLatin1(c.typesAfter));
        EXPECT_EQ(finishes, QString::fromLatin1(c.finishesAfter));
    }
}

// A choice changes generic 1 from its current finishes, the engine's questions off first when
// the settings say so and not yet back on; the new configuration gives the ranks and the lines,
// the family line hidden and the lines past the configuration too.
TEST_F(FurnitureFinishesPresenterTest, AChoiceChangesTheGenericAndReadsItsLines) {
    state_.bHideFinishesMessages = kTrue;
    const dovrelia::GenericFinishChange change = dovrelia::ApplyGenericFinish(state_, 2, 1);
    ASSERT_TRUE(change.applied);
    ExpectInOrder({"Appli.ShowMessages(False)", "Scene.GenericGetFinishesConfig(7, 1)",
                   R"(Scene.GenericModifyFinishesConfig(7, 1, "0,0", 2, 1, -1))",
                   R"(Appli.CatalogGetFinishTypeName(7, "DEMO.cat", -1))",
                   R"(Appli.CatalogGetFinishTypeName(7, "DEMO.cat", 10000))"});
    EXPECT_TRUE(fake_.Calls("Appli.ShowMessages(True)").isEmpty());
    EXPECT_TRUE(fake_.Calls(R"(Appli.CatalogGetFinishTypeName(7, "DEMO.cat", 20000))").isEmpty());
    EXPECT_EQ(state_.lModelRank, 2);
    EXPECT_EQ(state_.lFrontColourRank, 1);
    const bool shown[] = {true, true, false, false, false};
    const int index[] = {-1, 1, -1, -1, -1};
    for (size_t at = 0; at < change.lines.size(); ++at) {
        EXPECT_EQ(change.lines[at].shown, shown[at]) << at;
        EXPECT_EQ(change.lines[at].index, index[at]) << at;
    }

    fake_.ClearLog();
    dovrelia::EndGenericFinishChange(state_);
    EXPECT_EQ(fake_.Log(), QStringList{"Appli.ShowMessages(True)"});
}

// A window without a line's combo asks nothing for that line; the next line still reads the
// configuration's next heads.
TEST_F(FurnitureFinishesPresenterTest, LinesTheWindowLacksAreNotRead) {
    changed_ = QStringLiteral("-1,10000,10001;;0,1,1");
    const dovrelia::GenericFinishChange change =
        dovrelia::ApplyGenericFinish(state_, 3, 1, {true, false, true, true, true});
    EXPECT_TRUE(change.lines[0].shown);
    EXPECT_FALSE(change.lines[1].shown);
    EXPECT_TRUE(change.lines[2].shown);
    EXPECT_EQ(change.lines[2].label, QStringLiteral("T10001 :"));
    EXPECT_TRUE(fake_.Calls(R"(Appli.CatalogGetFinishTypeName(7, "DEMO.cat", 10000))").isEmpty());
}

// A refused change (an empty answer, or one without its two lists) changes no rank, reads no
// line and asks for nothing to follow.
TEST_F(FurnitureFinishesPresenterTest, ARefusedChangeChangesNothing) {
    state_.lStep = 3;
    for (const char* answer : {"", "-1,10000"}) {
        changed_ = QString::fromLatin1(answer);
        state_.lModelRank = 4;
        state_.lFrontColourRank = 5;
        fake_.ClearLog();
        const dovrelia::GenericFinishChange change = dovrelia::ApplyGenericFinish(state_, 1, 2);
        EXPECT_FALSE(change.applied) << answer;
        EXPECT_FALSE(change.relayLinearArticles) << answer;
        EXPECT_EQ(state_.lModelRank, 4);
        EXPECT_EQ(state_.lFrontColourRank, 5);
        EXPECT_TRUE(fake_.Calls("Appli.CatalogGetFinish").isEmpty()) << answer;
        EXPECT_TRUE(fake_.Calls("Appli.ShowMessages").isEmpty()) << answer;
    }
}

// What follows a change, by step: the models list in the models step; in the placing step the
// linear articles in the elevation and the tree when the model of the tree's catalogue changed;
// the linear articles in the finishing step. A model change outdates the model lists' tree.
TEST_F(FurnitureFinishesPresenterTest, WhatFollowsAChoiceByStep) {
    struct Case {
        int32_t step, line;
        bool elevation, modelLists, treeOfCabinets;
        bool models, linear, tree, outdated;
    } const cases[] = {
        {1, 1, false, true, true, true, false, false, true},
        {1, 2, false, true, true, true, false, false, false},
        {2, 1, false, true, true, false, false, true, true},
        {2, 1, true, true, true, false, true, true, true},
        {2, 1, true, false, true, false, true, false, false},
        {2, 1, false, true, false, false, false, false, true},
        {2, 2, true, true, true, false, true, false, false},
        {3, 2, false, false, false, false, true, false, false},
        {4, 1, true, true, true, false, false, false, true},
        {0, 1, false, false, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " line " << c.line);
        state_.lStep = c.step;
        state_.bElevation = c.elevation ? kTrue : kFalse;
        state_.bModelDependentLists = c.modelLists ? kTrue : kFalse;
        state_.strTreeCatalog = c.treeOfCabinets ? QStringLiteral("DEMO") : QStringLiteral("PIECE");
        state_.bTreeOutdated = kFalse;
        const dovrelia::GenericFinishChange change =
            dovrelia::ApplyGenericFinish(state_, c.line, 0);
        EXPECT_EQ(change.updateModelsList, c.models);
        EXPECT_EQ(change.relayLinearArticles, c.linear);
        EXPECT_EQ(change.reloadTree, c.tree);
        EXPECT_EQ(state_.bTreeOutdated != kFalse, c.outdated);
        EXPECT_EQ(change.password,
                  dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword)
                      .value_or(QString()));
    }
}

// The models list's items and the combos' choices: an item or entry of a model named "=..."
// stands for the next model (an item in its first front colour).
TEST(FurnitureChoices, ItemsAndEntriesChooseTheirModel) {
    struct Item {
        const char *tag, *text;
        int32_t model, colour;
    } const items[] = {{"2-1", "M2", 2, 1},
                       {"2-1", "=M2", 3, 0},
                       {"0-0", "", 0, 0},
                       {"x", "M", 0, 0},
                       {"4-", "M4", 4, 0}};
    for (const Item& i : items) {
        const dovrelia::ModelPair pair =
            dovrelia::ModelsListChoice(QString::fromLatin1(i.tag), QString::fromLatin1(i.text));
        EXPECT_EQ(pair.model, i.model) << i.tag << i.text;
        EXPECT_EQ(pair.frontColour, i.colour) << i.tag << i.text;
    }
    EXPECT_EQ(dovrelia::ModelPairTag(2, 1), QStringLiteral("2-1"));
    EXPECT_EQ(dovrelia::ModelPairTag(-1, -1), QStringLiteral("-1--1"));

    struct Entry {
        int line, index;
        const char* text;
        std::optional<int32_t> sent;
    } const entries[] = {{1, 1, "=Rivoli", 2},
                         {1, 0, "Alba", 0},
                         {2, 1, "=x", 1},
                         {5, 3, "y", 3},
                         {3, -1, "", std::nullopt}};
    for (const Entry& e : entries)
        EXPECT_EQ(dovrelia::GenericFinishChoice(e.line, e.index, QString::fromLatin1(e.text)),
                  e.sent)
            << e.line << " " << e.index;
}

} // namespace
