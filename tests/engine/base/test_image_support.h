// Shared ground of the image tests: a private temporary folder per test, files as bytes, and
// small 24-bit packed DIBs built from a colour rule.
#pragma once

#include "engine/base/dib.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace imgtest {

namespace fs = std::filesystem;

class ImageTest : public ::testing::Test {
  protected:
    fs::path folder;
    size_t blocksBefore = 0;

    void SetUp() override {
        folder = testsupport::MakeTestFolder("img");
        blocksBefore = platform::HeapLiveBlocks();
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(Path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> ReadBytes(const std::string& name) const {
        return testsupport::ReadHostBytes(Path(name));
    }
    // Files left in the folder other than the given names (temporary files of saves).
    std::vector<std::string> Leftovers(const std::vector<std::string>& keep) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::string n = e.path().filename().string();
            if (std::find(keep.begin(), keep.end(), n) == keep.end()) out.push_back(n);
        }
        return out;
    }
};

// A 24-bit DIB whose pixel (x, y), y counted from the top, has the colour of the rule.
inline HGLOBAL MakeDib(int w, int h, const std::function<COLORREF(int, int)>& color) {
    HGLOBAL dib = DIB_New24(w, h);
    if (!dib) return 0;
    orvex::DibLock d(dib);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = d.row(h - 1 - y);
        std::memset(row, 0, d.stride());
        for (int x = 0; x < w; ++x) {
            COLORREF c = color(x, y);
            row[x * 3] = GetBValue(c);
            row[x * 3 + 1] = GetGValue(c);
            row[x * 3 + 2] = GetRValue(c);
        }
    }
    return dib;
}

inline HGLOBAL SolidDib(int w, int h, COLORREF c) {
    return MakeDib(w, h, [c](int, int) { return c; });
}

// Pixel (x, y) with y from the top.
inline COLORREF Px(HGLOBAL dib, int x, int y) {
    return DIB_GetPixel(dib, x, y, 1);
}

inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    return uint16_t(b[at] | b[at + 1] << 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A BMP file built by hand: file header, an info header of headerSize bytes (the first 40
// as given, the rest zero), `colors` table entries (entry i = grey i), then the pixel bytes.
struct BmpLayout {
    int width = 2, height = 2, bitCount = 24, headerSize = 40;
    uint32_t compression = 0, sizeImage = 0, clrUsed = 0;
    int colors = 0;
    int64_t offBits = -1; // -1: right after the table
    std::vector<uint8_t> pixels;
};

inline std::vector<uint8_t> BuildBmp(const BmpLayout& s) {
    std::vector<uint8_t> b(14 + size_t(s.headerSize) + 4 * size_t(s.colors));
    b[0] = 'B';
    b[1] = 'M';
    uint32_t off = s.offBits < 0 ? uint32_t(b.size()) : uint32_t(s.offBits);
    Put32(b, 10, off);
    Put32(b, 14, uint32_t(s.headerSize));
    if (s.headerSize >= 40) {
        Put32(b, 18, uint32_t(s.width));
        Put32(b, 22, uint32_t(s.height));
        Put16(b, 26, 1);
        Put16(b, 28, uint16_t(s.bitCount));
        Put32(b, 30, s.compression);
        Put32(b, 34, s.sizeImage);
        Put32(b, 46, s.clrUsed);
    }
    for (int i = 0; i < s.colors; ++i) {
        size_t at = 14 + size_t(s.headerSize) + 4 * size_t(i);
        b[at] = b[at + 1] = b[at + 2] = uint8_t(i);
    }
    if (off > b.size() && off - b.size() < 4096) b.resize(off, 0); // far offsets stay unmet
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    Put32(b, 2, uint32_t(b.size()));
    return b;
}

} // namespace imgtest
