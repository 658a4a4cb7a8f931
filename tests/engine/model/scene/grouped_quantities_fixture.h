// Scenes of plain records for the grouped-quantity tests: articles sold by bars, by packs and
// by the square metre, and counted ones, put as the estimate sees them.
#pragma once

#include "scene_test_util.h"

#include "engine/base/hooks.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace quantitytest {

class GroupedQuantities : public SceneTest {
  protected:
    void TearDown() override {
        orvex::SetMessageBoxHook(nullptr);
        SceneTest::TearDown();
    }

    // A bar article sold by its width (kind 29) of that length, followed by its stock
    // lengths (the first called first: the article's key).
    int BarPiece(int32_t length, const std::vector<int32_t>& stock, const char* ref = "CORN",
                 uint8_t unitKind = 29) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "%s", ref);
        o->priceUnitKind = unitKind;
        o->size = POINT3D{length, 40, 60, 0};
        if (unitKind == 30) o->size = POINT3D{40, length, 60, 0};
        if (unitKind == 31) o->size = POINT3D{40, 60, length, 0};
        o->quantity = 100;
        const int32_t order = o->order;
        for (size_t k = 0; k < stock.size(); ++k) {
            const int c = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued | kObjComponent);
            OBJECT* b = s->UseObject(c);
            std::snprintf(b->reference, sizeof b->reference, "%s-%d", ref, int(stock[k]));
            b->parent = order;
            b->callIndex = int16_t(k);
            b->size = POINT3D{stock[k], 40, 60, 0};
            b->quantity = 100;
        }
        return r;
    }
    // The quantity of the stock constituent of that length that follows the object.
    int32_t StockQuantity(int rank, int32_t length) const {
        for (int i = rank + 1; i < s->GetObjectNb(); ++i) {
            const OBJECT* c = s->UseObject(i);
            if (c->parent == s->UseObject(rank)->order && c->size.x == length) return c->quantity;
        }
        return -1;
    }
    // A tile or pack article: identical objects of one reference.
    int Tile(int32_t w, int32_t d, uint8_t unitKind, uint8_t pack = 0, double mm = 1.0) {
        // Catalogued with drawings: counted, never edited by hand.
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "TILE");
        o->priceUnitKind = unitKind;
        o->packSize = pack;
        o->size = POINT3D{w, d, 10, 0};
        o->mmPerUnit = mm;
        o->quantity = 100;
        return r;
    }
    // A catalogued cabinet with drawings: counted one object per unit.
    int Cabinet() {
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjCatalogued);
        OBJECT* o = s->UseObject(r);
        std::snprintf(o->reference, sizeof o->reference, "CAB60");
        o->size = POINT3D{600, 580, 720, 0};
        o->quantity = 100;
        o->mmPerUnit = 1.0;
        return r;
    }
    int Deleted() const {
        int n = 0;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            if (s->UseObject(i)->state & kObjDeleted) ++n;
        return n;
    }
};

} // namespace quantitytest
