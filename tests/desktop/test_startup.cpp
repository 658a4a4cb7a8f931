// Start-up with the recording fake: the order of its calls, the state it sets from DOV.INI,
// the session image folder in the per-user folder, and every reason it stops.
#include "desktop/app/startup.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/translation.h"
#include "platform/kernel/clock.h"
#include "tests/desktop/support/fake_orvantis.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/support/watchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

using dovrelia::DesktopState;
using dovrelia::StartUp;
using dovreliatest::FakeOrvantis;
using dovreliatest::PromptLog;

namespace {

// 2026-03-14 09:26:53.589 UTC.
constexpr int64_t kNow = 1773480413589;

// The keys the forms shown at start-up cannot do without.
const std::string kGoodIni = "[Application]\r\nBackColor=&HFFFFFF\r\n"
                             "[Cabinets]\r\nDefaultModelRank=0\r\nDefaultFrontColorRank=0\r\n";

// The ASSERT lines leave only this helper when they fail: the calling test is marked failed but
// runs on. Truncating lets the looped cases write DOV.INI again without remains of a longer
// earlier version.
void WriteBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// A file that cannot be opened reads as empty, the same as an empty file, so callers compare the
// result with text that is not empty.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets its own pair of temporary folders, a recording fake and a state wired to both.
// Tests that need several start-ups make further fakes and states and pass them through Prepare,
// so that they share the folders but not the call log.
class StartUpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so no test runs without its folders.
        ASSERT_TRUE(install_.isValid());
        ASSERT_TRUE(home_.isValid());
        // The fixed clock and the UTC zone together make the session stamp predictable: kNow reads
        // back as 2026-03-14 09:26:53.
        platform::SetFakeClock(kNow);
        ASSERT_TRUE(platform::SetTimeZone("UTC"));
        // The session folder takes its name from the tick count. Tests that check the name set
        // another count before they call StartUp.
        platform::SetFakeTickCount(123456);
        Prepare(state_, fake_);
    }
    // Runs as well after tests that released the lock themselves or stopped before taking it, so
    // the release has to accept a state whose lock is -1. It covers state_ alone: a test that
    // starts up with a local state releases that one itself.
    void TearDown() override {
        dovrelia::ReleaseSessionFolderLock(state_);
        // One test takes the write permission from the installation folder. It must be back before
        // install_ is destroyed, since files cannot be removed from a folder without it.
        QFile::setPermissions(install_.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::ClearFakeClock();
        platform::SetTimeZone(nullptr);
    }

    // Sets paths and the fake but creates no folder. Calling it for two states gives two programs
    // that share one installation and one user, which is how the name clash of session folders is
    // tested.
    void Prepare(DesktopState& state, FakeOrvantis& fake) {
        state.installFolder = install_.path();
        state.userFolder = UserFolder();
        state.orvantis = &fake;
    }
    // A subfolder of home_ that does not exist at first: tests that put a file there before
    // start-up have to create it.
    QString UserFolder() const { return QDir(home_.path()).filePath(QStringLiteral("Dovrelia")); }
    QString Images() const { return QDir(UserFolder()).filePath(QStringLiteral("Images")); }
    QString InstallFile(const char* name) const {
        return QDir(install_.path()).filePath(QLatin1String(name));
    }
    void WriteIni(const std::string& bytes) { WriteBytes(InstallFile("DOV.INI"), bytes); }

    // Members are destroyed in reverse order, so state_, which points to fake_, goes first and the
    // folders go last.
    QTemporaryDir install_;
    QTemporaryDir home_;
    FakeOrvantis fake_;
    DesktopState state_;
};

TEST_F(StartUpTest, WithoutSettingsFileTheCallsComeInOrderWithTheDefaults) {
    QString error;
    const bool started = StartUp(state_, &error);

    // The order matters: all four objects are made before the session opens, and the 7 in the
    // later calls is the session id. With no dictionary in the per-user folder, the path loaded is
    // the one in the installation.
    const QStringList expected = {
        QStringLiteral("CreateObject(\"Orvantis.Appli\")"),
        QStringLiteral("CreateObject(\"Orvantis.Scene\")"),
        QStringLiteral("CreateObject(\"Orvantis.Catalog\")"),
        QStringLiteral("CreateObject(\"Orvantis.Dico\")"),
        QStringLiteral("Appli.StartSession(\"SPACE.INI\")"),
        QStringLiteral("Dico.FileLoad(7, \"%1\")").arg(InstallFile("DOVDICO.LNG")),
        QStringLiteral("Appli.SetLanguage(7, \"FRA\")"),
    };
    ASSERT_GE(fake_.Log().size(), expected.size());
    // Compares just the first seven calls; what follows them in the log, up to the closing
    // EndSession, is checked separately below.
    EXPECT_EQ(fake_.Log().mid(0, expected.size()), expected);
    EXPECT_EQ(state_.lSessionId, 7);
    EXPECT_EQ(state_.strLanguage, QStringLiteral("FRA"));
    EXPECT_EQ(state_.strKeyLanguage, QStringLiteral("FRA"));
    EXPECT_EQ(state_.strDecimalChar, QStringLiteral(","));
    EXPECT_EQ(state_.applicationTitle, QStringLiteral("Dovrelia"));
    // 16777215 is &HFFFFFF, white: 255 * 65536 + 255 * 256 + 255.
    EXPECT_EQ(state_.lColourWalls, 16777215);
    EXPECT_EQ(state_.lColourFloor, 16777215);
    EXPECT_EQ(state_.lColourApertures, 16777215);
    EXPECT_EQ(state_.iMouseState, 0);
    EXPECT_EQ(state_.bModified, 0);

    // Without DOV.INI the main window has no background colour: start-up stops there, and
    // closes what it opened.
    EXPECT_FALSE(started);
    EXPECT_TRUE(error.contains(QLatin1String("BackColor"))) << error.toStdString();
    EXPECT_EQ(fake_.Log().last(), QStringLiteral("Appli.EndSession(7)"));
    EXPECT_FALSE(fake_.HasObjects());
}

// A language that is not accepted falls back to FRA without stopping start-up: here one with a
// slash, with four letters, of dots only, empty, or with a byte outside ASCII. An accepted one
// keeps its letter case, and a single letter will do. KeyLanguage has its own default, so
// Language=d still leaves FRA as the key language.
TEST_F(StartUpTest, ReadsLanguagesAndTitleFromTheSettingsFile) {
    // A title of 70 characters is cut to its first 63.
    const std::string k70(70, 'N');
    struct Case {
        // The strings put together at run time are held as std::string, since a plain pointer into
        // a temporary would dangle once the table is built.
        std::string application; // lines of [Application] besides BackColor
        const char* language;
        const char* keyLanguage;
        const char* decimal;
        std::string title;
    } cases[] = {
        {"Language=ENG\r\nKeyLanguage=FRA\r\nDecimalChar=.\r\nName=Cuisines\r\n", "ENG", "FRA", ".",
         "Cuisines"},
        {"Language=fra\r\nKeyLanguage=fra\r\n", "fra", "fra", ",", "Dovrelia"},
        {"Language=E/G\r\n", "FRA", "FRA", ",", "Dovrelia"},
        {"Language=ENGL\r\n", "FRA", "FRA", ",", "Dovrelia"},
        {"Language=..\r\n", "FRA", "FRA", ",", "Dovrelia"},
        {"Language=\r\n", "FRA", "FRA", ",", "Dovrelia"},
        {"Language=\xC9N\r\n", "FRA", "FRA", ",", "Dovrelia"},
        {"Language=d\r\n", "d", "FRA", ",", "Dovrelia"},
        {"Name=" + k70 + "\r\n", "FRA", "FRA", ",", k70.substr(0, 63)},
    };
    for (const Case& c : cases) {
        // A new fake and state for each case keep languages, title and logged calls of one case
        // out of the next. The fake is declared first so that it outlives the state pointing to
        // it.
        FakeOrvantis fake;
        DesktopState state;
        Prepare(state, fake);
        WriteIni("[Application]\r\nBackColor=&HFFFFFF\r\n" + c.application +
                 "[Cabinets]\r\nDefaultModelRank=0\r\nDefaultFrontColorRank=0\r\n");
        QString error;
        ASSERT_TRUE(StartUp(state, &error)) << error.toStdString();
        // Released before the checks, as TearDown knows only state_. The folder itself stays, so
        // with the tick count unchanged the next case moves on to a numbered name.
        dovrelia::ReleaseSessionFolderLock(state);
        const QString what = QString::fromStdString(c.application);
        EXPECT_EQ(state.strLanguage, QString::fromLatin1(c.language)) << what.toStdString();
        EXPECT_EQ(state.strKeyLanguage, QString::fromLatin1(c.keyLanguage)) << what.toStdString();
        EXPECT_EQ(state.strDecimalChar, QString::fromLatin1(c.decimal)) << what.toStdString();
        EXPECT_EQ(state.applicationTitle, QString::fromStdString(c.title)) << what.toStdString();
        // The call has to carry the accepted language, not the raw text: for Language=ENGL it is
        // made once, with FRA.
        EXPECT_EQ(
            fake.Calls(QStringLiteral("Appli.SetLanguage")),
            QStringList{
                QStringLiteral("Appli.SetLanguage(7, \"%1\")").arg(QLatin1String(c.language))})
            << what.toStdString();
    }
}

TEST_F(StartUpTest, LoadsThePerUserDictionaryOnceThereIsOne) {
    WriteIni(kGoodIni);
    ASSERT_TRUE(QDir().mkpath(UserFolder()));
    const QString own = QDir(UserFolder()).filePath(QStringLiteral("DOVDICO.LNG"));
    WriteBytes(own, "saved");
    QString error;
    ASSERT_TRUE(StartUp(state_, &error)) << error.toStdString();
    // The whole list is compared, so the per-user dictionary has to replace the one of the
    // installation and not be loaded on top of it.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Dico.FileLoad")),
              QStringList{QStringLiteral("Dico.FileLoad(7, \"%1\")").arg(own)});
}

TEST_F(StartUpTest, AnObjectThatCannotBeMadeStopsBeforeAnySession) {
    WriteIni(kGoodIni);
    // The first and the last object in the order of creation. When Orvantis.Dico fails, three
    // objects already exist, and HasObjects shows that they were let go.
    for (const char* progId : {"Orvantis.Appli", "Orvantis.Dico"}) {
        FakeOrvantis fake;
        fake.Unregister(QLatin1String(progId));
        DesktopState state;
        Prepare(state, fake);
        QString error;
        EXPECT_FALSE(StartUp(state, &error)) << progId;
        EXPECT_TRUE(error.contains(QLatin1String(progId))) << error.toStdString();
        // The dot limits this to calls made on the object, such as Appli.StartSession; the
        // CreateObject entry for Orvantis.Appli does not count.
        EXPECT_TRUE(fake.Calls(QStringLiteral("Appli.")).isEmpty()) << progId;
        EXPECT_FALSE(fake.HasObjects()) << progId;
        EXPECT_FALSE(QFileInfo::exists(Images())) << progId;
    }
}

TEST_F(StartUpTest, AStopIsToldInOneMessageBox) {
    WriteIni(kGoodIni);
    fake_.Unregister(QStringLiteral("Orvantis.Appli"));
    PromptLog prompts;
    // The answer is queued before the call, because the box is asked and answered inside
    // StartUpOrTell.
    prompts.QueueAnswer(dovrelia::Answer::Ok);
    EXPECT_FALSE(dovrelia::StartUpOrTell(state_));
    ASSERT_EQ(prompts.Requests().size(), 1u);
    const auto& box = prompts.Requests().front();
    EXPECT_TRUE(box.text.contains(QLatin1String("Orvantis.Appli"))) << box.text.toStdString();
    EXPECT_EQ(box.title, QStringLiteral("Dovrelia"));
    EXPECT_EQ(box.buttons, dovrelia::Buttons::Ok);
    EXPECT_EQ(box.icon, dovrelia::Icon::Critical);

    // A start-up that goes through shows nothing (an unexpected box would fail the test).
    FakeOrvantis fake;
    // A second fake is needed because Orvantis.Appli stays unregistered in fake_.
    DesktopState state;
    Prepare(state, fake);
    EXPECT_TRUE(dovrelia::StartUpOrTell(state));
    EXPECT_EQ(prompts.Requests().size(), 1u);
    dovrelia::ReleaseSessionFolderLock(state);
}

TEST_F(StartUpTest, ASessionThatDoesNotOpenStopsStartUp) {
    WriteIni(kGoodIni);
    // A session id of 0 means that no session was opened.
    fake_.Answer(QStringLiteral("Appli.StartSession"), int32_t(0));
    QString error;
    EXPECT_FALSE(StartUp(state_, &error));
    EXPECT_TRUE(error.contains(QLatin1String("SPACE.INI"))) << error.toStdString();
    // With no session there is nothing to end, unlike the later stops, which log EndSession(7).
    // The dictionary is not touched either, since its load needs the session id.
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Appli.EndSession")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Dico.")).isEmpty());
    EXPECT_FALSE(fake_.HasObjects());
}

TEST_F(StartUpTest, TheSessionFolderIsNamedByTheSignedTickCountAndLocked) {
    WriteIni(kGoodIni);
    // As an unsigned number this is 2147483653; read as a signed 32-bit number it is 2147483653 -
    // 4294967296 = -2147483643, the folder name expected below.
    platform::SetFakeTickCount(0x80000005u);
    QString error;
    ASSERT_TRUE(StartUp(state_, &error)) << error.toStdString();

    const QString folder = QDir(Images()).filePath(QStringLiteral("-2147483643"));
    EXPECT_EQ(state_.strSessionFolder, QStringLiteral("-2147483643"));
    EXPECT_EQ(state_.sessionImageFolder, folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask drops the file type and keeps the permission and special bits, so the folder must
    // be open to its owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    EXPECT_TRUE(dovrelia::SessionFolderInUse(folder));
    const std::optional<QDateTime> created = dovrelia::SessionFolderCreated(folder);
    ASSERT_TRUE(created);
    // The stamp holds whole seconds: the 589 milliseconds of kNow are dropped.
    EXPECT_EQ(*created, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53)));

    // The lock, not the folder's existence, marks a session as running. After the release the
    // state holds -1, and TearDown's second release finds nothing to do.
    dovrelia::ReleaseSessionFolderLock(state_);
    EXPECT_EQ(state_.sessionFolderLock, -1);
    EXPECT_FALSE(dovrelia::SessionFolderInUse(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "releasing the lock keeps the folder";
}

// The closing clean-up reads the stamps of other sessions' folders: one that is a pipe or a
// link is not waited on or followed.
// DOV.INI as a named pipe: start-up reads nothing from it, as from a missing file, and stops
// with the same message instead of waiting for ever before any window shows.
TEST_F(StartUpTest, ASettingsFileThatIsANamedPipeIsReadAsMissing) {
    const std::string ini = InstallFile("DOV.INI").toStdString();
    // Opening a pipe for reading normally blocks until a writer opens it, and here none does.
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    // Has to be running before StartUp, since a blocked start-up would never reach the checks
    // below.
    testsupport::PipeWatchdog watchdog({ini});
    QString error;
    const bool started = StartUp(state_, &error);
    watchdog.Stop();
    ASSERT_FALSE(watchdog.Fired()) << "start-up waited on DOV.INI";
    EXPECT_FALSE(started);
    EXPECT_TRUE(error.contains(QLatin1String("BackColor"))) << error.toStdString();
    EXPECT_EQ(state_.applicationTitle, QStringLiteral("Dovrelia"));
    EXPECT_FALSE(fake_.HasObjects());
}

TEST_F(StartUpTest, AStampThatIsNoRegularFileIsNeitherWaitedOnNorFollowed) {
    const QString folder = QDir(Images()).filePath(QStringLiteral("stamps"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray stamp = QFile::encodeName(QDir(folder).filePath(QStringLiteral("session.created")));
    ASSERT_EQ(::mkfifo(stamp.constData(), 0600), 0);
    // The result is an empty optional, meaning no creation time is known.
    EXPECT_FALSE(dovrelia::SessionFolderCreated(folder)) << "returns at once";
    ::unlink(stamp.constData());
    const QByteArray elsewhere = QFile::encodeName(QDir(Images()).filePath(QStringLiteral("elsewhere")));
    {
        // The block closes the file, and so writes it out, before the stamp is read through the
        // link. The target holds a date and time, so the empty result below comes from refusing
        // the link and not from an empty file.
        QFile f(QString::fromLocal8Bit(elsewhere));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2026-03-14 09:26:53\n");
    }
    // A link cannot be made over an existing name, so the pipe had to be unlinked first.
    ASSERT_EQ(::symlink(elsewhere.constData(), stamp.constData()), 0);
    EXPECT_FALSE(dovrelia::SessionFolderCreated(folder)) << "a link is not followed";
}

TEST_F(StartUpTest, AnExistingFolderOfThatNameIsNeverReused) {
    WriteIni(kGoodIni);
    platform::SetFakeTickCount(0x80000005u);
    const QString old = QDir(Images()).filePath(QStringLiteral("-2147483643"));
    ASSERT_TRUE(QDir().mkpath(old));
    WriteBytes(QDir(old).filePath(QStringLiteral("PLAN.BMP")), "old picture");

    QString error;
    ASSERT_TRUE(StartUp(state_, &error)) << error.toStdString();
    // The plain name is taken, and the numbering of the alternatives begins at 2.
    EXPECT_EQ(state_.strSessionFolder, QStringLiteral("-2147483643-2"));
    EXPECT_EQ(state_.sessionImageFolder, old + QStringLiteral("-2"));
    EXPECT_EQ(ReadBytes(QDir(old).filePath(QStringLiteral("PLAN.BMP"))), "old picture");
    // Hidden entries are listed too, so a stamp or lock file left in the old folder would show up
    // here.
    EXPECT_EQ(QDir(old).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("PLAN.BMP")});

    // A second program started in the same millisecond takes the next name.
    FakeOrvantis otherFake;
    // Same folders and same tick count as state_, which still holds its lock: the plain name and
    // -2 are both taken, which leaves -3.
    DesktopState other;
    Prepare(other, otherFake);
    ASSERT_TRUE(StartUp(other, &error)) << error.toStdString();
    EXPECT_EQ(other.strSessionFolder, QStringLiteral("-2147483643-3"));
    EXPECT_TRUE(dovrelia::SessionFolderInUse(state_.sessionImageFolder));
    EXPECT_TRUE(dovrelia::SessionFolderInUse(other.sessionImageFolder));
    dovrelia::ReleaseSessionFolderLock(other);
}

TEST_F(StartUpTest, AnImagesFolderThatCannotBeMadeStopsStartUp) {
    WriteIni(kGoodIni);
    ASSERT_TRUE(QDir().mkpath(UserFolder()));
    // A plain file in the place of the folder makes creating it fail whatever the permissions are.
    WriteBytes(Images(), "a file where the folder should be");
    QString error;
    EXPECT_FALSE(StartUp(state_, &error));
    EXPECT_TRUE(error.contains(Images())) << error.toStdString();
    // The image folder is made after the session opens, so this stop has to end the session, once.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.EndSession")),
              QStringList{QStringLiteral("Appli.EndSession(7)")});
    EXPECT_FALSE(fake_.HasObjects());
    EXPECT_EQ(state_.sessionFolderLock, -1);
}

// The values the forms shown at start-up convert without a test: one that does not convert
// stops start-up with a message naming section, key and value; the folder it made goes away.
TEST_F(StartUpTest, ASettingThatDoesNotConvertStopsWithOneMessage) {
    const std::string app = "BackColor=&HFFFFFF\r\n";
    const std::string cab = "DefaultModelRank=0\r\nDefaultFrontColorRank=0\r\n";
    // Puts the three sections together. The [Worktops] header is written even when no lines are
    // given for it.
    auto ini = [](const std::string& application, const std::string& cabinets,
                  const std::string& worktops = std::string()) {
        return "[Application]\r\n" + application + "[Cabinets]\r\n" + cabinets + "[Worktops]\r\n" +
               worktops;
    };
    // The value is the text quoted in the message. A missing BackColor is quoted as empty, a
    // missing DefaultModelRank as "DOV.INI read error". StartButtonTwipsLeft=40000 stops because
    // it lies above 32767, the largest signed 16-bit number. The two image sizes differ: a width
    // of abc goes through, a height of 70000 stops.
    struct Case {
        std::string ini;
        const char* section; // null: start-up goes through
        const char* key;
        const char* value;
    } cases[] = {
        {ini("", cab), "Application", "BackColor", ""},
        {ini("BackColor=blanc\r\n", cab), "Application", "BackColor", "blanc"},
        {ini(app, cab + "DefaultCatalog=no\r\n"), "Cabinets", "DefaultCatalog", "no"},
        {ini(app, cab + "CatalogsImageHeight=70000\r\n"), "Cabinets", "CatalogsImageHeight",
         "70000"},
        {ini(app, "DefaultFrontColorRank=0\r\n"), "Cabinets", "DefaultModelRank",
         "DOV.INI read error"},
        {ini(app + "StartButtonTwipsLeft=40000\r\n", cab), "Application", "StartButtonTwipsLeft",
         "40000"},
        {ini(app + "MinWidth=large\r\n", cab), "Application", "MinWidth", "large"},
        {ini(app + "Elevations=oui\r\n", cab), "Application", "Elevations", "oui"},
        {ini(app, cab, "NbSections=2.5\r\n"), "Worktops", "NbSections", "2.5"},
        // Keys read only when set, taken-if-numeric text and the appearance: no stop.
        {ini(app + "MinWidth=\r\nLabelsColour=\r\n", cab), nullptr, nullptr, nullptr},
        {ini(app + "LabelsColour=&H0000FF\r\nMaxWidth=2000\r\n", cab), nullptr, nullptr, nullptr},
        {ini(app, cab + "CatalogsImageWidth=abc\r\n"), nullptr, nullptr, nullptr},
        {ini(app + "Appearance=abc\r\n", cab), nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FakeOrvantis fake;
        DesktopState state;
        Prepare(state, fake);
        WriteIni(c.ini);
        QString error;
        const bool started = StartUp(state, &error);
        if (!c.section) {
            EXPECT_TRUE(started) << c.ini << error.toStdString();
            dovrelia::ReleaseSessionFolderLock(state);
            continue;
        }
        // Stops the whole test, since the checks below make sense only for a start-up that failed.
        ASSERT_FALSE(started) << c.ini;
        // The message must hold the section in brackets, the bare key and the value in double
        // quotes; an empty value therefore appears as two quotes with nothing between them.
        for (const QString& part :
             {QStringLiteral("[%1]").arg(QLatin1String(c.section)), QString::fromLatin1(c.key),
              QStringLiteral("\"%1\"").arg(QLatin1String(c.value))})
            EXPECT_TRUE(error.contains(part))
                << error.toStdString() << " lacks " << part.toStdString();
        EXPECT_FALSE(QFileInfo::exists(state.sessionImageFolder)) << c.ini;
        EXPECT_EQ(state.sessionFolderLock, -1);
        // These values are checked with the session already open, so each stop has to end it as
        // its last call.
        EXPECT_EQ(fake.Log().last(), QStringLiteral("Appli.EndSession(7)"));
    }
}

// The smallest form that can be translated: one button whose caption goes through the dictionary.
// The button is a child of the form, which deletes it.
class DictionaryForm : public dovrelia::Form {
  public:
    explicit DictionaryForm(DesktopState& state) : Form(state) {
        AddControl(new QPushButton(QStringLiteral("Commencer"), this),
                   QStringLiteral("StartButtonStandard"), QStringLiteral("CommandButton"));
    }
};

TEST_F(StartUpTest, AReadOnlyInstallationIsNeverWritten) {
    WriteIni(kGoodIni);
    WriteBytes(InstallFile("DOVDICO.LNG"), "dictionary of the installation");
    // Set after both files are written. Without write permission on the folder no entry can be
    // added or removed, but existing files could still be overwritten, and a root user is not held
    // back at all. The content and the listing are therefore compared at the end.
    ASSERT_TRUE(QFile::setPermissions(install_.path(), QFile::ReadOwner | QFile::ExeOwner));

    QString error;
    ASSERT_TRUE(StartUp(state_, &error)) << error.toStdString();
    // Built after StartUp, because the translation works with the session and the language that
    // start-up put into the state.
    DictionaryForm form(state_);
    dovrelia::TranslateForm(form);

    const QString own = QDir(UserFolder()).filePath(QStringLiteral("DOVDICO.LNG"));
    // The dictionary was loaded from the installation, yet the save goes to the per-user folder,
    // where the next start-up will find it.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Dico.FileSave")),
              QStringList{QStringLiteral("Dico.FileSave(7, \"%1\")").arg(own)});
    EXPECT_EQ(dovrelia::UserDictionaryPath(state_), own);
    EXPECT_TRUE(state_.sessionImageFolder.startsWith(UserFolder()));
    EXPECT_EQ(ReadBytes(InstallFile("DOVDICO.LNG")), "dictionary of the installation");
    // The listing comes sorted by name, and the dot of DOV.INI sorts before the D of DOVDICO.LNG.
    EXPECT_EQ(QDir(install_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("DOV.INI"), QStringLiteral("DOVDICO.LNG")}));
}

// Letters, accented ones included, digits, spaces, dots, hyphens and underscores stay in the file
// name; each other character in these titles becomes one underscore. In A&B: "C"*? the ampersand,
// the colon, both quotes, the star and the question mark are replaced, which gives A_B_ _C___.ini.
// With its slashes replaced, a title such as Cuisines/../../etc stays one file name inside the
// folder.
TEST(UserSettings, AreAnIniFileNamedAfterTheTitleInThePerUserFolder) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    DesktopState state;
    state.userFolder = home.path();
    struct Case {
        const char* title;
        const char* file;
    } cases[] = {
        {"Dovrelia", "Dovrelia.ini"},
        {"Cuisines Dupont-Fils_2.0", "Cuisines Dupont-Fils_2.0.ini"},
        {"Cuisines/../../etc", "Cuisines_.._.._etc.ini"},
        {"A&B: \"C\"*?", "A_B_ _C___.ini"},
        {"Façade", "Façade.ini"},
    };
    for (const Case& c : cases) {
        state.applicationTitle = QString::fromUtf8(c.title);
        EXPECT_EQ(dovrelia::UserSettingsPath(state),
                  QDir(home.path()).filePath(QString::fromUtf8(c.file)))
            << c.title;
    }

    state.applicationTitle = QStringLiteral("Dovrelia");
    {
        // The block ends the life of the settings object before the file is read: QSettings may
        // hold changes back and writes them at the latest when it is destroyed.
        auto settings = dovrelia::OpenUserSettings(state);
        // The group becomes the section header of the INI file, so the key below it stands without
        // a prefix.
        settings->beginGroup(QStringLiteral("Settings"));
        settings->setValue(QStringLiteral("MainLeft"), 500);
        settings->endGroup();
    }
    QFile file(QDir(home.path()).filePath(QStringLiteral("Dovrelia.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Settings]")) << text.toStdString();
    EXPECT_TRUE(text.contains("MainLeft=500")) << text.toStdString();
}

// The leading part of the path depends on the platform and the user, so only the last folder and
// the path being absolute are checked.
TEST(DefaultUserFolder, LiesInThePlatformSettingsFolder) {
    const QString folder = dovrelia::DefaultUserFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1String("/Dovrelia"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isAbsolute());
}

} // namespace
