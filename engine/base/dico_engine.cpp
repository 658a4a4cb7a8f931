// The engine's own dictionary (dico.lng beside the engine, kept open), the translated
// resource strings and INI values, and the choice of the user's language.
#include "engine/base/dico.h"

#include "engine/base/dico_internal.h"
#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "engine/base/resources/string_table.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps one dictionary for the whole process, loads it on demand and uses it to translate plain
// texts, resource strings and INI values. Look-ups reach it through DU1, which loads the default
// file while the loaded flag is missing, so they need no startup call first. DicoStartup only
// prepares the empty object and installs the hooks by which the low modules get translated text.
// The language choice ends in the dictionary's curLang, which the functions at the end read and
// set.
DICO g_engine;
bool g_engineReady = false;
LIST g_buffer = {0, 0, kLsCharStep, 0, 1, 0, 0};
int g_debug = 0;
char g_curCode[8] = "";

constexpr int64_t kDebugFileLimit = 200000;

DICO& Engine() {
    if (!g_engineReady) {
        g_engine.Init();
        g_engineReady = true;
    }
    return g_engine;
}

// The translating loader that the low modules reach through the hooks: the module's string,
// else the engine's, translated.
int HookedResourceString(uint32_t module, int id, char* out, int size) {
    int n = ILS(module, UINT(id), out, size);
    // Only an empty result from a real module falls back to the engine; with module 0 a second try
    // would just repeat the first.
    if (n == 0 && module != 0) n = ILS(0, UINT(id), out, size);
    return n;
}

std::string Before(const std::string& text, char c) {
    size_t at = text.find(c);
    return at == std::string::npos ? text : text.substr(0, at);
}

std::string Translated(const std::string& text) {
    std::vector<char> out(text.size() + 1024);
    DICO_TranslateString(text.c_str(), out.data(), int(out.size()));
    return out.data();
}

} // namespace

namespace orvex::dico {

LIST& Buffer() {
    return g_buffer;
}

void NoteMissingKey(const char* key) {
    if (g_debug != 1 || !key || !*key) return;
    char folder[MAX_PATH];
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return;
    std::string path = std::string(folder) + "debug.lng";
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD size = GetFileSize(h, nullptr);
    // The limit is checked before writing, so the last key may pass it: at 199999 bytes a key of
    // 50 characters is still appended and leaves 200050.
    if (size != INVALID_FILE_SIZE && int64_t(size) < kDebugFileLimit &&
        SetFilePointer(h, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER) {
        DWORD done = 0;
        // The terminating NUL is written too and is the only separator between keys.
        WriteFile(h, key, DWORD(std::strlen(key) + 1), &done, nullptr);
    }
    CloseHandle(h);
}

} // namespace orvex::dico

namespace orvex {

void DicoStartup() {
    Engine();
    g_debug = 0;
    SetResourceStringHook(HookedResourceString);
    SetTranslatedProfileHook(IGPPS);
    SetCurrentLanguageHook(DICO_GetCurLang);
}

void DicoShutdown() {
    // The hooks go first, so that the low modules no longer reach functions that would load the
    // dictionary again after it is destroyed.
    SetResourceStringHook(nullptr);
    SetTranslatedProfileHook(nullptr);
    SetCurrentLanguageHook(nullptr);
    if (g_engineReady) g_engine.Destroy();
    g_engineReady = false;
    g_buffer.Destroy();
    g_buffer.Create(kLsCharStep, 1);
}

int DicoDebugSwitch() {
    return g_debug;
}

void SetDicoDebugSwitch(int on) {
    g_debug = on;
}

} // namespace orvex

DICO* DU1() {
    DICO& d = Engine();
    if (!(d.flags & DICO_LOADED)) d.Load(nullptr, 1);
    return &d;
}

int DICO_ReloadEngineDictionary(const char* path) {
    DICO& d = Engine();
    d.Destroy();
    d.Init();
    return d.Load(path, 1);
}

int DICO_TranslateString(const char* text, char* out, int size) {
    return DU1()->TranslateText(text, out, size);
}

int ILSWT(HINSTANCE module, UINT id, char* buffer, int size) {
    return orvex::LoadStringA(module, id, buffer, size);
}

int ILS(HINSTANCE module, UINT id, char* buffer, int size) {
    int n = ILSWT(module, id, buffer, size);
    if (n <= 0) return n;
    // Translates in place: the same buffer is source and target, and the length returned below is
    // that of the translation, not the one loaded.
    DICO_TranslateString(buffer, buffer, size);
    return int(std::strlen(buffer));
}

int INIFILE_IsTranslatedKey(const char* key) {
    if (!key) return 0;
    static const char* const kPrefixes[] = {"Outline", "Level", "Topic", "SubType", "Heading"};
    for (const char* p : kPrefixes) {
        size_t n = std::strlen(p);
        if (std::strlen(key) >= n && platform::Cp1252EqualNoCase(std::string_view(key, n), p))
            return 1;
    }
    return 0;
}

int IGPPWT(const char* section, const char* key, const char* def, char* out, int size,
           const char* file) {
    if (!out || size <= 0) return 0;
    return int(GetPrivateProfileStringA(section, key, def, out, DWORD(size), file));
}

int IGPPS(const char* section, const char* key, const char* def, char* out, int size,
          const char* file) {
    if (!out || size <= 0) return 0;
    std::string sectionName = section ? section : "";
    if (section && key && std::strlen(key) >= 5 &&
        platform::Cp1252EqualNoCase(std::string_view(key, 5), "Level")) {
        // A translated topic name stands for the topic's own section.
        std::vector<char> value(4096);
        // Topics are numbered from 1 without gaps; the first missing one ends the search, and the
        // section name then stays as given.
        for (int k = 1;; ++k) {
            std::string topicKey = "Topic" + std::to_string(k);
            // The default \x01 tells a missing key from an empty one: missing gives length 1 and
            // that character, empty gives length 0 and the loop goes on.
            if (GetPrivateProfileStringA("Topics", topicKey.c_str(), "\x01", value.data(),
                                         DWORD(value.size()), file) == 1 &&
                value[0] == '\x01')
                break;
            std::string name = Before(value.data(), ',');
            if (platform::Cp1252EqualNoCase(Translated(name), section)) {
                sectionName = name;
                break;
            }
        }
    }
    // A null section must reach the call as null, since it then lists the section names; an empty
    // string would not.
    int n = int(GetPrivateProfileStringA(section ? sectionName.c_str() : nullptr, key, def, out,
                                         DWORD(size), file));
    // Only the part before the comma is translated: Roof,2 becomes Toit,2 if the dictionary has
    // Toit for Roof. A value without a comma is returned untouched.
    if (key && INIFILE_IsTranslatedKey(key) && std::strchr(out, ',')) {
        std::string value = out;
        size_t comma = value.find(',');
        std::string t = Translated(value.substr(0, comma)) + value.substr(comma);
        // One byte is kept for the NUL: with size 6, Toit,2 is cut to its first 5 characters.
        size_t m = std::min(t.size(), size_t(size - 1));
        std::memcpy(out, t.data(), m);
        out[m] = 0;
        n = int(m);
    }
    return n;
}

// Tries an explicit language, then the code in the INI file, then the Windows language and last
// English. The debug switch is read first, so it is refreshed even when the language is given.
int DICO::SelectLanguage(int language, const char* iniFile, const char* section, const char* key) {
    g_debug = int(GetPrivateProfileIntA(section, "Debug", 0, iniFile));
    if (language != -1) {
        curLang = language;
        return curLang;
    }
    char code[64] = "";
    char windows[64] = "";
    GetProfileStringA("Intl", "sLanguage", "", windows, sizeof windows);
    int rank = -1;
    if (GetPrivateProfileStringA(section, key, "", code, sizeof code, iniFile) > 0) {
        if (platform::Cp1252EqualNoCase(code, "CHT")) {
            char ok[8];
            if (GetPrivateProfileStringA(section, "CHS_OK", "", ok, sizeof ok, iniFile) == 0 &&
                platform::Cp1252EqualNoCase(windows, "CHS")) {
                // The change from CHT to CHS is made once: CHS_OK is stored with it, so a CHT set
                // again later is kept.
                WritePrivateProfileStringA(section, key, "CHS", iniFile);
                WritePrivateProfileStringA(section, "CHS_OK", "1", iniFile);
                std::strcpy(code, "CHS");
            }
        }
        rank = DICO_FindLangCode(code);
    }
    if (rank < 0) {
        std::string w = windows;
        for (char& c : w)
            c = char(platform::Cp1252Upper(static_cast<unsigned char>(c)));
        if (w == "ZHH" || w == "ZHM" || w == "ZHI") {
            rank = DICO_LANG_CHT;
        } else if (w.size() >= 2 && w.compare(0, 2, "ES") == 0 && w != "ESN" && w != "ESP") {
            // ES codes other than ESN and ESP, such as ESM, get this fixed rank; those two go on
            // to the two-letter comparison.
            rank = 25;
        } else if (w.size() >= 2) {
            for (int r = 0; r < DICO_LANG_COUNT && rank < 0; ++r)
                if (std::strncmp(DICO_KnownLangAbbreviation(r), w.c_str(), 2) == 0) rank = r;
        }
        if (rank < 0) rank = DICO_LANG_ENG;
    }
    curLang = rank;
    return curLang;
}

int DSAL1(int language, const char* iniFile, const char* section, const char* key) {
    DICO* d = DU1();
    int rank = d->SelectLanguage(language, iniFile, section, key);
    d->StoreCurLangInFile(nullptr);
    return rank;
}

int DICO_SetCurLang(int rank) {
    DICO* d = DU1();
    int previous = d->curLang;
    d->curLang = rank;
    return previous;
}

int DICO_SetCurLangFromCode(const char* code) {
    DICO* d = DU1();
    int previous = d->curLang;
    d->SetCurLangFromCode(code);
    return previous;
}

// Copies the code into a static buffer, because the one UseLangCode returns may be shared. The
// copy is cut to 7 characters and lasts until the next call; it is empty when there are no
// languages or no code.
const char* DUCLC1() {
    DICO* d = DU1();
    g_curCode[0] = 0;
    if (d->langs.count > 0) {
        const char* c = d->UseLangCode(d->curLang);
        if (c) std::snprintf(g_curCode, sizeof g_curCode, "%s", c);
    }
    return g_curCode;
}

int DICO_GetCurLang() {
    DICO* d = DU1();
    return d->langs.count > 0 ? d->curLang : -1;
}
