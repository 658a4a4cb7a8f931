// Least versions of calls that the object marks need from modules still to come (cut choices,
// factorisation, object rectangles, number shifts). Each
// gives the behaviour the marks rely on; its owner replaces it.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/geometry/rect2d.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr int kBlockChoiceList = 21;
constexpr uint8_t kChoiceCutData = 0x10; // second flag byte
constexpr int kCutKindOffset = 109;
constexpr int kEndSelectorOffset = 110;
constexpr uint32_t kShownExcluded = 0x41A6000;

void Grow(RECT2D* r, const RECT2D& other) {
    if (other.xmax < other.xmin || other.ymax < other.ymin) return;
    if (other.xmin < r->xmin) r->xmin = other.xmin;
    if (other.ymin < r->ymin) r->ymin = other.ymin;
    if (other.xmax > r->xmax) r->xmax = other.xmax;
    if (other.ymax > r->ymax) r->ymax = other.ymax;
}

int SameClass(const OBJECT* a, const OBJECT* b) {
    const int numberedA = (a->state & kObjNumbered) != 0;
    const int numberedB = (b->state & kObjNumbered) != 0;
    if (numberedA || numberedB) return numberedA && numberedB;
    return a->kind == b->kind;
}

} // namespace

int SCENE::GetObjectStdCuts(int rank, BLOCKCHOICE* cuts, int standardOnly) const {
    if (cuts)
        for (int e = 0; e < 2; ++e) {
            std::memset(&cuts[e], 0, sizeof cuts[e]);
            reinterpret_cast<uint8_t*>(&cuts[e])[kCutKindOffset] = 255;
        }
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    const LIST* choices = c ? c->UseList(kBlockChoiceList) : nullptr;
    if (!choices) return 0;
    int found = 0;
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        const int choice = o->blockChoices[i];
        if (choice < 0 || choice >= choices->count) continue;
        BLOCKCHOICE rec;
        if (!choices->GetItem(&rec, choice, file)) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
        const uint8_t kind = bytes[kCutKindOffset];
        if (!(bytes[41] & kChoiceCutData) || kind == 0 || kind == 255) continue;
        if (standardOnly && (kind < 1 || kind > 4)) continue;
        if (cuts) cuts[bytes[kEndSelectorOffset] == 0 ? 0 : 1] = rec;
        found = 1;
    }
    return found;
}

int SCENE::GetObjectRect2D(int rank, RECT2D* out, int withEntries, int withMark) const {
    if (!out) return 0;
    *out = RECT2D{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    auto* self = const_cast<SCENE*>(this);
    RECT2D r;
    if (withEntries) {
        if (viewMode == 0) {
            if (store2D.GetEntriesRect2D(rank, 1, &r, 0)) Grow(out, r);
        } else {
            if (store3D.GetEntries3DRect2D(rank, 1, &r, 0, 0)) Grow(out, r);
            if (viewMode == 1 && store3D.GetEntries3DRect2D(rank, 1, &r, 1, 0)) Grow(out, r);
        }
    }
    if (withMark) {
        POINT2D corner, size;
        double a = 0;
        if (self->GetObjectMarkGeometry(rank, nullptr, 0, &corner, &size, &a, viewMode)) {
            const double c = std::cos(a), s = std::sin(a);
            const POINT2D local[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
            for (const POINT2D& p : local) {
                const int32_t x = corner.x + int32_t(std::lround(p.x * c - p.y * s));
                const int32_t y = corner.y + int32_t(std::lround(p.x * s + p.y * c));
                Grow(out, RECT2D{x, y, x, y});
            }
        }
    }
    if (o->kind == OBJTYPE_GROUP || (o->state & kObjHasConstituents)) {
        for (int i = 0; i < GetObjectNb(); ++i) {
            const OBJECT* c = UseObject(i);
            if (i == rank || c->parent != o->order || (c->state & kShownExcluded)) continue;
            if (GetObjectRect2D(i, &r, 1, withMark)) Grow(out, r);
        }
    }
    return out->xmax >= out->xmin && out->ymax >= out->ymin;
}

void SCENE::ShiftObjectNumbers(int rank, int inserted) {
    const OBJECT* o = UseObject(rank);
    if (!o) return;
    const int32_t number = o->number;
    const int marks = (options2 & 0x1) && viewMode != 2;
    for (int i = 0; i < GetObjectNb(); ++i) {
        OBJECT* other = UseObject(i);
        if (i == rank || (other->state & (kObjRemovedByChoice | kObjAbsentThroughParent))) continue;
        if (!SameClass(o, other)) continue;
        const int changes = inserted ? other->number >= number : other->number > number;
        if (!changes) continue;
        const int mark = marks && (other->state & kObjNumbered);
        if (mark) InvalidateObjectMark(i);
        other->number += inserted ? 1 : -1;
        if (mark) InvalidateObjectMark(i);
    }
}
