// What every fuzz target shares: a private folder mapped to drive D: (the input is written
// there as a file for the readers that open files), a private settings folder, the seed mode
// that writes valid files made by the engine's own writers, and the check that a run leaves
// no block of the global heap and no GDI object behind.
//
// Seed mode: `fuzz_x -seeds=DIR` writes the target's seed files into DIR and ends; libFuzzer
// never sees the flag, since the program ends inside LLVMFuzzerInitialize.
#pragma once

#include "platform/gdi/objects.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>

namespace fuzz {

namespace fs = std::filesystem;

// The process's own folder; removed when the process ends.
inline std::string& Folder() {
    static std::string folder;
    return folder;
}

// "D:\name" for the engine, and its host path.
inline std::string Eng(const std::string& name) {
    return "D:\\" + name;
}
inline std::string Host(const std::string& name) {
    return Folder() + "/" + name;
}

inline void WriteFile(const std::string& hostPath, const void* data, size_t size) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}
inline void WriteFile(const std::string& hostPath, const std::string& bytes) {
    WriteFile(hostPath, bytes.data(), bytes.size());
}
inline std::string ReadFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fault the sanitizers cannot see (a heap block left behind, a result out of its range):
// reported as a crash so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) ::fuzz::Fail(#cond);                                                          \
    } while (0)

// The input written as the file `name` in the private folder and opened for reading through
// the engine's file calls; the caller closes it.
inline HFILE OpenInput(const std::string& name, const uint8_t* data, size_t size) {
    WriteFile(Host(name), data, size);
    HFILE f = _lopen(Eng(name).c_str(), OF_READ);
    FUZZ_CHECK(f != HFILE_ERROR);
    return f;
}

// Counts the heap's blocks and the GDI objects over one run.
class HeapGuard {
  public:
    HeapGuard() : blocks_(platform::HeapLiveBlocks()), objects_(platform::GdiLiveObjects()) {}
    ~HeapGuard() {
        if (platform::HeapLiveBlocks() != blocks_) Fail("global heap blocks left behind");
        if (platform::GdiLiveObjects() != objects_) Fail("GDI objects left behind");
    }

  private:
    size_t blocks_;
    size_t objects_;
};

// Called from LLVMFuzzerInitialize: makes the folders and, in seed mode, writes the seeds
// through `seeds(dir)` (files it writes under Folder() are copied there) and ends.
inline void Init(int* argc, char*** argv, const std::function<void(const std::string&)>& seeds) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvex-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) Fail("no temporary folder");
    Folder() = pattern;
    fs::create_directories(Folder() + "/settings");
    platform::SetSettingsFolder(Folder() + "/settings");
    platform::SetTempFolder(Folder());
    platform::SetDriveRoot('D', Folder());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    });
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (std::strncmp(arg, "-seeds=", 7) == 0) {
            const std::string dir = arg + 7;
            fs::create_directories(dir);
            seeds(dir);
            std::exit(0);
        }
    }
}

// A seed file of the corpus: `bytes` under `name`.
inline void Seed(const std::string& dir, const std::string& name, const std::string& bytes) {
    WriteFile(dir + "/" + name, bytes);
}
// The file a writer made in the private folder, copied into the corpus.
inline void SeedFromFile(const std::string& dir, const std::string& name) {
    Seed(dir, name, ReadFile(Host(name)));
}

} // namespace fuzz

// Each target defines these two and its seed writer.
#define ORVEX_FUZZ_INIT(seedWriter)                                                                \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                 \
        ::fuzz::Init(argc, argv, seedWriter);                                                      \
        return 0;                                                                                  \
    }
