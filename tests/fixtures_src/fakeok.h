// What the recording photo renderer library saw, read back by the tests through its extra
// exports (FAKE_GetRecord, FAKE_Reset, FAKE_SetAnswers,
// FAKE_WaitForStop, FAKE_IsRendering).
#pragma once

#include <cstdint>

struct FAKEOKRECORD {
    char calls[64];          // one letter per entry point called, in order: S set reader,
                             // N reader forgotten, B build, R render, T stop, E escape
    int32_t readerVersion;   // of the last table handed over, 0 none
    int32_t viewAtBuild;     // ReadView's answer during the build
    int32_t triangles;       // the triangles the build read
    int32_t textures;        // the texture records the build read
    int32_t filesNamed;      // of them, records naming a file
    int32_t filesFound;      // of those, files that existed when the build read them
    uint32_t flagsAtRender;  // ReadView's render flags during the render
    int32_t width, height;   // of the last render
    uint64_t dc1, dc2;       // of the last render
    int32_t stops, escapes;
    // Bytes ReadView wrote past a first-version view (PHOTOVIEW1) during the build: a library
    // built to that table has no room for them.
    int32_t viewBytesPastVersion1;
};

typedef int (*FAKEGETRECORDPROC)(FAKEOKRECORD* out);
typedef void (*FAKERESETPROC)();
// On: PHOTO_RenderScene waits (boundedly) for PHOTO_StopImage and answers 0 when stopped.
typedef void (*FAKEWAITFORSTOPPROC)(int on);
// 1 while such a render waits.
typedef int (*FAKEISRENDERINGPROC)();
// The answers of the next calls: PHOTO_SetReader, PHOTO_BuildScene, PHOTO_RenderScene.
typedef void (*FAKESETANSWERSPROC)(int setReader, int build, int render);
// A library built to one table version only: PHOTO_SetReader refuses a table of another
// (kPhotoUnknownScene); 0 takes any.
typedef void (*FAKEACCEPTONLYVERSIONPROC)(int version);
