// Generic names (least form: the generic's own name, else its catalogue name).
#include "engine/scene/generic.h"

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
