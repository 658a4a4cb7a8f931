// Least versions of operations of modules not built yet (see catalog_pending.h).
#include "engine/catalog/catalog_pending.h"

#include "engine/base/material.h"

#include "engine/base/file.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_records.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;

int CATALOG_InitFileDescFromFile(const CATALOG* catalogue, FILEDESC* desc, LIST* bytes,
                                 const char* path) {
    if (!catalogue || !desc || !bytes || !path || !*path || bytes->itemSize != 1) return 0;
    const std::string host = platform::HostPath(path);
    struct stat st;
    if (host.empty() || lstat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR || file <= 0) return 0;
    const int32_t length = FILE_Length(file);
    int ok = length >= 0;
    if (ok) {
        bytes->Clear();
        std::vector<char> data(size_t(length > 0 ? length : 1));
        ok = length == 0 || _lread(file, data.data(), UINT(length)) == UINT(length);
        ok = ok && (length == 0 || bytes->AddItems(data.data(), length));
    }
    _lclose(file);
    if (!ok) return 0;
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    std::memset(desc->name, 0, sizeof desc->name);
    std::strncpy(desc->name, base, sizeof desc->name - 1);
    FILETIME written{};
    FILE_GetUpdatingDate(path, &written);
    desc->written = written;
    return 1;
}

int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int, int, int) {
    return catalogue ? 1 : 0;
}

int CATALOG_ItemPassesFinishFilter(const CATALOG* catalogue, int, int, const char*, const char*) {
    return catalogue ? 1 : 0;
}

std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank,
                                       int translate) {
    char name[160] = {};
    if (!catalogue) return std::string();
    catalogue->GetItemName(name, list, rank, translate, 0, sizeof name);
    if (char* at = std::strchr(name, '@')) *at = 0;
    return name;
}

int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank) {
    (void)catalogue;
    (void)list;
    (void)rank;
    return 0;
}

int CATALOG_ExpandElementCalls(const CATALOG* c, int category, int rank, int index, LIST* calls,
                               HFILE file) {
    if (!c || !calls) return 0;
    ELEMENT e;
    if (!c->GetElementByRanks(&e, category, rank, index, file)) return 0;
    const int block = CATALOG_BlockRank(c, category, rank);
    BLOCK b;
    if (block < 0 || !c->GetBlock(&b, block, file)) return 0;
    if (calls->itemSize != kPlacedCallSize) calls->Create(8, kPlacedCallSize);
    calls->count = 0;
    // The least form: the element's own block as one call at the origin, its 3D drawing and
    // sizes, turned by nothing.
    uint8_t call[kPlacedCallSize] = {};
    orvex::ItemPut<int32_t>(call, 0, block);
    orvex::ItemPut<int16_t>(call, 4, b.drawing3D);
    orvex::ItemPut<int32_t>(call, 18, e.width);
    orvex::ItemPut<int32_t>(call, 22, e.depth);
    orvex::ItemPut<int32_t>(call, 26, e.height);
    return calls->AddItem(call) ? 1 : 0;
}
