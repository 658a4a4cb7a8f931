// Generics: the scene-level choices of catalogue, model and finishes that objects follow, their
// names, the default catalogue of a new one, their insertion, removal and rebuilding with the
// fix-ups of the objects and headings that name them, and the queries on their choice items.
#include "engine/model/scene/generic.h"

#include "engine/base/dico.h"
#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_directives.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCatalogNameRoom = int(sizeof(GENERIC::catalogName)); // 76: 75 and the NUL
// Names built by BuildGenericNameAndCode are cut to this length, so a buffer passed to it needs 31
// bytes with the NUL.
constexpr int kBuiltNameChars = 30;
// GetGenericModelUrl expands the markers of this directive and lets it through only as a web
// address; the text of other directives is handed out as read.
constexpr int kUrlDirective = 14;
constexpr int kDirectiveRoom = 256; // a directive text as the catalogue gives it
// In SetGeneric, a block choice whose finish type has this kind gives its height to the generic.
constexpr uint8_t kHeightFinishKind = 7;

const LIST* Generics(const SCENE* s) {
    return s->UseMember(kMemberGenerics);
}
LIST* Generics(SCENE* s) {
    return s->UseMember(kMemberGenerics);
}
// The clusters run parallel to the generics list: cluster g holds the choice items of generic g.
// Whatever inserts or removes a generic must do the same to both at the same index, or later
// generics take over their neighbour's items.
const VLIST* Choices(const SCENE* s) {
    return reinterpret_cast<const VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
}
VLIST* Choices(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
}
int Count(const SCENE* s) {
    const LIST* l = Generics(s);
    return l ? l->count : 0;
}
// Doubles as the range check of the callers: a missing list or an index outside it gives null. The
// pointer is to the record in the list itself, so writing through it changes the scene, as
// SetGeneric and SetGenericName do.
GENERIC* Generic(const SCENE* s, int g) {
    const LIST* l = Generics(s);
    if (!l || g < 0 || g >= l->count) return nullptr;
    return static_cast<GENERIC*>(l->UseItem(g));
}

// The choice items of a generic, copied out.
std::vector<GENERICCHOICE> Items(const SCENE* s, int g) {
    std::vector<GENERICCHOICE> out;
    const VLIST* v = Choices(s);
    int32_t n = 0;
    const void* p = v && g >= 0 && g < v->clusters.count ? v->UseCluster(g, &n) : nullptr;
    if (p && n > 0) {
        out.resize(size_t(n));
        std::memcpy(out.data(), p, size_t(n) * sizeof(GENERICCHOICE));
    }
    return out;
}

int ItemCount(const SCENE* s, int g) {
    const VLIST* v = Choices(s);
    return v && g >= 0 && g < v->clusters.count ? v->GetClusterNb(g, 0) : 0;
}

// A text field copied into a buffer of room bytes, always terminated.
void CopyField(char* to, int room, const char* from, int fromSize) {
    int n = 0;
    if (from)
        while (n < fromSize && n < room - 1 && from[n])
            ++n;
    if (n) std::memcpy(to, from, size_t(n));
    to[n] = 0;
}

bool SameName(const char* a, const char* b) {
    return a && b && CATALOG_EqualNoCase(a, b);
}

// A catalogue named by a generic or by the [Scene] keys is looked for in the catalogues folder
// only: a path gives its last part; empty when that is no plain file name.
std::string CatalogBaseName(const char* name) {
    if (!name) return "";
    // Each separator moves the start just past it, so "C:\lib\oak" ends up as "oak", and "C:oak"
    // does as well because the colon counts.
    const char* start = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    return CATALOG_IsPlainFileName(start, kCatalogNameRoom) ? std::string(start) : "";
}

// The handle is zeroed first, so a name that is refused leaves 0 there. With a catalogue returned,
// the handle goes along with the reads made from it, and 0 then counts as a loaded catalogue (see
// kGenericCatalogLoaded in SetGeneric).
CATALOG* CatalogOf(const char* name, int* handle, bool warn) {
    *handle = 0;
    const std::string base = CatalogBaseName(name);
    if (base.empty()) return nullptr;
    return warn ? LCIUC1(base.c_str(), handle) : LCUCS1(base.c_str(), handle);
}

bool CatalogFileExists(const char* name) {
    const std::string base = CatalogBaseName(name);
    return !base.empty() && CATALOGSPOOL_CatalogExists(base.c_str());
}

CATALOG* GenericCatalog(const GENERIC* g, HFILE* file, bool warn) {
    *file = 0;
    if (!g) return nullptr;
    char name[kCatalogNameRoom];
    CopyField(name, sizeof name, g->catalogName, sizeof g->catalogName);
    int handle = 0;
    CATALOG* c = CatalogOf(name, &handle, warn);
    *file = HFILE(handle);
    return c;
}

// Outside the list the answer is -1, the same value as a finish without a choice, so a choices
// list shorter than its options list reads as unset for the remaining lines.
int16_t ShortAt(const LSSHORT* l, int i) {
    int16_t v = -1;
    if (l && i >= 0 && i < l->count) l->GetItem(&v, i, 0);
    return v;
}

// Name and code of a model, model choice or block choice (lists 24, 32, 21), translated.
bool ReadVariantHead(const CATALOG* c, HFILE file, int list, int rank, std::string* name,
                     std::string* code) {
    if (!c || rank < 0) return false;
    std::vector<char> buffer(size_t(std::max(CATALOG::GetSchemaItemSize(list), 128)), 0);
    if (!c->GetItemWithTranslation(buffer.data(), list, -1, rank, file)) return false;
    const auto* v = reinterpret_cast<const VARIANTBASE*>(buffer.data());
    if (name) *name = orvex::FieldText(v->name, sizeof v->name);
    if (code) *code = orvex::FieldText(v->code, sizeof v->code);
    return true;
}

uint8_t FinishTypeKind(const CATALOG* c, HFILE file, int list, int type) {
    OPTION o;
    std::memset(&o, 0, sizeof o);
    if (!c || type < 0 || !c->GetItemWithTranslation(&o, list, -1, type, file)) return 0;
    return o.kind;
}

// The heading that names the generic, -1 none.
int HeadingNaming(const SCENE* s, int generic) {
    const LIST* l = s->UseMember(kMemberHeadings);
    for (int h = 0; l && h < l->count; ++h) {
        const auto* rec = static_cast<const HEADING*>(l->UseItem(h));
        if (rec && rec->generic == generic) return h;
    }
    return -1;
}

// The generic index a heading names as stored (whether or not it is in the list), -1 none.
int HeadingGeneric(const SCENE* s, int heading) {
    const LIST* l = s->UseMember(kMemberHeadings);
    if (!l || heading < 0 || heading >= l->count) return -1;
    const auto* rec = static_cast<const HEADING*>(l->UseItem(heading));
    return rec ? rec->generic : -1;
}

// Whether a block choice of the object's catalogue has the code (case ignored).
bool ObjectBlockChoiceHasCode(const OBJECT* o, int choice, const char* code) {
    if (!code || !*code || choice < 0) return false;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, false);
    std::string own;
    return ReadVariantHead(c, file, 21, choice, nullptr, &own) && SameName(own.c_str(), code);
}

// The name is not checked here; GetDefaultCatalogName looks whether the catalogue exists and turns
// to the catalogue list if it does not.
std::string LanguageCatalogName() {
    const int language = DICO_GetCurLang();
    if (language == 14) return "@na";
    if (language == DICO_LANG_ENG) return "@k2uk";
    return "@k2";
}

// A [Scene] key naming a catalogue: used when it is a plain name whose file exists.
bool ReadCatalogKey(const char* iniPath, const char* key, std::string* out) {
    if (!iniPath || !*iniPath) return false;
    char value[260] = {};
    GetPrivateProfileStringA("Scene", key, "", value, sizeof value, iniPath);
    if (!CatalogFileExists(value)) return false;
    *out = CatalogBaseName(value);
    return true;
}

} // namespace

// ---- finishes, names ----

int SCENE::GetGenericFinishes(long generic, short* model, LSSHORT* modelOptions,
                              LSSHORT* modelChoices, LSSHORT* blockOptions, LSSHORT* blockChoices) {
    if (!Generic(this, int(generic))) return 0;
    // The refresh may rebuild the record and its items with new ranks, so it has to come before
    // anything is read; the record is looked up after it for the same reason.
    RefreshGenericIfReloaded(int(generic));
    const GENERIC* g = Generic(this, int(generic));
    if (model) *model = g->model;
    // Any of the four lists may be null and is then skipped. Those given are emptied first, so the
    // result replaces their content; if an addition fails, the lists keep what was added so far
    // and 0 is returned.
    for (LSSHORT* l : {modelOptions, modelChoices, blockOptions, blockChoices})
        if (l) l->Clear();
    for (const GENERICCHOICE& item : Items(this, int(generic))) {
        const int16_t type = item.finishType, choice = item.choice;
        // A type and its choice go to the two lists of the same origin in the same pass, so line i
        // of the choices answers line i of the options. The order is that of the stored items.
        LSSHORT* options = item.origin == kGenericChoiceModel   ? modelOptions
                           : item.origin == kGenericChoiceBlock ? blockOptions
                                                                : nullptr;
        LSSHORT* choices = item.origin == kGenericChoiceModel   ? modelChoices
                           : item.origin == kGenericChoiceBlock ? blockChoices
                                                                : nullptr;
        if (options && !options->AddItem(&type)) return 0;
        if (choices && !choices->AddItem(&choice)) return 0;
    }
    return 1;
}

// Takes the name and code of the model if there is one, else those of the catalogue, else the
// stored catalogue name with an empty code when the catalogue cannot be had. A number tells apart
// generics that would get the same name. An unknown generic or an empty catalogue name leaves both
// texts empty.
void SCENE::BuildGenericNameAndCode(long generic, char* name, char* code) const {
    if (name) name[0] = 0;
    if (code) code[0] = 0;
    const GENERIC* g = Generic(this, int(generic));
    if (!g || !g->catalogName[0]) return;
    char catalogName[kCatalogNameRoom];
    CopyField(catalogName, sizeof catalogName, g->catalogName, sizeof g->catalogName);
    HFILE file = 0;
    const CATALOG* c = GenericCatalog(g, &file, false);
    std::string builtName, builtCode;
    if (c && g->model >= 0 && ReadVariantHead(c, file, 24, g->model, &builtName, &builtCode)) {
        // the model's own name and code
    } else if (c) {
        char own[64] = {};
        c->GetCatalogName(own, 1, sizeof own);
        builtName = own;
        builtCode = orvex::FieldText(c->code, sizeof c->code);
    } else {
        builtName = catalogName;
    }
    // Counts the generics ahead of this one with the same catalogue and model: the first keeps the
    // plain name, the third has two before it and gets " 3". The built name thus changes when such
    // a generic is inserted or removed earlier in the list.
    int before = 0;
    for (int i = 0; i < int(generic); ++i) {
        const GENERIC* other = Generic(this, i);
        char otherName[kCatalogNameRoom];
        CopyField(otherName, sizeof otherName, other->catalogName, sizeof other->catalogName);
        if (other->model == g->model && SameName(otherName, catalogName)) ++before;
    }
    if (before > 0) {
        builtName += " " + std::to_string(before + 1);
        builtCode += " " + std::to_string(before + 1); // an empty code too: " 2"
    }
    if (name) CopyField(name, kBuiltNameChars + 1, builtName.c_str(), int(builtName.size()));
    if (code) std::snprintf(code, kGenericCodeRoom, "%s", builtCode.c_str());
}

// The buffer must hold the larger of the name field and a built name with its NUL, as no size is
// passed.
int SCENE::GetGenericName(int generic, char* name) const {
    if (!name) return 0;
    name[0] = 0;
    const GENERIC* g = Generic(this, generic);
    if (!g) return 0;
    // A stored name wins. An empty one means the name is built at each call, so it follows a later
    // change of model or catalogue.
    if (g->name[0])
        CopyField(name, sizeof g->name, g->name, sizeof g->name);
    else
        BuildGenericNameAndCode(generic, name, nullptr);
    return 1;
}

int SCENE::SetGenericName(int generic, const char* name) {
    GENERIC* g = Generic(this, generic);
    if (!g) return 0;
    char built[kBuiltNameChars + 1];
    BuildGenericNameAndCode(generic, built, nullptr);
    std::memset(g->name, 0, sizeof g->name);
    // A name equal to the built one, case ignored, is not stored: the field stays empty and the
    // generic goes on being named after its model. A null name likewise returns it to the built
    // name.
    if (name && !SameName(name, built)) CopyField(g->name, sizeof g->name, name, int(strlen(name)));
    return 1;
}

// Returns the field inside the record, not a copy, so it must not be kept across changes to the
// list. GetComponentsGeneric copies it with a bound before using it.
const char* SCENE::GetGenericCatalogName(int generic) const {
    const GENERIC* g = Generic(this, generic);
    return g ? g->catalogName : nullptr;
}

// An index that is stored in the heading but lies past the generics list is reported as -1, so a
// result of 0 or more can be used with the list directly.
int SCENE::GetGenericOfHeading(long heading) const {
    if (heading < 0 || heading >= UseMember(kMemberHeadings)->count) return -1;
    const auto* record =
        static_cast<const HEADING*>(UseMember(kMemberHeadings)->UseItem(int(heading)));
    const int g = record->generic;
    return g >= 0 && g < UseMember(kMemberGenerics)->count ? g : -1;
}

GENERIC* SCENE::UseHeadingGeneric(long heading) const {
    const int g = GetGenericOfHeading(heading);
    return g < 0 ? nullptr : static_cast<GENERIC*>(UseMember(kMemberGenerics)->UseItem(g));
}

// Among the generics of the catalogue, one with the model comes first, then the default one, then
// the last in the list. With generic 0 (model 5, default) and generics 1 and 2 (both model 7),
// asking for model 7 gives 2, since a later match replaces an earlier one, and asking for model 9
// gives 0. A model of -1 skips the model match.
int SCENE::FindGenericForCatalog(const char* catalogName, int model) const {
    if (!catalogName) return -1;
    int byModel = -1, byDefault = -1, last = -1;
    for (int i = 0; i < Count(this); ++i) {
        const GENERIC* g = Generic(this, i);
        char own[kCatalogNameRoom];
        CopyField(own, sizeof own, g->catalogName, sizeof g->catalogName);
        if (!SameName(own, catalogName)) continue;
        if (model != -1 && g->model == model) byModel = i;
        if (g->flags & kGenericDefault) byDefault = i;
        last = i;
    }
    return byModel >= 0 ? byModel : byDefault >= 0 ? byDefault : last;
}

// Only objects count as users; a heading that names the generic does not keep it from being
// removed.
int SCENE::IsGenericUsed(int generic) const {
    if (generic < 0) return 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (o && o->generic == generic) return 1;
    }
    return 0;
}

int SCENE::GetGenericsForObjects(const LSRANKNB* objects, LSSHORT* out) const {
    if (!out) return 0;
    out->Clear();
    for (int i = 0; objects && i < objects->count; ++i) {
        RANKNB entry;
        if (!objects->GetItem(&entry, i, 0)) continue;
        const OBJECT* o = UseObject(entry.ObjectRank());
        if (!o || o->generic == -1) continue;
        const int16_t g = o->generic;
        // Each generic is listed once, in the order in which the objects first bring it up.
        if (out->FindItem(&g, 0, 2) >= 0) continue;
        if (!out->AddItem(&g)) return 0;
    }
    return 1;
}

void SCENE::SetDefaultGeneric(int generic) {
    GENERIC* chosen = Generic(this, generic);
    if (!chosen) return;
    char name[kCatalogNameRoom];
    CopyField(name, sizeof name, chosen->catalogName, sizeof chosen->catalogName);
    for (int i = 0; i < Count(this); ++i) {
        GENERIC* g = Generic(this, i);
        char own[kCatalogNameRoom];
        CopyField(own, sizeof own, g->catalogName, sizeof g->catalogName);
        // The default is kept per catalogue: generics of other catalogues keep their flag. The
        // loop clears the chosen one too, so its flag has to be set after the loop.
        if (SameName(own, name)) g->flags &= uint16_t(~kGenericDefault);
    }
    chosen->flags |= kGenericDefault;
}

// ---- default catalogue ----

void SCENE::GetDefaultCatalogName(GENERIC* record, const char* iniPath, int topic) {
    if (!record) return;
    char topicKey[64];
    std::snprintf(topicKey, sizeof topicKey, "%s_%d", "CurrentCatalog", topic);
    std::string name;
    if (!ReadCatalogKey(iniPath, topicKey, &name) &&
        !ReadCatalogKey(iniPath, "CurrentCatalog", &name)) {
        name = LanguageCatalogName();
        if (!CATALOGSPOOL_CatalogExists(name.c_str())) {
            const LSCATINFO* list = LSCATINFO_Use();
            for (int i = 0; list && i < list->count; ++i) {
                const auto* info = static_cast<const CATINFO*>(list->UseItem(i));
                if (!info) continue;
                // The name is replaced at each entry before the test, so if no catalogue has a
                // finishes configuration the last one in the list stands. With an empty list the
                // language's name remains, though its catalogue was not found.
                name = orvex::FieldText(info->fileName, sizeof info->fileName);
                if (CATALOG_HasFinishesConfig(name.c_str())) break;
            }
        }
    }
    std::memset(record->catalogName, 0, sizeof record->catalogName);
    CopyField(record->catalogName, sizeof record->catalogName, name.c_str(), int(name.size()));
}

void SCENE::WriteCurrentCatalog(const GENERIC* record, const char* iniPath, int topic) {
    if (!record || !iniPath || !*iniPath) return;
    char name[kCatalogNameRoom];
    CopyField(name, sizeof name, record->catalogName, sizeof record->catalogName);
    char topicKey[64];
    std::snprintf(topicKey, sizeof topicKey, "%s_%d", "CurrentCatalog", topic);
    WritePrivateProfileStringA("Scene", topicKey, name, iniPath);
    // The key without topic is written as well, so a topic that has no key of its own starts from
    // the catalogue used last.
    WritePrivateProfileStringA("Scene", "CurrentCatalog", name, iniPath);
}

// ---- insertion, setting, removal ----

int SCENE::AppendGeneric(const char* catalogName) {
    if (!InsertGeneric(-1, "", catalogName, -1, nullptr, nullptr, nullptr, nullptr)) return -1;
    const int index = Count(this) - 1;
    // A scene without a current generic gets the first of the list, which is the new one only if
    // the list was empty before.
    if (currentGeneric == -1) currentGeneric = 0;
    SetDefaultGeneric(index);
    return index;
}

int SCENE::InsertGeneric(int index, const char* name, const char* catalogName, int model,
                         const LSSHORT* modelOptions, const LSSHORT* modelChoices,
                         const LSSHORT* blockOptions, const LSSHORT* blockChoices) {
    LIST* list = Generics(this);
    VLIST* choices = Choices(this);
    if (!list || !choices) return 0;
    // Any index outside the list means the end, so callers pass -1 to append.
    if (index < 0 || index > list->count) index = list->count;
    // The record starts empty but names its catalogue, so that a generic whose catalogue
    // cannot be had is still named after it and can be found and removed.
    GENERIC record;
    std::memset(&record, 0, sizeof record);
    record.model = -1;
    record.modelNumber = -1;
    if (name) CopyField(record.name, sizeof record.name, name, int(strlen(name)));
    if (catalogName)
        CopyField(record.catalogName, sizeof record.catalogName, catalogName,
                  int(strlen(catalogName)));
    if (!list->InsertItem(&record, index)) return 0;
    // Should the cluster fail, the record goes too, so that the two lists keep the same length and
    // order.
    if (!choices->InsertCluster(nullptr, 0, index)) {
        list->RemoveItem(index);
        return 0;
    }
    // The result is not tested, since the record already in place stands when the catalogue cannot
    // be had. Heights are not applied: the objects are renumbered only below, so those holding
    // this index still follow the generic that was moved up.
    SetGeneric(index, name, catalogName, model, modelOptions, modelChoices, blockOptions,
               blockChoices, 0);
    if (currentGeneric >= index) ++currentGeneric;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* o = UseObject(i);
        if (!o) continue;
        if (o->generic >= index) ++o->generic;
        // The headings keep the index they store, so it is the object that moves to another
        // heading. Inserting at 1, an object following 2 under a heading that names 2 now follows
        // 3 and goes to the first heading that names 3; if there is none it stays where it is.
        const int named = HeadingGeneric(this, o->heading);
        if (named >= index) {
            const int heading = HeadingNaming(this, named + 1);
            if (heading >= 0) o->heading = int16_t(heading);
        }
    }
    return 1;
}

// Builds the new record and items in full and only then replaces the stored ones. A null name or
// catalogue name keeps the present one. Returns 0 with nothing changed if the index is bad or the
// catalogue cannot be had.
int SCENE::SetGeneric(int generic, const char* name, const char* catalogName, int model,
                      const LSSHORT* modelOptions, const LSSHORT* modelChoices,
                      const LSSHORT* blockOptions, const LSSHORT* blockChoices, int applyHeights) {
    GENERIC* stored = Generic(this, generic);
    VLIST* clusters = Choices(this);
    if (!stored || !clusters || generic >= clusters->clusters.count) return 0;
    // A copy, because the stored record is overwritten further down while the old key, default
    // flag and height are still needed.
    const GENERIC before = *stored;
    char storedName[kCatalogNameRoom];
    CopyField(storedName, sizeof storedName, before.catalogName, sizeof before.catalogName);
    const std::string base = CatalogBaseName(catalogName ? catalogName : storedName);
    char catalogue[kCatalogNameRoom];
    CopyField(catalogue, sizeof catalogue, base.c_str(), int(base.size()));
    int handle = 0;
    const CATALOG* c = CatalogOf(catalogue, &handle, true);
    if (!c) return 0;
    const HFILE file = HFILE(handle);

    GENERIC record;
    std::memset(&record, 0, sizeof record);
    record.model = -1;
    record.modelNumber = -1;
    if (name)
        CopyField(record.name, sizeof record.name, name, int(strlen(name)));
    else
        CopyField(record.name, sizeof record.name, before.name, sizeof before.name);
    CopyField(record.catalogName, sizeof record.catalogName, catalogue, int(strlen(catalogue)));
    record.key = -1;
    std::vector<uint8_t> modelRecord(size_t(std::max(CATALOG::GetSchemaItemSize(24), 128)), 0);
    // A model that cannot be read leaves the generic without one, at -1 and with no code. The code
    // and number stored here are what RebuildGenericFromCodes searches by when ranks have changed.
    if (model >= 0 &&
        c->GetItemWithTranslation(modelRecord.data(), kCatListModels, -1, model, file)) {
        const auto* v = reinterpret_cast<const VARIANTBASE*>(modelRecord.data());
        record.model = int16_t(model);
        CopyField(record.modelCode, sizeof record.modelCode, v->code, sizeof v->code);
        record.modelNumber = orvex::ItemGet<int16_t>(modelRecord.data(), 78);
    }
    CopyField(record.catalogCode, sizeof record.catalogCode, c->code, sizeof c->code);
    const auto* header = reinterpret_cast<const uint8_t*>(c);
    record.catalogByte = header[71];
    if (header[15] & 0x08) record.flags |= kGenericCatalogFlag;
    // Remembers how the catalogue was had when these ranks were stored. RefreshGenericIfReloaded
    // compares it with the present state to decide whether to search the ranks again.
    if (handle == 0) record.flags |= kGenericCatalogLoaded;

    std::vector<GENERICCHOICE> items;
    // The origin decides which catalogue lists are read: 29 for types and 32 for choices of a
    // model, 18 and 21 for those of a block. The choice's code is kept beside its rank so that the
    // choice can be found again after a change of the catalogue.
    auto add = [&](int16_t type, int16_t choice, uint16_t origin) {
        GENERICCHOICE item;
        std::memset(&item, 0, sizeof item);
        item.finishType = type;
        item.choice = choice;
        item.origin = origin;
        const int list = origin == kGenericChoiceModel ? 29 : 18;
        item.kind = FinishTypeKind(c, file, list, type);
        std::string code;
        if (choice >= 0 && ReadVariantHead(c, file, origin == kGenericChoiceModel ? 32 : 21, choice,
                                           nullptr, &code))
            CopyField(item.code, sizeof item.code, code.c_str(), int(code.size()));
        items.push_back(item);
        return item;
    };
    for (int i = 0; modelOptions && i < modelOptions->count; ++i)
        add(ShortAt(modelOptions, i), modelChoices ? ShortAt(modelChoices, i) : int16_t(-1),
            kGenericChoiceModel);
    LSSHORT configurable;
    std::memset(&configurable, 0, sizeof configurable);
    configurable.Create(kLsShortStep, 2);
    const LSSHORT* blocks = blockOptions;
    const LSSHORT* blockLines = blockChoices;
    // Without block options the catalogue's configurable block finish types are taken, all unset.
    // Block choices passed alongside are then ignored, since their lines belong to a list that was
    // not given.
    if (!blocks || blocks->count == 0) {
        c->GetConfigurableBlockFinishTypes(&configurable, file);
        blocks = &configurable;
        blockLines = nullptr;
    }
    for (int i = 0; i < blocks->count; ++i) {
        const int16_t choice = blockLines ? ShortAt(blockLines, i) : int16_t(-1);
        const GENERICCHOICE item = add(ShortAt(blocks, i), choice, kGenericChoiceBlock);
        BLOCKCHOICE bc;
        // Only a set choice can give a height. If several lines are of the height kind, the last
        // one read decides; with none, the height stays 0.
        if (choice >= 0 && item.kind == kHeightFinishKind &&
            c->GetItemWithTranslation(&bc, kCatListBlockChoices, -1, choice, file)) {
            record.height = bc.height;
            record.flags |= kGenericHeightFromBlock;
        }
    }
    // Must wait until the loop is over, as blocks may point to this list.
    configurable.Destroy();

    record.key = before.key;
    // The key and the default flag belong to the generic's place in the scene and not to its
    // finishes, so they survive the replacement. The other flags are those worked out above.
    record.flags = uint16_t((record.flags & ~kGenericDefault) | (before.flags & kGenericDefault));
    *stored = record;
    clusters->ClearCluster(generic);
    if (!items.empty()) clusters->AddItemsInCluster(items.data(), int(items.size()), generic);

    // Runs after the record is stored, because the call passes the object's rank and not the
    // height. Objects are left alone when the height is the same as before.
    if (applyHeights && record.height != before.height)
        for (int i = 0; i < GetObjectNb(); ++i)
            if (UseObject(i)->generic == generic) ApplyGenericHeightToObject(i);
    return 1;
}

// Takes out the record and its cluster and nothing else. Objects and the current generic still
// hold the old indexes afterwards; DeleteGeneric is the one that adjusts them.
void SCENE::RemoveGenericRecord(int generic) {
    LIST* list = Generics(this);
    if (!list || generic < 0 || generic >= list->count) return;
    list->RemoveItem(generic);
    VLIST* clusters = Choices(this);
    if (clusters && generic < clusters->clusters.count) clusters->RemoveCluster(generic);
}

void SCENE::DeleteGeneric(int generic) {
    if (!Generic(this, generic)) return;
    RemoveGenericRecord(generic);
    const int count = Count(this);
    // Of generics 0 to 2 with 2 current, deleting 1 makes 1 current, while deleting 2 leaves an
    // index equal to the new count, so none is current. Deleting a current generic that is not the
    // last makes the one after it current, as it takes over the index.
    if (currentGeneric > generic) --currentGeneric;
    if (currentGeneric == count) currentGeneric = -1;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* o = UseObject(i);
        if (!o) continue;
        // An object of the removed generic follows none now, rather than the next one.
        const bool orphan = o->generic == generic;
        if (orphan) o->generic = -1;
        if (o->generic > generic) --o->generic;
        // Valid indexes are below the new count by now, so one equal to it was already past the
        // list and is dropped.
        if (o->generic == count) o->generic = -1;
        const int named = HeadingGeneric(this, o->heading);
        if (orphan) {
            // Done after the generic was set to -1, so the heading is chosen for an object that
            // follows none.
            o->heading = int16_t(SCENE_UseEstimateServices().GetBestHeadingForObject(this, o));
            continue;
        }
        // The headings keep their stored index, so the object goes to the heading naming the
        // lowered one. Deleting 1 of generics 0 to 3, an object under a heading that names 3 looks
        // for one that names 2. If there is none, 3 equals the new count and names no generic any
        // more, so the best heading is asked for below; a heading that names 2 would be kept.
        if (named > generic) {
            const int heading = HeadingNaming(this, named - 1);
            if (heading >= 0) {
                o->heading = int16_t(heading);
                continue;
            }
        }
        if (named >= 0 && named == count)
            o->heading = int16_t(SCENE_UseEstimateServices().GetBestHeadingForObject(this, o));
    }
}

void SCENE::RemoveUnusedGenerics(const char* catalogName) {
    // Goes from the end because DeleteGeneric moves later generics down: those still to be visited
    // keep their index.
    for (int i = Count(this) - 1; i >= 0; --i) {
        const GENERIC* g = Generic(this, i);
        char own[kCatalogNameRoom];
        CopyField(own, sizeof own, g->catalogName, sizeof g->catalogName);
        // A flagged generic goes whatever its catalogue, so a null catalogue name removes just the
        // flagged ones. A generic that an object follows stays in either case.
        const bool flagged = g->flags & kGenericRemoveUnused;
        if ((flagged || (catalogName && SameName(own, catalogName))) && !IsGenericUsed(i))
            DeleteGeneric(i);
    }
}

void SCENE::RemoveGenericsOfMissingCatalogs() {
    for (int i = Count(this) - 1; i >= 0; --i) {
        const GENERIC* g = Generic(this, i);
        char own[kCatalogNameRoom];
        CopyField(own, sizeof own, g->catalogName, sizeof g->catalogName);
        const bool exists = CatalogFileExists(own);
        // A generic in use is kept even though its catalogue file is gone, so its objects do not
        // lose the codes stored in it.
        if (!exists && !IsGenericUsed(i)) DeleteGeneric(i);
    }
}

// ---- rebuilding ----

int SCENE::RebuildGenericFromCodes(int generic) {
    const GENERIC* g = Generic(this, generic);
    HFILE file = 0;
    const CATALOG* c = GenericCatalog(g, &file, false);
    if (!c) return 0;
    char code[sizeof g->modelCode + 1];
    CopyField(code, sizeof code, g->modelCode, sizeof g->modelCode);
    int model = -1;
    // A generic without model keeps none (an empty code would match a model without code).
    if (code[0] || g->model != -1) model = c->FindModelByCode(code, g->modelNumber, g->model);
    const std::vector<GENERICCHOICE> items = Items(this, generic);

    LSSHORT modelOptions, modelChoices, blockOptions, blockChoices;
    for (LSSHORT* l : {&modelOptions, &modelChoices, &blockOptions, &blockChoices}) {
        std::memset(l, 0, sizeof *l);
        l->Create(kLsShortStep, 2);
    }
    const int16_t unset = -1;
    // The lines come from the model as it is now, not from the stored items. Without a model both
    // model lists stay empty.
    if (model >= 0) c->ReadUsableModelOptions(model, nullptr, 0, &modelOptions, 0, file);
    // As many choices as options, each starting at -1, so a line that finds no match below stays
    // unset.
    modelChoices.SetNb(modelOptions.count, &unset);
    c->GetConfigurableBlockFinishTypes(&blockOptions, file);
    blockChoices.SetNb(blockOptions.count, &unset);
    // The generic's items of one origin, line after line, found again by their codes; set
    // gives the line the choice found.
    const auto takeChoices = [&](uint16_t origin, const LSSHORT& options, auto find, auto set) {
        int k = 0;
        for (const GENERICCHOICE& item : items) {
            if (item.origin != origin) continue;
            const int line = k++;
            if (item.choice < 0 || line >= options.count) continue;
            char itemCode[sizeof item.code + 1];
            CopyField(itemCode, sizeof itemCode, item.code, sizeof item.code);
            const int found = find(ShortAt(&options, line), itemCode, item.choice);
            if (found >= 0) set(line, found);
        }
    };
    takeChoices(
        kGenericChoiceModel, modelOptions,
        [&](int type, const char* itemCode, int choice) {
            return c->FindModelChoiceByCode(type, itemCode, choice);
        },
        [&](int line, int found) {
            c->SetModelFinishChoice(line, found, &modelOptions, &modelChoices, 0, file);
        });
    takeChoices(
        kGenericChoiceBlock, blockOptions,
        [&](int type, const char* itemCode, int choice) {
            return c->FindBlockChoiceByCode(type, itemCode, choice);
        },
        [&](int line, int found) {
            c->SetBlockFinishChoice(line, found, &blockOptions, &blockChoices, file);
        });
    // The null name and catalogue name keep the stored ones. Heights are applied here, as the
    // choice found again may have another height and the objects must follow it.
    const int done = SetGeneric(generic, nullptr, nullptr, model, &modelOptions, &modelChoices,
                                &blockOptions, &blockChoices, 1);
    for (LSSHORT* l : {&modelOptions, &modelChoices, &blockOptions, &blockChoices})
        l->Destroy();
    return done ? 1 : 0;
}

void SCENE::RefreshGenericIfReloaded(int generic) {
    const GENERIC* g = Generic(this, generic);
    HFILE file = 0;
    if (!GenericCatalog(g, &file, false)) return;
    const bool loaded = file == 0;
    // Rebuilds only when the catalogue has gone from loaded to read from file, or back, since the
    // ranks were stored. SetGeneric then stores the new state, so repeated calls cost no further
    // rebuild.
    if (bool(g->flags & kGenericCatalogLoaded) != loaded) RebuildGenericFromCodes(generic);
}

void SCENE::RebuildAllGenerics() {
    for (int i = 0; i < Count(this); ++i)
        RebuildGenericFromCodes(i);
}

// Returns the index in the other scene, of an identical generic if it has one, else of a copy
// added at its end; -1 on failure. The other scene's objects need no renumbering, since nothing is
// inserted before an existing generic.
int SCENE::CopyGenericTo(int generic, SCENE* other) const {
    const GENERIC* g = Generic(this, generic);
    if (!g || !other) return -1;
    const std::vector<GENERICCHOICE> items = Items(this, generic);
    const size_t bytes = items.size() * sizeof(GENERICCHOICE);
    for (int i = 0; i < Count(other); ++i) {
        // Compares every byte, the key, the flags and the unused tails of the text fields
        // included. This relies on records being zeroed before they are filled.
        if (std::memcmp(Generic(other, i), g, sizeof *g) != 0) continue;
        const std::vector<GENERICCHOICE> theirs = Items(other, i);
        if (theirs.size() == items.size() &&
            (bytes == 0 || std::memcmp(theirs.data(), items.data(), bytes) == 0))
            return i;
    }
    LIST* list = Generics(other);
    VLIST* clusters = Choices(other);
    // Both additions go to the end, so with lists of different length the record and its items
    // would land at different indexes.
    if (!list || !clusters || clusters->clusters.count != list->count) return -1;
    const GENERIC copy = *g;
    if (!list->AddItem(&copy)) return -1;
    if (!clusters->AddCluster(items.empty() ? nullptr : items.data(), int(items.size()))) {
        list->RemoveItem(list->count - 1);
        return -1;
    }
    return list->count - 1;
}

// ---- choices ----

int SCENE::GetGenericModelChoice(int generic, const OBJECT* object, int finishType) const {
    for (const GENERICCHOICE& item : Items(this, generic)) {
        if (item.origin != kGenericChoiceModel || item.finishType != finishType || item.choice < 0)
            continue;
        const int16_t choice = item.choice;
        // The first choice of the type that the object's model admits is taken; without an object
        // the first one set is enough.
        if (!object || object->IsInModel(-1, &choice, 1)) return choice;
    }
    return -1;
}

// Finds the generic's block choice for a finish type, or -1. The stored code is looked up under
// the requested type, so an item can serve a type other than its own when a kind is given.
int SCENE::GetGenericBlockChoice(int generic, const OBJECT* object, int finishType, char kind,
                                 short line) const {
    const GENERIC* g = Generic(this, generic);
    HFILE file = 0;
    const CATALOG* c = GenericCatalog(g, &file, true);
    if (!c) return -1;
    for (const GENERICCHOICE& item : Items(this, generic)) {
        if (item.origin != kGenericChoiceBlock || item.choice < 0) continue;
        // A kind other than 0 replaces the comparison of types: items of that kind are tried
        // whatever their type.
        if (kind != 0 ? item.kind != uint8_t(kind) : item.finishType != finishType) continue;
        char code[sizeof item.code + 1];
        CopyField(code, sizeof code, item.code, sizeof item.code);
        const int found = c->FindBlockChoiceByCode(finishType, code, item.choice);
        if (found < 0) continue;
        if (line != 0 || !object || object->IsBlockChoicePossible(found)) return found;
    }
    return -1;
}

// The conditions add up, and one item has to meet them all. A choice of -1, a kind of -1 and a
// null code each leave their condition out; the origin mask always applies, so a mask of 0 matches
// nothing.
int SCENE::HasGenericChoice(int generic, int originMask, int choice, const char* code,
                            char kind) const {
    if (!Generic(this, generic)) return 0;
    for (const GENERICCHOICE& item : Items(this, generic)) {
        if (!(item.origin & originMask)) continue;
        if (choice != -1 && item.choice != choice) continue;
        if (kind != -1 && item.kind != uint8_t(kind)) continue;
        if (code) {
            char own[sizeof item.code + 1];
            CopyField(own, sizeof own, item.code, sizeof item.code);
            if (!SameName(own, code)) continue;
        }
        return 1;
    }
    return 0;
}

int SCENE::IsGenericChoiceUsed(int generic, const GENERICCHOICE* item) const {
    if (!item || item->choice < 0) return 0;
    char code[sizeof item->code + 1];
    CopyField(code, sizeof code, item->code, sizeof item->code);
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!o || o->generic != generic) continue;
        for (int k = 0; k < kObjectChoiceCount; ++k) {
            if (item->origin == kGenericChoiceModel) {
                if (o->modelChoices[k] == item->choice) return 1;
            } else if (item->origin == kGenericChoiceBlock) {
                const int own = o->blockChoices[k];
                if (own < 0) continue;
                // Equal ranks settle it at once. Otherwise the object may use another catalogue,
                // where the same finish has another rank, so the codes are compared. Model choices
                // above are compared by rank alone.
                if (own == item->choice || ObjectBlockChoiceHasCode(o, own, code)) return 1;
            }
        }
    }
    return 0;
}

// Looks through the components of the objects that follow the generic, and returns the generic of
// the first component whose catalogue is not the object's own; -1 if there is none.
int SCENE::GetComponentsGeneric(int generic) const {
    if (!Generic(this, generic)) return -1;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!o || o->generic != generic || !(o->blockFlags4 & 0x0008)) continue;
        LSLONG parts;
        std::memset(&parts, 0, sizeof parts);
        parts.Create(16, 4);
        GetObjectComponentList(i, &parts, 1, 0, 0);
        int found = -1;
        // Stops at the first match without leaving the function, so that the component list is
        // destroyed before the result is returned.
        for (int k = 0; k < parts.count && found < 0; ++k) {
            int32_t rank = -1;
            parts.GetItem(&rank, k, 0);
            const OBJECT* part = UseObject(rank);
            if (!part || part->generic == -1) continue;
            const char* name = GetGenericCatalogName(part->generic);
            if (!name) continue;
            char own[kCatalogNameRoom];
            CopyField(own, sizeof own, name, kCatalogNameRoom);
            if (!o->IsInCatalog(own)) found = part->generic;
        }
        parts.Destroy();
        if (found >= 0) return found;
    }
    return -1;
}

// With headings grouped, the lines of the components' generic are counted on after those of the
// generic itself, and this turns such a line into a generic and a line of its own. On 0 both
// values stay as given.
int SCENE::ResolveGroupedGenericLine(int* generic, int* line) const {
    if (!generic || !line || !Generic(this, *generic)) return 0;
    int g = *generic, l = *line;
    if (options1 & kSceneGroupHeadings) {
        const int c = GetComponentsGeneric(g);
        if (c != -1) {
            // Line -1 stands for the model. The components' generic answers for it only when this
            // one has no model, and the call fails when neither has.
            if (l == -1) {
                if (Generic(this, g)->model == -1) {
                    if (Generic(this, c)->model == -1) return 0;
                    g = c;
                }
            } else if (l >= ItemCount(this, g)) {
                l -= ItemCount(this, g);
                g = c;
                if (l >= ItemCount(this, g)) return 0;
            }
        }
    }
    *generic = g;
    *line = l;
    return l == -1 || (l >= 0 && l < ItemCount(this, g)) ? 1 : 0;
}

// ---- texts ----

int SCENE::GetGenericModelUrl(const GENERIC* record, int directive, char* text, int size) {
    if (!text || size <= 0) return 0;
    text[0] = 0;
    if (!record || record->model < 0) return 0;
    HFILE file = 0;
    const CATALOG* c = GenericCatalog(record, &file, true);
    if (!c) return 0;
    char found[kDirectiveRoom] = {};
    if (!c->GetScriptDirectiveText(24, record->model, directive, found, sizeof found, file))
        return 0;
    if (directive == kUrlDirective) {
        // The markers are expanded before the check, so the address tested is the very text that
        // is handed out.
        c->ExpandDirectiveMarkers(found, 24, -1, record->model);
        // Only web addresses are handed out: a catalogue's text must not open files or run
        // programs through the shell.
        if (!CATALOG_IsWebAddress(found)) return 0;
    }
    std::snprintf(text, size_t(size), "%s", found);
    return 1;
}

int SCENE::GetGenericFinishesConfig(int generic, char* typesText, char* finishesText) {
    if (typesText) typesText[0] = 0;
    if (finishesText) finishesText[0] = 0;
    const GENERIC* g = Generic(this, generic);
    HFILE file = 0;
    if (!typesText || !finishesText || !g || !GenericCatalog(g, &file, true)) return 0;
    LSSHORT modelOptions, modelChoices, blockOptions, blockChoices, types, finishes;
    for (LSSHORT* l :
         {&modelOptions, &modelChoices, &blockOptions, &blockChoices, &types, &finishes}) {
        std::memset(l, 0, sizeof *l);
        l->Create(kLsShortStep, 2);
    }
    short model = -1;
    int ok = GetGenericFinishes(generic, &model, &modelOptions, &modelChoices, &blockOptions,
                                &blockChoices);
    // GetGenericFinishes may have rebuilt the generic, so the record, the catalogue and its file
    // handle are fetched again instead of reusing those from the check above.
    const CATALOG* c = ok ? GenericCatalog(Generic(this, generic), &file, true) : nullptr;
    ok = c &&
         FINISHCONFIG_Join(&types, &finishes, model, &modelOptions, &modelChoices, &blockOptions,
                           &blockChoices) &&
         c->WriteFinishesConfig(&types, &finishes, typesText, finishesText, file);
    for (LSSHORT* l :
         {&modelOptions, &modelChoices, &blockOptions, &blockChoices, &types, &finishes})
        l->Destroy();
    return ok ? 1 : 0;
}

// Differs from AppendGeneric in that the first generic becomes current whatever was current
// before, and the new one is not marked as the default of its catalogue.
int SCENE::AppendDefaultGeneric() {
    GENERIC record;
    std::memset(&record, 0, sizeof record);
    GetDefaultCatalogName(&record, UseIniPath(), topic);
    char name[kCatalogNameRoom];
    CopyField(name, sizeof name, record.catalogName, sizeof record.catalogName);
    if (!InsertGeneric(-1, "", name, -1, nullptr, nullptr, nullptr, nullptr)) return -1;
    currentGeneric = 0;
    return Count(this) - 1;
}

int FINISHCONFIG_CheckComplete(const char* catalogName, int model, const LSSHORT* modelChoices,
                               const LSSHORT* blockChoices, int* reason) {
    int ignored = 0;
    int* why = reason ? reason : &ignored;
    *why = 0;
    int handle = 0;
    const CATALOG* c = catalogName ? CatalogOf(catalogName, &handle, true) : nullptr;
    // Without a catalogue there is nothing to hold the choices against, so the configuration
    // passes as complete.
    if (!c) return 1;
    const HFILE file = HFILE(handle);
    LIST records;
    LSSHORT ranks;
    std::memset(&records, 0, sizeof records);
    std::memset(&ranks, 0, sizeof ranks);
    records.Create(8, std::max(CATALOG::GetSchemaItemSize(24), 128));
    ranks.Create(kLsShortStep, 2);
    c->GetUserModels(&records, &ranks);
    const bool userModels = ranks.count > 0;
    records.Destroy();
    ranks.Destroy();
    // A model and its choices are demanded only when the catalogue has user models; a model
    // without code counts as none. The reason is 0 for the model, 1 for a model choice and 2 for a
    // block choice. As it is 0 on success too, it means something only when the result is 0.
    if (userModels) {
        std::string code;
        if (model < 0 || !ReadVariantHead(c, file, 24, model, nullptr, &code) || code.empty()) {
            *why = 0;
            return 0;
        }
        for (int i = 0; modelChoices && i < modelChoices->count; ++i)
            if (ShortAt(modelChoices, i) == -1) {
                *why = 1;
                return 0;
            }
    }
    // Block choices are checked whether or not the catalogue has user models. A null or empty list
    // passes.
    for (int i = 0; blockChoices && i < blockChoices->count; ++i)
        if (ShortAt(blockChoices, i) == -1) {
            *why = 2;
            return 0;
        }
    return 1;
}
