// Decor bitmaps: in flat decor mode the decor drawing of a face is drawn once into a bitmap
// of the face's frame, shared by every face of the same pixel size that draws the same, and
// handed to the renderer as a texture or, for the photo renderer, written as TGA files.
// Records are reference counted; a part names its record by rank, so removing a record lowers
// the ranks above it in the parts and in the photo textures.
#include "engine/base/dibsection.h"
#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/base/tga.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/view/decor.h"
#include "engine/model/view/direct3d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/decor_bitmaps.h"
#include "engine/model/view/draw_dib.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint8_t kTypeDecorPosition = 17;
constexpr uint8_t kTypeDecorFrame = 42;
constexpr int kDecorGrowStep = 20;

// Draw flags of the bitmap drawings: decor layer, line codes, raw colours (and textures).
constexpr uint32_t kBitmapFlags = 0x100000a;
constexpr uint32_t kBitmapTexturedFlags = 0x300000a;
constexpr uint32_t kBitmapFileFlags = 0x300000b;
constexpr uint32_t kDecorKeptFlags = 0x1 | 0x1000 | 0x400000; // taken from the last build
constexpr uint32_t kTexturedFlag = 0x2000000;
constexpr uint32_t kMaskFlag = 0x8000000;
constexpr uint32_t kRFlag = 0x10000000;
constexpr uint32_t kSFlag = 0x20000000;
constexpr int kFileDrawingValue = 20;

ENTRY3DPART* PartAt(const SCENE2D& s, int index) {
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(index));
}

DECORBITMAP* RecordAt(const SCENE2D& s, int index) {
    if (s.decors.itemSize != int(sizeof(DECORBITMAP))) return nullptr;
    return static_cast<DECORBITMAP*>(s.decors.UseItem(index));
}

// A side in pixels: the scene length in millimetres times the resolution, rounded, held to
// the largest side a bitmap may have whatever a scene file asks; 0 makes no bitmap.
int32_t PixelSide(int32_t length, double unitFactor, double resolution) {
    const double v = double(length) * unitFactor * resolution;
    if (!(v > 0.0)) return 0;
    if (v >= double(kDecorBitmapMaxSide)) return kDecorBitmapMaxSide;
    const int32_t n = geom::Round(v);
    return n > 0 ? n : 0;
}

int32_t SideLength(const POINT3D& a, const POINT3D& b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, dz = double(b.z) - a.z;
    return geom::Round(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The frame of a part's decor: the first three 3D points of the first decor primitive after
// the face. false when the part has none.
bool PartDecorFrame(const SCENE2D& s, int part, POINT3D* frame) {
    if (part < 0 || part >= s.layer0.clusters.count) return false;
    INDEX d{0, 0};
    const auto* prims = static_cast<const DRAWPRIM*>(s.layer0.UseCluster(&d, part));
    if (!prims) return false;
    for (int k = 1; k < d.count; ++k) {
        if (prims[k].type != kTypeDecorPosition && prims[k].type != kTypeDecorFrame) continue;
        const int global = d.first + k;
        if (global >= s.points3D0.clusters.count) return false;
        int32_t n = 0;
        const auto* pts = static_cast<const POINT3D*>(s.points3D0.UseCluster(global, &n));
        if (!pts || n < 3) return false;
        std::memcpy(frame, pts, 3 * sizeof(POINT3D));
        return true;
    }
    return false;
}

int Layer1Count(const SCENE2D& s, int part) {
    if (part < 0 || part >= s.layer1.clusters.count) return 0;
    int32_t n = 0;
    return s.layer1.UseCluster(part, &n) ? n : 0;
}

// The pixels of a 24-bit DIB section, with its header; false when it is none.
bool SectionPixels(HBITMAP section, DIBSECTION* ds) {
    if (!section) return false;
    if (GetObject(section, sizeof(DIBSECTION), ds) != int(sizeof(DIBSECTION))) return false;
    return ds->dsBm.bmBits && ds->dsBmih.biBitCount == 24;
}

void FreeTgaBlock(uint8_t* block) {
    if (!block) return;
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

// A file of the bitmap under the folder, named from its index only; false when the path
// does not fit.
bool DecorFileName(char* out, const char* folder, int index, const char* suffix) {
    char name[32];
    std::snprintf(name, sizeof name, "dec%d%s.tga", index, suffix);
    return STRING_BuildFullFileName(out, folder, name, nullptr) != nullptr;
}

// Sets or clears the hidden bit of an entry's state; the previous bits.
uint8_t SwapHiddenBit(SCENE2D& s, int entry, bool hidden) {
    auto* state = static_cast<ENTRYSTATE*>(s.states.UseItem(entry));
    if (!state) return 0;
    const uint8_t old = state->bits;
    state->bits = uint8_t(hidden ? (old | kEntryHidden) : (old & ~kEntryHidden));
    return old;
}

} // namespace

namespace orvex {

void SetPartDecorBitmap(SCENE2D* store, int part, const char* folder, double resolution) {
    ENTRY3DPART* p = PartAt(*store, part);
    if (!p) return;
    POINT3D frame[3];
    if (!PartDecorFrame(*store, part, frame) || Layer1Count(*store, part) == 0) return;
    const int32_t width = SideLength(frame[0], frame[1]);
    const int32_t height = SideLength(frame[0], frame[2]);
    const int32_t pixelWidth = PixelSide(width, store->unitFactor, resolution);
    const int32_t pixelHeight = PixelSide(height, store->unitFactor, resolution);
    if (pixelWidth <= 0 || pixelHeight <= 0) return;

    // A part still holding a bitmap gives it back first: its reference would never drop.
    if (int32_t(p->decor) != -1) ReleasePartDecorBitmap(store, part);
    if (store->flags & kStoreDecorToClean) RelinkDecorBitmapOwners(store);

    int index = -1;
    for (int i = 0; i < store->decors.count; ++i) {
        const DECORBITMAP* r = RecordAt(*store, i);
        if (r && r->pixelWidth == pixelWidth && r->pixelHeight == pixelHeight &&
            store->AreEntriesEqual(r->owner, part)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (store->decors.itemSize != int(sizeof(DECORBITMAP))) {
            if (store->decors.count != 0) return;
            store->decors.Create(kDecorGrowStep, int(sizeof(DECORBITMAP)));
        }
        // Ranks are int16 in the parts.
        if (store->decors.count >= 0x7fff) return;
        const DECORBITMAP record{part, width, height, pixelWidth, pixelHeight, 0, 0, 0};
        if (!store->decors.AddItem(&record)) return;
        index = store->decors.count - 1;
        RenderDecorBitmap(store, index, folder, 0);
    }
    DECORBITMAP* r = RecordAt(*store, index);
    p = PartAt(*store, part);
    if (!r || !p) return;
    p->decor = int16_t(index);
    r->references = int16_t(r->references + 1);
    if (r->texture) p->flags |= kPartDecorTexture;
    p->flags |= kPartChanged;
}

int RenderDecorBitmap(SCENE2D* store, int index, const char* folder, int writeFiles) {
    // An owner that went away would draw another part's entry.
    if (store->flags & kStoreDecorToClean) RelinkDecorBitmapOwners(store);
    DECORBITMAP* r = RecordAt(*store, index);
    if (!r) return 0;
    const int32_t owner = r->owner, width = r->width, height = r->height;
    const int32_t pixelWidth = r->pixelWidth, pixelHeight = r->pixelHeight;
    if (owner < 0 || owner >= store->GetEntryNb() || pixelWidth <= 0 || pixelHeight <= 0 ||
        pixelWidth > kDecorBitmapMaxSide || pixelHeight > kDecorBitmapMaxSide)
        return 0;
    if (writeFiles) {
        r->files = int16_t(r->files & ~(kDecorFileColour | kDecorFileR | kDecorFileS));
        // Files go only under a folder given.
        if (!folder || !folder[0]) return 0;
    }

    uint32_t drawFlags;
    int value;
    if (writeFiles) {
        drawFlags = kBitmapFileFlags;
        value = kFileDrawingValue;
    } else {
        const uint32_t last = uint32_t(store->decorDrawFlags);
        drawFlags = (last & kTexturedFlag) ? kBitmapTexturedFlags : kBitmapFlags;
        drawFlags |= last & kDecorKeptFlags;
        value = store->decorByte;
    }
    const RECT2D world{0, 0, width, height};
    auto draw = [&](uint32_t f) {
        return DrawEntryInDIB(store, owner, nullptr, f, value, MM_ANISOTROPIC, &world, pixelWidth,
                              pixelHeight);
    };

    const uint8_t state = SwapHiddenBit(*store, owner, false);
    HBITMAP colour = draw(drawFlags);
    HBITMAP mask = draw((drawFlags & ~kTexturedFlag) | kMaskFlag);
    int result = 0;
    int16_t written = 0;
    DIBSECTION c{}, m{};
    if (SectionPixels(colour, &c) && SectionPixels(mask, &m)) {
        int size = 0;
        uint8_t* block = DIB_ToTga(&c.dsBmih, static_cast<const uint8_t*>(c.dsBm.bmBits),
                                   static_cast<const uint8_t*>(m.dsBm.bmBits), 32, &size);
        if (block && !writeFiles) {
            r = RecordAt(*store, index);
            uint32_t texture = r->texture;
            if (texture) DIRECT3D_ReleasePointer(&texture, 1);
            texture = DIRECT3D_CreateTextureFromMemory(block, size);
            r->texture = texture;
            result = texture ? 1 : 0;
        } else if (block) {
            char path[MAX_PATH];
            if (DecorFileName(path, folder, index, "") &&
                DIB_WriteTgaBlock(block, size, path) == 0) {
                written |= kDecorFileColour;
                result = 1;
                const uint32_t plain = drawFlags & ~kTexturedFlag;
                const struct {
                    uint32_t flag;
                    const char* suffix;
                    int16_t file;
                } channels[] = {{kRFlag, "r", kDecorFileR}, {kSFlag, "s", kDecorFileS}};
                for (const auto& ch : channels) {
                    HBITMAP image = draw(plain | ch.flag);
                    DIBSECTION g{};
                    if (SectionPixels(image, &g) && DecorFileName(path, folder, index, ch.suffix) &&
                        DIB_SaveTga(&g.dsBmih, static_cast<const uint8_t*>(g.dsBm.bmBits), nullptr,
                                    8, path) == 0)
                        written = int16_t(written | ch.file);
                    if (image) DeleteObject(image);
                }
            }
        }
        FreeTgaBlock(block);
    }
    if (colour) DeleteObject(colour);
    if (mask) DeleteObject(mask);
    SwapHiddenBit(*store, owner, (state & kEntryHidden) != 0);
    if (writeFiles) {
        r = RecordAt(*store, index);
        if (r) r->files = int16_t(r->files | written);
    }
    return result;
}

void ReleasePartDecorBitmap(SCENE2D* store, int part) {
    ENTRY3DPART* p = PartAt(*store, part);
    if (!p) return;
    const int index = p->decor;
    p->decor = -1;
    p->flags &= ~kPartDecorTexture;
    DECORBITMAP* r = RecordAt(*store, index);
    if (!r) return;
    r->references = int16_t(r->references - 1);
    if (r->references > 0) {
        // Another part has to draw it from now on.
        if (r->owner == part) store->flags |= kStoreDecorToClean;
        return;
    }
    uint32_t texture = r->texture;
    if (texture) DIRECT3D_ReleasePointer(&texture, 1);
    store->decors.RemoveItem(index);
    for (int k = 0; k < store->parts.items.count; ++k) {
        ENTRY3DPART* q = PartAt(*store, k);
        if (q && q->decor > index) q->decor = int16_t(q->decor - 1);
    }
    if (store->photoTextures.itemSize == int(sizeof(PHOTOTEXTURE))) {
        for (int k = 0; k < store->photoTextures.count; ++k) {
            auto* t = static_cast<PHOTOTEXTURE*>(store->photoTextures.UseItem(k));
            if (t && t->decor > index) t->decor = int16_t(t->decor - 1);
        }
    }
}

void RelinkDecorBitmapOwners(SCENE2D* store) {
    for (int k = 0; k < store->parts.items.count; ++k) {
        const ENTRY3DPART* p = PartAt(*store, k);
        if (!p) continue;
        DECORBITMAP* r = RecordAt(*store, p->decor);
        if (r) r->owner = k;
    }
    store->flags &= ~kStoreDecorToClean;
}

void ReleaseDecorTextures(SCENE2D* store) {
    for (int i = 0; i < store->decors.count; ++i) {
        DECORBITMAP* r = RecordAt(*store, i);
        if (!r || !r->texture) continue;
        uint32_t texture = r->texture;
        DIRECT3D_ReleasePointer(&texture, 1);
        r->texture = 0;
    }
    // The records go with their textures: no part may keep a rank into an emptied list.
    store->decors.Clear();
    for (int k = 0; k < store->parts.items.count; ++k) {
        ENTRY3DPART* p = PartAt(*store, k);
        if (!p) continue;
        p->decor = -1;
        p->flags &= ~kPartDecorTexture;
    }
}

void ClearDecorBitmaps(SCENE2D* store) {
    ReleaseDecorTextures(store);
}

} // namespace orvex
