// Catalogue files (.cat) opened on demand (OpenOnDemand): the record is read and the items
// stay in the file, read from it by each look-up: items, codes, names, texts and prices, then
// the drawings with their primitives, the texture materials and embedded files, the item lists
// formatted; then CloseOnDemand. Seeds include the demo installation's catalogues.
#include "tests/fuzz/fuzz_catalog_support.h"

ORVEX_FUZZ_INIT(fuzz::WriteCatalogueSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.cat"), data, size);
    CATALOG* c = fuzz::BlankCatalogue();
    HFILE h = c->OpenOnDemand(fuzz::Eng("in.cat").c_str(), 1);
    if (h > 0) {
        fuzz::WalkCatalogue(c, h);
        fuzz::WalkCatalogueDeep(c, h);
        c->CloseOnDemand(&h);
    }
    fuzz::FreeCatalogue(c);
    return 0;
}
