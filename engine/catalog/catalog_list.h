// The catalogue list "catalogs.lst": CATINFO records and the process-wide LSCATINFO.
#pragma once

#include "engine/base/list.h"

#include <cstdint>

#pragma pack(push, 1)
struct CATINFO {
    char title[31];
    char name[32];
    uint8_t flags63;
    uint8_t reserved64[4];
    char fileName[9]; // without folder; ".cat" added by the spool when it has no extension
    uint8_t flags77;
    uint8_t reserved78[14];
    char langCode[4];
    uint8_t reserved96[8];
    int8_t topic;
    int8_t subtype;
    uint8_t flags106;
    uint8_t reserved107[21];

    int IsActive() const;
};

struct LSCATINFO : LIST {
    // Loads every catalogue of the list into the spool, read whole; see catalog_spool.cpp.
    int PreloadInSpool();
};
#pragma pack(pop)

static_assert(sizeof(CATINFO) == 128);
static_assert(sizeof(LSCATINFO) == 20);

// The process-wide list, created empty at start and destroyed at the end.
LSCATINFO* CATINFO_UseGlobalList();
void CATINFO_Startup();
void CATINFO_Shutdown();
