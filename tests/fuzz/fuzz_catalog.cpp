// Catalogue files (.cat) read whole (D2003, with the upgrades of older versions), then walked
// as the engine reads them: items, codes, names, texts, price entries, the dictionary; then the
// header reader, and the file's dictionary merged into another (MergeLangFromFile).
#include "engine/base/dico.h"
#include "tests/fuzz/fuzz_catalog_support.h"

ORVEX_FUZZ_INIT(fuzz::WriteCatalogueSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.cat"), data, size);
    const std::string path = fuzz::Eng("in.cat");
    {
        CATALOG* c = fuzz::BlankCatalogue();
        if (D2003(c, path.c_str()) == 1) {
            c->IsCoherent();
            c->ComputeFileSize();
            fuzz::WalkCatalogue(c, 0);
        }
        fuzz::FreeCatalogue(c);
    }
    {
        CATALOG* c = fuzz::BlankCatalogue();
        c->ReadHeaderFromFile(path.c_str(), 0);
        fuzz::FreeCatalogue(c);
    }
    {
        DICO d;
        d.Init();
        d.AddLanguage("Ident");
        d.AddLanguage("FRA");
        d.AddLanguage("ENG");
        d.InsertLine(nullptr, "Porte", nullptr);
        const int merged = d.MergeLangFromFile(path.c_str(), "ENG");
        FUZZ_CHECK(merged == 0 || merged == 1);
        d.Destroy();
    }
    return 0;
}
