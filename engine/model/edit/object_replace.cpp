// Replacing placed objects by another record, or by themselves on another element: the new
// object takes the old one's place, angles, host, number and, on request, its id and the ids
// of its constituents; the old one stays in the list, deleted, for undo.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_replace.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kPathKey = 0;
// Flags of orvex::PutObjectWithHost: laid along the scene's paths; a tile that lays its own.
constexpr uint32_t kPutAlongPaths = 0x1;
constexpr uint32_t kPutTileOwnPath = 0x4;

// Objects are only replaced within their class: openings, path objects, anything else.
int ReplaceClass(int kind) {
    if (kind >= OBJTYPE_DOOR && kind <= OBJTYPE_RECESS) return 0;
    if (kind == OBJTYPE_PLAN || kind == OBJTYPE_LINEAR) return 1;
    return 2;
}

std::vector<int32_t> Ranks(const LIST& list) {
    std::vector<int32_t> out(size_t(list.count > 0 ? list.count : 0));
    for (int i = 0; i < list.count; ++i)
        list.GetItem(&out[size_t(i)], i, 0);
    return out;
}

std::vector<int32_t> Constituents(const SCENE* s, int rank) {
    LSLONG list;
    list.Create(16, int(sizeof(int32_t)));
    std::vector<int32_t> out;
    if (s->GetObjectComponentList(rank, &list, 1, 1, 0)) out = Ranks(list);
    list.Destroy();
    return out;
}

} // namespace

namespace orvex {

int ReplaceObject(SCENE* scene, int rank, const OBJECT* object, int keepId) {
    const OBJECT* old = scene->UseObject(rank);
    if (!old || !object) return 0;
    OBJECT record;
    std::memcpy(&record, object, sizeof record);
    if (record.kind != OBJTYPE_PLAN) {
        record.pos = old->pos;
        record.angle = old->angle;
        record.angleX = old->angleX;
        record.angleY = old->angleY;
    }
    record.altitudeType = old->altitudeType;
    record.state = (record.state & ~kObjReversed) | (old->state & kObjReversed);

    const int scenePath = scene->IsObjectPathAScenePath(rank);
    const int32_t number = (old->state & kObjNumbered) ? old->number : -1;
    const int32_t oldId = old->id;
    const uint8_t oldKind = old->kind;
    int32_t host = -1;
    if (old->state & kObjComponent)
        host = old->parent;
    else if (old->kind == record.kind)
        host = old->host;
    record.state &= ~kObjPlacedFromPath;
    const std::vector<int32_t> oldConstituents = Constituents(scene, rank);

    // The new object is laid along the old one's path, alone in the scene's paths.
    SCENEPATHSNAPSHOT saved;
    if (!scene->SavePathes(&saved.records, &saved.points)) return 0;
    scene->ClearPath(-1);
    int32_t n = 0;
    const auto* path = static_cast<const POINT3D*>(scene->UseObjectExtraData(rank, kPathKey, &n));
    if (path && n > 0) {
        const std::vector<POINT3D> points(path, path + n);
        scene->SetPathPoints(0, points.data(), int(points.size()));
    }

    // The old object goes, deleted; what this removal deleted is known for a failed put.
    std::vector<char> wasDeleted(static_cast<size_t>(scene->GetObjectNb()));
    for (int r = 0; r < scene->GetObjectNb(); ++r)
        wasDeleted[size_t(r)] = (scene->UseObject(r)->state & kObjDeleted) ? 1 : 0;
    if (oldKind == OBJTYPE_TILE && scenePath) {
        LSLONG same;
        same.Create(16, int(sizeof(int32_t)));
        if (scene->FindObjectsWithSameExtraData(rank, kPathKey, 1, &same))
            MarkObjectsDeletedFromList(scene, &same);
        same.Destroy();
    } else {
        scene->UseObject(rank)->state |= kObjWorkMark;
        DeleteSelection(scene, kObjWorkMark);
        scene->UseObject(rank)->state &= ~kObjWorkMark;
    }

    uint32_t flags = record.kind != OBJTYPE_PLANARTICLE ? kPutAlongPaths : 0;
    if (record.kind == OBJTYPE_TILE && !scenePath) flags |= kPutTileOwnPath;
    const int added = PutObjectWithHost(scene, &record, -1, -1, flags, host);
    scene->RestorePathes(&saved.records, &saved.points);

    if (added <= 0) {
        // Nothing took its place: the old object comes back rather than leaving a hole.
        for (size_t r = 0; r < wasDeleted.size(); ++r)
            if (!wasDeleted[r] && (scene->UseObject(int(r))->state & kObjDeleted))
                scene->UndeleteObject(int(r));
        return 0;
    }

    const int first = scene->GetObjectNb() - added;
    if (number != -1 && (scene->UseObject(first)->state & kObjNumbered))
        scene->SetObjectNumber(first, number);
    if (keepId) scene->UseObject(first)->id = oldId;
    const std::vector<int32_t> newConstituents = Constituents(scene, first);
    bool paired = newConstituents.size() == oldConstituents.size();
    for (size_t i = 0; paired && i < newConstituents.size(); ++i)
        paired = scene->UseObject(newConstituents[i])
                     ->IsSameNameStem(scene->UseObject(oldConstituents[i]));
    if (paired)
        for (size_t i = 0; i < newConstituents.size(); ++i) {
            const OBJECT* was = scene->UseObject(oldConstituents[i]);
            const bool present = !(was->state & kObjRemovedByChoice);
            // A deleted object keeps the complement of its id.
            const int32_t id = (was->state & kObjDeleted) ? ~was->id : was->id;
            const bool gone = (was->state & kObjDeleted) != 0;
            scene->SetObjectPresent(newConstituents[i], present ? 1 : 0);
            if (keepId && gone) scene->UseObject(newConstituents[i])->id = id;
        }
    return added;
}

int ReplaceObjectElement(SCENE* scene, int rank, int elementRank, int keepId) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return 0;
    OBJECT copy;
    std::memcpy(&copy, o, sizeof copy);
    if (!copy.SetElementRank(elementRank, 1)) return 0;
    return ReplaceObject(scene, rank, &copy, keepId);
}

int ReplaceSelectionWithObject(SCENE* scene, uint32_t mask, const OBJECT* object) {
    if (!object) return 0;
    const int constituents = scene->GetBiSelectionNb(mask, kObjComponent);
    LIST list;
    list.Create(16, int(sizeof(int32_t)));
    std::vector<int32_t> ranks;
    if (scene->CollectMaskAndDependants(int(mask), 0, &list)) ranks = Ranks(list);
    list.Destroy();
    const bool onlyConstituents = constituents >= int(ranks.size());
    const int wanted = ReplaceClass(object->kind);
    int total = 0;
    for (size_t i = 0; i < ranks.size(); ++i) {
        const int r = ranks[i];
        const OBJECT* o = scene->UseObject(r);
        // An object removed by an earlier replacement (a tile of a shared path) is left.
        if (!o || (o->state & kObjDeleted)) continue;
        if (o->kind == OBJTYPE_TILE && scene->IsObjectPathAScenePath(r)) {
            LSLONG same;
            same.Create(16, int(sizeof(int32_t)));
            if (scene->FindObjectsWithSameExtraData(r, kPathKey, 1, &same))
                for (const int32_t t : Ranks(same))
                    for (size_t j = i + 1; j < ranks.size(); ++j)
                        if (ranks[j] == t) ranks.erase(ranks.begin() + std::ptrdiff_t(j--));
            same.Destroy();
            o = scene->UseObject(r);
        }
        if ((o->state & kObjComponent) && !onlyConstituents) continue;
        if (ReplaceClass(o->kind) != wanted) continue;
        const int added = ReplaceObject(scene, r, object, 0);
        if (added > 0) total += added;
    }
    return total;
}

} // namespace orvex
