// Replacing objects: the new object takes the old one's place, angles, number and, on
// request, the ids of the old object and its constituents; openings are replaced only by
// openings and keep their wall; a replacement that adds nothing puts the old object back.
#include "../scene/scene_build_util.h"
#include "../scene/scene_test_util.h"

#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_replace.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Builds an article record from the DEMO catalogue without adding it to a scene. Host and parent
// are set to -1, so the record starts attached to nothing. A reference that is not found is
// reported by a non-fatal check, so the record is still returned and the test goes on with it.
OBJECT Article(const char* reference, int32_t x = 0, int32_t y = 0, double angle = 0) {
    OBJECT o;
    EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
    o.host = o.parent = -1;
    o.pos.x = x;
    o.pos.y = y;
    o.angle = angle;
    return o;
}

// Builds a door or window by kind instead of by catalogue reference, so its size has to be given
// by hand. The depth of 250 equals the wall thickness the fixture sets.
OBJECT Opening(int kind, int32_t x, int32_t y) {
    OBJECT o;
    o.InitAsKind(kind, 0);
    o.size = POINT3D{900, 250, 2000, 0};
    o.pos = POINT3D{x, y, 0, 0};
    o.host = o.parent = -1;
    return o;
}

class ReplaceObjects : public DemoScene {
  protected:
    ReplaceObjects() : DemoScene(true) {}
    void SetUp() override {
        DemoScene::SetUp();
        // A fatal failure in the base class only leaves the base's own SetUp, so it has to be
        // tested here before the scene is used.
        if (HasFatalFailure()) return;
        s->wallThickness = 250;
        s->wallHeight = 2500;
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::ui::ClearEvents();
        DemoScene::TearDown();
    }
    // Places a record with its constituents; the rank of the top object.
    int Put(const OBJECT& o) {
        // New records go to the end of the scene with the top object first, so the count taken
        // before the call is the rank the top object gets.
        const int before = s->GetObjectNb();
        EXPECT_GT(orvex::PutObjectWithHost(s, &o, -1, -1, 1, -1), 0);
        return before;
    }
    // Copies the ranks into a vector, so that the list can be destroyed here and callers own
    // nothing. The order is kept, because the tests pair old and new constituents by position.
    std::vector<int32_t> Constituents(int rank) {
        LSLONG list;
        list.Create(8, 4);
        EXPECT_TRUE(s->GetObjectComponentList(rank, &list, 1, 1, 0));
        std::vector<int32_t> out(size_t(list.count));
        for (int i = 0; i < list.count; ++i)
            list.GetItem(&out[size_t(i)], i, 0);
        list.Destroy();
        return out;
    }
    std::vector<int32_t> Ids(const std::vector<int32_t>& ranks) {
        std::vector<int32_t> out;
        for (int32_t r : ranks)
            out.push_back(+s->UseObject(r)->id);
        // The unary plus turns the field into a plain value, so push_back, like the gtest macros
        // below, binds to a temporary and not to the record's own field.
        return out;
    }
    // Looks the record up again at each use, so the tests hold no reference to a record across
    // calls that add objects.
    OBJECT& O(int rank) { return *s->UseObject(rank); }
};

TEST_F(ReplaceObjects, TheNewObjectTakesPlaceNumberAndWithKeepIdTheIds) {
    // Both passes run in the same scene. The second starts with the records of the first still
    // there, which is why ranks are worked out from the object count and not written as constants.
    for (const int keepId : {1, 0}) {
        SCOPED_TRACE(keepId);
        const int old = Put(Article("MB1P045", 700, 900, 0.5));
        const std::vector<int32_t> oldParts = Constituents(old);
        ASSERT_FALSE(oldParts.empty()) << "the demo base unit is built of constituents";
        const std::vector<int32_t> oldIds = Ids(oldParts);
        const int32_t oldId = O(old).id;
        O(old).state |= kObjNumbered;
        O(old).number = 3;
        // The demo's optional constituents come removed; one the user took stays taken.
        for (int32_t r : oldParts)
            ASSERT_TRUE(O(r).state & kObjRemovedByChoice);
        // Makes one constituent differ from the rest, so that the checks on the new constituents
        // can tell a choice carried over from the catalogue's default.
        s->SetObjectPresent(oldParts[0], 1);

        // The new record gets a place and angles of its own that differ from the old object's. If
        // any of them survived the replacement, the checks below would show it.
        OBJECT wider = Article("MB1P060", 5, 5, 2.0);
        wider.angleX = 0.25;
        wider.state |= kObjNumbered;
        const int added = orvex::ReplaceObject(s, old, &wider, keepId);
        ASSERT_EQ(added, int(oldParts.size()) + 1);
        // The result counts the new top object and its constituents, all appended at the end. With
        // 10 records after the call and 4 added, the top object has rank 6.
        const int first = s->GetObjectNb() - added;
        EXPECT_EQ(+O(first).pos.x, 700);
        EXPECT_EQ(+O(first).pos.y, 900);
        EXPECT_EQ(+O(first).angle, 0.5);
        EXPECT_EQ(+O(first).angleX, 0.0) << "the three angles are the old object's";
        // The width is the one thing here that must come from the new article; it shows that the
        // object really changed.
        EXPECT_EQ(+O(first).size.x, 600);
        EXPECT_EQ(+O(first).number, 3);

        // The old object and its constituents stay, deleted, for undo.
        EXPECT_TRUE(O(old).state & kObjDeleted);
        for (int32_t r : oldParts)
            EXPECT_TRUE(O(r).state & kObjDeleted);
        const std::vector<int32_t> newParts = Constituents(first);
        ASSERT_EQ(newParts.size(), oldParts.size());
        EXPECT_FALSE(O(newParts[0]).state & kObjRemovedByChoice);
        for (size_t i = 1; i < newParts.size(); ++i)
            EXPECT_TRUE(O(newParts[i]).state & kObjRemovedByChoice) << i;
        if (keepId) {
            EXPECT_EQ(+O(first).id, oldId);
            EXPECT_EQ(Ids(newParts), oldIds);
            // The deleted record is still in the scene, so the lookup must lead to the new object
            // and no longer to the old one.
            EXPECT_EQ(s->GetObjectRankFromId(oldId), first);
        } else {
            EXPECT_NE(+O(first).id, oldId);
            for (size_t i = 0; i < newParts.size(); ++i)
                EXPECT_NE(+O(newParts[i]).id, oldIds[i]);
        }
    }
}

TEST_F(ReplaceObjects, OpeningsAreReplacedOnlyByOpeningsAndKeepTheirWall) {
    const POINT3D a{0, 0, 0, 0}, b{4000, 0, 0, 0};
    const int wall = orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, -1, -1, 0);
    ASSERT_EQ(wall, 0);
    OBJECT door = Opening(OBJTYPE_DOOR, 1000, 100);
    const int d = orvex::InsertObjectWithConstituents(s, &door, -1, 0);
    ASSERT_EQ(d, 1);
    // The host field holds the wall's order value, not its rank, so the two orders are compared.
    ASSERT_EQ(+O(d).host, +O(wall).order);
    O(d).state |= kObjSelected;
    const int count = s->GetObjectNb();

    // A cabinet is of another class: nothing happens.
    const OBJECT cabinet = Article("MB1P045");
    // The refused call must also leave the door selected, since the window replacement below works
    // on the same selection.
    EXPECT_EQ(orvex::ReplaceSelectionWithObject(s, kObjSelected, &cabinet), 0);
    EXPECT_EQ(s->GetObjectNb(), count);
    EXPECT_FALSE(O(d).state & kObjDeleted);

    // A window stands in the door's place, in the same wall.
    const OBJECT window = Opening(OBJTYPE_WINDOW, 0, 0);
    const int added = orvex::ReplaceSelectionWithObject(s, kObjSelected, &window);
    ASSERT_EQ(added, 1);
    const int w = s->GetObjectNb() - 1;
    EXPECT_EQ(+O(w).kind, OBJTYPE_WINDOW);
    EXPECT_EQ(+O(w).host, +O(wall).order);
    EXPECT_EQ(+O(w).pos.x, 1000);
    EXPECT_TRUE(O(d).state & kObjDeleted);
}

TEST_F(ReplaceObjects, ASelectionOfArticlesLeavesTheirConstituents) {
    const int first = Put(Article("MB1P045", 0, 0));
    const int second = Put(Article("MB1P045", 1000, 0));
    const std::vector<int32_t> parts = Constituents(second);
    ASSERT_FALSE(parts.empty());
    // Selects both articles and also one constituent of the second.
    for (int r : {first, second, int(parts[0])})
        O(r).state |= kObjSelected;
    const int count = s->GetObjectNb();
    const OBJECT wider = Article("MB1P060");
    const int added = orvex::ReplaceSelectionWithObject(s, kObjSelected, &wider);
    // The selected constituent must not be replaced on its own as well. With 3 constituents per
    // article the result is 2 * (3 + 1) = 8; a separate replacement would add to that.
    EXPECT_EQ(added, 2 * (int(parts.size()) + 1));
    // The replaced records are only marked deleted, so the count grows by the full number added.
    EXPECT_EQ(s->GetObjectNb(), count + added);
    EXPECT_TRUE(O(first).state & kObjDeleted);
    EXPECT_TRUE(O(second).state & kObjDeleted);
    EXPECT_EQ(orvex::ReplaceSelectionWithObject(s, kObjSelected, nullptr), 0);
}

// A selection of constituents alone is replaced; the new object stands on the old one's parent.
TEST_F(ReplaceObjects, ASelectionOfConstituentsAloneIsReplaced) {
    const int cabinet = Put(Article("MB1P045", 0, 0));
    const std::vector<int32_t> parts = Constituents(cabinet);
    ASSERT_FALSE(parts.empty());
    const int plinth = parts[1];
    // Makes sure that the second constituent is the plinth before it is replaced; only the first
    // six characters are compared.
    ASSERT_EQ(std::string(O(plinth).reference, 6), "PLI240");
    O(plinth).state |= kObjSelected;
    const OBJECT cornice = Article("CORN240");
    const int added = orvex::ReplaceSelectionWithObject(s, kObjSelected, &cornice);
    ASSERT_GT(added, 0);
    const int n = s->GetObjectNb() - added;
    EXPECT_EQ(std::string(O(n).reference, 7), "CORN240");
    // The new object hangs on the cabinet itself, not on the deleted plinth.
    EXPECT_EQ(+O(n).host, +O(cabinet).order);
    EXPECT_TRUE(O(plinth).state & kObjDeleted);
    EXPECT_FALSE(O(cabinet).state & kObjDeleted);
}

// A replacement that adds nothing leaves the scene as it was: the old object and its
// constituents come back with their ids, and the scene's paths are restored.
TEST_F(ReplaceObjects, ANewObjectThatCannotBePutBringsTheOldOneBack) {
    const POINT3D ring[] = {{0, 0, 0, 0}, {2000, 0, 0, 0}, {2000, 1000, 0, 0}};
    ASSERT_TRUE(s->AddPath(nullptr, ring, 3));
    const int old = Put(Article("MB1P045", 0, 3000));
    const std::vector<int32_t> parts = Constituents(old);
    const int count = s->GetObjectNb();
    // Full copies of the records, taken before the attempt, so that the ids can be compared with
    // their earlier values.
    std::vector<OBJECT> before;
    for (int r = 0; r < count; ++r)
        before.push_back(O(r));

    // A door away from every wall is refused.
    const OBJECT door = Opening(OBJTYPE_DOOR, 0, 0);
    // Asked for with the ids kept, so an id given up during the attempt has to be back on its old
    // record afterwards.
    EXPECT_EQ(orvex::ReplaceObject(s, old, &door, 1), 0);
    ASSERT_EQ(s->GetObjectNb(), count);
    for (int r = 0; r < count; ++r) {
        EXPECT_EQ(+O(r).id, +before[size_t(r)].id) << r;
        EXPECT_FALSE(O(r).state & kObjDeleted) << r;
    }
    int32_t n = 0;
    const POINT3D* p = s->UsePath(0, &n);
    // Checked fatally before the points are read, since the lines below index up to the third one.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(+p[1].x, 2000);
    EXPECT_EQ(+p[2].y, 1000);

    EXPECT_EQ(orvex::ReplaceObject(s, old, nullptr, 0), 0);
    // The count is one past the last rank, so no object stands there.
    EXPECT_EQ(orvex::ReplaceObject(s, count, &door, 0), 0);
}

TEST_F(ReplaceObjects, ByElementTheObjectMovesToAnotherElementOfItsCatalogue) {
    const int old = Put(Article("MB1P045", 300, 400));
    const int32_t id = O(old).id;
    int file = 0;
    CATALOG* c = LCIUC1("DEMO", &file);
    ASSERT_NE(c, nullptr);
    // The search needs the file handle that came with the catalogue. A negative result means that
    // the reference was not found.
    const int element = c->BSearchUserRef("MB1P060", 0, -1, -1, nullptr, nullptr, file);
    ASSERT_GE(element, 0);
    const int added = orvex::ReplaceObjectElement(s, old, element, 1);
    ASSERT_GT(added, 0);
    const int first = s->GetObjectNb() - added;
    EXPECT_EQ(std::string(O(first).reference, 7), "MB1P060");
    EXPECT_EQ(+O(first).element, element);
    EXPECT_EQ(+O(first).id, id);
    EXPECT_EQ(+O(first).pos.x, 300);

    // An element the catalogue does not hold: nothing changes.
    const int count = s->GetObjectNb();
    // The refusal must come without deleting the object, which is the one the first replacement
    // produced.
    EXPECT_EQ(orvex::ReplaceObjectElement(s, first, 99999, 1), 0);
    EXPECT_EQ(s->GetObjectNb(), count);
    EXPECT_FALSE(O(first).state & kObjDeleted);
    EXPECT_EQ(orvex::ReplaceObjectElement(s, -1, element, 1), 0);
}

} // namespace
