// Profile (INI) files as the platform reads them (values, sections, section names, integers)
// and as the engine's own INI readers use them: whole values, dates, numbered item lists,
// layer topics, the grid and light settings; then a key written into the file and read back.
#include "engine/base/date.h"
#include "engine/draw/grid.h"
#include "engine/base/inifile.h"
#include "engine/base/layerset.h"
#include "engine/draw/light.h"
#include "engine/base/list.h"
#include "platform/kernel/profile.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

namespace {

void WriteSeeds(const std::string& dir) {
    const std::string ini = fuzz::Eng("seed.ini");
    WritePrivateProfileStringA("Main", "A", "1", ini.c_str());
    WritePrivateProfileStringA("Main", "Long", std::string(300, 'x').c_str(), ini.c_str());
    DATE_STRUCT date{};
    date.day = 12;
    date.month = 12;
    date.year = 2026;
    INIFILE_WriteDate(ini.c_str(), "Main", "Date", &date);
    LSSTRITEM items;
    items.Create(kLsStrItemStep, int(sizeof(STRITEM)));
    for (int i = 0; i < 3; ++i) {
        STRITEM item{};
        item.Set(("Item " + std::to_string(i)).c_str(), i + 1);
        items.AddItem(&item);
    }
    INIFILE_SaveStrItemList(ini.c_str(), "Topics", "Topic", &items);
    INIFILE_SaveStrItemList(ini.c_str(), "Item 0", "Level", &items);
    items.Destroy();
    GRID grid{};
    grid.type = 1;
    grid.sx = grid.sy = grid.sz = 10;
    grid.WriteProfile(0, "View", "Grid", ini.c_str());
    LIGHT light{};
    light.horizontal = 0.5;
    light.vertical = 1.0;
    light.value1 = 3;
    light.value2 = 4;
    light.WriteProfile("View", "Light", ini.c_str());
    fuzz::SeedFromFile(dir, "seed.ini");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.ini"), data, size);
    const std::string ini = fuzz::Eng("in.ini");
    const char* f = ini.c_str();
    char value[80];
    GetPrivateProfileStringA("Main", "A", "", value, sizeof value, f);
    GetPrivateProfileStringA("Main", nullptr, "", value, sizeof value, f);  // the key names
    GetPrivateProfileStringA(nullptr, nullptr, "", value, sizeof value, f); // the sections
    GetPrivateProfileIntA("Main", "A", 0, f);
    char section[300];
    GetPrivateProfileSectionA("Main", section, sizeof section, f);
    GetPrivateProfileSectionNamesA(section, sizeof section, f);
    // Buffers too small for what they are asked: the results are cut, never written past.
    for (DWORD small : {1u, 2u, 3u, 7u}) {
        char* cut = new char[small];
        GetPrivateProfileStringA("Main", "A", "default", cut, small, f);
        GetPrivateProfileStringA("Main", nullptr, "", cut, small, f);
        GetPrivateProfileStringA(nullptr, nullptr, "", cut, small, f);
        GetPrivateProfileSectionA("Main", cut, small, f);
        GetPrivateProfileSectionNamesA(cut, small, f);
        delete[] cut;
    }
    LIST whole;
    whole.Create(64, 1);
    INIFILE_ReadWholeValue(f, "Main", "Long", "", &whole);
    whole.Destroy();
    DATE_STRUCT date{};
    INIFILE_ReadDate(f, "Main", "Date", &date);
    LSSTRITEM items;
    items.Create(kLsStrItemStep, int(sizeof(STRITEM)));
    SI1(f, "Topics", "Topic", &items);
    SI2(f, "Topics", "Topic", &items, "Topic", 5);
    items.Destroy();
    SI3(f, "Topics", "Topic", "Item 1", 0);
    char name[64];
    SI4(f, "Topics", "Topic", 2, name, 0);
    INIFILE_FindStrItemRank(f, "Topics", "Topic", 3);
    {
        LAYERTOPICS topics;
        topics.Create();
        topics.Load(f);
        topics.FindLevel(0, 1);
        topics.GetLevelNumber(0, 0);
        topics.UseLevel(1, 0);
        topics.Destroy();
    }
    GRID grid{};
    grid.GetProfile(0, "View", "Grid", "", f);
    LIGHT light{};
    light.GetProfile("View", "Light", "", f);

    // A key written into whatever the file holds (the locked update, its safe save) reads back
    // as written, and the key read before keeps its value.
    char was[80], now[80];
    GetPrivateProfileStringA("Main", "A", "\x01none", was, sizeof was, f);
    FUZZ_CHECK(WritePrivateProfileStringA("Main", "Fuzzed", "written", f));
    GetPrivateProfileStringA("Main", "Fuzzed", "", value, sizeof value, f);
    FUZZ_CHECK(std::strcmp(value, "written") == 0);
    GetPrivateProfileStringA("Main", "A", "\x01none", now, sizeof now, f);
    FUZZ_CHECK(std::strcmp(was, now) == 0);
    return 0;
}
