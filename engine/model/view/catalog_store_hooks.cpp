// The drawing store as the catalogue reaches it for the pictures of its items and the DXF of
// its blocks. The catalogue module cannot name the views, so the views hand it this table when
// the engine is loaded.
#include "engine/catalog/catalog_pictures.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/block3d_build.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/draw_entries.h"
#include "engine/model/view/entry3d_dxf.h"
#include "engine/model/view/entry3d_hidden.h"
#include "engine/model/view/entry3d_system.h"
#include "engine/model/view/plan_blocks.h"

#include <cstdlib>

namespace {

// The catalogue holds the store as an untyped pointer, and this cast checks nothing: the hooks
// must be given a pointer that CreateStore returned. DestroyStore alone accepts null.
SCENE2D* Store(void* store) {
    return static_cast<SCENE2D*>(store);
}

void* CreateStore(int flags, LIST* objects) {
    // The record comes from calloc, so it starts zeroed and no constructor runs; DestroyStore must
    // therefore release it with free, not delete. When memory is short the caller gets null and
    // must not go on to the other hooks.
    auto* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    if (!s) return nullptr;
    s->Create(uint16_t(flags));
    // Set after Create, so this value stands whatever Create left in the field.
    s->unitFactor = 1.0;
    s->SetObjectList(objects);
    return s;
}

void DestroyStore(void* store) {
    // Null is accepted, so a caller can pass on the result of a failed CreateStore.
    if (!store) return;
    // Destroy runs while the record still exists; free then gives back only the record itself,
    // with no destructor to do the rest.
    Store(store)->Destroy();
    std::free(store);
}

void SetStoreMode(void* store, int mode) {
    SCENE2D* s = Store(store);
    // Replaces the low three bits and keeps the others: flags 0x1D with mode 2 gives 0x18 | 2 =
    // 0x1A. A mode above 7 loses its higher bits, so 9 acts as 1.
    s->flags = (s->flags & ~7) | (mode & 7);
}

int NewEntry(void* store) {
    return Store(store)->NewEntry();
}

int NewEntry3D(void* store) {
    return Store(store)->NewEntry3D();
}

// The object drawn in the entry made last: the picture's one object record.
void PlaceEntry(void* store, const POINT2D* size, const POINT2D* position, double angle) {
    SCENE2D* s = Store(store);
    LIST* objects = s->UseObjectList();
    // Entry and object share one rank, so the caller makes the entry first, then places it. With
    // no entry yet the rank is -1 and the test below turns it away.
    const int rank = s->GetEntryNb() - 1;
    // The item size is compared before the cast, since a list of other records would be
    // overwritten at the wrong offsets. A failed test leaves the list unchanged, and the caller is
    // not told.
    if (!objects || objects->itemSize != int(sizeof(OBJECT)) || rank < 0 ||
        rank >= objects->count || !size || !position)
        return;
    auto* o = static_cast<OBJECT*>(objects->UseItem(rank));
    // Only x and y of the size and position, and the angle, are written; the rest of the object
    // record stays as the caller filled it.
    o->size.x = size->x;
    o->size.y = size->y;
    o->pos.x = position->x;
    o->pos.y = position->y;
    o->angle = angle;
}

int BuildEntry2D(void* store, CATALOG* catalogue, HFILE file, int set, int drawing,
                 const POINT2D* position, const POINT2D* size, double angle, int finishOption,
                 int block, int flags) {
    // Both are dereferenced in the call below, so a missing one gives 0 before anything is built.
    if (!position || !size) return 0;
    return orvex::BuildEntry2D(Store(store),
                               {.catalog = catalogue,
                                .file = file,
                                .set = set,
                                .drawing = drawing,
                                .colourClass = uint8_t(finishOption),
                                .value = block,
                                .drawFlags = uint32_t(flags)},
                               -1, nullptr, position->x, position->y, size->x, size->y, angle,
                               nullptr, 0);
}

int SetEntry3DFromBlock(void* store, CATALOG* catalogue, HFILE file, int drawing,
                        const POINT3D* position, const POINT3D* size, int finishOption, int block,
                        int flags) {
    SCENE2D* s = Store(store);
    // Position and size are optional here, unlike in BuildEntry2D: a null pointer leaves the field
    // as the record's own declaration starts it.
    BLOCK3DBUILD b;
    b.catalog = catalogue;
    b.file = file;
    b.drawing = drawing;
    b.primitiveIndex = -1;
    if (position) b.position = *position;
    if (size) b.size = *size;
    // Cut to eight bits, so 256 becomes 0 and -1 becomes 255; the texture and the flags below keep
    // all their bits.
    b.colourClass = uint8_t(finishOption);
    b.texture = block;
    b.buildFlags = uint32_t(flags);
    // The target is the 3D entry made last: rank 2 when there are three. An empty store passes
    // rank 0 rather than -1.
    return orvex::SetEntry3DFromBlock(s, s->GetEntry3DNb() > 0 ? s->GetEntry3DNb() - 1 : 0, b,
                                      nullptr);
}

void ResetPartsVisibility(void* store) {
    Store(store)->ResetPartsVisibility();
}

// The perspective camera, which a 3D store that is not parallel is projected with.
void SetObserver(void* store, int width, int depth, int height, int horizontal, int vertical,
                 int field) {
    // The three distances go through whole, while the angles and the field are narrowed to 16
    // bits: they must lie within -32768 to 32767 to arrive unchanged.
    Store(store)->perspective.Set(width, depth, height, int16_t(horizontal), int16_t(vertical),
                                  int16_t(field));
}

void SetLight(void* store, double horizontal, double vertical, int value1, int value2) {
    // A reference, so the assignments change the store's own light and not a copy.
    LIGHT& light = Store(store)->light;
    light.horizontal = horizontal;
    light.vertical = vertical;
    light.value1 = int16_t(value1);
    light.value2 = int16_t(value2);
}

void Observe(void* store) {
    Store(store)->Observe(HDC(0), nullptr);
}

void SortHiddenFaces(void* store) {
    orvex::SortHiddenFaces(Store(store), HWND(0), nullptr);
}

int BuildEntry3DDecor(void* store, CATALOG* catalogue, HFILE file, int decorBlock,
                      int finishOption, int block, int flags) {
    // The builder needs somewhere to write this result, but it is dropped here: the catalogue sees
    // only the return value.
    int built = 0;
    return orvex::BuildEntry3DDecor(Store(store), 0,
                                    {.catalog = catalogue,
                                     .file = file,
                                     .block = decorBlock,
                                     .modelChoice = -1,
                                     .material = uint8_t(finishOption),
                                     .texture = int16_t(block),
                                     .drawFlags = uint32_t(flags),
                                     .objectKind = 255},
                                    &built);
}

int SetPensAndBrushes(void* store, int is3D, int firstClass, int count, const int16_t* textures,
                      const SPEN* pens, const SBRUSH* brushes) {
    SCENE2D* s = Store(store);
    // The range runs from 0 to the entry count, so one call restyles the whole store. 2D and 3D
    // entries are counted apart, hence the separate count in each branch.
    if (is3D)
        return s->SetEntries3DPensAndBrushes(0, s->GetEntry3DNb(), firstClass, count, textures,
                                             pens, brushes);
    return s->SetEntriesPensAndBrushes(0, s->GetEntryNb(), firstClass, count, textures, pens,
                                       brushes);
}

int GetEntriesRect(void* store, RECT2D* out) {
    SCENE2D* s = Store(store);
    return s->GetEntriesRect2D(0, s->GetEntryNb(), out, 0);
}

int CountDecorPrimitives(void* store) {
    return Store(store)->CountDecorPrimitives();
}

int DrawEntries(void* store, HDC dc, int flags, int shadowPercent, int outlineDarken) {
    return orvex::DrawEntries(Store(store), dc, HDC(0), nullptr, nullptr, 0, nullptr, nullptr,
                              uint32_t(flags), shadowPercent, outlineDarken, nullptr, -1, nullptr);
}

int DrawSyncPoints(void* store, HDC dc, int colour, int size) {
    orvex::DrawEntrySyncPoints(Store(store), 0, 0, COLORREF(colour), size, dc);
    // A constant, given because the table's function returns an int; it does not tell whether a
    // point was drawn.
    return 1;
}

int BuildEntries3DFromCalls(void* store, CATALOG* catalogue, const void* calls, int count,
                            int options) {
    return orvex::BuildEntries3DFromCalls(Store(store), catalogue, 0,
                                          static_cast<const uint8_t*>(calls), count, -1,
                                          uint32_t(options));
}

int WriteEntries3DDxf(void* store, HFILE file) {
    // The range covers all the store's 3D entries. The file handle stays the caller's: it is not
    // closed here.
    SCENE2D* s = Store(store);
    return orvex::WriteEntries3DDxf(s, 0, s->GetEntry3DNb(), file);
}

int BuildPrimitive3D(void* store, CATALOG* catalogue, int drawing, int primitive,
                     const POINT3D* size, int colourClass, int texture) {
    // The size is copied by value into the build record below, so a null pointer has to be refused
    // first.
    if (!size) return 0;
    return orvex::BuildEntry3D(Store(store),
                               {.catalog = catalogue,
                                .drawing = drawing,
                                .primitiveIndex = primitive,
                                .size = *size,
                                .colourClass = uint8_t(colourClass),
                                .texture = texture},
                               nullptr);
}

int ExportEntry3DToCatalog(void* store, CATALOG* catalogue, int drawing, int index) {
    return orvex::ExportEntry3DToCatalog(Store(store), catalogue, drawing, index);
}

// The table is filled by position, so its order must follow the members of CATALOGPICTUREHOOKS.
// Swapping two functions of the same signature, such as NewEntry and NewEntry3D, would still
// compile and call the wrong one. It has static storage, so the pointer handed over at load stays
// valid afterwards.
const CATALOGPICTUREHOOKS kStoreHooks = {
    CreateStore,       DestroyStore,         SetStoreMode,    NewEntry,
    NewEntry3D,        PlaceEntry,           BuildEntry2D,    SetEntry3DFromBlock,
    ResetPartsVisibility, SetObserver,       SetLight,        Observe,
    SortHiddenFaces,   BuildEntry3DDecor,    SetPensAndBrushes, GetEntriesRect,
    CountDecorPrimitives, DrawEntries,       DrawSyncPoints,  BuildEntries3DFromCalls,
    WriteEntries3DDxf, BuildPrimitive3D,     ExportEntry3DToCatalog,
};

// Installed as the engine is loaded, before any catalogue can ask for a picture.
[[maybe_unused]] const bool g_installed = (CATALOG_SetPictureHooks(&kStoreHooks), true);

} // namespace
