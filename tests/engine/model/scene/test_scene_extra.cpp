// Object extra data: keys and blobs kept one key cluster per object and one blob cluster per
// key item, through adding, replacing, removing, copying, failed growth and damaged stores.
#include "tests/engine/model/scene/scene_test_util.h"

#include "engine/geometry/point3d.h"
#include "engine/model/scene/extra_data_batch.h"

#include <random>
#include <vector>

namespace {

class SceneExtra : public SceneTest {
  protected:
    // A VLIST is a list of cluster descriptors followed by a list of items. The cast takes the
    // scene's descriptor member as the start of such a pair, so it holds only while the two
    // members stay next to each other in that order.
    VLIST* Keys() { return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters)); }
    VLIST* Blobs() { return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraBlobClusters)); }
    std::string Blob(int rank, int key) {
        int32_t n = 0;
        const char* p = static_cast<const char*>(s->UseObjectExtraData(rank, key, &n));
        return p ? std::string(p, size_t(key == 0 ? n * 14 : n)) : std::string("<none>");
    }
    // The two invariants: one key cluster per object, one blob cluster per key item.
    void ExpectInvariants() {
        EXPECT_EQ(+Keys()->clusters.count, s->GetObjectNb());
        // Key item i owns blob cluster i, across all objects. An operation that adds or drops one
        // without the other would shift the blobs of the keys behind it.
        EXPECT_EQ(+Blobs()->clusters.count, +Keys()->items.count);
        EXPECT_EQ(Keys()->CheckClusters(), 1);
        EXPECT_EQ(Blobs()->CheckClusters(), 1);
    }
};

TEST_F(SceneExtra, PathPointsAreCountedInPoints) {
    AddTestObject(s, 1);
    POINT3D pts[3] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 50, 0, 0}};
    int before = s->UseMember(kMemberExtraBlobs)->count;
    ASSERT_EQ(s->SetObjectExtraData(0, 0, pts, 3), 1);
    // Three points go in and the blob list grows by 3 * 14 = 42, so this list counts bytes while
    // the length given and returned for key 0 counts points.
    EXPECT_EQ(s->UseMember(kMemberExtraBlobs)->count - before, 42);
    int32_t n = -1;
    auto* back = static_cast<const POINT3D*>(s->UseObjectExtraData(0, 0, &n));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::memcmp(back, pts, sizeof pts), 0);
    ExpectInvariants();
}

// Setting a null value of length 0 works as a toggle: on an absent key it creates the key with an
// empty blob, on a held key it removes key and blob.
TEST_F(SceneExtra, EmptyValueCreatesThenRemovesTheKey) {
    AddTestObject(s, 1);
    int32_t n = -1;
    EXPECT_EQ(s->HasObjectExtraData(0, 4), 0);
    // An absent key gives null and writes 0 to the length; n starts at -1 to show that it is
    // written. The empty key further down also has length 0 but a pointer that is not null, so the
    // pointer tells the two apart.
    EXPECT_EQ(s->UseObjectExtraData(0, 4, &n), nullptr);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(s->SetObjectExtraData(0, 4, nullptr, 0), 1);
    EXPECT_EQ(s->HasObjectExtraData(0, 4), 1);
    EXPECT_NE(s->UseObjectExtraData(0, 4, &n), nullptr);
    EXPECT_EQ(n, 0);
    ExpectInvariants();
    ASSERT_EQ(s->SetObjectExtraData(0, 4, nullptr, 0), 1);
    EXPECT_EQ(s->HasObjectExtraData(0, 4), 0);
    EXPECT_EQ(+Keys()->items.count, 0);
    ExpectInvariants();
}

TEST_F(SceneExtra, ReplacingKeepsOtherKeysAndObjectsInPlace) {
    for (int i = 0; i < 3; ++i)
        AddTestObject(s, 10 + i);
    ASSERT_TRUE(s->SetObjectComment(1, 1, "fitter"));
    ASSERT_TRUE(s->SetObjectComment(1, 2, "customer"));
    ASSERT_TRUE(s->SetObjectComment(0, 2, "zero"));
    ASSERT_TRUE(s->SetObjectComment(2, 3, "two"));
    // The text grows from 6 to 28 characters in the middle object, so the blobs behind it, its own
    // key 2 and those of object 2, have to move along. The later change from "customer" to "c"
    // moves them the other way.
    ASSERT_TRUE(s->SetObjectComment(1, 1, "a much longer fitter comment"));
    EXPECT_STREQ(s->UseObjectComment(1, 1), "a much longer fitter comment");
    EXPECT_STREQ(s->UseObjectComment(1, 2), "customer");
    EXPECT_STREQ(s->UseObjectComment(0, 2), "zero");
    EXPECT_STREQ(s->UseObjectComment(2, 3), "two");
    // A comment that is not there reads as an empty string, not as null.
    EXPECT_STREQ(s->UseObjectComment(2, 1), "");
    ASSERT_TRUE(s->SetObjectComment(1, 2, "c"));
    EXPECT_STREQ(s->UseObjectComment(1, 2), "c");
    EXPECT_STREQ(s->UseObjectComment(2, 3), "two");
    // A new key of an earlier object goes after its own blobs, before the next object's.
    ASSERT_TRUE(s->SetObjectComment(0, 8, "script"));
    EXPECT_STREQ(s->UseObjectComment(0, 8), "script");
    EXPECT_STREQ(s->UseObjectComment(1, 1), "a much longer fitter comment");
    ExpectInvariants();
}

// The four comments read at once are those read one by one, whatever else the object holds:
// keys set in any order among other keys, an empty blob, a blob without its NUL (no text), no
// extra data at all, and ranks outside the list.
TEST_F(SceneExtra, CommentsReadAtOnceAreThoseReadOneByOne) {
    for (int i = 0; i < 4; ++i)
        AddTestObject(s, 20 + i);
    // Object 0 gets its keys in the order 8, 4, 1, 5, 3 and never key 2, so its four comments must
    // be picked by key and not by position, with a gap left empty.
    ASSERT_TRUE(s->SetObjectComment(0, 8, "script"));
    ASSERT_TRUE(s->SetObjectComment(0, 4, "four"));
    ASSERT_TRUE(s->SetObjectComment(0, 1, "one"));
    ASSERT_TRUE(s->SetObjectComment(0, 5, "file"));
    ASSERT_TRUE(s->SetObjectComment(0, 3, "three"));
    ASSERT_TRUE(s->SetObjectComment(1, 2, "customer"));
    ASSERT_EQ(s->SetObjectExtraData(1, 3, "abc", 3), 1); // no NUL: no text
    ASSERT_EQ(s->SetObjectExtraData(1, 4, nullptr, 0), 1);
    const POINT3D points[2] = {{0, 0, 0, 0}, {10, 0, 0, 0}};
    ASSERT_EQ(s->SetObjectExtraData(2, 0, points, 2), 1);
    ASSERT_TRUE(s->SetObjectComment(2, 2, "after the points"));
    const std::vector<std::vector<std::string>> expected = {
        {"one", "", "three", "four"},
        {"", "customer", "", ""},
        {"", "after the points", "", ""},
        {"", "", "", ""},
    };
    for (int rank = -1; rank <= 4; ++rank) {
        SCOPED_TRACE("rank " + std::to_string(rank));
        // The "x" shows a slot the call left unwritten: even for ranks -1 and 4, outside the list,
        // all four must be replaced by empty strings.
        const char* texts[4] = {"x", "x", "x", "x"};
        s->UseObjectComments(rank, texts);
        for (int k = 0; k < 4; ++k) {
            ASSERT_NE(texts[k], nullptr);
            // Slot k holds the comment of key k + 1, so slot 0 is key 1. Ranks outside the list
            // have no row in the table and are compared with the single reading alone.
            EXPECT_STREQ(texts[k], s->UseObjectComment(rank, k + 1));
            if (rank >= 0 && rank < 4) EXPECT_EQ(texts[k], expected[size_t(rank)][size_t(k)]);
        }
    }
}

TEST_F(SceneExtra, RemovingRankZeroShiftsTheNextObjectsKeys) {
    for (int i = 0; i < 3; ++i)
        AddTestObject(s, i);
    ASSERT_TRUE(s->SetObjectComment(0, 1, "first"));
    ASSERT_TRUE(s->SetObjectComment(1, 1, "second"));
    ASSERT_TRUE(s->SetObjectComment(1, 5, "file"));
    ASSERT_TRUE(s->SetObjectComment(2, 2, "third"));
    RemoveTestObject(s, 0);
    // Object 1 had its keys behind the one key item of object 0. Once that is removed, its cluster
    // becomes the first and must start at item 0.
    EXPECT_EQ(Keys()->GetClusterPtr(0, 0), 0);
    EXPECT_STREQ(s->UseObjectComment(0, 1), "second");
    EXPECT_STREQ(s->UseObjectComment(0, 5), "file");
    EXPECT_STREQ(s->UseObjectComment(1, 2), "third");
    ExpectInvariants();
    // Two objects are left, so ranks 5 and -1 name none and the call answers 0.
    EXPECT_EQ(s->RemoveObjectExtraData(5), 0);
    EXPECT_EQ(s->RemoveObjectExtraData(-1), 0);
}

TEST_F(SceneExtra, BadArgumentsAreRefused) {
    AddTestObject(s, 1);
    const char data[] = "x";
    struct Row {
        int rank, key, length;
        const void* data;
    };
    // One object exists, so rank 1 is already outside. Keys run from 0 to 255, a length may not be
    // negative, and null data needs length 0. In the last row 0x7FFFFFFF points of 14 bytes come
    // to 30064771058 bytes, more than a 32-bit size can hold.
    const Row rows[] = {{-1, 1, 2, data},        {1, 1, 2, data},  {0, -1, 2, data},
                        {0, 256, 2, data},       {0, 1, -1, data}, {0, 1, 2, nullptr},
                        {0, 0, 0x7FFFFFFF, data}};
    for (const Row& r : rows)
        EXPECT_EQ(s->SetObjectExtraData(r.rank, r.key, r.data, r.length), 0)
            << r.rank << " " << r.key;
    EXPECT_EQ(+Keys()->items.count, 0);
    EXPECT_EQ(s->HasObjectExtraData(3, 1), 0);
    EXPECT_STREQ(s->UseObjectComment(-2, 1), "");
    ExpectInvariants();
}

TEST_F(SceneExtra, AddingIsAllOrNothingWhenMemoryRunsOut) {
    for (int i = 0; i < 3; ++i)
        AddTestObject(s, i);
    ASSERT_TRUE(s->SetObjectComment(1, 1, "kept"));
    // Fail each allocation in turn: a failed add leaves neither key item nor blob cluster.
    for (int skip = 0; skip < 6; ++skip) {
        // The letter changes with the round, so text left from an earlier round would not pass for
        // the new one.
        std::string big(5000, char('a' + skip));
        platform::HeapInjectFailures(skip, 1);
        int r = s->SetObjectComment(0, 2, big.c_str());
        // Cleared before the checks, so that a failure not yet used up cannot hit them.
        platform::HeapClearFailures();
        // Both results are allowed, since a high skip may lie past the last allocation the call
        // makes. After a success the key is removed, so that the next round adds it anew instead
        // of replacing it.
        if (r) {
            EXPECT_EQ(std::string(s->UseObjectComment(0, 2)), big);
            ASSERT_TRUE(s->SetObjectExtraData(0, 2, nullptr, 0)); // takes it away again
        } else {
            EXPECT_EQ(s->HasObjectExtraData(0, 2), 0) << skip;
        }
        EXPECT_STREQ(s->UseObjectComment(1, 1), "kept");
        ExpectInvariants();
    }
}

TEST_F(SceneExtra, CopyToAnotherScenesLastObject) {
    AddTestObject(s, 1);
    AddTestObject(s, 2);
    ASSERT_TRUE(s->SetObjectComment(1, 1, "one"));
    POINT3D pts[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    ASSERT_TRUE(s->SetObjectExtraData(1, 0, pts, 2));
    SCENE* target = NewTestScene();
    // The copy goes to the last object of the target, so a target without objects is refused. With
    // two objects there it lands on rank 1 and rank 0 stays without the key.
    EXPECT_EQ(s->CopyObjectExtraDataTo(1, target), 0); // no object there yet
    AddTestObject(target, 7);
    AddTestObject(target, 8);
    ASSERT_EQ(s->CopyObjectExtraDataTo(1, target), 1);
    EXPECT_STREQ(target->UseObjectComment(1, 1), "one");
    int32_t n = 0;
    ASSERT_NE(target->UseObjectExtraData(1, 0, &n), nullptr);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(target->HasObjectExtraData(0, 1), 0);
    FreeTestScene(target);
    // Copying onto its own last object.
    AddTestObject(s, 3);
    // Source and target are the same lists here, so the copy inserts into the store it is reading
    // from; the source object must keep its text.
    ASSERT_EQ(s->CopyObjectExtraDataTo(1, s), 1);
    EXPECT_STREQ(s->UseObjectComment(2, 1), "one");
    EXPECT_STREQ(s->UseObjectComment(1, 1), "one");
    ExpectInvariants();
}

TEST_F(SceneExtra, SameExtraDataFoundByKeyAndCatalogue) {
    AddTestObject(s, 1, 0, "DEMO");
    AddTestObject(s, 2, 0, "demo2");
    AddTestObject(s, 3, 0, "DEMO2");
    const char script[] = "@call A";
    ASSERT_TRUE(s->SetObjectComment(0, 8, script));
    ASSERT_TRUE(s->SetObjectComment(1, 8, script));
    ASSERT_TRUE(s->SetObjectComment(0, 2, "same"));
    ASSERT_TRUE(s->SetObjectComment(1, 2, "same"));
    // Objects 0 and 1 hold the same bytes under key 8 and under key 2, but their catalogues are
    // DEMO and demo2. Key 8 needs the same catalogue and finds nothing; key 2 does not and finds
    // rank 1.
    EXPECT_EQ(s->FindObjectWithSameExtraData(0, 8), -1); // other catalogue
    EXPECT_EQ(s->FindObjectWithSameExtraData(0, 2), 1);
    // Same catalogue, case ignored: found; without a 2D drawing it is no candidate.
    ASSERT_TRUE(s->SetObjectComment(2, 8, script));
    EXPECT_EQ(s->FindObjectWithSameExtraData(1, 8), 2);
    s->UseObject(2)->drawing2D = -1;
    EXPECT_EQ(s->FindObjectWithSameExtraData(1, 8), -1);
    // Deleted objects are skipped; an empty blob finds nothing.
    s->UseObject(1)->state = kObjDeleted;
    EXPECT_EQ(s->FindObjectWithSameExtraData(0, 2), -1);
    // Objects 0 and 2 now both hold key 4 with an empty blob, and still do not match. The calls
    // after it ask for a key that object 0 lacks and for a rank outside the list, which also give
    // -1.
    ASSERT_TRUE(s->SetObjectExtraData(0, 4, nullptr, 0));
    ASSERT_TRUE(s->SetObjectExtraData(2, 4, nullptr, 0));
    EXPECT_EQ(s->FindObjectWithSameExtraData(0, 4), -1);
    EXPECT_EQ(s->FindObjectWithSameExtraData(0, 9), -1);
    EXPECT_EQ(s->FindObjectWithSameExtraData(7, 2), -1);
}

TEST_F(SceneExtra, CatalogueNameFillingItsSixteenBytes) {
    // Sixteen letters leave no room for a NUL in the field, so the comparison has to stop at
    // sixteen bytes by itself, still ignoring case.
    AddTestObject(s, 1, 0, "ABCDEFGHIJKLMNOP");
    AddTestObject(s, 2, 0, "abcdefghijklmnop");
    ASSERT_TRUE(s->SetObjectComment(0, 8, "x"));
    ASSERT_TRUE(s->SetObjectComment(1, 8, "x"));
    EXPECT_EQ(s->FindObjectWithSameExtraData(0, 8), 1);
}

TEST_F(SceneExtra, CommentWithoutNulFromAFileIsNoText) {
    AddTestObject(s, 1);
    // The blob is 3 bytes with no NUL, so handing it out as a string would let the reader run past
    // its end; the comment reads as empty instead.
    ASSERT_TRUE(s->SetObjectExtraData(0, 1, "abc", 3));
    EXPECT_STREQ(s->UseObjectComment(0, 1), "");
}

// Stores damaged as a file could bring them: clusters out of range, counts beyond the items.
TEST_F(SceneExtra, DamagedStoresAreReadWithoutFault) {
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 rng(33);
    for (int round = 0; round < 200; ++round) {
        // Starts from a fresh store each round, because the flipped bit of the round before is
        // never put back.
        s->Clear();
        for (int i = 0; i < 4; ++i)
            AddTestObject(s, i);
        ASSERT_TRUE(s->SetObjectComment(1, 1, "one"));
        ASSERT_TRUE(s->SetObjectComment(2, 2, "two"));
        ASSERT_TRUE(s->SetObjectComment(2, 3, "three"));
        // Flip a byte of the key descriptors, key items or blob descriptors.
        LIST* lists[] = {&Keys()->clusters, &Keys()->items, &Blobs()->clusters};
        LIST* l = lists[rng() % 3];
        auto* bytes = static_cast<uint8_t*>(l->UseItems());
        int size = l->count * l->itemSize;
        // Flips a single bit. The size is never 0, as four objects and three keys leave all three
        // lists with items, so the remainder is defined.
        bytes[rng() % size] ^= uint8_t(1u << (rng() % 8));
        int saved = l->count;
        if (round % 7 == 0) l->count = l->capacity; // stale items counted in
        // Comes after the line above, so where both apply, in rounds 0, 77 and 154, the count is 0
        // and not the capacity.
        if (round % 11 == 0) l->count = 0;
        for (int rank = -1; rank <= 4; ++rank)
            for (int key : {0, 1, 2, 3}) {
                int32_t n = 0;
                const uint8_t* p =
                    static_cast<const uint8_t*>(s->UseObjectExtraData(rank, key, &n));
                // Volatile keeps the reads from being optimised away: each byte the returned
                // pointer and length promise is really touched, so a range that leaves the store
                // can show. The values themselves do not matter, nor do the answers of the calls
                // below.
                volatile uint8_t sink = 0;
                for (int b = 0; p && b < (key == 0 ? n * 14 : n); ++b)
                    sink = sink + p[b];
                s->HasObjectExtraData(rank, key);
                s->UseObjectComment(rank, key);
            }
        s->FindObjectWithSameExtraData(2, 2);
        // The true count must be back before the next round clears the scene and builds on these
        // lists.
        l->count = saved;
    }
}

// Many objects given one key at once, as a save gives each its finishes text.
class SceneExtraAtOnce : public SceneExtra {
  protected:
    // Lies between the keys 2 and 9 that Fill gives object 0, so a value has to go in among held
    // keys and not just at the end.
    static constexpr int kKey = 7;
    // Six objects holding keys before: the first one the key already and another after it,
    // the third path points and a key past it, the fourth the key alone, the fifth another.
    static void Fill(SCENE* scene) {
        for (int i = 0; i < 6; ++i)
            AddTestObject(scene, 20 + i);
        const POINT3D pts[2] = {{0, 0, 0, 0}, {100, 0, 0, 0}};
        ASSERT_TRUE(scene->SetObjectComment(0, 2, "two"));
        ASSERT_TRUE(scene->SetObjectExtraData(0, kKey, "old seven", 10));
        ASSERT_TRUE(scene->SetObjectComment(0, 9, "nine"));
        ASSERT_TRUE(scene->SetObjectExtraData(2, 0, pts, 2));
        ASSERT_TRUE(scene->SetObjectComment(2, 9, "z"));
        ASSERT_TRUE(scene->SetObjectExtraData(3, kKey, "x", 2));
        ASSERT_TRUE(scene->SetObjectComment(4, 1, "one"));
    }
    // Everything the two lists hold, descriptors and items.
    static std::string Lists(SCENE* scene) {
        std::string out;
        // Takes each descriptor member and the item member right after it. The count goes in front
        // of the bytes, and the append is given a length, so zero bytes inside the items are kept
        // and compared.
        for (const int m : {int(kMemberExtraKeyClusters), int(kMemberExtraKeyClusters) + 1,
                            int(kMemberExtraBlobClusters), int(kMemberExtraBlobClusters) + 1}) {
            const LIST* l = scene->UseMember(m);
            const char* p = static_cast<const char*>(l->UseItems());
            out += std::to_string(l->count) + ":";
            if (p) out.append(p, size_t(l->count) * size_t(l->itemSize));
        }
        return out;
    }
    // Ranks must rise strictly. Objects 3 and 5 are left out on purpose: one holds the key already
    // and one holds nothing, and both must stay as they are.
    const int32_t ranks_[4] = {0, 1, 2, 4};
    const char* const texts_[4] = {"first text, longer than the old", "b", "third", "fifth"};
    // The lengths include the final NUL: the first text has 31 characters and so 32 bytes, against
    // the 10 it replaces.
    int32_t lengths_[4] = {32, 2, 6, 6};
};

TEST_F(SceneExtraAtOnce, HoldsWhatOneAtATimeHolds) {
    Fill(s);
    SCENE* one = NewTestScene();
    Fill(one);
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(one->SetObjectExtraData(ranks_[k], kKey, texts_[k], lengths_[k]));
    ASSERT_EQ(orvex::SetObjectsExtraData(s, kKey, ranks_, texts_, lengths_, 4), 1);
    // Compares descriptors and items byte for byte, so the batch must leave the same layout as
    // single calls, not just the same readable values.
    EXPECT_EQ(Lists(s), Lists(one));
    FreeTestScene(one);
    ExpectInvariants();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Blob(ranks_[k], kKey), std::string(texts_[k], size_t(lengths_[k])));
    // What was not given is as it was: the untouched key, the others around it.
    EXPECT_EQ(Blob(3, kKey), std::string("x", 2));
    EXPECT_STREQ(s->UseObjectComment(0, 2), "two");
    EXPECT_STREQ(s->UseObjectComment(0, 9), "nine");
    EXPECT_STREQ(s->UseObjectComment(2, 9), "z");
    EXPECT_STREQ(s->UseObjectComment(4, 1), "one");
    EXPECT_EQ(Blob(5, kKey), "<none>");
    int32_t n = 0;
    ASSERT_NE(s->UseObjectExtraData(2, 0, &n), nullptr);
    EXPECT_EQ(n, 2);
    // Given again, the same values change nothing.
    const std::string before = Lists(s);
    ASSERT_EQ(orvex::SetObjectsExtraData(s, kKey, ranks_, texts_, lengths_, 4), 1);
    EXPECT_EQ(Lists(s), before);
}

TEST_F(SceneExtraAtOnce, RefusedArgumentsChangeNothing) {
    Fill(s);
    const std::string before = Lists(s);
    // Six objects make rank 6 the first one outside. In the backwards pair, rank 2 is valid by
    // itself and the fault comes with the second entry, so the lists stay unchanged only if
    // nothing is written before all entries are checked.
    const int32_t backwards[2] = {2, 1}, twice[2] = {1, 1}, outside[1] = {6}, negative[1] = {-1};
    const char* const two[2] = {"a", "b"};
    const char* const missing[1] = {nullptr};
    // An empty value is refused here, as are path points under key 0, although SetObjectExtraData
    // takes both for a single object.
    const int32_t lengths[2] = {2, 2}, empty[1] = {0};
    struct Row {
        const char* what;
        int key;
        const int32_t* ranks;
        const char* const* data;
        const int32_t* lengths;
        int n;
    };
    const Row rows[] = {
        {"ranks backwards", kKey, backwards, two, lengths, 2},
        {"a rank twice", kKey, twice, two, lengths, 2},
        {"a rank past the objects", kKey, outside, two, lengths, 1},
        {"a negative rank", kKey, negative, two, lengths, 1},
        {"path points", 0, ranks_, two, lengths, 1},
        {"a key past 255", 256, ranks_, two, lengths, 1},
        {"an empty value", kKey, ranks_, two, empty, 1},
        {"no data", kKey, ranks_, missing, lengths, 1},
        {"no ranks", kKey, nullptr, two, lengths, 1},
        {"a negative count", kKey, ranks_, two, lengths, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(orvex::SetObjectsExtraData(s, r.key, r.ranks, r.data, r.lengths, r.n), 0)
            << r.what;
        EXPECT_EQ(Lists(s), before) << r.what;
    }
    EXPECT_EQ(orvex::SetObjectsExtraData(nullptr, kKey, ranks_, texts_, lengths_, 4), 0);
    ExpectInvariants();
}

TEST_F(SceneExtraAtOnce, AllOrNothingWhenMemoryRunsOut) {
    Fill(s);
    const std::string before = Lists(s);
    std::string after;
    {
        // The expected result is built in a scene of its own with no failures injected, so s still
        // holds the starting state when the loop begins.
        SCENE* one = NewTestScene();
        Fill(one);
        ASSERT_EQ(orvex::SetObjectsExtraData(one, kKey, ranks_, texts_, lengths_, 4), 1);
        after = Lists(one);
        FreeTestScene(one);
    }
    // Fail each allocation in turn: the lists hold either every value or none.
    for (int skip = 0; skip < 12; ++skip) {
        platform::HeapInjectFailures(skip, 1);
        const int r = orvex::SetObjectsExtraData(s, kKey, ranks_, texts_, lengths_, 4);
        platform::HeapClearFailures();
        // The return value decides which of the two states must be there, so a call that reports
        // failure after a partial change is caught as well as one that reports success too early.
        EXPECT_EQ(Lists(s), r ? after : before) << skip;
        ExpectInvariants();
        // A success leaves the new values in place, so the scene is built again. The next round
        // can still be compared with before, because Fill gives the same bytes in a new scene.
        if (r) {
            FreeTestScene(s);
            s = NewTestScene();
            Fill(s);
        }
    }
}

} // namespace
