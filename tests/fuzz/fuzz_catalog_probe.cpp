// The catalogue file header probe (CATALOG_CheckFileHeader) that tells a sound catalogue from
// a damaged one before it is copied around.
#include "engine/catalog/catalog_probe.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// No catalogue writer exists yet: the seeds are headers laid out as the probe reads them.
void WriteSeeds(const std::string& dir) {
    for (int version : {28, 40}) {
        std::string header(kCatalogHeaderSize, '\0');
        const uint16_t magic = kCatalogMagic, format = 4, v = uint16_t(version);
        const uint32_t flags = 1;
        std::memcpy(header.data(), &magic, 2);
        std::memcpy(header.data() + 2, &format, 2);
        std::memcpy(header.data() + 1272, &v, 2);
        std::memcpy(header.data() + 1330, &flags, 4);
        fuzz::Seed(dir, "header" + std::to_string(version) + ".cat", header);
    }
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(fuzz::Host("in.cat"), data, size);
    int flag = -1;
    const int ok = CATALOG_CheckFileHeader(fuzz::Eng("in.cat").c_str(), &flag);
    FUZZ_CHECK((ok == 0 || ok == 1) && (flag == 0 || flag == 1));
    return 0;
}
