// Cluster lists (VLIST) read from a file: whole (ReadWithHeader, then checked or repaired as
// the engine does before trusting descriptors) and left in the open file, where every query
// goes through the handle.
#include "engine/base/vlist.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/vlist_probe.h"

#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    for (int n : {0, 1, 6, 40}) {
        VLIST v;
        v.Create(3, 4, 2);
        testsupport::FillClusters(v, n);
        const std::string name = "clusters" + std::to_string(n) + ".vl";
        HFILE out = _lcreat(fuzz::Eng(name).c_str(), 0);
        v.WriteWithHeader(out);
        _lclose(out);
        fuzz::SeedFromFile(dir, name);
        v.Destroy();
    }
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    HFILE f = fuzz::OpenInput("in.vl", data, size);
    testsupport::ReadVlistEveryWay(f);
    _lclose(f);
    return 0;
}
