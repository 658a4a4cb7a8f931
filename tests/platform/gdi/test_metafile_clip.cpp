// Pattern brushes and clip regions in Windows metafiles: recorded in the standard records,
// played back as drawn, and read by an outside program.
#include "gdi_fixture.h"

#include "platform/gdi/metafile.h"
#include "wmf_record.h"
#include "tests/support/test_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace gditest;

namespace {

// Offsets of the records of a function in well-formed bits.
std::vector<size_t> RecordsOf(const std::vector<uint8_t>& bits, WORD function) {
    std::vector<size_t> at;
    for (size_t pos = sizeof(METAHEADER); pos + 6 <= bits.size();) {
        DWORD words;
        WORD f;
        std::memcpy(&words, bits.data() + pos, 4);
        std::memcpy(&f, bits.data() + pos + 4, 2);
        if (f == function) at.push_back(pos);
        if (f == META_EOF || words < 3) break;
        pos += size_t(words) * 2;
    }
    return at;
}

WORD WordAt(const std::vector<uint8_t>& bits, size_t pos) {
    WORD w;
    std::memcpy(&w, bits.data() + pos, 2);
    return w;
}

// A checkerboard of one-bit pixels: 0 bits take the text colour, 1 bits the background.
HBRUSH MonoChecker() {
    const uint8_t rows[8 * 2] = {0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0,
                                 0xCC, 0, 0xCC, 0, 0x33, 0, 0x33, 0};
    HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    return brush;
}

// A 4 x 3 pattern of its own colours.
HBRUSH ColourPattern() {
    void* bits = nullptr;
    HBITMAP bm = gditest::NewDibSection(4, 3, 24, &bits);
    auto* p = static_cast<uint8_t*>(bits);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* px = p + size_t(y) * DibStride(4, 24) + size_t(x) * 3;
            px[0] = uint8_t(60 * x);
            px[1] = uint8_t(100 * y);
            px[2] = uint8_t(255 - 50 * x);
        }
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    return brush;
}

// The plan drawing's use: a pattern brush painting a polygon inside a clip region.
void PatternInRegion(HDC dc) {
    HRGN clip = CreateEllipticRgn(8, 6, 70, 60);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    HBRUSH brush = MonoChecker();
    HGDIOBJ old = SelectObject(dc, brush);
    SetTextColor(dc, kBlue);
    SetBkColor(dc, RGB(255, 255, 0));
    POINT shape[] = {{0, 0}, {80, 10}, {60, 70}, {4, 64}};
    Polygon(dc, shape, 4);
    SelectObject(dc, old);
    DeleteObject(brush);
}

// More of it: a colour pattern, clip rectangles, a combined region, the clip removed.
void ClipsAndPatterns(HDC dc) {
    HBRUSH mono = MonoChecker();
    HBRUSH colour = ColourPattern();
    HGDIOBJ oldBrush = SelectObject(dc, mono);
    SetTextColor(dc, kRed);
    SetBkColor(dc, kGreen);
    HRGN ring = CreateEllipticRgn(0, 0, 60, 60);
    HRGN hole = CreateEllipticRgn(20, 20, 40, 40);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    SelectClipRgn(dc, ring);
    ExcludeClipRect(dc, 25, 0, 35, 80);
    Rectangle(dc, 0, 0, 80, 80);
    SelectObject(dc, colour);
    SelectClipRgn(dc, 0);
    IntersectClipRect(dc, 40, 40, 78, 78);
    HRGN tri =
        CreatePolygonRgn(std::vector<POINT>{{40, 78}, {78, 40}, {78, 78}}.data(), 3, ALTERNATE);
    ExtSelectClipRgn(dc, tri, RGN_AND);
    Ellipse(dc, 30, 30, 80, 80);
    SelectClipRgn(dc, 0);
    SaveDC(dc);
    IntersectClipRect(dc, 0, 62, 30, 80);
    Rectangle(dc, 0, 55, 40, 80);
    RestoreDC(dc, -1);
    Rectangle(dc, 62, 0, 80, 12); // no clip left
    SelectObject(dc, oldBrush);
    DeleteObject(mono);
    DeleteObject(colour);
    DeleteObject(ring);
    DeleteObject(hole);
    DeleteObject(tri);
}

void ExpectSamePixels(const Canvas& a, const Canvas& b) {
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
}

TEST(MetafileClip, PatternBrushInAClipRegionPlaysBackAsDrawn) {
    HMETAFILE mf = Record(PatternInRegion);
    ASSERT_NE(mf, 0u);
    Canvas direct(80, 72), played(80, 72);
    PatternInRegion(direct.dc);
    ASSERT_TRUE(PlayMetaFile(played.dc, mf));
    ExpectSamePixels(played, direct);
    // The pattern and the clip both show: two pattern colours, nothing outside the ellipse.
    EXPECT_GT(played.Count(kBlue), 300);
    EXPECT_GT(played.Count(RGB(255, 255, 0)), 300);
    EXPECT_EQ(played.At(2, 62), kWhite);
    EXPECT_EQ(played.At(75, 12), kWhite);

    std::vector<uint8_t> bits = Bits(mf);
    std::vector<size_t> brushes = RecordsOf(bits, META_DIBCREATEPATTERNBRUSH);
    std::vector<size_t> regions = RecordsOf(bits, META_CREATEREGION);
    ASSERT_EQ(brushes.size(), 1u);
    ASSERT_EQ(regions.size(), 1u);
    // The brush: BS_PATTERN, DIB_RGB_COLORS, then a packed one-bit 8 x 8 DIB.
    EXPECT_EQ(WordAt(bits, brushes[0] + 6), 3);
    EXPECT_EQ(WordAt(bits, brushes[0] + 8), DIB_RGB_COLORS);
    BITMAPINFOHEADER h;
    std::memcpy(&h, bits.data() + brushes[0] + 10, sizeof h);
    EXPECT_EQ(h.biSize, sizeof h);
    EXPECT_EQ(h.biWidth, 8);
    EXPECT_EQ(h.biHeight, 8);
    EXPECT_EQ(h.biBitCount, 1);
    // The region: type 6, its byte size, and the ellipse's bounds.
    size_t r = regions[0] + 6;
    EXPECT_EQ(WordAt(bits, r + 2), 6);
    DWORD words;
    std::memcpy(&words, bits.data() + regions[0], 4);
    EXPECT_EQ(WordAt(bits, r + 8), words * 2 - 6); // the whole region object
    EXPECT_EQ(int16_t(WordAt(bits, r + 14)), 8);
    EXPECT_EQ(int16_t(WordAt(bits, r + 16)), 6);
    EXPECT_EQ(int16_t(WordAt(bits, r + 18)), 70);
    EXPECT_EQ(int16_t(WordAt(bits, r + 20)), 60);
    // Selected as an object, then deleted at once.
    std::vector<size_t> selects = RecordsOf(bits, META_SELECTOBJECT);
    std::vector<size_t> deletes = RecordsOf(bits, META_DELETEOBJECT);
    ASSERT_FALSE(selects.empty());
    ASSERT_FALSE(deletes.empty());
    EXPECT_GT(selects[0], regions[0]);
    EXPECT_EQ(WordAt(bits, selects[0] + 6), WordAt(bits, deletes[0] + 6));
    DeleteMetaFile(mf);
}

TEST(MetafileClip, ClipRectanglesCombinedRegionsAndColourPatternsPlayBackAsDrawn) {
    HMETAFILE mf = Record(ClipsAndPatterns);
    ASSERT_NE(mf, 0u);
    Canvas direct(80, 80), played(80, 80);
    ClipsAndPatterns(direct.dc);
    size_t before = platform::GdiLiveObjects();
    ASSERT_TRUE(PlayMetaFile(played.dc, mf));
    EXPECT_EQ(platform::GdiLiveObjects(), before);
    ExpectSamePixels(played, direct);
    EXPECT_EQ(played.At(30, 10), kWhite) << played.Picture(kWhite); // the excluded strip
    EXPECT_EQ(played.At(30, 30), kWhite);                           // the ring's hole
    EXPECT_EQ(played.At(70, 45), kWhite); // outside the ring and the triangle
    EXPECT_NE(played.At(70, 70), kWhite);
    std::vector<uint8_t> bits = Bits(mf);
    EXPECT_EQ(RecordsOf(bits, META_DIBCREATEPATTERNBRUSH).size(), 2u);
    EXPECT_EQ(RecordsOf(bits, META_CREATEREGION).size(), 2u);
    EXPECT_EQ(RecordsOf(bits, META_EXCLUDECLIPRECT).size(), 1u);
    EXPECT_EQ(RecordsOf(bits, META_INTERSECTCLIPRECT).size(), 2u);
    EXPECT_EQ(RecordsOf(bits, META_SELECTCLIPREGION).size(), 2u); // the two removals
    DeleteMetaFile(mf);
}

// Metafiles from elsewhere may hold DIB pattern brushes (BS_DIBPATTERNPT): a one-bit DIB
// then paints in its own table's colours, not in the text and background colours.
TEST(MetafileClip, DibPatternBrushesFromElsewherePaintInTheirOwnColours) {
    std::vector<uint16_t> words;
    auto record = [&](WORD function, const std::vector<uint16_t>& params) {
        DWORD size = DWORD(3 + params.size());
        words.push_back(uint16_t(size));
        words.push_back(uint16_t(size >> 16));
        words.push_back(function);
        words.insert(words.end(), params.begin(), params.end());
    };
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 8;
    h.biHeight = 8;
    h.biPlanes = 1;
    h.biBitCount = 1;
    std::vector<uint8_t> dib(sizeof h);
    std::memcpy(dib.data(), &h, sizeof h);
    const uint8_t table[8] = {0, 0, 255, 0, 0, 255, 0, 0}; // 0 red, 1 green
    dib.insert(dib.end(), table, table + 8);
    for (int y = 0; y < 8; ++y) {
        const uint8_t row[4] = {uint8_t(y % 2 ? 0xAA : 0x55), 0, 0, 0};
        dib.insert(dib.end(), row, row + 4);
    }
    std::vector<uint16_t> params = {6, DIB_RGB_COLORS};
    for (size_t i = 0; i < dib.size(); i += 2)
        params.push_back(uint16_t(dib[i] | dib[i + 1] << 8));
    record(META_DIBCREATEPATTERNBRUSH, params);
    record(META_SELECTOBJECT, {0});
    record(META_RECTANGLE, {20, 20, 0, 0});
    record(META_EOF, {});
    METAHEADER mh{1, 9, 0x0300, DWORD(9 + words.size()), 1, 0, 0};
    for (size_t at = 0; at < words.size();) {
        DWORD size = words[at] | DWORD(words[at + 1]) << 16;
        mh.mtMaxRecord = std::max(mh.mtMaxRecord, size);
        at += size;
    }
    std::vector<uint8_t> bits(sizeof mh + words.size() * 2);
    std::memcpy(bits.data(), &mh, sizeof mh);
    std::memcpy(bits.data() + sizeof mh, words.data(), words.size() * 2);
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    ASSERT_NE(mf, 0u);
    Canvas c(24, 24);
    SetTextColor(c.dc, kBlue);
    SetBkColor(c.dc, kBlack);
    ASSERT_TRUE(PlayMetaFile(c.dc, mf));
    EXPECT_GT(c.Count(kRed), 100);
    EXPECT_GT(c.Count(kGreen), 100);
    EXPECT_EQ(c.Count(kBlue), 0);
    DeleteMetaFile(mf);
}

// Played into a DC that is already clipped, the metafile's own regions stay inside that clip.
TEST(MetafileClip, PlayedRegionsStayInsideTheClipOfThePlayer) {
    HMETAFILE mf = Record(ClipsAndPatterns);
    Canvas whole(80, 80), bounded(80, 80);
    PlayMetaFile(whole.dc, mf);
    IntersectClipRect(bounded.dc, 0, 0, 40, 80);
    PlayMetaFile(bounded.dc, mf);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(bounded.At(x, y), x < 40 ? whole.At(x, y) : kWhite) << x << "," << y;
    // And the player's clip is its own again afterwards.
    RECT box;
    EXPECT_EQ(GetClipBox(bounded.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 40);
    DeleteMetaFile(mf);
}

// An outside reader (libwmf's wmf2svg) renders the recorded file without complaint.
TEST(MetafileClip, OutsideReaderRendersTheRecordedFile) {
    HMETAFILE mf = Record(PatternInRegion);
    std::vector<uint8_t> bits = Bits(mf);
    DeleteMetaFile(mf);
    std::string folder = testsupport::MakeTestFolder("wmf");
    std::string in = folder + "/pattern.wmf", out = folder + "/pattern.svg";
    std::string err = folder + "/stderr.txt";
    testsupport::WriteHostFile(in, std::string(bits.begin(), bits.end()));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = "wmf2svg", flag = "-o";
    char* argv[] = {program.data(), flag.data(), out.data(), in.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "wmf2svg", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == ENOENT) GTEST_SKIP() << "wmf2svg is not installed";
    ASSERT_EQ(spawned, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "wmf2svg is absent";
    std::string messages = testsupport::ReadHostFile(err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << messages;
    EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
    std::string svg = testsupport::ReadHostFile(out);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// Damaged pattern and region records are refused record by record, never read outside the
// record; the rest of the metafile still plays.
TEST(MetafileClip, DamagedPatternAndRegionRecordsNeverHurt) {
    HMETAFILE mf = Record(ClipsAndPatterns);
    std::vector<uint8_t> good = Bits(mf);
    DeleteMetaFile(mf);
    Canvas c(80, 80);

    // Targeted damage: odd and huge counts, scans out of order, cut DIBs.
    std::vector<size_t> regions = RecordsOf(good, META_CREATEREGION);
    std::vector<size_t> brushes = RecordsOf(good, META_DIBCREATEPATTERNBRUSH);
    ASSERT_FALSE(regions.empty());
    ASSERT_FALSE(brushes.empty());
    struct Patch {
        size_t at;
        WORD value;
    };
    const size_t r = regions[0] + 6, b = brushes[0] + 6;
    const Patch patches[] = {
        {r + 10, 0xFFFF},    // scan count beyond the record
        {r + 22, 3},         // an odd count of x values
        {r + 22, 0x7FFF},    // a count beyond the record
        {r + 24, 0x7000},    // a scan whose top is below its bottom
        {b + 0, 9},          // an unknown brush style
        {b + 2, 1},          // palette colours
        {b + 4 + 14, 0},     // no bits a pixel
        {b + 4 + 4, 0xFFFF}, // a width beyond the record
        {b + 4 + 8, 0x8000}, // a height beyond the record
        {b + 4, 0xFFFF},     // a header size beyond the record
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> bits = good;
        std::memcpy(bits.data() + p.at, &p.value, 2);
        HMETAFILE m = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
        ASSERT_NE(m, 0u);
        EXPECT_TRUE(PlayMetaFile(c.dc, m));
        DeleteMetaFile(m);
        EXPECT_EQ(SelectClipRgn(c.dc, 0), SIMPLEREGION);
    }
    // The records alone, one by one, with their parameters cut short.
    for (size_t at : {regions[0], brushes[0]}) {
        DWORD words;
        std::memcpy(&words, good.data() + at, 4);
        for (DWORD keep = 3; keep < words; keep += 1 + keep / 3) {
            std::vector<uint8_t> rec(good.begin() + long(at), good.begin() + long(at + keep * 2));
            std::memcpy(rec.data(), &keep, 4);
            std::vector<uint8_t> bits(good.begin(), good.begin() + sizeof(METAHEADER));
            bits.insert(bits.end(), rec.begin(), rec.end());
            const uint8_t end[6] = {3, 0, 0, 0, 0, 0};
            bits.insert(bits.end(), end, end + 6);
            DWORD total = DWORD(bits.size() / 2);
            std::memcpy(bits.data() + 6, &total, 4);
            HMETAFILE m = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
            ASSERT_NE(m, 0u);
            PlayMetaFile(c.dc, m);
            DeleteMetaFile(m);
        }
    }
    // Seeded random damage, cut and lengthened files.
    std::mt19937 rng(56);
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bits = good;
        int flips = 1 + int(rng() % 8);
        for (int i = 0; i < flips; ++i) {
            size_t at =
                rng() % 2 ? regions[rng() % regions.size()] : brushes[rng() % brushes.size()];
            at += 6 + rng() % 40;
            if (at < bits.size()) bits[at] = uint8_t(rng());
        }
        if (rng() % 4 == 0) bits.resize(rng() % bits.size());
        if (rng() % 5 == 0) bits.resize(bits.size() + rng() % 64, uint8_t(rng()));
        HMETAFILE m = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
        if (!m) continue;
        ++accepted;
        PlayMetaFile(c.dc, m);
        DeleteMetaFile(m);
        RestoreDC(c.dc, 1);
        SelectClipRgn(c.dc, 0);
    }
    EXPECT_GT(accepted, 50);
}

} // namespace
