// A private copy of the demo installation for a test program's engine folder: every file and
// folder of it, the engine INI's folders moved to the copy (SPACE.INI names them by absolute
// path).
#pragma once

#include "tests/support/test_folder.h"

#include <filesystem>
#include <string>

namespace testsupport {

inline bool CopyDemoInstallation(const std::string& from, const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(from, ec)) {
        const fs::path target = fs::path(folder) / fs::relative(entry.path(), from, ec);
        if (entry.is_directory()) {
            fs::create_directories(target, ec);
        } else if (entry.path().filename() == "SPACE.INI") {
            std::string text = ReadHostFile(entry.path().string());
            for (size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + folder.size()))
                text.replace(at, from.size(), folder);
            WriteHostFile(target.string(), text);
        } else if (entry.is_regular_file()) {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
        }
        if (ec) return false;
    }
    return !ec && fs::exists(fs::path(folder) / "SPACE.INI");
}

} // namespace testsupport
