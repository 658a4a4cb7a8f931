// The page layout (orvex::DrawPage). The texts of a printed page's title block are
// keyword expressions: the keyword engine, a layer above the views, expands them through this
// hook, which it installs at the engine's start.
#pragma once

#include "platform/kernel/types.h"

struct SCENE;
struct LSCHAR;
struct RECT;

// Expands the keywords of a text for the scene into out (its lines): 0 when it cannot.
using PageTextExpander = int (*)(SCENE* scene, const char* text, LSCHAR* out);
// Installs the expander (null: none; a title block's cells then stay empty).
void SetPageTextExpander(PageTextExpander expander);

namespace orvex {

// The page frame and title block; 1, or 0 when the work buffer cannot be had.
int DrawPage(SCENE* scene, HDC dc, const RECT* area, const RECT* margins, int penWidth,
             const char* iniFile, const char* section, const char* ignored, const char* text1,
             const char* text2, const char* text3, int drawCells, int drawFrame);

} // namespace orvex
