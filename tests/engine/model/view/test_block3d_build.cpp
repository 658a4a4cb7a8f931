// 3D entries from catalogue blocks: parts opened by faces, primitives of the last part, block
// calls by recursion, the final mirror, turn and move, and the entries built for objects and
// previews.
#include "tests/engine/model/view/block3d_fixture.h"

#include "engine/base/material.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/pointtable3d.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "platform/user/window.h"
#include "engine/geometry/primitive.h"
#include "engine/model/view/block3d_build.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using b3d::At;
using b3d::Got;
using b3d::Prim;
using b3d::Ratio;
using b3d::Request;
using e3d::P;

class Block3DBuild : public b3d::Block3DTest {
  protected:
    // A new texture of the catalogue drawn in one colour; its rank.
    int16_t Material(uint32_t colour) { return cattest::AddColourMaterial(c(), colour); }
    // A slot holding raw bytes.
    static VPOINT3D Raw(const void* bytes, size_t n) {
        VPOINT3D v;
        std::memset(&v, 0, sizeof v);
        std::memcpy(&v, bytes, std::min(n, sizeof v));
        return v;
    }
    // A light of a kind at an offset point; a spot light aims at a target.
    static Prim Light(uint8_t kind, VPOINT3D at, VPOINT3D target = At(0, 0, 0)) {
        const int16_t values[7] = {1, 2, 3, 4, 5, 6, 7};
        Prim p;
        p.kind = kind;
        p.slots.push_back(at);
        if (kind == primkind::kSpotLight) p.slots.push_back(target);
        p.slots.push_back(Raw(values, sizeof values));
        return p;
    }
    // A texture frame of a count and three (u, v) pairs.
    static Prim Frame(int32_t count, const std::vector<POINT2DF>& uv) {
        uint8_t bytes[32] = {};
        std::memcpy(bytes, &count, sizeof count);
        std::memcpy(bytes + 8, uv.data(), std::min<size_t>(3, uv.size()) * sizeof(POINT2DF));
        Prim p;
        p.kind = primkind::kTextureFrame;
        p.slots.push_back(Raw(bytes, sizeof bytes));
        return p;
    }
    // A call from begin to end (a call between two points) of a drawing with a size slot.
    static Prim CallFromTo(int drawing, VPOINT3D begin, VPOINT3D end, VPOINT3D size) {
        PRIM3DPARAMS q = Blank(primkind::kCall3DBetween);
        q.position = begin;
        q.second = end;
        q.dimension = size;
        q.value = int16_t(drawing);
        Prim p;
        p.kind = primkind::kCall3DBetween;
        p.slots = Params(primkind::kCall3DBetween, q);
        p.colourClass = 1;
        return p;
    }
    // Every primitive of every part of the last 3D entry, part by part.
    std::vector<std::vector<Got>> All() const {
        std::vector<std::vector<Got>> out;
        for (int i : PartIndexes())
            out.push_back(PartPrims(i));
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Parts and their primitives

// Each part starter opens a part with its own flags and stores a face polygon (a polygon) of the
// points evaluated for the block's sizes; snap-point faces take colour class 254.
TEST_F(Block3DBuild, PartStartersOpenPartsWithTheirFlags) {
    struct Case {
        uint8_t kind;
        int32_t flags;
    };
    const Case cases[] = {{primkind::kFace, 0},
                          {primkind::kTwoSidedFace, kPartTwoSided},
                          {primkind::kBillboardFace, kPartBillboard},
                          {primkind::kOverlayFace, kPartOverlay},
                          {primkind::kSnapInnerFace, kPartSnapInner},
                          {primkind::kSnapOuterFace, kPartSnapOuter}};
    const int d = Drawing();
    for (const Case& k : cases)
        Add(d, Points(k.kind, FrontRect()));
    ASSERT_EQ(Build(Request{}), 1);
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), std::size(cases));
    const auto all = All();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(int(cases[i].kind));
        EXPECT_EQ(parts[i].flags & ~kPartChanged, cases[i].flags);
        EXPECT_EQ(parts[i].drawing, d);
        ASSERT_EQ(all[i].size(), 1u);
        EXPECT_EQ(all[i][0].prim.type, primkind::kPolygon);
        if (cases[i].kind == primkind::kSnapInnerFace ||
            cases[i].kind == primkind::kSnapOuterFace) {
            EXPECT_EQ(all[i][0].prim.colourClass, 254);
        }
        EXPECT_EQ(all[i][0].points,
                  (b3d::Points3D{P(0, 0, 0), P(600, 0, 0), P(600, 0, 720), P(0, 0, 720)}));
    }
}

// Lines, holes, decor and dimension marks go to the last part; a hole ends the smooth flag of
// the drawing's option and marks the face; a decor primitive marks its part as decor to build.
TEST_F(Block3DBuild, PrimitivesJoinTheLastPart) {
    const int d = Drawing();
    uint8_t* rec = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(d));
    rec[37] = 0x01 | 0x10; // smooth parts, realist view
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Points(primkind::kPolyline, {At(0, 0, 0), At(10, 0, 10)}));
    Add(d, Points(primkind::kDecor, {At(0, 0, 0), At(50, 0, 0), At(0, 0, 50)}));
    Add(d, Points(primkind::kHole, {At(10, 0, 10), At(20, 0, 10), At(20, 0, 20)}));
    uint32_t dimension = 0;
    ASSERT_EQ(Build(Request{}, nullptr, &dimension), 1);
    EXPECT_EQ(dimension, 0u);
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].flags & ~kPartChanged,
              0x400000 | kPartDecor | kPartDecorToBuild | kPartFaceHoles);
    const auto all = All();
    ASSERT_EQ(all[0].size(), 4u);
    EXPECT_EQ(all[0][0].prim.type, primkind::kPolygon);
    EXPECT_EQ(all[0][1].prim.type, primkind::kPolyline);
    EXPECT_EQ(all[0][2].prim.type, primkind::kDecor);
    EXPECT_EQ(all[0][2].prim.flags & 0x6000, 0);
    EXPECT_EQ(all[0][3].prim.type, primkind::kHole);
    EXPECT_EQ(all[0][3].points.size(), 3u);
}

// A decor frame keeps its two values as a fourth point and is marked for the view's filters;
// a decor primitive first in its drawing (here a called one) also marks its part 0x20000. A
// decor primitive that finds no part opens one as a face.
TEST_F(Block3DBuild, DecorFramesAndFirstDecor) {
    VPOINT3D values;
    values.Init();
    values.axis[0].num = 11;
    values.axis[0].den = 22;
    Prim decorFrame;
    decorFrame.kind = primkind::kDecorFrame;
    decorFrame.slots = {values, At(0, 0, 0), At(100, 0, 0), At(0, 0, 100)};
    const int decor = Drawing("decor");
    Add(decor, decorFrame);
    Add(decor, Points(primkind::kDecor, {At(0, 0, 0), At(50, 0, 0), At(0, 0, 50)}));
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Call(decor, At(10, 0, 0), Ratio(1, 1, 1, 1, 1, 1)));
    Request r;
    r.drawing = d;
    r.flags = kBuildSkipA02 | kBuildSkipA04;
    ASSERT_EQ(Build(r), 1);
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].flags & (kPartDecor | kPartDecorToBuild | 0x20000),
              kPartDecor | kPartDecorToBuild | 0x20000);
    const auto prims = All()[0];
    ASSERT_EQ(prims.size(), 3u);
    EXPECT_EQ(prims[1].prim.type, primkind::kDecorFrame);
    EXPECT_EQ(prims[1].prim.flags & 0x6000, 0x6000);
    // The call moves what it added to the caller's face, not the face itself, and leaves the
    // frame's values point where it is.
    EXPECT_EQ(prims[0].points[0], P(0, 0, 0));
    EXPECT_EQ(prims[1].points,
              (b3d::Points3D{P(10, 0, 0), P(110, 0, 0), P(10, 0, 100), P(11, 22, 0)}));
    EXPECT_EQ(prims[2].prim.type, primkind::kDecor);
    EXPECT_EQ(prims[2].points[0], P(10, 0, 0));

    ASSERT_EQ(s->NewEntry3D(), 1);
    r.drawing = decor;
    r.flags = 0;
    ASSERT_EQ(Build(r), 1);
    const auto alone = Parts();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].flags & ~kPartChanged, kPartOverlay | kPartDecor | kPartDecorToBuild);
    const auto own = All()[0];
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].prim.type, primkind::kPolygon);
    EXPECT_EQ(own[0].points.size(), 3u);
}

// A polygon after a face is a part of its own, 2 units against its own normal, with
// flags 1 and 2 of the part before it and never the smooth flag.
TEST_F(Block3DBuild, PolygonAfterAFaceIsANewPartInFrontOfIt) {
    const int d = Drawing();
    uint8_t* rec = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(d));
    rec[37] = 0x01;
    Add(d, Points(primkind::kOverlayFace, FrontRect()));
    Add(d, Points(primkind::kPolygon, FrontRect()));
    ASSERT_EQ(Build(Request{}), 1);
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].flags & ~kPartChanged, kPartOverlay | kPartSmooth);
    EXPECT_EQ(parts[1].flags & ~kPartChanged, kPartOverlay);
    const auto all = All();
    ASSERT_EQ(all[1].size(), 1u);
    EXPECT_EQ(all[1][0].prim.type, primkind::kPolygon);
    EXPECT_EQ(all[1][0].prim.flags & 0x200, 0x200);
    const b3d::Points3D face = all[0][0].points;
    POINT3DD n{0, 0, 0};
    ASSERT_TRUE(POINT3D::Polygon_GetNormal(face.data(), int(face.size()), &n));
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    ASSERT_EQ(all[1][0].points.size(), face.size());
    for (size_t k = 0; k < face.size(); ++k) {
        const POINT3D& q = all[1][0].points[k];
        EXPECT_EQ(q.x - face[k].x, std::lround(-2.0 * n.x / l));
        EXPECT_EQ(q.y - face[k].y, std::lround(-2.0 * n.y / l));
        EXPECT_EQ(q.z - face[k].z, std::lround(-2.0 * n.z / l));
    }
    EXPECT_EQ(std::abs(all[1][0].points[0].y - face[0].y), 2);
}

// A first primitive that opens no part still needs one: the polyline opens a part flagged 2
// and becomes its face polygon.
TEST_F(Block3DBuild, FirstPolylineInAnEmptyEntryOpensAnOverlayPart) {
    const int d = Drawing();
    Add(d, Points(primkind::kPolyline, {At(0, 0, 0), At(100, 0, 0)}));
    Add(d, Points(primkind::kVerticalDimensionPoints, {At(5, 5, 5)}));
    ASSERT_EQ(Build(Request{}), 1);
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].flags & ~kPartChanged, kPartOverlay);
    const auto prims = All()[0];
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[0].prim.type, primkind::kPolygon);
    EXPECT_EQ(prims[1].prim.type, primkind::kVerticalDimensionPoints);
    EXPECT_EQ(prims[1].points, (b3d::Points3D{P(5, 5, 5)}));
}

// Lights open parts flagged 4: the position, for a spot its target, then the seven light
// values as one more item; their positions are placed with the block.
TEST_F(Block3DBuild, LightsArePartsOfTheirOwn) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Light(primkind::kPointLight, At(100, 200, 300)));
    Add(d, Light(primkind::kOtherLight, At(1, 2, 3)));
    Add(d, Light(primkind::kSpotLight, At(10, 20, 30), At(10, 20, 0)));
    Request r;
    r.dx = 1000;
    ASSERT_EQ(Build(r), 1);
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 4u);
    const auto all = All();
    POINT3D values;
    const int16_t v[7] = {1, 2, 3, 4, 5, 6, 7};
    std::memcpy(&values, v, sizeof values);
    const struct {
        uint8_t kind;
        b3d::Points3D points;
    } want[] = {{33, {P(1100, 200, 300), values}},
                {34, {P(1001, 2, 3), values}},
                {35, {P(1010, 20, 30), P(1010, 20, 0), values}}};
    for (size_t k = 0; k < std::size(want); ++k) {
        SCOPED_TRACE(int(want[k].kind));
        EXPECT_EQ(parts[k + 1].flags & ~kPartChanged, kPartLight);
        ASSERT_EQ(all[k + 1].size(), 1u);
        EXPECT_EQ(all[k + 1][0].prim.type, want[k].kind);
        ASSERT_EQ(all[k + 1][0].points.size(), want[k].points.size());
        for (size_t j = 0; j < want[k].points.size(); ++j)
            EXPECT_EQ(std::memcmp(&all[k + 1][0].points[j], &want[k].points[j], sizeof(POINT3D)), 0)
                << j;
    }
}

// A texture frame maps the bounds of its three (u, v) pairs through the face's first three
// vertices: a frame primitive (a decor, flag 0x80) and part flag 0x800000. A slot whose count
// is not exactly 3, or a part without a face of three points, adds no frame.
TEST_F(Block3DBuild, TextureFrameOnlyForExactlyThreePairs) {
    const std::vector<POINT2DF> uv = {{0, 0}, {1, 0}, {1, 1}};
    struct Case {
        int32_t count;
        bool face;
        bool framed;
    };
    const Case cases[] = {
        {3, true, true}, {2, true, false}, {4, true, false}, {-1, true, false}, {3, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        const int d = Drawing();
        Add(d, k.face ? Points(primkind::kFace, FrontRect())
                      : Points(primkind::kFace, {At(0, 0, 0), At(1, 0, 0)}));
        Add(d, Frame(k.count, uv));
        ASSERT_EQ(s->NewEntry3D(), 1);
        Request r;
        r.drawing = d;
        ASSERT_EQ(Build(r), 1);
        const auto parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ((parts[0].flags & kPartTextured) != 0, k.framed);
        const auto prims = All()[0];
        if (!k.framed) {
            ASSERT_EQ(prims.size(), 2u);
            EXPECT_EQ(prims[1].prim.type, primkind::kTextureFrame);
            continue;
        }
        ASSERT_EQ(prims.size(), 3u);
        EXPECT_EQ(prims[1].prim.type, primkind::kDecor);
        EXPECT_EQ(prims[1].prim.flags & 0x80, 0x80);
        EXPECT_EQ(prims[1].points, (b3d::Points3D{P(0, 0, 0), P(600, 0, 0), P(0, 0, 720)}));
        EXPECT_EQ(prims[2].prim.type, primkind::kTextureFrame);
        ASSERT_EQ(prims[2].points.size(), 2u);
        EXPECT_EQ(std::memcmp(prims[2].points.data(), uv.data(), 3 * sizeof(POINT2DF)), 0);
    }
}

// A dimension segment tells the caller through the flag it hands in.
TEST_F(Block3DBuild, DimensionSegmentSetsTheCallersFlag) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Points(primkind::kDimensionSegment, {At(0, 0, 0), At(600, 0, 0)}));
    uint32_t dimension = 7;
    ASSERT_EQ(Build(Request{}, nullptr, &dimension), 1);
    EXPECT_EQ(dimension, 1u);
    ASSERT_EQ(s->NewEntry3D(), 1);
    EXPECT_EQ(Build(Request{}), 1) << "no flag asked for";
}

// ---------------------------------------------------------------------------------------
// Filters

// A filter of 3 builds only primitive 3 (here a polyline, which then opens a part).
TEST_F(Block3DBuild, PrimitiveFilterBuildsOnlyThatPrimitive) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Points(primkind::kTwoSidedFace, FrontRect()));
    Add(d, Points(primkind::kBillboardFace, FrontRect()));
    Add(d, Points(primkind::kPolyline, {At(1, 2, 3), At(4, 5, 6)}));
    Add(d, Points(primkind::kOverlayFace, FrontRect()));
    Request r;
    r.index = 3;
    ASSERT_EQ(Build(r), 1);
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].flags & ~kPartChanged, kPartOverlay);
    EXPECT_EQ(All()[0][0].points, (b3d::Points3D{P(1, 2, 3), P(4, 5, 6)}));
    EXPECT_EQ(Groups().size(), 1u);
    EXPECT_EQ(Groups()[0].partCount, 1);
}

// Each option filter drops its primitives; a dropped part starter takes the polygons, lines,
// holes, decor and dimension primitives after it along, but not a light or a block call.
TEST_F(Block3DBuild, FilteredPartStarterDropsWhatBelongsToIt) {
    struct Filter {
        uint32_t flag;
        uint8_t a, b;
    };
    const Filter filters[] = {{kBuildSkipA04, 0x04, 0},
                              {kBuildSkipA02, 0x02, 0},
                              {kBuildSkipA01, 0x01, 0},
                              {kBuildSkipB08, 0, 0x08},
                              {kBuildSkipB04, 0, 0x04}};
    const int callee = Drawing("callee");
    Add(callee, Points(primkind::kFace, FrontRect()));
    for (const Filter& f : filters) {
        SCOPED_TRACE(f.flag);
        const int d = Drawing();
        Add(d, Points(primkind::kFace, FrontRect()));
        Prim starter = Points(primkind::kTwoSidedFace, FrontRect());
        starter.flagsA = f.a;
        starter.flagsB = f.b;
        Add(d, starter);
        for (uint8_t kind :
             {primkind::kPolygon, primkind::kPolyline, primkind::kHole, primkind::kDecor,
              primkind::kDimensionSegment, primkind::kHorizontalDimensionPoints,
              primkind::kVerticalDimensionPoints})
            Add(d, Points(kind, FrontRect()));
        Add(d, Light(primkind::kPointLight, At(1, 1, 1)));
        Add(d, Points(primkind::kPolyline, {At(0, 0, 0), At(9, 9, 9)})); // follows the light: kept
        Add(d, Call(callee, At(0, 0, 0), Ratio(1, 1, 1, 1, 1, 1)));
        ASSERT_EQ(s->NewEntry3D(), 1);
        Request r;
        r.drawing = d;
        r.flags = f.flag;
        uint32_t dimension = 0;
        ASSERT_EQ(Build(r, nullptr, &dimension), 1);
        EXPECT_EQ(dimension, 0u);
        const auto parts = Parts();
        ASSERT_EQ(parts.size(), 3u);
        EXPECT_EQ(parts[0].flags & ~kPartChanged, 0);
        EXPECT_EQ(parts[1].flags & ~kPartChanged, kPartLight);
        EXPECT_EQ(parts[2].flags & ~kPartChanged, 0);
        const auto all = All();
        EXPECT_EQ(all[0].size(), 1u);
        ASSERT_EQ(all[1].size(), 2u);
        EXPECT_EQ(all[1][1].prim.type, primkind::kPolyline);

        // Without the filter everything is built.
        ASSERT_EQ(s->NewEntry3D(), 1);
        r.flags = 0;
        ASSERT_EQ(Build(r, nullptr, &dimension), 1);
        EXPECT_EQ(dimension, 1u);
        EXPECT_EQ(Parts().size(), 5u);
    }
}

// ---------------------------------------------------------------------------------------
// Placement

// Mirrors negate, an odd number of mirrors (or negative sizes) toggles the orientation flag of
// every new part and reverses dimension segments; mirror X swaps finish classes 17 and 18.
TEST_F(Block3DBuild, MirrorsAndNegativeSizesReverseTheOrientation) {
    const int16_t tex = Material(0x00AA00);
    const int d = Drawing();
    Prim face = Points(primkind::kFace, FrontRect(), 17);
    face.texture = tex;
    Add(d, face);
    Prim dim =
        Points(primkind::kDimensionSegment, {Ratio(0, 1, 0, 1, 0, 1), Ratio(1, 1, 0, 1, 0, 1)}, 18);
    dim.texture = tex;
    Add(d, dim);
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t L;
        bool toggled;
        int xSign, ySign, zSign;
    };
    const Case cases[] = {
        {"none", 0, 600, false, 1, 1, 1},
        {"X", kBuildMirrorX, 600, true, -1, 1, 1},
        {"Y", kBuildMirrorY, 600, true, 1, -1, 1},
        {"Z", kBuildMirrorZ, 600, true, 1, 1, -1},
        {"X and Y", kBuildMirrorX | kBuildMirrorY, 600, false, -1, -1, 1},
        {"negative L", 0, -600, true, -1, 1, 1},
        {"X and negative L", kBuildMirrorX, -600, false, 1, 1, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(s->NewEntry3D(), 1);
        Request r;
        r.drawing = d;
        r.flags = k.flags;
        r.L = k.L;
        r.dy = 0;
        ASSERT_EQ(Build(r), 1);
        const auto parts = Parts();
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ((parts[0].flags & kPartMirrored) != 0, k.toggled);
        const auto prims = All()[0];
        ASSERT_EQ(prims.size(), 2u);
        const POINT3D& corner = prims[0].points[2]; // (L, 0, H)
        EXPECT_EQ(+corner.x, k.xSign * 600);
        EXPECT_EQ(+corner.z, k.zSign * 720);
        const bool swap = (k.flags & kBuildMirrorX) != 0;
        EXPECT_EQ(prims[0].prim.colourClass, swap ? 18 : 17);
        EXPECT_EQ(prims[0].prim.baseClass, swap ? 18 : 17);
        EXPECT_EQ(prims[1].prim.colourClass, swap ? 17 : 18);
        const b3d::Points3D ends = prims[1].points;
        ASSERT_EQ(ends.size(), 2u);
        const POINT3D far = P(k.xSign * 600, 0, 0);
        EXPECT_EQ(k.toggled ? ends[0] : ends[1], far);
        EXPECT_EQ(k.toggled ? ends[1] : ends[0], P(0, 0, 0));
    }
}

// The move and the turns come last: about Y first, then X, then Z.
TEST_F(Block3DBuild, TurnAndMoveComeLast) {
    const int d = Drawing();
    Add(d, Points(primkind::kPolyline, {At(100, 0, 0), At(0, 0, 100)}));
    Request r;
    r.dx = 10;
    r.dy = 20;
    r.dz = 30;
    r.a1 = geom::kPi / 2;
    ASSERT_EQ(Build(r), 1);
    EXPECT_EQ(All()[0][0].points, (b3d::Points3D{P(10, 120, 30), P(10, 20, 130)}));
}

// ---------------------------------------------------------------------------------------
// Block calls

// A call from (0, 0, 0) to (1000, 1000, 0) builds the called drawing 1414 wide whatever its
// size slot says, turned by pi/4 about Z; depth and height come from the size slot.
TEST_F(Block3DBuild, BeginEndCallStretchesTheCalledDrawing) {
    const int callee = Drawing("callee");
    Add(callee, Points(primkind::kFace, FrontRect()));
    const int d = Drawing();
    Add(d, CallFromTo(callee, At(0, 0, 0), At(1000, 1000, 0), At(77, 40, 500)));
    const double scale = 1.0;
    Request r;
    r.drawing = d;
    r.scale = &scale;
    ASSERT_EQ(Build(r), 1);
    const auto all = All();
    ASSERT_EQ(all.size(), 1u);
    const b3d::Points3D& q = all[0][0].points;
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0], P(0, 0, 0));
    EXPECT_EQ(q[1], P(1000, 1000, 0)); // 1414 along pi/4
    EXPECT_EQ(q[2], P(1000, 1000, 500));
    const auto groups = Groups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].drawing, callee);
    EXPECT_EQ(groups[1].depth, 1);
}

// Every call writes its part group (drawing, depth, first part, parts made, option word); a
// block call places the called drawing by its own position and turn, then by the caller's.
TEST_F(Block3DBuild, CallsWriteTheirPartGroups) {
    const int leaf = Drawing("leaf");
    Add(leaf, Points(primkind::kFace, FrontRect()));
    const int mid = Drawing("mid");
    static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(mid))[37] = 0x02;
    Add(mid, Points(primkind::kFace, FrontRect()));
    Add(mid, Call(leaf, At(100, 0, 0), At(10, 20, 30)));
    Add(mid, Points(primkind::kTwoSidedFace, FrontRect()));
    const int top = Drawing("top");
    Add(top, Call(mid, At(1000, 0, 0), At(50, 60, 70), 90));
    Add(top, Call(leaf, At(0, 0, 0), At(1, 2, 3)));
    Request r;
    r.drawing = top;
    r.dz = 5;
    ASSERT_EQ(Build(r), 1);
    const auto groups = Groups();
    ASSERT_EQ(groups.size(), 4u);
    const struct {
        int drawing, depth, first, count, options;
    } want[] = {{top, 0, 0, 0, 0}, {mid, 1, 0, 2, 2}, {leaf, 2, 1, 1, 0}, {leaf, 1, 3, 1, 0}};
    for (size_t k = 0; k < std::size(want); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(groups[k].drawing, want[k].drawing);
        EXPECT_EQ(+groups[k].depth, +want[k].depth);
        EXPECT_EQ(groups[k].firstPart, want[k].first);
        EXPECT_EQ(groups[k].partCount, want[k].count);
        EXPECT_EQ(+groups[k].options, +want[k].options);
    }
    const auto parts = Parts();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1].drawing, leaf);
    EXPECT_EQ(parts[0].flags & 0x200000, 0x200000);
    // The leaf inside mid: (L, 0, H) of 10 x 30 at x 100 in mid, mid turned by 90 degrees at
    // x 1000, then the top's move up by 5.
    EXPECT_EQ(All()[1][0].points[2], P(1000, 110, 35));
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

// Under build flag 0x200000 each part of the top drawing keeps the index of the primitive that
// made it; parts of called drawings keep -1. Without it the link names the last part group.
TEST_F(Block3DBuild, PrimitiveIndexIsKeptAtTheTopOnly) {
    const int leaf = Drawing("leaf");
    Add(leaf, Points(primkind::kFace, FrontRect()));
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Points(primkind::kPolyline, FrontRect()));
    Add(d, Call(leaf, At(0, 0, 0), At(1, 1, 1)));
    Add(d, Points(primkind::kTwoSidedFace, FrontRect()));
    Request r;
    r.drawing = d;
    r.flags = kBuildPrimitiveIndex;
    ASSERT_EQ(Build(r), 1);
    auto parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].link, 0);
    EXPECT_EQ(parts[1].link, -1);
    EXPECT_EQ(parts[2].link, 3);
    ASSERT_EQ(s->NewEntry3D(), 1);
    r.flags = 0;
    ASSERT_EQ(Build(r), 1);
    parts = Parts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].link, 0);
    EXPECT_EQ(parts[1].link, 1);
    EXPECT_EQ(parts[2].link, 1);
    EXPECT_EQ(parts[0].firstTexCoord, -1);
    EXPECT_EQ(parts[0].photoTexture, -1);
    EXPECT_EQ(parts[0].decor, -1);
}

// A drawing that calls itself is cut off past the nesting limit: the build answers 1 with what
// was made, says so once, and the depth is back to idle.
TEST_F(Block3DBuild, DrawingThatCallsItselfStopsOnce) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Call(d, At(10, 0, 0), Ratio(1, 1, 1, 1, 1, 1)));
    Add(d, Call(d, At(20, 0, 0), Ratio(1, 1, 1, 1, 1, 1)));
    Request r;
    r.drawing = d;
    ASSERT_EQ(Build(r), 1);
    EXPECT_EQ(LoopMessages(), 1);
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
    const size_t parts = Parts().size();
    EXPECT_GE(parts, size_t(kMaxBlock3DNesting));
    EXPECT_LE(parts, size_t(3 * kMaxBlock3DNesting));
    // A second build starts afresh.
    ASSERT_EQ(s->NewEntry3D(), 1);
    orvex::ClearMessageBoxLog();
    ASSERT_EQ(Build(r), 1);
    EXPECT_EQ(LoopMessages(), 1);
    EXPECT_EQ(Parts().size(), parts);
}

// Constants: a call hands its resolved 16 pairs down, and a point tied to a reference follows
// the value the object gives it. A call's intensity and the caller's add up.
TEST_F(Block3DBuild, CallHandsItsIntensityAndFinishDown) {
    const int16_t tex = Material(0x123456);
    const int leaf = Drawing("leaf");
    Prim own = Points(primkind::kFace, FrontRect(), 1);
    own.intensity = 5;
    Add(leaf, own);
    const int d = Drawing();
    Prim call = Call(leaf, At(0, 0, 0), Ratio(1, 1, 1, 1, 1, 1));
    call.intensity = 10;
    Add(d, call);
    Request r;
    r.drawing = d;
    r.colourClass = 9;
    r.texture = tex;
    r.intensity = 3;
    ASSERT_EQ(Build(r), 1);
    const auto prims = All()[0];
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0].prim.colourClass, 9);
    EXPECT_EQ(prims[0].prim.value, tex);
    EXPECT_EQ(prims[0].prim.intensity, 18);
}

// The object's constant values move the offsets tied to a constant from the drawing's own value
// (100 here) to the object's; a call hands its own constant block down instead when it has
// one, its values tied to the same constant moved by as much (300 + 150).
TEST_F(Block3DBuild, ConstantValuesMoveTiedOffsets) {
    VPOINT3D tied = At(100, 10, 0);
    tied.ref[0] = 5;
    const int leaf = Drawing("leaf");
    Add(leaf, Points(primkind::kPolyline, {At(0, 0, 0), tied}));
    const int d = Drawing();
    Add(d, Points(primkind::kPolyline, {At(0, 0, 0), tied}));
    Add(d, Call(leaf, At(0, 0, 0), Ratio(1, 1, 1, 1, 1, 1)));
    Prim own = Call(leaf, At(0, 0, 0), Ratio(1, 1, 1, 1, 1, 1));
    VREFPAIR pairs[16] = {};
    pairs[0] = VREFPAIR{5, 300};
    const VPOINT3D* halves = reinterpret_cast<const VPOINT3D*>(pairs);
    own.slots.resize(3); // position, size, values
    own.slots.push_back(halves[0]);
    own.slots.push_back(halves[1]);
    Add(d, own);
    CONSTVAL values{};
    values.pairs[0][0] = 5;
    values.pairs[0][1] = 250;
    struct Case {
        const CONSTVAL* constants;
        int own, called, ownBlock;
    } cases[] = {{nullptr, 100, 100, 300}, {&values, 250, 250, 450}};
    for (const Case& k : cases) {
        ASSERT_EQ(s->NewEntry3D(), 1);
        Request r;
        r.drawing = d;
        r.constants = k.constants;
        SCOPED_TRACE(k.own);
        ASSERT_EQ(Build(r), 1);
        const auto prims = All()[0];
        ASSERT_EQ(prims.size(), 3u);
        EXPECT_EQ(prims[0].points[1], P(k.own, 10, 0));
        EXPECT_EQ(prims[1].points[1], P(k.called, 10, 0));
        EXPECT_EQ(prims[2].points[1], P(k.ownBlock, 10, 0));
    }
}

// Finish classes are remapped for the view's flags: a primitive's own class (17 and 18 to 22
// only when the drawing asks for it), the caller's class for class 1; a decor frame keeps its
// class. The scale multiplies positions and point lists.
TEST_F(Block3DBuild, ColourClassRemapsAndScale) {
    const int16_t tex = Material(0x00FF00);
    struct Case {
        const char* name;
        uint8_t kind, cls;
        int16_t rule;
        uint32_t flags;
        uint8_t want;
    } cases[] = {{"drop by 8", 1, 19, 0, 0x400000, 11},
                 {"17 kept without the drawing's rule", 1, 17, 0, 0x8000000, 17},
                 {"17 to 22 with it", 1, 17, 1, 0x8000000, 22},
                 {"caller's class", 1, 1, 0, 0x400000, 12},
                 {"decor frame kept", 42, 19, 0, 0x400000, 19}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const int d = Drawing();
        uint8_t* rec = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(d));
        orvex::ItemPut<int16_t>(rec, 40, k.rule);
        Add(d, Points(primkind::kFace, FrontRect()));
        Prim p = Points(k.kind, {At(0, 0, 0), At(1, 0, 0), At(0, 0, 1)}, k.cls);
        p.texture = tex;
        if (k.kind == primkind::kDecorFrame) p.slots.insert(p.slots.begin(), At(0, 0, 0));
        Add(d, p);
        ASSERT_EQ(s->NewEntry3D(), 1);
        Request r;
        r.drawing = d;
        r.flags = k.flags;
        r.colourClass = 20;
        r.texture = tex;
        ASSERT_EQ(Build(r), 1);
        const auto prims = All()[0];
        ASSERT_EQ(prims.size(), 2u);
        EXPECT_EQ(prims[1].prim.colourClass, k.want);
    }
    const int d = Drawing();
    Add(d, Points(primkind::kPolyline, {At(100, 200, 300), Ratio(1, 1, 0, 1, 0, 1)}));
    Add(d, Light(primkind::kPointLight, At(10, 0, 0)));
    ASSERT_EQ(s->NewEntry3D(), 1);
    const double scale = 2.0;
    Request r;
    r.drawing = d;
    r.scale = &scale;
    ASSERT_EQ(Build(r), 1);
    const auto all = All();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0][0].points, (b3d::Points3D{P(200, 400, 600), P(1200, 0, 0)}));
    EXPECT_EQ(all[1][0].points[0], P(20, 0, 0));
}

// A profile laid along points (kinds 26 and 27) goes to the path builder; whatever that gives,
// the drawing goes on with its next primitives.
TEST_F(Block3DBuild, PathPrimitivesDoNotStopTheDrawing) {
    const int profile = Drawing("profile");
    Add(profile, Points(primkind::kFace, FrontRect()));
    const int d = Drawing();
    for (uint8_t kind : {primkind::kProfileAlongPath, primkind::kProfileAroundOutline}) {
        PRIM3DPARAMS q = Blank(kind);
        q.position = At(0, 0, 0);
        q.dimension = At(100, 20, 30);
        q.value = int16_t(profile);
        Prim p;
        p.kind = kind;
        p.slots = Params(kind, q);
        for (const VPOINT3D& v : {At(0, 0, 0), At(1000, 0, 0), At(1000, 1000, 0)})
            p.slots.push_back(v);
        Add(d, p);
    }
    Add(d, Points(primkind::kFace, FrontRect()));
    Request r;
    r.drawing = d;
    ASSERT_EQ(Build(r), 1);
    const auto parts = Parts();
    ASSERT_FALSE(parts.empty());
    EXPECT_EQ(parts.back().drawing, d);
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

// ---------------------------------------------------------------------------------------
// Packed points and damaged drawings

// Packed points (four to an item) stand for fractions of the sizes; leading repeats and the
// padding of the last item are dropped, and a count never reaches past the cluster.
TEST_F(Block3DBuild, PackedPointsAreUnpackedWithinTheirCluster) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    PRIMITIVE stored;
    stored.Init(primkind::kPolyline);
    stored.colourClass = 2;
    stored.texture = -1;
    stored.flagsB = kPrimPacked;
    const PACKPOINT3D packed[8] = {{0, 0, 0, 0},         {0, 0, 0, 0},     {8192, 0, 0, 0},
                                   {16384, 16384, 0, 0}, {0, 0, 16384, 0}, {0, 0, 16384, 0},
                                   {0, 0, 16384, 0},     {0, 0, 16384, 0}};
    ASSERT_EQ(CATALOG_InsertGroupPrimitive(c(), CATALOG_3DGroup(), &stored, nullptr, 0, d, -1), 1);
    ASSERT_EQ(CATALOG_PutGroupPrimitiveRaw(c(), CATALOG_3DGroup(), &stored, packed, 2, d, 1), 1);
    ASSERT_EQ(Build(Request{}), 1);
    const auto prims = All()[0];
    ASSERT_EQ(prims.size(), 2u);
    EXPECT_EQ(prims[1].points,
              (b3d::Points3D{P(0, 0, 0), P(300, 0, 0), P(600, 580, 0), P(0, 0, 720)}));
    // The face itself was stored packed by the catalogue and comes back whole.
    EXPECT_EQ(prims[0].points,
              (b3d::Points3D{P(0, 0, 0), P(600, 0, 0), P(600, 0, 720), P(0, 0, 720)}));
}

// Clusters cut short leave their parameters at their defaults: no crash, no read past them.
TEST_F(Block3DBuild, ShortClustersBuildWithoutCrashing) {
    const int callee = Drawing("callee");
    Add(callee, Points(primkind::kFace, FrontRect()));
    const int d = Drawing();
    Add(d, Points(primkind::kFace, {}));
    for (uint8_t kind : {primkind::kCall3D, primkind::kCall3DBetween, primkind::kCall3DWithPair}) {
        Prim p = Call(callee, At(0, 0, 0), At(1, 1, 1));
        p.kind = kind;
        p.slots.resize(1);
        Add(d, p);
    }
    Add(d, Prim{33, {}});
    Prim spot = Light(primkind::kSpotLight, At(1, 1, 1));
    spot.slots.resize(1);
    Add(d, spot);
    Add(d, Prim{51, {}});
    Add(d, Prim{42, {At(0, 0, 0)}});
    Prim call = Call(callee, At(0, 0, 0), At(1, 1, 1));
    call.slots.push_back(At(0, 0, 0)); // half a constant block
    Add(d, call);
    Request r;
    r.drawing = d;
    ASSERT_EQ(Build(r), 1);
    const auto parts = Parts();
    // The face, the two lights and the last call's face.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1].flags & kPartLight, kPartLight);
    EXPECT_EQ(parts[2].flags & kPartLight, kPartLight);
    const auto all = All();
    EXPECT_TRUE(all[0][0].points.empty());
    // The frame without its pair slot keeps what it has: its values point.
    ASSERT_EQ(all[2].size(), 3u);
    EXPECT_EQ(all[2][1].prim.type, primkind::kTextureFrame);
    EXPECT_EQ(all[2][2].prim.type, primkind::kDecorFrame);
    EXPECT_EQ(all[3][0].points.size(), 4u);
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

// A drawing that cannot be read builds nothing and fails; a negative one is no drawing at all.
TEST_F(Block3DBuild, UnreadableAndNegativeDrawings) {
    Drawing();
    Request r;
    r.drawing = 5;
    EXPECT_EQ(Build(r), 0);
    EXPECT_TRUE(Parts().empty());
    EXPECT_TRUE(Groups().empty());
    r.drawing = -1;
    EXPECT_EQ(Build(r), 1);
    EXPECT_TRUE(Groups().empty());
    EXPECT_EQ(
        orvex::BuildEntry3D(
            s, {.primitiveIndex = -1, .size = POINT3D{1, 1, 1, 0}, .colourClass = 5, .texture = -1},
            nullptr),
        0);
    // A filter past the drawing builds nothing and is no failure.
    r.drawing = 0;
    r.index = 99;
    EXPECT_EQ(Build(r), 1);
    EXPECT_TRUE(Parts().empty());
    // A store without a 3D entry has nowhere to build.
    s->Clear();
    ASSERT_EQ(s->GetEntry3DNb(), 0);
    r.index = -1;
    EXPECT_EQ(Build(r), 0);
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

// A build whose list cannot grow fails with the parts made so far, placed all the same.
TEST_F(Block3DBuild, FailedAppendKeepsWhatWasMade) {
    const int d = Drawing();
    for (int k = 0; k < 40; ++k)
        Add(d, Points(primkind::kFace, FrontRect()));
    Request r;
    r.dx = 7;
    bool partial = false;
    for (int n = 0; n < 400 && !partial; ++n) {
        ASSERT_EQ(s->NewEntry3D(), 1);
        platform::HeapInjectFailures(n, -1);
        const int result = Build(r);
        platform::HeapClearFailures();
        if (result == 1) break; // nothing failed any more
        partial = !Parts().empty();
    }
    ASSERT_TRUE(partial) << "no build failed part way";
    EXPECT_LT(Parts().size(), 40u);
    for (const auto& prims : All())
        for (const Got& g : prims)
            for (const POINT3D& q : g.points)
                EXPECT_TRUE(q.x == 7 || q.x == 607) << q.x;
    EXPECT_EQ(SCENE2D_GetBlock3DDepth(), -1);
}

// ---------------------------------------------------------------------------------------
// Entries of objects, lists of calls and previews

TEST_F(Block3DBuild, CallOptionsGiveBuildFlags) {
    const struct {
        uint16_t options;
        uint32_t flags;
    } cases[] = {{0x0000, 6},       {0x0100, 2},       {0x0200, 4},       {0x0300, 0},
                 {0x4000, 0x10006}, {0x8000, 0x20006}, {0xC100, 0x10002}, {0x00FF, 6}};
    for (const auto& k : cases)
        EXPECT_EQ(DRAWFLAGS_FromCallOptions(k.options), k.flags) << std::hex << k.options;
}

// An object's entry is built aside and put in place only when the build succeeded; drawing -1
// empties it; n equal to the count appends one.
TEST_F(Block3DBuild, EntryFromBlockReplacesOnlyOnSuccess) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Points(primkind::kDimensionSegment, {At(0, 0, 0), At(1, 0, 0)}));
    const POINT3D at = P(100, 200, 300), size = P(600, 580, 720);
    // The object's build of a drawing, at its place and size.
    auto build = [&](int drawing) {
        return BLOCK3DBUILD{.catalog = c(),
                            .drawing = drawing,
                            .primitiveIndex = -1,
                            .position = at,
                            .size = size,
                            .colourClass = 5,
                            .texture = -1};
    };
    uint32_t dimension = 0;
    ASSERT_EQ(orvex::SetEntry3DFromBlock(s, 0, build(d), &dimension), 1);
    EXPECT_EQ(dimension, 1u);
    ASSERT_EQ(Parts(0).size(), 1u);
    EXPECT_EQ(PartPrims(PartIndexes(0)[0])[0].points[0], P(100, 200, 300));
    EXPECT_EQ(Groups(0).size(), 1u);

    // A drawing that cannot be read leaves the entry as it was.
    EXPECT_EQ(orvex::SetEntry3DFromBlock(s, 0, build(9), nullptr), 1);
    ASSERT_EQ(Parts(0).size(), 1u);
    EXPECT_EQ(PartPrims(PartIndexes(0)[0])[0].points[0], P(100, 200, 300));

    // Appended at the count (with no place: at the origin); out of range refused.
    BLOCK3DBUILD unplaced = build(d);
    unplaced.position = POINT3D{};
    EXPECT_EQ(orvex::SetEntry3DFromBlock(s, 1, unplaced, nullptr), 1);
    EXPECT_EQ(s->GetEntry3DNb(), 2);
    EXPECT_EQ(PartPrims(PartIndexes(1)[0])[0].points[0], P(0, 0, 0));
    EXPECT_EQ(orvex::SetEntry3DFromBlock(s, 5, build(d), nullptr), 0);
    EXPECT_EQ(orvex::SetEntry3DFromBlock(s, -1, build(d), nullptr), 0);

    // Drawing -1 empties the entry.
    EXPECT_EQ(orvex::SetEntry3DFromBlock(s, 0, build(-1), nullptr), 1);
    EXPECT_TRUE(Parts(0).empty());
    EXPECT_EQ(Parts(1).size(), 1u);
}

// A top-level build is cut by an outline of three points or more unless a path mode is set;
// the angles are read each through its own pointer.
TEST_F(Block3DBuild, EntryFromBlockReadsEachAngleOnItsOwn) {
    const int d = Drawing();
    Add(d, Points(primkind::kPolyline, {At(100, 0, 0)}));
    const POINT3D at = P(0, 0, 0), size = P(600, 580, 720);
    const double a1 = geom::kPi / 2, a2 = 0, a3 = 0;
    ASSERT_EQ(orvex::SetEntry3DFromBlock(s, 0,
                                         {.catalog = c(),
                                          .drawing = d,
                                          .primitiveIndex = -1,
                                          .position = at,
                                          .size = size,
                                          .a1 = a1,
                                          .a2 = a2,
                                          .a3 = a3,
                                          .colourClass = 5,
                                          .texture = -1},
                                         nullptr),
              1);
    EXPECT_EQ(PartPrims(PartIndexes(0)[0])[0].points[0], P(0, 100, 0));
}

// One entry per placement record, each at its position; the block preview centres them and
// projects the corners of the first record's size box.
TEST_F(Block3DBuild, CallsAndPreview) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    auto record = [](int drawing, POINT3D at, POINT3D size) {
        std::vector<uint8_t> r(kBlockPlacementSize, 0);
        orvex::ItemPut<int16_t>(r.data(), kPlacementDrawing, int16_t(drawing));
        std::memcpy(r.data() + kPlacementPosition, &at, sizeof at);
        std::memcpy(r.data() + kPlacementSize, &size, sizeof size);
        r[kPlacementColour] = 5;
        orvex::ItemPut<int16_t>(r.data(), kPlacementTexture, -1);
        orvex::ItemPut<int32_t>(r.data(), kPlacementDecor, -1);
        return r;
    };
    std::vector<uint8_t> records = record(d, P(0, 0, 0), P(600, 580, 720));
    const std::vector<uint8_t> second = record(d, P(1000, 0, 0), P(300, 580, 720));
    records.insert(records.end(), second.begin(), second.end());
    s->Clear();
    ASSERT_EQ(orvex::BuildEntries3DFromCalls(s, c(), 0, records.data(), 2, -1, 0), 1);
    ASSERT_EQ(s->GetEntry3DNb(), 2);
    EXPECT_EQ(PartPrims(PartIndexes(1)[0])[0].points[1], P(1300, 0, 0));

    // A record that cannot append stops the list.
    EXPECT_EQ(orvex::BuildEntries3DFromCalls(s, c(), 0, nullptr, 2, -1, 0), 0);
    EXPECT_EQ(orvex::BuildEntries3DFromCalls(s, c(), 0, records.data(), 0, -1, 0), 1);

    s->Clear();
    const uint8_t before[k3DDrawingSize] = {};
    std::vector<uint8_t> defaults(CATALOG::GetDefault3DDrawing(),
                                  CATALOG::GetDefault3DDrawing() + k3DDrawingSize);
    (void)before;
    POINT2D corners[8];
    std::memset(corners, 0x55, sizeof corners);
    ASSERT_EQ(orvex::BuildBlockPreview3D(s, c(), 0, records.data(), 2, -1, 0, 0x0300, corners), 1);
    EXPECT_EQ(std::memcmp(defaults.data(), CATALOG::GetDefault3DDrawing(), k3DDrawingSize), 0)
        << "the shared default record is left alone";
    ASSERT_EQ(s->GetEntry3DNb(), 2);
    BOX3D box;
    ASSERT_TRUE(s->GetEntries3DBox3D(0, 2, &box));
    // 1300 x 0 x 720 moved by minus half of each extent.
    EXPECT_EQ(+box.min.x, -650);
    EXPECT_EQ(+box.max.x, 650);
    EXPECT_EQ(+box.min.z, -360);
    EXPECT_EQ(s->light.value1, 80);
    EXPECT_EQ(s->light.value2, 30);
    bool moved = false;
    for (const POINT2D& q : corners)
        if (q.x != 0x55555555) moved = true;
    EXPECT_TRUE(moved);
    EXPECT_EQ(orvex::BuildBlockPreview3D(s, c(), 0, nullptr, 1, -1, 0, 0, nullptr), 0);
}

// The preview is seen from the angles the catalogue's record of its first record's drawing
// gives (horizontal, vertical, field), at the extents of what it shows; a first record without
// a drawing is seen from the default angles 20, 20 and 60.
TEST_F(Block3DBuild, PreviewIsSeenFromItsDrawingsOwnAngles) {
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    auto* drawingRecord = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(d));
    ASSERT_NE(drawingRecord, nullptr);
    // The record as the catalogue lays it out: horizontal, vertical and field angles, int16 at
    // bytes 33, 35 and 42.
    orvex::ItemPut<int16_t>(drawingRecord, 33, 35);
    orvex::ItemPut<int16_t>(drawingRecord, 35, 12);
    orvex::ItemPut<int16_t>(drawingRecord, 42, 45);
    auto placed = [](int drawing, POINT3D size) {
        std::vector<uint8_t> r(kBlockPlacementSize, 0);
        orvex::ItemPut<int16_t>(r.data(), kPlacementDrawing, int16_t(drawing));
        std::memcpy(r.data() + kPlacementSize, &size, sizeof size);
        r[kPlacementColour] = 5;
        orvex::ItemPut<int16_t>(r.data(), kPlacementTexture, -1);
        orvex::ItemPut<int32_t>(r.data(), kPlacementDecor, -1);
        return r;
    };
    struct Case {
        const char* name;
        int firstDrawing;
        int16_t horizontal, vertical, field;
    };
    const Case cases[] = {{"the drawing's own angles", d, 35, 12, 45},
                          {"no drawing: the default angles", -1, 20, 20, 60}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> records = placed(k.firstDrawing, P(600, 580, 720));
        const std::vector<uint8_t> second = placed(d, P(900, 580, 640));
        records.insert(records.end(), second.begin(), second.end());
        s->Clear();
        ASSERT_EQ(orvex::BuildBlockPreview3D(s, c(), 0, records.data(), 2, -1, 0, 0, nullptr), 1);
        BOX3D box;
        ASSERT_TRUE(s->GetEntries3DBox3D(0, s->GetEntry3DNb(), &box));
        OBSERVER expected;
        expected.Set(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z,
                     k.horizontal, k.vertical, k.field);
        // The two cameras see points all round the preview at the same place.
        const POINT3D probes[4] = {P(-450, -290, -360), P(450, 290, 360), P(0, 600, 0),
                                   P(-300, 0, 200)};
        POINT2D got[4] = {}, want[4] = {};
        OBSERVER::ProjectPoints3D(&s->perspective, 4, probes, nullptr, got);
        OBSERVER::ProjectPoints3D(&expected, 4, probes, nullptr, want);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(+got[i].x, +want[i].x) << i;
            EXPECT_EQ(+got[i].y, +want[i].y) << i;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The demo catalogue

class Block3DDemo : public DemoSpool {};

std::vector<std::vector<Got>> BuildDemo(const CATALOG* c, HFILE h, int drawing, int* result,
                                        std::vector<ENTRY3DPART>* parts) {
    SCENE2D* s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
    s->Create(uint16_t(kStore3D));
    EXPECT_EQ(s->NewEntry3D(), 1);
    SCENE2D_ResetBlock3DDepth();
    *result = orvex::BuildEntry3D(s,
                                  {.catalog = c,
                                   .file = h,
                                   .drawing = drawing,
                                   .primitiveIndex = -1,
                                   .size = POINT3D{600, 580, 720, 0},
                                   .colourClass = 5,
                                   .texture = -1},
                                  nullptr);
    std::vector<std::vector<Got>> out;
    int32_t first = 0, total = 0;
    s->GetEntry3DSpan(0, 1, &first, &total);
    for (int i = first; i < first + total; ++i) {
        ENTRY3DPART part;
        std::memcpy(&part, s->parts.items.UseItem(i), sizeof part);
        parts->push_back(part);
        std::vector<Got> prims;
        INDEX d{0, 0};
        s->layer0.UseCluster(&d, i);
        for (int k = 0; k < d.count; ++k) {
            Got g;
            std::memcpy(static_cast<void*>(&g.prim), s->layer0.UseItemInCluster(i, k),
                        sizeof g.prim);
            int32_t n = 0;
            const auto* q = static_cast<const POINT3D*>(s->points3D0.UseCluster(d.first + k, &n));
            if (q && n > 0) g.points.assign(q, q + n);
            prims.push_back(g);
        }
        out.push_back(prims);
    }
    s->Destroy();
    std::free(s);
    return out;
}

// The demo catalogue's blocks build from memory and from the open file alike; read from the
// file, overlay parts also carry flag 1.
TEST_F(Block3DDemo, BlocksBuildAlikeFromMemoryAndFromFile) {
    int file = 0;
    CATALOG* onDemand = LCUCS1("DEMO", &file);
    ASSERT_NE(onDemand, nullptr);
    ASSERT_GT(file, 0);
    std::vector<int> drawings;
    for (int rank = 0; rank < 8; ++rank) {
        BLOCK rec;
        if (!onDemand->GetItemInList(kCatListBlocks, &rec, -1, rank, HFILE(file))) break;
        if (rec.drawing3D >= 0) drawings.push_back(rec.drawing3D);
    }
    ASSERT_FALSE(drawings.empty());
    std::vector<std::vector<std::vector<Got>>> fromFile;
    std::vector<std::vector<ENTRY3DPART>> fileParts;
    for (int drawing : drawings) {
        int result = 0;
        std::vector<ENTRY3DPART> parts;
        fromFile.push_back(BuildDemo(onDemand, HFILE(file), drawing, &result, &parts));
        EXPECT_EQ(result, 1) << drawing;
        fileParts.push_back(parts);
    }
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
    ASSERT_EQ(D2012(copy_.EngineIni().c_str()), 1);
    CATALOG* whole = LoadWhole("DEMO");
    ASSERT_NE(whole, nullptr);
    size_t total = 0;
    for (size_t k = 0; k < drawings.size(); ++k) {
        SCOPED_TRACE(drawings[k]);
        int result = 0;
        std::vector<ENTRY3DPART> parts;
        const auto fromMemory = BuildDemo(whole, 0, drawings[k], &result, &parts);
        EXPECT_EQ(result, 1);
        ASSERT_EQ(fromMemory.size(), fromFile[k].size());
        total += parts.size();
        for (size_t i = 0; i < parts.size(); ++i) {
            const int32_t f = fileParts[k][i].flags, m = parts[i].flags;
            EXPECT_EQ(f & ~kPartElevationOnly, m & ~kPartElevationOnly);
            if (m & kPartOverlay) {
                EXPECT_EQ(f & kPartElevationOnly, kPartElevationOnly);
            }
            ASSERT_EQ(fromMemory[i].size(), fromFile[k][i].size());
            for (size_t j = 0; j < fromMemory[i].size(); ++j) {
                EXPECT_EQ(fromMemory[i][j].prim.type, fromFile[k][i][j].prim.type);
                EXPECT_EQ(fromMemory[i][j].points, fromFile[k][i][j].points);
            }
        }
    }
    EXPECT_GT(total, 0u);
}

// The loop box belongs to no window: shown from deep inside a build, it is not owned by
// whatever window happens to be active.
TEST_F(Block3DBuild, TheLoopBoxHasNoOwnerWindowWhateverWindowIsActive) {
    HWND active = CreateWindowExA(0, "Static", "Plan", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(active, HWND(0));
    ShowWindow(active, SW_SHOW);
    SetActiveWindow(active);
    ASSERT_EQ(GetActiveWindow(), active);
    const int d = Drawing();
    Add(d, Points(primkind::kFace, FrontRect()));
    Add(d, Call(d, At(10, 0, 0), Ratio(1, 1, 1, 1, 1, 1)));
    orvex::ClearMessageBoxLog();
    Request r;
    r.drawing = d;
    EXPECT_EQ(Build(r), 1);
    int loops = 0;
    for (const orvex::MessageBoxRecord& b : orvex::MessageBoxLog()) {
        if (b.text != "Loop in 3D call") continue;
        ++loops;
        EXPECT_EQ(b.owner, 0u);
    }
    EXPECT_EQ(loops, 1);
    DestroyWindow(active);
}

} // namespace
