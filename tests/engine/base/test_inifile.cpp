// INI values of the engine: the current file, well-known entries, dates, whole values and the
// numbered item lists.
#include "engine/base/inifile.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/last_error.h"
#include "test_inifile_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using initest::IniTest;

// A translation that shows it happened: the value upper-cased.
int UpperTranslation(const char* section, const char* key, const char* def, char* out, int size,
                     const char* file) {
    // The default passes through the same upper-casing as a stored value, since out holds
    // whichever of the two the profile read supplied.
    int n = int(GetPrivateProfileStringA(section, key, def, out, DWORD(size), file));
    platform::Cp1252UpperInPlace(out);
    return n;
}

// The current path is state kept between calls, so the first check relies on the ResetIniFile call
// in the fixture's SetUp.
TEST_F(IniTest, CurrentPathIsKeptAndCut) {
    EXPECT_STREQ(INIFILE_Get(), "");
    INIFILE_Set("C:\\Veltura\\Veltura.ini");
    EXPECT_STREQ(INIFILE_Get(), "C:\\Veltura\\Veltura.ini");
    // The 400 characters exceed the path buffer; one place goes to the NUL, which leaves
    // kIniPathMax - 1 characters.
    std::string tooLong(400, 'x');
    INIFILE_Set(tooLong.c_str());
    EXPECT_EQ(std::strlen(INIFILE_Get()), size_t(kIniPathMax - 1));
    // A null path clears the current one instead of keeping the cut path set just before.
    INIFILE_Set(nullptr);
    EXPECT_STREQ(INIFILE_Get(), "");
}

// A row packs a section number and an entry number: (1, 0) is Dir and (1, 1) is SSColWidth of
// [Orders], (3, 2) is StateFilter of [TCC], (4, 3) is CatalogFilter of [TCSMessages]. Changing the
// order of the entries breaks these pairs.
TEST_F(IniTest, WellKnownEntriesByRow) {
    Write("v.ini", "[Orders]\r\nDir=C:\\Orders\r\nSSColWidth=12,30,40\r\n[TCSMessages]\r\n"
                   "CatalogFilter=K*\r\n");
    std::string ini = Path("v.ini");
    char out[64];
    // The result is the length without the NUL: "12,30,40" has 8 characters.
    EXPECT_EQ(REG_GetIniEntry(ini.c_str(), IniRow(1, 1), "", out, sizeof out), 8);
    EXPECT_STREQ(out, "12,30,40");
    REG_GetIniEntry(ini.c_str(), IniRow(1, 0), "", out, sizeof out);
    EXPECT_STREQ(out, "C:\\Orders");
    REG_GetIniEntry(ini.c_str(), IniRow(4, 3), "", out, sizeof out);
    EXPECT_STREQ(out, "K*");
    // Row (0, 0) is not among the refused rows below; the file just holds no value for it, so the
    // caller's default comes back.
    REG_GetIniEntry(ini.c_str(), IniRow(0, 0), "none", out, sizeof out);
    EXPECT_STREQ(out, "none");

    // Rows that name no entry: the default, with a clear error.
    for (uint32_t row : {IniRow(5, 0), IniRow(0, 1), IniRow(2, 1), IniRow(3, 4), 0xFFFFFFFFu}) {
        // Cleared on each pass, otherwise the error left by the previous row would satisfy the
        // check.
        SetLastError(0);
        EXPECT_EQ(REG_GetIniEntry(ini.c_str(), row, "def", out, sizeof out), 3) << row;
        EXPECT_STREQ(out, "def");
        // Read before the write below, which may set an error of its own.
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(REG_SetIniEntry(ini.c_str(), row, "x"), FALSE);
    }

    EXPECT_EQ(REG_SetIniEntry(ini.c_str(), IniRow(3, 2), "Ouvert"), TRUE);
    EXPECT_EQ(Value("v.ini", "TCC", "StateFilter"), "Ouvert");
    EXPECT_EQ(REG_SetIniEntry(ini.c_str(), IniRow(1, 1), nullptr), TRUE);
    EXPECT_EQ(Value("v.ini", "Orders", "SSColWidth"), "<none>");
    EXPECT_EQ(Value("v.ini", "Orders", "Dir"), "C:\\Orders");

    // The translated read is the one used.
    orvex::SetTranslatedProfileHook(UpperTranslation);
    // "K*" has no lower-case letter and reads the same through the hook; the Orders path is what
    // shows the upper-casing. The hook stays set until TearDown removes it.
    REG_GetIniEntry(ini.c_str(), IniRow(4, 3), "", out, sizeof out);
    EXPECT_STREQ(out, "K*");
    REG_GetIniEntry(ini.c_str(), IniRow(1, 0), "", out, sizeof out);
    EXPECT_STREQ(out, "C:\\ORDERS");
}

TEST_F(IniTest, ConfigurationFilesBesideTheEngine) {
    char out[MAX_PATH];
    ASSERT_NE(REG_GetCfgFile(0, out), nullptr);
    std::string svr = out;
    // Guards the substr below: "Veltura.Svr" has 11 characters, and the backslash before it makes
    // the 12 taken from the end.
    ASSERT_GT(svr.size(), std::strlen("Veltura.Svr"));
    EXPECT_EQ(svr.substr(svr.size() - 12), "\\Veltura.Svr");
    ASSERT_NE(REG_GetCfgFile(1, out), nullptr);
    // Dropping the last 3 characters and adding "Msg" proves that both files share folder and base
    // name.
    EXPECT_EQ(std::string(out), svr.substr(0, svr.size() - 3) + "Msg");
    // An unknown number also empties out, so the path from the call before cannot be taken for a
    // result.
    EXPECT_EQ(REG_GetCfgFile(2, out), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(REG_GetCfgFile(-1, out), nullptr);
}

TEST_F(IniTest, IntegersAndWritesOnlyWhenChanged) {
    std::string ini = Path("w.ini");
    EXPECT_EQ(IFWI1(ini.c_str(), "S", "N", -42), TRUE);
    EXPECT_EQ(Value("w.ini", "S", "N"), "-42");

    // ST25 answers 0 when it wrote and 1 when the stored value was already the same.
    EXPECT_EQ(ST25("S", "Name", "Cuisine", ini.c_str()), 0); // written
    EXPECT_EQ(Value("w.ini", "S", "Name"), "Cuisine");
    // Both time and bytes are kept, because rewriting the same text would leave the bytes equal
    // but could move the time.
    auto stamp = std::filesystem::last_write_time(Host("w.ini"));
    std::string before = Read("w.ini");
    EXPECT_EQ(ST25("S", "Name", "Cuisine", ini.c_str()), 1); // nothing to write
    EXPECT_EQ(Read("w.ini"), before);
    EXPECT_EQ(std::filesystem::last_write_time(Host("w.ini")), stamp);
    EXPECT_EQ(ST25("S", "Name", "cuisine", ini.c_str()), 0); // case counts
    EXPECT_EQ(Value("w.ini", "S", "Name"), "cuisine");
    // A long value already there is recognised as a whole.
    std::string longValue(300, 'v');
    EXPECT_EQ(ST25("S", "Long", longValue.c_str(), ini.c_str()), 0);
    EXPECT_EQ(ST25("S", "Long", longValue.c_str(), ini.c_str()), 1);
    // The new value differs only in its 301st character, so a comparison over a shortened copy
    // would wrongly find nothing to write.
    EXPECT_EQ(ST25("S", "Long", (longValue + "w").c_str(), ini.c_str()), 0);
    EXPECT_EQ(Value("w.ini", "S", "Long"), longValue + "w");

    char out[32];
    Write("w.ini", "[Topics]\r\nTopic1=Meubles, 0\r\nTopic12=Plans, 3\r\n");
    // The number is appended to the prefix, giving Topic12, and the result is the length of
    // "Plans, 3". Number 2 has no key, although Topic1 and Topic12 exist, and gives an empty text.
    EXPECT_EQ(ST34(out, sizeof out, ini.c_str(), "Topics", "Topic", 12), 8);
    EXPECT_STREQ(out, "Plans, 3");
    EXPECT_EQ(ST34(out, sizeof out, ini.c_str(), "Topics", "Topic", 2), 0);
    EXPECT_STREQ(out, "");
}

TEST_F(IniTest, DatesInValues) {
    std::string ini = Path("d.ini");
    // The fields are year, month, day, but the file holds day first, with day and month padded to
    // two digits.
    DATE_STRUCT d{2024, 3, 5};
    EXPECT_EQ(INIFILE_WriteDate(ini.c_str(), "Dates", "Livraison", &d), TRUE);
    EXPECT_EQ(Value("d.ini", "Dates", "Livraison"), "05,03,2024");
    DATE_STRUCT back{1, 1, 1};
    EXPECT_EQ(INIFILE_ReadDate(ini.c_str(), "Dates", "Livraison", &back), 1);
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 3);
    EXPECT_EQ(back.day, 5);

    Write("d.ini", "[Dates]\r\nEmpty=\r\nOdd=31, 2 ,99\r\nShort=7\r\n");
    // Non-zero values are put back before each failing read, so the zeros checked afterwards must
    // come from the read itself.
    back = {1901, 1, 1};
    EXPECT_EQ(INIFILE_ReadDate(ini.c_str(), "Dates", "Empty", &back), 0);
    EXPECT_EQ(back.year, 0);
    EXPECT_EQ(back.month, 0);
    EXPECT_EQ(back.day, 0);
    back = {1901, 1, 1};
    EXPECT_EQ(INIFILE_ReadDate(ini.c_str(), "Dates", "Missing", &back), 0);
    EXPECT_EQ(back.year, 0);
    // Blanks around the commas are skipped, and 31 February of year 99 is returned as stored.
    EXPECT_EQ(INIFILE_ReadDate(ini.c_str(), "Dates", "Odd", &back), 1); // no check
    EXPECT_EQ(back.day, 31);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.year, 99);
    // One field is enough for success: "7" is the day and the missing month becomes 0.
    EXPECT_EQ(INIFILE_ReadDate(ini.c_str(), "Dates", "Short", &back), 1);
    EXPECT_EQ(back.day, 7);
    EXPECT_EQ(back.month, 0);
    EXPECT_EQ(INIFILE_ReadDate(ini.c_str(), "Dates", "Odd", nullptr), 0);
    EXPECT_EQ(INIFILE_WriteDate(ini.c_str(), "Dates", "X", nullptr), FALSE);
}

TEST_F(IniTest, WholeValuesOfAnyLength) {
    std::string ini = Path("l.ini");
    // Items are one byte wide, and the NUL is counted as an item: a value of 5 characters gives a
    // count of 6.
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    // A profile read into 1024 bytes returns 1023 both for a value that just fits and for one that
    // was cut, hence the lengths on either side. 70000 does not fit a 16-bit length.
    for (size_t length : {size_t(0), size_t(5), size_t(1022), size_t(1023), size_t(1024),
                          size_t(5000), size_t(70000)}) {
        std::string value(length, 'a');
        // Every seventh character varies (b, i, p, c at 0, 7, 14, 21), so a lost or repeated piece
        // shows, which a run of one letter would hide.
        for (size_t i = 0; i < length; i += 7)
            value[i] = char('b' + i % 20);
        ASSERT_TRUE(WritePrivateProfileStringA("S", "K", value.c_str(), ini.c_str()));
        ASSERT_EQ(INIFILE_ReadWholeValue(ini.c_str(), "S", "K", "", &text), 1) << length;
        ASSERT_EQ(text.count, int(length) + 1);
        EXPECT_EQ(std::string(static_cast<const char*>(text.UseItems())), value) << length;
    }
    // The list still holds the 70000 characters of the last pass; the short default must replace
    // them and bring its own NUL.
    ASSERT_EQ(INIFILE_ReadWholeValue(ini.c_str(), "S", "None", "défaut", &text), 1);
    EXPECT_STREQ(static_cast<const char*>(text.UseItems()), "défaut");
    text.Destroy();

    LIST wrong;
    // Its items are 4 bytes wide instead of 1, so the list cannot hold characters and is refused.
    wrong.Create(4, 4);
    SetLastError(0);
    EXPECT_EQ(INIFILE_ReadWholeValue(ini.c_str(), "S", "K", "", &wrong), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(INIFILE_ReadWholeValue(ini.c_str(), "S", "K", "", nullptr), 0);
}

// ---------------------------------------------------------------------------------------

class StrItemTest : public IniTest {
  protected:
    void SetUp() override {
        IniTest::SetUp();
        list_.Create(kLsStrItemStep, sizeof(STRITEM));
    }
    void TearDown() override {
        list_.Destroy();
        IniTest::TearDown();
    }
    // The index starts at 0 while the keys start at 1, so Item(3) comes from Topic4. The pointer
    // is used unchecked: assert the count first.
    const STRITEM& Item(int i) const { return *static_cast<const STRITEM*>(list_.UseItem(i)); }

    LSSTRITEM list_;
};

TEST_F(StrItemTest, ItemsAreReadUpToTheFirstGap) {
    Write("t.ini", "[Topics]\r\nTopic1=Meubles, 4\r\nTopic2 = Plans de travail ,-2, 7\r\n"
                   "Topic3=Sans numéro\r\nTopic4=(Bas, hauts), 9\r\nTopic5=\r\nTopic6=Loin, 1\r\n");
    // A null file name in the calls below stands for this current path.
    INIFILE_Set(Path("t.ini").c_str());
    STRITEM item;
    ASSERT_EQ(INIFILE_ReadStrItem(nullptr, "Topics", "Topic", 2, &item, 0), 1);
    EXPECT_STREQ(item.name, "Plans de travail");
    EXPECT_EQ(item.number, -2);
    EXPECT_EQ(item.number2, 7);
    // Without a comma the whole value is the name, and the number becomes 0 instead of keeping the
    // -2 of the item read before.
    ASSERT_EQ(INIFILE_ReadStrItem(nullptr, "Topics", "Topic", 3, &item, 0), 1);
    EXPECT_STREQ(item.name, "Sans numéro");
    EXPECT_EQ(item.number, 0);
    EXPECT_EQ(INIFILE_ReadStrItem(nullptr, "Topics", "Topic", 5, &item, 0), 0);
    EXPECT_STREQ(item.name, "");

    ASSERT_EQ(SI1(nullptr, "Topics", "Topic", &list_), 1);
    ASSERT_EQ(list_.count, 4); // stops at the empty Topic5
    EXPECT_STREQ(Item(0).name, "Meubles");
    EXPECT_EQ(Item(0).number, 4);
    // A comma inside parentheses belongs to the name and does not start the number.
    EXPECT_STREQ(Item(3).name, "(Bas, hauts)");
    EXPECT_EQ(Item(3).number, 9);
    EXPECT_EQ(list_.FindNumber(9), 3);
    EXPECT_EQ(list_.FindNumber(5), -1);

    // SI3 goes from name to number, ignoring case, accented letters included. Its 0 is ambiguous:
    // "Sans numéro" is found without a number, "Loin" is not found at all.
    EXPECT_EQ(SI3(nullptr, "Topics", "Topic", "MEUBLES", 0), 4);
    EXPECT_EQ(SI3(nullptr, "Topics", "Topic", "sans NUMÉRO", 0), 0);
    EXPECT_EQ(SI3(nullptr, "Topics", "Topic", "Loin", 0), 0); // after the gap
    char name[64];
    // SI4 goes the other way, from number to name, and empties the name when no item before the
    // gap has that number.
    EXPECT_EQ(SI4(nullptr, "Topics", "Topic", 9, name, 0), 1);
    EXPECT_STREQ(name, "(Bas, hauts)");
    EXPECT_EQ(SI4(nullptr, "Topics", "Topic", 1, name, 0), 0);
    EXPECT_STREQ(name, "");
    // The rank is that of the key, counted from 1, whereas FindNumber above gives an index counted
    // from 0.
    EXPECT_EQ(INIFILE_FindStrItemRank(nullptr, "Topics", "Topic", -2), 2);
    EXPECT_EQ(INIFILE_FindStrItemRank(nullptr, "Topics", "Topic", 1), -1);
    EXPECT_EQ(INIFILE_GetStrItemNumber(nullptr, "Topics", "Topic", 4), 9);
    EXPECT_EQ(INIFILE_GetStrItemNumber(nullptr, "Topics", "Topic", 5), -1);
    EXPECT_EQ(INIFILE_GetStrItemNumber(Path("other.ini").c_str(), "Topics", "Topic", 1), -1);
}

// The last argument chooses the read: 1 goes through the translation hook, 0 goes straight to the
// file. SI1 has no such argument and translates.
TEST_F(StrItemTest, TranslationIsAskedFor) {
    Write("t.ini", "[Topics]\r\nTopic1=Meubles, 4\r\n");
    std::string ini = Path("t.ini");
    orvex::SetTranslatedProfileHook(UpperTranslation);
    STRITEM item;
    INIFILE_ReadStrItem(ini.c_str(), "Topics", "Topic", 1, &item, 1);
    EXPECT_STREQ(item.name, "MEUBLES");
    INIFILE_ReadStrItem(ini.c_str(), "Topics", "Topic", 1, &item, 0);
    EXPECT_STREQ(item.name, "Meubles");
    ASSERT_EQ(SI1(ini.c_str(), "Topics", "Topic", &list_), 1);
    EXPECT_STREQ(Item(0).name, "MEUBLES");
    EXPECT_EQ(SI3(ini.c_str(), "Topics", "Topic", "meubles", 1), 4);
    char name[64];
    SI4(ini.c_str(), "Topics", "Topic", 4, name, 0);
    EXPECT_STREQ(name, "Meubles");
}

TEST_F(StrItemTest, LongNamesAreCutToTheField) {
    std::string longName(200, 'n');
    Write("t.ini", "[S]\r\nP1=" + longName + ", 3, 4\r\n");
    STRITEM item;
    ASSERT_EQ(INIFILE_ReadStrItem(Path("t.ini").c_str(), "S", "P", 1, &item, 0), 1);
    EXPECT_EQ(std::string(item.name), longName.substr(0, 63));
    EXPECT_EQ(item.number, 3); // the fields after a long name are still read
    EXPECT_EQ(item.number2, 4);
    // Set replaces name and number but leaves number2 alone. The number keeps only its low 16
    // bits: 70000 - 65536 = 4464.
    item.Set(longName.c_str(), 70000);
    EXPECT_EQ(std::strlen(item.name), 63u);
    EXPECT_EQ(item.number, int16_t(70000));
    EXPECT_EQ(item.number2, 4);
}

TEST_F(StrItemTest, SavingReplacesTheSection) {
    Write("t.ini", "[Levels]\r\nLevel1=Old, 0\r\nLevel2=Older, 1\r\nLevel3=Oldest, 2\r\n[Keep]\r\n"
                   "A=1\r\n");
    std::string ini = Path("t.ini");
    STRITEM a{}, b{};
    a.Set("Sol", 5);
    a.number2 = 8; // not written
    b.Set("Mur", -1);
    list_.AddItem(&a);
    list_.AddItem(&b);
    // The old section must go as a whole: a surviving Level3 would follow the two new keys without
    // a gap and be read back as a third item.
    EXPECT_EQ(INIFILE_SaveStrItemList(ini.c_str(), "Levels", "Level", &list_), TRUE);
    EXPECT_EQ(Value("t.ini", "Levels", "Level1"), "Sol, 5");
    EXPECT_EQ(Value("t.ini", "Levels", "Level2"), "Mur, -1");
    EXPECT_EQ(Value("t.ini", "Levels", "Level3"), "<none>");
    EXPECT_EQ(Value("t.ini", "Keep", "A"), "1");
    LSSTRITEM back;
    back.Create(kLsStrItemStep, sizeof(STRITEM));
    ASSERT_EQ(SI1(ini.c_str(), "Levels", "Level", &back), 1);
    ASSERT_EQ(back.count, 2);
    EXPECT_EQ(static_cast<const STRITEM*>(back.UseItem(1))->number, -1);
    back.Destroy();
}

TEST_F(StrItemTest, CompletingAListToACount) {
    Write("t.ini", "[Levels]\r\nLevel1=Bas, 0\r\nLevel2=Haut, 2\r\n");
    std::string ini = Path("t.ini");
    // SI2 loads the file's items, then adds items up to the count. An added name ends in its
    // position, but its number is the lowest one free: with 0 and 2 taken, "Calque 3" gets 1.
    ASSERT_EQ(SI2(ini.c_str(), "Levels", "Level", &list_, "Calque", 3), 1);
    ASSERT_EQ(list_.count, 3);
    EXPECT_STREQ(Item(2).name, "Calque 3");
    EXPECT_EQ(Item(2).number, 1);

    ASSERT_EQ(SI2(ini.c_str(), "Levels", "Level", &list_, "Calque", 6), 1);
    ASSERT_EQ(list_.count, 6);
    const int numbers[] = {0, 2, 1, 3, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Item(i).number, numbers[i]) << i;
    EXPECT_STREQ(Item(5).name, "Calque 6");

    // Numbers out of range in a hand-edited file take no slot and break nothing.
    Write("t.ini", "[Levels]\r\nLevel1=A, 500\r\nLevel2=B, -7\r\nLevel3=C, 1\r\n");
    // Only the 1 of C takes a slot, so the two added items get 0 and 2. The count falling from 6
    // to 5 shows that the list is refilled and not extended.
    ASSERT_EQ(SI2(ini.c_str(), "Levels", "Level", &list_, "Calque", 5), 1);
    ASSERT_EQ(list_.count, 5);
    EXPECT_EQ(Item(3).number, 0);
    EXPECT_EQ(Item(4).number, 2);
    // A count below what is there adds nothing.
    ASSERT_EQ(SI2(ini.c_str(), "Levels", "Level", &list_, "Calque", 1), 1);
    // All three items of the file stay: the count is a minimum and does not shorten the list.
    EXPECT_EQ(list_.count, 3);
    // A long default name is cut to the field.
    std::string longName(100, 'x');
    ASSERT_EQ(SI2(Path("none.ini").c_str(), "Levels", "Level", &list_, longName.c_str(), 2), 1);
    EXPECT_EQ(std::strlen(Item(1).name), 63u);
}

TEST_F(StrItemTest, ListsOfOtherItemsAreRefused) {
    LSSTRITEM wrong;
    // The 4-byte items are too small for a STRITEM, so the list is refused before anything is read
    // into it.
    wrong.Create(8, 4);
    SetLastError(0);
    EXPECT_EQ(SI1(Path("t.ini").c_str(), "S", "P", &wrong), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SI1(Path("t.ini").c_str(), "S", "P", nullptr), 0);
    EXPECT_EQ(wrong.FindNumber(0), -1);
}

} // namespace
