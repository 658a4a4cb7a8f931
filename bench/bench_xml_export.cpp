// The scene's XML document over 200 and 2,000 objects of one heading, each its own estimate
// line: the cost per object should stay the same (linear), the counter shows it.
#include "engine/api/xml_export.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct BenchScene {
    SCENE* s;
    // Builds the scene in zeroed storage, then gives it a single heading and the requested number
    // of objects, all at index 0 of the headings.
    explicit BenchScene(int objects) {
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        s->mmPerUnit = 1.0;
        s->Create();
        HEADING h{};
        std::snprintf(h.name, sizeof h.name, "Meubles");
        // Zero is a usable index (the objects below use heading 0), so the topics are set to -1
        // one by one instead of being left zeroed.
        for (int8_t& t : h.topics)
            t = -1;
        h.generic = -1;
        h.type = 1;
        s->UseMember(kMemberHeadings)->AddItem(&h);
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        for (int i = 0; i < objects; ++i) {
            OBJECT o;
            std::memset(&o, 0, sizeof o);
            // No catalogue: a missing one would be searched for on disk on every line.
            std::snprintf(o.reference, sizeof o.reference, "CAB%05d", i);
            std::snprintf(o.baseRef, sizeof o.baseRef, "CAB%05d", i);
            // The name holds characters that XML reserves (<, >, & and quotes), so that every
            // object puts text needing escapes through the export.
            std::snprintf(o.name, sizeof o.name, "Meuble <%d> & \"bas\"", i);
            o.id = 100 + i;
            o.order = i;
            o.state = kObjCatalogued;
            o.blockFlags = kObjBlockPriced;
            // These links are given -1 explicitly because the memset above left them at 0, which
            // could be read as the first entry.
            o.host = o.parent = -1;
            o.generic = -1;
            o.heading = 0;
            o.line = -1;
            o.model = -1;
            o.quantity = 100;
            o.size = POINT3D{600, 580, 720};
            o.price = o.grossPrice = o.refPrice = 10;
            s->UseMember(kMemberObjects)->AddItem(&o);
            // One empty cluster per object keeps this list the same length as the list of objects.
            keys->AddCluster(nullptr, 0);
        }
    }
    ~BenchScene() {
        // Destroy has to come before free, which only gives back the block obtained from calloc.
        s->Destroy();
        std::free(s);
    }
};

void BM_XmlExport(benchmark::State& state) {
    const int n = int(state.range(0));
    BenchScene scene(n);
    // The process id in the name keeps two runs at the same time from writing to, or removing,
    // each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench-xml-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = platform::EnginePath((folder / "scene.xml").string());
    for (auto _ : state) {
        // Every iteration exports to the same path, so the folder holds one document however many
        // iterations run.
        const int ok = orvex::ExportXml(scene.s, file.c_str(), 0);
        if (!ok) state.SkipWithError("the export failed");
        benchmark::DoNotOptimize(ok);
    }
    // The rate is objects times iterations over the elapsed time, and the inversion turns it into
    // seconds per object: 2,000 objects exported in 10 ms give 5 microseconds.
    state.counters["per_object"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                          benchmark::Counter::kInvert);
    // Gives the fit to a linear cost its N, which is the number of objects and not of bytes
    // written.
    state.SetComplexityN(n);
    std::filesystem::remove_all(folder);
}

BENCHMARK(BM_XmlExport)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
