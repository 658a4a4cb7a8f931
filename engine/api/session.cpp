// Session records, the session list, the session lock, the prologues and the debug files.
#include "engine/api/session.h"

#include "engine/base/date.h"
#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The session tables are made on first use and never destroyed. When the engine is linked
// into a program, its shutdown (which frees the sessions left open) runs from the library
// destructors after the program's exit handlers: static objects would be gone by then.
platform::HandleTable<IDATA*>& Table() {
    static auto* table = new platform::HandleTable<IDATA*>;
    return *table;
}

std::vector<int32_t>& ListIds() {
    static auto* ids = new std::vector<int32_t>;
    return *ids;
}

IDATA& DefaultRecord() {
    static auto* session = new IDATA;
    return *session;
}

int32_t g_holder = 0; // id of the session holding the lock
int32_t g_count = 0;
int32_t g_debug = 0;
void (*g_waitStep)() = nullptr;

int32_t Now() { return int32_t(platform::UnixTimeNow()); }

std::string EngineFile(const char* name) {
    char folder[260];
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return {};
    return std::string(folder) + name;
}

// A file of the user's own settings folder, where the session's debug files go when the
// engine's folder cannot take them (an installation shared read-only).
std::string UserFile(const char* name) {
    const std::string folder = platform::SettingsFolder();
    return folder.empty() ? std::string() : platform::EnginePath(folder + "/" + name);
}

} // namespace

void IDATA::Init() {
    created = lastUse = 0;
    scene = nullptr;
    catalog = nullptr;
    editDico = nullptr;
    std::memset(static_cast<void*>(&params), 0, sizeof params);
    std::memset(catalogFile, 0, sizeof catalogFile);
    std::memset(iniName, 0, sizeof iniName);
    std::memset(language, 0, sizeof language);
    flags = 0;
    linkBlock = nullptr;
    contextDico = nullptr;
    viewWrites = false;
    std::strcpy(language, "ENG");
    std::strcpy(iniName, "space.ini");
}

int32_t IDATA::SetLastUse() {
    lastUse = Now();
    return lastUse;
}

bool IDATA::HostAlive() const {
    return !(flags & IDATA_BORROWED_SCENE) || CALLBLOCK_Find(hostBlock) != nullptr;
}

IDATA* IDATA_Allocate() {
    auto* s = new IDATA;
    // An id that another program on the same root holds is passed over: freeing our session
    // of that number would delete its folder.
    for (int attempt = 0; attempt < 64; ++attempt) {
        s->id = int32_t(Table().Add(s));
        if (!s->id) break;
        const SessionClaim claim = SDK_ClaimSessionId(SDK_Sessions().rootFolder, s->id);
        if (claim == SessionClaim::Owned || claim == SessionClaim::Unknown) return s;
        Table().Remove(uint32_t(s->id));
        s->id = 0;
        if (claim == SessionClaim::Refused) {
            // Without a claim another program would take the same id and share its folder.
            const std::string text = std::string("Aucune session ne peut être ouverte : le dossier "
                                                 "des sessions \"") +
                                     SDK_Sessions().rootFolder +
                                     "\" n'en prend pas de nouvelle (lecture seule ou plein).";
            orvex::ShowMessageBox(text.c_str(), "Session", 0);
            break;
        }
    }
    delete s;
    return nullptr;
}

void IDATA_Release(IDATA* session) {
    if (!session || session == &DefaultRecord()) return;
    Table().Remove(uint32_t(session->id));
    delete session;
}

IDATA* SDK_DefaultSession() { return &DefaultRecord(); }

IDATA* SDK_FindSession(int32_t id) {
    if (id == 0) return &DefaultRecord();
    if (id < 0) return nullptr;
    IDATA** s = Table().Get(uint32_t(id));
    return s ? *s : nullptr;
}

// ---- session list

SESSIONLIST& SDK_Sessions() {
    static auto* list = new SESSIONLIST; // never destroyed, as the tables above
    return *list;
}

int SESSIONLIST::Count() const { return int(ListIds().size()); }

IDATA* SESSIONLIST::At(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return SDK_FindSession(ListIds()[size_t(index)]);
}

int SESSIONLIST::FindSession(const IDATA* session) const {
    if (!session) return -1;
    const auto& ids = ListIds();
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == session->id && session->id != 0) return int(i);
    return -1;
}

void SESSIONLIST::AddSession(IDATA* session) {
    char text[64];
    std::snprintf(text, sizeof text, "m_nTimeout=%d", timeout);
    SDK_Log(nullptr, "<<< SESSIONLIST::AddSession( ) begin", text, rootFolder);
    if (session && session->id) ListIds().push_back(session->id);
    if (timeout > 0) {
        const int32_t now = Now();
        // From the last to the first; a freed entry shifts only those already passed.
        for (int i = Count() - 1; i >= 0; --i) {
            IDATA* s = At(i);
            if (!s || s->busy > 0) continue; // a call is inside it: never freed under it
            const int32_t delta = now - s->lastUse;
            if (delta > timeout) {
                std::snprintf(text, sizeof text, "m_nTimeout=%d, delta=%d", timeout, delta);
                SDK_Log(s, "SESSIONLIST::AddSession( ) timeout !!!", text, nullptr);
                FreeAndRemoveSession(s);
            }
        }
    }
    SDK_Log(nullptr, "    SESSIONLIST::AddSession( ) end", nullptr, nullptr);
}

void SESSIONLIST::FreeAndRemoveSession(IDATA* session) {
    SDK_Log(session, "    SESSIONLIST::FreeAndRemoveSession( ) begin", nullptr, nullptr);
    const int index = FindSession(session);
    if (index >= 0) {
        const int32_t id = session->id;
        if (g_holder == id) { // a freed session holds nothing
            g_holder = 0;
            g_count = 0;
        }
        session->Free();
        IDATA_Release(session);
        ListIds().erase(ListIds().begin() + index);
        // The folder goes only with a claim proved ours: another program's session of the
        // same number, or one whose claim cannot be read, keeps its folder.
        if (rootFolder[0]) {
            const std::string path = std::string(rootFolder) + "\\" + std::to_string(id);
            if (SDK_ClaimSessionId(rootFolder, id) != SessionClaim::Owned)
                SDK_Log(nullptr,
                        "    SESSIONLIST::FreeAndRemoveSession( ) folder kept, not claimed",
                        path.c_str(), nullptr);
            else if (SDK_RemoveSessionFolder(rootFolder, id))
                SDK_Log(nullptr, "    SESSIONLIST::FreeAndRemoveSession( ) DIR_RecursiveDelete( )",
                        path.c_str(), nullptr);
        }
        SDK_ReleaseSessionId(id);
    }
    SDK_Log(nullptr, "    SESSIONLIST::FreeAndRemoveSession( ) end >>>", nullptr, nullptr);
}

bool SDK_RemoveSessionFolder(const char* root, int32_t id) {
    if (!root) return false;
    std::string r(root);
    while (!r.empty() && (r.back() == '\\' || r.back() == '/')) r.pop_back();
    // An empty root, a drive root or the host's root would put every folder in reach.
    if (r.empty() || (r.size() == 2 && r[1] == ':')) return false;
    const std::string host = platform::HostPath(r + "\\" + std::to_string(id));
    if (host.empty()) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(host, ec);
    if (ec || st.type() != fs::file_type::directory) return false; // a link is never entered
    // remove_all removes symbolic links themselves, never what they point to.
    return fs::remove_all(host, ec) > 0 && !ec;
}

// ---- session ids claimed under the root folder

namespace {

struct HeldClaim {
    std::string file;
    int fd;
};

std::map<int32_t, HeldClaim>& Claims() {
    static std::map<int32_t, HeldClaim> claims;
    return claims;
}

std::string RootHost(const char* root) {
    if (!root || !*root) return {};
    std::string r(root);
    while (!r.empty() && (r.back() == '\\' || r.back() == '/')) r.pop_back();
    if (r.empty() || (r.size() == 2 && r[1] == ':')) return {};
    return platform::HostPath(r);
}

} // namespace

SessionClaim SDK_ClaimSessionId(const char* root, int32_t id) {
    if (id <= 0) return SessionClaim::Unknown;
    if (Claims().count(id)) return SessionClaim::Owned;
    const std::string host = RootHost(root);
    struct stat st;
    if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return SessionClaim::Unknown;
    const std::string file = host + "/." + std::to_string(id) + ".session";
    bool noName = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd =
            ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            // A name there that cannot be opened (another user's claim, a folder, a link) may
            // be a live program's claim: the id is taken. With no name there, the root
            // takes no claims (not writable), unless the name just went: asked again.
            const int e = errno;
            struct stat there;
            if (::lstat(file.c_str(), &there) == 0) return SessionClaim::Taken;
            if (e == EROFS || e == EACCES || e == EPERM || e == ENOSPC || e == EDQUOT)
                return SessionClaim::Refused;
            noName = true;
            continue;
        }
        noName = false;
        struct stat held;
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return SessionClaim::Taken;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            ::close(fd);
            // A root whose file system keeps no locks tells nothing.
            return e == ENOLCK || e == EOPNOTSUPP || e == ENOSYS ? SessionClaim::Unknown
                                                                 : SessionClaim::Taken;
        }
        // The file may have been removed by its last holder while we opened it: the claim
        // counts only on the file the name holds now.
        struct stat now;
        if (::lstat(file.c_str(), &now) == 0 && held.st_dev == now.st_dev &&
            held.st_ino == now.st_ino) {
            Claims()[id] = HeldClaim{file, fd};
            return SessionClaim::Owned;
        }
        ::close(fd);
    }
    // The name keeps changing under us: someone is using it.
    return noName ? SessionClaim::Unknown : SessionClaim::Taken;
}

void SDK_ReleaseSessionId(int32_t id) {
    auto it = Claims().find(id);
    if (it == Claims().end()) return;
    ::unlink(it->second.file.c_str()); // still locked: nobody takes the name meanwhile
    ::close(it->second.fd);
    Claims().erase(it);
}

void SDK_ClaimSessionIdsAgain() {
    while (!Claims().empty()) SDK_ReleaseSessionId(Claims().begin()->first);
    for (int32_t id : ListIds()) SDK_ClaimSessionId(SDK_Sessions().rootFolder, id);
}

// ---- engine mutex, lock and prologues

std::recursive_mutex& SDK_EngineMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

int32_t SDK_LockHolder() { return g_holder; }
void SDK_SetLockForTests(int32_t holder, int32_t count) {
    g_holder = holder;
    g_count = count;
}
void SDK_SetLockWaitStepForTests(void (*step)()) { g_waitStep = step; }
int32_t SDK_LockCount() { return g_count; }

SDKLOCK::SDKLOCK(IDATA* s) {
    if (!s || s->id == 0 || (s->flags & IDATA_BORROWED_SCENE)) return;
    counted_ = true;
    if (g_holder == s->id) {
        ++g_count;
        return;
    }
    int32_t waitedFor = g_holder;
    int waited = 0;
    while (g_holder != 0 && g_holder == waitedFor && waited < 5000) {
        Sleep(100);
        if (g_waitStep) g_waitStep();
        if (g_holder != 0 && g_holder != waitedFor) {
            waitedFor = g_holder;
            waited = 0;
        }
        waited += 100;
    }
    const bool takeOver = g_holder != 0 && waited >= 5000;
    g_holder = s->id;
    s->InstallUserContext();
    if (takeOver) {
        char value[64];
        std::snprintf(value, sizeof value, "Mutex => Timeout de la session %08X", uint32_t(s->id));
        const int64_t now = platform::UnixTimeNow();
        SDK_IniWriteString(TIME_GetString(&now), value);
        g_count = 0;
        if (IDATA* stale = SDK_FindSession(waitedFor)) {
            if (stale->busy > 0)
                stale->doomed = true; // freed when the call inside it leaves
            else
                SDK_Sessions().FreeAndRemoveSession(stale);
        }
        g_holder = s->id; // freeing the stale holder does not give the lock back
    }
    ++g_count;
}

SDKLOCK::~SDKLOCK() {
    if (counted_ && g_count > 0 && --g_count == 0) g_holder = 0;
}

SESSIONCALL::SESSIONCALL(IDATA* session) : session_(session) {
    if (session_) ++session_->busy;
}

SESSIONCALL::~SESSIONCALL() {
    if (!session_) return;
    --session_->busy;
    session_->SetLastUse();
    if (session_->busy == 0 && session_->doomed) SDK_Sessions().FreeAndRemoveSession(session_);
}

IDATA* SDK_TouchSession(int32_t id) {
    IDATA* s = SDK_FindSession(id);
    if (!s || !s->HostAlive()) return nullptr;
    s->SetLastUse();
    return s;
}

IDATA* SDK_UseSession(int32_t id) {
    IDATA* s = SDK_FindSession(id);
    if (!s || !s->HostAlive()) return nullptr;
    {
        SDKLOCK hold(s);
        if (!SDK_FindSession(id)) return nullptr; // freed while it waited
        s->SetLastUse();
    }
    return SDK_FindSession(id) == s ? s : nullptr;
}

// ---- debug log and debug INI

int32_t SDK_DebugMode() { return g_debug; }
void SDK_SetDebugMode(int32_t on) { g_debug = on; }

bool SDK_AppendLogLine(const char* path, const IDATA* session, const char* event, const char* text1,
                       const char* text2) {
    if (!path) return false;
    const std::string host = platform::HostPath(path);
    if (host.empty()) return false;
    const int64_t now = platform::UnixTimeNow();
    char line[1025];
    std::snprintf(line, sizeof line, "%u : %s : %10d : %s : %s\t%s\r\n", unsigned(GetTickCount()),
                  TIME_GetString(&now), session ? int(session->id) : 0, event ? event : "",
                  text1 ? text1 : "", text2 ? text2 : "");
    std::ofstream out(host, std::ios::binary | std::ios::app);
    if (!out) return false;
    out << line;
    return bool(out);
}

void SDK_Log(const IDATA* session, const char* event, const char* text1, const char* text2) {
    if (!g_debug) return;
    if (!SDK_AppendLogLine(EngineFile("zarsdk.txt").c_str(), session, event, text1, text2))
        SDK_AppendLogLine(UserFile("zarsdk.txt").c_str(), session, event, text1, text2);
}

namespace {

// key=value into section [Debug] of an INI file, the key kept as it stands (its trailing blanks
// are part of it: "IniFile    " lines up with the other keys).
bool WriteDebugKey(const std::string& enginePath, const std::string& key, const std::string& value) {
    if (enginePath.empty() || key.empty()) return false;
    const std::string host = platform::HostPath(enginePath);
    if (host.empty()) return false;
    // Another program of the installation may write its keys meanwhile: the file is read and
    // replaced under its lock.
    // A file held past the deadline, or something planted at the name that is no regular file,
    // is not written: the key is a debugging aid and must never make the program wait.
    platform::FileUpdateLock lock(host, false);
    if (!lock.Locked() && lock.Error() != ENOENT) return false;
    std::vector<std::string> lines;
    {
        std::string text;
        if (lock.Locked() && !lock.Read(text)) return false;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
        }
    }
    const std::string entry = key + "=" + value;
    size_t section = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lstrcmpiA(lines[i].c_str(), "[Debug]") == 0) section = i;
    if (section == lines.size()) {
        lines.push_back("[Debug]");
        lines.push_back(entry);
    } else {
        size_t end = section + 1;
        bool replaced = false;
        for (; end < lines.size() && (lines[end].empty() || lines[end][0] != '['); ++end) {
            const size_t eq = lines[end].find('=');
            if (eq != std::string::npos && lstrcmpiA(lines[end].substr(0, eq).c_str(), key.c_str()) == 0) {
                lines[end] = entry;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            while (end > section + 1 && lines[end - 1].empty()) --end;
            lines.insert(lines.begin() + long(end), entry);
        }
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return platform::ReplaceHostFile(host, text);
}

} // namespace

bool SDK_IniWriteString(const char* key, const char* value) {
    SDK_Log(nullptr, "INI_WriteString( )", key, value);
    // A debugging aid: without the debug mode an installation's folder is never written to.
    if (!key || !g_debug) return false;
    const std::string v = value ? value : std::to_string(GetTickCount());
    if (WriteDebugKey(EngineFile("zarsdk.ini"), key, v)) return true;
    return WriteDebugKey(UserFile("zarsdk.ini"), key, v);
}

void SDK_ResetSessionsForTests() {
    std::lock_guard<std::recursive_mutex> guard(SDK_EngineMutex());
    SESSIONLIST& list = SDK_Sessions();
    while (list.Count() > 0) {
        IDATA* s = list.At(list.Count() - 1);
        if (!s) {
            ListIds().pop_back();
            continue;
        }
        s->busy = 0;
        list.FreeAndRemoveSession(s);
    }
    list.timeout = 0;
    list.rootFolder[0] = 0;
    SDK_ClaimSessionIdsAgain();
    g_holder = 0;
    g_count = 0;
    g_debug = 0;
}
