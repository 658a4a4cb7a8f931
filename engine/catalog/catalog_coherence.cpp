// User scripts (scripted variants of elements kept as blocks of their own) and the standard
// numbering level of textures, 3D drawings and geometry entries.
#include "engine/base/material.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUserScriptCode = "U_S_";
constexpr const char* kUserScriptName = "@User scripts";

// The lists whose items carry an entity number: textures, 3D drawings and the drawings of the
// five geometry sets.
int NumberedLists(int* out) {
    int n = 0;
    out[n++] = 4;
    out[n++] = 34;
    for (int s = 0; s < 5; ++s)
        out[n++] = kGeometryListBase + 5 * s;
    return n;
}

template <typename F> void ForEachNumber(const CATALOG* c, F f) {
    int lists[8];
    const int n = NumberedLists(lists);
    for (int k = 0; k < n; ++k) {
        const CATFIELD* field = CATALOG::FindField(lists[k], 200);
        const LIST* l = c->UseList(lists[k]);
        if (!field || !l || field->offset < 0 || field->offset + 2 > l->itemSize) continue;
        for (int i = 0; i < l->count; ++i)
            f(static_cast<uint8_t*>(l->UseItem(i)) + field->offset);
    }
}

int16_t Get16(const uint8_t* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace

int CATALOG::GetUserScriptCategory() const {
    const LIST* categories = UseList(5);
    for (int i = 0; i < categories->count; ++i) {
        CATEGORY c;
        std::memcpy(static_cast<void*>(&c), categories->UseItem(i), sizeof c);
        if (c.HasCode(kUserScriptCode)) return i;
    }
    return -1;
}

int CATALOG::AddUserScriptBlock(int element) {
    int16_t category = -1, rank = -1, index = -1;
    if (IsOnDemand() || !EltFromRank(element, &category, &rank, &index)) return -1;
    int target = GetUserScriptCategory();
    if (target < 0) {
        CATEGORY c;
        c.Init();
        c.SetCode(kUserScriptCode);
        std::strncpy(c.name, kUserScriptName, sizeof c.name - 1);
        const int at = std::max(0, UseList(5)->count - GetStandardEntitiesNb(5, -1));
        if (!InsertItemInCluster(5, &c, 0, at)) return -1;
        target = at;
        if (category >= at) ++category;
    }
    const int position = UseVList(9)->GetClusterNb(target, 0);
    if (!CopyItemsInCluster(this, 9, target, position, this, category, rank, 1, 0)) return -1;
    const int copy = CATALOG_BlockRank(this, target, position);
    auto* b = static_cast<BLOCK*>(UseList(9)->UseItem(copy));
    if (!b) return -1;
    b->SetCode("");
    b->drawing2D = -1;
    b->drawing3D = -1;
    const int start = CATALOG_ClusterStart(UseVList(15), copy);
    return start < 0 ? -1 : start + index;
}

int CATALOG::GetUserScriptElement(int element, const char* script, int* created) {
    if (created) *created = 0;
    if (!script) return -1;
    int16_t category = -1, rank = -1, index = -1;
    if (!EltFromRank(element, &category, &rank, &index)) return -1;
    const int found = FindScriptBlock(script);
    if (found >= 0) {
        ELEMENT given;
        if (!GetElementByRanks(&given, category, rank, index, 0)) return -1;
        const VLIST* v = UseVList(15);
        const int n = CATALOG_BlockElementCount(this, found);
        const uint16_t handing = given.flags & 0x0300;
        const bool sameHand = handing && BlockHasHandedElements(found);
        int best = -1;
        long bestScore = 0;
        for (int i = 0; i < n; ++i) {
            ELEMENT e;
            std::memcpy(static_cast<void*>(&e), v->UseItemInCluster(found, i), sizeof e);
            if (sameHand && (e.flags & 0x0300) != handing) continue;
            const long score = std::labs(long(e.width) - given.width) +
                               std::labs(long(e.depth) - given.depth) +
                               std::labs(long(e.height) - given.height);
            if (best < 0 || score < bestScore) best = i, bestScore = score;
        }
        const int start = CATALOG_ClusterStart(v, found);
        return best < 0 || start < 0 ? -1 : start + best;
    }
    const int copy = AddUserScriptBlock(element);
    if (copy < 0) return -1;
    int16_t c2 = -1, r2 = -1, i2 = -1;
    if (!EltFromRank(copy, &c2, &r2, &i2)) return -1;
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    const int ok =
        text.AddString(script) && SetItemText(&text, 9, CATALOG_BlockRank(this, c2, r2), 24);
    text.Destroy();
    if (created) *created = 1;
    return ok ? copy : -1;
}

int CATALOG::SetStandardNumberingLevel(int level) {
    if (level < 0 || level > 3) return 0; // numbers are 16-bit: 30000 is the last level
    const int current = numberingLevel / 10000;
    if (current < level) {
        numberingLevel = int16_t(level * 10000);
        return 1;
    }
    for (int i = level; i < current; ++i)
        UnnumberEntities(1);
    return 1;
}

int CATALOG::UnnumberEntities(int down) {
    const int b = numberingLevel / 10000 * 10000;
    const int a = down && b > 0 ? b - 10000 : b;
    int highest = a;
    ForEachNumber(this, [&](uint8_t* p) {
        const int v = Get16(p);
        if (v >= b) {
            std::memset(p, 0, 2);
        } else {
            highest = std::max(highest, v);
        }
    });
    numberingLevel = int16_t(highest);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Coherence

int CATALOG::CheckClusterLists() const {
    auto vlistOk = [](VLIST* v) { return !v || v->CheckClusters(); };
    for (int n = 1; n <= GetLastList(); ++n)
        if (IsClusteredList(n) && !vlistOk(UseVList(n))) return 0;
    const LIST* sets = UseList(33);
    for (int k = 0; sets->UseItems() && k < sets->count; ++k)
        for (int j : {2, 4})
            if (!vlistOk(UseVList(kGeometryListBase + 5 * k + j))) return 0;
    return 1;
}

// Only checks: a dangling component is reported as incoherence, and its removal is the
// explicit repair step RemoveDanglingComponents.
int CATALOG::CheckClusterCounts() const {
    for (int n = 1; n <= GetLastList(); ++n) {
        if (!IsClusteredList(n)) continue;
        const VLIST* v = UseVList(n);
        const LIST* parent = UseList(GetParentList(n));
        if (v && parent && v->clusters.count != parent->count) return 0;
    }
    const LIST* names = UseList(7);
    if (names && names->count != UseList(9)->count) return 0;
    const LIST* materials = UseList(39);
    if (materials && materials->count != UseList(4)->count) return 0;
    const VLIST* comps = UseVList(17);
    for (int b = 0; comps && b < comps->clusters.count; ++b)
        for (int i = 0; i < comps->GetClusterNb(b, 0); ++i) {
            const auto* k = static_cast<const uint8_t*>(comps->UseItemInCluster(b, i));
            if (DanglingComponent(k)) return 0;
        }
    return 1;
}

int CATALOG::DanglingComponent(const void* component) const {
    const auto* k = static_cast<const uint8_t*>(component);
    int16_t category, rank, element;
    std::memcpy(&category, k + 31, 2);
    std::memcpy(&rank, k + 33, 2);
    std::memcpy(&element, k + 35, 2);
    if (category == -1 && rank == -1) return 0; // a category link names no block
    const int block = CATALOG_BlockRank(this, category, rank);
    if (block < 0) return 1;
    return element > 0 && element >= CATALOG_BlockElementCount(this, block) ? 1 : 0;
}

int CATALOG::RemoveDanglingComponents() {
    int removed = 0;
    const VLIST* comps = UseVList(17);
    for (int b = 0; comps && b < comps->clusters.count; ++b)
        for (int i = comps->GetClusterNb(b, 0) - 1; i >= 0; --i)
            if (DanglingComponent(comps->UseItemInCluster(b, i)) &&
                RemoveItemsInCluster(17, b, i, 1))
                ++removed;
    return removed;
}
