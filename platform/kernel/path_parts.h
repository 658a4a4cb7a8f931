// The folder part of a path, for engine paths (either slash) and host paths ('/').
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The separators of engine paths ('\\' or '/'), of engine paths that may name a drive-relative
// file ("C:name"), and of host paths.
inline constexpr std::string_view kEngineSeparators = "\\/";
inline constexpr std::string_view kEngineSeparatorsAndDrive = "\\/:";
inline constexpr std::string_view kHostSeparator = "/";

// The path up to and including its last separator, ready for a name to be appended; empty
// when the path holds none (a bare name, an empty or null path).
std::string FolderOf(std::string_view path, std::string_view separators);
std::string FolderOf(const char* path, std::string_view separators);

// The folder a host path lies in, as a name to open: without its trailing '/', "/" for a
// file of the root, "." for a bare name.
std::string FolderToOpen(std::string_view hostPath);

} // namespace platform
