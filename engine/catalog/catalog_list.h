// The catalogue list "catalogs.lst": CATINFO records and the process-wide LSCATINFO.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "platform/kernel/types.h"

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
    // Disabled, not to be reported as missing, or hidden.
    int IsExcluded() const;
    // Whether the catalogue is of the topic (-1: any) and subtype (-1: any), opens through the
    // spool and holds the code (an element reference or a block code).
    int HoldsCode(int topic, int subtype, const char* code) const;
};

struct LSCATINFO : LIST {
    // Loads every catalogue of the list into the spool, read whole; see catalog_spool.cpp.
    int PreloadInSpool();
    // Reads the folder's "catalogs.lst" over the list; 0 (the list kept) when the file is
    // missing, not a list of 128-byte items or shorter than its count says.
    int LoadFromFolder(const char* folder);
    // Writes the list as the folder's "catalogs.lst".
    int Save(const char* folder) const;
    // The rank of the first record of that file name (case ignored), -1 when none.
    int FindFile(const char* fileName) const;
    // The title of the last record of that file name into the buffer, else the file name
    // itself; returns the number of records.
    int GetTitle(const char* fileName, char* buffer, int size) const;
    // Lets the user choose among the catalogues that hold a code: the chosen rank, or -1.
    int ChooseCatalog(int topic, int subtype, const char* code, int initial, HWND parent) const;
};
#pragma pack(pop)

static_assert(sizeof(CATINFO) == 128);
static_assert(sizeof(LSCATINFO) == 20);

// The process-wide list, created empty at start and destroyed at the end.
LSCATINFO* CATINFO_UseGlobalList();
void CATINFO_Startup();
void CATINFO_Shutdown();

// The process-wide list.
LSCATINFO* LSCATINFO_Use();

constexpr const char* kCatalogListFileName = "catalogs.lst";
constexpr int kCatalogListHeaderSize = 20;

// The pack of a folder: for each of its files, an 80-byte name (cut to 79 characters), the
// int32 length (-1: the file would not open), its three file times, 40 zero bytes, then the
// bytes. 1 on success; 0 when the folder cannot be listed, the pack cannot be created or a
// write fails. A pack written into the folder it packs leaves itself out.
constexpr int kPackHeaderSize = 148;
constexpr int kPackNameSize = 80;
ORVEX_EXPORT int PACK_Build(const char* packPath, const char* folder);
