// Windows metafiles (WMF): memory metafiles made from their bits, recorded from a metafile DC,
// enumerated and played back record by record into any DC.
//
// The bits are the documented format: an 18-byte header (type, header size 9 words, version,
// total size in words, object count, largest record in words, 0) followed by records of
// {DWORD size in words, WORD function, WORD parameters[]} and an end record {3, 0}.
// Parameters are stored last argument first; coordinates are 16-bit, so a recorded value
// keeps its low 16 bits as Windows does. Objects selected into a metafile DC are recorded as
// create records into the lowest free slot of the metafile's object table.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <vector>

using HMETAFILE = uint32_t;
constexpr DWORD OBJ_METAFILE = 9;
constexpr DWORD OBJ_METADC = 4;

#pragma pack(push, 1)
// A metafile as pasted pictures hand it over: mapping mode, extent (x, y) and the handle.
struct METAFILEPICT {
    LONG mm;
    LONG xExt;
    LONG yExt;
    HMETAFILE hMF;
};
struct METAHEADER {
    WORD mtType;       // 1 memory, 2 disk
    WORD mtHeaderSize; // 9 (words)
    WORD mtVersion;    // 0x0300
    DWORD mtSize;      // whole metafile, in words
    WORD mtNoObjects;
    DWORD mtMaxRecord; // largest record, in words
    WORD mtNoParameters;
};
struct METARECORD {
    DWORD rdSize; // in words, this header included
    WORD rdFunction;
    WORD rdParm[1];
};
// The object table handed to record callbacks: one handle per slot, 0 when free.
struct HANDLETABLE {
    HGDIOBJ objectHandle[1];
};
#pragma pack(pop)
static_assert(sizeof(METAHEADER) == 18);

// Record functions.
constexpr WORD META_EOF = 0x0000;
constexpr WORD META_SAVEDC = 0x001E;
constexpr WORD META_SETBKMODE = 0x0102;
constexpr WORD META_SETMAPMODE = 0x0103;
constexpr WORD META_SETROP2 = 0x0104;
constexpr WORD META_SETPOLYFILLMODE = 0x0106;
constexpr WORD META_SETSTRETCHBLTMODE = 0x0107;
constexpr WORD META_RESTOREDC = 0x0127;
constexpr WORD META_SELECTCLIPREGION = 0x012C;
constexpr WORD META_DIBCREATEPATTERNBRUSH = 0x0142;
constexpr WORD META_SELECTOBJECT = 0x012D;
constexpr WORD META_SETTEXTALIGN = 0x012E;
constexpr WORD META_DELETEOBJECT = 0x01F0;
constexpr WORD META_SETBKCOLOR = 0x0201;
constexpr WORD META_SETTEXTCOLOR = 0x0209;
constexpr WORD META_SETWINDOWORG = 0x020B;
constexpr WORD META_SETWINDOWEXT = 0x020C;
constexpr WORD META_SETVIEWPORTORG = 0x020D;
constexpr WORD META_SETVIEWPORTEXT = 0x020E;
constexpr WORD META_OFFSETWINDOWORG = 0x020F;
constexpr WORD META_OFFSETVIEWPORTORG = 0x0211;
constexpr WORD META_LINETO = 0x0213;
constexpr WORD META_MOVETO = 0x0214;
constexpr WORD META_CREATEPENINDIRECT = 0x02FA;
constexpr WORD META_CREATEFONTINDIRECT = 0x02FB;
constexpr WORD META_CREATEBRUSHINDIRECT = 0x02FC;
constexpr WORD META_POLYGON = 0x0324;
constexpr WORD META_POLYLINE = 0x0325;
constexpr WORD META_EXCLUDECLIPRECT = 0x0415;
constexpr WORD META_INTERSECTCLIPRECT = 0x0416;
constexpr WORD META_ELLIPSE = 0x0418;
constexpr WORD META_FLOODFILL = 0x0419;
constexpr WORD META_RECTANGLE = 0x041B;
constexpr WORD META_SETPIXEL = 0x041F;
constexpr WORD META_TEXTOUT = 0x0521;
constexpr WORD META_POLYPOLYGON = 0x0538;
constexpr WORD META_ROUNDRECT = 0x061C;
constexpr WORD META_PATBLT = 0x061D;
constexpr WORD META_CREATEREGION = 0x06FF;
constexpr WORD META_ARC = 0x0817;
constexpr WORD META_PIE = 0x081A;
constexpr WORD META_CHORD = 0x0830;
constexpr WORD META_DIBBITBLT = 0x0940;
constexpr WORD META_EXTTEXTOUT = 0x0A32;
constexpr WORD META_DIBSTRETCHBLT = 0x0B41;
constexpr WORD META_STRETCHDIB = 0x0F43;

// A memory metafile of the given bits (checked record by record); 0 when they are not a
// well-formed metafile (ERROR_INVALID_DATA) or memory is short.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bits);
// Copies the bits out: the number of bytes copied, or with a null buffer the size needed;
// 0 for a bad handle or a buffer too small.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer);
// A new memory metafile with the same bits; the file name must be null (memory copy).
HMETAFILE CopyMetaFileA(HMETAFILE metafile, LPCSTR fileName);
BOOL DeleteMetaFile(HMETAFILE metafile);

// A DC that records instead of drawing (file name null: a memory metafile); CloseMetaFile
// ends it and returns the metafile. Attribute calls, figures, text, clip rectangles and clip
// regions, pattern blits and DIB transfers are recorded; calls that read pixels fail on it.
// A pattern brush is recorded with its pattern as a packed DIB; a clip region as the region
// the clip has become (created, selected and deleted at once), in device units as Windows
// plays it back.
HDC CreateMetaFileA(LPCSTR fileName);
HMETAFILE CloseMetaFile(HDC hdc);

using MFENUMPROC = int (*)(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects,
                           LPARAM data);
// Calls proc for every record but the end record, in order; stops when it returns 0.
// TRUE when every record was passed. Objects made by played records are deleted at the end.
// While it runs, clip regions the records select stay inside the clip hdc had at the start.
BOOL EnumMetaFile(HDC hdc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data);
// Plays one record into hdc, with the table the enumeration passed (objects = its slots).
BOOL PlayMetaFileRecord(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT objects);
BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile);

namespace platform::gdi {

struct Dc;
struct GdiObject;
// Hooks for the drawing calls: true when the DC records (and the call was recorded).
bool MetaRecording(const Dc& dc);
void MetaRecord(Dc& dc, WORD function, const std::vector<uint16_t>& params);
bool MetaSelect(Dc& dc, HGDIOBJ handle, const GdiObject& object);
void MetaForget(HGDIOBJ handle); // the object is deleted: its slots are freed
// Records the DC's clip as it now stands: its region, or no clip at all.
void MetaClip(Dc& dc);
void MetaPoints(std::vector<uint16_t>& out, const POINT* points, int count);
// The DC of a drawing call when it records into a metafile, else null.
Dc* MetaDc(HDC hdc);

// Record parameters are 16-bit words: a value keeps its low 16 bits, a DWORD takes two words
// (low first), bytes go two to a word (low byte first) with a zero byte padding an odd count.
inline uint16_t W(int64_t v) {
    return uint16_t(int16_t(v));
}
void PushDword(std::vector<uint16_t>& out, DWORD value);
void PushBytes(std::vector<uint16_t>& out, const uint8_t* bytes, size_t n);

} // namespace platform::gdi
