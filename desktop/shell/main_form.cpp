/*
 * Builds the main window's frame, runs its help and about boxes and calls the link component named
 * in the settings. The constructor creates the menu, the client area and the hidden message
 * labels, and Load translates them afterwards. Each box lives on the stack of its Show method and
 * is handed to RunModal, which waits in a nested event loop until HideWatcher sees the box hide.
 * RunLinkComponent checks the component against the allowed list, then passes it values from the
 * shared DesktopState and stores what comes back.
 */
#include "desktop/shell/main_form.h"

#include "desktop/shell/about_form.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/help_form.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/translation.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace dovrelia {

namespace {

// The window's twips: its size before the settings give it one, and the hidden frame of
// message labels, one label under the other.
struct MainTwips {
    // At 96 dpi a pixel is 15 twips, so 12000 x 9000 twips make 800 x 600 pixels.
    int width = 12000;
    int height = 9000;
    QRect messages{120, 120, 6000, 6000};
    int messageLeft = 120;
    int messageTop = 240;
    int messageWidth = 5760;
    // Label i starts at 240 + i * 240, so the 23rd (i = 22) runs from 5520 to 5760 and still fits
    // the frame's height of 6000.
    int messageHeight = 240;
};
const MainTwips kDesign;

// Ends a nested event loop when the watched window hides (closed by its button, a key or the
// window system).
class HideWatcher : public QObject {
  public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) loop_.quit();
        return QObject::eventFilter(watched, event);
    }

  private:
    QEventLoop& loop_;
};

} // namespace

const QStringList& MessageCaptions() {
    static const QStringList captions = {
        QStringLiteral("Cette opération supprimera tous les objets de la scène. Confirmez-vous ?"),
        QStringLiteral("Objet : "),
        QStringLiteral(" de type : -"),
        QStringLiteral(" (Nb objets : "),
        QStringLiteral("Imprimer la vue en cours ?"),
        QStringLiteral("Enregistrer sous"),
        QStringLiteral("Fichiers scène (*.SCN)|*.scn"),
        QStringLiteral("Enregistrer sous"),
        QStringLiteral("Voulez-vous enregistrer la scène en cours ?"),
        QStringLiteral("Ouvrir"),
        QStringLiteral(" - Sans titre"),
        QStringLiteral("Fermer"),
        QStringLiteral("sur"),
        QStringLiteral("Altitude du bas :"),
        QStringLiteral("Altitude du haut :"),
        QStringLiteral("Imprimer tout le dossier ?"),
        QStringLiteral("A propos de "),
        QStringLiteral("Version "),
        QStringLiteral("Chargement du catalogue "),
        QStringLiteral(" impossible"),
        QStringLiteral("Coloris façade"),
        QStringLiteral("L'ouverture doit être dans un mur !"),
        QStringLiteral("Attention : les prix indiqués dans ce logiciel sont valides jusqu'au "),
    };
    return captions;
}

MainForm::MainForm(DesktopState& state, QWidget* parent) : Form(state, parent) {
    setObjectName(QStringLiteral("frmMain"));
    // The window is still hidden, so Qt delivers the resize event only when it is shown;
    // resizeEvent needs menuBar_ and client_, which are created below.
    resize(TwipsToPixels(kDesign.width), TwipsToPixels(kDesign.height));

    menuBar_ = new QMenuBar(this);
    // Keeps the bar inside the window even on platforms with a global menu bar, since resizeEvent
    // places it and puts the client area under it.
    menuBar_->setNativeMenuBar(false);
    client_ = new QWidget(this);

    // Never shown: its labels only carry texts that code translates.
    messages_ =
        AddControl(new QGroupBox(client_), QStringLiteral("Messages"), QStringLiteral("Frame"));
    PlaceTwips(messages_, kDesign.messages.x(), kDesign.messages.y(), kDesign.messages.width(),
               kDesign.messages.height());
    messages_->hide();
    const QStringList& captions = MessageCaptions();
    for (int i = 0; i < captions.size(); ++i) {
        // Names count from 1 and the list from 0: captions[0] becomes Message1.
        QLabel* label = AddControl(new QLabel(captions[i], messages_),
                                   QStringLiteral("Message%1").arg(i + 1), QStringLiteral("Label"));
        PlaceTwips(label, kDesign.messageLeft, kDesign.messageTop + i * kDesign.messageHeight,
                   kDesign.messageWidth, kDesign.messageHeight);
    }

    mnuHelp_ = menuBar_->addMenu(QStringLiteral("&?"));
    AddControl(mnuHelp_->menuAction(), QStringLiteral("mnuHelp"), QStringLiteral("Menu"));
    mnuAide_ = AddControl(mnuHelp_->addAction(QStringLiteral("A&ide")), QStringLiteral("mnuAide"),
                          QStringLiteral("Menu"));
    mnuHelpAbout_ = AddControl(mnuHelp_->addAction(QStringLiteral("&A propos de ...")),
                               QStringLiteral("mnuHelpAbout"), QStringLiteral("Menu"));
    connect(mnuAide_, &QAction::triggered, this, &MainForm::ShowHelpBox);
    connect(mnuHelpAbout_, &QAction::triggered, this, &MainForm::ShowAboutBox);
}

MainForm::~MainForm() = default;

void MainForm::Load() {
    TranslateForm(*this);
}

void MainForm::resizeEvent(QResizeEvent* event) {
    Form::resizeEvent(event);
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    // A window lower than its menu bar gives the client area height 0 instead of a negative one.
    client_->setGeometry(0, menuHeight, width(), std::max(0, height() - menuHeight));
}

void MainForm::RunModal(Form& box) {
    // Modality must be set before the box is shown; Qt does not apply a change to a visible
    // window.
    box.setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    box.installEventFilter(&watcher);
    box.show();
    // If the box has already hidden again during show, the watcher's quit came before exec and had
    // no effect, so entering the loop now would wait for a hide that is already past.
    if (box.isVisible()) loop.exec();
    box.removeEventFilter(&watcher);
}

void MainForm::ShowHelpBox() {
    HelpForm box(State(), this);
    box.Load();
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect workArea = screen ? screen->availableGeometry() : QRect();
    box.move(HelpBoxPlace(workArea, frameGeometry()));
    RunModal(box);
}

void MainForm::ShowAboutBox() {
    AboutForm box(State(), this);
    box.Load();
    RunModal(box);
}

void MainForm::RunLinkComponent() {
    DesktopState& state = State();
    const SettingsFile settings = SettingsFile::Of(state);
    const QString component =
        settings.Text("Link", "ComponentFileName", QStringLiteral("DOV.INI read error"), 63);
    // Only an empty name ends the call silently; any other text, the fallback included, goes on to
    // the check against the allowed list.
    if (component.isEmpty()) return;
    const QString progId = component + QStringLiteral(".Link");
    // Only a component that the installation lists may be loaded: a settings value alone
    // never makes the program run code of its choosing.
    bool allowed = false;
    // Entries are separated by semicolons and compared whole, ignoring case and outer spaces: with
    // "Abc.Link; xyz.link", component "XYZ" passes, while an entry "xyz" without the suffix would
    // not match.
    for (const QString& entry :
         settings.Text("Link", "Allowed", QString(), 1023).split(QLatin1Char(';')))
        allowed = allowed || entry.trimmed().compare(progId, Qt::CaseInsensitive) == 0;
    if (!allowed) {
        qWarning().noquote() << QStringLiteral("Dovrelia: [Link] Allowed does not list %1; "
                                               "the link component is not created")
                                    .arg(progId);
        return;
    }
    QString error;
    // The new object replaces the one from an earlier call; if creation fails or there is no
    // client, the member becomes null and LinkComponent() returns null.
    oLinkComponent_ = state.orvantis ? state.orvantis->CreateObject(progId, &error) : nullptr;
    if (!oLinkComponent_) {
        qWarning().noquote() << QStringLiteral("Dovrelia: the link component %1 cannot be "
                                               "created: %2")
                                    .arg(progId, error);
        return;
    }
    // The window's place and size in twips, as single-precision values.
    const QRect frame = frameGeometry();
    auto twips = [](int pixels) { return double(float(PixelsToTwips(pixels))); };
    // The order is the component's calling convention, and the indexes used after the call depend
    // on it. Position is that of the outer frame, size that of the window without it.
    std::vector<Value> args = {state.lSessionId, twips(frame.x()), twips(frame.y()),
                               twips(width()),   twips(height()),  state.strScenePath,
                               state.lViewKind,  state.lStep,      state.bElevation != 0};
    oLinkComponent_->Call(QStringLiteral("EntryPoint"), args, ValueKind::Long);
    // The by-reference arguments come back as the component left them.
    if (auto* v = std::get_if<int32_t>(&args[0])) state.lSessionId = *v;
    if (auto* v = std::get_if<QString>(&args[5])) state.strScenePath = *v;
    if (auto* v = std::get_if<int32_t>(&args[6])) state.lViewKind = *v;
    if (auto* v = std::get_if<int32_t>(&args[7])) state.lStep = *v;
    if (auto* v = std::get_if<bool>(&args[8])) state.bElevation = *v ? kTrue : kFalse;
}

void MainForm::Test() {
    QApplication::beep();
}

} // namespace dovrelia
