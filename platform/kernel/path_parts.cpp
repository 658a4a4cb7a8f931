/*
 * Cuts the folder out of a path by text alone, without looking at the disk.
 */
#include "platform/kernel/path_parts.h"

namespace platform {

std::string FolderOf(std::string_view path, std::string_view separators) {
    const size_t cut = path.find_last_of(separators);
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

std::string FolderOf(const char* path, std::string_view separators) {
    return path ? FolderOf(std::string_view(path), separators) : std::string();
}

std::string FolderToOpen(std::string_view hostPath) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string_view::npos) return ".";
    // A slash at 0 means a file of the root: "/a" gives "/", where "/a/b" gives "/a".
    return slash == 0 ? std::string("/") : std::string(hostPath.substr(0, slash));
}

} // namespace platform
