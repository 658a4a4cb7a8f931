#include "gdi_fixture.h"

#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/text.h"
#include "tests/support/emf_builder.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace gditest;

namespace {

// Pictures of 40 by 40 pixels with up to four objects.
struct EmfBuilder : testsupport::EmfBuilder {
    EmfBuilder() : testsupport::EmfBuilder(4, {0, 0, 40, 40}, {0, 0, 1058, 1058}) {}
};

std::vector<uint8_t> Shorts(std::initializer_list<int16_t> v) {
    std::vector<uint8_t> out;
    for (int16_t s : v) {
        out.push_back(uint8_t(s));
        out.push_back(uint8_t(uint16_t(s) >> 8));
    }
    return out;
}

int PlayAll(HDC, HANDLETABLE* t, const ENHMETARECORD* r, int n, void* data) {
    HDC target = *static_cast<HDC*>(data);
    PlayEnhMetaFileRecord(target, t, r, UINT(n));
    return 1;
}

void Play(HDC target, HENHMETAFILE mf) {
    EXPECT_TRUE(EnumEnhMetaFile(0, mf, PlayAll, &target, nullptr));
}

constexpr int32_t kStock = int32_t(0x80000000u);

TEST(EnhMetafile, PlaysFiguresObjectsAndAttributesLikeDirectDrawing) {
    EmfBuilder e;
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
    e.RecBytes(EMR_POLYGON16, {20, 2, 38, 12, 3}, tri);
    e.Rec(EMR_SETROP2, {R2_NOT});
    e.Rec(EMR_ELLIPSE, {5, 20, 35, 38});
    e.Rec(EMR_SETROP2, {R2_COPYPEN});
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
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(played.At(x, y), direct.At(x, y)) << x << "," << y;
    EXPECT_EQ(played.At(5, 5), kRed);
    EXPECT_EQ(played.At(10, 15), kBlue);
    // The objects the records made are gone afterwards.
    size_t before = platform::GdiLiveObjects();
    Canvas again(40, 40);
    Play(again.dc, mf);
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
    EXPECT_EQ(GetEnhMetaFileHeader(mf, 0, nullptr), sizeof h);
    EXPECT_EQ(GetEnhMetaFileHeader(mf, sizeof h, &h), sizeof h);
    EXPECT_EQ(h.rclFrame.right, 1058);
    EXPECT_EQ(h.nRecords, 3u);
    EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr), bits.size());
    HENHMETAFILE copy = CopyEnhMetaFileA(mf, nullptr);
    std::vector<uint8_t> out(bits.size());
    EXPECT_EQ(GetEnhMetaFileBits(copy, UINT(out.size()), out.data()), bits.size());
    EXPECT_EQ(out, bits);
    EXPECT_EQ(GetEnhMetaFileBits(copy, 8, out.data()), 0u);
    EXPECT_TRUE(DeleteEnhMetaFile(copy));
    EXPECT_FALSE(DeleteEnhMetaFile(copy));
    EXPECT_FALSE(DeleteObject(mf)); // DeleteEnhMetaFile releases it
    DeleteEnhMetaFile(mf);
}

TEST(EnhMetafile, DamagedBitsAreRefused) {
    auto good = [] {
        EmfBuilder e;
        e.Rec(EMR_RECTANGLE, {1, 1, 5, 5});
        return e.Done();
    };
    std::vector<uint8_t> ok = good();
    EXPECT_NE(SetEnhMetaFileBits(UINT(ok.size()), ok.data()), 0u);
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
        SetLastError(0);
        EXPECT_EQ(SetEnhMetaFileBits(UINT(bad.size()), bad.data()), 0u) << c.why;
        EXPECT_EQ(GetLastError(), 13u) << c.why;
    }
    EXPECT_EQ(SetEnhMetaFileBits(10, ok.data()), 0u);
}

struct Comments {
    std::vector<std::string> texts;
};

int CollectComments(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, void* data) {
    if (r->iType == EMR_GDICOMMENT) {
        DWORD n = r->dParm[0];
        const char* p = reinterpret_cast<const char*>(r) + 12;
        static_cast<Comments*>(data)->texts.emplace_back(p, std::min<DWORD>(n, r->nSize - 12));
    }
    return 1;
}

TEST(EnhMetafile, CommentsReachTheCallbackIntact) {
    // The engine reads an anchor point from a comment "Quessel:0;x;y".
    std::string text = "Quessel:0;12;34";
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    EmfBuilder e;
    e.RecBytes(EMR_GDICOMMENT, {int32_t(data.size())}, data);
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    Comments c;
    EXPECT_TRUE(EnumEnhMetaFile(0, mf, CollectComments, &c, nullptr));
    ASSERT_EQ(c.texts.size(), 1u);
    EXPECT_EQ(std::string(c.texts[0].c_str()), text);
    DeleteEnhMetaFile(mf);
}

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
    BITMAPINFOHEADER bih{40, 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(dib.data(), &bih, 40);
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
    for (int y = 29; y <= 31; ++y)
        for (int x = 14; x <= 16; ++x)
            nearMid |= played.At(x, y) == kBlack;
    EXPECT_TRUE(nearMid);
    EXPECT_EQ(played.At(0, 30), kBlack);
    // The DIB, doubled.
    EXPECT_EQ(played.At(32, 32), kRed);
    EXPECT_EQ(played.At(33, 33), kRed);
    EXPECT_EQ(played.At(34, 32), kGreen);
    EXPECT_EQ(played.At(36, 32), kWhite);
    DeleteEnhMetaFile(mf);
}

TEST(EnhMetafile, RecordsWithBadOffsetsAndCountsFailSafely) {
    EmfBuilder e;
    e.Rec(EMR_POLYGON, {0, 0, 0, 0, 100000, 1, 1}); // claims 100000 points
    e.Rec(EMR_STRETCHDIBITS,
          {0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 5000, 40, 6000, 8, 0, int32_t(SRCCOPY), 4, 2});
    e.Rec(EMR_SELECTOBJECT, {3});                  // an empty slot
    e.Rec(EMR_CREATEPEN, {99, PS_SOLID, 1, 0, 0}); // slot out of the table
    std::vector<uint8_t> bits = e.Done();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas c(10, 10);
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
    EXPECT_EQ(c.Count(kWhite), 100);
    EXPECT_FALSE(EnumEnhMetaFile(0xBADu, mf, PlayAll, nullptr, nullptr));
    EXPECT_FALSE(EnumEnhMetaFile(0, mf, nullptr, nullptr, nullptr));
    DeleteEnhMetaFile(mf);
}

} // namespace

#include <random>

namespace {

TEST(EnhMetafile, MutatedBitsNeverHurt) {
    EmfBuilder e;
    e.Rec(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, int32_t(kRed), HS_CROSS});
    e.Rec(EMR_SELECTOBJECT, {1});
    e.Rec(EMR_RECTANGLE, {2, 2, 30, 30});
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
    e.Rec(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});
    std::vector<uint8_t> good = e.Done();
    std::mt19937 rng(99);
    Canvas c(40, 40);
    HDC target = c.dc;
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bits = good;
        int flips = 1 + int(rng() % 6);
        for (int i = 0; i < flips; ++i) {
            size_t at = 88 + rng() % (bits.size() - 88); // keep the header recognisable
            bits[at] = uint8_t(rng());
        }
        HENHMETAFILE m = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
        if (!m) continue;
        ++accepted;
        EnumEnhMetaFile(0, m, PlayAll, &target, nullptr);
        DeleteEnhMetaFile(m);
        SelectClipRgn(c.dc, 0);
    }
    EXPECT_GT(accepted, 50);
}

// A pen width is a size: the one LONG whose size does not fit a LONG is read as the largest.
struct PenSeen {
    HDC target = 0;
    LONG width = -1;
};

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
            EXPECT_EQ(seen.width, width == INT32_MIN ? INT32_MAX : std::abs(width));
            DeleteEnhMetaFile(mf);
        }
    }
}

} // namespace
