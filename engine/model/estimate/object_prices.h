// Prices of placed objects: the result of a coefficient search and the ids of the object price
// keywords. The bits of the object and scene records that pricing reads and writes lie with the
// scene (engine/model/scene/price_bits.h).
#pragma once

#include "engine/model/scene/price_bits.h"

#include <cstdint>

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
