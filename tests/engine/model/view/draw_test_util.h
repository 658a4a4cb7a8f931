// What the drawing tests look at: pixels of a DIB section (gditest::Canvas) and the records a
// recording metafile DC kept, read back as {function, 16-bit parameters}.
#pragma once

#include "engine/geometry/point2d.h"
#include "platform/gdi/metafile.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/platform/gdi/wmf_record.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace drawtest {

struct WmfRecord {
    WORD function = 0;
    std::vector<int16_t> params;
};

// Logical y up, one unit a pixel: logical (x, y) is the pixel (x, height - 1 - y).
inline void YUp(gditest::Canvas& c) {
    SetMapMode(c.dc, MM_ANISOTROPIC);
    SetWindowExtEx(c.dc, 1, 1, nullptr);
    SetViewportExtEx(c.dc, 1, -1, nullptr);
    SetViewportOrgEx(c.dc, 0, c.height - 1, nullptr);
}
// The pixel at logical (x, y) of a canvas set up by YUp.
inline COLORREF AtYUp(const gditest::Canvas& c, int x, int y) {
    return c.At(x, c.height - 1 - y);
}

// The records of a recorded metafile, in order, without the header and the end record.
inline std::vector<WmfRecord> Records(const std::vector<uint8_t>& bits) {
    std::vector<WmfRecord> out;
    size_t at = 18; // METAHEADER
    while (at + 6 <= bits.size()) {
        uint32_t words;
        WORD function;
        std::memcpy(&words, bits.data() + at, 4);
        std::memcpy(&function, bits.data() + at + 4, 2);
        if (words < 3 || at + size_t(words) * 2 > bits.size() || function == META_EOF) break;
        WmfRecord r;
        r.function = function;
        r.params.resize(words - 3);
        if (!r.params.empty())
            std::memcpy(r.params.data(), bits.data() + at + 6, r.params.size() * 2);
        out.push_back(std::move(r));
        at += size_t(words) * 2;
    }
    return out;
}

// The records of whatever `draw` does on a fresh metafile DC.
inline std::vector<WmfRecord> RecordDrawing(const std::function<void(HDC)>& draw) {
    HMETAFILE mf = gditest::Record(draw);
    std::vector<WmfRecord> out = Records(gditest::Bits(mf));
    DeleteMetaFile(mf);
    return out;
}

// The records of one function.
inline std::vector<WmfRecord> OfFunction(const std::vector<WmfRecord>& all, WORD function) {
    std::vector<WmfRecord> out;
    for (const WmfRecord& r : all)
        if (r.function == function) out.push_back(r);
    return out;
}

using Points = std::vector<POINT2D>;

// The points of a polygon or polyline record: count, then x, y pairs.
inline Points PointsOf(const WmfRecord& r) {
    Points out;
    if (r.params.empty()) return out;
    const int n = r.params[0];
    for (int i = 0; i < n && 2 + 2 * i < int(r.params.size()); ++i)
        out.push_back({r.params[1 + 2 * i], r.params[2 + 2 * i]});
    return out;
}

inline std::vector<Points> AllPoints(const std::vector<WmfRecord>& records, WORD function) {
    std::vector<Points> out;
    for (const WmfRecord& r : OfFunction(records, function))
        out.push_back(PointsOf(r));
    return out;
}

// The bytes of a text record: count, the bytes padded to words, y, x.
inline std::string TextOf(const WmfRecord& r) {
    const size_t n = size_t(r.params[0]);
    return std::string(reinterpret_cast<const char*>(r.params.data() + 1), n);
}
inline POINT2D TextPos(const WmfRecord& r) {
    return {r.params[r.params.size() - 1], r.params[r.params.size() - 2]};
}

inline std::vector<std::string> Texts(const std::vector<WmfRecord>& records) {
    std::vector<std::string> out;
    for (const WmfRecord& r : OfFunction(records, META_TEXTOUT))
        out.push_back(TextOf(r));
    return out;
}

// The height of the font a text is written in: the last one created before the text.
inline int FontHeightOfFirstText(const std::vector<WmfRecord>& records) {
    int height = 0;
    for (const WmfRecord& r : records) {
        if (r.function == META_CREATEFONTINDIRECT) height = r.params[0];
        if (r.function == META_TEXTOUT) return height;
    }
    return 0;
}

// The records that say where and how large a text is: its fonts and its text outputs.
inline std::vector<std::vector<int16_t>> TextRecords(const std::vector<WmfRecord>& records) {
    std::vector<std::vector<int16_t>> out;
    for (const WmfRecord& r : records)
        if (r.function == META_CREATEFONTINDIRECT || r.function == META_TEXTOUT) {
            std::vector<int16_t> v = r.params;
            v.insert(v.begin(), int16_t(r.function));
            out.push_back(v);
        }
    return out;
}

} // namespace drawtest
