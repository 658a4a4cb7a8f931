/*
 * Implements COM class lookup and activation over a text file that takes the place of the system
 * registry. Creating an object goes from the CLSID to a library path read from that file, then to
 * a loaded module, its class factory and the object. Modules loaded this way stay in a
 * process-wide map until a sweep finds that they can be unloaded. Registration rewrites the whole
 * file, under a process mutex and a file lock held from the reading to the writing. Type libraries
 * are recorded in the same file, but their module is loaded just long enough to copy the
 * description.
 */
#include "platform/com/classes.h"

#include "platform/com/oleauto.h"
#include "platform/com/typeinfo.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>

namespace {

// Guards g_servers and this process's updates of the registry file. It is not recursive: code run
// while it is held, such as a server's DllCanUnloadNow, must not come back into a function here
// that locks it.
std::mutex g_mutex;
// Counted per thread, so each thread balances its own CoInitialize and CoUninitialize calls.
thread_local int t_initCount = 0;
std::map<std::string, HMODULE> g_servers; // library host path -> module held for objects

// Folds ASCII letters alone, whatever the locale, so ProgIDs and the hex digits of GUIDs match in
// either case.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The file's content in file order. Lists rather than maps let a hand-edited file hold duplicates;
// CLSIDFromProgID and LibraryOf take the first match.
struct Registry {
    std::vector<std::pair<std::string, std::string>> progIds; // ProgID, CLSID
    std::vector<std::pair<std::string, std::string>> classes; // CLSID, library
    // LIBID, "major.minor;lcid;library" (the lcid in hex)
    std::vector<std::pair<std::string, std::string>> typeLibs;
};

// A file that cannot be read gives an empty registry, the same as one with no entries. Lines
// before the first known section, and lines without a key and '=', are dropped, so the next Write
// does not bring them back.
Registry Read() {
    Registry r;
    std::string text;
    if (!platform::ReadHostFile(platform::com::RegistryFile(), text)) return r;
    int section = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[ProgID]") {
            section = 1;
            continue;
        }
        if (line == "[CLSID]") {
            section = 2;
            continue;
        }
        if (line == "[TypeLib]") {
            section = 3;
            continue;
        }
        // The first '=' ends the key, so a library path may itself contain one: "K=/a=b" gives key
        // "K" and value "/a=b".
        size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        auto entry = std::make_pair(line.substr(0, eq), line.substr(eq + 1));
        if (section == 1) r.progIds.push_back(entry);
        if (section == 2) r.classes.push_back(entry);
        if (section == 3) r.typeLibs.push_back(entry);
    }
    return r;
}

// Replaces the whole file, so the caller must pass everything that is to survive, as read under
// the same locks.
bool Write(const Registry& r) {
    std::string text = "[ProgID]\n";
    for (auto& e : r.progIds)
        text += e.first + "=" + e.second + "\n";
    text += "[CLSID]\n";
    for (auto& e : r.classes)
        text += e.first + "=" + e.second + "\n";
    if (!r.typeLibs.empty()) {
        text += "[TypeLib]\n";
        for (auto& e : r.typeLibs)
            text += e.first + "=" + e.second + "\n";
    }
    return platform::ReplaceHostFile(platform::com::RegistryFile(), text);
}

bool ValidProgId(const std::string& p) {
    // Plug-in ProgIDs carry a library title of up to 79 characters; the characters refused
    // keep the file's syntax whole.
    if (p.empty() || p.size() > 255) return false;
    // An '=' would end the key too early when read back, and a line break would split the entry in
    // two.
    for (char c : p)
        if (c == '=' || c == '[' || c == ']' || c == '\n' || c == '\r' || c == ' ') return false;
    return true;
}

// The real host path of the library holding that address; empty when it cannot be told.
std::string LibraryHoldingAddress(const void* address) {
    // dladdr may report the path as the loader was given it; realpath makes it absolute, as
    // RegisterClassEntry and RegisterTypeLibEntry require.
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    char real[PATH_MAX];
    return ::realpath(info.dli_fname, real) ? std::string(real) : std::string();
}

std::string LibraryOf(const CLSID& clsid) {
    std::string key = platform::com::GuidToString(clsid);
    // The loop binds to a member of the temporary, which keeps the whole Registry alive until the
    // loop ends. The file is read anew at each call, so a fresh registration is seen at once.
    for (auto& e : Read().classes)
        if (SameText(e.first, key)) return e.second;
    return {};
}

// The server module for a class, loaded once and held while objects may live.
HRESULT ServerModule(const CLSID& clsid, HMODULE* out) {
    std::string library = LibraryOf(clsid);
    if (library.empty()) return REGDB_E_CLASSNOTREG;
    // Held across the search and the load, so that two threads asking for the same library do not
    // both load it.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_servers.find(library);
    if (it != g_servers.end()) {
        *out = it->second;
        return S_OK;
    }
    HMODULE m = platform::LoadLibraryHost(library);
    if (!m) return CO_E_DLLNOTFOUND;
    // Keyed by library rather than class: two classes of one library share one module and one
    // reference, which CoFreeUnusedLibraries gives back.
    g_servers[library] = m;
    *out = m;
    return S_OK;
}

// Runs an export without taking g_mutex, because a server's registration function may call
// RegisterClassEntry, which locks it.
HRESULT CallServerExport(const char* path, const char* exportName) {
    if (!path) return E_INVALIDARG;
    std::string p = path;
    // A path such as "/opt/x.so" is a host path; one with a backslash or without the leading
    // slash, such as "C:\x.dll", goes through LoadLibraryA.
    HMODULE m = !p.empty() && p[0] == '/' && p.find('\\') == std::string::npos
                    ? platform::LoadLibraryHost(p)
                    : LoadLibraryA(path);
    if (!m) return CO_E_DLLNOTFOUND;
    auto fn = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, exportName));
    HRESULT hr = fn ? fn() : CO_E_ERRORINDLL;
    FreeLibrary(m);
    return hr;
}

} // namespace

HRESULT CoInitialize(void*) {
    // S_FALSE is a success too: that call has also been counted and needs its own CoUninitialize.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (t_initCount <= 0) return;
    // The last call on a thread sweeps the modules of the whole process; those still in use stay,
    // since their servers decline.
    if (--t_initCount == 0) CoFreeUnusedLibraries();
}

void CoFreeUnusedLibraries() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (auto it = g_servers.begin(); it != g_servers.end();) {
        // A server without this export, or answering anything but S_OK, stays loaded, because
        // unloading it would pull the code from under living objects.
        auto can =
            reinterpret_cast<DllCanUnloadNowFn>(GetProcAddress(it->second, "DllCanUnloadNow"));
        if (can && can() == S_OK) {
            FreeLibrary(it->second);
            // erase gives the next element, hence the loop header does not advance; the other
            // branch does so itself.
            it = g_servers.erase(it);
        } else {
            ++it;
        }
    }
}

// Writes the result only on success. An unknown name, a malformed one and an unreadable CLSID in
// the file all give CO_E_CLASSSTRING.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out) {
    if (!out) return E_INVALIDARG;
    if (!progId) return CO_E_CLASSSTRING;
    std::string name = platform::com::AnsiFromBstr(progId);
    if (!ValidProgId(name)) return CO_E_CLASSSTRING;
    for (auto& e : Read().progIds)
        if (SameText(e.first, name)) {
            CLSID c;
            if (!platform::com::GuidFromString(e.second, &c)) return CO_E_CLASSSTRING;
            *out = c;
            return S_OK;
        }
    return CO_E_CLASSSTRING;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Other context bits are ignored as long as the in-process one is set; a request without it
    // finds no class.
    if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
    HMODULE m = 0;
    HRESULT hr = ServerModule(clsid, &m);
    if (FAILED(hr)) return hr;
    auto get = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(m, "DllGetClassObject"));
    if (!get) return CO_E_ERRORINDLL;
    return get(clsid, riid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    void* f = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, &f);
    if (FAILED(hr)) return hr;
    auto* factory = static_cast<IClassFactory*>(f);
    hr = factory->CreateInstance(outer, riid, object);
    // The factory is released whether or not the creation succeeded; a created object carries its
    // own reference.
    factory->Release();
    return hr;
}

namespace platform::com {

std::string RegistryFile() {
    return SettingsFolder() + "/com_classes.ini";
}

HRESULT RegisterClassEntry(const std::string& progId, const GUID& clsid,
                           const std::string& libraryHostPath) {
    if (!ValidProgId(progId) || libraryHostPath.empty() || libraryHostPath[0] != '/' ||
        libraryHostPath.find_first_of("\r\n") != std::string::npos)
        return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(g_mutex);
    // The mutex comes first and the file lock second in all the functions that update the file;
    // keep that order. Reading before both are held could lose another writer's entry.
    FileUpdateLock fileLock(RegistryFile(), true); // other processes install servers too
    Registry r = Read();
    std::string key = GuidToString(clsid);
    // Replaces the ProgID's line and the class's line, nothing else. Moving a ProgID from class A
    // to class B leaves A's library entry, and a class keeps its other ProgIDs.
    std::erase_if(r.progIds, [&](auto& e) { return SameText(e.first, progId); });
    std::erase_if(r.classes, [&](auto& e) { return SameText(e.first, key); });
    r.progIds.emplace_back(progId, key);
    r.classes.emplace_back(key, libraryHostPath);
    return Write(r) ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT UnregisterClassEntry(const GUID& clsid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FileUpdateLock fileLock(RegistryFile(), false);
    Registry r = Read();
    std::string key = GuidToString(clsid);
    size_t before = r.progIds.size() + r.classes.size();
    std::erase_if(r.progIds, [&](auto& e) { return SameText(e.second, key); });
    std::erase_if(r.classes, [&](auto& e) { return SameText(e.first, key); });
    // Removing a class that is not there succeeds and leaves the file untouched.
    if (r.progIds.size() + r.classes.size() == before) return S_OK;
    return Write(r) ? S_OK : REGDB_E_WRITEREGDB;
}

// Lists by ProgID: a class without one does not appear, and a ProgID whose class has no entry
// appears with an empty library.
std::vector<ClassEntry> RegisteredClasses() {
    Registry r = Read();
    std::vector<ClassEntry> out;
    for (auto& p : r.progIds) {
        ClassEntry e{p.first, p.second, {}};
        for (auto& c : r.classes)
            if (SameText(c.first, p.second)) e.library = c.second;
        out.push_back(e);
    }
    return out;
}

HRESULT RegisterServerLibrary(const char* path) {
    return CallServerExport(path, "DllRegisterServer");
}

HRESULT UnregisterServerLibrary(const char* path) {
    return CallServerExport(path, "DllUnregisterServer");
}

// Counts the modules held for objects, not those loaded briefly to register a server or to read a
// type library.
size_t LoadedServers() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_servers.size();
}

HRESULT RegisterServerClasses(const char* const* progIds, const GUID* clsids, int n,
                              const void* addressInLibrary) {
    const std::string real = LibraryHoldingAddress(addressInLibrary);
    if (real.empty()) return SELFREG_E_CLASS;
    for (int i = 0; i < n; ++i) {
        HRESULT hr = RegisterClassEntry(progIds[i], clsids[i], real);
        // Stops at the first failure, and the classes already registered stay in the file.
        if (FAILED(hr)) return SELFREG_E_CLASS;
    }
    return S_OK;
}

// Unlike the registration, goes on after a failure so that as many entries as possible are
// removed, and reports it at the end.
HRESULT UnregisterServerClasses(const GUID* clsids, int n) {
    HRESULT result = S_OK;
    for (int i = 0; i < n; ++i)
        if (FAILED(UnregisterClassEntry(clsids[i]))) result = SELFREG_E_CLASS;
    return result;
}

} // namespace platform::com

HRESULT LoadRegTypeLib(const GUID& libid, WORD major, WORD minor, LCID, ITypeLib** lib) {
    if (!lib) return E_POINTER;
    *lib = nullptr;
    std::string library;
    // The major version must be equal and the minor at least the one asked: a request for 1.2
    // accepts 1.3 but neither 1.1 nor 2.0. The LCID plays no part, and the last match wins.
    for (const platform::com::TypeLibEntry& e : platform::com::RegisteredTypeLibs())
        if (e.libid == libid && e.major == major && e.minor >= minor) library = e.library;
    if (library.empty()) return TYPE_E_LIBNOTREGISTERED;
    HMODULE m = platform::LoadLibraryHost(library);
    if (!m) return TYPE_E_CANTLOADLIBRARY;
    auto get = reinterpret_cast<platform::com::DllGetTypeLibDescriptionFn>(
        GetProcAddress(m, "DllGetTypeLibDescription"));
    const platform::com::TypeLibDescription* d = get ? get(1) : nullptr;
    // The type library keeps a copy of the description: the library can go again.
    HRESULT hr = d && d->libid == libid ? platform::com::TypeLibFromDescription(*d, lib)
                                        : TYPE_E_CANTLOADLIBRARY;
    FreeLibrary(m);
    return hr;
}

namespace platform::com {

HRESULT RegisterTypeLibEntry(const GUID& libid, WORD major, WORD minor, LCID lcid,
                             const std::string& libraryHostPath) {
    if (libraryHostPath.empty() || libraryHostPath[0] != '/' ||
        libraryHostPath.find_first_of("\r\n") != std::string::npos)
        return E_INVALIDARG;
    // The longest text, "65535.65535;ffffffff;", takes 21 characters and the terminator.
    char version[48];
    std::snprintf(version, sizeof version, "%u.%u;%x;", unsigned(major), unsigned(minor),
                  unsigned(lcid));
    std::lock_guard<std::mutex> lock(g_mutex);
    FileUpdateLock fileLock(RegistryFile(), true);
    Registry r = Read();
    std::string key = GuidToString(libid);
    // Matches on the LIBID alone, so registering another version or language replaces the earlier
    // entry.
    std::erase_if(r.typeLibs, [&](auto& e) { return SameText(e.first, key); });
    r.typeLibs.emplace_back(key, version + libraryHostPath);
    return Write(r) ? S_OK : REGDB_E_WRITEREGDB;
}

std::vector<TypeLibEntry> RegisteredTypeLibs() {
    std::vector<TypeLibEntry> out;
    for (auto& e : Read().typeLibs) {
        TypeLibEntry entry{};
        unsigned major = 0, minor = 0, lcid = 0;
        // Stays 0 unless the scan gets past the last ';', since %n is not counted in sscanf's
        // result. For "2.1;409;/opt/a.so" it becomes 8, the index where the path starts.
        int used = 0;
        // "major.minor;lcid;library": an entry of another form, or whose library is not an
        // absolute path, is not one (a bare name would go through a library search).
        if (!GuidFromString(e.first, &entry.libid) ||
            std::sscanf(e.second.c_str(), "%u.%u;%x;%n", &major, &minor, &lcid, &used) < 3 ||
            used <= 0 || major > 0xFFFF || minor > 0xFFFF || size_t(used) >= e.second.size() ||
            e.second[size_t(used)] != '/')
            continue;
        entry.major = WORD(major);
        entry.minor = WORD(minor);
        entry.lcid = lcid;
        entry.library = e.second.substr(size_t(used));
        out.push_back(entry);
    }
    return out;
}

HRESULT UnregisterTypeLibEntry(const GUID& libid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FileUpdateLock fileLock(RegistryFile(), false);
    Registry r = Read();
    std::string key = GuidToString(libid);
    size_t before = r.typeLibs.size();
    std::erase_if(r.typeLibs, [&](auto& e) { return SameText(e.first, key); });
    if (r.typeLibs.size() == before) return S_OK;
    return Write(r) ? S_OK : REGDB_E_WRITEREGDB;
}

// Any address inside the calling library will do, as it serves just to find the library's path.
// Whatever goes wrong is reported as SELFREG_E_CLASS.
HRESULT RegisterServerTypeLib(const TypeLibDescription& description, const void* addressInLibrary) {
    const std::string real = LibraryHoldingAddress(addressInLibrary);
    if (real.empty()) return SELFREG_E_CLASS;
    HRESULT hr = RegisterTypeLibEntry(description.libid, description.major, description.minor,
                                      description.lcid, real);
    return FAILED(hr) ? SELFREG_E_CLASS : S_OK;
}

} // namespace platform::com
