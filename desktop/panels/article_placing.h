// The last stage of placing a catalogue article: a click on a line of the articles list shows
// the article in the preview; a left drag from the preview shows the article's plan outline on
// the work space under the mouse (the right button turns it by 45 degrees) and the release over
// the work space places it in the scene, dressed in the room colours or the worktop finish.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>


class QListWidget;

namespace dovrelia {

class DesignSession;
class PictureBox;
class SelectionOverlays;
class WindowControls;
struct DesktopState;

// The screen's twips per pixel across and down (15 at 96 dots an inch).
double ScreenTwipsPerPixelX();
double ScreenTwipsPerPixelY();

// The handing type of a handing letter: 1 for "G" or "L", 2 for "D" or "R", else 0.
int32_t HandingType(const QString& letter);

// The password that opens the cabinets catalogue, from its stored form.
QString CabinetsPassword(const DesktopState& state);

// Whether a line of the articles list (`count` lines) names an article: a line in the list that
// is not the blank separator " ".
bool ArticleListed(int listIndex, int count, const QString& text);

// Reads the chosen line (0-based) of the state's block in the articles table into the state's
// article: its reference, handing, width, depth and height, and the handing type.
void ReadArticleLine(DesktopState& state, int listIndex);

// The size in pixels of a control of that twips size at the screen's resolution.
QSize ScreenPixels(QSize twips);

// Exports the state's article, as the real 3D view shows it, into `path` at that size; the file
// is removed first so that a failed export does not show the article chosen before.
void ExportArticlePreview(DesktopState& state, const QString& path, QSize pixels);

// A preview position (pixels) in work-space pixels, unrounded, from the twips rectangles of the
// preview and of the work space.
QPointF PreviewToWorkSpace(QPointF previewPixels, const QRect& previewTwips,
                           const QRect& workSpaceTwips);

// Puts the outline's offset, from the work space's centre, at that work-space position.
void SetOutlineOffset(DesktopState& state, QPointF workSpacePixels);

// The outline's angle after a turn of 45 degrees: clockwise takes 45 away.
int32_t TurnedAngle(int32_t angle, bool clockwise);

// Exports the outline of the state's article at its angle into `path`, at the work space's
// size, the file removed first; without an article, nothing is exported.
void ExportArticleOutline(DesktopState& state, const QString& path);

// Whether a release at that work-space pixel drops on the work space (its edges excluded).
bool DropsOnWorkSpace(const DesktopState& state, QPoint drop);

// Places the state's article at that work-space pixel (with Ctrl, without collision: percussion
// 0), its altitude from its block's line; in the elevation the worktops are taken away first,
// and the worktops are laid again afterwards. The placed object is dressed. Answers whether the
// linear articles are to be laid again (an article placed in the elevation of the placing
// step).
bool PlaceArticle(DesktopState& state, int px, int py, bool ctrl);

// Dresses a placed object: doors and windows in the apertures colour, walls in the walls colour,
// the floor in the floor colour, and the object and its children of the worktop family in the
// worktop finish.
void DressPlacedObject(DesktopState& state, int32_t id);

// The view to export after a drop: the plan (its anti-aliasing 2 in the elevation of the placing
// step, else 1) or the perspective (2); an empty file in any other view.
struct DropView {
    QString file;
    int antiAliasing = 2;
};
DropView ViewAfterDrop(const DesktopState& state);

// Exports the view after a drop into `path`, at the work space's size, the file removed first.
void ExportDropView(DesktopState& state, const QString& path, int antiAliasing);

// Exports the selection overlay into `path`, at the work space's size, the file removed first.
void ExportSelectionOverlay(DesktopState& state, const QString& path);

// The preview and the drop of the articles list: a thin binder of the functions above, over
// the window's preview box and articles list, and its work space, where the outline is drawn
// and the article dropped.
class ArticlePlacing : public QObject {
    Q_OBJECT
  public:
    ArticlePlacing(DesignSession& session, SelectionOverlays& overlays, WindowControls& window,
                   PictureBox* preview, QListWidget* articles, PictureBox* workSpace);

    // The Click of Articles: the line of that index chosen (below 0: none).
    void ArticleClick(int listIndex);
    // The preview's mouse, positions in the preview's pixels.
    void PreviewMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at);
    void PreviewMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF at);
    void PreviewMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF at);
    void PreviewDoubleClick();
    void PreviewKeyPress(int key);
    // Something dropped on the work space by the platform's own drag and drop.
    void WorkSpaceDragDrop();

    // A preview position (pixels) in work-space pixels, unrounded.
    QPointF ToWorkSpace(QPointF previewPixels) const;

  signals:
    // A drop ended: what the attribute panels show of the selection is out of date.
    void attributesOutdated();
    // An article was placed: the linear articles along the cabinets of that catalogue are to
    // be laid again.
    void linearArticlesOutdated(const QString& catalog, const QString& password);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PictureBox* Preview() const { return preview_; }
    QListWidget* Articles() const { return articles_; }
    // Paints the outline picture at the outline offset (painting it again removes it).
    void PaintOutline();
    void SetOffset(QPointF workSpacePixels);
    // Exports the outline at the current angle (when an article is chosen) and loads it.
    void ExportOutline();
    void Turn(bool clockwise);
    void EndDragPointers();
    void Place(int px, int py, bool ctrl);
    void RefreshAfterDrop();

    DesignSession& session_;
    SelectionOverlays& overlays_;
    WindowControls& window_;
    PictureBox* preview_;
    QListWidget* articles_;
    PictureBox* workSpace_;
    DesktopState& state_;
};

} // namespace dovrelia
