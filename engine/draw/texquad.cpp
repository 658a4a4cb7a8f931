#include "engine/draw/texquad.h"

#include "engine/base/dib.h"
#include "platform/kernel/heap.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

namespace {

struct Vec {
    double x, y, z;
};

Vec Sub(const POINT3D& a, const POINT3D& b) {
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}
Vec Add(const Vec& a, const Vec& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A linear form over the picture plane: value at (x', z') = x' * a + b + z' * c, which is
// det((x', 1, z'), P, Q) for a form made from P x Q.
struct Form {
    double a, b, c;
    double At(double x, double z) const { return x * a + b + z * c; }
};
Form FormOf(const Vec& n, double factor) {
    return {n.x * factor, n.y * factor, n.z * factor};
}

uint8_t Clamp255(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return uint8_t(v);
}

// Texel index along one axis: v mod extent, 0 when negative or out of any integer range.
int Wrap(double v, int extent) {
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return 0;
    long long i = (long long)v % extent;
    return i < 0 ? 0 : int(i);
}

} // namespace

HGLOBAL DIB_RenderTexturedQuad(HGLOBAL texture, int xOffset, int yOffset, int tileWidth,
                               int tileHeight, const POINT3D corners[3], const POINT3D* eye,
                               int imageWidth, int imageHeight, int clipX, int clipY, int clipWidth,
                               int clipHeight, int8_t brightness, float contrast, float offset,
                               int transparent, int tint, COLORREF color, TexQuadAbortProc abort,
                               int* aborted) {
    if (aborted) *aborted = 0;
    if (!corners || !eye || imageWidth <= 0 || imageHeight <= 0) return 0;
    if (clipWidth == 0) clipWidth = imageWidth;
    if (clipHeight == 0) clipHeight = imageHeight;
    if (clipWidth <= 0 || clipHeight <= 0) return 0;

    // 1. Filter constants.
    const double f = (int(brightness) + 100) * 0.01;
    const double base = double(offset) * 255.0;
    const double k = tint ? double(contrast) : f * double(contrast);
    const double L0 = tint ? 3.0 * base : f * base;

    // 2. Only 24-bit textures.
    orvex::DibLock tex(texture);
    if (!tex.ok() || tex.bitCount() != 24 || tex.width() <= 0 || tex.height() <= 0) return 0;
    const int texW = tex.width(), texH = tex.height();
    const int cw = (tileWidth ? tileWidth : texW) - 1;
    const int ch = (tileHeight ? tileHeight : texH) - 1;

    // 3. The output, filled with the background.
    HGLOBAL out = DIB_New24(clipWidth, clipHeight);
    if (!out) return 0;
    // The output's lock ends before the output is freed on the failure paths.
    std::optional<orvex::DibLock> lock;
    lock.emplace(out);
    if (!lock->ok()) {
        lock.reset();
        DI1(out);
        return 0;
    }
    const orvex::DibLock& dst = *lock;
    const uint8_t bg[3] = {transparent ? uint8_t(0) : GetBValue(color),
                           transparent ? uint8_t(0) : GetGValue(color),
                           transparent ? uint8_t(0) : GetRValue(color)};
    for (int y = 0; y < clipHeight; ++y) {
        uint8_t* p = dst.row(y);
        for (int x = 0; x < clipWidth; ++x, p += 3) {
            p[0] = bg[0];
            p[1] = bg[1];
            p[2] = bg[2];
        }
    }

    // 4. Corners relative to the eye.
    const Vec P0 = Sub(corners[0], *eye);
    const Vec U = Sub(corners[1], corners[0]);
    const Vec V = Sub(corners[2], corners[0]);
    const Vec quad[4] = {P0, Add(P0, U), Add(Add(P0, U), V), Add(P0, V)};

    // 5. Projection onto the plane at depth 1. A corner at or behind the eye has no picture:
    // the face is left out, as an edge-on face is.
    double px[4], pz[4];
    for (int i = 0; i < 4; ++i) {
        if (!(quad[i].y > 0.0)) return out;
        px[i] = quad[i].x / quad[i].y;
        pz[i] = quad[i].z / quad[i].y;
    }
    const double x0 = *std::min_element(px, px + 4), x1 = *std::max_element(px, px + 4);
    const double z0 = *std::min_element(pz, pz + 4), z1 = *std::max_element(pz, pz + 4);
    if (!(x1 > x0) || !(z1 > z0)) return out;
    const double M = (x1 - x0) / imageWidth;
    const double N = (z1 - z0) / imageHeight;
    double col[4], row[4];
    for (int i = 0; i < 4; ++i) {
        col[i] = px[i] / M - x0 / M + 0.5;
        row[i] = pz[i] / N - z0 / N + 0.5;
    }

    // 6. Span table: two column slots per image row. Rows outside the table are not stored,
    // whatever rounding brought them there.
    const int rows = imageHeight + 1;
    std::vector<int> span;
    try {
        span.assign(size_t(rows) * 2, 0);
    } catch (const std::bad_alloc&) {
        lock.reset();
        DI1(out);
        return 0;
    }
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (row[i] == row[j]) continue;
        const int slot = row[i] > row[j] ? 0 : 1;
        const int lo = row[i] < row[j] ? i : j, hi = lo == i ? j : i;
        const double slope = (col[hi] - col[lo]) / (row[hi] - row[lo]);
        double c = col[lo];
        for (int r = int(std::trunc(row[lo])); r <= row[hi]; ++r, c += slope)
            if (r >= 0 && r < rows) span[size_t(r) * 2 + slot] = int(std::trunc(c + 0.5));
    }
    for (int r = 0; r < rows; ++r)
        if (span[size_t(r) * 2] > span[size_t(r) * 2 + 1])
            std::swap(span[size_t(r) * 2], span[size_t(r) * 2 + 1]);

    // 7. The three linear forms, stepped per column and per row.
    const Form C = FormOf(Cross(U, V), 1.0);
    const Form A = FormOf(Cross(P0, V), cw);
    const Form B = FormOf(Cross(P0, U), ch);

    // 8-10. Rows of the window.
    for (int r = 0; r < clipHeight; ++r) {
        const int iy = clipY + r;
        if (iy >= 0 && iy < rows) {
            const int left = std::max(span[size_t(iy) * 2], clipX);
            const int right = std::min(span[size_t(iy) * 2 + 1], clipX + clipWidth);
            if (left < right) {
                const double zp = N * iy + z0;
                const double xp = M * left + x0;
                double a = A.At(xp, zp), b = B.At(xp, zp), c = C.At(xp, zp);
                const double da = A.a * M, db = B.a * M, dc = C.a * M;
                uint8_t* p = dst.row(r) + size_t(left - clipX) * 3;
                for (int X = left; X < right; ++X, p += 3, a += da, b += db, c += dc) {
                    if (c == 0.0) continue;
                    const int tc = Wrap(xOffset - std::trunc(a / c - 0.5), texW);
                    const int tr = Wrap(yOffset + std::trunc(b / c + 0.5), texH);
                    const uint8_t* t = tex.row(tr) + size_t(tc) * 3;
                    if (transparent && !tint && t[0] == 0 && t[1] == 0 && t[2] == 0) continue;
                    uint8_t o[3];
                    if (tint) {
                        const double level = (L0 + k * (t[0] + t[1] + t[2])) * (1.0 / 765.0);
                        o[0] = Clamp255(std::trunc(GetBValue(color) * level));
                        o[1] = Clamp255(std::trunc(GetGValue(color) * level));
                        o[2] = Clamp255(std::trunc(GetRValue(color) * level));
                    } else {
                        for (int n = 0; n < 3; ++n)
                            o[n] = Clamp255(std::trunc(L0 + k * t[n]));
                    }
                    // Pure black belongs to the background alone.
                    if (o[0] == 0 && o[1] == 0 && o[2] == 0) o[0] = 1;
                    p[0] = o[0];
                    p[1] = o[1];
                    p[2] = o[2];
                }
            }
        }
        if (abort && abort()) {
            if (aborted) *aborted = 1;
            lock.reset();
            DI1(out);
            return 0;
        }
    }
    return out;
}
