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

struct MetaRecorder {
    std::vector<uint16_t> words; // the records so far
    std::vector<HGDIOBJ> slots;  // the object table: handle per slot, 0 when free
    size_t maxSlots = 0;
    uint32_t maxRecord = 3;
};

namespace {

void Append(MetaRecorder& r, WORD function, const std::vector<uint16_t>& params) {
    uint32_t size = uint32_t(3 + params.size());
    r.words.push_back(uint16_t(size & 0xFFFF));
    r.words.push_back(uint16_t(size >> 16));
    r.words.push_back(function);
    r.words.insert(r.words.end(), params.begin(), params.end());
    r.maxRecord = std::max(r.maxRecord, size);
}

std::vector<uint16_t> CreateRecord(const GdiObject& o, WORD& function) {
    std::vector<uint16_t> p;
    switch (o.type) {
    case OBJ_PEN:
        function = META_CREATEPENINDIRECT;
        p.push_back(uint16_t(o.pen.style));
        p.push_back(W(o.pen.width));
        p.push_back(0);
        PushDword(p, o.pen.color);
        break;
    case OBJ_BRUSH:
        function = META_CREATEBRUSHINDIRECT;
        // Pattern brushes are kept as solid brushes of their colour.
        p.push_back(uint16_t(o.brush.style == BS_PATTERN ? BS_SOLID : o.brush.style));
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

void MetaRecord(Dc& dc, WORD function, const std::vector<uint16_t>& params) {
    if (dc.meta) Append(*dc.meta, function, params);
}

void MetaPoints(std::vector<uint16_t>& out, const POINT* points, int count) {
    for (int i = 0; i < count; ++i) {
        out.push_back(W(points[i].x));
        out.push_back(W(points[i].y));
    }
}

Dc* MetaDc(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc && dc->meta ? dc : nullptr;
}

void PushDword(std::vector<uint16_t>& out, DWORD value) {
    out.push_back(uint16_t(value & 0xFFFF));
    out.push_back(uint16_t(value >> 16));
}

void PushBytes(std::vector<uint16_t>& out, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; i += 2)
        out.push_back(uint16_t(bytes[i] | ((i + 1 < n ? bytes[i + 1] : 0) << 8)));
}

bool MetaSelect(Dc& dc, HGDIOBJ handle, const GdiObject& object) {
    if (!dc.meta) return false;
    MetaRecorder& r = *dc.meta;
    auto it = std::find(r.slots.begin(), r.slots.end(), handle);
    if (it == r.slots.end()) {
        WORD function = 0;
        std::vector<uint16_t> p = CreateRecord(object, function);
        if (!function) return false;
        Append(r, function, p);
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
        WORD v;
        std::memcpy(&v, reinterpret_cast<const uint8_t*>(r) + 6 + 2 * i, 2);
        return int16_t(v);
    }
    WORD U(size_t i) { return WORD(S(i)); }
    DWORD D(size_t i) { return DWORD(U(i)) | (DWORD(U(i + 1)) << 16); }
    const uint8_t* Bytes(size_t i, size_t count) {
        if (i > n || count > (n - i) * 2) {
            ok = false;
            return nullptr;
        }
        return reinterpret_cast<const uint8_t*>(r) + 6 + 2 * i;
    }
};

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

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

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

HDC CreateMetaFileA(LPCSTR fileName) {
    GDI_LOCK;
    EnsureInit();
    if (fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto dc = std::make_shared<Dc>();
    dc->device = ScreenDevice();
    dc->meta = std::make_shared<MetaRecorder>();
    GdiGlobals& g = G();
    dc->st.pen = g.stock[BLACK_PEN];
    dc->st.penObj = GetObjShared(dc->st.pen);
    dc->st.brush = g.stock[WHITE_BRUSH];
    dc->st.brushObj = GetObjShared(dc->st.brush);
    dc->st.font = g.stock[SYSTEM_FONT];
    dc->st.fontObj = GetObjShared(dc->st.font);
    return AddDc(dc);
}

HMETAFILE CloseMetaFile(HDC hdc) {
    GDI_LOCK;
    Dc* dc = GetDcPtr(hdc);
    if (!dc) return 0;
    if (!dc->meta) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    MetaRecorder& r = *dc->meta;
    Append(r, META_EOF, {});
    METAHEADER h{1, 9, 0x0300, DWORD(9 + r.words.size()), WORD(r.maxSlots), r.maxRecord, 0};
    std::vector<uint8_t> data(sizeof h + r.words.size() * 2);
    std::memcpy(data.data(), &h, sizeof h);
    std::memcpy(data.data() + sizeof h, r.words.data(), r.words.size() * 2);
    RemoveDc(hdc);
    return NewMetafileObject(OBJ_METAFILE, std::move(data));
}

BOOL EnumMetaFile(HDC hdc, HMETAFILE metafile, MFENUMPROC proc, LPARAM data) {
    std::vector<uint8_t> bits;
    if (!SnapshotMetafileBits(hdc, metafile, OBJ_METAFILE, bits)) return FALSE;
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    METAHEADER h;
    std::memcpy(&h, bits.data(), sizeof h);
    UINT objects = std::max<UINT>(1, h.mtNoObjects);
    std::vector<HGDIOBJ> table(objects, 0);
    BOOL all = TRUE;
    size_t pos = sizeof h;
    std::vector<uint8_t> record;
    while (pos + 6 <= bits.size()) {
        DWORD words;
        WORD function;
        std::memcpy(&words, bits.data() + pos, 4);
        std::memcpy(&function, bits.data() + pos + 4, 2);
        if (function == META_EOF) break;
        record.assign(bits.begin() + long(pos), bits.begin() + long(pos + size_t(words) * 2));
        record.resize(std::max<size_t>(record.size(), sizeof(METARECORD)));
        pos += size_t(words) * 2;
        if (!proc(hdc, reinterpret_cast<HANDLETABLE*>(table.data()),
                  reinterpret_cast<METARECORD*>(record.data()), int(objects), data)) {
            all = FALSE;
            break;
        }
    }
    for (HGDIOBJ obj : table)
        if (obj) DeleteObject(obj);
    return all;
}

BOOL PlayMetaFileRecord(HDC hdc, HANDLETABLE* table, const METARECORD* record, UINT objects) {
    if (!record || !table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        GDI_LOCK;
        if (!GetDcPtr(hdc)) return FALSE;
    }
    Params p{record, record->rdSize >= 3 ? size_t(record->rdSize - 3) : 0};
    auto slot = [&](size_t i) -> HGDIOBJ {
        WORD k = p.U(i);
        return k < objects ? table->objectHandle[k] : 0;
    };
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
            counts[size_t(i)] = p.U(size_t(1 + i));
            total += size_t(counts[size_t(i)]);
        }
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
            r = PatBlt(hdc, p.S(p.n - 1), p.S(p.n - 2), p.S(p.n - 3), p.S(p.n - 4), p.D(0));
            break;
        }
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
        size_t room = (p.n - 9) * 2;
        const uint8_t* face = p.Bytes(9, std::min<size_t>(room, LF_FACESIZE - 1));
        if (face) std::memcpy(lf.lfFaceName, face, std::min<size_t>(room, LF_FACESIZE - 1));
        r = create(CreateFontIndirectA(&lf));
        break;
    }
    case META_SELECTOBJECT: {
        HGDIOBJ h = slot(0);
        r = h && SelectObject(hdc, h) != 0;
        break;
    }
    case META_DELETEOBJECT: {
        WORD k = p.U(0);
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

int PlayOne(HDC hdc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM) {
    PlayMetaFileRecord(hdc, table, record, UINT(objects));
    return 1;
}

} // namespace

BOOL PlayMetaFile(HDC hdc, HMETAFILE metafile) {
    if (!hdc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return EnumMetaFile(hdc, metafile, PlayOne, 0);
}
