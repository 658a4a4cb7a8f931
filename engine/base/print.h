// Printing: the one printer the engine has chosen for the whole process (kept as a DEVMODE and
// a DEVNAMES block), stored in an INI file as "device|orientation", the printer device
// contexts, and two print loops with a modeless cancel dialog ("Dlg_Abort"): one that asks a
// callback to draw each page, one that prints a plain text with a page footer.
//
// The print loops give 1 when every page was printed. A job that fails gives 0 after the
// error boxes; a job cancelled (by the user in the cancel dialog or by the page callback) is
// aborted and gives 0 too, with last error ERROR_CANCELLED and no box, so that callers never
// take a cancelled job for a printed one.
#pragma once

#include "platform/kernel/types.h"

// Draws page `page` (from 0) on dc; returns 0 to cancel the job.
using PRINTPAGEPROC = int (*)(HWND owner, HDC dc, int reserved, int page);

int PRINTER_SaveAppDefault(const char* iniFile, const char* section, const char* key);
int PRINTER_LoadAppDefault(const char* iniFile, const char* section, const char* key);
int PRN0(HWND owner);
HDC PRN2();
HDC PRN21();
int PRN5(HDC dc, HWND owner, PRINTPAGEPROC callback, short pageCount, char* documentName,
         int withCancelDialog);
int PRN6(HDC dc, HWND owner, char* text, char* documentName);

namespace orvex {

// The chosen printer's blocks (0 when none), for callers that show their own set-up.
HGLOBAL PrinterDevMode();
HGLOBAL PrinterDevNames();
// Frees the choice and clears the cancel state (tests and shutdown).
void ResetPrint();

} // namespace orvex
