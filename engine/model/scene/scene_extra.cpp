// Object extra data: per-object blobs under one-byte keys, in two VLISTs made of member
// lists 2 and 3 (one key cluster per object rank, items {key, 0}) and 4 and 5 (one blob
// cluster per key item, in the global order of the key items).
#include "engine/base/vlist.h"
#include "engine/model/scene/extra_data_batch.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"
#include "platform/kernel/codepage.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kPointSize = 14; // key 0 holds POINT3D points

VLIST* Keys(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
}
const VLIST* Keys(const SCENE* s) {
    return reinterpret_cast<const VLIST*>(s->UseMember(kMemberExtraKeyClusters));
}
VLIST* Blobs(SCENE* s) {
    return reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraBlobClusters));
}
const VLIST* Blobs(const SCENE* s) {
    return reinterpret_cast<const VLIST*>(s->UseMember(kMemberExtraBlobClusters));
}

// Position j of the key in the object's key cluster and the first blob cluster of the object;
// -1 when the object has no such key (first still set when the cluster exists).
int FindKey(const SCENE* s, int rank, int key, int* first, int* keyCount) {
    *first = -1;
    *keyCount = 0;
    const VLIST* keys = Keys(s);
    if (rank < 0 || rank >= keys->clusters.count) return -1;
    INDEX d;
    auto* items = static_cast<const uint8_t*>(keys->UseCluster(&d, rank));
    if (d.first < 0) return -1;
    *first = d.first;
    *keyCount = d.count;
    if (!items) return -1;
    for (int j = 0; j < d.count; ++j)
        if (items[2 * j] == uint8_t(key)) return j;
    return -1;
}

// The object's name of catalogue, within its 16 bytes.
std::string CatalogOf(const OBJECT* o) {
    return std::string(o->catalog, strnlen(o->catalog, sizeof o->catalog));
}

} // namespace

int SCENE::SetObjectExtraData(int rank, int key, const void* data, int length) {
    if (key < 0 || key > 255 || length < 0) return 0;
    int64_t bytes = key == 0 ? int64_t(length) * kPointSize : length;
    if (bytes > INT32_MAX || (bytes > 0 && !data)) return 0;
    int first, keyCount;
    int j = FindKey(this, rank, key, &first, &keyCount);
    if (first < 0) return 0;
    VLIST* blobs = Blobs(this);
    if (j >= 0) {
        if (bytes > 0) return blobs->PutCluster(data, int(bytes), first + j);
        // An empty value takes the key away.
        if (!blobs->RemoveCluster(first + j)) return 0;
        return Keys(this)->RemoveItemInCluster(rank, j);
    }
    // A new key: its blob cluster goes after the object's last blob, and both the key item and
    // the blob cluster are added or neither.
    if (!blobs->InsertCluster(data, int(bytes), first + keyCount)) return 0;
    const uint8_t item[2] = {uint8_t(key), 0};
    if (!Keys(this)->AddItemInCluster(item, rank)) {
        blobs->RemoveCluster(first + keyCount);
        return 0;
    }
    return 1;
}

int orvex::SetObjectsExtraData(SCENE* scene, int key, const int32_t* ranks, const char* const* data,
                               const int32_t* lengths, int n) {
    if (!scene || key <= 0 || key > 255 || n < 0 || (n > 0 && (!ranks || !data || !lengths)))
        return 0;
    VLIST* keys = Keys(scene);
    VLIST* blobs = Blobs(scene);
    const int objects = keys->clusters.count;
    const int blobCount = blobs->clusters.count;
    for (int k = 0; k < n; ++k)
        if (ranks[k] < 0 || ranks[k] >= objects || (k > 0 && ranks[k] <= ranks[k - 1]) ||
            lengths[k] <= 0 || !data[k])
            return 0;
    if (n == 0) return 1;
    // One blob cluster per key item, in the key items' order: anything else is left to the
    // one-at-a-time path, which checks each step.
    if (blobCount != keys->items.count) return 0;
    std::vector<INDEX> keyClusters(static_cast<size_t>(objects)), blobClusters;
    std::vector<uint8_t> keyItems, blobItems;
    blobClusters.reserve(size_t(blobCount) + size_t(n));
    keyItems.reserve(size_t(keys->items.count + n) * 2);
    int next = 0; // the value of the next object to be given one
    for (int r = 0; r < objects; ++r) {
        INDEX d;
        const auto* items = static_cast<const uint8_t*>(keys->UseCluster(&d, r));
        if (d.first < 0 || (d.count > 0 && !items)) return 0;
        const bool given = next < n && ranks[next] == r;
        bool found = false;
        for (int j = 0; j < d.count; ++j) {
            keyItems.push_back(items[2 * j]);
            keyItems.push_back(items[2 * j + 1]);
            const char* bytes = nullptr;
            int32_t length = 0;
            if (given && items[2 * j] == uint8_t(key) && !found) {
                found = true;
                bytes = data[next];
                length = lengths[next];
            } else {
                INDEX b;
                bytes = static_cast<const char*>(blobs->UseCluster(&b, d.first + j));
                if (b.first < 0 || (b.count > 0 && !bytes)) return 0;
                length = b.count;
            }
            blobClusters.push_back(INDEX{0, length});
            blobItems.insert(blobItems.end(), bytes, bytes + length);
        }
        if (given && !found) {
            // A new key goes after the object's others, its blob after theirs.
            keyItems.push_back(uint8_t(key));
            keyItems.push_back(0);
            blobClusters.push_back(INDEX{0, lengths[next]});
            blobItems.insert(blobItems.end(), data[next], data[next] + lengths[next]);
        }
        keyClusters[size_t(r)] = INDEX{0, d.count + (given && !found ? 1 : 0)};
        if (given) ++next;
    }
    if (blobItems.size() > size_t(INT32_MAX) || keyItems.size() / 2 > size_t(INT32_MAX)) return 0;
    // The old blobs kept, to put back should the keys fail (a lack of memory).
    const int32_t oldBlobItems = blobs->items.count;
    std::vector<INDEX> oldClusters(static_cast<size_t>(blobCount));
    std::vector<uint8_t> oldItems;
    if (blobCount > 0) {
        const auto* d = static_cast<const INDEX*>(blobs->clusters.UseItems());
        const auto* bytes = static_cast<const uint8_t*>(blobs->items.UseItems());
        if (!d || (oldBlobItems > 0 && !bytes)) return 0;
        oldClusters.assign(d, d + blobCount);
        if (oldBlobItems > 0) oldItems.assign(bytes, bytes + oldBlobItems);
    }
    if (!blobs->ReplaceClusters(0, blobCount, blobClusters.data(), int(blobClusters.size()),
                                blobItems.data()))
        return 0;
    if (!keys->ReplaceClusters(0, objects, keyClusters.data(), objects, keyItems.data())) {
        blobs->ReplaceClusters(0, int(blobClusters.size()), oldClusters.data(), blobCount,
                               oldItems.data());
        return 0;
    }
    return 1;
}

void* SCENE::UseObjectExtraData(int rank, int key, int32_t* length) const {
    if (length) *length = 0;
    int first, keyCount;
    int j = FindKey(this, rank, key, &first, &keyCount);
    if (j < 0) return nullptr;
    int32_t n = 0;
    void* p = Blobs(this)->UseCluster(first + j, &n);
    if (!p && n > 0) return nullptr;
    if (length) *length = key == 0 ? n / kPointSize : n;
    if (!p) {
        // An empty blob still answers with a valid address.
        static uint8_t empty[1];
        return empty;
    }
    return p;
}

int SCENE::HasObjectExtraData(int rank, int key) const {
    int first, keyCount;
    return FindKey(this, rank, key, &first, &keyCount) >= 0 ? 1 : 0;
}

int SCENE::RemoveObjectExtraData(int rank) {
    VLIST* keys = Keys(this);
    if (rank < 0 || rank >= keys->clusters.count) return 0;
    INDEX d;
    keys->UseCluster(&d, rank);
    if (d.first < 0) return 0;
    if (d.count > 0 && !Blobs(this)->RemoveClusters(d.first, d.count)) return 0;
    return keys->RemoveCluster(rank);
}

int SCENE::CopyObjectExtraDataTo(int rank, SCENE* target) const {
    if (!target) return 0;
    const VLIST* keys = Keys(this);
    if (rank < 0 || rank >= keys->clusters.count) return 0;
    VLIST* targetKeys = Keys(target);
    if (targetKeys->clusters.count <= 0) return 0;
    INDEX d;
    auto* items = static_cast<const uint8_t*>(keys->UseCluster(&d, rank));
    if (d.first < 0 || (!items && d.count > 0)) return 0;
    for (int j = 0; j < d.count; ++j) {
        int32_t n = 0;
        const void* blob = Blobs(this)->UseCluster(d.first + j, &n);
        if (!blob && n > 0) return 0;
        // Copied aside: the target may be this scene, whose blocks move as they grow.
        std::string bytes(static_cast<const char*>(blob ? blob : ""), size_t(n));
        uint8_t item[2] = {items[2 * j], 0};
        if (!targetKeys->AddLastItemAndCluster(item, Blobs(target), bytes.data(), n)) return 0;
        items = static_cast<const uint8_t*>(keys->UseCluster(&d, rank));
        if (!items) return 0;
    }
    return 1;
}

int SCENE::FindObjectWithSameExtraData(int rank, int key) const {
    int32_t length = 0;
    const void* blob = UseObjectExtraData(rank, key, &length);
    if (!blob || length == 0) return -1;
    const OBJECT* self = UseObject(rank);
    if (!self) return -1;
    std::string own(static_cast<const char*>(blob),
                    size_t(key == 0 ? length * kPointSize : length));
    std::string catalog = CatalogOf(self);
    for (int i = 0; i < GetObjectNb(); ++i) {
        if (i == rank) continue;
        const OBJECT* o = UseObject(i);
        if (!o || (o->state & kObjDeleted)) continue;
        if (key == 8 && (lstrcmpiA(CatalogOf(o).c_str(), catalog.c_str()) != 0 || o->drawing2D < 0))
            continue;
        int32_t n = 0;
        const void* other = UseObjectExtraData(i, key, &n);
        if (!other || n != length) continue;
        if (std::memcmp(other, own.data(), own.size()) == 0) return i;
    }
    return -1;
}

namespace {
const char kNoComment[1] = {0};

// A comment's blob as text: a blob read from a file may lack its NUL, and is then no text.
const char* CommentText(const char* p, int32_t n) {
    if (!p || n <= 0 || !std::memchr(p, 0, size_t(n))) return kNoComment;
    return p;
}
} // namespace

const char* SCENE::UseObjectComment(int rank, int key) const {
    int32_t n = 0;
    const char* p = static_cast<const char*>(UseObjectExtraData(rank, key, &n));
    return CommentText(p, n);
}

void SCENE::UseObjectComments(int rank, const char* (&texts)[4]) const {
    for (const char*& t : texts)
        t = kNoComment;
    const VLIST* keys = Keys(this);
    if (rank < 0 || rank >= keys->clusters.count) return;
    INDEX d;
    auto* items = static_cast<const uint8_t*>(keys->UseCluster(&d, rank));
    if (d.first < 0 || !items) return;
    bool found[4] = {};
    for (int j = 0; j < d.count; ++j) {
        const int key = items[2 * j];
        // The first item of a key is the one its lookup finds.
        if (key < 1 || key > 4 || found[key - 1]) continue;
        found[key - 1] = true;
        int32_t n = 0;
        const char* p = static_cast<const char*>(Blobs(this)->UseCluster(d.first + j, &n));
        texts[key - 1] = CommentText(p, n);
        items = static_cast<const uint8_t*>(keys->UseCluster(&d, rank));
        if (!items) return;
    }
}

int SCENE::SetObjectComment(int rank, int key, const char* text) {
    if (!text) text = "";
    // The user's description is kept only where it differs from the catalogue's, so that a
    // later change of the catalogue description shows through.
    OBJECT* o = key == 4 ? UseObject(rank) : nullptr;
    if (o && (o->state & kObjCatalogued) && text[0]) {
        LSCHAR catalog;
        catalog.Create(kLsCharStep, 1);
        SCENE_UseEstimateServices().GetObjectDescription(this, o, &catalog);
        const char* b = static_cast<const char*>(catalog.UseItems());
        const bool same = b && catalog.count > 0 && std::memchr(b, 0, size_t(catalog.count)) &&
                          std::strcmp(b, text) == 0;
        catalog.Destroy();
        if (same) text = "";
    }
    return SetObjectExtraData(rank, key, text, int(std::strlen(text)) + 1);
}
