// Printing: the current view or the whole file (the estimate's pages, the plan and the
// perspective), each page a picture fitted to the sheet; view pages carry the logo and the
// disclaimer line. The printer object is the window's; the printer set-up chooses where its
// jobs go.
#pragma once

#include "desktop/shell/print_job.h"

#include <QImage>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

namespace dovrelia {

class HtmlLabel;
class DesignSession;
class PictureBox;
class WallViews;
struct DesktopState;

// The line printed under every view, in every language.
extern const char* const kPrintDisclaimer;
// The message after a job written to a PDF file (French keys of the dictionary): the first
// line, the file's path, then the question whether to open its folder.
extern const char* const kPrintedToFileText;
extern const char* const kOpenPrintedFolderText;

// Where the parts of a picture page go, in twips of the printable area.
struct PicturePageLayout {
    bool landscape = false;
    QRectF picture;
    std::optional<QRectF> logo; // none without a logo picture
    double disclaimerLeft = 0;
    double disclaimerTop = 0;
};

// A picture less high than wide prints in landscape.
bool PrintsLandscape(QSizeF picture);

// The page of a picture on the printable area of the orientation PrintsLandscape chose: the
// picture fitted and centred; the logo (an empty size: none) a tenth of the picture's width
// wide at its bottom left corner; the disclaimer line (lineHeight high) from the picture's
// left, 60 twips under the picture when it fits on the page, else ending 60 twips above the
// picture's bottom edge, then 60 twips right of the logo when it would run over it.
PicturePageLayout LayOutPicturePage(QSizeF picture, QSizeF logo, const QRectF& area,
                                    double lineHeight);

// Prints the picture on the printer's current page; with the flag, the logo of RightTopLogo
// (when one is set and loads) and the disclaimer line. A picture that is empty (it could not
// be loaded) leaves its place blank: the page still prints, with the disclaimer at the top.
void PrintPicturePage(PrintJob& printer, const DesktopState& state, const QImage& picture,
                      bool withLogoAndDisclaimer);

// The view mode the step shows: the plan (0) in the room step, the plan or the elevation (2) in
// the placing step, the perspective (4) or the photo view (5) in the perspective step; nothing
// in a step without a view.
std::optional<int32_t> StepViewMode(const DesktopState& state);

// The layer set the step shows its view with ("Normal", "Furniture" or "Pers"); "" in a step
// without a view.
QString StepLayerSet(const DesktopState& state);

// The estimate's printed sheet at a page width: A4 high (297/210 of the width, rounded).
int EstimatePrintPageHeight(int width);
// The scale of the estimate's page images for a work space: half the largest factor the page
// allows, at least 1, or there would be no image at all.
int EstimatePrintScaleFactor(int workSpaceWidth, int workSpaceHeight);

// Shows the view of `mode` with the layer set of the layer sets file and exports it at width x
// height pixels into `path`, for its page to print.
void ExportViewToPrint(DesktopState& state, int32_t mode, const QString& layerSetsFile,
                       const QString& layerSet, const QString& path, int32_t width, int32_t height,
                       int32_t antiAliasing);

// After the whole file: the engine gets back the view mode in force before, and the layer set
// the step shows (none in a step without a view).
void GiveBackPrintedView(DesktopState& state, int32_t modeBefore, const QString& layerSetsFile);

// The message after a job written to a PDF file: its first line, the file's path in native
// separators and the question whether to open its folder, translated.
QString PrintedToFileMessage(DesktopState& state, const QString& written);

// The printing commands of the main window, over its estimate page and its work space (the
// view printed as it shows); the window connects its print menu items and buttons to them.
class Printing : public QObject {
    Q_OBJECT
  public:
    Printing(DesignSession& session, WallViews& walls, HtmlLabel* estimate,
             const PictureBox* workSpace);

    PrintJob& Printer() { return printer_; }

    // The estimate's pages, one portrait sheet each, on the open job (not ended).
    void PrintEstimate();
    // Asks, then prints the estimate, the plan and the perspective exported at width x height
    // pixels, and ends the job.
    void PrintFile(int32_t width, int32_t height);
    // The Click of mnuFilePrint: asks, then prints the view shown (or the estimate).
    void PrintView();
    // The Click of mnuPrinterConfig.
    void SetUpPrinter();

    // The engine's view mode now: the one the step shows, or in a step without a view the one
    // the last view left.
    int32_t ViewModeInForce() const;
    // A step button released: the view mode a step without a view leaves in force is the one
    // of the step left, known while its button is released, before the next step is entered.
    void StepLeft();

  signals:
    // The estimate is about to be printed: its page is to be made from the scene as it is.
    void estimateDue();

  private:
    // Exports the view at the size into the session image folder and prints it.
    void PrintExportedView(int32_t mode, const QString& layerSet, const QString& file,
                           int32_t width, int32_t height, int32_t antiAliasing);
    // The perspective's page: the kitchen from the view's camera, the walls between them
    // hidden when the 3D views hide them, framed on what it shows.
    void PrintPerspective(int32_t width, int32_t height);
    bool Ask(const char* question);
    // Ends the job; a job written to a PDF file is told: the file named, its folder offered.
    void EndDocument();

    DesignSession& session_;
    WallViews& walls_;
    HtmlLabel* estimate_;
    const PictureBox* workSpace_;
    PrintJob printer_;
    int32_t lastViewMode_ = 0;
};

} // namespace dovrelia
