#include "desktop/shell/picture_box.h"
#include "desktop/shell/regular_file.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace dovrelia {

int RoundToPixel(double value) {
    if (std::isnan(value)) return 0;
    const double v = std::clamp(value, double(INT_MIN), double(INT_MAX));
    const double below = std::floor(v);
    const double fraction = v - below;
    double whole = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0)) whole = below + 1.0;
    return static_cast<int>(std::min(whole, double(INT_MAX)));
}

QPoint RoundToPixel(QPointF point) {
    return QPoint(RoundToPixel(point.x()), RoundToPixel(point.y()));
}

namespace {

// The rectangle whose corners are the two points, both included.
QRect InclusiveBox(QPointF a, QPointF b) {
    const QPoint p = RoundToPixel(a);
    const QPoint q = RoundToPixel(b);
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
}

} // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    // A box with nothing loaded looks like a blank picture; the strips a pan uncovers too.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Moves are reported with no button down as well (the pointer over a wall changes).
    setMouseTracking(true);
}

QImage PictureBox::BlankPicture() const {
    QImage blank(size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    return blank;
}

QImage& PictureBox::Canvas() {
    if (picture_.isNull()) picture_ = BlankPicture();
    return picture_;
}

bool PictureBox::LoadPicture(const QString& file) {
    QImage loaded;
    if (!file.isEmpty()) {
        // What it holds decides its format; its name is a hint.
        loaded = ReadImageFile(file, nullptr, "bmp");
        if (loaded.isNull()) loaded = ReadImageFile(file, nullptr, "jpeg");
    }
    const bool ok = !loaded.isNull();
    picture_ = ok ? loaded.convertToFormat(QImage::Format_RGB32) : BlankPicture();
    update();
    return ok;
}

void PictureBox::SetPicture(const QImage& picture) {
    picture_ = picture.convertToFormat(QImage::Format_RGB32);
    update();
}

void PictureBox::ClearPicture() {
    picture_ = QImage();
    update();
}

void PictureBox::PaintPicture(const QImage& source, int x, int y, RasterOp op) {
    QImage& canvas = Canvas();
    if (canvas.isNull() || source.isNull()) return;
    QPainter painter(&canvas);
    painter.setCompositionMode(op == RasterOp::SourceCopy
                                   ? QPainter::CompositionMode_Source
                                   : QPainter::RasterOp_SourceXorDestination);
    painter.drawImage(QPoint(x, y), source.convertToFormat(QImage::Format_RGB32));
    painter.end();
    update();
}

void PictureBox::DrawDottedBox(QPointF a, QPointF b) {
    QImage& canvas = Canvas();
    if (canvas.isNull()) return;
    const QRect box = InclusiveBox(a, b);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    QPen pen(Qt::black);
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroked rectangle covers its size plus the pen's width: the far corner is included.
    // One pixel wide or high, its two sides would fall on each other and cancel out: it is a
    // line then (a band just started is one point).
    if (box.width() == 1 || box.height() == 1)
        painter.drawLine(box.topLeft(), box.bottomRight());
    else
        painter.drawRect(QRect(box.topLeft(), QSize(box.width() - 1, box.height() - 1)));
    painter.end();
    update();
}

void PictureBox::FillBox(QPointF a, QPointF b, QRgb colour) {
    QImage& canvas = Canvas();
    if (canvas.isNull()) return;
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(InclusiveBox(a, b), QColor(qRed(colour), qGreen(colour), qBlue(colour)));
    painter.end();
    update();
}

void PictureBox::SetPanOffset(QPoint offset) {
    panOffset_ = offset;
    update();
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (!picture_.isNull()) painter.drawImage(panOffset_, picture_);
}

void PictureBox::wheelEvent(QWheelEvent* event) {
    // The wheel zooms the view about the pointer: the main window handles it.
    event->ignore();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    emit MouseDown(event->button(), event->modifiers(), event->position());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    emit MouseMove(event->buttons(), event->modifiers(), event->position());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && leftPressed_ &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) leftPressed_ = false;
    emit MouseUp(event->button(), event->modifiers(), event->position());
    if (click) emit Clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*) {
    // In place of the second press: no MouseDown, and its release makes no click.
    leftPressed_ = false;
    emit DoubleClicked();
}

} // namespace dovrelia
