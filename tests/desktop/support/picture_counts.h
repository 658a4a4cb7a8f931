// What a grab or an exported view holds, counted: its distinct colours (a blank picture has
// one) and its pixels dark enough to be text.
#pragma once

#include <QImage>
#include <QSet>

namespace dovreliatest {

inline int Colours(const QImage& image) {
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            seen.insert(image.pixel(x, y) & 0xFFFFFF);
    return int(seen.size());
}

// Each channel below 100.
inline int DarkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            dark += qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    return dark;
}

} // namespace dovreliatest
