// Photo textures: for the photo and 3D renderers every part with renderer vertices gets a
// PHOTOTEXTURE (colour, texture picture, lighting coefficients) from its face primitive. Equal
// records are shared and counted; a record nobody uses stays in place as a free slot for the
// next new one, so that the ranks held by parts never move. The texture coordinates of the
// renderer vertices and the picture files of the photo renderer are made from these records.
#include "engine/base/dib.h"
#include "engine/base/file.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/decor.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/draw_texture.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/decor_bitmaps.h"
#include "engine/model/view/part_texture_frame.h"
#include "engine/model/view/photo_textures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

using scene2d_detail::PartPrimitives;
using scene2d_detail::PARTPRIMS;

namespace {

constexpr int kPhotoTextureGrowStep = 50;
constexpr int kTexCoordGrowStep = 2000;
// Catalogues up to this version keep no rendering materials.
constexpr int kRenderMaterialsAfterVersion = 22;
// Stops before the texture handle and the reference count, 248 bytes in, so that two records are
// equal when material and decor agree, whatever handle or count they carry.
constexpr int kRecordCompared = int(offsetof(PHOTOTEXTURE, texture)); // material and decor
constexpr int32_t kPartFrameWanted = 0x00040000;
constexpr int16_t kPrimTextured = 0x80;
// The highest rank given out is 0x7ffe, since a record is added only while the count is below this
// limit; the casts to int16_t further down rely on it.
constexpr int kMostRecords = 0x7fff; // ranks are int16 in the parts

ENTRY3DPART* PartAt(const SCENE2D& s, int index) {
    return static_cast<ENTRY3DPART*>(s.parts.items.UseItem(index));
}

// Guards the cast in RecordAt: a list that was never set up for PHOTOTEXTURE items, or holds items
// of another size, yields no record for any rank.
bool RecordsUsable(const SCENE2D& s) {
    return s.photoTextures.itemSize == int(sizeof(PHOTOTEXTURE));
}

PHOTOTEXTURE* RecordAt(const SCENE2D& s, int index) {
    if (!RecordsUsable(s)) return nullptr;
    return static_cast<PHOTOTEXTURE*>(s.photoTextures.UseItem(index));
}

// The face primitive of a part: the first primitive of its layer-0 cluster.
const DRAWPRIM* FaceOf(const SCENE2D& s, int part) {
    const PARTPRIMS pp = PartPrimitives(s, part);
    return pp.count > 0 ? pp.prims : nullptr;
}

// Only the leading 246 bytes are material. The last ten hold decor, texture and references, so
// they are left at zero here instead of being read as material fields.
MATERIALEX MaterialOf(const PHOTOTEXTURE& r) {
    MATERIALEX m;
    std::memset(&m, 0, sizeof m);
    std::memcpy(&m, r.material, sizeof r.material);
    return m;
}

// The handle goes through a local copy because the call wants an address and the field belongs to
// a packed struct. It is zeroed afterwards, so releasing the same record again does nothing.
void ReleaseTexture(PHOTOTEXTURE* r) {
    uint32_t texture = r->texture;
    if (texture) DIRECT3D_ReleasePointer(&texture, 1);
    r->texture = 0;
}

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec Sub(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Scale(const Vec& a, double f) {
    return {a.x * f, a.y * f, a.z * f};
}
double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(const Vec& a) {
    return std::sqrt(Dot(a, a));
}
// The factor s brings the integer points of the store to the unit of the renderer vertices, so
// that both can be subtracted from each other.
Vec FromPoint(const POINT3D& p, double s) {
    return {double(p.x) * s, double(p.y) * s, double(p.z) * s};
}
bool SamePoint(const POINT3D& a, const POINT3D& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// The three frame points of a part's texture: those of its frame primitive when the part has
// a decor, asks for its frame or the primitive asks to be used, otherwise the box of the face
// in its plane along its first edge. false when the face gives none.
bool TextureFrame(const SCENE2D& s, int part, const ENTRY3DPART& p, POINT3D* frame) {
    const PARTPRIMS pp = PartPrimitives(s, part);
    if (pp.count <= 0) return false;
    int asks = 0;
    const int decor = orvex::FindPartDecorPrimitive(&s, part, 0, &asks);
    const bool wanted = p.decor != -1 || (p.flags & kPartFrameWanted) || asks;
    // The decor rank counts from the part's first primitive, so it is added to pp.first before the
    // cluster is looked up.
    if (decor >= 0 && wanted && pp.first + decor < s.points3D0.clusters.count) {
        int32_t n = 0;
        const auto* d = static_cast<const POINT3D*>(s.points3D0.UseCluster(pp.first + decor, &n));
        // Points 1 and 2 give the U and V directions as seen from point 0. If either coincides
        // with point 0, that direction has no length, and the face box is used instead.
        if (d && n >= 3 && !SamePoint(d[1], d[0]) && !SamePoint(d[2], d[0])) {
            std::memcpy(frame, d, 3 * sizeof(POINT3D));
            return true;
        }
    }
    if (pp.first >= s.points3D0.clusters.count) return false;
    int32_t n = 0;
    const auto* face = static_cast<const POINT3D*>(s.points3D0.UseCluster(pp.first, &n));
    return face && n >= 3 && POINT3D::Polygon_GetFirstEdgeBox(face, n, frame, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Files of the records

int PHOTOTEXTURE_ExtractEmbeddedImage(const CATALOG* catalogue, int index, const char* folder,
                                      HFILE file) {
    if (!catalogue || !folder || !folder[0] || index < 0) return 0;
    const LIST* descs = catalogue->UseList(kCatListEmbeddedFiles);
    FILEDESC d;
    if (!descs || !descs->GetItem(&d, index, file)) return 0;
    // The stored name may fill its field, so the last byte is forced to NUL before it is read as a
    // string.
    d.name[sizeof d.name - 1] = 0;
    char base[sizeof d.name];
    char path[MAX_PATH];
    if (!TEXTURE_GetPictureBaseName(d.name, base, int(sizeof base)) ||
        !STRING_BuildFullFileName(path, folder, base, nullptr))
        return 0;
    return catalogue->SaveClusterInFile(kCatListEmbeddedBytes, index, path, file) ? 1 : 0;
}

// Works from the record alone, so it serves both the renderer texture and the TGA files. An
// embedded picture counts only when its file is in the folder; without that file the search by
// name takes over. If the file is there but does not load, the result is 0 and no other place is
// tried.
HGLOBAL PHOTOTEXTURE_LoadImage(const PHOTOTEXTURE* record, const char* folder) {
    if (!record) return 0;
    const MATERIALEX m = MaterialOf(*record);
    char name[sizeof m.picture + 1];
    // The picture field may be full without a NUL, as SetPartPhotoTexture copies up to its whole
    // size; the buffer is therefore one byte longer.
    std::memcpy(name, m.picture, sizeof m.picture);
    name[sizeof m.picture] = 0;
    if (!name[0]) return 0;
    char base[sizeof name];
    char path[MAX_PATH];
    if (m.embedded != -1 && folder && folder[0] &&
        TEXTURE_GetPictureBaseName(name, base, int(sizeof base)) &&
        STRING_BuildFullFileName(path, folder, base, nullptr) && FILE_Exists(path)) {
        HGLOBAL dib = DI2(path, nullptr, nullptr);
        if (!dib) return 0;
        // The filter of MATERIALEX::LoadTexture: brightness from colour 0, contrast, level and
        // the tint.
        int brightness = 0;
        if (!(m.flags & kMaterialNoBrightness)) {
            // The sum of the three channels is measured from mid grey, 3 * 128 = 384, and scaled
            // to about -100 to 99. Colour 200, 180, 100 gives 480 - 384 = 96, then 96 / 3 *
            // 0.78125 = 25; black gives -100 and white 99.
            const int sum = m.colors[0][0] + m.colors[0][1] + m.colors[0][2] - 384;
            brightness = int(std::trunc(sum / 3.0 * 0.78125));
        }
        const COLORREF tint = m.Color0();
        return DS21(dib, brightness, m.contrast, m.offset, m.tint ? &tint : nullptr);
    }
    return m.LoadTexture();
}

uint32_t PHOTOTEXTURE_CreateRendererTexture(const PHOTOTEXTURE* record, const char* folder) {
    HGLOBAL dib = PHOTOTEXTURE_LoadImage(record, folder);
    if (!dib) return 0;
    uint32_t texture = 0;
    {
        // The lock lives in its own block so that it ends before DI1 frees the bitmap.
        orvex::DibLock d(dib);
        if (d.ok()) {
            const DWORD size = DIB_GetSize(d.header());
            if (size <= DWORD(INT32_MAX))
                texture = DIRECT3D_CreateTextureFromMemory(
                    reinterpret_cast<const uint8_t*>(d.header()), int(size));
        }
    }
    DI1(dib);
    return texture;
}

// ---------------------------------------------------------------------------------------
// Records of the parts

namespace orvex {

// Parts are handled entry by entry, since all parts of an entry share the object's catalogue.
// Sharing with an earlier part is tried first; only when it fails is a record made from the
// catalogue. When an entry got a texture, the coordinate list of the whole store is emptied, so
// BuildTextureCoordinates has to run before any firstTexCoord is used again.
void UpdatePhotoTextures(SCENE2D* store) {
    LIST* objects = store->UseObjectList();
    if (!objects || objects->itemSize != int(sizeof(OBJECT))) return;
    const int entries = std::min(int(objects->count), int(store->parts.clusters.count));
    for (int i = 0; i < entries; ++i) {
        int32_t first = 0, total = 0;
        if (!store->GetEntry3DSpan(i, 1, &first, &total)) continue;
        const auto* object = static_cast<const OBJECT*>(objects->UseItem(i));
        if (!object) continue;
        // The catalogue name may fill its field without a NUL.
        char catalogue[sizeof object->catalog + 1];
        std::memcpy(catalogue, object->catalog, sizeof object->catalog);
        catalogue[sizeof object->catalog] = 0;
        bool got = false;
        for (int k = first; k < first + total; ++k) {
            ENTRY3DPART* p = PartAt(*store, k);
            if (!p || !(p->flags & kPartChanged)) continue;
            if (store->UsePartVertices(k, nullptr, nullptr, nullptr) > 0) {
                if (!SharePhotoTexture(store, i, k)) SetPartPhotoTexture(store, k, catalogue);
                p = PartAt(*store, k);
                if (p && p->photoTexture != -1) got = true;
            }
            // The mark is cleared even when the part has no vertices or its material could not be
            // read, so such a part is not tried again until it is marked anew.
            if (p) p->flags &= ~kPartChanged;
        }
        if (!got) continue;
        // The coordinates are made again for the new records; the renderer sends the entry
        // again.
        store->texCoords.Clear();
        if (INTERACTIVITY* record = store->UseInteractivity()) record->InvalidateEntries(i, 1);
    }
}

// Builds a complete record on the stack, then looks for an equal one in the list, and only when
// there is none takes a slot and makes a renderer texture. The part keeps its old photo texture
// when the catalogue or its material cannot be read.
void SetPartPhotoTexture(SCENE2D* store, int part, const char* catalogName) {
    const DRAWPRIM* face = FaceOf(*store, part);
    if (!PartAt(*store, part) || !face) return;
    // The face fields are copied out at once, so nothing below depends on the primitive pointer
    // staying valid.
    const SBRUSH brush = face->brush;
    const int16_t faceFlags = face->flags;
    const int16_t value = face->value;
    const int8_t intensity = face->intensity;
    uint8_t base[3];
    std::memcpy(base, face->brushBase, sizeof base);

    // The source: the object's catalogue, or the texture catalogue the brush refers to.
    const bool fromObject = brush.style != BS_SOLID || brush.hatch < 1;
    char catalogue[64] = "";
    int rank;
    if (fromObject) {
        std::snprintf(catalogue, sizeof catalogue, "%s", catalogName ? catalogName : "");
        rank = value;
    } else {
        std::snprintf(catalogue, sizeof catalogue, "%s", brush.TextureCatalogName());
        rank = brush.GetTextureRank();
    }
    if (!catalogue[0]) rank = -1;

    MATERIALEX m;
    m.Init();
    bool read = true;
    CATALOG* c = nullptr;
    int handle = 0;
    // No catalogue entry: the material stays as Init made it, with a cover size of 0, which
    // BuildTextureCoordinates replaces by the size of the frame.
    if (rank == -1) {
        m.coverWidth = 0;
        m.coverHeight = 0;
        if (catalogue[0]) m.flags |= kMaterialNoTextureCatalog;
    } else {
        c = LCIUC1(catalogue, &handle);
        // A catalogue that opens but is too old for rendering materials still counts as read, and
        // the part gets the default material with the face's colour.
        read = c != nullptr;
        const int version = c ? int(c->version) : 0;
        if (c && version > kRenderMaterialsAfterVersion) {
            const LIST* materials = c->UseList(kCatListRenderMaterials);
            MATERIALEX r;
            read = materials &&
                   materials->GetItemField(&r, rank, 0, int(sizeof(MATERIALEX)), handle) != 0;
            if (read) {
                m = r;
                const double scale = c->unitScale;
                // Cover sizes are brought from the catalogue's unit to the store's: a width of 250
                // with a unitScale of 2 is kept as 500.
                m.coverWidth = orvex::RoundToInt16(double(m.coverWidth) * scale);
                m.coverHeight = orvex::RoundToInt16(double(m.coverHeight) * scale);
                const int embedded = m.embedded;
                if (embedded != -1 && version >= kEmbeddedFilesVersion) {
                    FILEDESC d;
                    const LIST* descs = c->UseList(kCatListEmbeddedFiles);
                    // The field is cleared in full before the name goes in. Records are compared
                    // byte by byte, so leftovers behind a shorter name would keep equal materials
                    // from being shared. If the file's descriptor cannot be read, the picture
                    // stays empty.
                    std::memset(m.picture, 0, sizeof m.picture);
                    if (descs && descs->GetItem(&d, embedded, handle)) {
                        d.name[sizeof d.name - 1] = 0;
                        // Only the base name: the picture is looked for under a folder.
                        char name[sizeof d.name];
                        if (TEXTURE_GetPictureBaseName(d.name, name, int(sizeof name)))
                            std::memcpy(m.picture, name,
                                        std::min(std::strlen(name), sizeof m.picture));
                    }
                } else if (embedded != -1) {
                    // This catalogue version has no embedded files, so the mark is dropped and the
                    // picture is looked for by its name.
                    m.embedded = -1;
                }
            }
        }
    }
    if (fromObject && catalogue[0] && !(faceFlags & kPrimTextured)) {
        // A face drawn without its texture keeps the material's colour only.
        std::memset(m.picture, 0, sizeof m.picture);
        m.coef46 = 0.0f;
    }
    m.AdjustForBrush(&brush);
    if (!read) return;

    m.colors[0][0] = base[0];
    m.colors[0][1] = base[1];
    m.colors[0][2] = base[2];
    if (intensity != 0) {
        // Intensity is a percentage added to the colour: -20 turns 200 into 160, while 50 would
        // give 300 and is clamped to 255.
        const double f = 1.0 + intensity * 0.01;
        for (uint8_t& channel : m.colors[0])
            channel = uint8_t(std::lround(std::clamp(channel * f, 0.0, 255.0)));
    }
    // Tested after the intensity, so that a colour darkened to zero, as by -100, is marked as
    // well.
    if (m.colors[0][0] == 0 && m.colors[0][1] == 0 && m.colors[0][2] == 0)
        m.flags |= kMaterialBlackColor;

    PHOTOTEXTURE record;
    std::memcpy(record.material, &m, sizeof record.material);
    // The decor is part of the comparison, so parts with different decors never share a record
    // even when their materials agree.
    record.decor = PartAt(*store, part)->decor;
    record.texture = 0;
    record.references = 0;

    // A list with another item size is set up anew only while it is empty; otherwise its items
    // would be read with the wrong layout.
    if (!RecordsUsable(*store)) {
        if (store->photoTextures.count != 0) return;
        store->photoTextures.Create(kPhotoTextureGrowStep, int(sizeof(PHOTOTEXTURE)));
    }
    // From the last record to the first: an equal record in use is shared; the lowest free
    // slot met is kept for a new record.
    int freeSlot = -1;
    for (int i = store->photoTextures.count - 1; i >= 0; --i) {
        const PHOTOTEXTURE* r = RecordAt(*store, i);
        if (!r) continue;
        if (r->references <= 0) {
            freeSlot = i;
            continue;
        }
        if (std::memcmp(r, &record, kRecordCompared) == 0) {
            AssignPhotoTexture(store, part, i);
            return;
        }
    }

    // The old reference must be given back before the part's rank is overwritten, or its count
    // would never reach zero. The free slot was chosen before this, so a record freed here waits
    // for a later search. If adding the new record then fails, the part is left with no photo
    // texture.
    if (PartAt(*store, part)->photoTexture != -1) ReleasePartPhotoTexture(store, part);
    int index = freeSlot;
    if (index >= 0) {
        // Overwriting the slot loses no texture: ReleasePartPhotoTexture released it when the
        // count fell to zero.
        std::memcpy(RecordAt(*store, index), &record, sizeof record);
    } else {
        if (store->photoTextures.count >= kMostRecords || !store->photoTextures.AddItem(&record))
            return;
        index = store->photoTextures.count - 1;
    }
    // Looked up only now, because adding an item can move the list's storage.
    PHOTOTEXTURE* r = RecordAt(*store, index);
    ENTRY3DPART* p = PartAt(*store, part);
    p->photoTexture = int16_t(index);
    r->references = 1;

    if (!r->material[offsetof(MATERIALEX, picture)]) return;
    // The picture becomes the record's renderer texture; an embedded one is written into the
    // photo folder first, never into a folder the scene names.
    char folder[MAX_PATH] = "";
    const bool haveFolder = PHOTO_GetFolder(folder, int(sizeof folder)) != 0 && folder[0];
    if (m.embedded != -1 && haveFolder && c)
        PHOTOTEXTURE_ExtractEmbeddedImage(c, m.embedded, folder, handle);
    // The record is already assigned and counted here, so a picture that fails to load merely
    // leaves the handle 0. Without a folder, LoadImage goes straight to the search by name.
    const uint32_t texture = PHOTOTEXTURE_CreateRendererTexture(r, haveFolder ? folder : nullptr);
    if ((r = RecordAt(*store, index))) r->texture = texture;
}

// Compares what the parts' faces were drawn from, not finished records, and so avoids opening a
// catalogue. This holds only within one entry, where the same value refers to the same object
// catalogue; the search therefore goes back from the part to the entry's first part and no
// further.
int SharePhotoTexture(SCENE2D* store, int rank, int part) {
    int32_t first = 0, total = 0;
    if (!store->GetEntry3DSpan(rank, 1, &first, &total) || part < first || part >= first + total)
        return 0;
    const DRAWPRIM* b = FaceOf(*store, part);
    const ENTRY3DPART* bp = PartAt(*store, part);
    if (!b || !bp) return 0;
    const SBRUSH bb = b->brush;
    for (int k = part - 1; k >= first; --k) {
        const ENTRY3DPART* q = PartAt(*store, k);
        const DRAWPRIM* a = FaceOf(*store, k);
        if (!q || !a || q->photoTexture == -1 || q->decor != bp->decor) continue;
        const SBRUSH ab = a->brush;
        if (a->value != b->value || std::memcmp(a->brushBase, b->brushBase, 3) != 0 ||
            a->intensity != b->intensity || a->flags != b->flags || ab.style != bb.style ||
            ab.hatch != bb.hatch)
            continue;
        const int texture = q->photoTexture;
        const PHOTOTEXTURE* r = RecordAt(*store, texture);
        // A record with no references is a free slot that may be overwritten, so its contents are
        // not shared.
        if (!r || r->references <= 0) continue;
        AssignPhotoTexture(store, part, texture);
        return 1;
    }
    return 0;
}

void AssignPhotoTexture(SCENE2D* store, int part, int texture) {
    ENTRY3DPART* p = PartAt(*store, part);
    if (!p || !RecordAt(*store, texture)) return;
    // A part that holds the record already keeps its one reference.
    if (p->photoTexture == texture) return;
    // The part must not hold two references, so the old one goes first. Part and record are then
    // looked up again before they are written.
    if (p->photoTexture != -1) ReleasePartPhotoTexture(store, part);
    p = PartAt(*store, part);
    PHOTOTEXTURE* r = RecordAt(*store, texture);
    p->photoTexture = int16_t(texture);
    r->references = r->references + 1;
}

// The part loses its rank even when the record is gone or already free. The check on the count
// keeps it from going below zero, which matters because zero is what marks a slot as free.
void ReleasePartPhotoTexture(SCENE2D* store, int part) {
    ENTRY3DPART* p = PartAt(*store, part);
    if (!p) return;
    const int index = p->photoTexture;
    p->photoTexture = -1;
    PHOTOTEXTURE* r = RecordAt(*store, index);
    if (!r || r->references <= 0) return;
    r->references = r->references - 1;
    // The record stays where it is as a free slot: other parts keep their ranks.
    if (r->references == 0) ReleaseTexture(r);
}

int HasChangedParts(const SCENE2D* store) {
    for (int k = 0; k < store->parts.items.count; ++k) {
        const ENTRY3DPART* p = PartAt(*store, k);
        if (p && (p->flags & kPartChanged)) return 1;
    }
    return 0;
}

void ReleasePartsTextures(SCENE2D* store, int first, int n) {
    if (first < 0 || n <= 0) return;
    // The sum is made in 64 bits, so a very large n means "to the last part" and does not
    // overflow.
    const int end = int(std::min<int64_t>(int64_t(first) + n, store->parts.items.count));
    for (int k = first; k < end; ++k) {
        ENTRY3DPART* p = PartAt(*store, k);
        if (!p) continue;
        if (p->decor != -1) ReleasePartDecorBitmap(store, k);
        p = PartAt(*store, k);
        if (p && p->photoTexture != -1) ReleasePartPhotoTexture(store, k);
    }
}

void ReleaseEntries3DTextures(SCENE2D* store, int first, int n) {
    // A range that runs past the last entry is cut: with 10 entries, first 8 and n 5 leave 2. The
    // entries are then turned into one span of parts.
    if (first < 0 || n <= 0 || first >= store->parts.clusters.count) return;
    n = std::min(n, int(store->parts.clusters.count) - first);
    int32_t from = 0, total = 0;
    if (!store->GetEntry3DSpan(first, n, &from, &total) || total <= 0) return;
    ReleasePartsTextures(store, from, total);
}

// Only the renderer handles go; records, counts and the ranks held by parts stay. Free slots
// already have a handle of 0 and are passed over by ReleaseTexture.
void ReleasePhotoTextureImages(SCENE2D* store) {
    for (int i = 0; i < store->photoTextures.count; ++i)
        if (PHOTOTEXTURE* r = RecordAt(*store, i)) ReleaseTexture(r);
}

// ---------------------------------------------------------------------------------------
// Texture coordinates and files

int BuildTextureCoordinates(SCENE2D* store) {
    if (store->texCoords.itemSize != 2 * int(sizeof(float))) {
        if (store->texCoords.count != 0) return 1;
        store->texCoords.Create(kTexCoordGrowStep, 2 * int(sizeof(float)));
    }
    store->texCoords.Clear();
    const double s = store->unitFactor * 0.001;
    for (int k = 0; k < store->parts.items.count; ++k) {
        ENTRY3DPART* p = PartAt(*store, k);
        if (!p) continue;
        // Set first, so that each part skipped below is left without coordinates.
        p->firstTexCoord = -1;
        if (p->flags & kPartTextured) {
            int n = 0;
            const float* uv = store->UsePartTextureUV(k, &n);
            // A part with its own texture coordinates brings them ready made: three pairs, copied
            // to a local array before the list grows.
            float pairs[6];
            if (!uv || n < 3) continue;
            std::memcpy(pairs, uv, sizeof pairs);
            const int at = store->texCoords.count;
            if (!store->texCoords.AddItems(pairs, 3)) return 1;
            PartAt(*store, k)->firstTexCoord = at;
            continue;
        }
        const PHOTOTEXTURE* r = RecordAt(*store, p->photoTexture);
        if (!r || r->references <= 0) continue;
        const MATERIALEX m = MaterialOf(*r);
        // With neither a decor nor a picture there is nothing to map; the part shows its colour
        // only.
        if (r->decor == -1 && !m.picture[0]) continue;
        float* vertices = nullptr;
        int count = 0;
        if (store->UsePartVertices(k, &vertices, nullptr, &count) <= 0) continue;
        const ENTRY3DPART part = *p;
        POINT3D frame[3];
        if (!TextureFrame(*store, k, part, frame)) continue;

        const Vec p0 = FromPoint(frame[0], s);
        Vec u = Sub(FromPoint(frame[1], s), p0);
        Vec v = Sub(FromPoint(frame[2], s), p0);
        double lv = Length(v);
        if (lv == 0.0) lv = 1.0;
        // U made orthogonal to V.
        u = Sub(u, Scale(v, Dot(u, v) / lv / lv));
        double lu = Length(u);
        lv = Length(v);
        // Cover sizes are thousandths of the vertex unit. A size of 0 takes the length of the
        // frame's side, so the texture covers the frame once; the last fallback to 1 prevents a
        // division by zero.
        double su = m.coverWidth * 0.001, sv = m.coverHeight * 0.001;
        if (su == 0.0) su = lu;
        if (sv == 0.0) sv = lv;
        if (su == 0.0) su = 1.0;
        if (sv == 0.0) sv = 1.0;
        const bool decor = part.decor != -1;
        // A decor keeps the full sides, so its coordinates run from 0 to 1 across the frame. A
        // repeating texture gets unit sides, so the projection is a distance, divided by the cover
        // size below. On a side of length 2, a vertex at distance 1 gives 2 / 4 = 0.5 for a decor,
        // and 1 / 0.5 = 2 repeats for a cover width of 500.
        if (!decor) {
            if (lu != 0.0) u = Scale(u, 1.0 / lu);
            if (lv != 0.0) v = Scale(v, 1.0 / lv);
            lu = 1.0;
            lv = 1.0;
        }
        const double uu = lu * lu, vv = lv * lv;
        const int at = store->texCoords.count;
        for (int j = 0; j < count; ++j) {
            const float* w = vertices + 3 * j;
            const Vec d = Sub(Vec{w[0], w[1], w[2]}, p0);
            double tu = uu != 0.0 ? Dot(u, d) / uu : 0.0;
            double tv = vv != 0.0 ? Dot(v, d) / vv : 0.0;
            if (!decor) {
                // The texture repeats every su by sv.
                tu /= su;
                tv /= sv;
            }
            const float pair[2] = {float(tu), float(tv)};
            if (!store->texCoords.AddItem(pair)) return 1;
        }
        // Set only once all pairs are in the list, so a part whose pairs could not all be added
        // keeps -1.
        if (count > 0) PartAt(*store, k)->firstTexCoord = at;
    }
    return 1;
}

// Files are numbered by the record's rank, the same rank the parts hold: record 12 becomes
// TEX12.tga. Free slots and records without a picture leave gaps in the numbering, which must not
// be closed up.
int WritePhotoTextureFiles(SCENE2D* store, const char* folder) {
    const bool haveFolder = folder && folder[0];
    for (int i = 0; i < store->photoTextures.count; ++i) {
        const PHOTOTEXTURE* r = RecordAt(*store, i);
        // A free slot is no texture of any part; its decor rank may be stale.
        if (!r || r->references <= 0) continue;
        const int decor = r->decor;
        if (decor != -1) {
            RenderDecorBitmap(store, decor, folder, 1);
            continue;
        }
        if (!haveFolder || !r->material[offsetof(MATERIALEX, picture)]) continue;
        char name[32];
        char path[MAX_PATH];
        std::snprintf(name, sizeof name, "TEX%d.%s", i, "tga");
        if (!STRING_BuildFullFileName(path, folder, name, nullptr)) continue;
        // The folder for the output is also the one searched for an extracted embedded picture.
        HGLOBAL dib = PHOTOTEXTURE_LoadImage(r, folder);
        if (!dib) continue;
        // A file that cannot be written is skipped.
        DI3(dib, path);
        DI1(dib);
    }
    // Runs after the decor bitmaps were rendered, so that it reads their current file flags. The
    // part's mark is cleared first, so none is left over from an earlier run.
    for (int k = 0; k < store->parts.items.count; ++k) {
        ENTRY3DPART* p = PartAt(*store, k);
        if (!p) continue;
        p->flags &= ~kPartDecorFileWritten;
        if (p->decor == -1 || store->decors.itemSize != int(sizeof(DECORBITMAP))) continue;
        const auto* d = static_cast<const DECORBITMAP*>(store->decors.UseItem(p->decor));
        if (d && (d->files & kDecorFileColour)) p->flags |= kPartDecorFileWritten;
    }
    return 1;
}

} // namespace orvex
