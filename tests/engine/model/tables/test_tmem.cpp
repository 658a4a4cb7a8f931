/*
 * Exercises the tables record through real files in the test's own folder, and judges each save by
 * the raw bytes, by the XML mirror or by a second TMEM that loads the file afresh. The first tests
 * cover the layout, the lookups, reloading, passwords, derived file names and failing disks. The
 * later ones cover merging, where the order matters: Load, then TakeItems for a snapshot, then the
 * change in the lists, then SaveChanges, which compares the lists with that snapshot. The other
 * program is played by a second TMEM or by a forked process. SaveChanges answers 1 when the change
 * is in the file, 0 when the file could not be written and -1 when the change had no item to land
 * on.
 */
#include "engine/model/tables/tmem.h"

#include "engine/base/module.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/safe_save.h"
#include "tests/engine/api/session_test_util.h"
#include "tests/engine/model/tables/tables_test_util.h"
#include "tests/support/failing_flush.h"
#include "tests/support/file_size_limit.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using sessiontest::SessionDataTest;

// Reads a field by copying its bytes, since an offset in the file need not suit the alignment of
// T. Nothing checks the range: the caller makes sure that b holds offset + sizeof(T) bytes, as the
// default file's test does by asserting the size first.
template <class T> T At(const std::string& b, size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}
// Overwrites bytes that are already there and does not lengthen the string, so a damaged file
// keeps its size and differs in the one field.
template <class T> void Put(std::string& b, size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// A field that fills all its n bytes has no terminator, so the search for one stops at n, the size
// of the field.
std::string Text(const char* p, size_t n) {
    return std::string(p, strnlen(p, n));
}

// Runs python3's XML parser on a file and gives back what the script prints.
std::string ParseXml(const std::string& hostPath, const std::string& script) {
    const std::string py = hostPath + ".py";
    testsupport::WriteHostFile(py, script);
    // The script's error output is joined to its normal output, so a parse failure shows up as
    // text in the caller's failed comparison instead of as an empty answer.
    const std::string command = "python3 '" + py + "' '" + hostPath + "' 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // fread gives 0 at the end of the output, which ends the loop; a last short piece is
        // appended by its real length n.
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    // Python's print ends the line, so the line end is taken off before callers compare the text.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

class Tables : public SessionDataTest {};

// Saves a TMEM nobody has touched and checks its layout: a head of 1,158 bytes, then the items of
// each list one after the other. The offsets below follow from that: the first user at 1158, the
// second at 1158 + 505 = 1663, the currency at 1663 + 505 = 2168.
TEST_F(Tables, DefaultTablesFileAndMirror) {
    TMEM t;
    ASSERT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
    const std::string b = Read("veltura.cfg");
    // A fatal check, because the reads below index the string without looking at its length.
    ASSERT_EQ(b.size(), 2878u) << "1,158 + 2 x 505 + 54 + 8 x 31 + 10 x 37 + 38";
    EXPECT_EQ(At<int16_t>(b, 0), 1);
    EXPECT_EQ(At<int16_t>(b, 464), 1);
    EXPECT_EQ(Text(b.data() + 1158, 9), "!-----");
    EXPECT_EQ(Text(b.data() + 1663, 9), "ADMIN");
    EXPECT_EQ(uint8_t(b[1915]), 0x01);
    EXPECT_EQ(Text(b.data() + 2168, 6), "EUR");
    EXPECT_EQ(uint8_t(b[2207]), 0x80);
    // These are the last 8 of the currency's 54 bytes (2214 - 2168 = 46), the rate 1.0 as a
    // little-endian double.
    EXPECT_EQ(b.substr(2214, 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8));
    EXPECT_EQ(uint8_t(b.back()), 0xFF) << "the subject's id";
    // Each list has a 20-byte header after the first 4 bytes of the file, and its handle is the
    // header's last 4 bytes: list 0 at 20, list 1 at 40. A handle means nothing to the program
    // that reads the file later, so it is written as 0.
    for (int i = 0; i < kTmemTableCount; ++i)
        EXPECT_EQ(At<uint32_t>(b, 4 + 20 * size_t(i) + 16), 0u)
            << "no handle in the file, list " << i;

    ASSERT_TRUE(Exists("veltura.cfg.xml"));
    const std::string summary = ParseXml(Host("veltura.cfg.xml"), R"(
import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot()
users = r.findall('Users/User')
subjects = r.find('Subjects')
cur = r.findall('Currencies/Currency')
print(r.tag, r.get('Version'), len(users), users[0].get('Identifier'),
      users[0].findtext('Administrator'), subjects is not None and len(list(subjects)),
      len(cur), cur[0].get('Code'), cur[0].findtext('Rank'), cur[0].findtext('Rate'))
)");
    // The mirror shows one user although the file holds two: the "!-----" entry is left out. The
    // subject with id 255 is left out too, but its Subjects element is still there; were the
    // element missing, the script would print False in place of 0.
    EXPECT_EQ(summary, "Setup 1 1 ADMIN 1 0 1 EUR 0 1");
}

// The default copy of a first installation adapts its one currency to the Windows settings.
// A tables file whose name the record cannot hold whole is refused: kept cut, the later saves
// and merges would go to another file while answering that they were done.
TEST_F(Tables, ANameTheRecordCannotHoldIsRefusedNotCut) {
    // A folder name that makes the path just longer than the record holds, whatever the length
    // of the test's own folder: a fixed one could take the path past the platform's limit on a
    // deep checkout, where saving must fail for another reason.
    const size_t around = Eng("/veltura.cfg").size();
    // With an array of 144 bytes and 60 characters already around the folder name, 152 are wanted
    // and the name gets 92 letters. When the surroundings are long enough by themselves, one
    // letter is used, as the unsigned subtraction would wrap.
    const size_t wanted = sizeof(TMEM::tablesPath) + 8;
    const std::string folder = Host(std::string(wanted > around ? wanted - around : 1, 'd'));
    std::filesystem::create_directories(folder);
    const std::string path = platform::EnginePath(folder + "/veltura.cfg");
    // A path exactly as long as the array is already too long, because its terminator needs one
    // more byte.
    ASSERT_GE(path.size(), sizeof(TMEM::tablesPath));
    {
        // The file really exists under the long name, so the 0 from Load below comes from the
        // name's length and not from a missing file.
        TMEM setup;
        ASSERT_EQ(setup.Save(path.c_str()), 1);
    }
    TMEM t;
    EXPECT_EQ(t.Load(path.c_str(), ""), 0);
    // The INI file's name is held to the same rule as that of the tables.
    EXPECT_EQ(t.Load(Eng("veltura.cfg").c_str(), (path + ".ini").c_str()), 0);
    // A name that fits loads as before.
    {
        TMEM setup;
        ASSERT_EQ(setup.Save(Eng("veltura.cfg").c_str()), 1);
    }
    EXPECT_EQ(t.Load(Eng("veltura.cfg").c_str(), ""), 1);
}

// Load is given a tables file that does not exist, so it falls back on veltura.cf0 in the engine's
// folder and adapts that copy's currency to the intl settings.
TEST_F(Tables, DefaultCopyTakesTheWindowsCurrency) {
    const std::string engine = Host("engine");
    std::filesystem::create_directories(engine);
    orvex::SetEngineModuleFolder(engine.c_str());
    {
        TMEM copy;
        ASSERT_EQ(copy.Save((platform::EnginePath(engine) + "/veltura.cf0").c_str()), 1);
    }
    struct Case {
        const char* country;
        const char* symbol;
        const char* code;
        const char* name;
        const char* expectedSymbol;
    };
    // Country 44 with the pound sign turns the euro into GBP. Country 33 keeps EUR, and there the
    // old symbol F is replaced by the code itself. Country 0 matches no currency, so code and name
    // stay and just the symbol X is taken.
    const Case cases[] = {
        {"44", "£", "GBP", "Pound", "£"},
        {"33", "€", "EUR", "Euro", "€"},
        {"33", "F", "EUR", "Euro", "EUR"},
        {"0", "X", "EUR", "Euro", "X"},
    };
    for (const Case& c : cases) {
        SetProfile("intl", "iCountry", c.country);
        SetProfile("intl", "sCurrency", c.symbol);
        TMEM t;
        ASSERT_EQ(t.Load(Eng("veltura.cfg").c_str(), Eng("engine.ini").c_str()), 1) << c.country;
        CURRENCY cur{};
        ASSERT_EQ(+t.lists[kTmemCurrencies].count, 1);
        t.lists[kTmemCurrencies].GetItem(&cur, 0, 0);
        EXPECT_EQ(Text(cur.code, 6), +c.code) << c.country << c.symbol;
        EXPECT_EQ(Text(cur.name, 31), +c.name);
        EXPECT_EQ(Text(cur.symbol, 7), +c.expectedSymbol);
        EXPECT_EQ(t.flags & TMEM::kFlagOwnFile, 0) << "read from the default copy";
        // The record remembers the name it was asked for, not that of the default copy, so a later
        // Save without a path creates the installation's own file.
        EXPECT_EQ(Text(t.tablesPath, 144), Eng("veltura.cfg"));
    }
    // The tables' own file sets the flag.
    {
        TMEM t;
        ASSERT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
    }
    TMEM own;
    ASSERT_EQ(own.Load(Eng("veltura.cfg").c_str(), nullptr), 1);
    EXPECT_EQ(own.flags & TMEM::kFlagOwnFile, TMEM::kFlagOwnFile);
    // Takes the default copy out of reach, which the next Load needs in order to find nothing at
    // all.
    orvex::SetEngineModuleFolder(nullptr);
    // Neither the file nor a default copy: 0, the defaults stay.
    TMEM none;
    // Moves the current user to 0 first, so that the check after the failed Load can tell that it
    // was left alone.
    none.SetCurUserFromIdent("!-----");
    EXPECT_EQ(none.Load(Eng("missing.cfg").c_str(), nullptr), 0);
    EXPECT_EQ(+none.curUser, 0);
    EXPECT_EQ(+none.lists[kTmemUsers].count, 2);
}

// Two ways of counting users meet here. The current user is a position in the list, where 0 is
// "!-----" and 1 is ADMIN; a rank leaves out that first entry, so ADMIN has rank 0 and "!-----"
// has -1. FindUser does not find "!-----", while SetCurUserFromIdent accepts it, and accepts
// "admin" in any case.
TEST_F(Tables, LookupsOfUsersCurrenciesAndCodedItems) {
    TMEM t;
    EXPECT_EQ(t.FindUser("!-----", nullptr, nullptr), nullptr);
    EXPECT_EQ(t.SetCurUserFromIdent("!-----"), 1);
    EXPECT_EQ(+t.curUser, 0);
    EXPECT_EQ(t.GetCurUserRank(), -1);
    // Starts at a value no lookup gives here, to show that a failed search still writes -1 to the
    // rank.
    int rank = 7;
    EXPECT_EQ(t.FindUser("admin", nullptr, &rank), nullptr) << "identifiers are compared exactly";
    EXPECT_EQ(rank, -1);
    EXPECT_EQ(t.SetCurUserFromIdent("admin"), 1);
    EXPECT_EQ(t.GetCurUserRank(), 0);
    ASSERT_NE(t.FindUser("ADMIN", nullptr, &rank), nullptr);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(t.FindUser("", nullptr, nullptr), nullptr);

    // An unknown code gives rank 0, the first currency, just as a found one can; -1 comes back
    // when the list is empty, as below. A caller who must know whether the code exists uses
    // GetCurrencyFromCode.
    EXPECT_EQ(t.GetCurrRank("XXX"), 0);
    EXPECT_EQ(t.GetCurrRank("eur"), 0);
    CURRENCY c{};
    EXPECT_EQ(t.GetCurrencyFromCode("eur", &c), 1);
    // The rate lies 46 bytes into its record, off any 8-byte boundary. The unary plus passes a
    // copy of the value, since the macro's reference parameter must not bind to such a field.
    EXPECT_DOUBLE_EQ(+c.rate, 1.0);
    EXPECT_EQ(t.GetCurrencyFromSymbol("€", &c), 1);
    EXPECT_EQ(t.GetCurrencyFromCode("USD", &c), 0);
    // A failed lookup clears the caller's record: the rate was 1.0 from the euro found just
    // before.
    EXPECT_EQ(+c.rate, 0.0);
    t.lists[kTmemCurrencies].Clear();
    EXPECT_EQ(t.GetCurrRank("EUR"), -1);

    // Ids: one past the highest, never 255 and never wrapping.
    EXPECT_EQ(t.AddCodedItem(kTmemCities, "Lyon", "LYS"), 1) << "an empty table starts at 1";
    EXPECT_EQ(t.AddCodedItem(kTmemCities, "Nantes", "NTE"), 2);
    EXPECT_EQ(t.FindItemByCode(kTmemCities, "nte"), 1);
    EXPECT_EQ(t.FindItemById(kTmemCities, 2), 1);
    CODEDITEM item{};
    // With ids 3 and 254 in the list, one past the highest would be 255, which is reserved. The
    // new items therefore take free ids from the bottom, 1 and then 2.
    t.lists[kTmemTitles].Clear();
    item.id = 3;
    t.lists[kTmemTitles].AddItem(&item);
    item.id = 254;
    t.lists[kTmemTitles].AddItem(&item);
    EXPECT_EQ(t.AddCodedItem(kTmemTitles, "Mme", "MME"), 1);
    EXPECT_EQ(t.AddCodedItem(kTmemTitles, "M.", "M"), 2);
    EXPECT_EQ(t.AddCodedItem(kTmemSubjects, "Cuisine", "CUI"), 1) << "id 255 is not counted";
    // Fills whichever ids from 1 to 254 the default countries leave free, so that the next
    // addition finds none and must answer -1 without adding an item.
    for (int id = 1; id <= 254; ++id)
        if (t.FindItemById(kTmemCountries, uint8_t(id)) < 0) {
            item.id = uint8_t(id);
            t.lists[kTmemCountries].AddItem(&item);
        }
    EXPECT_EQ(t.AddCodedItem(kTmemCountries, "Full", "F"), -1);
    EXPECT_EQ(+t.lists[kTmemCountries].count, 254);
    EXPECT_EQ(t.AddCodedItem(kTmemUsers, "x", "y"), -1) << "not a coded table";
}

// A line of the text file is a table's name, then the item's name, code and id, separated by tabs.
// The table's name is read in any case, blanks around the item's name are dropped and empty lines
// are skipped.
TEST_F(Tables, TextUpdateReplacesCodedTablesOnly) {
    TMEM t;
    t.AddCodedItem(kTmemCountries, "Old", "OLD");
    // An entry with id 255 belongs to the program rather than to the text file, so it has to
    // outlive the replacement of its table.
    CODEDITEM keep{};
    std::strcpy(keep.name, "Tous");
    keep.id = 255;
    t.lists[kTmemCountries].AddItem(&keep);
    Write("tables.txt", "Country\tFrance\tFR\t33\r\n\r\ncountry\t  Belgique \tBE\t32\r\n"
                        "Site\tShop\tS1\t4\r\nUser\tX\tY\t5\r\nNothing\ta\tb\t1\r\n"
                        "Title\tMadame\tMME\t2\r\n");
    ASSERT_EQ(t.UpdateFromTablesTXTFile(Eng("tables.txt").c_str()), 1);
    const LIST& c = t.lists[kTmemCountries];
    // France and Belgique from the file plus the kept entry of id 255.
    ASSERT_EQ(+c.count, 3);
    EXPECT_EQ(t.FindItemById(kTmemCountries, 1), -1) << "the old country went";
    EXPECT_GE(t.FindItemById(kTmemCountries, 255), 0) << "the id-255 entry stays";
    const int be = t.FindItemById(kTmemCountries, 32);
    ASSERT_GE(be, 0);
    EXPECT_EQ(Text(static_cast<const CODEDITEM*>(c.UseItem(be))->name, 31), "Belgique");
    // Lines for tables that are not coded, such as Site and User, or for a name that is no table
    // are passed over, and the update still answers 1.
    EXPECT_EQ(+t.lists[kTmemSites].count, 0) << "a Site line changes nothing";
    EXPECT_EQ(+t.lists[kTmemUsers].count, 2);
    EXPECT_GE(t.FindItemById(kTmemTitles, 2), 0);
    EXPECT_EQ(t.UpdateFromTablesTXTFile(Eng("missing.txt").c_str()), 0);
}

// JD is added after the two default users and so has position 2. Reload reads the file again into
// the same record and has to settle the current user anew, because the list under it may have
// changed.
TEST_F(Tables, ReloadKeepsTheCurrentUserOrFallsBackToUserOne) {
    TMEM t;
    TMEMUSER u{};
    std::strcpy(u.identifier, "JD");
    std::strcpy(u.person.name, "Dupont");
    t.lists[kTmemUsers].AddItem(&u);
    ASSERT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
    ASSERT_EQ(t.Load(Eng("veltura.cfg").c_str(), nullptr), 1);
    ASSERT_EQ(t.SetCurUserFromIdent("JD"), 1);
    EXPECT_EQ(+t.curUser, 2);
    ASSERT_EQ(t.Reload(), 1);
    EXPECT_EQ(+t.curUser, 2);
    // Another program removes JD from the file.
    {
        TMEM other;
        ASSERT_EQ(other.Load(Eng("veltura.cfg").c_str(), nullptr), 1);
        // RemoveItem takes the position in the list, counted from 0, so 2 is JD.
        other.lists[kTmemUsers].RemoveItem(2);
        ASSERT_EQ(other.Save(), 1);
    }
    ASSERT_EQ(t.Reload(), 1);
    // JD is gone, so the current user becomes position 1, ADMIN, rather than a position past the
    // end of the list.
    EXPECT_EQ(+t.curUser, 1);
    EXPECT_EQ(+t.lists[kTmemUsers].count, 2);
}

// Load must refuse a damaged file as a whole: lists, current user, stored path and memory all stay
// as the last good Load left them.
TEST_F(Tables, DamagedFilesLeaveTheTablesAsTheyWere) {
    {
        TMEM t;
        TMEMUSER u{};
        std::strcpy(u.identifier, "JD");
        t.lists[kTmemUsers].AddItem(&u);
        ASSERT_EQ(t.Save(Eng("good.cfg").c_str()), 1);
    }
    const std::string good = Read("good.cfg");
    // The items start at 1158 and a user takes 505 bytes, so 2000 falls inside the second user:
    // the head is complete and the items are not.
    std::string cut = good.substr(0, 2000);
    std::string itemSize = good;
    // The second list's header starts at 4 + 20 = 24 and its item size is 12 bytes further, at 36.
    // The value 504 is one less than a user's 505 bytes, so each later item would be read from the
    // wrong place.
    Put<int16_t>(itemSize, 4 + 20 + 12, 504);
    std::string many = good.substr(0, 3000);
    // Both of the header's size fields get the same million, so they agree with each other and the
    // file has to be refused for lacking the bytes. At 505 bytes an item it would need 505 MB, and
    // it has 3,000 bytes.
    Put<int32_t>(many, 4 + 20, 1000000);
    Put<int32_t>(many, 4 + 20 + 8, 1000000);
    const std::pair<const char*, std::string> damaged[] = {
        {"cut", cut}, {"item size", itemSize}, {"count", many}};

    TMEM t;
    ASSERT_EQ(t.Load(Eng("good.cfg").c_str(), nullptr), 1);
    ASSERT_EQ(t.SetCurUserFromIdent("JD"), 1);
    // Counted after the good Load, so an equal count after each refused one shows that nothing
    // read halfway stays allocated and nothing of the kept lists was freed.
    const size_t blocks = platform::HeapLiveBlocks();
    for (const auto& [what, bytes] : damaged) {
        Write("bad.cfg", bytes);
        EXPECT_EQ(t.Load(Eng("bad.cfg").c_str(), nullptr), 0) << what;
        EXPECT_EQ(+t.lists[kTmemUsers].count, 3) << what;
        EXPECT_EQ(+t.curUser, 2) << what;
        // The path must stay that of the good file, since the Reload below reads whatever file is
        // stored there.
        EXPECT_EQ(Text(t.tablesPath, 144), Eng("good.cfg")) << what;
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << what;
    }
    // Reload of a file damaged under the tables: the same.
    Write("good.cfg", cut);
    // Here the damaged file is the record's own, and the lists in memory still survive.
    EXPECT_EQ(t.Reload(), 0);
    EXPECT_EQ(+t.lists[kTmemUsers].count, 3);
    EXPECT_EQ(platform::HeapLiveBlocks(), blocks);
}

// A file with a password in clear text still opens, and the first save turns it into a hash in the
// file. To get such a file the test writes the record and the items itself, as Save would not
// leave the text readable.
TEST_F(Tables, PasswordsAreKeptHashed) {
    {
        TMEM t;
        auto* admin = static_cast<TMEMUSER*>(t.lists[kTmemUsers].UseItem(1));
        std::strcpy(admin->password, "secret"); // as an older file holds it
        // Written in clear by hand, as older installations did.
        std::string head(reinterpret_cast<const char*>(&t), TMEM::kRecordSize);
        std::string body;
        // The items follow the head in the order of the lists, each list as count x itemSize
        // bytes. A list without items may have no memory, and then an empty text of length 0 is
        // appended instead of a null pointer.
        for (const LIST& l : t.lists)
            body.append(static_cast<const char*>(l.UseItems() ? l.UseItems() : ""),
                        size_t(l.count) * size_t(l.itemSize));
        for (int i = 0; i < kTmemTableCount; ++i)
            Put<uint32_t>(head, 4 + 20 * size_t(i) + 16, 0);
        Write("veltura.cfg", head + body);
    }
    // Proves that the clear text was in the file to begin with; otherwise not finding it after the
    // save would show nothing.
    ASSERT_NE(Read("veltura.cfg").find("secret"), std::string::npos);
    TMEM t;
    ASSERT_EQ(t.Load(Eng("veltura.cfg").c_str(), nullptr), 1);
    EXPECT_EQ(t.CheckUser("ADMIN", "secret"), 1);
    EXPECT_EQ(t.CheckUser("ADMIN", "Secret"), 0);
    EXPECT_EQ(t.CheckUser("ADMIN", ""), 0);
    ASSERT_EQ(t.Save(), 1);
    EXPECT_EQ(Read("veltura.cfg").find("secret"), std::string::npos);
    EXPECT_EQ(Read("veltura.cfg.xml").find("secret"), std::string::npos);
    // The first record accepted the password from clear text; this one has just the hashed form
    // from the file, so it checks that CheckUser handles both.
    TMEM again;
    ASSERT_EQ(again.Load(Eng("veltura.cfg").c_str(), nullptr), 1);
    EXPECT_EQ(again.CheckUser("ADMIN", "secret"), 1);
    EXPECT_EQ(again.CheckUser("ADMIN", "secreT"), 0);
}

// While ADMIN has no password of its own, CheckUser compares with the AdminPassword setting of the
// INI file. Once SetUserPassword has given it one, the setting no longer opens the account.
TEST_F(Tables, AdminWithoutPasswordTakesTheSetting) {
    TMEM t;
    Write("engine.ini", "[Veltura]\r\nAdminPassword=opensesame\r\n");
    EXPECT_EQ(t.CheckUser("ADMIN", ""), 1) << "no INI: the empty default";
    std::strcpy(t.iniPath, Eng("engine.ini").c_str());
    EXPECT_EQ(t.CheckUser("ADMIN", ""), 0);
    EXPECT_EQ(t.CheckUser("ADMIN", "opensesame"), 1);
    ASSERT_EQ(t.SetUserPassword(1, "other"), 1);
    EXPECT_EQ(t.CheckUser("ADMIN", "opensesame"), 0);
    EXPECT_EQ(t.CheckUser("ADMIN", "other"), 1);
}

// Identifiers and site codes become parts of file names, so just letters, digits, underscore and
// hyphen are let through. A refused name gives 0 and an empty buffer, so that no earlier name can
// be used by mistake.
TEST_F(Tables, FileNamesFromTableDataAreOnlySafeNames) {
    TMEM t;
    std::strcpy(t.iniPath, "C:\\conf\\engine.ini");
    char out[260];
    EXPECT_EQ(t.GetUserIniFileName("JD_1-a", out, sizeof out), 1);
    // The user's INI file takes the folder of the engine's own INI file.
    EXPECT_STREQ(out, "C:\\conf\\JD_1-a.ini");
    for (const char* bad : {"..\\x", "a/b", "a b", "", "a.b", "é"}) {
        EXPECT_EQ(t.GetUserIniFileName(bad, out, sizeof out), 0) << bad;
        EXPECT_STREQ(out, "") << bad;
    }

    Write("veltura.sup", "list");
    SITEINFO site{};
    std::strcpy(site.code, "S1");
    t.lists[kTmemSites].AddItem(&site);
    std::strcpy(site.code, "..\\up");
    t.lists[kTmemSites].AddItem(&site);
    TMEMUSER u{};
    std::strcpy(u.identifier, "JD");
    // NONE is no site in the list, which makes PrepareSiteSupplierFiles assign this user another
    // one.
    std::strcpy(u.siteCode, "NONE");
    t.lists[kTmemUsers].AddItem(&u);
    // Copies the default list once for each site whose code can be a file name. The second site's
    // code cannot: it is skipped, and the call still answers 1.
    ASSERT_EQ(t.PrepareSiteSupplierFiles(Eng("veltura.sup").c_str()), 1);
    EXPECT_EQ(Read("S1.sup"), "list");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/../up.sup"));
    // Points into the list itself, so the code written through it further down changes the current
    // user. It holds as long as no user is added or removed.
    auto* jd = static_cast<const TMEMUSER*>(t.lists[kTmemUsers].UseItem(2));
    EXPECT_EQ(Text(jd->siteCode, 9), "S1") << "a user of no site takes the first one";

    ASSERT_EQ(t.SetCurUserFromIdent("JD"), 1);
    // Without the site's file, GetCurSupFileName has to make it again before giving its name.
    std::filesystem::remove(Host("S1.sup"));
    ASSERT_EQ(t.GetCurSupFileName(out, sizeof out, Eng("veltura.sup").c_str()), 1);
    EXPECT_EQ(std::string(out), Eng("S1.sup"));
    EXPECT_EQ(Read("S1.sup"), "list") << "copied from the default list";
    std::strcpy(const_cast<TMEMUSER*>(jd)->siteCode, "a/b");
    EXPECT_EQ(t.GetCurSupFileName(out, sizeof out, Eng("veltura.sup").c_str()), 0);
    EXPECT_STREQ(out, "");

    LIST sites{};
    ASSERT_EQ(t.GetSites(&sites), 1);
    ASSERT_EQ(+sites.count, 2);
    // The sites come back sorted by code, the dot before the letter S, although S1 was added
    // first. The refusal of odd codes applies to file names and not to this list, which the caller
    // must destroy.
    EXPECT_EQ(Text(static_cast<const SITECODE*>(sites.UseItem(0))->code, 9), "..\\up");
    sites.Destroy();
}

// The clusters follow the order of the sites passed in, B then A. Both sellers belong to A,
// because the record is reused with its site code unchanged, so cluster 0 is empty and cluster 1
// holds two.
TEST_F(Tables, SitesSellersAndScrambling) {
    TMEM t;
    TLIST<SITEINFO> sites{};
    sites.Create(2);
    SITEINFO s{};
    std::strcpy(s.code, "B");
    sites.Add(s);
    std::strcpy(s.code, "A");
    sites.Add(s);
    TMEMUSER u{};
    std::strcpy(u.identifier, "U1");
    std::strcpy(u.siteCode, "A");
    t.lists[kTmemUsers].AddItem(&u);
    std::strcpy(u.identifier, "U2");
    t.lists[kTmemUsers].AddItem(&u);
    VLIST out{};
    ASSERT_EQ(t.GetSitesSellers(&sites, &out), 1);
    EXPECT_EQ(out.GetClusterNb(0, 0), 0);
    EXPECT_EQ(out.GetClusterNb(1, 0), 2);
    out.Destroy();
    sites.Destroy();

    char text[] = "abcdef";
    TMEM_ScrambleText(text);
    // Scrambling works in place and turns the text to capitals first. The first letter stays
    // readable and the second does not; unscrambling therefore gives back ABCDEF and not the small
    // letters.
    EXPECT_EQ(text[0], 'A');
    EXPECT_NE(text[1], 'B');
    TMEM_UnscrambleText(text);
    EXPECT_STREQ(text, "ABCDEF");
    EXPECT_EQ(TMEM_IsAlphanumeric("Ab12"), 1);
    EXPECT_EQ(TMEM_IsAlphanumeric("Ab 12"), 0);
    EXPECT_EQ(TMEM_IsAlphanumeric(""), 0);
}

TEST_F(Tables, CurrentTables) {
    TMEM* before = TMEM_GetCurrent();
    {
        TMEM t;
        EXPECT_EQ(TMEM_SetCurrent(&t), before);
        EXPECT_EQ(TMEM_GetCurrent(), &t);
        // The previous tables must be put back before t goes out of scope, or the current pointer
        // would point to a destroyed record.
        TMEM_SetCurrent(before);
    }
    EXPECT_EQ(TMEM_GetCurrent(), before);
}

// A save that cannot be made keeps the old file and its mirror.
TEST_F(Tables, FailedSaveKeepsTheOldFile) {
    TMEM t;
    ASSERT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
    const std::string before = Read("veltura.cfg");
    // The folder is not there, so no file can be made.
    EXPECT_EQ(t.Save(Eng("no such folder/veltura.cfg").c_str()), 0);
    // A Save with a path does not store that path, even after it worked; Load does. This record
    // has loaded nothing, so it has no file to go to.
    EXPECT_EQ(t.Save(nullptr), 0) << "no path stored";
    TMEMUSER u{};
    std::strcpy(u.identifier, "JD");
    t.lists[kTmemUsers].AddItem(&u);
    ASSERT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
    // One more user record of 505 bytes, and nothing else grew.
    EXPECT_EQ(Read("veltura.cfg").size(), before.size() + 505);
}

// A save of the tables writes their file, then its XML mirror. When only the tables' folder
// flush fails, the mirror reaching the disk does not make the save say that all of it did.
TEST_F(Tables, ASaveWhoseTablesAloneMayNotBeOnTheDiskSaysSo) {
    // Static, so that the hook's lambda can count without capturing anything. It is set to 0 below
    // because a static keeps its value when the test is run again in the same process.
    static int folderFlushes;
    folderFlushes = 0;
    // Sets the fault for the life of the object and takes it away at the end of the scope, so the
    // second save below meets a working disk.
    struct FirstFolderFlushFails {
        FirstFolderFlushFails() {
            platform::SetFlushFaultHook([](platform::FlushStage stage, const std::string&) {
                // The counter moves for folder flushes alone, as the stage is tested first. The
                // first finds 0 and fails with EIO; the second finds 1 and passes.
                return stage == platform::FlushStage::Folder && folderFlushes++ == 0 ? EIO : 0;
            });
        }
        ~FirstFolderFlushFails() { platform::SetFlushFaultHook(nullptr); }
    };
    TMEM t;
    {
        const FirstFolderFlushFails disk;
        SetLastError(0);
        EXPECT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
        // The save answers 1 because the file is in place, and the last error carries the doubt
        // about the disk. The mirror's successful flush comes later and must not wipe that error
        // out.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
        EXPECT_EQ(folderFlushes, 2) << "the tables' folder, then the mirror's";
    }
    TMEM read;
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1) << "the tables are written";
    SetLastError(0);
    EXPECT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
}

TEST_F(Tables, TheTablesFileIsTheOwnersAlone) {
    TMEM t;
    // A file that others may read is put there first, so the test would notice a save that kept
    // the old file's mode.
    Write("veltura.cfg", "");
    ::chmod(Host("veltura.cfg").c_str(), 0644);
    ASSERT_EQ(t.Save(Eng("veltura.cfg").c_str()), 1);
    struct stat st {};
    ASSERT_EQ(::stat(Host("veltura.cfg").c_str(), &st), 0);
    // The mask leaves out the file type bits, so just the permissions are compared.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the sellers' password hashes are in it";
}

// Two programs on one installation, each with its copy of the tables read at its start: each
// saves the change it made, and neither undoes the other's.
TEST_F(Tables, TwoProgramsChangingTheTablesKeepBothChanges) {
    ASSERT_NO_FATAL_FAILURE(SaveTablesOfOneSeller(Eng("veltura.cfg")));
    TMEM a, b;
    ASSERT_EQ(a.Load(Eng("veltura.cfg").c_str(), ""), 1);
    ASSERT_EQ(b.Load(Eng("veltura.cfg").c_str(), ""), 1);
    // Fetches the seller anew at each use, since SaveChanges can bring the file's items into the
    // list and an older pointer might no longer be valid.
    auto user = [](TMEM& t) { return static_cast<TMEMUSER*>(t.lists[kTmemUsers].UseItem(1)); };
    ASSERT_NE(user(a), nullptr);
    ASSERT_NE(user(b), nullptr);

    // A: the seller's city; B, later, the seller's name and a new city in the cities table.
    TMEM::Items before;
    // The snapshot must be taken before the change: SaveChanges finds what this program did by
    // comparing the lists with it. Taken afterwards, it would show no difference.
    a.TakeItems(&before);
    std::strcpy(user(a)->address.city, "Nantes");
    ASSERT_EQ(a.SaveChanges(before), 1);
    b.TakeItems(&before);
    std::strcpy(user(b)->person.name, "Durand");
    CODEDITEM city{};
    std::strcpy(city.name, "Lyon");
    std::strcpy(city.code, "LY");
    city.id = 9;
    ASSERT_GE(b.lists[kTmemCities].AddItem(&city), 0);
    ASSERT_EQ(b.SaveChanges(before), 1);
    // B's copy now holds A's change too.
    EXPECT_EQ(Text(user(b)->address.city, 31), "Nantes");

    TMEM read;
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
    ASSERT_NE(user(read), nullptr);
    EXPECT_EQ(Text(user(read)->address.city, 31), "Nantes");
    EXPECT_EQ(Text(user(read)->person.name, 31), "Durand");
    EXPECT_EQ(read.FindItemByCode(kTmemCities, "LY") >= 0, true);

    // A text made shorter leaves nothing of the longer one behind.
    a.TakeItems(&before);
    std::strcpy(user(a)->address.city, "Niort");
    // The old text used bytes 0 to 5 and its terminator byte 6; the new one ends at byte 5.
    // Clearing bytes 5 and 6 leaves the rest of the field zero, whatever the longer name had
    // there.
    std::memset(user(a)->address.city + 5, 0, 2);
    ASSERT_EQ(a.SaveChanges(before), 1);
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
    EXPECT_EQ(Text(user(read)->address.city, 31), "Niort");
    // A's copy was loaded before B changed the name, yet A did not touch that field, so the file's
    // value is kept.
    EXPECT_EQ(Text(user(read)->person.name, 31), "Durand");
}

// ---- changes merged by the items' identity

// A user of the merge tests: identifier, name and phone.
TMEMUSER MakeUser(const std::string& identifier) {
    // The record starts as zeros because the tests compare whole users byte for byte, padding
    // behind the texts included. snprintf cuts a longer text to its field and still terminates it.
    TMEMUSER u{};
    std::snprintf(u.identifier, sizeof u.identifier, "%s", identifier.c_str());
    std::snprintf(u.person.name, sizeof u.person.name, "%s-name", identifier.c_str());
    std::snprintf(u.phone, sizeof u.phone, "%s-phone", identifier.c_str());
    return u;
}

std::string Bytes(const void* p, size_t n) {
    return std::string(static_cast<const char*>(p), n);
}

// The file's user of that identifier, as bytes; empty when the file has none.
std::string FileUser(TMEM& read, const std::string& identifier) {
    const TMEMUSER* u = read.FindUser(identifier.c_str(), nullptr, nullptr);
    return u ? Bytes(u, sizeof *u) : std::string();
}

TMEMUSER* UserOf(TMEM& t, const std::string& identifier) {
    // FindUser gives a read-only pointer to the list's own item; the cast lets a test change that
    // item in place. It is null when no user has the identifier.
    return const_cast<TMEMUSER*>(t.FindUser(identifier.c_str(), nullptr, nullptr));
}

// Gives each merge test a file with seven users, the two defaults at positions 0 and 1 and U1 to
// U5 at 2 to 6, and three cities with ids 1 to 3.
class TablesMerge : public Tables {
  protected:
    void SetUp() override {
        Tables::SetUp();
        TMEM setup;
        for (const char* id : {"U1", "U2", "U3", "U4", "U5"}) {
            TMEMUSER u = MakeUser(id);
            setup.lists[kTmemUsers].AddItem(&u);
        }
        setup.AddCodedItem(kTmemCities, "Paris", "PA");
        setup.AddCodedItem(kTmemCities, "Lyon", "LY");
        setup.AddCodedItem(kTmemCities, "Nantes", "NA");
        ASSERT_EQ(setup.Save(Eng("veltura.cfg").c_str()), 1);
    }
    // Another program's copy, changed by `change` and saved whole.
    template <class F> void Other(F change) {
        // Loads the file just before changing it, so saving the whole copy loses nothing that was
        // in the file by then.
        TMEM other;
        ASSERT_EQ(other.Load(Eng("veltura.cfg").c_str(), ""), 1);
        change(other);
        ASSERT_EQ(other.Save(), 1);
    }
    static void RemoveUser(TMEM& t, const char* identifier) {
        int rank = -1;
        ASSERT_NE(t.FindUser(identifier, nullptr, &rank), nullptr);
        // The rank leaves out the first entry of the list, so the position is one more: U2 has
        // rank 2 and position 3.
        ASSERT_EQ(t.lists[kTmemUsers].RemoveItem(rank + 1), 1);
    }
};

// This program's copy is read once; meanwhile another program removes, adds or changes users.
// Each change lands on its own user, byte for byte; a change to a user gone meanwhile is
// made nowhere, and the save says so.
TEST_F(TablesMerge, EachChangeLandsOnItsOwnUserWhateverAnotherProgramRemoved) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*other)(TMEM&);
        const char* changed;       // the user this program changes
        const char* newIdentifier; // its identifier after the change (null: kept)
        int result;
        std::vector<const char*> gone; // users the file no longer has
    };
    const Case cases[] = {
        {"a user before it removed",
         [](TMEM& o) { RemoveUser(o, "U2"); },
         "U3",
         nullptr,
         1,
         {"U2"}},
        {"the user itself removed",
         [](TMEM& o) { RemoveUser(o, "U3"); },
         "U3",
         nullptr,
         -1,
         {"U3"}},
        {"a user after it removed", [](TMEM& o) { RemoveUser(o, "U4"); }, "U3", nullptr, 1, {"U4"}},
        {"two removed and one added",
         [](TMEM& o) {
             RemoveUser(o, "U1");
             RemoveUser(o, "U2");
             TMEMUSER u = MakeUser("U9");
             // U5 moves from position 6 to 4 by the two removals and to 5 by the insertion. A
             // merge by position would write its new phone over the wrong user.
             o.lists[kTmemUsers].InsertItem(&u, 1);
         },
         "U5",
         nullptr,
         1,
         {"U1", "U2"}},
        {"its identifier changed here, one before it removed",
         [](TMEM& o) { RemoveUser(o, "U1"); },
         "U3",
         "U3B",
         1,
         {"U1", "U3"}},
        {"its new identifier taken meanwhile",
         [](TMEM& o) {
             // The other program adds a user under the very identifier this one is about to give
             // to U3. Two users of one name cannot both stand, so the merge refuses the change.
             TMEMUSER u = MakeUser("U3B");
             o.lists[kTmemUsers].AddItem(&u);
         },
         "U3",
         "U3B",
         -1,
         {}},
    };
    const std::string original = Read("veltura.cfg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same file, since the one before has changed it.
        Write("veltura.cfg", original);
        TMEM mine;
        ASSERT_EQ(mine.Load(Eng("veltura.cfg").c_str(), ""), 1);
        Other(c.other);
        // The file as the other program left it, before this one saves: the standard for each user
        // that must come through untouched.
        TMEM other;
        ASSERT_EQ(other.Load(Eng("veltura.cfg").c_str(), ""), 1);

        TMEM::Items items;
        mine.TakeItems(&items);
        TMEMUSER* u = UserOf(mine, c.changed);
        ASSERT_NE(u, nullptr);
        std::snprintf(u->phone, sizeof u->phone, "%s-new", c.changed);
        if (c.newIdentifier)
            std::snprintf(u->identifier, sizeof u->identifier, "%s", c.newIdentifier);
        // Copied before the save, because the merge may replace the list that u points into.
        const std::string changed = Bytes(u, sizeof *u);
        EXPECT_EQ(mine.SaveChanges(items), c.result);

        TMEM read;
        ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
        const std::string landed = c.newIdentifier ? c.newIdentifier : c.changed;
        // Starts at 1 because FindUser does not find the first entry, so FileUser would give an
        // empty text for it.
        for (int r = 1; r < other.lists[kTmemUsers].count; ++r) {
            const auto* o = static_cast<const TMEMUSER*>(other.lists[kTmemUsers].UseItem(r));
            const std::string id = Text(o->identifier, 9);
            // After a successful merge the changed user is left to the check below. After a -1
            // nobody is skipped, so a refused change must have left no trace on any of these
            // users.
            if (c.result == 1 && (id == c.changed || id == landed)) continue;
            EXPECT_EQ(FileUser(read, id), Bytes(o, sizeof *o)) << id << " was changed";
        }
        if (c.result == 1) {
            EXPECT_EQ(FileUser(read, landed), changed);
        }
        for (const char* g : c.gone) {
            EXPECT_EQ(FileUser(read, g), "") << g;
        }
        // This copy now holds what the file holds.
        EXPECT_EQ(+mine.lists[kTmemUsers].count, +read.lists[kTmemUsers].count);
    }
}

// Coded items are told apart by their ids, currencies by their codes.
TEST_F(TablesMerge, CodedItemsAndCurrenciesAreMatchedByIdAndCode) {
    TMEM mine;
    ASSERT_EQ(mine.Load(Eng("veltura.cfg").c_str(), ""), 1);
    Other([](TMEM& o) {
        // FindItemByCode gives the position itself, so nothing is added to it as with a user's
        // rank. Removing Paris moves Lyon from 1 to 0.
        o.lists[kTmemCities].RemoveItem(o.FindItemByCode(kTmemCities, "PA"));
        CURRENCY usd{};
        std::strcpy(usd.code, "USD");
        std::strcpy(usd.name, "Dollar");
        // The dollar takes position 0, where this program's copy has the euro. Matched by
        // position, the new rate would land on the dollar, whose rate is checked to be 0 at the
        // end.
        o.lists[kTmemCurrencies].InsertItem(&usd, 0);
    });
    TMEM::Items items;
    mine.TakeItems(&items);
    auto* lyon = static_cast<CODEDITEM*>(
        mine.lists[kTmemCities].UseItem(mine.FindItemByCode(kTmemCities, "LY")));
    std::strcpy(lyon->name, "Lyon 2");
    auto* eur = static_cast<CURRENCY*>(mine.lists[kTmemCurrencies].UseItem(0));
    eur->rate = 2.0;
    ASSERT_EQ(mine.SaveChanges(items), 1);
    TMEM read;
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
    EXPECT_EQ(read.FindItemByCode(kTmemCities, "PA"), -1);
    const auto* l = static_cast<const CODEDITEM*>(
        read.lists[kTmemCities].UseItem(read.FindItemByCode(kTmemCities, "LY")));
    const auto* n = static_cast<const CODEDITEM*>(
        read.lists[kTmemCities].UseItem(read.FindItemByCode(kTmemCities, "NA")));
    ASSERT_TRUE(l && n);
    EXPECT_EQ(Text(l->name, 31), "Lyon 2");
    EXPECT_EQ(Text(n->name, 31), "Nantes");
    CURRENCY c{};
    ASSERT_EQ(read.GetCurrencyFromCode("EUR", &c), 1);
    EXPECT_EQ(+c.rate, 2.0);
    ASSERT_EQ(read.GetCurrencyFromCode("USD", &c), 1);
    EXPECT_EQ(+c.rate, 0.0);
}

// Two programs at once: one removes every third user, one saving its change at a time; the
// other, whose copy was read before either began, gives every user a new phone. Every change
// lands on its own user, byte for byte, or on none when its user went.
TEST_F(TablesMerge, TwoProcessesEditingAndDeletingUsersKeepEveryChangeOnItsOwnUser) {
    // 40 users, of whom the remover takes every third from the third on: P02, P05 and so on up to
    // P38, 13 in all.
    constexpr int kUsers = 40;
    auto name = [](int i) {
        char id[9];
        std::snprintf(id, sizeof id, "P%02d", i);
        return std::string(id);
    };
    {
        TMEM setup;
        for (int i = 0; i < kUsers; ++i) {
            TMEMUSER u = MakeUser(name(i));
            setup.lists[kTmemUsers].AddItem(&u);
        }
        ASSERT_EQ(setup.Save(Eng("veltura.cfg").c_str()), 1);
    }
    TMEM mine;
    ASSERT_EQ(mine.Load(Eng("veltura.cfg").c_str(), ""), 1);
    // Kept from before the race, so the expected bytes can be built at the end without relying on
    // either program's copy.
    std::vector<std::string> original(kUsers);
    for (int i = 0; i < kUsers; ++i)
        original[size_t(i)] = Bytes(UserOf(mine, name(i)), sizeof(TMEMUSER));

    // The pipe is a starting gate: the child waits for one byte and begins when the parent does,
    // so the two really overlap.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t remover = ::fork();
    if (remover == 0) {
        ::close(go[1]);
        char c;
        // The child leaves by _exit throughout, so it does not run the test program's own
        // clean-up, and each failing step has its own code for the status printed below.
        if (::read(go[0], &c, 1) != 1) ::_exit(3);
        for (int i = 2; i < kUsers; i += 3) {
            // A fresh copy for each removal, with the snapshot taken from it, so each save carries
            // one removal and nothing else.
            TMEM t;
            if (t.Load(Eng("veltura.cfg").c_str(), "") != 1) ::_exit(4);
            TMEM::Items items;
            t.TakeItems(&items);
            int rank = -1;
            if (!t.FindUser(name(i).c_str(), nullptr, &rank)) ::_exit(5);
            t.lists[kTmemUsers].RemoveItem(rank + 1);
            if (t.SaveChanges(items) != 1) ::_exit(6);
        }
        ::_exit(0);
    }
    ::close(go[0]);
    (void)!::write(go[1], "x", 1);
    ::close(go[1]);
    std::vector<int> results(kUsers, 0);
    for (int i = 0; i < kUsers; ++i) {
        TMEM::Items items;
        // The parent keeps its one early copy throughout and learns of removals just through its
        // own saves.
        mine.TakeItems(&items);
        TMEMUSER* u = UserOf(mine, name(i));
        if (!u) { // this copy learnt of its removal from an earlier save
            results[size_t(i)] = -1;
            continue;
        }
        std::snprintf(u->phone, sizeof u->phone, "%s-new", name(i).c_str());
        results[size_t(i)] = mine.SaveChanges(items);
    }
    int status = -1;
    // The file is read after the remover has ended; earlier, some removals might still be to come.
    ASSERT_EQ(::waitpid(remover, &status, 0), remover);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the remover failed: " << status;

    TMEM read;
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
    int removed = 0;
    for (int i = 2; i < kUsers; i += 3)
        ++removed;
    // 2 default users + 40 - 13 = 29.
    EXPECT_EQ(+read.lists[kTmemUsers].count, 2 + kUsers - removed);
    for (int i = 0; i < kUsers; ++i) {
        SCOPED_TRACE(name(i));
        const std::string now = FileUser(read, name(i));
        if (i % 3 == 2) {
            EXPECT_EQ(now, "") << "removed";
            // Either outcome is right for a removed user: 1 if the phone was saved before the
            // removal, -1 if after. A 0 would mean that the save itself failed.
            EXPECT_NE(results[size_t(i)], 0);
            continue;
        }
        EXPECT_EQ(results[size_t(i)], 1);
        std::string expected = original[size_t(i)];
        // The new phone is written over the old one exactly as the change did, because the shorter
        // text leaves a byte of the longer behind: P00-new and its terminator fill bytes 0 to 7,
        // and the final e of P00-phone stays at byte 8.
        TMEMUSER e;
        std::memcpy(&e, expected.data(), sizeof e);
        std::snprintf(e.phone, sizeof e.phone, "%s-new", name(i).c_str()); // as the change did
        EXPECT_EQ(now, Bytes(&e, sizeof e));
    }
}

// Tables another program left damaged under this copy: nothing to merge with, so this copy is
// saved whole and reads back, its change in it.
TEST_F(TablesMerge, ADamagedFileUnderTheChangeIsReplacedByThisCopy) {
    const std::string good = Read("veltura.cfg");
    std::string itemSize = good;
    Put<int16_t>(itemSize, 4 + 20 + 12, 504);
    std::string many = good;
    // Unlike the cut files, this one keeps its full length, so the impossible count is its sole
    // damage.
    Put<int32_t>(many, 4 + 20, 1000000);
    Put<int32_t>(many, 4 + 20 + 8, 1000000);
    const std::pair<const char*, std::string> damaged[] = {
        {"cut in the head", good.substr(0, 600)},
        {"cut in the items", good.substr(0, 2000)},
        {"item size", itemSize},
        {"count", many},
        {"empty", ""}};
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        Write("veltura.cfg", good);
        TMEM t;
        ASSERT_EQ(t.Load(Eng("veltura.cfg").c_str(), ""), 1);
        TMEM::Items items;
        t.TakeItems(&items);
        std::strcpy(UserOf(t, "U3")->phone, "U3-new");
        // The damage comes after this copy was loaded and changed, so the good data exists just in
        // memory when SaveChanges meets the bad file.
        Write("veltura.cfg", bytes);
        EXPECT_EQ(t.SaveChanges(items), 1);
        TMEM read;
        ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
        ASSERT_NE(UserOf(read, "U3"), nullptr);
        EXPECT_STREQ(UserOf(read, "U3")->phone, "U3-new");
        // The two default users and U1 to U5: the whole copy was written, not the changed user
        // alone.
        EXPECT_EQ(+read.lists[kTmemUsers].count, 7);
    }
}

// A save that the disk does not take answers 0 and keeps the change: the next save, once there
// is room, saves it with its own.
TEST_F(TablesMerge, AChangeTheDiskDidNotTakeIsSavedWithTheNext) {
    TMEM t;
    ASSERT_EQ(t.Load(Eng("veltura.cfg").c_str(), ""), 1);
    const std::string file = Read("veltura.cfg");
    TMEM::Items items;
    t.TakeItems(&items);
    std::strcpy(UserOf(t, "U2")->address.city, "Nantes");
    // The limit of 1,024 bytes is below the 1,158 of the head alone, so the new file cannot be
    // completed whatever the lists hold.
    EXPECT_EQ(testsupport::WithFileSizeLimit(1024, [&] { return t.SaveChanges(items); }), 0);
    EXPECT_EQ(Read("veltura.cfg"), file) << "the file is as it was";
    EXPECT_STREQ(UserOf(t, "U2")->address.city, "Nantes") << "the change is kept";
    // Another program changes the file meanwhile; then this one writes another field.
    Other([](TMEM& o) { RemoveUser(o, "U1"); });
    // This snapshot already contains the unsaved city of U2, so comparing with it shows the change
    // to U4 alone. The record itself must remember the earlier change for the save below to carry
    // both.
    t.TakeItems(&items);
    std::strcpy(UserOf(t, "U4")->person.name, "Durand");
    ASSERT_EQ(t.SaveChanges(items), 1);
    TMEM read;
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
    ASSERT_NE(UserOf(read, "U2"), nullptr);
    EXPECT_STREQ(UserOf(read, "U2")->address.city, "Nantes");
    EXPECT_STREQ(UserOf(read, "U4")->person.name, "Durand");
    EXPECT_EQ(UserOf(read, "U1"), nullptr) << "the other program's change is kept too";
}

// A save whose file is renamed into place but whose folder's flush then fails (a full or failing
// disk): the file holds the change, so this copy does too and nothing of it stays waiting; the
// save answers 1 and says, by ERROR_WRITE_FAULT, that the change may not have reached the disk.
// The user's next save is then merged from the file as it is, not refused as if another
// program had written it. Saves of a new file and merges into an existing one alike.
TEST_F(TablesMerge, AChangeWrittenWhoseFolderFlushFailedIsTheFilesAndTheNextSaveWorks) {
    struct Case {
        const char* what;
        int error;
        bool newFile; // no file to merge with: this copy is written whole
    };
    const Case cases[] = {{"disk full, merged", ENOSPC, false},
                          {"I/O error, merged", EIO, false},
                          {"disk full, a new file", ENOSPC, true}};
    const std::string original = Read("veltura.cfg");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("veltura.cfg", original);
        TMEM t;
        ASSERT_EQ(t.Load(Eng("veltura.cfg").c_str(), ""), 1);
        // One complete save of U2's phone. For a new file, the old one is deleted after the
        // snapshot and before each save, so SaveChanges finds nothing to merge with and writes the
        // whole copy.
        auto savePhone = [&](const char* phone) {
            TMEM::Items items;
            t.TakeItems(&items);
            std::strcpy(UserOf(t, "U2")->phone, phone);
            if (c.newFile) ::unlink(Host("veltura.cfg").c_str());
            return t.SaveChanges(items);
        };
        ASSERT_EQ(savePhone("5001"), 1);
        {
            // Limited to this block, so the retry further down runs on a disk that works again.
            testsupport::FailingFlush disk(platform::FlushStage::Folder, c.error);
            SetLastError(0);
            EXPECT_EQ(savePhone("5002"), 1);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
            // Makes sure the fault was really met; a save that flushed no folder would otherwise
            // pass unnoticed.
            EXPECT_GE(disk.Failed(), 1);
        }
        TMEM read;
        ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
        EXPECT_STREQ(UserOf(read, "U2")->phone, "5002") << "the file holds the change";
        // Another program changes another field meanwhile; then this one saves again.
        if (!c.newFile) Other([](TMEM& o) { std::strcpy(UserOf(o, "U4")->phone, "other"); });
        SetLastError(0);
        EXPECT_EQ(savePhone("5003"), 1) << "the retry is refused";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
        // Reload goes back to the path that the Load above stored in this record.
        ASSERT_EQ(read.Reload(), 1);
        EXPECT_STREQ(UserOf(read, "U2")->phone, "5003");
        // In the new-file case the other program changed nothing, as its file would have been
        // deleted before the save.
        if (!c.newFile) {
            EXPECT_STREQ(UserOf(read, "U4")->phone, "other");
        }
    }
}

} // namespace
