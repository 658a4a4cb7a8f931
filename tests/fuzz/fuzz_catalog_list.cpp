// The catalogue list "catalogs.lst" (LSCATINFO::LoadFromFolder): a 20-byte list header and
// 128-byte records read whole into the process-wide list.
#include "engine/catalog/catalog_list.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

namespace {

void WriteSeeds(const std::string& dir) {
    // 276 bytes, all zero at first, so the names copied in below without their terminator still
    // end in one.
    std::string bytes(20 + 2 * 128, '\0');
    const int32_t count = 2;
    const int16_t itemSize = 128;
    std::memcpy(bytes.data(), &count, 4);
    std::memcpy(bytes.data() + 12, &itemSize, 2);
    std::memcpy(bytes.data() + 20, "Kitchen", 7);
    std::memcpy(bytes.data() + 20 + 68, "KITCHEN", 7);
    bytes[20 + 77] = 1;
    // The second record starts at 148, which is 20 + 128; its fields use the same offsets as the
    // first.
    std::memcpy(bytes.data() + 148, "Bath", 4);
    std::memcpy(bytes.data() + 148 + 68, "BATH", 4);
    bytes[148 + 106] = char(0x80);
    fuzz::Seed(dir, "catalogs.lst", bytes);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(fuzz::Host("catalogs.lst"), data, size);
    LSCATINFO list{};
    list.Create(9, int(sizeof(CATINFO)));
    const int ok = list.LoadFromFolder("D:\\");
    FUZZ_CHECK(ok == 0 || ok == 1);
    // An accepted list must fit in the file: 276 bytes allow two records at most. The 64-bit
    // product keeps a huge count from wrapping round and passing.
    FUZZ_CHECK(!ok || int64_t(list.count) * 128 + 20 <= int64_t(size));
    char title[64];
    list.GetTitle("KITCHEN", title, sizeof title);
    // This also runs after a refused load, so the count must match the stored items then too.
    for (int i = 0; i < list.count; ++i)
        static_cast<const CATINFO*>(list.UseItem(i))->IsActive();
    list.Destroy();
    return 0;
}
