// Photo textures of the 3D store's parts (being built).
#include "engine/view/phototexture.h"
#include "engine/view/scene2d.h"

// The void calls here leave parts and texture records as they are.
void SCENE2D::UpdatePhotoTextures() {}
void SCENE2D::SetPartPhotoTexture(int, const char*) {}
int SCENE2D::SharePhotoTexture(int, int) { return 0; }
void SCENE2D::AssignPhotoTexture(int, int) {}
int SCENE2D::HasChangedParts() const { return 0; }
void SCENE2D::ReleasePartsTextures(int, int) {}
void SCENE2D::ReleaseEntries3DTextures(int, int) {}
void SCENE2D::ReleasePhotoTextureImages() {}
// Returns 1 without adding to texCoords, just as WritePhotoTextureFiles returns 1 without using
// the path it is given.
int SCENE2D::BuildTextureCoordinates() { return 1; }
int SCENE2D::WritePhotoTextureFiles(const char*) { return 1; }
