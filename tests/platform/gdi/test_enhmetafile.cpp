/*
 * Builds enhanced metafiles in memory, loads them with SetEnhMetaFileBits, plays them onto small
 * canvases and compares the pixels with direct drawing or computed shapes. Records are appended to
 * a builder, turned into bytes or a handle, and handed one at a time by EnumEnhMetaFile to a
 * callback, which plays them through PlayEnhMetaFileRecord. Callbacks get the target DC and their
 * result storage through the void pointer, since the enumeration itself runs with no DC. The
 * enumeration's handle table carries created objects from one record to the next, so a create
 * record has to come before the select that names its slot. Damaged input, object lifetime and
 * world transforms are tested the same way.
 */
#include "gdi_fixture.h"

#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/text.h"
#include "tests/support/emf_builder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace gditest;

namespace {

// Pictures of 40 by 40 pixels with up to four objects.
struct EmfBuilder : testsupport::EmfBuilder {
    // Four is the size of the handle table, so slot 99 in a later test lies outside it. The last
    // rectangle is the frame, in hundredths of a millimetre; the header test reads its 1058 back
    // as rclFrame.right.
    EmfBuilder() : testsupport::EmfBuilder(4, {0, 0, 40, 40}, {0, 0, 1058, 1058}) {}
};

// Packs 16-bit values low byte first, as metafile records store them: 0xE9 becomes E9 00 and -3
// becomes FD FF.
std::vector<uint8_t> Shorts(std::initializer_list<int16_t> v) {
    std::vector<uint8_t> out;
    for (int16_t s : v) {
        out.push_back(uint8_t(s));
        // The cast to unsigned keeps the shift away from negative values.
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

// Plays one record on the DC that data points to. The callback's own HDC is ignored because Play
// enumerates with DC 0. The table must be passed on unchanged, as it holds the objects that
// earlier records created.
int PlayAll(HDC, HANDLETABLE* t, const ENHMETARECORD* r, int n, void* data) {
    HDC target = *static_cast<HDC*>(data);
    PlayEnhMetaFileRecord(target, t, r, UINT(n));
    // A nonzero result keeps the enumeration going, even after a record that could not be played.
    return 1;
}

// Passing the address of the by-value parameter works because the enumeration finishes before Play
// returns.
void Play(HDC target, HENHMETAFILE mf) {
    EXPECT_TRUE(EnumEnhMetaFile(0, mf, PlayAll, &target, nullptr));
}

// In a select record the high bit marks a stock object: kStock | NULL_PEN names the stock pen,
// while a plain 1 names slot 1 of the handle table.
constexpr int32_t kStock = int32_t(0x80000000u);

// Plays a mixed list of records on one canvas, makes the equivalent GDI calls on another, and
// requires the two to match pixel for pixel.
TEST(EnhMetafile, PlaysFiguresObjectsAndAttributesLikeDirectDrawing) {
    EmfBuilder e;
    // The first value of a create record is the table slot to fill; the select record after it
    // refers to the brush by that slot.
    e.Rec(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, int32_t(kRed), 0});
    e.Rec(EMR_SELECTOBJECT, {1});
    e.Rec(EMR_SELECTOBJECT, {kStock | NULL_PEN});
    e.Rec(EMR_RECTANGLE, {2, 2, 12, 12});
    e.Rec(EMR_CREATEPEN, {2, PS_SOLID, 1, 0, int32_t(kBlue)});
    e.Rec(EMR_SELECTOBJECT, {2});
    e.Rec(EMR_MOVETOEX, {0, 15});
    e.Rec(EMR_LINETO, {30, 15});
    e.Rec(EMR_SETPOLYFILLMODE, {WINDING});
    std::vector<uint8_t> tri = Shorts({20, 2, 38, 10, 22, 12});
    // The values are the four bounds and then the point count; the points follow as packed 16-bit
    // pairs.
    e.RecBytes(EMR_POLYGON16, {20, 2, 38, 12, 3}, tri);
    // R2_NOT inverts what is already on the canvas, so the ellipse shows whether the raster
    // operation was applied, whatever pen and brush are selected.
    e.Rec(EMR_SETROP2, {R2_NOT});
    e.Rec(EMR_ELLIPSE, {5, 20, 35, 38});
    e.Rec(EMR_SETROP2, {R2_COPYPEN});
    // Takes pen 2 out of the DC. No record deletes that pen, so releasing it is left to the end of
    // the playback, which the object count below checks.
    e.Rec(EMR_SELECTOBJECT, {kStock | BLACK_PEN});
    e.Rec(EMR_DELETEOBJECT, {1});
    e.Rec(EMR_SETPIXELV, {39, 39, int32_t(kGreen)});
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);

    Canvas played(40, 40), direct(40, 40);
    Play(played.dc, mf);
    {
        HDC dc = direct.dc;
        HBRUSH red = CreateSolidBrush(kRed);
        HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
        SelectObject(dc, red);
        SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 2, 2, 12, 12);
        SelectObject(dc, blue);
        MoveToEx(dc, 0, 15, nullptr);
        LineTo(dc, 30, 15);
        SetPolyFillMode(dc, WINDING);
        POINT pts[] = {{20, 2}, {38, 10}, {22, 12}};
        Polygon(dc, pts, 3);
        SetROP2(dc, R2_NOT);
        Ellipse(dc, 5, 20, 35, 38);
        SetROP2(dc, R2_COPYPEN);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
        DeleteObject(blue);
        SetPixelV(dc, 39, 39, kGreen);
    }
    // Comparing whole canvases also catches stray pixels outside the figures. The two fixed
    // colours checked afterwards rule out a match between two blank canvases.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(played.At(x, y), direct.At(x, y)) << x << "," << y;
    EXPECT_EQ(played.At(5, 5), kRed);
    EXPECT_EQ(played.At(10, 15), kBlue);
    // The objects the records made are gone afterwards.
    size_t before = platform::GdiLiveObjects();
    Canvas again(40, 40);
    Play(again.dc, mf);
    // The count was taken before the second canvas was built, so the difference of 2 is the
    // canvas's own share. A brush or pen left behind by the playback would raise it.
    EXPECT_EQ(platform::GdiLiveObjects(), before + 2);
    DeleteEnhMetaFile(mf);
}

TEST(EnhMetafile, HeaderBitsAndCopies) {
    EmfBuilder e;
    e.Rec(EMR_RECTANGLE, {1, 1, 5, 5});
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    EXPECT_EQ(GetObjectType(mf), OBJ_ENHMETAFILE);
    ENHMETAHEADER h{};
    // With no buffer the call reports the size needed; the same holds for GetEnhMetaFileBits
    // below.
    EXPECT_EQ(GetEnhMetaFileHeader(mf, 0, nullptr), sizeof h);
    EXPECT_EQ(GetEnhMetaFileHeader(mf, sizeof h, &h), sizeof h);
    EXPECT_EQ(h.rclFrame.right, 1058);
    // The header and the end record count too: header, rectangle and end make 3.
    EXPECT_EQ(h.nRecords, 3u);
    EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr), bits.size());
    HENHMETAFILE copy = CopyEnhMetaFileA(mf, nullptr);
    std::vector<uint8_t> out(bits.size());
    // Reading back from the copy rather than the source shows that copying keeps the bytes
    // identical.
    EXPECT_EQ(GetEnhMetaFileBits(copy, UINT(out.size()), out.data()), bits.size());
    EXPECT_EQ(out, bits);
    // A buffer shorter than the metafile yields 0 rather than a partial copy.
    EXPECT_EQ(GetEnhMetaFileBits(copy, 8, out.data()), 0u);
    EXPECT_TRUE(DeleteEnhMetaFile(copy));
    // The first delete ended the handle, so a second one has to report failure.
    EXPECT_FALSE(DeleteEnhMetaFile(copy));
    EXPECT_FALSE(DeleteObject(mf)); // DeleteEnhMetaFile releases it
    DeleteEnhMetaFile(mf);
}

// Breaks one thing at a time in a valid metafile and expects the loader to return no handle and to
// set the error code.
TEST(EnhMetafile, DamagedBitsAreRefused) {
    auto good = [] {
        EmfBuilder e;
        e.Rec(EMR_RECTANGLE, {1, 1, 5, 5});
        return e.Done();
    };
    std::vector<uint8_t> ok = good();
    // Shows that the unbroken bytes load, so the refusals below come from the damage and not from
    // the sample.
    EXPECT_NE(SetEnhMetaFileBits(UINT(ok.size()), ok.data()), 0u);
    // One way to spoil the bytes: a nonzero cut drops that many bytes from the end, otherwise
    // value overwrites the four bytes at offset. The header takes 88 bytes, so 88 + 4 is the size
    // field of the rectangle record, whose true size is 8 + 16 = 24. Cutting 20 bytes removes
    // exactly the end record.
    struct Case {
        const char* why;
        size_t offset;
        uint32_t value;
        size_t cut;
    } cases[] = {
        {"signature", 40, 0x12345678, 0},
        {"record size not a multiple of 4", 88 + 4, 26, 0},
        {"record past the end", 88 + 4, 4000, 0},
        {"record size below 8", 88 + 4, 4, 0},
        {"no end record", 0, 0, 20},
        {"header type", 0, 2, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = ok;
        if (c.cut)
            bad.resize(bad.size() - c.cut);
        else
            std::memcpy(bad.data() + c.offset, &c.value, 4);
        // Cleared first, so the 13 (ERROR_INVALID_DATA) checked below must have been set by this
        // call and not by the previous case.
        SetLastError(0);
        EXPECT_EQ(SetEnhMetaFileBits(UINT(bad.size()), bad.data()), 0u) << c.why;
        EXPECT_EQ(GetLastError(), 13u) << c.why;
    }
    // Ten bytes cannot even hold the header.
    EXPECT_EQ(SetEnhMetaFileBits(10, ok.data()), 0u);
}

struct Comments {
    std::vector<std::string> texts;
};

// Gathers the payload of comment records and passes over the other types. Storage comes in through
// data, as a plain function pointer can carry no state.
int CollectComments(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, void* data) {
    if (r->iType == EMR_GDICOMMENT) {
        DWORD n = r->dParm[0];
        // The text starts after three 32-bit fields: type, size and byte count.
        const char* p = reinterpret_cast<const char*>(r) + 12;
        // The count comes from the record itself, so it is capped by the bytes the record really
        // has after those 12.
        static_cast<Comments*>(data)->texts.emplace_back(p, std::min<DWORD>(n, r->nSize - 12));
    }
    return 1;
}

TEST(EnhMetafile, CommentsReachTheCallbackIntact) {
    // The engine reads an anchor point from a comment "Quessel:0;x;y".
    std::string text = "Quessel:0;12;34";
    std::vector<uint8_t> data(text.begin(), text.end());
    // The terminating zero is part of the payload, making 16 bytes from 15 characters.
    data.push_back(0);
    EmfBuilder e;
    e.RecBytes(EMR_GDICOMMENT, {int32_t(data.size())}, data);
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    Comments c;
    EXPECT_TRUE(EnumEnhMetaFile(0, mf, CollectComments, &c, nullptr));
    ASSERT_EQ(c.texts.size(), 1u);
    // Going through c_str() drops the stored zero, which would otherwise make the strings differ
    // in length.
    EXPECT_EQ(std::string(c.texts[0].c_str()), text);
    DeleteEnhMetaFile(mf);
}

// Puts text, a curve and a bitmap into separate areas of one picture, so that each can be checked
// without the others disturbing it. Offsets inside a record count from its start: 17 values after
// the 8-byte head put the string at 8 + 68 = 76, and 18 values put the DIB at 8 + 72 = 80.
TEST(EnhMetafile, TextBeziersAndDibs) {
    EmfBuilder e;
    // ExtTextOutW "Wé" at (2, 2), no options.
    std::vector<uint8_t> wide = Shorts({'W', int16_t(0xE9)});
    // Fields from rclBounds to offDx: bounds(4), mode, xScale, yScale, ref(2), nChars,
    // offString, options, rcl(4), offDx.
    e.RecBytes(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 2, 2, 2, 76, 0, 0, 0, 0, 0, 0}, wide);
    // A Bezier from (0, 30) through controls (10, 20), (20, 40) to (30, 30).
    e.RecBytes(EMR_POLYBEZIER16, {0, 20, 30, 40, 4}, Shorts({0, 30, 10, 20, 20, 40, 30, 30}));
    // StretchDIBits of a 2 x 1 DIB (red, green) to 4 x 2 at (32, 32).
    std::vector<uint8_t> dib(40 + 8, 0);
    // Two pixels of 24 bits take 6 bytes, and DIB rows are padded to a multiple of 4, giving the 8
    // bytes of pixel data. With the 40-byte header in front, the pixels start at 80 + 40 = 120 in
    // the record.
    BITMAPINFOHEADER bih{40, 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &bih, 40);
    // Pixels are stored blue, green, red, so the first pixel's red is byte 2 and the second
    // pixel's green is byte 3 + 1.
    dib[40 + 2] = 255;     // red
    dib[40 + 3 + 1] = 255; // green
    // bounds(4), xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmi, cbBmi, offBits, cbBits,
    // usage, rop, cxDest, cyDest: the DIB follows at offset 80.
    e.RecBytes(
        EMR_STRETCHDIBITS,
        {0, 0, 0, 0, 32, 32, 0, 0, 2, 1, 80, 40, 120, 8, DIB_RGB_COLORS, int32_t(SRCCOPY), 4, 2},
        dib);
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas played(40, 40), direct(40, 40);
    Play(played.dc, mf);
    ExtTextOutA(direct.dc, 2, 2, 0, nullptr, "Wé", 2, nullptr);
    // Text as drawn directly.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(played.At(x, y) == kBlack, direct.At(x, y) == kBlack) << x << "," << y;
    // The curve passes through its midpoint (15, 30) and reaches its ends.
    bool nearMid = false;
    // At the halfway parameter x is (0 + 3*10 + 3*20 + 30) / 8 = 15 and y is (30 + 3*20 + 3*40 +
    // 30) / 8 = 30. One pixel of slack on each side allows for rounding in the curve's line
    // segments.
    for (int y = 29; y <= 31; ++y)
        for (int x = 14; x <= 16; ++x)
            nearMid |= played.At(x, y) == kBlack;
    EXPECT_TRUE(nearMid);
    EXPECT_EQ(played.At(0, 30), kBlack);
    // The DIB, doubled.
    EXPECT_EQ(played.At(32, 32), kRed);
    // Each source pixel covers 2 x 2: red in columns 32 and 33, green in 34 and 35, and column 36
    // is already outside.
    EXPECT_EQ(played.At(33, 33), kRed);
    EXPECT_EQ(played.At(34, 32), kGreen);
    EXPECT_EQ(played.At(36, 32), kWhite);
    DeleteEnhMetaFile(mf);
}

// These records have well-formed sizes but bad contents. Loading therefore succeeds, and it is the
// playing of each one that has to fail without drawing.
TEST(EnhMetafile, RecordsWithBadOffsetsAndCountsFailSafely) {
    EmfBuilder e;
    // Only one point follows the claimed count, so the count must be checked against the record's
    // size before points are read.
    e.Rec(EMR_POLYGON, {0, 0, 0, 0, 100000, 1, 1}); // claims 100000 points
    // The header offset 5000 and pixel offset 6000 both point far beyond the end of this record.
    e.Rec(EMR_STRETCHDIBITS,
          {0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 5000, 40, 6000, 8, 0, int32_t(SRCCOPY), 4, 2});
    e.Rec(EMR_SELECTOBJECT, {3});                  // an empty slot
    e.Rec(EMR_CREATEPEN, {99, PS_SOLID, 1, 0, 0}); // slot out of the table
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas c(10, 10);
    // Keeps the result of each record. The lambda captures nothing so that it converts to a
    // function pointer, and reaches this through data.
    struct Ctx {
        HDC dc;
        std::vector<BOOL> results;
    } ctx{c.dc, {}};
    EnumEnhMetaFile(
        0, mf,
        [](HDC, HANDLETABLE* t, const ENHMETARECORD* r, int n, void* data) {
            auto* x = static_cast<Ctx*>(data);
            x->results.push_back(PlayEnhMetaFileRecord(x->dc, t, r, UINT(n)));
            return 1;
        },
        &ctx, nullptr);
    // header, four bad records, end record
    ASSERT_EQ(ctx.results.size(), 6u);
    EXPECT_TRUE(ctx.results[0]);
    for (int i = 1; i <= 4; ++i)
        EXPECT_FALSE(ctx.results[size_t(i)]) << i;
    EXPECT_TRUE(ctx.results[5]);
    // All 100 pixels of the 10 x 10 canvas are still white, so no bad record drew part of its
    // figure before failing.
    EXPECT_EQ(c.Count(kWhite), 100);
    // PlayAll would read its target through the null data, so the bad DC has to be refused before
    // the first callback.
    EXPECT_FALSE(EnumEnhMetaFile(0xBADu, mf, PlayAll, nullptr, nullptr));
    EXPECT_FALSE(EnumEnhMetaFile(0, mf, nullptr, nullptr, nullptr));
    DeleteEnhMetaFile(mf);
}

} // namespace

#include <random>

namespace {

// Overwrites random bytes in a good metafile and plays whatever still loads. Pixels are not
// compared; the test passes if loading and playing survive and enough variants get through.
TEST(EnhMetafile, MutatedBitsNeverHurt) {
    EmfBuilder e;
    e.Rec(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, int32_t(kRed), HS_CROSS});
    e.Rec(EMR_SELECTOBJECT, {1});
    e.Rec(EMR_RECTANGLE, {2, 2, 30, 30});
    // Two polygons with 6 points in total, 3 and 3: the list has several counts that must agree,
    // and a changed byte can upset them.
    e.RecBytes(EMR_POLYPOLYGON16, {0, 0, 30, 30, 2, 6, 3, 3},
               Shorts({1, 1, 20, 1, 10, 20, 5, 5, 25, 5, 15, 25}));
    std::vector<uint8_t> wide = Shorts({'A', 'b'});
    e.RecBytes(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 2, 2, 2, 76, 0, 0, 0, 0, 0, 0}, wide);
    std::vector<uint8_t> dib(48, 0);
    BITMAPINFOHEADER bih{40, 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &bih, 40);
    e.RecBytes(
        EMR_STRETCHDIBITS,
        {0, 0, 0, 0, 3, 3, 0, 0, 2, 1, 80, 40, 120, 8, DIB_RGB_COLORS, int32_t(SRCCOPY), 4, 2},
        dib);
    // RGN_COPY with no region data resets the clipping; a changed byte can turn this into other
    // modes or sizes.
    e.Rec(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
    std::vector<uint8_t> good = e.Done();
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 rng(99);
    Canvas c(40, 40);
    HDC target = c.dc;
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bits = good;
        // One to six bytes are changed per round. The same position may come up twice, and a new
        // byte may equal the old one.
        int flips = 1 + int(rng() % 6);
        for (int i = 0; i < flips; ++i) {
            size_t at = 88 + rng() % (bits.size() - 88); // keep the header recognisable
            bits[at] = uint8_t(rng());
        }
        HENHMETAFILE m = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
        // Being refused is a fine outcome for damaged bits; the round just does not count as
        // accepted.
        if (!m) continue;
        ++accepted;
        EnumEnhMetaFile(0, m, PlayAll, &target, nullptr);
        DeleteEnhMetaFile(m);
        // The canvas is shared by the rounds, so clipping left by one playback must not hide the
        // drawing of the next.
        SelectClipRgn(c.dc, 0);
    }
    // More than 50 of the 400 must load, or the test would say little about playing damaged
    // records.
    EXPECT_GT(accepted, 50);
}

// A pen width is a size: the one LONG whose size does not fit a LONG is read as the largest.
struct PenSeen {
    // The enumeration runs without a DC, so the one to play on travels here. The width starts at
    // -1, which no expected width equals, so a pen that was never read makes the test fail.
    HDC target = 0;
    LONG width = -1;
};

// Plays the record first and then, after a select, asks the DC for its current pen. This has to
// happen inside the enumeration, while the pen made by the records is still selected.
int PlayAndReadThePen(HDC, HANDLETABLE* t, const ENHMETARECORD* r, int n, void* data) {
    auto* seen = static_cast<PenSeen*>(data);
    PlayEnhMetaFileRecord(seen->target, t, r, UINT(n));
    LOGPEN pen{};
    if (r->iType == EMR_SELECTOBJECT &&
        GetObject(GetCurrentObject(seen->target, OBJ_PEN), sizeof pen, &pen) == int(sizeof pen))
        seen->width = pen.lopnWidth.x;
    return 1;
}

TEST(EnhMetafile, PenWidthsOfAnySizeMakePens) {
    // Negative widths count by magnitude, so -3 expects 3. The extremes test the edges of the
    // range: INT32_MIN + 1 still negates to INT32_MAX, but INT32_MIN does not fit.
    for (int32_t width : {INT32_MIN, INT32_MIN + 1, -3, 0, 3, INT32_MAX}) {
        SCOPED_TRACE(width);
        for (DWORD type : {EMR_CREATEPEN, EMR_EXTCREATEPEN}) {
            EmfBuilder e;
            if (type == EMR_CREATEPEN)
                e.Rec(EMR_CREATEPEN, {1, PS_SOLID, width, 0, int32_t(kBlue)});
            else
                e.Rec(EMR_EXTCREATEPEN,
                      {1, 0, 0, 0, 0, PS_SOLID, width, BS_SOLID, int32_t(kBlue), 0, 0});
            e.Rec(EMR_SELECTOBJECT, {1});
            e.Rec(EMR_MOVETOEX, {0, 5});
            e.Rec(EMR_LINETO, {10, 5});
            std::vector<uint8_t> bits = e.Done();
            HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
            ASSERT_NE(mf, 0u);
            Canvas c(20, 20);
            PenSeen seen{c.dc};
            EXPECT_TRUE(EnumEnhMetaFile(0, mf, PlayAndReadThePen, &seen, nullptr));
            // INT32_MIN is handled apart because std::abs of it is undefined; the conditional does
            // not evaluate abs in that case.
            EXPECT_EQ(seen.width, width == INT32_MIN ? INT32_MAX : std::abs(width));
            DeleteEnhMetaFile(mf);
        }
    }
}

} // namespace

// ---- World transforms ----

namespace {

// Records carry floats as their raw 32 bits, so a conversion by value would be wrong: 1.0f must go
// in as 0x3F800000. Copying the bytes avoids reading a float through an int pointer.
int32_t Bits(float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    return i;
}

struct Xf {
    // Maps (x, y) to (x*m11 + y*m21 + dx, x*m12 + y*m22 + dy); the defaults make the identity. The
    // order of the fields is the order the records use.
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
};
Xf Scale(float s) {
    return {s, 0, 0, s, 0, 0};
}
Xf Translate(float dx, float dy) {
    return {1, 0, 0, 1, dx, dy};
}
// Turned by `degrees` (clockwise on the screen, y pointing down), then moved by (dx, dy).
Xf Turn(double degrees, float dx, float dy) {
    double a = degrees * 3.14159265358979323846 / 180;
    float c = float(std::cos(a)), s = float(std::sin(a));
    // The sine goes into m12 with a plus sign, so a turn by 90 takes (1, 0) to (0, 1), which lies
    // below the origin on the screen.
    return {c, s, -s, c, dx, dy};
}

void SetWorld(EmfBuilder& e, Xf x) {
    e.Rec(EMR_SETWORLDTRANSFORM,
          {Bits(x.m11), Bits(x.m12), Bits(x.m21), Bits(x.m22), Bits(x.dx), Bits(x.dy)});
}
// Same six values as SetWorld, followed by the mode that says how they combine with the current
// transform.
void ModifyWorld(EmfBuilder& e, Xf x, int32_t mode) {
    e.Rec(EMR_MODIFYWORLDTRANSFORM,
          {Bits(x.m11), Bits(x.m12), Bits(x.m21), Bits(x.m22), Bits(x.dx), Bits(x.dy), mode});
}

// Every pixel black inside the box (right and bottom excluded), white elsewhere.
void ExpectBlackBox(const Canvas& c, RECT box) {
    // ASSERT_EQ leaves just this function, so a caller carries on after a mismatch. It stops at
    // the first wrong pixel and prints the whole canvas.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
            ASSERT_EQ(c.At(x, y), inside ? kBlack : kWhite) << x << "," << y << "\n"
                                                            << c.Picture(kBlack);
        }
}

// The records' results, in order.
struct Results {
    HDC dc;
    std::vector<BOOL> played;
};
// Stores what each record returned and goes on regardless, so that index i in played belongs to
// record i, with the header at 0.
int PlayAndKeep(HDC, HANDLETABLE* t, const ENHMETARECORD* r, int n, void* data) {
    auto* x = static_cast<Results*>(data);
    x->played.push_back(PlayEnhMetaFileRecord(x->dc, t, r, UINT(n)));
    return 1;
}

// Each case adds its own records after a black brush is selected, and names the pixel box that
// must end up black. Pen and brush are both black, so the outline and inside of a square form one
// solid box.
TEST(EnhMetafileWorld, TransformsMoveAndScaleTheFiguresThatFollow) {
    struct Case {
        const char* what;
        void (*records)(EmfBuilder&);
        RECT box; // where a black square lands (pen and brush black)
        int plays;
    } cases[] = {
        {"scaled by 2, a 10 x 10 square fills 20 x 20 pixels",
         [](EmfBuilder& e) {
             SetWorld(e, Scale(2));
             e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
         },
         {0, 0, 20, 20},
         1},
        {"moved",
         [](EmfBuilder& e) {
             SetWorld(e, Translate(15, 5));
             e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
         },
         {15, 5, 25, 15},
         1},
        {"a new transform replaces the last",
         [](EmfBuilder& e) {
             SetWorld(e, Scale(2));
             SetWorld(e, Translate(1, 1));
             e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
         },
         {1, 1, 11, 11},
         1},
        {"MWT_IDENTITY resets, whatever transform comes with it",
         [](EmfBuilder& e) {
             SetWorld(e, Scale(2));
             // If the scale by 3 that comes along were used, the box would be 6 to 24 instead of 2
             // to 8.
             ModifyWorld(e, Scale(3), MWT_IDENTITY);
             e.Rec(EMR_RECTANGLE, {2, 2, 8, 8});
         },
         {2, 2, 8, 8},
         1},
        // A quarter turn and a move, (x, y) -> (30 - y, x); then a move by (20, 10).
        {"right multiply: the current transform first, then the record's",
         [](EmfBuilder& e) {
             SetWorld(e, {0, 1, -1, 0, 30, 0});
             ModifyWorld(e, Translate(20, 10), MWT_RIGHTMULTIPLY); // (50 - y, x + 10)
             // With y from 2 to 8, 50 - y spans columns 42 to 48, and x + 10 spans rows 12 to 18.
             e.Rec(EMR_RECTANGLE, {2, 2, 8, 8});
         },
         {42, 12, 48, 18},
         1},
        {"left multiply: the record's transform first, then the current one",
         [](EmfBuilder& e) {
             SetWorld(e, {0, 1, -1, 0, 30, 0});
             ModifyWorld(e, Translate(20, 10), MWT_LEFTMULTIPLY); // (20 - y, x + 20)
             // Moving first gives (x + 20, y + 10), which the quarter turn takes to (30 - (y +
             // 10), x + 20). The box is columns 12 to 18 and rows 22 to 28, so a swapped order
             // would show.
             e.Rec(EMR_RECTANGLE, {2, 2, 8, 8});
         },
         {12, 22, 18, 28},
         1},
        {"a mirror keeps the square's pixels",
         [](EmfBuilder& e) {
             // x becomes 40 - x, so the edges 2 and 8 turn into 38 and 32 and have to be put back
             // in order before filling.
             SetWorld(e, {-1, 0, 0, 1, 40, 0});
             e.Rec(EMR_RECTANGLE, {2, 2, 8, 8});
         },
         {32, 2, 38, 8},
         1},
        {"SAVEDC and RESTOREDC keep and bring back the transform",
         [](EmfBuilder& e) {
             SetWorld(e, Scale(2));
             e.Rec(EMR_SAVEDC, {});
             SetWorld(e, Translate(30, 30));
             e.Rec(EMR_RESTOREDC, {-1});
             e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
         },
         {0, 0, 20, 20},
         1},
        {"RESTOREDC two levels back",
         [](EmfBuilder& e) {
             SetWorld(e, Scale(2));
             e.Rec(EMR_SAVEDC, {});
             SetWorld(e, Scale(3));
             e.Rec(EMR_SAVEDC, {});
             SetWorld(e, Translate(40, 40));
             // Skips the save holding the scale by 3 and takes the one before it, with the scale
             // by 2. Going back one level would give 30 x 30.
             e.Rec(EMR_RESTOREDC, {-2});
             e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
         },
         {0, 0, 20, 20},
         1},
        {"RESTOREDC to a level SaveDC gave",
         [](EmfBuilder& e) {
             SetWorld(e, Scale(2));
             e.Rec(EMR_SAVEDC, {}); // level 1 keeps the scale by 2
             SetWorld(e, Scale(3));
             e.Rec(EMR_SAVEDC, {}); // level 2 keeps the scale by 3
             SetWorld(e, Translate(40, 40));
             // A positive number names a level and is not a distance back: level 2 brings the
             // scale by 3, hence the 30 x 30 box. Level 1 stays saved.
             e.Rec(EMR_RESTOREDC, {2});
             e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
             e.Rec(EMR_RESTOREDC, {-1}); // the first save too
         },
         {0, 0, 30, 30},
         1},
        {"each playback starts from the identity",
         [](EmfBuilder& e) {
             e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
             // Set after the square, so it can affect just a second playback. If it survived the
             // first, the second square would fill 20 x 20.
             SetWorld(e, Scale(2));
         },
         {0, 0, 10, 10},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH});
        c.records(e);
        std::vector<uint8_t> bits = e.Done();
        HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
        ASSERT_NE(mf, 0u);
        Canvas canvas(60, 60);
        for (int i = 0; i < c.plays; ++i)
            Play(canvas.dc, mf);
        ExpectBlackBox(canvas, c.box);
        // The playback's saves are all restored.
        EXPECT_FALSE(RestoreDC(canvas.dc, -1));
        DeleteEnhMetaFile(mf);
    }
}

// A turned rectangle is no longer a box, so it has to be filled as a polygon of its four mapped
// corners. The side of 20 becomes 20 * cos 45 = 14.14 along both axes, which gives the rounded
// corners used here.
TEST(EnhMetafileWorld, ATurnedSquareIsTheTurnedPolygon) {
    // Turned by 45 degrees and moved by (30, 10): corners (30, 10), (44, 24), (30, 38), (16, 24).
    EmfBuilder e;
    e.Rec(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH});
    SetWorld(e, Turn(45, 30, 10));
    e.Rec(EMR_RECTANGLE, {0, 0, 20, 20});
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas played(60, 60), direct(60, 60);
    Play(played.dc, mf);
    // The centre and one point just inside each corner.
    for (POINT in : {POINT{30, 24}, {30, 13}, {19, 24}, {41, 24}, {30, 35}})
        EXPECT_EQ(played.At(in.x, in.y), kBlack) << in.x << "," << in.y;
    // Corners of the box around the square stay white.
    for (POINT out : {POINT{18, 12}, {42, 12}, {18, 36}, {42, 36}})
        EXPECT_EQ(played.At(out.x, out.y), kWhite) << out.x << "," << out.y;
    SelectObject(direct.dc, GetStockObject(BLACK_BRUSH));
    POINT turned[] = {{30, 10}, {44, 24}, {30, 38}, {16, 24}};
    Polygon(direct.dc, turned, 4);
    // Beyond the sampled points, the outline must agree pixel by pixel with the same polygon drawn
    // directly.
    EXPECT_EQ(played.Picture(kBlack), direct.Picture(kBlack));
    DeleteEnhMetaFile(mf);
}

TEST(EnhMetafileWorld, TurnedEllipsesAndArcsKeepTheirShape) {
    // A circle stays a circle under any turn.
    EmfBuilder circle;
    circle.Rec(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH});
    // The ellipse is centred on the origin, so the turn leaves its centre alone and the move puts
    // it at (30, 30).
    SetWorld(circle, Turn(30, 30, 30));
    circle.Rec(EMR_ELLIPSE, {-15, -15, 15, 15});
    HENHMETAFILE mf = circle.Make();
    ASSERT_NE(mf, 0u);
    Canvas played(60, 60);
    Play(played.dc, mf);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Measured from the pixel's centre. Pixels within 1.5 of the radius 15 are left
            // unchecked, since rounding may put the edge on either side.
            double d = std::hypot(x + 0.5 - 30, y + 0.5 - 30);
            if (d < 13.5) {
                ASSERT_EQ(played.At(x, y), kBlack) << x << "," << y;
            } else if (d > 16.5) {
                ASSERT_EQ(played.At(x, y), kWhite) << x << "," << y;
            }
        }
    // The area is pi * 15 * 15, about 707, with a tenth allowed either way.
    EXPECT_NEAR(played.Count(kBlack), 707, 71) << played.Picture(kBlack);
    DeleteEnhMetaFile(mf);

    // An arc from the right of its circle counterclockwise to its top: the upper right quarter.
    auto arcUnder = [](Xf x) {
        EmfBuilder e;
        SetWorld(e, x);
        // The box comes first, then the start point (20, 0) and the end point (0, -20), relative
        // to a centre at the origin.
        e.Rec(EMR_ARC, {-20, -20, 20, 20, 20, 0, 0, -20});
        HENHMETAFILE m = e.Make();
        // Held by pointer, so the canvas outlives the lambda without being copied or moved.
        auto c = std::make_unique<Canvas>(60, 60);
        Play(c->dc, m);
        DeleteEnhMetaFile(m);
        return c;
    };
    auto count = [](const Canvas& c, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += c.At(x, y) == kBlack;
        return n;
    };
    // Moved to (30, 30): drawn above and right of the centre only.
    auto plain = arcUnder(Translate(30, 30));
    // The quarter is about 31 long (20 * pi / 2), so more than 20 black pixels means that most of
    // it was drawn.
    EXPECT_GT(count(*plain, 31, 9, 52, 30), 20);
    // The areas stop just short of the centre lines at 30, leaving room for the arc's ends to
    // round across them.
    EXPECT_EQ(count(*plain, 0, 0, 29, 60) + count(*plain, 0, 32, 60, 60), 0)
        << plain->Picture(kBlack);
    // Mirrored left to right: its mirror image, the upper left quarter.
    auto mirrored = arcUnder({-1, 0, 0, 1, 30, 30});
    EXPECT_GT(count(*mirrored, 8, 9, 30, 30), 20);
    // A mirror reverses the direction of travel. Mapping just the two points would start at the
    // left and go counterclockwise to the top through the bottom and right, drawing the other
    // three quarters; these areas would then hold black pixels.
    EXPECT_EQ(count(*mirrored, 32, 0, 60, 60) + count(*mirrored, 0, 32, 60, 60), 0)
        << mirrored->Picture(kBlack);
    // Turned clockwise by 45 degrees: the quarter to the right of the centre.
    auto turned = arcUnder(Turn(45, 30, 30));
    EXPECT_GT(count(*turned, 44, 14, 52, 46), 20);
    // The ends land near (44, 44) and (44, 16), and the arc bulges right between them, so columns
    // below 42 stay empty.
    EXPECT_EQ(count(*turned, 0, 0, 42, 60), 0) << turned->Picture(kBlack);
}

TEST(EnhMetafileWorld, PenWidthsFontHeightsAndBitmapsScale) {
    // A pen 2 wide under a scale by 3 draws 6 wide.
    EmfBuilder lines;
    SetWorld(lines, Scale(3));
    lines.Rec(EMR_CREATEPEN, {1, PS_SOLID, 2, 0, int32_t(kBlue)});
    lines.Rec(EMR_SELECTOBJECT, {1});
    lines.Rec(EMR_MOVETOEX, {2, 5});
    lines.Rec(EMR_LINETO, {15, 5});
    lines.Rec(EMR_SELECTOBJECT, {kStock | BLACK_PEN});
    lines.Rec(EMR_MOVETOEX, {2, 15}); // a zero-width pen stays one pixel wide
    lines.Rec(EMR_LINETO, {15, 15});
    HENHMETAFILE mf = lines.Make();
    ASSERT_NE(mf, 0u);
    Canvas played(60, 60), direct(60, 60);
    // Counted after both canvases exist, so the playback has to come back to exactly this number.
    size_t objects = platform::GdiLiveObjects();
    Play(played.dc, mf);
    EXPECT_EQ(platform::GdiLiveObjects(), objects); // the scaled pens are gone
    {
        // Draws with the scaled values: width 2 * 3 = 6, from (2 * 3, 5 * 3) to (15 * 3, 5 * 3).
        // The block limits the blue pen to this line, as the next one is compared in black.
        Selected pen(direct.dc, CreatePen(PS_SOLID, 6, kBlue));
        MoveToEx(direct.dc, 6, 15, nullptr);
        LineTo(direct.dc, 45, 15);
    }
    MoveToEx(direct.dc, 6, 45, nullptr);
    LineTo(direct.dc, 45, 45);
    EXPECT_EQ(played.Picture(kBlue), direct.Picture(kBlue));
    EXPECT_EQ(played.Picture(kBlack), direct.Picture(kBlack));
    DeleteEnhMetaFile(mf);

    // An Arial 10 high under a scale by 2 writes as Arial 20 high at the scaled place.
    EmfBuilder text;
    SetWorld(text, Scale(2));
    // The rest of the wide font description: 8 bytes of style flags left at zero, then 64 bytes
    // for a face name of 32 UTF-16 units.
    std::vector<uint8_t> font(8 + 64, 0);
    const char face[] = "Arial";
    for (size_t i = 0; face[i]; ++i)
        font[8 + 2 * i] = uint8_t(face[i]);
    text.RecBytes(EMR_EXTCREATEFONTINDIRECTW, {1, -10, 0, 0, 0, FW_NORMAL}, font);
    text.Rec(EMR_SELECTOBJECT, {1});
    // The position (2, 3) becomes (4, 6). The zero after W fills the data to a multiple of 4
    // bytes; the count of 1 keeps it out of the text.
    text.RecBytes(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 2, 3, 1, 76, 0, 0, 0, 0, 0, 0},
                  Shorts({'W', 0}));
    // StretchDIBits of a 2 x 1 DIB (red, green) to 4 x 2 at (2, 20): 8 x 4 at (4, 40).
    std::vector<uint8_t> dib(40 + 8, 0);
    BITMAPINFOHEADER bih{40, 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &bih, 40);
    dib[40 + 2] = 255;
    dib[40 + 3 + 1] = 255;
    text.RecBytes(
        EMR_STRETCHDIBITS,
        {0, 0, 0, 0, 2, 20, 0, 0, 2, 1, 80, 40, 120, 8, DIB_RGB_COLORS, int32_t(SRCCOPY), 4, 2},
        dib);
    mf = text.Make();
    ASSERT_NE(mf, 0u);
    Canvas written(60, 60), wanted(60, 60);
    objects = platform::GdiLiveObjects();
    Play(written.dc, mf);
    EXPECT_EQ(platform::GdiLiveObjects(), objects); // the scaled font is gone
    LOGFONTA lf{};
    // Negative heights measure the character rather than the cell, so the sign has to survive the
    // scaling: -10 becomes -20.
    lf.lfHeight = -20;
    lf.lfWeight = FW_NORMAL;
    std::strcpy(lf.lfFaceName, "Arial");
    {
        Selected big(wanted.dc, CreateFontIndirectA(&lf));
        ExtTextOutA(wanted.dc, 4, 6, 0, nullptr, "W", 1, nullptr);
    }
    // Stops above row 40, where the bitmap begins, so that the comparison covers just the text.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(written.At(x, y), wanted.At(x, y)) << x << "," << y;
    // Two empty canvases would also match, so some ink is required.
    EXPECT_GT(written.Count(kBlack), 40);
    // The bitmap covers columns 4 to 11 and rows 40 to 43, half red and half green. The pixels
    // just beyond, at column 12 and row 44, must be untouched.
    EXPECT_EQ(written.At(4, 40), kRed);
    EXPECT_EQ(written.At(7, 43), kRed);
    EXPECT_EQ(written.At(8, 40), kGreen);
    EXPECT_EQ(written.At(11, 43), kGreen);
    EXPECT_EQ(written.At(12, 40), kWhite);
    EXPECT_EQ(written.At(4, 44), kWhite);
    DeleteEnhMetaFile(mf);
}

TEST(EnhMetafileWorld, TurnedClipRectanglesClipToTheTurnedShape) {
    EmfBuilder e;
    e.Rec(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH});
    e.Rec(EMR_SELECTOBJECT, {kStock | NULL_PEN});
    SetWorld(e, Turn(45, 30, 10));
    // The clip is fixed under the transform in force here. The return to the identity below must
    // not move or straighten it.
    e.Rec(EMR_INTERSECTCLIPRECT, {0, 0, 20, 20});
    SetWorld(e, Xf{});
    // With a null pen the figure ends one pixel earlier at the right and bottom, so 61 is needed
    // to cover the 60 x 60 canvas.
    e.Rec(EMR_RECTANGLE, {0, 0, 61, 61});
    HENHMETAFILE mf = e.Make();
    ASSERT_NE(mf, 0u);
    Canvas c(60, 60);
    Play(c.dc, mf);
    for (POINT in : {POINT{30, 24}, {30, 13}, {19, 24}, {41, 24}, {30, 35}})
        EXPECT_EQ(c.At(in.x, in.y), kBlack) << in.x << "," << in.y;
    for (POINT out : {POINT{18, 12}, {42, 12}, {18, 36}, {42, 36}, {5, 5}, {55, 55}})
        EXPECT_EQ(c.At(out.x, out.y), kWhite) << out.x << "," << out.y;
    // Turning keeps the area, so the visible part is about 20 * 20 = 400 pixels. A clip by the
    // surrounding box would show about twice that.
    EXPECT_NEAR(c.Count(kBlack), 400, 40) << c.Picture(kBlack);
    DeleteEnhMetaFile(mf);
}

// Sets a scale by 2, tries a transform that cannot be used, and checks that the scale still holds.
// Refusal must leave the current transform as it was, not reset or half replace it.
TEST(EnhMetafileWorld, TransformsThatCannotBeFollowedAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Xf x;
        // Zero can stand for a plain set because it is none of the MWT modes.
        int32_t mode; // 0: set
        bool refused;
    } cases[] = {
        {"not a number", {nan, 0, 0, 1, 0, 0}, 0, true},
        {"an infinite move", {1, 0, 0, 1, inf, 0}, 0, true},
        {"an infinite scale, multiplied", {1, 0, 0, -inf, 0, 0}, MWT_LEFTMULTIPLY, true},
        {"a determinant of 0", {1, 2, 2, 4, 0, 0}, 0, true},
        {"all zeros", {0, 0, 0, 0, 0, 0}, 0, true},
        {"a flattening far below a pixel", {1e-39f, 0, 0, 1e-39f, 0, 0}, 0, true},
        {"a move outside the coordinates", {1, 0, 0, 1, 1e12f, 0}, 0, true},
        {"a scale outside the coordinates", {1e10f, 0, 0, 1e10f, 0, 0}, 0, true},
        {"a product outside the coordinates", {4e8f, 0, 0, 4e8f, 0, 0}, MWT_RIGHTMULTIPLY, true},
        {"a mode this format does not define", {5, 0, 0, 5, 0, 0}, 7, false},
    };
    // The determinant is m11*m22 - m12*m21, so {1, 2, 2, 4} gives 4 - 4 = 0 and squashes figures
    // to a line. In the product case, 4e8 on top of the scale by 2 makes 8e8. The undefined mode 7
    // is different: its record reports success but changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmfBuilder e;
        e.Rec(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH});
        SetWorld(e, Scale(2));
        if (c.mode)
            ModifyWorld(e, c.x, c.mode);
        else
            SetWorld(e, c.x);
        e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
        HENHMETAFILE mf = e.Make();
        ASSERT_NE(mf, 0u);
        Canvas canvas(60, 60);
        Results results{canvas.dc, {}};
        EXPECT_TRUE(EnumEnhMetaFile(0, mf, PlayAndKeep, &results, nullptr));
        // Header, brush, scale, transform under test, square and end record, in that order.
        ASSERT_EQ(results.played.size(), 6u);
        EXPECT_TRUE(results.played[2]);           // the scale by 2
        EXPECT_EQ(!results.played[3], c.refused); // the transform in question
        EXPECT_TRUE(results.played[4]);           // the square, still scaled by 2
        // A transform applied by mistake would show here; the scale by 5 under mode 7, for one,
        // would give a larger box.
        ExpectBlackBox(canvas, {0, 0, 20, 20});
        DeleteEnhMetaFile(mf);
    }
    // Transform records cut short read nothing beyond themselves.
    EmfBuilder e;
    e.Rec(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH});
    // Five of the six values: dy is absent.
    e.Rec(EMR_SETWORLDTRANSFORM, {Bits(3), 0, 0, Bits(3), 0});
    // All six matrix values are there, but the mode after them is absent.
    e.Rec(EMR_MODIFYWORLDTRANSFORM, {Bits(3), 0, 0, Bits(3), 0, 0});
    e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
    HENHMETAFILE mf = e.Make();
    ASSERT_NE(mf, 0u);
    Canvas canvas(60, 60);
    Results results{canvas.dc, {}};
    EXPECT_TRUE(EnumEnhMetaFile(0, mf, PlayAndKeep, &results, nullptr));
    ASSERT_EQ(results.played.size(), 6u);
    EXPECT_FALSE(results.played[2]);
    EXPECT_FALSE(results.played[3]);
    // Neither scale by 3 took effect, so the square keeps its 10 x 10 pixels.
    ExpectBlackBox(canvas, {0, 0, 10, 10});
    DeleteEnhMetaFile(mf);
}

TEST(EnhMetafileWorld, RecordsPlayedWithATableOfTheCallersOwnAreNotTransformed) {
    // Without an enumeration there is no playback to keep a transform in.
    EmfBuilder e;
    SetWorld(e, Scale(2));
    e.Rec(EMR_SELECTOBJECT, {kStock | BLACK_BRUSH});
    e.Rec(EMR_RECTANGLE, {0, 0, 10, 10});
    std::vector<uint8_t> bits = e.Done();
    Canvas canvas(60, 60);
    // A handle table is an array of handles, so four empty slots can serve as one; the 4 passed
    // with each record is their number.
    HGDIOBJ slots[4] = {};
    auto* table = reinterpret_cast<HANDLETABLE*>(slots);
    // Walks the raw bytes by hand: each record gives its own size in the four bytes after its
    // type, and that size leads to the next one.
    for (size_t at = 0; at < bits.size();) {
        DWORD size;
        std::memcpy(&size, bits.data() + at + 4, 4);
        // Copied into 32-bit storage so that the record is aligned for access through
        // ENHMETARECORD.
        std::vector<uint32_t> record(size / 4);
        std::memcpy(record.data(), bits.data() + at, size);
        EXPECT_TRUE(PlayEnhMetaFileRecord(
            canvas.dc, table, reinterpret_cast<const ENHMETARECORD*>(record.data()), 4));
        at += size;
    }
    // The transform record reported success like the others, yet the square is 10 x 10 and not 20
    // x 20.
    ExpectBlackBox(canvas, {0, 0, 10, 10});
}

} // namespace
