// Files the desktop reads from its installation that someone replaced by a named pipe, a folder
// or a file far too large: each read answers at once with nothing, and the designer is told of
// a planted pipe or an oversized file once, instead of the program hanging in open() before its
// window shows.
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/regular_file.h"
#include "desktop/shell/template_file.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/support/watchdog.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PlantedPictures, APipeAFolderOrAHugeFileAnswersAtOnceAndTheDesignerIsTold) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    auto path = [&](const char* name) { return QDir(folder).filePath(QLatin1String(name)); };
    ASSERT_EQ(::mkfifo(path("splash.bmp").toStdString().c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("step_room.bmp").toStdString().c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("HELP.HTM").toStdString().c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("logo.jpg").toStdString().c_str(), 0600), 0);
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.bmp")));
    {
        QImage small(4, 4, QImage::Format_RGB32);
        small.fill(Qt::red);
        ASSERT_TRUE(small.save(path("huge.bmp"), "BMP"));
        ASSERT_EQ(::truncate(path("huge.bmp").toStdString().c_str(), off_t(dovrelia::kMaxPictureFileBytes) + 1), 0);
    }
    dovrelia::DesktopState state;
    state.installFolder = folder;
    const struct {
        const char* file;
        std::function<bool()> readsNothing;
        bool told = true; // the pictures the settings name and the help page
    } cases[] = {
        {"splash.bmp",
         [&] { return dovrelia::LoadSettingsPicture(state, QStringLiteral("WelcomeScreenImage"), QStringLiteral("splash.bmp")).isNull(); }},
        {"step_room.bmp",
         [&] { return dovrelia::LoadSettingsPicture(state, QStringLiteral("StepRoom"), QStringLiteral("step_room.bmp")).isNull(); }},
        {"step_room.bmp",
         [&] {
             // A picture box loading a file for a panel: refused at once; its panel tells.
             dovrelia::PictureBox box;
             return !box.LoadPicture(path("step_room.bmp"));
         },
         false},
        {"HELP.HTM", [&] { return dovrelia::ReadTemplateFile(path("HELP.HTM")).isEmpty(); }},
        {"logo.jpg", [&] { return dovrelia::LoadSettingsPicture(state, QStringLiteral("RightTopLogo"), QStringLiteral("logo.jpg")).isNull(); }},
        {"logo.jpg", [&] { return dovrelia::ReadImageFile(path("logo.jpg")).isNull(); }, false},
        {"folder.bmp",
         [&] { return dovrelia::LoadSettingsPicture(state, QStringLiteral("Logo"), QStringLiteral("folder.bmp")).isNull(); },
         false},
        {"huge.bmp",
         [&] { return dovrelia::LoadSettingsPicture(state, QStringLiteral("Logo"), QStringLiteral("huge.bmp")).isNull(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const int answer = testsupport::RunInChild(
            [&] {
                dovreliatest::PromptLog prompts;
                if (c.told) prompts.QueueAnswer(dovrelia::Answer::Ok);
                const bool nothing = c.readsNothing();
                const auto& asked = prompts.Requests();
                const bool told = asked.size() == 1 &&
                                  asked[0].text.contains(QString::fromLatin1(c.file)) &&
                                  asked[0].icon == dovrelia::Icon::Warning;
                return (nothing ? 1 : 0) | (told ? 2 : 0) | (asked.empty() ? 4 : 0);
            },
            10);
        EXPECT_EQ(answer, c.told ? 3 : 5) << "1: nothing read, 2: the designer told, 4: no prompt; -1: it hung";
    }
    // A picture that is there reads as before, without a word.
    QImage fine(3, 2, QImage::Format_RGB32);
    fine.fill(Qt::blue);
    ASSERT_TRUE(fine.save(path("fine.bmp"), "BMP"));
    dovreliatest::PromptLog prompts;
    EXPECT_EQ(dovrelia::LoadSettingsPicture(state, QStringLiteral("Logo"), QStringLiteral("fine.bmp")).size(),
              QSize(3, 2));
    EXPECT_TRUE(prompts.Requests().empty());
}

} // namespace
