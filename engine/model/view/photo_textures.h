// The store's operations: photo textures (engine/model/view/photo_textures.cpp).
#pragma once

#include <cstdint>

struct SCENE2D;

namespace orvex {

// Photo textures: for the photo and 3D renderers each part with
// renderer vertices gets a shared, reference-counted PHOTOTEXTURE (colour, texture image,
// lighting coefficients) and texture coordinates for its vertices.
// Every part marked 0x8000000 of every object gets its photo texture, shared with an equal
// earlier part of its entry when there is one; the mark is consumed.
void UpdatePhotoTextures(SCENE2D* store);
// The part's own photo texture from its face primitive and the object's catalogue.
void SetPartPhotoTexture(SCENE2D* store, int part, const char* catalogName);
// 1 when an earlier part of the 3D entry that draws the same gave part its photo texture.
int SharePhotoTexture(SCENE2D* store, int rank, int part);
// The part takes photo texture `texture` (the record's count grows by one).
void AssignPhotoTexture(SCENE2D* store, int part, int texture);
// The part's photo texture given back; a record nobody uses is freed for reuse.
void ReleasePartPhotoTexture(SCENE2D* store, int part);
// 1 when any part is marked 0x8000000 (added or changed).
int HasChangedParts(const SCENE2D* store);
// Decor bitmaps and photo textures of n parts, or of all parts of n 3D entries, given back.
void ReleasePartsTextures(SCENE2D* store, int first, int n);
void ReleaseEntries3DTextures(SCENE2D* store, int first, int n);
// The renderer textures of every photo texture record released.
void ReleasePhotoTextureImages(SCENE2D* store);
// The texture coordinate list rebuilt for the current renderer vertices; 1.
int BuildTextureCoordinates(SCENE2D* store);
// The texture images of the photo textures written into the folder: "TEX%d.tga", and the
// decor bitmaps' files; 1.
int WritePhotoTextureFiles(SCENE2D* store, const char* folder);

} // namespace orvex
