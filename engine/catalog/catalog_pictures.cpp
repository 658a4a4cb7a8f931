/*
 * Draws a catalogue item as a picture, and writes an element's geometry and the catalogue's prices
 * to files. The drawing is done through a shared table of function pointers; until it is set,
 * DrawItem and the DXF export give up. DrawItem gathers sizes and finishes, builds a plan or 3D
 * entry in a temporary store, recolours it and draws it scaled into a rectangle. The window and
 * bitmap routines supply that rectangle and its device context. The price list works from the
 * catalogue alone and needs no table.
 */
#include "engine/catalog/catalog_pictures.h"

#include "engine/draw/dc.h"
#include "engine/base/dibsection.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_textures.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/files.h"
#include "platform/kernel/safe_save.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// The one table, null until CATALOG_SetPictureHooks is called. Only the pointer is kept, so the
// table must live as long as it is set. Returning a reference lets the setter assign through it.
const CATALOGPICTUREHOOKS*& PictureHooks() {
    static const CATALOGPICTUREHOOKS* hooks = nullptr;
    return hooks;
}

// Byte offsets in the drawing records, where the sizes follow each other as 16-bit values: width,
// depth and height at 25, 27 and 29 of the 3D record. Of the 2D record only width and depth are
// read, at 25 and 27.
constexpr int kDrawing3DWidth = 25;
constexpr int kDrawing3DViewH = 33;
constexpr int kDrawing3DViewV = 35;
constexpr int kDrawing2DWidth = 25;
constexpr int kObjectKindTrim = 6;
constexpr int kPictureMargin = 6;
constexpr int kFieldAngle = 60;

// The catalogue file's title (no folder, no extension), cut to the object's name field.
void ObjectName(const char* path, char* out) {
    // The last slash, backslash or colon ends the folder and the last dot starts the extension, so
    // "C:/cat/oak.v2.dat" gives "oak.v2". A null path leaves the name empty, and a long title is
    // cut with room for the final zero.
    std::memset(out, 0, kPictureObjectNameSize);
    if (!path) return;
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    std::string title = base;
    const size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.resize(dot);
    std::memcpy(out, title.data(), std::min(title.size(), size_t(kPictureObjectNameSize - 1)));
}

// What every picture needs: the sizes, the finish slots and the store with its object.
struct PICTURE {
    const CATALOGPICTUREHOOKS* hooks = nullptr;
    LIST objects{};
    LIST handles{};
    void* store = nullptr;
    FINISHSLOTS blockSide{}, modelSide{}, handleSide{};
    int modelDone = 0;

    // Each return of DrawItem after the object exists ends here, so none of them cleans up by
    // itself. The store goes first, because it was created with the address of the objects list.
    // The hooks must be set before the store is.
    ~PICTURE() {
        if (store && hooks->destroyStore) hooks->destroyStore(store);
        objects.Destroy();
        handles.Destroy();
    }
};

// Sizes come from the caller if given, else from the 3D drawing, else from the 2D one, else they
// are zero. The viewing angles come from the 3D drawing even when the caller gives sizes. An
// unreadable 3D drawing is passed over for the next source; only an unreadable 2D one returns
// false.
bool Sizes(const CATALOG* c, int set, int drawing2D, int drawing3D, const POINT3D* given, int kind,
           int32_t* w, int32_t* d, int32_t* h, int16_t* viewH, int16_t* viewV, HFILE file) {
    *viewH = 0;
    *viewV = 0;
    uint8_t rec3[64] = {};
    const bool has3D =
        drawing3D >= 0 && c->Get3DDrawingData(drawing3D, rec3, nullptr, nullptr, file);
    if (has3D) {
        *viewH = ItemGet<int16_t>(rec3, kDrawing3DViewH);
        *viewV = ItemGet<int16_t>(rec3, kDrawing3DViewV);
    }
    if (given) {
        *w = given->x;
        *d = given->y;
        *h = given->z;
    } else if (has3D) {
        *w = ItemGet<int16_t>(rec3, kDrawing3DWidth);
        *d = ItemGet<int16_t>(rec3, kDrawing3DWidth + 2);
        *h = ItemGet<int16_t>(rec3, kDrawing3DWidth + 4);
    } else if (drawing2D >= 0) {
        uint8_t rec2[32] = {};
        if (!c->Get2DDrawingData(set, drawing2D, rec2, nullptr, nullptr, file)) return false;
        *w = ItemGet<int16_t>(rec2, kDrawing2DWidth);
        *d = ItemGet<int16_t>(rec2, kDrawing2DWidth + 2);
        *h = 0;
    } else {
        *w = *d = *h = 0;
    }
    if (kind == kObjectKindTrim) *w = 2 * *h;
    return true;
}

// Runs after the entry is built, in both branches of DrawItem. The start numbers 11, 19 and 27 lie
// eight apart, as many as a side has slots, so the three sides do not overlap. The model side goes
// in only with a model, the handle side only when handles were found.
void Recolour(const PICTURE& p, int is3D, const SPEN* pens, const SBRUSH* brushes) {
    if (!p.hooks->setPensAndBrushes) return;
    void* s = p.store;
    p.hooks->setPensAndBrushes(s, is3D, 3, 2, nullptr, pens, brushes);
    p.hooks->setPensAndBrushes(s, is3D, 11, 8, p.blockSide.slots, p.blockSide.pens,
                               p.blockSide.brushes);
    if (p.modelDone)
        p.hooks->setPensAndBrushes(s, is3D, 19, 8, p.modelSide.slots, p.modelSide.pens,
                                   p.modelSide.brushes);
    if (p.handles.count > 0)
        p.hooks->setPensAndBrushes(s, is3D, 27, 8, p.handleSide.slots, p.handleSide.pens,
                                   p.handleSide.brushes);
}

// A filled rectangle in one colour.
void Fill(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, COLORREF colour) {
    // FillRect leaves out the right and bottom edges, so a rectangle without width or height has
    // nothing to paint. DrawFinishSample relies on this when the frame leaves no front: a sample 3
    // pixels wide with a frame of 2 would run from 2 to 1.
    if (right <= left || bottom <= top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    const RECT r{left, top, right, bottom};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The colour a set finish slot paints with; false for an unset slot or a brush that fills
// nothing.
bool SlotColour(int16_t slot, const SBRUSH& brush, COLORREF* out) {
    // Slot 0 counts as set; only negative slots are unset. The top byte is dropped because GDI
    // gives it a meaning of its own in a COLORREF. On false, out is left untouched.
    if (slot < 0 || brush.style == uint16_t(-1)) return false;
    *out = COLORREF(brush.color & 0xFFFFFF);
    return true;
}

// An item that has neither a plan nor a 3D drawing is drawn as a sample of its finishes, at
// the aspect of its width and depth (the target's own when it has none), isotropically within
// the margins: a texture alone (a swatch) fills it; a model's finishes make a door front in the
// model's first colour framed by its second (the carcass), with a handle bar in the next one.
// False when there is no colour to draw.
bool DrawFinishSample(HDC dc, const RECT* target, int32_t w, int32_t d,
                      const std::vector<COLORREF>& colours) {
    if (colours.empty()) return false;
    const int32_t room = std::max<int32_t>(1, target->right - target->left - 2 * kPictureMargin);
    const int32_t roomY = std::max<int32_t>(1, target->bottom - target->top - 2 * kPictureMargin);
    double aspect = w >= 1 && d >= 1 ? double(w) / d : double(room) / roomY;
    // Fits the width first and falls back to the height if that overflows. A target of 212 by 112
    // leaves 200 by 100; a square item would be 200 high, so it becomes 100 by 100, placed at 56
    // and 6.
    int32_t sw = room, sh = int32_t(std::lround(room / aspect));
    if (sh > roomY) {
        sh = roomY;
        sw = std::max<int32_t>(1, int32_t(std::lround(roomY * aspect)));
    }
    const int32_t left = target->left + (target->right - target->left - sw) / 2;
    const int32_t top = target->top + (target->bottom - target->top - sh) / 2;
    if (colours.size() == 1) {
        Fill(dc, left, top, left + sw, top + sh, colours[0]);
        return true;
    }
    // For that sample of 100 by 100 the frame is 10 wide and the handle bar 5. The bar starts at
    // 56 + 100 - 10 - 10 = 136 and ends 5 short of the front's edge at 146. Each fill paints over
    // the one before, so their order matters.
    const int32_t frame = std::max<int32_t>(2, std::min(sw, sh) / 10);
    Fill(dc, left, top, left + sw, top + sh, colours[1]);
    Fill(dc, left + frame, top + frame, left + sw - frame, top + sh - frame, colours[0]);
    if (colours.size() > 2) {
        // A door's handle: a bar standing near the front's right edge.
        const int32_t barW = std::max<int32_t>(2, sw / 20);
        const int32_t barX = left + sw - frame - 2 * barW;
        Fill(dc, barX, top + sh / 4, barX + barW, top + sh - sh / 4, colours[2]);
    }
    return true;
}

} // namespace

const CATALOGPICTUREHOOKS* CATALOG_SetPictureHooks(const CATALOGPICTUREHOOKS* hooks) {
    const CATALOGPICTUREHOOKS* previous = PictureHooks();
    PictureHooks() = hooks;
    return previous;
}

const CATALOGPICTUREHOOKS* CATALOG_GetPictureHooks() {
    return PictureHooks();
}

// Returns 1 once the drawing steps have run and 0 when something needed is missing. A 3D drawing
// takes precedence over a plan when both ranks are given, and with neither the finishes are
// painted as a sample. createStore and newEntry, or newEntry3D, are required; the other hooks are
// skipped when absent. The path only names the object; the data are read through file.
int CATALOG::DrawItem(const char* path, int set, int drawing2D, int drawing3D, const POINT3D* sizes,
                      int kind, int finishOption, int block, const SPEN* pens,
                      const SBRUSH* brushes, int decorBlock, int model, const int16_t* modelChoices,
                      int modelChoiceCount, const int16_t* blockChoices, int blockChoiceCount,
                      int drawFlags, int syncPoints, int extraFlags, HDC dc, const RECT* target,
                      HFILE file) {
    const CATALOGPICTUREHOOKS* hooks = PictureHooks();
    if (!hooks || !hooks->createStore || !dc || !target) return 0;
    int32_t w = 0, d = 0, h = 0;
    int16_t viewH = 0, viewV = 0;
    if (!Sizes(this, set, drawing2D, drawing3D, sizes, kind, &w, &d, &h, &viewH, &viewV, file))
        return 0;
    const bool is3D = drawing3D >= 0;
    // Sizes given with nothing in them leave nothing to draw.
    if (drawing2D < 0 && !is3D && sizes && (w < 1 || d < 1 || h < 1)) return 0;

    PICTURE p;
    p.hooks = hooks;
    p.handles.Create(4, 128);
    if (!GetFinishPensAndBrushes(-1, blockChoices, blockChoiceCount, model, modelChoices,
                                 modelChoiceCount, &p.blockSide, &p.modelSide, &p.handleSide,
                                 &p.handles, nullptr, file))
        return 0;
    // Without a model (-1) only the block side is filled.
    p.modelDone = model != -1;
    if (drawing2D < 0 && !is3D) {
        // No drawing: the finishes themselves are the picture (at the target's aspect when no
        // sizes are given, as for a model). A texture given as the caller's brush (a swatch)
        // comes alone; otherwise the model side's set slots, then the block side's, then the
        // handles', each colour once.
        std::vector<COLORREF> colours;
        // Keeps the first appearance of each colour, and the order counts: DrawFinishSample takes
        // the first as front, the second as frame and the third as handle. Red, blue, red, green
        // becomes red, blue, green.
        auto take = [&](int16_t slot, const SBRUSH& brush) {
            COLORREF c = 0;
            if (!SlotColour(slot, brush, &c)) return;
            for (COLORREF k : colours)
                if (k == c) return;
            colours.push_back(c);
        };
        if (brushes) {
            take(0, brushes[0]);
        } else {
            for (const FINISHSLOTS* side : {p.modelDone ? &p.modelSide : nullptr, &p.blockSide,
                                            p.handles.count > 0 ? &p.handleSide : nullptr})
                for (int k = 0; side && k < 8; ++k)
                    take(side->slots[k], side->brushes[k]);
        }
        FillRect(dc, target, HBRUSH(GetStockObject(WHITE_BRUSH)));
        return DrawFinishSample(dc, target, w, d, colours) ? 1 : 0;
    }
    p.objects.Create(8, kPictureObjectSize);
    uint8_t* object = static_cast<uint8_t*>(p.objects.NewItems(1));
    if (!object) return 0;
    std::memset(object, 0, kPictureObjectSize);
    ObjectName(path, reinterpret_cast<char*>(object + kPictureObjectNameOffset));
    object[kPictureObjectKindOffset] = uint8_t(kind);
    ItemPut<uint16_t>(object, kPictureObjectFlagsOffset, kPictureObjectFlag);
    p.store = hooks->createStore(0, &p.objects);
    if (!p.store) return 0;

    int flags;
    if (!is3D) {
        if (hooks->setStoreMode) hooks->setStoreMode(p.store, kPictureStorePlan);
        if (!hooks->newEntry || !hooks->newEntry(p.store)) return 0;
        const double angle = set == 0 ? M_PI : 0.0;
        const POINT2D size{w, d};
        POINT2D position{w, d};
        if (drawFlags & kPictureFlagShift) {
            POINT2D shift{w, 0}, turned{0, 0};
            PT218(&shift, 1, &turned, angle);
            position.x += turned.x;
            position.y += turned.y;
        }
        if (hooks->placeEntry) hooks->placeEntry(p.store, &size, &position, angle);
        if (hooks->buildEntry2D)
            hooks->buildEntry2D(p.store, this, file, set, drawing2D, &position, &size, angle,
                                finishOption, block, drawFlags);
        Recolour(p, 0, pens, brushes);
        flags = kPictureDrawBase2D;
    } else {
        if (hooks->setStoreMode) hooks->setStoreMode(p.store, kPictureStore3D);
        if (!hooks->newEntry3D || !hooks->newEntry3D(p.store)) return 0;
        POINT3D position{};
        // Centres the item on the origin; the shift brings x to 0 instead. Both halves are cut the
        // same way, so an odd width works too: 601 gives -300 + 300.
        position.x = -w / 2 + ((drawFlags & kPictureFlagShift) ? w / 2 : 0);
        position.y = -d / 2;
        position.z = -h / 2;
        POINT3D size{};
        size.x = w;
        size.y = d;
        size.z = h;
        if (hooks->setEntry3DFromBlock)
            hooks->setEntry3DFromBlock(p.store, this, file, drawing3D, &position, &size,
                                       finishOption, block, drawFlags);
        if (hooks->resetPartsVisibility) hooks->resetPartsVisibility(p.store);
        if (hooks->setObserver) hooks->setObserver(p.store, w, d, h, viewH, viewV, kFieldAngle);
        if (hooks->setLight) hooks->setLight(p.store, -M_PI / 4, -M_PI / 4, 80, 30);
        if (hooks->observe) hooks->observe(p.store);
        if (hooks->sortHiddenFaces) hooks->sortHiddenFaces(p.store);
        if (decorBlock >= 0 && hooks->buildEntry3DDecor)
            hooks->buildEntry3DDecor(p.store, this, file, decorBlock, finishOption, block,
                                     drawFlags & ~kPictureFlagShift);
        Recolour(p, 1, pens, brushes);
        flags = (viewV == 90 || viewV == -90) ? kPictureDrawBaseTop : kPictureDrawBase3D;
    }

    RECT2D world{};
    if (hooks->getEntriesRect) hooks->getEntriesRect(p.store, &world);
    // Cleared before the mapping is set, since FillRect takes logical units and the target
    // rectangle is given in those of the DC as it came.
    FillRect(dc, target, HBRUSH(GetStockObject(WHITE_BRUSH)));
    DC_SetupDraw2DClipped(dc, MM_ISOTROPIC, &world, target, kPictureMargin, kPictureMargin);
    const int decor = hooks->countDecorPrimitives ? hooks->countDecorPrimitives(p.store) : 0;
    // A plan always gets this flag, a 3D picture only while it has fewer decor primitives than the
    // limit; without a counter the number is taken as 0.
    if (!is3D || decor < kPictureFewDecor) flags |= kPictureDrawFew;
    if (hooks->drawEntries) hooks->drawEntries(p.store, dc, flags | extraFlags, 70, 20);
    if (syncPoints && hooks->drawSyncPoints) hooks->drawSyncPoints(p.store, dc, 255, 60);
    return 1;
}

int CATALOG::DrawItemInWindow(const char* path, int set, int drawing2D, int drawing3D,
                              const POINT3D* sizes, int kind, int finishOption, int block,
                              const SPEN* pens, const SBRUSH* brushes, int decorBlock, int model,
                              const int16_t* modelChoices, int modelChoiceCount,
                              const int16_t* blockChoices, int blockChoiceCount, int drawFlags,
                              int syncPoints, int extraFlags, HWND window, HFILE file) {
    if (!window) return 0;
    HDC dc = GetDC(window);
    if (!dc) return 0;
    RECT client{};
    GetClientRect(window, &client);
    const int r = DrawItem(path, set, drawing2D, drawing3D, sizes, kind, finishOption, block, pens,
                           brushes, decorBlock, model, modelChoices, modelChoiceCount, blockChoices,
                           blockChoiceCount, drawFlags, syncPoints, extraFlags, dc, &client, file);
    ReleaseDC(window, dc);
    return r;
}

void CATALOG_DrawItemInWindow(const char* name, int set, int drawing2D, int drawing3D,
                              const POINT3D* sizes, int kind, int finishOption, int block,
                              const SPEN* pens, const SBRUSH* brushes, int decorBlock, int model,
                              const int16_t* modelChoices, int modelChoiceCount,
                              const int16_t* blockChoices, int blockChoiceCount, int drawFlags,
                              int syncPoints, int extraFlags, HWND window) {
    if (!name) return;
    int handle = 0;
    // The name serves twice, to get the catalogue and to title the drawn object. The handle
    // received with the catalogue becomes the file its data are read from. A null name or a
    // missing catalogue draws nothing, without a report.
    CATALOG* c = LCUCS1(name, &handle);
    if (!c) return;
    c->DrawItemInWindow(name, set, drawing2D, drawing3D, sizes, kind, finishOption, block, pens,
                        brushes, decorBlock, model, modelChoices, modelChoiceCount, blockChoices,
                        blockChoiceCount, drawFlags, syncPoints, extraFlags, window, handle);
}

int CATALOG::ExportItemImage(const char* path, int set, int drawing2D, int drawing3D,
                             const POINT3D* sizes, int kind, int finishOption, int block,
                             const SPEN* pens, const SBRUSH* brushes, int decorBlock, int model,
                             const int16_t* modelChoices, int modelChoiceCount,
                             const int16_t* blockChoices, int blockChoiceCount, int drawFlags,
                             int syncPoints, int extraFlags, const char* fileName, int width,
                             int height, int factor, HFILE file) {
    if (!fileName || width <= 0 || height <= 0) return 0;
    // The picture is drawn k times as large and k is handed on to the save: 200 by 150 with factor
    // 4 uses a section of 800 by 600. The limit is tested in 64 bits so that a large product
    // cannot wrap and pass; 10000 with factor 4 is refused.
    const int k = factor < 1 ? 1 : factor;
    if (int64_t(width) * k > 32767 || int64_t(height) * k > 32767) return 0;
    HBITMAP section = DIBSECTION_Create(width * k, height * k);
    if (!section) return 0;
    HDC dc = CreateCompatibleDC(0);
    int ok = 0;
    if (dc) {
        HGDIOBJ old = SelectObject(dc, section);
        RECT target{0, 0, width * k, height * k};
        // A new section is black; a picture with nothing to draw is an empty white one.
        FillRect(dc, &target, HBRUSH(GetStockObject(WHITE_BRUSH)));
        // The result is not looked at: a failed drawing still saves the white picture, and the
        // return value tells only about the file.
        DrawItem(path, set, drawing2D, drawing3D, sizes, kind, finishOption, block, pens, brushes,
                 decorBlock, model, modelChoices, modelChoiceCount, blockChoices, blockChoiceCount,
                 drawFlags, syncPoints, extraFlags, dc, &target, file);
        // The section must leave the DC before it is destroyed, because GDI does not delete a
        // bitmap that is still selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        ok = DIBSECTION_SaveInBmpFile(section, 0, 0, 0, fileName, k) == 0 ? 1 : 0;
    }
    DIBSECTION_Destroy(section);
    return ok;
}

// ---------------------------------------------------------------------------------------
// DXF of an element

namespace {

bool WriteLine(HFILE h, const char* text) {
    // Adds the last line end, so the texts passed in carry only inner ones. A short write or an
    // error from _lwrite gives false, as neither equals the length.
    const std::string line = std::string(text) + "\r\n";
    return _lwrite(h, line.data(), UINT(line.size())) == UINT(line.size());
}

} // namespace

// Answers 0 for a written file, 2005 when the save cannot begin, 2008 when a write or the commit
// fails, and kDxfNoElement for what goes wrong earlier, a missing table included. The test of bit
// 0x8000 turns away ranks such as -1. The fifth argument is ignored.
int D2056(CATALOG* c, int category, int block, int index, int, const char* path) {
    if (!c || !path || (category & 0x8000) || (block & 0x8000) || (index & 0x8000))
        return kDxfNoElement;
    ELEMENT e;
    if (!D2053(c, &e, category, block, index)) return kDxfNoElement;
    const HFILE file = c->IsOnDemand() ? c->fileHandle : 0;
    LIST calls;
    calls.Create(8, kPlacedCallSize);
    const CATALOGPICTUREHOOKS* hooks = PictureHooks();
    void* store = nullptr;
    int answer = kDxfNoElement;
    // Runs once; the loop is there so that each break reaches the cleanup of store and calls
    // below.
    do {
        if (!CATALOG_ExpandElementCalls(c, category, block, index, &calls, file)) break;
        if (!hooks || !hooks->createStore || !hooks->buildEntries3DFromCalls) break;
        store = hooks->createStore(kPictureStore3D, nullptr);
        if (!store) break;
        const int handing = (e.flags & ELEMF_LEFT) ? 2 : (e.flags & ELEMF_RIGHT) ? 4 : 0;
        if (!hooks->buildEntries3DFromCalls(store, c, calls.UseItems(), calls.count,
                                            handing | 0x20000))
            break;
        // The save begins only when the geometry is ready, so an element that cannot be built
        // leaves the path alone.
        platform::SafeSave save;
        if (!save.Begin(path)) {
            answer = 2005;
            break;
        }
        const HFILE h = save.File();
        // DXF is written as pairs of lines, a group code and its value. The last text opens the
        // ENTITIES section, the store's entries follow it, and the ENDSEC written after them
        // closes it.
        static const char* const kHead[] = {
            "  0\r\nSECTION\r\n  2\r\nHEADER",
            "  0\r\nENDSEC",
            "  0\r\nSECTION\r\n  2\r\nTABLES",
            "  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n255",
            "  0\r\nLAYER\r\n  2\r\n0\r\n  6\r\nCONTINUOUS\r\n 62\r\n15\r\n 70\r\n64",
            "  0\r\nENDTAB",
            "  0\r\nENDSEC",
            "  0\r\nSECTION\r\n  2\r\nENTITIES"};
        bool ok = true;
        for (const char* t : kHead)
            ok = ok && WriteLine(h, t);
        ok = ok && hooks->writeEntries3DDxf && hooks->writeEntries3DDxf(store, h);
        ok = ok && WriteLine(h, "  0\r\nENDSEC") && WriteLine(h, "  0\r\nEOF");
        answer = ok && save.Commit() ? 0 : 2008;
    } while (false);
    if (store && hooks->destroyStore) hooks->destroyStore(store);
    calls.Destroy();
    return answer;
}

// ---------------------------------------------------------------------------------------
// Element price text

int CATALOG::ExportElementPricesText(const char* path) const {
    if (!path) return 0;
    const HFILE file = IsOnDemand() ? fileHandle : 0;
    std::string text;
    const LIST* blocks = UseList(kCatListBlocks);
    for (int b = 0; blocks && b < blocks->count; ++b) {
        BLOCK r;
        if (!GetBlock(&r, b, file)) continue;
        // Only blocks with prices of their own count; one flagged for model prices is left out
        // even if it is also flagged as priced.
        if (!(r.flags & BLOCKF_PRICED) || (r.flags & BLOCKF_MODEL_PRICES)) continue;
        int32_t category = -1, rank = -1;
        if (!ItemToClusterAndItem(kCatListBlocks, b, &category, &rank, file)) continue;
        const int n = CATALOG_BlockElementCount(this, b, file);
        for (int i = 0; i < n; ++i) {
            ELEMENT e;
            if (!GetElementByRanks(&e, category, rank, i, file)) continue;
            const std::string ref(e.reference, strnlen(e.reference, sizeof e.reference - 1));
            if (ref.find('_') != std::string::npos) continue;
            char price[kDb0TextMax];
            // Prices are held in hundredths: 12550 becomes 125.5 before it is formatted with two
            // decimals.
            DB0(e.price / 100.0, price, 2);
            text += ref + "\t" + CATALOG_ElementHanding(&e) + "\t" + price + "\r\n";
        }
    }
    // The text is built in memory and written in one go. Items that could not be read have been
    // skipped, so the result tells only about the writing, and with no matching element an empty
    // text is passed on.
    return CATALOG_WriteTextFile(path, text);
}
