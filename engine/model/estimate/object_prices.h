// Prices of placed objects: the flag bits that pricing reads in the object record, the result of
// a coefficient search, and the ids of the object price keywords.
#pragma once

#include <cstdint>

// State word bits that leave an object without amounts (deleted, removed by choice, absent
// through its parent, constituent of a non-zero component type).
constexpr uint32_t kObjNoAmountsMask = 0x20000 | 0x80000 | 0x100000 | 0x4000000;

// Second flag word bits read and written by pricing.
constexpr uint32_t kObj2NoPurchaseCoef = 0x0001;
constexpr uint32_t kObj2CoefsWithVAT = 0x0020;
constexpr uint32_t kObj2SkipSupplement0 = 0x0100;
constexpr uint32_t kObj2SomeConstituentAbsent = 0x0400;
constexpr uint32_t kObj2CoefsByUser = 0x2000;
constexpr uint32_t kObj2KeepUserPoints = 0x8000;
constexpr uint32_t kObj2EcoPartKept = 0x20000;

// Third flag word: the eco-part amount changed at the last catalogue refresh.
constexpr uint32_t kObj3EcoPartChanged = 0x1000000;

// Block flags (offset 284) read by pricing.
constexpr uint16_t kObjBlockHasModel = 0x0002;
constexpr uint16_t kObjBlockPricedByModel = 0x0200;
constexpr uint16_t kObjBlockPricesWithVAT = 0x0400;
// Fourth block flags (offset 290): amounts from the constituents.
constexpr uint16_t kObjBlock4AmountsFromConstituents = 0x0008;

// Flag bits of a coefficient search result.
constexpr uint16_t kCoeffsByUser = 0x1;
constexpr uint16_t kCoeffsWithVAT = 0x2;

// The four coefficients of an object, in record order of the supplier list: point value,
// purchase coefficient, bottom sales coefficient, default sales coefficient.
struct OBJCOEFFS {
    double pointValue;
    double purchase;
    double bottomSales;
    double defaultSales;
    uint16_t flags;
};

// Ids of the object price keywords.
enum ObjectPriceKeyword : int {
    kKwPurchaseUnitPoints = 4316,
    kKwPurchaseTotalPoints = 4317,
    kKwPurchaseUnit = 4318,
    kKwPurchaseTotal = 4319,
    kKwRefSellingUnitVATIncl = 4320,
    kKwRefSellingUnitVATExcl = 4321,
    kKwGrossSellingUnitVATIncl = 4322,
    kKwGrossSellingUnitVATExcl = 4323,
    kKwSellingUnitVATIncl = 4324,
    kKwSellingUnitVATExcl = 4325,
    kKwSellingTotalVATIncl = 4326,
    kKwSellingTotalVATExcl = 4327,
    kKwEcoPartVATIncl = 4345,
    kKwEcoPartVATExcl = 4346,
    kKwCostUnit = 4348,
    kKwCostTotal = 4349,
};

// Room a price keyword's text needs (a formatted double).
constexpr int kPriceKeywordTextSize = 64;

// Scene option word 1 bits read by pricing.
constexpr uint32_t kSceneSalesCoefTopic1Only = 0x04000000u; // bit 26
constexpr uint32_t kSceneRoundWithVAT = 0x00000100u;        // bit 8
