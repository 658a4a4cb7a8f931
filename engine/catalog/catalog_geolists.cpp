/*
 * Reads, searches and edits the vector drawings of a catalogue: 2D drawings kept in geometry sets
 * and one group of 3D drawings. A group is three lists side by side: drawing records, primitives
 * clustered by drawing, and parameter slots clustered by primitive rank. DRAWINGGROUP names the
 * three, so one set of group functions serves both dimensions, and the CATALOG methods and flat
 * exports check the set and forward to them. Points may be stored packed or as slots, so code that
 * edits in place tests the packed flag first. Moving a drawing inserts a copy, redirects the
 * references, then deletes the source.
 */
#include "engine/catalog/catalog_geolists.h"

#include "engine/base/date.h"
#include "engine/base/file.h"
#include "engine/base/measureunit.h"
#include "engine/base/module.h"
#include "engine/base/number.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog_geometry.h"
#include "engine/catalog/catalog_items.h"
#include "engine/catalog/catalog_pictures.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// A packed coordinate is a 16-bit numerator over this value, so 8192 stands for half of the size,
// and the int16 range reaches from -2 to just under 2.
constexpr int kPackedOne = 16384;

// A set needs both its record in the set list and its own drawing list. Sets take five list
// numbers in a row, so set 3 starts at kGeometryListBase + 15. The range is tested first so that
// no list number is formed from a bad set.
bool SetExists(const CATALOG* c, int set) {
    const LIST* sets = c->UseList(kCatListGeometrySets);
    return sets && set >= 0 && set < sets->count && c->UseList(kGeometryListBase + 5 * set);
}

// Item sizes are compared with the compiled layouts because later code casts raw items to
// PRIMITIVE and to slots of g.slotSize. A group with other sizes is refused here instead of being
// read out of step.
bool GroupSane(const CATALOG* c, const DRAWINGGROUP& g) {
    const LIST* d = c->UseList(g.drawings);
    const LIST* p = c->UseList(g.primitives);
    const VLIST* v = c->UseVList(g.params);
    return d && p && v && p->itemSize == kPrimitiveRecordSize && v->items.itemSize == g.slotSize &&
           d->itemSize == (g.is3D ? k3DDrawingSize : k2DDrawingSize);
}

// A missing list counts as zero drawings, so a range test against it fails in the ordinary way.
int DrawingNb(const CATALOG* c, const DRAWINGGROUP& g) {
    const LIST* d = c->UseList(g.drawings);
    return d ? d->count : 0;
}

// n counts parameter slots, and a slot has room for four packed points: n = 2 gives at most 8
// points, of which Tab_CountUsed says how many to unpack. Points are appended, so the caller
// clears the list first.
void Unpack2D(const void* items, int n, LIST* out) {
    const auto* pk = static_cast<const PACKPOINT2D*>(items);
    const int used = PACKPOINT2D::Tab_CountUsed(pk, n * 4);
    for (int i = 0; i < used; ++i) {
        VPOINT2D v;
        v.Init();
        const int16_t xs[2] = {pk[i].x, pk[i].y};
        for (int a = 0; a < 2; ++a) {
            // Each coordinate becomes a reduced fraction of the size with a zero offset: 4096 over
            // 16384 turns into 1 over 4.
            int16_t num = xs[a], den = kPackedOne;
            MATH_ReduceFraction(&num, &den);
            v.axis[a] = {num, den, 0};
        }
        out->AddItem(&v);
    }
}

// The 3D counterpart of Unpack2D, again four points to a slot and appending to the list. The
// fourth field of a packed point is not read.
void Unpack3D(const void* items, int n, LIST* out) {
    const auto* pk = static_cast<const PACKPOINT3D*>(items);
    const int used = PTM15(pk, n * 4);
    for (int i = 0; i < used; ++i) {
        VPOINT3D v;
        v.Init();
        const int16_t xs[3] = {pk[i].x, pk[i].y, pk[i].z};
        for (int a = 0; a < 3; ++a) {
            int16_t num = xs[a], den = kPackedOne;
            MATH_ReduceFraction(&num, &den);
            v.axis[a] = {num, den, 0};
        }
        out->AddItem(&v);
    }
}

// The stored record and slot items of a primitive, packed when its points allow.
int StoredForm(const DRAWINGGROUP& g, const PRIMITIVE* prim, const void* slots, int count,
               PRIMITIVE* out, LIST* data) {
    // Null slots are accepted only together with a count of zero.
    if (!prim || count < 0 || (count > 0 && !slots)) return 0;
    PRIMITIVE p = *prim;
    p.flagsB &= uint8_t(~kPrimPacked); // the caller's slots are always parameter slots
    // Packing is decided afresh from the points on each store, so an edit can turn a packed
    // primitive into a slotted one and the reverse.
    const bool pack = g.is3D
                          ? PRIMITIVE_Can3DBePacked(&p, static_cast<const VPOINT3D*>(slots), count)
                          : PRIMITIVE_Can2DBePacked(&p, static_cast<const VPOINT2D*>(slots), count);
    if (pack && count > 0) {
        PRIMITIVE q;
        const int ok =
            g.is3D
                ? PRIMITIVE_Pack3DPoints(&p, static_cast<const VPOINT3D*>(slots), count, &q, data)
                : PRIMITIVE_Pack2DPoints(&p, static_cast<const VPOINT2D*>(slots), count, &q, data);
        // Once the points were judged packable, a failed packing fails the store; there is no
        // falling back to plain slots.
        if (!ok) return 0;
        *out = q;
        return 1;
    }
    // Points that cannot be packed go in unchanged, one list item per slot, under a record whose
    // packed flag is already cleared.
    if (count > 0 && !data->AddItems(slots, count)) return 0;
    *out = p;
    return 1;
}

} // namespace

// Inside a set's five lists the drawings are at +0, the primitives at +2 and the parameters at +4,
// so set 2 uses base + 10, + 12 and + 14. Nothing is checked here; SetExists or GroupSane has to
// vouch for the numbers.
DRAWINGGROUP CATALOG_2DGroup(int set) {
    const int base = kGeometryListBase + 5 * set;
    return {base, base + 2, base + 4, k2DSlotSize, 0};
}

// The catalogue has a single 3D group, with the same +0, +2, +4 spacing as a 2D set.
DRAWINGGROUP CATALOG_3DGroup() {
    return {34, 36, 38, k3DSlotSize, 1};
}

// Gives -1 for an unusable group or an unknown drawing and 0 for an empty drawing, so callers test
// for a negative value to tell them apart. The drawing must be within both the cluster table and
// the drawing list.
int CATALOG_GetGroupPrimitiveNb(const CATALOG* c, const DRAWINGGROUP& g, int drawing) {
    if (!c || !GroupSane(c, g)) return -1;
    const VLIST* v = c->UseVList(g.primitives);
    if (drawing < 0 || drawing >= v->clusters.count || drawing >= DrawingNb(c, g)) return -1;
    return v->GetClusterNb(drawing, 0);
}

// Turns a drawing and an index within it into a rank in the flat primitive list, which is also the
// number of the primitive's parameter cluster. With a drawing whose cluster starts at 40, index 3
// gives rank 43. The index is checked against the drawing's own count, as a larger one would land
// in the next drawing.
int CATALOG_GetGroupPrimitiveRank(const CATALOG* c, const DRAWINGGROUP& g, int drawing, int index) {
    const int n = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
    if (n < 0 || index < 0 || index >= n) return -1;
    INDEX d{-1, 0};
    c->UseVList(g.primitives)->UseCluster(&d, drawing);
    return d.first < 0 ? -1 : d.first + index;
}

// Reads a primitive in its working form: packed points are unpacked to slots and the packed flag
// is cleared, so the caller can change the slots and pass both to CATALOG_PutGroupPrimitive.
// params may be null when the record is enough. The record is written to out on success only, but
// params may already have been emptied when the call fails.
int CATALOG_GetGroupPrimitive(const CATALOG* c, const DRAWINGGROUP& g, int drawing, int index,
                              PRIMITIVE* out, LIST* params) {
    const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, index);
    if (rank < 0 || !out) return 0;
    if (params && params->itemSize != g.slotSize) return 0;
    PRIMITIVE p;
    if (!c->UseList(g.primitives)->GetItem(&p, rank, 0)) return 0;
    const VLIST* v = c->UseVList(g.params);
    int32_t n = 0;
    // A primitive ranked past the end of the parameter table is read as having no slots, not as an
    // error.
    const void* items = rank < v->clusters.count ? v->UseCluster(rank, &n) : nullptr;
    if (!items) n = 0;
    if (params) {
        params->Clear();
        if (p.IsPacked()) {
            if (g.is3D)
                Unpack3D(items, n, params);
            else
                Unpack2D(items, n, params);
        } else if (n > 0 && !params->AddItems(items, n)) {
            return 0;
        }
    }
    // The flag is cleared even when params is null, so this record cannot tell how the points are
    // stored. Code that needs to know reads the item from the list itself.
    p.flagsB &= uint8_t(~kPrimPacked);
    *out = p;
    return 1;
}

// Index -1 appends, and other indexes run from 0 to n inclusive, n being the place after the last
// primitive. The record and its slots are handed over in one call because parameter clusters are
// found by primitive rank and must stay in step with it.
int CATALOG_InsertGroupPrimitive(CATALOG* c, const DRAWINGGROUP& g, const PRIMITIVE* prim,
                                 const void* slots, int count, int drawing, int index) {
    const int n = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
    if (n < 0) return 0;
    if (index == -1) index = n;
    if (index < 0 || index > n) return 0;
    ScopedList data(8, g.slotSize);
    PRIMITIVE stored;
    if (!StoredForm(g, prim, slots, count, &stored, &data.l)) return 0;
    return c->InsertItemInCluster(g.primitives, &stored, nullptr, &data.l, nullptr, drawing, index);
}

// Stores the items exactly as given, without StoredForm's choice of packing. The caller has to
// make the packed flag of the record match the form of the items.
int CATALOG_PutGroupPrimitiveRaw(CATALOG* c, const DRAWINGGROUP& g, const PRIMITIVE* prim,
                                 const void* items, int count, int drawing, int index) {
    if (CATALOG_GetGroupPrimitiveRank(c, g, drawing, index) < 0 || !prim) return 0;
    ScopedList data(8, g.slotSize);
    if (count > 0 && !data.l.AddItems(items, count)) return 0;
    return c->PutItemInCluster(g.primitives, prim, nullptr, &data.l, nullptr, drawing, index);
}

// Replaces an existing primitive from its working form. Nothing is written when the drawing or
// index is unknown or the slots cannot be put into stored form.
int CATALOG_PutGroupPrimitive(CATALOG* c, const DRAWINGGROUP& g, const PRIMITIVE* prim,
                              const void* slots, int count, int drawing, int index) {
    const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, index);
    if (rank < 0) return 0;
    ScopedList data(8, g.slotSize);
    PRIMITIVE stored;
    if (!StoredForm(g, prim, slots, count, &stored, &data.l)) return 0;
    // The first reserved field is carried over from the stored record, whatever the caller's
    // record holds. It is copied before the write because old points into the list about to be
    // changed.
    const auto* old = static_cast<const PRIMITIVE*>(c->UseList(g.primitives)->UseItem(rank));
    stored.reserved[0] = old->reserved[0];
    return c->PutItemInCluster(g.primitives, &stored, nullptr, &data.l, nullptr, drawing, index);
}

// The mask covers two bits, 0x0400 and 0x0002, and either is enough. A skipped primitive leaves
// the decor count together with the drawing it calls, as the walks test this before following the
// call.
int CATALOG_IsDecorSkipped(const PRIMITIVE* p) {
    return (PRIMITIVE_FlagWord(p) & 0x0402) != 0;
}

// A primitive without a call field gives -1, the same answer the decor walks read as calling
// nothing.
int CATALOG_Get3DCalled(const CATALOG* c, int rank) {
    const int16_t* v = c ? c->Use3DCallIndex(rank) : nullptr;
    return v ? ItemGet<int16_t>(reinterpret_cast<const uint8_t*>(v), 0) : -1;
}

// ---------------------------------------------------------------------------------------
// Drawings

int CATALOG::Add2DDrawing(const char* name) {
    // The drawing goes to set 0, so the call fails when that set is not there.
    if (!SetExists(this, 0)) return 0;
    uint8_t rec[k2DDrawingSize] = {};
    // The name field is 25 bytes, terminator included, so longer names are cut to 24 characters
    // and cannot run into the size stored right behind.
    std::snprintf(reinterpret_cast<char*>(rec), 25, "%s", name ? name : "");
    // The shorts at 25 and 27 are the lengths that Convert2DDrawingUnit converts later; a new
    // drawing starts at 1000 by 1000.
    ItemPut<int16_t>(rec, 25, 1000);
    ItemPut<int16_t>(rec, 27, 1000);
    return D2150(this, rec, 0);
}

// The record is built on the first call and shared by later ones. Callers copy it before changing
// it, as Add3DDrawing does; a write through the pointer would alter the defaults of later
// drawings.
const uint8_t* CATALOG::GetDefault3DDrawing() {
    static const auto* record = [] {
        static uint8_t rec[k3DDrawingSize] = {};
        // These three are the size on x, y and z, the fields from which D2315 takes the size of
        // the drawing.
        ItemPut<int16_t>(rec, 25, 1000);
        ItemPut<int16_t>(rec, 27, 1000);
        ItemPut<int16_t>(rec, 29, 1000);
        ItemPut<int16_t>(rec, 33, 20);
        ItemPut<int16_t>(rec, 35, 20);
        ItemPut<int16_t>(rec, 42, 60);
        return rec;
    }();
    return record;
}

int CATALOG::Add3DDrawing(const char* name) {
    uint8_t rec[k3DDrawingSize];
    std::memcpy(rec, GetDefault3DDrawing(), sizeof rec);
    std::snprintf(reinterpret_cast<char*>(rec), 25, "%s", name ? name : "");
    return AddItemInCluster(34, rec);
}

// When a handle is given or the catalogue is read on demand, a set's lists are described by its
// record, so the count comes from there and not from the lists in memory. A handle passed in wins
// over the catalogue's own. An unknown set gives 0, the same as an empty one.
int CATALOG::Get2DDrawingNb(int set, HFILE file) const {
    if (file > 0 || IsOnDemand()) {
        GEOMSET record;
        const HFILE h = file > 0 ? file : fileHandle;
        if (!UseList(kCatListGeometrySets)->GetItem(&record, set, h)) return 0;
        return record.drawings.count;
    }
    return SetExists(this, set) ? UseList(kGeometryListBase + 5 * set)->count : 0;
}

namespace {

// Reads a drawing's record, primitives and parameter clusters from the lists given (a set
// record read from the file, or the catalogue's own), each only when asked.
int ReadDrawingData(const LIST* drawings, const VLIST* prims, const VLIST* params, int drawing,
                    void* record, LIST* primitives, VLIST* clusters, HFILE file) {
    // Each null output skips its part, so a caller can ask for the record alone without reading a
    // primitive.
    if (record && !drawings->GetItem(record, drawing, file)) return 0;
    if (!primitives && !clusters) return 1;
    // The number of parameter clusters to fetch is the number of primitives, so the primitives are
    // read into a scratch list when only the clusters were asked for.
    ScopedList own(8, kPrimitiveRecordSize);
    LIST* p = primitives ? primitives : &own.l;
    if (!prims->GetCluster(p, drawing, file)) return 0;
    if (!clusters) return 1;
    INDEX d{-1, 0};
    // The first rank of the drawing has to come from the same source as the items: the cluster
    // table in the file when a handle is given, else the one in memory.
    if (file > 0) {
        if (!prims->clusters.GetItem(&d, drawing, file)) return 0;
    } else {
        prims->UseCluster(&d, drawing);
    }
    // Clusters are numbered by primitive rank, so a drawing's parameters form one run: a first
    // rank of 40 and 6 primitives mean clusters 40 to 45.
    return d.first >= 0 && params->GetClusters(clusters, d.first, p->count, file);
}

} // namespace

// Two sources, one reader: the set record taken from the file supplies the lists on demand, the
// catalogue's own lists do otherwise, and ReadDrawingData does the rest.
int CATALOG::Get2DDrawingData(int set, int drawing, void* record, LIST* primitives, VLIST* clusters,
                              HFILE file) const {
    if (file > 0 || IsOnDemand()) {
        const HFILE h = file > 0 ? file : fileHandle;
        GEOMSET s;
        if (!UseList(kCatListGeometrySets)->GetItem(&s, set, h)) return 0;
        // A drawing out of range returns 1 with the outputs untouched, while a missing set returns
        // 0. Get3DDrawingData answers 0 for such a drawing, so the two results cannot be read
        // alike.
        if (drawing < 0 || drawing >= s.drawings.count) return 1;
        return ReadDrawingData(&s.drawings, &s.primitives, &s.points, drawing, record, primitives,
                               clusters, h);
    }
    if (!SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    if (drawing < 0 || drawing >= DrawingNb(this, g)) return 1;
    return ReadDrawingData(UseList(g.drawings), UseVList(g.primitives), UseVList(g.params), drawing,
                           record, primitives, clusters, 0);
}

// Unlike the 2D form, the list descriptions are the catalogue's own in both cases; only the items
// are read through the handle. A handle of 0 means reading from memory.
int CATALOG::Get3DDrawingData(int drawing, void* record, LIST* primitives, VLIST* clusters,
                              HFILE file) const {
    const HFILE h = file > 0 ? file : IsOnDemand() ? fileHandle : 0;
    const LIST* d = UseList(kCatListDrawings3D);
    if (drawing < 0 || drawing >= d->count) return 0;
    return ReadDrawingData(d, UseVList(kCatListPrimitives3D), UseVList(kCatListPrimitiveData3D),
                           drawing, record, primitives, clusters, h);
}

// Copies the record as it is stored, packed flag included, where CATALOG_GetGroupPrimitive clears
// that flag.
int CATALOG::Get2DPrimitive(int set, PRIMITIVE* out, int drawing, int index, HFILE file) const {
    if (!out) return 0;
    if (file > 0 || IsOnDemand()) {
        const HFILE h = file > 0 ? file : fileHandle;
        GEOMSET s;
        if (!UseList(kCatListGeometrySets)->GetItem(&s, set, h)) return 0;
        INDEX d{-1, 0};
        // The index is compared with the cluster's own count, since first + index beyond it would
        // name a primitive of another drawing.
        if (!s.primitives.clusters.GetItem(&d, drawing, h) || index < 0 || index >= d.count)
            return 0;
        return s.primitives.items.GetItem(out, d.first + index, h);
    }
    const PRIMITIVE* p = Use2DPrimitive(set, drawing, index);
    if (!p) return 0;
    std::memcpy(static_cast<void*>(out), p, sizeof *out);
    return 1;
}

PRIMITIVE* CATALOG::Use2DPrimitive(int set, int drawing, int index) const {
    return Use2DPrimitiveDataAt(set, drawing, index, nullptr, nullptr);
}

// The pointers lead into the catalogue, so writing through them edits it in place. Both outputs
// are cleared first, which leaves null and 0 after a failure. Callers test IsPacked before reading
// the slots as VPOINT2D.
PRIMITIVE* CATALOG::Use2DPrimitiveData(int set, int rank, VPOINT2D** slots, int32_t* count) const {
    if (slots) *slots = nullptr;
    if (count) *count = 0;
    if (!SetExists(this, set)) return nullptr;
    const auto* s = static_cast<const GEOMSET*>(UseList(kCatListGeometrySets)->UseItem(set));
    return s ? s->UsePrimitive(rank, slots, count) : nullptr;
}

// Finds the rank from drawing and index and leaves the rest to Use2DPrimitiveData, so the same
// rules hold for the pointers.
PRIMITIVE* CATALOG::Use2DPrimitiveDataAt(int set, int drawing, int index, VPOINT2D** slots,
                                         int32_t* count) const {
    if (slots) *slots = nullptr;
    if (count) *count = 0;
    if (!SetExists(this, set)) return nullptr;
    const int rank = CATALOG_GetGroupPrimitiveRank(this, CATALOG_2DGroup(set), drawing, index);
    return rank < 0 ? nullptr : Use2DPrimitiveData(set, rank, slots, count);
}

// Packed points are handed out as they are stored, so the VPOINT3D type of the slots holds only
// when the primitive is not packed.
PRIMITIVE* CATALOG::Use3DPrimitiveData(int rank, VPOINT3D** slots, int32_t* count) const {
    if (slots) *slots = nullptr;
    if (count) *count = 0;
    if (!GroupSane(this, CATALOG_3DGroup())) return nullptr;
    auto* p = static_cast<PRIMITIVE*>(UseList(kCatListPrimitives3D)->UseItem(rank));
    if (!p) return nullptr;
    const VLIST* v = UseVList(kCatListPrimitiveData3D);
    int32_t n = 0;
    // A primitive without a parameter cluster is still returned, with null slots and a count of 0.
    void* items = rank < v->clusters.count ? v->UseCluster(rank, &n) : nullptr;
    if (slots) *slots = n > 0 ? static_cast<VPOINT3D*>(items) : nullptr;
    if (count) *count = n > 0 ? n : 0;
    return p;
}

PRIMITIVE* CATALOG::Use3DPrimitiveDataAt(int drawing, int index, VPOINT3D** slots,
                                         int32_t* count) const {
    const int rank = CATALOG_GetGroupPrimitiveRank(this, CATALOG_3DGroup(), drawing, index);
    // The outputs are cleared here because Use3DPrimitiveData, which would do it, is not reached.
    if (rank < 0) {
        if (slots) *slots = nullptr;
        if (count) *count = 0;
        return nullptr;
    }
    return Use3DPrimitiveData(rank, slots, count);
}

// The pointer returned is to the drawing number of the pair; the set number is the short just
// before it. Packed primitives and primitives without slots give null.
int16_t* CATALOG::Use2DDrawingPair(int set, int rank) const {
    VPOINT2D* slots = nullptr;
    int32_t n = 0;
    const PRIMITIVE* p = Use2DPrimitiveData(set, rank, &slots, &n);
    if (!p || p->IsPacked() || !slots) return nullptr;
    return PRIMITIVE_Use2DShortPair(p, slots, n);
}

// Both outputs are -1 when the primitive has no pair, but a stored pair can hold -1 as well. The
// return value tells the two apart.
int CATALOG::Get2DDrawingPair(int set, int rank, int16_t* pairSet, int16_t* pairDrawing) const {
    const int16_t* d = Use2DDrawingPair(set, rank);
    const auto* b = reinterpret_cast<const uint8_t*>(d);
    if (pairSet) *pairSet = d ? ItemGet<int16_t>(b, -2) : int16_t(-1);
    if (pairDrawing) *pairDrawing = d ? ItemGet<int16_t>(b, 0) : int16_t(-1);
    return d ? 1 : 0;
}

// Writes the pair in place, narrowed to 16 bits, without looking whether the target drawing
// exists. Check2DCalls is what tests stored pairs.
int CATALOG::Set2DDrawingPair(int set, int rank, int pairSet, int pairDrawing) {
    int16_t* d = Use2DDrawingPair(set, rank);
    if (!d) return 0;
    auto* b = reinterpret_cast<uint8_t*>(d);
    ItemPut<int16_t>(b, -2, int16_t(pairSet));
    ItemPut<int16_t>(b, 0, int16_t(pairDrawing));
    return 1;
}

// Code 97 gives the address of the pair's set number and 98 that of its drawing number, two bytes
// further on. Other codes give null.
int16_t* CATALOG::Use2DPrimitiveShortField(int code, int set, int drawing, int index) const {
    const int rank = CATALOG_GetGroupPrimitiveRank(this, CATALOG_2DGroup(set), drawing, index);
    int16_t* d = rank < 0 || !SetExists(this, set) ? nullptr : Use2DDrawingPair(set, rank);
    if (!d) return nullptr;
    return code == 97   ? reinterpret_cast<int16_t*>(reinterpret_cast<uint8_t*>(d) - 2)
           : code == 98 ? d
                        : nullptr;
}

// ---------------------------------------------------------------------------------------
// Building primitives

namespace {

// Whether a primitive of a kind can be built from n points.
bool BuildableKind(int kind, const void* points, int n) {
    // A null point array is allowed only for n = 0, as for a kind that takes no points.
    return kind >= 0 && kind <= kMaxPrimitiveKind && n >= 0 && (n == 0 || points);
}

// A primitive of a kind with its colour class and texture, its other fields their defaults.
PRIMITIVE NewPrimitive(int kind, int colourClass, int texture) {
    PRIMITIVE p;
    p.Init(uint8_t(kind));
    p.colourClass = uint8_t(colourClass);
    p.texture = int16_t(texture);
    return p;
}

} // namespace

// Starts from the kind's parameters without slots, lays the caller's values over them, and lets
// ToList write the slots in the layout of the kind. The finished primitive is appended to the
// drawing.
int CATALOG::Build2DPrimitive(int set, int drawing, int kind, int drawingValue, int colourClass,
                              int texture, const VPOINT2D* position, const VPOINT2D* dimension,
                              const VPOINT2D* points, int n) {
    if (!BuildableKind(kind, points, n)) return 0;
    const PRIMITIVE p = NewPrimitive(kind, colourClass, texture);
    PRIM2DPARAMS params;
    ScopedList none(8, k2DSlotSize);
    // Building from an empty list gives the starting values, so a null position leaves the one
    // that Build set.
    params.Build(kind, &none.l);
    if (position) params.position = *position;
    // Without a dimension the primitive covers the full size: the fraction is 1 over 1 with offset
    // 0 on both axes.
    if (dimension)
        params.dimension = *dimension;
    else
        params.dimension.Set(1, 1, 0, 1, 1, 0);
    // The pair is the called set and drawing. The set is fixed to 0 here, so drawingValue is a
    // drawing number of set 0.
    params.pair[0] = 0;
    params.pair[1] = int16_t(drawingValue);
    // The array is referred to, not copied, so it has to stay valid until ToList has run.
    params.points = points;
    params.pointCount = n;
    ScopedList slots(8, k2DSlotSize);
    if (!params.ToList(kind, &slots.l)) return 0;
    return D2160(this, &p, static_cast<const VPOINT2D*>(slots.l.UseItems()), slots.l.count, set,
                 drawing);
}

// Follows the same steps as Build2DPrimitive, with a single value in place of the set and drawing
// pair.
int CATALOG::Build3DPrimitive(int drawing, int kind, int value, int colourClass, int texture,
                              const VPOINT3D* position, const VPOINT3D* dimension,
                              const VPOINT3D* points, int n) {
    if (!BuildableKind(kind, points, n)) return 0;
    const PRIMITIVE p = NewPrimitive(kind, colourClass, texture);
    PRIM3DPARAMS params;
    ScopedList none(8, k3DSlotSize);
    params.Build(kind, &none.l);
    if (position) params.position = *position;
    // A missing dimension again means the full size, here on three axes.
    if (dimension) {
        params.dimension = *dimension;
    } else {
        params.dimension.Init();
        params.dimension.Set(1, 1, 0, 1, 1, 0, 1, 1, 0);
    }
    params.value = int16_t(value);
    params.points = points;
    params.pointCount = n;
    ScopedList slots(8, k3DSlotSize);
    if (!params.ToList(kind, &slots.l)) return 0;
    // Going through D2311 keeps the decor references of blocks right when the new primitive brings
    // decor positions. For an unknown drawing the count is -1, which D2311 would read as append,
    // but it refuses the drawing first.
    return D2311(this, &p, &slots.l, drawing,
                 CATALOG_GetGroupPrimitiveNb(this, CATALOG_3DGroup(), drawing));
}

// The points become offsets on top of what Init leaves in the slots, so they are lengths and not
// shares of the drawing's size. D2160 then appends the primitive.
int CATALOG::Add2DPrimitiveFromPoints(int set, int drawing, const PRIMITIVE* primitive,
                                      const POINT2D* points, int n) {
    if (!primitive || n < 0 || (n > 0 && !points)) return 0;
    std::vector<VPOINT2D> slots(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        slots[size_t(i)].Init();
        slots[size_t(i)].SetOffset(0, points[i].x);
        slots[size_t(i)].SetOffset(1, points[i].y);
    }
    return D2160(this, primitive, slots.data(), n, set, drawing);
}

// The coordinates are taken as 16384ths already and are only narrowed to 16 bits, so the caller
// has to scale them beforehand. Insert3DPrimitive does that scaling itself when it gets a box.
int CATALOG::InsertPacked2DPrimitive(const PRIMITIVE* primitive, const POINT2D* points, int n,
                                     int set, int drawing) {
    if (!primitive || n <= 0 || !points || !SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int count = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (count < 0) return 0;
    // Four points to a slot, rounded up: 5 points take 2 slots, and the three places left over
    // repeat the fifth point.
    const int items = (n + 3) / 4;
    std::vector<PACKPOINT2D> pk(size_t(items) * 4);
    for (int i = 0; i < items * 4; ++i) {
        const POINT2D& q = points[std::min(i, n - 1)];
        pk[size_t(i)] = {int16_t(q.x), int16_t(q.y)};
    }
    ScopedList data(8, k2DSlotSize);
    if (!data.l.AddItems(pk.data(), items)) return 0;
    PRIMITIVE p = *primitive;
    // StoredForm is bypassed because the data is packed already, so the flag that tells readers to
    // unpack it has to be set here.
    p.flagsB |= kPrimPacked;
    return InsertItemInCluster(g.primitives, &p, nullptr, &data.l, nullptr, drawing, count);
}

// Packs the points itself, as InsertPacked2DPrimitive does, but scales them to the box first.
// Index -1 appends, and other indexes may go up to the current count.
int CATALOG::Insert3DPrimitive(const PRIMITIVE* primitive, const POINT3D* points, int n,
                               const BOX3D* box, int drawing, int index) {
    const DRAWINGGROUP g = CATALOG_3DGroup();
    const int count = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (!primitive || n <= 0 || !points || count < 0) return 0;
    if (index == -1) index = count;
    if (index < 0 || index > count) return 0;
    // A coordinate becomes its share of the box's size on its axis, in 16384ths.
    auto scale = [&](int32_t v, int32_t lo, int32_t hi) -> int16_t {
        // Without a box the values are taken as 16384ths already and are only held within the
        // int16 range.
        if (!box) return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
        const double size = double(hi) - double(lo);
        // A box with no extent on an axis would mean a division by zero, so the coordinates on
        // that axis become 0.
        if (size == 0) return 0;
        // On an axis of size 2000 the value 500 gives 500 * 16384 / 2000 = 4096, a quarter. The
        // low end of the box counts only towards the size; it is not subtracted from the
        // coordinate. Results past the int16 range stop at its ends.
        const double r = std::round(double(v) * kPackedOne / size);
        return int16_t(std::clamp(r, double(INT16_MIN), double(INT16_MAX)));
    };
    const int items = (n + 3) / 4;
    std::vector<PACKPOINT3D> pk(size_t(items) * 4);
    // Places past the last point repeat it, so the final slot is filled whole. The zeros passed
    // without a box are not used by scale.
    for (int i = 0; i < items * 4; ++i) {
        const POINT3D& q = points[std::min(i, n - 1)];
        pk[size_t(i)] = {box ? scale(q.x, box->min.x, box->max.x) : scale(q.x, 0, 0),
                         box ? scale(q.y, box->min.y, box->max.y) : scale(q.y, 0, 0),
                         box ? scale(q.z, box->min.z, box->max.z) : scale(q.z, 0, 0), 0};
    }
    ScopedList data(8, k3DSlotSize);
    if (!data.l.AddItems(pk.data(), items)) return 0;
    PRIMITIVE p = *primitive;
    p.flagsB |= kPrimPacked;
    return InsertItemInCluster(g.primitives, &p, nullptr, &data.l, nullptr, drawing, index);
}

// Adds a rectangle around the full size of a set-0 drawing, inserted at index 0 so that it comes
// before the primitives already there.
int CATALOG::Add2DFrameRectangle(int drawing) {
    const DRAWINGGROUP g = CATALOG_2DGroup(0);
    if (CATALOG_GetGroupPrimitiveNb(this, g, drawing) < 0) return 0;
    PRIMITIVE p;
    p.Init(primkind::kPolygon);
    p.colourClass = 3;
    p.texture = -1;
    // The corners are fractions of the size without offsets, in the order (0,0), (0,1), (1,1),
    // (1,0), so the outline follows any later change of size.
    VPOINT2D corners[4];
    corners[0].Set(0, 1, 0, 0, 1, 0);
    corners[1].Set(0, 1, 0, 1, 1, 0);
    corners[2].Set(1, 1, 0, 1, 1, 0);
    corners[3].Set(1, 1, 0, 0, 1, 0);
    for (VPOINT2D& v : corners)
        v.flags = kVpXFromL | kVpYFromP;
    return D2161(this, &p, corners, 4, 0, drawing, 0);
}

// ---------------------------------------------------------------------------------------
// Primitives of a drawing

int CATALOG::Clear2DDrawing(int set, int drawing) {
    if (!SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (n < 0) return 0;
    // An empty drawing counts as cleared, without asking for the removal of zero items.
    return n == 0 ? 1 : RemoveItemsInCluster(g.primitives, drawing, 0, n);
}

// Appends the source's primitives to the target, after emptying it when clear is set. Primitives
// are read in working form and stored again one by one, so a failure midway leaves those already
// copied in the target; D2155 relies on removing the whole drawing in that case.
int CATALOG::Copy2DDrawingPrimitives(int fromSet, int from, int toSet, int to, int clear) {
    // This has to come before the clearing, which would empty the source when source and target
    // are one drawing.
    if (fromSet == toSet && from == to) return 1;
    if (!SetExists(this, fromSet) || !SetExists(this, toSet)) return 0;
    const DRAWINGGROUP src = CATALOG_2DGroup(fromSet);
    const int n = CATALOG_GetGroupPrimitiveNb(this, src, from);
    if (n < 0 || CATALOG_GetGroupPrimitiveNb(this, CATALOG_2DGroup(toSet), to) < 0) return 0;
    if (clear && !Clear2DDrawing(toSet, to)) return 0;
    ScopedList params(8, k2DSlotSize);
    for (int i = 0; i < n; ++i) {
        PRIMITIVE p;
        if (!CATALOG_GetGroupPrimitive(this, src, from, i, &p, &params.l)) return 0;
        auto* slots = static_cast<VPOINT2D*>(params.l.UseItems());
        // Between sets above 3 a drawing's calls into its own set follow it. Copying drawing 7
        // from set 4 to set 6 turns the pair {4, 12} into {6, 12}, while a pair naming another set
        // is kept. The number must be the same on both sides, as the called number is carried over
        // unchanged.
        if (fromSet > 3 && toSet > 3 && from == to && slots) {
            auto* pair =
                reinterpret_cast<uint8_t*>(CATALOG_Use2DCallPair(&p, slots, params.l.count));
            if (pair && ItemGet<int16_t>(pair, 0) == fromSet)
                ItemPut<int16_t>(pair, 0, int16_t(toSet));
        }
        if (!D2160(this, &p, slots, params.l.count, toSet, to)) return 0;
    }
    return 1;
}

// Changes the kind at the least cost: the kind byte alone when the parameters have the same
// layout, else the parameters are converted and the primitive is stored again.
int CATALOG::Set2DPrimitiveType(int kind, int set, int drawing, int index) {
    if (kind < 0 || kind > kMaxPrimitiveKind || !SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int rank = CATALOG_GetGroupPrimitiveRank(this, g, drawing, index);
    if (rank < 0) return 0;
    auto* stored = static_cast<PRIMITIVE*>(UseList(g.primitives)->UseItem(rank));
    if (stored->kind == kind) return 1;
    // Equal parameter flags mean that the stored slots or packed points serve the new kind as they
    // are, so nothing else moves.
    if (PRIMITIVE_GetParamFlags(stored->kind) == PRIMITIVE_GetParamFlags(uint8_t(kind))) {
        stored->kind = uint8_t(kind);
        return 1;
    }
    ScopedList params(8, k2DSlotSize);
    PRIMITIVE p;
    if (!CATALOG_GetGroupPrimitive(this, g, drawing, index, &p, &params.l)) return 0;
    if (!PRIMITIVE_Change2DKind(&p, &params.l, uint8_t(kind))) return 0;
    return D2162(this, &p, &params.l, set, drawing, index);
}

// Both ends are included, so first 2 and last 4 move three primitives. Reading in working form and
// storing through D2162 lets packed primitives move too, and packing is decided again afterwards.
// Primitives moved before a failure stay moved.
int CATALOG::Move2DPrimitives(int set, int drawing, int first, int last, const VPOINT2D* offset) {
    if (!offset || !SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (n < 0 || first < 0 || last >= n || first > last) return 0;
    ScopedList params(8, k2DSlotSize);
    for (int i = first; i <= last; ++i) {
        PRIMITIVE p;
        if (!CATALOG_GetGroupPrimitive(this, g, drawing, i, &p, &params.l)) return 0;
        PRIMITIVE_Move2DPoints(&p, static_cast<VPOINT2D*>(params.l.UseItems()), params.l.count,
                               offset);
        if (!D2162(this, &p, &params.l, set, drawing, i)) return 0;
    }
    return 1;
}

// A negative primitive means the whole drawing. The points are appended to out in drawing order,
// so a caller wanting these alone passes an empty list.
int CATALOG::Get2DPointParams(LIST* out, int set, int drawing, int primitive) const {
    if (!out || out->itemSize != k2DSlotSize || !SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (n < 0 || primitive >= n) return 0;
    ScopedList params(8, k2DSlotSize);
    ScopedList ptrs(8, int(sizeof(void*)));
    for (int i = primitive < 0 ? 0 : primitive; i < (primitive < 0 ? n : primitive + 1); ++i) {
        PRIMITIVE p;
        if (!CATALOG_GetGroupPrimitive(this, g, drawing, i, &p, &params.l)) return 0;
        ptrs.l.Clear();
        if (!PRIMITIVE_List2DPointParams(&p, static_cast<VPOINT2D*>(params.l.UseItems()),
                                         params.l.count, 0, &ptrs.l))
            return 0;
        // The pointers lead into params, which the next turn refills, so the points are copied out
        // before going on.
        for (int k = 0; k < ptrs.l.count; ++k) {
            const VPOINT2D* v = *static_cast<VPOINT2D**>(ptrs.l.UseItem(k));
            if (!out->AddItem(v)) return 0;
        }
    }
    return 1;
}

// The points are resolved against width and depth first and then placed at x, y with the angle,
// because their fractions refer to the size before any rotation.
int CATALOG::Get2DPlacedPoints(LIST* out, int set, int drawing, int primitive, int32_t x, int32_t y,
                               int32_t width, int32_t depth, double angle) const {
    if (!out || out->itemSize != int(sizeof(POINT2D))) return 0;
    ScopedList params(8, k2DSlotSize);
    if (!Get2DPointParams(&params.l, set, drawing, primitive)) return 0;
    const int n = params.l.count;
    // A drawing without points is a success that adds nothing.
    if (n == 0) return 1;
    std::vector<POINT2D> pts(static_cast<size_t>(n)), placed(static_cast<size_t>(n));
    VPT21(static_cast<const VPOINT2D*>(params.l.UseItems()), n, pts.data(), width, depth, nullptr);
    PT219(pts.data(), n, placed.data(), x, y, angle);
    return out->AddItems(placed.data(), n);
}

// An unknown drawing gives a count of -1, so the loop does not run and the answer is 0.
int CATALOG::Has2DHandle(int set, int drawing, int handle) const {
    if (!SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    ScopedList params(8, k2DSlotSize);
    for (int i = 0; i < n; ++i) {
        PRIMITIVE p;
        if (!CATALOG_GetGroupPrimitive(this, g, drawing, i, &p, &params.l) ||
            p.kind != primkind::kHandle)
            continue;
        // The handle's number is the third single value of its parameters, which Build has to
        // decode from the slots first.
        PRIM2DPARAMS d;
        d.Build(p.kind, &params.l);
        if (d.single[2] == handle) return 1;
    }
    return 0;
}

namespace {

// Depth-first walk over a 2D drawing and the drawings its pairs call; a drawing already on
// the path is read as calling nothing further.
template <class F>
bool Walk2D(const CATALOG* c, int set, int drawing, std::set<std::pair<int, int>>& path, F&& f) {
    // The set of drawings on the path is what ends the recursion when drawings call each other:
    // inserting one that is already there fails and the call is left unfollowed.
    if (set < 0 || drawing < 0 || !path.insert({set, drawing}).second) return false;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int n = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
    bool hit = false;
    for (int i = 0; i < n && !hit; ++i) {
        const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, i);
        VPOINT2D* slots = nullptr;
        int32_t count = 0;
        const PRIMITIVE* p = c->Use2DPrimitiveData(set, rank, &slots, &count);
        if (!p) continue;
        // A true answer from f ends the whole walk, as the hit is passed up through the callers
        // without looking at further primitives.
        if (f(p, slots, count)) {
            hit = true;
            break;
        }
        int16_t s = -1, d = -1;
        c->Get2DDrawingPair(set, rank, &s, &d);
        // Only the set is checked here. A drawing number out of range gives a count of -1 in the
        // nested call, which then visits nothing.
        if (s >= 0 && d >= 0 && s < c->UseList(kCatListGeometrySets)->count)
            hit = Walk2D(c, s, d, path, f);
    }
    // The drawing leaves the path on return, so one called from two places is visited twice and
    // only real cycles are cut.
    path.erase({set, drawing});
    return hit;
}

} // namespace

// Looks for a primitive with either of the two bits in 0x0C, in the drawing or in those it calls,
// and stops at the first one.
int CATALOG::Has2DFlaggedPrimitive(int set, int drawing) const {
    if (!SetExists(this, set)) return 0;
    std::set<std::pair<int, int>> path;
    return Walk2D(this, set, drawing, path,
                  [](const PRIMITIVE* p, VPOINT2D*, int) { return (p->flagsB & 0x0C) != 0; })
               ? 1
               : 0;
}

// Changes the stored slots in place. The result is the number of primitives in the drawing, not of
// those altered, so 0 can mean an empty drawing as well as a failure.
int CATALOG::Resize2DOffsets(int set, int drawing, int reference, int32_t oldSize, int32_t newSize,
                             int standardOnly) {
    if (!SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (n < 0) return 0;
    const auto* rec = static_cast<const uint8_t*>(UseList(g.drawings)->UseItem(drawing));
    // A positive short at 29 makes the drawing a standard one here. Merging and purging test the
    // same field.
    const bool standard = ItemGet<int16_t>(rec, 29) > 0;
    if (standardOnly && !standard) return n;
    for (int i = 0; i < n; ++i) {
        VPOINT2D* slots = nullptr;
        int32_t count = 0;
        PRIMITIVE* p = Use2DPrimitiveDataAt(set, drawing, i, &slots, &count);
        // Packed points are fractions without offsets, so there is nothing in them to resize.
        if (!p || p->IsPacked() || !slots) continue;
        PRIMITIVE_Resize2DOffsets(p, slots, count, reference, oldSize, newSize, standard ? 1 : 0);
    }
    return n;
}

// The callback returns false whatever happens, so the walk also goes through the called drawings
// after a failure, which is kept in ok and reported at the end.
int CATALOG::Collect2DRefs(int set, int drawing, LIST* refs, LIST* sizes, LIST* axes) const {
    if (!SetExists(this, set)) return 0;
    int ok = 1;
    std::set<std::pair<int, int>> path;
    Walk2D(this, set, drawing, path, [&](const PRIMITIVE* p, VPOINT2D* slots, int count) {
        if (!p->IsPacked() && slots && !PRIMITIVE_Collect2DRefs(p, slots, count, refs, sizes, axes))
            ok = 0;
        return false;
    });
    return ok;
}

// Without repair the first bad call gives 0. With repair the bad calls are rewritten in place and
// the answer is 1. A pair whose set is -1 calls nothing and is left alone.
int CATALOG::Check2DCalls(int set, int drawing, int repair) {
    if (!SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    if (n < 0) return 0;
    const int sets = UseList(kCatListGeometrySets)->count;
    for (int i = 0; i < n; ++i) {
        const int rank = CATALOG_GetGroupPrimitiveRank(this, g, drawing, i);
        int16_t s = -1, d = -1;
        if (!Get2DDrawingPair(set, rank, &s, &d) || s == -1) continue;
        const bool setOk = s >= 0 && s < sets;
        // A valid set with drawing -1 is accepted as a call that names no drawing yet.
        if (setOk && (d == -1 || (d >= 0 && d < Get2DDrawingNb(s, 0)))) continue;
        if (!repair) return 0;
        // A set number below 5 that does not exist is dropped to -1, and a higher one falls back
        // to the set of this drawing. With 6 sets, the pair {9, 3} found in set 5 becomes {5, 3}.
        if (!setOk) s = int16_t(s < 5 ? -1 : set);
        // The drawing is tested against the set just chosen, so {5, 3} becomes {5, -1} when set 5
        // has no drawing 3.
        if (s >= 0 && !(d == -1 || (d >= 0 && d < Get2DDrawingNb(s, 0)))) d = -1;
        Set2DDrawingPair(set, rank, s, d);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Hex text form

namespace {

// Two capital digits per byte, high digit first: the byte 10 is written as 0A. snprintf needs a
// third character for its terminator, which is not added to the text.
int AppendHex(LIST* text, const void* bytes, int n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < n; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b[i]);
        if (!text->AddItems(two, 2)) return 0;
    }
    return 1;
}

// Small letters are read too, though AppendHex writes capitals.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of a text after its prefix; false for a wrong prefix or a character that is not
// a hexadecimal digit.
bool DecodeHex(const char* text, const char* prefix, std::vector<uint8_t>& out) {
    const size_t p = std::strlen(prefix);
    if (!text || std::strncmp(text, prefix, p) != 0) return false;
    text += p;
    const size_t n = std::strlen(text);
    // Two digits make a byte, so an odd number of characters cannot be a whole record.
    if (n % 2) return false;
    out.clear();
    for (size_t i = 0; i < n; i += 2) {
        const int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(uint8_t(hi * 16 + lo));
    }
    // A text shorter than one primitive record is refused here, which lets the caller copy the
    // record out without a length test of its own.
    return out.size() >= size_t(kPrimitiveRecordSize);
}

} // namespace

namespace {

// The text of primitive `rank` of a primitive list and its parameter clusters, read through
// the handle when one is given, from memory otherwise.
int PrimitiveTextOf(const LIST* primitives, const VLIST* params, int slotSize, const char* prefix,
                    int rank, LIST* text, HFILE file) {
    // The text list must hold single bytes, since characters are added to it one item each.
    if (!text || text->itemSize != 1 || !primitives || !params || rank < 0) return 0;
    if (primitives->itemSize != kPrimitiveRecordSize || params->items.itemSize != slotSize)
        return 0;
    // The record is taken as stored, so a packed primitive is written with its flag and packed
    // points. That is why CATALOG_PrimitiveFromText has a branch for them.
    PRIMITIVE p;
    if (!primitives->GetItem(&p, rank, file)) return 0;
    ScopedList items(8, slotSize);
    // A primitive past the parameter table is written as its record alone.
    if (rank < params->clusters.count && !params->GetCluster(&items.l, rank, file)) return 0;
    text->Clear();
    if (!text->AddStringChars(prefix) || !AppendHex(text, &p, kPrimitiveRecordSize)) return 0;
    if (items.l.count > 0 && !AppendHex(text, items.l.UseItems(), items.l.count * slotSize))
        return 0;
    // The closing zero makes the list usable as a C string, and it is included in the list's
    // count.
    const char nul = 0;
    return text->AddItem(&nul);
}

} // namespace

// The record and its parameter cluster come through the handle, as every other list's items,
// when the catalogue is read on demand; from memory otherwise.
int CATALOG_PrimitiveText(const CATALOG* c, const DRAWINGGROUP& g, const char* prefix, int rank,
                          LIST* text, HFILE file) {
    if (!c || !GroupSane(c, g)) return 0;
    return PrimitiveTextOf(c->UseList(g.primitives), c->UseVList(g.params), g.slotSize, prefix,
                           rank, text, file);
}

// Decodes the text form into a primitive and its parameter slots: the kind must be a known
// one and the slots must fit its layout. Packed points come back as slots.
int CATALOG_PrimitiveFromText(const DRAWINGGROUP& g, const char* prefix, const char* text,
                              PRIMITIVE* prim, LIST* params) {
    std::vector<uint8_t> bytes;
    if (!DecodeHex(text, prefix, bytes)) return 0;
    std::memcpy(static_cast<void*>(prim), bytes.data(), kPrimitiveRecordSize);
    if (prim->kind > kMaxPrimitiveKind) return 0;
    // What follows the record is divided into whole slots; a remainder shorter than a slot is not
    // read.
    const int items = int((bytes.size() - kPrimitiveRecordSize) / size_t(g.slotSize));
    const uint8_t* data = bytes.data() + kPrimitiveRecordSize;
    params->Clear();
    if (prim->IsPacked()) {
        // Packed data has room for points and nothing else, so it is accepted only for kinds that
        // take points alone, or in 3D points with a face.
        const bool pointsOnly =
            PRIMITIVE_GetParamFlags(prim->kind) == kPrimPoints ||
            (g.is3D && (PRIMITIVE_GetParamFlags(prim->kind) & ~kPrimFace) == kPrimPoints);
        if (!pointsOnly || items == 0) return 0;
        if (g.is3D)
            Unpack3D(data, items, params);
        else
            Unpack2D(data, items, params);
        // The parameters are now plain slots, and a flag left set would make later code read them
        // as packed points.
        prim->flagsB &= uint8_t(~kPrimPacked);
        return 1;
    }
    if (items > 0 && !params->AddItems(data, items)) return 0;
    // The slots must be exactly what the kind lays out.
    ScopedList again(8, g.slotSize);
    // The slots are decoded for the kind and laid out again, and the two counts must agree. The
    // values themselves are not compared.
    int ok;
    if (g.is3D) {
        PRIM3DPARAMS d;
        d.Build(prim->kind, params);
        ok = d.ToList(prim->kind, &again.l);
    } else {
        PRIM2DPARAMS d;
        d.Build(prim->kind, params);
        ok = d.ToList(prim->kind, &again.l);
    }
    return ok && again.l.count == params->count ? 1 : 0;
}

int CATALOG::Get2DPrimitiveText(int set, int rank, LIST* text, HFILE file) const {
    // Read on demand, a geometry set's lists are described by its record in list 33 and
    // their items stay in the file.
    if (file > 0 || IsOnDemand()) {
        const HFILE h = file > 0 ? file : fileHandle;
        GEOMSET s;
        if (!UseList(kCatListGeometrySets)->GetItem(&s, set, h)) return 0;
        return PrimitiveTextOf(&s.primitives.items, &s.points, k2DSlotSize, "2DV1_", rank, text,
                               h);
    }
    if (!SetExists(this, set)) return 0;
    return CATALOG_PrimitiveText(this, CATALOG_2DGroup(set), "2DV1_", rank, text, file);
}

// Replaces a stored primitive by the one in the text but keeps its texture and, when both have a
// pair, the drawing it calls. Those numbers refer to items of this catalogue, whereas the text may
// carry others.
int CATALOG::Set2DPrimitiveText(int set, int rank, const char* text) {
    if (!SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    const auto* stored = static_cast<const PRIMITIVE*>(UseList(g.primitives)->UseItem(rank));
    if (!stored) return 0;
    int32_t drawing = -1, index = -1;
    // The primitive is given by rank while D2162 wants a drawing and an index within it, so the
    // rank is converted first.
    if (!ItemToClusterAndItem(g.primitives, rank, &drawing, &index, 0)) return 0;
    PRIMITIVE p;
    ScopedList params(8, k2DSlotSize);
    if (!CATALOG_PrimitiveFromText(g, "2DV1_", text, &p, &params.l)) return 0;
    p.texture = stored->texture;
    int16_t s = -1, d = -1;
    // The old pair is copied to locals before the store, which replaces the slots it lies in.
    const bool hadPair = Get2DDrawingPair(set, rank, &s, &d);
    auto* slots = static_cast<VPOINT2D*>(params.l.UseItems());
    auto* pair = slots
                     ? reinterpret_cast<uint8_t*>(CATALOG_Use2DCallPair(&p, slots, params.l.count))
                     : nullptr;
    // This pointer is to the set number, with the drawing two bytes after it. Use2DDrawingPair
    // points to the drawing instead, hence the offsets 0 and 2 here against -2 and 0 there.
    if (pair && hadPair) {
        ItemPut<int16_t>(pair, 0, s);
        ItemPut<int16_t>(pair, 2, d);
    }
    return D2162(this, &p, &params.l, set, drawing, index);
}

// ---------------------------------------------------------------------------------------
// Finding drawings

namespace {

// At most the 25 bytes of the name field are compared, with case counting, so a name filling the
// field needs no terminator.
bool NameIs(const uint8_t* rec, const char* name) {
    return std::strncmp(reinterpret_cast<const char*>(rec), name, 25) == 0;
}

// The search runs from the end, so the latest of several drawings with one name is found: with
// matches at 2 and 7 the answer is 7.
int FindByName(const CATALOG* c, const DRAWINGGROUP& g, const char* name) {
    if (!name || !GroupSane(c, g)) return -1;
    const LIST* l = c->UseList(g.drawings);
    for (int i = l->count - 1; i >= 0; --i)
        if (NameIs(static_cast<const uint8_t*>(l->UseItem(i)), name)) return i;
    return -1;
}

// Finds a drawing with the given name and the same content, again from the end. The cheap tests
// come first: name, number of primitives, record fields, and the parameters last. Null clusters
// leave the parameters out of the comparison.
int FindLike(const CATALOG* c, const DRAWINGGROUP& g, const char* name, const LIST* primitives,
             const VLIST* clusters) {
    if (!name || !primitives || primitives->itemSize != kPrimitiveRecordSize || !GroupSane(c, g))
        return -1;
    const LIST* l = c->UseList(g.drawings);
    const VLIST* pv = c->UseVList(g.primitives);
    const VLIST* sv = c->UseVList(g.params);
    for (int i = l->count - 1; i >= 0; --i) {
        if (!NameIs(static_cast<const uint8_t*>(l->UseItem(i)), name)) continue;
        if (CATALOG_GetGroupPrimitiveNb(c, g, i) != primitives->count) continue;
        INDEX d{-1, 0};
        pv->UseCluster(&d, i);
        bool same = true, packedDiffer = false;
        for (int k = 0; k < primitives->count && same; ++k) {
            const auto* a =
                static_cast<const PRIMITIVE*>(c->UseList(g.primitives)->UseItem(d.first + k));
            const auto* b = static_cast<const PRIMITIVE*>(primitives->UseItem(k));
            // The packed flag is masked out of the test because it tells how the points are stored
            // and not what the primitive shows.
            same = a->kind == b->kind && a->colourClass == b->colourClass &&
                   a->texture == b->texture && a->flagsA == b->flagsA &&
                   (a->flagsB & ~kPrimPacked) == (b->flagsB & ~kPrimPacked) && a->layer == b->layer;
            // A primitive packed on one side alone makes a byte comparison of the parameters
            // meaningless. The parameters of the whole drawing are then left uncompared, and it
            // matches on its records.
            if ((a->flagsB ^ b->flagsB) & kPrimPacked) packedDiffer = true;
        }
        if (!same) continue;
        if (clusters && !packedDiffer) {
            if (clusters->clusters.count != primitives->count) continue;
            for (int k = 0; k < primitives->count && same; ++k) {
                int32_t na = 0, nb = 0;
                const void* a = sv->UseCluster(d.first + k, &na);
                const void* b = clusters->UseCluster(k, &nb);
                // A size of zero is settled before memcmp, which must not be given null pointers
                // even for no bytes.
                same = na == nb && (na == 0 || std::memcmp(a, b, size_t(na) * g.slotSize) == 0);
            }
            if (!same) continue;
        }
        return i;
    }
    return -1;
}

} // namespace

// The index receives -1 when nothing is found, so it is written on failure too.
int CATALOG::Find2DDrawingByName(const char* name, int set, int16_t* index) const {
    const int r = SetExists(this, set) ? FindByName(this, CATALOG_2DGroup(set), name) : -1;
    if (index) *index = int16_t(r);
    return r >= 0 ? 1 : 0;
}

// Passes on to FindLike within one set. A set that does not exist is reported as not found.
int CATALOG::Find2DDrawingLike(const char* name, const LIST* primitives, const VLIST* clusters,
                               int set, int16_t* index) const {
    const int r = SetExists(this, set)
                      ? FindLike(this, CATALOG_2DGroup(set), name, primitives, clusters)
                      : -1;
    if (index) *index = int16_t(r);
    return r >= 0 ? 1 : 0;
}

int CATALOG::Find3DDrawingByName(const char* name, int16_t* index) const {
    const int r = FindByName(this, CATALOG_3DGroup(), name);
    if (index) *index = int16_t(r);
    return r >= 0 ? 1 : 0;
}

int CATALOG::Find3DDrawingLike(const char* name, const LIST* primitives, const VLIST* clusters,
                               int16_t* index) const {
    const int r = FindLike(this, CATALOG_3DGroup(), name, primitives, clusters);
    if (index) *index = int16_t(r);
    return r >= 0 ? 1 : 0;
}

// Tries a block code, then the text as a drawing name, then its file title, and last an import of
// the file, stopping at the first that answers. Only the drawing list of set 0 and the 3D list are
// accepted.
int CATALOG::FindDrawingByCode(int list, const char* text) {
    if (!text || !*text || (list != kGeometryListBase && list != 34)) return -1;
    const int block = GetBlockRankFromCode(text, 0);
    if (block >= 0) {
        const auto* b = static_cast<const uint8_t*>(UseList(kCatListBlocks)->UseItem(block));
        // A block with this code settles the matter: its 2D drawing number at 36 or 3D number at
        // 38 is returned as it stands, even if negative, without trying names.
        if (b) return ItemGet<int16_t>(b, list == 34 ? 38 : 36);
    }
    int r = FindName(list, text, 1, 0, 0, 0);
    if (r >= 0) return r;
    // A file name stands for the drawing named by its title; drawing names from catalogue
    // content are only ever looked for as base names in the configured folders.
    std::string t = text;
    const size_t slash = t.find_last_of("\\/:");
    const std::string base = slash == std::string::npos ? t : t.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    // The title is the base name without its last extension, cut to 79 characters:
    // "parts/chair.alk" is looked up as "chair". The dot may also be in a folder name, in which
    // case the base name is used whole.
    if (t.find('.') != std::string::npos) {
        std::string title = dot == std::string::npos ? base : base.substr(0, dot);
        if (title.size() > 79) title.resize(79);
        r = FindName(list, title.c_str(), 1, 0, 0, 0);
        if (r >= 0) return r;
    }
    if (dot == std::string::npos || base.empty()) return -1;
    std::string ext = base.substr(dot + 1);
    for (char& ch : ext)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    // Only these two extensions can be imported. The comparison is made in small letters, so "ALK"
    // is accepted too.
    if (ext != "alk" && ext != "ealk") return -1;
    char found[MAX_PATH] = {};
    if (!TEXTURE_FindFile(base.c_str(), found, kTextureNameFromCatalog)) return -1;
    int d2 = -1, d3 = -1;
    // Both numbers start at -1, so an import that succeeds without giving the wanted kind of
    // drawing still ends as not found.
    if (ImportALK(found, list == 34 ? 1 : 0, &d2, &d3) != 1) return -1;
    return list == 34 ? d3 : d2;
}

// ---------------------------------------------------------------------------------------
// Redirection, duplicates, purging

namespace {

// Every {set, drawing} pair field of the catalogue, and (set 0 only) the blocks' and block
// choices' drawing numbers, as callbacks on their addresses.
template <class F> void ForEach2DRef(CATALOG* c, F&& f) {
    // f receives a record, the offset of its drawing number and the offset of its set number. In
    // these two lists there is no set field, so -1 is passed as a marker and not as an offset.
    for (int holder : {9, 21}) {
        LIST* h = c->UseList(holder);
        const int at = holder == 9 ? 36 : 78;
        for (int i = 0; h && i < h->count; ++i)
            f(static_cast<uint8_t*>(h->UseItem(i)), at, -1);
    }
    const int sets = c->UseList(kCatListGeometrySets)->count;
    for (int k = 0; k < sets; ++k) {
        const DRAWINGGROUP g = CATALOG_2DGroup(k);
        if (!GroupSane(c, g)) continue;
        const LIST* h = c->UseList(g.primitives);
        for (int i = 0; i < h->count; ++i) {
            auto* d = reinterpret_cast<uint8_t*>(c->Use2DDrawingPair(k, i));
            // The pointer is to the drawing number itself, so the offsets are 0 for the drawing
            // and -2 for the set before it.
            if (d) f(d, 0, -2);
        }
    }
    // 3D primitives can name a 2D drawing too. Packed ones are passed over, as their data holds
    // points and not a pair.
    const LIST* h = c->UseList(kCatListPrimitives3D);
    for (int i = 0; h && h->itemSize == kPrimitiveRecordSize && i < h->count; ++i) {
        VPOINT3D* slots = nullptr;
        int32_t n = 0;
        PRIMITIVE* p = c->Use3DPrimitiveData(i, &slots, &n);
        if (!p || p->IsPacked() || !slots) continue;
        int16_t* second = PRIMITIVE_UseType42ShortPair(p, slots, n);
        if (second) f(reinterpret_cast<uint8_t*>(second), 0, -2);
    }
    // These entries carry the set at 2 and the drawing at 4, which needs items of at least 6
    // bytes.
    for (int holder : {13, 23}) {
        LIST* l = c->UseList(holder);
        for (int i = 0; l && l->itemSize >= 6 && i < l->count; ++i)
            f(static_cast<uint8_t*>(l->UseItem(i)), 4, 2);
    }
    // In a model choice the set is at 84 and the drawing at 86, so a shorter item has no room for
    // them and the list is passed over.
    LIST* mc = c->UseList(kCatListModelChoices);
    for (int i = 0; mc && mc->itemSize >= 88 && i < mc->count; ++i)
        f(static_cast<uint8_t*>(mc->UseItem(i)), 86, 84);
}

} // namespace

// Rewrites the references and moves no drawing. The drawing and its primitives stay as they are,
// so callers can delete it afterwards.
int CATALOG::Redirect2DDrawingRefs(int set, int drawing, int newSet, int newDrawing) {
    ForEach2DRef(this, [&](uint8_t* rec, int at, int setAt) {
        // A field without a set number can only mean set 0, so it is changed only when both the
        // old and the new drawing are in set 0.
        if (setAt == -1) {
            if (set == 0 && newSet == 0 && ItemGet<int16_t>(rec, at) == drawing)
                ItemPut<int16_t>(rec, at, int16_t(newDrawing));
            return;
        }
        if (ItemGet<int16_t>(rec, setAt) == set && ItemGet<int16_t>(rec, at) == drawing) {
            ItemPut<int16_t>(rec, setAt, int16_t(newSet));
            ItemPut<int16_t>(rec, at, int16_t(newDrawing));
        }
    });
    return 1;
}

// A drawing whose field at 29 is positive gives its references to a drawing of the same set and
// name whose field is 0. With "Chair" marked at 3 and unmarked at 8, references to 3 go to 8.
// Drawing 3 itself stays, and PurgeUnused2DDrawings can then remove it.
int CATALOG::Merge2DDrawingDuplicates() {
    const int sets = UseList(kCatListGeometrySets)->count;
    for (int k = 0; k < sets; ++k) {
        const LIST* l = UseList(kGeometryListBase + 5 * k);
        for (int i = 0; l && i < l->count; ++i) {
            const auto* a = static_cast<const uint8_t*>(l->UseItem(i));
            if (ItemGet<int16_t>(a, 29) <= 0) continue;
            for (int j = 0; j < l->count; ++j) {
                const auto* b = static_cast<const uint8_t*>(l->UseItem(j));
                if (j == i || ItemGet<int16_t>(b, 29) != 0 ||
                    std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b),
                                 25) != 0)
                    continue;
                Redirect2DDrawingRefs(k, i, k, j);
            }
        }
    }
    return 1;
}

// Repeats until a pass removes nothing, because deleting a drawing can leave those it called
// without references. Only sets 0 to 2 are purged.
int CATALOG::PurgeUnused2DDrawings() {
    int ok = 1;
    for (bool changed = true; changed;) {
        changed = false;
        for (int k : {0, 1, 2}) {
            if (!SetExists(this, k)) continue;
            const int list = kGeometryListBase + 5 * k;
            // Running from the end keeps the numbers still to be visited unchanged when a drawing
            // is removed.
            for (int i = UseList(list)->count - 1; i >= 0; --i) {
                const auto* r = static_cast<const uint8_t*>(UseList(list)->UseItem(i));
                // Drawings whose field at 29 is zero or negative are kept, referenced or not.
                if (ItemGet<int16_t>(r, 29) <= 0 || IsReferenced(list, 0, i)) continue;
                // A failed removal is reported at the end but does not count as a change, so it
                // cannot keep the outer loop going.
                if (!D2154(this, k, i)) {
                    ok = 0;
                    continue;
                }
                changed = true;
            }
        }
    }
    return ok;
}

// Converts one drawing from the catalogue's unit to the given one: its two lengths and the offsets
// of its primitives. The catalogue's own unit is not changed here.
int CATALOG::Convert2DDrawingUnit(int set, int drawing, int unitRank) {
    if (!SetExists(this, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    auto* rec = static_cast<uint8_t*>(UseList(g.drawings)->UseItem(drawing));
    // The parameter hides the member of the same name: this->unitRank is the unit converted from,
    // unitRank alone the unit converted to.
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(this->unitRank);
    if (!rec || !unit) return 0;
    for (int at : {25, 27}) {
        // The field is at an odd offset, so it is copied to an aligned short for the conversion
        // and written back.
        int16_t v = ItemGet<int16_t>(rec, at);
        unit->ConvertShortTo(&v, unitRank);
        ItemPut<int16_t>(rec, at, v);
    }
    const int n = CATALOG_GetGroupPrimitiveNb(this, g, drawing);
    for (int i = 0; i < n; ++i) {
        VPOINT2D* slots = nullptr;
        int32_t count = 0;
        PRIMITIVE* p = Use2DPrimitiveDataAt(set, drawing, i, &slots, &count);
        // Packed points hold fractions only and mean the same in any unit.
        if (p && !p->IsPacked() && slots)
            PRIMITIVE_Convert2DOffsets(p, slots, count, this->unitRank, unitRank);
    }
    return 1;
}

// A 3D reference is a bare drawing number, at 38 in a block and at 80 in a block choice. Drawings
// calling the old one are redirected too, through the call field of their primitives.
int CATALOG::Redirect3DDrawingRefs(int drawing, int newDrawing) {
    for (int holder : {9, 21}) {
        LIST* h = UseList(holder);
        const int at = holder == 9 ? 38 : 80;
        for (int i = 0; h && i < h->count; ++i) {
            auto* rec = static_cast<uint8_t*>(h->UseItem(i));
            if (ItemGet<int16_t>(rec, at) == drawing)
                ItemPut<int16_t>(rec, at, int16_t(newDrawing));
        }
    }
    const LIST* h = UseList(kCatListPrimitives3D);
    for (int i = 0; h && i < h->count; ++i)
        if (CATALOG_Get3DCalled(this, i) == drawing) Set3DCallIndex(i, newDrawing);
    return 1;
}

// The same rule as for 2D, with the mark at 40. The first unmarked drawing of the same name takes
// the references, and later ones find none left to take.
int CATALOG::Merge3DDrawingDuplicates() {
    const LIST* l = UseList(kCatListDrawings3D);
    for (int i = 0; i < l->count; ++i) {
        const auto* a = static_cast<const uint8_t*>(l->UseItem(i));
        if (ItemGet<int16_t>(a, 40) <= 0) continue;
        for (int j = 0; j < l->count; ++j) {
            const auto* b = static_cast<const uint8_t*>(l->UseItem(j));
            if (j != i && ItemGet<int16_t>(b, 40) == 0 &&
                std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b),
                             25) == 0)
                Redirect3DDrawingRefs(i, j);
        }
    }
    return 1;
}

// Works in passes like the 2D purge, since removing a drawing can free the ones it called.
int CATALOG::PurgeUnused3DDrawings() {
    int ok = 1;
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = UseList(kCatListDrawings3D)->count - 1; i >= 0; --i) {
            const auto* r = static_cast<const uint8_t*>(UseList(kCatListDrawings3D)->UseItem(i));
            // A name starting with an exclamation mark keeps a drawing from being purged even when
            // nothing refers to it.
            if (ItemGet<int16_t>(r, 40) <= 0 || r[0] == '!' || IsReferenced(34, 0, i)) continue;
            if (!D2304(this, i)) {
                ok = 0;
                continue;
            }
            changed = true;
        }
    }
    return ok;
}

// The 3D form of the unit conversion, with three lengths in the record. Here too the member is the
// source unit and the parameter the target.
int CATALOG::Convert3DDrawingUnit(int drawing, int unitRank) {
    auto* rec = static_cast<uint8_t*>(UseList(kCatListDrawings3D)->UseItem(drawing));
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(this->unitRank);
    if (!rec || !unit) return 0;
    for (int at : {25, 27, 29}) {
        int16_t v = ItemGet<int16_t>(rec, at);
        unit->ConvertShortTo(&v, unitRank);
        ItemPut<int16_t>(rec, at, v);
    }
    const int n = CATALOG_GetGroupPrimitiveNb(this, CATALOG_3DGroup(), drawing);
    for (int i = 0; i < n; ++i) {
        VPOINT3D* slots = nullptr;
        int32_t count = 0;
        PRIMITIVE* p = Use3DPrimitiveDataAt(drawing, i, &slots, &count);
        if (p && !p->IsPacked() && slots)
            PRIMITIVE_Convert3DOffsets(p, slots, count, this->unitRank, unitRank);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Decor positions of 3D drawings

namespace {

// Counts decor positions in drawing order, those of a called drawing standing at the place of the
// call. A decor, a call to a drawing with two decors and another decor make 4. DecorAt walks in
// the same order, so a position below this count can be looked up there.
int DecorNb(const CATALOG* c, int drawing, std::set<int>& path) {
    if (drawing < 0 || !path.insert(drawing).second) return 0;
    const DRAWINGGROUP g = CATALOG_3DGroup();
    const int n = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
    int total = 0;
    for (int i = 0; i < n; ++i) {
        const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, i);
        const auto* p =
            static_cast<const PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
        // A skipped primitive hides its own decor and whatever it calls.
        if (!p || CATALOG_IsDecorSkipped(p)) continue;
        if (p->kind == primkind::kDecor) ++total;
        const int called = CATALOG_Get3DCalled(c, rank);
        if (called >= 0 && called != drawing) total += DecorNb(c, called, path);
    }
    // Taken off the path so that a second call to the same drawing is counted again.
    path.erase(drawing);
    return total;
}

// The n-th position (n counts down as positions pass); true when found.
bool DecorAt(const CATALOG* c, int drawing, int& n, PRIMITIVE* prim, VPOINT3D* points,
             std::set<int>& path) {
    // n is shared by the whole recursion, so positions passed in a called drawing count for the
    // caller as well. For a decor, a call to two decors and a decor, n = 2 passes the first, then
    // one in the called drawing, and stops at the second there.
    if (drawing < 0 || !path.insert(drawing).second) return false;
    const DRAWINGGROUP g = CATALOG_3DGroup();
    const int count = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, i);
        VPOINT3D* slots = nullptr;
        int32_t k = 0;
        const PRIMITIVE* p = c->Use3DPrimitiveData(rank, &slots, &k);
        if (!p || CATALOG_IsDecorSkipped(p)) continue;
        if (p->kind == primkind::kDecor) {
            if (n == 0) {
                // The record is copied as stored, so its packed flag still shows how the points
                // are kept.
                if (prim) std::memcpy(static_cast<void*>(prim), p, sizeof *prim);
                ScopedList params(4, k3DSlotSize);
                PRIMITIVE copy;
                // Read again in working form because the stored points may be packed, and the
                // caller is to receive slots.
                CATALOG_GetGroupPrimitive(c, g, drawing, i, &copy, &params.l);
                // points must have room for three. Those that the primitive does not have are set
                // to their initial state, so no old content is left in them.
                for (int s = 0; points && s < 3; ++s) {
                    if (s < params.l.count)
                        std::memcpy(&points[s], params.l.UseItem(s), sizeof(VPOINT3D));
                    else
                        points[s].Init();
                }
                found = true;
                break;
            }
            --n;
        }
        const int called = CATALOG_Get3DCalled(c, rank);
        if (called >= 0 && called != drawing) found = DecorAt(c, called, n, prim, points, path);
    }
    path.erase(drawing);
    return found;
}

} // namespace

int CATALOG::Get3DDecorPosNb(int drawing) const {
    std::set<int> path;
    return DecorNb(this, drawing, path);
}

int CATALOG::Get3DDecorPosition(int drawing, int n, PRIMITIVE* primitive, VPOINT3D* points) const {
    // A negative n would count further down and not meet zero, so it is refused before the walk.
    if (n < 0) return 0;
    std::set<int> path;
    return DecorAt(this, drawing, n, primitive, points, path) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Debug log

int CATALOG_LogDebug(const CATALOG* catalogue, const char* message) {
    char folder[MAX_PATH];
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return 0;
    // The file name is appended straight to the folder, which therefore has to end with a
    // separator.
    const std::string path = std::string(folder) + "debugcat.txt";
    char name[32] = {};
    // At most 31 characters of the name are read, which leaves room for the terminator in the
    // buffer. A null catalogue logs an empty name.
    if (catalogue) std::snprintf(name, sizeof name, "%.*s", 31, catalogue->name);
    const char* now = TIME_GetString(nullptr);
    std::string line =
        std::string(now ? now : "") + " : " + name + " : " + (message ? message : "") + "\r\n";
    return FILE_AppendString(path.c_str(), line.c_str()) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Flat exports: 2D drawings

int D2150(CATALOG* c, const void* record, int set) {
    // The set is checked before the list number is formed from it. The drawing exports below keep
    // to the same order.
    if (!c || !record || !SetExists(c, set)) return 0;
    return c->AddItemInCluster(kGeometryListBase + 5 * set, record);
}

int D2151(CATALOG* c, const void* record, int set, int index) {
    if (!c || !record || !SetExists(c, set)) return 0;
    // A drawing list is addressed as one cluster, number 0, so index is the drawing number itself.
    return c->InsertItemInCluster(kGeometryListBase + 5 * set, record, 0, index);
}

int D2152(CATALOG* c, const void* record, int set, int index) {
    if (!c || !record || !SetExists(c, set)) return 0;
    return c->PutItemInCluster(kGeometryListBase + 5 * set, record, 0, index);
}

int D2153(CATALOG* c, void* record, int set, int index) {
    if (!c || !record || !SetExists(c, set)) return 0;
    return c->GetItemInCluster(kGeometryListBase + 5 * set, record, 0, index);
}

int D2154(CATALOG* c, int set, int index) {
    if (!c || !SetExists(c, set)) return 0;
    return c->RemoveItemsInCluster(kGeometryListBase + 5 * set, 0, index, 1);
}

int CTRA2(CATALOG* c, int set) {
    if (!c || !SetExists(c, set)) return 0;
    // Deleting from the end leaves the remaining numbers unchanged. The first failure stops the
    // work, with the later drawings already gone.
    for (int i = c->UseList(kGeometryListBase + 5 * set)->count - 1; i >= 0; --i)
        if (!D2154(c, set, i)) return 0;
    return 1;
}

namespace {

// Points every reference to drawing `from` of set a at drawing `to` of set c; a reference
// that can only name a set-0 drawing becomes -1 when the drawing leaves set 0. Nothing is
// changed when the references cannot be collected.
int MoveReferences(CATALOG* c, int a, int from, int cs, int to) {
    ScopedList found(16, int(sizeof(CATREFERENCE)));
    // ShiftReferences serves here to gather the addresses of the fields; the new numbers are
    // written in the loop below.
    if (!c->ShiftReferences(kGeometryListBase + 5 * a, 0, from, 0, &found.l)) return 0;
    for (int i = 0; i < found.l.count; ++i) {
        CATREFERENCE r;
        std::memcpy(&r, found.l.UseItem(i), sizeof r);
        auto* field = reinterpret_cast<uint8_t*>(r.field);
        // A chain of 1 or more marks a field with a set number two bytes before it, so both halves
        // are rewritten. Otherwise the field is a bare number that implies set 0.
        if (r.chain >= 1) {
            ItemPut<int16_t>(field, -2, int16_t(cs));
            ItemPut<int16_t>(field, 0, int16_t(to));
        } else {
            ItemPut<int16_t>(field, 0, int16_t(cs == 0 ? to : -1));
        }
    }
    return 1;
}

} // namespace

// Inserts a copy at the target, redirects the references to it, then deletes the source. The
// inserted record shifts its neighbours, so three numbers are tracked: at for the copy, source for
// the original after the insertion, moved for the copy after the deletion. Moving 2 to 5 gives at
// 6, source 2, moved 5; moving 5 to 2 gives at 2, source 6, moved 2.
int D2155(CATALOG* c, int fromSet, int from, int toSet, int to, int replace) {
    if (!c || !SetExists(c, fromSet) || !SetExists(c, toSet)) return 0;
    const int fromList = kGeometryListBase + 5 * fromSet;
    const int toList = kGeometryListBase + 5 * toSet;
    const int fromCount = c->UseList(fromList)->count;
    const int toCount = c->UseList(toList)->count;
    if (from < 0 || from >= fromCount) return 0;
    const bool same = fromSet == toSet;
    // Within one set the drawing can only take an existing place. In another set, to may equal the
    // count, which appends it.
    if (to < 0 || to > (same ? toCount - 1 : toCount)) return 0;
    if (same && to == from) return 1;
    // Within one set the drawing ends at `to`: it goes in before the drawing there when moving
    // back, after it when moving forward.
    const int at = same && to > from ? to + 1 : to;
    // The record is copied out first, since the insertion can change the list it is read from.
    uint8_t record[k2DDrawingSize];
    if (!D2153(c, record, fromSet, from)) return 0;
    if (!c->InsertItemInCluster(toList, record, 0, at)) return 0;
    // A copy placed at or before the source pushes the source one place up.
    const int source = same && at <= from ? from + 1 : from;
    // From here a failure takes the inserted drawing back, which shifts every reference back.
    if (!c->Copy2DDrawingPrimitives(fromSet, source, toSet, at, 0) ||
        !MoveReferences(c, fromSet, source, toSet, at)) {
        c->RemoveItemsInCluster(toList, 0, at, 1);
        return 0;
    }
    if (!D2154(c, fromSet, source)) return 0;
    // Deleting a source that stood before the copy brings the copy one place down.
    const int moved = same && source < at ? at - 1 : at;
    if (!replace) return 1;
    // The drawing that stood at `to` is given up for the moved one.
    int displaced = same ? (to > from ? moved - 1 : moved + 1) : moved + 1;
    // Nothing stood at the target when the drawing was appended to another set, so there is
    // nothing to replace.
    if (displaced < 0 || displaced >= c->UseList(toList)->count) return 1;
    // References to the replaced drawing go to the moved one before it is deleted, while its
    // number can still be found.
    if (!MoveReferences(c, toSet, displaced, toSet, moved)) return 0;
    return D2154(c, toSet, displaced);
}

// Copies drawings 0 to 35 of set 4 over the same drawings of the sets from 5 up. The targets are
// emptied first, and calls inside set 4 become calls inside the target set. A set lacking one of
// the 36 ends the work with 0.
int CTRSM2D(CATALOG* c) {
    if (!c) return 0;
    const int sets = c->UseList(kCatListGeometrySets)->count;
    for (int s = 5; s < sets; ++s)
        for (int d = 0; d < 36; ++d)
            if (!c->Copy2DDrawingPrimitives(4, d, s, d, 1)) return 0;
    return 1;
}

int D2160(CATALOG* c, const PRIMITIVE* prim, const VPOINT2D* slots, int count, int set,
          int drawing) {
    return D2161(c, prim, slots, count, set, drawing, -1);
}

int D2161(CATALOG* c, const PRIMITIVE* prim, const VPOINT2D* slots, int count, int set, int drawing,
          int index) {
    if (!c || !SetExists(c, set)) return 0;
    return CATALOG_InsertGroupPrimitive(c, CATALOG_2DGroup(set), prim, slots, count, drawing,
                                        index);
}

int D2162(CATALOG* c, const PRIMITIVE* prim, const LIST* params, int set, int drawing, int index) {
    // The slot size is checked because the items are passed on as a bare pointer and read as 2D
    // slots.
    if (!c || !params || params->itemSize != k2DSlotSize || !SetExists(c, set)) return 0;
    return CATALOG_PutGroupPrimitive(c, CATALOG_2DGroup(set), prim, params->UseItems(),
                                     params->count, drawing, index);
}

int D2163(CATALOG* c, PRIMITIVE* prim, LIST* params, int set, int drawing, int index) {
    if (!c || !SetExists(c, set)) return 0;
    return CATALOG_GetGroupPrimitive(c, CATALOG_2DGroup(set), drawing, index, prim, params);
}

int D2164(CATALOG* c, int set, int drawing, int index) {
    if (!c || !SetExists(c, set)) return 0;
    const DRAWINGGROUP g = CATALOG_2DGroup(set);
    // Finding the rank proves that the index is within this drawing before anything is removed.
    if (CATALOG_GetGroupPrimitiveRank(c, g, drawing, index) < 0) return 0;
    return c->RemoveItemsInCluster(g.primitives, drawing, index, 1);
}

// ---------------------------------------------------------------------------------------
// Flat exports: 3D drawings

int D2304(CATALOG* c, int drawing) {
    if (!c || drawing < 0 || drawing >= c->UseList(kCatListDrawings3D)->count) return 0;
    return c->RemoveItemsInCluster(34, 0, drawing, 1);
}

int CTRA3(CATALOG* c) {
    if (!c) return 0;
    // From the end, so that the drawings still to be deleted keep their numbers.
    for (int i = c->UseList(kCatListDrawings3D)->count - 1; i >= 0; --i)
        if (!D2304(c, i)) return 0;
    return 1;
}

namespace {

// Copies a 3D drawing's primitives as they are stored into another drawing.
int Copy3DPrimitives(CATALOG* c, int from, int to) {
    const DRAWINGGROUP g = CATALOG_3DGroup();
    const int n = CATALOG_GetGroupPrimitiveNb(c, g, from);
    if (n < 0) return 0;
    ScopedList data(8, k3DSlotSize);
    for (int i = 0; i < n; ++i) {
        const int rank = CATALOG_GetGroupPrimitiveRank(c, g, from, i);
        PRIMITIVE p;
        if (!c->UseList(kCatListPrimitives3D)->GetItem(&p, rank, 0)) return 0;
        // The list is reused for the next primitive, so the slots of the one before have to go
        // first.
        data.l.Clear();
        if (!c->UseVList(kCatListPrimitiveData3D)->GetCluster(&data.l, rank, 0)) return 0;
        // Inserted directly and not through D2311, so no decor reference is renumbered: the copy
        // has the same positions in the same order as the source. Inserting at i expects an empty
        // target.
        if (!c->InsertItemInCluster(36, &p, nullptr, &data.l, nullptr, to, i)) return 0;
    }
    return 1;
}

} // namespace

// Uses the same numbers as D2155, within the one 3D list: moving 4 to 1 gives at 1, source 5 and
// moved 1. Both places must exist, so there is no appending.
int D2305(CATALOG* c, int from, int to, int replace) {
    if (!c) return 0;
    const int count = c->UseList(kCatListDrawings3D)->count;
    if (from < 0 || from >= count || to < 0 || to >= count) return 0;
    if (from == to) return 1;
    const int at = to > from ? to + 1 : to;
    uint8_t record[k3DDrawingSize];
    if (!c->GetItemInCluster(34, record, 0, from)) return 0;
    if (!c->InsertItemInCluster(34, record, 0, at)) return 0;
    const int source = at <= from ? from + 1 : from;
    ScopedList found(16, int(sizeof(CATREFERENCE)));
    // Until the references are written, taking the inserted drawing out again undoes the move.
    if (!Copy3DPrimitives(c, source, at) || !c->ShiftReferences(34, 0, source, 0, &found.l)) {
        c->RemoveItemsInCluster(34, 0, at, 1);
        return 0;
    }
    for (int i = 0; i < found.l.count; ++i) {
        CATREFERENCE r;
        std::memcpy(&r, found.l.UseItem(i), sizeof r);
        // A 3D reference has no set number, so the drawing number is all there is to change.
        ItemPut<int16_t>(reinterpret_cast<uint8_t*>(r.field), 0, int16_t(at));
    }
    if (!D2304(c, source)) return 0;
    const int moved = source < at ? at - 1 : at;
    if (!replace) return 1;
    // Moving forward leaves the drawing that stood at the target just before the moved one, moving
    // back leaves it just after.
    const int displaced = to > from ? moved - 1 : moved + 1;
    if (displaced < 0 || displaced >= c->UseList(kCatListDrawings3D)->count) return 1;
    // Blocks and block choices that showed the displaced drawing lose their decor entries.
    for (int holder : {9, 21}) {
        const LIST* h = c->UseList(holder);
        // The decor entries of block i are cluster i of list 13, and those of block choice i are
        // cluster i of list 23.
        VLIST* decor = c->UseVList(holder == 9 ? 13 : 23);
        const int at3D = holder == 9 ? 38 : 80;
        for (int i = 0; h && decor && i < h->count; ++i)
            if (ItemGet<int16_t>(static_cast<const uint8_t*>(h->UseItem(i)), at3D) == displaced &&
                i < decor->clusters.count)
                decor->ClearCluster(i);
    }
    // This comes after the clearing, which finds the holders by the displaced number; redirecting
    // first would hide them.
    c->Redirect3DDrawingRefs(displaced, moved);
    return D2304(c, displaced);
}

// Inserts a 3D primitive and keeps the decor references of blocks and block choices in step. With
// 3 positions before it and 2 brought by it, what was position 3 becomes position 5, so stored
// positions from there on have to move.
int D2311(CATALOG* c, const PRIMITIVE* prim, const LIST* params, int drawing, int index) {
    if (!c || !prim || !params || params->itemSize != k3DSlotSize) return 0;
    const DRAWINGGROUP g = CATALOG_3DGroup();
    const int n = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
    if (n < 0) return 0;
    // The count stands in for -1 before the loop below, which needs a real index.
    if (index == -1) index = n;
    // Decor positions before the new primitive, counted before it goes in.
    std::set<int> path;
    int before = 0;
    for (int i = 0; i < index && i < n; ++i) {
        const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, i);
        const auto* p =
            static_cast<const PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
        if (!p || CATALOG_IsDecorSkipped(p)) continue;
        if (p->kind == primkind::kDecor) ++before;
        const int called = CATALOG_Get3DCalled(c, rank);
        if (called >= 0 && called != drawing) {
            path.clear();
            before += DecorNb(c, called, path);
        }
    }
    if (!CATALOG_InsertGroupPrimitive(c, g, prim, params->UseItems(), params->count, drawing,
                                      index))
        return 0;
    const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, index);
    const auto* p = static_cast<const PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
    int brings = 0;
    // What the primitive brings is measured on the stored item, counting the positions of the
    // drawing it calls. A skipped one brings none and leaves the references alone.
    if (p && !CATALOG_IsDecorSkipped(p)) {
        if (p->kind == primkind::kDecor) brings = 1;
        const int called = CATALOG_Get3DCalled(c, rank);
        if (called >= 0 && called != drawing) {
            path.clear();
            brings = DecorNb(c, called, path);
        }
    }
    if (brings > 0)
        for (int holder : {9, 21}) {
            const LIST* h = c->UseList(holder);
            VLIST* decor = c->UseVList(holder == 9 ? 13 : 23);
            const int at = holder == 9 ? 38 : 80;
            for (int i = 0; h && decor && i < h->count && i < decor->clusters.count; ++i) {
                int32_t k = 0;
                auto* refs = static_cast<int16_t*>(decor->UseCluster(i, &k));
                // The entries are handed over as shorts, which fits items of 8 bytes; other sizes
                // are passed over.
                if (!refs || k <= 0 || decor->items.itemSize != 8) continue;
                // The drawing a block shows need not be the changed one, since it may call it.
                // Both numbers are therefore passed on instead of being compared here.
                const int d = ItemGet<int16_t>(static_cast<const uint8_t*>(h->UseItem(i)), at);
                c->RenumberPointsOnInsert(d, drawing, before, brings, refs, k);
            }
        }
    return 1;
}

int D2312(CATALOG* c, const PRIMITIVE* prim, const LIST* params, int drawing, int index) {
    if (!c || !params || params->itemSize != k3DSlotSize) return 0;
    return CATALOG_PutGroupPrimitive(c, CATALOG_3DGroup(), prim, params->UseItems(), params->count,
                                     drawing, index);
}

int D2313(CATALOG* c, PRIMITIVE* prim, LIST* params, int drawing, int index) {
    if (!c) return 0;
    return CATALOG_GetGroupPrimitive(c, CATALOG_3DGroup(), drawing, index, prim, params);
}

int D2314(CATALOG* c, int drawing, int index, int count) {
    if (!c || count < 0) return 0;
    const int n = CATALOG_GetGroupPrimitiveNb(c, CATALOG_3DGroup(), drawing);
    // The whole run has to be inside the drawing: with 5 primitives, index 3 allows a count of 2
    // at most.
    if (n < 0 || index < 0 || index + count > n) return 0;
    return count == 0 ? 1 : c->RemoveItemsInCluster(36, drawing, index, count);
}

// Replaces one 3D primitive by the faces built from it, using a temporary picture store supplied
// through the hooks. Either the faces stand in its place or the stored primitive is put back.
int D2315(CATALOG* c, int drawing, int index) {
    // Editing needs the drawing in memory: a catalogue read on demand is left as it is.
    if (!c || c->IsOnDemand()) return 0;
    const DRAWINGGROUP g = CATALOG_3DGroup();
    const int rank = CATALOG_GetGroupPrimitiveRank(c, g, drawing, index);
    const CATALOGPICTUREHOOKS* hooks = CATALOG_GetPictureHooks();
    // The five functions are checked before anything is touched, so the work is not begun if one
    // of them is absent.
    if (rank < 0 || !hooks || !hooks->createStore || !hooks->destroyStore || !hooks->newEntry3D ||
        !hooks->buildPrimitive3D || !hooks->exportEntry3DToCatalog)
        return 0;
    // The primitive as stored, to be put back whole should its faces not take its place.
    PRIMITIVE stored;
    if (!c->UseList(g.primitives)->GetItem(&stored, rank, 0)) return 0;
    // A hole, a decor, a decor position, dimension segments or points and a texture frame
    // belong to the face before them and build none of their own: built alone they would open
    // a face the drawing never showed, and the drawing would lose what they carry. Magnet
    // points (inside and outside) are the drawing's snap points, no face either.
    switch (stored.kind) {
    case primkind::kHole:
    case primkind::kDecor:
    case primkind::kSnapInnerFace:
    case primkind::kSnapOuterFace:
    case primkind::kDecorFrame:
    case primkind::kDimensionSegment:
    case primkind::kHorizontalDimensionPoints:
    case primkind::kVerticalDimensionPoints:
    case primkind::kTextureFrame:
        return 0;
    default:
        break;
    }
    // The items are copied as stored, packed ones too, so that they still agree with the packed
    // flag of the saved record when it is put back.
    ScopedList storedPoints(8, g.slotSize);
    {
        const VLIST* v = c->UseVList(g.params);
        int32_t n = 0;
        const void* items = rank < v->clusters.count ? v->UseCluster(rank, &n) : nullptr;
        if (items && n > 0 && !storedPoints.l.AddItems(items, n)) return 0;
    }
    uint8_t record[k3DDrawingSize] = {};
    if (!c->Get3DDrawingData(drawing, record, nullptr, nullptr, 0)) return 0;
    const POINT3D size{ItemGet<int16_t>(record, 25), ItemGet<int16_t>(record, 27),
                       ItemGet<int16_t>(record, 29), 0};

    void* store = hooks->createStore(kPictureStore3D, nullptr);
    if (!store) return 0;
    int done = 0;
    // The order of these calls matters: the primitive is read to build the faces and removed only
    // once they are built. A failure before the removal leaves the drawing unchanged.
    if (hooks->newEntry3D(store) &&
        hooks->buildPrimitive3D(store, c, drawing, index, &size, stored.colourClass,
                                stored.texture) &&
        D2314(c, drawing, index, 1)) {
        // The count without the primitive is what later tells how many faces a partial export has
        // added.
        const int without = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
        done = hooks->exportEntry3DToCatalog(store, c, drawing, index);
        // A primitive that gives no face, line or hole, or faces that could not all be
        // written, would leave the drawing without it: the faces written go and the primitive
        // comes back where it was.
        const int written = CATALOG_GetGroupPrimitiveNb(c, g, drawing) - without;
        if (!done) {
            // The faces were written from index on, so that run is removed before the primitive
            // returns to the same place.
            if (written > 0) c->RemoveItemsInCluster(g.primitives, drawing, index, written);
            c->InsertItemInCluster(g.primitives, &stored, nullptr, &storedPoints.l, nullptr,
                                   drawing, index);
        }
    }
    // Reached on success and failure alike, so a store that was created is given back.
    hooks->destroyStore(store);
    return done ? 1 : 0;
}

// Raises the colour classes 11 to 18 of a drawing's primitives by 8. Results start at 19, outside
// the range tested, so a second call does not raise them again. A drawing number with bit 15 set
// is refused.
int CTTM3D(CATALOG* c, int drawing) {
    if (!c || (drawing & 0x8000) || c->UseList(kCatListTextures)->count == 0) return 0;
    const DRAWINGGROUP g = CATALOG_3DGroup();
    const int n = CATALOG_GetGroupPrimitiveNb(c, g, drawing);
    if (n < 0) return 0;
    const auto* first = static_cast<const char*>(c->UseList(kCatListTextures)->UseItem(0));
    // The limit of 25 exceeds the text's length, so the whole name has to match and not just its
    // start.
    const bool option = first && std::strncmp(first, "Texture 1 d'option", 25) == 0;
    for (int i = 0; i < n; ++i) {
        auto* p =
            static_cast<PRIMITIVE*>(c->UseList(kCatListPrimitives3D)
                                        ->UseItem(CATALOG_GetGroupPrimitiveRank(c, g, drawing, i)));
        if (!p || p->colourClass < 11 || p->colourClass > 18) continue;
        p->colourClass = uint8_t(p->colourClass + 8);
        // With that first texture the texture numbers move along with the classes: class 12 with
        // texture 3 becomes class 20 with texture 11.
        if (option) p->texture = int16_t(p->texture + 8);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Constants in the geometry

// A constant's new value replaces the old one in every 2D drawing of every geometry set and in
// every 3D drawing: the offsets of the axes that refer to the constant follow it.
int CATALOG_ApplyConstantToGeometry(CATALOG* catalogue, int constant, int oldValue, int newValue) {
    // The offsets are changed in place in memory, so a catalogue read on demand is refused.
    if (!catalogue || catalogue->IsOnDemand()) return 0;
    // Nothing to change counts as success.
    if (constant <= 0 || oldValue == newValue) return 1;
    const LIST* sets = catalogue->UseList(kCatListGeometrySets);
    for (int set = 0; sets && set < sets->count; ++set) {
        const int drawings = catalogue->Get2DDrawingNb(set, 0);
        for (int d = 0; d < drawings; ++d)
            catalogue->Resize2DOffsets(set, d, constant, oldValue, newValue, 0);
    }
    // The answer is that of the 3D part alone. The 2D calls return primitive counts, where 0 is
    // also the result for an empty drawing, so they are not read as errors.
    return catalogue->Resize3DOffsets(constant, oldValue, newValue, 0);
}
