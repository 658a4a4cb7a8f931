// A view picture with a pattern, so that any pixel painted over it and not taken away shows.
#pragma once

#include <QImage>

namespace dovreliatest {

inline QImage PatternedView(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 5 % 256, 90));
    return image;
}

} // namespace dovreliatest
