// Changing a generic and carrying the change to the objects that follow it, and on to their
// constituents. The generics before the change are kept in a snapshot scene; every generic that
// differs from its former state passes its change to its objects, and a refusal of the user
// puts that generic back.
#include "engine/model/scene/generic_changes.h"

#include "engine/base/questions.h"
#include "engine/draw/dc.h"
#include "engine/base/msg.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_finishes.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene_estimate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kModelFinishes = 0x0002 | 0x0200;
constexpr uint16_t kBlockFinishes = 0x0040;
// A single one of these bits, 0x0242 taken together, lets an object into the second pass of a
// generic change; without them it is passed over before its catalogue, generic or price is
// touched.
constexpr uint16_t kAnyFinishes = kModelFinishes | kBlockFinishes;
// On a constituent this stops the parent's finishes from being written into it. The move to the
// parent's catalogue still happens, because SpreadFinishesToComponents tests for that first.
constexpr uint16_t kKeepsOwnFinishes = 0x0080;     // component flags
// Read on the object itself when a generic passes its change on, but on the parent when finishes
// go down to constituents: there the parent decides whether its parts change catalogue with it.
constexpr uint16_t kFollowsCatalogChange = 0x0400; // component flags
constexpr uint32_t kCatalogScene = 1u << 28;       // options1: the scene of a catalogue
constexpr int kIdNo = 7;

// Asked after a finish has changed, to tell whether the element must be looked up again; objects
// without these bits keep the element they have.
bool WantsBestElement(const OBJECT* o) {
    return (o->eltFlags & (kObjEltBlockChoice | kObjEltLinkedFinish)) || (o->blockFlags2 & 0x2000);
}

const int16_t* Data(const LSSHORT& l) {
    return static_cast<const int16_t*>(l.UseItems());
}

// A generic's finishes, owning its lists.
struct Finishes : GENERICFINISHES {
    Finishes() {
        for (LSSHORT* l : {&modelOptions, &modelChoices, &blockOptions, &blockChoices}) {
            std::memset(l, 0, sizeof *l);
            l->Create(kLsShortStep, 2);
        }
    }
    ~Finishes() {
        for (LSSHORT* l : {&modelOptions, &modelChoices, &blockOptions, &blockChoices})
            l->Destroy();
    }
    // Copying is ruled out because the destructor destroys the four lists, which must happen once
    // per set of lists.
    Finishes(const Finishes&) = delete;
    Finishes& operator=(const Finishes&) = delete;
    int Read(SCENE* s, int generic) {
        return s->GetGenericFinishes(generic, &model, &modelOptions, &modelChoices, &blockOptions,
                                     &blockChoices);
    }
    // The option lists take no part: two states with the same model and the same choice ranks
    // count as equal, and SpreadGenericChanges then passes over that generic.
    bool operator==(const Finishes& o) const {
        return model == o.model && modelChoices == o.modelChoices && blockChoices == o.blockChoices;
    }
};

// The snapshot scene, destroyed and freed on every path.
struct SnapshotDeleter {
    // The scene's memory comes from calloc in ModifyGenericFinishes, not from new, so Destroy
    // releases the contents first and free gives the block back; delete would not match the
    // allocation.
    void operator()(SCENE* s) const {
        if (!s) return;
        s->Destroy();
        std::free(s);
    }
};
using Snapshot = std::unique_ptr<SCENE, SnapshotDeleter>;

// The text of question 806: the object's name, its sizes and its reference.
std::string ArticleText(const OBJECT* o) {
    // At most 30 of the 31 zeroed bytes are filled, so the text ends in a NUL even when the name
    // field is full. The reference keeps its last byte free in the same way, and snprintf cuts the
    // whole text at 255 characters.
    char name[31] = {};
    std::memcpy(name, o->name, 30);
    char ref[33] = {};
    std::memcpy(ref, o->userRef[0] ? o->userRef : o->baseRef, 32);
    char text[256];
    std::snprintf(text, sizeof text, "%s %s=%d %s=%d %s=%d (%s)", name, orvex::EngineString(265),
                  int(o->size.x), orvex::EngineString(266), int(o->size.y),
                  orvex::EngineString(267), int(o->size.z), ref);
    return text;
}

} // namespace

// The change is made on the text form: the generic's finishes are written as two texts, the
// catalogue changes one line in them, and they are parsed back into lists for
// ModifyGenericFinishes. With modify 0 the generic stays as it is and the caller just gets the
// texts.
int SCENE::ModifyGenericFinishLine(int generic, char* finishTypes, char* finishes, int line,
                                   int finishId, int modify) {
    const char* name = GetGenericCatalogName(generic);
    if (!name) return 0;
    int file = 0;
    const CATALOG* c = LCUCS1(name, &file);
    // Without its catalogue the generic cannot be written: a failure, so that a run of lines
    // stops here.
    if (!c) return 0;
    std::vector<char> types(OBJECT::kConfigTextSize, 0), positions(OBJECT::kConfigTextSize, 0);
    if (!GetGenericFinishesConfig(generic, types.data(), positions.data())) return 0;
    c->ModifyFinishesConfig(types.data(), positions.data(), line, finishId, file,
                            OBJECT::kConfigTextSize);
    // The caller's buffers need room for up to OBJECT::kConfigTextSize bytes. They are filled
    // before the parse, so they hold the new texts even when the parse fails and 0 is returned.
    if (finishTypes) std::memcpy(finishTypes, types.data(), std::strlen(types.data()) + 1);
    if (finishes) std::memcpy(finishes, positions.data(), std::strlen(positions.data()) + 1);
    if (modify) {
        Finishes f;
        if (!c->ParseFinishesConfig(&f.model, &f.modelOptions, &f.modelChoices, &f.blockOptions,
                                    &f.blockChoices, types.data(), positions.data(), file))
            return 0;
        ModifyGenericFinishes(generic, f.model, &f.modelOptions, &f.modelChoices, &f.blockOptions,
                              &f.blockChoices);
    }
    return 1;
}

int SCENE::SetGenericFinishesFromList(int generic, const char* text) {
    if (!text) return 0;
    LSSHORT ids;
    std::memset(&ids, 0, sizeof ids);
    ids.Create(kLsShortStep, 2);
    ids.FromString(text);
    int result = 1;
    for (int i = 0; i < ids.count; ++i) {
        int16_t id = -1;
        ids.GetItem(&id, i, 0);
        result = ModifyGenericFinishLine(generic, nullptr, nullptr, i, id, 1);
        // Lines set before the failing one stay changed; there is no way back to the state before
        // the list.
        if (result == 0) break;
    }
    ids.Destroy();
    return result;
}

int SCENE::ModifyGenericFinishes(int generic, int model, const LSSHORT* modelOptions,
                                 const LSSHORT* modelChoices, const LSSHORT* blockOptions,
                                 const LSSHORT* blockChoices) {
    if (generic < 0 || generic >= UseMember(kMemberGenerics)->count) return 0;
    // The snapshot has to be taken before SetGeneric, since SpreadGenericChanges finds out what
    // changed by comparing the two scenes. Taken later, both sides would be equal and no object
    // would follow.
    Snapshot snapshot(static_cast<SCENE*>(std::calloc(1, sizeof(SCENE))));
    if (!snapshot) return 0;
    if (!snapshot->CreateChildScene(this)) {
        // The failed copy has destroyed itself already.
        std::free(snapshot.release());
        return 0;
    }
    SetGeneric(generic, nullptr, nullptr, model, modelOptions, modelChoices, blockOptions,
               blockChoices, 1);
    // The changed generic stays current, so that the catalogue remembered is its own.
    SpreadGenericChanges(generic, snapshot.get());
    return 1;
}

void SCENE::SpreadGenericChanges(int current, SCENE* snapshot) {
    // Declared outside the loop, so what one generic's pass leaves in it is the starting point for
    // the next generic.
    int decision = 2;
    const int count = UseMember(kMemberGenerics)->count;
    const bool currentValid = current >= 0 && current < count;
    if (!(options1 & kCatalogScene) && currentValid && UseIniPath() &&
        CATALOG_HasFinishesConfig(GetGenericCatalogName(current)))
        WriteCurrentCatalog(
            static_cast<const GENERIC*>(UseMember(kMemberGenerics)->UseItem(current)), UseIniPath(),
            topic);

    // A rewrite never adds, removes or reorders generics, so the counterpart of a generic is
    // the snapshot's generic of the same index.
    const int former = snapshot ? snapshot->UseMember(kMemberGenerics)->count : 0;
    // Without a snapshot former is 0 and nothing is compared, but the current generic and the
    // check of the objects' generics below are still dealt with.
    for (int g = 0; g < count && g < former; ++g) {
        Finishes now, before;
        if (!now.Read(this, g) || !before.Read(snapshot, g) || now == before) continue;
        const std::string name = GetGenericCatalogName(g);
        // A refusal can come only from the first pass, which works on copies and changes no
        // object. Putting the generic back is therefore enough; there are no objects to restore.
        if (ApplyGenericChangeToObjects(name.c_str(), g, &now, name.c_str(), g, &before, &decision,
                                        0) == -1) {
            const auto* rec =
                static_cast<const GENERIC*>(snapshot->UseMember(kMemberGenerics)->UseItem(g));
            SetGeneric(g, rec->name, rec->catalogName, before.model, &before.modelOptions,
                       &before.modelChoices, &before.blockOptions, &before.blockChoices, 1);
        }
    }

    if (currentValid) {
        currentGeneric = current;
        SetDefaultGeneric(current);
    }
    // Every object keeps the generic it names: the objects of a changed generic took it again
    // above, and those of a generic put back stay as they were. One that names no generic of
    // the list loses it, and its heading follows.
    for (int r = GetObjectNb() - 1; r >= 0; --r) {
        const OBJECT* o = UseObject(r);
        // With 3 generics the valid indexes are 0 to 2: an object naming 3 gets -1, while one that
        // already has -1 is passed over.
        if (o && o->generic >= count) SetObjectGeneric(r, -1, 1);
    }
}

// Two passes over the scene: the first finds objects that cannot take the new model and may ask
// the user, the second makes the changes. The result is -1 on a refusal, otherwise the number of
// objects whose finishes changed; constituents reached through their parent are not counted.
int SCENE::ApplyGenericChangeToObjects(const char* newCatalogName, int generic,
                                       const GENERICFINISHES* nf, const char* formerCatalogName,
                                       int keyGeneric, const GENERICFINISHES* ff, int* decision,
                                       int selectionOnly) {
    if (!newCatalogName || !formerCatalogName || !nf || !ff) return 0;
    int localDecision = 2;
    if (!decision) decision = &localDecision;
    // With selectionOnly the object's generic is not looked at: a selected object counts, and so
    // does a constituent whose top object is selected. Otherwise the object must name keyGeneric.
    // In both cases it must belong to the former catalogue.
    auto concerned = [&](int rank) {
        const OBJECT* o = UseObject(rank);
        if (!o || !o->IsInCatalog(formerCatalogName)) return false;
        if (!selectionOnly) return o->generic == keyGeneric;
        if (o->state & kObjSelected) return true;
        if (!(o->state & kObjComponent)) return false;
        const OBJECT* top = UseObject(GetObjectOver(rank, 0));
        return top && (top->state & kObjSelected);
    };

    // First pass: the objects that cannot take the new model, asked about once.
    if (nf->model != -1) {
        std::vector<OBJECT> refused;
        for (int r = 0; r < GetObjectNb(); ++r) {
            if (!concerned(r)) continue;
            const OBJECT* o = UseObject(r);
            if (!HasModelFinishes(o) || o->name[0] == '@' || IsSetAside(o)) continue;
            if ((o->state & kObjComponent) && o->compType > 1) continue;
            AMA1(decision, o->model, ff->model);
            // An object with a model of its own is not asked about here: with former model 3,
            // decision 1 passes over an object of model 5 but still tests one of model 3 or one
            // without a model.
            if (*decision == 1 && o->model >= 0 && o->model != ff->model) continue;
            // The move and the model test are tried on a copy, so the object is untouched if the
            // user refuses.
            OBJECT copy = *o;
            if ((o->compFlags & kFollowsCatalogChange) && !o->IsInCatalog(newCatalogName) &&
                !copy.MoveToCatalog(newCatalogName))
                continue;
            if (copy.IsInModel(nf->model, nullptr, 0)) continue;
            // Like articles raise one question between them. The comparison uses the copies as
            // they are after the move, and an article is remembered even when questions are
            // switched off; the change then goes on without asking.
            bool asked = false;
            for (const OBJECT& earlier : refused)
                if (copy.IsSameArticleAs(&earlier)) asked = true;
            refused.push_back(copy);
            if (asked || !orvex::QuestionsEnabled()) continue;
            if (MSG_YesNo(0, 215, nullptr, 806, ArticleText(o).c_str()) == kIdNo) return -1;
        }
    }

    // Second pass: the changes themselves.
    int changedCount = 0;
    for (int r = 0; r < GetObjectNb(); ++r) {
        if (!concerned(r) || !(UseObject(r)->blockFlags & kAnyFinishes)) continue;
        OBJECT* o = UseObject(r);
        if ((o->compFlags & kFollowsCatalogChange) && !o->IsInCatalog(newCatalogName)) {
            // An object that cannot move to the new catalogue is left as it is: it was left
            // out of the question too, and changing it on its old catalogue would be wrong.
            OBJECT moved = *o;
            if (!moved.MoveToCatalog(newCatalogName)) continue;
            *o = moved;
            // The move has replaced the whole record, so the object is rebuilt before finishes are
            // applied, and it is fetched by rank again afterwards instead of relying on the
            // earlier pointer.
            orvex::TallyObjectChangedAt(this, r);
            SCENE_UseObjectRebuild().UpdateObject(this, r, 0);
            o = UseObject(r);
        }
        int changed = 0;
        if (HasModelFinishes(o) &&
            o->ApplyModelFinishes(nf->model, Data(nf->modelOptions), Data(nf->modelChoices),
                                  nf->modelChoices.count, ff->model, Data(ff->modelOptions),
                                  Data(ff->modelChoices), ff->modelChoices.count, decision, 1)) {
            changed = 1;
            store3D.InvalidateEntries3DDecor(r, 1);
        }
        if (HasBlockFinishes(o) &&
            o->ApplyBlockFinishes(Data(nf->blockOptions), Data(nf->blockChoices),
                                  nf->blockChoices.count, Data(ff->blockOptions),
                                  Data(ff->blockChoices), ff->blockChoices.count, decision, 1))
            changed = 1;
        // Done once both model and block finishes are in place, so that the element is chosen from
        // the final state and not from a half-changed one.
        if (changed && WantsBestElement(o)) o->ResyncOnTheBestElement();
        // Reached by unchanged objects too: they take the generic and a new price even when no
        // finish of theirs moved. What follows the changed test is for the others.
        SetObjectGeneric(r, generic, 1);
        o = UseObject(r);
        SCENE_UseEstimateServices().UpdateObjectPrice(this, o, nf->model != ff->model);
        if (!changed) continue;
        ++changedCount;
        SCENE_UseObjectRebuild().UpdateObjectColors(this, r, 1);
        InvalidateObject(r);
        // Skipping the constituents keeps them from being changed a second time as objects of the
        // generic. For an object at rank 4 with 3 constituents r becomes 7 and the loop goes on at
        // 8. An unchanged object does not skip, so its constituents are examined one by one.
        if (UseObject(r)->state & kObjHasConstituents) SpreadFinishesToComponents(r);
        // Its constituents, the run right after it, have their finishes now.
        r += CountObjectComponents(r, 1, 1);
    }
    return changedCount;
}

int SCENE::SpreadFinishesToComponents(int rank) {
    const OBJECT* p = UseObject(rank);
    if (!p) return 0;
    // Held by value because the loop rebuilds and re-prices objects of the same scene; what is
    // spread stays the parent's state at the start.
    const OBJECT parent = *p;
    const std::string parentCatalog = CatalogNameOf(&parent);
    Finishes f;
    parent.GetFinishes(&f.model, &f.modelOptions, &f.modelChoices, &f.blockOptions,
                       &f.blockChoices);
    LSLONG list;
    std::memset(&list, 0, sizeof list);
    list.Create(kLsLongStep, 4);
    GetObjectComponentList(rank, &list, 1, 1, 0);
    int changedMark = 0;
    for (int i = 0; i < list.count; ++i) {
        int32_t cr = -1;
        list.GetItem(&cr, i, 0);
        OBJECT* co = UseObject(cr);
        if (!co) continue;
        if ((parent.compFlags & kFollowsCatalogChange) && !co->IsInCatalog(parentCatalog.c_str()) &&
            co->MoveToCatalog(parentCatalog.c_str())) {
            InitObjectGenericAndFinishes(co, kInitCheck | kInitLastResort);
            SCENE_UseObjectRebuild().UpdateObject(this, cr, 0);
            co = UseObject(cr);
            if (!co) continue;
        }
        // A constituent that is priced but has no finishes gets past this test, since its generic
        // and price may still have to follow the parent.
        if (!(co->blockFlags & (kAnyFinishes | kObjBlockPriced)) ||
            (co->compFlags & kKeepsOwnFinishes))
            continue;
        // Started afresh for each constituent, so one cannot influence the next. No former state
        // is given either: -1 and null lists stand in its place.
        int decision = 0, changed = 0;
        if (HasModelFinishes(co) && HasModelFinishes(&parent) &&
            co->ApplyModelFinishes(f.model, Data(f.modelOptions), Data(f.modelChoices),
                                   f.modelChoices.count, -1, nullptr, nullptr, 0, &decision, 0)) {
            changed = 1;
            store3D.InvalidateEntries3DDecor(cr, 1);
        }
        if (HasBlockFinishes(co) && HasBlockFinishes(&parent) &&
            co->ApplyBlockFinishes(Data(f.blockOptions), Data(f.blockChoices), f.blockChoices.count,
                                   nullptr, nullptr, 0, &decision, 0))
            changed = 1;
        if (changed) {
            if (WantsBestElement(co)) co->ResyncOnTheBestElement();
            changedMark = 1;
        }
        // A generic belongs to one catalogue, so a constituent of another catalogue keeps its own
        // generic even if it took finishes from the parent.
        if (co->IsInCatalog(parentCatalog.c_str())) {
            SetObjectGeneric(cr, parent.generic, 1);
            co = UseObject(cr);
        }
        SCENE_UseEstimateServices().UpdateObjectPrice(this, co, 0);
        if (changedMark) {
            UpdateObjectAbsence(cr);
            SCENE_UseObjectRebuild().UpdateObjectColors(this, cr, 1);
            InvalidateObject(cr);
        }
    }
    list.Destroy();
    return changedMark;
}
