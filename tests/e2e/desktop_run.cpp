// The desktop program run from end to end as a user runs it: started headless on a private copy
// of the demo installation with the real automation library and engine, the servers registered
// in a settings folder of its own, and driven only through its widgets (menu commands, step
// buttons, the catalogue tree and the articles list, the mouse on the preview and on the work
// space). A kitchen of three wall units is drawn, looked at in the plan, an elevation and the
// perspective, saved, and read back into a new project.
#include "desktop/app/main_form.h"
#include "desktop/client/locale.h"
#include "desktop/panels/estimate.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/template_file.h"
#include "platform/gdi/printer.h"
#include "tests/desktop/support/picture_counts.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/support/demo_folder_copy.h"
#include "tests/support/engine_folder_main.h"
#include "tests/support/test_folder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using dovreliatest::Colours;
using dovreliatest::DarkPixels;
using dovrelia::Answer;

// What a command-line tool writes to its standard output ("" when it cannot run).
QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
// The number of pages of a PDF file, as pdfinfo reads it (-1 when it cannot).
int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}
// The text of a PDF file, as pdftotext reads it.
QString PdfText(const QString& pdf) {
    return Run(QStringLiteral("pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}
// The page without its entry pictures' names: the object ids in them are the scene's.
QString WithoutPictureNames(QString page) {
    return page.replace(QRegularExpression(QStringLiteral("Images\\\\[^\\\\\"]*\\\\\\d+\\.JPG")),
                        QStringLiteral("Images\\*.JPG"));
}

class DesktopRun : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("e2e-desktop");
        Open();
    }
    void TearDown() override {
        DemoWindowFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }

    // A menu command as the user chooses it; the save question of New and Open answered No
    // when the project has changes (the program asks only then).
    void Choose(const char* menu) {
        QAction* action = window_->Menu(QString::fromLatin1(menu));
        ASSERT_NE(action, nullptr) << menu;
        ASSERT_TRUE(action->isEnabled()) << menu;
        const std::string name = menu;
        if ((name == "mnuFileNew" || name == "mnuFileOpen") && state_.bModified)
            prompts_.QueueAnswer(Answer::No);
        action->trigger();
        QApplication::processEvents();
    }
    void Click(QPushButton* button) {
        ASSERT_TRUE(button->isVisible());
        button->click();
        QApplication::processEvents();
    }
    QCheckBox* Box(const char* name) {
        return qobject_cast<QCheckBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    // A left click on an item of a tree or a list, where the user sees it.
    void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item) {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(item).center());
    }
    void ClickItem(QListWidget* list, int row) {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(list->item(row)).center());
    }
    // The article chosen dragged from the preview and released over that work-space pixel.
    void Drop(QPoint pixel) {
        ASSERT_TRUE(window_->Widget(QStringLiteral("Preview"))->isEnabled());
        DropFromPreview(pixel);
        QApplication::processEvents();
    }
    void ClickWorkSpace(QPoint pixel) {
        QWidget* work = window_->WorkSpace();
        Send(work, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPointF(pixel));
        Send(work, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, QPointF(pixel));
        QApplication::processEvents();
    }
    // What the window shows inside a control's rectangle, from a grab of the whole window.
    QImage Grabbed(QWidget* control) {
        QApplication::processEvents();
        const QRect area(control->mapTo(window_.get(), QPoint(0, 0)), control->size());
        return window_->grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    }

    // What the engine holds: the objects, the estimate's entries and their references, the
    // settings text the program keeps in the scene.
    int32_t Objects() { return client_.Scene().SceneGetObjectsNb(state_.lSessionId); }
    int32_t Parents() { return client_.Scene().HeadingGetParentsNb(state_.lSessionId, 0, 1); }
    // (Kept as standard texts, so that a failure prints them.)
    std::multiset<std::string> References() {
        std::multiset<std::string> references;
        auto& scene = client_.Scene();
        for (int32_t rank = 1; rank <= Parents(); ++rank) {
            const int32_t id = scene.HeadingGetParentId(state_.lSessionId, 0, 1, rank);
            references.insert(
                scene
                    .ObjectGetKeywordInfo(state_.lSessionId, id,
                                          QStringLiteral("@Object.CatalogueReference()"))
                    .toStdString());
        }
        return references;
    }
    QString SettingsText() {
        return client_.Scene().SceneGetKeywordInfo(state_.lSessionId,
                                                   QStringLiteral("@Scene.Comment()"));
    }
    // A work-space pixel over a wall of the plan shown, searched from the middle upwards.
    std::optional<QPoint> WallPixel() {
        const int w = state_.iWorkSpaceWidth, h = state_.iWorkSpaceHeight;
        auto& scene = client_.Scene();
        for (int y = h / 2; y > 0; --y) {
            const int32_t id = scene.GetPointedObject(state_.lSessionId, w, h, w / 2, y, -1);
            if (id >= 0 &&
                scene.ObjectGetInfo(state_.lSessionId, id, dovrelia::kInfoType).trimmed().toInt() ==
                    dovrelia::kTypeWall)
                return QPoint(w / 2, y);
        }
        return std::nullopt;
    }

    // The values of a template's placeholders in each place the page holds that template: the
    // template's text read as the program reads it, each placeholder a group.
    std::vector<std::map<QString, QString>> Instances(const QString& page, const char* file) {
        static const QStringList kPlaceholders = {
            "@LOGO", "@WLOGO", "@HLOGO", "@CB", "@DATE", "@CF", "@I", "@UP", "@N",
            "@D",    "@C",     "@R",     "@Q",  "@TP",   "@T",  "@X", "@V", "@RM"};
        const QString text = dovrelia::ReadTemplateFile(
            QDir(state_.installFolder).filePath("DOC/" + state_.strLanguage + "/" + file));
        QString pattern;
        QStringList names;
        for (qsizetype at = 0; at < text.size();) {
            QString longest;
            if (text[at] == '@')
                for (const QString& p : kPlaceholders)
                    if (text.mid(at, p.size()) == p && p.size() > longest.size()) longest = p;
            if (longest.isEmpty()) {
                pattern += QRegularExpression::escape(text.mid(at, 1));
                ++at;
            } else {
                pattern += QStringLiteral("(.*?)");
                names << longest;
                at += longest.size();
            }
        }
        std::vector<std::map<QString, QString>> found;
        if (text.isEmpty()) return found;
        const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
        for (auto it = re.globalMatch(page); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            std::map<QString, QString> values;
            for (int i = 0; i < names.size(); ++i) values[names[i]] = m.captured(i + 1);
            found.push_back(values);
        }
        return found;
    }
    double Amount(const QString& text) {
        return dovrelia::EstimateNumber(text, state_.strDecimalChar).value_or(-1e9);
    }

    std::string folder_;
};

TEST_F(DesktopRun, ThreeWallUnitsDrawnViewedSavedAndReadBack) {
    // A new project: the empty room; its back wall ticked, the linear articles not wanted, so
    // that the estimate lists the units alone.
    Choose("mnuFileNew");
    ASSERT_EQ(state_.lStep, 0);
    ASSERT_EQ(Parents(), 0);
    Box("CBTop")->click();
    ASSERT_TRUE(Box("CBTop")->isChecked());
    for (const char* run : {"CheckCornice", "CheckPelmet", "CheckPlinth"})
        if (Box(run)->isChecked()) Box(run)->click();

    // The placing step: the wall units with one door, three widths.
    Click(window_->StepButton(2));
    ASSERT_EQ(state_.lStep, 2);
    auto* tree = qobject_cast<QTreeWidget*>(window_->Widget(QStringLiteral("Catalogs")));
    QTreeWidgetItem* block = TreeBlock(QStringLiteral("Meuble haut 1 porte"));
    ASSERT_NE(block, nullptr);
    ClickItem(tree, block);
    auto* articles = qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("Articles")));
    // A line: reference, handing, then width, depth and height.
    std::map<int, int> rowOfWidth;
    for (int row = 0; row < articles->count(); ++row) {
        const QStringList fields = articles->item(row)->text().split(' ', Qt::SkipEmptyParts);
        if (fields.size() >= 4) rowOfWidth.emplace(fields[fields.size() - 3].toInt(), row);
    }
    ASSERT_GE(rowOfWidth.size(), 3u);
    const int rows[] = {rowOfWidth.begin()->second, std::next(rowOfWidth.begin(), 2)->second,
                        rowOfWidth.rbegin()->second};
    const QPoint pixels[] = {{266, 101}, {312, 101}, {376, 101}};
    std::set<QString> widths;
    for (int i = 0; i < 3; ++i) {
        ClickItem(articles, rows[i]);
        Drop(pixels[i]);
        ASSERT_EQ(Parents(), i + 1) << "drop " << i;
        const int32_t placed = client_.Scene().SelectionGetObjectId(state_.lSessionId, 1);
        widths.insert(
            client_.Scene().ObjectGetInfo(state_.lSessionId, placed, dovrelia::kInfoLength));
    }
    EXPECT_EQ(widths.size(), 3u) << "three widths";
    const std::multiset<std::string> references = References();
    EXPECT_EQ(std::set<std::string>(references.begin(), references.end()).size(), 3u);

    // The plan, an elevation opened by a click on the wall, the perspective: each a view.
    const QImage plan = Grabbed(window_->WorkSpace());
    EXPECT_GT(Colours(plan), 2) << "plan";
    const std::optional<QPoint> wall = WallPixel();
    ASSERT_TRUE(wall.has_value());
    ClickWorkSpace(*wall);
    ASSERT_TRUE(state_.bElevation);
    const QImage elevation = Grabbed(window_->WorkSpace());
    EXPECT_GT(Colours(elevation), 2) << "elevation";
    EXPECT_NE(elevation, plan);
    Click(window_->StepButton(3));
    ASSERT_EQ(state_.lStep, 3);
    const QImage perspective = Grabbed(window_->WorkSpace());
    EXPECT_GT(Colours(perspective), 2) << "perspective";
    EXPECT_NE(perspective, plan);
    EXPECT_NE(perspective, elevation);
    // The views' visits laid nothing more.
    EXPECT_EQ(References(), references);

    // The article list: a page with one entry row for each unit, the footer's total the
    // engine's, scaled by the coefficient, and the sum of the rows' totals to the cent.
    Click(window_->StepButton(4));
    ASSERT_EQ(state_.lStep, 4);
    const QString page = window_->Estimate()->DocumentHTML();
    std::multiset<std::string> rowReferences;
    double rowsTotal = 0;
    for (const auto& row : Instances(page, "row.htm")) {
        rowReferences.insert(row.at("@R").toStdString());
        rowsTotal += Amount(row.at("@TP"));
    }
    EXPECT_EQ(rowReferences, references) << "the units have no options: a row is an entry's";
    // Each row's unit price with VAT is its price list's: the article's points in its model at
    // the supplier's worth and sales coefficient (the demo's lists give retail prices), to the
    // cent, as the page scales every amount.
    std::map<std::string, QString> listed;
    {
        auto& scene = client_.Scene();
        constexpr int32_t kPricePoints = 43, kPointValue = 194, kSalesCoefficient = 196;
        for (int32_t rank = 1; rank <= Parents(); ++rank) {
            const int32_t id = scene.HeadingGetParentId(state_.lSessionId, 0, 1, rank);
            auto info = [&](int32_t which) {
                return Amount(scene.ObjectGetInfo(state_.lSessionId, id, which)
                                  .replace(QLatin1Char('.'), state_.strDecimalChar));
            };
            const double list = std::round(info(kPricePoints) * info(kPointValue) *
                                           info(kSalesCoefficient) * 100.0) / 100.0;
            listed[scene
                       .ObjectGetKeywordInfo(state_.lSessionId, id,
                                             QStringLiteral("@Object.CatalogueReference()"))
                       .toStdString()] =
                dovrelia::FormatValue(list * state_.lCoefficient / 100.0, state_.strDecimalChar);
        }
    }
    for (const auto& row : Instances(page, "row.htm"))
        EXPECT_EQ(row.at("@UP"), listed[row.at("@R").toStdString()])
            << row.at("@R").toStdString();
    const auto footers = Instances(page, "footer.htm");
    ASSERT_EQ(footers.size(), 1u) << page.toStdString();
    const QString engineTotal = client_.Scene().SceneGetKeywordInfo(
        state_.lSessionId, QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)"));
    const std::optional<double> total =
        dovrelia::EstimateNumber(engineTotal, dovrelia::SystemDecimalSeparator());
    ASSERT_TRUE(total.has_value()) << engineTotal.toStdString();
    const QString footerTotal = footers[0].at("@T");
    EXPECT_EQ(footerTotal,
              dovrelia::FormatValue(*total * state_.lCoefficient / 100.0, state_.strDecimalChar));
    EXPECT_NEAR(Amount(footerTotal), rowsTotal, 0.001) << "the rows add up to the cent";
    EXPECT_GT(DarkPixels(Grabbed(window_->Estimate())), 500) << "the page shows";

    // The whole file printed: the estimate's pages laid out as printing lays them out, then
    // the plan and the perspective, each of those two with the disclaimer line.
    dovrelia::HtmlLabel* label = window_->Estimate();
    label->SetPrintingMode(true);
    label->SetPageWidth(state_.iWorkSpaceWidth);
    label->SetPageHeight(qRound(state_.iWorkSpaceWidth * 297.0 / 210.0));
    const int estimatePages = label->PageCount();
    label->SetPrintingMode(false);
    ASSERT_GE(estimatePages, 1);
    const QDir printed(QString::fromStdString(platform::PrinterFolder()));
    const QStringList before = printed.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    prompts_.QueueAnswer(Answer::Yes);
    prompts_.QueueAnswer(Answer::No); // the message naming the PDF: its folder not opened
    Choose("mnuFilePrintAll");
    QStringList jobs = printed.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    for (const QString& old : before) jobs.removeAll(old);
    ASSERT_EQ(jobs.size(), 1) << jobs.join(' ').toStdString();
    const QString pdf = printed.filePath(jobs[0]);
    EXPECT_EQ(PdfPages(pdf), estimatePages + 2);
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count(QStringLiteral(
                  "A terv árajánlat adására készült, kivitelezésre nem használható.")),
              2)
        << text.toStdString();

    // Saved as, a new project, opened again: the same project.
    const int32_t objects = Objects();
    const QString path = QString::fromStdString(folder_) + QStringLiteral("/Trois meubles.scn");
    prompts_.QueueFile(path);
    Choose("mnuFileSaveAs");
    ASSERT_TRUE(std::filesystem::exists(path.toStdString()));
    EXPECT_EQ(state_.strScenePath, path);
    // The program's settings, written into the scene as it was saved.
    const QString settings = SettingsText();
    ASSERT_FALSE(settings.isEmpty());
    Choose("mnuFileNew");
    EXPECT_NE(SettingsText(), settings);
    EXPECT_EQ(Parents(), 0);
    EXPECT_NE(Objects(), objects);
    prompts_.QueueFile(path);
    Choose("mnuFileOpen");
    EXPECT_EQ(state_.strScenePath, path);
    EXPECT_EQ(Objects(), objects);
    EXPECT_EQ(References(), references);
    EXPECT_EQ(SettingsText(), settings);
    // The article list of the project read back is the same page.
    Click(window_->StepButton(4));
    EXPECT_EQ(WithoutPictureNames(window_->Estimate()->DocumentHTML()), WithoutPictureNames(page));
    EXPECT_EQ(prompts_.UnusedAnswers(), 0);
}

// A whole kitchen laid out with the mouse in the room of the template (its back wall with the
// door, the window in the right-hand wall), as a designer lays it out: the oak fronts of Rivoli
// chosen in the models step; along the back wall, from the right-hand wall to the door, a base
// unit with the hob dropped on it, the sink's unit with the sink and a narrow base unit, each
// dropped from the preview by its back corner a few millimetres into the wall; the wall units
// over them; the oven's tall unit against the left-hand wall; the quartz for the worktop.
// Every unit ends inside the room, the back ones flat against the back wall side by side, the
// sink and the hob over their units; the units carry the oak fronts; one worktop is laid over
// the run in quartz and priced. The plan, the back wall's elevation and the perspective are
// written for people to look at.
TEST_F(DesktopRun, AWholeKitchenLaidOutWithTheMouse) {
    Choose("mnuFileNew");
    for (const char* side : {"CBLeft", "CBTop", "CBRight"})
        if (!Box(side)->isChecked()) Box(side)->click();

    // The models step: Rivoli in natural oak.
    Click(window_->StepButton(1));
    auto* models = qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("ModelsList")));
    ASSERT_NE(models, nullptr);
    int oak = -1;
    for (int row = 0; row < models->count(); ++row)
        if (models->item(row)->text() == QStringLiteral("Rivoli (Chêne naturel)")) oak = row;
    ASSERT_GE(oak, 0);
    ClickItem(models, oak);
    ASSERT_EQ(state_.lModelRank, 1);
    ASSERT_EQ(state_.lFrontColourRank, 1);

    // The placing step. The room's faces are read from its walls; a scene point's pixel from
    // the engine, as the plan shows it.
    Click(window_->StepButton(2));
    ASSERT_EQ(state_.lStep, 2);
    const int32_t sid = state_.lSessionId;
    auto& scene = client_.Scene();
    constexpr int32_t kInfoDepth = 13; // the object's depth, beside its length (12)
    auto number = [&](int32_t id, int32_t info) {
        return scene.ObjectGetInfo(sid, id, info).trimmed().replace(',', '.').toDouble();
    };
    // An object's footprint in plan: its put position, from which its width runs along its
    // direction and its depth to the left of it (a unit set at the back wall is turned half
    // round: it runs from its back right-hand corner).
    struct Box {
        double xmin, ymin, xmax, ymax;
    };
    auto rect = [&](int32_t id) {
        const double x = number(id, dovrelia::kInfoPosX), y = number(id, dovrelia::kInfoPosY);
        const double width = number(id, dovrelia::kInfoLength), depth = number(id, kInfoDepth);
        const double a = number(id, dovrelia::kInfoDirection) * M_PI / 180;
        const double ux = std::cos(a), uy = std::sin(a), vx = -std::sin(a), vy = std::cos(a);
        Box b{1e18, 1e18, -1e18, -1e18};
        for (const auto& [p, q] : {std::pair{0.0, 0.0}, {width, 0.0}, {width, depth}, {0.0, depth}}) {
            const double px = x + p * ux + q * vx, py = y + p * uy + q * vy;
            b = Box{std::min(b.xmin, px), std::min(b.ymin, py), std::max(b.xmax, px), std::max(b.ymax, py)};
        }
        return b;
    };
    // The room's inside faces from its walls: the back one highest in plan.
    double back = -1e18, left = 1e18, right = -1e18;
    std::vector<Box> walls;
    for (int32_t rank = 1; rank <= Objects(); ++rank) {
        const int32_t id = scene.SceneGetObjectId(sid, rank);
        if (scene.ObjectGetInfo(sid, id, dovrelia::kInfoType).trimmed().toInt() != dovrelia::kTypeWall)
            continue;
        walls.push_back(rect(id));
    }
    ASSERT_EQ(walls.size(), 3u);
    std::sort(walls.begin(), walls.end(), [](const Box& a, const Box& b) { return a.ymin > b.ymin; });
    back = walls[0].ymin;
    for (size_t i = 1; i < walls.size(); ++i) {
        if (walls[i].xmax < (walls[0].xmin + walls[0].xmax) / 2)
            left = walls[i].xmax;
        else
            right = walls[i].xmin;
    }
    ASSERT_GT(right - left, 2000);
    const int w = state_.iWorkSpaceWidth, h = state_.iWorkSpaceHeight;
    // A scene point's pixel in the work space, as the engine maps it.
    auto pixel = [&](double x, double y) {
        auto along = [&](const char* method, const char* param, double v) {
            const dovrelia::MethodSpec spec{dovrelia::ObjectKind::Scene, method, param,
                                            dovrelia::ValueKind::Long, -1};
            std::vector<dovrelia::Value> args{sid, int32_t(w), int32_t(h), int32_t(std::lround(v))};
            return std::get<int32_t>(client_.Invoke(spec, args));
        };
        return QPoint(along("EditGetPixelX", "SessionId:L ImageResX:L ImageResY:L SceneX:L", x),
                      along("EditGetPixelY", "SessionId:L ImageResX:L ImageResY:L SceneY:L", y));
    };

    struct Article {
        const char* block;
        const char* reference;
        double x, y; // the scene point it is dropped at: its back right-hand corner
        int over;    // the article it is set into, -1 none
    };
    // The door takes the back wall from 300 to 1,100 mm from its left-hand end. The base
    // units first, then what is set into the worktop over them, then the wall units.
    const double into = 5;
    const Article kitchen[] = {
        {"Meuble bas 1 porte", "MB1P060", right, back + into, -1},
        {"Meuble bas 2 portes", "MB2P080", right - 600, back + into, -1},
        {"Meuble bas 1 porte", "MB1P045", right - 1400, back + into, -1},
        {"Plaque de cuisson", "PLAQUE", right - 5, back - 30, 0},
        {"Évier", "EVIER", right - 600, back - 30, 1},
        {"Meuble haut 1 porte", "MH1P060", right, back + into, -1},
        {"Meuble haut 2 portes", "MH2P080", right - 600, back + into, -1},
        {"Meuble haut 1 porte", "MH1P045", right - 1400, back + into, -1},
        // Dropped with its side a few millimetres into the left-hand wall: it is put flat
        // against that wall.
        {"Colonne four", "COF060", left + 600 - into, 0, -1},
    };
    auto* tree = qobject_cast<QTreeWidget*>(window_->Widget(QStringLiteral("Catalogs")));
    auto* articles = qobject_cast<QListWidget*>(window_->Widget(QStringLiteral("Articles")));
    std::vector<int32_t> placed;
    for (const Article& a : kitchen) {
        SCOPED_TRACE(a.reference);
        QTreeWidgetItem* block = TreeBlock(QString::fromUtf8(a.block));
        ASSERT_NE(block, nullptr);
        ClickItem(tree, block);
        int row = -1;
        for (int r = 0; r < articles->count() && row < 0; ++r)
            if (articles->item(r)->text().startsWith(QString::fromLatin1(a.reference) + ' '))
                row = r;
        ASSERT_GE(row, 0);
        ClickItem(articles, row);
        Drop(pixel(a.x, a.y));
        placed.push_back(client_.Scene().SelectionGetObjectId(sid, 1));
        ASSERT_GE(placed.back(), 0);
    }
    ASSERT_EQ(placed.size(), std::size(kitchen));

    // Every one inside the room; the back ones against the back wall, side by side in each
    // row; the sink and the hob over their units; the tall unit against the left-hand wall.
    std::map<std::string, std::vector<Box>> rows;
    for (size_t i = 0; i < placed.size(); ++i) {
        const std::string reference = kitchen[i].reference;
        SCOPED_TRACE(reference);
        const Box r = rect(placed[i]);
        EXPECT_GE(r.xmin, left - 1);
        EXPECT_LE(r.xmax, right + 1);
        EXPECT_LE(r.ymax, back + 1);
        if (kitchen[i].over >= 0) {
            const Box unit = rect(placed[size_t(kitchen[i].over)]);
            EXPECT_GE(r.xmin, unit.xmin - 100) << "over its unit";
            EXPECT_LE(r.xmax, unit.xmax + 100) << "over its unit";
            EXPECT_GT(r.ymin, unit.ymin) << "over its unit";
            continue;
        }
        if (reference == "COF060") {
            EXPECT_NEAR(r.xmin, left, 1) << "against the left-hand wall";
            continue;
        }
        EXPECT_NEAR(r.ymax, back, 1) << "its back on the wall's inside face";
        rows[reference.substr(0, 2)].push_back(r);
    }
    for (auto& [row, spans] : rows) {
        std::sort(spans.begin(), spans.end(), [](const Box& a, const Box& b) { return a.xmin < b.xmin; });
        for (size_t i = 1; i < spans.size(); ++i)
            EXPECT_LE(spans[i - 1].xmax, spans[i].xmin + 1) << row << ": side by side, not overlapping";
    }
    // The units of the kitchen family carry the chosen model and front colour.
    int units = 0;
    for (size_t i = 0; i < placed.size(); ++i) {
        if (scene.ObjectGetInfo(sid, placed[i], dovrelia::kInfoFamilyCode) != QLatin1String("MEUBLES"))
            continue;
        ++units;
        const QString config = scene.ObjectGetFinishesConfig(sid, placed[i]);
        EXPECT_TRUE(config.section(QStringLiteral(";;"), 1).startsWith(QStringLiteral("1,1")))
            << kitchen[i].reference << ": " << config.toStdString();
    }
    EXPECT_EQ(units, 7);

    // The pictures: the plan, the back wall's elevation, the perspective with the quartz.
    const std::string dir = ORVEX_PICTURES_DIR;
    std::filesystem::create_directories(dir);
    const QImage plan = Grabbed(window_->WorkSpace());
    EXPECT_TRUE(plan.save(QString::fromStdString(dir + "/e2e-kitchen-plan.png")));
    const std::optional<QPoint> wall = WallPixel();
    ASSERT_TRUE(wall.has_value());
    ClickWorkSpace(*wall);
    ASSERT_TRUE(state_.bElevation);
    const QImage elevation = Grabbed(window_->WorkSpace());
    EXPECT_TRUE(elevation.save(QString::fromStdString(dir + "/e2e-kitchen-elevation.png")));
    Click(window_->StepButton(3));
    ASSERT_EQ(state_.lStep, 3);
    auto* worktop = qobject_cast<QComboBox*>(window_->Widget(QStringLiteral("ComboAttr3Fin6")));
    ASSERT_NE(worktop, nullptr);
    worktop->setCurrentIndex(1);
    QApplication::processEvents();
    const QImage perspective = Grabbed(window_->WorkSpace());
    EXPECT_TRUE(perspective.save(QString::fromStdString(dir + "/e2e-kitchen-perspective.png")));
    EXPECT_GT(Colours(perspective), 2);

    // One worktop over the run of base units, in quartz.
    std::vector<int32_t> worktops;
    for (int32_t rank = 1; rank <= Objects(); ++rank) {
        const int32_t id = scene.SceneGetObjectId(sid, rank);
        if (scene.ObjectGetInfo(sid, id, dovrelia::kInfoFamilyCode) == state_.strWorktopFamilyCode)
            worktops.push_back(id);
    }
    ASSERT_EQ(worktops.size(), 1u) << "one worktop over the run";
    const Box top = rect(worktops[0]);
    EXPECT_LE(top.xmin, rect(placed[2]).xmin + 1);
    EXPECT_GE(top.xmax, rect(placed[0]).xmax - 1);
    EXPECT_NEAR(top.ymax, back, 1);
    EXPECT_TRUE(scene.ObjectGetFinishesConfig(sid, worktops[0]).endsWith(QLatin1String(";;1")));

    // The article list prices it.
    Click(window_->StepButton(4));
    ASSERT_EQ(state_.lStep, 4);
    const QString page = window_->Estimate()->DocumentHTML();
    bool priced = false;
    for (const auto& row : Instances(page, "row.htm"))
        if (row.at("@R").startsWith(QLatin1String("PT")) && Amount(row.at("@TP")) > 0) priced = true;
    EXPECT_TRUE(priced) << "the worktop has its line in the estimate";
}

bool CopyDemo(const std::string& folder) {
    return testsupport::CopyDemoInstallation(ORVEX_DEMO_DATA, folder);
}

} // namespace

// The engine reads its folder (ORVEX_ENGINE_DIR) and the platform its settings folder
// (ORVEX_SETTINGS_DIR) when they are loaded: the program fills a private folder with the demo
// installation, names a settings folder of its own inside it, starts itself again with both set
// and removes the folder when that run ends. Qt runs on its offscreen platform.
int main(int argc, char** argv) {
    if (!std::getenv("ORVEX_ENGINE_DIR"))
        return testsupport::RunWithPrivateEngineFolder(
            argc, argv, "e2e-desktop", [](const std::string& folder) {
                const std::string settings = folder + "/settings";
                std::error_code ec;
                std::filesystem::create_directories(settings, ec);
                setenv("ORVEX_SETTINGS_DIR", settings.c_str(), 1);
                return !ec && CopyDemo(folder);
            });
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return testsupport::RunWithPrivateEngineFolder(argc, argv, "e2e-desktop");
}
