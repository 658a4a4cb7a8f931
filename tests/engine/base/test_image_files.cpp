// BMP, TGA and JPEG files: the writers' bytes, the readers' checks, the choice of kind by
// extension, and damaged files that must fail cleanly.
#include "engine/base/bmp.h"
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "engine/base/gdip.h"
#include "engine/base/module.h"
#include "engine/base/imagefile.h"
#include "engine/base/tga.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "tests/engine/base/test_image_support.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <new>
#include <random>
#include <sys/stat.h>
#include <jpeglib.h>

using namespace imgtest;
using orvex::kImageErrData;
using orvex::kImageErrFormat;

// The codec's input and output buffers come from the nothrow form of new. This test program
// replaces that form so that a test can make every request of at least a given size fail.
namespace {
// Written by FailLargeNothrowNew and read in the replaced operator new. It is atomic because an
// allocation may happen on another thread while a test changes the limit.
std::atomic<size_t> g_failNothrowFrom{0}; // 0: nothing fails
} // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    const size_t from = g_failNothrowFrom.load();
    // The test for 0 is needed because size >= 0 holds for every request, so without it the idle
    // state would fail all nothrow allocations.
    if (from != 0 && size >= from) return nullptr;
    try {
        // Forwards to the ordinary form, so the ordinary operator delete can free the memory. The
        // surrounding try turns bad_alloc into null; an exception leaving a noexcept function
        // would end the program.
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

// While alive, nothrow requests of at least `bytes` fail.
struct FailLargeNothrowNew {
    explicit FailLargeNothrowNew(size_t bytes) { g_failNothrowFrom = bytes; }
    // Goes back to 0 rather than to the previous limit, so two of these objects must not be
    // nested: the end of the inner one would switch the outer one off.
    ~FailLargeNothrowNew() { g_failNothrowFrom = 0; }
};

// Fixture for the image tests. Its helpers put files under Path() and read them back through the
// engine, and handles returned by ReadBmp belong to the caller, who frees them with DI1. Tests
// compare HeapLiveBlocks with blocksBefore at the end to find leaked blocks.
class ImageFileTest : public ImageTest {
  protected:
    // `file` written as "bad.bmp" and refused by BMP_Read (with `error`), DI7 and DI2.
    void ExpectBmpRefused(const std::vector<uint8_t>& file, int error) {
        WriteBytes("bad.bmp", file);
        int got = 0;
        EXPECT_EQ(ReadBmp("bad.bmp", &got), 0u);
        EXPECT_EQ(got, error);
        int32_t size[2] = {-1, -1};
        EXPECT_EQ(DI7(Path("bad.bmp").c_str(), size), 0);
        EXPECT_EQ(DI2(Path("bad.bmp").c_str(), nullptr, nullptr), 0u);
    }
    // A 16 by 16 JPEG file as the engine saves it, and where its frame header (SOF0) starts.
    void SavedJpeg(std::vector<uint8_t>* bytes, size_t* sof) {
        // An ASSERT in a helper returns from the helper alone, not from the test. Callers
        // therefore wrap SavedJpeg in ASSERT_NO_FATAL_FAILURE, so that they don't go on with an
        // empty vector or a zero offset.
        HGLOBAL dib = SolidDib(16, 16, RGB(9, 9, 9));
        ASSERT_EQ(DIB_SaveJpeg(dib, Path("s.jpg").c_str()), 1);
        DI1(dib);
        *bytes = ReadBytes("s.jpg");
        *sof = 0;
        // Writing the bound as i + 1 < size keeps the two-byte look inside the vector, also when
        // the vector is empty, where size - 1 would wrap.
        for (size_t i = 0; i + 1 < bytes->size(); ++i)
            if ((*bytes)[i] == 0xFF && (*bytes)[i + 1] == 0xC0) {
                *sof = i;
                break;
            }
        // Zero can stand for "not found" because a JPEG starts with the bytes FF D8, so the frame
        // header can't sit at offset 0.
        ASSERT_NE(*sof, 0u);
    }
    // The frame header's sides: height, then width, big-endian.
    static void SetJpegSides(std::vector<uint8_t>& b, size_t sof, unsigned width, unsigned height) {
        // The marker takes 2 bytes, the segment length 2 and the sample precision 1, so the height
        // begins at sof + 5 and the width at sof + 7. A side of 16385 is 0x4001 and is stored as
        // 40 01.
        b[sof + 5] = uint8_t(height >> 8);
        b[sof + 6] = uint8_t(height);
        b[sof + 7] = uint8_t(width >> 8);
        b[sof + 8] = uint8_t(width);
    }
    // Reads a BMP through BMP_Read; the error code in *error.
    HGLOBAL ReadBmp(const std::string& name, int* error) {
        HFILE f = _lopen(Path(name).c_str(), OF_READ);
        // EXPECT is used because ASSERT returns without a value and can't be used in a function
        // that returns a handle.
        EXPECT_NE(f, HFILE_ERROR);
        HGLOBAL dib = BMP_Read(f, error);
        // BMP_Read works on a handle opened by its caller, so closing it here is the helper's job
        // whether or not the read succeeded.
        _lclose(f);
        return dib;
    }
    // A JPEG written straight through the library: components 1 (grey), 3 (RGB) or 4 (CMYK).
    void WriteJpeg(const std::string& name, int w, int h, int components, uint8_t value) {
        FILE* out = std::fopen(Path(name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        jpeg_compress_struct c{};
        jpeg_error_mgr e{};
        // The error manager must be in place before jpeg_create_compress, which already reports
        // its own errors through it.
        c.err = jpeg_std_error(&e);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, out);
        c.image_width = JDIMENSION(w);
        c.image_height = JDIMENSION(h);
        c.input_components = components;
        c.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
        // jpeg_set_defaults derives the file's colour space from in_color_space, so that field has
        // to be set first.
        jpeg_set_defaults(&c);
        jpeg_start_compress(&c, TRUE);
        // One row of equal samples serves for the whole picture. The loop ends because
        // jpeg_write_scanlines advances next_scanline.
        std::vector<uint8_t> row(size_t(w) * components, value);
        while (c.next_scanline < c.image_height) {
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        // Finishing writes the remaining data and the end marker to `out`, so it must happen
        // before fclose.
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        std::fclose(out);
    }
};

TEST_F(ImageFileTest, Bmp24OfThreeByTwoIs78Bytes) {
    struct Owned {
        // Three pixels at 24 bits take 9 bytes, padded to 12, so two rows are 24 bytes and the
        // file is 14 + 40 + 24 = 78. The red and green parts carry x and y, which makes the six
        // pixels differ.
        HGLOBAL dib = MakeDib(3, 2, [](int x, int y) { return RGB(x, y, 200); });
        // The destructor frees the DIB even when an ASSERT leaves the test early. The lock is
        // declared after `owned` and so is destroyed before it, ahead of the block it points into.
        ~Owned() { DI1(dib); }
    } owned;
    orvex::DibLock d(owned.dib);
    ASSERT_EQ(DI6(d.bits(), 3, 2, 24, Path("small.bmp").c_str()), 0);
    auto b = ReadBytes("small.bmp");
    ASSERT_EQ(b.size(), 78u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    // The BMP fields are little-endian at fixed offsets: file size at 2, start of the pixels at
    // 10, header size at 14, width at 18, height at 22, planes at 26, bits per pixel at 28 and
    // image size at 34.
    EXPECT_EQ(Le32(b, 2), 78u);
    EXPECT_EQ(Le32(b, 6), 0u);
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), 3u);
    EXPECT_EQ(Le32(b, 22), 2u);
    EXPECT_EQ(Le16(b, 26), 1u);
    EXPECT_EQ(Le16(b, 28), 24u);
    EXPECT_EQ(Le32(b, 34), 24u);
    EXPECT_EQ(0, std::memcmp(b.data() + 54, d.bits(), 24));
    EXPECT_TRUE(Leftovers({"small.bmp"}).empty());
}

TEST_F(ImageFileTest, OneBitBmpHasColourTableAndOffset62) {
    // Eight one-bit pixels fill a single byte, and padding to 4 bytes makes two rows of 4. The
    // first stored row is the bottom one.
    const uint8_t rows[8] = {0xF0, 0, 0, 0, 0x0F, 0, 0, 0};
    ASSERT_EQ(DI6(rows, 8, 2, 1, Path("mono.bmp").c_str()), 0);
    auto b = ReadBytes("mono.bmp");
    // Two colour entries of 4 bytes stand between the headers and the pixels: 14 + 40 + 8 = 62,
    // plus 8 bytes of rows gives 70.
    ASSERT_EQ(b.size(), 8u + 62);
    EXPECT_EQ(Le32(b, 2), 70u);
    EXPECT_EQ(Le32(b, 10), 62u);
    const uint8_t table[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    EXPECT_EQ(0, std::memcmp(b.data() + 54, table, 8));
    int16_t w = 0, h = 0;
    HGLOBAL dib = DI2(Path("mono.bmp").c_str(), &w, &h);
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 2);
    DI1(dib);
}

TEST_F(ImageFileTest, WriterRefusals) {
    const uint8_t px[64] = {};
    EXPECT_EQ(DI6(px, 2, 2, 8, Path("a.bmp").c_str()), kImageErrFormat); // no colour table
    EXPECT_EQ(DI6(px, 0, 2, 24, Path("a.bmp").c_str()), kImageErrFormat);
    EXPECT_EQ(DI6(nullptr, 2, 2, 24, Path("a.bmp").c_str()), orvex::kImageErrMemory);
    EXPECT_EQ(DI6(px, 2, 2, 24, Path("no/such/folder/a.bmp").c_str()), orvex::kImageErrOpen);
    // A refused write must not create its target or leave a scratch file, whichever of the four
    // checks stopped it.
    EXPECT_TRUE(Leftovers({}).empty());
}

TEST_F(ImageFileTest, BmpRoundTripAndProbe) {
    // Each of the 15 pixels has its own colour, with red giving x and green giving y, so a flipped
    // or shifted picture can't pass the comparison below. The odd width also puts a padding byte
    // at the end of each row, 15 bytes becoming 16.
    HGLOBAL dib = MakeDib(5, 3, [](int x, int y) { return RGB(x * 50, y * 80, 7); });
    ASSERT_EQ(DI3(dib, Path("round.bmp").c_str()), 0);
    int16_t w = 0, h = 0;
    HGLOBAL back = DI2(Path("round.bmp").c_str(), &w, &h);
    ASSERT_NE(back, 0u);
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Px(back, x, y), Px(dib, x, y));
    int32_t size[2] = {0, 0};
    EXPECT_EQ(DI7(Path("round.bmp").c_str(), size), 1);
    EXPECT_EQ(size[0], 5);
    EXPECT_EQ(size[1], 3);
    EXPECT_EQ(DI7(Path("missing.bmp").c_str(), size), 0);
    EXPECT_EQ(DI2(Path("missing.bmp").c_str(), &w, &h), 0u);
    DI1(back);
    DI1(dib);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

// An image is written under a private scratch name and renamed into place: it ends with the
// mode any new file of the user gets, not the scratch file's owner-only one.
TEST_F(ImageFileTest, ASavedImageHasTheUsualFileMode) {
    // With a mask of 027 the usual 0666 becomes 0640, the value expected below. A scratch file
    // open to its owner alone would show 0600 instead.
    const mode_t mask = umask(027);
    HGLOBAL dib = MakeDib(2, 2, [](int, int) { return RGB(1, 2, 3); });
    const int saved = DI3(dib, Path("mode.bmp").c_str());
    // The mask belongs to the whole process, so it is restored before the ASSERT that could leave
    // the test, and with it later tests, under the wrong mask.
    umask(mask);
    ASSERT_EQ(saved, 0);
    struct stat st {};
    ASSERT_EQ(stat(platform::HostPath(Path("mode.bmp")).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    DI1(dib);
}

TEST_F(ImageFileTest, EightBitWithSixteenColoursFindsPixelsAfterThem) {
    BmpLayout s;
    s.width = 4;
    s.height = 1;
    s.bitCount = 8;
    // clrUsed is the count stated in the header and colors the number of entries written. With 16
    // for both, the pixels start at 54 + 64 = 118 and not behind a full table of 256 entries.
    s.clrUsed = 16;
    s.colors = 16;
    s.pixels = {3, 5, 7, 15};
    WriteBytes("pal.bmp", BuildBmp(s));
    int error = -1;
    HGLOBAL dib = ReadBmp("pal.bmp", &error);
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(error, 0);
    // The packed block keeps the short table: 40 bytes of header, 16 entries of 4 bytes and one
    // row of 4 pixels, 108 bytes in all.
    EXPECT_EQ(GlobalSize(dib), 40u + 64 + 4);
    orvex::DibLock d(dib);
    EXPECT_EQ(d.header()->biClrUsed, 16u);
    EXPECT_EQ(d.bits()[0], 3);
    EXPECT_EQ(d.bits()[3], 15);
    EXPECT_EQ(d.bits()[-4], 15); // last colour entry: grey 15
    GlobalUnlock(dib);
    DI1(dib);
}

TEST_F(ImageFileTest, LargerInfoHeadersAndTopDownRows) {
    for (int headerSize : {108, 124}) {
        BmpLayout s;
        s.width = 1;
        s.height = -2; // top-down: first stored row is the top
        s.headerSize = headerSize;
        // One 24-bit pixel takes 3 bytes and 1 of padding, so these are two rows. The bytes are
        // blue, green, red, hence 1, 2, 3 reads as RGB(3, 2, 1).
        s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
        WriteBytes("v.bmp", BuildBmp(s));
        int error = -1;
        HGLOBAL dib = ReadBmp("v.bmp", &error);
        ASSERT_NE(dib, 0u) << headerSize;
        int w = 0, h = 0;
        DIB_GetDim(dib, &w, &h);
        // The negative height has become positive: the rows were turned over in memory, so users
        // of the DIB deal with bottom-up rows alone.
        EXPECT_EQ(h, 2);
        EXPECT_EQ(Px(dib, 0, 0), RGB(3, 2, 1));
        EXPECT_EQ(Px(dib, 0, 1), RGB(6, 5, 4));
        orvex::DibLock d(dib);
        EXPECT_EQ(d.header()->biSize, 40u); // the packed DIB keeps the plain header
        GlobalUnlock(dib);
        DI1(dib);
    }
}

// A bit-field BMP as image editors write it: the masks in a 108- or 124-byte header, or as
// three masks after a 40-byte one (the alpha mask then absent).
std::vector<uint8_t> BitFieldBmp(int bits, int headerSize, std::array<uint32_t, 4> masks, int width,
                                 int height, std::vector<uint8_t> pixels) {
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.bitCount = bits;
    s.headerSize = headerSize;
    s.compression = 3;
    s.colors = headerSize == 40 ? 3 : 0; // room for the three masks, overwritten below
    s.pixels = std::move(pixels);
    auto b = BuildBmp(s);
    // Offset 54 holds for both layouts. After a 40-byte header the masks begin at 14 + 40, and a
    // larger header keeps its mask fields at the same place, so just the number of masks differs.
    for (int i = 0; i < (headerSize == 40 ? 3 : 4); ++i)
        Put32(b, 54 + 4 * size_t(i), masks[size_t(i)]);
    if (headerSize >= 108) Put32(b, 70, 0x73524742); // "sRGB" colour space, as editors set
    return b;
}

// The masks stand in the order red, green, blue, alpha, and a zero alpha means the pixels have
// none. These five sets are the combinations the next tests expect to be read at their own depth.
constexpr std::array<uint32_t, 4> kArgb{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
constexpr std::array<uint32_t, 4> kXrgb{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
constexpr std::array<uint32_t, 4> k565{0xF800, 0x07E0, 0x001F, 0};
constexpr std::array<uint32_t, 4> k555{0x7C00, 0x03E0, 0x001F, 0};
constexpr std::array<uint32_t, 4> k1555{0x7C00, 0x03E0, 0x001F, 0x8000};

// 32-bit and 5-5-5 rows are the plain rows of their depth; 5-6-5 rows widen to 24 bits.
TEST_F(ImageFileTest, BitFieldFilesAsEditorsWriteThem) {
    // Two pixels a row, two rows stored bottom-up: bottom row first.
    const std::vector<uint8_t> rows32 = {1, 2, 3, 0xFF, 4,  5,  6,  0x80,  // bottom
                                         7, 8, 9, 0x00, 10, 11, 12, 0xFF}; // top
    // 5-6-5: bottom row pure red, white; top row pure green, pure blue.
    const std::vector<uint8_t> rows565 = {0x00, 0xF8, 0xFF, 0xFF, 0xE0, 0x07, 0x1F, 0x00};
    // 5-5-5: bottom row red, blue; top row green, black (alpha bit set on the first).
    const std::vector<uint8_t> rows555 = {0x00, 0xFC, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x00};
    // In the 5-6-5 files the bytes 00 F8 are 0xF800, full red, which becomes 0, 0, 255 in blue,
    // green, red order. A full 5-bit value of 31 must widen to 255, not 248. Two pixels make 6
    // bytes, so each row ends with 2 of padding.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int bits;                     // of the packed DIB
        std::vector<uint8_t> dibRows; // its rows as stored, bottom-up
    } cases[] = {
        {"32-bit, 124-byte header, alpha", BitFieldBmp(32, 124, kArgb, 2, 2, rows32), 32, rows32},
        {"32-bit, 108-byte header, no alpha", BitFieldBmp(32, 108, kXrgb, 2, 2, rows32), 32,
         rows32},
        {"32-bit, masks after a 40-byte header", BitFieldBmp(32, 40, kXrgb, 2, 2, rows32), 32,
         rows32},
        {"5-6-5, 124-byte header",
         BitFieldBmp(16, 124, k565, 2, 2, rows565),
         24,
         {0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0}},
        {"5-6-5, masks after a 40-byte header",
         BitFieldBmp(16, 40, k565, 2, 2, rows565),
         24,
         {0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0}},
        {"5-5-5, 124-byte header", BitFieldBmp(16, 124, k555, 2, 2, rows555), 16, rows555},
        {"1-5-5-5, 124-byte header", BitFieldBmp(16, 124, k1555, 2, 2, rows555), 16, rows555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("bf.bmp", c.file);
        int error = -1;
        HGLOBAL dib = ReadBmp("bf.bmp", &error);
        ASSERT_NE(dib, 0u);
        EXPECT_EQ(error, 0);
        {
            orvex::DibLock d(dib);
            ASSERT_TRUE(d.ok());
            // Whatever header the file had, the result has the plain 40-byte one and no bit-field
            // compression, so code using the DIB doesn't have to know about masks.
            EXPECT_EQ(d.header()->biSize, 40u);
            EXPECT_EQ(d.header()->biCompression, uint32_t(BI_RGB));
            EXPECT_EQ(d.bitCount(), c.bits);
            EXPECT_EQ(d.width(), 2);
            EXPECT_EQ(d.height(), 2);
            // Compares the raw rows, so the alpha bytes and the top bit of 5-5-5 pixels are
            // checked to come through unchanged, along with the padding.
            EXPECT_EQ(std::vector<uint8_t>(d.bits(), d.bits() + c.dibRows.size()), c.dibRows);
        }
        DI1(dib);
        int32_t size[2] = {0, 0};
        // DI7 has to accept the same bit-field headers as the full reader; otherwise a file could
        // load although its size is reported as unreadable.
        EXPECT_EQ(DI7(Path("bf.bmp").c_str(), size), 1);
        EXPECT_EQ(size[0], 2);
        EXPECT_EQ(size[1], 2);
    }
    // A 5-6-5 picture of odd width stored top-down: rows padded, turned the right way up.
    WriteBytes("td.bmp", BitFieldBmp(16, 124, k565, 3, -2,
                                     {0x00, 0xF8, 0x00, 0xF8, 0x00, 0xF8, 0, 0,    // top: red
                                      0x1F, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0, 0})); // blue
    int16_t w = 0, h = 0;
    // Padding differs on the two sides: three 16-bit pixels take 6 bytes padded to 8 in the file,
    // and three 24-bit ones take 9 padded to 12 in memory. Both strides have to be respected while
    // the rows are also turned over.
    HGLOBAL dib = DI2(Path("td.bmp").c_str(), &w, &h);
    ASSERT_NE(dib, 0u);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(Px(dib, x, 0), RGB(255, 0, 0));
        EXPECT_EQ(Px(dib, x, 1), RGB(0, 0, 255));
    }
    DI1(dib);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(ImageFileTest, OtherBitFieldsAreRefused) {
    // Eight zero bytes are two complete rows of one 32-bit pixel, so the 32-bit files below have
    // their full pixel data and fail because of their masks.
    const std::vector<uint8_t> px32(8, 0), px16(4, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int error;
    } cases[] = {
        {"red and blue swapped",
         BitFieldBmp(32, 124, {0x000000FF, 0x0000FF00, 0x00FF0000, 0}, 1, 2, px32),
         kImageErrFormat},
        {"alpha in the low byte",
         BitFieldBmp(32, 124, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, 1, 2, px32),
         kImageErrFormat},
        {"partial alpha", BitFieldBmp(32, 124, {0xFF0000, 0xFF00, 0xFF, 0x7F000000}, 1, 2, px32),
         kImageErrFormat},
        {"16-bit 4-4-4", BitFieldBmp(16, 124, {0x0F00, 0x00F0, 0x000F, 0}, 1, 2, px16),
         kImageErrFormat},
        {"5-6-5 with alpha", BitFieldBmp(16, 124, {0xF800, 0x07E0, 0x001F, 0x8000}, 1, 2, px16),
         kImageErrFormat},
        {"32-bit masks on 16 bits", BitFieldBmp(16, 124, kXrgb, 1, 2, px16), kImageErrFormat},
        {"16-bit masks on 32 bits", BitFieldBmp(32, 124, k565, 1, 2, px32), kImageErrFormat},
        {"all masks zero", BitFieldBmp(32, 40, {0, 0, 0, 0}, 1, 2, px32), kImageErrFormat},
        {"bit fields at 24 bits", BitFieldBmp(24, 124, kXrgb, 1, 2, px32), kImageErrFormat},
        {"bit fields at 8 bits", BitFieldBmp(8, 124, kXrgb, 4, 2, px32), kImageErrFormat},
        {"masks cut off",
         [&] {
             auto b = BitFieldBmp(32, 40, kXrgb, 1, 2, px32);
             // The three masks occupy bytes 54 to 65, so a length of 60 ends the file in the
             // middle of the second one.
             b.resize(60);
             return b;
         }(),
         kImageErrFormat},
        {"5-6-5 pixels cut short",
         [&] {
             auto b = BitFieldBmp(16, 40, k565, 1, 2, px16);
             b.resize(b.size() - 1);
             return b;
         }(),
         kImageErrData},
        {"pixel offset inside the masks",
         [&] {
             auto b = BitFieldBmp(16, 40, k565, 1, 2, px16);
             // Behind the masks the pixels can start at 66 at the earliest. An offset of 58 would
             // have the second and third masks read as pixels.
             Put32(b, 10, 58);
             return b;
         }(),
         kImageErrData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectBmpRefused(c.file, c.error);
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

// Damaged and unsupported files: each fails with its code, never a partial image.
TEST_F(ImageFileTest, DamagedBmpTable) {
    // Returns a new, valid layout per call, so a case changes one field without affecting the
    // others. Its 16 bytes are 2 by 2 pixels at 24 bits, each row being 6 bytes padded to 8.
    auto good = [] {
        BmpLayout s;
        s.pixels.assign(16, 9);
        return s;
    };
    // Each case holds a function, so its file is built inside the loop. Format errors stand for
    // headers that can't be accepted at all, data errors for acceptable headers that disagree with
    // the length or layout of the file.
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> build;
        int error;
    } cases[] = {
        {"empty file", [] { return std::vector<uint8_t>(); }, kImageErrFormat},
        {"truncated file header",
         [&] {
             auto b = BuildBmp(good());
             b.resize(10);
             return b;
         },
         kImageErrFormat},
        {"truncated info header",
         [&] {
             auto b = BuildBmp(good());
             b.resize(30);
             return b;
         },
         kImageErrFormat},
        {"not BM",
         [&] {
             auto b = BuildBmp(good());
             b[0] = 'X';
             return b;
         },
         kImageErrFormat},
        {"core header",
         [] {
             BmpLayout s;
             s.headerSize = 12;
             s.pixels.assign(40, 0);
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"header size 64",
         [] {
             // The readable files in these tests have headers of 40, 108 or 124 bytes. Another
             // size is refused instead of being read as if its fields were known.
             BmpLayout s;
             s.headerSize = 64;
             s.pixels.assign(16, 0);
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"bit count 0",
         [&] {
             auto s = good();
             s.bitCount = 0;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"bit count 7",
         [&] {
             auto s = good();
             s.bitCount = 7;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"bit count 48",
         [&] {
             auto s = good();
             s.bitCount = 48;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"run-length compressed",
         [&] {
             auto s = good();
             s.compression = 1;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"bit fields",
         [&] {
             // Bit fields at the layout's default of 24 bits are refused. Bit-field files that do
             // load, at 16 and 32 bits, are covered by BitFieldFilesAsEditorsWriteThem.
             auto s = good();
             s.compression = 3;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"width 0",
         [&] {
             auto s = good();
             s.width = 0;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"negative width",
         [&] {
             auto s = good();
             // A negative height means top-down rows, but a negative width has no meaning and is a
             // format error.
             s.width = -2;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"height 0",
         [&] {
             auto s = good();
             s.height = 0;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"lowest height",
         [&] {
             auto s = good();
             // A negative height has to be negated for use, and the lowest 32-bit integer has no
             // positive counterpart, so it must be caught before that step.
             s.height = INT32_MIN;
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"257 colours at 8 bits",
         [] {
             BmpLayout s;
             s.bitCount = 8;
             // Eight bits can name 256 colours at most, and one bit in the next case can name 2. A
             // larger count would place the pixels behind a table that can't exist.
             s.clrUsed = 257;
             s.pixels.assign(8, 0);
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"3 colours at 1 bit",
         [] {
             BmpLayout s;
             s.bitCount = 1;
             s.clrUsed = 3;
             s.colors = 3;
             s.pixels.assign(8, 0);
             return BuildBmp(s);
         },
         kImageErrFormat},
        {"huge dimensions",
         [&] {
             auto s = good();
             // Both sides are positive, so the header passes as a format. The row size alone
             // exceeds 32 bits, and the product must be worked out without wrapping into a small
             // number that seems to fit the file.
             s.width = 0x7FFFFFFF;
             s.height = 0x7FFFFFFF;
             return BuildBmp(s);
         },
         kImageErrData},
        {"more pixels than the file",
         [&] {
             auto s = good();
             // 100 pixels need rows of 300 bytes, so 100 rows call for 30000 bytes where the file
             // holds 16.
             s.width = 100;
             s.height = 100;
             return BuildBmp(s);
         },
         kImageErrData},
        {"image size below stride x height",
         [&] {
             auto s = good();
             // The rows need 16 bytes and the header states 8. The stated size isn't used in place
             // of the computed one; the contradiction is an error.
             s.sizeImage = 8;
             return BuildBmp(s);
         },
         kImageErrData},
        {"image size past the end",
         [&] {
             auto s = good();
             s.sizeImage = 1 << 30;
             return BuildBmp(s);
         },
         kImageErrData},
        {"pixel offset past the end",
         [&] {
             auto s = good();
             // Adding the 16 bytes of pixels to 0x7FFFFFF0 gives 0x80000000, which no longer fits
             // a signed 32-bit integer, so the end of the pixels has to be compared without such a
             // sum going negative.
             s.offBits = 0x7FFFFFF0;
             return BuildBmp(s);
         },
         kImageErrData},
        {"pixel offset inside the colour table",
         [] {
             BmpLayout s;
             s.bitCount = 8;
             s.colors = 256;
             // A table of 256 entries runs from 54 to 54 + 1024 = 1078, so 60 points into its
             // second entry.
             s.offBits = 60;
             s.pixels.assign(8, 0);
             return BuildBmp(s);
         },
         kImageErrData},
        {"colour table cut short",
         [] {
             BmpLayout s;
             s.bitCount = 8;
             s.colors = 10;
             return BuildBmp(s);
         },
         kImageErrData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes through BMP_Read, DI7 and DI2. The helper leaves bad.bmp on disk, and the
        // DIBSECTION_Load below reads that same file.
        ExpectBmpRefused(c.build(), c.error);
        EXPECT_EQ(DIBSECTION_Load(Path("bad.bmp").c_str()), 0u);
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(ImageFileTest, ShortPixelsReadNothingPastTheEnd) {
    // The header claims 2 x 2 but the file ends one byte early; the check happens before
    // reading, and the reader stops where the file does.
    BmpLayout s;
    // One byte less than the 16 that two padded rows need.
    s.pixels.assign(15, 1);
    WriteBytes("short.bmp", BuildBmp(s));
    int error = 0;
    EXPECT_EQ(ReadBmp("short.bmp", &error), 0u);
    EXPECT_EQ(error, kImageErrData);
    // The whole file with a byte to spare is fine.
    s.pixels.assign(17, 1);
    // Bytes behind the pixels are tolerated: the length check asks for at least enough data, not
    // for an exact match.
    WriteBytes("long.bmp", BuildBmp(s));
    HGLOBAL dib = ReadBmp("long.bmp", &error);
    EXPECT_NE(dib, 0u);
    DI1(dib);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(ImageFileTest, KindByExtension) {
    using orvex::ImageKind;
    // Case doesn't matter, the last dot decides, and a dot in a folder name doesn't count. Exactly
    // "jpg" and "tga" are special; other names, .jpeg and .png included, mean BMP.
    EXPECT_EQ(orvex::ImageKindOfName("a.jpg"), ImageKind::Jpeg);
    EXPECT_EQ(orvex::ImageKindOfName("A.JPG"), ImageKind::Jpeg);
    EXPECT_EQ(orvex::ImageKindOfName("a.jpeg"), ImageKind::Bmp);
    EXPECT_EQ(orvex::ImageKindOfName("a.tar.TgA"), ImageKind::Tga);
    EXPECT_EQ(orvex::ImageKindOfName("dir.jpg\\file"), ImageKind::Bmp);
    EXPECT_EQ(orvex::ImageKindOfName("noext"), ImageKind::Bmp);
    EXPECT_EQ(orvex::ImageKindOfName("a.png"), ImageKind::Bmp);

    HGLOBAL dib = SolidDib(4, 4, RGB(10, 200, 30));
    for (const char* name : {"k.JPG", "k.tga", "k.jpeg", "k"}) {
        // DI3 picks its writer by the same rule, so one picture yields four files whose first
        // bytes or length below tell which writer ran.
        ASSERT_EQ(DI3(dib, Path(name).c_str()), 0) << name;
    }
    EXPECT_EQ(ReadBytes("k.JPG")[0], 0xFF);
    EXPECT_EQ(ReadBytes("k.JPG")[1], 0xD8);
    // 18 bytes of header and 4 x 4 pixels of 3 bytes.
    EXPECT_EQ(ReadBytes("k.tga").size(), 18u + 48);
    EXPECT_EQ(ReadBytes("k.jpeg")[0], 'B');
    EXPECT_EQ(ReadBytes("k")[0], 'B');
    DI1(dib);
    // A JPEG under the name .jpeg is read as a BMP and fails on the "BM" test.
    std::filesystem::copy_file(Path("k.JPG"), Path("real.jpeg"));
    EXPECT_EQ(DI2(Path("real.jpeg").c_str(), nullptr, nullptr), 0u);
}

TEST_F(ImageFileTest, RedJpegComesBackRed) {
    HGLOBAL dib = SolidDib(16, 16, RGB(255, 0, 0));
    ASSERT_EQ(DI3(dib, Path("x.JPG").c_str()), 0);
    DI1(dib);
    int16_t w = 0, h = 0;
    HGLOBAL back = DI2(Path("x.JPG").c_str(), &w, &h);
    ASSERT_NE(back, 0u);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    // Steps of 5 visit 0, 5, 10 and 15, so the outer rows and columns are checked as well.
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 5) {
            COLORREF c = Px(back, x, y);
            // JPEG is lossy, so the colours are compared with a margin. Swapped red and blue would
            // still fail by a wide distance.
            EXPECT_LE(GetBValue(c), 8);
            EXPECT_LE(GetGValue(c), 8);
            EXPECT_GE(GetRValue(c), 245);
        }
    int32_t size[2];
    EXPECT_EQ(DI7(Path("x.JPG").c_str(), size), 1);
    EXPECT_EQ(size[0], 16);
    int jw = 0, jh = 0;
    EXPECT_EQ(JPEG_GetSize(Path("x.JPG").c_str(), &jw, &jh), 1);
    EXPECT_EQ(jh, 16);
    DI1(back);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(ImageFileTest, JpegKeepsTopAndBottom) {
    // The colours change at row 16, a multiple of the block sizes JPEG works with, so no block
    // mixes them and the tight limits below can hold.
    HGLOBAL dib =
        MakeDib(16, 32, [](int, int y) { return y < 16 ? RGB(0, 0, 255) : RGB(255, 255, 0); });
    // Returns 1 on success, whereas DI3 and DI6 return 0. Mixing the two conventions up turns a
    // failure into a success.
    ASSERT_EQ(DIB_SaveJpeg(dib, Path("tb.jpg").c_str()), 1);
    DI1(dib);
    HGLOBAL back = DIB_LoadJpeg(Path("tb.jpg").c_str());
    ASSERT_NE(back, 0u);
    // Row 2 lies in the blue upper half and row 29 in the yellow lower half, so a picture returned
    // upside down fails both red and blue checks.
    EXPECT_GE(GetBValue(Px(back, 3, 2)), 240);
    EXPECT_GE(GetRValue(Px(back, 3, 29)), 240);
    EXPECT_LE(GetBValue(Px(back, 3, 29)), 15);
    DI1(back);
}

TEST_F(ImageFileTest, GreyJpegLoadsAsEqualBytesAndCmykIsRefused) {
    WriteJpeg("grey.jpg", 9, 5, 1, 128);
    HGLOBAL grey = DIB_LoadJpeg(Path("grey.jpg").c_str());
    ASSERT_NE(grey, 0u);
    int w = 0, h = 0;
    DIB_GetDim(grey, &w, &h);
    EXPECT_EQ(w, 9);
    // The stride is 9 x 3 = 27 bytes padded to 28, which gives 40 + 28 x 5 = 180 bytes.
    EXPECT_EQ(h, 5);
    // The block holds the header and 24-bit rows, no more.
    EXPECT_EQ(GlobalSize(grey), 40u + DibStride(9, 24) * 5);
    // Row 4 is the last one and x runs to the last column, so the check also covers the edge where
    // one sample per pixel is spread over three bytes.
    for (int x = 0; x < 9; ++x) {
        COLORREF c = Px(grey, x, 4);
        EXPECT_EQ(GetRValue(c), GetGValue(c));
        EXPECT_EQ(GetGValue(c), GetBValue(c));
        EXPECT_NEAR(GetRValue(c), 128, 2);
    }
    DI1(grey);
    WriteJpeg("cmyk.jpg", 8, 8, 4, 50);
    EXPECT_EQ(DIB_LoadJpeg(Path("cmyk.jpg").c_str()), 0u);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(ImageFileTest, DamagedJpegsFailWithoutEndingTheProcess) {
    // A varied picture keeps the compressed data long, so that cutting 200 bytes off the end
    // leaves the headers whole and damages just the image data.
    HGLOBAL dib = MakeDib(64, 64, [](int x, int y) { return RGB(x * 4, y * 4, (x ^ y) * 4); });
    ASSERT_EQ(DIB_SaveJpeg(dib, Path("good.jpg").c_str()), 1);
    DI1(dib);
    auto good = ReadBytes("good.jpg");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"not a JPEG", {'B', 'M', 1, 2, 3, 4, 5, 6}},
        {"only the start marker", {0xFF, 0xD8}},
        {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"cut in the data", std::vector<uint8_t>(good.begin(), good.end() - 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("bad.jpg", c.bytes);
        // The library's standard error handler ends the process on a fatal error. Reaching the
        // next case shows that the reader turned the error into a zero handle instead.
        EXPECT_EQ(DIB_LoadJpeg(Path("bad.jpg").c_str()), 0u);
        EXPECT_EQ(DIBSECTION_Load(Path("bad.jpg").c_str()), 0u);
    }
    // A header that is whole gives its size even when the data is cut.
    int w = 0, h = 0;
    // Relies on the order of the table: bad.jpg still holds the last case, the one cut in its
    // data. A case added after it would change what is measured here.
    EXPECT_EQ(JPEG_GetSize(Path("bad.jpg").c_str(), &w, &h), 1);
    EXPECT_EQ(w, 64);
    WriteBytes("bad.jpg", {0xFF, 0xD8});
    EXPECT_EQ(JPEG_GetSize(Path("bad.jpg").c_str(), &w, &h), 0);
    EXPECT_EQ(JPEG_GetSize(Path("missing.jpg").c_str(), &w, &h), 0);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

// Without its buffer a reader or writer fails, and the file it had opened is closed: nothing
// keeps holding it against writers afterwards.
TEST_F(ImageFileTest, JpegCodecWithoutBufferFailsAndReleasesTheFile) {
    HGLOBAL dib = SolidDib(8, 8, RGB(200, 10, 10));
    ASSERT_EQ(DIB_SaveJpeg(dib, Path("x.jpg").c_str()), 1);
    const auto before = ReadBytes("x.jpg");
    int w = 0, h = 0;
    int32_t size[2] = {0, 0};
    {
        // Nothrow requests of 16384 bytes or more fail inside this block. The guard ends with it,
        // so the checks that follow run with normal allocation.
        FailLargeNothrowNew fail(16384);
        EXPECT_EQ(JPEG_GetSize(Path("x.jpg").c_str(), &w, &h), 0);
        EXPECT_EQ(DI7(Path("x.jpg").c_str(), size), 0);
        EXPECT_EQ(DIB_LoadJpeg(Path("x.jpg").c_str()), 0u);
        // Saving over the existing x.jpg makes a failure visible: a writer that emptied or
        // replaced the target before obtaining its buffer would change the bytes compared below.
        EXPECT_EQ(DIB_SaveJpeg(dib, Path("x.jpg").c_str()), 0);
    }
    // An exclusive open is refused while some other handle to the file exists, so it shows that
    // the three readers and the writer let go of it on their failure paths.
    HFILE f = _lopen(Path("x.jpg").c_str(), OF_READWRITE | OF_SHARE_EXCLUSIVE);
    EXPECT_NE(f, HFILE_ERROR) << "the file is still held";
    if (f != HFILE_ERROR) _lclose(f);
    // The failed save left the old file as it was, with no temporary file beside it.
    EXPECT_EQ(ReadBytes("x.jpg"), before);
    EXPECT_TRUE(Leftovers({"x.jpg"}).empty());
    // The same call succeeds once memory is available again, so the failures above came from the
    // refused buffer and not from the file.
    EXPECT_EQ(JPEG_GetSize(Path("x.jpg").c_str(), &w, &h), 1);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    DI1(dib);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(ImageFileTest, JpegWriterRefusesOtherDepthsAndMissingFolders) {
    // An 8-bit DIB's rows are a third of what the codec would read.
    BmpLayout s;
    s.bitCount = 8;
    s.width = 4;
    s.height = 4;
    s.colors = 256;
    s.pixels.assign(16, 1);
    WriteBytes("p8.bmp", BuildBmp(s));
    HGLOBAL p8 = DI2(Path("p8.bmp").c_str(), nullptr, nullptr);
    ASSERT_NE(p8, 0u);
    EXPECT_EQ(DIB_SaveJpeg(p8, Path("p8.jpg").c_str()), 0);
    // The JPEG writer reports just 0 or 1, and DI3 translates its failure into the general write
    // error. The TGA path in the next line names the depth as a format error.
    EXPECT_EQ(DI3(p8, Path("p8.jpg").c_str()), orvex::kImageErrWrite);
    EXPECT_EQ(DI3(p8, Path("p8.tga").c_str()), kImageErrFormat);
    DI1(p8);
    HGLOBAL dib = SolidDib(4, 4, 0);
    EXPECT_EQ(DIB_SaveJpeg(dib, Path("none/x.jpg").c_str()), 0);
    DI1(dib);
    EXPECT_TRUE(Leftovers({"p8.bmp"}).empty());
}

TEST_F(ImageFileTest, TgaHeaderAndPixels) {
    // The first column is black, to test the transparency rule. In the other columns blue is 100 +
    // x, green y and red x, so that each byte of a pixel can be traced to its source.
    HGLOBAL dib =
        MakeDib(3, 2, [](int x, int y) { return x == 0 ? RGB(0, 0, 0) : RGB(x, y, 100 + x); });
    orvex::DibLock d(dib);
    int size = 0;
    // With null for the pixels the rows behind the DIB's own header are used, and with null for
    // the alpha image it is made from the colours. The size in `size` counts the 18-byte header
    // too.
    uint8_t* block = DIB_ToTga(d.header(), nullptr, nullptr, 32, &size);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(size, 18 + 4 * 6);
    // Byte 2 is the type, uncompressed true colour. The width 3 and height 2 stand little-endian
    // from byte 12, byte 16 is the depth of 32 and byte 17 the number of alpha bits, 8.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 32, 0, 0, 0, 0, 3, 0, 2, 0, 32, 8};
    EXPECT_EQ(0, std::memcmp(block, header, 18));
    // Bottom row first; black pixels transparent, the others opaque.
    const uint8_t firstRow[12] = {0, 0, 0, 0, 101, 1, 1, 255, 102, 1, 2, 255};
    EXPECT_EQ(0, std::memcmp(block + 18, firstRow, 12));
    ASSERT_EQ(DIB_WriteTgaBlock(block, size, Path("a.tga").c_str()), 0);
    EXPECT_EQ(ReadBytes("a.tga").size(), size_t(size));
    // DIB_ToTga returns the address of a locked global block. The caller looks up its handle from
    // that address and must unlock it before freeing it.
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);

    // Alpha from a second image: its first (blue) byte.
    HGLOBAL alpha = SolidDib(3, 2, RGB(0, 0, 77));
    orvex::DibLock a(alpha);
    block = DIB_ToTga(d.header(), d.bits(), a.bits(), 32, &size);
    // The alpha of the first pixel is 77 although that pixel is black: once a second image is
    // given, its values replace the rule that black is transparent.
    EXPECT_EQ(block[18 + 3], 77);
    EXPECT_EQ(block[18 + 7], 77);
    handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);

    // At 8 bits a pixel is a single byte, its blue part: the second pixel of the bottom row gives
    // 101. No alpha bits are announced then, although the type byte stays 2.
    block = DIB_ToTga(d.header(), nullptr, nullptr, 8, &size);
    ASSERT_EQ(size, 18 + 6);
    EXPECT_EQ(block[2], 2);
    EXPECT_EQ(block[7], 8);
    EXPECT_EQ(block[17], 0);
    EXPECT_EQ(block[18 + 1], 101);
    handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);

    // A depth of 16 is refused. The size is set to 0 as well, so the 24 left from the previous
    // call can't be taken for the length of a null block.
    EXPECT_EQ(DIB_ToTga(d.header(), nullptr, nullptr, 16, &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(DIB_WriteTgaBlock(nullptr, 10, Path("b.tga").c_str()), orvex::kImageErrMemory);
    EXPECT_EQ(DIB_SaveTga(d.header(), nullptr, nullptr, 24, Path("no/dir/b.tga").c_str()),
              orvex::kImageErrOpen);
    EXPECT_EQ(DIB_SaveTga(d.header(), nullptr, nullptr, 24, Path("c.tga").c_str()), 0);
    // Rows aren't padded in a TGA: 2 rows of 9 bytes make 18, where a BMP would hold 24.
    EXPECT_EQ(ReadBytes("c.tga").size(), 18u + 18);
    GlobalUnlock(alpha);
    GlobalUnlock(dib);
    DI1(alpha);
    DI1(dib);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

class StackTest : public ImageFileTest {
  protected:
    // Writes a file of w by h pixels. At 24 bits it is filled with the colour c; at other depths c
    // is ignored and the rows are a fixed byte pattern, because those files are there to be
    // refused.
    void WriteRows(const std::string& name, int w, int h, COLORREF c, int bits = 24) {
        HGLOBAL dib = SolidDib(w, h, c);
        orvex::DibLock d(dib);
        if (bits == 24) {
            ASSERT_EQ(DI6(d.bits(), w, h, 24, Path(name).c_str()), 0);
        } else {
            std::vector<uint8_t> rows(DibStride(w, WORD(bits)) * size_t(h), 0xAA);
            ASSERT_EQ(DI6(rows.data(), w, h, bits, Path(name).c_str()), 0);
        }
        GlobalUnlock(dib);
        DI1(dib);
    }
};

TEST_F(StackTest, TwoFilesOfTheSameWidthStack) {
    WriteRows("one.bmp", 100, 10, RGB(255, 0, 0));
    WriteRows("two.bmp", 100, 10, RGB(0, 0, 255));
    ASSERT_EQ(DFC1(Path("one.bmp").c_str(), Path("two.bmp").c_str()), 1);
    auto b = ReadBytes("one.bmp");
    // 100 pixels take 300 bytes, already a multiple of 4, so there is no padding and 10 + 10 rows
    // come to 6000 bytes.
    const uint32_t image = 300 * 20;
    EXPECT_EQ(b.size(), 54 + image);
    EXPECT_EQ(Le32(b, 2), 54 + image); // file size and image size move together
    EXPECT_EQ(Le32(b, 34), image);
    EXPECT_EQ(Le32(b, 22), 20u);
    HGLOBAL dib = DI2(Path("one.bmp").c_str(), nullptr, nullptr);
    ASSERT_NE(dib, 0u);
    // BMP rows are stored bottom-up, so rows appended at the end of the file show above the ones
    // already there.
    EXPECT_EQ(Px(dib, 50, 0), RGB(0, 0, 255)); // upper half: file 2
    EXPECT_EQ(Px(dib, 50, 19), RGB(255, 0, 0));
    DI1(dib);
    EXPECT_TRUE(Leftovers({"one.bmp", "two.bmp"}).empty());
}

TEST_F(StackTest, MismatchedFilesLeaveFileOneAlone) {
    WriteRows("one.bmp", 100, 10, RGB(255, 0, 0));
    // 99 pixels take 297 bytes, padded to 300, the same stride as 100 pixels. The widths
    // themselves must be compared; equal row sizes would let this file through.
    WriteRows("narrow.bmp", 99, 10, RGB(0, 0, 255));
    WriteRows("mono.bmp", 100, 10, 0, 1);
    WriteBytes("junk.bmp", {'B', 'M', 0});
    auto before = ReadBytes("one.bmp");
    EXPECT_EQ(DFC1(Path("one.bmp").c_str(), Path("narrow.bmp").c_str()), 0);
    EXPECT_EQ(DFC1(Path("one.bmp").c_str(), Path("mono.bmp").c_str()), 0); // 62-byte header
    EXPECT_EQ(DFC1(Path("one.bmp").c_str(), Path("junk.bmp").c_str()), 0);
    EXPECT_EQ(DFC1(Path("one.bmp").c_str(), Path("missing.bmp").c_str()), 0);
    EXPECT_EQ(DFC1(Path("missing.bmp").c_str(), Path("one.bmp").c_str()), 0);
    // After five refused calls, with either the first or the second file at fault, file 1 must be
    // identical byte by byte.
    EXPECT_EQ(ReadBytes("one.bmp"), before);
    // A 108-byte header is not the 54-byte form the stacking is for.
    BmpLayout s;
    s.width = 100;
    s.height = 1;
    s.headerSize = 108;
    // One full row of the matching width and the same depth, which leaves the header size as the
    // reason for refusing the file.
    s.pixels.assign(300, 0);
    WriteBytes("v4.bmp", BuildBmp(s));
    EXPECT_EQ(DFC1(Path("one.bmp").c_str(), Path("v4.bmp").c_str()), 0);
    EXPECT_EQ(ReadBytes("one.bmp"), before);
}

// Adds an 8 by 6 section to the fixture and points the engine at an empty folder, so that the
// saves tested here go through the engine's own BMP, JPEG and TGA writers.
class SectionSaveTest : public ImageFileTest {
  protected:
    HBITMAP section = 0;
    void SetUp() override {
        ImageFileTest::SetUp();
        // No outside image library in an empty folder: the engine's own writers answer.
        orvex::SetEngineModuleFolder(folder.string().c_str());
        // Comes after the change of folder and is repeated in TearDown, so that state kept from
        // another test doesn't answer here and none is passed on.
        orvex::GDIP_ResetState();
        section = DIBSECTION_Create(8, 6);
        DIBSECTION ds{};
        orvex::DibSectionInfo(section, &ds);
        // Eight pixels at 24 bits need 24 bytes, which require no padding, so this fills 24 x 6 =
        // 144 bytes with a value the loading test can recognise.
        std::memset(ds.dsBm.bmBits, 0x80, size_t(ds.dsBm.bmWidthBytes) * 6);
    }
    // The section is destroyed and the module folder put back to its default before the base
    // fixture finishes.
    void TearDown() override {
        DIBSECTION_Destroy(section);
        orvex::GDIP_ResetState();
        orvex::SetEngineModuleFolder(nullptr);
        ImageFileTest::TearDown();
    }
};

TEST_F(SectionSaveTest, FallbacksByExtension) {
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("a.png").c_str()), 0);
    EXPECT_EQ(ReadBytes("a.png")[0], 'B'); // a BMP under that name
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("a.jpg").c_str()), 0);
    EXPECT_EQ(ReadBytes("a.jpg")[0], 0xFF);
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("a.tga").c_str()), 0);
    EXPECT_EQ(ReadBytes("a.tga").size(), 18u + 8 * 6 * 3);
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("plain").c_str()), 0);
    EXPECT_EQ(ReadBytes("plain").size(), 54u + 24 * 6);
    // The same missing folder gives two codes: the JPEG writer says just that it failed, which
    // becomes a write error, while the BMP writer can report that the file didn't open.
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("x/a.jpg").c_str()), orvex::kImageErrWrite);
    EXPECT_EQ(DIBSECTION_Save(section, 0, 0, -1, Path("x/a.bmp").c_str()), orvex::kImageErrOpen);
    EXPECT_EQ(DIBSECTION_Save(0, 0, 0, -1, Path("z.bmp").c_str()), orvex::kImageErrMemory);
    // Confirms that the results above came from the fallbacks, not from an image library that
    // happened to be found.
    EXPECT_FALSE(orvex::GDIP_Loaded());
}

TEST_F(SectionSaveTest, ReducedSavesAndLoadingBack) {
    // The last argument divides both sides, so 8 by 6 becomes 4 by 3; a value of 1 keeps the full
    // size.
    EXPECT_EQ(DIBSECTION_SaveInBmpFile(section, 0, 0, -1, Path("half.bmp").c_str(), 2), 0);
    int32_t size[2];
    ASSERT_EQ(DI7(Path("half.bmp").c_str(), size), 1);
    EXPECT_EQ(size[0], 4);
    EXPECT_EQ(size[1], 3);
    EXPECT_EQ(DIBSECTION_SaveInBmpFile(section, 0, 0, -1, Path("one.bmp").c_str(), 1), 0);
    ASSERT_EQ(DI7(Path("one.bmp").c_str(), size), 1);
    EXPECT_EQ(size[0], 8);
    // Nine is larger than both sides, so dividing by it would leave no pixels, and the save is
    // refused with the memory error.
    EXPECT_EQ(DIBSECTION_SaveInBmpFile(section, 0, 0, -1, Path("gone.bmp").c_str(), 9),
              orvex::kImageErrMemory);
    HBITMAP back = DIBSECTION_Load(Path("one.bmp").c_str());
    ASSERT_NE(back, 0u);
    DIBSECTION ds{};
    ASSERT_TRUE(orvex::DibSectionInfo(back, &ds));
    EXPECT_EQ(ds.dsBmih.biWidth, 8);
    // Byte 23 is the last one of the first 24-byte row, so the row was copied to its full width.
    EXPECT_EQ(static_cast<uint8_t*>(ds.dsBm.bmBits)[23], 0x80);
    DIBSECTION_Destroy(back);
    // Only 24-bit files fill a section.
    BmpLayout s;
    s.bitCount = 8;
    s.width = 8;
    s.height = 6;
    s.colors = 256;
    // Width 8 at 8 bits needs no padding, so the 48 bytes are complete and the file is a good BMP.
    // It is refused for its depth.
    s.pixels.assign(48, 0);
    WriteBytes("p8.bmp", BuildBmp(s));
    EXPECT_EQ(DIBSECTION_Load(Path("p8.bmp").c_str()), 0u);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

} // namespace

namespace {

TEST_F(ImageFileTest, ImageFileClassSlots) {
    DIBFILE base;
    EXPECT_EQ(base.bitCount, 0);
    EXPECT_EQ(base.planes, 1);
    EXPECT_EQ(base.header, nullptr);
    // No codec: reading and writing fail at the pixel slots.
    HFILE f = _lcreat(Path("base.bin").c_str(), 0);
    EXPECT_EQ(base.ReadFromHandle(f), 0);
    EXPECT_EQ(base.WriteToHandle(f), 0);
    _lclose(f);
    // Unlike WriteToHandle, this opens the file itself, and so it also has to remove what it
    // created when the pixel step fails.
    EXPECT_EQ(base.SaveToFile(Path("base2.bin").c_str()), 0);
    EXPECT_TRUE(Leftovers({"base.bin"}).empty()); // a failed save leaves nothing behind
    EXPECT_EQ(base.LoadFromFile(Path("missing.bin").c_str()), 0);
    // Preparing without a held image makes a zeroed header with room for the table.
    base.width = 5;
    base.height = 3;
    base.bitCount = 8;
    base.colorCount = 4;
    // Five pixels at 8 bits take 5 bytes padded to 8, so three rows are 24, the expected
    // biSizeImage. The table of 4 colours adds 16 bytes between the 40-byte header and the pixels.
    ASSERT_EQ(base.PrepareHeader(), 1);
    ASSERT_NE(base.header, nullptr);
    EXPECT_EQ(base.header->biSize, 40u);
    EXPECT_EQ(base.header->biSizeImage, 24u);
    EXPECT_EQ(base.header->biClrUsed, 0u);
    EXPECT_EQ(base.bitCountsDiffer, 1);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(base.pixels) - reinterpret_cast<uint8_t*>(base.header),
              40 + 16);
    // TakeDib hands the block over: the caller now owns it and frees it with DI1. Its size is 40 +
    // 16 + 24 = 80 bytes.
    HGLOBAL held = base.TakeDib();
    ASSERT_NE(held, 0u);
    EXPECT_EQ(GlobalSize(held), 40u + 16 + 24);
    EXPECT_EQ(GlobalFlags(held) & GMEM_LOCKCOUNT, 0u); // given back unlocked
    DI1(held);
    JPEGFILE jpeg;
    EXPECT_EQ(jpeg.quality, 75);
    EXPECT_EQ(jpeg.wantPalette, 0);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

TEST_F(ImageFileTest, JpegHeadersClaimingHugeImages) {
    std::vector<uint8_t> b;
    size_t sof = 0;
    ASSERT_NO_FATAL_FAILURE(SavedJpeg(&b, &sof));
    // At 65500 a side the rows would need about 12.9 thousand million bytes, which wraps in 32
    // bits. At 30000 it is 2.7 thousand million, which fits an unsigned 32-bit integer but not a
    // signed one. Zero describes an empty picture.
    for (unsigned side : {65500u, 30000u, 0u}) {
        SCOPED_TRACE(side);
        // Overwrites the same four bytes each time, so one buffer serves all three rounds.
        SetJpegSides(b, sof, side, side);
        WriteBytes("huge.jpg", b);
        EXPECT_EQ(DIB_LoadJpeg(Path("huge.jpg").c_str()), 0u);
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

// The decoder makes up the rows a short file lacks, so a header's size alone decides how
// much is allocated: beyond 16384 a side the picture is refused before decoding.
TEST_F(ImageFileTest, JpegPicturesBeyondTheLargestSideAreRefused) {
    std::vector<uint8_t> b;
    size_t sof = 0;
    ASSERT_NO_FATAL_FAILURE(SavedJpeg(&b, &sof));
    // The limit is tested on both sides at 16384 and one above. The last case has fewer pixels
    // than a 16384 by 16384 picture, about 147 million against 268 million, so it shows that the
    // limit applies to a side and not to the area.
    struct Case {
        unsigned width, height;
        bool loads;
    } cases[] = {{16384, 8, true},
                 {8, 16384, true},
                 {16385, 8, false},
                 {8, 16385, false},
                 {57349, 2560, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SetJpegSides(b, sof, c.width, c.height);
        WriteBytes("big.jpg", b);
        HGLOBAL got = DIB_LoadJpeg(Path("big.jpg").c_str());
        EXPECT_EQ(got != 0, c.loads);
        if (got) {
            int w = 0, h = 0;
            DIB_GetDim(got, &w, &h);
            // The compressed data is still that of a 16 by 16 picture, yet the result has the size
            // the header states, with the decoder supplying the rest.
            EXPECT_EQ(w, int(c.width));
            EXPECT_EQ(h, int(c.height));
            DI1(got);
        }
        HGLOBAL viaDi2 = DI2(Path("big.jpg").c_str(), nullptr, nullptr);
        EXPECT_EQ(viaDi2 != 0, c.loads) << "through DI2";
        // Called for refused files too, where the handle is 0, so the test relies on DI1 accepting
        // a zero handle.
        DI1(viaDi2);
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

} // namespace

namespace {

// Bytes changed at random in good files: each read either fails or gives a whole image.
TEST_F(ImageFileTest, MutatedFilesNeverHurt) {
    BmpLayout s;
    s.bitCount = 8;
    s.width = 7;
    s.height = 5;
    s.colors = 256;
    // Seven pixels at 8 bits are padded to 8, so five rows take 40 bytes. The two bit-field files
    // below are sized in the same way: 12 x 3 = 36 and 12 x 4 = 48.
    s.pixels.assign(40, 3);
    const auto bmp8 = BuildBmp(s);
    HGLOBAL dib = MakeDib(24, 17, [](int x, int y) { return RGB(x * 10, y * 15, x ^ y); });
    ASSERT_EQ(DI3(dib, Path("good.bmp").c_str()), 0);
    ASSERT_EQ(DI3(dib, Path("good.jpg").c_str()), 0);
    DI1(dib);
    const auto bmp24 = ReadBytes("good.bmp");
    const auto jpg = ReadBytes("good.jpg");
    const auto bf565 = BitFieldBmp(16, 124, k565, 5, 3, std::vector<uint8_t>(36, 0x5A));
    const auto bf32 = BitFieldBmp(32, 40, kXrgb, 3, 4, std::vector<uint8_t>(48, 0xA5));
    // The order matters: the loop takes round % 5 as the index and gives entry 2, the JPEG, its
    // .jpg name. Moving an entry would send files to the wrong reader.
    const std::vector<uint8_t>* bases[] = {&bmp8, &bmp24, &jpg, &bf565, &bf32};
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated. Adding
    // or removing a call to gen() changes all the files after it.
    std::mt19937 gen(2024);
    for (int round = 0; round < 1000; ++round) {
        const auto& base = *bases[round % 5];
        auto bytes = base;
        // Headers are where damage matters most: aim half the changes at the first 64 bytes.
        int changes = 1 + int(gen() % 4);
        for (int k = 0; k < changes; ++k) {
            size_t at =
                (gen() & 1) ? gen() % std::min<size_t>(64, bytes.size()) : gen() % bytes.size();
            bytes[at] = uint8_t(gen());
        }
        // About one file in five is also cut, to a length between 0 and one byte less than it had,
        // so damaged fields and missing data occur together.
        if (gen() % 5 == 0) bytes.resize(gen() % bytes.size());
        const std::string name = round % 5 == 2 ? "m.jpg" : "m.bmp";
        WriteBytes(name, bytes);
        int16_t w = 0, h = 0;
        HGLOBAL got = DI2(Path(name).c_str(), &w, &h);
        if (got) {
            {
                // The inner block ends the lock's life before DI1 frees the image.
                orvex::DibLock d(got);
                ASSERT_TRUE(d.ok());
                // The block must be at least as large as its own header says, because code that
                // walks the rows by that header would otherwise run past the end.
                EXPECT_GE(GlobalSize(got), DIB_GetSize(d.header()));
            }
            DI1(got);
        }
        int32_t size[2];
        // The result is ignored, since a changed header may still state a size. The call just has
        // to return, and the heap count after the loop shows that it kept no block.
        DI7(Path(name).c_str(), size);
    }
    EXPECT_EQ(platform::HeapLiveBlocks(), blocksBefore);
}

} // namespace
