// The scene file exports: thin entries into the session's scene record.
#include "engine/api/exports/scene_files.h"

#include "engine/api/exports/application.h"
#include "engine/api/exports/scene_export_support.h"
#include "engine/api/exports/scene_view.h"
#include "engine/api/order_library.h"
#include "engine/api/user_context.h"
#include "engine/api/xml_export.h"
#include "engine/base/inifile.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/scene_catalog_update.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/scene_views.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/safe_save.h"

#include <cstring>
#include <vector>

using orvex::InSession;
using orvex::InSessionScene;
using orvex::Prologue;

namespace {

constexpr int kCatalogNameRoom = 260;
constexpr int kFinishTextRoom = 32768;

void BindConfig(SCENE* scene) {
    scene->SetConfig(INIFILE_Get(), SDK_Tables(), SDK_Suppliers());
}

int GenericCount(const SCENE* scene) {
    const LIST* generics = scene->UseMember(kMemberGenerics);
    return generics ? generics->count : 0;
}

bool IsGeneric(const SCENE* scene, int generic) {
    return generic >= 0 && generic < GenericCount(scene);
}

} // namespace

void SCN_MakeNewScene(SCENE* scene) {
    scene->New(INIFILE_Get(), SDK_Tables());
    BindConfig(scene);
    orvex::SetDefaultObserver(scene);
}

int SI0000(int32_t session) {
    return InSessionScene(session, Prologue::Touch, 0, [](IDATA* s, SCENE*) {
        return (s->flags & IDATA_BORROWED_SCENE) ? SDK_SceneCreatedValue() : 1;
    });
}

int SF1016(int32_t session, int measureUnit, int width, int depth, int height) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        scene->Destroy();
        scene->New(INIFILE_Get(), SDK_Tables());
        BindConfig(scene);
        scene->SetMeasureUnit(measureUnit);
        // Lengths of the INI file are millimetres: read again in the unit just chosen.
        scene->ReadRoomSizeSetting();
        scene->ReadLengthSettings();
        if (width != -1 || depth != -1 || height != -1) {
            POINT3D size = scene->room;
            if (width != -1) size.x = width;
            if (depth != -1) size.y = depth;
            if (height != -1) size.z = height;
            orvex::SetRoomSize(scene, &size);
            // The size a new scene is made with is no edit of the designer's to undo.
            orvex::GetAction(scene, kActionNone);
        }
        // The plan's extent is the room: its corners are what the plan snaps to.
        scene->extent[0][0] = scene->room.x;
        scene->extent[0][1] = scene->room.y;
        orvex::SetDefaultObserver(scene);
        // Its room has nothing in it yet: the first perspective places the camera on what it
        // will hold, lit from the designer's side. Kept where the default puts it, the camera
        // stood behind the room's top wall, facing the backs of what stands against it.
        scene->options2 &= ~kScenePerspectivePlaced;
        return 1;
    });
}

int SF1000(int32_t session, const char* sceneFile) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!sceneFile || !*sceneFile) return 0;
        scene->Destroy();
        if (orvex::LoadAndUpdate(scene, sceneFile, 0, 0) != 0) {
            // The record a failed load leaves is no scene to work on: a new one stands in.
            scene->Destroy();
            SCN_MakeNewScene(scene);
            return 0;
        }
        BindConfig(scene);
        // Opened, the plan shows the scene even when its stored window shows none of it.
        SCN_FramePlanShowingNothing(scene);
        return 1;
    });
}

int SF1001(int32_t session, const char* sceneFile) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        char path[kCatalogNameRoom] = {};
        if (sceneFile && *sceneFile) {
            // A name cut to the room would name another file: it is refused, nothing written.
            if (std::strlen(sceneFile) >= sizeof path) {
                SetLastError(ERROR_FILENAME_EXCED_RANGE);
                return 0;
            }
            orvex::CopyCut(path, sizeof path, sceneFile);
        } else
            scene->GetFileName(path, sizeof path);
        // A scene without any name is not written anywhere the caller did not ask for.
        if (!path[0]) return 0;
        return scene->SetForSaveAndSave(path) == 0 ? 1 : 0;
    });
}

int SF1002(int32_t session, const char* catalogFile, const char* password) {
    // "Use": the name is resolved in this session's own catalogues folder.
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        return s->LoadCatalog(catalogFile ? catalogFile : "", password ? password : "", 0);
    });
}

int SF1003(int32_t session, const char* catalogFile) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!catalogFile || !*catalogFile) return 0;
        scene->Destroy();
        if (scene->LoadCatalogScene(catalogFile, INIFILE_Get()) != 0) {
            SCN_MakeNewScene(scene);
            return 0;
        }
        BindConfig(scene);
        return 1;
    });
}

int SF1004(int32_t session, const char* catalogFile) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!catalogFile || !*catalogFile) return 0;
        return scene->SaveCatalogScene(catalogFile) == 0 ? 1 : 0;
    });
}

int SS0000(int32_t session) {
    return InSessionScene(session, Prologue::Use, 0, [](IDATA*, SCENE* scene) {
        if (scene->GetObjectNb() == 0) return 1;
        return orvex::BuildAllObjects(scene, 0, 0, 0) == 0 ? 1 : 0;
    });
}

int SCN_FileExportXml(int32_t session, int factorized, const char* xmlFile) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!xmlFile || !*xmlFile) return 0;
        return orvex::ExportXml(scene, xmlFile, factorized);
    });
}

int SCN_FileExportOrderFile(int32_t session, const char* supplierId, int year, int week,
                            const char* orderFile) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        return orvex::ExportOrderFile(scene, supplierId, nullptr, year, week, nullptr, orderFile);
    });
}

int SG0000(int32_t session, int generic, char* out) {
    return InSessionScene(session, Prologue::Touch, 0, [&](IDATA*, SCENE* scene) {
        if (!out || !IsGeneric(scene, generic)) return 0;
        const char* name = scene->GetGenericCatalogName(generic);
        if (!name) return 0;
        orvex::CopyCut(out, kCatalogNameRoom, name);
        return 1;
    });
}

int SG0001(int32_t session, int generic, const char* catalogFile) {
    return InSessionScene(session, Prologue::Touch, 0, [&](IDATA*, SCENE* scene) {
        if (!catalogFile || !*catalogFile || !IsGeneric(scene, generic) ||
            scene->IsGenericUsed(generic))
            return 0;
        return scene->SetGeneric(generic, nullptr, catalogFile, -1, nullptr, nullptr, nullptr,
                                 nullptr, 0);
    });
}

int SG0002(int32_t session, int generic, char* finishTypes, char* finishes) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!finishTypes || !finishes || !IsGeneric(scene, generic)) return 0;
        std::vector<char> types(OBJECT::kConfigTextSize, 0), lines(OBJECT::kConfigTextSize, 0);
        if (!scene->GetGenericFinishesConfig(generic, types.data(), lines.data())) return 0;
        orvex::CopyCut(finishTypes, kFinishTextRoom, types.data());
        orvex::CopyCut(finishes, kFinishTextRoom, lines.data());
        return 1;
    });
}

int SG0003(int32_t session, int generic, const char* finishList) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!finishList || !IsGeneric(scene, generic)) return 0;
        return scene->SetGenericFinishesFromList(generic, finishList);
    });
}

int SG0004(int32_t session, int generic, char* finishTypes, char* finishes, int line, int finish,
           int modify) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!finishTypes || !finishes || !IsGeneric(scene, generic)) return 0;
        const char* name = scene->GetGenericCatalogName(generic);
        int handle = 0;
        if (!name || !LCUCS1(name, &handle)) return 0;
        std::vector<char> types(OBJECT::kConfigTextSize, 0), lines(OBJECT::kConfigTextSize, 0);
        const int result = scene->ModifyGenericFinishLine(generic, types.data(), lines.data(), line,
                                                          finish, modify);
        if (!types[0] && !lines[0] && !result) return 0;
        orvex::CopyCut(finishTypes, kFinishTextRoom, types.data());
        orvex::CopyCut(finishes, kFinishTextRoom, lines.data());
        return modify ? result : 1;
    });
}

int32_t SG1001(int32_t session) {
    return InSessionScene<int32_t>(session, Prologue::Use, -1, [](IDATA*, SCENE* scene) -> int32_t {
        const int rank = scene->GetActiveObject();
        return rank >= 0 ? scene->GetObjectIdFromRank(rank) : -1;
    });
}
