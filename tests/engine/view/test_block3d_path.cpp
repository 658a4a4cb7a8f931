// Profiles laid along paths and 3D entries cut by an outline.
#include "tests/engine/view/block3d_fixture.h"

#include "platform/kernel/heap.h"

#include <algorithm>

namespace {

using b3d::Got;
using e3d::P;
using e3d::Points3D;

// The square [0, 1000] x [0, 1000] at height 100, a horizontal face.
Points3D Square() {
    // Checks two operations on 3D entries: cutting their faces by a plan outline, and laying a
    // profile along a path. For a cut, a test puts a group on the last entry, adds parts that may
    // be linked to it, cuts, and reads back the pieces and the group's part count; snapshots show
    // when an entry must stay unchanged. The path tests cover the builder's guards: nothing to
    // build, no 3D entry, an unreadable drawing, exhausted nesting and failed allocations. Each of
    // them also checks that the nesting depth ends where it was before the build.
    return {P(0, 0, 100), P(1000, 0, 100), P(1000, 1000, 100), P(0, 1000, 100)};
}
// A plan outline at height 0.
Points3D Outline(std::initializer_list<std::pair<int, int>> xy) {
    Points3D out;
    for (const auto& v : xy)
        out.push_back(P(v.first, v.second, 0));
    return out;
}

// AddGroup and AddPart work on the last 3D entry, so a test must finish one entry before it calls
// NewEntry3D for the next. The group has to come before the parts that link to it.
class Block3DPathTest : public b3d::Block3DTest {
  protected:
    // A part group on the last 3D entry.
    void AddGroup(int16_t drawing, int32_t firstPart, int16_t count) {
        // The count is stored as given and not worked out from parts added later, so a test must
        // pass the number it is going to add. The cut then only adjusts this number.
        const PARTGROUP g{drawing, 0, firstPart, count, 0};
        ASSERT_EQ(s->partGroups.AddItemInCluster(&g, s->GetEntry3DNb() - 1), 1);
    }
    // A part holding these primitives (the first one its face), linked to the last group
    // when asked; its store entry.
    int AddPart(const std::vector<std::pair<DRAWPRIM, Points3D>>& prims, int link,
                int32_t flags = 0) {
        ENTRY3DPART part = e3d::NewPart(flags);
        // The part goes in before its primitives, because AddLastEntryPrimitive3D names no target
        // and adds to the last entry.
        EXPECT_EQ(s->AddEntry3DPart(&part, link), 1);
        for (const auto& p : prims)
            EXPECT_EQ(s->AddLastEntryPrimitive3D(&p.first, p.second.data(), int(p.second.size())),
                      1);
        return s->GetEntryNb() - 1;
    }
    static DRAWPRIM Prim(uint8_t type) { return e3d::FacePrimitive(RGB(10, 20, 30), type); }

    // Everything a 3D entry holds: its parts with their primitives, and its groups.
    struct Snapshot {
        // Flags and primitives run in parallel, one element for each part in the order of
        // PartIndexes.
        std::vector<int32_t> flags;
        std::vector<std::vector<Got>> prims;
        std::vector<PARTGROUP> groups;
    };
    Snapshot Take(int rank = -1) const {
        Snapshot out;
        for (int i : PartIndexes(rank)) {
            out.flags.push_back(Part(i).flags);
            out.prims.push_back(PartPrims(i));
        }
        out.groups = Groups(rank);
        return out;
    }
    // The sizes are asserted before the elements are compared, so that no index runs past the
    // shorter list. A failed assertion leaves only this function, and the calling test goes on. Of
    // the groups, only their number and part counts are compared.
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
            EXPECT_EQ(a.groups[i].partCount, b.groups[i].partCount);
    }
    // Compares the coordinates only; the flags of the points are left out.
    static bool SamePoints(const Points3D& a, const Points3D& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
        return true;
    }
    // The plan bounds of a table of points.
    static std::array<int32_t, 4> Bounds(const Points3D& pts) {
        // The limits start inside out, so the first point sets all four. An empty table would
        // leave them that way.
        std::array<int32_t, 4> b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (const POINT3D& p : pts) {
            b[0] = std::min(b[0], p.x);
            b[1] = std::min(b[1], p.y);
            b[2] = std::max(b[2], p.x);
            b[3] = std::max(b[3], p.y);
        }
        return b;
    }
};

// ---------------------------------------------------------------------------------------
// Cut by an outline

class Block3DPathCut : public Block3DPathTest {};

// The cut works in plan: the outline lies at height 0, yet the pieces keep the face's height of
// 100. Each case gets a new entry, so the results of one do not mix with the next.
TEST_F(Block3DPathCut, FacesCutIntoPiecesCountedInTheirGroup) {
    struct Case {
        const char* name;
        Points3D outline;
        std::vector<std::array<int32_t, 4>> pieces; // plan bounds of each resulting part
    };
    // The outline that splits has two arms, x from -100 to 300 and from 700 to 1100, joined only
    // above y = 1100. The square ends at y = 1000, so the joint misses it and two separate pieces
    // remain, 0 to 300 and 700 to 1000.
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
        AddGroup(7, 0, 1);
        AddPart({{Prim(0), Square()}}, 1);
        s->CutEntry3DByOutline(rank, c.outline.data(), int(c.outline.size()));

        const std::vector<ENTRY3DPART> parts = Parts(rank);
        ASSERT_EQ(parts.size(), c.pieces.size());
        std::vector<std::array<int32_t, 4>> got;
        for (int i : PartIndexes(rank)) {
            const std::vector<Got> prims = PartPrims(i);
            ASSERT_EQ(prims.size(), 1u);
            EXPECT_EQ(prims[0].prim.type, 0);
            for (const POINT3D& p : prims[0].points)
                EXPECT_EQ(p.z, 100);
            got.push_back(Bounds(prims[0].points));
            EXPECT_EQ(Part(i).link, 0);
        }
        // The order of the pieces is not part of the check. Sorting puts the smallest x first, as
        // in the expected lists.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.pieces);
        // The group stays even when its last part is gone: the outline that misses leaves no
        // parts, but still one group with a count of 0.
        const std::vector<PARTGROUP> groups = Groups(rank);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(groups[0].partCount, int(c.pieces.size())) << "one part becomes n parts";
        EXPECT_EQ(groups[0].drawing, 7);
    }
}

// Of five primitives only the face and the one of type 42 come through. Types 2 and 1, which stand
// before it, and type 17, which follows it, are dropped.
TEST_F(Block3DPathCut, KeepsFaceAndFirstDecorDropsTheRest) {
    AddGroup(1, 0, 1);
    // Four points are given on purpose: the copy in the result keeps just the first three, so (3,
    // 4, 0) must be gone.
    const Points3D decor = {P(0, 0, 100), P(10, 0, 100), P(0, 10, 100), P(3, 4, 0)};
    AddPart({{Prim(0), Square()},
             {Prim(2), {P(100, 100, 100), P(200, 100, 100), P(200, 200, 100)}},
             {Prim(1), {P(0, 0, 100), P(500, 500, 100)}},
             {Prim(42), decor},
             {Prim(17), {P(1, 1, 1), P(2, 2, 2), P(3, 3, 3)}}},
            1, kPartFaceHoles);
    const Points3D cut = Outline({{-100, -100}, {500, -100}, {500, 1100}, {-100, 1100}});
    s->CutEntry3DByOutline(0, cut.data(), int(cut.size()));
    const std::vector<int> parts = PartIndexes();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Part(parts[0]).flags & kPartFaceHoles, kPartFaceHoles) << "the part record is copied";
    const std::vector<Got> prims = PartPrims(parts[0]);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].prim.type, 0);
    EXPECT_EQ(Bounds(prims[0].points), (std::array<int32_t, 4>{0, 0, 500, 1000}));
    EXPECT_EQ(prims[1].prim.type, 42);
    EXPECT_TRUE(SamePoints(prims[1].points, Points3D(decor.begin(), decor.begin() + 3)));
}

// The flag is set anew from the shape of each resulting ring and not carried over. The first part
// has it and must lose it to a convex cut; the part in entry 1 lacks it and must gain it from a
// concave one.
TEST_F(Block3DPathCut, ConcaveFlagFollowsEachRing) {
    AddGroup(1, 0, 2);
    AddPart({{Prim(0), Square()}}, 1, kPartHoles);
    AddPart({{Prim(0), Square()}}, 1);
    // Half of the square, convex; an L, concave.
    const Points3D half = Outline({{-100, -100}, {500, -100}, {500, 1100}, {-100, 1100}});
    // The outline turns inward at (500, 500), inside the square, so the cut leaves a single ring
    // with that inward corner.
    const Points3D ell = Outline(
        {{-100, -100}, {1100, -100}, {1100, 500}, {500, 500}, {500, 1100}, {-100, 1100}});
    ASSERT_EQ(s->NewEntry3D(), 1);
    AddGroup(1, 0, 1);
    AddPart({{Prim(0), Square()}}, 1);

    // Entry 0 is cut while entry 1 already stands behind it in the store, so the cut must also
    // work on an entry that is not the last.
    s->CutEntry3DByOutline(0, half.data(), int(half.size()));
    for (int i : PartIndexes(0))
        EXPECT_EQ(Part(i).flags & kPartHoles, 0) << "a convex ring clears the flag";
    s->CutEntry3DByOutline(1, ell.data(), int(ell.size()));
    const std::vector<int> parts = PartIndexes(1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(Part(parts[0]).flags & kPartHoles, kPartHoles);
}

TEST_F(Block3DPathCut, UnlinkedAndPointlessPartsAndOtherEntries) {
    // Entry 0 stays as it is while entry 1 is cut.
    AddGroup(1, 0, 1);
    AddPart({{Prim(0), Square()}}, 1);
    // Taken before entry 1 exists, so the comparison at the end covers both adding that entry and
    // cutting it.
    const Snapshot before0 = Take(0);
    ASSERT_EQ(s->NewEntry3D(), 1);
    AddGroup(2, 0, 3);
    AddPart({{Prim(0), Square()}}, 0); // no link: no group counts it
    AddPart({{Prim(0), {P(5, 5, 100)}}}, 1); // a face of one point goes
    AddPart({{Prim(0), Square()}}, 1);
    const Points3D split = Outline({{-100, -100}, {300, -100}, {300, 1100}, {700, 1100},
                                    {700, -100}, {1100, -100}, {1100, 1200}, {-100, 1200}});
    s->CutEntry3DByOutline(1, split.data(), int(split.size()));
    // Two pieces come from the unlinked square, none from the single point and two from the linked
    // square. The group's count goes from 3 to 4 for the linked square alone.
    EXPECT_EQ(Parts(1).size(), 4u);
    // The linked square gave one more part; the point-face's part is dropped without counting.
    EXPECT_EQ(Groups(1)[0].partCount, 4);
    ExpectSame(before0, Take(0));
}

TEST_F(Block3DPathCut, BadRequestsLeaveTheEntry) {
    AddGroup(1, 0, 1);
    AddPart({{Prim(0), Square()}}, 1);
    const Snapshot before = Take();
    // This outline lies wholly outside the square, so a request that was carried out by mistake
    // would remove the part and show in the comparison.
    const Points3D miss = Outline({{2000, 2000}, {3000, 2000}, {3000, 3000}});
    struct Case {
        const char* name;
        int rank;
        const POINT3D* outline;
        int count;
    };
    // An outline needs at least three points, and rank 0 is the only entry here, so both -1 and 1
    // are out of range.
    const Case cases[] = {
        {"no outline", 0, nullptr, 3},
        {"two points", 0, miss.data(), 2},
        {"negative count", 0, miss.data(), -1},
        {"rank below", -1, miss.data(), 3},
        {"rank beyond", 1, miss.data(), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->CutEntry3DByOutline(c.rank, c.outline, c.count);
        ExpectSame(before, Take());
    }
}

// ---------------------------------------------------------------------------------------
// The path builder's guards

class Block3DPathGuards : public Block3DPathTest {
  protected:
    // Runs the builder with a fixed position, size and angles, so that a test varies only the
    // drawing, the path, the flags and the store built into.
    int Along(int drawing, const Points3D& path, uint32_t flags, SCENE2D* into = nullptr,
              const POINT3D* pathPointer = nullptr) {
        const POINT3D pos = P(0, 0, 0), size = P(1000, 600, 40);
        const double angles[3] = {0, 0, 0};
        return (into ? into : s)
            ->BuildEntry3DAlongPath(c(), 0, drawing, &pos, &size, angles,
                                    pathPointer ? pathPointer : path.data(), int(path.size()),
                                    nullptr, nullptr, 5, -1, 0, nullptr, flags);
    }
    // A closed path of 600 by 2000; the fifth point repeats the first.
    static Points3D Rect() {
        return {P(0, 0, 0), P(0, 600, 0), P(2000, 600, 0), P(2000, 0, 0), P(0, 0, 0)};
    }
};

// An answer of 1 means that nothing failed, even though nothing was built. These requests end
// before the builder adds a group, unlike an unreadable drawing, which leaves an empty one.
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
        // The null path comes with a count of 5 and with null position, size and angles, so the
        // builder must answer before it reads through any of them.
        const int r = k.nullPath ? s->BuildEntry3DAlongPath(c(), 0, k.drawing, nullptr, nullptr,
                                                            nullptr, none, 5, nullptr, nullptr, 5,
                                                            -1, 0, nullptr, 0)
                                 : Along(k.drawing, k.path, 0);
        EXPECT_EQ(r, 1);
        EXPECT_TRUE(Parts().empty());
        EXPECT_TRUE(Groups().empty());
        EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
    }
}

TEST_F(Block3DPathGuards, StoreWithoutThreeDEntryAnswersZero) {
    // The store is made in zeroed memory without a constructor, so Create must come before any
    // use. Destroy must come before free, while the record that refers to the lists still exists.
    SCENE2D* bare = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    ASSERT_NE(bare, nullptr);
    bare->Create(uint16_t(kStore3D));
    // The drawing and the path are usable here, so the missing 3D entry is the reason for the 0.
    EXPECT_EQ(Along(Drawing(), Rect(), 0, bare), 0);
    EXPECT_EQ(bare->GetEntryNb(), 0);
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
    bare->Destroy();
    std::free(bare);
}

TEST_F(Block3DPathGuards, UnreadableProfileBuildsNothingButItsGroup) {
    // Drawing 40 does not exist in the catalogue.
    for (uint32_t flags : {0u, unsigned(kBuildPlane), unsigned(kBuildPlaneOnly)}) {
        SCOPED_TRACE(flags);
        // A new entry for each flag value, so that the group counted below comes from this build
        // alone.
        ASSERT_EQ(s->NewEntry3D(), 1);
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

TEST_F(Block3DPathGuards, NestingCutOffBuildsNothing) {
    int entered = 0;
    // Enters until the limit refuses, which leaves no level for the builder. The refused call is
    // not counted, so the number of leaves below matches the levels really taken.
    while (SCENE2D_EnterBlock3D())
        ++entered;
    const int depth = SCENE2D_GetBlock3DDepth();
    // Reaching the nesting limit is not an error: the answer is 1, with no group added.
    EXPECT_EQ(Along(Drawing(), Rect(), 0), 1);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), depth) << "the depth is left as it was";
    // The depth is not held by a store but shared, so levels left open here would cut off builds
    // in later tests.
    for (int i = 0; i < entered; ++i)
        SCENE2D_LeaveBlock3D();
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

TEST_F(Block3DPathGuards, AllocationFailureAnswersZeroAndFreesEverything) {
    const int d = Drawing();
    const Points3D path = Rect();
    // One build first, so that the target's own lists hold their memory before the count.
    ASSERT_EQ(Along(d, path, 0), 1);
    // Every allocation from the first, or after a few, fails.
    for (int skip = 0; skip < 12; ++skip) {
        SCOPED_TRACE(skip);
        // The count of live blocks is taken just before the build, so that any buffer kept after a
        // failure shows as a difference.
        const size_t live = platform::HeapLiveBlocks();
        const size_t groups = Groups().size();
        platform::HeapInjectFailures(skip, -1);
        const int r = Along(d, path, 0);
        // Cleared before the checks, so that the failures hit the build alone.
        platform::HeapClearFailures();
        EXPECT_EQ(platform::HeapLiveBlocks(), live) << "nothing is left allocated";
        EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
        // With enough allocations let through, the build may succeed, so the answer is not fixed
        // for each step. A failed build may already have added its own group, but no more than
        // that one.
        if (r == 0) {
            EXPECT_LE(Groups().size(), groups + 1);
        }
        // The drawing holds no primitives, so there are no parts whether the build succeeds or
        // fails.
        EXPECT_TRUE(Parts().empty());
    }
    // The buffers alone: a path too long for the heap's largest block; the target's entry
    // gets nothing, not even the call's group.
    ASSERT_EQ(s->NewEntry3D(), 1);
    // The limit is 65536 bytes, which leaves less than 11 bytes for each of the 6000 points below.
    platform::HeapSetMaxBlock(SIZE_T(1) << 16);
    const std::vector<POINT3D> huge(6000, P(0, 0, 0));
    const int r = Along(d, huge, 0);
    // The limit applies to the whole heap, so it is raised again right after the call.
    platform::HeapSetMaxBlock(SIZE_T(2) * 1024 * 1024 * 1024);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

} // namespace
