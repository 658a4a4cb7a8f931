/*
 * Builds a small kitchen scene in a session of its own for each test and gives everything back
 * afterwards. SetUp loads the demo catalogue, changes the decimal separator, starts the session
 * and then places walls and articles, keeping their ids. Lookups go from id to rank to object
 * through the session's scene, so a test can hold ids and fetch the pointer when it needs it.
 */
#include "tests/engine/api/export_scene_fixture.h"

#include "engine/api/exports/application.h"
#include "engine/api/session.h"
#include "engine/base/number.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstring>

void ExportScene::SetUp() {
    DemoSpool::SetUp();
    // A fatal assertion only leaves the function it stands in, so a failure in the base SetUp has
    // to be asked for here.
    if (HasFatalFailure()) return;
    ASSERT_NE(LoadWhole("DEMO"), nullptr);
    // Copied before the separator is changed, so that TearDown can put it back.
    formerSeparator_ = SYSTEM_UseDecSep()[0];
    SYSTEM_SetDecSep('.');
    session = A10001("");
    ASSERT_NE(session, 0);
    data = SDK_FindSession(session);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->scene, nullptr);

    // A wall's front is on its right-hand side: the room lies at y > 0 and x > 0.
    backWall = PutWall(4000, 0, 0, 0);
    // Drawn towards +y, this wall has +x on its right; swapping its ends would turn the front away
    // from the room.
    sideWall = PutWall(0, 0, 0, 3000);
    ASSERT_GE(backWall, 0);
    ASSERT_GE(sideWall, 0);
    baseLeft = PutArticle("MB1P060", 1, 500, 400);
    baseRight = PutArticle("MB1P040", 0, 1200, 400);
    wallUnit = PutArticle("MH1P060", 0, 500, 250);
    worktop = PutArticle("PT120", 0, 2500, 400);
    ASSERT_GE(baseLeft, 0);
    ASSERT_GE(baseRight, 0);
    ASSERT_GE(wallUnit, 0);
    ASSERT_GE(worktop, 0);
}

void ExportScene::TearDown() {
    // SetUp may have stopped before a session was started, which leaves 0 here.
    if (session) A10003(session);
    session = 0;
    data = nullptr;
    SYSTEM_SetDecSep(formerSeparator_);
    DemoSpool::TearDown();
}

SCENE* ExportScene::Scene() const {
    return data ? data->scene : nullptr;
}

int ExportScene::Rank(int32_t id) const {
    return Scene() ? Scene()->GetObjectRankFromId(id) : -1;
}

OBJECT* ExportScene::Object(int32_t id) const {
    const int rank = Rank(id);
    return rank >= 0 ? Scene()->UseObject(rank) : nullptr;
}

int32_t ExportScene::PutArticle(const char* reference, int handing, int32_t x, int32_t y,
                                int32_t altitude) {
    SCENE* s = Scene();
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    if (!s->InitObjectFromReference(&o, "DEMO", reference, 0, -1, -1, -1, x, y, altitude,
                                    altitude < 0 ? -1 : 0, 0.0, 0)) {
        ADD_FAILURE() << "no article " << reference << " in the demo catalogue";
        return -1;
    }
    // The demo articles have no handed elements: the handing is the record's own.
    const uint16_t handed = handing == 1 ? kObjEltLeft : handing == 2 ? kObjEltRight : 0;
    // Both side bits are cleared first, so handing 0 leaves neither and 1 leaves the left one
    // alone.
    o.eltFlags = uint16_t((o.eltFlags & ~(kObjEltLeft | kObjEltRight)) | handed);
    // Ranks count from 0, so with 2 objects present the next one added has rank 2.
    const int before = s->GetObjectNb();
    if (orvex::PutCatalogObject(s, &o, -1, -1, 0) <= 0 || s->GetObjectNb() <= before) {
        ADD_FAILURE() << "the article " << reference << " was not put";
        return -1;
    }
    // The top object is the first one the placing added.
    return s->UseObject(before)->id;
}

int32_t ExportScene::PutWall(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    SCENE* s = Scene();
    const POINT3D a{x0, y0, 0, 0}, b{x1, y1, 0, 0};
    const int rank = orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, 100, 2500, 0);
    return rank >= 0 ? s->UseObject(rank)->id : -1;
}
