// The main window's frame: its hidden message labels recorded as dictionary keys when it is
// translated, the "&?" menu reaching the about and help boxes, and the link component that
// only a listed ProgID may be.
#include "desktop/app/about_form.h"
#include "desktop/app/help_form.h"
#include "desktop/app/main_form.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/support/test_folder.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using dovrelia::MainForm;
using dovreliatest::FakeOrvantis;

namespace {

class MainFormTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.ClearLog();
    }
    void WriteIni(const std::string& text) { WriteInstallFile("DOV.INI", text); }
};

TEST_F(MainFormTest, LoadingRecordsTheTwentyThreeMessagesAsLabelKeys) {
    MainForm window(state_);
    window.Load();
    // The message labels are the last labels of the window, after the panels' captions.
    QStringList inserts = fake_.Calls(QStringLiteral("Dico.InsertLine(7, \"Label\", "));
    ASSERT_GE(inserts.size(), 23) << inserts.join('\n').toStdString();
    inserts = inserts.mid(inserts.size() - 23);
    const QStringList& captions = dovrelia::MessageCaptions();
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(inserts[i],
                  QStringLiteral("Dico.InsertLine(7, \"Label\", \"%1\")").arg(captions[i]));
        auto* label = window.ControlAs<QLabel>(QStringLiteral("Message%1").arg(i + 1));
        ASSERT_NE(label, nullptr) << i + 1;
        EXPECT_EQ(dovrelia::KindName(label), QStringLiteral("Label"));
        EXPECT_EQ(label->parent(), window.Messages());
    }
    // Byte for byte, accents and trailing blanks included.
    EXPECT_EQ(captions[0], QStringLiteral("Cette opération supprimera tous les objets de la scène. "
                                          "Confirmez-vous ?"));
    EXPECT_EQ(captions[5], captions[7]);
    EXPECT_EQ(captions[6], QStringLiteral("Fichiers scène (*.SCN)|*.scn"));
    EXPECT_EQ(captions[20], QStringLiteral("Coloris façade"));
    EXPECT_EQ(captions[20].toUtf8(), QByteArray("Coloris fa\xc3\xa7"
                                                "ade"));
    EXPECT_EQ(captions[21], QStringLiteral("L'ouverture doit être dans un mur !"));
    EXPECT_TRUE(captions[22].endsWith(QLatin1String("jusqu'au ")));
    EXPECT_TRUE(captions[22].startsWith(QLatin1String("Attention : les prix indiqu")));
    EXPECT_EQ(captions[2], QStringLiteral(" de type : -"));
    // The frame is never shown; the dictionary is saved once at the end.
    EXPECT_FALSE(window.Messages()->isVisibleTo(&window));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Dico.FileSave")),
              QStringList{QStringLiteral("Dico.FileSave(7, \"%1/DOVDICO.LNG\")")
                              .arg(state_.userFolder)});
}

// An installation that the user cannot write (a system folder): the welcome screen and the
// main window load from it, the translations they record go to the per-user dictionary, and
// the installation keeps its bytes.
TEST_F(MainFormTest, FormsLoadFromAReadOnlyInstallation) {
    WriteIni("[Application]\r\nBackColor=&HFFFFFF\r\n");
    const std::string ini = testsupport::ReadHostFile(folder_ + "/install/DOV.INI");
    WriteInstallFile("DOVDICO.LNG", "dictionary of the installation");
    const std::filesystem::path install = folder_ + "/install";
    std::filesystem::permissions(install, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_exec);

    dovrelia::SplashForm splash(state_);
    QString error;
    EXPECT_TRUE(splash.Load(&error)) << error.toStdString();
    MainForm window(state_);
    window.Load();

    std::filesystem::permissions(install, std::filesystem::perms::owner_all);
    const QString own = QString::fromStdString(folder_ + "/user/DOVDICO.LNG");
    const QStringList saves = fake_.Calls(QStringLiteral("Dico.FileSave"));
    ASSERT_EQ(saves.size(), 2);
    for (const QString& save : saves)
        EXPECT_EQ(save, QStringLiteral("Dico.FileSave(7, \"%1\")").arg(own));
    EXPECT_EQ(testsupport::ReadHostFile(folder_ + "/install/DOVDICO.LNG"),
              "dictionary of the installation");
    EXPECT_EQ(testsupport::ReadHostFile(folder_ + "/install/DOV.INI"), ini);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(install))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DOV.INI", "DOVDICO.LNG"}));
}

TEST_F(MainFormTest, HelpMenuHoldsHelpThenAboutAndIsTranslated) {
    state_.strLanguage = QStringLiteral("ENG");
    fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                     [](const std::vector<dovrelia::Value>& args) {
                         const QString key = std::get<QString>(args[1]);
                         if (key == QLatin1String("A&ide"))
                             return dovrelia::Value(QStringLiteral("&Help"));
                         return dovrelia::Value(key);
                     });
    MainForm window(state_);
    QList<QAction*> menus = window.MenuBar()->actions();
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[3]->text(), QStringLiteral("&?"));
    EXPECT_EQ(dovrelia::DesignName(menus[3]), QStringLiteral("mnuHelp"));
    QList<QAction*> items = menus[3]->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0], window.MnuAide());
    EXPECT_EQ(items[1], window.MnuHelpAbout());
    EXPECT_EQ(items[1]->text(), QStringLiteral("&A propos de ..."));
    window.Load();
    EXPECT_EQ(items[0]->text(), QStringLiteral("&Help"));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Dico.InsertLine")).isEmpty());
    EXPECT_EQ(dovrelia::KindName(window.MnuHelpAbout()), QStringLiteral("Menu"));
}

// Each menu command opens its box modally, owned by the main window, and returns once the box
// is closed; the box is made afresh at each opening.
TEST_F(MainFormTest, MenuCommandsOpenTheBoxesModally) {
    testsupport::WriteHostFile(folder_ + "/install/DOC/FRA/HELP.HTM", "<p>Aide</p><END>");
    MainForm window(state_);
    window.Load();
    window.show();
    struct Case {
        QAction* command;
        const char* box;
        const char* caption;
    } cases[] = {
        {window.MnuHelpAbout(), "frmAbout", "A propos de Dovrelia"},
        {window.MnuAide(), "frmHelp", "Súgó"},
        {window.MnuHelpAbout(), "frmAbout", "A propos de Dovrelia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QString seen, caption;
        QWidget* owner = nullptr;
        bool modal = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) {
                // Never leave the box's loop waiting: close whatever box is open.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w != &window && w->isVisible()) w->close();
                return;
            }
            seen = box->objectName();
            caption = box->windowTitle();
            owner = box->parentWidget();
            modal = box->isModal();
            if (auto* ok = box->findChild<QPushButton*>(QStringLiteral("cmdOK"))) ok->click();
            box->close(); // never leave the loop waiting
        });
        c.command->trigger();
        EXPECT_EQ(seen, QString::fromLatin1(c.box));
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(owner, &window);
        EXPECT_TRUE(modal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(window.findChildren<dovrelia::Form*>(QString::fromLatin1(c.box)).isEmpty())
            << "nothing of the box survives its closing";
    }
    window.close();
}

// The link component: nothing unless [Link] ComponentFileName names one and [Link] Allowed
// lists its ProgID.
TEST_F(MainFormTest, LinkComponentIsCreatedOnlyWhenListed) {
    struct Case {
        const char* ini;
        const char* created; // null: nothing created
    } cases[] = {
        {nullptr, nullptr}, // no DOV.INI: the default name, which is not listed
        {"[Link]\r\nComponentFileName=\r\nAllowed=.Link\r\n", nullptr},
        {"[Link]\r\nComponentFileName=x\r\n", nullptr},
        {"[Link]\r\nComponentFileName=x\r\nAllowed=\r\n", nullptr},
        {"[Link]\r\nComponentFileName=x\r\nAllowed=y.Link;x.Linker\r\n", nullptr},
        {"[Link]\r\nComponentFileName=x\r\nAllowed=x\r\n", nullptr},
        {"[Link]\r\nComponentFileName=x\r\nAllowed=x.Link\r\n", "x.Link"},
        {"[link]\r\ncomponentfilename=x\r\nallowed=y.Link; x.Link ;z.Link\r\n", "x.Link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no DOV.INI");
        std::filesystem::remove(folder_ + "/install/DOV.INI");
        if (c.ini) WriteIni(c.ini);
        fake_.ClearLog();
        MainForm window(state_);
        window.RunLinkComponent();
        const QStringList created = fake_.Calls(QStringLiteral("CreateObject"));
        if (!c.created) {
            EXPECT_TRUE(created.isEmpty()) << created.join('\n').toStdString();
            EXPECT_EQ(window.LinkComponent(), nullptr);
        } else {
            EXPECT_EQ(created, QStringList{QStringLiteral("CreateObject(\"%1\")").arg(c.created)});
            EXPECT_NE(window.LinkComponent(), nullptr);
        }
    }
}

// EntryPoint gets the session id, the window's left, top, width and height in twips, the scene
// path, the view kind, the step and the elevation flag, in that order.
TEST_F(MainFormTest, LinkComponentEntryPointGetsTheWindowAndTheState) {
    WriteIni("[Link]\r\nComponentFileName=x\r\nAllowed=x.Link\r\n");
    state_.strScenePath = QStringLiteral("/projets/cuisine.scn");
    state_.lViewKind = 4;
    state_.lStep = 3;
    state_.bElevation = dovrelia::kTrue;
    MainForm window(state_);
    window.setGeometry(100, 50, 640, 480);
    fake_.ClearLog();
    window.RunLinkComponent();
    EXPECT_EQ(fake_.Log(),
              (QStringList{QStringLiteral("CreateObject(\"x.Link\")"),
                           QStringLiteral("x.Link.EntryPoint(7, 1500, 750, 9600, 7200, "
                                          "\"/projets/cuisine.scn\", 4, 3, True)")}));
}

// A link component that the class registry cannot make leaves nothing behind.
TEST_F(MainFormTest, LinkComponentThatCannotBeMadeIsLeftAlone) {
    WriteIni("[Link]\r\nComponentFileName=x\r\nAllowed=x.Link\r\n");
    fake_.Unregister(QStringLiteral("x.Link"));
    MainForm window(state_);
    window.RunLinkComponent();
    EXPECT_EQ(window.LinkComponent(), nullptr);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("x.Link.")).isEmpty());
}

} // namespace
