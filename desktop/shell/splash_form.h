// frmSplash, the welcome screen: shown at start-up while the main window loads hidden; its
// start control closes it and shows the main window. Its size, background picture and start
// control come from [Application] of DOV.INI.
#pragma once

#include "desktop/shell/form.h"

#include <QLabel>
#include <QPixmap>
#include <QPointer>

class QPushButton;
class QToolButton;

namespace dovrelia {

// An image control: a picture alone, clicked like a button.
class ImageControl : public QLabel {
    Q_OBJECT
  public:
    explicit ImageControl(QWidget* parent = nullptr);
    void SetPicture(const QPixmap& picture);
    const QPixmap& Picture() const { return picture_; }

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QPixmap picture_;
};

class SplashForm : public Form {
    Q_OBJECT
  public:
    explicit SplashForm(DesktopState& state, QWidget* parent = nullptr);

    // The Load event: translation, size, background picture, the start controls' place.
    // False, with the settings message in *error, when a size or place is no 16-bit number.
    bool Load(QString* error);
    // The Activate event: makes one start control visible, never hides one. False, with the
    // settings message in *error, when "StartButtonImage" is no number (nothing changes then).
    bool Activate(QString* error);
    // The message of the last activation that failed (at show or when the window became
    // active); empty when none did. ActivationFailed tells it as it happens.
    const QString& ActivationError() const { return activationError_; }

    // The window that a start shows.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // The click of any start control: unloads the splash, then shows the main window.
    void Start();
    // Clicks the start control the user sees (the first visible one); false when none is.
    bool PressStartControl();

    // Twips, as the form keeps them.
    int WidthTwips() const { return widthTwips_; }
    int HeightTwips() const { return heightTwips_; }
    QRect StartControlTwips() const { return startTwips_; }
    const QPixmap& Picture() const { return picture_; }

    QPushButton* StartButtonStandard() const { return standard_; }
    QToolButton* StartButtonGraphical() const { return graphical_; }
    ImageControl* StartButtonImage() const { return image_; }

  signals:
    void Started();
    void ActivationFailed(const QString& message);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void RunActivation();

    QPushButton* standard_;
    QToolButton* graphical_;
    ImageControl* image_;
    QPointer<QWidget> mainWindow_;
    QPixmap picture_;
    int widthTwips_;
    int heightTwips_;
    QRect startTwips_;
    QString activationError_;
};

} // namespace dovrelia
