// Drawing the scene (SCENE's methods, in scene.h), and the store draw flags of a draw mode
// computed from the display flags of a given view, for callers that need one view's flags
// whatever view is current (the photo build reads the perspective view's while the plan may be
// shown).
#pragma once

#include <cstdint>

#include "engine/draw/texquad.h"
#include "platform/kernel/types.h"

struct SCENE;
struct RECT2D;
struct SBRUSH;
struct SPEN;

// What orvex::GetViewDrawFlags gives, with the display flags of view v (0 plan, 1 elevation,
// 2 perspective; any other value reads the plan's).
uint32_t SCENE_GetDrawFlagsOfView(const SCENE& scene, int view, int mode, uint32_t callerFlags);

namespace orvex {

// 0 plan, 1 or 2 elevation, 3 or 4 perspective (the full form of each with the scene state
// bit 0x10000); draw modes 5 to 9 read back as 4.
int GetDrawMode(const SCENE* scene);
// Draws the current view (draw mode -1: the current one); 0 when drawn, non-zero when a
// step failed or was cancelled.
int Draw(SCENE* scene, HDC dc, HDC second, int drawMode, const RECT2D* clip, uint32_t drawFlags,
         TexQuadAbortProc cancel);
// -1 sets the current mode again.
void SetDrawMode(SCENE* scene, int drawMode);
uint32_t GetViewDrawFlags(const SCENE* scene, int drawMode, uint32_t callerFlags);
// 0 when the store is up to date or nothing was needed, 1 when a step failed or was
// cancelled.
int PrepareViewStore(SCENE* scene, int which, HWND projectionWindow, uint32_t flags, HWND window,
                     TexQuadAbortProc cancel);
int DrawViewStore(SCENE* scene, int which, HDC dc, HDC second, const RECT2D* clip,
                  const COLORREF* background, int minPenWidth, const SPEN* pen, const SBRUSH* brush,
                  uint32_t flags, int shadowPercent, int outlineDarken, HWND window,
                  TexQuadAbortProc cancel);
// 1 when done, 0 when cancelled.
int UpdateDecorList(SCENE* scene, HWND window, TexQuadAbortProc cancel);
int BuildRealistView(SCENE* scene, HWND window, TexQuadAbortProc cancel, int* done);
COLORREF GetBackgroundColor(const SCENE* scene, int drawMode);

} // namespace orvex
