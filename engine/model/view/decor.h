// Records of the decor drawn on faces: the 2D decor block a face receives, the call of a 3D
// block that a decor makes (a handle on a door front), and the decor bitmaps that flat decor
// mode shares between equal faces.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;

#pragma pack(push, 1)

// Which 2D block a face receives, as the 2D builder takes it: geometry set and drawing, the
// caller's list of sets for calls repeated per set, the handle records chosen by the finishes
// and the intensity offset handed down.
struct DECORBLOCK2D {
    int set;
    int drawing;
    const int32_t* sets;
    int setCount;
    const LIST* handles;
    int8_t intensityOffset;
};

// The point data the 2D builder keeps for a decor call (primitive type 21): 64 bytes, copied
// as they are into the 3D point list when the decor is laid on a face.
struct DECORCALL {
    uint32_t width;        // L of the called block
    uint32_t depth;        // P of the called block
    int32_t x;             // call point along the first side
    int32_t y;             // call point along the second side
    double turn;           // within the face plane, radians
    double scale;          // handed to the 3D builder
    int16_t drawing;       // 3D drawing rank of the called block
    int16_t texture;       // texture rank
    uint32_t buildFlags;   // 3D build flags
    uint8_t colourClass;   //
    int8_t intensity;      // intensity offset
    uint8_t unused[6];     //
    int16_t textures[8];   // texture ranks for finish classes 27 to 34
};

// One decor bitmap of a 3D store's decor list.
struct DECORBITMAP {
    int32_t owner;       // a part that uses it: its entry is drawn to make the bitmap
    int32_t width;       // first side of the frame, scene units (rounded)
    int32_t height;      // second side
    int32_t pixelWidth;  // round(width x store scale x resolution), at most kDecorBitmapMaxSide
    int32_t pixelHeight; //
    int16_t references;  // parts using it
    int16_t files;       // kDecorFile* written
    uint32_t texture;    // checked renderer texture handle, 0 none
};

#pragma pack(pop)

static_assert(sizeof(DECORBLOCK2D) <= 64);
static_assert(sizeof(DECORCALL) == 64);
static_assert(sizeof(DECORBITMAP) == 28);

// Files written for a decor bitmap.
constexpr int16_t kDecorFileColour = 0x1000;
constexpr int16_t kDecorFileR = 0x200;
constexpr int16_t kDecorFileS = 0x400;
// A scene file may hold any resolution: a bitmap side is capped whatever it asks.
constexpr int32_t kDecorBitmapMaxSide = 4096;
// Part flags of the decor.
constexpr int32_t kPartDecorFirst = 0x00020000;    // the decor primitive is the drawing's first
constexpr int32_t kPartNoShadowReceived = 0x00200000;
constexpr int32_t kPartNoShadowCast = 0x00400000;  // drawing option 0x10
constexpr int32_t kPartDecorFileWritten = 0x02000000;
constexpr int32_t kPartDecorTexture = 0x04000000;  // its decor bitmap has a texture
