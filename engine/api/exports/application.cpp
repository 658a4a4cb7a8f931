// The application exports: starting and ending sessions, time-out and folders, languages,
// the call parameters of a session started on a host's block, the debug log, and file and
// mail services that need no session.
#include "engine/api/exports/application.h"

#include "engine/api/exports/catalogue_dictionary.h"
#include "engine/api/exports/export_guard.h"
#include "engine/api/exports/scene_export_support.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_images.h"
#include "engine/api/exports/scene_view.h"
#include "engine/api/session.h"
#include "engine/base/dico.h"
#include "engine/base/dlghelp.h"
#include "engine/base/mail.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/scene.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using orvex::Exported;
using orvex::InSession;
using orvex::kTempBlock;
using orvex::kTempReference;
using orvex::kTempSection;
using orvex::Prologue;
using orvex::RemoveTemporaryBlocks;

namespace {

// One value for the whole process, not one per session: SDK_SetSceneCreated stores it and
// SDK_SceneCreatedValue reads it back, so a value stored for one session is read for the others
// too.
int g_sceneCreated = 0;
uint32_t g_estimateWindow = 0;

// A plain file name of the engine's folder: no folder, drive or "..", at most 39 characters.
bool PlainIniName(const char* name) {
    // Null is refused here, but the empty name passes the tests below. A10001 turns a null
    // argument into "" before it asks, so a host that names no file still gets a session.
    if (!name) return false;
    const size_t n = std::strlen(name);
    // 39 characters pass and 40 do not; a longer name is refused whole, not cut, so it can't turn
    // into the name of some other file.
    if (n > 39) return false;
    // With the separators and the drive colon excluded, only the whole names "." and ".." could
    // still mean a folder. They are tested next; a name such as "..x" stays a plain file name.
    if (std::strpbrk(name, "\\/:")) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Empty parts are kept so that positions still match between two lists: "a,,b" gives "a", "" and
// "b", and "a," gives "a" and "". Null or empty text gives no parts at all, not one empty part.
// MAIL_Send pairs paths with names by these positions.
std::vector<std::string> SplitAtCommas(const char* text) {
    std::vector<std::string> parts;
    if (!text || !*text) return parts;
    std::string part;
    // The loop has no end test of its own because the closing NUL must first be handled like a
    // comma: it pushes the last part, then breaks.
    for (const char* c = text;; ++c) {
        if (*c == ',' || *c == 0) {
            parts.push_back(part);
            part.clear();
            if (*c == 0) break;
        } else {
            part += *c;
        }
    }
    return parts;
}

// The header of a catalogue file in a scratch record, or null.
struct FreeCatalog {
    // The record comes from calloc, not new, so no destructor would run: Destroy lets go of what
    // the record holds, then free gives back the memory itself. The reverse order would touch
    // freed memory.
    void operator()(CATALOG* c) const {
        c->Destroy();
        std::free(c);
    }
};
std::unique_ptr<CATALOG, FreeCatalog> ReadCatalogHeader(const char* path) {
    if (!path || !*path) return nullptr;
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!c) return nullptr;
    c->Create();
    // Ownership passes to the pointer only after Create, so the deleter's Destroy meets a record
    // that was set up. From here on a failed header read releases everything by itself.
    std::unique_ptr<CATALOG, FreeCatalog> header(c);
    if (!header->ReadHeaderFromFile(path, 0)) return nullptr;
    return header;
}

// The caller owns the record, and plain free releases it, without the Destroy step that a
// catalogue header gets. An empty path, failed memory or an unreadable header all give a null
// pointer, which the callers test.
std::unique_ptr<SCENE, decltype(&std::free)> ReadSceneHeader(const char* path) {
    std::unique_ptr<SCENE, decltype(&std::free)> scene(nullptr, &std::free);
    if (!path || !*path) return scene;
    scene.reset(static_cast<SCENE*>(std::calloc(1, sizeof(SCENE))));
    // The order of the two tests matters: when calloc fails, the read is skipped and never gets a
    // null record.
    if (!scene || !SCENE::ReadHeaderFromFile(scene.get(), path)) scene.reset();
    return scene;
}

// A session started on a host's block whose call has ended keeps nothing of the host's.
bool BlockAlive(const IDATA* s) { return s->HostAlive(); }

} // namespace

int SDK_SceneCreatedValue() { return g_sceneCreated; }

// Answers the number of the new session, or 0 when the name is refused or no session can be
// allocated. The name is tested before the allocation, so a refusal leaves nothing to release.
int32_t A10001(const char* iniName) {
    return Exported<int32_t>(0, [&]() -> int32_t {
        const char* name = iniName ? iniName : "";
        if (!PlainIniName(name)) return 0;
        IDATA* s = IDATA_Allocate();
        if (!s) return 0;
        SDK_Log(s, "APP_Alloc( ) begin", nullptr, nullptr);
        SESSIONCALL call(s);
        s->AllocBegin(name);
        {
            SDKLOCK hold(s); // taken before the new context is installed
            s->AllocEnd();
            // The session joins the list only after AllocBegin and AllocEnd have run, so a lookup
            // by number does not meet one that is half set up.
            SDK_Sessions().AddSession(s);
            SDK_Log(s, "APP_Alloc( ) end", nullptr, nullptr);
        }
        return s->id;
    });
}

// Number 0 never frees anything: if the lookup gives a session for it, the condition below leaves
// that session alone and the call still answers 1. An unknown number answers 0.
int A10003(int32_t session) {
    return Exported(0, [&]() -> int {
        IDATA* s = SDK_FindSession(session);
        if (!s) return 0;
        SDKLOCK hold(s);
        SDK_Log(s, "APP_Free( ) begin", nullptr, nullptr);
        // Copied now because the session may be gone when the closing log line is written; that
        // line also passes a null session for the same reason.
        const int32_t id = s->id;
        // Looked up once more with the lock held: only a session still registered under this
        // number is freed or marked.
        if (session != 0 && SDK_FindSession(session) == s) {
            if (s->busy > 0)
                s->doomed = true; // a call is inside it: freed when it leaves
            else
                SDK_Sessions().FreeAndRemoveSession(s);
        }
        SDK_Log(nullptr, "APP_Free( ) end", std::to_string(id).c_str(), nullptr);
        return 1;
    });
}

int A10004(int minutes) {
    return Exported(0, [&] {
        const std::string text = std::to_string(minutes);
        SDK_Log(nullptr, "APP_SetSessionTimeout( ) begin", text.c_str(), nullptr);
        // Multiplied in 64 bits, then clamped to what the 32-bit field holds. 30 minutes give 1800
        // seconds; 40000000 minutes would be 2400000000 seconds and are stored as 2147483647. Zero
        // and negative values go through unchanged in sign.
        const int64_t seconds = int64_t(minutes) * 60;
        SDK_Sessions().timeout = int32_t(std::clamp<int64_t>(seconds, INT32_MIN, INT32_MAX));
        SDK_Log(nullptr, "APP_SetSessionTimeout( ) end", nullptr, nullptr);
        return 1;
    });
}

int A10005(const char* rootFolder) {
    return Exported(0, [&] {
        SDK_Log(nullptr, "APP_SetRootDirectory( ) begin", rootFolder, nullptr);
        // A null folder clears the setting. The text is cut to the size of the field, which is why
        // the closing log line shows the stored copy and the opening one the caller's text.
        orvex::CopyCut(SDK_Sessions().rootFolder, sizeof SDK_Sessions().rootFolder,
                       rootFolder ? rootFolder : "");
        // Runs after the new folder is stored, so the claim is made with that folder already in
        // place.
        SDK_ClaimSessionIdsAgain();
        SDK_Log(nullptr, "APP_SetRootDirectory( ) end", SDK_Sessions().rootFolder, nullptr);
        return 1;
    });
}

// The language goes to the session's own field, to its context dictionary when it has one, and to
// the dictionary of DU1(). The dictionaries are given the stored copy, already cut to the field,
// not the caller's text.
int A10007(int32_t session, const char* language) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        orvex::CopyCut(s->language, sizeof s->language, language ? language : "");
        if (s->contextDico) s->contextDico->SetCurLangFromCode(s->language);
        DU1()->SetCurLangFromCode(s->language);
        // Must follow the line above: the spool is given the language index that
        // SetCurLangFromCode has just left in curLang, not the code.
        CATALOGSPOOL_SetDicoLanguage(DU1()->curLang);
        return 1;
    });
}

int A10008(int32_t session, char* language) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        // The caller's buffer must hold 8 bytes, end mark included.
        orvex::CopyCut(language, 8, s->language);
        return 1;
    });
}

int A10009(uint32_t window) {
    return Exported(0, [&] {
        DLG1(HWND(window));
        return 1;
    });
}

// The text in the buffer and the answer are separate: without a context dictionary the text comes
// back untranslated, yet the answer is 0, so a host can show the text and still know that nothing
// was looked up.
int A10010(int32_t session, const char* text, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        if (!out || size <= 0) return 0;
        if (!s->contextDico) { // the default session has nothing to look in
            orvex::CopyCut(out, size_t(size), text ? text : "");
            return 0;
        }
        return s->contextDico->TranslateText(text ? text : "", out, size) ? 1 : 0;
    });
}

// The host's block is looked up before a session is allocated, so an unknown block answers 0 and
// leaves nothing behind. The session is also given the block's number, beside the parameters.
int32_t A10011(int32_t block) {
    return Exported<int32_t>(0, [&]() -> int32_t {
        const CALLPARAMS* host = CALLBLOCK_Find(block);
        if (!host) return 0;
        IDATA* s = IDATA_Allocate();
        if (!s) return 0;
        s->AllocFromCallParams(*host, block);
        SDK_Sessions().AddSession(s);
        return s->id;
    });
}

// 0 stands for an unknown session as well as for a host block that is no longer alive, so a window
// of an ended call is not handed out.
int32_t A10012(int32_t session) {
    return Exported<int32_t>(0, [&]() -> int32_t {
        const IDATA* s = SDK_FindSession(session);
        if (!s || !BlockAlive(s)) return 0;
        return s->params.window;
    });
}

// The caller's buffer must hold 1024 bytes. An unknown session and an ended host call both empty
// it, but the first answers 0 and the second 1: for a session whose host is gone, an empty value
// is a valid reply.
int A10013(int32_t session, char* out, int id) {
    return Exported(0, [&] {
        const IDATA* s = SDK_FindSession(session);
        if (!s) {
            orvex::CopyCut(out, 1024, "");
            return 0;
        }
        if (!BlockAlive(s)) {
            orvex::CopyCut(out, 1024, "");
            return 1;
        }
        return s->params.GetInfo(id, out, 1024);
    });
}

int A10014(int32_t session, const char* text, int id) {
    return Exported(0, [&] {
        const IDATA* s = SDK_FindSession(session);
        // Unlike the reading call, which answers 1 with an empty text, a write to an ended host
        // block fails with 0.
        if (!s || !BlockAlive(s)) return 0;
        return s->params.SetInfo(id, text);
    });
}

int A10015(int on) {
    return Exported(0, [&] {
        SDK_Log(nullptr, "APP_SetDebugMode( )", on ? "TRUE" : "FALSE", nullptr);
        SDK_SetDebugMode(on);
        SDK_Log(nullptr, "APP_SetDebugMode( )", on ? "TRUE" : "FALSE", nullptr);
        return 1;
    });
}

void SDK_SetSceneCreated(int value) {
    Exported(0, [&] {
        g_sceneCreated = value;
        return 0;
    });
}

void SDK_SetEstimateWindow(uint32_t window) {
    Exported(0, [&] {
        g_estimateWindow = window;
        return 0;
    });
}

int F10000(const char* path, char* out, int size) {
    // Only the bytes the buffer takes are read, and outside the engine-wide lock: a huge or
    // slow file must not hold up every other session of the process.
    try {
        if (!path || !*path || !out || size <= 0) return 0;
        const std::string host = platform::HostPath(path);
        if (host.empty()) return 0;
        // Opened without blocking, since opening a pipe that has no writer would otherwise wait
        // before its type could be checked. The check then uses the open descriptor, not the path,
        // so the file checked is the file read.
        const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return 0;
        struct stat st;
        // A pipe or a device is no text file, and reading one could wait for ever.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return 0;
        }
        // One byte is kept for the end mark: a size of 10 reads at most 9 bytes, and a size of 1
        // reads none and gives an empty text with answer 1.
        const size_t room = size_t(size) - 1;
        size_t got = 0;
        // One read may bring fewer bytes than asked for, so the loop goes on until the buffer is
        // full, a NUL is met or the file ends.
        while (got < room) {
            const ssize_t n = ::read(fd, out + got, room - got);
            // A signal broke off the read before any byte came; it is simply tried again.
            if (n < 0 && errno == EINTR) continue;
            // An error part-way ends the text just as the end of the file does: what was read so
            // far is kept and the call answers 1.
            if (n <= 0) break;
            // The text ends at its first NUL: nothing after it is needed.
            if (std::memchr(out + got, 0, size_t(n))) {
                got += size_t(n);
                break;
            }
            got += size_t(n);
        }
        ::close(fd);
        out[got] = 0;
        return 1;
    } catch (...) {
        // This export does not go through Exported, so it must stop exceptions itself, such as a
        // failed allocation while the path is built.
        return 0;
    }
}

int MAIL_Send(const char* toName, const char* toAddress, const char* copyAddress, const char* subject,
              const char* body, const char* paths, const char* names, int showDialog) {
    return Exported(0, [&] {
        std::vector<std::string> p = SplitAtCommas(paths);
        std::vector<std::string> n = SplitAtCommas(names);
        std::vector<std::string> keptPaths, keptNames;
        // Pairs are formed before empty paths are dropped, so later names don't slip. Paths
        // "a.pdf,,c.pdf" with names "A,B,C" keep a.pdf with A and c.pdf with C; B goes with the
        // empty path.
        for (size_t i = 0; i < p.size(); ++i) {
            if (p[i].empty()) continue; // an empty path goes with the name beside it
            keptPaths.push_back(p[i]);
            keptNames.push_back(i < n.size() ? n[i] : std::string());
        }
        // The pointers are taken in a second loop, once the kept strings are complete: a vector
        // that grows moves its strings, and pointers taken earlier could be left dangling.
        std::vector<const char*> pathPtrs, namePtrs;
        for (size_t i = 0; i < keptPaths.size(); ++i) {
            pathPtrs.push_back(keptPaths[i].c_str());
            // A missing name: the mail library takes the path's own file name.
            namePtrs.push_back(keptNames[i].empty() ? nullptr : keptNames[i].c_str());
        }
        return SYSTEM_SendMail(toName, toAddress, copyAddress, subject, body,
                               pathPtrs.empty() ? nullptr : pathPtrs.data(),
                               namePtrs.empty() ? nullptr : namePtrs.data(), int(keptPaths.size()),
                               showDialog);
    });
}

int CF1000(const char* path, char* out) {
    return Exported(0, [&] {
        // The header is read into a scratch record that is released on return, so the session's
        // working catalogue plays no part and no session number is needed.
        auto header = ReadCatalogHeader(path);
        if (!header || !out) return 0;
        // The caller's buffer must hold 32 bytes. strnlen bounds the read because a name that
        // fills its field may have no end mark.
        orvex::CopyCut(out, 32,
                       std::string(header->name, strnlen(header->name, sizeof header->name)));
        return 1;
    });
}

int CF1001(const char* path, char* out) {
    return Exported(0, [&] {
        auto header = ReadCatalogHeader(path);
        if (!header || !out) return 0;
        orvex::CopyCut(out, 32,
                       std::string(header->code, strnlen(header->code, sizeof header->code)));
        return 1;
    });
}

int CF1002(const char* path, char* out) {
    return Exported(0, [&] {
        // The header is still read although nothing is taken from it: a file that is no readable
        // catalogue answers 0 instead of "00".
        auto header = ReadCatalogHeader(path);
        if (!header || !out) return 0;
        // The catalogue record of this engine keeps no pack code: its characters count as "0".
        orvex::CopyCut(out, 3, "00");
        return 1;
    });
}

int SFL000(const char* path, char* out) {
    return Exported(0, [&] {
        auto scene = ReadSceneHeader(path);
        if (!scene || !out) return 0;
        char text[256] = {};
        scene->GetContremarque(text, sizeof text);
        orvex::CopyCut(out, 256, text);
        return 1;
    });
}

int SFL001(const char* path, char* out) {
    return Exported(0, [&] {
        auto scene = ReadSceneHeader(path);
        if (!scene || !out) return 0;
        // Read at a fixed byte offset in the scene record, not through a member, so a change to
        // the layout of SCENE ahead of it would silently read other bytes. At most 128 bytes are
        // taken, end mark or not.
        const char* email = reinterpret_cast<const char*>(scene.get()) + 5430;
        orvex::CopyCut(out, 256, std::string(email, strnlen(email, 128)));
        return 1;
    });
}

int APP_GenerateImage(int32_t session, const char* sceneFile, const char* imageFile, int width,
                      int height, int viewMode, const char* catalogFile, const char* scriptFile,
                      int handing, int articleWidth, int articleDepth, int articleHeight) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) -> int {
        if (!sceneFile || !*sceneFile) return 0;
        // Carries the outcome through the steps below: anything but 1 at the end means that no
        // image is written.
        int loaded = SF1000(session, sceneFile);
        if (catalogFile && *catalogFile) {
            if (scriptFile && *scriptFile) {
                std::string script;
                bool read = false;
                if (loaded == 1) {
                    const std::string host = platform::HostPath(scriptFile);
                    // A pipe at the script's name is refused, not waited on.
                    if (!host.empty() && platform::ReadRegularHostFile(host, script)) {
                        // The script ends at its first NUL; when there is none, find gives npos
                        // and substr keeps the whole text.
                        script = script.substr(0, script.find('\0'));
                        read = true;
                    }
                }
                const bool opened = SF1002(session, catalogFile, "") == 1;
                // A script needs both its own text and the catalogue. Since the text is read only
                // after the scene has loaded, a failed scene also ends here as 0.
                loaded = read && opened ? 1 : 0;
                if (loaded && s->scene) {
                    // Sizes left at 0 are the room's.
                    if (articleWidth == 0) articleWidth = s->scene->room.x;
                    if (articleDepth == 0) articleDepth = s->scene->room.y;
                    if (articleHeight == 0) articleHeight = s->scene->room.z;
                    // The block stays for the scene to be drawn; one left by an earlier call
                    // goes first.
                    RemoveTemporaryBlocks(s->catalog);
                    // The script goes in under the temporary block's name first, because the
                    // reference made next names that block.
                    CA0000(session, kTempSection, kTempBlock, script.c_str());
                    CA0001(session, kTempBlock, kTempReference, handing, articleWidth, articleDepth,
                           articleHeight, 0);
                }
            }
            if (loaded == 1 && s->scene) {
                // Shifted by half its width and depth, so the article is centred on the origin:
                // 600 by 400 is placed at -300, -200. The division drops the fraction, so a width
                // of 601 also gives -300.
                SCN_PlaceReference(s, catalogFile, kTempReference, handing, -1, -1, -1,
                                   -(articleWidth / 2), -(articleDepth / 2), 0, 0, 0.0, 0);
                if (viewMode == 0) {
                    RECT2D all{};
                    orvex::GetZoomRect2D(s->scene, &all, 0, 4);
                    // The zoom is changed only when the rectangle has some width; an empty one
                    // leaves the view as it was.
                    if (all.xmin < all.xmax) orvex::SetZoomRect2D(s->scene, &all, 0);
                }
            }
        }
        if (loaded != 1) return 0;
        std::string image = imageFile && *imageFile ? std::string(imageFile) : std::string();
        if (image.empty()) {
            // The scene's own path with the extension "jpg".
            image = sceneFile;
            // A dot counts as the start of an extension only after the last separator: "room.scn"
            // becomes "room.jpg", while "a.b/room" keeps its folder and becomes "a.b/room.jpg".
            const size_t slash = image.find_last_of("\\/");
            const size_t dot = image.rfind('.');
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
                image.erase(dot);
            image += ".jpg";
        }
        // The view mode is set before the image is written, as the export below is given no mode
        // of its own.
        SV0000(session, viewMode);
        // Each size has its own default: 0 by 900 gives 640 by 900.
        SF1005(session, image.c_str(), width == 0 ? 640 : width, height == 0 ? 480 : height, "", 0,
               -1, 1);
        return 1;
    });
}
