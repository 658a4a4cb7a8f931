// The bits of the object and scene records that pricing reads and writes: the records' own, so
// they lie with the scene; the estimate theme prices by them.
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

// Scene option word 1 bits read by pricing.
constexpr uint32_t kSceneSalesCoefTopic1Only = 0x04000000u; // bit 26
constexpr uint32_t kSceneRoundWithVAT = 0x00000100u;        // bit 8
