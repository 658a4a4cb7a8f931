// Automatic linear articles and tile layers: the linear articles of an outline type replaced
// as a whole (undoably), the host of a path segment among the walls and 3D objects, and the
// tile layers laid band by band along the scene paths with their pattern running on.
#include "../scene/finish_scene_fixture.h"
#include "engine/model/edit/auto_linear.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "pick_fixture.h"
#include "../scene/scene_test_util.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/geometry/point2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/ui_driver.h"
#include "tests/support/real_entries.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The outline types of the demo linear articles: plinth 0, cornice 1, pelmet 2; the worktop
// edge (type 3) has none.
const char kOutlineTypes[] = "[Veltura]\r\n"
                             "Outline1=Plinthe,1,+0P,0,300,0\r\n"
                             "Outline2=Plan de travail,2,+,500,1200,0\r\n"
                             "Outline3=Corniche,3,-,1500,2500,0\r\n"
                             "Outline4=Cache,4,+0,1500,2500,0\r\n";

class AutoLinear : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        if (HasFatalFailure()) return;
        ini_ = copy_.Path("linear.ini");
        std::ofstream(ini_, std::ios::binary) << kOutlineTypes;
        s->SetConfig(ini_.c_str(), nullptr, nullptr);
        s->wallThickness = 200;
        s->wallHeight = 2500;
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        platform::ui::ClearEvents();
        DemoFinishesScene::TearDown();
    }

    // A catalogued article of the demo catalogue inserted whole; its rank.
    int Put(const char* reference, int32_t x, int32_t y, int32_t z = 0) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1) << reference;
        o.pos = POINT3D{x, y, z, 0};
        o.host = o.parent = -1;
        return orvex::InsertObjectWithConstituents(s, &o, -1, 0);
    }
    // A unit of the demo catalogue whose plan entry also traces its footprint for the
    // contours of every outline type (without the views, which draw the catalogue's contour
    // lines into the entries, this scene's entries hold none); its rank.
    int Unit(const char* reference, int32_t x, int32_t y, int32_t z = 0) {
        const int r = Put(reference, x, y, z);
        if (r < 0) return r;
        EXPECT_EQ(realentries::AddContourLines(
                      s->store2D, r,
                      realentries::FootprintContours(s->UseObject(r), {0, 1, 2, 3})),
                  1)
            << reference;
        return r;
    }
    bool Deleted(int rank) const { return (s->UseObject(rank)->state & kObjDeleted) != 0; }
    std::string Reference(int rank) const {
        const OBJECT* o = s->UseObject(rank);
        return std::string(o->reference, strnlen(o->reference, sizeof o->reference));
    }
    int Live(const char* reference) const {
        int n = 0;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (!Deleted(r) && Reference(r) == reference) ++n;
        return n;
    }
    bool NoWorkMark() const {
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (s->UseObject(r)->state & kObjTempMark) return false;
        return true;
    }
    bool StoreIsBlank() const { return s->NbPath() == 1 && s->PathNbPoint(0) == 0; }
    void AddScenePath(const std::vector<POINT3D>& points) {
        ASSERT_EQ(s->AddPath(nullptr, points.data(), int(points.size())), 1);
    }

    // The path store, point by point (x, y, z, flags).
    std::vector<std::vector<std::array<int32_t, 4>>> Store() const {
        std::vector<std::vector<std::array<int32_t, 4>>> out;
        for (int p = 0; p < s->NbPath(); ++p) {
            int32_t n = 0;
            const POINT3D* pts = s->UsePath(p, &n);
            out.emplace_back();
            for (int i = 0; pts && i < n; ++i)
                out.back().push_back({+pts[i].x, +pts[i].y, +pts[i].z, +pts[i].flags});
        }
        return out;
    }

    std::string ini_;
};

// ---- linear articles ----

// The units are traced for the contour (see Unit), so that it runs round the base units.
TEST_F(AutoLinear, PlacingAPlinthReplacesThePlinthsOfItsTypeAlongTheFreshContour) {
    ASSERT_GE(Unit("MB1P060", 0, 0), 0);
    ASSERT_GE(Unit("MB1P060", 600, 0), 0);
    const int oldA = Put("PLI240", 5000, 5000);
    const int oldB = Put("PLI240", 8000, 5000);
    const int cornice = Put("CORN240", 0, 0, 2200);
    ASSERT_GE(cornice, 0);
    AddScenePath({{0, 3000, 0, 0}, {500, 3000, 0, 0}});
    const int before = s->GetObjectNb();

    const int placed = orvex::PlaceLinearObject(s, "DEMO", "PLI240", nullptr, 0, 0);
    EXPECT_EQ(placed, s->GetObjectNb() - before) << "the count placed";
    ASSERT_GT(placed, 0);
    EXPECT_TRUE(Deleted(oldA));
    EXPECT_TRUE(Deleted(oldB));
    EXPECT_FALSE(Deleted(cornice)) << "another outline type stays";
    // Deleted, not removed: the old ones are still in the list for undo.
    EXPECT_EQ(Reference(oldA), "PLI240");
    EXPECT_EQ(+s->UseObject(oldA)->pos.x, 5000);
    // The new ones follow the outline of the two units, not the user's path nor the old ones.
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (int r = before; r < s->GetObjectNb(); ++r) {
        EXPECT_EQ(Reference(r), "PLI240") << "new pieces are the article";
        EXPECT_FALSE(Deleted(r));
        int32_t n = 0;
        const auto* pts = static_cast<const POINT3D*>(s->UseObjectExtraData(r, 0, &n));
        for (int i = 0; pts && i < n; ++i) {
            minX = std::min(minX, +pts[i].x);
            maxX = std::max(maxX, +pts[i].x);
            minY = std::min(minY, +pts[i].y);
            maxY = std::max(maxY, +pts[i].y);
        }
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(maxX, 1200);
    EXPECT_EQ(minY, 0);
    EXPECT_EQ(maxY, 580);
    EXPECT_TRUE(NoWorkMark());
    EXPECT_TRUE(StoreIsBlank()) << "placing empties the path store";
}

TEST_F(AutoLinear, SelectionOnlyLaysAlongTheSelectedUnitsAndRemovesTheSelectedPlinths) {
    const int unit = Unit("MB1P060", 0, 0);
    ASSERT_GE(Unit("MB1P060", 2000, 0), 0);
    const int selected = Put("PLI240", 5000, 5000);
    const int other = Put("PLI240", 8000, 5000);
    s->UseObject(unit)->state |= kObjSelected;
    s->UseObject(selected)->state |= kObjSelected;
    const int before = s->GetObjectNb();
    const int placed =
        orvex::PlaceLinearObject(s, "DEMO", "PLI240", nullptr, 0, orvex::kLinearSelectionOnly);
    ASSERT_GT(placed, 0);
    EXPECT_TRUE(Deleted(selected));
    EXPECT_FALSE(Deleted(other));
    for (int r = before; r < s->GetObjectNb(); ++r) {
        int32_t n = 0;
        const auto* pts = static_cast<const POINT3D*>(s->UseObjectExtraData(r, 0, &n));
        for (int i = 0; pts && i < n; ++i)
            EXPECT_LE(+pts[i].x, 600) << "round the selected unit only";
    }
}

// The outline type's flags and altitude range go to the contour: the cornice's type takes the
// tops from 1500 to 2500, so only the hung unit has one.
TEST_F(AutoLinear, TheTypesAltitudeRangeChoosesTheUnits) {
    ASSERT_GE(Unit("MB1P060", 0, 0), 0);
    const int hung = Unit("MB1P060", 3000, 0, 1600);
    ASSERT_GE(hung, 0);
    int32_t top = 0, bottom = 0;
    s->GetObjectTopBottom(hung, &top, &bottom);
    ASSERT_GE(top, 1500);
    ASSERT_LE(top, 2500);
    const int before = s->GetObjectNb();
    ASSERT_GT(orvex::PlaceLinearObject(s, "DEMO", "CORN240", nullptr, 0, 0), 0);
    for (int r = before; r < s->GetObjectNb(); ++r) {
        EXPECT_EQ(Reference(r), "CORN240");
        int32_t n = 0;
        const auto* pts = static_cast<const POINT3D*>(s->UseObjectExtraData(r, 0, &n));
        for (int i = 0; pts && i < n; ++i)
            EXPECT_GE(+pts[i].x, 3000) << "round the hung unit only";
    }
}

TEST_F(AutoLinear, RemoveOnlyFlagRemovesAndPlacesNothing) {
    ASSERT_GE(Unit("MB1P060", 0, 0), 0); // a contour there would be
    const int old = Put("PLI240", 5000, 5000);
    AddScenePath({{0, 0, 0, 0}, {500, 0, 0, 0}});
    const int before = s->GetObjectNb();
    EXPECT_EQ(orvex::PlaceLinearObject(s, "DEMO", "PLI240", nullptr, 0, orvex::kLinearRemoveOnly),
              0);
    EXPECT_EQ(s->GetObjectNb(), before) << "nothing placed";
    EXPECT_TRUE(Deleted(old));
    EXPECT_TRUE(NoWorkMark());
    EXPECT_TRUE(StoreIsBlank()) << "the paths go in both modes";
}

TEST_F(AutoLinear, SelectionOnlyRemovesTheSelectedPlinths) {
    const int selected = Put("PLI240", 0, 0);
    const int other = Put("PLI240", 3000, 0);
    s->UseObject(selected)->state |= kObjSelected;
    EXPECT_EQ(orvex::PlaceLinearObject(s, "DEMO", "PLI240", nullptr, 0,
                                       orvex::kLinearRemoveOnly | orvex::kLinearSelectionOnly),
              0);
    EXPECT_TRUE(Deleted(selected));
    EXPECT_FALSE(Deleted(other));
}

TEST_F(AutoLinear, EmptyReferenceRemovesEveryTypeButTypeOneAndOnlyWithTheRemoveFlag) {
    const int plinth = Put("PLI240", 0, 0);
    const int cornice = Put("CORN240", 0, 0, 2200);
    const int pelmet = Put("CACHEL240", 0, 0, 1500);
    const int worktop = Put("PT120", 0, 0, 820);
    AddScenePath({{0, 0, 0, 0}, {500, 0, 0, 0}});
    const auto store = Store();

    // Without the flag an empty reference does nothing at all.
    EXPECT_EQ(orvex::PlaceLinearObject(s, "DEMO", "", nullptr, 0, 0), 0);
    EXPECT_FALSE(Deleted(plinth));
    EXPECT_FALSE(Deleted(pelmet));
    EXPECT_EQ(Store(), store) << "the paths stay";

    EXPECT_EQ(orvex::PlaceLinearObject(s, "DEMO", nullptr, nullptr, 0, orvex::kLinearRemoveOnly),
              0);
    EXPECT_TRUE(Deleted(plinth));
    EXPECT_TRUE(Deleted(cornice));
    EXPECT_TRUE(Deleted(pelmet));
    EXPECT_FALSE(Deleted(worktop)) << "outline type 1, the worktops', is kept";
    EXPECT_TRUE(NoWorkMark());
}

TEST_F(AutoLinear, NothingIsRemovedWhenTheReferenceCannotBePlaced) {
    const int plinth = Put("PLI240", 0, 0);
    const int edge = Put("CHANT240", 0, 0, 900);
    AddScenePath({{0, 0, 0, 0}, {500, 0, 0, 0}});
    const auto store = Store();
    const int before = s->GetObjectNb();
    struct Case {
        const char* catalog;
        const char* reference;
        const char* why;
    };
    const Case cases[] = {
        {"DEMO", "NOPE999", "a reference not in the catalogue"},
        {"NOSUCHCAT", "PLI240", "a catalogue that is not there"},
        {nullptr, "PLI240", "no catalogue name"},
        {"DEMO", "CAISSON", "a block without outline type"},
        {"DEMO", "CHANT240", "an outline type the INI file does not list"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::PlaceLinearObject(s, c.catalog, c.reference, nullptr, 0, 0), 0) << c.why;
        EXPECT_EQ(s->GetObjectNb(), before) << c.why;
        EXPECT_FALSE(Deleted(plinth)) << c.why;
        EXPECT_FALSE(Deleted(edge)) << c.why;
        EXPECT_EQ(Store(), store) << c.why;
    }
}

TEST_F(AutoLinear, WithoutOutlineTypesNothingIsPlacedOrRemoved) {
    const int plinth = Put("PLI240", 0, 0);
    s->SetConfig(nullptr, nullptr, nullptr);
    EXPECT_EQ(orvex::PlaceLinearObject(s, "DEMO", "PLI240", nullptr, 0, 0), 0);
    EXPECT_EQ(orvex::PlaceLinearObject(s, "DEMO", "", nullptr, 0, orvex::kLinearRemoveOnly), 0);
    EXPECT_FALSE(Deleted(plinth));
}

TEST_F(AutoLinear, TheGivenValuesSetTheFinishLinesInOrder) {
    // A plinth of the test category with a block finish line of two colours.
    const int red = BlockChoice("RED"), green = BlockChoice("GREEN");
    const int colour = BlockType({int16_t(red), int16_t(green)});
    const int block = Block(0, "", colour, 0, red);
    Element(block, "LINFIN240", 0, 2400, 16, 100);
    VLIST* calls = c_->UseVList(kCatListComponents);
    while (calls->clusters.count < c_->UseList(kCatListBlocks)->count)
        ASSERT_EQ(calls->AddCluster(nullptr, 0), 1);
    UseBlock(block)->kind = OBJTYPE_LINEAR;
    UseBlock(block)->linearType = 0;
    ASSERT_GE(Unit("MB1P060", 0, 0), 0);

    struct Case {
        std::vector<int16_t> values;
        int chosen;
    };
    const Case cases[] = {{{1}, green}, {{0}, red}, {{1, 0}, green}}; // no second line
    for (const Case& c : cases) {
        const int before = s->GetObjectNb();
        const int placed = orvex::PlaceLinearObject(s, "DEMO", "LINFIN240", c.values.data(),
                                                    int(c.values.size()), 0);
        ASSERT_GT(placed, 0);
        for (int r = before; r < s->GetObjectNb(); ++r) {
            EXPECT_EQ(Reference(r), "LINFIN240");
            EXPECT_EQ(+s->UseObject(r)->blockChoices[0], c.chosen) << c.values.size();
        }
        for (int r = 0; r < before; ++r)
            if (Reference(r) == "LINFIN240") {
                EXPECT_TRUE(Deleted(r)) << "the earlier ones went";
            }
    }
}

TEST_F(AutoLinear, TheContourIsBuiltIntoAnEmptiedStore) {
    // Paths of the user's: the article must not be laid along them.
    AddScenePath({{0, 0, 0, 0}, {2000, 0, 0, 0}});
    AddScenePath({{0, 1000, 0, 0}, {2000, 1000, 0, 0}});
    OBJECT plinth;
    std::memset(&plinth, 0, sizeof plinth);
    ASSERT_EQ(plinth.InitFromReference("DEMO", "PLI240", 0, 0), 1);
    const int before = s->GetObjectNb();
    EXPECT_EQ(orvex::PutCatalogObjectOnContour(s, &plinth, 0, 4, 0, 300, 0), 0)
        << "no object gives a contour here";
    EXPECT_EQ(s->GetObjectNb(), before);
    EXPECT_TRUE(StoreIsBlank());
    EXPECT_EQ(orvex::PutCatalogObjectOnContour(s, nullptr, 0, 4, 0, 300, 0), 0);
}

// ---- tile layers ----

// A tile article of the test category: 200 x 200, 8 thick.
class TileLayers : public AutoLinear {
  protected:
    void SetUp() override {
        AutoLinear::SetUp();
        if (HasFatalFailure()) return;
        tile_ = Block(0);
        Element(tile_, "CARREAU20", 0, 200, 200, 8);
        flat_ = Block(0);
        Element(flat_, "CARREAU0", 0, 0, 0, 8);
        VLIST* calls = c_->UseVList(kCatListComponents);
        while (calls->clusters.count < c_->UseList(kCatListBlocks)->count)
            ASSERT_EQ(calls->AddCluster(nullptr, 0), 1);
        // The tiles take the plinth's box drawings, so that they have a 3D entry to be found by.
        OBJECT plinth;
        ASSERT_EQ(plinth.InitFromReference("DEMO", "PLI240", 0, 0), 1);
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(&plinth, &file, 0);
        BLOCK box;
        ASSERT_TRUE(c && OBJECT_ReadBlock(c, &plinth, &box, file));
        for (int b : {tile_, flat_}) {
            UseBlock(b)->kind = OBJTYPE_TILE;
            UseBlock(b)->drawing2D = box.drawing2D;
            UseBlock(b)->drawing3D = box.drawing3D;
        }
        ASSERT_EQ(s->UseMember(kMemberTileLayers)->itemSize, 512);
    }
    void AddLayer(const char* catalog, const char* reference, int32_t bottom, int32_t top,
                  int32_t mode, int16_t width = 0, int16_t height = 0, int32_t atTop = 0) {
        uint8_t rec[512] = {};
        std::strncpy(reinterpret_cast<char*>(rec), catalog, 64);
        std::strncpy(reinterpret_cast<char*>(rec) + 64, reference, 32);
        finishtest::Put32(rec, 96, bottom);
        finishtest::Put32(rec, 100, top);
        finishtest::Put32(rec, 104, atTop);
        finishtest::Put32(rec, 108, mode);
        finishtest::Put16(rec, 116, width);
        finishtest::Put16(rec, 118, height);
        rec[200] = 0x5A; // carried, never read
        ASSERT_EQ(s->UseMember(kMemberTileLayers)->AddItem(rec), 1);
    }
    // The live tiles, by rank.
    std::vector<int> Tiles() const {
        std::vector<int> out;
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (s->UseObject(r)->kind == OBJTYPE_TILE && !Deleted(r)) out.push_back(r);
        return out;
    }
    int tile_ = -1, flat_ = -1;
};

// Two walls meeting at (1100, 200), their reference lines on the room side: the path along
// them runs 1100 along the first and 900 along the second; each wall's face edge starts at
// the corner end nearer the path's start, so the laying runs from (0, 200) round the corner.
class CornerTiles : public TileLayers {
  protected:
    void Room(int32_t first = 1100, int32_t second = 900) {
        first_ = testsupport::PutWall(s, {first, 200, 0, 0}, {0, 200, 0, 0});
        second_ = testsupport::PutWall(s, {first, 200 + second, 0, 0}, {first, 200, 0, 0});
        ASSERT_GE(second_, 0);
        AddScenePath({{0, 200, 0, 0}, {first, 200, 0, 0}, {first, 200 + second, 0, 0}});
        SquareEnds();
        ends_[0] = {first, 200};
        ends_[1] = {first, 200 + second};
    }
    // The walls' ends made square and their entries built again: the cut of their corner
    // mitres each wall's 3D faces, its room face ending a thickness short of the corner, and
    // these cases are about the tiles along whole faces.
    void SquareEnds() {
        for (int w : {first_, second_}) {
            s->UseObject(w)->cutAngle[0] = s->UseObject(w)->cutAngle[1] = 0;
            ASSERT_EQ(orvex::RebuildObjectEntries(s, w, 0), 1);
        }
    }
    // The tiles laid by the last call.
    std::vector<const OBJECT*> Laid(int before) const {
        std::vector<const OBJECT*> out;
        for (int r = before; r < s->GetObjectNb(); ++r)
            if (s->UseObject(r)->kind == OBJTYPE_TILE) out.push_back(s->UseObject(r));
        return out;
    }
    // Where the tiles laid on a wall (0 first, 1 second) stand along it, from the path's start
    // on the first wall and from the corner on the second; a wall's tiles are those laid over
    // a band that starts at the far end of its segment.
    std::vector<int32_t> Along(int before, int wall) const {
        std::vector<int32_t> out;
        for (int r = before; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            int32_t n = 0;
            const auto* band = static_cast<const POINT3D*>(s->UseObjectExtraData(r, 0, &n));
            if (o->kind != OBJTYPE_TILE || !band || n <= 0) continue;
            if (band[0].x != ends_[wall].x || band[0].y != ends_[wall].y) continue;
            out.push_back(wall == 0 ? o->pos.x : o->pos.y - 200);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every place is on the pattern that starts at `start` with tiles of `extent`.
    static bool OnPattern(const std::vector<int32_t>& along, int32_t start, int32_t extent) {
        if (along.empty()) return false;
        for (int32_t v : along)
            if (((v - start) % extent + extent) % extent != 0) return false;
        return true;
    }
    void FreshScene() {
        FreeTestScene(s);
        s = NewTestScene();
        s->SetConfig(ini_.c_str(), nullptr, nullptr);
        s->wallThickness = 200;
        s->wallHeight = 2500;
    }
    int first_ = -1, second_ = -1;
    POINT2D ends_[2] = {};
};

TEST_F(CornerTiles, ThePatternRunsOnRoundTheCorner) {
    Room();
    AddLayer("DEMO", "CARREAU20", 0, 600, 0);
    const auto store = Store();
    const int before = s->GetObjectNb();
    const int grew = orvex::AutoPutTileLayers(s);
    EXPECT_EQ(grew, s->GetObjectNb() - before);
    EXPECT_GT(grew, 0);
    // The first wall from its start, the second 200 - (1100 mod 200) = 100 past the corner.
    const auto first = Along(before, 0), second = Along(before, 1);
    EXPECT_TRUE(OnPattern(first, 0, 200)) << ::testing::PrintToString(first);
    EXPECT_TRUE(OnPattern(second, 100, 200)) << ::testing::PrintToString(second);
    EXPECT_EQ(first.size() + second.size(), Laid(before).size()) << "every tile on a wall";
    for (const OBJECT* t : Laid(before)) {
        EXPECT_EQ(+t->size.x, 200);
        EXPECT_EQ(+t->size.y, 200);
        EXPECT_DOUBLE_EQ(+t->angle, 0.0) << "square tiles are not turned in plain mode";
        EXPECT_GE(+t->pos.z, 0);
        EXPECT_LT(+t->pos.z, 600);
        EXPECT_EQ(+t->pos.z % 200, 0) << "rows from the band's bottom";
    }
    EXPECT_EQ(Store(), store) << "the path store is put back";
}

TEST_F(CornerTiles, TheBandCoversTheWallFaceBetweenBottomAndTop) {
    Room();
    AddLayer("DEMO", "CARREAU20", 300, 900, 0, 0, 0, /*atTop=*/1);
    const int before = s->GetObjectNb();
    orvex::AutoPutTileLayers(s);
    const auto laid = Laid(before);
    ASSERT_FALSE(laid.empty());
    for (const OBJECT* t : laid) {
        EXPECT_GE(+t->pos.z, 300);
        EXPECT_LT(+t->pos.z, 900);
        EXPECT_EQ((900 - +t->pos.z) % 200, 0) << "rows from the top altitude, as the record asks";
    }
    // The band handed to the placing: B and A of the segment at the bottom and the top.
    int32_t n = 0;
    const auto* band = static_cast<const POINT3D*>(s->UseObjectExtraData(before, 0, &n));
    ASSERT_NE(band, nullptr);
    std::vector<std::array<int32_t, 3>> got;
    for (int i = 0; i < n; ++i)
        got.push_back({+band[i].x, +band[i].y, +band[i].z});
    // The closed ring of the face's corners, from whichever corner the cut by the faces
    // starts it at.
    std::vector<std::array<int32_t, 3>> want = {
        {1100, 200, 300}, {1100, 200, 900}, {0, 200, 900}, {0, 200, 300}};
    ASSERT_EQ(got.size(), want.size() + 1);
    EXPECT_EQ(got.front(), got.back());
    got.pop_back();
    const auto at = std::find(got.begin(), got.end(), want.front());
    ASSERT_NE(at, got.end());
    std::rotate(got.begin(), at, got.end());
    EXPECT_EQ(got, want);
}

TEST_F(CornerTiles, TheBandIsCutToTheHostFaceRoundTheOpenings) {
    Room();
    OBJECT door;
    door.InitAsKind(OBJTYPE_DOOR, 0);
    door.size = POINT3D{400, 50, 2000, 0};
    door.pos = POINT3D{400, 75, 0, 0};
    door.host = door.parent = -1;
    door.setDistanceStart = door.setDistanceEnd = -1;
    const int d = orvex::InsertObjectWithConstituents(s, &door, -1, 0);
    ASSERT_GE(d, 0);
    SquareEnds(); // the door's insertion joined the walls again
    auto faces = [&](int r, int32_t x0, int32_t x1, int32_t h) {
        for (int32_t y : {200, 0}) {
            const POINT3D f[5] = {
                {x0, y, 0, 0}, {x1, y, 0, 0}, {x1, y, h, 0}, {x0, y, h, 0}, {x0, y, 0, 0}};
            AddTestPart(s, r, 0, 0, 1, 1, f, 5);
        }
    };
    faces(first_, 0, 1100, 2500);
    faces(d, 400, 800, 2000);
    AddLayer("DEMO", "CARREAU20", 0, 600, 0);
    AddLayer("DEMO", "CARREAU20", 2200, 3000, 0); // above the wall's top
    const int before = s->GetObjectNb();
    orvex::AutoPutTileLayers(s);
    // The pieces laid on the first wall, as plan x range and height range.
    std::vector<std::array<int32_t, 4>> pieces;
    for (int r = before; r < s->GetObjectNb(); ++r) {
        int32_t n = 0;
        const auto* pts = static_cast<const POINT3D*>(s->UseObjectExtraData(r, 0, &n));
        ASSERT_GT(n, 0);
        std::array<int32_t, 4> box{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
        bool onFirst = true;
        for (int i = 0; i < n; ++i) {
            onFirst = onFirst && pts[i].y == 200;
            box = {std::min(box[0], +pts[i].x), std::max(box[1], +pts[i].x),
                   std::min(box[2], +pts[i].z), std::max(box[3], +pts[i].z)};
        }
        if (onFirst) pieces.push_back(box);
    }
    std::sort(pieces.begin(), pieces.end());
    pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end()); // one per tile
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
        return a[2] != b[2] ? a[2] < b[2] : a[0] < b[0];
    });
    const std::vector<std::array<int32_t, 4>> want = {
        {0, 400, 0, 600}, {800, 1100, 0, 600}, {0, 1100, 2200, 2500}};
    EXPECT_EQ(pieces, want) << "either side of the door, and no higher than the wall";
}

TEST_F(CornerTiles, AnEmptyCatalogueNameSkipsTheLayer) {
    Room();
    AddLayer("", "CARREAU20", 0, 600, 0);
    AddLayer("DEMO", "CARREAU20", 600, 1200, 0);
    const int before = s->GetObjectNb();
    orvex::AutoPutTileLayers(s);
    const auto laid = Laid(before);
    ASSERT_FALSE(laid.empty());
    for (const OBJECT* t : laid)
        EXPECT_GE(+t->pos.z, 600) << "only the second layer is laid";
    EXPECT_TRUE(OnPattern(Along(before, 1), 100, 200)) << "its own pattern runs on";
}

// The next wall's start offset in 32 bits: long walls, whole numbers of tiles and the layer's
// tile width.
TEST_F(CornerTiles, TheOffsetOnTheNextWall) {
    struct Case {
        const char* what;
        int32_t first;
        int16_t layerWidth;
        int32_t extent, offset;
    };
    const Case cases[] = {
        {"1100 mod 200 leaves 100", 1100, 0, 200, 100},
        {"a whole number of tiles starts at 0, not at 200", 1000, 0, 200, 0},
        {"a long wall: 40000 mod 300 is 100 (16 bits would wrap)", 40000, 300, 300, 200},
        {"the layer's width above 8 mm plus 2 is used", 1100, 12, 12, 12 - 1100 % 12},
        {"a width of 8 mm plus 2 is not", 1100, 10, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshScene();
        Room(c.first, 900);
        AddLayer("DEMO", "CARREAU20", 0, 100, 0, c.layerWidth, c.layerWidth); // one row
        const int before = s->GetObjectNb();
        orvex::AutoPutTileLayers(s);
        const auto first = Along(before, 0), second = Along(before, 1);
        EXPECT_TRUE(OnPattern(first, 0, c.extent)) << ::testing::PrintToString(first);
        EXPECT_TRUE(OnPattern(second, c.offset, c.extent)) << ::testing::PrintToString(second);
    }
}

TEST_F(CornerTiles, AnEmptyTileNeitherDividesByZeroNorLaysAnything) {
    Room();
    AddLayer("DEMO", "CARREAU0", 0, 600, 0);
    const auto store = Store();
    const int before = s->GetObjectNb();
    EXPECT_EQ(orvex::AutoPutTileLayers(s), 0) << "a tile of no size fills no cell";
    EXPECT_EQ(s->GetObjectNb(), before);
    EXPECT_EQ(Store(), store);
}

TEST_F(CornerTiles, TheLayingModeTurnsTheTilesAndTheirExtent) {
    struct Case {
        int32_t mode;
        int16_t width, height;
        double angle;
        int32_t extent; // along the wall
    };
    // A first wall of 1000: a 200 extent starts the next wall at 0, a 300 one at 200.
    const Case cases[] = {
        {0, 200, 300, M_PI / 2, 300}, // plain: turned when narrower than high
        {0, 300, 200, 0.0, 300},
        {1, 300, 200, M_PI / 2, 200}, // turned when at least as wide as high
        {1, 200, 300, 0.0, 200},
        {7, 200, 200, M_PI / 4, 0}, // diagonal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.width << "x" << c.height);
        FreshScene();
        Room(1000, 900);
        AddLayer("DEMO", "CARREAU20", 0, 600, c.mode, c.width, c.height);
        const int before = s->GetObjectNb();
        orvex::AutoPutTileLayers(s);
        const auto laid = Laid(before);
        ASSERT_FALSE(laid.empty());
        for (const OBJECT* t : laid) {
            EXPECT_NEAR(+t->angle, +c.angle, 1e-9);
            EXPECT_EQ(+t->size.x, c.width);
            EXPECT_EQ(+t->size.y, c.height);
        }
        if (c.extent == 0) continue;
        const auto second = Along(before, 1);
        EXPECT_TRUE(OnPattern(second, (c.extent - 1000 % c.extent) % c.extent, c.extent))
            << ::testing::PrintToString(second);
    }
}

TEST_F(CornerTiles, TheOldTilesAlongThePathsGoUndoably) {
    Room();
    // Old tiles with their 3D faces: along the first wall, away from the path, and along the
    // second wall but below the altitude the path starts at.
    auto oldTile = [&](const std::vector<POINT3D>& face) {
        const int r = AddTestObject(s, 9000 + s->GetObjectNb());
        EXPECT_GE(r, 0);
        s->UseObject(r)->kind = OBJTYPE_TILE;
        EXPECT_TRUE(s->store2D.NewEntry());
        EXPECT_TRUE(s->store3D.NewEntry3D());
        AddTestPart(s, r, 0, 0, 1, 1, face.data(), int(face.size()));
        return r;
    };
    const int along = oldTile({{0, 200, 0, 0}, {200, 200, 0, 0}, {200, 200, 200, 0}});
    const int away = oldTile({{0, 3000, 0, 0}, {200, 3000, 0, 0}, {200, 3000, 200, 0}});
    const int below = oldTile({{1100, 400, -300, 0}, {1100, 600, -300, 0}, {1100, 600, -100, 0}});
    AddLayer("DEMO", "CARREAU20", 0, 600, 0);
    const int before = s->GetObjectNb();
    const int grew = orvex::AutoPutTileLayers(s);
    EXPECT_EQ(grew, s->GetObjectNb() - before) << "deleted tiles stay in the list";
    EXPECT_TRUE(Deleted(along));
    EXPECT_FALSE(Deleted(away));
    EXPECT_FALSE(Deleted(below)) << "the search runs from the path's altitude up";
    EXPECT_FALSE(Deleted(first_));
    EXPECT_FALSE(Deleted(second_));
    for (int r = before; r < s->GetObjectNb(); ++r)
        EXPECT_FALSE(Deleted(r));
}

TEST_F(TileLayers, ASegmentAgainstNothingIsLaidFromItsOtherEnd) {
    // From its far end at 1100 the columns stand at odd hundreds; from 0 they would not.
    AddScenePath({{0, 5000, 0, 0}, {1100, 5000, 0, 0}});
    AddLayer("DEMO", "CARREAU20", 0, 600, 0);
    const int before = s->GetObjectNb();
    EXPECT_GT(orvex::AutoPutTileLayers(s), 0);
    for (int r = before; r < s->GetObjectNb(); ++r) {
        EXPECT_EQ(+s->UseObject(r)->pos.y, 5000);
        EXPECT_EQ((s->UseObject(r)->pos.x % 200 + 200) % 200, 100) << s->UseObject(r)->pos.x;
        EXPECT_EQ(+s->UseObject(r)->host, -1);
    }
}

TEST_F(TileLayers, APlacingThatAddsNothingStopsTheLayingAndKeepsWhatWasLaid) {
    AddScenePath({{0, 5000, 0, 0}, {1000, 5000, 0, 0}, {1000, 6000, 0, 0}});
    AddScenePath({{0, 8000, 0, 0}, {1000, 8000, 0, 0}});
    AddLayer("DEMO", "CARREAU20", 0, 600, 0);
    AddLayer("DEMO", "NOPE999", 600, 1200, 0);
    const auto store = Store();
    const int before = s->GetObjectNb();
    const int grew = orvex::AutoPutTileLayers(s);
    EXPECT_GT(grew, 0) << "the first layer's tiles on the first segment stay";
    EXPECT_EQ(grew, s->GetObjectNb() - before);
    for (int r = before; r < s->GetObjectNb(); ++r) {
        EXPECT_EQ(+s->UseObject(r)->pos.y, 5000) << "no later segment or path is laid";
        EXPECT_LT(+s->UseObject(r)->pos.z, 600);
    }
    EXPECT_EQ(Store(), store) << "the path store is put back";
}

TEST_F(TileLayers, NoLayersOrNoPathsLayNothing) {
    AddLayer("DEMO", "CARREAU20", 0, 600, 0);
    EXPECT_EQ(orvex::AutoPutTileLayers(s), 0) << "no path";
    s->UseMember(kMemberTileLayers)->Clear();
    AddScenePath({{0, 5000, 0, 0}, {1000, 5000, 0, 0}});
    EXPECT_EQ(orvex::AutoPutTileLayers(s), 0) << "no layer";
}

// ---- host of a segment ----

class SegmentHost : public CornerTiles {
  protected:
    // The segment handed in, the host order and the segment handed back.
    struct Found {
        int result;
        int32_t host;
        POINT2D a, b;
    };
    Found Find(POINT2D a, POINT2D b, int32_t minimum = 0, int32_t maximum = 2500) {
        POINT2D seg[2] = {a, b};
        int32_t host = 12345;
        const int r = orvex::FindTileSegmentHost(s, seg, minimum, maximum, &host);
        return {r, host, seg[0], seg[1]};
    }
};

TEST_F(SegmentHost, TheWallBehindTheSegmentTurnsItToStartAtItsEdgesFirstPoint) {
    Room();
    const Found f = Find({1100, 200}, {0, 200});
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(+f.host, +s->UseObject(first_)->order);
    EXPECT_EQ(+f.a.x, 0) << "turned round";
    EXPECT_EQ(+f.b.x, 1100);
    // Already the right way: unchanged; a shorter piece of the face is hosted too.
    const Found g = Find({1100, 300}, {1100, 1000});
    EXPECT_EQ(g.result, 1);
    EXPECT_EQ(+g.host, +s->UseObject(second_)->order);
    EXPECT_EQ(+g.a.y, 300);
}

TEST_F(SegmentHost, NoHostLeavesTheSegmentAndGivesMinusOne) {
    Room();
    struct Case {
        const char* what;
        POINT2D a, b;
    };
    const Case cases[] = {
        {"away from every wall", {0, 5000}, {1000, 5000}},
        {"more than 10 off the face", {0, 215}, {1000, 215}},
        {"running past the edge's end", {-500, 200}, {1000, 200}},
    };
    for (const Case& c : cases) {
        const Found f = Find(c.a, c.b);
        EXPECT_EQ(f.result, 0) << c.what;
        EXPECT_EQ(+f.host, -1) << c.what;
        EXPECT_EQ(+f.a.x, +c.a.x) << c.what;
        EXPECT_EQ(+f.a.y, +c.a.y) << c.what;
    }
    int32_t host = 7;
    EXPECT_EQ(orvex::FindTileSegmentHost(s, nullptr, 0, 2500, &host), 0);
    EXPECT_EQ(host, -1);
    // Within 10 of the face with the feet inside it is enough.
    EXPECT_EQ(Find({0, 209}, {1000, 191}).result, 1);
}

TEST_F(SegmentHost, TheObjectCoveringMostOfTheHeightWinsTheFirstOnATie) {
    // A low wall on the other side of the same face line, put first.
    s->wallHeight = 800;
    const int low = testsupport::PutWall(s, {0, 200, 0, 0}, {1100, 200, 0, 0});
    s->wallHeight = 2500;
    const int high = testsupport::PutWall(s, {1100, 200, 0, 0}, {0, 200, 0, 0});
    ASSERT_GE(high, 0);
    ASSERT_LT(low, high);
    EXPECT_EQ(Find({0, 200}, {1100, 200}, 0, 2500).host, +s->UseObject(high)->order);
    EXPECT_EQ(Find({0, 200}, {1100, 200}, 0, 600).host, +s->UseObject(low)->order)
        << "both cover 600: the first one";
    EXPECT_EQ(Find({0, 200}, {1100, 200}, 1000, 2000).host, +s->UseObject(high)->order);
    EXPECT_EQ(Find({0, 200}, {1100, 200}, 3000, 4000).result, 0) << "nothing in the range";
}

TEST_F(SegmentHost, DeletedAndInvalidObjectsAreNoHosts) {
    Room();
    struct Case {
        const char* what;
        uint32_t state, flags2;
    };
    const Case cases[] = {{"deleted", kObjDeleted, 0},
                          {"invalid 0x400", 0, 0x400},
                          {"invalid 0x40", 0, 0x40},
                          {"invalid 0x80", 0, 0x80}};
    for (const Case& c : cases) {
        OBJECT* w = s->UseObject(first_);
        const OBJECT kept = *w;
        w->state |= c.state;
        w->flags2 |= c.flags2;
        EXPECT_EQ(Find({0, 200}, {1100, 200}).result, 0) << c.what;
        *s->UseObject(first_) = kept;
    }
    EXPECT_EQ(Find({0, 200}, {1100, 200}).result, 1);
}

TEST_F(SegmentHost, ACatalogued3DObjectHostsTheSegmentAlongItsSide) {
    const int unit = Put("MB1P060", 2000, 3000);
    ASSERT_GE(unit, 0);
    ASSERT_TRUE(s->UseObject(unit)->IsCataloguedAndWith3D());
    int32_t n = 0;
    const POINT2D* p = s->UseObjectPlanPoints(unit, &n);
    ASSERT_NE(p, nullptr);
    ASSERT_GE(n, 3);
    const Found f = Find(p[1], p[0]);
    EXPECT_EQ(f.result, 1);
    EXPECT_EQ(+f.host, +s->UseObject(unit)->order);
}

} // namespace
