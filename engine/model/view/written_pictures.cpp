// The pictures this process wrote, by file, to leave a picture drawn again alike where it
// stands. The file is known by what stat tells of it right after the save (device, inode,
// size, change and modification times): a save by anybody else renames a new file over it or
// writes into it, and either changes what stat tells, so such a file is written again.
#include "engine/model/view/written_pictures.h"

#include "engine/base/dibsection.h"
#include "platform/kernel/paths.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace orvex {

namespace {

struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec changed{}, modified{};
};

bool StampOf(const std::string& host, FileStamp* out) {
    struct stat st {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    *out = FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
    return true;
}

bool SameStamp(const FileStamp& x, const FileStamp& y) {
    return x.device == y.device && x.inode == y.inode && x.size == y.size &&
           x.changed.tv_sec == y.changed.tv_sec && x.changed.tv_nsec == y.changed.tv_nsec &&
           x.modified.tv_sec == y.modified.tv_sec && x.modified.tv_nsec == y.modified.tv_nsec;
}

struct Written {
    PictureDigest digest;
    FileStamp stamp;
};

// Few files are drawn over and over (a page's entries, the views): past this many the memory
// is emptied rather than let grow over a long session of exports to ever new names.
constexpr size_t kMostFiles = 4096;

std::mutex g_lock;
std::unordered_map<std::string, Written>& Files() {
    static auto* files = new std::unordered_map<std::string, Written>;
    return *files;
}

// Two independent 64-bit mixes over the bytes (each lane its own multiplier and seed): a
// picture taken for another only when both agree.
struct Mixer {
    uint64_t a = 0x9E3779B97F4A7C15ull, b = 0xC2B2AE3D27D4EB4Full;
    void Add(uint64_t v) {
        a = (a ^ v) * 0x100000001B3ull;
        a ^= a >> 29;
        b = (b + v) * 0xFF51AFD7ED558CCDull;
        b ^= b >> 31;
    }
    void Bytes(const uint8_t* p, size_t n) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t v;
            std::memcpy(&v, p + i, 8);
            Add(v);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, p + i, n - i);
        Add(tail ^ (uint64_t(n) << 56));
    }
};

} // namespace

PictureDigest DigestOfPicture(HBITMAP section, int transparent, COLORREF background, int quality,
                              int factor) {
    Mixer m;
    for (int64_t v : {int64_t(transparent), int64_t(background), int64_t(quality), int64_t(factor)})
        m.Add(uint64_t(v));
    DIBSECTION ds{};
    if (!DibSectionInfo(section, &ds) || !ds.dsBm.bmBits) return {};
    const int w = ds.dsBmih.biWidth, h = ds.dsBmih.biHeight, bits = ds.dsBmih.biBitCount;
    m.Add(uint64_t(uint32_t(w)) << 32 | uint32_t(h));
    m.Add(uint64_t(bits));
    // Each row's pixels, not the padding that ends it.
    const size_t row = (size_t(w < 0 ? 0 : w) * size_t(bits) + 7) / 8;
    const auto* p = static_cast<const uint8_t*>(ds.dsBm.bmBits);
    for (int y = 0; y < (h < 0 ? -h : h); ++y)
        m.Bytes(p + size_t(ds.dsBm.bmWidthBytes) * size_t(y), row);
    return {m.a, m.b};
}

bool PictureStandsWritten(const char* file, const PictureDigest& digest) {
    if (!file || digest == PictureDigest{}) return false;
    const std::string host = platform::HostPath(file);
    FileStamp now;
    if (!StampOf(host, &now)) return false;
    std::lock_guard<std::mutex> hold(g_lock);
    const auto it = Files().find(host);
    return it != Files().end() && it->second.digest == digest && SameStamp(it->second.stamp, now);
}

void NotePictureWritten(const char* file, const PictureDigest& digest, bool ok) {
    if (!file) return;
    const std::string host = platform::HostPath(file);
    if (host.empty()) return;
    FileStamp stamp;
    const bool known = ok && digest != PictureDigest{} && StampOf(host, &stamp);
    std::lock_guard<std::mutex> hold(g_lock);
    auto& files = Files();
    if (!known) {
        files.erase(host);
        return;
    }
    if (files.size() >= kMostFiles && !files.count(host)) files.clear();
    files[host] = Written{digest, stamp};
}

} // namespace orvex
