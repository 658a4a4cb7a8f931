// JPEG files: the size probe (JPEG_GetSize, DI7), the packed DIB (DIB_LoadJpeg, DI2) and the
// class's read from an open file (JPEGFILE::ReadFromHandle), then what the engine does with
// the picture.
#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "engine/base/imagefile.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_image_support.h"

namespace {

void WriteSeeds(const std::string& dir) {
    int k = 0;
    for (int w : {1, 8, 17}) {
        for (int quality : {10, 90}) {
            HBITMAP section = DIBSECTION_Create(w, 5 + w % 3);
            {
                HDC dc = CreateCompatibleDC(0);
                HGDIOBJ old = SelectObject(dc, section);
                HBRUSH brush = CreateSolidBrush(RGB(200, 40 * w, 90));
                HGDIOBJ oldBrush = SelectObject(dc, brush);
                Ellipse(dc, 0, 0, w, 4);
                SelectObject(dc, oldBrush);
                DeleteObject(brush);
                SelectObject(dc, old);
                DeleteDC(dc);
            }
            const std::string name = "seed" + std::to_string(k++) + ".jpg";
            DIBSECTION_Save(section, 0, 0, quality, fuzz::Eng(name).c_str());
            fuzz::SeedFromFile(dir, name);
            DIBSECTION_Destroy(section);
        }
    }
    HGLOBAL dib = DIB_New24(6, 4);
    DIB_SaveJpeg(dib, fuzz::Eng("dib.jpg").c_str());
    fuzz::SeedFromFile(dir, "dib.jpg");
    GlobalFree(dib);
}

// The reader refuses a side beyond kJpegMaxSide from the header; below that, a header claiming
// a large picture is legal but only makes every run slow (a picture of 16384 x 16384 takes
// 768 MB and seconds to decode). Pictures of up to 16 million pixels are decoded here.
constexpr int64_t kLargestPicture = 4096 * 4096;

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.jpg"), data, size);
    const std::string name = fuzz::Eng("in.jpg");
    int w = 0, h = 0;
    if (!JPEG_GetSize(name.c_str(), &w, &h)) return 0;
    FUZZ_CHECK(w >= 0 && h >= 0);
    int32_t dims[2] = {0, 0};
    DI7(name.c_str(), dims);
    if (w > kJpegMaxSide || h > kJpegMaxSide) {
        // Refused before anything is decoded or allocated.
        FUZZ_CHECK(!DIB_LoadJpeg(name.c_str()));
        return 0;
    }
    if (int64_t(w) * h > kLargestPicture) return 0;
    if (HGLOBAL dib = DIB_LoadJpeg(name.c_str())) fuzz::UseDib(dib);
    int16_t w16 = 0, h16 = 0;
    if (HGLOBAL dib = DI2(name.c_str(), &w16, &h16)) GlobalFree(dib);
    HFILE f = _lopen(name.c_str(), OF_READ);
    FUZZ_CHECK(f != HFILE_ERROR);
    {
        JPEGFILE jpeg;
        if (jpeg.ReadFromHandle(f)) {
            if (HGLOBAL dib = jpeg.TakeDib()) GlobalFree(dib);
        }
        jpeg.Free();
    }
    _lclose(f);
    return 0;
}
