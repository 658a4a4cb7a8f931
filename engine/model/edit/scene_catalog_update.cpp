// Loading a scene against the catalogues installed now, and moving objects to the catalogue
// that succeeds theirs.
//
// A scene file names each article only by catalogue, reference and the ranks resolved when it
// was placed. On loading, every object is checked again against its catalogue, the user
// deciding what becomes of objects whose catalogue or article is gone; objects of one article
// are checked once. A move to another catalogue is always tried first on a throw-away copy of
// the object, so that a move that would change the object is recorded, never made.
#include "engine/base/file.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/msg.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/edit/clipboard.h"
#include "engine/model/edit/object_constituents.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/scene_catalog_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/tables/currency_rate.h"
#include "platform/kernel/heap.h"
#include "platform/user/window.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// State word.
constexpr uint32_t kWork = 0x4;
constexpr uint32_t kDeleted = 0x20000;
constexpr uint32_t kCatalogued = 0x40;
constexpr uint32_t kConstituent = 0x80;
constexpr uint32_t kJoinsEnds = 0x400;
constexpr uint32_t kAbsentByChoiceOrParent = 0x180000;
// Second flag word.
constexpr uint32_t kOutOfEstimate = 0x2;
constexpr uint32_t kMovedToSuccessor = 0x40000;
constexpr uint32_t kSuccessorChanges = 0x80000;
constexpr uint32_t kSuccessorLacks = 0x100000;
// Third flag word.
constexpr uint32_t kFlag3Cleared = 0x2000;
// Block flags.
constexpr uint16_t kPriced = 0x0100;
constexpr uint16_t kOwnQuantity = 0x0800;
constexpr uint16_t kFinishParts = 0x0242;
// Flags of InitObjectGenericAndFinishes for a moved object: check, last resort, own index.
constexpr uint16_t kMovedInitFlags = 0x13;

// Resource strings.
constexpr int kCheckingText = 357;
constexpr int kInactiveText = 383;
constexpr int kAttention = 215;
constexpr int kArticleMissing = 809;
constexpr int kCatalogMissing = 810;
constexpr int kDataNotRight = 210;

// Byte 63 of a catalogue-list record: not to be reported as missing. A catalogue so marked is
// left out of the inactive-catalogue warning too.
constexpr uint8_t kListNotReported = 0x04;

std::string CatalogName(const OBJECT* o) {
    char name[kObjectCatalogNameSize + 1];
    o->GetCatalogName(name);
    return name;
}

std::string ResourceText(int id) {
    char text[512] = {};
    orvex::LoadResourceString(0, id, text, sizeof text);
    return text;
}

// An object of no kind the engine knows: a damaged record, kept as read (drawn nowhere).
bool OfNoKnownKind(const OBJECT* o) {
    return o->kind > kObjectKindEnhancedMetafile;
}

// Whether an object names drawings of a catalogue that cannot be had (its name empty or no
// catalogue name, or the file gone) after the objects were checked: a damaged record (a
// missing catalogue's objects were left without drawings), drawn nowhere. Each catalogue is
// looked for once.
bool DrawnFromNoCatalogue(const OBJECT* o, std::map<std::string, bool>* found) {
    if (o->drawing2D < 0 && o->drawing3D < 0) return false;
    const std::string catalog = CatalogName(o);
    const auto known = found->find(catalog);
    if (known != found->end()) return !known->second;
    const bool there = !catalog.empty() &&
                       CATALOG_IsPlainFileName(catalog.c_str(), kObjectCatalogNameSize + 1) &&
                       CATALOGSPOOL_CatalogExists(catalog.c_str());
    found->emplace(catalog, there);
    return !there;
}

// Orders and ids name one object each, whatever lookup finds them: an object whose order or id
// another one holds (a damaged file) takes a free one, so that no edit, undo or link meant for
// the other reaches it. Whether any was mended.
//
// Orders are the list's ranks, each held once. A saved scene's orders are its ranks, so of two
// holders of one order the one at that rank keeps it (the other is the damaged one, whichever
// comes first), else the first; an order outside the list (that the next object added would
// take as well) is given up too, and the links that named it follow it. The others keep
// theirs, and those left take their own rank when it is free, else the lowest free order.
bool MendSharedOrders(SCENE* s) {
    const int n = s->GetObjectNb();
    const orvex::ObjectArray objects(s);
    std::vector<char> orderTaken(size_t(n), 0), keeps(size_t(n), 0);
    for (int r = 0; r < n; ++r)
        if (objects[r]->order == r) orderTaken[size_t(r)] = keeps[size_t(r)] = 1;
    // How many objects hold each order outside the list: one alone is followed by its links.
    std::map<int32_t, int> outside;
    for (int r = 0; r < n; ++r) {
        if (keeps[size_t(r)]) continue;
        const int32_t order = objects[r]->order;
        if (order >= 0 && order < n) {
            if (orderTaken[size_t(order)]) continue;
            orderTaken[size_t(order)] = keeps[size_t(r)] = 1;
        } else {
            ++outside[order];
        }
    }
    std::map<int32_t, int32_t> moved;
    bool mended = false;
    int lowest = 0;
    for (int r = 0; r < n; ++r) {
        if (keeps[size_t(r)]) continue;
        int to = r;
        if (orderTaken[size_t(r)]) {
            while (orderTaken[size_t(lowest)])
                ++lowest;
            to = lowest;
        }
        orderTaken[size_t(to)] = 1;
        const int32_t was = objects[r]->order;
        const auto alone = outside.find(was);
        if (was >= 0 && alone != outside.end() && alone->second == 1) moved[was] = to;
        s->UseObject(r)->order = to;
        mended = true;
    }
    if (moved.empty()) return mended;
    auto follow = [&moved](int32_t link) {
        const auto to = moved.find(link);
        return to == moved.end() ? link : to->second;
    };
    for (int r = 0; r < n; ++r) {
        const OBJECT* o = objects[r];
        const int32_t host = follow(o->host), n0 = follow(o->neighbour[0]),
                      n1 = follow(o->neighbour[1]);
        // A deleted group's members park its order as -order - 2.
        const int32_t parent = o->parent <= -2 ? -follow(-o->parent - 2) - 2 : follow(o->parent);
        if (host == o->host && parent == o->parent && n0 == o->neighbour[0] &&
            n1 == o->neighbour[1])
            continue;
        OBJECT* m = s->UseObject(r);
        m->host = host;
        m->parent = parent;
        m->neighbour[0] = n0;
        m->neighbour[1] = n1;
    }
    return mended;
}

// Of two objects holding one id the first keeps it; the later one, and one holding a negative
// id (the form of a deleted object's), takes the next id of the counter. The counter is set
// past every id held, or left at the top when an object holds the top id: the objects mended
// then, and those added later, take the lowest ids no object holds. Objects the file holds
// deleted are removed for good by the load and take no part.
bool MendSharedIds(SCENE* s) {
    const int n = s->GetObjectNb();
    const orvex::ObjectArray objects(s);
    std::set<int32_t> held;
    const int32_t counter = s->nextObjectId; // a copy: the record is packed
    int64_t next = std::max<int32_t>(counter, 0);
    for (int r = 0; r < n; ++r) {
        const OBJECT* o = objects[r];
        if ((o->state & kDeleted) || o->id < 0) continue;
        held.insert(int32_t(o->id));
        next = std::max(next, int64_t(o->id) + 1);
    }
    s->nextObjectId = int32_t(std::min<int64_t>(next, INT32_MAX));
    std::set<int32_t> kept;
    int32_t lowest = 0;
    bool mended = false;
    for (int r = 0; r < n; ++r) {
        const OBJECT* o = objects[r];
        if (o->state & kDeleted) continue;
        const int32_t id = o->id; // a copy: the set takes it by reference
        if (id >= 0 && kept.insert(id).second) continue;
        int32_t to = s->nextObjectId;
        if (to == INT32_MAX) {
            // At the top: the lowest id neither held nor given here (the objects not mended
            // yet keep theirs).
            while (held.count(lowest))
                ++lowest;
            to = lowest;
        } else {
            ++s->nextObjectId;
        }
        held.insert(to);
        kept.insert(to);
        s->UseObject(r)->id = to;
        mended = true;
    }
    return mended;
}

bool MendSharedIdentities(SCENE* s) {
    const bool orders = MendSharedOrders(s);
    const bool ids = MendSharedIds(s);
    return orders || ids;
}

// Whether two objects are of one article: same catalogue (case ignored), same reference (case
// kept), same element flags, and both with a resolved plan drawing. A damaged object lends its
// fields to none, nor takes another's (its kind would spread to every piece of the article).
bool SameArticle(const OBJECT* a, const OBJECT* b) {
    if (OfNoKnownKind(a) || OfNoKnownKind(b)) return false;
    return a->drawing2D != -1 && b->drawing2D != -1 && a->eltFlags == b->eltFlags &&
           std::memcmp(a->reference, b->reference, sizeof a->reference) == 0 &&
           b->IsInCatalog(CatalogName(a).c_str());
}

// The catalogue fields that objects of one article share, as the catalogue check resolves
// them; the object keeps its own quantity-by-user bit.
void TakeResolvedFields(OBJECT* o, const OBJECT* from) {
    o->element = from->element;
    o->block = from->block;
    o->category = from->category;
    o->askedElement = from->askedElement;
    o->blockFlags = uint16_t((from->blockFlags & ~kOwnQuantity) | (o->blockFlags & kOwnQuantity));
    o->blockFlags2 = from->blockFlags2;
    o->drawing2D = from->drawing2D;
    o->drawing3D = from->drawing3D;
    o->kind = from->kind;
    o->family = from->family;
    o->modelPriceVariant = from->modelPriceVariant;
    o->optionPriceVariant = from->optionPriceVariant;
    o->priority = from->priority;
    o->colourGroup = from->colourGroup;
    o->textureKind = from->textureKind;
    o->baseTexture = from->baseTexture;
    std::memcpy(o->blockValues, from->blockValues, sizeof o->blockValues);
}

// What becomes of the objects of a catalogue (and reference, when given) after the user's
// answer: deleted on Yes, else kept unresolved and out of the rest of the pass.
void ApplyAnswer(SCENE* s, const std::string& catalog, const char* reference, bool remove) {
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        OBJECT* o = s->UseObject(r);
        if (!o->IsInCatalog(catalog.c_str())) continue;
        if (reference && std::memcmp(o->reference, reference, sizeof o->reference) != 0) continue;
        if (remove) {
            o->state |= kDeleted;
        } else {
            o->state |= kWork;
            o->drawing2D = o->drawing3D = -1;
        }
    }
}

void RepaintActiveWindow() {
    if (HWND w = GetActiveWindow()) {
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
    }
}

// The direct constituents of an object (ranks, in list order).
std::vector<int32_t> Constituents(const SCENE* s, int rank, bool recursive) {
    std::vector<int32_t> out;
    LSLONG list;
    std::memset(&list, 0, sizeof list);
    list.Create(kLsLongStep, int(sizeof(int32_t)));
    if (s->GetObjectComponentList(rank, &list, recursive ? 1 : 0, 1, 0)) {
        for (int i = 0; i < list.count; ++i) {
            int32_t r = -1;
            if (list.GetItem(&r, i, 0)) out.push_back(r);
        }
    }
    list.Destroy();
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Loading against the catalogues

namespace orvex {

int LoadAndUpdate(SCENE* scene, const char* path, HWND infoWindow, int interactive) {
    // Without a user, a catalogue that cannot be opened is no reason for a box.
    const int formerSilent = LCSSM1(1);
    if (interactive) LCSSM1(formerSilent);
    // Loading and resolving the catalogues change objects wholesale.
    const orvex::TallyPause pause(scene);

    int result = scene->Load(path);
    if (result == 0) {
        bool damaged = MendSharedIdentities(scene);
        // A rate that is no rate, but for an old scene's 0 (made 1 by the reading), is damage
        // that would price every unit dropped at infinity: it becomes a new scene's 1, the
        // currencies and the stored prices kept, and the designer is told with the rest.
        if (const double rate = scene->currencyRate; rate != 0.0 && !IsCurrencyRate(rate)) {
            scene->currencyRate = 1.0;
            damaged = true;
        }
        if (infoWindow) SetWindowTextA(infoWindow, ResourceText(kCheckingText).c_str());
        for (int r = 0; r < scene->GetObjectNb() && result == 0; ++r) {
            OBJECT* o = scene->UseObject(r);
            const bool priced = (o->blockFlags & kPriced) != 0;
            if (priced && o->defaultCoef == 0.0) {
                o->defaultCoef = 1.0;
                CalcObjectRefAndBrutPrices(scene, o);
            }
            o->flags3 &= ~kFlag3Cleared;
            if (priced && o->heading < 0 && !(o->flags2 & kOutOfEstimate)) {
                UpdateObjectHeading(scene, r);
                o = scene->UseObject(r);
            }
            o->flags2 &= ~kMovedToSuccessor;
            if (o->state & (kDeleted | kWork)) continue;

            if (!(o->state & kCatalogued)) {
                o->drawing2D = o->drawing3D = o->family = -1;
                if (o->state & kJoinsEnds) {
                    for (int end = 0; end < 2; ++end) {
                        if (o->neighbour[end] < scene->GetObjectNb()) continue;
                        o->neighbour[end] = -1;
                        o->cutAngle[end] = 0;
                    }
                }
                continue;
            }

            int same = -1;
            for (int j = r - 1; j >= 0 && same < 0; --j)
                if (SameArticle(scene->UseObject(j), o)) same = j;
            if (same >= 0) {
                TakeResolvedFields(o, scene->UseObject(same));
                continue;
            }
            const std::string catalog = CatalogName(o);
            // A name from the file that is not a plain catalogue name never reaches a path: its
            // catalogue counts as missing.
            const bool plain = CATALOG_IsPlainFileName(catalog.c_str(), kObjectCatalogNameSize + 1);
            const bool exists = plain && CATALOGSPOOL_CatalogExists(catalog.c_str());
            if (!interactive && !exists) {
                o->drawing2D = o->drawing3D = -1;
                continue;
            }
            const int check = plain ? CheckObjectCatalogItem(scene, r) : 1;
            o = scene->UseObject(r);
            if (check == 1) {
                const int answer = interactive ? MSG_YesNoCancel(0, kAttention, nullptr,
                                                                 kCatalogMissing, catalog.c_str())
                                               : orvex::kIdNo;
                if (answer == orvex::kIdCancel) {
                    result = ERR_USERBREAK;
                    break;
                }
                ApplyAnswer(scene, catalog, nullptr, answer == orvex::kIdYes);
            } else if (check == 2) {
                char reference[sizeof o->reference];
                std::memcpy(reference, o->reference, sizeof reference);
                int answer = orvex::kIdNo;
                if (interactive) {
                    const std::string title = orvex::FieldText(reference, sizeof reference);
                    answer = MSG_YesNo(0, 0, title.c_str(), kArticleMissing, catalog.c_str());
                    RepaintActiveWindow();
                }
                ApplyAnswer(scene, catalog, reference, answer == orvex::kIdYes);
            }
        }

        // Also after Cancel: the marks go, the deleted objects go for good, and the generics
        // and finishes are brought in step with the objects that stay.
        scene->SelectAllObjects(kWork, 0);
        DeleteObjectsWithState(scene, int(kDeleted));
        scene->RemoveGenericsOfMissingCatalogs();
        scene->RebuildAllGenerics();
        scene->RestoreObjectsFinishesText();
        // Said once, whether or not a user answers: the rest of the scene is there to edit.
        std::map<std::string, bool> catalogues;
        const orvex::ObjectArray objects(scene);
        for (int r = 0; r < scene->GetObjectNb() && !damaged; ++r) {
            const OBJECT* o = objects[r];
            damaged = !(o->state & kDeleted) &&
                      (OfNoKnownKind(o) || DrawnFromNoCatalogue(o, &catalogues));
        }
        if (damaged) MSG_Warning(0, 0, nullptr, kDataNotRight, path);
        if (interactive && result == 0) WarnInactiveCatalogs(scene);
    }
    if (infoWindow) SetWindowTextA(infoWindow, "");
    LCSSM1(formerSilent);
    return result;
}

void WarnInactiveCatalogs(SCENE* scene) {
    const LSCATINFO* list = LSCATINFO_Use();
    std::string lines;
    std::vector<std::string> seen;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!(o->state & kCatalogued)) continue;
        const std::string name = CatalogName(o);
        bool named = false;
        for (const std::string& n : seen)
            named = named || CATALOG_EqualNoCase(n.c_str(), name.c_str());
        if (named) continue;
        seen.push_back(name);
        const int i = list ? list->FindFile(name.c_str()) : -1;
        const auto* rec = i >= 0 ? static_cast<const CATINFO*>(list->UseItem(i)) : nullptr;
        if (!rec || rec->IsActive() || (rec->flags63 & kListNotReported)) continue;
        char line[128];
        std::snprintf(line, sizeof line, "%s (%s)",
                      orvex::FieldText(rec->name, sizeof rec->name).c_str(),
                      orvex::FieldText(rec->fileName, sizeof rec->fileName).c_str());
        lines += "\n";
        lines += line;
    }
    if (lines.empty()) return;
    const std::string text = ResourceText(kInactiveText) + lines;
    const std::string caption = ResourceText(kAttention);
    orvex::ShowMessageBoxOwned(uint32_t(GetActiveWindow()), text.c_str(), caption.c_str(),
                               orvex::kMbIconWarning);
}

// ---------------------------------------------------------------------------------------
// Successor catalogues

int IsCatalogUsed(const SCENE* scene, const char* catalogName) {
    if (!catalogName) return 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!(o->state & kDeleted) && o->IsInCatalog(catalogName)) return 1;
    }
    return 0;
}

int SubstituteObjectCatalog(SCENE* scene, int rank, const char* newName, const char* newReference,
                            int test) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !newName || !*newName) return 2;
    std::vector<char> finishes(kFinishesTextSize, 0);
    o->GetFinishesAsText(finishes.data());
    const bool wasAbsent = (o->flags2 & 0xFF) >= 0x40;
    const std::string oldName = CatalogName(o);

    OBJECT_StoreCatalogName(o->catalog, newName);
    if (newReference) {
        std::memset(o->reference, 0, sizeof o->reference);
        std::memcpy(o->reference, newReference, strnlen(newReference, sizeof o->reference - 1));
    }
    const int check = CheckObjectCatalogItem(scene, rank);
    o = scene->UseObject(rank);
    int result = 0;
    if (check != 0) {
        // A catalogue that cannot be opened lacks the article as much as one without it: the
        // move would leave the object unresolved.
        result = 2;
    } else if ((o->blockFlags & kFinishParts) && !o->SetFinishesFromText(finishes.data())) {
        result = 1;
    } else {
        scene->UpdateObjectAbsence(rank);
        o = scene->UseObject(rank);
        const bool isAbsent = (o->flags2 & 0xFF) >= 0x40;
        if (!(o->state & kAbsentByChoiceOrParent) && isAbsent != wasAbsent) result = 1;
    }
    if (result != 0) return result;

    if (!test) {
        scene->InitObjectGenericAndFinishes(scene->UseObject(rank), kMovedInitFlags);
        UpdateObjectHeading(scene, rank);
        orvex::UpdateObject(scene, rank, 0);
        o = scene->UseObject(rank);
        o->flags2 &= ~(kSuccessorChanges | kSuccessorLacks);
        o->flags2 |= kMovedToSuccessor;
        std::memset(o->successor, 0, sizeof o->successor);
        orvex::TallyObjectChangedAt(scene, rank);
    }

    const std::vector<int32_t> parts = Constituents(scene, rank, false);
    if (parts.empty()) return 0;
    LIST built;
    std::memset(&built, 0, sizeof built);
    built.Create(8, int(sizeof(OBJECT)));
    const int n = BuildObjectConstituents(scene, rank, &built, nullptr);
    const bool sameLength = n >= 0 && built.count == int(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const OBJECT* part = scene->UseObject(parts[i]);
        if (!part || !part->IsInCatalog(oldName.c_str())) continue;
        char reference[sizeof part->reference + 1] = {};
        const char* take = nullptr;
        if (sameLength) {
            const auto* fresh = static_cast<const OBJECT*>(built.UseItem(int(i)));
            const bool absent = (part->state & kAbsentByChoiceOrParent) != 0;
            const bool unpriced =
                !(part->blockFlags & kPriced) && fresh && !(fresh->blockFlags & kPriced);
            if (fresh && (absent || unpriced)) {
                std::memcpy(reference, fresh->reference, sizeof fresh->reference);
                take = reference;
            }
        }
        if (SubstituteObjectCatalog(scene, parts[i], newName, take, test) != 0) result = 1;
    }
    built.Destroy();
    return result;
}

int TryObjectCatalogSubstitution(SCENE* scene, int rank, const char* newName) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o || !newName) return 2;
    const int32_t id = o->id;
    scene->SetObjectState(rank, kWork, 1);
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(SCENE));
    void* p = block ? GlobalLock(block) : nullptr;
    if (block) GlobalUnlock(block);
    int result = 2;
    if (p) {
        std::memset(p, 0, sizeof(SCENE));
        auto* copy = static_cast<SCENE*>(p);
        copy->CreateFromHeader(scene);
        if (CopySelectionTo(scene, kWork, copy, 0) && copy->GetObjectNb() > 0) {
            // The copy starts with the object, unless an object before it carried the mark too.
            int first = copy->GetObjectRankFromId(id);
            if (first < 0) first = 0;
            result = SubstituteObjectCatalog(copy, first, newName, nullptr, 1);
        }
        copy->Destroy();
    }
    if (block) GlobalFree(block);
    scene->SetObjectState(rank, kWork, 0);
    return result;
}

void SubstituteCatalog(SCENE* scene, const char* oldName, const char* newName) {
    if (!oldName || !newName) return;
    int moved = 0;
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        OBJECT* o = scene->UseObject(r);
        if ((o->state & (kDeleted | kConstituent)) || !(o->state & kCatalogued) ||
            !o->IsInCatalog(oldName))
            continue;
        const int tried = TryObjectCatalogSubstitution(scene, r, newName);
        if (tried == 0) {
            SubstituteObjectCatalog(scene, r, newName, nullptr, 0);
            ++moved;
            continue;
        }
        o = scene->UseObject(r);
        OBJECT_StoreCatalogName(o->successor, newName);
        orvex::TallyObjectChangedAt(scene, r);
        const uint32_t bit = tried == 1 ? kSuccessorChanges : kSuccessorLacks;
        o->flags2 |= bit;
        for (const int32_t c : Constituents(scene, r, true))
            if (OBJECT* part = scene->UseObject(c)) part->flags2 |= bit;
        o = scene->UseObject(r);
        if (o->generic >= 0 && o->generic < scene->UseMember(kMemberGenerics)->count) {
            auto* g = static_cast<GENERIC*>(scene->UseMember(kMemberGenerics)->UseItem(o->generic));
            g->flags |= kGenericRemoveUnused;
        }
    }
    if (moved > 0) scene->RemoveUnusedGenerics(oldName);
}

} // namespace orvex

namespace {
// The scan for successor catalogues reads the state and the successor's name.
orvex::ObjectReadAhead SuccessorReadAhead(const SCENE* s) {
    return orvex::ObjectReadAhead(s, {offsetof(OBJECT, state), offsetof(OBJECT, successor)});
}
} // namespace

namespace orvex {

int MoveObjectsToSuccessorCatalogs(SCENE* scene) {
    int moved = 0;
    const orvex::ObjectReadAhead ahead = SuccessorReadAhead(scene);
    // Only looked at: the substitution hands out what it changes, and the view of the list is
    // taken again after one.
    orvex::ObjectArray view(scene);
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        ahead.Ahead(r);
        const OBJECT* o = view[r];
        if ((o->state & (kDeleted | kConstituent)) || !(o->state & kCatalogued) || !o->successor[0])
            continue;
        char successor[kObjectCatalogNameSize + 1];
        OBJECT_ReadCatalogName(o->successor, successor);
        const std::string oldName = CatalogName(o);
        const int refused = TryObjectCatalogSubstitution(scene, r, successor);
        view = orvex::ObjectArray(scene);
        if (refused != 0) continue;
        SubstituteObjectCatalog(scene, r, successor, nullptr, 0);
        scene->RemoveUnusedGenerics(oldName.c_str());
        view = orvex::ObjectArray(scene);
        ++moved;
    }
    return moved;
}

} // namespace orvex
