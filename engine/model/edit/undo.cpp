// The scene's single undo step. GetAction opens a step for a kind of edit; while it is open,
// each object is kept (the part of it that kind of edit can change) the first time it is
// handed out for a change, so that a step costs what its edit touches, never the size of the
// scene. CancelAction puts the kept objects back and, in the same call, keeps what it replaces
// under the opposite type, so that a second call redoes the edit. Objects an edit deletes stay
// in the list (deleted bit) until the next action is recorded.
#include "engine/model/edit/undo.h"

#include "engine/base/file.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/point3d.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_paths.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/room_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

static_assert(sizeof(UNDOSTEP) <= sizeof(SCENE::undoSnapshot));

namespace {

constexpr uint32_t kSelectionBits = kObjSelected | kObjActive;
// Block flags of an object that takes finishes.
constexpr uint16_t kFinishBlockBits = 0x0242;
// Second block flags: the object has a drawing of its own for the open state.
constexpr uint16_t kBlock2OpenDrawing = 0x0002;
// Block flags: the element follows the best fit of the size.
constexpr uint16_t kBlockBestElement = 0x4000;
constexpr int kFirstUndoList = kMemberUndoObjects;
constexpr int kLastUndoList = kMemberUndoLayers3D;

#pragma pack(push, 1)

// Geometry, materials and numbering of one object (types 3, 5, 6). Order and number are kept
// whole, as every other link of the object is.
struct GEOMRECORD {
    POINT3D size;
    POINT3D pos;
    double angleZ;
    double angleX;
    double angleY;
    int32_t hostDistance;
    uint8_t altitudeType;
    int32_t quantity;
    int32_t wallHeight;
    int16_t symbolSize;
    uint16_t putFlags;
    SPEN pens[kObjectSlotCount];
    SBRUSH brushes[kObjectSlotCount];
    uint16_t blockFlags;
    int32_t order;
    uint32_t state;
    uint32_t flags2;
    double price;
    int32_t number;
    int16_t heading;
    uint8_t topic;
    uint8_t layer;
    uint16_t eltFlags;
    int32_t element;
    int32_t host;
    // The front cut points follow the size of a plan article; kept so that its resize
    // comes back whole.
    POINT2D frontCut[2];
};

// Catalogue, generic and finishes of one object (type 8).
struct FINISHRECORD {
    char catalog[kObjectCatalogNameSize];
    int16_t generic;
    int16_t model;
    int16_t modelChoices[kObjectChoiceCount];
    int16_t blockChoices[kObjectChoiceCount];
    int16_t heading;
    uint32_t state;
    double price;
};

// The three views' colours and layer flags of one object (types 16, 17).
struct COLOURRECORD {
    uint8_t viewColours[3][3];
    uint8_t layerFlags[3];
    uint32_t state;
};

// The state of one object (the other types). Order and number are kept whole: cut to 16 bits
// they would match the wrong object and give back wrong numbers in a large scene.
struct STATERECORD {
    int32_t number;
    int16_t line;
    int32_t order;
    uint32_t state;
};

#pragma pack(pop)

static_assert(sizeof(COLOURRECORD) == 16);

enum class SnapshotClass { None, Geometry, Finishes, Colours, State };

SnapshotClass ClassOf(int type) {
    switch (std::abs(type)) {
    case 0:
    case 1:
    case 14:
        return SnapshotClass::None;
    case 3:
    case 5:
    case 6:
        return SnapshotClass::Geometry;
    case 8:
        return SnapshotClass::Finishes;
    case 16:
    case 17:
        return SnapshotClass::Colours;
    case 2:
    case 4:
    case 7:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 15:
    case 18:
        return SnapshotClass::State;
    default:
        return SnapshotClass::None;
    }
}

UNDOSTEP LoadStep(const SCENE* s) {
    UNDOSTEP step;
    std::memcpy(&step, s->undoSnapshot, sizeof step);
    return step;
}

void StoreStep(SCENE* s, const UNDOSTEP& step) {
    std::memcpy(s->undoSnapshot, &step, sizeof step);
}

void TakeCursors(const SCENE* s, UNDOSTEP* step) {
    const CURSOR* cursors[2] = {&s->cursor1, &s->cursor2};
    for (int i = 0; i < 2; ++i) {
        step->cursorPos[i] = cursors[i]->pos;
        step->cursorAngleZ[i] = cursors[i]->angleZ;
        step->cursorAngleY[i] = cursors[i]->angleY;
    }
    step->cursor1Flags = s->cursor1.flags;
}

void PutCursorsBack(SCENE* s, const UNDOSTEP& step) {
    CURSOR* cursors[2] = {&s->cursor1, &s->cursor2};
    for (int i = 0; i < 2; ++i) {
        cursors[i]->pos = step.cursorPos[i];
        cursors[i]->angleZ = step.cursorAngleZ[i];
        cursors[i]->angleY = step.cursorAngleY[i];
    }
    s->cursor1.flags = step.cursor1Flags;
}

// The records of a step being put back, read out of the step's list: the list's block then
// takes the records of the opposite step, so that an undo does not take and give back a
// block of the heap's for every step.
using Records = std::vector<char>;

// ---- snapshots ----

// Every field is set, so a record written in place over the bytes of an older one holds
// nothing of it (the record is packed: there is no padding to clear).
void TakeGeometry(const OBJECT* o, GEOMRECORD* r) {
    r->size = o->size;
    r->pos = o->pos;
    r->angleZ = o->angle;
    r->angleX = o->angleX;
    r->angleY = o->angleY;
    r->hostDistance = o->hostDistance;
    r->altitudeType = o->altitudeType;
    r->quantity = o->quantity;
    r->wallHeight = o->wallHeight;
    r->symbolSize = o->symbolSize;
    r->putFlags = o->putFlags;
    std::memcpy(r->pens, o->pens, sizeof r->pens);
    std::memcpy(r->brushes, o->brushes, sizeof r->brushes);
    r->blockFlags = o->blockFlags;
    r->order = o->order;
    r->state = o->state;
    r->flags2 = o->flags2;
    r->price = o->price;
    r->number = o->number;
    r->heading = o->heading;
    r->topic = o->topic;
    r->layer = o->layer;
    r->eltFlags = o->eltFlags;
    r->element = o->element;
    r->host = o->host;
    std::memcpy(r->frontCut, o->frontCut, sizeof r->frontCut);
}
// The fields TakeGeometry sets: two points, four doubles, nine 32-bit, five 16-bit and three
// 8-bit values, the pens, the brushes and the two front cut points.
static_assert(sizeof(GEOMRECORD) == sizeof(POINT3D) * 2 + sizeof(double) * 4 + 4 * 9 + 2 * 5 +
                                        1 * 3 + sizeof(SPEN) * kObjectSlotCount +
                                        sizeof(SBRUSH) * kObjectSlotCount + sizeof(POINT2D) * 2,
              "TakeGeometry sets every field of the record");

FINISHRECORD FinishesOf(const OBJECT* o) {
    FINISHRECORD r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.catalog, o->catalog, sizeof r.catalog);
    r.generic = o->generic;
    r.model = o->model;
    std::memcpy(r.modelChoices, o->modelChoices, sizeof r.modelChoices);
    std::memcpy(r.blockChoices, o->blockChoices, sizeof r.blockChoices);
    r.heading = o->heading;
    r.state = o->state;
    r.price = o->price;
    return r;
}

COLOURRECORD ColoursOf(const OBJECT* o) {
    COLOURRECORD r;
    std::memcpy(r.viewColours, o->viewColours, sizeof r.viewColours);
    std::memcpy(r.layerFlags, o->layerFlags, sizeof r.layerFlags);
    r.state = o->state;
    return r;
}

STATERECORD StateOf(const OBJECT* o) {
    STATERECORD r;
    r.number = o->number;
    r.line = o->line;
    r.order = o->order;
    r.state = o->state;
    return r;
}

// ---- the records kept as objects are first changed ----

#pragma pack(push, 1)
// One kept object: its order (which object it was when kept), then its record.
template <class R> struct ENTRY {
    int32_t order;
    R record;
};
#pragma pack(pop)

size_t EntrySize(SnapshotClass c) {
    switch (c) {
    case SnapshotClass::Geometry:
        return sizeof(ENTRY<GEOMRECORD>);
    case SnapshotClass::Finishes:
        return sizeof(ENTRY<FINISHRECORD>);
    case SnapshotClass::Colours:
        return sizeof(ENTRY<COLOURRECORD>);
    case SnapshotClass::State:
        return sizeof(ENTRY<STATERECORD>);
    case SnapshotClass::None:
        break;
    }
    return 0;
}

// Objects without finishes keep an empty record.
FINISHRECORD FinishesOrEmpty(const OBJECT* o) {
    if (o->blockFlags & kFinishBlockBits) return FinishesOf(o);
    FINISHRECORD empty;
    std::memset(&empty, 0, sizeof empty);
    return empty;
}

// The step can keep no more records: it keeps its type and restores no object, as a step
// whose records could not be taken at all.
void FailStep(SCENE* s, UndoJournal* journal) {
    UNDOSTEP step = LoadStep(s);
    step.journal = 0;
    step.failed = 1;
    StoreStep(s, step);
    s->UseMember(kMemberUndoObjects)->Destroy();
    if (journal) journal->lookAtEveryObject = true;
}

template <class R> bool AddEntry(LIST* records, int32_t order, const R& record) {
    ENTRY<R> e;
    e.order = order;
    e.record = record;
    return records->AddItems(&e, int(sizeof e)) != 0;
}

// The kept records of a step taken aside, with the rank of the object each one belongs to now,
// sorted by rank (an object no longer found is left out).
template <class R> struct KEPT {
    int rank;
    R record;
};

template <class R>
std::vector<KEPT<R>> KeptByRank(const SCENE* s, const Records& records, bool descending) {
    std::vector<KEPT<R>> kept;
    const size_t n = records.size() / sizeof(ENTRY<R>);
    kept.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        ENTRY<R> e;
        std::memcpy(&e, records.data() + i * sizeof e, sizeof e);
        const int rank = s->GetObjectRankFromOrder(e.order);
        if (rank >= 0) kept.push_back({rank, e.record});
    }
    std::stable_sort(kept.begin(), kept.end(), [descending](const KEPT<R>& a, const KEPT<R>& b) {
        return descending ? a.rank > b.rank : a.rank < b.rank;
    });
    return kept;
}

} // namespace

void orvex::KeepObjectRecordForUndo(const SCENE* scene, const OBJECT* o) {
    if (!scene || !o) return;
    SCENE* s = const_cast<SCENE*>(scene);
    const LIST* objects = s->UseMember(kMemberObjects);
    const char* base = static_cast<const char*>(objects->UseItems());
    const char* at = reinterpret_cast<const char*>(o);
    if (!base || objects->itemSize <= 0 || at < base) return;
    const int64_t rank = int64_t(at - base) / objects->itemSize;
    UndoJournal* journal = UseUndoJournal(s);
    // Read out of the packed record first: a reference may not bind to an unaligned field.
    const int32_t order = o->order;
    // Kept already by this step: nothing to look at.
    if (journal && journal->byRank && rank < int64_t(journal->keptStampAtRank.size()) &&
        journal->keptStampAtRank[size_t(rank)] == journal->stamp &&
        journal->keptOrderAtRank[size_t(rank)] == order)
        return;
    UNDOSTEP step = LoadStep(s);
    if (!step.journal) return;
    // An object added since the step was recorded is taken away by the count, not restored.
    if (rank >= objects->count || rank >= step.count) return;
    if (!journal) return;
    const bool fresh = journal->kept.insert(order).second;
    if (journal->keptStampAtRank.size() <= size_t(rank)) {
        journal->keptStampAtRank.resize(size_t(objects->count), 0);
        journal->keptOrderAtRank.resize(size_t(objects->count), -1);
    }
    journal->keptStampAtRank[size_t(rank)] = journal->stamp;
    journal->keptOrderAtRank[size_t(rank)] = order;
    if (!fresh) return;
    journal->touched.push_back(order);
    LIST* records = s->UseMember(kMemberUndoObjects);
    bool ok = true;
    switch (ClassOf(step.type)) {
    case SnapshotClass::Geometry: {
        GEOMRECORD r;
        TakeGeometry(o, &r);
        ok = AddEntry(records, o->order, r);
        break;
    }
    case SnapshotClass::Finishes:
        ok = AddEntry(records, o->order, FinishesOrEmpty(o));
        break;
    case SnapshotClass::Colours:
        ok = AddEntry(records, o->order, ColoursOf(o));
        break;
    case SnapshotClass::State:
        ok = AddEntry(records, o->order, StateOf(o));
        break;
    case SnapshotClass::None:
        break;
    }
    if (!ok) FailStep(s, journal);
}

void orvex::KeepRoomSizeForUndo(SCENE* s, const POINT3D& room) {
    if (!s) return;
    UNDOSTEP step = LoadStep(s);
    if (step.type == kActionNone) return;
    step.roomKept = 1;
    step.room = room;
    StoreStep(s, step);
}

int orvex::UndoEntrySize(int type) {
    return int(EntrySize(ClassOf(type)));
}

namespace {

// A copy of a member list into another; a copy that fails leaves its target empty.
void CopyList(LIST* target, const LIST* source) {
    if (!target->Copy(source, 0)) target->Clear();
}

// A scene member and the undo list that keeps it for a step.
struct KEPTMEMBER {
    int member;
    int kept;
};
// What a step of finishes keeps besides its records: the generics.
constexpr KEPTMEMBER kKeptGenerics[] = {{kMemberGenerics, kMemberUndoGenerics},
                                        {kMemberGenericChoiceClusters, kMemberUndoChoiceClusters},
                                        {kMemberGenericChoices, kMemberUndoChoices}};
// What a step of colours and layers keeps besides its records: the layers of the three views.
constexpr KEPTMEMBER kKeptLayers[] = {{kMemberLayers2D, kMemberUndoLayers2D},
                                      {kMemberLayersEL, kMemberUndoLayersEL},
                                      {kMemberLayers3D, kMemberUndoLayers3D}};

void KeepMembers(SCENE* s, std::span<const KEPTMEMBER> members) {
    for (const KEPTMEMBER& m : members)
        CopyList(s->UseMember(m.kept), s->UseMember(m.member));
}

// Records kept in the list's block before the edit, so that a step whose records cannot be
// held fails when it is recorded, as it always has, rather than halfway through the edit.
constexpr int kFirstEntries = 16;

// Opens the step's journal: keeps the members the step restores besides its records and a
// first block for the records. 0 when that block cannot be had.
int OpenStep(SCENE* s, int type, const UNDOSTEP& step) {
    const SnapshotClass c = ClassOf(type);
    if (c == SnapshotClass::None) return 1;
    const int entries = step.count < kFirstEntries ? step.count : kFirstEntries;
    LIST* records = s->UseMember(kMemberUndoObjects);
    if (entries > 0 && records->capacity - records->count < int(EntrySize(c)) * entries &&
        !records->ReserveItems(int(EntrySize(c)) * entries))
        return 0;
    switch (c) {
    case SnapshotClass::Finishes:
        KeepMembers(s, kKeptGenerics);
        break;
    case SnapshotClass::Colours:
        if (std::abs(type) == kActionColoursAndLayers) KeepMembers(s, kKeptLayers);
        break;
    case SnapshotClass::State:
        if (std::abs(type) == kActionPath) {
            const int rank = s->GetObjectRankFromOrder(step.activeOrder);
            int32_t n = 0;
            const void* points = rank >= 0 ? s->UseObjectExtraData(rank, 0, &n) : nullptr;
            LIST* path = s->UseMember(kMemberUndoPathPoints);
            if (points && n > 0 && !path->AddItems(points, n)) path->Clear();
        }
        break;
    default:
        break;
    }
    return 1;
}

// Whether two lists hold the same items, byte for byte.
bool SameItems(const LIST& a, const LIST& b) {
    const int na = a.count > 0 ? a.count * a.itemSize : 0;
    const int nb = b.count > 0 ? b.count * b.itemSize : 0;
    if (na != nb) return false;
    if (na == 0) return true;
    const void* pa = a.UseItems();
    const void* pb = b.UseItems();
    return pa && pb && std::memcmp(pa, pb, size_t(na)) == 0;
}

// ---- the step taken aside while it is put back ----

struct ASIDE {
    UNDOSTEP step;
    LIST lists[kLastUndoList - kFirstUndoList + 1];
    Records records; // the bytes of the per-object records (list 19)

    const LIST& Member(int n) const { return lists[n - kFirstUndoList]; }
    LIST& Member(int n) { return lists[n - kFirstUndoList]; }
};

// The members a step keeps, put back from the step taken aside.
void PutBackMembers(SCENE* s, const ASIDE& aside, std::span<const KEPTMEMBER> members) {
    for (const KEPTMEMBER& m : members)
        CopyList(s->UseMember(m.member), &aside.Member(m.kept));
}

// Moves the step's lists out of the scene, leaving empty lists of the same shape; the
// per-object records are copied out and their list keeps its block, emptied.
void TakeAside(SCENE* s, ASIDE* aside) {
    aside->step = LoadStep(s);
    for (int n = kFirstUndoList; n <= kLastUndoList; ++n) {
        LIST* member = s->UseMember(n);
        if (n == kMemberUndoObjects) {
            const char* bytes = member->count > 0 && member->data
                                    ? static_cast<const char*>(member->UseItems())
                                    : nullptr;
            if (bytes) aside->records.assign(bytes, bytes + member->count);
            member->count = 0;
            aside->Member(n).Create(0, member->itemSize);
            continue;
        }
        aside->Member(n) = *member;
        member->count = 0;
        member->capacity = 0;
        member->data = 0;
    }
}

void FreeAside(ASIDE* aside) {
    for (LIST& l : aside->lists)
        l.Destroy();
}

// The selection bits from the record, the view-mode bit from the object; the record's state
// word as it is to be compared and put back.
uint32_t TakeSelectionBits(OBJECT* o, uint32_t recorded) {
    o->state = (o->state & ~kSelectionBits) | (recorded & kSelectionBits);
    return (recorded & ~kObjNotInViewMode) | (o->state & kObjNotInViewMode);
}

void SetDeleted(SCENE* s, int rank, bool deleted) {
    if (deleted)
        s->MarkObjectDeleted(rank);
    else
        s->UndeleteObject(rank);
}

bool SamePoint(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.flags == b.flags;
}

// ---- putting records back ----

void RestoreGeometry(SCENE* s, int type, const Records& records) {
    LIST moved;
    moved.Create(16, int(sizeof(int32_t)));
    // The kept objects from the last rank down, as every object was once looked at; an object
    // the step did not keep was not changed since.
    for (const KEPT<GEOMRECORD>& kept : KeptByRank<GEOMRECORD>(s, records, true)) {
        const int rank = kept.rank;
        OBJECT* o = s->UseObject(rank);
        if (!o) continue;
        GEOMRECORD r = kept.record;
        r.state = TakeSelectionBits(o, r.state);
        const bool isMoved =
            !SamePoint(o->pos, r.pos) || !SamePoint(o->size, r.size) || o->angle != r.angleZ ||
            o->angleX != r.angleX || o->angleY != r.angleY || o->altitudeType != r.altitudeType ||
            o->quantity != r.quantity || o->wallHeight != r.wallHeight ||
            o->symbolSize != r.symbolSize || o->putFlags != r.putFlags ||
            o->blockFlags != r.blockFlags || o->flags2 != r.flags2 || o->state != r.state ||
            o->heading != r.heading || o->topic != r.topic || o->layer != r.layer ||
            o->price != r.price || o->eltFlags != r.eltFlags ||
            std::memcmp(o->frontCut, r.frontCut, sizeof r.frontCut) != 0;
        const bool looks = std::memcmp(o->pens, r.pens, sizeof r.pens) != 0 ||
                           std::memcmp(o->brushes, r.brushes, sizeof r.brushes) != 0 ||
                           o->number != r.number;
        if (!isMoved && !looks) continue;

        if (type == kActionMove) {
            TRANSFORM3D t;
            std::memset(&t, 0, sizeof t);
            t.sourceOrigin = o->pos;
            t.sourceAngleZ = o->angle;
            t.sourceAngleX = o->angleX;
            t.sourceAngleY = o->angleY;
            t.scaleNumerator = 1.0;
            t.targetPosition = r.pos;
            t.targetAngleZ = r.angleZ;
            t.targetAngleX = r.angleX;
            t.targetAngleY = r.angleY;
            t.scaleDenominator = 1.0;
            orvex::TransformObjectPath(s, rank, &t);
            o = s->UseObject(rank);
        }
        if (!SamePoint(o->size, r.size)) {
            o->size = r.size;
            // The cached drawing point follows the size, as a resize clears it.
            o->drawPoint[0] = o->drawPoint[1] = 0;
            o->drawAngle = 0;
            if (o->blockFlags & kBlockBestElement) o->ResyncOnTheBestElement();
        }
        if (o->eltFlags != r.eltFlags) {
            o->element = r.element;
            ELEMENT e;
            if (o->GetCatalogItemWithTranslation(&e, kCatListElements, -1, r.element)) {
                const uint16_t kept = o->eltFlags;
                o->CopyElementAttributes(&e);
                o->eltFlags = kept;
            }
        }
        if (IsOpening(o) && o->host >= 0 && !(o->state & kObjDeleted))
            o->wallHeight = o->host; // its previous host, for the wall it leaves
        else
            o->wallHeight = r.wallHeight;
        if (!SamePoint(o->pos, r.pos) || o->angle != r.angleZ) {
            o->drawPoint[0] = o->drawPoint[1] = 0;
            o->drawAngle = 0;
        }
        o->pos = r.pos;
        o->angle = r.angleZ;
        o->angleX = r.angleX;
        o->angleY = r.angleY;
        o->hostDistance = r.hostDistance;
        o->altitudeType = r.altitudeType;
        o->quantity = r.quantity;
        o->symbolSize = r.symbolSize;
        o->putFlags = r.putFlags;
        o->blockFlags = r.blockFlags;
        o->flags2 = r.flags2;
        o->number = r.number;
        o->heading = r.heading;
        o->topic = r.topic;
        o->layer = r.layer;
        o->price = r.price;
        o->eltFlags = r.eltFlags;
        o->host = r.host;
        std::memcpy(o->frontCut, r.frontCut, sizeof r.frontCut);
        std::memcpy(o->pens, r.pens, sizeof r.pens);
        std::memcpy(o->brushes, r.brushes, sizeof r.brushes);
        if ((o->state & kObjDeleted) != (r.state & kObjDeleted)) {
            SetDeleted(s, rank, (r.state & kObjDeleted) != 0);
            o = s->UseObject(rank);
        }
        o->state = r.state;
        orvex::TallyObjectChangedAt(s, rank);
        if (o->state & kObjDeleted) continue;
        if (o->kind == OBJTYPE_PLANARTICLE) {
            orvex::SetObjectPathFromOutline(s, rank);
            o = s->UseObject(rank);
        }
        if (isMoved) {
            const int32_t item = rank;
            moved.AddItem(&item);
        } else {
            orvex::UpdateObjectColors(s, rank, 1);
            s->InvalidateObject(rank);
        }
    }
    // Rebuilt in rank order, as an edit of the selection rebuilds them; a rebuild reprices
    // the object, so unit prices follow the size put back. An opening stays where its record
    // puts it: placed on its wall again, it would be held inside the wall, elsewhere than the
    // edit left it (a room made shallower leaves a window past its shortened wall's end).
    if (moved.count > 1) moved.ReverseItems(0, moved.count);
    orvex::UpdateObjectsPutBack(s, &moved);
    moved.Destroy();
}

void RestoreFinishes(SCENE* s, const ASIDE& aside) {
    // The objects kept, in rank order; when the generics themselves come back, every object
    // too, since the height of an object of the current generic follows the generic.
    std::vector<KEPT<FINISHRECORD>> kept = KeptByRank<FINISHRECORD>(s, aside.records, false);
    if (!SameItems(aside.Member(kMemberUndoGenerics), *s->UseMember(kMemberGenerics))) {
        std::vector<KEPT<FINISHRECORD>> all;
        size_t k = 0;
        for (int rank = 0; rank < s->GetObjectNb(); ++rank) {
            while (k < kept.size() && kept[k].rank < rank)
                ++k;
            if (k < kept.size() && kept[k].rank == rank)
                all.push_back(kept[k]);
            else
                all.push_back({rank, FinishesOrEmpty(s->UseObject(rank))});
        }
        kept.swap(all);
    }
    PutBackMembers(s, aside, kKeptGenerics);
    s->currentGeneric = aside.step.generic;
    for (const KEPT<FINISHRECORD>& entry : kept) {
        const int rank = entry.rank;
        OBJECT* o = s->UseObject(rank);
        if (!o || !(o->blockFlags & kFinishBlockBits)) continue;
        FINISHRECORD r = entry.record;
        r.state = TakeSelectionBits(o, r.state);
        const bool sameCatalog = std::memcmp(o->catalog, r.catalog, sizeof r.catalog) == 0;
        const bool sameModel = o->model == r.model && std::memcmp(o->modelChoices, r.modelChoices,
                                                                  sizeof r.modelChoices) == 0;
        bool same = sameCatalog && sameModel && o->generic == r.generic &&
                    std::memcmp(o->blockChoices, r.blockChoices, sizeof r.blockChoices) == 0 &&
                    o->heading == r.heading && o->state == r.state && o->price == r.price;
        if (same && o->generic >= 0 && o->generic == s->currentGeneric) {
            const auto* g =
                static_cast<const char*>(s->UseMember(kMemberGenerics)->UseItem(o->generic));
            int16_t height = 0;
            if (g) std::memcpy(&height, g + offsetof(GENERIC, height), sizeof height);
            if (g && o->genericHeight != height) same = false;
        }
        if (same) continue;
        if (!sameCatalog) {
            char name[kObjectCatalogNameSize + 1] = {};
            std::memcpy(name, r.catalog, sizeof r.catalog);
            o->MoveToCatalog(name);
            orvex::UpdateObject(s, rank, 0);
            o = s->UseObject(rank);
        }
        if (!sameModel) s->store3D.InvalidateEntries3DDecor(rank, 1);
        LSSHORT modelChoices, blockChoices;
        modelChoices.Create(kLsShortStep, 2);
        blockChoices.Create(kLsShortStep, 2);
        modelChoices.AddItems(r.modelChoices, kObjectChoiceCount);
        blockChoices.AddItems(r.blockChoices, kObjectChoiceCount);
        o->SetFinishes(r.model, &modelChoices, &blockChoices);
        modelChoices.Destroy();
        blockChoices.Destroy();
        o = s->UseObject(rank);
        o->generic = r.generic;
        o->heading = r.heading;
        o->state = r.state;
        o->price = r.price;
        orvex::TallyObjectChangedAt(s, rank);
        orvex::UpdateObjectEndCuts(s, rank, 1);
        s->ApplyGenericHeightToObject(rank);
        orvex::UpdateObjectPrice(s, s->UseObject(rank), 1);
        s->UpdateObjectAbsence(rank);
        orvex::UpdateObjectColors(s, rank, 1);
        s->InvalidateObject(rank);
    }
    s->UpdateGroupedQuantities(-1);
}

void RestoreColours(SCENE* s, int type, const ASIDE& aside) {
    if (type == kActionColoursAndLayers) PutBackMembers(s, aside, kKeptLayers);
    for (const KEPT<COLOURRECORD>& entry : KeptByRank<COLOURRECORD>(s, aside.records, false)) {
        const int rank = entry.rank;
        OBJECT* o = s->UseObject(rank);
        if (!o) continue;
        COLOURRECORD r = entry.record;
        r.state = TakeSelectionBits(o, r.state);
        if (std::memcmp(o->viewColours, r.viewColours, sizeof r.viewColours) == 0 &&
            std::memcmp(o->layerFlags, r.layerFlags, sizeof r.layerFlags) == 0 &&
            o->state == r.state)
            continue;
        std::memcpy(o->viewColours, r.viewColours, sizeof r.viewColours);
        std::memcpy(o->layerFlags, r.layerFlags, sizeof r.layerFlags);
        o->state = r.state;
        orvex::TallyObjectChangedAt(s, rank);
        s->UpdateObjectEntriesState(rank);
        s->InvalidateObject(rank);
    }
}

// The objects an undo brings back, from the first rank up, each rebuild putting its entries
// in front of the empty entries of every object still to come: each put moves the cluster
// descriptors of all those later entries, and bringing back a whole scene costs the square of
// its objects. While the objects that end the scene are brought back, and their entries are
// empty, those empty entries are set aside from the lists that hold one cluster per entry
// (the plan layers, the 3D parts and part groups) and given back one at a time, just before
// their object's turn: each rebuild then works at the end of the lists. The run stops at an
// object whose entries the bringing back of another one may reach before its own turn. Only in
// the plan view, where marking an object does not read its 3D entry. The renderer records of
// the 3D entries stay as they are; a 3D entry opened at the end of the parts ahead of its turn
// (an empty one, for an object still deleted) adds a record at the end, taken away again.
class EmptyEntriesSetAside {
  public:
    EmptyEntriesSetAside(SCENE* s, const std::vector<int32_t>& broughtBack) : s_(s) {
        const int n = s->GetObjectNb();
        SCENE2D& plan = s->store2D;
        SCENE2D& space = s->store3D;
        if (s->viewMode != 0 || plan.UseInteractivity() || n <= 0 || broughtBack.empty() ||
            broughtBack.back() != n - 1)
            return;
        const INTERACTIVITY* records = space.UseInteractivity();
        if (records && records->records.count != n) return;
        VLIST* lists[] = {&plan.layer0, &plan.layer1, &space.parts, &space.partGroups};
        if (plan.GetEntryNb() != n) return;
        for (const VLIST* v : lists)
            if (v->clusters.count != n) return;
        // The run of objects brought back that ends the scene, as far as their entries are empty.
        int from = n;
        // An empty entry at the end of a list starts at its last item.
        auto emptyAtEnd = [](const VLIST* v, int rank) {
            INDEX d{-1, -1};
            v->UseCluster(&d, rank);
            return d.count == 0 && d.first == v->items.count;
        };
        // Bringing back a wall rejoins its neighbours and draws the openings and dimensions
        // hung on it; a group takes its members back: their entries are not set aside.
        const orvex::ObjectArray objects(s);
        auto reachedByOthers = [&objects](int rank) {
            const OBJECT* o = objects[rank];
            return !o || o->kind == OBJTYPE_WALL || o->kind == OBJTYPE_PLANNINGAREA ||
                   o->kind == OBJTYPE_LINEARDIMENSION || o->kind == OBJTYPE_GROUP || IsOpening(o);
        };
        for (auto at = broughtBack.rbegin(); at != broughtBack.rend() && *at == from - 1; ++at) {
            if (reachedByOthers(from - 1)) break;
            bool empty = true;
            for (const VLIST* v : lists)
                empty = empty && emptyAtEnd(v, from - 1);
            if (!empty) break;
            --from;
        }
        if (from >= n) return;
        for (VLIST* v : lists)
            if (!v->RemoveClusters(from, n - from)) {
                GiveBack(n);
                return;
            }
        count_ = n;
    }
    ~EmptyEntriesSetAside() { End(); }
    EmptyEntriesSetAside(const EmptyEntriesSetAside&) = delete;
    EmptyEntriesSetAside& operator=(const EmptyEntriesSetAside&) = delete;

    // The empty entries up to that rank given back, before its object is touched.
    void Reach(int rank) {
        if (count_ > 0) GiveBack(std::min(rank + 1, count_));
    }

    // Every entry set aside given back.
    void End() {
        GiveBack(count_);
        count_ = 0;
    }

  private:
    void GiveBack(int upTo) {
        if (upTo <= 0) return;
        for (VLIST* v : {&s_->store2D.layer0, &s_->store2D.layer1, &s_->store3D.parts,
                         &s_->store3D.partGroups})
            while (v->clusters.count < upTo)
                if (!v->AddCluster(nullptr, 0)) break;
        INTERACTIVITY* records = s_->store3D.UseInteractivity();
        if (records && count_ > 0 && records->records.count > count_)
            records->RemoveEntries(count_, records->records.count - count_);
    }

    SCENE* s_;
    int count_ = 0; // the entries the lists hold when all are given back; 0: none set aside
};

void RestoreStates(SCENE* s, int type, const ASIDE& aside) {
    const std::vector<KEPT<STATERECORD>> kept = KeptByRank<STATERECORD>(s, aside.records, true);
    // The objects brought back are put back after the others, from the first rank up: each one's
    // entries then go in front of entries of objects still deleted, which hold none, and no
    // entry of an object already back is moved again. From the last rank down, as the delete
    // took them out, every object brought back would move the entries of all those after it.
    std::vector<const KEPT<STATERECORD>*> broughtBack;
    for (const KEPT<STATERECORD>& entry : kept) {
        const OBJECT* o = orvex::PeekObject(s, entry.rank);
        if (o && (o->state & kObjDeleted) && !(entry.record.state & kObjDeleted))
            broughtBack.push_back(&entry);
    }
    std::vector<const KEPT<STATERECORD>*> order;
    order.reserve(kept.size());
    for (const KEPT<STATERECORD>& entry : kept)
        if (!std::binary_search(broughtBack.begin(), broughtBack.end(), &entry))
            order.push_back(&entry);
    order.insert(order.end(), broughtBack.rbegin(), broughtBack.rend());
    std::vector<int32_t> ranksBack;
    ranksBack.reserve(broughtBack.size());
    for (auto at = broughtBack.rbegin(); at != broughtBack.rend(); ++at)
        ranksBack.push_back((*at)->rank);
    EmptyEntriesSetAside tail(s, ranksBack);
    for (const KEPT<STATERECORD>* at : order) {
        const KEPT<STATERECORD>& entry = *at;
        const int rank = entry.rank;
        tail.Reach(rank);
        // Handed out as UseObject hands it out, but for the index of like objects: a selection
        // put back leaves what it reads, and the undo of a step that cleared a large selection
        // would otherwise have it read every such object again at the next placings. A change
        // of other bits below hands the object out again.
        OBJECT* o = orvex::PeekObject(s, rank);
        if (!o) continue;
        orvex::KeepObjectForUndo(s, o);
        orvex::ObjectMayBeMarked(s, rank);
        STATERECORD r = entry.record;
        r.state = TakeSelectionBits(o, r.state);
        if (o->state != r.state) {
            s->InvalidateObject(rank);
            o = s->UseObject(rank);
            const uint32_t changed = o->state ^ r.state;
            if (changed & kObjHidden) {
                const int hide = (r.state & kObjHidden) ? 1 : 0;
                s->store2D.SetEntriesStateBits(rank, 1, 0x1, hide);
                orvex::PlanBoundsChanged(s, rank);
                s->store3D.SetEntries3DStateBits(rank, 1, 0x1, hide);
            } else if (changed & kObjDeleted) {
                SetDeleted(s, rank, (r.state & kObjDeleted) != 0);
            } else if (changed & (kObjRemovedByChoice | kObjToBePut)) {
                o->state = r.state;
                orvex::TallyObjectChangedAt(s, rank);
                orvex::UpdateObject(s, rank, 0);
            } else if (changed & kObjOpen) {
                o->state = r.state;
                if (o->blockFlags2 & kBlock2OpenDrawing) orvex::UpdateObject(s, rank, 0);
            }
            o = s->UseObject(rank);
            o->state = r.state;
            orvex::TallyObjectChangedAt(s, rank);
        }
    }
    tail.End();
    if (type == kActionPath) {
        const int rank = s->GetObjectRankFromOrder(aside.step.activeOrder);
        LIST path = aside.Member(kMemberUndoPathPoints);
        if (rank >= 0 && path.count > 0) orvex::SetObjectPathFromPoints(s, rank, &path, -1);
    }
}

// The numbers a step kept (and a state step's line ranks), put back once every object has
// its state back and the objects the action added have left their numbering: each object
// deleted or brought back on the way closed its gap over numbers already put back, and a
// delete in the middle of a run, undone or redone, left every relaid piece numbered 1. Either
// way the numbers are those of the moment the step stands for.
void PutNumberBack(SCENE* s, int rank, int32_t number) {
    const OBJECT* seen = orvex::PeekObject(s, rank);
    if (!seen || seen->number == number) return;
    s->UseObject(rank)->number = number;
    if (s->viewMode == 0 || s->viewMode == 1) s->InvalidateObjectMark(rank);
}

void PutNumbersBack(SCENE* s, SnapshotClass c, const Records& records) {
    if (c == SnapshotClass::Geometry) {
        for (const KEPT<GEOMRECORD>& kept : KeptByRank<GEOMRECORD>(s, records, false))
            PutNumberBack(s, kept.rank, kept.record.number);
    } else if (c == SnapshotClass::State) {
        for (const KEPT<STATERECORD>& kept : KeptByRank<STATERECORD>(s, records, false)) {
            PutNumberBack(s, kept.rank, kept.record.number);
            const OBJECT* seen = orvex::PeekObject(s, kept.rank);
            if (seen && seen->line != kept.record.line)
                s->UseObject(kept.rank)->line = kept.record.line;
        }
    }
}

// Removes for good the objects an earlier step deleted and kept. The journal tells where they
// can be: among the objects the steps since the last look kept, or added since one of them;
// objects changed with no step open are found by a look at every object.
void RemoveKeptDeletions(SCENE* s, UndoJournal* journal) {
    bool kept = false;
    // Where the journal cannot tell, the tally can: it counts the objects marked deleted as it
    // is told of them, so that no object is looked at, whatever was done with no step open.
    const bool everywhere = !journal || journal->lookAtEveryObject;
    const int deleted = everywhere ? orvex::TallyCountDeleted(s) : -1;
    if (deleted >= 0) {
        kept = deleted > 0;
    } else if (everywhere) {
        const orvex::ObjectArray objects(s);
        for (int r = 0; r < s->GetObjectNb() && !kept; ++r)
            kept = (objects[r]->state & kObjDeleted) != 0;
    } else {
        // Only read: handing each one out would have the indexes of the objects read again
        // every object the step kept (a large selection cleared).
        for (size_t i = 0; i < journal->touched.size() && !kept; ++i) {
            const OBJECT* o = orvex::PeekObject(s, s->GetObjectRankFromOrder(journal->touched[i]));
            kept = o && (o->state & kObjDeleted);
        }
        for (int r = std::max(journal->lowestCount, 0); r < s->GetObjectNb() && !kept; ++r)
            kept = (orvex::PeekObject(s, r)->state & kObjDeleted) != 0;
    }
    if (kept) orvex::DeleteObjectsWithState(s, int(kObjDeleted));
    if (journal) {
        journal->touched.clear();
        journal->lowestCount = INT32_MAX;
        journal->lookAtEveryObject = false;
    }
}

} // namespace

namespace orvex {

int GetAction(SCENE* scene, int type) {
    UNDOSTEP step = LoadStep(scene);
    UndoJournal* journal = orvex::MakeUndoJournal(scene);
    // The step being replaced keeps nothing more: what follows is no edit of it.
    step.journal = 0;
    StoreStep(scene, step);
    if (type != kActionOpposite) {
        RemoveKeptDeletions(scene, journal);
        // Only a path action reads the active object (for its path points).
        const int active = std::abs(type) == kActionPath ? scene->GetActiveObject() : -1;
        step.activeOrder = active >= 0 ? scene->UseObject(active)->order : -1;
    }
    journal->kept = {};
    ++journal->stamp;
    // A new step keeps no room size until told; the opposite step keeps the one it replaces.
    if (type != kActionOpposite) step.roomKept = 0;
    if (step.roomKept) step.room = scene->room;
    if (type == kActionNone) {
        step.type = 0;
        step.failed = 0;
        StoreStep(scene, step);
        journal->lookAtEveryObject = true;
        for (int n = kFirstUndoList; n <= kLastUndoList; ++n)
            scene->UseMember(n)->Destroy();
        return 1;
    }
    if (step.type != kActionCursors) TakeCursors(scene, &step);
    if (type == kActionOpposite) type = -step.type;
    step.type = type;
    step.count = scene->GetObjectNb();
    step.generic = scene->currentGeneric;
    step.failed = 0;
    StoreStep(scene, step);
    // The records' list keeps its block for the new records: a step is taken before every
    // edit, and a block taken anew each time costs fresh memory each time.
    for (int n = kFirstUndoList; n <= kLastUndoList; ++n) {
        LIST* l = scene->UseMember(n);
        if (n == kMemberUndoObjects && l->count >= 0 && l->count <= l->capacity)
            l->count = 0;
        else
            l->Destroy();
    }
    if (!OpenStep(scene, type, step)) {
        // The step keeps its type and no records: cancelling puts back the cursors and
        // removes what the action added.
        FailStep(scene, journal);
        return 0;
    }
    if (ClassOf(type) == SnapshotClass::None) {
        // No record is kept: the objects such a step changes are not followed.
        journal->lookAtEveryObject = true;
    } else {
        step.journal = 1;
        StoreStep(scene, step);
        journal->lowestCount = std::min(journal->lowestCount, step.count);
    }
    return 1;
}

void GetActionPos(SCENE* scene) {
    UNDOSTEP step = LoadStep(scene);
    TakeCursors(scene, &step);
    step.type = kActionCursors;
    step.roomKept = 0;
    // A cancel before the action is recorded takes away only what was added since.
    step.count = scene->GetObjectNb();
    // The objects are no longer followed: the step keeps no record.
    if (step.journal) orvex::UndoObjectsShifted(scene);
    step.journal = 0;
    step.failed = 0;
    StoreStep(scene, step);
}

int CancelAction(SCENE* scene) {
    // Nothing recorded: there is nothing to put back, and no count to tell added objects by
    // (every object would count as added).
    if (GetActionType(scene) == kActionNone) return 1;
    // Each object put back reads its catalogue item by item; a catalogue served from its file
    // is read once whole for the undo rather than through the file for every object.
    const KeptFileReads keptReads;
    // The tally follows the undo as it follows an edit: each record put back is told to it where
    // it is written, and what the calls underneath change they tell themselves. Dropping it
    // instead would have the next edit count the whole scene again.
    // Where the room stands matters only to a camera placed on it, which an undo leaves placed.
    const bool camera = orvex::CameraGoesWithRoom(scene);
    const orvex::RoomShift roomBefore = camera ? orvex::FindRoomShift(scene) : orvex::RoomShift{};
    const std::vector<orvex::WallPlace> wallsBefore =
        camera ? orvex::HandLaidWallPlaces(scene, roomBefore) : std::vector<orvex::WallPlace>{};
    ASIDE aside;
    TakeAside(scene, &aside);
    const int type = std::abs(aside.step.type);
    GetAction(scene, kActionOpposite);

    if (!aside.step.failed && aside.step.count > 0) {
        switch (ClassOf(type)) {
        case SnapshotClass::Geometry:
            RestoreGeometry(scene, type, aside.records);
            break;
        case SnapshotClass::Finishes:
            RestoreFinishes(scene, aside);
            break;
        case SnapshotClass::Colours:
            RestoreColours(scene, type, aside);
            break;
        case SnapshotClass::State:
            RestoreStates(scene, type, aside);
            break;
        case SnapshotClass::None:
            break;
        }
    }
    FreeAside(&aside);
    PutCursorsBack(scene, aside.step);
    // The room's size comes back with its walls (the opposite step kept the size it replaces).
    if (aside.step.roomKept) {
        scene->room.x = aside.step.room.x;
        scene->room.y = aside.step.room.y;
        scene->room.z = aside.step.room.z;
        scene->room.flags = aside.step.room.flags;
    }

    // What the action added goes, from the last order down.
    for (int32_t order = scene->GetObjectNb() - 1; order >= aside.step.count && order >= 0;
         --order) {
        const int rank = scene->GetObjectRankFromOrder(order);
        if (rank >= 0) scene->MarkObjectDeleted(rank);
    }
    if (!aside.step.failed && aside.step.count > 0)
        PutNumbersBack(scene, ClassOf(type), aside.records);
    UNDOSTEP now = LoadStep(scene);
    now.count = scene->GetObjectNb();
    StoreStep(scene, now);
    // A room moved as a whole goes back with the camera placed on it, whether its walls follow
    // its box or were drawn by hand.
    if (camera) {
        orvex::CarryCameraWithRoom(scene, roomBefore);
        orvex::CarryCameraWithHandLaidWalls(scene, wallsBefore);
    }
    return 1;
}

int GetActionType(const SCENE* scene) {
    return LoadStep(scene).type;
}

} // namespace orvex
