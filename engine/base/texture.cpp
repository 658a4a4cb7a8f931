/*
 * Finds texture files by name, converts colours to and from nine-digit codes, and keeps one loaded
 * picture per cache entry. TEXTURE_UpdateCache asks TEXTURE_FindFile for a path and loads the
 * picture from it. The search folders live in one shared state: the texture folder is settled on
 * first use, My Pictures is read once, and the catalogue folder is asked of its provider at each
 * search.
 */
#include "engine/base/texture.h"

#include "engine/base/dib.h"
#include "engine/base/file.h"
#include "engine/base/path.h"
#include "engine/base/registry.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvex {
namespace {

struct TextureState {
    char folder[MAX_PATH] = "";
    bool myPicturesRead = false;
    char myPictures[MAX_PATH] = "";
    CatalogFolderProvider catalogFolder = nullptr;
};

TextureState& State() {
    static TextureState s;
    return s;
}

// A drive, a root or a share (engine form), or a host path.
bool IsAbsolute(const char* name) {
    return (name[0] && name[1] == ':') || name[0] == '\\' || name[0] == '/';
}

// A name that stays inside the folder it is joined to: no drive, no root, no stream, and no
// component made only of dots ("..", and "..." which Windows reads as "..").
bool IsSafeRelative(const char* name) {
    if (!name[0] || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':')) return false;
    const char* p = name;
    while (*p) {
        const char* end = p + std::strcspn(p, "\\/");
        size_t len = size_t(end - p);
        // In "a\..\b" the second component is two dots out of two characters and is refused;
        // ".hidden" has one dot out of seven and passes.
        if (len >= 2 && std::strspn(p, ".") >= len) return false;
        p = *end ? end + 1 : end;
    }
    return true;
}

// The path is built in a local buffer, so a failed try leaves out as it was for the next folder.
// On success out must have room for MAX_PATH bytes.
bool TryJoined(const char* folder, const char* name, char* out) {
    if (!folder || !*folder) return false;
    char path[MAX_PATH];
    if (std::strlen(folder) >= MAX_PATH) return false;
    std::strcpy(path, folder);
    if (!PN1(path, name)) return false;
    if (!FILE_Exists(path)) return false;
    std::strcpy(out, path);
    return true;
}

const char* MyPictures() {
    TextureState& s = State();
    if (!s.myPicturesRead) {
        // Set before the read, so that a missing registry entry is not looked up again at every
        // search.
        s.myPicturesRead = true;
        char buffer[MAX_PATH] = "";
        if (REG_ReadEntry(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                          "My Pictures", buffer, sizeof buffer) == ERROR_SUCCESS)
            std::strcpy(s.myPictures, buffer);
    }
    return s.myPictures;
}

} // namespace

void SetCatalogFolderProvider(CatalogFolderProvider provider) {
    State().catalogFolder = provider;
}

void ResetTextureFolders() {
    // The provider is installed by a caller and could not be found again here, so it is carried
    // over the reset.
    CatalogFolderProvider keep = State().catalogFolder;
    State() = TextureState{};
    State().catalogFolder = keep;
}

} // namespace orvex

using orvex::State;

// Returns 1 only when the directory was created by this call. The 0 for a directory that already
// exists still leaves the new folder in force; an unchanged or too long one changes nothing.
int TXSCP1(const char* folder) {
    char path[MAX_PATH] = "";
    if (!folder || !*folder) {
        if (!ML0(0, "textures", path, sizeof path)) return 0;
    } else {
        if (std::strlen(folder) >= MAX_PATH) return 0;
        std::strcpy(path, folder);
    }
    if (std::strcmp(path, State().folder) == 0) return 0;
    std::strcpy(State().folder, path);
    return CreateDirectoryA(path, nullptr) ? 1 : 0;
}

const char* TXUCP1() {
    if (!State().folder[0]) TXSCP1(nullptr);
    return State().folder;
}

// Red, green, blue, three digits each: RGB(255, 0, 7) gives "255000007". The buffer needs 10
// bytes.
void TEXTURE_ColorToCode(COLORREF color, char* out) {
    std::sprintf(out, "%03d%03d%03d", GetRValue(color), GetGValue(color), GetBValue(color));
}

// A short text leaves the remaining parts 0: "25512" is read as 255, 12 and 0. Parts above 255
// keep their low byte, so "300" counts as 44. An empty text leaves the colour untouched.
void TEXTURE_CodeToColor(int32_t* color, const char* text) {
    if (!color || !text || !*text) return;
    int part[3] = {0, 0, 0};
    size_t len = std::strlen(text);
    for (int i = 0; i < 3; ++i) {
        char digits[4] = "";
        if (size_t(i) * 3 < len) {
            std::strncpy(digits, text + i * 3, 3);
            digits[3] = 0;
        }
        part[i] = std::atoi(digits);
    }
    *color = int32_t(RGB(BYTE(part[0]), BYTE(part[1]), BYTE(part[2])));
}

// The first hit wins, in this order: catalogue folder, texture folder, its "temp" subfolder, My
// Pictures. On failure out is an empty string.
int TEXTURE_FindFile(const char* name, char* out, int origin) {
    if (!out) return 0;
    out[0] = 0;
    if (!name || !*name || std::strlen(name) >= MAX_PATH) return 0;
    if (orvex::IsAbsolute(name)) {
        // Only the user's own settings may point anywhere on the disk.
        if (origin != kTextureNameFromSettings || !FILE_Exists(name)) return 0;
        std::strcpy(out, name);
        return 1;
    }
    if (!orvex::IsSafeRelative(name)) return 0;
    const char* catalogs = State().catalogFolder ? State().catalogFolder() : nullptr;
    if (orvex::TryJoined(catalogs, name, out)) return 1;
    const char* folder = TXUCP1();
    if (orvex::TryJoined(folder, name, out)) return 1;
    char temp[MAX_PATH];
    std::strcpy(temp, folder);
    if (folder[0] && PN1(temp, "temp") && orvex::TryJoined(temp, name, out)) return 1;
    if (orvex::TryJoined(orvex::MyPictures(), name, out)) return 1;
    return 0;
}

// The entry owns its picture, and a null dib marks it as not loaded. The entry record itself stays
// the caller's.
void TEXTURE_FreeCache(TEXTURECACHE* entry) {
    if (!entry) return;
    if (entry->dib) DI1(entry->dib);
    entry->dib = 0;
    entry->desc.name[0] = 0;
}

// Loads only when the entry is empty or the name differs. desc must not be the entry's own record,
// since freeing the entry clears the name before it is read. After a failed load the entry stays
// empty and the next call tries again.
int TEXTURE_UpdateCache(TEXTURECACHE* entry, const TEXTUREDESC* desc) {
    if (!entry || !desc) return 0;
    if (!entry->dib || std::strncmp(entry->desc.name, desc->name, sizeof desc->name) != 0) {
        // The freed picture and its name go together, so no later call frees it again or
        // takes the entry for loaded.
        TEXTURE_FreeCache(entry);
        char name[sizeof desc->name];
        std::memcpy(name, desc->name, sizeof name);
        // The name field may be full without a NUL, so the copy is closed before it is used as a C
        // string.
        name[sizeof name - 1] = 0;
        char file[MAX_PATH];
        if (!TEXTURE_FindFile(name, file)) return 0;
        int16_t w = 0, h = 0;
        HGLOBAL dib = DI2(file, &w, &h);
        if (!dib) return 0;
        entry->dib = dib;
        entry->width = w;
        entry->height = h;
    }
    // Copied even when the picture is kept, since other fields of the description may have
    // changed.
    std::memcpy(&entry->desc, desc, sizeof entry->desc);
    return 1;
}
