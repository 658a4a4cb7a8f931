// What every form of the program shares: its controls in design order, each carrying its
// design name ("Step1(3)", "ComboAttr3Fin6") and kind name ("Label", "Menu", "CommandButton",
// "OptionButton", "CheckBox", "TextBox", "ComboBox", "ListBox", "ListView", "TreeView",
// "PictureBox", "Image", "Frame", "TabStrip", "Toolbar"), so that the form translation and the
// tests find them; and the twips in which the forms are designed.
#pragma once

#include "desktop/shell/control_text.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <vector>

namespace dovrelia {

struct DesktopState;

// 15 twips to the pixel; pixels are twips / 15 rounded to the nearest, halves to even.
constexpr int kTwipsPerPixel = 15;
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);
// A twips rectangle as the widget geometry it gives.
QRect TwipsRect(int left, int top, int width, int height);
void PlaceTwips(QWidget* widget, int left, int top, int width, int height);

// The hourglass pointer while a view is built; the default pointer again at the end of the
// scope.
class Hourglass {
  public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;
};

// A control's names: the design name is its objectName, the kind name a property.
void NameControl(QObject* control, const QString& designName, const QString& kind);
QString DesignName(const QObject* control);
QString KindName(const QObject* control);

// The base of every form: the state it works on and its controls in design order (menu items,
// as QActions, among them).
class Form : public QWidget {
    Q_OBJECT
  public:
    Form(DesktopState& state, QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    DesktopState& State() { return state_; }
    // The controls in the order they were added, which is the form's control order.
    const std::vector<QObject*>& Controls() const { return controls_; }
    // The control of that design name, null when there is none.
    QObject* Control(const QString& designName) const;
    template <typename T> T* ControlAs(const QString& designName) const {
        return qobject_cast<T*>(Control(designName));
    }

  protected:
    // Names the control and appends it to the control order; returns it. A control with a
    // text of its own keeps it fitted to its box.
    template <typename T>
    T* AddControl(T* control, const QString& designName, const QString& kind) {
        NameControl(control, designName, kind);
        controls_.push_back(control);
        if (auto* widget = qobject_cast<QWidget*>(control)) KeepTextFitted(widget);
        return control;
    }

  private:
    DesktopState& state_;
    std::vector<QObject*> controls_;
};

} // namespace dovrelia
