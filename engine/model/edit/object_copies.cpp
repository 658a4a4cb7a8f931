// An object's quantity counted in identical objects: the user's edit of an object's quantity
// (a quantity by the metre or by the unit stored, else copies added in place or removed, the
// many asked for first), and the copies of an object added or taken away.
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/model/edit/object_copies.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/quantity_units.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/identical_objects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Price unit kind of the articles sold by packs of a surface.
constexpr uint8_t kUnitSurfacePacks = 38;

// Above this many copies added by one quantity edit, the user confirms first: a mistyped
// quantity must not flood the scene with objects.
constexpr int kMaxCopiesWithoutAsking = 100;
// "This quantity adds %d copies of the object. Go on?"
constexpr int kAskManyCopiesText = 4890;
constexpr int kAttentionText = 215;
} // namespace

using orvex::quantities::SurfaceM2;
using orvex::quantities::ToHundredths;

// Whether the user lets one edit add that many copies.
static bool ConfirmManyCopies(int count) {
    char format[256] = {};
    char caption[64] = {};
    orvex::LoadResourceString(0, kAskManyCopiesText, format, sizeof format);
    orvex::LoadResourceString(0, kAttentionText, caption, sizeof caption);
    char text[320];
    std::snprintf(text, sizeof text, format[0] ? format : "%d", count);
    return orvex::ShowMessageBox(text, caption, orvex::kMbOkCancel | orvex::kMbIconWarning) ==
           orvex::kIdOk;
}

namespace orvex {

int SetObjectQuantity(SCENE* scene, long rank, double newQuantity, double oldQuantity,
                      int* changed) {
    if (changed) *changed = 0;
    OBJECT* o = scene->UseObject(int(rank));
    if (!o || !std::isfinite(newQuantity) || !std::isfinite(oldQuantity)) return 0;
    if (newQuantity == oldQuantity) return 1;

    if (o->IsQtyModifiableByUser()) {
        const int32_t q = ToHundredths(newQuantity);
        if (q != o->quantity) {
            o->quantity = q;
            if (changed) *changed = 1;
        }
        if (std::fabs(oldQuantity) > 0.01 && std::fabs(newQuantity) > 0.01) {
            const double factor = newQuantity / oldQuantity;
            LSLONG parts;
            parts.Create(kLsLongStep, 4);
            if (scene->GetObjectComponentList(int(rank), &parts, 1, 1, 0)) {
                for (int k = 0; k < parts.count; ++k) {
                    OBJECT* c = scene->UseObject(*static_cast<int32_t*>(parts.UseItem(k)));
                    if (!c) continue;
                    const double scaled = orvex::RoundHalfAway(double(c->quantity) * factor);
                    const int32_t q =
                        int32_t(std::clamp(scaled, double(INT32_MIN), double(INT32_MAX)));
                    // A constituent that changes is a change, even when the object's own
                    // stored quantity stays.
                    if (q != c->quantity && changed) *changed = 1;
                    c->quantity = q;
                }
            }
            parts.Destroy();
        }
        return 1;
    }

    // Counted one object per unit: the quantity is the number of identical objects.
    if (o->state & kObjComponent) return 0;
    double count = 0;
    if (o->priceUnitKind == kUnitSurfacePacks) {
        const double surface = SurfaceM2(o);
        // A flat article has no surface to count by: nothing to add or delete.
        if (surface > 0) {
            const double d = (newQuantity - double(o->quantity) / 100.0) / surface;
            if (std::fabs(d) > 0.01) count = std::ceil(d);
        }
    } else {
        count = std::trunc(newQuantity - oldQuantity);
        if (o->priceUnitKind == 0 && o->packSize >= 2) count *= o->packSize;
    }
    count = std::clamp(count, -double(INT32_MAX), double(INT32_MAX));
    const int n = int(count);
    if (n == 0) return 1;
    if (n > kMaxCopiesWithoutAsking && !ConfirmManyCopies(n)) return 1;

    // Recording the step removes for good the objects an earlier step deleted: the object's
    // rank may change, its id does not.
    const int32_t id = o->id;
    scene->SetObjectState(int(rank), kObjWorkMark, 1);
    GetAction(scene, n > 0 ? 2 : 4);
    int at = scene->GetObjectRankFromId(id);
    if (at < 0 || !(scene->UseObject(at)->state & kObjWorkMark))
        for (at = 0; at < scene->GetObjectNb() && !(scene->UseObject(at)->state & kObjWorkMark);
             ++at) {
        }
    if (at >= scene->GetObjectNb()) return 1;
    scene->SetObjectState(at, kObjWorkMark, 0);
    if (n > 0) {
        // Each copy stands where the object stands, as a duplicate in place.
        for (int k = 0; k < n; ++k) {
            const OBJECT* model = scene->UseObject(at);
            const POINT3D pos = model->pos;
            if (DuplicateObject(scene, at, &pos, model->angle, model->angleX, model->angleY,
                                (model->state & kObjReversed) ? 1 : 0, 1) < 0)
                break;
        }
    } else {
        RemoveObjectCopies(scene, at, -n);
    }
    if (changed) *changed = 1;
    return 1;
}

int AddObjectCopies(SCENE* scene, int rank, int count) {
    if (!scene->UseObject(rank)) return 0;
    scene->SetObjectState(rank, kObjWorkMark, 1);
    const int result = RepeatSelection(scene, kObjWorkMark, count + 1);
    scene->SetObjectState(rank, kObjWorkMark, 0);
    return result;
}

void RemoveObjectCopies(SCENE* scene, int rank, int count) {
    LSLONG same;
    same.Create(kLsLongStep, 4);
    if (count > 0 && GetIdenticalObjects(scene, rank, &same)) {
        int left = count;
        // Copies still waiting to be put go first.
        for (int pass = 0; pass < 2 && left > 0; ++pass)
            for (int i = same.count - 1; i >= 0 && left > 0; --i) {
                OBJECT* o = scene->UseObject(*static_cast<int32_t*>(same.UseItem(i)));
                if (o->state & kObjWorkMark) continue;
                if ((pass == 0) != ((o->state & kObjToBePut) != 0)) continue;
                o->state |= kObjWorkMark;
                --left;
            }
        DeleteSelection(scene, kObjWorkMark);
        for (int i = 0; i < scene->GetObjectNb(); ++i)
            scene->UseObject(i)->state &= ~kObjWorkMark;
    }
    same.Destroy();
}

} // namespace orvex
