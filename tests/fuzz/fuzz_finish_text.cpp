// The finish configuration texts from outside: the two texts of identifiers and positions
// (read, edited line by line, written back) and code texts resolved against a block.
#include "engine/catalog/catalog_finish.h"
#include "engine/catalog/catalog_options.h"
#include "tests/fuzz/fuzz_finish_catalog.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

void WriteSeeds(const std::string& dir) {
    // The first byte picks the reader and the line edited, the rest is the text.
    fuzz::Seed(dir, "config.txt", std::string("\x01") + "-1,10001,10000,20000\n0,1,0,1");
    fuzz::Seed(dir, "codes.txt", std::string("\x02") + "M1_2;F2;G1;V");
    fuzz::Seed(dir, "empty.txt", std::string("\x00", 1));
}

// A model M1 with finish types Verre (G1) and Façade (F1, F2 opening Verre), a configurable
// block finish type (R, V) and a block that offers it.
CATALOG* Catalogue() {
    static CATALOG* c = [] {
        auto* k = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        k->Create();
        auto choice = [&](int list, const char* code, int16_t slot) {
            fuzz::Choice(k, list, code, slot);
        };
        auto type = [&](int list, const char* name, uint8_t flags, std::vector<int16_t> finishes) {
            fuzz::Type(k, list, name, std::move(finishes), flags);
        };
        choice(32, "G1", -1);
        choice(32, "F1", -1);
        choice(32, "F2", 0);
        type(29, "Verre", 0, {0});
        type(29, "Façade", 0, {1, 2});
        choice(21, "R", -1);
        choice(21, "V", -1);
        type(18, "Couleur", FTF_GENERIC, {0, 1});
        uint8_t model[128] = {};
        fuzz::ModelRecord(model, "Modèle", "M1", 2);
        k->UseList(kCatListModels)->AddItem(model);
        const int16_t types[] = {1};
        k->UseVList(kCatListModelFinishTypeRanks)->AddCluster(types, 1);
        k->UseVList(kCatListModelTexts)->AddCluster(nullptr, 0);
        return k;
    }();
    return c;
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CATALOG* c = Catalogue();
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string z = text.substr(0, text.find('\0'));
    const size_t cut = z.find('\n');
    std::vector<char> types(kFinishTextSize, 0), positions(kFinishTextSize, 0);
    std::strncpy(types.data(), z.substr(0, cut).c_str(), kFinishTextSize - 1);
    if (cut != std::string::npos)
        std::strncpy(positions.data(), z.substr(cut + 1).c_str(), kFinishTextSize - 1);
    const int line = int(data[0] % 8) - 1;
    if (c->ModifyFinishesConfig(types.data(), positions.data(), line, int(data[0] / 8) % 4 - 1,
                                0)) {
        FUZZ_CHECK(std::strlen(types.data()) < size_t(kFinishTextSize));
        LSSHORT t, f;
        std::memset(&t, 0, sizeof t);
        std::memset(&f, 0, sizeof f);
        FUZZ_CHECK(c->ReadFinishesConfig(&t, &f, types.data(), positions.data(), 0));
        FUZZ_CHECK(t.count == f.count);
        t.Destroy();
        f.Destroy();
    }
    int16_t model = 0;
    LSSHORT m, b;
    std::memset(&m, 0, sizeof m);
    std::memset(&b, 0, sizeof b);
    FUZZ_CHECK(
        c->ReadFinishesFromCodes(z.c_str(), &model, &m, &b, data[0] & 1 ? 0x400000u : 0, -1, 0));
    FUZZ_CHECK(model >= -1 && model < 1);
    char out[64];
    CATALOG::WriteFinishCodes(c, out, model, &m, &b, 0, sizeof out);
    m.Destroy();
    b.Destroy();
    return 0;
}
