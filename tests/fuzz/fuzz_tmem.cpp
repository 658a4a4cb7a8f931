// Parameter tables: the input read as veltura.cfg (TMEM::Load, then Reload, the look-ups and
// a save of what was read), then as a tables text file (TMEM::UpdateFromTablesTXTFile).
#include "engine/model/tables/tmem.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

namespace {

void WriteSeeds(const std::string& dir) {
    {
        TMEM t;
        t.Save(fuzz::Eng("default.cfg").c_str());
        fuzz::SeedFromFile(dir, "default.cfg");
        TMEMUSER u{};
        std::strcpy(u.identifier, "JD");
        std::strcpy(u.siteCode, "S1");
        t.lists[kTmemUsers].AddItem(&u);
        SITEINFO s{};
        std::strcpy(s.code, "S1");
        t.lists[kTmemSites].AddItem(&s);
        t.AddCodedItem(kTmemCountries, "France", "FR");
        t.Save(fuzz::Eng("filled.cfg").c_str());
        fuzz::SeedFromFile(dir, "filled.cfg");
    }
    fuzz::Seed(dir, "tables.txt", "Country\tFrance\tFR\t33\r\nTitle\tMadame\tMME\t2\r\nSite\tx\r\n");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("veltura.cfg"), data, size);
    {
        TMEM t;
        if (t.Load(fuzz::Eng("veltura.cfg").c_str(), nullptr)) {
            t.Reload();
            int rank = 0;
            t.FindUser("ADMIN", nullptr, &rank);
            t.GetCurrRank("EUR");
            CURRENCY c;
            t.GetCurrencyFromCode("EUR", &c);
            t.GetCurrencyFromSymbol("$", &c);
            char out[260];
            t.GetCurUserIniFileName(out, sizeof out);
            t.AddCodedItem(kTmemCities, "x", "y");
            LIST sites{};
            t.GetSites(&sites);
            sites.Destroy();
            t.WriteXml(fuzz::Eng("mirror.xml").c_str());
        }
    }
    {
        // Another program saved the input over the tables this copy read: this copy's changes
        // are merged into it by the items' keys, or saved whole when it cannot be read.
        TMEM t;
        TMEMUSER u{};
        std::strcpy(u.identifier, "JD");
        t.lists[kTmemUsers].AddItem(&u);
        t.AddCodedItem(kTmemCountries, "France", "FR");
        FUZZ_CHECK(t.Save(fuzz::Eng("mine.cfg").c_str()) == 1);
        FUZZ_CHECK(t.Load(fuzz::Eng("mine.cfg").c_str(), nullptr) == 1);
        TMEM::Items before;
        t.TakeItems(&before);
        std::strcpy(static_cast<TMEMUSER*>(t.lists[kTmemUsers].UseItem(2))->phone, "01");
        t.lists[kTmemUsers].RemoveItem(1);
        t.AddCodedItem(kTmemCities, "Paris", "P");
        fuzz::WriteFile(fuzz::Host("mine.cfg"), data, size);
        const int saved = t.SaveChanges(before);
        FUZZ_CHECK(saved >= -1 && saved <= 1);
        if (saved != 0) {
            // What was saved reads back whole, with the change on its own user.
            TMEM back;
            FUZZ_CHECK(back.Load(fuzz::Eng("mine.cfg").c_str(), nullptr) == 1);
            const TMEMUSER* jd = back.FindUser("JD", nullptr, nullptr);
            FUZZ_CHECK(saved == -1 || (jd && std::strcmp(jd->phone, "01") == 0));
        }
    }
    {
        TMEM t;
        t.UpdateFromTablesTXTFile(fuzz::Eng("veltura.cfg").c_str());
        // A line replaces the item of its id: ids stay unique within a table.
        for (int table = 6; table < kTmemTableCount; ++table) {
            bool seen[256] = {};
            for (int i = 0; i < t.lists[table].count; ++i) {
                const auto* c = static_cast<const CODEDITEM*>(t.lists[table].UseItem(i));
                FUZZ_CHECK(!seen[c->id]);
                seen[c->id] = true;
            }
        }
    }
    return 0;
}
