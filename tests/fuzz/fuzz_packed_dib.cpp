// Packed DIBs handed over in a global block (as the loaders, the pictures of a material and
// the renderers hand them): every operation checks the block's header, colour table and rows
// before it reads a pixel.
#include "engine/base/bmp.h"
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_image_support.h"

namespace {

void SeedBlock(const std::string& dir, const std::string& name, HGLOBAL dib) {
    if (!dib) return;
    const void* p = GlobalLock(dib);
    fuzz::Seed(dir, name, std::string(static_cast<const char*>(p), GlobalSize(dib)));
    GlobalUnlock(dib);
    GlobalFree(dib);
}

void WriteSeeds(const std::string& dir) {
    HBITMAP section = DIBSECTION_Create(5, 3);
    SeedBlock(dir, "section.dib", DIBSECTION_ToDib(section));
    SeedBlock(dir, "bitmap.dib", DI5(section));
    DIBSECTION_Destroy(section);
    SeedBlock(dir, "new24.dib", DIB_New24(3, 2));
    // What the BMP reader makes of 1- and 32-bit files of the engine's writer.
    for (int bits : {1, 32}) {
        const uint8_t rows[4 * 4 * 3] = {0xFF, 0x10, 0x80, 0x01};
        DI6(rows, 3, 3, bits, fuzz::Eng("seed.bmp").c_str());
        HFILE f = _lopen(fuzz::Eng("seed.bmp").c_str(), OF_READ);
        SeedBlock(dir, "bmp" + std::to_string(bits) + ".dib", BMP_Read(f));
        _lclose(f);
    }
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    FUZZ_CHECK(dib != 0);
    std::memcpy(GlobalLock(dib), data, size);
    GlobalUnlock(dib);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    std::memcpy(GlobalLock(copy), data, size);
    GlobalUnlock(copy);
    DI3(copy, fuzz::Eng("out.bmp").c_str());
    if (HGLOBAL sized = DSD1(copy, 4, 4, 1)) GlobalFree(sized);
    fuzz::UseDib(dib);
    return 0;
}
