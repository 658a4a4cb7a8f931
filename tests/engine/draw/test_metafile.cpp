/*
 * Checks the metafile layer from three sides: files and raw bits, the queries that derive
 * rectangles and points from records, and playback into a rectangle of a canvas. Pictures come
 * from a recording DC, from words laid out by hand or from an EMF builder, so a test can hold
 * records that GDI itself would not write. Results are compared as bytes, coordinates or pixels.
 * The last two tests feed damaged and random input through the same calls and compare the count of
 * live heap blocks before and after. Handles belong to the test that made them and are released
 * through the layer's own delete calls.
 */
#include "engine/draw/metafile.h"

#include "../../platform/gdi/gdi_fixture.h"
#include "engine/base/msg.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"
#include "tests/support/damage.h"
#include "tests/support/emf_builder.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using gditest::Canvas;

class Metafile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("mf");
        platform::SetDriveRoot('M', dir_);
    }
    void TearDown() override {
        // The drive mapping goes first, so M: never points at a folder that has been removed.
        platform::ResetDriveRoots();
        fs::remove_all(dir_);
    }
    static std::string Eng(const std::string& name) { return "M:\\" + name; }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    std::string Bytes(const std::string& name) const {
        return testsupport::ReadHostFile(Host(name));
    }
    void Put(const std::string& name, const std::string& bytes) const {
        testsupport::WriteHostFile(Host(name), bytes);
    }
    std::string dir_;
};

// Asks for the size with a null buffer, then fetches the bits into a string of that size. A handle
// without bits gives an empty string, so tests check the handle before comparing.
std::string WmfBytes(HMETAFILE h) {
    std::string s(GetMetaFileBitsEx(h, 0, nullptr), '\0');
    GetMetaFileBitsEx(h, UINT(s.size()), s.data());
    return s;
}

// A recorded WMF: whatever `draw` does on a metafile DC.
template <class F> HMETAFILE Record(F draw) {
    // A null name records in memory. CloseMetaFile ends the DC and returns the handle, which the
    // caller must delete.
    HDC dc = CreateMetaFileA(nullptr);
    draw(dc);
    return CloseMetaFile(dc);
}

HMETAFILE Square() {
    return Record([](HDC dc) { Rectangle(dc, 0, 0, 100, 100); });
}

using testsupport::EmfBuilder;

// ---- Placeable files ----

TEST_F(Metafile, PlaceableHeaderIsWrittenByteForByteAndReadBack) {
    HMETAFILE mf = Square();
    ASSERT_NE(mf, 0u);
    METAFILE_FRAME frame{mf, {-200, -100, 200, 100}};
    ASSERT_EQ(METAFILE_SavePlaceable(Eng("plan.wmf").c_str(), &frame, 1), 0);
    // The header is 22 bytes, little-endian: key, zero handle, the bounds (-200 is 38 FF, 100 is
    // 64 00), 1000 units per inch (E8 03), the reserved value 1 and the checksum. The checksum is
    // the XOR of the ten words before it: CDD7 ^ 9AC6 ^ 0000 ^ FF38 ^ FF9C ^ 00C8 ^ 0064 ^ 03E8 ^
    // 0001 ^ 0000 = 54F0, stored as F0 54.
    const std::string expected("\xD7\xCD\xC6\x9A\x00\x00\x38\xFF\x9C\xFF\xC8\x00\x64\x00\xE8\x03"
                               "\x01\x00\x00\x00\xF0\x54",
                               22);
    std::string file = Bytes("plan.wmf");
    ASSERT_GE(file.size(), 22u);
    EXPECT_EQ(file.substr(0, 22), expected);
    EXPECT_EQ(file.substr(22), WmfBytes(mf));
    // A successful save leaves no temporary file beside the target.
    EXPECT_FALSE(fs::exists(Host("plan.wmf.~tmp")));

    METAFILE_PLACEABLE loaded{};
    // Marks the bounds with values that differ from the saved ones, so a loader that started to
    // fill them in would be noticed.
    loaded.frame = {1, 2, 3, 4};
    int32_t reserved = 0;
    ASSERT_EQ(METAFILE_LoadPlaceable(Eng("plan.wmf").c_str(), &loaded, &reserved), 1);
    EXPECT_EQ(loaded.unitsPerInch, 1000);
    EXPECT_EQ(reserved, 1);
    EXPECT_EQ(loaded.frame.left, 1); // the bounds are not read back
    EXPECT_EQ(WmfBytes(loaded.hmf), WmfBytes(mf));
    METAFILE_Delete(&loaded.hmf);
    EXPECT_EQ(loaded.hmf, 0u);
    // The reserved value is optional: a null pointer is accepted and the load still succeeds.
    EXPECT_EQ(METAFILE_LoadPlaceable(Eng("plan.wmf").c_str(), &loaded, nullptr), 1);
    METAFILE_Delete(&loaded.hmf);
    METAFILE_Delete(&mf);
}

TEST_F(Metafile, DamagedPlaceableFilesAreRefused) {
    HMETAFILE mf = Square();
    METAFILE_FRAME frame{mf, {0, 0, 10, 10}};
    ASSERT_EQ(METAFILE_SavePlaceable(Eng("good.wmf").c_str(), &frame, 0), 0);
    const std::string good = Bytes("good.wmf");
    METAFILE_Delete(&mf);
    // Each case breaks one condition of a good file. Offset 20 is the low byte of the checksum, 15
    // bytes cannot hold the header, and 22 bytes hold the header alone. Cutting 4 bytes removes
    // part of the closing record, so the bits no longer match the size they declare.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"checksum off by one bit", good.substr(0, 20) + char(good[20] ^ 1) + good.substr(21)},
        {"wrong key", "\xD6" + good.substr(1)},
        {"short header", good.substr(0, 15)},
        {"header without bits", good.substr(0, 22)},
        {"bits cut short", good.substr(0, good.size() - 4)},
        {"bits that are no metafile", good.substr(0, 22) + std::string(40, '\x7F')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("bad.wmf", c.bytes);
        METAFILE_PLACEABLE out{};
        // 77 marks the output: a refused file must leave the caller's reserved value as it was and
        // must not hand out a handle.
        int32_t reserved = 77;
        EXPECT_EQ(METAFILE_LoadPlaceable(Eng("bad.wmf").c_str(), &out, &reserved), 0);
        EXPECT_EQ(out.hmf, 0u);
        EXPECT_EQ(reserved, 77);
    }
    METAFILE_PLACEABLE out{};
    EXPECT_EQ(METAFILE_LoadPlaceable(Eng("missing.wmf").c_str(), &out, nullptr), 0);
}

TEST_F(Metafile, PlaceableWriterErrorsKeepThePreviousFile) {
    HMETAFILE mf = Square();
    METAFILE_FRAME frame{mf, {0, 0, 10, 10}};
    // The folder does not exist, so the save fails on opening, before the metafile bits matter.
    EXPECT_EQ(METAFILE_SavePlaceable(Eng("no\\such\\folder.wmf").c_str(), &frame, 0), ERR_OPEN);
    Put("old.wmf", "previous");
    METAFILE_FRAME stale{0x7FFF1234, {0, 0, 10, 10}}; // not a metafile: the bits cannot be written
    // Opening succeeds here and writing the bits fails. The previous contents must survive and the
    // temporary file must be gone, so a failed save never costs the user the old picture.
    EXPECT_EQ(METAFILE_SavePlaceable(Eng("old.wmf").c_str(), &stale, 0), ERR_WRITE);
    EXPECT_EQ(Bytes("old.wmf"), "previous");
    EXPECT_FALSE(fs::exists(Host("old.wmf.~tmp")));
    // Bounds beyond 16 bits keep their low 16 bits, as the format holds them.
    METAFILE_FRAME wide{mf, {70000, 0, 10, 10}};
    ASSERT_EQ(METAFILE_SavePlaceable(Eng("wide.wmf").c_str(), &wide, 0), 0);
    // 70000 is 0x11170, and its low 16 bits 0x1170 are stored as 70 11. Offset 6 is the left
    // bound, after the 4-byte key and the 2-byte handle.
    EXPECT_EQ(Bytes("wide.wmf").substr(6, 2), std::string("\x70\x11", 2));
    METAFILE_Delete(&mf);
}

// ---- Bits, copies and deletion ----

TEST_F(Metafile, BitsMoveBetweenHandlesAndOpenFiles) {
    HMETAFILE mf = Square();
    HENHMETAFILE emf = EmfBuilder().Rec(EMR_RECTANGLE, {0, 0, 10, 10}).Make();
    ASSERT_NE(emf, 0u);
    const int32_t wmfSize = METAFILE_GetBitsSize(mf), emfSize = ENHMETAFILE_GetBitsSize(emf);
    EXPECT_EQ(size_t(wmfSize), WmfBytes(mf).size());
    HFILE f = _lcreat(Eng("bits.bin").c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    // Four foreign bytes in front show that bits are written at the current file position and not
    // at the start of the file.
    _lwrite(f, "head", 4);
    EXPECT_EQ(METAFILE_WriteBits(mf, f, 0), 1); // 0: the whole metafile
    EXPECT_EQ(ENHMETAFILE_WriteBits(emf, f, 0), 1);
    // A non-zero count writes just that many leading bytes. These six stay at the end of the file
    // and serve below as bits too short to be a metafile.
    EXPECT_EQ(METAFILE_WriteBits(mf, f, 6), 1);
    EXPECT_EQ(METAFILE_WriteBits(mf, f, wmfSize + 1), 0); // never past the bits
    EXPECT_EQ(METAFILE_WriteBits(0x7FFF1234, f, 0), 0);
    _lclose(f);
    // The size adds up only if the two refused writes left nothing in the file.
    EXPECT_EQ(fs::file_size(Host("bits.bin")), size_t(4 + wmfSize + emfSize + 6));

    f = _lopen(Eng("bits.bin").c_str(), OF_READ);
    // Skips the four bytes in front. Each read then leaves the position behind its own bits, so
    // the EMF follows the WMF without another seek.
    _llseek(f, 4, 0);
    HMETAFILE back = 0;
    ASSERT_EQ(METAFILE_ReadBits(&back, f, wmfSize), 1);
    EXPECT_EQ(WmfBytes(back), WmfBytes(mf));
    HENHMETAFILE emfBack = 0;
    ASSERT_EQ(ENHMETAFILE_ReadBits(&emfBack, f, emfSize), 1);
    EXPECT_EQ(ENHMETAFILE_GetBitsSize(emfBack), emfSize);
    // Six bytes are no metafile; a count beyond the file is a short read.
    HMETAFILE none = 123;
    // Remembers where the six stray bytes begin, because the failed read may have moved the
    // position. Going back there gives the oversized count below the same starting point.
    long at = _llseek(f, 0, 1);
    EXPECT_EQ(METAFILE_ReadBits(&none, f, 6), 0);
    EXPECT_EQ(none, 0u);
    _llseek(f, at, 0);
    HENHMETAFILE emfNone = 123;
    EXPECT_EQ(ENHMETAFILE_ReadBits(&emfNone, f, 0x7FFFFFFF), 0);
    EXPECT_EQ(emfNone, 0u);
    // A negative count is refused as well, instead of being taken as a huge unsigned size.
    EXPECT_EQ(METAFILE_ReadBits(&none, f, -5), 0);
    _lclose(f);

    // Copies are independent of their source.
    HMETAFILE copy = METAFILE_Copy(mf);
    HENHMETAFILE emfCopy = ENHMETAFILE_Copy(emf);
    ASSERT_NE(copy, 0u);
    ASSERT_NE(emfCopy, 0u);
    // The sources are deleted before the copies are examined, so a copy that shared its bits with
    // them would fail. With mf gone, the metafile read back from the file serves as the reference.
    METAFILE_Delete(&mf);
    ENHMETAFILE_Delete(&emf);
    EXPECT_EQ(mf, 0u);
    EXPECT_EQ(emf, 0u);
    METAFILE_Delete(&mf); // an empty variable is left alone
    EXPECT_EQ(WmfBytes(copy), WmfBytes(back));
    EXPECT_EQ(ENHMETAFILE_GetBitsSize(emfCopy), emfSize);
    // Copying a handle that is no metafile gives 0 and not a handle to an empty picture.
    EXPECT_EQ(METAFILE_Copy(0x7FFF1234), 0u);
    for (HMETAFILE* h : {&copy, &back})
        METAFILE_Delete(h);
    for (HENHMETAFILE* h : {&emfCopy, &emfBack})
        ENHMETAFILE_Delete(h);
}

// ---- Record queries ----

TEST_F(Metafile, FrameAndWindowRectanglesComeFromTheirRecords) {
    HMETAFILE clipped = Record([](HDC dc) {
        SetWindowOrgEx(dc, -5, -6, nullptr);
        SetWindowExtEx(dc, 100, 200, nullptr);
        SetWindowOrgEx(dc, 50, 50, nullptr); // only the first origin counts
        IntersectClipRect(dc, 10, 20, 300, 400);
        Rectangle(dc, 1, 2, 3, 4);
    });
    RECT r{};
    // The frame is taken from the first clip or rectangle record, whichever comes earlier. Here
    // the clip precedes the small rectangle, so (10, 20, 300, 400) wins.
    ASSERT_EQ(METAFILE_GetFrameRect(clipped, &r), 1);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.bottom, 400);
    // The window runs from the origin by the extent: right is -5 + 100 = 95 and bottom is -6 + 200
    // = 194. Using the second origin (50, 50) would give 150 and 250.
    ASSERT_EQ(METAFILE_GetWindowRect(clipped, &r), 1);
    EXPECT_EQ(r.left, -5);
    EXPECT_EQ(r.top, -6);
    EXPECT_EQ(r.right, 95);
    EXPECT_EQ(r.bottom, 194);

    // The same two kinds of record in the opposite order: now the rectangle comes first and
    // decides the frame. There is no window extent, so the window query finds nothing.
    HMETAFILE framed = Record([](HDC dc) {
        Rectangle(dc, -40, -30, 40, 30);
        IntersectClipRect(dc, 0, 0, 1, 1);
    });
    ASSERT_EQ(METAFILE_GetFrameRect(framed, &r), 1);
    EXPECT_EQ(r.left, -40);
    EXPECT_EQ(r.bottom, 30);
    EXPECT_EQ(METAFILE_GetWindowRect(framed, &r), 0);
    HMETAFILE lines = Record([](HDC dc) { LineTo(dc, 5, 5); });
    EXPECT_EQ(METAFILE_GetFrameRect(lines, &r), 0);
    EXPECT_EQ(METAFILE_GetFrameRect(0x7FFF1234, &r), 0);

    // EMF: the origin seen last before the first extent, the extent spanning both ways.
    HENHMETAFILE emf = EmfBuilder()
                           .Rec(EMR_SETWINDOWORGEX, {1, 1})
                           .Rec(EMR_SETWINDOWORGEX, {10, 20})
                           .Rec(EMR_SETWINDOWEXTEX, {100, 50})
                           .Rec(EMR_SETWINDOWEXTEX, {7, 7})
                           .Make();
    // The extent is laid out on both sides of the origin, unlike the WMF case: x runs from 10 -
    // 100 to 10 + 100 and y from 20 - 50 to 20 + 50. The later extent (7, 7) has no effect.
    ASSERT_EQ(ENHMETAFILE_GetWindowRect(emf, &r), 1);
    EXPECT_EQ(r.left, -90);
    EXPECT_EQ(r.top, -30);
    EXPECT_EQ(r.right, 110);
    EXPECT_EQ(r.bottom, 70);
    HENHMETAFILE noExtent = EmfBuilder().Rec(EMR_SETWINDOWORGEX, {1, 1}).Make();
    EXPECT_EQ(ENHMETAFILE_GetWindowRect(noExtent, &r), 0);
    // Without an origin record the centre is (0, 0), so the extent (30, 40) gives -30 .. 30 and
    // -40 .. 40.
    HENHMETAFILE noOrigin = EmfBuilder().Rec(EMR_SETWINDOWEXTEX, {30, 40}).Make();
    ASSERT_EQ(ENHMETAFILE_GetWindowRect(noOrigin, &r), 1);
    EXPECT_EQ(r.left, -30);
    EXPECT_EQ(r.bottom, 40);
    for (HMETAFILE* h : {&clipped, &framed, &lines})
        METAFILE_Delete(h);
    for (HENHMETAFILE* h : {&emf, &noExtent, &noOrigin})
        ENHMETAFILE_Delete(h);
}

TEST_F(Metafile, ExtentsTakeOnlyTheCoordinatesInTheirRanges) {
    HMETAFILE mf = Record([](HDC dc) {
        MoveToEx(dc, 5, 7, nullptr);
        LineTo(dc, 120, 60);
        LineTo(dc, -1, 500); // a negative line end is passed over
        POINT line[] = {{-300, -200}, {-300, -200}, {-300, -200}, {10, 900}};
        Polyline(dc, line, 4); // negative points count in polygons
        POINT dot[] = {{9000, 9000}, {9000, 9000}, {9000, 9000}};
        Polygon(dc, dot, 3); // one point once the repeats are passed: no polygon
        POINT far[] = {{0, 0}, {20000, 5}};
        Polyline(dc, far, 2);          // out of range: only (0, 0) counts
        Ellipse(dc, -50, 10, 200, 40); // only the corner (200, 40) is in range
        RoundRect(dc, 3, 4, 1000, 1100, 5, 5);
        Arc(dc, 2, 3, 1500, 6, 7000, 8000, 9000, 9000); // the box, not the radials
    });
    RECT r{};
    // Left and top come from the polyline point (-300, -200), right from the arc's box and bottom
    // from the rounded rectangle. Had the repeated 9000 points, the arc's radials or the 20000
    // counted, the right edge would lie beyond 1500.
    ASSERT_EQ(METAFILE_GetExtents(mf, &r), 1);
    EXPECT_EQ(r.left, -300);
    EXPECT_EQ(r.top, -200);
    EXPECT_EQ(r.right, 1500);
    EXPECT_EQ(r.bottom, 1100);

    // Repeated points are passed over within each polygon. Both still keep two different points,
    // (1, 1) and (4, 4), then (2, 2) and (-7, 30), so both count, unlike the single repeated dot
    // above.
    HMETAFILE polys = Record([](HDC dc) {
        POINT pts[] = {{1, 1}, {1, 1}, {4, 4}, {2, 2}, {2, 2}, {-7, 30}};
        int counts[] = {3, 3};
        PolyPolygon(dc, pts, counts, 2);
    });
    ASSERT_EQ(METAFILE_GetExtents(polys, &r), 1);
    EXPECT_EQ(r.left, -7);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.bottom, 30);

    HMETAFILE empty = Record([](HDC dc) { SetBkMode(dc, TRANSPARENT); });
    // When nothing counts, the result is 0 and the rectangle keeps its starting values, with left
    // beyond right. Callers must test the result before using the rectangle.
    EXPECT_EQ(METAFILE_GetExtents(empty, &r), 0);
    EXPECT_EQ(r.left, INT_MAX);
    EXPECT_EQ(r.bottom, INT_MIN);
    for (HMETAFILE* h : {&mf, &polys, &empty})
        METAFILE_Delete(h);
}

// WMF bits written by hand: records of {size in words, function, parameters}.
HMETAFILE HandWmf(const std::vector<std::vector<uint16_t>>& records) {
    // Reserves the nine header words. They are filled in last, because the total size and the
    // largest record are known only after the records are appended.
    std::vector<uint16_t> w(9, 0);
    uint32_t largest = 3;
    for (const auto& r : records) {
        // Sizes count 16-bit words, including the two that hold the size itself. {META_LINETO, 5}
        // is therefore a record of 4 words, one short of a complete line.
        uint32_t size = uint32_t(2 + r.size()); // the function is r[0]
        w.push_back(uint16_t(size));
        w.push_back(uint16_t(size >> 16));
        w.insert(w.end(), r.begin(), r.end());
        largest = std::max(largest, size);
    }
    // The closing record has size 3 and function 0. It needs no update of the largest size, which
    // already starts at 3.
    w.insert(w.end(), {3, 0, 0});
    // Header words: type 1, header length 9, version 0x0300, then total size and largest record,
    // each with the low word first. Words 5 and 8, the object count and the parameter count, stay
    // 0.
    w[0] = 1;
    w[1] = 9;
    w[2] = 0x0300;
    w[3] = uint16_t(w.size());
    w[4] = uint16_t(w.size() >> 16);
    w[6] = uint16_t(largest);
    w[7] = uint16_t(largest >> 16);
    // The size is passed in bytes, twice the word count. The result is 0 if the bits are rejected,
    // and otherwise the caller owns the handle.
    return SetMetaFileBitsEx(UINT(w.size() * 2), reinterpret_cast<const BYTE*>(w.data()));
}

TEST_F(Metafile, QueriesReadNothingBeyondARecord) {
    // Counts that run past their record, and records too short for their parameters.
    HMETAFILE mf = HandWmf({
        {META_POLYLINE, 1000, 1, 1, 2, 2},
        {META_POLYPOLYGON, 2, 2, 500, 1, 1, 2, 2},
        {META_POLYPOLYGON, 0xFFFF},
        {META_LINETO, 5},
        {META_RECTANGLE, 1, 2},
        {META_ARC, 1, 2, 3, 4},
        {META_SETWINDOWORG},
        {META_SETWINDOWEXT, 3},
        {META_INTERSECTCLIPRECT, 1, 2, 3},
    });
    ASSERT_NE(mf, 0u);
    RECT r{};
    ASSERT_EQ(METAFILE_GetExtents(mf, &r), 1);
    // Only the first polygon of the second record lies inside its record.
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 2);
    EXPECT_EQ(r.bottom, 2);
    // The origin record has no parameters and the extent has one of two, so neither may be
    // completed from the words of the record that follows. The clip with three of four edges and
    // the rectangle with two are turned down in the same way.
    EXPECT_EQ(METAFILE_GetWindowRect(mf, &r), 0);
    EXPECT_EQ(METAFILE_GetFrameRect(mf, &r), 0);
    Canvas canvas(20, 20);
    // Playback gets the same broken records and must return with the mapping mode intact. The
    // temporary array that holds width and height lives until the call has returned.
    METAFILE_PlayInRect(mf, POINT2D{0, 0}, std::array<int32_t, 2>{20, 20}.data(), canvas.dc);
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    METAFILE_Delete(&mf);

    // An EMF window extent without its fields is no extent.
    HENHMETAFILE emf = EmfBuilder().Rec(EMR_SETWINDOWEXTEX, {4}).Rec(EMR_ARC, {1, 2, 3}).Make();
    ASSERT_NE(emf, 0u);
    EXPECT_EQ(ENHMETAFILE_GetWindowRect(emf, &r), 0);
    Canvas fresh(20, 20);
    ENHMETAFILE_PlayInRect(emf, POINT2D{0, 0}, std::array<int32_t, 2>{20, 20}.data(), fresh.dc);
    // 20 * 20 = 400 white pixels: an arc with three of its eight fields draws nothing.
    EXPECT_EQ(fresh.Count(RGB(255, 255, 255)), 400);
    ENHMETAFILE_Delete(&emf);
}

TEST_F(Metafile, MarkerCommentGivesTheAnchorPoint) {
    struct Case {
        const char* what;
        EmfBuilder emf;
        int found;
        int32_t x, y;
    };
    // Each case carries its own builder, extended through back() right after it is added. The
    // metafile itself is made in the loop, one at a time.
    std::vector<Case> cases;
    cases.push_back({"small letters", EmfBuilder(), 1, 120, -40});
    cases.back().emf.Comment("quessel:0;120;-40");
    cases.push_back({":1 passed over, the next :0 taken", EmfBuilder(), 1, 3, 4});
    // The number after the colon must be 0, and the first match ends the search: (3, 4) is
    // returned, not (8, 8). The letter case of the marker does not matter.
    cases.back().emf.Comment("Quessel:1;5;6").Comment("QUESSEL:0;3;4").Comment("Quessel:0;8;8");
    cases.push_back({"missing fields read as 0", EmfBuilder(), 1, 9, 0});
    cases.back().emf.Comment("Quessel:0;9");
    cases.push_back({"no marker", EmfBuilder(), 0, 0, 0});
    cases.back().emf.Comment("Autre;1;2").Rec(EMR_RECTANGLE, {0, 0, 1, 1});
    // A count running past its record is no comment to read.
    cases.push_back({"data count beyond the record", EmfBuilder(), 0, 0, 0});
    // The second argument declares 4000 data bytes in a record that holds far fewer, so the marker
    // must not be found even though its text is intact.
    cases.back().emf.Comment("Quessel:0;1;2", 4000);
    // Only 79 characters are read: a point beyond them is lost.
    cases.push_back({"text cut at 79 characters", EmfBuilder(), 1, 5, 0});
    // "Quessel:0;5;" takes 12 characters and the spaces 70 more, so the digits start at offset 82,
    // beyond the 79 that are read. x is still 5, while y reads as 0.
    cases.back().emf.Comment("Quessel:0;5;" + std::string(70, ' ') + "12345");
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        HENHMETAFILE emf = c.emf.Make();
        ASSERT_NE(emf, 0u);
        int32_t point[2] = {-1, -1};
        ASSERT_EQ(ENHMETAFILE_GetMarkerPoint(emf, point), c.found);
        if (c.found) {
            EXPECT_EQ(point[0], c.x);
            EXPECT_EQ(point[1], c.y);
        }
        ENHMETAFILE_Delete(&emf);
    }
}

// ---- Playback ----

TEST_F(Metafile, WmfWithoutExtentDrawsInTheDcsOwnUnitsClippedToTheRectangle) {
    HMETAFILE mf = Record([](HDC dc) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, 100, 100);
    });
    Canvas canvas(60, 60);
    METAFILE_PlayInRect(mf, POINT2D{10, 20}, std::array<int32_t, 2>{20, 15}.data(), canvas.dc);
    // The picture covers 100 x 100 units from the origin of the DC, so the clip alone decides what
    // is seen: x 10 .. 29 and y 20 .. 34.
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 20 * 15);
    EXPECT_EQ(canvas.At(10, 20), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(29, 34), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(30, 34), RGB(255, 255, 255));
    // The DC is as it was: no clip, the white brush, MM_TEXT.
    EXPECT_EQ(GetClipRgn(canvas.dc, CreateRectRgn(0, 0, 1, 1)), 0);
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    METAFILE_Delete(&mf);
}

TEST_F(Metafile, WmfWindowExtentMapsThePictureOntoTheRectangle) {
    HMETAFILE mf = Record([](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, 100, 100, nullptr);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        // With the null pen GDI leaves out the last row and column of a rectangle, so 0 .. 51
        // fills 50 units, exactly half of the window extent.
        SelectObject(dc, GetStockObject(NULL_PEN));
        Rectangle(dc, 0, 0, 51, 51); // the lower-left quarter (y goes up)
    });
    Canvas canvas(60, 60);
    METAFILE_PlayInRect(mf, POINT2D{10, 10}, std::array<int32_t, 2>{40, 40}.data(), canvas.dc);
    // The window's 100 units spread over 40 pixels with y turned upwards. Pixel (15, 45) is at
    // about (12.5, 12.5) in the picture, inside the square, while (15, 15) is at y 87.5 and (45,
    // 45) at x 87.5, both outside.
    EXPECT_EQ(canvas.At(15, 45), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(45, 45), RGB(255, 255, 255));
    // x: 10 + 0.4 x, y: 50 - 0.4 y.
    EXPECT_EQ(canvas.At(11, 48), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(28, 31), RGB(0, 0, 0));
    // These pixels lie just past the square's edges: x = 32 is unit 55 and y = 27 is unit 57.5,
    // both beyond 50.
    EXPECT_EQ(canvas.At(32, 48), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(11, 27), RGB(255, 255, 255));
    EXPECT_EQ(GetMapMode(canvas.dc), MM_TEXT);
    METAFILE_Delete(&mf);
}

TEST_F(Metafile, EmfIsMappedByItsFirstWindowExtentOnly) {
    HENHMETAFILE emf = EmfBuilder()
                           .Rec(EMR_SETMAPMODE, {MM_ANISOTROPIC})
                           .Rec(EMR_SETWINDOWORGEX, {0, 0})
                           .Rec(EMR_SETWINDOWEXTEX, {100, 100})
                           .Rec(EMR_SETVIEWPORTORGEX, {30, 30}) // always passed over
                           .Rec(EMR_SELECTOBJECT, {int32_t(0x80000000u | NULL_PEN)})
                           .Rec(EMR_SELECTOBJECT, {int32_t(0x80000000u | BLACK_BRUSH)})
                           .Rec(EMR_RECTANGLE, {0, 0, 100, 100})
                           .Rec(EMR_SETWINDOWEXTEX, {200, 200}) // played as a record
                           .Rec(EMR_SELECTOBJECT, {int32_t(0x80000000u | GRAY_BRUSH)})
                           .Rec(EMR_RECTANGLE, {0, 0, 100, 100})
                           .Make();
    ASSERT_NE(emf, 0u);
    Canvas canvas(120, 120);
    // Rectangle (0, 0, 100, 100): centre (50, 50); one window extent spans half of it.
    ENHMETAFILE_PlayInRect(emf, POINT2D{0, 0}, std::array<int32_t, 2>{100, 100}.data(), canvas.dc);
    // The first extent puts 100 units on 50 pixels, so the square ends at 50 + 50 = 100. The
    // second extent doubles the units over the same pixels, and the grey square of the same size
    // ends at 50 + 25 = 75.
    EXPECT_EQ(canvas.At(90, 90), RGB(0, 0, 0)); // first square: 50 .. 100
    EXPECT_NE(canvas.At(60, 60), RGB(0, 0, 0)); // second square over it: 50 .. 75
    EXPECT_NE(canvas.At(60, 60), RGB(255, 255, 255));
    // This pixel also guards the skipped viewport origin: had (30, 30) been obeyed, the first
    // square would cover 30 .. 80 and reach it.
    EXPECT_EQ(canvas.At(40, 40), RGB(255, 255, 255));   // nothing left of the centre
    EXPECT_EQ(canvas.At(105, 105), RGB(255, 255, 255)); // clipped to the rectangle
    ENHMETAFILE_Delete(&emf);
}

TEST_F(Metafile, EmfArcsRunFromTheirEndPointToTheirStartPoint) {
    HENHMETAFILE arc = EmfBuilder().Rec(EMR_ARC, {10, 10, 70, 70, 70, 40, 40, 10}).Make();
    HENHMETAFILE pie = EmfBuilder()
                           .Rec(EMR_SELECTOBJECT, {int32_t(0x80000000u | BLACK_BRUSH)})
                           .Rec(EMR_PIE, {10, 10, 70, 70, 70, 40, 40, 10})
                           .Make();
    // Three canvases: the record as played, the same arc drawn directly with its two points
    // exchanged, and the arc drawn in the order in which the record holds them.
    Canvas played(80, 80), swapped(80, 80), straight(80, 80);
    ENHMETAFILE_PlayInRect(arc, POINT2D{0, 0}, std::array<int32_t, 2>{80, 80}.data(), played.dc);
    // GDI draws arcs counterclockwise by default. From the top point (40, 10) to the right point
    // (70, 40) that is three quarters of the circle, while the order of the record gives just the
    // upper right quarter.
    Arc(swapped.dc, 10, 10, 70, 70, 40, 10, 70, 40);
    Arc(straight.dc, 10, 10, 70, 70, 70, 40, 40, 10);
    // Without this check two blank pictures would compare equal and the test would prove nothing.
    EXPECT_GT(played.Count(RGB(0, 0, 0)), 0);
    EXPECT_EQ(played.Picture(RGB(0, 0, 0)), swapped.Picture(RGB(0, 0, 0)));
    EXPECT_NE(played.Picture(RGB(0, 0, 0)), straight.Picture(RGB(0, 0, 0)));

    Canvas pieCanvas(80, 80), pieSwapped(80, 80);
    ENHMETAFILE_PlayInRect(pie, POINT2D{0, 0}, std::array<int32_t, 2>{80, 80}.data(), pieCanvas.dc);
    // The EMF selects the black brush itself, so the directly drawn reference has to select it by
    // hand to fill the same sector.
    SelectObject(pieSwapped.dc, GetStockObject(BLACK_BRUSH));
    Pie(pieSwapped.dc, 10, 10, 70, 70, 40, 10, 70, 40);
    EXPECT_EQ(pieCanvas.Picture(RGB(0, 0, 0)), pieSwapped.Picture(RGB(0, 0, 0)));
    ENHMETAFILE_Delete(&arc);
    ENHMETAFILE_Delete(&pie);
}

// Returns the bit pattern of a float, so it can be placed in the builder's 32-bit integer fields:
// 2.0f becomes 0x40000000. A plain conversion would store the integer 2, which reads back as a
// tiny float.
int32_t FloatBits(float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    return i;
}

TEST_F(Metafile, EmfWorldTransformScalesThePicture) {
    // A 10 x 10 square after a world transform scaling by 2, played in the DC's own units.
    HENHMETAFILE scaled = EmfBuilder()
                              .Rec(EMR_SELECTOBJECT, {int32_t(0x80000000u | BLACK_BRUSH)})
                              .Rec(EMR_SETWORLDTRANSFORM,
                                   {FloatBits(2), 0, 0, FloatBits(2), FloatBits(5), FloatBits(5)})
                              .Rec(EMR_RECTANGLE, {0, 0, 10, 10})
                              .Make();
    HENHMETAFILE plain = EmfBuilder()
                             .Rec(EMR_SELECTOBJECT, {int32_t(0x80000000u | BLACK_BRUSH)})
                             .Rec(EMR_RECTANGLE, {0, 0, 10, 10})
                             .Make();
    ASSERT_NE(scaled, 0u);
    ASSERT_NE(plain, 0u);
    Canvas canvas(60, 60);
    ENHMETAFILE_PlayInRect(scaled, POINT2D{0, 0}, std::array<int32_t, 2>{40, 40}.data(), canvas.dc);
    // The matrix scales by 2 and moves by 5, so 0 .. 10 becomes 5 .. 25. That is 20 x 20 = 400
    // pixels, from 5 to 24 on both axes.
    EXPECT_EQ(canvas.Count(RGB(0, 0, 0)), 400);
    EXPECT_EQ(canvas.At(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(24, 24), RGB(0, 0, 0));
    EXPECT_EQ(canvas.At(25, 25), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(4, 4), RGB(255, 255, 255));
    // The next picture starts without it.
    Canvas next(60, 60);
    ENHMETAFILE_PlayInRect(plain, POINT2D{0, 0}, std::array<int32_t, 2>{40, 40}.data(), next.dc);
    // A transform carried over from the previous playback would give 400 black pixels here instead
    // of 10 x 10 = 100.
    EXPECT_EQ(next.Count(RGB(0, 0, 0)), 100);
    EXPECT_EQ(next.At(9, 9), RGB(0, 0, 0));
    ENHMETAFILE_Delete(&scaled);
    ENHMETAFILE_Delete(&plain);
}

// ---- Damaged files and bits ----

// Whatever survives the damage of a placeable file or of EMF bits, the queries and playback
// read only inside the records and leave no metafile or block behind.
TEST_F(Metafile, DamagedPlaceableFilesAndEmfBitsAreReadSafely) {
    // Collects the kinds of record that the queries look at, together with others that only
    // playback uses, so damage can strike counts, coordinates and sizes alike.
    HMETAFILE mf = Record([](HDC dc) {
        SetWindowOrgEx(dc, -5, -5, nullptr);
        SetWindowExtEx(dc, 200, 100, nullptr);
        IntersectClipRect(dc, 0, 0, 150, 90);
        MoveToEx(dc, 1, 2, nullptr);
        LineTo(dc, 40, 50);
        POINT pts[4] = {{0, 0}, {0, 0}, {30, 10}, {10, 30}};
        Polygon(dc, pts, 4);
        Polyline(dc, pts, 3);
        int counts[2] = {3, 3};
        POINT poly[6] = {{1, 1}, {20, 1}, {10, 20}, {5, 5}, {25, 5}, {15, 25}};
        PolyPolygon(dc, poly, counts, 2);
        Ellipse(dc, 10, 10, 60, 40);
        Arc(dc, 0, 0, 40, 40, 0, 20, 40, 20);
        RoundRect(dc, 5, 5, 50, 50, 4, 4);
        TextOutA(dc, 3, 3, "Plan", 4);
    });
    ASSERT_NE(mf, 0u);
    METAFILE_FRAME frame{mf, {0, 0, 200, 100}};
    ASSERT_EQ(METAFILE_SavePlaceable(Eng("good.wmf").c_str(), &frame, 7), 0);
    METAFILE_Delete(&mf);
    const std::string wmf = Bytes("good.wmf");

    EmfBuilder emfBuilder;
    emfBuilder.Rec(EMR_SETWINDOWORGEX, {-10, -10})
        .Rec(EMR_SETWINDOWEXTEX, {100, 100})
        .Comment("Quessel:0;12;34")
        .Rec(EMR_RECTANGLE, {2, 2, 30, 30})
        .Rec(EMR_ARC, {0, 0, 40, 40, 0, 20, 40, 20})
        .Rec(EMR_PIE, {0, 0, 40, 40, 0, 20, 40, 20});
    HENHMETAFILE emf = emfBuilder.Make();
    ASSERT_NE(emf, 0u);
    // The handle shows that the undamaged bits are accepted. The rounds below start from the
    // builder's byte buffer, so it can be released at once.
    ENHMETAFILE_Delete(&emf);
    const std::string emfBits(emfBuilder.b.begin(), emfBuilder.b.end());

    // Counted after the good metafiles are deleted, so a difference at the end comes from the
    // rounds.
    const size_t blocks = platform::HeapLiveBlocks();
    // A fixed seed makes the rounds repeatable, and the traced round number then identifies a
    // failing input.
    std::mt19937 rng(36);
    Canvas canvas(40, 40);
    const int32_t size[2] = {40, 40};
    int wmfRead = 0, emfRead = 0;
    for (int round = 0; round < 250; ++round) {
        SCOPED_TRACE(round);
        std::string bad = testsupport::Damage(wmf, rng, 60);
        // About half of the files that still hold a full header get a matching checksum. Without
        // that, damage in the header would mostly be turned away at the checksum and never reach
        // the code behind it. The size check comes first because the copy needs 22 bytes.
        if (bad.size() >= 22 && rng() % 2) { // a valid checksum lets header damage through
            METAFILE_PLACEABLEHEADER h;
            std::memcpy(&h, bad.data(), sizeof h);
            uint16_t sum = 0;
            // XORs the first ten little-endian words, the 20 bytes before the checksum. This is
            // the same sum as in the header written above.
            for (int i = 0; i < 10; ++i)
                sum ^= uint16_t(uint8_t(bad[2 * i]) | uint8_t(bad[2 * i + 1]) << 8);
            h.checksum = sum;
            std::memcpy(bad.data(), &h, sizeof h);
        }
        Put("bad.wmf", bad);
        METAFILE_PLACEABLE loaded{};
        int32_t reserved = 0;
        // A refused file is a correct outcome, so the result is not asserted, only counted. What
        // is accepted goes through the queries, playback and a copy.
        if (METAFILE_LoadPlaceable(Eng("bad.wmf").c_str(), &loaded, &reserved)) {
            ++wmfRead;
            RECT r{};
            METAFILE_GetFrameRect(loaded.hmf, &r);
            METAFILE_GetWindowRect(loaded.hmf, &r);
            METAFILE_GetExtents(loaded.hmf, &r);
            METAFILE_PlayInRect(loaded.hmf, POINT2D{0, 0}, size, canvas.dc);
            HMETAFILE copy = METAFILE_Copy(loaded.hmf);
            METAFILE_Delete(&copy);
            METAFILE_Delete(&loaded.hmf);
        }

        Put("bad.emf", testsupport::Damage(emfBits, rng, 120));
        HFILE f = _lopen(Eng("bad.emf").c_str(), OF_READ);
        ASSERT_NE(f, HFILE_ERROR);
        // Seeking to the end gives the length, and the position must then return to 0 because the
        // bits are read from the current position.
        const int32_t length = int32_t(_llseek(f, 0, 2));
        _llseek(f, 0, 0);
        HENHMETAFILE e = 0;
        if (ENHMETAFILE_ReadBits(&e, f, length)) {
            ++emfRead;
            RECT r{};
            int32_t point[2] = {0, 0};
            ENHMETAFILE_GetWindowRect(e, &r);
            ENHMETAFILE_GetMarkerPoint(e, point);
            ENHMETAFILE_PlayInRect(e, POINT2D{0, 0}, size, canvas.dc);
            ENHMETAFILE_Delete(&e);
        }
        _lclose(f);
    }
    // At least 26 of the 250 rounds must get past the loader for each format. Otherwise the test
    // could pass with the queries and playback hardly run.
    EXPECT_GT(wmfRead, 25);
    EXPECT_GT(emfRead, 25);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

// Records of every kind the layers know, with parameters drawn from small, boundary and
// extreme values and of any length: playback and the queries read only what each record holds.
TEST_F(Metafile, RandomRecordsPlayAndAnswerSafely) {
    static const WORD kWmf[] = {META_SAVEDC,
                                META_SETBKMODE,
                                META_SETMAPMODE,
                                META_SETROP2,
                                META_SETPOLYFILLMODE,
                                META_SETSTRETCHBLTMODE,
                                META_RESTOREDC,
                                META_SELECTCLIPREGION,
                                META_SELECTOBJECT,
                                META_SETTEXTALIGN,
                                META_DELETEOBJECT,
                                META_SETBKCOLOR,
                                META_SETTEXTCOLOR,
                                META_SETWINDOWORG,
                                META_SETWINDOWEXT,
                                META_SETVIEWPORTORG,
                                META_SETVIEWPORTEXT,
                                META_OFFSETWINDOWORG,
                                META_OFFSETVIEWPORTORG,
                                META_LINETO,
                                META_MOVETO,
                                META_CREATEPENINDIRECT,
                                META_CREATEFONTINDIRECT,
                                META_CREATEBRUSHINDIRECT,
                                META_POLYGON,
                                META_POLYLINE,
                                META_EXCLUDECLIPRECT,
                                META_INTERSECTCLIPRECT,
                                META_ELLIPSE,
                                META_FLOODFILL,
                                META_RECTANGLE,
                                META_SETPIXEL,
                                META_TEXTOUT,
                                META_POLYPOLYGON,
                                META_ROUNDRECT,
                                META_PATBLT,
                                META_ARC,
                                META_PIE,
                                META_CHORD,
                                META_DIBBITBLT,
                                META_EXTTEXTOUT,
                                META_DIBSTRETCHBLT,
                                META_STRETCHDIB};
    static const DWORD kEmf[] = {EMR_POLYBEZIER,
                                 EMR_POLYGON,
                                 EMR_POLYLINE,
                                 EMR_POLYBEZIERTO,
                                 EMR_POLYLINETO,
                                 EMR_POLYPOLYLINE,
                                 EMR_POLYPOLYGON,
                                 EMR_SETWINDOWEXTEX,
                                 EMR_SETWINDOWORGEX,
                                 EMR_SETVIEWPORTEXTEX,
                                 EMR_SETVIEWPORTORGEX,
                                 EMR_SETBRUSHORGEX,
                                 EMR_SETPIXELV,
                                 EMR_SETMAPMODE,
                                 EMR_SETBKMODE,
                                 EMR_SETPOLYFILLMODE,
                                 EMR_SETROP2,
                                 EMR_SETSTRETCHBLTMODE,
                                 EMR_SETTEXTALIGN,
                                 EMR_SETTEXTCOLOR,
                                 EMR_SETBKCOLOR,
                                 EMR_OFFSETCLIPRGN,
                                 EMR_MOVETOEX,
                                 EMR_EXCLUDECLIPRECT,
                                 EMR_INTERSECTCLIPRECT,
                                 EMR_SAVEDC,
                                 EMR_RESTOREDC,
                                 EMR_SETWORLDTRANSFORM,
                                 EMR_MODIFYWORLDTRANSFORM,
                                 EMR_SELECTOBJECT,
                                 EMR_CREATEPEN,
                                 EMR_CREATEBRUSHINDIRECT,
                                 EMR_DELETEOBJECT,
                                 EMR_ELLIPSE,
                                 EMR_RECTANGLE,
                                 EMR_ROUNDRECT,
                                 EMR_ARC,
                                 EMR_CHORD,
                                 EMR_PIE,
                                 EMR_EXTFLOODFILL,
                                 EMR_LINETO,
                                 EMR_ARCTO,
                                 EMR_SETARCDIRECTION,
                                 EMR_BEGINPATH,
                                 EMR_ENDPATH,
                                 EMR_CLOSEFIGURE,
                                 EMR_FILLPATH,
                                 EMR_STROKEANDFILLPATH,
                                 EMR_STROKEPATH,
                                 EMR_SELECTCLIPPATH,
                                 EMR_ABORTPATH,
                                 EMR_GDICOMMENT,
                                 EMR_FILLRGN,
                                 EMR_FRAMERGN,
                                 EMR_INVERTRGN,
                                 EMR_PAINTRGN,
                                 EMR_EXTSELECTCLIPRGN,
                                 EMR_BITBLT,
                                 EMR_STRETCHBLT,
                                 EMR_SETDIBITSTODEVICE,
                                 EMR_STRETCHDIBITS,
                                 EMR_EXTCREATEFONTINDIRECTW,
                                 EMR_EXTTEXTOUTA,
                                 EMR_EXTTEXTOUTW,
                                 EMR_POLYBEZIER16,
                                 EMR_POLYGON16,
                                 EMR_POLYLINE16,
                                 EMR_POLYBEZIERTO16,
                                 EMR_POLYLINETO16,
                                 EMR_POLYPOLYLINE16,
                                 EMR_POLYPOLYGON16,
                                 EMR_CREATEMONOBRUSH,
                                 EMR_CREATEDIBPATTERNBRUSHPT,
                                 EMR_EXTCREATEPEN};
    std::mt19937 rng(39);
    // One draw in eight takes an edge value, one in eight a number from 0 to 5, and the rest fall
    // in -40 .. 119, on and around the 40-pixel canvas. Most records thus stay plausible enough to
    // be carried out, with an extreme value now and then.
    auto value = [&]() -> int32_t {
        switch (rng() % 8) {
        case 0: {
            static const int32_t kEdges[] = {0,      -1,        1,         0x7FFF,  -0x8000,
                                             0xFFFF, INT32_MAX, INT32_MIN, 1 << 20, 40};
            return kEdges[rng() % (sizeof kEdges / sizeof kEdges[0])];
        }
        case 1:
            return int32_t(rng() % 6); // counts and object indexes
        default:
            return int32_t(rng() % 160) - 40;
        }
    };
    const size_t blocks = platform::HeapLiveBlocks();
    Canvas canvas(40, 40);
    const int32_t size[2] = {40, 40};
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint16_t> words;
        const int records = 1 + int(rng() % 12);
        for (int k = 0; k < records; ++k) {
            // A quarter of the records may have up to 63 parameters, the others up to 11. The
            // length ignores the function, so records are often too short or too long for their
            // kind.
            const size_t params = rng() % 4 == 0 ? rng() % 64 : rng() % 12;
            // The record size is always true: three words for size and function plus the
            // parameters. The contents are what is random.
            words.push_back(uint16_t(3 + params));
            words.push_back(0);
            words.push_back(kWmf[rng() % (sizeof kWmf / sizeof kWmf[0])]);
            // Values are cut to 16 bits here, so INT32_MAX becomes 0xFFFF while INT32_MIN and 1 <<
            // 20 become 0.
            for (size_t i = 0; i < params; ++i)
                words.push_back(uint16_t(value()));
        }
        for (uint16_t w : {3, 0, 0})
            words.push_back(w);
        // The total is the header's nine words plus the records and the closing one. The object
        // table gets 0 to 5 slots whatever the records create or select, and 80 is above the
        // longest possible record of 3 + 63 = 66 words.
        METAHEADER h{1, 9, 0x0300, DWORD(9 + words.size()), WORD(rng() % 6), 80, 0};
        std::vector<uint8_t> bits(sizeof h + 2 * words.size());
        std::memcpy(bits.data(), &h, sizeof h);
        std::memcpy(bits.data() + sizeof h, words.data(), 2 * words.size());
        HMETAFILE mf = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
        if (mf) {
            RECT r{};
            METAFILE_GetFrameRect(mf, &r);
            METAFILE_GetWindowRect(mf, &r);
            METAFILE_GetExtents(mf, &r);
            METAFILE_PlayInRect(mf, POINT2D{0, 0}, size, canvas.dc);
            // Plays the records straight into the DC as well, without a target rectangle. Random
            // records can save the DC without restoring it, so RestoreDC with 1 then goes back to
            // the outermost saved state and drops the levels above it.
            PlayMetaFile(canvas.dc, mf);
            RestoreDC(canvas.dc, 1);
            METAFILE_Delete(&mf);
        }

        EmfBuilder emf;
        const int emfRecords = 1 + int(rng() % 12);
        for (int k = 0; k < emfRecords; ++k) {
            const DWORD type = kEmf[rng() % (sizeof kEmf / sizeof kEmf[0])];
            const size_t fields = rng() % 4 == 0 ? rng() % 48 : rng() % 12;
            // EMF sizes count bytes, not words: 8 for the type and the size itself, plus 4 for
            // each field. A record without fields has size 8.
            const DWORD bytes = DWORD(8 + 4 * fields);
            emf.Raw(&type, 4);
            emf.Raw(&bytes, 4);
            for (size_t i = 0; i < fields; ++i) {
                int32_t v = value();
                emf.Raw(&v, 4);
            }
        }
        HENHMETAFILE e = emf.Make();
        if (e) {
            RECT r{};
            int32_t point[2] = {0, 0};
            ENHMETAFILE_GetWindowRect(e, &r);
            ENHMETAFILE_GetMarkerPoint(e, point);
            ENHMETAFILE_PlayInRect(e, POINT2D{0, 0}, size, canvas.dc);
            ENHMETAFILE_Delete(&e);
        }
        // Removes a clip left behind by the direct playback. Otherwise later rounds could draw
        // into a small or empty region on the shared canvas.
        SelectClipRgn(canvas.dc, 0);
    }
    // Objects created by the records but never deleted by them must be released as well, along
    // with both metafiles of each round.
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

} // namespace
