// Block script texts as a block's script field holds them: tokenized, built into call records
// in both modes, checked, written back and marked for unknown codes, on a small catalogue that
// has a block and a constant for the codes and constants the texts name.
#include "engine/catalog/catalog_calls.h"
#include "tests/fuzz/fuzz_catalog_support.h"

#include <cstring>
#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    const char* const scripts[] = {
        "A(L=600,P=580) + B",
        "@var(\"LG\"=600) [A(L=1/2L+Cc3, COLOR=\"light grey\") / !B(CAT=\"x:1:2\")](Z=720) + {C C}",
        "A // note\r\nB(H=12\", Q=1.5, OZ=90, NF, GD, T=@tf1, TT=@tt, Cc4=10)",
        "@price(#2=12.5) @lien(\"A#2,!B\") @dec(\"wood\") &D(XD=10, XF=L, ZH)",
    };
    int n = 0;
    for (const char* s : scripts)
        fuzz::Seed(dir, "script" + std::to_string(n++) + ".txt", s);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    const std::string text(reinterpret_cast<const char*>(data), size); // up to the first NUL
    CATALOG* c = fuzz::BlankCatalogue();
    c->Create();
    c->AddScriptBlock("C", "A", "");
    for (int mode = 0; mode <= 1; ++mode) {
        LSBLOCKCALL calls;
        calls.Create();
        calls.Set(c, mode, text.c_str());
        for (int i = 0; i < calls.Count(); ++i) {
            const BLOCKCALL* k = calls.Call(i);
            FUZZ_CHECK(std::strlen(k->code) < sizeof k->code);
            FUZZ_CHECK(k->runNumber >= -1);
            if (k->text) FUZZ_CHECK(std::strlen(k->text) < 100000);
        }
        c->CheckBlockCalls(&calls, 0);
        LIST out;
        out.Create(kLsCharStep, 1);
        FUZZ_CHECK(c->WriteBlockCalls(&calls, &out) == 1);
        out.Destroy();
        calls.Destroy();
    }
    LIST marked;
    marked.Create(kLsCharStep, 1);
    marked.AddItems(text.c_str(), int(std::strlen(text.c_str())) + 1);
    c->MarkUnknownCodes(&marked, 9, 0);
    marked.Destroy();
    fuzz::FreeCatalogue(c);
    return 0;
}
