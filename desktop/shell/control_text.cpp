/*
 * Measures a control's text against the room the style leaves it and shrinks the font until it
 * fits. TextOfControl picks a measurer by widget kind, which fills a ControlText; TextFits
 * compares that with a font's metrics; FitText steps down from the design size. That size is kept
 * on the control as a property, because the font itself may already be shrunk when the event
 * filter set by KeepTextFitted runs FitText again.
 */
#include "desktop/shell/control_text.h"

#include "desktop/shell/caption_button.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>

namespace dovrelia {

namespace {

// The property that keeps a control's design size while its text is shrunk.
constexpr const char* kDesignPixels = "designFontPixels";
// A text box this short holds a number: measured with its widest value too.
constexpr int kLongestNumberBox = 8;
// Marks a control whose text is kept fitted.
constexpr const char* kKeptFitted = "textKeptFitted";

// A caption as drawn: "&&" is an ampersand, a single "&" marks the access key.
QString WithoutMnemonic(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // The pair is consumed at once, so "Cut && &Paste" becomes "Cut & Paste"; a lone "&"
            // at the end is dropped.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Rich text is refused because its source, tags included, is not what is drawn and would measure
// too wide. A false here makes FitText leave the label's font alone.
bool LabelText(const QLabel* label, ControlText* out) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return false;
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    if (label->indent() > 0) room.adjust(label->indent(), 0, 0, 0);
    out->text = label->text();
    out->room = room;
    out->wrapped = label->wordWrap();
    return true;
}

// The button's kind selects which style rectangle holds the caption, so the check or radio mark is
// not counted as room. Other kinds of button are reported as having no text.
bool ButtonText(const QAbstractButton* button, ControlText* out) {
    if (button->text().isEmpty()) return false;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    QStyle::SubElement contents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QPushButton*>(button))
        contents = QStyle::SE_PushButtonContents;
    else
        return false;
    out->text = WithoutMnemonic(button->text());
    out->room = button->style()->subElementRect(contents, &option, button);
    // A picture button breaks its caption under the picture over as many lines as it needs.
    out->wrapped = qobject_cast<const CaptionButton*>(button) != nullptr;
    return true;
}

// Builds the frame option by hand, as QLineEdit's own initStyleOption is protected, then takes the
// text margins off the rectangle the style returns.
bool LineEditText(const QLineEdit* box, ControlText* out) {
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->hasFrame()
                           ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box)
                           : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    QRect room = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    room = room.marginsRemoved(box->textMargins());
    QString text = box->text();
    // A number box is as wide as the largest value it takes: its digits all nines.
    if (box->maxLength() <= kLongestNumberBox) {
        // With a maximum length of 4, "12" is measured as "9999", and so is an empty box, so
        // typing more digits does not change the size. Text wider than the nines is measured as it
        // is.
        const QString widest(box->maxLength(), QLatin1Char('9'));
        if (box->fontMetrics().horizontalAdvance(widest) > box->fontMetrics().horizontalAdvance(text))
            text = widest;
    }
    if (text.isEmpty()) return false;
    out->text = text;
    out->room = room;
    out->wrapped = false;
    return true;
}

bool ComboText(const QComboBox* box, ControlText* out) {
    if (box->currentText().isEmpty()) return false;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    option.subControls = QStyle::SC_All;
    out->text = box->currentText();
    // The edit field alone is the room, so the drop-down arrow and frame are left out.
    out->room = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                             QStyle::SC_ComboBoxEditField, box);
    out->wrapped = false;
    return true;
}

// The first call fixes the size for good: later calls return the stored value even if the font has
// changed, so a control needs its design font before it is first fitted. QFontInfo gives pixels
// also for a font set in points.
int DesignPixels(QWidget* control) {
    const QVariant kept = control->property(kDesignPixels);
    if (kept.isValid()) return kept.toInt();
    const int pixels = QFontInfo(control->font()).pixelSize();
    control->setProperty(kDesignPixels, pixels);
    return pixels;
}

QFont AtPixels(QFont font, int pixels) {
    font.setPixelSize(pixels);
    return font;
}

// Refits before the control handles the event, so a paint already uses the new size. Returning
// false lets the event go on to the control.
class TextFitter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::Paint:
            if (auto* widget = qobject_cast<QWidget*>(watched)) FitText(widget);
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

QFont FormFont() {
    QFont font(QStringLiteral("Arial"));
    // The hint guides the choice of a substitute where Arial is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFormFontPixels);
    return font;
}

bool TextOfControl(const QWidget* control, ControlText* out) {
    if (!control || !out) return false;
    if (auto* label = qobject_cast<const QLabel*>(control)) return LabelText(label, out);
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return ButtonText(button, out);
    if (auto* box = qobject_cast<const QLineEdit*>(control)) return LineEditText(box, out);
    if (auto* box = qobject_cast<const QComboBox*>(control)) return ComboText(box, out);
    return false;
}

bool TextFits(const ControlText& text, const QFont& font, const QPaintDevice* screen) {
    const QFontMetrics metrics = screen ? QFontMetrics(font, screen) : QFontMetrics(font);
    if (text.room.width() <= 0 || text.room.height() <= 0) return false;
    if (text.wrapped) {
        // The rectangle is made far taller than any box so that only the width forces line breaks.
        // Wrapping breaks between words, so a single word wider than the room still shows up in
        // the width test.
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, text.room.width(), 1 << 16),
                                 Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text.text);
        return needed.width() <= text.room.width() && needed.height() <= text.room.height();
    }
    return metrics.horizontalAdvance(text.text) <= text.room.width() &&
           metrics.height() <= text.room.height();
}

// Tests the font the control has now and changes nothing; `why` is written only when the text does
// not fit.
bool HoldsText(const QWidget* control, QString* why, const QPaintDevice* screen) {
    ControlText text;
    if (!TextOfControl(control, &text)) return true;
    if (TextFits(text, control->font(), screen)) return true;
    if (why) {
        const QFontMetrics metrics =
            screen ? QFontMetrics(control->font(), screen) : QFontMetrics(control->font());
        *why = QStringLiteral("%1 \"%2\": %3 x %4 px in a room of %5 x %6 (font %7 px)")
                   .arg(control->objectName(), text.text)
                   .arg(metrics.horizontalAdvance(text.text))
                   .arg(metrics.height())
                   .arg(text.room.width())
                   .arg(text.room.height())
                   .arg(QFontInfo(control->font()).pixelSize());
    }
    return false;
}

// Starts from the design size each time, so the type grows back when the box widens or the text
// gets shorter. From 11 it tries 11, 10 and 9 and stops at 8 untested, which is why the result is
// measured once more at the end.
bool FitText(QWidget* control) {
    ControlText text;
    if (!TextOfControl(control, &text)) return true;
    const int design = DesignPixels(control);
    int pixels = design;
    while (pixels > kSmallestFontPixels && !TextFits(text, AtPixels(control->font(), pixels)))
        --pixels;
    // The font is set only when something changes: this also runs from paint events, and setting
    // it each time would ask for another repaint without end. A font given in points reports a
    // pixel size of -1 and is pinned to pixels even at the same size.
    if (QFontInfo(control->font()).pixelSize() != pixels || control->font().pixelSize() < 0)
        control->setFont(AtPixels(control->font(), pixels));
    return TextFits(text, control->font());
}

// Nothing is measured here; the first fit comes with the next show, resize or paint, so text and
// geometry may still be set after this call.
void KeepTextFitted(QWidget* control) {
    if (!control) return;
    // One fitter per control, owned by it.
    if (control->property(kKeptFitted).toBool()) return;
    control->setProperty(kKeptFitted, true);
    control->installEventFilter(new TextFitter(control));
}

} // namespace dovrelia
