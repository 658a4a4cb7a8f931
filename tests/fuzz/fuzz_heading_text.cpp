// The heading lines of the configuration file: a line read into a heading and written back,
// and the written line read again.
#include "engine/model/scene/heading.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "full.txt",
               "Meubles, 2, 3,4,-1,FFFFFFFF,-1,0,-1,0, 100004 ,3,0,0,7,1.196000,1.055000,0.000000");
    fuzz::Seed(dir, "old.txt", "Meubles, 1, 3,4,-1,0,-1,0,-1,0, 100000 ,3,0,0,0");
    fuzz::Seed(dir, "damaged.txt", "X, abc, 300,1FFFFFFFFF,(q,b),0, 0 ,a,0,0,0,nan,inf,1e999");
}

// A heading read from a line keeps a terminated name; any record writes a bounded line that
// reads back into one.
void Check(const HEADING& h, bool fromLine) {
    if (fromLine && !std::memchr(h.name, 0, sizeof h.name)) std::abort();
    char line[kHeadingTextSize + 1];
    line[kHeadingTextSize] = 0x5A;
    h.ToText(line);
    if (std::strlen(line) >= size_t(kHeadingTextSize) || line[kHeadingTextSize] != 0x5A)
        std::abort();
    HEADING again;
    again.FromText(line);
    if (!std::memchr(again.name, 0, sizeof again.name)) std::abort();
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    HEADING h;
    h.FromText(text.c_str());
    Check(h, true);
    // A record of any bytes (a damaged scene file) writes a bounded line as well.
    HEADING raw{};
    std::memcpy(&raw, data, size < sizeof raw ? size : sizeof raw);
    Check(raw, false);
    return 0;
}
