// BMP files: the packed DIB read from an open file (BMP_Read), the size probe (DI7), the load
// into a DIB section (DIBSECTION_Load) and the stacking of two files (DFC1), then everything
// the engine does with a loaded picture.
#include "engine/base/bmp.h"
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_image_support.h"

#include <vector>

namespace {

void WriteSeeds(const std::string& dir) {
    int k = 0;
    for (int bits : {1, 16, 24, 32}) {
        for (int h : {3, 1}) {
            const int w = 7;
            std::vector<uint8_t> rows(DibStride(w, WORD(bits)) * size_t(h));
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i] = uint8_t(i * 37);
            const std::string name = "seed" + std::to_string(k++) + ".bmp";
            DI6(rows.data(), w, h, bits, fuzz::Eng(name).c_str());
            fuzz::SeedFromFile(dir, name);
        }
    }
    HBITMAP section = DIBSECTION_Create(9, 5);
    DIBSECTION_Save(section, 0, 0, 75, fuzz::Eng("section.bmp").c_str());
    fuzz::SeedFromFile(dir, "section.bmp");
    DIBSECTION_Destroy(section);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    HFILE f = fuzz::OpenInput("in.bmp", data, size);
    const std::string name = fuzz::Eng("in.bmp");
    int error = 0;
    HGLOBAL dib = BMP_Read(f, &error);
    _lclose(f);
    FUZZ_CHECK(dib ? error == 0 : (error == 2001 || error == 2002 || error == 2003));
    if (dib) fuzz::UseDib(dib);

    int32_t dims[2] = {0, 0};
    DI7(name.c_str(), dims);
    if (HBITMAP section = DIBSECTION_Load(name.c_str())) {
        if (HGLOBAL back = DIBSECTION_ToDib(section)) GlobalFree(back);
        if (HBITMAP small = DIBSECTION_UnderSample(section, 2)) DIBSECTION_Destroy(small);
        DIBSECTION_Destroy(section);
    }
    // The input stacked on a small picture of the engine's own (both are rewritten).
    const uint8_t rows[8 * 3] = {};
    DI6(rows, 2, 3, 24, fuzz::Eng("base.bmp").c_str());
    DFC1(fuzz::Eng("base.bmp").c_str(), name.c_str());
    return 0;
}
