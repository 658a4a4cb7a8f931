// The main window's layout at every size change, the price notice at every activation, and
// its closing: the save question, the stored place and size, the image folders, the end of
// the session.
#include "desktop/app/image_folders.h"
#include "desktop/app/main_form.h"
#include "desktop/app/startup.h"
#include "desktop/app/view_timer.h"
#include "desktop/client/locale.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/splash_form.h"
#include "desktop/shell/translation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QTextBrowser>

#include <cmath>

namespace dovrelia {

void MainForm::LayOut(int W, int H) {
    DesktopState& state = State();
    if (W <= 3860 || H <= 3410) return; // minimised or too small

    const QString ws = QStringLiteral("WorkSpace");
    auto left = [&](const char* n) { return Twips(QString::fromLatin1(n)).x(); };
    auto top = [&](const char* n) { return Twips(QString::fromLatin1(n)).y(); };
    auto width = [&](const char* n) { return Twips(QString::fromLatin1(n)).width(); };
    auto height = [&](const char* n) { return Twips(QString::fromLatin1(n)).height(); };
    auto setLeft = [&](const char* n, int v) { SetLeft(QString::fromLatin1(n), v); };
    auto setTop = [&](const char* n, int v) { SetTop(QString::fromLatin1(n), v); };
    auto setWidth = [&](const char* n, int v) { SetWidth(QString::fromLatin1(n), v); };
    auto setHeight = [&](const char* n, int v) { SetHeight(QString::fromLatin1(n), v); };

    // The work space takes what the window gains or loses; the models list and the estimate
    // share its place.
    setWidth("WorkSpace", W - 3860);
    setWidth("Estimate", W - 3860);
    setWidth("ModelsList", W - 3860);
    state.lModelsListWidth = width("ModelsList");
    if (state.lStep != 1) setWidth("ModelsList", 0);
    setHeight("WorkSpace", H - 3410);
    setHeight("Estimate", H - 1560);
    setHeight("ModelsList", H - 3410);
    const QRect w = Twips(ws);
    const int wsLeft = w.x(), wsTop = w.y(), wsWidth = w.width(), wsHeight = w.height();
    const int wsRight = wsLeft + wsWidth, wsBottom = wsTop + wsHeight;

    int32_t reference = wsBottom;
    ResizeAttributs1Top(reference);
    ResizeAttributs2Top(reference);
    ResizeAttributs3Top(reference);
    setTop("Comment", wsBottom + 60);
    if (state.lNbSections > 1)
        setTop("WorktopsList", top("WorktopsSections") + height("WorktopsSections") + 40);

    // The turning buttons around the work space.
    setLeft("PersTop", wsRight);
    setLeft("PersBottom", wsRight);
    setLeft("PersLeft", wsLeft);
    setLeft("PersRight", wsRight - width("PersRight"));
    setTop("PersTop", wsTop);
    setTop("PersBottom", wsBottom - height("PersBottom"));
    setTop("PersLeft", wsTop - height("PersLeft"));
    setTop("PersRight", wsTop - height("PersRight"));
    for (const char* n : {"PersLeft", "PersRight", "PersTop", "PersBottom"}) {
        const QString image = QString::fromLatin1(n) + QStringLiteral("Image");
        QRect r = Twips(image);
        r.moveTo(Twips(QString::fromLatin1(n)).topLeft());
        SetTwips(image, r);
    }

    // The project buttons, right-aligned on ">>"; the hidden transfer button keeps its place.
    setLeft("TransferButton", left("PersRight") - width("TransferButton") - 150);
    setLeft("PrintButton", left("TransferButton") - width("PrintButton") - 60);
    setLeft("SaveButton", left("PrintButton") - width("SaveButton") - 60);
    setLeft("TransferImage", left("TransferButton"));
    setLeft("PrintImage", left("PrintButton"));
    setLeft("SaveImage", left("SaveButton"));

    // The right column, from the work space's width.
    setLeft("Catalogs", wsWidth + 100);
    setLeft("LabArticles", wsWidth + 150);
    setLeft("Articles", wsWidth + 100);
    setLeft("Preview", wsWidth + 100);
    setLeft("Comment", wsWidth + 120);
    setLeft("WorktopsList", wsWidth + 100);
    setLeft("WorktopsSections", left("WorktopsList"));
    setLeft("LabWT", wsWidth + 100);
    setLeft("CabinetsCat", wsWidth + 100);
    setLeft("ElectroCat", left("CabinetsCat") + width("CabinetsCat"));
    setLeft("CabinetsCatText", left("CabinetsCat") + 225);
    setLeft("ElectroCatText", left("ElectroCat") + 225);
    setTop("Preview", wsBottom - height("Preview"));
    setTop("Articles", top("Preview") - height("Articles") - 30);
    setTop("LabArticles", top("Articles") - height("LabArticles") - 10);
    setHeight("Catalogs", top("LabArticles") - top("Catalogs"));
    setHeight("WorktopsList", top("ModelsList") + height("ModelsList") - top("WorktopsList"));

    // The background: every left, then widths, tops and heights, each from what was just set.
    struct Background {
        const char* name;
        int left, top;
        int width;  // -1: W less its left
        int height; // -1: H less its top
    };
    const int saveLeft = left("SaveButton");
    const Background backgrounds[] = {
        {"LeftTopBGImage", 0, 0, saveLeft - 30, wsTop},
        {"RightTopBGImage", saveLeft - 30, 0, -1, wsTop},
        {"RightTopLogo", wsRight, 0, -1, wsTop},
        {"RightBGImage", wsRight, wsTop, -1, wsHeight},
        {"RightBGImagePers", wsRight, wsTop, -1, wsHeight},
        {"RightBGImageArticles", wsRight, wsTop, -1, -1},
        {"RightBottomBGImage", wsRight, wsBottom, -1, -1},
        {"LeftBottomBGImage", 0, wsBottom, wsRight, -1},
        {"LeftBottomBGImageExpanded", 0, wsBottom, W, -1},
        {"LeftBGImage", 0, wsTop, 45, wsHeight},
    };
    for (const Background& b : backgrounds)
        SetTwips(QString::fromLatin1(b.name),
                 QRect(b.left, b.top, b.width < 0 ? W - b.left : b.width,
                       b.height < 0 ? H - b.top : b.height));

    // The work space in pixels: the size of every view image.
    state.iWorkSpaceLeft = int16_t(TwipsToPixels(wsLeft));
    state.iWorkSpaceTop = int16_t(TwipsToPixels(wsTop));
    state.iWorkSpaceWidth = int16_t(TwipsToPixels(wsWidth));
    state.iWorkSpaceHeight = int16_t(TwipsToPixels(wsHeight));

    if (state.lViewKind == -1) {
        Widget(QStringLiteral("Estimate"))->update();
    } else {
        // A new size is no change of the scene.
        const int32_t modified = state.bModified;
        WorkSpaceRefresh();
        state.bModified = modified;
    }
}

bool MainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowDeactivate) {
        // The window taking the activation is already the active one.
        if (qobject_cast<Form*>(QApplication::activeWindow())) noticeDue_ = true;
    } else if (event->type() == QEvent::WindowActivate && loaded_ && !unloaded_ && noticeDue_) {
        noticeDue_ = false;
        ShowPriceNotice();
    }
    return Form::event(event);
}

void MainForm::ShowPriceNotice() {
    DesktopState& state = State();
    const QString date =
        SettingsFile::Of(state).Text("Application", "PriceValidityDate", QString(), 31);
    if (date.isEmpty()) return;
    state.strPriceValidityDate = date;
    CurrentPrompts().Message(
        Translated(QStringLiteral(
            "Attention : les prix indiqués dans ce logiciel sont valides jusqu'au ")) +
            date,
        state.applicationTitle, Buttons::Ok, Icon::None);
}

QString MainForm::Translated(const QString& text) {
    return Translate(State(), text);
}

void MainForm::StoreGeometry() {
    const QRect outer = frameGeometry();
    // A store that is no regular file was told at start-up; nothing is written into it.
    const std::unique_ptr<QSettings> store = OpenUserSettings(State());
    if (!store) return;
    store->setValue(QStringLiteral("Settings/MainLeft"), QString::number(PixelsToTwips(outer.x())));
    store->setValue(QStringLiteral("Settings/MainTop"), QString::number(PixelsToTwips(outer.y())));
    store->setValue(QStringLiteral("Settings/MainWidth"),
                    QString::number(PixelsToTwips(outer.width())));
    store->setValue(QStringLiteral("Settings/MainHeight"),
                    QString::number(PixelsToTwips(outer.height())));
    SaveUserSettings(*store);
}

void MainForm::closeEvent(QCloseEvent* event) {
    if (unloaded_ || Unload())
        event->accept();
    else
        event->ignore();
}

bool MainForm::Unload() {
    DesktopState& state = State();
    if (unloaded_) return true;
    if (state.bModified) {
        const Answer answer = CurrentPrompts().Message(
            Translated(QStringLiteral("Voulez-vous enregistrer la scène en cours ?")),
            state.applicationTitle, Buttons::YesNoCancel, Icon::Question);
        if (answer == Answer::Cancel) return false;
        // A save that did not save keeps the window open, and the scene with it.
        if (answer == Answer::Yes && !FileSave()) return false;
    }
    unloaded_ = true;
    timerPers_->Stop();
    timerElevation_->Stop();
    if (!isMinimized()) StoreGeometry();

    // This session's images, then the folders of sessions two or more days old that no
    // running program holds.
    ReleaseSessionFolderLock(state);
    if (!state.sessionImageFolder.isEmpty()) {
        const QFileInfo session(state.sessionImageFolder);
        RemoveSessionImageFolders(session.absolutePath(), session.fileName(),
                                  LocalNow());
    }

    if (state.orvantis && state.orvantis->HasObjects()) {
        state.orvantis->Appli().EndSession(state.lSessionId);
        state.orvantis->ReleaseObjects();
    }
    state.sessionEnded = true;
    selectionImage_ = QImage();
    selectionOutline_ = QImage();
    workSpace_->ClearPicture();
    qobject_cast<PictureBox*>(Widget(QStringLiteral("Preview")))->ClearPicture();
    hooked_ = false;
    return true;
}

} // namespace dovrelia
