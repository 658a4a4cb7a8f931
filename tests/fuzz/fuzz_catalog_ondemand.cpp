// Catalogue files (.cat) opened on demand (OpenOnDemand): the record is read and the items
// stay in the file, read from it by each look-up; then CloseOnDemand.
#include "tests/fuzz/fuzz_catalog_support.h"

ORVEX_FUZZ_INIT(fuzz::WriteCatalogueSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.cat"), data, size);
    CATALOG* c = fuzz::BlankCatalogue();
    HFILE h = c->OpenOnDemand(fuzz::Eng("in.cat").c_str(), 1);
    if (h > 0) {
        fuzz::WalkCatalogue(c, h);
        c->CloseOnDemand(&h);
    }
    fuzz::FreeCatalogue(c);
    return 0;
}
