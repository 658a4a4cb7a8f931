// Damaged files against the engine's readers: list and cluster-list files (whole and used in
// their open file), layer-set files, BMP files loaded into DIB sections and INI patch files.
// Each round damages a valid file; whatever the reader answers, it must stay inside the file
// and its blocks, and leave no block of the heap behind.
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "engine/base/inifile.h"
#include "engine/base/layerset.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/support/damage.h"
#include "tests/support/test_folder.h"
#include "tests/support/vlist_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The fixture for the reader tests. It maps drive D to a folder of its own, so a test names one
// file in two ways: Eng gives the engine's path, Host the path on the machine. A test that stops
// at a failed ASSERT skips its Destroy calls, so the block check in TearDown may then fail as
// well; look at the first failure.
class DamagedFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("damaged");
        platform::ResetDriveRoots();
        platform::SetDriveRoot('D', dir_);
        // Counted last, so blocks taken while the drive is mapped are not charged to the test.
        blocks_ = platform::HeapLiveBlocks();
    }
    void TearDown() override {
        // An EXPECT, so that the drive and the folder are still cleaned up after a leak.
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "blocks left behind";
        platform::ResetDriveRoots();
        fs::remove_all(dir_);
    }
    static std::string Eng(const std::string& name) { return "D:\\" + name; }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    std::string Bytes(const std::string& name) const {
        return testsupport::ReadHostFile(Host(name));
    }
    void Put(const std::string& name, const std::string& bytes) const {
        testsupport::WriteHostFile(Host(name), bytes);
    }
    std::string dir_;
    size_t blocks_ = 0;
};

#pragma pack(push, 1)
// Packed to 6 bytes, with b at offset 2. Without the packing b would move to offset 4 and the
// field read below would no longer match it.
struct Item6 {
    int16_t a;
    int32_t b;
};
#pragma pack(pop)

// ---- LIST files -------------------------------------------------------------------------

TEST_F(DamagedFiles, ListFilesWithHeader) {
    LIST good;
    good.Create(4, int(sizeof(Item6)));
    // Eleven items go past the 4 given to Create.
    for (int i = 0; i < 11; ++i) {
        Item6 item{int16_t(i), i * 1000};
        good.AddItem(&item);
    }
    ASSERT_EQ(good.SaveWithHeader(Eng("good.lst").c_str()), 1);
    good.Destroy();
    const std::string bytes = Bytes("good.lst");
    // A fixed seed gives the same damage on each run, so a failing round number can be run again.
    std::mt19937 rng(31);
    for (int round = 0; round < 600; ++round) {
        // Damage starts from the good bytes each round and does not build up. The later test that
        // reads a list header by hand takes the same 20 bytes.
        Put("bad.lst", testsupport::Damage(bytes, rng, 20));
        SCOPED_TRACE(round);
        {
            LIST l;
            l.Create(4, int(sizeof(Item6)));
            // Refusing the file is as good an answer as loading it. Only an accepted list is
            // examined, but Destroy runs either way, so a failed load must leave the list fit to
            // be destroyed.
            if (l.LoadWithHeader(Eng("bad.lst").c_str())) {
                ASSERT_GE(l.count, 0);
                ASSERT_LE(l.count, l.capacity);
                Item6 item{};
                for (int i = 0; i < l.count; ++i)
                    ASSERT_EQ(l.GetItem(&item, i, 0), 1);
            }
            l.Destroy();
        }
        {
            HFILE f = _lopen(Eng("bad.lst").c_str(), OF_READ);
            // The damage is in the content, so opening the file has to work.
            ASSERT_NE(f, HFILE_ERROR);
            LIST l;
            l.Create(4, int(sizeof(Item6)));
            if (l.ReadWithHeader(f)) {
                ASSERT_GE(l.count, 0);
                ASSERT_LE(l.count, l.capacity);
            }
            l.Destroy();
            // The header alone, its items left in the file: reads go through the handle.
            LIST lazy{};
            // ReadWithHeader has moved the file position; the header is read again from the start.
            _llseek(f, 0, 0);
            if (_lread(f, &lazy, sizeof lazy) == sizeof lazy) {
                // With a handle given, data is the items' offset in the file: they follow the
                // header directly. The damaged value is replaced, while the damaged count and item
                // size stay in use.
                lazy.data = sizeof lazy;
                // A reader's buffer holds one item of the size the header gives.
                std::vector<char> buffer(size_t(std::max<int>(lazy.itemSize, 4)));
                // First, second, middle, one past the end and far past it. The answers depend on
                // the damage and are not checked; what matters is that no read leaves the buffer.
                for (int i : {0, 1, lazy.count / 2, lazy.count, 1 << 20})
                    lazy.GetItem(buffer.data(), i, f);
                // Offset 2 and 4 bytes are those of Item6::b. This read is why the buffer has at
                // least 4 bytes even when the header gives a smaller item size.
                lazy.GetItemField(buffer.data(), 2, 2, 4, f);
                LIST copy;
                copy.Create(4, int(sizeof(Item6)));
                // Copies items from the file into a list in memory. Only copy is destroyed
                // afterwards: lazy holds a file offset and owns no block.
                copy.Concat(&lazy, f);
                copy.Destroy();
            }
            _lclose(f);
        }
        {
            LIST l;
            l.Create(4, int(sizeof(Item6)));
            HFILE locked = 0;
            // The handle is handed over only on success, and must then be closed here.
            if (l.OpenLockedFile(Eng("bad.lst").c_str(), &locked)) LIST::CloseLockedFile(locked);
            l.Destroy();
        }
    }
}

// ---- VLIST files ------------------------------------------------------------------------

TEST_F(DamagedFiles, VlistFilesWholeAndLeftInTheFile) {
    VLIST good;
    good.Create(3, 4, 2);
    testsupport::FillClusters(good, 6);
    HFILE out = _lcreat(Eng("good.vl").c_str(), 0);
    // _lcreat answers HFILE_ERROR, which is negative, when it fails.
    ASSERT_GT(out, 0);
    ASSERT_EQ(good.WriteWithHeader(out), 1);
    _lclose(out);
    good.Destroy();
    const std::string bytes = Bytes("good.vl");
    std::mt19937 rng(32);
    for (int round = 0; round < 600; ++round) {
        Put("bad.vl", testsupport::Damage(bytes, rng, 80));
        SCOPED_TRACE(round);
        HFILE f = _lopen(Eng("bad.vl").c_str(), OF_READ);
        ASSERT_NE(f, HFILE_ERROR);
        testsupport::ReadVlistEveryWay(f);
        // Closed before the next round writes bad.vl again.
        _lclose(f);
    }
}

// A cluster header whose item size is not the 8 bytes of a descriptor: each descriptor
// read would copy that many bytes into an 8-byte record.
TEST_F(DamagedFiles, ClusterListsOfAnotherItemSizeAreRefused) {
    VLIST good;
    good.Create(3, 4, 2);
    int32_t items[3] = {1, 2, 3};
    // Two clusters of 2 and 1 items: two descriptors and three items in the file.
    good.AddCluster(items, 2);
    good.AddCluster(items, 1);
    HFILE out = _lcreat(Eng("sized.vl").c_str(), 0);
    ASSERT_GT(out, 0);
    ASSERT_EQ(good.WriteWithHeader(out), 1);
    _lclose(out);
    good.Destroy();
    std::string bytes = Bytes("sized.vl");
    // One size below the right 8 and two above it.
    for (int16_t size : {int16_t(4), int16_t(16), int16_t(1000)}) {
        SCOPED_TRACE(size);
        std::string bad = bytes;
        std::memcpy(bad.data() + 12, &size, 2); // the cluster header's item size
        // Two descriptors of 1000 bytes need 2000, so the refusal cannot come from a file that is
        // too short.
        bad.append(2000, '\x7F'); // room for the items the larger size would claim
        Put("bad.vl", bad);
        HFILE f = _lopen(Eng("bad.vl").c_str(), OF_READ);
        ASSERT_NE(f, HFILE_ERROR);
        VLIST v;
        v.Create(3, 4, 2);
        EXPECT_EQ(v.ReadWithHeader(f), 0);
        // The refused header must not stay in the list: it keeps its own descriptor size and is
        // empty.
        EXPECT_EQ(v.clusters.itemSize, int16_t(sizeof(INDEX)));
        EXPECT_EQ(v.clusters.count, 0);
        EXPECT_EQ(v.AddCluster(items, 1), 1); // still a usable list
        v.Destroy();

        // The same refusal when the clusters stay in the file and are read through the handle.
        VLIST lazy{};
        _llseek(f, 0, 0);
        ASSERT_EQ(_lread(f, &lazy.clusters, 20), 20u);
        lazy.clusters.data = 20;
        // The items' header is made sound, with 4-byte items and a count of 3, so that the
        // descriptor size is what the calls below stumble on.
        lazy.items = lazy.clusters;
        lazy.items.itemSize = 4;
        lazy.items.count = lazy.items.capacity = 3;
        // Failure is 0 for the cluster number but -1 for the rank.
        EXPECT_EQ(lazy.GetClusterNb(0, f), 0);
        EXPECT_EQ(lazy.GetClusterRank(0, f), -1);
        VLIST copy;
        copy.Create(3, 4, 2);
        EXPECT_EQ(copy.Concat(&lazy, f), 0);
        EXPECT_EQ(lazy.GetClusters(&copy, 0, 1, f), 0);
        copy.Destroy();
        _lclose(f);
    }
}

// Descriptors that do not chain send the item search to the last cluster; the position is
// only given when the item lies in it.
TEST_F(DamagedFiles, ItemPositionsComeOnlyFromTheClusterHoldingTheItem) {
    VLIST v;
    v.Create(3, 4, 2);
    int32_t items[4] = {1, 2, 3, 4};
    v.AddCluster(items, 2);
    v.AddCluster(items, 2);
    // A pointer to the list's own descriptors, so the writes below change the clusters in place.
    auto* d = static_cast<INDEX*>(v.clusters.UseItems());
    d[0] = {2130320106, 5};
    // Item 2 minus this start is 2147483649, too large for 32 bits, so the position must not be
    // worked out by a plain int32 subtraction.
    d[1] = {INT32_MIN + 1, 1};
    int32_t rank = 9, pos = 9;
    EXPECT_EQ(v.ItemToClusterAndItem(2, &rank, &pos, 0), 0);
    // The caller's value is left as it was.
    EXPECT_EQ(pos, 9);
    // Chained again: items 0 and 1, then 2 and 3. Item 3 is at 3 - 2 = 1 in cluster 1.
    d[0] = {0, 2};
    d[1] = {2, 2};
    ASSERT_EQ(v.ItemToClusterAndItem(3, &rank, &pos, 0), 1);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(pos, 1);
    v.Destroy();
}

// ---- Layer-set files --------------------------------------------------------------------

TEST_F(DamagedFiles, LayerSetFiles) {
    LIST levels;
    levels.Create(8, int(sizeof(STRITEM)));
    for (int i = 0; i < 3; ++i) {
        STRITEM item{};
        item.Set(("L" + std::to_string(i)).c_str(), i + 1);
        levels.AddItem(&item);
    }
    LAYERSETS good{};
    ASSERT_EQ(good.Create(&levels), 1);
    LIST records;
    records.Create(8, kLayerRecordSize);
    uint8_t record[kLayerRecordSize];
    LAYERREC_Init(record, 2);
    records.AddItem(record);
    ASSERT_EQ(good.AddSet("Extra", &records, 1), 1);
    ASSERT_EQ(good.Save(Eng("good.lay").c_str()), 1);
    good.Destroy();
    const std::string bytes = Bytes("good.lay");
    std::mt19937 rng(33);
    for (int round = 0; round < 500; ++round) {
        Put("bad.lay", testsupport::Damage(bytes, rng, 80));
        SCOPED_TRACE(round);
        LAYERSETS sets{};
        // Destroy is called only after a successful Load, so a Load that fails has to free what it
        // took by itself.
        if (sets.Load(Eng("bad.lay").c_str())) {
            LIST out;
            out.Create(8, kLayerRecordSize);
            // Kinds and ranks start one below zero, and the kinds run on to kLayerViewKinds
            // itself, to try the edges along with the usual values.
            for (int kind = -1; kind <= kLayerViewKinds; ++kind) {
                for (int rank = -1; rank < 3; ++rank)
                    sets.GetSetLayers(&out, kind, rank);
                sets.GetSet(&out, kind, "Extra");
            }
            // The changing calls come after the reads, on whatever sets the damaged file gave.
            // Their answers are not checked.
            sets.SyncWithLevels(&levels);
            sets.PutSetLayers(&records, 0, 0);
            sets.AddSet("More", &records, 0);
            sets.RemoveSet(1, 0);
            out.Destroy();
            sets.Destroy();
        }
    }
    // These two lists serve all the rounds and are freed only here, before TearDown counts.
    records.Destroy();
    levels.Destroy();
}

// ---- BMP files into DIB sections ---------------------------------------------------------

TEST_F(DamagedFiles, BmpFilesIntoSections) {
    // One generator fills the images and then damages them, so adding a format above changes the
    // damage of all the rounds.
    std::mt19937 rng(34);
    std::vector<std::string> goods;
    for (int bits : {24, 8, 1}) {
        BITMAPINFOHEADER ih{};
        ih.biSize = 40;
        ih.biWidth = 5;
        // A negative height marks rows stored from the top down; the 1-bit image covers that case.
        ih.biHeight = bits == 1 ? -3 : 3;
        ih.biPlanes = 1;
        ih.biBitCount = WORD(bits);
        const uint32_t colors = bits <= 8 ? (1u << bits) : 0;
        const uint32_t image = DibStride(5, WORD(bits)) * 3;
        // The pixels follow the headers, 14 + 40 = 54 bytes, and 4 bytes per colour: offset 54 for
        // 24 bits, 1078 for 8 bits and 62 for 1 bit.
        BITMAPFILEHEADER fh{0x4D42, 0, 0, 0, DWORD(54 + 4 * colors)};
        fh.bfSize = fh.bfOffBits + image;
        std::string b(reinterpret_cast<const char*>(&fh), sizeof fh);
        b.append(reinterpret_cast<const char*>(&ih), sizeof ih);
        for (uint32_t i = 0; i < 4 * colors + image; ++i)
            b.push_back(char(rng()));
        goods.push_back(b);
    }
    for (int round = 0; round < 600; ++round) {
        // The three formats take turns, 200 rounds each. The 54 is the size of both headers.
        Put("bad.bmp", testsupport::Damage(goods[round % goods.size()], rng, 54));
        SCOPED_TRACE(round);
        HBITMAP section = DIBSECTION_Load(Eng("bad.bmp").c_str());
        if (section) {
            // The DIB is a block apart from the section, and each has to be released.
            HGLOBAL dib = DIBSECTION_ToDib(section);
            if (dib) GlobalFree(dib);
            DIBSECTION_Destroy(section);
        }
        int16_t w = 0, h = 0;
        // The second loader reads the same file, and its block belongs to the caller.
        if (HGLOBAL dib = DI2(Eng("bad.bmp").c_str(), &w, &h)) GlobalFree(dib);
    }
}

// ---- INI patch files --------------------------------------------------------------------

TEST_F(DamagedFiles, IniPatchFiles) {
    const std::string ini = "[Main]\r\nA=1\r\nB=two\r\n[Other]\r\nC=3\r\n";
    // Plain, -, + and ~ lines for keys and sections, then broken ends: a lone =, an unclosed [ and
    // a ~= without names.
    const std::string patch = "[Main]\r\nA=5\r\n-B\r\n+D=4\r\n~A=E\r\n~[Other]=Renamed\r\n"
                              "C=9\r\n-[Main]\r\n+[New]\r\nX=\r\n; comment\r\n=\r\n[\r\n~=\r\n";
    std::mt19937 rng(35);
    for (int round = 0; round < 300; ++round) {
        // The update rewrites a.ini, so each round starts from the same text.
        Put("a.ini", ini);
        std::string bad = testsupport::Damage(patch, rng, patch.size());
        // Characters the parser treats specially, dropped anywhere.
        static const char kSpecial[] = "[]=+-~;\r\n\0";
        // Up to three characters go in. The size + 1 allows the very end and avoids a division by
        // zero on an empty patch. In the choice below, sizeof - 1 drops only the closing zero, so
        // the written \0 can be drawn too.
        for (int k = int(rng() % 4); k > 0; --k)
            bad.insert(bad.begin() + long(rng() % (bad.size() + 1)),
                       kSpecial[rng() % (sizeof kSpecial - 1)]);
        Put("p.txt", bad);
        SCOPED_TRACE(round);
        // Bad lines do not fail the update: it answers 1 whatever the patch holds.
        EXPECT_EQ(INIFILE_Update(Eng("a.ini").c_str(), Eng("p.txt").c_str(), Eng("log.txt").c_str()),
                  1);
        // The updated file must still be readable; the value depends on the damage and is not
        // compared.
        char value[64];
        GetPrivateProfileStringA("Main", "A", "", value, sizeof value, Eng("a.ini").c_str());
    }
}

} // namespace
