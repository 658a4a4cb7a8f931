// The engine's line readers over any file: CR LF lines from an open handle (FL71), lines of a
// stream into a text list (FILE_GetLine) and the search of a run of 16-bit values (FL73).
#include "engine/base/file.h"
#include "engine/base/list.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>

namespace {

void WriteSeeds(const std::string& dir) {
    HFILE out = _lcreat(fuzz::Eng("lines.txt").c_str(), 0);
    FILE_Write(out, "first line", 10);
    FILE_WriteCRLF(out, 1);
    FILE_Write(out, "second\tline  ", 13);
    FILE_WriteCRLF(out, 2);
    FILE_Write(out, "\rlast", 5);
    _lclose(out);
    fuzz::SeedFromFile(dir, "lines.txt");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    HFILE f = fuzz::OpenInput("in.txt", data, size);
    char line[16];
    // Every call moves forward or ends at the end of the file.
    for (size_t k = 0; k <= size && FL71(f, line, sizeof line) && line[0]; ++k)
        FUZZ_CHECK(std::strlen(line) < sizeof line);
    const int16_t key = size >= 2 ? int16_t(data[0] | data[1] << 8) : 0;
    const int at = FL73(f, 2, int(size / 2), key);
    FUZZ_CHECK(at >= -1 && at < int(size / 2));
    _lclose(f);
    if (FILE* stream = std::fopen(fuzz::Host("in.txt").c_str(), "rb")) {
        LIST text;
        text.Create(16, 1);
        while (FILE_GetLine(stream, &text))
            FUZZ_CHECK(text.count >= 1);
        text.Destroy();
        std::fclose(stream);
    }
    return 0;
}
