/*
 * Judges from the header alone whether a file is a readable catalogue and whether one extended
 * flag is set. The header goes into a zeroed buffer, so a short but acceptable file leaves zeros
 * after its last byte read. Magic and format are tested first; the flag is taken last, because the
 * clearing step before it may wipe it.
 */
#include "engine/catalog/catalog_probe.h"

#include "platform/kernel/files.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int kFormatOffset = 2;
constexpr int kVersionOffset = 1272;
constexpr int kExtendedFlagsOffset = 1330;
constexpr int kClearedFirst = 1319;
constexpr int kClearedLast = 1617;
constexpr int kClearMarkOffset = 1616;
constexpr int kOldestKeptVersion = 29; // files of version 28 or below lose those bytes
constexpr uint32_t kProperty3001 = 0x01;

// Copies the bytes out because fields such as the one at 1330 are not aligned for their type; the
// caller keeps offset plus size inside the buffer.
template <class T> T At(const std::vector<uint8_t>& bytes, int offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

} // namespace

int CATALOG_CheckFileHeader(const char* path, int* flag) {
    if (flag) *flag = 0;
    if (!path) return 0;
    HFILE h = _lopen(path, OF_READ);
    if (h == HFILE_ERROR) return 0;
    std::vector<uint8_t> header(kCatalogHeaderSize, 0);
    UINT got = _lread(h, header.data(), UINT(header.size()));
    _lclose(h);
    if (got == UINT(HFILE_ERROR) || got < UINT(kCatalogHeaderMinimum)) return 0;
    if (At<uint16_t>(header, 0) != kCatalogMagic || At<uint16_t>(header, kFormatOffset) < 4)
        return 0;
    // The reader clears this stretch of old or marked headers, extended flags included.
    if (At<int32_t>(header, kClearMarkOffset) != 0 ||
        At<uint16_t>(header, kVersionOffset) < kOldestKeptVersion)
        std::memset(header.data() + kClearedFirst, 0, kClearedLast - kClearedFirst + 1);
    if (flag) *flag = (At<uint32_t>(header, kExtendedFlagsOffset) & kProperty3001) ? 1 : 0;
    return 1;
}
