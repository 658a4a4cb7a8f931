// The ProgID registry file (com_classes.ini of the settings folder): the classes and type
// libraries listed, a ProgID looked up, a class and a type library registered and removed (the
// file rewritten). No server library
// is loaded: the paths in the file are the input's.
#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "platform/com/typeinfo.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>

namespace {

const GUID kFirst{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kSecond{0xCAFEF00D, 0x1, 0x2, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}};

void WriteSeeds(const std::string& dir) {
    const std::string file = platform::com::RegistryFile();
    std::remove(file.c_str());
    platform::com::RegisterClassEntry("Orvantis.Appli", kFirst, "/opt/orvex/libOrvantis.so");
    platform::com::RegisterClassEntry("Orvantis.Scene", kFirst, "/opt/orvex/libOrvantis.so");
    platform::com::RegisterClassEntry("pendix.Wizard", kSecond, "/opt/orvex/plugins/libpendix.so");
    platform::com::RegisterTypeLibEntry(kSecond, 14, 2, 0x409, "/opt/orvex/libOrvantis.so");
    fuzz::Seed(dir, "com_classes.ini", fuzz::ReadFile(file));
    std::remove(file.c_str());
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    const std::string file = platform::com::RegistryFile();
    fuzz::WriteFile(file, data, size);
    for (const platform::com::ClassEntry& entry : platform::com::RegisteredClasses()) {
        std::u16string progId(entry.progId.begin(), entry.progId.end());
        CLSID clsid{};
        CLSIDFromProgID(progId.c_str(), &clsid);
    }
    CLSID clsid{};
    CLSIDFromProgID(u"Orvantis.Appli", &clsid);
    platform::com::RegisterClassEntry("Orvantis.Extra", kSecond, "/opt/orvex/libextra.so");
    platform::com::UnregisterClassEntry(kFirst);
    platform::com::RegisteredClasses();
    platform::com::RegisteredTypeLibs();
    platform::com::RegisterTypeLibEntry(kFirst, 1, 0, 0x409, "/opt/orvex/libextra.so");
    platform::com::UnregisterTypeLibEntry(kSecond);
    platform::com::RegisteredTypeLibs();
    std::remove(file.c_str());
    return 0;
}
