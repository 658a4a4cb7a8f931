// Plan entries from catalogue blocks: the builders themselves are members of SCENE2D
// (scene2d.h); this header holds the engine-wide nesting state they share.
//
// Block calls of catalogue drawings may call one another without end (a drawing that calls
// itself, directly or through others). The builders count how deep the calls of one build
// nest; a call that would nest deeper than the limit is cut off, "Loop in 2D call" is shown
// once for the build in a message box without caption or owner window, and the rest of that
// build makes no further nested call, so that a drawing calling itself several times cannot
// multiply its calls without end.
#pragma once

// How deep block calls may nest: the outermost build is depth 0.
constexpr int kMaxBlockCallNesting = 64;

// The nesting depth of the build running now; -1 between builds.
int SCENE2D_GetBlockNestingDepth();
// Back to no build running (for tests).
void SCENE2D_ResetBlockNesting();
