// Scene files (SCENE::Load): every list header, cluster store and picture size taken from the
// file is checked; the result is one of the reader's codes and the record is destroyed whole.
// A scene that loads is then rebuilt, its hierarchy and wall chains walked and an object
// removed: links between objects come from the file and are not trusted. Then, with the demo
// installation's catalogues in the spool, the scene is bound to the installation's INI file,
// given articles and a picture dropped at its zoom window's centre, rebuilt, priced, drawn in
// plan, elevation and perspective, saved and read again: a scene saved always reads. Seeds
// include a kitchen of the demo catalogues saved through the engine.
#include "engine/base/vlist.h"
#include "engine/model/edit/dimension_objects.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/walls.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/files.h"
#include "tests/fuzz/fuzz_demo_support.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

SCENE* NewRecord() {
    return static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
}

void AddObject(SCENE* s, int32_t id, uint8_t kind) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.id = id;
    o.order = s->GetObjectNb();
    o.kind = kind;
    o.host = o.parent = o.generic = o.heading = -1;
    s->UseMember(kMemberObjects)->AddItem(&o);
    reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->AddCluster(nullptr, 0);
}

void WriteSeeds(const std::string& dir) {
    SCENE* s = NewRecord();
    s->New(nullptr, nullptr);
    s->WriteFile(fuzz::Eng("new.scn").c_str());
    fuzz::SeedFromFile(dir, "new.scn");

    s->SetText(0, "comment");
    for (int i = 0; i < 4; ++i)
        AddObject(s, i, 0);
    s->SetObjectExtraData(1, 7, "finish", 7);
    s->SetObjectExtraData(3, 0, "0123456789abcd", 1); // one 14-byte point
    std::string generic(136, 'g');
    s->UseMember(kMemberGenerics)->AddItem(generic.data());
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 10, 20);
    AddObject(s, 4, OBJTYPE_METAFILE);
    s->UseObject(4)->element = int32_t(uint32_t(CloseMetaFile(dc)));
    s->WriteFile(fuzz::Eng("full.scn").c_str());
    fuzz::SeedFromFile(dir, "full.scn");
    s->Destroy();
    std::free(s);
    fuzz::SeedDemoKitchen(dir);
}

} // namespace

ORVEX_FUZZ_INIT_WITH_DEMO(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::WriteFile(fuzz::Host("in.scn"), data, size);
    {
        fuzz::HeapGuard heap;
        SCENE* s = NewRecord();
        int code = s->Load(fuzz::Eng("in.scn").c_str());
        FUZZ_CHECK(code == 0 || code == 2002 || code == 2003 || code == 2007 || code == 2010 ||
                   code == 2013);
        if (code == 0 && s->GetObjectNb() <= 64) {
            orvex::BuildAllObjects(s, 1, 0, 0);
            for (int i = 0; i < s->GetObjectNb(); ++i) {
                s->GetObjectOverEx(i, -9, 0, 0);
                s->UpdateWallJoins(i);
                int32_t rank = i;
                orvex::GetWallChain(s, &rank, nullptr, nullptr);
            }
            if (s->GetObjectNb() > 0) s->RemoveObject(0);
        }
        s->Destroy();
        std::free(s);
    }

    // With the catalogues: the spool and the installation keep blocks of their own between
    // runs, so this part is left out of the heap count.
    fuzz::ResetSpool();
    SCENE* bound = NewRecord();
    if (bound->Load(fuzz::Eng("in.scn").c_str()) == 0 && bound->GetObjectNb() <= 64) {
        bound->SetConfig(fuzz::DemoIni().c_str(), nullptr, nullptr);
        // What a designer drops into it: articles at their places, and a picture at the centre
        // of the plan's zoom window (which the file gives).
        fuzz::PutArticles(bound, "DEMO", 2, 2);
        HDC dc = CreateMetaFileA(nullptr);
        Rectangle(dc, 0, 0, 10, 20);
        const METAFILEPICT picture{MM_ANISOTROPIC, 400, 300, CloseMetaFile(dc)};
        orvex::PutMetaFileObject(bound, &picture);
        DeleteMetaFile(picture.hMF);
        fuzz::UseScene(bound);
    }
    fuzz::FreeScene(bound);
    fuzz::LeaveSpool();
    return 0;
}
