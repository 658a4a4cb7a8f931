/*
 * Records drawing calls as 16-bit Windows metafile records and plays such records back onto a
 * device context. While a Dc has a MetaRecorder, the Meta functions append records to its word
 * list, and closing the DC puts a header in front of that list to make the metafile object.
 * Playback copies the bits, walks them by record size and turns each record back into a GDI call.
 * Objects are known by slot number, so recorder and player must both hand out the lowest free
 * slot, or a later select would pick the wrong object.
 */
#include "platform/gdi/metafile.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile_common.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstring>

namespace platform::gdi {

// The state of one recording, hung on the Dc as dc.meta. The index into slots is the number
// written in select and delete records, so entries are zeroed when freed and not erased; erasing
// one would renumber those behind it.
struct MetaRecorder {
    std::vector<uint16_t> words; // the records so far
    std::vector<HGDIOBJ> slots;  // the object table: handle per slot, 0 when free
    // Largest size slots has reached. It becomes mtNoObjects in the header, from which
    // EnumMetaFile sizes its handle table.
    size_t maxSlots = 0;
    // Largest record in words. It starts at 3, the size of a record with no parameters, such as
    // the end record.
    uint32_t maxRecord = 3;
};

namespace {

// Writes one record: its size in words as a DWORD, low word first, then the function, then the
// parameters. The size counts its own three head words, so a record with two parameters starts 5,
// 0, function.
void Append(MetaRecorder& r, WORD function, const std::vector<uint16_t>& params) {
    uint32_t size = uint32_t(3 + params.size());
    r.words.push_back(uint16_t(size & 0xFFFF));
    r.words.push_back(uint16_t(size >> 16));
    r.words.push_back(function);
    r.words.insert(r.words.end(), params.begin(), params.end());
    r.maxRecord = std::max(r.maxRecord, size);
}

// Brush styles of the pattern record: a bitmap pattern (a monochrome one painted in the text
// and background colours) and a DIB pattern painted in its own colours.
constexpr WORD kBrushPattern = 3;      // BS_PATTERN
constexpr WORD kBrushDibPattern = 5;   // BS_DIBPATTERN
constexpr WORD kBrushDibPatternPt = 6; // BS_DIBPATTERNPT

// A packed DIB of a surface: header, colour table, rows bottom-up padded to 4 bytes.
void PushPackedDib(std::vector<uint16_t>& out, const Surface& s) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = s.width;
    h.biHeight = s.height;
    h.biPlanes = 1;
    h.biBitCount = WORD(s.bpp);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(size_t(s.stride) * size_t(s.height));
    // Above 8 bits per pixel no colour table is written, and a count of 0 says so.
    h.biClrUsed = s.bpp <= 8 ? DWORD(s.colors.size()) : 0;
    std::vector<uint8_t> bytes(sizeof h + s.colors.size() * sizeof(RGBQUAD) + h.biSizeImage);
    std::memcpy(bytes.data(), &h, sizeof h);
    size_t at = sizeof h;
    if (s.bpp <= 8) {
        std::memcpy(bytes.data() + at, s.colors.data(), s.colors.size() * sizeof(RGBQUAD));
        at += s.colors.size() * sizeof(RGBQUAD);
    }
    for (int y = s.height - 1; y >= 0; --y, at += size_t(s.stride))
        std::memcpy(bytes.data() + at, s.Row(y), size_t(s.stride));
    PushBytes(out, bytes.data(), bytes.size());
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536, so an edge far to the
// right stays on the right.
int16_t Clamp16(int v) {
    return int16_t(std::clamp(v, -32768, 32767));
}

// The standard region object: a 22-byte head (next in chain, type 6, object count, size in
// bytes, scan count, largest scan, bounds) and one scan per band: its count of x values,
// top, bottom, the [left, right) pairs, the count again.
std::vector<uint16_t> RegionRecord(const Region& r) {
    // The scans are built first because the head needs their total size and the longest count. One
    // rectangle (10,20)-(30,40) gives the scan 2, 20, 40, 10, 30, 2: six words, so the size field
    // is 22 + 12 = 34, with one scan and a largest scan of 2.
    std::vector<uint16_t> scans;
    size_t maxScan = 0;
    for (const Band& b : r.Bands()) {
        scans.push_back(uint16_t(b.x.size()));
        scans.push_back(uint16_t(Clamp16(b.top)));
        scans.push_back(uint16_t(Clamp16(b.bottom)));
        for (int x : b.x)
            scans.push_back(uint16_t(Clamp16(x)));
        scans.push_back(uint16_t(b.x.size()));
        maxScan = std::max(maxScan, b.x.size());
    }
    RECT box = r.Box();
    std::vector<uint16_t> p = {
        0, 6, 0, 0, uint16_t(22 + scans.size() * 2), uint16_t(r.Bands().size()), uint16_t(maxScan)};
    for (LONG v : {box.left, box.top, box.right, box.bottom})
        p.push_back(uint16_t(Clamp16(v)));
    p.insert(p.end(), scans.begin(), scans.end());
    return p;
}

// Builds the parameters that recreate an object at playback and sets function to the matching
// record type. Function 0 means the object has no create record, and MetaSelect then writes
// nothing. The word positions here must match those PlayMetaFileRecord reads.
std::vector<uint16_t> CreateRecord(const GdiObject& o, WORD& function) {
    std::vector<uint16_t> p;
    switch (o.type) {
    case OBJ_PEN:
        function = META_CREATEPENINDIRECT;
        p.push_back(uint16_t(o.pen.style));
        p.push_back(W(o.pen.width));
        // Pen widths are stored as a point; this is its y half, which playback does not read.
        p.push_back(0);
        PushDword(p, o.pen.color);
        break;
    case OBJ_BRUSH:
        // A pattern brush without a surface falls through to the indirect record, which playback
        // turns into a solid brush.
        if (o.brush.style == BS_PATTERN && o.brush.pattern) {
            function = META_DIBCREATEPATTERNBRUSH;
            p.push_back(kBrushPattern);
            p.push_back(DIB_RGB_COLORS);
            PushPackedDib(p, *o.brush.pattern);
            break;
        }
        function = META_CREATEBRUSHINDIRECT;
        p.push_back(uint16_t(o.brush.style));
        // A system colour brush is resolved now, so the metafile keeps the colour that was in
        // force when the brush was recorded.
        PushDword(p, o.sysColor >= 0 ? GetSysColor(o.sysColor) : o.brush.color);
        p.push_back(uint16_t(o.brush.hatch));
        break;
    case OBJ_FONT: {
        function = META_CREATEFONTINDIRECT;
        const LOGFONTA& f = o.font;
        for (LONG v : {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight})
            p.push_back(W(v));
        uint8_t bytes[8 + LF_FACESIZE] = {f.lfItalic,  f.lfUnderline,     f.lfStrikeOut,
                                          f.lfCharSet, f.lfOutPrecision,  f.lfClipPrecision,
                                          f.lfQuality, f.lfPitchAndFamily};
        std::memcpy(bytes + 8, f.lfFaceName, LF_FACESIZE);
        // Ends the face name inside its field even when the source fills all LF_FACESIZE bytes.
        bytes[8 + LF_FACESIZE - 1] = 0;
        PushBytes(p, bytes, sizeof bytes);
        break;
    }
    default:
        function = 0;
        break;
    }
    return p;
}

} // namespace

bool MetaRecording(const Dc& dc) {
    return dc.meta != nullptr;
}

// Does nothing on a DC that is not recording, so callers need not test first.
void MetaRecord(Dc& dc, WORD function, const std::vector<uint16_t>& params) {
    if (dc.meta) Append(*dc.meta, function, params);
}

// Writes x before y, the order of the polygon records; records with single coordinates store y
// first.
void MetaPoints(std::vector<uint16_t>& out, const POINT* points, int count) {
    for (int i = 0; i < count; ++i) {
        out.push_back(W(points[i].x));
        out.push_back(W(points[i].y));
    }
}

// Gives null both for an unknown handle and for a DC that is not recording.
Dc* MetaDc(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc && dc->meta ? dc : nullptr;
}

void PushDword(std::vector<uint16_t>& out, DWORD value) {
    out.push_back(uint16_t(value & 0xFFFF));
    out.push_back(uint16_t(value >> 16));
}

// Packs bytes in pairs, the first in the low half. An odd last byte gets a zero partner: 41 42 43
// (hex) becomes 0x4241, 0x0043. Text and DIBs keep their byte order this way when the words are
// stored on a little-endian machine.
void PushBytes(std::vector<uint16_t>& out, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; i += 2)
        out.push_back(uint16_t(bytes[i] | ((i + 1 < n ? bytes[i + 1] : 0) << 8)));
}

// Records the selection of an object, writing its create record first if the handle has no slot
// yet. Selecting the same handle again costs only a select record. Returns false, with nothing
// written, when the DC is not recording or the object has no create record.
bool MetaSelect(Dc& dc, HGDIOBJ handle, const GdiObject& object) {
    if (!dc.meta) return false;
    MetaRecorder& r = *dc.meta;
    auto it = std::find(r.slots.begin(), r.slots.end(), handle);
    if (it == r.slots.end()) {
        WORD function = 0;
        std::vector<uint16_t> p = CreateRecord(object, function);
        if (!function) return false;
        Append(r, function, p);
        // The first zero entry is the lowest free slot. FreeSlot makes the same choice at
        // playback, and that is all that ties the create record to this number, since the record
        // itself names no slot.
        it = std::find(r.slots.begin(), r.slots.end(), HGDIOBJ(0));
        if (it == r.slots.end()) {
            r.slots.push_back(handle);
            it = r.slots.end() - 1;
        } else {
            *it = handle;
        }
        r.maxSlots = std::max(r.maxSlots, r.slots.size());
    }
    Append(r, META_SELECTOBJECT, {uint16_t(it - r.slots.begin())});
    return true;
}

// Drops a handle from the object table of each recording DC that holds it and records the
// deletion. Without this a later object that got the same handle value would be taken for the old
// one, and its create record would be left out.
void MetaForget(HGDIOBJ handle) {
    G().objects.ForEach([&](uint32_t, ObjectPtr& o) {
        const DcPtr& dc = o->dc;
        if (!dc || !dc->meta) return;
        auto& slots = dc->meta->slots;
        auto it = std::find(slots.begin(), slots.end(), handle);
        if (it == slots.end()) return;
        Append(*dc->meta, META_DELETEOBJECT, {uint16_t(it - slots.begin())});
        *it = 0;
    });
}

// Records the DC's present clip: a select of no region when there is none, otherwise a region that
// is created, selected and deleted again in three records.
void MetaClip(Dc& dc) {
    if (!dc.meta) return;
    MetaRecorder& r = *dc.meta;
    if (!dc.st.hasClip) {
        Append(r, META_SELECTCLIPREGION, {0}); // slot 0 here means no region
        return;
    }
    Region clip = dc.st.clip;
    // Takes the DC's origin off a copy, so the record holds coordinates relative to the DC and the
    // live clip stays as it is.
    clip.Offset(-dc.origin.x, -dc.origin.y);
    Append(r, META_CREATEREGION, RegionRecord(clip));
    // The region takes the lowest free slot only for as long as it takes to select it.
    auto it = std::find(r.slots.begin(), r.slots.end(), HGDIOBJ(0));
    // With two slots in use and none free, k is 2 and a zero entry is added, so the table is
    // counted as three long though the new slot is free again at once. The entry stays 0 because
    // the delete record below frees the slot at playback too.
    size_t k = size_t(it - r.slots.begin());
    if (it == r.slots.end()) r.slots.push_back(0);
    r.maxSlots = std::max(r.maxSlots, r.slots.size());
    // Selected with the object record because the region may land in slot 0, which the clip region
    // record would read as no region.
    Append(r, META_SELECTOBJECT, {uint16_t(k)});
    Append(r, META_DELETEOBJECT, {uint16_t(k)});
}

namespace {

// A well-formed metafile's length up to and including its end record; 0 when malformed.
size_t CheckBits(const uint8_t* bits, size_t size) {
    if (!bits || size < sizeof(METAHEADER)) return 0;
    METAHEADER h;
    std::memcpy(&h, bits, sizeof h);
    if ((h.mtType != 1 && h.mtType != 2) || h.mtHeaderSize != 9) return 0;
    size_t pos = sizeof(METAHEADER);
    while (pos < size) {
        if (size - pos < 6) return 0;
        DWORD words;
        WORD function;
        std::memcpy(&words, bits + pos, 4);
        std::memcpy(&function, bits + pos + 4, 2);
        // A record has at least its three head words. Dividing the bytes left, rather than
        // doubling words, keeps a huge size from overflowing the test.
        if (words < 3 || words > (size - pos) / 2) return 0;
        pos += size_t(words) * 2;
        if (function == META_EOF) return pos;
    }
    return pos; // data ended exactly after a record, without an end record
}

// Parameter access that never leaves the record.
struct Params {
    const METARECORD* r;
    size_t n; // parameter words
    bool ok = true;
    int16_t S(size_t i) {
        if (i >= n) {
            ok = false;
            return 0;
        }
        // Parameters start 6 bytes in, after the size and the function. The copy avoids any need
        // for alignment.
        WORD v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(r) + 6 + 2 * i, 2);
        return int16_t(v);
    }
    WORD U(size_t i) { return WORD(S(i)); }
    // The low word comes first, as PushDword writes it.
    DWORD D(size_t i) { return DWORD(U(i)) | (DWORD(U(i + 1)) << 16); }
    const uint8_t* Bytes(size_t i, size_t count) {
        // The test of i comes first so that n - i cannot wrap below zero.
        if (i > n || count > (n - i) * 2) {
            ok = false;
            return nullptr;
        }
        return reinterpret_cast<const uint8_t*>(r) + 6 + 2 * i;
    }
};

// Returns the lowest empty slot, or -1 when the table is full. The recorder numbers its slots by
// the same rule.
int FreeSlot(HANDLETABLE* table, UINT objects) {
    for (UINT i = 0; i < objects; ++i)
        if (table->objectHandle[i] == 0) return int(i);
    return -1;
}

// The DIB of a DIB record: its header, colour table and rows must all lie in the record.
bool DibInRecord(Params& p, size_t at, const BITMAPINFO*& info, const void*& bits) {
    const uint8_t* head = p.Bytes(at, sizeof(BITMAPINFOHEADER));
    if (!head) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, head, sizeof h);
    if (!RecordDibHeaderOk(h, 1024)) return false;
    size_t colors = RecordDibColors(h);
    size_t total = h.biSize + colors * 4 + RecordDibRowBytes(h);
    if (!p.Bytes(at, total)) return false;
    info = reinterpret_cast<const BITMAPINFO*>(head);
    bits = head + h.biSize + colors * 4;
    return true;
}

// The brush of a pattern record: style, colour use, packed DIB. A bitmap pattern keeps a
// monochrome DIB monochrome (painted in the text and background colours); a DIB pattern
// paints in the DIB's own colours. 0 when the record is not one this system can paint.
HBRUSH PatternBrushOfRecord(Params& p) {
    WORD style = p.U(0), usage = p.U(1);
    const BITMAPINFO* info;
    const void* bits;
    if (!p.ok || !DibInRecord(p, 2, info, bits)) {
        p.ok = false;
        return 0;
    }
    if (style != kBrushPattern && style != kBrushDibPattern && style != kBrushDibPatternPt)
        return 0;
    BITMAPINFOHEADER given; // the record's words need not be aligned for a DWORD
    std::memcpy(&given, info, sizeof given);
    if (usage != DIB_RGB_COLORS || given.biCompression != BI_RGB) return 0;
    BITMAPINFOHEADER h = given;
    // A longer header is cut down to the basic one, so the colour table must be read from behind
    // the given header size and written behind the short one.
    h.biSize = sizeof h;
    std::vector<uint8_t> head(sizeof h + 256 * sizeof(RGBQUAD));
    size_t colors = RecordDibColors(given);
    const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + given.biSize;
    // A monochrome DIB pattern is widened to 8 bits so that its colour table counts.
    bool widen = style != kBrushPattern && h.biBitCount == 1;
    if (widen) {
        h.biBitCount = 8;
        h.biClrUsed = DWORD(colors);
    }
    std::memcpy(head.data(), &h, sizeof h);
    std::memcpy(head.data() + sizeof h, table, colors * sizeof(RGBQUAD));
    void* dest = nullptr;
    HBITMAP bitmap = CreateDIBSection(0, reinterpret_cast<const BITMAPINFO*>(head.data()),
                                      DIB_RGB_COLORS, &dest, 0, 0);
    if (!bitmap) return 0;
    const auto* src = static_cast<const uint8_t*>(bits);
    int rows = std::abs(h.biHeight);
    size_t srcStride = DibStride(h.biWidth, given.biBitCount);
    size_t destStride = DibStride(h.biWidth, h.biBitCount);
    // The section was made with the record's own height sign, so source and destination rows run
    // in the same order and no flip is needed.
    for (int y = 0; y < rows; ++y) {
        const uint8_t* in = src + size_t(y) * srcStride;
        uint8_t* out = static_cast<uint8_t*>(dest) + size_t(y) * destStride;
        if (!widen) {
            std::memcpy(out, in, srcStride);
            continue;
        }
        // Pixels sit in a byte from the high bit down: x = 9 is byte 1, bit 6. Each becomes a
        // whole byte holding 0 or 1, an index into the colour table.
        for (int x = 0; x < h.biWidth; ++x)
            out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
    }
    HBRUSH brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

// The region of a region record, when its scans are well formed: each with an even count of
// x values, its count repeated after them, the scans from the top down. False otherwise.
bool RegionOfRecord(Params& p, Region& out) {
    if (p.n < 11) return false;
    size_t scans = p.U(5);
    size_t at = 11;
    Region r;
    for (size_t i = 0; i < scans; ++i) {
        if (at + 3 > p.n) return false;
        size_t count = p.U(at);
        int top = p.S(at + 1), bottom = p.S(at + 2);
        // A scan takes 4 + count words: count, top, bottom, the x values and the count again. The
        // room is tested before the closing count is read.
        if (count % 2 != 0 || at + 4 + count > p.n || p.U(at + 3 + count) != count) return false;
        std::vector<int> x;
        x.reserve(count);
        for (size_t j = 0; j < count; j += 2) {
            int left = p.S(at + 3 + j), right = p.S(at + 4 + j);
            // Empty or reversed pairs are dropped without failing the record.
            if (left < right) {
                x.push_back(left);
                x.push_back(right);
            }
        }
        if (!r.AppendBandBelow(top, bottom, std::move(x))) return false;
        at += 4 + count;
    }
    out = std::move(r);
    return p.ok;
}

// The clip a region (or none) gives while a metafile plays: kept within the play bound.
BOOL SelectPlayedClip(HDC hdc, HRGN rgn) {
    if (rgn && SelectClipRgn(hdc, rgn) == ERROR) return FALSE;
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return FALSE;
    if (!rgn) {
        dc->st.hasClip = dc->hasPlayBound;
        dc->st.clip = dc->hasPlayBound ? dc->playBound : Region();
    } else if (dc->hasPlayBound) {
        dc->st.clip = dc->st.clip.Intersect(dc->playBound);
    }
    return TRUE;
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

// CheckBits decides whether the bytes are accepted as this kind of metafile.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bits) {
    return MetafileFromBits(OBJ_METAFILE, bits, size, CheckBits);
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer) {
    return GetMetafileObjectBits(metafile, OBJ_METAFILE, size, buffer);
}

HMETAFILE CopyMetaFileA(HMETAFILE metafile, LPCSTR fileName) {
    return CopyMetafileObject(metafile, OBJ_METAFILE, fileName);
}

BOOL DeleteMetaFile(HMETAFILE metafile) {
    return DeleteMetafileObject(metafile, OBJ_METAFILE);
}

// Makes a recording DC that collects its records in memory; a file name is refused.
HDC CreateMetaFileA(LPCSTR fileName) {
    GDI_LOCK;
    EnsureInit();
    if (fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto dc = std::make_shared<Dc>();
    // A recording DC describes itself as a metafile over the reference device (the screen):
    // its sizes and resolution are the screen's, so drawing code can size things for it,
    // while its technology tells that raster tricks will not reach a real surface.
    dc->device = ScreenDevice();
    dc->device.technology = DT_METAFILE;
    dc->meta = std::make_shared<MetaRecorder>();
    GdiGlobals& g = G();
    // The stock defaults are set on the DC without being recorded, so at playback drawing uses
    // whatever the target has selected until a select record comes.
    dc->st.pen = g.stock[BLACK_PEN];
    dc->st.penObj = GetObjShared(dc->st.pen);
    dc->st.brush = g.stock[WHITE_BRUSH];
    dc->st.brushObj = GetObjShared(dc->st.brush);
    dc->st.font = g.stock[SYSTEM_FONT];
    dc->st.fontObj = GetObjShared(dc->st.font);
    return AddDc(dc);
}

// Turns the recording into a metafile object and removes the DC, so hdc is no longer usable after
// a success. A DC that is not recording is refused and left alone.
HMETAFILE CloseMetaFile(HDC hdc) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return 0;
    if (!dc->meta) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    MetaRecorder& r = *dc->meta;
    // The end record goes in before the header is filled, so it is counted. A recording with no
    // calls has 9 + 3 = 12 words and a largest record of 3.
    Append(r, META_EOF, {});
    METAHEADER h{1, 9, 0x0300, DWORD(9 + r.words.size()), WORD(r.maxSlots), r.maxRecord, 0};
    std::vector<uint8_t> data(sizeof h + r.words.size() * 2);
    std::memcpy(data.data(), &h, sizeof h);
    std::memcpy(data.data() + sizeof h, r.words.data(), r.words.size() * 2);
    // The recorder belongs to the DC, so its words must have been copied out by now.
    RemoveDc(hdc);
    return NewMetafileObject(OBJ_METAFILE, std::move(data));
}

// Hands the records up to the end record, which is not passed on, to proc one at a time, with a
// handle table shared by the whole run. It works on its own copy of the bits, and hdc may be null.
// Returns FALSE when proc stops the run by returning 0.
BOOL EnumMetaFile(HDC hdc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data) {
    std::vector<uint8_t> bits;
    if (!SnapshotMetafileBits(hdc, metafile, OBJ_METAFILE, bits)) return FALSE;
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    METAHEADER h;
    std::memcpy(&h, bits.data(), sizeof h);
    // At least one entry, so that proc gets a real table even when the metafile declares no
    // objects.
    UINT objects = std::max<UINT>(1, h.mtNoObjects);
    std::vector<HGDIOBJ> table(objects, 0);
    // The clip hdc has now bounds every clip region the records select.
    bool hadBound = false;
    Region oldBound;
    if (hdc) {
        GDI_LOCK;
        if (Dc* dc = GetDcPtr(hdc)) {
            hadBound = dc->hasPlayBound;
            oldBound = dc->playBound;
            if (dc->st.hasClip) {
                dc->hasPlayBound = true;
                // When proc plays another metafile on the same DC, the inner bound is cut by the
                // outer one, so nesting can only narrow it.
                dc->playBound = hadBound ? dc->st.clip.Intersect(oldBound) : dc->st.clip;
            }
        }
    }
    BOOL all = TRUE;
    size_t pos = sizeof h;
    std::vector<uint8_t> record;
    while (pos + 6 <= bits.size()) {
        DWORD words;
        WORD function;
        std::memcpy(&words, bits.data() + pos, 4);
        std::memcpy(&function, bits.data() + pos + 4, 2);
        if (function == META_EOF) break;
        // Records are only word aligned in the metafile; the copy starts at the front of a buffer,
        // where it can be read as a METARECORD.
        record.assign(bits.begin() + long(pos), bits.begin() + long(pos + size_t(words) * 2));
        // A record without parameters is 6 bytes, shorter than the METARECORD type, so it is
        // padded to be read as one.
        record.resize(std::max<size_t>(record.size(), sizeof(METARECORD)));
        pos += size_t(words) * 2;
        // The lock is not held here, so proc runs outside this function's locked blocks.
        if (!proc(hdc, reinterpret_cast<HANDLETABLE*>(table.data()),
                  reinterpret_cast<METARECORD*>(record.data()), int(objects), data)) {
            all = FALSE;
            break;
        }
    }
    // Frees the objects that no delete record removed, also when proc stopped the run early.
    for (HGDIOBJ obj : table)
        if (obj) DeleteObject(obj);
    if (hdc) {
        GDI_LOCK;
        if (Dc* dc = GetDcPtr(hdc)) {
            // Only the bound is put back. Other DC state that the records changed, such as colours
            // or the mapping mode, stays as they left it.
            dc->hasPlayBound = hadBound;
            dc->playBound = std::move(oldBound);
        }
    }
    return all;
}

// Plays one record. Failure has two sources: r holds the result of the GDI call where it is looked
// at, and p.ok tells whether the parameters were there. Missing parameters win and set
// kErrorInvalidData. The mode and colour settings ignore their call's result.
BOOL PlayMetaFileRecord(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT objects) {
    if (!record || !table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        GDI_LOCK;
        if (!GetDcPtr(hdc)) return FALSE;
    }
    // A size below 3 counts as no parameters, so the subtraction cannot wrap.
    Params p{record, record->rdSize >= 3 ? size_t(record->rdSize - 3) : 0};
    // Gives 0 for a slot beyond the table, so a bad number reads like an empty slot.
    auto slot = [&](size_t i) -> HGDIOBJ {
        WORD k = p.U(i);
        return k < objects ? table->objectHandle[k] : 0;
    };
    // Takes over the new handle: it goes into the lowest free slot, or is deleted when the table
    // is full so that it does not leak. A 0 handle, from a create call that failed, gives FALSE.
    auto create = [&](HGDIOBJ h) {
        int k = FreeSlot(table, objects);
        if (!h || k < 0) {
            if (h) DeleteObject(h);
            return FALSE;
        }
        table->objectHandle[k] = h;
        return TRUE;
    };
    BOOL r = TRUE;
    switch (record->rdFunction) {
    case META_SAVEDC:
        r = SaveDC(hdc) != 0;
        break;
    case META_RESTOREDC:
        r = RestoreDC(hdc, p.S(0));
        break;
    case META_SETBKMODE:
        SetBkMode(hdc, p.U(0));
        break;
    case META_SETMAPMODE:
        SetMapMode(hdc, p.U(0));
        break;
    case META_SETROP2:
        SetROP2(hdc, p.U(0));
        break;
    case META_SETPOLYFILLMODE:
        SetPolyFillMode(hdc, p.U(0));
        break;
    case META_SETSTRETCHBLTMODE:
        SetStretchBltMode(hdc, p.U(0));
        break;
    case META_SETTEXTALIGN:
        SetTextAlign(hdc, p.U(0));
        break;
    case META_SETBKCOLOR:
        SetBkColor(hdc, p.D(0));
        break;
    case META_SETTEXTCOLOR:
        SetTextColor(hdc, p.D(0));
        break;
    case META_SETWINDOWORG:
        // Parameters are stored last argument first, so y is word 0 and x word 1. Rectangles
        // follow the same rule: bottom, right, top, left, which is why they are read from word 3
        // down to 0.
        SetWindowOrgEx(hdc, p.S(1), p.S(0), nullptr);
        break;
    case META_SETWINDOWEXT:
        SetWindowExtEx(hdc, p.S(1), p.S(0), nullptr);
        break;
    case META_SETVIEWPORTORG:
        SetViewportOrgEx(hdc, p.S(1), p.S(0), nullptr);
        break;
    case META_SETVIEWPORTEXT:
        SetViewportExtEx(hdc, p.S(1), p.S(0), nullptr);
        break;
    case META_OFFSETWINDOWORG:
        OffsetWindowOrgEx(hdc, p.S(1), p.S(0), nullptr);
        break;
    case META_OFFSETVIEWPORTORG:
        OffsetViewportOrgEx(hdc, p.S(1), p.S(0), nullptr);
        break;
    case META_LINETO:
        r = LineTo(hdc, p.S(1), p.S(0));
        break;
    case META_MOVETO:
        r = MoveToEx(hdc, p.S(1), p.S(0), nullptr);
        break;
    case META_EXCLUDECLIPRECT:
        r = ExcludeClipRect(hdc, p.S(3), p.S(2), p.S(1), p.S(0)) != ERROR;
        break;
    case META_INTERSECTCLIPRECT:
        r = IntersectClipRect(hdc, p.S(3), p.S(2), p.S(1), p.S(0)) != ERROR;
        break;
    case META_RECTANGLE:
        r = Rectangle(hdc, p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case META_ELLIPSE:
        r = Ellipse(hdc, p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case META_ROUNDRECT:
        r = RoundRect(hdc, p.S(5), p.S(4), p.S(3), p.S(2), p.S(1), p.S(0));
        break;
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        int v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = p.S(size_t(7 - i));
        if (!p.ok) break;
        auto f = record->rdFunction == META_ARC   ? Arc
                 : record->rdFunction == META_PIE ? Pie
                                                  : Chord;
        r = f(hdc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
        break;
    }
    case META_SETPIXEL:
        // The colour fills words 0 and 1, so y is word 2 and x word 3.
        SetPixel(hdc, p.S(3), p.S(2), p.D(0));
        break;
    case META_FLOODFILL:
        r = FloodFill(hdc, p.S(3), p.S(2), p.D(0));
        break;
    case META_PATBLT:
        r = PatBlt(hdc, p.S(5), p.S(4), p.S(3), p.S(2), p.D(0));
        break;
    case META_POLYGON:
    case META_POLYLINE: {
        int n = p.S(0);
        // The count is tested against the record before any memory is sized by it. Three points
        // need 1 + 6 = 7 words.
        if (n < 0 || size_t(n) * 2 + 1 > p.n) {
            p.ok = false;
            break;
        }
        std::vector<POINT> pts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            pts[size_t(i)] = {p.S(size_t(1 + 2 * i)), p.S(size_t(2 + 2 * i))};
        r = record->rdFunction == META_POLYGON ? Polygon(hdc, pts.data(), n)
                                               : Polyline(hdc, pts.data(), n);
        break;
    }
    case META_POLYPOLYGON: {
        int polys = p.S(0);
        if (polys <= 0 || size_t(polys) + 1 > p.n) {
            p.ok = false;
            break;
        }
        std::vector<int> counts(static_cast<size_t>(polys));
        size_t total = 0;
        for (int i = 0; i < polys; ++i) {
            // Point counts are read unsigned, so none can be negative.
            counts[size_t(i)] = p.U(size_t(1 + i));
            total += size_t(counts[size_t(i)]);
        }
        // The points begin after the number of polygons and the counts. Polygons of 3 and 4 points
        // start at word 3 and need 3 + 14 = 17 words in all.
        size_t at = size_t(1 + polys);
        if (at + total * 2 > p.n) {
            p.ok = false;
            break;
        }
        std::vector<POINT> pts(total);
        for (size_t i = 0; i < total; ++i)
            pts[i] = {p.S(at + 2 * i), p.S(at + 2 * i + 1)};
        r = PolyPolygon(hdc, pts.data(), counts.data(), polys);
        break;
    }
    case META_TEXTOUT: {
        int n = p.S(0);
        const uint8_t* s = n >= 0 ? p.Bytes(1, size_t(n)) : nullptr;
        // The text is padded to whole words and y and x follow it. Five characters fill words 1 to
        // 3, so y is word 4 and x word 5. A negative count is taken as 0 here and rejected just
        // below.
        size_t after = 1 + (size_t(std::max(n, 0)) + 1) / 2;
        if (!s) {
            p.ok = false;
            break;
        }
        r = TextOutA(hdc, p.S(after + 1), p.S(after), reinterpret_cast<LPCSTR>(s), n);
        break;
    }
    case META_EXTTEXTOUT: {
        int y = p.S(0), x = p.S(1), n = p.S(2);
        UINT options = p.U(3);
        size_t at = 4;
        RECT rc{};
        // The rectangle is in the record only when one of these options is set; otherwise the text
        // starts at word 4 instead of 8.
        bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (hasRect) {
            rc = {p.S(4), p.S(5), p.S(6), p.S(7)};
            at = 8;
        }
        const uint8_t* s = n >= 0 ? p.Bytes(at, size_t(n)) : nullptr;
        if (!s) {
            p.ok = false;
            break;
        }
        size_t dxAt = at + (size_t(n) + 1) / 2;
        std::vector<int> dx;
        // The spacing array is optional and used only if a full one is there. Five characters
        // without a rectangle fill words 4 to 6, and their spacing is words 7 to 11, so it takes
        // 12 words; with fewer, default spacing applies.
        if (dxAt + size_t(n) <= p.n)
            for (int i = 0; i < n; ++i)
                dx.push_back(p.S(dxAt + size_t(i)));
        r = ExtTextOutA(hdc, x, y, options, hasRect ? &rc : nullptr, reinterpret_cast<LPCSTR>(s),
                        UINT(n), dx.empty() ? nullptr : dx.data());
        break;
    }
    case META_STRETCHDIB: {
        const BITMAPINFO* info;
        const void* bits;
        // Words 0 and 1 hold the raster operation and word 2 the colour use, then come source and
        // destination, each as height, width, y, x. The DIB follows at word 11.
        if (!DibInRecord(p, 11, info, bits)) {
            p.ok = false;
            break;
        }
        r = StretchDIBits(hdc, p.S(10), p.S(9), p.S(8), p.S(7), p.S(6), p.S(5), p.S(4), p.S(3),
                          bits, info, p.U(2), p.D(0)) != 0;
        break;
    }
    case META_DIBSTRETCHBLT: {
        const BITMAPINFO* info;
        const void* bits;
        if (p.n <= 11) { // no bitmap: a pattern operation; the destination is last
            // Counting from the end finds the destination whether or not a spare word stands
            // before it. In a record too short for this the index wraps to a huge value, which S
            // refuses.
            r = PatBlt(hdc, p.S(p.n - 1), p.S(p.n - 2), p.S(p.n - 3), p.S(p.n - 4), p.D(0));
            break;
        }
        // No colour use word here, so the fields and the DIB sit one word lower than in the record
        // above.
        if (!DibInRecord(p, 10, info, bits)) {
            p.ok = false;
            break;
        }
        r = StretchDIBits(hdc, p.S(9), p.S(8), p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.S(2), bits,
                          info, DIB_RGB_COLORS, p.D(0)) != 0;
        break;
    }
    case META_DIBBITBLT: {
        const BITMAPINFO* info;
        const void* bits;
        if (p.n <= 9) {
            r = PatBlt(hdc, p.S(p.n - 1), p.S(p.n - 2), p.S(p.n - 3), p.S(p.n - 4), p.D(0));
            break;
        }
        if (!DibInRecord(p, 8, info, bits)) {
            p.ok = false;
            break;
        }
        // Source and destination share one size, so nothing is scaled.
        int h = p.S(4), w = p.S(5);
        r = StretchDIBits(hdc, p.S(7), p.S(6), w, h, p.S(3), p.S(2), w, h, bits, info,
                          DIB_RGB_COLORS, p.D(0)) != 0;
        break;
    }
    case META_CREATEPENINDIRECT: {
        LOGPEN lp{p.U(0), {p.S(1), 0}, p.D(3)};
        if (!p.ok) break;
        r = create(CreatePenIndirect(&lp));
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        LOGBRUSH lb{p.U(0), p.D(1), p.S(3)};
        if (!p.ok) break;
        if (lb.lbStyle == BS_PATTERN) lb.lbStyle = BS_SOLID; // no bitmap travels with it
        r = create(CreateBrushIndirect(&lb));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        const uint8_t* b = p.Bytes(5, 8);
        if (!b) {
            p.ok = false;
            break;
        }
        LOGFONTA lf{};
        lf.lfHeight = p.S(0);
        lf.lfWidth = p.S(1);
        lf.lfEscapement = p.S(2);
        lf.lfOrientation = p.S(3);
        lf.lfWeight = p.S(4);
        lf.lfItalic = b[0];
        lf.lfUnderline = b[1];
        lf.lfStrikeOut = b[2];
        lf.lfCharSet = b[3];
        lf.lfOutPrecision = b[4];
        lf.lfClipPrecision = b[5];
        lf.lfQuality = b[6];
        lf.lfPitchAndFamily = b[7];
        // The successful read of words 5 to 8 proves that n is at least 9, so this cannot wrap.
        size_t room = (p.n - 9) * 2;
        const uint8_t* face = p.Bytes(9, std::min<size_t>(room, LF_FACESIZE - 1));
        // At most LF_FACESIZE - 1 bytes are copied into the zeroed structure, so the name is
        // terminated even if the record's is not.
        if (face) std::memcpy(lf.lfFaceName, face, std::min<size_t>(room, LF_FACESIZE - 1));
        r = create(CreateFontIndirectA(&lf));
        break;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        HBRUSH brush = PatternBrushOfRecord(p);
        // A malformed record leaves at once and is reported as invalid data; a brush of 0 with
        // p.ok set goes on to create, which returns FALSE.
        if (!p.ok) break;
        r = create(brush);
        break;
    }
    case META_CREATEREGION: {
        Region region;
        if (!RegionOfRecord(p, region)) {
            p.ok = false;
            break;
        }
        // Makes an empty region to get a handle, then moves the decoded bands into its object
        // under the lock.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        if (rgn) {
            GDI_LOCK;
            if (GdiObject* o = GetObj(rgn, OBJ_REGION)) o->region = std::move(region);
        }
        r = create(rgn);
        break;
    }
    case META_SELECTCLIPREGION: {
        WORD k = p.U(0);
        if (!p.ok) break;
        // Number 0 stands for no region in this record, so a region held in slot 0 can only be
        // selected by the object record.
        HGDIOBJ h = k == 0 ? 0 : slot(0);
        if (k != 0 && GetObjectType(h) != OBJ_REGION) {
            r = FALSE;
            break;
        }
        r = SelectPlayedClip(hdc, HRGN(h));
        break;
    }
    case META_SELECTOBJECT: {
        HGDIOBJ h = slot(0);
        // A region selected as an object becomes the clip; this is the form MetaClip writes.
        if (h && GetObjectType(h) == OBJ_REGION) {
            r = SelectPlayedClip(hdc, HRGN(h));
            break;
        }
        r = h && SelectObject(hdc, h) != 0;
        break;
    }
    case META_DELETEOBJECT: {
        WORD k = p.U(0);
        // An empty slot or a number beyond the table is passed over without an error. Zeroing the
        // entry makes the slot available to the next create record, as the recorder assumes.
        if (p.ok && k < objects && table->objectHandle[k]) {
            DeleteObject(table->objectHandle[k]);
            table->objectHandle[k] = 0;
        }
        break;
    }
    default:
        break; // records this system does not draw are passed over
    }
    if (!p.ok) {
        SetLastError(kErrorInvalidData);
        return FALSE;
    }
    return r ? TRUE : FALSE;
}

namespace {

// Ignores the record's result and returns 1, so one record that fails does not stop the rest.
int PlayOne(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) {
    PlayMetaFileRecord(hdc, table, record, UINT(objects));
    return 1;
}

} // namespace

// Needs a DC, which EnumMetaFile itself does not insist on. As PlayOne never stops the run, TRUE
// means the records were gone through, not that each one drew.
BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
    if (!hdc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return EnumMetaFile(hdc, metafile, PlayOne, 0);
}
