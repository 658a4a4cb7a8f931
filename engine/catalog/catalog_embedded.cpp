// Embedded files are extracted on demand into a folder of their catalogue's own under the
// textures folder's "temp", and kept there while they are not older than the embedded copy.
#include "engine/catalog/catalog_embedded.h"

#include "engine/base/file.h"
#include "engine/base/texture.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaterialNameSize = 35;

void Hash(uint64_t& h, const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 1099511628211ull;
    }
}

void HashList(uint64_t& h, const LIST* l) {
    if (!l || l->count <= 0 || l->itemSize <= 0 || !l->UseItems()) return;
    Hash(h, l->UseItems(), size_t(l->count) * size_t(l->itemSize));
}

// The target must end as a regular file of its own: a link (or anything else) in its place
// is taken away first, so that the write never lands outside the folder.
bool ClearNonRegular(const char* enginePath) {
    const std::string host = platform::HostPath(enginePath);
    if (host.empty()) return false;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return true;
    if (S_ISREG(st.st_mode)) return true;
    if (S_ISDIR(st.st_mode)) return false;
    return unlink(host.c_str()) == 0;
}

bool IsRegularFile(const char* enginePath) {
    const std::string host = platform::HostPath(enginePath);
    struct stat st;
    return !host.empty() && lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

void CATALOG_GetExtractFolderName(const CATALOG* c, char* out) {
    uint64_t h = 14695981039346656037ull;
    if (c) {
        const uint32_t created = c->created; // by value: the field is packed
        Hash(h, &created, sizeof created);
        Hash(h, c->name, sizeof c->name);
        Hash(h, c->code, sizeof c->code);
        HashList(h, c->UseList(kCatListEmbeddedFiles));
        HashList(h, c->UseList(kCatListEmbeddedBytes));
    }
    std::snprintf(out, 9, "%08X", unsigned(h ^ (h >> 32)));
}

int CATALOG::SaveClusterInFile(int list, int cluster, const char* path, HFILE file) const {
    if (!path) return 0;
    const LIST* l = UseList(list);
    if (!l) return 0;
    LIST bytes;
    bytes.Create(256, l->itemSize);
    int ok = IsClusteredList(list) ? UseVList(list)->GetCluster(&bytes, cluster, file)
                                   : bytes.Copy(l, file);
    ok = ok && bytes.SaveData(path);
    bytes.Destroy();
    if (ok && list == kCatListEmbeddedBytes) {
        FILEDESC d;
        const LIST* descs = UseList(kCatListEmbeddedFiles);
        if (descs && descs->GetItem(&d, cluster, file)) {
            const FILETIME written = d.written;
            FILE_SetUpdatingDate(path, &written);
        }
    }
    return ok ? 1 : 0;
}

int CATALOG::ExtractEmbeddedFile(int rank, const char* folder, char* name, int size,
                                 HFILE file) const {
    if (name && size > 0) name[0] = 0;
    FILEDESC d;
    // A catalogue without the embedded-file lists holds no file.
    const LIST* descs = UseList(kCatListEmbeddedFiles);
    if (!descs || !UseList(kCatListEmbeddedBytes) || !descs->GetItem(&d, rank, file)) return 0;
    d.name[sizeof d.name - 1] = 0;
    // Only a plain name is taken from the catalogue: never a folder, drive or "..".
    if (!CATALOG_IsPlainFileName(d.name, int(sizeof d.name))) return 0;
    if (!folder || !*folder) folder = TXUCP1();
    if (!folder) return 0;
    std::string base = folder;
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    char own[9];
    CATALOG_GetExtractFolderName(this, own);
    const std::string relative = std::string(own) + "\\" + d.name;
    const std::string temp = base + "temp";
    const std::string target = temp + "\\" + relative;
    if (name && size > 0) {
        if (int(relative.size()) >= size) return 0;
        std::memcpy(name, relative.c_str(), relative.size() + 1);
    }
    FILETIME current{};
    const FILETIME wanted = d.written;
    if (IsRegularFile(target.c_str()) && FILE_GetUpdatingDate(target.c_str(), &current) &&
        CompareFileTime(&current, &wanted) >= 0)
        return 1;
    CreateDirectoryA(temp.c_str(), nullptr);
    CreateDirectoryA((temp + "\\" + own).c_str(), nullptr);
    if (!ClearNonRegular(target.c_str())) return 0;
    return SaveClusterInFile(kCatListEmbeddedBytes, rank, target.c_str(), file);
}

int CATALOG::ExtractEmbeddedFileByName(const char* name, HFILE file) const {
    if (!name) return 0;
    const LIST* l = UseList(kCatListEmbeddedFiles);
    for (int i = 0; l && i < l->count; ++i) {
        FILEDESC d;
        if (!l->GetItem(&d, i, file)) return 0;
        d.name[sizeof d.name - 1] = 0;
        if (CATALOG_EqualNoCase(d.name, name))
            return ExtractEmbeddedFile(i, nullptr, nullptr, 0, file);
    }
    return 0;
}

int CATALOG::GetTextureRenderMaterial(void* material, int texture, const char* folder,
                                      HFILE file) const {
    MATERIALEX m;
    if (!UseList(kCatListRenderMaterials)->GetItem(&m, texture, file)) return 0;
    const int embedded = m.embedded; // by value: the field is packed
    if (version >= kEmbeddedFilesVersion && embedded != -1) {
        char name[kMaterialNameSize];
        // The name handed on is the one written; one that does not fit is not cut.
        if (!ExtractEmbeddedFile(embedded, folder, name, sizeof name, file)) return 0;
        std::memset(m.picture, 0, sizeof m.picture);
        std::memcpy(m.picture, name, std::strlen(name));
    }
    if (material) std::memcpy(material, &m, sizeof m);
    return 1;
}

int CATALOG::GetTextureMaterial(void* material, int texture, HFILE file) const {
    MATERIALEX m;
    if (!material || !GetTextureRenderMaterial(&m, texture, nullptr, file)) return 0;
    const double scale = unitScale; // by value: the field is packed
    return m.GetTextureDesc(static_cast<TEXTUREDESC*>(material), scale);
}

int CATALOG::InitFileDescFromFile(FILEDESC* desc, TLIST<unsigned char>* bytes,
                                  const char* path) const {
    if (!desc || !bytes || !path || !*path || bytes->itemSize != 1) return 0;
    // Only a plain file is read: never a folder, a device or a link to something else.
    if (!IsRegularFile(path)) return 0;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR || file <= 0) return 0;
    const int32_t length = FILE_Length(file);
    int ok = length >= 0;
    std::vector<char> data;
    if (ok && length > 0) {
        data.resize(size_t(length));
        ok = _lread(file, data.data(), UINT(length)) == UINT(length);
    }
    _lclose(file);
    // The list changes only once the whole file is read.
    if (!ok) return 0;
    bytes->Clear();
    if (length > 0 && !bytes->AddItems(data.data(), length)) return 0;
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
