// The file and folder dialogs, and the two file-layer calls built on them (FL2 of file.h and
// PN3 of path.h).
#include "engine/base/filedlg.h"

#include "engine/base/dico.h"
#include "engine/base/file.h"
#include "engine/base/msg.h"
#include "engine/base/path.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/message.h"
#include "engine/base/string.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kFilterMax = 2023;

std::atomic<int> g_lastFilterIndex{0};

// The current folder (and so the current drive) kept across a dialog.
class KeepCurrentFolder {
  public:
    KeepCurrentFolder() {
        char folder[MAX_PATH] = "";
        if (GetCurrentDirectoryA(sizeof folder, folder) > 0) saved_ = folder;
    }
    ~KeepCurrentFolder() {
        if (!saved_.empty()) SetCurrentDirectoryA(saved_.c_str());
    }

  private:
    std::string saved_;
};

// The pattern of filter pair index (from 1) of a "|" filter; empty when there is none.
std::string FilterPattern(const std::string& filter, int index) {
    size_t at = 0;
    for (int field = 0; at <= filter.size(); ++field) {
        size_t bar = filter.find('|', at);
        std::string part =
            filter.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        if (field == 2 * index - 1) return part;
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return {};
}

// Where the file name of a path begins: after its last folder separator. Paths from the
// dialogs may be written either way ("C:\\Plans\\plan", "/home/u/plans/plan").
size_t NameStart(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

int STRING_DlgGetFileName2(char* out, const char* initialName, const char* filter, unsigned options,
                           HWND owner, const char* iniFile, const char* section, const char* key,
                           const char* defaultFolder, const char* title) {
    if (!out || !(options & (kFileDlgOpen | kFileDlgSave))) return 0;

    // "|" becomes the zero separator; the block stays zero-filled past the copy, so the list
    // always ends with two zeros.
    std::string filterText = filter ? std::string(filter).substr(0, kFilterMax) : std::string();
    std::vector<char> zeroed(filterText.size() + 2, '\0');
    for (size_t k = 0; k < filterText.size(); ++k)
        zeroed[k] = filterText[k] == '|' ? '\0' : filterText[k];

    char file[MAX_PATH] = "";
    if (initialName) orvex::CopyCut(file, MAX_PATH, initialName);

    char folder[MAX_PATH] = "";
    if (iniFile && *iniFile)
        GetPrivateProfileStringA(section, key, defaultFolder ? defaultFolder : "", folder,
                                 sizeof folder, iniFile);
    else if (defaultFolder)
        orvex::CopyCut(folder, MAX_PATH, defaultFolder);

    std::string caption;
    for (const char* p = title; p && *p; ++p)
        if (*p != '.' && *p != '&') caption += *p;

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filterText.empty() ? nullptr : zeroed.data();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = folder[0] ? folder : nullptr;
    ofn.lpstrTitle = title ? caption.c_str() : nullptr;
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    bool open = (options & kFileDlgOpen) != 0;
    if (open) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (options & kFileDlgOverwrite) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (options & kFileDlgExplorer) ofn.Flags |= OFN_EXPLORER | OFN_LONGNAMES;

    BOOL chosen;
    {
        KeepCurrentFolder keep;
        chosen = open ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
    }
    if (!chosen) return 0;

    g_lastFilterIndex = int(ofn.nFilterIndex);
    std::string path(file, strnlen(file, sizeof file));
    const size_t name = NameStart(path);
    if (path.find('.', name) == std::string::npos) {
        std::string pattern = FilterPattern(filterText, int(ofn.nFilterIndex));
        size_t dot = pattern.find('.');
        if (dot != std::string::npos) {
            std::string extension = pattern.substr(dot);
            bool wild = extension.find_first_of("*?") != std::string::npos;
            if (!wild && path.size() + extension.size() < size_t(MAX_PATH)) path += extension;
        }
    }
    orvex::CopyCut(out, MAX_PATH, path);
    if (iniFile && *iniFile) {
        std::string used = name == 0 ? std::string() : path.substr(0, name - 1);
        WritePrivateProfileStringA(section, key, used.c_str(), iniFile);
    }
    return chosen;
}

int STGF1(char* out, const char* initialName, HINSTANCE module, int filterStringId,
          unsigned options, HWND owner, const char* iniFile, const char* section, const char* key,
          const char* defaultFolder, const char* title) {
    char filter[kFilterMax + 1] = "";
    if (filterStringId > 0) ILS(module, UINT(filterStringId), filter, sizeof filter);
    return STRING_DlgGetFileName2(out, initialName, filter, options, owner, iniFile, section, key,
                                  defaultFolder, title);
}

int OPENFILENAME_GetLastFilterIndex() {
    return g_lastFilterIndex;
}

namespace orvex {
void ResetFileDialogs() {
    g_lastFilterIndex = 0;
}
} // namespace orvex

// ---------------------------------------------------------------------------------------
// The file layer's dialogs

int FL2(char* path, HWND owner, const char* initial, int kind, HMODULE module, int titleId,
        const char* filter, const char* extension, int filterNameId) {
    if (!path) return 0;
    unsigned options;
    switch (kind) {
    case 0:
    case 2:
        options = kFileDlgOpen | kFileDlgExplorer;
        break;
    case 1:
        options = kFileDlgSave | kFileDlgOverwrite | kFileDlgExplorer;
        break;
    default:
        return 0;
    }
    char title[128] = "";
    if (titleId != 0) ILS(module, UINT(titleId), title, sizeof title);

    // A filter with its own "|" is used as given; else one pair is made of the filter name
    // (or the pattern) and the pattern (or "*.extension").
    std::string filterText;
    if (filter && std::strchr(filter, '|')) {
        filterText = filter;
    } else {
        std::string pattern = filter && *filter ? filter : "";
        if (pattern.empty() && extension && *extension)
            pattern = std::string("*.") + (extension[0] == '.' ? extension + 1 : extension);
        if (pattern.empty()) pattern = "*.*";
        char name[40] = "";
        if (filterNameId != 0) ILS(module, UINT(filterNameId), name, sizeof name);
        filterText = (name[0] ? std::string(name) : pattern) + "|" + pattern + "|";
    }

    // The initial text names a file, with its folder when it has one.
    std::string start = initial ? initial : "";
    std::string folder, name = start;
    if (size_t at = NameStart(start); at > 0) {
        folder = start.substr(0, at - 1);
        name = start.substr(at);
    }
    int result = STRING_DlgGetFileName2(
        path, name.c_str(), filterText.c_str(), options, owner, nullptr, nullptr, nullptr,
        folder.empty() ? nullptr : folder.c_str(), titleId != 0 ? title : nullptr);
    if (result && kind == 2 && MSG_YesNo(0, 215, nullptr, 222, path) == orvex::kIdYes)
        DeleteFileA(path);
    return result;
}

namespace {

// The folder the browser opens on, for its initialisation callback (a pointer never travels
// in the callback's 32-bit value).
thread_local const char* t_browseInitial = nullptr;

int BrowseCallback(HWND window, UINT message, LPARAM, LPARAM) {
    if (message == BFFM_INITIALIZED && t_browseInitial && *t_browseInitial)
        SendMessageA(window, BFFM_SETSELECTIONA, TRUE, t_browseInitial);
    return 0;
}

} // namespace

int PN3(const char* initialFolder, const char* title, char* path, HWND owner) {
    if (!path) return 0;
    char display[MAX_PATH] = "";
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pszDisplayName = display;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = BrowseCallback;
    PIDLIST_ABSOLUTE chosen;
    {
        KeepCurrentFolder keep;
        t_browseInitial = initialFolder;
        chosen = SHBrowseForFolderA(&info);
        t_browseInitial = nullptr;
    }
    if (!chosen) return 0;
    char folder[MAX_PATH] = "";
    BOOL ok = SHGetPathFromIDListA(chosen, folder);
    ILFree(chosen);
    if (!ok) return 0;
    orvex::CopyCut(path, MAX_PATH, folder);
    return 1;
}
