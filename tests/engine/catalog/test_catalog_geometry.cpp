// Geometry sets (moving, copying, the set chooser), list-control fills with catalogue items,
// point renumbering across 3D calls, default items and embedded files.
#include "test_catalog_support.h"

#include "engine/base/file.h"
#include "engine/base/listctrl.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_geometry.h"
#include "engine/catalog/catalog_items.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/user/window.h"
#include "engine/geometry/primitive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

using namespace cattest;

namespace {

// Runs the catalogue through its public list operations and checks the state they leave behind:
// geometry sets that shift as models and model choices come and go, calls between drawings, list
// boxes filled with items, point numbers, default records and embedded files. Each test starts
// from a fresh catalogue holding at least five geometry sets, adds what it needs through the
// helpers, performs one operation, then reads back raw records or drawing calls by rank. Set
// numbers are positions in one list, so an insertion or removal changes the numbers above it, and
// many expected values follow from that. The embedded-file tests extend the same fixture with a
// texture folder on disk.
class CatalogGeometry : public ::testing::Test {
  protected:
    void SetUp() override {
        cat_ = NewCatalogue();
        // Sets 0 to 4 must exist before a test adds models or owning choices, whose sets are
        // numbered from 5 up. The count is read again on each turn, so each insertion appends at
        // the end.
        while (c()->UseList(kCatListGeometrySets)->count < 5)
            ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
    }
    void TearDown() override {
        platform::HeapClearFailures();
        // The fixture keeps a single window handle, so a test should call ListBox once; a second
        // call would overwrite the handle that is destroyed here.
        if (window_) DestroyWindow(window_);
    }
    CATALOG* c() { return cat_.get(); }
    GEOMSET* Set(int k) {
        return static_cast<GEOMSET*>(c()->UseList(kCatListGeometrySets)->UseItem(k));
    }

    // A 2D drawing in set k with one block-call primitive calling {set, drawing}.
    void CallingDrawing(int k, int set, int drawing) {
        // Each set takes five consecutive list numbers, its drawings first and its primitives at
        // +2. Set 6 therefore starts at kGeometryListBase + 30 and set 5 at + 25, which is where
        // the literal offsets in the tests come from.
        const int list = kGeometryListBase + 5 * k;
        ASSERT_EQ(c()->InsertDefaultItem(list, 0, -1), 1);
        // The new drawing is taken to be the last one, and below, the new primitive to be the last
        // of its cluster. Calling the helper repeatedly on one set thus gives primitives of rank
        // 0, 1, 2 in call order, which CallOf relies on.
        const int d = c()->UseList(list)->count - 1;
        ASSERT_EQ(c()->InsertDefaultItem(list + 2, d, -1), 1);
        PRIMITIVE p;
        p.Init(primkind::kCall2D);
        VPOINT2D slots[7];
        std::memset(slots, 0, sizeof slots);
        // The pair is edited in place through the returned pointer, so both numbers must be
        // written before PutPrimitive stores the primitive with its seven slots.
        int16_t* pair = CATALOG_Use2DCallPair(&p, slots, 7);
        ASSERT_NE(pair, nullptr);
        pair[0] = int16_t(set);
        pair[1] = int16_t(drawing);
        const int item = Set(k)->primitives.GetClusterNb(d, 0) - 1;
        ASSERT_EQ(Set(k)->PutPrimitive(d, item, &p, slots, 7), 1);
    }
    // Reads back the {set, drawing} pair of the primitive at this rank, counted over the whole set
    // and not within a drawing. A missing primitive or pair gives {-9, -9}, which can't be
    // confused with the -1 of a call whose set was removed.
    std::pair<int, int> CallOf(int k, int rank) {
        VPOINT2D* slots = nullptr;
        int32_t n = 0;
        PRIMITIVE* p = Set(k)->UsePrimitive(rank, &slots, &n);
        int16_t* pair = p ? CATALOG_Use2DCallPair(p, slots, n) : nullptr;
        return pair ? std::make_pair(int(pair[0]), int(pair[1])) : std::make_pair(-9, -9);
    }
    void Model(const char* name) {
        // The record is zeroed and at most 30 characters are copied, so the name stays terminated.
        // Adding the item to list 24 also makes the catalogue insert a geometry set for it.
        uint8_t m[128] = {};
        std::strncpy(reinterpret_cast<char*>(m), name, 30);
        ASSERT_EQ(c()->AddItemInCluster(24, m, 0), 1);
    }
    // A handle choice (bit 7 of byte 41) keeps the set it is given.
    void ModelChoice(const char* name, bool ownSet, int set = -1, bool handle = false) {
        uint8_t m[128] = {};
        std::strncpy(reinterpret_cast<char*>(m), name, 30);
        // Bit 2 of byte 40 makes the choice own a geometry set, which the catalogue inserts and
        // whose number it writes at offset 84. With neither this bit nor the handle bit, the
        // number passed in is replaced by -1.
        if (ownSet) m[40] = 0x04;
        if (handle) m[41] = 0x80;
        Put16(m, 84, set);
        Put16(m, 86, 0);
        ASSERT_EQ(c()->AddItemInCluster(32, m, 0), 1);
    }
    HWND ListBox() {
        window_ = CreateWindowExA(0, "ListBox", "", WS_POPUP, 0, 0, 100, 100, 0, 0, 0, nullptr);
        return window_;
    }
    // Returns the lines in display order: LC26 gives their number and LC30 copies the text of one.
    std::vector<std::string> Lines(HWND w) {
        std::vector<std::string> out;
        for (int i = 0; i < LC26(w); ++i) {
            char text[200];
            LC30(w, i, text, sizeof text);
            out.push_back(text);
        }
        return out;
    }

    CatalogPtr cat_;
    HWND window_ = 0;
};

TEST_F(CatalogGeometry, ChooserListsTheCatalogueSetsModelsAndOwnChoiceSets) {
    Model("M0");
    Model("M1");
    ModelChoice("plain", false);
    ModelChoice("own A", true);
    ModelChoice("own B", true);
    // Own sets follow the five catalogue sets, models first and then owning choices. Model 1 has 5
    // + 1 = 6. Choice 0 owns nothing and gives -1, so choice 1 comes right after the two models at
    // 5 + 2 = 7, and choice 2 at 8.
    EXPECT_EQ(c()->GetOwnGeometrySet(24, 1), 6);
    EXPECT_EQ(c()->GetOwnGeometrySet(32, 0), -1);
    EXPECT_EQ(c()->GetOwnGeometrySet(32, 1), 7);
    EXPECT_EQ(c()->GetOwnGeometrySet(32, 2), 8);
    LIST entries;
    entries.Create(8, sizeof(SETCHOOSERENTRY));
    ASSERT_EQ(c()->GetSetChooserList(&entries, 1), 1);
    std::vector<std::pair<std::string, int>> got;
    for (int i = 0; i < entries.count; ++i) {
        SETCHOOSERENTRY e;
        std::memcpy(&e, entries.UseItem(i), sizeof e);
        got.push_back({e.name, e.set});
        EXPECT_EQ(e.reserved[0] | e.reserved[1], 0);
        // ChooserPositionFromSet must be the inverse of the listing. Sets 1 and 4 have no line, so
        // set 2 is at position 1, set 3 at 2 and set 5 at 3.
        EXPECT_EQ(CATALOG::ChooserPositionFromSet(e.set), i) << e.name;
    }
    entries.Destroy();
    const std::vector<std::pair<std::string, int>> want = {
        {"Vues de dessus", 0}, {"Décors", 2}, {"Présentations", 3}, {"M0", 5}, {"M1", 6},
        {"own A", 7},          {"own B", 8}};
    EXPECT_EQ(got, want);
    // The list's item size has to match SETCHOOSERENTRY; one created with 64-byte items is
    // refused.
    LIST wrong;
    wrong.Create(8, 64);
    EXPECT_EQ(c()->GetSetChooserList(&wrong, 1), 0);
    wrong.Destroy();
}

TEST_F(CatalogGeometry, ModelsAndOwningChoicesBringTheirSetsAndTakeThemAway) {
    Model("M0");
    EXPECT_EQ(c()->UseList(kCatListGeometrySets)->count, 6);
    ModelChoice("own", true);
    EXPECT_EQ(c()->UseList(kCatListGeometrySets)->count, 7);
    // The model's set is 5, so the first owning choice gets set 6.
    EXPECT_EQ(Get16(c()->UseList(kCatListModelChoices)->UseItem(0), 84), 6);
    ModelChoice("plain", false, 3);
    EXPECT_EQ(Get16(c()->UseList(kCatListModelChoices)->UseItem(1), 84), -1)
        << "owns no set: names none";
    EXPECT_EQ(c()->UseList(kCatListGeometrySets)->count, 7);
    // A model inserted before the others: its set comes before theirs, which move up.
    uint8_t m[128] = {};
    ASSERT_EQ(c()->InsertItemInCluster(24, m, 0, 0), 1);
    EXPECT_EQ(c()->UseList(kCatListGeometrySets)->count, 8);
    // The inserted model's set goes in with the model sets, ahead of those of the choices, so the
    // stored number of the owning choice must move from 6 to 7.
    EXPECT_EQ(Get16(c()->UseList(kCatListModelChoices)->UseItem(0), 84), 7);
    // Removing the owning choice takes one set away (8 to 7), and removing the two models takes
    // two more, back to the initial five.
    ASSERT_EQ(c()->RemoveItemsInCluster(32, 0, 0, 1), 1);
    EXPECT_EQ(c()->UseList(kCatListGeometrySets)->count, 7);
    ASSERT_EQ(c()->RemoveItemsInCluster(24, 0, 0, 2), 1);
    EXPECT_EQ(c()->UseList(kCatListGeometrySets)->count, 5);
}

TEST_F(CatalogGeometry, MovingASetSwapsEveryReferenceToIt) {
    while (c()->UseList(kCatListGeometrySets)->count < 8)
        ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
    CallingDrawing(0, 6, 0); // primitive 0 of set 0
    CallingDrawing(0, 5, 0); // primitive 1
    CallingDrawing(0, 7, 0); // primitive 2
    // This drawing travels with its set and also names it, so the move has to both relocate the
    // call and rewrite it: found in set 5 afterwards, it must say 5.
    CallingDrawing(6, 6, 0); // a call of its own set, inside set 6
    // A block decor {set 6} and a block-choice decor {set 5}, model choices at 84.
    uint8_t decor[8] = {};
    Put16(decor, 2, 6);
    ASSERT_EQ(c()->UseVList(kCatListBlockDecors)->AddCluster(decor, 1), 1);
    Put16(decor, 2, 5);
    ASSERT_EQ(c()->UseVList(kCatListBlockChoiceDecors)->AddCluster(decor, 1), 1);
    // Both are handle choices because a plain one would have its set number replaced by -1,
    // leaving nothing for the move to renumber.
    ModelChoice("a", false, 6, true);
    ModelChoice("b", false, 5, true);
    const int drawingsOf6 = c()->UseList(kGeometryListBase + 30)->count;

    // Sets 6 and 5 trade places: references to 6 become 5, references to 5 become 6, and
    // references to 7 stay. The checks below cover the different places a set number is stored: 2D
    // calls, both decor lists and model choices.
    ASSERT_EQ(c()->MoveGeometrySet(6, 5), 1);
    EXPECT_EQ(c()->UseList(kCatListGeometrySets)->count, 8);
    EXPECT_EQ(CallOf(0, 0).first, 5);
    EXPECT_EQ(CallOf(0, 1).first, 6);
    EXPECT_EQ(CallOf(0, 2).first, 7);
    EXPECT_EQ(CallOf(5, 0).first, 5) << "the moved set's own call follows it";
    EXPECT_EQ(c()->UseList(kGeometryListBase + 25)->count, drawingsOf6);
    EXPECT_EQ(Get16(c()->UseVList(kCatListBlockDecors)->items.UseItem(0), 2), 5);
    EXPECT_EQ(Get16(c()->UseVList(kCatListBlockChoiceDecors)->items.UseItem(0), 2), 6);
    EXPECT_EQ(Get16(c()->UseList(kCatListModelChoices)->UseItem(0), 84), 5);
    EXPECT_EQ(Get16(c()->UseList(kCatListModelChoices)->UseItem(1), 84), 6);
    // Only sets 0 to 7 exist, so moving set 9 is refused.
    EXPECT_EQ(c()->MoveGeometrySet(9, 2), 0);
}

TEST_F(CatalogGeometry, RemovingASetDropsItsDecorsAndClearsItsCalls) {
    while (c()->UseList(kCatListGeometrySets)->count < 7)
        ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
    CallingDrawing(0, 5, 0);
    CallingDrawing(0, 6, 0);
    uint8_t decor[8] = {};
    Put16(decor, 2, 5);
    ASSERT_EQ(c()->UseVList(kCatListBlockDecors)->AddCluster(decor, 1), 1);
    // A reference to the removed set is treated according to its holder: the call stays in its
    // drawing with set -1, while the block decor is deleted. The call to set 6 drops to 5 to
    // follow its target.
    ASSERT_EQ(c()->RemoveGeometrySet(5), 1);
    EXPECT_EQ(CallOf(0, 0).first, -1);
    EXPECT_EQ(CallOf(0, 1).first, 5);
    EXPECT_EQ(c()->UseVList(kCatListBlockDecors)->items.count, 0);
}

TEST_F(CatalogGeometry, NewOwnSetsStartWithSetFourDrawings) {
    // List kGeometryListBase + 20 holds the drawings of set 4, the template for sets inserted at 5
    // and above.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(c()->InsertDefaultItem(kGeometryListBase + 20, 0, -1), 1);
    ASSERT_EQ(c()->InsertGeometrySet(5), 1);
    EXPECT_EQ(Set(5)->drawings.count, 3);
    // Each of the three drawings needs its own primitive cluster, even an empty one, because
    // primitives are reached by drawing number.
    EXPECT_EQ(Set(5)->primitives.clusters.count, 3);
    EXPECT_EQ(Set(5)->primitives.items.count, 0);
    ASSERT_EQ(c()->InsertGeometrySet(2), 1);
    EXPECT_EQ(Set(2)->drawings.count, 0) << "a catalogue set starts empty";
    uint8_t d[32];
    // Inserting a set at 2 pushed the earlier set 5 up to 6. Its drawings are numbered 0 to 2, so
    // drawing 2 is read while drawing 3 is refused, as is set 60, which doesn't exist.
    EXPECT_EQ(c()->Get2DDrawing(6, 2, d, 0), 1);
    EXPECT_EQ(Get16(d, 25), 1000);
    EXPECT_EQ(c()->Get2DDrawing(6, 3, d, 0), 0);
    EXPECT_EQ(c()->Get2DDrawing(60, 0, d, 0), 0);
}

TEST_F(CatalogGeometry, CopyingASetAdaptsItsCalls) {
    while (c()->UseList(kCatListGeometrySets)->count < 9)
        ASSERT_EQ(c()->InsertGeometrySet(c()->UseList(kCatListGeometrySets)->count), 1);
    CallingDrawing(5, 5, 0);
    CallingDrawing(5, 6, 0);
    CallingDrawing(5, 2, 0);
    // Copying within the catalogue redirects only the calls the source makes to itself: 5 becomes
    // 8, while the calls to 6 and 2 keep their targets.
    ASSERT_EQ(c()->CopyGeometrySet(5, 8), 1);
    EXPECT_EQ(CallOf(8, 0).first, 8);
    EXPECT_EQ(CallOf(8, 1).first, 6);
    EXPECT_EQ(CallOf(8, 2).first, 2);
    EXPECT_EQ(CallOf(5, 0).first, 5) << "the source is untouched";
    // With 1 as the last argument, CopyFrom also shifts calls to other own sets by the distance
    // between the two numbers. From 5 to 7 that is 2, so 5 becomes 7 and 6 becomes 8, while
    // catalogue set 2 stays.
    ASSERT_EQ(Set(7)->CopyFrom(Set(5), 5, 7, 1), 1);
    EXPECT_EQ(CallOf(7, 0).first, 7);
    EXPECT_EQ(CallOf(7, 1).first, 8);
    EXPECT_EQ(CallOf(7, 2).first, 2);
    EXPECT_EQ(c()->CopyGeometrySet(5, 5), 0);
}

TEST_F(CatalogGeometry, SetRecordsWriteReadAndLayTheirOffsets) {
    CallingDrawing(1, 2, 3);
    std::string folder = testsupport::MakeTestFolder("geomset");
    std::string path = folder + "/set.bin";
    HFILE h = _lcreat(path.c_str(), 0);
    ASSERT_GT(h, 0);
    ASSERT_EQ(Set(1)->Write(h), 1);
    _lclose(h);
    GEOMSET copy;
    // Write stores only the lists, and Read needs the counts of the record to know how much to
    // load, so the record is copied bytewise first. Until Read replaces them, the copy's lists
    // still refer to the memory of set 1.
    std::memcpy(static_cast<void*>(&copy), Set(1), sizeof copy);
    h = _lopen(path.c_str(), OF_READ);
    ASSERT_EQ(copy.Read(h), 1);
    _lclose(h);
    EXPECT_EQ(copy.drawings.count, 1);
    EXPECT_EQ(copy.primitives.items.count, 1);
    VPOINT2D* slots = nullptr;
    int32_t n = 0;
    PRIMITIVE* p = copy.UsePrimitiveAt(0, 0, &slots, &n);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(CATALOG_Use2DCallPair(p, slots, n)[1], 3);
    EXPECT_EQ(copy.UsePrimitiveAt(0, 1, &slots, &n), nullptr);
    GEOMSET offsets;
    std::memcpy(static_cast<void*>(&offsets), &copy, sizeof offsets);
    // One drawing, one primitive and its seven 16-byte slots make 32 + 8 + 10 + 8 + 112 = 170
    // bytes of lists, so a start of 100 returns 270, the position just past them. This bytewise
    // copy shares its lists with the other one, so only that one is destroyed.
    EXPECT_EQ(offsets.SetFileOffsets(100), 100 + 32 + 8 + 10 + 8 + 7 * 16);
    copy.Destroy();
}

// A set written as its record followed by its lists, read back the way the catalogue reader
// does: the record first, then the lists it announces.
std::string WriteSetFile(GEOMSET* set, const std::string& path) {
    HFILE h = _lcreat(path.c_str(), 0);
    // EXPECT is used here because ASSERT can't be used in a function that returns a value. The
    // returned bytes are the intact file, from which the damaged variants are made.
    EXPECT_GT(h, 0);
    _lwrite(h, reinterpret_cast<const char*>(set), sizeof *set);
    EXPECT_EQ(set->Write(h), 1);
    _lclose(h);
    return testsupport::ReadHostFile(path);
}

int ReadSetFile(const std::string& path, GEOMSET* out) {
    // Zeroed first so that the caller can still call Destroy on an empty set when the file doesn't
    // open. The lists are read only after a complete record, since their sizes come from it.
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    HFILE h = _lopen(path.c_str(), OF_READ);
    if (h <= 0) return 0;
    int ok = _lread(h, reinterpret_cast<char*>(out), sizeof *out) == sizeof *out;
    ok = ok && out->Read(h);
    _lclose(h);
    return ok;
}

// Walks everything a reader of the set would touch.
void Exercise(const GEOMSET& set) {
    for (int r = 0; r < set.primitives.items.count; ++r) {
        VPOINT2D* slots = nullptr;
        int32_t n = 0;
        // A damaged primitive may yield null and is skipped; otherwise its call pair is looked up
        // through the slots returned with it.
        if (PRIMITIVE* p = set.UsePrimitive(r, &slots, &n)) CATALOG_Use2DCallPair(p, slots, n);
    }
    GEOMSET copy;
    copy.Init();
    // Copying from 5 to 6 with shifting makes CopyFrom go through the calls and rewrite them,
    // beyond merely reading the lists.
    copy.CopyFrom(&set, 5, 6, 1);
    copy.Destroy();
}

TEST_F(CatalogGeometry, DamagedSetFilesAreRefusedOrReadSafely) {
    CallingDrawing(1, 2, 3);
    CallingDrawing(1, 5, 0);
    const std::string folder = testsupport::MakeTestFolder("geomdamage");
    const std::string path = folder + "/set.bin";
    const std::string good = WriteSetFile(Set(1), path);
    GEOMSET back;
    ASSERT_EQ(ReadSetFile(path, &back), 1);
    EXPECT_EQ(back.primitives.items.count, 2);
    back.Destroy();

    // Whether a damaged file is accepted isn't checked, since a changed byte may still leave a
    // readable set. What counts is that reading, walking an accepted set and destroying it all
    // complete.
    auto attempt = [&](const std::string& bytes) {
        testsupport::WriteHostFile(path, bytes);
        GEOMSET set;
        if (ReadSetFile(path, &set)) Exercise(set);
        set.Destroy();
    };
    for (size_t cut = 0; cut < good.size(); cut += 7)
        attempt(good.substr(0, cut));
    attempt(good + std::string(300, '\xFF'));
    for (unsigned seed = 0; seed < 200; ++seed) {
        // Seeding the generator with the loop number makes each damaged file reproducible from its
        // seed alone.
        std::mt19937 rng(seed);
        std::string bytes = good;
        for (int k = 0; k < 4; ++k)
            bytes[rng() % bytes.size()] = char(rng());
        attempt(bytes);
    }
    // Extreme counts and capacities in each of the five headers.
    for (int header = 0; header < 5; ++header)
        for (int field : {0, 8})
            for (int32_t count : {-1, 0x7FFFFFFF, 0x10000}) {
                std::string bytes = good;
                // The record opens with five list headers of 20 bytes. For header 2 and field 8,
                // for instance, the value is written at byte 2 * 20 + 8 = 48.
                std::memcpy(&bytes[size_t(header) * 20 + size_t(field)], &count, 4);
                attempt(bytes);
            }
}

TEST_F(CatalogGeometry, FillingWithACategorysBlocksShowsNamesAndHidesStandardOnes) {
    uint8_t cat[35] = "Own";
    std::memset(cat + 31, ' ', 4);
    ASSERT_EQ(c()->InsertItemInCluster(5, cat, 0, 0), 1);
    std::memcpy(cat, "Std\0", 4);
    // An '@' at byte 31 is what makes this category a standard one; the first category has a space
    // there.
    cat[31] = '@';
    ASSERT_EQ(c()->InsertItemInCluster(5, cat, 0, 1), 1);
    // The order 0, 1, 0 shows that blocks are ranked by category and not by insertion. The four
    // blocks of category 0 end up at ranks 0 to 3 and the two of category 1 at 4 and 5.
    for (int category : {0, 1, 0})
        for (const char* name : {"first", "second"}) {
            uint8_t block[128] = {};
            std::memcpy(block + 112, "CODE", 4);
            uint8_t n[32] = {};
            std::snprintf(reinterpret_cast<char*>(n), 32, "%s %d", name, category);
            ASSERT_EQ(c()->InsertItemInCluster(9, block, n, nullptr, nullptr, category, -1), 1);
        }
    HWND w = ListBox();
    ASSERT_EQ(c()->FillListControl(w, 9, 0, 0, 1, 0, 0), 1);
    EXPECT_EQ(Lines(w), (std::vector<std::string>{"first 0", "second 0", "first 0", "second 0"}));
    // LC32 returns the block's rank stored with the line, and LC6 the selected line.
    EXPECT_EQ(LC32(w, 2), 2);
    EXPECT_EQ(LC6(w), 1);
    ASSERT_EQ(c()->FillListControl(w, 9, 0, 1, -1, -1, 0), 1);
    EXPECT_EQ(LC26(w), 0) << "blocks of a standard category are hidden";
    // With -1 as the wanted rank, the selection falls back to the next argument, 3. The final 1
    // puts the block's code and a '$' before its name.
    ASSERT_EQ(c()->FillListControl(w, 9, 0, 0, -1, 3, 1), 1);
    EXPECT_EQ(Lines(w)[0], "CODE$first 0");
    EXPECT_EQ(LC6(w), 3) << "the fallback";

    const int32_t ranks[2] = {5, 0};
    ASSERT_EQ(c()->FillListControlWithRanks(w, 9, ranks, 2, 0, 0), 1);
    EXPECT_EQ(Lines(w), (std::vector<std::string>{"second 1", "first 0"}));
    EXPECT_EQ(LC6(w), 1);
}

TEST_F(CatalogGeometry, FillingWithSetsUsesTheChooser) {
    Model("M0");
    HWND w = ListBox();
    ASSERT_EQ(c()->FillListControl(w, 33, 0, 0, -1, 5, 0), 1);
    EXPECT_EQ(LC26(w), 4);
    EXPECT_EQ(LC6(w), 3);
    EXPECT_EQ(LC32(w, 3), 5);
    ASSERT_EQ(c()->FillListControl(w, 33, 0, 0, -1, 4, 0), 1);
    EXPECT_EQ(LC6(w), 0) << "set 4 has no line: the first one";
}

TEST_F(CatalogGeometry, GroupRanksSplitHandlesFromOthers) {
    for (int i = 0; i < 3; ++i) {
        uint8_t m[128] = {};
        // Stored low byte first, 0x8000 at offset 40 sets bit 7 of byte 41, the handle bit, so
        // choices 0 and 2 are handles and choice 1 is not.
        if (i != 1) Put16(m, 40, 0x8000);
        ASSERT_EQ(c()->AddItemInCluster(32, m, 0), 1);
    }
    LIST ranks;
    ranks.Create(8, 2);
    // The third argument picks the group: 1 for handles, 0 for the others, 2 for both. Each call
    // replaces the previous content of the list, so the counts go 2, 1, 3 without clearing in
    // between.
    ASSERT_EQ(c()->GetGroupRanks(&ranks, 32, 1, 0, 0), 1);
    ASSERT_EQ(ranks.count, 2);
    EXPECT_EQ(*static_cast<int16_t*>(ranks.UseItem(1)), 2);
    ASSERT_EQ(c()->GetGroupRanks(&ranks, 32, 0, 0, 0), 1);
    ASSERT_EQ(ranks.count, 1);
    EXPECT_EQ(*static_cast<int16_t*>(ranks.UseItem(0)), 1);
    ASSERT_EQ(c()->GetGroupRanks(&ranks, 32, 2, 0, 0), 1);
    EXPECT_EQ(ranks.count, 3);
    ranks.Destroy();
    ranks.Create(8, 4);
    EXPECT_EQ(c()->GetGroupRanks(&ranks, 32, 2, 0, 0), 0) << "LSSHORT only";
    ranks.Destroy();
}

TEST_F(CatalogGeometry, PointReferencesFollowRemovalsAndInsertions) {
    // Each reference takes four shorts and only the first is the point number, hence the step of 4
    // in the indexes below.
    int16_t refs[4 * 4] = {};
    const int16_t start[4] = {0, 2, 3, 6};
    for (int i = 0; i < 4; ++i)
        refs[4 * i] = start[i];
    EXPECT_EQ(c()->RenumberPointsOnRemove(-1, 0, 2, 2, refs, 4), 2);
    EXPECT_EQ(refs[4], 2);
    // Points 2 and 3 are removed: references to them become -1, 6 drops by two to 4, and 0 lies
    // below the gap and stays.
    c()->RenumberPointsOnRemove(1, 1, 2, 2, refs, 4);
    EXPECT_EQ(refs[0], 0);
    EXPECT_EQ(refs[4], -1);
    EXPECT_EQ(refs[8], -1);
    EXPECT_EQ(refs[12], 4);
    // Three points are inserted at 1: 4 becomes 7, 0 stays below the insertion, and a reference
    // already at -1 must not be shifted back to a valid number.
    EXPECT_EQ(c()->RenumberPointsOnInsert(1, 1, 1, 3, refs, 4), 4);
    EXPECT_EQ(refs[0], 0);
    EXPECT_EQ(refs[4], -1);
    EXPECT_EQ(refs[12], 7);

    // Drawing 0 holds two points and then calls drawing 1: its points count from 2.
    for (int d = 0; d < 2; ++d)
        ASSERT_EQ(c()->InsertDefaultItem(34, 0, -1), 1);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(c()->InsertDefaultItem(36, 0, -1), 1);
        auto* p = static_cast<PRIMITIVE*>(c()->UseList(kCatListPrimitives3D)->UseItem(k));
        // Kind 17 is a point and kind 16 a call, so the walk over drawing 0 counts two points
        // before it enters drawing 1.
        p->kind = k < 2 ? 17 : 16;
    }
    VPOINT3D slots[4];
    std::memset(slots, 0, sizeof slots);
    auto* call = static_cast<PRIMITIVE*>(c()->UseList(kCatListPrimitives3D)->UseItem(2));
    int16_t* number = PRIMITIVE_Use3DShortPair(call, slots, 4);
    ASSERT_NE(number, nullptr);
    *number = 1;
    // The called drawing's number must be written before the slots are stored as the data of
    // primitive 2.
    ASSERT_EQ(c()->UseVList(kCatListPrimitiveData3D)->PutCluster(slots, 4, 2), 1);
    int16_t walk[4] = {3, 0, 0, 0};
    EXPECT_EQ(c()->RenumberPointsOnInsert(0, 1, 0, 2, walk, 1), 2);
    EXPECT_EQ(walk[0], 5) << "at or above the running count 2: moved up by 2";
}

TEST_F(CatalogGeometry, DefaultItems) {
    uint8_t cat[35] = "A";
    // A block is inserted into a category's cluster, so one category has to exist first.
    ASSERT_EQ(c()->InsertItemInCluster(5, cat, 0, 0), 1);
    ASSERT_EQ(c()->InsertDefaultItem(9, 0, 0), 1);
    const auto* b = static_cast<const uint8_t*>(c()->UseList(kCatListBlocks)->UseItem(0));
    EXPECT_EQ(Get16(b, 3), 0x401C) << "flags: the record defaults and all dimensions fixed";
    EXPECT_EQ(Get16(b, 38), -1);
    EXPECT_EQ(Get16(b, 42), 0);
    EXPECT_EQ(Get16(b, 19), 0x7FFF);
    EXPECT_EQ(b[94], 2);
    // Elements take the dimensions all others share.
    uint8_t e[64] = {};
    Put16(e, 34, 600);
    Put16(e, 36, 560);
    ASSERT_EQ(c()->AddItemInCluster(15, e, 0), 1);
    Put16(e, 36, 300);
    ASSERT_EQ(c()->AddItemInCluster(15, e, 0), 1);
    ASSERT_EQ(c()->InsertDefaultItem(15, 0, -1), 1);
    const auto* n =
        static_cast<const uint8_t*>(c()->UseVList(kCatListElements)->UseItemInCluster(0, 2));
    // Both existing elements have 600 at offset 34, which the new one takes over. At offset 36
    // they differ, 560 against 300, so it gets 0.
    EXPECT_EQ(Get16(n, 34), 600);
    EXPECT_EQ(Get16(n, 36), 0);
    ASSERT_EQ(c()->InsertDefaultItem(4, -4, -1), 1);
    EXPECT_EQ(c()->UseList(kCatListRenderMaterials)->count, 1);
    EXPECT_EQ(static_cast<const uint8_t*>(c()->UseList(kCatListRenderMaterials)->UseItem(0))[13] &
                  0x20,
              0x20);
    EXPECT_EQ(Get16(c()->UseList(kCatListRenderMaterials)->UseItem(0), 126), -1);
    ASSERT_EQ(c()->InsertDefaultItem(34, 0, -1), 1);
    EXPECT_EQ(Get16(c()->UseList(kCatListDrawings3D)->UseItem(0), 29), 1000);
    EXPECT_EQ(c()->InsertDefaultItem(8, 0, 0), 0) << "no default for a cluster list";
    EXPECT_EQ(c()->InsertDefaultItem(1234, 0, 0), 0);
}

// ---------------------------------------------------------------------------------------
// Embedded files

class CatalogEmbedded : public CatalogGeometry {
  protected:
    void SetUp() override {
        CatalogGeometry::SetUp();
        folder_ = testsupport::MakeTestFolder("embedded");
        TXSCP1(folder_.c_str());
    }
    void TearDown() override {
        // The texture folders are shared by the whole process, so they are reset to keep later
        // tests from searching this one.
        orvex::ResetTextureFolders();
        CatalogGeometry::TearDown();
    }
    static void Embed(CATALOG* cat, const char* name, const std::string& bytes, int64_t time) {
        FILEDESC d{};
        std::strncpy(d.name, name, sizeof d.name - 1);
        // A file time is a 64-bit count split into two 32-bit halves; the tests join them the same
        // way to compare dates.
        d.written.dwLowDateTime = uint32_t(time);
        d.written.dwHighDateTime = uint32_t(time >> 32);
        LIST data;
        data.Create(64, 1);
        data.AddItems(bytes.data(), int(bytes.size()));
        ASSERT_EQ(cat->InsertItemInCluster(69, &d, &data, 0, -1), 1);
        data.Destroy();
    }
    std::string Extracted(const CATALOG* cat, const char* name) {
        char own[9];
        CATALOG_GetExtractFolderName(cat, own);
        return folder_ + "/temp/" + own + "/" + name;
    }
    std::string folder_;
};

constexpr int64_t kTime = 133000000000000000; // a FILETIME in 2022

TEST_F(CatalogEmbedded, ExtractsOnceAndAgainWhenTheCopyIsOlder) {
    Embed(c(), "oak.jpg", "OAK-BYTES", kTime);
    char name[64];
    ASSERT_EQ(c()->ExtractEmbeddedFile(0, nullptr, name, sizeof name, 0), 1);
    const std::string path = Extracted(c(), "oak.jpg");
    EXPECT_EQ(testsupport::ReadHostFile(path), "OAK-BYTES");
    FILETIME t{};
    ASSERT_EQ(FILE_GetUpdatingDate(path.c_str(), &t), 1);
    EXPECT_EQ((int64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime, kTime);

    // Not written again: a change made to the copy stays.
    testsupport::WriteHostFile(path, "LOCAL");
    // Writing the file gave it the current date, so the embedded date is put back to make the two
    // equal before extracting again.
    FILETIME same{uint32_t(kTime), uint32_t(kTime >> 32)};
    ASSERT_EQ(FILE_SetUpdatingDate(path.c_str(), &same), 1);
    ASSERT_EQ(c()->ExtractEmbeddedFile(0, nullptr, name, sizeof name, 0), 1);
    EXPECT_EQ(testsupport::ReadHostFile(path), "LOCAL");
    // One tick older: written again.
    FILETIME older{uint32_t(kTime - 1), uint32_t((kTime - 1) >> 32)};
    ASSERT_EQ(FILE_SetUpdatingDate(path.c_str(), &older), 1);
    // The lookup by name ignores case: OAK.JPG finds oak.jpg.
    ASSERT_EQ(c()->ExtractEmbeddedFileByName("OAK.JPG", 0), 1);
    EXPECT_EQ(testsupport::ReadHostFile(path), "OAK-BYTES");
    EXPECT_EQ(c()->ExtractEmbeddedFileByName("pine.jpg", 0), 0);
    EXPECT_EQ(c()->ExtractEmbeddedFile(1, nullptr, name, sizeof name, 0), 0);
}

TEST_F(CatalogEmbedded, RefusesNamesThatLeaveTheFolder) {
    // These names climb to a parent, enter a subfolder, name a drive or are empty. Embedding them
    // succeeds; the refusal comes at extraction.
    for (const char* bad : {"..\\x.jpg", "a/b.jpg", "C:x.jpg", "a\\b.jpg", ""})
        Embed(c(), bad, "BAD", kTime);
    for (int i = 0; i < 5; ++i) {
        char name[64] = "untouched";
        EXPECT_EQ(c()->ExtractEmbeddedFile(i, nullptr, name, sizeof name, 0), 0) << i;
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/x.jpg"));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/temp/x.jpg"));
}

TEST_F(CatalogEmbedded, ALinkInPlaceOfTheCopyIsReplacedNotFollowed) {
    Embed(c(), "oak.jpg", "OAK", kTime);
    const std::string path = Extracted(c(), "oak.jpg");
    // No extraction has run yet, so the catalogue's folder must be created before a link can be
    // placed in it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string outside = folder_ + "/outside.txt";
    testsupport::WriteHostFile(outside, "KEEP");
    std::filesystem::create_symlink(outside, path);
    ASSERT_EQ(c()->ExtractEmbeddedFile(0, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(testsupport::ReadHostFile(outside), "KEEP");
    EXPECT_FALSE(std::filesystem::is_symlink(path));
    EXPECT_EQ(testsupport::ReadHostFile(path), "OAK");
}

TEST_F(CatalogEmbedded, TwoCataloguesEachRenderTheirOwnFile) {
    CatalogPtr other = NewCatalogue();
    Embed(c(), "oak.jpg", "FIRST OAK", kTime);
    Embed(other.get(), "oak.jpg", "SECOND OAK", kTime);
    for (CATALOG* cat : {c(), other.get()}) {
        uint8_t tex[58] = {};
        MATERIALEX m;
        m.Init();
        // The material refers to embedded file 0 of its own catalogue, and both files are called
        // oak.jpg, so only the picture name returned can tell them apart.
        m.embedded = 0;
        ASSERT_EQ(cat->InsertItemInCluster(4, tex, &m, nullptr, nullptr, 0, -1), 1);
    }
    MATERIALEX a, b;
    ASSERT_EQ(c()->GetTextureRenderMaterial(&a, 0, nullptr, 0), 1);
    ASSERT_EQ(other->GetTextureRenderMaterial(&b, 0, nullptr, 0), 1);
    // The length is bounded by the field size, so a picture name that fills the field without a
    // terminator is still read correctly.
    const std::string na(a.picture, strnlen(a.picture, sizeof a.picture));
    const std::string nb(b.picture, strnlen(b.picture, sizeof b.picture));
    EXPECT_NE(na, nb);
    char found[MAX_PATH];
    ASSERT_EQ(TEXTURE_FindFile(na.c_str(), found), 1);
    EXPECT_EQ(testsupport::ReadHostFile(platform::HostPath(found)), "FIRST OAK");
    ASSERT_EQ(TEXTURE_FindFile(nb.c_str(), found), 1);
    EXPECT_EQ(testsupport::ReadHostFile(platform::HostPath(found)), "SECOND OAK");
}

TEST_F(CatalogEmbedded, OlderCataloguesNeverExtract) {
    Embed(c(), "oak.jpg", "OAK", kTime);
    uint8_t tex[58] = {};
    MATERIALEX m;
    m.Init();
    // The material has both a picture name and an embedded file, so the result shows which one was
    // used: version 28 keeps own.jpg and writes nothing, while version 29 extracts oak.jpg.
    std::strcpy(m.picture, "own.jpg");
    m.embedded = 0;
    ASSERT_EQ(c()->InsertItemInCluster(4, tex, &m, nullptr, nullptr, 0, -1), 1);
    c()->version = 28;
    MATERIALEX out;
    ASSERT_EQ(c()->GetTextureRenderMaterial(&out, 0, nullptr, 0), 1);
    EXPECT_STREQ(out.picture, "own.jpg");
    EXPECT_FALSE(std::filesystem::exists(Extracted(c(), "oak.jpg")));
    c()->version = 29;
    ASSERT_EQ(c()->GetTextureRenderMaterial(&out, 0, nullptr, 0), 1);
    EXPECT_TRUE(std::filesystem::exists(Extracted(c(), "oak.jpg")));
    EXPECT_EQ(c()->GetTextureRenderMaterial(&out, 1, nullptr, 0), 0);
}

} // namespace
