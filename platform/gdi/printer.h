// The virtual printer: the printers the system knows, their device contexts, print jobs and
// the printer side of the print set-up dialog.
//
// One printer always exists: the one WIN.INI's [windows] device line names in a fresh
// installation (platform::kWinIniDevice), a 300 dpi A4 page printer. Its device contexts draw
// at the printer's resolution into a white page with the capabilities of a real page printer
// (printable area, physical page and unprintable margins). Each job (StartDocA ... EndDoc)
// becomes one PDF file in the printer folder, one picture per page, and a line of the job
// log: "time<TAB>document<TAB>pages<TAB>file name". Copies asked by the DEVMODE repeat the
// job's pages, collated, in the same file.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_types.h"
#include "platform/kernel/types.h"

#include <string>

constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr DWORD ERROR_PRINT_CANCELLED = 63;
constexpr DWORD ERROR_CANCELLED = 1223;

constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;

// Fields of DEVMODEA.dmFields.
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_PAPERSIZE = 0x00000002;
constexpr DWORD DM_PAPERLENGTH = 0x00000004;
constexpr DWORD DM_PAPERWIDTH = 0x00000008;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_PRINTQUALITY = 0x00000400;
constexpr DWORD DM_COLOR = 0x00000800;
constexpr DWORD DM_YRESOLUTION = 0x00002000;
constexpr DWORD DM_COLLATE = 0x00008000;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;
constexpr short DMPAPER_LETTER = 1;
constexpr short DMPAPER_LEGAL = 5;
constexpr short DMPAPER_A3 = 8;
constexpr short DMPAPER_A4 = 9;
constexpr short DMPAPER_A5 = 11;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr WORD DM_SPECVERSION = 0x0401;

// DocumentPropertiesA modes.
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;

// Print job results.
constexpr int SP_ERROR = -1;
constexpr int SP_APPABORT = -2;
constexpr int SP_USERABORT = -3;
constexpr int SP_OUTOFDISK = -4;
constexpr int SP_OUTOFMEMORY = -5;

#pragma pack(push, 1)
// The printer settings block, 148 bytes, the layout the engine stores and copies; the
// driver's private bytes (dmDriverExtra, 0 here) would follow it.
struct DEVMODEA {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize; // 148
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength; // tenths of a millimetre
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality; // dots per inch when positive
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    char dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
};
#pragma pack(pop)
static_assert(sizeof(DEVMODEA) == 148);

// Handed back in memory only: the pointers point into the caller's own buffer.
struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput; // not used: jobs go to the printer folder
    LPCSTR lpszDatatype;
    DWORD fwType;
};
struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    DEVMODEA* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

// Printer device contexts. `device` names a known printer (driver and output are not
// needed); `mode` (may be null) overrides orientation, paper size, copies and resolution.
// Delete them with DeleteDC; a job still open then is abandoned.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODEA* mode);

// Jobs. StartDocA gives a job id > 0 or SP_ERROR; the page calls and EndDoc give > 0 or an
// SP_ code. The abort procedure is called at the end of every page (code 0); when it
// returns FALSE the job is cancelled (its file removed, "cancelled" in the log) and the
// page call gives SP_APPABORT, as every later page call of the job does.
using ABORTPROC = BOOL (*)(HDC hdc, int code);
int StartDocA(HDC hdc, const DOCINFOA* info);
int StartPage(HDC hdc); // the page starts white
int EndPage(HDC hdc);
int EndDoc(HDC hdc);
int AbortDoc(HDC hdc);
int SetAbortProc(HDC hdc, ABORTPROC proc);

// Printers by name (without regard to case). Handles are checked ids.
BOOL OpenPrinterA(LPCSTR name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// Level 2 only: the record then its strings and DEVMODE in the same buffer. With a buffer too
// small (or null), FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed in *needed.
BOOL GetPrinterA(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
// Mode 0: the size of the printer's DEVMODE. DM_OUT_BUFFER: the printer's settings into out,
// merged with the fields of `in` set in its dmFields when DM_IN_BUFFER is given; IDOK (1).
// A negative value on failure. DM_IN_PROMPT shows nothing: there is nothing more to set.
LONG DocumentPropertiesA(HWND owner, HANDLE printer, LPCSTR device, DEVMODEA* out,
                         const DEVMODEA* in, DWORD mode);
// The default printer's name (the first field of WIN.INI's [windows] device when it names a
// known printer). *size is the buffer size in, the size needed (NUL included) out.
BOOL GetDefaultPrinterA(LPSTR buffer, DWORD* size);

namespace platform {

// A printer of the system: the virtual one, or others that tests and clients add.
struct PrinterDesc {
    std::string name;
    std::string driver = "pdf";
    std::string port = "PDF:";
    int dpi = 300;
    short paper = DMPAPER_A4;
    short orientation = DMORIENT_PORTRAIT;
    int marginPixels = 50; // unprintable border on every side, in pixels
    // A page size of its own (pixels, portrait) instead of the paper's; 0: the paper's.
    int pageWidth = 0;
    int pageHeight = 0;
};
// Adds a printer or replaces the one of the same name; false for an empty name or a
// resolution out of 72 .. 1200.
bool AddPrinter(const PrinterDesc& printer);
bool RemovePrinter(const std::string& name);
// Back to the virtual printer alone, every job abandoned, the folder setting cleared.
void ResetPrinters();
// The device the printer's context gets with these settings (mode may be null).
bool PrinterDevice(const std::string& name, const DEVMODEA* mode, DeviceDesc* out);

// Where jobs are written: a host folder, by default <settings folder>/printer; the log is
// "jobs.log" in it. Created on first use.
std::string PrinterFolder();
void SetPrinterFolder(const std::string& hostFolder); // empty: back to the default
std::string PrinterJobLog();

// The calls that give a finished job its final name: a hard link, then a rename that refuses an
// existing name (each 0, or -1 with errno). Tests set calls that fail as file systems without
// hard links do; null puts back the system's own.
using PublishCall = int (*)(const char* from, const char* to);
void SetPrinterPublishCalls(PublishCall link, PublishCall renameNoReplace);

// A new movable DEVMODE block for the named printer (0 when the system does not know it):
// its defaults, the settings of `base` (a DEVMODE block, may be 0) when they were made for
// the same printer, then the orientation when it is DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE.
HGLOBAL PrinterModeBlock(const std::string& device, short orientation, HGLOBAL base);

} // namespace platform
