// The scene object exports: thin entries into the session scene, each turning the object id
// into its rank first. A missing object (or scene) gives the export's failure value and leaves
// the scene as it was; an undo step is recorded only ahead of a real edit.
#include "engine/api/exports/scene_objects.h"

#include "engine/api/exports/export_guard.h"
#include "engine/api/keyword_table.h"
#include "engine/api/keyword_reader_object.h"
#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_scripts.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/edit/object_fields_scene.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/tagged_text.h"
#include "engine/model/view/object_image.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using orvex::InSession;
using orvex::Prologue;

namespace {

constexpr int kActionObjectInfo = 6; // the undo step of an information change
constexpr int kKeywordArgsMax = 119;
// What the exports given a buffer without its size write at most, NUL included.
constexpr int kLengthTextMax = 64;
constexpr int kFinishTextMax = OBJECT::kConfigTextSize;
constexpr int kFinishNameMax = 1024;
// Keywords that set a size, and the information ids they set.
constexpr int kKeywordWidth = 4329, kKeywordDepth = 4331, kKeywordHeight = 4333;
constexpr unsigned kNoInfo = 255;
// Objects of a block with this flag are no children of their parent.
constexpr uint16_t kBlockNotAChild = 0x20;
// Texts of SO1009 and SO1010: kind 0 the comment, kind 1 the custom text.
constexpr int kSlotByKind[] = {2, 10};

// A char list freed with its holder.
struct CharList {
    LSCHAR l;
    CharList() { l.Create(kLsCharStep, 1); }
    ~CharList() { l.Destroy(); }
    CharList(const CharList&) = delete;
    CharList& operator=(const CharList&) = delete;
    std::string Text() const { return orvex::ListText(l); }
};

// The rank of the object an id names: -2 the active object; -1 without scene or object.
int ObjectRank(const IDATA* s, int32_t id) {
    if (!s->scene) return -1;
    if (id == -2) return s->scene->GetActiveObject();
    return s->scene->GetObjectRankFromId(id);
}

// Runs work(scene, rank) on the object an id names; the failure value when it is missing.
template <class R, class F>
R OnObject(int32_t session, int32_t id, Prologue prologue, R failure, F work) {
    return InSession(session, prologue, failure, [&](IDATA* s) -> R {
        const int rank = ObjectRank(s, id);
        if (rank < 0) return failure;
        return work(s->scene, rank);
    });
}

// The one object write a view makes for its own sake: a wall's plan fill (its colour slot 1,
// "fill colour,fill code;line colour,line code") turned hollow or solid as the camera moves, its
// colours and line left as they are. Only such a write takes no undo step under the session's
// view switch; any other write is the designer's and takes its step, switch or not.
constexpr int kWallFillSlot = OBJINFO_TEXTURE + 1;

bool IsViewWrite(SCENE* scene, int rank, int info, const char* value) {
    if (scene->UseObject(rank)->kind != OBJTYPE_WALL || info != kWallFillSlot) return false;
    // The field as a caller reads it, which the view hands back with its fill code changed.
    char current[kObjectFieldTextSize] = "";
    orvex::GetObjectField(scene, rank, unsigned(info), current, sizeof current);
    // Everything but the fill code, as "fill colour,;line colour,line code".
    auto withoutFillCode = [](const std::string& text) -> std::string {
        const size_t comma = text.find(',');
        const size_t semi = text.find(';');
        if (comma == std::string::npos || semi == std::string::npos || comma > semi) return "";
        return text.substr(0, comma + 1) + text.substr(semi);
    };
    const std::string kept = withoutFillCode(current);
    return !kept.empty() && kept == withoutFillCode(value);
}

// Edits that load catalogues must not be handed the session's own working catalogue.
struct SpoolServingOff {
    int former = SESSIONCATALOG::SetServed(0);
    ~SpoolServingOff() { SESSIONCATALOG::SetServed(former); }
};

// Children (not hosted) or hosted objects of the object of rank `rank`, in rank order, each
// visited (visit answers false to stop); with all, depth first into those that have their own.
// An object is visited once, so that orders that loop (a damaged file) end.
template <class F>
void WalkRelations(const SCENE& scene, int rank, bool hosted, bool all, F visit) {
    const int n = scene.GetObjectNb();
    std::vector<char> seen(size_t(n), 0);
    seen[size_t(rank)] = 1;
    struct Frame {
        int32_t order;
        int next;
    };
    std::vector<Frame> stack{{scene.UseObject(rank)->order, 0}};
    const auto belongs = [&](const OBJECT& o, int32_t order) {
        if (o.state & kObjDeleted) return false;
        if (hosted) return o.host == order;
        return o.parent == order && !(o.blockFlags & kBlockNotAChild);
    };
    while (!stack.empty()) {
        const int32_t order = stack.back().order;
        int i = stack.back().next;
        while (i < n && (seen[size_t(i)] || !belongs(*scene.UseObject(i), order)))
            ++i;
        if (i >= n) {
            stack.pop_back();
            continue;
        }
        stack.back().next = i + 1;
        seen[size_t(i)] = 1;
        if (!visit(i)) return;
        const OBJECT& o = *scene.UseObject(i);
        const uint32_t ownBit = hosted ? kObjHostsObjects : kObjHasConstituents;
        if (all && (o.state & ownBit)) stack.push_back({o.order, 0});
    }
}

int CountRelations(const SCENE& scene, int rank, bool hosted, int all) {
    int count = 0;
    WalkRelations(scene, rank, hosted, all != 0, [&](int) {
        ++count;
        return true;
    });
    return count;
}

int32_t RelationAt(const SCENE& scene, int rank, bool hosted, int position, int all) {
    if (position < 0) return -1;
    int32_t id = -1;
    WalkRelations(scene, rank, hosted, all != 0, [&](int i) {
        if (position-- > 0) return true;
        id = scene.UseObject(i)->id;
        return false;
    });
    return id;
}

int32_t IdFromOrder(const SCENE& scene, int32_t order) {
    return order < 0 ? -1 : scene.GetObjectIdFromOrder(order);
}

} // namespace

// ---- keywords and information fields ----

int SO1000(int32_t session, int32_t object, const char* keyword, char* out, int size) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!keyword) return 0;
        const int id = KEYWORD_GetField(keyword, kKeywordObject);
        const char* open = std::strchr(keyword, '(');
        const char* close = open ? std::strchr(open + 1, ')') : nullptr;
        if (!id || !close) return 0;
        const std::string args(open + 1,
                               size_t(std::min<ptrdiff_t>(close - open - 1, kKeywordArgsMax)));
        CharList value;
        const int answer = orvex::GetObjectKeywordValue(
            scene, rank, scene->UseObject(rank)->quantity, id, args.c_str(), &value.l);
        orvex::CopyCut(out, size, value.Text());
        return answer == 0 ? 1 : 0;
    });
}

int SO1001(int32_t session, int32_t object, const char* keyword, const char* value) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        const int id = keyword ? KEYWORD_GetField(keyword, 0) : 0;
        if (!id) return 0;
        const unsigned info = id == kKeywordWidth    ? unsigned(OBJINFO_DIMX)
                              : id == kKeywordDepth  ? unsigned(OBJINFO_DIMY)
                              : id == kKeywordHeight ? unsigned(OBJINFO_DIMZ)
                                                     : kNoInfo;
        // Every other keyword is known and changes nothing: no step to undo. Neither does a
        // size the object refuses, which must leave the user's last step undoable.
        if (info == kNoInfo || !value) return 1;
        if (!orvex::ObjectFieldAccepts(*scene, *scene->UseObject(rank), info, value)) return 1;
        orvex::GetAction(scene, kActionObjectInfo);
        SpoolServingOff off;
        orvex::SetObjectField(scene, rank, info, value);
        return 1;
    });
}

int SO1002(int32_t session, int32_t object, int info, char* out, int size) {
    // A field that gives nothing reads as an empty text, whatever the reason.
    if (out && size > 0) out[0] = 0;
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!out || size <= 0 || info < 0) return 0;
        return orvex::GetObjectField(scene, rank, unsigned(info), out, size);
    });
}

int SO1003(int32_t session, int32_t object, int info, const char* value) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        const int rank = ObjectRank(s, object);
        if (rank < 0) return 0;
        SCENE* scene = s->scene;
        // A write refused (a field that cannot be written, a text that is not its value)
        // changes nothing and so records no undo step: the user's last one stays. So does a
        // write made for a view's sake only (a wall's fill drawn hollow before the camera).
        if (!value || info < 0 ||
            !orvex::ObjectFieldAccepts(*scene, *scene->UseObject(rank), unsigned(info), value))
            return 0;
        if (!s->viewWrites || !IsViewWrite(scene, rank, info, value))
            orvex::GetAction(scene, kActionObjectInfo);
        SpoolServingOff off;
        return orvex::SetObjectField(scene, rank, unsigned(info), value);
    });
}

// ---- lengths ----

int SO1004(int32_t session, int32_t object, const char* length) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        int32_t value = 0;
        const char* text = length ? length : "";
        if (!*text) return 0; // an empty text reads as 0
        return scene->UseObject(rank)->DimValueFromText(&value, text) ? int(value) : 0;
    });
}

int SO1005(int32_t session, int32_t object, int32_t increments, char* out) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!out) return 0;
        char text[256] = "";
        scene->UseObject(rank)->DimValueToDisplayText(increments, text);
        text[sizeof text - 1] = 0;
        orvex::CopyCut(out, kLengthTextMax, text);
        return 1;
    });
}

// ---- script and wizard ----

int SO1006(int32_t session, int32_t object, char* out, int size) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!out || size <= 0) return 0;
        CharList script;
        if (!orvex::GetObjectScript(scene, rank, &script.l)) return 0;
        orvex::CopyCut(out, size, script.Text());
        return 1;
    });
}

int SO1007(int32_t session, int32_t object, const char* script) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        SpoolServingOff off;
        return orvex::SetObjectScript(scene, rank, script ? script : "");
    });
}

int SO1008(int32_t session, int32_t object) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        return orvex::RunObjectWizard(scene, rank, GetActiveWindow(), 0);
    });
}

// ---- texts ----

int SO1009(int32_t session, int32_t object, int kind, const char* key, char* out, int size) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (kind < 0 || kind > 1 || !out || size <= 0) return 0;
        CharList value;
        if (!TAGGEDTEXT_GetObjectSlot(*scene, rank, kSlotByKind[kind], key, &value.l)) return 0;
        orvex::CopyCut(out, size, value.Text());
        return 1;
    });
}

int SO1010(int32_t session, int32_t object, int kind, const char* key, const char* value) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (kind < 0 || kind > 1) return 0;
        return TAGGEDTEXT_SetObjectSlot(scene, rank, kSlotByKind[kind], key, value);
    });
}

// ---- path ----

int SO1011(int32_t session, int32_t object, char* out, int size) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!out || size <= 0) return 0;
        LIST points;
        points.Create(16, sizeof(POINT3D));
        int ok = scene->GetObjectPath(rank, &points);
        if (ok) ok = POINT3D_ListToText(&points, out, size);
        points.Destroy();
        return ok ? 1 : 0;
    });
}

int SO1012(int32_t session, int32_t object, const char* text) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        LIST points;
        points.Create(16, sizeof(POINT3D));
        int result = 0;
        if (POINT3D_ListFromText(&points, text ? text : ""))
            result = orvex::SetObjectPathFromPoints(scene, rank, &points, -1);
        points.Destroy();
        return result;
    });
}

// ---- relations ----

int32_t SO1013(int32_t session, int32_t object) {
    return OnObject(session, object, Prologue::Use, int32_t(-1), [&](SCENE* scene, int rank) {
        return IdFromOrder(*scene, scene->UseObject(rank)->parent);
    });
}

int SO1014(int32_t session, int32_t object, int allLevels) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        return CountRelations(*scene, rank, false, allLevels);
    });
}

int32_t SO1015(int32_t session, int32_t object, int position, int allLevels) {
    return OnObject(session, object, Prologue::Use, int32_t(-1), [&](SCENE* scene, int rank) {
        return RelationAt(*scene, rank, false, position, allLevels);
    });
}

int32_t SO1024(int32_t session, int32_t object) {
    return OnObject(session, object, Prologue::Use, int32_t(-1), [&](SCENE* scene, int rank) {
        return IdFromOrder(*scene, scene->UseObject(rank)->host);
    });
}

int SO1025(int32_t session, int32_t object, int allLevels) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        return CountRelations(*scene, rank, true, allLevels);
    });
}

int32_t SO1026(int32_t session, int32_t object, int position, int allLevels) {
    return OnObject(session, object, Prologue::Use, int32_t(-1), [&](SCENE* scene, int rank) {
        return RelationAt(*scene, rank, true, position, allLevels);
    });
}

// ---- walls ----

int SO1016(int32_t session, int32_t object, int32_t wall, int32_t maxDistance) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        const int rank = ObjectRank(s, object), wallRank = ObjectRank(s, wall);
        if (rank < 0 || wallRank < 0) return 0;
        return s->scene->IsObjectAgainstWall(rank, wallRank, maxDistance);
    });
}

int SO1017(int32_t session, int32_t wall, int32_t maxDistance, char* out, int size) {
    return OnObject(session, wall, Prologue::Touch, 0, [&](SCENE* scene, int wallRank) {
        if (!out || size <= 0) return 0;
        LSLONG ids;
        ids.Create(kLsLongStep, sizeof(int32_t));
        int ok = scene->GetObjectsAgainstWall(wallRank, maxDistance, &ids);
        if (ok) {
            std::string text;
            const auto* v = static_cast<const int32_t*>(ids.UseItems());
            for (int i = 0; i < ids.count; ++i) {
                if (i) text += ',';
                text += std::to_string(v[i]);
            }
            orvex::CopyCut(out, size, text);
        }
        ids.Destroy();
        return ok ? 1 : 0;
    });
}

int32_t SO1027(int32_t session, int32_t object, int32_t maxDistance) {
    return OnObject(session, object, Prologue::Touch, int32_t(-1), [&](SCENE* scene, int rank) {
        return scene->GetWallOfObject(rank, maxDistance);
    });
}

// ---- selection ----

int SO1018(int32_t session, int32_t object, int multipleSelection) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        if (!s->scene) return -1;
        const int rank = ObjectRank(s, object);
        if (rank < 0 || (s->scene->UseObject(rank)->state & kObjNotSelectable)) {
            // Nothing to select: the whole selection goes, with the active object.
            s->scene->SelectSingleObject(-1, 0, 0, 0);
            return 0;
        }
        return s->scene->SelectSingleObject(rank, multipleSelection ? 1 : 0, 0, 0);
    });
}

// ---- finishes ----

int SO1019(int32_t session, int32_t object, char* finishTypes, char* finishes) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!finishTypes || !finishes) return 0;
        std::vector<char> types(kFinishTextMax, 0), choices(kFinishTextMax, 0);
        scene->UseObject(rank)->GetFinishesConfigText(types.data(), choices.data(), kFinishTextMax);
        orvex::CopyCut(finishTypes, kFinishTextMax, types.data());
        orvex::CopyCut(finishes, kFinishTextMax, choices.data());
        return 1;
    });
}

int SO1020(int32_t session, int32_t object, const char* finishes) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        SpoolServingOff off;
        return scene->SetObjectFinishes(rank, finishes ? finishes : "");
    });
}

int SO1021(int32_t session, int32_t object, char* finishTypes, char* finishes, int line, int finish,
           int modify) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!finishTypes || !finishes) return 0;
        SpoolServingOff off;
        return scene->ModifyObjectFinishLine(rank, finishTypes, finishes, kFinishTextMax, line,
                                             finish, modify);
    });
}

int SO1022(int32_t session, int32_t object, int16_t finishType, int finish, char* code,
           char* name) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        if (!code || !name) return 0;
        char c[kFinishNameMax] = "", n[kFinishNameMax] = "";
        const int found = scene->UseObject(rank)->GetFinishCodeAndName(finishType, finish, c, n);
        c[sizeof c - 1] = n[sizeof n - 1] = 0;
        orvex::CopyCut(code, kFinishNameMax, c);
        orvex::CopyCut(name, kFinishNameMax, n);
        return found ? 1 : 0;
    });
}

// ---- image ----

int SO1023(int32_t session, int32_t object, int opened, int viewMode, const char* imageFile,
           int xResolution, int yResolution, const char* background, int transparent,
           int jpegQuality, int antiAliasing) {
    return OnObject(session, object, Prologue::Use, 0, [&](SCENE* scene, int rank) {
        return VIEW_ExportSceneObjectImage(scene, rank, opened, viewMode, imageFile, xResolution,
                                           yResolution, background, transparent, jpegQuality,
                                           antiAliasing);
    });
}
