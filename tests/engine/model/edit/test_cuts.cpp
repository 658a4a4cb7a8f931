// Cuts of laid pieces: the outline of a piece with its end profiles, the outline cut by the
// choices, the geometry of a laid worktop piece, the joined pieces kept in step, the cut
// alternatives at a corner and the test for a path cut by hand. The pieces are worktops of a
// small category added to the demo catalogue through its editing calls.
#include "../scene/finish_scene_fixture.h"
#include "engine/model/edit/cuts.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/view/object_outline.h"
#include "tests/support/real_entries.h"
#include "engine/geometry/geomath.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

using finishtest::Put16;

namespace {

using geom::kPi;
constexpr uint16_t kWidthAndDepthFree = 0x0004 | 0x0008;
constexpr uint16_t kBlockFinishes = 0x0040;

struct PlanList : LIST {
    PlanList() { Create(16, int(sizeof(POINT2D))); }
    explicit PlanList(const std::vector<POINT2D>& p) : PlanList() {
        AddItems(p.data(), int(p.size()));
    }
    ~PlanList() { Destroy(); }
    PlanList(const PlanList&) = delete;
    PlanList& operator=(const PlanList&) = delete;
    std::vector<POINT2D> Points() const {
        const auto* p = static_cast<const POINT2D*>(UseItems());
        return p ? std::vector<POINT2D>(p, p + count) : std::vector<POINT2D>();
    }
};

std::string Text(const std::vector<POINT2D>& pts) {
    std::string s;
    for (const POINT2D& p : pts)
        s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return s;
}

// A cut choice record as GetObjectStdCuts hands it out, without a catalogue.
BLOCKCHOICE CutRecord(int kind, int end, int value1, int value2 = 0) {
    BLOCKCHOICE b;
    std::memset(&b, 0, sizeof b);
    auto* rec = reinterpret_cast<uint8_t*>(&b);
    rec[41] = 0x10;
    rec[109] = uint8_t(kind);
    rec[110] = uint8_t(end);
    Put16(rec, 111, value1);
    Put16(rec, 115, value2);
    Put16(rec, 78, -1);
    return b;
}

// The same naming a 2D drawing, whose own outline cuts the piece instead.
BLOCKCHOICE WithDrawing(BLOCKCHOICE b, int drawing) {
    Put16(&b, 78, drawing);
    return b;
}

BLOCKCHOICE NoCut() {
    return CutRecord(255, 0, 0);
}

double Area(const std::vector<POINT2D>& p) {
    return std::fabs(POINT2D::Polygon_GetArea(p.data(), int(p.size()), nullptr));
}

bool Has(const std::vector<POINT2D>& pts, POINT2D q) {
    for (const POINT2D& p : pts)
        if (p.x == q.x && p.y == q.y) return true;
    return false;
}

// Worktop pieces of one block: width 100 to 5000, depth 100 to 1000, one line of cut choices
// per end (straight, mitre at any angle, butt, run-through).
class Cuts : public finishtest::DemoFinishesScene {
  protected:
    void SetUp() override {
        DemoFinishesScene::SetUp();
        if (HasFatalFailure()) return;
        for (int e = 0; e < 2; ++e) {
            const std::string n = std::to_string(e);
            straight[e] = CutChoice(("S" + n).c_str(), 1, e, 0);
            mitre[e] = CutChoice(("M" + n).c_str(), 2, e, -1);
            butt[e] = CutChoice(("B" + n).c_str(), 3, e, 0);
            through[e] = CutChoice(("T" + n).c_str(), 4, e, 0);
            line[e] = BlockType(
                {int16_t(straight[e]), int16_t(mitre[e]), int16_t(butt[e]), int16_t(through[e])});
        }
        top = Block(kWidthAndDepthFree | kBlockFinishes, "TOP", line[0]);
        BLOCK* b = UseBlock(top);
        b->kind = OBJTYPE_PLANARTICLE;
        b->subKind = 0;
        b->finishTypes[1] = int16_t(line[1]);
        b->minWidth = 100;
        b->maxWidth = 5000;
        b->minDepth = 100;
        b->maxDepth = 1000;
        b->dimensionCodes[0] = 250; // the run-through reach
        Element(top, "TOP", 0, 2000, 600, 40);
    }
    int CutChoice(const char* code, int kind, int end, int value1, int value2 = 0) {
        const int r = BlockChoice(code);
        auto* rec = static_cast<uint8_t*>(c_->UseList(kCatListBlockChoices)->UseItem(r));
        rec[41] |= 0x10;
        rec[109] = uint8_t(kind);
        rec[110] = uint8_t(end);
        Put16(rec, 111, value1);
        Put16(rec, 115, value2);
        Put16(rec, 78, -1);
        return r;
    }
    // A piece at pos with the angle, front line from (0, depth) to (width, depth) in its frame.
    OBJECT Piece(int32_t width, int32_t depth, POINT3D pos, double angle, bool laid = true) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", cat_, top, 0, 0, 0), 1);
        o.size.x = width;
        o.size.y = depth;
        o.pos = pos;
        o.angle = angle;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        o.drawing2D = -1;
        if (laid) o.state |= kObjAlongPath;
        o.frontCut[0] = POINT2D{0, depth};
        o.frontCut[1] = POINT2D{width, depth};
        o.blockChoices[0] = int16_t(straight[0]);
        o.blockChoices[1] = int16_t(straight[1]);
        return o;
    }
    int Add(const OBJECT& o) { return AppendTestRecord(s, o, 100); }
    // A new scene holding only a piece from x = -1200 (its butt end, reaching two depths past
    // its front line's end) to 2000, y 0 to 600, front on y = 600; its rank.
    int ButtPieceAlone() {
        FreeTestScene(s);
        s = NewTestScene();
        OBJECT a = Piece(2000, 600, {0, 0, 850, 0}, 0);
        a.endCut[0] = 3;
        return Add(a);
    }
    // Two pieces in an L, joined at the inner corner (2000, 600): the first along x with its
    // back on y = 0 and its end 1 at the corner running through it, the second along y with its
    // back on x = 2600 and its end 0 at the corner butting; both ends at a right-angle mitre.
    void MakeCorner(int32_t secondDepth = 600) {
        OBJECT a = Piece(2000, 600, {0, 0, 850, 0}, 0);
        a.endCut[1] = 4;
        a.cutAngle[1] = 5 * kPi / 4;
        first = Add(a);
        OBJECT b = Piece(1500, secondDepth, {2000 + secondDepth, 600, 850, 0}, kPi / 2);
        b.endCut[0] = 3;
        b.cutAngle[0] = 3 * kPi / 4;
        second = Add(b);
        ASSERT_EQ(first, 0);
        ASSERT_EQ(second, 1);
    }
    OBJECT* O(int rank) { return s->UseObject(rank); }
    std::vector<POINT2D> FrontInScene(int rank) {
        POINT2D p[2] = {O(rank)->frontCut[0], O(rank)->frontCut[1]};
        O(rank)->LocalToScenePoints2D(p, 2, p);
        return {p[0], p[1]};
    }

    // A mark put in an object's plan entry, which no build makes: a rebuild takes it away.
    void Mark(int rank) { ASSERT_EQ(realentries::AddEndMark(s, rank), 1); }
    bool Marked(int rank) const { return realentries::HasEndMark(s, rank); }

    int straight[2] = {-1, -1}, mitre[2] = {-1, -1}, butt[2] = {-1, -1}, through[2] = {-1, -1};
    int line[2] = {-1, -1};
    int top = -1, first = -1, second = -1;
};

// ---- the outline of a piece with its end profiles ----

TEST_F(Cuts, APieceWithoutCutChoicesKeepsItsRectangle) {
    OBJECT o = Piece(1000, 600, {0, 0, 0, 0}, 0, false);
    const BLOCKCHOICE none[2] = {NoCut(), NoCut()};
    const std::vector<POINT2D> rectangle = {{0, 0}, {0, 600}, {1000, 600}, {1000, 0}, {0, 0}};
    PlanList out;
    ASSERT_EQ(orvex::GetObjectCutOutline(s, &o, none, &out), 1);
    EXPECT_EQ(Text(out.Points()), Text(rectangle));
    // Cut kinds 0 and 255 are both no cut; the ring is turned and moved with the piece.
    BLOCKCHOICE zero[2] = {CutRecord(0, 0, 0), CutRecord(0, 1, 0)};
    o.pos = POINT3D{500, 200, 0, 0};
    o.angle = kPi / 2;
    PlanList moved;
    ASSERT_EQ(orvex::GetObjectCutOutline(s, &o, zero, &moved), 1);
    EXPECT_EQ(Text(moved.Points()),
              Text({{500, 200}, {-100, 200}, {-100, 1200}, {500, 1200}, {500, 200}}));
    PlanList wrong;
    wrong.Destroy();
    wrong.Create(4, int(sizeof(POINT3D)));
    EXPECT_EQ(orvex::GetObjectCutOutline(s, &o, none, &wrong), 0)
        << "a list of other items is refused";
}

TEST_F(Cuts, AnAngleCutLeansItsEndByTheTangentOfItsAngleTimesTheDepth) {
    struct Case {
        const char* what;
        BLOCKCHOICE cuts[2];
        double angle0;
        bool laid;
        POINT2D front0;
        std::vector<POINT2D> ring;
    };
    // 450 tenths: 45 - 90 = -45 degrees, tan = -1, so the back corner of end 0 moves in by d.
    const Case cases[] = {
        {"450 at end 0",
         {CutRecord(2, 0, 450), NoCut()},
         0,
         false,
         {0, 600},
         {{600, 0}, {0, 600}, {1000, 600}, {1000, 0}, {600, 0}}},
        {"the end's own angle, negated at end 0",
         {CutRecord(2, 0, -1), NoCut()},
         kPi / 4,
         false,
         {0, 600},
         {{600, 0}, {0, 600}, {1000, 600}, {1000, 0}, {600, 0}}},
        {"1350 leans the front instead",
         {CutRecord(2, 0, 1350), NoCut()},
         0,
         false,
         {0, 600},
         {{0, 0}, {600, 600}, {1000, 600}, {1000, 0}, {0, 0}}},
        {"450 at end 1",
         {NoCut(), CutRecord(2, 1, 450)},
         0,
         false,
         {0, 600},
         {{0, 0}, {0, 600}, {1000, 600}, {400, 0}, {0, 0}}},
        {"a laid piece starts its front at the front cut",
         {CutRecord(2, 0, 450), NoCut()},
         0,
         true,
         {100, 600},
         {{700, 0}, {100, 600}, {1000, 600}, {1000, 0}, {700, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Piece(1000, 600, {0, 0, 0, 0}, 0, k.laid);
        o.cutAngle[0] = k.angle0;
        o.frontCut[0] = k.front0;
        PlanList out;
        ASSERT_EQ(orvex::GetObjectCutOutline(s, &o, k.cuts, &out), 1);
        EXPECT_EQ(Text(out.Points()), Text(k.ring));
    }
}

TEST_F(Cuts, ProfilesFollowTheirTable) {
    OBJECT o = Piece(1000, 600, {0, 0, 0, 0}, 0, false);
    o.profileLength = 100; // block offset 103
    o.profileLength2 = 50; // block offset 105
    o.frontCut[0] = {300, 600};
    struct Case {
        const char* what;
        BLOCKCHOICE cut;
        std::vector<POINT2D> end0;
    };
    const Case cases[] = {
        // Notch: q = r = 100, f the front cut length 300.
        {"notch", CutRecord(3, 0, 0), {{0, 0}, {0, 500}, {200, 500}, {300, 600}}},
        {"run-through", CutRecord(4, 0, 0), {{0, 0}, {0, 500}, {100, 600}}},
        // Kind 5 at end 0 is drawn as a notch with q = 50 and r = tan(3pi/8) x 50.
        {"chamfer at end 0", CutRecord(5, 0, 0), {{0, 0}, {0, 550}, {479, 550}, {600, 600}}},
        {"profile of two values", CutRecord(8, 0, 80, 30), {{0, 0}, {0, 570}, {80, 600}}},
        {"a profile as deep as the piece", CutRecord(8, 0, 80, 600), {{0, 0}, {80, 600}}},
        {"a profile drawn by its own drawing is no profile",
         WithDrawing(CutRecord(8, 0, 80, 30), 3),
         {{0, 0}, {0, 600}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const BLOCKCHOICE cuts[2] = {k.cut, NoCut()};
        PlanList out;
        ASSERT_EQ(orvex::GetObjectCutOutline(s, &o, cuts, &out), 1);
        std::vector<POINT2D> ring = k.end0;
        ring.push_back({1000, 600});
        ring.push_back({1000, 0});
        ring.push_back(k.end0.front());
        EXPECT_EQ(Text(out.Points()), Text(ring));
    }
}

TEST_F(Cuts, ACornerPieceRunsAlongItsDiagonalFront) {
    // Sub-kind 2: the front values are the x of front point 0 and the y of front point 1.
    OBJECT o = Piece(900, 900, {0, 0, 0, 0}, 0, false);
    o.subKind = 2;
    o.frontCut[0] = {300, 600};
    o.frontCut[1] = {600, 300};
    const BLOCKCHOICE none[2] = {NoCut(), NoCut()};
    PlanList out;
    ASSERT_EQ(orvex::GetObjectCutOutline(s, &o, none, &out), 1);
    EXPECT_EQ(Text(out.Points()),
              Text({{0, 0}, {0, 900}, {300, 900}, {900, 300}, {900, 0}, {0, 0}}));
}

TEST_F(Cuts, OutlinesAreInSceneUnitsAndSizesInTheObjectsOwn) {
    // A piece measured in millimetres in a scene in centimetres.
    OBJECT o = Piece(1000, 600, {0, 0, 85, 0}, 0);
    o.SetMeasureUnit(0);
    o.displayUnit = 7;
    o.frontCut[0] = {0, 60};
    o.frontCut[1] = {100, 60};
    const BLOCKCHOICE none[2] = {NoCut(), NoCut()};
    PlanList outline;
    ASSERT_EQ(orvex::GetObjectCutOutline(s, &o, none, &outline), 1);
    EXPECT_EQ(Text(outline.Points()), Text({{0, 0}, {0, 60}, {100, 60}, {100, 0}, {0, 0}}));
    PlanList laid;
    POINT2D origin{};
    int32_t size[2] = {0, 0};
    ASSERT_EQ(orvex::ComputeObjectCutGeometry(s, &o, &laid, &origin, size, 600), 1);
    EXPECT_EQ(Text(laid.Points()), Text({{0, 60}, {100, 60}, {100, 0}, {0, 0}}));
    EXPECT_EQ(size[0], 1000);
    EXPECT_EQ(size[1], 600);
}

TEST_F(Cuts, EachEndStartsWithoutCutWhateverTheOtherEndHas) {
    // A notch at end 0 only: end 1 stays square and does not take end 0's profile.
    OBJECT o = Piece(1000, 600, {0, 0, 0, 0}, 0, false);
    o.profileLength = 100;
    o.blockChoices[0] = int16_t(butt[0]);
    o.blockChoices[1] = -1;
    const int rank = Add(o);
    BLOCKCHOICE cuts[2];
    ASSERT_EQ(s->GetObjectStdCuts(rank, cuts, 0), 1);
    PlanList out;
    ASSERT_EQ(orvex::GetObjectCutOutline(s, O(rank), cuts, &out), 1);
    const std::vector<POINT2D> p = out.Points();
    ASSERT_EQ(p.size(), 7u) << Text(p);
    EXPECT_EQ(Text({p[4], p[5]}), Text({{1000, 600}, {1000, 0}}));
}

// ---- the outline cut by the choices ----

TEST_F(Cuts, TheOuterRingIsCutByTheChoicesAndTheHolesStay) {
    const int m450 = CutChoice("M450", 2, 0, 450);
    OBJECT o = Piece(1000, 600, {0, 0, 0, 0}, 0, false);
    o.blockChoices[0] = int16_t(m450);
    o.blockChoices[1] = -1;
    const int rank = Add(o);
    // An outline with a hole: one table returning to the outline's first point after the hole.
    PlanList rings({{0, 0},
                    {1000, 0},
                    {1000, 600},
                    {0, 600},
                    {0, 0},
                    {800, 200},
                    {900, 200},
                    {900, 300},
                    {800, 300},
                    {800, 200},
                    {0, 0}});
    ASSERT_EQ(orvex::ApplyCutsToOutline(s, rank, &rings), 1);
    const std::vector<POINT2D> cut = rings.Points();
    EXPECT_TRUE(Has(cut, {600, 0}) && Has(cut, {0, 600})) << Text(cut);
    EXPECT_FALSE(Has(cut, {0, 0})) << "the corner is cut away: " << Text(cut);
    EXPECT_TRUE(Has(cut, {800, 200}) && Has(cut, {900, 300})) << "the hole stays: " << Text(cut);

    // Without cut choices the rings come back as they were.
    O(rank)->blockChoices[0] = -1;
    PlanList plain({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}});
    ASSERT_EQ(orvex::ApplyCutsToOutline(s, rank, &plain), 1);
    EXPECT_NEAR(Area(plain.Points()), 600000.0, 1.0);
    // Bad input: no object, no list.
    EXPECT_EQ(orvex::ApplyCutsToOutline(s, 99, &plain), 0);
    EXPECT_EQ(orvex::ApplyCutsToOutline(s, rank, nullptr), 0);
}

TEST_F(Cuts, AChoiceNamingADrawingCutsTheOuterRingByThatDrawingsOutline) {
    // A cut choice of no cut kind whose catalogue drawing is the plan of the piece itself: a
    // top view of one polygon, the piece's width by its depth.
    ASSERT_EQ(c_->Add2DDrawing("PIECE"), 1);
    const int piece = c_->Get2DDrawingNb(0, 0) - 1;
    VPOINT2D box[4];
    const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
        box[k].Init();
        box[k].Set(int16_t(corners[k][0]), 1, 0, int16_t(corners[k][1]), 1, 0);
    }
    ASSERT_EQ(
        c_->Build2DPrimitive(0, piece, primkind::kPolygon, 0, 0, -1, nullptr, nullptr, box, 4), 1);
    const int drawn = CutChoice("D7", 0, 0, 0);
    Put16(c_->UseList(kCatListBlockChoices)->UseItem(drawn), 78, piece);
    OBJECT o = Piece(1000, 600, {0, 0, 0, 0}, 0, false);
    o.blockChoices[0] = int16_t(drawn);
    o.blockChoices[1] = -1;
    const int rank = Add(o);
    // A ring reaching beyond the piece on three sides, with a hole inside it.
    const std::vector<POINT2D> ring = {{500, -100}, {1500, -100}, {1500, 300}, {500, 300},
                                       {500, -100}, {800, 100},   {900, 100},  {900, 200},
                                       {800, 200},  {800, 100},   {500, -100}};
    PlanList rings(ring);
    // The choice's own drawing, built as the object's outline: the piece's whole box.
    PlanList own;
    ASSERT_EQ(orvex::GetObjectOutline2D(s, s->UseObject(rank), piece, &own), 1);
    EXPECT_NEAR(Area(own.Points()), 1000.0 * 600.0, 1.0) << Text(own.Points());
    ASSERT_EQ(orvex::ApplyCutsToOutline(s, rank, &rings), 1);
    const std::vector<POINT2D> cut = rings.Points();
    for (POINT2D corner :
         {POINT2D{500, 0}, POINT2D{1000, 0}, POINT2D{1000, 300}, POINT2D{500, 300}})
        EXPECT_TRUE(Has(cut, corner)) << corner.x << ", " << corner.y << ": " << Text(cut);
    EXPECT_FALSE(Has(cut, {1500, -100}) || Has(cut, {500, -100})) << Text(cut);
    EXPECT_TRUE(Has(cut, {800, 100}) && Has(cut, {900, 200})) << "the hole stays: " << Text(cut);
    // The outer ring is the piece's part of the ring: 500 x 300.
    ASSERT_FALSE(cut.empty());
    size_t close = 1;
    while (close < cut.size() && !(cut[close].x == cut[0].x && cut[close].y == cut[0].y))
        ++close;
    const std::vector<POINT2D> outer(cut.begin(), cut.begin() + long(close));
    EXPECT_NEAR(Area(outer), 500.0 * 300.0, 1.0) << Text(outer);

    // Neither a drawing without the cut flag nor a cut choice without a drawing cuts.
    struct Case {
        const char* name;
        uint8_t flags;
        int drawing;
    };
    for (const Case& k : {Case{"no cut flag", 0x00, 7}, Case{"no drawing", 0x10, -1}}) {
        SCOPED_TRACE(k.name);
        auto* rec = static_cast<uint8_t*>(c_->UseList(kCatListBlockChoices)->UseItem(drawn));
        rec[41] = uint8_t((rec[41] & ~0x10) | k.flags);
        Put16(rec, 78, k.drawing);
        PlanList whole({{500, -100}, {1500, -100}, {1500, 300}, {500, 300}});
        ASSERT_EQ(orvex::ApplyCutsToOutline(s, rank, &whole), 1);
        EXPECT_NEAR(Area(whole.Points()), 1000.0 * 400.0, 1.0);
    }
}

TEST_F(Cuts, ADrawingThatCannotBeBuiltFailsTheCutAndKeepsWhatTheOtherCutsMade) {
    // End 0 mitred at 45 degrees by a standard choice, end 1 cut by a drawing that fails.
    const int m450 = CutChoice("M450", 2, 0, 450);
    const int drawn = CutChoice("D7", 0, 1, 0);
    // A drawing number the catalogue does not have.
    Put16(c_->UseList(kCatListBlockChoices)->UseItem(drawn), 78, c_->Get2DDrawingNb(0, 0) + 7);
    OBJECT o = Piece(1000, 600, {0, 0, 0, 0}, 0, false);
    o.blockChoices[0] = int16_t(m450);
    o.blockChoices[1] = int16_t(drawn);
    const int rank = Add(o);
    PlanList rings({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}});
    EXPECT_EQ(orvex::ApplyCutsToOutline(s, rank, &rings), 0);
    const std::vector<POINT2D> cut = rings.Points();
    EXPECT_TRUE(Has(cut, {600, 0}) && Has(cut, {0, 600})) << "the mitre stays: " << Text(cut);
    EXPECT_FALSE(Has(cut, {0, 0})) << Text(cut);
}

// ---- the geometry of a laid piece ----

TEST_F(Cuts, ALaidPieceIsLengthenedAndCutAtItsEnds) {
    struct Case {
        const char* what;
        int32_t width;
        uint8_t kind0, kind1;
        double angle0, angle1;
        int16_t cap;
        std::vector<POINT2D> outline;
        POINT2D origin;
        int32_t length, depth;
    };
    const Case cases[] = {
        {"square ends",
         2000,
         1,
         1,
         0,
         0,
         600,
         {{0, 600}, {2000, 600}, {2000, 0}, {0, 0}},
         {0, 0},
         2000,
         600},
        {"the cap lowers the depth",
         2000,
         0,
         0,
         0,
         0,
         400,
         {{0, 600}, {2000, 600}, {2000, 200}, {0, 200}},
         {0, 200},
         2000,
         400},
        {"outward mitres lengthen the back",
         2000,
         2,
         2,
         3 * kPi / 4,
         5 * kPi / 4,
         600,
         {{0, 600}, {2000, 600}, {2600, 0}, {-600, 0}},
         {-600, 0},
         3200,
         600},
        // No wall stands across a butt end's second depth to cut it back (an L standing free):
        // it reaches one depth, to the other leg's back.
        {"a butt end with no wall beyond reaches one depth, a run-through end the block's reach",
         2000,
         3,
         4,
         0,
         0,
         600,
         {{-600, 600}, {2250, 600}, {2250, 0}, {-600, 0}},
         {-600, 0},
         2850,
         600},
        // Mitred inward, the end lines cross at (400, 200), before the back at y = 0; the
        // diagonals would cross at (400, -600), outside the piece.
        {"a short piece mitred inward ends at the crossing of its end lines",
         800,
         2,
         2,
         kPi / 4,
         3 * kPi / 4,
         600,
         {{0, 600}, {800, 600}, {400, 200}},
         {0, 200},
         800,
         400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Piece(k.width, 600, {0, 0, 850, 0}, 0);
        o.endCut[0] = k.kind0;
        o.endCut[1] = k.kind1;
        o.cutAngle[0] = k.angle0;
        o.cutAngle[1] = k.angle1;
        PlanList out;
        out.AddItem(&k.origin); // emptied first
        POINT2D origin{-1, -1};
        int32_t size[2] = {-1, -1};
        ASSERT_EQ(orvex::ComputeObjectCutGeometry(s, &o, &out, &origin, size, k.cap), 1);
        EXPECT_EQ(Text(out.Points()), Text(k.outline));
        EXPECT_EQ(Text({origin}), Text({k.origin}));
        EXPECT_EQ(size[0], k.length);
        EXPECT_EQ(size[1], k.depth);
    }
}

TEST_F(Cuts, ACornerPieceIsAPentagonOnItsFrontLine) {
    OBJECT o = Piece(800, 600, {0, 0, 850, 0}, 0);
    o.subKind = 2;
    PlanList out;
    // Without a cap the depth is the deepest the block allows, 1000.
    ASSERT_EQ(orvex::ComputeObjectCutGeometry(s, &o, &out, nullptr, nullptr, -1), 1);
    EXPECT_EQ(Text(out.Points()),
              Text({{0, 600}, {800, 600}, {1507, -107}, {400, -1214}, {-707, -107}}));
    out.Clear();
    ASSERT_EQ(orvex::ComputeObjectCutGeometry(s, &o, &out, nullptr, nullptr, 600), 1);
    // With the cap at 600, in the frame from B = (800, 600) toward A = (0, 600): (-424, 424), (400,
    // 1248), (1224, 424), each turned half a turn about B.
    EXPECT_EQ(Text(out.Points()),
              Text({{0, 600}, {800, 600}, {1224, 176}, {400, -648}, {-424, 176}}));
}

// ---- applying the cuts again ----

TEST_F(Cuts, ALaidPieceMovesToItsBoxAndKeepsItsFrontLineInTheScene) {
    // A butt end with nothing beyond it: lengthened by one depth.
    OBJECT a = Piece(2000, 600, {0, 0, 850, 0}, 0);
    a.endCut[0] = 3;
    const int rank = Add(a);
    const std::vector<POINT2D> before = FrontInScene(rank);
    ASSERT_EQ(orvex::ApplyObjectCuts(s, rank, 0), 1);
    const OBJECT* o = O(rank);
    EXPECT_EQ(+o->pos.x, -600);
    EXPECT_EQ(+o->pos.y, 0);
    EXPECT_EQ(+o->pos.z, 850) << "the altitude stays";
    EXPECT_EQ(+o->size.x, 2600);
    EXPECT_EQ(+o->size.y, 600);
    EXPECT_EQ(Text(FrontInScene(rank)), Text(before));
    EXPECT_EQ(Text({o->frontCut[0], o->frontCut[1]}), Text({{600, 600}, {2600, 600}}));
    // Its path is the computed outline.
    int32_t n = 0;
    const POINT3D* path = s->UseObjectPath(rank, &n);
    ASSERT_NE(path, nullptr);
    std::vector<POINT2D> plan(static_cast<size_t>(n));
    POINT3D::Tab_ToPoint2D(path, n, plan.data());
    EXPECT_NEAR(Area(plan), 2600.0 * 600.0, 1.0) << Text(plan);
}

TEST_F(Cuts, APieceNotLaidOnlyTakesItsPathFromItsOutline) {
    const int rank = Add(Piece(1000, 600, {300, 300, 850, 0}, 0, false));
    ASSERT_EQ(orvex::ApplyObjectCuts(s, rank, 1), 1);
    EXPECT_EQ(+O(rank)->pos.x, 300);
    EXPECT_EQ(+O(rank)->size.x, 1000);
    int32_t n = 0;
    ASSERT_NE(s->UseObjectPath(rank, &n), nullptr);
    EXPECT_GE(n, 4);
    EXPECT_EQ(orvex::ApplyObjectCuts(s, 42, 1), 0) << "no such object";
}

// ---- joined pieces ----

TEST_F(Cuts, JoinedPiecesAreFoundByTheirFrontEnds) {
    MakeCorner();
    int32_t n[2] = {7, 7};
    EXPECT_EQ(orvex::FindJoinedWorktops(s, first, n), 1);
    EXPECT_EQ(n[0], -1);
    EXPECT_EQ(n[1], second);
    EXPECT_EQ(orvex::FindJoinedWorktops(s, second, n), 1);
    EXPECT_EQ(n[0], first);
    EXPECT_EQ(n[1], -1);

    // Pieces that do not count: deleted, invalid, without a front line, or 6 away.
    struct Case {
        const char* what;
        uint32_t state, flags2;
        int32_t dx;
        bool noFront;
        int32_t expected; // found at end 1 of the first piece
    };
    const Case cases[] = {
        {"within 5", 0, 0, 5, false, 2},
        {"6 away", 0, 0, 6, false, -1},
        {"deleted", kObjDeleted, 0, 0, false, -1},
        {"invalid", 0, 0x400, 0, false, -1},
        {"without a front line", 0, 0, 0, true, -1},
    };
    O(second)->state |= kObjDeleted;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT b = Piece(1500, 600, {2600 + k.dx, 600, 850, 0}, kPi / 2);
        b.state |= k.state;
        b.flags2 |= k.flags2;
        if (k.noFront) b.frontCut[1] = b.frontCut[0];
        const int r = Add(b);
        ASSERT_EQ(r, 2);
        EXPECT_EQ(orvex::FindJoinedWorktops(s, first, n), k.expected == -1 ? 0 : 1);
        EXPECT_EQ(n[1], k.expected);
        ASSERT_EQ(s->RemoveObject(r), 1);
    }
    // Only worktop pieces have neighbours.
    O(first)->kind = OBJTYPE_PLAN;
    EXPECT_EQ(orvex::FindJoinedWorktops(s, first, n), 0);
    EXPECT_EQ(n[1], -1);
}

TEST_F(Cuts, SwitchingOneEndOfAJointSwitchesTheOther) {
    MakeCorner();
    struct Step {
        int rank;
        unsigned alternative;
        uint8_t firstEnd1, secondEnd0;
    };
    // Mitre on the first gives mitre on the second; butt on the second makes the first run
    // through; butt on the first makes the second run through.
    const Step steps[] = {{0, 4, 2, 2}, {1, 2, 4, 3}, {0, 5, 3, 4}, {1, 1, 2, 2}};
    for (const Step& k : steps) {
        SCOPED_TRACE(std::to_string(k.rank) + " takes " + std::to_string(k.alternative));
        const std::vector<POINT2D> fronts[2] = {FrontInScene(first), FrontInScene(second)};
        ASSERT_EQ(orvex::SetObjectPossibleCuts(s, k.rank, k.alternative), 1);
        EXPECT_EQ(+O(first)->endCut[1], k.firstEnd1);
        EXPECT_EQ(+O(second)->endCut[0], k.secondEnd0);
        // Both were cut again where they stood: the joint is still found.
        EXPECT_EQ(Text(FrontInScene(first)), Text(fronts[0]));
        EXPECT_EQ(Text(FrontInScene(second)), Text(fronts[1]));
        int32_t n[2];
        EXPECT_EQ(orvex::FindJoinedWorktops(s, first, n), 1);
        EXPECT_EQ(n[1], second);
    }
    // The choices followed the ends: the second piece's end-0 line now holds the mitre.
    EXPECT_EQ(+O(second)->blockChoices[0], mitre[0]);
    EXPECT_EQ(+O(first)->blockChoices[1], mitre[1]);
    EXPECT_EQ(orvex::SetObjectPossibleCuts(s, first, 6), 0) << "no alternative 6";
    EXPECT_EQ(+O(first)->endCut[1], 2);
    EXPECT_EQ(orvex::SetObjectPossibleCuts(s, -1, 0), 0);
}

TEST_F(Cuts, AnEndWithoutAJointKindLeavesItsNeighbourAsItIs) {
    // A run of three: the middle piece butts at end 0 and ends square at end 1; the piece at
    // its end 1 keeps its own kind, not the one the end-0 neighbour was given.
    const int left = Add(Piece(1000, 600, {-1000, 0, 850, 0}, 0));
    OBJECT m = Piece(1000, 600, {0, 0, 850, 0}, 0);
    m.endCut[0] = 3;
    m.endCut[1] = 1;
    const int middle = Add(m);
    OBJECT r = Piece(1000, 600, {1000, 0, 850, 0}, 0);
    r.endCut[0] = 9;
    const int right = Add(r);
    ASSERT_EQ(orvex::SyncNeighbourCuts(s, middle), 1);
    EXPECT_EQ(+O(left)->endCut[1], 4);
    EXPECT_EQ(+O(right)->endCut[0], 9);
    EXPECT_EQ(orvex::SyncNeighbourCuts(s, -1), 0);
}

TEST_F(Cuts, ANeighbourThatCannotBeCutAgainFailsTheSyncAndTheOtherEndStillFollows) {
    // Pieces not laid along a path are cut again by an update, which fails for objects
    // that have no entries yet while one before them has none either (the stores out of step).
    const int unbuilt = Add(Piece(1000, 600, {5000, 5000, 850, 0}, 0, false));
    const int left = Add(Piece(1000, 600, {-1000, 0, 850, 0}, 0, false));
    OBJECT m = Piece(1000, 600, {0, 0, 850, 0}, 0, false);
    m.endCut[0] = 3;
    m.endCut[1] = 4;
    const int middle = Add(m);
    const int right = Add(Piece(1000, 600, {1000, 0, 850, 0}, 0, false));
    ASSERT_EQ(unbuilt, 0);
    ASSERT_EQ(+s->store2D.GetEntryNb(), 0);
    EXPECT_EQ(orvex::SyncNeighbourCuts(s, middle), 0);
    EXPECT_EQ(+O(left)->endCut[1], 4);
    EXPECT_EQ(+O(right)->endCut[0], 3);
    EXPECT_EQ(+s->store2D.GetEntryNb(), 0) << "nothing built out of step";
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    ASSERT_EQ(orvex::SyncNeighbourCuts(s, middle), 1);
    O(middle)->endCut[0] = 2;
    EXPECT_EQ(orvex::SyncNeighbourCuts(s, middle), 1);
    EXPECT_EQ(+O(left)->endCut[1], 2);
}

TEST_F(Cuts, StandardChoicesSetTheEndsAndTheJoinedPieceFollows) {
    MakeCorner();
    O(first)->blockChoices[1] = int16_t(mitre[1]);
    orvex::UpdateObjectEndCuts(s, first, 1);
    EXPECT_EQ(+O(first)->endCut[1], 2);
    EXPECT_EQ(+O(second)->endCut[0], 2);
    // Without neighbours the joined piece is left.
    O(first)->blockChoices[1] = int16_t(butt[1]);
    orvex::UpdateObjectEndCuts(s, first, 0);
    EXPECT_EQ(+O(first)->endCut[1], 3);
    EXPECT_EQ(+O(second)->endCut[0], 2);
}

TEST_F(Cuts, AMitredLinearPieceRebuildsItsPathFromItsCuts) {
    OBJECT o = Piece(1000, 100, {0, 0, 0, 0}, 0, false);
    o.kind = OBJTYPE_LINEAR;
    o.subKind = 1;
    o.blockChoices[0] = int16_t(mitre[0]);
    o.blockChoices[1] = int16_t(straight[1]);
    o.cutAngle[0] = 3 * kPi / 4;
    const int rank = Add(o);
    const std::vector<POINT3D> stale = {
        {1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 0, 0}, {5, 5, 0, 0}};
    ASSERT_EQ(s->SetObjectExtraData(rank, 0, stale.data(), int(stale.size())), 1);
    ASSERT_EQ(+s->store2D.GetEntryNb(), 0);
    orvex::UpdateObjectEndCuts(s, rank, 1);
    EXPECT_EQ(+O(rank)->endCut[0], 2);
    EXPECT_EQ(+O(rank)->endCut[1], 1);
    POINT3D expected[5];
    int count = 0;
    O(rank)->BuildPathFromCuts(expected, &count, 0, 0);
    ASSERT_EQ(count, 4);
    int32_t n = 0;
    const POINT3D* path = s->UseObjectPath(rank, &n);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(n, 5) << "rebuilt in place";
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(+path[i].x, +expected[i].x) << i;
        EXPECT_EQ(+path[i].y, +expected[i].y) << i;
    }
    EXPECT_EQ(+path[4].x, 5) << "the points past the four are left";
    EXPECT_EQ(+s->store2D.GetEntryNb(), 1) << "the piece is built";
    EXPECT_EQ(+s->store3D.GetEntry3DNb(), 1);

    // Without cut choices, a resized mitred piece is still rebuilt on its new size.
    O(rank)->blockChoices[0] = O(rank)->blockChoices[1] = -1;
    Mark(rank);
    const POINT3D wider{1500, 100, 40, 0};
    EXPECT_EQ(orvex::SetObjectDim(s, rank, &wider), 1);
    EXPECT_FALSE(Marked(rank)) << "rebuilt";
    // Another kind is left as it is.
    O(rank)->kind = OBJTYPE_STANDARD;
    Mark(rank);
    orvex::UpdateObjectEndCuts(s, rank, 1);
    EXPECT_TRUE(Marked(rank));
}

// ---- walls ----

// A wall record along +y through x, its thickness on the side of smaller x.
OBJECT WallAlongY(int32_t x) {
    OBJECT w;
    w.InitAsKind(OBJTYPE_WALL, 0);
    w.size = {4000, 200, 2500, 0};
    w.pos = {x, -2000, 0, 0};
    w.angle = kPi / 2;
    w.wallHeight = 2500;
    w.mmPerUnit = 1;
    w.host = w.parent = -1;
    w.neighbour[0] = w.neighbour[1] = -1;
    return w;
}

// A wall record along +x through y, its thickness on the side of larger y.
OBJECT WallAlongX(int32_t y) {
    OBJECT w = WallAlongY(0);
    w.pos = {-3000, y, 0, 0};
    w.angle = 0;
    w.size.x = 8000;
    return w;
}

TEST_F(Cuts, ALaidPieceAgainstAWallStopsAtItsFace) {
    struct Case {
        const char* what;
        OBJECT wall;
        POINT2D origin;
        int32_t length, depth;
    };
    // The piece runs to 2000, y 0 to 600, front on y = 600; its butt end reaches x = -1200
    // when a wall stands across its second depth (x -600 to -1200) to cut it back, else -600.
    const Case cases[] = {
        // The wall across the end covers x -600 to -400: the part holding the front's middle
        // stays.
        {"an end wall", WallAlongY(-400), {-400, 0}, 2400, 600},
        // Across the second depth, x -1100 to -900: cut back to it.
        {"an end wall a little beyond the other leg's back",
         WallAlongY(-900),
         {-900, 0},
         2900,
         600},
        // The back wall covers y -100 to 100: the depth stops at 100; it stands behind the
        // piece, not across its end, which reaches one depth.
        {"a back wall", WallAlongX(-100), {-600, 100}, 2600, 500},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int rank = ButtPieceAlone();
        Add(k.wall);
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        const int paths = s->NbPath();
        PlanList out;
        POINT2D origin{};
        int32_t size[2] = {0, 0};
        ASSERT_EQ(orvex::ComputeObjectCutGeometry(s, O(rank), &out, &origin, size, 600), 1);
        EXPECT_EQ(Text({origin}), Text({k.origin})) << Text(out.Points());
        EXPECT_EQ(size[0], k.length);
        EXPECT_EQ(size[1], k.depth);
        EXPECT_EQ(s->NbPath(), paths) << "the path store is put back";
    }
}

// A piece whose butt end reaches past an L's corner, cut back by the walls, keeps off the floor
// its corner unit left: with the unit beside the corner and the other leg's end unit closing
// that pocket, the piece covers the other leg's end unit up to the walls and the unit beside the
// corner, not the floor between them. Anything standing in the corner, a leg that does not
// close it, or a gap narrower than a shortest piece leaves the piece whole.
TEST_F(Cuts, APieceOverAnEmptyCornerLeavesThePocketBehindItBare) {
    // The walls behind the piece (y -200 to 0) and across its butt end (x -800 to -600).
    struct Box {
        int32_t x, y, w, d;
    };
    const Box beside{-150, 0, 1150, 580}, otherLeg{-600, 580, 580, 600};
    struct Case {
        const char* what;
        std::vector<Box> units;
        bool notched;
    } const cases[] = {
        {"the corner unit gone", {beside, otherLeg}, true},
        {"the corner unit there", {beside, otherLeg, {-600, 0, 450, 580}}, false},
        {"no other leg across the corner", {beside}, false},
        {"a gap narrower than a shortest piece", {{-540, 0, 1540, 580}, otherLeg}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int rank = ButtPieceAlone();
        Add(WallAlongX(-200));
        Add(WallAlongY(-600));
        std::vector<int> units;
        for (const Box& b : k.units) {
            OBJECT u = Piece(b.w, b.d, {b.x, b.y, 0, 0}, 0, false);
            u.kind = OBJTYPE_STANDARD;
            u.size.z = 850;
            u.drawing3D = 0;
            units.push_back(Add(u));
        }
        ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
        for (const int u : units)
            ASSERT_EQ(realentries::PutBoxPlanEntry(s, u), 1);
        PlanList out;
        POINT2D origin{};
        int32_t size[2] = {0, 0};
        ASSERT_EQ(orvex::ComputeObjectCutGeometry(s, O(rank), &out, &origin, size, 600), 1);
        const std::vector<POINT2D> got = out.Points();
        // The box stays: the piece is as long and as deep, and sold as the same slab.
        EXPECT_EQ(Text({origin}), Text({{-600, 0}})) << Text(got);
        EXPECT_EQ(size[0], 2600);
        EXPECT_EQ(size[1], 600);
        if (k.notched) {
            EXPECT_NEAR(Area(got), 2600.0 * 600 - 450.0 * 580, 1) << Text(got);
            for (const POINT2D q : {POINT2D{-150, 0}, POINT2D{-150, 580}, POINT2D{-600, 580},
                                    POINT2D{-600, 600}})
                EXPECT_TRUE(Has(got, q)) << Text({q}) << " in " << Text(got);
        } else {
            EXPECT_NEAR(Area(got), 2600.0 * 600, 1) << Text(got);
        }
    }
}

// ---- alternatives at a corner ----

TEST_F(Cuts, TheAlternativesAtACornerFollowTheEndKind) {
    MakeCorner();
    EXPECT_EQ(orvex::GetObjectPossibleCuts(s, -1), -1);
    s->possibleCuts.mask = 0xFF;
    const int lone = Add(Piece(1000, 600, {5000, 5000, 850, 0}, 0));
    EXPECT_EQ(orvex::GetObjectPossibleCuts(s, lone), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0) << "cleared first";
    O(lone)->subKind = 1;
    EXPECT_EQ(orvex::GetObjectPossibleCuts(s, lone), lone) << "not a plain piece";

    // The first runs through at end 1: mitre and butt; the second butts at end 0: run-through
    // and mitre.
    EXPECT_NE(orvex::GetObjectPossibleCuts(s, first), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0x30);
    const POSSIBLECUTS& pc = s->possibleCuts;
    EXPECT_EQ(Text({pc.ends[0], pc.ends[1]}), Text({{0, 600}, {2000, 600}}));
    EXPECT_EQ(Text({pc.handles[3], pc.handles[4], pc.handles[5]}),
              Text({{2000, 0}, {2600, 0}, {2600, 600}}));
    EXPECT_NE(orvex::GetObjectPossibleCuts(s, second), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0x3);
    // Mitred: run-through and butt.
    O(first)->endCut[1] = 2;
    EXPECT_NE(orvex::GetObjectPossibleCuts(s, first), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0x28);
    // Not at a right-angle mitre: nothing offered.
    O(first)->cutAngle[1] = kPi;
    EXPECT_NE(orvex::GetObjectPossibleCuts(s, first), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0);
}

TEST_F(Cuts, NoMitreIsOfferedAgainstADeeperNeighbourOrWithoutAMitreChoice) {
    MakeCorner(700);
    EXPECT_NE(orvex::GetObjectPossibleCuts(s, first), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0x20) << "butt only";
    EXPECT_EQ(+s->possibleCuts.handles[4].x, 2700) << "the handle reaches the neighbour's depth";
    // A block that offers no mitre choice: no mitre either.
    O(second)->size.y = 600;
    O(first)->blockFlags &= uint16_t(~kBlockFinishes);
    EXPECT_NE(orvex::GetObjectPossibleCuts(s, first), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0x20);
    // A piece that could not grow by the neighbour's depth is offered nothing at that end.
    O(first)->blockFlags |= kBlockFinishes;
    O(first)->size.x = 4500;
    EXPECT_NE(orvex::GetObjectPossibleCuts(s, first), 0);
    EXPECT_EQ(+s->possibleCuts.mask, 0);
}

// ---- cut by hand ----

TEST_F(Cuts, APathSmallerThanTheOutlineWasCutByHand) {
    const int rank = Add(Piece(1000, 600, {0, 0, 0, 0}, 0, false));
    const std::vector<POINT3D> whole = {
        {0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 600, 0, 0}, {0, 600, 0, 0}, {0, 0, 0, 0}};
    const std::vector<POINT3D> half = {
        {0, 0, 0, 0}, {500, 0, 0, 0}, {500, 600, 0, 0}, {0, 600, 0, 0}, {0, 0, 0, 0}};
    ASSERT_EQ(s->SetObjectExtraData(rank, 0, whole.data(), int(whole.size())), 1);
    EXPECT_EQ(orvex::IsObjectWithManualCut(s, rank, 10), 0);
    ASSERT_EQ(s->SetObjectExtraData(rank, 0, half.data(), int(half.size())), 1);
    EXPECT_EQ(orvex::IsObjectWithManualCut(s, rank, 10), 1);
    EXPECT_EQ(orvex::IsObjectWithManualCut(s, rank, 300000), 0) << "within the tolerance";
    O(rank)->kind = OBJTYPE_STANDARD;
    EXPECT_EQ(orvex::IsObjectWithManualCut(s, rank, 10), 0) << "only plan articles and worktops";
    EXPECT_EQ(orvex::IsObjectWithManualCut(s, -1, 10), 0);
}

} // namespace
