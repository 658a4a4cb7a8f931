/*
 * Keeps topics with their levels, and sets of layer records that can be saved to a binary file.
 * Two pairs of containers run in parallel and must change together: level cluster r belongs to
 * topic r, and layer cluster i belongs to set i, counted through all kinds. Methods that change
 * one side therefore undo it, or stop, when the other side fails. Topics come from an INI file
 * through the numbered-item readers, while layer sets are loaded from a raw header and two bodies
 * that are checked before use. A separate sync step brings the layer records into line with a list
 * of levels.
 */
#include "engine/base/layerset.h"

#include "engine/base/image_save.h"
#include "engine/base/resource_strings.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"

#include <cstring>

namespace {

constexpr int kTopicStep = 5;
constexpr int kLevelClusterStep = 5;
constexpr int kLevelsPerCluster = 5;
constexpr int kSetClusterStep = 2;
constexpr int kLayerClusterStep = 32;
constexpr int kItemsPerCluster = 2;
constexpr int kDefaultSetValue = 5;
constexpr char kDefaultSetName[] = "Normal";
constexpr int kCalqueString = 375;

// The first byte of a record is its level number.
uint8_t RecordLevel(const void* record) {
    return *static_cast<const uint8_t*>(record);
}

// A header read from a file: item sizes as this record fixes them, counts within capacity.
bool SaneHeader(const LIST& l, int itemSize) {
    // Item sizes must match exactly, because the items are later cast to fixed structures and the
    // sizes enter the length check in Load.
    return l.itemSize == itemSize && l.count >= 0 && l.capacity >= l.count;
}

// The clusters chain without gap or overlap from item 0 to the last item.
bool ClustersChain(const VLIST& v) {
    // Cluster counts of 2, 0 and 3 need first items 0, 2 and 2, and 5 items in all. The sum is
    // kept in 64 bits so that counts from a file cannot overflow it.
    int64_t next = 0;
    for (int k = 0; k < v.clusters.count; ++k) {
        const INDEX* d = static_cast<const INDEX*>(v.clusters.UseItem(k));
        if (!d || d->first != next || d->count < 0) return false;
        next += d->count;
    }
    return next == v.items.count;
}

// Allocates the list from its header (no more room than its items need) and reads its items;
// on failure nothing stays allocated.
bool ReadBody(VLIST* v, HFILE file) {
    // The capacity in the file is replaced by the count, so a huge one cannot ask for memory the
    // items do not need. The stored block handles are cleared, as they mean nothing in this
    // process.
    for (LIST* l : {&v->clusters, &v->items}) {
        l->capacity = l->count;
        l->data = 0;
    }
    if (!v->Alloc()) return false;
    if (v->Read(file)) return true;
    v->Destroy();
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Topics and levels

void LAYERTOPICS::Create() {
    topics.Create(kTopicStep, int(sizeof(STRITEM)));
    levels.Create(kLevelClusterStep, int(sizeof(STRITEM)), kLevelsPerCluster);
}

void LAYERTOPICS::Destroy() {
    topics.Destroy();
    levels.Destroy();
}

// Appends to the containers, so Create must come first. The levels of a topic are read from the
// section that bears the topic's name, and filled up to kLayerLevels with default names.
int LAYERTOPICS::Load(const char* file) {
    LSSTRITEM read;
    read.Create(kLsStrItemStep, int(sizeof(STRITEM)));
    if (!SI1(file, "Topics", "Topic", &read)) {
        read.Destroy();
        return 0;
    }
    char calque[64];
    ST1(calque, kCalqueString, sizeof calque);
    int ok = 1;
    for (int t = 0; ok && t < read.count; ++t) {
        const STRITEM topic = *static_cast<const STRITEM*>(read.UseItem(t));
        LSSTRITEM levelItems;
        levelItems.Create(kLsStrItemStep, int(sizeof(STRITEM)));
        ok = SI2(file, topic.name, "Level", &levelItems, calque, kLayerLevels) &&
             topics.AddItem(&topic) && levels.AddCluster(levelItems.UseItems(), levelItems.count);
        // The topic may have been added while its cluster of levels failed. Taking it out again
        // keeps topic ranks and cluster numbers equal; topics completed before stay loaded.
        if (!ok && topics.count > levels.clusters.count) topics.RemoveItem(topics.count - 1);
        levelItems.Destroy();
    }
    read.Destroy();
    return ok;
}

int LAYERTOPICS::FindTopic(int number) const {
    return topics.FindNumber(number);
}

STRITEM* LAYERTOPICS::UseTopic(int number) const {
    int rank = FindTopic(number);
    return rank < 0 ? nullptr : static_cast<STRITEM*>(topics.UseItem(rank));
}

STRITEM* LAYERTOPICS::UseLevel(int topicNumber, int levelRank) const {
    int rank = FindTopic(topicNumber);
    if (rank < 0) return nullptr;
    // The rank of the topic is also the number of its cluster in levels.
    return static_cast<STRITEM*>(levels.UseItemInCluster(rank, levelRank));
}

int LAYERTOPICS::FindLevel(int topicRank, int levelNumber) const {
    int32_t n = 0;
    // Takes the rank of the topic, not its number as UseLevel does; the result is a rank within
    // that topic's cluster.
    const STRITEM* items = static_cast<const STRITEM*>(levels.UseCluster(topicRank, &n));
    for (int i = 0; items && i < n; ++i)
        if (items[i].number == levelNumber) return i;
    return -1;
}

int LAYERTOPICS::GetLevelNumber(int topicRank, int levelRank) const {
    const STRITEM* item =
        static_cast<const STRITEM*>(levels.UseItemInCluster(topicRank, levelRank));
    return item ? item->number : -1;
}

// ---------------------------------------------------------------------------------------
// Layer records

void LAYERREC_Init(uint8_t* record, int level) {
    if (!record) return;
    std::memset(record, 0, kLayerRecordSize);
    record[0] = uint8_t(level);
    // After the level byte come entries of 7 bytes, and the byte at offset 3 of each is set to 15:
    // record[4], record[11] and so on.
    for (int e = 0; e < kLayerLevels; ++e)
        record[1 + 7 * e + 3] = 15;
}

// Makes record i belong to level i while keeping the contents of records whose level still exists.
// Levels 1, 2, 3 with records 3, 1 go this way: 1 is swapped to the front, a new record 2 is
// inserted before 3, and 3 is then in place.
int LAYERREC_SyncWithLevels(LIST* records, const LIST* levels) {
    if (!records || !levels || records->itemSize != kLayerRecordSize ||
        levels->itemSize != int16_t(sizeof(STRITEM)))
        return 0;
    int changed = 0;
    for (int i = 0; i < levels->count; ++i) {
        const STRITEM* level = static_cast<const STRITEM*>(levels->UseItem(i));
        if (!level) return changed;
        // A record stores its level in one byte, so only the low 8 bits of the level number take
        // part in the comparison.
        const uint8_t number = uint8_t(level->number);
        int found = -1;
        // Records before i are already matched, so the search starts at i and does not disturb
        // them.
        for (int j = i; j < records->count; ++j)
            if (RecordLevel(records->UseItem(j)) == number) {
                found = j;
                break;
            }
        if (found == i) continue;
        if (found > i) {
            records->SwapItems(i, found);
        } else {
            uint8_t record[kLayerRecordSize];
            LAYERREC_Init(record, number);
            if (!records->InsertItem(record, i)) return changed;
        }
        changed = 1;
    }
    // The matched records now fill the front, so what lies beyond the number of levels belongs to
    // no level and is cut off.
    if (records->count > levels->count) {
        records->RemoveItems(levels->count, records->count - levels->count);
        changed = 1;
    }
    return changed;
}

// ---------------------------------------------------------------------------------------
// Layer sets

int LAYERSETS::Create(const LIST* levels) {
    if (!levels || levels->itemSize != int16_t(sizeof(STRITEM))) return 0;
    if (!sets.AllocWithSizes(kSetClusterStep, kLayerSetSize, kItemsPerCluster)) return 0;
    if (!layers.AllocWithSizes(kLayerClusterStep, kLayerRecordSize, kItemsPerCluster)) {
        // The caller gets both containers or none, so the first is released when the second cannot
        // be allocated.
        sets.Destroy();
        return 0;
    }
    LIST records;
    records.Create(kLayerLevels, kLayerRecordSize);
    int ok = 1;
    for (int i = 0; ok && i < levels->count; ++i) {
        uint8_t record[kLayerRecordSize];
        LAYERREC_Init(record, static_cast<const STRITEM*>(levels->UseItem(i))->number);
        ok = records.AddItem(record);
    }
    LAYERSET set{};
    std::memcpy(set.name, kDefaultSetName, sizeof kDefaultSetName);
    set.value = kDefaultSetValue;
    // Every kind starts with one set and the same default records, so at first set i is the one
    // set of kind i.
    for (int kind = 0; ok && kind < kLayerViewKinds; ++kind)
        ok = sets.AddCluster(&set, 1) && layers.AddCluster(records.UseItems(), records.count);
    records.Destroy();
    if (!ok) Destroy();
    return ok;
}

void LAYERSETS::Destroy() {
    sets.Destroy();
    layers.Destroy();
}

int LAYERSETS::Load(const char* path) {
    if (!path) return 0;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return 0;
    LAYERSETS read;
    // The object's own bytes are the file header; the body of sets and then the body of layers
    // follow.
    int ok = _lread(file, &read, sizeof read) == sizeof read;
    // Only the item sizes of this record are accepted, before anything is allocated.
    ok = ok && SaneHeader(read.sets.clusters, int(sizeof(INDEX))) &&
         SaneHeader(read.sets.items, kLayerSetSize) &&
         SaneHeader(read.layers.clusters, int(sizeof(INDEX))) &&
         SaneHeader(read.layers.items, kLayerRecordSize);
    // Both bodies must lie in the file before anything is allocated.
    if (ok) {
        // Seeking to the end gives the file length. The sizes are added in 64 bits, and the second
        // seek returns to just behind the header, where the bodies begin.
        const int64_t length = _llseek(file, 0, 2);
        int64_t needed = int64_t(sizeof read);
        for (const LIST* l :
             {&read.sets.clusters, &read.sets.items, &read.layers.clusters, &read.layers.items})
            needed += int64_t(l->count) * l->itemSize;
        ok = length >= needed && _llseek(file, LONG(sizeof read), 0) == LONG(sizeof read);
    }
    // Until ReadBody succeeds, the handles in read are just values from the file and must not be
    // destroyed, so the flags record which side really owns memory.
    bool setsAllocated = false, layersAllocated = false;
    if (ok) ok = (setsAllocated = ReadBody(&read.sets, file));
    if (ok) ok = (layersAllocated = ReadBody(&read.layers, file));
    _lclose(file);
    // Every set must have its cluster of layers, every cluster lie in its items.
    ok = ok && ClustersChain(read.sets) && ClustersChain(read.layers) &&
         read.layers.clusters.count == read.sets.items.count;
    if (!ok) {
        if (setsAllocated) read.sets.Destroy();
        if (layersAllocated) read.layers.Destroy();
        return 0;
    }
    *this = read;
    // The blocks of read now belong to this object, so they are not destroyed here. Up to this
    // point a failure leaves the object as it was.
    return 1;
}

int LAYERSETS::Save(const char* path) const {
    orvex::ImageSaveFile out;
    if (!out.Create(path)) return 0;
    // The handles are cleared in a copy, because this object still needs its own for the two body
    // writes below.
    LAYERSETS header = *this;
    // Block handles mean nothing in a file.
    header.sets.clusters.data = header.sets.items.data = 0;
    header.layers.clusters.data = header.layers.items.data = 0;
    if (!out.Write(&header, sizeof header)) return 0;
    if (!sets.Write(out.handle()) || !layers.Write(out.handle())) return 0;
    // Reached only when the header and both bodies were written.
    return out.Commit() ? 1 : 0;
}

// Turns a kind and a rank within it into the position among all sets, which is the layer cluster
// number. If kind 0 has 2 sets, rank 0 of kind 1 is index 2.
int LAYERSETS::GlobalIndex(int kind, int rank) const {
    if (kind < 0 || kind >= sets.clusters.count) return -1;
    return sets.ClusterAndItemToItem(kind, rank, 0);
}

int LAYERSETS::AddSet(const char* name, const LIST* records, int kind) {
    if (!records || records->itemSize != kLayerRecordSize) return 0;
    if (kind < 0 || kind >= sets.clusters.count) return 0;
    const int pos = sets.GetClusterNb(kind, 0);
    if (pos < 0) return 0;
    // pos is the number of sets the kind has, so index is the place just after its last one. If
    // kind 0 has 2 sets, a new one gets index 2, and the layer clusters of later kinds move up by
    // one. It is worked out before the set is added.
    const int index = sets.GetItemNbInClusters(0, kind) + pos;
    LAYERSET set{};
    std::strncpy(set.name, name ? name : "", sizeof set.name - 1);
    if (!sets.AddItemInCluster(&set, kind)) return 0;
    if (!layers.InsertCluster(records->UseItems(), records->count, index)) {
        // The new set stands at rank pos; removing it restores the match between sets and layer
        // clusters.
        sets.RemoveItemInCluster(kind, pos);
        return 0;
    }
    return 1;
}

int LAYERSETS::SyncWithLevels(const LIST* levels) {
    int changed = 0;
    for (int r = 0; r < layers.clusters.count; ++r) {
        LIST records;
        records.Create(kLayerLevels, kLayerRecordSize);
        // Works on a copy of the cluster, which is put back only if the sync changed something. A
        // cluster that could not be stored does not count as changed.
        if (layers.GetCluster(&records, r, 0) && LAYERREC_SyncWithLevels(&records, levels) &&
            layers.PutCluster(records.UseItems(), records.count, r))
            changed = 1;
        records.Destroy();
    }
    return changed;
}

int LAYERSETS::GetSetLayers(LIST* out, int kind, int rank) const {
    const int index = GlobalIndex(kind, rank);
    if (index < 0 || !out) return 0;
    return layers.GetCluster(out, index, 0);
}

int LAYERSETS::PutSetLayers(const LIST* in, int kind, int rank) {
    const int index = GlobalIndex(kind, rank);
    if (index < 0 || !in || in->itemSize != kLayerRecordSize) return 0;
    return layers.PutCluster(in->UseItems(), in->count, index);
}

int LAYERSETS::RemoveSet(int kind, int rank) {
    const int index = GlobalIndex(kind, rank);
    if (index < 0) return 0;
    // The layers go first, with an index worked out while both sides still match. If that fails,
    // the set stays too.
    if (!layers.RemoveCluster(index)) return 0;
    return sets.RemoveItemInCluster(kind, rank);
}

int LAYERSETS::GetSet(LIST* out, int kind, const char* name) const {
    if (!out || !name || kind < 0 || kind >= sets.clusters.count) return 0;
    int32_t n = 0;
    const LAYERSET* items = static_cast<const LAYERSET*>(sets.UseCluster(kind, &n));
    for (int i = 0; items && i < n; ++i) {
        // A name read from a file may fill its field without a NUL, so it is compared through a
        // zeroed buffer one byte longer.
        char setName[sizeof items[i].name + 1] = {};
        std::memcpy(setName, items[i].name, sizeof items[i].name);
        if (platform::Cp1252EqualNoCase(setName, name)) return GetSetLayers(out, kind, i);
    }
    return 0;
}
