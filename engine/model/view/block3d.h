// 3D entries from catalogue blocks: the builders are free functions taking the store
// (block3d_build.h, block3d_path.h); this header holds their build flags, the placement record they
// read and the call depth that the block builder and the path builder share.
//
// Block calls of catalogue 3D drawings may call one another without end (a drawing that calls
// itself, directly or through others). The two builders count how deep their calls nest; a
// call that would nest deeper than the limit builds nothing and answers 1, so that the caller
// goes on with what was made; "Loop in 3D call" is shown once per build in a message box
// without caption or owner window, and the rest of that build makes no further nested call.
#pragma once

#include <cstdint>

// Build flags handed to the builders and, transformed, to every called block.
constexpr uint32_t kBuildSkipA04 = 0x0002;     // skip primitives whose option byte A has 0x04
constexpr uint32_t kBuildSkipA02 = 0x0004;     // ... 0x02
constexpr uint32_t kBuildSkipA01 = 0x0008;     // ... 0x01
constexpr uint32_t kBuildMirrorX = 0x0010;
constexpr uint32_t kBuildMirrorY = 0x0020;
constexpr uint32_t kBuildMirrorZ = 0x0040;
constexpr uint32_t kBuildLinear = 0x0100;      // laid along a path
constexpr uint32_t kBuildPlane = 0x0200;       // path plane modes
constexpr uint32_t kBuildPlaneKeep = 0x0400;
constexpr uint32_t kBuildPlaneOnly = 0x0800;
constexpr uint32_t kBuildPathModes = 0x0e00;
constexpr uint32_t kBuildNoCut = 0x0700;       // any: no cut by the outline at the top level
constexpr uint32_t kBuildOpenEnds = 0x8000;
constexpr uint32_t kBuildSkipB08 = 0x10000;    // skip primitives whose option byte B has 0x08
constexpr uint32_t kBuildSkipB04 = 0x20000;    // ... 0x04
constexpr uint32_t kBuildTextured = 0x40000;
constexpr uint32_t kBuildPrimitiveIndex = 0x200000; // new parts keep their primitive index

// How deep 3D block calls may nest: the outermost build is depth 0.
constexpr int kMaxBlock3DNesting = 64;

// The call depth of the 3D build running now; -1 between builds.
int SCENE2D_GetBlock3DDepth();
// Back to no build running (for tests).
void SCENE2D_ResetBlock3DDepth();
// Raises the call depth on entering a builder; false, the depth unchanged, when the call
// would nest deeper than the limit ("Loop in 3D call" is shown once per outermost build).
bool SCENE2D_EnterBlock3D();
// Lowers it on leaving a builder that entered.
void SCENE2D_LeaveBlock3D();

// The scale a block is built at: a scale of 1e-9 or less (zero, negative, not a number) is no
// scale at all (null), so that a damaged scale neither collapses a block nor mirrors it. Every
// builder of catalogue drawings reads its caller's scale through this.
inline const double* UsableBlockScale(const double* scale) {
    return scale && *scale > 1e-9 ? scale : nullptr;
}

// Build flags from the 16-bit option word of a block placement record.
uint32_t DRAWFLAGS_FromCallOptions(uint16_t options);

// The 67-byte block placement record (catalogue block DXF export, block preview).
constexpr int kBlockPlacementSize = 67;
constexpr int kPlacementDrawing = 4;  // int16 3D drawing rank
constexpr int kPlacementPosition = 6; // POINT3D
constexpr int kPlacementSize = 20;    // POINT3D
constexpr int kPlacementAngles = 34;  // three doubles
constexpr int kPlacementColour = 60;  // colour class
constexpr int kPlacementTexture = 61; // int16 texture rank
constexpr int kPlacementDecor = 63;   // int32 decor index, -1 none

// The fields of a catalogue 3D drawing record (list 34, 64 bytes) that the views read, int16
// each: the drawing's sizes (its height is how far a called block stands out) and the angles
// an image of it is seen from.
constexpr int k3DDrawingWidth = 25;
constexpr int k3DDrawingDepth = 27;
constexpr int k3DDrawingHeight = 29;
constexpr int k3DDrawingViewHorizontal = 33; // degrees
constexpr int k3DDrawingViewVertical = 35;   // degrees
constexpr int k3DDrawingFieldAngle = 42;     // degrees
