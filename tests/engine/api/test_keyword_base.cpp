// The customer file by keyword: the field map with its reading fallbacks, the Base reader
// with its numbered arguments and translated texts, and the writing rules, the shared table
// items and the installation's tables kept as they are unless a write is allowed.
#include "tests/engine/api/keyword_fixture.h"
#include "tests/support/file_size_limit.h"

#include "engine/api/keyword_base.h"
#include "engine/api/keyword_engine.h"
#include "engine/base/plandate.h"
#include "engine/base/date.h"
#include "engine/base/measureunit.h"
#include "engine/base/typedvalue.h"
#include "engine/base/resources/string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Adds table checks to the keyword scene. The usual pattern is to take a snapshot with TableBytes
// or TablesFile, write through orvex::SetInfo, then compare: the first shows a change in memory,
// the second a change on disk. SetInfo's answer alone cannot tell, since it is 1 for many writes
// that change nothing.
class KeywordBase : public KeywordScene {
  protected:
    // Copies count times itemSize raw bytes, so a changed byte in an item, an added item or a
    // removed one all make two snapshots differ. Being a copy, the result stays valid while the
    // table changes. A table without items gives an empty vector.
    std::vector<uint8_t> TableBytes(int table) {
        const LIST* l = tables.UseList(table);
        const auto* p = static_cast<const uint8_t*>(l->UseItems());
        return p ? std::vector<uint8_t>(p, p + size_t(l->count) * size_t(l->itemSize))
                 : std::vector<uint8_t>();
    }
    // The seller MDURAND as the tables' file holds it.
    void ExpectSavedSeller(const char* city, const char* name) {
        // A second TMEM loaded from disk is needed here: the fixture's own tables would show the
        // new values even if nothing had been saved.
        TMEM again;
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(again.Load(tablesPath_.c_str(), copy_.EngineIni().c_str()), 1);
        const TMEMUSER* back = again.FindUser("MDURAND", nullptr, nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->address.city, city);
        EXPECT_STREQ(back->person.name, name);
    }
    int ItemId(int table, const char* code) {
        // The lookup gives a rank, negative when the code is missing, while scenes and sellers
        // store the item's id. The two must not be mixed, hence the second step through UseItem.
        const int r = tables.FindItemByCode(table, code);
        return r < 0 ? -1 : static_cast<const CODEDITEM*>(tables.UseList(table)->UseItem(r))->id;
    }
};

TEST_F(KeywordBase, DemoTablesHoldWhatTheTestsUse) {
    // The other tests compare against these ids and texts as plain literals, so a change in the
    // demo tables has to be carried over to them as well.
    ASSERT_NE(Seller(), nullptr);
    ASSERT_NE(Site(), nullptr);
    EXPECT_EQ(ItemId(kTmemTitles, "MME"), 2);
    EXPECT_EQ(ItemId(kTmemCountries, "BE"), 2);
    EXPECT_EQ(ItemId(kTmemBillbookCodes, "LIV"), 2);
    EXPECT_STREQ(orvex::EngineString(851), "Attente");
    EXPECT_STREQ(orvex::EngineString(852), "Accord");
    EXPECT_STREQ(orvex::EngineString(853), "Refusé");
}

TEST_F(KeywordBase, CustomerSellerAndSiteValues) {
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"@Base.CustomerName()", "Martin"},
        {"@Base.CustomerCity()", "Paris"},
        {"@Base.CustomerTitle()", "Monsieur"},
        {"@Base.CustomerTitleCode()", "M"},
        {"@Base.CustomerTitleNumber()", "1"},
        {"@Base.CustomerCountry()", "France"},
        {"@Base.CustomerCountryCode()", "FR"},
        {"@Base.SellerIdentifier()", "MDURAND"},
        {"@Base.SellerInitials()", "MD"},
        {"@Base.SellerSiteCode()", "S01"},
        {"@Base.SellerSiteName()", "Magasin de démonstration"},
        {"@Base.SiteCode()", "S01"},
        {"@Base.SiteCompany()", "Cuisines Veltura"},
        {"@Base.SiteCity()", "Lyon"},
        {"@Base.SiteFax()", "04 72 00 00 01"},
        {"@Base.SiteExt()", "04 72 00 00 01"},
        // The site's own address and phone stand in for an empty delivery block.
        {"@Base.SiteDeliveryCity()", "Lyon"},
        {"@Base.SiteDeliveryPhone()", "04 72 00 00 00"},
        {"@Base.SiteDeliveryName()", "Cuisines Veltura"},
        {"@Base.TopicDescription()", "Cuisine"},
        {"@Base.Status()", "Attente"},
        {"@Base.StatusRank()", "1"},
        {"@Base.EstimateVersion()", "01"},
        {"@Base.DecisionWeek()", ""},
        {"@Base.Countermark()", "Martin Claire"},
        {"@Base.FileNameWithoutExt()", ""},
    };
    // The expression is added to the message because all rows share this one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.expression), c.value) << c.expression;
    // The current user stands in for a seller the tables do not know.
    SetSeller("NOBODY");
    EXPECT_EQ(Parse("@Base.SellerIdentifier()"), "ADMIN");
}

TEST_F(KeywordBase, DeliveryFallsBackOnTheCustomer) {
    // Only the city is filled at this point. The zip code is still empty, so both keywords go on
    // reading the customer's address.
    std::snprintf(s->deliveryAddress.city, sizeof s->deliveryAddress.city, "Lille");
    // The delivery address is used only when both its zip code and its city are filled.
    EXPECT_EQ(Parse("@Base.DeliveryCity()"), "Paris");
    EXPECT_EQ(Parse("@Base.DeliveryZIP()"), "75011");
    // With the zip code added the pair is complete, and both values switch together; a mix of one
    // address's city with the other's zip code never appears.
    std::snprintf(s->deliveryAddress.zip, sizeof s->deliveryAddress.zip, "59000");
    EXPECT_EQ(Parse("@Base.DeliveryCity()"), "Lille");
    EXPECT_EQ(Parse("@Base.DeliveryZIP()"), "59000");
    // Person, phone and extension each on its own.
    EXPECT_EQ(Parse("@Base.DeliveryName()"), "Martin");
    std::snprintf(s->deliveryContact.name, sizeof s->deliveryContact.name, "Petit");
    EXPECT_EQ(Parse("@Base.DeliveryName()"), "Petit");
    EXPECT_EQ(Parse("@Base.DeliveryPhone()"), "01 02 03 04 05");
    std::snprintf(s->deliveryPhone, sizeof s->deliveryPhone, "03 20");
    EXPECT_EQ(Parse("@Base.DeliveryPhone()"), "03 20");
    // Writing always reaches the delivery block itself.
    std::memset(s->deliveryAddress.zip, 0, sizeof s->deliveryAddress.zip);
    // The zip code has just been cleared, so reading DeliveryCity would answer the customer's city
    // again. That is why the next checks look at the two fields and not at the parsed keyword.
    EXPECT_EQ(orvex::SetInfo(s, "@Base.DeliveryCity()", "Roubaix"), 1);
    EXPECT_STREQ(s->deliveryAddress.city, "Roubaix");
    EXPECT_STREQ(s->customerAddress.city, "Paris");
}

TEST_F(KeywordBase, ReasonsFollowTheStatus) {
    // The same id in both tables: the status chooses the table.
    const int accepting = tables.AddCodedItem(kTmemReasonsForAccepting, "Prix", "PRX");
    // The value returned by AddCodedItem is used below as the stored reason, so a negative one
    // must stop the test.
    ASSERT_GE(accepting, 0);
    // Both tables must give the same number; otherwise the reason's id alone could pick the right
    // text, and the status would not be tested.
    ASSERT_EQ(tables.AddCodedItem(kTmemReasonsForRefusing, "Délai", "DEL"), accepting);
    s->statusReason = int16_t(accepting);
    s->statusRank = 1;
    // The brackets tell an empty value from an expression that was left alone: the first gives
    // "[]", the second would keep its own text between them.
    EXPECT_EQ(Parse("[@Base.AcceptanceReason()]"), "[]");
    EXPECT_EQ(Parse("[@Base.RefusalReason()]"), "[]");
    EXPECT_EQ(Parse("@Base.Status()"), "Attente");
    s->statusRank = 2;
    EXPECT_EQ(Parse("@Base.AcceptanceReason()"), "Prix");
    EXPECT_EQ(ById(4177), "Prix") << "the Scene keyword reads the same field";
    EXPECT_EQ(Parse("@Base.Status()"), "Accord");
    // The stored reason is untouched since rank 2. Only the rank moves, and the same id now reads
    // "Délai" from the refusing table in place of "Prix".
    s->statusRank = 3;
    EXPECT_EQ(Parse("[@Base.AcceptanceReason()]"), "[]");
    EXPECT_EQ(Parse("@Base.RefusalReason()"), "Délai");
    EXPECT_EQ(Parse("@Base.Status()"), "Refusé");
    // Ranks 1 to 3 have a text; a rank beyond them reads as empty and the expression is still
    // replaced.
    s->statusRank = 4;
    EXPECT_EQ(Parse("[@Base.Status()]"), "[]");
    // Reasons are never written.
    s->statusRank = 2;
    // The answer 1 does not mean that a value was stored: a keyword that is never written gives it
    // too. Only reading back shows what happened.
    EXPECT_EQ(orvex::SetInfo(s, "@Base.AcceptanceReason()", "Autre"), 1);
    EXPECT_EQ(Parse("@Base.AcceptanceReason()"), "Prix");
}

TEST_F(KeywordBase, TitlesTranslatedByTheReaderOnly) {
    s->customer.title = 2;
    // With the language not yet changed, both ways of reading give the table's text. This is the
    // reference for the differences checked after the switch.
    EXPECT_EQ(ById(5004), "Madame");
    EXPECT_EQ(Base(5004), "Madame");
    // The dictionary is loaded before the language is chosen from its code, and "Madam" is
    // expected only after both calls.
    ASSERT_EQ(DICO_ReloadEngineDictionary(copy_.Path("dico.lng").c_str()), 1);
    DICO_SetCurLangFromCode("ENG");
    EXPECT_EQ(Base(5004), "Madam");
    EXPECT_EQ(Parse("@Base.CustomerTitle()"), "Madam");
    EXPECT_EQ(ById(5004), "Madame") << "by id the table's own text";
    EXPECT_EQ(Base(5047), "Attente") << "a status the dictionary does not hold stays";
}

TEST_F(KeywordBase, NumberedArguments) {
    // Arguments count from 1 and the array from 0, so FreeText(4) reads freeTexts[3].
    std::snprintf(s->freeTexts[3], sizeof s->freeTexts[3], "Quatre");
    EXPECT_EQ(Parse("@Base.FreeText(4)"), "Quatre");
    // Zero, a number past the last text, a word and an empty argument all get the same answer,
    // code 3, so a bad argument can be told from an empty value.
    EXPECT_EQ(Base(5058, "0"), "<code 3>");
    EXPECT_EQ(Base(5058, "5"), "<code 3>");
    EXPECT_EQ(Base(5058, "x"), "<code 3>");
    EXPECT_EQ(Base(5059, ""), "<code 3>");
    EXPECT_EQ(Base(5052, "9"), "<code 3>");
    EXPECT_EQ(Base(5050, "0"), "<code 3>");
    // Inside an expression a refused argument leaves the whole text as it was typed, where a
    // missing value would have left nothing.
    EXPECT_EQ(Parse("@Base.ExtraInfoTitle(9)"), "@Base.ExtraInfoTitle(9)");
    EXPECT_EQ(Parse("@Base.FreeText(0)"), "@Base.FreeText(0)");
    EXPECT_EQ(Base(5059, "1"), "") << "no title of text boxes in the tables";
    // Extra information: the scene's choice n in the table ExtraLines n.
    ASSERT_GE(tables.AddCodedItem(kTmemExtraLines1 + 2, "Chêne", "CH"), 0);
    ASSERT_GE(tables.AddCodedItem(kTmemExtraLines1 + 2, "Noyer", "NO"), 0);
    s->extraInfoChoices[2] = 2;
    EXPECT_EQ(Parse("@Base.ExtraInfoChoice(3) @Base.ExtraInfoChoiceCode(3)"), "Noyer NO");
    // The table received two items, and choice 2 read the second, "Noyer". Choice 3 names no item
    // and choice 0 means none, and both read as empty instead of being refused.
    s->extraInfoChoices[2] = 3;
    EXPECT_EQ(Parse("[@Base.ExtraInfoChoice(3)]"), "[]");
    s->extraInfoChoices[2] = 0;
    EXPECT_EQ(Parse("[@Base.ExtraInfoChoice(3)]"), "[]");
    // Billbook lines out of range have no value, and stay answered.
    EXPECT_EQ(Parse("[@Base.BillbookAmount(11)][@Base.BillbookAppelation(0)]"), "[][]");
    // Asked without an argument, these two ids answer code 1, not the code 3 of a bad argument.
    EXPECT_EQ(Base(5033), "<code 1>");
    EXPECT_EQ(Base(4157), "<code 1>");
}

TEST_F(KeywordBase, CurrencyOfTheScene) {
    // The symbol is only a search key: the currency carrying "$" is found in the tables and its
    // code, USD, is what the scene keeps. The identifier and symbol read afterwards come from that
    // table item.
    EXPECT_EQ(orvex::SetInfo(s, "@Base.CurrencySymbol()", "$"), 1);
    EXPECT_STREQ(s->currency2, "USD");
    EXPECT_EQ(Parse("@Base.CurrencyIdentifier()"), "Dollar");
    EXPECT_EQ(Parse("@Base.CurrencySymbol()"), "$");
    // Neither the rate nor the name of a currency of the tables is written.
    const std::vector<uint8_t> before = TableBytes(kTmemCurrencies);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.CurrencyRate()", "9.5"), 1);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.CurrencyIdentifier()", "Peso"), 1);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.CurrencySymbol()", "no such symbol"), 1);
    EXPECT_EQ(TableBytes(kTmemCurrencies), before);
    // The unknown symbol sent last must leave the earlier choice in place, not clear it.
    EXPECT_STREQ(s->currency2, "USD");
    // A currency code the tables do not have: no value.
    std::memcpy(s->currency2, "XXX", 4);
    EXPECT_EQ(Parse("[@Base.CurrencyRate()]"), "[]");
}

TEST_F(KeywordBase, TitleAndCountryWritesStoreTheItemsId) {
    const std::vector<uint8_t> titles = TableBytes(kTmemTitles);
    const std::vector<uint8_t> countries = TableBytes(kTmemCountries);
    // Each row names the scene field that must receive the id. The first two share customer.title:
    // "madame" leaves 2 there, then "m" must bring it to 1. The values are in another case than
    // the tables' own, so the search has to ignore case.
    const struct {
        const char* expression;
        const char* value;
        const int16_t* field;
        int16_t id;
    } cases[] = {
        {"@Base.CustomerTitle()", "madame", &s->customer.title, 2},
        {"@Base.CustomerTitleCode()", "m", &s->customer.title, 1},
        {"@Base.DeliveryTitle()", "MADAME", &s->deliveryContact.title, 2},
        {"@Base.DeliveryTitleCode()", "mme", &s->deliveryContact.title, 2},
        {"@Base.CustomerCountry()", "belgique", &s->customerAddress.country, 2},
        {"@Base.DeliveryCountryCode()", "be", &s->deliveryAddress.country, 2},
    };
    for (const auto& c : cases) {
        const int16_t* f = c.field;
        int16_t v;
        EXPECT_EQ(orvex::SetInfo(s, c.expression, c.value), 1);
        // Copying the bytes reads the field correctly whatever its alignment in the scene, which
        // reading through the int16_t pointer would not guarantee.
        std::memcpy(&v, f, sizeof v);
        EXPECT_EQ(v, c.id) << c.expression;
        // A value naming no item changes nothing.
        EXPECT_EQ(orvex::SetInfo(s, c.expression, "Nowhere"), 1);
        std::memcpy(&v, f, sizeof v);
        EXPECT_EQ(v, c.id) << c.expression;
    }
    // Compared once after all rows: writing the given text into the shared item, "madame" over
    // "Madame" for instance, would change it for every scene that uses it.
    EXPECT_EQ(TableBytes(kTmemTitles), titles) << "the shared items stay as they were";
    EXPECT_EQ(TableBytes(kTmemCountries), countries);
}

TEST_F(KeywordBase, BillbookLineCodeAndTheLineOfACode) {
    const std::vector<uint8_t> codes = TableBytes(kTmemBillbookCodes);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.BillbookLineCode(4)", "sol"), 1);
    EXPECT_EQ(+orvex::GetBillbookLine(s, 3)->code, 3);
    EXPECT_EQ(TableBytes(kTmemBillbookCodes), codes);
    EXPECT_EQ(Parse("@Base.BillbookLineCode(4)"), "SOL");
    // An unknown code is answered with 1 as well, and the line keeps the code it had.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.BillbookLineCode(4)", "none"), 1);
    EXPECT_EQ(+orvex::GetBillbookLine(s, 3)->code, 3);

    // BillbookLine(code, keyword) reads the line carrying that code, wherever it is.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.BillbookLineCode(1)", "liv"), 1);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.BillbookLineCode(2)", "ACO"), 1);
    EXPECT_EQ(+orvex::GetBillbookLine(s, 0)->code, 2);
    EXPECT_EQ(+orvex::GetBillbookLine(s, 1)->code, 1);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.BillbookAppelation(1)", "Premier"), 1);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.BillbookAppelation(2)", "Second"), 1);
    EXPECT_EQ(Parse("@Base.BillbookLine(LIV, BillbookAppelation)"), "Premier");
    // Also checks a code in lower case, no blank after the comma and the keyword's French name.
    EXPECT_EQ(Parse("@Base.BillbookLine(aco,EchéanceLibellé)"), "Second");
    // An unknown code or keyword gives an empty value; the expression does not stay in the text.
    EXPECT_EQ(Parse("[@Base.BillbookLine(XYZ,BillbookAppelation)]"), "[]");
    EXPECT_EQ(Parse("[@Base.BillbookLine(LIV,Nothing)]"), "[]");
    // The index counts from 0, unlike the keywords' line numbers. Out of range on either side
    // gives null, so callers with an unchecked index must test the result.
    EXPECT_EQ(orvex::GetBillbookLine(s, 10), nullptr);
    EXPECT_EQ(orvex::GetBillbookLine(s, -1), nullptr);
    // The pointer leads into the scene's own billbook, not to a copy, so a change made through it
    // changes the scene.
    EXPECT_EQ(orvex::GetBillbookLine(s, 0), reinterpret_cast<BILLBOOK*>(s->billbook));
}

TEST_F(KeywordBase, SiteWritesNeedTheSiteAndTheAdministratorRight) {
    // The second argument holds the rights as bits: 0x0001 is the Administrator right, and 0x000E,
    // used further down, has the next three bits without it.
    SetCurrentUser("ADMIN", 0x0001);
    const std::string file = TablesFile();
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SiteFax()", "X"), 1);
    EXPECT_EQ(Parse("@Base.SiteExt()"), "X");
    EXPECT_NE(TablesFile(), file) << "saved";
    // SiteExt is the fax under another name: never written.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SiteExt()", "Y"), 1);
    EXPECT_EQ(Parse("@Base.SiteFax()"), "X");
    // The name keyword takes a country code too: "BE" is found as item 2, and reading gives the
    // name "Belgique".
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SiteCountry()", "BE"), 1);
    EXPECT_EQ(+Site()->address.country, 2);
    EXPECT_EQ(Parse("@Base.SiteCountry()"), "Belgique");

    // Without the right, nothing is written or saved.
    SetCurrentUser("ADMIN", 0x000E);
    // Both snapshots are taken after the allowed writes above, so they already hold the new fax
    // and country.
    const std::string saved = TablesFile();
    const std::vector<uint8_t> sites = TableBytes(kTmemSites);
    // "France" is a country the tables know, and the site is now in Belgium. For SiteCountry the
    // write could thus succeed, and only the missing right stops it.
    for (const char* e : {"@Base.SiteFax()", "@Base.SiteCity()", "@Base.SiteDeliveryTitle()",
                          "@Base.SiteCountry()", "@Base.SellerSiteName()"})
        EXPECT_EQ(orvex::SetInfo(s, e, "France"), 1) << e;
    EXPECT_EQ(TableBytes(kTmemSites), sites);
    EXPECT_EQ(TablesFile(), saved);

    // With the right but no site of the seller's code: refused too, and every scene still
    // reads an empty site.
    SetCurrentUser("ADMIN", 0x0001);
    // Four bytes take the terminating NUL along. The code is changed in memory only, so the file
    // must still equal the earlier snapshot afterwards.
    std::memcpy(Seller()->siteCode, "S99", 4);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.SiteFax()", "Z"), 1);
    EXPECT_EQ(TableBytes(kTmemSites), sites);
    EXPECT_EQ(TablesFile(), saved);
    EXPECT_EQ(Parse("[@Base.SiteFax()][@Base.SellerSiteName()]"), "[][]");
}

TEST_F(KeywordBase, SellerWrites) {
    // The seller is the current user: no right needed, saved at once, SellerCity too.
    SetCurrentUser("MDURAND", 0x000E);
    std::string file = TablesFile();
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SellerCity()", "Nantes"), 1);
    EXPECT_STREQ(Seller()->address.city, "Nantes");
    EXPECT_NE(TablesFile(), file) << "SellerCity is saved";
    EXPECT_EQ(Parse("@Base.SellerCity()"), "Nantes");
    // Read again after the first save; compared with the older text, the second write would seem
    // saved even if it were not.
    file = TablesFile();
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SellerName()", "Dupont"), 1);
    EXPECT_STREQ(Seller()->person.name, "Dupont");
    EXPECT_NE(TablesFile(), file);
    // The name was written after the city, and both must be in the file: the second save must not
    // lose the first.
    ExpectSavedSeller("Nantes", "Dupont");
    // Titles and countries by item, the items kept.
    const std::vector<uint8_t> titles = TableBytes(kTmemTitles);
    // The code is looked up and its id, 2, goes into the seller's record.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SellerTitleCode()", "MME"), 1);
    EXPECT_EQ(+Seller()->person.title, 2);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SellerCountry()", "Belgique"), 1);
    EXPECT_EQ(+Seller()->address.country, 2);
    EXPECT_EQ(TableBytes(kTmemTitles), titles);

    // Another user without the Administrator right changes no seller.
    SetCurrentUser("ADMIN", 0x000E);
    // Rights and seller are now separate: ADMIN is not the scene's seller, so the same write
    // depends on the right alone, first refused and then allowed.
    file = TablesFile();
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SellerName()", "Leroy"), 1);
    EXPECT_STREQ(Seller()->person.name, "Dupont");
    EXPECT_EQ(TablesFile(), file);
    SetCurrentUser("ADMIN", 0x0001);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SellerName()", "Leroy"), 1);
    EXPECT_STREQ(Seller()->person.name, "Leroy");
}

// A write the installation's tables did not take is not reported as written: on a full disk the
// answer is 0, the file is as it was and the change waits for the next write, which saves both;
// a write to a seller another program removed meanwhile answers 0 and changes no other user.
TEST_F(KeywordBase, ATablesWriteTheFileDidNotTakeAnswersZero) {
    SetCurrentUser("MDURAND", 0x000E);
    // Saving first brings the file to the form this copy writes, so the comparison after the
    // failed write is made against a known state.
    ASSERT_EQ(tables.Save(), 1); // the file as this copy holds it
    const std::string file = TablesFile();
    // The write runs under a limit too small for the tables' file, so saving fails while the
    // change in memory has already been made.
    EXPECT_EQ(testsupport::WithFileSizeLimit(
                  1024, [&] { return orvex::SetInfo(s, "@Base.SellerCity()", "Nantes"); }),
              0);
    EXPECT_EQ(TablesFile(), file);
    EXPECT_EQ(Parse("@Base.SellerCity()"), "Nantes") << "kept for the next write";
    // Only the name is written here. Finding "Nantes" in the file as well shows that the change
    // left over from the failed save went out with it.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SellerName()", "Dupont"), 1);
    ExpectSavedSeller("Nantes", "Dupont");

    // Another program removes the seller; this copy still shows it.
    TMEMUSER admin{};
    {
        TMEM other;
        ASSERT_EQ(other.Load(tablesPath_.c_str(), copy_.EngineIni().c_str()), 1);
        int rank = -1;
        ASSERT_NE(other.FindUser("MDURAND", nullptr, &rank), nullptr);
        // FindUser reports a rank counted from 0 and RemoveItem takes a position counted from 1,
        // hence the added 1. Without it the user before the seller would be removed.
        ASSERT_EQ(other.lists[kTmemUsers].RemoveItem(rank + 1), 1);
        admin = *other.FindUser("ADMIN", nullptr, nullptr);
        ASSERT_EQ(other.Save(), 1);
    }
    // The fixture's tables have not been read again, so they still hold the seller. The write
    // therefore starts from a record that is no longer in the file.
    ASSERT_NE(Seller(), nullptr);
    EXPECT_EQ(orvex::SetInfo(s, "@Base.SellerPhone()", "99 99"), 0);
    TMEM again;
    ASSERT_EQ(again.Load(tablesPath_.c_str(), copy_.EngineIni().c_str()), 1);
    // A refused write must not bring the removed seller back into the file either.
    EXPECT_EQ(again.FindUser("MDURAND", nullptr, nullptr), nullptr);
    const TMEMUSER* a = again.FindUser("ADMIN", nullptr, nullptr);
    ASSERT_NE(a, nullptr);
    // The whole record is compared, so a stray change is caught in whichever field it landed.
    EXPECT_EQ(std::memcmp(a, &admin, sizeof admin), 0) << "the change landed on another user";
}

TEST_F(KeywordBase, RoomSizeInTheScenesMeasureUnit) {
    // The centimetre's rank is searched by name, not assumed. Ranks without a unit give null and
    // are skipped, and the test on the third character rejects longer names that merely begin with
    // "cm".
    int cm = -1;
    for (int r = 0; r < 12; ++r) {
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(r);
        if (u && std::strncmp(u->names[0], "cm", 2) == 0 && u->names[0][2] == 0) cm = r;
    }
    ASSERT_GE(cm, 0) << "a centimetre unit";
    s->SetMeasureUnit(cm);
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(cm);
    ASSERT_EQ(orvex::SetInfo(s, "@Scene.Width()", "420"), 1);
    // The text is taken in the scene's unit: 420 cm is 4200 mm, which ValueFromMM turns into the
    // form the room stores.
    EXPECT_EQ(+s->room.x, unit->ValueFromMM(4200));
    char text[64] = "";
    // Converting back must give exactly "420", so the stored value may not lose precision on the
    // way.
    unit->ValueToText(s->room.x, text);
    EXPECT_STREQ(text, "420") << "read back as it was written";
    // Kept as a copy before the bad text is sent; the check is that the depth stays the same,
    // whatever it was.
    const int32_t depth = s->room.y;
    ASSERT_EQ(orvex::SetInfo(s, "@Scène.Profondeur()", "not a length"), 1);
    EXPECT_EQ(+s->room.y, depth) << "a text that is no length changes nothing";
    ASSERT_EQ(orvex::SetInfo(s, "@Scene.Height()", "250"), 1);
    EXPECT_EQ(+s->room.z, unit->ValueFromMM(2500));
}

TEST_F(KeywordBase, DatesWeeksAndPlannedDates) {
    // YYYYMMDD, trailing blanks allowed (a text padded to 32 characters).
    const std::string padded = "20260307" + std::string(24, ' ');
    ASSERT_EQ(orvex::SetInfo(s, "@Base.ValidityDate()", padded.c_str()), 1);
    EXPECT_EQ(+s->validityDate.year, 2026);
    EXPECT_EQ(+s->validityDate.month, 3);
    EXPECT_EQ(+s->validityDate.day, 7);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.CreationDate()", padded.c_str()), 1);
    // The layout of a date is not fixed by this test. It only asks that both ways of reading
    // agree, and that two dates set from the same text look the same.
    EXPECT_EQ(Parse("@Base.CreationDate()"), ById(5026));
    EXPECT_EQ(Parse("@Base.CreationDate()"), Parse("@Base.ValidityDate()"));
    // Without this the comparisons above would also hold if every date read as empty.
    EXPECT_NE(ById(5026), "");
    ASSERT_EQ(orvex::SetInfo(s, "@Scene.AcceptanceDate()", "20260102"), 1);
    EXPECT_EQ(+s->acceptanceDate.day, 2);

    // A planned date answers only in its own kind.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.DeliveryWeek()", "202610"), 1);
    EXPECT_EQ(Parse("@Base.DeliveryWeek()"), "2026-10");
    EXPECT_EQ(Parse("[@Base.DeliveryDay()][@Base.DeliveryBegin()]"), "[][]");
    // A delivery has one planned date of one kind at a time, so setting the day replaces the week
    // written before it.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.DeliveryDay()", "20260310"), 1);
    EXPECT_EQ(Parse("[@Base.DeliveryWeek()]"), "[]");
    EXPECT_NE(Parse("@Base.DeliveryDay()"), "");
    ASSERT_EQ(orvex::SetInfo(s, "@Base.InstallationFrom()", "20260401"), 1);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.InstallationTo()", "20260405"), 1);
    EXPECT_NE(Parse("@Base.InstallationFrom()"), "");
    // The two ends of the period are stored apart. Had the second write replaced the first, both
    // would now read the same.
    EXPECT_NE(Parse("@Base.InstallationTo()"), Parse("@Base.InstallationFrom()"));

    // Seven digits are given and six kept, which leaves the field a terminated text.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.DecisionWeek()", "2026101"), 1);
    EXPECT_EQ(std::string(s->decisionWeek), "202610");
    EXPECT_NE(Parse("@Base.DecisionWeek()"), "");
}

TEST_F(KeywordBase, SceneTextsNumbersAndAmounts) {
    // The long texts are reached by slot: the comment is text 0 and the XML text 1.
    ASSERT_EQ(orvex::SetInfo(s, "@Scene.Comment()", "Première ligne"), 1);
    EXPECT_STREQ(s->UseText(0), "Première ligne");
    EXPECT_EQ(ById(4190), "Première ligne");
    ASSERT_EQ(orvex::SetInfo(s, "@Scene.Xml()", "<a/>"), 1);
    EXPECT_STREQ(s->UseText(1), "<a/>");
    // Of the twenty characters given, the first fifteen are kept; a text that is too long is
    // shortened and not refused.
    ASSERT_EQ(orvex::SetInfo(s, "@Scene.DDEIdent()", "0123456789ABCDEFGHIJ"), 1);
    EXPECT_EQ(ById(4187), "0123456789ABCDE") << "cut to the field";
    ASSERT_EQ(orvex::SetInfo(s, "@Base.ApplicableVATRate()", "2"), 1);
    EXPECT_EQ(+s->vatType, 2);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.EstimateInternalNumber()", "I-1"), 1);
    EXPECT_STREQ(s->estimateInternalNumber, "") << "read only";
    ASSERT_EQ(orvex::SetInfo(s, "@Base.EstimateNumber()", "D-2026-001"), 1);
    EXPECT_EQ(Parse("@Base.EstimateNumber()"), "D-2026-001");
    // Amounts are kept in hundredths and rounded: 12.345 is 1234.5 hundredths, stored as 1235,
    // where cutting would give 1234.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.BillbookAmount(2)", "12.345"), 1);
    EXPECT_EQ(+orvex::GetBillbookLine(s, 1)->amount, 1235);
    ASSERT_EQ(orvex::SetInfo(s, "@Base.SiteCode()", "S02"), 1);
    EXPECT_STREQ(Site()->code, "S01") << "never written";
    // The mark without a customer name or company: nothing.
    ASSERT_EQ(orvex::SetInfo(s, "@Base.TopicIdentifier()", "9"), 1);
    EXPECT_EQ(Parse("[@Base.TopicDescription()]"), "[]");
}

// A text that fills its whole field, as a damaged or foreign file may hold it, is read within
// the field and not into the next one.
TEST_F(KeywordBase, AFullFieldWithoutNulIsReadWithinIt) {
    // Every byte is overwritten, the terminator included, so only the field's size can end the
    // reading, here after 32 characters.
    std::memset(s->estimateNumber, 'A', sizeof s->estimateNumber);
    EXPECT_EQ(ById(5037), std::string(32, 'A'));
    EXPECT_EQ(Parse("[@Base.EstimateNumber()]"), "[" + std::string(32, 'A') + "]");
    // The same rule for a field of the tables: three characters and no terminator, as against "MD"
    // in the demo data.
    std::memset(Seller()->initials, 'Z', sizeof Seller()->initials);
    EXPECT_EQ(Parse("@Base.SellerInitials()"), "ZZZ");
}

TEST_F(KeywordBase, FieldMapGivesNoWritableFieldForReadOnlyKeywords) {
    TYPEDVALUE v;
    for (int id : {4177, 4178, 5004, 5005, 5012, 5013, 5034, 5035, 5036, 5038, 5040, 5063,
                   5064, 5071, 5072, 5082, 5088, 5092, 5093, 5096, 5097, 5103, 5104, 5114,
                   5115, 5122, 5123, 5025, 5033, 5044, 5047, 5049, 5050, 5058, 5109})
        EXPECT_EQ(orvex::GetKeywordField(s, id, 0, &v, 0), 0) << id;
    EXPECT_EQ(orvex::GetKeywordField(s, 5011, 0, &v, 0), 1);
    // The value points at the scene's own field, so whoever writes through it changes the scene
    // and has to respect maxLength.
    EXPECT_EQ(v.value, static_cast<void*>(s->customer.name));
    EXPECT_EQ(v.maxLength, 31);
    // The index counts from 0, so 10 stands for an eleventh line.
    EXPECT_EQ(orvex::GetKeywordField(s, 5045, 10, &v, 1), 0) << "no line 11";
    // The same id has just answered 1, so it is the null result pointer that is refused here.
    EXPECT_EQ(orvex::GetKeywordField(s, 5011, 0, nullptr, 1), 0);
}

} // namespace
