// The linear articles on the demo installation through the real automation library: the runs
// the cabinets catalogue names for every model and front colour, and the set the engine lays
// along a kitchen of base and wall units, switched by the furniture panel's boxes.
#include "desktop/app/main_form.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/linear_articles.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QCheckBox>
#include <QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

using dovrelia::kInfoPosX;
using dovrelia::kInfoPosY;

constexpr int32_t kInfoReference = 8;

class LinearArticlesOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        Open();
    }
    auto& Scene() { return client_.Scene(); }
    int32_t Sid() const { return state_.lSessionId; }
    QString Info(int32_t id, int32_t info) { return Scene().ObjectGetInfo(Sid(), id, info); }
    QCheckBox* Box(const char* name) {
        return qobject_cast<QCheckBox*>(window_->Widget(QString::fromLatin1(name)));
    }

    // An article of DEMO placed on the plan, then put by its position as the object panel puts
    // it: turned to face the room in front of the template's wall (along y = 1500, the room
    // below it), its plan footprint from (x, y) on, at its block's altitude.
    int32_t Place(const char* reference, int32_t width, int32_t depth, int32_t height, int32_t x,
                  int32_t y, int32_t altitude, int32_t altitudeType = 0) {
        const int32_t id = Scene().EditPlaceObjectPixel(
            Sid(), QStringLiteral("DEMO"), QString::fromLatin1(reference), 0, width, depth, height,
            state_.iWorkSpaceWidth, state_.iWorkSpaceHeight, state_.iWorkSpaceWidth / 2,
            state_.iWorkSpaceHeight / 2, altitude, altitudeType, 180.0, 0, 0, 0);
        EXPECT_GT(id, 0) << reference;
        if (id <= 0) return id;
        // Turned round, its own origin (the back's left end) is the footprint's far corner.
        Scene().ObjectSetInfo(Sid(), id, QString::number(x + width), kInfoPosX);
        Scene().ObjectSetInfo(Sid(), id, QString::number(y + depth), kInfoPosY);
        return id;
    }

    // The live objects of a type (6 linear articles, 5 worktop pieces), counted by reference.
    std::map<QString, int> Linears(const char* type = "6") {
        std::map<QString, int> out;
        const int32_t n = Scene().SceneGetObjectsNb(Sid());
        for (int32_t r = 1; r <= n; ++r) {
            const int32_t id = Scene().SceneGetObjectId(Sid(), r);
            if (Info(id, dovrelia::kInfoType) == QLatin1String(type))
                ++out[Info(id, kInfoReference)];
        }
        return out;
    }
    QString Password() {
        return dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword).value_or("");
    }
    void Generate() { window_->Linear().Generate(state_.strCabinetsCatalog, Password()); }
};

// For every model and front colour the furniture can take, the demo's cabinets catalogue gives
// the cornice, pelmet, plinth and worktop edge runs a first article that splits into a linear
// article of the catalogue and the front colour as its finish, and no fifth run.
TEST_F(LinearArticlesOnDemo, EveryRunOfEveryModelAndColourNamesALinearArticle) {
    auto& catalog = client_.Catalog();
    ASSERT_TRUE(
        catalog.FileLoad(Sid(), dovrelia::CatalogFileName(state_.strCabinetsCatalog), Password()));
    const char* const articles[] = {"CORN240", "CACHEL240", "PLI240", "CHANT240"};
    const char* const prefixes[] = {"CO", "CL", "PL", "MB"};
    for (int32_t m = 0; m < 3; ++m)
        for (int32_t f = 0; f < 3; ++f) {
            for (size_t run = 0; run < std::size(prefixes); ++run) {
                const QString code =
                    dovrelia::LinearRunCode(QString::fromLatin1(prefixes[run]), m, f);
                const int32_t block = catalog.TableGetLineRankFromCode(Sid(), 2, 0, 1, code, false);
                ASSERT_GT(block, 0) << code.toStdString();
                const dovrelia::LinearArticle a =
                    dovrelia::SplitLinearReference(catalog.TableGetLineInfo(Sid(), 3, block, 1, 1));
                EXPECT_EQ(a.reference, QString::fromLatin1(articles[run])) << code.toStdString();
                EXPECT_EQ(a.finishes, QString::number(f)) << code.toStdString();
                // The article is one of the catalogue's linear blocks' own.
                EXPECT_GT(catalog.TableGetLineRankFromName(Sid(), 3, 0, 1, a.reference, false), 0)
                    << a.reference.toStdString();
            }
            EXPECT_LE(
                catalog.TableGetLineRankFromCode(
                    Sid(), 2, 0, 1, dovrelia::LinearRunCode(QStringLiteral("MP"), m, f), false),
                0);
        }
}

// Two base units and a wall unit along the wall, put in place by their positions: the worktop
// step lays the run its worktop, and the set its plinth, cornice, pelmet and the edge strip along
// the worktop's front; the units stay as they were; in the 3D step a clear plinth box lays the
// set again without any plinth, and ticking it again brings them back.
TEST_F(LinearArticlesOnDemo, TheSetIsLaidAlongTheUnitsAndTheBoxesSwitchTheirRuns) {
    ASSERT_TRUE(Scene().FileLoad(Sid(), state_.installFolder + "/1000.SCN"));
    window_->PressStep(2);
    // The wall of the template runs along y = 1500; the units stand in front of it.
    const int32_t units[] = {Place("MB1P060", 600, 580, 720, 0, 920, 100),
                             Place("MB1P060", 600, 580, 720, 600, 920, 100),
                             Place("MH1P060", 600, 330, 720, 0, 1170, 2160, 1)};
    window_->PlaceWorktops();
    const std::map<QString, int> worktops = Linears("5");
    EXPECT_EQ(worktops, (std::map<QString, int>{{state_.strWorktopReference, 1}}));
    std::map<QString, int> linears = Linears();
    for (const char* article : {"PLI240", "CORN240", "CACHEL240", "CHANT240"})
        EXPECT_GT(linears[QString::fromLatin1(article)], 0) << article;
    for (int32_t id : units)
        EXPECT_EQ(Info(id, dovrelia::kInfoType), QStringLiteral("0"));

    // Laid again from scratch: the same runs, none doubled.
    Generate();
    EXPECT_EQ(Linears(), linears);

    window_->PressStep(3);
    ASSERT_EQ(state_.lViewKind, 4);
    linears = Linears();
    Box("CheckPlinth")->setChecked(false);
    std::map<QString, int> withoutPlinth = Linears();
    EXPECT_EQ(withoutPlinth.count(QStringLiteral("PLI240")), 0u);
    EXPECT_EQ(withoutPlinth[QStringLiteral("CORN240")], linears[QStringLiteral("CORN240")]);
    EXPECT_EQ(withoutPlinth[QStringLiteral("CACHEL240")], linears[QStringLiteral("CACHEL240")]);
    EXPECT_EQ(withoutPlinth[QStringLiteral("CHANT240")], linears[QStringLiteral("CHANT240")]);
    Box("CheckPlinth")->setChecked(true);
    EXPECT_EQ(Linears(), linears);
    EXPECT_EQ(Linears("5"), worktops);
    for (int32_t id : units)
        EXPECT_EQ(Info(id, dovrelia::kInfoType), QStringLiteral("0"));
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
}

} // namespace
