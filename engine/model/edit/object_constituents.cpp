// Constituents built from a block's calls: the catalogue a call names, where a constituent
// stands from its parent (its anchor, its sync points), the record a call gives, the run of
// constituents an object carries, and their refreshing after the object changed.
#include "engine/model/edit/object_constituents.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/base/string.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/base/vlist.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_query.h"
#include "engine/draw/drawprim.h"
#include "engine/catalog/catalog_components.h"
#include "engine/geometry/rect2d.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/scene/constituent_run.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Tested on compFlags, which InitConstituentFromCall copies from the call's flags2. It survives
// there only on constituents of type option, since the bit is cleared for the other types.
constexpr uint16_t kCompWithParentLine = 0x10; // component flag: no estimate line of its own
constexpr uint16_t kBlockTitle = 0x0020;       // block flag: title line or not displayed

// The low byte of flags2 is compared as a number, so bit 6 or bit 7 alone makes the object not
// present whatever the six bits below hold: 0x3F is present, 0x40 is not.
bool IsPresent(const OBJECT* o) {
    return (o->flags2 & 0xFF) < 64;
}

} // namespace

using orvex::hierarchy::RunEnd;

// ---- building constituents ---------------------------------------------------------------

namespace {

// A byte offset into COMPONENT, read by CallCount without the compiler checking it: a change to
// the layout of that record must be carried over here.
constexpr int kCallCountOffset = 242;         // int32: the count of a counted call
constexpr uint16_t kCallOptScriptEntry = 0x1; // options word: an own script call supplies values
constexpr uint16_t kCallOptAnchor = 0x2;      // options word: based on the parent's anchor
constexpr uint16_t kCallOptAltitude = 0x4;    // options word: the owner's altitude type
constexpr uint16_t kCompHandLeft = 0x100;     // component flags: item looked up left-handed
constexpr uint16_t kCompHandRight = 0x200;
// Bits of a call's flags word. The 2D and 3D bits keep a drawing that is lost when they are clear;
// the others act when set. Bits 0x100 and 0x200 of the same word are read in
// BuildObjectConstituents as the hands for which the call is left out.
constexpr uint16_t kDrawNotPriced = 0x2;
constexpr uint16_t kDraw2D = 0x4;
constexpr uint16_t kDraw3D = 0x8;
constexpr uint16_t kDrawNotNumbered = 0x10;
constexpr uint16_t kDrawRemoved = 0x20;
constexpr uint16_t kDrawState200000 = 0x80;
constexpr uint16_t kDrawReversed = 0x400;
constexpr uint32_t kObj2FinishesFromParent = 0x4000;
constexpr uint16_t kBlock4FromConstituents = 0x0008;
constexpr uint8_t kPriceUnitRepriceOnly = 52;
constexpr uint32_t kSceneEcoPartActive = 0x1000; // option word 2: counted objects never absent

// Copied byte by byte because offset 242 is not a multiple of four, so the count cannot be read
// through an int32_t pointer without risking an unaligned access.
int32_t CallCount(const COMPONENT& k) {
    int32_t v = 0;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&k) + kCallCountOffset, sizeof v);
    return v;
}

// A sync point of a type in the layer-0 primitives of a plan entry: its first slot is the
// position, its second the angle in radians.
bool EntrySyncPoint(SCENE2D* store, int entry, int type, POINT2D* at, double* angle) {
    // An entry out of range is no error: the caller goes on to its next source for the position.
    if (entry < 0 || entry >= store->layer0.clusters.count) return false;
    int32_t n = 0;
    const auto* prims = static_cast<const DRAWPRIM*>(store->layer0.UseCluster(entry, &n));
    const auto* d = static_cast<const INDEX*>(store->layer0.clusters.UseItem(entry));
    if (!prims || !d) return false;
    for (int k = 0; k < n; ++k) {
        // The first primitive of the type decides. If it has no point the search ends in failure,
        // and later primitives of the same type are not tried.
        if (prims[k].type != type) continue;
        int32_t slots = 0;
        // Primitive k of the entry owns point cluster first + k, so primitives and point clusters
        // must stay in step.
        const auto* p =
            static_cast<const uint8_t*>(store->points0.UseCluster(d->first + k, &slots));
        if (!p || slots < 1) return false;
        std::memcpy(at, p, sizeof *at);
        *angle = 0;
        // The second slot starts 8 bytes in and is read as a double. A sync point with one slot
        // only keeps the angle 0.
        if (slots >= 2) std::memcpy(angle, p + 8, sizeof *angle);
        return true;
    }
    return false;
}

} // namespace

namespace orvex {

// Goes through the objects by ascending rank and stops at the first catalogue holding the code, so
// the order of the scene decides between several that do. The name is emptied before the search
// and stays empty when nothing is found.
int FindSceneCatalogForCall(const SCENE* scene, char* name, const COMPONENT* call) {
    if (!name || !call) return 0;
    name[0] = 0;
    const std::string code = orvex::FieldText(call->linkCode, sizeof call->linkCode);
    if (code.empty()) return 0;
    const LSCATINFO* list = LSCATINFO_Use();
    std::vector<std::string> tried;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        const OBJECT* o = scene->UseObject(i);
        if (!(o->state & kObjCatalogued)) continue;
        char cat[kObjectCatalogNameSize + 1];
        if (!o->GetCatalogName(cat)) continue;
        bool seen = false;
        // Each catalogue is looked up once however many objects come from it; names differing only
        // in case count as the same.
        for (const std::string& t : tried)
            seen = seen || CATALOG_EqualNoCase(t.c_str(), cat);
        if (seen) continue;
        tried.emplace_back(cat);
        const int r = list->FindFile(cat);
        const auto* rec = r >= 0 ? static_cast<const CATINFO*>(list->UseItem(r)) : nullptr;
        if (rec && rec->HoldsCode(call->linkNumber1, call->linkNumber2, code.c_str())) {
            std::memcpy(name, cat, std::strlen(cat) + 1);
            return 1;
        }
    }
    return 0;
}

// Takes the position from the first source that answers: the parent's anchor when asked for, then
// its sync point of type 30, then its put position. When an argument or the parent is missing, the
// outputs are left untouched.
void GetConstituentBasePos(const SCENE* scene, int parentRank, int fromAnchor, POINT3D* position,
                           double* angle) {
    const OBJECT* parent = scene->UseObject(parentRank);
    if (!parent || !position || !angle) return;
    auto* store = const_cast<SCENE2D*>(&scene->store2D);
    POINT2D at{};
    double a = 0;
    if (fromAnchor && EntrySyncPoint(store, parentRank, 10, &at, &a)) {
        // The anchor stands on the parent's back: its front is the depth away, facing back.
        const double depth = parent->ObjectToSceneUnit(parent->size.y);
        // With an anchor at (1000, 2000), an angle of 90 degrees and a depth of 600, the base is
        // (1000, 2600) and its angle 270 degrees. The angle is not brought back into one turn
        // here.
        position->x = geom::Round(at.x + depth * std::cos(a));
        position->y = geom::Round(at.y + depth * std::sin(a));
        *angle = a + M_PI;
    } else if (EntrySyncPoint(store, parentRank, 30, &at, &a)) {
        position->x = at.x;
        position->y = at.y;
        *angle = a;
    } else {
        // The put position is asked of a copy, as the parent's record is only held as const here.
        OBJECT copy;
        std::memcpy(&copy, parent, sizeof copy);
        POINT3D put{};
        copy.GetPutPos(0, &put, angle);
        position->x = put.x;
        position->y = put.y;
    }
    // Plan points carry no height, so whichever source gave x and y, z comes from the parent
    // itself.
    position->z = parent->pos.z;
    position->flags = 0;
    // Constituents are placed from the parent's bottom: a parent hung differently from its
    // block's default altitude type moves by its height.
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(parent, &file, 0);
    BLOCK block;
    if (c && parent->block >= 0 &&
        c->UseList(kCatListBlocks)->GetItem(&block, parent->block, file) &&
        block.installation != parent->altitudeType) {
        // A parent 700 high at z 1500 gives 800 when it is the one of type under, and 2200 when
        // its type differs from the block's in another way. Without a readable catalogue or block,
        // z stays at 1500.
        const int32_t h = parent->ObjectToSceneUnit(parent->size.z);
        position->z += parent->altitudeType == ALTITUDETYPE_UNDER ? -h : h;
    }
}

// Settles the item first, then makes the record either as a counted line or as a catalogue item
// placed from the parent, and last lays the call's flags and the parent's states over it. The
// record is not put in the scene, and its parent, bindings and call index are left to the caller.
int InitConstituentFromCall(SCENE* scene, OBJECT* out, const COMPONENT* call, int parentRank,
                            int mayAsk) {
    const OBJECT* parentRecord = scene->UseObject(parentRank);
    if (!out || !call || !parentRecord) return 0;
    OBJECT parent;
    std::memcpy(&parent, parentRecord, sizeof parent);
    char catalogName[kObjectCatalogNameSize + 1];
    parent.GetCatalogName(catalogName);
    // Without a link code these three name an item of the parent's own catalogue. With one they
    // are overwritten by the article search below, in the catalogue found for the call.
    int16_t category = call->category, block = call->rank, element = call->element;
    const std::string code = orvex::FieldText(call->linkCode, sizeof call->linkCode);
    if (!code.empty()) {
        std::string name = orvex::FieldText(call->linkName, sizeof call->linkName);
        char found[kObjectCatalogNameSize + 1] = "";
        // A call naming no catalogue is resolved from this scene's objects, then from those of the
        // parent scene. The user is asked only when there is no parent scene and mayAsk allows it.
        if (name.empty()) {
            SCENE* parentScene = scene->UseParent();
            if (FindSceneCatalogForCall(scene, found, call) ||
                (parentScene && FindSceneCatalogForCall(parentScene, found, call))) {
                name = found;
            } else if (!parentScene && mayAsk) {
                // The user picks among the catalogues of the call's type that hold the code.
                const LSCATINFO* list = LSCATINFO_Use();
                const int r =
                    list->ChooseCatalog(call->linkNumber1, call->linkNumber2, code.c_str(), -1, 0);
                const auto* rec = r >= 0 ? static_cast<const CATINFO*>(list->UseItem(r)) : nullptr;
                if (rec) name = orvex::FieldText(rec->fileName, sizeof rec->fileName);
            }
        }
        if (name.empty()) return 0;
        // From here found is only a buffer: the name is put in the form a record stores and read
        // back into catalogName, replacing the parent's catalogue.
        OBJECT_StoreCatalogName(found, name.c_str());
        OBJECT_ReadCatalogName(found, catalogName);
        // Left wins if both bits are set; 0 stands for a call that sets neither.
        const int hand = (call->flags2 & kCompHandLeft)    ? 256
                         : (call->flags2 & kCompHandRight) ? 512
                                                           : 0;
        if (!CATALOG_FindArticleByRefOrCode(catalogName, code.c_str(), code.c_str(), hand,
                                            &category, &block, &element, nullptr))
            return 0;
    }

    const int32_t count = CallCount(*call);
    // A counted call takes no item from the catalogue and no placement from the parent, yet a link
    // code it carries must still have been resolved above.
    if (count >= 1) {
        out->Init();
        InitCountedObject(scene, out, count);
    } else {
        if (!out->InitFromCatalog(catalogName, category, block, element, scene->unitRank, 0))
            return 0;
        out->ApplyBlockCallAttributes();
        if (out->blockFlags & kBlockTitle) out->size = parent.size;
        POINT3D base{};
        double angle = 0;
        GetConstituentBasePos(scene, parentRank, call->extras & kCallOptAnchor, &base, &angle);
        // Scene units per parent unit: a parent at 10 mm per unit in a scene at 1 mm gives 10, so
        // 60 of its units make 600. It falls back to 1 when either scale is not positive, which
        // also avoids a division by zero.
        const double ratio = scene->mmPerUnit > 0 && parent.mmPerUnit > 0
                                 ? parent.mmPerUnit / scene->mmPerUnit
                                 : 1.0;
        int resync = 1;
        out->PlaceFromComponentCall(call, &parent.size, parent.unit, &base, angle, parent.angleX,
                                    parent.angleY, ratio, &resync);
    }

    out->state |= kObjComponent;
    // This test comes before the call's flags can set the drawings to -1 further down, so it sees
    // the item as the catalogue gave it.
    if ((parent.state & kObjToBePut) && out->IsCataloguedAndWith2DOr3D()) out->state |= kObjToBePut;
    const std::string callName = orvex::FieldText(call->name, sizeof call->name);
    if (!callName.empty()) {
        // The whole field is cleared and its last byte left at zero, so a longer name is cut but
        // still ends. A call without a name leaves the one already in the record.
        std::memset(out->name, 0, sizeof out->name);
        std::memcpy(out->name, callName.data(), std::min(callName.size(), sizeof out->name - 1));
    }
    // The call's quantity works as a percentage of the parent's: 100 leaves it unchanged, and 150
    // under a parent of 200 gives 300.
    out->quantity = geom::Round(double(call->quantity) * parent.quantity / 100.0);
    out->compFlags = call->flags2;
    out->compDrawFlags = call->flags;
    out->compType = call->constructionKind;
    const uint16_t draw = call->flags;
    if (draw & kDrawReversed) out->state |= kObjReversed;
    bool priced = !(draw & kDrawNotPriced);
    // A constituent under one that is not priced is not priced either.
    const OBJECT* up = &parent;
    // Climbs from the parent through its own parents until one is not a constituent. The step
    // limit ends the climb even if the parent links form a loop.
    for (int steps = scene->GetObjectNb(); priced && up && steps > 0; --steps) {
        if ((up->state & kObjComponent) && (up->compDrawFlags & kDrawNotPriced)) priced = false;
        up = (up->state & kObjComponent) ? scene->UseObjectParent(up) : nullptr;
    }
    // The flag is only ever taken away: an item not priced in its catalogue does not become priced
    // through a call.
    if (!priced) out->blockFlags &= uint16_t(~kObjBlockPriced);
    if (draw & kDrawNotNumbered) {
        out->blockFlags &= uint16_t(~kObjBlockNumbered);
        out->state &= ~kObjNumbered;
    }
    if (!(draw & kDraw2D)) out->drawing2D = -1;
    if (!(draw & kDraw3D)) out->drawing3D = -1;
    if (draw & kDrawRemoved) out->state |= kObjRemovedByChoice;
    // Every type but option is marked as typed and loses the bit for having no estimate line of
    // its own, even if the call set it.
    if (out->compType != COMPTYPE_OPTION) {
        out->state |= kObjTypedConstituent;
        out->compFlags &= uint16_t(~kCompWithParentLine);
    }
    // Only options are marked absent along with a removed parent; constituents of other types do
    // not get this state here.
    if ((parent.state & (kObjRemovedByChoice | kObjAbsentThroughParent)) &&
        out->compType == COMPTYPE_OPTION)
        out->state |= kObjAbsentThroughParent;
    if (draw & kDrawState200000) out->state |= kObjCallDrawFlag80;
    // The open state is replaced by the parent's, not merged with it.
    out->state = (out->state & ~kObjOpen) | (parent.state & kObjOpen);
    if (!IsPresent(&parent)) out->flags2 |= kObj2AbsentUnder;
    if ((parent.blockFlags4 & kBlock4FromConstituents) || (parent.flags2 & kObj2FinishesFromParent))
        out->flags2 |= kObj2FinishesFromParent;
    // Two bits come from the parent and the rest stay: 0x0003 under a parent of 0x1000 becomes
    // 0x1002.
    if (out->HasOwnPlacement())
        out->blockFlags4 = uint16_t((out->blockFlags4 & ~0x1001u) | (parent.blockFlags4 & 0x1001u));
    out->genericHeight = parent.genericHeight;
    if (!out->FollowsGenericHeight()) out->SetGenericHeight(0);
    return 1;
}

// Only fills the lists and inserts nothing into the scene. Records go after those objects already
// holds; on -1, those appended before the failure remain in it, so the caller must not take the
// list as unchanged.
int BuildObjectConstituents(SCENE* scene, int rank, LIST* objects, VLIST* texts) {
    const OBJECT* record = scene->UseObject(rank);
    if (!record || !objects) return -1;
    // A list not yet set up is created here; one made for records of another size is refused.
    if (objects->itemSize == 0 && objects->count == 0) objects->Create(8, int(sizeof(OBJECT)));
    if (objects->itemSize != int(sizeof(OBJECT))) return -1;
    OBJECT owner;
    std::memcpy(&owner, record, sizeof owner);

    LIST calls;
    calls.Create(8, int(sizeof(COMPONENT)));
    // The eco-participation line is a counted object whose amount is the eco-part price: it
    // carries no eco-part call of its own, or each line would call the next.
    const bool counted = owner.kind == OBJTYPE_OPEN && !(owner.state & kObjCatalogued);
    if (counted)
        owner.GetComponentCalls(&calls);
    else
        owner.GetComponentCallsWithEcoPart(&calls);

    // Handing comes from the first object over a title or undisplayed one.
    int handRank = rank;
    // An object whose block is not a title stops at once and uses its own flags. If a title has
    // nothing over it, the last object reached supplies them.
    for (int steps = scene->GetObjectNb(); steps > 0; --steps) {
        const int over = (scene->UseObject(handRank)->blockFlags & kBlockTitle)
                             ? scene->GetObjectHostOrParentRank(handRank)
                             : -1;
        if (over < 0) break;
        handRank = over;
    }
    const uint16_t handFlags = scene->UseObject(handRank)->eltFlags;

    // The values stay zero for an object that is not catalogued or whose catalogue cannot be
    // opened.
    int32_t values[16] = {};
    if (owner.state & kObjCatalogued) {
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(&owner, &file, 0);
        int16_t pairs[16][2]; // the record's copy sits unaligned in the packed record
        std::memcpy(pairs, owner.bindings, sizeof pairs);
        if (c) c->FillConstVal(values, pairs);
    }

    const int start = objects->count;
    int result = 0;
    for (int i = 0; i < calls.count; ++i) {
        COMPONENT call;
        calls.GetItem(&call, i, 0);
        // Bit 0 leaves the call out on a left-handed object and bit 1 on a right-handed one; a
        // call with neither bit is kept for both.
        const int handByte = call.flags >> 8;
        if ((handByte & 0x1) && (handFlags & kObjEltLeft)) continue;
        if ((handByte & 0x2) && (handFlags & kObjEltRight)) continue;
        // The call's parametric points follow the values bound to the object.
        VPOINT3D* points[4] = {&call.position, &call.size, &call.point1, &call.point2};
        // The list holds pointers to the fields of the local call, so the resizing alters this
        // copy and not the records in calls.
        LIST refs;
        refs.Create(4, int(sizeof(VPOINT3D*)));
        for (VPOINT3D* p : points)
            refs.AddItem(&p);
        // A binding whose first number is 0 is an unused slot and moves no point.
        for (int j = 0; j < 16; ++j)
            if (owner.bindings[j][0] != 0)
                values[j] =
                    VPOINT3D_ResizeRefOffsets(&refs, j, values[j], owner.bindings[j][1], nullptr);
        refs.Destroy();

        OBJECT part;
        std::memset(&part, 0, sizeof part);
        // A call whose catalogue or item is not found is skipped without failing the whole: the
        // other constituents are still built.
        if (!InitConstituentFromCall(scene, &part, &call, rank, 1)) continue;
        if (call.extras & kCallOptAltitude) part.altitudeType = owner.altitudeType;
        std::memcpy(part.bindings, owner.bindings, sizeof part.bindings);
        // The link is the owner's order and not its rank; UpdateObjectConstituents compares the
        // same value to tell direct constituents.
        part.parent = owner.order;
        // The index counts records built, not calls read. If the second of three calls is skipped,
        // the others get 0 and 1, or -1 and 0 when the owner has an amount.
        // UpdateObjectConstituents pairs old and new constituents by it, so both must keep the
        // same numbering.
        const int built = objects->count - start;
        part.callIndex = int16_t(owner.amount != 0 ? built - 1 : built);
        if (!objects->AddItem(&part) || (texts && !texts->AddCluster("", 1))) {
            result = -1;
            break;
        }
    }
    calls.Destroy();
    return result < 0 ? -1 : objects->count - start;
}

// ---- refreshing constituents -----------------------------------------------------------

int UpdateObjectConstituents(SCENE* scene, int rank) {
    if (!scene->UseObject(rank)) return 0;
    int ok = 1;
    // Constituents that carry constituents of their own are refreshed in turn; a work list
    // keeps deep nesting read from a file off the call stack.
    std::vector<int> todo{rank};
    LIST fresh;
    fresh.Create(8, int(sizeof(OBJECT)));
    // At most one round more than there are objects, so a damaged nesting cannot keep the loop
    // running.
    for (int steps = scene->GetObjectNb(); !todo.empty() && steps >= 0; --steps) {
        const int top = todo.back();
        todo.pop_back();
        fresh.Clear();
        // The constituents are built anew only to be compared with those in the scene: none is
        // added or removed, and a match gets the new placement. As the build allows asking, a
        // refresh can also put the choice of a catalogue to the user. A failure is remembered
        // while the remaining objects are still refreshed.
        if (BuildObjectConstituents(scene, top, &fresh, nullptr) < 0) {
            ok = 0;
            continue;
        }
        const int32_t order = scene->UseObject(top)->order;
        const int end = RunEnd(scene, top);
        // Ranks 5 and 9 gathered here go onto the work list as 9, 5, so 5 is taken first, and what
        // it adds in turn comes before 9.
        std::vector<int> nested;
        for (int i = top + 1; i < end; ++i) {
            OBJECT* c = scene->UseObject(i);
            // The run also holds constituents of constituents; those are passed over here and
            // dealt with when their own parent is taken from the work list.
            if (c->parent != order) continue;
            const OBJECT* n = nullptr;
            for (int k = 0; k < fresh.count && !n; ++k) {
                const auto* f = static_cast<const OBJECT*>(fresh.UseItem(k));
                if (f->callIndex == c->callIndex) n = f;
            }
            // A constituent no call answers for any more is left as it stands.
            if (!n) continue;
            // The owner has been put in place but its constituent still waits: this alone forces
            // the full update below, even when the placement is the same.
            const bool clearToBePut =
                (c->state & kObjToBePut) && !(scene->UseObject(top)->state & kObjToBePut);
            const bool same = !std::memcmp(&c->size, &n->size, sizeof c->size) &&
                              !std::memcmp(&c->pos, &n->pos, sizeof c->pos) &&
                              !std::memcmp(c->ends, n->ends, sizeof c->ends) &&
                              c->angle == n->angle && c->angleX == n->angleX &&
                              c->angleY == n->angleY;
            if (same && !clearToBePut) {
                // An unchanged constituent is not queued, so the refresh does not go down into
                // what it carries. Only this kind of price unit is priced again without a change
                // of placement.
                if (c->priceUnitKind == kPriceUnitRepriceOnly) UpdateObjectPrice(scene, c, 0);
                continue;
            }
            c->size = n->size;
            c->pos = n->pos;
            std::memcpy(c->ends, n->ends, sizeof c->ends);
            c->angle = n->angle;
            c->angleX = n->angleX;
            c->angleY = n->angleY;
            if (clearToBePut) c->state &= ~kObjToBePut;
            if (c->element != n->element) c->SetElementRank(n->element, 1);
            if (orvex::UpdateObject(scene, i, SCENE::kUpdatePrice) < 0) ok = 0;
            scene->UpdateObjectAbsence(i);
            // The state is read from the scene again after the updates, not through the pointer
            // taken before them.
            if (scene->UseObject(i)->state & kObjHasConstituents) nested.push_back(i);
        }
        // Nearest first, in list order.
        todo.insert(todo.end(), nested.rbegin(), nested.rend());
    }
    fresh.Destroy();
    return ok;
}

} // namespace orvex
