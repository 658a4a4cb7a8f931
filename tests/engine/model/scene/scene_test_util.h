// Helpers of the scene tests: an empty scene made and destroyed around each test, objects
// appended the way the placing code keeps them (an OBJECT item and an empty key cluster at
// the same rank), and a heap check that nothing is left behind.
#pragma once

#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A zeroed, created scene; destroyed at the end.
inline SCENE* NewTestScene() {
    auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    s->mmPerUnit = 1.0;
    s->Create();
    return s;
}

inline void FreeTestScene(SCENE* s) {
    if (!s) return;
    s->Destroy();
    std::free(s);
}

// Zeroed scene records that a test fills (New, Load, a save's work scene) and that are all
// destroyed at its end, whatever happened to them.
class TestSceneRecords {
  public:
    ~TestSceneRecords() { Clear(); }
    SCENE* Make() {
        auto* r = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        records_.push_back(r);
        return r;
    }
    void Clear() {
        for (SCENE* r : records_) {
            r->Destroy();
            std::free(r);
        }
        records_.clear();
    }

  private:
    std::vector<SCENE*> records_;
};

// Appends a whole record, as the placing code keeps it, with an order equal to its rank and,
// when it has none, the id idBase + order; returns its rank, -1 when a list cannot grow.
inline int AppendTestRecord(SCENE* s, OBJECT o, int32_t idBase) {
    o.order = s->GetObjectNb();
    if (!o.id) o.id = idBase + o.order;
    if (!s->UseMember(kMemberObjects)->AddItem(&o)) return -1;
    auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
    if (!keys->AddCluster(nullptr, 0)) return -1;
    return o.order;
}

// Appends an object with the given id and an order equal to its rank; returns its rank.
inline int AddTestObject(SCENE* s, int32_t id, uint32_t state = 0, const char* catalog = "DEMO") {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(o.catalog, catalog,
                std::min(sizeof o.catalog, std::strlen(catalog))); // may fill all 16 bytes
    o.id = id;
    o.order = s->GetObjectNb();
    o.state = state;
    o.host = -1;
    o.parent = -1;
    o.generic = -1;
    o.heading = -1;
    o.drawing2D = 0;
    o.drawing3D = 0;
    if (!s->UseMember(kMemberObjects)->AddItem(&o)) return -1;
    auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
    if (!keys->AddCluster(nullptr, 0)) return -1;
    return o.order;
}

// A priced catalogued article of DEMO in millimetres selling `gross` a unit: quantity 1,
// coefficients 1, no heading, generic or model.
inline OBJECT PricedTestArticle(double gross) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    std::memcpy(o.catalog, "DEMO", 4);
    std::memcpy(o.reference, "MB1P060", 7);
    o.state = kObjCatalogued;
    o.blockFlags = kObjBlockPriced;
    o.mmPerUnit = 1.0;
    o.host = o.parent = -1;
    o.generic = o.heading = -1;
    o.model = -1;
    o.quantity = 100;
    o.pointValue = o.purchaseCoef = o.bottomCoef = o.defaultCoef = 1.0;
    o.price = o.grossPrice = o.refPrice = gross;
    return o;
}

// A system object of a kind at (x, y) in millimetres, of plan size sizeX x sizeY: no host,
// parent, generic, heading or drawing, pens of style 5 and no brush.
inline OBJECT SystemTestObject(int kind, int32_t x, int32_t y, int32_t sizeX, int32_t sizeY) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.Init();
    o.kind = uint8_t(kind);
    o.host = o.parent = -1;
    o.generic = o.heading = -1;
    o.drawing2D = o.drawing3D = -1;
    o.mmPerUnit = 1.0;
    o.size = {};
    o.size.x = sizeX;
    o.size.y = sizeY;
    o.pos = {};
    o.pos.x = x;
    o.pos.y = y;
    for (int i = 0; i < kObjectSlotCount; ++i) {
        o.pens[i].style = 5;
        o.brushes[i].style = 0xFFFF;
    }
    return o;
}

// Prices of the scene: one VAT coefficient for the three rates, two decimals, sales
// coefficient and currency rate 1.
inline void SetTestPricing(SCENE* s, double vat) {
    s->vatCoefficients[0] = s->vatCoefficients[1] = s->vatCoefficients[2] = vat;
    s->priceDecimals = 2;
    s->salesCoefficient = 1.0;
    s->currencyRate = 1.0;
}

// Removes an object with its extra data and renumbers the orders, as removal does.
inline void RemoveTestObject(SCENE* s, int rank) {
    s->RemoveObjectExtraData(rank);
    s->UseMember(kMemberObjects)->RemoveItem(rank);
    for (int i = 0; i < s->GetObjectNb(); ++i)
        s->UseObject(i)->order = i;
}

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        orvex::ResetSceneLookupCaches();
        blocks_ = platform::HeapLiveBlocks();
        s = NewTestScene();
    }
    void TearDown() override {
        FreeTestScene(s);
        platform::HeapClearFailures();
        orvex::ResetSceneLookupCaches();
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks leaked";
    }
    std::string ListBytes(int n) const {
        const LIST* l = s->UseMember(n);
        const char* p = static_cast<const char*>(l->UseItems());
        return p ? std::string(p, size_t(l->count) * size_t(l->itemSize)) : std::string();
    }
    SCENE* s = nullptr;
    size_t blocks_ = 0;
};
