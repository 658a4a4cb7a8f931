// Object hierarchy: the climb through the objects over an object (its parent for a
// constituent with a parent, else its host).
#include "engine/scene/object.h"
#include "engine/scene/scene.h"
#include "engine/base/vlist.h"
#include "engine/geometry/rect2d.h"

#include <cstdint>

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
int SCENE::GetObjectOverTopInRankNbList(int rank, int, const LSRANKNB*) const { return rank; }
int SCENE::GetObjectConstituentDepth(int) const { return 0; }
int SCENE::GetObjectOverDepth(int) const { return 0; }
int SCENE::GetObjectComponentList(int, LSLONG*, int, int, int) const { return 1; }
int SCENE::CountObjectComponents(int, int, int) const { return 0; }
int SCENE::GetObjectHostedList(int, LSLONG*, int, int, int) { return 1; }
int SCENE::GetConstituentCall(int, COMPONENT*) const { return 0; }
int SCENE::BuildObjectConstituents(int, LIST*, VLIST*) { return 0; }
int SCENE::InitConstituentFromCall(OBJECT*, const COMPONENT*, int, int) { return 0; }
int SCENE::FindSceneCatalogForCall(char*, const COMPONENT*) const { return 0; }
void SCENE::GetConstituentBasePos(int, int, POINT3D*, double*) const {}
int SCENE::UpdateObjectConstituents(int) { return 1; }
int SCENE::UpdateObjectAbsence(int) { return 0; }
int SCENE::GroupSelection(uint32_t) { return -1; }
int SCENE::UngroupSelection(uint32_t) { return 0; }
int SCENE::GetObjectRect2D(int, RECT2D* out, int, int) const {
    if (out) *out = RECT2D{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    return 0;
}
int SCENE::GetObjectGroupPath(int, char* text, int capacity, int) const {
    if (text && capacity > 0) text[0] = 0;
    return 0;
}
