// The texture folder, texture colour codes, the search for texture picture files, and the
// cache entry that keeps one loaded texture picture current.
#pragma once

#include "engine/base/material.h"
#include "platform/kernel/types.h"

#include <cstdint>

// A loaded texture picture and the description it was loaded for.
struct TEXTURECACHE {
    TEXTUREDESC desc;
    HGLOBAL dib; // packed DIB owned by the entry, 0 when none
    int16_t width;
    int16_t height;
};

// Sets the texture folder (null or "": "textures" beside the engine); 0 when it is already
// the current one, else the result of creating the folder.
int TXSCP1(const char* folder);
// The texture folder, set to its default on first use.
const char* TXUCP1();

// "%03d%03d%03d" of red, green and blue.
void TEXTURE_ColorToCode(COLORREF color, char* out);
// Characters 1-3 red, 4-6 green, 7-9 blue; an empty text leaves the colour unchanged.
void TEXTURE_CodeToColor(int32_t* color, const char* text);

// Where a picture name comes from. Names from catalogues and materials are relative (no
// drive, no root, no ".." component) and only looked for in the texture folders; an
// absolute name is taken only from the local settings.
constexpr int kTextureNameFromCatalog = 0;
constexpr int kTextureNameFromSettings = 1;
// The first existing file among: the name itself (absolute, settings only), the catalogues
// folder, the texture folder, its "temp" sub-folder and "My Pictures", each joined with the
// name; copied into out (MAX_PATH bytes). 1 when found, 0 (out empty) else.
int TEXTURE_FindFile(const char* name, char* out, int origin = kTextureNameFromCatalog);
// Reloads the entry's picture when it has none or the name differs, then takes the whole
// description. 0 when the picture cannot be found or loaded (the entry then holds none).
int TEXTURE_UpdateCache(TEXTURECACHE* entry, const TEXTUREDESC* desc);
// Frees the entry's picture.
void TEXTURE_FreeCache(TEXTURECACHE* entry);

namespace orvex {

// The catalogues folder of the catalogue spool, which installs it (null: none).
using CatalogFolderProvider = const char* (*)();
void SetCatalogFolderProvider(CatalogFolderProvider provider);
// Forgets the texture folder and the cached "My Pictures" folder (tests).
void ResetTextureFolders();

} // namespace orvex
