// Price entry layouts: conversions between the price modes, and reading a variant's price.
#include "test_catalog_support.h"

#include "engine/catalog/catalog_price.h"

#include <gtest/gtest.h>

using namespace cattest;

namespace {

// Appends a model (kind 0 list 24) or block choice (list 21) with a price list of entries.
void AddPriced(CATALOG* c, int list, int entrySize, const void* entries, int n) {
    // The price list lives inside the model or choice record itself, so a LIST is created in place
    // in a zeroed buffer, and its header goes into the catalogue with the record's bytes. It is
    // not destroyed here, because the stored record goes on using its rows.
    uint8_t item[128] = {};
    auto* prices = reinterpret_cast<LIST*>(item + kPriceListOffset);
    prices->Create(4, entrySize);
    prices->AddItems(entries, n);
    c->UseList(list)->AddItem(item);
}

// Points into the stored record, so a conversion made through this pointer changes the catalogue
// itself. The rank must exist.
LIST* Prices(CATALOG* c, int list, int i) {
    auto* item = static_cast<uint8_t*>(c->UseList(list)->UseItem(i));
    return reinterpret_cast<LIST*>(item + kPriceListOffset);
}

// Copied bytewise because the purchase price of a 32-byte entry sits at offset 22, which is not
// aligned for an int32_t.
int32_t I32(const void* p, int at) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(p) + at, 4);
    return v;
}

TEST(CatalogPrice, PriceTypeZeroToTwo) {
    CatalogPtr c = NewCatalogue();
    int32_t price = 1250;
    AddPriced(c.get(), 24, 4, &price, 1);
    // The flag is set only after the 4-byte entry is stored, so the list is one size behind what
    // the catalogue now asks for and there is something to convert.
    c->catalogFlags |= CATFLAG_PURCHASE;
    EXPECT_EQ(c->GetModelPriceEntrySize(), 8);
    ASSERT_EQ(c->SetPriceRefListsItemSize(), 1);
    LIST* p = Prices(c.get(), 24, 0);
    EXPECT_EQ(+p->itemSize, 8);
    EXPECT_EQ(I32(p->UseItem(0), 0), 1250);
    // The added purchase field starts as -100, the mark for no price, and not as 0, which would
    // read as a real price.
    EXPECT_EQ(I32(p->UseItem(0), 4), -100);
}

TEST(CatalogPrice, EightToThirtyTwoAndBack) {
    CatalogPtr c = NewCatalogue();
    int32_t entry[2] = {1250, 900};
    AddPriced(c.get(), 24, 8, entry, 1);
    LIST* p = Prices(c.get(), 24, 0);
    // Going from 8 to 32 bytes moves the purchase price from offset 4 to offset 22, and the code
    // that takes its old place must start as zeros.
    ASSERT_EQ(c->ConvertPriceList(p, 32), 1);
    auto* e = static_cast<uint8_t*>(p->UseItem(0));
    EXPECT_EQ(I32(e, 0), 1250);
    for (int k = 4; k < 20; ++k)
        EXPECT_EQ(e[k], 0) << k;
    EXPECT_EQ(I32(e, 22), 900);
    ASSERT_EQ(c->ConvertPriceList(p, 8), 1);
    EXPECT_EQ(I32(p->UseItem(0), 4), 900);
    // Passing through 4 bytes drops the purchase price, so widening again gives -100 and not the
    // earlier 900.
    ASSERT_EQ(c->ConvertPriceList(p, 4), 1);
    ASSERT_EQ(c->ConvertPriceList(p, 32), 1);
    EXPECT_EQ(I32(p->UseItem(0), 22), -100);
    EXPECT_EQ(c->ConvertPriceList(p, 12), 0);
}

TEST(CatalogPrice, VariantPriceAndCode) {
    CatalogPtr c = NewCatalogue();
    c->catalogFlags |= CATFLAG_PURCHASE;
    int32_t none[2] = {-100, -100};
    AddPriced(c.get(), 24, 8, none, 1);
    int32_t price = 0, purchase = 0;
    EXPECT_EQ(c->GetVariantPrice(0, 0, 0, &price, &purchase, nullptr, 0, 0), 0);
    // A 32-byte entry whose code fills its 16 bytes with no '_' and no NUL.
    c->optionFlags |= CATOPT_CHOICE_VARIANTS;
    uint8_t e[32] = {};
    int32_t v = 700;
    std::memcpy(e, &v, 4);
    // With all 16 code bytes filled, the reader has to stop at the field's end by itself; running
    // on would take in the bytes before the purchase price at 22.
    std::memset(e + 4, 'Q', 16);
    v = 500;
    std::memcpy(e + 22, &v, 4);
    AddPriced(c.get(), 21, 32, e, 1);
    char code[8];
    EXPECT_EQ(c->GetVariantPrice(0, 2, 0, &price, &purchase, code, sizeof code, 0), 1);
    EXPECT_EQ(price, 700);
    EXPECT_EQ(purchase, 500);
    // An 8-byte buffer holds seven characters and the terminator, so the 16-character code is cut
    // to fit.
    EXPECT_STREQ(code, "QQQQQQQ");
    char wide[100];
    EXPECT_EQ(c->GetVariantPrice(0, 2, 0, &price, &purchase, wide, sizeof wide, 0), 1);
    EXPECT_EQ(std::string(wide), std::string(16, 'Q'));
    // The field now holds "AB_CD" followed by eleven Qs; the code ends at the first '_', which
    // leaves "AB".
    std::memcpy(e + 4, "AB_CD", 5);
    Prices(c.get(), 21, 0)->PutItem(e, 0, 0);
    c->GetVariantPrice(0, 2, 0, &price, &purchase, wide, sizeof wide, 0);
    EXPECT_STREQ(wide, "AB");
    // Ranks out of range and unknown kinds.
    EXPECT_EQ(c->GetVariantPrice(5, 2, 0, &price, &purchase, nullptr, 0, 0), 0);
    EXPECT_EQ(c->GetVariantPrice(0, 2, 9, &price, &purchase, nullptr, 0, 0), 0);
    EXPECT_EQ(c->GetVariantPrice(0, 7, 0, &price, &purchase, nullptr, 0, 0), 0);
}

TEST(CatalogPrice, BasePriceEntryInitAndNormalise) {
    CatalogPtr c = NewCatalogue();
    uint8_t e[32];
    // Without purchase prices an entry has no such field, so there is no address to give. The
    // buffer can stay uninitialised, as only addresses are compared until InitPriceEntry fills it.
    EXPECT_EQ(c->UsePriceRefBasePrice(e, 1), nullptr);
    c->catalogFlags |= CATFLAG_PURCHASE;
    EXPECT_EQ(c->UsePriceRefBasePrice(e, 1), e + 4);
    c->optionFlags |= CATOPT_MODEL_VARIANTS;
    // Model variants widen only the entries asked for with 1; those asked for with 0 keep the
    // short layout and its offset 4.
    EXPECT_EQ(c->UsePriceRefBasePrice(e, 1), e + 22);
    EXPECT_EQ(c->UsePriceRefBasePrice(e, 0), e + 4);
    c->InitPriceEntry(e, 1);
    EXPECT_EQ(I32(e, 0), -100);
    EXPECT_EQ(I32(e, 22), -100);
    c->catalogFlags |= CATFLAG_UNFLAT;
    c->InitPriceEntry(e, 1);
    EXPECT_EQ(I32(e, 0), 0);
    c->catalogFlags &= ~(CATFLAG_UNFLAT | CATFLAG_PURCHASE);
    uint8_t f[32];
    std::memset(f, 7, sizeof f);
    // An empty code followed by leftover 7s: normalising has to clear the whole field, not just
    // trust its first byte. With purchase prices off, offset 22 must also fall back to -100.
    f[4] = 0;
    AddPriced(c.get(), 24, 32, f, 1);
    ASSERT_EQ(c->NormaliseAllPriceEntries(), 1);
    auto* g = static_cast<uint8_t*>(Prices(c.get(), 24, 0)->UseItem(0));
    EXPECT_EQ(I32(g, 22), -100);
    for (int k = 4; k < 20; ++k)
        EXPECT_EQ(g[k], 0);
    for (int k = 26; k < 32; ++k)
        EXPECT_EQ(g[k], 0);
}

} // namespace

// Price texts are read from their digits, so a third decimal of 5 always rounds away from
// zero, whatever a binary double would make of it.
TEST(CatalogPrice, ParsePriceTexts) {
    // Values are hundredths, so "12,345" is 12.345 and gives 1235. Only the third decimal decides
    // the rounding: "0.0049999" gives 0. The no-break space literal is split in two because the
    // digits after it would otherwise be read as part of the hex escape.
    struct Case {
        const char* text;
        int ok;
        int32_t hundredths;
    } cases[] = {
        {"12,345", 1, 1235},
        {"12.345", 1, 1235},
        {"1.005", 1, 101},
        {"-0.005", 1, -1},
        {"-0.004", 1, 0},
        {"12,5", 1, 1250},
        {"1\xA0"
         "234,5",
         1, 123450},
        {"  7 ", 1, 700},
        {"+3.1", 1, 310},
        {"0.0049999", 1, 0},
        {"12.", 1, 1200},
        {",5", 1, 50},
        {"21474836.47", 1, INT32_MAX},
        {"-21474836.48", 1, INT32_MIN},
        {"21474836.48", 0, 0},
        {"99999999999999999999", 0, 0},
        {"12a", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {".", 0, 0},
        {"1.2.3", 0, 0},
        {"1 234", 0, 0},
        {"1e3", 0, 0},
        {"\xA0", 0, 0},
    };
    for (const Case& k : cases) {
        // 4242 is a marker: a refused text must leave the caller's value untouched.
        int32_t v = 4242;
        EXPECT_EQ(CATALOG_ParsePrice(k.text, &v), k.ok) << k.text;
        EXPECT_EQ(v, k.ok ? k.hundredths : 4242) << k.text;
    }
    int32_t v = 1;
    EXPECT_EQ(CATALOG_ParsePrice(nullptr, &v), 0);
}
