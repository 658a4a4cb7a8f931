// Metafile pictures: placeable WMF files (METAFILE_LoadPlaceable), WMF and EMF bits read from
// an open file (METAFILE_ReadBits, ENHMETAFILE_ReadBits), each played into a small picture
// and asked for its rectangles, extents and anchor point. The EMF seeds carry world
// transforms, so that turned, scaled and refused transforms reach playback.
#include "engine/draw/metafile.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_image_support.h"
#include "tests/support/emf_builder.h"

#include <cstring>

namespace {

// The pictures use a pen as object 1, so the header gives two handles.
struct EmfBuilder : testsupport::EmfBuilder {
    // Handle 0 of an EMF stands for the metafile itself, which leaves index 1 for the pen.
    EmfBuilder() : testsupport::EmfBuilder(2) {}
};

// Copies the bit pattern of a float, because Rec takes its parameters as 32-bit integers while
// transform records hold floats. 1.0f gives 0x3F800000; a plain conversion would give 1.
int32_t FloatBits(float v) {
    int32_t i;
    std::memcpy(&i, &v, 4);
    return i;
}

void WriteSeeds(const std::string& dir) {
    HDC rec = CreateMetaFileA(nullptr);
    SetWindowOrgEx(rec, -5, -5, nullptr);
    SetWindowExtEx(rec, 200, 100, nullptr);
    IntersectClipRect(rec, 0, 0, 150, 90);
    MoveToEx(rec, 1, 2, nullptr);
    LineTo(rec, 40, 50);
    // The first two points coincide, so both the polygon and the polyline contain an edge of zero
    // length.
    POINT pts[4] = {{0, 0}, {0, 0}, {30, 10}, {10, 30}};
    Polygon(rec, pts, 4);
    Polyline(rec, pts, 3);
    // The counts must add up to the points supplied, here 3 + 3 = 6, since PolyPolygon reads that
    // many from the array.
    int counts[2] = {3, 3};
    POINT poly[6] = {{1, 1}, {20, 1}, {10, 20}, {5, 5}, {25, 5}, {15, 25}};
    PolyPolygon(rec, poly, counts, 2);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
    HGDIOBJ old = SelectObject(rec, pen);
    Ellipse(rec, 10, 10, 60, 40);
    Arc(rec, 0, 0, 40, 40, 0, 20, 40, 20);
    Pie(rec, 0, 0, 40, 40, 0, 20, 40, 20);
    RoundRect(rec, 5, 5, 50, 50, 4, 4);
    // The pen has to leave the DC before it is deleted, as GDI does not delete a selected pen.
    SelectObject(rec, old);
    DeleteObject(pen);
    TextOutA(rec, 3, 3, "Plan", 4);
    HMETAFILE mf = CloseMetaFile(rec);
    METAFILE_FRAME frame{mf, {0, 0, 200, 100}};
    METAFILE_SavePlaceable(fuzz::Eng("plan.wmf").c_str(), &frame, 7);
    fuzz::SeedFromFile(dir, "plan.wmf");
    // The same picture goes out through the bits writer, for the METAFILE_ReadBits path of the
    // target. The handle is needed until then, so it is deleted only after both files are written.
    HFILE out = _lcreat(fuzz::Eng("bits.wmf").c_str(), 0);
    METAFILE_WriteBits(mf, out, 0);
    _lclose(out);
    fuzz::SeedFromFile(dir, "bits.wmf");
    METAFILE_Delete(&mf);

    EmfBuilder emf;
    // The 16-bit records give a bounding box, a count and then one packed point per integer, x in
    // the low half and y in the high half: 0x00050001 is (1, 5) and 0x00100020 is (32, 16). The
    // chord swaps the arc's start and end points, so it takes the opposite half of the ellipse.
    emf.Rec(EMR_SETMAPMODE, {1})
        .Rec(EMR_SETWINDOWORGEX, {-10, -10})
        .Rec(EMR_SETWINDOWEXTEX, {100, 100})
        .Comment("Quessel:0;12;34")
        .Rec(EMR_CREATEPEN, {1, 0, 2, 0, 0x0000FF})
        .Rec(EMR_SELECTOBJECT, {1})
        .Rec(EMR_MOVETOEX, {3, 3})
        .Rec(EMR_LINETO, {50, 60})
        .Rec(EMR_RECTANGLE, {2, 2, 30, 30})
        .Rec(EMR_ELLIPSE, {5, 5, 25, 35})
        .Rec(EMR_ARC, {0, 0, 40, 40, 0, 20, 40, 20})
        .Rec(EMR_CHORD, {0, 0, 40, 40, 40, 20, 0, 20})
        .Rec(EMR_PIE, {0, 0, 40, 40, 0, 20, 40, 20})
        .Rec(EMR_POLYLINE16, {0, 0, 40, 40, 3, 0x00050001, 0x00100020, 0x00030030})
        .Rec(EMR_POLYGON16, {0, 0, 40, 40, 3, 0x00050001, 0x00100020, 0x00030030});
    HENHMETAFILE e = emf.Make();
    out = _lcreat(fuzz::Eng("pic.emf").c_str(), 0);
    ENHMETAFILE_WriteBits(e, out, 0);
    _lclose(out);
    fuzz::SeedFromFile(dir, "pic.emf");
    ENHMETAFILE_Delete(&e);

    // World transforms: turned, composed both ways, kept by a save, reset, refused.
    const int32_t c = FloatBits(0.8f), s = FloatBits(0.6f), one = FloatBits(1), two = FloatBits(2);
    // The matrix turns without scaling, since 0.8² + 0.6² = 1, and then shifts by (20, 5). The
    // rectangle's corner (15, 10) lands at x = 12 - 6 + 20 = 26 and y = 9 + 8 + 5 = 22.
    EmfBuilder turned;
    // Mode 2 applies the new matrix before the current one and mode 3 after it. RESTOREDC returns
    // to the state saved before the turn; the all-zero matrix that follows cannot be inverted, and
    // mode 1 resets to identity whatever its six numbers are. The text offset 76 counts from the
    // start of the record: 8 bytes of type and size plus 17 integers of 4 bytes.
    turned.Rec(EMR_CREATEPEN, {1, 0, 3, 0, 0x00FF00})
        .Rec(EMR_SELECTOBJECT, {1})
        .Rec(EMR_SAVEDC, {})
        .Rec(EMR_SETWORLDTRANSFORM, {c, s, -s, c, FloatBits(20), FloatBits(5)})
        .Rec(EMR_RECTANGLE, {0, 0, 15, 10})
        .Rec(EMR_ROUNDRECT, {0, 0, 15, 10, 4, 4})
        .Rec(EMR_ELLIPSE, {2, 2, 12, 8})
        .Rec(EMR_MODIFYWORLDTRANSFORM, {two, 0, 0, one, FloatBits(-3), 0, 2})
        .Rec(EMR_PIE, {0, 0, 10, 10, 10, 5, 5, 0})
        .Rec(EMR_ARCTO, {0, 0, 10, 10, 5, 0, 0, 5})
        .Rec(EMR_INTERSECTCLIPRECT, {0, 0, 30, 30})
        .Rec(EMR_MODIFYWORLDTRANSFORM, {one, 0, 0, two, 0, FloatBits(4), 3})
        .Rec(EMR_POLYLINE16, {0, 0, 40, 40, 3, 0x00050001, 0x00100020, 0x00030030})
        .Rec(EMR_EXTTEXTOUTA, {0, 0, 0, 0, 1, 0, 0, 2, 2, 2, 76, 4, 0, 0, 9, 9, 0, 0x00006141})
        .Rec(EMR_RESTOREDC, {-1})
        .Rec(EMR_SETWORLDTRANSFORM, {0, 0, 0, 0, 0, 0})
        .Rec(EMR_MODIFYWORLDTRANSFORM, {0, 0, 0, 0, 0, 0, 1})
        .Rec(EMR_RECTANGLE, {1, 1, 9, 9});
    e = turned.Make();
    out = _lcreat(fuzz::Eng("turned.emf").c_str(), 0);
    ENHMETAFILE_WriteBits(e, out, 0);
    _lclose(out);
    fuzz::SeedFromFile(dir, "turned.emf");
    ENHMETAFILE_Delete(&e);
}

// Borrows mf and deletes only the copy it makes, so the caller still owns the original. Results
// are ignored, because the calls only have to survive a damaged picture.
void UseWmf(HMETAFILE mf, HDC dc) {
    const int32_t size[2] = {40, 40};
    RECT r{};
    METAFILE_GetFrameRect(mf, &r);
    METAFILE_GetWindowRect(mf, &r);
    METAFILE_GetExtents(mf, &r);
    METAFILE_PlayInRect(mf, POINT2D{0, 0}, size, dc);
    // Played again without fitting, so the picture's own window records act directly on the DC.
    PlayMetaFile(dc, mf);
    METAFILE_GetBitsSize(mf);
    HMETAFILE copy = METAFILE_Copy(mf);
    METAFILE_Delete(&copy);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared before the canvas, so it is destroyed after the canvas has released its bitmap and
    // DC.
    fuzz::HeapGuard heap;
    fuzz::Canvas canvas(40, 40);
    const int32_t pictureSize[2] = {40, 40};
    fuzz::WriteFile(fuzz::Host("in.wmf"), data, size);
    METAFILE_PLACEABLE loaded{};
    int32_t reserved = 0;
    if (METAFILE_LoadPlaceable(fuzz::Eng("in.wmf").c_str(), &loaded, &reserved)) {
        UseWmf(loaded.hmf, canvas.dc);
        METAFILE_Delete(&loaded.hmf);
    }
    // The same with the header's checksum made right, so that damage behind it is read.
    if (size >= sizeof(METAFILE_PLACEABLEHEADER)) {
        std::string fixed(reinterpret_cast<const char*>(data), size);
        uint16_t sum = 0;
        // The checksum is the XOR of the ten little-endian words in bytes 0 to 19, and it is
        // stored at byte 20. A header starting D7 CD C6 9A gives 0xCDD7 ^ 0x9AC6 = 0x5711 after
        // two words. The uint8_t casts keep bytes above 0x7F from being sign-extended into the
        // upper half.
        for (int i = 0; i < 10; ++i)
            sum ^= uint16_t(uint8_t(fixed[2 * i]) | uint8_t(fixed[2 * i + 1]) << 8);
        std::memcpy(fixed.data() + 20, &sum, 2);
        fuzz::WriteFile(fuzz::Host("fixed.wmf"), fixed);
        if (METAFILE_LoadPlaceable(fuzz::Eng("fixed.wmf").c_str(), &loaded, &reserved)) {
            UseWmf(loaded.hmf, canvas.dc);
            METAFILE_Delete(&loaded.hmf);
        }
    }
    HFILE f = _lopen(fuzz::Eng("in.wmf").c_str(), OF_READ);
    FUZZ_CHECK(f != HFILE_ERROR);
    HMETAFILE mf = 0;
    // Success alone is not enough: without a handle there is nothing to play or delete.
    if (METAFILE_ReadBits(&mf, f, int32_t(size)) && mf) {
        UseWmf(mf, canvas.dc);
        METAFILE_Delete(&mf);
    }
    // The WMF reader has moved the file position, so go back to let the EMF reader see the same
    // bytes from the start.
    _llseek(f, 0, 0);
    HENHMETAFILE e = 0;
    if (ENHMETAFILE_ReadBits(&e, f, int32_t(size)) && e) {
        RECT r{};
        int32_t point[2] = {0, 0};
        ENHMETAFILE_GetWindowRect(e, &r);
        ENHMETAFILE_GetMarkerPoint(e, point);
        ENHMETAFILE_PlayInRect(e, POINT2D{0, 0}, pictureSize, canvas.dc);
        ENHMETAFILE_GetBitsSize(e);
        HENHMETAFILE copy = ENHMETAFILE_Copy(e);
        // The copy and the original are separate handles, and each is deleted once.
        ENHMETAFILE_Delete(&copy);
        ENHMETAFILE_Delete(&e);
    }
    _lclose(f);
    return 0;
}
