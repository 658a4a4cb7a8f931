// What the recording 3D renderer library saw, read back by the tests through its extra
// exports (FAKE_GetRecord, FAKE_Reset, FAKE_SetAnswers, FAKE_SetInputState).
#pragma once

#include <cstdint>

struct FAKED3RECORD {
    char calls[128];        // one letter per entry point called, in order: S set reader,
                            // N reader forgotten, C create device, R release device,
                            // W draw in window, F draw in file, D draw in DIB section,
                            // T texture from file, M texture from memory, P release pointer,
                            // I input state
    int32_t readerVersion;  // of the last table handed over, 0 none
    uint64_t deviceWindow;  // of the last device creation
    // The last drawing.
    int32_t drawingFlags;
    uint32_t renderFlags;   // ReadView's render flags while it drew
    int32_t viewAnswer;     // ReadView's answer
    uint64_t window;        // of a drawing in a window
    int32_t width, height;  // of a drawing in a file
    char file[260];
    uint64_t section;       // of a drawing in a DIB section
    int32_t textureRecords; // ReadTextureHandles' answer
    uint32_t handles[8];    // the first texture handles it wrote
    int32_t overlayAnswer;  // ReadOverlay's answer
    uint32_t overlayColour;
    float overlayWidth;
    int32_t firstPolyline[16]; // x, y pairs of the first polyline delivered
    int32_t firstPolylineCount;
    // Textures.
    int32_t texturesMade;
    int32_t texturesReleased;
    uint32_t lastReleased;   // the handle of the last release
    int32_t lastTextureSize; // of the last texture from memory
    int32_t lastReleaseOne;  // the second argument of the last release
};

typedef int (*FAKED3GETRECORDPROC)(FAKED3RECORD* out);
typedef void (*FAKED3RESETPROC)();
// The answers of the next calls: d3_CreateDevice, d3_DrawInFile, d3_DrawInDibSection,
// di_GetState, texture creation (0: no texture made).
typedef void (*FAKED3SETANSWERSPROC)(int device, int file, int section, int input, int texture);
// The input state di_GetState hands out (272 bytes; null: all zero).
typedef void (*FAKED3SETINPUTSTATEPROC)(const void* state);
