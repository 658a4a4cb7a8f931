// Units of an object record, the size limits of its catalogue element, order sizes, element
// and catalogue changes, and the classification tests.
#include "engine/base/number.h"
#include "engine/base/measureunit.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_geometry.h"
#include "platform/kernel/codepage.h"

#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point2d.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Half away from zero, held within the int32 range; NaN gives 0.
int32_t RoundToInt(double v) {
    return orvex::RoundToInt32(v);
}

// A result of 0 stands for an unknown unit rank or a step that is not positive. The conversions
// below test for it and then leave the value as it is instead of dividing by 0.
double MmPerStep(int rank) {
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(rank);
    return u && u->mmPerStep > 0 ? u->mmPerStep : 0;
}

// Axis 0 is x (width), 1 is y (depth) and any other value is z (height). SetAxis uses the same
// order, and the arrays indexed by axis in this file rely on it.
int32_t AxisOf(const POINT3D& p, int axis) {
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
void SetAxis(POINT3D& p, int axis, int32_t v) {
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
}

// Bits of blockFlags, by axis, that make a size free between the block's limits. With the bit
// clear the axis is fixed and its size is the element's.
constexpr uint16_t kVariable[3] = {0x0004, 0x0008, 0x0010};

// Width and depth (own unit) of a plan outline's box aligned with its first side.
int OutlineSize(const OBJECT* o, const POINT3D* pts, int n, bool swap, int32_t* w, int32_t* d) {
    // The box is measured in scene units and converted to the object's own. On a 0 return w and d
    // are left untouched, so callers set them beforehand.
    POINT2D size{0, 0};
    if (!POINT3D::Polygon_GetBoxPlacement(pts, n, &size, nullptr, nullptr, nullptr, nullptr))
        return 0;
    *w = o->SceneToObjectUnit(size.x);
    *d = o->SceneToObjectUnit(size.y);
    if (swap) std::swap(*w, *d);
    return 1;
}

// An element without a size on a fixed axis says nothing about that axis: the object keeps
// the size it had there rather than taking 0.
void KeepSizesTheElementLacks(OBJECT* o, const POINT3D& before) {
    // This has to run after the new element is set, because it reads the element the object now
    // names; `before` is the size from before the change. When the element cannot be read, the
    // sizes stay as they are.
    HFILE file = 0;
    ELEMENT e;
    if (!OBJECT_ReadElement(OBJECT_UseCatalog(o, &file), o, &e, file)) return;
    const int16_t sizes[3] = {e.width, e.depth, e.height};
    // For example, with an element of 600 x 0 x 720, a fixed depth and an earlier depth of 580,
    // only the depth is put back, to 580. Free axes are left alone, as their size does not come
    // from the element.
    for (int axis = 0; axis < 3; ++axis)
        if (!(o->blockFlags & kVariable[axis]) && sizes[axis] == 0)
            SetAxis(o->size, axis, AxisOf(before, axis));
}

// Case-insensitive comparison in the code page's letters (0 when equal).
int NoCaseCmp(const char* a, const char* b) {
    return lstrcmpiA(a, b);
}

// The finish type (list 29 rank) of line `line` of the model's finish types, -1 when none.
int ModelFinishTypeOfLine(const CATALOG* c, int modelRank, int line) {
    // Returns -1 for a null catalogue, a negative rank or line, a model that cannot be read, or a
    // line past the end of its list.
    if (!c || modelRank < 0 || line < 0) return -1;
    // The model record itself is only scratch space here; the list of finish types is what is
    // wanted.
    std::vector<uint8_t> record(8192, 0);
    LSSHORT types;
    types.Create(4, sizeof(int16_t));
    int16_t t = -1;
    // The count is looked at only after a successful read, so t keeps its -1 otherwise. The list
    // is destroyed on either outcome.
    if (D2104(c, record.data(), nullptr, &types, modelRank) && line < types.count)
        types.GetItem(&t, line, 0);
    types.Destroy();
    return t;
}

// Names of the finish type and of the chosen finish of a grain choice (kind 1 model, 2 block).
void GrainFinishNames(const OBJECT* o, const CATALOG* c, HFILE file, int kind, int index,
                      char* typeName, char* finishName) {
    // Both names start empty, so a record that cannot be read leaves an empty string for the
    // message. Each buffer needs room for 32 characters.
    typeName[0] = finishName[0] = 0;
    if (!c || index < 0 || index >= kObjectChoiceCount) return;
    OPTION type;
    if (kind == 1) {
        MODELCHOICE m;
        if (o->modelChoices[index] >= 0 &&
            c->GetItemWithTranslation(&m, kCatListModelChoices, -1, o->modelChoices[index], file))
            orvex::CopyCut(finishName, 32,
                           std::string_view(m.name, strnlen(m.name, sizeof m.name)));
        // The choice and its finish type share one index: model choice `index` belongs to line
        // `index` of the model's finish types.
        const int t = ModelFinishTypeOfLine(c, o->model, index);
        if (t >= 0 && c->GetItemWithTranslation(&type, kCatListModelFinishTypes, -1, t, file))
            orvex::CopyCut(typeName, 32,
                           std::string_view(type.name, strnlen(type.name, sizeof type.name)));
        return;
    }
    BLOCKCHOICE b;
    if (o->blockChoices[index] >= 0 &&
        c->GetItemWithTranslation(&b, kCatListBlockChoices, -1, o->blockChoices[index], file))
        orvex::CopyCut(finishName, 32, std::string_view(b.name, strnlen(b.name, sizeof b.name)));
    BLOCK blk;
    // The test on 8 guards the block's finish types, which are used for their first eight lines
    // only, whereas index is checked above against kObjectChoiceCount alone.
    if (OBJECT_ReadBlock(c, o, &blk, file) && index < 8 && blk.finishTypes[index] >= 0 &&
        c->GetItemWithTranslation(&type, kCatListBlockFinishTypes, -1, blk.finishTypes[index],
                                  file))
        orvex::CopyCut(typeName, 32,
                       std::string_view(type.name, strnlen(type.name, sizeof type.name)));
}

} // namespace

// Gives 0 for a null catalogue, an object without a block or a failed read; the caller must not
// use b then. The record is adapted to the catalogue's version here, so callers need not look at
// that version.
int OBJECT_ReadBlock(const CATALOG* c, const OBJECT* o, BLOCK* b, HFILE file) {
    if (!c || o->block < 0 || !c->GetItemWithTranslation(b, kCatListBlocks, -1, o->block, file))
        return 0;
    b->AdaptToVersion(c->version);
    return 1;
}

// The object holds one rank that runs over the whole catalogue. EltFromRank splits it into
// category, block and index within the block, which is how the element is then read. On a 0 return
// e must not be used.
int OBJECT_ReadElement(const CATALOG* c, const OBJECT* o, ELEMENT* e, HFILE file) {
    if (!c || o->element < 0) return 0;
    int16_t cat = 0, rank = 0, index = 0;
    if (!c->EltFromRank(o->element, &cat, &rank, &index)) return 0;
    return c->GetElementByRanks(e, cat, rank, index, file);
}

// ---------------------------------------------------------------------------------------
// Units

void OBJECT::SetMeasureUnit(int unitRank) {
    // An unknown rank changes nothing, so unit, mmPerUnit and unitName keep describing the same
    // unit.
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unitRank);
    if (!u) return;
    unit = uint8_t(unitRank);
    char label[6] = {};
    double factor = 0;
    u->GetUnits(&factor, label, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mmPerUnit = factor;
    std::memcpy(unitName, label, sizeof unitName);
}

// Multiplies an object size into scene steps. With an object step of 1 mm and a scene step of 10
// mm the ratio is 0.1, so 600 becomes 60. If either step is unknown the ratio is 1 and values pass
// unchanged.
double OBJECT::GetObjectToSceneUnitRatio() const {
    if (unit == displayUnit) return 1.0;
    const double own = MmPerStep(unit), scene = MmPerStep(displayUnit);
    if (own <= 0 || scene <= 0) return 1.0;
    return own / scene;
}

// The inverse, worked out from the steps themselves: with the same 1 mm and 10 mm it gives 10, so
// 60 becomes 600.
double OBJECT::GetSceneToObjectUnitRatio() const {
    if (unit == displayUnit) return 1.0;
    const double own = MmPerStep(unit), scene = MmPerStep(displayUnit);
    if (own <= 0 || scene <= 0) return 1.0;
    return scene / own;
}

// Equal units return the value exactly, with no trip through a double. Otherwise the result is
// rounded, so going there and back can lose a little: 604 at ratio 0.1 gives 60, which comes back
// as 600.
int32_t OBJECT::ObjectToSceneUnit(int32_t v) const {
    if (unit == displayUnit) return v;
    return RoundToInt(v * GetObjectToSceneUnitRatio());
}

int32_t OBJECT::SceneToObjectUnit(int32_t v) const {
    if (unit == displayUnit) return v;
    return RoundToInt(v * GetSceneToObjectUnitRatio());
}

// With a step of 10 mm, 604 gives 60 and 605 gives 61, as halves round away from zero. An unknown
// step returns the millimetres unconverted.
int32_t OBJECT::MMToObjectUnit(int32_t mm) const {
    const double own = MmPerStep(unit);
    if (own <= 0) return mm;
    return RoundToInt(mm / own);
}

// out must have room for three values: width, depth and height in that order.
void OBJECT::GetDimInSceneUnit(int32_t* out) const {
    if (!out) return;
    out[0] = ObjectToSceneUnit(size.x);
    out[1] = ObjectToSceneUnit(size.y);
    out[2] = ObjectToSceneUnit(size.z);
}

// ---------------------------------------------------------------------------------------
// Size limits

int OBJECT::GetDimMinMaxStep(POINT3D* min, POINT3D* max, POINT3D* step) const {
    // Returns 0 without touching min, max or step when the block cannot be read. IsPathOk relies
    // on this to keep the wide limits it sets beforehand.
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    BLOCK b;
    if (!OBJECT_ReadBlock(c, this, &b, file)) return 0;
    // The limits are unsigned 16-bit values with their own "unset" marks.
    const uint16_t mins[3] = {uint16_t(b.minWidth), uint16_t(b.minDepth), uint16_t(b.minHeight)};
    const uint16_t maxs[3] = {uint16_t(b.maxWidth), uint16_t(b.maxDepth), uint16_t(b.maxHeight)};
    const uint16_t steps[3] = {uint16_t(b.widthStep), uint16_t(b.depthStep),
                               uint16_t(b.heightStep)};
    POINT3D lo{0, 0, 0, 0}, hi{0, 0, 0, 0}, st{0, 0, 0, 0};
    ELEMENT e;
    // The element is needed only for an axis whose maximum is 0, so it is read on the first such
    // axis and at most once, even if that read fails.
    bool elementRead = false, elementOk = false;
    for (int axis = 0; axis < 3; ++axis) {
        // A minimum marked 0x8000 becomes 1, and a maximum marked 0x7FFF becomes 10000000, in
        // effect no upper limit.
        SetAxis(lo, axis, mins[axis] == 0x8000 ? 1 : mins[axis]);
        int32_t m = maxs[axis] == 0x7FFF ? 10000000 : maxs[axis];
        // A maximum of 0 means the element's own size is the limit. The size is taken as unsigned,
        // so a stored -25536 counts as 40000; if the element cannot be read the limit stays 0.
        if (maxs[axis] == 0) {
            if (!elementRead) {
                elementOk = OBJECT_ReadElement(c, this, &e, file) != 0;
                elementRead = true;
            }
            const int16_t sizes[3] = {e.width, e.depth, e.height};
            m = elementOk ? uint16_t(sizes[axis]) : 0;
        }
        SetAxis(hi, axis, m);
        SetAxis(st, axis, steps[axis]);
    }
    if (min) *min = lo;
    if (max) *max = hi;
    if (step) *step = st;
    return 1;
}

// An object whose element or block cannot be read is reported as within limits, since there is
// nothing to judge it by.
int OBJECT::IsOutOfLimits() const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    ELEMENT e;
    if (!OBJECT_ReadElement(c, this, &e, file)) return 0;
    POINT3D lo, hi, st;
    if (!GetDimMinMaxStep(&lo, &hi, &st)) return 0;
    const int32_t elementSize[3] = {uint16_t(e.width), uint16_t(e.depth), uint16_t(e.height)};
    for (int axis = 0; axis < 3; ++axis) {
        const int32_t s = AxisOf(size, axis);
        // A free size must lie between the limits and on a grid that starts at the minimum. With
        // minimum 300 and step 50, 450 passes (150 is a multiple of 50) and 470 does not (170
        // leaves 20). A step of 0 allows each size in the range.
        if (blockFlags & kVariable[axis]) {
            const int32_t mn = AxisOf(lo, axis), mx = AxisOf(hi, axis), sp = AxisOf(st, axis);
            if (s < mn || s > mx) return 1;
            // The subtraction is done in 64 bits so that it cannot overflow for extreme sizes.
            if (sp != 0 && (int64_t(s) - mn) % sp != 0) return 1;
        } else if (elementSize[axis] != 0 && s != elementSize[axis]) {
            // A fixed axis must match the element exactly, except where the element gives no size;
            // this agrees with KeepSizesTheElementLacks, which leaves such an axis at the object's
            // former size.
            return 1;
        }
    }
    return 0;
}

// Tries the width on the object itself and puts the old one back, which is why the method is not
// const. Depth and height are judged too, so if one of them is out of limits the answer is 0
// whatever the width.
int OBJECT::IsWidthAllowed(int32_t width) {
    const int32_t old = size.x;
    size.x = width;
    const int out = IsOutOfLimits();
    size.x = old;
    return out ? 0 : 1;
}

// Model choices are searched before block choices and the first one with the grain bit wins. On a
// 0 return kindOut and indexOut are not written.
int OBJECT::FindGrainChoice(int* kindOut, int* indexOut) const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c) return 0;
    // The grain bit sits in the low byte of both choice records' flags (offset 40).
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        MODELCHOICE m;
        if (modelChoices[i] < 0 ||
            !c->GetItemWithTranslation(&m, kCatListModelChoices, -1, modelChoices[i], file))
            continue;
        if (m.flags & 0x40) {
            if (kindOut) *kindOut = 1;
            if (indexOut) *indexOut = i;
            return 1;
        }
    }
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        BLOCKCHOICE b;
        if (blockChoices[i] < 0 ||
            !c->GetItemWithTranslation(&b, kCatListBlockChoices, -1, blockChoices[i], file))
            continue;
        if (b.flags & 0x40) {
            if (kindOut) *kindOut = 2;
            if (indexOut) *indexOut = i;
            return 1;
        }
    }
    return 0;
}

// Checks that the outline's box fits the block's width and depth, turning the outline to another
// first side if that helps. It returns 1 with message -1 when it fits, and may then have changed
// the start of the caller's path.
int OBJECT::IsPathOk(POINT3D* path, int count, int32_t* sizeOut, int* message, char* text) {
    int msg = -1;
    if (text) text[0] = 0;
    int32_t w = 0, d = 0;
    // These limits hold when the block cannot be read: nearly every outline with a box then fits.
    POINT3D lo{1, 1, 1, 0}, hi{10000000, 10000000, 10000000, 0};
    GetDimMinMaxStep(&lo, &hi, nullptr);
    int n = count;
    // A looped path repeats its first point at the end; that point is no corner of its own and is
    // left out of the measuring and of the turns tried.
    if (path && n > 1 && POINT3D::Tab_IsLooped(path, n)) --n;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    char title[33] = {};
    if (c)
        orvex::CopyCut(title, sizeof title,
                       std::string_view(c->baseTitle, strnlen(c->baseTitle, sizeof c->baseTitle)));
    // Width and depth trade places unless the block has this bit or the catalogue's title is the
    // one named here, compared without regard to case.
    const bool swap = !(blockFlags2 & 0x0010) && NoCaseCmp(title, "#TOVK") != 0;
    auto fits = [&](int32_t ww, int32_t dd) {
        // Only the limits are tested here, not the step.
        return ww >= lo.x && ww <= hi.x && dd >= lo.y && dd <= hi.y;
    };
    char objectName[81];
    orvex::CopyCut(objectName, sizeof objectName,
                   std::string_view(name, strnlen(name, sizeof name)));
    if (!path || n < 2 || !OutlineSize(this, path, n, swap, &w, &d)) {
        msg = 831;
        if (text) std::snprintf(text, 81, "%s", objectName);
    } else if (!fits(w, d)) {
        int grainKind = 0, grainIndex = 0;
        if (FindGrainChoice(&grainKind, &grainIndex)) {
            // The grain follows the first side: turning the start would turn the grain.
            msg = 832;
            // The text buffer must hold 256 characters for this message, against 81 for message
            // 831.
            char typeName[64] = {}, finishName[64] = {};
            GrainFinishNames(this, c, file, grainKind, grainIndex, typeName, finishName);
            if (text) std::snprintf(text, 256, "%s.\r\n%s : %s", objectName, typeName, finishName);
        } else {
            // The starts are tried on a copy, so the caller's outline is unchanged if none of them
            // fits.
            std::vector<POINT3D> work(path, path + n);
            // Larger than the area of two sizes within the limits, so the first start that fits is
            // taken; the product still fits in 64 bits.
            int64_t best = int64_t(INT32_MAX) * INT32_MAX;
            int bestTurn = 0;
            int32_t bw = w, bd = d;
            // Each pass shifts the copy once more, so i is the total number of turns. A rectangle
            // measured as 1800 x 500 against maxima of 600 x 2000 does not fit at first; one turn
            // measures it as 500 x 1800, which does.
            for (int i = 1; i < n; ++i) {
                POINT3D::Path_ShiftStart(work.data(), n, -1); // the start moves on by one
                int32_t tw = 0, td = 0;
                if (!OutlineSize(this, work.data(), n, swap, &tw, &td) || !fits(tw, td)) continue;
                const int64_t area = int64_t(tw) * td;
                // The smallest box wins, and on equal areas the earliest turn is kept because the
                // test is strict.
                if (area < best) {
                    best = area;
                    bestTurn = i;
                    bw = tw;
                    bd = td;
                }
            }
            // 0 can serve as "none found": the start the outline came with has already failed
            // above.
            if (bestTurn) {
                // The caller's outline starts where the fit was found.
                POINT3D::Path_ShiftStart(path, n < count ? count : n, -bestTurn);
                w = bw;
                d = bd;
            } else {
                msg = 831;
                if (text) std::snprintf(text, 81, "%s", objectName);
            }
        }
    }
    // The size is given on refusal too: the one measured from the original start, or 0 x 0 when
    // the outline has no box.
    if (sizeOut) {
        sizeOut[0] = w;
        sizeOut[1] = d;
    }
    if (message) *message = msg;
    return msg == -1 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Order sizes

void OBJECT::GetDimForOrder(POINT3D* out, int freeOnly, int useValue, int v) const {
    // Settles the order size axis by axis: the object's own size, the value v or the element's
    // size, followed by the redirection and the axes forced to v.
    if (!out) return;
    POINT3D r = size;
    r.flags = 0;
    if (!(state & kObjCatalogued)) {
        *out = r;
        return;
    }
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    ELEMENT e;
    const bool haveElement = OBJECT_ReadElement(c, this, &e, file) != 0;
    // If the element cannot be read, the object's size stands in for it on the three axes.
    int32_t elementSize[3] = {haveElement ? e.width : size.x, haveElement ? e.depth : size.y,
                              haveElement ? e.height : size.z};
    // A fixed axis the element gives no size for is ordered at the object's size.
    for (int axis = 0; axis < 3; ++axis)
        if (elementSize[axis] == 0 && !(blockFlags & kVariable[axis]))
            elementSize[axis] = AxisOf(size, axis);
    // Bits of blockFlags2, by axis, that order the object at its own size rather than at the
    // element's.
    constexpr uint16_t kOwnSize[3] = {0x0400, 0x0800, 0x1000};
    // A local copy: with freeOnly set, a fixed axis loses its own-size bit here, so it goes by v
    // or the element's size below, while the object's flags stay as they are.
    uint16_t f2 = blockFlags2;
    if (freeOnly)
        for (int axis = 0; axis < 3; ++axis)
            if (!(blockFlags & kVariable[axis])) f2 = uint16_t(f2 & ~kOwnSize[axis]);
    // The own-size bit comes first, then v, then the element. With size.x 635 and an element 600
    // wide, the bit gives 635; without it the result is v if useValue is set, else 600.
    for (int axis = 0; axis < 3; ++axis)
        SetAxis(r, axis,
                (f2 & kOwnSize[axis]) ? AxisOf(size, axis)
                : useValue            ? v
                                      : elementSize[axis]);
    // Given the block's full flags, not the copy narrowed by freeOnly.
    DIM_OrderRedir(&r, blockFlags2);
    // These come after the redirection so that they have the last word, and they apply even when
    // useValue is 0.
    if (blockFlags4 & 0x0100) r.x = v;
    if (blockFlags4 & 0x0200) r.y = v;
    if (blockFlags4 & 0x0400) r.z = v;
    *out = r;
}

// Component types 2 to 4 show the element's height, and type 4 its depth as well; the width is
// always the object's. Without a readable element the object's own size is shown.
void OBJECT::GetConstituantDimForDisplay(POINT3D* out) const {
    if (!out) return;
    *out = size;
    if (!(state & kObjCatalogued) || compType < 2 || compType > 4) return;
    HFILE file = 0;
    ELEMENT e;
    if (!OBJECT_ReadElement(OBJECT_UseCatalog(this, &file), this, &e, file)) return;
    out->z = e.height;
    if (compType == 4) out->y = e.depth;
}

// ---------------------------------------------------------------------------------------
// End pieces, element and catalogue changes

int OBJECT::GetEndComponentSizes(int endKind, int32_t* sizes) const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c || !sizes) return 0;
    return c->GetBlocksDimsRange(category, endKind, 0, sizes, file);
}

// Returns -1 without a catalogue, or the search's own nonzero result when no block was found for
// the sizes; the object is unchanged in both cases.
int OBJECT::SwitchToEndBlock(int endKind, int width, int depth) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c) return -1;
    int32_t blockIndex = -1, elementIndex = -1;
    const int found =
        c->FindBlockForDims(category, endKind, 0, width, depth, &blockIndex, &elementIndex, file);
    if (found != 0) return found;
    // The record is copied whole before SetCatalogItem changes it: the size, state, height,
    // finishes and cuts used below come from this copy.
    OBJECT old;
    std::memcpy(static_cast<void*>(&old), this, sizeof old);
    if (!SetCatalogItem(category, blockIndex, elementIndex, (state & kObjComponent) ? 1 : 0, 0))
        return found;
    KeepSizesTheElementLacks(this, old.size);
    // The object keeps its state and its height in the room; only the article it stands for
    // changes.
    state = old.state;
    altitudeType = old.altitudeType;
    pos.z = old.pos.z;

    // The block finish choices go over by code to the new block's finish types.
    BLOCK b;
    if (OBJECT_ReadBlock(c, this, &b, file)) {
        // Two lists kept in step: line i of types is a finish type of the new block and line i of
        // choices is the finish chosen for it, -1 to begin with.
        LSSHORT types, choices;
        types.Create(2, sizeof(int16_t));
        choices.Create(2, sizeof(int16_t));
        for (int i = 0; i < 8 && i < kObjectChoiceCount; ++i) {
            const int16_t ft = b.finishTypes[i];
            // The first negative entry ends the block's finish types.
            if (ft < 0) break;
            const int16_t t = ft;
            types.AddItem(&t);
            const int16_t none = -1;
            choices.AddItem(&none);
        }
        for (int i = 0; i < types.count; ++i) {
            if (old.blockChoices[i] < 0) continue;
            int16_t ft = -1;
            types.GetItem(&ft, i, 0);
            BLOCKCHOICE oldChoice;
            int choice = -1;
            if (old.blockChoices[i] >= 0 &&
                c->GetItemWithTranslation(&oldChoice, kCatListBlockChoices, -1, old.blockChoices[i],
                                          file)) {
                char code[10];
                orvex::CopyCut(code, sizeof code,
                               std::string_view(oldChoice.code,
                                                strnlen(oldChoice.code, sizeof oldChoice.code)));
                // Choice ranks differ from one finish type to another, so the old choice is looked
                // up by its code under the new type. If the old rank 12 has a code that the new
                // type lists at rank 40, 40 is taken; if the code is not there, the type's first
                // choice is.
                choice = c->FindBlockChoiceByCode(ft, code, -1);
            }
            if (choice < 0) choice = c->GetFirstBlockChoice(ft);
            if (choice >= 0) c->SetBlockFinishChoice(i, choice, &types, &choices, file);
        }
        // Lines beyond the new block's finish types are set to -1, so no rank of the old block is
        // left behind.
        for (int i = 0; i < kObjectChoiceCount; ++i) {
            int16_t v = -1;
            if (i < choices.count) choices.GetItem(&v, i, 0);
            blockChoices[i] = v;
        }
        types.Destroy();
        choices.Destroy();
    }
    // -1 for either size means no size was asked for, and the one settled above stays. Otherwise
    // the drawing point and angle are reset before the element is matched to the new size.
    if (width != -1 && depth != -1) {
        size.x = width;
        size.y = depth;
        drawPoint[0] = drawPoint[1] = 0;
        drawAngle = 0;
        ResyncOnTheBestElement();
    }
    // The cuts are put back last, after the calls that set up the new block and its element.
    cutAngle[0] = old.cutAngle[0];
    cutAngle[1] = old.cutAngle[1];
    endCut[0] = old.endCut[0];
    endCut[1] = old.endCut[1];
    return 0;
}

int OBJECT::SetElementRank(int elementRank, int keepSize) {
    const int32_t old = element;
    const POINT3D sizeBefore = size;
    // The rank is stored first because SplitElementRank takes it from the object. When the split
    // or the setting fails, the old rank is put back.
    element = elementRank;
    int16_t cat = 0, index = 0;
    uint16_t blockIndex = 0;
    if (!SplitElementRank(&cat, &blockIndex, &index) ||
        !SetCatalogItem(cat, blockIndex, index, (state & kObjComponent) ? 1 : 0, keepSize)) {
        element = old;
        return 0;
    }
    // Only when the sizes were to come from the element can an axis it says nothing about need its
    // former size.
    if (!keepSize) KeepSizesTheElementLacks(this, sizeBefore);
    drawPoint[0] = drawPoint[1] = 0;
    drawAngle = 0;
    return 1;
}

int OBJECT::SetElementByReference(const char* ref, int handingFlags, int keepSize) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c || !ref) return 0;
    const int rank = c->BSearchUserRef(ref, uint16_t(handingFlags), -1, -1, nullptr, nullptr, file);
    if (rank < 0) return 0;
    return SetElementRank(rank, keepSize);
}

// Looks for the mirror element within the object's own block only; the first one that matches is
// taken and the object keeps its size. Returns 0 when there is none.
int OBJECT::SwitchToOtherHandElement() {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    ELEMENT own;
    int16_t cat = 0, rank = 0, index = 0;
    if (!c || !OBJECT_ReadElement(c, this, &own, file) ||
        !c->EltFromRank(element, &cat, &rank, &index))
        return 0;
    const int blockRank = CATALOG_BlockRank(c, cat, rank);
    const int n = CATALOG_BlockElementCount(c, blockRank, file);
    for (int i = 0; i < n; ++i) {
        ELEMENT e;
        if (!c->GetElementByRanks(&e, cat, rank, i, file) || !e.IsOtherHandOf(own)) continue;
        const int newRank = c->GetElementRank(cat, rank, i, file);
        if (newRank < 0) return 0;
        const int32_t oldRank = element;
        // Read before SetElementRank so that the shift starts from the old column: with variant 12
        // and the element going from rank 340 to 341, the variant becomes 13.
        const int16_t variant = optionPriceVariant;
        if (!SetElementRank(newRank, 1)) return 0;
        // The option price column follows the element within its block.
        optionPriceVariant = int16_t(variant + (newRank - oldRank));
        return 1;
    }
    return 0;
}

// Moves the object to the same article in another catalogue, found by reference and handing or by
// block code. It returns 0 with the object unchanged when the article is not found or cannot be
// set.
int OBJECT::MoveToCatalog(const char* catalogNameOrPath) {
    if (!catalogNameOrPath || !catalogNameOrPath[0]) return 0;
    // The catalogue is named as the record keeps it: its file title.
    char field[kObjectCatalogNameSize];
    OBJECT_StoreCatalogName(field, catalogNameOrPath);
    char catalogName[kObjectCatalogNameSize + 1];
    if (!OBJECT_ReadCatalogName(field, catalogName)) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    // Stays empty when the present block cannot be read; the search then has only the reference to
    // go by.
    char code[11] = {};
    BLOCK b;
    if (OBJECT_ReadBlock(c, this, &b, file)) b.GetCode(code);
    char ref[sizeof reference + 1];
    orvex::CopyCut(ref, sizeof ref,
                   std::string_view(reference, strnlen(reference, sizeof reference)));
    const int handing = eltFlags & (kObjEltLeft | kObjEltRight);
    int16_t cat = -1, blk = -1, elt = -1;
    ELEMENT found;
    // Goes into the search carrying the object's own reference and handing, and is read afterwards
    // for the reference to set.
    found.Init();
    std::memcpy(found.reference, ref, sizeof found.reference);
    found.flags = uint16_t(handing);
    if (!CATALOG_FindArticleByRefOrCode(catalogName, ref, code, handing, &cat, &blk, &elt, &found))
        return 0;
    OBJECT old;
    // Up to here the object has not been changed; from here on this copy is what a failure puts
    // back.
    std::memcpy(static_cast<void*>(&old), this, sizeof old);
    OBJECT_StoreCatalogName(catalog, catalogName);
    // Model and choice ranks have a meaning only within the catalogue they came from, so they are
    // cleared with the change of name.
    model = -1;
    for (int i = 0; i < kObjectChoiceCount; ++i)
        modelChoices[i] = blockChoices[i] = -1;
    char foundRef[sizeof found.reference + 1];
    orvex::CopyCut(
        foundRef, sizeof foundRef,
        std::string_view(found.reference, strnlen(found.reference, sizeof found.reference)));
    // The reference is tried first, in the new catalogue and with the object's size kept. Without
    // one, or if that fails, the ranks the search returned are used.
    const int ok =
        foundRef[0] ? SetElementByReference(foundRef, found.flags & (kObjEltLeft | kObjEltRight), 1)
                    : 0;
    const int placed = ok ? 1 : SetCatalogItem(cat, blk, elt, (state & kObjComponent) ? 1 : 0, 1);
    if (!placed) {
        std::memcpy(static_cast<void*>(this), &old, sizeof old);
        return 0;
    }
    return 1;
}

int OBJECT::SetupSuccessorCalatogForVisu() {
    char successorName[sizeof successor + 1];
    orvex::CopyCut(successorName, sizeof successorName,
                   std::string_view(successor, strnlen(successor, sizeof successor)));
    if (!successorName[0]) return 0;
    std::vector<char> text(32768, 0);
    // The finishes are taken as text while the old catalogue is still the object's, since their
    // ranks could not be read through the new one.
    GetFinishesAsText(text.data());
    OBJECT_StoreCatalogName(catalog, successorName);
    ResyncElementRanks();
    // Tested after the ranks are matched to the new catalogue, and only then are the finishes read
    // back from the text.
    if (blockFlags & 0x0242) SetFinishesFromText(text.data());
    // With the name cleared a second call returns 0, and the object no longer counts as waiting
    // for a successor in HasCountedWork.
    std::memset(successor, 0, sizeof successor);
    return 1;
}

// Cuts the record loose from its scene: links, neighbours, line and call index become -1. In state
// the listed bits are cleared and the rest stay, while in flags2 only the two listed bits survive.
void OBJECT::CleanUpLikeBeforePut() {
    parent = host = -1;
    neighbour[0] = neighbour[1] = -1;
    line = -1;
    callIndex = -1;
    state &= ~uint32_t(0x1 | 0x2 | 0x8 | 0x10 | 0x80 | 0x200 | 0x1000);
    flags2 &= 0x0100 | 0x1000;
    cutAngle[0] = cutAngle[1] = 0;
}

// ---------------------------------------------------------------------------------------
// Classification

int OBJECT::IsAValidConstituant() const {
    // compType is an unsigned byte, so its -1 is 255 and would pass the test for 2 or more; it has
    // to be ruled out by itself.
    if (compType == uint8_t(-1) || compType < 2) return 0;
    if (state & (kObjDeleted | kObjRemovedByChoice | kObjAbsentThroughParent)) return 0;
    if (flags2 & (0x0400 | kObj2Absent | kObj2AbsentUnder)) return 0;
    return 1;
}

int OBJECT::IsAValidLeafConstituant() const {
    return IsAValidConstituant() && compType != COMPTYPE_SUBSET ? 1 : 0;
}

int OBJECT::IsCrashable() const {
    if (!(state & kObjCatalogued)) return 0;
    if ((blockFlags & 0x2000) || (compFlags & 0x20)) return 0;
    // The kinds from door to recess are left out as a range, both ends included, so this depends
    // on the order of the OBJTYPE values.
    return kind >= OBJTYPE_DOOR && kind <= OBJTYPE_RECESS ? 0 : 1;
}

int OBJECT::IsTitleOrNotToDisplay() const {
    if (blockFlags & 0x0020) return 1;
    if (name[0] == '@') return 1;
    if (kind == OBJTYPE_OPEN && amount > 0) return 1;
    if (state & (kObjDeleted | kObjTypedConstituent)) return 1;
    if (flags2 & (kObj2Absent | kObj2AbsentUnder)) return 1;
    return 0;
}

int OBJECT::HasOwnPlacement() const {
    return (blockFlags & 0x0020) && (blockFlags3 & 0x0001) ? 1 : 0;
}

int OBJECT::IsQtyModifiableByUser() const {
    // Tested first so that the block's permission overrides the refusals below, even for a
    // numbered object or one with a host.
    if (blockFlags & kObjBlockQuantityByUser) return 1;
    if (state & (kObjNumbered | kObjComponent)) return 0;
    if (host != -1) return 0;
    if (IsCataloguedAndWith2DOr3D()) return 0;
    if (kind == OBJTYPE_OPEN && amount > 0) return 0;
    return 1;
}

// The quantity bit is masked out on both sides, so it does not tell two articles apart. The
// reference must match in case too, while the shown reference and the catalogue name are compared
// without regard to case.
int OBJECT::IsSameArticleAs(const OBJECT* o) const {
    if (!o) return 0;
    if (eltFlags != o->eltFlags) return 0;
    if ((blockFlags & ~kObjBlockQuantityByUser) != (o->blockFlags & ~kObjBlockQuantityByUser))
        return 0;
    if (size.x != o->size.x || size.y != o->size.y || size.z != o->size.z) return 0;
    if (std::strncmp(reference, o->reference, sizeof reference) != 0) return 0;
    char a[33], b[33];
    orvex::CopyCut(a, sizeof a, std::string_view(shownRef, strnlen(shownRef, sizeof shownRef)));
    orvex::CopyCut(b, sizeof b,
                   std::string_view(o->shownRef, strnlen(o->shownRef, sizeof o->shownRef)));
    if (NoCaseCmp(a, b) != 0) return 0;
    char ca[kObjectCatalogNameSize + 1], cb[kObjectCatalogNameSize + 1];
    OBJECT_ReadCatalogName(catalog, ca);
    OBJECT_ReadCatalogName(o->catalog, cb);
    if (NoCaseCmp(ca, cb) != 0) return 0;
    // Model rank, model choices and block choices lie together: 66 bytes from offset 393.
    return std::memcmp(&model, &o->model, 66) == 0 ? 1 : 0;
}

// The stem is the reference up to its first underscore: "B60_L" and "B60_R" share "B60", while
// "B60" and "B601" differ in length. Case matters, and two empty stems count as the same.
int OBJECT::IsSameNameStem(const OBJECT* o) const {
    if (!o) return 0;
    auto stem = [](const char* ref, size_t size) {
        size_t n = 0;
        while (n < size && ref[n] && ref[n] != '_')
            ++n;
        return n;
    };
    const size_t na = stem(reference, sizeof reference), nb = stem(o->reference, sizeof reference);
    return na == nb && std::memcmp(reference, o->reference, na) == 0 ? 1 : 0;
}

// Finds the code, whatever its case, among either the model choices or the block choices; choices
// that are unset or cannot be read are passed over.
int OBJECT::IsWithFinishCode(const char* code) const {
    if (!code) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c) return 0;
    char own[10];
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        MODELCHOICE m;
        if (modelChoices[i] >= 0 &&
            c->GetItemWithTranslation(&m, kCatListModelChoices, -1, modelChoices[i], file)) {
            orvex::CopyCut(own, sizeof own,
                           std::string_view(m.code, strnlen(m.code, sizeof m.code)));
            if (NoCaseCmp(own, code) == 0) return 1;
        }
        BLOCKCHOICE b;
        if (blockChoices[i] >= 0 &&
            c->GetItemWithTranslation(&b, kCatListBlockChoices, -1, blockChoices[i], file)) {
            orvex::CopyCut(own, sizeof own,
                           std::string_view(b.code, strnlen(b.code, sizeof b.code)));
            if (NoCaseCmp(own, code) == 0) return 1;
        }
    }
    return 0;
}

// The code is sought in the object's name, then in the block's code, then in a finish name. out is
// emptied first, and each 0 return after that leaves it empty.
int OBJECT::GetOptionCode(char* out) const {
    if (!out) return 0;
    out[0] = 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c || reinterpret_cast<const uint8_t*>(c)[1290] != 1) return 0;
    char objectName[sizeof name + 1];
    orvex::CopyCut(objectName, sizeof objectName,
                   std::string_view(name, strnlen(name, sizeof name)));
    // The part of the name before the first colon is the code: "AB12: shelf" gives "AB12". This
    // takes precedence over the block's code and the finishes.
    if (const char* colon = std::strchr(objectName, ':')) {
        const size_t n = size_t(colon - objectName);
        std::memcpy(out, objectName, n);
        out[n] = 0;
        return 1;
    }
    BLOCK b;
    if (!OBJECT_ReadBlock(c, this, &b, file)) return 0;
    char blockCode[11];
    b.GetCode(blockCode);
    CATEGORY cat;
    if (c->GetItemWithTranslation(&cat, kCatListCategories, -1, category, file)) {
        char catCode[5];
        cat.GetCode(catCode);
        if (STRING_NCmpi(catCode, "OPTI", 4) || STRING_NCmpi(cat.name, "@Opt", 4)) {
            std::strcpy(out, blockCode);
            return out[0] ? 1 : 0;
        }
    }
    // The two block codes tell which part of a finish name to take: 0 the part before the first
    // comma, 1 the part after it.
    int side = -1;
    if (NoCaseCmp(blockCode, "CPG") == 0) side = 0;
    if (NoCaseCmp(blockCode, "CPD") == 0) side = 1;
    if (side < 0) return 0;
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        // The line must have a finish type of kind 4 and a choice that can be read; otherwise the
        // next line is tried.
        const int t = ModelFinishTypeOfLine(c, model, i);
        OPTION type;
        MODELCHOICE m;
        if (t < 0 || modelChoices[i] < 0 ||
            !c->GetItemWithTranslation(&type, kCatListModelFinishTypes, -1, t, file) ||
            type.kind != 4 ||
            !c->GetItemWithTranslation(&m, kCatListModelChoices, -1, modelChoices[i], file))
            continue;
        char choiceText[32];
        orvex::CopyCut(choiceText, sizeof choiceText,
                       std::string_view(m.name, strnlen(m.name, sizeof m.name)));
        const char* comma = std::strchr(choiceText, ',');
        // A name without a comma has no two parts to choose from, so the search goes on with the
        // next line.
        if (!comma) continue;
        // From "White,Oak,Mat" side 0 gives "White" and side 1 gives "Oak", cut at the next comma.
        if (side == 0) {
            const size_t n = size_t(comma - choiceText);
            std::memcpy(out, choiceText, n);
            out[n] = 0;
        } else {
            std::strcpy(out, comma + 1);
            if (char* next = std::strchr(out, ',')) *next = 0;
        }
        return 1;
    }
    return 0;
}
