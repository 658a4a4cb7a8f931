// The main window's closing (the save question, the stored place and size, the image folders
// of this and of old sessions, the end of the session) and the price notice at activation.
#include "desktop/app/main_form.h"
#include "desktop/app/startup.h"
#include "desktop/client/locale.h"
#include "desktop/shell/desktop_state.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/support/watchdog.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

using dovrelia::Answer;
using dovrelia::MainForm;
namespace fs = std::filesystem;

namespace {

class MainWindowClosing : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        images_ = folder_ + "/user/Images";
        fake_.ClearLog();
    }
    void TearDown() override {
        for (int fd : locks_) ::close(fd);
        FormFixture::TearDown();
    }
    // A session folder of another program, made `daysBack` calendar days ago at noon.
    std::string OldSession(const std::string& name, int daysBack) {
        const std::string path = images_ + "/" + name;
        fs::create_directories(path);
        const QDateTime made(dovrelia::Today().addDays(-daysBack), QTime(12, 0));
        testsupport::WriteHostFile(path + "/session.created",
                                   made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString());
        testsupport::WriteHostFile(path + "/PLAN.BMP", "picture");
        return path;
    }
    // Holds the folder's lock as its running program does.
    void HoldLock(const std::string& folder) {
        const int fd = ::open((folder + "/session.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        locks_.push_back(fd);
    }
    QVariant Stored(const char* key) {
        return dovrelia::OpenUserSettings(state_)->value(QStringLiteral("Settings/%1").arg(QLatin1String(key)));
    }

    std::string images_;
    std::vector<int> locks_;
    dovreliatest::PromptLog prompts_;
};

// Cancel, or a save that did not save: the window stays, nothing is stored or deleted, the
// session goes on.
TEST_F(MainWindowClosing, CancelOrAnUnsavedSceneKeepsTheWindow) {
    const std::string old = OldSession("55", 5);
    for (Answer answer : {Answer::Cancel, Answer::Yes}) {
        MainForm window(state_);
        window.show();
        state_.bModified = dovrelia::kTrue;
        fake_.ClearLog();
        prompts_.QueueAnswer(answer);
        // Yes on an untitled scene asks for a name; cancelled, nothing is saved.
        if (answer == Answer::Yes) prompts_.QueueFile(std::nullopt);
        const qsizetype asked = prompts_.Lines().size();
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(prompts_.Lines().value(asked),
                  QStringLiteral("Message(\"Voulez-vous enregistrer la scène en cours ?\", "
                                 "\"Dovrelia\", YesNoCancel, Question)"));
        EXPECT_FALSE(Stored("MainLeft").isValid());
        EXPECT_TRUE(fs::exists(state_.sessionImageFolder.toStdString()));
        EXPECT_TRUE(fs::exists(old));
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Appli.EndSession")).isEmpty());
        EXPECT_FALSE(state_.sessionEnded);
    }
    EXPECT_EQ(prompts_.UnusedAnswers(), 0);
}

TEST_F(MainWindowClosing, NoStoresTheGeometryCleansTheImagesAndEndsTheSession) {
    const std::string yesterday = OldSession("101", 1);
    const std::string twoDays = OldSession("-202", 2);
    const std::string held = OldSession("303-2", 3);
    HoldLock(held);
    const std::string keep = OldSession("keep", 9);
    // A link with a session's name leading out of the folder: removed, never followed.
    const std::string outside = folder_ + "/outside";
    fs::create_directories(outside);
    testsupport::WriteHostFile(outside + "/precious.txt", "keep me");
    fs::create_directory_symlink(outside, images_ + "/404");
    const timespec old[2] = {{time(nullptr) - 5 * 86400, 0}, {time(nullptr) - 5 * 86400, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (images_ + "/404").c_str(), old, AT_SYMLINK_NOFOLLOW), 0);

    bool foldersDoneAtEnd = false;
    fake_.AnswerWith(QStringLiteral("Appli.EndSession"), [&](const std::vector<dovrelia::Value>&) {
        foldersDoneAtEnd = !fs::exists(twoDays) && !fs::exists(state_.sessionImageFolder.toStdString());
        return dovrelia::Value(true);
    });
    QRect closedAt;
    {
        MainForm window(state_);
        window.setGeometry(40, 30, 800, 600);
        window.show();
        state_.bModified = dovrelia::kTrue;
        fake_.ClearLog();
        prompts_.QueueAnswer(Answer::No);
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(window.isVisible());
        const QRect frame = window.frameGeometry();
        closedAt = frame;
        EXPECT_EQ(Stored("MainLeft").toString(), QString::number(frame.x() * 15));
        EXPECT_EQ(Stored("MainTop").toString(), QString::number(frame.y() * 15));
        EXPECT_EQ(Stored("MainWidth").toString(), QString::number(frame.width() * 15));
        EXPECT_EQ(Stored("MainHeight").toString(), QString::number(frame.height() * 15));
    }
    EXPECT_FALSE(fs::exists(state_.sessionImageFolder.toStdString()));
    EXPECT_TRUE(fs::exists(yesterday));
    EXPECT_FALSE(fs::exists(twoDays));
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(keep));
    EXPECT_FALSE(fs::exists(fs::symlink_status(images_ + "/404")));
    EXPECT_TRUE(fs::exists(outside + "/precious.txt"));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.EndSession")),
              QStringList{QStringLiteral("Appli.EndSession(7)")});
    EXPECT_TRUE(foldersDoneAtEnd);
    EXPECT_TRUE(state_.sessionEnded);
    EXPECT_FALSE(fake_.HasObjects());

    // The next start opens where the window was.
    ASSERT_TRUE(fake_.CreateObjects(nullptr));
    state_.bModified = dovrelia::kFalse;
    MainForm next(state_);
    next.Load();
    EXPECT_EQ(next.frameGeometry(), closedAt);
    next.show();
    EXPECT_EQ(next.frameGeometry(), closedAt);
}

// The settings file the user gave a mode and a shared group keeps both when the closing window
// rewrites it.
TEST_F(MainWindowClosing, TheSettingsFileKeepsItsModeAndGroup) {
    const std::string path = dovrelia::UserSettingsPath(state_).toStdString();
    {
        auto store = dovrelia::OpenUserSettings(state_);
        store->setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("1234"));
    }
    const gid_t group = 100; // "users" on Debian; any group other than ours shows the fault
    ASSERT_EQ(::chown(path.c_str(), uid_t(-1), group), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
        MainForm window(state_);
        window.show();
        window.move(40, 60);
        EXPECT_TRUE(window.close());
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino) << "rewritten";
    EXPECT_NE(Stored("MainLeft").toString(), QStringLiteral("1234"));
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_gid, group);
}

// A thing that is no regular file at the settings file's name: a named pipe (whose open would
// wait for ever), a folder, a link to a pipe. The window opens at its default place after one
// message, and closes without touching it. A watchdog opens the pipe's other end should the
// program wait on it, so that a hang fails the test instead of stopping it.
TEST_F(MainWindowClosing, ASettingsFileThatIsNoRegularFileIsToldAndLeftAlone) {
    const std::string path = dovrelia::UserSettingsPath(state_).toStdString();
    const std::string pipe = folder_ + "/user/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* name;
        std::function<void()> plant;
    } cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [&] { fs::create_directory(path); }},
        {"link to a named pipe", [&] { fs::create_symlink(pipe, path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(path);
        c.plant();
        testsupport::PipeWatchdog watchdog({path, pipe});
        const qsizetype asked = prompts_.Lines().size();
        prompts_.QueueAnswer(Answer::Ok);
        {
            MainForm window(state_);
            window.Load();
            window.show();
            EXPECT_TRUE(window.close());
        }
        watchdog.Stop();
        ASSERT_FALSE(watchdog.Fired()) << "the program waited on the settings file";
        const QStringList lines = prompts_.Lines().mid(asked);
        ASSERT_EQ(lines.size(), 1) << lines.join(QStringLiteral("\n")).toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("n'est pas un fichier ordinaire")))
            << lines[0].toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)); // left as it was
        ASSERT_TRUE(fake_.CreateObjects(nullptr));
    }
}

TEST_F(MainWindowClosing, AMinimisedWindowKeepsTheStoredGeometry) {
    {
        auto store = dovrelia::OpenUserSettings(state_);
        store->setValue(QStringLiteral("Settings/MainLeft"), QStringLiteral("1234"));
    }
    MainForm window(state_);
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window.isMinimized());
    EXPECT_TRUE(window.close()); // unmodified: no question
    EXPECT_TRUE(prompts_.Lines().isEmpty());
    EXPECT_EQ(Stored("MainLeft").toString(), QStringLiteral("1234"));
    EXPECT_FALSE(Stored("MainTop").isValid());
    EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.EndSession")).size(), 1);
}

// The images folder missing altogether, or a folder that cannot go: the session still ends.
TEST_F(MainWindowClosing, MissingImagesFolderStillEndsTheSession) {
    fs::remove_all(images_);
    MainForm window(state_);
    EXPECT_TRUE(window.Unload());
    EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.EndSession")).size(), 1);
    // Unloading twice ends nothing twice.
    EXPECT_TRUE(window.Unload());
    EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.EndSession")).size(), 1);
}

class PriceNotice : public MainWindowClosing {};

TEST_F(PriceNotice, ShownAtEveryActivationWhileTheKeyIsSet) {
    WriteInstallFile("DOV.INI", "[Application]\r\nPriceValidityDate=31/12/2025\r\n");
    testsupport::WriteHostFile(folder_ + "/install/DOC/FRA/HELP.HTM", "<p>Aide</p><END>");
    MainForm window(state_);
    window.Load();
    for (int i = 0; i < 3; ++i) prompts_.QueueAnswer(Answer::Ok);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    const QString notice = QStringLiteral(
        "Message(\"Attention : les prix indiqués dans ce logiciel sont valides jusqu'au "
        "31/12/2025\", \"Dovrelia\", Ok, None)");
    ASSERT_EQ(prompts_.Lines(), QStringList{notice});
    EXPECT_EQ(state_.strPriceValidityDate, QStringLiteral("31/12/2025"));
    // Closing the help box makes the window active again.
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    window.ShowHelpBox();
    QApplication::processEvents();
    EXPECT_EQ(prompts_.Lines(), (QStringList{notice, notice}));
    // A message box is no form of the program: closing it (the notice's own box among them)
    // brings no new notice, which would otherwise follow every notice for ever.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Dovrelia"), QStringLiteral("x"),
                    QMessageBox::Ok, &window);
    box.show();
    QApplication::setActiveWindow(&box);
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    EXPECT_EQ(prompts_.Lines(), (QStringList{notice, notice}));
    box.hide();
    window.hide();
}

TEST_F(PriceNotice, EmptyOrLongKeys) {
    WriteInstallFile("DOV.INI", "[Application]\r\nPriceValidityDate=\r\n");
    {
        MainForm window(state_);
        window.Load();
        window.ShowPriceNotice();
        EXPECT_TRUE(prompts_.Lines().isEmpty());
        EXPECT_TRUE(state_.strPriceValidityDate.isEmpty());
    }
    WriteInstallFile("DOV.INI", "[Application]\r\nPriceValidityDate=" + std::string(40, '9') + "\r\n");
    MainForm window(state_);
    prompts_.QueueAnswer(Answer::Ok);
    window.ShowPriceNotice();
    EXPECT_EQ(state_.strPriceValidityDate, QString(31, QLatin1Char('9')));
}

} // namespace
