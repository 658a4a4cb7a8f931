// The page layout (SCENE::DrawPage, in scene.h). The texts of a printed page's title block are
// keyword expressions: the keyword engine, a layer above the views, expands them through this
// hook, which it installs at the engine's start.
#pragma once

struct SCENE;
struct LSCHAR;

// Expands the keywords of a text for the scene into out (its lines): 0 when it cannot.
using PageTextExpander = int (*)(SCENE* scene, const char* text, LSCHAR* out);
// Installs the expander (null: none; a title block's cells then stay empty).
void SetPageTextExpander(PageTextExpander expander);
