// The catalogue list "catalogs.lst": loading (sound and damaged files), saving, look-ups,
// active and excluded records, the chooser, and packs of a folder.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_records.h"
#include "engine/base/resources/dialogs.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/user/user_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace cattest;
namespace fs = std::filesystem;

namespace {

// Zeroes the whole record before filling it, so the bytes not set here are 0 and whole records can
// be compared byte for byte later on. The name gets " name" behind the title, which lets a test
// tell which of the two fields it sees: the chooser lists "Has name", while the look-ups give
// "Has". Overlong texts are cut to their field by snprintf.
CATINFO Record(const char* title, const char* file, uint8_t flags77 = 0x01, int topic = 1,
               int subtype = 2) {
    CATINFO r{};
    std::snprintf(r.title, sizeof r.title, "%s", title);
    std::snprintf(r.name, sizeof r.name, "%s name", title);
    std::snprintf(r.fileName, sizeof r.fileName, "%s", file);
    r.flags77 = flags77;
    r.topic = int8_t(topic);
    r.subtype = int8_t(subtype);
    return r;
}

// The bytes of a "catalogs.lst": header (count, item size as the list's header holds them)
// and the items.
std::string ListBytes(const std::vector<CATINFO>& items, int itemSize = 128,
                      int count = INT32_MIN) {
    // INT32_MIN means "state the real number of items". With another value the header can lie
    // about the count, negative values included, while the items behind it stay as given.
    LIST header{};
    header.count = count == INT32_MIN ? int(items.size()) : count;
    header.itemSize = itemSize;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (const CATINFO& r : items)
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    return bytes;
}

// Works in a fresh test folder. The list is handed the folder as Dir() gives it, whereas the test
// writes and checks the file through the host path in folder_; both must lead to the same place,
// or a load would find nothing. Record files and expectations share one item size, 128 bytes.
class CatalogList : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSpool();
        folder_ = testsupport::MakeTestFolder("catlist");
        UseCatalogueFolder(folder_);
        list_.Create(9, int(sizeof(CATINFO)));
    }
    void TearDown() override {
        // Pairs with the Create in SetUp. A test that makes a second list, as SavesWhatItLoads
        // does, has to destroy it itself.
        list_.Destroy();
        platform::ui::Reset();
        ResetSpool();
    }
    std::string Dir() const { return CTUP1(); }
    void WriteList(const std::string& bytes) {
        testsupport::WriteHostFile(folder_ + "/catalogs.lst", bytes);
    }
    // Goes by the list's own count, so comparing the result catches a surplus or missing record as
    // well as a wrong one.
    std::vector<std::string> Titles() const {
        std::vector<std::string> out;
        for (int i = 0; i < list_.count; ++i)
            out.push_back(static_cast<const CATINFO*>(list_.UseItem(i))->title);
        return out;
    }
    // Keeps two known records in the list.
    void Seed() {
        // These titles occur in no file the tests write. After a load they show at once whether
        // the old contents were kept or replaced.
        CATINFO a = Record("Keep1", "K1"), b = Record("Keep2", "K2");
        list_.AddItem(&a);
        list_.AddItem(&b);
    }
    std::string folder_;
    LSCATINFO list_{};
};

// A load is all or nothing: with a good header the file's records take the place of the old ones,
// and a refused file returns 0 with the old records still there.
TEST_F(CatalogList, LoadsReplacingTheListAndRefusesBadHeaders) {
    WriteList(ListBytes({Record("Alpha", "ALPHA"), Record("Beta", "beta")}));
    // Seeded before the good load too: if loading appended, four titles would come back and not
    // two.
    Seed();
    ASSERT_EQ(list_.LoadFromFolder(Dir().c_str()), 1);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Alpha", "Beta"}));

    // The one-item file has 20 + 128 = 148 bytes, so a count of 2, needing 276, cannot be true.
    // The huge count times 128 exceeds 32 bits and would wrap to -128 there, so a size check must
    // calculate wider. The short header has 12 of its 20 bytes.
    struct Case {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"item size 132", ListBytes({Record("A", "A")}, 132)},
        {"more items than the file holds", ListBytes({Record("A", "A")}, 128, 2)},
        {"a negative count", ListBytes({Record("A", "A")}, 128, -5)},
        {"a huge count", ListBytes({Record("A", "A")}, 128, 0x7FFFFFFF)},
        {"a header cut short", ListBytes({}).substr(0, 12)},
        {"an empty file", ""},
    };
    for (const Case& k : refused) {
        // Starts each case from the same two records, so one case that spoils the list does not
        // make the following ones fail as well.
        list_.Clear();
        Seed();
        WriteList(k.bytes);
        EXPECT_EQ(list_.LoadFromFolder(Dir().c_str()), 0) << k.what;
        EXPECT_EQ(Titles(), (std::vector<std::string>{"Keep1", "Keep2"})) << k.what;
    }
    // A missing file and a null folder are refused like a damaged file; the count of 2 comes from
    // the last Seed of the loop.
    fs::remove(folder_ + "/catalogs.lst");
    EXPECT_EQ(list_.LoadFromFolder(Dir().c_str()), 0);
    EXPECT_EQ(list_.count, 2);
    EXPECT_EQ(list_.LoadFromFolder(nullptr), 0);
    // An empty list is a list.
    WriteList(ListBytes({}));
    // Returns 1 with count 0, so a caller must tell an empty list from a refused one by the return
    // value and not by the count.
    EXPECT_EQ(list_.LoadFromFolder(Dir().c_str()), 1);
    EXPECT_EQ(list_.count, 0);
}

// Damage may or may not leave a loadable file: a flipped bit in a title does, a cut in the last
// record does not. Both outcomes are accepted, but a success must give a list that fits the file,
// and a refusal must leave the old records.
TEST_F(CatalogList, DamagedFilesNeverBreakTheList) {
    std::vector<CATINFO> items;
    for (int i = 0; i < 6; ++i)
        items.push_back(
            Record(("T" + std::to_string(i)).c_str(), ("F" + std::to_string(i)).c_str()));
    // 20 + 6 * 128 = 788 bytes, of which 20 are header, so about one flip in forty lands there.
    const std::string sound = ListBytes(items);
    // The fixed seed repeats the same damage from run to run, so a round number printed by a
    // failure can be looked at again.
    std::mt19937 rng(29);
    for (int round = 0; round < 300; ++round) {
        std::string bytes = sound;
        switch (round % 3) {
        case 0: // byte flips, the header included
            for (int k = 0; k < 4; ++k)
                bytes[rng() % bytes.size()] ^= char(1u << (rng() % 8));
            break;
        case 1: // cut
            // The new length is 0 to 787, so at least one byte is lost and the file may become
            // empty.
            bytes.resize(rng() % bytes.size());
            break;
        default: // lengthened
            // Adds 0 to 299 bytes. Surplus bytes behind the last item are no breach of the check
            // below, which asks only that the counted items fit.
            bytes.append(size_t(rng() % 300), char(rng()));
            break;
        }
        list_.Clear();
        Seed();
        WriteList(bytes);
        const int ok = list_.LoadFromFolder(Dir().c_str());
        if (ok) {
            EXPECT_EQ(list_.itemSize, 128);
            // Calculated in 64 bits, because a damaged count times 128 could overflow an int and
            // slip under the limit.
            EXPECT_LE(int64_t(list_.count) * 128 + 20, int64_t(bytes.size())) << round;
            char title[64];
            list_.GetTitle("F1", title, sizeof title); // every record readable
        } else {
            EXPECT_EQ(Titles(), (std::vector<std::string>{"Keep1", "Keep2"})) << round;
        }
    }
}

// The saved file is 20 header bytes and 128 per record, 276 here. In the header just the count is
// compared; the items from byte 20 on must equal the records exactly, and a second list must read
// them back.
TEST_F(CatalogList, SavesWhatItLoads) {
    CATINFO a = Record("Alpha", "ALPHA"), b = Record("Beta", "B");
    list_.AddItem(&a);
    list_.AddItem(&b);
    ASSERT_EQ(list_.Save(Dir().c_str()), 1);
    const std::string saved = testsupport::ReadHostFile(folder_ + "/catalogs.lst");
    ASSERT_EQ(saved.size(), 20u + 2 * 128);
    EXPECT_EQ(Int32At(saved, 0), 2);
    EXPECT_EQ(saved.substr(20), ListBytes({a, b}).substr(20));
    LSCATINFO other{};
    other.Create(9, int(sizeof(CATINFO)));
    ASSERT_EQ(other.LoadFromFolder(Dir().c_str()), 1);
    ASSERT_EQ(other.count, 2);
    EXPECT_EQ(std::memcmp(other.UseItem(1), &b, sizeof b), 0);
    other.Destroy();
    EXPECT_EQ(list_.Save((Dir() + "no\\such\\folder").c_str()), 0);
}

// File names match without regard to case, but the two look-ups differ on duplicates: for "same"
// FindFile gives the first record, rank 0, and GetTitle the title of the last one.
TEST_F(CatalogList, LookUpsAndTitles) {
    CATINFO a = Record("First", "Same"), b = Record("Other", "OTHER"), c = Record("Last", "sAME");
    list_.AddItem(&a);
    list_.AddItem(&b);
    list_.AddItem(&c);
    EXPECT_EQ(list_.FindFile("same"), 0);
    EXPECT_EQ(list_.FindFile("other"), 1);
    EXPECT_EQ(list_.FindFile("none"), -1);
    EXPECT_EQ(list_.FindFile(nullptr), -1);
    char title[40];
    EXPECT_EQ(list_.GetTitle("SAME", title, sizeof title), 3);
    EXPECT_STREQ(title, "Last") << "the last matching record wins";
    // An unlisted file yields its own name as title. The return value is 3 here just as for a
    // listed one, so it does not tell the two apart.
    EXPECT_EQ(list_.GetTitle("unlisted", title, sizeof title), 3);
    EXPECT_STREQ(title, "unlisted");
    // Three bytes hold two letters and the terminator, so "Last" becomes "La".
    char tiny[3];
    list_.GetTitle("SAME", tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "La");
    EXPECT_EQ(LSCATINFO_Use(), CATINFO_UseGlobalList());
}

// Excluded means bit 0x04 in flags63 or flags77, or bit 0x80 in flags106. Active needs bit 0x01 in
// flags77 and no exclusion. The second row is neither, so one answer cannot be had by negating the
// other.
TEST_F(CatalogList, ActiveAndExcluded) {
    struct Case {
        uint8_t f63, f77, f106;
        int active, excluded;
    } cases[] = {
        {0, 0x01, 0, 1, 0},    {0, 0x00, 0, 0, 0},    {0, 0x05, 0, 0, 1},
        {0x04, 0x01, 0, 0, 1}, {0, 0x01, 0x80, 0, 1}, {0, 0x04, 0, 0, 1},
    };
    for (const Case& k : cases) {
        CATINFO r = Record("T", "F", k.f77);
        r.flags63 = k.f63;
        r.flags106 = k.f106;
        EXPECT_EQ(r.IsActive(), k.active) << int(k.f63) << " " << int(k.f77) << " " << int(k.f106);
        EXPECT_EQ(r.IsExcluded(), k.excluded);
    }
}

// Catalogues on disk for the code and chooser tests: "HAS" holds reference "REF1", "NOT" does
// not, both of topic 1 and subtype 2.
class CatalogChooser : public CatalogList {
  protected:
    // The base set-up comes first because Write saves into the folder it prepares.
    void SetUp() override {
        CatalogList::SetUp();
        platform::ui::Reset();
        ASSERT_GE(orvex::RegisterEngineDialogs(), 1);
        Write("HAS.cat", true);
        Write("NOT.cat", false);
    }
    // Builds from the outside in: a category, a block in it, and an element in the block to carry
    // the reference. The two files differ in that element alone, so a different answer for them
    // must come from the reference.
    void Write(const std::string& file, bool withReference) {
        CatalogPtr c = NewCatalogue();
        CATEGORY cat;
        cat.Init();
        std::strcpy(cat.name, "Cat");
        ASSERT_EQ(c->InsertItemInCluster(5, &cat, 0, -1), 1);
        BLOCK b;
        b.Init();
        char name[32] = "Block";
        ASSERT_EQ(D2041(c.get(), name, &b, nullptr, 0, 0), 1);
        if (withReference) {
            ELEMENT e;
            e.Init();
            e.SetReference("REF1");
            ASSERT_EQ(D2050(c.get(), &e, 0, 0), 1);
        }
        ASSERT_EQ(c->Save((Dir() + file).c_str()), 1);
    }
};

TEST_F(CatalogChooser, HoldsCodeNeedsTopicSubtypeAFileAndTheCode) {
    // The records have topic 1 and subtype 2 by Record's defaults, and -1 accepts whichever they
    // have. The code is compared without regard to case and must be an element's reference:
    // "BLOCK", the block's name, is not found. A file that does not exist answers 0.
    struct Case {
        const char* file;
        int topic, subtype;
        const char* code;
        int want;
    } cases[] = {
        {"HAS", 1, 2, "REF1", 1}, {"HAS", -1, -1, "ref1", 1},  {"HAS", 3, 2, "REF1", 0},
        {"HAS", 1, 4, "REF1", 0}, {"NOT", 1, 2, "REF1", 0},    {"GONE", -1, -1, "REF1", 0},
        {"HAS", -1, -1, "", 1},   {"NOT", -1, -1, "BLOCK", 0},
    };
    for (const Case& k : cases) {
        CATINFO r = Record("T", k.file);
        EXPECT_EQ(r.HoldsCode(k.topic, k.subtype, k.code), k.want)
            << k.file << " " << k.topic << " " << k.subtype << " " << k.code;
    }
}

TEST_F(CatalogChooser, OffersOnlyCataloguesHoldingTheCode) {
    CATINFO r[] = {Record("Has", "HAS"), Record("Not", "NOT"), Record("Hidden", "HAS"),
                   Record("Has again", "has")};
    // Excludes the third record although its file holds the code, so only ranks 0 and 3 can be
    // offered.
    r[2].flags106 = 0x80;
    for (const CATINFO& x : r)
        list_.AddItem(&x);
    // Filled by the script while the dialog is open, so both must outlive the ChooseCatalog call.
    // The flag starts as true so that the check fails if the callback does not run.
    std::vector<std::string> lines;
    bool okEnabledAtStart = true;
    platform::ui::QueueDialogScript("Dlg_Catalog_Choose",
                                    platform::ui::DialogScript()
                                        .Call([&](HWND d) {
                                            HWND box = GetDlgItem(d, 10);
                                            const int n = int(SendMessageA(box, LB_GETCOUNT, 0, 0));
                                            for (int i = 0; i < n; ++i) {
                                                char text[64] = "";
                                                SendMessageA(box, LB_GETTEXT, WPARAM(i), text);
                                                lines.push_back(text);
                                            }
                                            okEnabledAtStart = IsWindowEnabled(GetDlgItem(d, IDOK));
                                        })
                                        .Select(10, 1)
                                        .PressButton(IDOK));
    EXPECT_EQ(list_.ChooseCatalog(-1, -1, "REF1", -1, 0), 3) << "the record's rank";
    EXPECT_EQ(lines, (std::vector<std::string>{"Has name", "Has again name"}));
    EXPECT_FALSE(okEnabledAtStart) << "nothing selected yet";

    // A double click both selects and confirms, without the OK button.
    platform::ui::QueueDialogScript("Dlg_Catalog_Choose",
                                    platform::ui::DialogScript().DoubleClickItem(10, 0));
    EXPECT_EQ(list_.ChooseCatalog(1, 2, "REF1", -1, 0), 0);
    platform::ui::QueueDialogScript("Dlg_Catalog_Choose",
                                    platform::ui::DialogScript().PressButton(IDCANCEL));
    EXPECT_EQ(list_.ChooseCatalog(1, 2, "REF1", 0, 0), -1);
}

// ---- Packs ----------------------------------------------------------------------------------

class CatalogPack : public ::testing::Test {
  protected:
    // The packed folder is a sub-folder of the test's own, so a pack can be written beside it or,
    // on purpose, into it.
    void SetUp() override {
        folder_ = testsupport::MakeTestFolder("pack");
        fs::create_directories(folder_ + "/in");
        fs::create_directories(folder_ + "/in/sub");
    }
    std::string In() const { return folder_ + "/in"; }
    std::string folder_;
};

// Each file gives a 148-byte head and then its contents: name in bytes 0 to 79, size at 80, write
// time at 100, zeros from 108. "hello" thus makes 148 + 5 = 153 bytes. A folder without files
// still succeeds and leaves an empty pack.
TEST_F(CatalogPack, OneRecordPerFile) {
    const std::string pack = folder_ + "/out.pak";
    ASSERT_EQ(PACK_Build(pack.c_str(), In().c_str()), 1);
    EXPECT_EQ(fs::file_size(pack), 0u) << "sub-folders are not packed";

    testsupport::WriteHostFile(In() + "/a.txt", "hello");
    ASSERT_EQ(PACK_Build(pack.c_str(), In().c_str()), 1);
    const std::string bytes = testsupport::ReadHostFile(pack);
    ASSERT_EQ(bytes.size(), 153u);
    // The explicit length 6 keeps the terminator in the expected string, which would otherwise end
    // before it.
    EXPECT_EQ(bytes.substr(0, 6), std::string("a.txt\0", 6));
    EXPECT_EQ(bytes.substr(5, 75), std::string(75, '\0'));
    EXPECT_EQ(Int32At(bytes, 80), 5);
    EXPECT_NE(bytes.substr(100, 8), std::string(8, '\0')) << "the write time";
    EXPECT_EQ(bytes.substr(108, 40), std::string(40, '\0'));
    EXPECT_EQ(bytes.substr(148), "hello");
}

// The name field has 80 bytes, so 79 letters of the 100 and a terminator remain. The old pack lies
// in the folder being packed; had it been taken in, the result would be longer than 148 + 2 bytes.
TEST_F(CatalogPack, NamesAreCutAndThePackLeavesItselfOut) {
    const std::string longName(100, 'n');
    testsupport::WriteHostFile(In() + "/" + longName, "xy");
    const std::string inside = In() + "/self.pak";
    testsupport::WriteHostFile(inside, "old pack content");
    ASSERT_EQ(PACK_Build(inside.c_str(), In().c_str()), 1);
    const std::string bytes = testsupport::ReadHostFile(inside);
    ASSERT_EQ(bytes.size(), 150u) << "only the long-named file";
    EXPECT_EQ(bytes.substr(0, 79), std::string(79, 'n'));
    EXPECT_EQ(bytes[79], '\0');
    EXPECT_EQ(bytes.substr(148), "xy");
}

// A missing source folder must fail before the target is created, so no empty pack is left behind.
// A target in a missing folder and null paths give 0 too.
TEST_F(CatalogPack, FailuresAreReported) {
    EXPECT_EQ(PACK_Build((folder_ + "/x.pak").c_str(), (folder_ + "/absent").c_str()), 0);
    EXPECT_FALSE(fs::exists(folder_ + "/x.pak"));
    testsupport::WriteHostFile(In() + "/a.txt", "a");
    EXPECT_EQ(PACK_Build((folder_ + "/no/such/dir/x.pak").c_str(), In().c_str()), 0);
    EXPECT_EQ(PACK_Build(nullptr, In().c_str()), 0);
    EXPECT_EQ(PACK_Build((folder_ + "/x.pak").c_str(), nullptr), 0);
}

} // namespace
