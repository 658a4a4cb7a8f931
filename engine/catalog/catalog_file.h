// The .cat file: the record's image (6,146 bytes), then the items of lists 0 to the last
// extensible one, the geometry sets' lists, the price lists of lists 24, 32 and 21, and the
// catalogue dictionary. The full reader upgrades older versions to 43; the on-demand reader
// keeps the file open and reads items from it when asked.
#pragma once

#include "engine/base/api.h"
#include "engine/catalog/catalog.h"

// Header check codes (besides 0 valid): the engine's newer-version error for files made by a
// later format or version.
constexpr int CATHDR_OPEN = 1;   // the file cannot be opened
constexpr int CATHDR_SHORT = 2;  // fewer than 1,618 bytes
constexpr int CATHDR_FORMAT = 3; // wrong magic or format below 4
constexpr int CATHDR_DATA = 2002;
constexpr int CATHDR_NEWER = 2013;

// The resource string of a header code (0 for 0).
int CATALOG_HeaderErrorString(int code);

// Writes the catalogue to path and destroys it only when the write succeeded; the write's
// result (1 success).
ORVEX_EXPORT int D2002(CATALOG* catalogue, const char* path);
// Reads a catalogue file whole into the record: 1; 0 when the header buffer cannot be had, or
// on a read or format failure (a box for a bad header); -1 when the file cannot be opened.
ORVEX_EXPORT int D2003(CATALOG* catalogue, const char* path);

// The flat-form snapshot around a save: seven lists of the finish tables kept while the
// catalogue is put in its stored form, and given back afterwards.
struct CATALOGSAVESNAPSHOT {
    VLIST modelTypes;       // 25/26
    LIST modelFinishTypes;  // 29
    VLIST modelChoiceRanks; // 30/31
    LIST modelChoices;      // 32
    VLIST familyTypes;      // 45/46
    LIST blockFinishTypes;  // 18
    VLIST blockChoiceRanks; // 19/20
    int active = 0;
    int defaultEntries = 0;
    CATALOG* catalogue = nullptr;

    void Take(CATALOG* catalogue);
    void Release();
};
