// Profiles laid along paths and 3D entries cut by an outline.
#include "tests/engine/model/view/block3d_fixture.h"

#include "platform/kernel/heap.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/block3d_path.h"

#include <algorithm>

namespace {

using b3d::Got;
using e3d::P;
using e3d::Points3D;

// The square [0, 1000] x [0, 1000] at height 100, a horizontal face.
Points3D Square() {
    // The four corners are listed once, without repeating the first at the end, and run
    // counter-clockwise seen from above. A single height of 100 lets the cut tests check that
    // clipping in plan leaves z alone.
    return {P(0, 0, 100), P(1000, 0, 100), P(1000, 1000, 100), P(0, 1000, 100)};
}
// A plan outline at height 0.
Points3D Outline(std::initializer_list<std::pair<int, int>> xy) {
    // Like the square, the ring is left open, so the caller lists its corners once and the cut has
    // to join the last one back to the first.
    Points3D out;
    for (const auto& v : xy)
        out.push_back(P(v.first, v.second, 0));
    return out;
}

// Fixture for entries put together by hand: a test adds a group first, then parts linked to it,
// then cuts the entry and reads it back through the base fixture. Snapshot and ExpectSame serve
// the tests where an entry must come through a call unchanged.
class Block3DPathTest : public b3d::Block3DTest {
  protected:
    // A part group on the last 3D entry.
    void AddGroup(int16_t drawing, int32_t firstPart, int16_t count) {
        // The count is stated up front and this helper does not follow the parts added later, so a
        // test must pass the number its group is meant to hold before the cut.
        const PARTGROUP g{drawing, 0, firstPart, count, 0};
        // The cluster index is the last 3D entry, so a test that wants another entry must call
        // NewEntry3D first. A failed ASSERT leaves only this helper; the test body carries on.
        ASSERT_EQ(s->partGroups.AddItemInCluster(&g, s->GetEntry3DNb() - 1), 1);
    }
    // A part holding these primitives (the first one its face), linked to the last group
    // when asked; its store entry.
    int AddPart(const std::vector<std::pair<DRAWPRIM, Points3D>>& prims, int link,
                int32_t flags = 0) {
        // The part has to go in before its primitives, because AddLastEntryPrimitive3D names no
        // part and works on the last one added.
        ENTRY3DPART part = e3d::NewPart(flags);
        EXPECT_EQ(s->AddEntry3DPart(&part, link), 1);
        for (const auto& p : prims)
            EXPECT_EQ(s->AddLastEntryPrimitive3D(&p.first, p.second.data(), int(p.second.size())),
                      1);
        // The result is a position in the whole store, not within the 3D entry. The checks above
        // are EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
        return s->GetEntryNb() - 1;
    }
    // The colour is an arbitrary constant that no test here compares; only the type matters.
    static DRAWPRIM Prim(uint8_t type) { return e3d::FacePrimitive(RGB(10, 20, 30), type); }

    // Everything a 3D entry holds: its parts with their primitives, and its groups.
    struct Snapshot {
        // Runs parallel to prims: index i in both is the same part, in the order PartIndexes
        // gives.
        std::vector<int32_t> flags;
        std::vector<std::vector<Got>> prims;
        std::vector<PARTGROUP> groups;
    };
    // Copies everything out by value, so the snapshot stays valid when the store's lists are later
    // changed or moved by a cut.
    Snapshot Take(int rank = -1) const {
        Snapshot out;
        for (int i : PartIndexes(rank)) {
            out.flags.push_back(Part(i).flags);
            out.prims.push_back(PartPrims(i));
        }
        out.groups = Groups(rank);
        return out;
    }
    // Compares part flags, primitive types, point coordinates and the groups' part counts.
    // Colours, links and the other group fields are left out, so a change there goes unnoticed.
    // The ASSERTs on sizes come before the loops because the loops index both sides with the same
    // counter.
    static void ExpectSame(const Snapshot& a, const Snapshot& b) {
        ASSERT_EQ(a.prims.size(), b.prims.size());
        EXPECT_EQ(a.flags, b.flags);
        for (size_t i = 0; i < a.prims.size(); ++i) {
            ASSERT_EQ(a.prims[i].size(), b.prims[i].size());
            for (size_t k = 0; k < a.prims[i].size(); ++k) {
                EXPECT_EQ(a.prims[i][k].prim.type, b.prims[i][k].prim.type);
                EXPECT_TRUE(SamePoints(a.prims[i][k].points, b.prims[i][k].points));
            }
        }
        ASSERT_EQ(a.groups.size(), b.groups.size());
        for (size_t i = 0; i < a.groups.size(); ++i)
            EXPECT_EQ(+a.groups[i].partCount, +b.groups[i].partCount);
    }
    // Order counts: the same ring started from another corner, or run the other way, is a
    // different list here. Only x, y and z are compared, not the properties a point may carry.
    static bool SamePoints(const Points3D& a, const Points3D& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
        return true;
    }
    // Drops the height so that a face can be handed to the 2D test for clockwise order.
    static std::vector<POINT2D> PlanOfTest(const Points3D& pts) {
        std::vector<POINT2D> out;
        for (const POINT3D& p : pts)
            out.push_back(POINT2D{p.x, p.y});
        return out;
    }
    // The plan bounds of a table of points.
    static std::array<int32_t, 4> Bounds(const Points3D& pts) {
        // The order is x min, y min, x max, y max. The start values are turned inside out, so the
        // first point replaces all four; an empty table returns them as they are and matches no
        // real rectangle.
        std::array<int32_t, 4> b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const POINT3D& p : pts) {
            b[0] = std::min(b[0], int32_t(p.x));
            b[1] = std::min(b[1], int32_t(p.y));
            b[2] = std::max(b[2], int32_t(p.x));
            b[3] = std::max(b[3], int32_t(p.y));
        }
        return b;
    }
};

// ---------------------------------------------------------------------------------------
// Cut by an outline

class Block3DPathCut : public Block3DPathTest {};

// Cuts the same square with four outlines, one new entry per case, and checks the pieces, their
// height, their link and the group's count together, since one part may become none, one or
// several.
TEST_F(Block3DPathCut, FacesCutIntoPiecesCountedInTheirGroup) {
    struct Case {
        const char* name;
        Points3D outline;
        std::vector<std::array<int32_t, 4>> pieces; // plan bounds of each resulting part
    };
    // The outline that splits is a U turned upside down: legs over x -100 to 300 and 700 to 1100,
    // joined by a band at y 1100 to 1200. The band passes above the square, which ends at y 1000,
    // so the two pieces do not touch.
    const std::vector<Case> cases = {
        {"covers", Outline({{-100, -100}, {1100, -100}, {1100, 1100}, {-100, 1100}}),
         {{0, 0, 1000, 1000}}},
        {"half", Outline({{-100, -100}, {500, -100}, {500, 1100}, {-100, 1100}}),
         {{0, 0, 500, 1000}}},
        {"split in two",
         Outline({{-100, -100}, {300, -100}, {300, 1100}, {700, 1100}, {700, -100}, {1100, -100},
                  {1100, 1200}, {-100, 1200}}),
         {{0, 0, 300, 1000}, {700, 0, 1000, 1000}}},
        {"misses", Outline({{2000, 2000}, {3000, 2000}, {3000, 3000}, {2000, 3000}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(s->NewEntry3D(), 1);
        const int rank = s->GetEntry3DNb() - 1;
        // Drawing 7 is only a marker, looked for again after the cut to show that the group itself
        // is kept and just its count changes.
        AddGroup(7, 0, 1);
        AddPart({{Prim(primkind::kPolygon), Square()}}, 1);
        orvex::CutEntry3DByOutline(s, rank, c.outline.data(), int(c.outline.size()));

        const std::vector<ENTRY3DPART> parts = Parts(rank);
        // In the case that misses, both sides are 0 and the loop below does not run; the group
        // must still be there, with a count of 0.
        ASSERT_EQ(parts.size(), c.pieces.size());
        std::vector<std::array<int32_t, 4>> got;
        for (int i : PartIndexes(rank)) {
            const std::vector<Got> prims = PartPrims(i);
            ASSERT_EQ(prims.size(), 1u);
            EXPECT_EQ(prims[0].prim.type, primkind::kPolygon);
            for (const POINT3D& p : prims[0].points)
                EXPECT_EQ(+p.z, 100);
            got.push_back(Bounds(prims[0].points));
            // A link is the index of a group within its own entry, so it stays 0 here even though
            // the store gains one group per case.
            EXPECT_EQ(Part(i).link, 0);
        }
        // Sorting makes the check independent of the order in which the cut emits its pieces. The
        // expected tables must therefore be written in ascending order, x min first.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.pieces);
        const std::vector<PARTGROUP> groups = Groups(rank);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].partCount, int(c.pieces.size())) << "one part becomes n parts";
        EXPECT_EQ(groups[0].drawing, 7);
    }
}

// One part carries a face, a hole, a polyline, a decor frame and a second decor. After the cut
// only the clipped face and the first decor primitive remain, in that order.
TEST_F(Block3DPathCut, KeepsFaceAndFirstDecorDropsTheRest) {
    AddGroup(1, 0, 1);
    // Four points on purpose: the last one must be gone after the cut, which keeps the first three
    // of a decor primitive.
    const Points3D decor = {P(0, 0, 100), P(10, 0, 100), P(0, 10, 100), P(3, 4, 0)};
    AddPart({{Prim(primkind::kPolygon), Square()},
             {Prim(primkind::kHole), {P(100, 100, 100), P(200, 100, 100), P(200, 200, 100)}},
             {Prim(primkind::kPolyline), {P(0, 0, 100), P(500, 500, 100)}},
             {Prim(primkind::kDecorFrame), decor},
             {Prim(primkind::kDecor), {P(1, 1, 1), P(2, 2, 2), P(3, 3, 3)}}},
            1, kPartFaceHoles);
    const Points3D cut = Outline({{-100, -100}, {500, -100}, {500, 1100}, {-100, 1100}});
    orvex::CutEntry3DByOutline(s, 0, cut.data(), int(cut.size()));
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 1u);
    // The flag was given to AddPart and is expected back on the piece, although the hole primitive
    // itself is not among the primitives that remain.
    EXPECT_EQ(Part(parts[0]).flags & kPartFaceHoles, kPartFaceHoles) << "the part record is copied";
    const std::vector<Got> prims = PartPrims(parts[0]);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].prim.type, primkind::kPolygon);
    EXPECT_EQ(Bounds(prims[0].points), (std::array<int32_t, 4>{0, 0, 500, 1000}));
    EXPECT_EQ(prims[1].prim.type, primkind::kDecorFrame);
    // The frame's points come back unclipped and unmoved; only the list is shortened from four to
    // three.
    EXPECT_TRUE(SamePoints(prims[1].points, Points3D(decor.begin(), decor.begin() + 3)));
}

// The flag is worked out anew from the ring that results, whatever the part had before: one part
// starts with it and must lose it, another starts without it and must gain it.
TEST_F(Block3DPathCut, ConcaveFlagFollowsEachRing) {
    AddGroup(1, 0, 2);
    AddPart({{Prim(primkind::kPolygon), Square()}}, 1, kPartHoles);
    AddPart({{Prim(primkind::kPolygon), Square()}}, 1);
    // Half of the square, convex; an L, concave.
    const Points3D half = Outline({{-100, -100}, {500, -100}, {500, 1100}, {-100, 1100}});
    // Clipping the square by this shape leaves an L whose inner corner is (500, 500), still a
    // single piece.
    const Points3D ell = Outline(
        {{-100, -100}, {1100, -100}, {1100, 500}, {500, 500}, {500, 1100}, {-100, 1100}});
    // A second entry, because cutting replaces an entry's contents: rank 0 is cut by the half
    // outline and rank 1 by the L.
    ASSERT_EQ(s->NewEntry3D(), 1);
    AddGroup(1, 0, 1);
    AddPart({{Prim(primkind::kPolygon), Square()}}, 1);

    orvex::CutEntry3DByOutline(s, 0, half.data(), int(half.size()));
    for (int i : PartIndexes(0))
        EXPECT_EQ(Part(i).flags & kPartHoles, 0) << "a convex ring clears the flag";
    orvex::CutEntry3DByOutline(s, 1, ell.data(), int(ell.size()));
    const std::vector<int> parts = PartIndexes(1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Part(parts[0]).flags & kPartHoles, kPartHoles);
}

TEST_F(Block3DPathCut, UnlinkedAndPointlessPartsAndOtherEntries) {
    // Entry 0 stays as it is while entry 1 is cut.
    AddGroup(1, 0, 1);
    AddPart({{Prim(primkind::kPolygon), Square()}}, 1);
    // Taken before entry 1 exists, so the comparison at the end covers both the adding of that
    // entry and its cut.
    const Snapshot before0 = Take(0);
    ASSERT_EQ(s->NewEntry3D(), 1);
    // The count of 3 is set by hand, the unlinked part included, so the check below measures how
    // the cut changes the number rather than how it was first reached.
    AddGroup(2, 0, 3);
    AddPart({{Prim(primkind::kPolygon), Square()}}, 0);       // no link: no group counts it
    AddPart({{Prim(primkind::kPolygon), {P(5, 5, 100)}}}, 1); // a face of one point goes
    AddPart({{Prim(primkind::kPolygon), Square()}}, 1);
    const Points3D split = Outline({{-100, -100}, {300, -100}, {300, 1100}, {700, 1100},
                                    {700, -100}, {1100, -100}, {1100, 1200}, {-100, 1200}});
    orvex::CutEntry3DByOutline(s, 1, split.data(), int(split.size()));
    // The unlinked square gives 2 pieces, the one-point face 0 and the linked square 2, so 4
    // parts. The group goes from 3 to 4 for another reason: only the linked square's extra piece
    // is added, so the two equal totals are reached separately.
    EXPECT_EQ(Parts(1).size(), 4u);
    // The linked square gave one more part; the point-face's part is dropped without counting.
    EXPECT_EQ(Groups(1)[0].partCount, 4);
    ExpectSame(before0, Take(0));
}

// Requests the cut must refuse before touching anything. They run one after another on the same
// entry, so a change made by one would also show in the cases after it.
TEST_F(Block3DPathCut, BadRequestsLeaveTheEntry) {
    AddGroup(1, 0, 1);
    AddPart({{Prim(primkind::kPolygon), Square()}}, 1);
    const Snapshot before = Take();
    // The triangle lies clear of the square. Were a request carried out with it, the part would
    // disappear, so an unchanged snapshot shows that the call stopped early.
    const Points3D miss = Outline({{2000, 2000}, {3000, 2000}, {3000, 3000}});
    struct Case {
        const char* name;
        int rank;
        const POINT3D* outline;
        int count;
    };
    const Case cases[] = {
        {"no outline", 0, nullptr, 3},
        {"two points", 0, miss.data(), 2},
        {"negative count", 0, miss.data(), -1},
        {"rank below", -1, miss.data(), 3},
        {"rank beyond", 1, miss.data(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvex::CutEntry3DByOutline(s, c.rank, c.outline, c.count);
        ExpectSame(before, Take());
    }
}

// ---------------------------------------------------------------------------------------
// The path builder's guards

class Block3DPathGuards : public Block3DPathTest {
  protected:
    // Builds with a fixed block of 1000 x 600 x 40 at the origin, unturned. Without a target it
    // builds into the fixture's store. A result of 1 means built or nothing to build, 0 means the
    // build could not be carried out.
    int Along(int drawing, const Points3D& path, uint32_t flags, SCENE2D* into = nullptr,
              const POINT3D* pathPointer = nullptr) {
        const POINT3D pos = P(0, 0, 0), size = P(1000, 600, 40);
        const double angles[3] = {0, 0, 0};
        return orvex::BuildEntry3DAlongPath((into ? into : s),
                                            {.catalog = c(),
                                             .drawing = drawing,
                                             .position = pos,
                                             .size = size,
                                             .a1 = angles[0],
                                             .outline = pathPointer ? pathPointer : path.data(),
                                             .outlineCount = int(path.size()),
                                             .colourClass = 5,
                                             .texture = -1,
                                             .buildFlags = uint32_t(flags)});
    }
    static Points3D Rect() {
        // Closed by repeating the first point, and clockwise seen from above: up the left side,
        // along the top, down the right side and back.
        return {P(0, 0, 0), P(0, 600, 0), P(2000, 600, 0), P(2000, 0, 0), P(0, 0, 0)};
    }
};

// A request with nothing in it counts as success. It is turned away before the call's group is
// added, unlike a drawing that cannot be read, which leaves an empty group behind.
TEST_F(Block3DPathGuards, NothingToBuildAnswersOne) {
    const int d = Drawing();
    const Points3D path = Rect();
    struct Case {
        const char* name;
        int drawing;
        Points3D path;
        bool nullPath;
    };
    const Case cases[] = {
        {"negative drawing", -1, path, false},
        {"empty path", d, {}, false},
        {"no path", d, path, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const POINT3D* none = nullptr;
        // The null path needs its own call, because Along takes a null pointer to mean that the
        // path argument is to be used. The count of 5 makes the missing pointer, not an empty
        // count, the reason to stop.
        const int r = k.nullPath ? orvex::BuildEntry3DAlongPath(s, {.catalog = c(),
                                                                    .drawing = k.drawing,
                                                                    .outline = none,
                                                                    .outlineCount = 5,
                                                                    .colourClass = 5,
                                                                    .texture = -1})
                                 : Along(k.drawing, k.path, 0);
        EXPECT_EQ(r, 1);
        EXPECT_TRUE(Parts().empty());
        EXPECT_TRUE(Groups().empty());
        // A depth of -1 is the state with no block being built. The early returns have to leave it
        // there, since the depth lives outside the store and carries over to the next build.
        EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
    }
}

TEST_F(Block3DPathGuards, StoreWithoutThreeDEntryAnswersZero) {
    SCENE2D* bare = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    ASSERT_NE(bare, nullptr);
    // Create sets up the raw zeroed memory as a 3D store, but NewEntry3D is not called, so there
    // is no entry for the builder to put a group or a part into.
    bare->Create(uint16_t(kStore3D));
    // The drawing and path are both usable here, so the 0 can only come from the store.
    EXPECT_EQ(Along(Drawing(), Rect(), 0, bare), 0);
    EXPECT_EQ(bare->GetEntryNb(), 0);
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
    // Destroy has to come before free: it ends the store's own use of the memory, which free knows
    // nothing about.
    bare->Destroy();
    std::free(bare);
}

TEST_F(Block3DPathGuards, UnreadableProfileBuildsNothingButItsGroup) {
    // Drawing 40 does not exist in the catalogue.
    for (uint32_t flags : {0u, unsigned(kBuildPlane), unsigned(kBuildPlaneOnly)}) {
        SCOPED_TRACE(flags);
        // A new entry per mode, so that the single group read below belongs to this call and not
        // to the previous one.
        ASSERT_EQ(s->NewEntry3D(), 1);
        // The answer is still 1: an unknown drawing is treated as an empty profile, not as a
        // failure, and the call's own group is already in the entry by then.
        EXPECT_EQ(Along(40, Rect(), flags), 1);
        EXPECT_TRUE(Parts().empty());
        const std::vector<PARTGROUP> g = Groups();
        ASSERT_EQ(g.size(), 1u);
        EXPECT_EQ(g[0].drawing, 40);
        EXPECT_EQ(g[0].depth, 0);
        EXPECT_EQ(g[0].firstPart, 0);
        EXPECT_EQ(g[0].partCount, 0);
        EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
    }
}

// Uses up the allowed nesting first, then asks for a build that would otherwise succeed. Being too
// deep is not an error, so the answer is 1 and not even a group is added.
TEST_F(Block3DPathGuards, NestingCutOffBuildsNothing) {
    int entered = 0;
    // Counts only the entries that were granted. The refused attempt that ends the loop must not
    // raise the depth, or the same number of leaves would not bring it back to -1.
    while (SCENE2D_EnterBlock3D())
        ++entered;
    const int depth = SCENE2D_GetBlock3DDepth();
    EXPECT_EQ(Along(Drawing(), Rect(), 0), 1);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), depth) << "the depth is left as it was";
    // The depth belongs to no store, so it has to be wound back here; otherwise the builds in
    // later tests would start at the limit and produce nothing.
    for (int i = 0; i < entered; ++i)
        SCENE2D_LeaveBlock3D();
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

// Lets the heap give out at a later point in each round and checks that nothing leaks and the
// nesting depth returns to rest wherever the build stops. The profile is empty, so no parts are
// expected whether a round fails or succeeds.
TEST_F(Block3DPathGuards, AllocationFailureAnswersZeroAndFreesEverything) {
    const int d = Drawing();
    const Points3D path = Rect();
    // One build first, so that the target's own lists hold their memory before the count.
    ASSERT_EQ(Along(d, path, 0), 1);
    // Every allocation from the first, or after a few, fails.
    for (int skip = 0; skip < 12; ++skip) {
        SCOPED_TRACE(skip);
        // Taken before failures are switched on; the same figure is expected after the call,
        // whichever allocation failed.
        const size_t live = platform::HeapLiveBlocks();
        const size_t groups = Groups().size();
        platform::HeapInjectFailures(skip, -1);
        const int r = Along(d, path, 0);
        // Switched off before the checks, so that they and the next round's preparation run on a
        // working heap.
        platform::HeapClearFailures();
        EXPECT_EQ(platform::HeapLiveBlocks(), live) << "nothing is left allocated";
        EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
        // A failed build may have stopped before or after adding its group, so one more group is
        // allowed but not required. Rounds that let enough allocations through may answer 1
        // instead.
        if (r == 0) {
            EXPECT_LE(Groups().size(), groups + 1);
        }
        EXPECT_TRUE(Parts().empty());
    }
    // The buffers alone: a path too long for the heap's largest block; the target's entry
    // gets nothing, not even the call's group.
    ASSERT_EQ(s->NewEntry3D(), 1);
    // The limit is 65536 bytes. A copy of 6000 points exceeds it as soon as a point takes 11
    // bytes, 6000 x 11 being 66000, so the path buffer fails while small allocations still work.
    platform::HeapSetMaxBlock(SIZE_T(1) << 16);
    const std::vector<POINT3D> huge(6000, P(0, 0, 0));
    const int r = Along(d, huge, 0);
    // Raised again right after the call and before any check, because the limit applies to the
    // heap as a whole and would otherwise follow into later tests.
    platform::HeapSetMaxBlock(SIZE_T(2) * 1024 * 1024 * 1024);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

// ---------------------------------------------------------------------------------------
// Profiles built along paths

using b3d::At;
using b3d::Ratio;

// Fixture whose placement, size, angle and scale are members: a test changes those it needs and
// calls Run, which reads them at that moment. They keep their values between two runs in the same
// test.
class Block3DPathAlong : public Block3DPathGuards {
  protected:
    POINT3D pos_ = P(0, 0, 0);
    POINT3D size_ = P(1000, 600, 40);
    // Run passes only the first angle, the turn in plan; the other two have no effect on the
    // build.
    double angles_[3] = {0, 0, 0};
    // Null means no scale is given. It is a plain pointer, so the value a test points it at must
    // stay alive until Run has returned.
    const double* scale_ = nullptr;

    int Run(int drawing, const Points3D& path, uint32_t flags) {
        return orvex::BuildEntry3DAlongPath(s, {.catalog = c(),
                                                .drawing = drawing,
                                                .position = pos_,
                                                .size = size_,
                                                .a1 = angles_[0],
                                                .outline = path.data(),
                                                .outlineCount = int(path.size()),
                                                .scale = scale_,
                                                .colourClass = 5,
                                                .texture = -1,
                                                .buildFlags = uint32_t(flags)});
    }
    // A rectangle at height h of the block's width and depth (fractions of L and P).
    static std::vector<VPOINT3D> Flat(int zn, int zd, int dz = 0) {
        // Corners run counter-clockwise in plan as fractions of the block, so the same face fits
        // any size. With dz, a fixed offset is added to the height fraction; the sum is an int and
        // is narrowed back to 16 bits, so dz has to stay small.
        std::vector<VPOINT3D> v = {Ratio(0, 1, 0, 1, zn, zd), Ratio(1, 1, 0, 1, zn, zd),
                                   Ratio(1, 1, 1, 1, zn, zd), Ratio(0, 1, 1, 1, zn, zd)};
        for (VPOINT3D& p : v)
            p.axis[2].offset = int16_t(p.axis[2].offset + dz);
        return v;
    }
    // The end face of the block at x = 0 (xn 0) or x = L (xn 1).
    static std::vector<VPOINT3D> End(int xn) {
        return {Ratio(xn, 1, 0, 1, 0, 1), Ratio(xn, 1, 1, 1, 0, 1), Ratio(xn, 1, 1, 1, 1, 1),
                Ratio(xn, 1, 0, 1, 1, 1)};
    }
    // Whether all points of a part's face lie at x.
    bool FaceAtX(int part, int32_t x) const {
        const std::vector<Got> prims = PartPrims(part);
        // Without this, a face with no points would pass as lying at any x and be counted as a
        // cap.
        if (prims.empty() || prims[0].points.empty()) return false;
        for (const POINT3D& p : prims[0].points)
            if (p.x != x) return false;
        return true;
    }
    // The tolerance applies to each axis by itself, not to the distance; 0 asks for an exact
    // match. The position of the point in the list does not matter.
    static bool Has(const Points3D& pts, const POINT3D& q, int tolerance = 0) {
        for (const POINT3D& p : pts)
            if (std::abs(p.x - q.x) <= tolerance && std::abs(p.y - q.y) <= tolerance &&
                std::abs(p.z - q.z) <= tolerance)
                return true;
        return false;
    }
    // A clockwise rectangle [0, 2000] x [0, 600], closed.
    static Points3D Worktop() {
        // Running clockwise puts the left-hand side of the path, where a profile's depth goes,
        // outside the rectangle.
        return {P(0, 0, 0), P(0, 600, 0), P(2000, 600, 0), P(2000, 0, 0), P(0, 0, 0)};
    }
};

// Snap points are repeated along the edge at whole multiples of the block's width, here 1000, and
// not at the start of the edge.
TEST_F(Block3DPathAlong, SnapPointsFillTheEdgeAtEveryWidth) {
    const int d = Drawing("Snap");
    Add(d, Points(primkind::kSnapInnerFace, {Ratio(0, 1, 0, 1, 0, 1)}));
    Add(d, Points(primkind::kSnapOuterFace, {At(0, 30, 0)}));
    struct Case {
        int32_t length;
        std::vector<int32_t> xs; // where the copies lie
    };
    // A length of 2500 holds two whole widths, so copies at 1000 and 2000; 999 holds none; 3000
    // holds exactly three, and the copy falling on the end of the edge counts.
    const Case cases[] = {{2500, {1000, 2000}}, {999, {}}, {3000, {1000, 2000, 3000}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.length);
        ASSERT_EQ(s->NewEntry3D(), 1);
        // Groups count parts over the whole store (builders build into stores of one entry).
        const int32_t before = s->parts.items.count;
        ASSERT_EQ(Run(d, {P(0, 0, 0), P(k.length, 0, 0)}, 0), 1);
        std::vector<int32_t> xs;
        for (int i : PartIndexes()) {
            EXPECT_NE(Part(i).flags & (kPartSnapInner | kPartSnapOuter), 0);
            EXPECT_EQ(Part(i).drawing, d);
            const std::vector<Got> prims = PartPrims(i);
            ASSERT_FALSE(prims.empty());
            xs.push_back(prims[0].points[0].x);
        }
        std::vector<int32_t> expected;
        for (int32_t x : k.xs) {
            // Pushed twice because the drawing has an inner and an outer snap point, both at x 0
            // of the block, so a copy gives two parts at the same place.
            expected.push_back(x);
            expected.push_back(x);
        }
        EXPECT_EQ(xs, expected) << "two snap parts per copy, none at 0";
        // The first group belongs to the call itself and counts no parts in a plain sweep. Parts
        // laid along the edge go to a second group one level deeper, which starts at the same part
        // index because the first is empty.
        const std::vector<PARTGROUP> g = Groups();
        ASSERT_GE(g.size(), 1u);
        EXPECT_EQ(g[0].depth, 0);
        EXPECT_EQ(g[0].partCount, 0);
        EXPECT_EQ(g[0].firstPart, before);
        if (!k.xs.empty()) {
            ASSERT_EQ(g.size(), 2u);
            EXPECT_EQ(g[1].depth, 1);
            EXPECT_EQ(g[1].firstPart, before);
            EXPECT_EQ(g[1].partCount, int(expected.size()));
        }
    }
}

// An end face of the profile would sit inside the body at each joint, so only the ones closing a
// free end are kept. The test checks this for open ends, a closed ring and a plain open path.
TEST_F(Block3DPathAlong, CapsStayOnlyAtTheEndsOfAnOpenPath) {
    const std::vector<VPOINT3D> body = Flat(1, 1);
    struct Order {
        const char* name;
        std::vector<std::vector<VPOINT3D>> faces;
    };
    // The order of the faces in the drawing must not decide which caps survive, so the same three
    // faces are tried in three orders.
    const Order orders[] = {
        {"body start end", {body, End(0), End(1)}},
        {"end body start", {End(1), body, End(0)}},
        {"start end body", {End(0), End(1), body}},
    };
    // Six points, five edges: with open ends the first and last only orient, three are built.
    Points3D line;
    for (int i = 0; i <= 5; ++i)
        line.push_back(P(1000 * i, 0, 0));
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        const int d = Drawing(o.name);
        for (const auto& f : o.faces)
            Add(d, Points(primkind::kFace, f));
        // Open ends: caps at x = 1000 (start of the first built edge) and x = 4000.
        ASSERT_EQ(s->NewEntry3D(), 1);
        // The first edge, 0 to 1000, and the last, 4000 to 5000, are not built. Three bodies
        // remain between 1000 and 4000, plus a cap at either end, which makes the 5 parts expected
        // below.
        ASSERT_EQ(Run(d, line, kBuildOpenEnds), 1);
        std::vector<int> caps;
        for (int i : PartIndexes())
            for (int32_t x = 0; x <= 5000; x += 1000)
                if (FaceAtX(i, x)) caps.push_back(x);
        EXPECT_EQ(caps, (std::vector<int>{1000, 4000}));
        EXPECT_EQ(Parts().size(), 5u);
        std::vector<int> counts;
        for (const PARTGROUP& g : Groups())
            counts.push_back(g.partCount);
        // The call's own group with 0, then the built edges: body and start cap, body alone, body
        // and end cap.
        EXPECT_EQ(counts, (std::vector<int>{0, 2, 1, 2}));

        // A closed path keeps no cap at all; an open one without the flag keeps both ends.
        ASSERT_EQ(s->NewEntry3D(), 1);
        ASSERT_EQ(Run(d, {P(0, 0, 0), P(0, 1000, 0), P(1000, 1000, 0), P(1000, 0, 0), P(0, 0, 0)},
                      0),
                  1);
        // Four edges give four bodies and nothing else, as a ring has no free end.
        EXPECT_EQ(Parts().size(), 4u);
        ASSERT_EQ(s->NewEntry3D(), 1);
        ASSERT_EQ(Run(d, {P(0, 0, 0), P(1000, 0, 0), P(3000, 0, 0)}, 0), 1);
        caps.clear();
        // The inner corner at x 1000 is searched too, to show that no cap is left there. Two
        // bodies and two caps make the 4 parts.
        for (int i : PartIndexes())
            for (int32_t x : {0, 1000, 3000})
                if (FaceAtX(i, x)) caps.push_back(x);
        EXPECT_EQ(caps, (std::vector<int>{0, 3000}));
        EXPECT_EQ(Parts().size(), 4u);
    }
}

// The profile's depth lies to the left of the direction of travel, and neighbouring edges are cut
// on a shared line at the corner, so that they neither overlap nor leave a gap.
TEST_F(Block3DPathAlong, EdgesMeetInMitresAtACorner) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, Flat(0, 1)));
    size_ = P(1000, 100, 40);
    ASSERT_EQ(Run(d, {P(0, 0, 0), P(1000, 0, 0), P(1000, 1000, 0)}, 0), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 2u);
    const Points3D first = PartPrims(parts[0])[0].points;
    const Points3D second = PartPrims(parts[1])[0].points;
    // The first edge's far side runs at y 100 and the second's at x 900; they cross at (900, 100),
    // which both faces must contain along with the corner (1000, 0).
    for (const POINT3D& q : {P(0, 0, 0), P(1000, 0, 0), P(900, 100, 0), P(0, 100, 0)})
        EXPECT_TRUE(Has(first, q)) << q.x << "," << q.y;
    for (const POINT3D& q : {P(1000, 0, 0), P(1000, 1000, 0), P(900, 1000, 0), P(900, 100, 0)})
        EXPECT_TRUE(Has(second, q)) << q.x << "," << q.y;
    const std::vector<PARTGROUP> g = Groups();
    ASSERT_EQ(g.size(), 3u);
    // Group 0 is the call's and is empty, so the two edge groups start at parts 0 and 1.
    EXPECT_EQ(g[1].firstPart, 0);
    EXPECT_EQ(g[2].firstPart, 1);
    EXPECT_EQ(Part(parts[1]).link, 2) << "each edge's parts name their own group";

    // On a closed path the first edge meets the last one.
    ASSERT_EQ(s->NewEntry3D(), 1);
    ASSERT_EQ(Run(d, {P(0, 0, 0), P(0, 1000, 0), P(1000, 1000, 0), P(1000, 0, 0), P(0, 0, 0)}, 0),
              1);
    const std::vector<int> ring = PartIndexes();
    ASSERT_EQ(ring.size(), 4u);
    // On this clockwise ring the left is outside: the first edge's far side is x -100 and the last
    // one's y -100, which meet at (-100, -100). Had the ends been treated as free, that point
    // would be missing.
    EXPECT_TRUE(Has(PartPrims(ring.front())[0].points, P(-100, -100, 0)));
    EXPECT_TRUE(Has(PartPrims(ring.back())[0].points, P(-100, -100, 0)));
}

TEST_F(Block3DPathAlong, PathNotFlatIsBuiltHorizontalAndTurnedBack) {
    const int d = Drawing("Snap");
    Add(d, Points(primkind::kSnapInnerFace, {Ratio(0, 1, 0, 1, 0, 1)}));
    // A slope of 45 degrees, 1414 long: one copy, 1000 along it.
    ASSERT_EQ(Run(d, {P(0, 0, 0), P(1000, 0, 1000)}, 0), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 1u);
    const Points3D pts = PartPrims(parts[0])[0].points;
    ASSERT_EQ(pts.size(), 1u);
    // A distance of 1000 along a 45 degree slope is 1000 / 1.414 = 707 in x and in z. The
    // tolerance of 2 allows for whole-number rounding when the flat result is turned back.
    EXPECT_TRUE(Has(pts, P(707, 0, 707), 2)) << pts[0].x << "," << pts[0].y << "," << pts[0].z;
}

// In this mode the horizontal faces at top and bottom take the shape of the path itself, and only
// the remaining faces are swept along the edges.
TEST_F(Block3DPathAlong, PlaneModeReplacesTopAndBottomByTheOutline) {
    const int d = Drawing("Worktop");
    Add(d, Points(primkind::kFace, Flat(1, 1)));                    // top
    Add(d, Points(primkind::kFace, Flat(0, 1)));                    // bottom
    Add(d, Points(primkind::kFace, b3d::Block3DTest::FrontRect())); // front edge, swept
    // Away from the origin on purpose: the expected faces keep the path's own coordinates, while
    // the decor frames start from this position.
    pos_ = P(100, 200, 0);
    ASSERT_EQ(Run(d, Worktop(), kBuildPlane), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 6u) << "top, bottom and the front along four edges";
    const std::vector<PARTGROUP> g = Groups();
    ASSERT_EQ(g.size(), 5u);
    // The plane parts belong to the call's own group at depth 0; the swept parts follow in one
    // group per edge.
    EXPECT_EQ(g[0].partCount, 2);
    EXPECT_EQ(g[0].depth, 0);
    for (size_t i = 1; i < g.size(); ++i) {
        EXPECT_EQ(g[i].depth, 1);
        EXPECT_EQ(g[i].partCount, 1);
        // Parts 0 and 1 are the planes, so the first edge's group, at index 1, starts at part 2,
        // the next one at 3, and so on.
        EXPECT_EQ(g[i].firstPart, int32_t(i + 1));
    }

    const ENTRY3DPART top = Part(parts[0]), bottom = Part(parts[1]);
    // Both planes carry the path flag, but only the top has the fine flag as well; the bottom is
    // compared against the pair to show that it is absent.
    EXPECT_EQ(top.flags & (kPartFinePlane | kPartPathPlane), kPartFinePlane | kPartPathPlane);
    EXPECT_EQ(bottom.flags & (kPartFinePlane | kPartPathPlane), kPartPathPlane);
    EXPECT_EQ(top.drawing, d);
    EXPECT_EQ(Part(parts[2]).flags & kPartPathPlane, 0) << "swept parts are no plane parts";

    const std::vector<Got> t = PartPrims(parts[0]);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(SamePoints(t[0].points, {P(0, 0, 40), P(0, 600, 40), P(2000, 600, 40),
                                         P(2000, 0, 40), P(0, 0, 40)}));
    EXPECT_EQ(t[1].prim.type, primkind::kDecor) << "a decor frame inserted after the face";
    // The frame is origin, end of the width axis and end of the depth axis. The width is 1000, so
    // x goes from 100 to 1100; the depth is 0 in this mode, so the third point falls back on the
    // origin.
    EXPECT_TRUE(SamePoints(t[1].points, {P(100, 200, 40), P(1100, 200, 40), P(100, 200, 40)}));
    const std::vector<Got> b = PartPrims(parts[1]);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_TRUE(SamePoints(b[0].points, {P(0, 600, 0), P(0, 0, 0), P(2000, 0, 0),
                                         P(2000, 600, 0), P(0, 600, 0)}))
        << "the bottom runs the other way round";
    // Seen from below, the width axis points the other way: 100 - 1000 = -900.
    EXPECT_TRUE(SamePoints(b[1].points, {P(100, 200, 0), P(-900, 200, 0), P(100, 200, 0)}));
    // The front of the first edge stands along it, from (0, 0) up to (0, 600).
    const Points3D front = PartPrims(parts[2])[0].points;
    EXPECT_TRUE(Has(front, P(0, 0, 0)) && Has(front, P(0, 600, 40)));
}

TEST_F(Block3DPathAlong, PlaneModeFlagVariants) {
    const int d = Drawing("Worktop");
    Add(d, Points(primkind::kFace, Flat(1, 1)));
    // The odd coordinates are placeholders: they must be replaced by the block's own frame, so
    // finding any of them in the result would mean the frame was not set.
    b3d::Prim frame = Points(primkind::kDecor, {At(1, 2, 3), At(4, 5, 6), At(7, 8, 9)});
    // Added between the two faces so that it belongs to the top one. The bottom has no decor of
    // its own, and in this mode it must not be given one.
    Add(d, frame);
    Add(d, Points(primkind::kFace, Flat(0, 1)));
    // A counter-clockwise outline is turned clockwise first.
    const Points3D ccw = {P(0, 0, 0), P(2000, 0, 0), P(2000, 600, 0), P(0, 600, 0), P(0, 0, 0)};
    ASSERT_EQ(Run(d, ccw, kBuildPlaneKeep), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 2u) << "nothing left to sweep";
    EXPECT_EQ(Part(parts[0]).flags & kPartPathPlane, 0);
    const std::vector<Got> t = PartPrims(parts[0]);
    ASSERT_EQ(t.size(), 2u) << "the profile's own decor kept, none inserted";
    EXPECT_TRUE(POINT2D::Polygon_IsClockwise(
        PlanOfTest(t[0].points).data(), int(t[0].points.size())));
    // The block lies at the origin, so the frame is (0, 0), 1000 along the width and 600 along the
    // depth, all at the top's height of 40.
    EXPECT_TRUE(SamePoints(t[1].points, {P(0, 0, 40), P(1000, 0, 40), P(0, 600, 40)}))
        << "frames are set under the keeping mode too";
    EXPECT_EQ(PartPrims(parts[1]).size(), 1u);
}

// Here the faces keep their own extent and are clipped by the path, instead of being replaced by
// it, and nothing is swept along the edges.
TEST_F(Block3DPathAlong, PlaneOnlyClipsEveryFaceByTheOutline) {
    const int d = Drawing("Panel");
    Add(d, Points(primkind::kFace, Flat(0, 1)));
    Add(d, Points(primkind::kFace, Flat(0, 1, 100)));
    Add(d, Points(primkind::kFace, Flat(0, 1, 200)));
    // The block now covers x 1500 to 2500 while the outline ends at 2000, so a strip from 1500 to
    // 2000 is left over the full depth of 600.
    pos_ = P(1500, 0, 0);
    ASSERT_EQ(Run(d, Worktop(), kBuildPlaneOnly), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 3u) << "every part kept, nothing swept";
    ASSERT_EQ(Groups().size(), 1u);
    EXPECT_EQ(Groups()[0].partCount, 3);
    // The faces' offsets 0, 100 and 200, plus 40.
    const int32_t heights[] = {40, 140, 240};
    for (int k = 0; k < 3; ++k) {
        const Points3D f = PartPrims(parts[size_t(k)])[0].points;
        EXPECT_EQ(Bounds(f), (std::array<int32_t, 4>{1500, 0, 2000, 600}));
        for (const POINT3D& q : f)
            EXPECT_EQ(+q.z, heights[k]);
    }
    // A profile lying wholly outside leaves its faces without points.
    pos_ = P(5000, 0, 0);
    ASSERT_EQ(s->NewEntry3D(), 1);
    ASSERT_EQ(Run(d, Worktop(), kBuildPlaneOnly), 1);
    // With the block at x 5000 to 6000 nothing overlaps. The parts and their face primitives stay
    // in the entry with empty point lists, whereas CutEntry3DByOutline removes such parts.
    for (int i : PartIndexes())
        EXPECT_TRUE(PartPrims(i)[0].points.empty());
}

// Reaches the path builder through a block drawing that refers to a profile, rather than by a
// direct call.
TEST_F(Block3DPathAlong, ProfileLaidRoundAnOutlineIsClosedAndBuiltAsAPlane) {
    const int profile = Drawing("Profile");
    Add(profile, Points(primkind::kFace, Flat(1, 1)));
    Add(profile, Points(primkind::kFace, Flat(0, 1)));
    const int d = Drawing("Worktop block");
    PRIM3DPARAMS q = Blank(primkind::kProfileAroundOutline);
    q.position = At(0, 0, 0);
    q.dimension = At(1000, 600, 40);
    // The primitive names the profile by its drawing number, so the profile has to be added to the
    // catalogue before the block that uses it.
    q.value = int16_t(profile);
    const std::vector<VPOINT3D> outline = {At(0, 0, 0), At(0, 600, 0), At(2000, 600, 0),
                                           At(2000, 0, 0)};
    // Four corners without a closing point; the builder has to add it, which the checks on the
    // first and last point of the top confirm. The parameters only point into this local vector,
    // so it must outlive their use.
    q.points = outline.data();
    q.pointCount = int32_t(outline.size());
    b3d::Prim p;
    p.kind = primkind::kProfileAroundOutline;
    p.slots = Params(primkind::kProfileAroundOutline, q);
    Add(d, p);
    b3d::Request r;
    r.drawing = d;
    ASSERT_EQ(Build(r), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_GE(parts.size(), 2u);
    const Points3D top = PartPrims(parts[0])[0].points;
    ASSERT_GE(top.size(), 5u);
    EXPECT_EQ(top.front().x, top.back().x);
    EXPECT_EQ(top.front().y, top.back().y);
    EXPECT_EQ(Bounds(top), (std::array<int32_t, 4>{0, 0, 2000, 600}));
}

TEST_F(Block3DPathAlong, ScaledProfileKeepsItsPlanLength) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, Flat(0, 1)));
    const double half = 0.5;
    scale_ = &half;
    size_ = P(1000, 100, 40);
    // The path length is divided by the scale before building, 2000 / 0.5 = 4000, and comes back
    // to 2000 when scaled. The depth is scaled just once, 100 x 0.5 = 50, hence the bounds below.
    ASSERT_EQ(Run(d, {P(0, 0, 0), P(2000, 0, 0)}, 0), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 1u);
    const Points3D f = PartPrims(parts[0])[0].points;
    EXPECT_EQ(Bounds(f), (std::array<int32_t, 4>{0, 0, 2000, 50}))
        << "built 4000 long at half scale";
}

TEST_F(Block3DPathAlong, ArcsAreLaidAsSmoothSegmentsOfOneGroup) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, Flat(0, 1)));
    size_ = P(1000, 100, 40);
    // A half circle of radius 500 through its control point (500, 500).
    POINT3D control = P(500, 500, 0);
    // The property is what makes the middle point a control point of an arc; without it the path
    // would be two straight edges.
    control.SetProps(kPoint3DArcControl);
    ASSERT_EQ(Run(d, {P(0, 0, 0), control, P(1000, 0, 0)}, 0), 1);
    const std::vector<int> parts = PartIndexes();
    // A half circle takes half of the 64 segments. The first starts the edge and stays unmarked;
    // the others are marked smooth because they continue the one before.
    ASSERT_EQ(parts.size(), 32u) << "64 segments to a full circle";
    EXPECT_EQ(Part(parts[0]).flags & kPartSmooth, 0);
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_EQ(Part(parts[i]).flags & kPartSmooth, kPartSmooth);
    const std::vector<PARTGROUP> g = Groups();
    ASSERT_EQ(g.size(), 2u) << "the arc's segments join the group of the edge before them";
    EXPECT_EQ(g[1].partCount, 32);
    // The segments follow the circle, the profile's depth on their left: outside it.
    for (int i : parts) {
        const Points3D face = PartPrims(i)[0].points;
        for (const POINT3D& q : face) {
            // Distance from the arc's centre (500, 0). The near side lies at 500 and the far side,
            // one depth of 100 further out, at about 600; the limits leave room for rounding and
            // for the mitres between segments.
            const double r = std::hypot(q.x - 500.0, double(q.y));
            EXPECT_GE(r, 499.0);
            EXPECT_LE(r, 602.0);
        }
    }
}

// A face outline that starts on a reflex corner is turned round to start on a convex one. The
// shape and the closing point stay as they are, so both faces still hold 7 points for 6 corners.
TEST_F(Block3DPathAlong, ConcaveOutlineStartsOnAConvexCorner) {
    const int d = Drawing("Worktop");
    Add(d, Points(primkind::kFace, Flat(1, 1)));
    Add(d, Points(primkind::kFace, Flat(0, 1)));
    // A clockwise L starting on its inner (reflex) corner.
    const Points3D ell = {P(500, 500, 0), P(1000, 500, 0), P(1000, 0, 0), P(0, 0, 0),
                          P(0, 1000, 0),  P(500, 1000, 0), P(500, 500, 0)};
    ASSERT_EQ(Run(d, ell, kBuildPlane), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 2u);
    for (int i : parts)
        EXPECT_EQ(Part(i).flags & kPartHoles, kPartHoles) << "a concave outline";
    const Points3D top = PartPrims(parts[0])[0].points;
    const Points3D bottom = PartPrims(parts[1])[0].points;
    ASSERT_EQ(top.size(), 7u);
    ASSERT_EQ(bottom.size(), 7u);
    // The ring now starts one step earlier, at the corner before (500, 500).
    EXPECT_EQ(top.front().x, 500);
    EXPECT_EQ(top.front().y, 1000) << "turned by one vertex";
    EXPECT_EQ(top.back().x, top.front().x);
    EXPECT_EQ(top.back().y, top.front().y);
    EXPECT_TRUE(POINT2D::Polygon_IsClockwise(PlanOfTest(top).data(), 7));
    EXPECT_FALSE(POINT2D::Polygon_IsClockwise(PlanOfTest(bottom).data(), 7));
    // The bottom runs in reverse, where the corner before (500, 500) is (1000, 500), so it too
    // starts on a convex corner.
    EXPECT_EQ(bottom.front().x, 1000);
    EXPECT_EQ(bottom.front().y, 500);
}

// Faces drawn at a negative y move the outline by that distance on all four sides; at y 0 or in
// front of it the outline is used as it is.
TEST_F(Block3DPathAlong, FacesBehindTheOutlineAreOffsetByTheirDepth) {
    struct Case {
        int dy;       // y of the profile's faces
        int32_t grow; // how far each side of the outline moves, either way
    };
    for (const Case& k : {Case{-30, 30}, Case{0, 0}, Case{20, 0}}) {
        SCOPED_TRACE(k.dy);
        const int d = Drawing();
        std::vector<VPOINT3D> top = Flat(1, 1), bottom = Flat(0, 1);
        // Top and bottom get the same offset in the depth axis, replacing whatever Flat put there,
        // so both planes must come out with the same size.
        for (auto* f : {&top, &bottom})
            for (VPOINT3D& v : *f)
                v.axis[1].offset = int16_t(k.dy);
        Add(d, Points(primkind::kFace, top));
        Add(d, Points(primkind::kFace, bottom));
        ASSERT_EQ(s->NewEntry3D(), 1);
        ASSERT_EQ(Run(d, Worktop(), kBuildPlane | kBuildPlaneKeep), 1);
        const std::vector<int> parts = PartIndexes();
        ASSERT_EQ(parts.size(), 2u);
        for (int i : parts) {
            const std::array<int32_t, 4> b = Bounds(PartPrims(i)[0].points);
            // Measured outwards, so a side that moves out gives a positive number: a left bound of
            // -30 gives 30, and so does a right bound of 2030. Only equal movement on all sides is
            // required, in or out.
            const int32_t dx0 = 0 - b[0], dy0 = 0 - b[1], dx1 = b[2] - 2000, dy1 = b[3] - 600;
            EXPECT_EQ(std::abs(dx0), k.grow);
            EXPECT_EQ(dx0, dy0);
            EXPECT_EQ(dx0, dx1);
            EXPECT_EQ(dx0, dy1);
        }
    }
}

TEST_F(Block3DPathAlong, DecorFramesTurnWithTheLayingAngle) {
    const int d = Drawing("Worktop");
    Add(d, Points(primkind::kFace, Flat(1, 1)));
    Add(d, Points(primkind::kFace, Flat(0, 1)));
    pos_ = P(100, 200, 0);
    // A quarter turn in radians: the block's width now runs along +y and its depth along -x.
    angles_[0] = geom::kPi / 2;
    ASSERT_EQ(Run(d, Worktop(), kBuildPlaneOnly), 1);
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 2u);
    // Depth P = 600 is kept outside the worktop mode.
    EXPECT_TRUE(SamePoints(PartPrims(parts[0])[1].points,
                           {P(100, 200, 40), P(100, 1200, 40), P(-500, 200, 40)}));
    // For the bottom both axes point the opposite way: y 200 - 1000 = -800 and x 100 + 600 = 700.
    EXPECT_TRUE(SamePoints(PartPrims(parts[1])[1].points,
                           {P(100, 200, 0), P(100, -800, 0), P(700, 200, 0)}));
}

} // namespace
