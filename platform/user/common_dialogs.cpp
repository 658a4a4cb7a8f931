/*
 * Implements the file, folder and printer dialogs by handing the choice to the current UI backend
 * and translating its answer into the Win32 structures. Each dialog checks its input, asks the
 * backend, logs the outcome and then fills in the caller's buffers or blocks. Folder results are
 * handles into a table of path strings, which ILFree releases. Printing goes through a replaceable
 * set of provider functions, which InstallPrinterProvider points at the virtual printers and which
 * must be in place before PrintDlgA can succeed.
 */
#include "platform/user/common_dialogs.h"

#include "platform/gdi/printer.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/user/window_internal.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

// The file and print dialogs clear this on entry, so after a FALSE result 0 means the user
// cancelled and another value names the failure.
thread_local DWORD t_extendedError = 0;

platform::HandleTable<std::string>& ItemLists() {
    static platform::HandleTable<std::string> table;
    return table;
}

std::mutex g_printerMutex;
platform::ui::PrinterProvider g_printer;

// "desc\0pattern\0...\0\0" -> "desc|pattern|...|", reading no further than the pairs go.
std::string FilterText(LPCSTR filter) {
    std::string out;
    if (!filter) return out;
    // An empty string ends the list, and 256 pairs is the upper limit. "Text\0*.txt\0\0" becomes
    // "Text|*.txt|"; a description without a pattern ends both loops.
    for (int pairs = 0; *filter && pairs < 256; ++pairs) {
        for (int k = 0; k < 2 && *filter; ++k) {
            size_t n = std::strlen(filter);
            out.append(filter, n);
            out += '|';
            filter += n + 1;
        }
    }
    return out;
}

// Gives the index just past the last separator or drive colon: 5 for "C:\a\b.txt", 0 for a bare
// name.
size_t NameStart(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? 0 : slash + 1;
}

BOOL FileDialog(OPENFILENAMEA* ofn, bool save) {
    t_extendedError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
        t_extendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0 || (ofn->hwndOwner && !IsWindow(ofn->hwndOwner))) {
        t_extendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    platform::ui::FileRequest request;
    request.save = save;
    request.owner = ofn->hwndOwner;
    request.title = ofn->lpstrTitle ? ofn->lpstrTitle : "";
    request.initialFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : "";
    // The buffer serves both ways: it brings the suggested name in and takes the chosen path out.
    // strnlen keeps the read within nMaxFile even without a terminating zero.
    request.initialName.assign(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
    request.filter = FilterText(ofn->lpstrFilter);
    request.filterIndex = ofn->nFilterIndex ? int(ofn->nFilterIndex) : 1;
    request.flags = ofn->Flags;
    platform::ui::FileAnswer answer;
    bool ok = platform::ui::CurrentBackend().ChooseFile(request, &answer) && !answer.path.empty();
    std::string path = ok ? answer.path : std::string();
    size_t name = NameStart(path);
    size_t dot = path.find_last_of('.');
    // A dot in a folder name is no extension: in "C:\v1.2\notes" the dot is at 5 but the name
    // starts at 8.
    bool hasExtension = ok && dot != std::string::npos && dot >= name;
    if (ok && !hasExtension && ofn->lpstrDefExt && *ofn->lpstrDefExt) {
        // The default extension is given without its dot. dot is moved to the added one because
        // the offsets below are worked out from it.
        path += '.';
        dot = path.size() - 1;
        path += ofn->lpstrDefExt;
        hasExtension = true;
    }
    // Logged before the buffer size is checked, so a choice that then fails as too long still
    // appears as accepted. A cancelled dialog is logged with 0 and an empty path.
    platform::ui::LogEvent(
        {save ? platform::ui::EventKind::SaveFileDialog : platform::ui::EventKind::OpenFileDialog,
         "", request.title, request.initialFolder, ofn->Flags, ok ? 1 : 0, path});
    if (!ok) return FALSE;
    // The extra 1 is the terminating zero. On failure the first two bytes of the buffer receive
    // the size needed, capped at 65535, provided it has room for them.
    if (path.size() + 1 > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 2) {
            WORD needed = WORD(std::min<size_t>(path.size() + 1, 0xFFFF));
            std::memcpy(ofn->lpstrFile, &needed, 2);
        }
        t_extendedError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    ofn->nFileOffset = WORD(name);
    // For "C:\a\b.txt" the name offset is 5 and the extension offset 7. Without an extension the
    // offset points at the terminating zero; the next line gives 0 for a path ending in a dot.
    ofn->nFileExtension = WORD(hasExtension ? dot + 1 : path.size());
    if (hasExtension && dot + 1 == path.size()) ofn->nFileExtension = 0;
    ofn->nFilterIndex = DWORD(answer.filterIndex > 0 ? answer.filterIndex : 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        // The title is cut to fit, leaving one byte for the terminating zero.
        size_t n = std::min(path.size() - name, size_t(ofn->nMaxFileTitle - 1));
        std::memcpy(ofn->lpstrFileTitle, path.data() + name, n);
        ofn->lpstrFileTitle[n] = 0;
    }
    return TRUE;
}

// The folder browser's window: the initialisation callback sets the first selection.
std::string g_browseSelection;

// Lets a callback choose the starting folder by sending messages to this window, as it would to
// the system's browser. Only the form with a non-zero wParam, where lParam is a path text, changes
// the selection.
LRESULT BrowseProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == BFFM_SETSELECTIONA) {
        const char* path = platform::LParamText(l);
        if (w && path) g_browseSelection = path;
        return 0;
    }
    if (m == BFFM_SETSTATUSTEXTA || m == BFFM_ENABLEOK) return 0;
    return DefWindowProcA(h, m, w, l);
}

} // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
    return FileDialog(ofn, false);
}
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
    return FileDialog(ofn, true);
}
DWORD CommDlgExtendedError() {
    return t_extendedError;
}

PIDLIST_ABSOLUTE SHBrowseForFolderA(BROWSEINFOA* info) {
    if (!info) return 0;
    WNDCLASSA wc{};
    // The class is registered on first use and found again by later calls.
    if (!GetClassInfoA(0, "FolderBrowser", &wc)) {
        wc.lpfnWndProc = BrowseProc;
        wc.lpszClassName = "FolderBrowser";
        RegisterClassA(&wc);
    }
    g_browseSelection.clear();
    // This window is never shown by the code here; it gives the callback a handle to send its
    // messages to.
    HWND window = CreateWindowExA(0, "FolderBrowser", info->lpszTitle ? info->lpszTitle : "",
                                  WS_POPUP | WS_CAPTION, 0, 0, 320, 400,
                                  IsWindow(info->hwndOwner) ? info->hwndOwner : 0, 0, 0, nullptr);
    // The callback has to run before the backend is asked, because the selection it sets is passed
    // on as the initial folder.
    if (info->lpfn && window) info->lpfn(window, BFFM_INITIALIZED, 0, info->lParam);
    std::string initial = g_browseSelection;
    std::string path;
    bool ok = platform::ui::CurrentBackend().ChooseFolder(
                  info->hwndOwner, info->lpszTitle ? info->lpszTitle : "", initial, &path) &&
              !path.empty();
    platform::ui::LogEvent({platform::ui::EventKind::FolderDialog, "",
                            info->lpszTitle ? info->lpszTitle : "", initial, info->ulFlags,
                            ok ? 1 : 0, ok ? path : std::string()});
    // Destroyed before the result is examined, so a cancelled choice does not leave the window
    // behind.
    if (window) DestroyWindow(window);
    if (!ok) return 0;
    if (info->pszDisplayName) {
        std::string trimmed = path;
        // Trailing separators would make the last name empty: "C:\photos\" is trimmed to
        // "C:\photos", which displays as "photos".
        while (trimmed.size() > 1 && (trimmed.back() == '\\' || trimmed.back() == '/'))
            trimmed.pop_back();
        std::string display = trimmed.substr(NameStart(trimmed));
        size_t n = std::min(display.size(), size_t(MAX_PATH - 1));
        std::memcpy(info->pszDisplayName, display.data(), n);
        info->pszDisplayName[n] = 0;
    }
    // The handle stands for the full, untrimmed path and stays in the table until ILFree or
    // ResetCommonDialogs.
    return ItemLists().Add(path);
}

// The caller's buffer must hold MAX_PATH bytes; a longer path is cut. An unknown handle leaves an
// empty string in it.
BOOL SHGetPathFromIDListA(PIDLIST_ABSOLUTE list, LPSTR path) {
    if (!path) return FALSE;
    std::string* s = ItemLists().Get(list);
    if (!s) {
        path[0] = 0;
        return FALSE;
    }
    size_t n = std::min(s->size(), size_t(MAX_PATH - 1));
    std::memcpy(path, s->data(), n);
    path[n] = 0;
    return TRUE;
}

void ILFree(PIDLIST_ABSOLUTE list) {
    ItemLists().Remove(list);
}

namespace {

// Reads the device name out of a DEVNAMES block. The offset and the string's length are both held
// against the block's size; a null, short or inconsistent block gives an empty string, which
// PrintDlgA takes as no current printer.
std::string DeviceOf(HGLOBAL devNames) {
    if (!devNames) return {};
    SIZE_T size = GlobalSize(devNames);
    const char* p = static_cast<const char*>(GlobalLock(devNames));
    std::string out;
    if (p && size >= sizeof(DEVNAMES)) {
        DEVNAMES dn;
        std::memcpy(&dn, p, sizeof dn);
        if (dn.wDeviceOffset < size)
            out.assign(p + dn.wDeviceOffset,
                       strnlen(p + dn.wDeviceOffset, size - dn.wDeviceOffset));
    }
    if (p) GlobalUnlock(devNames);
    return out;
}

// Lays out the header followed by the driver, device and output names, each with its zero. With
// the 8-byte header and device "Lab", the offsets are 8, 17 and 21 and the size is 26.
HGLOBAL MakeDevNames(const std::string& device, bool isDefault) {
    const std::string driver = "winspool", output = "PDF:";
    size_t size = sizeof(DEVNAMES) + driver.size() + 1 + device.size() + 1 + output.size() + 1;
    // The offsets are 16-bit, so a larger block could not be described by its own header.
    if (size > 0xFFFF) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block) return 0;
    char* p = static_cast<char*>(GlobalLock(block));
    DEVNAMES dn{WORD(sizeof(DEVNAMES)), WORD(sizeof(DEVNAMES) + driver.size() + 1),
                WORD(sizeof(DEVNAMES) + driver.size() + 1 + device.size() + 1),
                WORD(isDefault ? DN_DEFAULTPRN : 0)};
    std::memcpy(p, &dn, sizeof dn);
    std::memcpy(p + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
    std::memcpy(p + dn.wDeviceOffset, device.c_str(), device.size() + 1);
    std::memcpy(p + dn.wOutputOffset, output.c_str(), output.size() + 1);
    GlobalUnlock(block);
    return block;
}

} // namespace

BOOL PrintDlgA(PRINTDLGA* pd) {
    t_extendedError = 0;
    if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
        t_extendedError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    // Copied under the lock so that the provider's functions run without it being held.
    platform::ui::PrinterProvider printer;
    {
        std::lock_guard<std::mutex> lock(g_printerMutex);
        printer = g_printer;
    }
    std::string defaultDevice = printer.defaultPrinter ? printer.defaultPrinter() : std::string();
    // A default printer is required even when the caller's hDevNames already names another one.
    if (defaultDevice.empty()) {
        t_extendedError = PDERR_NODEFAULTPRN;
        return FALSE;
    }
    std::string device;
    short orientation = 0;
    // This flag asks for the default printer's settings without a dialog, and both handles must
    // come in as 0.
    if (pd->Flags & PD_RETURNDEFAULT) {
        if (pd->hDevMode || pd->hDevNames) {
            t_extendedError = CDERR_INITIALIZATION;
            return FALSE;
        }
        device = defaultDevice;
    } else {
        std::string current = DeviceOf(pd->hDevNames);
        if (current.empty()) current = defaultDevice;
        platform::ui::PrintAnswer answer;
        bool ok = platform::ui::CurrentBackend().ChoosePrinter(pd->hwndOwner, &answer);
        // An accepted answer that names no device keeps the current one.
        device = ok && !answer.device.empty() ? answer.device : current;
        orientation = answer.orientation;
        platform::ui::LogEvent({platform::ui::EventKind::PrintDialog, "", "", current, pd->Flags,
                                ok ? 1 : 0, ok ? device : std::string()});
        // Cancelling leaves the caller's handles as they were and the extended error at 0.
        if (!ok) return FALSE;
    }
    HGLOBAL names = MakeDevNames(device, device == defaultDevice);
    // The old mode block is handed to the provider, so it can be freed only after this call.
    HGLOBAL mode = printer.makeDevMode ? printer.makeDevMode(device, orientation, pd->hDevMode) : 0;
    // A provider without makeDevMode is allowed, and the mode is then 0; with one, a 0 result is a
    // failure.
    if (!names || (printer.makeDevMode && !mode)) {
        if (names) GlobalFree(names);
        if (mode) GlobalFree(mode);
        t_extendedError = CDERR_INITIALIZATION;
        return FALSE;
    }
    // The comparisons keep a block that was handed back as the result from being freed while the
    // caller still receives it.
    if (pd->hDevNames && pd->hDevNames != names) GlobalFree(pd->hDevNames);
    if (pd->hDevMode && pd->hDevMode != mode) GlobalFree(pd->hDevMode);
    pd->hDevNames = names;
    pd->hDevMode = mode;
    pd->hDC = 0;
    if ((pd->Flags & PD_RETURNDC) && printer.createDC) pd->hDC = printer.createDC(names, mode);
    return TRUE;
}

namespace platform::user {
// Invalidates every folder handle given out, but clears the extended error of the calling thread
// only.
void ResetCommonDialogs() {
    ItemLists().Clear();
    t_extendedError = 0;
}
} // namespace platform::user

namespace platform::ui {
void SetPrinterProvider(PrinterProvider provider) {
    std::lock_guard<std::mutex> lock(g_printerMutex);
    g_printer = provider;
}
} // namespace platform::ui

namespace platform {
namespace {

// The printer side of PrintDlgA over the virtual printers.
std::string ProviderDefault() {
    char name[256];
    DWORD size = sizeof name;
    return GetDefaultPrinterA(name, &size) ? std::string(name) : std::string();
}

HDC ProviderDC(HGLOBAL devNames, HGLOBAL devMode) {
    std::string device;
    SIZE_T size = devNames ? GlobalSize(devNames) : 0;
    if (size >= sizeof(DEVNAMES)) {
        const char* p = static_cast<const char*>(GlobalLock(devNames));
        DEVNAMES dn;
        std::memcpy(&dn, p, sizeof dn);
        if (dn.wDeviceOffset < size)
            device.assign(p + dn.wDeviceOffset,
                          strnlen(p + dn.wDeviceOffset, size - dn.wDeviceOffset));
        GlobalUnlock(devNames);
    }
    // Filled only when the block is large enough for a whole DEVMODEA. The copy lets the block be
    // unlocked before CreateDCA is called.
    DEVMODEA mode;
    bool hasMode = devMode && GlobalSize(devMode) >= sizeof(DEVMODEA);
    if (hasMode) {
        std::memcpy(&mode, GlobalLock(devMode), sizeof mode);
        GlobalUnlock(devMode);
    }
    return CreateDCA(nullptr, device.c_str(), nullptr, hasMode ? &mode : nullptr);
}

} // namespace

void InstallPrinterProvider() {
    ui::SetPrinterProvider({ProviderDefault, PrinterModeBlock, ProviderDC});
}

} // namespace platform
