// Dictionary files (.lng): loaded whole and kept open (DICO::Load), then the look-ups,
// translations and edits the engine makes, and a save of what was read.
#include "engine/base/dico.h"
#include "engine/base/list.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/dico_build.h"

namespace {

using testsupport::Build;

// Each seed is built in the one DICO, saved to the private folder and copied into the corpus from
// there; Destroy comes before the next Build or Init.
void WriteSeeds(const std::string& dir) {
    DICO d;
    Build(d, {"Ident", "FRA", "ENG"},
          {{"", "Oui", "Yes"}, {"", "Non", "No"}, {"101", "Peut-être", "Maybe"}});
    d.Save(fuzz::Eng("three.lng").c_str());
    fuzz::SeedFromFile(dir, "three.lng");
    d.SetScrambled(1);
    d.Save(fuzz::Eng("scrambled.lng").c_str());
    fuzz::SeedFromFile(dir, "scrambled.lng");
    d.Destroy();
    Build(d, {"Ident", "FRA", "ENG", "GER", "ITA"}, {{"", "Porte", "Door", "Tür", "Porta"}});
    d.Save(fuzz::Eng("five.lng").c_str());
    fuzz::SeedFromFile(dir, "five.lng");
    d.Destroy();
    d.Init();
    d.Save(fuzz::Eng("empty.lng").c_str());
    fuzz::SeedFromFile(dir, "empty.lng");
    d.Destroy();
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("in.lng"), data, size);
    for (int keepOpen : {0, 1}) {
        DICO d;
        d.Init();
        if (d.Load(fuzz::Eng("in.lng").c_str(), keepOpen)) {
            const int lines = d.GetLinesNb();
            LIST text;
            text.Create(16, 1);
            // Both ends lie one step outside the valid ranks: three languages give -1, 0, 1, 2 and
            // 3. The second limit stops at rank 5, however many languages the file declares.
            for (int language = -1; language <= d.langs.count && language < 6; ++language) {
                d.IsLangEmpty(language);
                d.UseLangCode(language);
                // Three lines give ranks 0, 1, 1, 2 and 3, the last one past the end; with no
                // lines, lines - 1 becomes -1.
                for (int line : {0, 1, lines / 2, lines - 1, lines}) {
                    d.GetStringFromLineRank(language, line, &text);
                    d.UseString(language, line);
                }
                d.GetStringFromKey(language, "Oui", &text);
            }
            // Set without looking at langs.count, so a file with fewer than three languages meets
            // the translations with a rank it does not have.
            d.curLang = 2;
            char out[64];
            d.TranslateText("Non", out, sizeof out);
            d.TranslateToList("Oui", &text);
            d.UseStringFromKey("Oui", 2);
            d.FindLineNoCase("porte");
            d.GetLangRankFromCode("ENG");
            text.Destroy();
            // Only the first pass edits, and it saves under another name, so the second pass loads
            // the input's own bytes.
            if (!keepOpen) {
                d.SortLines(1);
                d.RemoveDuplicateLines();
                d.InsertLine("", "Nouveau", nullptr);
                d.Save(fuzz::Eng("out.lng").c_str());
            }
        }
        d.Destroy();
    }
    return 0;
}
