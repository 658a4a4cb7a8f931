/*
 * Converts the forms' twips to pixels and keeps each control's design and kind names on the
 * QObject itself, where Form finds a control again by its name.
 */
#include "desktop/shell/form.h"

#include <QApplication>
#include <QVariant>

#include <cmath>

namespace dovrelia {

int TwipsToPixels(int twips) {
    // 7 twips give 0 pixels, 8 give 1.
    return int(std::nearbyint(double(twips) / kTwipsPerPixel)); // default rounding: halves to even
}

int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}

Hourglass::Hourglass() {
    // Qt stacks override cursors, so hourglasses may nest; each end of scope takes off one.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Hourglass::~Hourglass() {
    QApplication::restoreOverrideCursor();
}

QRect TwipsRect(int left, int top, int width, int height) {
    // Position and size are rounded separately: left 8 and width 8 give pixel 1 and width 1, while
    // a neighbour at 16 twips also starts at pixel 1.
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(TwipsRect(left, top, width, height));
}

void NameControl(QObject* control, const QString& designName, const QString& kind) {
    control->setObjectName(designName);
    control->setProperty("kind", kind);
}

QString DesignName(const QObject* control) {
    return control ? control->objectName() : QString();
}

QString KindName(const QObject* control) {
    return control ? control->property("kind").toString() : QString();
}

Form::Form(DesktopState& state, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), state_(state) {
    // The type the forms are designed for, in pixels as their twips are.
    setFont(FormFont());
}

QObject* Form::Control(const QString& designName) const {
    // Where names repeat, the control added first is returned.
    for (QObject* c : controls_)
        if (c->objectName() == designName) return c;
    return nullptr;
}

} // namespace dovrelia
