// The decor of a 3D entry's decor parts, rebuilt on demand: each marked part gets its decor
// drawings laid on its decor frames as the part's layer-1 primitives, coloured by the article's
// finishes; in flat decor mode the part also gets a decor bitmap and the 3D blocks its decor
// calls (handles) become part groups of the entry.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_decors.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/geometry/polygon3d.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/decor.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"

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

constexpr uint8_t kDecorPosition = 17;
constexpr uint8_t kDecorFrame = 42;
constexpr uint8_t kDecorCall = 21;
constexpr uint8_t kText = 37;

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
        if (prim.type == kDecorCall) {
            if (n * int(sizeof(POINT2D)) < int(sizeof(DECORCALL))) continue;
            DECORCALL call;
            std::memcpy(&call, pts, sizeof call);
            call.x = int32_t(int64_t(call.x) + dx);
            call.y = int32_t(int64_t(call.y) + dy);
            std::memcpy(static_cast<void*>(pts), &call, sizeof call);
            continue;
        }
        const int moved = prim.type == kText ? 1 : prim.GetPositionPointCount(n);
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
        if (prim.type != kDecorCall) continue;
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
        if (prim.type == kDecorCall) return true;
    }
    return false;
}

int CountPositions(const SCENE2D& s, int part) {
    const scene2d_detail::PARTPRIMS pp = scene2d_detail::PartPrimitives(s, part);
    int n = 0;
    for (int k = 0; k < pp.count; ++k)
        if (pp.prims[k].type == kDecorPosition) ++n;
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

} // namespace

int SCENE2D::BuildEntry3DDecor(int rank, const DECOR3DBUILD& decorOf, int* built) {
    const CATALOG* catalog = decorOf.catalog;
    HFILE file = decorOf.file;
    const int block = decorOf.block;
    const int16_t* optionRanks = decorOf.optionRanks;
    const int optionCount = decorOf.optionCount;
    const int modelChoice = decorOf.modelChoice;
    const int16_t* choiceRanks = decorOf.choiceRanks;
    const int choiceCount = decorOf.choiceCount;
    const double* scale = decorOf.scale;
    const uint8_t material = decorOf.material;
    const int16_t texture = decorOf.texture;
    const SPEN* pens = decorOf.pens;
    const SBRUSH* brushes = decorOf.brushes;
    const uint32_t drawFlags = decorOf.drawFlags;
    const uint8_t objectKind = decorOf.objectKind;
    const char* folder = decorOf.folder;
    const double resolution = decorOf.resolution;
    if (built) *built = 0;
    int32_t firstPart = 0, partCount = 0;
    if (rank < 0 || rank >= GetEntry3DNb() || !GetEntry3DSpan(rank, 1, &firstPart, &partCount) ||
        partCount <= 0)
        return 1;

    OBSERVER& observer = (flags & kStoreParallel) ? elevation : perspective;
    observer.UpdateTrigAndClipPlanes();
    const bool flat = (flags & kStoreFlatDecor) != 0;

    // A picture object has no catalogue of its own; neither has a caller that gives none.
    BlankCatalogue blank;
    const bool picture = objectKind == 15 || objectKind == 20 || !catalog;
    if (picture) {
        if (!blank.catalog) return 1;
        catalog = blank.catalog;
        file = 0;
    }

    OwnedList positions;
    positions.list.Create(8, sizeof(DECORITEM));
    if (const VLIST* decors = catalog->UseVList(kCatListBlockDecors);
        decors && block >= 0 && block < decors->clusters.count &&
        decors->items.itemSize == int(sizeof(DECORITEM)))
        if (!decors->GetCluster(&positions.list, block, catalog->IsOnDemand() ? file : 0))
            positions.list.Clear();
    const int positionCount = positions.list.count;

    // The 3D blocks called by the decor, gathered for the entry's decor part groups.
    SCENE2DSCRATCH calls(uint16_t(kStore3D), unitFactor);
    if (!calls.store) return 1;

    Finishes fin;
    bool rebuiltAny = false;
    int m = -1;
    for (int k = 0; k < partCount; ++k) {
        const int index = firstPart + k;
        if ((drawFlags & kDrawDecorWrap) && m + 1 == positionCount) m = -1;
        if (layer1.clusters.count == index && !layer1.AddCluster(nullptr, 0)) break;

        const ENTRY3DPART part = ReadPart(*this, index);
        const int32_t pf = part.flags;
        if (!(pf & kPartDecor)) {
            EmptyLayer1(*this, index);
            continue;
        }
        int outlineCount = 0;
        POINT3D* outline = UseEntryPoints3D(index, &outlineCount);
        const int32_t barred = kPartNoDecor | (flat ? 0 : kPartUnseen);
        if (!(pf & kPartDecorToBuild) || !outline || outlineCount <= 0 || (pf & barred)) {
            m += CountPositions(*this, index);
            ClearPartFlags(*this, index, kPartDecorToBuild);
            continue;
        }

        if (!fin.done) {
            fin.done = true;
            fin.withModel = modelChoice != -1;
            // The handle records are asked for with textured faces too: without them the
            // doors would lose their handles (drawn or called in 3D) whenever faces are
            // textured, as in the photo and the 3D renderer.
            catalog->GetFinishPensAndBrushes(texture, optionRanks, optionCount, modelChoice,
                                             choiceRanks, choiceCount, &fin.block, &fin.model,
                                             &fin.handles, &fin.handleRecords.list, &fin.decorSets,
                                             file);
            for (int i = 0; i < fin.decorSets.count; ++i) {
                int16_t v;
                std::memcpy(&v, fin.decorSets.UseItem(i), sizeof v);
                fin.sets.push_back(v);
            }
        }

        SCENE2DSCRATCH aside(uint16_t(kStorePlan), unitFactor);
        if (!aside.store) {
            ClearPartFlags(*this, index, kPartDecorToBuild);
            continue;
        }
        SCENE2D& t = *aside.store;
        t.flags = flags & ~kStoreInteractivity;
        t.elevation = elevation;
        t.perspective = perspective;

        const scene2d_detail::PARTPRIMS pp = scene2d_detail::PartPrimitives(*this, index);
        const int firstClass = pp.count > 0 ? pp.prims[0].colourClass : 0;
        const bool front = InClasses(firstClass, 11, 18);
        const bool back = InClasses(firstClass, 19, 26);

        // The visible outline that bounds the decor, in camera axes.
        OwnedList bound;
        bound.list.Create(16, sizeof(POINT3D));
        const POINT3D* clip = nullptr;
        int clipCount = 0;
        if ((drawFlags & kDrawDecorClip) && k < 2) {
            std::vector<POINT3D> turned(static_cast<size_t>(outlineCount));
            observer.RotatePoints3D(outlineCount, outline, turned.data(), nullptr, nullptr);
            PLANENORMAL normals[6];
            const int held = int(observer.clipCount);
            const int planes = held < 0 ? 0 : (held > 6 ? 6 : held);
            for (int j = 0; j < planes; ++j)
                normals[j] = PLANENORMAL{observer.clipNormals[j].x, observer.clipNormals[j].y,
                                         observer.clipNormals[j].z};
            const int r = POINT3D::Polygon_ClipByPlanes(
                turned.data(), outlineCount, 1, observer.clipPoints, normals, planes, &bound.list);
            if (r == 0) bound.list.SetItems(turned.data(), outlineCount);
            if (r != 2 && bound.list.count > 0) {
                clip = static_cast<const POINT3D*>(bound.list.UseItems());
                clipCount = bound.list.count;
            }
        }

        bool haveFirstFrame = false;
        POINT3D firstFrame[3] = {};
        for (int j = 0; j < pp.count; ++j) {
            // Read afresh: the mapping grows other lists of this store, never these.
            const scene2d_detail::PARTPRIMS now = scene2d_detail::PartPrimitives(*this, index);
            if (j >= now.count) break;
            DRAWPRIM prim;
            std::memcpy(&prim, &now.prims[j], sizeof prim);
            if (prim.type != kDecorPosition && prim.type != kDecorFrame) continue;
            int32_t n = 0;
            const auto* q = static_cast<const POINT3D*>(points3D0.UseCluster(now.first + j, &n));
            POINT3D frame3[3] = {};
            const bool framed = q && n >= 3;
            if (framed) std::memcpy(frame3, q, sizeof frame3);
            if (framed && !haveFirstFrame) {
                haveFirstFrame = true;
                std::memcpy(firstFrame, frame3, sizeof firstFrame);
            }

            int set = -1, drawing = -1;
            if (prim.type == kDecorPosition) {
                ++m;
                if (!FindDecorPosition(positions.list, m, &set, &drawing)) continue;
            } else {
                const int base = prim.baseClass;
                if ((front && InClasses(base, 19, 26)) || (back && InClasses(base, 11, 18)))
                    continue;
                if (!front && !back &&
                    ((drawFlags & kDrawBackClassesLow) ? InClasses(base, 19, 21)
                                                       : InClasses(base, 11, 13)))
                    continue;
                if (n < 4) continue;
                set = q[3].x;
                drawing = q[3].y;
            }
            if (!framed) continue;
            if (set == 4) set = modelChoice + 4;
            if (set == -1 || drawing == -1) continue;

            POINT3DD frame[3];
            observer.RotatePoints3DD(3, frame3, frame);

            uint32_t mapFlags = drawFlags;
            if (prim.flags & kPrimVariant2) mapFlags = (mapFlags & ~6u) | 2u;
            if (prim.flags & kPrimVariant4) mapFlags = (mapFlags & ~6u) | 4u;
            if (flat) mapFlags |= kDrawFlatDecor;

            uint8_t colourClass = material;
            int32_t value = texture;
            if (prim.type == kDecorFrame && catalog->version >= kFrameOwnFinishVersion &&
                prim.colourClass != 1) {
                colourClass = prim.colourClass;
                value = prim.value;
            }

            DECORBLOCK2D decor{};
            decor.set = set;
            decor.drawing = drawing;
            decor.sets = fin.sets.empty() ? nullptr : fin.sets.data();
            decor.setCount = int(fin.sets.size());
            decor.handles = fin.handleRecords.list.itemSize ? &fin.handleRecords.list : nullptr;
            decor.intensityOffset = 0;

            INDEX before{0, 0};
            t.layer0.UseCluster(&before, 0);
            if (!t.MapDecorBlockOnFace({.catalog = catalog,
                                        .file = file,
                                        .part = &part,
                                        .block = &decor,
                                        .frame = frame,
                                        .clip = clip,
                                        .clipCount = clipCount,
                                        .scale = scale,
                                        .colourClass = uint8_t(colourClass),
                                        .texture = value,
                                        .buildFlags = uint32_t(mapFlags),
                                        .flat = flat ? 1 : 0}))
                break;
            // A flat decor is drawn in the units of the part's first frame.
            if (flat && haveFirstFrame) {
                const int32_t dx =
                    int32_t(std::lround(frame3[0].Projection(&firstFrame[0], &firstFrame[1])));
                const int32_t dy =
                    int32_t(std::lround(frame3[0].Projection(&firstFrame[0], &firstFrame[2])));
                ShiftPrimitives(t, before.count, dx, dy);
            }
        }

        t.SetEntriesPensAndBrushes(0, 1, 11, 8, fin.block.slots, fin.block.pens, fin.block.brushes);
        if (fin.withModel)
            t.SetEntriesPensAndBrushes(0, 1, 19, 8, fin.model.slots, fin.model.pens,
                                       fin.model.brushes);
        if (fin.handleRecords.list.count > 0)
            t.SetEntriesPensAndBrushes(0, 1, 27, 8, fin.handles.slots, fin.handles.pens,
                                       fin.handles.brushes);
        if (flat) SetDecorCallTextures(t, fin.handles.slots);
        if (pens || brushes) t.SetEntriesPensAndBrushes(0, 1, 3, 8, nullptr, pens, brushes);

        PutEntryFromScene2D(index, &t, 1);
        rebuiltAny = true;
        if (ReadPart(*this, index).decor >= 0) ReleasePartDecorBitmap(index);
        if (flat) {
            char before[kSpoolPathSize] = {};
            char after[kSpoolPathSize] = {};
            LCGCCN1(before);
            const bool current = !picture && CATALOGSPOOL_GetCurrent() == catalog;
            SetPartDecorBitmap(index, folder, resolution);
            LCGCCN1(after);
            if (before[0] && std::strncmp(before, after, sizeof before) != 0) {
                int handle = 0;
                CATALOG* again = LCUCS1(before, &handle);
                if (again && current) {
                    catalog = again;
                    file = HFILE(handle);
                }
            }
            // Drawing the bitmap may have opened a catalogue read on demand again, closing the
            // file it was read through: the handles it calls are read through its file now.
            if (catalog->IsOnDemand() && catalog->fileHandle > 0) file = catalog->fileHandle;
            if (haveFirstFrame && HasLayer1Call(*this, index))
                calls.store->BuildPartDecorCalls3D(catalog, file, this, index, firstFrame);
        }
        ClearPartFlags(*this, index, kPartDecorToBuild);
    }

    if (rebuiltAny) {
        // The blocks the flat decor calls (handles) are new parts, built after the view was
        // projected: they are projected now, or the view would draw them nowhere.
        const bool project = flat && calls.store->parts.items.count > 0 &&
                             !(flags & kStoreProjectionOld) && IsEntryProjected(*this, rank);
        PutEntry3DFromScene2D(rank, calls.store, 1);
        if (project) ProjectEntries3D(rank, 1, 7, HDC(0), nullptr);
        if (built) *built = 1;
    }
    return 1;
}

void SCENE2D::InvalidateAllEntriesDecor() {
    ClearDecorBitmaps();
    InvalidateEntries3DDecor(0, GetEntry3DNb());
}

int SCENE2D::HasDecorToRebuild() const {
    // The parts read as one array: an item read through the list costs a block look-up.
    const LIST& items = parts.items;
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
        if (ReadPart(*this, i).flags & kPartDecorToBuild) return 1;
    return 0;
}
