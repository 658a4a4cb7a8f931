// Grouped quantities: articles sold by bars, by packs or by the square metre have one quantity
// computed over all the placed objects of the same article, carried by one of them while the
// others show 0. Also the prices of counted objects from their amount (the user's edit of an
// object's quantity is engine/model/edit/object_copies.cpp).
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/quantity_units.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Price unit kinds that group objects.
constexpr uint8_t kUnitBarWidth = 29;
constexpr uint8_t kUnitBarDepth = 30;
constexpr uint8_t kUnitBarHeight = 31;
constexpr uint8_t kUnitSurfacePacks = 38;

// An object left out of the grouped counts: deleted, removed, absent and the like.
constexpr uint32_t kQtyExcludedState = 0x41A4000;

bool SoldByBars(const OBJECT* o) {
    return o->priceUnitKind >= kUnitBarWidth && o->priceUnitKind <= kUnitBarHeight;
}
bool SoldByPacks(const OBJECT* o) {
    return o->priceUnitKind == kUnitSurfacePacks || (o->priceUnitKind == 0 && o->packSize > 1);
}
bool Present(const OBJECT* o) {
    return !(o->state & kQtyExcludedState) && !(o->flags2 & (kObj2Absent | kObj2AbsentUnder));
}

} // namespace

using orvex::quantities::SurfaceM2;
using orvex::quantities::ToHundredths;

int SCENE::GetNextMainConstituent(int rank) const {
    const OBJECT* o = UseObject(rank);
    if (!o) return -1;
    const int32_t order = o->order;
    for (int i = rank + 1; i < GetObjectNb(); ++i) {
        const OBJECT* c = UseObject(i);
        if (c->parent == order && c->callIndex == 0) return i;
    }
    return -1;
}

// The pieces one pooled object asks for: the segments of a linear article's path, else its
// width, depth or height as its price unit says.
static void AddBarPieces(const SCENE* scene, int rank, std::vector<double>* pieces) {
    const OBJECT* o = scene->UseObject(rank);
    if (o->kind == OBJTYPE_LINEAR) {
        // The path's extra data counts points, not bytes.
        int32_t n = 0;
        const auto* path = static_cast<const POINT3D*>(scene->UseObjectExtraData(rank, 0, &n));
        if (path && n > 0) {
            // Each segment's band, mitred at the corners of the whole path.
            LIST spans;
            spans.Create(16, int(sizeof(int32_t)));
            const int closed = o->subKind == 0 || o->subKind == 1;
            POINT3D::Path_GetBandLength(path, int(n), o->GetSceneToObjectUnitRatio(), o->size.y,
                                        o->size.y, closed, &spans);
            for (int k = 0; k < spans.count; ++k)
                pieces->push_back(*static_cast<const int32_t*>(spans.UseItem(k)));
            spans.Destroy();
            return;
        }
    }
    if (o->priceUnitKind == kUnitBarWidth)
        pieces->push_back(o->size.x);
    else if (o->priceUnitKind == kUnitBarDepth)
        pieces->push_back(o->size.y);
    else
        pieces->push_back(o->size.z);
}

// The stock bars of one article, pooled over every object of it.
static void ComputeBars(SCENE* scene, int rank) {
    const int main = scene->GetNextMainConstituent(rank);
    if (main < 0) return;
    const int n = scene->GetObjectNb();
    std::vector<int> pooled;
    for (int i = 0; i < n; ++i) {
        const OBJECT* o = scene->UseObject(i);
        if (!SoldByBars(o) || !Present(o)) continue;
        const int m = i == rank ? main : scene->GetNextMainConstituent(i);
        if (m < 0 || !scene->UseObject(m)->IsSameArticleAs(scene->UseObject(main))) continue;
        pooled.push_back(i);
    }
    if (pooled.empty()) return;

    std::vector<double> pieces;
    for (int p : pooled) {
        AddBarPieces(scene, p, &pieces);
        const int32_t order = scene->UseObject(p)->order;
        for (int i = p + 1; i < n; ++i) {
            OBJECT* c = scene->UseObject(i);
            if (c->parent == order) c->quantity = 0;
        }
    }

    // The carrier's stock lengths, longest first.
    const OBJECT* carrier = scene->UseObject(pooled.front());
    const int32_t carrierOrder = carrier->order;
    std::vector<std::pair<double, int>> bars;
    for (int i = pooled.front() + 1; i < n; ++i) {
        const OBJECT* c = scene->UseObject(i);
        if (c->parent == carrierOrder && Present(c)) bars.emplace_back(double(c->size.x), i);
    }
    if (bars.empty()) return;
    std::stable_sort(bars.begin(), bars.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    const double s = bars.front().first;

    // No piece longer than the longest bar: the rest is cut from further bars.
    if (s > 0) {
        std::vector<double> cut;
        for (double piece : pieces) {
            while (piece > s) {
                cut.push_back(s);
                piece -= s;
            }
            cut.push_back(piece);
        }
        pieces.swap(cut);
    }

    // Short pieces share a bar with a longer one when both fit with room to spare.
    std::stable_sort(pieces.begin(), pieces.end(), std::greater<double>());
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size();) {
            if (pieces[i] + pieces[j] < s) {
                pieces[i] += pieces[j];
                pieces.erase(pieces.begin() + long(j));
            } else {
                ++j;
            }
        }

    // Each piece takes the shortest bar it fits in.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        OBJECT* bar = scene->UseObject(it->second);
        bar->blockFlags |= kObjBlockQuantityByUser;
        int count = 0;
        for (size_t k = 0; k < pieces.size();) {
            if (pieces[k] <= it->first) {
                ++count;
                pieces.erase(pieces.begin() + long(k));
            } else {
                ++k;
            }
        }
        bar->quantity = ToHundredths(count);
    }
}

int SCENE::UpdateBarQuantities(int rank) {
    if (rank == -1) {
        for (int i = 0; i < GetObjectNb(); ++i)
            if (SoldByBars(UseObject(i))) ComputeBars(this, i);
        return 1;
    }
    const OBJECT* o = UseObject(rank);
    if (!o || !SoldByBars(o)) return 0;
    ComputeBars(this, rank);
    return 1;
}

// The packs (or square metres) of one article, carried by the first of its identical objects.
static void ComputePacks(SCENE* scene, int rank, bool all) {
    LSLONG same;
    same.Create(kLsLongStep, 4);
    if (SCENE_UseEstimateServices().GetIdenticalObjects(scene, rank, &same) && same.count > 0) {
        const auto* ranks = static_cast<const int32_t*>(same.UseItems());
        if (!all || ranks[0] == rank) {
            const OBJECT* model = scene->UseObject(rank);
            double total = 0;
            if (model->priceUnitKind == kUnitSurfacePacks) {
                for (int k = 0; k < same.count; ++k)
                    total += SurfaceM2(scene->UseObject(ranks[k]));
            } else {
                total = std::ceil(double(same.count) / double(model->packSize));
            }
            for (int k = 0; k < same.count; ++k)
                scene->UseObject(ranks[k])->quantity = 0;
            scene->UseObject(ranks[0])->quantity = ToHundredths(total);
        }
    }
    same.Destroy();
}

int SCENE::UpdatePackQuantities(int rank) {
    if (rank == -1) {
        for (int i = 0; i < GetObjectNb(); ++i)
            if (SoldByPacks(UseObject(i))) ComputePacks(this, i, true);
        return 1;
    }
    const OBJECT* o = UseObject(rank);
    if (!o || !SoldByPacks(o)) return 0;
    ComputePacks(this, rank, false);
    return 1;
}

int SCENE::UpdateGroupedQuantities(int rank) {
    if (rank == -1) {
        UpdateBarQuantities(-1);
        UpdatePackQuantities(-1);
        return 1;
    }
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    if (SoldByPacks(o)) return UpdatePackQuantities(rank);
    if (SoldByBars(o)) return UpdateBarQuantities(rank);
    return 0;
}

int SCENE::UpdateGroupedQuantitiesFor(int rank) {
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    return SoldByPacks(o) || SoldByBars(o) ? UpdateGroupedQuantities(-1) : 0;
}

void SCENE::SetObjectNbPointsFromAmount(OBJECT* object) {
    if (!object) return;
    const double vat = vatCoefficients[0] > 0 ? vatCoefficients[0] : 1.0;
    object->price = double(object->amount) * 0.01 / vat;
    object->basePrice = object->price;
}
