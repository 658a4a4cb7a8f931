// INI patch files (INIFILE_Update) applied to an INI file the engine wrote, then the patched
// file read back.
#include "engine/base/inifile.h"
#include "platform/kernel/profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Rebuilds the starting INI through the profile API, which adds to a file that already exists. The
// caller deletes a.ini first, otherwise keys left by the previous patch would carry over into this
// run.
void WriteBase() {
    const std::string ini = fuzz::Eng("a.ini");
    WritePrivateProfileStringA("Main", "A", "1", ini.c_str());
    WritePrivateProfileStringA("Main", "B", "two", ini.c_str());
    WritePrivateProfileStringA("Other", "C", "3", ini.c_str());
}

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "patch1.txt",
               "[Main]\r\nA=5\r\n-B\r\n+D=4\r\n~A=E\r\n~[Other]=Renamed\r\nC=9\r\n-[Main]\r\n"
               "+[New]\r\nX=\r\n; comment\r\n");
    fuzz::Seed(dir, "patch2.txt", "+[Main]\n+A=7\n~[Main]=Main2\n-[Other]\n[Other]\nC=\n");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    std::remove(fuzz::Host("a.ini").c_str());
    std::remove(fuzz::Host("log.txt").c_str());
    WriteBase();
    fuzz::WriteFile(fuzz::Host("p.txt"), data, size);
    // The result must be 1 for any bytes, including lines that form no valid patch.
    FUZZ_CHECK(INIFILE_Update(fuzz::Eng("a.ini").c_str(), fuzz::Eng("p.txt").c_str(),
                              fuzz::Eng("log.txt").c_str()) == 1);
    char value[64];
    // The patch may have removed or renamed the key, in which case the empty default comes back; a
    // long value is cut to 63 characters and a terminator.
    GetPrivateProfileStringA("Main", "A", "", value, sizeof value, fuzz::Eng("a.ini").c_str());
    char names[512];
    GetPrivateProfileSectionNamesA(names, sizeof names, fuzz::Eng("a.ini").c_str());
    return 0;
}
