/*
 * Moves WMF and EMF pictures between handles and files, plays them into a rectangle, and reads
 * rectangles, bounds and a marker point from their records. Playback and queries work by
 * enumeration: the public function fills a file-level state object, GDI calls a record callback
 * for each record, and the callback reads or updates that state. A callback returning 0 ends the
 * enumeration. Because g_play and g_query are shared, playbacks must not nest or run in parallel,
 * and neither must queries.
 */
#include "engine/draw/metafile.h"

#include "engine/base/msg.h"
#include "engine/base/string.h"
#include "engine/geometry/rect2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/last_error.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Reading parameters within a record ----

// WMF parameter i (a signed 16-bit value), 0 past the record's end.
int Param(const METARECORD* r, size_t i) {
    // rdSize counts 16-bit words including the three of the record header, so parameter i is word
    // 3 + i.
    if (3 + i >= r->rdSize) return 0;
    return int16_t(r->rdParm[i]);
}
bool HasParams(const METARECORD* r, size_t n) {
    return r->rdSize >= 3 + n;
}

// EMF 32-bit field i after the type and size.
int32_t Field(const ENHMETARECORD* r, size_t i) {
    // There is no bounds check here; callers test HasFields first.
    return int32_t(r->dParm[i]);
}
bool HasFields(const ENHMETARECORD* r, size_t n) {
    // nSize counts bytes, eight of them for the type and size: two fields need at least 16.
    return r->nSize >= 8 + 4 * n;
}

// ---- Playback state: the rectangle and DC seen from the player's entry point ----

struct Playback {
    // The EMF callback draws here, because its enumeration is started without a DC.
    HDC dc = 0;
    POINT2D position{0, 0};
    int32_t width = 0;
    int32_t height = 0;
    POINT origin{0, 0};
    // Set by the first EMF window extent; later window records are then played like ordinary ones.
    bool mapped = false;
};
Playback g_play;

POINT ToDevice(HDC dc, int64_t x, int64_t y) {
    POINT p{LONG(x), LONG(y)};
    LPtoDP(dc, &p, 1);
    return p;
}

HRGN ClipToRect(HDC dc, POINT2D pos, int32_t w, int32_t h) {
    // Clip regions are in device units, so the corners are converted first. A polygon rather than
    // a rectangle keeps the shape right under a rotated mapping.
    POINT corners[4] = {
        {pos.x, pos.y}, {pos.x, pos.y + h}, {pos.x + w, pos.y + h}, {pos.x + w, pos.y}};
    LPtoDP(dc, corners, 4);
    HRGN rgn = CreatePolygonRgn(corners, 4, WINDING);
    // SelectClipRgn takes a copy; the caller still owns the returned region and deletes it. If
    // creation failed, playback goes on with the DC's existing clipping.
    if (rgn) SelectClipRgn(dc, rgn);
    return rgn;
}

int PlayWmfRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) {
    switch (record->rdFunction) {
    case META_SETWINDOWORG:
        // WMF stores arguments last first, so y is parameter 0 and x is parameter 1. The origin is
        // only remembered here and applied when the extent arrives.
        if (HasParams(record, 2)) g_play.origin = {Param(record, 1), Param(record, 0)};
        return 1;
    case META_SETWINDOWEXT: {
        if (!HasParams(record, 2)) return 1;
        const Playback& p = g_play;
        // Both corners must be converted before the window and viewport change, since they are
        // given in the caller's mapping.
        POINT a = ToDevice(dc, p.position.x, p.position.y);
        POINT b = ToDevice(dc, int64_t(p.position.x) + p.width, int64_t(p.position.y) + p.height);
        SetWindowOrgEx(dc, p.origin.x, p.origin.y, nullptr);
        SetWindowExtEx(dc, Param(record, 1), Param(record, 0), nullptr);
        // The window origin lands on a.x and b.y. With a = (100,400) and b = (300,100) the
        // viewport starts at (100,100) with extent (200,300), so the far window corner falls on
        // (300,400). GDI heeds these extents only in an isotropic or anisotropic mapping mode,
        // which the DC or a played record must have set.
        SetViewportOrgEx(dc, a.x, b.y, nullptr);
        SetViewportExtEx(dc, b.x - a.x, a.y - b.y, nullptr);
        return 1;
    }
    default:
        PlayMetaFileRecord(dc, table, record, UINT(objects));
        return 1;
    }
}

int PlayEmfRecord(HDC, HANDLETABLE* table, const ENHMETARECORD* record, int objects, void*) {
    HDC dc = g_play.dc;
    switch (record->iType) {
    case EMR_SETWINDOWORGEX:
        // Leaving the switch hands the record to PlayEnhMetaFileRecord below; it is not dropped.
        if (g_play.mapped) break;
        if (HasFields(record, 2)) g_play.origin = {Field(record, 0), Field(record, 1)};
        return 1;
    case EMR_SETWINDOWEXTEX: {
        if (g_play.mapped) break;
        if (!HasFields(record, 2)) return 1;
        g_play.mapped = true;
        const Playback& p = g_play;
        // The window origin goes to the rectangle's centre and one extent reaches its far corner,
        // so the picture spans origin plus and minus extent. For a 200 by 100 rectangle at (0,0)
        // in an identity mapping, the viewport origin is (100,50) and its extent (100,50).
        // EmfWindowRecord reports its rectangle by the same rule.
        POINT centre = ToDevice(dc, p.position.x + p.width / 2, p.position.y + p.height / 2);
        POINT far = ToDevice(dc, int64_t(p.position.x) + p.width, int64_t(p.position.y) + p.height);
        SetWindowOrgEx(dc, p.origin.x, p.origin.y, nullptr);
        SetWindowExtEx(dc, Field(record, 0), Field(record, 1), nullptr);
        SetViewportOrgEx(dc, centre.x, centre.y, nullptr);
        SetViewportExtEx(dc, far.x - centre.x, far.y - centre.y, nullptr);
        return 1;
    }
    // Playing these would replace the viewport that fits the picture to the rectangle.
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX:
        return 1;
    case EMR_ARC:
    case EMR_PIE: {
        // Box, start and end point; drawn with the end as the start radial and back.
        if (!HasFields(record, 8)) return 1;
        auto f = [&](size_t i) { return int(Field(record, i)); };
        if (record->iType == EMR_ARC)
            Arc(dc, f(0), f(1), f(2), f(3), f(6), f(7), f(4), f(5));
        else
            Pie(dc, f(0), f(1), f(2), f(3), f(6), f(7), f(4), f(5));
        return 1;
    }
    default:
        break;
    }
    PlayEnhMetaFileRecord(dc, table, record, UINT(objects));
    return 1;
}

// ---- Record queries ----

struct Query {
    RECT rect{};
    POINT origin{0, 0};
    bool found = false;
    RECT2D extents{};
    bool any = false;
    int32_t point[2] = {0, 0};
};
// Each public query resets this before enumerating. The flags differ by callback: WmfWindowRecord
// uses `found` for an origin and `any` for a complete rectangle, while ExtentsRecord uses `any`
// for a point taken.
Query g_query;

int FrameRecord(HDC, HANDLETABLE*, METARECORD* r, int, LPARAM) {
    if ((r->rdFunction == META_INTERSECTCLIPRECT || r->rdFunction == META_RECTANGLE) &&
        HasParams(r, 4)) {
        // The stored order is bottom, right, top, left, so left is parameter 3. The first matching
        // record ends the search.
        g_query.rect = {Param(r, 3), Param(r, 2), Param(r, 1), Param(r, 0)};
        g_query.found = true;
        return 0;
    }
    return 1;
}

int WmfWindowRecord(HDC, HANDLETABLE*, METARECORD* r, int, LPARAM) {
    if (r->rdFunction == META_SETWINDOWORG && HasParams(r, 2) && !g_query.found) {
        g_query.origin = {Param(r, 1), Param(r, 0)};
        g_query.found = true; // the first origin is kept
    } else if (r->rdFunction == META_SETWINDOWEXT && HasParams(r, 2)) {
        POINT o = g_query.found ? g_query.origin : POINT{0, 0};
        // The rectangle runs from the origin by one extent: origin (10,20) and extent (300,200)
        // give (10,20,310,220). Enumeration stops here, so an origin recorded after the extent has
        // no effect.
        g_query.rect = {o.x, o.y, o.x + Param(r, 1), o.y + Param(r, 0)};
        g_query.any = true;
        return 0;
    }
    return 1;
}

int EmfWindowRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, void*) {
    if (r->iType == EMR_SETWINDOWORGEX && HasFields(r, 2)) {
        g_query.origin = {Field(r, 0), Field(r, 1)};
    } else if (r->iType == EMR_SETWINDOWEXTEX && HasFields(r, 2)) {
        // The extent counts to both sides of the origin: origin (0,0) and extent (500,300) give
        // (-500,-300,500,300). Unlike the WMF case, the last origin before the extent applies. The
        // sums are made in 64 bits and then narrowed.
        int64_t ex = Field(r, 0), ey = Field(r, 1);
        const POINT o = g_query.origin;
        g_query.rect = {LONG(o.x - ex), LONG(o.y - ey), LONG(o.x + ex), LONG(o.y + ey)};
        g_query.found = true;
        return 0;
    }
    return 1;
}

void Take(int x, int y, int low) {
    // An out-of-range point is dropped, not clamped. Lines and boxes pass 0 as the lower limit,
    // polygon points -16383.
    if (x < low || y < low || x > 16383 || y > 16383) return;
    POINT2D p{x, y};
    g_query.extents.Extend(&p, 0, 0);
    g_query.any = true;
}

// The points of one polygon, from parameter `first`: leading points equal to the next one
// are passed over, and what is left of a single point is no polygon.
void TakePolygon(const METARECORD* r, size_t first, size_t count) {
    // Within point lists x comes before y, unlike the reversed arguments of the other records.
    auto x = [&](size_t i) { return Param(r, first + 2 * i); };
    auto y = [&](size_t i) { return Param(r, first + 2 * i + 1); };
    size_t i = 0;
    // For points A, A, A, B this stops at the third A and takes A and B. For A, A one point is
    // left and nothing is taken. Testing i + 1 < count also covers a count of 0.
    while (i + 1 < count && x(i) == x(i + 1) && y(i) == y(i + 1))
        ++i;
    if (count - i < 2) return;
    for (; i < count; ++i)
        Take(x(i), y(i), -16383);
}

int ExtentsRecord(HDC, HANDLETABLE*, METARECORD* r, int, LPARAM) {
    // A record shorter than its header must not wrap this unsigned subtraction.
    size_t params = r->rdSize >= 3 ? r->rdSize - 3 : 0;
    switch (r->rdFunction) {
    case META_MOVETO:
    case META_LINETO:
        if (params >= 2) Take(Param(r, 1), Param(r, 0), 0);
        break;
    case META_POLYGON:
    case META_POLYLINE: {
        if (params < 1) break;
        // Param sign-extends, so a count above 32767 would come back negative without the cast.
        size_t count = uint16_t(Param(r, 0));
        if (1 + 2 * count <= params) TakePolygon(r, 1, count);
        break;
    }
    case META_POLYPOLYGON: {
        if (params < 1) break;
        size_t polygons = uint16_t(Param(r, 0));
        if (1 + polygons > params) break;
        // The points follow the table of counts. With two polygons of 3 and 4 points, the lists
        // start at parameters 3 and 9, and the record needs 17 parameters.
        size_t at = 1 + polygons;
        for (size_t k = 0; k < polygons; ++k) {
            size_t count = uint16_t(Param(r, 1 + k));
            if (at + 2 * count > params) break; // counts beyond the record: the rest is passed
            TakePolygon(r, at, count);
            at += 2 * count;
        }
        break;
    }
    case META_ELLIPSE:
    case META_RECTANGLE:
    case META_ARC:
    case META_PIE:
    case META_ROUNDRECT: {
        // The box is the last four parameters: bottom, right, top, left (stored reversed).
        size_t box = r->rdFunction == META_ARC || r->rdFunction == META_PIE ? 4
                     : r->rdFunction == META_ROUNDRECT                      ? 2
                                                                            : 0;
        if (params < box + 4) break;
        // The corners are judged separately: a box with one corner out of range still contributes
        // the other.
        Take(Param(r, box + 3), Param(r, box + 2), 0);
        Take(Param(r, box + 1), Param(r, box), 0);
        break;
    }
    default:
        break;
    }
    return 1;
}

int MarkerRecord(HDC, HANDLETABLE*, const ENHMETARECORD* r, int, void*) {
    if (r->iType != EMR_GDICOMMENT || !HasFields(r, 1)) return 1;
    uint32_t bytes = uint32_t(Field(r, 0));
    // HasFields has ensured nSize is at least 12, so the subtraction cannot wrap; refusing 0 does
    // the same for bytes - 1 below.
    if (bytes == 0 || bytes > r->nSize - 12) return 1; // the data must lie in the record
    const char* data = reinterpret_cast<const char*>(r) + 12;
    // The last data byte is left out as a terminator, and the copy is cut to 79 characters to
    // leave room for its own.
    size_t n = std::min<size_t>(bytes - 1, 79);
    char text[80];
    std::memcpy(text, data, n);
    text[n] = 0;
    char marker[80] = "";
    ST4(text, marker, sizeof marker, ';', 0);
    if (!platform::Cp1252EqualNoCase(marker, "Quessel:0")) return 1;
    g_query.point[0] = STRING_GetTokenLong(text, ';', 1);
    g_query.point[1] = STRING_GetTokenLong(text, ';', 2);
    g_query.found = true;
    return 0;
}

// ---- Bits and files ----

// The bytes left between the file's position and its end; -1 on a bad handle.
int64_t Remaining(HFILE file) {
    // The third argument is the seek origin: 1 is the current position, 2 the end, 0 the start.
    // The old position is put back before the result is judged.
    LONG at = _llseek(file, 0, 1);
    if (at == LONG(HFILE_ERROR)) return -1;
    LONG end = _llseek(file, 0, 2);
    _llseek(file, at, 0);
    if (end == LONG(HFILE_ERROR)) return -1;
    return int64_t(end) - at;
}

bool ReadExactly(HFILE file, int32_t size, std::vector<uint8_t>* out) {
    if (size <= 0) return false;
    int64_t left = Remaining(file);
    if (left < size) return false; // a short file: nothing to allocate for
    out->resize(size_t(size));
    return _lread(file, out->data(), UINT(size)) == UINT(size);
}

// Size 0 means the whole buffer, and a size beyond it is refused rather than cut.
bool WriteAll(HFILE file, const std::vector<uint8_t>& bits, int32_t size) {
    if (size < 0 || size_t(size) > bits.size()) return false;
    size_t n = size == 0 ? bits.size() : size_t(size);
    return _lwrite(file, reinterpret_cast<const char*>(bits.data()), UINT(n)) == UINT(n);
}

std::vector<uint8_t> WmfBits(HMETAFILE metafile) {
    // The first call, without a buffer, returns only the size. A failure in either call ends in an
    // empty vector, which the writers treat as an error.
    UINT size = GetMetaFileBitsEx(metafile, 0, nullptr);
    std::vector<uint8_t> bits(size);
    if (size && GetMetaFileBitsEx(metafile, size, bits.data()) != size) bits.clear();
    return bits;
}

std::vector<uint8_t> EmfBits(HENHMETAFILE metafile) {
    UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    std::vector<uint8_t> bits(size);
    if (size && GetEnhMetaFileBits(metafile, size, bits.data()) != size) bits.clear();
    return bits;
}

uint16_t Checksum(const METAFILE_PLACEABLEHEADER& h) {
    // Ten words cover the 20 bytes before the checksum, so the sum is the same whether or not that
    // field is filled. Saving and loading both rely on this.
    uint16_t words[10];
    std::memcpy(words, &h, sizeof words);
    uint16_t sum = 0;
    for (uint16_t w : words)
        sum ^= w;
    return sum;
}

} // namespace

int METAFILE_ReadBits(HMETAFILE* out, HFILE file, int32_t size) {
    if (!out) return 0;
    *out = 0;
    std::vector<uint8_t> bits;
    if (!ReadExactly(file, size, &bits)) return 0;
    *out = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
    return *out ? 1 : 0;
}

int ENHMETAFILE_ReadBits(HENHMETAFILE* out, HFILE file, int32_t size) {
    if (!out) return 0;
    *out = 0;
    std::vector<uint8_t> bits;
    if (!ReadExactly(file, size, &bits)) return 0;
    *out = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
    return *out ? 1 : 0;
}

int METAFILE_WriteBits(HMETAFILE metafile, HFILE file, int32_t size) {
    std::vector<uint8_t> bits = WmfBits(metafile);
    return !bits.empty() && WriteAll(file, bits, size) ? 1 : 0;
}

int ENHMETAFILE_WriteBits(HENHMETAFILE metafile, HFILE file, int32_t size) {
    std::vector<uint8_t> bits = EmfBits(metafile);
    return !bits.empty() && WriteAll(file, bits, size) ? 1 : 0;
}

int32_t METAFILE_GetBitsSize(HMETAFILE metafile) {
    return int32_t(GetMetaFileBitsEx(metafile, 0, nullptr));
}

int32_t ENHMETAFILE_GetBitsSize(HENHMETAFILE metafile) {
    return int32_t(GetEnhMetaFileBits(metafile, 0, nullptr));
}

HMETAFILE METAFILE_Copy(HMETAFILE metafile) {
    return CopyMetaFileA(metafile, nullptr);
}

HENHMETAFILE ENHMETAFILE_Copy(HENHMETAFILE metafile) {
    return CopyEnhMetaFileA(metafile, nullptr);
}

void METAFILE_Delete(HMETAFILE* metafile) {
    if (!metafile) return;
    // The handle is cleared afterwards, so a second call finds nothing to delete.
    if (*metafile) DeleteMetaFile(*metafile);
    *metafile = 0;
}

void ENHMETAFILE_Delete(HENHMETAFILE* metafile) {
    if (!metafile) return;
    if (*metafile) DeleteEnhMetaFile(*metafile);
    *metafile = 0;
}

int METAFILE_SavePlaceable(const char* fileName, const METAFILE_FRAME* metafile, int32_t reserved) {
    if (!fileName || !*fileName || !metafile) return ERR_OPEN;
    METAFILE_PLACEABLEHEADER h{};
    h.key = kPlaceableKey;
    h.hmf = 0;
    // The frame values are narrowed to 16 bits; the caller must keep them between -32768 and
    // 32767.
    h.left = int16_t(metafile->frame.left);
    h.top = int16_t(metafile->frame.top);
    h.right = int16_t(metafile->frame.right);
    h.bottom = int16_t(metafile->frame.bottom);
    h.inch = 1000;
    h.reserved = uint32_t(reserved);
    // This must follow the last change to the other header fields, all of which it covers.
    h.checksum = Checksum(h);
    // Written beside the file and renamed over it: a failed save leaves the old file whole.
    platform::SafeSave save;
    if (!save.Begin(fileName)) return ERR_OPEN;
    HFILE file = save.File();
    bool ok = _lwrite(file, reinterpret_cast<const char*>(&h), sizeof h) == sizeof h &&
              METAFILE_WriteBits(metafile->hmf, file, 0) == 1;
    // The commit comes only after header and bits are both written in full.
    if (ok && save.Commit()) return 0;
    return ERR_WRITE;
}

int METAFILE_LoadPlaceable(const char* fileName, METAFILE_PLACEABLE* out, int32_t* reserved) {
    if (!fileName || !out) return 0;
    HFILE file = _lopen(fileName, OF_READ);
    if (file == HFILE_ERROR) return 0;
    METAFILE_PLACEABLEHEADER h{};
    int result = 0;
    // Measured before the header is read, so it includes those 22 bytes: a length of 1022 leaves
    // 1000 bytes of bits.
    int64_t length = Remaining(file);
    if (_lread(file, &h, sizeof h) == sizeof h && h.key == kPlaceableKey &&
        h.checksum == Checksum(h) && length > int64_t(sizeof h) &&
        length - int64_t(sizeof h) <= INT32_MAX) {
        HMETAFILE hmf = 0;
        if (METAFILE_ReadBits(&hmf, file, int32_t(length - int64_t(sizeof h)))) {
            // `out` is filled only on success, and the caller then owns the handle. The frame
            // member is not touched.
            out->hmf = hmf;
            out->unitsPerInch = h.inch;
            if (reserved) *reserved = int32_t(h.reserved);
            result = 1;
        }
    }
    _lclose(file);
    return result;
}

void METAFILE_PlayInRect(HMETAFILE metafile, POINT2D position, const int32_t* size, HDC dc) {
    if (!size) return;
    int saved = SaveDC(dc);
    if (!saved) return;
    // The state must be complete before enumeration starts, and the clip must be built while the
    // caller's mapping is still in force. RestoreDC undoes the clip, the mapping and whatever the
    // records selected.
    g_play = Playback{dc, position, size[0], size[1], {0, 0}, false};
    HRGN rgn = ClipToRect(dc, position, size[0], size[1]);
    EnumMetaFile(dc, metafile, PlayWmfRecord, 0);
    if (rgn) DeleteObject(rgn);
    RestoreDC(dc, saved);
}

void ENHMETAFILE_PlayInRect(HENHMETAFILE metafile, POINT2D position, const int32_t* size, HDC dc) {
    if (!size) return;
    int saved = SaveDC(dc);
    if (!saved) return;
    g_play = Playback{dc, position, size[0], size[1], {0, 0}, false};
    HRGN rgn = ClipToRect(dc, position, size[0], size[1]);
    // With no DC given, GDI needs no rectangle either; PlayEmfRecord takes its target from g_play.
    EnumEnhMetaFile(0, metafile, PlayEmfRecord, nullptr, nullptr);
    if (rgn) DeleteObject(rgn);
    RestoreDC(dc, saved);
}

int METAFILE_GetFrameRect(HMETAFILE metafile, RECT* out) {
    if (!out) return 0;
    g_query = Query{};
    EnumMetaFile(0, metafile, FrameRecord, 0);
    if (!g_query.found) return 0;
    *out = g_query.rect;
    return 1;
}

int METAFILE_GetWindowRect(HMETAFILE metafile, RECT* out) {
    if (!out) return 0;
    g_query = Query{};
    EnumMetaFile(0, metafile, WmfWindowRecord, 0);
    // `found` would not do here, as it may stand for an origin without an extent.
    if (!g_query.any) return 0;
    *out = g_query.rect;
    return 1;
}

int ENHMETAFILE_GetWindowRect(HENHMETAFILE metafile, RECT* out) {
    if (!out) return 0;
    g_query = Query{};
    EnumEnhMetaFile(0, metafile, EmfWindowRecord, nullptr, nullptr);
    if (!g_query.found) return 0;
    *out = g_query.rect;
    return 1;
}

int METAFILE_GetExtents(HMETAFILE metafile, RECT* out) {
    if (!out) return 0;
    g_query = Query{};
    // Starting with inverted limits lets the first point taken set all four.
    g_query.extents = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    EnumMetaFile(0, metafile, ExtentsRecord, 0);
    *out = {g_query.extents.xmin, g_query.extents.ymin, g_query.extents.xmax, g_query.extents.ymax};
    return g_query.any ? 1 : 0;
}

int ENHMETAFILE_GetMarkerPoint(HENHMETAFILE metafile, int32_t* point) {
    if (!point) return 0;
    g_query = Query{};
    EnumEnhMetaFile(0, metafile, MarkerRecord, nullptr, nullptr);
    if (!g_query.found) return 0;
    point[0] = g_query.point[0];
    point[1] = g_query.point[1];
    return 1;
}
