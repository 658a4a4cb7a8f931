// Textures: editing, look-ups, the references that follow a texture, the image file kept in
// the catalogue, and pens and brushes of texture slots.
#include "engine/catalog/catalog_textures.h"

#include "engine/base/hooks.h"
#include "engine/base/path.h"
#include "engine/base/string.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_spool.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// ReadMaterial and ReadRender compare these sizes with the list's item size before copying a
// record into the structure, so a list with another record layout is refused and cannot overrun
// the buffer.
constexpr int kMaterialSize = int(sizeof(MATERIAL));
constexpr int kRenderSize = int(sizeof(MATERIALEX));
constexpr int kColourBytes = 18; // pen and brush, bytes 25-42
// Byte offsets into a stored MATERIALEX, for code that patches a record in place through ItemPut.
// They must move with the structure: index[2] and index[3] are the 16-bit values at 70 and 72, and
// the embedded file rank takes bytes 126 and 127.
constexpr int kRenderFirst = 70;
constexpr int kRenderSecond = 72;
constexpr int kRenderEmbedded = 126;
constexpr int kRenderPicture = 76;
constexpr int kRenderPictureSize = 35;
constexpr int kRenderVersion = 23; // catalogues from this version on keep rendering materials

// Number of the list move that MoveOne must fail next, 1 to 4 in the order of the lists in
// MoveTexture; 0 fails none. It is cleared when it fires, so one setting fails one move.
int g_failMove = 0;

// An on-demand catalogue has its records read through its open file handle, any other one is
// passed 0. The editing functions refuse on-demand catalogues, so they can pass 0 directly.
HFILE FileOf(const CATALOG* c) {
    return c->IsOnDemand() ? c->fileHandle : 0;
}

int Count(const CATALOG* c) {
    const LIST* l = c->UseList(kCatListTextures);
    return l ? l->count : 0;
}

// Checks the rank and the record size first, so callers may pass any rank and take false as "no
// such texture". The contents of out count only when the result is true.
bool ReadMaterial(const CATALOG* c, int rank, MATERIAL* out, HFILE file) {
    if (rank < 0 || rank >= Count(c) || c->UseList(kCatListTextures)->itemSize != kMaterialSize)
        return false;
    return c->GetItemInList(kCatListTextures, out, -1, rank, file) != 0;
}

// The rank is checked against the rendering list's own count, not the texture count, because that
// list can be missing or shorter. Callers that need a value then fall back on MATERIALEX::Init.
bool ReadRender(const CATALOG* c, int rank, MATERIALEX* out, HFILE file) {
    const LIST* l = c->UseList(kCatListRenderMaterials);
    if (!l || rank < 0 || rank >= l->count || l->itemSize != kRenderSize) return false;
    return c->GetItemInList(kCatListRenderMaterials, out, -1, rank, file) != 0;
}

// The image code: the code up to its first '_' or blank.
std::string ImageCode(const MATERIAL& m) {
    std::string code = orvex::FieldText(m.code, sizeof m.code);
    return code.substr(0, code.find_first_of("_ "));
}

std::string Text(int id) {
    char text[512] = {};
    orvex::LoadResourceString(0, id, text, sizeof text);
    return text;
}

// Moves item `from` of one parallel list before `before`: the nth list move of the texture
// move (tests can make one fail).
bool MoveOne(CATALOG* c, int list, int n, int from, int before) {
    if (g_failMove == n) {
        g_failMove = 0;
        return false;
    }
    if (list == kCatListTextures || list == kCatListRenderMaterials)
        return c->UseList(list)->OldMoveItem(from, before);
    return c->UseVList(list)->MoveCluster(from, before) != 0;
}

// Every texture slot of the catalogue, with a function that gives its new value.
template <class F> void ForEachTextureSlot(CATALOG* c, F&& change) {
    int n = 0;
    const CATREFROW* rows = CATALOG_ReferenceRows(&n);
    auto visit = [&](uint8_t* rec, int at) {
        const int16_t v = ItemGet<int16_t>(rec, at);
        // Negative values are unset slots, and values from kStandardTextureBase on are standard
        // textures that have no rank in this catalogue. Neither may be renumbered.
        if (v < 0 || v >= kStandardTextureBase) return;
        ItemPut(rec, at, int16_t(change(v)));
    };
    for (int r = 0; r < n; ++r) {
        if (rows[r].referenced != kCatListTextures || rows[r].count <= 0) continue;
        LIST* h = c->UseList(rows[r].holder);
        // The record must be long enough for all slots of the row: offset 62 with 8 slots needs at
        // least 78 bytes. A shorter layout is skipped whole.
        if (!h || h->itemSize < rows[r].offset + 2 * rows[r].count) continue;
        for (int i = 0; i < h->count; ++i) {
            auto* rec = static_cast<uint8_t*>(h->UseItem(i));
            if (!rec) continue;
            int slots = rows[r].count;
            // A handle keeps three texture slots only.
            if (rows[r].holder == 32 && (rec[41] & 0x80)) slots = 3;
            for (int k = 0; k < slots; ++k)
                visit(rec, rows[r].offset + 2 * k);
        }
    }
    const LIST* sets = c->UseList(kCatListGeometrySets);
    // Each geometry set owns five consecutive lists, and the third holds the texture rank at byte
    // 2 of its records. For set 2 that is list kGeometryListBase + 12. The minimum of 4 bytes
    // covers that 16-bit field.
    for (int k = 0; sets && k < sets->count; ++k) {
        LIST* h = c->UseList(kGeometryListBase + 5 * k + 2);
        for (int i = 0; h && h->itemSize >= 4 && i < h->count; ++i)
            visit(static_cast<uint8_t*>(h->UseItem(i)), 2);
    }
}

// The first user of a texture, as the question that names it; empty when none.
std::string FirstUserQuestion(CATALOG* c, int rank) {
    auto ask = [&](int id, const std::string& name) {
        const std::string format = Text(id);
        const size_t at = format.find("%s");
        // The name is spliced in by hand and not passed through a printf call, so percent signs in
        // a resource text or an item name are never read as formats.
        return at == std::string::npos ? format
                                       : format.substr(0, at) + name + format.substr(at + 2);
    };
    auto name = [&](int list, int r) {
        char buffer[160] = {};
        c->GetItemName(buffer, list, r, 1, 0, sizeof buffer);
        return std::string(buffer);
    };
    auto uses = [&](const uint8_t* rec, int at, int slots) {
        for (int k = 0; k < slots; ++k)
            if (ItemGet<int16_t>(rec, at + 2 * k) == rank) return true;
        return false;
    };
    const LIST* blocks = c->UseList(kCatListBlocks);
    for (int b = 0; blocks && blocks->itemSize >= 46 && b < blocks->count; ++b)
        if (uses(static_cast<const uint8_t*>(blocks->UseItem(b)), 44, 1))
            return ask(701, name(9, b));
    const int holders[3][2] = {{24, 702}, {32, 703}, {21, 704}};
    for (const auto& h : holders) {
        const LIST* l = c->UseList(h[0]);
        for (int i = 0; l && l->itemSize >= 78 && i < l->count; ++i) {
            const auto* rec = static_cast<const uint8_t*>(l->UseItem(i));
            // A handle, marked by the high bit of byte 41, has only three texture slots. The bytes
            // after them must not be compared with the rank, or they could pass for a use.
            const int slots = h[0] == 32 && (rec[41] & 0x80) ? 3 : 8;
            if (uses(rec, 62, slots)) return ask(h[1], name(h[0], i));
        }
    }
    const LIST* prims = c->UseList(kCatListPrimitives3D);
    for (int i = 0; prims && prims->itemSize >= 4 && i < prims->count; ++i)
        if (uses(static_cast<const uint8_t*>(prims->UseItem(i)), 2, 1))
            return ask(705, name(34, c->GetClusterRankOfItem(kCatListPrimitives3D, i)));
    const LIST* sets = c->UseList(kCatListGeometrySets);
    for (int k = 0; sets && k < sets->count; ++k) {
        const LIST* h = c->UseList(kGeometryListBase + 5 * k + 2);
        for (int i = 0; h && h->itemSize >= 4 && i < h->count; ++i)
            if (uses(static_cast<const uint8_t*>(h->UseItem(i)), 2, 1)) return Text(706);
    }
    return std::string();
}

// Compares the raw bytes on both sides of the embedded file rank, 0 to 125 and 128 to the end. Two
// materials that differ only in which embedded file they point at count as equal.
bool SameRenderButFile(const MATERIALEX& a, const MATERIALEX& b) {
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    return std::memcmp(x, y, kRenderEmbedded) == 0 &&
           std::memcmp(x + kRenderEmbedded + 2, y + kRenderEmbedded + 2,
                       size_t(kRenderSize - kRenderEmbedded - 2)) == 0;
}

// A missing cluster and a null list both count as no texts, so they match each other. Otherwise
// the number of records must agree before the bytes are compared, which keeps memcmp within both
// buffers.
bool SameTextsAs(const CATALOG* c, int rank, int list, const LIST* given) {
    const VLIST* v = c->UseVList(list);
    int32_t n = 0;
    const void* p = v && rank < v->clusters.count ? v->UseCluster(rank, &n) : nullptr;
    const int m = given ? given->count : 0;
    if (n != m) return false;
    return n == 0 ||
           (p && std::memcmp(p, given->UseItems(), size_t(n) * size_t(v->items.itemSize)) == 0);
}

// Copies one texture of the source and what its rendering material names; `done` maps each
// source rank copied (or being copied) to its new rank, so loops copy each texture once.
int CopyTexture(CATALOG* c, int target, const CATALOG* source, HFILE sourceFile, int rank,
                int flags, std::map<int, int>& done) {
    if (rank >= kStandardTextureBase) return rank;
    if (rank < 0) return -1;
    if (auto it = done.find(rank); it != done.end()) return it->second;
    MATERIAL m;
    if (!ReadMaterial(source, rank, &m, sourceFile)) return -1;
    for (int r = 0; r < Count(c); ++r) {
        const auto* own = static_cast<const MATERIAL*>(c->UseItem(kCatListTextures, r));
        // With flag 2 an existing texture of the same name is used instead of a copy, with flag 8
        // one of the same code. This check comes before flag 1 is looked at, so a match also
        // prevents the replacement.
        if ((flags & 2) && std::strncmp(own->name, m.name, sizeof m.name) == 0) return r;
        if ((flags & 8) && std::strncmp(own->code, m.code, sizeof m.code) == 0) return r;
    }
    MATERIALEX x;
    // Sources older than kRenderVersion, and sources without a readable rendering record, get a
    // default rendering material, so the texture itself is still copied.
    if (source->version < kRenderVersion || !ReadRender(source, rank, &x, sourceFile)) x.Init();
    // The source's incorporated file is not the target's.
    x.embedded = -1;
    LIST texts, texts2;
    texts.Create(16, 1);
    texts2.Create(16, 1);
    source->GetCluster(&texts, kCatListTextureTexts, rank, sourceFile);
    source->GetCluster(&texts2, kCatListTextureSecondTexts, rank, sourceFile);
    const int count = Count(c);
    if (target < 0 || target > count) target = count;
    const bool replace = (flags & 1) && target < count;
    int ok = replace ? D2032(c, &m, &x, &texts, &texts2, target)
                     : D2031(c, &m, &x, &texts, &texts2, target);
    texts.Destroy();
    texts2.Destroy();
    if (!ok) return -1;
    // Recorded before the named textures are followed. If A names B and B names A, the copy of B
    // finds A here and takes its new rank, where it would otherwise recurse without end.
    done[rank] = target;
    // With -1 in index[0] the other two ranks are not followed and the record stays as it was
    // stored.
    if (x.index[0] == -1) return target;
    int next = target + 1;
    int16_t ranks[2] = {x.index[2], x.index[3]};
    for (int16_t& r : ranks) {
        if (r < 0) continue;
        const int before = Count(c);
        // Flag 1 is dropped for named textures: only the texture asked for may replace one, the
        // others are inserted.
        r = int16_t(CopyTexture(c, next, source, sourceFile, r, flags & ~1, done));
        if (r < 0) return -1;
        // Advances by the number of textures the call really added, which is 0 for a reused one
        // and more than 1 when the named texture brought its own. Each insertion thus lands at the
        // end of the run that starts at the target, and ranks already in done stay valid.
        next += Count(c) - before;
    }
    // The record is fetched again only now, because the insertions above can have moved the list's
    // storage.
    auto* stored = static_cast<uint8_t*>(c->UseItem(kCatListRenderMaterials, target));
    if (!stored) return -1;
    ItemPut(stored, kRenderFirst, ranks[0]);
    ItemPut(stored, kRenderSecond, ranks[1]);
    return target;
}

// Callback handed to the texture module by InstallCatalogueTextureLookups. It resolves the
// catalogue by name and looks the code up in its textures; -1 stands for an unknown catalogue as
// well as for a null code.
int RankLookup(const char* catalogName, const char* code) {
    int handle = 0;
    const CATALOG* c = LCUCS1(catalogName, &handle);
    if (!c || !code) return -1;
    return c->GetItemRankFromCode(kCatListTextures, code, HFILE(handle));
}

// An empty folder is reported as null, so the receiver has a single "no folder" value to test.
const char* CatalogueFolder() {
    const char* folder = CTUP1();
    return folder && *folder ? folder : nullptr;
}

} // namespace

namespace orvex {
void SetTextureMoveFailureForTests(int n) {
    g_failMove = n;
}
void InstallCatalogueTextureLookups(int install) {
    SetTextureRankLookup(install ? RankLookup : nullptr);
    SetCatalogFolderProvider(install ? CatalogueFolder : nullptr);
}
} // namespace orvex

// ---------------------------------------------------------------------------------------
// Editing

int D2030(CATALOG* catalogue, const void* material, const void* render, const LIST* texts,
          const LIST* texts2) {
    if (!catalogue) return 0;
    return D2031(catalogue, material, render, texts, texts2, Count(catalogue));
}

// Inserts the texture with its rendering material and both text lists in one cluster operation,
// which keeps the four lists in step. The rank may be 0 up to and including the count. Without a
// rendering material a default one is stored, so the parallel list still gets its record.
int D2031(CATALOG* catalogue, const void* material, const void* render, const LIST* texts,
          const LIST* texts2, int rank) {
    if (!catalogue || !material || catalogue->IsOnDemand()) return 0;
    if (rank < 0 || rank > Count(catalogue)) return 0;
    MATERIALEX fallback;
    fallback.Init();
    return catalogue->InsertItemInCluster(kCatListTextures, material, render ? render : &fallback,
                                          texts, texts2, 0, rank);
}

// Replaces an existing texture, so unlike in D2031 a rank equal to the count is refused. A null
// render is passed on as it is, with no default put in its place.
int D2032(CATALOG* catalogue, const void* material, const void* render, const LIST* texts,
          const LIST* texts2, int rank) {
    if (!catalogue || !material || catalogue->IsOnDemand()) return 0;
    if (rank < 0 || rank >= Count(catalogue)) return 0;
    return catalogue->PutItemInCluster(kCatListTextures, material, render, texts, texts2, 0, rank);
}

// Each output may be null when it is not wanted. Only a material that cannot be read makes the
// call fail; a missing rendering material becomes the default and missing texts become empty
// lists, so the outputs are usable after a 1.
int D2033(const CATALOG* catalogue, void* material, void* render, LIST* texts, LIST* texts2,
          int rank) {
    if (!catalogue || rank < 0 || rank >= Count(catalogue)) return 0;
    const HFILE file = FileOf(catalogue);
    if (material && !catalogue->GetItemInList(kCatListTextures, material, -1, rank, file)) return 0;
    if (render && !ReadRender(catalogue, rank, static_cast<MATERIALEX*>(render), file)) {
        static_cast<MATERIALEX*>(render)->Init();
    }
    if (texts && !catalogue->GetCluster(texts, kCatListTextureTexts, rank, file)) texts->Clear();
    if (texts2 && !catalogue->GetCluster(texts2, kCatListTextureSecondTexts, rank, file))
        texts2->Clear();
    return 1;
}

// With confirm set, the user is asked only when something uses the texture, and every answer but
// OK keeps it. With confirm 0 it is removed without looking for users, so such callers must have
// checked or redirected the references before.
int D2034(CATALOG* catalogue, int rank, int confirm) {
    if (!catalogue || catalogue->IsOnDemand() || rank < 0 || rank >= Count(catalogue)) return 0;
    if (confirm) {
        const std::string question = FirstUserQuestion(catalogue, rank);
        if (!question.empty() &&
            orvex::ShowMessageBox(question.c_str(), Text(215).c_str(),
                                  orvex::kMbOkCancel | orvex::kMbIconWarning) != orvex::kIdOk)
            return 0;
    }
    return catalogue->RemoveItemsInClusterTessark(kCatListTextures, 0, rank, 1);
}

namespace {

// Moves texture `rank` before `target` in the four parallel lists and renumbers every texture
// slot; the texture's new rank, or -1 with nothing changed.
int MoveTexture(CATALOG* c, int rank, int target) {
    const int lists[4] = {kCatListTextures, kCatListRenderMaterials, kCatListTextureTexts,
                          kCatListTextureSecondTexts};
    // Taking the texture out shifts all later ones down by one. Moving 1 before 4 therefore ends
    // at rank 3, while moving 3 before 1 ends at 1. Targets 1 and 2 both leave texture 1 where it
    // is.
    const int to = target > rank ? target - 1 : target;
    if (to == rank) return rank;
    // Where to put the item back on undo, again as a "before" position. After 3 went to 1, item 1
    // must go before 4 to land at 3; after 1 went to 3, item 3 goes before 1.
    const int back = rank > to ? rank + 1 : rank;
    for (int k = 0; k < 4; ++k) {
        if (MoveOne(c, lists[k], k + 1, rank, target)) continue;
        // Only the lists before the failed one have moved, so these alone are moved back, last one
        // first.
        for (int j = k - 1; j >= 0; --j) {
            if (lists[j] == kCatListTextures || lists[j] == kCatListRenderMaterials)
                c->UseList(lists[j])->OldMoveItem(to, back);
            else
                c->UseVList(lists[j])->MoveCluster(to, back);
        }
        return -1;
    }
    // Applies the shift the lists have just made. For a move from 1 to 3, slots with 1 become 3, 2
    // becomes 1, 3 becomes 2, and the rest stay. For a move from 3 to 1, slots with 3 become 1, 1
    // becomes 2 and 2 becomes 3.
    ForEachTextureSlot(c, [&](int v) {
        if (v == rank) return to;
        if (rank < to && v > rank && v <= to) return v - 1;
        if (to < rank && v >= to && v < rank) return v + 1;
        return v;
    });
    return to;
}

} // namespace

// Moves a texture before target, or with merge lets it take the place of the texture at target.
// All checks come before the first change. A merge needs an existing target other than the texture
// itself, whereas a plain move may have the count as target.
int D2035(CATALOG* catalogue, int rank, int target, int merge) {
    if (!catalogue || catalogue->IsOnDemand()) return 0;
    const int count = Count(catalogue);
    if (rank < 0 || rank >= count || target < 0 || target > count) return 0;
    if (merge && (target >= count || target == rank)) return 0;
    // The four lists are parallel: a list out of step cannot move with the others.
    if (catalogue->UseList(kCatListRenderMaterials)->count != count) return 0;
    for (int list : {kCatListTextureTexts, kCatListTextureSecondTexts})
        if (!catalogue->UseVList(list) || catalogue->UseVList(list)->clusters.count != count)
            return 0;
    const int to = MoveTexture(catalogue, rank, target);
    if (to < 0) return 0;
    if (!merge) return 1;
    // The texture that stood at the target goes; what used it now uses the moved one. A
    // redirection that fails changes nothing, and the move is taken back.
    const int old = target > rank ? target : target + 1;
    if (!catalogue->RedirectReferences(kCatListTextures, old, -1, -1, to, -1, -1)) {
        MoveTexture(catalogue, to, rank > to ? rank + 1 : rank);
        return 0;
    }
    // Safe to remove without a question only because the redirection above has succeeded; it must
    // stay the last step.
    return D2034(catalogue, old, 0);
}

// Copies a texture from another catalogue together with the textures its rendering material names.
// A standard texture needs no copy and keeps its number. A target out of range means append, and
// flag 1 replaces the texture at the target; flags 2 and 8 are handled in CopyTexture.
int D2036(CATALOG* catalogue, int target, const CATALOG* source, HFILE sourceFile, int rank,
          int flags) {
    if (rank >= kStandardTextureBase) return rank;
    if (!catalogue || !source || rank < 0 || catalogue->IsOnDemand()) return -1;
    const int before = Count(catalogue);
    if (target < 0 || target > before) target = before;
    const bool replace = (flags & 1) && target < before;
    // A replaced texture is kept, to be put back when the copy fails.
    MATERIAL oldMaterial;
    MATERIALEX oldRender;
    LIST oldTexts, oldTexts2;
    oldTexts.Create(16, 1);
    oldTexts2.Create(16, 1);
    if (replace) D2033(catalogue, &oldMaterial, &oldRender, &oldTexts, &oldTexts2, target);
    std::map<int, int> done;
    const int r = CopyTexture(catalogue, target, source, sourceFile, rank, flags, done);
    if (r < 0) {
        // The textures the copy inserted are a run right after the target (from it when it
        // was not replaced).
        const int added = Count(catalogue) - before;
        // The number added comes from the change in count, since a copy that fails part-way can
        // have inserted any number of textures. They are removed before the old texture is put
        // back, so the target rank still means the same place.
        if (added > 0)
            catalogue->RemoveItemsInCluster(kCatListTextures, 0, replace ? target + 1 : target,
                                            added);
        if (replace) D2032(catalogue, &oldMaterial, &oldRender, &oldTexts, &oldTexts2, target);
    }
    oldTexts.Destroy();
    oldTexts2.Destroy();
    return r;
}

// Recolours all textures that look like the one at rank: same pen and brush bytes and same texts
// in both lists. Only pen and brush are taken from the given material, so names and codes stay,
// while the texts passed in replace the old ones. The model itself is among the textures changed.
int CTT20(CATALOG* catalogue, const void* material, const void* render, const LIST* texts,
          const LIST* texts2, int rank) {
    if (!catalogue || !material || catalogue->IsOnDemand()) return 0;
    // A copy, not a pointer into the list: the loop changes the model too when it reaches its
    // rank, and later textures must still be compared with the old colours.
    MATERIAL like;
    if (!ReadMaterial(catalogue, rank, &like, 0)) return 0;
    const auto* given = static_cast<const MATERIAL*>(material);
    // The texts looked for are the model's own, taken before any texture changes.
    LIST ownTexts, ownTexts2;
    ownTexts.Create(16, 1);
    ownTexts2.Create(16, 1);
    catalogue->GetCluster(&ownTexts, kCatListTextureTexts, rank, 0);
    catalogue->GetCluster(&ownTexts2, kCatListTextureSecondTexts, rank, 0);
    int ok = 1;
    for (int r = 0; ok && r < Count(catalogue); ++r) {
        auto* m = static_cast<MATERIAL*>(catalogue->UseItem(kCatListTextures, r));
        if (std::memcmp(reinterpret_cast<const uint8_t*>(m) + 25,
                        reinterpret_cast<const uint8_t*>(&like) + 25, kColourBytes) != 0)
            continue;
        if (!SameTextsAs(catalogue, r, kCatListTextureTexts, &ownTexts) ||
            !SameTextsAs(catalogue, r, kCatListTextureSecondTexts, &ownTexts2))
            continue;
        // Works on a copy, so D2032 gets a complete record that does not lie in the list it is
        // about to overwrite.
        MATERIAL changed = *m;
        changed.pen = given->pen;
        changed.brush = given->brush;
        MATERIALEX x;
        // Without a rendering material from the caller each texture keeps its own, read back here
        // and passed on.
        if (!render && !ReadRender(catalogue, r, &x, 0)) x.Init();
        ok = D2032(catalogue, &changed, render ? render : &x, texts, texts2, r);
    }
    ownTexts.Destroy();
    ownTexts2.Destroy();
    return ok;
}

// Two full passes, first by name and then by code, both ignoring case. A name found at the last
// rank thus wins over a code at rank 0. A null text skips its pass, and *rank is -1 whenever the
// result is 0.
int CTT21(const CATALOG* catalogue, const char* name, const char* code, int32_t* rank) {
    if (rank) *rank = -1;
    if (!catalogue) return 0;
    const HFILE file = FileOf(catalogue);
    for (int pass = 0; pass < 2; ++pass) {
        const char* text = pass == 0 ? name : code;
        if (!text) continue;
        MATERIAL m;
        for (int r = 0; r < Count(catalogue); ++r) {
            if (!ReadMaterial(catalogue, r, &m, file)) continue;
            const std::string own = pass == 0 ? orvex::FieldText(m.name, sizeof m.name)
                                              : orvex::FieldText(m.code, sizeof m.code);
            if (!CATALOG_EqualNoCase(own.c_str(), text)) continue;
            if (rank) *rank = r;
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Look-ups

int CATALOG::FindTexture(const char* code, int kind, int32_t* first, int32_t* count) const {
    if (first) *first = -1;
    if (count) *count = 0;
    if (!code) return 0;
    // For kind 5 the codes carry a leading "1": "OAK" is looked for as "1OAK".
    const std::string wanted = kind == 5 ? std::string("1") + code : std::string(code);
    const HFILE file = FileOf(this);
    MATERIAL m;
    int start = -1, n = 0;
    for (int r = 0; r < Count(this); ++r) {
        const bool match = ReadMaterial(this, r, &m, file) && ImageCode(m) == wanted;
        if (match && start < 0) start = r;
        if (match) {
            ++n;
        } else if (start >= 0) {
            break;
        }
    }
    if (start < 0) return 0;
    if (first) *first = start;
    if (count) *count = n;
    return 1;
}

int CATALOG::FindTextureByNumber(int number) const {
    MATERIAL m;
    for (int r = 0; r < Count(this); ++r)
        if (ReadMaterial(this, r, &m, FileOf(this)) && m.entity == number) return r;
    return -1;
}

// Pen and brush are compared byte for byte. A negative start means 0, and a caller can go on
// searching by passing the last result plus one.
int CATALOG::FindTextureByColours(const SPEN* pen, const SBRUSH* brush, int from) const {
    if (!pen || !brush) return -1;
    MATERIAL m;
    for (int r = std::max(from, 0); r < Count(this); ++r)
        if (ReadMaterial(this, r, &m, FileOf(this)) && std::memcmp(&m.pen, pen, sizeof *pen) == 0 &&
            std::memcmp(&m.brush, brush, sizeof *brush) == 0)
            return r;
    return -1;
}

int CATALOG::FindEqualTexture(const void* material, const void* render) const {
    if (!material || !render) return -1;
    const auto* x = static_cast<const MATERIALEX*>(render);
    MATERIAL m;
    MATERIALEX own;
    for (int r = 0; r < Count(this); ++r) {
        if (!ReadMaterial(this, r, &m, FileOf(this)) || std::memcmp(&m, material, sizeof m) != 0)
            continue;
        if (ReadRender(this, r, &own, FileOf(this)) && SameRenderButFile(own, *x)) return r;
    }
    return -1;
}

// Removes the textures equal to the given pair, apart from the embedded file rank, that nothing
// refers to. The result is the number removed.
int CATALOG::RemoveUnusedEqualTextures(const void* material, const void* render) {
    if (!material || !render || IsOnDemand()) return 0;
    const auto* x = static_cast<const MATERIALEX*>(render);
    int removed = 0;
    MATERIAL m;
    MATERIALEX own;
    // Goes from the end down, so a removal does not shift the ranks still to be visited.
    for (int r = Count(this) - 1; r >= 0; --r) {
        if (!ReadMaterial(this, r, &m, 0) || std::memcmp(&m, material, sizeof m) != 0) continue;
        if (!ReadRender(this, r, &own, 0) || !SameRenderButFile(own, *x)) continue;
        if (CountReferences(kCatListTextures, 0, r) > 0) continue;
        if (D2034(this, r, 0)) ++removed;
    }
    return removed;
}

// Returns a texture with the same pen and brush at or after *from, or appends a new one. *count
// numbers the new names and grows only when nothing was found: with name "Colour" and *count 3 the
// new texture is called "Colour 4".
int CATALOG::FindOrAddColourTexture(const MATERIAL* material, const char* name, int* count,
                                    int* from) {
    if (!material || !count || !from || IsOnDemand()) return -1;
    const int found = FindTextureByColours(&material->pen, &material->brush, *from);
    if (found >= 0) return found;
    ++*count;
    MATERIAL m = *material;
    char text[64];
    std::snprintf(text, sizeof text, "%.15s %d", name ? name : "", *count);
    std::memset(m.name, 0, sizeof m.name);
    std::memcpy(m.name, text, strnlen(text, sizeof m.name - 1));
    MATERIALEX x;
    x.Init();
    x.flags |= kMaterialNoBrightness;
    // Clears out unused equals first. They can only lie below *from, because the search above
    // found no such colours from there on, so lowering *from by the number removed keeps it at the
    // same texture.
    const int removed = RemoveUnusedEqualTextures(&m, &x);
    *from = std::max(0, *from - removed);
    if (!D2030(this, &m, &x, nullptr, nullptr)) return -1;
    return Count(this) - 1;
}

// ---------------------------------------------------------------------------------------
// Pens and brushes

int CATALOG::GetTexturePensAndBrushes(const int16_t* slots, int count, SPEN* pens, SBRUSH* brushes,
                                      HFILE file) const {
    if (!slots || !pens || !brushes || count < 0) return 0;
    for (int i = 0; i < count; ++i) {
        MATERIAL m;
        if (slots[i] < 0) {
            brushes[i].style = uint16_t(-1);
        } else if (slots[i] < kStandardTextureBase && ReadMaterial(this, slots[i], &m, file)) {
            pens[i] = m.pen;
            brushes[i] = m.brush;
        } else {
            CLR0(&pens[i], 5, 0, 0, &brushes[i], 1, 0, 0);
        }
    }
    return 1;
}

// Turns up to eight pen and material colours into texture slots, adding a texture for each new
// pair. Slots, and patterns when given, must have room for eight entries whatever count is, since
// all eight are reset first.
int CATALOG::ConvertColourPairs(const uint32_t* colours, const int32_t* materials, int count,
                                int16_t* slots, uint8_t* patterns) {
    if (!slots || count < 0 || IsOnDemand()) return 0;
    for (int i = 0; i < 8; ++i) {
        slots[i] = -1;
        if (patterns) patterns[i] = 255;
    }
    for (int i = 0; i < std::min(count, 8) && colours && materials; ++i) {
        if (materials[i] == -1) continue;
        uint32_t brushColour = uint32_t(materials[i]) & 0xFFFFFF;
        // The top byte tells how to read the value. For 0x0202A0B0 it is 2, so the next byte
        // selects entry 2 of the table, pattern 13, and only the low 16 bits, 0xA0B0, remain as
        // colour.
        const int kind = int(uint32_t(materials[i]) >> 24);
        if (kind == 2) {
            static const uint8_t kPatterns[] = {11, 12, 13, 14, 3, 4};
            const int sub = int((uint32_t(materials[i]) >> 16) & 0xFF);
            if (patterns) patterns[i] = sub < 6 ? kPatterns[sub] : 0;
            brushColour = uint32_t(materials[i]) & 0xFFFF;
        }
        const uint32_t pen = colours[i] & 0xFFFFFF;
        char name[64];
        // The name is the key by which equal pairs are found again. Pen 0x0000FF with brush 0xA0B0
        // gives "255,0,0 176,160,0". A later pair with the same colours then finds the texture an
        // earlier one added.
        std::snprintf(name, sizeof name, "%d,%d,%d %d,%d,%d", int(GetRValue(pen)),
                      int(GetGValue(pen)), int(GetBValue(pen)), int(GetRValue(brushColour)),
                      int(GetGValue(brushColour)), int(GetBValue(brushColour)));
        int32_t found = -1;
        for (int r = 0; r < Count(this) && found < 0; ++r)
            if (std::strncmp(static_cast<const MATERIAL*>(UseItem(kCatListTextures, r))->name, name,
                             sizeof(MATERIAL::name)) == 0)
                found = r;
        if (found < 0) {
            MATERIAL m;
            m.Init();
            std::memset(m.name, 0, sizeof m.name);
            std::memcpy(m.name, name, strnlen(name, sizeof m.name - 1));
            CLR0(&m.pen, 0, 0, pen, &m.brush, 0, brushColour, 0);
            if (!D2030(this, &m, nullptr, nullptr, nullptr)) return 0;
            found = Count(this) - 1;
        }
        slots[i] = int16_t(found);
    }
    return 1;
}

namespace {

constexpr int kChoiceSize = 128;
constexpr int kSlotsOffset = 62;
constexpr uint16_t kHandleFlag = 0x8000;
constexpr uint16_t kOwnDecors = 0x0004;
constexpr uint16_t kDecorsAdded = 0x0200;
constexpr int kDecorSetOffset = 84;

// Set slots of a record (eight, three for a handle) override the ones given.
void Override(const uint8_t* rec, int16_t* slots, int n) {
    for (int k = 0; k < n; ++k) {
        const int16_t v = ItemGet<int16_t>(rec, kSlotsOffset + 2 * k);
        if (v >= 0) slots[k] = v;
    }
}

void StartFrom(FINISHSLOTS* side, int base) {
    for (int16_t& s : side->slots)
        s = int16_t(base);
}

// Pens and brushes of finish slots: a slot left unset stands for the default pair.
void Paint(const CATALOG* c, FINISHSLOTS* side, HFILE file) {
    int16_t shown[8];
    // The default is put into a local copy, so side->slots still tells the caller which slots are
    // unset. Without it GetTexturePensAndBrushes would mark the brush and leave the pen unfilled.
    for (int k = 0; k < 8; ++k)
        shown[k] = side->slots[k] < 0 ? int16_t(kStandardTextureBase) : side->slots[k];
    c->GetTexturePensAndBrushes(shown, 8, side->pens, side->brushes, file);
}

// The slot numbers of a sample finish: the finish at `position` among the sample finishes.
int SampleSlots(const CATALOG* c, int list, int choice, int type, int position, LSSHORT* out) {
    if (!out) return 0;
    if (out->itemSize == 0 && out->count == 0) out->Create(kLsShortStep, 2);
    if (out->itemSize != 2) return 0;
    out->Clear();
    uint8_t rec[kChoiceSize];
    const LIST* l = c->UseList(list);
    if (!l || choice < 0 || choice >= l->count || !c->GetItemInList(list, rec, -1, choice, 0))
        return 0;
    // A cut (its kind at 109) has no sample slots; a model choice is read at the same places.
    if ((ItemGet<uint16_t>(rec, offsetof(BLOCKCHOICE, flags)) & BCF_CUT) && rec[109] != 0) return 1;
    const int side = list == 21 ? 18 : 29;
    // For a sample finish type the position is itself the slot number, and no sample choice is
    // looked up.
    if (type >= 0 && c->IsSampleFinishType(side, type)) {
        const int16_t p = int16_t(position);
        return out->AddItem(&p);
    }
    LIST pairs;
    std::memset(&pairs, 0, sizeof pairs);
    if (list == 21)
        c->GetSampleBlockChoicesOfChoice(choice, &pairs);
    else
        c->GetSampleModelChoicesOfChoice(choice, &pairs);
    int ok = 1;
    if (position >= 0 && position < pairs.count && pairs.itemSize == 4) {
        const int16_t sample =
            ItemGet<int16_t>(static_cast<const uint8_t*>(pairs.UseItem(position)), 2);
        // The second half of a pair is the rank of the sample choice, whose record replaces the
        // first one in rec. The slots it sets are the answer: values in slots 0 and 3 give out =
        // {0, 3}.
        if (c->GetItemInList(list, rec, -1, sample, 0)) {
            const bool handle = list == 32 && (ItemGet<uint16_t>(rec, 40) & kHandleFlag);
            for (int16_t k = 0; k < (handle ? 3 : 8) && ok; ++k)
                if (ItemGet<int16_t>(rec, kSlotsOffset + 2 * k) >= 0) ok = out->AddItem(&k);
        }
    }
    pairs.Destroy();
    return ok;
}

} // namespace

// The caller fills slots with the starting textures, and the choices override them in place in the
// order collected. The pens and brushes are then read from the merged slots, so all three arrays
// need eight entries.
int CATALOG::GetBlockChoicePensAndBrushes(const int16_t* choices, int count, int16_t* slots,
                                          SPEN* pens, SBRUSH* brushes, HFILE file) const {
    if (!slots || !pens || !brushes) return 0;
    LIST records;
    std::memset(&records, 0, sizeof records);
    int ok = CollectBlockChoices(choices, count, &records, file);
    for (int i = 0; ok && i < records.count; ++i)
        Override(static_cast<const uint8_t*>(records.UseItem(i)), slots, 8);
    records.Destroy();
    return ok && GetTexturePensAndBrushes(slots, 8, pens, brushes, file);
}

// Layers the finish: base first, then the model's own slots, then each choice. Handle choices go
// to a side of their own with three slots. Model -1 means there is no model and succeeds with
// nothing written.
int CATALOG::GetModelFinishPensAndBrushes(int model, const int16_t* choices, int count, int base,
                                          FINISHSLOTS* slots, FINISHSLOTS* handles,
                                          LIST* handleRecords, LSSHORT* decorSets,
                                          HFILE file) const {
    if (model == -1) return 1;
    if (!slots) return 0;
    StartFrom(slots, base);
    FINISHSLOTS ownHandles;
    // Without a handles output the handle slots go into a local one, so the loop needs no second
    // path.
    FINISHSLOTS* h = handles ? handles : &ownHandles;
    StartFrom(h, base);
    uint8_t rec[kChoiceSize];
    const LIST* models = UseList(kCatListModels);
    // Model numbers start at 1 and the list at 0. Model 0 has no record, but its choices are still
    // applied over the base.
    const bool withModel = model > 0 && models && model - 1 < models->count &&
                           GetItemInList(kCatListModels, rec, -1, model - 1, file);
    if (withModel) Override(rec, slots->slots, 8);
    if (decorSets) {
        if (decorSets->itemSize == 0 && decorSets->count == 0) decorSets->Create(kLsShortStep, 2);
        if (decorSets->itemSize != 2) return 0;
        decorSets->Clear();
        // Entry 0 is reserved for the model's own decor set, 5 + model - 1, so model 3 gives 7; -1
        // stands for none. It has to be added before the loop, which appends the choices' sets and
        // may overwrite entry 0.
        const int16_t own = int16_t(withModel ? 5 + model - 1 : -1);
        if (!decorSets->AddItem(&own)) return 0;
    }
    LIST records;
    std::memset(&records, 0, sizeof records);
    int ok = CollectModelChoices(choices, count, &records, nullptr, 1, file);
    for (int i = 0; ok && i < records.count; ++i) {
        const auto* r = static_cast<const uint8_t*>(records.UseItem(i));
        const uint16_t flags = ItemGet<uint16_t>(r, 40);
        if (flags & kHandleFlag) {
            Override(r, h->slots, 3);
            if (handleRecords) {
                if (handleRecords->itemSize == 0 && handleRecords->count == 0)
                    handleRecords->Create(4, kChoiceSize);
                ok = handleRecords->itemSize == kChoiceSize && handleRecords->AddItem(r);
            }
        } else {
            Override(r, slots->slots, 8);
        }
        if (decorSets && (flags & kOwnDecors)) {
            const int16_t set = ItemGet<int16_t>(r, kDecorSetOffset);
            ok = ok && decorSets->AddItem(&set);
            // Decors of their own that are not added to the model's replace them.
            if (!(flags & kDecorsAdded))
                ItemPut(static_cast<uint8_t*>(decorSets->UseItem(0)), 0, int16_t(-1));
        }
    }
    records.Destroy();
    Paint(this, slots, file);
    Paint(this, h, file);
    return ok;
}

// Works out the block side first and needs modelSide only when there is a model. A failure on the
// block side returns before the model outputs are touched.
int CATALOG::GetFinishPensAndBrushes(int base, const int16_t* blockChoices, int blockCount,
                                     int model, const int16_t* modelChoices, int modelCount,
                                     FINISHSLOTS* block, FINISHSLOTS* modelSide,
                                     FINISHSLOTS* handles, LIST* handleRecords, LSSHORT* decorSets,
                                     HFILE file) const {
    if (!block) return 0;
    StartFrom(block, base);
    LIST records;
    std::memset(&records, 0, sizeof records);
    int ok = CollectBlockChoices(blockChoices, blockCount, &records, file);
    for (int i = 0; ok && i < records.count; ++i)
        Override(static_cast<const uint8_t*>(records.UseItem(i)), block->slots, 8);
    records.Destroy();
    Paint(this, block, file);
    if (!ok) return 0;
    if (model == -1) return 1;
    return modelSide &&
           GetModelFinishPensAndBrushes(model, modelChoices, modelCount, base, modelSide, handles,
                                        handleRecords, decorSets, file);
}

int CATALOG::GetSampleTextureSlots(int choice, int position, LSSHORT* out) const {
    return SampleSlots(this, 21, choice, GetOnlyFinishTypeOfChoice(choice), position, out);
}

int CATALOG::GetSampleModelTextureSlots(int choice, int position, LSSHORT* out) const {
    return SampleSlots(this, 32, choice, GetModelChoiceFirstType(choice), position, out);
}

// ---------------------------------------------------------------------------------------
// The image file

int CATALOG::SetTextureFileIncorporationState(int texture, int incorporate, const char* folder) {
    if (IsOnDemand() || texture < 0 || texture >= Count(this)) return 0;
    LIST* renders = UseList(kCatListRenderMaterials);
    if (!renders || texture >= renders->count || renders->itemSize != kRenderSize) return 0;
    auto embedded = [&] {
        return ItemGet<int16_t>(static_cast<uint8_t*>(renders->UseItem(texture)), kRenderEmbedded);
    };
    auto setEmbedded = [&](int16_t v) {
        ItemPut(static_cast<uint8_t*>(renders->UseItem(texture)), kRenderEmbedded, v);
    };
    LIST* files = UseList(kCatListEmbeddedFiles);
    auto fileName = [&](int rank) {
        const auto* d = static_cast<const FILEDESC*>(files->UseItem(rank));
        return d ? orvex::FieldText(d->name, sizeof d->name) : std::string();
    };
    // Lets go of the current file. One that other textures still use stays and only this texture's
    // link is cut; one with a single user is removed from the catalogue. A rank beyond the file
    // list is simply reset.
    auto release = [&] {
        const int file = embedded();
        if (file < 0) return 1;
        if (file >= files->count) {
            setEmbedded(-1);
            return 1;
        }
        if (CountReferences(kCatListEmbeddedFiles, 0, file) <= 1)
            return RemoveItemsInCluster(kCatListEmbeddedFiles, 0, file, 1);
        setEmbedded(-1);
        return 1;
    };
    if (!incorporate) return release();

    // Only the picture's base name counts: the file is looked for in the texture folders.
    const std::string picture = orvex::FieldText(
        static_cast<const char*>(renders->UseItem(texture)) + kRenderPicture, kRenderPictureSize);
    std::string base = picture;
    // "C:\tex\oak.jpg" becomes "oak.jpg". Embedded files are compared by this name, without regard
    // to case.
    if (const size_t cut = base.find_last_of("\\/:"); cut != std::string::npos)
        base = base.substr(cut + 1);
    if (base.empty() || !orvex::IsPlainFileName(base.c_str())) return 0;
    const int current = embedded();
    if (current >= 0 && current < files->count &&
        CATALOG_EqualNoCase(fileName(current).c_str(), base.c_str()))
        return 1;
    if (!release()) return 0;
    // A file of that name already in the catalogue is shared. The search must follow the release,
    // because removing a file can change the ranks of the others.
    for (int r = 0; r < files->count; ++r)
        if (CATALOG_EqualNoCase(fileName(r).c_str(), base.c_str())) {
            setEmbedded(int16_t(r));
            return 1;
        }
    char path[MAX_PATH] = {};
    if (folder && *folder) {
        // The separator is added only when the folder does not already end in one. The length test
        // after it leaves room for the final zero in path.
        const std::string joined =
            std::string(folder) +
            (std::strchr("\\/", folder[std::strlen(folder) - 1]) ? "" : "\\") + base;
        if (joined.size() >= MAX_PATH) return 0;
        std::strcpy(path, joined.c_str());
    } else if (!TEXTURE_FindFile(base.c_str(), path)) {
        return 0;
    }
    FILEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    TLIST<unsigned char> bytes;
    bytes.Create(4096);
    int ok = InitFileDescFromFile(&desc, &bytes, path);
    ok = ok && AddItemInCluster(kCatListEmbeddedFiles, &desc, &bytes, 0);
    bytes.Destroy();
    if (!ok) return 0;
    // The new file was added at the end of the list, so its rank is the last one.
    setEmbedded(int16_t(files->count - 1));
    return 1;
}
