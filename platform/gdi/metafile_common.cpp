/*
 * Does the handle work for both metafile kinds, whose bits are plain byte vectors inside entries
 * of the shared object table. Apart from NewMetafileObject, the handle functions take the drawing
 * lock, and the type argument keeps a handle of one kind from opening the bits of the other. The
 * DIB helpers at the end hold no state; they expect a header that has passed RecordDibHeaderOk.
 */
#include "platform/gdi/metafile_common.h"

#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::gdi {

// Takes no lock and does not call EnsureInit: the caller must have done both, or the new object
// could take an id meant for a system-colour brush.
uint32_t NewMetafileObject(DWORD type, std::vector<uint8_t> data) {
    auto o = std::make_shared<GdiObject>();
    o->type = type;
    o->data = std::move(data);
    uint32_t h = G().objects.Add(o);
    if (!h) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return h;
}

uint32_t MetafileFromBits(DWORD type, const uint8_t* bits, size_t size,
                          size_t (*check)(const uint8_t* bits, size_t size)) {
    GDI_LOCK;
    EnsureInit();
    size_t n = check(bits, size);
    if (!n) {
        SetLastError(kErrorInvalidData);
        return 0;
    }
    return NewMetafileObject(type, std::vector<uint8_t>(bits, bits + n));
}

UINT GetMetafileObjectBits(uint32_t metafile, DWORD type, UINT size, void* buffer) {
    GDI_LOCK;
    GdiObject* o = GetObj(metafile, type);
    if (!o) return 0;
    UINT n = UINT(o->data.size());
    if (!buffer) return n;
    if (size < n) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, o->data.data(), n);
    return n;
}

uint32_t CopyMetafileObject(uint32_t metafile, DWORD type, const char* fileName) {
    GDI_LOCK;
    GdiObject* o = GetObj(metafile, type);
    if (!o) return 0;
    if (fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return NewMetafileObject(type, o->data);
}

BOOL DeleteMetafileObject(uint32_t metafile, DWORD type) {
    GDI_LOCK;
    if (!GetObj(metafile, type)) return FALSE;
    G().objects.Remove(metafile);
    return TRUE;
}

bool SnapshotMetafileBits(HDC hdc, uint32_t metafile, DWORD type, std::vector<uint8_t>& bits) {
    GDI_LOCK;
    if (hdc && !GetDcPtr(hdc)) return false;
    GdiObject* o = GetObj(metafile, type);
    if (!o) return false;
    bits = o->data;
    return true;
}

bool RecordDibHeaderOk(const BITMAPINFOHEADER& h, size_t maxHeaderSize) {
    return h.biSize >= sizeof h && h.biSize <= maxHeaderSize && h.biWidth > 0 &&
           h.biWidth <= 65535 && h.biHeight != 0 && h.biHeight >= -65535 && h.biHeight <= 65535 &&
           h.biBitCount != 0 && h.biBitCount <= 32;
}

size_t RecordDibColors(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return 0;
    // A 4-bit header gives 16 entries when biClrUsed is 0; one claiming 1000 gives 256.
    return h.biClrUsed ? std::min<size_t>(h.biClrUsed, 256) : size_t(1) << h.biBitCount;
}

// Five pixels at 24 bits take 15 bytes, padded to 16, so a height of -3 gives 48.
size_t RecordDibRowBytes(const BITMAPINFOHEADER& h) {
    return size_t(DibStride(h.biWidth, h.biBitCount)) * size_t(std::abs(h.biHeight));
}

} // namespace platform::gdi
