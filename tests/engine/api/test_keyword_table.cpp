// The keyword table and its lookups: the first row wins, names are found in one class's range,
// French and alternate names loosely, English names exactly.
#include "engine/api/keyword_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Pins the table by position: how many rows there are, which index holds which id, and how names
// are stored. The other tests look rows up by id or name, so a row that was moved, dropped or
// added shows up here first.
TEST(KeywordTable, HasItsRowsInOrderWithTheDuplicatedIds) {
    int rows = 0;
    // The count is found by walking until KEYWORD_UseRow returns null, so this also checks that an
    // index one past the last row gives null and not stray memory. When the loop ends, rows is the
    // first index without a row, which equals the number of rows.
    while (KEYWORD_UseRow(rows))
        ++rows;
    EXPECT_EQ(rows, 303);
    // The constant must agree with the walk, because the loops further down run to
    // kKeywordRowCount and use each row pointer without a null check. A constant larger than the
    // table would make them dereference null.
    EXPECT_EQ(kKeywordRowCount, 303);
    // An index below zero is refused in the same way as one past the end, so a caller can test the
    // pointer alone and needs no range check of its own.
    EXPECT_EQ(KEYWORD_UseRow(-1), nullptr);
    EXPECT_EQ(KEYWORD_UseRow(0)->id, 3501);
    // With 303 rows the indexes run from 0 to 302, so this is the last row. Its id, 5126, is also
    // the last one covered by the range 5001 with 126 ids that the tests below search.
    EXPECT_EQ(KEYWORD_UseRow(302)->id, 5126);
    EXPECT_STREQ(KEYWORD_UseRow(302)->english, "SellerCity");
    // Rows out of id order, and the ids carried twice.
    EXPECT_EQ(KEYWORD_UseRow(46)->id, 4182);
    // Row 46 has id 4182 and row 48 has the smaller id 4174, so ids do not rise with the index. A
    // lookup by id therefore cannot use a binary search or stop early at a larger id.
    EXPECT_EQ(KEYWORD_UseRow(48)->id, 4174);
    EXPECT_EQ(KEYWORD_UseRow(98)->id, 4238);
    EXPECT_EQ(KEYWORD_UseRow(122)->id, 4251);
    // Rows 122 and 123 share id 4251 under different English names. Their order matters: loading
    // 4251 gives the name in row 122, while the name in row 123 can still be searched for and
    // leads back to the same id.
    EXPECT_EQ(KEYWORD_UseRow(123)->id, 4251);
    EXPECT_STREQ(KEYWORD_UseRow(123)->english, "ImageScale");
    EXPECT_EQ(KEYWORD_UseRow(145)->id, 4318);
    EXPECT_EQ(KEYWORD_UseRow(146)->id, 4319);
    // French names are Windows-1252: "Système" with its è as one byte.
    EXPECT_EQ(std::strlen(KEYWORD_UseRow(1)->french), 7u);
    // Counting from 0, the letters S, y, s, t take indexes 0 to 3 and the è is at 4. In UTF-8 it
    // would take two bytes and the length above would be 8, not 7. The cast is needed because
    // plain char may be signed, and 0xE8 would then read as -24 and never equal 232.
    EXPECT_EQ(static_cast<unsigned char>(KEYWORD_UseRow(1)->french[4]), 0xE8);
    // Names are unique within each class's range.
    for (int cls = kKeywordCustomer; cls <= kKeywordInternal; ++cls) {
        // Stepping an int through the classes relies on their values being consecutive from
        // kKeywordCustomer to kKeywordInternal. A class inserted between the two is covered
        // without a change here; one added after kKeywordInternal is not.
        int first = 0, count = 0;
        // KEYWORD_ClassRange returns false for a class that has no field range, and there is then
        // nothing to compare. kKeywordInternal is such a class, as the last test expects.
        if (!KEYWORD_ClassRange(cls, &first, &count)) continue;
        // The set starts empty for each class because the same name may be used in several:
        // DiscountPercentage is 4163 in one range and 4212 in another. Sharing one set across
        // classes would report those as duplicates.
        std::set<std::string> names;
        for (int i = 0; i < kKeywordRowCount; ++i) {
            const KEYWORDROW* r = KEYWORD_UseRow(i);
            // The range is half open: first is included and first + count is not. Rows with an
            // empty English name are skipped, since two of them in one range would otherwise count
            // as the same name used twice.
            if (r->id < first || r->id >= first + count || !r->english[0]) continue;
            // insert returns false in second when the name is already in the set. The comparison
            // is on the exact English text, so two rows with the same id but different names, such
            // as the pair at 4251, both pass.
            EXPECT_TRUE(names.insert(r->english).second) << r->english;
        }
    }
}

// KEYWORD_Load goes from an id to a name: it copies the English name into the caller's buffer and
// returns 1, or returns 0 when no row has that id. The cases separate three outcomes: a name, a
// row whose name is empty, and no row at all.
TEST(KeywordTable, LoadGivesTheFirstRowsEnglishName) {
    const struct {
        // The ids 4251, 4318 and 4319 are the ones reachable by two names, and here they must give
        // one fixed name each. 4000 and 4200 fall in gaps: 4001 starts one range, and the range
        // 4151 with 49 ids ends at 4199, just before the next starts at 4201.
        int id;
        // A result of 1 means that the row exists, not that it has text: 4112 and 5033 return 1
        // with an empty string. A caller that needs a visible name has to look at the buffer as
        // well.
        int result;
        // What the buffer must hold after the call. For an unknown id this is still the starting
        // text, so a failed load does not clear the buffer and callers must check the result
        // before using it.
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
        // The buffer is made anew for each case, so a name left from the case before cannot hide a
        // missing write. The longest name expected here has 35 characters and fits in 64 bytes
        // with its terminator, so no case in this loop is cut.
        char buffer[64] = "untouched";
        EXPECT_EQ(KEYWORD_Load(c.id, buffer, sizeof buffer), c.result) << c.id;
        EXPECT_STREQ(buffer, c.text) << c.id;
    }
    // The exact fit: Width has 5 letters and needs a sixth byte for the terminator. If the copy
    // reserved one byte too many, the result would be Widt.
    char small[6] = "zzzzz";
    EXPECT_EQ(KEYWORD_Load(4157, small, sizeof small), 1);
    EXPECT_STREQ(small, "Width");
    char tiny[4] = "zzz";
    // Four bytes leave room for three characters and the terminator. The result is still 1 when
    // the name is cut, so the return value does not tell a caller that the buffer was too small.
    EXPECT_EQ(KEYWORD_Load(4170, tiny, sizeof tiny), 1);
    EXPECT_STREQ(tiny, "Tot") << "cut to the buffer";
}

// KEYWORD_FindInRange goes from a name to an id and looks only at rows whose ids lie in the given
// range. It returns 0 when nothing matches, which is possible because no row has the id 0.
TEST(KeywordTable, FindInRange) {
    const struct {
        // The three spellings Société, Societe and Socit all reach 4101, so an accented letter may
        // be written with its accent, without it, or left out. Case still counts: scene matches
        // neither the English name nor the accented one. The names ending in Currency reach 4318
        // and 4319 although loading those ids gives other names, so a search must also try the
        // later row of a repeated id.
        const char* text;
        // The range is given as its first id and a number of ids, so the last id covered is first
        // + count - 1. For 4201 and 51 that is 4251, the id expected for ImageScale; a count of 50
        // would lose it. The same name gives different ids in different ranges: CurrencySymbol is
        // 4003 from 4001 and 5036 from 5001. Width is not found from 4201 at all, though another
        // range has it.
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
    // A null text is treated as a name that is not found, so the caller needs no check before
    // searching.
    EXPECT_EQ(KEYWORD_FindInRange(nullptr, 3501, 8), 0);
    // A count of 1 narrows the search to the rows of a single id. Because some names are compared
    // loosely, an empty stored name must be kept from matching whatever text is given.
    EXPECT_EQ(KEYWORD_FindInRange("x", 5033, 1), 0) << "the row without names is never found";
}

// Takes apart expressions of the form class, dot, field and brackets. KEYWORD_GetClass finds the
// class from the part before the dot, and KEYWORD_GetField finds the field within the range of
// that class, so a field name means nothing until its class is known.
TEST(KeywordTable, ClassAndFieldOfAnExpression) {
    const struct {
        // The leading @ may be missing, the argument in the brackets does not affect the lookup,
        // and a space before the bracket is ignored. The two parts are matched separately, so an
        // English class may be joined with a French field, as in @Scene.Largeur(). A class in the
        // wrong case, an unknown class or no class at all gives 0 for both.
        const char* text;
        // The class can be found while the field is 0. FileName exists for another class but not
        // in the range of Heading, and Internal has no range to search, so its fields are not
        // found through an expression even though they have rows and ids.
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
        // A class of 0 tells KEYWORD_GetField to take the class from the text itself, so this
        // result depends on the same parsing that the line above checks.
        EXPECT_EQ(KEYWORD_GetField(c.text, 0), c.field) << c.text;
    }
    // A class given names the range; the text's own class is then not read.
    EXPECT_EQ(KEYWORD_GetField("DiscountPercentage(2)", 3504), 4163);
    // The same text without a class gives 4163 under class 3504 and 4212 under 3505: the number
    // passed in alone decides which range is searched.
    EXPECT_EQ(KEYWORD_GetField("DiscountPercentage(2)", 3505), 4212);
    EXPECT_EQ(KEYWORD_GetField("Width()", 3504), 4157);
    // 3508 is a real class without a field range, and 9999 on the next line is no class. Both end
    // in 0, so the result alone does not say which of the two happened.
    EXPECT_EQ(KEYWORD_GetField("Width()", 3508), 0);
    EXPECT_EQ(KEYWORD_GetField("Width()", 9999), 0);
    // The class is valid here, so the 0 comes from the null text alone. KEYWORD_GetClass treats
    // null the same way on the next line.
    EXPECT_EQ(KEYWORD_GetField(nullptr, 3504), 0);
    EXPECT_EQ(KEYWORD_GetClass(nullptr), 0);
}

// Each named keyword id is the id of the row of that name, within its class's range, and every
// row that has a name has its enumerator.
TEST(KeywordTable, NamedIdsAreTheRowsOfTheirNames) {
    // Written out by hand so that the enumerators are checked against the table and not against
    // themselves. The order of the entries has no effect, since the ids are gathered in a set
    // before they are compared. A new row that has a name needs both an enumerator and an entry
    // here, or the last check fails.
    const struct {
        KeywordField id;
        // The class whose range should hold the id. It is stated separately because a name such as
        // Width or CurrencySymbol occurs in several classes, and an enumerator given the id of the
        // wrong class would otherwise still match a row of that name.
        KeywordClass inClass;
        // Usually the English name, but any name that the search accepts will do.
        // FichierInformatique is found at 4112, where the English name is empty, so that entry can
        // only match through another name of the row.
        const char* name;
    } kNamed[] = {
        {kKeywordSystemDate, kKeywordSystem, "Date"},
        {kKeywordSystemVATRate, kKeywordSystem, "VATRate"},
        {kKeywordSystemCurrencySymbol, kKeywordSystem, "CurrencySymbol"},
        {kKeywordSupplierCompany, kKeywordSupplier, "Company"},
        {kKeywordSupplierAddress1, kKeywordSupplier, "Address1"},
        {kKeywordSupplierAddress2, kKeywordSupplier, "Address2"},
        {kKeywordSupplierAddress3, kKeywordSupplier, "Address3"},
        {kKeywordSupplierZIP, kKeywordSupplier, "ZIP"},
        {kKeywordSupplierCity, kKeywordSupplier, "City"},
        {kKeywordSupplierCountry, kKeywordSupplier, "Country"},
        {kKeywordSupplierPhone, kKeywordSupplier, "Phone"},
        {kKeywordSupplierFax, kKeywordSupplier, "Fax"},
        {kKeywordSupplierCode, kKeywordSupplier, "Code"},
        {kKeywordSupplierCustomerCode, kKeywordSupplier, "CustomerCode"},
        {kKeywordSupplierFichierInformatique, kKeywordSupplier, "FichierInformatique"},
        {kKeywordSceneInfo, kKeywordScene, "Info"},
        {kKeywordSceneCreationDate, kKeywordScene, "CreationDate"},
        {kKeywordSceneModificationDate, kKeywordScene, "ModificationDate"},
        {kKeywordSceneFileName, kKeywordScene, "FileName"},
        {kKeywordSceneDescription, kKeywordScene, "Description"},
        {kKeywordSceneUnit, kKeywordScene, "Unit"},
        {kKeywordSceneWidth, kKeywordScene, "Width"},
        {kKeywordSceneDepth, kKeywordScene, "Depth"},
        {kKeywordSceneHeight, kKeywordScene, "Height"},
        {kKeywordSceneLinearUnit, kKeywordScene, "LinearUnit"},
        {kKeywordSceneSurfaceUnit, kKeywordScene, "SurfaceUnit"},
        {kKeywordSceneVolumeUnit, kKeywordScene, "VolumeUnit"},
        {kKeywordSceneDiscountPercentage, kKeywordScene, "DiscountPercentage"},
        {kKeywordSceneDiscountAmountVATIncl, kKeywordScene, "DiscountAmountVATIncl"},
        {kKeywordSceneDiscountAmountVATExcl, kKeywordScene, "DiscountAmountVATExcl"},
        {kKeywordSceneTotalDiscountAmountVATIncl, kKeywordScene, "TotalDiscountAmountVATIncl"},
        {kKeywordSceneTotalDiscountAmountVATExcl, kKeywordScene, "TotalDiscountAmountVATExcl"},
        {kKeywordSceneGlobalDiscountAmountVATIncl, kKeywordScene, "GlobalDiscountAmountVATIncl"},
        {kKeywordSceneGlobalDiscountAmountVATExcl, kKeywordScene, "GlobalDiscountAmountVATExcl"},
        {kKeywordSceneTotalSellingPriceVATIncl, kKeywordScene, "TotalSellingPriceVATIncl"},
        {kKeywordSceneNetTotalSellingPriceVATIncl, kKeywordScene, "NetTotalSellingPriceVATIncl"},
        {kKeywordSceneTotalSellingPriceVATExcl, kKeywordScene, "TotalSellingPriceVATExcl"},
        {kKeywordSceneNetTotalSellingPriceVATExcl, kKeywordScene, "NetTotalSellingPriceVATExcl"},
        {kKeywordSceneVATAmount, kKeywordScene, "VATAmount"},
        {kKeywordSceneVATPercentage, kKeywordScene, "VATPercentage"},
        {kKeywordSceneCurrencySymbol, kKeywordScene, "CurrencySymbol"},
        {kKeywordSceneAcceptanceReason, kKeywordScene, "AcceptanceReason"},
        {kKeywordSceneRefusalReason, kKeywordScene, "RefusalReason"},
        {kKeywordSceneAcceptanceDate, kKeywordScene, "AcceptanceDate"},
        {kKeywordSceneTotalRefSellingPriceVATIncl, kKeywordScene, "TotalRefSellingPriceVATIncl"},
        {kKeywordSceneTotalRefSellingPriceVATExcl, kKeywordScene, "TotalRefSellingPriceVATExcl"},
        {kKeywordSceneNetTotalSellingPriceVATInclCurrency, kKeywordScene,
         "NetTotalSellingPriceVATInclCurrency"},
        {kKeywordSceneNetTotalSellingPriceVATExclCurrency, kKeywordScene,
         "NetTotalSellingPriceVATExclCurrency"},
        {kKeywordSceneId, kKeywordScene, "Id"},
        {kKeywordSceneVAT2Amount, kKeywordScene, "VAT2Amount"},
        {kKeywordSceneVAT2Percentage, kKeywordScene, "VAT2Percentage"},
        {kKeywordSceneDDEIdent, kKeywordScene, "DDEIdent"},
        {kKeywordSceneVATType, kKeywordScene, "VATType"},
        {kKeywordSceneDllCall, kKeywordScene, "DllCall"},
        {kKeywordSceneComment, kKeywordScene, "Comment"},
        {kKeywordSceneXml, kKeywordScene, "Xml"},
        {kKeywordSceneTotalEcoPartVATIncl, kKeywordScene, "TotalEcoPartVATIncl"},
        {kKeywordSceneTotalEcoPartVATExcl, kKeywordScene, "TotalEcoPartVATExcl"},
        {kKeywordSceneNetTotalSellingPriceVATInclEcoPartExcl, kKeywordScene,
         "NetTotalSellingPriceVATInclEcoPartExcl"},
        {kKeywordSceneNetTotalSellingPriceVATExclEcoPartExcl, kKeywordScene,
         "NetTotalSellingPriceVATExclEcoPartExcl"},
        {kKeywordSceneVATAmountEcoPart, kKeywordScene, "VATAmountEcoPart"},
        {kKeywordSceneVATAmountEcoPartExcl, kKeywordScene, "VATAmountEcoPartExcl"},
        {kKeywordSceneTotalSellingPriceVATInclEcoPartExcl, kKeywordScene,
         "TotalSellingPriceVATInclEcoPartExcl"},
        {kKeywordSceneTotalSellingPriceVATExclEcoPartExcl, kKeywordScene,
         "TotalSellingPriceVATExclEcoPartExcl"},
        {kKeywordHeadingNumberOfObjects, kKeywordHeading, "NumberOfObjects"},
        {kKeywordHeadingCatalogueFileName, kKeywordHeading, "CatalogueFileName"},
        {kKeywordHeadingCatalogueDescription, kKeywordHeading, "CatalogueDescription"},
        {kKeywordHeadingCatalogueBrandName, kKeywordHeading, "CatalogueBrandName"},
        {kKeywordHeadingModelName, kKeywordHeading, "ModelName"},
        {kKeywordHeadingModelCode, kKeywordHeading, "ModelCode"},
        {kKeywordHeadingModelDescription, kKeywordHeading, "ModelDescription"},
        {kKeywordHeadingHeadingFinish, kKeywordHeading, "HeadingFinish"},
        {kKeywordHeadingHeadingFinishChoiceName, kKeywordHeading, "HeadingFinishChoiceName"},
        {kKeywordHeadingHeadingFinishChoiceCode, kKeywordHeading, "HeadingFinishChoiceCode"},
        {kKeywordHeadingName, kKeywordHeading, "Name"},
        {kKeywordHeadingDiscountPercentage, kKeywordHeading, "DiscountPercentage"},
        {kKeywordHeadingDiscountAmountVATIncl, kKeywordHeading, "DiscountAmountVATIncl"},
        {kKeywordHeadingDiscountAmountVATExcl, kKeywordHeading, "DiscountAmountVATExcl"},
        {kKeywordHeadingDiscountVATIncl, kKeywordHeading, "DiscountVATIncl"},
        {kKeywordHeadingDiscountVATExcl, kKeywordHeading, "DiscountVATExcl"},
        {kKeywordHeadingTotalDiscountAmountVATIncl, kKeywordHeading, "TotalDiscountAmountVATIncl"},
        {kKeywordHeadingTotalDiscountAmountVATExcl, kKeywordHeading, "TotalDiscountAmountVATExcl"},
        {kKeywordHeadingTotalPurchasePriceVATExcl, kKeywordHeading, "TotalPurchasePriceVATExcl"},
        {kKeywordHeadingNetTotalPurchasePriceVATExcl, kKeywordHeading,
         "NetTotalPurchasePriceVATExcl"},
        {kKeywordHeadingGrossTotalSellingPriceVATIncl, kKeywordHeading,
         "GrossTotalSellingPriceVATIncl"},
        {kKeywordHeadingGrossTotalSellingPriceVATExcl, kKeywordHeading,
         "GrossTotalSellingPriceVATExcl"},
        {kKeywordHeadingTotalSellingPriceVATIncl, kKeywordHeading, "TotalSellingPriceVATIncl"},
        {kKeywordHeadingTotalSellingPriceVATExcl, kKeywordHeading, "TotalSellingPriceVATExcl"},
        {kKeywordHeadingNetTotalSellingPriceVATIncl, kKeywordHeading,
         "NetTotalSellingPriceVATIncl"},
        {kKeywordHeadingNetTotalSellingPriceVATExcl, kKeywordHeading,
         "NetTotalSellingPriceVATExcl"},
        {kKeywordHeadingCorrectedNetTotalSellingPriceVATIncl, kKeywordHeading,
         "CorrectedNetTotalSellingPriceVATIncl"},
        {kKeywordHeadingCorrectedNetTotalSellingPriceVATExcl, kKeywordHeading,
         "CorrectedNetTotalSellingPriceVATExcl"},
        {kKeywordHeadingVATAmount, kKeywordHeading, "VATAmount"},
        {kKeywordHeadingCorrectedVATAmount, kKeywordHeading, "CorrectedVATAmount"},
        {kKeywordHeadingMarginAmountVATExcl, kKeywordHeading, "MarginAmountVATExcl"},
        {kKeywordHeadingNetMarginAmountVATExcl, kKeywordHeading, "NetMarginAmountVATExcl"},
        {kKeywordHeadingNetMarginPercentage, kKeywordHeading, "NetMarginPercentage"},
        {kKeywordHeadingSellingCoefficientVATIncl, kKeywordHeading, "SellingCoefficientVATIncl"},
        {kKeywordHeadingSellingCoefficientVATExcl, kKeywordHeading, "SellingCoefficientVATExcl"},
        {kKeywordHeadingGrossMarginRate, kKeywordHeading, "GrossMarginRate"},
        {kKeywordHeadingCatalogueCode, kKeywordHeading, "CatalogueCode"},
        {kKeywordHeadingNetTotalSellingPriceVATInclCurrency, kKeywordHeading,
         "NetTotalSellingPriceVATInclCurrency"},
        {kKeywordHeadingNetTotalSellingPriceVATExclCurrency, kKeywordHeading,
         "NetTotalSellingPriceVATExclCurrency"},
        {kKeywordHeadingVATPercentage, kKeywordHeading, "VATPercentage"},
        {kKeywordHeadingModelProductSheet, kKeywordHeading, "ModelProductSheet"},
        {kKeywordHeadingTotalCostPriceVATExcl, kKeywordHeading, "TotalCostPriceVATExcl"},
        {kKeywordHeadingNetTotalCostPriceVATExcl, kKeywordHeading, "NetTotalCostPriceVATExcl"},
        {kKeywordHeadingTotalEcoPartVATIncl, kKeywordHeading, "TotalEcoPartVATIncl"},
        {kKeywordHeadingTotalEcoPartVATExcl, kKeywordHeading, "TotalEcoPartVATExcl"},
        {kKeywordHeadingNetTotalSellingPriceVATInclEcoPartExcl, kKeywordHeading,
         "NetTotalSellingPriceVATInclEcoPartExcl"},
        {kKeywordHeadingNetTotalSellingPriceVATExclEcoPartExcl, kKeywordHeading,
         "NetTotalSellingPriceVATExclEcoPartExcl"},
        {kKeywordHeadingVATAmountEcoPart, kKeywordHeading, "VATAmountEcoPart"},
        {kKeywordHeadingVATAmountEcoPartExcl, kKeywordHeading, "VATAmountEcoPartExcl"},
        {kKeywordHeadingTotalSellingPriceVATInclEcoPartExcl, kKeywordHeading,
         "TotalSellingPriceVATInclEcoPartExcl"},
        {kKeywordHeadingTotalSellingPriceVATExclEcoPartExcl, kKeywordHeading,
         "TotalSellingPriceVATExclEcoPartExcl"},
        {kKeywordInternalTableCurrentLineNumber, kKeywordInternal, "TableCurrentLineNumber"},
        {kKeywordInternalTableNumberOfLines, kKeywordInternal, "TableNumberOfLines"},
        {kKeywordObjectNumber, kKeywordObject, "Number"},
        {kKeywordObjectCatalogueFileName, kKeywordObject, "CatalogueFileName"},
        {kKeywordObjectUserReference, kKeywordObject, "UserReference"},
        {kKeywordObjectCatalogueReference, kKeywordObject, "CatalogueReference"},
        {kKeywordObjectCode, kKeywordObject, "Code"},
        {kKeywordObjectHanding, kKeywordObject, "Handing"},
        {kKeywordObjectName, kKeywordObject, "Name"},
        {kKeywordObjectDescription, kKeywordObject, "Description"},
        {kKeywordObjectSpecialDescription, kKeywordObject, "SpecialDescription"},
        {kKeywordObjectFitterComment, kKeywordObject, "FitterComment"},
        {kKeywordObjectCustomerComment, kKeywordObject, "CustomerComment"},
        {kKeywordObjectSupplierComment, kKeywordObject, "SupplierComment"},
        {kKeywordObjectQuantity, kKeywordObject, "Quantity"},
        {kKeywordObjectDiscount, kKeywordObject, "Discount"},
        {kKeywordObjectPointValue, kKeywordObject, "PointValue"},
        {kKeywordObjectPurchaseUnitPriceVATExclPoints, kKeywordObject,
         "PurchaseUnitPriceVATExclPoints"},
        {kKeywordObjectPurchaseTotalPriceVATExclPoints, kKeywordObject,
         "PurchaseTotalPriceVATExclPoints"},
        {kKeywordObjectPurchaseUnitPriceVATExcl, kKeywordObject, "PurchaseUnitPriceVATExcl"},
        {kKeywordObjectPurchaseTotaltPriceVATExcl, kKeywordObject, "PurchaseTotaltPriceVATExcl"},
        {kKeywordObjectRefSellingUnitPriceVATIncl, kKeywordObject, "RefSellingUnitPriceVATIncl"},
        {kKeywordObjectRefSellingUnitPriceVATExcl, kKeywordObject, "RefSellingUnitPriceVATExcl"},
        {kKeywordObjectGrossSellingUnitPriceVATIncl, kKeywordObject,
         "GrossSellingUnitPriceVATIncl"},
        {kKeywordObjectGrossSellingUnitPriceVATExcl, kKeywordObject,
         "GrossSellingUnitPriceVATExcl"},
        {kKeywordObjectSellingUnitPriceVATIncl, kKeywordObject, "SellingUnitPriceVATIncl"},
        {kKeywordObjectSellingUnitPriceVATExcl, kKeywordObject, "SellingUnitPriceVATExcl"},
        {kKeywordObjectSellingTotalPriceVATIncl, kKeywordObject, "SellingTotalPriceVATIncl"},
        {kKeywordObjectSellingTotalPriceVATExcl, kKeywordObject, "SellingTotalPriceVATExcl"},
        {kKeywordObjectObjectVATRate, kKeywordObject, "ObjectVATRate"},
        {kKeywordObjectWidth, kKeywordObject, "Width"},
        {kKeywordObjectWidthIfDifferent, kKeywordObject, "WidthIfDifferent"},
        {kKeywordObjectDepth, kKeywordObject, "Depth"},
        {kKeywordObjectDepthIfDifferent, kKeywordObject, "DepthIfDifferent"},
        {kKeywordObjectHeight, kKeywordObject, "Height"},
        {kKeywordObjectHeightIfDifferent, kKeywordObject, "HeightIfDifferent"},
        {kKeywordObjectUnit, kKeywordObject, "Unit"},
        {kKeywordObjectLayer, kKeywordObject, "Layer"},
        {kKeywordObjectLength, kKeywordObject, "Length"},
        {kKeywordObjectSurface, kKeywordObject, "Surface"},
        {kKeywordObjectModelName, kKeywordObject, "ModelName"},
        {kKeywordObjectOutOfHeadingFinishChoice, kKeywordObject, "OutOfHeadingFinishChoice"},
        {kKeywordObjectBlockCode, kKeywordObject, "BlockCode"},
        {kKeywordObjectId, kKeywordObject, "Id"},
        {kKeywordObjectDllCall, kKeywordObject, "DllCall"},
        {kKeywordObjectProductSheet, kKeywordObject, "ProductSheet"},
        {kKeywordObjectEcoPartVATIncl, kKeywordObject, "EcoPartVATIncl"},
        {kKeywordObjectEcoPartVATExcl, kKeywordObject, "EcoPartVATExcl"},
        {kKeywordObjectIsEcoPart, kKeywordObject, "IsEcoPart"},
        {kKeywordObjectCostUnitPriceVATExcl, kKeywordObject, "CostUnitPriceVATExcl"},
        {kKeywordObjectCostTotaltPriceVATExcl, kKeywordObject, "CostTotaltPriceVATExcl"},
        {kKeywordBaseCustomerAddress1, kKeywordBase, "CustomerAddress1"},
        {kKeywordBaseCustomerAddress2, kKeywordBase, "CustomerAddress2"},
        {kKeywordBaseCustomerAddress3, kKeywordBase, "CustomerAddress3"},
        {kKeywordBaseCustomerTitle, kKeywordBase, "CustomerTitle"},
        {kKeywordBaseCustomerTitleCode, kKeywordBase, "CustomerTitleCode"},
        {kKeywordBaseCustomerTitleNumber, kKeywordBase, "CustomerTitleNumber"},
        {kKeywordBaseCustomerZIP, kKeywordBase, "CustomerZIP"},
        {kKeywordBaseCustomerIntraEECVATNumber, kKeywordBase, "CustomerIntraEECVATNumber"},
        {kKeywordBaseCustomerEmail, kKeywordBase, "CustomerEmail"},
        {kKeywordBaseCustomerFax, kKeywordBase, "CustomerFax"},
        {kKeywordBaseCustomerName, kKeywordBase, "CustomerName"},
        {kKeywordBaseCustomerCountry, kKeywordBase, "CustomerCountry"},
        {kKeywordBaseCustomerCountryCode, kKeywordBase, "CustomerCountryCode"},
        {kKeywordBaseCustomerExt1, kKeywordBase, "CustomerExt1"},
        {kKeywordBaseCustomerExt2, kKeywordBase, "CustomerExt2"},
        {kKeywordBaseCustomerExt3, kKeywordBase, "CustomerExt3"},
        {kKeywordBaseCustomerFirstName, kKeywordBase, "CustomerFirstName"},
        {kKeywordBaseCustomerComment, kKeywordBase, "CustomerComment"},
        {kKeywordBaseCustomerCompany, kKeywordBase, "CustomerCompany"},
        {kKeywordBaseCustomerPhone1, kKeywordBase, "CustomerPhone1"},
        {kKeywordBaseCustomerPhone2, kKeywordBase, "CustomerPhone2"},
        {kKeywordBaseCustomerPhone3, kKeywordBase, "CustomerPhone3"},
        {kKeywordBaseCustomerCity, kKeywordBase, "CustomerCity"},
        {kKeywordBaseAbout, kKeywordBase, "About"},
        {kKeywordBaseCountermark, kKeywordBase, "Countermark"},
        {kKeywordBaseCreationDate, kKeywordBase, "CreationDate"},
        {kKeywordBaseUpdateDate, kKeywordBase, "UpdateDate"},
        {kKeywordBaseValidityDate, kKeywordBase, "ValidityDate"},
        {kKeywordBaseAcceptanceReason, kKeywordBase, "AcceptanceReason"},
        {kKeywordBaseRefusalReason, kKeywordBase, "RefusalReason"},
        {kKeywordBaseAcceptanceDate, kKeywordBase, "AcceptanceDate"},
        {kKeywordBaseApplicableVATRate, kKeywordBase, "ApplicableVATRate"},
        {kKeywordBaseCurrencyRate, kKeywordBase, "CurrencyRate"},
        {kKeywordBaseCurrencyIdentifier, kKeywordBase, "CurrencyIdentifier"},
        {kKeywordBaseCurrencySymbol, kKeywordBase, "CurrencySymbol"},
        {kKeywordBaseEstimateNumber, kKeywordBase, "EstimateNumber"},
        {kKeywordBaseEstimateInternalNumber, kKeywordBase, "EstimateInternalNumber"},
        {kKeywordBaseEstimateVersion, kKeywordBase, "EstimateVersion"},
        {kKeywordBaseBillbookLineCode, kKeywordBase, "BillbookLineCode"},
        {kKeywordBaseBillbookDeadline, kKeywordBase, "BillbookDeadline"},
        {kKeywordBaseBillbookSettlement, kKeywordBase, "BillbookSettlement"},
        {kKeywordBaseBillbookAppelation, kKeywordBase, "BillbookAppelation"},
        {kKeywordBaseBillbookLine, kKeywordBase, "BillbookLine"},
        {kKeywordBaseBillbookAmount, kKeywordBase, "BillbookAmount"},
        {kKeywordBaseBillbookPercentage, kKeywordBase, "BillbookPercentage"},
        {kKeywordBaseStatus, kKeywordBase, "Status"},
        {kKeywordBaseStatusRank, kKeywordBase, "StatusRank"},
        {kKeywordBaseFileNameWithoutExt, kKeywordBase, "FileNameWithoutExt"},
        {kKeywordBaseExtraInfoChoice, kKeywordBase, "ExtraInfoChoice"},
        {kKeywordBaseExtraInfoChoiceCode, kKeywordBase, "ExtraInfoChoiceCode"},
        {kKeywordBaseExtraInfoTitle, kKeywordBase, "ExtraInfoTitle"},
        {kKeywordBaseInstallationComment, kKeywordBase, "InstallationComment"},
        {kKeywordBaseInstallationFrom, kKeywordBase, "InstallationFrom"},
        {kKeywordBaseInstallationTo, kKeywordBase, "InstallationTo"},
        {kKeywordBaseInstallationDay, kKeywordBase, "InstallationDay"},
        {kKeywordBaseInstallationWeek, kKeywordBase, "InstallationWeek"},
        {kKeywordBaseFreeText, kKeywordBase, "FreeText"},
        {kKeywordBaseFreeTextTitle, kKeywordBase, "FreeTextTitle"},
        {kKeywordBaseDeliveryAddress1, kKeywordBase, "DeliveryAddress1"},
        {kKeywordBaseDeliveryAddress2, kKeywordBase, "DeliveryAddress2"},
        {kKeywordBaseDeliveryAddress3, kKeywordBase, "DeliveryAddress3"},
        {kKeywordBaseDeliveryTitle, kKeywordBase, "DeliveryTitle"},
        {kKeywordBaseDeliveryTitleCode, kKeywordBase, "DeliveryTitleCode"},
        {kKeywordBaseDeliveryZIP, kKeywordBase, "DeliveryZIP"},
        {kKeywordBaseDeliveryComment, kKeywordBase, "DeliveryComment"},
        {kKeywordBaseDeliveryBegin, kKeywordBase, "DeliveryBegin"},
        {kKeywordBaseDeliveryEnd, kKeywordBase, "DeliveryEnd"},
        {kKeywordBaseDeliveryDay, kKeywordBase, "DeliveryDay"},
        {kKeywordBaseDeliveryName, kKeywordBase, "DeliveryName"},
        {kKeywordBaseDeliveryCountry, kKeywordBase, "DeliveryCountry"},
        {kKeywordBaseDeliveryCountryCode, kKeywordBase, "DeliveryCountryCode"},
        {kKeywordBaseDeliveryExt, kKeywordBase, "DeliveryExt"},
        {kKeywordBaseDeliveryWeek, kKeywordBase, "DeliveryWeek"},
        {kKeywordBaseDeliveryPhone, kKeywordBase, "DeliveryPhone"},
        {kKeywordBaseDeliveryCity, kKeywordBase, "DeliveryCity"},
        {kKeywordBaseDecisionWeek, kKeywordBase, "DecisionWeek"},
        {kKeywordBaseSiteAddress1, kKeywordBase, "SiteAddress1"},
        {kKeywordBaseSiteAddress2, kKeywordBase, "SiteAddress2"},
        {kKeywordBaseSiteAddress3, kKeywordBase, "SiteAddress3"},
        {kKeywordBaseSiteCapital, kKeywordBase, "SiteCapital"},
        {kKeywordBaseSiteCode, kKeywordBase, "SiteCode"},
        {kKeywordBaseSiteActivityCode, kKeywordBase, "SiteActivityCode"},
        {kKeywordBaseSiteZIP, kKeywordBase, "SiteZIP"},
        {kKeywordBaseSiteEmail, kKeywordBase, "SiteEmail"},
        {kKeywordBaseSiteFax, kKeywordBase, "SiteFax"},
        {kKeywordBaseSiteCorporateStatus, kKeywordBase, "SiteCorporateStatus"},
        {kKeywordBaseSiteIdentifier, kKeywordBase, "SiteIdentifier"},
        {kKeywordBaseSiteDeliveryAddress1, kKeywordBase, "SiteDeliveryAddress1"},
        {kKeywordBaseSiteDeliveryAddress2, kKeywordBase, "SiteDeliveryAddress2"},
        {kKeywordBaseSiteDeliveryAddress3, kKeywordBase, "SiteDeliveryAddress3"},
        {kKeywordBaseSiteDeliveryTitle, kKeywordBase, "SiteDeliveryTitle"},
        {kKeywordBaseSiteDeliveryTitleCode, kKeywordBase, "SiteDeliveryTitleCode"},
        {kKeywordBaseSiteDeliveryZIP, kKeywordBase, "SiteDeliveryZIP"},
        {kKeywordBaseSiteDeliveryName, kKeywordBase, "SiteDeliveryName"},
        {kKeywordBaseSiteDeliveryCountry, kKeywordBase, "SiteDeliveryCountry"},
        {kKeywordBaseSiteDeliveryCountryCode, kKeywordBase, "SiteDeliveryCountryCode"},
        {kKeywordBaseSiteDeliveryExt, kKeywordBase, "SiteDeliveryExt"},
        {kKeywordBaseSiteDeliveryPhone, kKeywordBase, "SiteDeliveryPhone"},
        {kKeywordBaseSiteDeliveryCity, kKeywordBase, "SiteDeliveryCity"},
        {kKeywordBaseSiteIntraEECVATNumber, kKeywordBase, "SiteIntraEECVATNumber"},
        {kKeywordBaseSiteRegistrationNumber, kKeywordBase, "SiteRegistrationNumber"},
        {kKeywordBaseSiteCountry, kKeywordBase, "SiteCountry"},
        {kKeywordBaseSiteExt, kKeywordBase, "SiteExt"},
        {kKeywordBaseSiteInternetSite, kKeywordBase, "SiteInternetSite"},
        {kKeywordBaseSiteCompany, kKeywordBase, "SiteCompany"},
        {kKeywordBaseSitePhone, kKeywordBase, "SitePhone"},
        {kKeywordBaseSiteCity, kKeywordBase, "SiteCity"},
        {kKeywordBaseTopicDescription, kKeywordBase, "TopicDescription"},
        {kKeywordBaseTopicIdentifier, kKeywordBase, "TopicIdentifier"},
        {kKeywordBaseSellerAddress1, kKeywordBase, "SellerAddress1"},
        {kKeywordBaseSellerAddress2, kKeywordBase, "SellerAddress2"},
        {kKeywordBaseSellerAddress3, kKeywordBase, "SellerAddress3"},
        {kKeywordBaseSellerTitle, kKeywordBase, "SellerTitle"},
        {kKeywordBaseSellerTitleCode, kKeywordBase, "SellerTitleCode"},
        {kKeywordBaseSellerZIP, kKeywordBase, "SellerZIP"},
        {kKeywordBaseSellerSiteCode, kKeywordBase, "SellerSiteCode"},
        {kKeywordBaseSellerIdentifier, kKeywordBase, "SellerIdentifier"},
        {kKeywordBaseSellerInitials, kKeywordBase, "SellerInitials"},
        {kKeywordBaseSellerName, kKeywordBase, "SellerName"},
        {kKeywordBaseSellerSiteName, kKeywordBase, "SellerSiteName"},
        {kKeywordBaseSellerCountry, kKeywordBase, "SellerCountry"},
        {kKeywordBaseSellerCountryCode, kKeywordBase, "SellerCountryCode"},
        {kKeywordBaseSellerFirstName, kKeywordBase, "SellerFirstName"},
        {kKeywordBaseSellerPhone, kKeywordBase, "SellerPhone"},
        {kKeywordBaseSellerCity, kKeywordBase, "SellerCity"},
    };
    // Gathers the ids of the entries for two uses: to catch an id that is listed twice, and to
    // compare the whole list with the table at the end.
    std::set<int> named;
    for (const auto& k : kNamed) {
        // Adds the name to every failure reported in this pass of the loop. The checks below print
        // only numbers, which would not show which of the many entries is wrong.
        SCOPED_TRACE(k.name);
        // Searching a range of one id asks whether a row with exactly this id carries the name; a
        // wrong pairing gives 0 instead of some other id. Where two rows share an id, the name of
        // either one is enough.
        EXPECT_EQ(KEYWORD_FindInRange(k.name, k.id, 1), k.id);
        int first = 0, count = 0;
        // Tests the id against the same half-open range that field lookups use. An id outside it
        // would still load by number but could not be reached from an expression naming its class.
        if (KEYWORD_ClassRange(k.inClass, &first, &count)) {
            EXPECT_GE(k.id, first);
            EXPECT_LT(k.id, first + count);
        } else {
            // Internal is the only listed class allowed to have no range. If another one lost its
            // range, its entries would skip the bounds check above, and this line turns that into
            // a failure.
            EXPECT_EQ(k.inClass, kKeywordInternal);
        }
        // Two entries with the same id would vanish into one element of the set and the comparison
        // at the end would not notice, so the repeat has to be caught at the insert.
        EXPECT_TRUE(named.insert(k.id).second);
    }
    // The ids the table itself says need an enumerator. A set is used because an id may have two
    // rows: 4251 is met at rows 122 and 123 but counts once, which matches its single entry above.
    std::set<int> rows;
    for (int i = 0; i < kKeywordRowCount; ++i) {
        const KEYWORDROW* row = KEYWORD_UseRow(i);
        // The ids up to kKeywordInternal belong to the classes, which are not fields and are left
        // out. A row counts as named if either its English or its French name has text, so 4112
        // stays in with its French name only, while 5033, which has no names, needs no enumerator.
        if (row->id > kKeywordInternal && (row->english[0] || row->french[0])) rows.insert(row->id);
    }
    // Equality checks both directions: an entry without a named row fails, and so does a named row
    // without an entry. Both sets are sorted by id, so it does not matter that the table's rows
    // are out of order.
    EXPECT_EQ(named, rows);
}

} // namespace
