// Session data files: the parameter tables (2,000 users, 200 sites) loaded, saved and
// mirrored; a supplier list of 100 suppliers x 10 catalogues x 2,000 reference records loaded
// and saved; a list of 5,000 suppliers updated from a text file of 5,000 lines. Each grows
// linearly with its input (the argument scales it).
#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "platform/kernel/paths.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Holds the data files of this run: the constructor makes the folder and the destructor removes it
// with everything in it. Eng gives the engine's form of a path in it, while host stays the plain
// form that the standard streams need.
struct Folder {
    std::string host;
    Folder() {
        host = (std::filesystem::temp_directory_path() /
                ("bench-session-" + std::to_string(getpid())))
                   .string();
        std::filesystem::create_directories(host);
    }
    ~Folder() { std::filesystem::remove_all(host); }
    std::string Eng(const std::string& name) const { return platform::EnginePath(host + "/" + name); }
};

// Made on the first call and shared by the benchmarks of this file, then destroyed at the
// program's end.
Folder& TheFolder() {
    static Folder f;
    return f;
}

// Appends sites S0, S1 and so on, then users dealt out over them in turn. Records start zeroed, so
// fields not set here stay empty.
void FillTables(TMEM& t, int users, int sites) {
    for (int i = 0; i < sites; ++i) {
        SITEINFO s{};
        std::snprintf(s.code, sizeof s.code, "S%d", i);
        std::snprintf(s.identifier, sizeof s.identifier, "Site %d", i);
        t.lists[kTmemSites].AddItem(&s);
    }
    for (int i = 0; i < users; ++i) {
        TMEMUSER u{};
        std::snprintf(u.identifier, sizeof u.identifier, "U%d", i);
        std::snprintf(u.person.name, sizeof u.person.name, "Seller %d", i);
        // With 200 sites, user 250 gets S50. With no sites the divisor becomes 1, which avoids a
        // division by zero and gives every user S0.
        std::snprintf(u.siteCode, sizeof u.siteCode, "S%d", i % (sites ? sites : 1));
        t.lists[kTmemUsers].AddItem(&u);
    }
}

void BM_TablesSaveLoadMirror(benchmark::State& state) {
    const int scale = int(state.range(0));
    const std::string file = TheFolder().Eng("veltura.cfg");
    TMEM t;
    FillTables(t, 2000 * scale, 200 * scale);
    // The tables are filled once, outside the timing. Each turn times the save, then the load into
    // a new TMEM, with its construction and destruction. A scale of 4 means 8,000 users and 800
    // sites.
    for (auto _ : state) {
        t.Save(file.c_str());
        TMEM r;
        benchmark::DoNotOptimize(r.Load(file.c_str(), nullptr));
    }
    state.SetComplexityN(scale);
}
BENCHMARK(BM_TablesSaveLoadMirror)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SupplierListSaveLoad(benchmark::State& state) {
    const int suppliers = int(state.range(0));
    const std::string file = TheFolder().Eng("veltura.sup");
    SUPLIST list;
    list.Create();
    SUPCOEFF r;
    for (int s = 0; s < suppliers; ++s) {
        SUPPLIERDATA d;
        d.Create();
        std::snprintf(d.supplier.identifier, sizeof d.supplier.identifier, "SUP%d", s);
        std::strcpy(d.supplier.name, "Supplier");
        for (int c = 0; c < 10; ++c) {
            char name[32];
            std::snprintf(name, sizeof name, "C%d_%d.CAT", s, c);
            // Catalogues are added in order from 0, so c is also the cluster that receives the
            // records below. The catalogue has to be added before them.
            SUPPLIERDATA_AddCatalogOf(&d, name, name, nullptr, 0);
            for (int k = 0; k < 2000; ++k) {
                char ref[16];
                std::snprintf(ref, sizeof ref, "R%d", k);
                SUPCOEFF_Init(&r, ref, 0, 0);
                d.references.AddItemInCluster(&r, c);
            }
        }
        // Inserting at the current count appends, so supplier s ends up at rank s.
        SUPLIST_InsertSupplierData(&list, list.suppliers.count, &d);
        d.Destroy();
    }
    // With 100 suppliers the list holds 100 x 10 x 2,000 = 2,000,000 records. Both directions are
    // timed together, including the creation and release of the list read back.
    for (auto _ : state) {
        list.Save(file.c_str());
        SUPLIST back;
        back.Create();
        benchmark::DoNotOptimize(back.Load(file.c_str()));
        back.Destroy();
    }
    list.Destroy();
    state.SetComplexityN(suppliers);
}
BENCHMARK(BM_SupplierListSaveLoad)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_SupplierTextUpdate(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string text = TheFolder().host + "/suppliers.txt";
    {
        // Binary mode keeps the line ends exactly as written. The enclosing block closes the
        // stream, so the text is fully on disk before the first update reads it.
        std::ofstream out(text, std::ios::binary);
        for (int i = 0; i < n; ++i)
            out << "sup" << i << "\tC" << i << "\tName " << i << "\t1 rue\r\n";
    }
    // An update changes the list, so each turn starts from a newly built one, and the pauses keep
    // building and releasing it out of the measured time.
    for (auto _ : state) {
        state.PauseTiming();
        SUPLIST list;
        list.Create();
        for (int i = 0; i < n; ++i) {
            SUPPLIER s{};
            // The identifiers are in upper case here and in lower case in the text, so line "sup3"
            // meets supplier "SUP3" only through a comparison that ignores case.
            std::snprintf(s.identifier, sizeof s.identifier, "SUP%d", i);
            list.suppliers.AddItem(&s);
            // Each supplier gets its own empty catalogue cluster, which keeps the two lists at the
            // same length and rank.
            list.catalogs.AddCluster(nullptr, 0);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(list.UpdateFromTXTFile(platform::EnginePath(text).c_str()));
        state.PauseTiming();
        list.Destroy();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SupplierTextUpdate)->Arg(1250)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
