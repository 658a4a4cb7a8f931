// A scene built and saved through the engine's calls alone, never drawn in a plan (a template
// read and written again, as a script makes one), opened in the window with the open command:
// the placing step's plan shows the room framed in the work space, not a corner of it drawn
// life-size.
#include "desktop/app/main_form.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "tests/desktop/wrapper/demo_window_fixture.h"
#include "tests/support/test_folder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

class OpenedScenePlanOnDemo : public dovreliatest::DemoWindowFixture {
  protected:
    void SetUp() override {
        DemoWindowFixture::SetUp();
        folder_ = testsupport::MakeTestFolder("opened-plans");
        Open();
    }
    void TearDown() override {
        DemoWindowFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
};

TEST_F(OpenedScenePlanOnDemo, AScriptsSceneOpensWithItsRoomFramed) {
    for (const char* room : {"0111.SCN", "1010.SCN", "0011.SCN"}) {
        SCOPED_TRACE(room);
        // Read and written again through the calls, in the 3D mode a script left it in.
        auto& scene = client_.Scene();
        ASSERT_TRUE(scene.FileLoad(state_.lSessionId, state_.installFolder + "/" + room));
        scene.ViewSetMode(state_.lSessionId, 4);
        const QString path = QString::fromStdString(folder_) + "/" + room;
        ASSERT_TRUE(scene.FileSave(state_.lSessionId, path));

        state_.bModified = dovrelia::kFalse;
        prompts_.QueueFile(path);
        window_->FileOpen();
        ASSERT_EQ(state_.lStep, 2);
        const QImage picture = static_cast<dovrelia::PictureBox*>(
                                   window_->Widget(QStringLiteral("WorkSpace")))
                                   ->Picture()
                                   .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull());
        // The walls' lines and hatching: the dark pixels that touch another, the grid's lone
        // dots left out.
        auto dark = [&picture](int x, int y) {
            if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height()) return false;
            const QRgb c = picture.pixel(x, y);
            return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
        };
        int x0 = picture.width(), y0 = picture.height(), x1 = -1, y1 = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (dark(x, y) && (dark(x - 1, y) || dark(x + 1, y) || dark(x, y - 1) || dark(x, y + 1)))
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                    y1 = std::max(y1, y);
        ASSERT_GE(x1, 0) << "no wall drawn";
        EXPECT_TRUE(x0 > 0 && y0 > 0 && x1 < picture.width() - 1 && y1 < picture.height() - 1)
            << "the room is cut: columns " << x0 << "-" << x1 << ", rows " << y0 << "-" << y1
            << " of " << picture.width() << " x " << picture.height();
        EXPECT_GT(std::max(double(x1 - x0 + 1) / picture.width(),
                           double(y1 - y0 + 1) / picture.height()),
                  0.6)
            << "the room is small: columns " << x0 << "-" << x1 << ", rows " << y0 << "-" << y1;
    }
}

} // namespace
