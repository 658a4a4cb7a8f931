// Layer topics from an INI file, layer records and the layer-set file.
#include "engine/base/layerset.h"

#include "platform/kernel/heap.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, made before it and removed with its content afterwards, so names
// such as sets.lay can be used again in another test.
class LayerFiles : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = testsupport::MakeTestFolder("layers"); }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Path(const char* name) const { return (dir_ / name).string(); }
    void WriteFile(const std::string& path, const std::string& bytes) {
        testsupport::WriteHostFile(path, bytes);
    }
    static std::string ReadFile(const std::string& path) { return testsupport::ReadHostFile(path); }
    fs::path dir_;
};

// A level list of the given numbers.
struct Levels {
    LIST list;
    // Names count positions while numbers are the values given: Levels{4, 0} holds "L1" with
    // number 4 and "L2" with number 0. The list's block lives until the destructor, so a count of
    // live heap blocks must be taken while the object exists.
    explicit Levels(std::initializer_list<int> numbers) {
        list.Create(8, int(sizeof(STRITEM)));
        int i = 1;
        for (int n : numbers) {
            STRITEM item{};
            item.Set(("L" + std::to_string(i++)).c_str(), n);
            list.AddItem(&item);
        }
    }
    ~Levels() { list.Destroy(); }
};

struct Records {
    LIST list;
    // Builds default records for the given levels and then marks byte 255, which a default record
    // leaves at 0. Level 7 gets mark 107, so a test can tell a record that was moved or copied
    // from one newly made for the same level.
    explicit Records(std::initializer_list<int> levels) {
        list.Create(8, kLayerRecordSize);
        for (int n : levels) {
            uint8_t r[kLayerRecordSize];
            LAYERREC_Init(r, n);
            r[255] = uint8_t(n + 100); // marks the record itself
            list.AddItem(r);
        }
    }
    ~Records() { list.Destroy(); }
    const uint8_t* At(int i) const { return static_cast<const uint8_t*>(list.UseItem(i)); }
};

// ---- Topics -------------------------------------------------------------------------------

TEST_F(LayerFiles, TopicsAndTheirLevelsCompletedTo32) {
    const std::string ini = Path("layers.ini");
    // Three cases in one file: Topic3 is absent, so Topic4 behind it is not reached; [Murs] names
    // just two levels; Sols has no section of its own.
    WriteFile(ini, "[Topics]\r\nTopic1=Murs, 4\r\nTopic2=Sols, 7\r\nTopic4=Skipped, 9\r\n"
                   "[Murs]\r\nLevel1=Avant, 0\r\nLevel2=Arrière, 5\r\n");
    LAYERTOPICS t;
    t.Create();
    ASSERT_EQ(t.Load(ini.c_str()), 1);
    ASSERT_EQ(t.topics.count, 2) << "until the first missing key";
    ASSERT_EQ(t.levels.clusters.count, 2);
    // Topic 0 has 2 levels from the file and 30 filled in; topic 1 has all 32 filled in.
    EXPECT_EQ(t.levels.GetClusterNb(0, 0), 32);
    EXPECT_EQ(t.levels.GetClusterNb(1, 0), 32);
    // Two ways to address a topic are mixed here. FindTopic, UseTopic and UseLevel take the
    // topic's number (4 or 7), while GetLevelNumber and FindLevel take its index (0 or 1).
    EXPECT_EQ(t.FindTopic(7), 1);
    EXPECT_EQ(t.FindTopic(5), -1);
    ASSERT_NE(t.UseTopic(4), nullptr);
    EXPECT_STREQ(t.UseTopic(4)->name, "Murs");
    EXPECT_EQ(t.UseTopic(99), nullptr);

    const STRITEM* third = t.UseLevel(4, 2);
    ASSERT_NE(third, nullptr);
    EXPECT_STREQ(third->name, "Calque 3");
    // A filled-in level is named by position but numbered by the first free number. With 0 and 5
    // taken, the free ones run 1, 2, 3, 4, 6 and on, so index 2 gets 1, index 3 gets 2, index 6
    // gets 6 and index 31 gets 31.
    EXPECT_EQ(third->number, 1);
    EXPECT_STREQ(t.UseLevel(4, 1)->name, "Arrière");
    EXPECT_EQ(t.GetLevelNumber(0, 3), 2);
    EXPECT_EQ(t.GetLevelNumber(0, 31), 31) << "numbers 0..31 not yet used, in order";
    EXPECT_EQ(t.FindLevel(0, 5), 1);
    EXPECT_EQ(t.FindLevel(0, 40), -1);
    EXPECT_EQ(t.GetLevelNumber(1, 0), 0) << "a topic without section: 32 default levels";
    EXPECT_STREQ(t.UseLevel(7, 0)->name, "Calque 1");
    // 9 is the number of Topic4, which was not loaded.
    EXPECT_EQ(t.UseLevel(9, 0), nullptr);
    EXPECT_EQ(t.UseLevel(4, 32), nullptr);
    EXPECT_EQ(t.GetLevelNumber(5, 0), -1);
    t.Destroy();
}

// ---- Records ------------------------------------------------------------------------------

TEST(LayerRecord, DefaultRecord) {
    uint8_t r[kLayerRecordSize];
    // Filling with 0xEE first shows that the init writes all 256 bytes, its zeros included, and
    // does not rely on a cleared buffer.
    std::memset(r, 0xEE, sizeof r);
    LAYERREC_Init(r, 17);
    EXPECT_EQ(r[0], 17);
    // Byte 0 is the level, then come 32 groups of 7 bytes, group e starting at 1 + 7 * e. The last
    // group covers 218 to 224, so the zero tail begins at 225.
    for (int e = 0; e < 32; ++e)
        for (int b = 0; b < 7; ++b)
            EXPECT_EQ(r[1 + 7 * e + b], b == 3 ? 15 : 0) << e << "," << b;
    for (int i = 225; i < 256; ++i)
        EXPECT_EQ(r[i], 0);
}

// The level list decides both order and content. Level 1's record moves from index 1 to 0 with its
// mark 101, level 3's record goes, and level 2 gets a default one. The result is 1 when something
// changed and 0 otherwise.
TEST(LayerRecord, SyncWithLevels) {
    Records records{3, 1};
    Levels levels{1, 2};
    EXPECT_EQ(LAYERREC_SyncWithLevels(&records.list, &levels.list), 1);
    ASSERT_EQ(records.list.count, 2);
    EXPECT_EQ(records.At(0)[0], 1);
    EXPECT_EQ(records.At(0)[255], 101) << "the record itself moved";
    EXPECT_EQ(records.At(1)[0], 2);
    EXPECT_EQ(records.At(1)[255], 0) << "a new default record";
    EXPECT_EQ(LAYERREC_SyncWithLevels(&records.list, &levels.list), 0) << "nothing left to do";

    // Levels 1 and 2 are already in place, so dropping level 9 is the single change.
    Records extra{1, 2, 9};
    EXPECT_EQ(LAYERREC_SyncWithLevels(&extra.list, &levels.list), 1) << "removal is a change";
    EXPECT_EQ(extra.list.count, 2);
    // Items of 8 bytes are no layer records. The list is refused with 0, the same answer as for
    // nothing to do.
    LIST wrong;
    wrong.Create(4, 8);
    EXPECT_EQ(LAYERREC_SyncWithLevels(&wrong, &levels.list), 0);
    wrong.Destroy();
}

// ---- Sets ---------------------------------------------------------------------------------

TEST_F(LayerFiles, CreatedSetsSaveTo2048Bytes) {
    // The levels are deliberately out of numeric order: the sets' records must follow the list, so
    // level 4 comes first.
    Levels levels{4, 0};
    LAYERSETS s;
    ASSERT_EQ(s.Create(&levels.list), 1);
    // Create makes three kinds with one set in each. In sets a cluster is a kind; in layers a
    // cluster holds the records of one set.
    EXPECT_EQ(s.sets.clusters.count, 3);
    EXPECT_EQ(s.layers.clusters.count, 3);
    const std::string path = Path("sets.lay");
    ASSERT_EQ(s.Save(path.c_str()), 1);
    const std::string bytes = ReadFile(path);
    // 80 bytes of headers, 3 descriptors of 8, 3 sets of 128, 3 descriptors of 8 and 6 records of
    // 256: 80 + 24 + 384 + 24 + 1536 = 2048.
    ASSERT_EQ(bytes.size(), 2048u);
    // Header: the four LIST headers with their item sizes.
    LAYERSETS header;
    // This copy just views the file's bytes. Its lists own no block, so it must not be destroyed.
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.sets.items.itemSize, 128);
    EXPECT_EQ(header.sets.items.count, 3);
    EXPECT_EQ(header.layers.items.itemSize, 256);
    EXPECT_EQ(header.layers.items.count, 6);
    EXPECT_EQ(header.layers.clusters.growStep, 32);
    // The first set item follows the three descriptors.
    EXPECT_EQ(bytes.substr(80 + 24, 7), std::string("Normal\0", 7));
    EXPECT_EQ(uint8_t(bytes[80 + 24 + 32]), 5);

    LIST out;
    out.Create(4, kLayerRecordSize);
    EXPECT_EQ(s.GetSet(&out, 0, "normal"), 1) << "names without regard to case";
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(static_cast<uint8_t*>(out.UseItem(0))[0], 4);
    EXPECT_EQ(s.GetSet(&out, 0, "Other"), 0);
    EXPECT_EQ(s.GetSet(&out, 3, "Normal"), 0);

    LAYERSETS back{};
    ASSERT_EQ(back.Load(path.c_str()), 1);
    EXPECT_EQ(back.layers.items.count, 6);
    ASSERT_EQ(back.GetSetLayers(&out, 2, 0), 1);
    EXPECT_EQ(out.count, 2);
    EXPECT_EQ(static_cast<uint8_t*>(out.UseItem(1))[4], 15);
    out.Destroy();
    back.Destroy();
    s.Destroy();
}

TEST_F(LayerFiles, AddRemovePutAndSync) {
    Levels levels{0, 1};
    LAYERSETS s;
    ASSERT_EQ(s.Create(&levels.list), 1);
    // Out of level order and with a level 7 that the level list lacks, so the later sync has
    // something to reorder and something to drop.
    Records mine{1, 0, 7};
    ASSERT_EQ(s.AddSet("A very long set name of more than 31 characters", &mine.list, 1), 1);
    ASSERT_EQ(s.AddSet("Third", &mine.list, 0), 1);
    EXPECT_EQ(s.AddSet("Nowhere", &mine.list, 3), 0);
    EXPECT_EQ(s.sets.GetClusterNb(0, 0), 2);
    EXPECT_EQ(s.sets.GetClusterNb(1, 0), 2);
    const LAYERSET* added = static_cast<const LAYERSET*>(s.sets.UseItemInCluster(1, 1));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(std::string(added->name), std::string("A very long set name of more th"));
    EXPECT_EQ(added->name[31], 0);
    // Global order: kind 0 {Normal, Third}, kind 1 {Normal, long}, kind 2 {Normal}.
    ASSERT_EQ(s.layers.clusters.count, 5);
    // Layer clusters count through the kinds in order, so a set's cluster is the number of sets in
    // earlier kinds plus its own index. The long set is 2 + 1 = 3, although it was added before
    // Third, which pushed it up by one.
    EXPECT_EQ(s.layers.GetClusterNb(1, 0), 3);
    EXPECT_EQ(s.layers.GetClusterNb(3, 0), 3);

    LIST out;
    out.Create(4, kLayerRecordSize);
    ASSERT_EQ(s.GetSetLayers(&out, 0, 1), 1);
    // AddSet keeps the records in the order given: index 2 is still level 7, with mark 107.
    EXPECT_EQ(static_cast<uint8_t*>(out.UseItem(2))[255], 107);
    EXPECT_EQ(s.GetSetLayers(&out, 0, 2), 0);
    EXPECT_EQ(s.GetSetLayers(&out, -1, 0), 0);

    // Syncing puts every set in level order and drops level 7's record.
    EXPECT_EQ(s.SyncWithLevels(&levels.list), 1);
    ASSERT_EQ(s.GetSetLayers(&out, 1, 1), 1);
    ASSERT_EQ(out.count, 2);
    EXPECT_EQ(static_cast<uint8_t*>(out.UseItem(0))[0], 0);
    EXPECT_EQ(static_cast<uint8_t*>(out.UseItem(1))[0], 1);
    EXPECT_EQ(s.SyncWithLevels(&levels.list), 0);

    Records one{5};
    // The new list may differ in length from the old one: one record takes the place of two.
    ASSERT_EQ(s.PutSetLayers(&one.list, 2, 0), 1);
    ASSERT_EQ(s.GetSet(&out, 2, "NORMAL"), 1);
    // The list held two records from the call above, so a count of 1 shows that its content is
    // replaced, not added to.
    EXPECT_EQ(out.count, 1);
    EXPECT_EQ(s.PutSetLayers(&one.list, 2, 1), 0);

    // A set goes together with its layers cluster, so both counts fall from 5 to 4 and the later
    // sets move down by one.
    ASSERT_EQ(s.RemoveSet(0, 0), 1);
    EXPECT_EQ(s.RemoveSet(0, 1), 0);
    ASSERT_EQ(s.GetSetLayers(&out, 0, 0), 1) << "Third is now first";
    EXPECT_EQ(s.layers.clusters.count, 4);
    EXPECT_EQ(s.sets.items.count, 4);
    out.Destroy();
    s.Destroy();
}

TEST_F(LayerFiles, SaveReplacesWholeFile) {
    const std::string path = Path("sets.lay");
    // Longer than the 1280 bytes about to be saved, so anything left of the old file would show in
    // the size.
    WriteFile(path, std::string(5000, 'x'));
    Levels levels{0};
    LAYERSETS s;
    ASSERT_EQ(s.Create(&levels.list), 1);
    ASSERT_EQ(s.Save(path.c_str()), 1);
    EXPECT_EQ(ReadFile(path).size(), 80u + 24 + 384 + 24 + 768) << "no stale bytes left";
    EXPECT_EQ(s.Save(Path("missing/sets.lay").c_str()), 0);
    s.Destroy();
}

TEST_F(LayerFiles, DamagedFilesAreRefused) {
    Levels levels{2, 3};
    LAYERSETS s;
    ASSERT_EQ(s.Create(&levels.list), 1);
    const std::string good = Path("good.lay");
    ASSERT_EQ(s.Save(good.c_str()), 1);
    s.Destroy();
    const std::string bytes = ReadFile(good);
    ASSERT_EQ(bytes.size(), 80u + 24 + 384 + 24 + 1536);

    // Returns a copy with n bytes overwritten at an offset. The valid bytes stay as they are, so
    // each case carries a single kind of damage.
    auto patched = [&](size_t offset, const void* value, size_t n) {
        std::string b = bytes;
        std::memcpy(&b[offset], value, n);
        return b;
    };
    const int16_t size64 = 64, size16 = 16;
    const int32_t huge = 0x7FFFFFF0, minus = -1, eleven = 11;
    // The list headers start at 0, 20, 40 and 60, with the count at +0 and the item size at +12.
    // The layer descriptors start at 80 + 24 + 384 = 488, so 488 + 16 + 4 is the second field of
    // the third one; 11 there exceeds the 6 records in the file.
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"short header", bytes.substr(0, 50)},
        {"set item size 64", patched(20 + 12, &size64, 2)},
        {"layer item size 128", patched(60 + 12, &size64, 2)},
        {"descriptor size 16", patched(40 + 12, &size16, 2)},
        {"huge layer count", patched(60, &huge, 4)},
        {"negative count", patched(20, &minus, 4)},
        {"truncated body", bytes.substr(0, bytes.size() - 10)},
        {"descriptor past the items", patched(80 + 24 + 384 + 16 + 4, &eleven, 4)},
        {"first descriptor not at 0", patched(80, &eleven, 4)},
    };
    for (const Case& c : cases) {
        const std::string path = Path("bad.lay");
        WriteFile(path, c.content);
        LAYERSETS r{};
        // Counted right before the load. A refused load gets no Destroy here, so it has to free
        // whatever it had allocated by itself.
        const size_t blocks = platform::HeapLiveBlocks();
        EXPECT_EQ(r.Load(path.c_str()), 0) << c.what;
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << c.what << ": nothing kept";
    }

    // A set without its layers cluster: one cluster fewer than sets.
    {
        LAYERSETS t;
        ASSERT_EQ(t.Create(&levels.list), 1);
        // Leaves three sets with two layer clusters. Save writes this as it stands; it is Load
        // that compares the two counts.
        t.layers.RemoveCluster(2);
        const std::string path = Path("unmatched.lay");
        ASSERT_EQ(t.Save(path.c_str()), 1);
        t.Destroy();
        LAYERSETS r{};
        EXPECT_EQ(r.Load(path.c_str()), 0);
    }
    LAYERSETS r{};
    EXPECT_EQ(r.Load(Path("none.lay").c_str()), 0);
    // The undamaged file still loads, so the refusals above come from the damage and not from the
    // base file.
    ASSERT_EQ(r.Load(good.c_str()), 1);
    r.Destroy();
}

TEST_F(LayerFiles, CreateFailsCleanlyWithoutMemory) {
    Levels levels{0, 1};
    // Taken after the level list has its block, so a difference can only come from Create.
    const size_t blocks = platform::HeapLiveBlocks();
    for (int skip = 0; skip < 12; ++skip) {
        LAYERSETS s{};
        platform::HeapInjectFailures(skip, -1);
        const int ok = s.Create(&levels.list);
        // Cleared before anything else runs, so that the injected failures hit Create alone.
        platform::HeapClearFailures();
        if (ok) {
            s.Destroy();
            break;
        }
        // The failure moves one allocation further each round until Create succeeds. After a
        // failed Create nothing is destroyed here, so the block count must already be back at its
        // start.
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << skip;
    }
}

} // namespace
