/*
 * Shows the welcome window, whose picture, size and start control come from the "Application"
 * section of DOV.INI. The constructor builds three start controls in one place, all hidden; Load
 * reads the sizes and the background picture, and each activation reads which control to show and
 * with what picture. Whichever control is clicked, Start closes the window and shows the main one.
 * A bad number makes Load return false with a message, while a failed activation, which runs from
 * window events, is announced by a signal.
 */
#include "desktop/shell/splash_form.h"

#include "desktop/shell/desktop_state.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/translation.h"

#include <QBitmap>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace dovrelia {

namespace {

// The form's twips: its design size and its start controls' design place (all three share it).
struct SplashTwips {
    int width = 9000;
    int height = 7500;
    QRect start{3700, 6500, 1600, 450};
};
constexpr SplashTwips kDesign;

const char* const kSection = "Application";

// The error belongs to this SettingsFile object, so the message must be taken from the same one
// that did the reads.
QString SettingsMessage(const SettingsFile& file) {
    return file.LastError() ? file.LastError()->Message() : QString();
}

} // namespace

ImageControl::ImageControl(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ImageControl::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    setPixmap(picture); // shown at its own size from the top left, not stretched
}

// A label has no click of its own. The left button released inside the control makes one; a
// release after the pointer has moved off it does not.
void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// Starts from the design measures, so the form has a usable size and layout even before Load has
// read the settings.
SplashForm::SplashForm(DesktopState& state, QWidget* parent)
    : Form(state, parent, Qt::SplashScreen | Qt::FramelessWindowHint), widthTwips_(kDesign.width),
      heightTwips_(kDesign.height), startTwips_(kDesign.start) {
    setObjectName(QStringLiteral("frmSplash"));
    // Closing the welcome screen never ends the program: the main window takes over.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(TwipsToPixels(widthTwips_), TwipsToPixels(heightTwips_));

    standard_ = AddControl(new QPushButton(QStringLiteral("Commencer"), this),
                           QStringLiteral("StartButtonStandard"), QStringLiteral("CommandButton"));
    graphical_ = AddControl(new QToolButton(this), QStringLiteral("StartButtonGraphical"),
                            QStringLiteral("CommandButton"));
    graphical_->setText(QStringLiteral("Commencer"));
    graphical_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    graphical_->setAutoFillBackground(true);
    graphical_->setPalette(white);
    image_ = AddControl(new ImageControl(this), QStringLiteral("StartButtonImage"),
                        QStringLiteral("Image"));
    image_->setCursor(Qt::PointingHandCursor);

    for (QWidget* control : {static_cast<QWidget*>(standard_), static_cast<QWidget*>(graphical_),
                             static_cast<QWidget*>(image_)}) {
        // All three lie on the same rectangle, so one shown control covers the place of the
        // others.
        PlaceTwips(control, startTwips_.x(), startTwips_.y(), startTwips_.width(),
                   startTwips_.height());
        control->hide(); // the activation makes one of them visible
    }
    connect(standard_, &QPushButton::clicked, this, &SplashForm::Start);
    connect(graphical_, &QToolButton::clicked, this, &SplashForm::Start);
    connect(image_, &ImageControl::clicked, this, &SplashForm::Start);
}

bool SplashForm::Load(QString* error) {
    TranslateForm(*this);

    const SettingsFile settings = SettingsFile::Of(State());
    settings.ClearError();
    // These measures are 16-bit numbers: a width of "40000" twips fails the load instead of being
    // cut down.
    auto number = [&](const char* key, const char* def) {
        return settings.Number(kSection, key, QString::fromLatin1(def), 31, true);
    };
    const auto width = number("WelcomeScreenTwipsWidth", "9000");
    // The height is not read after a bad width, so the recorded error still names the width. The
    // form keeps its former size in either case.
    const auto height = width ? number("WelcomeScreenTwipsHeight", "7500") : std::nullopt;
    if (!width || !height) {
        if (error) *error = SettingsMessage(settings);
        return false;
    }
    widthTwips_ = *width;
    heightTwips_ = *height;
    resize(TwipsToPixels(widthTwips_), TwipsToPixels(heightTwips_));

    const QString imageName = settings.Text(kSection, "WelcomeScreenImage", QString(), 63);
    if (!imageName.isEmpty())
        picture_ = LoadSettingsPicture(State(), QStringLiteral("WelcomeScreenImage"), imageName);

    const char* keys[] = {"StartButtonTwipsWidth", "StartButtonTwipsHeight", "StartButtonTwipsLeft",
                          "StartButtonTwipsTop"};
    const char* defaults[] = {"1600", "450", "3700", "6500"};
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        const auto value = number(keys[i], defaults[i]);
        if (!value) {
            if (error) *error = SettingsMessage(settings);
            return false;
        }
        values[i] = *value;
    }
    // The keys are read as width, height, left, top, but QRect takes left, top, width, height.
    // With the defaults this is QRect(3700, 6500, 1600, 450).
    startTwips_ = QRect(values[2], values[3], values[0], values[1]);
    for (QWidget* control : {static_cast<QWidget*>(standard_), static_cast<QWidget*>(graphical_),
                             static_cast<QWidget*>(image_)})
        PlaceTwips(control, startTwips_.x(), startTwips_.y(), startTwips_.width(),
                   startTwips_.height());
    update();
    return true;
}

bool SplashForm::Activate(QString* error) {
    const SettingsFile settings = SettingsFile::Of(State());
    settings.ClearError();
    // Read before the file name, so a value that is no number fails the activation even when no
    // picture is named.
    const auto kind = settings.Number(kSection, "StartButtonImage", QStringLiteral("0"), 127);
    if (!kind) {
        if (error) *error = SettingsMessage(settings);
        return false;
    }
    const QString fileName = settings.Text(kSection, "StartButtonImageFileName", QString(), 127);
    // Without a file name the standard button is shown whatever the number says. With one, 1
    // chooses the bare picture and every other number the button with an icon.
    if (fileName.isEmpty()) {
        standard_->setVisible(true);
    } else if (*kind == 1) {
        image_->SetPicture(
            LoadSettingsPicture(State(), QStringLiteral("StartButtonImageFileName"), fileName));
        image_->setVisible(true);
    } else {
        // White is the mask colour: the picture's white lets the button's white through.
        QPixmap picture =
            LoadSettingsPicture(State(), QStringLiteral("StartButtonImageFileName"), fileName);
        // A picture that could not be loaded gets no mask; the button then shows its text with an
        // empty icon.
        if (!picture.isNull())
            picture.setMask(picture.createMaskFromColor(Qt::white, Qt::MaskInColor));
        graphical_->setIcon(QIcon(picture));
        graphical_->setIconSize(picture.size());
        graphical_->setVisible(true);
    }
    return true;
}

void SplashForm::RunActivation() {
    QString error;
    if (Activate(&error)) return;
    // Kept as well as emitted, so the reason outlives the signal. Each failing activation replaces
    // it and emits again.
    activationError_ = error;
    emit ActivationFailed(error);
}

void SplashForm::Start() {
    // Closes before the main window is shown. For a moment no window may be open, which does not
    // end the program because the constructor turned WA_QuitOnClose off. Started comes last, when
    // the change of windows is done.
    close();
    if (mainWindow_) mainWindow_->show();
    emit Started();
}

bool SplashForm::PressStartControl() {
    // isVisibleTo asks whether the control would show along with the form, so this works even
    // while the form itself is not on the screen. Before an activation has shown a control, all
    // three are hidden and the answer is false.
    if (standard_->isVisibleTo(this)) {
        standard_->click();
    } else if (graphical_->isVisibleTo(this)) {
        graphical_->click();
    } else if (image_->isVisibleTo(this)) {
        // The image control has no click method, so its signal is emitted directly and reaches
        // Start by the same connection as a mouse click.
        emit image_->clicked();
    } else {
        return false;
    }
    return true;
}

void SplashForm::paintEvent(QPaintEvent* event) {
    // The base paints first, so the picture lies over its background. Qt paints child widgets
    // after their parent, which keeps the start control on top of the picture.
    Form::paintEvent(event);
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_); // at the top left, not stretched
}

void SplashForm::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    if (!event->spontaneous()) {
        // Centred on the screen, as the welcome screen always opens.
        if (QScreen* s = screen()) {
            // The whole screen counts, including space taken by a task bar. A form of 600 by 500
            // pixels on a 1920 by 1080 screen whose corner is at 0, 0 goes to 660, 290.
            const QRect area = s->geometry();
            move(area.x() + (area.width() - width()) / 2,
                 area.y() + (area.height() - height()) / 2);
        }
        // Spontaneous show events, such as a restore from the minimised state, neither move the
        // form nor run this. Where the window system also activates the window, opening it runs
        // the activation twice, which reads the settings again.
        RunActivation();
    }
}

bool SplashForm::event(QEvent* event) {
    // Every time the window becomes the active one, as well as when it first shows (a window
    // system without a window manager never activates it).
    if (event->type() == QEvent::WindowActivate) RunActivation();
    // The event goes on to the base class whether or not the activation succeeded, so normal
    // window handling is never cut short.
    return Form::event(event);
}

} // namespace dovrelia
