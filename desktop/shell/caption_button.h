// A command or option button drawn as the forms draw their graphical buttons: the picture
// above, the caption under it, broken over as many lines as the button's width needs, so that
// a caption longer than the button is still read whole.
#pragma once

#include <QPushButton>

namespace dovrelia {

class CaptionButton : public QPushButton {
    Q_OBJECT
  public:
    explicit CaptionButton(const QString& caption, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dovrelia
