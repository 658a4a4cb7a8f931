// The catalogue spool: every part of the engine asks it for a catalogue by name and gets a
// CATALOG pointer and a file handle (0: the lists are in memory; > 0: only lists 65 and 67
// are, every other item is read from the open file). It keeps the catalogues preloaded whole,
// one slot for a catalogue opened on its file, the catalogues folder and the rules that pick
// between the installed file and its local copy in the per-disk subfolder. The session's
// catalogue is handed out in place of its file while the session serves it.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "platform/kernel/types.h"

constexpr int kSpoolEntrySize = 6674;
constexpr int kSpoolPathSize = 260;

#pragma pack(push, 1)
struct CATALOGSPOOLENTRY {
    CATALOG catalogue;
    char path[kSpoolPathSize];
    char name[kSpoolPathSize];
    int32_t loaded; // 1 read whole, 0 opened on its file
    int32_t handle; // 0 for a catalogue read whole
};
#pragma pack(pop)
static_assert(sizeof(CATALOGSPOOLENTRY) == kSpoolEntrySize);

struct CATALOGSPOOL {
    LIST entries; // CATALOGSPOOLENTRY
    char folder[kSpoolPathSize];
    char subfolder[16];
    int32_t silent;
    char currentPath[kSpoolPathSize];
    char currentName[kSpoolPathSize];
    CATALOG fileOpened;
    int32_t currentHandle;
    int32_t currentEntry;
    CATALOG* current;
    int32_t currentIsSession; // the current catalogue is the session's

    static int AddCatalog(const char* name, int whole);
};

// The catalogue the session has open for editing, handed out in place of its file.
struct SESSIONCATALOG {
    CATALOG* catalogue;
    char name[kSpoolPathSize];
    int32_t served;
    int32_t overLocalCopies;

    static int HasName(const char* name);
    static int SetServed(int served);
    static int SetServedOverLocalCopies(int flag);
    // The session's side: its catalogue taken (served) and given up. Giving it up closes the
    // spool's current catalogue when that is the session's, so it is never handed out freed.
    static int Set(CATALOG* catalogue, const char* name);
    static int Clear();
};

// The local copy that user scripts are filed into.
struct USERCATALOG {
    char name[32];
    CATALOG* catalogue;
    FILETIME created;
    FILETIME accessed;
    FILETIME written;
    int32_t loaded;
    int32_t modified;

    static int Load(const char* name);
    static int SaveLocalCopy();
    static void Unload();
};

ORVEX_EXPORT CATALOG* LCUCS1(const char* name, int* handle);
ORVEX_EXPORT CATALOG* LCIUC1(const char* name, int* handle);
ORVEX_EXPORT int LCSSM1(int silent);
ORVEX_EXPORT char* LCGCCN1(char* buffer);
ORVEX_EXPORT int D2012(const char* iniFile);
ORVEX_EXPORT const char* CTUP1();

void CATALOGSPOOL_CloseCurrentOne();
int CATALOGSPOOL_GetCatalogPath(const char* name, char* buffer);
int CATALOGSPOOL_GetLocalCopyPath(const char* name, char* buffer);
int CATALOGSPOOL_ResolveCatalogPath(const char* name, char* buffer);
int CATALOGSPOOL_CatalogExists(const char* name);
int CATALOGSPOOL_SetDicoLanguage(int language);
int CATALOGSPOOL_FindOrAddScriptElement(const char* name, int element, const char* script);
CATALOG* CATALOGSPOOL_GetUserCatalogue(const char* name);
CATALOG* CATALOGSPOOL_GetCurrent();

// Process-wide records (one thread at a time).
CATALOGSPOOL* CATALOGSPOOL_Use();
SESSIONCATALOG* SESSIONCATALOG_Use();
USERCATALOG* USERCATALOG_Use();

// Module start and end; a reset for tests is an end followed by a start.
void CATALOGSPOOL_Startup();
void CATALOGSPOOL_Shutdown();
