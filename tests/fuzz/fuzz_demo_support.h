// What the catalogue and scene targets take from the demo installation: the installation
// written once per process by the demo generator (the engine's own writers) with the spool
// pointed at it, its catalogues and a kitchen saved through the engine as seeds, and the
// walk of a user's work on a catalogue: its articles placed and priced in a scene bound to
// the installation's INI file, the scene drawn in plan, elevation and perspective, saved and
// read again.
#pragma once

#include "engine/base/inifile.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_draw.h"
#include "tests/fuzz/fuzz_image_support.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/demo/demo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// The demo installation's folder (host path), written on first use; the spool reads its
// catalogues from there.
inline const std::string& DemoFolder() {
    static std::string folder;
    if (folder.empty()) {
        folder = Folder() + "/demo";
        fs::create_directories(folder);
        const std::string error = demo::Generate(folder);
        if (!error.empty()) {
            std::fprintf(stderr, "demo installation: %s\n", error.c_str());
            Fail("the demo installation cannot be written");
        }
    }
    return folder;
}

inline std::string DemoIni() {
    return DemoFolder() + "/" + demo::kEngineIniFile;
}

// The engine INI file in force before the installation's was set.
inline std::string& FormerIni() {
    static std::string former;
    return former;
}

// The spool from scratch, pointed at the demo installation: catalogues written there since
// are read again.
inline void ResetSpool() {
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
    FormerIni() = INIFILE_Get() ? INIFILE_Get() : "";
    INIFILE_Set(DemoIni().c_str());
    D2012(DemoIni().c_str());
}

// The spool given back without catalogues and the former engine INI file, so that the runs'
// other parts find no catalogue, as before.
inline void LeaveSpool() {
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
    LSCATINFO_Use()->Clear();
    INIFILE_Set(FormerIni().c_str());
}

inline void SeedDemoCatalogues(const std::string& dir) {
    for (const char* name : {demo::kDemoFile, demo::kSecondFile})
        Seed(dir, name, ReadFile(DemoFolder() + "/" + name));
}

inline SCENE* NewDemoScene() {
    auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    s->New(DemoIni().c_str(), nullptr);
    return s;
}

inline void FreeScene(SCENE* s) {
    s->Destroy();
    std::free(s);
}

// Puts the first blocks of the first categories of a catalogue of the spool, each by its
// first element, side by side; the number of objects put.
inline int PutArticles(SCENE* s, const char* catalogue, int categories, int blocks) {
    int put = 0;
    int file = 0;
    const CATALOG* c = LCIUC1(catalogue, &file);
    const VLIST* v = c ? c->UseVList(kCatListBlocks) : nullptr;
    for (int cat = 0; v && cat < categories && cat < v->clusters.count; ++cat)
        for (int b = 0; b < blocks && b < v->GetClusterNb(cat, file); ++b) {
            OBJECT o;
            if (!o.InitFromCatalog(catalogue, cat, b, 0, s->unitRank, 0)) continue;
            o.pos = POINT3D{int32_t(700 * put), 300, 0, 0};
            o.host = o.parent = -1;
            put += orvex::PutCatalogObject(s, &o, -1, -1, 0);
            if (s->GetObjectNb() > 64) return put;
        }
    return put;
}

// Rebuilds, prices and draws a scene in plan, elevation and perspective, then saves it and
// reads it back: what was saved reads.
inline void UseScene(SCENE* s) {
    orvex::BuildAllObjects(s, 1, 0, 0);
    for (int i = 0; i < s->GetObjectNb(); ++i)
        if (OBJECT* o = s->UseObject(i)) orvex::UpdateObjectPrice(s, o, 1);
    double t[kTotalSlots] = {};
    orvex::ComputeTotalsBySlot(s, -1, t, 2, 1);
    for (int mode : {0, 1, 2}) {
        Canvas canvas(64, 48);
        orvex::Draw(s, canvas.dc, 0, mode, nullptr, 0, nullptr);
    }
    // The engine never saves a scene its own reader refuses: the customer's work would be lost.
    if (s->WriteFile(Eng("again.scn").c_str()) == 0) {
        SCENE* back = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        const int code = back->Load(Eng("again.scn").c_str());
        FUZZ_CHECK(code == 0);
        FreeScene(back);
    }
}

// Kitchens of the demo catalogues saved through the engine, as seeds: articles side by side;
// the installation's room templates (walls joined in chains); and a room with a reversed
// article (MB2P060, put by its other form) against its walls.
inline void SeedDemoKitchen(const std::string& dir) {
    ResetSpool();
    SCENE* s = NewDemoScene();
    PutArticles(s, "DEMO", 4, 3);
    PutArticles(s, "DEMO2", 2, 2);
    orvex::BuildAllObjects(s, 1, 0, 0);
    s->WriteFile(Eng("kitchen.scn").c_str());
    SeedFromFile(dir, "kitchen.scn");
    FreeScene(s);

    for (int sides = 0; sides < 16; ++sides) {
        char name[16];
        std::snprintf(name, sizeof name, "%d%d%d%d.SCN", (sides >> 3) & 1, (sides >> 2) & 1,
                      (sides >> 1) & 1, sides & 1);
        Seed(dir, name, ReadFile(DemoFolder() + "/" + name));
    }

    auto* room = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    if (room->Load((DemoFolder() + "/1111.SCN").c_str()) == 0) {
        room->SetConfig(DemoIni().c_str(), nullptr, nullptr);
        // The first element of the second base block: MB2P060.
        OBJECT o;
        if (o.InitFromCatalog("DEMO", 0, 1, 0, room->unitRank, 0)) {
            o.pos = POINT3D{1200, 640, 0, 0};
            o.angle = 3.141592653589793 / 2;
            o.state |= kObjReversed;
            o.host = o.parent = -1;
            o.neighbour[0] = o.neighbour[1] = -1;
            // Appended as it stands: the placing would find the room's walls in its way.
            o.order = room->GetObjectNb();
            o.id = 1000 + o.order;
            if (room->UseMember(kMemberObjects)->AddItem(&o))
                reinterpret_cast<VLIST*>(room->UseMember(kMemberExtraKeyClusters))
                    ->AddCluster(nullptr, 0);
        }
        orvex::BuildAllObjects(room, 1, 0, 0);
        room->WriteFile(Eng("reversed.scn").c_str());
        SeedFromFile(dir, "reversed.scn");
    }
    FreeScene(room);
    LeaveSpool();
}

} // namespace fuzz

// The fuzzing entry of a target that works on the demo installation: the installation is
// written before the first input (in seeds mode the seed writer runs instead), so that its
// writing, a minute with the sanitizers on a loaded machine, is not taken for a slow input.
#define ORVEX_FUZZ_INIT_WITH_DEMO(seedWriter)                                                      \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                                 \
        ::fuzz::Init(argc, argv, seedWriter);                                                      \
        ::fuzz::DemoFolder();                                                                      \
        return 0;                                                                                  \
    }
