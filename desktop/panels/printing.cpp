#include "desktop/panels/printing.h"
#include "desktop/shell/regular_file.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/kitchen_in_3d_view.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/translation.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>
#include <QtMath>

namespace dovrelia {

const char* const kPrintDisclaimer =
    "A terv árajánlat adására készült, kivitelezésre nem használható.";
const char* const kPrintedToFileText = "Le document imprimé a été enregistré dans le fichier PDF :";
const char* const kOpenPrintedFolderText = "Voulez-vous ouvrir le dossier qui le contient ?";

namespace {

// The gap between the picture and the disclaimer line.
constexpr double kDisclaimerGap = 60;

// The logo of RightTopLogo; empty when none is set or it does not load (one warning line).
QImage LoadLogo(const DesktopState& state) {
    const QString name = SettingsFile::Of(state).Text("Application", "RightTopLogo", QString(), 63);
    return LoadSettingsPicture(state, QStringLiteral("RightTopLogo"), name).toImage();
}

} // namespace

bool PrintsLandscape(QSizeF picture) {
    return picture.height() < picture.width();
}

PicturePageLayout LayOutPicturePage(QSizeF picture, QSizeF logo, const QRectF& area,
                                    double lineHeight) {
    PicturePageLayout page;
    page.landscape = PrintsLandscape(picture);
    const double W = area.width();
    const double H = area.height();
    if (picture.width() <= 0 || picture.height() <= 0 || W <= 0 || H <= 0) {
        // Nothing to fit: the disclaimer starts the page.
        page.picture = QRectF(area.topLeft(), QSizeF());
        page.disclaimerLeft = area.left();
        page.disclaimerTop = area.top();
        return page;
    }
    const double q = picture.height() / picture.width();
    if (H / W > q) {
        const double height = W * q;
        page.picture = QRectF(area.left(), area.top() + (H - height) / 2, W, height);
    } else {
        const double width = H / q;
        page.picture = QRectF(area.left() + (W - width) / 2, area.top(), width, H);
    }
    if (logo.width() > 0 && logo.height() > 0) {
        const double width = page.picture.width() / 10;
        const double L = width * logo.height() / logo.width();
        page.logo = QRectF(page.picture.left(), page.picture.bottom() - L, width, L);
    }
    const double under = page.picture.bottom() + kDisclaimerGap;
    page.disclaimerTop = under + lineHeight <= area.bottom()
                             ? under
                             : page.picture.bottom() - kDisclaimerGap - lineHeight;
    page.disclaimerLeft = page.picture.left();
    // Inside the picture the line would be printed over the logo, both unreadable: it starts
    // past the logo.
    if (page.logo && page.disclaimerTop < page.logo->bottom() &&
        page.disclaimerTop + lineHeight > page.logo->top())
        page.disclaimerLeft = page.logo->right() + kDisclaimerGap;
    return page;
}

void PrintPicturePage(PrintJob& printer, const DesktopState& state, const QImage& picture,
                      bool withLogoAndDisclaimer) {
    printer.SetOrientation(PrintsLandscape(picture.size()) ? PrintJob::kLandscape
                                                           : PrintJob::kPortrait);
    const QRectF area(printer.ScaleLeft(), printer.ScaleTop(), printer.ScaleWidth(),
                      printer.ScaleHeight());
    const QImage logo = withLogoAndDisclaimer && !picture.isNull() ? LoadLogo(state) : QImage();
    const PicturePageLayout page =
        LayOutPicturePage(picture.size(), logo.size(), area, printer.LineHeight());
    printer.PaintPicture(picture, page.picture);
    if (!withLogoAndDisclaimer) return;
    if (page.logo) printer.PaintPicture(logo, *page.logo);
    printer.SetCurrentPosition(QPointF(page.disclaimerLeft, page.disclaimerTop));
    printer.Print(QString::fromUtf8(kPrintDisclaimer));
}

std::optional<int32_t> StepViewMode(const DesktopState& state) {
    switch (state.lStep) {
    case 0:
        return 0;
    case 2:
        return state.bElevation ? 2 : 0;
    case 3:
        return state.bPhotoView ? 5 : 4;
    default:
        return std::nullopt;
    }
}

QString StepLayerSet(const DesktopState& state) {
    switch (state.lStep) {
    case 0:
        return QStringLiteral("Normal");
    case 2:
        return state.bElevation ? QStringLiteral("Pers") : QStringLiteral("Furniture");
    case 3:
        return QStringLiteral("Pers");
    default:
        return QString();
    }
}

int EstimatePrintPageHeight(int width) {
    return qRound(width * 297.0 / 210.0);
}

int EstimatePrintScaleFactor(int workSpaceWidth, int workSpaceHeight) {
    // Half the largest factor keeps the page images small enough.
    return qMax(1, HtmlLabel::GetMaxPrintScaleFactor(workSpaceWidth, workSpaceHeight) / 2);
}

void ExportViewToPrint(DesktopState& state, int32_t mode, const QString& layerSetsFile,
                       const QString& layerSet, const QString& path, int32_t width, int32_t height,
                       int32_t antiAliasing) {
    auto& scene = state.orvantis->Scene();
    scene.ViewSetMode(state.lSessionId, mode);
    scene.LayersSetLoad(state.lSessionId, layerSetsFile, layerSet);
    scene.FileExportImage(state.lSessionId, path, width, height, QString(), false, 75,
                          antiAliasing);
}

void GiveBackPrintedView(DesktopState& state, int32_t modeBefore, const QString& layerSetsFile) {
    auto& scene = state.orvantis->Scene();
    scene.ViewSetMode(state.lSessionId, modeBefore);
    const QString layerSet = StepLayerSet(state);
    if (!layerSet.isEmpty()) scene.LayersSetLoad(state.lSessionId, layerSetsFile, layerSet);
}

QString PrintedToFileMessage(DesktopState& state, const QString& written) {
    return Translate(state, QString::fromUtf8(kPrintedToFileText)) + QStringLiteral("\n") +
           QDir::toNativeSeparators(written) + QStringLiteral("\n\n") +
           Translate(state, QString::fromUtf8(kOpenPrintedFolderText));
}

Printing::Printing(DesignSession& session, WallViews& walls, HtmlLabel* estimate,
                   const PictureBox* workSpace)
    : session_(session), walls_(walls), estimate_(estimate), workSpace_(workSpace) {}

void Printing::StepLeft() {
    lastViewMode_ = ViewModeInForce();
}

int32_t Printing::ViewModeInForce() const {
    return StepViewMode(session_.State()).value_or(lastViewMode_);
}

bool Printing::Ask(const char* question) {
    DesktopState& state = session_.State();
    const Answer answer =
        CurrentPrompts().Message(Translate(state, QString::fromUtf8(question)),
                                 state.applicationTitle, Buttons::YesNo, Icon::Question);
    if (answer == Answer::Yes) return true;
    printer_.KillDoc();
    return false;
}

void Printing::PrintEstimate() {
    const DesktopState& state = session_.State();
    HtmlLabel& estimate = *estimate_;
    printer_.SetOrientation(PrintJob::kPortrait);
    estimate.SetPrintingMode(true);
    const int width = state.iWorkSpaceWidth;
    estimate.SetPageWidth(width);
    estimate.SetPageHeight(EstimatePrintPageHeight(width));
    estimate.SetPrintScaleFactor(
        EstimatePrintScaleFactor(state.iWorkSpaceWidth, state.iWorkSpaceHeight));
    const int pages = estimate.PageCount();
    for (int p = 1; p <= pages; ++p) {
        PrintPicturePage(printer_, state, estimate.GetPageImage(p), false);
        if (p < pages) printer_.NewPage();
    }
    estimate.SetPrintingMode(false);
}

void Printing::PrintView() {
    if (!Ask("Imprimer la vue en cours ?")) return;
    if (!workSpace_->isHidden())
        PrintPicturePage(printer_, session_.State(), workSpace_->Picture(), true);
    else
        PrintEstimate();
    EndDocument();
}

void Printing::PrintExportedView(int32_t mode, const QString& layerSet, const QString& file,
                                 int32_t width, int32_t height, int32_t antiAliasing) {
    DesktopState& state = session_.State();
    const QString path = session_.ImageFile(file);
    ExportViewToPrint(state, mode, session_.LayerSetsFile(), layerSet, path, width, height,
                      antiAliasing);
    // Whatever the export answered: a file that does not load leaves the page blank.
    const QImage picture = ReadImageFile(path);
    if (picture.isNull())
        qWarning("The view %s cannot be loaded; its page prints without it", qUtf8Printable(path));
    PrintPicturePage(printer_, state, picture, true);
}

void Printing::PrintPerspective(int32_t width, int32_t height) {
    DesktopState& state = session_.State();
    auto& scene = state.orvantis->Scene();
    const QString path = session_.ImageFile(QStringLiteral("PERS.JPG"));
    scene.ViewSetMode(state.lSessionId, 4);
    scene.LayersSetLoad(state.lSessionId, session_.LayerSetsFile(), QStringLiteral("Pers"));
    // The page shows the kitchen as the 3D view would from the same camera, whatever step it
    // is printed from: the walls between the camera and the room go with what stands against
    // them (a project just reopened, or printed from the plan, still had them all solid, and
    // the page showed a blank wall), and the picture is framed on what is left.
    const bool hide = state.bHideBackwardWalls;
    if (hide) walls_.HideFacingWalls();
    // The zoom window on all the objects shown.
    FramePerspectiveOnKitchen(state, hide ? std::function<void()>([this] { walls_.HideFacingWalls(); })
                                          : std::function<void()>());
    scene.FileExportImage(state.lSessionId, path, width, height, QString(), false, 75, 2);
    // Outside the 3D step the walls are all solid, as the other steps show them.
    if (hide && state.lStep != 3) walls_.ShowAllWalls();
    QImage picture;
    if (!picture.load(path))
        qWarning("The view %s cannot be loaded; its page prints without it", qUtf8Printable(path));
    PrintPicturePage(printer_, state, picture, true);
}

void Printing::PrintFile(int32_t width, int32_t height) {
    if (!Ask("Imprimer tout le dossier ?")) return;
    DesktopState& state = session_.State();
    const int32_t modeBefore = ViewModeInForce();
    emit estimateDue();
    PrintEstimate();
    printer_.NewPage();
    // The plan shows every unit, as the plan step does: printed from the 3D view, the walls it
    // hides between the camera and the room, with what stands against them, left their runs
    // drawn as bare outlines on the plan's page. The perspective's page hides them again.
    if (state.lStep == 3 && state.bHideBackwardWalls) walls_.ShowAllWalls();
    PrintExportedView(0, QStringLiteral("Furniture"), QStringLiteral("PLAN.BMP"), width, height, 1);
    printer_.NewPage();
    PrintPerspective(width, height);

    // The engine gets back the view it showed, and the layers the step shows it with.
    GiveBackPrintedView(state, modeBefore, session_.LayerSetsFile());
    EndDocument();
}

void Printing::EndDocument() {
    const QString written = printer_.EndDoc();
    if (written.isEmpty()) return;
    DesktopState& state = session_.State();
    const QString text = PrintedToFileMessage(state, written);
    if (CurrentPrompts().Message(text, state.applicationTitle, Buttons::YesNo, Icon::Information) ==
        Answer::Yes)
        CurrentPrompts().OpenFolder(QFileInfo(written).absolutePath());
}

void Printing::SetUpPrinter() {
    DesktopState& state = session_.State();
    if (CurrentPrompts().SetUpPrinter(
            Translate(state, QStringLiteral("Configuration de l'imprimante"))))
        printer_.UseChosenPrinter();
}

} // namespace dovrelia
