// orvex-register [--unregister] <library>: calls the server library's own registration (or
// unregistration) through the platform's class registry.
#include "platform/com/classes.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Turns the command line into one call that registers or unregisters a server library, and reports
// the outcome as the exit code: 0 done, 1 failed, 2 wrong usage. The arguments are checked in full
// before the path is resolved, and Reason words a failed HRESULT for stderr.
int Usage() {
    std::fprintf(stderr, "usage: orvex-register [--unregister] <server library>\n");
    return 2;
}

const char* Reason(HRESULT hr) {
    switch (hr) {
    case CO_E_DLLNOTFOUND:
        return "the library cannot be loaded";
    case CO_E_ERRORINDLL:
        return "the library is no automation server (no registration export)";
    case REGDB_E_WRITEREGDB:
        return "the class registry cannot be written";
    case SELFREG_E_CLASS:
        return "the server could not write or remove its classes";
    default:
        return "the server's registration failed";
    }
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        // The option counts once and only before the library; a second one, or one after it,
        // starts with '-' and so ends in Usage.
        if (std::strcmp(argv[i], "--unregister") == 0 && !unregister && !library)
            unregister = true;
        else if (!library && argv[i][0] && argv[i][0] != '-')
            library = argv[i];
        else
            return Usage();
    }
    if (!library) return Usage();

    // The registry keeps the library's absolute path, whatever folder it was named from.
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(library, ec).lexically_normal();
    if (ec) {
        std::fprintf(stderr, "orvex-register: %s: %s\n", library, ec.message().c_str());
        return 1;
    }
    const HRESULT hr = unregister ? platform::com::UnregisterServerLibrary(path.c_str())
                                  : platform::com::RegisterServerLibrary(path.c_str());
    // Only S_OK is success: S_FALSE, though no error code, also ends here with the default reason.
    if (hr != S_OK) {
        std::fprintf(stderr, "orvex-register: %s: %s (HRESULT 0x%08X)\n", path.c_str(), Reason(hr),
                     unsigned(hr));
        return 1;
    }
    return 0;
}
