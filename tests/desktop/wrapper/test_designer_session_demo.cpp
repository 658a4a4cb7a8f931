// A designer's session on the demo installation through the real automation library: the room
// sized key by key, the floor lying exactly inside the walls, a
// project saved under a name without extension and found again, the whole file printed into a
// PDF file that the program names; and every step's window, grabbed as the designer sees it
// (written as pictures for people to look at), holding every text whole.
#include "desktop/app/main_form.h"
#include "desktop/app/project_folders.h"
#include "desktop/shell/control_text.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/prompts.h"
#include "platform/gdi/printer.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using dovrelia::kInfoTexture1;

class DesignerSessionOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        Open();
    }
    QString Keyword(const char* keyword) {
        return client_.Scene().SceneGetKeywordInfo(state_.lSessionId, QString::fromLatin1(keyword));
    }
    // The floor's id: the object of section "@FL"; 0 when there is none.
    int32_t Floor() {
        auto& scene = client_.Scene();
        const int32_t count = scene.SceneGetObjectsNb(state_.lSessionId);
        for (int32_t rank = 1; rank <= count; ++rank) {
            const int32_t id = scene.SceneGetObjectId(state_.lSessionId, rank);
            if (Info(id, 3) == QLatin1String("@FL")) return id;
        }
        return 0;
    }
    QImage WorkSpace() {
        return window_->WorkSpace()->Picture().convertToFormat(QImage::Format_RGB32);
    }
    // The pixels of the picture within a few steps of that colour.
    static int PixelsNear(const QImage& picture, QColor colour) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                    std::abs(c.blue() - colour.blue()) < 24)
                    ++n;
            }
        return n;
    }
    // Pixels of the colour's hue (within 8 degrees) and about its saturation, whatever their
    // lightness.
    static int PixelsOfHue(const QImage& picture, QColor colour) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                const int turn = std::abs(c.hsvHue() - colour.hsvHue());
                if (c.hsvHue() >= 0 && std::min(turn, 360 - turn) <= 8 &&
                    std::abs(c.hsvSaturation() - colour.hsvSaturation()) < 64)
                    ++n;
            }
        return n;
    }
};

// The keys of a length draw no intermediate room: the room takes the length when the designer
// has finished typing it (Enter, or the focus leaving the box), and the plan shows it then.
TEST_F(DesignerSessionOnDemo, TheLengthTypedKeyByKeyGivesTheRoomWhenTheEditIsOver) {
    Control<QCheckBox>("CBTop")->setChecked(true);
    Control<QCheckBox>("CBLeft")->setChecked(true);
    const QImage before = WorkSpace();
    const QString width = Keyword("@Scene.Width()");
    QLineEdit* length = Control<QLineEdit>("TextAttr1Length");
    length->setFocus();
    length->selectAll();
    for (Qt::Key key : {Qt::Key_3, Qt::Key_6, Qt::Key_0, Qt::Key_0}) {
        QTest::keyClick(length, key);
        EXPECT_EQ(Keyword("@Scene.Width()"), width);
        EXPECT_EQ(WorkSpace(), before);
    }
    EXPECT_EQ(length->text(), QStringLiteral("3600"));
    QTest::keyClick(length, Qt::Key_Return);
    EXPECT_EQ(Keyword("@Scene.Width()"), QStringLiteral("3600"));
    EXPECT_NE(WorkSpace(), before);

    // A text the engine refuses leaves the room as it was, also once the edit is over.
    length->selectAll();
    QTest::keyClick(length, Qt::Key_Backspace);
    EXPECT_EQ(length->text(), QString());
    QTest::keyClick(length, Qt::Key_Return);
    EXPECT_EQ(Keyword("@Scene.Width()"), QStringLiteral("3600"));
}

TEST_F(DesignerSessionOnDemo, TheFloorIsTheRoomsInside) {
    Control<QCheckBox>("CBTop")->setChecked(true);
    Control<QCheckBox>("CBRight")->setChecked(true);
    for (auto [box, text] : {std::pair{"TextAttr1Length", "3600"}, {"TextAttr1Width", "3000"}}) {
        Control<QLineEdit>(box)->setText(QString::fromLatin1(text));
        emit Control<QLineEdit>(box)->editingFinished();
    }
    const int32_t floor = Floor();
    ASSERT_NE(floor, 0);
    // The walls stand outside the room's box (their faces on its edges): the floor is the box.
    EXPECT_EQ(Info(floor, 12).toInt(), 3600);
    EXPECT_EQ(Info(floor, 13).toInt(), 3000);
    EXPECT_EQ(Info(floor, dovrelia::kInfoPosX).toInt(), -1800);
    EXPECT_EQ(Info(floor, dovrelia::kInfoPosY).toInt(), -1500);
}

// The floor colour chosen in the room step colours the floor in plan and in 3D.
TEST_F(DesignerSessionOnDemo, TheFloorTakesItsColourInPlanAnd3D) {
    Control<QCheckBox>("CBTop")->setChecked(true);
    const int32_t floor = Floor();
    ASSERT_NE(floor, 0);
    const QColor terracotta(190, 70, 40);
    const int planBefore = PixelsNear(WorkSpace(), terracotta);
    prompts_.QueueColour(terracotta);
    Control<QPushButton>("ColourFloor")->click();
    EXPECT_TRUE(Info(floor, kInfoTexture1).startsWith(QLatin1String("190070040")))
        << Info(floor, kInfoTexture1).toStdString();
    EXPECT_GT(PixelsNear(WorkSpace(), terracotta), planBefore + 1000);
    window_->PressStep(3);
    // Lit, the 3D floor is brighter or darker than its colour, of the same hue.
    EXPECT_GT(PixelsOfHue(WorkSpace(), terracotta), 1000);
}

TEST_F(DesignerSessionOnDemo, ANameWithoutExtensionIsSavedAsASceneOfTheProjectsFolder) {
    const QString projects = dovrelia::ProjectsFolder(state_);
    EXPECT_TRUE(QFileInfo(projects).isDir());
    EXPECT_NE(QDir(projects).absolutePath(), QDir::currentPath());
    prompts_.QueueFile(QDir(projects).filePath(QStringLiteral("cuisine-dupont")));
    ASSERT_TRUE(window_->FileSaveAs());
    const QString saved = QDir(projects).filePath(QStringLiteral("cuisine-dupont.scn"));
    EXPECT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(state_.strScenePath, saved);
    // The Save As dialog opened in the projects folder.
    EXPECT_EQ(prompts_.Requests().back().initialFolder, projects);

    // Open lists it (the dialog's filter) in the folder it opens in, and opens it.
    window_->StartNewProject();
    prompts_.QueueFile(saved);
    window_->FileOpen();
    const dovreliatest::PromptRequest& open = prompts_.Requests().back();
    EXPECT_EQ(open.initialFolder, projects);
    QStringList patterns;
    for (const QString& filter : dovrelia::QtNameFilters(open.filter))
        patterns << filter.section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
    EXPECT_TRUE(QDir(open.initialFolder).entryList(patterns, QDir::Files).contains(
        QStringLiteral("cuisine-dupont.scn")));
    EXPECT_EQ(state_.strScenePath, saved);
}

TEST_F(DesignerSessionOnDemo, PrintingTheWholeFileNamesThePdfItWrote) {
    const std::string printed = user_ + "/printed";
    platform::SetPrinterFolder(printed);
    prompts_.QueueAnswer(dovrelia::Answer::Yes); // print the whole file
    prompts_.QueueAnswer(dovrelia::Answer::No);  // the folder is not opened
    Control<QPushButton>("PrintButton")->click();
    platform::SetPrinterFolder(std::string());

    const QStringList pdfs =
        QDir(QString::fromStdString(printed)).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString pdf = QDir(QString::fromStdString(printed)).filePath(pdfs.first());
    const QStringList lines = prompts_.Lines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[1].contains(QDir::toNativeSeparators(pdf))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QLatin1String("YesNo"))) << lines[1].toStdString();

    // The estimate, the plan and the perspective: three pages a PDF reader reads.
    QProcess reader;
    const QString prefix = QString::fromStdString(user_ + "/page");
    reader.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"),
                                              QStringLiteral("-png"), pdf, prefix});
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(QString::fromStdString(user_))
                  .entryList({QStringLiteral("page*.png")}, QDir::Files)
                  .size(),
              3);
}

// The room's dimensions in the plan's first framing: their figures (the dimensions' dark blue
// glyphs standing upright, apart from the lines) at least 10 pixels high.
TEST_F(DesignerSessionOnDemo, TheDimensionsFiguresReadAtTheFirstFraming) {
    Control<QCheckBox>("CBTop")->setChecked(true);
    Control<QCheckBox>("CBLeft")->setChecked(true);
    const QImage plan = WorkSpace();
    auto blue = [&](int x, int y) {
        const QColor c = plan.pixelColor(x, y);
        return c.blue() > 100 && c.red() < 90 && c.green() < 90;
    };
    std::vector<uint8_t> seen(size_t(plan.width() * plan.height()), 0);
    int figures = 0;
    for (int y0 = 0; y0 < plan.height(); ++y0)
        for (int x0 = 0; x0 < plan.width(); ++x0) {
            if (seen[size_t(y0 * plan.width() + x0)] || !blue(x0, y0)) continue;
            // One glyph or line: its pixels joined side by side or corner to corner.
            int left = x0, right = x0, top = y0, bottom = y0;
            std::vector<QPoint> todo{QPoint(x0, y0)};
            seen[size_t(y0 * plan.width() + x0)] = 1;
            while (!todo.empty()) {
                const QPoint p = todo.back();
                todo.pop_back();
                left = std::min(left, p.x());
                right = std::max(right, p.x());
                top = std::min(top, p.y());
                bottom = std::max(bottom, p.y());
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= plan.width() || y >= plan.height()) continue;
                        if (seen[size_t(y * plan.width() + x)] || !blue(x, y)) continue;
                        seen[size_t(y * plan.width() + x)] = 1;
                        todo.emplace_back(x, y);
                    }
            }
            const int width = right - left + 1, height = bottom - top + 1;
            if (height >= 10 && height <= 20 && width <= height) ++figures;
        }
    // "3000" over the top wall at least, and the figures of its chain.
    EXPECT_GE(figures, 4);
}

// Each step as the designer sees it, grabbed at the window's design size; the pictures go to
// the tests' screenshots folder for people to look at.
TEST_F(DesignerSessionOnDemo, EveryStepShowsEveryTextWhole) {
    // Beside the run's temporary folder when the test scripts give one (it is emptied after the
    // run), else in the system's temporary folder: never above it.
    const char* runTmp = std::getenv("ORVEX_TEST_TMP");
    const QString folder =
        runTmp && *runTmp
            ? QDir(QString::fromLocal8Bit(runTmp)).absoluteFilePath(QStringLiteral("../screenshots"))
            : QDir(QString::fromStdString(testsupport::TestTmpRoot().string()))
                  .absoluteFilePath(QStringLiteral("dovrelia-screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Control<QCheckBox>("CBTop")->setChecked(true);
    Control<QCheckBox>("CBLeft")->setChecked(true);
    const char* const steps[] = {"1-room", "2-models", "3-placing", "4-3d", "5-articles"};
    for (int step = 0; step < 5; ++step) {
        window_->PressStep(step);
        const QImage picture = window_->grab().toImage();
        EXPECT_TRUE(picture.save(QDir(folder).filePath(
            QStringLiteral("step-%1.png").arg(QString::fromLatin1(steps[step])))));
        for (QObject* control : window_->Controls()) {
            auto* widget = qobject_cast<QWidget*>(control);
            if (!widget || !widget->isVisible()) continue;
            QString why;
            EXPECT_TRUE(dovrelia::HoldsText(widget, &why))
                << steps[step] << ": " << why.toStdString();
        }
    }
}

} // namespace
