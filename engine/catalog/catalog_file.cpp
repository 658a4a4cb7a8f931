// The catalogue file: writer, full reader with the upgrades to version 43, on-demand reader,
// header check, base catalogues and the generated identifier.
#include "engine/catalog/catalog_file.h"

#include "engine/base/file.h"
#include "engine/base/hooks.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/base/material.h"
#include "engine/base/msg.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_flat.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_probe.h"
#include "engine/catalog/catalog_props.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_texts.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/catalog/catalog_wizards.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/safe_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// ---- Bytes of items ---------------------------------------------------------------------

// Calls fn on each in-memory item of a list whose items are at least `need` bytes.
void ForEach(LIST* l, int need, const std::function<void(uint8_t*)>& fn) {
    // A list whose items are shorter than `need` is skipped as a whole, so the offsets a callback
    // uses stay inside each item as long as `need` covers the furthest of them.
    if (!l || l->itemSize < need) return;
    for (int i = 0; i < l->count; ++i)
        if (auto* item = static_cast<uint8_t*>(l->UseItem(i))) fn(item);
}

void ForEachIndexed(LIST* l, int need, const std::function<void(int, uint8_t*)>& fn) {
    if (!l || l->itemSize < need) return;
    for (int i = 0; i < l->count; ++i)
        if (auto* item = static_cast<uint8_t*>(l->UseItem(i))) fn(i, item);
}

// ---- Files ------------------------------------------------------------------------------

bool WriteBytes(HFILE h, const void* bytes, int64_t n) {
    // Nothing to write is a success even with a null pointer, which the data of an empty vector
    // may be. A short write, as on a full disk, counts as a failure.
    if (n == 0) return true;
    if (n < 0 || n > INT32_MAX || !bytes) return false;
    UINT put = _lwrite(h, static_cast<const char*>(bytes), UINT(n));
    return put != UINT(HFILE_ERROR) && put == UINT(n);
}

// The product is taken in 64 bits, since count and item size are both 32-bit numbers that may come
// from a file. Null and empty lists count as 0 bytes.
int64_t ListBytes(const LIST* l) {
    if (!l || l->count <= 0 || l->itemSize <= 0) return 0;
    return int64_t(l->count) * l->itemSize;
}

// Reads a list whose header came from the file, from the current position; the data field
// (a file offset) is dropped first, so that a failure leaves no stray value in it.
bool ReadItems(LIST* l, HFILE h) {
    if (!l) return false;
    return l->AllocAndRead(h) == 1;
}

// The data field of a header read from a file names no block of ours.
void DropData(LIST* l) {
    if (l) l->data = 0;
}

// Drops the data fields of the LIST headers that items of a list embed (at the given offsets).
void DropEmbedded(LIST* l, std::initializer_list<int> offsets) {
    if (!l) return;
    // The items must reach the end of the furthest header: offsets up to 80 with headers of 20
    // bytes need 100 bytes. Shorter items are left untouched.
    int need = 0;
    for (int o : offsets)
        need = std::max(need, o + int(sizeof(LIST)));
    if (l->itemSize < need) return;
    for (int i = 0; i < l->count; ++i)
        if (auto* item = static_cast<uint8_t*>(l->UseItem(i)))
            for (int o : offsets)
                reinterpret_cast<LIST*>(item + o)->data = 0;
}

// A geometry set is five LIST headers side by side, 20 bytes apart. Sizing, offsets and writing
// walk them through this one table, so the three agree on the order.
const int kSetOffsets[5] = {0, 20, 40, 60, 80};

// Either kind of slash ends the folder part and the extension stays. A path without a slash is
// returned whole.
std::string FileTitleOf(const char* path) {
    std::string p = path ? path : "";
    size_t at = p.find_last_of("\\/");
    return at == std::string::npos ? p : p.substr(at + 1);
}

void ShowHeaderWarning(int code, const char* path) {
    int id = CATALOG_HeaderErrorString(code);
    if (id) MSG_Warning(0, 0, nullptr, UINT(id), path);
}

// Both ends are byte offsets in the catalogue record and both are included: 1319 to 1617 clears
// 299 bytes.
void ZeroRange(CATALOG* c, int from, int to) {
    std::memset(reinterpret_cast<uint8_t*>(c) + from, 0, size_t(to - from + 1));
}

// Removes leading and trailing blanks of a fixed text field.
void TrimField(uint8_t* field, int width) {
    // The field may fill its whole width without a closing zero, hence strnlen. The rest of the
    // field is zeroed, and a field of blanks becomes empty. Characters other than the plain blank
    // are not trimmed.
    std::string s(reinterpret_cast<char*>(field), strnlen(reinterpret_cast<char*>(field), width));
    size_t a = s.find_first_not_of(' ');
    size_t b = s.find_last_not_of(' ');
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    std::memset(field, 0, size_t(width));
    std::memcpy(field, s.data(), s.size());
}

// Items of cluster `rank` of a VLIST in memory: [first, first + count) of its item list.
bool ClusterRange(const VLIST* v, int rank, int* first, int* count) {
    // The descriptor is checked against the item count before any caller walks it, with the sum
    // taken in 64 bits. On false the two outputs are not written, so callers must not use them.
    if (!v || rank < 0 || rank >= v->clusters.count) return false;
    INDEX d;
    if (!v->clusters.GetItem(&d, rank, 0)) return false;
    if (d.first < 0 || d.count < 0 || int64_t(d.first) + d.count > v->items.count) return false;
    *first = d.first;
    *count = d.count;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Names and codes

int CATALOG_IsPlainFileName(const char* name, int size) {
    // The name is later glued between a folder and ".cat", so separators, a drive colon and ".."
    // are refused to keep the result in that folder. The terminating zero must lie within `size`
    // bytes. A name such as "a..b" is refused too.
    if (!name || !*name) return 0;
    size_t n = strnlen(name, size_t(size));
    if (n >= size_t(size)) return 0;
    if (std::strpbrk(name, "\\/:")) return 0;
    if (std::strstr(name, "..")) return 0;
    return 1;
}

// Codes without a string give 0, on which ShowHeaderWarning shows no box.
int CATALOG_HeaderErrorString(int code) {
    switch (code) {
    case CATHDR_OPEN:
        return 203;
    case CATHDR_SHORT:
        return 205;
    case CATHDR_FORMAT:
        return 209;
    case CATHDR_DATA:
        return 210;
    case CATHDR_NEWER:
        return 399;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Header

int CATALOG::CheckHeader(HFILE file) {
    // The file's record is read straight over this object, so it must hold no blocks when called:
    // they would be lost, not freed. After a good return the list headers hold file offsets, which
    // each caller has to drop or keep apart.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    if (file <= 0) return CATHDR_OPEN;
    int64_t length = orvex::FileSizeOf(file);
    UINT got = _lread(file, this, kCatalogRecordSize);
    // A record cut short by the end of the file passes if it has the minimum length; the fields
    // beyond its end keep the zeros set above.
    if (got == UINT(HFILE_ERROR) || got < UINT(kCatalogHeaderMinimum)) {
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        return CATHDR_SHORT;
    }
    // The magic number and the lowest format come first, so a foreign file is reported as a wrong
    // format and not as one from a newer program. On these two errors the fields read stay in the
    // object.
    if (magic != kCatalogMagic || format < 4) return CATHDR_FORMAT;
    if (format > kCatalogFormat || version > kCatalogVersion) return CATHDR_NEWER;
    if (orvex::ItemGet<int32_t>(reinterpret_cast<uint8_t*>(this), 1616) != 0)
        ZeroRange(this, 1319, 1617);
    // A header without a size takes the real file length, if that fits in 32 bits.
    if (fileSize == 0 && length > 0 && length <= INT32_MAX) fileSize = int32_t(length);
    // These defaults for older files are set here and not among the upgrade steps of D2003,
    // because the header probe and the on-demand open use this check too.
    if (version < 25) property9 = 0;
    if (version <= 28) {
        ZeroRange(this, 1319, 1617);
        property16 = 255;
    }
    if (version <= 30) optionFlags &= uint16_t(~CATOPT_4000);
    return 0;
}

int CATALOG::ReadHeaderFromFile(const char* path, int warn) {
    if (!path) return 0;
    // Nothing is denied to other users of the file, since only the header is read. D2003 and
    // OpenOnDemand, which go on to the body, keep writers out.
    HFILE h = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
    if (h == HFILE_ERROR) return 0;
    int code = CheckHeader(h);
    _lclose(h);
    // The header read here is never a live catalogue: no handle, base or block of it is kept,
    // so that destroying the record frees nothing that the file named.
    fileHandle = 0;
    base = 0;
    for (int n = 0; n < kCatalogFixedLists; ++n)
        DropData(UseList(n));
    std::memset(static_cast<void*>(&dico), 0, sizeof dico);
    dico.Init();
    if (code && warn) ShowHeaderWarning(code, path);
    return code == 0 ? 1 : 0;
}

// The probe of the folder synchronisation reads the header through the same check.
int CATALOG_CheckFileHeader(const char* path, int* flag) {
    // The flag is cleared before any check, so a failed call still leaves 0 in it. On success it
    // carries bit 0 of the extended flags.
    if (flag) *flag = 0;
    if (!path) return 0;
    auto* header = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!header) return 0;
    int ok = header->ReadHeaderFromFile(path, 0);
    if (ok && flag) *flag = (header->extendedFlags & 0x01) ? 1 : 0;
    std::free(header);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Sizes and the writer

int CATALOG::ComputeFileSize() const {
    // The sum follows the layout of WriteFile: the record, all numbered lists, the five lists of
    // each geometry set, the price lists inside items of 24, 32 and 21, then the dictionary. A
    // part added to one must be added to the other, or the check of the layout in WriteFile
    // refuses the save.
    int64_t total = kCatalogRecordSize;
    for (int n = 0; n <= GetLastList(); ++n)
        total += ListBytes(UseList(n));
    const LIST* sets = UseList(kCatListGeometrySets);
    if (sets->itemSize == kGeometrySetSize)
        for (int k = 0; sets->UseItems() && k < sets->count; ++k)
            if (auto* set = static_cast<const uint8_t*>(sets->UseItem(k)))
                for (int o : kSetOffsets)
                    total += ListBytes(reinterpret_cast<const LIST*>(set + o));
    for (int list : {24, 32, 21}) {
        const LIST* l = UseList(list);
        if (l->itemSize < kPriceListOffset + int(sizeof(LIST))) continue;
        for (int i = 0; i < l->count; ++i)
            if (auto* item = static_cast<const uint8_t*>(l->UseItem(i)))
                total += ListBytes(reinterpret_cast<const LIST*>(item + kPriceListOffset));
    }
    if (dico.recordsAt >= 1) total += dico.ComputeDataSize();
    // Offsets and size are 32-bit fields, so a larger total gives -1, which WriteFile treats as a
    // failure.
    return total > INT32_MAX ? -1 : int(total);
}

// Steps that bring the catalogue up to date before it is written.
static void PreSave(CATALOG* c, const char* path) {
    c->PrepareNumberingForSave(path);
    c->SortReferenceIndex();
    CATALOG_ResetGenericOptions(c);
    c->RefreshHandleDrawingIndex();
    // Wizard controls: clone numbers; their run-time bytes never reach the file.
    c->NumberClones();
    CATALOG_ClearControlRuntimeBytes(c);
    LIST* blocks = c->UseList(kCatListBlocks);
    // The flag is set first and the first block with bit 0 of byte 4 clears it, so a catalogue
    // without blocks keeps it.
    c->optionFlags |= CATOPT_NO_PRICED_BLOCK;
    ForEach(blocks, 5, [&](uint8_t* b) {
        if (b[4] & 1) c->optionFlags &= uint16_t(~CATOPT_NO_PRICED_BLOCK);
    });
    bool priced = (c->optionFlags & CATOPT_PRICE_TYPE1) || (c->catalogFlags & CATFLAG_PURCHASE);
    VLIST* components = c->UseVList(kCatListComponents);
    ForEachIndexed(blocks, 128, [&](int i, uint8_t* b) {
        // Bit 7 is worked out anew on each save, in both directions: a block that no longer
        // qualifies loses the bit that an earlier save gave it.
        if ((b[4] & 1) && priced)
            b[4] |= 0x80;
        else
            b[4] &= 0x7F;
        c->PreSaveBlock(i);
        // The word is read after PreSaveBlock, so what that call puts there survives. Its bit 0x40
        // is then rebuilt: it is set when at least one component in the block's cluster has bit
        // 0x40 in byte 87.
        int16_t w = orvex::ItemGet<int16_t>(b, 0);
        w = int16_t(w & ~0x40);
        int first = 0, n = 0;
        if (components && components->items.itemSize >= 88 &&
            ClusterRange(components, i, &first, &n))
            for (int k = 0; k < n; ++k)
                if (auto* comp = static_cast<uint8_t*>(components->items.UseItem(first + k)))
                    if (comp[87] & 0x40) w = int16_t(w | 0x40);
        orvex::ItemPut<int16_t>(b, 0, w);
    });
}

int CATALOG::WriteFile(const char* path) {
    // The result is 1 when the file is in place, -1 when the save could not begin and 0 for every
    // other failure. An on-demand catalogue has its items in a file and not in memory, so it
    // cannot be written.
    if (!path || IsOnDemand()) return 0;
    // The new file is written beside the target and takes its place only when whole.
    platform::SafeSave save;
    if (!save.Begin(path)) return -1;
    HFILE h = save.File();

    // This changes flags and items of the live catalogue, so it has to come before the size is
    // computed and the header image copied; otherwise the file would carry the earlier values.
    PreSave(this, path);

    // The header image and scratch copies of the items that embed LIST headers receive the
    // file offsets; the live catalogue keeps its blocks.
    auto* image = static_cast<CATALOG*>(std::malloc(sizeof(CATALOG)));
    bool ok = image != nullptr;
    int size = ComputeFileSize();
    ok = ok && size > 0;
    std::vector<uint8_t> dir, sets, prices[3];
    if (ok) {
        std::memcpy(static_cast<void*>(image), this, sizeof *image);
        // The base, the file handles and the open-file flags mean something only in this run, so
        // the image clears them while the live record keeps its own.
        image->base = 0;
        image->fileHandle = 0;
        image->fileSize = size;
        image->dico.file = 0;
        image->dico.flags &= ~(DICO_FILEOPEN | DICO_OWNSFILE);
        int64_t at = kCatalogRecordSize;
        // Offsets are given in the order in which the bytes are written below. If list 0 holds 10
        // items of 128 bytes, list 1 starts 1280 bytes after the end of the record.
        for (int n = 0; n < kCatalogFixedLists; ++n) {
            image->UseListInImage(n)->data = uint32_t(at);
            at += ListBytes(UseList(n));
        }
        auto scratch = [](const LIST* l, std::vector<uint8_t>& out) {
            int64_t bytes = ListBytes(l);
            out.assign(size_t(bytes), 0);
            if (bytes) l->GetItems(out.data(), 0, l->count, 0);
        };
        scratch(&directory, dir);
        // Each directory entry is a pair of headers, and their lists follow the fixed ones in the
        // same order as their numbers. The offsets go into the scratch copy, because the live
        // headers must go on pointing at memory.
        for (size_t k = 0; k + sizeof(VLIST) <= dir.size(); k += sizeof(VLIST))
            for (int half = 0; half < 2; ++half) {
                auto* l = reinterpret_cast<LIST*>(dir.data() + k + half * sizeof(LIST));
                l->data = uint32_t(at);
                at += ListBytes(l);
            }
        const LIST* setList = UseList(kCatListGeometrySets);
        scratch(setList, sets);
        if (setList->itemSize == kGeometrySetSize)
            for (size_t k = 0; k + kGeometrySetSize <= sets.size(); k += kGeometrySetSize)
                for (int o : kSetOffsets) {
                    auto* l = reinterpret_cast<LIST*>(sets.data() + k + o);
                    l->data = uint32_t(at);
                    at += ListBytes(l);
                }
        const int lists[3] = {24, 32, 21};
        for (int p = 0; p < 3; ++p) {
            const LIST* l = UseList(lists[p]);
            scratch(l, prices[p]);
            if (l->itemSize < kPriceListOffset + int(sizeof(LIST))) continue;
            for (int64_t k = 0; k + l->itemSize <= int64_t(prices[p].size()); k += l->itemSize) {
                uint8_t* item = prices[p].data() + k;
                auto* pl = reinterpret_cast<LIST*>(item + kPriceListOffset);
                // An item that lacks the flag gets an all-ones offset in place of a real one. The
                // bytes of its list are still counted and written, so D2003, which reads these
                // lists in sequence, stays in step.
                bool stored = lists[p] == 24 || (lists[p] == 32 && (item[41] & 0x04)) ||
                              (lists[p] == 21 && (item[40] & 0x80));
                pl->data = stored ? uint32_t(at) : 0xFFFFFFFFu;
                at += ListBytes(pl);
            }
        }
        int dicoBytes = dico.recordsAt >= 1 ? dico.ComputeDataSize() : 0;
        // The dictionary is last in the file, so its offset is counted back from the end.
        image->dico.langs.data = uint32_t(size - dicoBytes);
        // The running offset and ComputeFileSize were worked out separately. If they disagree, the
        // headers would point at the wrong bytes, so nothing is written.
        ok = at + dicoBytes == size;
    }
    ok = ok && WriteBytes(h, image, kCatalogRecordSize);
    for (int n = 0; ok && n < kCatalogFixedLists; ++n) {
        // These five lists have items that embed headers, so they are written from the copies that
        // received file offsets. The others go out directly from memory.
        if (n == 65)
            ok = WriteBytes(h, dir.data(), int64_t(dir.size()));
        else if (n == 33)
            ok = WriteBytes(h, sets.data(), int64_t(sets.size()));
        else if (n == 24)
            ok = WriteBytes(h, prices[0].data(), int64_t(prices[0].size()));
        else if (n == 32)
            ok = WriteBytes(h, prices[1].data(), int64_t(prices[1].size()));
        else if (n == 21)
            ok = WriteBytes(h, prices[2].data(), int64_t(prices[2].size()));
        else
            ok = UseList(n)->Write(h) == 1;
    }
    for (int n = kCatalogFixedLists; ok && n <= GetLastList(); ++n)
        ok = UseList(n)->Write(h) == 1;
    const LIST* setList = UseList(kCatListGeometrySets);
    // From here the order must stay that of the offsets given above: the lists of each geometry
    // set, the price lists of 24, 32 and 21, then the dictionary.
    if (setList->itemSize == kGeometrySetSize)
        for (int k = 0; ok && k < setList->count; ++k)
            if (auto* set = static_cast<const uint8_t*>(setList->UseItem(k)))
                for (int o : kSetOffsets)
                    ok = ok && reinterpret_cast<const LIST*>(set + o)->Write(h) == 1;
    for (int list : {24, 32, 21}) {
        LIST* l = UseList(list);
        if (l->itemSize < kPriceListOffset + int(sizeof(LIST))) continue;
        // Lists 24 and 32 follow the model variants option and list 21 the choice variants option.
        // The layout must not change the number of bytes of a price list: size and offsets are
        // fixed by now, and the length check at the end would fail the save.
        bool relayout = (list != 21 && (optionFlags & CATOPT_MODEL_VARIANTS)) ||
                        (list == 21 && (optionFlags & CATOPT_CHOICE_VARIANTS));
        for (int i = 0; ok && i < l->count; ++i)
            if (auto* item = static_cast<uint8_t*>(l->UseItem(i))) {
                auto* pl = reinterpret_cast<LIST*>(item + kPriceListOffset);
                if (relayout) {
                    InitPriceLayout(pl, list != 21);
                    // Each item learns its block (through an aligned copy of the header).
                    LIST items;
                    std::memcpy(static_cast<void*>(&items), pl, sizeof items);
                    InitPriceListBlock(&items, list == 21 ? i : -1);
                }
                ok = pl->Write(h) == 1;
            }
    }
    if (ok && dico.recordsAt >= 1) ok = dico.WriteLanguages(h) == 1;
    std::free(image);
    // The real length is compared with the one in the header before the commit. On any failure the
    // commit is skipped and the file already at the path stays.
    ok = ok && orvex::FileSizeOf(h) == size;
    ok = ok && save.Commit();
    return ok ? 1 : 0;
}

LIST* CATALOG::UseListInImage(int list) {
    // The header is found by its offset within this very record, so on the image the writer
    // changes the image's header and not the live one. It is used for the fixed lists; those of
    // the directory are patched in a scratch copy.
    return reinterpret_cast<LIST*>(reinterpret_cast<char*>(this) + CATALOG_ListOffset(list));
}

// ---------------------------------------------------------------------------------------
// Flat-form snapshot and saving

void CATALOGSAVESNAPSHOT::Take(CATALOG* c) {
    catalogue = c;
    active = 0;
    // The holders are created before any early return, because Release destroys all seven whether
    // or not the snapshot became active.
    modelTypes.Create(1, 2, 1);
    modelFinishTypes.Create(1, 32);
    modelChoiceRanks.Create(1, 2, 1);
    modelChoices.Create(1, 128);
    familyTypes.Create(1, 2, 1);
    blockFinishTypes.Create(1, 32);
    blockChoiceRanks.Create(1, 2, 1);
    if (!c || c->IsOnDemand()) return;
    // Only a catalogue with both unflat flags is put into the flat form for saving. For others the
    // snapshot stays inactive, and Release then just frees its holders.
    if ((c->catalogFlags & (CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE)) !=
        (CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE))
        return;
    active = 1;
    // This is noted before SetUnflat, since the flat form takes the default entries away and
    // Release has to know that they were there.
    defaultEntries = (c->catalogFlags & CATFLAG_DEFAULT_ENTRIES) ? 1 : 0;
    modelTypes.Copy(c->UseVList(kCatListModelFinishTypeRanks));
    modelFinishTypes.Copy(c->UseList(kCatListModelFinishTypes), 0);
    modelChoiceRanks.Copy(c->UseVList(kCatListModelFinishTypeChoices));
    modelChoices.Copy(c->UseList(kCatListModelChoices), 0);
    familyTypes.Copy(c->UseVList(kCatListFamilyFinishTypes));
    blockFinishTypes.Copy(c->UseList(kCatListBlockFinishTypes), 0);
    blockChoiceRanks.Copy(c->UseVList(kCatListBlockFinishTypeChoices));
    c->SetUnflat(0);
    if (!c->IsCoherent())
        orvex::ShowMessageBox("Catalogue incohérent", "debug UNFLAT", orvex::kMbOk);
}

void CATALOGSAVESNAPSHOT::Release() {
    if (active && catalogue) {
        CATALOG* c = catalogue;
        // With this option the unflat form is computed again from the flat one and the copies go
        // unused. Otherwise the lists come back from the copies exactly as they were taken.
        if (c->optionFlags & CATOPT_PER_LINE) {
            c->SetUnflat(1);
        } else {
            c->catalogFlags |= CATFLAG_UNFLAT | CATFLAG_UNFLAT_DONE;
            if (defaultEntries) c->catalogFlags |= CATFLAG_DEFAULT_ENTRIES;
            // The default entries the flat form took away come back as records; their groups
            // come back with the lists.
            if (defaultEntries &&
                modelTypes.clusters.count == c->UseList(kCatListModels)->count + 1 &&
                familyTypes.clusters.count == c->UseList(kCatListFamilies)->count + 1)
                c->AddDefaultEntries();
            c->UseVList(kCatListModelFinishTypeRanks)->Copy(&modelTypes);
            c->UseList(kCatListModelFinishTypes)->Copy(&modelFinishTypes, 0);
            c->UseVList(kCatListModelFinishTypeChoices)->Copy(&modelChoiceRanks);
            c->UseList(kCatListModelChoices)->Copy(&modelChoices, 0);
            c->UseVList(kCatListFamilyFinishTypes)->Copy(&familyTypes);
            c->UseList(kCatListBlockFinishTypes)->Copy(&blockFinishTypes, 0);
            c->UseVList(kCatListBlockFinishTypeChoices)->Copy(&blockChoiceRanks);
        }
        if (!c->IsCoherent())
            orvex::ShowMessageBox("Catalogue incohérent", "debug ~UNFLAT", orvex::kMbOk);
    }
    modelTypes.Destroy();
    modelFinishTypes.Destroy();
    modelChoiceRanks.Destroy();
    modelChoices.Destroy();
    familyTypes.Destroy();
    blockFinishTypes.Destroy();
    blockChoiceRanks.Destroy();
    active = 0;
}

int CATALOG::Save(const char* path) {
    CATALOGSPOOL_CloseCurrentOne();
    if (IsOnDemand()) return 0;
    CATALOGSAVESNAPSHOT snapshot;
    snapshot.Take(this);
    // The time is set before writing so that it reaches the header image. GetGenId later prints
    // it.
    saved = uint32_t(platform::UnixTimeNow());
    int result = WriteFile(path);
    // The release runs whatever the result, so a failed write also gives the catalogue back its
    // unflat form.
    snapshot.Release();
    return result;
}

int D2002(CATALOG* catalogue, const char* path) {
    if (!CATALOG_IsAlive(catalogue)) return 0;
    int result = catalogue->Save(path);
    // The catalogue is destroyed only when the file was written; after a failure it stays alive
    // with its data, and the caller still owns it.
    if (result == 1) catalogue->Destroy();
    return result;
}

// ---------------------------------------------------------------------------------------
// Full reader

namespace {

// Upgrade steps on the data of older files, in the order of their versions.
void UpgradeBefore(CATALOG* c, int v) {
    // Each test stands by itself, so a file of version 20 runs every step from 20 up, in this
    // order. Later steps rely on earlier ones: step 22 builds the material records that step 23
    // then adjusts.
    LIST* blocks = c->UseList(kCatListBlocks);
    LIST* elements = c->UseList(kCatListElements);
    LIST* categories = c->UseList(kCatListCategories);
    LIST* prims3d = c->UseList(kCatListPrimitives3D);
    LIST* materials = c->UseList(kCatListRenderMaterials);
    LIST* modelTypes = c->UseList(kCatListModelFinishTypes);
    LIST* sets = c->UseList(kCatListGeometrySets);
    auto each2d = [&](const std::function<void(uint8_t*)>& fn) {
        // Each geometry set has five lists, and the one at offset 2 holds its 2D primitives, so
        // the call reaches those of all sets.
        for (int k = 0; k < sets->count; ++k)
            ForEach(c->UseList(kGeometryListBase + 5 * k + 2), 10, fn);
    };
    if (v <= 0) {
        each2d([](uint8_t* p) {
            if (p[0] == 6 || p[0] == 7) p[6] = 0;
        });
        ForEach(prims3d, 10, [](uint8_t* p) {
            if (p[0] == 16 || p[0] == 17 || p[0] == 26 || p[0] == 27 || p[0] == 36) p[6] = 0;
        });
    }
    if (v <= 1)
        ForEach(blocks, 128, [&](uint8_t* b) {
            if (b[93] & 0x80) b[93] = c->topic;
            if ((b[34] & 0x80) || b[34] > 31) b[34] = 0;
        });
    if (v <= 4)
        ForEach(blocks, 128, [](uint8_t* b) {
            if (b[2] != 4 && b[2] != 5 && b[2] != 6) std::memset(b + 103, 0, 8);
        });
    if (v <= 6) {
        // The path goes from category to its cluster of blocks, and from each block to its cluster
        // of components. The int16 at 87 also covers byte 88, hence the demand for items of 89
        // bytes.
        VLIST* byCategory = c->UseVList(kCatListBlocks);
        VLIST* components = c->UseVList(kCatListComponents);
        ForEachIndexed(categories, 35, [&](int cat, uint8_t* item) {
            if (std::strncmp(reinterpret_cast<char*>(item), "@Règles", 31) != 0) return;
            int first = 0, n = 0;
            if (!ClusterRange(byCategory, cat, &first, &n)) return;
            for (int b = first; b < first + n; ++b) {
                int cf = 0, cn = 0;
                if (!components || components->items.itemSize < 89 ||
                    !ClusterRange(components, b, &cf, &cn))
                    continue;
                for (int k = cf; k < cf + cn; ++k)
                    if (auto* comp = static_cast<uint8_t*>(components->items.UseItem(k)))
                        orvex::ItemPut<int16_t>(comp, 87,
                                                int16_t(orvex::ItemGet<int16_t>(comp, 87) | 0x18));
            }
        });
    }
    if (v <= 7)
        ForEach(elements, 64, [](uint8_t* e) {
            static const uint8_t zero[6] = {};
            if (std::memcmp(e + 58, zero, 6) != 0) {
                orvex::ItemPut<int32_t>(e, 54, 0);
                std::memset(e + 58, 0, 6);
            }
        });
    if (v <= 8) {
        // The dictionary of such old files is empty: it is set up again after the clearing.
        ZeroRange(c, 72, 301);
        c->dico.Init();
    }
    if (v <= 12)
        each2d([](uint8_t* p) {
            if (p[0] == 10 || p[0] == 30 || p[0] == 31 || p[0] == 32) {
                p[1] = 0;
                orvex::ItemPut<int16_t>(p, 2, -1);
                p[6] = 0;
            }
        });
    if (v <= 13) {
        for (int list : {24, 32, 21})
            ForEach(c->UseList(list), 40, [](uint8_t* m) { TrimField(m + 31, 9); });
        ForEach(c->UseList(kCatListModelChoices), 128, [](uint8_t* m) {
            // The test is on the high bit of byte 41: choices that have it keep both fields. Of
            // the others, the field at 84 is kept when bit 0x04 of byte 40 is set.
            if (int8_t(m[41]) >= 0) {
                if (!(m[40] & 0x04)) orvex::ItemPut<int16_t>(m, 84, -1);
                orvex::ItemPut<int16_t>(m, 86, -1);
            }
        });
    }
    if (v <= 14) {
        bool any = false;
        // One block with byte 6 above 31 is enough to change them all. The int16 at 5 spans bytes
        // 5 and 6, so the mask keeps the low four bits of byte 5 and clears byte 6: 0x13 and 40
        // become 0x03 and 0.
        ForEach(blocks, 128, [&](uint8_t* b) { any = any || b[6] > 31; });
        if (any)
            ForEach(blocks, 128, [](uint8_t* b) {
                orvex::ItemPut<int16_t>(b, 5, int16_t(orvex::ItemGet<int16_t>(b, 5) & 0x0F));
            });
    }
    if (v <= 15) ForEach(categories, 35, [](uint8_t* cat) { std::memcpy(cat + 31, "    ", 4); });
    if (v <= 17) ForEach(elements, 64, [](uint8_t* e) { orvex::ItemPut<int16_t>(e, 44, -1); });
    if (v <= 18) {
        ForEach(categories, 35, [](uint8_t* cat) {
            if (cat[31] == 0) std::memcpy(cat + 31, "    ", 4);
        });
        ForEach(modelTypes, 32, [](uint8_t* t) { t[31] |= 0x0A; });
    }
    if (v <= 19) ForEach(blocks, 128, [](uint8_t* b) { orvex::ItemPut<int16_t>(b, 0, 0); });
    if (v <= 20) c->old82 = 0;
    if (v <= 21) ForEach(modelTypes, 32, [](uint8_t* t) { t[31] &= uint8_t(~0x10); });
    VLIST* firstTexts = c->UseVList(kCatListTextureTexts);
    VLIST* secondTexts = c->UseVList(kCatListTextureSecondTexts);
    auto textEmpty = [](VLIST* v, int rank) { return !v || v->GetClusterNb(rank, 0) <= 0; };
    if (v <= 22) {
        LIST* textures = c->UseList(kCatListTextures);
        ForEachIndexed(materials, 256, [&](int i, uint8_t* m) {
            // The record is rebuilt in place, so its old bytes are copied first; everything
            // carried over below comes from that copy or from the texture of the same rank.
            uint8_t old[256];
            std::memcpy(old, m, sizeof old);
            MATERIALEX fresh;
            fresh.Init();
            std::memcpy(m, &fresh, 256);
            if (auto* t = static_cast<uint8_t*>(textures->UseItem(i));
                t && textures->itemSize >= 40) {
                m[2] = t[39];
                m[3] = t[38];
                m[4] = t[37];
            }
            // The second and third groups of three bytes change places: old 6 to 8 go to 8 to 10,
            // and old 3 to 5 go to 11 to 13.
            std::memcpy(m + 5, old + 0, 3);
            std::memcpy(m + 8, old + 6, 3);
            std::memcpy(m + 11, old + 3, 3);
            for (int k = 0; k < 4; ++k)
                orvex::ItemPut<int16_t>(m, 66 + 2 * k, orvex::ItemGet<int16_t>(old, 38 + 2 * k));
            // The factor is 1/765, that is 1/(3 * 255), so three bytes become their mean on a
            // scale from 0 to 1: 51, 102 and 102 give about 0.333. The field at 50 takes 1 minus
            // the mean, so three zero bytes give 1.
            orvex::ItemPut<float>(m, 46, float((old[6] + old[7] + old[8]) * 0.00130718954248366));
            orvex::ItemPut<float>(m, 50,
                                  float(1 - (old[9] + old[10] + old[11]) * 0.00130718954248366));
            // The ranks just copied from the old record are set to -1 again where the material's
            // text cluster is empty or the list is missing.
            if (textEmpty(firstTexts, i)) {
                orvex::ItemPut<int16_t>(m, 66, -1);
                orvex::ItemPut<int16_t>(m, 70, -1);
                orvex::ItemPut<int16_t>(m, 72, -1);
            }
            if (textEmpty(secondTexts, i)) orvex::ItemPut<int16_t>(m, 68, -1);
        });
    }
    if (v <= 23)
        ForEachIndexed(materials, 256, [&](int i, uint8_t* m) {
            if (orvex::ItemGet<int16_t>(m, 66) == 12) {
                orvex::ItemPut<int16_t>(m, 66, -1);
                if (firstTexts && i < firstTexts->clusters.count) firstTexts->ClearCluster(i);
            }
            orvex::ItemPut<int16_t>(m, 111, 1000);
            orvex::ItemPut<int16_t>(m, 113, 1000);
            orvex::ItemPut<float>(m, 117, 1.0f);
        });
    if (v <= 25) c->language = 1;
    if (v <= 26) {
        c->viewH = c->viewV = 20;
        c->aperture = 60;
        ForEach(c->UseList(kCatListDrawings3D), 64, [](uint8_t* d) {
            if (orvex::ItemGet<int16_t>(d, 33) == 0 && orvex::ItemGet<int16_t>(d, 35) == 0) {
                orvex::ItemPut<int16_t>(d, 33, 20);
                orvex::ItemPut<int16_t>(d, 35, 20);
            }
            orvex::ItemPut<int16_t>(d, 42, 60);
        });
    }
    if (v <= 28) ForEach(materials, 256, [](uint8_t* m) { orvex::ItemPut<int16_t>(m, 126, -1); });
    if (v <= 29) {
        ForEach(modelTypes, 32, [](uint8_t* t) {
            if (!(t[31] & 0x02) && !(t[31] & 0x08)) t[31] |= 0x02;
        });
        ForEach(blocks, 128, [](uint8_t* b) {
            // Each row lists three fields governed by one bit of byte 3, from 0x04 to 0x10. When
            // bit 0x08 is clear, for instance, the fields at 9, 17 and 25 become 1, 0x7FFF and 1.
            const int groups[3][3] = {{7, 15, 23}, {9, 17, 25}, {11, 19, 27}};
            for (int g = 0; g < 3; ++g)
                if (!(b[3] & (0x04 << g))) {
                    orvex::ItemPut<int16_t>(b, groups[g][0], 1);
                    orvex::ItemPut<int16_t>(b, groups[g][1], 0x7FFF);
                    orvex::ItemPut<int16_t>(b, groups[g][2], 1);
                }
        });
    }
    if (v <= 31) {
        c->old62 = 0;
        std::memset(c->old66, 0, sizeof c->old66);
    }
}

// Whether any item of a VLIST's items (int16 ranks) names rank r.
bool RankUsed(VLIST* v, int r) {
    // All clusters are searched at once, since their items lie in one list. Items that are not
    // int16 count as naming no rank.
    if (!v || v->items.itemSize != 2) return false;
    for (int i = 0; i < v->items.count; ++i) {
        int16_t x = 0;
        if (v->items.GetItem(&x, i, 0) && x == r) return true;
    }
    return false;
}

void UpgradeAfter(CATALOG* c, int v) {
    // D2003 calls this after a base's numbering may have been synchronised, whereas the steps of
    // UpgradeBefore run ahead of that.
    LIST* blocks = c->UseList(kCatListBlocks);
    if (v <= 33)
        ForEach(blocks, 128, [](uint8_t* b) {
            orvex::ItemPut<int16_t>(b, 124, int16_t(orvex::ItemGet<int16_t>(b, 124) & 0x1007));
        });
    if (v <= 34) c->generalFlags |= 1;
    // The next group of steps is for catalogues without a base title; one that names a base keeps
    // its marks.
    if (v <= 36 && !c->baseTitle[0]) {
        ForEach(c->UseList(kCatListCategories), 35, [](uint8_t* cat) {
            if (cat[31] == '@') cat[31] = '_';
        });
        ForEach(c->UseList(kCatListModels), 128, [](uint8_t* m) {
            orvex::ItemPut<int16_t>(m, 40, int16_t(orvex::ItemGet<int16_t>(m, 40) & ~1));
        });
        ForEach(c->UseList(kCatListModelFinishTypes), 32,
                [](uint8_t* t) { t[31] &= uint8_t(~0x40); });
        ForEach(c->UseList(kCatListBlockFinishTypes), 32,
                [](uint8_t* t) { t[31] &= uint8_t(~0x40); });
        LIST* modelTypes = c->UseList(kCatListModelFinishTypes);
        LIST* blockTypes = c->UseList(kCatListBlockFinishTypes);
        if (modelTypes->count > 0 && blockTypes->count > 0 &&
            (c->UseList(kCatListModelChoices)->count > 0 ||
             c->UseList(kCatListBlockChoices)->count > 0)) {
            // The walk starts at the last rank and stops at the first one in use, so only the
            // unused tail is marked. With six types and 3 the highest in use, 5 and 4 get the bit;
            // an unused 1 does not.
            for (int r = modelTypes->count - 1;
                 r >= 0 && !RankUsed(c->UseVList(kCatListModelFinishTypeRanks), r); --r)
                if (auto* t = static_cast<uint8_t*>(modelTypes->UseItem(r))) t[31] |= 0x80;
            // Families of such files name their block finish types in eight slots at 42.
            auto usedByFamily = [&](int r) {
                bool used = false;
                ForEach(c->UseList(kCatListFamilies), 58, [&](uint8_t* f) {
                    for (int s = 0; s < 8; ++s)
                        used = used || orvex::ItemGet<int16_t>(f, 42 + 2 * s) == r;
                });
                return used;
            };
            for (int r = blockTypes->count - 1; r >= 0 && !usedByFamily(r); --r)
                if (auto* t = static_cast<uint8_t*>(blockTypes->UseItem(r))) t[31] |= 0x80;
        }
    }
    if (v <= 37)
        ForEach(blocks, 128, [](uint8_t* b) {
            orvex::ItemPut<int16_t>(b, 0, int16_t(orvex::ItemGet<int16_t>(b, 0) & 0x3FF));
        });
    if (v <= 39) {
        // Older files name an eco-part level of the installation; its price becomes the
        // block's own.
        std::vector<STRITEM> levels;
        char folder[MAX_PATH];
        if (orvex::EngineModuleFolder(folder, sizeof folder)) {
            std::string ini = std::string(folder) + "space.ini";
            STRITEM item;
            // Levels are read from number 1 until the first missing one, so a gap in the numbering
            // ends the list.
            for (int n = 1;
                 n < 1000 && INIFILE_ReadStrItem(ini.c_str(), "EcoPart", "Level", n, &item, 0); ++n)
                levels.push_back(item);
        }
        ForEach(blocks, 128, [&](uint8_t* b) {
            // The price halves are cleared in every block first, so a block whose level is not
            // found ends with a price of 0.
            orvex::ItemPut<int16_t>(b, 13, 0);
            orvex::ItemPut<int16_t>(b, 21, 0);
            b[29] = b[30] = 0;
            if (b[127] > 0)
                for (const STRITEM& level : levels) {
                    if (level.number != b[127]) continue;
                    std::string name(level.name, strnlen(level.name, sizeof level.name));
                    size_t colon = name.find(':');
                    if (colon == std::string::npos) break;
                    // The price is the part between the first and second colon, at most 16
                    // characters. "X:1,25:Y" gives "1,25", then 1.25 once the comma is a point, as
                    // strtod expects in the C locale, and 125 hundredths.
                    std::string field = name.substr(colon + 1);
                    field = field.substr(0, field.find(':')).substr(0, 16);
                    for (char& ch : field)
                        if (ch == ',') ch = '.';
                    double price = std::strtod(field.c_str(), nullptr);
                    double hundredths = price * 100;
                    int32_t value = int32_t(hundredths < 0 ? hundredths - 0.5 : hundredths + 0.5);
                    // The 32-bit price is split over two int16 fields: 70000 is 1 * 65536 + 4464,
                    // so 4464 goes to 13 and 1 to 21.
                    orvex::ItemPut<int16_t>(b, 13, int16_t(value & 0xFFFF));
                    orvex::ItemPut<int16_t>(b, 21, int16_t(value >> 16));
                    break;
                }
            b[127] = 0;
        });
    }
    if (v <= 40) {
        LIST* families = c->UseList(kCatListFamilies);
        LIST* blockTypes = c->UseList(kCatListBlockFinishTypes);
        // The clusters are rebuilt from the eight slots when the two lists have another layout or
        // at least one slot is not 0. Otherwise the clusters already read are kept.
        bool any = c->UseList(kCatListFamilyFinishTypeClusters)->itemSize != 8 ||
                   c->UseList(kCatListFamilyFinishTypes)->itemSize != 2;
        ForEach(families, 82, [&](uint8_t* f) {
            for (int s = 0; s < 8; ++s)
                any = any || orvex::ItemGet<int16_t>(f, 42 + 2 * s) != 0;
        });
        if (any) {
            c->UseList(kCatListFamilyFinishTypeClusters)->Destroy();
            c->UseList(kCatListFamilyFinishTypes)->Destroy();
            VLIST* ft = c->UseVList(kCatListFamilyFinishTypes);
            ft->Create(248 / 2 + 8, 2, 1);
            ft->clusters.Create(248 / 8 + 8, 8);
            ForEach(families, 82, [&](uint8_t* f) {
                int rank = ft->clusters.count;
                // A family gets its cluster even when none of its slots is valid, because cluster
                // ranks must equal family ranks.
                ft->AddCluster(nullptr, 0);
                for (int s = 0; s < 8; ++s) {
                    int16_t r = orvex::ItemGet<int16_t>(f, 42 + 2 * s);
                    if (r < 0 || r >= blockTypes->count) continue;
                    ft->AddItemInCluster(&r, rank);
                    auto* t = static_cast<uint8_t*>(blockTypes->UseItem(r));
                    // The type takes the byte that goes with the slot only while its own is 0, so
                    // the first family that gives a value decides. The slots are cleared further
                    // down, after this last use.
                    if (t && blockTypes->itemSize >= 32 && t[30] == 0 && f[74 + s] != 0)
                        t[30] = f[74 + s];
                }
                std::memset(f + 42, 0, 16);
                orvex::ItemPut<int16_t>(f, 58, 0);
                std::memset(f + 74, 0, 8);
            });
        }
        VLIST* ft = c->UseVList(kCatListFamilyFinishTypes);
        VLIST* choices = c->UseVList(kCatListBlockFinishTypeChoices);
        LIST* blockChoices = c->UseList(kCatListBlockChoices);
        VLIST* modelTypes = c->UseVList(kCatListModelFinishTypeRanks);
        ForEachIndexed(blockTypes, 32, [&](int r, uint8_t* t) {
            // Used by a model (its finish-type cluster) or by a family.
            if (RankUsed(ft, r) || RankUsed(modelTypes, r)) t[31] &= 0x7F;
            int first = 0, n = 0;
            if (!ClusterRange(choices, r, &first, &n) || n <= 0) return;
            int16_t choice = -1;
            choices->items.GetItem(&choice, first, 0);
            auto* bc = static_cast<uint8_t*>(blockChoices->UseItem(choice));
            if (!bc || blockChoices->itemSize < 123) return;
            if (orvex::ItemGet<int16_t>(bc, 74) == -1 && (bc[52] & 0x01) && (bc[53] & 0x10))
                t[30] = bc[122] == 1 ? 19 : 20;
        });
    }
    if (v <= 41) {
        ForEach(c->UseList(kCatListModelChoices), 124, [](uint8_t* m) {
            if (m[41] & 0x80) {
                orvex::ItemPut<int16_t>(m, 108, 0);
                orvex::ItemPut<int16_t>(m, 122, 0);
            }
        });
        c->RefreshFrontSaveId();
    }
}

// Checks that are the same whatever the version.
void SettleAfterRead(CATALOG* c) {
    // The format is still the file's own at this point: D2003 puts in the current format and
    // version after all the upgrade steps.
    if (c->format == 4)
        ForEach(c->UseList(kCatListPrimitives3D), 6, [](uint8_t* p) {
            orvex::ItemPut<int16_t>(p, 4, int16_t(orvex::ItemGet<int16_t>(p, 4) & 0x8038));
        });
    // Geometry sets from 5 on take set 4's 2D drawings when they have fewer.
    LIST* sets = c->UseList(kCatListGeometrySets);
    for (int k = 5; k < sets->count; ++k) {
        LIST* four = c->UseList(kGeometryListBase + 20);
        LIST* mine = c->UseList(kGeometryListBase + 5 * k);
        VLIST* prims = c->UseVList(kGeometryListBase + 5 * k + 2);
        // If set 4 has six drawings and this one two, its list becomes a copy of the six, and
        // empty clusters are added until there is one per drawing.
        if (!four || !mine || !prims || mine->count >= four->count) continue;
        mine->Copy(four, 0);
        while (prims->clusters.count < four->count)
            if (!prims->AddCluster(nullptr, 0)) break;
    }
    ForEach(c->UseList(kCatListElements), 64, [](uint8_t* e) {
        if (!(e[33] & 0x04) && !(e[33] & 0x08)) {
            orvex::ItemPut<int16_t>(e, 46, -1);
            orvex::ItemPut<int16_t>(e, 48, -1);
        }
    });
    VLIST* elements = c->UseVList(kCatListElements);
    int before = 0;
    ForEachIndexed(c->UseList(kCatListBlocks), 128, [&](int i, uint8_t* b) {
        // The field gets the number of elements in earlier blocks that have bit 0x02 in byte 4.
        // For blocks of 3, 5 and 2 elements where the second lacks the bit, the values are 0, 3
        // and 3, and a fourth block would get 5.
        orvex::ItemPut<int16_t>(b, 90, int16_t(before));
        int16_t w = int16_t(orvex::ItemGet<int16_t>(b, 3) & ~0x40);
        // Bit 0x40 is derived from the block's own data and not trusted from the file: it is set
        // when one of the eight int16 fields from 46 on differs from -1.
        for (int s = 0; s < 8; ++s)
            if (orvex::ItemGet<int16_t>(b, 46 + 2 * s) != -1) w = int16_t(w | 0x40);
        orvex::ItemPut<int16_t>(b, 3, w);
        if (b[2] == 6 && int8_t(b[111]) == -2) b[111] = 255;
        if (b[4] & 0x02) before += std::max(0, elements ? elements->GetClusterNb(i, 0) : 0);
    });
    LIST* modelChoices = c->UseList(kCatListModelChoices);
    // The first item speaks for the whole list: if its field at 100 is 0, the seven fields from
    // 100 to 112 become -1 in each item; otherwise none is changed. The block choices below follow
    // the same rule with their own offsets.
    if (auto* first = static_cast<uint8_t*>(modelChoices->UseItem(0));
        first && modelChoices->itemSize >= 114 && orvex::ItemGet<int16_t>(first, 100) == 0)
        ForEach(modelChoices, 114, [](uint8_t* m) {
            for (int o = 100; o <= 112; o += 2)
                orvex::ItemPut<int16_t>(m, o, -1);
        });
    LIST* blockChoices = c->UseList(kCatListBlockChoices);
    if (auto* first = static_cast<uint8_t*>(blockChoices->UseItem(0));
        first && blockChoices->itemSize >= 109 && orvex::ItemGet<int16_t>(first, 91) == 0)
        ForEach(blockChoices, 109, [](uint8_t* m) {
            orvex::ItemPut<int16_t>(m, 91, -1);
            for (int o = 93; o <= 103; o += 2)
                orvex::ItemPut<int16_t>(m, o, -1);
        });
    ForEach(blockChoices, 109, [](uint8_t* m) {
        if (!m[105] && !m[106] && !m[107] && !m[108]) m[105] = m[106] = m[107] = m[108] = 255;
    });
    if (c->UseList(kCatListFamilies)->count == 0)
        ForEach(c->UseList(kCatListBlocks), 42,
                [](uint8_t* b) { orvex::ItemPut<int16_t>(b, 40, -1); });
}

// Reads the dictionary block from the current position into the record's dictionary.
bool ReadDictionary(CATALOG* c, HFILE h, const DICO& stored) {
    c->dico.Init();
    // The numbers come from the file, so they are checked before languages are read by them. A
    // missing key language becomes 1, and the key must be below the count unless there are no
    // languages.
    if (stored.langs.itemSize != int(sizeof(DICOLANG)) || stored.langs.count < 0 ||
        stored.langs.count > DICO_LANG_COUNT)
        return false;
    int key = stored.keyLang < 1 ? 1 : stored.keyLang;
    if (stored.langs.count > 0 && key >= stored.langs.count) return false;
    // Of the stored flags only this one describes the data; flags about an open file belong to the
    // run that wrote them.
    c->dico.flags = stored.flags & DICO_SCRAMBLED;
    c->dico.curLang = stored.curLang < 1 ? 1 : stored.curLang;
    c->dico.keyLang = int16_t(key);
    c->dico.langs.count = stored.langs.count;
    // ReadLanguages reports success with 0, unlike the list reads, which give 1.
    return c->dico.ReadLanguages(h) == 0;
}

} // namespace

namespace {

// Each cluster descriptor lies inside its item list: readers walk first .. first + count of
// a cluster without checking each step. The descriptors are read from the file when `file`
// is given (the list then holds a file offset), else from memory.
bool DescriptorsInside(const LIST* clusters, int items, HFILE file) {
    if (clusters->count <= 0) return true;
    if (clusters->itemSize != int(sizeof(INDEX))) return false;
    // The header is copied so that the block read from the file hangs on the copy, while the
    // catalogue's own header keeps its file offset. The copy is destroyed at the end only in that
    // case.
    LIST copy = *clusters;
    const INDEX* d = nullptr;
    if (file > 0) {
        if (!orvex::FileSeekTo(file, clusters->data) || !copy.AllocAndRead(file)) return false;
        d = static_cast<const INDEX*>(copy.UseItems());
    } else {
        d = static_cast<const INDEX*>(clusters->UseItems());
    }
    bool ok = d != nullptr;
    // Clusters hold their items in order and share none: an item in two clusters (an element
    // in two blocks) would belong to whichever a look-up happened to find.
    int64_t end = 0;
    for (int i = 0; ok && i < clusters->count; ++i) {
        const int32_t first = d[i].first, count = d[i].count; // by value: packed
        // With 8 items, {0, 3}, {3, 2}, {7, 1} pass, since gaps are allowed; {0, 3}, {2, 2} fail
        // because item 2 would be in both. An empty cluster passes whatever its first item.
        ok = count == 0 || (count > 0 && first >= end && int64_t(first) + count <= items);
        if (ok && count > 0) end = int64_t(first) + count;
    }
    if (file > 0) copy.Destroy();
    return ok;
}

// The clustered lists of the catalogue record and its directory (not the geometry sets).
bool CatalogueDescriptorsInside(const CATALOG* c, HFILE file) {
    // A clustered list goes by the number of its items, with the descriptors in the list just
    // before, so the walk starts at 1.
    for (int n = 1; n <= c->GetLastList(); ++n) {
        if (!CATALOG::IsClusteredList(n)) continue;
        const VLIST* v = c->UseVList(n);
        if (v && !DescriptorsInside(&v->clusters, v->items.count, file)) return false;
    }
    return true;
}

// A geometry set's five lists: their item sizes are the schema's and their descriptors lie
// inside their items (the lists held in memory, or in the file when `file` is given).
bool GeometrySetSound(const uint8_t* set, HFILE file, int64_t length) {
    for (int j = 0; j < 5; ++j) {
        const auto* l = reinterpret_cast<const LIST*>(set + 20 * j);
        // Counts, sizes and the file end are tested before the descriptors, because those are read
        // or walked by these very numbers.
        if (l->count < 0 || l->count > l->capacity) return false;
        if (l->count > 0 && l->itemSize != CATALOG::GetSchemaItemSize(kGeometryListBase + j))
            return false;
        if (file > 0 && l->count > 0 && int64_t(l->data) + int64_t(l->count) * l->itemSize > length)
            return false;
    }
    // The headers at 20 and 40 are the primitives' clusters and items, those at 60 and 80 the
    // points'. The list at 0 has no clusters.
    const auto* prims = reinterpret_cast<const LIST*>(set + 20);
    const auto* points = reinterpret_cast<const LIST*>(set + 60);
    return DescriptorsInside(&prims[0], prims[1].count, file) &&
           DescriptorsInside(&points[0], points[1].count, file);
}

} // namespace

int D2003(CATALOG* catalogue, const char* path) {
    if (!catalogue || !path) return 0;
    // The header is read into a record apart, so the caller's catalogue is untouched when the file
    // cannot be opened (-1) or its header is refused (0).
    auto* buffer = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!buffer) return 0;
    HFILE h = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) {
        std::free(buffer);
        return -1;
    }
    int code = buffer->CheckHeader(h);
    if (code) {
        ShowHeaderWarning(code, path);
        std::free(buffer);
        _lclose(h);
        return 0;
    }
    const int fileVersion = buffer->version;
    if (fileVersion <= 29) {
        ZeroRange(buffer, 1406, 1615);
        orvex::ItemPut<int32_t>(reinterpret_cast<uint8_t*>(buffer), 1616, 0);
    }
    if (buffer->dico.keyLang < 1) buffer->dico.keyLang = 1;
    if (buffer->dico.curLang < 1) buffer->dico.curLang = 1;
    if (buffer->language < 1) buffer->language = 1;
    buffer->fileHandle = 0;
    buffer->base = 0;
    const DICO storedDico = buffer->dico;
    // The copy replaces the whole record without freeing anything, so the catalogue passed in must
    // hold no blocks.
    std::memcpy(static_cast<void*>(catalogue), buffer, sizeof *catalogue);
    std::free(buffer);
    CATALOG* c = catalogue;
    // Every data field still holds a file offset: none may pass for a block of ours.
    for (int n = 0; n < kCatalogFixedLists; ++n)
        DropData(c->UseList(n));
    c->dico.Init();
    CATALOG_MarkAlive(c, 1);
    // A body that does not match its header fails the read without a box: only a header
    // failure is told to the user here, the caller reports the rest.
    auto fail = [&]() {
        _lclose(h);
        return 0;
    };

    // The body follows the record directly and is read in sequence from here. The offsets stored
    // in the headers are not needed, so each list must take exactly its own bytes.
    if (!orvex::FileSeekTo(h, kCatalogRecordSize)) return fail();
    if (fileVersion <= 24) c->directory.Create(14, int(sizeof(VLIST)));
    if (fileVersion <= 42) {
        // These lists do not exist in files up to version 42, so they are made empty with the
        // schema's item size before the loop below meets them. An item size of 128 gives room for
        // 9 items.
        for (int n = 49; n <= 64; ++n)
            c->UseList(n)->Create(248 / CATALOG::GetSchemaItemSize(n) + 8,
                                  CATALOG::GetSchemaItemSize(n));
        ZeroRange(c, 1940, kCatalogRecordSize - 1);
    }
    // The last list is asked for on each pass because it depends on the directory, list 65, which
    // this same loop reads: once it is in memory, the loop runs on through the lists it names.
    for (int n = 0; n <= c->GetLastList(); ++n) {
        LIST* l = c->UseList(n);
        if (!l || !ReadItems(l, h)) return fail();
        int want = CATALOG::GetSchemaItemSize(n);
        // Later code addresses fields by fixed offsets, so items are brought to the schema's size
        // as soon as they are read. Components have a conversion of their own, except when their
        // stored size is 0.
        if (n < kCatalogSchemaLists && l->itemSize != want) {
            int stored = l->itemSize;
            if (stored != 0 && n == 17) {
                if (!c->ConvertComponents(stored)) return fail();
            } else if (!l->SetItemSize(want)) {
                return fail();
            }
        }
        if (n == 65) {
            // Embedded headers arrive with file offsets in their data fields. They are dropped at
            // once, since a failure before their own lists are read would otherwise leave offsets
            // that a later destroy takes for blocks.
            DropEmbedded(l, {0, 20});
            if (l->count > kCatalogMaxEntries) return fail();
        }
        if (n == 33) DropEmbedded(l, {0, 20, 40, 60, 80});
        if (n == 24 || n == 32 || n == 21) DropEmbedded(l, {kPriceListOffset});
    }
    if (!c->EnsureExtensibleEntries()) return fail();
    LIST* sets = c->UseList(kCatListGeometrySets);
    // Sets and price lists are read in the order in which WriteFile puts them, 24, 32, 21
    // included. Changing the order on one side would shift every list that follows.
    for (int k = 0; k < sets->count; ++k)
        for (int j = 0; j < 5; ++j)
            if (!ReadItems(c->UseList(kGeometryListBase + 5 * k + j), h)) return fail();
    for (int list : {24, 32, 21}) {
        LIST* l = c->UseList(list);
        for (int i = 0; i < l->count; ++i) {
            auto* item = static_cast<uint8_t*>(l->UseItem(i));
            if (!item || !ReadItems(reinterpret_cast<LIST*>(item + kPriceListOffset), h))
                return fail();
        }
    }
    // The descriptors are checked before the settling and upgrade steps, which walk clusters by
    // them.
    if (!CatalogueDescriptorsInside(c, 0)) return fail();
    for (int k = 0; k < sets->count; ++k)
        if (!GeometrySetSound(static_cast<const uint8_t*>(sets->UseItem(k)), 0, 0)) return fail();
    // The test uses the copy made before the record's dictionary was set up again. The value of
    // recordsAt is also what decides in WriteFile whether a dictionary is written.
    if (fileVersion > 22 && storedDico.recordsAt >= 1) {
        if (!ReadDictionary(c, h, storedDico)) return fail();
    }

    SettleAfterRead(c);
    CATALOG_ClearControlRuntimeBytes(c); // whatever a writer left there means nothing here
    UpgradeBefore(c, fileVersion);
    c->SetPriceRefListsItemSize();
    c->NormaliseAllPriceEntries();
    // Model texts of some files carry one byte too many after their first text.
    if (VLIST* texts = c->UseVList(kCatListModelTexts))
        for (int r = 0; r < texts->clusters.count; ++r) {
            int32_t n = 0;
            auto* bytes = static_cast<const char*>(texts->UseCluster(r, &n));
            // A text "AB" stored in 4 bytes has length 2, and 2 + 2 equals 4, so the last byte
            // goes and the text with its zero stays. A cluster with more behind the first text has
            // another length and is not changed.
            if (bytes && n > 0 && int64_t(strnlen(bytes, size_t(n))) + 2 == n)
                texts->RemoveItemInCluster(r, n - 1);
        }
    // This comes before the next test, so a title that began with '@' is handled like one with '#'
    // and can be synchronised too.
    if (c->baseTitle[0] == '@') c->baseTitle[0] = '#';
    if (c->baseTitle[0] == '#' && (fileVersion < 33 || c->numberingLevel < 10000))
        c->SyncNumberingWithBase(path);
    UpgradeAfter(c, fileVersion);
    // The flag follows the name of the file being read, not the value stored in it, so a renamed
    // file gets the flag that fits its new name.
    if (FileTitleOf(path).rfind('#', 0) == 0)
        c->catalogFlags |= CATFLAG_SYSTEM_TITLE;
    else
        c->catalogFlags &= ~CATFLAG_SYSTEM_TITLE;
    c->base = 0;
    // The data now has the current layout. The two fields change last because the steps above may
    // still look at the old format.
    c->format = kCatalogFormat;
    c->version = kCatalogVersion;
    _lclose(h);
    return 1;
}

// ---------------------------------------------------------------------------------------
// On-demand reading

// A file older than the wizard lists and the directory has none: the open makes them empty
// in memory, blocks of its own, where the other list headers keep their file offsets.
static bool ListsMadeEmptyOnDemand(const CATALOG& c) {
    return c.version <= 42;
}
constexpr int kFirstListMadeEmpty = 49, kLastListMadeEmpty = 64;

HFILE CATALOG::OpenOnDemand(const char* path, int quiet) {
    if (!path) return -1;
    // The handle stays open as long as the catalogue is in use, and writers are kept out all that
    // time, since items are fetched from the file later.
    HFILE h = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) {
        if (!quiet) ShowHeaderWarning(CATHDR_OPEN, path);
        return -1;
    }
    int code = CheckHeader(h);
    int64_t length = orvex::FileSizeOf(h);
    // Every list left in the file must lie inside it: items are read from there later.
    auto inFile = [&](const LIST* l) {
        if (l->count < 0 || l->count > l->capacity) return false;
        if (l->count == 0) return true;
        if (l->itemSize <= 0) return false;
        return int64_t(l->data) + int64_t(l->count) * l->itemSize <= length;
    };
    // Files older than the wizard lists or the directory have none: they are empty here.
    const bool madeEmpty = !code && ListsMadeEmptyOnDemand(*this);
    // These lists own memory from here on, so the failure path below frees them, while the headers
    // read from the file must not be freed.
    if (madeEmpty)
        for (int n = kFirstListMadeEmpty; n <= kLastListMadeEmpty; ++n)
            UseList(n)->Create(248 / GetSchemaItemSize(n) + 8, GetSchemaItemSize(n));
    // Items are copied from the file into records of the schema's size: a list of another
    // item size cannot be read on demand (the whole read converts it).
    auto sized = [&](int n) {
        const LIST* l = UseList(n);
        const int want = GetSchemaItemSize(n);
        if (!l || l->count == 0 || want == 0) return true;
        // Components of older sizes are read into the larger record, padded with zeros.
        return n == 17 ? l->itemSize > 0 && l->itemSize <= want : l->itemSize == want;
    };
    if (!code)
        for (int n = 0; n < kCatalogFixedLists && !code; ++n)
            if (!sized(n)) code = CATHDR_FORMAT;
    // List 65 is left out: the directory is read into memory below and has its own checks.
    if (!code)
        for (int n = 0; n < kCatalogFixedLists && !code; ++n)
            if (n != 65 && !inFile(UseList(n))) code = CATHDR_DATA;
    // The dictionary's header as read is kept aside for the test further down. The live one is set
    // up again, so that destroying it after a failure cannot take file values for blocks.
    DICO stored = dico;
    std::memset(static_cast<void*>(&dico), 0, sizeof dico);
    dico.Init();
    base = 0;
    // The file's directory header is put aside and an empty directory takes its place. Whatever
    // fails afterwards, the final destroy then meets a directory that owns its block.
    LIST dirHeader = directory;
    directory.Create(14, int(sizeof(VLIST)));
    if (!code && version > 24 && dirHeader.count > kCatalogMaxEntries) code = CATHDR_DATA;
    if (!code && version > 24 && dirHeader.count != 0) {
        if (dirHeader.itemSize != int(sizeof(VLIST)) || !orvex::FileSeekTo(h, dirHeader.data)) {
            code = CATHDR_DATA;
        } else {
            directory = dirHeader;
            if (!directory.AllocAndRead(h)) {
                directory.Create(14, int(sizeof(VLIST)));
                code = CATHDR_DATA;
            }
        }
    }
    // Every catalogue has the first directory entries; an older or damaged file gets them empty.
    if (!code && !EnsureExtensibleEntries()) code = CATHDR_DATA;
    // The lists beyond the fixed ones become reachable only through the directory just read, so
    // they get the same two tests in a second round.
    for (int n = kCatalogFixedLists; !code && n <= GetLastList(); ++n)
        if (!inFile(UseList(n))) code = CATHDR_DATA;
    for (int n = kCatalogFixedLists; !code && n <= GetLastList(); ++n)
        if (!sized(n)) code = CATHDR_FORMAT;
    // Until it is read, the constants' header holds what the file says: never a block to free.
    bool constantsRead = false;
    if (!code && GetLastList() >= 67) {
        // The constants are held in memory even for an on-demand catalogue. CloseOnDemand destroys
        // them under the same condition on the last list.
        LIST* constants = UseList(kCatListConstants);
        if (!orvex::FileSeekTo(h, constants->data) || !constants->AllocAndRead(h)) {
            constants->data = 0;
            code = CATHDR_DATA;
        } else {
            constantsRead = true;
        }
    }
    if (!code && !CatalogueDescriptorsInside(this, h)) code = CATHDR_DATA;
    for (int k = 0; !code && k < UseList(kCatListGeometrySets)->count; ++k) {
        // The sets stay in the file, so each is read in turn into a local buffer just to be
        // checked. Their lists are tested against the file length, since items will be read from
        // those offsets.
        uint8_t set[kGeometrySetSize];
        if (!UseList(kCatListGeometrySets)->GetItem(set, k, h) || !GeometrySetSound(set, h, length))
            code = CATHDR_DATA;
    }
    if (!code && version > 22 && stored.recordsAt >= 1 && stored.langs.count > 0) {
        if (!orvex::FileSeekTo(h, offsetof(CATALOG, dico)) || dico.ReadHeader(h, 1) != 0) {
            std::memset(static_cast<void*>(&dico), 0, sizeof dico);
            dico.Init();
            code = CATHDR_DATA;
        }
    }
    if (code) {
        if (!quiet) ShowHeaderWarning(code, path);
        // Only what this open allocated is freed: the other headers hold the file's values.
        if (constantsRead) UseList(kCatListConstants)->Destroy();
        if (madeEmpty)
            for (int n = kFirstListMadeEmpty; n <= kLastListMadeEmpty; ++n)
                UseList(n)->Destroy();
        directory.Destroy();
        dico.Destroy();
        _lclose(h);
        // The record still holds file offsets and the number of a closed handle; clearing it all
        // leaves nothing that later code could use or free.
        std::memset(static_cast<void*>(this), 0, sizeof *this);
        return -1;
    }
    // The current language is that of the running program, where D2003 keeps the one stored in the
    // file. Values below 1 become 1.
    int cur = DICO_GetCurLang();
    dico.curLang = cur < 1 ? 1 : cur;
    if (dico.keyLang < 1) dico.keyLang = 1;
    if (language < 1) language = 1;
    // The catalogue keeps the handle from here, and CloseOnDemand closes it.
    fileHandle = h;
    CATALOG_MarkAlive(this, 1);
    return h;
}

int CATALOG::CloseOnDemand(HFILE* handle) {
    if (fileHandle > 0) _lclose(fileHandle);
    if (handle) *handle = 0;
    // The constants go before the directory, because their list header lies inside the directory's
    // block.
    if (GetLastList() >= 67) UseList(kCatListConstants)->Destroy();
    directory.Destroy();
    dico.Destroy();
    // The other headers still hold file offsets: nothing may take them for blocks.
    const bool madeEmpty = ListsMadeEmptyOnDemand(*this);
    // The lists that the open made empty own blocks and are destroyed; for the others the data
    // field is an offset and is only zeroed. The version is still the file's, so the same test
    // picks the same lists as the open did.
    for (int n = 0; n < kCatalogFixedLists; ++n) {
        if (madeEmpty && n >= kFirstListMadeEmpty && n <= kLastListMadeEmpty)
            UseList(n)->Destroy();
        else
            DropData(UseList(n));
    }
    fileHandle = 0;
    CATALOG_MarkAlive(this, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Base catalogues

int CATALOG::LoadBase(CATALOG* into, const char* folder) {
    if (!into || !CATALOG_IsPlainFileName(baseTitle, int(sizeof baseTitle))) return 0;
    // The title is appended directly, so a folder passed in must end with a separator.
    std::string path = folder ? folder : CTUP1();
    path += baseTitle;
    path += ".cat";
    if (path.size() >= MAX_PATH) return 0;
    if (D2003(into, path.c_str()) != 1) return 0;
    // The base is brought to this catalogue's unit, so that values taken from either can be used
    // together.
    if (into->unitRank != unitRank) into->ConvertToMeasureUnit(unitRank);
    return 1;
}

static int LoadChain(CATALOG* c, std::vector<std::string>& seen) {
    // A base loaded earlier is destroyed and its registration forgotten before the title is looked
    // at, so a catalogue whose title was emptied ends without a base. An empty title ends the
    // chain with success.
    if (CATALOG* b = c->UseBase()) {
        b->Destroy();
        std::free(b);
    }
    CATALOG_ForgetBase(c->base);
    c->base = 0;
    if (!c->baseTitle[0]) return 1;
    std::string title(c->baseTitle, strnlen(c->baseTitle, sizeof c->baseTitle));
    // Titles are compared without regard to case. When A names B and B names A, B is loaded, then
    // A is found in the list and the result is 0; B stays attached to A.
    for (const std::string& s : seen)
        if (platform::Cp1252CompareNoCase(s, title) == 0) return 0; // a cycle: stop here
    seen.push_back(title);
    auto* b = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!b) return 0;
    if (!c->LoadBase(b, nullptr)) {
        // D2003 may have read part of the file before it failed, so the record is destroyed and
        // not just freed.
        b->Destroy();
        std::free(b);
        return 0;
    }
    b->SwitchTextsToLanguage(c->language);
    // The current language is handed down before the recursion, so each base passes it on to its
    // own base.
    b->dico.curLang = c->dico.curLang;
    c->base = CATALOG_RegisterBase(b);
    return LoadChain(b, seen);
}

int CATALOG::LoadBaseChain() {
    std::vector<std::string> seen;
    // The catalogue's own name starts the list, so a base that leads back to it is caught as a
    // cycle.
    seen.emplace_back(name, strnlen(name, sizeof name));
    return LoadChain(this, seen);
}

int CATALOG::RefreshBaseTime() {
    if (!CATALOG_IsPlainFileName(baseTitle, int(sizeof baseTitle))) return 0;
    std::string path = std::string(CTUP1()) + baseTitle + ".cat";
    baseFileTime = FILENAME_GetLTime(path.c_str(), 1);
    return 1;
}

int CATALOG::SaveToBaseFile(const CATALOG* named, CATALOG* catalogue) {
    // The title comes from `named` and the contents from `catalogue`; the file written is the one
    // LoadBase reads by default for that title. The -1 that Save can give becomes 0.
    if (!named || !catalogue ||
        !CATALOG_IsPlainFileName(named->baseTitle, int(sizeof named->baseTitle)))
        return 0;
    std::string path = std::string(CTUP1()) + named->baseTitle + ".cat";
    return catalogue->Save(path.c_str()) == 1 ? 1 : 0;
}

int CATALOG::GetGenId(char* buffer) const {
    if (!buffer) return 0;
    struct tm a {
    }, b{};
    platform::LocalTimeOf(int64_t(created), &a);
    platform::LocalTimeOf(int64_t(saved), &b);
    // A language without a letter gives a blank, so the identifier keeps its length.
    char letter = ' ';
    switch (language) {
    case 1:
        letter = 'F';
        break;
    case 2:
        letter = 'A';
        break;
    case 3:
        letter = 'D';
        break;
    case 4:
        letter = 'K';
        break;
    case 7:
        letter = 'S';
        break;
    case 8:
        letter = 'N';
        break;
    default:
        break;
    }
    char text[64];
    // The text is "IN", two dates of 8 digits, the letter and a blank: 2 + 16 + 2 = 20 characters.
    // The buffer needs at least 21 bytes with the closing zero. Years are taken modulo 10000 to
    // stay within four digits.
    int n = std::snprintf(text, sizeof text, "IN%04d%02d%02d%04d%02d%02d%c%c",
                          (a.tm_year + 1900) % 10000, a.tm_mon + 1, a.tm_mday,
                          (b.tm_year + 1900) % 10000, b.tm_mon + 1, b.tm_mday, letter, ' ');
    std::memcpy(buffer, text, size_t(n) + 1);
    return n;
}
