// The desktop program run from end to end as a user runs it: started headless on a private copy
// of the demo installation with the real automation library and engine, the servers registered
// in a settings folder of its own, and driven only through its widgets (menu commands, step
// buttons, the catalogue tree and the articles list, the mouse on the preview and on the work
// space). A kitchen of three wall units is drawn, looked at in the plan, an elevation and the
// perspective, saved, and read back into a new project.
#include "desktop/panels/estimate.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "desktop/shell/locale.h"
#include "desktop/shell/main_form.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/template_file.h"
#include "platform/gdi/printer.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/support/demo_folder_copy.h"
#include "tests/support/engine_folder_main.h"
#include "tests/support/test_folder.h"
#include "tests/desktop/support/picture_counts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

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
