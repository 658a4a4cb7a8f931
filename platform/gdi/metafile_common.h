// Inside the drawing layer: what Windows metafiles and enhanced metafiles share. Both keep
// their bits in a GDI object of their own type; these do the handle work for either type.
#pragma once

#include "platform/gdi/gdi_internal.h"

#include <vector>

namespace platform::gdi {

constexpr DWORD kErrorInvalidData = 13; // ERROR_INVALID_DATA: malformed metafile bits or records

// A new metafile object of `type` (OBJ_METAFILE or OBJ_ENHMETAFILE) holding `data`;
// 0 with ERROR_NOT_ENOUGH_MEMORY when the table is full.
uint32_t NewMetafileObject(DWORD type, std::vector<uint8_t> data);

// A new metafile of `type` holding a copy of bits[0, check(bits, size)), the well-formed part
// that `check` finds; 0 with kErrorInvalidData when it finds none.
uint32_t MetafileFromBits(DWORD type, const uint8_t* bits, size_t size,
                          size_t (*check)(const uint8_t* bits, size_t size));

// The bits of a metafile of `type`: their size when buffer is null, else copied when size
// allows (ERROR_INSUFFICIENT_BUFFER otherwise); 0 for a bad handle.
UINT GetMetafileObjectBits(uint32_t metafile, DWORD type, UINT size, void* buffer);

// A memory copy of a metafile of `type`; copies to files are not kept (ERROR_INVALID_PARAMETER).
uint32_t CopyMetafileObject(uint32_t metafile, DWORD type, const char* fileName);

BOOL DeleteMetafileObject(uint32_t metafile, DWORD type);

// A private copy of a metafile's bits for enumeration, taken under the lock, since the
// callback may delete the metafile. False when hdc is given but not a DC, or the handle is bad.
bool SnapshotMetafileBits(HDC hdc, uint32_t metafile, DWORD type, std::vector<uint8_t>& bits);

// A DIB header that records may carry: positive width, non-zero height, both within 16 bits,
// 1 to 32 bits a pixel, a header size from sizeof(BITMAPINFOHEADER) to maxHeaderSize.
bool RecordDibHeaderOk(const BITMAPINFOHEADER& h, size_t maxHeaderSize);
// Entries of its colour table (none above 8 bits a pixel; biClrUsed kept within 256).
size_t RecordDibColors(const BITMAPINFOHEADER& h);
// Bytes of its rows, each padded to 4 bytes.
size_t RecordDibRowBytes(const BITMAPINFOHEADER& h);

} // namespace platform::gdi
