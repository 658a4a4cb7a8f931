// List and combo boxes through one flat set of calls: each call first asks whether the window
// is a combo box (class "ComboBox") and sends the CB_ or LB_ form of the same message, so the
// dialogs fill, read and search both kinds alike. The fillers build the entries from resource
// strings, LIST and VLIST items and runs of coded strings.
//
// Entry texts of the coded forms:
//   code first   "12,Nom": the number before the first comma is the item data;
//   text first   "Nom,12": the shown text (at most 63 characters), a comma, the number;
//   tabbed       "Nom\t12": the number after the last TAB is the entry's value.
#pragma once

#include "platform/kernel/types.h"
#include "platform/user/user_types.h"

#include <cstdint>

struct LIST;
struct VLIST;
struct LSSTRITEM;
struct SPEN;
struct SBRUSH;

// ---- Basic operations (an index of -1 means the current selection where said) ----------

// 1 when the window is a combo box, else 0 (every other window is treated as a list box).
int LC24(HWND control);
// Entry count (negative on error).
int LC26(HWND control);
// Current selection (-1 when none) / selects an entry (-1: none); the SETCURSEL result.
int LC6(HWND control);
int LC5(HWND control, int index);
// Empties the control.
int LC27(HWND control);
// Redrawing off when off is set, on otherwise.
void LC27B(HWND control, int off);

// Appends a text at the end (no sorting) and selects it when asked; its index or < 0.
int LC1(HWND control, const char* text, int select);
// LC1 of the translated resource string of a module (0: the engine), 79 characters at most.
int LC28(HWND control, int stringId, HMODULE module, int select);
// Inserts a text at an index (-1: at the end).
int LC2(HWND control, const char* text, int index, int select);
// LC1 / LC2 that also set the new entry's item data.
int LC34(HWND control, const char* text, int32_t data, int select);
int LC2D(HWND control, const char* text, int32_t data, int index, int select);
// Replaces the text of an entry (index or -1); the item data is not carried over. Single
// selection: the new entry is selected when asked, else the previous selection stays (the new
// entry is selected when there was none). Multi-selection list boxes keep the entry's
// selection state. The new index, or < 0.
int LC3(HWND control, const char* text, int index, int selectNew);
// Deletes an entry and, when asked, selects the entry now at that index; the count left or < 0.
int LC4(HWND control, int index, int select);

// Item data of an entry (index or -1): set (< 0 on error) / get (-1 on error).
int LC31(HWND control, int index, int32_t data);
int32_t LC32(HWND control, int index);
// Item data of the selection, -1 when none.
int32_t LC27G(HWND control);
// Selects the first entry whose item data equals data (no selection when none); its index.
int LC35(HWND control, int32_t data);

// Finds an entry from the current selection on, by prefix or exactly (case ignored); when
// asked, found and not already selected, selects it and notifies the parent (LC7). The index
// or a negative value.
int LC25(HWND control, const char* text, int select, int exact);
// Text of an entry (index or -1 for the selection; for a combo box -1 gives its edit text)
// into buffer (size bytes), cut when longer; its length, or a negative value.
int LC30(HWND control, int index, char* buffer, int size);

// WM_COMMAND to the parent: (control id, notification 1, control) as a selection change.
void LC7(HWND control);
// WM_COMMAND to the parent: (control id, notification 1) with the 16-bit value as lParam.
void LC29(HWND control, int value);

// Next selected entry of a multi-selection list box from start on, else -1.
int LC16(HWND list, int start);
// Entry under a client point (item height and top index); -1 outside the client area or past
// the last entry.
int LC27C(HWND list, const POINT* client);
// Selects the entry at the rank where list->FindItem(key, keyOffset, keySize) finds the key,
// less 1 when minusOne is set and it was found; the index selected.
int LC27H(HWND control, const void* key, const LIST* list, int keyOffset, int keySize,
          int minusOne);

// The number after the last TAB of the selected entry (the selection index when the text has
// no TAB; -1 without selection) / of an entry (-1 for a negative index) / selects the first
// entry whose number equals value (its index, -1 when none).
int32_t LC18(HWND control);
int32_t LC19(HWND control, int index);
int LC22(HWND control, int32_t value);
// Cuts every entry's text at its last "." (entries without one stay as they are); item data
// and selection are kept.
void LC8(HWND control);

// ---- Fillers ------------------------------------------------------------------------------
// Unless said otherwise each empties the control, switches redrawing off while filling,
// inserts first the translated resource string firstTextId when that id is not 0, then
// selects the given index (-1: none). Each returns the entry count.

// n texts at base + offset + i * stride (119 characters at most); with a second base each entry
// is the text, two blanks and the text at secondBase + offset + i * stride.
int LC10(HWND control, int offset, int n, int stride, const void* base, const void* secondBase,
         int select, int firstTextId);
// LC10 from start without a second column.
int LC9(HWND control, const void* start, int n, int stride, int select, int firstTextId);
// The items of a LIST read as texts from their first byte / from a field offset / two fields
// (text, two blanks, second text). Texts never run past their item.
int LC11(HWND control, const LIST* list, int select, int firstTextId);
int LC37(HWND control, const LIST* list, int fieldOffset, int select, int firstTextId);
int LC12(HWND control, const LIST* list, int fieldOffset, int secondOffset, int select,
         int firstTextId);
// The items of the given ranks in the given order (from their first byte / from one field, with
// a second field when secondOffset is not -1); the item data of each entry is its rank. Ranks
// past the list are skipped.
int LC13(HWND control, const LIST* list, const uint16_t* ranks, int n, int select, int firstTextId);
int LC14(HWND control, const LIST* list, const uint16_t* ranks, int n, int fieldOffset,
         int secondOffset, int select, int firstTextId);
// The texts of one cluster of a VLIST: each item read as a text (items of one byte: the
// cluster's NUL-separated texts); nothing added when the cluster does not exist.
int LC15(HWND control, const VLIST* list, int cluster, int16_t select, int firstTextId);
// The names of an INI name list; selects the last item whose number equals number (one entry
// further down after a first text entry); when none does, the first text entry when there is
// one, else nothing.
int LC33(HWND control, const LSSTRITEM* list, int number, int firstTextId);
// n consecutive translated resource strings of a module (79 characters); the first text entry
// from the module, else from the engine.
int LC21(HWND control, HMODULE module, int firstId, uint16_t n, uint16_t select, int firstTextId);
// Code-first strings added with ADDSTRING (sorted controls sort them), item data = the code;
// strings without a comma are skipped. Does not empty the control.
int LISTCTRL_FillByRCodedList(HWND control, HMODULE module, int firstId, int n, int select);
// Text-first strings appended with their code as item data; strings without a comma skipped.
int LC27D(HWND control, HMODULE module, int firstId, int n, int select);

// The fixed runs: "sur"/"sous" (LC20), "haut"/"bas" appended without emptying (LC17) - both
// leave redrawing on; "Aucun" ... "Tous" (LC38, entry 0 selected); "Aucun", "Gauche", "Droit"
// (LC39, entry 0); the five quality levels (LC40, entry 2).
int LC20(HWND control, int select);
int LC17(HWND control, int select);
int LC38(HWND control);
int LC39(HWND control);
int LC40(HWND control);

// ---- Line kinds and colours of the pen and brush pickers --------------------------------
// The pickers (DLGN36 / DLGN35) edit a pen and a brush through a list of line kinds (strings
// 510-518) and lists of colour entries (strings 530-545, "BBGGRR@name": six hex digits of a
// COLORREF, "@", the name), the brush list starting with "Aucune".

// Line code of a pen: solid -> width / 10 (at most 5), dashed (1) -> 7, dotted (2) -> 8,
// null (5) -> 6, any other style -> 0.
int LISTCTRL_LineCodeFromPen(uint16_t style, int16_t width);
// Style and width of a line code: 0 solid 0, 1-5 solid of code x 10, 6 null, 7 dashed,
// 8 dotted (widths 0); other codes give solid 0.
void LISTCTRL_PenFromLineCode(int code, uint16_t* style, int16_t* width);
// Fills the line kinds and selects lineCode; the entry count.
int LISTCTRL_FillLineKinds(HWND control, int lineCode);
// Fills the colour entries ("Aucune" first with withNone), nothing selected; the entry count.
int LISTCTRL_FillColors(HWND control, int withNone);
// Maps each of red, green and blue to 0 (below 64), 128 (below 160), 255 (above 215) or 192
// and selects the first entry beginning with that colour's "%6.6lX" text, notifying the
// parent; the selection stays as it was when none does. The index selected, or -1.
int LISTCTRL_SelectColor(HWND control, COLORREF color);
// The colour of the selected entry (entry 0 when none is selected): the hex text before its
// last "@"; 0 and *isColor 0 when the entry has no "@" ("Aucune").
COLORREF LISTCTRL_GetSelectedColor(HWND control, int* isColor);

// ---- The pen and brush pickers ----------------------------------------------------------
// The items of a dialog that edit a pen and a brush: a line-kind list (lineId, 0: none), a pen
// colour list and a brush colour list ("Aucune" first; brushColourId 0: none).

// Shows the records given (either may be null): the pen's line kind and colour, the brush's
// colour ("Aucune" for a hollow brush). Colours are selected as LISTCTRL_SelectColor does.
void DLGN36(HWND dialog, int lineId, int penColourId, int brushColourId, const SPEN* pen,
            const SBRUSH* brush);
// Reads them back (either record may be null): the pen from its line kind and colour (second
// width 0); the brush hollow for "Aucune" or no selection, else solid in the chosen colour, or,
// without a brush list, solid in the pen's colour when a pen was read.
void DLGN35(HWND dialog, int lineId, int penColourId, int brushColourId, SPEN* pen, SBRUSH* brush);
