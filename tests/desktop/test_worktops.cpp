// The worktops on the recording fake: the sections offered from the configured article, the
// finishes of a section with their swatches, the finish given to the worktops in each step, the
// swatch list's mouse and keys, the swatch sizes of DOV.INI, and what a missing article or a
// catalogue that does not load does.
#include "desktop/panels/worktops.h"

#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/list_items.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::Value;

namespace {

using Args = std::vector<Value>;

int32_t Long(const Args& a, size_t i) {
    return std::get<int32_t>(a[i]);
}

// The configured article lies on line 412 of the articles table, in block 41 of section 5.
// Section s's first block is 100 + s and its family s; block b's first article is 1000 + b;
// family f's first finish type is 20 + f, holding f - 2 finishes.
constexpr int32_t kLine = 412;
constexpr int32_t kBlock = 41;
constexpr int32_t kSection = 5;

const std::string kIni = "[Cabinets]\r\nCatalogFileName=MEUBLES\r\nCatalogPassword=\r\n"
                         "[Worktops]\r\nCatalogFileName=PLANS\r\nCatalogPassword=\r\n";

// The worktops catalogue as the fake answers it.
void AnswerAsTheWorktopsCatalogue(dovreliatest::FakeOrvantis& f) {
    f.AnswerWith(QStringLiteral("Catalog.TableGetLineRankFromName"), [](const Args& a) -> Value {
        const bool asked = Long(a, 1) == 3 && Long(a, 2) == 0 && Long(a, 3) == 1;
        return asked && std::get<QString>(a[4]) == QLatin1String("PT-38") ? kLine : 0;
    });
    f.AnswerWith(QStringLiteral("Catalog.TableGetClusterRankFromLineRank"),
                 [](const Args& a) -> Value {
                     if (Long(a, 1) == 3 && Long(a, 2) == kLine) return kBlock;
                     if (Long(a, 1) == 2 && Long(a, 2) == kBlock) return kSection;
                     return 0;
                 });
    f.AnswerWith(QStringLiteral("Catalog.TableGetFirstLineRankFromClusterRank"),
                 [](const Args& a) -> Value {
                     const int32_t table = Long(a, 1), cluster = Long(a, 2);
                     if (table == 2) return 100 + cluster;
                     if (table == 3) return 1000 + cluster;
                     if (table == 18) return 20 + cluster;
                     return -1;
                 });
    f.AnswerWith(QStringLiteral("Catalog.TableGetLinesNb"),
                 [](const Args& a) -> Value { return Long(a, 1) == 12 ? Long(a, 2) - 22 : -1; });
    f.AnswerWith(QStringLiteral("Catalog.TableGetLineInfo"), [](const Args& a) -> Value {
        const int32_t table = Long(a, 1), cluster = Long(a, 2), line = Long(a, 3),
                      column = Long(a, 4);
        if (table == 1 && cluster == 0 && column == 2)
            return QStringLiteral("Section %1").arg(line);
        if (table == 3 && cluster == 0 && column == 1) return QStringLiteral("REF%1").arg(line);
        if (table == 2 && cluster == 0 && column == 8) return QString::number(line - 100);
        if (table == 11 && cluster == 0 && column == 1) return QStringLiteral("FAM%1").arg(line);
        if (table == 12 && column == 4)
            return QStringLiteral("Finish %1.%2").arg(cluster).arg(line);
        return QString();
    });
}

class WorktopsTest : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        AnswerAsTheWorktopsCatalogue(fake_);
    }

    MainForm& Open(const std::string& worktops = "NbSections=3\r\nReference=PT-38\r\n") {
        OpenWindow(kIni + worktops);
        return *window_;
    }
    // The worktops alone on a stand-in for the window, with the settings the window reads from
    // DOV.INI (the worktops catalogue, NbSections, AutoWorktops) and the window's own swatch
    // list (icons): the sections loaded as the window loads them when it opens, which chooses
    // the first section and its first finish.
    void OnHost(const std::string& worktops = "NbSections=3\r\nReference=PT-38\r\n",
                int32_t nbSections = 3, bool automatic = true) {
        panel_.reset();
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        WriteInstallFile("DOV.INI", kIni + worktops);
        state_.strWorktopsCatalog = QStringLiteral("PLANS");
        state_.strWorktopsPassword.clear();
        state_.lNbSections = nbSections;
        state_.bAutoWorktops = automatic ? kTrue : kFalse;
        hostControls_.sections = new QComboBox(host_->ClientArea());
        hostControls_.list = new QListWidget(host_->ClientArea());
        hostControls_.list->setViewMode(QListView::IconMode);
        hostControls_.finishes = new QComboBox(host_->ClientArea());
        hostControls_.swatch = new dovrelia::PictureBox(host_->ClientArea());
        hostImages_.clear();
        panel_ = std::make_unique<dovrelia::WorktopsPanel>(*host_, hostControls_, hostImages_);
        host_->Hear(*panel_);
        dovrelia::LoadWorktopSections(
            state_, Sections(), state_.strWorktopsCatalog,
            dovrelia::DecodeCatalogPassword(state_, state_.strWorktopsPassword)
                .value_or(QString()));
    }
    // The controls of the window, or those handed to the worktops on the stand-in.
    QComboBox* Sections() const {
        if (!window_) return hostControls_.sections;
        return qobject_cast<QComboBox*>(window_->Widget(QStringLiteral("WorktopsSections")));
    }
    QListWidget* List() const {
        if (!window_) return hostControls_.list;
        return qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("WorktopsList")));
    }
    QComboBox* Finishes() const {
        if (!window_) return hostControls_.finishes;
        return qobject_cast<QComboBox*>(window_->Widget(QStringLiteral("ComboAttr3Fin6")));
    }
    dovrelia::PictureBox* Swatch() const {
        if (!window_) return hostControls_.swatch;
        return qobject_cast<dovrelia::PictureBox*>(window_->Widget(QStringLiteral("Pict2Attr3")));
    }
    std::vector<QPixmap>& Swatches() { return window_ ? window_->WorktopsImages() : hostImages_; }
    static QStringList Texts(const QComboBox* combo) {
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // The catalogue's load with the password an empty stored form decodes to.
    QString Load() const {
        return QStringLiteral("Catalog.FileLoad(7, \"PLANS.cat\", \"%1\")")
            .arg(dovrelia::DecodeCatalogPassword(state_, QString()).value_or(QString()));
    }
    QString SwatchFile() const { return QDir(state_.sessionImageFolder).filePath("finish.jpg"); }
    QString Export(int type, int finish, int w = 60, int h = 30, int sw = 200, int sh = 100) const {
        return QStringLiteral("Catalog.FileExportFamilyFinishImage(7, %1, %2, 1, %3, %4, \"%5\", "
                              "%6, %7, 75, 2)")
            .arg(type)
            .arg(finish)
            .arg(sw)
            .arg(sh)
            .arg(SwatchFile())
            .arg(w)
            .arg(h);
    }
    // Objects 10, 20, 30 ...: their family codes in order.
    void Scene(const QStringList& families) {
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectsNb"),
                         [n = int32_t(families.size())](const Args&) -> Value { return n; });
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectId"),
                         [](const Args& a) -> Value { return 10 * Long(a, 1); });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [families](const Args& a) -> Value {
            const int32_t rank = Long(a, 1) / 10;
            return Long(a, 2) == 175 && rank >= 1 && rank <= families.size() ? families[rank - 1]
                                                                             : QString();
        });
    }

    // Declared before the panel, which goes first.
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    dovrelia::WorktopsPanel::Controls hostControls_;
    std::vector<QPixmap> hostImages_;
    std::unique_ptr<dovrelia::WorktopsPanel> panel_;
};

// The sections offered: the configured article's section and those after it, as many as
// NbSections says; the first is chosen, which loads its finishes (once: the list's click runs
// for its first entry only) and chooses the first one.
TEST_F(WorktopsTest, SectionsStartAtTheConfiguredArticlesSection) {
    struct Case {
        int32_t nbSections;
        QStringList sections;
    } cases[] = {
        {3, {"Section 5", "Section 6", "Section 7"}},
        {1, {"Section 5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nbSections);
        fake_.ClearLog();
        OnHost("Reference=PT-38\r\n", c.nbSections);
        ExpectInOrder({Load(), "Catalog.TableGetLineRankFromName(7, 3, 0, 1, \"PT-38\", False)",
                       "Catalog.TableGetClusterRankFromLineRank(7, 3, 412)",
                       "Catalog.TableGetClusterRankFromLineRank(7, 2, 41)",
                       "Catalog.TableGetLineInfo(7, 1, 0, 5, 2)",
                       "Catalog.TableGetFirstLineRankFromClusterRank(7, 2, 5)"});
        EXPECT_EQ(Texts(Sections()), c.sections);
        EXPECT_EQ(Sections()->currentIndex(), 0);
        EXPECT_EQ(state_.lWorktopBlockRank, kBlock);
        EXPECT_EQ(state_.lWorktopSectionRank, kSection);
        // The first section's finishes, the first chosen.
        EXPECT_EQ(Texts(Finishes()), (QStringList{"Finish 25.1", "Finish 25.2", "Finish 25.3"}));
        EXPECT_EQ(Finishes()->currentIndex(), 0);
        EXPECT_EQ(state_.lWorktopFinish, 0);
        EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("FAM5"));
        EXPECT_EQ(fake_.Calls("Catalog.TableGetFirstLineRankFromClusterRank(7, 2,").size(), 1);
    }
}

// The window reads the worktops' settings of DOV.INI when it opens: as many sections as
// NbSections says from the configured reference's section, and with AutoWorktops off no
// reference to lay. The first section's finishes are loaded twice: by the sections list's
// click for its first entry, then by the new project the window starts with.
TEST_F(WorktopsTest, TheWindowReadsTheWorktopsSettings) {
    struct Case {
        const char* settings;
        QStringList sections;
        int32_t automatic;
        const char* reference;
    } cases[] = {
        {"Reference=PT-38\r\nNbSections=3\r\n",
         {"Section 5", "Section 6", "Section 7"},
         kTrue,
         "REF1105"},
        {"Reference=PT-38\r\nNbSections=1\r\n", {"Section 5"}, kTrue, "REF1105"},
        {"Reference=PT-38\r\nNbSections=3\r\nAutoWorktops=0\r\n",
         {"Section 5", "Section 6", "Section 7"},
         kFalse,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fake_.ClearLog();
        Open(c.settings);
        EXPECT_EQ(Texts(Sections()), c.sections);
        EXPECT_EQ(Sections()->currentIndex(), 0);
        EXPECT_EQ(state_.bAutoWorktops, c.automatic);
        EXPECT_EQ(state_.strWorktopReference, QString::fromLatin1(c.reference));
        EXPECT_EQ(Texts(Finishes()), (QStringList{"Finish 25.1", "Finish 25.2", "Finish 25.3"}));
        EXPECT_EQ(Finishes()->currentIndex(), 0);
        EXPECT_EQ(fake_.Calls("Catalog.TableGetFirstLineRankFromClusterRank(7, 2,").size(), 2);
        window_.reset();
    }
}

// A window opened on a reference the catalogue lacks starts its new project with no worktop to
// lay: the designer was told the article is missing, and no other article's finishes are read
// in its place.
TEST_F(WorktopsTest, ANewProjectWithoutTheConfiguredArticleLaysNoOtherWorktop) {
    for (const char* settings : {"Reference=ABSENT\r\nNbSections=3\r\n", "NbSections=1\r\n"}) {
        SCOPED_TRACE(settings);
        dovreliatest::PromptLog& prompts = unexpectedPrompts_;
        const size_t before = prompts.Requests().size();
        prompts.QueueAnswer(dovrelia::Answer::Ok);
        fake_.ClearLog();
        Open(settings);
        ASSERT_EQ(prompts.Requests().size(), before + 1);
        EXPECT_TRUE(prompts.Requests().back().text.contains(QStringLiteral("introuvable")));
        EXPECT_EQ(Sections()->count(), 0);
        EXPECT_EQ(Finishes()->count(), 0);
        EXPECT_EQ(state_.strWorktopReference, QString());
        EXPECT_EQ(state_.strWorktopFamilyCode, QString());
        EXPECT_TRUE(fake_.Calls("Catalog.TableGetFirstLineRankFromClusterRank").isEmpty());
        EXPECT_TRUE(fake_.Calls("Catalog.FileExportFamilyFinishImage").isEmpty());
        window_.reset();
    }
}

// Choosing the third section loads the finishes of section 7: the reference of its first
// block's first article, the family of that block, and each finish of the family's first
// finish type with its swatch, then chooses the first finish.
TEST_F(WorktopsTest, ChoosingASectionLoadsItsFinishesAndSwatches) {
    OnHost();
    fake_.ClearLog();
    Sections()->setCurrentIndex(2);
    QStringList expected = {Load(),
                            "Catalog.TableGetFirstLineRankFromClusterRank(7, 2, 7)",
                            "Catalog.TableGetFirstLineRankFromClusterRank(7, 3, 107)",
                            "Catalog.TableGetLineInfo(7, 3, 0, 1107, 1)",
                            "Catalog.TableGetLineInfo(7, 2, 0, 107, 8)",
                            "Catalog.TableGetLineInfo(7, 11, 0, 7, 1)",
                            "Catalog.TableGetFirstLineRankFromClusterRank(7, 18, 7)",
                            "Catalog.TableGetLinesNb(7, 12, 27)"};
    for (int i = 1; i <= 5; ++i)
        expected << QStringLiteral("Catalog.TableGetLineInfo(7, 12, 27, %1, 4)").arg(i)
                 << Export(27, i);
    ExpectInOrder(expected);
    EXPECT_EQ(fake_.Calls("Catalog.FileExportFamilyFinishImage").size(), 5);

    EXPECT_EQ(state_.strWorktopReference, QStringLiteral("REF1107"));
    EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("FAM7"));
    const std::vector<QPixmap>& images = Swatches();
    ASSERT_EQ(images.size(), 5u);
    ASSERT_EQ(List()->count(), 5);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        const QListWidgetItem* item = List()->item(i - 1);
        EXPECT_EQ(item->text(), QStringLiteral("Finish 27.%1").arg(i));
        EXPECT_EQ(dovrelia::ItemTag(item), QString::number(i - 1));
        EXPECT_EQ(item->data(dovrelia::kWorktopIconRole).toInt(), i);
        EXPECT_FALSE(item->icon().isNull());
        EXPECT_EQ(images[size_t(i - 1)].size(), QSize(60, 30));
        EXPECT_EQ(Finishes()->itemText(i - 1), item->text());
    }
    EXPECT_EQ(List()->iconSize(), QSize(60, 30));
    // The first finish chosen, its swatch shown.
    EXPECT_EQ(Finishes()->currentIndex(), 0);
    EXPECT_EQ(state_.lWorktopFinish, 0);
    EXPECT_EQ(Swatch()->Picture(), images[0].toImage());
}

// A finish chosen goes to every object of the worktop family; the list follows in the models
// step, the worktops are laid again and then the view refreshed in the 3D step, and nothing
// more happens in the placing step.
TEST_F(WorktopsTest, AFinishGoesToTheWorktopsAndFollowsTheStep) {
    const QString place =
        QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS\", \"REF1105\", \"1\", 1)");
    for (int step : {1, 2, 3}) {
        SCOPED_TRACE(step);
        OnHost();
        panel_->SectionsClick();
        Scene({"FAM5", "MEUBLES", "", "FAM5"});
        state_.lStep = step;
        // Where the view is refreshed, the worktops are already laid again.
        bool laidBeforeRefresh = false;
        host_->onWorkSpaceRefresh = [&] { laidBeforeRefresh = fake_.IndexOf(place) >= 0; };
        host_->calls.clear();
        fake_.ClearLog();
        Finishes()->setCurrentIndex(1);

        EXPECT_EQ(state_.lWorktopFinish, 1);
        EXPECT_EQ(Swatch()->Picture(), Swatches()[1].toImage());
        EXPECT_EQ(fake_.Calls("Scene.ObjectModifyFinishesConfig"),
                  (QStringList{"Scene.ObjectModifyFinishesConfig(7, 10, 1, 1, -1)",
                               "Scene.ObjectModifyFinishesConfig(7, 40, 1, 1, -1)"}));
        const QListWidgetItem* chosen = dovrelia::FindItemByTag(List(), "1");
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->isSelected() && dovrelia::ItemGhosted(chosen), step == 1);
        if (step == 3) {
            ExpectInOrder({"Scene.ObjectModifyFinishesConfig(7, 40, 1, 1, -1)", place});
            EXPECT_EQ(host_->calls, QStringList{"WorkSpaceRefresh"});
            EXPECT_TRUE(laidBeforeRefresh);
        } else {
            EXPECT_EQ(fake_.IndexOf(place), -1);
            EXPECT_TRUE(host_->calls.isEmpty()) << host_->calls.join('\n').toStdString();
        }
    }
}

// A unit whose script lays its worktop as one of its parts: the part of the worktop family
// takes the finish, the unit's other parts and the unit itself do not.
TEST_F(WorktopsTest, AWorktopLaidAsAUnitsPartTakesTheFinish) {
    OnHost();
    panel_->SectionsClick();
    // Object 10 a unit of the kitchen family with parts 11 (a worktop) and 12 (a plinth);
    // object 20 a worktop of its own.
    Scene({"MEUBLES", "FAM5"});
    const std::map<int32_t, QString> parts = {{11, QStringLiteral("FAM5")},
                                              {12, QStringLiteral("MEUBLES")}};
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildrenNb"),
                     [](const Args& a) -> Value { return Long(a, 1) == 10 ? 2 : 0; });
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildId"),
                     [](const Args& a) -> Value { return Long(a, 1) + Long(a, 2); });
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [parts](const Args& a) -> Value {
        if (Long(a, 2) != 175) return QString();
        if (Long(a, 1) == 10) return QStringLiteral("MEUBLES");
        if (Long(a, 1) == 20) return QStringLiteral("FAM5");
        const auto it = parts.find(Long(a, 1));
        return it == parts.end() ? QString() : it->second;
    });
    state_.lStep = 2;
    fake_.ClearLog();
    Finishes()->setCurrentIndex(1);
    EXPECT_EQ(fake_.Calls("Scene.ObjectModifyFinishesConfig"),
              (QStringList{"Scene.ObjectModifyFinishesConfig(7, 11, 1, 1, -1)",
                           "Scene.ObjectModifyFinishesConfig(7, 20, 1, 1, -1)"}));
}

// Without a worktop family no object is a worktop, not even those without a family.
TEST_F(WorktopsTest, NoFamilyTouchesNoObject) {
    Scene({"", "MEUBLES"});
    state_.strWorktopFamilyCode.clear();
    fake_.ClearLog();
    dovrelia::ApplyWorktopsFinish(state_);
    EXPECT_TRUE(fake_.Calls("Scene.ObjectModifyFinishesConfig").isEmpty());
}

// The models step's list shows the combo's finish; a finish with no swatch in the list says so
// and leaves the list's selection and ghosted swatch as they were.
TEST_F(WorktopsTest, NoSwatchForTheChosenFinishLeavesTheListAsItWas) {
    OnHost();
    state_.lStep = 1;
    QListWidgetItem* first = List()->item(0);
    dovrelia::SelectAndGhost(List(), first);
    delete List()->item(2);
    unexpectedPrompts_.QueueAnswer(dovrelia::Answer::Ok);
    Finishes()->setCurrentIndex(2);
    ASSERT_EQ(unexpectedPrompts_.Requests().size(), 1u);
    EXPECT_EQ(unexpectedPrompts_.Requests()[0].text, QStringLiteral("No Worktop ListItemFound"));
    EXPECT_EQ(unexpectedPrompts_.Requests()[0].buttons, dovrelia::Buttons::Ok);
    EXPECT_TRUE(first->isSelected());
    EXPECT_TRUE(dovrelia::ItemGhosted(first));
    EXPECT_FALSE(dovrelia::ItemGhosted(List()->item(1)));
}

// A swatch hit with the mouse applies nothing until the button comes up; a release without a
// hit applies nothing.
TEST_F(WorktopsTest, ASwatchClickAppliesWhenTheButtonComesUp) {
    OnHost();
    Scene({"FAM5"});
    state_.lStep = 2;
    QListWidget* list = List();
    list->resize(400, 300);
    list->doItemsLayout();
    fake_.ClearLog();
    const QPoint at = list->visualItemRect(list->item(2)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(state_.lWorktopFinish, 2);
    EXPECT_EQ(state_.bWorktopsListClicked, kTrue);
    EXPECT_EQ(Finishes()->currentIndex(), 0);
    EXPECT_TRUE(fake_.Calls("Scene.ObjectModifyFinishesConfig").isEmpty());

    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Finishes()->currentIndex(), 2);
    EXPECT_EQ(state_.bWorktopsListClicked, kFalse);
    EXPECT_EQ(fake_.Calls("Scene.ObjectModifyFinishesConfig"),
              QStringList{"Scene.ObjectModifyFinishesConfig(7, 10, 1, 2, -1)"});

    // Released again with no swatch hit: nothing.
    fake_.ClearLog();
    state_.lWorktopFinish = 0;
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Finishes()->currentIndex(), 2);
    EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
}

// A character key in the list applies the selected swatch at once; a moving key, or a key with
// no swatch selected, applies nothing.
TEST_F(WorktopsTest, ACharacterKeyAppliesTheSelectedSwatch) {
    struct Case {
        const char* name;
        int selected; // -1: none
        Qt::Key key;
        int finish; // the combo's index afterwards
    } cases[] = {
        {"letter", 2, Qt::Key_A, 2},
        {"space", 1, Qt::Key_Space, 1},
        {"no swatch selected", -1, Qt::Key_A, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnHost();
        QListWidget* list = List();
        list->clearSelection();
        if (c.selected >= 0)
            list->setCurrentItem(list->item(c.selected));
        else
            list->setCurrentItem(nullptr);
        QTest::keyClick(list, c.key);
        EXPECT_EQ(Finishes()->currentIndex(), c.finish);
        EXPECT_EQ(state_.lWorktopFinish, c.finish);
    }
}

// The combo's clicks count only while it is enabled.
TEST_F(WorktopsTest, ADisabledComboAppliesNothing) {
    OnHost();
    Scene({"FAM5"});
    Finishes()->setEnabled(false);
    fake_.ClearLog();
    Finishes()->setCurrentIndex(2);
    EXPECT_EQ(state_.lWorktopFinish, 0);
    EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
    Finishes()->setEnabled(true);
    Finishes()->setCurrentIndex(1);
    EXPECT_EQ(state_.lWorktopFinish, 1);
}

// AutoWorktops off: the finishes are offered as usual and still go to the worktops already
// there, but the reference is empty, so that laying them lays nothing.
TEST_F(WorktopsTest, AutoWorktopsOffKeepsTheFinishesButLaysNothing) {
    OnHost("Reference=PT-38\r\n", 3, false);
    panel_->SectionsClick();
    EXPECT_EQ(state_.strWorktopReference, QString());
    EXPECT_EQ(List()->count(), 3);
    Scene({"FAM5"});
    state_.lStep = 3;
    fake_.ClearLog();
    Finishes()->setCurrentIndex(1);
    ExpectInOrder({"Scene.ObjectModifyFinishesConfig(7, 10, 1, 1, -1)",
                   "Scene.EditPlaceLinearObject(7, \"PLANS\", \"\", \"1\", 1)"});
}

// A reference the catalogue lacks offers no section, leaves no reference to lay and says so
// once, naming it; the key missing looks for the read-error text.
TEST_F(WorktopsTest, AReferenceTheCatalogueLacksOffersNoSection) {
    struct Case {
        const char* key;
        const char* looked;
    } cases[] = {
        {"Reference=ABSENT\r\n", "ABSENT"},
        {"", "DOV.INI read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looked);
        dovreliatest::PromptLog& prompts = unexpectedPrompts_;
        const size_t before = prompts.Requests().size();
        prompts.QueueAnswer(dovrelia::Answer::Ok);
        fake_.ClearLog();
        OnHost(c.key, 2);
        const QString looked = QString::fromLatin1(c.looked);
        EXPECT_GE(fake_.IndexOf(
                      QStringLiteral("Catalog.TableGetLineRankFromName(7, 3, 0, 1, \"%1\", False)")
                          .arg(looked)),
                  0);
        ASSERT_EQ(prompts.Requests().size(), before + 1);
        EXPECT_TRUE(prompts.Requests().back().text.contains(looked))
            << prompts.Requests().back().text.toStdString();
        EXPECT_EQ(Sections()->count(), 0);
        EXPECT_TRUE(fake_.Calls("Catalog.TableGetClusterRankFromLineRank").isEmpty());
        EXPECT_TRUE(fake_.Calls("Catalog.FileExportFamilyFinishImage").isEmpty());
        EXPECT_EQ(List()->count(), 0);
        EXPECT_EQ(Finishes()->count(), 0);

        // No section chosen: the finish list is emptied, without another message.
        Finishes()->addItem(QStringLiteral("old"));
        dovrelia::LoadWorktopsList(state_, List(), Swatches(), Finishes(), QStringLiteral("PLANS"),
                                   QString(), Sections()->currentIndex());
        EXPECT_EQ(Finishes()->count(), 0);
        EXPECT_TRUE(Swatches().empty());
        EXPECT_EQ(state_.strWorktopReference, QString());
        EXPECT_EQ(state_.strWorktopFamilyCode, QString());
        EXPECT_EQ(prompts.Requests().size(), before + 1);

        // Looked up again: the reference to lay is emptied.
        state_.strWorktopReference = QStringLiteral("PT-38");
        prompts.QueueAnswer(dovrelia::Answer::Ok);
        dovrelia::LoadWorktopSections(state_, Sections(), QStringLiteral("PLANS"), QString());
        EXPECT_EQ(prompts.Requests().size(), before + 2);
        EXPECT_EQ(state_.strWorktopReference, QString());
        EXPECT_EQ(Sections()->count(), 0);
    }
}

// A catalogue that does not load, or a name that could lead out of the catalogues folder,
// leaves the sections list and the finish combo as they were, and the swatch list empty.
TEST_F(WorktopsTest, ACatalogueThatDoesNotLoadKeepsTheCombos) {
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"),
                     [](const Args& a) -> Value { return std::get<QString>(a[1]) != "GONE.cat"; });
    struct Case {
        const char* catalog;
        bool loadTried;
    } cases[] = {{"GONE", true}, {"..\\PLANS", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalog);
        QWidget parent;
        auto* sections = new QComboBox(&parent);
        auto* finishes = new QComboBox(&parent);
        auto* list = new QListWidget(&parent);
        sections->addItems({"A", "B"});
        sections->setCurrentIndex(1);
        finishes->addItems({"X", "Y"});
        finishes->setCurrentIndex(1);
        new QListWidgetItem(QStringLiteral("old"), list);
        std::vector<QPixmap> images(2);
        fake_.ClearLog();

        const QString catalog = QString::fromLatin1(c.catalog);
        dovrelia::LoadWorktopSections(state_, sections, catalog, QString());
        dovrelia::LoadWorktopsList(state_, list, images, finishes, catalog, QString(), 0);
        EXPECT_EQ(fake_.Calls("Catalog.FileLoad").size(), c.loadTried ? 2 : 0);
        EXPECT_EQ(fake_.Log().size(), fake_.Calls("Catalog.FileLoad").size())
            << fake_.Log().join('\n').toStdString();
        EXPECT_EQ(Texts(sections), (QStringList{"A", "B"}));
        EXPECT_EQ(sections->currentIndex(), 1);
        EXPECT_EQ(Texts(finishes), (QStringList{"X", "Y"}));
        EXPECT_EQ(finishes->currentIndex(), 1);
        EXPECT_EQ(list->count(), 0);
        EXPECT_TRUE(images.empty());
    }
}

// The swatch sizes: a key missing, empty, not a number or no positive 16-bit number takes its
// default; the image size is the list's picture size and the export's resolution.
TEST_F(WorktopsTest, SwatchSizesTakeTheirDefaultsUnlessGiven) {
    struct Case {
        const char* keys;
        int width, height, sampleWidth, sampleHeight;
    } cases[] = {
        {"", 60, 30, 200, 100},
        {"WorktopsImageWidth=80\r\nWorktopsImageHeight=40\r\nWorktopsSampleWidth=300\r\n"
         "WorktopsSampleHeight=150\r\n",
         80, 40, 300, 150},
        {"WorktopsImageWidth=\r\nWorktopsImageHeight=abc\r\nWorktopsSampleWidth=70000\r\n"
         "WorktopsSampleHeight=-5\r\n",
         60, 30, 200, 100},
        {"WorktopsImageWidth=0\r\nWorktopsImageHeight=&H20\r\n", 60, 32, 200, 100},
    };
    OnHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        WriteInstallFile("DOV.INI", kIni + "NbSections=3\r\nReference=PT-38\r\n" + c.keys);
        fake_.ClearLog();
        dovrelia::LoadWorktopsList(state_, List(), Swatches(), Finishes(), QStringLiteral("PLANS"),
                                   QString(), 0);
        EXPECT_EQ(fake_.Calls("Catalog.FileExportFamilyFinishImage").value(0),
                  Export(25, 1, c.width, c.height, c.sampleWidth, c.sampleHeight));
        EXPECT_EQ(List()->iconSize(), QSize(c.width, c.height));
        ASSERT_EQ(Swatches().size(), 3u);
        EXPECT_EQ(Swatches()[0].size(), QSize(c.width, c.height));
    }
}

// A swatch the engine did not write is an empty picture, not the swatch written before it.
TEST_F(WorktopsTest, ASwatchNotWrittenIsEmpty) {
    OnHost();
    fake_.Answer(QStringLiteral("Catalog.FileExportFamilyFinishImage"), true);
    fake_.Answer(QStringLiteral("Catalog.FileExportFamilyFinishImage"), false);
    dovrelia::LoadWorktopsList(state_, List(), Swatches(), Finishes(), QStringLiteral("PLANS"),
                               QString(), 0);
    const std::vector<QPixmap>& images = Swatches();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_FALSE(images[0].isNull());
    EXPECT_TRUE(images[1].isNull());
    EXPECT_FALSE(images[2].isNull());
    EXPECT_EQ(List()->count(), 3);
}

// The worktops with no window: the sections and finishes read from the catalogue, what the
// state keeps of them, and what a new finish asks of the scene in each step.
class WorktopsPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        AnswerAsTheWorktopsCatalogue(fake_);
        WriteInstallFile("DOV.INI", "[Worktops]\r\nCatalogFileName=PLANS\r\nCatalogPassword=\r\n"
                                    "Reference=PT-38\r\nWorktopsImageWidth=40\r\n");
        state_.lNbSections = 3;
        state_.lWorktopSectionRank = kSection;
        state_.strWorktopsCatalog = QStringLiteral("PLANS");
        fake_.ClearLog();
    }
    void FailLoads() {
        fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"),
                         [](const Args&) { return Value(false); });
    }
    QString SwatchFile() const { return QDir(state_.sessionImageFolder).filePath("finish.jpg"); }
};

// The sections from the configured article's section on, as many as NbSections says (none for
// none); the worktop's block and section ranks noted.
TEST_F(WorktopsPresenterTest, SectionsAreReadFromTheArticlesSection) {
    for (const int32_t count : {3, 1, 0}) {
        SCOPED_TRACE(count);
        state_.lNbSections = count;
        fake_.ClearLog();
        const dovrelia::WorktopSections sections =
            dovrelia::ReadWorktopSections(state_, QStringLiteral("PLANS"), QStringLiteral("pw"));
        EXPECT_TRUE(sections.loaded);
        EXPECT_TRUE(sections.warning.isEmpty());
        EXPECT_EQ(sections.names,
                  QStringList({"Section 5", "Section 6", "Section 7"}).mid(0, count));
        EXPECT_EQ(state_.lWorktopBlockRank, kBlock);
        EXPECT_EQ(state_.lWorktopSectionRank, kSection);
        QStringList expected = {R"(Catalog.FileLoad(7, "PLANS.cat", "pw"))",
                                R"(Catalog.TableGetLineRankFromName(7, 3, 0, 1, "PT-38", False))",
                                "Catalog.TableGetClusterRankFromLineRank(7, 3, 412)",
                                "Catalog.TableGetClusterRankFromLineRank(7, 2, 41)"};
        for (int i = 0; i < count; ++i)
            expected << QStringLiteral("Catalog.TableGetLineInfo(7, 1, 0, %1, 2)").arg(5 + i);
        EXPECT_EQ(fake_.Log(), expected);
    }
}

// A reference the catalogue lacks offers no section, empties the worktop's ranks, reference
// and family, and gives the warning; a catalogue that does not load (or a name leading out of
// the catalogues folder) reads and changes nothing.
TEST_F(WorktopsPresenterTest, AMissingArticleOrCatalogueOffersNoSection) {
    state_.lWorktopBlockRank = 9;
    state_.strWorktopReference = QStringLiteral("REF");
    state_.strWorktopFamilyCode = QStringLiteral("FAM");
    WriteInstallFile("DOV.INI", "[Worktops]\r\nReference=PT-99\r\n");
    dovrelia::WorktopSections sections =
        dovrelia::ReadWorktopSections(state_, QStringLiteral("PLANS"), QString());
    EXPECT_TRUE(sections.loaded);
    EXPECT_TRUE(sections.names.isEmpty());
    EXPECT_EQ(sections.warning,
              QStringLiteral("Plan de travail \"PT-99\" introuvable dans le catalogue PLANS"));
    EXPECT_EQ(state_.lWorktopBlockRank, 0);
    EXPECT_EQ(state_.lWorktopSectionRank, 0);
    EXPECT_TRUE(state_.strWorktopReference.isEmpty());
    EXPECT_TRUE(state_.strWorktopFamilyCode.isEmpty());
    EXPECT_TRUE(fake_.Calls("Catalog.TableGetLineInfo").isEmpty());

    state_.lWorktopBlockRank = 9;
    for (const char* name : {"..\\PLANS", "a/PLANS", ""}) {
        fake_.ClearLog();
        sections = dovrelia::ReadWorktopSections(state_, QString::fromLatin1(name), QString());
        EXPECT_FALSE(sections.loaded) << name;
        EXPECT_TRUE(fake_.Log().isEmpty()) << name;
    }
    FailLoads();
    fake_.ClearLog();
    sections = dovrelia::ReadWorktopSections(state_, QStringLiteral("PLANS"), QString());
    EXPECT_FALSE(sections.loaded);
    EXPECT_TRUE(sections.warning.isEmpty());
    EXPECT_EQ(fake_.Log().size(), 1);
    EXPECT_EQ(state_.lWorktopBlockRank, 9);
}

// A section's finishes: the reference of its first block's first article (kept only when the
// worktops are laid automatically), the block's family, and each finish of the family's first
// type with its swatch, written afresh at the swatch sizes of DOV.INI.
TEST_F(WorktopsPresenterTest, ASectionsFinishesAndSwatches) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic);
        state_.bAutoWorktops = automatic ? kTrue : kFalse;
        fake_.ClearLog();
        const dovrelia::WorktopFinishes read =
            dovrelia::ReadWorktopFinishes(state_, QStringLiteral("PLANS"), QString(), 1);
        EXPECT_TRUE(read.loaded);
        EXPECT_EQ(read.iconSize, QSize(40, 30));
        EXPECT_EQ(read.names,
                  QStringList({"Finish 26.1", "Finish 26.2", "Finish 26.3", "Finish 26.4"}));
        ASSERT_EQ(read.swatches.size(), 4u);
        for (const QPixmap& swatch : read.swatches)
            EXPECT_EQ(swatch.size(), QSize(40, 30));
        EXPECT_EQ(state_.strWorktopReference, automatic ? QStringLiteral("REF1106") : QString());
        EXPECT_EQ(state_.strWorktopFamilyCode, QStringLiteral("FAM6"));
        QStringList expected = {"Catalog.TableGetFirstLineRankFromClusterRank(7, 2, 6)",
                                "Catalog.TableGetFirstLineRankFromClusterRank(7, 3, 106)",
                                "Catalog.TableGetLineInfo(7, 3, 0, 1106, 1)",
                                "Catalog.TableGetLineInfo(7, 2, 0, 106, 8)",
                                "Catalog.TableGetLineInfo(7, 11, 0, 6, 1)",
                                "Catalog.TableGetFirstLineRankFromClusterRank(7, 18, 6)",
                                "Catalog.TableGetLinesNb(7, 12, 26)"};
        for (int i = 1; i <= 4; ++i)
            expected << QStringLiteral("Catalog.TableGetLineInfo(7, 12, 26, %1, 4)").arg(i)
                     << QStringLiteral("Catalog.FileExportFamilyFinishImage(7, 26, %1, 1, 200, "
                                       "100, \"%2\", 40, 30, 75, 2)")
                            .arg(i)
                            .arg(SwatchFile());
        ExpectInOrder(expected);
    }
}

// No section empties the reference and family and reads no finish; a catalogue that does not
// load reads nothing and keeps them, the swatch size still given.
TEST_F(WorktopsPresenterTest, NoSectionOrNoCatalogueReadsNoFinish) {
    state_.strWorktopReference = QStringLiteral("REF");
    state_.strWorktopFamilyCode = QStringLiteral("FAM");
    FailLoads();
    dovrelia::WorktopFinishes read =
        dovrelia::ReadWorktopFinishes(state_, QStringLiteral("PLANS"), QString(), 0);
    EXPECT_FALSE(read.loaded);
    EXPECT_EQ(read.iconSize, QSize(40, 30));
    EXPECT_EQ(fake_.Log().size(), 1);
    EXPECT_EQ(state_.strWorktopReference, QStringLiteral("REF"));

    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"), [](const Args&) { return Value(true); });
    fake_.ClearLog();
    read = dovrelia::ReadWorktopFinishes(state_, QStringLiteral("PLANS"), QString(), -1);
    EXPECT_TRUE(read.loaded);
    EXPECT_TRUE(read.names.isEmpty());
    EXPECT_TRUE(read.swatches.empty());
    EXPECT_EQ(fake_.Log().size(), 1);
    EXPECT_TRUE(state_.strWorktopReference.isEmpty());
    EXPECT_TRUE(state_.strWorktopFamilyCode.isEmpty());
}

// The finish goes to the worktop family's objects in every step; the room step has the list
// follow, the perspective step lays the worktops again and refreshes the view.
TEST_F(WorktopsPresenterTest, ANewFinishFollowsTheStep) {
    fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectsNb"),
                     [](const Args&) -> Value { return 2; });
    fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectId"),
                     [](const Args& a) -> Value { return 10 * Long(a, 1); });
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [](const Args& a) -> Value {
        return Long(a, 1) == 20 ? QStringLiteral("FAM5") : QStringLiteral("MEUBLES");
    });
    state_.strWorktopFamilyCode = QStringLiteral("FAM5");
    state_.strWorktopReference = QStringLiteral("REF1105");
    state_.lWorktopFinish = 2;
    const QString place = R"(Scene.EditPlaceLinearObject(7, "PLANS", "REF1105", "2", 1))";
    struct Case {
        int32_t step;
        bool list, refresh;
    } const cases[] = {{0, false, false}, {1, true, false}, {2, false, false}, {3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        state_.lStep = c.step;
        fake_.ClearLog();
        const dovrelia::WorktopFinishFollowUp follow = dovrelia::FollowWorktopFinish(state_);
        EXPECT_EQ(follow.updateList, c.list);
        EXPECT_EQ(follow.refresh, c.refresh);
        EXPECT_EQ(fake_.Calls("Scene.ObjectModifyFinishesConfig"),
                  QStringList{"Scene.ObjectModifyFinishesConfig(7, 20, 1, 2, -1)"});
        EXPECT_EQ(fake_.Calls("Scene.EditPlaceLinearObject"),
                  c.refresh ? QStringList{place} : QStringList());
        if (c.refresh) {
            EXPECT_EQ(fake_.Log().last(), place);
        }
    }
}

} // namespace
