// The main window's set-up when it loads, the place and size it comes back at, and its hook:
// the size limits of DOV.INI and the wheel that zooms the view about the pointer.
#include "desktop/app/main_form.h"
#include "desktop/app/startup.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/models_list.h"
#include "desktop/panels/worktops.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/splash_form.h"
#include "desktop/shell/translation.h"

#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QWheelEvent>

#include <cmath>

namespace dovrelia {

namespace {

const char* const kApplication = "Application";

// The double is rounded under the current rounding mode, by default to nearest: 2.5 gives 2 and
// 3.5 gives 4, where a plain cast would drop the fraction.
int Whole(double value) {
    return int(std::nearbyint(value)); // halves to even
}

// A colour value of the settings (red + 256 x green + 65536 x blue).
QColor SettingsColour(int32_t value) {
    // Red sits in the lowest byte, the reverse of Qt's own QRgb order, so the number must be taken
    // apart here and not handed to QColor whole. 33023 is 255 + 256 x 128 and gives red 255, green
    // 128, blue 0. The masks drop whatever stands above the third byte.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// A number key that applies only when set.
std::optional<int32_t> NumberWhenSet(const SettingsFile& settings, const char* key) {
    // The text is looked at first so that an unset key stays distinct from a key set to 0. With no
    // value returned, the caller leaves its own setting as it was.
    if (settings.Text(kApplication, key, QString(), 63).isEmpty()) return std::nullopt;
    return settings.Number(kApplication, key, QString(), 63);
}

} // namespace

// Works in twips, and so does the QRect it returns: convert before giving it to Qt. The window is
// centred at 13000 x 10000 where there is room. A screen of 28800 x 16200 gives left 7900, top
// 3100 and the full size. On 12000 x 9000 the centred corner would be at -500, so both offsets
// rise to 500 and the size shrinks to 11000 x 8000, leaving 500 free on each side.
QRect DefaultMainGeometry(int screenWidthTwips, int screenHeightTwips) {
    const int left = MaxLong(500, Whole((screenWidthTwips - 13000) / 2.0));
    const int top = MaxLong(500, Whole((screenHeightTwips - 10000) / 2.0));
    const int width = MinLong(Whole(screenWidthTwips - 1000.0), 13000);
    const int height = MinLong(Whole(screenHeightTwips - 1000.0), 10000);
    return QRect(left, top, width, height);
}

// One wheel notch is a delta of 120 and gives -20; two notches at once give -40, and a turn the
// other way gives a positive figure. Fine-grained wheels send smaller deltas: 60 gives -10, while
// 3 comes to -0.5 and rounds to 0.
int WheelZoomPercent(int delta) {
    return Whole(-20.0 * delta / 120.0);
}

// The order matters. Settings are read into the shared state first, and the controls are dressed
// from them. The catalogue names and passwords must be in the state before the worktop sections
// and the models list load from them. The geometry and the new project come last, as both work on
// what was set up before.
void MainForm::Load() {
    DesktopState& state = State();
    const SettingsFile settings = SettingsFile::Of(state);
    auto text = [&](const char* section, const char* key, const QString& def, int size) {
        return settings.Text(section, key, def, size);
    };
    // The settings hold a picture's name under the key. The pixmap may come back null, so the
    // callers test it and leave the control as it was in that case.
    auto picture = [&](const char* key, int size = 63) {
        return LoadSettingsPicture(state, QString::fromLatin1(key),
                                   text(kApplication, key, QString(), size));
    };
    // The cast gives null when the control is of another class, and the callers below use the
    // result directly. A name passed to this or to the next helper must therefore belong to a
    // control of that class.
    auto image = [&](const QString& name) { return qobject_cast<ImageControl*>(Widget(name)); };
    auto button = [&](const QString& name) { return qobject_cast<QPushButton*>(Widget(name)); };
    // Start-up has checked that every value converted here converts; a failed read keeps the
    // default.

    hooked_ = true;
    TranslateForm(*this);

    const QPixmap icon = picture("Icon");
    if (!icon.isNull()) setWindowIcon(QIcon(icon));

    // Each limit is overwritten only by a key that is set, so the state keeps its former value for
    // the others. All four must be in the state before ApplySizeLimits reads them.
    if (auto v = NumberWhenSet(settings, "MinWidth")) state.lMinWidth = *v;
    if (auto v = NumberWhenSet(settings, "MinHeight")) state.lMinHeight = *v;
    if (auto v = NumberWhenSet(settings, "MaxWidth")) state.lMaxWidth = *v;
    if (auto v = NumberWhenSet(settings, "MaxHeight")) state.lMaxHeight = *v;
    ApplySizeLimits();

    if (auto colour = settings.Colour(kApplication, "BackColor", QString(), 31)) {
        QPalette p = palette();
        p.setColor(QPalette::Window, SettingsColour(*colour));
        setPalette(p);
    }

    // Each row pairs a settings key with the control that shows its picture. The two names mostly
    // differ, as in LeftTopImage and LeftTopBGImage, so a control's name can't be used to look up
    // its key.
    const std::pair<const char*, const char*> backgrounds[] = {
        {"LeftTopImage", "LeftTopBGImage"},
        {"RightTopImage", "RightTopBGImage"},
        {"RightTopLogo", "RightTopLogo"},
        {"RightImage", "RightBGImage"},
        {"RightImagePers", "RightBGImagePers"},
        {"RightImageArticles", "RightBGImageArticles"},
        {"RightBottomImage", "RightBottomBGImage"},
        {"LeftBottomImage", "LeftBottomBGImage"},
        {"LeftBottomImageExpanded", "LeftBottomBGImageExpanded"},
        {"LeftImage", "LeftBGImage"},
    };
    for (const auto& [key, control] : backgrounds) {
        const QPixmap p = picture(key);
        if (!p.isNull()) image(QString::fromLatin1(control))->SetPicture(p);
    }

    if (!text(kApplication, "LabelsColour", QString(), 63).isEmpty())
        if (auto colour = settings.Colour(kApplication, "LabelsColour", QString(), 63))
            for (const char* name : {"LabWT", "LabArticles"}) {
                QWidget* label = Widget(QString::fromLatin1(name));
                QPalette p = label->palette();
                // WindowText is the role in which a QLabel draws its text. The palette is copied
                // and put back, so its other colours stay.
                p.setColor(QPalette::WindowText, SettingsColour(*colour));
                label->setPalette(p);
            }

    // The button style.
    const QString buttons = text(kApplication, "Buttons", QString(), 63);
    const char* const stepImages[] = {"RoomImage", "ModelsImage", "CabinetsImage", "PersImage",
                                      "ArticlesImage"};
    // A command exists twice on the form, as a push button and as an image; a row ties the two
    // together. The last name is the settings key for the picture that the button itself wears in
    // style "2".
    struct Twin {
        const char* button;
        const char* image;
        const char* buttonPicture;
    };
    // The five step rows must stay first: the loop that loads the images' own pictures starts at
    // index 5 to pass over them.
    const Twin twins[] = {
        {"Step1(0)", "RoomImage", "RoomButtonPicture"},
        {"Step1(1)", "ModelsImage", "ModelsButtonPicture"},
        {"Step1(2)", "CabinetsImage", "CabinetsButtonPicture"},
        {"Step1(3)", "PersImage", "PersButtonPicture"},
        {"Step1(4)", "ArticlesImage", "ArticlesButtonPicture"},
        {"SaveButton", "SaveImage", "SaveButtonPicture"},
        {"PrintButton", "PrintImage", "PrintButtonPicture"},
        {"TransferButton", "TransferImage", "TransferButtonPicture"},
        {"PersLeft", "PersLeftImage", "PersLeftButtonPicture"},
        {"PersRight", "PersRightImage", "PersRightButtonPicture"},
        {"PersTop", "PersTopImage", "PersTopButtonPicture"},
        {"PersBottom", "PersBottomImage", "PersBottomButtonPicture"},
    };
    // Style "0" shows images in place of buttons, and each image first takes the position and size
    // of its button. Any other value, an empty one included, keeps the buttons and hides the
    // images; "2" also puts pictures on them.
    if (buttons == QLatin1String("0")) {
        for (const Twin& t : twins)
            SetTwips(QString::fromLatin1(t.image), Twips(QString::fromLatin1(t.button)));
        // From the save row onwards, the image's name is also the settings key of its picture. The
        // step images are left out of this loop.
        for (size_t i = 5; i < std::size(twins); ++i) {
            const QPixmap p = picture(twins[i].image);
            if (!p.isNull()) image(QString::fromLatin1(twins[i].image))->SetPicture(p);
        }
        ResetButtonImages();
        for (const char* name :
             {"Step1(0)", "Step1(1)", "Step1(2)", "Step1(3)", "Step1(4)", "SaveButton",
              "PrintButton", "TransferButton"})
            Show(QString::fromLatin1(name), false);
    } else {
        if (buttons == QLatin1String("2"))
            for (const Twin& t : twins) {
                // A button without a picture in the settings keeps its present look. The icon size
                // is set to the picture's size because Qt would otherwise scale a larger picture
                // down to the style's icon size.
                const QPixmap p = picture(t.buttonPicture);
                if (p.isNull()) continue;
                QPushButton* b = button(QString::fromLatin1(t.button));
                b->setIcon(QIcon(p));
                b->setIconSize(p.size());
            }
        for (const char* name : stepImages) Show(QString::fromLatin1(name), false);
        for (const char* name : {"SaveImage", "PrintImage", "TransferImage"})
            Show(QString::fromLatin1(name), false);
    }
    // These four buttons are hidden in either style, so the loop stands outside the branches.
    // Their positions have been read by then, for the images of style "0".
    for (const char* name : {"PersLeft", "PersRight", "PersTop", "PersBottom"})
        Show(QString::fromLatin1(name), false);

    // The optional commands: only "0" hides one.
    struct Optional {
        const char* key;
        const char* image;
        const char* button;
        // An initializer_list refers to its elements and doesn't own them. They live as long as
        // the table below, so a row's menus must not be kept after Load returns.
        std::initializer_list<const char*> menus;
    };
    const Optional optional[] = {
        {"ArticlesButtonVisible", "ArticlesImage", "Step1(4)", {}},
        {"SaveButtonVisible", "SaveImage", "SaveButton", {"mnuFileSave", "mnuFileSaveAs"}},
        {"PrintButtonVisible", "PrintImage", "PrintButton", {"mnuFilePrint"}},
        {"TransferButtonVisible", "TransferImage", "TransferButton", {}},
    };
    // A missing key counts as "1" and leaves the command alone. The image and the button are both
    // hidden, so the loop needn't know which style is in force. The menu entries are disabled, not
    // hidden: SaveButtonVisible=0 turns off both mnuFileSave and mnuFileSaveAs.
    for (const Optional& o : optional) {
        if (text(kApplication, o.key, QStringLiteral("1"), 63) != QLatin1String("0")) continue;
        Show(QString::fromLatin1(o.image), false);
        Show(QString::fromLatin1(o.button), false);
        for (const char* menu : o.menus) Menu(QString::fromLatin1(menu))->setEnabled(false);
    }

    // Both widths are in twips and are noted before RestoreGeometry, which can run the layout.
    state.lWorktopsListWidth = Twips(QStringLiteral("WorktopsList")).width();
    state.lModelsListWidth = Twips(QStringLiteral("ModelsList")).width();

    state.bCatalogsImagesPerBlock =
        settings.ZeroFlag("Cabinets", "CatalogsImagesPerBlock", QStringLiteral("0"), 31) ? kTrue
                                                                                      : kFalse;
    state.bCabinetsTabShown = kTrue;

    // The catalogue tabs.
    auto pictureName = [&](const char* key) { return text(kApplication, key, QString(), 63); };
    // The cabinets tab starts as the shown one, so it gets its "on" picture and bold text here,
    // while the other tab gets its "off" picture further down. The two remaining names are just
    // kept in the state. Without an "on" picture the text isn't made bold either.
    if (const QString on = pictureName("CabinetsCatOnPicture"); !on.isEmpty()) {
        state.strCabinetsCatOnPicture = on;
        image(QStringLiteral("CabinetsCat"))
            ->SetPicture(LoadSettingsPicture(state, QStringLiteral("CabinetsCatOnPicture"), on));
        auto* label = qobject_cast<QLabel*>(Widget(QStringLiteral("CabinetsCatText")));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    if (const QString off = pictureName("CabinetsCatOffPicture"); !off.isEmpty())
        state.strCabinetsCatOffPicture = off;
    if (const QString on = pictureName("AppCatOnPicture"); !on.isEmpty())
        state.strAppCatOnPicture = on;
    if (const QString off = pictureName("AppCatOffPicture"); !off.isEmpty()) {
        state.strAppCatOffPicture = off;
        image(QStringLiteral("ElectroCat"))
            ->SetPicture(LoadSettingsPicture(state, QStringLiteral("AppCatOffPicture"), off));
    }

    state.bCatTextVisible = settings.ZeroFlag(kApplication, "CatTextVisible", QString(), 63)
                                ? kTrue
                                : kFalse;
    if (const QString appText = text(kApplication, "AppCatText", QString(), 63);
        !appText.isEmpty())
        qobject_cast<QLabel*>(Widget(QStringLiteral("ElectroCatText")))->setText(appText);
    state.bCommentVisible = settings.ZeroFlag(kApplication, "CommentVisible", QString(), 63)
                                ? kTrue
                                : kFalse;
    Show(QStringLiteral("Comment"), state.bCommentVisible != 0);

    // The articles list and its caption in a fixed-pitch font, so that the columns line up.
    auto* articles = qobject_cast<QListWidget*>(Widget(QStringLiteral("Articles")));
    articles->clear();
    // In pixels, as the forms' type is: the caption keeps to the list's columns at any screen
    // resolution.
    QFont courier(QStringLiteral("Courier"));
    courier.setPixelSize(kFormFontPixels);
    QWidget* caption = Widget(QStringLiteral("LabArticles"));
    caption->setFont(courier);
    // The list takes the size at which the caption holds in its box.
    FitText(caption);
    articles->setFont(caption->font());

    // The catalogues.
    const QString readError = QStringLiteral("DOV.INI read error");
    // There are two separate defaults: the text given to the settings call stands in for a missing
    // key, and def stands in for a value that could not be read. DefaultCatalog therefore gets "1"
    // and kTrue, which must agree. The numbers below do the same with value_or.
    auto flag = [](std::optional<bool> b, int32_t def) {
        return b ? (*b ? kTrue : kFalse) : def;
    };
    // The passwords go into the state in the form the settings hold. They are decoded at the point
    // of use, in the two load calls below, so other users of these fields must decode them as
    // well.
    state.strConstraintsCatalog = text("Constraints", "CatalogFileName", readError, 31);
    state.strConstraintsPassword = text("Constraints", "CatalogPassword", readError, 31);
    state.strAppliancesCatalog = text("Appliances", "CatalogFileName", readError, 31);
    state.strAppliancesPassword = text("Appliances", "CatalogPassword", readError, 31);
    state.lCatalogImageWidth = settings.TakenIfNumeric("Cabinets", "CatalogsImageWidth",
                                                       QStringLiteral("16"), 31,
                                                       state.lCatalogImageWidth);
    state.lCatalogImageHeight = settings.TakenIfNumeric("Cabinets", "CatalogsImageHeight",
                                                        QStringLiteral("16"), 31,
                                                        state.lCatalogImageHeight);
    state.strCabinetsCatalog = text("Cabinets", "CatalogFileName", readError, 31);
    state.strCabinetsPassword = text("Cabinets", "CatalogPassword", readError, 31);
    state.bDefaultCatalog =
        flag(settings.Boolean("Cabinets", "DefaultCatalog", QStringLiteral("1"), 31), kTrue);
    state.bCabinetsCatalog = state.bDefaultCatalog;
    state.bHideFinishesMessages = flag(
        settings.Boolean("Cabinets", "HideFinishesMessages", QStringLiteral("0"), 31), kFalse);
    state.bModelDependentLists = flag(
        settings.Boolean("Cabinets", "ModelDependentLists", QStringLiteral("0"), 31), kFalse);
    state.lCoefficient =
        settings.Number("Cabinets", "Coefficient", QStringLiteral("100"), 31).value_or(100);
    state.strWorktopsCatalog = text("Worktops", "CatalogFileName", readError, 31);
    state.strWorktopsPassword = text("Worktops", "CatalogPassword", readError, 31);
    state.strWorktopReference = text("Worktops", "Reference", QString(), 31);
    state.bElevations =
        flag(settings.NonZero(kApplication, "Elevations", QStringLiteral("0"), 31), kFalse);
    state.bHideBackwardWalls =
        flag(settings.NonZero(kApplication, "HideBackwardWalls", QStringLiteral("0"), 31), kFalse);
    state.bAEW = flag(settings.NonZero(kApplication, "AEW", QStringLiteral("0"), 31), kFalse);
    state.bAutoWorktops =
        flag(settings.Boolean("Worktops", "AutoWorktops", QStringLiteral("1"), 31), kTrue);
    state.lNbSections =
        settings.Number("Worktops", "NbSections", QStringLiteral("1"), 31).value_or(1);
    settings.ClearError();

    // The list is filled even when it's about to be hidden. A password that can't be decoded is
    // passed on as an empty string, and loading is still attempted.
    auto* sections = qobject_cast<QComboBox*>(Widget(QStringLiteral("WorktopsSections")));
    LoadWorktopSections(
        state, sections, state.strWorktopsCatalog,
        DecodeCatalogPassword(state, state.strWorktopsPassword).value_or(QString()));
    // With one section there is nothing to choose. This is also the outcome when NbSections is
    // missing or unreadable, since both fall back to 1.
    if (state.lNbSections == 1) Show(QStringLiteral("WorktopsSections"), false);
    state.bTreeOutdated = kFalse;
    LoadModelsList(state, qobject_cast<QListWidget*>(Widget(QStringLiteral("ModelsList"))),
                   ModelsImages(), state.strCabinetsCatalog,
                   DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString()));

    // The place and size come back, and the work space is laid out at that size, before the
    // new project is framed and drawn in it.
    RestoreGeometry();
    state.lStep = -1;
    FileNew();
    state.strScenePath.clear();
    // Set last, when the whole set-up is done, unlike hooked_, which is already true while Load
    // runs.
    loaded_ = true;
}

// The limits are used as pixels of the client area, without the frame, which is how Qt counts
// them. Negative minimums become 0, and a maximum of 0 or less becomes QWIDGETSIZE_MAX, Qt's value
// for no limit. Load calls this before RestoreGeometry, so the restored size is held within the
// limits too.
void MainForm::ApplySizeLimits() {
    const DesktopState& state = State();
    // Only the limits the settings give apply: a missing one leaves that side free.
    setMinimumSize(std::max(0, state.lMinWidth), std::max(0, state.lMinHeight));
    setMaximumSize(state.lMaxWidth > 0 ? state.lMaxWidth : QWIDGETSIZE_MAX,
                   state.lMaxHeight > 0 ? state.lMaxHeight : QWIDGETSIZE_MAX);
}

// Stored positions and sizes are outer-frame values in twips, while Qt wants pixels and a client
// size. The method works out defaults from the screen, replaces each by its stored value where
// there is one, then converts and takes the frame off.
void MainForm::RestoreGeometry() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QRect defaults =
        DefaultMainGeometry(PixelsToTwips(area.width()), PixelsToTwips(area.height()));
    QString refusal;
    // A store that can't be opened is reported to the user but doesn't stop the start: the four
    // values then come from the defaults.
    const std::unique_ptr<QSettings> store = OpenUserSettings(State(), &refusal);
    if (!store)
        CurrentPrompts().Message(refusal, State().applicationTitle, Buttons::Ok, Icon::Warning);
    // Each value falls back on its own. A missing entry reads as empty text, which toInt refuses
    // just as it refuses "79.5", so a bad MainLeft doesn't discard a good MainWidth.
    auto stored = [&](const char* key, int def) {
        if (!store) return def;
        bool whole = false;
        const int value =
            store->value(QStringLiteral("Settings/%1").arg(QLatin1String(key))).toString().trimmed().toInt(&whole);
        return whole ? value : def;
    };
    const int left = stored("MainLeft", defaults.x());
    const int top = stored("MainTop", defaults.y());
    const int width = stored("MainWidth", defaults.width());
    const int height = stored("MainHeight", defaults.height());
    // The stored values are the outer frame's; the window system adds its frame around the
    // client size that Qt sets, and tells its size once the window exists.
    if (!testAttribute(Qt::WA_WState_Created)) create();
    // Qt's move places the frame's corner but resize sets the client size, so the frame is
    // subtracted only in the resize. If a stored width comes to 800 pixels and the frame takes 16,
    // the client gets 784. The lower bound of 1 covers a stored size smaller than the frame.
    const QSize frame = frameGeometry().size() - size();
    move(TwipsToPixels(left), TwipsToPixels(top));
    resize(std::max(1, TwipsToPixels(width) - frame.width()),
           std::max(1, TwipsToPixels(height) - frame.height()));
    // A hidden window gets its resize event only when it shows: the layout runs now, so that
    // what follows draws at the restored size.
    if (!isVisible()) {
        // The menu bar hasn't been laid out yet, so its height comes from its size hint. The
        // client area takes what is left below it, never less than 0.
        const int menuHeight = MenuBar()->sizeHint().height();
        MenuBar()->setGeometry(0, 0, this->width(), menuHeight);
        ClientArea()->setGeometry(0, menuHeight, this->width(),
                                  std::max(0, this->height() - menuHeight));
        // LayOut is given the outer size in twips, so the frame taken off above is added again.
        LayOut(PixelsToTwips(this->width() + frame.width()),
               PixelsToTwips(this->height() + frame.height()));
    }
}

// Until Load has set hooked_, the base class handles the wheel. Afterwards the event is accepted
// even when WheelZoom returns false, so a turn outside the work space isn't passed on to a parent
// widget.
void MainForm::wheelEvent(QWheelEvent* event) {
    if (!hooked_) {
        Form::wheelEvent(event);
        return;
    }
    WheelZoom(event->angleDelta().y(), event->globalPosition().toPoint());
    event->accept();
}

// Returns true only when the view was zoomed.
bool MainForm::WheelZoom(int delta, QPoint globalPointer) {
    DesktopState& state = State();
    // The window may have moved since the last turn, so the client origin is read again each time.
    // It is stored before the test below and is thus up to date even when nothing is zoomed. The
    // fields are 16 bits wide.
    const QPoint client = ClientArea()->mapToGlobal(QPoint(0, 0));
    state.iClientLeft = int16_t(client.x());
    state.iClientTop = int16_t(client.y());
    const int x = globalPointer.x(), y = globalPointer.y();
    const int left = state.iClientLeft + state.iWorkSpaceLeft;
    const int top = state.iClientTop + state.iWorkSpaceTop;
    // The edges count as inside. A view kind of -1 refuses the zoom wherever the pointer is.
    if (x < left || x > left + state.iWorkSpaceWidth || y < top ||
        y > top + state.iWorkSpaceHeight || state.lViewKind == -1)
        return false;
    // The scene expects the pointer relative to the work space. With the client origin at (100,
    // 80) and the work space at (200, 40) within it, a pointer at (450, 220) becomes (150, 100).
    state.orvantis->Scene().ZoomFromPoint(state.lSessionId, state.iWorkSpaceWidth,
                                          state.iWorkSpaceHeight, x - left, y - top,
                                          WheelZoomPercent(delta));
    // The zoom has changed the scene, and the view now on show decides how it is brought up to
    // date. View kind 0 with an elevation takes ElevationZoom except at step 0, where it gets the
    // plain refresh like the remaining kinds.
    if (state.lViewKind == 4)
        PersZoom();
    else if (state.lViewKind == 0 && state.bElevation && state.lStep != 0)
        ElevationZoom();
    else
        WorkSpaceRefresh();
    return true;
}

} // namespace dovrelia
