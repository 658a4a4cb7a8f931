/*
 * Shows and edits the right triangle of a sloping ceiling: the rise H - A, the depth B, the slope
 * C and its angle. The texts of the fields are the only store of the values; each calculation
 * reads them as whole scene increments through the link and writes its results back as text. Load
 * must run before the dialog is shown, to fill the fields and place the form. After that, leaving
 * a field recalculates the ones that depend on it, and Confirm writes the object's dimensions.
 */
#include "plugins/wizard/wizard_form.h"

#include "desktop/client/locale.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/window.h"
#include "plugins/wizard/wizard_link.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <cmath>
#include <string>

namespace pendix {

namespace {

// The slope's trigonometry takes pi to five decimals, as the dimensions shown always have.
constexpr double kPi = 3.14159;

int TwipsToPixels(int twips) {
    return int(std::nearbyint(double(twips) / 15)); // 15 twips to the pixel, halves to even
}

QRect Twips(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

int32_t Round(double x) {
    return int32_t(std::nearbyint(x)); // halves to even
}

// A negative argument counts as 0, since the root would otherwise be NaN, which Round can't
// convert to an integer.
double Sqrt(double x) {
    return std::sqrt(x < 0 ? 0 : x);
}

// The section of a sloping ceiling with its five dimensions named, the picture the form keeps.
QPixmap SlopePicture(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Points are fractions of the size, so the drawing scales with the label that holds it.
    const int w = size.width(), h = size.height();
    const QPointF floorLeft(w * 0.12, h * 0.88), floorRight(w * 0.88, h * 0.88);
    const QPointF wallTop(w * 0.88, h * 0.12), slopeFoot(w * 0.42, h * 0.50);
    const QPointF lowFoot(w * 0.12, h * 0.50);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(floorLeft, floorRight);
    p.drawLine(floorRight, wallTop);
    p.setBrush(QColor(210, 220, 235));
    p.drawPolygon(QPolygonF({wallTop, slopeFoot, lowFoot, QPointF(w * 0.12, h * 0.12)}));
    p.setPen(QPen(QColor(40, 40, 160), 1, Qt::DashLine));
    p.drawLine(QPointF(w * 0.42, h * 0.50), QPointF(w * 0.42, h * 0.88));
    p.drawLine(QPointF(w * 0.42, h * 0.50), QPointF(w * 0.88, h * 0.50));
    p.setPen(QColor(40, 40, 160));
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(QPointF(w * 0.92, h * 0.52), QStringLiteral("H"));
    p.drawText(QPointF(w * 0.44, h * 0.72), QStringLiteral("A"));
    p.drawText(QPointF(w * 0.63, h * 0.47), QStringLiteral("B"));
    p.drawText(QPointF(w * 0.60, h * 0.28), QStringLiteral("C"));
    return pixmap;
}

std::string Ansi(const QString& text) {
    return platform::Utf8ToCp1252(text.toStdString());
}

QString FromAnsiWindow(HWND window) {
    const int n = GetWindowTextLengthA(window);
    // One byte more than the text for the closing zero; the second resize cuts the string to what
    // was really copied.
    std::string text(size_t(n > 0 ? n : 0) + 1, '\0');
    const int got = GetWindowTextA(window, text.data(), int(text.size()));
    text.resize(size_t(got > 0 ? got : 0));
    return QString::fromStdString(platform::Cp1252ToUtf8(text));
}

} // namespace

// Takes a number written with the system's decimal separator. Where that is a comma, "12,5"
// becomes "12.5" for the C locale and gives 12.5, while a typed "12.5" is refused. `value` may be
// null for a mere check and is written only on success.
bool ReadNumber(const QString& text, double* value) {
    QString t = text.trimmed();
    if (t.isEmpty()) return false;
    const QString separator = dovrelia::SystemDecimalSeparator();
    if (separator != QLatin1String(".")) {
        if (t.contains(QLatin1Char('.'))) return false;
        t.replace(separator, QLatin1String("."));
    }
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

// The angle in degrees for a rise over a depth, rounded to two decimals: a ratio of 0.75 gives
// 36.87 and a ratio of 1 gives "45".
QString DegreesText(double ratio) {
    const double degrees = std::nearbyint(std::atan(ratio) * 180 / kPi * 100) / 100;
    QString text = QString::number(degrees, 'f', 2);
    // The two fixed decimals guarantee a point, where this loop stops: "90.00" becomes "90." and
    // not "9".
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text.replace(QLatin1Char('.'), dovrelia::SystemDecimalSeparator());
}

WizardForm::WizardForm(WizardLink& link, QWidget* parent) : QDialog(parent), link_(link) {
    messenger_ = [](QWidget* owner, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("pendix"), text, QMessageBox::Ok,
                        owner);
        box.exec();
    };
    Build();
}

WizardForm::~WizardForm() = default;

void WizardForm::Build() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Assistant \"sous-pente\""));
    // A fixed dialog border: no minimise or maximise button, and no place in the task bar.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // 539 by 246 pixels.
    setFixedSize(TwipsToPixels(8085), TwipsToPixels(3690));

    dimensions_ = new QGroupBox(QStringLiteral("Sous-pente"), this);
    dimensions_->setObjectName(QStringLiteral("Dimensions"));
    dimensions_->setGeometry(Twips(120, 60, 4695, 2835));

    // One line of the frame. A null `box` makes a line of text alone; otherwise `field` is the
    // member that receives the new edit box.
    struct Row {
        const char* label;
        const char* labelText;
        const char* box;
        const char* initial;
        const char* unit;
        QLineEdit** field;
    };
    const Row rows[] = {
        {"ALabel", "A :", "AValue", "0", "AUnit", &a_},
        {"HLabel", "H    (hauteur du mur) :", "HValue", "1000", "HUnit", &h_},
        {"BLabel", "B :", "BValue", "0", "BUnit", &b_},
        {"OrLabel1", "Ou", nullptr, nullptr, nullptr, nullptr},
        {"CLabel", "C :", "CValue", "0", "CUnit", &c_},
        {"OrLabel2", "Ou", nullptr, nullptr, nullptr, nullptr},
        {"AngleLabel", "Angle :", "AngleValue", "0", "AngleUnit", &angle_},
        {"WidthLabel", "Largeur de la sous-pente :", "WidthValue", "1000", "WidthUnit", &width_},
    };
    // Lines are 315 twips apart: the eighth starts at 300 + 7 * 315 = 2505 and its box ends at
    // 2790, inside the frame's 2835.
    int top = 300;
    for (const Row& r : rows) {
        auto* label = new QLabel(QString::fromUtf8(r.labelText), dimensions_);
        label->setObjectName(QLatin1String(r.label));
        label->setGeometry(Twips(120, top + 30, 2295, 255));
        if (r.box) {
            auto* box = new QLineEdit(QLatin1String(r.initial), dimensions_);
            box->setObjectName(QLatin1String(r.box));
            box->setGeometry(Twips(2460, top, 1215, 285));
            // The form sees the box's focus changes in eventFilter, which starts the
            // recalculation.
            box->installEventFilter(this);
            *r.field = box;
            // Load writes the scene's unit into the labels collected in units_; the angle's label
            // keeps its degree sign.
            auto* unit = new QLabel(dimensions_);
            unit->setObjectName(QLatin1String(r.unit));
            unit->setGeometry(Twips(3735, top + 30, 855, 255));
            if (r.field == &angle_)
                unit->setText(QStringLiteral("°"));
            else
                units_.push_back(unit);
        }
        top += 315;
    }
    // The wall height is the scene's: shown, not edited here.
    h_->setEnabled(false);

    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Picture1"));
    picture_->setGeometry(Twips(4935, 135, 2940, 2760));
    picture_->setFrameShape(QFrame::Box);
    picture_->setPixmap(SlopePicture(picture_->size()));

    ok_ = new QPushButton(QStringLiteral("Ok"), this);
    ok_->setObjectName(QStringLiteral("Ok"));
    ok_->setGeometry(Twips(5160, 3000, 1215, 375));
    // Enter in a field clicks this button without moving the focus, so Confirm can run before that
    // field's Leave method has.
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    cancel_->setGeometry(Twips(6600, 3000, 1215, 375));
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, &WizardForm::Confirm);
    // Escape rejects the dialog as the cancel button does: nothing is written either way.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The calculations work on these whole increments; Text is the way back to what a field shows.
int32_t WizardForm::Increments(const QLineEdit* box) {
    return link_.SceneValueToIncrements(box->text());
}

QString WizardForm::Text(int32_t increments) {
    return link_.SceneIncrementsToValue(increments);
}

void WizardForm::Refuse(const QString& text, QLineEdit* box) {
    // While the message is up eventFilter ignores focus changes, so one refusal can't set off
    // another check.
    reporting_ = true;
    messenger_(this, text);
    reporting_ = false;
    box->setFocus(Qt::OtherFocusReason);
}

// The object stores the height of the slope, the form shows A, the wall below it. With H 2500, a
// height of 1500 and a depth of 2000 increments, A is 1000, C is 2500 and the angle 36.87.
void WizardForm::Load() {
    width_->setText(link_.ObjectGetInfo(kActiveObject, kInfoWidth));
    h_->setText(link_.SceneGetKeywordInfo(QStringLiteral("@Scene.Height()")));
    const int32_t h = Increments(h_);
    a_->setText(
        Text(h - link_.SceneValueToIncrements(link_.ObjectGetInfo(kActiveObject, kInfoHeight))));
    b_->setText(link_.ObjectGetInfo(kActiveObject, kInfoDepth));
    // Read back from the texts just set, so that C and the angle agree with the A and B on show.
    const int32_t a = Increments(a_), b = Increments(b_);
    // A double, because squares overflow 32 bits early: 50000 * 50000 is already more than
    // 2147483647.
    const double rise = double(h) - a;
    c_->setText(Text(Round(Sqrt(double(b) * b + rise * rise))));
    // A depth of 0 is a vertical slope, as a B of 0 shows elsewhere.
    angle_->setText(b == 0 ? QStringLiteral("90") : DegreesText(rise / b));
    const QString unit = link_.SceneGetKeywordInfo(QStringLiteral("@Scene.Unit()"));
    for (QLabel* label : units_)
        label->setText(unit);
    CenterThroughEngine();
}

void WizardForm::CenterThroughEngine() {
    // The engine works on its own windows: a hidden one of the form's caption and size, with
    // the frame, labels and buttons as children bearing their texts.
    const HWND window =
        CreateWindowExA(0, WC_DIALOG, Ansi(windowTitle()).c_str(), WS_POPUP | WS_CAPTION, x(), y(),
                        width(), height(), 0, 0, 0, nullptr);
    // Not fatal: the form keeps its own texts and position.
    if (!window) {
        qWarning("pendix: the window handed to the engine could not be made");
        return;
    }
    struct Mirrored {
        QWidget* widget;
        HWND window;
    };
    std::vector<Mirrored> mirrored;
    int id = 1000;
    auto mirror = [&](QWidget* w, const char* cls, DWORD style, const QString& text) {
        // The copies are all direct children of the window, so a label inside the frame needs its
        // place relative to the form: the "A :" label at (8, 22) in a frame at (8, 4) goes to (16,
        // 26).
        const QRect r(w->mapTo(this, QPoint(0, 0)), w->size());
        const HWND child =
            CreateWindowExA(0, cls, Ansi(text).c_str(), WS_CHILD | style, r.x(), r.y(), r.width(),
                            r.height(), window, HMENU(id++), 0, nullptr);
        if (child) mirrored.push_back({w, child});
    };
    mirror(dimensions_, "Button", BS_GROUPBOX, dimensions_->title());
    // The picture is a child of the form, not of the frame, and so is not copied.
    for (QLabel* label : dimensions_->findChildren<QLabel*>())
        if (!label->text().isEmpty()) mirror(label, "Static", SS_LEFT, label->text());
    mirror(ok_, "Button", BS_DEFPUSHBUTTON, ok_->text());
    mirror(cancel_, "Button", BS_PUSHBUTTON, cancel_->text());

    link_.CenterWindow(int32_t(window));

    // The window may have been destroyed during the call; then there is nothing to copy back or to
    // destroy.
    if (IsWindow(window)) {
        setWindowTitle(FromAnsiWindow(window));
        for (const Mirrored& m : mirrored) {
            if (!IsWindow(m.window)) continue;
            const QString text = FromAnsiWindow(m.window);
            if (auto* label = qobject_cast<QLabel*>(m.widget))
                label->setText(text);
            else if (auto* button = qobject_cast<QPushButton*>(m.widget))
                button->setText(text);
            else if (auto* frame = qobject_cast<QGroupBox*>(m.widget))
                frame->setTitle(text);
        }
        RECT r{};
        // Both sides count from the outer corner, frame included, so the position needs no
        // correction.
        if (GetWindowRect(window, &r)) move(r.left, r.top);
        // The child windows go with it.
        DestroyWindow(window);
    }
}

// Starts the recalculation for the field being left. The event is then passed on, so the box still
// handles its own loss of focus.
bool WizardForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !reporting_) {
        // Leaving for another window (a message, another program) is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            isVisible()) {
            if (watched == a_)
                LeaveA();
            else if (watched == b_)
                LeaveB();
            else if (watched == c_)
                LeaveC();
            else if (watched == angle_)
                LeaveAngle();
            else if (watched == h_)
                LeaveH();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Keeps H and C, and makes B and the angle follow A. With H 2500 and C 2500, an A of 1000 leaves a
// rise of 1500 and gives B 2000 and 36.87 degrees.
void WizardForm::LeaveA() {
    if (!ReadNumber(a_->text(), nullptr))
        return Refuse(QStringLiteral("Valeur non numérique !"), a_);
    const int32_t a = Increments(a_), h = Increments(h_);
    if (a < 0 || a > h) return Refuse(QStringLiteral("Valeur non valide !"), a_);
    const int32_t c = Increments(c_);
    const double rise = double(h) - a;
    // Otherwise C can't span the rise, or just does: the slope turns vertical and C takes the rise
    // as its length. With H 2500, A 0 and C 2000, C becomes 2500 and B 0.
    if (rise < c) {
        const int32_t b = Round(Sqrt(double(c) * c - rise * rise));
        b_->setText(Text(b));
        angle_->setText(b == 0 ? QStringLiteral("90") : DegreesText(rise / b));
    } else {
        b_->setText(Text(0));
        c_->setText(Text(h - a));
        angle_->setText(QStringLiteral("90"));
    }
}

// Keeps H and A, and makes C and the angle follow B: a rise of 1500 and a B of 1500 give C 2121
// and 45 degrees. Text that is no number leaves the other fields alone.
void WizardForm::LeaveB() {
    if (!ReadNumber(b_->text(), nullptr)) return;
    const int32_t b = Increments(b_);
    if (b < 0) return Refuse(QStringLiteral("Valeur erronnée !"), b_);
    const int32_t h = Increments(h_), a = Increments(a_);
    const double rise = double(h) - a;
    if (b == 0) {
        c_->setText(Text(h - a));
        angle_->setText(QStringLiteral("90"));
    } else {
        c_->setText(Text(Round(Sqrt(double(b) * b + rise * rise))));
        angle_->setText(DegreesText(rise / b));
    }
}

// Keeps H and A, and makes B and the angle follow C: a rise of 1500 and a C of 1700 give B 800 and
// 61.93 degrees.
void WizardForm::LeaveC() {
    if (!ReadNumber(c_->text(), nullptr))
        return Refuse(QStringLiteral("Valeur non numérique !"), c_);
    const int32_t c = Increments(c_), h = Increments(h_), a = Increments(a_);
    const int32_t rise = h - a;
    // C is the longest side of the triangle, so it can't be shorter than the rise.
    if (c < rise) return Refuse(QStringLiteral("Valeur erronnée !"), c_);
    if (c > rise) {
        b_->setText(Text(Round(Sqrt(double(c) * c - double(rise) * rise))));
        // Read back after the conversion to text, so the angle belongs to the B on show; that
        // value may be 0, hence the test before dividing.
        const int32_t b = Increments(b_);
        angle_->setText(b == 0 ? QStringLiteral("90") : DegreesText(double(rise) / b));
    } else {
        b_->setText(Text(0));
        angle_->setText(QStringLiteral("90"));
    }
}

// Keeps H and A, and makes B and C follow the angle: 30 degrees over a rise of 1500 give B 2598
// and C 3000.
void WizardForm::LeaveAngle() {
    double v = 0;
    if (!ReadNumber(angle_->text(), &v)) return;
    // Both ends are excluded; an angle of 0 would divide by zero below.
    if (!(v > 0 && v < 90)) return Refuse(QStringLiteral("Valeur erronnée !"), angle_);
    const double rise = double(Increments(h_)) - Increments(a_);
    const double radians = v / 180 * kPi;
    b_->setText(Text(Round(rise / std::tan(radians))));
    c_->setText(Text(Round(rise / std::sin(radians))));
}

// Keeps B and C, and makes A follow H: H 3000 with B 2000 and C 2500 has a rise of 1500, so A
// becomes 1500.
void WizardForm::LeaveH() {
    if (!ReadNumber(h_->text(), nullptr)) return;
    const int32_t h = Increments(h_), a = Increments(a_);
    if (h <= 0 || h < a) return Refuse(QStringLiteral("Valeur erronnée !"), h_);
    const int32_t c = Increments(c_), b = Increments(b_);
    // A slope shorter than its depth has no height: A stays as it was.
    if (c < b) return;
    a_->setText(Text(h - Round(Sqrt(double(c) * c - double(b) * b))));
}

void WizardForm::Confirm() {
    // The texts as they stand, reconciled or not.
    const int32_t a = Increments(a_), h = Increments(h_);
    link_.ObjectSetInfo(kActiveObject, width_->text(), kInfoWidth);
    link_.ObjectSetInfo(kActiveObject, b_->text(), kInfoDepth);
    // The reverse of Load: H 2500 and A 1000 store a height of 1500. C and the angle follow from
    // the stored values and are not written.
    link_.ObjectSetInfo(kActiveObject, Text(h - a), kInfoHeight);
    link_.ObjectSetInfo(kActiveObject, h_->text(), kInfoAltitude);
    accept();
}

} // namespace pendix
