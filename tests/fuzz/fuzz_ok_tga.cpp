// TGA texture files of the photo renderer library: decoded from memory and read from a file
// through the platform, both checked against what the header announced.
#include "engine/base/tga.h"
#include "platform/outside/ok/ok.h"
#include "platform/outside/ok/ok_tga.h"
#include "tests/fuzz/fuzz_support.h"

#include <vector>

namespace {

void WriteSeeds(const std::string& dir) {
    // The engine's own files: 8, 24 and 32 bits from a 24-bit DIB, rows from the bottom.
    const int w = 5, h = 3;
    std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER) + DibStride(w, 24) * h);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = w;
    info->biHeight = h;
    info->biPlanes = 1;
    info->biBitCount = 24;
    uint8_t* pixels = dib.data() + sizeof(BITMAPINFOHEADER);
    for (size_t i = 0; i < DibStride(w, 24) * h; ++i)
        pixels[i] = uint8_t(i * 29);
    for (int bits : {8, 24, 32}) {
        const std::string name = "dec" + std::to_string(bits) + ".tga";
        DIB_SaveTga(info, pixels, nullptr, bits, fuzz::Eng(name).c_str());
        fuzz::Seed(dir, name, fuzz::ReadFile(fuzz::Host(name)));
    }
    // Grey of type 3 stored from the top, with an identification text.
    std::string grey(18, '\0');
    grey[0] = 2;
    grey[2] = 3;
    grey[12] = 2;
    grey[14] = 2;
    grey[16] = 8;
    grey[17] = 0x20;
    grey += "id";
    grey += std::string("\x10\x20\x30\x40", 4);
    fuzz::Seed(dir, "grey.tga", grey);
}

void CheckImage(okr::TgaResult r, const okr::TgaImage& image) {
    if (r != okr::TgaResult::Ok) {
        FUZZ_CHECK(image.texels.empty());
        return;
    }
    FUZZ_CHECK(image.width >= 1 && image.width <= kPhotoMaxTextureSide);
    FUZZ_CHECK(image.height >= 1 && image.height <= kPhotoMaxTextureSide);
    FUZZ_CHECK(image.texels.size() == size_t(image.width) * size_t(image.height));
    if (!image.alpha)
        for (uint32_t t : image.texels)
            FUZZ_CHECK((t >> 24) == 0xFF);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    okr::TgaImage fromMemory;
    const okr::TgaResult a = okr::DecodeTga(data, size, kPhotoMaxTextureSide, &fromMemory);
    CheckImage(a, fromMemory);

    fuzz::WriteFile(fuzz::Host("in.tga"), data, size);
    okr::TgaImage fromFile;
    const okr::TgaResult b =
        okr::LoadTgaFile(fuzz::Eng("in.tga").c_str(), kPhotoMaxTextureSide, &fromFile);
    CheckImage(b, fromFile);
    // The file holds the same bytes: both readers agree.
    FUZZ_CHECK(a == b);
    FUZZ_CHECK(fromMemory.texels == fromFile.texels);
    return 0;
}
