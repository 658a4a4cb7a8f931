// End cuts from finish choices: matching the block choices that carry cut data to the object's
// ends, setting the ends from the chosen choices, the list of cut choices, and the outline that
// the size and end cuts give.
#include "finish_fixture.h"

#include "engine/geometry/geomath.h"
#include "engine/base/list.h"
#include "engine/base/number.h"

#include <cmath>
#include <numbers>

using namespace finishtest;

namespace {

using geom::kPi;
constexpr uint16_t kBlockFinishes = 0x0040;

double Deg(double d) {
    return d * kPi / 180.0;
}

// A linear article whose block has one block finish type (its first line); the tests fill that
// type with choices carrying cut data.
class Cuts : public DemoFinishes {
  protected:
    void SetUp() override {
        DemoFinishes::SetUp();
        if (HasFatalFailure()) return;
        plain = BlockChoice("PLAIN");
        block = Block(0, "LIN", -1);
        Element(block, "LINEAR", 0, 1200, 600, 40);
    }
    // A block choice with cut data: kind, end selector, the two values; flagged or not.
    int CutChoice(const char* code, int kind, int end, int value1, int value2 = 0,
                  bool flagged = true) {
        const int r = BlockChoice(code);
        auto* rec = static_cast<uint8_t*>(c_->UseList(kCatListBlockChoices)->UseItem(r));
        if (flagged) rec[41] |= 0x10;
        rec[109] = uint8_t(kind);
        rec[110] = uint8_t(end);
        Put16(rec, 111, value1);
        Put16(rec, 115, value2);
        return r;
    }
    // The object with its block's finish types set to `types` (lines in that order).
    OBJECT Linear(const std::vector<int>& types, const std::vector<int>& choices) {
        for (size_t i = 0; i < 8; ++i)
            UseBlock(block)->finishTypes[i] = int16_t(i < types.size() ? types[i] : -1);
        OBJECT o = Object(block, 0);
        o.kind = OBJTYPE_LINEAR;
        o.blockFlags |= kBlockFinishes;
        for (int i = 0; i < kObjectChoiceCount; ++i)
            o.blockChoices[i] = int16_t(size_t(i) < choices.size() ? choices[size_t(i)] : -1);
        return o;
    }

    DecimalPoint point_;
    int plain = -1, block = -1;
};

TEST_F(Cuts, AngleChoicesFitTheEndAngleOrItsOpposite) {
    const int a45 = CutChoice("A45", 2, 1, 450);
    const int a30 = CutChoice("A30", 2, 1, 300);
    const int any = CutChoice("ANY", 2, 1, -1);
    const int type = BlockType({int16_t(plain), int16_t(any), int16_t(a30), int16_t(a45)});
    struct Case {
        double angle;
        int result, choice;
    };
    // 450 tenths at end 1 is -45 degrees; 135 is the same cut from the other side; the
    // comparison allows half a degree either way, across the 0/2pi seam.
    const Case cases[] = {
        {Deg(-45), 1, a45},   {Deg(135), 1, a45},
        {Deg(315.4), 1, a45}, {Deg(-44.6) + 2 * kPi, 1, a45},
        {Deg(-60), 1, a30},   {Deg(10), 1, any},
        {Deg(-46), 1, any},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angle * 180 / kPi);
        OBJECT o = Linear({type}, {plain});
        o.endCut[1] = 2;
        o.cutAngle[1] = k.angle;
        EXPECT_EQ(o.MatchCutChoices(0), k.result);
        EXPECT_EQ(+o.blockChoices[0], k.choice);
    }
    // Without the any-angle choice an angle that fits nothing leaves the line and gives 0.
    const int strict = BlockType({int16_t(plain), int16_t(a30), int16_t(a45)});
    OBJECT o = Linear({strict}, {plain});
    o.endCut[1] = 2;
    o.cutAngle[1] = Deg(10);
    EXPECT_EQ(o.MatchCutChoices(0), 0);
    EXPECT_EQ(+o.blockChoices[0], plain);
    // At end 0 the angle is negated: 450 tenths is +45 degrees there.
    const int front = CutChoice("F45", 2, 0, 450);
    const int frontType = BlockType({int16_t(front)});
    o = Linear({frontType}, {-1});
    o.endCut[0] = 2;
    o.cutAngle[0] = Deg(45);
    EXPECT_EQ(o.MatchCutChoices(0), 1);
    EXPECT_EQ(+o.blockChoices[0], front);
    o.cutAngle[0] = Deg(-45);
    o.blockChoices[0] = -1;
    // -45 degrees and its opposite 135 are not the +45 of end 0.
    EXPECT_EQ(o.MatchCutChoices(0), 0);
    EXPECT_EQ(+o.blockChoices[0], -1);
}

TEST_F(Cuts, WhichEndsALineConcerns) {
    const int a45 = CutChoice("A45", 2, 1, 450);
    const int loose = CutChoice("LOOSE", 2, 2, 450);
    const int unflagged = CutChoice("NOFLAG", 2, 0, 450, 0, false);
    // A type whose cut choices all serve no particular end concerns no end: left alone, 1.
    const int free = BlockType({int16_t(plain), int16_t(loose)});
    OBJECT o = Linear({free}, {plain});
    o.endCut[0] = o.endCut[1] = 2;
    EXPECT_EQ(o.MatchCutChoices(0), 1);
    EXPECT_EQ(+o.blockChoices[0], plain);
    // Choices without the cut flag carry no cut data either.
    const int unmarked = BlockType({int16_t(plain), int16_t(unflagged)});
    o = Linear({unmarked}, {plain});
    EXPECT_EQ(o.MatchCutChoices(0), 1);
    EXPECT_EQ(+o.blockChoices[0], plain);

    // An end without cut concerned by a cut type finds no choice: 0, the line kept; the other
    // lines are still matched.
    const int back = BlockType({int16_t(plain), int16_t(a45)});
    const int f0 = CutChoice("S0", 1, 0, 0);
    const int front = BlockType({int16_t(plain), int16_t(f0)});
    o = Linear({back, front}, {plain, plain});
    o.endCut[0] = 1;
    o.endCut[1] = 0;
    EXPECT_EQ(o.MatchCutChoices(0), 0);
    EXPECT_EQ(+o.blockChoices[0], plain);
    EXPECT_EQ(+o.blockChoices[1], f0);

    // With a wanted kind only the test is made: nothing is set.
    o = Linear({back}, {plain});
    o.endCut[1] = 2;
    o.cutAngle[1] = Deg(-45);
    EXPECT_EQ(o.MatchCutChoices(2), 1);
    EXPECT_EQ(+o.blockChoices[0], plain);
    EXPECT_EQ(o.MatchCutChoices(7), 0);
    EXPECT_EQ(+o.blockChoices[0], plain);

    // No block finishes, no catalogue: 0 and nothing changed.
    o.blockFlags &= uint16_t(~kBlockFinishes);
    EXPECT_EQ(o.MatchCutChoices(0), 0);
    EXPECT_EQ(+o.blockChoices[0], plain);
    o.blockFlags |= kBlockFinishes;
    std::strcpy(o.catalog, "NOSUCHCAT");
    EXPECT_EQ(o.MatchCutChoices(0), 0);
    EXPECT_EQ(+o.blockChoices[0], plain);
}

TEST_F(Cuts, LengthChoicesTakeTheSmallestGapAndTheFirstOnATie) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> values; // value 1, value 2 of each choice
        int best;                                // index of the choice that fits
    };
    const std::vector<Case> cases = {
        {"equal gaps keep the first", {{500, 40}, {700, 40}}, 0},
        {"a strictly smaller gap replaces", {{500, 40}, {610, 40}, {590, 40}}, 1},
        {"value 2 of 0 or less is value 1", {{600, 0}, {600, -5}, {600, 40}}, 2},
        {"a single choice fits whatever its gap", {{9000, 9000}}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<int16_t> offered;
        std::vector<int> ranks;
        for (auto [v1, v2] : k.values) {
            ranks.push_back(CutChoice("L", 7, 0, v1, v2));
            offered.push_back(int16_t(ranks.back()));
        }
        const int type = BlockType(offered);
        OBJECT o = Linear({type}, {ranks[0]});
        o.endCut[0] = 8;
        o.ends[0] = POINT3D{-600, 40, 0, 0};
        EXPECT_EQ(o.MatchCutChoices(0), 1);
        EXPECT_EQ(+o.blockChoices[0], ranks[size_t(k.best)]);
    }
}

TEST_F(Cuts, EndsFromChoicesAndBackAgain) {
    const int a45 = CutChoice("A45", 2, 1, 450);
    const int anyAngle = CutChoice("ANY", 2, 0, -1);
    const int len = CutChoice("L7", 7, 0, 600, 40);
    const int loose = CutChoice("LOOSE", 3, 2, 0);
    const int wide = CutChoice("K9", 9, 1, 0);
    const int t1 = BlockType({int16_t(plain), int16_t(a45)});
    const int t2 = BlockType({int16_t(len), int16_t(anyAngle)});
    const int t3 = BlockType({int16_t(loose), int16_t(wide)});

    OBJECT o = Linear({t1, t2, t3}, {a45, len, loose});
    o.subKind = 2;
    o.cutAngle[0] = 1.0;
    ASSERT_EQ(o.UpdateEndCutsFromChoices(), 1);
    EXPECT_EQ(+o.endCut[1], 2);
    EXPECT_NEAR(double(o.cutAngle[1]), Deg(315), 1e-12);
    EXPECT_EQ(+o.endCut[0], 6); // kind 7 on a piece of sub-kind 2
    EXPECT_EQ(double(o.cutAngle[0]), 1.0);
    EXPECT_EQ(o.UpdateEndCutsFromChoices(), 0); // nothing left to change
    // End cut kind 6 asks for choice kind 7 again.
    OBJECT m = Linear({t1, t2}, {a45, anyAngle});
    m.subKind = 2;
    m.endCut[0] = o.endCut[0];
    m.endCut[1] = o.endCut[1];
    m.cutAngle[1] = o.cutAngle[1];
    m.ends[0] = POINT3D{600, 40, 0, 0};
    EXPECT_EQ(m.MatchCutChoices(0), 1);
    EXPECT_EQ(+m.blockChoices[0], a45);
    EXPECT_EQ(+m.blockChoices[1], len);

    // The same choice on another sub-kind gives end cut kind 8; an any-angle choice sets the
    // kind but keeps the angle; kind 9 and end selector 2 are skipped.
    o = Linear({t1, t2, t3}, {plain, anyAngle, wide});
    o.cutAngle[0] = 1.0;
    EXPECT_EQ(o.UpdateEndCutsFromChoices(), 1);
    EXPECT_EQ(+o.endCut[0], 2);
    EXPECT_EQ(double(o.cutAngle[0]), 1.0);
    EXPECT_EQ(+o.endCut[1], 0);
    o.blockChoices[1] = int16_t(len);
    EXPECT_EQ(o.UpdateEndCutsFromChoices(), 1);
    EXPECT_EQ(+o.endCut[0], 8);

    // The cut choices of the object, in slot order.
    LSSHORT list;
    std::memset(&list, 0, sizeof list);
    list.Create(kLsShortStep, 2);
    o = Linear({t1, t2, t3}, {plain, len, loose, a45});
    list.AddItem(&o.blockChoices[0]);
    ASSERT_EQ(o.GetCutChoices(&list), 1);
    ASSERT_EQ(list.count, 3);
    int16_t got[3];
    list.GetItems(got, 0, 3, 0);
    EXPECT_EQ(got[0], len);
    EXPECT_EQ(got[1], loose);
    EXPECT_EQ(got[2], a45);
    list.Destroy();

    // Without block finishes or catalogue: 0, the ends unchanged.
    o = Linear({t1}, {a45});
    o.blockFlags &= uint16_t(~kBlockFinishes);
    EXPECT_EQ(o.UpdateEndCutsFromChoices(), 0);
    EXPECT_EQ(+o.endCut[1], 0);
    o.blockFlags |= kBlockFinishes;
    std::strcpy(o.catalog, "NOSUCHCAT");
    EXPECT_EQ(o.UpdateEndCutsFromChoices(), 0);
    EXPECT_EQ(+o.endCut[1], 0);
}

struct Pt {
    int x, y, z;
    bool operator==(const Pt&) const = default;
};
std::ostream& operator<<(std::ostream& s, const Pt& p) {
    return s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

std::vector<Pt> Relative(const POINT3D* pts, int n, const POINT3D& origin) {
    std::vector<Pt> out;
    for (int i = 0; i < n; ++i)
        out.push_back({pts[i].x - origin.x, pts[i].y - origin.y, pts[i].z - origin.z});
    return out;
}

TEST_F(Cuts, OutlineFromSizeAndEndCuts) {
    OBJECT o = Linear({}, {});
    o.pos = POINT3D{5000, 7000, 300, 0x0101};
    o.angle = 0;
    const int w = o.ObjectToSceneUnit(o.size.x), d = o.ObjectToSceneUnit(o.size.y);
    ASSERT_GT(w, 0);
    ASSERT_GT(d, 0);
    POINT3D out[5];
    for (POINT3D& p : out)
        p = POINT3D{9, 9, 9, 0x7777};
    int count = -1;

    // A straight linear piece is prolonged by 1000 at both ends.
    EXPECT_EQ(o.BuildPathFromCuts(out, &count, 0, 0), 4);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Relative(out, 4, o.pos),
              (std::vector<Pt>{{-1000, 0, 0}, {0, 0, 0}, {w, 0, 0}, {w + 1000, 0, 0}}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i].flags, 0);
    // Turned a quarter turn in plan, the same line along y.
    o.angle = kPi / 2;
    o.BuildPathFromCuts(out, nullptr, 0, 0);
    EXPECT_EQ(Relative(out, 4, o.pos),
              (std::vector<Pt>{{0, -1000, 0}, {0, 0, 0}, {0, w, 0}, {0, w + 1000, 0}}));
    // A mitre at end 1 of 3pi/4 turns the prolongation a quarter turn.
    o.angle = 0;
    o.endCut[1] = 2;
    o.cutAngle[1] = 3 * kPi / 4;
    o.BuildPathFromCuts(out, nullptr, 0, 0);
    EXPECT_EQ(Relative(out, 4, o.pos)[3], (Pt{w, -1000, 0}));
    // An angle without angle cut kind is not used.
    o.endCut[1] = 3;
    o.BuildPathFromCuts(out, nullptr, 0, 0);
    EXPECT_EQ(Relative(out, 4, o.pos)[3], (Pt{w + 1000, 0, 0}));

    // Other sub-kinds: the two ends of the piece.
    o.subKind = 2;
    EXPECT_EQ(o.BuildPathFromCuts(out, &count, 0, 0), 2);
    EXPECT_EQ(Relative(out, 2, o.pos), (std::vector<Pt>{{0, 0, 0}, {w, 0, 0}}));

    // Any other kind: the footprint, or the front in elevation; a plan article along a
    // path starts one corner over.
    o.kind = OBJTYPE_PLANARTICLE;
    EXPECT_EQ(o.BuildPathFromCuts(out, &count, 0, 0), 5);
    EXPECT_EQ(Relative(out, 5, o.pos),
              (std::vector<Pt>{{0, 0, 0}, {0, d, 0}, {w, d, 0}, {w, 0, 0}, {0, 0, 0}}));
    o.kind = OBJTYPE_PLAN;
    o.BuildPathFromCuts(out, &count, 0, 0);
    EXPECT_EQ(Relative(out, 5, o.pos),
              (std::vector<Pt>{{w, 0, 0}, {0, 0, 0}, {0, d, 0}, {w, d, 0}, {w, 0, 0}}));
    o.kind = OBJTYPE_PLANARTICLE;
    EXPECT_EQ(o.BuildPathFromCuts(out, &count, 1, 0), 5);
    EXPECT_EQ(Relative(out, 5, o.pos),
              (std::vector<Pt>{{0, 0, 0}, {0, 0, d}, {w, 0, d}, {w, 0, 0}, {0, 0, 0}}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(out[i].flags, 0);
    // No room given: nothing written, count 0.
    EXPECT_EQ(o.BuildPathFromCuts(nullptr, &count, 0, 0), 0);
    EXPECT_EQ(count, 0);
}

} // namespace
