/*
 * Clears, removes, searches and synchronises whole folders, working from a PathList that is filled
 * completely before the first file is touched. The largest job is Synchronize: it lists the
 * source, derives each target name, compares last-write times, copies what is missing or older,
 * and calls itself for the folder beside a catalogue. One cancelled flag runs by reference through
 * that recursion. Two file-wide hooks steer it, so they have to be set before a synchronisation
 * that should show progress or copy catalogues.
 */
#include "engine/base/disk.h"

#include "engine/base/file.h"
#include "engine/base/list.h"
#include "engine/base/module.h"
#include "engine/base/path.h"
#include "engine/base/vlist.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int kProgressItem = 200;

orvex::ProgressTextHook g_progress = nullptr;
orvex::CatalogueHeaderProbe g_catalogueProbe = nullptr;

// The paths of a folder listing, one NUL-ended text per cluster.
class PathList {
  public:
    PathList() { list_.Create(16, 1, 64); }
    ~PathList() { list_.Destroy(); }
    PathList(const PathList&) = delete;
    PathList& operator=(const PathList&) = delete;
    // The callers take 0 as success. The listing is complete before they loop, so files deleted or
    // created meanwhile do not disturb the walk.
    int Fill(const char* folder, const char* pattern, int folders, int depth) {
        return list_.FillWithFilesNameOfDirEx(folder, pattern, folders, depth);
    }
    int Count() const { return list_.clusters.count; }
    const char* At(int k) const { return static_cast<const char*>(list_.UseItemInCluster(k, 0)); }

  private:
    VLIST list_;
};

// out must hold MAX_PATH bytes: the length test covers the strcpy, and a folder of MAX_PATH or
// more characters is refused. On false, out may already hold the folder part.
bool Join(char* out, const char* folder, const char* name) {
    if (std::strlen(folder) >= size_t(MAX_PATH)) return false;
    std::strcpy(out, folder);
    return PN1(out, name) != nullptr;
}

// Whether an engine path names a link on the host (never followed when deleting).
bool IsLink(const char* path) {
    std::string host = platform::HostPath(path);
    // With error_code, a failed lookup comes back as "no link" instead of as an exception.
    std::error_code error;
    return !host.empty() && std::filesystem::is_symlink(host, error);
}

// The time is cleared first so that a failed read does not leave the caller comparing an
// uninitialised FILETIME.
bool LastWriteTime(const char* name, FILETIME* time) {
    *time = FILETIME{};
    return FILE_GetUpdatingDate(name, time) != 0;
}

bool EndsWithCatalogue(const char* relative) {
    size_t n = std::strlen(relative);
    // At least five characters: a bare ".cat" has no name in front, and so no folder that could go
    // with it.
    return n >= 5 && platform::Cp1252EqualNoCase(relative + n - 4, ".cat");
}

// Adds a line to a char-buffer log: CR LF first when the log already holds text.
void LogLine(LIST* log, const char* line) {
    if (!log || log->itemSize != 1) return;
    const char* text = static_cast<const char*>(log->UseItems());
    if (text && log->count > 0 && text[0] != 0) log->NewLines(1);
    log->AddString(line);
}

// Creates the folder that holds path (one level).
void CreateParentFolder(const char* path) {
    std::string folder(path);
    size_t slash = folder.rfind('\\');
    if (slash == std::string::npos || slash == 0) return;
    folder.erase(slash);
    if (folder.size() == 2 && folder[1] == ':') return; // a drive root is there already
    CreateDirectoryA(folder.c_str(), nullptr);
}

int Synchronize(const char* target, const char* source, const char* mask, const char* prefix,
                bool recurse, bool& cancelled, LIST* log, HWND window) {
    PathList files;
    if (files.Fill(source, mask, 0, recurse ? -1 : 0) != 0) return 0;
    size_t sourceLength = std::strlen(source);
    // Length of the part to cut from each listed path, separator included: "C:\a" and "C:\a\" both
    // give 5, so "C:\a\b.txt" becomes "b.txt".
    size_t skip = sourceLength + (sourceLength && source[sourceLength - 1] == '\\' ? 0 : 1);
    bool prefixed = prefix && *prefix;
    int copied = 0;
    for (int k = 0; k < files.Count() && !cancelled; ++k) {
        const char* path = files.At(k);
        if (!path || std::strlen(path) < skip) continue;
        const char* relative = path + skip;
        bool catalogue = EndsWithCatalogue(relative);
        char plain[MAX_PATH];
        if (!Join(plain, target, relative)) continue;

        FILETIME sourceTime, targetTime;
        LastWriteTime(path, &sourceTime);
        bool needed =
            !LastWriteTime(plain, &targetTime) || CompareFileTime(&sourceTime, &targetTime) > 0;
        // Only a catalogue about to be copied is probed. A refused one is logged and its folder is
        // skipped with it; one that is already up to date still reaches the folder step below.
        if (needed && catalogue) {
            int closed = 0;
            if (!g_catalogueProbe || !g_catalogueProbe(path, &closed) || closed) {
                LogLine(log, path);
                continue;
            }
        }
        bool failed = false;
        if (needed) {
            char copyTarget[MAX_PATH];
            if (prefixed) {
                // The prefix goes before the whole relative path, so "X_" and "sub\b.txt" give
                // "X_sub\b.txt" under target. Whether a copy is needed was decided above on the
                // name without prefix.
                std::string name = std::string(prefix) + relative;
                if (!Join(copyTarget, target, name.c_str())) continue;
                FILETIME there;
                if (LastWriteTime(copyTarget, &there) && CompareFileTime(&there, &sourceTime) == 0)
                    continue;
            } else {
                std::strcpy(copyTarget, plain);
            }
            // Asked before the copy, so a cancel leaves this file uncopied. The flag is the
            // caller's variable and ends the loops of the enclosing calls too.
            if (window && g_progress && g_progress(window, kProgressItem, path)) {
                cancelled = true;
                break;
            }
            CreateParentFolder(copyTarget);
            if (FL1(path, copyTarget))
                ++copied;
            else
                failed = true;
        }
        if (catalogue && !failed && !cancelled) {
            // The catalogue's own folder (textures, pictures) goes with it.
            std::string folder(relative, std::strlen(relative) - 4);
            char subSource[MAX_PATH], subTarget[MAX_PATH];
            if (Join(subSource, source, folder.c_str()) && Join(subTarget, target, folder.c_str()))
                copied +=
                    Synchronize(subTarget, subSource, "*.*", prefix, true, cancelled, log, window);
        }
    }
    return copied;
}

} // namespace

namespace orvex {

void SetProgressTextHook(ProgressTextHook hook) {
    g_progress = hook;
}

void SetCatalogueHeaderProbe(CatalogueHeaderProbe probe) {
    g_catalogueProbe = probe;
}

} // namespace orvex

int DISK_ClearDirectory(const char* folder, const char* mask) {
    if (!folder || !mask) return 0;
    PathList files;
    if (files.Fill(folder, mask, 0, 0) != 0) return 0;
    for (int k = 0; k < files.Count(); ++k)
        if (!DeleteFileA(files.At(k))) return 0;
    return 1;
}

int DISK_RemoveDirectory(const char* folder) {
    if (!folder) return 0;
    // The result can be ignored: RemoveDirectoryA accepts only an empty folder, so a file left
    // behind shows in the final return value.
    DISK_ClearDirectory(folder, "*.*");
    PathList folders;
    if (folders.Fill(folder, "*.", 1, 0) == 0) {
        for (int k = 0; k < folders.Count(); ++k) {
            const char* sub = folders.At(k);
            if (IsLink(sub))
                DeleteFileA(sub);
            else
                DISK_RemoveDirectory(sub);
        }
    }
    return RemoveDirectoryA(folder) ? 1 : 0;
}

int DISK_CreateEmptyDirectory(const char* folder) {
    if (!folder) return 0;
    if (CreateDirectoryA(folder, nullptr)) return 1;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return 0;
    // A plain file of the same name also gives ERROR_ALREADY_EXISTS, and only a folder may go on
    // to be cleared.
    DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return DISK_ClearDirectory(folder, "*.*");
}

int FL72(const char* name, char* out) {
    if (!out) return 0;
    out[0] = 0;
    if (!name) return 0;
    if (FILE_Exists(name)) {
        if (std::strlen(name) >= size_t(MAX_PATH)) return 0;
        std::strcpy(out, name);
        return 1;
    }
    const char* slash = std::strrchr(name, '\\');
    if (!slash || !orvex::IsPlainFileName(slash + 1)) return 0;
    char engine[MAX_PATH];
    if (!orvex::EngineModuleFolder(engine, sizeof engine)) return 0;
    PathList folders;
    if (folders.Fill(engine, "*.", 1, 0) != 0) return 0;
    for (int k = 0; k < folders.Count(); ++k) {
        char candidate[MAX_PATH];
        if (Join(candidate, folders.At(k), slash + 1) && FILE_Exists(candidate)) {
            std::strcpy(out, candidate);
            return 1;
        }
    }
    return 0;
}

int DIR_SynchronizeOnDir(const char* target, const char* source, const char* mask,
                         const char* prefix, int recurse, int* cancelled, LIST* log, HWND window) {
    bool stop = false;
    int copied = 0;
    if (target && source && mask)
        copied = Synchronize(target, source, mask, prefix, recurse != 0, stop, log, window);
    // Written even when a null argument prevented all work.
    if (cancelled) *cancelled = stop ? 1 : 0;
    return copied;
}
