// The client-application link with the engine linked into the program, as the link's users
// outside liborvex.so have it. The input is the client's INI file (its [KeywordsFromClient],
// [FieldsFromClient] and [FieldsToClient] sections), then, after a NUL, the answers the client
// gives ("field=value" lines). Each run binds the client, collects its keywords and looks
// them up, takes its fields into a scene and sends the scene's to it. The values collected
// last stay: the engine's shutdown gives them back at the program's exit, after the
// program's own exit handlers, and that exit must be clean too.
#include "engine/api/client_link.h"
#include "engine/api/keyword_engine.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/modules.h"
#include "platform/user/ui_driver.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Client {
    HMODULE module = 0;
    void (*reset)() = nullptr;
    void (*answer)(const char*, const char*) = nullptr;
    SCENE* scene = nullptr;
};

// The client library copied into the private folder, with its INI file beside it, and a
// scene to take the fields; made once.
Client& TheClient() {
    static Client* client = [] {
        auto* c = new Client;
        fuzz::WriteFile(fuzz::Host("libclient.so"), fuzz::ReadFile(ORVEX_FUZZ_CLIENTTEST));
        c->module = LoadLibraryA(fuzz::Eng("libclient.so").c_str());
        if (!c->module) fuzz::Fail("the client library cannot be loaded");
        c->reset = reinterpret_cast<void (*)()>(GetProcAddress(c->module, "CLIENTTEST_Reset"));
        c->answer = reinterpret_cast<void (*)(const char*, const char*)>(
            GetProcAddress(c->module, "CLIENTTEST_Answer"));
        if (!c->reset || !c->answer) fuzz::Fail("the client library lacks its test calls");
        c->scene = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        c->scene->mmPerUnit = 1.0;
        c->scene->Create();
        return c;
    }();
    return *client;
}

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "keywords",
               std::string("[KeywordsFromClient]\r\nField1=Ville\r\nField2=Code\r\n") +
                   std::string(1, '\0') + "Ville=Lyon\nCode=C42\n");
    fuzz::Seed(dir, "fields",
               std::string("[FieldsFromClient]\r\nField1=Base.CustomerName()=NOM\r\n"
                           "[FieldsToClient]\r\nField1=NAME=Client @Base.CustomerName()\r\n"
                           "Field2=CODE = [a=b]\r\n") +
                   std::string(1, '\0') + "NOM=MARTIN\n");
    fuzz::Seed(dir, "refused",
               std::string("[KeywordsFromClient]\r\nField1=Pays\r\nField3=Ville\r\n") +
                   std::string(1, '\0') + "Ville=Paris\n");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Client& c = TheClient();
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string ini = input.substr(0, split);
    const std::string answers = split == std::string::npos ? "" : input.substr(split + 1);
    fuzz::WriteFile(fuzz::Host("libclient.ini"), ini.data(), ini.size());
    c.reset();
    size_t start = 0;
    while (start < answers.size()) {
        size_t end = answers.find('\n', start);
        if (end == std::string::npos) end = answers.size();
        const std::string line = answers.substr(start, end - start);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            c.answer(line.substr(0, eq).c_str(), line.substr(eq + 1).c_str());
        start = end + 1;
    }
    SCENE_SetCurrent(c.scene);
    FUZZ_CHECK(SCSCL1(c.module) == 1);
    FUZZ_CHECK(CLIENTAPP_GetKeywords() == 1);
    VLIST found{};
    found.Create(16, 1, 16);
    for (const char* name : {"Ville", "CODE", "Pays", ""})
        CLIENTAPP_FindKeyword(name, &found);
    found.Destroy();
    FUZZ_CHECK(CLIENTAPP_GetFields() == 1);
    FUZZ_CHECK(CLIENTAPP_SetFields() == 1);
    SCENE_SetCurrent(nullptr);
    platform::ui::ClearEvents();
    return 0;
}
