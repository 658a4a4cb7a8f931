// The decor of a 3D entry's decor parts, rebuilt on demand: each marked part gets its decor
// drawings laid on its decor frames as the part's layer-1 primitives, coloured by the article's
// finishes; in flat decor mode the part also gets a decor bitmap and the 3D blocks its decor
// calls (handles) become part groups of the entry.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_decors.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/geometry/polygon3d.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/decor.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "engine/model/view/decor_bitmaps.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/decor_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

using scene2d_detail::ClusterSpan;

// Draw flags read by the decor rebuild.
constexpr uint32_t kDrawDecorWrap = 0x100;         // decor positions used again in turn
constexpr uint32_t kDrawDecorClip = 0x600;         // decor bounded by the visible outline
constexpr uint32_t kDrawBackClassesLow = 0x800000; // two-sided parts: classes 19-21 are back
constexpr uint32_t kDrawFlatDecor = 0x200000;      // the decor is drawn flat, in face units
// Primitive flags that choose the decor's drawing variant (draw flag bits 2 and 4).
constexpr int16_t kPrimVariant2 = 0x2000;
constexpr int16_t kPrimVariant4 = 0x4000;
// Parts never decorated: lights and snap faces; outside flat decor mode also those outside
// the view and back faces.
constexpr int32_t kPartNoDecor = kPartLight | kPartSnapInner | kPartSnapOuter;
constexpr int32_t kPartUnseen = kPartOutside | kPartBackFace;
// Type-42 frames of catalogues from this version on may carry their own finish.
constexpr int kFrameOwnFinishVersion = 30;
// The drawing variant a primitive chooses replaces the draw flags' bits 2 and 4.
constexpr uint32_t kDrawDecorVariants = 0x6;
constexpr uint32_t kDrawDecorVariant2 = 0x2;
constexpr uint32_t kDrawDecorVariant4 = 0x4;
// With the clip draw flags only the first parts are bounded by what the view sees of them.
constexpr int kBoundedParts = 2;

// Colour classes of the decor: the front side's (the article's finish, 11-18; the first three
// left out of frames on parts of neither side), the back or model side's (19-26; 19-21 left
// out with kDrawBackClassesLow), the handles' (27-34), the object's own finish (3-10), and the
// material class, which takes the finish handed to the mapping. Each finish has eight slots.
constexpr int kFrontClassFirst = 11;
constexpr int kFrontClassLowLast = 13;
constexpr int kFrontClassLast = 18;
constexpr int kBackClassFirst = 19;
constexpr int kBackClassLowLast = 21;
constexpr int kBackClassLast = 26;
constexpr int kHandleClassFirst = 27;
constexpr int kOwnClassFirst = 3;
constexpr int kFinishSlotCount = 8;
constexpr int kMaterialClass = 1;
// A decor set of 4 stands for the model's own set: the model choice + 4.
constexpr int kModelDecorSet = 4;
// A frame's points: its origin and the ends of its two sides, then its (set, drawing).
constexpr int kFrameValuesSlot = 3;
constexpr int kFrameWithValuesPoints = 4;

bool InClasses(int c, int first, int last) {
    return c >= first && c <= last;
}

// A list header that owns its memory for the length of the rebuild.
struct OwnedList {
    LIST list;
    OwnedList() { std::memset(static_cast<void*>(&list), 0, sizeof list); }
    ~OwnedList() { list.Destroy(); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
};

// The catalogue that stands in for a picture object's: blank, in memory.
struct BlankCatalogue {
    CATALOG* catalog = nullptr;
    BlankCatalogue() {
        catalog = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        if (catalog && !catalog->Create()) {
            catalog->Destroy();
            std::free(catalog);
            catalog = nullptr;
        }
    }
    ~BlankCatalogue() {
        if (!catalog) return;
        catalog->Destroy();
        std::free(catalog);
    }
    BlankCatalogue(const BlankCatalogue&) = delete;
    BlankCatalogue& operator=(const BlankCatalogue&) = delete;
};

// The decor set and drawing of the position numbered n: the last item of that number.
bool FindDecorPosition(const LIST& positions, int n, int* set, int* drawing) {
    bool found = false;
    for (int i = 0; i < positions.count; ++i) {
        DECORITEM item;
        std::memcpy(&item, positions.UseItem(i), sizeof item);
        if (item.position != n) continue;
        *set = item.kind;
        *drawing = item.decor;
        found = true;
    }
    return found;
}

// Moves the primitives of the scratch entry from `from` on by (dx, dy) in face units: the
// points that place them, the call point of a decor call, the position of a text.
void ShiftPrimitives(SCENE2D& t, int from, int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0) return;
    INDEX d{0, 0};
    if (!t.layer0.UseCluster(&d, 0)) return;
    for (int k = from; k < d.count; ++k) {
        DRAWPRIM prim;
        std::memcpy(&prim, t.layer0.UseItemInCluster(0, k), sizeof prim);
        int32_t n = 0;
        auto* pts = static_cast<POINT2D*>(t.points0.UseCluster(d.first + k, &n));
        if (!pts || n <= 0) continue;
        if (prim.type == primkind::kHandle) {
            if (n * int(sizeof(POINT2D)) < int(sizeof(DECORCALL))) continue;
            DECORCALL call;
            std::memcpy(&call, pts, sizeof call);
            call.x = int32_t(int64_t(call.x) + dx);
            call.y = int32_t(int64_t(call.y) + dy);
            std::memcpy(static_cast<void*>(pts), &call, sizeof call);
            continue;
        }
        const int moved = prim.type == primkind::kPicture ? 1 : prim.GetPositionPointCount(n);
        for (int i = 0; i < moved; ++i) {
            pts[i].x = int32_t(int64_t(pts[i].x) + dx);
            pts[i].y = int32_t(int64_t(pts[i].y) + dy);
        }
    }
}

// Every decor call of the scratch entry takes the handle finishes for classes 27 to 34.
void SetDecorCallTextures(SCENE2D& t, const int16_t* textures) {
    INDEX d{0, 0};
    if (!t.layer0.UseCluster(&d, 0)) return;
    for (int k = 0; k < d.count; ++k) {
        DRAWPRIM prim;
        std::memcpy(&prim, t.layer0.UseItemInCluster(0, k), sizeof prim);
        if (prim.type != primkind::kHandle) continue;
        int32_t n = 0;
        auto* pts = static_cast<uint8_t*>(t.points0.UseCluster(d.first + k, &n));
        if (!pts || n * int(sizeof(POINT2D)) < int(sizeof(DECORCALL))) continue;
        std::memcpy(pts + offsetof(DECORCALL, textures), textures, 8 * sizeof(int16_t));
    }
}

// A part's layer-1 primitives dropped with their points.
void EmptyLayer1(SCENE2D& s, int part) {
    if (part >= s.layer1.clusters.count) return;
    int32_t first = 0, count = 0;
    if (!ClusterSpan(s.layer1, part, 1, &first, &count)) return;
    if (count > 0 && int64_t(first) + count <= s.points1.clusters.count)
        s.points1.RemoveClusters(first, count);
    s.layer1.ClearCluster(part);
}

ENTRY3DPART ReadPart(const SCENE2D& s, int index) {
    ENTRY3DPART p;
    std::memcpy(&p, s.parts.items.UseItem(index), sizeof p);
    return p;
}

void ClearPartFlags(SCENE2D& s, int index, int32_t bits) {
    auto* p = static_cast<ENTRY3DPART*>(s.parts.items.UseItem(index));
    if (p) p->flags &= ~bits;
}

bool HasLayer1Call(const SCENE2D& s, int part) {
    INDEX d{0, 0};
    if (part >= s.layer1.clusters.count || !s.layer1.UseCluster(&d, part)) return false;
    for (int k = 0; k < d.count; ++k) {
        DRAWPRIM prim;
        std::memcpy(&prim, s.layer1.UseItemInCluster(part, k), sizeof prim);
        if (prim.type == primkind::kHandle) return true;
    }
    return false;
}

int CountPositions(const SCENE2D& s, int part) {
    const scene2d_detail::PARTPRIMS pp = scene2d_detail::PartPrimitives(s, part);
    int n = 0;
    for (int k = 0; k < pp.count; ++k)
        if (pp.prims[k].type == primkind::kDecor) ++n;
    return n;
}

// The finishes computed once per rebuild, for the first part rebuilt.
struct Finishes {
    bool done = false;
    FINISHSLOTS block{};
    FINISHSLOTS model{};
    FINISHSLOTS handles{};
    OwnedList handleRecords;
    LSSHORT decorSets{};
    std::vector<int32_t> sets;
    bool withModel = false;

    Finishes() { std::memset(static_cast<void*>(&decorSets), 0, sizeof decorSets); }
    ~Finishes() { decorSets.Destroy(); }
};

// Whether a 3D entry's parts were projected into the view: one of its primitives has 2D
// points.
bool IsEntryProjected(const SCENE2D& s, int rank) {
    int32_t first = 0, count = 0;
    if (!s.GetEntry3DSpan(rank, 1, &first, &count)) return false;
    for (int p = first; p < first + count && p < s.layer0.clusters.count; ++p) {
        INDEX prims{0, 0};
        s.layer0.UseCluster(&prims, p);
        for (int k = prims.first; k < prims.first + prims.count; ++k)
            if (k < s.points0.clusters.count && s.points0.GetClusterNb(k, 0) > 0) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// The rebuild in steps, over one record of the build.

// What the steps of one rebuild share: the store and the request, the catalogue read (a
// blank one for a picture object; the one opened again when drawing a decor bitmap reopened
// it) with its file, the observer, the block's decor positions, the finishes, the number of
// the last decor position met, and whether a part was rebuilt.
struct DECORREBUILD {
    SCENE2D& store;
    const DECOR3DBUILD& in;
    const CATALOG* catalog = nullptr;
    HFILE file = 0;
    BlankCatalogue blank;
    bool picture = false;
    bool flat = false;
    OBSERVER* observer = nullptr;
    OwnedList positions;
    int positionCount = 0;
    Finishes* fin = nullptr; // read once, for the first part rebuilt
    int position = -1;
    bool rebuiltAny = false;

    DECORREBUILD(SCENE2D& s, const DECOR3DBUILD& request) : store(s), in(request) {}
};

// One part being decorated: its rank among the entry's parts and in the store, its record,
// its outline, the side its first primitive's class gives it, the visible outline that bounds
// its decor (held by the caller), and the first frame met (a flat decor is drawn in its units).
struct PARTDECOR {
    int k = 0;
    int index = 0;
    ENTRY3DPART part{};
    POINT3D* outline = nullptr;
    int outlineCount = 0;
    bool front = false;
    bool back = false;
    const POINT3D* clip = nullptr;
    int clipCount = 0;
    bool haveFirstFrame = false;
    POINT3D firstFrame[3] = {};
};

// The observer of the store's projection, the catalogue (a blank one for a picture object or
// a caller that gives none) and the block's decor positions. False when there is nothing to
// rebuild with.
bool OpenDecorRebuild(DECORREBUILD& r) {
    SCENE2D& s = r.store;
    r.observer = (s.flags & kStoreParallel) ? &s.elevation : &s.perspective;
    r.observer->UpdateTrigAndClipPlanes();
    r.flat = (s.flags & kStoreFlatDecor) != 0;
    r.catalog = r.in.catalog;
    r.file = r.in.file;
    r.picture = r.in.objectKind == OBJTYPE_WMF || r.in.objectKind == OBJTYPE_BMP || !r.catalog;
    if (r.picture) {
        if (!r.blank.catalog) return false;
        r.catalog = r.blank.catalog;
        r.file = 0;
    }
    LIST& positions = r.positions.list;
    positions.Create(8, sizeof(DECORITEM));
    if (const VLIST* decors = r.catalog->UseVList(kCatListBlockDecors);
        decors && r.in.block >= 0 && r.in.block < decors->clusters.count &&
        decors->items.itemSize == int(sizeof(DECORITEM)))
        if (!decors->GetCluster(&positions, r.in.block, r.catalog->IsOnDemand() ? r.file : 0))
            positions.Clear();
    r.positionCount = positions.count;
    return true;
}

// What becomes of a part before its decor is laid.
enum class PartDecorStep { Rebuild, Emptied, LeftAlone };

// A part that is no decor part loses its layer-1 primitives; one that is not marked, has no
// points or is barred (a light or snap face; outside flat decor mode also one outside the view
// or a back face) is left alone but counts its decor positions, so that the parts after it
// keep theirs, and loses its mark.
PartDecorStep PartBeforeDecor(DECORREBUILD& r, PARTDECOR& p) {
    SCENE2D& s = r.store;
    p.part = ReadPart(s, p.index);
    const int32_t pf = p.part.flags;
    if (!(pf & kPartDecor)) {
        EmptyLayer1(s, p.index);
        return PartDecorStep::Emptied;
    }
    p.outline = s.UseEntryPoints3D(p.index, &p.outlineCount);
    const int32_t barred = kPartNoDecor | (r.flat ? 0 : kPartUnseen);
    if (!(pf & kPartDecorToBuild) || !p.outline || p.outlineCount <= 0 || (pf & barred)) {
        r.position += CountPositions(s, p.index);
        ClearPartFlags(s, p.index, kPartDecorToBuild);
        return PartDecorStep::LeftAlone;
    }
    return PartDecorStep::Rebuild;
}

// The finishes of the article, read once for the first part rebuilt. The handle records are
// asked for with textured faces too: without them the doors would lose their handles (drawn
// or called in 3D) whenever faces are textured, as in the photo and the 3D renderer.
void ReadDecorFinishes(DECORREBUILD& r) {
    Finishes& fin = *r.fin;
    if (fin.done) return;
    fin.done = true;
    fin.withModel = r.in.modelChoice != -1;
    r.catalog->GetFinishPensAndBrushes(r.in.texture, r.in.optionRanks, r.in.optionCount,
                                       r.in.modelChoice, r.in.choiceRanks, r.in.choiceCount,
                                       &fin.block, &fin.model, &fin.handles,
                                       &fin.handleRecords.list, &fin.decorSets, r.file);
    for (int i = 0; i < fin.decorSets.count; ++i) {
        int16_t v;
        std::memcpy(&v, fin.decorSets.UseItem(i), sizeof v);
        fin.sets.push_back(v);
    }
}

// The side of the part by its first primitive's class (front 11-18, back 19-26), and with the
// clip draw flags the part's outline as the view sees it, in camera axes, for the first parts.
void PartSideAndBound(DECORREBUILD& r, PARTDECOR& p, LIST& bound) {
    const scene2d_detail::PARTPRIMS pp = scene2d_detail::PartPrimitives(r.store, p.index);
    const int firstClass = pp.count > 0 ? pp.prims[0].colourClass : 0;
    p.front = InClasses(firstClass, kFrontClassFirst, kFrontClassLast);
    p.back = InClasses(firstClass, kBackClassFirst, kBackClassLast);

    bound.Create(16, sizeof(POINT3D));
    if (!(r.in.drawFlags & kDrawDecorClip) || p.k >= kBoundedParts) return;
    OBSERVER& observer = *r.observer;
    std::vector<POINT3D> turned(static_cast<size_t>(p.outlineCount));
    observer.RotatePoints3D(p.outlineCount, p.outline, turned.data(), nullptr, nullptr);
    PLANENORMAL normals[6];
    const int held = int(observer.clipCount);
    const int planes = held < 0 ? 0 : (held > 6 ? 6 : held);
    for (int j = 0; j < planes; ++j)
        normals[j] = PLANENORMAL{observer.clipNormals[j].x, observer.clipNormals[j].y,
                                 observer.clipNormals[j].z};
    const int clipped = POINT3D::Polygon_ClipByPlanes(turned.data(), p.outlineCount, 1,
                                                      observer.clipPoints, normals, planes, &bound);
    if (clipped == 0) bound.SetItems(turned.data(), p.outlineCount);
    if (clipped != 2 && bound.count > 0) {
        p.clip = static_cast<const POINT3D*>(bound.UseItems());
        p.clipCount = bound.count;
    }
}

// The decor set and drawing a decor primitive asks for: a decor position takes the next
// position's item; a frame names its own, unless it is meant for the other side of its part
// (or, on a part of neither side, for the side the draw flags leave out) or has no values.
// False when the primitive gets no decor.
bool DecorOfPrimitive(DECORREBUILD& r, const PARTDECOR& p, const DRAWPRIM& prim, const POINT3D* q,
                      int n, int* set, int* drawing) {
    if (prim.type == primkind::kDecor) {
        ++r.position;
        return FindDecorPosition(r.positions.list, r.position, set, drawing);
    }
    const int base = prim.baseClass;
    if ((p.front && InClasses(base, kBackClassFirst, kBackClassLast)) ||
        (p.back && InClasses(base, kFrontClassFirst, kFrontClassLast)))
        return false;
    if (!p.front && !p.back &&
        ((r.in.drawFlags & kDrawBackClassesLow)
             ? InClasses(base, kBackClassFirst, kBackClassLowLast)
             : InClasses(base, kFrontClassFirst, kFrontClassLowLast)))
        return false;
    if (n < kFrameWithValuesPoints) return false;
    *set = q[kFrameValuesSlot].x;
    *drawing = q[kFrameValuesSlot].y;
    return true;
}

// One decor block laid on the frame of a decor primitive into the scratch entry: the frame in
// camera axes, the drawing variant the primitive chooses, the finish (a frame's own from the
// catalogue version that gives frames one), the sets and handle records of the finishes. In
// flat decor mode the block is moved into the units of the part's first frame. False when the
// mapping fails.
bool LayDecorBlock(DECORREBUILD& r, PARTDECOR& p, SCENE2D& t, const DRAWPRIM& prim,
                   const POINT3D (&frame3)[3], int set, int drawing) {
    POINT3DD frame[3];
    r.observer->RotatePoints3DD(3, frame3, frame);

    uint32_t mapFlags = r.in.drawFlags;
    if (prim.flags & kPrimVariant2)
        mapFlags = (mapFlags & ~kDrawDecorVariants) | kDrawDecorVariant2;
    if (prim.flags & kPrimVariant4)
        mapFlags = (mapFlags & ~kDrawDecorVariants) | kDrawDecorVariant4;
    if (r.flat) mapFlags |= kDrawFlatDecor;

    uint8_t colourClass = r.in.material;
    int32_t value = r.in.texture;
    if (prim.type == primkind::kDecorFrame && r.catalog->version >= kFrameOwnFinishVersion &&
        prim.colourClass != kMaterialClass) {
        colourClass = prim.colourClass;
        value = prim.value;
    }

    DECORBLOCK2D decor{};
    decor.set = set;
    decor.drawing = drawing;
    const Finishes& fin = *r.fin;
    decor.sets = fin.sets.empty() ? nullptr : fin.sets.data();
    decor.setCount = int(fin.sets.size());
    decor.handles = fin.handleRecords.list.itemSize ? &fin.handleRecords.list : nullptr;
    decor.intensityOffset = 0;

    INDEX before{0, 0};
    t.layer0.UseCluster(&before, 0);
    if (!orvex::MapDecorBlockOnFace(&t, {.catalog = r.catalog,
                                         .file = r.file,
                                         .part = &p.part,
                                         .block = &decor,
                                         .frame = frame,
                                         .clip = p.clip,
                                         .clipCount = p.clipCount,
                                         .scale = r.in.scale,
                                         .colourClass = uint8_t(colourClass),
                                         .texture = value,
                                         .buildFlags = uint32_t(mapFlags),
                                         .flat = r.flat ? 1 : 0}))
        return false;
    if (r.flat && p.haveFirstFrame) {
        const int32_t dx =
            int32_t(std::lround(frame3[0].Projection(&p.firstFrame[0], &p.firstFrame[1])));
        const int32_t dy =
            int32_t(std::lround(frame3[0].Projection(&p.firstFrame[0], &p.firstFrame[2])));
        ShiftPrimitives(t, before.count, dx, dy);
    }
    return true;
}

// Every decor position and frame of the part gets its decor block in the scratch entry, in
// the order of the part's primitives.
void LayPartDecor(DECORREBUILD& r, PARTDECOR& p, SCENE2D& t) {
    SCENE2D& s = r.store;
    const int count = scene2d_detail::PartPrimitives(s, p.index).count;
    for (int j = 0; j < count; ++j) {
        // Read afresh: the mapping grows other lists of this store, never these.
        const scene2d_detail::PARTPRIMS now = scene2d_detail::PartPrimitives(s, p.index);
        if (j >= now.count) break;
        DRAWPRIM prim;
        std::memcpy(&prim, &now.prims[j], sizeof prim);
        if (prim.type != primkind::kDecor && prim.type != primkind::kDecorFrame) continue;
        int32_t n = 0;
        const auto* q = static_cast<const POINT3D*>(s.points3D0.UseCluster(now.first + j, &n));
        POINT3D frame3[3] = {};
        const bool framed = q && n >= 3;
        if (framed) std::memcpy(frame3, q, sizeof frame3);
        if (framed && !p.haveFirstFrame) {
            p.haveFirstFrame = true;
            std::memcpy(p.firstFrame, frame3, sizeof p.firstFrame);
        }

        int set = -1, drawing = -1;
        if (!DecorOfPrimitive(r, p, prim, q, n, &set, &drawing)) continue;
        if (!framed) continue;
        if (set == kModelDecorSet) set = r.in.modelChoice + kModelDecorSet;
        if (set == -1 || drawing == -1) continue;
        if (!LayDecorBlock(r, p, t, prim, frame3, set, drawing)) break;
    }
}

// The decor coloured by class: the article's finish for the front classes, the model side's
// when there is one, the handles' when there are handle records (and, in flat decor mode, the
// handles' finishes handed to the calls), the object's own pens and brushes for classes 3-10.
void ColourPartDecor(const DECORREBUILD& r, SCENE2D& t) {
    const Finishes& fin = *r.fin;
    t.SetEntriesPensAndBrushes(0, 1, kFrontClassFirst, kFinishSlotCount, fin.block.slots,
                               fin.block.pens, fin.block.brushes);
    if (fin.withModel)
        t.SetEntriesPensAndBrushes(0, 1, kBackClassFirst, kFinishSlotCount, fin.model.slots,
                                   fin.model.pens, fin.model.brushes);
    if (fin.handleRecords.list.count > 0)
        t.SetEntriesPensAndBrushes(0, 1, kHandleClassFirst, kFinishSlotCount, fin.handles.slots,
                                   fin.handles.pens, fin.handles.brushes);
    if (r.flat) SetDecorCallTextures(t, fin.handles.slots);
    if (r.in.pens || r.in.brushes)
        t.SetEntriesPensAndBrushes(0, 1, kOwnClassFirst, kFinishSlotCount, nullptr, r.in.pens,
                                   r.in.brushes);
}

// The decor drawn in flat decor mode becomes the part's decor bitmap, and the 3D blocks the
// decor calls (handles) are built for the entry's decor part groups. Drawing the bitmap may
// have opened the current catalogue again under another spool entry (then it is read from
// there) or reopened a catalogue read on demand, closing the file it was read through (then
// the handles are read through its file now).
void FlatPartDecor(DECORREBUILD& r, const PARTDECOR& p, SCENE2D& calls) {
    SCENE2D& s = r.store;
    char before[kSpoolPathSize] = {};
    char after[kSpoolPathSize] = {};
    LCGCCN1(before);
    const bool current = !r.picture && CATALOGSPOOL_GetCurrent() == r.catalog;
    orvex::SetPartDecorBitmap(&s, p.index, r.in.folder, r.in.resolution);
    LCGCCN1(after);
    if (before[0] && std::strncmp(before, after, sizeof before) != 0) {
        int handle = 0;
        CATALOG* again = LCUCS1(before, &handle);
        if (again && current) {
            r.catalog = again;
            r.file = HFILE(handle);
        }
    }
    if (r.catalog->IsOnDemand() && r.catalog->fileHandle > 0) r.file = r.catalog->fileHandle;
    if (p.haveFirstFrame && HasLayer1Call(s, p.index))
        orvex::BuildPartDecorCalls3D(&calls, r.catalog, r.file, &s, p.index, p.firstFrame);
}

// One marked part's decor rebuilt: laid into a scratch entry, coloured, put as the part's
// layer 1 in place of the former decor (its decor bitmap released), and in flat decor mode
// drawn as its bitmap with its calls built.
void RebuildPartDecor(DECORREBUILD& r, PARTDECOR& p, SCENE2D& calls) {
    SCENE2D& s = r.store;
    ReadDecorFinishes(r);
    SCENE2DSCRATCH aside(uint16_t(kStorePlan), s.unitFactor);
    if (!aside.store) {
        ClearPartFlags(s, p.index, kPartDecorToBuild);
        return;
    }
    SCENE2D& t = *aside.store;
    t.flags = s.flags & ~kStoreInteractivity;
    t.elevation = s.elevation;
    t.perspective = s.perspective;

    // The visible outline lives while the decor is laid, and goes before the scratch entry.
    OwnedList bound;
    PartSideAndBound(r, p, bound.list);
    LayPartDecor(r, p, t);
    ColourPartDecor(r, t);

    s.PutEntryFromScene2D(p.index, &t, 1);
    r.rebuiltAny = true;
    if (ReadPart(s, p.index).decor >= 0) orvex::ReleasePartDecorBitmap(&s, p.index);
    if (r.flat) FlatPartDecor(r, p, calls);
    ClearPartFlags(s, p.index, kPartDecorToBuild);
}

// The blocks the flat decor calls (handles) replace the entry's decor part groups; built
// after the view was projected, they are projected now, or the view would draw them nowhere.
void PutDecorCalls(DECORREBUILD& r, int rank, SCENE2D& calls) {
    SCENE2D& s = r.store;
    const bool project = r.flat && calls.parts.items.count > 0 &&
                         !(s.flags & kStoreProjectionOld) && IsEntryProjected(s, rank);
    s.PutEntry3DFromScene2D(rank, &calls, 1);
    if (project) s.ProjectEntries3D(rank, 1, 7, HDC(0), nullptr);
}

} // namespace

namespace orvex {

int BuildEntry3DDecor(SCENE2D* store, int rank, const DECOR3DBUILD& decorOf, int* built) {
    if (built) *built = 0;
    int32_t firstPart = 0, partCount = 0;
    if (rank < 0 || rank >= store->GetEntry3DNb() ||
        !store->GetEntry3DSpan(rank, 1, &firstPart, &partCount) || partCount <= 0)
        return 1;

    DECORREBUILD r(*store, decorOf);
    if (!OpenDecorRebuild(r)) return 1;
    // The 3D blocks called by the decor, gathered for the entry's decor part groups.
    SCENE2DSCRATCH calls(uint16_t(kStore3D), store->unitFactor);
    if (!calls.store) return 1;
    Finishes fin;
    r.fin = &fin;

    for (int k = 0; k < partCount; ++k) {
        PARTDECOR p;
        p.k = k;
        p.index = firstPart + k;
        if ((decorOf.drawFlags & kDrawDecorWrap) && r.position + 1 == r.positionCount)
            r.position = -1;
        if (store->layer1.clusters.count == p.index && !store->layer1.AddCluster(nullptr, 0)) break;
        if (PartBeforeDecor(r, p) != PartDecorStep::Rebuild) continue;
        RebuildPartDecor(r, p, *calls.store);
    }

    if (r.rebuiltAny) {
        PutDecorCalls(r, rank, *calls.store);
        if (built) *built = 1;
    }
    return 1;
}

void InvalidateAllEntriesDecor(SCENE2D* store) {
    ClearDecorBitmaps(store);
    store->InvalidateEntries3DDecor(0, store->GetEntry3DNb());
}

int HasDecorToRebuild(const SCENE2D* store) {
    // The parts read as one array: an item read through the list costs a block look-up.
    const LIST& items = store->parts.items;
    const auto* base = static_cast<const char*>(items.UseItems());
    if (base && items.itemSize >= int(sizeof(int32_t)) && items.count <= items.capacity) {
        for (int i = 0; i < items.count; ++i) {
            int32_t flags = 0;
            std::memcpy(&flags, base + int64_t(i) * items.itemSize + offsetof(ENTRY3DPART, flags),
                        sizeof flags);
            if (flags & kPartDecorToBuild) return 1;
        }
        return 0;
    }
    for (int i = 0; i < items.count; ++i)
        if (ReadPart(*store, i).flags & kPartDecorToBuild) return 1;
    return 0;
}

} // namespace orvex
