// A scene for the benchmarks, freed on every path, and the catalogued cabinet they fill it with.
#pragma once

#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

struct BenchScene {
    SCENE* s;
    BenchScene() {
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        s->mmPerUnit = 1.0;
        s->Create();
    }
    // A new scene of the installation whose SPACE.INI is given, as the desktop program makes
    // one: its settings, headings and header, so that it saves and reads back as a user's.
    explicit BenchScene(const char* ini) {
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        s->New(ini, nullptr);
    }
    ~BenchScene() {
        s->Destroy();
        std::free(s);
    }
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    // A catalogued cabinet 600 x 580 x 720 at (x, y); no catalogue is named, so the builders
    // draw its outline. Returns its rank, or -1 when the scene could not take it.
    int AddCabinet(int32_t x, int32_t y = 0) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        o.Init();
        std::memcpy(o.reference, "MB1P060", 7);
        o.state = kObjCatalogued;
        o.kind = OBJTYPE_STANDARD;
        o.element = 12;
        o.drawing2D = 0;
        o.drawing3D = 0;
        o.mmPerUnit = 1.0;
        o.size.x = 600;
        o.size.y = 580;
        o.size.z = 720;
        o.pos.x = x;
        o.pos.y = y;
        o.host = o.parent = -1;
        for (int i = 0; i < kObjectSlotCount; ++i)
            o.brushes[i].style = 0xFFFF;
        return Append(&o);
    }

    // Appends the article of that reference of the demo catalogue (which must be in the spool)
    // at a point, unbuilt. Its rank, or -1.
    int AddDemoArticle(const char* reference, int32_t x, int32_t y) {
        OBJECT o;
        if (o.InitFromReference("DEMO", reference, 0, 0) != 1) return -1;
        o.pos.x = x;
        o.pos.y = y;
        o.host = o.parent = -1;
        return Append(&o);
    }

    // Appends a prepared record as the scene's next object, with its order, id and extra-key
    // cluster, as the scene's own insertion would, but without building it. Its rank, or -1.
    int Append(OBJECT* o) {
        o->order = s->GetObjectNb();
        o->id = 1 + o->order;
        if (!s->UseMember(kMemberObjects)->AddItem(o)) return -1;
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        if (!keys->AddCluster(nullptr, 0)) return -1;
        return o->order;
    }
};

// The first save of a kitchen, timed at each iteration: every object's finishes kept as text
// (extra data key 7) are taken away first, untimed, as a kitchen laid and never saved holds
// none, then the file is written as the desktop saves. The number of objects holding them after
// the last save; -1 when the file cannot be written (the benchmark then stops with that error).
template <typename State>
int TimeFirstSaves(State& state, SCENE* s, const char* file) {
    constexpr int kFinishesKey = 7;
    for (auto _ : state) {
        state.PauseTiming();
        // Taken away from the last object first: each removal then shifts little.
        for (int r = s->GetObjectNb() - 1; r >= 0; --r)
            if (s->HasObjectExtraData(r, kFinishesKey))
                s->SetObjectExtraData(r, kFinishesKey, nullptr, 0);
        state.ResumeTiming();
        if (s->SetForSaveAndSave(file) != 0) {
            state.SkipWithError("the kitchen cannot be written");
            return -1;
        }
    }
    int kept = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r)
        kept += s->HasObjectExtraData(r, kFinishesKey);
    return kept;
}
