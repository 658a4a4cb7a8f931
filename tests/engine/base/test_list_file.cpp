// LIST files: headers and items, lists left in their file, loading, saving, locked files,
// and the waiting open underneath.
#include "test_list_support.h"

#include "engine/base/file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using listtest::BlockSize;
using listtest::Boxes;
using listtest::Text;
using listtest::Values;
namespace fs = std::filesystem;

namespace {

#pragma pack(push, 1)
// Packed so that value sits at offset 10 and the item takes 14 bytes; with normal alignment it
// would sit at 12 and the item would take 16. The tests use offset 10 and size 14 directly. Since
// value may be unaligned, some checks write +item.value, which compares a copy instead of binding
// a reference to the packed field.
struct Item14 {
    char text[10];
    int32_t value;
};
// The shorter record for the conversion tests: 6 bytes of text and value at offset 6, 10 bytes in
// all.
struct Item10 {
    char text[6];
    int32_t value;
};
#pragma pack(pop)

// Maps drive C to a new folder for each test, so "C:\\a.lst" given to the list code and
// Host("a.lst") name the same file. Tests can thus write through one side and check through the
// other.
class ListFiles : public listtest::ListTest {
  protected:
    void SetUp() override {
        ListTest::SetUp();
        dir_ = testsupport::MakeTestFolder("list");
        platform::ResetDriveRoots();
        platform::SetDriveRoot('C', dir_);
    }
    // Open handles are closed before the folder is removed, which also covers a test that stopped
    // at a failed ASSERT. The base class is torn down last, the reverse of SetUp.
    void TearDown() override {
        platform::ClearFakeClock();
        platform::CloseAllKernelObjects();
        platform::ResetDriveRoots();
        fs::remove_all(dir_);
        ListTest::TearDown();
    }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    std::string Bytes(const std::string& name) const {
        return testsupport::ReadHostFile(Host(name));
    }
    void Put(const std::string& name, const std::string& bytes) const {
        testsupport::WriteHostFile(Host(name), bytes);
    }
    // Builds the 20 bytes of a file header from a LIST filled in by hand. Fields without a
    // parameter stay 0, and so does data unless given, as in a saved file. Impossible values pass
    // through unchecked, which the damaged-header test needs.
    static std::string HeaderBytes(int32_t count, int16_t step, int32_t capacity, int16_t size,
                                   uint32_t data = 0) {
        LIST h{};
        h.count = count;
        h.growStep = step;
        h.capacity = capacity;
        h.itemSize = size;
        h.data = data;
        return std::string(reinterpret_cast<const char*>(&h), sizeof h);
    }
    // Items are "item0", "item1" and so on with values from 100 up, so a value read back tells
    // which item it came from: 102 is item 2.
    LIST& Items14(int n) {
        LIST& l = Make(15, sizeof(Item14));
        for (int i = 0; i < n; ++i) {
            Item14 it{};
            std::snprintf(it.text, sizeof it.text, "item%c", char('0' + i % 10)); // n < 10
            it.value = 100 + i;
            EXPECT_EQ(l.AddItem(&it), 1);
        }
        return l;
    }
    std::string dir_;
};

// Copies the value out because file offsets need not be aligned for T, for example 58 for an
// int32_t. The caller makes sure that offset plus size stays within the bytes.
template <class T> T At(const std::string& bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

TEST_F(ListFiles, WriteWithHeaderLaysOutHeaderThenItems) {
    LIST& l = Items14(3);
    HFILE h = _lcreat("C:\\three.lst", 0);
    ASSERT_GT(h, 0);
    ASSERT_EQ(l.WriteWithHeader(h), 1);
    ASSERT_EQ(_lclose(h), 0);
    std::string b = Bytes("three.lst");
    // 20 bytes of header and 3 * 14 of items.
    ASSERT_EQ(b.size(), 62u);
    EXPECT_EQ(At<int32_t>(b, 0), 3);
    EXPECT_EQ(At<int16_t>(b, 4), 0);
    EXPECT_EQ(At<int16_t>(b, 6), 15);
    EXPECT_EQ(At<int16_t>(b, 12), 14);
    EXPECT_EQ(At<uint32_t>(b, 16), 0u); // no heap handle goes to a file
    EXPECT_EQ(std::string(b.data() + 20, 5), "item0");
    // Item 2 starts at 20 + 28 = 48 and its value lies 10 bytes further, at 58.
    EXPECT_EQ(At<int32_t>(b, 20 + 14 * 2 + 10), 102);
}

TEST_F(ListFiles, ReadWithHeaderKeepsTheListsBlockAndReadsTheItems) {
    LIST& src = Items14(3);
    ASSERT_EQ(src.SaveWithHeader("C:\\a.lst"), 1);
    LIST& dst = Make(2, 14);
    // Gives the list a block before the read, so the test can see whether that same block is kept.
    ASSERT_EQ(dst.AddItems(nullptr, 1), 1);
    uint32_t block = dst.data;
    HFILE h = _lopen("C:\\a.lst", OF_READ);
    ASSERT_GT(h, 0);
    ASSERT_EQ(dst.ReadWithHeader(h), 1);
    _lclose(h);
    // The header from the file replaces count, step and capacity, but data must stay the list's
    // own handle: the file holds 0 there, and taking it over would lose the block.
    EXPECT_EQ(dst.data, block);
    EXPECT_TRUE(dst == src);
    EXPECT_EQ(dst.growStep, 15);
    EXPECT_EQ(dst.capacity, src.capacity);
    // A block has one byte more than its capacity needs.
    EXPECT_EQ(BlockSize(dst), size_t(dst.capacity) * 14 + 1);
}

TEST_F(ListFiles, HeaderThenAllocAndReadAndWriteWithHeaderAndClear) {
    LIST& src = Items14(2);
    LIST& none = Make(4, 14);
    HFILE h = _lcreat("C:\\two.lst", 0);
    ASSERT_EQ(src.WriteWithHeaderAndClear(h), 1);
    EXPECT_EQ(src.count, 0);
    // A list without items is written as its header alone, right behind the first list.
    ASSERT_EQ(none.WriteWithHeader(h), 1);
    _lclose(h);
    h = _lopen("C:\\two.lst", OF_READ);
    LIST& a = Make(0, 0);
    LIST& b = Make(0, 0);
    // The raw read overwrites the whole LIST, data included, so it must go into a list that owns
    // no block yet. AllocAndRead then continues from the file position behind the header.
    ASSERT_EQ(_lread(h, &a, 20), 20u);
    ASSERT_EQ(a.AllocAndRead(h), 1);
    EXPECT_EQ(a.count, 2);
    EXPECT_EQ(static_cast<Item14*>(a.UseItem(1))->value, 101);
    // This header is found only if the first AllocAndRead took exactly its 2 * 14 bytes and left
    // the position at the next list.
    ASSERT_EQ(_lread(h, &b, 20), 20u);
    b.data = 0x12345; // whatever the file held: no block of ours
    ASSERT_EQ(b.AllocAndRead(h), 1);
    EXPECT_EQ(b.data, 0u);
    EXPECT_EQ(b.capacity, 0);
    _lclose(h);
}

// The items are read straight into the new block, which is not zeroed first: the room the
// header keeps after them must still be zero, whatever the heap's block held before (a block
// of malloc's, or a large mapping given back by an earlier list).
TEST_F(ListFiles, AListReadIntoANewBlockHasZeroRoomAfterItsItems) {
    // With twice the room, 3 items need a block of at least 85 bytes and 200000 items one of about
    // 5.6 MB, which brings in both kinds of heap block.
    for (const int count : {3, 200000}) {
        SCOPED_TRACE(count);
        const int capacity = count * 2;
        LIST& src = Make(4, 14);
        for (int i = 0; i < count; ++i) {
            Item14 item{};
            std::snprintf(item.text, sizeof item.text, "i%d", i % 1000);
            item.value = i;
            ASSERT_EQ(src.AddItem(&item), 1);
        }
        ASSERT_EQ(src.ReserveItems(capacity - count), 1);
        ASSERT_GE(src.capacity, capacity);
        HFILE h = _lcreat("C:\\room.lst", 0);
        ASSERT_EQ(src.WriteWithHeader(h), 1);
        _lclose(h);
        {
            // A block of the size the read will ask for, left full of bytes and freed.
            const SIZE_T size = SIZE_T(src.capacity) * 14 + 1;
            // The size must match the one the read will ask for, and the block is freed shortly
            // before, so that the heap is likely to hand the same dirty memory back.
            HGLOBAL dirty = GlobalAlloc(GMEM_MOVEABLE, size);
            ASSERT_NE(dirty, 0u);
            std::memset(GlobalLock(dirty), 0xAB, size);
            GlobalUnlock(dirty);
            GlobalFree(dirty);
        }

        h = _lopen("C:\\room.lst", OF_READ);
        LIST& back = Make(0, 0);
        ASSERT_EQ(_lread(h, &back, 20), 20u);
        ASSERT_EQ(back.AllocAndRead(h), 1);
        _lclose(h);
        ASSERT_EQ(back.count, count);
        EXPECT_EQ(std::memcmp(back.UseItems(), src.UseItems(), size_t(count) * 14), 0);
        const auto* block = static_cast<const unsigned char*>(back.UseItems());
        const size_t bytes = BlockSize(back);
        // Checked first because the loop below reads up to this size.
        ASSERT_GE(bytes, size_t(back.capacity) * 14 + 1);
        // Counted and checked once, since the large case looks at some 2.8 million bytes. The
        // range starts behind the last item and includes the extra byte behind the capacity.
        size_t nonZero = 0;
        for (size_t i = size_t(count) * 14; i < size_t(back.capacity) * 14 + 1; ++i)
            nonZero += block[i] != 0;
        EXPECT_EQ(nonZero, 0u);
    }
}

TEST_F(ListFiles, DamagedHeadersMakeTheReadFail) {
    // Exactly three items of 14 bytes, so the body fits a count of 3 and what is wrong lies in the
    // header. A count of 4 would need 56 bytes.
    const std::string items(42, 'x');
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"count above capacity", HeaderBytes(3, 4, 2, 14) + items},
        {"item size 0", HeaderBytes(3, 4, 3, 0) + items},
        {"negative item size", HeaderBytes(3, 4, 3, -14) + items},
        {"negative count", HeaderBytes(-1, 4, 3, 14) + items},
        {"count beyond the end", HeaderBytes(4, 4, 4, 14) + items},
        {"block beyond 2 GiB", HeaderBytes(3, 4, 0x7FFFFFFF, 14) + items},
        {"short header", HeaderBytes(3, 4, 3, 14).substr(0, 12)},
    };
    for (const Case& c : cases) {
        Put("bad.lst", c.bytes);
        LIST& l = Chars("keep");
        // A plain copy of the header, sharing the block with the list. Comparing it after the
        // failed read shows that count, sizes and handle were all left alone.
        LIST before = l;
        HFILE h = _lopen("C:\\bad.lst", OF_READ);
        ASSERT_GT(h, 0);
        EXPECT_EQ(l.ReadWithHeader(h), 0) << c.what;
        _lclose(h);
        EXPECT_EQ(std::memcmp(&l, &before, sizeof l), 0) << c.what;
        EXPECT_EQ(l.LoadWithHeader("C:\\bad.lst"), 0) << c.what;
        EXPECT_EQ(Text(l), "keep") << c.what;
        LIST& locked = Make(4, 14);
        HFILE lh = 0;
        EXPECT_EQ(locked.OpenLockedFile("C:\\bad.lst", &lh), 0) << c.what;
        EXPECT_EQ(lh, 0);
    }
}

TEST_F(ListFiles, AHugeSpareCapacityIsNotAllocatedBeyondTheFile) {
    // The header asks for room for 50 million items, 700 MB, while 28 bytes follow. The capacity
    // is cut to the count plus one growth step: 2 + 10 = 12.
    Put("spare.lst", HeaderBytes(2, 10, 50000000, 14) + std::string(28, 'y'));
    LIST& l = Make(0, 0);
    ASSERT_EQ(l.LoadWithHeader("C:\\spare.lst"), 1);
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(l.capacity, 12);
    // An honest spare room is kept: within one step, or within what follows in the file.
    Put("ok.lst", HeaderBytes(2, 10, 12, 14) + std::string(28, 'y'));
    LIST& m = Make(0, 0);
    ASSERT_EQ(m.LoadWithHeader("C:\\ok.lst"), 1);
    EXPECT_EQ(m.capacity, 12);
    // 30 is more than count plus step, but 30 * 14 = 420 bytes fit in the 528 that follow the
    // header, so this capacity is kept.
    Put("mid.lst", HeaderBytes(2, 10, 30, 14) + std::string(28 + 500, 'y'));
    LIST& n = Make(0, 0);
    ASSERT_EQ(n.LoadWithHeader("C:\\mid.lst"), 1);
    EXPECT_EQ(n.capacity, 30);
}

TEST_F(ListFiles, ListsLeftInTheirFileAreReadAndWrittenAtTheirOffset) {
    // 7 bytes of something else, then the items; the header says where they are.
    std::string items;
    for (int i = 0; i < 4; ++i) {
        Item14 it{};
        std::snprintf(it.text, sizeof it.text, "lazy%d", i);
        it.value = i * 11;
        items.append(reinterpret_cast<const char*>(&it), sizeof it);
    }
    Put("lazy.bin", "prefix!" + items);
    HFILE h = _lopen("C:\\lazy.bin", OF_READWRITE);
    ASSERT_GT(h, 0);
    // For a list left in its file, data is no heap handle but the file offset of the first item.
    // Here that is 7, behind "prefix!", so item 2 is read at 7 + 2 * 14 = 35. The file handle
    // passed as the last argument selects this way of reading.
    LIST lazy{};
    lazy.count = 4;
    lazy.capacity = 4;
    lazy.itemSize = 14;
    lazy.growStep = 15;
    lazy.data = 7;
    Item14 it{};
    ASSERT_EQ(lazy.GetItem(&it, 2, h), 1);
    EXPECT_STREQ(it.text, "lazy2");
    int32_t v = 0;
    // Reads 4 bytes at offset 10 of item 3, its value: 3 * 11 = 33.
    ASSERT_EQ(lazy.GetItemField(&v, 3, 10, 4, h), 1);
    EXPECT_EQ(v, 33);
    EXPECT_EQ(lazy.GetItem(&it, 4, h), 0);
    it.value = -5;
    // Goes straight into the file, so the reads and copies that follow see -5 in item 1.
    ASSERT_EQ(lazy.PutItem(&it, 1, h), 1);
    Item14 two[2];
    ASSERT_EQ(lazy.GetItems(two, 1, 2, h), 1);
    EXPECT_EQ(+two[0].value, -5);
    EXPECT_STREQ(two[1].text, "lazy2");

    // Made for 2-byte items on purpose: Copy takes over the source's item size of 14.
    LIST& copy = Make(3, 2);
    ASSERT_EQ(copy.Copy(&lazy, h), 1);
    EXPECT_EQ(copy.count, 4);
    EXPECT_EQ(copy.itemSize, 14);
    EXPECT_EQ(static_cast<Item14*>(copy.UseItem(1))->value, -5);
    ASSERT_EQ(copy.Concat(&lazy, h), 1);
    EXPECT_EQ(copy.count, 8);
    LIST& picked = Make(3, 14);
    // 0xFFFF stands for no item. It does not make the call fail but gives an item with value 0 in
    // its place, so the result keeps one item per index.
    uint16_t idx[] = {3, 0xFFFF, 0};
    ASSERT_EQ(lazy.GetItemsByIndex(&picked, idx, 3, h), 1);
    EXPECT_STREQ(static_cast<Item14*>(picked.UseItem(0))->text, "lazy3");
    EXPECT_EQ(static_cast<Item14*>(picked.UseItem(1))->value, 0);

    LIST beyond = lazy;
    // Five items would end at 7 + 70 = 77, but the file has 63 bytes. Item 4 is within the count
    // here, so it is the file's end that refuses it.
    beyond.count = beyond.capacity = 5; // one item more than the file holds
    LIST& into = Make(3, 14);
    EXPECT_EQ(into.Concat(&beyond, h), 0);
    EXPECT_EQ(into.data, 0u); // nothing allocated for it
    EXPECT_EQ(beyond.GetItem(&it, 4, h), 0);
    _lclose(h);
}

// Items left in a file read again and again while reads are kept: past the first reads the
// whole file is read once and every later item comes from it, with the answers the file gives
// (items, fields, an item past the file's end refused); a write through the handle, or the
// file closed and written anew then opened again (its handle number likely the same), is read
// as it now stands.
TEST_F(ListFiles, ItemsReadOftenWhileReadsAreKeptComeFromOneReadOfTheFileAsItStands) {
    // Both versions of the file have the same length and differ only in words and values, so the
    // file's size cannot tell them apart.
    const auto items = [](const char* word, int scale) {
        std::string bytes = "prefix!";
        for (int i = 0; i < 4; ++i) {
            Item14 it{};
            std::snprintf(it.text, sizeof it.text, "%s%d", word, i);
            it.value = i * scale;
            bytes.append(reinterpret_cast<const char*>(&it), sizeof it);
        }
        return bytes;
    };
    Put("kept.bin", items("kept", 11));
    LIST lazy{};
    lazy.count = lazy.capacity = 4;
    lazy.itemSize = 14;
    lazy.growStep = 15;
    lazy.data = 7;
    LIST beyond = lazy;
    beyond.count = beyond.capacity = 5; // one item more than the file holds
    constexpr int kReads = 400;

    // Stays alive to the end of the test, so the write through the handle and the reopening below
    // both happen while reads are being kept.
    const orvex::KeptFileReads kept;
    HFILE h = _lopen("C:\\kept.bin", OF_READWRITE);
    ASSERT_GT(h, 0);
    const uint64_t before = orvex::FileOffsetReadsMade();
    for (int k = 0; k < kReads; ++k) {
        Item14 it{};
        ASSERT_EQ(lazy.GetItem(&it, k % 4, h), 1) << k;
        ASSERT_EQ(std::string(it.text), "kept" + std::to_string(k % 4)) << k;
        int32_t v = -1;
        ASSERT_EQ(lazy.GetItemField(&v, k % 4, 10, 4, h), 1) << k;
        ASSERT_EQ(v, (k % 4) * 11) << k;
    }
    const uint64_t throughTheFile = orvex::FileOffsetReadsMade() - before;
    // The loop makes 800 requests, an item and a field in each of 400 rounds, and fewer than 100
    // may reach the file as offset reads.
    EXPECT_LT(throughTheFile, uint64_t(kReads) / 4) << "each item read through the file";
    Item14 it{};
    // Reads answered from the kept copy must still respect the file's end, as in the test before.
    EXPECT_EQ(beyond.GetItem(&it, 4, h), 0);
    Item14 all[5];
    EXPECT_EQ(beyond.GetItems(all, 0, 5, h), 0);
    LIST& into = Make(3, 14);
    EXPECT_EQ(into.Concat(&beyond, h), 0);
    EXPECT_EQ(into.data, 0u);

    // Written through the handle: read as it now is.
    it = Item14{};
    std::snprintf(it.text, sizeof it.text, "put");
    it.value = -5;
    ASSERT_EQ(lazy.PutItem(&it, 1, h), 1);
    // 80 reads of the item just written, so that the later ones too, and not just the first, must
    // give the new bytes.
    for (int k = 0; k < 2 * kReads / 10; ++k) {
        Item14 got{};
        ASSERT_EQ(lazy.GetItem(&got, 1, h), 1) << k;
        ASSERT_STREQ(got.text, "put") << k;
        ASSERT_EQ(+got.value, -5) << k;
    }
    ASSERT_EQ(_lclose(h), 0);

    // Written anew while closed, then opened again: the new bytes.
    Put("kept.bin", items("anew", 7));
    h = _lopen("C:\\kept.bin", OF_READ);
    ASSERT_GT(h, 0);
    for (int k = 0; k < kReads; ++k) {
        Item14 got{};
        ASSERT_EQ(lazy.GetItem(&got, k % 4, h), 1) << k;
        ASSERT_EQ(std::string(got.text), "anew" + std::to_string(k % 4)) << k;
        ASSERT_EQ(+got.value, (k % 4) * 7) << k;
    }
    _lclose(h);
}

TEST_F(ListFiles, LoadDataReadsWholeItemsOfTheFile) {
    Put("raw.bin", "abcdefghij");
    LIST& l = Make(3, 4);
    ASSERT_EQ(l.LoadData("C:\\raw.bin"), 1);
    // 10 bytes hold two whole items of 4; the last two bytes, "ij", are left out. The capacity
    // equals the count, so the block takes 2 * 4 + 1 = 9 bytes.
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(l.capacity, 2);
    EXPECT_EQ(std::string(static_cast<char*>(l.UseItems()), 8), "abcdefgh");
    EXPECT_EQ(BlockSize(l), 9u);
    LIST& m = Make(3, 4);
    EXPECT_EQ(m.LoadData("C:\\missing.bin"), 0);
    Put("empty.bin", "");
    // An empty file is a success with no items, whereas a missing one is a failure.
    ASSERT_EQ(m.LoadData("C:\\empty.bin"), 1);
    EXPECT_EQ(m.count, 0);
}

TEST_F(ListFiles, LoadWithHeaderConvertsToTheListsItemSize) {
    LIST& ten = Make(5, sizeof(Item10));
    for (int i = 0; i < 3; ++i) {
        Item10 it{};
        std::snprintf(it.text, sizeof it.text, "ten%d", i);
        it.value = -i;
        ASSERT_EQ(ten.AddItem(&it), 1);
    }
    ASSERT_EQ(ten.SaveWithHeader("C:\\ten.lst"), 1);
    // The list's own item size of 14 wins over the file's 10: each item is copied to the start of
    // its new place and the rest is zeroed.
    LIST& l = Make(15, 14);
    ASSERT_EQ(l.AddItems(nullptr, 2), 1); // the former content goes
    ASSERT_EQ(l.LoadWithHeader("C:\\ten.lst"), 1);
    EXPECT_EQ(l.itemSize, 14);
    ASSERT_EQ(l.count, 3);
    const char* b = static_cast<const char*>(l.UseItems());
    Item10 first;
    // Reads item 1, which starts at 14. Its 10 bytes from the file end at 24, and the 4 bytes from
    // there to 28 are the zero fill checked below.
    std::memcpy(&first, b + 14, sizeof first);
    EXPECT_STREQ(first.text, "ten1");
    EXPECT_EQ(+first.value, -1);
    EXPECT_EQ(std::string(b + 24, 4), std::string(4, '\0'));
    // An item size of 0 means the list has none yet, so it takes the file's.
    LIST& fresh = Make(0, 0);
    ASSERT_EQ(fresh.LoadWithHeader("C:\\ten.lst"), 1);
    EXPECT_EQ(fresh.itemSize, 10);
    // A smaller item size cuts the items: the first 8 of 10 bytes remain, which still hold the
    // text.
    LIST& shorter = Make(0, 8);
    ASSERT_EQ(shorter.LoadWithHeader("C:\\ten.lst"), 1);
    EXPECT_EQ(std::string(static_cast<char*>(shorter.UseItem(2)), 4), "ten2");
    EXPECT_EQ(shorter.LoadWithHeader("C:\\none.lst"), 0);
}

TEST_F(ListFiles, SaveFileTruncatesOrAppends) {
    LIST& l = Chars("abc");
    Put("out.bin", "0123456789");
    ASSERT_EQ(l.SaveData("C:\\out.bin"), 1);
    EXPECT_EQ(Bytes("out.bin"), "abc");
    // With 1 the data is added to the end of the file; with 0, as below, the file starts anew.
    ASSERT_EQ(l.SaveDataEx("C:\\out.bin", 1), 1);
    EXPECT_EQ(Bytes("out.bin"), "abcabc");
    ASSERT_EQ(l.SaveDataEx("C:\\out.bin", 0), 1);
    EXPECT_EQ(Bytes("out.bin"), "abc");
    // With these arguments the header goes out without the items.
    ASSERT_EQ(l.SaveFile("C:\\new.bin", 1, 0, 0), 1);
    EXPECT_EQ(Bytes("new.bin"), HeaderBytes(3, 4, l.capacity, 1));
    ASSERT_EQ(l.SaveWithHeader("C:\\new.bin"), 1);
    EXPECT_EQ(Bytes("new.bin"), HeaderBytes(3, 4, l.capacity, 1) + "abc");
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
        names.push_back(e.path().filename());
    // The directory gives its entries in no fixed order, so they are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"new.bin", "out.bin"})); // no temporary left
}

TEST_F(ListFiles, AFailedSaveLeavesThePreviousFile) {
    LIST& l = Chars("new content");
    Put("held.bin", "old");
    // The exclusive open makes the save fail; the old content must survive it.
    HFILE other = _lopen("C:\\held.bin", OF_READ | OF_SHARE_EXCLUSIVE);
    ASSERT_GT(other, 0);
    EXPECT_EQ(l.SaveData("C:\\held.bin"), 0);
    _lclose(other);
    EXPECT_EQ(Bytes("held.bin"), "old");
    EXPECT_EQ(l.SaveData("C:\\nofolder\\x.bin"), 0);
    // held.bin is the one entry, so neither failed save left a temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ListFiles, LockedFileLifecycle) {
    LIST& l = Items14(0);
    HFILE h = 0;
    // The file does not exist yet. The call creates it with the header of an empty list and keeps
    // it open for this list alone until it is saved or closed.
    ASSERT_EQ(l.OpenLockedFile("C:\\fav.lst", &h), 1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(Bytes("fav.lst"), HeaderBytes(0, 15, 0, 14));
    // Nobody else gets in while the list is being edited.
    EXPECT_EQ(_lopen("C:\\fav.lst", OF_READ), HFILE_ERROR);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    Item14 it{"one", 1};
    ASSERT_EQ(l.AddItem(&it), 1);
    // Copies the former content to the .old file, writes the list and lets go of the handle: the
    // next OpenLockedFile succeeds without a close in between.
    ASSERT_EQ(l.SaveLockedFile("C:\\fav.lst", h), 1);
    EXPECT_EQ(Bytes("fav.old"), HeaderBytes(0, 15, 0, 14));
    EXPECT_EQ(Bytes("fav.lst").size(), 34u);

    // The list already holds "item0", so the file's "one" lands at index 1.
    LIST& again = Items14(1); // items of the file come after the list's own
    ASSERT_EQ(again.OpenLockedFile("C:\\fav.lst", &h), 1);
    ASSERT_EQ(again.count, 2);
    EXPECT_STREQ(static_cast<Item14*>(again.UseItem(1))->text, "one");
    ASSERT_EQ(again.RemoveItems(0, 2), 1);
    // With no items left just the 20 header bytes are written over the 34-byte file. Readers go by
    // the count of 0 in the header, not by the file's length.
    ASSERT_EQ(again.SaveLockedFile("C:\\fav.lst", h), 1);
    // Not truncated: the former item stays behind the new header.
    std::string b = Bytes("fav.lst");
    EXPECT_EQ(b.size(), 34u);
    EXPECT_EQ(At<int32_t>(b, 0), 0);
    EXPECT_EQ(Bytes("fav.old").size(), 34u);

    LIST& other = Make(4, 10); // another record size: the items stay in the file
    ASSERT_EQ(other.OpenLockedFile("C:\\fav.lst", &h), 1);
    EXPECT_EQ(other.count, 0);
    // Closing this way writes nothing back, so the file keeps its bytes. A second close of the
    // same handle reports 0.
    EXPECT_EQ(LIST::CloseLockedFile(h), 1);
    EXPECT_EQ(Bytes("fav.lst"), b);
    EXPECT_EQ(LIST::CloseLockedFile(h), 0);
}

TEST_F(ListFiles, LockedFileThatCannotBeCreatedShowsTheWriteError) {
    LIST& l = Items14(0);
    // Starts at a value other than 0 to show that a failed open clears the handle.
    HFILE h = 7;
    EXPECT_EQ(l.OpenLockedFile("C:\\nofolder\\fav.lst", &h), 0);
    EXPECT_EQ(h, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Ecriture dans le fichier C:\\nofolder\\fav.lst impossible !");
    EXPECT_EQ(Boxes()[0].caption, "Attention");
    EXPECT_EQ(Boxes()[0].style, orvex::kMbIconWarning);
}

TEST_F(ListFiles, SaveLockedFileWithoutAnExtensionMakesNoBackup) {
    // The dot is in the folder's name while the file has none. An extension search that went past
    // the last backslash would take ".d" for one and create dir.old.
    fs::create_directories(Host("dir.d"));
    LIST& l = Items14(1);
    HFILE h = 0;
    ASSERT_EQ(l.OpenLockedFile("C:\\dir.d\\plain", &h), 1);
    ASSERT_EQ(l.SaveLockedFile("C:\\dir.d\\plain", h), 1);
    EXPECT_FALSE(fs::exists(Host("dir.old")));
    EXPECT_EQ(std::distance(fs::directory_iterator(Host("dir.d")), fs::directory_iterator()), 1);
}

// The box answers of the waiting open: the first box may release the file.
HFILE g_blocker = 0;
// Plays a user who agrees to wait while the file's other holder closes it. The box is still
// recorded so the test can count it, and the handle is set to 0 so that a further box would not
// close it again.
int AnswerYesAndRelease(const char* text, const char* caption, unsigned style) {
    listtest::RecordBox(text, caption, style);
    if (g_blocker) {
        _lclose(g_blocker);
        g_blocker = 0;
    }
    return orvex::kIdYes;
}

TEST_F(ListFiles, OpenModeOfAMissingFileSaysSoAtOnce) {
    // With the fake clock, equal tick counts before and after show that the call did not wait
    // before reporting the missing file.
    platform::SetFakeClock(1000000);
    DWORD start = GetTickCount();
    EXPECT_EQ(FILE_OpenMode("C:\\missing.txt", OF_READ), HFILE_ERROR);
    EXPECT_EQ(GetTickCount(), start);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Le fichier n'existe pas.");
    EXPECT_EQ(Boxes()[0].caption, "C:\\missing.txt");
}

TEST_F(ListFiles, OpenModeWaitsAndAsksWhileTheFileIsInUse) {
    Put("busy.txt", "x");
    platform::SetFakeClock(1000000);
    HFILE blocker = _lopen("C:\\busy.txt", OF_READ | OF_SHARE_EXCLUSIVE);
    ASSERT_GT(blocker, 0);
    // The user declines to wait, so the call gives up after its first question.
    listtest::BoxAnswer() = orvex::kIdNo;
    DWORD start = GetTickCount();
    EXPECT_EQ(FILE_OpenMode("C:\\busy.txt", OF_READ), HFILE_ERROR);
    DWORD waited = GetTickCount() - start;
    // The open keeps trying for about three seconds before it asks. These are milliseconds of the
    // fake clock.
    EXPECT_GT(waited, 3000u);
    EXPECT_LT(waited, 3300u);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Le fichier C:\\busy.txt est en cours d'utilisation.\nVous ne "
                               "pouvez pas y accéder. Patienter ?");
    EXPECT_EQ(Boxes()[0].caption, "Attention");
    EXPECT_EQ(Boxes()[0].style, orvex::kMbYesNo | orvex::kMbIconQuestion);

    Boxes().clear();
    // From here the hook releases the file during the first box. The Yes answer sends the open
    // back to trying, and it must then succeed without a second question.
    g_blocker = blocker;
    orvex::SetMessageBoxHook(AnswerYesAndRelease);
    HFILE h = FILE_OpenMode("C:\\busy.txt", OF_READWRITE | OF_SHARE_EXCLUSIVE);
    EXPECT_GT(h, 0);
    EXPECT_EQ(Boxes().size(), 1u);
    _lclose(h);
}

TEST_F(ListFiles, OpenModeGivesUpAtOnceOnOtherErrors) {
    // Neither a folder nor a read-only file is merely in use, so waiting could not help: both
    // opens fail with no time passed and no box shown.
    fs::create_directories(Host("folder"));
    platform::SetFakeClock(1000000);
    DWORD start = GetTickCount();
    EXPECT_EQ(FILE_OpenMode("C:\\folder", OF_READ), HFILE_ERROR);
    Put("ro.txt", "x");
    ASSERT_TRUE(SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FILE_OpenMode("C:\\ro.txt", OF_READWRITE), HFILE_ERROR);
    EXPECT_EQ(GetTickCount() - start, 0u);
    EXPECT_TRUE(Boxes().empty());
    // The same file opens for reading, so it was the write access that was refused.
    HFILE h = FILE_OpenMode("C:\\ro.txt", OF_READ);
    EXPECT_GT(h, 0);
    _lclose(h);
    SetFileAttributesA("C:\\ro.txt", FILE_ATTRIBUTE_NORMAL);
}

} // namespace
