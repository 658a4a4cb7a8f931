// The desktop's user-dirs file (XDG_CONFIG_HOME/user-dirs.dirs) that names the documents,
// desktop, pictures and templates folders: each read and given in engine form.
#include "platform/kernel/folders.h"
#include "platform/kernel/paths.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

namespace {

void WriteSeeds(const std::string& dir) {
    // The seed mixes the line forms a reader meets: a comment, paths under $HOME, an indented line
    // with an absolute path, and a name with a two-byte UTF-8 letter.
    fuzz::Seed(dir, "user-dirs.dirs",
               "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
               "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n  XDG_PICTURES_DIR=\"/srv/Images\"\n"
               "XDG_TEMPLATES_DIR=\"$HOME/Mod\xc3\xa8les\"\n");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initializer runs once per process, so the folder and both variables stand before
    // the first look-up; later inputs only rewrite the file.
    static const bool ready = [] {
        std::filesystem::create_directories(fuzz::Host("xdg"));
        setenv("XDG_CONFIG_HOME", fuzz::Host("xdg").c_str(), 1);
        setenv("HOME", fuzz::Folder().c_str(), 1);
        return true;
    }();
    (void)ready;
    fuzz::WriteFile(fuzz::Host("xdg/user-dirs.dirs"), data, size);
    for (int csidl : {CSIDL_PERSONAL, CSIDL_DESKTOPDIRECTORY, CSIDL_MYPICTURES, CSIDL_TEMPLATES}) {
        char out[MAX_PATH + 8];
        const HRESULT r = SHGetFolderPathA(0, csidl, 0, 0, out);
        // The length is checked whatever the call returned, so even a failed look-up must leave a
        // terminated string in out.
        FUZZ_CHECK(std::strlen(out) < MAX_PATH);
        (void)r;
    }
    return 0;
}
