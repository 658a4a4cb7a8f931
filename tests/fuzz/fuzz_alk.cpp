// Panel files (the panel library's reader), then the import of what it read into a fresh
// catalogue, in 2D and in 3D.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_alk.h"
#include "platform/outside/alk/alk.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>

namespace {

// The second seed adds a textured material, SHIFT, DIM, CYLINDER and a second panel; the third has
// BUILD3D and leaves out NAME and SIZE.
const char* kSeeds[] = {
    "ALK 1\nNAME Shelf\nSIZE 600 320 18\nPANEL\nMATERIAL 255 0 0 1\nKIND 35 35\n"
    "POINT 0 0 0\nPOINT 600 0 0\nPOINT 600 320 0\nPOINT 0 320 0\nPOINT 0 0 0\n"
    "EDGE 0x10000\nEDGE 0\nEDGE 0x1000000\nEDGE 0\nEND\n",
    "ALK 1\nNAME Door\nSIZE 400 19 700\nPANEL\nMATERIAL 10 20 30 0.5 oak.gif 600\nKIND 3 4\n"
    "SHIFT 1\nDIM 1/1 1/1 1/1\nPOINT 0 0 0\nPOINT 400 0 0\nPOINT 400 0 700\n"
    "POINT 200 0 750 B\nPOINT 0 0 700\nPOINT 0 0 0\nEDGE 7\nEDGE 7\nEDGE 9\nEDGE 7\n"
    "PANEL\nMATERIAL 1 2 3 1\nKIND 6 6\nCYLINDER 1\nDIM 1/1 0 0\nPOINT 0 0 0\n"
    "POINT 1/2+5 0 0\nEND\n",
    "ALK 1\nPANEL\nMATERIAL 1 1 1 1\nKIND 5 5\nBUILD3D 1\nPOINT 0 0 0\nPOINT 1 0 0\n"
    "POINT 1 1 0\nEDGE 5\nEDGE 5\nEDGE 5\nEND\n",
};

void WriteSeeds(const std::string& dir) {
    int n = 0;
    for (const char* s : kSeeds)
        fuzz::Seed(dir, "panel" + std::to_string(n++) + ".alk", s);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Declared first so that it is destroyed last, after the other locals have given back their
    // memory.
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.alk"), data, size);
    ALKIMPORT block;
    block.Create();
    // The cast below needs both structures to have the same layout; this check catches a
    // difference in size only, not reordered fields.
    static_assert(sizeof(ALKIMPORT) == sizeof(ALKDATA));
    if (ALK_ReadPanelFile(fuzz::Eng("in.alk").c_str(), reinterpret_cast<ALKDATA*>(&block))) {
        // The file is read once but imported three times, so the later kinds see the block as the
        // earlier imports left it.
        for (int kind = 0; kind < 3; ++kind) {
            // calloc runs no constructor: the zeroed memory becomes usable through Create() and
            // must go through Destroy() before free().
            auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
            c->Create();
            int d2 = -1, d3 = -1;
            const int r = CATALOG_ImportAlkData(c, &block, kind, &d2, &d3);
            FUZZ_CHECK(r == 0 || r == 1);
            // Both start at -1, so an import that sets neither still passes.
            FUZZ_CHECK(d2 >= -1 && d3 >= -1);
            c->Destroy();
            std::free(c);
        }
    }
    // Create() ran before the read, so this is due even when the read failed.
    block.Destroy();
    return 0;
}
