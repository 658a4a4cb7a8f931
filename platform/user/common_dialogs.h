// Common dialogs: Open and Save file names, the folder browser and the print set-up.
// Each asks the user-interface back end (ui_driver.h) and is logged; the headless back end
// answers with the next queued answer of its kind, or cancels. The records hold native
// pointers to the caller's own buffers: they are passed by address to these calls only,
// never through a message.
#pragma once

#include "platform/user/user_types.h"

#include <string>

// ---- Open and Save ----

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;

using LPOFNHOOKPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of description and pattern, each NUL-terminated, then a NUL
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // from 1
    LPSTR lpstrFile;    // in: initial name; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // out: where the name starts in lpstrFile
    WORD nFileExtension; // out: where the extension starts (the NUL when there is none)
    LPCSTR lpstrDefExt;  // added (after a '.') to a chosen name without extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};

// Extended errors (CommDlgExtendedError), 0 after a cancel.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE with the path in lpstrFile when a file was chosen. A path longer than nMaxFile
// gives FALSE with FNERR_BUFFERTOOSMALL and the needed size in lpstrFile's first two bytes.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
DWORD CommDlgExtendedError();

// ---- Folder browser ----

// An item list names a chosen folder; here it is a 32-bit handle of the platform's table,
// freed with ILFree.
using PIDLIST_ABSOLUTE = DWORD;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_EDITBOX = 0x0010;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_SETSTATUSTEXTA = WM_USER + 100;
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTIONA = WM_USER + 102;

struct BROWSEINFOA {
    HWND hwndOwner;
    PIDLIST_ABSOLUTE pidlRoot;
    LPSTR pszDisplayName; // out: the folder's own name (MAX_PATH bytes)
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn; // called with BFFM_INITIALIZED; may send BFFM_SETSELECTIONA (a lent path)
    LPARAM lParam;
    int iImage;
};

// The chosen folder, 0 when cancelled.
PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info);
// Copies the folder's path (at most MAX_PATH bytes with the NUL); FALSE for a bad list.
BOOL SHGetPathFromIDListA(PIDLIST_ABSOLUTE list, LPSTR path);
void ILFree(PIDLIST_ABSOLUTE list);

// ---- Print set-up ----

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;

struct PRINTDLGA {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  // DEVMODE block of the drawing layer's printer (in/out)
    HGLOBAL hDevNames; // DEVNAMES block (in/out)
    HDC hDC;           // out with PD_RETURNDC
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    void* lpfnPrintHook;
    void* lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};

// DEVNAMES: four 16-bit offsets (driver, device, output, default flag) to NUL-terminated
// names that follow in the same block.
#pragma pack(push, 1)
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
#pragma pack(pop)
static_assert(sizeof(DEVNAMES) == 8);
constexpr WORD DN_DEFAULTPRN = 0x0001;

// The printer side of PrintDlgA: what names the default printer, makes DEVMODE blocks and
// device contexts. InstallPrinterProvider installs the drawing layer's virtual printers;
// without a provider PrintDlgA fails with PDERR_NODEFAULTPRN.
namespace platform::ui {
struct PrinterProvider {
    // Name of the default printer; empty when there is none.
    std::string (*defaultPrinter)() = nullptr;
    // A new movable DEVMODE block for the named printer with the orientation (1 portrait,
    // 2 landscape, 0 the printer's own); `base` (may be 0) is the caller's current block.
    HGLOBAL (*makeDevMode)(const std::string& device, short orientation, HGLOBAL base) = nullptr;
    // A device context for the printer described by the two blocks.
    HDC (*createDC)(HGLOBAL devNames, HGLOBAL devMode) = nullptr;
};
void SetPrinterProvider(PrinterProvider provider);
} // namespace platform::ui

namespace platform {
// Makes the virtual printers (platform/gdi/printer.h) the printer side of PrintDlgA. Calling
// it again is harmless.
void InstallPrinterProvider();
} // namespace platform

// PD_RETURNDEFAULT: the default printer's blocks without asking. Otherwise the back end
// chooses (headless: the next queued print answer, else cancel). On success the caller's
// old blocks are freed and replaced by new movable ones; PD_RETURNDC adds a context.
BOOL PrintDlgA(PRINTDLGA* pd);
