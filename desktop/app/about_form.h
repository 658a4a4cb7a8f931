// frmAbout, the about box: the application title, the program's version, the description,
// disclaimer and logo of DOV.INI, in a layout that follows the logo's size. Opened modally
// from the main window's "&?" menu, made afresh at each opening.
#pragma once

#include "desktop/shell/form.h"

#include <QLabel>
#include <QPixmap>

class QPushButton;

namespace dovrelia {

// A line control: a grey inside-solid line between two points of its form, in twips.
class LineControl : public QWidget {
    Q_OBJECT
  public:
    explicit LineControl(QWidget* parent = nullptr);
    void SetPoints(int x1, int y1, int x2, int y2);
    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

// The twips of the box and its controls after the layout (a rectangle's right is left + width).
struct AboutLayout {
    int width = 0;
    int height = 0;
    QRect picIcon, lblTitle, lblVersion, lblDescription, lblDisclaimer, cmdOK;
    int lineX1 = 0, lineY1 = 0, lineX2 = 0, lineY2 = 0;
};

// The version the box shows: major.minor.revision of the program.
QString ProgramVersion();

// The layout of the box for a picture box of that size, in twips (the design sizes when the
// box has no logo).
AboutLayout LayOutAbout(int picIconWidth, int picIconHeight);

class AboutForm : public Form {
    Q_OBJECT
  public:
    explicit AboutForm(DesktopState& state, QWidget* parent = nullptr);

    // The Load event: translation, texts, caption, version, logo and layout.
    void Load();
    const AboutLayout& Layout() const { return layout_; }
    const QPixmap& Logo() const { return logo_; }

    QLabel* LblTitle() const { return lblTitle_; }
    QLabel* LblVersion() const { return lblVersion_; }
    QLabel* LblDescription() const { return lblDescription_; }
    QLabel* LblDisclaimer() const { return lblDisclaimer_; }
    QLabel* PicIcon() const { return picIcon_; }
    LineControl* Line() const { return line_; }
    QPushButton* CmdOK() const { return cmdOK_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Apply();

    QLabel* picIcon_;
    QLabel* lblTitle_;
    QLabel* lblVersion_;
    QLabel* lblDescription_;
    QLabel* lblDisclaimer_;
    LineControl* line_;
    QPushButton* cmdOK_;
    QPixmap logo_;
    AboutLayout layout_;
};

} // namespace dovrelia
