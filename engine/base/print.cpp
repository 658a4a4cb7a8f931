/*
 * Keeps one chosen printer as a pair of global memory blocks and prints through device contexts
 * made from them. The choice comes from the set-up dialog, an INI value or the system default, and
 * a new one takes the place of blocks that this state owns. Both print loops follow one path:
 * start the document, open the cancel dialog, send the pages, then let FinishJob end or abort the
 * job. The cancel flag links the parts: the dialog or a page callback sets it, and the abort
 * procedure, the loops and FinishJob read it. Because that state is shared and has no lock, only
 * one job may run at a time.
 */
#include "engine/base/print.h"

#include "engine/base/dico.h"
#include "engine/base/dlghelp.h"
#include "engine/base/module.h"
#include "engine/base/msg.h"
#include "engine/base/resource_strings.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/printer.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/profile.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Marks that no cancel dialog is open. It differs from 0, so a failed dialog creation has to be
// turned into it.
constexpr HWND kNoDialog = HWND(-1);

// The chosen printer and the state of the one job that runs at a time.
struct PrintState {
    HGLOBAL devMode = 0;
    HGLOBAL devNames = 0;
    bool cancel = false;
    HWND cancelDialog = kNoDialog;
};

PrintState& P() {
    static PrintState state;
    return state;
}

// The handles are zeroed after the free, so a second call does nothing and no stale block can
// reach a later dialog or context.
void FreeChoice() {
    if (P().devMode) GlobalFree(P().devMode);
    if (P().devNames) GlobalFree(P().devNames);
    P().devMode = 0;
    P().devNames = 0;
}

// The three names of a DEVNAMES block, each read within the block.
struct Names {
    std::string driver, device, output;
};
// Copies the names out, so the block can be unlocked at once. A block too small for its header
// gives false; an offset past the end gives an empty name, and a name without a NUL stops at the
// end of the block.
bool ReadNames(HGLOBAL block, Names* out) {
    SIZE_T size = block ? GlobalSize(block) : 0;
    if (size < sizeof(DEVNAMES)) return false;
    const char* p = static_cast<const char*>(GlobalLock(block));
    if (!p) return false;
    DEVNAMES dn;
    std::memcpy(&dn, p, sizeof dn);
    auto at = [&](WORD offset) {
        return offset < size ? std::string(p + offset, strnlen(p + offset, size - offset))
                             : std::string();
    };
    out->driver = at(dn.wDriverOffset);
    out->device = at(dn.wDeviceOffset);
    out->output = at(dn.wOutputOffset);
    GlobalUnlock(block);
    return true;
}

// Builds a device context that the caller must delete; the blocks stay with the caller. A missing
// or undersized DEVMODE is passed as null, which leaves the settings to the driver.
HDC ContextOf(HGLOBAL devNames, HGLOBAL devMode) {
    Names names;
    if (!ReadNames(devNames, &names)) return 0;
    const DEVMODEA* mode = nullptr;
    if (devMode && GlobalSize(devMode) >= sizeof(DEVMODEA))
        mode = static_cast<const DEVMODEA*>(GlobalLock(devMode));
    // The DEVMODE must stay locked until this call returns, as mode points into the block.
    HDC dc = CreateDCA(names.driver.c_str(), names.device.c_str(), names.output.c_str(), mode);
    if (mode) GlobalUnlock(devMode);
    return dc;
}

BOOL PrintDialog(PRINTDLGA* pd) {
    platform::InstallPrinterProvider();
    return PrintDlgA(pd);
}

// The default printer's blocks, without asking.
bool DefaultBlocks(HGLOBAL* devMode, HGLOBAL* devNames, HDC* dc) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    // A context is requested only when there is somewhere to put it; otherwise nobody would delete
    // it.
    pd.Flags = PD_RETURNDEFAULT | (dc ? PD_RETURNDC : 0);
    pd.nFromPage = 0;
    pd.nToPage = 0xFFFF;
    pd.nMinPage = 0;
    pd.nMaxPage = 0xFFFF;
    pd.nCopies = 1;
    if (!PrintDialog(&pd)) return false;
    *devMode = pd.hDevMode;
    *devNames = pd.hDevNames;
    if (dc) *dc = pd.hDC;
    return true;
}

// The named printer's blocks from its PRINTER_INFO_2.
bool OpenedPrinterBlocks(const std::string& device, HGLOBAL* devMode, HGLOBAL* devNames) {
    HANDLE printer = 0;
    if (!OpenPrinterA(device.c_str(), &printer, nullptr)) return false;
    DWORD needed = 0;
    // This call is expected to fail; it only reports the buffer size needed.
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    bool ok = needed >= sizeof(PRINTER_INFO_2A) &&
              GetPrinterA(printer, 2, buffer.data(), needed, &needed);
    ClosePrinter(printer);
    if (!ok) return false;
    // The structure's pointers lead into the same buffer, so everything must be copied out before
    // the buffer goes.
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    const BYTE* end = buffer.data() + buffer.size();
    const BYTE* mode = reinterpret_cast<const BYTE*>(info->pDevMode);
    // The DEVMODE and its driver bytes must lie inside what the printer gave.
    if (!mode || mode < buffer.data() || size_t(end - mode) < sizeof(DEVMODEA)) return false;
    size_t modeSize = sizeof(DEVMODEA) + info->pDevMode->dmDriverExtra;
    if (size_t(end - mode) < modeSize) return false;
    auto text = [&](LPSTR s) {
        const BYTE* b = reinterpret_cast<const BYTE*>(s);
        if (!b || b < buffer.data() || b >= end) return std::string();
        return std::string(s, strnlen(s, size_t(end - b)));
    };
    std::string driver = text(info->pDriverName), name = text(info->pPrinterName),
                port = text(info->pPortName);
    // The 3 counts the NUL of each name. The total must fit a WORD because the DEVNAMES offsets
    // are WORDs.
    size_t namesSize = sizeof(DEVNAMES) + driver.size() + name.size() + port.size() + 3;
    if (namesSize > 0xFFFF) return false;
    HGLOBAL m = GlobalAlloc(GMEM_MOVEABLE, modeSize);
    HGLOBAL n = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, namesSize);
    if (!m || !n) {
        if (m) GlobalFree(m);
        if (n) GlobalFree(n);
        return false;
    }
    std::memcpy(GlobalLock(m), mode, modeSize);
    GlobalUnlock(m);
    char* p = static_cast<char*>(GlobalLock(n));
    // The names follow the 8-byte header, each with its NUL. With a driver name of 8 characters
    // and a device name of 5, the offsets are 8, 17 and 23.
    DEVNAMES dn{WORD(sizeof(DEVNAMES)), WORD(sizeof(DEVNAMES) + driver.size() + 1),
                WORD(sizeof(DEVNAMES) + driver.size() + name.size() + 2), 0};
    std::memcpy(p, &dn, sizeof dn);
    std::memcpy(p + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
    std::memcpy(p + dn.wDeviceOffset, name.c_str(), name.size() + 1);
    std::memcpy(p + dn.wOutputOffset, port.c_str(), port.size() + 1);
    GlobalUnlock(n);
    *devMode = m;
    *devNames = n;
    return true;
}

// ---- The cancel dialog and the abort procedure ----

LRESULT CancelDialogProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        DLG1(dialog);
        return TRUE;
    case WM_COMMAND:
        P().cancel = true;
        return TRUE;
    default:
        return FALSE;
    }
}

// GDI calls this while a job is printing. Handling the waiting messages here is what lets the
// cancel dialog react during the loop; returning FALSE tells GDI to stop the job.
BOOL AbortProc(HDC, int) {
    MSG msg{};
    while (!P().cancel && PeekMessageA(&msg, 0, 0, 0, PM_REMOVE)) {
        HWND dialog = P().cancelDialog;
        // The dialog gets first look at each message, so its keyboard handling works; what it does
        // not take is dispatched as usual.
        if (dialog == kNoDialog || !IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return !P().cancel;
}

void OpenCancelDialog(HWND owner, const char* documentName) {
    HWND dialog =
        CreateDialogParamA(orvex::EngineModule(), "Dlg_Abort", owner, CancelDialogProc, LPARAM(0));
    P().cancelDialog = dialog ? dialog : kNoDialog;
    if (dialog) {
        SetDlgItemTextA(dialog, 200, documentName ? documentName : "");
        ShowWindow(dialog, SW_SHOWNORMAL);
        UpdateWindow(dialog);
    }
    // Disabling the owner makes the modeless dialog act as a modal one, so the user cannot start a
    // second job from that window.
    if (owner) EnableWindow(owner, FALSE);
}

void CloseCancelDialog(HWND owner) {
    // The owner is enabled before the dialog is destroyed; otherwise Windows would hand activation
    // to some other window.
    if (owner) EnableWindow(owner, TRUE);
    if (P().cancelDialog != kNoDialog && IsWindow(P().cancelDialog))
        DestroyWindow(P().cancelDialog);
    P().cancelDialog = kNoDialog;
}

bool StartJob(HDC dc, const char* documentName) {
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName;
    if (StartDocA(dc, &info) > 0) return true;
    MSG_LastSystemError();
    MSG_Warning(0, 224, nullptr, 225, nullptr);
    return false;
}

// Ends the job as the page loop left it. A page call that failed because the job was
// cancelled is a cancellation, not an error; a job that failed is abandoned, never left open.
int FinishJob(HDC dc, bool pageFailed) {
    if (P().cancel) {
        AbortDoc(dc);
        SetLastError(ERROR_CANCELLED);
        return 0;
    }
    if (pageFailed) {
        // The code is saved because the message box and AbortDoc may overwrite it before the
        // caller reads it.
        DWORD error = GetLastError();
        MSG_LastSystemError();
        AbortDoc(dc);
        SetLastError(error);
        return 0;
    }
    if (EndDoc(dc) <= 0) {
        MSG_LastSystemError();
        return 0;
    }
    return 1;
}

} // namespace

// Writes for example "Laser|2" for a landscape choice. Without a usable DEVMODE the text ends at
// the bar, which the loader reads as no orientation.
int PRINTER_SaveAppDefault(const char* iniFile, const char* section, const char* key) {
    Names names;
    if (!ReadNames(P().devNames, &names) || names.device.empty()) return 0;
    std::string value = names.device + "|";
    if (P().devMode && GlobalSize(P().devMode) >= sizeof(DEVMODEA)) {
        const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(P().devMode));
        value += std::to_string(mode->dmOrientation);
        GlobalUnlock(P().devMode);
    }
    return WritePrivateProfileStringA(section, key, value.c_str(), iniFile) ? 1 : 0;
}

int PRINTER_LoadAppDefault(const char* iniFile, const char* section, const char* key) {
    char value[256] = "";
    int n = IGPPS(section, key, "", value, sizeof value, iniFile);
    if (n <= 0) return n;
    // The old choice goes before the new printer is looked up, so a stored printer that cannot be
    // opened leaves none chosen.
    FreeChoice();
    std::string_view text(value);
    size_t bar = text.find('|');
    // Without a bar, find gives npos and the whole text is the name, cut to 127 characters.
    // "Laser|2" gives the name "Laser" and the orientation '2'.
    std::string device(text.substr(0, std::min<size_t>(bar, 127)));
    char orientation = bar != std::string_view::npos && bar + 1 < text.size() ? text[bar + 1] : 0;

    char line[256] = "";
    GetProfileStringA("windows", "device", ",,,", line, sizeof line);
    // The entry reads "name,driver,port", so the name ends at the first comma; the fallback ",,,"
    // gives an empty name.
    std::string defaultDevice(line, std::strcspn(line, ","));
    HGLOBAL mode = 0, names = 0;
    bool ok = platform::Cp1252EqualNoCase(device, defaultDevice)
                  ? DefaultBlocks(&mode, &names, nullptr)
                  : OpenedPrinterBlocks(device, &mode, &names);
    if (!ok || !mode) {
        if (mode) GlobalFree(mode);
        if (names) GlobalFree(names);
        return 0;
    }
    P().devMode = mode;
    P().devNames = names;
    // 1 is portrait and 2 landscape; another character keeps the printer's own setting. The driver
    // heeds dmOrientation only when its bit in dmFields is set.
    if (orientation == '1' || orientation == '2') {
        auto* m = static_cast<DEVMODEA*>(GlobalLock(mode));
        m->dmOrientation = short(orientation - '0');
        m->dmFields |= DM_ORIENTATION;
        GlobalUnlock(mode);
    }
    return 1;
}

int PRN0(HWND owner) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    // The dialog starts from the current choice and may replace or resize these blocks, so the
    // handles it returns must be stored. When it returns 0, the state is left alone.
    pd.hDevMode = P().devMode;
    pd.hDevNames = P().devNames;
    pd.Flags = PD_PRINTSETUP | PD_SHOWHELP;
    if (!PrintDialog(&pd)) return 0;
    // The dialog freed the blocks it replaced.
    P().devMode = pd.hDevMode;
    P().devNames = pd.hDevNames;
    return 1;
}

// Without a choice, the default printer becomes the choice for later calls too. The caller deletes
// the context.
HDC PRN2() {
    if (P().devNames) return ContextOf(P().devNames, P().devMode);
    HGLOBAL mode = 0, names = 0;
    HDC dc = 0;
    if (!DefaultBlocks(&mode, &names, &dc)) return 0;
    FreeChoice();
    P().devMode = mode;
    P().devNames = names;
    return dc;
}

// Gives a portrait context on the default printer and leaves the chosen printer alone. No context
// is asked of DefaultBlocks, since the orientation has to be set before it is made.
HDC PRN21() {
    HGLOBAL mode = 0, names = 0;
    if (!DefaultBlocks(&mode, &names, nullptr)) return 0;
    if (mode && GlobalSize(mode) >= sizeof(DEVMODEA)) {
        auto* m = static_cast<DEVMODEA*>(GlobalLock(mode));
        m->dmOrientation = DMORIENT_PORTRAIT;
        m->dmFields |= DM_ORIENTATION;
        GlobalUnlock(mode);
    }
    HDC dc = ContextOf(names, mode);
    if (mode) GlobalFree(mode);
    GlobalFree(names);
    return dc;
}

int PRN5(HDC dc, HWND owner, PRINTPAGEPROC callback, short pageCount, char* documentName,
         int withCancelDialog) {
    if (!callback && pageCount > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (withCancelDialog) SetAbortProc(dc, AbortProc);
    if (!StartJob(dc, documentName)) return 0;
    P().cancel = false;
    if (withCancelDialog) OpenCancelDialog(owner, documentName);
    bool failed = false;
    // The loop stops on a failed page call, a callback result of 0 or a cancel by the user. With a
    // pageCount of 0 the document is started and ended without a page.
    for (int page = 0, last = 1; page < pageCount && last && !P().cancel; ++page) {
        if (StartPage(dc) <= 0) {
            failed = true;
            break;
        }
        last = callback(owner, dc, 0, page);
        if (!last) P().cancel = true;
        // The page is closed even after the callback has cancelled, so each successful StartPage
        // is matched; FinishJob then aborts the job.
        if (EndPage(dc) <= 0) {
            failed = true;
            break;
        }
    }
    int result = FinishJob(dc, failed);
    if (withCancelDialog) CloseCancelDialog(owner);
    return result;
}

int PRN6(HDC dc, HWND owner, char* text, char* documentName) {
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SetAbortProc(dc, AbortProc);
    if (!StartJob(dc, documentName)) return 0;
    P().cancel = false;
    OpenCancelDialog(owner, documentName);

    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    int charWidth = std::max<int>(1, tm.tmMaxCharWidth);
    int lineHeight = std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
    // Two rows are kept back for the footer. If 60 rows fit, 58 carry text, row 58 stays blank and
    // the footer goes on row 59, counted from 0.
    int linesPerPage = std::max(1, GetDeviceCaps(dc, VERTRES) / lineHeight - 2);
    int columns = GetDeviceCaps(dc, HORZRES) / charWidth;

    // The caller's text is never written to: lines are read in place.
    std::vector<std::string_view> lines;
    std::string_view all(text);
    size_t start = 0;
    // A line ends at CR or CR LF; a lone LF does not split. "a\r\nb" gives "a" and "b", and an
    // empty text gives one empty line, hence one page.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] != '\r') continue;
        lines.push_back(all.substr(start, i - start));
        start = i + 1;
        if (start < all.size() && all[start] == '\n') ++start, ++i;
    }
    lines.push_back(all.substr(std::min(start, all.size())));
    // Rounds up: 120 lines at 58 to a page give (120 + 57) / 58 = 3 pages.
    int pages = int((lines.size() + size_t(linesPerPage) - 1) / size_t(linesPerPage));

    char label[128] = "";
    ST1(label, 386, sizeof label);
    bool failed = false;
    size_t next = 0;
    for (int page = 0; page < pages; ++page) {
        if (StartPage(dc) <= 0) {
            failed = true;
            break;
        }
        for (int i = 0; i < linesPerPage && next < lines.size(); ++i, ++next)
            TextOutA(dc, 0, lineHeight * i, lines[next].data(), int(lines[next].size()));
        char footer[160];
        int length = std::snprintf(footer, sizeof footer, "%s : %d/%d", label, page + 1, pages);
        // snprintf returns the length the full text would have had, so it is limited to what the
        // buffer holds.
        length = std::min<int>(length, sizeof footer - 1);
        // Centres by the widest character: 80 columns and a footer of 10 start at column 35. A
        // footer wider than the page starts at 0.
        int x = std::max(0, (columns - length) / 2 * charWidth);
        TextOutA(dc, x, lineHeight * (linesPerPage + 1), footer, length);
        if (EndPage(dc) <= 0) {
            failed = true;
            break;
        }
        if (P().cancel) break;
    }
    int result = FinishJob(dc, failed);
    CloseCancelDialog(owner);
    return result;
}

namespace orvex {

// The block still belongs to the state, and the next change of printer may free it, so a caller
// should not keep the handle.
HGLOBAL PrinterDevMode() {
    return P().devMode;
}

HGLOBAL PrinterDevNames() {
    return P().devNames;
}

void ResetPrint() {
    FreeChoice();
    P().cancel = false;
    if (P().cancelDialog != kNoDialog && IsWindow(P().cancelDialog))
        DestroyWindow(P().cancelDialog);
    P().cancelDialog = kNoDialog;
}

} // namespace orvex
