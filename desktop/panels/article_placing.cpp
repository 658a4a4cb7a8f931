/*
 * Lets the user choose an article from a list, see its preview and drag its outline onto the work
 * space, where releasing the button places it in the scene. Choosing a row reads the article's
 * line into DesktopState, and the exports and the placing take it from there, so the row must be
 * read first. The drag is a small state machine in iPreviewDrag: 0 idle, 1 pressed, 2 outline on
 * screen. The outline is painted by inversion, so each change to it erases the old one first.
 * After a drop the view and the selection overlay are exported again and shown.
 */
#include "desktop/panels/article_placing.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/cursors.h"
#include "desktop/panels/panel_host.h"
#include "desktop/panels/room_layout.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

namespace dovrelia {

namespace {

constexpr int32_t kArticlesTable = 3;
constexpr int32_t kBlocksTable = 2;
constexpr int32_t kViewModeReal3D = 4;

// Falls back to 96 when there is no screen or it reports no positive resolution; callers divide by
// the result, so it must not be 0.
double ScreenDpi(bool across) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi =
        screen ? (across ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

// A catalogue text as a 32-bit whole number; one that is not a number counts 0.
int32_t WholeNumber(const QString& text) {
    // Blanks around the number are dropped, so " 600 " gives 600. "60.5", an empty text and a
    // number beyond 32 bits all fail to convert and give 0.
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// An inch has 1440 twips: at 96 dots per inch a pixel is 15 twips, at 120 it is 12.
double ScreenTwipsPerPixelX() {
    return 1440.0 / ScreenDpi(true);
}

double ScreenTwipsPerPixelY() {
    return 1440.0 / ScreenDpi(false);
}

// The comparison is exact: a small letter, a blank or an empty column gives 0.
int32_t HandingType(const QString& letter) {
    if (letter == QLatin1String("G") || letter == QLatin1String("L")) return 1;
    if (letter == QLatin1String("D") || letter == QLatin1String("R")) return 2;
    return 0;
}

// A password that does not decode becomes the empty string, so the caller sees no difference from
// having none.
QString CabinetsPassword(const DesktopState& state) {
    return DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString());
}

// A row holding a single blank counts as no article. The index may be -1, which the list reports
// when no row is current.
bool ArticleListed(int listIndex, int count, const QString& text) {
    return listIndex >= 0 && listIndex < count && text != QLatin1String(" ");
}

void ReadArticleLine(DesktopState& state, int listIndex) {
    auto& catalog = state.orvantis->Catalog();
    QString columns[5];
    for (int column = 1; column <= 5; ++column)
        columns[column - 1] = catalog.TableGetLineInfo(state.lSessionId, kArticlesTable,
                                                       state.lBlockRank, listIndex + 1, column);
    state.strArticleRef = columns[0];
    state.strArticleHanding = columns[1];
    state.strArticleWidth = columns[2];
    state.strArticleDepth = columns[3];
    state.strArticleHeight = columns[4];
    state.lHandingType = HandingType(state.strArticleHanding);
}

// Twips to whole pixels, each direction with its own resolution: 3000 twips at 96 dots per inch
// are 200 pixels.
QSize ScreenPixels(QSize twips) {
    return QSize(RoundToPixel(twips.width() / ScreenTwipsPerPixelX()),
                 RoundToPixel(twips.height() / ScreenTwipsPerPixelY()));
}

// Uses the reference and handing type that ReadArticleLine stored, so call that first.
void ExportArticlePreview(DesktopState& state, const QString& path, QSize pixels) {
    // A failed export must not show the article chosen before.
    QFile::remove(path);
    state.orvantis->Scene().FileExportCatalogImage(
        state.lSessionId, state.strTreeCatalog, state.strArticleRef, state.lHandingType, 1,
        kViewModeReal3D, path, pixels.width(), pixels.height(), QString(), false, 75, 1);
}

// Goes through twips because both rectangles are in twips. With the preview's left edge at 6000,
// the work space's at 1500 and 15 twips per pixel, preview point 0 falls on x = 300. Points left
// of or above the work space come out negative.
QPointF PreviewToWorkSpace(QPointF previewPixels, const QRect& previewTwips,
                           const QRect& workSpaceTwips) {
    const double xTwips = previewPixels.x() * kTwipsPerPixel;
    const double yTwips = previewPixels.y() * kTwipsPerPixel;
    return QPointF((previewTwips.left() - workSpaceTwips.left() + xTwips) / ScreenTwipsPerPixelX(),
                   (previewTwips.top() - workSpaceTwips.top() + yTwips) / ScreenTwipsPerPixelY());
}

// The outline picture is as large as the work space, so its offset is the pointer's distance from
// the middle: x = 500 in a width of 800 gives 100. Painted there, the picture's centre lies under
// the pointer.
void SetOutlineOffset(DesktopState& state, QPointF at) {
    state.outlineOffsetX = float(at.x() - state.iWorkSpaceWidth / 2.0);
    state.outlineOffsetY = float(at.y() - state.iWorkSpaceHeight / 2.0);
}

// Degrees, not wrapped: from 180, four clockwise turns give 0 and a fifth gives -45.
int32_t TurnedAngle(int32_t angle, bool clockwise) {
    return angle + (clockwise ? -45 : 45);
}

// Draws the article at its own dimensions and the current outlineAngle, in a picture the size of
// the work space, which SetOutlineOffset relies on.
void ExportArticleOutline(DesktopState& state, const QString& path) {
    if (state.strArticleRef.isEmpty()) return;
    QFile::remove(path);
    state.orvantis->Scene().FileExportCatalogOutlineImage(
        state.lSessionId, state.strTreeCatalog, state.strArticleRef, state.lHandingType,
        WholeNumber(state.strArticleWidth), WholeNumber(state.strArticleDepth),
        WholeNumber(state.strArticleHeight), state.outlineAngle, 0, path, state.iWorkSpaceWidth,
        state.iWorkSpaceHeight);
}

// The edges count as outside: in a width of 800, x from 1 to 799 is accepted.
bool DropsOnWorkSpace(const DesktopState& state, QPoint drop) {
    return drop.x() > 0 && drop.x() < state.iWorkSpaceWidth && drop.y() > 0 &&
           drop.y() < state.iWorkSpaceHeight;
}

// The result is not success: it tells the caller whether the list of linear articles has to be
// read again. Without an article reference it answers false and places no object.
bool PlaceArticle(DesktopState& state, int px, int py, bool ctrl) {
    auto& scene = state.orvantis->Scene();
    auto& catalog = state.orvantis->Catalog();
    const int32_t sid = state.lSessionId;
    // Columns 5 and 6 of the block's own line hold the altitude type and the altitude; text that
    // is no number counts 0.
    const int32_t altitudeType =
        WholeNumber(catalog.TableGetLineInfo(sid, kBlocksTable, 0, state.lBlockRank, 5));
    const int32_t altitude =
        WholeNumber(catalog.TableGetLineInfo(sid, kBlocksTable, 0, state.lBlockRank, 6));
    // Percussion is on (-1) unless Ctrl was held at the release.
    const int32_t percussion = ctrl ? 0 : -1;
    const QString finish = QString::number(state.lWorktopFinish);
    // Comes before the test for an article, so it also runs when none is chosen.
    if (state.lViewKind == 0 && state.bElevation)
        scene.EditPlaceLinearObject(sid, state.strWorktopsCatalog, state.strWorktopReference,
                                    finish, 0);
    if (state.strArticleRef.isEmpty()) return false;
    const int32_t id = scene.EditPlaceObjectPixel(
        sid, state.strTreeCatalog, state.strArticleRef, state.lHandingType,
        WholeNumber(state.strArticleWidth), WholeNumber(state.strArticleDepth),
        WholeNumber(state.strArticleHeight), state.iWorkSpaceWidth, state.iWorkSpaceHeight, px, py,
        altitude, altitudeType, state.outlineAngle, 0, percussion, 0);
    // A negative id is the failure answer; 0 is a valid object. The linear call after it runs
    // either way.
    if (id >= 0) DressPlacedObject(state, id);
    scene.EditPlaceLinearObject(sid, state.strWorktopsCatalog, state.strWorktopReference, finish,
                                1);
    return state.lStep == 2 && state.bElevation;
}

// Gives a new object the colours and worktop finish chosen in the state. The type decides doors,
// windows and walls, the family code decides floors and worktops, and both tests are made for each
// object.
void DressPlacedObject(DesktopState& state, int32_t id) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const int32_t type = WholeNumber(scene.ObjectGetInfo(sid, id, kInfoType));
    if (type == kTypeDoor || type == kTypeWindow) {
        const QString colour = ColourToCode(state.lColourApertures);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture1);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture2);
    } else if (type == kTypeWall) {
        scene.ObjectSetInfo(sid, id, ColourToCode(state.lColourWalls), kInfoTexture2);
    }
    const QString family = scene.ObjectGetInfo(sid, id, kInfoFamilyCode);
    if (family == QLatin1String("SOL")) {
        const QString colour = ColourToCode(state.lColourFloor);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture1);
        scene.ObjectSetInfo(sid, id, colour, kInfoTexture2);
    }
    // An object without a family is no worktop, whatever the worktop family says.
    const QString& worktops = state.strWorktopFamilyCode;
    if (worktops.isEmpty()) return;
    if (family == worktops)
        scene.ObjectModifyFinishesConfig(sid, id, 1, state.lWorktopFinish, kTrue);
    // Counts components at all levels, so worktops nested inside the object get the finish too. A
    // failed count of 0 or -1 leaves the loop without a pass.
    const int32_t children = scene.ObjectGetChildrenNb(sid, id, kTrue);
    for (int32_t rank = 1; rank <= children; ++rank) {
        const int32_t child = scene.ObjectGetChildId(sid, id, rank, kTrue);
        if (scene.ObjectGetInfo(sid, child, kInfoFamilyCode) == worktops)
            scene.ObjectModifyFinishesConfig(sid, child, 1, state.lWorktopFinish, kTrue);
    }
}

// The plan gets anti-aliasing 2 only with the elevation shown in step 2, otherwise 1. For a view
// kind other than 0 and 4 the file name stays empty, and RefreshAfterDrop then exports no view.
DropView ViewAfterDrop(const DesktopState& state) {
    if (state.lViewKind == 0)
        return {QStringLiteral("PLAN.BMP"), state.bElevation && state.lStep == 2 ? 2 : 1};
    if (state.lViewKind == 4) return {QStringLiteral("PERS.JPG"), 2};
    return {};
}

// Removing the old file first makes a failed export show up as a missing picture, which
// RefreshAfterDrop tests for.
void ExportDropView(DesktopState& state, const QString& path, int antiAliasing) {
    QFile::remove(path);
    state.orvantis->Scene().FileExportImage(state.lSessionId, path, state.iWorkSpaceWidth,
                                            state.iWorkSpaceHeight, QString(), false, 75,
                                            antiAliasing);
}

void ExportSelectionOverlay(DesktopState& state, const QString& path) {
    QFile::remove(path);
    state.orvantis->Scene().FileExportSelectionImage(state.lSessionId, path, state.iWorkSpaceWidth,
                                                     state.iWorkSpaceHeight);
}

ArticlePlacing::ArticlePlacing(DesignSession& session, SelectionOverlays& overlays,
                               WindowControls& window, PictureBox* preview, QListWidget* articles,
                               PictureBox* workSpace)
    : session_(session), overlays_(overlays), window_(window), preview_(preview),
      articles_(articles), workSpace_(workSpace), state_(session.State()) {
    preview->setToolTip(QStringLiteral("Enfin, pour poser l'article choisi, enfoncez le bouton "
                                       "gauche de la souris, glissez et relâchez."));
    preview->setCursor(MakePanelCursor(state_, PanelCursor::OpenHand));
    // Escape reaches the preview that the drag's press gave the focus.
    preview->setFocusPolicy(Qt::ClickFocus);
    // No article is chosen yet; ArticleClick enables the preview, and PreviewMouseDown starts no
    // drag while it is disabled.
    preview->setEnabled(false);
    preview->installEventFilter(this);
    workSpace->setAcceptDrops(true);
    workSpace->installEventFilter(this);

    connect(Articles(), &QListWidget::currentRowChanged, this,
            [this](int row) { ArticleClick(row); });
    connect(preview, &PictureBox::MouseDown, this, &ArticlePlacing::PreviewMouseDown);
    connect(preview, &PictureBox::MouseMove, this, &ArticlePlacing::PreviewMouseMove);
    connect(preview, &PictureBox::MouseUp, this, &ArticlePlacing::PreviewMouseUp);
    connect(preview, &PictureBox::DoubleClicked, this, &ArticlePlacing::PreviewDoubleClick);
}

// Watches two widgets: key presses on the preview are looked at and still passed on, while drag
// events on the work space are consumed. DragEnter has to be accepted, or Qt would deliver no
// Drop.
bool ArticlePlacing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Preview() && event->type() == QEvent::KeyPress) {
        PreviewKeyPress(static_cast<QKeyEvent*>(event)->key());
    } else if (watched == workSpace_) {
        if (event->type() == QEvent::DragEnter) {
            static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            WorkSpaceDragDrop();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ArticlePlacing::ArticleClick(int listIndex) {
    PictureBox* preview = Preview();
    QListWidget* articles = Articles();
    const int count = articles->count();
    // The text is fetched only for a row in range, since item() answers null for any other.
    if (!ArticleListed(listIndex, count,
                       listIndex >= 0 && listIndex < count ? articles->item(listIndex)->text()
                                                           : QString())) {
        preview->ClearPicture();
        preview->setEnabled(false);
        return;
    }
    ReadArticleLine(state_, listIndex);
    const QString path = session_.ImageFile(QStringLiteral("PREVIEW.JPG"));
    ExportArticlePreview(state_, path, ScreenPixels(window_.PreviewTwips().size()));
    // Enabled before the picture is loaded and whatever comes of it: an article without a preview
    // picture can still be dragged.
    preview->setEnabled(true);
    if (!preview->LoadPicture(path)) preview->ClearPicture();
}

QPointF ArticlePlacing::ToWorkSpace(QPointF previewPixels) const {
    return PreviewToWorkSpace(previewPixels, window_.PreviewTwips(), window_.WorkSpaceTwips());
}

// Inverting twice at the same place restores what was below, so the same call shows and erases.
// Between the two, neither the offset nor the picture may change, or traces stay on the work
// space.
void ArticlePlacing::PaintOutline() {
    workSpace_->PaintPicture(overlays_.SelectionOutline(),
                             RoundToPixel(double(state_.outlineOffsetX)),
                             RoundToPixel(double(state_.outlineOffsetY)), RasterOp::SourceInvert);
}

void ArticlePlacing::SetOffset(QPointF at) {
    SetOutlineOffset(state_, at);
}

void ArticlePlacing::ExportOutline() {
    const QString path = session_.ImageFile(QStringLiteral("DDOUTLINE.BMP"));
    ExportArticleOutline(state_, path);
    // A picture that is not there paints nothing.
    const QImage outline(path);
    overlays_.SelectionOutline() =
        outline.isNull() ? QImage() : outline.convertToFormat(QImage::Format_RGB32);
}

void ArticlePlacing::PreviewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                      QPointF) {
    if (button == Qt::LeftButton) {
        if (!Preview()->isEnabled()) return;
        const QCursor closed = MakePanelCursor(state_, PanelCursor::ClosedHand);
        window_.SetWindowCursor(closed);
        Preview()->setCursor(closed);
        // Pressed, but nothing painted yet: the outline appears with the first move, which sets 2.
        state_.iPreviewDrag = 1;
        state_.outlineAngle = 180;
    } else if (button == Qt::RightButton && state_.iPreviewDrag == 2) {
        Turn(!(modifiers & Qt::ShiftModifier));
    }
}

// The old outline is erased before ExportOutline replaces its picture; afterwards it could no
// longer be removed. The flag set at the end lets PreviewDoubleClick repeat the turn until the
// left button is released.
void ArticlePlacing::Turn(bool clockwise) {
    PaintOutline();
    state_.outlineAngle = TurnedAngle(state_.outlineAngle, clockwise);
    state_.iLastTurnDirection = clockwise ? -1 : 0;
    ExportOutline();
    PaintOutline();
    state_.iTurnFlag = -1;
}

// The first move sets the offset and exports the outline before painting it. Later moves only
// erase, shift and paint again, because the picture itself stays the same.
void ArticlePlacing::PreviewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF at) {
    if (!(buttons & Qt::LeftButton)) return;
    if (state_.iPreviewDrag == 1) {
        SetOffset(ToWorkSpace(at));
        state_.outlineAngle = 180;
        state_.iPreviewDrag = 2;
        ExportOutline();
        PaintOutline();
    } else if (state_.iPreviewDrag == 2) {
        PaintOutline();
        SetOffset(ToWorkSpace(at));
        PaintOutline();
    }
}

// Qt reports the second of two quick presses as a double click, so this turns once more in the
// last direction. Without a turn earlier in the same drag it does nothing.
void ArticlePlacing::PreviewDoubleClick() {
    if (state_.iTurnFlag != -1 || state_.iPreviewDrag != 2) return;
    PaintOutline();
    state_.outlineAngle = TurnedAngle(state_.outlineAngle, state_.iLastTurnDirection == -1);
    ExportOutline();
    PaintOutline();
}

void ArticlePlacing::EndDragPointers() {
    window_.UnsetWindowCursor();
    Preview()->setCursor(MakePanelCursor(state_, PanelCursor::OpenHand));
}

// Erases the outline and returns to 0, so the release that follows places nothing.
void ArticlePlacing::PreviewKeyPress(int key) {
    if (key != Qt::Key_Escape || state_.iPreviewDrag != 2) return;
    PaintOutline();
    state_.iPreviewDrag = 0;
    EndDragPointers();
}

void ArticlePlacing::PreviewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                    QPointF at) {
    if (button == Qt::LeftButton) {
        if (state_.iPreviewDrag == 1 || state_.iPreviewDrag == 2) {
            EndDragPointers();
            const QPoint drop = RoundToPixel(ToWorkSpace(at));
            // Inside the work space the outline is left to RefreshAfterDrop, where the new view
            // covers it; outside it is erased here.
            if (DropsOnWorkSpace(state_, drop)) {
                Place(drop.x(), drop.y(), modifiers & Qt::ControlModifier);
            } else if (state_.iPreviewDrag == 2) {
                PaintOutline();
            }
            // Reset only after Place, because RefreshAfterDrop still reads 2 to know that an
            // outline is on screen.
            state_.iPreviewDrag = 0;
        }
        state_.iTurnFlag = 0;
    }
    emit attributesOutdated();
}

// The refresh runs whatever PlaceArticle answers, as the linear call may have changed the scene
// even when no article was placed.
void ArticlePlacing::Place(int px, int py, bool ctrl) {
    if (PlaceArticle(state_, px, py, ctrl))
        emit linearArticlesOutdated(state_.strCabinetsCatalog, CabinetsPassword(state_));
    RefreshAfterDrop();
}

void ArticlePlacing::RefreshAfterDrop() {
    const DropView drop = ViewAfterDrop(state_);
    PictureBox* workSpace = workSpace_;
    bool viewShown = false;
    if (!drop.file.isEmpty()) {
        const QString path = session_.ImageFile(drop.file);
        ExportDropView(state_, path, drop.antiAliasing);
        const QImage view(path);
        // When the export gave no picture the old view stays, and viewShown remains false so that
        // the outline is erased below.
        if (!view.isNull()) workSpace->SetPicture(view);
        viewShown = !view.isNull();
    }
    // No new view came to cover the outline: it is taken away as a release outside would.
    if (!viewShown && state_.iPreviewDrag == 2) PaintOutline();
    const QString overlayPath = session_.ImageFile(QStringLiteral("SELIMAGE.BMP"));
    ExportSelectionOverlay(state_, overlayPath);
    const QImage overlay(overlayPath);
    overlays_.SelectionImage() =
        overlay.isNull() ? QImage() : overlay.convertToFormat(QImage::Format_RGB32);
    // Painted after the view, since SetPicture would otherwise replace it. An empty overlay paints
    // nothing.
    workSpace->PaintPicture(overlays_.SelectionImage(), 0, 0, RasterOp::SourceInvert);
    // The scene changed (or may have): closing asks to save it.
    state_.bModified = kTrue;
}

// Answers drops that arrive as Qt drag events and places nothing; articles are placed from
// PreviewMouseUp.
void ArticlePlacing::WorkSpaceDragDrop() {
    QApplication::beep();
}

} // namespace dovrelia
