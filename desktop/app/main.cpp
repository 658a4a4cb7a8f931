// Dovrelia's entry point: start-up, the welcome screen, the main window loaded hidden, then the
// event loop until the main window closes.
//
//   Dovrelia [--smoke] [installation folder]
//
// The installation folder (DOV.INI, the templates, DOC/, the pictures) is the first argument
// that is not an option, else the program file's folder. --smoke presses the start control
// once the main window is loaded, waits until the main window shows, grabs it and ends: 0 when
// the grab holds more than one colour, else 1.
#include "desktop/app/main_form.h"
#include "desktop/app/qt_translations.h"
#include "desktop/app/qt_ui_backend.h"
#include "desktop/app/startup.h"
#include "desktop/client/automation_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/splash_form.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <memory>

namespace {

using namespace dovrelia;

struct Arguments {
    QString installFolder;
    bool smoke = false;
};

Arguments ParseArguments(const QStringList& arguments) {
    Arguments parsed;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--smoke"))
            parsed.smoke = true;
        else if (!a.startsWith(QLatin1String("--")) && parsed.installFolder.isEmpty())
            parsed.installFolder = a;
    }
    if (parsed.installFolder.isEmpty())
        parsed.installFolder = QCoreApplication::applicationDirPath();
    parsed.installFolder = QDir::cleanPath(QDir(parsed.installFolder).absolutePath());
    return parsed;
}

bool HoldsMoreThanOneColour(const QImage& picture) {
    if (picture.isNull()) return false;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != first) return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const Arguments arguments = ParseArguments(QCoreApplication::arguments());

    DesktopState state;
    state.installFolder = arguments.installFolder;
    state.userFolder = DefaultUserFolder();

    // The engine's own boxes and dialogs show as Qt dialogs from here until the end.
    ScopedQtUiBackend backend;
    AutomationClient client;
    state.orvantis = &client;

    auto end = [&](int status) {
        ReleaseSessionFolderLock(state);
        if (!state.sessionEnded && client.HasObjects())
            client.Appli().EndSession(state.lSessionId);
        client.ReleaseObjects();
        state.orvantis = nullptr;
        return status;
    };

    QString error;
    if (!StartUp(state, &error)) {
        TellStartUpStop(state, error, arguments.smoke);
        return end(1);
    }
    // Qt's own buttons and dialogs speak the session's language from here on.
    InstallQtTranslations(state.strLanguage);

    // The welcome screen, visible while the main window loads.
    auto* splash = new SplashForm(state);
    splash->setAttribute(Qt::WA_DeleteOnClose);
    QString activationError;
    QObject::connect(splash, &SplashForm::ActivationFailed, [&](const QString& message) {
        if (activationError.isEmpty()) activationError = message;
    });
    if (!splash->Load(&error)) {
        delete splash;
        TellStartUpStop(state, error, arguments.smoke);
        return end(1);
    }
    splash->show();
    splash->repaint();
    if (!activationError.isEmpty()) {
        delete splash;
        TellStartUpStop(state, activationError, arguments.smoke);
        return end(1);
    }

    auto mainWindow = std::make_unique<MainForm>(state);
    mainWindow->Load();
    splash->SetMainWindow(mainWindow.get());
    // A welcome screen closed by the window system, not by its start control, would leave
    // the program running with no window: it ends then.
    QObject::connect(splash, &QObject::destroyed, &app, [&] {
        if (mainWindow && !mainWindow->isVisible()) QCoreApplication::quit();
    });

    int smokeStatus = 1;
    if (arguments.smoke) {
        QTimer::singleShot(0, splash, [splash] {
            if (!splash->PressStartControl()) QCoreApplication::exit(1);
        });
        // Once the main window shows (after the events that lay it out and paint it), grab it.
        QObject::connect(splash, &SplashForm::Started, [&] {
            QTimer::singleShot(0, mainWindow.get(), [&] {
                if (!mainWindow->isVisible()) {
                    QCoreApplication::exit(1);
                    return;
                }
                smokeStatus = HoldsMoreThanOneColour(mainWindow->grab().toImage()) ? 0 : 1;
                mainWindow->close();
                QCoreApplication::exit(smokeStatus);
            });
        });
    }

    const int status = app.exec();
    mainWindow.reset();
    return end(arguments.smoke ? smokeStatus : status);
}
