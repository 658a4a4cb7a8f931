// The customer file's small records, stored byte for byte in the scene header and the
// parameter tables: the billbook (ten payment lines spreading the estimate's total), the
// person and postal-address records and the delivery block that combines them. The planned
// dates are in plandate.h.
#pragma once

#include "engine/base/api.h"
#include "engine/base/date.h"

#include <cstddef>
#include <cstdint>

struct LSXML;
struct LIST;

#pragma pack(push, 1)

struct ORVEX_API PERSONNAME {
    int16_t title; // id of the Titles table, 1 by default
    char name[31];
    char firstName[31];

    void Init(); // title id 1, empty texts
    int IsEqual(const PERSONNAME& other) const;
    // "TitleId" (above 0), "Name", "FirstName" at the level given, without an element of its own.
    int WriteXml(LSXML* xml, int level) const;
};

struct ORVEX_API POSTALADDRESS {
    char lines[3][31];
    char zip[11];
    char city[31];
    int16_t country; // id of the Countries table, 1 by default

    void Init(); // all zero, country id 1
    int IsEqual(const POSTALADDRESS& other) const;
    // An element named tag holding the six fields; nothing when all are empty.
    int WriteXml(LSXML* xml, int level, const char* tag) const;
    // Address dialog items 1601-1606 (lines, zip code, city, country combo box with country ids).
    void ToDialog(uint32_t dialog) const;
    void FromDialog(uint32_t dialog);
    static void LimitDialogTexts(uint32_t dialog);
};

struct ORVEX_API DELIVERYBLOCK {
    PERSONNAME person;
    POSTALADDRESS address;
    char phone[21];
    char extension[11];

    int IsEqual(const DELIVERYBLOCK& other) const;
    int WriteXml(LSXML* xml, int level, const char* tag) const;
};

// One billbook line; the scene holds ten.
struct ORVEX_API BILLBOOK {
    int16_t code; // 1-based rank in the BillbookCodes table, 0 when unused
    char name[31];
    int32_t amount;     // hundredths of the currency unit
    int32_t percentage; // of the total
    DATE_STRUCT dueDate;
    DATE_STRUCT settled; // valid once paid: the line then keeps its amount
    uint8_t reserved[2];

    static constexpr int kLines = 10;

    bool InUse() const { return percentage != 0 || name[0] != 0; }
    bool IsSettled() const { return settled.IsValid() != 0; }

    // Operations on the ten lines starting at this one.
    int32_t GetTotalAmount() const;
    int32_t GetTotalPercentage() const;
    int IsEmpty() const;
    // Fills the lines from the BillbookLines templates (37-byte items) and spreads the total.
    int32_t InitFromSetup(int32_t total, const LIST* templates);
    int32_t Spread(int32_t total);
    void SetTotal(int32_t total);
    int32_t GetRemainder(int32_t total) const;
    int32_t GetRemainingPercentage() const;
    int32_t ComputePercentages();

    // Engine-wide: spread amounts rounded to whole currency units (on at start). The scene
    // reaches these through its billing services (BILLBOOK_SetRoundToUnits).
    static void SetRoundToUnits(int on);
    static int GetRoundToUnits();
};

#pragma pack(pop)

static_assert(sizeof(PERSONNAME) == 64);
static_assert(sizeof(POSTALADDRESS) == 137);
static_assert(offsetof(POSTALADDRESS, zip) == 93);
static_assert(offsetof(POSTALADDRESS, country) == 135);
static_assert(sizeof(DELIVERYBLOCK) == 233);
static_assert(offsetof(DELIVERYBLOCK, phone) == 201);
static_assert(sizeof(BILLBOOK) == 55);
static_assert(offsetof(BILLBOOK, amount) == 33);
static_assert(offsetof(BILLBOOK, settled) == 47);
