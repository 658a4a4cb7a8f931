// Small ready-made modal dialogs: a whole number or a length ("Dlg_Int", "Dlg_Int2" with a
// label), a decimal value kept in hundredths ("Dlg_Long100"), a multi-line text ("Dlg_Edit"),
// a print scale from a list kept in an INI file ("Dlg_Scale") and the catalogue password
// prompt ("Dlg_Password"). Each runs modally, parented to the active window unless a parent is
// given; a value that fails its check keeps the dialog open with the item warning, and Cancel
// leaves the caller's value as it was.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct LSCHAR;

// A number (unitRank -1) or a length in a measure unit (rank 0..11) within min..max. The
// caption is string captionId of captionModule (0: the engine). 1 when OK stored the value.
int INT_Dlg(int* value, int min, int max, HINSTANCE captionModule, int captionId, int unitRank);
// The same with a caption text and, when label is given, the labelled template "Dlg_Int2";
// without cancelAllowed the Cancel button is hidden and OK centred.
int INT_DlgEx(int* value, int min, int max, const char* caption, const char* label, int unitRank,
              int cancelAllowed);

// A decimal number of units within min..max, stored in hundredths (the edit starts empty).
int LONG100_Dlg(int32_t* hundredths, int32_t min, int32_t max, HINSTANCE captionModule,
                int captionId);

// Edits a text held in a character list (its bytes and a NUL). On OK the list is resized to
// the text and its NUL; when it cannot grow, "Mémoire insuffisante !" is shown and the dialog
// stays open. 1 for OK.
int ED1(LSCHAR* text, const char* caption, HWND parent);

// The print scale: "Ajusté" and the scales of the INI file's section "Scales" (keys Scale1,
// Scale2 ... "name,factor"). OK with "Ajusté" (or nothing selected) empties name; a scale
// stores its name (20 bytes with the NUL) and factor. 1 for OK.
int SCL0(HWND parent, double* factor, char* name, const char* iniFile);
// Writes "Scale<index>" = name "," factor (at most 2 decimals) into section of iniFile; whether
// the write succeeded.
int SCALE_WriteEntry(const double* factor, const char* name, int index, const char* section,
                     const char* iniFile);

// The catalogue password prompt. *granted is 0 from the start; it becomes 1 only when a
// non-empty text equal to the stored password (case ignored) was entered. An empty entry
// closes with IDOK and granted 0, so callers test the granted flag, never IDOK alone; a wrong
// text beeps, empties the field and keeps the dialog open. Returns the dialog's end code.
int PASSWORD_Dlg(const char* storedPassword, const char* caption, int* granted);
