/*
 * Shows the engine's Win32-style dialogs as live Qt widgets and answers its message boxes, file,
 * folder and printer choices and pop-up menus with Qt's own. The engine's windows hold the truth:
 * a user's act in a widget goes through Act to the engine's control, and SyncDialog then copies
 * the resulting state back into Qt. mirrors_ maps a dialog window to its widget and items,
 * syncing_ tells the backend's own updates from the user's, and waits_ lists the running wait
 * loops. Without a QApplication the calls that need one go to HeadlessBackend.
 */
#include "desktop/app/qt_ui_backend.h"

#include "platform/gdi/printer.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace dovrelia {
namespace {

using platform::ui::FileAnswer;
using platform::ui::FileRequest;
using platform::ui::HeadlessBackend;
using platform::ui::MessageBoxRequest;
using platform::ui::PrintAnswer;

// How long a wait in Qt's loop lasts when nothing happens: the engine's own timers and
// messages posted from other threads are looked at in between.
constexpr int kWaitMs = 25;
// 8 points at 96 dots an inch.
constexpr int kDialogFontPixels = 11;

// Engine strings are Windows-1252 bytes and Qt's are UTF-16, so text crosses by way of UTF-8: the
// byte E9 becomes the two bytes C3 A9, then the one character "é".
QString FromCp1252(std::string_view bytes) {
    return QString::fromStdString(platform::Cp1252ToUtf8(bytes));
}

// The way back, for text the user typed or chose; it must be applied before text is handed to an
// engine control or put in an answer.
std::string ToCp1252(const QString& text) {
    return platform::Utf8ToCp1252(text.toStdString());
}

// The buffer has one byte more than the reported length for the closing zero: "Save" reports 4,
// gets 5 bytes, and is cut to the 4 copied. A zero or negative length still leaves a valid
// one-byte buffer.
std::string TextOf(HWND hwnd) {
    int length = GetWindowTextLengthA(hwnd);
    std::string text(size_t(std::max(length, 0)) + 1, '\0');
    int copied = GetWindowTextA(hwnd, text.data(), length + 1);
    text.resize(size_t(std::max(copied, 0)));
    return text;
}

// A static text's "&" marks the mnemonic and "&&" stands for itself.
QString WithoutMnemonic(const QString& text) {
    // An "&" with a character after it is skipped and that next character is copied unread, so
    // "&Cut && paste" gives "Cut & paste". An "&" at the very end has nothing to mark and stays.
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// The edit controls keep Windows line ends; Qt's text widgets keep "\n".
QString ToQtLines(QString text) {
    // SyncItem compares the converted text with the widget's. Without the conversion any text of
    // several lines would look changed at each sync.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

// GetWindowLongA gives a signed LONG; the cast makes it a plain set of bits to test with masks.
DWORD StyleOf(HWND hwnd) {
    return DWORD(GetWindowLongA(hwnd, GWL_STYLE));
}

// Window class names do not depend on case, hence the comparison without it. The buffer starts
// empty, so a failed GetClassNameA matches no real name.
bool IsClass(HWND hwnd, const char* name) {
    char cls[64] = "";
    GetClassNameA(hwnd, cls, sizeof cls);
    return platform::Cp1252EqualNoCase(cls, name);
}

// Where a child window stands in its dialog's client area.
QRect PlaceOf(HWND dialog, HWND item) {
    // GetWindowRect answers in screen coordinates. Moving the top left corner into the client area
    // is enough, as the size is the same in both: a left edge at 110 in a client area starting at
    // screen x 100 gives x 10.
    RECT r{};
    GetWindowRect(item, &r);
    POINT p{r.left, r.top};
    ScreenToClient(dialog, &p);
    return QRect(p.x, p.y, r.right - r.left, r.bottom - r.top);
}

// Reads the entries of a list box or a combo box, whose messages differ in number but work alike.
// An error count is negative and gives an empty vector; an entry with no text or a failed length
// stays in the result as an empty string, so positions still match the control's rows.
std::vector<std::string> ListTexts(HWND hwnd, bool combo) {
    const UINT countMsg = combo ? CB_GETCOUNT : LB_GETCOUNT;
    const UINT lengthMsg = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT textMsg = combo ? CB_GETLBTEXT : LB_GETTEXT;
    std::vector<std::string> texts;
    const LRESULT count = SendMessageA(hwnd, countMsg, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(hwnd, lengthMsg, WPARAM(i), 0);
        std::string text(size_t(std::max<LRESULT>(length, 0)) + 1, '\0');
        if (length > 0) SendMessageA(hwnd, textMsg, WPARAM(i), text.data());
        // Drops the closing zero, and whatever follows it, from the buffer.
        text.resize(std::strlen(text.c_str()));
        texts.push_back(std::move(text));
    }
    return texts;
}

// The buffer is cleared for each tab, so a tab that gives no text yields an empty string and the
// vector keeps one entry per tab, in tab order.
std::vector<std::string> TabTexts(HWND hwnd) {
    std::vector<std::string> texts;
    const LRESULT count = SendMessageA(hwnd, TCM_GETITEMCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[256] = "";
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = int(sizeof text);
        SendMessageA(hwnd, TCM_GETITEMA, WPARAM(i), &item);
        texts.emplace_back(text);
    }
    return texts;
}

// A top-level dialog's mirror: its keys and its close box go to the engine's dialog manager,
// which decides; Qt's own accept and reject would close it behind the engine's back.
class MirrorDialog final : public QDialog {
  public:
    // Both callbacks must be set, as they are called without a test. Show gives callbacks that
    // hold the dialog's window handle, not its mirror.
    MirrorDialog(QWidget* parent, std::function<void(int)> key, std::function<void()> close)
        : QDialog(parent), key_(std::move(key)), close_(std::move(close)) {}
    void accept() override {}
    void reject() override {}

  protected:
    // Escape and both Enter keys go to the engine as virtual key codes and are marked as handled,
    // so they do not travel on to a parent widget. Other keys keep QDialog's handling. The engine
    // may end the dialog inside key_; Forget deletes the widget later, so this event can still be
    // finished.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Escape:
            key_(VK_ESCAPE);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            key_(VK_RETURN);
            break;
        default:
            QDialog::keyPressEvent(event);
            return;
        }
        event->accept();
    }
    void closeEvent(QCloseEvent* event) override {
        // Refusing the event keeps the window on the screen; it goes away when the engine reacts
        // to WM_CLOSE by ending or hiding its dialog, which a handler may also decline to do.
        event->ignore();
        close_();
    }

  private:
    // Takes a virtual key code, VK_ESCAPE or VK_RETURN.
    std::function<void(int)> key_;
    std::function<void()> close_;
};

// NoButton stands for an id without a counterpart here; ShowMessageBox leaves such a button out.
QMessageBox::StandardButton StandardButtonOf(int id) {
    switch (id) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDABORT:
        return QMessageBox::Abort;
    case IDRETRY:
        return QMessageBox::Retry;
    case IDIGNORE:
        return QMessageBox::Ignore;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    case IDCLOSE:
        return QMessageBox::Close;
    }
    return QMessageBox::NoButton;
}

// The icon is a number within the bits of MB_ICONMASK, not a flag of its own, so the bits are
// masked out and compared whole. MB_ICONEXCLAMATION shares bits with MB_ICONHAND and
// MB_ICONQUESTION and would pass a test for either.
QMessageBox::Icon IconOf(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

// The "|"-separated pairs of a file filter ("Scènes (*.scn)|*.scn;*.sc1|Tous|*.*") as Qt name
// filters; Qt reads the patterns from the last parentheses, so they are added unless the
// description already ends with them.
QStringList NameFilters(const std::string& filter) {
    // Parts are taken two by two, description then patterns, and a last part without a partner is
    // dropped. "Tous|*.*" gives the one name "Tous (*.*)", and an empty filter gives no names. The
    // order is kept, since ChooseFile turns positions in this list into filter indexes.
    const QStringList parts = FromCp1252(filter).split(QLatin1Char('|'));
    QStringList names;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            p = p.trimmed();
        const QString list = patterns.join(QLatin1Char(' '));
        // The description may already list its patterns with spaces or with semicolons: "Images
        // (*.bmp;*.gif)" over "*.bmp;*.gif" stays as it is. With "Scènes (*.scn)" over
        // "*.scn;*.sc1" the lists differ, so the result is "Scènes (*.scn) (*.scn *.sc1)".
        if (description.endsWith(QLatin1Char('(') + list + QLatin1Char(')')) ||
            description.endsWith(QLatin1Char('(') + patterns.join(QLatin1Char(';')) +
                                 QLatin1Char(')')))
            names << description;
        else
            names << description + QLatin1String(" (") + list + QLatin1Char(')');
    }
    return names;
}

// The dialog's Type column names a file by the caller's filter it matches ("Fichiers scène" for
// a scene), not by the host's type database, which gives ".scn" to other programs. A pattern that
// takes every file ("*", "*.*") names no type.
class FilterTypes : public QFileIconProvider {
  public:
    // Cuts the pattern list off the description, so "Scènes (*.scn)" is shown as "Scènes". A
    // description that starts with its last parenthesis is kept whole, as cutting it would leave
    // nothing.
    explicit FilterTypes(const std::string& filter) {
        const QStringList parts = FromCp1252(filter).split(QLatin1Char('|'));
        for (int i = 0; i + 1 < parts.size(); i += 2) {
            QString description = parts[i].trimmed();
            const qsizetype open = description.lastIndexOf(QLatin1Char('('));
            if (open > 0 && description.endsWith(QLatin1Char(')')))
                description = description.left(open).trimmed();
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const QString pattern = p.trimmed();
                if (pattern == QLatin1String("*") || pattern == QLatin1String("*.*")) continue;
                // The expression made from a wildcard is anchored at both ends: "*.scn" takes
                // "A.SCN" but not "a.scn.bak".
                types_.push_back(
                    {QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption),
                     description});
            }
        }
    }
    // The first pattern that matches wins, in the order of the filter. Folders, and files that
    // match none, get Qt's usual type name.
    QString type(const QFileInfo& info) const override {
        if (info.isFile())
            for (const auto& [pattern, description] : types_)
                if (pattern.match(info.fileName()).hasMatch()) return description;
        return QFileIconProvider::type(info);
    }

  private:
    // A pattern and the description to show for it; a filter with two patterns has two entries
    // with the same description.
    std::vector<std::pair<QRegularExpression, QString>> types_;
};

// An engine path (any case, either separator) as the host names it; empty when none does.
QString HostPathOf(const std::string& enginePath) {
    // An empty path stays empty and is not looked up; callers take an empty result as "no path to
    // start from".
    if (enginePath.empty()) return {};
    return QString::fromStdString(platform::HostPath(enginePath));
}

// Copies the engine's menu into a Qt menu by position and calls itself for pop-ups. It is a
// snapshot, built anew for each TrackPopupMenu, and later changes to the source do not reach it.
void FillMenu(QMenu* menu, HMENU source) {
    const int count = GetMenuItemCount(source);
    for (int i = 0; i < count; ++i) {
        // For a pop-up of eight entries the count alone gives 0x0800, the very bit of
        // MF_SEPARATOR, so the state cannot be tested for a separator until GetSubMenu has said
        // there is no pop-up.
        const UINT state = GetMenuState(source, UINT(i), MF_BYPOSITION);
        char text[512] = "";
        GetMenuStringA(source, UINT(i), text, int(sizeof text), MF_BYPOSITION);
        const bool enabled = !(state & (MF_GRAYED | MF_DISABLED));
        // A pop-up's state carries its item count in the high byte: look for it first.
        if (HMENU sub = GetSubMenu(source, i)) {
            QMenu* child = menu->addMenu(FromCp1252(text));
            child->setEnabled(enabled);
            FillMenu(child, sub);
            continue;
        }
        if (state & MF_SEPARATOR) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(FromCp1252(text));
        // The command id travels with the action; TrackPopupMenu reads it back from the one
        // chosen.
        action->setData(uint(GetMenuItemID(source, i)));
        action->setEnabled(enabled);
        // An action must be checkable before setChecked has an effect. Entries without a mark stay
        // plain actions.
        if (state & MF_CHECKED) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
}

} // namespace

QtUiBackend::QtUiBackend(QWidget* window) : window_(window) {}

// Deleting a widget deletes its child widgets too, so one mirror's deletion may take along the
// widget of another. The guarded pointer of that other one is then null, and deleting null does
// nothing.
QtUiBackend::~QtUiBackend() {
    for (auto& [hwnd, mirror] : mirrors_)
        delete mirror.top.data();
}

// Picks the widget that new windows belong to: the modal one in front, then the active window, and
// the backend's own window last. A box opened from a dialog thus belongs to that dialog and not to
// the main window behind it.
QWidget* QtUiBackend::Owner() const {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    return window_.data();
}

// A plain look-up that changes nothing, unlike MirrorFor, which throws out a mirror whose window
// or widget has gone.
QWidget* QtUiBackend::MirrorOf(HWND dialog) const {
    auto it = mirrors_.find(dialog);
    return it == mirrors_.end() ? nullptr : it->second.top.data();
}

// Null means there is no usable mirror. The pointer returned must be fetched again after engine
// code has run, since a handler can destroy the dialog and erase its entry.
QtUiBackend::Mirror* QtUiBackend::MirrorFor(HWND dialog) {
    auto it = mirrors_.find(dialog);
    if (it == mirrors_.end()) return nullptr;
    if (!it->second.top || !IsWindow(dialog)) {
        Forget(dialog);
        return nullptr;
    }
    return &it->second;
}

// ---- Message boxes ----

int QtUiBackend::ShowMessageBox(const MessageBoxRequest& request) {
    // Qt widgets cannot exist without a QApplication, so the request is answered without a screen.
    // The other entry points that build widgets start with the same test.
    if (!qApp) return HeadlessBackend().ShowMessageBox(request);
    QMessageBox box(Owner());
    box.setWindowTitle(FromCp1252(request.caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(FromCp1252(request.text));
    box.setIcon(IconOf(request.style));
    // Qt reports the button object that was clicked, while the engine expects the Windows id, so
    // the pairs are kept for the look-up after exec.
    std::map<QAbstractButton*, int> ids;
    QAbstractButton* cancel = nullptr;
    QAbstractButton* preset = nullptr;
    for (int id : request.buttons) {
        // Help asks for help and leaves the box open on Windows; here it has nowhere to go.
        const QMessageBox::StandardButton standard = StandardButtonOf(id);
        if (standard == QMessageBox::NoButton) continue;
        QPushButton* button = box.addButton(standard);
        ids[button] = id;
        if (id == IDCANCEL) cancel = button;
        if (id == request.defaultButton) {
            box.setDefaultButton(button);
            preset = button;
        }
    }
    // Escape and the close box count as Cancel where the box has it, otherwise as the default
    // button: a Yes and No box with No as default answers IDNO.
    box.setEscapeButton(cancel ? cancel : preset);
    box.exec();
    // A clicked button that was not added here, or none at all, gives the default button's id, so
    // the caller gets an answer it asked about.
    auto it = ids.find(box.clickedButton());
    return it == ids.end() ? request.defaultButton : it->second;
}

// ---- Dialogs ----

QtUiBackend::Mirror& QtUiBackend::Show(HWND dialog, bool modal) {
    // Makes the mirror of a dialog that has none yet; callers check with MirrorFor first, since a
    // second call would replace the widget held in the entry. The widget is filled before
    // SyncDialog shows it.
    Mirror& mirror = mirrors_[dialog];
    // WaitForInput leaves modal mirrors out of its search for a window that can bring input.
    mirror.modal = modal;
    const HWND parent = GetParent(dialog);
    // A page needs both the WS_CHILD style and a parent that is mirrored. A child dialog whose
    // parent has no mirror gets a window of its own.
    Mirror* host = (StyleOf(dialog) & WS_CHILD) ? MirrorFor(parent) : nullptr;
    if (host) {
        // A dialog inside a dialog (a page): a plain widget at its place in its parent's.
        mirror.top = new QWidget(host->top);
    } else {
        auto* top = new MirrorDialog(
            Owner(),
            [this, dialog](int vk) { Act(dialog, [&] { platform::ui::Key(dialog, vk); }); },
            [this, dialog] { Act(dialog, [&] { SendMessageA(dialog, WM_CLOSE, 0, 0); }); });
        // Closing must not delete the widget: its life ends in Forget or in the backend's
        // destructor.
        top->setAttribute(Qt::WA_DeleteOnClose, false);
        if (modal) top->setWindowModality(Qt::ApplicationModal);
        mirror.top = top;
    }
    // The template's name becomes the object name, by which a style sheet or findChild can reach
    // the dialog.
    mirror.top->setObjectName(QString::fromStdString(platform::ui::DialogTemplateName(dialog)));
    // The places were worked out for the 8-point dialog font at 96 dpi; a larger desktop font
    // would not fit in them.
    QFont font = mirror.top->font();
    // 8 * 96 / 72 is 10.67, rounded to 11. A size in pixels does not grow with the host's dpi
    // setting, as one in points would, and the items inherit it from the dialog.
    font.setPixelSize(kDialogFontPixels);
    mirror.top->setFont(font);
    AddMissingItems(dialog, mirror);
    SyncDialog(dialog, mirror);
    return mirror;
}

// Does nothing for a dialog without a mirror, so it may be called twice. The widget is hidden at
// once but deleted later, because the call can come from inside one of its own signals: a click on
// OK runs the handler that destroys the dialog.
void QtUiBackend::Forget(HWND dialog) {
    auto it = mirrors_.find(dialog);
    if (it == mirrors_.end()) return;
    if (QWidget* top = it->second.top) {
        top->hide();
        top->deleteLater();
    }
    mirrors_.erase(it);
}

// Walks the dialog's direct children and adds those not yet known. Children that are mirrored
// dialogs themselves, such as pages, are left out, as Show has given them their widget.
void QtUiBackend::AddMissingItems(HWND dialog, Mirror& mirror) {
    bool added = false;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (!mirror.items.count(child) && !mirrors_.count(child))
            added = AddItem(dialog, child, mirror) || added;
    // The stacking order needs care just after an addition, because Qt puts a new child widget in
    // front of its siblings.
    if (!added) return;
    // Frames drawn around other items stay behind them.
    for (auto& [hwnd, item] : mirror.items)
        if (item.widget &&
            (item.kind == Kind::GroupBox || item.kind == Kind::Frame || item.kind == Kind::Tab))
            item.widget->lower();
}

// Makes the Qt widget for one control, ties its signals to the engine, files it under its window
// and gives it its first state. The result tells whether a widget was made. The style is read once
// for the kind, so a control that changes its type later keeps the widget chosen here.
bool QtUiBackend::AddItem(HWND dialog, HWND hwnd, Mirror& mirror) {
    const DWORD style = StyleOf(hwnd);
    const int id = GetDlgCtrlID(hwnd);
    QWidget* parent = mirror.top;
    Item item{};
    // Handlers get the dialog's handle and the control's id by value. They hold no reference to
    // the Item, which may be erased while the engine's code runs.
    auto act = [this, dialog](std::function<void()> action) { Act(dialog, action); };

    if (IsClass(hwnd, "Button")) {
        const DWORD type = style & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
            type == BS_AUTO3STATE) {
            auto* box = new QCheckBox(parent);
            const bool three = type == BS_3STATE || type == BS_AUTO3STATE;
            box->setTristate(three);
            // A two-state box is clicked until it shows what the user asked for; a
            // three-state one gets one click and shows the state it comes to.
            QObject::connect(box, &QCheckBox::clicked, box, [=](bool checked) {
                // Qt sends clicked for the user's clicks and not when SyncItem sets the state, so
                // no test of syncing_ is needed at this point. The box has already changed in Qt;
                // the sync at the end of Act makes it show what the engine decided.
                act([=] {
                    if (three)
                        platform::ui::Press(dialog, id);
                    else
                        platform::ui::SetCheck(dialog, id, checked);
                });
            });
            item = {Kind::CheckBox, box, {}};
        } else if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
            auto* radio = new QRadioButton(parent);
            // The engine's buttons keep their group's exclusiveness themselves.
            radio->setAutoExclusive(false);
            // With Qt's exclusiveness off, a click on a button already chosen clears it in Qt. The
            // sync after Press puts back the mark the engine's button has.
            QObject::connect(radio, &QRadioButton::clicked, radio,
                             [=] { act([=] { platform::ui::Press(dialog, id); }); });
            item = {Kind::Radio, radio, {}};
        } else if (type == BS_GROUPBOX) {
            item = {Kind::GroupBox, new QGroupBox(parent), {}};
        } else {
            auto* button = new QPushButton(parent);
            // Inside a QDialog a push button is auto-default: with the focus it becomes the
            // default button and clicks itself on Enter. Here BS_DEFPUSHBUTTON names the default
            // one.
            button->setAutoDefault(false);
            button->setDefault(type == BS_DEFPUSHBUTTON);
            QObject::connect(button, &QPushButton::clicked, button,
                             [=] { act([=] { platform::ui::Press(dialog, id); }); });
            item = {Kind::PushButton, button, {}};
        }
    } else if (IsClass(hwnd, "Edit")) {
        if (style & ES_MULTILINE) {
            auto* edit = new QPlainTextEdit(parent);
            QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [=, this] {
                // QPlainTextEdit has no signal for the user's edits alone, and textChanged also
                // follows setPlainText. Text written by a sync must not go back to the engine as
                // typing.
                if (syncing_) return;
                const std::string text = ToCp1252(edit->toPlainText());
                act([=] { platform::ui::TypeText(dialog, id, text); });
            });
            item = {Kind::MultiEdit, edit, {}};
        } else {
            auto* edit = new QLineEdit(parent);
            if (style & ES_PASSWORD) edit->setEchoMode(QLineEdit::Password);
            if (style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
            if (style & ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // textEdited, unlike textChanged, is not sent when setText fills the field, so this
            // runs for the user's typing.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [=](const QString& text) {
                const std::string bytes = ToCp1252(text);
                act([=] { platform::ui::TypeText(dialog, id, bytes); });
            });
            item = {Kind::Edit, edit, {}};
        }
    } else if (IsClass(hwnd, "Static")) {
        // The type is a number in the low bits of the style, not a set of flags, so it is masked
        // out and compared whole.
        const DWORD type = style & SS_TYPEMASK;
        switch (type) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: {
            auto* label = new QLabel(parent);
            label->setTextFormat(Qt::PlainText);
            // SS_SIMPLE and SS_LEFTNOWORDWRAP keep their text on one line; the three aligned types
            // break it at the label's width.
            label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
            const Qt::Alignment across = type == SS_CENTER  ? Qt::AlignHCenter
                                         : type == SS_RIGHT ? Qt::AlignRight
                                                            : Qt::AlignLeft;
            label->setAlignment(across |
                                ((style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
            item = {Kind::Label, label, {}};
            break;
        }
        default: {
            // A type that none of the tests below names leaves the frame without a shape: it takes
            // up its place and draws no border.
            auto* frame = new QFrame(parent);
            if (type == SS_ETCHEDHORZ)
                frame->setFrameShape(QFrame::HLine);
            else if (type == SS_ETCHEDVERT)
                frame->setFrameShape(QFrame::VLine);
            else if (type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME ||
                     type == SS_ETCHEDFRAME)
                frame->setFrameShape(QFrame::Box);
            else if (type == SS_BLACKRECT || type == SS_GRAYRECT || type == SS_WHITERECT) {
                // A child widget does not paint its own background unless told to; without this
                // the palette's colour would not show.
                frame->setAutoFillBackground(true);
                QPalette palette = frame->palette();
                palette.setColor(QPalette::Window, type == SS_BLACKRECT  ? Qt::black
                                                   : type == SS_GRAYRECT ? Qt::gray
                                                                         : Qt::white);
                frame->setPalette(palette);
            }
            if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME)
                frame->setFrameShadow(QFrame::Sunken);
            item = {Kind::Frame, frame, {}};
            break;
        }
        }
    } else if (IsClass(hwnd, "ListBox")) {
        auto* list = new QListWidget(parent);
        // Read once and captured by the handler below, which needs it to choose between reporting
        // one row and reporting changes.
        const bool multi = style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
        list->setSelectionMode((style & LBS_NOSEL) ? QAbstractItemView::NoSelection
                               : multi             ? QAbstractItemView::MultiSelection
                                                   : QAbstractItemView::SingleSelection);
        QObject::connect(list, &QListWidget::itemSelectionChanged, list, [=, this] {
            // Refilling the list and setting its selection in SyncItem can change the selection
            // too; that is not the user's doing.
            if (syncing_) return;
            if (!multi) {
                const int row = list->currentRow();
                act([=] { platform::ui::SelectIndex(dialog, id, row); });
                return;
            }
            // Several entries: each one the user changed, then one notification, as a click
            // with the control key gives.
            std::vector<std::pair<int, bool>> changes;
            // Compares Qt's selection with the engine's before either is touched. If the engine
            // has row 0 selected and Qt shows 0 and 2, the one change is (2, true).
            for (int row = 0; row < list->count(); ++row) {
                const bool wanted = list->item(row)->isSelected();
                if ((SendMessageA(hwnd, LB_GETSEL, WPARAM(row), 0) > 0) != wanted)
                    changes.emplace_back(row, wanted);
            }
            // LB_SETSEL does not notify the parent, so the WM_COMMAND is sent by hand, once for
            // the whole batch, and only if the list asks for notifications by LBS_NOTIFY. The
            // window is tested again before it is named as the sender.
            act([=] {
                for (auto [row, wanted] : changes)
                    SendMessageA(hwnd, LB_SETSEL, WPARAM(wanted), LPARAM(row));
                if (!changes.empty() && (style & LBS_NOTIFY) && IsWindow(hwnd))
                    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(WORD(id), LBN_SELCHANGE),
                                 LPARAM(hwnd));
            });
        });
        // The entry is turned into its row at once, because a sync may refill the list and delete
        // the entry.
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [=](QListWidgetItem* entry) {
            const int row = list->row(entry);
            act([=] { platform::ui::DoubleClick(dialog, id, row); });
        });
        item = {Kind::List, list, {}};
    } else if (IsClass(hwnd, "ComboBox")) {
        auto* combo = new QComboBox(parent);
        // The two low bits hold the combo type. CBS_SIMPLE and CBS_DROPDOWN both have an edit
        // field and become an editable combo; a drop-down list does not.
        if ((style & 3) != CBS_DROPDOWNLIST) {
            combo->setEditable(true);
            // Otherwise Enter in the field would add the typed text to Qt's list, as an entry the
            // engine's combo does not have.
            combo->setInsertPolicy(QComboBox::NoInsert);
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo,
                             [=](const QString& text) {
                                 const std::string bytes = ToCp1252(text);
                                 act([=] { platform::ui::TypeText(dialog, id, bytes); });
                             });
        }
        // activated is sent for the user's choice, not for setCurrentIndex, and also when the
        // current entry is chosen again.
        QObject::connect(combo, &QComboBox::activated, combo, [=](int index) {
            act([=] { platform::ui::SelectIndex(dialog, id, index); });
        });
        item = {Kind::Combo, combo, {}};
    } else if (IsClass(hwnd, WC_TABCONTROLA)) {
        // The control is the row of tabs over a panel; its pages are other windows.
        auto* box = new QWidget(parent);
        auto* panel = new QFrame(box);
        // SyncItem finds the panel by this name, so the two must agree.
        panel->setObjectName(QStringLiteral("panel"));
        panel->setFrameShape(QFrame::StyledPanel);
        auto* tabs = new QTabBar(box);
        tabs->setDrawBase(false);
        QObject::connect(tabs, &QTabBar::currentChanged, tabs, [=, this](int index) {
            // The test of syncing_ is essential here: SyncItem blocks the signals of the outer
            // widget, not those of the tab bar inside it, and adding or removing tabs does change
            // the current one. An index below zero means that no tab is left.
            if (syncing_ || index < 0) return;
            act([=] { platform::ui::SelectTab(dialog, id, index); });
        });
        item = {Kind::Tab, box, {}};
    } else {
        // Windows of the engine's own classes paint themselves; nothing to show here.
        return false;
    }
    // A control with id 1001 is named "item1001". Controls that share an id share the name as
    // well.
    item.widget->setObjectName(QStringLiteral("item%1").arg(id));
    // The item is stored first and synced in its place in the map, so the entries SyncItem
    // remembers are kept with it.
    auto& placed = mirror.items[hwnd] = std::move(item);
    SyncItem(dialog, hwnd, placed);
    return true;
}

// Brings the whole widget in line with the engine's dialog: new controls, title, size, enabled
// state, items, and visibility last, so that a dialog appears already filled.
void QtUiBackend::SyncDialog(HWND dialog, Mirror& mirror) {
    QWidget* top = mirror.top;
    if (!top) return;
    AddMissingItems(dialog, mirror);
    // The old value is restored instead of false, since syncs nest: SyncItem runs inside this one,
    // and clearing the flag there would let later updates pass for the user's acts.
    const bool was = syncing_;
    syncing_ = true;
    RECT client{};
    GetClientRect(dialog, &client);
    // A window of its own takes just the size of the client area; Qt adds the frame and decides
    // the position. A page is set at its place in the parent's client area.
    if (top->isWindow()) {
        top->setWindowTitle(FromCp1252(TextOf(dialog)));
        top->setFixedSize(client.right, client.bottom);
    } else {
        top->setGeometry(PlaceOf(GetParent(dialog), dialog));
    }
    top->setEnabled(IsWindowEnabled(dialog));
    // An item whose window has gone is passed over here; WindowDestroyed is what removes it.
    for (auto& [hwnd, item] : mirror.items)
        if (IsWindow(hwnd)) SyncItem(dialog, hwnd, item);
    syncing_ = was;
    // IsWindowVisible is false for a page while its parent is hidden, so a page is judged by its
    // own WS_VISIBLE bit and appears together with its parent.
    const bool visible =
        top->isWindow() ? bool(IsWindowVisible(dialog)) : bool(StyleOf(dialog) & WS_VISIBLE);
    if (visible != top->isVisible()) top->setVisible(visible);
}

// Copies one control's state into its widget. Texts and lists are compared first and written on a
// difference, so that a sync during the user's work leaves the cursor and the scroll position
// alone.
void QtUiBackend::SyncItem(HWND dialog, HWND hwnd, Item& item) {
    QWidget* widget = item.widget;
    if (!widget) return;
    const bool was = syncing_;
    syncing_ = true;
    // This silences the widget's own signals. Those of objects inside it, such as a combo's edit
    // field or the tab bar, still come and are stopped by syncing_.
    const QSignalBlocker blocker(widget);
    const DWORD style = StyleOf(hwnd);
    const QString text = FromCp1252(TextOf(hwnd));
    QRect place = PlaceOf(dialog, hwnd);
    switch (item.kind) {
    case Kind::PushButton:
    case Kind::CheckBox:
    case Kind::Radio: {
        auto* button = static_cast<QAbstractButton*>(widget);
        if (button->text() != text) button->setText(text);
        // The answer is 0, 1 or 2 for clear, checked and indeterminate. A push button is asked
        // too, but its answer is not used.
        const LRESULT check = SendMessageA(hwnd, BM_GETCHECK, 0, 0);
        if (auto* box = qobject_cast<QCheckBox*>(widget))
            box->setCheckState(check == BST_CHECKED         ? Qt::Checked
                               : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                            : Qt::Unchecked);
        else if (item.kind == Kind::Radio)
            button->setChecked(check == BST_CHECKED);
        break;
    }
    case Kind::GroupBox:
        static_cast<QGroupBox*>(widget)->setTitle(text);
        break;
    case Kind::Edit: {
        auto* edit = static_cast<QLineEdit*>(widget);
        // setText moves the cursor to the end. As a sync follows each typed character, writing
        // equal text would throw the user out of the middle of a word.
        if (edit->text() != text) edit->setText(text);
        edit->setReadOnly(style & ES_READONLY);
        break;
    }
    case Kind::MultiEdit: {
        auto* edit = static_cast<QPlainTextEdit*>(widget);
        const QString lines = ToQtLines(text);
        if (edit->toPlainText() != lines) edit->setPlainText(lines);
        edit->setReadOnly(style & ES_READONLY);
        break;
    }
    case Kind::Label: {
        auto* label = static_cast<QLabel*>(widget);
        // With SS_NOPREFIX an "&" is ordinary text: "R&D" stays as it is, while without the style
        // it is shown as "RD".
        const QString shown = (style & SS_NOPREFIX) ? text : WithoutMnemonic(text);
        if (label->text() != shown) label->setText(shown);
        break;
    }
    case Kind::Frame:
        break;
    case Kind::List: {
        auto* list = static_cast<QListWidget*>(widget);
        std::vector<std::string> entries = ListTexts(hwnd, false);
        // item.entries keeps the texts last taken from the engine. The count is compared as well,
        // so a widget that no longer holds as many rows is refilled even if the engine's texts are
        // the same.
        if (entries != item.entries || list->count() != int(entries.size())) {
            list->clear();
            for (const std::string& entry : entries)
                list->addItem(FromCp1252(entry));
            item.entries = std::move(entries);
        }
        if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
            for (int row = 0; row < list->count(); ++row)
                list->item(row)->setSelected(SendMessageA(hwnd, LB_GETSEL, WPARAM(row), 0) > 0);
        } else {
            // With nothing selected LB_GETCURSEL gives -1, which fails the range test and clears
            // the selection.
            const int current = int(SendMessageA(hwnd, LB_GETCURSEL, 0, 0));
            if (current >= 0 && current < list->count())
                list->setCurrentRow(current);
            else
                list->clearSelection();
        }
        break;
    }
    case Kind::Combo: {
        auto* combo = static_cast<QComboBox*>(widget);
        std::vector<std::string> entries = ListTexts(hwnd, true);
        if (entries != item.entries || combo->count() != int(entries.size())) {
            combo->clear();
            for (const std::string& entry : entries)
                combo->addItem(FromCp1252(entry));
            item.entries = std::move(entries);
        }
        const int current = int(SendMessageA(hwnd, CB_GETCURSEL, 0, 0));
        // The index must come before the text: setCurrentIndex writes the entry's text into the
        // edit field, and what the user typed is put back after it. -1 means no entry is chosen.
        combo->setCurrentIndex(current >= 0 && current < combo->count() ? current : -1);
        if (combo->isEditable() && combo->lineEdit()->text() != text)
            combo->lineEdit()->setText(text);
        // The window's height includes its dropped-down list; the closed box keeps Qt's.
        place.setHeight(std::min(place.height(), combo->sizeHint().height()));
        break;
    }
    case Kind::Tab: {
        auto* tabs = widget->findChild<QTabBar*>();
        auto* panel = widget->findChild<QFrame*>(QStringLiteral("panel"));
        std::vector<std::string> entries = TabTexts(hwnd);
        if (entries != item.entries || tabs->count() != int(entries.size())) {
            // The current tab changes as tabs go, ending at -1; AddItem's handler ignores this
            // because syncing_ is set.
            while (tabs->count() > 0)
                tabs->removeTab(0);
            for (const std::string& entry : entries)
                tabs->addTab(FromCp1252(entry));
            item.entries = std::move(entries);
        }
        const int current = int(SendMessageA(hwnd, TCM_GETCURSEL, 0, 0));
        tabs->setCurrentIndex(current);
        // The row of tabs is held to the control's height, so the panel below gets a height of
        // zero at the least and not a negative one.
        const int row = std::min(platform::ui::kTabRowHeight, place.height());
        tabs->setGeometry(0, 0, place.width(), row);
        panel->setGeometry(0, row, place.width(), place.height() - row);
        break;
    }
    }
    if (widget->geometry() != place) widget->setGeometry(place);
    widget->setEnabled(!(style & WS_DISABLED));
    // A new widget is hidden until shown, also when its dialog already shows.
    const bool visible = style & WS_VISIBLE;
    // isHidden tells what was asked of the widget itself. isVisible would be false for the items
    // of a dialog not yet shown, whatever their own state. The two values being equal means that
    // they disagree.
    if (widget->isHidden() == visible) widget->setVisible(visible);
    syncing_ = was;
}

// The way user input takes from a widget to the engine. Input is dropped while a sync is running
// or when the dialog has gone; otherwise the action runs, the dialog's new state is copied back
// and waiting loops are ended, so the engine sees the result without delay.
void QtUiBackend::Act(HWND dialog, const std::function<void()>& action) {
    if (syncing_ || !IsWindow(dialog)) return;
    action();
    // The handlers may have changed anything, ended the dialog or destroyed it.
    if (Mirror* mirror = MirrorFor(dialog)) SyncDialog(dialog, *mirror);
    Wake();
}

// Runs Qt's loop until Wake or the timer ends it, 25 ms at the longest unless a handler takes more
// time. Calls nest when a handler opens another dialog. The loop is a local object, so its address
// must leave waits_ before the return.
void QtUiBackend::Wait() {
    QEventLoop loop;
    waits_.push_back(&loop);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(kWaitMs);
    loop.exec();
    waits_.erase(std::find(waits_.begin(), waits_.end(), &loop));
}

// Ends nested waits too, as the change may matter to an outer one. An outer loop can return only
// after the ones inside it have.
void QtUiBackend::Wake() {
    for (QEventLoop* loop : waits_)
        loop->quit();
}

void QtUiBackend::DriveModalDialog(HWND dialog, std::string_view templateName) {
    if (!qApp) {
        HeadlessBackend().DriveModalDialog(dialog, templateName);
        return;
    }
    // One call is one step: the mirror is made if there is none, then Qt gets a single wait. A
    // mirror that MirrorFor drops because its widget has gone is built again here.
    if (!MirrorFor(dialog)) Show(dialog, true);
    Wait();
}

// The result code is not needed, as the engine has it already. Waking ends a wait still running
// for the dialog.
void QtUiBackend::ModalDialogEnded(HWND dialog, int) {
    Forget(dialog);
    Wake();
}

void QtUiBackend::ModelessDialogCreated(HWND dialog, std::string_view templateName) {
    if (!qApp) {
        HeadlessBackend().ModelessDialogCreated(dialog, templateName);
        return;
    }
    // Shows the dialog and returns at once; the user's input is taken in WaitForInput.
    if (!MirrorFor(dialog)) Show(dialog, false);
}

// Looks for a visible modeless window; pages do not count, and neither do modal dialogs, which
// wait in DriveModalDialog. True means that a wait took place, not that input came.
bool QtUiBackend::WaitForInput() {
    bool shown = false;
    for (auto& [hwnd, mirror] : mirrors_)
        shown = shown ||
                (!mirror.modal && mirror.top && mirror.top->isWindow() && mirror.top->isVisible());
    // Nothing on the screen can bring input: the engine's loop must not wait for it.
    if (!shown) return false;
    Wait();
    return true;
}

void QtUiBackend::WindowChanged(HWND hwnd) {
    // A quick way out when there is nothing to bring up to date.
    if (mirrors_.empty()) return;
    if (Mirror* mirror = MirrorFor(hwnd)) {
        SyncDialog(hwnd, *mirror);
        return;
    }
    // The window is not a dialog with a mirror, so it may be a control of one. A control not yet
    // known was created after its dialog was mirrored and is added now.
    const HWND dialog = GetParent(hwnd);
    Mirror* mirror = dialog ? MirrorFor(dialog) : nullptr;
    if (!mirror) return;
    auto it = mirror->items.find(hwnd);
    if (it != mirror->items.end())
        SyncItem(dialog, hwnd, it->second);
    else
        AddMissingItems(dialog, *mirror);
}

// A dialog takes its whole mirror with it. Another window is looked for among the items of the
// mirrors, without asking it for its parent, and the search stops at the first find because
// erasing ends the need to go on.
void QtUiBackend::WindowDestroyed(HWND hwnd) {
    if (mirrors_.count(hwnd)) {
        Forget(hwnd);
        Wake();
        return;
    }
    for (auto& [dialog, mirror] : mirrors_) {
        auto it = mirror.items.find(hwnd);
        if (it == mirror.items.end()) continue;
        if (QWidget* widget = it->second.widget) {
            widget->hide();
            // Deleted later for the same reason as in Forget: the control may be destroyed by a
            // handler its own signal started.
            widget->deleteLater();
        }
        mirror.items.erase(it);
        return;
    }
}

// ---- Common dialogs and menus ----

bool QtUiBackend::ChooseFile(const FileRequest& request, FileAnswer* answer) {
    if (!qApp) return HeadlessBackend().ChooseFile(request, answer);
    QFileDialog dialog(Owner(), FromCp1252(request.title));
    // Qt's own dialog: its filters match without regard to case, as the engine's patterns
    // ("*.SCN") expect on a case-sensitive file system.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An existing file is demanded only for opening with OFN_FILEMUSTEXIST; a save may always name
    // a new one.
    dialog.setFileMode(!request.save && (request.flags & OFN_FILEMUSTEXIST)
                           ? QFileDialog::ExistingFile
                           : QFileDialog::AnyFile);
    if (request.save && !(request.flags & OFN_OVERWRITEPROMPT))
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    FilterTypes types(request.filter);
    // The dialog borrows the provider and does not own it, so it must last as long as exec runs.
    dialog.setIconProvider(&types);
    const QStringList filters = NameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The engine counts filters from 1 and Qt's list from 0. With three filters an index of 0
        // is taken as 1 and 7 as 3; the list is known not to be empty, which clamp needs for a
        // valid range.
        const int index = std::clamp(request.filterIndex, 1, int(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    const QString folder = HostPathOf(request.initialFolder);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    const QString name = FromCp1252(request.initialName);
    // A name such as "*.scn" is a pattern, not a file to preselect.
    if (!name.isEmpty() && !name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'))) {
        // A name with a folder is an engine path and must be turned into the host's; a bare name
        // is used as it is, in the folder set above.
        const bool hasFolder = name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'));
        dialog.selectFile(hasFolder ? HostPathOf(request.initialName) : name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        answer->ok = false;
        return false;
    }
    answer->ok = true;
    answer->path = ToCp1252(dialog.selectedFiles().first());
    // The second filter has position 1 and gives 2. A filter not found gives -1 + 1 = 0, raised to
    // 1, so the answer is a valid index counted from 1.
    answer->filterIndex = std::max<int>(1, int(filters.indexOf(dialog.selectedNameFilter())) + 1);
    return true;
}

// The path is written only when the user accepts a folder; after a cancel the caller's string is
// as it was.
bool QtUiBackend::ChooseFolder(HWND owner, std::string_view title, std::string_view initial,
                               std::string* path) {
    if (!qApp) return HeadlessBackend().ChooseFolder(owner, title, initial, path);
    QFileDialog dialog(Owner(), FromCp1252(title));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QString folder = HostPathOf(std::string(initial));
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    *path = ToCp1252(dialog.selectedFiles().first());
    return true;
}

bool QtUiBackend::ChoosePrinter(HWND owner, PrintAnswer* answer) {
    if (!qApp) return HeadlessBackend().ChoosePrinter(owner, answer);
    // The dialog writes the user's choices into this object, which is read after exec and not used
    // for printing.
    QPrinter printer;
    QPrintDialog dialog(&printer, Owner());
    if (dialog.exec() != QDialog::Accepted) {
        answer->ok = false;
        return false;
    }
    answer->ok = true;
    // The engine prints on its own printers: a host printer it does not know leaves its
    // current one, with the orientation chosen.
    answer->device.clear();
    const std::string device = ToCp1252(printer.printerName());
    HANDLE known = 0;
    // Opening the printer by name is the test of whether the engine knows it; the handle has no
    // other use and is closed at once.
    if (!device.empty() && OpenPrinterA(device.c_str(), &known, nullptr)) {
        ClosePrinter(known);
        answer->device = device;
    }
    // 2 for landscape and 1 otherwise, the values of dmOrientation in a Windows DEVMODE.
    answer->orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
    return true;
}

// Runs the menu until the user chooses or leaves it and gives the command id chosen, or 0 for
// none. No WM_COMMAND is sent from here.
UINT QtUiBackend::TrackPopupMenu(HMENU menu, int x, int y, HWND owner) {
    if (!qApp) return HeadlessBackend().TrackPopupMenu(menu, x, y, owner);
    QMenu popup(Owner());
    FillMenu(&popup, menu);
    // The engine's point is on its own screen; the user clicked where Qt's cursor is.
    QAction* chosen = popup.exec(QCursor::pos());
    return chosen ? UINT(chosen->data().toUInt()) : 0;
}

// ---- Installation ----

ScopedQtUiBackend::ScopedQtUiBackend(QWidget* window)
    : backend_(std::make_unique<QtUiBackend>(window)) {
    // The engine gets a plain pointer; this object keeps the ownership and must live as long as
    // the backend is installed.
    platform::ui::SetBackend(backend_.get());
}

ScopedQtUiBackend::~ScopedQtUiBackend() {
    // Takes the backend out only if it is still the current one, so one installed later stays.
    // This runs before backend_ is destroyed, so the engine does not keep a pointer to a deleted
    // object.
    if (&platform::ui::CurrentBackend() == backend_.get()) platform::ui::SetBackend(nullptr);
}

} // namespace dovrelia
