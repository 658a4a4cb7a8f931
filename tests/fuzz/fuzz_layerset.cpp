// Layer-set files (LAYERSETS::Load), then every query and change the plan's layer dialog
// makes on the sets read.
#include "engine/base/layerset.h"
#include "engine/base/list.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Builds n levels named L0, L1 and so on with the values 1 to n, so n = 3 gives L0/1, L1/2 and
// L2/3. The items go with the returned struct, and the caller must Destroy it once.
LIST MakeLevels(int n) {
    LIST levels;
    levels.Create(8, int(sizeof(STRITEM)));
    for (int i = 0; i < n; ++i) {
        STRITEM item{};
        item.Set(("L" + std::to_string(i)).c_str(), i + 1);
        levels.AddItem(&item);
    }
    return levels;
}

void WriteSeeds(const std::string& dir) {
    for (int n : {0, 1, 3}) {
        LIST levels = MakeLevels(n);
        LAYERSETS sets{};
        sets.Create(&levels);
        LIST records;
        records.Create(8, kLayerRecordSize);
        uint8_t record[kLayerRecordSize];
        for (int i = 0; i < n; ++i) {
            // Numbered from 1 like the values in MakeLevels, so each record has a matching level.
            LAYERREC_Init(record, i + 1);
            records.AddItem(record);
        }
        // With n = 0 no set is added, which gives a seed with neither levels nor sets.
        for (int kind = 0; kind < kLayerViewKinds && n > 0; ++kind)
            sets.AddSet(("Set" + std::to_string(kind)).c_str(), &records, kind);
        const std::string name = "sets" + std::to_string(n) + ".lay";
        sets.Save(fuzz::Eng(name).c_str());
        fuzz::SeedFromFile(dir, name);
        records.Destroy();
        sets.Destroy();
        levels.Destroy();
    }
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.lay"), data, size);
    LAYERSETS sets{};
    // This path skips Destroy, so a refused Load must leave nothing allocated in sets.
    if (!sets.Load(fuzz::Eng("in.lay").c_str())) return 0;
    LIST levels = MakeLevels(3);
    LIST records;
    records.Create(8, kLayerRecordSize);
    uint8_t record[kLayerRecordSize];
    LAYERREC_Init(record, 2);
    records.AddItem(record);
    LIST out;
    out.Create(8, kLayerRecordSize);
    // The seeds use kinds 0 to kLayerViewKinds - 1, so the first and last turns ask for a kind
    // just outside that range, as rank -1 does for ranks.
    for (int kind = -1; kind <= kLayerViewKinds; ++kind) {
        for (int rank = -1; rank < 3; ++rank) {
            sets.GetSetLayers(&out, kind, rank);
        }
        sets.GetSet(&out, kind, "Set0");
    }
    sets.SyncWithLevels(&levels);
    sets.PutSetLayers(&records, 0, 0);
    sets.AddSet("More", &records, 1);
    sets.RemoveSet(1, 0);
    // Saving last runs the writer on sets that came from arbitrary bytes and were then changed.
    sets.Save(fuzz::Eng("out.lay").c_str());
    out.Destroy();
    records.Destroy();
    levels.Destroy();
    sets.Destroy();
    return 0;
}
