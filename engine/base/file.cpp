#include "engine/base/file.h"

#include "engine/base/hooks.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"

#include <string>
#include <vector>

namespace {

constexpr DWORD kAskAfterMs = 3000;
constexpr DWORD kRetryPauseMs = 100;

// Whether a failed open may succeed later: the file is held by someone else. Access denied
// is that too, except for a folder or a read-only file opened for writing, which no wait
// mends (waiting there would ask the same question for ever).
bool InUse(DWORD error, const char* name, int mode) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    bool writing = (mode & 3) == OF_WRITE || (mode & 3) == OF_READWRITE;
    return !(writing && (attributes & FILE_ATTRIBUTE_READONLY));
}

} // namespace

namespace orvex {

std::string FormatResourceText(int id, const char* argument, int maxLength) {
    std::vector<char> text(size_t(maxLength > 0 ? maxLength : 1) + 1, 0);
    LoadResourceString(0, id, text.data(), int(text.size()));
    std::string out;
    bool used = false;
    for (const char* p = text.data(); *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && !used) {
            out += argument ? argument : "";
            used = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace orvex

HFILE FILE_OpenMode(const char* name, int mode) {
    if (!name || GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) {
        std::string text = orvex::FormatResourceText(102, nullptr, 511);
        orvex::ShowMessageBox(text.c_str(), name ? name : "", orvex::kMbIconWarning);
        return HFILE_ERROR;
    }
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DWORD start = GetTickCount();
    HFILE h;
    for (;;) {
        h = _lopen(name, mode);
        if (h != HFILE_ERROR || !InUse(GetLastError(), name, mode)) break;
        if (GetTickCount() - start > kAskAfterMs) {
            std::string text = orvex::FormatResourceText(105, name, 511);
            std::string title = orvex::FormatResourceText(103, nullptr, 127);
            int answer = orvex::ShowMessageBox(text.c_str(), title.c_str(),
                                               orvex::kMbYesNo | orvex::kMbIconQuestion);
            if (answer == orvex::kIdNo) {
                h = HFILE_ERROR;
                break;
            }
            start = GetTickCount();
        }
        Sleep(kRetryPauseMs);
    }
    SetErrorMode(oldMode);
    return h;
}
