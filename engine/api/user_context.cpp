// The user context (engine INI, folders, dictionaries, parameter tables, supplier list,
// language), what a session owns, and the session module's start and end.
#include "engine/api/session.h"
#include "engine/api/user_context.h"

#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/base/string.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/scene_views.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/codepage.h"
#include "platform/user/window.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kLinkBlockSize = 6146; // the size of a catalogue record; never read

// Both lists belong to the session module: SDK_InitSessions makes them, SDK_ExitSessions deletes
// them, and they are null outside that span. The scenes made by NewScene are given these same
// pointers.
TMEM* g_tables = nullptr;
SUPLIST* g_suppliers = nullptr;

std::string EngineFolder() {
    char folder[260];
    return orvex::EngineModuleFolder(folder, sizeof folder) ? std::string(folder) : std::string();
}

// An empty folder gives the bare name, and a separator is added only when one is lacking: "C:\a"
// and "C:\a\" both lead to "C:\a\b".
std::string Join(std::string folder, const char* name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + name;
}

std::string Read(const char* key, const char* def, const char* ini) {
    char value[260] = {};
    IGPPS("Veltura", key, def, value, sizeof value, ini);
    return value;
}

const char* Done(int ok) { return ok ? "TRUE" : "FALSE !!!"; }

// The session that owns a scene (not one that borrows it); null when none does.
const IDATA* OwnerOfScene(const SCENE* scene) {
    // Sessions of the list are searched first and borrowers are passed over, since they hold the
    // same scene pointer without owning it. The default session is tested separately at the end.
    if (!scene) return nullptr;
    for (int i = 0; i < SDK_Sessions().Count(); ++i) {
        const IDATA* s = SDK_Sessions().At(i);
        if (s && s->scene == scene && !(s->flags & IDATA_BORROWED_SCENE)) return s;
    }
    const IDATA* d = SDK_DefaultSession();
    return d && d->scene == scene ? d : nullptr;
}

} // namespace

TMEM* SDK_Tables() { return g_tables; }
SUPLIST* SDK_Suppliers() { return g_suppliers; }

// Puts this session's INI file and language in force. The folders, tables and suppliers are
// reloaded only when the INI path differs from the current one, so a repeated call costs little;
// the language part runs on each call.
void IDATA::InstallUserContext() {
    const std::string ini = Join(EngineFolder(), iniName);
    const char* current = INIFILE_Get();
    if (!current || ini != current) {
        SDK_Log(this, "IDATA::InstallUserContext( ) begin", ini.c_str(), nullptr);
        // From here on this INI is the current one, which is what makes the next call with the
        // same path skip the block.
        INIFILE_Set(ini.c_str());
        SDK_IniWriteString("IniFile    ", ini.c_str());

        D2012(ini.c_str());
        SDK_IniWriteString("CatalogsDir", CTUP1());

        const std::string textures = Read("TexturesDir", "", ini.c_str());
        if (!textures.empty()) TXSCP1(textures.c_str());
        SDK_IniWriteString("TexturesDir", textures.c_str());

        std::string appDir = Read("AppDir", "", ini.c_str());
        if (appDir.empty()) appDir = EngineFolder();
        const std::string dico = Read("Dico", "dico.lng", ini.c_str());
        if (!dico.empty() && contextDico) {
            // The old content is released and the dictionary set up again before loading, so no
            // entries of the former INI's dictionary remain.
            contextDico->Destroy();
            contextDico->Init();
            contextDico->Load(Join(appDir, dico.c_str()).c_str(), 1);
        }

        if (g_tables) {
            g_tables->Clear(); // the default tables, kept when the file cannot be read
            const std::string tables = Read("BaseDir", "", ini.c_str()) + "\\veltura.cfg";
            g_tables->Load(tables.c_str(), ini.c_str());
            TMEM_SetCurrent(g_tables);
            SDK_IniWriteString("ConfigFile", tables.c_str());
        }

        if (g_suppliers) {
            if (g_suppliers->GetSupplierNb() > 0) g_suppliers->Destroy();
            const std::string def = Join(Read("CatalogsDir", "", ini.c_str()), "veltura.sup");
            char file[260] = {};
            // The tables choose the supplier file, with the default path as fallback, so they must
            // have been loaded by the step above.
            if (g_tables) g_tables->GetCurSupFileName(file, sizeof file, def.c_str());
            else
                orvex::CopyCut(file, sizeof file, def.c_str());
            if (!g_suppliers->Load(file)) {
                // After a failed load the list is emptied and created again, so the engine goes on
                // with a usable list without suppliers.
                g_suppliers->Destroy();
                g_suppliers->Create();
            }
            SDK_IniWriteString("SuppliersFile", file);
        }
        SDK_Log(this, "IDATA::InstallUserContext( ) end", ini.c_str(), nullptr);
    }
    // A session without a language of its own leaves the dictionaries' languages as they are.
    if (language[0]) {
        if (contextDico) contextDico->SetCurLangFromCode(language);
        DU1()->SetCurLangFromCode(language);
        // The spool takes the language number from the engine dictionary, so this has to follow
        // the call that sets it.
        CATALOGSPOOL_SetDicoLanguage(DU1()->curLang);
    }
}

void IDATA::Alloc(const char* ini) {
    AllocBegin(ini);
    InstallUserContext();
    AllocEnd();
}

// Makes what InstallUserContext fills: the context dictionary it loads and the INI name it reads.
// It must therefore run first. A null or empty name keeps the iniName already there.
void IDATA::AllocBegin(const char* ini) {
    SDK_Log(this, "IDATA::Alloc( ) begin", ini, nullptr);
    linkBlock = std::calloc(1, kLinkBlockSize);
    contextDico = static_cast<DICO*>(std::calloc(1, sizeof(DICO)));
    if (contextDico) contextDico->Init();
    if (ini && *ini) orvex::CopyCut(iniName, sizeof iniName, ini);
}

// NewScene hands the current INI, tables and suppliers to the scene, so this session's context
// must be in force before it.
void IDATA::AllocEnd() {
    InstallUserContext(); // again only when another session's context came in between
    NewScene();
    NewCatalog();
    NewDico();
    created = lastUse = int32_t(platform::UnixTimeNow());
    // The device is shared by the sessions: it is made only when none exists yet.
    if (!DIRECT3D_IsDeviceCreated()) DIRECT3D_CreateDevice(GetActiveWindow());
    SDK_Log(this, "IDATA::Alloc( ) end", iniName, nullptr);
}

// Starts a session on the caller's scene and, if the block names one, the caller's catalogue. The
// borrowed flags tell Free what not to release. The edit dictionary is always the session's own,
// and its creation decides the result.
int IDATA::AllocFromCallParams(const CALLPARAMS& block, int32_t blockHandle) {
    params = block;
    hostBlock = blockHandle;
    SCENE* host = CALLBLOCK_Scene(block.scene);
    scene = host;
    flags |= IDATA_BORROWED_SCENE;
    // The link block and the context dictionary go with the scene: they are those of the
    // session that owns it, lent for this session's life (the owner takes them back when it
    // is freed), so that texts translate here as they do in the host.
    if (const IDATA* owner = OwnerOfScene(host)) {
        linkBlock = owner->linkBlock;
        contextDico = owner->contextDico;
    }
    // The session speaks the host's language: the context dictionary is asked first, and the
    // engine dictionary only when that gives no code.
    char code[64] = {};
    if (contextDico && contextDico->GetCurLangCode(code)[0])
        orvex::CopyCut(language, sizeof language, code);
    else if (DU1()->GetCurLangCode(code))
        orvex::CopyCut(language, sizeof language, code);
    if (CATALOG* cat = CALLBLOCK_Catalog(block.catalog)) {
        catalog = cat;
        flags |= IDATA_BORROWED_CATALOG;
        const char* name = CALLBLOCK_Text(block.catalogName);
        if (name && *name) {
            char path[260] = {};
            CATALOGSPOOL_GetCatalogPath(name, path);
            orvex::CopyCut(catalogFile, sizeof catalogFile, path);
        }
    } else {
        NewCatalog();
    }
    created = lastUse = int32_t(platform::UnixTimeNow());
    return NewDico();
}

// Releases what the session owns and only drops the pointers to what it borrowed. The edit
// dictionary goes in either case, since no session borrows it.
void IDATA::Free() {
    SDK_Log(this, "IDATA::Free( ) begin", nullptr, nullptr);
    FreeDico();
    if (!(flags & IDATA_BORROWED_SCENE)) {
        // Sessions started on this one's scene lose what they borrowed with it.
        for (int i = 0; i < SDK_Sessions().Count(); ++i) {
            IDATA* other = SDK_Sessions().At(i);
            if (!other || other == this || !(other->flags & IDATA_BORROWED_SCENE)) continue;
            // The pointers are compared, so a session that borrows from another owner keeps its
            // dictionary and link block.
            if (other->contextDico == contextDico) other->contextDico = nullptr;
            if (other->linkBlock == linkBlock) other->linkBlock = nullptr;
        }
        FreeScene();
        std::free(linkBlock);
        if (contextDico) {
            contextDico->Destroy();
            std::free(contextDico);
        }
    }
    linkBlock = nullptr;
    contextDico = nullptr;
    scene = nullptr;
    if (!(flags & IDATA_BORROWED_CATALOG)) FreeCatalog();
    catalog = nullptr;
    SDK_Log(this, "IDATA::Free( ) end", nullptr, nullptr);
}

// The scene is zeroed memory set up by New, not a C++ new, so FreeScene must pair Destroy with
// free. NewCatalog and NewDico work the same way.
int IDATA::NewScene() {
    SDK_Log(this, "IDATA::NewScene( ) begin", nullptr, nullptr);
    scene = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    if (scene) {
        scene->New(INIFILE_Get(), g_tables);
        scene->SetConfig(INIFILE_Get(), g_tables, g_suppliers);
        orvex::SetDefaultObserver(scene);
    }
    SDK_Log(this, "IDATA::NewScene( ) end", Done(scene != nullptr), nullptr);
    return scene ? 1 : 0;
}

void IDATA::FreeScene() {
    SDK_Log(this, "IDATA::FreeScene( ) begin", nullptr, nullptr);
    if (scene) {
        scene->Destroy();
        std::free(scene);
        scene = nullptr;
    }
    SDK_Log(this, "IDATA::FreeScene( ) end", nullptr, nullptr);
}

int IDATA::NewCatalog() {
    SDK_Log(this, "IDATA::NewCatalog( ) begin", nullptr, nullptr);
    catalog = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (catalog) catalog->Create();
    SDK_Log(this, "IDATA::NewCatalog( ) end", Done(catalog != nullptr), nullptr);
    return catalog ? 1 : 0;
}

void IDATA::FreeCatalog() {
    SDK_Log(this, "IDATA::FreeCatalog( ) begin", nullptr, nullptr);
    if (catalog) {
        // The shared session catalogue may point at this one (LoadCatalog sets it), so it is
        // cleared before the memory goes.
        SESSIONCATALOG::Clear();
        catalog->Destroy();
        std::free(catalog);
        catalog = nullptr;
        CATALOGSPOOL_CloseCurrentOne();
    }
    SDK_Log(this, "IDATA::FreeCatalog( ) end", nullptr, nullptr);
}

int IDATA::NewDico() {
    SDK_Log(this, "IDATA::NewDico( ) begin", nullptr, nullptr);
    editDico = static_cast<DICO*>(std::calloc(1, sizeof(DICO)));
    if (editDico) editDico->Init();
    SDK_Log(this, "IDATA::NewDico( ) end", Done(editDico != nullptr), nullptr);
    return editDico ? 1 : 0;
}

void IDATA::FreeDico() {
    SDK_Log(this, "IDATA::FreeDico( ) begin", nullptr, nullptr);
    if (editDico) {
        editDico->Destroy();
        std::free(editDico);
        editDico = nullptr;
    }
    SDK_Log(this, "IDATA::FreeDico( ) end", nullptr, nullptr);
}

// Loads a catalogue into the session's CATALOG object, which keeps its address. The password is
// checked on a separate header first, so a wrong one returns 0 with the catalogue's content still
// in place.
int IDATA::LoadCatalog(const char* name, const char* password, int editing) {
    CATALOGSPOOL_CloseCurrentOne();
    SESSIONCATALOG::Clear();
    if (!catalog) NewCatalog();
    if (!catalog) return 0;
    // No name means an empty catalogue, and that counts as success.
    if (!name || !*name) {
        catalogFile[0] = 0;
        catalog->Destroy();
        catalog->Create();
        return 1;
    }
    char path[260] = {};
    CATALOGSPOOL_GetCatalogPath(name, path);
    auto* header = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!header) return 0;
    header->Create();
    const int read = header->ReadHeaderFromFile(path, 0);
    char stored[32] = {};
    // At most 31 bytes are copied into the zeroed 32, so the text always ends with a zero.
    std::memcpy(stored, header->UsePassword(), sizeof stored - 1);
    // The comparison ignores case, and a null password counts as an empty one, which opens a
    // catalogue without a password.
    const bool passwordOk = read && lstrcmpiA(stored, password ? password : "") == 0;
    header->Destroy();
    std::free(header);
    if (!passwordOk) return 0;
    // The file name is cleared before the content goes, so a failed load below leaves an empty
    // catalogue with no name rather than the old name.
    catalogFile[0] = 0;
    catalog->Destroy();
    if (!D2003(catalog, path)) {
        catalog->Create();
        return 0;
    }
    if (editing) catalog->SetUnflat(1);
    if (contextDico) {
        char code[64] = {};
        // The catalogue's own dictionary follows the session's language, so its texts match the
        // rest.
        if (contextDico->GetCurLangCode(code)[0]) catalog->dico.SetCurLangFromCode(code);
    }
    orvex::CopyCut(catalogFile, sizeof catalogFile, name);
    SESSIONCATALOG::Set(catalog, catalogFile);
    return 1;
}

void SDK_InitSessions() {
    // A start-up run again (a host restarting the engine) starts the session layer afresh
    // rather than losing the tables and the default session's parts of the first run.
    if (g_tables) SDK_ExitSessions();
    g_tables = new TMEM;
    g_suppliers = new SUPLIST;
    g_suppliers->Create();
    IDATA* d = SDK_DefaultSession();
    d->Init();
    SDK_Sessions().timeout = 0;
    // The default session gets a catalogue here but no scene.
    d->NewCatalog();
}

void SDK_ExitSessions() {
    // The default session is freed while the tables and suppliers still exist, because its scene,
    // if it has one, was given pointers to them.
    SDK_DefaultSession()->Free();
    // The current tables are reset only when they are the ones about to be deleted; tables set by
    // someone else stay current.
    if (TMEM_GetCurrent() == g_tables) TMEM_SetCurrent(nullptr);
    if (g_suppliers) {
        g_suppliers->Destroy();
        delete g_suppliers;
        g_suppliers = nullptr;
    }
    delete g_tables;
    g_tables = nullptr;
}
