// The keyword table and its lookups: the first row wins, names are found in one class's range,
// French and alternate names loosely, English names exactly.
#include "engine/api/keyword_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

TEST(KeywordTable, HasItsRowsInOrderWithTheDuplicatedIds) {
    int rows = 0;
    while (KEYWORD_UseRow(rows))
        ++rows;
    EXPECT_EQ(rows, 303);
    EXPECT_EQ(kKeywordRowCount, 303);
    EXPECT_EQ(KEYWORD_UseRow(-1), nullptr);
    EXPECT_EQ(KEYWORD_UseRow(0)->id, 3501);
    EXPECT_EQ(KEYWORD_UseRow(302)->id, 5126);
    EXPECT_STREQ(KEYWORD_UseRow(302)->english, "SellerCity");
    // Rows out of id order, and the ids carried twice.
    EXPECT_EQ(KEYWORD_UseRow(46)->id, 4182);
    EXPECT_EQ(KEYWORD_UseRow(48)->id, 4174);
    EXPECT_EQ(KEYWORD_UseRow(98)->id, 4238);
    EXPECT_EQ(KEYWORD_UseRow(122)->id, 4251);
    EXPECT_EQ(KEYWORD_UseRow(123)->id, 4251);
    EXPECT_STREQ(KEYWORD_UseRow(123)->english, "ImageScale");
    EXPECT_EQ(KEYWORD_UseRow(145)->id, 4318);
    EXPECT_EQ(KEYWORD_UseRow(146)->id, 4319);
    // French names are Windows-1252: "Système" with its è as one byte.
    EXPECT_EQ(std::strlen(KEYWORD_UseRow(1)->french), 7u);
    EXPECT_EQ(static_cast<unsigned char>(KEYWORD_UseRow(1)->french[4]), 0xE8);
    // Names are unique within each class's range.
    for (int cls = kKeywordCustomer; cls <= kKeywordInternal; ++cls) {
        int first = 0, count = 0;
        if (!KEYWORD_ClassRange(cls, &first, &count)) continue;
        std::set<std::string> names;
        for (int i = 0; i < kKeywordRowCount; ++i) {
            const KEYWORDROW* r = KEYWORD_UseRow(i);
            if (r->id < first || r->id >= first + count || !r->english[0]) continue;
            EXPECT_TRUE(names.insert(r->english).second) << r->english;
        }
    }
}

TEST(KeywordTable, LoadGivesTheFirstRowsEnglishName) {
    const struct {
        int id;
        int result;
        const char* text;
    } cases[] = {
        {4251, 1, "TotalSellingPriceVATExclEcoPartExcl"},
        {4318, 1, "PurchaseUnitPriceVATExcl"},
        {4319, 1, "PurchaseTotaltPriceVATExcl"},
        {4112, 1, ""},
        {5033, 1, ""},
        {3504, 1, "Scene"},
        {5126, 1, "SellerCity"},
        {4000, 0, "untouched"},
        {4200, 0, "untouched"},
        {0, 0, "untouched"},
    };
    for (const auto& c : cases) {
        char buffer[64] = "untouched";
        EXPECT_EQ(KEYWORD_Load(c.id, buffer, sizeof buffer), c.result) << c.id;
        EXPECT_STREQ(buffer, c.text) << c.id;
    }
    char small[6] = "zzzzz";
    EXPECT_EQ(KEYWORD_Load(4157, small, sizeof small), 1);
    EXPECT_STREQ(small, "Width");
    char tiny[4] = "zzz";
    EXPECT_EQ(KEYWORD_Load(4170, tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "Tot") << "cut to the buffer";
}

TEST(KeywordTable, FindInRange) {
    const struct {
        const char* text;
        int first, count, id;
    } cases[] = {
        {"ImageScale", 4201, 51, 4251},
        {"ImageEchelle", 4201, 51, 4251},
        {"PurchaseUnitPriceVATExclCurrency", 4301, 49, 4318},
        {"PurchaseTotaltPriceVATExclCurrency", 4301, 49, 4319},
        {"PurchaseTotalPriceVATExcl", 4301, 49, 0}, // the table spells it "Totalt"
        {"Societe", 4101, 12, 4101},
        {"Société", 4101, 12, 4101},
        {"Socit", 4101, 12, 4101},
        {"company", 4101, 12, 0}, // English names count case
        {"Company", 4101, 12, 4101},
        {"FichierInformatique", 4101, 12, 4112},
        {"PostCode", 4101, 12, 4105},
        {"RemisePourcentage", 4151, 49, 4163},
        {"DiscountPercentage", 4151, 49, 4163},
        {"DiscountPercentage", 4201, 51, 4212},
        {"CurrencySymbol", 4001, 3, 4003},
        {"CurrencySymbol", 5001, 126, 5036},
        {"Width", 4201, 51, 0},
        {"", 3501, 8, 0},
        {"Scène", 3501, 8, 3504},
        {"scene", 3501, 8, 0},
        {"ProductSheet", 4301, 49, 4344},
        {"FicheProduit", 4301, 49, 4344},
        {"ModelProductSheet", 4201, 51, 4241},
        {"ModèleFicheProduit", 4201, 51, 4241},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KEYWORD_FindInRange(c.text, c.first, c.count), c.id) << c.text << " " << c.first;
    EXPECT_EQ(KEYWORD_FindInRange(nullptr, 3501, 8), 0);
    EXPECT_EQ(KEYWORD_FindInRange("x", 5033, 1), 0) << "the row without names is never found";
}

TEST(KeywordTable, ClassAndFieldOfAnExpression) {
    const struct {
        const char* text;
        int cls, field;
    } cases[] = {
        {"@Object.SellingUnitPriceVATIncl(2)", 3507, 4324},
        {"Objet.PUVenteTTC(2)", 3507, 4324},
        {"@scene.Width()", 0, 0},
        {"@Scène.Largeur()", 3504, 4157},
        {"@Scene.Largeur()", 3504, 4157},
        {"@Scene.Width()", 3504, 4157},
        {"@Scene.Width ()", 3504, 4157},
        {"@Base.ClientNom()", 3506, 5011},
        {"@Heading.FileName()", 3505, 0},
        {"@Heading.ImageScale()", 3505, 4251},
        {"@Internal.TableCurrentLineNumber()", 3508, 0},
        {"@Customer.Name()", 3501, 0},
        {"@Client.Nom()", 3501, 0},
        {"@Système.Date()", 3502, 4001},
        {"@Nowhere.Width()", 0, 0},
        {"Width()", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KEYWORD_GetClass(c.text), c.cls) << c.text;
        EXPECT_EQ(KEYWORD_GetField(c.text, 0), c.field) << c.text;
    }
    // A class given names the range; the text's own class is then not read.
    EXPECT_EQ(KEYWORD_GetField("DiscountPercentage(2)", 3504), 4163);
    EXPECT_EQ(KEYWORD_GetField("DiscountPercentage(2)", 3505), 4212);
    EXPECT_EQ(KEYWORD_GetField("Width()", 3504), 4157);
    EXPECT_EQ(KEYWORD_GetField("Width()", 3508), 0);
    EXPECT_EQ(KEYWORD_GetField("Width()", 9999), 0);
    EXPECT_EQ(KEYWORD_GetField(nullptr, 3504), 0);
    EXPECT_EQ(KEYWORD_GetClass(nullptr), 0);
}

} // namespace
