#include "engine/catalog/catalog_models.h"

// The front-system save identifier and the handles' drawing index are kept by the model
// module; nothing of them is stored yet.
int CATALOG::RefreshFrontSaveId() {
    return 1;
}

int CATALOG::RefreshHandleDrawingIndex() {
    return 1;
}

#include <cstring>

int IsHandleType(int kind) {
    return kind == 5 || kind == 24 || kind == 25 || kind == 31 || kind == 32 ? 1 : 0;
}

// Handles come first in the model choices: the count of leading records with the handle flag.
int CATALOG::GetHandleNb() const {
    const LIST* l = UseList(32);
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    int n = 0;
    uint16_t flags = 0;
    while (n < l->count && l->GetItemField(&flags, n, 40, 2, file) && (flags & 0x8000))
        ++n;
    return n;
}

// The finish types need no preparation before marking until the finish module lands.
int CATALOG::PrepareFinishTypesForBase() {
    return 1;
}

// Removes a model finish type and its group of choices' ranks. The choices themselves and the
// renumbering of the ranks that point past it belong to the finish module.
int CATALOG::RemoveModelFinishType(int rank) {
    LIST* types = UseList(29);
    if (rank < 0 || rank >= types->count) return 0;
    if (VLIST* groups = UseVList(31); groups && rank < groups->clusters.count)
        groups->RemoveCluster(rank);
    return types->RemoveItem(rank);
}

// The first finish type of a model choice: its first sub-option slot.
int CATALOG::GetModelChoiceFirstType(int choice) const {
    int16_t type = -1;
    const LIST* l = UseList(32);
    if (!l->GetItemField(&type, choice, 102, 2, IsOnDemand() ? fileHandle : 0)) return -1;
    return type >= 0 && type < UseList(29)->count ? type : -1;
}

// A model's script is read by the script module; nothing to read yet.
int CATALOG::ReadModelScript(int model) {
    return model >= 0 && model < UseList(24)->count ? 1 : 0;
}

// The script tokeniser comes with the script module: no directive is found yet.
int CATALOG::GetScriptTokenText(const char* script, int directive, char* buffer, int size) const {
    (void)script;
    (void)directive;
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
}
