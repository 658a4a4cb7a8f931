// Point-list texts as INI values and point tables hold them ("x,y,z;x,y,z..."): read into a
// list (POINT3D_ListFromText, POINT3D::FromText) and written back.
#include "engine/base/list.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "tests/fuzz/fuzz_support.h"

#include <algorithm>

namespace {

void WriteSeeds(const std::string& dir) {
    const POINT3D pts[] = {
        {0, 0, 0, 0}, {1200, 600, 720, 0}, {-5, INT32_MAX, INT32_MIN, 0}, {7, -8, 9, 0}};
    // The seeds take the first 1, 2 and 4 points, so only the last one carries negative values and
    // both 32-bit limits.
    for (int n : {1, 2, 4}) {
        LIST list;
        list.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
        for (int i = 0; i < n; ++i)
            list.AddItem(&pts[i]);
        char text[256];
        POINT3D_ListToText(&list, text, sizeof text);
        fuzz::Seed(dir, "points" + std::to_string(n) + ".txt", text);
        list.Destroy();
    }
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    // The input has no terminator of its own; this copy supplies the one the text readers stop at.
    const std::string text(reinterpret_cast<const char*>(data), size); // up to the first NUL
    LIST list;
    list.Create(kLsPoint3DStep, int(sizeof(POINT3D)));
    FUZZ_CHECK(POINT3D_ListFromText(&list, text.c_str()) == 1);
    const size_t used = std::strlen(text.c_str());
    // Semicolons plus one: "1,2,3;4,5,6" must give 2 points, ";" alone also 2 because empty pieces
    // count, and an empty text 0.
    const int pieces = used ? int(std::count(text.c_str(), text.c_str() + used, ';')) + 1 : 0;
    FUZZ_CHECK(list.count == pieces);
    // A long list needs more than 64 bytes, so the size limit passed to the writer comes into
    // play.
    char out[64];
    POINT3D_ListToText(&list, out, sizeof out);
    list.Destroy();
    // Zeroed first, so ToText has defined coordinates to write even where the text sets none.
    POINT3D p{};
    p.FromText(text.c_str());
    p.ToText(out, sizeof out);
    return 0;
}
