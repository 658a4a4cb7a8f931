// The text clipboard of the engine.
#pragma once

#include "platform/kernel/types.h"

// When the text is given and the clipboard opens: empties it and puts a copy of the text (with
// its NUL) as CF_TEXT, in a new movable block that the clipboard owns.
void CBST1(HWND owner, const char* text);
// Copies the CF_TEXT data (its whole block) into a new fixed block (MM0; the caller frees it
// with MM1): 1 when a text was taken; 0 when the clipboard can't be opened, holds no text or
// memory runs out (*out is then null).
int CBGT1(HWND owner, void** out);
