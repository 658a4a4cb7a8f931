// Catalogue files (.cat) read whole (D2003, with the upgrades of older versions), then walked
// as the engine reads them: items, codes, names, texts, price entries, the dictionary, the
// drawings, materials, embedded files and item lists, the block scripts expanded; then the
// file put in the demo installation and its articles placed, priced and drawn in a scene,
// saved and read again; then the header reader, and the file's dictionary merged into another
// (MergeLangFromFile). Seeds include the demo installation's catalogues.
#include "engine/base/dico.h"
#include "tests/fuzz/fuzz_catalog_support.h"

ORVEX_FUZZ_INIT_WITH_DEMO(fuzz::WriteCatalogueSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(fuzz::Host("in.cat"), data, size);
    const std::string path = fuzz::Eng("in.cat");
    {
        fuzz::HeapGuard heap;
        CATALOG* c = fuzz::BlankCatalogue();
        if (D2003(c, path.c_str()) == 1) {
            c->IsCoherent();
            c->ComputeFileSize();
            fuzz::WalkCatalogue(c, 0);
            fuzz::WalkCatalogueDeep(c, 0);
            const LIST* blocks = c->UseList(kCatListBlocks);
            for (int b = 0; blocks && b < blocks->count && b < 8; ++b)
                c->ExpandBlockScript(b, 1, 1);
        }
        fuzz::FreeCatalogue(c);
    }
    {
        // The file as a catalogue of the installation: its articles placed in a kitchen. The
        // spool and the installation keep blocks of their own between runs: no heap count.
        fuzz::WriteFile(fuzz::DemoFolder() + "/FUZZ.CAT", data, size);
        fuzz::ResetSpool();
        SCENE* s = fuzz::NewDemoScene();
        if (fuzz::PutArticles(s, "FUZZ", 3, 3) > 0) fuzz::UseScene(s);
        fuzz::FreeScene(s);
        fuzz::LeaveSpool();
    }
    {
        fuzz::HeapGuard heap;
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
