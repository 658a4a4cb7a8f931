// The drawing-entry store: its record, member table and navigation record, the life of a
// store, and the entry keeping the scene relies on (append, insert, remove, clear, duplicate,
// move, state), with the draw order and every layer kept in step, also when memory runs out.
#include "tests/engine/geometry/geometry_test_util.h"
#include "tests/engine/model/view/view_test_util.h"

#include "engine/draw/cursor.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using Points = std::vector<POINT2D>;
// A test's short form of one primitive. AddPrim and BuiltStore turn it into a DRAWPRIM of this
// type plus one cluster of points, and that cluster stays empty when points is empty.
struct Prim {
    uint8_t type;
    Points points;
};

// A zeroed store record, created with the given flags, destroyed at the end of the test.
class Store : public GeometryTest {
  protected:
    // The record is zeroed but not yet created, because each test picks its own flags. Calling a
    // list method before Create would work on lists that have no item size.
    void SetUp() override {
        GeometryTest::SetUp();
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    }
    void TearDown() override {
        // Destroy comes before free because the lists lie inside the record itself. Tests that
        // destroy the store themselves leave or set created to false, so that it is not destroyed
        // a second time here.
        if (created) s->Destroy();
        std::free(s);
        GeometryTest::TearDown();
    }
    INTERACTIVITY* Create(uint16_t flags) {
        // Set before the call, since Create also answers null for a working store, such as one
        // whose flags ask for no navigation record. The return value therefore cannot tell
        // TearDown whether there is something to destroy.
        created = true;
        return s->Create(flags);
    }
    // Every list of the store with grow step 1, so that each addition needs new memory.
    void MakeTight() {
        // Tests call this right after Create, while the lists are still empty. With the usual grow
        // steps, up to thousands of items, a small addition would fit in spare room and an
        // injected failure would have nothing to hit.
        s->parts.Create(1, sizeof(ENTRY3DPART), 1);
        s->partGroups.Create(1, sizeof(PARTGROUP), 1);
        s->points3D0.Create(1, sizeof(POINT3D), 1);
        s->points3D2.Create(1, sizeof(POINT3D), 1);
        s->vertexBytes.Create(1, 1, 1);
        TightenEntryLists(s);
    }

    // Appends an entry with layer-0 primitives (and layer-1 ones when given).
    void AddEntry(const std::vector<Prim>& prims, const std::vector<Prim>& layer1 = {}) {
        // NewEntry must come first: it opens the empty layer-0 and layer-1 clusters at the end of
        // the store, and AddPrim adds to the last cluster of a layer. A failed ASSERT leaves this
        // helper but not the test that called it.
        ASSERT_EQ(s->NewEntry(), 1);
        for (const Prim& p : prims)
            AddPrim(&s->layer0, &s->points0, p);
        for (const Prim& p : layer1)
            AddPrim(&s->layer1, &s->points1, p);
    }
    static void AddPrim(VLIST* layer, VLIST* points, const Prim& p) {
        // One call adds the primitive to the layer's last cluster and opens its point cluster,
        // which keeps one point cluster per primitive. The lists are passed in, so the same helper
        // fills layers 0, 1 and 2.
        DRAWPRIM d;
        d.Init(p.type);
        ASSERT_EQ(layer->AddLastItemAndCluster(&d, points, p.points.data(), int(p.points.size())),
                  1);
    }
    // Entry e tagged by the x of its first point: e x 100 (its layer-0 primitives hold
    // `prims` of them), so that the tests can tell which entries remain.
    void AddTagged(int e, int prims = 1) {
        // For e = 2 and prims = 2, layer 0 gets polygons starting at (200,7) and (201,7), and
        // layer 1 a polyline at (200,1). With prims = 0 the layer-0 cluster stays empty, while
        // layer 1 and the state still carry the tag.
        std::vector<Prim> list;
        for (int k = 0; k < prims; ++k)
            list.push_back({primkind::kPolygon, {{e * 100 + k, 7}, {e * 100 + k, 8}}});
        AddEntry(list, {{primkind::kPolyline, {{e * 100, 1}}}});
        // NewEntry put the state last, so count - 1 is the entry just added. The tag goes into
        // grey, a single byte, which keeps it independent of the points and lets StateTags check
        // the states on their own.
        auto* state = static_cast<ENTRYSTATE*>(s->states.UseItem(s->states.count - 1));
        state->grey = uint8_t(e);
    }
    // A layer 2 with one cluster per entry, a primitive per entry tagged like layer 0.
    void AddLayer2(int entries) {
        // The clusters are opened by hand because NewEntry adds none to a layer 2 that is still
        // empty. Passing fewer entries than the store holds gives a layer that ends early, a case
        // the removal tests need.
        for (int e = 0; e < entries; ++e) {
            ASSERT_EQ(s->layer2.AddCluster(nullptr, 0), 1);
            AddPrim(&s->layer2, &s->points2, {primkind::kPolygon, {{e * 100, 2}}});
        }
    }
    void SetDrawOrder(const std::vector<int32_t>& order) {
        // The old order is emptied first, so the call replaces it. The order may leave out
        // entries, as the removal test does with entry 4.
        s->drawOrder.Clear();
        ASSERT_EQ(s->drawOrder.AddItems(order.data(), int(order.size())), 1);
    }
    std::vector<int32_t> DrawOrder() const {
        // UseItems may answer null for a list without items, so that case becomes an empty vector
        // instead of a range built on a null pointer.
        const auto* p = static_cast<const int32_t*>(s->drawOrder.UseItems());
        return p ? std::vector<int32_t>(p, p + s->drawOrder.count) : std::vector<int32_t>{};
    }
    // The tag of each cluster of a layer: x / 100 of its first primitive's first point, -1
    // for an empty cluster.
    std::vector<int> Tags(int layer) const {
        VLIST *prims, *points;
        s->GetLayerLists(layer, &prims, &points);
        std::vector<int> tags;
        for (int c = 0; c < prims->clusters.count; ++c) {
            INDEX d;
            prims->UseCluster(&d, c);
            if (d.count == 0) {
                tags.push_back(-1);
                continue;
            }
            // d.first is the number of the cluster's first primitive, and it serves as a point
            // cluster number because there is one point cluster per primitive. Once the lists are
            // out of step, the tags read from here mean nothing.
            const auto* p = static_cast<const POINT2D*>(points->UseCluster(d.first, nullptr));
            // The division drops the primitive's number within the entry: 201 / 100 gives 2. The
            // tag -2 stands for a first primitive that has no points, as opposed to -1 for a
            // cluster with no primitives.
            tags.push_back(p ? p->x / 100 : -2);
        }
        return tags;
    }
    std::vector<int> StateTags() const {
        // A freshly inserted entry has a zero state, so it reads as 0 here, the same as entry 0.
        // Tags shows -1 for it and tells the two apart.
        std::vector<int> tags;
        for (int e = 0; e < s->states.count; ++e)
            tags.push_back(static_cast<const ENTRYSTATE*>(s->states.UseItem(e))->grey);
        return tags;
    }
    // Every layer's point list holds one cluster per primitive, the entries agree.
    void ExpectInStep() const {
        // The unary + makes a temporary value, because gtest takes its arguments by reference and
        // these fields sit at unaligned offsets. Layer 2's cluster count is not compared with the
        // states, as that layer may hold fewer clusters than there are entries.
        EXPECT_EQ(+s->layer0.clusters.count, +s->states.count);
        EXPECT_EQ(+s->layer1.clusters.count, +s->states.count);
        EXPECT_EQ(+s->points0.clusters.count, +s->layer0.items.count);
        EXPECT_EQ(+s->points1.clusters.count, +s->layer1.items.count);
        EXPECT_EQ(+s->points2.clusters.count, +s->layer2.items.count);
    }
    // Taken before a call and compared after it. Equal snapshots are how the tests show that a
    // refused or failed call changed nothing, or that two ways of removing entries end alike.
    std::vector<std::string> Snapshot() const { return StoreSnapshot(s); }

    SCENE2D* s = nullptr;
    bool created = false;
};

int32_t Int32At(const void* record, size_t offset) {
    // The four bytes are copied out because the offset need not be a multiple of 4; the link at
    // 2018 is not.
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, 4);
    return v;
}

// Splits at CR LF. The text after the last separator is added too, so nine lines mean eight
// separators and no line end after the last line, and an empty text gives one empty line. The list
// must hold a closing NUL.
std::vector<std::string> Lines(const LIST& text) {
    const char* p = static_cast<const char*>(text.UseItems());
    std::string all = p ? std::string(p) : std::string();
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = all.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(all.substr(start, at - start));
    lines.push_back(all.substr(start));
    return lines;
}

// ---------------------------------------------------------------------------------------
// Records and the life of a store

TEST(Scene2DRecords, SizesAreThoseOfTheFiles) {
    // These sizes hold only without alignment padding: an odd size such as SYNCPT's 25 bytes
    // leaves no room for it. ReadFileRecord refuses an image that is one byte longer or shorter
    // than SCENE2D, so a changed field size makes existing images unreadable.
    EXPECT_EQ(sizeof(SCENE2D), 2302u);
    EXPECT_EQ(sizeof(CURSOR), 124u);
    EXPECT_EQ(sizeof(POSSIBLECUTS), 66u);
    EXPECT_EQ(sizeof(DRAWPRIM), 34u);
    EXPECT_EQ(sizeof(ENTRY3DPART), 64u);
    EXPECT_EQ(sizeof(PARTGROUP), 12u);
    EXPECT_EQ(sizeof(SYNCPT), 25u);
    EXPECT_EQ(sizeof(ENTRYSTATE), 4u);
    EXPECT_EQ(sizeof(INTERACTIVITY), 1182u);
}

TEST(Scene2DRecords, SyncPointInitFillsInOrderAndReturnsTheRecord) {
    SYNCPT p;
    // The fill pattern makes a field that Init forgets show up as garbage instead of a lucky zero.
    std::memset(&p, 0xAB, sizeof p);
    EXPECT_EQ(p.Init(-5, 7, 1.25, 31, -1, 12), &p);
    EXPECT_EQ(+p.x, -5);
    EXPECT_EQ(+p.y, 7);
    EXPECT_EQ(+p.angle, 1.25);
    // Init was given the plain number 31, so this line also pins the value of kRightReceiver.
    EXPECT_EQ(+p.type, primkind::kRightReceiver);
    EXPECT_EQ(+p.code, -1);
    EXPECT_EQ(+p.entry, 12);
}

TEST_F(Store, ThreeDStoreOwnsANavigationRecordWithNineHelpLines) {
    // Bit 0x4000 is what asks for the navigation record: the next test creates stores with 0, 1
    // and 4 and gets none.
    INTERACTIVITY* record = Create(0x4004);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(s->UseInteractivity(), record);
    // The flags lie at byte 12 of the record. Reading them by offset also pins their place in the
    // file image.
    EXPECT_EQ(Int32At(s, 12), 0x4004);
    EXPECT_EQ(Int32At(s, 560), 1) << "elevation observer flags";
    EXPECT_NE(+s->interactivityLink, 0u);
    const std::vector<std::string> lines = Lines(record->helpText);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "Bouton droit de la souris = Avancer, reculer et tourner");
    // The accented letters are single Latin-1 bytes, not UTF-8. A hex escape swallows the hex
    // digits that follow it, so a letter from a to f directly after one would need the string
    // literal to be split.
    EXPECT_EQ(lines[3], "S ou Ctrl+Curseur gauche = D\xE9placement \xE0 gauche");
    EXPECT_EQ(lines[8], "- = Moins vite");
    EXPECT_EQ(+record->lineWidth, 1.0f);
    EXPECT_EQ(+record->overlayColour, 0u);
    EXPECT_EQ(+record->records.itemSize, 24);
    EXPECT_EQ(+record->cameraPositions.itemSize, 36);
}

TEST_F(Store, StoresWithoutTheFlagHaveNoNavigationRecord) {
    for (uint16_t flags : {0x0000, 0x0001, 0x0004}) {
        // The same record is used for three stores, so it is zeroed before each. Create is called
        // on the store directly, which leaves created false; each round destroys its own store.
        std::memset(static_cast<void*>(s), 0, sizeof *s);
        EXPECT_EQ(s->Create(flags), nullptr);
        EXPECT_EQ(+s->flags, flags);
        EXPECT_EQ(+s->interactivityLink, 0u);
        EXPECT_EQ(s->UseInteractivity(), nullptr);
        s->Destroy();
    }
}

TEST_F(Store, ANavigationRecordThatCannotBeAllocatedLeavesNone) {
    // With a skip of 0 the first allocation fails, and in Create that one belongs to the
    // navigation record. The flags keep bit 0x4000 all the same, so the flags alone do not prove
    // that the record exists.
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(Create(0x4004), nullptr);
    platform::HeapClearFailures();
    EXPECT_EQ(+s->interactivityLink, 0u);
    EXPECT_EQ(+s->flags, 0x4004);
    EXPECT_EQ(s->NewEntry(), 1) << "the store itself works";
}

TEST_F(Store, CreationKeepsTheCamerasLightingAndDecorSettings) {
    // Bytes 16 to 1737 lie between the flags and the first list. Multiplying by 7, an odd number,
    // gives 256 different values in a row, so a shifted or zeroed stretch cannot go unnoticed.
    auto* bytes = reinterpret_cast<uint8_t*>(s);
    for (size_t i = 16; i < 1738; ++i)
        bytes[i] = uint8_t(i * 7);
    std::vector<uint8_t> before(bytes + 16, bytes + 1738);
    Create(0x0001);
    std::vector<uint8_t> after(bytes + 16, bytes + 1738);
    // Only the elevation observer's flags change.
    std::memcpy(&after[560 - 16], &before[560 - 16], 4);
    // Bytes 560 to 563, at index 544 in these copies, were put back to their old value first.
    // Everything else must match, so a caller may set cameras and lighting before Create.
    EXPECT_EQ(after, before);
    EXPECT_EQ(+s->elevation.flags, 1);
}

TEST_F(Store, MemberTableNamesEveryListInItsOrder) {
    Create(0x0004);
    // A clustered list takes two places in the table: its 8-byte cluster index, then its items.
    // The parts, for example, are 1738 with size 8 and 1758 with size 64, 20 bytes being the size
    // of one LIST.
    const SCENE2DMEMBER* t = SCENE2D_MemberTable();
    // parts, part groups, 3D points of layers 0 and 2, byte clusters, decors, photo textures,
    // texture coordinates, lights, states, then per layer primitives and points, draw order.
    const int32_t offsets[kScene2DMemberCount] = {
        1738, 1758, 1778, 1798, 1818, 1838, 1858, 1878, 1898, 1918, 1938, 1958, 1978, 1998,
        2022, 2042, 2062, 2162, 2182, 2082, 2102, 2202, 2222, 2122, 2142, 2242, 2262, 2282};
    // The table does not follow memory order in the layers: the primitives of layers 0, 1 and 2
    // lie together from 2042 on and their points from 2162 on, while the table pairs each layer
    // with its points.
    const int32_t sizes[kScene2DMemberCount] = {8, 64, 8,  12, 8, 14, 8,  14, 8, 1, 28, 256, 8, 60,
                                                4, 8,  34, 8,  8, 8,  34, 8,  8, 8, 34, 8,   8, 4};
    for (int k = 0; k < kScene2DMemberCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t[k].offset, offsets[k]);
        EXPECT_EQ(t[k].itemSize, sizes[k]);
        EXPECT_EQ(t[k].minusOne, -1);
        EXPECT_EQ(t[k].zero1 | t[k].zero2, 0);
        // The difference of addresses shows that GetMember answers the list inside this record,
        // not a copy. The draw order comes last: 2282 + 20 is 2302, the size of the record.
        LIST* member = s->GetMember(k);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(member) - reinterpret_cast<uint8_t*>(s), offsets[k]);
        EXPECT_EQ(+member->itemSize, sizes[k]) << "created with its item size";
        EXPECT_EQ(+member->count, 0);
        EXPECT_EQ(s->GetMemberFrom1(k + 1), member);
    }
    // The range is checked at both ends: -1 and 28 are the first numbers outside 0 to 27. For the
    // variant that counts from 1, the number 0 is outside.
    EXPECT_EQ(s->GetMember(-1), nullptr);
    EXPECT_EQ(s->GetMember(28), nullptr);
    EXPECT_EQ(s->GetMemberFrom1(0), nullptr);
    // Grow steps: 500 entries, 1,500 point clusters, 2,000 3D point clusters.
    EXPECT_EQ(+s->states.growStep, 500);
    // The steps follow what the lists count. Layer clusters grow like the states, one per entry,
    // and point clusters grow by 1500 like the primitives, one per primitive.
    EXPECT_EQ(+s->layer0.clusters.growStep, 500);
    EXPECT_EQ(+s->layer0.items.growStep, 1500);
    EXPECT_EQ(+s->points1.clusters.growStep, 1500);
    EXPECT_EQ(+s->points3D2.items.growStep, 10000);
    EXPECT_EQ(+s->vertexBytes.clusters.growStep, 2000);
    EXPECT_EQ(+s->photoTextures.growStep, 50);
}

TEST_F(Store, LayerListsByNumber) {
    Create(0x0001);
    // Any number other than 0 and 1 is answered with layer 2, as 7 and -1 show. A wrong layer
    // number is therefore not reported, and callers have to pass the right one.
    const struct {
        int layer;
        VLIST* prims;
        VLIST* points;
    } cases[] = {{0, &s->layer0, &s->points0},
                 {1, &s->layer1, &s->points1},
                 {2, &s->layer2, &s->points2},
                 {7, &s->layer2, &s->points2},
                 {-1, &s->layer2, &s->points2}};
    for (const auto& c : cases) {
        VLIST *prims = nullptr, *points = nullptr;
        s->GetLayerLists(c.layer, &prims, &points);
        EXPECT_EQ(prims, c.prims) << c.layer;
        EXPECT_EQ(points, c.points) << c.layer;
    }
}

TEST_F(Store, FlatDecorModeAnswersWhetherItChanged) {
    Create(0x4004);
    // The answer tells whether the flag changed, not whether the call worked. The mode is bit
    // 0x1000 of the flags: 0x4004 becomes 0x5004, and the other bits stay.
    EXPECT_EQ(s->SetFlatDecorMode(1), 1);
    EXPECT_EQ(s->SetFlatDecorMode(1), 0);
    EXPECT_EQ(+s->flags, 0x5004);
    EXPECT_EQ(s->SetFlatDecorMode(7), 0) << "any non-zero value is on";
    EXPECT_EQ(s->SetFlatDecorMode(0), 1);
    EXPECT_EQ(s->SetFlatDecorMode(0), 0);
    EXPECT_EQ(+s->flags, 0x4004);
}

TEST_F(Store, ClearEmptiesTheListsAndKeepsTheNavigationRecord) {
    INTERACTIVITY* record = Create(0x4004);
    ASSERT_NE(record, nullptr);
    for (int e = 0; e < 3; ++e)
        AddTagged(e, 2);
    SetDrawOrder({2, 1, 0});
    ASSERT_EQ(record->AppendEntry(), 1);
    record->overlayColour = 0x123456;
    // A setting outside the lists, to show that Clear empties the lists but leaves the cameras
    // alone. The navigation record also stays in place, though its own records and overlay colour
    // are reset.
    s->perspective.eyeStep = 77;
    s->Clear();
    for (int k = 0; k < kScene2DMemberCount; ++k)
        EXPECT_EQ(+s->GetMember(k)->count, 0) << k;
    EXPECT_EQ(s->UseInteractivity(), record);
    EXPECT_EQ(+record->records.count, 0);
    EXPECT_EQ(+record->overlayColour, 0u);
    EXPECT_EQ(+s->perspective.eyeStep, 77);
    EXPECT_EQ(s->NewEntry(), 1);
}

TEST_F(Store, DestroyFreesEveryBlockAndForgetsTheLinks) {
    // Counted before Create, so the comparison after Destroy covers what the store, its entries
    // and its navigation record took from the heap.
    const size_t blocks = platform::HeapLiveBlocks();
    Create(0x4004);
    for (int e = 0; e < 4; ++e)
        AddTagged(e, 3);
    SetDrawOrder({0, 1, 2, 3});
    LIST objects;
    objects.Create(4, 4);
    s->SetObjectList(&objects);
    EXPECT_EQ(s->UseObjectList(), &objects);
    SCENE2D copy;
    // The bytes of both links are copied along, yet the copy gets null for each. A link answers
    // only to the record it was set on, so moving a store with memcpy loses its object list and
    // navigation record.
    std::memcpy(static_cast<void*>(&copy), s, sizeof copy);
    // A copy of the record reaches none of the links, and destroying it frees nothing of
    // the original's.
    EXPECT_EQ(copy.UseInteractivity(), nullptr);
    EXPECT_EQ(copy.UseObjectList(), nullptr);
    // Clearing the link through the copy must not reach the store's own link, which the next line
    // checks.
    copy.SetObjectList(nullptr);
    EXPECT_EQ(s->UseObjectList(), &objects);
    ASSERT_NE(s->UseInteractivity(), nullptr);
    s->Destroy();
    // The store is already destroyed, so TearDown must only free the record.
    created = false;
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
    EXPECT_EQ(s->UseInteractivity(), nullptr);
    EXPECT_EQ(s->UseObjectList(), nullptr);
}

// ---------------------------------------------------------------------------------------
// The record in a file

TEST_F(Store, TheFileImageHasNoLinks) {
    Create(0x4004);
    LIST objects;
    objects.Create(4, 4);
    s->SetObjectList(&objects);
    ASSERT_NE(+s->objectListLink, 0u);
    ASSERT_NE(+s->interactivityLink, 0u);
    s->perspective.eyeStep = 65;
    uint8_t image[sizeof(SCENE2D)];
    s->ToFileRecord(image);
    // Bytes 0 and 2018 hold the two links. They mean something only in the running program, so the
    // image has zeros there.
    EXPECT_EQ(Int32At(image, 0), 0);
    EXPECT_EQ(Int32At(image, 2018), 0);
    EXPECT_EQ(Int32At(image, 12), 0x4004);
    // The comparison runs from the cameras up to the second link and so takes in the list records
    // that begin at 1738. The image carries them as they are, and it is the reader's task to
    // ignore them.
    EXPECT_EQ(std::memcmp(image + 16, reinterpret_cast<uint8_t*>(s) + 16, 2018 - 16), 0);
    EXPECT_NE(s->UseObjectList(), nullptr) << "the store itself keeps its links";
}

TEST_F(Store, ReadingAFileImageTakesOnlyCamerasLightingAndDecorSettings) {
    Create(0x4004);
    AddTagged(0);
    INTERACTIVITY* record = s->UseInteractivity();
    uint8_t image[sizeof(SCENE2D)];
    std::memset(image, 0xEE, sizeof image);
    SCENE2D other{};
    other.perspective.eyeStep = 99;
    other.lightIntensity = 0.5f;
    other.decorBackground = 0x00FF00;
    other.ToFileRecord(image + 0); // whole record, lists of another store included
    // From 1738 on the image now holds garbage for the lists and the second link. Had the reader
    // taken any of it, the entry count and the tags below would be wrong.
    std::memset(image + 1738, 0x5A, sizeof image - 1738);
    EXPECT_EQ(s->ReadFileRecord(image, int(sizeof image)), 1);
    EXPECT_EQ(+s->perspective.eyeStep, 99);
    EXPECT_EQ(+s->lightIntensity, 0.5f);
    EXPECT_EQ(+s->decorBackground, 0x00FF00u);
    EXPECT_EQ(+s->flags, 0x4004);
    EXPECT_EQ(s->UseInteractivity(), record);
    EXPECT_EQ(s->GetEntryNb(), 1);
    EXPECT_EQ(Tags(0), (std::vector<int>{0}));
    // The size must match exactly: a longer image is refused just like a shorter one.
    EXPECT_EQ(s->ReadFileRecord(image, int(sizeof image) - 1), 0);
    EXPECT_EQ(s->ReadFileRecord(image, int(sizeof image) + 1), 0);
    EXPECT_EQ(s->ReadFileRecord(nullptr, int(sizeof image)), 0);
}

// Damaged images (seeded flips, random and extreme values anywhere) never reach the lists
// or the links: the store goes on working and frees everything.
TEST_F(Store, DamagedFileImagesLeaveTheStoreWorking) {
    Create(0x4004);
    for (int e = 0; e < 3; ++e)
        AddTagged(e);
    uint8_t good[sizeof(SCENE2D)];
    s->ToFileRecord(good);
    // A fixed seed gives the same images in each run, so a failing round can be repeated.
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        uint8_t image[sizeof(SCENE2D)];
        std::memcpy(image, good, sizeof image);
        const int flips = 1 + int(random() % 64);
        for (int f = 0; f < flips; ++f)
            image[random() % sizeof image] ^= uint8_t(1u << (random() % 8));
        // Every third round also puts 0xFF over both links and over the states, the layer-0
        // clusters and the draw order, which makes their counts -1. The length is capped at the
        // end of the image; at 2282 exactly 20 bytes are left.
        if (round % 3 == 0)
            for (size_t at : {size_t(0), size_t(2018), size_t(2022), size_t(2042), size_t(2282)})
                std::memset(image + at, 0xFF, 20 > sizeof image - at ? sizeof image - at : 20);
        ASSERT_EQ(s->ReadFileRecord(image, int(sizeof image)), 1);
        // The remainder is at most 2301, one less than the record, so this length is too short in
        // each round.
        ASSERT_EQ(s->ReadFileRecord(image, int(random() % sizeof image)), 0) << "cut";
        ASSERT_NE(s->UseInteractivity(), nullptr);
        ASSERT_EQ(s->GetEntryNb(), 3);
    }
    EXPECT_EQ(s->NewEntry(), 1);
    EXPECT_EQ(s->RemoveEntries(0, 2), 1);
    // Of entries 0, 1, 2 and the new one, the first two are removed. Entry 2 keeps its tag and the
    // new entry, which has no primitives, reads as -1.
    EXPECT_EQ(Tags(0), (std::vector<int>{2, -1}));
    ExpectInStep();
}

// ---------------------------------------------------------------------------------------
// Appending, inserting, removing

TEST_F(Store, NewEntryAddsAZeroStateAndEmptyClusters) {
    Create(0x0001);
    EXPECT_EQ(s->NewEntry(), 1);
    EXPECT_EQ(s->GetEntryNb(), 1);
    EXPECT_EQ(+s->layer0.clusters.count, 1);
    EXPECT_EQ(+s->layer1.clusters.count, 1);
    EXPECT_EQ(+s->layer2.clusters.count, 0) << "no shadow layer yet";
    // An ENTRYSTATE is 4 bytes long, so this one number covers all its fields.
    EXPECT_EQ(Int32At(s->states.UseItem(0), 0), 0);
}

TEST_F(Store, AFailedAppendTakesBackWhatItAdded) {
    Create(0x0001);
    MakeTight();
    AddTagged(0);
    // Each round lets one more allocation through before the failure, so each allocation of
    // NewEntry fails once. When skip passes the number it needs, the call succeeds and the loop
    // ends; the limit of 20 stops a call that keeps failing. The other failure loops work the same
    // way.
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 20);
        const auto before = Snapshot();
        platform::HeapInjectFailures(skip, 1);
        const int result = s->NewEntry();
        platform::HeapClearFailures();
        if (result) break;
        EXPECT_EQ(Snapshot(), before) << "failure after " << skip << " allocations";
    }
    EXPECT_EQ(s->GetEntryNb(), 2);
    ExpectInStep();
}

TEST_F(Store, AppendingThenRemovingLeavesTheStoreAsItWas) {
    Create(0x0001);
    for (int e = 0; e < 3; ++e)
        AddTagged(e, 2);
    // Layer 2 and the draw order are filled before the snapshot, so that adding and removing an
    // entry is checked against them as well.
    AddLayer2(3);
    SetDrawOrder({2, 0, 1});
    const auto before = Snapshot();
    AddTagged(3, 2);
    ASSERT_EQ(s->GetEntryNb(), 4);
    EXPECT_EQ(s->RemoveEntries(3, 1), 1);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Store, RemovingEntriesTakesThemOutOfTheDrawOrder) {
    Create(0x0001);
    for (int e = 0; e < 6; ++e)
        AddTagged(e);
    SetDrawOrder({5, 2, 0, 3, 1});
    EXPECT_EQ(s->RemoveEntries(2, 2), 1);
    // Entries 2 and 3 leave the order and higher numbers drop by two: {5, 2, 0, 3, 1} becomes {3,
    // 0, 1}. The entries that remain keep their order among themselves.
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{3, 0, 1}));
    EXPECT_EQ(StateTags(), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(Tags(1), (std::vector<int>{0, 1, 4, 5}));
    ExpectInStep();
}

TEST_F(Store, RemovingLeavesALayerThatDoesNotReachTheRangeAlone) {
    Create(0x0001);
    for (int e = 0; e < 5; ++e)
        AddTagged(e, e % 3);
    AddLayer2(3); // shadows of the first three entries only
    // Layer 2 ends at entry 2, so a range starting at 3 finds nothing there and the layer stays
    // whole. Entry 0 has no layer-0 primitives because 0 % 3 is 0, hence its tag -1.
    EXPECT_EQ(s->RemoveEntries(3, 2), 1);
    EXPECT_EQ(Tags(0), (std::vector<int>{-1, 1, 2}));
    EXPECT_EQ(Tags(2), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s->RemoveEntries(1, 1), 1);
    EXPECT_EQ(Tags(0), (std::vector<int>{-1, 2}));
    EXPECT_EQ(Tags(2), (std::vector<int>{0, 2}));
    ExpectInStep();
}

TEST_F(Store, RemovingBadRangesChangesNothing) {
    Create(0x0001);
    for (int e = 0; e < 4; ++e)
        AddTagged(e);
    SetDrawOrder({3, 2, 1, 0});
    const auto before = Snapshot();
    // In the last case rank + n does not fit an int, so the range has to be checked without adding
    // the two. An empty range at rank 0 is refused as well, whereas RemoveEntryRanges skips empty
    // ranges.
    const struct {
        int rank, n;
    } cases[] = {{-1, 1}, {0, 0}, {0, -2}, {3, 2}, {4, 1}, {2, 0x7FFFFFFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(s->RemoveEntries(c.rank, c.n), 0) << c.rank << "+" << c.n;
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(Store, SeveralRangesGoInOnePassLikeOneRangeAtATime) {
    // The ranks refer to the entries as they stood before the call. {0, 2, 6} with {2, 1, 2}
    // removes entries 0, 1, 2, 6 and 7 and leaves 3, 4 and 5.
    const struct {
        std::vector<int32_t> ranks, counts;
    } cases[] = {
        {{0}, {1}},
        {{1, 4}, {2, 1}},
        {{0, 2, 6}, {2, 1, 2}},
        {{3, 3, 5}, {0, 2, 0}}, // empty ranges are skipped
        {{0}, {8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ranks));
        // Reference: the same ranges removed one by one from the last.
        Create(0x0004);
        for (int e = 0; e < 8; ++e)
            AddTagged(e, e % 3);
        AddLayer2(6);
        SetDrawOrder({7, 0, 6, 1, 5, 2, 4, 3});
        // Going from the last range to the first keeps the earlier ranks valid, since a removal
        // renumbers only the entries behind it.
        for (int r = int(c.ranks.size()) - 1; r >= 0; --r)
            if (c.counts[r] > 0) {
                ASSERT_EQ(s->RemoveEntries(c.ranks[r], c.counts[r]), 1);
            }
        const auto expected = Snapshot();
        s->Destroy();
        // The second run starts from a zeroed record like the first, so that a difference can come
        // only from the way the ranges were removed.
        std::memset(static_cast<void*>(s), 0, sizeof *s);

        Create(0x0004);
        for (int e = 0; e < 8; ++e)
            AddTagged(e, e % 3);
        AddLayer2(6);
        SetDrawOrder({7, 0, 6, 1, 5, 2, 4, 3});
        EXPECT_EQ(s->RemoveEntryRanges(c.ranks.data(), c.counts.data(), int(c.ranks.size())), 1);
        EXPECT_EQ(Snapshot(), expected);
        ExpectInStep();
        s->Destroy();
        std::memset(static_cast<void*>(s), 0, sizeof *s);
        // The record is zeroed and no longer a created store, so TearDown must not destroy it. If
        // an ASSERT ends the test earlier, created is still true and the live store is destroyed.
        created = false;
    }
}

TEST_F(Store, BadRangeListsReportFailureAndChangeNothing) {
    Create(0x0001);
    for (int e = 0; e < 6; ++e)
        AddTagged(e);
    SetDrawOrder({0, 1, 2, 3, 4, 5});
    const auto before = Snapshot();
    const struct {
        std::vector<int32_t> ranks, counts;
    } cases[] = {
        {{3, 1}, {1, 1}}, // descending
        {{1, 2}, {2, 1}}, // overlapping
        {{1, 5}, {1, 2}}, // beyond the entries
        {{0}, {-1}},      // negative count
        {{-1}, {1}},      // negative rank
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s->RemoveEntryRanges(c.ranks.data(), c.counts.data(), int(c.ranks.size())), 0)
            << ::testing::PrintToString(c.ranks);
        EXPECT_EQ(Snapshot(), before);
    }
    // Null tables are refused when a range is asked for, but with zero ranges there is nothing to
    // read and the call succeeds.
    EXPECT_EQ(s->RemoveEntryRanges(nullptr, nullptr, 1), 0);
    EXPECT_EQ(s->RemoveEntryRanges(nullptr, nullptr, 0), 1);
    // No work memory: failure, nothing done.
    const int32_t ranks[] = {1, 3}, counts[] = {1, 1};
    platform::HeapInjectFailures(0, 1);
    // The first allocation is the work memory, taken before anything is removed. That order is
    // what lets the call fail and leave the store untouched.
    EXPECT_EQ(s->RemoveEntryRanges(ranks, counts, 2), 0);
    platform::HeapClearFailures();
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(s->RemoveEntryRanges(ranks, counts, 2), 1);
    EXPECT_EQ(StateTags(), (std::vector<int>{0, 2, 4, 5}));
    // Entries 1 and 3 are gone. The rest, 0, 2, 4 and 5, are renumbered 0 to 3.
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(Store, AStoreOutOfStepIsNotTouched) {
    Create(0x0001);
    for (int e = 0; e < 3; ++e)
        AddTagged(e, 2);
    // A point cluster lost: the layer no longer holds one per primitive.
    ASSERT_EQ(s->points0.RemoveLastCluster(), 1);
    // Layer 0 now has 6 primitives but 5 point clusters. Primitive numbers are used as point
    // cluster numbers, so removing by them could hit the wrong points; the calls below check this
    // first and refuse.
    const auto before = Snapshot();
    EXPECT_EQ(s->RemoveEntries(2, 1), 0);
    const int32_t ranks[] = {0, 2}, counts[] = {1, 1};
    EXPECT_EQ(s->RemoveEntryRanges(ranks, counts, 2), 0);
    EXPECT_EQ(s->ClearEntries(1, 2), 0);
    EXPECT_EQ(s->DuplicateEntry(2, 0, 0), 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(Store, InsertingShiftsTheDrawOrderAndTheEntriesAfter) {
    Create(0x0001);
    for (int e = 0; e < 3; ++e)
        AddTagged(e);
    SetDrawOrder({0, 1, 2});
    EXPECT_EQ(s->InsertEntry(1), 1);
    // Numbers from the insertion rank on go up by one, giving {0, 2, 3}, and the new entry 1 is
    // put at position 1 of the order.
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Tags(0), (std::vector<int>{0, -1, 1, 2}));
    EXPECT_EQ(Tags(1), (std::vector<int>{0, -1, 1, 2}));
    EXPECT_EQ(StateTags(), (std::vector<int>{0, 0, 1, 2}));
    ExpectInStep();

    SetDrawOrder({3, 0, 2, 1});
    EXPECT_EQ(s->InsertEntry(4), 1) << "at the end";
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{3, 0, 2, 1, 4}));
    EXPECT_EQ(s->InsertEntry(0), 1);
    // The position in the order equals the rank, whatever stands there. Inserting at 0 raises {3,
    // 0, 2, 1, 4} to {4, 1, 3, 2, 5} and puts 0 in front, not beside the entry that used to be 0.
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{0, 4, 1, 3, 2, 5}));
}

TEST_F(Store, InsertingLeavesAnEmptyDrawOrderEmpty) {
    Create(0x0001);
    for (int e = 0; e < 2; ++e)
        AddTagged(e);
    EXPECT_EQ(s->InsertEntry(1), 1);
    // The new entry is not added to an empty order. An order holding just that entry would leave
    // out the entries already in the store.
    EXPECT_TRUE(DrawOrder().empty());
    EXPECT_EQ(s->GetEntryNb(), 3);
}

TEST_F(Store, InsertingOutsideTheEntriesOrWithoutMemoryChangesNothing) {
    Create(0x0001);
    MakeTight();
    for (int e = 0; e < 3; ++e)
        AddTagged(e);
    SetDrawOrder({2, 1, 0});
    const auto before = Snapshot();
    EXPECT_EQ(s->InsertEntry(-1), 0);
    // With three entries rank 3 still appends, so 4 is the first rank that is too high.
    EXPECT_EQ(s->InsertEntry(4), 0);
    EXPECT_EQ(Snapshot(), before);
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 20);
        platform::HeapInjectFailures(skip, 1);
        const int result = s->InsertEntry(1);
        platform::HeapClearFailures();
        if (result) break;
        EXPECT_EQ(Snapshot(), before) << "failure after " << skip << " allocations";
    }
    // {2, 1, 0} is raised to {3, 2, 0}, then 1 goes in at position 1. The failed rounds before
    // left no trace, or the numbers would have been raised more than once.
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{3, 1, 2, 0}));
    ExpectInStep();
}

TEST_F(Store, ClearingEntriesKeepsThemEmpty) {
    Create(0x0004);
    for (int e = 0; e < 4; ++e)
        AddTagged(e, 2);
    AddLayer2(4);
    for (int e = 0; e < 4; ++e)
        ASSERT_EQ(s->vertexBytes.AddCluster(nullptr, 12), 1);
    SetDrawOrder({3, 2, 1, 0});
    EXPECT_EQ(s->ClearEntries(1, 2), 1);
    EXPECT_EQ(s->GetEntryNb(), 4);
    EXPECT_EQ(StateTags(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Tags(0), (std::vector<int>{0, -1, -1, 3}));
    EXPECT_EQ(Tags(1), (std::vector<int>{0, -1, -1, 3}));
    EXPECT_EQ(Tags(2), (std::vector<int>{0, -1, -1, 3}));
    // Each entry had 12 vertex bytes, so clearing two of the four leaves 24. The byte clusters
    // themselves stay, emptied like those of the layers.
    EXPECT_EQ(s->vertexBytes.GetItemNbInClusters(0, 4), 24);
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{3, 2, 1, 0}));
    ExpectInStep();
    EXPECT_EQ(s->ClearEntries(3, 2), 0);
    EXPECT_EQ(s->ClearEntries(-1, 1), 0);
    // An empty range right behind the last entry is accepted here, unlike in RemoveEntries, where
    // a count of 0 answers 0.
    EXPECT_EQ(s->ClearEntries(4, 0), 1);
}

// ---------------------------------------------------------------------------------------
// Duplicating and moving

TEST_F(Store, DuplicatingAppendsAMovedCopy) {
    Create(0x0001);
    AddTagged(0);
    AddEntry({{primkind::kPolygon, {{10, 20}, {30, 40}, {50, 60}}},
              {primkind::kRightAnchor, {{5, 5}, {0, 0}}}},
             {{primkind::kPolyline, {{1, 1}}}});
    auto* state = static_cast<ENTRYSTATE*>(s->states.UseItem(1));
    *state = ENTRYSTATE{0x11, 20, 30, 0x45};
    AddTagged(2);
    EXPECT_EQ(s->DuplicateEntry(1, 100, -10), 1);
    ASSERT_EQ(s->GetEntryNb(), 4);
    EXPECT_EQ(Int32At(s->states.UseItem(3), 0), Int32At(s->states.UseItem(1), 0));
    int32_t n = 0;
    auto* prims = static_cast<DRAWPRIM*>(s->layer0.UseCluster(3, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(+prims[0].type, primkind::kPolygon);
    EXPECT_EQ(+prims[1].type, primkind::kRightAnchor);
    // The copy has a layer-1 cluster, as an entry needs one to stay in step, but the cluster is
    // empty.
    EXPECT_EQ(s->layer1.GetItemNbInClusters(3, 1), 0) << "no decor drawing copied";
    // The copy's two primitives are the last two of the layer, and their numbers are also the
    // numbers of their point clusters.
    const int first = s->layer0.items.count - 2;
    auto* a = static_cast<POINT2D*>(s->points0.UseCluster(first, &n));
    ASSERT_EQ(n, 3);
    // (10, 20) moved by (100, -10). Only the copy moves: the source is read again below and still
    // starts at (10, 20).
    EXPECT_EQ(a[0], (POINT2D{110, 10}));
    EXPECT_EQ(a[2], (POINT2D{150, 50}));
    auto* b = static_cast<POINT2D*>(s->points0.UseCluster(first + 1, &n));
    ASSERT_EQ(n, 2);
    EXPECT_EQ(b[0], (POINT2D{105, -5}));
    EXPECT_EQ(b[1], (POINT2D{0, 0})) << "an anchor's angle slot stays";
    auto* source = static_cast<POINT2D*>(s->points0.UseCluster(1, &n));
    EXPECT_EQ(source[0], (POINT2D{10, 20})) << "the original stays";
    ExpectInStep();
}

TEST_F(Store, AFailedDuplicateAddsNothing) {
    Create(0x0001);
    MakeTight();
    AddTagged(0, 3);
    AddTagged(1, 2);
    const auto before = Snapshot();
    EXPECT_EQ(s->DuplicateEntry(2, 0, 0), 0);
    EXPECT_EQ(s->DuplicateEntry(-1, 0, 0), 0);
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 30);
        platform::HeapInjectFailures(skip, 1);
        const int result = s->DuplicateEntry(0, 1, 1);
        platform::HeapClearFailures();
        if (result) break;
        EXPECT_EQ(Snapshot(), before) << "failure after " << skip << " allocations";
    }
    EXPECT_EQ(s->GetEntryNb(), 3);
    // The move by 1 keeps the tag: the copy's first x is 1, and 1 / 100 is 0, the tag of its
    // source.
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 1, 0}));
    ExpectInStep();
}

TEST_F(Store, MovingCarriesThePointsThatPlaceEachKind) {
    Create(0x0001);
    const Points five = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};
    // The number of leading points that move; the points after them hold other values and must
    // stay. For type 23 the points (0,0), (1,1) and (2,2) become (10,-20), (11,-19) and (12,-18),
    // while (3,3) and (4,4) stay. Type 200 is moved not at all.
    const struct {
        uint8_t type;
        int moved;
    } cases[] = {{0, 5},  {1, 5},  {2, 5},  {41, 5}, {45, 5}, {46, 5}, {47, 5}, {23, 3},
                 {52, 3}, {3, 1},  {4, 1},  {5, 1},  {9, 1},  {10, 1}, {11, 1}, {12, 1},
                 {13, 1}, {20, 1}, {22, 1}, {24, 1}, {30, 1}, {31, 1}, {32, 1}, {38, 1},
                 {53, 1}, {6, 0},  {17, 0}, {21, 0}, {51, 0}, {200, 0}};
    for (const auto& c : cases)
        AddEntry({{c.type, five}});
    EXPECT_EQ(s->MoveEntries(0, int(std::size(cases)), 10, -20), 1);
    for (int e = 0; e < int(std::size(cases)); ++e) {
        int32_t n = 0;
        // Each entry has a single primitive, so entry number and point cluster number are the same
        // here.
        const auto* p = static_cast<const POINT2D*>(s->points0.UseCluster(e, &n));
        ASSERT_EQ(n, 5);
        for (int i = 0; i < 5; ++i) {
            const bool moves = i < cases[e].moved;
            EXPECT_EQ(p[i], (POINT2D{i + (moves ? 10 : 0), i + (moves ? -20 : 0)}))
                << "type " << int(cases[e].type) << " point " << i;
        }
    }
}

TEST_F(Store, MovingAPictureCarriesItsPositionAndItsPointRun) {
    // The slot layout below rests on these flags. If they change, this line stops the test before
    // the slots are misread.
    ASSERT_EQ(PRIMITIVE_GetParamFlags(primkind::kPicture), 0x10037u);
    Create(0x0001);
    // Position, size, angle, values, a 9-character text over two slots, then three points.
    Points slots = {{100, 200}, {50, 60}, {0, 0}, {7, 7}, {0, 0}, {0, 0}, {1, 2}, {3, 4}, {5, 6}};
    // Nine characters and the NUL make 10 bytes, which take up slots 4 and 5 at 8 bytes each. The
    // point run therefore starts at slot 6, and where it starts depends on the length of the text.
    std::memcpy(&slots[4], "picture.b", 10);
    AddEntry({{37, slots}});
    EXPECT_EQ(s->MoveEntries(0, 1, 1000, 1000), 1);
    int32_t n = 0;
    const auto* p = static_cast<const POINT2D*>(s->points0.UseCluster(0, &n));
    ASSERT_EQ(n, 9);
    EXPECT_EQ(p[0], (POINT2D{1100, 1200}));
    EXPECT_EQ(p[1], (POINT2D{50, 60})) << "the size stays";
    EXPECT_EQ(p[3], (POINT2D{7, 7}));
    // Had the text slots been treated as points, the move would have changed their bytes and the
    // string would no longer match.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&p[4])), "picture.b");
    EXPECT_EQ(p[6], (POINT2D{1001, 1002}));
    EXPECT_EQ(p[8], (POINT2D{1005, 1006}));
}

TEST_F(Store, MovingIsClampedToTheEntries) {
    Create(0x0001);
    AddEntry({{primkind::kPolygon, {{1, 1}}}});
    AddEntry({{primkind::kPolygon, {{2, 2}}}});
    // A count that runs past the end is cut down to the entries, where RemoveEntries would refuse
    // it. The rank itself must still name an entry, as the two refused calls below show.
    EXPECT_EQ(s->MoveEntries(1, 50, 1, 1), 1);
    EXPECT_EQ(*static_cast<POINT2D*>(s->points0.UseCluster(0, nullptr)), (POINT2D{1, 1}));
    EXPECT_EQ(*static_cast<POINT2D*>(s->points0.UseCluster(1, nullptr)), (POINT2D{3, 3}));
    EXPECT_EQ(s->MoveEntries(3, 1, 1, 1), 0);
    EXPECT_EQ(s->MoveEntries(-1, 1, 1, 1), 0);
    // Coordinates wrap as the 32-bit arithmetic did, never overflow.
    EXPECT_EQ(s->MoveEntries(0, 1, INT32_MAX, 0), 1);
    EXPECT_EQ(static_cast<POINT2D*>(s->points0.UseCluster(0, nullptr))->x, INT32_MIN);
}

// ---------------------------------------------------------------------------------------
// State and appearance

TEST_F(Store, StateAndColourRewriteTheLowBitsAndTheAppearance) {
    Create(0x0001);
    for (int e = 0; e < 5; ++e)
        AddTagged(e);
    for (int e = 0; e < 5; ++e)
        *static_cast<ENTRYSTATE*>(s->states.UseItem(e)) = ENTRYSTATE{0x35, 1, 2, 3};
    EXPECT_EQ(s->SetEntriesStateAndColor(1, 2, 0x1A, 40, 50, 0x21), 1);
    // The pointer stays good for the rest of the test because the calls below change states in
    // place and add none.
    const ENTRYSTATE* st = static_cast<const ENTRYSTATE*>(s->states.UseItems());
    // The low four bits come from the new value and the high four stay: 0x35 with 0x1A gives 0x3A,
    // and the 1 in 0x1A is dropped.
    EXPECT_EQ(+st[1].bits, 0x3A) << "high bits kept, low bits replaced";
    EXPECT_EQ(+st[2].grey, 40);
    EXPECT_EQ(+st[2].light, 50);
    EXPECT_EQ(+st[2].patterns, 0x21);
    EXPECT_EQ(+st[0].bits, 0x35);
    EXPECT_EQ(+st[3].bits, 0x35);
    // A range running past the entries stops at the last one.
    EXPECT_EQ(s->SetEntriesStateAndColor(3, 1000, 0, 9, 9, 9), 1);
    EXPECT_EQ(+st[4].grey, 9);
    EXPECT_EQ(+st[3].bits, 0x30);
    EXPECT_EQ(s->SetEntriesStateAndColor(5, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(s->SetEntriesStateAndColor(-1, 3, 0, 0, 0, 0), 0);
    EXPECT_EQ(+st[0].grey, 1);
}

TEST_F(Store, StateBitsAreSetAndClearedInTheRange) {
    Create(0x0001);
    for (int e = 0; e < 4; ++e)
        AddTagged(e);
    const ENTRYSTATE* st = static_cast<const ENTRYSTATE*>(s->states.UseItems());
    // The steps build on one another, so each expected row starts from the row before it. After
    // 0x10 and then 0x81 are set, entry 1 holds 0x91; the third step clears 0x10 in entries 2 and
    // 3 only, its count of 99 being cut to the end.
    const struct {
        int rank, n, bits, set, result;
        std::vector<int> after;
    } steps[] = {
        {1, 2, 0x10, 1, 1, {0x00, 0x10, 0x10, 0x00}},  {0, 4, 0x81, 1, 1, {0x81, 0x91, 0x91, 0x81}},
        {2, 99, 0x10, 0, 1, {0x81, 0x91, 0x81, 0x81}}, {4, 1, 0x02, 1, 0, {0x81, 0x91, 0x81, 0x81}},
        {-2, 4, 0x02, 1, 0, {0x81, 0x91, 0x81, 0x81}}, {0, 1, 0xFF, 0, 1, {0x00, 0x91, 0x81, 0x81}},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(s->SetEntriesStateBits(step.rank, step.n, step.bits, step.set), step.result);
        std::vector<int> now;
        for (int e = 0; e < 4; ++e)
            now.push_back(st[e].bits);
        EXPECT_EQ(now, step.after) << step.rank << "+" << step.n;
    }
}

// ---------------------------------------------------------------------------------------
// The navigation record

class Navigation : public GeometryTest {};

TEST_F(Navigation, RendererRecordsFollowTheEntries) {
    INTERACTIVITY record;
    auto ids = [&] {
        // The vertex count serves as a name tag here. An inserted record starts at 0 and therefore
        // looks like record 0.
        std::vector<int> out;
        for (int k = 0; k < record.records.count; ++k)
            out.push_back(static_cast<RENDERREC*>(record.records.UseItem(k))->vertexCount);
        return out;
    };
    for (int k = 0; k < 5; ++k) {
        ASSERT_EQ(record.AppendEntry(), 1);
        static_cast<RENDERREC*>(record.records.UseItem(k))->vertexCount = k;
    }
    EXPECT_EQ(record.InsertEntry(2), 1);
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 0, 2, 3, 4}));
    EXPECT_EQ(record.InsertEntry(9), 0);
    // Here a count past the end is cut down, while the store's RemoveEntries refuses it. Ranges in
    // descending order are refused by both, as the last call shows.
    EXPECT_EQ(record.RemoveEntries(4, 10), 1) << "clamped to the end";
    EXPECT_EQ(ids(), (std::vector<int>{0, 1, 0, 2}));
    const int32_t ranks[] = {0, 2}, counts[] = {1, 1};
    EXPECT_EQ(record.RemoveEntryRanges(ranks, counts, 2), 1);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
    const int32_t bad[] = {1, 0};
    EXPECT_EQ(record.RemoveEntryRanges(bad, counts, 2), 0);
    EXPECT_EQ(ids(), (std::vector<int>{1, 2}));
}

TEST_F(Navigation, FreeingARecordReleasesItsHandlesOnlyWhenItHasThem) {
    // The object handle is 0, which means there is nothing to release: Free clears the flags and
    // leaves the other fields. With handle 4 below it sets the handles and both counts to 0.
    RENDERREC r{0x03, 0, 5, 9, 6, 9};
    r.Free();
    EXPECT_EQ(+r.flags, 0);
    EXPECT_EQ(+r.vertices, 5u) << "no first handle: nothing released";
    EXPECT_EQ(+r.vertexCount, 9);
    r = RENDERREC{0x01, 4, 5, 9, 6, 9};
    r.Free();
    EXPECT_EQ(+r.object, 0u);
    EXPECT_EQ(+r.vertices, 0u);
    EXPECT_EQ(+r.indices, 0u);
    EXPECT_EQ(+r.vertexCount, 0);
    EXPECT_EQ(+r.indexCount, 0);
}

TEST_F(Navigation, InvalidatingMarksTheRecordsToBeSentAgain) {
    INTERACTIVITY record;
    record.wholeScene = 0;
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(record.AppendEntry(), 1);
    static_cast<RENDERREC*>(record.records.UseItem(1))->object = 8;
    // The count of 5 is cut to the two records left. Record 1 also loses its object handle, so its
    // old contents are not used again, and flag 1 marks both records.
    EXPECT_EQ(record.InvalidateEntries(1, 5), 1);
    std::vector<int> flags;
    for (int k = 0; k < 3; ++k)
        flags.push_back(static_cast<RENDERREC*>(record.records.UseItem(k))->flags);
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(+static_cast<RENDERREC*>(record.records.UseItem(1))->object, 0u);
    // Whole-scene mode: the one scene record is marked instead.
    record.wholeScene = 1;
    // With wholeScene set the range does not matter to the single records: sceneRecord gets the
    // mark and record 0 keeps flags 0.
    EXPECT_EQ(record.InvalidateEntries(0, 1), 1);
    EXPECT_EQ(+record.sceneRecord.flags, 1);
    EXPECT_EQ(+static_cast<RENDERREC*>(record.records.UseItem(0))->flags, 0);
}

TEST_F(Navigation, ResetAndClear) {
    INTERACTIVITY record;
    record.lineWidth = 3.0f;
    record.overlayColour = 0xABCDEF;
    record.navigation.placedAltitude = 9;
    record.moreNavigation[300] = 9;
    const POINT2D segment[2] = {{1, 2}, {3, 4}};
    ASSERT_EQ(record.overlayLines.AddItem(segment), 1);
    ASSERT_EQ(record.cameraPositions.AddItem(nullptr), 1);
    ASSERT_EQ(record.AppendEntry(), 1);
    // Reset puts the view settings and the overlay back to their starting values. It leaves the
    // renderer records, which have to match the store's entries, and the recorded camera
    // positions; Clear then drops the renderer records but keeps the help text.
    record.Reset();
    EXPECT_EQ(+record.lineWidth, 1.0f);
    EXPECT_EQ(+record.overlayColour, 0u);
    EXPECT_EQ(+record.overlayLines.count, 0);
    EXPECT_EQ(+record.navigation.placedAltitude, 0);
    EXPECT_EQ(+record.moreNavigation[300], 0);
    EXPECT_EQ(+record.records.count, 1) << "the renderer records stay";
    EXPECT_EQ(+record.cameraPositions.count, 1) << "recorded positions stay";
    record.Clear();
    EXPECT_EQ(+record.records.count, 0);
    EXPECT_EQ(Lines(record.helpText).size(), 9u);
}

// ---------------------------------------------------------------------------------------
// Primitives of one entry: put in place, inserted, removed, compared, coloured

// The point runs of an entry's layer-0 primitives, by primitive, with each primitive's type.
std::vector<std::pair<int, Points>> EntryPrims(const SCENE2D* s, int entry, int layer = 0) {
    const VLIST& prims = layer ? s->layer1 : s->layer0;
    const VLIST& points = layer ? s->points1 : s->points0;
    std::vector<std::pair<int, Points>> out;
    INDEX d{};
    // d starts zeroed, so an entry without primitives, or one the list does not know, gives an
    // empty result. The count is tested too, because a null answer alone need not mean an error.
    if (!prims.UseCluster(&d, entry) && d.count == 0) return out;
    for (int k = 0; k < d.count; ++k) {
        const auto* prim = static_cast<const DRAWPRIM*>(prims.items.UseItem(d.first + k));
        int32_t n = 0;
        // The primitive's number in the whole layer picks its point cluster. An out-of-step store
        // would show here as points paired with the wrong primitive.
        const auto* p = static_cast<const POINT2D*>(points.UseCluster(d.first + k, &n));
        out.push_back({prim ? prim->type : -1, p ? Points(p, p + n) : Points{}});
    }
    return out;
}

// A temporary store like the builders use, holding one built entry.
struct BuiltStore {
    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    explicit BuiltStore(const std::vector<std::vector<Prim>>& entries) {
        s->Create(0x0001);
        for (const auto& prims : entries) {
            // EXPECT is used because ASSERT returns from the function and cannot stand in a
            // constructor.
            EXPECT_EQ(s->NewEntry(), 1);
            for (const Prim& p : prims) {
                DRAWPRIM d;
                d.Init(p.type);
                EXPECT_EQ(s->AddLastEntryPrimitive(&d, p.points.data(), int(p.points.size())), 1);
            }
        }
    }
    ~BuiltStore() {
        s->Destroy();
        std::free(s);
    }
    // The destructor destroys and frees s, so a copy would free the same store twice.
    BuiltStore(const BuiltStore&) = delete;
    BuiltStore& operator=(const BuiltStore&) = delete;
};

TEST_F(Store, PuttingABuiltEntryInPlaceReplacesOnlyThatEntry) {
    Create(0x0001);
    for (int e = 0; e < 3; ++e)
        AddTagged(e, 2);
    // Every entry and primitive of the built store, one after the other.
    BuiltStore built({{{primkind::kPolyline, {{900, 1}, {900, 2}}}},
                      {{primkind::kPolygon, {{950, 3}}}, {primkind::kDimension, {}}}});
    // Both built entries end up in entry 1: their 1 and 2 primitives make 3, in the order they
    // were built. The entry boundaries of the built store are lost.
    ASSERT_EQ(s->PutEntryFromScene2D(1, built.s, 0), 1);
    const auto put = EntryPrims(s, 1);
    ASSERT_EQ(put.size(), 3u);
    EXPECT_EQ(put[0], (std::pair<int, Points>{primkind::kPolyline, {{900, 1}, {900, 2}}}));
    EXPECT_EQ(put[1], (std::pair<int, Points>{primkind::kPolygon, {{950, 3}}}));
    EXPECT_EQ(put[2], (std::pair<int, Points>{primkind::kDimension, {}}));
    // The first x is now 900, which gives tag 9. The tags around it show that the neighbours did
    // not move although entry 1 grew from 2 to 3 primitives.
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 9, 2}));
    EXPECT_EQ(EntryPrims(s, 2)[1].second, (Points{{201, 7}, {201, 8}}))
        << "the next entry keeps its own points";
    EXPECT_EQ(Tags(1), (std::vector<int>{0, 1, 2})) << "the decor layer untouched";
    ExpectInStep();

    // With the layer-1 flag the entry's decor drawing is replaced instead.
    ASSERT_EQ(s->PutEntryFromScene2D(2, built.s, 1), 1);
    EXPECT_EQ(EntryPrims(s, 2, 1).size(), 3u);
    EXPECT_EQ(Tags(1), (std::vector<int>{0, 1, 9}));
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 9, 2}));
    ExpectInStep();

    // An empty built store empties the entry.
    BuiltStore nothing({});
    ASSERT_EQ(s->PutEntryFromScene2D(0, nothing.s, 0), 1);
    EXPECT_EQ(Tags(0), (std::vector<int>{-1, 9, 2}));
    ExpectInStep();
}

TEST_F(Store, PuttingInPlaceKeepsTheOldEntryWhenItCannot) {
    Create(0x0001);
    MakeTight();
    for (int e = 0; e < 3; ++e)
        AddTagged(e, 2);
    BuiltStore built(
        {{{primkind::kPolyline, {{900, 1}, {900, 2}}}, {primkind::kPolygon, {{950, 3}}}}});
    const auto before = Snapshot();
    EXPECT_EQ(s->PutEntryFromScene2D(3, built.s, 0), 0) << "not an entry";
    EXPECT_EQ(s->PutEntryFromScene2D(-1, built.s, 0), 0);
    EXPECT_EQ(s->PutEntryFromScene2D(1, nullptr, 0), 0);
    // Source and target would be the same lists, changing while they are being read, so the call
    // is refused.
    EXPECT_EQ(s->PutEntryFromScene2D(1, s, 0), 0) << "a store into itself";
    EXPECT_EQ(Snapshot(), before);
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 30);
        platform::HeapInjectFailures(skip, 1);
        const int result = s->PutEntryFromScene2D(1, built.s, 0);
        platform::HeapClearFailures();
        if (result) break;
        EXPECT_EQ(Snapshot(), before) << "failure after " << skip << " allocations";
    }
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 9, 2}));
    ExpectInStep();
}

TEST_F(Store, InsertingAndRemovingPrimitivesKeepsThePointClustersInStep) {
    Create(0x0001);
    for (int e = 0; e < 3; ++e)
        AddTagged(e, 3);
    DRAWPRIM d;
    d.Init(primkind::kLeftAnchor);
    const POINT2D at[2] = {{555, 5}, {0, 0}};
    // The arguments after the points are the point count, the entry and the position within that
    // entry. Entry 2's primitives shift up by one, and so must their point clusters.
    ASSERT_EQ(s->InsertEntryPrimitive(&d, at, 2, 1, 1), 1);
    auto prims = EntryPrims(s, 1);
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(prims[0].second[0], (POINT2D{100, 7}));
    EXPECT_EQ(prims[1], (std::pair<int, Points>{primkind::kLeftAnchor, {{555, 5}, {0, 0}}}));
    EXPECT_EQ(prims[2].second[0], (POINT2D{101, 7}));
    EXPECT_EQ(EntryPrims(s, 2)[0].second[0], (POINT2D{200, 7}));
    ExpectInStep();
    // A position past the end appends; one before the start inserts first.
    ASSERT_EQ(s->InsertEntryPrimitive(&d, at, 1, 0, 99), 1);
    EXPECT_EQ(EntryPrims(s, 0).back(), (std::pair<int, Points>{primkind::kLeftAnchor, {{555, 5}}}));
    // Null points are accepted with a count of 0. The primitive still gets its own empty point
    // cluster, which ExpectInStep relies on.
    ASSERT_EQ(s->InsertEntryPrimitive(&d, nullptr, 0, 2, -4), 1);
    EXPECT_EQ(EntryPrims(s, 2).front(), (std::pair<int, Points>{primkind::kLeftAnchor, {}}));
    EXPECT_EQ(s->InsertEntryPrimitive(&d, at, 1, 3, 0), 0) << "not an entry";
    EXPECT_EQ(s->InsertEntryPrimitive(nullptr, at, 1, 1, 0), 0);
    ExpectInStep();

    // Removing: the range is clamped to the entry's primitives.
    ASSERT_EQ(s->RemoveEntryPrimitives0(1, 1, 2), 1);
    prims = EntryPrims(s, 1);
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].second[0], (POINT2D{100, 7}));
    EXPECT_EQ(prims[1].second[0], (POINT2D{102, 7}));
    ASSERT_EQ(s->RemoveEntryPrimitives0(2, 1, 50), 1);
    EXPECT_EQ(EntryPrims(s, 2).size(), 1u);
    // The count is clamped but the position is not: one primitive is left, so position 1 is
    // outside and the call answers 0.
    EXPECT_EQ(s->RemoveEntryPrimitives0(2, 1, 1), 0) << "nothing at that position";
    EXPECT_EQ(s->RemoveEntryPrimitives0(3, 0, 1), 0) << "an entry beyond the last";
    EXPECT_EQ(EntryPrims(s, 0).size(), 4u);
    ExpectInStep();

    // Appending to the last entry.
    ASSERT_EQ(s->AddLastEntryPrimitive(&d, at, 2), 1);
    EXPECT_EQ(EntryPrims(s, 2).back(),
              (std::pair<int, Points>{primkind::kLeftAnchor, {{555, 5}, {0, 0}}}));
    ExpectInStep();
}

TEST_F(Store, AFailedPrimitiveInsertionAddsNothing) {
    Create(0x0001);
    MakeTight();
    for (int e = 0; e < 2; ++e)
        AddTagged(e, 2);
    DRAWPRIM d;
    d.Init(primkind::kPolyline);
    const POINT2D at[3] = {{1, 1}, {2, 2}, {3, 3}};
    const auto before = Snapshot();
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 20);
        platform::HeapInjectFailures(skip, 1);
        const int result = s->InsertEntryPrimitive(&d, at, 3, 0, 1);
        platform::HeapClearFailures();
        if (result) break;
        EXPECT_EQ(Snapshot(), before) << "failure after " << skip << " allocations";
    }
    EXPECT_EQ(EntryPrims(s, 0)[1],
              (std::pair<int, Points>{primkind::kPolyline, {{1, 1}, {2, 2}, {3, 3}}}));
    ExpectInStep();
    // A new snapshot is needed because the first loop ended with a successful insertion.
    const auto after = Snapshot();
    for (int skip = 0;; ++skip) {
        ASSERT_LT(skip, 20);
        platform::HeapInjectFailures(skip, 1);
        const int result = s->AddLastEntryPrimitive(&d, at, 2);
        platform::HeapClearFailures();
        if (result) break;
        EXPECT_EQ(Snapshot(), after) << "failure after " << skip << " allocations";
    }
    ExpectInStep();
}

TEST_F(Store, EntriesAreEqualByTheirPrimitivesNotByWhereTheyStand) {
    Create(0x0001);
    const std::vector<Prim> cabinet{{primkind::kPolygon, {{0, 0}, {600, 0}, {600, 580}}},
                                    {primkind::kLeftAnchor, {{0, 0}, {0, 0}}}};
    const std::vector<Prim> moved{{primkind::kPolygon, {{1000, 0}, {1600, 0}, {1600, 580}}},
                                  {primkind::kLeftAnchor, {{1000, 0}, {0, 0}}}};
    AddEntry(cabinet, {{primkind::kPolyline, {{5, 5}, {6, 6}}}}); // 0
    // Layer 0 stands 1000 further right than in entry 0, but the decor drawing has the same
    // coordinates in both. They still count as equal, so the two layers need not be shifted by the
    // same amount.
    AddEntry(moved, {{primkind::kPolyline, {{5, 5}, {6, 6}}}});   // 1: the same elsewhere
    AddEntry(moved, {{primkind::kPolyline, {{5, 5}, {6, 7}}}});   // 2: its decor drawing differs
    AddEntry({{primkind::kPolygon, {{0, 0}, {600, 0}}}, {primkind::kLeftAnchor, {{0, 0}, {0, 0}}}},
             {{primkind::kPolyline, {{5, 5}, {6, 6}}}});                      // 3
    AddEntry(cabinet);                                                        // 4: no decor drawing
    AddEntry(cabinet, {{primkind::kPolyline, {{5, 5}, {6, 6}}}});             // 5: coloured below
    AddEntry({{primkind::kPolygon, {{0, 0}, {600, 0}, {600, 580}}}},
             {{primkind::kPolyline, {{5, 5}, {6, 6}}}}); // 6
    auto* prims = static_cast<DRAWPRIM*>(s->layer0.items.UseItems());
    // The number of primitives in entries 0 to 4 is the number of entry 5's first one: five
    // entries with 2 each give 10.
    const int32_t first5 = s->layer0.GetItemNbInClusters(0, 5);
    prims[first5].brushBase[0] = 9;
    const struct {
        int a, b, equal;
    } cases[] = {{0, 1, 1}, {1, 0, 1}, {0, 0, 1}, {0, 2, 0}, {0, 3, 0},
                 {0, 4, 0}, {0, 5, 0}, {0, 6, 0}, {0, 7, 0}, {-1, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(s->AreEntriesEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
    // Each compared field in turn.
    for (int field = 0; field < 5; ++field) {
        // Entry 5's primitive is first made identical to entry 0's, so that exactly one field
        // differs in each round.
        prims[first5] = prims[0];
        switch (field) {
        case 0:
            prims[first5].colourClass = 9;
            break;
        case 1:
            prims[first5].value = 4;
            break;
        case 2:
            prims[first5].flags = 0x80;
            break;
        case 3:
            prims[first5].intensity = -20;
            break;
        case 4:
            prims[first5].penBase[2] = 1;
            break;
        }
        EXPECT_EQ(s->AreEntriesEqual(0, 5), 0) << "field " << field;
    }
    prims[first5] = prims[0];
    prims[first5].pen.color = 0x123456; // shaded colours are not compared
    // baseClass is left out of the comparison like the shaded pen colour, so entries that differ
    // only in these two are equal.
    prims[first5].baseClass = 77;
    EXPECT_EQ(s->AreEntriesEqual(0, 5), 1);
}

TEST_F(Store, ClassColoursGoToBothLayersAndReadBackInBaseColours) {
    Create(0x0001);
    AddEntry({{primkind::kPolygon, {{0, 0}}}, {primkind::kPolyline, {{1, 1}}}},
             {{primkind::kPolygon, {{2, 2}}}});
    AddEntry({{primkind::kPolygon, {{3, 3}}}});
    // Sets both class fields to the same number, in the order of the layer's items: entry 0 has
    // classes 3 and 4 in layer 0, and entry 1 has class 3.
    auto classes = [&](VLIST& layer, const std::vector<int>& cls) {
        auto* p = static_cast<DRAWPRIM*>(layer.items.UseItems());
        for (size_t i = 0; i < cls.size(); ++i)
            p[i].colourClass = p[i].baseClass = uint8_t(cls[i]);
    };
    classes(s->layer0, {3, 4, 3});
    classes(s->layer1, {3});
    SPEN pens[2] = {};
    SBRUSH brushes[2] = {};
    pens[0].color = RGB(1, 2, 3);
    brushes[0].color = RGB(4, 5, 6);
    pens[1].color = RGB(7, 8, 9);
    // Style 0xFFFF marks the brush as unset, and class 4 is then passed over altogether: its pen
    // keeps style 5 from Init although pens[1] holds a colour.
    brushes[1].style = 0xFFFF;
    // The 3 is the first class and the 2 the number of classes, so pens[0] and brushes[0] belong
    // to class 3 and the next pair to class 4.
    EXPECT_EQ(s->SetEntriesPensAndBrushes(0, 1, 3, 2, nullptr, pens, brushes), 1);
    const auto* l0 = static_cast<const DRAWPRIM*>(s->layer0.items.UseItems());
    const auto* l1 = static_cast<const DRAWPRIM*>(s->layer1.items.UseItems());
    EXPECT_EQ(+l0[0].brush.color, RGB(4, 5, 6));
    EXPECT_EQ(+l1[0].brush.color, RGB(4, 5, 6)) << "the decor drawing too";
    EXPECT_EQ(+l0[1].pen.style, 5) << "class 4's brush is unset";
    EXPECT_EQ(+l0[2].brush.style, 1) << "entry 1 is outside the range";
    EXPECT_EQ(s->SetEntriesPensAndBrushes(0, 9, 3, 2, nullptr, pens, brushes), 1)
        << "the range clamped to the entries";
    EXPECT_EQ(+l0[2].brush.color, RGB(4, 5, 6));
    EXPECT_EQ(s->SetEntriesPensAndBrushes(2, 1, 3, 2, nullptr, pens, brushes), 0);
    EXPECT_EQ(s->SetEntriesPensAndBrushes(-1, 1, 3, 2, nullptr, pens, brushes), 0);

    // Read back: the first primitive of the class, in its base colours, not its shaded ones.
    auto* shaded = static_cast<DRAWPRIM*>(s->layer0.items.UseItems());
    // Shading changes the colours used for drawing, not the saved base colours. Reading back the
    // shaded ones and setting them again would shade them twice.
    shaded[0].ShadeColours(2, 50);
    SPEN pen{};
    SBRUSH brush{};
    ASSERT_EQ(s->GetEntriesPenAndBrush(0, 2, 3, &pen, &brush), 1);
    EXPECT_EQ(+pen.color, RGB(1, 2, 3));
    EXPECT_EQ(+brush.color, RGB(4, 5, 6));
    EXPECT_EQ(+brush.style, 0);
    // Either output may be null when the caller does not need it, as the brush here.
    EXPECT_EQ(s->GetEntriesPenAndBrush(0, 2, 4, &pen, nullptr), 1);
    EXPECT_EQ(s->GetEntriesPenAndBrush(0, 2, 8, &pen, &brush), 0);
    // Entry 1 has no primitive of class 4. The one in entry 0 is outside the range and is not
    // found.
    EXPECT_EQ(s->GetEntriesPenAndBrush(1, 1, 4, &pen, &brush), 0);
    EXPECT_EQ(s->GetEntriesPenAndBrush(5, 1, 3, &pen, &brush), 0);
}

// ---------------------------------------------------------------------------------------
// The drawing primitive

TEST(DrawPrim, InitGivesANullPenAHollowBrushAndNoValue) {
    DRAWPRIM d;
    // The pattern shows up any field that Init leaves unset, among them the base colours, which
    // must start at 0.
    std::memset(&d, 0xCD, sizeof d);
    d.Init(primkind::kFootprint);
    EXPECT_EQ(+d.type, primkind::kFootprint);
    EXPECT_EQ(+d.value, -1);
    // Style 5 is the Windows null pen and brush style 1 the hollow brush, so a fresh primitive
    // draws nothing until it is given colours.
    EXPECT_EQ(+d.pen.style, 5);
    EXPECT_EQ(+d.brush.style, 1);
    EXPECT_EQ(+d.colourClass, 0);
    EXPECT_EQ(+d.pen.color, 0u);
    EXPECT_EQ(+d.brushBase[2], 0);
}

TEST(DrawPrim, BaseColoursAreBlueGreenRed) {
    DRAWPRIM d;
    d.Init(primkind::kPolygon);
    // A Windows colour value holds red in its lowest byte, so the base bytes, stored blue first,
    // run from the high byte down: 0x11, 0x22, 0x33.
    d.pen.color = 0x00112233; // red 0x33, green 0x22, blue 0x11
    d.brush.color = 0x00445566;
    EXPECT_EQ(d.SavePenBaseColour(), &d);
    EXPECT_EQ(d.SaveBrushBaseColour(), &d);
    EXPECT_EQ((std::vector<int>{d.penBase[0], d.penBase[1], d.penBase[2]}),
              (std::vector<int>{0x11, 0x22, 0x33}));
    EXPECT_EQ((std::vector<int>{d.brushBase[0], d.brushBase[1], d.brushBase[2]}),
              (std::vector<int>{0x44, 0x55, 0x66}));
}

TEST(DrawPrim, PointListFollowsTheKindsFixedSlots) {
    POINT2D slots[8] = {};
    std::memcpy(&slots[4], "abcdefgh", 9); // 8 characters and the NUL: two slots
    // Type 37 has four fixed slots, then the text, then its points. The 9 bytes of text fill two
    // slots, so of 8 slots the last 2 are points; with 6 none are left, and with 5 the text itself
    // is cut off and there is no list.
    const struct {
        uint8_t type;
        int slotCount;
        int first, count; // -1: none
    } cases[] = {
        {0, 8, 0, 8},  {1, 3, 0, 3},   {0, 0, -1, 0},  {3, 8, -1, 0}, // no point list
        {37, 8, 6, 2}, {37, 6, -1, 0}, {37, 5, -1, 0},
    };
    for (const auto& c : cases) {
        DRAWPRIM d;
        d.Init(c.type);
        // Starts at a value no case expects, so that a call answering null without setting the
        // count to 0 is caught.
        int count = -5;
        POINT2D* list = d.UsePointList(slots, c.slotCount, &count);
        EXPECT_EQ(list ? int(list - slots) : -1, c.first) << int(+c.type) << "/" << c.slotCount;
        EXPECT_EQ(count, +c.count);
    }
}

} // namespace
