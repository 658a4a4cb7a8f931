// User scripts (scripted variants of elements kept as blocks of their own) and the coherence
// checks of clusters, counts and the working form.
#include "engine/base/hooks.h"
#include "engine/base/material.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using orvex::ItemGet;

namespace {

// Categories are matched on this code and not on the name below. With a different code, a
// catalogue that already holds the category would no longer match and would be given a second one.
constexpr const char* kUserScriptCode = "U_S_";
constexpr const char* kUserScriptName = "@User scripts";

} // namespace

int CATALOG::GetUserScriptCategory() const {
    const LIST* categories = UseList(kCatListCategories);
    for (int i = 0; i < categories->count; ++i) {
        CATEGORY c;
        std::memcpy(static_cast<void*>(&c), categories->UseItem(i), sizeof c);
        if (c.HasCode(kUserScriptCode)) return i;
    }
    return -1;
}

// Copies the block that holds the element to the end of the user script category, creating that
// category on first use. Returns the rank of the copy's element at the same index, or -1 on
// failure. On-demand catalogues are refused. A category created here stays even if the copy then
// fails.
int CATALOG::AddUserScriptBlock(int element) {
    int16_t category = -1, rank = -1, index = -1;
    if (IsOnDemand() || !EltFromRank(element, &category, &rank, &index)) return -1;
    int target = GetUserScriptCategory();
    if (target < 0) {
        CATEGORY c;
        c.Init();
        c.SetCode(kUserScriptCode);
        std::strncpy(c.name, kUserScriptName, sizeof c.name - 1);
        // The new category goes in ahead of the last GetStandardEntitiesNb entries: with 12
        // categories and 3 standard ones it lands at 9. The clamp keeps the position from going
        // negative.
        const int at =
            std::max(0, UseList(kCatListCategories)->count - GetStandardEntitiesNb(5, -1));
        if (!InsertItemInCluster(5, &c, 0, at)) return -1;
        target = at;
        // Inserting at or before the source category moves it up by one. With an insertion at 9,
        // source category 10 becomes 11; without this the copy below would read the wrong block.
        if (category >= at) ++category;
    }
    // The cluster's current block count is the position just after its last block, so the ranks of
    // the blocks already there do not move.
    const int position = UseVList(kCatListBlocks)->GetClusterNb(target, 0);
    if (!CopyItemsInCluster(this, 9, target, position, this, category, rank, 1, 0)) return -1;
    const int copy = CATALOG_BlockRank(this, target, position);
    auto* b = static_cast<BLOCK*>(UseList(kCatListBlocks)->UseItem(copy));
    if (!b) return -1;
    b->SetCode("");
    b->drawing2D = -1;
    b->drawing3D = -1;
    // The copy keeps the element order of its source, so the source index added to the copy's
    // first element rank gives the matching element.
    const int start = CATALOG_ClusterStart(UseVList(kCatListElements), copy);
    return start < 0 ? -1 : start + index;
}

// Reuses the block that already carries the script and picks its element closest in size to the
// given one. Only when no block has the script is a new one made through AddUserScriptBlock.
int CATALOG::GetUserScriptElement(int element, const char* script, int* created) {
    if (created) *created = 0;
    if (!script) return -1;
    int16_t category = -1, rank = -1, index = -1;
    if (!EltFromRank(element, &category, &rank, &index)) return -1;
    const int found = FindScriptBlock(script);
    if (found >= 0) {
        ELEMENT given;
        if (!GetElementByRanks(&given, category, rank, index, 0)) return -1;
        const VLIST* v = UseVList(kCatListElements);
        const int n = CATALOG_BlockElementCount(this, found);
        const uint16_t handing = given.flags & 0x0300;
        // Handing restricts the choice only when the given element has a handing bit and the block
        // has handed elements. If no element then matches, the result is -1 and no block is
        // created.
        const bool sameHand = handing && BlockHasHandedElements(found);
        int best = -1;
        long bestScore = 0;
        for (int i = 0; i < n; ++i) {
            ELEMENT e;
            std::memcpy(static_cast<void*>(&e), v->UseItemInCluster(found, i), sizeof e);
            if (sameHand && (e.flags & 0x0300) != handing) continue;
            // The score is the sum of the three size differences. For a given 600 x 560 x 720, an
            // element of 500 x 560 x 720 scores 100 and one of 600 x 580 x 720 scores 20, so the
            // second wins. On a tie the earlier element is kept.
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
    // The copy comes back as an element rank, while the script is stored on the block, so the rank
    // is resolved back to its category and block.
    int16_t c2 = -1, r2 = -1, i2 = -1;
    if (!EltFromRank(copy, &c2, &r2, &i2)) return -1;
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    const int ok = text.AddString(script) &&
                   SetItemText(&text, kCatListBlocks, CATALOG_BlockRank(this, c2, r2), kCellScript);
    text.Destroy();
    // Set once the copy exists, even if storing the script failed and -1 is returned.
    if (created) *created = 1;
    return ok ? copy : -1;
}

// ---------------------------------------------------------------------------------------
// Coherence

int CATALOG::CheckClusterLists() const {
    // An absent list passes; only a list that is present can fail.
    auto vlistOk = [](VLIST* v) { return !v || v->CheckClusters(); };
    for (int n = 1; n <= GetLastList(); ++n)
        if (IsClusteredList(n) && !vlistOk(UseVList(n))) return 0;
    // Each geometry set takes five consecutive list numbers, and those at offsets 2 and 4 are
    // checked as clustered lists. For set 3 these are kGeometryListBase + 17 and + 19.
    const LIST* sets = UseList(kCatListGeometrySets);
    for (int k = 0; sets->UseItems() && k < sets->count; ++k)
        for (int j : {2, 4})
            if (!vlistOk(UseVList(kGeometryListBase + 5 * k + j))) return 0;
    return 1;
}

namespace {

// Walks the entries of an index list's clusters in order: `entry` gets each int16 value and
// its running position; false when a cluster cannot be read.
template <class F> bool ForEachIndexEntry(const VLIST* v, F entry) {
    // The position runs on across clusters: with clusters of 2 and 3 entries, the second starts at
    // position 2. A false result from `entry` also ends the walk.
    int position = 0;
    for (int c = 0; c < v->clusters.count; ++c) {
        const int n = v->GetClusterNb(c, 0);
        for (int i = 0; i < n; ++i) {
            int16_t value = 0;
            if (!v->GetItemInCluster(&value, c, i, 0)) return false;
            if (!entry(value, position++)) return false;
        }
    }
    return true;
}

// A 3D primitive that calls a drawing that does not exist is told, not repaired: the drawing
// that holds it is named so that it can be found and mended.
void Report3DCalls(const CATALOG* c) {
    if (c->IsOnDemand()) return;
    const LIST* drawings = c->UseList(kCatListDrawings3D);
    const VLIST* prims = c->UseVList(kCatListPrimitives3D);
    // The name is read below from the first 25 bytes of the drawing's item, so shorter items are
    // not examined.
    if (!drawings || !prims || drawings->itemSize < 25) return;
    // The two counts may differ, as this also runs after a failed count check; the smaller keeps
    // both lookups in range.
    const int n = std::min(drawings->count, prims->clusters.count);
    for (int d = 0; d < n; ++d) {
        const int count = prims->GetClusterNb(d, 0);
        for (int i = 0; i < count; ++i) {
            const int rank = CATALOG_GetGroupPrimitiveRank(c, CATALOG_3DGroup(), d, i);
            const int16_t* called = rank < 0 ? nullptr : c->Use3DCallIndex(rank);
            if (!called) continue;
            const int v = ItemGet<int16_t>(reinterpret_cast<const uint8_t*>(called), 0);
            // -1 means that no drawing is called; otherwise the value must be a rank in the
            // drawings list.
            if (v == -1 || (v >= 0 && v < drawings->count)) continue;
            const auto* rec = static_cast<const char*>(drawings->UseItem(d));
            // The length is bounded because a name that fills all 25 bytes has no terminator.
            const std::string name(rec, strnlen(rec, 25));
            char text[80];
            std::snprintf(text, sizeof text, "%s : n° %d", name.c_str(), d);
            orvex::ShowMessageBox(text, "3D pollué !", orvex::kMbOk);
        }
    }
}

// One entry per item of `list`, entry i naming item i.
bool IndexIsIdentity(const CATALOG* c, int index, int list) {
    const VLIST* v = c->UseVList(index);
    const LIST* l = c->UseList(list);
    // Equal counts together with value == position prove that each item is named exactly once and
    // in order. Three items need the entries 0, 1, 2 however they are split into clusters.
    if (!v || !l || v->items.count != l->count) return false;
    return ForEachIndexEntry(v, [](int16_t value, int position) { return value == position; });
}

} // namespace

// Only checks: a dangling component is reported as incoherence, and its removal is the
// explicit repair step RemoveDanglingComponents.
int CATALOG::CheckClusterCounts() const {
    int ok = 1;
    for (int n = 1; ok && n <= GetLastList(); ++n) {
        if (!IsClusteredList(n)) continue;
        const VLIST* v = UseVList(n);
        const LIST* parent = UseList(GetParentList(n));
        // A clustered list holds one cluster per item of its parent list, empty clusters included.
        if (v && parent && v->clusters.count != parent->count) ok = 0;
    }
    const LIST* names = UseList(kCatListBlockNames);
    if (names && names->count != UseList(kCatListBlocks)->count) ok = 0;
    const LIST* materials = UseList(kCatListRenderMaterials);
    if (materials && materials->count != UseList(kCatListTextures)->count) ok = 0;
    const VLIST* comps = UseVList(kCatListComponents);
    for (int b = 0; ok && comps && b < comps->clusters.count; ++b)
        for (int i = 0; ok && i < comps->GetClusterNb(b, 0); ++i) {
            const auto* k = static_cast<const uint8_t*>(comps->UseItemInCluster(b, i));
            if (!k || DanglingComponent(k)) ok = 0;
        }
    // The working form is checked only in an unflat catalogue whose earlier checks passed. The 3D
    // report after it runs in either case and does not change the result.
    if (ok && IsUnflatForm()) ok = CheckWorkingForm();
    Report3DCalls(this);
    return ok;
}

int CATALOG::CheckWorkingForm() const {
    // Model finish types in model order, and one choice entry per model choice.
    if (!IndexIsIdentity(this, 26, 29)) return 0;
    const VLIST* choices = UseVList(kCatListModelFinishTypeChoices);
    const LIST* types = UseList(kCatListModelFinishTypes);
    if (!choices || choices->items.count != UseList(kCatListModelChoices)->count) return 0;
    if (choices->clusters.count != types->count) return 0;
    // The choices of the other types follow the handles, those of the handle types come first:
    // both runs must tile the list exactly.
    const int handles = GetHandleNb();
    // Starting at the handle count makes the final test cover the whole list. With 10 handles,
    // handle types holding 4 and 6 choices and other types holding 5 and 7, handleTotal is 10 and
    // others is 22, which must be the number of model choices.
    int others = handles, handleTotal = 0;
    for (int t = 0; t < types->count; ++t) {
        const auto* rec = static_cast<const uint8_t*>(types->UseItem(t));
        if (!rec) return 0;
        const int n = choices->GetClusterNb(t, 0);
        // Byte 30 is the kind, just after the 30-byte name in the OPTION layout that model finish
        // types share.
        if (IsHandleType(rec[30]))
            handleTotal += n;
        else
            others += n;
    }
    if (handleTotal != handles || others != UseList(kCatListModelChoices)->count) return 0;
    // Block finish types in family order, block choices in finish-type order.
    if (!IndexIsIdentity(this, 46, 18)) return 0;
    // Stricter than the general rule that several finish types may offer one choice: here each
    // block choice is offered exactly once.
    if (!IndexIsIdentity(this, 20, 21)) return 0;
    return 1;
}

// Returns 1 when the component names a block that cannot be found or an element beyond that
// block's last one. In a block of 3 elements, 2 is valid and 3 dangles; element 0 or below passes
// once the block is found.
int CATALOG::DanglingComponent(const void* component) const {
    const auto* k = static_cast<const uint8_t*>(component);
    int16_t category, rank, element;
    // The three fields sit at odd offsets in the packed record, so they are copied out rather than
    // read through an int16 pointer.
    std::memcpy(&category, k + 31, 2);
    std::memcpy(&rank, k + 33, 2);
    std::memcpy(&element, k + 35, 2);
    if (category == -1 && rank == -1) return 0; // a category link names no block
    const int block = CATALOG_BlockRank(this, category, rank);
    if (block < 0) return 1;
    return element > 0 && element >= CATALOG_BlockElementCount(this, block) ? 1 : 0;
}

// Goes through each cluster from the end, so a removal shifts only components already examined.
// Only removals that succeed are counted.
int CATALOG::RemoveDanglingComponents() {
    int removed = 0;
    const VLIST* comps = UseVList(kCatListComponents);
    for (int b = 0; comps && b < comps->clusters.count; ++b)
        for (int i = comps->GetClusterNb(b, 0) - 1; i >= 0; --i)
            if (DanglingComponent(comps->UseItemInCluster(b, i)) &&
                RemoveItemsInCluster(17, b, i, 1))
                ++removed;
    return removed;
}
