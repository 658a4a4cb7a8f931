#include "platform/gdi/enhmetafile.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile_common.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/kernel/cp1252.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace platform::gdi {

namespace {

// A well-formed EMF's length up to and including its end record; 0 when malformed.
size_t CheckBits(const uint8_t* bits, size_t size) {
    if (!bits || size < sizeof(ENHMETAHEADER)) return 0;
    ENHMETAHEADER h;
    std::memcpy(&h, bits, sizeof h);
    if (h.iType != EMR_HEADER || h.dSignature != ENHMETA_SIGNATURE || h.nSize < sizeof h - 8 ||
        h.nSize > size || h.nSize % 4 != 0)
        return 0;
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < 8) return 0;
        DWORD type, n;
        std::memcpy(&type, bits + pos, 4);
        std::memcpy(&n, bits + pos + 4, 4);
        if (n < 8 || n % 4 != 0 || n > size - pos) return 0;
        pos += n;
        if (type == EMR_EOF) return pos;
    }
    return 0; // no end record
}

// Field access that never leaves the record.
struct Rec {
    const uint8_t* p;
    size_t n;
    bool ok = true;
    const uint8_t* Bytes(size_t off, size_t count) {
        if (off > n || count > n - off) {
            ok = false;
            return nullptr;
        }
        return p + off;
    }
    int32_t L(size_t off) {
        const uint8_t* b = Bytes(off, 4);
        int32_t v = 0;
        if (b) std::memcpy(&v, b, 4);
        return v;
    }
    // A pen width: its size is what counts, and the one width whose size does not fit a
    // LONG is taken as the largest that does.
    int32_t Width(size_t off) {
        int32_t v = L(off);
        return v == INT32_MIN ? INT32_MAX : v;
    }
    DWORD U(size_t off) { return DWORD(L(off)); }
    int16_t S(size_t off) {
        const uint8_t* b = Bytes(off, 2);
        int16_t v = 0;
        if (b) std::memcpy(&v, b, 2);
        return v;
    }
    RECT R(size_t off) { return {L(off), L(off + 4), L(off + 8), L(off + 12)}; }
    POINT P(size_t off) { return {L(off), L(off + 4)}; }
};

// count points of 32-bit (POINTL) or 16-bit (POINTS) coordinates at off.
bool ReadPoints(Rec& r, size_t off, size_t count, bool small, std::vector<POINT>& out) {
    size_t each = small ? 4 : 8;
    if (count > (r.n / each) || !r.Bytes(off, count * each)) {
        r.ok = false;
        return false;
    }
    out.resize(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = small ? POINT{r.S(off + 4 * i), r.S(off + 4 * i + 2)} : r.P(off + 8 * i);
    return true;
}

// Cubic Bezier pieces (start, then control, control, end triples) turned into line points.
std::vector<POINT> Flatten(const std::vector<POINT>& pts, POINT start, size_t first) {
    std::vector<POINT> out;
    POINT p0 = start;
    for (size_t i = first; i + 2 < pts.size(); i += 3) {
        POINT c1 = pts[i], c2 = pts[i + 1], p3 = pts[i + 2];
        for (int k = 1; k <= 16; ++k) {
            double t = k / 16.0, u = 1 - t;
            double x =
                u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x;
            double y =
                u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y;
            out.push_back({LONG(std::lround(x)), LONG(std::lround(y))});
        }
        p0 = p3;
    }
    return out;
}

// A DIB inside the record: header and colours in [offBmi, +cbBmi), rows in [offBits, +cbBits).
bool RecordDib(Rec& r, DWORD offBmi, DWORD cbBmi, DWORD offBits, DWORD cbBits,
               const BITMAPINFO*& info, const void*& bits) {
    const uint8_t* head = r.Bytes(offBmi, cbBmi);
    const uint8_t* rows = r.Bytes(offBits, cbBits);
    if (!head || !rows || cbBmi < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, head, sizeof h);
    if (!RecordDibHeaderOk(h, cbBmi)) return false;
    if (h.biSize + RecordDibColors(h) * 4 > cbBmi) return false;
    if (RecordDibRowBytes(h) > cbBits) return false;
    info = reinterpret_cast<const BITMAPINFO*>(head);
    bits = rows;
    return true;
}

// A region from RGNDATA (32-byte header, then rectangles).
bool RecordRegion(Rec& r, size_t off, DWORD cb, HRGN& out) {
    const uint8_t* d = r.Bytes(off, cb);
    if (!d || cb < 32) return false;
    DWORD count;
    std::memcpy(&count, d + 8, 4);
    if (count > (cb - 32) / 16) return false;
    out = CreateRectRgn(0, 0, 0, 0);
    if (!out) return false;
    for (DWORD i = 0; i < count; ++i) {
        RECT rc = r.R(off + 32 + 16 * size_t(i));
        HRGN part = CreateRectRgn(rc.left, rc.top, rc.right, rc.bottom);
        CombineRgn(out, out, part, RGN_OR);
        DeleteObject(part);
    }
    return true;
}

void Place(HANDLETABLE* table, UINT objects, DWORD index, HGDIOBJ h, bool& ok) {
    if (!h || index == 0 || index >= objects) {
        if (h) DeleteObject(h);
        ok = false;
        return;
    }
    if (table->objectHandle[index]) DeleteObject(table->objectHandle[index]);
    table->objectHandle[index] = h;
}

HGDIOBJ Slot(HANDLETABLE* table, UINT objects, DWORD index) {
    if (index & 0x80000000u) return GetStockObject(int(index & 0x7FFFFFFFu));
    return index < objects ? table->objectHandle[index] : 0;
}

// A brush from a DIB in the record (pattern brushes).
HBRUSH DibBrush(Rec& r, size_t at) {
    const BITMAPINFO* info;
    const void* bits;
    if (!RecordDib(r, r.U(at + 8), r.U(at + 12), r.U(at + 16), r.U(at + 20), info, bits)) return 0;
    HDC screen = GetDC(0);
    HBITMAP bm = CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(0, screen);
    if (!bm) return 0;
    HBRUSH b = CreatePatternBrush(bm);
    DeleteObject(bm);
    return b;
}

// A blit whose source bitmap travels in the record.
BOOL RecordBlt(HDC hdc, Rec& r, bool stretch) {
    int x = r.L(24), y = r.L(28), cx = r.L(32), cy = r.L(36);
    DWORD rop = r.U(40);
    int xs = r.L(44), ys = r.L(48);
    COLORREF bk = r.U(76);
    DWORD offBmi = r.U(84), cbBmi = r.U(88), offBits = r.U(92), cbBits = r.U(96);
    int cxs = stretch ? r.L(100) : cx, cys = stretch ? r.L(104) : cy;
    if (!r.ok) return FALSE;
    if (cbBmi == 0) return PatBlt(hdc, x, y, cx, cy, rop);
    const BITMAPINFO* info;
    const void* bits;
    if (!RecordDib(r, offBmi, cbBmi, offBits, cbBits, info, bits)) {
        r.ok = false;
        return FALSE;
    }
    HDC mem = CreateCompatibleDC(hdc);
    HBITMAP bm = CreateDIBitmap(hdc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    BOOL ok = FALSE;
    if (mem && bm) {
        HGDIOBJ old = SelectObject(mem, bm);
        SetBkColor(mem, bk);
        ok = StretchBlt(hdc, x, y, cx, cy, mem, xs, ys, cxs, cys, rop);
        SelectObject(mem, old);
    }
    if (bm) DeleteObject(bm);
    if (mem) DeleteDC(mem);
    return ok;
}

BOOL RecordText(HDC hdc, Rec& r, bool wide) {
    POINT ref = r.P(36);
    DWORD count = r.U(44), offString = r.U(48), options = r.U(52), offDx = r.U(72);
    RECT rc = r.R(56);
    if (!r.ok || count > 32767) return FALSE;
    std::string text;
    if (wide) {
        const uint8_t* s = r.Bytes(offString, size_t(count) * 2);
        if (!s) return FALSE;
        std::u16string u(count, u'\0');
        std::memcpy(u.data(), s, size_t(count) * 2);
        text = Utf16ToCp1252(u);
    } else {
        const uint8_t* s = r.Bytes(offString, count);
        if (!s) return FALSE;
        text.assign(reinterpret_cast<const char*>(s), count);
    }
    std::vector<int> dx;
    if (offDx && r.Bytes(offDx, size_t(count) * 4))
        for (DWORD i = 0; i < count; ++i)
            dx.push_back(r.L(offDx + 4 * size_t(i)));
    bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
    return ExtTextOutA(hdc, ref.x, ref.y, options, hasRect ? &rc : nullptr, text.data(),
                       UINT(text.size()),
                       dx.size() == text.size() && !dx.empty() ? dx.data() : nullptr);
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits) {
    return MetafileFromBits(OBJ_ENHMETAFILE, bits, size, CheckBits);
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer) {
    return GetMetafileObjectBits(metafile, OBJ_ENHMETAFILE, size, buffer);
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
    GDI_LOCK;
    GdiObject* o = GetObj(metafile, OBJ_ENHMETAFILE);
    if (!o) return 0;
    DWORD n;
    std::memcpy(&n, o->data.data() + 4, 4);
    if (!header) return n;
    UINT copy = std::min<UINT>(size, n);
    std::memcpy(header, o->data.data(), copy);
    return copy;
}

HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, LPCSTR fileName) {
    return CopyMetafileObject(metafile, OBJ_ENHMETAFILE, fileName);
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
    return DeleteMetafileObject(metafile, OBJ_ENHMETAFILE);
}

BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE metafile, ENHMFENUMPROC proc, void* data, const RECT*) {
    std::vector<uint8_t> bits;
    if (!SnapshotMetafileBits(hdc, metafile, OBJ_ENHMETAFILE, bits)) return FALSE;
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ENHMETAHEADER h;
    std::memcpy(&h, bits.data(), sizeof h);
    UINT objects = std::max<UINT>(1, h.nHandles);
    std::vector<HGDIOBJ> table(objects, 0);
    BOOL all = TRUE;
    size_t pos = 0;
    // Records are handed over 4-byte aligned, as they lie in the bits.
    std::vector<uint32_t> record;
    while (pos + 8 <= bits.size()) {
        DWORD type, n;
        std::memcpy(&type, bits.data() + pos, 4);
        std::memcpy(&n, bits.data() + pos + 4, 4);
        record.assign(std::max<size_t>(n / 4, 3), 0);
        std::memcpy(record.data(), bits.data() + pos, n);
        pos += n;
        if (!proc(hdc, reinterpret_cast<HANDLETABLE*>(table.data()),
                  reinterpret_cast<const ENHMETARECORD*>(record.data()), int(objects), data)) {
            all = FALSE;
            break;
        }
        if (type == EMR_EOF) break;
    }
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i]) DeleteObject(table[i]);
    return all;
}

BOOL PlayEnhMetaFileRecord(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, UINT objects) {
    if (!record || !table || record->nSize < 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    {
        GDI_LOCK;
        if (!GetDcPtr(hdc)) return FALSE;
    }
    Rec r{reinterpret_cast<const uint8_t*>(record), record->nSize};
    BOOL ok = TRUE;
    bool placed = true;
    std::vector<POINT> pts;
    switch (record->iType) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM:
        break; // nothing to draw; world transforms are not kept
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIERTO:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO16:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO16: {
        DWORD t = record->iType;
        bool small = t >= EMR_POLYBEZIER16;
        if (!ReadPoints(r, 28, r.U(24), small, pts)) break;
        int n = int(pts.size());
        if (t == EMR_POLYGON || t == EMR_POLYGON16)
            ok = Polygon(hdc, pts.data(), n);
        else if (t == EMR_POLYLINE || t == EMR_POLYLINE16)
            ok = Polyline(hdc, pts.data(), n);
        else if (t == EMR_POLYLINETO || t == EMR_POLYLINETO16)
            ok = PolylineTo(hdc, pts.data(), DWORD(n));
        else if (t == EMR_POLYBEZIER || t == EMR_POLYBEZIER16) {
            if (pts.empty()) break;
            std::vector<POINT> line{pts[0]};
            std::vector<POINT> f = Flatten(pts, pts[0], 1);
            line.insert(line.end(), f.begin(), f.end());
            ok = Polyline(hdc, line.data(), int(line.size()));
        } else {
            POINT cp{};
            GetCurrentPositionEx(hdc, &cp);
            std::vector<POINT> f = Flatten(pts, cp, 0);
            ok = PolylineTo(hdc, f.data(), DWORD(f.size()));
        }
        break;
    }
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE16:
    case EMR_POLYPOLYGON16: {
        DWORD t = record->iType;
        bool small = t == EMR_POLYPOLYLINE16 || t == EMR_POLYPOLYGON16;
        DWORD polys = r.U(24), total = r.U(28);
        if (!r.ok || polys == 0 || polys > r.n / 4 || !r.Bytes(32, size_t(polys) * 4)) {
            r.ok = false;
            break;
        }
        std::vector<int> counts(polys);
        size_t sum = 0;
        for (DWORD i = 0; i < polys; ++i) {
            counts[i] = int(std::min<DWORD>(r.U(32 + 4 * size_t(i)), 0x7FFFFFFF));
            sum += size_t(counts[i]);
        }
        if (sum != total || !ReadPoints(r, 32 + size_t(polys) * 4, total, small, pts)) {
            r.ok = false;
            break;
        }
        if (t == EMR_POLYPOLYGON || t == EMR_POLYPOLYGON16) {
            ok = PolyPolygon(hdc, pts.data(), counts.data(), int(polys));
        } else {
            std::vector<DWORD> c(counts.begin(), counts.end());
            ok = PolyPolyline(hdc, pts.data(), c.data(), polys);
        }
        break;
    }
    case EMR_SETWINDOWEXTEX:
        SetWindowExtEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETWINDOWORGEX:
        SetWindowOrgEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETVIEWPORTEXTEX:
        SetViewportExtEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETVIEWPORTORGEX:
        SetViewportOrgEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETBRUSHORGEX:
        SetBrushOrgEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_SETPIXELV:
        SetPixelV(hdc, r.L(8), r.L(12), r.U(16));
        break;
    case EMR_SETMAPMODE:
        SetMapMode(hdc, r.L(8));
        break;
    case EMR_SETBKMODE:
        SetBkMode(hdc, r.L(8));
        break;
    case EMR_SETPOLYFILLMODE:
        SetPolyFillMode(hdc, r.L(8));
        break;
    case EMR_SETROP2:
        SetROP2(hdc, r.L(8));
        break;
    case EMR_SETSTRETCHBLTMODE:
        SetStretchBltMode(hdc, r.L(8));
        break;
    case EMR_SETTEXTALIGN:
        SetTextAlign(hdc, r.U(8));
        break;
    case EMR_SETTEXTCOLOR:
        SetTextColor(hdc, r.U(8));
        break;
    case EMR_SETBKCOLOR:
        SetBkColor(hdc, r.U(8));
        break;
    case EMR_SETARCDIRECTION:
        SetArcDirection(hdc, r.L(8));
        break;
    case EMR_OFFSETCLIPRGN:
        OffsetClipRgn(hdc, r.L(8), r.L(12));
        break;
    case EMR_MOVETOEX:
        ok = MoveToEx(hdc, r.L(8), r.L(12), nullptr);
        break;
    case EMR_LINETO:
        ok = LineTo(hdc, r.L(8), r.L(12));
        break;
    case EMR_EXCLUDECLIPRECT: {
        RECT rc = r.R(8);
        ExcludeClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
        break;
    }
    case EMR_INTERSECTCLIPRECT: {
        RECT rc = r.R(8);
        IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
        break;
    }
    case EMR_SAVEDC:
        ok = SaveDC(hdc) != 0;
        break;
    case EMR_RESTOREDC:
        ok = RestoreDC(hdc, r.L(8));
        break;
    case EMR_SELECTOBJECT: {
        HGDIOBJ h = Slot(table, objects, r.U(8));
        ok = h && SelectObject(hdc, h) != 0;
        break;
    }
    case EMR_DELETEOBJECT: {
        DWORD k = r.U(8);
        if (r.ok && k > 0 && k < objects && table->objectHandle[k]) {
            DeleteObject(table->objectHandle[k]);
            table->objectHandle[k] = 0;
        }
        break;
    }
    case EMR_CREATEPEN: {
        LOGPEN lp{r.U(12), {r.Width(16), 0}, r.U(24)};
        if (!r.ok) break;
        Place(table, objects, r.U(8), CreatePenIndirect(&lp), placed);
        break;
    }
    case EMR_EXTCREATEPEN: {
        // The style's low bits and the width; geometric and cosmetic pens draw alike here.
        LOGPEN lp{r.U(28) & PS_STYLE_MASK, {r.Width(32), 0}, r.U(40)};
        if (!r.ok) break;
        Place(table, objects, r.U(8), CreatePenIndirect(&lp), placed);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        LOGBRUSH lb{r.U(12), r.U(16), r.L(20)};
        if (!r.ok) break;
        if (lb.lbStyle == BS_PATTERN) lb.lbStyle = BS_SOLID; // no bitmap travels with it
        Place(table, objects, r.U(8), CreateBrushIndirect(&lb), placed);
        break;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        HBRUSH b = DibBrush(r, 8);
        if (!b) {
            r.ok = false;
            break;
        }
        Place(table, objects, r.U(8), b, placed);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const uint8_t* f = r.Bytes(12, 92);
        if (!f) break;
        LOGFONTA lf{};
        std::memcpy(&lf, f, 28); // the five LONGs and the eight bytes
        std::u16string face(32, u'\0');
        std::memcpy(face.data(), f + 28, 64);
        face.resize(std::min(face.find(u'\0'), face.size()));
        std::string name = platform::Utf16ToCp1252(face);
        std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        Place(table, objects, r.U(8), CreateFontIndirectA(&lf), placed);
        break;
    }
    case EMR_ELLIPSE: {
        RECT rc = r.R(8);
        if (r.ok) ok = Ellipse(hdc, rc.left, rc.top, rc.right, rc.bottom);
        break;
    }
    case EMR_RECTANGLE: {
        RECT rc = r.R(8);
        if (r.ok) ok = Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
        break;
    }
    case EMR_ROUNDRECT: {
        RECT rc = r.R(8);
        if (r.ok) ok = RoundRect(hdc, rc.left, rc.top, rc.right, rc.bottom, r.L(24), r.L(28));
        break;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        RECT rc = r.R(8);
        POINT s = r.P(24), e = r.P(32);
        if (!r.ok) break;
        auto f = record->iType == EMR_ARC     ? Arc
                 : record->iType == EMR_CHORD ? Chord
                 : record->iType == EMR_PIE   ? Pie
                                              : ArcTo;
        ok = f(hdc, rc.left, rc.top, rc.right, rc.bottom, s.x, s.y, e.x, e.y);
        break;
    }
    case EMR_EXTFLOODFILL:
        ok = ExtFloodFill(hdc, r.L(8), r.L(12), r.U(16), r.U(20));
        break;
    case EMR_BEGINPATH:
        ok = BeginPath(hdc);
        break;
    case EMR_ENDPATH:
        ok = EndPath(hdc);
        break;
    case EMR_CLOSEFIGURE:
        ok = CloseFigure(hdc);
        break;
    case EMR_ABORTPATH:
        ok = AbortPath(hdc);
        break;
    case EMR_FILLPATH:
        ok = FillPath(hdc);
        break;
    case EMR_STROKEPATH:
        ok = StrokePath(hdc);
        break;
    case EMR_STROKEANDFILLPATH:
        ok = StrokeAndFillPath(hdc);
        break;
    case EMR_SELECTCLIPPATH:
        ok = SelectClipPath(hdc, r.L(8));
        break;
    case EMR_EXTSELECTCLIPRGN: {
        DWORD cb = r.U(8);
        int mode = r.L(12);
        if (!r.ok) break;
        if (cb == 0) {
            ok = ExtSelectClipRgn(hdc, 0, mode) != ERROR;
            break;
        }
        HRGN rgn = 0;
        if (!RecordRegion(r, 16, cb, rgn)) {
            r.ok = false;
            break;
        }
        ok = ExtSelectClipRgn(hdc, rgn, mode) != ERROR;
        DeleteObject(rgn);
        break;
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        DWORD t = record->iType;
        DWORD cb = r.U(24);
        size_t at = t == EMR_FILLRGN ? 32 : t == EMR_FRAMERGN ? 40 : 28;
        HRGN rgn = 0;
        if (!r.ok || !RecordRegion(r, at, cb, rgn)) {
            r.ok = false;
            break;
        }
        if (t == EMR_INVERTRGN)
            ok = InvertRgn(hdc, rgn);
        else if (t == EMR_PAINTRGN)
            ok = PaintRgn(hdc, rgn);
        else {
            HBRUSH b = HBRUSH(Slot(table, objects, r.U(28)));
            ok = t == EMR_FILLRGN ? FillRgn(hdc, rgn, b) : FrameRgn(hdc, rgn, b, r.L(32), r.L(36));
        }
        DeleteObject(rgn);
        break;
    }
    case EMR_BITBLT:
        ok = RecordBlt(hdc, r, false);
        break;
    case EMR_STRETCHBLT:
        ok = RecordBlt(hdc, r, true);
        break;
    case EMR_STRETCHDIBITS: {
        const BITMAPINFO* info;
        const void* bits;
        if (!RecordDib(r, r.U(48), r.U(52), r.U(56), r.U(60), info, bits)) {
            r.ok = false;
            break;
        }
        ok = StretchDIBits(hdc, r.L(24), r.L(28), r.L(72), r.L(76), r.L(32), r.L(36), r.L(40),
                           r.L(44), bits, info, r.U(64), r.U(68)) != 0;
        break;
    }
    case EMR_SETDIBITSTODEVICE: {
        const BITMAPINFO* info;
        const void* bits;
        DWORD scans = r.U(72);
        if (!RecordDib(r, r.U(48), r.U(52), r.U(56), r.U(60), info, bits) ||
            scans > DWORD(std::abs(info->bmiHeader.biHeight))) {
            r.ok = false;
            break;
        }
        ok = SetDIBitsToDevice(hdc, r.L(24), r.L(28), r.U(40), r.U(44), r.L(32), r.L(36), r.U(68),
                               scans, bits, info, r.U(64)) != 0;
        break;
    }
    case EMR_EXTTEXTOUTA:
        ok = RecordText(hdc, r, false);
        break;
    case EMR_EXTTEXTOUTW:
        ok = RecordText(hdc, r, true);
        break;
    default:
        break; // records this system does not draw are passed over
    }
    if (!r.ok || !placed) {
        SetLastError(kErrorInvalidData);
        return FALSE;
    }
    return ok ? TRUE : FALSE;
}
