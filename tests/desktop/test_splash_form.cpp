// The welcome screen: its size, picture and start controls from DOV.INI, its activation, and
// the start that hands over to the main window.
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/splash_form.h"
#include "desktop/shell/translation.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using dovrelia::SplashForm;
using dovrelia::TwipsRect;
using dovrelia::TwipsToPixels;
using dovreliatest::FakeOrvantis;

namespace {

// Warning lines written while it lives.
class WarningLines {
  public:
    WarningLines() {
        lines_ = &captured_;
        previous_ = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg && lines_) lines_->append(text);
            });
    }
    ~WarningLines() {
        qInstallMessageHandler(previous_);
        lines_ = nullptr;
    }
    const QStringList& Lines() const { return captured_; }

  private:
    static inline QStringList* lines_ = nullptr;
    QStringList captured_;
    QtMessageHandler previous_;
};

class SplashTest : public dovreliatest::FormFixture {
  protected:
    // DOV.INI of the installation, "[Application]" and the lines given (Windows-1252 bytes).
    void WriteIni(const std::string& lines) {
        WriteInstallFile("DOV.INI", "[Application]\r\n" + lines);
    }
    void WritePicture(const std::string& name, int width, int height, QColor colour) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(QString::fromStdString(folder_ + "/install/" + name), "BMP"));
    }
    // The start controls that are visible (to the form), by design name.
    static QStringList VisibleStartControls(const SplashForm& splash) {
        QStringList visible;
        for (QObject* c : splash.Controls())
            if (auto* w = qobject_cast<QWidget*>(c); w && w->isVisibleTo(&splash))
                visible << w->objectName();
        return visible;
    }
};

TEST_F(SplashTest, WithoutStartKeysThePlainButtonShowsAtItsDefaultPlace) {
    WriteIni("Name=Dovrelia\r\n");
    SplashForm splash(state_);
    QString error;
    ASSERT_TRUE(splash.Load(&error)) << error.toStdString();
    ASSERT_TRUE(splash.Activate(&error)) << error.toStdString();

    EXPECT_EQ(VisibleStartControls(splash), QStringList{QStringLiteral("StartButtonStandard")});
    EXPECT_EQ(splash.StartButtonStandard()->text(), QStringLiteral("Commencer"));
    EXPECT_EQ(splash.StartControlTwips(), QRect(3700, 6500, 1600, 450));
    EXPECT_EQ(splash.StartButtonStandard()->geometry(), QRect(247, 433, 107, 30));
    EXPECT_EQ(splash.WidthTwips(), 9000);
    EXPECT_EQ(splash.HeightTwips(), 7500);
    EXPECT_EQ(splash.size(), QSize(600, 500));
    EXPECT_TRUE(splash.Picture().isNull()) << "no WelcomeScreenImage: plain white";
    // A window of its own, without border or title bar.
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.isWindow());
}

// The three start controls in design order, with their kinds: the form translation and the
// tests find them by these names.
TEST_F(SplashTest, StartControlsCarryTheirDesignAndKindNames) {
    SplashForm splash(state_);
    QStringList names;
    for (QObject* c : splash.Controls())
        names << dovrelia::DesignName(c) + QLatin1Char('/') + dovrelia::KindName(c);
    EXPECT_EQ(names, (QStringList{QStringLiteral("StartButtonStandard/CommandButton"),
                                  QStringLiteral("StartButtonGraphical/CommandButton"),
                                  QStringLiteral("StartButtonImage/Image")}));
    EXPECT_EQ(splash.objectName(), QStringLiteral("frmSplash"));
}

TEST_F(SplashTest, SizesAndPlaceComeFromTheSettings) {
    WriteIni("WelcomeScreenTwipsWidth=6000\r\nWelcomeScreenTwipsHeight=4500\r\n"
             "StartButtonTwipsWidth=1500\r\nStartButtonTwipsHeight=600\r\n"
             "StartButtonTwipsLeft=&H3C\r\nStartButtonTwipsTop=-15\r\n");
    SplashForm splash(state_);
    QString error;
    ASSERT_TRUE(splash.Load(&error)) << error.toStdString();
    EXPECT_EQ(splash.size(), QSize(400, 300));
    EXPECT_EQ(splash.StartControlTwips(), QRect(60, -15, 1500, 600));
    // All three controls share the place, whichever the activation shows.
    for (QWidget* w : {static_cast<QWidget*>(splash.StartButtonStandard()),
                       static_cast<QWidget*>(splash.StartButtonGraphical()),
                       static_cast<QWidget*>(splash.StartButtonImage())})
        EXPECT_EQ(w->geometry(), TwipsRect(60, -15, 1500, 600)) << w->objectName().toStdString();
}

// A size or place that is no 16-bit number stops the load with the message naming the key and
// its value; so does a StartButtonImage that is no number, which changes nothing visible.
TEST_F(SplashTest, ValuesThatAreNoNumbersStopWithTheKeyNamed) {
    struct Case {
        const char* line;
        const char* key;
        const char* value;
        bool atActivation;
    } cases[] = {
        {"WelcomeScreenTwipsWidth=abc", "WelcomeScreenTwipsWidth", "abc", false},
        {"WelcomeScreenTwipsHeight=", "WelcomeScreenTwipsHeight", "", false},
        {"StartButtonTwipsTop=40000", "StartButtonTwipsTop", "40000", false},
        {"StartButtonTwipsLeft=-32769", "StartButtonTwipsLeft", "-32769", false},
        {"StartButtonImage=oui\r\nStartButtonImageFileName=x.bmp", "StartButtonImage", "oui", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        WriteIni(std::string(c.line) + "\r\n");
        SplashForm splash(state_);
        QString error;
        bool ok = splash.Load(&error);
        if (c.atActivation) {
            ASSERT_TRUE(ok) << error.toStdString();
            ok = splash.Activate(&error);
            EXPECT_TRUE(VisibleStartControls(splash).isEmpty());
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QLatin1String("Application"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.key))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.value))) << error.toStdString();
    }
}

// Which start control the activation shows, for StartButtonImage and its file name.
TEST_F(SplashTest, ActivationShowsOneStartControlByTheImageKeys) {
    WritePicture("start.bmp", 80, 24, QColor(200, 40, 40));
    struct Case {
        const char* lines;
        const char* visible;
    } cases[] = {
        {"StartButtonImage=1\r\nStartButtonImageFileName=start.bmp", "StartButtonImage"},
        {"StartButtonImage=0\r\nStartButtonImageFileName=start.bmp", "StartButtonGraphical"},
        {"StartButtonImage=2\r\nStartButtonImageFileName=START.BMP", "StartButtonGraphical"},
        {"StartButtonImage=1\r\nStartButtonImageFileName=", "StartButtonStandard"},
        {"StartButtonImage=1", "StartButtonStandard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        WriteIni(std::string(c.lines) + "\r\n");
        SplashForm splash(state_);
        QString error;
        ASSERT_TRUE(splash.Load(&error));
        ASSERT_TRUE(splash.Activate(&error)) << error.toStdString();
        EXPECT_EQ(VisibleStartControls(splash), QStringList{QString::fromLatin1(c.visible)});
        if (QLatin1String(c.visible) == QLatin1String("StartButtonImage")) {
            EXPECT_EQ(splash.StartButtonImage()->Picture().size(), QSize(80, 24));
            EXPECT_EQ(splash.StartButtonImage()->cursor().shape(), Qt::PointingHandCursor);
        }
        if (QLatin1String(c.visible) == QLatin1String("StartButtonGraphical")) {
            EXPECT_FALSE(splash.StartButtonGraphical()->icon().isNull());
            EXPECT_EQ(splash.StartButtonGraphical()->text(), QStringLiteral("Commencer"));
        }
    }
}

// Activating again, even after the keys changed, only ever adds a visible start control.
TEST_F(SplashTest, ActivatingTwiceNeverHidesAStartControl) {
    WritePicture("start.bmp", 40, 20, Qt::blue);
    WriteIni("StartButtonImage=1\r\nStartButtonImageFileName=start.bmp\r\n");
    SplashForm splash(state_);
    QString error;
    ASSERT_TRUE(splash.Load(&error));
    ASSERT_TRUE(splash.Activate(&error));
    ASSERT_TRUE(splash.Activate(&error));
    EXPECT_EQ(VisibleStartControls(splash), QStringList{QStringLiteral("StartButtonImage")});
    WriteIni("StartButtonImage=0\r\n");
    ASSERT_TRUE(splash.Activate(&error));
    EXPECT_EQ(VisibleStartControls(splash), (QStringList{QStringLiteral("StartButtonStandard"),
                                                         QStringLiteral("StartButtonImage")}));
}

// Showing the window runs its activation, centred on the screen; every time it becomes the
// active window again the activation runs again.
TEST_F(SplashTest, ShowingRunsTheActivationCentredOnTheScreen) {
    SplashForm splash(state_);
    QString error;
    ASSERT_TRUE(splash.Load(&error));
    splash.show();
    EXPECT_TRUE(splash.StartButtonStandard()->isVisible());
    const QRect screen = splash.screen()->geometry();
    EXPECT_LE(std::abs(splash.geometry().center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(splash.geometry().center().y() - screen.center().y()), 1);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&splash, &activate);
    EXPECT_TRUE(splash.StartButtonStandard()->isVisible());
    splash.close();
}

// An activation that fails while shown says so once per failure, naming the key.
TEST_F(SplashTest, AFailedActivationIsReported) {
    WriteIni("StartButtonImage=x1\r\n");
    SplashForm splash(state_);
    QString error;
    ASSERT_TRUE(splash.Load(&error));
    QSignalSpy failed(&splash, &SplashForm::ActivationFailed);
    splash.show();
    ASSERT_GE(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QLatin1String("StartButtonImage")));
    EXPECT_TRUE(splash.ActivationError().contains(QLatin1String("x1")));
    splash.close();
}

// Each start control unloads the welcome screen and shows the main window.
TEST_F(SplashTest, AClickOnTheStartControlShowsTheMainWindow) {
    WritePicture("start.bmp", 40, 20, Qt::blue);
    const char* settings[] = {"", "StartButtonImage=0\r\nStartButtonImageFileName=start.bmp\r\n",
                              "StartButtonImage=1\r\nStartButtonImageFileName=start.bmp\r\n"};
    for (const char* lines : settings) {
        SCOPED_TRACE(lines);
        WriteIni(lines);
        QWidget mainWindow;
        SplashForm splash(state_);
        QString error;
        ASSERT_TRUE(splash.Load(&error));
        splash.SetMainWindow(&mainWindow);
        splash.show();
        ASSERT_FALSE(mainWindow.isVisible());
        QSignalSpy started(&splash, &SplashForm::Started);
        ASSERT_TRUE(splash.PressStartControl());
        EXPECT_FALSE(splash.isVisible());
        EXPECT_TRUE(mainWindow.isVisible());
        EXPECT_EQ(started.count(), 1);
        mainWindow.close();
    }
}

// The background picture is drawn at the top left, unstretched; a missing one leaves the
// screen white with one warning line, and the load goes on.
TEST_F(SplashTest, BackgroundPictureOrOneWarningLine) {
    WritePicture("splash.bmp", 120, 90, QColor(10, 120, 30));
    WriteIni("WelcomeScreenImage=Splash.BMP\r\n");
    {
        SplashForm splash(state_);
        QString error;
        ASSERT_TRUE(splash.Load(&error));
        EXPECT_EQ(splash.Picture().size(), QSize(120, 90));
        const QImage shown = splash.grab().toImage();
        EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(10, 120, 30));
        EXPECT_EQ(QColor(shown.pixel(200, 150)), QColor(Qt::white));
    }
    WriteIni("WelcomeScreenImage=missing.bmp\r\n");
    WarningLines warnings;
    SplashForm splash(state_);
    QString error;
    ASSERT_TRUE(splash.Load(&error));
    EXPECT_TRUE(splash.Picture().isNull());
    ASSERT_EQ(warnings.Lines().size(), 1) << warnings.Lines().join('\n').toStdString();
    EXPECT_TRUE(warnings.Lines()[0].contains(QLatin1String("missing.bmp")));
}

// Loading translates the form: with the key language current both captions become keys
// before they are looked up, and the dictionary is saved in the per-user folder.
TEST_F(SplashTest, LoadingTranslatesTheStartButtons) {
    WriteIni("");
    SplashForm splash(state_);
    QString error;
    ASSERT_TRUE(splash.Load(&error));
    const QStringList& log = fake_.Log();
    const QString insert = QStringLiteral("Dico.InsertLine(7, \"CommandButton\", \"Commencer\")");
    const QString lookUp = QStringLiteral("Dico.GetStringFromKey(7, \"Commencer\", \"FRA\")");
    QStringList dico = fake_.Calls(QStringLiteral("Dico."));
    EXPECT_EQ(
        dico,
        (QStringList{
            insert, lookUp, insert, lookUp,
            QStringLiteral("Dico.FileSave(7, \"%1\")").arg(dovrelia::UserDictionaryPath(state_))}));
    EXPECT_GE(log.size(), 5);

    // In English, with a translation in the dictionary, both buttons read it.
    state_.strLanguage = QStringLiteral("ENG");
    fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                     [](const std::vector<dovrelia::Value>& args) {
                         const QString key = std::get<QString>(args[1]);
                         return dovrelia::Value(
                             key == QLatin1String("Commencer") ? QStringLiteral("Start") : key);
                     });
    fake_.ClearLog();
    SplashForm english(state_);
    ASSERT_TRUE(english.Load(&error));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Dico.InsertLine")).isEmpty());
    EXPECT_EQ(english.StartButtonStandard()->text(), QStringLiteral("Start"));
    EXPECT_EQ(english.StartButtonGraphical()->text(), QStringLiteral("Start"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Pictures named by the settings, as the welcome screen and the about box load them

namespace {

// Names as DOV.INI gives them: Windows separators and any letter case lead to the file; a
// name that leaves the installation folder leads nowhere.
TEST_F(SplashTest, SettingsPictureNamesStayInTheInstallationFolder) {
    std::filesystem::create_directories(folder_ + "/install/Images/Accueil");
    WritePicture("Images/Accueil/Fond.bmp", 8, 6, Qt::red);
    const QString install = state_.installFolder;
    const QString file = install + QStringLiteral("/Images/Accueil/Fond.bmp");
    struct Case {
        const char* name;
        bool found;
    } cases[] = {
        {"Images/Accueil/Fond.bmp", true},
        {"images\\accueil\\FOND.BMP", true},
        {".\\Images\\x\\..\\Accueil\\Fond.bmp", true},
        {"..\\install\\Images\\Accueil\\Fond.bmp", true},
        {"..\\..\\etc\\passwd", false},
        {"C:\\Images\\Accueil\\Fond.bmp", false},
        {"/etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dovrelia::InstallationFilePath(install, QString::fromLatin1(c.name));
        if (c.found)
            EXPECT_EQ(path, file);
        else
            EXPECT_TRUE(path.isEmpty()) << path.toStdString();
    }
}

// A file that is no picture, or no file at all, gives an empty picture and one warning line
// naming the key; an empty name gives an empty picture without a word.
TEST_F(SplashTest, SettingsPictureThatCannotBeLoadedWarnsOnce) {
    testsupport::WriteHostFile(folder_ + "/install/damaged.bmp", "BM\x10\0\0\0not a picture");
    WritePicture("good.bmp", 3, 2, Qt::green);
    struct Case {
        const char* name;
        bool loaded;
        int warnings;
    } cases[] = {
        {"good.bmp", true, 0},    {"damaged.bmp", false, 1},
        {"absent.jpg", false, 1}, {"..\\good.bmp", false, 1},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WarningLines warnings;
        const QPixmap picture = dovrelia::LoadSettingsPicture(state_, QStringLiteral("Logo"),
                                                              QString::fromLatin1(c.name));
        EXPECT_EQ(!picture.isNull(), c.loaded);
        ASSERT_EQ(warnings.Lines().size(), c.warnings) << warnings.Lines().join('\n').toStdString();
        if (c.warnings) {
            EXPECT_TRUE(warnings.Lines()[0].contains(QLatin1String("Logo")));
        }
    }
}

} // namespace
