// The project commands on the recording fake: New's empty project, Save and Save As with their
// dialog and the settings text written before the scene, Open's scene, model and settings read
// back, the save question of New, Open and the closing, and the menu and tool-bar clicks.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/list_items.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/splash_form.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/last_error.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/prompt_log.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

using dovrelia::Answer;
using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::Value;

namespace {

// 5 March 2008 at noon UTC: the 5th in every time zone.
constexpr int64_t kMarchFifth2008 = 1204718400000;

const char* const kIni = "[Application]\r\nScenesInitDir=/home/projets\r\n"
                         "[Constraints]\r\nCatalogFileName=PIECE\r\nCatalogPassword=\r\n"
                         "[Appliances]\r\nCatalogFileName=ELEC\r\nCatalogPassword=\r\n"
                         "[Cabinets]\r\nCatalogFileName=MEUBLES\r\nCatalogPassword=\r\n"
                         "[Worktops]\r\nCatalogFileName=PLANS\r\nReference=PT-38\r\n";

const QString kQuestion = QStringLiteral("Message(\"Voulez-vous enregistrer la scène en cours ?\", "
                                         "\"Dovrelia\", YesNoCancel, Question)");

class ProjectCommands : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        platform::SetFakeClock(kMarchFifth2008);
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        platform::ClearFakeClock();
    }

    // The window loaded on the test's DOV.INI, its work space 653 x 407, the log cleared.
    MainForm& Open(const std::string& ini = kIni) {
        OpenWindow(ini);
        // From here the worktops catalogues of these tests do not open: the worktop lists keep
        // what the test put in them, and the worktop globals what the commands gave (the
        // lists' own loading is the worktops tests' matter).
        fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"), [](const std::vector<Value>& a) {
            static const QStringList closed = {QStringLiteral("W.cat"), QStringLiteral("PLANS.cat"),
                                               QStringLiteral("wc.cat")};
            return Value(!closed.contains(std::get<QString>(a[1])));
        });
        fake_.ClearLog();
        return *window_;
    }

    QCheckBox* Box(const char* name) const {
        return qobject_cast<QCheckBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    QComboBox* Combo(const char* name) const {
        return qobject_cast<QComboBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    QLineEdit* Text(const char* name) const {
        return qobject_cast<QLineEdit*>(window_->Widget(QString::fromLatin1(name)));
    }
    // A combo holding `count` entries, `index` chosen.
    void Fill(const char* combo, int count, int index) {
        QComboBox* box = Combo(combo);
        box->clear();
        for (int i = 0; i < count; ++i)
            box->addItem(QStringLiteral("entry %1").arg(i));
        box->setCurrentIndex(index);
    }
    // A wall box set without its click doing anything (its skip flag consumed or cleared).
    void SetWall(const char* name, int32_t& skip, bool ticked) {
        skip = kTrue;
        Box(name)->setChecked(ticked);
        skip = kFalse;
    }
    QString File(const char* name) const {
        return QString::fromStdString(folder_) + QStringLiteral("/scenes/") + QLatin1String(name);
    }
    QString EmptyRoom() const {
        return QStringLiteral("Scene.FileLoad(7, \"%1/0000.SCN\")").arg(state_.installFolder);
    }
    QString PlanExport() const {
        return QStringLiteral(
                   "Scene.FileExportImage(7, \"%1/PLAN.BMP\", 653, 407, \"\", False, 75, 1)")
            .arg(state_.sessionImageFolder);
    }
    // The calls made of the engine: the log without the dictionary's translations.
    QStringList EngineLog() const {
        QStringList lines = fake_.Log();
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("Dico.")); });
        return lines;
    }
    void AnswerSaves(bool saved) {
        fake_.AnswerWith(QStringLiteral("Scene.FileSave"),
                         [saved](const std::vector<Value>&) { return Value(saved); });
    }
    // Scene reads: every file but those named in `unreadable`; the comment and the room's
    // sizes as given.
    void AnswerScene(const QString& comment, const QString& finishes = QString(),
                     const QStringList& unreadable = {}) {
        fake_.AnswerWith(QStringLiteral("Scene.FileLoad"),
                         [unreadable](const std::vector<Value>& a) {
                             return Value(!unreadable.contains(std::get<QString>(a[1])));
                         });
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetFinishesConfig"),
                         [finishes](const std::vector<Value>&) { return Value(finishes); });
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetKeywordInfo"),
                         [comment](const std::vector<Value>& a) {
                             const std::map<QString, QString> sizes = {
                                 {QStringLiteral("@Scene.Comment()"), comment},
                                 {QStringLiteral("@Scene.Width()"), QStringLiteral("4200")},
                                 {QStringLiteral("@Scene.Depth()"), QStringLiteral("3000")},
                                 {QStringLiteral("@Scene.Height()"), QStringLiteral("2400")}};
                             const auto it = sizes.find(std::get<QString>(a[1]));
                             return Value(it == sizes.end() ? QString() : it->second);
                         });
    }
    // Open with the file dialog answering `path`.
    void OpenFile(const QString& path) {
        prompts_.QueueFile(path);
        window_->FileOpen();
    }
    // The window as Save's example has it: the three linear boxes ticked, walls top and left,
    // no worktop section nor finish chosen.
    void SetUpExample() {
        for (const char* name : {"CheckCornice", "CheckPelmet", "CheckPlinth"})
            Box(name)->setChecked(true);
        SetWall("CBTop", state_.bSkipCBTop, true);
        SetWall("CBRight", state_.bSkipCBRight, false);
        SetWall("CBBottom", state_.bSkipCBBottom, false);
        SetWall("CBLeft", state_.bSkipCBLeft, true);
        Fill("WorktopsSections", 0, -1);
        Fill("ComboAttr3Fin6", 0, -1);
        state_.strConstraintsCatalog = QStringLiteral("C");
        state_.strConstraintsPassword = QStringLiteral("1.2");
        state_.strAppliancesCatalog = QStringLiteral("A");
        state_.strAppliancesPassword = QStringLiteral("3");
        state_.strCabinetsCatalog = QStringLiteral("K");
        state_.strCabinetsPassword = QStringLiteral("4");
        state_.strWorktopsCatalog = QStringLiteral("W");
        state_.strWorktopsPassword = QStringLiteral("5");
        state_.strWorktopFamilyCode.clear();
        state_.strWorktopReference = QStringLiteral("R");
    }

    dovrelia::ManualTimerClock clock_; // before the window, whose timers it makes
    dovreliatest::PromptLog prompts_;
};

const QString kExampleText = QStringLiteral(
    "CO 1 CL 1 PL 1 CONSCAT C CONSPW 1.2 APPLCAT A APPLPW 3 CABCAT K CABPW 4 WTCAT W WTPW 5 "
    "WTSEC -1 WTFC  WTFIN -1 WTREF R CBT 1 CBR 0 CBB 0 CBL 1 ");

// With articles in the estimate, the save first lays the worktops and the trims again, as the
// article list does, so that the file holds the trims of the units where they stand now (an
// edit in the plan lays the worktops only): then it writes the settings text and the scene.
TEST_F(ProjectCommands, SaveLaysTheWorktopsAndTrimsAgainBeforeItWrites) {
    MainForm& window = Open();
    SetUpExample();
    state_.strScenePath = File("cuisine.scn");
    state_.bModified = kTrue;
    AnswerSaves(true);
    fake_.Answer(QStringLiteral("Scene.HeadingGetParentsNb"), Value(int32_t(2)));
    fake_.Answer(QStringLiteral("Catalog.FileLoad"), Value(true));
    // Every run of the catalogue lays the plinth.
    fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineRankFromCode"),
                     [](const std::vector<Value>&) { return Value(int32_t(13)); });
    fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineInfo"),
                     [](const std::vector<Value>&) { return Value(QStringLiteral("#PLI_4")); });
    fake_.ClearLog();
    EXPECT_TRUE(window.FileSave());
    const int worktops =
        fake_.IndexOf(QStringLiteral("Scene.EditPlaceLinearObject(7, \"W\", \"R\", \"0\", 1)"));
    const QStringList loads = fake_.Calls(QStringLiteral("Catalog.FileLoad"));
    ASSERT_EQ(loads.size(), 1) << fake_.Log().join('\n').toStdString();
    EXPECT_TRUE(loads.front().contains(QLatin1String("K.cat"), Qt::CaseInsensitive))
        << loads.front().toStdString();
    // The runs laid over the pieces standing.
    const int removed =
        fake_.IndexOf(QStringLiteral("Scene.EditPlaceLinearObject(7, \"K\", \"PLI\", \"4\", 1)"));
    const int settings =
        fake_.IndexOf(QStringLiteral("Scene.SceneSetKeywordInfo(7, \"%1\", \"@Scene.Comment()\")")
                          .arg(kExampleText));
    const int saved =
        fake_.IndexOf(QStringLiteral("Scene.FileSave(7, \"%1\")").arg(File("cuisine.scn")));
    EXPECT_EQ(fake_.IndexOf(QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)")), 0);
    EXPECT_GT(worktops, 0) << fake_.Log().join('\n').toStdString();
    EXPECT_GT(fake_.IndexOf(loads.front()), worktops);
    EXPECT_GT(removed, fake_.IndexOf(loads.front()));
    EXPECT_GT(settings, removed);
    EXPECT_GT(saved, settings);
    EXPECT_EQ(state_.bModified, kFalse);
}

TEST_F(ProjectCommands, SaveWritesTheSettingsTextThenTheScene) {
    MainForm& window = Open();
    SetUpExample();
    state_.strScenePath = File("cuisine.scn");
    state_.bModified = kTrue;
    AnswerSaves(true);
    fake_.ClearLog();
    EXPECT_TRUE(window.FileSave());
    // An empty estimate has nothing to lay again before the save.
    EXPECT_EQ(
        fake_.Log(),
        (QStringList{QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)"),
                     QStringLiteral("Scene.SceneSetKeywordInfo(7, \"%1\", \"@Scene.Comment()\")")
                         .arg(kExampleText),
                     QStringLiteral("Scene.FileSave(7, \"%1\")").arg(File("cuisine.scn"))}));
    EXPECT_TRUE(prompts_.Lines().isEmpty());
    EXPECT_EQ(state_.bModified, kFalse);
    EXPECT_EQ(state_.strScenePath, File("cuisine.scn"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - ") + File("cuisine.scn"));
}

// What Save wrote, Open reads back into every global and control, blanks and "%" included.
TEST_F(ProjectCommands, OpenRestoresWhatSaveWrote) {
    MainForm& window = Open();
    SetUpExample();
    Box("CheckPelmet")->setChecked(false);
    SetWall("CBBottom", state_.bSkipCBBottom, true);
    Fill("WorktopsSections", 3, 2);
    Fill("ComboAttr3Fin6", 5, 3);
    state_.strWorktopReference = QStringLiteral("Plan 60%");
    state_.strWorktopFamilyCode = QStringLiteral("FAM 1");
    state_.strCabinetsPassword = QStringLiteral("12.9.30");
    QString written;
    fake_.AnswerWith(QStringLiteral("Scene.SceneSetKeywordInfo"), [&](const std::vector<Value>& a) {
        if (std::get<QString>(a[2]) == QLatin1String("@Scene.Comment()"))
            written = std::get<QString>(a[1]);
        return Value(true);
    });
    AnswerSaves(true);
    state_.strScenePath = File("plan.scn");
    ASSERT_TRUE(window.FileSave());
    EXPECT_TRUE(written.contains(QStringLiteral(" WTFC FAM%201 WTFIN 3 WTREF Plan%2060%25 CBT 1 ")))
        << written.toStdString();

    // Everything else, then the file opened again.
    Box("CheckCornice")->setChecked(false);
    Box("CheckPelmet")->setChecked(true);
    SetWall("CBTop", state_.bSkipCBTop, false);
    SetWall("CBRight", state_.bSkipCBRight, true);
    SetWall("CBBottom", state_.bSkipCBBottom, false);
    Combo("WorktopsSections")->setCurrentIndex(0);
    Combo("ComboAttr3Fin6")->setCurrentIndex(1);
    for (QString* text :
         {&state_.strConstraintsCatalog, &state_.strConstraintsPassword,
          &state_.strAppliancesCatalog, &state_.strAppliancesPassword, &state_.strCabinetsCatalog,
          &state_.strCabinetsPassword, &state_.strWorktopsCatalog, &state_.strWorktopsPassword,
          &state_.strWorktopFamilyCode, &state_.strWorktopReference})
        *text = QStringLiteral("other");
    AnswerScene(written);
    OpenFile(File("plan.scn"));

    EXPECT_EQ(state_.strConstraintsCatalog, QStringLiteral("C"));
    EXPECT_EQ(state_.strConstraintsPassword, QStringLiteral("1.2"));
    EXPECT_EQ(state_.strAppliancesCatalog, QStringLiteral("A"));
    EXPECT_EQ(state_.strAppliancesPassword, QStringLiteral("3"));
    EXPECT_EQ(state_.strCabinetsCatalog, QStringLiteral("K"));
    EXPECT_EQ(state_.strCabinetsPassword, QStringLiteral("12.9.30"));
    EXPECT_EQ(state_.strWorktopsCatalog, QStringLiteral("W"));
    EXPECT_EQ(state_.strWorktopsPassword, QStringLiteral("5"));
    EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("FAM 1"));
    EXPECT_EQ(state_.strWorktopReference, QStringLiteral("Plan 60%"));
    EXPECT_TRUE(Box("CheckCornice")->isChecked());
    EXPECT_FALSE(Box("CheckPelmet")->isChecked());
    EXPECT_TRUE(Box("CheckPlinth")->isChecked());
    EXPECT_TRUE(Box("CBTop")->isChecked());
    EXPECT_FALSE(Box("CBRight")->isChecked());
    EXPECT_TRUE(Box("CBBottom")->isChecked());
    EXPECT_TRUE(Box("CBLeft")->isChecked());
    EXPECT_EQ(Combo("WorktopsSections")->currentIndex(), 2);
    EXPECT_EQ(Combo("ComboAttr3Fin6")->currentIndex(), 3);
    EXPECT_EQ(state_.strScenePath, File("plan.scn"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - ") + File("plan.scn"));
    EXPECT_EQ(state_.bModified, kFalse);
}

// Texts other than Save's: pairs of unknown keys, odd words, refused names and numbers that
// are none; each applies what it can and leaves the rest.
TEST_F(ProjectCommands, OpenAppliesWhatTheTextHoldsAndSkipsTheRest) {
    struct Case {
        const char* comment;
        std::function<void(dovrelia::DesktopState&)> check;
        QStringList messages;
    };
    const Case cases[] = {
        {"CABCAT K2 XX 9 WTREF R2 ",
         [](dovrelia::DesktopState& s) {
             EXPECT_EQ(s.strCabinetsCatalog, QStringLiteral("K2"));
             EXPECT_EQ(s.strWorktopReference, QStringLiteral("R2"));
         },
         {}},
        {"WTFC F1 CONSPW",
         [](dovrelia::DesktopState& s) {
             EXPECT_EQ(s.strWorktopFamilyCode, QStringLiteral("F1"));
             EXPECT_EQ(s.strConstraintsPassword, QStringLiteral("cp"));
         },
         {}},
        {"CONSCAT ..\\x APPLCAT E2 CABCAT a/b WTCAT c:d ",
         [](dovrelia::DesktopState& s) {
             EXPECT_EQ(s.strConstraintsCatalog, QStringLiteral("cc"));
             EXPECT_EQ(s.strAppliancesCatalog, QStringLiteral("E2"));
             EXPECT_EQ(s.strCabinetsCatalog, QStringLiteral("kc"));
             EXPECT_EQ(s.strWorktopsCatalog, QStringLiteral("wc"));
         },
         {QStringLiteral("..\\x"), QStringLiteral("a/b"), QStringLiteral("c:d")}},
        {"CABCAT  WTCAT %2E%2E ",
         [](dovrelia::DesktopState& s) {
             EXPECT_EQ(s.strCabinetsCatalog, QStringLiteral("kc"));
             EXPECT_EQ(s.strWorktopsCatalog, QStringLiteral("%2E%2E"));
         },
         {QString()}},
        {"", [](dovrelia::DesktopState&) {}, {}},
    };
    for (const Case& c : cases) {
        Open();
        state_.strConstraintsCatalog = QStringLiteral("cc");
        state_.strConstraintsPassword = QStringLiteral("cp");
        state_.strAppliancesCatalog = QStringLiteral("ac");
        state_.strCabinetsCatalog = QStringLiteral("kc");
        state_.strWorktopsCatalog = QStringLiteral("wc");
        state_.strWorktopReference = QStringLiteral("wr");
        state_.strWorktopFamilyCode = QStringLiteral("wf");
        Fill("WorktopsSections", 2, 1);
        const dovrelia::DesktopState before = state_;
        AnswerScene(QString::fromLatin1(c.comment));
        for (int i = 0; i < c.messages.size(); ++i)
            prompts_.QueueAnswer(Answer::Ok);
        const qsizetype asked = prompts_.Lines().size();
        OpenFile(File("a.scn"));
        SCOPED_TRACE(c.comment);
        c.check(state_);
        QStringList shown = prompts_.Lines().mid(asked + 1);
        QStringList expected;
        for (const QString& value : c.messages)
            expected << QStringLiteral(
                            "Message(\"Nom de catalogue refusé : %1\", \"Dovrelia\", Ok, "
                            "Critical)")
                            .arg(value);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(Combo("WorktopsSections")->currentIndex(), 1);
        if (QString::fromLatin1(c.comment).isEmpty()) {
            // An empty comment changes no global.
            EXPECT_EQ(state_.strConstraintsCatalog, before.strConstraintsCatalog);
            EXPECT_EQ(state_.strCabinetsCatalog, before.strCabinetsCatalog);
            EXPECT_EQ(state_.strWorktopsCatalog, before.strWorktopsCatalog);
            EXPECT_EQ(state_.strWorktopReference, before.strWorktopReference);
            EXPECT_EQ(state_.strWorktopFamilyCode, before.strWorktopFamilyCode);
        }
        window_.reset();
    }
}

// A worktops catalogue that opens: Open lists its finishes again, the worktop article and
// family are the catalogue's (the text's are only kept while it cannot be read), and the
// finish the text names is chosen in the new list.
TEST_F(ProjectCommands, OpenReloadsTheWorktopsOfACatalogueThatOpens) {
    Open();
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"),
                     [](const std::vector<Value>&) { return Value(true); });
    fake_.AnswerWith(QStringLiteral("Catalog.TableGetLinesNb"), [](const std::vector<Value>& a) {
        return Value(std::get<int32_t>(a[1]) == 12 ? 4 : 0);
    });
    fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineInfo"), [](const std::vector<Value>& a) {
        const int32_t table = std::get<int32_t>(a[1]);
        if (table == 3) return Value(QStringLiteral("PT-9"));
        if (table == 11) return Value(QStringLiteral("FAMX"));
        if (table == 12) return Value(QStringLiteral("Finish %1").arg(std::get<int32_t>(a[3])));
        return Value(QString());
    });
    AnswerScene(QStringLiteral("WTCAT PLANS WTFC OLD WTFIN 2 WTREF OLDREF "));
    OpenFile(File("a.scn"));
    EXPECT_EQ(state_.strWorktopsCatalog, QStringLiteral("PLANS"));
    EXPECT_EQ(state_.strWorktopReference, QStringLiteral("PT-9"));
    EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("FAMX"));
    EXPECT_EQ(Combo("ComboAttr3Fin6")->count(), 4);
    EXPECT_EQ(Combo("ComboAttr3Fin6")->currentIndex(), 2);
    EXPECT_EQ(state_.lWorktopFinish, 2);
}

// The section is a number within the list; the finish is chosen after the list is filled
// again, the first one when the text names none or one the list lacks.
TEST_F(ProjectCommands, OpenChoosesTheSectionAndTheFinish) {
    const struct {
        const char* comment;
        int section;
        int finish;
    } cases[] = {
        {"WTSEC 2 WTFIN 3 ", 2, 3},    {"WTSEC abc WTFIN x ", 1, 0},   {"", 1, 0},
        {"WTSEC 3 WTFIN 5 ", 1, 0},    {"WTSEC -1 WTFIN -1 ", -1, -1}, {"WTFIN 4 WTFIN 2 ", 1, 2},
        {"WTSEC -2 WTFIN 1.5 ", 1, 0},
    };
    for (const auto& c : cases) {
        Open();
        Fill("WorktopsSections", 3, 1);
        Fill("ComboAttr3Fin6", 5, 4);
        AnswerScene(QString::fromLatin1(c.comment));
        OpenFile(File("a.scn"));
        EXPECT_EQ(Combo("WorktopsSections")->currentIndex(), c.section) << c.comment;
        EXPECT_EQ(Combo("ComboAttr3Fin6")->currentIndex(), c.finish) << c.comment;
        window_.reset();
    }
}

// A box set to another value runs its click once; the same value runs nothing.
TEST_F(ProjectCommands, OpenClicksTheLinearBoxesOnlyWhenTheyChange) {
    const struct {
        const char* comment;
        bool tickedBefore;
        int clicks;
        bool tickedAfter;
    } cases[] = {
        {"CO 0 ", true, 1, false}, {"CO 1 ", true, 0, true},   {"CO 1 ", false, 1, true},
        {"CO 2 ", true, 0, true},  {"CO x ", false, 0, false},
    };
    for (const auto& c : cases) {
        Open();
        Box("CheckCornice")->setChecked(c.tickedBefore);
        int clicks = 0;
        QObject::connect(Box("CheckCornice"), &QCheckBox::toggled, [&] { ++clicks; });
        AnswerScene(QString::fromLatin1(c.comment));
        OpenFile(File("a.scn"));
        EXPECT_EQ(clicks, c.clicks) << c.comment;
        EXPECT_EQ(Box("CheckCornice")->isChecked(), c.tickedAfter) << c.comment;
        window_.reset();
    }
}

// A wall box that changes gets its skip flag first, so that its click only clears the flag and
// no room template is loaded over the scene; one that stays as it is gets no flag, so that the
// user's next click is handled.
TEST_F(ProjectCommands, OpenSetsAWallBoxsSkipFlagOnlyWhenTheBoxChanges) {
    const struct {
        const char* comment;
        bool tickedBefore;
        bool tickedAfter;
        bool flagged;
    } cases[] = {
        {"CBT 1 ", false, true, true},   {"CBT 0 ", false, false, false},
        {"CBT 0 ", true, false, true},   {"CBT 1 ", true, true, false},
        {"CBT 2 ", false, false, false},
    };
    for (const auto& c : cases) {
        Open();
        SetWall("CBTop", state_.bSkipCBTop, c.tickedBefore);
        std::optional<int32_t> flagAtClick;
        QObject::connect(Box("CBTop"), &QCheckBox::stateChanged,
                         [&] { flagAtClick = state_.bSkipCBTop; });
        AnswerScene(QString::fromLatin1(c.comment));
        OpenFile(File("a.scn"));
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(Box("CBTop")->isChecked(), c.tickedAfter);
        if (c.flagged) {
            EXPECT_EQ(flagAtClick, kTrue);
        } else {
            EXPECT_FALSE(flagAtClick.has_value());
            EXPECT_EQ(state_.bSkipCBTop, kFalse);
        }
        // The one scene read is the file opened: no room template.
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")),
                  QStringList{QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(File("a.scn"))});
        window_.reset();
    }
}

TEST_F(ProjectCommands, OpenReadsTheSceneFromTheChosenFile) {
    MainForm& window = Open();
    EXPECT_EQ(state_.lStep, 0);
    state_.bElevation = kTrue;
    state_.bPhotoView = kTrue;
    AnswerScene(QString(), QStringLiteral("-1,10000,10001;;2,1,0"));
    // The room's sizes are filled while the room boxes apply nothing.
    std::vector<int32_t> fillingAtChange;
    for (const char* name : {"TextAttr1Length", "TextAttr1Width", "TextAttr1Height"})
        QObject::connect(Text(name), &QLineEdit::textChanged,
                         [&] { fillingAtChange.push_back(state_.bRoomTextsFilling); });
    OpenFile(File("cuisine.scn"));

    // The dialog opens in the projects folder, never the working folder.
    EXPECT_EQ(prompts_.Lines(),
              QStringList{QStringLiteral(
                              "OpenFile(\"Ouvrir\", \"Fichiers scène (*.SCN)|*.scn\", \"%1\", \"\")")
                              .arg(ProjectsFolder())});
    ExpectInOrder({QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(File("cuisine.scn")),
                   QStringLiteral("Scene.GenericGetFinishesConfig(7, 1)"),
                   QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.Comment()\")"),
                   QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.Width()\")"),
                   QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.Depth()\")"),
                   QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.Height()\")")});
    EXPECT_EQ(state_.lModelRank, 2);
    EXPECT_EQ(state_.lFrontColourRank, 1);
    // From the room step Open ends in the placing step.
    EXPECT_EQ(state_.lStep, 2);
    EXPECT_TRUE(window.StepButton(2)->isChecked());
    EXPECT_EQ(state_.bElevation, kFalse);
    EXPECT_EQ(state_.bPhotoView, kFalse);
    EXPECT_EQ(Text("TextAttr1Length")->text(), QStringLiteral("4200"));
    EXPECT_EQ(Text("TextAttr1Width")->text(), QStringLiteral("3000"));
    EXPECT_EQ(Text("TextAttr1Height")->text(), QStringLiteral("2400"));
    EXPECT_EQ(fillingAtChange, std::vector<int32_t>(3, kTrue));
    EXPECT_EQ(state_.bRoomTextsFilling, kFalse);
    // Nothing is written into the scene just read.
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SceneSetKeywordInfo")).isEmpty());
    EXPECT_EQ(state_.strScenePath, File("cuisine.scn"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - ") + File("cuisine.scn"));
    EXPECT_EQ(state_.bModified, kFalse);
}

// In the placing step the view is refreshed in place and the configured tab clicked.
TEST_F(ProjectCommands, OpenInThePlacingStepRefreshesInPlace) {
    for (const bool cabinets : {true, false}) {
        MainForm& window = Open();
        window.PressStep(2);
        state_.bModified = kFalse;
        state_.bDefaultCatalog = cabinets ? kTrue : kFalse;
        state_.bCabinetsCatalog = cabinets ? kFalse : kTrue;
        state_.bCabinetsTabShown = cabinets ? kFalse : kTrue;
        AnswerScene(QString());
        // An article of the tree shown before.
        qobject_cast<QListWidget*>(window.Widget(QStringLiteral("Articles")))
            ->addItem(QStringLiteral("B60"));
        fake_.ClearLog();
        OpenFile(File("a.scn"));
        SCOPED_TRACE(cabinets ? "cabinets" : "appliances");
        QStringList expected = {
            QStringLiteral("Scene.ViewSetMode(7, 0)"),
            QStringLiteral("Scene.LayersSetLoad(7, \"%1/DOV.LAY\", \"Furniture\")")
                .arg(state_.installFolder),
            PlanExport()};
        // The appliances' tab opens their catalogue; the cabinets' tree, though it shows them
        // already, is read again for the finishes of the project opened, and its articles and
        // preview of the finishes of before are gone.
        expected << (cabinets ? QStringLiteral("Catalog.FileLoad(7, \"MEUBLES.cat\", \"JQW\")")
                              : QStringLiteral("Catalog.FileLoad(7, \"ELEC.cat\", \"JQW\")"));
        ExpectInOrder(expected);
        if (cabinets) {
            EXPECT_EQ(state_.bTreeOutdated, kFalse);
            EXPECT_EQ(qobject_cast<QListWidget*>(window.Widget(QStringLiteral("Articles")))->count(),
                      0);
        }
        EXPECT_EQ(state_.bCabinetsTabShown, cabinets ? kTrue : kFalse);
        EXPECT_EQ(state_.bCabinetsCatalog, state_.bDefaultCatalog);
        EXPECT_EQ(state_.lStep, 2);
        // The refresh marks the scene changed; Open clears the flag after it.
        EXPECT_EQ(state_.bModified, kFalse);
        window_.reset();
    }
}

// The model and colour come from generic 1's finishes; its picture from the models list's
// item of that tag, when there is one.
TEST_F(ProjectCommands, OpenShowsTheModelOfGenericOne) {
    const struct {
        const char* finishes;
        int model, colour;
        int picture; // -1: the picture as it was
    } cases[] = {
        {"-1,10000,10001;;2,1,0", 2, 1, 1},
        {"-1;;0,0", 0, 0, 0},
        {"-1;;4,4,0", 4, 4, -1},
        {"", 5, 6, -1},
        {"-1;;3", 5, 6, -1},
        {"a;;x,1", 5, 6, -1},
        {";;2,0", 2, 0, 2},
    };
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (const auto& c : cases) {
        MainForm& window = Open();
        auto* models = qobject_cast<QListWidget*>(window.Widget(QStringLiteral("ModelsList")));
        models->clear();
        window.ModelsImages().clear();
        const char* const tags[] = {"0-0", "2-1", "2-0"};
        for (int i = 0; i < 3; ++i) {
            auto* item = new QListWidgetItem(QStringLiteral("model %1").arg(i), models);
            dovrelia::SetItemTag(item, QString::fromLatin1(tags[i]));
            QPixmap picture(8, 8);
            picture.fill(colours[i]);
            window.ModelsImages().push_back(picture);
        }
        auto* shown =
            qobject_cast<dovrelia::PictureBox*>(window.Widget(QStringLiteral("PictAttr3")));
        QImage before(8, 8, QImage::Format_RGB32);
        before.fill(Qt::white);
        shown->SetPicture(before);
        state_.lModelRank = 5;
        state_.lFrontColourRank = 6;
        AnswerScene(QString(), QString::fromLatin1(c.finishes));
        OpenFile(File("a.scn"));
        SCOPED_TRACE(c.finishes);
        EXPECT_EQ(state_.lModelRank, c.model);
        EXPECT_EQ(state_.lFrontColourRank, c.colour);
        const QColor expected = c.picture < 0 ? QColor(Qt::white) : colours[c.picture];
        ASSERT_FALSE(shown->Picture().isNull());
        EXPECT_EQ(shown->Picture().pixelColor(4, 4), expected);
        window_.reset();
    }
}

// A file the engine cannot read: a message names it and the project starts again untitled on
// the empty room, so that no later save overwrites that file.
TEST_F(ProjectCommands, OpenOfAnUnreadableFileStartsANewProject) {
    MainForm& window = Open();
    state_.strScenePath = File("before.scn");
    window.setWindowTitle(QStringLiteral("Dovrelia - ") + File("before.scn"));
    AnswerScene(QStringLiteral("CABCAT X "), QStringLiteral("-1;;2,1"), {File("bad.scn")});
    prompts_.QueueAnswer(Answer::Ok);
    OpenFile(File("bad.scn"));
    EXPECT_EQ(prompts_.Lines().last(),
              QStringLiteral("Message(\"Lecture impossible : %1\", \"Dovrelia\", Ok, Critical)")
                  .arg(File("bad.scn")));
    ExpectInOrder({QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(File("bad.scn")), EmptyRoom()});
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.GenericGetFinishesConfig")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.Comment()\")"))
                    .isEmpty());
    EXPECT_EQ(state_.strCabinetsCatalog, QStringLiteral("MEUBLES"));
    EXPECT_TRUE(state_.strScenePath.isEmpty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - Sans titre"));
    EXPECT_EQ(state_.bModified, kFalse);
    EXPECT_EQ(state_.lStep, 0);
}

TEST_F(ProjectCommands, OpenCancelledDoesNothing) {
    MainForm& window = Open();
    state_.bModified = kTrue;
    state_.strScenePath = File("keep.scn");
    window.setWindowTitle(QStringLiteral("kept"));
    prompts_.QueueAnswer(Answer::No);
    prompts_.QueueFile(std::nullopt);
    window.FileOpen();
    EXPECT_EQ(prompts_.Lines(),
              (QStringList{kQuestion, QStringLiteral("OpenFile(\"Ouvrir\", \"Fichiers scène "
                                                     "(*.SCN)|*.scn\", \"%1\", \"\")")
                                          .arg(ProjectsFolder())}));
    EXPECT_TRUE(EngineLog().isEmpty()) << fake_.Log().join('\n').toStdString();
    EXPECT_EQ(state_.bModified, kTrue);
    EXPECT_EQ(state_.strScenePath, File("keep.scn"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("kept"));
}

// New from the placing step: the empty room framed, dated and given the cabinets' generic, the
// settings of DOV.INI as it is now, the worktops listed again, and the room step entered.
TEST_F(ProjectCommands, NewStartsAnUntitledProjectOnTheEmptyRoom) {
    MainForm& window = Open();
    window.PressStep(2);
    state_.bModified = kFalse;
    // DOV.INI changed since start-up: the new project takes the file as it is now.
    WriteInstallFile("DOV.INI", "[Application]\r\nScenesInitDir=/home/projets\r\n"
                                "[Cabinets]\r\nCatalogFileName=DEMO\r\nCatalogPassword=4\r\n"
                                "DefaultModelRank=2\r\nDefaultFrontColorRank=1\r\n"
                                "[Worktops]\r\nCatalogFileName=PLANS\r\nCatalogPassword=5\r\n");
    Fill("WorktopsSections", 2, 1);
    Fill("ComboAttr3Fin6", 3, 2);
    SetWall("CBTop", state_.bSkipCBTop, true);
    std::optional<int32_t> flagAtClick;
    QObject::connect(Box("CBTop"), &QCheckBox::stateChanged,
                     [&] { flagAtClick = state_.bSkipCBTop; });
    state_.bElevation = kTrue;
    state_.bPhotoView = kTrue;
    state_.bCabinetsCatalog = kFalse;
    state_.strScenePath = File("old.scn");
    fake_.Answer(QStringLiteral("Scene.GenericModifyFinishesConfig"),
                 QStringLiteral("-1,10000,10001;;2,0,0"));
    // The worktops catalogue does not open (see Open): its lists keep their entries and the
    // reference stays what DOV.INI gave.
    fake_.ClearLog();
    window.FileNew();

    const QString date = QStringLiteral("20080305") + QString(24, QLatin1Char(' '));
    ExpectInOrder(
        {EmptyRoom(), QStringLiteral("Scene.ZoomInitial(7)"),
         QStringLiteral("Scene.ZoomFromPoint(7, 653, 407, 326, 203, -23)"),
         QStringLiteral("Scene.SceneSetKeywordInfo(7, \"%1\", \"@Base.CreationDate()\")").arg(date),
         QStringLiteral("Scene.SceneInsertGeneric(7, 1, \"DEMO\")"),
         QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, \"\", 1, 2, -1)"),
         QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, \"2,0,0,\", 2, 1, -1)"),
         QStringLiteral("Scene.ViewSetMode(7, 0)"),
         QStringLiteral("Scene.LayersSetLoad(7, \"%1/DOV.LAY\", \"Normal\")")
             .arg(state_.installFolder),
         PlanExport()});
    EXPECT_EQ(state_.strCabinetsCatalog, QStringLiteral("DEMO"));
    EXPECT_EQ(state_.strCabinetsPassword, QStringLiteral("4"));
    EXPECT_EQ(state_.strWorktopsPassword, QStringLiteral("5"));
    EXPECT_EQ(state_.lModelRank, 2);
    EXPECT_EQ(state_.lFrontColourRank, 1);
    EXPECT_EQ(state_.strConstraintsCatalog, QStringLiteral("Constraints"));
    // A key missing from the file: the read error text, where the set-up had left the
    // reference empty.
    EXPECT_EQ(state_.strWorktopReference, QStringLiteral("DOV.INI read error"));
    EXPECT_EQ(Combo("WorktopsSections")->currentIndex(), 0);
    EXPECT_EQ(Combo("ComboAttr3Fin6")->currentIndex(), 0);
    EXPECT_EQ(state_.bElevation, kFalse);
    EXPECT_EQ(state_.bPhotoView, kFalse);
    EXPECT_EQ(state_.lStep, 0);
    EXPECT_TRUE(window.StepButton(0)->isChecked());
    // The wall box is cleared as by the user: no skip flag.
    EXPECT_FALSE(Box("CBTop")->isChecked());
    EXPECT_EQ(flagAtClick, kFalse);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - Sans titre"));
    EXPECT_EQ(state_.bModified, kFalse);
    EXPECT_TRUE(state_.strScenePath.isEmpty());
    EXPECT_EQ(state_.bCabinetsCatalog, state_.bDefaultCatalog);
    EXPECT_TRUE(prompts_.Lines().isEmpty());
}

// New in the room step refreshes the view in place; the linear boxes and the family code stay.
TEST_F(ProjectCommands, NewInTheRoomStepRefreshesInPlace) {
    MainForm& window = Open();
    ASSERT_EQ(state_.lStep, 0);
    state_.lViewKind = 3;
    Box("CheckPelmet")->setChecked(false);
    state_.strWorktopFamilyCode = QStringLiteral("FAM");
    fake_.ClearLog();
    window.FileNew();
    ExpectInOrder({EmptyRoom(),
                   QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, \",\", 2, 0, -1)"),
                   QStringLiteral("Scene.ViewSetMode(7, 0)"),
                   QStringLiteral("Scene.LayersSetLoad(7, \"%1/DOV.LAY\", \"Normal\")")
                       .arg(state_.installFolder),
                   PlanExport()});
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.LayersSetLoad")).size(), 1);
    EXPECT_EQ(state_.lViewKind, 0);
    EXPECT_FALSE(Box("CheckPelmet")->isChecked());
    EXPECT_TRUE(Box("CheckCornice")->isChecked());
    EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("FAM"));
    EXPECT_EQ(state_.bModified, kFalse);
}

// Save and Save As: the dialog when it is needed, in the user's projects folder (before the
// installation's ScenesInitDir), the name as typed with the scene extension added when it lacks
// it, a failed save that keeps everything as it was.
TEST_F(ProjectCommands, SaveAndSaveAs) {
    const QString dialog = QStringLiteral("SaveFile(\"Enregistrer sous\", \"Fichiers scène "
                                          "(*.SCN)|*.scn\", \"%1\", \"\")")
                               .arg(ProjectsFolder());
    struct Case {
        const char* name;
        bool saveAs;
        const char* titled;               // null: untitled
        std::optional<const char*> typed; // a dialog answer; nothing: no dialog expected
        bool chosen;                      // false: the dialog is cancelled
        bool engineSaves;
        const char* savedTo; // null: no FileSave
        bool result;
    } cases[] = {
        {"untitled, cancelled", false, nullptr, "x", false, true, nullptr, false},
        {"untitled, typed without extension", false, nullptr, "cuisine", true, true,
         "cuisine.scn", true},
        {"untitled, typed with another dot", false, nullptr, "cuisine.v2", true, true,
         "cuisine.v2.scn", true},
        {"titled", false, "a.scn", std::nullopt, false, true, "a.scn", true},
        {"titled, engine fails", false, "a.scn", std::nullopt, false, false, "a.scn", false},
        {"save as titled", true, "a.scn", "b.SCN", true, true, "b.SCN", true},
        {"save as cancelled", true, "a.scn", "x", false, true, nullptr, false},
        {"save as, engine fails", true, "a.scn", "b.scn", true, false, "b.scn", false},
        {"untitled, engine fails", false, nullptr, "c.scn", true, false, "c.scn", false},
    };
    for (const Case& c : cases) {
        MainForm& window = Open();
        SCOPED_TRACE(c.name);
        const QString before = c.titled ? File(c.titled) : QString();
        state_.strScenePath = before;
        window.setWindowTitle(QStringLiteral("before"));
        state_.bModified = kTrue;
        AnswerSaves(c.engineSaves);
        if (c.typed) prompts_.QueueFile(c.chosen ? std::optional(File(*c.typed)) : std::nullopt);
        if (c.savedTo && !c.engineSaves) prompts_.QueueAnswer(Answer::Ok);
        const qsizetype asked = prompts_.Lines().size();
        fake_.ClearLog();
        EXPECT_EQ(c.saveAs ? window.FileSaveAs() : window.FileSave(), c.result);

        QStringList prompts;
        if (c.typed) prompts << dialog;
        if (c.savedTo && !c.engineSaves)
            prompts << QStringLiteral("Message(\"Enregistrement impossible : %1\", \"Dovrelia\", "
                                      "Ok, Critical)")
                           .arg(File(c.savedTo));
        EXPECT_EQ(prompts_.Lines().mid(asked), prompts);
        const QStringList engine = EngineLog();
        if (c.savedTo) {
            ASSERT_EQ(engine.size(), 3) << engine.join('\n').toStdString();
            EXPECT_EQ(engine[0], QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)"));
            EXPECT_TRUE(engine[1].startsWith(QStringLiteral("Scene.SceneSetKeywordInfo(7, \"CO ")));
            EXPECT_EQ(engine[2], QStringLiteral("Scene.FileSave(7, \"%1\")").arg(File(c.savedTo)));
        } else {
            EXPECT_TRUE(engine.isEmpty()) << engine.join('\n').toStdString();
        }
        if (c.result) {
            EXPECT_EQ(state_.strScenePath, File(c.savedTo));
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - ") + File(c.savedTo));
            EXPECT_EQ(state_.bModified, kFalse);
        } else {
            EXPECT_EQ(state_.strScenePath, before);
            EXPECT_EQ(window.windowTitle(), QStringLiteral("before"));
            EXPECT_EQ(state_.bModified, kTrue);
        }
        window_.reset();
    }
}

// A save the engine wrote and renamed into place but whose folder's flush failed (it answers
// written, last error ERROR_WRITE_FAULT): the project counts as saved, and the designer is told
// once that it may not be on the disk yet. The next save that reaches the disk tells nothing.
TEST_F(ProjectCommands, ASaveWrittenButNotOnTheDiskIsSavedAndToldOnce) {
    MainForm& window = Open();
    state_.strScenePath = File("a.scn");
    state_.bModified = kTrue;
    fake_.AnswerWith(QStringLiteral("Scene.FileSave"), [](const std::vector<Value>&) {
        SetLastError(ERROR_WRITE_FAULT);
        return Value(true);
    });
    prompts_.QueueAnswer(Answer::Ok);
    qsizetype asked = prompts_.Lines().size();
    EXPECT_TRUE(window.FileSave());
    EXPECT_EQ(prompts_.Lines().mid(asked),
              QStringList{QStringLiteral("Message(\"Le projet est enregistré, mais il n'est "
                                         "peut-être pas encore écrit sur le disque : %1\", "
                                         "\"Dovrelia\", Ok, Warning)")
                              .arg(File("a.scn"))});
    EXPECT_EQ(state_.bModified, kFalse);
    EXPECT_EQ(state_.strScenePath, File("a.scn"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - ") + File("a.scn"));

    // The disk caught up: the next save is as any other.
    state_.bModified = kTrue;
    AnswerSaves(true);
    asked = prompts_.Lines().size();
    EXPECT_TRUE(window.FileSave());
    EXPECT_TRUE(prompts_.Lines().mid(asked).isEmpty());
    EXPECT_EQ(state_.bModified, kFalse);
}

// The save question of New and Open: Yes goes on only when the scene was saved.
TEST_F(ProjectCommands, TheSaveQuestionOfNewAndOpen) {
    enum class Reply { No, Cancel, YesCancelled, YesSaved, YesFailed };
    struct Case {
        const char* name;
        bool open;
        Reply reply;
        bool goesOn;
    } cases[] = {
        {"new, no", false, Reply::No, true},
        {"new, cancel", false, Reply::Cancel, false},
        {"new, yes, dialog cancelled", false, Reply::YesCancelled, false},
        {"new, yes, saved", false, Reply::YesSaved, true},
        {"new, yes, save failed", false, Reply::YesFailed, false},
        {"open, no", true, Reply::No, true},
        {"open, cancel", true, Reply::Cancel, false},
        {"open, yes, dialog cancelled", true, Reply::YesCancelled, false},
        {"open, yes, saved", true, Reply::YesSaved, true},
    };
    for (const Case& c : cases) {
        MainForm& window = Open();
        SCOPED_TRACE(c.name);
        state_.bModified = kTrue;
        AnswerSaves(c.reply != Reply::YesFailed);
        AnswerScene(QString());
        const bool titled = c.reply == Reply::YesFailed;
        if (titled) state_.strScenePath = File("t.scn");
        prompts_.QueueAnswer(c.reply == Reply::No       ? Answer::No
                             : c.reply == Reply::Cancel ? Answer::Cancel
                                                        : Answer::Yes);
        if (c.reply == Reply::YesCancelled) prompts_.QueueFile(std::nullopt);
        if (c.reply == Reply::YesSaved) prompts_.QueueFile(File("saved.scn"));
        if (c.reply == Reply::YesFailed) prompts_.QueueAnswer(Answer::Ok);
        if (c.open && c.goesOn) prompts_.QueueFile(File("o.scn"));
        const qsizetype asked = prompts_.Lines().size();
        fake_.ClearLog();
        if (c.open)
            window.FileOpen();
        else
            window.FileNew();
        EXPECT_EQ(prompts_.Lines().value(asked), kQuestion);
        const QString load =
            c.open ? QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(File("o.scn")) : EmptyRoom();
        if (c.goesOn) {
            EXPECT_GE(fake_.IndexOf(load), 0);
            EXPECT_EQ(state_.bModified, kFalse);
            if (c.reply == Reply::YesSaved)
                ExpectInOrder(
                    {QStringLiteral("Scene.FileSave(7, \"%1\")").arg(File("saved.scn")), load});
        } else {
            EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileLoad")).isEmpty());
            EXPECT_EQ(state_.bModified, kTrue);
            EXPECT_EQ(state_.strScenePath, titled ? File("t.scn") : QString());
        }
        EXPECT_EQ(prompts_.UnusedAnswers(), 0);
        window_.reset();
    }
    // Nothing changed: nothing is asked.
    MainForm& window = Open();
    window.FileNew();
    EXPECT_GE(fake_.IndexOf(EmptyRoom()), 0);
}

// Closing a changed scene: Yes closes only when the save saved.
TEST_F(ProjectCommands, ClosingWithYesKeepsTheWindowUnlessSaved) {
    for (const bool saved : {false, true}) {
        MainForm& window = Open();
        window.show();
        state_.bModified = kTrue;
        AnswerSaves(true);
        prompts_.QueueAnswer(Answer::Yes);
        prompts_.QueueFile(saved ? std::optional(File("closing.scn")) : std::nullopt);
        EXPECT_EQ(window.close(), saved);
        EXPECT_EQ(window.isVisible(), !saved);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileSave")).size(), saved ? 1 : 0);
        EXPECT_EQ(state_.sessionEnded, saved);
        window_.reset();
        ASSERT_TRUE(fake_.CreateObjects(nullptr));
        state_.sessionEnded = false;
    }
}

// The File menu's commands, the save button and picture, and the hidden transfer controls.
TEST_F(ProjectCommands, MenusAndToolBarRunTheCommands) {
    MainForm& window = Open();
    AnswerSaves(true);
    AnswerScene(QString());
    state_.strScenePath = File("t.scn");
    const QString saved = QStringLiteral("Scene.FileSave(7, \"%1\")").arg(File("t.scn"));
    struct Case {
        const char* name;
        std::function<void()> click;
        QString logged; // empty: nothing
    } cases[] = {
        {"mnuFileNew", [&] { window.Menu(QStringLiteral("mnuFileNew"))->trigger(); }, EmptyRoom()},
        {"mnuFileSave",
         [&] {
             state_.strScenePath = File("t.scn");
             window.Menu(QStringLiteral("mnuFileSave"))->trigger();
         },
         saved},
        {"SaveButton",
         [&] {
             state_.strScenePath = File("t.scn");
             qobject_cast<QPushButton*>(window.Widget(QStringLiteral("SaveButton")))->click();
         },
         saved},
        {"SaveImage",
         [&] {
             state_.strScenePath = File("t.scn");
             emit qobject_cast<dovrelia::ImageControl*>(window.Widget(QStringLiteral("SaveImage")))
                 ->clicked();
         },
         saved},
        {"mnuFileSaveAs",
         [&] {
             prompts_.QueueFile(File("u.scn"));
             window.Menu(QStringLiteral("mnuFileSaveAs"))->trigger();
         },
         QStringLiteral("Scene.FileSave(7, \"%1\")").arg(File("u.scn"))},
        {"mnuFileOpen",
         [&] {
             prompts_.QueueFile(File("o.scn"));
             window.Menu(QStringLiteral("mnuFileOpen"))->trigger();
         },
         QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(File("o.scn"))},
        {"TransferButton",
         [&] {
             qobject_cast<QPushButton*>(window.Widget(QStringLiteral("TransferButton")))->click();
         },
         QString()},
        {"TransferImage",
         [&] {
             emit qobject_cast<dovrelia::ImageControl*>(
                 window.Widget(QStringLiteral("TransferImage")))
                 ->clicked();
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.bModified = kFalse;
        fake_.ClearLog();
        const qsizetype asked = prompts_.Lines().size();
        c.click();
        if (c.logged.isEmpty()) {
            EXPECT_TRUE(EngineLog().isEmpty()) << fake_.Log().join('\n').toStdString();
            EXPECT_EQ(prompts_.Lines().size(), asked);
        } else {
            EXPECT_GE(fake_.IndexOf(c.logged), 0) << fake_.Log().join('\n').toStdString();
        }
    }
    EXPECT_EQ(prompts_.UnusedAnswers(), 0);
}

} // namespace
