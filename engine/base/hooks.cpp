#include "engine/base/hooks.h"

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

// The strings that the base library's own reports need, before the string table is loaded.
const char* BuiltInString(int id) {
    switch (id) {
    case 101:
        return "Mémoire insuffisante !";
    case 102:
        return "Le fichier n'existe pas.";
    case 103:
        return "Attention";
    case 104:
        return "Erreur";
    case 105:
        return "Le fichier %s est en cours d'utilisation.\nVous ne pouvez pas y accéder. "
               "Patienter ?";
    case 106:
        return "Déplacement de %s vers %s impossible.";
    case 203:
        return "Ouverture du fichier %s impossible !";
    case 204:
        return "Accès au fichier %s impossible !";
    case 206:
        return "Ecriture dans le fichier %s impossible !";
    case 215:
        return "Attention";
    default:
        return "";
    }
}

int DefaultResourceString(uint32_t, int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    std::snprintf(out, size_t(size), "%s", BuiltInString(id));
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

} // namespace orvex
