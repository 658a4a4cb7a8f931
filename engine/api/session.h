// The session layer: session records, the engine-wide session list with its idle time-out and
// session folders, the session lock {holder, count}, the two prologues of the flat exports, and
// the debug log and debug INI.
//
// A session id is a 32-bit handle of the session table (slot and generation), never an
// address: an id that names no live session is recognised at every use. Id 0 is the default
// session. Exports run one at a time under one engine-wide recursive mutex (the engine's
// state is process-wide); the lock protocol runs inside it.
#pragma once

#include "engine/model/scene/callparams.h"

#include <cstdint>
#include <mutex>

struct SCENE;
struct CATALOG;
struct DICO;

constexpr int16_t IDATA_BORROWED_SCENE = 1;   // scene, link block and context dictionary are the host's
constexpr int16_t IDATA_BORROWED_CATALOG = 2; // the catalogue is the host's

struct IDATA {
    int32_t created = 0; // seconds since 1970
    int32_t lastUse = 0;
    SCENE* scene = nullptr;
    CATALOG* catalog = nullptr;
    DICO* editDico = nullptr;
    CALLPARAMS params;
    char catalogFile[260] = {};
    char iniName[40] = {};
    char language[8] = {};
    int16_t flags = 0;
    void* linkBlock = nullptr;
    DICO* contextDico = nullptr;

    // The engine's own bookkeeping.
    int32_t id = 0;        // the session's handle; 0 for the default session
    int32_t hostBlock = 0; // handle of the host's block it was started on
    int32_t busy = 0;      // calls inside the session
    bool doomed = false;   // taken over while a call was inside: freed when the last one leaves
    // While set, hiding or showing the selection and turning a wall's plan fill hollow or solid
    // take no undo step: what a view alone wants of the scene (walls hidden from the camera)
    // must not replace the designer's last edit as the one to undo. Every other write takes
    // its step as ever.
    bool viewWrites = false;

    IDATA() { Init(); }
    // Zero, language "ENG", INI name "space.ini" (the block's object id is then 0, not -1).
    void Init();
    int32_t SetLastUse();
    // True while the host's call that lent the session its scene lasts (always for own scenes).
    bool HostAlive() const;

    // What a session owns (user_context.cpp).
    void Alloc(const char* iniName); // AllocBegin, the context installed, AllocEnd
    void AllocBegin(const char* iniName); // link block, context dictionary, INI name
    void AllocEnd();                      // scene, catalogue, edit dictionary, times, device
    int AllocFromCallParams(const CALLPARAMS& block, int32_t blockHandle);
    void Free();
    void InstallUserContext();
    int NewScene();
    void FreeScene();
    int NewCatalog();
    void FreeCatalog();
    int NewDico();
    void FreeDico();
    int LoadCatalog(const char* name, const char* password, int editing);
};

// A new record in the session table (its id set), or null when the table is full.
IDATA* IDATA_Allocate();
// Releases the record and its id (its contents must have been freed).
void IDATA_Release(IDATA* session);

// The default session (id 0).
IDATA* SDK_DefaultSession();
// The live session of an id, the default session for 0; null for any other id.
IDATA* SDK_FindSession(int32_t id);

// The session list: sessions in order of addition (the default session never in it).
class SESSIONLIST {
  public:
    void AddSession(IDATA* session);         // appends, then frees idle sessions
    int FindSession(const IDATA* session) const;
    void FreeAndRemoveSession(IDATA* session); // frees a listed session, its record and its folder
    int Count() const;
    IDATA* At(int index) const;

    int32_t timeout = 0;     // idle time-out in seconds; <= 0: never
    char rootFolder[260] = {};
};
SESSIONLIST& SDK_Sessions();

// Deletes <root>\<id> with its contents, never following a symbolic link; refuses an empty
// root or a drive root. True when a folder was removed.
bool SDK_RemoveSessionFolder(const char* root, int32_t id);

// Programs sharing one root folder number their sessions alike: a session id is claimed under
// the root (a lock file ".<id>.session" held while the session lives), an id that another live
// program holds is never handed out, and a session's folder is deleted only by the program
// holding its claim. Owned: held by this program; Taken: by another, or a claim name there
// that cannot be read (another user's claim, a folder, a link), never free; Unknown: the root
// takes no claims (none set, missing, no locks); Refused: the root is there but no claim can be
// written in it (read-only, full, out of inodes, not ours): starting then fails and says so,
// rather than every program taking the same id and sharing its folder. Starting takes an id that
// is Owned or Unknown; ending deletes a folder only when its id is Owned.
enum class SessionClaim { Owned, Taken, Unknown, Refused };
SessionClaim SDK_ClaimSessionId(const char* root, int32_t id);
void SDK_ReleaseSessionId(int32_t id);
// After the root changed: the live sessions' ids claimed again under the new root.
void SDK_ClaimSessionIdsAgain();

// The engine-wide mutex every export holds for its whole body.
std::recursive_mutex& SDK_EngineMutex();

// One hold of the session lock for a session (nothing for the default session or a session on
// a host's block).
class SDKLOCK {
  public:
    explicit SDKLOCK(IDATA* session);
    ~SDKLOCK();
    SDKLOCK(const SDKLOCK&) = delete;
    SDKLOCK& operator=(const SDKLOCK&) = delete;

  private:
    bool counted_ = false; // a guard that took no hold gives none back
};
int32_t SDK_LockHolder(); // the holder's id, 0 when free
int32_t SDK_LockCount();
// Tests: sets the lock's two values, and a step run after each 100 ms sleep of a wait.
void SDK_SetLockForTests(int32_t holder, int32_t count);
void SDK_SetLockWaitStepForTests(void (*step)());

// A call inside a session: counts it busy while it lasts and stamps last use when it leaves;
// a session taken over while busy is freed as the last call leaves.
class SESSIONCALL {
  public:
    explicit SESSIONCALL(IDATA* session);
    ~SESSIONCALL();
    SESSIONCALL(const SESSIONCALL&) = delete;
    SESSIONCALL& operator=(const SESSIONCALL&) = delete;

  private:
    IDATA* session_;
};

// The prologues: the live session of the id (default session for 0), stamped, or null.
// "Use" first takes and gives back a hold of the lock, which installs the user context.
IDATA* SDK_TouchSession(int32_t id);
IDATA* SDK_UseSession(int32_t id);

// The debug mode (non-zero: the debug log is on).
int32_t SDK_DebugMode();
void SDK_SetDebugMode(int32_t on);
// Appends one line to the debug log when the debug mode is on.
void SDK_Log(const IDATA* session, const char* event, const char* text1, const char* text2);
// Formats one log line and appends it to a file (engine path); whether written.
bool SDK_AppendLogLine(const char* path, const IDATA* session, const char* event, const char* text1,
                       const char* text2);
// key = value into section "Debug" of the debug INI; a null value writes the tick count.
bool SDK_IniWriteString(const char* key, const char* value);

// Forgets every session and the lock (tests).
void SDK_ResetSessionsForTests();
