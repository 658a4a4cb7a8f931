// The headings of the estimate: the scene's heading list and its configuration lines, which
// heading suits an object, the heading each object goes under, and the headings shown to the
// user. Apart from the estimate lists, which read the headings but do not keep them.
#include "engine/model/tables/suplist.h"
#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_name.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/cutting_list.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/estimate_records.h"
#include "engine/model/estimate/identical_objects.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/scene/scene_hierarchy.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace orvex::estimate_records;

namespace {

// Whether the supplier delivers the catalogue, from the session's supplier list (which names
// it by its file while the object names it without extension: the list compares the two as
// one catalogue).
int ListSupplierHasCatalog(SUPLIST* list, const char* supplier, const char* catalog) {
    // A missing list or catalogue name counts as "not delivered", so with the default test such an
    // object drops out of a list filtered by supplier.
    if (!list || !catalog) return 0;
    return list->IsCatalogInSupplier(supplier, catalog);
}
// The test IsObjectInList calls for objects that are not OBJTYPE_OPEN. It is one variable for the
// whole program, not one per scene, so a replacement set through SetSupplierCatalogTest applies to
// each later listing until it is set back.
orvex::SupplierCatalogTest g_supplierTest = ListSupplierHasCatalog;

} // namespace

namespace orvex {
// Returns the test that was in force so the caller can put it back afterwards. Null restores the
// default, which keeps g_supplierTest non-null: IsObjectInList calls it without checking.
SupplierCatalogTest SetSupplierCatalogTest(SupplierCatalogTest test) {
    SupplierCatalogTest old = g_supplierTest;
    g_supplierTest = test ? test : ListSupplierHasCatalog;
    return old;
}
} // namespace orvex

// ---- the heading list ----

namespace orvex {

int IsEstimInHeadingMode(const SCENE* scene) {
    return scene->estimateMode == 1001 || scene->estimateMode == 1002 ? 1 : 0;
}

// The old records are copied, the list is emptied and refilled from the file, the types are worked
// out, and only then do the discounts go back by rank. Without a configuration path the list ends
// up empty and the result is still 1.
int LoadHeadings(SCENE* scene) {
    LIST* list = scene->UseMember(kMemberHeadings);
    // Copies by value are needed because the records UseHeading points to do not outlive the Clear
    // below.
    std::vector<HEADING> old(size_t(list->count));
    for (int i = 0; i < list->count; ++i)
        old[size_t(i)] = *UseHeading(scene, i);
    list->Clear();
    const char* ini = scene->UseIniPath();
    for (int n = 1; ini && *ini && n <= kMaxHeadings; ++n) {
        char key[32], line[kHeadingTextSize];
        std::snprintf(key, sizeof key, "%s%d", "Heading", n);
        // The first missing or empty key ends the reading, so the numbering must have no gap: with
        // Heading1, Heading2 and Heading4 in the file, two headings are loaded.
        if (IGPPS("Headings", key, "", line, sizeof line, ini) <= 0) break;
        HEADING h;
        h.FromText(line);
        if (!list->AddItem(&h)) return 0;
    }
    UpdateHeadingTypes(scene, ini);
    // Discounts belong to the design, not to the configuration: they survive a reload.
    if (list->count >= int(old.size()))
        for (size_t i = 0; i < old.size(); ++i) {
            // This runs only when the new list is at least as long as the old one. Three old and
            // four new headings give the first three their discounts back; three old and two new
            // give none back, as the ranks no longer correspond.
            HEADING* h = UseHeading(scene, int(i));
            h->discountPercent = old[i].discountPercent;
            h->discountAmount = old[i].discountAmount;
        }
    return 1;
}

// The counterpart of LoadHeadings: rank i is written under the key numbered i + 1, so reading the
// keys in order gives the same ranks again.
int SaveHeadings(const SCENE* scene) {
    const char* ini = scene->UseIniPath();
    // Here a missing path is a failure, whereas LoadHeadings takes it as a configuration without
    // headings.
    if (!ini || !*ini) return 0;
    const LIST* list = scene->UseMember(kMemberHeadings);
    for (int i = 0; i < list->count; ++i) {
        char key[32], line[kHeadingTextSize];
        std::snprintf(key, sizeof key, "%s%d", "Heading", i + 1);
        UseHeading(scene, i)->ToText(line);
        if (!WritePrivateProfileStringA("Headings", key, line, ini)) return 0;
    }
    return 1;
}

// The type depends on the heading's first topic alone. The topic entries are read once into a
// temporary list, then each heading looks its topic up there.
void UpdateHeadingTypes(SCENE* scene, const char* iniPath) {
    LSSTRITEM topics;
    topics.Create(kLsStrItemStep, int(sizeof(STRITEM)));
    if (iniPath && *iniPath) SI1(iniPath, "Topics", "Topic", &topics);
    const LIST* list = scene->UseMember(kMemberHeadings);
    for (int i = 0; i < list->count; ++i) {
        HEADING* h = UseHeading(scene, i);
        // -1 in the first slot means a heading without topics. Its type then only says whether it
        // refers to a generic (1) or not (0), and type 1 is what the grouped display gathers under
        // heading 0.
        if (h->topics[0] == -1) {
            h->type = h->generic != -1 ? 1 : 0;
            continue;
        }
        // The cast brings the topic back to 0..255: a topic of 200 held in a signed byte would
        // read as -56 and find no entry.
        const int topic = uint8_t(h->topics[0]);
        const int at = topics.FindNumber(topic);
        const auto* item = static_cast<const STRITEM*>(topics.UseItem(at));
        // A non-zero number2 in the file overrides the built-in rule; a topic with no entry, or
        // with 0 there, falls back on TopicTypeFromTopic.
        h->type = item && item->number2 != 0 ? item->number2 : TopicTypeFromTopic(topic);
    }
    topics.Destroy();
}

// The catalogue is reached through the heading's generic, so a heading without a generic, or whose
// generic has an empty catalogue name, gives null. The handle is zeroed first so that it is
// defined on those returns too.
CATALOG* GetHeadingCatalog(const SCENE* scene, long heading, int* handle) {
    if (handle) *handle = 0;
    const GENERIC* g = scene->UseHeadingGeneric(heading);
    if (!g) return nullptr;
    // One byte more than the field, because a name that fills the field leaves no room in it for
    // the NUL. The other Terminated buffers are sized the same way.
    char name[sizeof g->catalogName + 1];
    Terminated(g->catalogName, name);
    return name[0] ? LCIUC1(name, handle) : nullptr;
}

// Headings are tried in list order, and the first suitable generic wins when no catalogue code is
// given.
GENERIC* UseMainGeneric(SCENE* scene, const char* catalogCode, short* index) {
    if (index) *index = -1;
    GENERIC* last = nullptr;
    const int headings = scene->UseMember(kMemberHeadings)->count;
    for (int h = 0; h < headings; ++h) {
        ESTIMLINE line;
        std::memset(&line, 0, sizeof line);
        // Only the returned count matters here; the line itself is thrown away. A heading for
        // which nothing was counted cannot supply the main generic.
        if (GetHeadingEstimLine(scene, h, &line, kEstimLinePurchaseMargin) <= 0) continue;
        const int g = scene->GetGenericOfHeading(h);
        if (g < 0 || !scene->IsGenericUsed(g)) continue;
        // Remembered before the code is compared, so it can serve as the fallback: with used
        // generics A then B and a code matching neither, B is returned.
        last = static_cast<GENERIC*>(scene->UseMember(kMemberGenerics)->UseItem(g));
        if (catalogCode) {
            char own[sizeof last->catalogCode + 1];
            Terminated(last->catalogCode, own);
            if (!CATALOG_EqualNoCase(own, catalogCode)) continue;
        }
        // Set only on a real match. A caller that gets a generic together with index -1 knows it
        // received the fallback.
        if (index) *index = short(g);
        return last;
    }
    return last;
}

// The current generic follows the heading only when the heading has one; otherwise the previous
// generic stays current. GetBestHeadingForObject uses the current heading as a fallback.
void SetCurHeading(SCENE* scene, long heading) {
    scene->currentHeading = int32_t(heading);
    const int g = scene->GetGenericOfHeading(heading);
    if (g >= 0) scene->currentGeneric = g;
}

// The heading's own name is shown unless its priced flag and the catalogue flag of its generic
// differ, in which case the generic's catalogue name replaces it.
int GetHeadingDisplayName(const SCENE* scene, long heading, char* text, int* keptOwnName) {
    if (keptOwnName) *keptOwnName = 0;
    // Emptied before any test, since GetHeadingEstimLine ignores the result and prints the text
    // even for an unknown heading.
    if (text) text[0] = 0;
    const HEADING* h = heading >= 0 ? UseHeading(scene, int(heading)) : nullptr;
    if (!h || !text) return 0;
    char name[sizeof h->name + 1];
    Terminated(h->name, name);
    std::snprintf(text, kHeadingNameSize, "%s", name);
    const GENERIC* g = scene->UseHeadingGeneric(heading);
    // Such a heading shows its own name as well, but keptOwnName stays 0. FillListCtrlByHeadings
    // therefore lists it even when it holds no object.
    if (!g) return 1;
    const bool pricedHeading = (h->flags & kHeadingPriced) != 0;
    const bool pricedGeneric = (g->flags & kGenericCatalogFlag) != 0;
    if (pricedHeading != pricedGeneric) {
        // The generic's built name: its catalogue's name.
        char built[sizeof g->catalogName + 1];
        Terminated(g->catalogName, built);
        std::snprintf(text, kHeadingNameSize, "%.30s", built);
    } else if (keptOwnName) {
        *keptOwnName = 1;
    }
    return 1;
}

} // namespace orvex

// ---- objects and headings ----

namespace orvex {

int ObjectMatchesHeading(const SCENE* scene, const OBJECT* o, const HEADING* h,
                         const HEADINGCAT* cats, int count) {
    // Each condition the heading sets must hold, and the first that fails ends the test. The "Not"
    // flags each turn round one condition, not the whole result.
    if (!o || !h) return 0;
    const uint32_t f = h->flags;
    if ((f & kHeadingSelectedOnly) && !(o->state & kObjSelected)) return 0;
    if (f & kHeadingComponentsOnly) {
        if (!(o->state & kObjComponent) || o->compType <= 1) return 0;
        // The parent is stored as an order number, not as a rank, and must be converted before the
        // scene can be asked about it. A component under an absent parent is refused; one whose
        // parent is not found goes on to the next tests.
        const int parent = o->parent >= 0 ? scene->GetObjectRankFromOrder(o->parent) : -1;
        if (parent >= 0 && scene->IsObjectRecursivelyAbsent(parent)) return 0;
    }
    const int firstTopic = uint8_t(h->topics[0]);
    // For such an object only the heading's first topic counts, not the other three. A heading
    // without topics reads as 255 here, so it accepts only an object whose topic is 255.
    if ((o->blockFlags4 & kBlock4OwnTopicOnly) && o->topic != firstTopic) return 0;
    if (h->generic != -1) {
        const int g = h->generic;
        const bool valid =
            g >= 0 && g < scene->UseMember(kMemberGenerics)->count && HasChoices(scene, g);
        // A generic that is out of range or has no choices is still compared by number if the
        // first topic is the object's. Otherwise -2 takes its place so that the comparison fails,
        // which kHeadingNotGeneric then turns into a pass.
        const int target = valid || firstTopic == o->topic ? g : -2;
        bool pass = (o->blockFlags & kBlockModelBits) && o->generic == target;
        if (f & kHeadingNotGeneric) pass = !pass;
        if (!pass) return 0;
    }
    // An object of topic 255 has no topic to compare and skips this whole block, so the topics of
    // a heading do not keep it out.
    if (h->topics[0] != -1 && o->topic != 255) {
        int at = -1;
        for (int i = 0; i < 4 && at < 0; ++i)
            if (uint8_t(h->topics[i]) == o->topic) at = i;
        bool in = at >= 0;
        if (f & kHeadingNotTopic) in = !in;
        if (!in) return 0;
        // A mask of 0 accepts every layer. Otherwise the bit of layer modulo 32 decides: mask 0x8
        // accepts layer 3 and also layer 35, since 35 % 32 is 3. Each topic has the mask of the
        // same index.
        if (at >= 0 && h->masks[at] != 0) {
            bool sub = (h->masks[at] >> (o->layer % 32)) & 1;
            if (f & kHeadingNotSubTopic) sub = !sub;
            if (!sub) return 0;
        }
    }
    // The inverting flag acts only along with the flag it inverts: kHeadingNotNumbered alone tests
    // nothing. The model and price conditions below follow the same rule.
    if (f & kHeadingNumbered) {
        bool ok = (o->state & kObjNumbered) != 0;
        if (f & kHeadingNotNumbered) ok = !ok;
        if (!ok) return 0;
    }
    if (f & kHeadingHasModel) {
        bool ok = (o->blockFlags & kBlockHasModel) && o->model != -1;
        if (f & kHeadingNotModel) ok = !ok;
        if (!ok) return 0;
    }
    if (f & kHeadingPriced) {
        bool ok = InEstimate(o);
        if (f & kHeadingNotPriced) ok = !ok;
        if (!ok) return 0;
    }
    // One range containing the object is enough, and both of its ends are included. Without ranges
    // there is no condition at all, even if kHeadingNotCategories is set.
    if (count > 0 && cats) {
        bool in = false;
        for (int i = 0; i < count && !in; ++i) {
            char name[sizeof cats[i].catalog + 1];
            Terminated(cats[i].catalog, name);
            in =
                o->IsInCatalog(name) && o->category >= cats[i].first && o->category <= cats[i].last;
        }
        if (f & kHeadingNotCategories) in = !in;
        if (!in) return 0;
    }
    return 1;
}

int GetObjectDisplayHeading(const SCENE* scene, int rank) {
    // Without grouping this is simply the stored heading. With grouping, 0 stands for the shared
    // group line and -1 for an object not shown under a heading. The order of the tests matters:
    // an object whose amounts come from its parts goes to 0 even if it also takes its parent's
    // finishes.
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return -1;
    if (!(scene->options1 & kSceneGroupHeadings)) return o->heading;
    if (o->blockFlags4 & kBlock4AmountsFromParts) return 0;
    if (o->flags2 & kObj2ParentFinishes) return -1;
    const HEADING* h = o->heading >= 0 ? UseHeading(scene, o->heading) : nullptr;
    if (h && h->type == 1) return 0;
    return o->heading;
}

int IsObjectInList(const SCENE* scene, int rank, const char* supplier, int heading,
                   const HEADING* record, const HEADINGCAT* cats, int count, int listFlags) {
    // Only read: a listing keeps nothing for the open undo step.
    return IsObjectInList(scene, rank, orvex::PeekObject(scene, rank), supplier, heading, record,
                          cats, count, listFlags);
}

int IsObjectInList(const SCENE* scene, int rank, const OBJECT* o, const char* supplier, int heading,
                   const HEADING* record, const HEADINGCAT* cats, int count, int listFlags) {
    // The object first has to pass the general exclusions and the supplier filter. Its heading is
    // then judged in one of three ways: against the given rank, against the given record, or, with
    // neither, by whether it belongs to the estimate at all.
    if (!o) return 0;
    // A record for components takes leaf constituents only, and for these the Excluded test is not
    // applied.
    if (record && (record->flags & kHeadingComponentsOnly)) {
        if (!o->IsAValidLeafConstituant()) return 0;
    } else if (Excluded(o)) {
        return 0;
    }
    if (o->quantity == 0 || o->name[0] == '@' || (o->blockFlags & kBlockHidden)) return 0;
    if (supplier && *supplier) {
        // An open object carries its supplier's code as characters in the bytes of modelChoices.
        // The zeroed buffer with one byte more ends the code even when it fills the field.
        if (o->kind == OBJTYPE_OPEN) {
            char code[sizeof o->modelChoices + 1] = {};
            std::memcpy(code, o->modelChoices, sizeof o->modelChoices);
            if (platform::Collate(code, supplier, true) != 0) return 0;
        } else {
            char cat[kObjectCatalogNameSize + 1];
            o->GetCatalogName(cat);
            if (!g_supplierTest(scene->UseSuplist(), supplier, cat)) return 0;
        }
    }
    // The rank whose heading decides. It differs from the object's own rank only in parent mode.
    int judged = rank;
    if (listFlags & kListParentMode) {
        if (o->flags2 & kObj2NoPrice) return 0;
        // In parent mode a hanging object is listed where the object above it is listed. One with
        // heading -1 keeps that value and so stays under no heading.
        if (Hangs(o) && o->heading != -1) {
            const int over = scene->GetObjectOverEx(rank, -5, 255, 0);
            if (over >= 0) judged = over;
        }
    }
    const int d = (listFlags & kListDisplayHeadings) ? GetObjectDisplayHeading(scene, judged)
                  : judged == rank                   ? o->heading
                                                     : orvex::PeekObject(scene, judged)->heading;
    // With a heading rank given, the record's conditions and the category ranges are not looked
    // at; only its components flag above has had an effect.
    if (heading != -1) return d == heading ? 1 : 0;
    if (record) {
        const OBJECT* m = o;
        if (Hangs(o)) {
            // The price condition is checked on the hanging object itself, because the match below
            // is made on the object at the top of its hierarchy and would otherwise test the price
            // of that one only.
            if (record->flags & kHeadingPriced) {
                bool ok = InEstimate(o);
                if (record->flags & kHeadingNotPriced) ok = !ok;
                if (!ok) return 0;
            }
            const int top = scene->GetObjectOver(rank, -1);
            if (top >= 0) m = orvex::PeekObject(scene, top);
        }
        return ObjectMatchesHeading(scene, m, record, cats, count);
    }
    // With neither rank nor record, any heading will do. A scene without headings has none to go
    // by, so membership of the estimate decides.
    if (scene->UseMember(kMemberHeadings)->count > 0) return d != -1 ? 1 : 0;
    return InEstimate(o) ? 1 : 0;
}

// A full match returns at once. Weaker candidates are noted on the way and used only after the
// whole list has been tried, in this order: sub-topic, topic, catalogue of the generic, no topic,
// current heading, first heading.
int GetBestHeadingForObject(const SCENE* scene, const OBJECT* o) {
    if (!o) return -1;
    const int n = scene->UseMember(kMemberHeadings)->count;
    int bySubTopic = -1, byTopic = -1, byGeneric = -1, noTopic = -1;
    char cat[kObjectCatalogNameSize + 1];
    o->GetCatalogName(cat);
    for (int i = 0; i < n; ++i) {
        const HEADING* h = UseHeading(scene, i);
        if (ObjectMatchesHeading(scene, o, h, nullptr, 0)) return i;
        if (h->topics[0] == -1) {
            // The first heading without topics is kept, unless the current heading is one too:
            // with such headings at ranks 1, 3 and 5 and 3 being current, the result is 3.
            if (noTopic < 0 || i == scene->currentHeading) noTopic = i;
        } else if (o->topic != 255) {
            for (int t = 0; t < 4; ++t) {
                if (uint8_t(h->topics[t]) != o->topic) continue;
                if (byTopic < 0) byTopic = i;
                if (bySubTopic < 0 && (h->masks[t] == 0 || ((h->masks[t] >> (o->layer % 32)) & 1)))
                    bySubTopic = i;
            }
        }
        if (byGeneric < 0) {
            // Weaker than a topic: the heading's generic merely comes from the same catalogue as
            // the object.
            const GENERIC* g = scene->UseHeadingGeneric(i);
            if (g) {
                char name[sizeof g->catalogName + 1];
                Terminated(g->catalogName, name);
                if (orvex::SameCatalogName(name, cat)) byGeneric = i;
            }
        }
    }
    // An object outside the estimate gets a heading only by a full match, never through the
    // fallbacks below.
    if (!InEstimate(o)) return -1;
    if (bySubTopic >= 0) return bySubTopic;
    if (byTopic >= 0) return byTopic;
    if (byGeneric >= 0) return byGeneric;
    if (noTopic >= 0) return noTopic;
    if (scene->currentHeading != -1) return scene->currentHeading;
    return n > 0 ? 0 : -1;
}

int FindObjectHeading(const SCENE* scene, int rank) {
    const OBJECT* o = scene->UseObject(rank);
    if (!o) return -1;
    if (o->kind == OBJTYPE_OPEN) {
        // An open object takes the heading of the object found before it, even if that is -1. Only
        // when there is no such object do the general rules apply.
        const int before = scene->GetObjectOverLevel(rank, 1);
        if (before >= 0) return scene->UseObject(before)->heading;
    }
    if (Hangs(o) && InEstimate(o)) {
        const int over = scene->GetObjectOverEx(rank, -5, o->topic, 0);
        // An answer equal to the object's own rank counts as none; otherwise the object would
        // simply get its stored heading back.
        const OBJECT* ov = over >= 0 && over != rank ? scene->UseObject(over) : nullptr;
        if (ov && (ov->topic == o->topic || o->topic == 255) && ov->heading != -1)
            return ov->heading;
    }
    return GetBestHeadingForObject(scene, o);
}

// Stores the heading, records whether it departs from the automatic choice, then lets the direct
// constituents follow. UpdateObjectHeading calls back into this method, so deeper levels are
// reached by recursion.
void SetObjectHeading(SCENE* scene, int rank, int heading) {
    OBJECT* o = scene->UseObject(rank);
    if (!o) return;
    // A first assignment is not counted as made by hand. Later, a heading equal to the automatic
    // choice clears the flag, which puts the object back under automatic updating.
    if (o->heading != -1) {
        if (heading == FindObjectHeading(scene, rank))
            o->flags2 &= ~kObj2HeadingByHand;
        else
            o->flags2 |= kObj2HeadingByHand;
    }
    o->SetHeading(int16_t(heading));
    if (!(o->state & kObjHasConstituents)) return;
    const int32_t order = o->order;
    // Constituents stand directly after their object, so the first object that is not a component
    // ends the scan. Deeper components are passed over here, since their own parent updates them.
    for (int i = rank + 1; i < scene->GetObjectNb(); ++i) {
        const OBJECT* c = scene->UseObject(i);
        if (!(c->state & kObjComponent)) break;
        if (c->parent == order) UpdateObjectHeading(scene, i);
    }
}

int UpdateObjectHeading(SCENE* scene, int rank) {
    const OBJECT* o = scene->UseObject(rank);
    // A heading chosen by hand is left alone, and so are the constituents below it, which are
    // reached only through SetObjectHeading.
    if (!o || (o->flags2 & kObj2HeadingByHand)) return 0;
    const int h = FindObjectHeading(scene, rank);
    // Stored even when it is -1, so that an object no heading suits any more loses its former one.
    SetObjectHeading(scene, rank, h);
    return h != -1 ? 1 : 0;
}

// The count depends on the grouping option of the scene at the time of the call, as
// GetObjectDisplayHeading reads it. Heading -1 counts the objects shown under any heading.
int GetHeadingNbObjectForDisplay(const SCENE* scene, long heading) {
    int n = 0;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        const OBJECT* o = scene->UseObject(i);
        if (Excluded(o) || o->kind == OBJTYPE_OPEN || o->quantity == 0) continue;
        const int d = GetObjectDisplayHeading(scene, i);
        if (d != -1 && (heading == -1 || d == heading)) ++n;
    }
    return n;
}

uint32_t FillListCtrlByHeadings(SCENE* scene, HWND control, int selected, int grouped) {
    // The option is changed for the time of the fill because the counting methods read it from the
    // scene, and it must be restored on the way out.
    const uint32_t saved = scene->options1;
    if (grouped)
        scene->options1 |= kSceneGroupHeadings;
    else
        scene->options1 &= ~kSceneGroupHeadings;
    LC27(control);
    bool groupShown = false;
    for (int i = 0; i < scene->UseMember(kMemberHeadings)->count; ++i) {
        const HEADING* h = UseHeading(scene, i);
        char text[kHeadingNameSize + 128];
        int index = -1;
        // In a grouped display the headings of type 1 share one line, so they skip this branch.
        if (!grouped || h->type != 1) {
            const int n = GetHeadingNbObjectForDisplay(scene, i);
            char name[kHeadingNameSize];
            int kept = 0;
            GetHeadingDisplayName(scene, i, name, &kept);
            // An empty heading is hidden only if it refers to a generic and shows its own name.
            if (kept && n <= 0) continue;
            // Packed fields: read by value.
            const double own = h->vat[0], sceneVat = scene->vatCoefficients[0];
            // A heading coefficient of 0 means the scene's applies. A coefficient of 1.2 gives
            // (1.2 - 1) * 100, shown as "20%".
            const double coeff = own != 0 ? own : sceneVat;
            char rate[kDb0TextMax];
            DB0((coeff - 1) * 100, rate, 2);
            std::snprintf(text, sizeof text, "%.63s (%d : %.24s%%)", name, n, rate);
            // The heading index goes with the line because skipped headings make line positions
            // and heading indexes differ.
            index = LC34(control, text, i, 0);
        } else if (!groupShown) {
            // Every grouped heading shows under heading 0.
            groupShown = true;
            char label[kTextMax] = {};
            ILS(0, 398, label, sizeof label);
            std::snprintf(text, sizeof text, "%s (%d)", label,
                          GetHeadingNbObjectForDisplay(scene, 0));
            index = LC34(control, text, 0, 0);
            // The shared line stands for all the type 1 headings, so a selection of any of them
            // must highlight it. It is tested here because the line is added only once, whichever
            // heading came first.
            if (selected >= 0 && selected < scene->UseMember(kMemberHeadings)->count &&
                UseHeading(scene, selected)->type == 1)
                LC5(control, index);
            continue;
        }
        if (index >= 0 && i == selected) LC5(control, index);
    }
    if (LC6(control) < 0 && LC26(control) > 0) LC5(control, 0);
    scene->options1 = saved;
    return scene->options1;
}

} // namespace orvex
