// Giving an object its generic and finishes: the generic of its catalogue is found or made,
// every missing finish line is filled from the generic, a like object of the scene, the
// line's default or the first possible choice, and the object's finishes flow back into the
// generic's unset lines. A constituent may take its parent's finishes instead.
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object_finishes.h"
#include "engine/model/scene/like_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kModelFinishes = 0x0002 | 0x0200;
constexpr uint16_t kBlockFinishes = 0x0040;
constexpr uint16_t kAnyFinishes = kModelFinishes | kBlockFinishes;
// On a constituent this makes TakeParentFinishes return without looking at an ancestor.
constexpr uint16_t kKeepsOwnFinishes = 0x0080;     // component flags
// Without this bit GetFinishesSourceObject answers with the object itself.
constexpr uint32_t kFinishesFromAncestor = 0x4000; // second flag word

// Finish-type modes (OPTION flags bits 0x02 and 0x08).
constexpr uint8_t kModeMask = 0x0a;
// The line takes its default before the generic or a like object is consulted; those sources come
// in only when there is no default.
constexpr uint8_t kModeAutomatic = 0x08;
// The default is used after the generic and the like objects have given nothing, and the line then
// counts as properly filled.
constexpr uint8_t kModeDefaultAllowed = 0x02;
// Both bits together. Under kInitCheck the default is used as above, but
// InitObjectGenericAndFinishes returns 1 to report it.
constexpr uint8_t kModeFallback = 0x0a;
// Under kInitCheck such a line takes a choice from the generic or stays unset and missing; like
// objects, defaults and the last resort are not tried.
constexpr uint8_t kModeMustChoose = 0x00;

// Bits outside the mask are dropped: flags 0x2b give 0x0a, the fallback mode. A finish type that
// cannot be read counts as one that must be chosen, with kind 0, so no default is taken on its
// behalf.
uint8_t ModeOf(const OBJECT* o, int finishType, bool modelSide, uint8_t* kind = nullptr) {
    OPTION opt;
    std::memset(&opt, 0, sizeof opt);
    const int ok =
        modelSide ? o->GetModelOption(&opt, finishType) : o->GetBlockOption(&opt, finishType);
    if (kind) *kind = ok ? opt.kind : 0;
    return ok ? uint8_t(opt.flags & kModeMask) : kModeMustChoose;
}

// The answers a search through the scene for a like object has had: whether an object's
// catalogue is the one asked for, by its catalogue field, and whether the object being set up
// takes a model. A scene holds few of either; past a few dozen the questions are asked again.
class LikeObjectAnswers {
  public:
    // The name is not part of the key, nor is the object in InModel, so one instance serves one
    // object and one catalogue name. Used for a second object it would return the first one's
    // answers.
    bool InCatalog(const OBJECT* other, const char* name) {
        for (const auto& [field, in] : catalogs_)
            if (std::memcmp(field.data(), other->catalog, field.size()) == 0) return in;
        const bool in = other->IsInCatalog(name) != 0;
        // Beyond 32 entries the answer is still right, just not remembered; the limit keeps the
        // linear search short.
        if (catalogs_.size() < kMost) {
            std::array<char, sizeof other->catalog> field{};
            std::memcpy(field.data(), other->catalog, field.size());
            catalogs_.emplace_back(field, in);
        }
        return in;
    }
    bool InModel(const OBJECT* o, int16_t model) {
        for (const auto& [m, in] : models_)
            if (m == model) return in;
        const bool in = o->IsInModel(model, nullptr, 0) != 0;
        if (models_.size() < kMost) models_.emplace_back(model, in);
        return in;
    }

  private:
    static constexpr size_t kMost = 32;
    // The 16 must equal the size of OBJECT's catalog field: InCatalog builds its key with that
    // size, and a different one would not compile.
    std::vector<std::pair<std::array<char, 16>, bool>> catalogs_;
    std::vector<std::pair<int16_t, bool>> models_;
};

} // namespace

// Without kInitCheck this only looks up and fills: no generic is created or fed, and nothing is
// reported missing. With it the result is 1 when a model or line had no regular source or a
// fallback default was used. An object without finishes gets its generic and height, then 0.
int SCENE::InitObjectGenericAndFinishes(OBJECT* o, uint16_t flags) {
    if (!o) return 0;
    const bool check = (flags & kInitCheck) != 0;
    const bool lastResort = (flags & kInitLastResort) != 0;
    const std::string catalogName = CatalogNameOf(o);

    // 1-3. The generic of the object's catalogue, made when the catalogue can carry one.
    int g = FindGenericForCatalog(catalogName.c_str(), o->model);
    if (check && g == -1 && CATALOG_HasFinishesConfig(catalogName.c_str())) {
        // The wanted position is held to the end of the list: an object naming generic 5 in a
        // scene of 3 has it inserted at 3. If the insertion fails, g stays -1 and the object ends
        // up without a generic.
        if ((flags & kInitInsertAtOwn) && o->generic >= 0) {
            const int at = o->generic <= UseMember(kMemberGenerics)->count
                               ? o->generic
                               : UseMember(kMemberGenerics)->count;
            if (InsertGeneric(at, "", catalogName.c_str(), -1, nullptr, nullptr, nullptr, nullptr))
                g = at;
        } else {
            g = AppendGeneric(catalogName.c_str());
        }
    }
    if (check && g != -1) {
        SetDefaultGeneric(g);
        currentGeneric = g;
    }
    // Written in every case, so an object whose catalogue has no generic loses the index it had.
    o->generic = int16_t(g);

    // 4. A refreshed generic, and the height it gives.
    if (g != -1) {
        // The refresh comes before the record is read, so that the height is the one that goes
        // with the reloaded catalogue.
        RefreshGenericIfReloaded(g);
        const auto* rec = static_cast<const GENERIC*>(UseMember(kMemberGenerics)->UseItem(g));
        if (rec && (rec->flags & kGenericHeightFromBlock) && o->FollowsGenericHeight())
            o->SetGenericHeight(rec->height);
    }

    // 5. Nothing more for an object without finishes.
    if (!(o->blockFlags & kAnyFinishes)) return 0;

    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
    bool missing = false, fallback = false;
    // Without its catalogue no line can be looked up: with check they all count as missing.
    if (!c && check) missing = true;

    // 6. The model.
    if (HasModelFinishes(o)) {
        // A model the object can no longer take is dropped first; it then passes through the same
        // sources as an object without a model: the generic, a like object, the last resort.
        if (check && o->model >= 0 && !o->IsInModel(o->model, nullptr, 0)) o->SetModel(-1);
        if (o->model < 0 && g != -1) {
            const auto* rec = static_cast<const GENERIC*>(UseMember(kMemberGenerics)->UseItem(g));
            if (rec && rec->model >= 0 && (!check || o->IsInModel(rec->model, nullptr, 0)))
                o->SetModel(rec->model);
        }
        // Read in place, each catalogue name and model asked about once: the search may pass
        // over every object.
        const orvex::ObjectArray objects(this);
        LikeObjectAnswers answers;
        // The plain field tests come first, so the catalogue and model questions are put only for
        // objects that have a model.
        auto takes = [&](const OBJECT* other) {
            return other && other != o && other->model >= 0 &&
                   answers.InCatalog(other, catalogName.c_str()) && answers.InModel(o, other->model);
        };
        // The last object of the scene it can take the model of; only objects with a model can
        // be it, and those the index holds by model.
        const auto* holders = o->model < 0 ? orvex::ModelHolders(this) : nullptr;
        if (holders) {
            int found = -1;
            // The aim is the highest rank over all models, which is what the backward scan below
            // would find. If model 2 is held by ranks 3 and 9 and model 4 by 5 and 7, rank 9 is
            // found first and model 4 is passed over, as 7 is below 9. If 9 does not qualify, 3 is
            // tried, then 7. An entry counts only if the object still has that model.
            for (const auto& [model, ranks] : *holders) {
                if (ranks.empty() || ranks.back() <= found || !answers.InModel(o, model)) continue;
                for (auto it = ranks.end(); it != ranks.begin() && *(it - 1) > found;) {
                    --it;
                    const OBJECT* other = objects[*it];
                    if (other && other->model == model && takes(other)) {
                        found = *it;
                        break;
                    }
                }
            }
            if (found >= 0) o->SetModel(objects[found]->model);
        } else {
            for (int r = GetObjectNb() - 1; o->model < 0 && r >= 0; --r)
                if (takes(objects[r])) o->SetModel(objects[r]->model);
        }
        if (o->model < 0) {
            // The first model that fits is taken, or model 0 when none does. Under kInitCheck the
            // model still counts as missing, so a guessed model is reported and does not flow into
            // the generic at step 10.
            if (lastResort) {
                const LIST* models = c ? c->UseList(kCatListModels) : nullptr;
                const int n = models ? models->count : 0;
                for (int m = 0; m < n && o->model < 0; ++m)
                    if (o->IsInModel(m, nullptr, 0)) o->SetModel(m);
                if (o->model < 0 && n > 0) o->SetModel(0);
            }
            if (check) missing = true;
        }
    }

    // 7. Model lines, the list growing as sub-finish-types come in.
    if (HasModelFinishes(o) && o->model >= 0 && c) {
        OwnedShorts options, choices;
        o->GetModelOptions(&options.l);
        choices.l.SetItems(o->modelChoices, options.l.count < kObjectChoiceCount
                                                ? options.l.count
                                                : kObjectChoiceCount);
        const unsigned usable = o->GetPartsFlags();
        for (int line = 0; line < options.l.count; ++line) {
            const int type = options.At(line);
            int d = choices.At(line);
            if (d == -1) {
                const uint8_t mode = ModeOf(o, type, true);
                int def = o->GetDefaultChoice(type, 1);
                // A default that does not fit the object is treated as no default, so no mode
                // below can bring it in.
                if (check && def != -1) {
                    const int16_t one = int16_t(def);
                    if (!o->IsInModel(-1, &one, 1)) def = -1;
                }
                if (mode == kModeAutomatic) {
                    d = def;
                } else {
                    if (g != -1) d = GetGenericModelChoice(g, check ? o : nullptr, type);
                    // A line that must be chosen takes what the user chose for the scene (the
                    // generic's choice); only when there is none is it left unset and missing.
                    if (mode == kModeMustChoose && check && d == -1) {
                        missing = true;
                        continue;
                    }
                }
                if (d == -1) {
                    const int e = GetLikeObjectModelChoice(o, type);
                    const int16_t one = int16_t(e);
                    if (!check || (e != -1 && o->IsInModel(-1, &one, 1))) d = e;
                }
                if (d == -1) {
                    // A fallback default of 3 sets the line to 3 and makes the function return 1,
                    // yet missing stays false, so the finishes may still flow into the generic.
                    if (!check) {
                        d = def;
                    } else if (mode == kModeFallback) {
                        fallback = true;
                        d = def;
                    } else if (mode == kModeDefaultAllowed) {
                        d = def;
                    }
                }
                if (d == -1) {
                    // A choice found here fills the line, but under kInitCheck it is still
                    // reported as missing, which keeps it out of the generic.
                    if (lastResort) d = o->GetFirstPossibleChoice(type, line, 1);
                    if (check) missing = true;
                }
            }
            // Lines that already had a choice come through here as well, because setting a choice
            // is what brings in the sub-finish-types that belong to it. The loop reads the count
            // anew each time and so reaches the added lines.
            if (d != -1) c->SetModelFinishChoice(line, d, &options.l, &choices.l, usable, file);
        }
        o->SetModelChoices(&choices.l);
    }

    // 8. Block lines.
    if (HasBlockFinishes(o) && c) {
        OwnedShorts options, choices;
        o->GetBlockOptions(&options.l);
        choices.l.SetItems(o->blockChoices, options.l.count < kObjectChoiceCount
                                                ? options.l.count
                                                : kObjectChoiceCount);
        for (int line = 0; line < options.l.count; ++line) {
            const int type = options.At(line);
            int d = choices.At(line);
            if (d == -1) {
                uint8_t kind = 0;
                const uint8_t mode = ModeOf(o, type, false, &kind);
                const int def = o->GetDefaultChoice(type, 0);
                if (mode == kModeAutomatic) {
                    d = def;
                } else {
                    // A block line is looked up by its kind and its position as well as by finish
                    // type, so the generic can answer from more than an exact match of the type.
                    if (g != -1)
                        d = GetGenericBlockChoice(g, check ? o : nullptr, type, char(kind),
                                                  short(line));
                    if (mode == kModeMustChoose && check && d == -1) {
                        missing = true;
                        continue;
                    }
                }
                if (d == -1) d = GetLikeObjectBlockChoice(o, type, line);
                if (d == -1) {
                    // Without kInitCheck a fallback line does not take its default here, unlike a
                    // model line; it goes on to the last resort if that was asked for.
                    if (check && mode == kModeFallback) {
                        fallback = true;
                        d = def;
                    } else if (mode == kModeDefaultAllowed) {
                        d = def;
                    }
                }
                if (d == -1) {
                    if (lastResort) d = o->GetFirstPossibleChoice(type, line, 0);
                    if (check) missing = true;
                }
            }
            if (d != -1) c->SetBlockFinishChoice(line, d, &options.l, &choices.l, file);
        }
        o->SetBlockChoices(&choices.l);
    }

    // 9. The element that suits the finishes.
    o->ResyncOnTheBestElement();

    // 10. The object's complete finishes flow back into the generic.
    if (check && g != -1 && !missing) {
        int16_t model = -1;
        OwnedShorts mo, mc, bo, bc;
        o->GetFinishes(&model, &mo.l, &mc.l, &bo.l, &bc.l);
        // With kInitOverride the object's finishes replace those of the generic; otherwise -1
        // restricts the transfer to lines the generic has not set. Neither value compares with a
        // former model, so none is passed.
        int decision = (flags & kInitOverride) ? 0 : -1;
        ApplyFinishesToGeneric(g, model, mo.Data(), mc.Data(), mc.l.count, bo.Data(), bc.Data(),
                               bc.l.count, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, &decision);
    }
    return missing || fallback ? 1 : 0;
}

// The generic's lists are read out, changed through the catalogue and written back in one
// SetGeneric, which is left out when nothing changed. A null decision works like -1, filling unset
// lines. The result is 1 when the generic was changed.
int SCENE::ApplyFinishesToGeneric(int generic, short model, const short* modelTypes,
                                  const short* modelChoices, int modelCount,
                                  const short* blockTypes, const short* blockChoices,
                                  int blockCount, short formerModel, const short* formerModelTypes,
                                  const short* formerModelChoices, int formerModelCount,
                                  const short* formerBlockTypes, const short* formerBlockChoices,
                                  int formerBlockCount, int* decision) {
    const char* name = GetGenericCatalogName(generic);
    if (!name) return 0;
    int file = 0;
    const CATALOG* c = LCUCS1(name, &file);
    if (!c) return 0;
    int16_t gm = -1;
    OwnedShorts mo, mc, bo, bc;
    if (!GetGenericFinishes(generic, &gm, &mo.l, &mc.l, &bo.l, &bc.l)) return 0;

    int local = decision ? *decision : -1;
    bool modelChanged = false;
    // Take a generic of model 4 and an incoming model 6. Decision 0 switches to 6, decision 1 does
    // so if the former model was 4, and -1 keeps 4, as it accepts a model only where there was
    // none.
    if (model != -1 && model != gm &&
        (local == 0 || (local == 1 && formerModel == gm) || (local == -1 && gm == -1))) {
        gm = model;
        mo.l.Clear();
        mc.l.Clear();
        // Choice ranks of the old model mean nothing for the new one, so the lines are read again
        // and start unset; in fill-only mode they are then open to every incoming pair.
        c->ReadUsableModelOptions(gm, nullptr, 0, &mo.l, 0, file);
        const int16_t unset = -1;
        mc.l.SetNb(mo.l.count, &unset);
        modelChanged = true;
    }
    // Filling only the unset lines: the pairs whose line already has a choice are left out
    // (block lines match by finish type or by a shared kind), and the rest replace.
    const bool fillOnly = local == -1;
    // Declared outside the block because the argument pointers are redirected into them and still
    // used by the two apply calls further down.
    std::vector<int16_t> mt, mch, bt, bch;
    if (fillOnly) {
        auto kindOf = [&](int type) {
            OPTION opt;
            const LIST* l = c->UseList(kCatListBlockFinishTypes);
            return l && type >= 0 && type < l->count && l->GetItem(&opt, type, file) ? opt.kind
                                                                                     : uint8_t(0);
        };
        for (int p = 0; modelTypes && modelChoices && p < modelCount; ++p) {
            // If the generic's line of type 5 holds choice 2, an incoming pair of type 5 and
            // choice 7 is dropped; if the line is at -1, the pair is kept.
            bool set = false;
            for (int line = 0; line < mo.l.count && !set; ++line)
                set = mo.At(line) == modelTypes[p] && mc.At(line) != -1;
            if (set) continue;
            mt.push_back(modelTypes[p]);
            mch.push_back(modelChoices[p]);
        }
        for (int p = 0; blockTypes && blockChoices && p < blockCount; ++p) {
            const uint8_t kind = kindOf(blockTypes[p]);
            bool set = false;
            // Kind 0 stands for no kind or an unreadable type and matches nothing, otherwise
            // unrelated types would block one another.
            for (int line = 0; line < bo.l.count && !set; ++line)
                set = bc.At(line) != -1 &&
                      (bo.At(line) == blockTypes[p] || (kind && kindOf(bo.At(line)) == kind));
            if (set) continue;
            bt.push_back(blockTypes[p]);
            bch.push_back(blockChoices[p]);
        }
        modelTypes = mt.data();
        modelChoices = mch.data();
        modelCount = int(mt.size());
        blockTypes = bt.data();
        blockChoices = bch.data();
        blockCount = int(bt.size());
        formerModelCount = formerBlockCount = 0;
    }
    // The remaining pairs may be applied with decision 0 because those that would overwrite a
    // choice are gone. The local variable keeps this 0 from reaching the caller's decision.
    int replace = 0;
    int* d = fillOnly ? &replace : (decision ? decision : &replace);
    if (modelCount > 0 &&
        c->ApplyModelFinishChoices(modelTypes, modelChoices, modelCount, formerModelTypes,
                                   formerModelChoices, formerModelCount, d, &mo.l, &mc.l, 0, file))
        modelChanged = true;
    const bool blockChanged =
        blockCount > 0 && c->ApplyBlockFinishChoices(blockTypes, blockChoices, blockCount,
                                                     formerBlockTypes, formerBlockChoices,
                                                     formerBlockCount, d, &bo.l, &bc.l, file) != 0;
    if (modelChanged || blockChanged)
        SetGeneric(generic, nullptr, nullptr, gm, &mo.l, &mc.l, &bo.l, &bc.l, 1);
    return blockChanged ? 1 : modelChanged ? 1 : 0;
}

// The scene is searched from its last object back, among objects of the same catalogue and model,
// and the first usable choice wins. The result is -1 when there is none.
int SCENE::GetLikeObjectModelChoice(const OBJECT* o, int finishType) {
    if (!o || !HasModelFinishes(o)) return -1;
    const std::string catalogName = CatalogNameOf(o);
    for (int r = GetObjectNb() - 1; r >= 0; --r) {
        const OBJECT* other = UseObject(r);
        if (!other || other == o) continue;
        if (other->state & (0x4000u | 0x20000u | 0x80000u | 0x100000u | 0x4000000u)) continue;
        if (!HasModelFinishes(other) || !other->IsInCatalog(catalogName.c_str()) ||
            other->model != o->model)
            continue;
        OwnedShorts options;
        other->GetModelOptions(&options.l);
        for (int line = 0; line < options.l.count && line < kObjectChoiceCount; ++line) {
            if (options.At(line) != finishType) continue;
            const int16_t choice = other->modelChoices[line];
            // The choice must fit the object, unless the object has no possible choice of this
            // type at all; then the other object's choice is taken as it is.
            if (choice != -1 &&
                (o->IsInModel(-1, &choice, 1) || !o->HasPossibleModelChoice(finishType)))
                return choice;
            // One line per object is considered: if its choice is unset or does not fit, the
            // search moves on to the next object.
            break;
        }
    }
    return -1;
}

int SCENE::GetLikeObjectBlockChoice(const OBJECT* o, int finishType, int line) {
    if (!o) return -1;
    const std::string catalogName = CatalogNameOf(o);
    for (int r = GetObjectNb() - 1; r >= 0; --r) {
        const OBJECT* other = UseObject(r);
        if (!other || other == o || IsSetAside(other)) continue;
        if (!HasBlockFinishes(other) || !other->IsInCatalog(catalogName.c_str())) continue;
        OwnedShorts options;
        other->GetBlockOptions(&options.l);
        for (int i = 0; i < options.l.count && i < kObjectChoiceCount; ++i) {
            if (options.At(i) != finishType) continue;
            const int16_t choice = other->blockChoices[i];
            if (choice != -1 && (line != 0 || o->IsBlockChoicePossible(choice) ||
                                 !o->HasPossibleBlockChoice(finishType)))
                return choice;
            break;
        }
    }
    return -1;
}

// The chain is climbed by order number, not by rank, from the given parent or the object's own.
// Each ancestor of the same catalogue is applied in turn, up to and including the first that is
// not itself a constituent. An ancestor of another catalogue ends the climb, and what was taken
// until then stays.
int SCENE::TakeParentFinishes(OBJECT* o, int parentOrder) {
    if (!o) return 0;
    int result = 0;
    int32_t order = parentOrder == -1 ? o->parent : parentOrder;
    // Each ancestor once: a damaged chain of parents that loops ends here.
    for (int steps = 0; steps <= GetObjectNb(); ++steps) {
        if (!(o->state & kObjComponent) || !(o->blockFlags & kAnyFinishes) ||
            (o->compFlags & kKeepsOwnFinishes))
            return result;
        const OBJECT* p = UseObjectFromOrder(order);
        if (!p || p == o || !p->IsInCatalog(CatalogNameOf(o).c_str())) return result;
        // Set again for each ancestor, so that the outcome of one does not steer the next.
        int decision = 1;
        int changed = 0;
        int16_t model = -1;
        OwnedShorts mo, mc, bo, bc;
        p->GetFinishes(&model, &mo.l, &mc.l, &bo.l, &bc.l);
        if (HasModelFinishes(o) && HasModelFinishes(p) &&
            o->ApplyModelFinishes(model, mo.Data(), mc.Data(), mc.l.count, -1, nullptr, nullptr, 0,
                                  &decision, 0))
            changed = 1;
        if (HasBlockFinishes(o) && HasBlockFinishes(p) &&
            o->ApplyBlockFinishes(bo.Data(), bc.Data(), bc.l.count, nullptr, nullptr, 0, &decision,
                                  0))
            changed = 1;
        if (changed) {
            if ((o->eltFlags & (kObjEltBlockChoice | kObjEltLinkedFinish)) ||
                (o->blockFlags2 & 0x2000))
                o->ResyncOnTheBestElement();
            result = 1;
        }
        if (!(p->state & kObjComponent)) return result;
        order = p->parent;
    }
    return result;
}

// The parent's finishes go in first, so that the general filling afterwards deals just with what
// they left unset. The return value is 1 whatever happened and says nothing about missing lines.
int SCENE::InitObjectFinishesFromParent(OBJECT* o) {
    if (!o) return 1;
    const int changed = TakeParentFinishes(o, -1);
    bool unpriced = false;
    if (changed && (o->blockFlags & kObjBlockPriced)) {
        // The prices are worked out on a copy, so the trial leaves no price in the object. A
        // result of -1 means the filling is left out and the object keeps exactly what the parent
        // gave.
        OBJECT copy = *o;
        SCENE_UseEstimateServices().CalcObjectCatalogPrices(this, &copy, 0, nullptr, nullptr);
        unpriced = copy.price == -1;
    }
    if (!unpriced) InitObjectGenericAndFinishes(o, kInitCheck);
    return 1;
}

// Climbs the ancestors while they stay in the object's catalogue and returns the highest one that
// carries the object's model and choices. An ancestor that does not match is stepped over and does
// not end the climb; without a match the object's own rank is returned.
int SCENE::GetFinishesSourceObject(int rank) {
    const OBJECT* o = UseObject(rank);
    if (!o || !(o->flags2 & kFinishesFromAncestor)) return rank;
    const std::string catalogName = CatalogNameOf(o);
    // Order and unset entries do not matter: wanted 4, -1, 2 is included in 2, 4, 7. A wanted list
    // with nothing set is included in anything.
    auto includes = [](const int16_t* have, const int16_t* wanted) {
        for (int i = 0; i < kObjectChoiceCount; ++i) {
            if (wanted[i] == -1) continue;
            bool found = false;
            for (int j = 0; j < kObjectChoiceCount && !found; ++j)
                found = have[j] == wanted[i];
            if (!found) return false;
        }
        return true;
    };
    int16_t ownModel[kObjectChoiceCount], ownBlock[kObjectChoiceCount];
    std::memcpy(ownModel, o->modelChoices, sizeof ownModel);
    std::memcpy(ownBlock, o->blockChoices, sizeof ownBlock);
    const int16_t model = o->model;
    int best = rank;
    int r = rank;
    // Bounded by the number of objects, so a chain of parents that loops comes to an end.
    for (int steps = 0; steps < GetObjectNb(); ++steps) {
        const OBJECT* p = UseObjectParent(r);
        if (!p || !p->IsInCatalog(catalogName.c_str())) break;
        const int pr = GetObjectRankFromOrder(p->order);
        if (pr < 0 || pr == r) break;
        int16_t pModel[kObjectChoiceCount], pBlock[kObjectChoiceCount];
        std::memcpy(pModel, p->modelChoices, sizeof pModel);
        std::memcpy(pBlock, p->blockChoices, sizeof pBlock);
        if ((model == -1 || p->model == model) && includes(pModel, ownModel) &&
            includes(pBlock, ownBlock))
            best = pr;
        r = pr;
    }
    return best;
}

// The generic's finishes go into the caller's lists and the object is only consulted for what it
// can take. A generic of another catalogue gives 0; the result is 1 even when no line changed.
int SCENE::ApplyGenericToFinishLists(int generic, short* model, LSSHORT* modelOptions,
                                     LSSHORT* modelChoices, LSSHORT* blockOptions,
                                     LSSHORT* blockChoices, const OBJECT* o) {
    if (!o || generic < 0 || generic >= UseMember(kMemberGenerics)->count) return 0;
    RefreshGenericIfReloaded(generic);
    const char* name = GetGenericCatalogName(generic);
    if (!name || CatalogNameOf(o) != name) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
    if (!c) return 0;
    const auto* rec = static_cast<const GENERIC*>(UseMember(kMemberGenerics)->UseItem(generic));
    const int gm = rec->model;
    const unsigned usable = o->GetPartsFlags();
    if (HasModelFinishes(o) && model && modelOptions && modelChoices) {
        // The lists are rebuilt for the generic's model, with every line unset, before choices are
        // filled in; old choices would otherwise sit on lines of another model.
        if (gm >= 0 && gm != *model && o->IsInModel(gm, nullptr, 0)) {
            *model = short(gm);
            modelOptions->Clear();
            modelChoices->Clear();
            c->ReadUsableModelOptions(gm, nullptr, 0, modelOptions, usable, file);
            const int16_t unset = -1;
            modelChoices->SetNb(modelOptions->count, &unset);
        }
        // If the object could not take the generic's model, the two still differ here and the
        // model lines are left alone, since the generic's choices belong to its own model.
        if (gm == *model) {
            for (int line = 0; line < modelOptions->count; ++line) {
                int16_t type = -1;
                modelOptions->GetItem(&type, line, 0);
                const int d = GetGenericModelChoice(generic, o, type);
                if (d != -1)
                    c->SetModelFinishChoice(line, d, modelOptions, modelChoices, usable, file);
            }
        }
    }
    if (HasBlockFinishes(o) && blockOptions && blockChoices) {
        for (int line = 0; line < blockOptions->count; ++line) {
            int16_t type = -1;
            blockOptions->GetItem(&type, line, 0);
            uint8_t kind = 0;
            ModeOf(o, type, false, &kind);
            // A set line is overwritten when the generic has a choice for it; at -1 the line keeps
            // what it had.
            const int d = GetGenericBlockChoice(generic, o, type, char(kind), short(line));
            if (d != -1) c->SetBlockFinishChoice(line, d, blockOptions, blockChoices, file);
        }
    }
    return 1;
}
