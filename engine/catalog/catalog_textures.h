// The textures table (list 4 with its rendering materials in list 39 and two text clusters in
// VLISTs 40/41 and 42/43): editing, look-ups, the references that follow a texture when it
// moves, goes or is copied from another catalogue, the image file kept inside the catalogue,
// and the pens and brushes that texture slots stand for.
#pragma once

#include "engine/base/material.h"
#include "engine/catalog/catalog.h"

// The eight texture slots of one side of an article with their pens and brushes.
struct FINISHSLOTS {
    int16_t slots[8];
    SPEN pens[8];
    SBRUSH brushes[8];
};

// A texture slot value from this one up is a standard texture of the engine, not a rank.
constexpr int kStandardTextureBase = 0x4000;

// Appends a texture: its 2D material, rendering material (null: the default one) and its two
// text lists; 1 or 0.
ORVEX_EXPORT int D2030(CATALOG* catalogue, const void* material, const void* render,
                       const LIST* texts, const LIST* texts2);
// Inserts a texture at a rank (count: at the end).
ORVEX_EXPORT int D2031(CATALOG* catalogue, const void* material, const void* render,
                       const LIST* texts, const LIST* texts2, int rank);
// Replaces a texture.
ORVEX_EXPORT int D2032(CATALOG* catalogue, const void* material, const void* render,
                       const LIST* texts, const LIST* texts2, int rank);
// Reads a texture; any output may be null.
ORVEX_EXPORT int D2033(const CATALOG* catalogue, void* material, void* render, LIST* texts,
                       LIST* texts2, int rank);
// Removes a texture. With confirm, its first user is named and the user asked; a refusal
// gives 0 and changes nothing.
ORVEX_EXPORT int D2034(CATALOG* catalogue, int rank, int confirm);
// Moves a texture before `target` with its rendering material and texts; with merge, the
// texture that was at the target is replaced by the moved one. 1 only when all four parallel
// lists moved; otherwise nothing changes.
ORVEX_EXPORT int D2035(CATALOG* catalogue, int rank, int target, int merge);
// Copies texture `rank` of another catalogue (read through sourceFile when it is open on
// demand) to `target` (-1: the end). Flags: 1 replace the texture at the target, 2 reuse a
// texture of the same name, 8 one of the same code. The new rank; a standard texture value
// is returned unchanged; -1 on failure.
ORVEX_EXPORT int D2036(CATALOG* catalogue, int target, const CATALOG* source, HFILE sourceFile,
                       int rank, int flags);
// Gives every texture that looks like texture `rank` (same pen and brush bytes, same texts)
// the material's pen and brush, the given rendering material and texts. 0 on the first store
// that fails.
ORVEX_EXPORT int CTT20(CATALOG* catalogue, const void* material, const void* render,
                       const LIST* texts, const LIST* texts2, int rank);
// The first texture whose name, or else code, equals the text without regard to case.
ORVEX_EXPORT int CTT21(const CATALOG* catalogue, const char* name, const char* code, int32_t* rank);

namespace orvex {
// Makes the n-th list move of the next texture moves fail (1 to 4; 0: none). Tests only.
void SetTextureMoveFailureForTests(int n);
// Installs (or, with 0, removes) the catalogue look-ups that brushes and the texture file
// search use: texture ranks by code and the spool's catalogues folder.
void InstallCatalogueTextureLookups(int install);
} // namespace orvex
