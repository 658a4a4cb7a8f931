// frmHelp, the help box: the HTML page DOC/<language>/HELP.HTM of the installation, shown
// modally from the main window's "&?" menu. Its caption and button keep their own wording in
// every language: the box is never translated.
#pragma once

#include "desktop/shell/form.h"
#include "desktop/shell/html_label.h"

class QPushButton;

namespace dovrelia {

// Where the box opens, in pixels: its design place when the whole box lies on the work area,
// else centred on the main window and kept on the work area.
QPoint HelpBoxPlace(const QRect& workArea, const QRect& mainWindow);

class HelpForm : public Form {
    Q_OBJECT
  public:
    explicit HelpForm(DesktopState& state, QWidget* parent = nullptr);

    // The Load event: the page of the current language.
    void Load();
    // The page the control was given (the HTML label's DocumentHTML).
    const QString& DocumentHTML() const { return documentHtml_; }
    // The help file's path as the box asks for it.
    QString HelpFilePath();

    HtmlLabel* HTMLHelp() const { return htmlHelp_; }
    QPushButton* CmdOK() const { return cmdOK_; }

  private:
    HtmlLabel* htmlHelp_;
    QPushButton* cmdOK_;
    QString documentHtml_;
};

} // namespace dovrelia
