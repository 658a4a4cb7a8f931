// Translation of windows and menus through the engine dictionary, and the language combo.
#pragma once

#include "platform/user/user_types.h"

// Translates a window's text, the texts of all its descendants and, for a window with any of
// the overlapped-window style bits, its menu.
void DTW1(HWND window);
// A window's text is translated unless its class is ComboBox, Edit, TBSpread or begins with
// SSw, or the text is empty; 1 when a line was found and the text replaced.
int DICO_TranslateWindowText(HWND window);
// Every item but separators gets its translated text (at most 255 characters), keeping its
// identifier and state; sub-menus likewise.
void DICO_TranslateMenu(HMENU menu);
// Adds the code of every language from rank 1 to a combo box and selects the current one;
// returns the number of codes added.
int DSC1(HWND combo);
