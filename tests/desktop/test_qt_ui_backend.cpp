// The window system's Qt back end at the platform's level: the engine's calls (MessageBoxA,
// DialogBoxIndirectParamA, TrackPopupMenu, GetOpenFileNameA) show Qt widgets, the test acts on
// those widgets as a user would while the call runs, and the call answers what was chosen.
#include "desktop/app/qt_ui_backend.h"

#include "platform/gdi/printer.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/message.h"
#include "platform/user/message_box.h"
#include "platform/user/window.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// Texts in failure messages as text rather than as lists of characters.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using dovrelia::ScopedQtUiBackend;

// Acts once on the first pop-up or modal widget of type T that opens while the test's call
// runs Qt's loop. Anything else that stays open too long is closed, so that a test that goes
// wrong fails instead of waiting for ever.
template <class T> class OnOpen {
  public:
    // The timer callback holds `this`, so a watcher has to stay where it was built for as long as
    // it polls. The timer fires while an event loop runs, which is why the action takes place
    // inside the blocking call under test: the test builds the watcher first and makes the call
    // afterwards.
    explicit OnOpen(std::function<void(T*)> action) : action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    // Tests check this after the call, because a call that answered without opening a T would
    // otherwise leave the expectations in the action unrun and unnoticed.
    bool acted() const { return acted_; }
    // Not yet: another dialog of the same type opens first.
    void Pause() { timer_.stop(); }
    // Polling goes on with the same count of strange polls; neither Pause nor Resume clears it.
    void Resume() { timer_.start(5); }

  private:
    // One tick: a pop-up is looked at before a modal widget, so a menu is found even while a
    // dialog is open beneath it. With neither open, the tick does nothing and the next one looks
    // again.
    void Poll() {
        QWidget* open = QApplication::activePopupWidget();
        if (!open) open = QApplication::activeModalWidget();
        // qobject_cast gives null for a null pointer as well as for another type, so this one test
        // covers "nothing open" too. It also accepts subclasses: a watcher for QDialog takes a
        // QMessageBox.
        if (T* widget = qobject_cast<T*>(open)) {
            // Stopped before the action runs, since the action may click something that opens
            // another dialog with its own loop. A timer still running would then call Poll again
            // from inside the action.
            timer_.stop();
            acted_ = true;
            action_(widget);
            return;
        }
        // At one poll every 5 ms, 200 strange polls are about one second; the 201st asks the
        // widget to close, and so does each later one while something strange is open. The count
        // is never cleared, so separate waits add up.
        if (open && ++strange_ > 200) open->close();
    }
    std::function<void(T*)> action_;
    QTimer timer_;
    bool acted_ = false;
    int strange_ = 0;
};

// Installs the Qt back end around each test. The window system's state is global, so it is reset
// on both sides of the test.
class QtBackend : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ui::Reset();
        // Installed after the reset, so that the test starts from a clean window system with this
        // back end current.
        backend_ = std::make_unique<ScopedQtUiBackend>();
    }
    void TearDown() override {
        // Dropped first, so that the next line can check that the headless back end is current
        // again before the state is reset.
        backend_.reset();
        EXPECT_EQ(&platform::ui::CurrentBackend(), &platform::ui::HeadlessBackend());
        platform::ui::Reset();
        // Widgets given to deleteLater are destroyed by an event, and no loop runs between tests
        // to deliver it. Sending those events here keeps one test's widgets from lasting into the
        // next.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Held by pointer so that TearDown can end its life at a chosen moment, ahead of the fixture's
    // own destruction.
    std::unique_ptr<ScopedQtUiBackend> backend_;
};

// ---------------------------------------------------------------------------------------
// Message boxes

TEST_F(QtBackend, MessageBoxShowsTextTitleButtonsAndIconAndAnswersTheButtonPressed) {
    // The accented literal below is cut in two after \xE9 because a hex escape takes every hex
    // digit that follows: "\xE9e" would be read as one escape and the letter e would be lost.
    struct Case {
        const char* text; // Windows-1252
        const char* caption;
        UINT style;
        QString shownText;
        QString shownCaption;
        int buttons;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton press; // NoButton: the user presses Escape
        // With MB_YESNO and MB_DEFBUTTON2 the second button, No, is the default, so Escape must
        // answer IDNO; with MB_YESNOCANCEL the same key must answer IDCANCEL.
        int answer;
    } cases[] = {
        {"texte", "titre", MB_YESNOCANCEL | MB_ICONQUESTION, "texte", "titre", 3,
         QMessageBox::Question, QMessageBox::No, IDNO},
        {"texte", "titre", MB_YESNOCANCEL | MB_ICONQUESTION, "texte", "titre", 3,
         QMessageBox::Question, QMessageBox::NoButton, IDCANCEL},
        // No Cancel button: Escape gives the default one.
        {"Fen\xEAtre ferm\xE9"
         "e",
         "\xC9tat", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2,
         QString::fromUtf8("Fenêtre fermée"), QString::fromUtf8("État"), 2, QMessageBox::Warning,
         QMessageBox::NoButton, IDNO},
        {"Erreur <b>2001</b>", "x", MB_OK | MB_ICONHAND, "Erreur <b>2001</b>", "x", 1,
         QMessageBox::Critical, QMessageBox::Ok, IDOK},
        {"a", "b", MB_ABORTRETRYIGNORE | MB_ICONINFORMATION, "a", "b", 3, QMessageBox::Information,
         QMessageBox::Retry, IDRETRY},
        {"a", "b", MB_OKCANCEL, "a", "b", 2, QMessageBox::NoIcon, QMessageBox::Cancel, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shownText.toStdString() + " style " + std::to_string(c.style));
        // A new watcher for each case, since one acts a single time.
        OnOpen<QMessageBox> user([&](QMessageBox* box) {
            EXPECT_EQ(box->text(), c.shownText);
            // Plain text keeps Qt from reading markup in the message: "<b>2001</b>" has to appear
            // with its tags, as the engine wrote it.
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->windowTitle(), c.shownCaption);
            EXPECT_EQ(int(box->buttons().size()), c.buttons);
            EXPECT_EQ(box->icon(), c.icon);
            if (c.press == QMessageBox::NoButton) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                QAbstractButton* button = box->button(c.press);
                ASSERT_NE(button, nullptr);
                button->click();
            }
        });
        // The call blocks until the box is answered, so the action above has run by the time the
        // answer is compared.
        EXPECT_EQ(MessageBoxA(0, c.text, c.caption, c.style), c.answer);
        EXPECT_TRUE(user.acted());
    }
}

// ---------------------------------------------------------------------------------------
// Template dialogs

constexpr int kEdit = 101, kCheck = 102, kCombo = 103, kStatic = 104;

// What the dialog procedure saw and read.
struct Seen {
    HWND dialog = 0;
    std::vector<std::pair<int, int>> notifications; // (id, code)
    std::string textAtOk;
    // 99 is neither a check state nor an index the combo box can have here, so a procedure that
    // never read its items cannot pass the comparison by luck. The same holds for the combo value
    // below.
    UINT checkedAtOk = 99;
    LRESULT comboAtOk = 99;
    int timerTicks = 0;
    // Set by the test while the dialog is open; KindsProc reads it when a tab is about to change.
    bool refuseTabs = false;
};
// Global because a dialog procedure is a plain function and cannot capture the test's variables.
// QtDialogs clears it before each test, and a test that runs several dialogs clears it between
// them.
Seen g_seen;

bool Saw(int id, int code) {
    // Looks for the pair anywhere in the list; neither the order of the notifications nor how
    // often one came matters.
    for (auto [i, c] : g_seen.notifications)
        if (i == id && c == code) return true;
    return false;
}

// Texts are Windows-1252 and the sizes are in dialog units, which the platform turns into pixels
// when it creates the dialog. The tests therefore ask the platform for the places rather than
// compute them from these numbers.
platform::DialogTemplate EntryTemplate() {
    platform::DialogTemplate t;
    t.name = "Dlg_Saisie";
    t.caption = "Saisie de l'\xE9l\xE9ment";
    t.cx = 200;
    t.cy = 110;
    t.items = {
        {"Edit", "", kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 10, 10, 100, 12},
        {"Button", "&Option", kCheck, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 10, 28, 100, 10},
        {"ComboBox", "", kCombo, CBS_DROPDOWNLIST | WS_TABSTOP, 0, 10, 44, 100, 60},
        {"Static", "", kStatic, SS_LEFT, 0, 120, 10, 70, 10},
        {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 40, 88, 50, 14},
        {"Button", "Annuler", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 100, 88, 50, 14},
    };
    return t;
}

// Records each WM_COMMAND before reacting to it, then answers the check box through the label and
// ends the dialog on OK or Cancel. The low word of `w` is the item's id and the high word its
// notification code.
LRESULT EntryProc(HWND h, UINT m, WPARAM w, LPARAM) {
    switch (m) {
    case WM_INITDIALOG:
        // Kept so that the test's action, which receives just the Qt widget, can question the
        // platform's dialog beside it.
        g_seen.dialog = h;
        for (const char* entry : {"a", "b", "c"})
            SendDlgItemMessageA(h, kCombo, CB_ADDSTRING, 0, entry);
        SetDlgItemTextA(h, kStatic, "Pr\xEAt");
        return TRUE;
    case WM_COMMAND:
        g_seen.notifications.emplace_back(LOWORD(w), HIWORD(w));
        if (LOWORD(w) == kCheck && HIWORD(w) == BN_CLICKED)
            SetDlgItemTextA(h, kStatic, IsDlgButtonChecked(h, kCheck) ? "Coch\xE9" : "Vide");
        // Cancel reads the items just as OK does, despite the names of the fields; the Escape and
        // close-box test relies on it to find "x". The reading comes before EndDialog, while the
        // items are certainly there.
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
            char text[64] = "";
            GetDlgItemTextA(h, kEdit, text, sizeof text);
            g_seen.textAtOk = text;
            g_seen.checkedAtOk = IsDlgButtonChecked(h, kCheck);
            // The index of the chosen entry, or -1 when none is chosen.
            g_seen.comboAtOk = SendDlgItemMessageA(h, kCombo, CB_GETCURSEL, 0, 0);
            EndDialog(h, LOWORD(w));
        }
        return TRUE;
    }
    return FALSE;
}

// Finds the widget that mirrors a platform item by its object name, "item101" for id 101, and by
// its type. Null means that the item is missing or is shown as another kind of widget, which the
// tests use as a check of the kind.
template <class T> T* Item(QWidget* dialog, int id) {
    return dialog->findChild<T*>(QStringLiteral("item%1").arg(id));
}

// Where the platform put an item, in its dialog's client area.
QRect PlatformPlace(HWND dialog, int id) {
    // GetWindowRect answers in screen coordinates. Only the top left corner goes through
    // ScreenToClient; width and height are differences and do not depend on the origin. An item
    // from 110 to 210 is 100 wide wherever the dialog stands.
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT p{r.left, r.top};
    ScreenToClient(dialog, &p);
    return QRect(p.x, p.y, r.right - r.left, r.bottom - r.top);
}

class QtDialogs : public QtBackend {
  protected:
    void SetUp() override {
        // The base comes first: it resets the window system and installs the back end that the
        // dialogs need.
        QtBackend::SetUp();
        g_seen = Seen{};
    }
};

// Covers both directions: what the template and WM_INITDIALOG set must show in the widgets, and
// what is done to the widgets must reach the platform's items, where EntryProc reads it on OK.
TEST_F(QtDialogs, TheUserFillsTheMirroredDialogAndTheProcedureReadsItsItems) {
    const platform::DialogTemplate t = EntryTemplate();
    OnOpen<QDialog> user([&](QDialog* dialog) {
        EXPECT_EQ(dialog->objectName(), "Dlg_Saisie");
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Saisie de l'élément"));
        RECT client{};
        GetClientRect(g_seen.dialog, &client);
        // A Qt widget's size leaves out the window frame, so it is compared with the platform's
        // client area and not with its window rectangle.
        EXPECT_EQ(dialog->size(), QSize(client.right, client.bottom));
        auto* edit = Item<QLineEdit>(dialog, kEdit);
        auto* check = Item<QCheckBox>(dialog, kCheck);
        auto* combo = Item<QComboBox>(dialog, kCombo);
        auto* label = Item<QLabel>(dialog, kStatic);
        auto* ok = Item<QPushButton>(dialog, IDOK);
        // Checked together before any is used. Closing the dialog lets the blocking call return,
        // so that a missing widget is a failure and not an endless wait.
        if (!edit || !check || !combo || !label || !ok) {
            ADD_FAILURE() << "an item is not shown as its kind of widget";
            dialog->close();
            return;
        }
        // At the places the platform gave them (dialog units turned to pixels).
        EXPECT_EQ(edit->geometry(), PlatformPlace(g_seen.dialog, kEdit));
        EXPECT_EQ(ok->geometry(), PlatformPlace(g_seen.dialog, IDOK));
        EXPECT_EQ(check->geometry(), PlatformPlace(g_seen.dialog, kCheck));
        EXPECT_EQ(check->text(), "&Option");
        EXPECT_EQ(label->text(), QString::fromUtf8("Prêt"));
        ASSERT_EQ(combo->count(), 3);
        EXPECT_EQ(combo->itemText(2), "c");
        // Adding entries selects none, so the mirror must show an empty choice and not fall to the
        // first entry.
        EXPECT_EQ(combo->currentIndex(), -1);

        QTest::keyClicks(edit, "abc");
        // An automatic check box changes its state before it notifies, so EntryProc already finds
        // it checked and writes "Coché".
        check->click();
        // The procedure's answer to the click shows at once.
        EXPECT_EQ(label->text(), QString::fromUtf8("Coché"));
        // End moves to the last of the entries a, b and c, which is index 2. A key is used because
        // it changes the choice the way a user does.
        QTest::keyClick(combo, Qt::Key_End);
        EXPECT_EQ(combo->currentIndex(), 2);
        ok->click();
    });
    EXPECT_EQ(DialogBoxIndirectParamA(0, &t, 0, EntryProc, LPARAM(0)), IDOK);
    EXPECT_TRUE(user.acted());
    EXPECT_EQ(g_seen.textAtOk, "abc");
    EXPECT_EQ(g_seen.checkedAtOk, UINT(BST_CHECKED));
    EXPECT_EQ(g_seen.comboAtOk, 2);
    EXPECT_TRUE(Saw(kEdit, EN_CHANGE));
    EXPECT_TRUE(Saw(kCheck, BN_CLICKED));
    EXPECT_TRUE(Saw(kCombo, CBN_SELCHANGE));
    // The mirror goes with the dialog.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The deferred deletions have just been delivered, so a mirror still among the top-level
    // widgets would be one that nobody released.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "Dlg_Saisie") << "mirror left behind";
    // The dialog and its items must be gone on the platform's side as well.
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

TEST_F(QtDialogs, EscapeAndTheCloseBoxGoThroughTheDialogManagerAsCancel) {
    const platform::DialogTemplate t = EntryTemplate();
    for (bool escape : {true, false}) {
        // SetUp runs once for the whole test, so the second round has to clear what the first one
        // recorded, or its checks could pass on old notifications.
        g_seen = Seen{};
        OnOpen<QDialog> user([&](QDialog* dialog) {
            QTest::keyClicks(Item<QLineEdit>(dialog, kEdit), "x");
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
        // Both ways of leaving reach EntryProc as a WM_COMMAND with IDCANCEL, and the answer comes
        // from its EndDialog, not from Qt's own result for a closed dialog.
        EXPECT_EQ(DialogBoxIndirectParamA(0, &t, 0, EntryProc, LPARAM(0)), IDCANCEL) << escape;
        EXPECT_TRUE(user.acted());
        EXPECT_EQ(g_seen.textAtOk, "x");
        EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
    }
}

// A procedure that refuses to close: the close box leaves the dialog and its mirror open.
LRESULT KeepOpenProc(HWND h, UINT m, WPARAM w, LPARAM) {
    // Shares the recording with EntryProc but ends the dialog on OK alone, so a Cancel is noted
    // and has no other effect.
    if (m == WM_INITDIALOG) {
        g_seen.dialog = h;
        return TRUE;
    }
    if (m == WM_COMMAND) {
        g_seen.notifications.emplace_back(LOWORD(w), HIWORD(w));
        if (LOWORD(w) == IDOK) EndDialog(h, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(QtDialogs, TheProcedureDecidesWhetherTheDialogCloses) {
    const platform::DialogTemplate t = EntryTemplate();
    OnOpen<QDialog> user([&](QDialog* dialog) {
        // Returns with the dialog still up: the close request became an IDCANCEL command, which
        // KeepOpenProc records and otherwise ignores. The OK click below is then what lets the
        // blocking call return.
        dialog->close();
        EXPECT_TRUE(dialog->isVisible()) << "closing is the procedure's choice";
        Item<QPushButton>(dialog, IDOK)->click();
    });
    EXPECT_EQ(DialogBoxIndirectParamA(0, &t, 0, KeepOpenProc, LPARAM(0)), IDOK);
    EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
}

// A procedure that will not take an empty field: it says so in a message box and stays.
LRESULT CheckedEntryProc(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) {
        g_seen.dialog = h;
        return TRUE;
    }
    // OK is the one command handled; others, such as the edit field's change notifications, fall
    // through and answer FALSE.
    if (m == WM_COMMAND && LOWORD(w) == IDOK) {
        char text[64] = "";
        GetDlgItemTextA(h, kEdit, text, sizeof text);
        if (!*text) {
            // MessageBoxA runs its whole loop before the entry is added. What is stored is the
            // box's answer in the place of an id, with 0 as the code, so the list holds one (IDOK,
            // 0) for each refusal.
            g_seen.notifications.emplace_back(MessageBoxA(h, "Champ vide", "Saisie", MB_OK), 0);
            return TRUE;
        }
        g_seen.textAtOk = text;
        EndDialog(h, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(QtDialogs, AMessageBoxFromTheProcedureShowsOverTheDialogWhichStaysUsable) {
    const platform::DialogTemplate t = EntryTemplate();
    // Declared out here because the box's watcher writes it and the dialog's watcher reads it.
    QWidget* boxParent = nullptr;
    // Built before the dialog's watcher, whose action refers to it. Until the box opens, this one
    // counts the entry dialog as strange, which is harmless as the click comes well within its
    // limit of about a second.
    OnOpen<QMessageBox> box([&](QMessageBox* message) {
        boxParent = message->parentWidget();
        EXPECT_EQ(message->text(), "Champ vide");
        message->button(QMessageBox::Ok)->click();
    });
    OnOpen<QDialog> user([&](QDialog* dialog) {
        // The box opens and is answered while the click is being handled.
        Item<QPushButton>(dialog, IDOK)->click();
        // The click returns after the procedure has, and the procedure waited for the box, so the
        // box must have been answered by now.
        EXPECT_TRUE(box.acted());
        EXPECT_EQ(boxParent, dialog);
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClicks(Item<QLineEdit>(dialog, kEdit), "rempli");
        Item<QPushButton>(dialog, IDOK)->click();
    });
    EXPECT_EQ(DialogBoxIndirectParamA(0, &t, 0, CheckedEntryProc, LPARAM(0)), IDOK);
    EXPECT_TRUE(user.acted());
    // Exactly one entry: the first OK met an empty field and brought up the box, the second found
    // "rempli" and ended the dialog without one.
    EXPECT_EQ(g_seen.notifications, (std::vector<std::pair<int, int>>{{IDOK, 0}}));
    EXPECT_EQ(g_seen.textAtOk, "rempli");
}

// A dialog whose button opens the entry dialog over it and keeps what was typed there.
constexpr int kDetails = 301;
LRESULT OuterProc(HWND h, UINT m, WPARAM w, LPARAM) {
    if (m == WM_INITDIALOG) return TRUE;
    // Lets through button clicks and nothing else, so the label's or any other item's
    // notifications do not reach the ids below.
    if (m != WM_COMMAND || HIWORD(w) != BN_CLICKED) return FALSE;
    if (LOWORD(w) == kDetails) {
        const platform::DialogTemplate inner = EntryTemplate();
        // Passes its own handle as owner, which is what places the inner mirror over the outer
        // one. The inner text arrives through g_seen, filled by EntryProc before it ended; after a
        // Cancel the label keeps its text.
        if (DialogBoxIndirectParamA(0, &inner, h, EntryProc, LPARAM(0)) == IDOK)
            SetDlgItemTextA(h, kStatic, g_seen.textAtOk.c_str());
    }
    if (LOWORD(w) == IDOK) EndDialog(h, IDOK);
    return TRUE;
}

TEST_F(QtDialogs, ADialogOpenedFromADialogShowsOverItAndHandsBackToIt) {
    platform::DialogTemplate outer;
    outer.name = "Dlg_Outer";
    outer.cx = 150;
    outer.cy = 60;
    outer.items = {
        {"Button", "D\xE9tails...", kDetails, BS_PUSHBUTTON, 0, 5, 5, 60, 14},
        {"Static", "", kStatic, SS_LEFT, 0, 5, 25, 100, 10},
        {"Button", "OK", IDOK, BS_DEFPUSHBUTTON, 0, 90, 40, 50, 14},
    };
    // Filled by the first watcher, so that the second can check that the inner dialog has the
    // outer mirror as its parent.
    QDialog* outerMirror = nullptr;
    OnOpen<QDialog> second([&](QDialog* inner) {
        EXPECT_EQ(inner->objectName(), "Dlg_Saisie");
        EXPECT_EQ(inner->parentWidget(), outerMirror);
        QTest::keyClicks(Item<QLineEdit>(inner, kEdit), "dedans");
        Item<QPushButton>(inner, IDOK)->click();
    });
    // Both watchers look for a QDialog, so this one would take the outer dialog if it polled from
    // the start. It waits until the first has the outer dialog in hand.
    second.Pause();
    OnOpen<QDialog> first([&](QDialog* dialog) {
        outerMirror = dialog;
        EXPECT_EQ(dialog->objectName(), "Dlg_Outer");
        // Resumed just before the click, because the click does not return until the inner dialog
        // has opened and closed, leaving no later chance.
        second.Resume();
        Item<QPushButton>(dialog, kDetails)->click();
        EXPECT_TRUE(second.acted());
        EXPECT_EQ(Item<QLabel>(dialog, kStatic)->text(), "dedans");
        // With the inner dialog gone, the outer one must again be the modal widget that takes
        // input.
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        Item<QPushButton>(dialog, IDOK)->click();
    });
    EXPECT_EQ(DialogBoxIndirectParamA(0, &outer, 0, OuterProc, LPARAM(0)), IDOK);
    EXPECT_TRUE(first.acted());
}

// A dialog that ends itself on its timer, with nobody acting on it.
LRESULT TimedProc(HWND h, UINT m, WPARAM, LPARAM) {
    if (m == WM_INITDIALOG) {
        SetTimer(h, 1, 10, nullptr);
        return TRUE;
    }
    // The count goes up for WM_TIMER alone, as the second operand is not evaluated for other
    // messages. On the third tick the timer is removed and the dialog ends.
    if (m == WM_TIMER && ++g_seen.timerTicks == 3) {
        KillTimer(h, 1);
        // A value that is no button's id here, so that the caller can tell this ending from an OK
        // or a Cancel.
        EndDialog(h, 42);
    }
    return FALSE;
}

// No watcher is built on purpose. The modal loop has to deliver platform timers while the mirror
// shows, and has to leave once EndDialog is called even though no input has come from Qt.
TEST_F(QtDialogs, ADialogThatEndsItselfIsNotKeptWaitingForTheUser) {
    const platform::DialogTemplate t = EntryTemplate();
    EXPECT_EQ(DialogBoxIndirectParamA(0, &t, 0, TimedProc, LPARAM(0)), 42);
    EXPECT_EQ(g_seen.timerTicks, 3);
}

constexpr int kRadio1 = 201, kRadio2 = 202, kGroup = 203, kList = 204, kTabs = 205, kLocked = 206,
              kHidden = 207, kMulti = 208;

// WS_GROUP on the first radio button opens a group that the second, without the flag, belongs to;
// this is what makes the two exclusive. The trailing `true` makes the label start hidden.
platform::DialogTemplate KindsTemplate() {
    platform::DialogTemplate t;
    t.name = "Dlg_Kinds";
    t.cx = 260;
    t.cy = 160;
    t.items = {
        {"Button", "Choix", kGroup, BS_GROUPBOX, 0, 5, 5, 100, 40},
        {"Button", "Un", kRadio1, BS_AUTORADIOBUTTON | WS_GROUP, 0, 10, 15, 80, 10},
        {"Button", "Deux", kRadio2, BS_AUTORADIOBUTTON, 0, 10, 28, 80, 10},
        {"ListBox", "", kList, LBS_NOTIFY | WS_BORDER, 0, 110, 5, 60, 40},
        {"ListBox", "", kMulti, LBS_NOTIFY | LBS_MULTIPLESEL | WS_BORDER, 0, 180, 5, 60, 40},
        {"SysTabControl32", "", kTabs, 0, 0, 5, 60, 200, 50},
        {"Edit", "fig\xE9", kLocked, WS_DISABLED | ES_READONLY, 0, 5, 120, 60, 12},
        {"Static", "cach\xE9", kHidden, SS_LEFT, 0, 80, 120, 60, 10, true},
        {"Button", "OK", IDOK, BS_DEFPUSHBUTTON, 0, 200, 140, 50, 14},
    };
    return t;
}

LRESULT KindsProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_INITDIALOG: {
        g_seen.dialog = h;
        // Checks kRadio1 and clears the rest of the range from kRadio1 to kRadio2.
        CheckRadioButton(h, kRadio1, kRadio2, kRadio1);
        for (const char* entry : {"Ch\xEAne", "H\xEAtre", "Pin"}) {
            SendDlgItemMessageA(h, kList, LB_ADDSTRING, 0, entry);
            SendDlgItemMessageA(h, kMulti, LB_ADDSTRING, 0, entry);
        }
        SendDlgItemMessageA(h, kList, LB_SETCURSEL, 1, 0);
        for (const char* tab : {"G\xE9n\xE9ral", "Options"}) {
            // pszText points to writable characters, so the constant text is copied to a buffer
            // first.
            char text[32];
            std::snprintf(text, sizeof text, "%s", tab);
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            // Index 9 lies past the end, and the tab control then appends: "Général" becomes tab 0
            // and "Options" tab 1.
            SendDlgItemMessageA(h, kTabs, TCM_INSERTITEMA, 9, &item);
        }
        return TRUE;
    }
    case WM_NOTIFY: {
        const NMHDR* header = platform::LParamPointer<const NMHDR>(l);
        if (!header) return FALSE;
        // Tab notification codes are negative numbers held in an unsigned field. The cast gives
        // back the signed value, and the test casts TCN_SELCHANGE the same way to compare them.
        g_seen.notifications.emplace_back(int(header->idFrom), int(header->code));
        // A dialog procedure cannot return this answer directly: its TRUE only says that the
        // message was handled. The answer itself goes into DWL_MSGRESULT, where TRUE for
        // TCN_SELCHANGING forbids the change.
        if (header->code == TCN_SELCHANGING && g_seen.refuseTabs) {
            SetWindowLongA(h, DWL_MSGRESULT, TRUE);
            return TRUE;
        }
        return FALSE;
    }
    case WM_COMMAND:
        g_seen.notifications.emplace_back(LOWORD(w), HIWORD(w));
        // A visible effect in answer to the user's choice, so the test can see that a later
        // ShowWindow on one item reaches its widget.
        if (LOWORD(w) == kList && HIWORD(w) == LBN_SELCHANGE)
            ShowWindow(GetDlgItem(h, kHidden), SW_SHOW);
        if (LOWORD(w) == IDOK) EndDialog(h, IDOK);
        return TRUE;
    }
    return FALSE;
}

TEST_F(QtDialogs, EveryKindOfItemShowsItsStateAndPassesTheUsersChoices) {
    const platform::DialogTemplate t = KindsTemplate();
    OnOpen<QDialog> user([&](QDialog* dialog) {
        auto* group = Item<QGroupBox>(dialog, kGroup);
        auto* one = Item<QRadioButton>(dialog, kRadio1);
        auto* two = Item<QRadioButton>(dialog, kRadio2);
        auto* list = Item<QListWidget>(dialog, kList);
        auto* multi = Item<QListWidget>(dialog, kMulti);
        // Found by type instead of by item name; the template has one tab control, so there is no
        // doubt which it is.
        auto* tabs = dialog->findChild<QTabBar*>();
        auto* locked = Item<QLineEdit>(dialog, kLocked);
        auto* hidden = Item<QLabel>(dialog, kHidden);
        if (!group || !one || !two || !list || !multi || !tabs || !locked || !hidden) {
            ADD_FAILURE() << "an item is not shown as its kind of widget";
            dialog->close();
            return;
        }
        EXPECT_EQ(group->title(), "Choix");
        EXPECT_TRUE(one->isChecked());
        EXPECT_FALSE(two->isChecked());
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("Chêne"));
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_EQ(multi->selectionMode(), QAbstractItemView::MultiSelection);
        ASSERT_EQ(tabs->count(), 2);
        EXPECT_EQ(tabs->tabText(0), QString::fromUtf8("Général"));
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_FALSE(locked->isEnabled());
        EXPECT_TRUE(locked->isReadOnly());
        EXPECT_EQ(locked->text(), QString::fromUtf8("figé"));
        EXPECT_FALSE(hidden->isVisible());

        // The second radio button: the platform's group unchecks the first.
        two->click();
        EXPECT_TRUE(two->isChecked());
        EXPECT_FALSE(one->isChecked());
        // The Qt buttons could be exclusive on their own, so the platform's state is asked too:
        // this is what the engine would read.
        EXPECT_EQ(IsDlgButtonChecked(g_seen.dialog, kRadio1), UINT(BST_UNCHECKED));
        // A list entry: the procedure shows the hidden label in answer.
        list->setCurrentRow(2);
        // Asked of the platform's list box, to show that the row chosen in the widget was passed
        // on.
        EXPECT_EQ(SendDlgItemMessageA(g_seen.dialog, kList, LB_GETCURSEL, 0, 0), 2);
        EXPECT_TRUE(hidden->isVisible());
        // Two entries of the multiple list, one notification each.
        multi->item(0)->setSelected(true);
        multi->item(2)->setSelected(true);
        EXPECT_EQ(SendDlgItemMessageA(g_seen.dialog, kMulti, LB_GETSELCOUNT, 0, 0), 2);
        // A tab the procedure refuses stays where it was; one it allows is taken.
        g_seen.refuseTabs = true;
        // The widget moves first and the procedure is asked afterwards, so a refusal has to bring
        // the tab bar back from 1 to 0.
        tabs->setCurrentIndex(1);
        EXPECT_EQ(tabs->currentIndex(), 0);
        g_seen.refuseTabs = false;
        tabs->setCurrentIndex(1);
        EXPECT_EQ(SendDlgItemMessageA(g_seen.dialog, kTabs, TCM_GETCURSEL, 0, 0), 1);
        Item<QPushButton>(dialog, IDOK)->click();
    });
    EXPECT_EQ(DialogBoxIndirectParamA(0, &t, 0, KindsProc, LPARAM(0)), IDOK);
    EXPECT_TRUE(user.acted());
    EXPECT_TRUE(Saw(kRadio2, BN_CLICKED));
    EXPECT_TRUE(Saw(kList, LBN_SELCHANGE));
    EXPECT_TRUE(Saw(kMulti, LBN_SELCHANGE));
    EXPECT_TRUE(Saw(kTabs, int(TCN_SELCHANGE)));
}

TEST_F(QtDialogs, AModelessDialogIsShownAndFollowsTheProgramUntilDestroyed) {
    const platform::DialogTemplate base = EntryTemplate();
    platform::DialogTemplate t = base;
    // Without WS_VISIBLE, creating a modeless dialog does not show it, and there would be no
    // visible mirror to check.
    t.style |= WS_VISIBLE;
    HWND dialog = CreateDialogIndirectParamA(0, &t, 0, EntryProc, LPARAM(0));
    ASSERT_NE(dialog, 0u);
    auto& backend = backend_->backend();
    // The watcher is of no use for this dialog, since it looks at pop-up and modal widgets; the
    // mirror is asked from the back end by its window handle.
    QWidget* mirror = backend.MirrorOf(dialog);
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(mirror->isVisible());
    EXPECT_FALSE(mirror->isModal());
    // The opposite direction from the modal tests: the program changes its items after the dialog
    // is shown and the widgets must follow.
    SetDlgItemTextA(dialog, kEdit, "du programme");
    EXPECT_EQ(Item<QLineEdit>(mirror, kEdit)->text(), "du programme");
    SetWindowTextA(dialog, "Nouveau titre");
    EXPECT_EQ(mirror->windowTitle(), "Nouveau titre");
    // While it shows, the program's loop waits for the user instead of ending.
    QTimer::singleShot(0, [&] { Item<QPushButton>(mirror, IDCANCEL)->click(); });
    MSG msg;
    // Drops what the changes above may have recorded, so that the loop starts without an earlier
    // notification in the list.
    g_seen.notifications.clear();
    // Saw is tested before GetMessageA. Once the click has been recorded, the loop must not ask
    // for another message, as it could wait for input that nobody gives.
    while (!Saw(IDCANCEL, BN_CLICKED) && GetMessageA(&msg, 0, 0, 0)) {
        if (!IsDialogMessageA(dialog, &msg)) DispatchMessageA(&msg);
    }
    EXPECT_TRUE(Saw(IDCANCEL, BN_CLICKED));
    ShowWindow(dialog, SW_HIDE);
    EXPECT_FALSE(mirror->isVisible());
    // With the last mirror hidden no user input is possible, so the back end must say so at once;
    // waiting here would hang an idle program.
    EXPECT_FALSE(backend.WaitForInput()) << "nothing shown: nothing can come";
    DestroyWindow(dialog);
    // The handle is now used just as a key: a destroyed window must no longer lead to a mirror.
    EXPECT_EQ(backend.MirrorOf(dialog), nullptr);
}

// ---------------------------------------------------------------------------------------
// Pop-up menus and file dialogs

TEST_F(QtBackend, APopupMenuAnswersTheCommandOfTheItemChosen) {
    // A menu needs a window as its owner; this one is never shown.
    HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0u);
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 10, "&Ouvrir");
    // The text is cut after \xE9 so that the following e is not taken as a further hex digit.
    AppendMenuA(menu, MF_STRING | MF_CHECKED, 20,
                "Cot\xE9"
                "es");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 40, "Gris");
    AppendMenuA(menu, MF_STRING, 30, "Supprimer");
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 50, "Dedans");
    AppendMenuA(menu, MF_POPUP, sub, "Plus");
    struct Case {
        // Positions count the separator and the greyed item: Ouvrir is 0, Cotées 1, the separator
        // 2, Gris 3, Supprimer 4 and Plus 5. Index 4 therefore answers command 30.
        int choose; // index among the actions; -1: Escape
        UINT command;
    } cases[] = {{0, 10}, {1, 20}, {4, 30}, {-1, 0}};
    for (const Case& c : cases) {
        OnOpen<QMenu> user([&](QMenu* popup) {
            const QList<QAction*> actions = popup->actions();
            ASSERT_EQ(actions.size(), 6);
            EXPECT_EQ(actions[0]->text(), "&Ouvrir");
            EXPECT_EQ(actions[1]->text(), QString::fromUtf8("Cotées"));
            EXPECT_TRUE(actions[1]->isChecked());
            EXPECT_TRUE(actions[2]->isSeparator());
            EXPECT_FALSE(actions[3]->isEnabled());
            ASSERT_NE(actions[5]->menu(), nullptr);
            EXPECT_EQ(actions[5]->menu()->actions().value(0)->text(), "Dedans");
            if (c.choose < 0) {
                QTest::keyClick(popup, Qt::Key_Escape);
                return;
            }
            // Return triggers the active action, so the item is made active first, as arrow keys
            // would do.
            popup->setActiveAction(actions[c.choose]);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        // TPM_RETURNCMD makes the call return the chosen command's id instead of a success flag,
        // with 0 when the menu is dismissed. That is why no item here has id 0 except the
        // separator.
        EXPECT_EQ(UINT(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr)), c.command)
            << c.choose;
        EXPECT_TRUE(user.acted());
    }
    // Destroys the submenu with it, so `sub` needs no call of its own.
    DestroyMenu(menu);
    DestroyWindow(owner);
}

TEST_F(QtBackend, AFileDialogAnswersTheHostPathChosenOrNothingWhenCancelled) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The accents test the conversion between the host's UTF-8 and the engine's Windows-1252, and
    // the capital extension tests that "*.scn" also matches ".SCN".
    const QString file = folder.filePath(QString::fromUtf8("Cuisine été.SCN"));
    {
        // Opening for writing creates the file, and the end of the block closes it. It has to
        // exist, as the dialog is opened with OFN_FILEMUSTEXIST.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString other = folder.filePath(QStringLiteral("note.txt"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Kept in a variable of its own because the structure stores just a pointer to these
    // characters, which must outlive the call.
    const std::string folderBytes = platform::Utf8ToCp1252(folder.path().toStdString());
    for (bool accept : {true, false}) {
        char name[260] = "";
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        // Pairs of label and pattern, each ended by a zero. The list ends with an empty string,
        // formed by the last \0 written and the one the compiler adds to the literal.
        ofn.lpstrFilter = "Sc\xE8nes (*.scn)\0*.scn\0Tous les fichiers\0*.*\0";
        // Filters are counted from 1, so this is the scene filter.
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = name;
        ofn.nMaxFile = sizeof name;
        ofn.lpstrInitialDir = folderBytes.c_str();
        ofn.lpstrTitle = "Ouvrir une sc\xE8ne";
        ofn.Flags = OFN_FILEMUSTEXIST;
        OnOpen<QFileDialog> user([&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Ouvrir une scène"));
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
            // The first label already holds its pattern and is not given it twice; the second has
            // none, so " (*.*)" is added to it.
            EXPECT_EQ(dialog->nameFilters(), QStringList({QString::fromUtf8("Scènes (*.scn)"),
                                                          "Tous les fichiers (*.*)"}));
            EXPECT_EQ(dialog->selectedNameFilter(), QString::fromUtf8("Scènes (*.scn)"));
            // The Type column names a scene by the caller's filter, whatever the host's type
            // database says of ".scn"; a file no filter names keeps the host's type.
            ASSERT_NE(dialog->iconProvider(), nullptr);
            EXPECT_EQ(dialog->iconProvider()->type(QFileInfo(file)), QString::fromUtf8("Scènes"));
            EXPECT_NE(dialog->iconProvider()->type(QFileInfo(other)), QString::fromUtf8("Scènes"));
            // The pattern *.* matches each file, so using its label as a type would tell the user
            // nothing; it must not replace the host's type.
            EXPECT_NE(dialog->iconProvider()->type(QFileInfo(other)),
                      QStringLiteral("Tous les fichiers"));
            // Compared in canonical form, since a temporary folder may be reached through a
            // symbolic link and be spelt in two ways.
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                      QDir(folder.path()).canonicalPath());
            if (!accept) {
                dialog->reject();
                return;
            }
            // Chosen so that the caller can be seen to receive the filter the user ended with: it
            // goes in as 1 and comes back as 2.
            dialog->selectNameFilter("Tous les fichiers (*.*)");
            dialog->selectFile(file);
            // Called by name because accept is protected in QFileDialog; the meta-object system
            // reaches it as a slot.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const BOOL chosen = GetOpenFileNameA(&ofn);
        EXPECT_TRUE(user.acted());
        if (accept) {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(platform::Cp1252ToUtf8(name), file.toStdString());
            EXPECT_EQ(ofn.nFilterIndex, 2u);
            // nFileOffset is where the file name starts within the full path, so the pointer skips
            // the folders.
            EXPECT_STREQ(name + ofn.nFileOffset, "Cuisine \xE9t\xE9.SCN");
        } else {
            EXPECT_FALSE(chosen);
            // Zero tells a cancelled dialog from one that failed, as both return FALSE.
            EXPECT_EQ(CommDlgExtendedError(), 0u);
        }
    }
}

TEST_F(QtBackend, AFolderDialogAnswersTheHostFolderChosen) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QString::fromUtf8("Modèles")));
    const QString chosen = root.filePath(QString::fromUtf8("Modèles"));
    for (bool accept : {true, false}) {
        // Receives the folder's name alone, while the full path is obtained from the returned
        // list.
        char display[MAX_PATH] = "";
        BROWSEINFOA info{};
        info.pszDisplayName = display;
        info.lpszTitle = "Choisir un dossier";
        OnOpen<QFileDialog> user([&](QFileDialog* dialog) {
            EXPECT_EQ(dialog->windowTitle(), "Choisir un dossier");
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            if (!accept) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            // The dialog is first taken to the parent, then the folder is selected in it, so the
            // answer must be the selected child and not the folder being viewed.
            dialog->setDirectory(root.path());
            dialog->selectFile(chosen);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
        EXPECT_TRUE(user.acted());
        if (!accept) {
            EXPECT_EQ(list, 0u);
            continue;
        }
        ASSERT_NE(list, 0u);
        char path[MAX_PATH] = "";
        ASSERT_TRUE(SHGetPathFromIDListA(list, path));
        // The list belongs to the caller and is released once the path has been read from it.
        ILFree(list);
        // The platform hands it back in its own form; the host path it names is the one chosen.
        EXPECT_EQ(QDir(QString::fromStdString(platform::HostPath(path))).canonicalPath(),
                  QDir(chosen).canonicalPath())
            << path;
        EXPECT_STREQ(display, "Mod\xE8les");
    }
}

TEST_F(QtBackend, APrintDialogKeepsTheEnginesPrinterAndPassesTheOrientation) {
    // Gives the platform a printer of its own, so that the default name read below does not depend
    // on the machine that runs the test.
    platform::InstallPrinterProvider();
    char device[64] = "";
    DWORD size = sizeof device;
    ASSERT_TRUE(GetDefaultPrinterA(device, &size));
    // The host's printers are not the engine's: the engine keeps its own printer, and the
    // page's orientation chosen in the dialog reaches its settings.
    struct Case {
        bool accept;
        QPageLayout::Orientation orientation;
        // Not compared in the last case: a cancelled dialog leaves the loop before the settings
        // are looked at, so its 0 is a filler.
        short engineOrientation;
    } cases[] = {{true, QPageLayout::Landscape, DMORIENT_LANDSCAPE},
                 {true, QPageLayout::Portrait, DMORIENT_PORTRAIT},
                 {false, QPageLayout::Landscape, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.accept) + " " + std::to_string(c.orientation));
        // Both memory handles start at zero, so the call has to allocate the device names and the
        // settings itself; the loop frees them after an accepted dialog.
        PRINTDLGA pd{};
        pd.lStructSize = sizeof pd;
        OnOpen<QPrintDialog> user([&](QPrintDialog* dialog) {
            // Changed before a cancel too, so the last case shows that a choice made and then
            // abandoned still answers FALSE.
            dialog->printer()->setPageOrientation(c.orientation);
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        const BOOL ok = PrintDlgA(&pd);
        EXPECT_TRUE(user.acted());
        EXPECT_EQ(bool(ok), c.accept);
        if (!ok) continue;
        const char* names = static_cast<const char*>(GlobalLock(pd.hDevNames));
        DEVNAMES header;
        // The block begins with a header whose offsets count from the block's start; adding
        // wDeviceOffset to `names` reaches the device name.
        std::memcpy(&header, names, sizeof header);
        EXPECT_STREQ(names + header.wDeviceOffset, device);
        // Each lock is paired with an unlock before the memory is freed below.
        GlobalUnlock(pd.hDevNames);
        const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
        EXPECT_EQ(mode->dmOrientation, c.engineOrientation);
        GlobalUnlock(pd.hDevMode);
        GlobalFree(pd.hDevNames);
        GlobalFree(pd.hDevMode);
    }
    // The empty provider takes the printer away again, so that it does not stay installed beyond
    // this test.
    platform::ui::SetPrinterProvider({});
}

// Written without the fixture, which would already have installed a back end; here the moments of
// installing and removing are what is tested.
TEST(QtBackendInstall, TheScopedBackEndIsCurrentForItsLifetimeOnly) {
    platform::ui::Reset();
    {
        ScopedQtUiBackend scoped;
        EXPECT_EQ(&platform::ui::CurrentBackend(), &scoped.backend());
        // With nothing shown, an idle loop ends as with the headless back end.
        MSG msg;
        // FALSE means that the loop should end. The back end must not wait for input when it shows
        // no widget, or an idle program would hang here.
        EXPECT_FALSE(GetMessageA(&msg, 0, 0, 0));
    }
    EXPECT_EQ(&platform::ui::CurrentBackend(), &platform::ui::HeadlessBackend());
    // One that was replaced meanwhile leaves the newer one in place.
    auto first = std::make_unique<ScopedQtUiBackend>();
    auto second = std::make_unique<ScopedQtUiBackend>();
    // The older one goes while the newer is current. Restoring the headless back end at this point
    // would take away one still in use, so its destruction must change nothing.
    first.reset();
    EXPECT_EQ(&platform::ui::CurrentBackend(), &second->backend());
    second.reset();
    // The newer one goes back to the headless back end and not to the one it replaced, which no
    // longer exists.
    EXPECT_EQ(&platform::ui::CurrentBackend(), &platform::ui::HeadlessBackend());
    platform::ui::Reset();
}

} // namespace
