// The texture services of the interactive 3D renderer, as the decor bitmaps and photo
// textures use them. A texture is a checked handle, never an address. Without a renderer
// device every call does nothing and answers 0 ("no texture").
#pragma once

#include <cstdint>

// 1 while a renderer device exists.
int DIRECT3D_IsDeviceCreated();
// A texture from an image file in memory (a TGA block); its handle, 0 when none is made.
uint32_t DIRECT3D_CreateTextureFromMemory(const uint8_t* image, int size);
// Releases the texture the handle names and sets the handle to 0.
void DIRECT3D_ReleasePointer(uint32_t* texture, int one);

struct SCENE;
// Renders the scene into an image file through the 3D renderer; non-zero when written, 0
// without a renderer device.
int DIRECT3D_DrawSceneInFile(SCENE* scene, int width, int height, int flag, const char* file);
