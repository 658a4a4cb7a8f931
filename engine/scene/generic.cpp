// Generic names (least form: the generic's own name, else its catalogue name).
#include "engine/scene/generic.h"

#include "engine/base/vlist.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::GetGenericName(int generic, char* name) const {
    if (!name) return 0;
    name[0] = 0;
    const LIST* list = UseMember(kMemberGenerics);
    if (!list || generic < 0 || generic >= list->count) return 0;
    const auto* g = static_cast<const GENERIC*>(list->UseItem(generic));
    if (!g) return 0;
    const char* from = g->name[0] ? g->name : g->catalogName;
    const int max = g->name[0] ? int(sizeof(g->name)) : int(sizeof(g->catalogName));
    int n = 0;
    while (n < max && n < 63 && from[n]) {
        name[n] = from[n];
        ++n;
    }
    name[n] = 0;
    return 1;
}

// Least form until the grouped headings map their lines: a line is taken as it stands; the
// pair is valid when the generic exists and the line is -1 or one of its choice lines.
int SCENE::ResolveGroupedGenericLine(int* generic, int* line) const {
    if (!generic || !line) return 0;
    const LIST* list = UseMember(kMemberGenerics);
    if (!list || *generic < 0 || *generic >= list->count) return 0;
    if (*line == -1) return 1;
    const auto* choices = reinterpret_cast<const VLIST*>(UseMember(kMemberGenericChoiceClusters));
    int32_t count = 0;
    if (!choices || !choices->UseCluster(*generic, &count)) return 0;
    return *line >= 0 && *line < count;
}

// Whether an object naming the generic has the item's choice: a model item by rank among its
// model choices, a block item by rank among its set block choices (least form: the match by
// code comes with the generics).
int SCENE::IsGenericChoiceUsed(int generic, const GENERICCHOICE* item) const {
    if (!item || item->choice < 0) return 0;
    for (int i = 0; i < GetObjectNb(); ++i) {
        const OBJECT* o = UseObject(i);
        if (!o || o->generic != generic) continue;
        for (int k = 0; k < 16; ++k) {
            if (item->origin == kGenericChoiceModel) {
                if (o->modelChoices[k] == item->choice) return 1;
            } else if (o->blockChoices[k] >= 0 && o->blockChoices[k] == item->choice) {
                return 1;
            }
        }
    }
    return 0;
}

int SCENE::GetGenericFinishes(long, short*, LSSHORT*, LSSHORT*, LSSHORT*, LSSHORT*) { return 0; }
void SCENE::BuildGenericNameAndCode(long, char* name, char* code) const {
    if (name) name[0] = 0;
    if (code) code[0] = 0;
}
int SCENE::SetGenericName(int, const char*) { return 0; }
const char* SCENE::GetGenericCatalogName(int) const { return nullptr; }
int SCENE::FindGenericForCatalog(const char*, int) const { return -1; }
int SCENE::IsGenericUsed(int) const { return 0; }
int SCENE::GetGenericsForObjects(const LSRANKNB*, LSSHORT*) const { return 0; }
void SCENE::SetDefaultGeneric(int) {}
void SCENE::GetDefaultCatalogName(GENERIC*, const char*, int) {}
void SCENE::WriteCurrentCatalog(const GENERIC*, const char*, int) {}
int SCENE::AppendGeneric(const char*) { return -1; }
int SCENE::InsertGeneric(int, const char*, const char*, int, const LSSHORT*, const LSSHORT*,
                         const LSSHORT*, const LSSHORT*) {
    return 0;
}
int SCENE::SetGeneric(int, const char*, const char*, int, const LSSHORT*, const LSSHORT*,
                      const LSSHORT*, const LSSHORT*, int) {
    return 0;
}
void SCENE::RemoveGenericRecord(int) {}
void SCENE::DeleteGeneric(int) {}
void SCENE::RemoveUnusedGenerics(const char*) {}
void SCENE::RemoveGenericsOfMissingCatalogs() {}
int SCENE::RebuildGenericFromCodes(int) { return 0; }
void SCENE::RefreshGenericIfReloaded(int) {}
void SCENE::RebuildAllGenerics() {}
int SCENE::CopyGenericTo(int, SCENE*) const { return -1; }
int SCENE::GetGenericModelChoice(int, const OBJECT*, int) const { return -1; }
int SCENE::GetGenericBlockChoice(int, const OBJECT*, int, char, short) const { return -1; }
int SCENE::HasGenericChoice(int, int, int, const char*, char) const { return 0; }
GENERIC* SCENE::UseMainGeneric(const char*, short* index) {
    if (index) *index = -1;
    return nullptr;
}
int SCENE::GetComponentsGeneric(int) const { return -1; }
int SCENE::GetGenericModelUrl(const GENERIC*, int, char* text, int size) {
    if (text && size > 0) text[0] = 0;
    return 0;
}
int SCENE::GetGenericFinishesConfig(int, char*, char*) { return 0; }
int SCENE::AppendDefaultGeneric() { return -1; }

int FINISHCONFIG_CheckComplete(const char*, int, const LSSHORT*, const LSSHORT*, int* reason) {
    if (reason) *reason = 0;
    return 1;
}
