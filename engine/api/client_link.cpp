// The client-application link. The entry points are looked up once, at binding, and a module
// lacking one is refused: the exchanges below call all four without checking again.
#include "engine/api/client_link.h"

#include "engine/api/keyword_engine.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/path.h"
#include "engine/base/string.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/message_box.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct ClientBinding {
    HMODULE module = 0;
    CLIENTOPENFN open = nullptr;
    CLIENTCLOSEFN close = nullptr;
    CLIENTSETINFOFN setInfo = nullptr;
    CLIENTGETINFOFN getInfo = nullptr;
    std::vector<std::string> names, values; // the collected Customer keywords
};

// Made on first use and given back by CLIENTAPP_Exit alone. A static object would be
// destroyed by the program's exit handlers, and when the engine is linked into the program
// its shutdown runs after them, from the library destructors: it would free the collected
// keywords a second time. A plain pointer has no destructor to race with.
ClientBinding* g_binding = nullptr;

ClientBinding& Client() {
    if (!g_binding) g_binding = new ClientBinding;
    return *g_binding;
}

constexpr int kFieldSize = 256;

std::string IniPath() {
    char path[MAX_PATH] = {};
    if (!GetModuleFileNameA(Client().module, path, sizeof path)) return {};
    if (!FL14(path, "ini")) return {};
    return path;
}

// Field n (from 1) of a section: its whole value, empty when missing.
std::string Field(const std::string& ini, const char* section, int n) {
    char key[32];
    std::snprintf(key, sizeof key, "Field%d", n);
    char value[kFieldSize] = {};
    GetPrivateProfileStringA(section, key, "", value, sizeof value, ini.c_str());
    return value;
}

void Part(const std::string& value, int n, char* out) {
    ST4(value.c_str(), out, kFieldSize, '=', n);
}

void Report(const char* what, int n, const std::string& value, const std::string& ini) {
    char text[kFieldSize + 64];
    std::snprintf(text, sizeof text, "%s error : Field%d=%s", what, n, value.c_str());
    orvex::ShowMessageBox(text, ini.c_str(), MB_OK);
}

} // namespace

int32_t SCSCL1(HMODULE client) {
    ClientBinding& b = Client();
    b.module = 0;
    b.open = nullptr;
    b.close = nullptr;
    b.setInfo = nullptr;
    b.getInfo = nullptr;
    if (!client) return 0;
    auto open = reinterpret_cast<CLIENTOPENFN>(GetProcAddress(client, "_CLIENT_Open"));
    auto close = reinterpret_cast<CLIENTCLOSEFN>(GetProcAddress(client, "_CLIENT_Close"));
    auto setInfo = reinterpret_cast<CLIENTSETINFOFN>(GetProcAddress(client, "_CLIENT_SetInfo"));
    auto getInfo = reinterpret_cast<CLIENTGETINFOFN>(GetProcAddress(client, "_CLIENT_GetInfo"));
    if (!open || !close || !setInfo || !getInfo) return 0;
    b.module = client;
    b.open = open;
    b.close = close;
    b.setInfo = setInfo;
    b.getInfo = getInfo;
    return 1;
}

int CLIENTAPP_IsBound() {
    return Client().module ? 1 : 0;
}

int CLIENTAPP_SetFields() {
    ClientBinding& b = Client();
    if (!b.module) return 1;
    const std::string ini = IniPath();
    b.open();
    SCENE* scene = SCENE_GetCurrent();
    LSCHAR expanded;
    expanded.Create(kFieldSize, 1);
    for (int n = 1;; ++n) {
        const std::string value = Field(ini, "FieldsToClient", n);
        if (value.empty()) break;
        char field[kFieldSize] = {}, text[kFieldSize] = {};
        Part(value, 0, field);
        Part(value, 1, text);
        const bool parsed = scene && orvex::ParseLine(scene, text, &expanded);
        if (!parsed || !b.setInfo(field, static_cast<const char*>(expanded.UseItems()))) {
            Report("Set", n, value, ini);
            break;
        }
    }
    expanded.Destroy();
    b.close();
    return 1;
}

int CLIENTAPP_GetFields() {
    ClientBinding& b = Client();
    if (!b.module) return 1;
    const std::string ini = IniPath();
    b.open();
    SCENE* scene = SCENE_GetCurrent();
    for (int n = 1;; ++n) {
        const std::string value = Field(ini, "FieldsFromClient", n);
        if (value.empty()) break;
        char keyword[kFieldSize] = {}, field[kFieldSize] = {};
        Part(value, 0, keyword);
        Part(value, 1, field);
        char answer[kFieldSize] = {};
        if (!b.getInfo(field, answer)) {
            Report("Get", n, value, ini);
            break;
        }
        answer[kFieldSize - 1] = 0; // whatever the client wrote, the value ends in the buffer
        if (scene) orvex::SetInfo(scene, keyword, answer);
    }
    b.close();
    return 1;
}

int CLIENTAPP_GetKeywords() {
    ClientBinding& b = Client();
    b.names.clear();
    b.values.clear();
    if (!b.module) return 1;
    const std::string ini = IniPath();
    b.open();
    for (int n = 1;; ++n) {
        const std::string name = Field(ini, "KeywordsFromClient", n);
        if (name.empty()) break;
        char answer[kFieldSize] = {};
        if (!b.getInfo(name.c_str(), answer)) {
            Report("Get", n, name, ini);
            break;
        }
        answer[kFieldSize - 1] = 0;
        b.names.push_back(name);
        b.values.push_back(answer);
    }
    b.close();
    return 1;
}

int CLIENTAPP_FindKeyword(const char* name, VLIST* answer) {
    if (!name || !answer) return 1;
    const ClientBinding& b = Client();
    for (size_t i = 0; i < b.names.size(); ++i)
        if (platform::Cp1252EqualNoCase(b.names[i], name))
            return answer->AddCluster(b.values[i].c_str(), int32_t(b.values[i].size() + 1)) ? 0 : 3;
    return 1;
}

void CLIENTAPP_Init() {
    Client().names.clear();
    Client().values.clear();
}

void CLIENTAPP_Exit() {
    // Twice is harmless: the second call finds nothing to give back.
    delete g_binding;
    g_binding = nullptr;
}
