// The last stage of placing a catalogue article: a click on a line of the articles list shows
// the article in the preview; a left drag from the preview shows the article's plan outline on
// the work space under the mouse (the right button turns it by 45 degrees) and the release over
// the work space places it in the scene, dressed in the room colours or the worktop finish.
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>

class QListWidget;

namespace dovrelia {

class PanelHost;
class PictureBox;
struct DesktopState;

// The window's commands the panels call, replaceable so that a test sees them run.
struct WindowCalls {
    std::function<void()> attributsRefresh;
    std::function<void(const QString& catalog, const QString& password)> generateLinearArticles;
    std::function<void()> workSpaceRefresh;
    std::function<void()> showPlanStep;
    std::function<void()> showElevationStep;
    std::function<void(int step)> pressStep;

    static WindowCalls Of(PanelHost& window);
};

// The screen's twips per pixel across and down (15 at 96 dots an inch).
double ScreenTwipsPerPixelX();
double ScreenTwipsPerPixelY();

// The handing type of a handing letter: 1 for "G" or "L", 2 for "D" or "R", else 0.
int32_t HandingType(const QString& letter);

// The password that opens the cabinets catalogue, from its stored form.
QString CabinetsPassword(const DesktopState& state);

class ArticlePlacing : public QObject {
    Q_OBJECT
  public:
    explicit ArticlePlacing(PanelHost& window);

    WindowCalls& Calls() { return calls_; }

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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PictureBox* Preview() const;
    QListWidget* Articles() const;
    // Paints the outline picture at the outline offset (painting it again removes it).
    void PaintOutline();
    void SetOffset(QPointF workSpacePixels);
    // Exports the outline at the current angle (when an article is chosen) and loads it.
    void ExportOutline();
    void Turn(bool clockwise);
    void EndDragPointers();
    void Place(int px, int py, bool ctrl);
    void DressPlacedObject(int32_t id);
    void RefreshAfterDrop();

    PanelHost& window_;
    DesktopState& state_;
    WindowCalls calls_;
};

} // namespace dovrelia
