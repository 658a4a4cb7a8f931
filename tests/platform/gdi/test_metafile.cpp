/*
 * Checks Windows metafiles by recording GDI calls into memory and comparing what playback paints
 * with what the same calls paint directly. Most tests pass a drawing function to Record, play the
 * result onto a Canvas and compare it with a second Canvas drawn on directly. Others take the
 * bytes out with Bits, or build them by hand with Words and WithHeader, and load them through
 * SetMetaFileBitsEx. Enumeration tests use Collect, which has no pointer of its own to the results
 * and writes through g_collected, so that must be set before each walk.
 */
#include "gdi_fixture.h"

#include "platform/gdi/metafile.h"
#include "platform/user/window_dc.h"
#include "wmf_record.h"
#include "platform/gdi/text.h"

#include <functional>
#include <vector>

using namespace gditest;

namespace {

// The same drawing, for a metafile DC and for a canvas.
void Scene(HDC dc) {
    // The objects are made and deleted inside the function, so it can run repeatedly and on either
    // kind of DC. A pen, a brush and a font are selected together, which is why the layout test
    // expects at least three object slots.
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    HPEN wide = CreatePen(PS_SOLID, 3, kGreen);
    HBRUSH blue = CreateSolidBrush(kBlue);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlack);
    HFONT font = CreateFontA(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldPen = SelectObject(dc, red);
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    HGDIOBJ oldFont = SelectObject(dc, font);
    Rectangle(dc, 2, 2, 30, 20);
    SelectObject(dc, wide);
    MoveToEx(dc, 5, 40, nullptr);
    LineTo(dc, 60, 25);
    SelectObject(dc, hatch);
    Ellipse(dc, 35, 2, 75, 22);
    POINT tri[] = {{5, 60}, {40, 45}, {30, 75}};
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, tri, 3);
    SetPixel(dc, 70, 70, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(120, 0, 120));
    TextOutA(dc, 40, 40, "Plan", 4);
    // R2_NOT inverts the pixels already there, so the pie comes out right only if everything
    // beneath it was played back correctly first. The radials run from (78,64) to (64,50) around
    // the centre (64,64), giving the upper right quarter.
    SetROP2(dc, R2_NOT);
    Pie(dc, 50, 50, 78, 78, 78, 64, 64, 50);
    SetROP2(dc, R2_COPYPEN);
    RECT fill{60, 2, 78, 10};
    FillRect(dc, &fill, HBRUSH(GetStockObject(GRAY_BRUSH)));
    // The old objects go back first, because GDI objects should not be deleted while a DC still
    // has them selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    DeleteObject(red);
    DeleteObject(wide);
    DeleteObject(blue);
    DeleteObject(hatch);
    DeleteObject(font);
}

TEST(Metafile, RecordedDrawingPlaysBackAsDrawnDirectly) {
    HMETAFILE mf = Record(Scene);
    ASSERT_NE(mf, 0u);
    EXPECT_EQ(GetObjectType(mf), OBJ_METAFILE);
    Canvas direct(80, 80), played(80, 80);
    Scene(direct.dc);
    EXPECT_TRUE(PlayMetaFile(played.dc, mf));
    EXPECT_EQ(played.Picture(kRed), direct.Picture(kRed));
    // ASSERT stops at the first differing pixel and names it, instead of reporting up to 6400
    // failures.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(played.At(x, y), direct.At(x, y)) << x << "," << y;
    // Two blank canvases would also compare equal, so these counts prove that the brush and the
    // text really painted something.
    EXPECT_GT(played.Count(kBlue), 100);
    EXPECT_GT(played.Count(RGB(120, 0, 120)), 10);
    // Playing it again gives the same picture, and leaves no objects behind.
    size_t before = platform::GdiLiveObjects();
    Canvas again(80, 80);
    PlayMetaFile(again.dc, mf);
    EXPECT_EQ(again.Picture(kBlue), direct.Picture(kBlue));
    EXPECT_EQ(platform::GdiLiveObjects(), before + 2); // the canvas's DC and bitmap
    EXPECT_TRUE(DeleteMetaFile(mf));
    // The first delete ended the handle, so a second one must fail.
    EXPECT_FALSE(DeleteMetaFile(mf));
}

TEST(Metafile, BitsHaveTheDocumentedLayoutAndRoundTrip) {
    HMETAFILE mf = Record(Scene);
    std::vector<uint8_t> bits = Bits(mf);
    // The smallest metafile is an 18-byte header followed by the 6-byte end record.
    ASSERT_GE(bits.size(), 18u + 6u);
    METAHEADER h;
    std::memcpy(&h, bits.data(), sizeof h);
    EXPECT_EQ(h.mtType, 1);
    // Sizes in the header count 16-bit words, not bytes: 9 words are the 18 bytes of METAHEADER,
    // and mtSize is doubled below for the same reason.
    EXPECT_EQ(h.mtHeaderSize, 9);
    EXPECT_EQ(h.mtVersion, 0x0300);
    EXPECT_EQ(size_t(h.mtSize) * 2, bits.size());
    EXPECT_GE(h.mtNoObjects, 3);
    // The last record is the end record {3, 0}.
    const uint8_t* end = bits.data() + bits.size() - 6;
    EXPECT_EQ(end[0], 3);
    EXPECT_EQ(end[4], 0);
    EXPECT_EQ(end[5], 0);
    // Rebuilt from its bits, and copied, it draws the same.
    HMETAFILE again = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    ASSERT_NE(again, 0u);
    HMETAFILE copy = CopyMetaFileA(again, nullptr);
    EXPECT_EQ(Bits(copy), bits);
    Canvas a(80, 80), b(80, 80);
    PlayMetaFile(a.dc, mf);
    PlayMetaFile(b.dc, copy);
    EXPECT_EQ(a.Picture(kBlue), b.Picture(kBlue));
    EXPECT_EQ(a.Picture(kRed), b.Picture(kRed));
    // A buffer too small gets nothing.
    std::vector<uint8_t> small(10);
    EXPECT_EQ(GetMetaFileBitsEx(mf, 10, small.data()), 0u);
    DeleteMetaFile(mf);
    DeleteMetaFile(again);
    DeleteMetaFile(copy);
}

// Writes each word low byte first, as the format stores it, whatever the host's byte order: 0x0300
// becomes 00 03.
std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
    std::vector<uint8_t> out;
    for (uint16_t w : words) {
        out.push_back(uint8_t(w));
        out.push_back(uint8_t(w >> 8));
    }
    return out;
}

// Puts a nine-word header before the records. The total is in words, so 20 bytes of records give 9
// + 10 = 19, split into a low and a high half. The object count 2 and largest record 20 are fixed
// and not computed from the records. The caller supplies the end record and an even number of
// bytes.
std::vector<uint8_t> WithHeader(const std::vector<uint8_t>& records) {
    std::vector<uint8_t> out = Words({1, 9, 0x0300});
    uint32_t words = uint32_t(9 + records.size() / 2);
    std::vector<uint8_t> tail = Words({uint16_t(words), uint16_t(words >> 16), 2, 20, 0, 0});
    out.insert(out.end(), tail.begin(), tail.end());
    out.insert(out.end(), records.begin(), records.end());
    return out;
}

TEST(Metafile, DamagedBitsAreRefused) {
    // The rectangle record is 7 words long: two for the size, one for the function and four
    // coordinates stored bottom, right, top, left. The words 3, 0, 0 are the end record.
    std::vector<uint8_t> good = WithHeader(Words({7, 0, META_RECTANGLE, 9, 9, 1, 1, 3, 0, 0}));
    EXPECT_NE(SetMetaFileBitsEx(UINT(good.size()), good.data()), 0u);
    // Each case breaks one rule. A record needs at least three words, so a size of 2 is refused; a
    // size of 50 runs past the data; and the words {3, 0} end before the function number.
    struct Case {
        const char* why;
        std::vector<uint8_t> bits;
    } cases[] = {
        {"too short", Words({1, 9})},
        {"header size",
         [] {
             auto b = WithHeader(Words({3, 0, 0}));
             // Byte 2 is the low byte of the header size, which must be 9.
             b[2] = 8;
             return b;
         }()},
        {"type",
         [] {
             auto b = WithHeader(Words({3, 0, 0}));
             b[0] = 7;
             return b;
         }()},
        {"record past the end", WithHeader(Words({50, 0, META_RECTANGLE, 1, 2}))},
        {"record too small", WithHeader(Words({2, 0, META_RECTANGLE, 3, 0, 0}))},
        {"cut inside a record header", WithHeader(Words({3, 0}))},
    };
    for (const Case& c : cases) {
        // Cleared each time, so that the 13 (ERROR_INVALID_DATA) below comes from this call and
        // not from the previous case.
        SetLastError(0);
        EXPECT_EQ(SetMetaFileBitsEx(UINT(c.bits.size()), c.bits.data()), 0u) << c.why;
        EXPECT_EQ(GetLastError(), 13u) << c.why;
    }
    EXPECT_EQ(SetMetaFileBitsEx(100, nullptr), 0u);
}

TEST(Metafile, RecordsWithBadCountsAreSkippedSafely) {
    // A polygon claiming 1000 points in a record holding two.
    std::vector<uint8_t> bits = WithHeader(Words({8, 0, META_POLYGON, 1000, 1, 1, 5, 5, 3, 0, 0}));
    // Loading succeeds because the record's own length is right: 3 header words, the count and two
    // points make 8. The false count inside it matters only when the record is played.
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas c(10, 10);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf));
    EXPECT_EQ(c.Count(kWhite), 100);
    // Played record by record, the bad one reports failure.
    struct Seen {
        BOOL result = TRUE;
    } seen;
    // A lambda converts to a plain callback pointer only if it captures nothing, so it reaches the
    // result through a static pointer.
    static Seen* current = nullptr;
    current = &seen;
    EnumMetaFile(
        c.dc, mf,
        [](HDC hdc, HANDLETABLE* t, METARECORD* r, int n, LPARAM) {
            // Each call overwrites the result, which works because the polygon is the one record
            // handed to the callback; the end record is not enumerated.
            current->result = PlayMetaFileRecord(hdc, t, r, UINT(n));
            return 1;
        },
        0);
    EXPECT_FALSE(seen.result);
    // Selecting an object slot that was never filled fails too, without harm.
    std::vector<uint8_t> sel = WithHeader(Words({4, 0, META_SELECTOBJECT, 7, 3, 0, 0}));
    HMETAFILE mf2 = SetMetaFileBitsEx(UINT(sel.size()), sel.data());
    EXPECT_TRUE(PlayMetaFile(c.dc, mf2));
    DeleteMetaFile(mf);
    DeleteMetaFile(mf2);
}

// The two vectors run in parallel: params[i] holds the parameters of the record whose function is
// functions[i]. A negative stopAfter means the walk is never stopped.
struct Collected {
    std::vector<WORD> functions;
    std::vector<std::vector<int16_t>> params;
    int stopAfter = -1;
};
// Points at a local of the running test, so it is valid only while that test runs.
Collected* g_collected = nullptr;

int Collect(HDC, HANDLETABLE*, METARECORD* r, int, LPARAM) {
    g_collected->functions.push_back(r->rdFunction);
    std::vector<int16_t> p;
    // rdSize includes the three header words, so a rectangle of size 7 yields i = 0 to 3. Adding 3
    // to i, rather than subtracting it from the unsigned size, avoids wrapping on a size below 3.
    for (DWORD i = 0; i + 3 < r->rdSize; ++i) {
        WORD w;
        std::memcpy(&w, reinterpret_cast<uint8_t*>(r) + 6 + 2 * i, 2);
        p.push_back(int16_t(w));
    }
    g_collected->params.push_back(p);
    // Nonzero continues the walk. With stopAfter 2, the second record gives 2 < 2, which is false,
    // and the walk ends there.
    return g_collected->stopAfter < 0 ||
           int(g_collected->functions.size()) < g_collected->stopAfter;
}

TEST(Metafile, EnumerationGivesRecordsInOrderWithReversedParameters) {
    HMETAFILE mf = Record([](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, 10, 20, nullptr);
        SetWindowExtEx(dc, 100, 200, nullptr);
        Rectangle(dc, 1, 2, 3, 4);
        MoveToEx(dc, -5, 70000, nullptr); // 16-bit: 70000 keeps its low bits
    });
    Collected c;
    g_collected = &c;
    // No DC is needed here, since the callback only reads the records and plays none.
    EXPECT_TRUE(EnumMetaFile(0, mf, Collect, 0));
    ASSERT_EQ(c.functions.size(), 5u);
    EXPECT_EQ(c.functions[0], META_SETMAPMODE);
    EXPECT_EQ(c.functions[1], META_SETWINDOWORG);
    EXPECT_EQ(c.params[1], (std::vector<int16_t>{20, 10}));
    EXPECT_EQ(c.functions[2], META_SETWINDOWEXT);
    EXPECT_EQ(c.params[2], (std::vector<int16_t>{200, 100}));
    EXPECT_EQ(c.functions[3], META_RECTANGLE);
    EXPECT_EQ(c.params[3], (std::vector<int16_t>{4, 3, 2, 1}));
    // 70000 - 65536 = 4464 is what remains of y, and it comes before x like the other reversed
    // parameters.
    EXPECT_EQ(c.params[4], (std::vector<int16_t>{int16_t(70000 & 0xFFFF), -5}));
    // A callback answering 0 stops the walk.
    Collected stop;
    stop.stopAfter = 2;
    g_collected = &stop;
    EXPECT_FALSE(EnumMetaFile(0, mf, Collect, 0));
    EXPECT_EQ(stop.functions.size(), 2u);
    DeleteMetaFile(mf);
}

TEST(Metafile, ObjectSlotsAreCreatedSelectedDeletedAndReused) {
    HMETAFILE mf = Record([](HDC dc) {
        HPEN a = CreatePen(PS_SOLID, 1, kRed), b = CreatePen(PS_DASH, 1, kBlue);
        // CreatePen names no DC, so nothing is recorded until a pen is first selected; that is why
        // each create record sits directly before a select.
        SelectObject(dc, a);
        SelectObject(dc, b);
        DeleteObject(a);
        HPEN c = CreatePen(PS_SOLID, 2, kGreen);
        SelectObject(dc, c);
        SelectObject(dc, b); // already recorded: selected again, not created
        // A stock pen is not part of the metafile, so it too is written as a create record. It is
        // never deleted, hence three deletes would be one too many in the list below.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        DeleteObject(b);
        DeleteObject(c);
    });
    Collected c;
    g_collected = &c;
    EnumMetaFile(0, mf, Collect, 0);
    std::vector<WORD> want = {META_CREATEPENINDIRECT, META_SELECTOBJECT, META_CREATEPENINDIRECT,
                              META_SELECTOBJECT,      META_DELETEOBJECT, META_CREATEPENINDIRECT,
                              META_SELECTOBJECT,      META_SELECTOBJECT, META_CREATEPENINDIRECT,
                              META_SELECTOBJECT,      META_DELETEOBJECT, META_DELETEOBJECT};
    EXPECT_EQ(c.functions, want);
    EXPECT_EQ(c.params[1][0], 0); // first pen in slot 0
    EXPECT_EQ(c.params[3][0], 1); // second in slot 1
    EXPECT_EQ(c.params[4][0], 0); // the first is deleted
    EXPECT_EQ(c.params[6][0], 0); // the third reuses slot 0
    EXPECT_EQ(c.params[7][0], 1);
    EXPECT_EQ(c.params[9][0], 2); // the stock pen gets slot 2
    EXPECT_EQ(c.params[2][0], PS_DASH);
    METAHEADER h;
    std::vector<uint8_t> bits = Bits(mf);
    std::memcpy(&h, bits.data(), sizeof h);
    // Four pens were created but slot 0 served twice, so the header's count is the most slots in
    // use at once, not the number of creations.
    EXPECT_EQ(h.mtNoObjects, 3);
    DeleteMetaFile(mf);
}

TEST(Metafile, BlitsAndDibsTravelInsideTheRecords) {
    // A 3 x 2 source with distinct pixels.
    Canvas src(3, 2);
    src.Set(0, 0, kRed);
    src.Set(1, 0, kGreen);
    src.Set(2, 1, kBlue);
    BITMAPINFO bi{};
    bi.bmiHeader = {40, 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // A row of two 24-bit pixels is 6 bytes, padded to 8, and there are two rows. The positive
    // height puts the bottom row first, and each pixel is stored blue, green, red.
    std::vector<uint8_t> dib(16, 0);
    dib[2] = 255;         // bottom-left red
    dib[8 + 3 + 1] = 255; // top-right green
    auto draw = [&](HDC dc) {
        BitBlt(dc, 1, 1, 3, 2, src.dc, 0, 0, SRCCOPY);
        StretchBlt(dc, 10, 0, 6, 4, src.dc, 0, 0, 3, 2, SRCCOPY);
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, 0, 10, 4, 4, 0, 0, 2, 2, dib.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
        SetDIBitsToDevice(dc, 10, 10, 2, 2, 0, 0, 0, 2, dib.data(), &bi, DIB_RGB_COLORS);
        PatBlt(dc, 0, 16, 4, 2, BLACKNESS);
        RECT r{5, 16, 9, 19};
        InvertRect(dc, &r);
    };
    HMETAFILE mf = Record(draw);
    Canvas direct(20, 20), played(20, 20);
    draw(direct.dc);
    PlayMetaFile(played.dc, mf);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(played.At(x, y), direct.At(x, y)) << x << "," << y;
    EXPECT_EQ(played.At(1, 1), kRed);
    // The 2 x 2 DIB is stretched to 4 x 4 at (0,10), so its bottom-left red pixel covers x 0 to 1
    // and y 12 to 13.
    EXPECT_EQ(played.At(0, 13), kRed);
    EXPECT_EQ(played.At(11, 10), kGreen);
    EXPECT_EQ(played.At(0, 16), kBlack);
    DeleteMetaFile(mf);
}

TEST(Metafile, TextRecordsAndDrawText) {
    auto draw = [](HDC dc) {
        HFONT f = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        HGDIOBJ old = SelectObject(dc, f);
        SetBkColor(dc, RGB(255, 255, 0));
        RECT r{2, 30, 58, 40};
        ExtTextOutA(dc, 4, 31, ETO_OPAQUE | ETO_CLIPPED, &r, "Wall", 4, nullptr);
        RECT box{0, 0, 60, 28};
        // Centring and word breaks depend on measured text, so the recording DC must measure as
        // the canvas does for the pictures to match.
        DrawTextA(dc, "Kitchen plan", -1, &box, DT_CENTER | DT_WORDBREAK);
        SelectObject(dc, old);
        DeleteObject(f);
    };
    HMETAFILE mf = Record(draw);
    Canvas direct(60, 45), played(60, 45);
    draw(direct.dc);
    PlayMetaFile(played.dc, mf);
    EXPECT_EQ(played.Picture(kBlack), direct.Picture(kBlack));
    EXPECT_EQ(played.Count(RGB(255, 255, 0)), direct.Count(RGB(255, 255, 0)));
    EXPECT_GT(played.Count(kBlack), 30);
    DeleteMetaFile(mf);
}

TEST(Metafile, MisuseFails) {
    Canvas c(4, 4);
    EXPECT_EQ(CloseMetaFile(c.dc), 0u);
    EXPECT_EQ(CreateMetaFileA("plan.wmf"), 0u); // disk metafiles are not made here
    HDC mdc = CreateMetaFileA(nullptr);
    EXPECT_EQ(SelectObject(mdc, c.bitmap), 0u);  // no bitmap in a metafile DC
    EXPECT_EQ(GetPixel(mdc, 0, 0), CLR_INVALID); // nothing to read
    HMETAFILE mf = CloseMetaFile(mdc);
    ASSERT_NE(mf, 0u);
    // The first close used up the DC, so its handle no longer names a recording.
    EXPECT_EQ(CloseMetaFile(mdc), 0u);
    // Metafiles are released by DeleteMetaFile; its success at the end shows that this refused
    // call left the metafile intact.
    EXPECT_FALSE(DeleteObject(mf));
    EXPECT_FALSE(PlayMetaFile(0xBADu, mf));
    EXPECT_FALSE(EnumMetaFile(c.dc, mf, nullptr, 0));
    EXPECT_EQ(CopyMetaFileA(0xBADu, nullptr), 0u);
    EXPECT_TRUE(PlayMetaFile(c.dc, mf)); // an empty metafile plays as nothing
    EXPECT_TRUE(DeleteMetaFile(mf));
}

} // namespace

#include <random>

namespace {

TEST(Metafile, MutatedBitsNeverHurt) {
    HMETAFILE mf = Record(Scene);
    std::vector<uint8_t> good = Bits(mf);
    DeleteMetaFile(mf);
    // A fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    std::mt19937 rng(1234);
    Canvas c(80, 80);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bits = good;
        int flips = 1 + int(rng() % 6);
        for (int i = 0; i < flips; ++i)
            bits[rng() % bits.size()] = uint8_t(rng());
        // About one round in four is also cut to a random shorter length, possibly to nothing.
        if (rng() % 4 == 0) bits.resize(rng() % bits.size());
        HMETAFILE m = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
        if (!m) continue;
        ++accepted;
        PlayMetaFile(c.dc, m);
        DeleteMetaFile(m);
        // The canvas is shared by all rounds, so states left by an unmatched save must not pile
        // up; level 1 is the first saved state.
        RestoreDC(c.dc, 1); // whatever the records left saved
    }
    // Keeps the test meaningful: if loading refused nearly everything, playback of damaged records
    // would hardly be tried.
    EXPECT_GT(accepted, 50);
}

} // namespace

TEST(Metafile, RecordingDcDescribesAMetafileOverTheScreen) {
    HDC screen = GetDC(0);
    HDC mdc = CreateMetaFileA(nullptr);
    ASSERT_NE(mdc, 0u);
    EXPECT_EQ(GetDeviceCaps(mdc, TECHNOLOGY), DT_METAFILE);
    EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
    // Apart from the technology, these measures come from the screen, so drawing code that scales
    // by them records the sizes it would use there.
    for (int index : {HORZSIZE, VERTSIZE, HORZRES, VERTRES, LOGPIXELSX, LOGPIXELSY, BITSPIXEL})
        EXPECT_EQ(GetDeviceCaps(mdc, index), GetDeviceCaps(screen, index)) << index;
    DeleteMetaFile(CloseMetaFile(mdc));
    ReleaseDC(0, screen);
}
