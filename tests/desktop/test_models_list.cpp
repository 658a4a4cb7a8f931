// The models list on the recording fake: the pictures made per model and front colour, the
// front-colour type found by the catalogue's language, the models and colours left out, the
// pictures' size from DOV.INI, and a click on a picture applied on the mouse release.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/furniture_finishes.h"
#include "desktop/panels/list_items.h"
#include "desktop/panels/models_list.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using dovrelia::Value;

namespace {

using Args = std::vector<Value>;

int32_t Long(const Args& a, size_t i) {
    return std::get<int32_t>(a[i]);
}
QString Text(const Args& a, size_t i) {
    return std::get<QString>(a[i]);
}

// A cabinets catalogue as the engine answers for it: its models (column 3 of the models
// table), each model's front-colour cluster by finish-type name, and each cluster's colours
// (column 4 of the model finishes table). A configuration is "-1,10000,10001;;<model>,<front>,0".
struct Catalogue {
    QString language = QStringLiteral("FRA");
    QStringList models;
    // (model rank from 1, type name) -> cluster
    std::map<std::pair<int32_t, QString>, int32_t> clusters;
    std::map<int32_t, QStringList> colours;
};

// The demo-like catalogue: "Alba", "=Rivoli" and "Sienne" with two front colours each, the
// third's front colours under "Coloris centre" only; then models that are skipped.
Catalogue ThreeModels() {
    Catalogue c;
    c.models = {
        QStringLiteral("Alba"), QStringLiteral("=Rivoli"), QStringLiteral("Sienne"), QString(),
        QStringLiteral("@Y"),   QStringLiteral("X*"),      QStringLiteral("W ")};
    c.clusters[{1, QStringLiteral("Coloris façade")}] = 11;
    c.clusters[{2, QStringLiteral("Coloris façade")}] = 12;
    c.clusters[{3, QStringLiteral("Coloris centre")}] = 13;
    for (int32_t m = 4; m <= 7; ++m)
        c.clusters[{m, QStringLiteral("Coloris façade")}] = 14;
    c.colours[11] = {QStringLiteral("Blanc"), QStringLiteral("Chêne")};
    c.colours[12] = {QStringLiteral("Gris"), QStringLiteral("Noir")};
    c.colours[13] = {QStringLiteral("Ivoire"), QStringLiteral("Rouge")};
    c.colours[14] = {QStringLiteral("Vert")};
    return c;
}

// The configuration after choosing `finish` on `line` of `finishes` ("-1" or "" an empty one;
// a final "," ends the list, as New passes it); a new model brings its default finishes.
QString Modified(const QString& finishes, int32_t line, int32_t finish) {
    QStringList f = finishes == QLatin1String("-1") || finishes.isEmpty()
                        ? QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}
                        : finishes.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (line < 1 || line > f.size()) return QString();
    f[line - 1] = QString::number(finish);
    if (line == 1) f[1] = f[2] = QStringLiteral("0");
    return QStringLiteral("-1,10000,10001;;") + f.join(QLatin1Char(','));
}

void ScriptCatalogue(dovreliatest::FakeOrvantis& fake, const Catalogue& c) {
    fake.AnswerWith(QStringLiteral("Catalog.GetInfo"), [c](const Args& a) -> Value {
        return Long(a, 1) == 17 ? c.language : QString();
    });
    fake.AnswerWith(QStringLiteral("Catalog.TableGetLinesNb"), [c](const Args& a) -> Value {
        if (Long(a, 1) == 8 && Long(a, 2) == 0) return int32_t(c.models.size());
        if (Long(a, 1) == 9) {
            auto it = c.colours.find(Long(a, 2));
            return it == c.colours.end() ? int32_t(0) : int32_t(it->second.size());
        }
        return int32_t(0);
    });
    fake.AnswerWith(QStringLiteral("Catalog.TableGetLineInfo"), [c](const Args& a) -> Value {
        const int32_t rank = Long(a, 3);
        if (Long(a, 1) == 8 && Long(a, 4) == 3 && rank >= 1 && rank <= c.models.size())
            return c.models[rank - 1];
        if (Long(a, 1) == 9 && Long(a, 4) == 4) {
            auto it = c.colours.find(Long(a, 2));
            if (it != c.colours.end() && rank >= 1 && rank <= it->second.size())
                return it->second[rank - 1];
        }
        return QString();
    });
    fake.AnswerWith(QStringLiteral("Catalog.GetClusterRankFromModelFinishType"),
                    [c](const Args& a) -> Value {
                        auto it = c.clusters.find({Long(a, 1), Text(a, 2)});
                        return it == c.clusters.end() ? int32_t(0) : it->second;
                    });
    fake.AnswerWith(QStringLiteral("Appli.CatalogModifyFinishesConfig"), [](const Args& a) {
        return Value(Modified(Text(a, 3), Long(a, 4), Long(a, 5)));
    });
    // Each picture in a colour of its own: red the model, green the front colour.
    fake.AnswerWith(QStringLiteral("Catalog.FileExportModelImage"), [](const Args& a) {
        const QStringList f = Text(a, 2).split(QLatin1Char(','));
        QImage image(Long(a, 4), Long(a, 5), QImage::Format_RGB32);
        image.fill(QColor(f.value(0).toInt() * 100, f.value(1).toInt() * 100, 0));
        image.save(Text(a, 3), "JPG", 95);
        // Not drawn by the fake over it.
        return Value(false);
    });
}

class ModelsListTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        list_ = std::make_unique<QListWidget>();
    }
    void TearDown() override {
        list_.reset();
        FormFixture::TearDown();
    }
    void Script(const Catalogue& c) { ScriptCatalogue(fake_, c); }

    void Load(const QString& catalog = QStringLiteral("DEMO")) {
        dovrelia::LoadModelsList(state_, list_.get(), images_, catalog, QStringLiteral("pw"));
    }

    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < list_->count(); ++i)
            items << dovrelia::ItemTag(list_->item(i)) + QLatin1Char(' ') + list_->item(i)->text();
        return items;
    }
    QString ModelJpg() const { return state_.sessionImageFolder + QStringLiteral("/model.jpg"); }

    std::unique_ptr<QListWidget> list_;
    std::vector<QPixmap> images_;
};

TEST_F(ModelsListTest, OnePicturePerModelAndFrontColourTaggedByTheirRanks) {
    Script(ThreeModels());
    Load();
    EXPECT_EQ(Items(), (QStringList{"0-0 Alba (Blanc)", "0-1 Alba (Chêne)", "1-0 =Rivoli",
                                    "1-1 =Rivoli", "2-0 Sienne (Ivoire)", "2-1 Sienne (Rouge)"}));
    const QString types = QStringLiteral("\"-1,10000,10001\"");
    ExpectInOrder({
        QStringLiteral("Catalog.FileLoad(7, \"DEMO.cat\", \"pw\")"),
        QStringLiteral("Appli.CatalogModifyFinishesConfig(7, \"DEMO.cat\", \"-1\", \"-1\", 1, 0)"),
        QStringLiteral("Catalog.GetClusterRankFromModelFinishType(7, 1, \"Coloris façade\")"),
        QStringLiteral("Appli.CatalogModifyFinishesConfig(7, \"DEMO.cat\", %1, \"0,0,0\", 2, 0)")
            .arg(types),
        QStringLiteral("Catalog.FileExportModelImage(7, %1, \"0,0,0\", \"%2\", 100, 87, 75, 2)")
            .arg(types, ModelJpg()),
        // The next colour starts from the configuration of the one before.
        QStringLiteral("Appli.CatalogModifyFinishesConfig(7, \"DEMO.cat\", %1, \"0,0,0\", 2, 1)")
            .arg(types),
        QStringLiteral("Catalog.FileExportModelImage(7, %1, \"0,1,0\", \"%2\", 100, 87, 75, 2)")
            .arg(types, ModelJpg()),
        QStringLiteral("Appli.CatalogModifyFinishesConfig(7, \"DEMO.cat\", \"-1\", \"-1\", 1, 1)"),
        QStringLiteral("Appli.CatalogModifyFinishesConfig(7, \"DEMO.cat\", \"-1\", \"-1\", 1, 2)"),
        QStringLiteral("Catalog.GetClusterRankFromModelFinishType(7, 3, \"Coloris façade\")"),
        QStringLiteral("Catalog.GetClusterRankFromModelFinishType(7, 3, \"Coloris centre\")"),
        QStringLiteral("Catalog.TableGetLinesNb(7, 9, 13)"),
        QStringLiteral("Catalog.FileExportModelImage(7, %1, \"2,1,0\", \"%2\", 100, 87, 75, 2)")
            .arg(types, ModelJpg()),
    });
    // The models left out are not even configured.
    for (int m = 4; m <= 7; ++m)
        EXPECT_TRUE(fake_
                        .Calls(QStringLiteral("Appli.CatalogModifyFinishesConfig(7, \"DEMO.cat\", "
                                              "\"-1\", \"-1\", 1, %1)")
                                   .arg(m - 1))
                        .isEmpty())
            << m;
    EXPECT_TRUE(fake_
                    .Calls(QStringLiteral("Catalog.GetClusterRankFromModelFinishType(7, 1, "
                                          "\"Coloris centre\")"))
                    .isEmpty());
    // Picture i is item i's, at the image list's size, drawn in its own model and colour.
    ASSERT_EQ(images_.size(), 6u);
    const int expected[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (size_t i = 0; i < images_.size(); ++i) {
        ASSERT_EQ(images_[i].size(), QSize(100, 87)) << i;
        const QColor centre = images_[i].toImage().pixelColor(50, 43);
        EXPECT_NEAR(centre.red(), expected[i][0] * 100, 8) << i;
        EXPECT_NEAR(centre.green(), expected[i][1] * 100, 8) << i;
        EXPECT_FALSE(list_->item(int(i))->icon().isNull()) << i;
    }
    EXPECT_EQ(list_->iconSize(), QSize(100, 87));
}

TEST_F(ModelsListTest, TheFrontColourTypeIsNamedByTheCatalogueLanguage) {
    const struct {
        const char* language;
        const char* name; // "" none: only the centre colour is asked
    } cases[] = {
        {"FRA", "Coloris façade"},
        {"ENG", "Front Colour"},
        {"ESP", "Colorido puerta"},
        {"DEU", "Farbe Front"},
        {"ITA", "Colore frontale"},
        {"HUN", "Front szín"},
        {"NLD", ""},
        {"", ""},
        {"fra", ""},
    };
    for (const auto& c : cases) {
        Catalogue cat;
        cat.language = QString::fromUtf8(c.language);
        cat.models = {QStringLiteral("Alba"), QStringLiteral("Rivoli")};
        const QString name = QString::fromUtf8(c.name);
        cat.clusters[{1, name.isEmpty() ? QStringLiteral("Coloris centre") : name}] = 5;
        cat.clusters[{2, QStringLiteral("Coloris centre")}] = 5;
        cat.colours[5] = {QStringLiteral("Blanc")};
        Script(cat);
        fake_.ClearLog();
        Load();
        EXPECT_EQ(dovrelia::FrontColourTypeName(cat.language), name) << c.language;
        const QStringList asked =
            fake_.Calls(QStringLiteral("Catalog.GetClusterRankFromModelFinishType"));
        QStringList expected;
        if (!name.isEmpty())
            expected << QStringLiteral("Catalog.GetClusterRankFromModelFinishType(7, 1, \"%1\")")
                            .arg(name);
        else
            expected << QStringLiteral(
                "Catalog.GetClusterRankFromModelFinishType(7, 1, \"Coloris centre\")");
        if (!name.isEmpty())
            expected << QStringLiteral("Catalog.GetClusterRankFromModelFinishType(7, 2, \"%1\")")
                            .arg(name);
        expected << QStringLiteral(
            "Catalog.GetClusterRankFromModelFinishType(7, 2, \"Coloris centre\")");
        EXPECT_EQ(asked, expected) << c.language;
        EXPECT_EQ(Items(), (QStringList{"0-0 Alba (Blanc)", "1-0 Rivoli (Blanc)"})) << c.language;
    }
}

// What the engine refuses leaves out what it concerns, never the rest of the list.
TEST_F(ModelsListTest, RefusalsAndMissingFrontColoursLeaveOutOnlyTheirPictures) {
    Catalogue cat = ThreeModels();
    cat.models.resize(3);
    // Sienne's front colours are under neither name.
    cat.clusters.erase({3, QStringLiteral("Coloris centre")});
    Script(cat);
    // Alba's second colour and Rivoli's default configuration are refused.
    fake_.AnswerWith(QStringLiteral("Appli.CatalogModifyFinishesConfig"), [](const Args& a) {
        if (Long(a, 4) == 2 && Long(a, 5) == 1 && Text(a, 3).startsWith(QLatin1Char('0')))
            return Value(QString());
        if (Long(a, 4) == 1 && Long(a, 5) == 1) return Value(QString());
        return Value(Modified(Text(a, 3), Long(a, 4), Long(a, 5)));
    });
    Load();
    EXPECT_EQ(Items(), (QStringList{"0-0 Alba (Blanc)"}));
    EXPECT_EQ(images_.size(), 1u);
    // Neither the whole finishes table nor Rivoli's colours were counted.
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Catalog.TableGetLinesNb(7, 9, 0)")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Catalog.TableGetLinesNb(7, 9, 12)")).isEmpty());
    EXPECT_TRUE(
        fake_.Calls(QStringLiteral("Catalog.GetClusterRankFromModelFinishType(7, 2")).isEmpty());
    // An answer that is no configuration counts as a refusal too.
    fake_.AnswerWith(QStringLiteral("Appli.CatalogModifyFinishesConfig"),
                     [](const Args&) { return Value(QStringLiteral("-1,10000")); });
    Load();
    EXPECT_TRUE(Items().isEmpty());
    EXPECT_TRUE(images_.empty());
}

TEST_F(ModelsListTest, ACatalogueThatDoesNotOpenListsNothing) {
    Script(ThreeModels());
    // Pictures of an earlier load go, whatever follows.
    Load();
    ASSERT_EQ(list_->count(), 6);
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"), [](const Args&) { return Value(false); });
    fake_.ClearLog();
    Load();
    EXPECT_EQ(list_->count(), 0);
    EXPECT_TRUE(images_.empty());
    EXPECT_EQ(fake_.Log(), QStringList{"Catalog.FileLoad(7, \"DEMO.cat\", \"pw\")"});
    // A name that could lead out of the catalogues folder opens nothing.
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"), [](const Args&) { return Value(true); });
    for (const char* name : {"../DEMO", "a/b", "C:DEMO", ""}) {
        fake_.ClearLog();
        Load(QString::fromLatin1(name));
        EXPECT_TRUE(fake_.Log().isEmpty()) << name;
        EXPECT_EQ(list_->count(), 0) << name;
    }
}

TEST_F(ModelsListTest, PictureSizeComesFromTheSettings) {
    const struct {
        const char* keys;
        int width, height;
    } cases[] = {
        {"", 100, 87},
        {"ModelsImageWidth=64\r\nModelsImageHeight=48\r\n", 64, 48},
        {"ModelsImageWidth=\r\nModelsImageHeight=40\r\n", 0, 40},
        {"ModelsImageWidth=abc\r\n", 0, 87},
    };
    Catalogue cat = ThreeModels();
    cat.models = {QStringLiteral("Alba")};
    Script(cat);
    for (const auto& c : cases) {
        WriteInstallFile("DOV.INI", std::string("[Cabinets]\r\nCatalogFileName=DEMO\r\n") + c.keys);
        fake_.ClearLog();
        Load();
        EXPECT_EQ(list_->iconSize(), QSize(c.width, c.height)) << c.keys;
        const QStringList exports = fake_.Calls(QStringLiteral("Catalog.FileExportModelImage"));
        ASSERT_EQ(exports.size(), 2) << c.keys;
        EXPECT_TRUE(
            exports[0].endsWith(QStringLiteral("%1, %2, 75, 2)").arg(c.width).arg(c.height)))
            << exports[0].toStdString();
        EXPECT_EQ(images_.size(), 2u) << c.keys;
    }
}

// The models list made at the main window's load, and a picture click applied on the mouse
// release, model first, tried on the furniture finishes on a stand-in for the window. Generic 1 of
// the scene keeps its configuration as the engine does.
class ModelsListWindowTest : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        ScriptCatalogue(fake_, ThreeModels());
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetFinishesConfig"),
                         [this](const Args&) { return Value(generic_); });
        fake_.AnswerWith(QStringLiteral("Scene.GenericModifyFinishesConfig"),
                         [this](const Args& a) {
                             const QString changed = Modified(Text(a, 2), Long(a, 3), Long(a, 4));
                             if (Long(a, 5) != 0 && !changed.isEmpty()) generic_ = changed;
                             return Value(changed);
                         });
        fake_.AnswerWith(QStringLiteral("Scene.GenericGetCatalogFileName"),
                         [](const Args&) { return Value(QStringLiteral("DEMO")); });
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetFinishCodeAndName"), [](const Args& a) {
            static const std::map<int32_t, QStringList> entries = {
                {-1, {"A;;Alba", "R;;=Rivoli", "S;;Sienne"}},
                {10000, {"B;;Blanc", "C;;Chêne"}},
                {10001, {"K;;Caisson blanc", "L;;Caisson chêne"}}};
            auto it = entries.find(Long(a, 2));
            const int32_t i = Long(a, 3);
            return Value(it == entries.end() || i >= it->second.size() ? QString() : it->second[i]);
        });
    }
    // The window opened in the models step.
    void Open() {
        OpenWindow(kCabinetsIni);
        list_ = qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("ModelsList")));
        window_->PressStep(1);
        fake_.ClearLog();
    }
    // The furniture finishes alone on a stand-in for the window, in the models step, their
    // models list made as the window makes it at its load and laid out at the window's size.
    void OnHost() {
        WriteInstallFile("DOV.INI", kCabinetsIni);
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        state_.strCabinetsPassword.clear();
        state_.lStep = 1;
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        dovrelia::FurnitureFinishes::Controls controls;
        controls.models = list_ = new QListWidget(host_->ClientArea());
        list_->setViewMode(QListView::IconMode);
        list_->setGeometry(3, 47, 653, 407);
        for (int n = 0; n < dovrelia::FinishLines::kCount; ++n) {
            controls.lines.combos[size_t(n)] = new QComboBox(host_->ClientArea());
            controls.lines.labels[size_t(n)] = new QLabel(host_->ClientArea());
        }
        controls.picture = new dovrelia::PictureBox(host_->ClientArea());
        hostCombo1_ = controls.lines.Combo(1);
        finishes_ = std::make_unique<dovrelia::FurnitureFinishes>(*host_, controls, hostImages_);
        host_->Hear(*finishes_);
        dovrelia::LoadModelsList(state_, list_, hostImages_, state_.strCabinetsCatalog,
                                 dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword)
                                     .value_or(QString()));
        list_->doItemsLayout();
        fake_.ClearLog();
    }
    static constexpr const char* kCabinetsIni =
        "[Cabinets]\r\nCatalogFileName=DEMO\r\nCatalogPassword=\r\n";

    QListWidgetItem* Item(const char* tag) const {
        return dovrelia::FindItemByTag(list_, QString::fromLatin1(tag));
    }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(list_->viewport()->mapToGlobal(at)), button,
                          type == QEvent::MouseButtonPress ? button : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list_->viewport(), &event);
    }
    QPoint Centre(const char* tag) const { return list_->visualItemRect(Item(tag)).center(); }
    QStringList Changes() const {
        return fake_.Calls(QStringLiteral("Scene.GenericModifyFinishesConfig"));
    }

    dovreliatest::PromptLog prompts_;
    dovrelia::ManualTimerClock clock_;
    QString generic_ = QStringLiteral("-1,10000,10001;;0,0,0");
    QListWidget* list_ = nullptr;
    // The stand-in, the first finish combo handed to the finishes, their models' pictures and
    // the finishes, which go first.
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    QComboBox* hostCombo1_ = nullptr;
    std::vector<QPixmap> hostImages_;
    std::unique_ptr<dovrelia::FurnitureFinishes> finishes_;
};

TEST_F(ModelsListWindowTest, TheWindowListsTheModelsAtItsLoad) {
    Open();
    ASSERT_NE(list_, nullptr);
    ASSERT_EQ(list_->count(), 6);
    EXPECT_EQ(window_->ModelsImages().size(), 6u);
    EXPECT_EQ(list_->item(0)->text(), QStringLiteral("Alba (Blanc)"));
    EXPECT_EQ(dovrelia::ItemTag(list_->item(5)), QStringLiteral("2-1"));
    EXPECT_TRUE(window_->Shown(QStringLiteral("ModelsList")));
}

TEST_F(ModelsListWindowTest, APictureClickAppliesModelThenFrontColourOnTheRelease) {
    const struct {
        const char* tag;
        const char* model;  // the expected first change's finish list and model
        const char* colour; // the second change's list and front colour
        const char* selected;
        const char* combo1;
    } cases[] = {
        // A "=" model stands for the next one, in its first front colour.
        {"1-1", "\"0,0,0\", 1, 2", "\"2,0,0\", 2, 0", "2-0", "Sienne"},
        {"0-1", "\"2,0,0\", 1, 0", "\"0,0,0\", 2, 1", "0-1", "Alba"},
        {"2-1", "\"0,1,0\", 1, 2", "\"2,0,0\", 2, 1", "2-1", "Sienne"},
    };
    OnHost();
    for (const auto& c : cases) {
        fake_.ClearLog();
        const QPoint at = Centre(c.tag);
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
        EXPECT_TRUE(Changes().isEmpty()) << c.tag << ": nothing before the release";
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
        EXPECT_EQ(
            Changes(),
            (QStringList{
                QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, %1, -1)").arg(c.model),
                QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, %1, -1)").arg(c.colour)}))
            << c.tag << " " << Changes().join(QLatin1Char('|')).toStdString();
        // The list follows the combos: the pair applied is selected and ghosted alone.
        ASSERT_NE(list_->currentItem(), nullptr) << c.tag;
        EXPECT_EQ(dovrelia::ItemTag(list_->currentItem()), QString::fromLatin1(c.selected));
        for (int i = 0; i < list_->count(); ++i)
            EXPECT_EQ(dovrelia::ItemGhosted(list_->item(i)), list_->item(i) == Item(c.selected))
                << c.tag << " item " << i;
        EXPECT_TRUE(Item(c.selected)->isSelected()) << c.tag;
        EXPECT_EQ(hostCombo1_->currentText(), QString::fromLatin1(c.combo1));
        EXPECT_FALSE(finishes_->ListClicked());
        // A release alone applies nothing more.
        fake_.ClearLog();
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, at);
        EXPECT_TRUE(Changes().isEmpty()) << c.tag;
    }
    EXPECT_TRUE(prompts_.Requests().empty());
}

TEST_F(ModelsListWindowTest, PressesOffTheItemsOrWithTheOtherButtonApplyNothing) {
    OnHost();
    const QRect last = list_->visualItemRect(list_->item(list_->count() - 1));
    const QPoint outside(last.right() + 40, last.bottom() + 40);
    ASSERT_EQ(list_->itemAt(outside), nullptr);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, outside);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, outside);
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, Centre("0-1"));
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Centre("0-1"));
    EXPECT_TRUE(Changes().isEmpty());
    EXPECT_FALSE(finishes_->ListClicked());
}

} // namespace
