// Painting a store's entries on any device context: the plan as a line drawing or in colours,
// the projected 3D store shaded or textured with its shadow layer, the selection image (each
// object in the colour of its id) and the grey material channel images. The store is only
// read: pens and brushes are worked out on copies of its primitives.
#include "engine/draw/string_draw.h"
#include "engine/draw/dc.h"
#include "engine/base/dib.h"
#include "engine/base/list.h"
#include "engine/base/material.h"
#include "engine/draw/metafile.h"
#include "engine/base/module.h"
#include "engine/base/string.h"
#include "engine/base/texture.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/polygon3d.h"
#include "engine/geometry/primitive.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/draw/cursor.h"
#include "engine/model/view/draw_internal.h"
#include "engine/model/view/draw_colour.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/view_queries.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "platform/user/window.h"
#include "engine/model/view/draw_dimensions.h"
#include "engine/model/view/draw_entries.h"
#include "engine/model/view/draw_figures.h"
#include "engine/model/view/draw_materials.h"
#include "engine/model/view/draw_shadows.h"
#include "engine/model/view/draw_texture.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using orvex::drawing::IsTransparentBrush;
using orvex::drawing::PointsMeetClip;

constexpr int32_t kPartOpenedAfterSort = 0x2; // its decor is drawn even without layer 1
constexpr int32_t kPartDoubleBack = 0x10000;
constexpr int32_t kPartDecorFirst = 0x20000;
constexpr int16_t kPrimNoOutline = 0x40;
constexpr uint32_t kObjectNotInIdImage = 0x400000;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

bool IsMeasureKind(uint8_t type) {
    return type >= primkind::kDimensionSegment && type <= primkind::kVerticalDimensionPoints;
}

// The kinds that are drawn on a device context; the others (snap points, footprints, calls,
// 3D kinds) are not.
bool IsDrawnKind(uint8_t type) {
    switch (type) {
    case primkind::kPolygon:
    case primkind::kPolyline:
    case primkind::kHole:
    case primkind::kTextBox:
    case primkind::kArrow:
    case primkind::kDimension:
    case primkind::kLabelBox:
    case primkind::kEllipse:
    case primkind::kArc:
    case primkind::kSector:
    case primkind::kBackgroundMode:
    case primkind::kWallBody:
    case primkind::kElevationSymbol:
    case primkind::kAngleDimension:
    case primkind::kTurnedRect:
    case primkind::kPicture:
    case primkind::kMetafile:
    case primkind::kRadiusDimension:
    case primkind::kEnhancedMetafile:
        return true;
    default:
        return IsMeasureKind(type);
    }
}

COLORREF BaseColour(const uint8_t base[3]) {
    return RGB(base[2], base[1], base[0]);
}

int ChannelSum(COLORREF c) {
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

COLORREF Brightened(COLORREF c, int percent) {
    COLOR_Brighten(&c, percent);
    return c;
}

double SlotAngle(const POINT2D& slot) {
    return DRAWPRIM_SlotDouble(slot);
}

// The descriptor of point cluster g when it lies within the points; an empty one otherwise.
INDEX CheckedCluster(const VLIST& points, int g) {
    const auto* d = g >= 0 && g < points.clusters.count
                        ? static_cast<const INDEX*>(points.clusters.UseItem(g))
                        : nullptr;
    if (!d || d->first < 0 || d->count <= 0 || int64_t(d->first) + d->count > points.items.count)
        return INDEX{0, 0};
    return *d;
}

// The slots of point cluster g, none when the list does not hold it.
POINT2D* SlotsOf(const VLIST& points, int g, int* n) {
    *n = 0;
    const INDEX d = CheckedCluster(points, g);
    if (d.count <= 0) return nullptr;
    auto* base = static_cast<POINT2D*>(points.items.UseItems());
    if (!base) return nullptr;
    *n = d.count;
    return base + d.first;
}

// A dimension primitive's slots drawn (or, while a drawing collects its figures, laid out):
// origin, length and offset, angle, text size and mode, then {n, n partial lengths} of a chain.
void DrawDimensionOfSlots(const SCENE2D& store, HDC dc, const POINT2D* s, int n) {
    if (n < 4) return;
    int32_t chain = 0;
    const int32_t* partial = nullptr;
    if (n > 4) {
        // {n, then n partial lengths} from slot 4; a chain longer than the slots is not read.
        const auto* run = reinterpret_cast<const uint8_t*>(s + 4);
        std::memcpy(&chain, run, sizeof chain);
        const int64_t room = int64_t(n - 4) * int64_t(sizeof(POINT2D)) - 4;
        if (chain < 0 || int64_t(chain) * 4 > room) return;
        partial = chain ? reinterpret_cast<const int32_t*>(run + 4) : nullptr;
    }
    uint16_t mode;
    std::memcpy(&mode, reinterpret_cast<const uint8_t*>(s + 3) + 4, sizeof mode);
    orvex::DrawDimension(&store, dc, s[0].x, s[0].y, s[1].x, s[1].y, SlotAngle(s[2]), partial,
                         chain, s[3].x, mode);
}

// A text of the slots from slot `from` on, cut at the end of the slots when its NUL is missing.
std::string SlotText(const POINT2D* slots, int n, int from) {
    if (!slots || from >= n) return std::string();
    const char* text = reinterpret_cast<const char*>(slots + from);
    const size_t room = size_t(n - from) * sizeof(POINT2D);
    return std::string(text, strnlen(text, room));
}

// The pen and brush that the drawing keeps selected, replaced only when the wanted record
// differs from the current one as a whole.
class Tools {
  public:
    explicit Tools(HDC dc) : dc_(dc) {}
    ~Tools() { Release(); }
    Tools(const Tools&) = delete;
    Tools& operator=(const Tools&) = delete;

    void Pen(const LOGPEN& want) {
        if (pen_ && std::memcmp(&want, &penRecord_, sizeof want) == 0) return;
        HPEN h = CreatePenIndirect(&want);
        if (!h) return;
        SelectObject(dc_, h);
        if (pen_) DeleteObject(pen_);
        pen_ = h;
        penRecord_ = want;
    }
    void Brush(const LOGBRUSH& want) {
        if (brush_ && std::memcmp(&want, &brushRecord_, sizeof want) == 0) return;
        HBRUSH h = CreateBrushIndirect(&want);
        if (!h) return;
        SelectObject(dc_, h);
        if (brush_) DeleteObject(brush_);
        brush_ = h;
        brushRecord_ = want;
    }
    // Both selected again after something else was selected in between.
    void Reselect() const {
        if (pen_) SelectObject(dc_, pen_);
        if (brush_) SelectObject(dc_, brush_);
    }
    HPEN PenHandle() const { return pen_; }
    HBRUSH BrushHandle() const { return brush_; }
    const LOGPEN& PenRecord() const { return penRecord_; }
    // After the DC was restored: the objects are no longer selected anywhere.
    void Release() {
        if (pen_) DeleteObject(pen_);
        if (brush_) DeleteObject(brush_);
        pen_ = 0;
        brush_ = 0;
    }

  private:
    HDC dc_;
    HPEN pen_ = 0;
    HBRUSH brush_ = 0;
    LOGPEN penRecord_{};
    LOGBRUSH brushRecord_{};
};

LOGPEN PenRecord(int style, int width, COLORREF colour) {
    LOGPEN p{};
    p.lopnStyle = UINT(style);
    p.lopnWidth.x = width;
    p.lopnColor = colour;
    return p;
}

LOGBRUSH BrushRecord(const SBRUSH& b) {
    LOGBRUSH r{};
    // A stored style that is none of solid, hollow and hatched names no bitmap of ours: it
    // paints solid.
    r.lbStyle = b.style <= BS_HATCHED ? b.style : BS_SOLID;
    r.lbColor = b.color;
    r.lbHatch = r.lbStyle == BS_HATCHED ? b.hatch : 0;
    return r;
}

} // namespace

// ---------------------------------------------------------------------------------------
// One drawing of a store

namespace orvex {
namespace {

class EntryDrawing {
  public:
    EntryDrawing(SCENE2D* store, HDC dc, HDC second, const RECT2D* clip, const COLORREF* background,
                 int minPenWidth, const SBRUSH* defaultBrush, uint32_t flags, int shadowPercent,
                 int outlineDarken, TexQuadAbortProc callback)
        : s_(*store), dc_(dc), second_(second), clip_(clip), background_(background),
          minPen_(minPenWidth), defaultBrush_(defaultBrush), shadowPercent_(shadowPercent),
          outlineDarken_(outlineDarken), tools_(dc) {
        if (flags & kDrawIdImage) flags = 0x4000017;
        if (!(flags & kDrawProgress)) callback = nullptr;
        if (flags & kDrawNoPictures) flags &= ~kDrawTextured;
        flags_ = flags;
        callback_ = callback;
        raster_ = GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
        if (!(s_.flags & kStorePlan))
            observer_ = (s_.flags & kStoreParallel) ? &s_.elevation : &s_.perspective;
    }

    int Run(int entry);
    int Drawn() const { return drawn_; }

  private:
    struct EntryContext {
        int rank = 0;
        ENTRYSTATE state{};
        const ENTRY3DPART* part = nullptr;
        double f1 = 1.0, f2 = 0.0;
        COLORREF faceColour = 0;
        bool objectLooked = false;
        OBJECT* object = nullptr;
        const POINT2D* outline = nullptr; // the first layer-0 primitive's points
        int outlineCount = 0;
        // In flat decor mode the decor (layer 1) is in the units of the part's first decor
        // frame: its origin and the unit steps along its two sides, in space.
        bool flatFrame = false;
        double origin[3] = {0, 0, 0}, alongX[3] = {0, 0, 0}, alongY[3] = {0, 0, 0};
    };
    struct PrimitiveContext {
        int layer = 0;
        const DRAWPRIM* cluster = nullptr;
        int count = 0;
        int first = 0; // index of the cluster's first primitive in the whole layer
        int k = 0;
        POINT2D* slots = nullptr;
        int n = 0;
        SBRUSH brush{};
        LOGPEN pen{};
        int transparent = 0;
        int ready = 0;
        bool clipToFace = false;
        std::vector<POINT2D> mapped; // flat decor points laid on their face and projected
    };

    void DrawEntry(int rank);
    // A dimension primitive's slots drawn (or laid out, while the figures are collected).
    void DrawDimensionSlots(int rank, const POINT2D* slots, int n);
    // The figures of an entry's dimensions, laid out into the drawing's figures.
    void CollectDimensionFigures(int rank);
    // Flat decor drawn with the faces of a view is laid on them; drawn alone (into a part's
    // decor bitmap) it stays in the units of its face.
    bool FlatDecorLaidOnFaces() const {
        return (s_.flags & kStoreFlatDecor) && observer_ && firstLayer_ == 0;
    }
    // The frame that lays a part's flat decor on its face; false when it has none.
    bool FlatDecorFrame(EntryContext& e) const;
    // The primitive's flat decor points laid on the face and projected into c.mapped; false
    // when the primitive is not drawn that way (only its polygons and polylines are).
    bool MapFlatDecor(const EntryContext& e, PrimitiveContext& c) const;
    void DrawShadows(EntryContext& e);
    void DrawPrimitive(EntryContext& e, PrimitiveContext& c);
    // One pass of a primitive with the given fill brush (0: the wanted brush).
    void Pass(EntryContext& e, PrimitiveContext& c, HBRUSH fill);
    void DrawKind(EntryContext& e, PrimitiveContext& c, HBRUSH fill);
    void DrawPolygon(EntryContext& e, PrimitiveContext& c, HBRUSH fill);
    void DrawPicture(EntryContext& e, PrimitiveContext& c);
    // The polygon and the holes that follow it joined into one table (GlobalFree it), or
    // null with no holes after it; *failed when the table could not be had.
    POINT2D* JoinHoles(const PrimitiveContext& c, int* count, bool* failed) const;
    // Slots 0-2 of a dimension primitive of the 3D store from its 3D points, relative to the
    // eye in the observer's axes; false when it holds fewer than three.
    bool DimensionPointsFromSpace(const PrimitiveContext& c, std::vector<POINT2D>* slots) const;
    OBJECT* EntryObject(EntryContext& e) {
        if (!e.objectLooked) {
            e.object = orvex::UseEntryObject(&s_, e.rank);
            e.objectLooked = true;
        }
        return e.object;
    }
    const VLIST& Primitives(int layer) const { return layer == 0 ? s_.layer0 : s_.layer1; }
    const VLIST& Points(int layer) const { return layer == 0 ? s_.points0 : s_.points1; }
    void AfterPass() {
        if (callback_ && callback_()) cancelled_ = true;
    }

    SCENE2D& s_;
    HDC dc_;
    HDC second_;
    const RECT2D* clip_;
    const COLORREF* background_;
    int minPen_;
    const SBRUSH* defaultBrush_;
    int shadowPercent_;
    int outlineDarken_;
    uint32_t flags_ = 0;
    TexQuadAbortProc callback_ = nullptr;
    bool raster_ = false;
    OBSERVER* observer_ = nullptr;
    Tools tools_;
    HBRUSH pattern_ = 0;
    RECT clipBox_{};
    int mm_ = 1;
    int firstLayer_ = 0, lastLayer_ = 0;
    double light_[3] = {0, 0, 0};
    TEXTUREWORK work_;
    int shift_ = 0; // brightness shift of the current primitive's texture
    bool cancelled_ = false;
    int drawn_ = 0;
};

int EntryDrawing::Run(int entry) {
    const int saved = SaveDC(dc_);
    GetClipBox(dc_, &clipBox_);
    mm_ = DC1(dc_);
    if (background_ && clip_) {
        COLORREF colour = *background_;
        if (flags_ & kDrawGrey) COLOR_ToGreyTint(&colour, 255, 0, flags_);
        RECT rc;
        clip_->ToRect(&rc);
        DC_FillRectWithColor(dc_, &rc, colour);
    }

    HBITMAP shadowBitmap = HBITMAP(BML1("shadow"));
    pattern_ = shadowBitmap ? CreatePatternBrush(shadowBitmap) : 0;
    tools_.Pen(PenRecord(PS_NULL, 0, kBlack));
    tools_.Brush(BrushRecord(SBRUSH{uint16_t(BS_HOLLOW), kBlack, 0}));

    firstLayer_ = (flags_ & kDrawLayer0) ? 0 : 1;
    if ((flags_ & kDrawShadows) && (flags_ & kDrawColour) && s_.layer2.items.count > 0)
        lastLayer_ = 2;
    else
        lastLayer_ = (flags_ & kDrawLayer1) ? 1 : 0;
    if (observer_) {
        double h = s_.light.horizontal, v = s_.light.vertical;
        if (s_.flags & kStoreParallel) {
            // In an elevation the light comes from aside and a little above the view.
            h = s_.elevation.h + 1.1780972450961724;
            v = s_.elevation.v - 0.2617993877991494;
        }
        light_[0] = std::cos(h) * std::cos(v);
        light_[1] = std::sin(h) * std::cos(v);
        light_[2] = std::sin(v);
    }

    const int entries = s_.GetEntryNb();
    const bool byOrder = (flags_ & kDrawByOrder) != 0;
    // A whole drawing first lays out the figures of its dimensions, so that the extension
    // lines of each chain stop short of the figures of the others.
    drawing::DimensionFigures figures;
    drawing::DimensionFiguresScope figuresScope(entry < 0 ? &figures
                                                          : drawing::CurrentDimensionFigures());
    if (entry < 0) {
        figures.collecting = true;
        for (int rank = 0; rank < entries; ++rank)
            CollectDimensionFigures(rank);
        figures.collecting = false;
    }
    if (entry >= 0) {
        // The entry asked for is drawn itself; the draw order only orders a whole drawing.
        if (entry < entries) DrawEntry(entry);
    } else {
        const int end = byOrder ? int(s_.drawOrder.count) : entries;
        for (int i = 0; i < end && !cancelled_; ++i) {
            int rank = i;
            if (byOrder) {
                const auto* r = static_cast<const int32_t*>(s_.drawOrder.UseItem(i));
                if (!r) continue;
                rank = *r;
            }
            if (rank >= 0 && rank < entries) DrawEntry(rank);
        }
    }

    RestoreDC(dc_, saved);
    tools_.Release();
    if (pattern_) DeleteObject(pattern_);
    if (shadowBitmap) DeleteObject(shadowBitmap);
    TEXTURE_FreeCache(&work_.cache);
    return cancelled_ ? 1 : 0;
}

void EntryDrawing::DrawEntry(int rank) {
    EntryContext e;
    e.rank = rank;
    const auto* st = static_cast<const ENTRYSTATE*>(s_.states.UseItem(rank));
    if (!st) return;
    e.state = *st;
    if ((e.state.bits & kEntryNotDrawn) && !(flags_ & kDrawRaw)) return;
    if ((e.state.bits & kEntryHiddenByUser) && (flags_ & kDrawSkipUserHidden)) return;
    if (rank < s_.parts.items.count)
        e.part = static_cast<const ENTRY3DPART*>(s_.parts.items.UseItem(rank));

    if (observer_ && (flags_ & kDrawShading) && e.part) {
        const POINT3DD n = e.part->normal;
        double I = n.x * light_[0] + n.y * light_[1] + n.z * light_[2];
        // The back of a two-sided face is lit as seen from the front.
        if (I < 0) I = (e.part->flags & kPartDoubleBack) ? -I : 0.0;
        const double p1 = s_.light.value1, p2 = s_.light.value2;
        e.f1 = (p1 + p2 * I) / 100.0;
        e.f2 = 4.0 * I * I * p1 * p2 / 100.0;
    }
    int last = lastLayer_;
    if (e.part && (e.part->flags & kPartOpenedAfterSort) && !(flags_ & kDrawLayer1)) last = 1;
    if (last >= 1 && FlatDecorLaidOnFaces()) e.flatFrame = FlatDecorFrame(e);

    INDEX d0{0, 0};
    const auto* first0 = rank < s_.layer0.clusters.count
                             ? static_cast<const DRAWPRIM*>(s_.layer0.UseCluster(&d0, rank))
                             : nullptr;
    if (first0 && d0.count > 0) {
        e.faceColour = first0->brush.color;
        e.outline = SlotsOf(s_.points0, d0.first, &e.outlineCount);
    }

    for (int layer = firstLayer_; layer <= last && !cancelled_; ++layer) {
        if (layer == 2) {
            DrawShadows(e);
            continue;
        }
        const VLIST& prims = Primitives(layer);
        if (rank >= prims.clusters.count) continue;
        INDEX d{0, 0};
        const auto* cluster = static_cast<const DRAWPRIM*>(prims.UseCluster(&d, rank));
        if (!cluster || d.count <= 0) continue;
        for (int k = 0; k < d.count && !cancelled_; ++k) {
            PrimitiveContext c;
            c.layer = layer;
            c.cluster = cluster;
            c.count = d.count;
            c.first = d.first;
            c.k = k;
            DrawPrimitive(e, c);
        }
    }
}

void EntryDrawing::DrawDimensionSlots(int rank, const POINT2D* s, int n) {
    if (drawing::DimensionFigures* figures = drawing::CurrentDimensionFigures())
        figures->owner = rank;
    DrawDimensionOfSlots(s_, dc_, s, n);
}

void EntryDrawing::CollectDimensionFigures(int rank) {
    const auto* st = static_cast<const ENTRYSTATE*>(s_.states.UseItem(rank));
    if (!st) return;
    if ((st->bits & kEntryNotDrawn) && !(flags_ & kDrawRaw)) return;
    if ((st->bits & kEntryHiddenByUser) && (flags_ & kDrawSkipUserHidden)) return;
    for (int layer = firstLayer_; layer <= std::min(lastLayer_, 1); ++layer) {
        const VLIST& prims = Primitives(layer);
        if (rank >= prims.clusters.count) continue;
        INDEX d{0, 0};
        const auto* cluster = static_cast<const DRAWPRIM*>(prims.UseCluster(&d, rank));
        for (int k = 0; cluster && k < d.count; ++k) {
            if (cluster[k].type != primkind::kDimension) continue;
            int n = 0;
            const POINT2D* slots = SlotsOf(Points(layer), d.first + k, &n);
            if (slots && (!clip_ || PointsMeetClip(slots, n, clip_))) DrawDimensionSlots(rank, slots, n);
        }
    }
}

void EntryDrawing::DrawShadows(EntryContext& e) {
    if (e.rank >= s_.layer2.clusters.count) return;
    INDEX d{0, 0};
    const auto* shadows = static_cast<const DRAWPRIM*>(s_.layer2.UseCluster(&d, e.rank));
    if (!shadows || d.count <= 0) return;
    // Only the point slots that the layer's point list holds are read.
    std::vector<INDEX> clusters(size_t(d.count));
    for (int i = 0; i < d.count; ++i)
        clusters[size_t(i)] = CheckedCluster(s_.points2, d.first + i);
    const auto* points = static_cast<const POINT2D*>(s_.points2.items.UseItems());
    static const POINT2D kNone{0, 0};
    if (orvex::DrawEntryShadows(&s_, dc_, clip_, flags_, shadows, d.count, clusters.data(),
                                points ? points : &kNone, e.faceColour, pattern_, shadowPercent_))
        drawn_ = 1;
    tools_.Reselect();
}

bool EntryDrawing::FlatDecorFrame(EntryContext& e) const {
    if (!observer_ || e.rank >= s_.layer0.clusters.count) return false;
    INDEX d{0, 0};
    const auto* prims = static_cast<const DRAWPRIM*>(s_.layer0.UseCluster(&d, e.rank));
    for (int k = 1; prims && k < d.count; ++k) {
        if (prims[k].type != primkind::kDecor && prims[k].type != primkind::kDecorFrame) continue;
        const int g = d.first + k;
        int32_t n = 0;
        const auto* f = g < s_.points3D0.clusters.count
                            ? static_cast<const POINT3D*>(s_.points3D0.UseCluster(g, &n))
                            : nullptr;
        if (!f || n < 3) return false;
        POINT3D frame[3];
        std::memcpy(frame, f, sizeof frame);
        const double o[3] = {double(frame[0].x), double(frame[0].y), double(frame[0].z)};
        double sides[2][3];
        for (int a = 0; a < 2; ++a) {
            const POINT3D& q = frame[a + 1];
            const double v[3] = {double(q.x) - o[0], double(q.y) - o[1], double(q.z) - o[2]};
            const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (!(l > 0)) return false;
            for (int i = 0; i < 3; ++i)
                sides[a][i] = v[i] / l;
        }
        for (int i = 0; i < 3; ++i) {
            e.origin[i] = o[i];
            e.alongX[i] = sides[0][i];
            e.alongY[i] = sides[1][i];
        }
        return true;
    }
    return false;
}

bool EntryDrawing::MapFlatDecor(const EntryContext& e, PrimitiveContext& c) const {
    const uint8_t type = c.cluster[c.k].type;
    if (!e.flatFrame || (type != primkind::kPolygon && type != primkind::kPolyline) || !c.slots ||
        c.n <= 0)
        return false;
    std::vector<POINT3D> space(size_t(c.n));
    for (int i = 0; i < c.n; ++i) {
        const double u = c.slots[i].x, v = c.slots[i].y;
        double p[3];
        for (int a = 0; a < 3; ++a)
            p[a] = e.origin[a] + u * e.alongX[a] + v * e.alongY[a];
        space[size_t(i)] = POINT3D{int32_t(std::lround(p[0])), int32_t(std::lround(p[1])),
                                   int32_t(std::lround(p[2])), 0};
    }
    // Cut by the camera's clipping planes as the faces are before they are projected: a
    // point at or behind the eye has no place in the picture, and projected as it was, the
    // decor of a unit beside the camera became wedges out to the picture's edges.
    OBSERVER& camera = *observer_;
    camera.UpdateTrigAndClipPlanes();
    camera.RotatePoints3D(c.n, space.data(), space.data(), nullptr, nullptr);
    const int planeCount = camera.clipCount < 0 ? 0 : std::min(int(camera.clipCount), 6);
    PLANENORMAL planes[6];
    POINT3D planePoints[6];
    for (int j = 0; j < planeCount; ++j) {
        planes[j] = PLANENORMAL{camera.clipNormals[j].x, camera.clipNormals[j].y,
                                camera.clipNormals[j].z};
        planePoints[j] = camera.clipPoints[j];
    }
    // The side planes moved out to either eye, as the faces' projection moves them.
    if (!(camera.flags & kObserverElevation) && planeCount >= 2) {
        const int64_t half = std::abs(int64_t(camera.eyeStep) / 2);
        planePoints[0].x = geom::Clamp32(int64_t(planePoints[0].x) - half);
        planePoints[1].x = geom::Clamp32(int64_t(planePoints[1].x) + half);
    }
    const POINT3D* kept = space.data();
    int n = c.n;
    LIST clipped;
    clipped.Create(25, int(sizeof(POINT3D)));
    if (planeCount > 0 && !(camera.flags & kObserverNoClipping)) {
        const int r =
            POINT3D::Polygon_ClipByPlanes(space.data(), n, type == primkind::kPolyline ? 0 : 1,
                                          planePoints, planes, planeCount, &clipped);
        if (r == 2 || (r == 1 && clipped.count <= 0)) {
            clipped.Destroy();
            return false;
        }
        if (r == 1) {
            kept = static_cast<const POINT3D*>(clipped.UseItems());
            n = clipped.count;
        }
    }
    int32_t eyeX = 0, eyeY = 0, eyeZ = 0, camX = 0, camY = 0, camZ = 0, distance = 0, half = 0,
            parallel = 0;
    OBSERVER::GetProjectionParams(&camera, &eyeX, &eyeY, &eyeZ, &camX, &camY, &camZ, &distance,
                                  &half, &parallel);
    const int mode = (camera.flags & kObserverElevation) ? 0 : (parallel ? 1 : 2);
    c.mapped.assign(size_t(n), POINT2D{0, 0});
    POINT3D::Tab_ProjectToView2D(kept, n, c.mapped.data(), mode, camX, camY, camZ, distance, half);
    clipped.Destroy();
    c.slots = c.mapped.data();
    c.n = n;
    return true;
}

POINT2D* EntryDrawing::JoinHoles(const PrimitiveContext& c, int* count, bool* failed) const {
    *count = 0;
    *failed = false;
    // Flat decor laid on its face is drawn without its holes: theirs are face units.
    if (!c.mapped.empty()) return nullptr;
    int holes = 0;
    while (c.k + 1 + holes < c.count && c.cluster[c.k + 1 + holes].type == primkind::kHole)
        ++holes;
    if (!holes) return nullptr;
    const VLIST& points = Points(c.layer);
    std::vector<INDEX> clusters(size_t(holes) + 1);
    for (int r = 0; r <= holes; ++r)
        clusters[size_t(r)] = CheckedCluster(points, c.first + c.k + r);
    const auto* base = static_cast<const POINT2D*>(points.items.UseItems());
    POINT2D* joined =
        base ? DRAWPRIM::Tab_JoinHoles(c.cluster + c.k, holes + 1, clusters.data(), base, count)
             : nullptr;
    if (!joined) *failed = true;
    return joined;
}

bool EntryDrawing::DimensionPointsFromSpace(const PrimitiveContext& c,
                                            std::vector<POINT2D>* slots) const {
    int32_t n = 0;
    const int g = c.first + c.k;
    const auto* space = g < s_.points3D0.clusters.count
                            ? static_cast<const POINT3D*>(s_.points3D0.UseCluster(g, &n))
                            : nullptr;
    if (!space || n < 3) return false;
    POINT3D turned[3];
    std::memcpy(turned, space, sizeof turned);
    observer_->RotatePoints3D(3, space, turned, nullptr, nullptr);
    int32_t ex, ey, ez, cx, cy, cz, distance, half, parallel;
    OBSERVER::GetProjectionParams(observer_, &ex, &ey, &ez, &cx, &cy, &cz, &distance, &half,
                                  &parallel);
    slots->assign(c.slots, c.slots + c.n);
    for (int i = 0; i < 3; ++i)
        (*slots)[size_t(i)] =
            POINT2D{int32_t(int64_t(turned[i].x) - cx), int32_t(int64_t(turned[i].z) - cz)};
    return true;
}

void EntryDrawing::DrawPrimitive(EntryContext& e, PrimitiveContext& c) {
    const DRAWPRIM& src = c.cluster[c.k];
    const uint8_t type = src.type;
    const uint8_t cls = src.colourClass;

    // Filters.
    if (!IsDrawnKind(type)) return;
    if (!(flags_ & kDrawAnnotations) && ((cls >= 35 && cls <= 42) || type == primkind::kFootprint))
        return;
    if (!(flags_ & kDrawMeasureKinds) && IsMeasureKind(type)) return;
    if (type == primkind::kPicture && (flags_ & kDrawNoPictures)) return;
    c.slots = SlotsOf(Points(c.layer), c.first + c.k, &c.n);
    // Flat decor is in the units of its face, not of the view: laid on the face, or not drawn.
    if (c.layer == 1 && FlatDecorLaidOnFaces() && !MapFlatDecor(e, c)) return;
    if (clip_ &&
        (type == primkind::kPolygon || type == primkind::kPolyline || IsMeasureKind(type)) &&
        !PointsMeetClip(c.slots, c.n, clip_))
        return;
    if (cls == 255 || cls == 254) return;
    c.transparent = IsTransparentBrush(src.brush) ? 1 : 0;

    // Texture and light, on a copy.
    DRAWPRIM p = src;
    const bool colour = (flags_ & kDrawColour) != 0;
    if (colour) {
        std::string file;
        const char* fileName = nullptr;
        const POINT2D* boxSize = nullptr;
        if (type == primkind::kPicture) {
            if (c.n >= 5) {
                file = SlotText(c.slots, c.n, 4);
                fileName = file.c_str();
            }
            if (c.n >= 2) boxSize = &c.slots[1];
        }
        const int flat = !(observer_ && c.layer == 0);
        c.ready = orvex::PrepareTexture(&s_, flags_, e.rank, flat, &work_, &p, &c.transparent,
                                        fileName, boxSize);
    }
    if (observer_ && (flags_ & kDrawShading)) p.ShadeColours(e.f1, e.f2);

    // Brush and pen.
    const bool shading = (flags_ & kDrawShading) != 0;
    const COLORREF primBrush =
        shading ? COLORREF(p.brush.color) : Brightened(BaseColour(p.brushBase), p.intensity);
    const COLORREF primPen =
        shading ? COLORREF(p.pen.color) : Brightened(BaseColour(p.penBase), p.intensity);
    SBRUSH brush;
    if (colour || p.brush.style != BS_SOLID) {
        brush = p.brush;
        brush.color = primBrush;
    } else if (defaultBrush_) {
        brush = *defaultBrush_;
    } else {
        brush = SBRUSH{uint16_t(BS_SOLID), kWhite, 0};
    }
    const bool smooth = e.part && (e.part->flags & kPartSmooth);
    SPEN pen;
    const bool ownPen = type == primkind::kTextBox ||
                        (p.brush.style == BS_HOLLOW && !(flags_ & kDrawKeepOutlines)) ||
                        ((p.pen.style != PS_NULL || c.transparent) &&
                         (!e.part || (colour && !(c.layer == 0 && smooth))));
    if (ownPen) {
        pen = p.pen;
        pen.color = primPen;
        if (type <= primkind::kHole) COLOR_Darken(&pen.color, outlineDarken_);
    } else {
        pen = SPEN{uint16_t((colour && (c.transparent || smooth)) ? PS_NULL : PS_SOLID), 0, 0,
                   primBrush};
    }
    const int shift =
        int(double((ChannelSum(primBrush) - ChannelSum(BaseColour(p.brushBase))) / 3) * 0.78125);

    // The entry's own adjustments.
    if (!colour && ChannelSum(pen.color) > 576) pen.color = 0x808080;
    if (e.state.patterns) {
        if (colour) brush.SetFromPatternCode(e.state.patterns & 0x0F);
        if (flags_ & kDrawLineCodes) pen.SetFromLineCode(e.state.patterns >> 4);
    }
    int64_t width = std::max<int64_t>(pen.width, minPen_);
    if (width > 0) width = std::min<int64_t>(int64_t(mm_) * width / 100, INT32_MAX);
    if (!(flags_ & kDrawRaw) && (e.state.grey || e.state.light)) {
        COLORREF b = brush.color, q = pen.color;
        COLOR_DesaturateLighten(&b, e.state.grey, e.state.light);
        COLOR_DesaturateLighten(&q, e.state.grey, e.state.light);
        brush.color = b;
        pen.color = q;
    }
    if (flags_ & kDrawGrey) {
        COLORREF b = brush.color;
        COLOR_ToGreyTint(&b, 255, 0, flags_);
        brush.color = b;
    }
    if (flags_ & kDrawPenBlack) pen.color = kBlack;
    if (flags_ & kDrawPenGrey) {
        COLORREF q = pen.color;
        COLOR_ToGreyTint(&q, 255, 1, flags_);
        pen.color = q;
    }
    if (e.state.bits & kEntryHiddenByUser) {
        brush.style = BS_HOLLOW;
        pen.style = PS_DOT;
    }
    if (!(flags_ & kDrawKeepOutlines) && (p.flags & kPrimNoOutline) && brush.style != BS_HOLLOW)
        pen.style = PS_NULL;

    // The selection image and the material channel images.
    if (flags_ & kDrawSpecialImages) {
        OBJECT* object = EntryObject(e);
        if (!object) return; // a bad entry: no object, no id, no material
        if (flags_ & kDrawIdImage) {
            if (object->state & kObjectNotInIdImage) return;
            const COLORREF id = COLORREF(object->id);
            brush = SBRUSH{uint16_t(BS_SOLID), id, 0};
            pen = SPEN{uint16_t(PS_SOLID), 0, 0, id};
            width = 0;
            // Every pixel of an object must read back as its id: no stipple.
            c.transparent = 0;
        } else {
            MATERIALEX m;
            if (orvex::GetEntryPrimitiveMaterial(&s_, e.rank, c.k, c.layer, &m)) {
                if (c.transparent && (flags_ & kDrawRaw)) {
                    if (m.fill == 1.0f) return;
                    c.transparent = 0;
                }
                if (flags_ & kDrawChannels) {
                    if (type != primkind::kPolygon) return;
                    const float q = (flags_ & kDrawChannel50)   ? m.fill
                                    : (flags_ & kDrawChannel46) ? m.coef46
                                                                : m.coef26;
                    const int level = std::clamp(int(q * 255.0f), 0, 255);
                    pen = SPEN{uint16_t(PS_NULL), 0, 0, kBlack};
                    width = 0;
                    brush = SBRUSH{uint16_t(BS_SOLID), RGB(level, level, level), 0};
                    c.transparent = 0;
                }
            }
        }
    }
    c.brush = brush;
    c.pen = PenRecord(pen.style, int(width), pen.color);
    c.clipToFace = c.layer == 1 && e.part && (e.part->flags & kPartDecorFirst) &&
                   !(flags_ & kDrawRaw) && e.outline;
    shift_ = shift;

    // A texture lays the face itself, transparency included.
    if (c.ready && colour && type == primkind::kPolygon) c.transparent = 0;

    if (c.transparent && raster_) {
        // A stipple of the colour over what lies below: the pattern's dots cleared, then
        // painted.
        SetROP2(dc_, R2_MASKPEN);
        SetBkColor(dc_, kWhite);
        SetTextColor(dc_, kBlack);
        Pass(e, c, pattern_);
        AfterPass();
        if (!cancelled_) {
            SetROP2(dc_, R2_MERGEPEN);
            SetBkColor(dc_, 0);
            SetTextColor(dc_, brush.color);
            Pass(e, c, pattern_);
            AfterPass();
        }
        SetROP2(dc_, R2_COPYPEN);
        SetBkColor(dc_, kWhite);
        SetTextColor(dc_, kBlack);
        tools_.Reselect();
    } else if (c.transparent) {
        // Elsewhere only transparent polygons, through the three-pass fill.
        if (type != primkind::kPolygon || c.n < 3) return;
        tools_.Pen(c.pen);
        tools_.Brush(BrushRecord(c.brush));
        if (c.clipToFace) DC_ClipToPolygon(dc_, e.outline, e.outlineCount);
        drawn_ = 1;
        int joinedCount = 0;
        bool failed = false;
        POINT2D* joined = JoinHoles(c, &joinedCount, &failed);
        if (!failed)
            DC_FillPolygonTransparent(dc_, joined ? joined : c.slots, joined ? joinedCount : c.n,
                                      pattern_);
        if (joined) GlobalFree(GlobalHandle(joined));
        if (c.clipToFace) DC_ClipToRect(dc_, &clipBox_);
        AfterPass();
    } else {
        Pass(e, c, 0);
        AfterPass();
    }
}

void EntryDrawing::Pass(EntryContext& e, PrimitiveContext& c, HBRUSH fill) {
    tools_.Pen(c.pen);
    tools_.Brush(BrushRecord(c.brush));
    if (fill) SelectObject(dc_, fill);
    if (c.clipToFace) DC_ClipToPolygon(dc_, e.outline, e.outlineCount);
    drawn_ = 1;
    DrawKind(e, c, fill ? fill : tools_.BrushHandle());
    if (c.clipToFace) DC_ClipToRect(dc_, &clipBox_);
}

void EntryDrawing::DrawPolygon(EntryContext& e, PrimitiveContext& c, HBRUSH fill) {
    if (c.n <= 0) return;
    int joinedCount = 0;
    bool failed = false;
    POINT2D* joined = JoinHoles(c, &joinedCount, &failed);
    // Without the joined table the holes could not stay empty: the polygon is left out.
    if (failed) return;
    const POINT2D* face = joined ? joined : c.slots;
    const int faceCount = joined ? joinedCount : c.n;

    bool done = false;
    if (c.ready && (flags_ & kDrawColour)) {
        const TEXTUREDESC& desc = work_.cache.desc;
        int brightness;
        if (desc.tint)
            brightness = 0;
        else if (desc.flags & 0x20)
            brightness = shift_;
        else
            brightness = int(double((ChannelSum(c.brush.color) - 384) / 3) * 0.78125);
        int cancel = 0;
        done = orvex::DrawTexturedFace(&s_, e.rank, c.k, dc_, &work_, work_.fromCatalog, observer_,
                                       face, faceCount, brightness, c.brush.color, flags_,
                                       c.transparent, 0, callback_, &cancel) != 0;
        if (cancel) cancelled_ = true;
        if (done) {
            if (c.clipToFace) DC_ClipToPolygon(dc_, e.outline, e.outlineCount);
            if (desc.tint) {
                SelectObject(dc_, GetStockObject(NULL_BRUSH));
                POINT2D::Tab_Draw(c.slots, c.n, 0, dc_);
                SelectObject(dc_, fill);
            } else {
                const int m = ChannelSum(e.faceColour) / 3;
                e.faceColour = RGB(m, m, m);
            }
        }
        tools_.Reselect();
        if (fill != tools_.BrushHandle()) SelectObject(dc_, fill);
    }
    if (!done && !cancelled_) {
        if (joined) {
            // One alternate fill leaves the holes empty; the polygon's own ring is outlined
            // after it, the holes as primitives of their own.
            SelectObject(dc_, GetStockObject(NULL_PEN));
            POINT2D::Tab_DrawRings(joined, joinedCount, 0, dc_);
            SelectObject(dc_, tools_.PenHandle());
            SelectObject(dc_, GetStockObject(NULL_BRUSH));
            POINT2D::Tab_Draw(c.slots, c.n, 0, dc_);
            SelectObject(dc_, fill);
        } else {
            POINT2D::Tab_DrawRings(c.slots, c.n, 0, dc_);
        }
    }
    if (raster_ && second_ && c.layer == 0) {
        HPEN outline = CreatePenIndirect(&c.pen);
        HGDIOBJ oldPen = SelectObject(second_, outline);
        HGDIOBJ oldBrush = SelectObject(second_, GetStockObject(NULL_BRUSH));
        POINT2D::Tab_Draw(c.slots, c.n, 0, second_);
        if (oldBrush) SelectObject(second_, oldBrush);
        if (oldPen) SelectObject(second_, oldPen);
        if (outline) DeleteObject(outline);
    }
    if (joined) GlobalFree(GlobalHandle(joined));
}

void EntryDrawing::DrawPicture(EntryContext& e, PrimitiveContext& c) {
    const POINT2D* outline = nullptr;
    int count = 0;
    if (!observer_) outline = c.cluster[c.k].UsePointList(c.slots, c.n, &count);
    if (!outline || count <= 0) {
        outline = e.outline;
        count = e.outlineCount;
    }
    if (!outline || count <= 0 || !PointsMeetClip(outline, count, clip_)) return;
    if (!c.ready || !work_.cache.dib) return;
    bool changed = false;
    if (!(flags_ & kDrawRaw)) {
        if (e.state.grey || e.state.light) {
            DS2(work_.cache.dib, e.state.grey, e.state.light);
            changed = true;
        }
        if (flags_ & kDrawGrey) {
            DS1(work_.cache.dib, 255, int(flags_));
            changed = true;
        }
    }
    int cancel = 0;
    if (!observer_) {
        orvex::DrawTexturedFace(&s_, e.rank, c.k, dc_, &work_, work_.fromCatalog, nullptr, outline,
                                count, 0, c.brush.color, flags_, c.transparent, 0, callback_,
                                &cancel);
    } else if (c.layer == 1) {
        if ((flags_ & kDrawRaw) && c.n >= 3)
            DIB_DrawInBox(work_.cache.dib, dc_, c.slots[0].x, c.slots[0].y, c.slots[1].x,
                          c.slots[1].y, SlotAngle(c.slots[2]), flags_, callback_, &cancel);
        else if (!(flags_ & kDrawRaw))
            orvex::DrawTexturedFace(&s_, e.rank, c.k, dc_, &work_, work_.fromCatalog, observer_,
                                    outline, count, 0, c.brush.color, flags_, c.transparent, 0,
                                    callback_, &cancel);
    }
    if (cancel) cancelled_ = true;
    // The picture changed by the entry's percentages loads again for the next one.
    if (changed) TEXTURE_FreeCache(&work_.cache);
    tools_.Reselect();
}

void EntryDrawing::DrawKind(EntryContext& e, PrimitiveContext& c, HBRUSH fill) {
    const POINT2D* s = c.slots;
    const int n = c.n;
    switch (c.cluster[c.k].type) {
    case primkind::kPolygon:
        DrawPolygon(e, c, fill);
        break;
    case primkind::kPolyline:
    case primkind::kDimensionSegment:
    case primkind::kHorizontalDimensionPoints:
    case primkind::kVerticalDimensionPoints:
        POINT2D::Tab_Draw(s, n, 1, dc_);
        break;
    case primkind::kHole:
        SelectObject(dc_, GetStockObject(NULL_BRUSH));
        POINT2D::Tab_Draw(s, n, 0, dc_);
        SelectObject(dc_, fill);
        break;
    case primkind::kTextBox:
        if (n > 4) {
            const std::string text = SlotText(s, n, 4);
            orvex::DrawTextBox(&s_, dc_, s[0].x, s[0].y, s[1].x, s[1].y, SlotAngle(s[2]), s[3].y,
                               text.c_str());
        }
        break;
    case primkind::kArrow:
        if (n > 3)
            orvex::DrawArrow(&s_, dc_, s[0].x, s[0].y, s[1].x, s[1].y, SlotAngle(s[2]), s[3].y);
        break;
    case primkind::kDimension:
        DrawDimensionSlots(e.rank, s, n);
        break;
    case primkind::kLabelBox:
        if ((flags_ & kDrawLabelBoxes) && n >= 3) {
            const POINT2D half{s[1].x / 2, s[1].y / 2};
            POINT2D centre;
            PT219(&half, 1, &centre, s[0].x, s[0].y, SlotAngle(s[2]));
            ST6(dc_, centre.x, centre.y, s[1].x, s[1].y, SlotAngle(s[2]), "99");
        }
        break;
    case primkind::kEllipse:
        if (n >= 3)
            orvex::DrawEllipse(&s_, dc_, s[0].x, s[0].y, s[1].x, s[1].y, SlotAngle(s[2]), 0.0, 0.0,
                               0);
        break;
    case primkind::kArc:
    case primkind::kSector:
        if (n >= 5)
            orvex::DrawEllipse(&s_, dc_, s[0].x, s[0].y, s[1].x, s[1].y, SlotAngle(s[2]),
                               SlotAngle(s[3]), SlotAngle(s[4]),
                               c.cluster[c.k].type == primkind::kArc ? 1 : 2);
        break;
    case primkind::kBackgroundMode:
        if (c.brush.style == BS_HOLLOW) {
            SetBkMode(dc_, TRANSPARENT);
        } else {
            SetBkColor(dc_, c.brush.color);
            SetBkMode(dc_, OPAQUE);
        }
        break;
    case primkind::kWallBody:
        if (n >= 5) orvex::DrawWallBody(&s_, dc_, s, n - 5);
        break;
    case primkind::kElevationSymbol:
        if (n > 3)
            orvex::DrawElevationSymbol(&s_, dc_, s[0].x, s[0].y, s[1].x, s[1].y, SlotAngle(s[2]),
                                       s[3].x);
        break;
    case primkind::kAngleDimension:
    case primkind::kRadiusDimension: {
        if (n < 5) break;
        std::vector<POINT2D> own;
        const POINT2D* slots = s;
        // Only layer-0 primitives of the 3D store keep 3D points.
        if (observer_ && c.layer == 0) {
            if (!DimensionPointsFromSpace(c, &own)) break;
            slots = own.data();
        }
        if (c.cluster[c.k].type == primkind::kAngleDimension)
            orvex::DrawAngleDimension(&s_, dc_, slots, slots[3].x, slots[3].y, slots[4].x);
        else
            orvex::DrawRadiusDimension(&s_, dc_, slots, slots[3].x, slots[3].y, slots[4].x);
        break;
    }
    case primkind::kTurnedRect:
        if (n >= 3) {
            const RECT2D box{0, 0, s[1].x, s[1].y};
            box.Draw(s[0].x, s[0].y, SlotAngle(s[2]), dc_);
        }
        break;
    case primkind::kPicture:
        DrawPicture(e, c);
        break;
    case primkind::kMetafile:
    case primkind::kEnhancedMetafile:
        if (n >= 5) {
            uint32_t handle;
            std::memcpy(&handle, &s[4], sizeof handle);
            if (!handle) break;
            if (c.cluster[c.k].type == primkind::kMetafile)
                METAFILE_PlayInRect(HMETAFILE(handle), s[0], &s[1].x, dc_);
            else
                ENHMETAFILE_PlayInRect(HENHMETAFILE(handle), s[0], &s[1].x, dc_);
            tools_.Reselect();
        }
        break;
    default:
        break;
    }
}

} // namespace
} // namespace orvex

namespace orvex {

int DrawEntries(SCENE2D* store, HDC dc, HDC second, const RECT2D* clip, const COLORREF* background,
                int minPenWidth, const void* /*unused*/, const SBRUSH* defaultBrush,
                uint32_t drawFlags, int shadowPercent, int outlineDarken, TexQuadAbortProc callback,
                int entry, int* drawn) {
    // Drawn off screen (an export, a print): the catalogue file the spool keeps open can go.
    if (!GetActiveWindow()) CATALOGSPOOL_CloseCurrentOne();
    if (drawn) *drawn = 0;
    if (!dc) return 0;
    orvex::EntryDrawing drawing(store, dc, second, clip, background, minPenWidth, defaultBrush,
                                drawFlags, shadowPercent, outlineDarken, callback);
    const int stopped = drawing.Run(entry);
    if (drawn) *drawn = drawing.Drawn();
    return stopped;
}

// ---------------------------------------------------------------------------------------
// Snap points

void DrawEntrySyncPoints(const SCENE2D* store, int entry, int mode, COLORREF colour, int size,
                         HDC dc) {
    LIST points{};
    points.Create(16, int(sizeof(SYNCPT)));
    store->GetEntrySyncPoints(entry, kSyncAllTypes, mode == 2 ? 2 : 0, nullptr, 0, &points);
    CURSOR cursor;
    std::memset(&cursor, 0, sizeof cursor);
    cursor.type = kCursorSquare;
    cursor.flags = 0;
    cursor.colour = colour;
    cursor.size = int16_t(size);
    cursor.SetForType();
    // Anchors first, then receivers in the mirrored square.
    const char kinds[2] = {char(mode == 2 ? 32 : 30), char(mode == 2 ? 31 : 10)};
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) cursor.flags |= kCursorMirrored;
        for (int i = 0; i < points.count; ++i) {
            SYNCPT p;
            std::memcpy(&p, points.UseItem(i), sizeof p);
            if (p.type != kinds[pass]) continue;
            cursor.Put(p.x, p.y, 0, p.angle);
            cursor.Draw2D(dc);
            if (mode == 0) break;
        }
    }
    points.Destroy();
}

} // namespace orvex

std::vector<std::array<POINT2D, 4>> SCENE2D_EntryDimensionFigures(const SCENE2D* store, int rank) {
    std::vector<std::array<POINT2D, 4>> out;
    if (!store || rank < 0) return out;
    orvex::drawing::DimensionFigures figures;
    figures.collecting = true;
    figures.owner = rank;
    orvex::drawing::DimensionFiguresScope scope(&figures);
    for (int layer = 0; layer <= 1; ++layer) {
        const VLIST& prims = layer == 0 ? store->layer0 : store->layer1;
        const VLIST& points = layer == 0 ? store->points0 : store->points1;
        if (rank >= prims.clusters.count) continue;
        INDEX d{0, 0};
        const auto* cluster = static_cast<const DRAWPRIM*>(prims.UseCluster(&d, rank));
        for (int k = 0; cluster && k < d.count; ++k) {
            if (cluster[k].type != primkind::kDimension) continue;
            int n = 0;
            const POINT2D* slots = SlotsOf(points, d.first + k, &n);
            if (slots) DrawDimensionOfSlots(*store, 0, slots, n);
        }
    }
    for (const orvex::drawing::DimensionFigureBox& b : figures.boxes)
        out.push_back({b.corners[0], b.corners[1], b.corners[2], b.corners[3]});
    return out;
}
