#include "engine/base/hooks.h"

#include "platform/kernel/profile.h"

#include <cstdio>
#include <cstring>

namespace orvex {
namespace {

// Until a window system is installed, boxes are written to the error stream and answered
// with their first button.
int DefaultMessageBox(const char* text, const char* caption, unsigned style) {
    std::fprintf(stderr, "[box %04X] %s: %s\n", style, caption ? caption : "", text ? text : "");
    return 1;
}

// The string that every out-of-memory report needs, before the string table is loaded.
int DefaultResourceString(uint32_t, int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    const char* text = id == 101 ? "Mémoire insuffisante !" : "";
    std::snprintf(out, size_t(size), "%s", text);
    return int(std::strlen(out));
}

MessageBoxHook g_box = DefaultMessageBox;
ResourceStringHook g_string = DefaultResourceString;

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    g_box = hook ? hook : DefaultMessageBox;
}
void SetResourceStringHook(ResourceStringHook hook) {
    g_string = hook ? hook : DefaultResourceString;
}

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
    return g_box(text, caption, style);
}

int LoadResourceString(uint32_t module, int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    return g_string(module, id, out, size);
}

void ReportOutOfMemory(unsigned style) {
    char text[80];
    LoadResourceString(0, 101, text, sizeof text);
    ShowMessageBox(text, nullptr, style);
}

namespace {

int UntranslatedProfileString(const char* section, const char* key, const char* def, char* out,
                              int size, const char* file) {
    return int(GetPrivateProfileStringA(section, key, def, out, DWORD(size), file));
}

int NoLanguage() {
    return -1;
}

TranslatedProfileHook g_profile = UntranslatedProfileString;
CurrentLanguageHook g_language = NoLanguage;

} // namespace

void SetTranslatedProfileHook(TranslatedProfileHook hook) {
    g_profile = hook ? hook : UntranslatedProfileString;
}

void SetCurrentLanguageHook(CurrentLanguageHook hook) {
    g_language = hook ? hook : NoLanguage;
}

int ReadTranslatedProfileString(const char* section, const char* key, const char* def, char* out,
                                int size, const char* file) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    return g_profile(section, key, def, out, size, file);
}

int CurrentLanguage() {
    return g_language();
}

} // namespace orvex
