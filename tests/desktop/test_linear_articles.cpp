// The linear articles on the recording fake: the catalogue loaded, every automatic run removed,
// each run's block looked up by the furniture's model and front colour, its first article's
// reference split into the article and its finishes and laid with its box's value; and the
// boxes' clicks, which lay the set again only where the perspective shows it. The laying itself
// is tested without a window too, its boxes given as values.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/linear_articles.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <map>

using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::LinearArticle;
using dovrelia::LinearBoxes;
using dovrelia::MainForm;
using dovrelia::Value;

namespace {

const char* const kBoxes[] = {"CheckCornice", "CheckPelmet", "CheckPlinth"};

// The furniture panel's three boxes, ticked as the window makes them, bound to the set on a
// stand-in of the window.
struct LinearOnAHost {
    explicit LinearOnAHost(dovrelia::DesktopState& state) : host(state) {
        for (QCheckBox*& box : boxes) {
            box = new QCheckBox(&panel);
            box->setChecked(true);
        }
        linear = std::make_unique<dovrelia::LinearArticles>(host, boxes);
        host.Hear(*linear);
    }

    dovreliatest::RecordingPanelHost host;
    QWidget panel;
    dovrelia::LinearArticles::Boxes3 boxes{};
    std::unique_ptr<dovrelia::LinearArticles> linear;
};

class LinearArticlesTest : public dovreliatest::FormFixture {
  protected:
    void TearDown() override {
        onHost_.reset();
        FormFixture::TearDown();
    }
    // The boxes in the placing step's plan, the furniture in model 2 and front colour 0, the
    // cabinets catalogue DEMO with the empty stored password of the installation; the blocks
    // table knows the codes of `ranks`, and the articles table gives the first article of each
    // block from `references`. Each refresh of the work space notes how much of the log came
    // before it.
    void Open() {
        onHost_ = std::make_unique<LinearOnAHost>(state_);
        onHost_->host.onWorkSpaceRefresh = [this] { refreshedAfter_ << fake_.Log().size(); };
        state_.strCabinetsPassword = QString();
        state_.lStep = 2;
        state_.lViewKind = 0;
        state_.lModelRank = 2;
        state_.lFrontColourRank = 0;
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineRankFromCode"),
                         [this](const std::vector<Value>& args) {
                             const auto it = ranks_.find(std::get<QString>(args[4]));
                             return Value(int32_t(it == ranks_.end() ? -1 : it->second));
                         });
        fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineInfo"),
                         [this](const std::vector<Value>& args) {
                             const auto it = references_.find(std::get<int32_t>(args[2]));
                             return Value(it == references_.end() ? QString() : it->second);
                         });
        fake_.ClearLog();
    }
    QCheckBox* Box(const char* name) const {
        for (size_t rank = 0; rank < std::size(kBoxes); ++rank)
            if (QLatin1String(kBoxes[rank]) == QLatin1String(name)) return onHost_->boxes[rank];
        ADD_FAILURE() << "no box " << name;
        return nullptr;
    }
    void Generate(const QString& catalog, const QString& password) {
        onHost_->linear->Generate(catalog, password);
    }
    // Every run found, each block with a first article of its own.
    void AllRunsFound() {
        ranks_ = {{"CO2-0", 11}, {"CL2-0", 12}, {"PL2-0", 13}, {"MB2-0", 14}, {"MP2-0", 15}};
        references_ = {
            {11, "#CORN_1,2"}, {12, "#CACHE_3"}, {13, "#PLI_4"}, {14, "#CHANT_5"}, {15, "#MOUL_6"}};
    }
    QStringList Placings() const {
        return fake_.Calls(QStringLiteral("Scene.EditPlaceLinearObject"));
    }

    std::unique_ptr<LinearOnAHost> onHost_;
    QList<qsizetype> refreshedAfter_;
    std::map<QString, int32_t> ranks_;
    std::map<int32_t, QString> references_;
};

// The same catalogue answers with no window at all: the state alone, in the perspective of the
// placing step, every run found.
class LinearArticlesPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        state_.lStep = 3;
        state_.lViewKind = 4;
        state_.lModelRank = 2;
        state_.lFrontColourRank = 0;
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        fake_.AnswerWith(
            QStringLiteral("Catalog.TableGetLineRankFromCode"), [](const std::vector<Value>& args) {
                static const std::map<QString, int32_t> ranks = {
                    {"CO2-0", 11}, {"CL2-0", 12}, {"PL2-0", 13}, {"MB2-0", 14}, {"MP2-0", 15}};
                const auto it = ranks.find(std::get<QString>(args[4]));
                return Value(int32_t(it == ranks.end() ? -1 : it->second));
            });
        fake_.AnswerWith(
            QStringLiteral("Catalog.TableGetLineInfo"), [](const std::vector<Value>& args) {
                static const std::map<int32_t, QString> references = {{11, "#CORN_1,2"},
                                                                      {12, "#CACHE_3"},
                                                                      {13, "#PLI_4"},
                                                                      {14, "#CHANT_5"},
                                                                      {15, "#MOUL_6"}};
                const auto it = references.find(std::get<int32_t>(args[2]));
                return Value(it == references.end() ? QString() : it->second);
            });
        fake_.ClearLog();
    }
    QStringList Placings() const {
        return fake_.Calls(QStringLiteral("Scene.EditPlaceLinearObject"));
    }
    // The placings of a whole laying from DEMO with the three boxes' place values.
    static QStringList Expected(int co, int cl, int pl) {
        const QString line =
            QStringLiteral(R"(Scene.EditPlaceLinearObject(7, "DEMO", "%1", "%2", %3))");
        return {line.arg("CORN", "1,2").arg(co), line.arg("CACHE", "3").arg(cl),
                line.arg("PLI", "4").arg(pl), line.arg("CHANT", "5").arg(1),
                line.arg("MOUL", "6").arg(1)};
    }
};

TEST(LinearReferenceSplit, TakesTheReferenceAfterTheMarkerAndTheFinishesAfterItsUnderscore) {
    struct Case {
        const char* first;
        const char* reference;
        const char* finishes;
    } const cases[] = {
        {"#REF_1,2", "REF", "1,2"},
        // The reference may hold one "_": the finishes follow the one that ends it.
        {"#REF_A_1,2", "REF_A", "1,2"},
        {"#CORN240_0", "CORN240", "0"},
        {"#REF_A_B_1", "REF_A", "B_1"},
        // No "_": the reference without its marker, no finishes.
        {"#REF", "REF", ""},
        {"#REF_", "REF", ""},
        {"#", "", ""},
        {"#_1,2", "", "1,2"},
        {"_", "", ""},
        {"", "", ""},
        {"#Café_0", "Café", "0"},
    };
    for (const Case& c : cases) {
        const LinearArticle a = dovrelia::SplitLinearReference(QString::fromUtf8(c.first));
        EXPECT_EQ(a.reference, QString::fromUtf8(c.reference)) << c.first;
        EXPECT_EQ(a.finishes, QString::fromUtf8(c.finishes)) << c.first;
    }
}

TEST(LinearRunCode, JoinsThePrefixTheModelAndTheFrontColour) {
    EXPECT_EQ(dovrelia::LinearRunCode(QStringLiteral("CO"), 3, 12), QStringLiteral("CO3-12"));
    EXPECT_EQ(dovrelia::LinearRunCode(QStringLiteral("MP"), 0, 0), QStringLiteral("MP0-0"));
}

// The whole call, line by line: load, remove, then each run looked up from line 1, its first
// article read and laid; the boxes all ticked, as at start.
// Over the pieces standing: the engine keeps those lying as they would be laid. No piece of
// another run stands, so nothing is removed first.
TEST_F(LinearArticlesTest, LaysEveryRunInOrderOverThePiecesStanding) {
    Open();
    AllRunsFound();
    for (const char* name : kBoxes)
        ASSERT_TRUE(Box(name)->isChecked()) << name << " is ticked at start";
    Generate(QStringLiteral("DEMO"), QStringLiteral("pw"));
    const QStringList expected = {
        R"(Catalog.FileLoad(7, "DEMO.cat", "pw"))",
        R"(Catalog.TableGetLineRankFromCode(7, 2, 0, 1, "CO2-0", False))",
        R"(Catalog.TableGetLineInfo(7, 3, 11, 1, 1))",
        R"(Catalog.TableGetLineRankFromCode(7, 2, 0, 1, "CL2-0", False))",
        R"(Catalog.TableGetLineInfo(7, 3, 12, 1, 1))",
        R"(Catalog.TableGetLineRankFromCode(7, 2, 0, 1, "PL2-0", False))",
        R"(Catalog.TableGetLineInfo(7, 3, 13, 1, 1))",
        R"(Catalog.TableGetLineRankFromCode(7, 2, 0, 1, "MB2-0", False))",
        R"(Catalog.TableGetLineInfo(7, 3, 14, 1, 1))",
        R"(Catalog.TableGetLineRankFromCode(7, 2, 0, 1, "MP2-0", False))",
        R"(Catalog.TableGetLineInfo(7, 3, 15, 1, 1))",
        R"(Scene.EditPlaceLinearObject(7, "DEMO", "CORN", "1,2", 1))",
        R"(Scene.EditPlaceLinearObject(7, "DEMO", "CACHE", "3", 1))",
        R"(Scene.EditPlaceLinearObject(7, "DEMO", "PLI", "4", 1))",
        R"(Scene.EditPlaceLinearObject(7, "DEMO", "CHANT", "5", 1))",
        R"(Scene.EditPlaceLinearObject(7, "DEMO", "MOUL", "6", 1))",
        R"(Scene.SceneGetObjectsNb(7))",
    };
    EXPECT_EQ(fake_.Log(), expected);
}

// The cornice's first article decides what is laid; the other runs are not found.
TEST_F(LinearArticlesTest, TheFirstArticleGivesTheReferenceAndTheFinishesOrSkipsTheRun) {
    struct Case {
        const char* first;
        const char* placing; // the cornice's placing line, empty when the run is skipped
    } const cases[] = {
        {"#REF_1,2", R"(Scene.EditPlaceLinearObject(7, "DEMO", "REF", "1,2", 1))"},
        {"#REF_A_1,2", R"(Scene.EditPlaceLinearObject(7, "DEMO", "REF_A", "1,2", 1))"},
        {"#REF", R"(Scene.EditPlaceLinearObject(7, "DEMO", "REF", "", 1))"},
        // Nothing to lay: no call that would remove the other runs.
        {"", ""},
        {"#", ""},
        {"#_0", ""},
    };
    Open();
    for (const Case& c : cases) {
        ranks_ = {{"CO2-0", 11}};
        references_ = {{11, QString::fromUtf8(c.first)}};
        fake_.ClearLog();
        Generate(QStringLiteral("DEMO"), QString());
        QStringList expected;
        if (*c.placing) expected << QString::fromUtf8(c.placing);
        EXPECT_EQ(Placings(), expected) << c.first;
        // Every run is still looked up.
        EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.TableGetLineRankFromCode")).size(), 5)
            << c.first;
    }
}

// A block that is not found (rank 0 or -1) is skipped without reading its article; the runs
// after it are still laid.
TEST_F(LinearArticlesTest, ARunWhoseBlockIsNotFoundIsSkipped) {
    Open();
    AllRunsFound();
    ranks_[QStringLiteral("CO2-0")] = 0;
    ranks_.erase(QStringLiteral("PL2-0"));
    Generate(QStringLiteral("DEMO"), QString());
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.TableGetLineInfo")),
              QStringList({"Catalog.TableGetLineInfo(7, 3, 12, 1, 1)",
                           "Catalog.TableGetLineInfo(7, 3, 14, 1, 1)",
                           "Catalog.TableGetLineInfo(7, 3, 15, 1, 1)"}));
    EXPECT_EQ(Placings(),
              QStringList({R"(Scene.EditPlaceLinearObject(7, "DEMO", "CACHE", "3", 1))",
                           R"(Scene.EditPlaceLinearObject(7, "DEMO", "CHANT", "5", 1))",
                           R"(Scene.EditPlaceLinearObject(7, "DEMO", "MOUL", "6", 1))"}));
}

// A linear piece standing that none of the runs laid lays (a run the model now has no block
// for, laid under another model) takes every automatic run but the worktops' away, and the
// runs are laid anew; pieces of the runs laid, and other objects, take nothing away.
TEST_F(LinearArticlesTest, APieceOfARunNoLongerLaidRemovesTheRunsAndLaysThemAnew) {
    Open();
    AllRunsFound();
    ranks_.erase(QStringLiteral("PL2-0"));
    struct Standing {
        int32_t kind;
        const char* reference;
    };
    std::vector<Standing> standing;
    fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectsNb"),
                     [&](const std::vector<Value>&) { return Value(int32_t(standing.size())); });
    fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectId"), [](const std::vector<Value>& args) {
        return Value(int32_t(100 + std::get<int32_t>(args[1])));
    });
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [&](const std::vector<Value>& args) {
        const size_t rank = size_t(std::get<int32_t>(args[1]) - 101);
        if (rank >= standing.size()) return Value(QString());
        return Value(std::get<int32_t>(args[2]) == dovrelia::kInfoType
                         ? QString::number(standing[rank].kind)
                         : QString::fromLatin1(standing[rank].reference) + QStringLiteral("  "));
    });
    const QString line =
        QStringLiteral(R"(Scene.EditPlaceLinearObject(7, "DEMO", "%1", "%2", %3))");
    const QStringList laid = {line.arg("CORN", "1,2").arg(1), line.arg("CACHE", "3").arg(1),
                              line.arg("CHANT", "5").arg(1), line.arg("MOUL", "6").arg(1)};
    struct Case {
        const char* what;
        std::vector<Standing> standing;
        bool anew;
    } const cases[] = {
        {"the runs' own pieces, a unit, a worktop",
         {{dovrelia::kTypeLinear, "CORN"},
          {0, "PLI"},
          {dovrelia::kTypePlanArticle, "PT120"},
          {dovrelia::kTypeLinear, "MOUL"}},
         false},
        {"a plinth of the run no longer found",
         {{dovrelia::kTypeLinear, "CORN"}, {dovrelia::kTypeLinear, "PLI"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        standing = c.standing;
        fake_.ClearLog();
        Generate(QStringLiteral("DEMO"), QString());
        QStringList expected = laid;
        if (c.anew)
            expected << QStringLiteral(R"(Scene.EditPlaceLinearObject(7, "DEMO", "", "", 0))")
                     << laid;
        EXPECT_EQ(Placings(), expected);
    }
}

// A clear box gives its run Place 0 (which only removes that run); the two runs without a box
// are always laid.
TEST_F(LinearArticlesTest, EachBoxGivesItsRunsPlaceValue) {
    struct Case {
        bool cornice, pelmet, plinth;
        int co, cl, pl;
    } const cases[] = {
        {true, false, true, 1, 0, 1},
        {false, true, true, 0, 1, 1},
        {true, true, false, 1, 1, 0},
        {false, false, false, 0, 0, 0},
    };
    Open();
    AllRunsFound();
    for (const Case& c : cases) {
        Box("CheckCornice")->setChecked(c.cornice);
        Box("CheckPelmet")->setChecked(c.pelmet);
        Box("CheckPlinth")->setChecked(c.plinth);
        fake_.ClearLog();
        Generate(QStringLiteral("DEMO"), QString());
        const QString line =
            QStringLiteral(R"(Scene.EditPlaceLinearObject(7, "DEMO", "%1", "%2", %3))");
        EXPECT_EQ(Placings(),
                  QStringList({line.arg("CORN", "1,2").arg(c.co), line.arg("CACHE", "3").arg(c.cl),
                               line.arg("PLI", "4").arg(c.pl), line.arg("CHANT", "5").arg(1),
                               line.arg("MOUL", "6").arg(1)}))
            << c.cornice << c.pelmet << c.plinth;
    }
}

// The block codes follow the furniture's model and front colour at the time of the call.
TEST_F(LinearArticlesTest, TheCodesFollowTheModelAndFrontColour) {
    Open();
    state_.lModelRank = 0;
    state_.lFrontColourRank = 12;
    Generate(QStringLiteral("DEMO"), QString());
    QStringList codes;
    for (const char* prefix : {"CO", "CL", "PL", "MB", "MP"})
        codes << QStringLiteral(R"(Catalog.TableGetLineRankFromCode(7, 2, 0, 1, "%1", False))")
                     .arg(QString::fromLatin1(prefix) + QStringLiteral("0-12"));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.TableGetLineRankFromCode")), codes);
}

// A catalogue that does not load leaves the scene alone; a name that could lead out of the
// catalogues folder is not even opened.
TEST_F(LinearArticlesTest, ACatalogueThatDoesNotLoadLaysAndRemovesNothing) {
    Open();
    AllRunsFound();
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"),
                     [](const std::vector<Value>&) { return Value(false); });
    Generate(QStringLiteral("DEMO"), QStringLiteral("pw"));
    EXPECT_EQ(fake_.Log(), QStringList({R"(Catalog.FileLoad(7, "DEMO.cat", "pw"))"}));

    for (const char* name : {"", "..\\DEMO", "sub/DEMO", "C:DEMO"}) {
        fake_.ClearLog();
        Generate(QString::fromLatin1(name), QString());
        EXPECT_TRUE(fake_.Log().isEmpty()) << name;
    }
}

// A box clicked where the linear articles do not show only changes the box; the next laying
// takes its value.
TEST_F(LinearArticlesTest, AClickInThePlanLaysNothingAndTheNextLayingTakesTheBox) {
    Open();
    AllRunsFound();
    for (const int32_t viewKind : {0, 1, 2, 3, 5, -1}) {
        state_.lViewKind = viewKind;
        for (const char* name : kBoxes) {
            Box(name)->setChecked(!Box(name)->isChecked());
            EXPECT_TRUE(fake_.Log().isEmpty()) << name << " in view kind " << viewKind;
        }
    }
    // Each box was turned six times: back where it started.
    Box("CheckPelmet")->setChecked(false);
    EXPECT_TRUE(fake_.Log().isEmpty());
    Generate(QStringLiteral("DEMO"), QString());
    EXPECT_GE(fake_.IndexOf(R"(Scene.EditPlaceLinearObject(7, "DEMO", "CACHE", "3", 0))"), 0)
        << fake_.Log().join('\n').toStdString();
}

// In the perspective each box's click lays the set again with the box's new value, from the
// cabinets catalogue and its decoded password, then refreshes the view once.
TEST_F(LinearArticlesTest, AClickInThePerspectiveLaysTheSetAgainAndRefreshesOnce) {
    Open();
    AllRunsFound();
    state_.lStep = 3;
    state_.lViewKind = 4;
    const QString password =
        dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword).value_or("?");
    struct Case {
        const char* box;
        const char* placing;
    } const cases[] = {
        {"CheckCornice", R"(Scene.EditPlaceLinearObject(7, "DEMO", "CORN", "1,2", 0))"},
        {"CheckPelmet", R"(Scene.EditPlaceLinearObject(7, "DEMO", "CACHE", "3", 0))"},
        {"CheckPlinth", R"(Scene.EditPlaceLinearObject(7, "DEMO", "PLI", "4", 0))"},
    };
    for (const Case& c : cases) {
        fake_.ClearLog();
        refreshedAfter_.clear();
        Box(c.box)->setChecked(false);
        ExpectInOrder({QStringLiteral(R"(Catalog.FileLoad(7, "DEMO.cat", "%1"))").arg(password),
                       c.placing, R"(Scene.EditPlaceLinearObject(7, "DEMO", "MOUL", "6", 1))"});
        ASSERT_EQ(refreshedAfter_.size(), 1) << c.box;
        EXPECT_GT(refreshedAfter_[0],
                  fake_.IndexOf(R"(Scene.EditPlaceLinearObject(7, "DEMO", "MOUL", "6", 1))"))
            << "the view is refreshed after the laying";
        // Setting the box to what it already is runs nothing.
        fake_.ClearLog();
        Box(c.box)->setChecked(false);
        EXPECT_TRUE(fake_.Log().isEmpty()) << c.box;
    }
}

// A stored password that does not decode opens nothing; the view is still refreshed.
TEST_F(LinearArticlesTest, AClickWithAPasswordThatDoesNotDecodeOpensNothing) {
    Open();
    AllRunsFound();
    state_.lStep = 3;
    state_.lViewKind = 4;
    state_.strCabinetsPassword = QStringLiteral("not.a.stored.form");
    ASSERT_FALSE(dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword).has_value());
    Box("CheckPlinth")->setChecked(false);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Catalog.FileLoad")).isEmpty());
    EXPECT_TRUE(Placings().isEmpty());
    EXPECT_EQ(refreshedAfter_.size(), 1);
}

// The window's own boxes: ticked at start, and bound to the set, whose click in the
// perspective shows the perspective again.
class LinearArticlesWindowTest : public dovreliatest::MainWindowFixture {};

TEST_F(LinearArticlesWindowTest, TheBoxesStartTickedAndAClickInThePerspectiveShowsItAgain) {
    MainForm& window = OpenWindow(dovreliatest::kWindowIni);
    auto box = [&window](const char* name) {
        return qobject_cast<QCheckBox*>(window.Widget(QString::fromLatin1(name)));
    };
    for (const char* name : kBoxes) {
        ASSERT_NE(box(name), nullptr) << name;
        EXPECT_TRUE(box(name)->isChecked()) << name << " is ticked at start";
    }
    state_.lStep = 3;
    state_.lViewKind = 4;
    state_.strCabinetsCatalog = QStringLiteral("DEMO");
    fake_.ClearLog();
    box("CheckPlinth")->setChecked(false);
    const QStringList exports = fake_.Calls(QStringLiteral("Scene.FileExportImage"));
    ASSERT_EQ(exports.size(), 1);
    EXPECT_TRUE(exports[0].contains(QStringLiteral("PERS.JPG"))) << exports[0].toStdString();
}

// Each box value decides its own run alone; the two runs without a box are always laid.
TEST_F(LinearArticlesPresenterTest, EachBoxValueGivesItsRunsPlaceValue) {
    struct Case {
        LinearBoxes boxes;
        int co, cl, pl;
    } const cases[] = {
        {{true, true, true}, 1, 1, 1},    {{true, false, true}, 1, 0, 1},
        {{false, true, true}, 0, 1, 1},   {{true, true, false}, 1, 1, 0},
        {{false, false, false}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        fake_.ClearLog();
        dovrelia::LayLinearArticles(state_, QStringLiteral("DEMO"), QStringLiteral("pw"), c.boxes);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")),
                  QStringList({R"(Catalog.FileLoad(7, "DEMO.cat", "pw"))"}));
        EXPECT_EQ(Placings(), Expected(c.co, c.cl, c.pl)) << c.boxes[0] << c.boxes[1] << c.boxes[2];
    }
}

// A catalogue that does not load, or a name that could lead out of the catalogues folder,
// leaves the scene alone; so does a state without the automation objects.
TEST_F(LinearArticlesPresenterTest, NothingIsRemovedWhenTheCatalogueDoesNotOpen) {
    const LinearBoxes all{true, true, true};
    for (const char* name : {"", "..\\DEMO", "sub/DEMO", "C:DEMO"}) {
        fake_.ClearLog();
        dovrelia::LayLinearArticles(state_, QString::fromLatin1(name), QString(), all);
        EXPECT_TRUE(fake_.Log().isEmpty()) << name;
    }
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"),
                     [](const std::vector<Value>&) { return Value(false); });
    dovrelia::LayLinearArticles(state_, QStringLiteral("DEMO"), QString(), all);
    EXPECT_TRUE(Placings().isEmpty());

    dovrelia::DesktopState bare;
    dovrelia::LayLinearArticles(bare, QStringLiteral("DEMO"), QString(), all);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")).size(), 1);
}

// Only the perspective and photo view (view kind 4) show the linear articles.
TEST_F(LinearArticlesPresenterTest, TheArticlesShowInThePerspectiveOnly) {
    for (const int32_t viewKind : {-1, 0, 1, 2, 3, 4, 5}) {
        state_.lViewKind = viewKind;
        EXPECT_EQ(dovrelia::LinearArticlesShown(state_), viewKind == 4) << viewKind;
    }
}

// Laying again takes the cabinets catalogue and its decoded stored password; a stored form that
// does not decode opens nothing.
TEST_F(LinearArticlesPresenterTest, RelayingOpensTheCabinetsCatalogueWithItsDecodedPassword) {
    const QString password =
        dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword).value_or("?");
    dovrelia::RelayLinearArticles(state_, {true, false, true});
    EXPECT_EQ(
        fake_.Calls(QStringLiteral("Catalog.FileLoad")),
        QStringList({QStringLiteral(R"(Catalog.FileLoad(7, "DEMO.cat", "%1"))").arg(password)}));
    EXPECT_EQ(Placings(), Expected(1, 0, 1));

    fake_.ClearLog();
    state_.strCabinetsPassword = QStringLiteral("not.a.stored.form");
    ASSERT_FALSE(dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword).has_value());
    dovrelia::RelayLinearArticles(state_, {true, true, true});
    EXPECT_TRUE(fake_.Log().isEmpty());
}

} // namespace
