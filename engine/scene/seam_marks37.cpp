// Least versions of calls that the object marks need from modules still to come (cut choices,
// factorisation). Each gives the behaviour the marks rely on; its owner replaces it.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

namespace {

constexpr int kBlockChoiceList = 21;
constexpr uint8_t kChoiceCutData = 0x10; // second flag byte
constexpr int kCutKindOffset = 109;
constexpr int kEndSelectorOffset = 110;

} // namespace

int SCENE::GetObjectStdCuts(int rank, BLOCKCHOICE* cuts, int standardOnly) const {
    if (cuts)
        for (int e = 0; e < 2; ++e) {
            std::memset(&cuts[e], 0, sizeof cuts[e]);
            reinterpret_cast<uint8_t*>(&cuts[e])[kCutKindOffset] = 255;
        }
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    const LIST* choices = c ? c->UseList(kBlockChoiceList) : nullptr;
    if (!choices) return 0;
    int found = 0;
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        const int choice = o->blockChoices[i];
        if (choice < 0 || choice >= choices->count) continue;
        BLOCKCHOICE rec;
        if (!choices->GetItem(&rec, choice, file)) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
        const uint8_t kind = bytes[kCutKindOffset];
        if (!(bytes[41] & kChoiceCutData) || kind == 0 || kind == 255) continue;
        if (standardOnly && (kind < 1 || kind > 4)) continue;
        if (cuts) cuts[bytes[kEndSelectorOffset] == 0 ? 0 : 1] = rec;
        found = 1;
    }
    return found;
}
