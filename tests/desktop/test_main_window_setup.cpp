// The main window's set-up from DOV.INI: the button styles, the optional commands, the hint,
// the worktop sections, the menus, the settings it keeps for the steps, and a new project
// opened in the room step without a view made at no size.
#include "desktop/app/main_form.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/support/form_fixture.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

using dovrelia::MainForm;

namespace {

// Each row pairs a command button with the picture that can stand in its place. Both names are
// looked up as widgets in ButtonStyles, and the second is also the DOV.INI key and the bitmap's
// base name in PictureKeys, so a renamed picture control changes all three.
const char* const kTwins[][2] = {
    {"Step1(0)", "RoomImage"},         {"Step1(1)", "ModelsImage"},
    {"Step1(2)", "CabinetsImage"},     {"Step1(3)", "PersImage"},
    {"Step1(4)", "ArticlesImage"},     {"SaveButton", "SaveImage"},
    {"PrintButton", "PrintImage"},     {"TransferButton", "TransferImage"},
    {"PersLeft", "PersLeftImage"},     {"PersRight", "PersRightImage"},
    {"PersTop", "PersTopImage"},       {"PersBottom", "PersBottomImage"},
};
// These serve only as DOV.INI keys and bitmap names and are never looked up as widgets. Their
// bitmaps are blue where those of kTwins are red, so the two sets differ on disk.
const char* const kButtonPictureKeys[] = {
    "RoomButtonPicture",    "ModelsButtonPicture",    "CabinetsButtonPicture",
    "PersButtonPicture",    "ArticlesButtonPicture",  "SaveButtonPicture",
    "PrintButtonPicture",   "TransferButtonPicture",  "PersLeftButtonPicture",
    "PersRightButtonPicture", "PersTopButtonPicture", "PersBottomButtonPicture",
};

// Leaves the window to each test, since DOV.INI has to be written before Load reads it. The state
// and the fake's log come from the base fixture and are shared by all the windows a test makes.
class MainWindowSetUp : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        // Drops what the base set-up logged, so that a search of the log finds only calls made by
        // the test's own window.
        fake_.ClearLog();
    }
    // A small picture of the installation, of one colour.
    void WritePicture(const std::string& name, QColor colour) {
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(colour);
        // An ASSERT leaves only the function it stands in, which must return void. A picture that
        // can't be saved fails the test, but PictureKeys goes on and still names it in the
        // settings.
        ASSERT_TRUE(image.save(QString::fromStdString(folder_ + "/install/" + name), "BMP"));
    }
    // Writes the bitmaps and returns the lines naming them, with no section header: the caller
    // puts "[Application]" in front. One call serves all the cases of a test, as only DOV.INI is
    // rewritten between them.
    std::string PictureKeys() {
        std::string keys;
        for (const auto& twin : kTwins) {
            WritePicture(std::string(twin[1]) + ".bmp", Qt::red);
            // The file name is given without a folder, as in "RoomImage=RoomImage.bmp", while the
            // bitmap itself lies in the install folder.
            keys += std::string(twin[1]) + "=" + twin[1] + ".bmp\r\n";
        }
        for (const char* key : kButtonPictureKeys) {
            WritePicture(std::string(key) + ".bmp", Qt::blue);
            keys += std::string(key) + "=" + key + ".bmp\r\n";
        }
        return keys;
    }
};

TEST_F(MainWindowSetUp, ButtonStyles) {
    const std::string pictures = PictureKeys();
    struct Case {
        const char* buttons; // null: no key
        // Three styles: "0" lays pictures over the buttons, "1" shows plain buttons and "2" shows
        // buttons with icons. A missing key must look like "1", which is why the last row expects
        // neither pictures nor icons.
        bool picturesOverButtons;
    } cases[] = {{"0", true}, {"1", false}, {"2", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons ? c.buttons : "absent");
        WriteInstallFile("DOV.INI", "[Application]\r\n" + pictures +
                                        (c.buttons ? std::string("Buttons=") + c.buttons + "\r\n"
                                                   : std::string()));
        MainForm window(state_);
        window.Load();
        for (const auto& [button, image] : kTwins) {
            SCOPED_TRACE(button);
            const QString b = QString::fromLatin1(button), i = QString::fromLatin1(image);
            // The cast gives null for a missing widget as well as for one of another type, so the
            // two ASSERTs below cover both before anything is dereferenced.
            auto* picture = qobject_cast<dovrelia::ImageControl*>(window.Widget(i));
            auto* push = qobject_cast<QPushButton*>(window.Widget(b));
            ASSERT_NE(picture, nullptr);
            ASSERT_NE(push, nullptr);
            // The button's name is tested, not the picture's: "Step1(3)" has the twin "PersImage"
            // but is a step button, so it stays among those whose visibility is checked.
            const bool turning = b.startsWith(QLatin1String("Pers"));
            if (c.picturesOverButtons) {
                // Checked for all twins, the hidden ones too: the picture must have the button's
                // exact place and size in twips, whichever of the two shows.
                EXPECT_EQ(window.Twips(i), window.Twips(b));
                EXPECT_FALSE(picture->Picture().isNull());
                // The turning buttons are hidden in the room step whatever the style, so they
                // can't tell one style from another here. TransferButton's visibility is left
                // unchecked in both branches.
                if (!turning && b != QLatin1String("TransferButton")) {
                    EXPECT_FALSE(window.Shown(b));
                    EXPECT_TRUE(window.Shown(i));
                }
            } else {
                if (!turning && b != QLatin1String("TransferButton")) {
                    EXPECT_TRUE(window.Shown(b));
                    EXPECT_FALSE(window.Shown(i));
                }
                // The caption has to stay in style "2" as well, where the icon is added to the
                // text and doesn't replace it.
                EXPECT_FALSE(push->text().isEmpty());
                // An icon is expected for "2" alone. With "1" the inner test is false, so isNull()
                // must be true; with no key the null pointer ends the test before the comparison,
                // with the same result.
                EXPECT_EQ(push->icon().isNull(), !(c.buttons && QLatin1String(c.buttons) == "2"));
            }
        }
        // The room step is down: its picture shows the down picture when there is one, and
        // the turning commands wait for the 3D step.
        for (const char* name : {"PersLeft", "PersRight", "PersTop", "PersBottom"})
            EXPECT_FALSE(window.Shown(QString::fromLatin1(name)));
    }
}

TEST_F(MainWindowSetUp, OptionalCommandsHideOnlyForZero) {
    struct Case {
        const char* value; // null: no key
        // Only the exact value "0" hides. An empty value or a word such as "no" counts as visible,
        // just like a missing key, so the setting can't be read as a plain number where unreadable
        // text becomes 0.
        bool hidden;
    } cases[] = {{"0", true}, {"", false}, {"no", false}, {"1", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        // The lambda is called on the spot for the first key and the other two are appended. The
        // value "0" gives three lines ending in "=0"; a null value gives an empty string, so that
        // DOV.INI holds Buttons=1 alone.
        const std::string line = [&](const char* key) {
            return c.value ? std::string(key) + "=" + c.value + "\r\n" : std::string();
        }("SaveButtonVisible") + (c.value ? std::string("PrintButtonVisible=") + c.value + "\r\n" : "") +
                                 (c.value ? std::string("ArticlesButtonVisible=") + c.value + "\r\n" : "");
        WriteInstallFile("DOV.INI", "[Application]\r\nButtons=1\r\n" + line);
        MainForm window(state_);
        window.Load();
        EXPECT_EQ(window.Shown(QStringLiteral("SaveButton")), !c.hidden);
        EXPECT_EQ(window.Shown(QStringLiteral("PrintButton")), !c.hidden);
        // ArticlesButtonVisible governs the fifth step button, whose index is 4.
        EXPECT_EQ(window.Shown(QStringLiteral("Step1(4)")), !c.hidden);
        EXPECT_FALSE(window.Shown(QStringLiteral("SaveImage")));
        // The menu follows the buttons, or a hidden command could still be reached by its
        // shortcut. One key disables both Save and Save as; the print key disables printing the
        // current view but leaves the complete print enabled.
        EXPECT_EQ(window.Menu(QStringLiteral("mnuFileSave"))->isEnabled(), !c.hidden);
        EXPECT_EQ(window.Menu(QStringLiteral("mnuFileSaveAs"))->isEnabled(), !c.hidden);
        EXPECT_EQ(window.Menu(QStringLiteral("mnuFilePrint"))->isEnabled(), !c.hidden);
        EXPECT_TRUE(window.Menu(QStringLiteral("mnuFilePrintAll"))->isEnabled());
    }
    // With pictures for buttons, "0" hides the picture as well.
    WriteInstallFile("DOV.INI", "[Application]\r\nButtons=0\r\nSaveButtonVisible=0\r\n");
    MainForm window(state_);
    window.Load();
    EXPECT_FALSE(window.Shown(QStringLiteral("SaveImage")));
    EXPECT_FALSE(window.Shown(QStringLiteral("SaveButton")));
    // PrintButtonVisible is absent, so its picture shows, even though this DOV.INI names no bitmap
    // for it. Hiding one command must not touch its neighbour.
    EXPECT_TRUE(window.Shown(QStringLiteral("PrintImage")));
}

TEST_F(MainWindowSetUp, HintAndWorktopSections) {
    struct Case {
        const char* ini;
        bool comment;
        bool sectionsInModelsStep;
    } cases[] = {
        {"", true, false},
        {"[Application]\r\nCommentVisible=0\r\n", false, false},
        {"[Application]\r\nCommentVisible=\r\n[Worktops]\r\nNbSections=2\r\n", true, true},
        {"[Worktops]\r\nNbSections=1\r\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteInstallFile("DOV.INI", c.ini);
        MainForm window(state_);
        window.Load();
        EXPECT_EQ(state_.bCommentVisible, c.comment ? dovrelia::kTrue : dovrelia::kFalse);
        EXPECT_EQ(window.Shown(QStringLiteral("Comment")), c.comment);
        // Everything above is checked in the room step, where Load ends. The sections list belongs
        // to the models step, and the hint must go there even when the settings allow it.
        window.PressStep(1);
        EXPECT_EQ(window.Shown(QStringLiteral("WorktopsSections")), c.sectionsInModelsStep);
        EXPECT_FALSE(window.Shown(QStringLiteral("Comment")));
    }
}

TEST_F(MainWindowSetUp, KeepsTheSettingsTheStepsUse) {
    // The text mixes three kinds of key on purpose: given, present but empty, and missing.
    // [Appliances] has a header but no keys, to tell a missing key from an empty one.
    WriteInstallFile("DOV.INI",
                     "[Application]\r\nElevations=1\r\nHideBackwardWalls=1\r\nAEW=0\r\n"
                     "CatTextVisible=0\r\nLabelsColour=255\r\nBackColor=&H00FF00\r\n"
                     "[Cabinets]\r\nCatalogFileName=CUISINE\r\nCatalogPassword=1.2.3\r\n"
                     "DefaultCatalog=0\r\nCoefficient=120\r\nCatalogsImageWidth=\r\n"
                     "CatalogsImageHeight=24\r\nDefaultModelRank=2\r\nDefaultFrontColorRank=3\r\n"
                     "[Worktops]\r\nCatalogFileName=PLANS\r\nNbSections=3\r\nAutoWorktops=0\r\n"
                     "[Constraints]\r\nCatalogFileName=PIECE\r\nCatalogPassword=\r\n[Appliances]\r\n");
    MainForm window(state_);
    window.Load();
    EXPECT_EQ(state_.bElevations, dovrelia::kTrue);
    EXPECT_EQ(state_.bHideBackwardWalls, dovrelia::kTrue);
    EXPECT_EQ(state_.bAEW, dovrelia::kFalse);
    EXPECT_EQ(state_.bCatTextVisible, dovrelia::kFalse);
    EXPECT_EQ(state_.strCabinetsCatalog, QStringLiteral("CUISINE"));
    EXPECT_EQ(state_.strCabinetsPassword, QStringLiteral("1.2.3"));
    EXPECT_EQ(state_.bDefaultCatalog, dovrelia::kFalse);
    EXPECT_EQ(state_.bCabinetsCatalog, dovrelia::kFalse);
    EXPECT_EQ(state_.lCoefficient, 120);
    EXPECT_EQ(state_.lCatalogImageWidth, 0); // present but empty: not taken
    EXPECT_EQ(state_.lCatalogImageHeight, 24);
    EXPECT_EQ(state_.strWorktopsCatalog, QStringLiteral("PLANS"));
    EXPECT_EQ(state_.lNbSections, 3);
    EXPECT_EQ(state_.bAutoWorktops, dovrelia::kFalse);
    EXPECT_EQ(state_.strConstraintsCatalog, QStringLiteral("PIECE"));
    // A missing text key isn't an empty string: the reader's error text itself is kept as the
    // catalogue's name, so code that uses the name can't test for emptiness alone.
    EXPECT_EQ(state_.strAppliancesCatalog, QStringLiteral("DOV.INI read error"));
    // The worktop reference: the new project reads "DOV.INI read error" for the missing key,
    // then its worktops list empties it, worktops being laid by hand (AutoWorktops=0).
    EXPECT_EQ(state_.strWorktopReference, QString());
    EXPECT_EQ(state_.lModelRank, 2);
    EXPECT_EQ(state_.lFrontColourRank, 3);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0, 255, 0));
    // Colours hold red in the lowest byte, so 255 is pure red and not blue. This check fixes the
    // byte order; the &H00FF00 above has only its middle byte set and would be green either way
    // round.
    EXPECT_EQ(window.Widget(QStringLiteral("LabWT"))->palette().color(QPalette::WindowText),
              QColor(255, 0, 0));
    // family() returns the name asked for, not the font found in its place, so this holds on a
    // machine without Courier.
    EXPECT_EQ(window.Widget(QStringLiteral("Articles"))->font().family(), QStringLiteral("Courier"));
    EXPECT_EQ(state_.lWorktopsListWidth, window.Twips(QStringLiteral("Catalogs")).width());
}

// The set-up ends with a new project in the room step, framed and drawn at the work space's
// restored size: no export and no zoom is ever made at no size.
TEST_F(MainWindowSetUp, OpensTheEmptyRoomInTheRoomStep) {
    WriteInstallFile("DOV.INI", "");
    WriteInstallFile("0000.SCN", "scene");
    MainForm window(state_);
    window.Load();
    EXPECT_EQ(state_.lStep, 0);
    EXPECT_TRUE(window.StepButton(0)->isChecked());
    EXPECT_EQ(state_.lViewKind, 0);
    // Loading the scene and zooming it are part of opening, so they must leave the flag clear
    // although a zoom by the wheel in this step sets it.
    EXPECT_EQ(state_.bModified, dovrelia::kFalse);
    // 0000.SCN is only the starting scene. Its path must not become the project's, and the title
    // accordingly reads "Sans titre".
    EXPECT_TRUE(state_.strScenePath.isEmpty());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Dovrelia - Sans titre"));
    const QString load =
        QStringLiteral("Scene.FileLoad(7, \"%1/0000.SCN\")").arg(state_.installFolder);
    // Has to stop the test on failure: with a negative index for the load, the order check in the
    // loop below would pass for every line.
    ASSERT_GE(fake_.IndexOf(load), 0) << fake_.Log().join('\n').toStdString();
    // The optional group takes the quoted file name that an export has and a zoom lacks, so width
    // and height are groups 3 and 4 in both. The minus sign is allowed so that a negative size is
    // matched and fails, not skipped.
    const QRegularExpression sized(
        QStringLiteral("^Scene\\.(FileExportImage|ZoomFromPoint)\\(7, (\"[^\"]*\", )?(-?\\d+), (-?\\d+)"));
    int sizedCalls = 0;
    for (const QString& line : fake_.Log()) {
        const QRegularExpressionMatch m = sized.match(line);
        if (!m.hasMatch()) continue;
        ++sizedCalls;
        EXPECT_GT(m.captured(3).toInt(), 0) << line.toStdString();
        EXPECT_GT(m.captured(4).toInt(), 0) << line.toStdString();
        EXPECT_GT(fake_.IndexOf(line), fake_.IndexOf(load));
    }
    EXPECT_GE(sizedCalls, 2); // the new project's zoom and the room step's view
    // The opening zoom is about the centre, halved in whole numbers: a work space of 653 by 407
    // gives 326 and 203. The sizes are read after Load, so the zoom must have been made at the
    // size the window ended with.
    EXPECT_GE(fake_.IndexOf(QStringLiteral("Scene.ZoomFromPoint(7, %1, %2, %3, %4, -23)")
                                .arg(state_.iWorkSpaceWidth)
                                .arg(state_.iWorkSpaceHeight)
                                .arg(state_.iWorkSpaceWidth / 2)
                                .arg(state_.iWorkSpaceHeight / 2)),
              0);
}

TEST_F(MainWindowSetUp, MenusHaveTheirCaptionsAndShortcuts) {
    MainForm window(state_);
    window.Load();
    const QList<QAction*> menus = window.MenuBar()->actions();
    QStringList titles;
    for (QAction* m : menus) titles << m->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Fichier"), QStringLiteral("&Edition"),
                                   QStringLiteral("&Affichage"), QStringLiteral("&?")}));
    const struct {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    } items[] = {
        {"mnuFileNew", "&Nouveau", QKeySequence(QStringLiteral("Ctrl+N"))},
        {"mnuFileOpen", "&Ouvrir...", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"mnuFileSave", "&Enregistrer", QKeySequence(QStringLiteral("Ctrl+S"))},
        {"mnuFileSaveAs", "Enregistrer &sous...", QKeySequence()},
        {"mnuFilePrint", "&Imprimer la vue en cours", QKeySequence(QStringLiteral("Ctrl+P"))},
        {"mnuFilePrintAll", "Imprimer le &dossier complet", QKeySequence(QStringLiteral("Ctrl+D"))},
        {"mnuPrinterConfig", "&Configurer l'imprimante...", QKeySequence()},
        {"mnuFileExit", "&Quitter", QKeySequence(QStringLiteral("Ctrl+Q"))},
        {"mnuEditUndo", "&Annuler", QKeySequence(QStringLiteral("Ctrl+Z"))},
        {"mnuEditRETABLIR", "&Rétablir", QKeySequence()},
        {"mnuEditSUPPR", "&Supprimer", QKeySequence(Qt::Key_Delete)},
        {"mnuEditSELALL", "Sélectionner &tout", QKeySequence()},
        {"mnuViewROOM", "&Plan de la pièce", QKeySequence()},
        {"mnuViewModels", "&Modèles et finitions", QKeySequence()},
        {"mnuViewPLAN", "&Implantation des meubles", QKeySequence()},
        {"mnuViewPERS", "Perspective &3D", QKeySequence()},
        {"mnuViewPHOTO", "Photorealistic perspective", QKeySequence()},
        {"mnuViewDEVIS", "&Liste des meubles", QKeySequence()},
        {"mnuAide", "A&ide", QKeySequence()},
        {"mnuHelpAbout", "&A propos de ...", QKeySequence()},
    };
    for (const auto& item : items) {
        QAction* action = window.Menu(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr) << item.name;
        // The captions hold accented letters in plain literals, hence fromUtf8. The ampersand is
        // part of text(), so the access key is compared along with the words.
        EXPECT_EQ(action->text(), QString::fromUtf8(item.caption)) << item.name;
        // An empty sequence in the table is a requirement too: the entry must have no shortcut at
        // all.
        EXPECT_EQ(action->shortcut(), item.shortcut) << item.name;
    }
    // Separators where the design puts them.
    const QList<QAction*> file = menus[0]->menu()->actions();
    // The table's eight file entries and two separators make ten. The count is asserted first
    // because the indexes 4 and 8 below rely on it.
    ASSERT_EQ(file.size(), 10);
    EXPECT_TRUE(file[4]->isSeparator());
    EXPECT_TRUE(file[8]->isSeparator());
    // Nothing shows the photo view's entry: not the set-up, not a step.
    for (int step : {3, 2, 0}) {
        // The 3D step comes first as the likeliest to show the entry. The action exists and has
        // its caption, checked above, but must stay invisible.
        window.PressStep(step);
        EXPECT_FALSE(window.Menu(QStringLiteral("mnuViewPHOTO"))->isVisible());
    }
}

} // namespace
