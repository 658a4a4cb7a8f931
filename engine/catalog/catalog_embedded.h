// Files embedded in a catalogue (descriptions in list 69, bytes in list 71) and the texture
// rendering materials that name them.
#pragma once

#include "engine/base/material.h"
#include "engine/catalog/catalog.h"
#include "platform/kernel/types.h"

#pragma pack(push, 1)

// An item of list 69.
struct FILEDESC {
    char name[80];
    FILETIME written;
    uint8_t details[168]; // filled from the file by the description reader
};

#pragma pack(pop)

static_assert(sizeof(FILEDESC) == 256);

// Catalogues older than this never extract their embedded files.
constexpr int kEmbeddedFilesVersion = 29;

// The folder under "temp" that holds one catalogue's extracted files (8 hexadecimal digits of
// its identity and embedded content), into out (9 bytes at least).
void CATALOG_GetExtractFolderName(const CATALOG* catalogue, char* out);
