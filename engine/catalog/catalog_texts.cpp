/*
 * Reads and writes the texts of catalogue items, translates them through dictionaries, and
 * rebuilds the catalogue's dictionary from its texts. The texts of one item share one cluster of a
 * text list, as NUL-ended slots; the list and the cell type choose the text list and the slot. A
 * stored description goes through SetItemText, which also tells the dictionary of the change.
 * Lookups try the catalogue's own dictionary first, then those of its bases. The rebuild and the
 * language switch both walk kKeyLists through KeyedText, so a change there affects both.
 */
#include "engine/catalog/catalog_texts.h"

#include "engine/base/dico.h"
#include "engine/base/dico_lines.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_tables.h"
#include "platform/kernel/text_encoding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxItemSize = 512;

bool IsGeometryList(int list) {
    return list >= kGeometryListBase;
}

// The texts of one text cluster, slot by slot; a cluster without a final NUL ends at its
// last byte.
std::vector<std::string> SplitSlots(const char* bytes, int32_t n) {
    // The bytes "a", NUL, NUL give the two slots "a" and "", since an empty slot still counts;
    // that keeps later slots at their numbers. No bytes give no slots.
    std::vector<std::string> slots;
    int32_t at = 0;
    while (bytes && at < n) {
        int32_t end = at;
        while (end < n && bytes[end])
            ++end;
        slots.emplace_back(bytes + at, size_t(end - at));
        at = end + 1;
    }
    return slots;
}

// Inverse of SplitSlots: every slot gets its NUL, the last one too, so UseItemText can hand out a
// pointer to any slot of a cluster written this way.
std::string JoinSlots(const std::vector<std::string>& slots) {
    std::string out;
    for (const std::string& s : slots) {
        out += s;
        out += '\0';
    }
    return out;
}

void SetText(LSCHAR* text, const std::string& s) {
    if (!text) return;
    // The text is counted in bytes, so the item size must be 1 before the string and its NUL are
    // added.
    if (text->itemSize != 1) text->SetItemSize(1);
    text->Clear();
    text->AddItems(s.c_str(), int(s.size()) + 1);
}

std::string TextOf(const LSCHAR& text) {
    const char* p = static_cast<const char*>(text.UseItems());
    // Reading ends at the first NUL or at the item count, whichever comes first, so a text without
    // a NUL is not read past its end.
    if (!p || text.count <= 0) return std::string();
    size_t n = 0;
    while (n < size_t(text.count) && p[n])
        ++n;
    return std::string(p, n);
}

// Fixed-width fields need not hold a NUL: a name that fills the whole width is returned in full,
// and reading stops at the width.
std::string FieldText(const uint8_t* item, int offset, int width) {
    const char* p = reinterpret_cast<const char*>(item + offset);
    size_t n = 0;
    while (n < size_t(width) && p[n])
        ++n;
    return std::string(p, n);
}

// A dictionary's translation of a text in a language: true when a non-empty one exists.
bool LookUp(const DICO& d, const char* text, int language, std::string& out) {
    // With one language or none the dictionary has nothing to translate into, so the search is
    // skipped.
    if (!text || !*text || d.langs.count <= 1) return false;
    int line = d.FindLineInLang(text, nullptr, -1);
    if (line < 0) return false;
    LSCHAR buffer;
    buffer.Create(kLsCharStep, 1);
    int ok = d.GetStringFromLineRank(language, line, &buffer);
    // A line that exists but is empty in the wanted language counts as no translation, which lets
    // the caller go on to the next dictionary.
    out = ok ? TextOf(buffer) : std::string();
    buffer.Destroy();
    return !out.empty();
}

// Splits at line feeds and strips the carriage returns before them. The result has at least one
// line: an empty text gives one empty line, and "a\r\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t lf = text.find('\n', start);
        std::string line = text.substr(start, lf == std::string::npos ? lf : lf - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        lines.push_back(line);
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return lines;
}

// The key lists of the catalogue dictionary, in the order of their entries.
struct KeyList {
    // This number names a kind of dictionary entry and may differ from the list whose items are
    // walked; ItemListOf makes the step, for example from 10 to 9.
    int list;
    const char* prefix;
};
const KeyList kKeyLists[] = {{5, "CC"},    {7, "BN"},  {10, "BT"}, {17, "CN"}, {18, "BO"},
                             {21, "BC"},   {24, "MN"}, {27, "MT"}, {29, "MO"}, {32, "MC"},
                             {2010, "PG"}, {44, "FN"}, {4, "TN"},  {67, "CS"}, {49, "WD"},
                             {54, "WCT"},  {63, "WDT"}};

// The list whose items a key list walks.
int ItemListOf(int keyList) {
    switch (keyList) {
    case 10:
        return 9;
    case 27:
        return 24;
    case 54:
        return 53;
    case 63:
        return 62;
    default:
        return keyList;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Item texts

int CATALOG::GetItemText(LSCHAR* text, int list, int rank, int type, HFILE file) const {
    if (!text) return 0;
    // The output is emptied first, so every later exit leaves an empty text and not the caller's
    // old one.
    SetText(text, std::string());
    if (list == 36 || IsGeometryList(list)) return GetPrimitivesText(text, list, rank, file);
    // An item of list 15 has no text of its own here: its rank becomes that of the cluster which
    // holds it, and the text is read from list 9. SetItemText and UseItemText make the same step.
    if (list == 15) {
        rank = GetClusterRankOfItem(kCatListElements, rank);
        list = 9;
        if (rank < 0) return 0;
    }
    const int textList = GetTextList(list);
    // A list without texts is a success with an empty text, whereas a bad rank or an unreadable
    // cluster returns 0.
    if (textList < 0) return 1;
    const int slot = GetTextSlot(list, type);
    const VLIST* v = UseVList(textList);
    if (!v || rank < 0) return 0;
    LIST cluster;
    cluster.Create(kLsCharStep, 1);
    int ok = v->GetCluster(&cluster, rank, file);
    if (ok && slot >= 0) {
        std::vector<std::string> slots =
            SplitSlots(static_cast<const char*>(cluster.UseItems()), cluster.count);
        if (size_t(slot) < slots.size()) SetText(text, slots[size_t(slot)]);
    }
    cluster.Destroy();
    return ok ? 1 : 0;
}

// A missing translation is no failure: the source text stays in place and the result is still 1.
// Only descriptions and texts are translated, and only from catalogue version 23 on.
int CATALOG::GetItemTextWithTranslation(LSCHAR* text, int list, int rank, int type,
                                        HFILE file) const {
    if (!GetItemText(text, list, rank, type, file)) return 0;
    if (version < 23 || (type != kCellDescription && type != kCellText)) return 1;
    const std::string source = TextOf(*text);
    if (source.empty()) return 1;
    std::vector<char> out(source.size() * 4 + 4096);
    if (!TranslateText(source.c_str(), out.data(), int(out.size()))) return 1;
    std::string translated = out.data();
    const std::vector<std::string> from = Lines(source);
    const size_t have = Lines(translated).size();
    // Lines that the translation lacks are translated one by one.
    for (size_t i = have; i < from.size(); ++i) {
        std::vector<char> line(from[i].size() * 4 + 1024);
        if (TranslateText(from[i].c_str(), line.data(), int(line.size())) && line[0]) {
            translated += "\r\n";
            translated += line.data();
        }
    }
    SetText(text, translated);
    return 1;
}

int CATALOG::SetItemText(const LSCHAR* text, int list, int rank, int type) {
    if (IsOnDemand()) return 0;
    if (list == 36 || IsGeometryList(list)) return SetPrimitivesFromText(text, list, rank);
    if (list == 15) {
        rank = GetClusterRankOfItem(kCatListElements, rank);
        list = 9;
        if (rank < 0) return 0;
    }
    const int textList = GetTextList(list);
    const int slot = GetTextSlot(list, type);
    VLIST* v = textList >= 0 ? UseVList(textList) : nullptr;
    if (!v || slot < 0 || rank < 0) return 0;
    // The text list follows its items: a text cluster is made for an item that has none.
    const int ownerList = list == textList ? GetParentList(textList) : list;
    const LIST* owner = UseList(ownerList);
    // The rank is accepted when its text cluster already exists or when the owning list has such
    // an item, so the padding below cannot create texts beyond the last item.
    if (rank >= v->clusters.count && (!owner || rank >= owner->count)) return 0;
    // Clusters are matched to items by rank, so all gaps up to this rank are filled with empty
    // ones. With 3 clusters and rank 5, three are added.
    while (v->clusters.count <= rank)
        if (!v->AddCluster(nullptr, 0)) return 0;
    // This must come before the new script is stored, while the block still has its old one;
    // RegenerateBlockFromScript follows once the new script is in place.
    if (list == 9 && type == kCellScript) PrepareBlockRegeneration(rank);
    std::string neu = text ? TextOf(*text) : std::string();
    // A script is stored with its unknown codes marked by '?', so that the user sees which
    // call the expansion could not follow.
    // In the element-per-line form a script is the line's own mark ("=" and the like), not
    // calls to check.
    const uint32_t extended = extendedFlags; // by value: the field is packed
    if (type == kCellScript && (list == 9 || list == 24) && !neu.empty() &&
        !(extended & CATEXT_PER_LINE)) {
        LIST marked;
        marked.Create(kLsCharStep, 1);
        if (marked.AddItems(neu.c_str(), int(neu.size()) + 1) &&
            MarkUnknownCodes(&marked, list, rank) && marked.UseItems())
            neu = static_cast<const char*>(marked.UseItems());
        marked.Destroy();
    }
    int32_t n = 0;
    const char* bytes = static_cast<const char*>(v->UseCluster(rank, &n));
    // The slots are copies, so the old text passed to RecordTextChange and the other slots stay
    // valid while the cluster is replaced.
    std::vector<std::string> slots = SplitSlots(bytes, n);
    // The dictionary is told before the text is stored, and its result is not checked: a
    // dictionary that refuses the change does not stop the text from being saved.
    if ((type == kCellDescription || type == kCellText) && !slots.empty())
        RecordTextChange(size_t(slot) < slots.size() ? slots[size_t(slot)].c_str() : "",
                         neu.c_str(), 1);
    // Missing slots before the wanted one are made empty. Writing slot 2 of a cluster that has one
    // slot adds slots 1 and 2, and slot 0 keeps its text.
    while (slots.size() <= size_t(slot))
        slots.emplace_back();
    slots[size_t(slot)] = neu;
    const std::string joined = JoinSlots(slots);
    if (!v->PutCluster(joined.data(), int(joined.size()), rank)) return 0;
    // Regeneration and reading work from the stored script, so they run only after PutCluster has
    // succeeded.
    if (type == kCellScript) {
        if (list == 9) RegenerateBlockFromScript(rank);
        if (list == 24) ReadModelScript(rank);
    }
    return 1;
}

// A cluster of -1 means that item is already a rank in the whole list; otherwise the pair is
// turned into one. UseItemTextAt follows the same convention.
int CATALOG::SetItemTextAt(const LSCHAR* text, int list, int cluster, int item, int type) {
    int rank = cluster == -1 ? item : ClusterAndItemToItem(list, cluster, item);
    return rank >= 0 ? SetItemText(text, list, rank, type) : 0;
}

// Returns a pointer into the cluster and not a copy, so it should not be kept across a change of
// the text. A null pointer means that the list has no texts or that the catalogue is on demand; a
// missing rank or slot gives an empty string.
const char* CATALOG::UseItemText(int list, int rank, int type) const {
    if (list == 15) {
        rank = GetClusterRankOfItem(kCatListElements, rank);
        list = 9;
    }
    const int textList = GetTextList(list);
    if (textList < 0 || IsOnDemand()) return nullptr;
    const VLIST* v = UseVList(textList);
    if (!v) return nullptr;
    const int slot = GetTextSlot(list, type);
    int32_t n = 0;
    const char* bytes = rank >= 0 && rank < v->clusters.count
                            ? static_cast<const char*>(v->UseCluster(rank, &n))
                            : nullptr;
    int32_t at = 0;
    for (int s = 0; bytes && s >= 0 && at < n; ++s) {
        int32_t end = at;
        while (end < n && bytes[end])
            ++end;
        // A slot that runs to the end of an unterminated cluster cannot be handed out.
        if (s == slot) return end < n ? bytes + at : "";
        at = end + 1;
    }
    return "";
}

const char* CATALOG::UseItemTextAt(int list, int cluster, int item, int type) const {
    int rank = cluster == -1 ? item : ClusterAndItemToItem(list, cluster, item);
    return UseItemText(list, rank, type);
}

int CATALOG::GetScriptDirectiveText(int list, int rank, int directive, char* buffer, int size,
                                    HFILE file) const {
    if (!buffer || size <= 0) return 0;
    // The buffer is ended at once, so it holds an empty string when the script cannot be read.
    buffer[0] = 0;
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    int found = 0;
    if (GetItemText(&script, list, rank, kCellScript, file))
        found = GetScriptTokenText(TextOf(script).c_str(), directive, buffer, size);
    script.Destroy();
    return found;
}

// ---------------------------------------------------------------------------------------
// Translation

int CATALOG::TranslateText(const char* text, char* buffer, int size) const {
    if (!text || !buffer || size <= 0 || version <= 22) return 0;
    const int language = dico.curLang;
    // The catalogue itself comes first and its bases follow, nearest first, so its own translation
    // wins. The limit of 64 ends the walk even if the bases form a loop.
    std::vector<const CATALOG*> chain;
    for (const CATALOG* c = this; c && chain.size() < 64; c = c->UseBase())
        chain.push_back(c);
    auto find = [&](const char* key, std::string& out) {
        for (const CATALOG* c : chain) {
            if (c != this) const_cast<CATALOG*>(c)->dico.curLang = language;
            if (LookUp(c->dico, key, language, out)) return true;
        }
        return false;
    };
    std::string out;
    bool found = find(text, out);
    if (!found) {
        // When the whole text is unknown, the part before the first '@' is tried: "Door@2" is
        // looked up as "Door". A text that starts with '@' has no such part and stays
        // untranslated.
        if (const char* at = std::strchr(text, '@'); at && at != text) {
            std::string head(text, size_t(at - text));
            found = find(head.c_str(), out);
        }
    }
    if (!found) return 0;
    orvex::CopyCut(buffer, size, out);
    return 1;
}

// Works by setting the dictionary's current language for one call and restoring it afterwards, so
// even this const method briefly changes the catalogue. Bases searched on the way keep the
// requested language; each TranslateText sets it again before looking there.
int CATALOG::TranslateTextTo(const char* text, char* buffer, int size, int language) const {
    auto* self = const_cast<CATALOG*>(this);
    const int32_t keep = dico.curLang;
    self->dico.curLang = language;
    int ok = TranslateText(text, buffer, size);
    self->dico.curLang = keep;
    return ok;
}

int CATALOG::TranslateTextToUser(const char* text, char* buffer, int size) const {
    int language = DICO_GetCurLang();
    // Without a valid user language the dictionary's current one is used.
    return TranslateTextTo(text, buffer, size, language < 1 ? dico.curLang : language);
}

int CATALOG::HasTranslatableNames(int list, const CATALOG* catalogue) {
    switch (list) {
    case 5:
    case 7:
    case 18:
    case 21:
    case 24:
    case 29:
    case 32:
    case 44:
    case 49:
    case 53:
    case 62:
        return 1;
    case 4:
        return catalogue &&
               std::strncmp(catalogue->name, "@Textures standards", sizeof catalogue->name) == 0;
    default:
        return 0;
    }
}

int CATALOG::TranslateName(void* item, int list) const {
    const CATFIELD* f = FindField(list, kCellName);
    if (!item || !f || f->offset < 0 || f->width <= 1) return 0;
    const int itemSize = GetSchemaItemSize(list);
    // The width is limited to what remains of the item after the field's offset, so that clearing
    // the field cannot run into the next item.
    const int width = itemSize > 0 ? std::min<int>(f->width, itemSize - f->offset) : f->width;
    char* field = static_cast<char*>(item) + f->offset;
    std::string name = FieldText(reinterpret_cast<const uint8_t*>(field), 0, width);
    std::vector<char> out(size_t(width) + 1);
    if (!TranslateText(name.c_str(), out.data(), width)) return 0;
    // The whole field is cleared before the copy, so no tail of a longer old name remains after a
    // shorter translation.
    std::memset(field, 0, size_t(width));
    std::memcpy(field, out.data(), std::strlen(out.data()));
    return 1;
}

int CATALOG::TranslateNames(LIST* items, int list) const {
    if (!items) return 0;
    for (int i = 0; i < items->count; ++i)
        if (void* p = items->UseItem(i)) TranslateName(p, list);
    return 1;
}

// Returns 1 when there is nothing to record, that is for an empty or unchanged new text, and 0
// when the dictionary is open on its file or refuses the change.
int CATALOG::RecordTextChange(const char* oldText, const char* newText, int replace) {
    if (!newText || !*newText) return 1;
    if (oldText && std::strcmp(oldText, newText) == 0) return 1;
    if (dico.flags & DICO_FILEOPEN) return 0;
    if (replace && oldText && *oldText) {
        int line = dico.FindLineInLang(oldText, nullptr, -1);
        if (line >= 0) {
            std::string found;
            LSCHAR key;
            key.Create(kLsCharStep, 1);
            dico.GetStringFromLineRank(dico.keyLang, line, &key);
            found = TextOf(key);
            key.Destroy();
            // The line is rewritten only if its key-language string is exactly the old text. Its
            // other languages then stay attached to the new text; in the other cases a new line is
            // inserted.
            if (found == oldText) {
                if (!dico.SetStringFromLineRank(dico.keyLang, line, newText)) return 0;
                // The changed string may no longer fit the order of the lines, so they are sorted
                // again.
                return dico.SortLines(dico.keyLang) ? 1 : 0;
            }
        }
    }
    return dico.InsertLine(nullptr, newText, nullptr) >= 0 ? 1 : 0;
}

namespace {

// Whether a component of one of the catalogue's own blocks calls the block.
bool CalledByOwnBlock(const CATALOG& c, int block) {
    const VLIST* components = c.UseVList(kCatListComponents);
    if (!components) return false;
    for (int k = 0; k < components->items.count; ++k) {
        uint8_t rec[256];
        if (!components->items.GetItem(rec, k, 0)) return false;
        int16_t category, inCategory;
        std::memcpy(&category, rec + kComponentCategoryOffset, 2);
        std::memcpy(&inCategory, rec + kComponentBlockOffset, 2);
        if (category < 0 || c.ClusterAndItemToItem(kCatListBlocks, category, inCategory) != block)
            continue;
        const int owner = components->GetClusterRank(k, 0);
        if (owner >= 0 && !c.IsItemStandard(kCatListBlocks, owner)) return true;
    }
    return false;
}

// The translatable text of item i of a key list and its key code; false when it gives none.
bool KeyedText(const CATALOG& c, int keyList, int i, std::string& text, std::string& key) {
    const int list = ItemListOf(keyList);
    const int nameList = list == 9 ? 7 : list;
    uint8_t item[kMaxItemSize];
    const LIST* l = c.UseList(nameList);
    // The item is copied into a fixed buffer, so lists with larger items are refused here and give
    // no text.
    if (!l || l->itemSize <= 0 || l->itemSize > kMaxItemSize || !l->GetItem(item, i, 0))
        return false;
    LSCHAR t;
    t.Create(kLsCharStep, 1);
    if (keyList == 10 || keyList == 27 || keyList == 63) {
        c.GetItemText(&t, list, i, kCellDescription, 0);
        text = TextOf(t);
    } else if (keyList == 54) {
        c.GetItemText(&t, list, i, kCellText, 0);
        text = TextOf(t);
    } else {
        const CATFIELD* f = CATALOG::FindField(nameList, kCellName);
        text = f && f->offset >= 0
                   ? FieldText(item, f->offset, std::min<int>(f->width, l->itemSize - f->offset))
                   : std::string();
    }
    t.Destroy();
    // Key code.
    char code[80] = "";
    // A block is keyed by the first 32 bytes of its first element, or by its own code if it has no
    // element.
    auto blockKey = [&](int block) {
        const VLIST* elements = c.UseVList(kCatListElements);
        uint8_t element[64];
        if (elements && elements->GetItemInCluster(element, block, 0, 0)) {
            key = FieldText(element, 0, 32);
        } else {
            c.GetItemCode(code, kCatListBlocks, block, 0, sizeof code);
            key = code;
        }
    };
    switch (keyList) {
    case 7:
    case 10:
        blockKey(i);
        break;
    case 17: {
        int block = c.GetClusterRankOfItem(kCatListComponents, i);
        if (block < 0) return false;
        blockKey(block);
        break;
    }
    case 18:
    case 29:
        key = std::to_string(int(item[30]));
        break;
    case 27:
        c.GetItemCode(code, kCatListModels, i, 0, sizeof code);
        key = code;
        break;
    case 2010: {
        int16_t v;
        // The offset is odd, so the 16-bit value is copied out and not read through a pointer.
        std::memcpy(&v, item + 29, 2);
        key = std::to_string(v);
        break;
    }
    default:
        c.GetItemCode(code, list, i, 0, sizeof code);
        key = code;
        break;
    }
    // Which items give a text.
    const bool standardBase = c.baseTitle[0] == '#';
    const bool filtered =
        keyList != 18 && keyList != 29 && keyList != 21 && keyList != 32 && keyList != 2010;
    // Under a base whose title starts with '#', standard items give no text, except the name of a
    // standard block that one of the catalogue's own blocks calls. Five key lists are exempt from
    // this filter.
    if (standardBase && filtered && c.IsItemStandard(list, i) &&
        !(keyList == 7 && CalledByOwnBlock(c, i)))
        return false;
    if (c.property13 == 1) {
        if (keyList == 7 || keyList == 10) {
            int category = c.GetClusterRankOfItem(kCatListBlocks, i);
            char cc[8] = "";
            c.GetItemCode(cc, kCatListCategories, category, 0, sizeof cc);
            if (cc[0] == '@' &&
                (std::strcmp(cc + 1, "REG") == 0 || std::strcmp(cc + 1, "EGL") == 0))
                return false;
        }
        if ((keyList == 29 || keyList == 32) && text.rfind("-------> ", 0) == 0) return false;
        if (keyList == 21 && text == key) return false;
        if (keyList == 2010) return false;
    }
    // The part from the '@' on is dropped, so "Door@2" and "Door@3" both give "Door". A name that
    // starts with '@' becomes empty and gives no entry.
    if (keyList == 7 || keyList == 29) {
        size_t at = text.find('@');
        if (at != std::string::npos) text.resize(at);
    }
    if (keyList == 2010 && (text.empty() || text[0] != '!')) return false;
    return !text.empty();
}

int KeyListCount(const CATALOG& c, int keyList) {
    if (keyList == 4 && !CATALOG::HasTranslatableNames(4, &c)) return 0;
    const LIST* l = c.UseList(ItemListOf(keyList) == 9 ? 7 : ItemListOf(keyList));
    return l ? l->count : 0;
}

} // namespace

// The old dictionary is copied aside, the entries are built afresh from the catalogue's texts, and
// the copy is merged in last so that earlier translations are not lost. It returns 0 without
// changes if the dictionary is open on its file.
int CATALOG::ResetStringsInDico() {
    if (dico.flags & DICO_FILEOPEN) return 0;
    DICO saved;
    saved.Init();
    if (!saved.Copy(&dico)) {
        saved.Destroy();
        return 0;
    }
    dico.Clear();
    const int keyLanguage = language < 1 ? 1 : language;
    dico.keyLang = int16_t(keyLanguage);
    int ok = dico.AddMissingLanguages();
    int n = 1;
    char key[160];
    // The lines are gathered, then sorted into the dictionary in one pass.
    std::vector<DICOLINE> lines;
    auto add = [&](const std::string& ident, const std::string& text) {
        lines.push_back({ident, text});
    };
    const std::string catalogName = FieldText(reinterpret_cast<const uint8_t*>(name), 0, 31);
    if (!catalogName.empty()) {
        std::snprintf(key, sizeof key, "$%05d_CN_%s", n++,
                      FieldText(reinterpret_cast<const uint8_t*>(code), 0, 9).c_str());
        add(key, catalogName);
    }
    for (const KeyList& k : kKeyLists) {
        const int count = KeyListCount(*this, k.list);
        for (int i = 0; ok && i < count; ++i) {
            std::string text, code;
            // Skipped items take no number, so the numbers run on without gaps across all key
            // lists: after "$00001_CN_..." the first item that gives a text gets $00002.
            if (!KeyedText(*this, k.list, i, text, code)) continue;
            std::snprintf(key, sizeof key, "$%05d_%s_%s", n++, k.prefix, code.c_str());
            add(key, text);
            // Further lines that hold an '@' get their own entry.
            std::vector<std::string> lines = Lines(text);
            for (size_t l = 1; l < lines.size(); ++l) {
                // The cut comes before the search, so an '@' beyond the first 80 characters does
                // not make an entry.
                if (lines[l].size() > 80) lines[l].resize(80);
                if (lines[l].find('@') == std::string::npos) continue;
                std::snprintf(key, sizeof key, "\xA7%d", int(l));
                add(key, lines[l]);
            }
        }
    }
    LSCHAR script;
    script.Create(kLsCharStep, 1);
    LIST declarations;
    declarations.Create(kLsCharStep, 1);
    for (int b = 0; ok && b < UseList(kCatListBlocks)->count; ++b) {
        GetItemText(&script, kCatListBlocks, b, kCellScript, 0);
        std::string s = TextOf(script);
        // Only this copy is put in lower case, so "@VAR" is found as well; the stored script keeps
        // its case.
        for (char& ch : s)
            ch = char(platform::Cp1252Lower(static_cast<unsigned char>(ch)));
        if (s.find("@var") == std::string::npos) continue;
        if (!GetScriptDeclarations(b, &declarations)) continue;
        const char* p = static_cast<const char*>(declarations.UseItems());
        // The declarations lie one after another, each ended by a NUL. A quoted "Width" in block 3
        // loses its quotes and gets the key @var:3:Width.
        for (int at = 0; p && at < declarations.count;) {
            std::string text(p + at, strnlen(p + at, size_t(declarations.count - at)));
            at += int(text.size()) + 1;
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
                text = text.substr(1, text.size() - 2);
            if (text.size() > 127) text.resize(127);
            if (text.empty()) continue;
            std::snprintf(key, sizeof key, "@var:%d:%s", b, text.c_str());
            add(key, text);
        }
    }
    script.Destroy();
    declarations.Destroy();
    if (language == 1 || language == 2) {
        std::snprintf(key, sizeof key, "$%05d_LETTER_%s", n++, "LEFT");
        add(key, language == 1 ? "G" : "L");
        std::snprintf(key, sizeof key, "$%05d_LETTER_%s", n++, "RIGHT");
        add(key, language == 1 ? "D" : "R");
    }
    if (ok) ok = DICO_InsertLines(&dico, lines);
    if (ok) ok = dico.MergeFrom(&saved, 1);
    saved.Destroy();
    return ok;
}

// Replaces the stored names and descriptions by their translations, then passes the language on to
// the bases. Texts without a translation stay as they are. An on-demand catalogue only changes its
// language settings, because its items are not rewritten.
int CATALOG::SwitchLanguage(int lang, int forgetOwnTexts) {
    if (lang < 1 || lang >= DICO_LANG_COUNT) return 0;
    if (lang == language) return 1;
    if (!IsOnDemand()) {
        char out[kMaxItemSize];
        const std::string catalogName =
            FieldText(reinterpret_cast<const uint8_t*>(name), 0, sizeof name);
        if (TranslateTextTo(catalogName.c_str(), out, sizeof name, lang)) {
            std::memset(name, 0, sizeof name);
            std::memcpy(name, out, std::strlen(out));
        }
        for (const KeyList& k : kKeyLists) {
            if (k.list == 2010) continue;
            const int count = KeyListCount(*this, k.list);
            const int list = ItemListOf(k.list);
            const int nameList = list == 9 ? 7 : list;
            for (int i = 0; i < count; ++i) {
                std::string text, key;
                if (!KeyedText(*this, k.list, i, text, key)) continue;
                std::vector<char> t(text.size() * 4 + 4096);
                if (!TranslateTextTo(text.c_str(), t.data(), int(t.size()), lang)) continue;
                // Descriptions live in the text lists and not in a field of the item, so they are
                // stored through SetItemText.
                if (k.list == 10 || k.list == 27) {
                    LSCHAR d;
                    d.Create(kLsCharStep, 1);
                    SetText(&d, t.data());
                    SetItemText(&d, list, i, kCellDescription);
                    d.Destroy();
                    continue;
                }
                const CATFIELD* f = FindField(nameList, kCellName);
                auto* item = static_cast<char*>(UseItem(nameList, i));
                if (!f || f->offset < 0 || !item) continue;
                const int width = std::min<int>(f->width, GetSchemaItemSize(nameList) - f->offset);
                std::string translated = t.data();
                // One byte is kept for the NUL: in a field of 31 bytes a translation of 40
                // characters is cut to 30.
                if (int(translated.size()) > width - 1) {
                    // The cut form is what the field shows: it becomes the translation.
                    translated.resize(size_t(width - 1));
                    if (!(dico.flags & DICO_FILEOPEN))
                        dico.SetStringFromKey(lang, text.c_str(), translated.c_str());
                }
                std::memset(item + f->offset, 0, size_t(width));
                std::memcpy(item + f->offset, translated.data(), translated.size());
            }
        }
    }
    dico.curLang = lang;
    language = int16_t(lang);
    // The own language is already set here, so a loop of bases ends at the test for an unchanged
    // language. Bases are told to keep their texts.
    if (CATALOG* b = UseBase()) b->SwitchLanguage(lang, 0);
    if (forgetOwnTexts && !IsOnDemand()) {
        for (int b = 0; b < UseList(kCatListBlocks)->count; ++b) {
            if (IsItemStandard(kCatListBlocks, b)) continue;
            if (char* n = static_cast<char*>(UseItem(kCatListBlockNames, b))) std::memset(n, 0, 31);
            // A null text stores an empty description. RecordTextChange ignores empty new texts,
            // so the dictionary keeps its line for the old one.
            SetItemText(nullptr, kCatListBlocks, b, kCellDescription);
        }
        for (int m = 0; m < UseList(kCatListModels)->count; ++m)
            if (!IsItemStandard(kCatListModels, m))
                SetItemText(nullptr, kCatListModels, m, kCellDescription);
    }
    return 1;
}

int CATALOG::CopyBaseTranslations(int lang) {
    if (lang == language || (dico.flags & DICO_FILEOPEN)) return 1;
    std::vector<CATALOG*> chain;
    for (CATALOG* b = UseBase(); b && chain.size() < 64; b = b->UseBase())
        chain.push_back(b);
    // The bases are merged from the farthest to the nearest, the reverse of the order in which the
    // chain was gathered.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (!dico.MergeLangFrom(&(*it)->dico, lang, 1)) return 0;
    return 1;
}

// A catalogue without bases gives 1; otherwise one base that lacks the language or has it empty is
// enough for 0.
int CATALOG::BasesHaveLanguage(int lang) const {
    int depth = 0;
    for (const CATALOG* b = UseBase(); b && depth < 64; b = b->UseBase(), ++depth)
        if (lang < 0 || lang >= b->dico.langs.count || b->dico.IsLangEmpty(lang)) return 0;
    return 1;
}

int CATALOG::GetColumnTitle(int type, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    return ILS(0, UINT(3000 + type), buffer, size);
}

// The language switch of a catalogue read from its file or renewed from its base.
int CATALOG::SwitchTextsToLanguage(int lang) {
    if (lang < 1) lang = 1;
    SwitchLanguage(lang, 0);
    // SwitchLanguage returns early when the catalogue already has this language, so the
    // dictionary's current language is set here as well.
    dico.curLang = lang;
    return 1;
}

int CATALOG::RebuildDicoFromTexts() {
    return ResetStringsInDico();
}

int CATALOG_LoadDictionary(const char* path, DICO* out) {
    if (!path || !out) return 0;
    // No constructor runs: the record starts as zeroed memory, and Destroy is called before it is
    // freed even when loading fails.
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!c) return 0;
    // The dictionary is copied out because the temporary catalogue and its own dictionary do not
    // outlive this call.
    int ok = D2003(c, path) == 1 && out->Copy(&c->dico);
    c->Destroy();
    std::free(c);
    return ok;
}
