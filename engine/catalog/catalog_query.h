// Queries by catalogue name: articles by reference, references by prefix, header probes and
// the finishes-configuration test. Each query opens the catalogue through the spool, reads
// what it needs with the handle the spool gives and keeps no catalogue pointer afterwards.
#pragma once

#include "engine/base/api.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"

// A record of the linear articles list.
#pragma pack(push, 1)
struct LINEARARTICLE {
    char name[31];
    uint8_t kind; // 5 or 6
    int32_t block;
    uint8_t category; // kind 5, else 255
    uint8_t linearType;
    uint8_t linearType2;
};
#pragma pack(pop)
static_assert(sizeof(LINEARARTICLE) == 39);

// The size of a constants record (list 67 items).
constexpr int kConstantRecordSize = 128;

// Asked between reads of a search by reference that the caller allows to abort: non-zero
// stops the search. None is installed by default (searches never stop). Returns the former.
using QUERYABORTPROC = int (*)();
QUERYABORTPROC CATALOG_SetQueryAbort(QUERYABORTPROC proc);

// Longest prefix the reference lister accepts (a prefix this long or longer gives 0).
constexpr int kReferencePrefixMax = 32;

ORVEX_EXPORT int D2016(const char* catalogueName, const char* reference, int handing,
                       int16_t* category, int16_t* block, int16_t* element, int16_t* model,
                       int16_t* modelLine, int16_t* modelChoice, int16_t* blockChoice,
                       int abortAllowed);
ORVEX_EXPORT int CATALOG_FindArticleByRefOrCode(const char* catalogueName, const char* reference,
                                                const char* blockCode, int handing,
                                                int16_t* category, int16_t* block, int16_t* element,
                                                ELEMENT* record);
ORVEX_EXPORT int D2018(const char* catalogueName, const char* prefix, LIST* out, int maximum);
ORVEX_EXPORT int D2011(const char* path);
ORVEX_EXPORT int CTVP1(const char* path, int* access, int* purchasePrices);
ORVEX_EXPORT int CATALOG_HasFinishesConfig(const char* catalogueName);
