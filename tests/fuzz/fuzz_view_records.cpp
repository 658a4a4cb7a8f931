// The view records of a scene file header: a placement cursor (124 bytes) and a drawing
// store (2,302 bytes) read from the input, then the cursor drawn, hit-tested and walked and
// the store's entries kept, as a loaded scene would.
#include "engine/draw/cursor.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "tests/fuzz/fuzz_support.h"

#include <vector>

namespace {

void WriteSeeds(const std::string& dir) {
    CURSOR c{};
    c.type = kCursorSquare;
    c.size = 100;
    c.SetForType();
    c.Put(1200, 600, 0, 1.0);
    SCENE2D s{};
    s.Create(0x4004);
    s.perspective.Set(3000, 3000, 2500, 30, 20, 60);
    // The two records lie back to back, cursor first, so the store starts at offset
    // sizeof(CURSOR). The target cuts its input at the same place, and both must change together.
    std::string bytes(sizeof(CURSOR) + sizeof(SCENE2D), '\0');
    c.ToFileRecord(reinterpret_cast<uint8_t*>(bytes.data()));
    s.ToFileRecord(reinterpret_cast<uint8_t*>(bytes.data()) + sizeof(CURSOR));
    s.Destroy();
    fuzz::Seed(dir, "header.bin", bytes);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    std::vector<uint8_t> bytes(data, data + size);
    // A short input is filled up with zeros and a long one is cut, so both record reads below get
    // a full record whatever the size. The untouched data and size still serve the exact-size
    // check.
    bytes.resize(sizeof(CURSOR) + sizeof(SCENE2D));

    CURSOR c{};
    FUZZ_CHECK(c.ReadFileRecord(bytes.data(), int(sizeof(CURSOR))) == 1);
    CURSOR whole{};
    // A record is accepted at its exact size alone: one byte more or less than sizeof(CURSOR) must
    // give 0.
    FUZZ_CHECK(whole.ReadFileRecord(data, int(size)) == (size == sizeof(CURSOR) ? 1 : 0));
    SCENE2D s{};
    s.Create(0x4004);
    const uint8_t* image = bytes.data() + sizeof(CURSOR);
    FUZZ_CHECK(s.ReadFileRecord(image, int(sizeof(SCENE2D))) == 1);
    FUZZ_CHECK(s.UseInteractivity() != nullptr);

    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 32;
        bi.bmiHeader.biHeight = 32;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        const double scale = 1.0;
        c.Draw2D(dc);
        c.Draw3D(&s.elevation, &scale, dc);
        c.Draw3D(&s.perspective, &scale, dc);
        const POINT2D p{3, 4};
        const int zone = c.GetZoneOfPoint2D(&p, &s.elevation, dc);
        FUZZ_CHECK(zone >= -1 && zone < 6);
        POINT2D corners[4];
        c.GetDeviceCorners(corners, dc);
        // The first bitmap goes back in before the deletions, because GDI does not delete a bitmap
        // that is still selected into a device context.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    c.MoveForward(100);
    c.MoveSideward(-100);
    c.ProjectOnElevation(&s.elevation);

    // The count is traced from an empty store: two new entries, one inserted and one duplicated
    // make four, and removing two leaves two. The final check therefore also fails if the record
    // read from the input brought entries of its own.
    FUZZ_CHECK(s.NewEntry() == 1 && s.NewEntry() == 1);
    FUZZ_CHECK(s.InsertEntry(1) == 1);
    FUZZ_CHECK(s.DuplicateEntry(0, 5, 5) == 1);
    FUZZ_CHECK(s.RemoveEntries(1, 2) == 1);
    FUZZ_CHECK(s.GetEntryNb() == 2);
    s.Destroy();
    return 0;
}
