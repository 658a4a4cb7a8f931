// The type of the forms and the room each control gives its text. The forms place their
// controls in twips at a fixed 15 twips to the pixel, so their type is set in pixels too: the
// same at any screen resolution. A control whose text would not fit its box in that type gets
// the largest smaller size that fits (never below a floor that stays legible); the box itself
// keeps its design place and size.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QPaintDevice;
class QWidget;

namespace dovrelia {

// The forms' type: Arial (Liberation Sans, the same metrics) at 11 pixels, the size the
// controls' heights were designed for.
constexpr int kFormFontPixels = 11;
// The smallest size a control's text is shrunk to.
constexpr int kSmallestFontPixels = 8;
QFont FormFont();

// The text a control shows and the room its box gives it, by the control's kind: labels,
// command, option and check buttons (the picture buttons' captions broken over lines), text
// boxes (a short box, one of numbers, is measured with its widest value as well) and combo
// boxes. Nothing for a control without a text of its own.
struct ControlText {
    QString text;
    QRect room;
    bool wrapped = false; // broken over lines at the room's width
};
bool TextOfControl(const QWidget* control, ControlText* out);

// Whether the text fits its room in that font: its width and height by the font's metrics on
// that screen (the program's screen when none is given). The forms' type is in pixels, so its
// metrics do not change with the screen's resolution.
bool TextFits(const ControlText& text, const QFont& font, const QPaintDevice* screen = nullptr);
// Whether the control holds its text in its own font; true for a control without text. With
// `why`, a line for a failure report.
bool HoldsText(const QWidget* control, QString* why = nullptr,
               const QPaintDevice* screen = nullptr);

// Gives the control the largest size of its design type (from its design size down to the
// floor) at which its text fits; true when it fits.
bool FitText(QWidget* control);
// Keeps the control's text fitted from now on: at every show, resize and paint (a caption or
// value changed since is measured again before it is drawn).
void KeepTextFitted(QWidget* control);

} // namespace dovrelia
