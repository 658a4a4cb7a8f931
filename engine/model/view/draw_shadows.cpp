// The shadows that fall on one entry of the 3D store (its layer 2), drawn as a stipple of the
// face's darkened colour so that overlapping shadows look like one.
#include "engine/base/vlist.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/draw_internal.h"
#include "engine/model/view/draw_colour.h"
#include "engine/model/view/drawentries.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/draw_shadows.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

using orvex::drawing::IsTransparentBrush;
using orvex::drawing::PointsMeetClip;

constexpr uint8_t kPolygon = 0;
constexpr uint8_t kHole = 2;
constexpr int16_t kWholeFace = int16_t(0x8000);

// The gathered shadow polygons: their points one after the other and a count per polygon, in
// one block of the global heap.
class Gathered {
  public:
    Gathered(int64_t points, int polygons) {
        if (points < 0 || polygons <= 0) return;
        const int64_t bytes = points * int64_t(sizeof(POINT2D)) + polygons * int64_t(sizeof(int));
        if (bytes > INT32_MAX) return;
        block_ = GlobalAlloc(GMEM_FIXED, SIZE_T(bytes));
        auto* base = block_ ? static_cast<uint8_t*>(GlobalLock(block_)) : nullptr;
        if (!base) return;
        pts_ = reinterpret_cast<POINT2D*>(base);
        counts_ = reinterpret_cast<int*>(base + points * int64_t(sizeof(POINT2D)));
        room_ = points;
    }
    ~Gathered() {
        if (!block_) return;
        GlobalUnlock(block_);
        GlobalFree(block_);
    }
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;

    explicit operator bool() const { return pts_ != nullptr; }
    void Clear() { used_ = polygons_ = 0; }
    // Forgets the polygon begun last.
    void DropLast() {
        if (!polygons_) return;
        used_ = start_;
        --polygons_;
    }
    // Starts a polygon; the points that follow belong to it until the next one.
    void Begin() {
        counts_[polygons_++] = 0;
        start_ = used_;
    }
    bool Add(const POINT2D& p) {
        if (used_ >= room_) return false;
        pts_[used_++] = p;
        ++counts_[polygons_ - 1];
        return true;
    }
    const POINT2D* Start() const { return pts_ + start_; }
    int Polygons() const { return polygons_; }
    int Count(int i) const { return counts_[i]; }
    const POINT2D* Points() const { return pts_; }

  private:
    HGLOBAL block_ = 0;
    POINT2D* pts_ = nullptr;
    int* counts_ = nullptr;
    int64_t room_ = 0;
    int64_t used_ = 0;
    int64_t start_ = 0;
    int polygons_ = 0;
};

// The entry's first layer-0 primitive, or null.
const DRAWPRIM* FirstPrimitive(const SCENE2D& s, int entry) {
    if (entry < 0 || entry >= s.layer0.clusters.count) return nullptr;
    int32_t n = 0;
    const auto* p = static_cast<const DRAWPRIM*>(s.layer0.UseCluster(entry, &n));
    return p && n > 0 ? p : nullptr;
}

} // namespace

namespace orvex {

int DrawEntryShadows(const SCENE2D* store, HDC dc, const RECT2D* clip, uint32_t drawFlags,
                     const DRAWPRIM* shadows, int count, const INDEX* clusters,
                     const POINT2D* points, COLORREF faceColour, HBRUSH pattern,
                     int shadowPercent) {
    // The slot index entries must lie within the points (DrawEntries checks them).
    if (!dc || !shadows || !clusters || !points || count <= 0) return 0;
    const bool raster = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
    const bool grey = (drawFlags & kDrawGrey) != 0;

    // Room for every ring with its closing point and the step back to the start.
    int64_t room = 0;
    for (int i = 0; i < count; ++i)
        room += int64_t(std::max(clusters[i].count, 0)) + 2;
    Gathered gathered(room, count);
    if (!gathered) return 0;

    COLORREF shadow = RGB(GetRValue(faceColour) * shadowPercent / 100,
                          GetGValue(faceColour) * shadowPercent / 100,
                          GetBValue(faceColour) * shadowPercent / 100);
    if (grey) COLOR_ToGreyTint(&shadow, 255, 0, drawFlags);

    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = GetCurrentObject(dc, OBJ_BRUSH);
    const int oldFill = SetPolyFillMode(dc, ALTERNATE);
    int drawn = 0;

    for (int i = 0; i < count; ++i) {
        const DRAWPRIM& p = shadows[i];
        if (p.type != kPolygon) continue; // holes go with their polygon
        // The holes right after it.
        int holes = 0;
        while (i + 1 + holes < count && shadows[i + 1 + holes].type == kHole)
            ++holes;
        const int next = i + holes;
        const auto ring = [&](int k) { return points + clusters[k].first; };
        const int n = clusters[i].count;

        const int caster = int(p.pen.color);
        const ENTRYSTATE* state =
            caster >= 0 && caster < store->states.count
                ? static_cast<const ENTRYSTATE*>(store->states.UseItem(caster))
                : nullptr;
        const DRAWPRIM* casterFirst = FirstPrimitive(*store, caster);
        const bool visible =
            state && !(state->bits & kEntryNotDrawn) &&
            !((state->bits & kEntryHiddenByUser) && (drawFlags & kDrawSkipUserHidden));
        if (!visible || n <= 0 || !PointsMeetClip(ring(i), n, clip) || !casterFirst ||
            casterFirst->brush.style == BS_HOLLOW) {
            i = next;
            continue;
        }

        // A shadow over the whole face replaces whatever was gathered and ends the walk.
        const bool whole = (p.flags & kWholeFace) && holes == 0;
        if (whole) gathered.Clear();
        gathered.Begin();
        for (int r = 0; r <= holes; ++r) {
            const int k = i + r;
            const int m = clusters[k].count;
            if (m <= 0) continue;
            for (int j = 0; j < m; ++j)
                gathered.Add(ring(k)[j]);
            if (holes) {
                gathered.Add(ring(k)[0]);
                gathered.Add(points[clusters[i].first]);
            }
        }
        const int polygon = gathered.Polygons() - 1;

        if (IsTransparentBrush(casterFirst->brush)) {
            // A shadow through glass: the light it lets pass tints the shadow with its colour.
            const COLORREF cc = casterFirst->brush.color;
            const int s = GetRValue(faceColour) + GetGValue(faceColour) + GetBValue(faceColour);
            const int k = GetRValue(cc) + GetGValue(cc) + GetBValue(cc);
            COLORREF tint = 0;
            // A channel above 255 would spill into the next one.
            const auto channel = [&](int shadowChannel, int casterChannel) {
                return BYTE(std::min(255, (shadowChannel + s * casterChannel / k) / 2));
            };
            if (k > 0)
                tint = RGB(channel(GetRValue(shadow), GetRValue(cc)),
                           channel(GetGValue(shadow), GetGValue(cc)),
                           channel(GetBValue(shadow), GetBValue(cc)));
            if (grey) COLOR_ToGreyTint(&tint, 255, 0, drawFlags);
            HBRUSH brush = CreateSolidBrush(tint);
            SelectObject(dc, brush);
            // The pattern's dots black, the rest white.
            const COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
            const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
            DC_FillPolygonTransparent(dc, gathered.Start(), gathered.Count(polygon), pattern);
            SetBkColor(dc, oldBk);
            SetTextColor(dc, oldText);
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
            drawn = 1;
            // Drawn once: it is not drawn again with the others.
            gathered.DropLast();
            if (whole) break;
            i = next;
            continue;
        }
        if (whole) break;
        i = next;
    }

    if (gathered.Polygons() > 0) {
        drawn = 1;
        if (raster) {
            // Mask then merge: one pixel in the pattern's dots takes the shadow colour, so that
            // a second shadow over the first changes nothing.
            const COLORREF oldBk = GetBkColor(dc), oldText = GetTextColor(dc);
            SelectObject(dc, pattern);
            SetROP2(dc, R2_MASKPEN);
            SetBkColor(dc, RGB(255, 255, 255));
            SetTextColor(dc, RGB(0, 0, 0));
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1) {
                    SetROP2(dc, R2_MERGEPEN);
                    SetBkColor(dc, 0);
                    SetTextColor(dc, shadow);
                }
                const POINT2D* at = gathered.Points();
                for (int k = 0; k < gathered.Polygons(); ++k) {
                    POINT2D::Tab_Draw(at, gathered.Count(k), 0, dc);
                    at += gathered.Count(k);
                }
            }
            SetROP2(dc, R2_COPYPEN);
            SetBkColor(dc, oldBk);
            SetTextColor(dc, oldText);
        } else {
            HBRUSH brush = CreateSolidBrush(shadow);
            SelectObject(dc, brush);
            const POINT2D* at = gathered.Points();
            for (int k = 0; k < gathered.Polygons(); ++k) {
                DC_FillPolygonTransparent(dc, at, gathered.Count(k), pattern);
                at += gathered.Count(k);
            }
            SelectObject(dc, oldBrush);
            DeleteObject(brush);
        }
    }

    SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (oldFill) SetPolyFillMode(dc, oldFill);
    return drawn;
}

} // namespace orvex
