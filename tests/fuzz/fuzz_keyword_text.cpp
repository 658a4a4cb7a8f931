// Keyword texts: any text expanded on a scene of the demo installation gives a terminated
// text, and any expression read or written with any value leaves the scene and the tables
// sound, with nothing left on the heap. The input is expanded whole, then cut at its first
// TAB into an expression and a value for reading and writing, on a scene of the demo articles
// bound to a private copy of the installation's tables (writes to them are saved there); no
// outside library is allowed to be called.
#include "engine/api/keyword_engine.h"
#include "engine/api/keyword_table.h"
#include "engine/model/tables/tmem.h"
#include "tests/fuzz/fuzz_demo_support.h"
#include "tests/fuzz/fuzz_support.h"

#include "engine/base/list.h"
#include "engine/model/scene/scene.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The tables of a scratch copy of the installation and a scene of its articles bound to them,
// made once: each input works on the scene and puts its saved fields and texts back after.
struct World {
    TMEM tables;
    SCENE* scene = nullptr;
};

World& TheWorld() {
    static World* world = [] {
        fuzz::ResetSpool();
        const std::string copy = fuzz::Folder() + "/keywords";
        fuzz::fs::create_directories(copy);
        fuzz::WriteFile(copy + "/veltura.cfg", fuzz::ReadFile(fuzz::DemoFolder() + "/veltura.cfg"));
        auto* w = new World;
        if (!w->tables.Load(fuzz::Eng("keywords\\veltura.cfg").c_str(), fuzz::DemoIni().c_str()))
            fuzz::Fail("the installation's tables cannot be read");
        w->scene = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        w->scene->New(fuzz::DemoIni().c_str(), &w->tables);
        fuzz::PutArticles(w->scene, "DEMO", 2, 2);
        std::memcpy(w->scene->userCode, "MDURAND", 8);
        std::memcpy(w->scene->customer.name, "Martin", 7);
        std::memcpy(w->scene->company, "ACME", 5);
        // Both texts hold a block from the start, so that putting them back frees nothing.
        w->scene->SetText(0, "Commentaire de la scène");
        w->scene->SetText(1, "<Scene/>");
        return w;
    }();
    return *world;
}

// Every keyword of every class as the engine names it, and the texts of a template.
void WriteSeeds(const std::string& dir) {
    std::string all;
    for (int i = 0; i < kKeywordRowCount; ++i) {
        const KEYWORDROW* r = KEYWORD_UseRow(i);
        const char* cls = r->id >= 5001   ? "Base"
                          : r->id >= 4301 ? "Object"
                          : r->id >= 4252 ? "Internal"
                          : r->id >= 4201 ? "Heading"
                          : r->id >= 4151 ? "Scene"
                          : r->id >= 4101 ? "Supplier"
                          : r->id >= 4001 ? "System"
                                          : nullptr;
        if (cls && r->english[0]) all += std::string("@") + cls + "." + r->english + "(1,2,2) ";
    }
    fuzz::Seed(dir, "keywords.txt", all);
    fuzz::Seed(dir, "base.txt",
               "Client : @Base.CustomerName() @Base.ClientPrénom()\r\n@Base.BillbookLine(LIV,"
               "BillbookAmount) @Base.FreeText(0) @Base.ExtraInfoChoice(3)\t"
               "@Base.CustomerTitle()\tmadame");
    fuzz::Seed(dir, "write.txt", "@Base.SiteFax()\tX");
    fuzz::Seed(dir, "billbook.txt", "@Base.BillbookAmount(2)\t12.5");
    fuzz::Seed(dir, "room.txt", "@Scene.Width()\t420");
    fuzz::Seed(dir, "date.txt", "@Base.ValidityDate()\t20260307                        ");
    fuzz::Seed(dir, "damaged.txt", "@@.(@Base.(((@Scene.Width( )@Objet.PUVenteTTC(2)\t\t@");
}

} // namespace

ORVEX_FUZZ_INIT_WITH_DEMO(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SCENE* s = TheWorld().scene;
    fuzz::HeapGuard heap;
    const uint32_t header = s->DuplicateHeader();
    FUZZ_CHECK(header != 0);
    const std::string texts[2] = {s->UseText(0), s->UseText(1)};
    const std::string input(reinterpret_cast<const char*>(data), size);

    LSCHAR out;
    out.Create(kLsCharStep, 1);
    FUZZ_CHECK(s->ParseLine(input.c_str(), &out) == 1);
    const char* text = static_cast<const char*>(out.UseItems());
    FUZZ_CHECK(text && out.count >= 1 && text[out.count - 1] == 0);
    FUZZ_CHECK(std::strlen(text) == size_t(out.count - 1));
    out.Destroy();

    const size_t tab = input.find('\t');
    const std::string expression = input.substr(0, tab);
    const std::string value = tab == std::string::npos ? std::string() : input.substr(tab + 1);
    const int id = KEYWORD_GetField(expression.c_str(), 0);
    char answer[300];
    std::memset(answer, 'x', sizeof answer);
    s->GetInfo(answer, 200, id, value.c_str());
    FUZZ_CHECK(std::memchr(answer, 0, 200) != nullptr && answer[200] == 'x');
    FUZZ_CHECK(s->GetInfo(id, int(size % 13) - 1, answer, 200) == 1);
    FUZZ_CHECK(std::memchr(answer, 0, 200) != nullptr);
    const int written = s->SetInfo(expression.c_str(), value.c_str());
    FUZZ_CHECK(written == 0 || written == 1);
    char name[64], detail[64];
    s->GetDbMark(name, detail, sizeof name);
    FUZZ_CHECK(std::memchr(name, 0, sizeof name) && std::memchr(detail, 0, sizeof detail));

    s->SetText(0, texts[0].c_str());
    s->SetText(1, texts[1].c_str());
    s->RestoreHeader(header);
    return 0;
}
