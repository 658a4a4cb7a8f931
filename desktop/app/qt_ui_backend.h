// The window system's Qt back end: the engine's message boxes, template dialogs, common
// dialogs and pop-up menus shown as Qt dialogs inside the program.
//
// The engine keeps running its own windows (platform/user); this back end only shows them and
// feeds what the user does back through the driver's actions (ui_driver.h), so that the
// dialog procedures see the same notifications as with a scripted run. A template dialog is
// mirrored by a QDialog whose widgets stand at the places of its child windows and follow
// every change the engine makes to them; modal loops and idle waits run Qt's event loop.
//
// Texts cross between the engine's Windows-1252 bytes and QStrings here; paths handed back are
// absolute host paths, which the platform's path calls take as they are.
#pragma once

#include "platform/user/ui_driver.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;

namespace dovrelia {

class QtUiBackend final : public platform::ui::Backend {
  public:
    // `window`: the program's main window, owner of the boxes when no dialog is active
    // (may be null).
    explicit QtUiBackend(QWidget* window = nullptr);
    ~QtUiBackend() override;
    QtUiBackend(const QtUiBackend&) = delete;
    QtUiBackend& operator=(const QtUiBackend&) = delete;

    void SetWindow(QWidget* window) { window_ = window; }

    int ShowMessageBox(const platform::ui::MessageBoxRequest& request) override;
    void DriveModalDialog(HWND dialog, std::string_view templateName) override;
    void ModalDialogEnded(HWND dialog, int result) override;
    void ModelessDialogCreated(HWND dialog, std::string_view templateName) override;
    bool ChooseFile(const platform::ui::FileRequest& request,
                    platform::ui::FileAnswer* answer) override;
    bool ChooseFolder(HWND owner, std::string_view title, std::string_view initial,
                      std::string* path) override;
    bool ChoosePrinter(HWND owner, platform::ui::PrintAnswer* answer) override;
    UINT TrackPopupMenu(HMENU menu, int x, int y, HWND owner) override;
    bool WaitForInput() override;
    void WindowChanged(HWND hwnd) override;
    void WindowDestroyed(HWND hwnd) override;

    // The Qt widget showing a platform dialog (a QDialog for a top-level one), null when it
    // is not shown. Its items are named "item<id>".
    QWidget* MirrorOf(HWND dialog) const;

  private:
    enum class Kind {
        PushButton,
        CheckBox,
        Radio,
        GroupBox,
        Edit,
        MultiEdit,
        Label,
        Frame,
        List,
        Combo,
        Tab
    };
    struct Item {
        Kind kind;
        QPointer<QWidget> widget;
        std::vector<std::string> entries; // list, combo and tab texts as last shown
    };
    struct Mirror {
        QPointer<QWidget> top;
        bool modal = false;
        std::map<HWND, Item> items;
    };

    Mirror* MirrorFor(HWND dialog);
    Mirror& Show(HWND dialog, bool modal);
    void Forget(HWND dialog);
    void AddMissingItems(HWND dialog, Mirror& mirror);
    bool AddItem(HWND dialog, HWND item, Mirror& mirror);
    void SyncDialog(HWND dialog, Mirror& mirror);
    void SyncItem(HWND dialog, HWND hwnd, Item& item);
    // Runs a user action on the live dialog, then shows its outcome and wakes the waits.
    void Act(HWND dialog, const std::function<void()>& action);
    // Waits in Qt's event loop until a user action, the end of a dialog, or a short while.
    void Wait();
    void Wake();
    QWidget* Owner() const;

    QPointer<QWidget> window_;
    std::map<HWND, Mirror> mirrors_;
    std::vector<QEventLoop*> waits_;
    bool syncing_ = false;
};

// Installs a Qt back end for its lifetime and puts the headless one back afterwards.
class ScopedQtUiBackend {
  public:
    explicit ScopedQtUiBackend(QWidget* window = nullptr);
    ~ScopedQtUiBackend();
    ScopedQtUiBackend(const ScopedQtUiBackend&) = delete;
    ScopedQtUiBackend& operator=(const ScopedQtUiBackend&) = delete;
    QtUiBackend& backend() { return *backend_; }

  private:
    std::unique_ptr<QtUiBackend> backend_;
};

} // namespace dovrelia
