// Keeping the lists of the 3D store in step: 3D entries and their parts added, inserted,
// emptied, removed, replaced and moved, and the state and colours set over their parts.
//
// Most cases work on tagged stores: part k of 3D entry t carries drawing rank 10 t + k, its
// state's grey byte holds the same tag, and every 3D point (and projected point) of its
// primitives starts with it, so that after any change each list can be checked to still
// describe the same parts in the same order.
#include "tests/engine/model/view/entry3d_fixture.h"

#include "engine/geometry/primitive.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/store_releases.h"
#include "platform/kernel/heap.h"

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace e3d;

// The flags of a builder's scratch 3D store (no renderer records).
constexpr uint16_t kScratchFlags = uint16_t(kStore3D);

// A 3D store of its own (for targets and for comparisons), destroyed with the holder.
struct OwnedStore {
    SCENE2D* s;
    // The struct comes zeroed from calloc and no C++ constructor runs, so Create has to set up the
    // lists before anything else is called. With the default flags the store has interactivity and
    // so renderer records; with kScratchFlags UseInteractivity gives null, which Records reports
    // as -1.
    explicit OwnedStore(uint16_t flags = uint16_t(kStore3D | kStoreInteractivity)) {
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(flags);
        s->unitFactor = 1.0;
    }
    // Destroy has to run while the struct is still there, as the lists hang from it. The memory
    // came from calloc, so it goes back with free and not with delete.
    ~OwnedStore() {
        s->Destroy();
        std::free(s);
    }
    // A copy would hold the same pointer, and the second destructor would destroy and free the
    // store again.
    OwnedStore(const OwnedStore&) = delete;
    OwnedStore& operator=(const OwnedStore&) = delete;
};

// Answers -1 for a store without interactivity, so that it can't be confused with a store whose
// record list is empty (0).
int Records(const SCENE2D* st) {
    const INTERACTIVITY* r = st->UseInteractivity();
    return r ? int(r->records.count) : -1;
}

// Returns a copy made with memcpy, so the value stays as it was when the list later moves or
// changes. The store must have interactivity and k must lie within the records, as neither is
// checked.
RENDERREC Record(const SCENE2D* st, int k) {
    RENDERREC r;
    std::memcpy(&r, st->UseInteractivity()->records.UseItem(k), sizeof r);
    return r;
}

// The store's lists and its renderer records, to show that an operation changed nothing.
std::vector<std::string> Snap(const SCENE2D* st) {
    std::vector<std::string> out = StoreSnapshot(st);
    // A store without interactivity gets no extra string, so snapshots are comparable only between
    // stores of the same kind. The records go in as raw bytes behind their count, which makes a
    // change in a single byte show up. A list without memory gives a null pointer and just the
    // count.
    if (const INTERACTIVITY* r = st->UseInteractivity()) {
        const char* p = static_cast<const char*>(r->records.UseItems());
        out.push_back(std::to_string(r->records.count) + ":" +
                      (p ? std::string(p, size_t(r->records.count) * sizeof(RENDERREC)) : ""));
    }
    return out;
}

// Appends a 3D entry of `parts` parts, each with `prims` face primitives of three 3D points,
// and its one part group {tag, depth 0, first part 0, parts, options}.
void AddTagged(SCENE2D* st, int tag, int parts, int prims = 1, int16_t options = 0) {
    // The helpers called below append to the last 3D entry, so tagged entries have to be built one
    // after another, each one finished before the next is begun.
    ASSERT_EQ(st->NewEntry3D(), 1);
    const int e = st->GetEntry3DNb() - 1;
    const PARTGROUP g{int16_t(tag), 0, 0, int16_t(parts), options};
    ASSERT_EQ(st->partGroups.AddItemInCluster(&g, e), 1);
    for (int k = 0; k < parts; ++k) {
        // Tag 3 with three parts gives 30, 31 and 32. The scheme needs fewer than ten parts per
        // entry, or two entries would share a tag, and ids below 256, because the state keeps the
        // tag in one grey byte.
        const int16_t id = int16_t(10 * tag + k);
        ENTRY3DPART part = NewPart();
        part.drawing = id;
        ASSERT_EQ(st->AddEntry3DPart(&part, 0), 1);
        // The part just added is the last entry of the store, so its state is the one at
        // GetEntryNb() - 1. Copies come without their states, which is why ExpectInStep can be
        // told to leave the grey byte out.
        st->SetEntriesStateAndColor(st->GetEntryNb() - 1, 1, 0, uint8_t(id), 0, 0);
        for (int m = 0; m < prims; ++m) {
            const DRAWPRIM d = FacePrimitive(RGB(10, 20, 30));
            // x is the part's tag, y the primitive within the part and z the point within the
            // primitive. Part 31's second primitive therefore has the points (31,1,0), (31,1,1)
            // and (31,1,2).
            const POINT3D pts[3] = {P(id, m, 0), P(id, m, 1), P(id, m, 2)};
            ASSERT_EQ(st->AddLastEntryPrimitive3D(&d, pts, 3), 1);
        }
    }
}

// What a projection leaves: every layer-0 primitive from `from` on gets its 2D cluster (the x
// and y of its 3D points), after those it has.
void Project(SCENE2D* st, int upTo = -1) {
    // upTo counts primitives over the whole store, not per entry. After Fill, upTo 5 covers the
    // four primitives of the first entry and one of the third; a negative value takes them all.
    const int end = upTo < 0 ? int(st->layer0.items.count) : upTo;
    // Starts at the number of 2D clusters already there, so a second call goes on where the first
    // stopped. The projected clusters thus stay a leading run of the primitives, without gaps.
    for (int i = st->points0.clusters.count; i < end; ++i) {
        int32_t n = 0;
        const auto* p3 = static_cast<const POINT3D*>(st->points3D0.UseCluster(i, &n));
        std::vector<POINT2D> p2;
        for (int j = 0; j < n; ++j)
            p2.push_back(POINT2D{p3[j].x, p3[j].y});
        ASSERT_EQ(st->points0.AddCluster(p2.data(), int(p2.size())), 1);
    }
}

// The drawing ranks of the parts, 3D entry by 3D entry.
std::vector<std::vector<int>> Tags(const SCENE2D* st) {
    std::vector<std::vector<int>> out;
    // An entry without parts still gets its own empty list, so the expected values show the number
    // and position of the entries as well as their parts.
    for (int e = 0; e < st->GetEntry3DNb(); ++e) {
        int32_t n = 0;
        const auto* p = static_cast<const ENTRY3DPART*>(st->parts.UseCluster(e, &n));
        out.emplace_back();
        for (int k = 0; k < n; ++k)
            out.back().push_back(p[k].drawing);
    }
    return out;
}

// Every list still describes the parts in order: one state, one layer-0 and one layer-1
// cluster per part, one renderer record per 3D entry, one 3D point cluster per primitive and
// projected clusters for a leading run of them (zero until projected again), each holding its
// part's tag. Copied parts come without their states: `states` false leaves those out.
void ExpectInStep(const SCENE2D* st, bool states = true) {
    // The unary plus hands the macro a value in place of a reference to the field, and widens
    // small integers to int so that a failure prints them as numbers.
    EXPECT_EQ(+st->partGroups.clusters.count, +st->parts.clusters.count);
    if (st->UseInteractivity()) {
        EXPECT_EQ(Records(st), +st->parts.clusters.count);
    }
    const int parts = st->parts.items.count;
    EXPECT_EQ(st->GetEntryNb(), parts);
    EXPECT_EQ(+st->layer0.clusters.count, parts);
    EXPECT_EQ(+st->layer1.clusters.count, parts);
    EXPECT_EQ(+st->points3D0.clusters.count, +st->layer0.items.count);
    // Fewer 2D clusters than primitives is allowed, as entries may have been built since the last
    // projection. More would mean that points were left behind by a removal.
    EXPECT_LE(+st->points0.clusters.count, +st->layer0.items.count);
    // The second bound keeps the loop from reading past the entries when the counts compared above
    // already differ, so that a broken store gives failures and not a crash.
    for (int k = 0; k < parts && k < st->GetEntryNb(); ++k) {
        const auto* part = static_cast<const ENTRY3DPART*>(st->parts.items.UseItem(k));
        const int tag = part->drawing;
        if (states) {
            EXPECT_EQ(static_cast<const ENTRYSTATE*>(st->states.UseItem(k))->grey, uint8_t(tag))
                << "state of part " << k;
        }
        int32_t first = 0, count = 0;
        // The cluster index is read directly because the loop needs the primitives' positions in
        // the whole layer: the 3D point clusters run parallel to those positions, not to a
        // primitive's place within its part.
        const auto* d = static_cast<const INDEX*>(st->layer0.clusters.UseItems());
        first = d[k].first;
        count = d[k].count;
        for (int i = first; i < first + count; ++i) {
            int32_t n = 0;
            const auto* p3 = static_cast<const POINT3D*>(st->points3D0.UseCluster(i, &n));
            // Stops the check here, since the next line reads the first point and a missing or
            // empty cluster has none.
            ASSERT_GT(n, 0);
            EXPECT_EQ(+p3[0].x, tag) << "3D points of primitive " << i;
            if (i < st->points0.clusters.count) {
                const auto* p2 = static_cast<const POINT2D*>(st->points0.UseCluster(i, &n));
                // Clusters that are empty or hold zeros belong to primitives waiting to be
                // projected and are passed over. The tags in these tests are not zero, so a point
                // that was really projected can't be taken for one of them.
                if (n > 0 && (p2[0].x != 0 || p2[0].y != 0)) {
                    EXPECT_EQ(+p2[0].x, tag) << "2D points of primitive " << i;
                }
            }
        }
    }
}

class Entry3DStore : public Store3DTest {
  protected:
    // Three 3D entries of 2, 0 and 3 parts, two primitives each, with tags 1, 2, 3.
    void Fill(SCENE2D* st) {
        // The result is five parts and ten primitives: parts 0 and 1 with primitives 0 to 3 for
        // the first entry, nothing for the second, parts 2 to 4 with primitives 4 to 9 for the
        // third. The entry without parts in the middle catches code that takes the first part of
        // an entry to be a valid one. Many numbers expected below rest on this layout.
        AddTagged(st, 1, 2, 2);
        AddTagged(st, 2, 0);
        AddTagged(st, 3, 3, 2);
    }
    // Calls op with each allocation failing in turn, until it succeeds: every failure must
    // answer 0 and leave the store as it was.
    void ExpectAllOrNothing(SCENE2D* st, const std::function<int()>& op, int* failures) {
        *failures = 0;
        // With skip 0 the first allocation fails, with skip 1 the second, and so on until op has
        // no allocation left to fail. The count handed back is thus the number of failing
        // allocations tried before the success, and 0 if op asked for no memory. The limit of 200
        // ends the loop for an op that keeps answering 0.
        for (int skip = 0; skip < 200; ++skip) {
            // Taken anew in each round and before failures are injected, so the comparison is with
            // the store just as op found it. The store compared is st, which for a copy is the
            // target and not the store that op is called on.
            const auto before = Snap(st);
            const int32_t flags = st->flags;
            platform::HeapInjectFailures(skip, 1);
            const int result = op();
            platform::HeapClearFailures();
            // On return op has been applied exactly once, since the failed tries left nothing
            // behind. Callers rely on this when they check the contents afterwards.
            if (result) return;
            ++*failures;
            EXPECT_EQ(Snap(st), before) << "failure after " << skip << " allocations";
            EXPECT_EQ(+st->flags, flags);
        }
        ADD_FAILURE() << "never succeeded";
    }
};

// ---------------------------------------------------------------------------------------
// Creating and filling

TEST_F(Entry3DStore, APartIsAnEntryOfTheStoreWithItsFacePointsIn3D) {
    AddEntry();
    const int part = AddFace({P(0, 0, 0), P(0, 0, 100), P(100, 0, 100), P(100, 0, 0)});
    EXPECT_EQ(part, 0);
    EXPECT_EQ(s->GetEntryNb(), 1);
    EXPECT_EQ(+s->parts.items.count, 1);
    EXPECT_EQ(PartFlags(0), kPartChanged) << "a new part is flagged for the renderers";
    // The mask comparison asks for all the bits of 0x190 (0x100, 0x80 and 0x10), not just for one
    // of them.
    EXPECT_EQ(+s->flags & 0x190, 0x190);
    int n = 0;
    const POINT3D* pts = s->UseEntry3DPartPoints3D(0, 0, &n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(pts[2], P(100, 0, 100));
}

TEST_F(Entry3DStore, AFailedAppendOfAPartLeavesNothing) {
    AddEntry();
    ENTRY3DPART part = NewPart();
    // A long run of failures, unlike the single ones of ExpectAllOrNothing: a second try inside
    // the call, or the undoing of a half-done append, can't count on memory either.
    platform::HeapInjectFailures(0, 1000);
    const int added = s->AddEntry3DPart(&part, 0);
    platform::HeapClearFailures();
    EXPECT_EQ(added, 0);
    EXPECT_EQ(+s->parts.items.count, 0);
    EXPECT_EQ(s->GetEntryNb(), 0);
}

TEST_F(Entry3DStore, TheLinkNamesTheEntrysLastPartGroup) {
    AddEntry();
    // Two groups of one part each, starting at parts 0 and 1. The last has index 1 within the
    // entry, and that is the link expected for a part added with the flag set.
    PARTGROUP groups[2] = {{-1, 0, 0, 1, 0}, {-1, 1, 1, 1, 0}};
    ASSERT_EQ(s->partGroups.AddItemsInCluster(groups, 2, 0), 1);
    ENTRY3DPART part = NewPart();
    ASSERT_EQ(s->AddEntry3DPart(&part, 1), 1);
    EXPECT_EQ(+Part(0).link, 1);
    // With 0 as second argument the link stays as the caller wrote it, here the -1 that NewPart
    // gives. AddTagged adds its parts in this way.
    ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
    EXPECT_EQ(+Part(1).link, -1) << "without the flag the record's link stays";
}

TEST_F(Entry3DStore, AppendingAndInsertingGoAllTheWayOrNotAtAll) {
    // Tight lists make every addition ask for memory.
    for (VLIST* v : {&s->parts, &s->partGroups}) {
        // The lists are built again from nothing, so the size given must be that of the type each
        // holds; with a wrong one the items would be read at wrong offsets.
        const int size = v == &s->parts ? int(sizeof(ENTRY3DPART)) : int(sizeof(PARTGROUP));
        v->Destroy();
        v->Create(1, size, 1);
    }
    s->UseInteractivity()->records.Destroy();
    s->UseInteractivity()->records.Create(1, sizeof(RENDERREC));
    int failures = 0, all = 0;
    // ExpectAllOrNothing sets its count back to 0 on each call, so the failures of the three
    // appends are summed apart. One failure per append at the least gives the 3 asked for below.
    for (int k = 0; k < 3; ++k) {
        ExpectAllOrNothing(
            s, [&] { return s->NewEntry3D(); }, &failures);
        all += failures;
    }
    EXPECT_GE(all, 3);
    EXPECT_EQ(s->GetEntry3DNb(), 3);
    AddTagged(s, 4, 1);
    // The store has four entries here, three empty and the one tagged 4. Inserting at rank 1 makes
    // five and pushes part 40 to rank 4. Three lists grow, so a failure in the second or third
    // means taking back what the earlier ones have gained.
    ExpectAllOrNothing(
        s, [&] { return s->InsertEntry3D(1); }, &failures);
    EXPECT_GE(failures, 3) << "the part list, the group list and the renderer records";
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{}, {}, {}, {}, {40}}));
    ExpectInStep(s);
    const DRAWPRIM d = FacePrimitive(RGB(1, 2, 3));
    // Both points start with 40, the tag of the store's one part, because the primitive goes to
    // that part and ExpectInStep looks at the first point of each primitive.
    const POINT3D pts[2] = {P(40, 0, 0), P(40, 1, 0)};
    ExpectAllOrNothing(
        s, [&] { return s->AddLastEntryPrimitive3D(&d, pts, 2); }, &failures);
    ExpectInStep(s);
}

TEST_F(Entry3DStore, InsertingOutsideTheEntriesOrIntoAStoreOutOfStepChangesNothing) {
    Fill(s);
    const auto before = Snap(s);
    // With three entries rank 3 is still valid and appends, as the end of the test shows; 4 is the
    // first rank refused.
    for (const int rank : {-1, 4, 100})
        EXPECT_EQ(s->InsertEntry3D(rank), 0) << rank;
    // A renderer record missing: the insert behind it cannot keep them in step.
    ASSERT_EQ(s->UseInteractivity()->records.RemoveItems(1, 2), 1);
    const auto lacking = Snap(s);
    // Rank 3 is a valid place to insert, so the refusal comes from the record list alone. Had the
    // entry gone in, the record at an entry's rank would no longer be that entry's.
    EXPECT_EQ(s->InsertEntry3D(3), 0);
    EXPECT_EQ(Snap(s), lacking);
    // Brings the record list back to one per entry, after which the same insert succeeds.
    ASSERT_EQ(s->UseInteractivity()->records.SetNb(3, nullptr), 1);
    EXPECT_EQ(s->InsertEntry3D(3), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{10, 11}, {}, {30, 31, 32}, {}}));
    (void)before;
}

TEST_F(Entry3DStore, APrimitiveIsNotAddedBesideAPointListOutOfStep) {
    AddTagged(s, 1, 1);
    // Leaves one primitive and no point cluster. A primitive added now would be number 1 while its
    // points became cluster 0, which is read as the points of primitive 0.
    ASSERT_EQ(s->points3D0.RemoveLastCluster(), 1);
    const DRAWPRIM d = FacePrimitive(RGB(1, 2, 3));
    const POINT3D pts[1] = {P(10, 0, 0)};
    const auto before = Snap(s);
    EXPECT_EQ(s->AddLastEntryPrimitive3D(&d, pts, 1), 0)
        << "its points would become another primitive's";
    EXPECT_EQ(Snap(s), before);
}

TEST_F(Entry3DStore, ShadowPrimitivesGoToTheLastShadowClusterWithTheir3DPoints) {
    AddTagged(s, 1, 2);
    const DRAWPRIM shadow = FacePrimitive(RGB(0, 0, 0));
    const POINT3D pts[3] = {P(7, 0, 0), P(7, 1, 0), P(7, 2, 0)};
    EXPECT_EQ(s->AddLastShadowPrimitive3D(&shadow, pts, 3), 0) << "no shadow cluster yet";
    // Two shadow clusters for two parts. The primitive is expected in cluster 1, the last one, and
    // not in the first.
    for (int e = 0; e < 2; ++e)
        ASSERT_EQ(s->layer2.AddCluster(nullptr, 0), 1);
    ASSERT_EQ(s->AddLastShadowPrimitive3D(&shadow, pts, 3), 1);
    EXPECT_EQ(s->layer2.GetClusterNb(1, 0), 1);
    EXPECT_EQ(+s->layer0.items.count, 2) << "layer 0 untouched";
    VLIST *prims = nullptr, *points = nullptr;
    // Layer number 1 stands for the shadow lists, layer2 and points3D2, and not for layer1. Code
    // that walks the layers through this call has to keep that in mind.
    s->UseLayerVLists(1, &prims, &points);
    EXPECT_EQ(prims, &s->layer2);
    ASSERT_EQ(points, &s->points3D2);
    int32_t n = 0;
    const auto* p = static_cast<const POINT3D*>(points->UseCluster(0, &n));
    ASSERT_EQ(n, 3);
    EXPECT_EQ(p[2], P(7, 2, 0));
    s->UseLayerVLists(0, &prims, &points);
    EXPECT_EQ(prims, &s->layer0);
    EXPECT_EQ(points, &s->points3D0);
}

// -1 for the last 3D entry is the query side's to read; this waits for it.
TEST_F(Entry3DStore, PartPointsOfTheLastPartOfTheLastEntry) {
    AddTagged(s, 1, 2);
    AddTagged(s, 2, 3);
    int n = 0;
    // Both -1 count from the end: the last entry is the one tagged 2 and its last part is the
    // third, hence 22. With entry 0 named, the same -1 for the part gives 11.
    const POINT3D* p = s->UseEntry3DPartPoints3D(-1, -1, &n);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(+p[0].x, 22);
    p = s->UseEntry3DPartPoints3D(0, -1, &n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(+p[0].x, 11);
    EXPECT_EQ(s->UseEntry3DPartPoints3D(0, 2, &n), nullptr) << "a part beyond the entry's";
    EXPECT_EQ(n, 0);
    // An empty entry is now the last, so -1 leads to an entry without parts. The answer is null;
    // the search does not go back to an earlier entry that has some.
    AddEntry();
    EXPECT_EQ(s->UseEntry3DPartPoints3D(-1, -1, &n), nullptr) << "the last entry has no part";
    EXPECT_EQ(n, 0);
}

// ---------------------------------------------------------------------------------------
// Copying parts

TEST_F(Entry3DStore, PartsAreCopiedIntoTheTargetsLastEntryWithTheirPrimitives) {
    Fill(s);
    Project(s);
    OwnedStore target{kScratchFlags};
    // The target has an entry of its own before the one that receives the parts, so that positions
    // in the whole store (parts 1 and 2) differ from those within the entry (0 and 1).
    AddTagged(target.s, 7, 1);
    ASSERT_EQ(target.s->NewEntry3D(), 1);
    const PARTGROUP g{5, 0, 0, 2, 0};
    ASSERT_EQ(target.s->partGroups.AddItemInCluster(&g, 1), 1);
    const auto source = Snap(s);

    // Takes entry 2 from its part 1 on, two parts, which are 31 and 32. The target then holds one
    // primitive from part 70 and two from each copy, the five checked below.
    ASSERT_EQ(s->CopyEntry3DParts(2, 1, 2, target.s), 1);
    EXPECT_EQ(Snap(s), source) << "the source is only read";
    EXPECT_EQ(Tags(target.s), (std::vector<std::vector<int>>{{70}, {31, 32}}));
    ExpectInStep(target.s, false);
    EXPECT_EQ(+target.s->layer0.items.count, 5);
    // Parts 1 and 2 of the target are the copies. Their link is 0, the index of the single group
    // within the receiving entry.
    for (int k = 1; k < 3; ++k) {
        const auto* part = static_cast<const ENTRY3DPART*>(target.s->parts.items.UseItem(k));
        EXPECT_EQ(+part->link, 0) << "linked to the target entry's last group";
        EXPECT_TRUE(part->flags & kPartChanged);
    }
    EXPECT_EQ(target.s->flags & 0x190, 0x190);

    EXPECT_EQ(s->CopyEntry3DParts(2, 1, 0, target.s), 1) << "nothing to copy";
    const auto copied = Snap(target.s);
    // Refused in turn: two parts from the last one on, a negative part, an entry past the end, a
    // negative entry and an entry without parts. Here -1 does not mean the last entry, unlike in
    // UseEntry3DPartPoints3D, and a range that is too long is refused, not shortened.
    for (const auto& bad :
         std::vector<std::vector<int>>{{2, 2, 2}, {2, -1, 1}, {3, 0, 1}, {-1, 0, 1}, {1, 0, 1}})
        EXPECT_EQ(s->CopyEntry3DParts(bad[0], bad[1], bad[2], target.s), 0) << bad[0];
    EXPECT_EQ(s->CopyEntry3DParts(0, 0, 1, nullptr), 0);
    EXPECT_EQ(Snap(target.s), copied);
}

TEST_F(Entry3DStore, AFailedCopyLeavesTheTargetAsItWas) {
    Fill(s);
    OwnedStore target{kScratchFlags};
    // Parts are copied into the target's last entry, so the target needs one before the first try.
    ASSERT_EQ(target.s->NewEntry3D(), 1);
    TightenEntryLists(target.s); // every part and primitive needs new memory
    int failures = 0;
    ExpectAllOrNothing(
        target.s, [&] { return s->CopyEntry3DParts(0, 0, 2, target.s); }, &failures);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(Tags(target.s), (std::vector<std::vector<int>>{{10, 11}}));
    ExpectInStep(target.s, false);
}

TEST_F(Entry3DStore, PartsCopiedWithinTheStoreComeAfterTheLastEntrysOwn) {
    Fill(s);
    // Entry 2 is source and receiver at once, so the lists being read are the ones that grow. The
    // copy has to take the three parts asked for, without picking up those it has just appended
    // and without reading through a pointer from before the lists grew.
    ASSERT_EQ(s->CopyEntry3DParts(2, 0, 3, s), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{10, 11}, {}, {30, 31, 32, 30, 31, 32}}));
    ExpectInStep(s, false);
}

// ---------------------------------------------------------------------------------------
// Removing

TEST_F(Entry3DStore, RemovingTheLastEntryLeavesEveryListInStep) {
    Fill(s);
    Project(s);
    // Entry 2 takes three parts and six primitives with it. Of five parts two are left, and of ten
    // primitives four, with as many clusters in points3D0 and points0.
    ASSERT_EQ(s->RemoveEntries3D(2, 1), 1);
    EXPECT_EQ(+s->parts.clusters.count, s->GetEntry3DNb());
    EXPECT_EQ(+s->partGroups.clusters.count, s->GetEntry3DNb());
    EXPECT_EQ(Records(s), s->GetEntry3DNb());
    EXPECT_EQ(s->GetEntryNb(), +s->parts.items.count);
    EXPECT_EQ(s->GetEntryNb(), 2);
    EXPECT_EQ(+s->points3D0.clusters.count, 4);
    EXPECT_EQ(+s->points0.clusters.count, 4);
    ExpectInStep(s);
    EXPECT_EQ(+s->flags & 0x2190, 0x2190);
}

// Rank 1 is the entry without parts. Removing it sets none of the flags in the mask, as no part
// went; the other cases set them all.
TEST_F(Entry3DStore, EachEntryGoesWithItsPartsAndTheOthersKeepTheirs) {
    struct Case {
        int rank, n;
        std::vector<std::vector<int>> left;
        int32_t flags; // store flags set by the removal
    } cases[] = {
        {0, 1, {{}, {30, 31, 32}}, 0x2190},
        {1, 1, {{10, 11}, {30, 31, 32}}, 0},
        {2, 1, {{10, 11}, {}}, 0x2190},
        {0, 2, {{30, 31, 32}}, 0x2190},
        {1, 5, {{10, 11}}, 0x2190}, // clamped to the last entry
        {0, 3, {}, 0x2190},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + " n " + std::to_string(c.n));
        OwnedStore st;
        Fill(st.s);
        Project(st.s);
        // Fills the draw order backwards with 4, 3, 2, 1, 0, so that a rank differs from its
        // position in the list, except in the middle.
        for (int e = 0; e < st.s->GetEntryNb(); ++e) {
            const int32_t rank = st.s->GetEntryNb() - 1 - e;
            ASSERT_EQ(st.s->drawOrder.AddItem(&rank), 1);
        }
        // Filling the store sets flags too. Starting again from the two of the store's kind leaves
        // just those that the removal itself sets.
        st.s->flags = kStore3D | kStoreInteractivity;
        ASSERT_EQ(st.s->RemoveEntries3D(c.rank, c.n), 1);
        EXPECT_EQ(Tags(st.s), c.left);
        EXPECT_EQ(+st.s->flags & 0x2190, c.flags);
        ExpectInStep(st.s);
        // The draw order keeps the parts left, renumbered, in their order (last first).
        std::vector<int32_t> order;
        for (int i = 0; i < st.s->drawOrder.count; ++i)
            order.push_back(*static_cast<const int32_t*>(st.s->drawOrder.UseItem(i)));
        // Removing entry 0 takes parts 0 and 1 out of 4, 3, 2, 1, 0 and lowers the rest by two,
        // giving 2, 1, 0. Removing entry 2 leaves 1, 0 with nothing to lower.
        std::vector<int32_t> expected;
        for (int k = st.s->GetEntryNb() - 1; k >= 0; --k)
            expected.push_back(k);
        EXPECT_EQ(order, expected);
    }
}

// Removing entries, emptying them and taking out parts must succeed when the heap gives nothing.
// RemoveEntry3DRanges is not among the cases because it does ask for work memory, as
// RangesAreNotRemovedWithoutTheirWorkMemory shows.
TEST_F(Entry3DStore, RemovingAndEmptyingNeedNoMemory) {
    struct Case {
        const char* name;
        std::function<int(SCENE2D*)> op;
        std::vector<std::vector<int>> left;
    } cases[] = {
        {"remove", [](SCENE2D* st) { return st->RemoveEntries3D(0, 2); }, {{30, 31, 32}}},
        {"clear", [](SCENE2D* st) { return st->ClearEntries3D(2, 1); }, {{10, 11}, {}, {}}},
        {"parts",
         [](SCENE2D* st) { return st->RemoveEntry3DParts(2, 0, 2); },
         {{10, 11}, {}, {32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedStore st;
        Fill(st.s);
        // Five projected primitives put the end of the 2D points inside the third entry: all four
        // of the first entry have theirs, and one of the third's six. Each removal thus meets a
        // point list shorter than the primitive list.
        Project(st.s, 5);
        platform::HeapInjectFailures(0, -1);
        const int result = c.op(st.s);
        platform::HeapClearFailures();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Tags(st.s), c.left);
        ExpectInStep(st.s);
    }
}

TEST_F(Entry3DStore, AnInsertedEntryGetsAFreshRendererRecordAtItsRank) {
    Fill(s);
    // Marks the records 1, 2 and 3 so that they can be followed. After the insert at rank 1 they
    // read 1, 0, 2, 3, where the 0 belongs to the new record and shows that it is not a copy of a
    // neighbour.
    for (int k = 0; k < 3; ++k)
        static_cast<RENDERREC*>(s->UseInteractivity()->records.UseItem(k))->vertexCount = k + 1;
    ASSERT_EQ(s->InsertEntry3D(1), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{10, 11}, {}, {}, {30, 31, 32}}));
    const int counts[4] = {1, 0, 2, 3};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Record(s, k).vertexCount, counts[k]) << k;
    ExpectInStep(s);
    // Removing the inserted entry gives the records back as they were.
    ASSERT_EQ(s->RemoveEntries3D(1, 1), 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Record(s, k).vertexCount, k + 1);
}

TEST_F(Entry3DStore, RangesOutsideTheEntriesRemoveNothing) {
    Fill(s);
    const auto before = Snap(s);
    const int32_t flags = s->flags;
    // A start outside the three entries, and counts of zero or less. A count that runs past the
    // end with a valid start is not in this list: RemoveEntries3D shortens it to the last entry.
    for (const auto& r : std::vector<std::pair<int, int>>{{-1, 1}, {3, 1}, {0, 0}, {1, -2}}) {
        EXPECT_EQ(s->RemoveEntries3D(r.first, r.second), 0);
        EXPECT_EQ(s->ClearEntries3D(r.first, r.second), 0);
        EXPECT_EQ(s->MoveEntries3D(r.first, r.second, 1, 1, 1), 0);
        EXPECT_EQ(s->SetEntries3DStateBits(r.first, r.second, kEntryHidden, 1), 0);
        EXPECT_EQ(s->SetEntries3DStateAndColor(r.first, r.second, 1, 2, 3, 4), 0);
    }
    // Here nothing is shortened: two parts from part 1 of an entry that has two are refused whole.
    // Entry 1 is refused because it has no parts at all.
    for (const auto& r : std::vector<std::vector<int>>{
             {0, 1, 2}, {0, -1, 1}, {0, 0, 0}, {1, 0, 1}, {3, 0, 1}, {-1, 0, 1}})
        EXPECT_EQ(s->RemoveEntry3DParts(r[0], r[1], r[2]), 0) << r[0] << " " << r[1];
    // RemoveEntry3DRanges is stricter than RemoveEntries3D. Two entries from rank 2 would end at 4
    // with only three present, and the call refuses them where RemoveEntries3D would remove the
    // last one.
    const int32_t bad[][2] = {{0, 4}, {2, 2}, {-1, 1}};
    for (const auto& b : bad)
        EXPECT_EQ(s->RemoveEntry3DRanges(&b[0], &b[1], 1), 0);
    // Both ranges are valid by themselves; it is their order that is refused. Ranks must be given
    // ascending.
    const int32_t descending[2] = {2, 0}, ones[2] = {1, 1};
    EXPECT_EQ(s->RemoveEntry3DRanges(descending, ones, 2), 0);
    EXPECT_EQ(Snap(s), before);
    EXPECT_EQ(+s->flags, flags);
}

TEST_F(Entry3DStore, RemovalWorksBeforeAndAfterAPartialProjection) {
    // Entries built since the last projection have no 2D points yet (the store is not out of
    // date for it: they are projected one by one); after a projection of the first entry
    // only, a leading run of them has. Either way the lists stay in step. A store out of date
    // is projected whole first.
    for (const bool outOfDate : {false, true})
        for (const int projected : {0, 2, 4, 10}) {
            SCOPED_TRACE(projected);
            SCOPED_TRACE(outOfDate);
            OwnedStore st;
            Fill(st.s);
            Project(st.s, projected);
            // Sets the flag to a known value first, so that the loop variable alone decides
            // whether the store counts as out of date.
            st.s->flags &= ~kStoreProjectionOld;
            if (outOfDate) st.s->flags |= kStoreProjectionOld;
            ASSERT_EQ(st.s->RemoveEntries3D(0, 1), 1);
            EXPECT_EQ(Tags(st.s), (std::vector<std::vector<int>>{{}, {30, 31, 32}}));
            // Entry 0 owns the first four primitives. With ten projected six 2D clusters are left,
            // with four, two or none there are none. A store out of date is projected before the
            // removal, so each of the six remaining primitives has its cluster however few there
            // were at first.
            EXPECT_EQ(+st.s->points0.clusters.count,
                      outOfDate ? +st.s->layer0.items.count : std::max(0, projected - 4));
            EXPECT_EQ(+st.s->flags & kStoreProjectionOld, 0);
            ExpectInStep(st.s);
        }
}

TEST_F(Entry3DStore, ShadowPointsFollowTheirEntriesOnlyOnceEveryEntryHasAShadowCluster) {
    Fill(s);
    const DRAWPRIM shadow = FacePrimitive(RGB(0, 0, 0));
    // One shadow primitive on each part, its 3D points tagged like the part.
    for (int k = 0; k < s->GetEntryNb(); ++k) {
        // A shadow primitive goes to the last cluster of layer 2, so the cluster for part k has to
        // be added just before its primitive.
        ASSERT_EQ(s->layer2.AddCluster(nullptr, 0), 1);
        const int tag = Part(k).drawing;
        const POINT3D pts[2] = {P(tag, 9, 0), P(tag, 9, 1)};
        ASSERT_EQ(s->AddLastShadowPrimitive3D(&shadow, pts, 2), 1);
    }
    ASSERT_EQ(s->RemoveEntries3D(0, 1), 1);
    ASSERT_EQ(+s->layer2.clusters.count, 3);
    ASSERT_EQ(+s->points3D2.clusters.count, 3);
    // Parts 0 and 1 went with entry 0. The shadow points left must start with 30, 31 and 32, the
    // tags of the parts that moved up to positions 0 to 2.
    for (int k = 0; k < 3; ++k) {
        int32_t n = 0;
        const auto* p = static_cast<const POINT3D*>(s->points3D2.UseCluster(k, &n));
        ASSERT_EQ(n, 2);
        EXPECT_EQ(+p[0].x, 30 + k);
    }
    // A part added after the shadows has no shadow cluster: removing it leaves layer 2 alone.
    AddTagged(s, 4, 1);
    // Layer 2 now has three clusters for four parts. The entries left are the empty one, the one
    // tagged 3 and the one tagged 4, so rank 2 is the new entry.
    const auto layer2 = std::make_pair(+s->layer2.items.count, +s->points3D2.items.count);
    ASSERT_EQ(s->RemoveEntries3D(2, 1), 1);
    EXPECT_EQ(std::make_pair(+s->layer2.items.count, +s->points3D2.items.count), layer2);
    ExpectInStep(s);
}

TEST_F(Entry3DStore, AStoreOutOfStepKeepsItsEntries) {
    Fill(s);
    // Leaves five parts and four states. Removing states by part position would then take the
    // wrong ones or run past the end, so each of the removals below has to refuse before it
    // touches a list.
    ASSERT_EQ(s->states.RemoveItem(s->states.count - 1), 1); // a part without its state
    const auto before = Snap(s);
    EXPECT_EQ(s->RemoveEntries3D(2, 1), 0);
    EXPECT_EQ(s->ClearEntries3D(2, 1), 0);
    EXPECT_EQ(s->RemoveEntry3DParts(2, 2, 1), 0);
    const int32_t rank = 2, count = 1;
    EXPECT_EQ(s->RemoveEntry3DRanges(&rank, &count, 1), 0);
    EXPECT_EQ(Snap(s), before);
}

TEST_F(Entry3DStore, SeveralRangesInOnePassEqualOneAtATime) {
    struct Case {
        std::vector<int32_t> ranks, counts;
    } cases[] = {
        {{0, 2}, {1, 1}},
        {{1, 3}, {1, 2}},
        {{0, 3, 4}, {2, 1, 1}},
        {{0, 1, 5}, {0, 2, 0}}, // empty ranges are skipped
        {{0}, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ranks));
        OwnedStore once, each;
        // Both stores get six entries of 2, 0, 3, 1, 2 and 0 parts and 17 primitives. The seven
        // projected ones end inside the third entry, so some ranges lie before the end of the 2D
        // points, some after it and some across it.
        for (SCENE2D* st : {once.s, each.s}) {
            Fill(st);
            AddTagged(st, 4, 1);
            AddTagged(st, 5, 2, 3);
            AddTagged(st, 6, 0);
            Project(st, 7);
        }
        EXPECT_EQ(once.s->RemoveEntry3DRanges(c.ranks.data(), c.counts.data(), int(c.ranks.size())),
                  1);
        // The ranks of all ranges count the entries as they were before the call. Taken one at a
        // time they have to go from last to first, or each removal would shift the ranks still to
        // come. Empty ranges are left out here because RemoveEntries3D refuses a count of 0.
        for (size_t r = c.ranks.size(); r-- > 0;)
            if (c.counts[r] > 0) {
                ASSERT_EQ(each.s->RemoveEntries3D(c.ranks[r], c.counts[r]), 1);
            }
        EXPECT_EQ(Tags(once.s), Tags(each.s));
        EXPECT_EQ(Snap(once.s), Snap(each.s));
        EXPECT_EQ(once.s->flags, each.s->flags);
        ExpectInStep(once.s);
    }
}

TEST_F(Entry3DStore, RangesAreNotRemovedWithoutTheirWorkMemory) {
    Fill(s);
    const auto before = Snap(s);
    const int32_t ranks[] = {0, 2}, counts[] = {1, 1};
    // Fails just the first allocation of the call. The work memory must be had before any list is
    // changed, since a removal half done could not be taken back.
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(s->RemoveEntry3DRanges(ranks, counts, 2), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(Snap(s), before);
    EXPECT_EQ(s->RemoveEntry3DRanges(ranks, counts, 2), 1);
    // Entry 1, the one without parts, lies between the two ranges and is all that is left.
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{}}));
}

TEST_F(Entry3DStore, WithoutRendererRecordsRangesAreRemovedAndTheResultIsZero) {
    OwnedStore st{kScratchFlags};
    Fill(st.s);
    const int32_t ranks[] = {0}, counts[] = {2};
    // The 0 does not mean that nothing happened: the two entries are gone, as the next check
    // shows. For a store without renderer records a caller can't tell this result from a refusal.
    EXPECT_EQ(st.s->RemoveEntry3DRanges(ranks, counts, 1), 0);
    EXPECT_EQ(Tags(st.s), (std::vector<std::vector<int>>{{30, 31, 32}}));
    ExpectInStep(st.s);
}

TEST_F(Entry3DStore, PartsAreRemovedFromInsideAnEntry) {
    Fill(s);
    Project(s);
    s->flags = kStore3D | kStoreInteractivity;
    ASSERT_EQ(s->RemoveEntry3DParts(2, 1, 1), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{10, 11}, {}, {30, 32}}));
    EXPECT_EQ(+s->flags & 0x2190, 0x2190);
    ExpectInStep(s);
    // Takes both parts of entry 0. The entry itself stays with an empty part list, so the ranks of
    // the entries behind it do not change, unlike after RemoveEntries3D.
    ASSERT_EQ(s->RemoveEntry3DParts(0, 0, 2), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{}, {}, {30, 32}}));
    EXPECT_EQ(Records(s), 3) << "the 3D entries stay";
    ExpectInStep(s);
}

TEST_F(Entry3DStore, EmptiedEntriesStayWithTheirRendererRecordsFreed) {
    Fill(s);
    Project(s);
    // The flag is a mark that must be gone afterwards. Emptying keeps a record for each entry but
    // resets it, whereas removing an entry takes its record out of the list.
    for (int k = 0; k < 3; ++k)
        static_cast<RENDERREC*>(s->UseInteractivity()->records.UseItem(k))->flags = 0x02;
    ASSERT_EQ(s->ClearEntries3D(0, 3), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{}, {}, {}}));
    EXPECT_EQ(s->GetEntryNb(), 0);
    EXPECT_EQ(+s->partGroups.items.count, 0);
    EXPECT_EQ(Records(s), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Record(s, k).flags, 0) << "freed";
    EXPECT_EQ(+s->points3D0.clusters.count, 0);
    EXPECT_EQ(+s->points0.clusters.count, 0);
    ExpectInStep(s);
}

TEST_F(Entry3DStore, ResettingAppendsAtTheEndAndEmptiesInside) {
    Fill(s);
    // A rank equal to the number of entries appends one, so there are four from here on. That
    // makes 5, not 4, the first rank refused below.
    ASSERT_EQ(s->ResetEntry3D(3), 1);
    EXPECT_EQ(s->GetEntry3DNb(), 4);
    ASSERT_EQ(s->ResetEntry3D(0), 1);
    ASSERT_EQ(s->ResetEntry3D(1), 1) << "an entry without parts";
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{}, {}, {30, 31, 32}, {}}));
    ExpectInStep(s);
    EXPECT_EQ(s->ResetEntry3D(5), 0);
    EXPECT_EQ(s->ResetEntry3D(-1), 0);
}

// ---------------------------------------------------------------------------------------
// Replacing

class PutEntry3D : public Entry3DStore {
  protected:
    // Owns the scratch store; the plain pointer beside it is for short access and is valid from
    // SetUp until TearDown.
    std::unique_ptr<OwnedStore> scratchStore;
    SCENE2D* scratch = nullptr;
    void SetUp() override {
        Entry3DStore::SetUp();
        scratchStore = std::make_unique<OwnedStore>(kScratchFlags);
        scratch = scratchStore->s;
    }
    void TearDown() override {
        // The scratch store goes before the base fixture is taken down, the reverse of the order
        // in SetUp.
        scratchStore.reset();
        Entry3DStore::TearDown();
    }
};

TEST_F(PutEntry3D, TheScratchEntryReplacesTheWholeEntry) {
    struct Case {
        int scratchParts;
        int prims;
    } cases[] = {{3, 2}, {1, 1}, {4, 2}, {0, 0}, {3, 1}};
    // Entry 0 has two parts and four primitives. The scratch entries have more of both, fewer of
    // both, none at all, or more parts with fewer primitives, so the lists behind entry 0 shift
    // either way while the parts tagged 30 to 32 must keep their contents.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scratchParts * 10 + c.prims);
        OwnedStore st;
        Fill(st.s);
        Project(st.s);
        OwnedStore sc{kScratchFlags};
        AddTagged(sc.s, 9, c.scratchParts, c.prims);
        // Clears what filling and projecting have set, so that the bits checked after the call
        // come from the replacement.
        st.s->flags = kStore3D | kStoreInteractivity;
        const int prims2D = st.s->points0.clusters.count;
        ASSERT_EQ(st.s->PutEntry3DFromScene2D(0, sc.s, 0), 1);
        std::vector<int> tags;
        for (int k = 0; k < c.scratchParts; ++k)
            tags.push_back(90 + k);
        EXPECT_EQ(Tags(st.s), (std::vector<std::vector<int>>{tags, {}, {30, 31, 32}}));
        ExpectInStep(st.s);
        EXPECT_EQ(+st.s->flags & 0x2190, 0x2190);
        EXPECT_EQ(Record(st.s, 0).flags & 0x01, 0x01) << "the renderers take it again";
        int32_t groups = 0;
        // One group is expected in each case, also for the scratch entry without parts: AddTagged
        // gives it a group of zero parts, and that group replaces the old one.
        const auto* g = static_cast<const PARTGROUP*>(st.s->partGroups.UseCluster(0, &groups));
        ASSERT_EQ(groups, 1);
        EXPECT_EQ(+g->drawing, 9);
        EXPECT_EQ(+g->options, 0) << "without keep the groups come as they are";
        if (c.scratchParts * c.prims == 4) {
            EXPECT_EQ(+st.s->points0.clusters.count, prims2D) << "as many primitives: kept";
            int32_t n = 0;
            const auto* p = static_cast<const POINT2D*>(st.s->points0.UseCluster(0, &n));
            EXPECT_EQ(+p[0].x, 10) << "left for the next projection to write over";
        }
    }
}

TEST_F(PutEntry3D, KeepHoldsTheEntrysOwnGroupsAndAppendsTheScratchGroupsAsDecor) {
    // Entry 0: its own groups (no option 0x40) of 1 and 2 parts, then a decor group of 1.
    ASSERT_EQ(s->NewEntry3D(), 1);
    // The fields are drawing, depth, first part, number of parts and options. The groups cover
    // part 0, parts 1 and 2, and part 3. Keep is to hold parts 10, 11 and 12 and to drop 13, which
    // belongs to the group with option 0x40.
    const PARTGROUP own[3] = {{1, 0, 0, 1, 0}, {2, 1, 1, 2, 0}, {3, 1, 3, 1, 0x40}};
    ASSERT_EQ(s->partGroups.AddItemsInCluster(own, 3, 0), 1);
    for (int k = 0; k < 4; ++k) {
        ENTRY3DPART part = NewPart();
        part.drawing = int16_t(10 + k);
        ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
        // The part number within the entry serves as its number in the store because this is the
        // store's first entry. The scratch loop below relies on the same.
        s->SetEntriesStateAndColor(k, 1, 0, uint8_t(10 + k), 0, 0);
        const DRAWPRIM d = FacePrimitive(RGB(1, 1, 1));
        const POINT3D pts[1] = {P(10 + k, 0, 0)};
        ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, pts, 1), 1);
    }
    // A neighbour behind the entry: its part has to move from position 4 to 5 with everything that
    // belongs to it.
    AddTagged(s, 5, 1);
    // The scratch entry: two groups of one part each.
    ASSERT_EQ(scratch->NewEntry3D(), 1);
    // Depths 0 and 2, first parts 0 and 1, and one group with an option of its own, so that each
    // field rewritten by the call starts from a value that shows the change.
    const PARTGROUP fresh[2] = {{7, 0, 0, 1, 0x01}, {8, 2, 1, 1, 0}};
    ASSERT_EQ(scratch->partGroups.AddItemsInCluster(fresh, 2, 0), 1);
    for (int k = 0; k < 2; ++k) {
        ENTRY3DPART part = NewPart();
        part.drawing = int16_t(70 + k);
        ASSERT_EQ(scratch->AddEntry3DPart(&part, 0), 1);
        scratch->SetEntriesStateAndColor(k, 1, 0, uint8_t(70 + k), 0, 0);
        const DRAWPRIM d = FacePrimitive(RGB(1, 1, 1));
        const POINT3D pts[1] = {P(70 + k, 0, 0)};
        ASSERT_EQ(scratch->AddLastEntryPrimitive3D(&d, pts, 1), 1);
    }

    ASSERT_EQ(s->PutEntry3DFromScene2D(0, scratch, 1), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{10, 11, 12, 70, 71}, {50}}));
    ExpectInStep(s);
    int32_t n = 0;
    const auto* g = static_cast<const PARTGROUP*>(s->partGroups.UseCluster(0, &n));
    ASSERT_EQ(n, 4);
    EXPECT_EQ(+g[0].drawing, 1);
    EXPECT_EQ(+g[1].drawing, 2);
    EXPECT_EQ(+g[1].options, 0);
    // Groups 2 and 3 are the scratch groups, with drawings 7 and 8. Both get depth 1 whatever they
    // had. Their first parts 0 and 1 become 3 and 4, as three parts are kept before them, and 0x40
    // is added to their options.
    for (int k = 2; k < 4; ++k) {
        EXPECT_EQ(+g[k].drawing, 5 + k);
        EXPECT_EQ(+g[k].options & 0x40, 0x40);
        EXPECT_EQ(+g[k].depth, 1);
        EXPECT_EQ(+g[k].firstPart, k - 2 + 3) << "after the three kept parts";
    }
    EXPECT_EQ(+g[2].options, 0x41) << "its own options stay";
}

TEST_F(PutEntry3D, KeepOnAnEntryWithoutDecorGroupsAppendsAfterItsParts) {
    AddTagged(s, 1, 2);
    AddTagged(scratch, 6, 1);
    // With no group to drop, both parts stay and the scratch part follows. Its group therefore
    // starts at part 2 and carries option 0x40 alone, having had none before.
    ASSERT_EQ(s->PutEntry3DFromScene2D(0, scratch, 1), 1);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{10, 11, 60}}));
    int32_t n = 0;
    const auto* g = static_cast<const PARTGROUP*>(s->partGroups.UseCluster(0, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(+g[0].options, 0);
    EXPECT_EQ(+g[1].options, 0x40);
    EXPECT_EQ(+g[1].firstPart, 2);
    ExpectInStep(s);
}

TEST_F(PutEntry3D, TheDecorLayerIsReplacedOnlyWhenThePartCountChanges) {
    AddTagged(s, 1, 2);
    AddTagged(scratch, 6, 2);
    // A decor primitive on the target's first part and on the scratch store's second.
    const DRAWPRIM decor = FacePrimitive(RGB(5, 5, 5), primkind::kDecor);
    // The target's decor primitive gets three points and those of the scratch stores two, so the
    // number of points tells which decor a store holds afterwards.
    const POINT2D pts[3] = {{1, 1}, {2, 2}, {3, 3}};
    ASSERT_EQ(s->layer1.AddItemInCluster(&decor, 0), 1);
    ASSERT_EQ(s->points1.AddCluster(pts, 3), 1);
    ASSERT_EQ(scratch->layer1.AddItemInCluster(&decor, 1), 1);
    ASSERT_EQ(scratch->points1.AddCluster(pts, 2), 1);
    ASSERT_EQ(s->PutEntry3DFromScene2D(0, scratch, 0), 1);
    EXPECT_EQ(s->layer1.GetClusterNb(0, 0), 1) << "same part count: the decor stays";
    EXPECT_EQ(s->layer1.GetClusterNb(1, 0), 0);
    // Three parts against two: the decor clusters, one per part, can no longer be matched to the
    // parts, so the layer comes from the scratch store. Its primitive sits on part 2, and the
    // single point cluster left has two points, not the target's three.
    OwnedStore three{kScratchFlags};
    AddTagged(three.s, 7, 3);
    ASSERT_EQ(three.s->layer1.AddItemInCluster(&decor, 2), 1);
    ASSERT_EQ(three.s->points1.AddCluster(pts, 2), 1);
    ASSERT_EQ(s->PutEntry3DFromScene2D(0, three.s, 0), 1);
    EXPECT_EQ(s->layer1.GetClusterNb(0, 0), 0);
    EXPECT_EQ(s->layer1.GetClusterNb(2, 0), 1);
    EXPECT_EQ(+s->points1.clusters.count, 1);
    EXPECT_EQ(+s->points1.items.count, 2);
    ExpectInStep(s);
}

TEST_F(PutEntry3D, ProjectedPointsTakeTheScratchSizesWhenThePrimitivesChange) {
    Fill(s);
    Project(s);
    AddTagged(scratch, 8, 1, 3);
    // Two of the three scratch primitives have 2D points. In place of the six primitives of entry
    // 2 the target then gets 2D clusters of 3, 3 and 0 points, which with the four of entry 0
    // makes seven.
    Project(scratch, 2); // the scratch store projected in part
    ASSERT_EQ(s->PutEntry3DFromScene2D(2, scratch, 0), 1);
    ASSERT_EQ(+s->points0.clusters.count, 7);
    const int sizes[3] = {3, 3, 0};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->points0.GetClusterNb(4 + i, 0), sizes[i]) << i;
    ExpectInStep(s);
    // Replacing entry 0 when only its first primitives were projected keeps a leading run.
    OwnedStore st;
    Fill(st.s);
    // One primitive of entry 0 is projected and none behind it. After the replacement the three
    // clusters are those of the new entry; the primitives of the entry tagged 3 still have none,
    // so there is no gap in the run.
    Project(st.s, 1);
    ASSERT_EQ(st.s->PutEntry3DFromScene2D(0, scratch, 0), 1);
    EXPECT_EQ(+st.s->points0.clusters.count, 3);
    ExpectInStep(st.s);
}

TEST_F(PutEntry3D, NothingToPutAndNothingToReplaceEndsAtOnce) {
    Fill(s);
    const auto before = Snap(s);
    // An entry without parts and without groups, put over one that has a group but no parts. The
    // call answers 1 and the old group stays, as the equal snapshots show.
    ASSERT_EQ(scratch->NewEntry3D(), 1);
    EXPECT_EQ(s->PutEntry3DFromScene2D(1, scratch, 0), 1);
    EXPECT_EQ(Snap(s), before);
    // Unlike InsertEntry3D and ResetEntry3D, this call does not take a rank equal to the number of
    // entries: there has to be an entry to replace.
    for (const int rank : {-1, 3})
        EXPECT_EQ(s->PutEntry3DFromScene2D(rank, scratch, 0), 0);
    EXPECT_EQ(s->PutEntry3DFromScene2D(0, nullptr, 0), 0);
    // A store can't be its own scratch store, since the lists would be read while they are being
    // rewritten.
    EXPECT_EQ(s->PutEntry3DFromScene2D(0, s, 0), 0);
    EXPECT_EQ(Snap(s), before);
}

TEST_F(PutEntry3D, AFailedReplacementLeavesTheEntryAsItWas) {
    TightenEntryLists(s);
    s->parts.Create(1, sizeof(ENTRY3DPART), 1);
    s->partGroups.Create(1, sizeof(PARTGROUP), 1);
    s->points3D0.Create(1, sizeof(POINT3D), 1);
    Fill(s);
    Project(s);
    TightenEntryLists(scratch);
    // Five parts and ten primitives replace two and four, so the store's lists must grow. A
    // replacement that got smaller might need no memory and would leave the failure paths untried.
    AddTagged(scratch, 8, 5, 2);
    int failures = 0;
    ExpectAllOrNothing(
        s, [&] { return s->PutEntry3DFromScene2D(0, scratch, 0); }, &failures);
    EXPECT_GT(failures, 0);
    EXPECT_EQ(Tags(s), (std::vector<std::vector<int>>{{80, 81, 82, 83, 84}, {}, {30, 31, 32}}));
    ExpectInStep(s);
}

TEST_F(PutEntry3D, AScratchStoreOutOfStepIsRefused) {
    Fill(s);
    AddTagged(scratch, 8, 2);
    // Two primitives with one point cluster. Put into the store, the missing cluster would shift
    // the points of each entry behind the replaced one.
    ASSERT_EQ(scratch->points3D0.RemoveLastCluster(), 1);
    const auto before = Snap(s);
    EXPECT_EQ(s->PutEntry3DFromScene2D(0, scratch, 0), 0);
    EXPECT_EQ(Snap(s), before);
}

// ---------------------------------------------------------------------------------------
// Moving

TEST_F(Entry3DStore, MovingCarriesThePositionPointsOfEachPrimitive) {
    struct Case {
        uint8_t type;
        int moved; // of four points
    } cases[] = {{primkind::kPolygon, 4},    {primkind::kPolyline, 4},
                 {primkind::kTextBox, 1},    {primkind::kSpotLight, 2},
                 {primkind::kDecorFrame, 3}, {primkind::kTextureFrame, 0}};
    AddEntry();
    ENTRY3DPART part = NewPart();
    ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
    for (const Case& c : cases) {
        // All six primitives belong to the same part, so their type alone decides how many of
        // their points move.
        const DRAWPRIM d = FacePrimitive(RGB(1, 1, 1), c.type);
        const POINT3D pts[4] = {P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), P(3, 0, 0)};
        ASSERT_EQ(s->AddLastEntryPrimitive3D(&d, pts, 4), 1);
    }
    ASSERT_EQ(s->MoveEntries3D(0, 1, 100, 200, 300), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        int32_t n = 0;
        const auto* p = static_cast<const POINT3D*>(s->points3D0.UseCluster(int(i), &n));
        ASSERT_EQ(n, 4);
        for (int j = 0; j < 4; ++j) {
            // The points moved are the leading ones. For kDecorFrame points 0 to 2 become
            // (100,200,300), (101,200,300) and (102,200,300), while point 3 stays at (3,0,0). The
            // points after the leading ones must not get the offset, and for kTextureFrame that is
            // all four.
            const bool moved = j < cases[i].moved;
            EXPECT_EQ(p[j], moved ? P(j + 100, 200, 300) : P(j, 0, 0))
                << "type " << int(cases[i].type) << " point " << j;
        }
    }
}

TEST_F(Entry3DStore, MovingMarksDecorPartsOutsideFlatDecorModeOnly) {
    for (const int flat : {0, 1}) {
        SCOPED_TRACE(flat);
        OwnedStore st;
        ASSERT_EQ(st.s->NewEntry3D(), 1);
        // A decor part, a plain one and a decor part that is an overlay as well. They are parts 0
        // to 2 of the store, and the decor part of the second entry is part 3.
        for (const int32_t f : {kPartDecor, 0, kPartDecor | kPartOverlay}) {
            ENTRY3DPART part = NewPart(f);
            ASSERT_EQ(st.s->AddEntry3DPart(&part, 0), 1);
        }
        ASSERT_EQ(st.s->NewEntry3D(), 1);
        ENTRY3DPART other = NewPart(kPartDecor);
        ASSERT_EQ(st.s->AddEntry3DPart(&other, 0), 1);
        if (flat) st.s->flags |= kStoreFlatDecor;
        // Adding the parts has set these bits, so they are cleared to show that the move sets them
        // again. In MovingOnlyOverlayPartsLeavesTheOrderAlone the same step shows that the move
        // does not.
        st.s->flags &= ~0x190;
        ASSERT_EQ(st.s->MoveEntries3D(0, 1, 5, 0, 0), 1);
        const auto* p = static_cast<const ENTRY3DPART*>(st.s->parts.items.UseItems());
        EXPECT_EQ(+p[0].flags & kPartDecorToBuild, flat ? 0 : kPartDecorToBuild);
        EXPECT_EQ(+p[1].flags & kPartDecorToBuild, 0) << "not a decor part";
        EXPECT_EQ(+p[2].flags & kPartDecorToBuild, flat ? 0 : kPartDecorToBuild);
        EXPECT_EQ(+p[3].flags & kPartDecorToBuild, 0) << "another entry";
        EXPECT_EQ(+st.s->flags & 0x190, 0x190);
        EXPECT_EQ(Record(st.s, 0).flags & 0x01, 0x01);
        EXPECT_EQ(Record(st.s, 1).flags & 0x01, 0);
    }
}

TEST_F(Entry3DStore, MovingOnlyOverlayPartsLeavesTheOrderAlone) {
    AddEntry();
    // The overlay part is alone in its entry here. In the test before, an overlay part among
    // others does not keep the flags from being set.
    ENTRY3DPART part = NewPart(kPartOverlay);
    ASSERT_EQ(s->AddEntry3DPart(&part, 0), 1);
    s->flags &= ~0x190;
    ASSERT_EQ(s->MoveEntries3D(0, 1, 5, 5, 5), 1);
    EXPECT_EQ(+s->flags & 0x190, 0);
}

// ---------------------------------------------------------------------------------------
// State, colours and pens

TEST_F(Entry3DStore, StateAndColourReachEveryPartOfTheRange) {
    Fill(s);
    ASSERT_EQ(s->SetEntries3DStateAndColor(1, 2, 0x03, 40, 50, 0x21), 1);
    for (int k = 0; k < s->GetEntryNb(); ++k) {
        const auto* st = static_cast<const ENTRYSTATE*>(s->states.UseItem(k));
        // Entries 1 and 2 hold parts 2 to 4 and nothing else, as entry 1 is empty. An empty entry
        // is accepted inside a range that has parts, but a range of empty entries alone gives 0.
        const bool in = k >= 2;
        EXPECT_EQ(+st->bits, in ? 0x03 : 0) << k;
        EXPECT_EQ(+st->grey, in ? 40 : Part(k).drawing) << k;
        EXPECT_EQ(+st->light, in ? 50 : 0);
        EXPECT_EQ(+st->patterns, in ? 0x21 : 0);
    }
    EXPECT_EQ(s->SetEntries3DStateAndColor(1, 1, 0x03, 1, 1, 1), 0) << "no parts: nothing";
    ASSERT_EQ(s->SetEntries3DStateBits(0, 3, kEntryHidden, 1), 1);
    for (int k = 0; k < s->GetEntryNb(); ++k)
        EXPECT_TRUE(static_cast<const ENTRYSTATE*>(s->states.UseItem(k))->bits & kEntryHidden);
    // A last argument of 0 clears the bits. Part 2 had 0x03 and the hidden bit; without 0x01 and
    // hidden, 0x02 is left. Part 0 lies outside the range and keeps its hidden bit.
    ASSERT_EQ(s->SetEntries3DStateBits(2, 1, kEntryHidden | 0x01, 0), 1);
    EXPECT_EQ(static_cast<const ENTRYSTATE*>(s->states.UseItem(2))->bits, 0x02);
    EXPECT_EQ(static_cast<const ENTRYSTATE*>(s->states.UseItem(0))->bits, kEntryHidden);
}

TEST_F(Entry3DStore, InWholeSceneModeStateChangesSendTheSceneAgain) {
    Fill(s);
    INTERACTIVITY* r = s->UseInteractivity();
    struct Case {
        int whole;
        std::function<int()> op;
        bool clears;
    } cases[] = {
        {1, [&] { return s->SetEntries3DStateAndColor(0, 1, 1, 0, 0, 0); }, true},
        {1, [&] { return s->SetEntries3DStateBits(0, 1, 0x01, 1); }, true},
        {1, [&] { return s->SetEntries3DStateBits(0, 1, kEntryHidden, 1); }, false},
        {0, [&] { return s->SetEntries3DStateAndColor(0, 1, 1, 0, 0, 0); }, false},
    };
    for (const Case& c : cases) {
        // The record flags and the cursor are marks set anew for each case, so a case can't pass
        // on what an earlier one has cleared. In whole-scene mode any of the state changes here
        // but hiding clears them all.
        r->wholeScene = c.whole;
        r->sceneRecord.flags = 0x02;
        for (int k = 0; k < 3; ++k)
            static_cast<RENDERREC*>(r->records.UseItem(k))->flags = 0x02;
        r->navigation.cursorX = 7;
        ASSERT_EQ(c.op(), 1);
        EXPECT_EQ(+r->sceneRecord.flags, c.clears ? 0 : 0x02);
        // The operations change entry 0, but the record looked at is that of entry 2: in
        // whole-scene mode the records of the other entries are reset as well.
        EXPECT_EQ(Record(s, 2).flags, c.clears ? 0 : 0x02);
        EXPECT_EQ(+r->navigation.cursorX, c.clears ? 0 : 7);
        EXPECT_EQ(Records(s), 3) << "one record per 3D entry all the same";
    }
    r->wholeScene = 0;
}

TEST_F(Entry3DStore, NewColoursMarkThePartsChangedAndTheirDecorToBuild) {
    Fill(s);
    // The part tagged 30 holds a decor.
    static_cast<ENTRY3DPART*>(s->parts.items.UseItem(2))->decor = 0;
    for (int k = 0; k < s->GetEntryNb(); ++k)
        static_cast<ENTRY3DPART*>(s->parts.items.UseItem(k))->flags = 0;
    SPEN pen{0, 1, 1, RGB(1, 2, 3)};
    SBRUSH brush{0, RGB(4, 5, 6), 0};
    // The third argument picks the primitives by class. AddTagged's primitives answer to class 3,
    // as the next call shows, so with 9 no primitive matches and the part flags must stay clear.
    EXPECT_EQ(s->SetEntries3DPensAndBrushes(2, 1, 9, 1, nullptr, &pen, &brush), 0)
        << "no primitive of class 9: nothing changes";
    for (int k = 0; k < s->GetEntryNb(); ++k)
        EXPECT_EQ(PartFlags(k), 0);
    ASSERT_EQ(s->SetEntries3DPensAndBrushes(2, 1, 3, 1, nullptr, &pen, &brush), 1);
    EXPECT_EQ(PartFlags(0), 0);
    // Part 2 holds decor number 0, which counts as a decor like any other number. Its decor has to
    // be built again, while part 3, without one, is just marked changed.
    EXPECT_EQ(PartFlags(2), kPartChanged | kPartDecorToBuild);
    EXPECT_EQ(PartFlags(3), kPartChanged);
    SPEN outPen{};
    SBRUSH outBrush{};
    ASSERT_EQ(s->GetEntries3DPenAndBrush(2, 1, 3, &outPen, &outBrush), 1);
    EXPECT_EQ(+outBrush.color, RGB(4, 5, 6));
    EXPECT_EQ(s->GetEntries3DPenAndBrush(1, 1, 3, &outPen, &outBrush), 0) << "no parts";
    EXPECT_EQ(s->SetEntries3DPensAndBrushes(3, 1, 3, 1, nullptr, &pen, &brush), 0);
}

// ---------------------------------------------------------------------------------------
// What the store hands to the decor, texture and renderer modules

// Records, in order, the releases a store asks of the modules above it.
struct RecordedReleases final : StoreReleaseServices {
    std::vector<std::string> calls;
    void ReleaseDecorTextures(SCENE2D*) override { calls.push_back("decor textures"); }
    void ReleasePhotoTextureImages(SCENE2D*) override { calls.push_back("photo images"); }
    void InvalidateAllDecor(SCENE2D*) override { calls.push_back("all decor"); }
    void ReleaseRendererHandle(uint32_t* handle) override {
        // The text is made before the handle is set to 0, or each release would be recorded as
        // handle 0.
        calls.push_back("handle " + std::to_string(*handle));
        *handle = 0;
    }
    void ReleasePartDecorBitmap(SCENE2D*, int part) override {
        calls.push_back("decor bitmap " + std::to_string(part));
    }
    void ReleasePartsTextures(SCENE2D*, int first, int n) override {
        calls.push_back("parts " + std::to_string(first) + " " + std::to_string(n));
    }
    void ReleaseEntries3DTextures(SCENE2D*, int rank, int n) override {
        calls.push_back("entries " + std::to_string(rank) + " " + std::to_string(n));
    }
};

class StoreReleases : public Entry3DStore {
  protected:
    void SetUp() override {
        Entry3DStore::SetUp();
        // STORE_SetReleaseServices hands back the services that were in force. They are kept
        // because the setting is shared by all stores, not held by one.
        previous_ = STORE_SetReleaseServices(&recorded);
    }
    void TearDown() override {
        // Put back before the base fixture is taken down, so that what happens there no longer
        // reaches the recorder, which is a member of this fixture and ends with it.
        STORE_SetReleaseServices(previous_);
        Entry3DStore::TearDown();
    }
    RecordedReleases recorded;

  private:
    StoreReleaseServices* previous_ = nullptr;
};

TEST_F(StoreReleases, WhatGoesHandsOverTheTexturesOfExactlyItsParts) {
    // Entries 0, 1 and 2 hold parts 0-1, none and 2-4.
    struct Case {
        const char* what;
        std::function<int(SCENE2D*)> op;
        std::vector<std::string> calls;
    } cases[] = {
        {"the last entry", [](SCENE2D* st) { return st->RemoveEntries3D(2, 1); }, {"entries 2 1"}},
        {"an entry without parts", [](SCENE2D* st) { return st->RemoveEntries3D(1, 1); }, {}},
        {"parts inside an entry", [](SCENE2D* st) { return st->RemoveEntry3DParts(2, 1, 2); },
         {"parts 3 2"}},
        {"ranges",
         [](SCENE2D* st) {
             // Expected are parts 0 2 and then parts 2 3, each a first part and a count. The
             // second range still starts at part 2 although the first takes two parts away, so
             // part numbers refer to the store as it was before the removal.
             const int32_t ranks[] = {0, 2}, counts[] = {1, 1};
             return st->RemoveEntry3DRanges(ranks, counts, 2);
         },
         {"parts 0 2", "parts 2 3"}},
        {"emptied entries", [](SCENE2D* st) { return st->ClearEntries3D(0, 3); }, {"entries 0 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedStore st;
        Fill(st.s);
        Project(st.s);
        // Drops whatever the filling recorded, and the releases of the previous case's store,
        // which was destroyed at the end of its round.
        recorded.calls.clear();
        ASSERT_EQ(c.op(st.s), 1);
        EXPECT_EQ(recorded.calls, c.calls);
    }
}

TEST_F(StoreReleases, NewColoursHandOverTheDecorBitmapsOfDecorPartsOnly) {
    Fill(s);
    // Of entry 2's parts 2 to 4, part 3 alone holds a decor.
    static_cast<ENTRY3DPART*>(s->parts.items.UseItem(3))->decor = 0;
    SPEN pen{0, 1, 1, RGB(1, 2, 3)};
    SBRUSH brush{0, RGB(4, 5, 6), 0};
    recorded.calls.clear();
    ASSERT_EQ(s->SetEntries3DPensAndBrushes(2, 1, 3, 1, nullptr, &pen, &brush), 1);
    EXPECT_EQ(recorded.calls, std::vector<std::string>{"decor bitmap 3"});
}

TEST_F(StoreReleases, ClearingAndTheFlatDecorModeReachTheDecorAndTextures) {
    Fill(s);
    recorded.calls.clear();
    ASSERT_EQ(s->SetFlatDecorMode(1), 1);
    // Just one "all decor" may be recorded, from the first call. The other two entries expected
    // come from Clear, decor textures before photo images.
    EXPECT_EQ(s->SetFlatDecorMode(1), 0) << "no change, nothing handed over";
    s->Clear();
    EXPECT_EQ(recorded.calls,
              (std::vector<std::string>{"all decor", "decor textures", "photo images"}));
}

TEST(StoreReleasesNone, WithoutServicesARendererHandleIsOnlyCleared) {
    // The setting outlasts a test, so the former services are kept and put back at the end.
    StoreReleaseServices* previous = STORE_SetReleaseServices(nullptr);
    uint32_t handle = 77;
    STORE_ReleaseRendererHandle(&handle);
    EXPECT_EQ(handle, 0u);
    // A null handle has to be accepted; the test passes if the call returns.
    STORE_ReleaseRendererHandle(nullptr);
    STORE_SetReleaseServices(previous);
}

} // namespace
