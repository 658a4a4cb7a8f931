// The work-space picture box, driven as the program drives it: pictures loaded from the files
// the engine writes, overlays painted with self-cancelling raster operations, the dotted
// rubber band, plain fills, the pan offset it shows, and the mouse reaching the program.
#include "desktop/shell/picture_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using dovrelia::PictureBox;
using dovrelia::RasterOp;
using dovrelia::RoundToPixel;

namespace {

QImage RandomImage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return image;
}

bool SameBytes(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.format() == b.format() && a.sizeInBytes() == b.sizeInBytes() &&
           std::memcmp(a.constBits(), b.constBits(), size_t(a.sizeInBytes())) == 0;
}

// Each channel within `tolerance` (JPEG is lossy).
bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A box of a given size on which to draw.
struct Box {
    explicit Box(QSize size = QSize(64, 48)) { box.resize(size); }
    PictureBox box;
};

} // namespace

TEST(PictureBoxPixels, RoundsHalvesToEvenTheSameWayEverywhere) {
    const struct {
        double value;
        int pixel;
    } cases[] = {{0.5, 0},   {1.5, 2},        {2.5, 2},        {3.5, 4},      {-0.5, 0},
                 {-1.5, -2}, {-2.5, -2},      {2.49, 2},       {2.500001, 3}, {-2.51, -3},
                 {7.0, 7},   {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToPixel(c.value), c.pixel) << c.value;
    EXPECT_EQ(RoundToPixel(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(RoundToPixel(QPointF(10.5, 11.5)), QPoint(10, 12));
}

TEST(PictureBoxLoad, ReadsBmpAndJpegFilesAtTheirSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Four flat quarters, so that JPEG's losses stay small away from the edges.
    QImage written(40, 30, QImage::Format_RGB32);
    const QRgb quarters[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                              qRgb(240, 240, 20)};
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            written.setPixel(x, y, quarters[(y / 15) * 2 + x / 20]);
    const struct {
        const char* file;
        const char* format;
        int tolerance;
    } cases[] = {{"PLAN.BMP", "BMP", 0}, {"PERS.JPG", "JPG", 12}, {"plan.bmp", "BMP", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QDir(dir.path()).filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(written.save(path, c.format, 95));
        Box box(QSize(10, 10)); // the picture keeps the file's size, not the box's
        ASSERT_TRUE(box.box.LoadPicture(path));
        const QImage& picture = box.box.Picture();
        EXPECT_EQ(picture.size(), QSize(40, 30));
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        const QPoint centres[4] = {{10, 7}, {30, 7}, {10, 22}, {30, 22}};
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(Near(picture.pixel(centres[q]), quarters[q], c.tolerance))
                << q << " " << std::hex << picture.pixel(centres[q]);
        if (c.tolerance == 0) {
            EXPECT_EQ(picture, written.convertToFormat(QImage::Format_RGB32));
        }
    }
}

TEST(PictureBoxLoad, AFileThatCannotBeReadLeavesAWhitePictureOfTheBoxSize) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString damaged = QDir(dir.path()).filePath(QStringLiteral("PLAN.BMP"));
    {
        // A BMP header that promises pixels the file does not hold.
        QImage(50, 50, QImage::Format_RGB32).save(damaged, "BMP");
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(40));
    }
    const QString empty = QDir(dir.path()).filePath(QStringLiteral("PERS.JPG"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString png = QDir(dir.path()).filePath(QStringLiteral("view.png"));
    ASSERT_TRUE(RandomImage(8, 8, 3).save(png, "PNG"));

    const QString cases[] = {QDir(dir.path()).filePath(QStringLiteral("missing.bmp")),
                             damaged,
                             empty,
                             png,
                             dir.path(),
                             QString()};
    for (const QString& file : cases) {
        SCOPED_TRACE(file.toStdString());
        Box box(QSize(33, 21));
        box.box.SetPicture(RandomImage(33, 21, 1)); // what was shown before goes
        EXPECT_FALSE(box.box.LoadPicture(file));
        QImage white(33, 21, QImage::Format_RGB32);
        white.fill(Qt::white);
        EXPECT_TRUE(SameBytes(box.box.Picture(), white));
    }
}

// The selection overlay: black where nothing is selected, white marks on the selected
// objects. Painted once it inverts exactly what lies under white; painted again at the same
// place it gives back the view byte for byte, wherever it lies, even partly outside.
TEST(PictureBoxPaint, SourceInvertTwiceRestoresTheViewExactly) {
    const QImage view = RandomImage(64, 48, 20260305);
    QImage overlay(30, 20, QImage::Format_RGB32);
    overlay.fill(Qt::black);
    for (int y = 4; y < 9; ++y)
        for (int x = 3; x < 25; ++x)
            overlay.setPixel(x, y, qRgb(255, 255, 255));
    overlay.setPixel(29, 19, qRgb(255, 255, 255));

    const QPoint places[] = {{0, 0}, {5, 7}, {-3, -4}, {50, 40}, {100, 100}};
    for (const QPoint& at : places) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        Box box;
        box.box.SetPicture(view);
        box.box.PaintPicture(overlay, at.x(), at.y(), RasterOp::SourceInvert);
        const QImage& once = box.box.Picture();
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QPoint o = QPoint(x, y) - at;
                const bool underWhite =
                    overlay.rect().contains(o) && overlay.pixel(o) == qRgb(255, 255, 255);
                const QRgb expected =
                    underWhite ? (view.pixel(x, y) ^ 0x00FFFFFFu) : view.pixel(x, y);
                ASSERT_EQ(once.pixel(x, y), expected) << x << "," << y;
            }
        }
        box.box.PaintPicture(overlay, at.x(), at.y(), RasterOp::SourceInvert);
        EXPECT_TRUE(SameBytes(box.box.Picture(), view));
    }
}

TEST(PictureBoxPaint, SourceCopyReplacesTheCoveredPixelsOnly) {
    const QImage view = RandomImage(64, 48, 7);
    const QImage source = RandomImage(20, 10, 8);
    Box box;
    box.box.SetPicture(view);
    box.box.PaintPicture(source, 50, -3, RasterOp::SourceCopy);
    const QImage& result = box.box.Picture();
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const QPoint s(x - 50, y + 3);
            ASSERT_EQ(result.pixel(x, y),
                      source.rect().contains(s) ? source.pixel(s) : view.pixel(x, y))
                << x << "," << y;
        }
    }
}

TEST(PictureBoxPaint, DrawingOnABoxWithoutPictureStartsFromWhiteOfItsSize) {
    Box box(QSize(12, 9));
    box.box.ClearPicture();
    EXPECT_TRUE(box.box.Picture().isNull());
    box.box.FillBox(QPointF(2, 2), QPointF(3, 3), qRgb(1, 2, 3));
    const QImage& picture = box.box.Picture();
    ASSERT_EQ(picture.size(), QSize(12, 9));
    EXPECT_EQ(picture.format(), QImage::Format_RGB32);
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(2, 3), qRgb(1, 2, 3));
}

// The rubber band: its outline lies on the rows and columns of both rounded corners, every
// pixel it touches is inverted (black NOT-XOR), it is dotted, and drawing it again at the same
// place, fractional or not, gives the picture back byte for byte.
TEST(PictureBoxDottedBox, InvertsTheDottedOutlineAndDrawingItAgainRestores) {
    const struct {
        QPointF a, b;
        QRect outline; // the corners after rounding, both included
    } cases[] = {
        {{10, 4}, {30, 20}, QRect(QPoint(10, 4), QPoint(30, 20))},
        {{10.5, 4.5}, {30.5, 20.5}, QRect(QPoint(10, 4), QPoint(30, 20))},
        {{11.5, 5.5}, {2.5, 1.5}, QRect(QPoint(2, 2), QPoint(12, 6))},
        {{40.49, 30.51}, {60.5, 44.5}, QRect(QPoint(40, 31), QPoint(60, 44))},
        {{-5.5, -2.5}, {20, 10}, QRect(QPoint(-6, -2), QPoint(20, 10))},
    };
    const QImage view = RandomImage(64, 48, 99);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.a.x() << "," << c.a.y() << " " << c.b.x() << "," << c.b.y());
        Box box;
        box.box.SetPicture(view);
        box.box.DrawDottedBox(c.a, c.b);
        const QImage once = box.box.Picture();

        // Pixels changed on each side of the outline that lies within the picture.
        int sides[4] = {0, 0, 0, 0}; // left, top, right, bottom
        int unchangedOnOutline = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRect& o = c.outline;
                const bool inside = o.contains(x, y);
                const bool side[4] = {inside && x == o.left(), inside && y == o.top(),
                                      inside && x == o.right(), inside && y == o.bottom()};
                const bool onOutline = side[0] || side[1] || side[2] || side[3];
                if (once.pixel(x, y) == view.pixel(x, y)) {
                    unchangedOnOutline += onOutline;
                    continue;
                }
                ASSERT_TRUE(onOutline) << x << "," << y;
                ASSERT_EQ(once.pixel(x, y), view.pixel(x, y) ^ 0x00FFFFFFu) << x << "," << y;
                for (int i = 0; i < 4; ++i)
                    sides[i] += side[i];
            }
        }
        EXPECT_EQ(sides[0] > 0, c.outline.left() >= 0);
        EXPECT_EQ(sides[1] > 0, c.outline.top() >= 0);
        EXPECT_GT(sides[2], 0);
        EXPECT_GT(sides[3], 0);
        EXPECT_GT(unchangedOnOutline, 0); // dotted: gaps between the dots

        // The same place given again as whole pixels draws the same band.
        Box whole;
        whole.box.SetPicture(view);
        whole.box.DrawDottedBox(c.outline.topLeft(), c.outline.bottomRight());
        EXPECT_TRUE(SameBytes(whole.box.Picture(), once));

        box.box.DrawDottedBox(c.a, c.b);
        EXPECT_TRUE(SameBytes(box.box.Picture(), view));
    }
}

// A band one pixel wide or high, down to the single point a band starts as, is drawn too
// (its sides on each other must not cancel out) and goes again when drawn again.
TEST(PictureBoxDottedBox, ABandOnePixelWideOrHighIsALine) {
    const struct {
        QPointF a, b;
        QRect line;
    } cases[] = {
        {{7.5, 7.5}, {8.4, 7.6}, QRect(8, 8, 1, 1)},
        {{5, 2}, {5.4, 12}, QRect(QPoint(5, 2), QPoint(5, 12))},
        {{18, 3.5}, {2, 4.4}, QRect(QPoint(2, 4), QPoint(18, 4))},
    };
    const QImage view = RandomImage(20, 20, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x() << "," << c.a.y());
        Box box(QSize(20, 20));
        box.box.SetPicture(view);
        box.box.DrawDottedBox(c.a, c.b);
        const QImage& once = box.box.Picture();
        int changed = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                if (once.pixel(x, y) == view.pixel(x, y)) continue;
                ASSERT_TRUE(c.line.contains(x, y)) << x << "," << y;
                ASSERT_EQ(once.pixel(x, y), view.pixel(x, y) ^ 0x00FFFFFFu);
                ++changed;
            }
        }
        EXPECT_NE(once.pixel(c.line.topLeft()), view.pixel(c.line.topLeft()));
        EXPECT_EQ(changed == 1, c.line.size() == QSize(1, 1));
        box.box.DrawDottedBox(c.a, c.b);
        EXPECT_TRUE(SameBytes(box.box.Picture(), view));
    }
}

// A plain fill covers the rows and columns of both rounded corners, in either order, clipped
// to the picture; the colour's alpha is not the picture's business.
TEST(PictureBoxFill, FillsTheBoxWithBothCornersIncluded) {
    const struct {
        QPointF a, b;
        QRect filled;
    } cases[] = {
        {{3.5, 2.5}, {1, 6}, QRect(QPoint(1, 2), QPoint(4, 6))},
        {{0, 0}, {0, 0}, QRect(0, 0, 1, 1)},
        {{-4, 30}, {5.5, 100}, QRect(QPoint(0, 30), QPoint(6, 47))},
        {{70, 0}, {80, 10}, QRect()},
    };
    const QImage view = RandomImage(64, 48, 11);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x() << "," << c.a.y());
        Box box;
        box.box.SetPicture(view);
        box.box.FillBox(c.a, c.b, 0x40123456u);
        const QImage& result = box.box.Picture();
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(result.pixel(x, y),
                          c.filled.contains(x, y) ? qRgb(0x12, 0x34, 0x56) : view.pixel(x, y))
                    << x << "," << y;
    }
}

// Panning shows the picture shifted, what it uncovers in the box's background (white), and
// leaves the held picture alone; offset {0, 0} shows it in place again.
TEST(PictureBoxPan, ShowsTheShiftedPictureAndKeepsTheHeldOne) {
    Box box(QSize(40, 30));
    const QImage view = RandomImage(40, 30, 42);
    box.box.SetPicture(view);
    const struct { QPoint offset; } cases[] = {{{5, -3}}, {{-7, 4}}, {{0, 0}}, {{60, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << "," << c.offset.y());
        box.box.SetPanOffset(c.offset);
        EXPECT_EQ(box.box.PanOffset(), c.offset);
        const QImage shown = box.box.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), QSize(40, 30));
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const QPoint source = QPoint(x, y) - c.offset;
                ASSERT_EQ(shown.pixel(x, y),
                          view.rect().contains(source) ? view.pixel(source) : qRgb(255, 255, 255))
                    << x << "," << y;
            }
        }
        EXPECT_TRUE(SameBytes(box.box.Picture(), view));
    }
}

// The wheel zooms the view about the pointer in the main window: the box does not take it, so
// that the window around gets it (a wheel event that Qt sends on from the system goes to the
// parent when its receiver leaves it unaccepted).
TEST(PictureBoxEvents, TheWheelIsNotAcceptedByTheBox) {
    QWidget window;
    window.resize(100, 100);
    auto* box = new PictureBox(&window);
    box->setGeometry(10, 10, 50, 50);
    for (const int delta : {120, -240}) {
        QWheelEvent wheel(QPointF(20, 20), QPointF(30, 30), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        wheel.accept();
        QApplication::sendEvent(box, &wheel);
        EXPECT_FALSE(wheel.isAccepted()) << delta;
    }
}

// The mouse reaches the program in the box's own pixels, in the order of the forms: a double
// click comes in place of the second press, and only a left press and release is a click.
TEST(PictureBoxEvents, MouseSignalsInTheirOrder) {
    Box box(QSize(100, 80));
    QStringList log;
    auto point = [](QPointF p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); };
    QObject::connect(
        &box.box, &PictureBox::MouseDown,
        [&](Qt::MouseButton b, Qt::KeyboardModifiers m, QPointF p) {
            log << QStringLiteral("down %1 %2 %3").arg(int(b)).arg(int(m)).arg(point(p));
        });
    QObject::connect(
        &box.box, &PictureBox::MouseMove,
        [&](Qt::MouseButtons b, Qt::KeyboardModifiers m, QPointF p) {
            log << QStringLiteral("move %1 %2 %3").arg(int(b)).arg(int(m)).arg(point(p));
        });
    QObject::connect(&box.box, &PictureBox::MouseUp,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers m, QPointF p) {
                         log << QStringLiteral("up %1 %2 %3").arg(int(b)).arg(int(m)).arg(point(p));
                     });
    QObject::connect(&box.box, &PictureBox::Clicked, [&] { log << QStringLiteral("click"); });
    QObject::connect(&box.box, &PictureBox::DoubleClicked,
                     [&] { log << QStringLiteral("dblclick"); });

    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPointF at,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, box.box.mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(&box.box, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {10.5, 20.25},
         Qt::ShiftModifier);
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {12, 22}, Qt::ShiftModifier);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {12, 22}, Qt::ShiftModifier);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, {12, 22});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {12, 22});
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, {3, 4});
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {3, 4});
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {50, 50});
    send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {150, 50}); // dragged out of the box
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {150, 50});
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {1, 2}, Qt::ControlModifier);

    const int shift = int(Qt::ShiftModifier), ctrl = int(Qt::ControlModifier);
    const QStringList expected = {
        QStringLiteral("down 1 %1 10.5,20.25").arg(shift),
        QStringLiteral("move 1 %1 12,22").arg(shift),
        QStringLiteral("up 1 %1 12,22").arg(shift),
        QStringLiteral("click"),
        QStringLiteral("dblclick"),
        QStringLiteral("up 1 0 12,22"),
        QStringLiteral("down 2 0 3,4"),
        QStringLiteral("up 2 0 3,4"),
        QStringLiteral("down 1 0 50,50"),
        QStringLiteral("move 1 0 150,50"),
        QStringLiteral("up 1 0 150,50"),
        QStringLiteral("move 0 %1 1,2").arg(ctrl),
    };
    EXPECT_EQ(log, expected);
}
