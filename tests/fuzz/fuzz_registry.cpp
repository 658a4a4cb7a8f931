// The registry store file (registry.dat of the settings folder): every call reads it as it
// stands, so the keys and values are opened, enumerated and read, then one value is written
// (the whole store rewritten) and one key deleted.
#include "engine/base/registry.h"
#include "platform/kernel/registry.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>

namespace {

// Removes the store before the first write, so the seed holds just these four entries whatever an
// earlier run left, and again once its bytes are copied.
void WriteSeeds(const std::string& dir) {
    std::remove(platform::RegistryPath().c_str());
    const char text[] = "Veltura";
    const DWORD number = 0x12345678;
    const BYTE binary[5] = {0, 1, 2, 0xFE, 0xFF};
    // The size passed is 9: three letters and a NUL twice, then the literal's own terminator,
    // which is the empty string that closes a multi-string list.
    const char multi[] = "one\0two\0";
    REG_WriteEntry(HKEY_CURRENT_USER, "Software\\Veltura\\Settings", "Name", REG_SZ, text,
                   sizeof text);
    REG_WriteEntry(HKEY_CURRENT_USER, "Software\\Veltura\\Settings", "Count", REG_DWORD, &number,
                   sizeof number);
    REG_WriteEntry(HKEY_CURRENT_USER, "Software\\Veltura\\Settings\\Deeper", "", REG_BINARY, binary,
                   sizeof binary);
    REG_WriteEntry(HKEY_LOCAL_MACHINE, "Software\\Veltura", "List", REG_MULTI_SZ, multi,
                   sizeof multi);
    fuzz::Seed(dir, "registry.dat", fuzz::ReadFile(platform::RegistryPath()));
    std::remove(platform::RegistryPath().c_str());
}

// Every sub-key and value under key, a few levels down.
void Walk(HKEY key, int depth) {
    char name[64];
    BYTE data[64];
    for (DWORD i = 0; i < 16; ++i) {
        // Both sizes go in as capacities and come back as lengths, so they are set afresh on each
        // turn.
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != 0) break;
        DWORD size = 0;
        // With no data buffer this asks for the value's size alone.
        RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        // Buffers too small for the value or the name.
        BYTE small[3];
        // The call above left the value's size here; the real capacity of 3 must be restored, or
        // the next call could write past the buffer.
        size = sizeof small;
        RegQueryValueExA(key, name, nullptr, &type, small, &size);
        char shortName[2];
        nameSize = sizeof shortName;
        dataSize = sizeof small;
        RegEnumValueA(key, i, shortName, &nameSize, nullptr, &type, small, &dataSize);
    }
    // The roots come in at depth 0 and keys at depth 4 open no sub-keys. With 16 entries a level,
    // this bounds the work on any input.
    for (DWORD i = 0; i < 16 && depth < 4; ++i) {
        DWORD nameSize = sizeof name;
        FILETIME time{};
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, &time) != 0) break;
        char shortName[2], keyClass[2];
        DWORD shortSize = sizeof shortName, classSize = sizeof keyClass;
        RegEnumKeyExA(key, i, shortName, &shortSize, nullptr, keyClass, &classSize, &time);
        HKEY sub = 0;
        // Each key opened is closed after its subtree is walked, which the open-key check at the
        // end of the run relies on.
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) == 0) {
            Walk(sub, depth + 1);
            RegCloseKey(sub);
        }
    }
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(platform::RegistryPath(), data, size);
    Walk(HKEY_CURRENT_USER, 0);
    Walk(HKEY_LOCAL_MACHINE, 0);
    char value[32];
    // The result is ignored, since the input need not hold this value.
    REG_ReadEntry(HKEY_CURRENT_USER, "Software\\Veltura\\Settings", "Name", value, sizeof value);
    const DWORD number = 7;
    REG_WriteEntry(HKEY_CURRENT_USER, "Software\\Veltura\\Settings", "Count", REG_DWORD, &number,
                   sizeof number);
    REG_DeleteEntry(HKEY_CURRENT_USER, "Software\\Veltura\\Settings", "Name");
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Veltura\\Settings\\Deeper");
    FUZZ_CHECK(platform::RegistryOpenKeys() == 0);
    std::remove(platform::RegistryPath().c_str());
    return 0;
}
