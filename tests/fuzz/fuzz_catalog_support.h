// What the catalogue targets share: seeds made by the engine's own catalogue writer (Save) in
// a few shapes and versions and the demo installation's catalogues, and the walk over items,
// codes, names, texts and prices that a reader of a catalogue makes, on a loaded catalogue
// (file 0) or one read on demand, and over drawings, materials, embedded files and item lists.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_file.h"
#include "engine/geometry/primitive.h"
#include "tests/fuzz/fuzz_demo_support.h"
#include "tests/fuzz/fuzz_image_support.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

namespace fuzz {

inline CATALOG* BlankCatalogue() {
    return static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
}
inline void FreeCatalogue(CATALOG* c) {
    c->Destroy();
    std::free(c);
}

// Saves the catalogue as `name` into the corpus, then the same file marked as older versions
// (read through the upgrades).
inline void SeedCatalogue(const std::string& dir, CATALOG* c, const std::string& name,
                          std::initializer_list<int> versions) {
    c->Save(Eng(name + ".cat").c_str());
    const std::string bytes = ReadFile(Host(name + ".cat"));
    Seed(dir, name + ".cat", bytes);
    for (int version : versions) {
        std::string old = bytes;
        if (old.size() > 1273) {
            old[1272] = char(version);
            old[1273] = 0;
        }
        Seed(dir, name + "-v" + std::to_string(version) + ".cat", old);
    }
}

inline void WriteCatalogueSeeds(const std::string& dir) {
    // The demo installation's catalogues, as the generator writes them through the engine.
    SeedDemoCatalogues(dir);
    {
        CATALOG* c = BlankCatalogue();
        c->Create();
        SeedCatalogue(dir, c, "empty", {});
        FreeCatalogue(c);
    }
    {
        // A category, a block with two elements and texts, a priced model, a constant, a
        // dictionary line.
        CATALOG* c = BlankCatalogue();
        c->Create();
        uint8_t category[35] = {};
        std::strcpy(reinterpret_cast<char*>(category), "Hauts");
        std::memcpy(category + 31, "HT", 2);
        c->UseList(kCatListCategories)->AddItem(category);
        uint8_t block[128] = {};
        std::strcpy(reinterpret_cast<char*>(block) + 8, "BLK1");
        c->UseVList(kCatListBlocks)->AddCluster(block, 1);
        uint8_t elements[2][64] = {};
        std::strcpy(reinterpret_cast<char*>(elements[0]), "REF60");
        std::strcpy(reinterpret_cast<char*>(elements[1]), "REF90");
        c->UseVList(kCatListElements)->AddCluster(elements, 2);
        VLIST* texts = c->UseVList(kCatListBlockTexts);
        if (texts) {
            texts->AddCluster(nullptr, 0);
            texts->PutCluster("Caisson haut\0", 13, 0);
        }
        uint8_t model[128] = {};
        auto* prices = reinterpret_cast<LIST*>(model + kPriceListOffset);
        prices->Create(4, 4);
        for (int32_t p : {100, 250, 400})
            prices->AddItem(&p);
        c->UseList(kCatListModels)->AddItem(model);
        uint8_t constant[128] = {};
        std::strcpy(reinterpret_cast<char*>(constant), "L");
        c->UseList(kCatListConstants)->AddItem(constant);
        c->dico.InsertLine(nullptr, "Porte", nullptr);
        c->dico.InsertLine("12", "Tiroir", nullptr);
        SeedCatalogue(dir, c, "small", {40, 28, 24, 22});
        FreeCatalogue(c);
    }
    {
        // Many categories and blocks: lists long enough to read from their middle.
        CATALOG* c = BlankCatalogue();
        c->Create();
        for (int i = 0; i < 20; ++i) {
            uint8_t category[35] = {};
            std::snprintf(reinterpret_cast<char*>(category), 31, "Cat %d", i);
            c->UseList(kCatListCategories)->AddItem(category);
            uint8_t blocks[3][128] = {};
            c->UseVList(kCatListBlocks)->AddCluster(blocks, 3);
        }
        SeedCatalogue(dir, c, "many", {30});
        FreeCatalogue(c);
    }
}

// Every look-up on lists a reader of the catalogue uses, at their ends and middle.
inline void WalkCatalogue(const CATALOG* c, HFILE file) {
    LIST copy;
    copy.Create(4, 1);
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    char code[64], name[128];
    const int last = c->GetLastList();
    for (int n = 0; n <= last && n < 200; ++n) {
        const LIST* l = c->UseList(n);
        if (!l) continue;
        c->GetList(n, &copy, file);
        const int count = l->count;
        for (int r : {0, count / 2, count - 1, count}) {
            c->GetItemCode(code, n, r, file, int(sizeof code));
            c->GetItemName(name, n, r, 0, file, int(sizeof name));
            if (CATALOG::IsClusteredList(n)) c->GetCluster(&copy, n, r, file);
        }
    }
    for (int n : {5, 9, 15, 24, 33, 67}) {
        const LIST* l = c->UseList(n);
        const int count = l ? l->count : 0;
        for (int r : {0, count / 2, count - 1})
            for (int type : {23, 24})
                c->GetItemText(&text, n, r, type, file);
    }
    c->GetItemRankFromCode(kCatListCategories, "HT", file);
    c->GetItemRankFromName(5, "Hauts", 0);
    int32_t price = 0, purchase = 0;
    for (int item : {0, 1})
        for (int kind : {0, 1, 2})
            for (int variant : {0, 1, 2})
                c->GetVariantPrice(item, kind, variant, &price, &purchase, code, int(sizeof code),
                                   file);
    c->dico.FindLine("Porte", nullptr);
    text.Destroy();
    copy.Destroy();
}

// What a user's work reaches beyond the item look-ups: every drawing of the geometry sets and
// the 3D drawings with their primitives, each drawn as an item picture, the texture
// rendering materials with their embedded files extracted, the item lists formatted with and
// without a finish filter.
inline void WalkCatalogueDeep(CATALOG* c, HFILE file) {
    const LIST* sets = c->UseList(kCatListGeometrySets);
    const int setCount = sets ? sets->count : 0;
    Canvas canvas(40, 30);
    RECT target{0, 0, 40, 30};
    for (int set = 0; set < setCount && set < 16; ++set) {
        const int drawings = c->Get2DDrawingNb(set, file);
        for (int d = 0; d < drawings && d < 24; ++d) {
            uint8_t record[64] = {};
            LIST prims;
            prims.Create(8, 10);
            VLIST clusters;
            clusters.Create(8, 16, 1);
            c->Get2DDrawingData(set, d, record, &prims, &clusters, file);
            prims.Destroy();
            clusters.Destroy();
            PRIMITIVE p;
            for (int i : {0, 1, 5})
                c->Get2DPrimitive(set, &p, d, i, file);
            uint8_t drawing[64] = {};
            c->Get2DDrawing(set, d, drawing, file);
            if (set == 0)
                c->DrawItem(nullptr, set, d, -1, nullptr, 1, 0, 0, nullptr, nullptr, -1, 0, nullptr,
                            0, nullptr, 0, 0, 0, 0x100, canvas.dc, &target, file);
        }
    }
    const LIST* solids = c->UseList(kCatListDrawings3D);
    for (int d = 0; solids && d < solids->count && d < 24; ++d) {
        uint8_t record[128] = {};
        LIST prims;
        prims.Create(8, 10);
        VLIST clusters;
        clusters.Create(8, 32, 1);
        c->Get3DDrawingData(d, record, &prims, &clusters, file);
        prims.Destroy();
        clusters.Destroy();
        for (int kind : {1, 2, 3})
            c->DrawItem(nullptr, 0, -1, d, nullptr, kind, 0, 0, nullptr, nullptr, -1, 0, nullptr, 0,
                        nullptr, 0, 0, 0, 0x100, canvas.dc, &target, file);
    }
    const LIST* materials = c->UseList(kCatListRenderMaterials);
    for (int t = 0; materials && t < materials->count && t < 16; ++t) {
        uint8_t material[1024] = {};
        c->GetTextureRenderMaterial(material, t, Folder().c_str(), file);
    }
    const LIST* embedded = c->UseList(kCatListEmbeddedFiles);
    for (int r = 0; embedded && r < embedded->count && r < 8; ++r) {
        char name[64] = {};
        c->ExtractEmbeddedFile(r, Folder().c_str(), name, int(sizeof name), file);
    }
    c->ExtractEmbeddedFileByName("porte.jpg", file);
    static char out[32000];
    const char* format = "@a1;@de;@hn;@ht;@i;@n{12};@c;@w{5};@d;@h;@v|";
    for (int list : {5, 9, 15, 24})
        for (int cluster : {0, 1, 2}) {
            c->FormatItemsList(list, cluster, 0, nullptr, nullptr, format, out, int(sizeof out),
                               file);
            c->FormatItemsList(list, cluster, 1, "20000,20001", "0,1", format, out, int(sizeof out),
                               file);
        }
}

} // namespace fuzz
