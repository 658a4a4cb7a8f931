// The path store of a scene: paths and points, selection, navigation, containment, the
// suitability of a path for an object, the clipboard text and the outline types.
#include "scene_test_util.h"
#include "engine/base/clipboard.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/geometry/path3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "platform/kernel/paths.h"
#include "platform/user/clipboard.h"
#include "platform/user/ui_driver.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a point with its property bits in the high byte of the 16-bit fourth field and the low
// byte left at 0, so props 1 (the selected bit) is stored as 0x0100.
POINT3D P(int32_t x, int32_t y, int32_t z = 0, uint8_t props = 0) {
    return POINT3D{x, y, z, int16_t(props << 8)};
}

// Every test starts with path 0 present and empty. AddPath leaves that path alone and appends, so
// the first Add of a test returns 1 and path 0 stays at hand as the empty case.
class ScenePaths : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_EQ(s->NewPath(), 1);
        // The event log outlives a test, so it is emptied on both sides of each one. A message box
        // found by LastEvent then comes from the test that looks for it.
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::ui::ClearEvents();
        SceneTest::TearDown();
    }
    // Points of a path, copied.
    std::vector<POINT3D> Points(int path) const {
        TLIST<POINT3D> l;
        l.Create(8);
        s->GetPathPoints(path, &l);
        std::vector<POINT3D> v(static_cast<size_t>(l.count));
        // The copy is skipped for an empty path: the list then has no item 0 to point at, and the
        // data pointer of an empty vector may be null.
        if (l.count) std::memcpy(v.data(), l.UseItem(0), v.size() * sizeof(POINT3D));
        l.Destroy();
        return v;
    }
    // Returns the number of the new path, which is the last one since AddPath appends. The check
    // is EXPECT_EQ because the ASSERT macros return without a value and cannot be used in a
    // function that returns an int.
    int Add(std::vector<POINT3D> pts) {
        EXPECT_EQ(s->AddPath(nullptr, pts.data(), int(pts.size())), 1);
        return s->NbPath() - 1;
    }
    // Reading uses the text up: the clipboard is emptied afterwards, so a later call cannot return
    // the text of an earlier copy. With nothing to fetch the result is an empty string and the
    // clipboard is left as it was.
    std::string Clipboard() {
        void* block = nullptr;
        if (!CBGT1(0, &block)) return {};
        // The text is copied into a string before the block is given to MM1, and only the copy is
        // used from then on.
        std::string text(static_cast<const char*>(block));
        MM1(&block);
        // The clipboard's block is freed as the clipboard is emptied.
        if (OpenClipboard(0)) {
            EmptyClipboard();
            CloseClipboard();
        }
        return text;
    }
};

// ---- the store ----

TEST_F(ScenePaths, BlankStoreKeepsOneEmptyPath) {
    EXPECT_EQ(s->NbPath(), 1);
    EXPECT_EQ(s->PathNbPoint(0), 0);
    // NewPath answers 1 even when it adds nothing, so the count on the next line is what tells the
    // two outcomes apart.
    EXPECT_EQ(s->NewPath(), 1);
    EXPECT_EQ(s->NbPath(), 1) << "no second empty path on a blank store";
    // Removing the only point leaves one empty path.
    ASSERT_EQ(s->AddPointInPath(0, P(1, 2, 3)), 1);
    ASSERT_EQ(s->RemovePointInPath(0, -1), 1);
    EXPECT_EQ(s->NbPath(), 1);
    EXPECT_EQ(s->PathNbPoint(0), 0);
    // Removing all paths leaves one empty path; so does ClearPath(-1) followed by NewPath.
    Add({P(0, 0), P(10, 0)});
    EXPECT_EQ(s->RemovePathes(-1, 0), 1);
    EXPECT_EQ(s->PathNbPoint(0), 0);
    // NbPath alone would not show a leftover record, so the list of records is counted directly.
    // It must shrink together with the point clusters, as the same number indexes both.
    EXPECT_EQ(s->UseMember(kMemberPaths)->count, 1) << "records and clusters stay paired";
}

TEST_F(ScenePaths, NewPathAppendsOnlyAfterContent) {
    ASSERT_EQ(s->AddPointInPath(0, P(1, 1)), 1);
    EXPECT_EQ(s->NewPath(), 1);
    EXPECT_EQ(s->NbPath(), 2);
    OUTLINE r{};
    // The record is copied out by bytes into a local OUTLINE. The + in the checks below turns a
    // field into a temporary int, so a narrow field is compared and printed as a number and no
    // reference is bound to the field itself.
    std::memcpy(&r, s->UseMember(kMemberPaths)->UseItem(1), sizeof r);
    EXPECT_EQ(+r.flags, 0);
    EXPECT_EQ(+r.code, 255);
}

TEST_F(ScenePaths, NewPathWithFlagsOnBlankReplacesFlagsOnly) {
    // On a blank store the call reuses path 0: the flags become 0x10 | 2 = 0x12, and the 7 given
    // as code is dropped.
    ASSERT_EQ(s->NewPathWithFlags(2, 7), 1);
    EXPECT_EQ(s->NbPath(), 1);
    OUTLINE r{};
    std::memcpy(&r, s->UseMember(kMemberPaths)->UseItem(0), sizeof r);
    EXPECT_EQ(+r.flags, 0x12);
    EXPECT_EQ(+r.code, 255) << "the code of the blank path stays";
    ASSERT_EQ(s->AddPointInPath(0, P(1, 1)), 1);
    // Path 0 now has a point, so a second record is appended and this time takes both values:
    // flags 0x10 | 1 = 0x11 and code 3.
    ASSERT_EQ(s->NewPathWithFlags(1, 3), 1);
    std::memcpy(&r, s->UseMember(kMemberPaths)->UseItem(1), sizeof r);
    EXPECT_EQ(+r.flags, 0x11);
    EXPECT_EQ(+r.code, 3);
}

TEST_F(ScenePaths, AddPathUniqueRefusesTheSameRingFromAnyStart) {
    const int a = Add({P(0, 0), P(10, 0), P(10, 10)});
    // The ring of path a begun at its third point: (10,10), (0,0), (10,0) follow each other in the
    // same cyclic order as in a.
    const POINT3D rotated[3] = {P(10, 10), P(0, 0), P(10, 0)};
    EXPECT_EQ(s->AddPathUnique(rotated, 3), 0);
    EXPECT_EQ(s->FindSamePath(rotated, 3, -1), a);
    // The last argument is a path to leave out of the search, -1 for none. Leaving out a, the only
    // match, gives -1, and so does a ring of no points.
    EXPECT_EQ(s->FindSamePath(rotated, 3, a), -1);
    EXPECT_EQ(s->FindSamePath(rotated, 0, -1), -1);
    // The same three corners walked the other way round. The comparison keeps to one direction, so
    // this ring is accepted as new.
    const POINT3D other[3] = {P(10, 0), P(0, 0), P(10, 10)};
    EXPECT_EQ(s->AddPathUnique(other, 3), 1) << "another order is another ring";
}

TEST_F(ScenePaths, OutOfRangeNumbersGiveNothing) {
    // With one path in the store, 1 is the first number past the end. -3 is used on the negative
    // side because -1 and -2 have meanings of their own in some calls, -2 being the current path.
    for (int path : {-3, 1, 99}) {
        SCOPED_TRACE(path);
        // Starts at 7 so that the 0 checked below must have been written by UsePath. A caller may
        // then loop up to the count without testing the pointer.
        int32_t n = 7;
        EXPECT_EQ(s->UsePath(path, &n), nullptr);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(s->PathNbPoint(path), 0);
        EXPECT_EQ(s->InsertPointInPath(path, P(1, 1), -1), 0);
        POINT3D out{};
        EXPECT_EQ(s->GetPointInPath(path, &out, 0), 0);
        EXPECT_EQ(s->IsPathPointSelected(path, 0), 0);
    }
    ASSERT_EQ(s->AddPointInPath(0, P(1, 1)), 1);
    EXPECT_EQ(s->InsertPointInPath(0, P(5, 5), 3), 0) << "position past the end";
    EXPECT_EQ(s->UsePathPoint(0, 1), nullptr);
    EXPECT_EQ(s->PathIsPointWithFlags(0, 5, 0xFF), 0);
}

// A point is compared in x, y and z with both points it would come to stand between, so an
// insertion cannot create a side of zero length. Position -1 appends.
TEST_F(ScenePaths, InsertRefusesEqualNeighbours) {
    ASSERT_EQ(s->AddPointInPath(0, P(0, 0, 5)), 1);
    ASSERT_EQ(s->AddPointInPath(0, P(10, 0, 5)), 1);
    EXPECT_EQ(s->InsertPointInPath(0, P(10, 0, 5), -1), 0) << "equal to the one before";
    EXPECT_EQ(s->InsertPointInPath(0, P(0, 0, 5), 1), 0) << "equal to the one before position 1";
    EXPECT_EQ(s->InsertPointInPath(0, P(10, 0, 5), 1), 0) << "equal to the one at the position";
    EXPECT_EQ(s->InsertPointInPath(0, P(10, 0, 6), -1), 1) << "another z";
    const POINT3D more[3] = {P(1, 1), P(2, 2), P(2, 2)};
    // The insertion is not undone on refusal. (1,1) and (2,2) go in at positions 1 and 2, the
    // second (2,2) is refused and the call returns 0, which leaves 3 + 2 = 5 points with (2,2) at
    // index 2.
    EXPECT_EQ(s->InsertPointsInPath(0, more, 3, 1), 0) << "stops at the repeated point";
    EXPECT_EQ(s->PathNbPoint(0), 5);
    EXPECT_EQ(+Points(0)[2].x, 2);
    // A plan point loses its height: the 99 given as z is stored as 0.
    EXPECT_EQ(s->AddPlanPointInPath(0, P(7, 7, 99)), 1);
    EXPECT_EQ(+Points(0).back().z, 0);
}

TEST_F(ScenePaths, LoopedNeedsThreePoints) {
    // Two equal points have matching ends but enclose nothing, so the count is part of the rule.
    // The smallest loop is three stored points, the last repeating the first in all three
    // coordinates.
    const int two = Add({P(0, 0), P(0, 0)});
    const int three = Add({P(0, 0), P(10, 0), P(0, 0)});
    const int open = Add({P(0, 0), P(10, 0), P(0, 0, 1)});
    EXPECT_EQ(s->IsPathLooped(two), 0);
    EXPECT_EQ(s->IsPathLooped(three), 1);
    EXPECT_EQ(s->IsPathLooped(open), 0) << "z differs";
}

TEST_F(ScenePaths, LoopedPathMovesFirstSelectionToLast) {
    // A loop stores its start twice, at index 0 and at the last index. Point 0 is given here as
    // selected and point 3 is not; once stored, the mark is on 3, so a single selected corner is
    // not counted twice.
    const int p = Add({P(0, 0, 0, 1), P(10, 0), P(10, 10), P(0, 0)});
    EXPECT_EQ(s->IsPathLooped(p), 1);
    EXPECT_EQ(s->IsPathPointSelected(p, 0), 0);
    EXPECT_EQ(s->IsPathPointSelected(p, 3), 1);
}

TEST_F(ScenePaths, SplitPathSharesThePoint) {
    const int p = Add({P(0, 0, 0, 1), P(10, 0, 0, 1), P(20, 0, 0, 1), P(30, 0, 0, 1)});
    const int16_t flags = 0x13;
    // Writes the first two bytes of the record, where the flags lie. The value 0x13 differs from
    // that of a fresh record, so finding it on the second half proves that the record was copied.
    std::memcpy(s->UseMember(kMemberPaths)->UseItem(p), &flags, sizeof flags);
    // Splitting at point 1 ends the first half and starts the second with (10,0): four points
    // become 2 + 3 = 5. The first half keeps its marks on both points, while the second starts
    // with none.
    ASSERT_EQ(s->SplitPath(p, 1), 1);
    ASSERT_EQ(s->NbPath(), p + 2);
    const auto a = Points(p), b = Points(p + 1);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(+a.back().x, 10);
    EXPECT_EQ(+b.front().x, 10);
    EXPECT_EQ(s->PathNbSelPoint(p + 1), 0) << "the copy's points are deselected";
    EXPECT_EQ(s->PathNbSelPoint(p), 2);
    OUTLINE r{};
    std::memcpy(&r, s->UseMember(kMemberPaths)->UseItem(p + 1), sizeof r);
    EXPECT_EQ(+r.flags, 0x13) << "same record";
    // Point 9 does not exist, so nothing is split. The empty path 0 does split at 0, which adds a
    // path and takes the count from p + 2 to p + 3.
    EXPECT_EQ(s->SplitPath(p, 9), 0);
    EXPECT_EQ(s->SplitPath(0, 0), 1) << "an empty path splits too";
    EXPECT_EQ(s->NbPath(), p + 3);
}

TEST_F(ScenePaths, ReverseKeepsTheSelectedStartOfALoop) {
    // Adding the loop moves the mark from point 0 to its duplicate at 3. Reversing carries each
    // mark along with its point, so index 3 becomes index 0 and the mark ends up on the start.
    const int p = Add({P(0, 0, 0, 1), P(10, 0), P(10, 10), P(0, 0)});
    ASSERT_EQ(s->ReversePath(p), 1);
    const auto r = Points(p);
    EXPECT_EQ(+r[1].x, 10);
    EXPECT_EQ(+r[1].y, 10);
    EXPECT_EQ(s->IsPathPointSelected(p, 0), 1);
    EXPECT_EQ(s->IsPathPointSelected(p, 3), 0);
}

TEST_F(ScenePaths, ShiftStartOfALoopRemakesTheDuplicate) {
    const int p = Add({P(0, 0), P(10, 0), P(10, 10), P(0, 10, 0, 1), P(0, 0)});
    // Turning the five stored points by one place as they are would put the two copies of (0,0)
    // side by side and leave different points at the ends. The shift has to work on the four
    // distinct corners and repeat the new start, so the count stays 5 and the path stays a loop.
    ASSERT_EQ(s->ShiftPathStart(p, 1), 1);
    const auto r = Points(p);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(+r.front().x, +r.back().x);
    EXPECT_EQ(+r.front().y, +r.back().y);
    EXPECT_EQ(r.front().GetProps(), 0);
    EXPECT_EQ(s->IsPathLooped(p), 1);
}

TEST_F(ScenePaths, MoveUpAndLevel) {
    const int p = Add({P(0, 0, 5), P(10, 0, 5)});
    EXPECT_EQ(s->IsPathLevel(p), 1);
    EXPECT_EQ(s->IsPathLevel(0), 1) << "no point";
    // -1 stands in for a path number and the move still reaches p: its z goes from 5 to 15.
    ASSERT_EQ(s->PathMoveUp(-1, 10), 1);
    EXPECT_EQ(+Points(p)[1].z, 15);
    // Level means that all z are equal, with no tolerance: 16 against 15 is enough to fail, while
    // a path without points counts as level.
    ASSERT_EQ(s->PutPointInPath(p, P(10, 0, 16), 1), 1);
    EXPECT_EQ(s->IsPathLevel(p), 0);
}

TEST_F(ScenePaths, SolderJoinsAtTheEnds) {
    const int a = Add({P(0, 0), P(10, 0)});
    const int c = Add({P(10, 0), P(20, 0), P(30, 0)});
    // The second argument is a point of the given path, and the answer is another path with an end
    // at that place. Point 1 of a is (10,0), where c starts; nothing else touches (0,0).
    EXPECT_EQ(s->GetSolderablePath(a, 1), c);
    EXPECT_EQ(s->GetSolderablePath(a, 0), -1);
    EXPECT_EQ(s->GetSolderablePath(c, 1), -1) << "not an end";
    // The shared point is kept once: 2 + 3 - 1 = 4 points, with the junction at index 1 selected.
    // The result takes the number of a and c leaves the store, so two paths remain, counting the
    // empty one.
    const int joined = s->SolderPathes(a, 1, c);
    ASSERT_EQ(joined, a);
    const auto r = Points(joined);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(+r[3].x, 30);
    EXPECT_EQ(s->IsPathPointSelected(joined, 1), 1) << "the junction";
    EXPECT_EQ(s->NbPath(), 2);
}

TEST_F(ScenePaths, SolderReversesTheShorterOnSameStarts) {
    const int a = Add({P(0, 0), P(10, 0)});
    const int c = Add({P(0, 0), P(0, 10), P(0, 20)});
    // a's start meets c's start: a is the shorter, reversed, and c follows it.
    const int joined = s->SolderPathes(a, 0, c);
    // Only a valid number is asked for here, since which of the two numbers survives is not part
    // of this test. The points should read (10,0), (0,0), (0,10), (0,20).
    ASSERT_GE(joined, 0);
    const auto r = Points(joined);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(+r[0].x, 10);
    EXPECT_EQ(+r[3].y, 20);
}

// Whatever a laying did to the paths after they were saved (nothing, a point moved with the
// counts unchanged, a path's record changed, a path added or removed), the restore gives back
// every path, point for point, with its record, as saved.
TEST_F(ScenePaths, RestoreGivesBackThePathsAsSavedWhateverChanged) {
    // Each change is a plain function pointer, which a lambda can become because it captures
    // nothing. The numbers rely on the two paths added below being 1 and 2.
    const struct {
        const char* what;
        void (*change)(SCENE*);
    } kCases[] = {
        {"nothing", [](SCENE*) {}},
        {"a point moved", [](SCENE* s) { s->UsePath(1, nullptr)[1].x += 7; }},
        {"a record changed",
         [](SCENE* s) {
             auto* r = static_cast<char*>(s->UseMember(kMemberPaths)->UseItem(2));
             // Flips bits 0 and 2 of the record's first byte, leaving all points as they were.
             r[0] = char(r[0] ^ 0x5);
         }},
        {"a path added", [](SCENE* s) { s->NewPath(); }},
        {"a path removed", [](SCENE* s) { s->RemovePath(1); }},
        {"a point added", [](SCENE* s) { s->AddPointInPath(2, P(90, 90)); }},
    };
    Add({P(0, 0), P(10, 0), P(10, 10)});
    Add({P(5, 5), P(50, 5)});
    // Turns the store into one string per path: the raw bytes of the record, then the coordinates
    // of each point. Any differing record byte shows up; the property bits of the points are not
    // included.
    auto read = [&] {
        std::vector<std::string> paths;
        for (int p = 0; p < s->NbPath(); ++p) {
            const auto* r = static_cast<const char*>(s->UseMember(kMemberPaths)->UseItem(p));
            std::string line(r, sizeof(OUTLINE));
            for (const POINT3D& q : Points(p))
                line += "|" + std::to_string(q.x) + "," + std::to_string(q.y) + "," +
                        std::to_string(q.z);
            paths.push_back(line);
        }
        return paths;
    };
    const std::vector<std::string> saved = read();
    // The cases run on one scene, each starting from what the restore before it left, so a bad
    // restore also shows in the cases after it.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TLIST<OUTLINE> records;
        records.Create(8);
        VLSPOINT3D points;
        points.Create(8, sizeof(POINT3D), 8);
        ASSERT_EQ(s->SavePathes(&records, &points), 1);
        c.change(s);
        ASSERT_EQ(s->RestorePathes(&records, &points), 1);
        EXPECT_EQ(read(), saved);
        // A path added after the restore lands after the saved ones.
        const int added = s->NewPath() ? s->NbPath() - 1 : -1;
        EXPECT_EQ(added, int(saved.size()));
        s->RemovePath(added);
        records.Destroy();
        points.Destroy();
    }
}

TEST_F(ScenePaths, SaveRestoreAndExchange) {
    Add({P(0, 0), P(10, 0)});
    TLIST<OUTLINE> records;
    records.Create(8);
    VLSPOINT3D points;
    points.Create(8, sizeof(POINT3D), 8);
    // Saving copies: the scene keeps its paths, and restoring leaves the lists filled, which is
    // why they can be used again further down.
    ASSERT_EQ(s->SavePathes(&records, &points), 1);
    EXPECT_EQ(s->ClearPath(-1), 1);
    EXPECT_EQ(s->NbPath(), 1) << "emptied to the blank state";
    EXPECT_EQ(s->PathNbPoint(0), 0);
    ASSERT_EQ(s->RestorePathes(&records, &points), 1);
    EXPECT_EQ(s->NbPath(), 2);
    EXPECT_EQ(s->PathNbPoint(1), 2);
    // Exchanging twice gives the store back.
    TLIST<OUTLINE> r2;
    r2.Create(8);
    VLSPOINT3D p2;
    p2.Create(8, sizeof(POINT3D), 8);
    // The lists are swapped with the store's own. Started empty, p2 now holds the scene's two
    // point clusters, and the second exchange hands them back.
    ASSERT_EQ(s->ExchangePathes(&r2, &p2), 1);
    EXPECT_EQ(p2.clusters.count, 2);
    ASSERT_EQ(s->ExchangePathes(&r2, &p2), 1);
    EXPECT_EQ(s->PathNbPoint(1), 2);
    // Unpaired lists are refused.
    records.RemoveItem(0);
    EXPECT_EQ(s->RestorePathes(&records, &points), 0);
    EXPECT_EQ(s->NbPath(), 2);
    records.Destroy();
    points.Destroy();
    r2.Destroy();
    p2.Destroy();
}

TEST_F(ScenePaths, VerticesDropControlPoints) {
    // The middle point is a control point of an arc and not a corner, so only the two ends are
    // returned.
    const int p = Add({P(0, 0), P(5, 5, 0, kPathPointArc), P(10, 0)});
    TLIST<POINT3D> l;
    l.Create(8);
    ASSERT_EQ(s->GetPathVertices(p, &l), 1);
    EXPECT_EQ(l.count, 2);
    l.Destroy();
}

// ---- selection and property bits ----

TEST_F(ScenePaths, ControlPointClearsNeighboursIncludingDuplicates) {
    const uint8_t a = kPathPointArc;
    const int p = Add({P(0, 0, 0, a), P(10, 0, 0, a), P(10, 10), P(0, 10, 0, a), P(0, 0, 0, a)});
    // Point 0 of a loop: neighbours are point 3 (before the duplicate) and point 1.
    s->PathPointSetFlags(p, 0, 1, kPathPointArc | kPathPointTangent);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 0, kPathPointArc), 1);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 0, kPathPointTangent), 0) << "never tangent";
    EXPECT_EQ(s->PathIsPointWithFlags(p, 1, kPathPointArc), 0);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 3, kPathPointArc), 0);
    // The last point's next neighbour is point 1; its duplicate point 0 is cleared with it.
    s->PathPointSetFlags(p, 2, 1, kPathPointArc);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 1, kPathPointArc), 0);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 3, kPathPointArc), 0);
    // The neighbours of point 1 are 0 and 2. Point 0 still has the bit from the first call, and
    // index 4 is the same corner, so both copies must lose it or the two ends of the loop would
    // disagree.
    s->PathPointSetFlags(p, 1, 1, kPathPointArc);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 0, kPathPointArc), 0);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 4, kPathPointArc), 0) << "the duplicate too";
    // All points at once: no two control points in a row.
    s->PathPointSetFlags(p, -1, 1, kPathPointArc);
    const auto r = Points(p);
    // Testing stored pairs is enough to cover the closing of the loop: point 4 repeats point 0, so
    // the pair 3 and 4 is the one that goes round the end.
    for (size_t i = 1; i < r.size(); ++i)
        EXPECT_FALSE((r[i - 1].GetProps() & a) && (r[i].GetProps() & a)) << i;
}

TEST_F(ScenePaths, SelectedTangentPairsGetAControlPoint) {
    const uint8_t sel = kPathPointSelected;
    const int p = Add({P(0, 0), P(100, 0, 0, sel), P(201, 101, 0, sel), P(300, 100)});
    // Points 1 and 2 are both selected and adjacent. Making them tangent inserts a control point
    // between them at index 2, so four points become five and the old point 2 moves to index 3.
    s->PathSelectedPointsSetFlags(p, 1, kPathPointTangent);
    const auto r = Points(p);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_NE(r[2].GetProps() & kPathPointArc, 0);
    EXPECT_EQ(s->PathIsPointWithFlags(p, 1, kPathPointTangent), 1);
}

TEST_F(ScenePaths, SelectionCounts) {
    const int a = Add({P(0, 0), P(10, 0, 0, 1), P(20, 0, 0, 1)});
    Add({P(0, 5), P(10, 5)});
    EXPECT_EQ(s->PathNbSelPoint(a), 2);
    EXPECT_EQ(s->GetPathFirstSelectedPoint(a), 1);
    EXPECT_EQ(s->NbSelPath(), 1);
    EXPECT_EQ(s->GetFirstSelPath(), a);
    // Points 1 and 2 are removed and the unselected point 0 stays. The path itself remains in the
    // store, but no path has a selection any more, hence the -1 below.
    ASSERT_EQ(s->RemoveSelPointsInPath(a), 1);
    EXPECT_EQ(s->PathNbPoint(a), 1);
    EXPECT_EQ(s->GetFirstSelPath(), -1);
}

TEST_F(ScenePaths, RectangleSelectsPointsStrictlyInside) {
    const int p = Add({P(0, 0), P(10, 0), P(10, 10), P(0, 0)});
    // The rectangle reaches from -5 to 11 in x and from -5 to 5 in y. It takes in (0,0) at index
    // 0, (10,0), and (0,0) again at index 3, but not (10,10).
    const RECT2D r{-5, -5, 11, 5};
    EXPECT_EQ(s->SelPointPathInRect2D(p, &r, 1, 1), 3);
    EXPECT_EQ(s->PathNbSelPoint(p), 0) << "count only";
    // Selecting, both ends of the loop are counted and selected.
    EXPECT_EQ(s->SelPointPathInRect2D(p, &r, 1, 0), 3);
    EXPECT_EQ(s->PathNbSelPoint(p), 3);
    EXPECT_EQ(s->IsPathPointSelected(p, 3), 1);
}

// ---- navigation ----

TEST_F(ScenePaths, NavigationOverDistinctVertices) {
    const int open = Add({P(0, 0), P(10, 0), P(20, 0)});
    const int loop = Add({P(0, 0), P(10, 0), P(10, 10), P(0, 0)});
    struct Case {
        int path, i, next, prev, prevFlag, getPrev;
    };
    const Case cases[] = {
        {open, 0, 1, -1, -1, -1}, {open, 2, -1, 1, 1, 1}, {loop, 0, 1, 2, 2, 3},
        {loop, 1, 2, 0, 3, 3},    {loop, 3, 1, 2, 2, 2},  {loop, 4, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << "/" << c.i);
        EXPECT_EQ(s->PathNextPoint(c.path, c.i), c.next);
        EXPECT_EQ(s->PathPrevPoint(c.path, c.i, 0), c.prev);
        EXPECT_EQ(s->PathPrevPoint(c.path, c.i, 1), c.prevFlag);
        EXPECT_EQ(s->PathGetPrevPoint(c.path, c.i), c.getPrev);
    }
    // Path number -2 stands for the current path, so this asks for the point after index 3 of the
    // loop and gets 1, as in the table.
    s->currentPath = loop;
    EXPECT_EQ(s->PathGetNextPoint(-2, 3), 1);
}

// ---- containment ----

TEST_F(ScenePaths, ContainmentAndOutermost) {
    const int big = Add({P(0, 0), P(100, 0), P(100, 100), P(0, 100), P(0, 0)});
    const int mid = Add({P(10, 10), P(90, 10), P(90, 90), P(10, 90), P(10, 10)});
    const int small = Add({P(40, 40), P(60, 40), P(60, 60), P(40, 60), P(40, 40)});
    const int apart = Add({P(500, 0), P(510, 0), P(510, 10), P(500, 0)});
    EXPECT_EQ(s->IsPathInPath(small, big), 1);
    EXPECT_EQ(s->IsPathInPath(big, small), 0);
    EXPECT_EQ(s->IsPathInPath(big, big), 0) << "the area must be larger";
    EXPECT_EQ(s->IsPathInPath(0, big), 0) << "empty path";
    EXPECT_EQ(s->IsPathInAnother(small), 1);
    EXPECT_EQ(s->IsPathInAnother(apart), 0);
    // The search climbs to the top: small lies in mid and in big, and the answer is big. A path
    // that lies in no other answers with itself, and -1 answers -1.
    EXPECT_EQ(s->GetOutermostPath(small), big);
    EXPECT_EQ(s->GetOutermostPath(mid), big);
    EXPECT_EQ(s->GetOutermostPath(-1), -1);
    EXPECT_EQ(s->GetLargestPath(), big);
    TLIST<POINT3D> l;
    l.Create(16);
    ASSERT_EQ(s->GetPathWithHoles(big, &l), 1);
    // The outer square alone has 5 stored points, so a larger count means that at least one inner
    // ring was joined.
    EXPECT_GT(l.count, 5) << "the inner paths joined in";
    l.Destroy();
    // A raised copy of the square is not inside the floor one.
    const int raised =
        Add({P(40, 40, 50), P(60, 40, 50), P(60, 60, 50), P(40, 60, 50), P(40, 40, 50)});
    // Lifts one corner from 50 to 51 while the others stay. Height alone does not keep a path out,
    // since a level path 900 above a level one counts as inside in the next test; here the ring is
    // no longer level.
    s->PutPointInPath(raised, P(60, 60, 51), 2);
    EXPECT_EQ(s->IsPathInPath(raised, big), 0);
}

// Whether a path lies inside another is asked of its bounds first: a pair left out on them
// must be one the exact test finds apart, and every answer must be the one of the test run
// against every other path. The cases sit on each edge of that test: inner paths on the outer
// one's outline, raised above a level one, a unit off a sloping or upright one's plane, turned,
// and so far out that the turning's rounding is not bounded.
TEST_F(ScenePaths, PathsLeftOutOnTheirBoundsAreThoseNoneLiesInside) {
    struct Case {
        const char* what;
        std::vector<POINT3D> outer, inner;
        int inside; // the exact test's answer, inner in outer
    };
    // Far from the origin, yet far + 1000 still fits in 32 bits.
    const int32_t far = 600000000;
    // Each case has its own stretch of x, and the crowd further down starts at 20000, so no case's
    // path can lie in the path of another case. The outline itself counts as inside, and so does a
    // path one unit off the plane; one unit past the outline (7001 against 7000) does not.
    const std::vector<Case> cases = {
        {"level in level",
         {P(0, 0), P(1000, 0), P(1000, 800), P(0, 800), P(0, 0)},
         {P(100, 100), P(300, 100), P(300, 300), P(100, 100)},
         1},
        {"raised over a level one",
         {P(2000, 0, 0), P(3000, 0, 0), P(3000, 800, 0), P(2000, 800, 0), P(2000, 0, 0)},
         {P(2100, 100, 900), P(2300, 100, 900), P(2300, 300, 900), P(2100, 100, 900)},
         1},
        {"on the outline",
         {P(4000, 0), P(5000, 0), P(5000, 800), P(4000, 800), P(4000, 0)},
         {P(4000, 0), P(4500, 0), P(4500, 800), P(4000, 800), P(4000, 0)},
         1},
        {"a unit past the outline",
         {P(6000, 0), P(7000, 0), P(7000, 800), P(6000, 800), P(6000, 0)},
         {P(6100, 100), P(7001, 100), P(7001, 300), P(6100, 100)},
         0},
        {"a unit off an upright path's plane",
         {P(8000, 0, 0), P(9000, 0, 0), P(9000, 0, 1000), P(8000, 0, 1000), P(8000, 0, 0)},
         {P(8100, 1, 100), P(8300, 1, 100), P(8300, 1, 300), P(8100, 1, 100)},
         1},
        {"a unit off a sloping path's plane",
         {P(10000, 0, 0), P(11000, 0, 0), P(11000, 1000, 1000), P(10000, 1000, 1000),
          P(10000, 0, 0)},
         {P(10000, 1, 0), P(10500, 1, 0), P(10500, 501, 500), P(10000, 1, 0)},
         1},
        {"turned, its corners on the outline",
         {P(12500, 0), P(13000, 500), P(12500, 1000), P(12000, 500), P(12500, 0)},
         {P(12500, 0), P(12750, 250), P(12500, 500), P(12250, 250), P(12500, 0)},
         1},
        {"beyond the bounded coordinates",
         {P(far, far), P(far + 1000, far), P(far + 1000, far + 800), P(far, far + 800),
          P(far, far)},
         {P(far + 100, far + 100), P(far + 300, far + 100), P(far + 300, far + 300),
          P(far + 100, far + 100)},
         1},
    };
    std::vector<std::pair<int, int>> pairs;
    // Each pair holds the outer path first and the inner one second. Braces fix the order of
    // evaluation from left to right, so the outer path is also the one added first.
    for (const Case& c : cases)
        pairs.push_back({Add(c.outer), Add(c.inner)});
    for (size_t k = 0; k < cases.size(); ++k)
        EXPECT_EQ(s->IsPathInPath(pairs[k].second, pairs[k].first), cases[k].inside)
            << cases[k].what;

    // A crowd of small paths on a coarse grid, so that many share corners and edges with
    // others: squares, turned squares and triangles, level at a few heights or sloping.
    std::mt19937 random(143);
    auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    for (int k = 0; k < 120; ++k) {
        // All sizes are multiples of 100 within a small area (x from 20000 to 21100, widths from
        // 100 to 500), which makes shared corners and edges frequent.
        const int32_t x = 20000 + 100 * pick(12), y = 100 * pick(12), w = 100 * (1 + pick(5));
        // About a quarter of the draws take a rise from 0 to 400, the rest are level. The turned
        // squares do not use the rise and are level throughout.
        const int32_t z = 100 * pick(3), rise = pick(4) == 0 ? 100 * pick(5) : 0;
        switch (pick(3)) {
        case 0:
            Add({P(x, y, z), P(x + w, y, z), P(x + w, y + w, z + rise), P(x, y + w, z + rise),
                 P(x, y, z)});
            break;
        case 1:
            Add({P(x + w, y, z), P(x + 2 * w, y + w, z), P(x + w, y + 2 * w, z),
                 P(x, y + w, z), P(x + w, y, z)});
            break;
        default:
            Add({P(x, y, z), P(x + w, y, z), P(x, y + w, z + rise), P(x, y, z)});
            break;
        }
    }

    const int count = s->NbPath();
    std::vector<PathsInOthers::Bounds> bounds;
    // Path 0 is included although it is empty, so BoundsOf must also cope with a count of 0.
    for (int k = 0; k < count; ++k) {
        int32_t n = 0;
        const POINT3D* p = s->UsePath(k, &n);
        bounds.push_back(PathsInOthers::BoundsOf(p, n));
    }
    int found = 0;
    // The check goes one way only. Bounds may let through a pair that the exact test finds apart,
    // which costs time, but leaving out a pair that is nested would lose a correct answer.
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b)
            if (s->IsPathInPath(a, b)) {
                ++found;
                EXPECT_TRUE(PathsInOthers::MayLieInside(bounds[size_t(a)], bounds[size_t(b)]))
                    << "path " << a << " lies inside path " << b << " but its bounds leave it out";
            }
    // Guards against a hollow test. Seven nested pairs come from the table, so more than 28 in
    // total means that at least 22 come from the crowd.
    EXPECT_GT(found, int(cases.size()) + 20) << "the crowd must nest";

    // Built once all paths are in place, and the paths are not changed while it is in use.
    PathsInOthers inOthers(s);
    for (int a = 0; a < count; ++a) {
        int inside = 0, outermost = a;
        for (int b = 0; b < count; ++b)
            if (b != a && s->IsPathInPath(a, b)) inside = 1;
        // One pass in ascending order, where each path is tested against the outermost one reached
        // so far and not against a. Where several paths could be the answer the order decides, so
        // GetOutermostPath must climb in the same way.
        for (int b = 0; b < count; ++b)
            if (b != outermost && b != a && s->IsPathInPath(outermost, b)) outermost = b;
        EXPECT_EQ(s->IsPathInAnother(a), inside) << "path " << a;
        EXPECT_EQ(inOthers.IsInAnother(a), inside) << "path " << a;
        EXPECT_EQ(inOthers.IsInAnother(a), inside) << "path " << a << ", asked again";
        EXPECT_EQ(s->GetOutermostPath(a), outermost) << "path " << a;
        // The path with its holes: the rings of every path found inside it joined in.
        int32_t n = 0;
        const POINT3D* p = s->UsePath(a, &n);
        VLIST rings;
        rings.Create(8, sizeof(POINT3D), 16);
        rings.AddCluster(p, n);
        // A path of two points or fewer takes no holes. The inner rings are added in ascending
        // order after the path itself, and that order shapes the joined outline compared below.
        for (int b = 0; n > 2 && b < count; ++b)
            if (b != a && s->IsPathInPath(b, a)) {
                int32_t m = 0;
                const POINT3D* q = s->UsePath(b, &m);
                rings.AddCluster(q, m);
            }
        // The first call has no buffer and only returns the number of points, the second fills the
        // buffer. A negative result is taken as 0, since as a size it would become enormous.
        std::vector<POINT3D> want(size_t(std::max(POINT3D_JoinRings(&rings, nullptr), 0)));
        if (!want.empty()) POINT3D_JoinRings(&rings, want.data());
        rings.Destroy();
        TLIST<POINT3D> got;
        got.Create(16);
        EXPECT_EQ(s->GetPathWithHoles(a, &got), 1) << "path " << a;
        EXPECT_EQ(size_t(got.count), want.size()) << "path " << a;
        // Bounded by both counts, so when they differ the failure is reported above and neither
        // list is read past its end.
        for (size_t i = 0; i < want.size() && i < size_t(got.count); ++i) {
            const auto* g = static_cast<const POINT3D*>(got.UseItem(int(i)));
            EXPECT_TRUE(g->x == want[i].x && g->y == want[i].y && g->z == want[i].z)
                << "path " << a << ", point " << i;
        }
        got.Destroy();
    }
    // Path -2 is now the inner path of the first case, so the answer must be 1. The number count
    // is the first past the end and answers 0 like -1.
    s->currentPath = pairs[0].second;
    EXPECT_EQ(inOthers.IsInAnother(-2), 1) << "the current path";
    EXPECT_EQ(inOthers.IsInAnother(count), 0) << "no such path";
    EXPECT_EQ(inOthers.IsInAnother(-1), 0) << "no such path";
}

TEST_F(ScenePaths, LargestIsNoneWhenAllAreasAreZero) {
    // Two points enclose no area, and neither does the empty path 0. An area of zero is not
    // accepted as largest, so there is no answer rather than the first path.
    Add({P(0, 0), P(10, 0)});
    EXPECT_EQ(s->GetLargestPath(), -1);
}

// ---- suitability ----

TEST_F(ScenePaths, PathSuitabilityWarns) {
    const int two = Add({P(0, 0), P(10, 0)});
    // The object is zeroed and only its kind is set, so the differing answers for the same path
    // come from the kind.
    OBJECT o{};
    o.kind = OBJTYPE_LINEAR;
    EXPECT_EQ(s->IsPathOkForObject(two, &o), 1);
    // A refusal returns 0 and also tells the user why. The message box is matched on the part of
    // its French text that names the requirement.
    EXPECT_EQ(s->IsPathOkForObject(0, &o), 0);
    const auto* e = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->text.find("au moins 2 points"), std::string::npos);
    o.kind = OBJTYPE_PLANARTICLE;
    // Emptied so that the next message box found must come from the second refusal and not from
    // the first.
    platform::ui::ClearEvents();
    EXPECT_EQ(s->IsPathOkForObject(two, &o), 0);
    e = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->text.find("au moins 3 côtés"), std::string::npos);
    EXPECT_EQ(s->IsPathOkForObject(99, &o), 0);
    o.kind = OBJTYPE_WALL;
    // In view mode 0 the two-point path passes for a wall.
    s->viewMode = 0;
    EXPECT_EQ(s->IsPathOkForObject(two, &o), 1) << "walls are checked in elevation only";
}

// ---- snapping ----

TEST_F(ScenePaths, SnapFindsNearestPointOfLastPathFirst) {
    Add({P(0, 0), P(100, 0)});
    // Both paths have a point at (0,0), about 1.4 from the place asked for and within the reach of
    // 5. The later path wins the tie.
    const int loop = Add({P(0, 0), P(100, 0, 0, 1), P(100, 100), P(0, 0)});
    const POINT2D at{1, 1};
    int32_t path = -1, point = -1;
    POINT3D p3{};
    // A value outside the range of atan2, so a call that leaves the angle unwritten fails the
    // check below.
    double angle = 9;
    ASSERT_EQ(s->GetSynchroPathPoint3D(&at, &path, &point, nullptr, &p3, &angle, 5, 0), 1);
    EXPECT_EQ(path, loop);
    EXPECT_EQ(point, 3) << "point 0 of a loop is its last";
    // The angle is that of the side arriving at the point, from (100,100) to (0,0): atan2(-100,
    // -100), about -2.356.
    EXPECT_NEAR(angle, std::atan2(-100.0, -100.0), 1e-9);
    // (50,50) lies right on the loop's closing side but about 70.7 from the nearest point. Only
    // points attract, so nothing is found.
    const POINT2D far{50, 50};
    EXPECT_EQ(s->GetSynchroPathPoint3D(&far, &path, &point, nullptr, nullptr, nullptr, 5, 0), 0);
    const POINT2D near1{99, 1};
    // This search takes selected points only. (99,1) is about 1.4 from point 1, which is selected;
    // (1,1) is as close to the start of the loop, which is not.
    EXPECT_EQ(s->GetSyncPathSelPoint(loop, &near1, &point, 5, 0), 1);
    EXPECT_EQ(point, 1);
    EXPECT_EQ(s->GetSyncPathSelPoint(loop, &at, &point, 5, 0), 0) << "not selected";
}

// ---- clipboard ----

TEST_F(ScenePaths, ClipboardLinesUseMinimaAndExtents) {
    const int p = Add({P(10, 20, 5), P(30, 60, 5)});
    Add({P(0, 100, 5)});
    // Each line gives a point's distance from the minimum over all paths, then the overall extent.
    // The minima are 0, 20 and 5 and the extents 30, 80 and 0, the last written as 1. The second
    // point (30,60) thus gives X 30 of 30 and Y 60 - 20 = 40 of 80.
    ASSERT_EQ(s->CopyPathPointsInClipBoard(p, 0), 1);
    EXPECT_EQ(Clipboard(), "X=\t10\t30\t0\tY=\t0\t80\t0\tZ=\t0\t1\t0\r\n"
                           "X=\t30\t30\t0\tY=\t40\t80\t0\tZ=\t0\t1\t0\r\n");
    EXPECT_EQ(s->CopyPathPointsInClipBoard(0, 0), 0) << "empty path: nothing";
}

TEST_F(ScenePaths, ClipboardHandlesExtremeCoordinates) {
    const int p = Add({P(INT32_MIN, 0), P(INT32_MAX, 0)});
    ASSERT_EQ(s->CopyPathPointsInClipBoard(p, 0), 1);
    // The distance from INT32_MIN to INT32_MAX is 4294967295, which overflows 32 signed bits. Both
    // the second point's offset and the extent have this value, so the differences must be taken
    // in a wider type.
    EXPECT_NE(Clipboard().find("X=\t4294967295\t4294967295"), std::string::npos);
}

// ---- new and loaded scenes ----

TEST(ScenePathsFile, NewAndLoadedScenesStartWithOneEmptyPath) {
    const std::string dir = testsupport::MakeTestFolder("scnpaths");
    testsupport::WriteHostFile(dir + "/conf.ini", "[Other]\nX=1\n");
    const std::string ini = platform::EnginePath(dir + "/conf.ini");
    // The scenes are made from zeroed memory and set up by New or Load, not by a constructor. Each
    // therefore needs Destroy before the memory itself is freed.
    auto* a = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    auto* b = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    a->New(ini.c_str(), nullptr);
    EXPECT_EQ(a->NbPath(), 1);
    EXPECT_EQ(a->PathNbPoint(0), 0);
    const POINT3D pts[2] = {P(0, 0), P(10, 0)};
    a->AddPath(nullptr, pts, 2);
    const std::string file = platform::EnginePath(dir + "/a.scn");
    // WriteFile and Load answer 0 on success, unlike the path calls, which answer 1.
    EXPECT_EQ(a->WriteFile(file.c_str()), 0);
    EXPECT_EQ(b->Load(file.c_str()), 0);
    // The saved scene had two paths, so a count of 1 shows that Load sets up the blank state by
    // itself.
    EXPECT_EQ(b->NbPath(), 1) << "paths are not saved";
    EXPECT_EQ(b->PathNbPoint(0), 0);
    a->Destroy();
    b->Destroy();
    std::free(a);
    std::free(b);
}

// ---- outline types ----

class OutlineTypes : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = testsupport::MakeTestFolder("outlines"); }
    // Each call writes to the same engine.ini, so only the latest text is in force. The file is
    // written under its host path and returned as the path the engine uses.
    std::string Ini(const std::string& text) {
        testsupport::WriteHostFile(dir_ + "/engine.ini", text);
        return platform::EnginePath(dir_ + "/engine.ini");
    }
    std::string dir_;
};

TEST_F(OutlineTypes, FieldsFlagsAndSlots) {
    const std::string ini = Ini("[Veltura]\n"
                                "Outline1=Plinth,1,-,0,150,2\n"
                                "Outline2=Cornice,2,x0,1800,2400,3\n"
                                "Outline4=Light,4,xxp,-20,,1\n");
    OUTLINETYPE t[4];
    // Key OutlineN fills entry N - 1. The missing Outline3 leaves a hole without ending the scan,
    // so the result is the number of records read (3) and not the last position used.
    EXPECT_EQ(OUTLINETYPE::Tab_LoadFromIniFile(t, 4, ini.c_str()), 3);
    EXPECT_STREQ(t[0].name, "Plinth");
    EXPECT_EQ(+t[0].index, 0);
    EXPECT_EQ(+t[0].flags, 1 | 4);
    EXPECT_EQ(+t[0].maximum, 150);
    // First slots are a running sum of the last field: 0, then 2, then 2 + 3 = 5 for the fourth
    // entry, the missing one adding nothing.
    EXPECT_EQ(+t[0].firstSlot, 0);
    EXPECT_EQ(+t[1].flags, 2 | 4);
    EXPECT_EQ(+t[1].minimum, 1800);
    EXPECT_EQ(+t[1].firstSlot, 2);
    EXPECT_EQ(+t[2].index, -1) << "missing key";
    EXPECT_EQ(+t[3].flags, 8);
    EXPECT_EQ(+t[3].minimum, -20);
    EXPECT_EQ(+t[3].maximum, 0x7FFFFFFF) << "empty field keeps the default";
    EXPECT_EQ(+t[3].firstSlot, 5);
}

// Each place of the flag text is a mark of its own: a plinth both takes the units' bottoms
// and hangs from them; the third place chooses between keeping the right-hand one of
// near-parallel edges ("P") and dropping covered edges (anything else).
TEST_F(OutlineTypes, TheFlagMarksAddUp) {
    const std::string ini = Ini("[Veltura]\n"
                                "Outline1=Plinth,1,-0,0,300,0\n"
                                "Outline2=Edge,2,-,840,1200,0\n"
                                "Outline3=Run,3,+0P,0,300,0\n"
                                "Outline4=Worktop,4,+,500,1200,0\n"
                                "Outline5=All,5,-0p,0,300,0\n");
    OUTLINETYPE t[5];
    ASSERT_EQ(OUTLINETYPE::Tab_LoadFromIniFile(t, 5, ini.c_str()), 5);
    // A '-' in the first place adds 1 and a '0' in the second adds 2. The third place adds 8 for P
    // or p and 4 otherwise, also when the text is too short to have one. So "+0P" gives 2 | 8, "+"
    // gives just 4 and "-0p" gives 1 | 2 | 8.
    const int16_t expected[5] = {1 | 2 | 4, 1 | 4, 2 | 8, 4, 1 | 2 | 8};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(+t[i].flags, expected[i]) << t[i].name;
}

TEST_F(OutlineTypes, MalformedLinesAreSkipped) {
    const std::string longName(300, 'n');
    const std::string ini = Ini("[Veltura]\n"
                                "Outline1=Bad,one,-,0,1,1\n"
                                "Outline2=Big,99999999999,-,0,1,1\n"
                                "Outline3=" +
                                longName +
                                ",3,,0,1,1\n"
                                "Outline4=Short\n"
                                "Outline5=Trail,5,,12x,1,1\n");
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        OUTLINETYPE t;
        // Filled with a non-zero pattern so that the -1 and the empty name of a refused line must
        // have been written by the call.
        std::memset(&t, 0x5A, sizeof t);
        const int got = t.LoadFromIniFile(ini.c_str(), n);
        if (n == 3) {
            EXPECT_EQ(got, 1) << "a long name is cut";
            EXPECT_EQ(std::strlen(t.name), sizeof t.name - 1);
            EXPECT_EQ(+t.flags, 4);
            continue;
        }
        EXPECT_EQ(got, 0);
        EXPECT_EQ(+t.index, -1);
        EXPECT_EQ(t.name[0], 0);
    }
}

} // namespace

namespace {
// Damaged INI files: seeded byte flips, cut and lengthened lines. Every record read stays
// terminated and in its bounds; a record not read is the zeroed one with index -1.
TEST_F(OutlineTypes, DamagedFilesNeverReadPastTheirFields) {
    const std::string good = "[Veltura]\nOutline1=Plinth,1,-,0,150,2\n"
                             "Outline2=Cornice,2,x0,1800,2400,3\n";
    std::vector<std::string> cases;
    unsigned seed = 12345;
    // Unsigned arithmetic wraps by definition, so the fixed seed produces the same 200 damaged
    // files on each run.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int k = 0; k < 200; ++k) {
        std::string t = good;
        for (int f = 0; f < 3; ++f)
            t[next() % t.size()] = char(next() & 0xFF);
        cases.push_back(t);
    }
    // Cuts the text at every third length from 0 on, so the empty file is among the cases.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        cases.push_back(good.substr(0, cut));
    // Two lines that are far too long: one with thousands of empty fields, one with a number of
    // 400 digits.
    cases.push_back(good + "Outline3=" + std::string(5000, ',') + "\n");
    cases.push_back(good + "Outline3=x," + std::string(400, '9') + ",,,,\n");
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const std::string ini = Ini(cases[c]);
        // Left uninitialised on purpose of the checks below, which look at all three entries: the
        // loader has to write each one, read or not. Its count is ignored because damage may leave
        // fewer lines readable.
        OUTLINETYPE t[3];
        OUTLINETYPE::Tab_LoadFromIniFile(t, 3, ini.c_str());
        for (const OUTLINETYPE& r : t) {
            // An unterminated name would make strlen run on past the field and give at least its
            // size, so a smaller length proves that the terminator lies within it.
            EXPECT_LT(std::strlen(r.name), sizeof r.name);
            if (r.index == -1) continue;
            // One of the two ways of sorting the edges, and nothing but the four marks.
            EXPECT_EQ((r.flags & 4) != 0, (r.flags & 8) == 0);
            EXPECT_EQ(r.flags & ~0xF, 0);
        }
    }
}
} // namespace
