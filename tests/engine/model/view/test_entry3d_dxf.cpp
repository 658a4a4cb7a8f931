// The faces of 3D entries written as DXF closed 3D polylines.
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/files.h"
#include "tests/engine/model/view/entry3d_fixture.h"
#include "tests/support/test_folder.h"
#include "engine/model/view/entry3d_dxf.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

namespace {

using e3d::P;
using e3d::Points3D;

// The 70 value 9 is 1 + 8, the DXF bits for a closed polyline and for a 3D one. The closed bit
// joins the last vertex to the first, so a triangle needs three vertices and no repeated one.
const std::string kHead = "  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n1\r\n 70\r\n9\r\n";
const std::string kEnd = "  0\r\nSEQEND\r\n";

// Coordinates are taken as ready text, so the expected digits stay fixed even while a test changes
// the locale that number formatting may depend on.
std::string Vertex(const char* x, const char* y, const char* z) {
    return std::string("  0\r\nVERTEX\r\n  8\r\n0\r\n 10\r\n") + x + "\r\n 20\r\n" + y +
           "\r\n 30\r\n" + z + "\r\n 42\r\n0\r\n 70\r\n32\r\n";
}

class Dxf3D : public e3d::Store3DTest {
  protected:
    std::string folder_;
    void SetUp() override {
        // This override replaces the base fixture's, so the base must be called here for the store
        // to be set up.
        e3d::Store3DTest::SetUp();
        folder_ = testsupport::MakeTestFolder("dxf3d");
    }

    // What the writer puts in a new file for count entries from first, and its result.
    std::string Write(int first, int count, int* result) {
        const std::string path = folder_ + "/out.dxf";
        // Creating truncates a file left by an earlier call, so a test can call this repeatedly
        // and each time read back only the latest output.
        const HFILE file = _lcreat(path.c_str(), 0);
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed creation
        // is recorded and the call goes on.
        EXPECT_NE(file, HFILE_ERROR);
        *result = orvex::WriteEntries3DDxf(s, first, count, file);
        // The file is closed before it is read back by path.
        _lclose(file);
        return testsupport::ReadHostFile(path);
    }
    // A part whose primitives are given, each with its points; the first is its face.
    void AddPart(const std::vector<std::pair<uint8_t, Points3D>>& prims) {
        ENTRY3DPART part = e3d::NewPart();
        // A failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
        // An empty list adds a part with no primitives at all.
        for (const auto& [type, pts] : prims) {
            const DRAWPRIM d = e3d::FacePrimitive(RGB(1, 2, 3), type);
            ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, pts.data(), int(pts.size())), 1);
        }
    }
};

TEST_F(Dxf3D, OneFaceIsOneClosedPolyline) {
    AddEntry();
    AddFace({P(0, 0, 0), P(1000, 0, 0), P(0, 1000, 0)});
    int result = 0;
    const std::string text = Write(0, 1, &result);
    EXPECT_EQ(result, 1);
    // The whole text is compared, so line ends, the six decimals and the order of the records are
    // all fixed by this test.
    EXPECT_EQ(text, kHead + Vertex("0.000000", "0.000000", "0.000000") +
                        Vertex("1000.000000", "0.000000", "0.000000") +
                        Vertex("0.000000", "1000.000000", "0.000000") + kEnd);
}

TEST_F(Dxf3D, OnlyFacesOfThreePointsThatOpenTheirPartsAreWritten) {
    AddEntry();
    // A face with a hole and a line after it: only the face.
    AddPart({{0, {P(0, 0, 0), P(10, 0, 0), P(10, 10, 0)}},
             {2, {P(1, 1, 0), P(2, 1, 0), P(2, 2, 0)}},
             {1, {P(7, 7, 7), P(8, 8, 8), P(9, 9, 9)}}});
    // A part opened by a two-point line, and an empty part: nothing.
    AddPart({{1, {P(5, 5, 5), P(6, 6, 6)}}, {0, {P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}}});
    AddPart({});
    AddEntry();
    // A polyline opening its part is written as its face is.
    AddPart({{1, {P(-250, 3, 4), P(1, 2, 3), P(9, 9, -9)}}});
    // This third entry lies outside the range 0, 2 written first, so its points appearing in the
    // text would show that the count is ignored.
    AddEntry();
    AddFace({P(100, 0, 0), P(200, 0, 0), P(200, 100, 0)});

    int result = 0;
    std::string text = Write(0, 2, &result);
    EXPECT_EQ(result, 1);
    const std::string first = kHead + Vertex("0.000000", "0.000000", "0.000000") +
                              Vertex("10.000000", "0.000000", "0.000000") +
                              Vertex("10.000000", "10.000000", "0.000000") + kEnd;
    const std::string second = kHead + Vertex("-250.000000", "3.000000", "4.000000") +
                               Vertex("1.000000", "2.000000", "3.000000") +
                               Vertex("9.000000", "9.000000", "-9.000000") + kEnd;
    // Polylines follow each other in store order with nothing between them.
    EXPECT_EQ(text, first + second);

    // From the second entry on, one entry.
    text = Write(1, 1, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text, second);
    // No entry: nothing written, and that is a success.
    text = Write(2, 0, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(text, "");
}

TEST_F(Dxf3D, FaceWithSeveralRingsIsOnePolylineThroughAllItsPoints) {
    AddEntry();
    // Two rings share one point list, each repeating its first point at its end: 5 points for the
    // square and 4 for the triangle, 9 in all.
    AddFace({P(0, 0, 0), P(100, 0, 0), P(100, 100, 0), P(0, 100, 0), P(0, 0, 0), P(20, 20, 0),
             P(20, 40, 0), P(40, 40, 0), P(20, 20, 0)});
    int result = 0;
    const std::string text = Write(0, 1, &result);
    EXPECT_EQ(result, 1);
    size_t vertices = 0, polylines = 0;
    for (size_t at = text.find("VERTEX"); at != std::string::npos; at = text.find("VERTEX", at + 1))
        ++vertices;
    for (size_t at = text.find("POLYLINE"); at != std::string::npos;
         at = text.find("POLYLINE", at + 1))
        ++polylines;
    EXPECT_EQ(polylines, 1u);
    EXPECT_EQ(vertices, 9u) << "the stored points, the closing ones included";
}

TEST_F(Dxf3D, FailedWriteOrBadRangeGivesZero) {
    AddEntry();
    AddFace({P(0, 0, 0), P(1000, 0, 0), P(0, 1000, 0)});
    // A file open for reading only: the first write fails.
    const std::string path = folder_ + "/read.dxf";
    // The file has to exist first, because _lopen does not create one.
    testsupport::WriteHostFile(path, "");
    const HFILE file = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(orvex::WriteEntries3DDxf(s, 0, 1, file), 0);
    _lclose(file);
    EXPECT_EQ(testsupport::ReadHostFile(path), "");
    // A handle that names no file.
    EXPECT_EQ(orvex::WriteEntries3DDxf(s, 0, 1, HFILE(4000)), 0);

    int result = 1;
    // The store holds one entry, index 0. The pairs run past the end, start before the first
    // entry, start just after the last, and give a negative count.
    for (const auto& [first, count] :
         {std::pair{0, 2}, std::pair{-1, 1}, std::pair{1, 1}, std::pair{0, -1}}) {
        SCOPED_TRACE(std::to_string(first) + ", " + std::to_string(count));
        // The file must stay empty, so a bad range has to be refused before anything is written,
        // not after the valid entries.
        EXPECT_EQ(Write(first, count, &result), "");
        EXPECT_EQ(result, 0);
    }
}

// A C++ locale whose decimal separator is a comma, whatever the machine has installed.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST_F(Dxf3D, NumbersUseAPointWhateverTheLocale) {
    AddEntry();
    AddFace({P(-1500, 2, 0), P(1000, 0, 0), P(0, 1000, 7)});
    // The global locale outlives the test, so the old one is kept and put back before the checks.
    const std::locale before =
        std::locale::global(std::locale(std::locale::classic(), new CommaPoint));
    int result = 0;
    const std::string text = Write(0, 1, &result);
    std::locale::global(before);
    EXPECT_EQ(result, 1);
    // The first vertex has a negative number of four digits, so both a decimal comma and a
    // thousands separator would make this search fail.
    EXPECT_NE(text.find(Vertex("-1500.000000", "2.000000", "0.000000")), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos);
}

TEST_F(Dxf3D, NumbersUseAPointWithACommaCLocale) {
    AddEntry();
    AddFace({P(-1500, 2, 0), P(1000, 0, 0), P(0, 1000, 7)});
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because a later setlocale call may overwrite the string that the pointer
    // refers to.
    const std::string keep = previous ? previous : "C";
    // The names differ between systems; the chain stops at the first one that is accepted, which
    // then stays in force for the write.
    const bool comma = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") ||
                       std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ||
                       std::setlocale(LC_NUMERIC, "fr_FR") || std::setlocale(LC_NUMERIC, "de_DE");
    int result = 0;
    const std::string text = Write(0, 1, &result);
    // The locale is restored before the skip below, which returns from the test at once.
    std::setlocale(LC_NUMERIC, keep.c_str());
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed";
    EXPECT_EQ(result, 1);
    EXPECT_NE(text.find(Vertex("-1500.000000", "2.000000", "0.000000")), std::string::npos);
    EXPECT_EQ(text.find(','), std::string::npos);
}

} // namespace
