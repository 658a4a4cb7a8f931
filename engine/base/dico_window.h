// Translation of windows and menus through the engine dictionary: a dialog's texts are
// written in French in its template and shown in the user's language.
#pragma once

#include "platform/kernel/types.h"

// Translates a window: its own text, the texts of all its child windows and, when its style
// has any of the overlapped-window bits (caption, system menu, sizing border, minimise or
// maximise box), its menu.
void DTW1(HWND window);
// A window's text is translated when its class is not ComboBox, Edit, TBSpread nor one whose
// name begins with SSw, and its text is not empty; the translation replaces the text only
// when the dictionary has a line for it.
void DICO_TranslateWindowText(HWND window);
// Each item but separators gets its translated text (by position, at most 255 characters, its
// identifier kept); sub-menus are translated the same way.
void DICO_TranslateMenu(uint32_t menu);
