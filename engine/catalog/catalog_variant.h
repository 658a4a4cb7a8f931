// Per-variant prices: the price LIST of models, model choices and block choices.
//
// A price list holds one item per element of every block it prices, block after block; each
// block keeps where its elements start (modelPriceBase for the model lists, optionPriceBase
// for the lists of its first finish type's finishes). A price item is 4 bytes (price), 8
// (price, purchase price) or 32 (price, reference[16] at 4, block rank at 20, purchase price
// at 22).
#pragma once

#include "engine/catalog/catalog.h"

#include <cstdint>
#include <string>

#pragma pack(push, 1)

// The common head of models (list 24), model choices (list 32) and block choices (list 21).
// The price LIST lies unaligned inside the item: the operations work on an aligned copy of
// its header and never change the header itself.
struct VARIANTBASE {
    char name[31];
    char code[9];
    uint16_t flags;
    uint8_t prices[20]; // the price LIST header

    // The price of item index, -100 outside the list.
    int32_t GetPrice(int index) const;
    // Index -1 sets every item; an index outside the list does nothing.
    void SetPrice(int index, int32_t price);
    // The purchase price: -100 for 4-byte items or outside the list.
    int32_t GetBasePrice(int index) const;
    // As SetPrice; nothing for 4-byte items.
    void SetBasePrice(int index, int32_t price);
    // The address of a field of item index: 0 the reference (32-byte items), 1 the price, 2
    // the purchase price. Null when the field is absent or the index is outside the list.
    void* GetField(int index, int field) const;

    LIST GetList() const;
    void SetList(const LIST& list);
};

#pragma pack(pop)

static_assert(sizeof(VARIANTBASE) == 62);

// Fields of the price variants.
constexpr int kPriceFieldReference = 0;
constexpr int kPriceFieldPrice = 1;
constexpr int kPriceFieldPurchase = 2;

// Flags of the price-bearing heads.
constexpr uint16_t kBlockChoicePerArticle = 0x0080; // block choice (list 21) has its own prices
constexpr uint16_t kBlockChoiceAdded = 0x0100;
constexpr uint16_t kModelChoicePerArticle = 0x0400; // model choice (list 32) has its own prices

// Writes a text file through the platform's files (created empty when the text is).
int CATALOG_WriteTextFile(const char* path, const std::string& text);

// A price as the price files show it: divided by 100, at most two decimals, trailing zeros
// dropped; empty for no price.
std::string CATALOG_PriceFileText(int32_t price);
// The handing of an element record: "G" (left), "D" (right) or "".
const char* CATALOG_ElementHanding(const void* element);

// Lists of the price-bearing items by kind: 0 models, 1 model choices, 2 block choices.
int CATALOG_PriceItemList(int kind);

// The price exports hand items over in a 32-byte buffer: the list's own item, zero-filled
// past its size.
constexpr int kPriceItemBuffer = 32;

// Reads one model-list item (D2090) or writes it (D2091): the block is given by category and
// its rank in the category, the element by its index in the block; a variant below the
// number of models is that model, otherwise map[variant - models] is the model choice.
ORVEX_EXPORT int D2090(CATALOG* catalogue, void* item, int category, int block, int element,
                       int variant, const LSSHORT* map);
ORVEX_EXPORT int D2091(CATALOG* catalogue, const void* item, int category, int block, int element,
                       int variant, const LSSHORT* map);
// Reads (CTPR1) or writes (CTPR2) one item of a block choice's list, at the block's
// optionPriceBase plus the element; the list is first brought to its needed length.
ORVEX_EXPORT int CTPR1(CATALOG* catalogue, void* item, int category, int block, int element,
                       int choice);
ORVEX_EXPORT int CTPR2(CATALOG* catalogue, const void* item, int category, int block, int element,
                       int choice);
