// frmMain, the program's main window: loaded hidden at start-up and shown by the welcome
// screen's start control. This is its frame: the menu "&?" with the help and about boxes, the
// hidden frame of message labels whose captions become dictionary keys when the window is
// translated, and the two routines that no command invokes.
#pragma once

#include "desktop/shell/form.h"
#include "desktop/shell/orvantis_client.h"

#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;

namespace dovrelia {

// The captions of Message1 to Message23, in order.
const QStringList& MessageCaptions();

class MainForm : public Form {
    Q_OBJECT
  public:
    explicit MainForm(DesktopState& state, QWidget* parent = nullptr);
    ~MainForm() override;

    // The Load event: the window's texts in the current language.
    void Load();

    QMenuBar* MenuBar() const { return menuBar_; }
    // The client area under the menu bar, in which the controls' twips count.
    QWidget* ClientArea() const { return client_; }
    QGroupBox* Messages() const { return messages_; }
    QAction* MnuAide() const { return mnuAide_; }
    QAction* MnuHelpAbout() const { return mnuHelpAbout_; }

    // mnuAide "A&ide": the help box, modal, owned by this window.
    void ShowHelpBox();
    // mnuHelpAbout "&A propos de ...": the about box, modal, owned by this window.
    void ShowAboutBox();

    // Calls the link component of [Link] ComponentFileName, when [Link] Allowed lists it.
    void RunLinkComponent();
    dovrelia::LateBound* LinkComponent() const { return oLinkComponent_.get(); }
    // The system beep.
    void Test();

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Shows the box modally over this window and returns once it has closed.
    void RunModal(Form& box);

    QMenuBar* menuBar_;
    QWidget* client_;
    QMenu* mnuHelp_;
    QAction* mnuAide_;
    QAction* mnuHelpAbout_;
    QGroupBox* messages_;
    std::unique_ptr<LateBound> oLinkComponent_;
};

} // namespace dovrelia
