// A picture box of the forms: it holds one picture (the view the engine exported, an article's
// preview) and paints it; the program draws its transient feedback straight onto that picture
// with self-cancelling operations, and the mouse reaches the program as signals in pixels.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QWidget>

namespace dovrelia {

// The nearest whole pixel, halves to even (2.5 gives 2, 3.5 gives 4, -0.5 gives 0), whatever
// the floating-point environment: every position drawn on a picture box goes through it, so a
// shape drawn again at the same fractional place lands on the same pixels.
int RoundToPixel(double value);
QPoint RoundToPixel(QPointF point);

// How a picture is painted onto the held one: a plain copy (SRCCOPY), or source XOR
// destination (SRCINVERT), which painting the same picture again at the same place undoes.
enum class RasterOp { SourceCopy, SourceInvert };

class PictureBox : public QWidget {
    Q_OBJECT
  public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Loads a BMP or JPEG file as the held picture. A file that cannot be read leaves a blank
    // (white) picture of the box's size, and the answer is false.
    bool LoadPicture(const QString& file);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    // No picture: the box shows its background only.
    void ClearPicture();

    // Paints `source` whole onto the held picture with its top-left corner at (x, y).
    void PaintPicture(const QImage& source, int x, int y, RasterOp op);
    // The outline of the box from a to b, both corners' rows and columns included, in black
    // with a dotted pen mixed NOT-XOR (draw mode 10): drawing it again restores the pixels.
    void DrawDottedBox(QPointF a, QPointF b);
    // A plain fill (draw mode 13) of the box from a to b, both corners' rows and columns
    // included; its alpha is ignored.
    void FillBox(QPointF a, QPointF b, QRgb colour);

    // While panning, the picture is shown shifted by `offset`, what it uncovers in the
    // background colour; the held picture itself does not move. {0, 0} ends it.
    void SetPanOffset(QPoint offset);
    QPoint PanOffset() const { return panOffset_; }

  signals:
    // Positions are in the box's own pixels. A double click comes in place of the second
    // press: down, up, double click, up.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF position);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF position);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF position);
    // A left press and release on the box, not the release of a double click.
    void Clicked();
    void DoubleClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // The held picture to draw on: a blank one of the box's size when there is none.
    QImage& Canvas();
    QImage BlankPicture() const;

    QImage picture_;
    QPoint panOffset_;
    bool leftPressed_ = false; // a left press that a release turns into a click
};

} // namespace dovrelia
