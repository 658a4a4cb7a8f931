// An image file of one object of a scene drawn alone, as client programs ask for it: the object
// is copied into a scratch child scene, so that the scene itself is left as it was.
#pragma once

struct SCENE;

// The 3D store of a scratch scene lit as catalogue images are: from the front left and above,
// intensity 80, ambient light 30.
void VIEW_SetCatalogueImageLight(SCENE* scratch);

// Writes an image of the object of rank `rank` of the scene, put at the origin without angles,
// opened or closed, in view mode `viewMode` (0 plan), XRes x YRes, on the background colour of
// the text "red,green,blue" (white when it holds fewer than three numbers), transparent or not,
// with a JPEG quality and an anti-aliasing factor. 1 when the image was written; 0 for a rank
// out of range, scratch memory refused or an export that failed.
int VIEW_ExportSceneObjectImage(SCENE* scene, int rank, int opened, int viewMode, const char* file,
                                int width, int height, const char* background, int transparent,
                                int quality, int factor);
