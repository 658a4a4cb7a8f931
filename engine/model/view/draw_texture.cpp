// Textured faces: the texture or picture a primitive shows (from a texture catalogue, from its
// object's own catalogue, or a picture file), laid on the face by its texture frame and
// rendered through the observer, or, in the plan, by an affine mapping of the frame.
#include "engine/model/view/draw_texture.h"

#include "engine/draw/dc.h"
#include "engine/base/dib.h"
#include "engine/base/list.h"
#include "engine/base/material.h"
#include "engine/base/number.h"
#include "engine/draw/texquad.h"
#include "engine/base/texture.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/dc.h"
#include "platform/user/window_dc.h"
#include "engine/model/view/draw_materials.h"
#include "engine/model/view/part_texture_frame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int16_t kPrimPictureFlag = 0x40;
constexpr int16_t kPrimTextured = 0x80;
constexpr int16_t kPrimQuarterTurn = 0x200; // second option byte, bit 0x2
constexpr uint32_t kObjOwnCatalogMaterials = 0x40;
constexpr int32_t kPartOwnTexCoords = 0x800000;
constexpr uint32_t kDrawQuarterTurns = 0x100; // the quarter turn applies without an observer
constexpr int32_t kMaxFaceArea = 640000;
constexpr int32_t kMaxSide = 32767;
constexpr int32_t kMaxTile = 1 << 30;
constexpr double kStraightAngle = 0.008726646259971648; // half a degree

// Objects of these kinds show their textures whole, without the per-object offset.
bool IsPictureKind(uint8_t kind) {
    return kind == OBJTYPE_PLAN || kind == OBJTYPE_TILE || kind == OBJTYPE_BMP;
}

int32_t Clamp(int64_t v, int64_t lo, int64_t hi) {
    return int32_t(std::min(hi, std::max(lo, v)));
}

bool Same(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

double Distance(const POINT3D& a, const POINT3D& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CatalogName(const OBJECT* o, char* out) {
    int n = 0;
    while (n < kObjectCatalogNameSize && o->catalog[n])
        ++n;
    std::memcpy(out, o->catalog, size_t(n));
    out[n] = 0;
}

int Sign(int v) {
    return v < 0 ? -1 : 1;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Names and sizes

int TEXTURE_GetPictureBaseName(const char* name, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!name) return 0;
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    const size_t len = std::strlen(base);
    // "." and ".." (or any run of dots) name a folder, never a picture.
    if (len == 0 || std::strspn(base, ".") == len || len >= size_t(size)) return 0;
    std::memcpy(out, base, len + 1);
    return 1;
}

double TEXQUAD_DeviceRatio(HDC dc) {
    if (!dc || GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY) return 1.0;
    HDC screen = GetDC(0);
    const int sx = GetDeviceCaps(screen, LOGPIXELSX), sy = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(0, screen);
    const int dx = GetDeviceCaps(dc, LOGPIXELSX), dy = GetDeviceCaps(dc, LOGPIXELSY);
    if (sx <= 0 || sy <= 0) return 1.0;
    return std::max(double(dx) / (3.0 * sx), double(dy) / (3.0 * sy));
}

void TEXQUAD_ApplyDeviceRatio(TEXQUADSIZES* s, double ratio) {
    // A device coarser than three times the screen keeps its sizes: below 1 the division
    // would enlarge the image, and in integers it would divide by zero.
    if (!s || !(ratio > 1.0)) return;
    for (int32_t* v :
         {&s->faceWidth, &s->faceHeight, &s->quadWidth, &s->quadHeight, &s->offsetX, &s->offsetY})
        *v = int32_t(std::trunc(*v / ratio));
}

void TEXQUAD_ReduceSizes(TEXQUADSIZES* s) {
    if (!s) return;
    while (s->faceWidth > kMaxSide || s->faceHeight > kMaxSide || s->quadWidth > kMaxSide ||
           s->quadHeight > kMaxSide || int64_t(s->faceWidth) * s->faceHeight > kMaxFaceArea) {
        s->faceWidth /= 2;
        s->faceHeight /= 2;
        s->quadWidth /= 2;
        s->quadHeight /= 2;
        s->offsetX /= 2;
        s->offsetY /= 2;
    }
    if (s->offsetX < 0) s->offsetX = 0;
    if (s->offsetY < 0) s->offsetY = 0;
    s->faceWidth = std::min(s->faceWidth, s->quadWidth - s->offsetX);
    s->faceHeight = std::min(s->faceHeight, s->quadHeight - s->offsetY);
}

// ---------------------------------------------------------------------------------------
// Pictures on faces

int DIB_DrawOnQuad(HGLOBAL dib, int offsetX, int offsetY, int neededWidth, int neededHeight, HDC dc,
                   const POINT3D reference[3], OBSERVER* observer, const POINT2D* face, int count,
                   const TEXSHADE* shade, uint32_t, TexQuadAbortProc callback, int* cancel) {
    if (!dib || !dc || !reference || !face || count < 3) return 0;
    const TEXSHADE s = shade ? *shade : TEXSHADE{};

    // The parallelogram's four corners seen through the observer (none: the plan, where a
    // point (x, y) stands at (x, 0, y) in camera axes).
    POINT3D corners[4] = {reference[0], reference[1], reference[2], {}};
    corners[3] = POINT3D{geom::Round(double(reference[1].x) + reference[2].x - reference[0].x),
                         geom::Round(double(reference[1].y) + reference[2].y - reference[0].y),
                         geom::Round(double(reference[1].z) + reference[2].z - reference[0].z), 0};
    POINT3D cam[4];
    POINT2D view[4];
    OBSERVER::ProjectPoints3D(observer, 4, corners, cam, view);

    // The eye in camera axes. The plan and the parallel views see the face from far behind,
    // so that the rendering is the affine map of the frame that their drawing is.
    int64_t ex = 0, ey = -int64_t(kObserverFarDistance), ez = 0;
    if (observer) {
        int32_t cx = 0, cy = 0, cz = 0, parallel = 0;
        OBSERVER::GetProjectionParams(observer, nullptr, nullptr, nullptr, &cx, &cy, &cz, nullptr,
                                      nullptr, &parallel);
        ex = cx;
        ez = cz;
        ey = cy;
        if (parallel && !(observer->flags & kObserverElevation)) {
            int32_t nearest = cam[0].y;
            for (const POINT3D& c : cam)
                nearest = std::min(nearest, c.y);
            ey = int64_t(nearest) - kObserverFarDistance;
        }
    }

    // Rendered rows go up and columns right on the device, whatever the mapping's directions.
    SIZE window{1, 1}, viewport{1, 1};
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    const bool flipX = Sign(window.cx) * Sign(viewport.cx) < 0;
    const bool flipZ = Sign(window.cy) * Sign(viewport.cy) > 0;
    POINT3D eye{Clamp(flipX ? -ex : ex, INT_MIN + 1, INT_MAX), Clamp(ey, INT_MIN + 1, INT_MAX),
                Clamp(flipZ ? -ez : ez, INT_MIN + 1, INT_MAX), 0};
    POINT3D quad[3];
    for (int k = 0; k < 3; ++k)
        quad[k] = POINT3D{flipX ? geom::Neg(cam[k].x) : cam[k].x, cam[k].y,
                          flipZ ? geom::Neg(cam[k].z) : cam[k].z, 0};

    // Device boxes of the parallelogram and of the face.
    POINT quadDevice[4];
    POINT2D::Tab_ToPoints(view, 4, quadDevice);
    std::vector<POINT> faceDevice;
    try {
        faceDevice.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    POINT2D::Tab_ToPoints(face, count, faceDevice.data());
    if (!LPtoDP(dc, quadDevice, 4) || !LPtoDP(dc, faceDevice.data(), count)) return 0;
    auto bounds = [](const POINT* p, int n, RECT* r) {
        *r = RECT{p[0].x, p[0].y, p[0].x, p[0].y};
        for (int i = 1; i < n; ++i) {
            r->left = std::min(r->left, p[i].x);
            r->right = std::max(r->right, p[i].x);
            r->top = std::min(r->top, p[i].y);
            r->bottom = std::max(r->bottom, p[i].y);
        }
    };
    RECT q, f;
    bounds(quadDevice, 4, &q);
    bounds(faceDevice.data(), count, &f);
    TEXQUADSIZES sz;
    sz.faceWidth = Clamp(int64_t(f.right) - f.left, 0, INT_MAX);
    sz.faceHeight = Clamp(int64_t(f.bottom) - f.top, 0, INT_MAX);
    sz.quadWidth = Clamp(int64_t(q.right) - q.left, 0, INT_MAX);
    sz.quadHeight = Clamp(int64_t(q.bottom) - q.top, 0, INT_MAX);
    sz.offsetX = Clamp(int64_t(f.left) - q.left, INT_MIN, INT_MAX);
    sz.offsetY = Clamp(int64_t(q.bottom) - f.bottom, INT_MIN, INT_MAX);
    TEXQUAD_ApplyDeviceRatio(&sz, TEXQUAD_DeviceRatio(dc));
    TEXQUAD_ReduceSizes(&sz);

    const int saved = SaveDC(dc);
    int drawn = 0;
    // A metafile has no surface to measure its clip on: what it records is clipped when it
    // is played.
    RECT clip{};
    const bool clipped = DC_ClipToPolygon(dc, face, count) != 0;
    const int clipKind = GetClipBox(dc, &clip);
    const bool visible = GetDeviceCaps(dc, TECHNOLOGY) == DT_METAFILE ||
                         (clipKind != NULLREGION && clipKind != ERROR);
    if (sz.faceWidth > 0 && sz.faceHeight > 0 && sz.quadWidth > 0 && sz.quadHeight > 0 && clipped &&
        visible) {
        int aborted = 0;
        const int brightness = std::clamp(s.brightness, -128, 127);
        HGLOBAL image = DIB_RenderTexturedQuad(
            dib, offsetX, offsetY, std::max(neededWidth, 0), std::max(neededHeight, 0), quad, &eye,
            sz.quadWidth, sz.quadHeight, sz.offsetX, sz.offsetY, sz.faceWidth, sz.faceHeight,
            int8_t(brightness), s.contrast, s.offset, s.transparent, s.tint, s.color, callback,
            &aborted);
        if (image) {
            // The face's part of the parallelogram, back in logical units for the blit.
            POINT target[2] = {{std::max(f.left, q.left), std::max(f.top, q.top)},
                               {std::min(f.right, q.right), std::min(f.bottom, q.bottom)}};
            DPtoLP(dc, target, 2);
            const RECT r{target[0].x, target[0].y, target[1].x, target[1].y};
            if (s.transparent)
                DMP1(dc, &r, image, 0);
            else
                DI4(dc, &r, image, nullptr);
            DI1(image);
            drawn = 1;
        } else if (aborted && cancel) {
            *cancel = 1;
        }
    }
    if (saved) RestoreDC(dc, saved);
    return drawn;
}

int DIB_DrawInBox(HGLOBAL dib, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height,
                  double angle, uint32_t drawFlags, TexQuadAbortProc callback, int* cancel) {
    if (!dib || !dc || width == 0 || height == 0) return 0;
    int w = 0, h = 0;
    DIB_GetDim(dib, &w, &h);
    if (w <= 0 || h <= 0) return 0;
    if (AG4(angle, 0.0, kStraightAngle)) {
        const RECT target{x, geom::Add(y, height), geom::Add(x, width), y};
        DI4(dc, &target, dib, nullptr);
        return 1;
    }
    const POINT2D box[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    POINT2D turned[4];
    PT219(box, 4, turned, x, y, angle);
    const POINT3D reference[3] = {{turned[0].x, turned[0].y, 0, 0},
                                  {turned[1].x, turned[1].y, 0, 0},
                                  {turned[3].x, turned[3].y, 0, 0}};
    TEXSHADE shade;
    shade.color = RGB(255, 255, 255);
    return DIB_DrawOnQuad(dib, 0, 0, w, h, dc, reference, nullptr, turned, 4, &shade, drawFlags,
                          callback, cancel);
}

// ---------------------------------------------------------------------------------------
// Preparing and drawing a face

namespace orvex {

int PrepareTexture(SCENE2D* store, uint32_t drawFlags, int entry, int flat, TEXTUREWORK* work,
                   const DRAWPRIM* primitive, int* transparent, const char* fileName,
                   const POINT2D* boxSize) {
    if (!work || !primitive) return 0;
    const bool hasObjects = store->UseObjectList() != nullptr;
    const SBRUSH brush = primitive->brush;
    const bool textured = (drawFlags & kDrawTextured) != 0;
    const bool brushTexture = textured && brush.style == BS_SOLID && brush.hatch > 0;
    const bool objectTexture = textured && (primitive->flags & kPrimTextured) && hasObjects;
    const bool picture = primitive->type == primkind::kPicture && hasObjects;
    if (!brushTexture && !objectTexture && !picture) return 0;

    // The entry's object, once per entry; a store without an object list (a catalogue
    // preview) has none to look for. An entry whose object cannot be had is skipped.
    const OBJECT* o = nullptr;
    if (hasObjects) {
        if (work->objectEntry != entry) {
            work->object = UseEntryObject(store, entry);
            work->objectEntry = entry;
        }
        o = work->object;
        if (!o) return 0;
    }
    work->pictureMode = picture || (o && IsPictureKind(o->kind)) ? 1 : 0;
    work->quarterTurn = flat && (primitive->flags & kPrimQuarterTurn) && !work->pictureMode;
    work->fromCatalog = o && o->catalog[0] ? 1 : 0;

    CATALOG* catalogue = nullptr;
    int handle = 0, rank = -1;
    if (brushTexture) {
        rank = brush.GetTextureRank();
        catalogue = LCUCS1(brush.TextureCatalogName(), &handle);
    } else if (o && (o->state & kObjOwnCatalogMaterials)) {
        char name[kObjectCatalogNameSize + 1];
        CatalogName(o, name);
        if (name[0]) catalogue = LCUCS1(name, &handle);
        rank = primitive->value;
    }

    if (picture) {
        char base[sizeof(TEXTUREDESC::name)];
        if (!TEXTURE_GetPictureBaseName(fileName, base, int(sizeof base))) return 0;
        TEXTUREDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.contrast = 1.0f;
        desc.tint = (primitive->flags & kPrimPictureFlag) ? 1 : 0;
        if (boxSize) {
            desc.width = boxSize->x;
            desc.height = boxSize->y;
        }
        // A copy kept in the catalogue is written under the textures folder's "temp" first.
        char folder[9] = "";
        if (catalogue && catalogue->ExtractEmbeddedFileByName(base, handle))
            CATALOG_GetExtractFolderName(catalogue, folder);
        const size_t folderLength = std::strlen(folder), baseLength = std::strlen(base);
        if (folderLength + 1 + baseLength >= sizeof desc.name) return 0;
        char* at = desc.name;
        if (folderLength) {
            std::memcpy(at, folder, folderLength);
            at[folderLength] = '\\';
            at += folderLength + 1;
        }
        std::memcpy(at, base, baseLength + 1);
        return TEXTURE_UpdateCache(&work->cache, &desc);
    }

    if (!catalogue || rank == -1) return 0;
    if (brushTexture && transparent) {
        // The texture's own brush tells whether the face lets the view show through.
        MATERIAL m;
        const LIST* materials = catalogue->UseList(kCatListTextures);
        if (materials && materials->GetItemField(&m, rank, 0, int(sizeof m), handle)) {
            const SBRUSH b = m.brush;
            *transparent = b.style == BS_SOLID && b.hatch == -1 ? 1 : 0;
        }
    }
    TEXTUREDESC desc;
    if (!catalogue->GetTextureMaterial(&desc, rank, handle)) return 0;
    if (!(store->unitFactor >= 1e-6)) store->unitFactor = 1.0;
    const double factor = store->unitFactor;
    desc.width = orvex::RoundHalfUp(desc.width / factor);
    desc.height = orvex::RoundHalfUp(desc.height / factor);
    return TEXTURE_UpdateCache(&work->cache, &desc);
}

} // namespace orvex

namespace {

// The texture window of a part with texture coordinates of its own: the bounds of the three
// (u, v) pairs of its type-51 primitive. False when it has none.
bool PartTextureWindow(const SCENE2D& s, int entry, double* umin, double* vmin, double* umax,
                       double* vmax) {
    if (s.flags & kStorePlan) return false;
    const auto* part = static_cast<const ENTRY3DPART*>(s.parts.items.UseItem(entry));
    if (!part || !(part->flags & kPartOwnTexCoords)) return false;
    if (entry >= s.layer0.clusters.count) return false;
    INDEX d;
    const auto* prims = static_cast<const DRAWPRIM*>(s.layer0.UseCluster(&d, entry));
    if (!prims) return false;
    for (int k = 0; k < d.count; ++k) {
        if (prims[k].type != primkind::kTextureFrame) continue;
        int32_t n = 0;
        const void* raw = s.points3D0.UseCluster(d.first + k, &n);
        // Six floats in the point data: two 14-byte points hold them.
        if (!raw || int64_t(n) * int64_t(sizeof(POINT3D)) < int64_t(6 * sizeof(float)))
            return false;
        float uv[6];
        std::memcpy(uv, raw, sizeof uv);
        *umin = *umax = uv[0];
        *vmin = *vmax = uv[1];
        for (int i = 1; i < 3; ++i) {
            *umin = std::min(*umin, double(uv[2 * i]));
            *umax = std::max(*umax, double(uv[2 * i]));
            *vmin = std::min(*vmin, double(uv[2 * i + 1]));
            *vmax = std::max(*vmax, double(uv[2 * i + 1]));
        }
        return true;
    }
    return false;
}

// The first point of the entry: the first 3D point of a 3D store, the first plan point else.
bool EntryFirstPoint(const SCENE2D& s, int entry, int64_t* sum) {
    INDEX d;
    if (entry < 0 || entry >= s.layer0.clusters.count || !s.layer0.UseCluster(&d, entry) ||
        d.count <= 0)
        return false;
    int32_t n = 0;
    if (!(s.flags & kStorePlan) && d.first < s.points3D0.clusters.count) {
        const auto* p = static_cast<const POINT3D*>(s.points3D0.UseCluster(d.first, &n));
        if (p && n > 0) {
            *sum = int64_t(p->x) + p->y + p->z;
            return true;
        }
    }
    if (d.first >= s.points0.clusters.count) return false;
    const auto* p = static_cast<const POINT2D*>(s.points0.UseCluster(d.first, &n));
    if (!p || n <= 0) return false;
    *sum = int64_t(p->x) + p->y;
    return true;
}

int32_t TileExtent(double d, int pixels, double size) {
    const double v = std::floor(d * pixels / size + 0.5);
    if (!(v >= 1.0)) return 1;
    return v >= kMaxTile ? kMaxTile : int32_t(v);
}

} // namespace

namespace orvex {

int DrawTexturedFace(SCENE2D* store, int entry, int primitiveIndex, HDC dc, TEXTUREWORK* work,
                     int catalogFlag, OBSERVER* observer, const POINT2D* face, int count,
                     int brightness, COLORREF faceColour, uint32_t drawFlags, int transparent,
                     int mask, TexQuadAbortProc callback, int* cancel) {
    if (!work || !work->cache.dib || !dc || !face || count < 3) return 0;
    const TEXTUREDESC& desc = work->cache.desc;

    // 1. Where the texture lies on the face.
    POINT3D frame[3];
    if (!GetPartTextureFrame(store, entry, primitiveIndex, frame, desc.width, desc.height,
                             !work->pictureMode, drawFlags))
        return 0;
    if ((observer || (drawFlags & kDrawQuarterTurns)) && work->quarterTurn)
        std::swap(frame[1], frame[2]);
    if (Same(frame[0], frame[1]) || Same(frame[0], frame[2]) || Same(frame[1], frame[2])) return 0;

    // 2. A face with texture coordinates of its own shows only their window of the image.
    HGLOBAL image = work->cache.dib;
    int pw = 0, ph = 0;
    DIB_GetDim(image, &pw, &ph);
    if (pw <= 0 || ph <= 0) return 0;
    HGLOBAL window = 0;
    double umin = 0, vmin = 0, umax = 0, vmax = 0;
    if (store->parts.items.count > 0 &&
        PartTextureWindow(*store, entry, &umin, &vmin, &umax, &vmax)) {
        const double x0 = std::floor(pw * umin + 0.5), y0 = std::floor(ph * vmin + 0.5);
        const double ww = std::floor(pw * (umax - umin) + 0.5);
        const double wh = std::floor(ph * (vmax - vmin) + 0.5);
        if (!(ww >= 1.0 && wh >= 1.0 && ww <= kMaxSide && wh <= kMaxSide) || !std::isfinite(x0) ||
            !std::isfinite(y0))
            return 0;
        const int x = int(std::fmod(x0, pw)), y = int(std::fmod(y0, ph));
        window = DIB_MakeTiled(image, x, y, int(ww), int(wh));
        if (!window) return 0;
        image = window;
        pw = int(ww);
        ph = int(wh);
    }

    // 3. How many texels of one copy of the texture each side of the frame spans.
    const double d1 = Distance(frame[0], frame[1]), d2 = Distance(frame[0], frame[2]);
    const double w = desc.width > 0 ? desc.width : d1, h = desc.height > 0 ? desc.height : d2;
    const int32_t k = TileExtent(d1, pw, w), m = TileExtent(d2, ph, h);

    // 4. Faces of different catalogue objects show different parts of one texture.
    int ox = 0, oy = 0;
    int64_t sum = 0;
    if (catalogFlag && !work->pictureMode && EntryFirstPoint(*store, entry, &sum)) {
        const double t = double(std::llabs(sum) % 1000) * 0.001;
        if (k < pw) ox = int(std::trunc(t * (pw - k)));
        if (m < ph) oy = int(std::trunc(t * (ph - m)));
    }

    // 5.
    TEXSHADE shade;
    shade.brightness = brightness;
    shade.contrast = desc.contrast;
    shade.offset = desc.offset;
    shade.transparent = transparent || mask ? 1 : 0;
    shade.tint = desc.tint ? 1 : 0;
    shade.color = faceColour;
    const int drawn =
        DIB_DrawOnQuad(image, ox, oy, k, m, dc, frame, (drawFlags & kDrawRaw) ? nullptr : observer,
                       face, count, &shade, drawFlags, callback, cancel);
    if (window) DI1(window);
    return drawn;
}

} // namespace orvex
