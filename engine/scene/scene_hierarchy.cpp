// Object hierarchy: the climb through the objects over an object (its parent for a
// constituent with a parent, else its host).
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_components.h"
#include "engine/geometry/rect2d.h"

#include <cstdint>
#include <cstring>

namespace {
bool InList(const LSRANKNB* list, int rank) {
    for (int i = 0; i < list->count; ++i) {
        const auto* item = static_cast<const int16_t*>(list->UseItem(i));
        if (item && *item == rank) return true;
    }
    return false;
}
} // namespace

int SCENE::GetObjectOverInRankNbList(int rank, const LSRANKNB* list) const {
    if (!list) return -1;
    // Links read from a file may loop: never more climbs than there are objects.
    int r = rank;
    for (int steps = GetObjectNb(); steps > 0; --steps) {
        r = GetObjectHostOrParentRank(r);
        if (r < 0) return -1;
        if (InList(list, r)) return r;
    }
    return -1;
}

// Least forms until the hierarchy is filled in: callers compile and see no relations.
int SCENE::IsObjectConstituentOf(int, int) const { return 0; }
int SCENE::GetObjectsOverComp(int, LSLONG*) const { return 1; }
int SCENE::GetObjectHigherGroup(int rank) const { return UseObject(rank) ? rank : -1; }
int SCENE::GetObjectRootConstituent(int rank) const { return UseObject(rank) ? rank : -1; }
int SCENE::GetObjectOver(int rank, int code) const { return GetObjectOverEx(rank, code, 255, 0); }
int SCENE::GetObjectOverEx(int rank, int, int, int) const { return UseObject(rank) ? rank : -1; }
int SCENE::GetObjectOverLevel(int, int) const { return -1; }
int SCENE::GetObjectOverLevelInRankNbList(int, int, const LSRANKNB*) const { return -1; }
int SCENE::GetObjectOverTopInRankNbList(int rank, int, const LSRANKNB* list) const {
    // The topmost listed object over the rank (the rank itself when none is over it).
    if (!UseObject(rank)) return -1;
    int top = rank;
    for (int steps = GetObjectNb(); steps > 0; --steps) {
        const int over = GetObjectOverInRankNbList(top, list);
        if (over < 0 || over == top) break;
        top = over;
    }
    return top;
}
int SCENE::GetObjectConstituentDepth(int) const { return 0; }
int SCENE::GetObjectOverDepth(int) const { return 0; }
int SCENE::GetObjectComponentList(int, LSLONG*, int, int, int) const { return 1; }
int SCENE::CountObjectComponents(int, int, int) const { return 0; }
int SCENE::GetObjectHostedList(int, LSLONG*, int, int, int) { return 1; }
int SCENE::GetConstituentCall(int, COMPONENT*) const { return 0; }
// Least form: one constituent per call of the object's block, taken from the object's own
// catalogue and placed by the call; no script entries, parameters or counted objects yet.
int SCENE::BuildObjectConstituents(int rank, LIST* out, VLIST* texts) {
    const OBJECT* source = UseObject(rank);
    if (!source || !out) return -1;
    OBJECT owner;
    std::memcpy(&owner, source, sizeof owner);
    if (!(owner.state & kObjCatalogued)) return 0;
    LIST calls;
    calls.Create(8, int(sizeof(COMPONENT)));
    if (!owner.GetComponentCalls(&calls)) {
        calls.Destroy();
        return 0;
    }
    char catalogName[kObjectCatalogNameSize + 1];
    owner.GetCatalogName(catalogName);
    int built = 0;
    for (int i = 0; i < calls.count; ++i) {
        COMPONENT call;
        calls.GetItem(&call, i, 0);
        OBJECT part;
        if (!part.InitFromCatalog(catalogName, call.category, call.rank, call.element, unitRank,
                                  0))
            continue;
        part.PlaceFromComponentCall(&call, &owner.size, owner.unit, &owner.pos, owner.angle,
                                    owner.angleX, owner.angleY, 1.0, nullptr);
        part.state |= kObjComponent;
        part.parent = owner.order;
        part.callIndex = int16_t(built);
        if (!out->AddItem(&part) || (texts && !texts->AddCluster(nullptr, 0))) {
            calls.Destroy();
            return -1;
        }
        ++built;
    }
    calls.Destroy();
    return built;
}
int SCENE::InitConstituentFromCall(OBJECT*, const COMPONENT*, int, int) { return 0; }
int SCENE::FindSceneCatalogForCall(char*, const COMPONENT*) const { return 0; }
void SCENE::GetConstituentBasePos(int, int, POINT3D*, double*) const {}
int SCENE::UpdateObjectConstituents(int) { return 1; }
int SCENE::UpdateObjectAbsence(int) { return 0; }
int SCENE::GroupSelection(uint32_t) { return -1; }
int SCENE::UngroupSelection(uint32_t) { return 0; }
int SCENE::GetObjectGroupPath(int, char* text, int capacity, int) const {
    if (text && capacity > 0) text[0] = 0;
    return 0;
}
