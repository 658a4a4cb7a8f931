// The main window on the demo installation through the real automation library: the views
// the engine exports are what the work space shows, and the observer turns as the engine
// keeps its angles.
#include "desktop/app/main_form.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/support/picture_counts.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using dovreliatest::Colours;
using dovrelia::MainForm;

class MainWindowOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    QImage Exported(const char* file) const {
        return QImage(QDir(state_.sessionImageFolder).filePath(QLatin1String(file)))
            .convertToFormat(QImage::Format_RGB32);
    }
    // What the window shows inside the work space's rectangle.
    QImage Shown() {
        QApplication::processEvents();
        const QRect area(window_->WorkSpace()->mapTo(window_.get(), QPoint(0, 0)),
                         window_->WorkSpace()->size());
        return window_->grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    }
    QPushButton* Button(const char* name) {
        return qobject_cast<QPushButton*>(window_->Widget(QString::fromLatin1(name)));
    }
};

TEST_F(MainWindowOnDemo, TheWorkSpaceShowsWhatTheEngineExported) {
    Open();
    ASSERT_EQ(state_.lStep, 0);
    const QSize size(state_.iWorkSpaceWidth, state_.iWorkSpaceHeight);
    ASSERT_GT(size.width(), 0);
    ASSERT_GT(size.height(), 0);
    const QImage plan = Exported("PLAN.BMP");
    EXPECT_EQ(plan.size(), size);
    EXPECT_EQ(window_->WorkSpace()->Picture(), plan);

    // The room of four walls, through the program's own client.
    const QString room = QDir(state_.installFolder).filePath(QStringLiteral("1111.SCN"));
    ASSERT_TRUE(client_.Scene().FileLoad(state_.lSessionId, room));
    ASSERT_TRUE(client_.Scene().ZoomInitial(state_.lSessionId));
    window_->WorkSpaceRefresh();
    const struct {
        int step;
        const char* file;
    } steps[] = {{0, "PLAN.BMP"}, {2, "PLAN.BMP"}, {3, "PERS.JPG"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        window_->PressStep(s.step);
        const QImage exported = Exported(s.file);
        EXPECT_EQ(exported.size(), size);
        EXPECT_EQ(Shown(), exported);
        EXPECT_GE(Colours(exported), 2);
    }

    // The engine keeps the angles: 270 + 5 reads -85, and the vertical one stops at 90.
    auto& scene = client_.Scene();
    ASSERT_TRUE(scene.ViewSetObserverHAngle(state_.lSessionId, 270));
    Button("PersRight")->click();
    EXPECT_EQ(scene.ViewGetObserverHAngle(state_.lSessionId), -85);
    ASSERT_TRUE(scene.ViewSetObserverVAngle(state_.lSessionId, 90));
    Button("PersBottom")->click();
    EXPECT_EQ(scene.ViewGetObserverVAngle(state_.lSessionId), 90);
    EXPECT_EQ(Shown(), Exported("PERS.JPG"));

    // A new size: the view is exported at it.
    window_->resize(window_->width() + 60, window_->height() + 30);
    QApplication::processEvents();
    const QSize larger(state_.iWorkSpaceWidth, state_.iWorkSpaceHeight);
    EXPECT_EQ(larger, size + QSize(60, 30));
    EXPECT_EQ(Exported("PERS.JPG").size(), larger);
    EXPECT_EQ(Shown(), Exported("PERS.JPG"));
}

} // namespace
