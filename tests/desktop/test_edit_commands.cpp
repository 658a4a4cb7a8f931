// The Edit menu and the selection's turning buttons on the recording fake: the menu's update
// from the engine's answers and the focus, the same update run before the Edit shortcuts act
// (Del reaching a focused text box when Delete is off), undo and redo, delete with the repairs
// of each view, select all repainting only the overlay, and the turn by the angle typed.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/edit_commands.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/picture_box.h"
#include "platform/kernel/profile.h"
#include "tests/desktop/support/decimal_separator.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/prompt_log.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::Value;

namespace {

using dovreliatest::DecimalSeparator;

const char* const kIni = "[Constraints]\r\nCatalogFileName=PIECE.CAT\r\nCatalogPassword=\r\n"
                         "[Cabinets]\r\nCatalogFileName=MEUBLES.CAT\r\nCatalogPassword=\r\n"
                         "[Appliances]\r\nCatalogFileName=ELEC.CAT\r\nCatalogPassword=\r\n"
                         "[Worktops]\r\nCatalogFileName=PLANS.CAT\r\nReference=PT-38\r\n";

std::vector<QRgb> Pixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> pixels;
    pixels.reserve(size_t(rgb.width()) * size_t(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            pixels.push_back(rgb.pixel(x, y) & 0xFFFFFF);
    return pixels;
}

// The picture with the overlay's white marks inverting what lies under them.
std::vector<QRgb> Xor(std::vector<QRgb> picture, const std::vector<QRgb>& overlay) {
    for (size_t i = 0; i < picture.size() && i < overlay.size(); ++i)
        picture[i] = (picture[i] ^ overlay[i]) & 0xFFFFFF;
    return picture;
}

class EditCommandsTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.SelectionGetObjectsNb"),
                         [this](const std::vector<Value>&) { return Value(selected_); });
        fake_.AnswerWith(QStringLiteral("Scene.EditIsUndoPossible"),
                         [this](const std::vector<Value>&) { return Value(undo_); });
        fake_.AnswerWith(QStringLiteral("Scene.EditIsRedoPossible"),
                         [this](const std::vector<Value>&) { return Value(redo_); });
        // The object panel's boxes may change, so that they can take the focus.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [](const std::vector<Value>& args) {
            const int32_t info = std::get<int32_t>(args[2]);
            if (info == 14) return Value(QStringLiteral("720"));
            return Value(info >= 15 && info <= 17 ? QStringLiteral("1") : QString());
        });
    }
    void TearDown() override {
        window_.reset();
        FormFixture::TearDown();
    }

    // The window loaded, shown and active, laid out so that its work space is 653 x 407 pixels,
    // in the plan of the placing step with the object panel showing and nothing selected, the
    // log cleared and the linear
    // articles' generation counted.
    MainForm& Open() {
        WriteInstallFile("DOV.INI", kIni);
        state_.bModified = kFalse;
        window_ = std::make_unique<MainForm>(state_);
        window_->Load();
        window_->resize(910, 634);
        window_->show();
        window_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        window_->LayOut(13650, 9510);
        EXPECT_EQ(state_.iWorkSpaceWidth, 653);
        EXPECT_EQ(state_.iWorkSpaceHeight, 407);
        state_.lStep = 2;
        state_.bElevation = kFalse;
        // The worktop article and finish as the worktops list gives them of a catalogue.
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        // The selected-object panel shown, so that its text boxes can take the focus.
        selected_ = 1;
        window_->Attributes().Refresh();
        selected_ = 0;
        EXPECT_TRUE(Box("TextAttr2Width")->isVisible());
        dovreliatest::FollowInstead(
            window_->Edit(), &dovrelia::EditCommands::linearArticlesOutdated,
            [this](const QString& catalog, const QString&) { linear_ << catalog; });
        fake_.ClearLog();
        return *window_;
    }

    // The Edit commands alone on a stand-in for the window, in the plan of the placing step
    // with nothing selected, the work space 653 x 407 pixels: the Edit menu and its items, the
    // turning buttons and the angle box handed to them, and the object panel's width box,
    // named and of the kinds of the window's design; the linear articles' generation counted,
    // the log cleared.
    void OnHost() {
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        QWidget* parent = host_->ClientArea();
        dovrelia::EditControls edit;
        edit.menu = new QMenu(parent);
        for (const char* name : {"mnuEditUndo", "mnuEditRETABLIR", "mnuEditSUPPR", "mnuEditSELALL"})
            hostItems_[name] = edit.menu->addAction(QString::fromLatin1(name));
        hostMenu_ = edit.menu;
        edit.undo = hostItems_["mnuEditUndo"];
        edit.redo = hostItems_["mnuEditRETABLIR"];
        edit.del = hostItems_["mnuEditSUPPR"];
        edit.selectAll = hostItems_["mnuEditSELALL"];
        auto* left = new QPushButton(parent);
        auto* right = new QPushButton(parent);
        auto* angle = new QLineEdit(parent);
        auto* width = new QLineEdit(parent);
        dovrelia::NameControl(left, QStringLiteral("ButtonAttr2RotL"),
                              QStringLiteral("CommandButton"));
        dovrelia::NameControl(right, QStringLiteral("ButtonAttr2RotR"),
                              QStringLiteral("CommandButton"));
        dovrelia::NameControl(angle, QStringLiteral("TextAttr2Rot"), QStringLiteral("TextBox"));
        dovrelia::NameControl(width, QStringLiteral("TextAttr2Width"), QStringLiteral("TextBox"));
        dovrelia::NameControl(host_->WorkSpace(), QStringLiteral("WorkSpace"),
                              QStringLiteral("PictureBox"));
        edit.turnLeft = left;
        edit.turnRight = right;
        edit.angle = angle;
        edit.workSpace = host_->WorkSpace();
        commands_ = std::make_unique<dovrelia::EditCommands>(*host_, *host_, *host_, *host_, edit);
        host_->Hear(*commands_);
        dovreliatest::FollowInstead(
            *commands_, &dovrelia::EditCommands::linearArticlesOutdated,
            [this](const QString& catalog, const QString&) { linear_ << catalog; });
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        state_.lStep = 2;
        state_.bElevation = kFalse;
        state_.strCabinetsCatalog = QStringLiteral("MEUBLES.CAT");
        state_.strWorktopsCatalog = QStringLiteral("PLANS.CAT");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        fake_.ClearLog();
    }

    // The window's controls, or those handed to the commands on the stand-in.
    QAction* Item(const char* name) const {
        if (!window_) return hostItems_.at(name);
        return window_->Menu(QString::fromLatin1(name));
    }
    QWidget* Control(const char* name) const {
        if (!window_) return host_->ClientArea()->findChild<QWidget*>(QString::fromLatin1(name));
        return window_->Widget(QString::fromLatin1(name));
    }
    QLineEdit* Box(const char* name) const { return qobject_cast<QLineEdit*>(Control(name)); }
    void OpenEditMenu() const {
        emit(window_ ? Item("mnuEdit")->menu() : hostMenu_)->aboutToShow();
    }
    // Gives the focus to a control of the window and sends it a key, as the keyboard does.
    void Key(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, key, modifiers);
    }

    QString Export(const char* file, int antiAliasing) const {
        return QStringLiteral("Scene.FileExportImage(7, \"%1/%2\", 653, 407, \"\", False, 75, %3)")
            .arg(state_.sessionImageFolder, QLatin1String(file))
            .arg(antiAliasing);
    }
    QString SelectionExport() const {
        return QStringLiteral("Scene.FileExportSelectionImage(7, \"%1/SELIMAGE.BMP\", 653, 407)")
            .arg(state_.sessionImageFolder);
    }
    QString ImageFile(const char* file) const {
        return state_.sessionImageFolder + QLatin1Char('/') + QLatin1String(file);
    }
    static QString Worktops() {
        return QStringLiteral("Scene.EditPlaceLinearObject(7, \"PLANS.CAT\", \"PT-38\", \"3\", 1)");
    }
    static QString Count() { return QStringLiteral("Scene.SelectionGetObjectsNb(7)"); }
    // The log without what the panels' refresh reads to fill the panel it shows.
    // An undo may give the room another size: the room panel reads the room's sizes back.
    static QStringList RoomSizesRead() {
        QStringList lines;
        for (const char* keyword : {"@Scene.Width()", "@Scene.Depth()", "@Scene.Height()"})
            lines << QStringLiteral("Scene.SceneGetKeywordInfo(7, \"%1\")")
                         .arg(QLatin1String(keyword));
        return lines;
    }
    // The plan's walls made whole again in a scene without walls, where the view hid nothing:
    // the walls are looked for, and nothing is written or shown.
    static QStringList WallsShownAgain() { return {QStringLiteral("Scene.SceneGetObjectsNb(7)")}; }
    QStringList EditLog() const {
        static const char* const fill[] = {
            "Scene.SelectionGetObjectId", "Scene.ObjectGet", "Scene.ObjectExportImage",
            "Scene.GenericGetFinishesConfig", "Dico.GetStringFromKey"};
        QStringList lines;
        for (const QString& line : fake_.Log()) {
            bool panel = false;
            for (const char* prefix : fill)
                panel = panel || line.startsWith(QLatin1String(prefix));
            if (!panel) lines << line;
        }
        return lines;
    }
    static QStringList Update() {
        return {QStringLiteral("Scene.EditIsUndoPossible(7)"),
                QStringLiteral("Scene.EditIsRedoPossible(7)"), Count()};
    }

    int32_t selected_ = 0;
    bool undo_ = false;
    bool redo_ = false;
    QStringList linear_;
    dovreliatest::PromptLog prompts_;
    dovrelia::ManualTimerClock clock_;
    std::unique_ptr<MainForm> window_;
    // The stand-in, the Edit menu and items handed to the commands, and the commands, which go
    // first.
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    QMenu* hostMenu_ = nullptr;
    std::map<std::string, QAction*> hostItems_;
    std::unique_ptr<dovrelia::EditCommands> commands_;
};

// Undo and Redo follow the engine; Delete is off while a text box has the focus or nothing is
// selected; Select all is always on. Each opening computes the three again.
TEST_F(EditCommandsTest, OpeningTheMenuUpdatesItsItems) {
    struct Case {
        bool undo, redo;
        int32_t selected;
        const char* focus; // design name
        bool undoOn, redoOn, deleteOn;
    } cases[] = {
        {true, false, 1, "WorkSpace", true, false, true},
        {false, true, 2, "WorkSpace", false, true, true},
        {false, false, 0, "WorkSpace", false, false, false}, // a fresh scene
        {true, true, 1, "TextAttr2Width", true, true, false},
        {true, true, 3, "TextAttr2Rot", true, true, false},
        {false, false, 1, "ButtonAttr2RotL", false, false, true},
    };
    OnHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.focus + std::to_string(c.selected));
        // The opposite of what is expected, so that each state is seen to be set.
        Item("mnuEditUndo")->setEnabled(!c.undoOn);
        Item("mnuEditRETABLIR")->setEnabled(!c.redoOn);
        Item("mnuEditSUPPR")->setEnabled(!c.deleteOn);
        undo_ = c.undo;
        redo_ = c.redo;
        selected_ = c.selected;
        host_->focusedControl = Control(c.focus);
        ASSERT_NE(host_->focusedControl, nullptr);
        fake_.ClearLog();
        OpenEditMenu();
        EXPECT_EQ(EditLog(), Update());
        EXPECT_EQ(Item("mnuEditUndo")->isEnabled(), c.undoOn);
        EXPECT_EQ(Item("mnuEditRETABLIR")->isEnabled(), c.redoOn);
        EXPECT_EQ(Item("mnuEditSUPPR")->isEnabled(), c.deleteOn);
        EXPECT_TRUE(Item("mnuEditSELALL")->isEnabled());
    }
}

// With the focus in a text box Delete is off: Del removes a character of the box and deletes
// nothing, even when the last opening of the menu had left Delete on.
TEST_F(EditCommandsTest, DelInATextBoxEditsTheBox) {
    Open();
    selected_ = 1;
    QLineEdit* width = Box("TextAttr2Width");
    width->setText(QStringLiteral("600"));
    width->setCursorPosition(0);
    Item("mnuEditSUPPR")->setEnabled(true);
    Key(width, Qt::Key_Delete);
    EXPECT_EQ(width->text(), QStringLiteral("00"));
    EXPECT_FALSE(Item("mnuEditSUPPR")->isEnabled());
    EXPECT_EQ(EditLog(), Update());
}

// The update runs before Del acts: a selection made since the menu last opened is deleted, and
// with nothing selected a Delete left on by the last opening does nothing.
TEST_F(EditCommandsTest, DelOnTheWorkSpaceDeletesWhatTheEngineHasSelected) {
    Open();
    QWidget* workSpace = window_->WorkSpace();
    OpenEditMenu();
    ASSERT_FALSE(Item("mnuEditSUPPR")->isEnabled());
    selected_ = 1;
    fake_.ClearLog();
    Key(workSpace, Qt::Key_Delete);
    QStringList expected = Update();
    expected << QStringLiteral("Scene.EditDelete(7)") << Worktops() << Export("PLAN.BMP", 1)
             << Count() << SelectionExport() << Count();
    EXPECT_EQ(EditLog(), expected) << EditLog().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(linear_.isEmpty());

    selected_ = 0;
    Item("mnuEditSUPPR")->setEnabled(true);
    fake_.ClearLog();
    Key(workSpace, Qt::Key_Delete);
    EXPECT_EQ(EditLog(), Update());
}

// Delete lays the worktops again everywhere and regenerates the linear articles nowhere, not
// even where they show (an elevation of the placing step, the 3D step): the engine's delete
// has laid again the trims of the units gone, and laying every run anew would bring back a trim
// the designer deleted. Then the view and the panels are refreshed.
TEST_F(EditCommandsTest, DeleteRepairsTheViewItIsMadeIn) {
    struct Case {
        const char* view;
        int32_t step, elevation;
        bool linear;
    } cases[] = {
        {"plan", 2, kFalse, false},
        {"elevation", 2, kTrue, false},
        {"3D", 3, kFalse, false},
        {"3D after an elevation", 3, kTrue, false},
    };
    OnHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        state_.lStep = c.step;
        state_.bElevation = c.elevation;
        linear_.clear();
        host_->calls.clear();
        fake_.ClearLog();
        Item("mnuEditSUPPR")->trigger();
        EXPECT_EQ(EditLog(), (QStringList{QStringLiteral("Scene.EditDelete(7)"), Worktops()}));
        EXPECT_EQ(linear_, c.linear ? QStringList{QStringLiteral("MEUBLES.CAT")} : QStringList());
        EXPECT_EQ(host_->calls, (QStringList{QStringLiteral("WorkSpaceRefresh"),
                                             QStringLiteral("AttributsRefresh")}));
    }
}

// Undo and Redo make the same engine call (the engine keeps one action and its reverse), then
// have the walls as the view shown wants them (the undo puts them back as they were when the
// edit was kept, whatever view then showed), then refresh the view, the panels and the room's
// size boxes. A step that shows no view leaves the walls.
TEST_F(EditCommandsTest, UndoAndRedoUndoAndRefresh) {
    OnHost();
    const QStringList refresh{QStringLiteral("WorkSpaceRefresh"), QStringLiteral("AttributsRefresh"),
                              QStringLiteral("RoomSizesRefresh")};
    const QStringList whole{QStringLiteral("ShowAllWalls")};
    const QStringList facingHidden{QStringLiteral("ShowAllWalls"), QStringLiteral("HideFacingWalls")};
    struct View {
        const char* name;
        int32_t step, viewKind, hideFacing;
        QStringList walls;
    } views[] = {
        {"plan", 2, 0, kTrue, whole},
        {"3D, facing walls hidden", 3, 4, kTrue, facingHidden},
        {"3D, every wall kept", 3, 4, kFalse, whole},
        {"room", 0, 0, kTrue, whole},
        {"estimate", 4, -1, kTrue, {}},
        {"models", 1, -1, kTrue, {}},
    };
    for (const View& view : views) {
        state_.lStep = view.step;
        state_.lViewKind = view.viewKind;
        state_.bHideBackwardWalls = view.hideFacing;
        for (const char* item : {"mnuEditUndo", "mnuEditRETABLIR"}) {
            SCOPED_TRACE(std::string(view.name) + ", " + item);
            host_->calls.clear();
            fake_.ClearLog();
            Item(item)->trigger();
            EXPECT_EQ(EditLog(), QStringList{QStringLiteral("Scene.EditUndo(7)")});
            EXPECT_EQ(host_->calls, view.walls + refresh);
        }
    }
}

// The window hands its Edit menu and turning buttons to the commands; its refresh after one
// exports the view of the step and marks the scene changed, its panels read the selection
// again and an undo reads the room's sizes back.
TEST_F(EditCommandsTest, TheWindowRefreshesItsViewAfterACommand) {
    Open();
    fake_.ClearLog();
    Item("mnuEditUndo")->trigger();
    EXPECT_EQ(EditLog(), (QStringList{QStringLiteral("Scene.EditUndo(7)")} + WallsShownAgain() +
                          QStringList{Export("PLAN.BMP", 1), Count(), Count()} +
                          RoomSizesRead()));

    state_.bElevation = kTrue;
    state_.bModified = kFalse;
    fake_.ClearLog();
    Item("mnuEditSUPPR")->trigger();
    EXPECT_EQ(EditLog(), (QStringList{QStringLiteral("Scene.EditDelete(7)"), Worktops(),
                                      Export("PLAN.BMP", 2), Count(), Count()}));
    EXPECT_TRUE(linear_.isEmpty()) << "a delete lays no linear article anew";
    EXPECT_EQ(state_.bModified, kTrue);

    state_.bElevation = kFalse;
    Box("TextAttr2Rot")->setText(QStringLiteral("90"));
    fake_.ClearLog();
    qobject_cast<QPushButton*>(window_->Widget(QStringLiteral("ButtonAttr2RotL")))->click();
    // The turned units are looked at against the walls (none is selected here).
    EXPECT_EQ(EditLog(), (QStringList{QStringLiteral("Scene.SelectionRotate(7, 90, 0, 0)"), Count(),
                                      Worktops(), Export("PLAN.BMP", 1), Count()}));
}

// Ctrl+Z asks the engine first: with an action to undo it undoes the scene, even from a text
// box; with none the shortcut is off and the text box undoes its own typing.
TEST_F(EditCommandsTest, CtrlZUndoesWhenTheEngineHasSomethingToUndo) {
    Open();
    // One object selected: the refresh keeps the object panel and its boxes.
    selected_ = 1;
    const QStringList undone =
        Update() +
        QStringList{QStringLiteral("Scene.EditUndo(7)")} + WallsShownAgain() +
        QStringList{Export("PLAN.BMP", 1), Count(), SelectionExport(), Count()} +
        RoomSizesRead();
    undo_ = true;
    Key(window_->WorkSpace(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditLog(), undone);

    QLineEdit* height = Box("TextAttr2Height");
    height->setText(QStringLiteral("720"));
    height->setFocus();
    height->end(false);
    QTest::keyClick(height, Qt::Key_5);
    ASSERT_EQ(height->text(), QStringLiteral("7205"));
    fake_.ClearLog();
    Key(height, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditLog(), undone);
    // The scene was undone, and the panel shows the object's height again.
    EXPECT_EQ(height->text(), QStringLiteral("720"));

    QTest::keyClick(height, Qt::Key_5);
    ASSERT_EQ(height->text(), QStringLiteral("7205"));
    undo_ = false;
    fake_.ClearLog();
    Key(height, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditLog(), Update());
    EXPECT_FALSE(Item("mnuEditUndo")->isEnabled());
    EXPECT_EQ(height->text(), QStringLiteral("720"));

    fake_.ClearLog();
    Key(window_->WorkSpace(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(EditLog(), Update());
}

// Select all takes the overlay on screen away, selects, and paints the new overlay over the
// same view: the view is not exported again, the panels are refreshed. Nothing selected
// afterwards, or an overlay that cannot be read, paints nothing.
TEST_F(EditCommandsTest, SelectAllRepaintsOnlyTheOverlay) {
    struct Case {
        const char* name;
        int32_t before, after;
        bool written; // whether the overlay export writes its picture
    } cases[] = {
        {"two selected, then all", 2, 5, true},
        {"none selected, then all", 0, 3, true},
        {"an empty scene", 0, 0, true},
        {"the overlay missing", 2, 5, false},
    };
    OnHost();
    // The view on the work space, in greys of its own.
    QImage viewPicture(653, 407, QImage::Format_RGB32);
    for (int y = 0; y < viewPicture.height(); ++y)
        for (int x = 0; x < viewPicture.width(); ++x)
            viewPicture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    // The new overlay differs from the one a refresh paints, so that both are seen.
    QImage marks(653, 407, QImage::Format_RGB32);
    marks.fill(Qt::black);
    for (int y = 10; y < 30; ++y)
        for (int x = 40; x < 90; ++x)
            marks.setPixel(x, y, 0xFFFFFFFF);
    bool write = true;
    fake_.AnswerWith(QStringLiteral("Scene.FileExportSelectionImage"),
                     [&](const std::vector<Value>& args) {
                         const QString path = std::get<QString>(args[1]);
                         QFile::remove(path);
                         if (write) marks.save(path, "BMP");
                         return Value(false);
                     });
    const QImage refreshMarks = [] {
        QImage m(653, 407, QImage::Format_RGB32);
        m.fill(Qt::black);
        for (int y = 100; y < 110; ++y)
            for (int x = 200; x < 300; ++x)
                m.setPixel(x, y, 0xFFFFFFFF);
        return m;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view with the selection of before, as a refresh leaves it.
        write = true;
        selected_ = c.before;
        host_->WorkSpace()->SetPicture(viewPicture);
        host_->SelectionImage() = QImage();
        const std::vector<QRgb> view = Pixels(host_->WorkSpace()->Picture());
        if (c.before > 0) {
            host_->SelectionImage() = refreshMarks;
            host_->WorkSpace()->PaintPicture(refreshMarks, 0, 0, dovrelia::RasterOp::SourceInvert);
        }
        const std::vector<QRgb> shown = Pixels(host_->WorkSpace()->Picture());
        ASSERT_EQ(shown, c.before > 0 ? Xor(view, Pixels(refreshMarks)) : view);

        write = c.written;
        fake_.AnswerWith(QStringLiteral("Scene.EditSelectAll"), [&](const std::vector<Value>&) {
            selected_ = c.after;
            return Value(true);
        });
        fake_.ClearLog();
        host_->calls.clear();
        Item("mnuEditSELALL")->trigger();
        QStringList expected{Count(), QStringLiteral("Scene.EditSelectAll(7)"), Count()};
        if (c.after > 0) expected << SelectionExport();
        EXPECT_EQ(EditLog(), expected);
        EXPECT_EQ(host_->calls, QStringList{QStringLiteral("AttributsRefresh")});
        const bool painted = c.after > 0 && c.written;
        EXPECT_TRUE(Pixels(host_->WorkSpace()->Picture()) ==
                    (painted ? Xor(view, Pixels(marks)) : view));
        if (c.after > 0) {
            EXPECT_EQ(host_->SelectionImage().isNull(), !c.written);
        }
    }
}

TEST(ParseUserNumber, ReadsTheSystemsDecimalSeparatorOnly) {
    struct Case {
        const char* text;
        const char* separator;
        std::optional<double> expected;
    } cases[] = {
        {"45", ".", 45},     {"-45", ".", -45},   {"+7", ".", 7},    {" 12 ", ".", 12},
        {"22.5", ".", 22.5}, {"22,5", ",", 22.5}, {".5", ".", 0.5},  {"3.", ".", 3},
        {"1e2", ".", 100},   {"22,5", ".", {}},   {"22.5", ",", {}}, {"abc", ".", {}},
        {"", ".", {}},       {" ", ".", {}},      {"-", ".", {}},    {".", ".", {}},
        {"1.2.3", ".", {}},  {"4 5", ".", {}},    {"12a", ".", {}},  {"1e999", ".", {}},
        {"--4", ".", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::ParseUserNumber(QString::fromLatin1(c.text),
                                            QString::fromLatin1(c.separator)),
                  c.expected)
            << c.text << " with " << c.separator;
}

// The turning buttons: a text that is not a number becomes "0" and nothing turns; "G" turns by
// the angle and "D" by its negation, read with the system's separator; the angle stays for the
// next turn. Worktops are laid again and the view refreshed; the panels are not refilled.
TEST_F(EditCommandsTest, TurnButtonsTurnByTheTypedAngle) {
    struct Case {
        const char* text;
        const char* separator;
        const char* button;
        const char* angle; // null: no turn
    } cases[] = {
        {"abc", ".", "ButtonAttr2RotL", nullptr},  {"abc", ".", "ButtonAttr2RotR", nullptr},
        {"", ".", "ButtonAttr2RotL", nullptr},     {"45", ".", "ButtonAttr2RotL", "45"},
        {"45", ".", "ButtonAttr2RotR", "-45"},     {"-30", ".", "ButtonAttr2RotR", "30"},
        {"0", ".", "ButtonAttr2RotR", "0"},        {"22,5", ",", "ButtonAttr2RotL", "22.5"},
        {"22.5", ",", "ButtonAttr2RotL", nullptr},
    };
    OnHost();
    QLineEdit* angle = Box("TextAttr2Rot");
    EXPECT_EQ(angle->text(), QStringLiteral("0"));
    EXPECT_EQ(angle->maxLength(), 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.button);
        DecimalSeparator separator(c.separator);
        angle->setText(QString::fromLatin1(c.text));
        auto* button = qobject_cast<QPushButton*>(Control(c.button));
        ASSERT_NE(button, nullptr);
        for (int press = 0; press < 2; ++press) {
            fake_.ClearLog();
            host_->calls.clear();
            button->click();
            if (c.angle == nullptr) {
                EXPECT_TRUE(fake_.Log().isEmpty()) << fake_.Log().join('\n').toStdString();
                EXPECT_TRUE(host_->calls.isEmpty());
                EXPECT_EQ(angle->text(), QStringLiteral("0"));
                break;
            }
            EXPECT_EQ(EditLog(), (QStringList{QStringLiteral("Scene.SelectionRotate(7, %1, 0, 0)")
                                                  .arg(QLatin1String(c.angle)),
                                              Count(), Worktops()}));
            EXPECT_EQ(host_->calls, QStringList{QStringLiteral("WorkSpaceRefresh")});
            EXPECT_EQ(angle->text(), QString::fromLatin1(c.text));
        }
    }
    EXPECT_TRUE(linear_.isEmpty());
}

// After a turn the linear articles are regenerated in the 3D step only, not in an elevation
// of the placing step (unlike a delete).
TEST_F(EditCommandsTest, TurnRegeneratesLinearArticlesInThe3DStepOnly) {
    struct Case {
        int32_t step, elevation;
        bool linear;
    } cases[] = {{2, kFalse, false}, {2, kTrue, false}, {3, kFalse, true}};
    OnHost();
    Box("TextAttr2Rot")->setText(QStringLiteral("90"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step * 10 + c.elevation);
        state_.lStep = c.step;
        state_.bElevation = c.elevation;
        linear_.clear();
        fake_.ClearLog();
        host_->calls.clear();
        commands_->TurnLeft();
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.EditPlaceLinearObject")),
                  QStringList{Worktops()});
        EXPECT_EQ(linear_, c.linear ? QStringList{QStringLiteral("MEUBLES.CAT")} : QStringList());
        EXPECT_EQ(fake_.Log().last(), Worktops());
        EXPECT_EQ(host_->calls, QStringList{QStringLiteral("WorkSpaceRefresh")})
            << "the refresh ends the turn";
    }
}

// The Edit commands with no window: what each asks of the engine, in order, and what it leaves
// to the window.
class EditCommandsPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.AnswerWith(QStringLiteral("Scene.SelectionGetObjectsNb"),
                         [this](const std::vector<Value>&) { return Value(selected_); });
        state_.strWorktopsCatalog = QStringLiteral("PLANS");
        state_.strWorktopReference = QStringLiteral("PT-38");
        state_.lWorktopFinish = 3;
        state_.strCabinetsCatalog = QStringLiteral("MEUBLES");
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        fake_.ClearLog();
    }
    static QString Worktops() {
        return QStringLiteral(R"(Scene.EditPlaceLinearObject(7, "PLANS", "PT-38", "3", 1))");
    }
    QString Password() const {
        return dovrelia::DecodeCatalogPassword(state_, state_.strCabinetsPassword)
            .value_or(QString());
    }
    int32_t selected_ = 1;
};

// Undo and Delete each open the menu's items: the engine says what may be undone and redone;
// Delete needs a selection and no focused text box.
TEST_F(EditCommandsPresenterTest, TheMenuItemsFollowTheEngineAndTheFocus) {
    struct Case {
        bool undo, redo;
        int32_t selected;
        bool textBox, del;
    } const cases[] = {
        {true, false, 1, false, true}, {false, true, 2, false, true},
        {true, true, 0, false, false}, {false, false, 1, true, false},
        {true, true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.undo << c.redo << c.selected << c.textBox);
        fake_.Answer(QStringLiteral("Scene.EditIsUndoPossible"), Value(c.undo));
        fake_.Answer(QStringLiteral("Scene.EditIsRedoPossible"), Value(c.redo));
        selected_ = c.selected;
        fake_.ClearLog();
        const dovrelia::EditMenuItems items = dovrelia::ReadEditMenu(state_, c.textBox);
        EXPECT_EQ(items.undo, c.undo);
        EXPECT_EQ(items.redo, c.redo);
        EXPECT_EQ(items.del, c.del);
        EXPECT_EQ(fake_.Log(),
                  (QStringList{"Scene.EditIsUndoPossible(7)", "Scene.EditIsRedoPossible(7)",
                               "Scene.SelectionGetObjectsNb(7)"}));
    }
}

// A delete lays the worktops again, in every step. It never generates the linear articles
// again: that would lay every run anew, and a trim the designer deleted (a cornice's return)
// would come back with the next delete; the engine's delete has already laid again the trims
// the deleted units carried.
TEST_F(EditCommandsPresenterTest, DeleteLaysTheWorktopsAndSaysWhatFollows) {
    struct Case {
        int32_t step, elevation;
        bool linear;
    } const cases[] = {{2, kFalse, false}, {2, kTrue, false},  {3, kFalse, false},
                       {3, kTrue, false},  {1, kTrue, false}, {0, kFalse, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step * 10 + c.elevation);
        state_.lStep = c.step;
        state_.bElevation = c.elevation;
        fake_.ClearLog();
        const dovrelia::EditRepairs repairs = dovrelia::DeleteSelection(state_);
        EXPECT_EQ(fake_.Log(), (QStringList{"Scene.EditDelete(7)", Worktops()}));
        EXPECT_EQ(repairs.relayLinearArticles, c.linear);
        EXPECT_EQ(repairs.password, c.linear ? Password() : QString());
    }
}

// A turn by the angle typed: left as typed, right negated (never to a negative zero); a text
// that is no number with the system's separator asks the engine nothing. The worktops follow,
// the linear articles in the 3D step only.
TEST_F(EditCommandsPresenterTest, TurnsByTheTypedAngle) {
    struct Case {
        const char *text, *separator;
        double sign;
        const char* angle; // null: no turn
    } const cases[] = {
        {"abc", ".", 1, nullptr}, {"", ".", -1, nullptr},    {"45", ".", 1, "45"},
        {"45", ".", -1, "-45"},   {"-30", ".", -1, "30"},    {"0", ".", -1, "0"},
        {"22,5", ",", 1, "22.5"}, {"22.5", ",", 1, nullptr}, {" 1e2 ", ".", 1, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.sign));
        fake_.ClearLog();
        const std::optional<dovrelia::EditRepairs> repairs = dovrelia::TurnSelection(
            state_, QString::fromLatin1(c.text), c.sign, QString::fromLatin1(c.separator));
        if (c.angle == nullptr) {
            EXPECT_FALSE(repairs.has_value());
            EXPECT_TRUE(fake_.Log().isEmpty());
            continue;
        }
        ASSERT_TRUE(repairs.has_value());
        EXPECT_EQ(
            fake_.Log(),
            (QStringList{
                QStringLiteral("Scene.SelectionRotate(7, %1, 0, 0)").arg(QLatin1String(c.angle)),
                // The turned unit looked at against the walls (the fake knows none).
                QStringLiteral("Scene.SelectionGetObjectsNb(7)"),
                QStringLiteral("Scene.SelectionGetObjectId(7, 1)"), Worktops()}));
    }
    for (const int32_t step : {2, 3}) {
        state_.lStep = step;
        state_.bElevation = kTrue;
        const auto repairs = dovrelia::TurnSelection(state_, QStringLiteral("90"), 1, ".");
        ASSERT_TRUE(repairs.has_value());
        EXPECT_EQ(repairs->relayLinearArticles, step == 3) << step;
    }
}

// Undo and select all are one engine call each; the selection's picture is written only when
// something is selected and the session has an image folder.
TEST_F(EditCommandsPresenterTest, UndoSelectAllAndTheSelectionsPicture) {
    dovrelia::UndoEdit(state_);
    dovrelia::SelectAllObjects(state_);
    EXPECT_EQ(fake_.Log(), (QStringList{"Scene.EditUndo(7)", "Scene.EditSelectAll(7)"}));

    const QString path = state_.sessionImageFolder + "/SELIMAGE.BMP";
    struct Case {
        int32_t selected;
        bool folder, written;
    } const cases[] = {{1, true, true}, {3, true, true}, {0, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selected << c.folder);
        selected_ = c.selected;
        const QString folder = state_.sessionImageFolder;
        if (!c.folder) state_.sessionImageFolder.clear();
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::HasSelection(state_), c.selected > 0);
        EXPECT_EQ(dovrelia::ExportSelectionPicture(state_, path), c.written);
        const QString exported =
            QStringLiteral(R"(Scene.FileExportSelectionImage(7, "%1", 653, 407))").arg(path);
        EXPECT_EQ(fake_.Calls("Scene.FileExportSelectionImage"),
                  c.written ? QStringList{exported} : QStringList());
        state_.sessionImageFolder = folder;
    }
}

} // namespace
