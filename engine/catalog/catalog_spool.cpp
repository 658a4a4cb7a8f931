/*
 * Turns a catalogue name into a path and hands out the one current catalogue for it, taken from
 * the session, from a list of preloaded entries or from a single slot opened on demand. A newer
 * local copy, kept in a subfolder of the catalogues folder, replaces the installed file at each
 * resolution. A separate user catalogue is read whole, can gain script blocks and is written back
 * as that local copy. All of this shares three static records, which startup zeroes, so the folder
 * has to be set after startup and before names are resolved.
 */
#include "engine/catalog/catalog_spool.h"

#include "engine/base/file.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_name.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_texts.h"
#include "engine/catalog/catalog_textures.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

CATALOGSPOOL g_spool;
SESSIONCATALOG g_session;
USERCATALOG g_user;
bool g_started = false;

// Names of the entries: "DEMO" and "demo.cat" open one file, so they are one entry.
bool SameNoCase(const char* a, const char* b) {
    return a && b && (platform::Cp1252CompareNoCase(a, b) == 0 || orvex::SameCatalogName(a, b));
}

// The length must stay below kSpoolPathSize so that the terminator fits too; longer text leaves an
// empty string instead of a truncated path.
bool Store(char* out, const std::string& text) {
    if (text.size() >= size_t(kSpoolPathSize)) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// A drive prefix such as "C:" or a double backslash counts; a single leading backslash does not.
bool IsAbsoluteName(const char* name) {
    return (name[0] && name[1] == ':') || (name[0] == '\\' && name[1] == '\\');
}

// The path of a name in a folder; false (buffer empty) for a name that would leave it or does
// not fit.
bool BuildPath(const char* name, const char* sub, char* buffer) {
    if (!buffer) return false;
    buffer[0] = 0;
    if (!name || !*name || std::strlen(name) >= size_t(kSpoolPathSize)) return false;
    std::string path;
    // An absolute name bypasses the folder, the subfolder and the plain-name check, so its
    // installed path and its local copy path come out the same.
    if (IsAbsoluteName(name)) {
        path = name;
    } else {
        if (!CATALOG_IsPlainFileName(name, kSpoolPathSize)) return false;
        path = g_spool.folder;
        if (sub) path += std::string(sub) + "\\";
        path += name;
        // A dot anywhere in the name suppresses the extension: "demo" becomes "demo.cat", while
        // "demo.v2" stays as it is.
        if (!std::strchr(name, '.')) path += ".cat";
    }
    return Store(buffer, path);
}

bool Exists(const char* path) {
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The pointer leads into the list's own block, so it must not be kept across an AddItem, which may
// move that block.
CATALOGSPOOLENTRY* Entry(int i) {
    return static_cast<CATALOGSPOOLENTRY*>(g_spool.entries.UseItem(i));
}

// Entries live in one block that may move as it grows: the live-catalogue registry follows.
void MarkEntries(int alive) {
    for (int i = 0; i < g_spool.entries.count; ++i)
        if (CATALOGSPOOLENTRY* e = Entry(i)) CATALOG_MarkAlive(&e->catalogue, alive);
}

// Only forgets the current catalogue. Closing the file in the slot is the job of
// CATALOGSPOOL_CloseCurrentOne, which must do it before the handle is wiped here.
void ClearCurrent() {
    g_spool.currentPath[0] = 0;
    g_spool.currentName[0] = 0;
    g_spool.current = nullptr;
    g_spool.currentHandle = 0;
    g_spool.currentEntry = -1;
    g_spool.currentIsSession = 0;
}

// Reduces "C:\cats\demo.cat" to "demo" and keeps at most 31 characters, so two longer names that
// differ only after the 31st compare equal.
std::string BaseName(const char* name) {
    std::string s = name ? name : "";
    size_t slash = s.find_last_of("\\/:");
    if (slash != std::string::npos) s = s.substr(slash + 1);
    size_t dot = s.find_last_of('.');
    if (dot != std::string::npos) s = s.substr(0, dot);
    return s.substr(0, 31);
}

} // namespace

CATALOGSPOOL* CATALOGSPOOL_Use() {
    return &g_spool;
}
SESSIONCATALOG* SESSIONCATALOG_Use() {
    return &g_session;
}
USERCATALOG* USERCATALOG_Use() {
    return &g_user;
}

void CATALOGSPOOL_Startup() {
    std::memset(static_cast<void*>(&g_spool), 0, sizeof g_spool);
    g_spool.entries.Create(8, kSpoolEntrySize);
    // Zero would designate the first list entry, so "no entry" has to be set explicitly after the
    // memset.
    g_spool.currentEntry = -1;
    std::memset(static_cast<void*>(&g_session), 0, sizeof g_session);
    std::memset(static_cast<void*>(&g_user), 0, sizeof g_user);
    g_started = true;
    orvex::InstallCatalogueTextureLookups(1);
}

void CATALOGSPOOL_Shutdown() {
    if (!g_started) return;
    orvex::InstallCatalogueTextureLookups(0);
    USERCATALOG::Unload();
    // USERCATALOG::Unload destroys the contents but keeps the allocation for reuse; the allocation
    // itself is released only here, after the contents are gone.
    std::free(g_user.catalogue);
    g_user.catalogue = nullptr;
    // CATALOGSPOOL_CloseCurrentOne leaves a list entry current, so that case is cleared directly;
    // otherwise current would point into the list destroyed below.
    if (g_spool.currentEntry >= 0)
        ClearCurrent();
    else
        CATALOGSPOOL_CloseCurrentOne();
    if (g_spool.fileOpened.IsOnDemand()) g_spool.fileOpened.Destroy();
    MarkEntries(0);
    // Going from the last entry to the first keeps the indexes of those still to be visited
    // unchanged. Each catalogue is marked alive again just before its Destroy, after MarkEntries
    // withdrew them all.
    for (int i = g_spool.entries.count - 1; i >= 0; --i) {
        CATALOGSPOOLENTRY* e = Entry(i);
        if (!e) continue;
        CATALOG_MarkAlive(&e->catalogue, 1);
        if (e->loaded)
            e->catalogue.Destroy();
        else if (e->handle > 0)
            e->catalogue.Destroy(); // closes the file
        g_spool.entries.RemoveItem(i);
    }
    g_spool.entries.Destroy();
    std::memset(static_cast<void*>(&g_session), 0, sizeof g_session);
    g_started = false;
}

// ---------------------------------------------------------------------------------------
// Paths

int CATALOGSPOOL_GetCatalogPath(const char* name, char* buffer) {
    return BuildPath(name, nullptr, buffer) ? 1 : 0;
}

int CATALOGSPOOL_GetLocalCopyPath(const char* name, char* buffer) {
    return BuildPath(name, g_spool.subfolder, buffer) ? 1 : 0;
}

// Success means that a path could be built, not that a file exists there. The buffer must hold
// kSpoolPathSize characters.
int CATALOGSPOOL_ResolveCatalogPath(const char* name, char* buffer) {
    char local[kSpoolPathSize];
    if (!CATALOGSPOOL_GetCatalogPath(name, buffer)) return 0;
    if (!CATALOGSPOOL_GetLocalCopyPath(name, local) || !Exists(local)) return 1;
    int32_t installed = FILENAME_GetLTime(buffer, 1);
    int32_t copy = FILENAME_GetLTime(local, 1);
    // Equal times favour the copy, because SaveLocalCopy stamps it with the times of the file it
    // was read from: installed 1000 and copy 1000 give the copy, copy 999 gives the installed
    // file. A time that is not positive on either side also keeps the installed path.
    if (installed > 0 && copy > 0 && copy >= installed) std::strcpy(buffer, local);
    return 1;
}

int CATALOGSPOOL_CatalogExists(const char* name) {
    char path[kSpoolPathSize];
    return CATALOGSPOOL_GetCatalogPath(name, path) && Exists(path) ? 1 : 0;
}

const char* CTUP1() {
    return g_spool.folder;
}

// Copies the full kSpoolPathSize bytes whatever the path's length, so the buffer must be at least
// that large. The text is empty when nothing is current.
char* LCGCCN1(char* buffer) {
    if (buffer) std::memcpy(buffer, g_spool.currentPath, kSpoolPathSize);
    return buffer;
}

// Returns the former setting so that a caller can put it back, as LCUCS1 does.
int LCSSM1(int silent) {
    int former = g_spool.silent;
    g_spool.silent = silent;
    return former;
}

// Takes the folder from the ini file and falls back on the engine module's folder when the entry
// is missing or empty.
int D2012(const char* iniFile) {
    char folder[kSpoolPathSize] = {};
    if (iniFile) GetPrivateProfileStringA("Catalogs", "Dir", "", folder, sizeof folder, iniFile);
    if (!folder[0] && !orvex::EngineModuleFolder(folder, sizeof folder)) folder[0] = 0;
    size_t n = std::strlen(folder);
    // BuildPath appends names directly to the folder, so it needs the trailing backslash; the size
    // test leaves room for that and the terminator.
    if (n && folder[n - 1] != '\\' && n + 1 < sizeof folder) {
        folder[n] = '\\';
        folder[n + 1] = 0;
    }
    std::memcpy(g_spool.folder, folder, sizeof folder);
    // The subfolder is named once, after the serial number of the volume holding the folder; later
    // calls keep that name. For "C:\cats\" the volume asked is "C:\", and the serial is written as
    // eight hexadecimal digits, zeros if the query fails.
    if (!g_spool.subfolder[0]) {
        std::string root = folder;
        if (root.size() >= 3 && root[1] == ':') root = root.substr(0, 3);
        DWORD serial = 0;
        GetVolumeInformationA(root.c_str(), nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
        std::snprintf(g_spool.subfolder, sizeof g_spool.subfolder, "%08X", unsigned(serial));
        std::string sub = std::string(folder) + g_spool.subfolder;
        CreateDirectoryA(sub.c_str(), nullptr); // a failure is of no consequence here
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Session catalogue

int SESSIONCATALOG::HasName(const char* name) {
    // Only base names are compared, without case, so "DEMO.CAT" matches a session registered as
    // "demo" or with a folder in front.
    if (!name || !g_session.catalogue) return 0;
    return platform::Cp1252CompareNoCase(BaseName(name), BaseName(g_session.name)) == 0 ? 1 : 0;
}

int SESSIONCATALOG::SetServed(int served) {
    // A current file or session catalogue is let go before the flag changes, so that the next
    // request chooses its source again under the new setting.
    CATALOGSPOOL_CloseCurrentOne();
    int former = g_session.served;
    g_session.served = served;
    return former;
}

int SESSIONCATALOG::SetServedOverLocalCopies(int flag) {
    CATALOGSPOOL_CloseCurrentOne();
    int former = g_session.overLocalCopies;
    g_session.overLocalCopies = flag;
    return former;
}

// The session catalogue is borrowed: nothing here destroys it, so the caller must keep it alive
// until Clear or another Set. The former session is dropped even when the new one is refused for a
// null argument or a name too long for the field.
int SESSIONCATALOG::Set(CATALOG* catalogue, const char* name) {
    CATALOGSPOOL_CloseCurrentOne();
    g_session.catalogue = nullptr;
    g_session.name[0] = 0;
    g_session.served = 0;
    if (!catalogue || !name || std::strlen(name) >= sizeof g_session.name) return 0;
    g_session.catalogue = catalogue;
    std::strcpy(g_session.name, name);
    g_session.served = 1;
    return 1;
}

int SESSIONCATALOG::Clear() {
    CATALOGSPOOL_CloseCurrentOne();
    g_session.catalogue = nullptr;
    g_session.name[0] = 0;
    g_session.served = 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Getting a catalogue

void CATALOGSPOOL_CloseCurrentOne() {
    // A list entry stays current; the file slot and the session's catalogue are let go.
    if (g_spool.currentEntry != -1 && !g_spool.currentIsSession) return;
    // Only the on-demand slot owns a file to close. A session catalogue belongs to its supplier
    // and is merely forgotten.
    if (!g_spool.currentIsSession && g_spool.currentHandle > 0 &&
        g_spool.current == &g_spool.fileOpened) {
        HFILE h = g_spool.currentHandle;
        g_spool.fileOpened.CloseOnDemand(&h);
    }
    ClearCurrent();
}

// Tries the current catalogue, then the session, the preloaded list and finally the file slot. The
// handle stays 0 for a session catalogue and for an entry read whole, so a zero handle does not by
// itself mean failure; the returned pointer tells.
static CATALOG* GetCatalogue(const char* name, int* handle) {
    if (handle) *handle = 0;
    // The names asked for come from scene and catalogue files: only a name in the catalogues
    // folder is served, never a path that a file could point anywhere.
    if (!name || !CATALOG_IsPlainFileName(name, kSpoolPathSize)) return nullptr;
    // A matching name is not enough when the current catalogue came from the session: it may have
    // been withdrawn or replaced since, and the remembered pointer must then not be returned.
    bool sessionGone =
        g_spool.currentIsSession && (!g_session.served || g_session.catalogue != g_spool.current);
    if (g_spool.current && SameNoCase(name, g_spool.currentName) && !sessionGone) {
        if (handle) *handle = g_spool.currentHandle;
        return g_spool.current;
    }
    char path[kSpoolPathSize];
    CATALOGSPOOL_CloseCurrentOne();
    // A list entry survives the call above, so it is dropped here; otherwise a failure below would
    // leave the previous catalogue current.
    if (g_spool.current && g_spool.currentEntry >= 0) ClearCurrent();
    if (!CATALOGSPOOL_ResolveCatalogPath(name, path)) return nullptr;
    // The session takes precedence over the list and the disk, except when the resolved path lies
    // in the local copies' subfolder and overLocalCopies is off.
    if (g_session.served && g_session.catalogue && SESSIONCATALOG::HasName(name) &&
        (g_session.overLocalCopies || !g_spool.subfolder[0] ||
         !std::strstr(path, g_spool.subfolder))) {
        g_spool.current = g_session.catalogue;
        g_spool.currentIsSession = 1;
        g_spool.currentEntry = -1;
        g_spool.currentHandle = 0;
    } else {
        g_spool.currentEntry = -1;
        // The first entry with a matching name wins, so a duplicate added later is not reached.
        for (int i = 0; i < g_spool.entries.count; ++i) {
            CATALOGSPOOLENTRY* e = Entry(i);
            if (e && SameNoCase(e->name, name)) {
                g_spool.current = &e->catalogue;
                g_spool.currentHandle = e->handle;
                g_spool.currentEntry = i;
                break;
            }
        }
        if (g_spool.currentEntry < 0) {
            // There is one slot for files opened on demand, which is why the previous file had to
            // be closed before this point.
            HFILE h = g_spool.fileOpened.OpenOnDemand(path, g_spool.silent);
            if (h > 0) {
                g_spool.current = &g_spool.fileOpened;
                g_spool.currentHandle = h;
            } else {
                ClearCurrent();
            }
        }
    }
    if (g_spool.current) {
        // The recorded path is what the name resolves to now, even when the session or a list
        // entry supplies the catalogue.
        std::strcpy(g_spool.currentPath, path);
        std::strcpy(g_spool.currentName, name);
    }
    if (handle) *handle = g_spool.currentHandle;
    return g_spool.current;
}

CATALOG* LCIUC1(const char* name, int* handle) {
    return GetCatalogue(name, handle);
}

CATALOG* LCUCS1(const char* name, int* handle) {
    int former = LCSSM1(1);
    CATALOG* c = GetCatalogue(name, handle);
    LCSSM1(former);
    return c;
}

CATALOG* CATALOGSPOOL_GetCurrent() {
    return g_spool.current;
}

int CATALOGSPOOL_SetDicoLanguage(int language) {
    // The language is set only on the on-demand slot; with no file open there, nothing changes and
    // 0 is returned.
    if (!g_spool.fileOpened.IsOnDemand()) return 0;
    g_spool.fileOpened.dico.curLang = language;
    return 1;
}

// ---------------------------------------------------------------------------------------
// The list of preloaded catalogues

namespace {

// Reads or opens the catalogue of an entry being made from the path that a request would
// resolve now, so that a local copy newer than the installed file (the one that keeps the
// script blocks of scripted objects) is what the entry serves. 1 when it counts; a failed
// read leaves nothing to destroy.
int LoadEntry(CATALOGSPOOLENTRY* e, const char* name, int whole) {
    // The entry must arrive zero-filled, as both callers provide it through calloc.
    if (!name || std::strlen(name) >= size_t(kSpoolPathSize) ||
        !CATALOGSPOOL_ResolveCatalogPath(name, e->path))
        return 0;
    std::strcpy(e->name, name);
    e->loaded = whole ? 1 : 0;
    e->handle = 0;
    if (whole) {
        int r = D2003(&e->catalogue, e->path);
        if (r == 1) return 1;
        // Only a result of 0 leaves a partly built catalogue to destroy; other failures are
        // returned without a Destroy.
        if (r == 0) e->catalogue.Destroy(); // what a failed read left
        return 0;
    }
    HFILE h = e->catalogue.OpenOnDemand(e->path, g_spool.silent);
    e->handle = h > 0 ? h : 0;
    return h > 0 ? 1 : 0;
}

// Entries hold their catalogue inside the list's block: a fresh one is made aside, then its
// bytes move in, the live-catalogue registry following them as it does when the block grows.
void ReloadEntries(const char* name) {
    for (int i = 0; i < g_spool.entries.count; ++i) {
        CATALOGSPOOLENTRY* e = Entry(i);
        if (!e || !SameNoCase(e->name, name)) continue;
        auto* fresh = static_cast<CATALOGSPOOLENTRY*>(std::calloc(1, sizeof(CATALOGSPOOLENTRY)));
        if (!fresh) return;
        // The replacement is loaded first, so a failed read leaves the old entry in service.
        if (LoadEntry(fresh, e->name, e->loaded)) {
            // The catalogue keeps its address, but the remembered handle and path belong to the
            // old contents, so the next request has to look the entry up again.
            if (g_spool.currentEntry == i) ClearCurrent();
            e->catalogue.Destroy(); // closes the file of an entry opened on it
            CATALOG_MarkAlive(&fresh->catalogue, 0);
            std::memcpy(static_cast<void*>(e), fresh, sizeof(CATALOGSPOOLENTRY));
            CATALOG_MarkAlive(&e->catalogue, 1);
        }
        // Frees the shell only: after a successful load its contents now live in the list, and
        // after a failed one LoadEntry has left nothing to destroy.
        std::free(fresh);
    }
}

} // namespace

int CATALOGSPOOL::AddCatalog(const char* name, int whole) {
    auto* e = static_cast<CATALOGSPOOLENTRY*>(std::calloc(1, sizeof(CATALOGSPOOLENTRY)));
    if (!e) return 0;
    int ok = 0;
    if (LoadEntry(e, name, whole)) {
        CATALOG_MarkAlive(&e->catalogue, 0);
        // Existing entries are withdrawn from the registry before AddItem may move the block, then
        // registered at their final addresses, the new one included.
        MarkEntries(0);
        ok = g_spool.entries.AddItem(e);
        MarkEntries(1);
        if (!ok) {
            // The catalogue was not taken into the list, so it is registered again at its
            // temporary address and destroyed there.
            CATALOG_MarkAlive(&e->catalogue, 1);
            e->catalogue.Destroy();
        }
    }
    std::free(e);
    return ok;
}

int LSCATINFO::PreloadInSpool() {
    // Preloading happens only into an empty list; otherwise the existing count is returned and
    // nothing is read.
    if (g_spool.entries.count > 0) return g_spool.entries.count;
    for (int i = 0; i < count; ++i) {
        CATINFO info;
        if (!GetItem(&info, i, 0)) continue;
        // The stored name may fill its field without a terminator; the extra zeroed byte supplies
        // one.
        char name[sizeof info.fileName + 1] = {};
        std::memcpy(name, info.fileName, sizeof info.fileName);
        if (name[0]) CATALOGSPOOL::AddCatalog(name, 1);
    }
    return g_spool.entries.count;
}

// ---------------------------------------------------------------------------------------
// The user catalogue

int USERCATALOG::Load(const char* name) {
    if (!name || !CATALOG_IsPlainFileName(name, int(sizeof g_user.name))) return 0;
    char path[kSpoolPathSize];
    if (!CATALOGSPOOL_ResolveCatalogPath(name, path)) return 0;
    FILETIME c{}, a{}, w{};
    FILENAME_GetTime(path, &c, &a, &w);
    // Same name and same write time mean that the catalogue in memory is still current. The
    // comparison respects case, so asking for "DEMO" after "demo" reads the file again.
    if (g_user.loaded && std::strcmp(g_user.name, name) == 0 &&
        CompareFileTime(&g_user.written, &w) == 0)
        return 1;
    std::strcpy(g_user.name, name);
    if (g_user.loaded) {
        g_user.catalogue->Destroy();
        g_user.loaded = 0;
    }
    // The allocation is made once and reused, so the pointer stays the same across loads while the
    // contents behind it are replaced.
    if (!g_user.catalogue) {
        g_user.catalogue = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        if (!g_user.catalogue) return 0;
    }
    g_user.created = c;
    g_user.accessed = a;
    g_user.written = w;
    int r = D2003(g_user.catalogue, path);
    if (r != 1) {
        if (r == 0) g_user.catalogue->Destroy();
        // The structure is zeroed so that the next read starts from a blank catalogue; loaded is
        // already 0 at this point.
        std::memset(static_cast<void*>(g_user.catalogue), 0, sizeof(CATALOG));
        return 0;
    }
    g_user.loaded = 1;
    g_user.catalogue->SwitchTextsToLanguage(DICO_GetCurLang());
    // A language number below 1 is raised to 1 for the dictionary.
    g_user.catalogue->dico.curLang = DICO_GetCurLang() < 1 ? 1 : DICO_GetCurLang();
    if (g_user.catalogue->baseTitle[0]) g_user.catalogue->LoadBaseChain();
    return 1;
}

int USERCATALOG::SaveLocalCopy() {
    if (!g_user.loaded) return 0;
    char local[kSpoolPathSize];
    if (!CATALOGSPOOL_GetLocalCopyPath(g_user.name, local)) return 0;
    // An unmodified catalogue is written only when no copy exists yet. Returning 0 here therefore
    // means "nothing written", not necessarily an error.
    if (!g_user.modified && Exists(local)) return 0;
    int r = g_user.catalogue->Save(local);
    // With the source's times on the copy, path resolution prefers it on the tie, and Load sees an
    // unchanged write time and keeps the catalogue in memory.
    if (r == 1) FILENAME_SetTime(local, &g_user.created, &g_user.accessed, &g_user.written);
    return r == 1 ? 1 : 0;
}

void USERCATALOG::Unload() {
    if (g_user.loaded && g_user.catalogue) g_user.catalogue->Destroy();
    g_user.loaded = 0;
}

CATALOG* CATALOGSPOOL_GetUserCatalogue(const char* name) {
    return USERCATALOG::Load(name) ? g_user.catalogue : nullptr;
}

int CATALOGSPOOL_FindOrAddScriptElement(const char* name, int element, const char* script) {
    // Lets go of a file held by the slot, which may be the very copy about to be rewritten.
    CATALOGSPOOL_CloseCurrentOne();
    if (!USERCATALOG::Load(name)) return element;
    // A script no block holds yet gets a user-script block of its own, copied from the
    // element's block; the local copy is then written, so that the next request finds it.
    int created = 0;
    const int result = g_user.catalogue->GetUserScriptElement(element, script, &created);
    // Marking a new block as a modification makes SaveLocalCopy overwrite an existing copy. When
    // the script already had a block, created stays 0 and the list is not reloaded.
    g_user.modified = created;
    // A catalogue kept in the spool's list would go on serving the block list it was read
    // with, and the object moved to the new block could not find it: it is read again from
    // the copy just written.
    if (USERCATALOG::SaveLocalCopy() && created) ReloadEntries(name);
    return result;
}
