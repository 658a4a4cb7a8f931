// What both test order libraries read of the session their call block opens: its information
// items as text, and the order file's engine path as a host path.
#pragma once

#include "engine/api/exports/application.h"

#include <cstdint>
#include <string>

namespace ordertest {

inline std::string Info(int32_t session, int id) {
    char out[512] = "";
    A10013(session, out, id);
    return out;
}

// The engine names files by its own paths: "C:\dir\file" is the host's "/dir/file".
inline std::string HostFile(std::string path) {
    if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

} // namespace ordertest
