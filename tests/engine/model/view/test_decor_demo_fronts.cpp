// The fronts that the decor rebuild lays on the doors of the demo's units: per door a panel in
// the model's front finish, the closed joint round it and the model's handle on its free edge,
// for units of every width, one and two doors, base and wall, each model and handle, placed
// anywhere in the plan and turned either way; seen flat (in door units, with the handles as 3D
// blocks of the entry) and from the room; and the decor rebuild's answers to bad requests.
#include "tests/engine/model/view/demo_scene3d.h"

#include "engine/geometry/primitive.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/decor.h"
#include "engine/model/view/entry3d_records.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/estimate/object_prices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The demo's door fronts: each door is inset by half a joint, its handle 110 from its free
// edge and 60 from the top (base units) or the bottom (wall units).
constexpr int kFrontJointInset = 2;
constexpr int kFrontHandleFromEdge = 110;
constexpr int kFrontHandleFromEnd = 60;
constexpr int kFrontHeight = 720;
constexpr uint8_t kFrontPanelClass = 19;
// What the view of a front may move by (in view units, about 0.15 mm here) between placements.
constexpr int kFrontViewSlack = 16;

// A unit at its altitude `z` (a wall unit's is its top), its doors from `bottom` up.
struct FrontUnit {
    const char* reference;
    int width;
    int doors;
    bool handleAtTop;
    int z;
    int bottom;
};

const FrontUnit kFrontUnits[] = {
    {"MB1P030", 300, 1, true, 0, 0},       {"MB1P045", 450, 1, true, 0, 0},
    {"MB1P060", 600, 1, true, 0, 0},       {"MB2P060", 600, 2, true, 0, 0},
    {"MB2P090", 900, 2, true, 0, 0},       {"MB2P120", 1200, 2, true, 0, 0},
    {"MH1P030", 300, 1, false, 1440, 720}, {"MH1P060", 600, 1, false, 1440, 720},
    {"MH2P060", 600, 2, false, 1440, 720}, {"MH2P100", 1000, 2, false, 1440, 720},
    {"FLV", 600, 1, true, 0, 0},
};

// Where a unit stands and how it is turned: at the plan's origin, and in rooms away from it.
struct FrontPlacement {
    int32_t x, y;
    double turn;
};

const FrontPlacement kFrontPlacements[] = {
    {0, 0, 0}, {20000, 15000, M_PI / 2}, {-3000, 0, M_PI}, {500, -700, -M_PI / 2}};

const char* const kFrontFinishes[] = {"ALBA;BLANC;CBLANC;BARRE", "RIVOLI;CHENE;CCHENE;BOUTON",
                                      "SIENNE;GRIS;CBLANC;BARRE"};

struct FrontBox {
    int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    void Add(int32_t x, int32_t y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

// One primitive of a door's decor with its points.
struct FrontPrim {
    DRAWPRIM prim;
    std::vector<POINT2D> points;
    FrontBox Box() const {
        FrontBox b;
        for (const POINT2D& q : points)
            b.Add(q.x, q.y);
        return b;
    }
};

class DecorDemoFronts : public DemoScene3D {
  protected:
    // The scene emptied: a new one in its place.
    void FreshFrontScene() {
        FreeTestScene(s);
        s = NewTestScene();
    }
    ENTRY3DPART FrontPart(int index) {
        ENTRY3DPART p;
        std::memcpy(&p, Space()->parts.items.UseItem(index), sizeof p);
        return p;
    }
    std::vector<int> DoorParts(int rank) {
        std::vector<int> out;
        for (int part : PartsOf(rank))
            if (FrontPart(part).flags & kPartDecor) out.push_back(part);
        return out;
    }
    std::vector<FrontPrim> DoorDecor(int part) {
        std::vector<FrontPrim> out;
        INDEX d{0, 0};
        if (!Space()->layer1.UseCluster(&d, part)) return out;
        for (int k = 0; k < d.count; ++k) {
            FrontPrim g;
            std::memcpy(static_cast<void*>(&g.prim), Space()->layer1.UseItemInCluster(part, k),
                        sizeof g.prim);
            int32_t n = 0;
            const auto* q =
                static_cast<const POINT2D*>(Space()->points1.UseCluster(d.first + k, &n));
            if (q && n > 0) g.points.assign(q, q + n);
            out.push_back(g);
        }
        return out;
    }
    std::vector<POINT3D> PartPoints(int part) {
        int n = 0;
        const POINT3D* q = Space()->UseEntryPoints3D(part, &n);
        return q && n > 0 ? std::vector<POINT3D>(q, q + n) : std::vector<POINT3D>{};
    }
    // A unit of the demo at a placement in the given finishes, built; its rank.
    int PlaceUnit(const FrontUnit& u, const FrontPlacement& at, const char* finishes) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", u.reference, 0, 0), 1) << u.reference;
        o.host = o.parent = -1;
        o.pos = POINT3D{at.x, at.y, u.z, 0};
        o.angle = at.turn;
        const int rank = AppendTestRecord(s, o, 100);
        EXPECT_EQ(+orvex::SetObjectFinishesText(s, rank, finishes), 1) << finishes;
        return rank;
    }
};

// In flat decor mode each door gets its front in door units, wherever the unit stands and
// however it is turned: a panel per door over its share of the width, inset by half a joint,
// the closed joint on the panel's edge, and the handle call on the free edge; the handle's 3D
// block joins the entry and lies on the door's face at that point.
TEST_F(DecorDemoFronts, FlatFrontsInDoorUnitsForEveryUnitAndPlacement) {
    std::vector<uint32_t> panelColours;
    for (size_t f = 0; f < std::size(kFrontFinishes); ++f) {
        // The demo's handles: a bar 160 long, a knob 30 across.
        const bool bar = std::strstr(kFrontFinishes[f], "BARRE") != nullptr;
        const int handleHalf = bar ? 80 : 15;
        for (const FrontUnit& u : kFrontUnits) {
            for (const FrontPlacement& at : kFrontPlacements) {
                SCOPED_TRACE(testing::Message()
                             << u.reference << " at " << at.x << "," << at.y << " turned "
                             << at.turn << " " << kFrontFinishes[f]);
                FreshFrontScene();
                const int rank = PlaceUnit(u, at, kFrontFinishes[f]);
                ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
                // The parts the unit is built with; the handles' blocks come after them.
                const int built = PartsOf(rank).at(0);
                const int builtParts = int(PartsOf(rank).size());
                ASSERT_EQ(Space()->SetFlatDecorMode(1), 1);
                ASSERT_EQ(orvex::UpdateDecorList(s, HWND(0), nullptr), 1);
                const std::vector<int> doors = DoorParts(rank);
                // A base unit's script draws its carcass twice: each door panel takes the front.
                ASSERT_EQ(doors.size(), u.z == 0 && std::strcmp(u.reference, "FLV") != 0 ? 2u : 1u);
                const std::vector<int> parts = PartsOf(rank);
                for (const int door : doors) {
                    EXPECT_EQ(FrontPart(door).flags & kPartDecorToBuild, 0);

                    // The door part's face: its origin and sides, in the plan.
                    const std::vector<POINT3D> face = PartPoints(door);
                    ASSERT_GE(face.size(), 4u);
                    const double ux = face[1].x - face[0].x, uy = face[1].y - face[0].y;
                    const double width = std::hypot(ux, uy);
                    ASSERT_NEAR(width, u.width, 1);
                    EXPECT_NEAR(ux / width, std::cos(at.turn), 1e-6)
                        << "the face turns with the unit";
                    EXPECT_NEAR(uy / width, std::sin(at.turn), 1e-6);
                    EXPECT_EQ(+face[0].z, u.bottom);
                    EXPECT_EQ(+face[2].z, u.bottom + kFrontHeight);

                    std::vector<FrontBox> panels, joints;
                    std::vector<DECORCALL> calls;
                    std::vector<POINT2D> centres; // of the handles, in door units
                    for (const FrontPrim& g : DoorDecor(door)) {
                        if (g.prim.type == primkind::kPolygon && g.points.size() == 4) {
                            panels.push_back(g.Box());
                            EXPECT_EQ(+g.prim.colourClass, kFrontPanelClass);
                            if (panels.size() == 1 && u.doors == 1 && at.turn == 0 &&
                                door == doors[0])
                                // A copy: push_back would bind a reference to a packed field.
                                panelColours.push_back(uint32_t{g.prim.brush.color});
                        } else if (g.prim.type == primkind::kPolyline && g.points.size() == 5) {
                            EXPECT_EQ(+g.points.front().x, +g.points.back().x) << "a closed joint";
                            EXPECT_EQ(+g.points.front().y, +g.points.back().y) << "a closed joint";
                            joints.push_back(g.Box());
                        } else if (g.prim.type == primkind::kHandle) {
                            ASSERT_GE(g.points.size() * sizeof(POINT2D), sizeof(DECORCALL));
                            DECORCALL call;
                            std::memcpy(&call, g.points.data(), sizeof call);
                            calls.push_back(call);
                        } else {
                            ADD_FAILURE() << "unexpected decor primitive of type " << +g.prim.type;
                        }
                    }
                    ASSERT_EQ(panels.size(), size_t(u.doors));
                    ASSERT_EQ(joints.size(), size_t(u.doors));
                    ASSERT_EQ(calls.size(), size_t(u.doors));
                    const int share = u.width / u.doors;
                    for (int k = 0; k < u.doors; ++k) {
                        SCOPED_TRACE(k);
                        const FrontBox& p = panels[size_t(k)];
                        EXPECT_EQ(p.x0, k * share + kFrontJointInset);
                        EXPECT_EQ(p.x1, (k + 1) * share - kFrontJointInset);
                        EXPECT_EQ(p.y0, kFrontJointInset);
                        EXPECT_EQ(p.y1, kFrontHeight - kFrontJointInset);
                        EXPECT_EQ(joints[size_t(k)].x0, p.x0);
                        EXPECT_EQ(joints[size_t(k)].x1, p.x1);
                        EXPECT_EQ(joints[size_t(k)].y0, p.y0);
                        EXPECT_EQ(joints[size_t(k)].y1, p.y1);
                        // A single door, and the first of a pair, has its handle on its right.
                        const DECORCALL& call = calls[size_t(k)];
                        const int x = k == 0 ? (k + 1) * share - kFrontHandleFromEdge
                                             : k * share + kFrontHandleFromEdge;
                        const int y = u.handleAtTop ? kFrontHeight - kFrontHandleFromEnd
                                                    : kFrontHandleFromEnd;
                        // A bar, longer than high, has its end at the door's handle point and
                        // lies inward from it; a knob is centred on it. The call point is the
                        // handle's middle.
                        const int inward = k == 0 ? -1 : 1;
                        const int middle = bar ? x + inward * handleHalf : x;
                        EXPECT_NEAR(call.x, middle, 1);
                        EXPECT_NEAR(call.y, y, 1);
                        EXPECT_EQ(call.width, uint32_t(2 * handleHalf));
                        centres.push_back(POINT2D{middle, y});
                    }
                    // The handles' 3D blocks: extra parts of the entry, standing out in front of
                    // the door's face, each on its door and centred on its call point: their
                    // end faces half the handle's length either side of it.
                    const double vx = ux / width, vy = uy / width;
                    const double nx = -vy, ny = vx; // out of the front
                    std::vector<int> handleParts;
                    for (int part : parts)
                        if (part >= built + builtParts) handleParts.push_back(part);
                    ASSERT_FALSE(handleParts.empty()) << "the handles are 3D blocks of the entry";
                    std::vector<bool> startMet(size_t(u.doors), false),
                        endMet(size_t(u.doors), false);
                    for (int part : handleParts) {
                        double along0 = 1e18, along1 = -1e18, up0 = 1e18, up1 = -1e18, out0 = 1e18;
                        for (const POINT3D& q : PartPoints(part)) {
                            const double dx = q.x - face[0].x, dy = q.y - face[0].y;
                            const double along = dx * vx + dy * vy, out = dx * nx + dy * ny;
                            along0 = std::min(along0, along), along1 = std::max(along1, along);
                            up0 = std::min(up0, double(q.z - u.bottom));
                            up1 = std::max(up1, double(q.z - u.bottom));
                            out0 = std::min(out0, out);
                        }
                        EXPECT_GE(out0, -1) << "a handle stands in front of the door";
                        bool onADoor = false;
                        for (int k = 0; k < u.doors; ++k) {
                            const POINT2D& c = centres[size_t(k)];
                            if (along0 < c.x - handleHalf - 2 || along1 > c.x + handleHalf + 2 ||
                                up0 < c.y - handleHalf - 2 || up1 > c.y + handleHalf + 2)
                                continue;
                            onADoor = along0 >= k * share && along1 <= (k + 1) * share;
                            const double cz = (up0 + up1) / 2;
                            if (along1 - along0 > 2 || std::fabs(cz - c.y) > 2) continue;
                            if (std::fabs(along0 - (c.x - handleHalf)) <= 2)
                                startMet[size_t(k)] = true;
                            if (std::fabs(along0 - (c.x + handleHalf)) <= 2)
                                endMet[size_t(k)] = true;
                        }
                        EXPECT_TRUE(onADoor) << "handle part " << part << " from " << along0
                                             << " to " << along1 << " along the front";
                    }
                    for (int k = 0; k < u.doors; ++k) {
                        EXPECT_TRUE(startMet[size_t(k)] && endMet[size_t(k)])
                            << "no handle block round the call of door " << k;
                    }
                }
                ASSERT_EQ(Space()->SetFlatDecorMode(0), 1);
            }
        }
    }
    // Each model's front finish colours its panels.
    ASSERT_EQ(panelColours.size(), 3u * 6u);
    EXPECT_NE(panelColours[0], panelColours[6]);
    EXPECT_NE(panelColours[6], panelColours[12]);
    EXPECT_NE(panelColours[0], panelColours[12]);
}

// Seen from the room, the front of a unit projects the same wherever the room lies and however
// the unit is turned, the camera standing in the same place before its doors: per door a panel
// and its joint within the door's view bounds, the doors of a pair side by side.
TEST_F(DecorDemoFronts, TheViewOfAFrontFollowsTheUnitAnywhere) {
    const FrontUnit units[] = {kFrontUnits[1], kFrontUnits[4], kFrontUnits[7], kFrontUnits[9]};
    for (const FrontUnit& u : units) {
        std::vector<FrontBox> seenAtOrigin;
        for (const FrontPlacement& at : kFrontPlacements) {
            SCOPED_TRACE(testing::Message()
                         << u.reference << " at " << at.x << "," << at.y << " turned " << at.turn);
            FreshFrontScene();
            const int rank = PlaceUnit(u, at, kFrontFinishes[0]);
            ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
            // The camera 3 m before the front's middle, a little above it.
            const double c = std::cos(at.turn), sn = std::sin(at.turn);
            const double lx = u.width / 2.0, ly = 3000;
            LookAlongMinusY(POINT3D{int32_t(std::lround(at.x + lx * c - ly * sn)),
                                    int32_t(std::lround(at.y + lx * sn + ly * c)), u.z + 500, 0});
            Space()->perspective.h = M_PI + at.turn;
            Space()->perspective.UpdateTrigAndClipPlanes();
            Space()->perspective.UpdateCameraAxesEye();
            Space()->perspective.UpdateTrigAndClipPlanes();
            Space()->flags &= ~kStoreParallel;
            ASSERT_EQ(Space()->Observe(HDC(0), nullptr), 1);
            ASSERT_EQ(orvex::UpdateDecorList(s, HWND(0), nullptr), 1);
            const int door = DoorParts(rank).at(0);
            const ENTRY3DPART part = FrontPart(door);
            std::vector<FrontBox> seen;
            for (const FrontPrim& g : DoorDecor(door)) {
                for (const POINT2D& q : g.points) {
                    EXPECT_GE(+q.x, part.bounds[0] - 1);
                    EXPECT_LE(+q.x, part.bounds[3] + 1);
                    EXPECT_GE(+q.y, part.bounds[1] - 1);
                    EXPECT_LE(+q.y, part.bounds[4] + 1);
                }
                if (g.prim.type == primkind::kPolyline && g.points.size() == 5)
                    seen.push_back(g.Box());
            }
            ASSERT_EQ(seen.size(), size_t(u.doors));
            // Seen from before the unit, its first door (on its left edge) is on the view's right.
            if (u.doors == 2) {
                EXPECT_LE(seen[1].x1, seen[0].x0 + 1) << "the doors side by side";
            }
            if (seenAtOrigin.empty()) {
                seenAtOrigin = seen;
                continue;
            }
            for (size_t k = 0; k < seen.size(); ++k) {
                // The plan's millimetres round differently away from the origin and turned.
                EXPECT_NEAR(seen[k].x0, seenAtOrigin[k].x0, kFrontViewSlack) << k;
                EXPECT_NEAR(seen[k].x1, seenAtOrigin[k].x1, kFrontViewSlack) << k;
                EXPECT_NEAR(seen[k].y0, seenAtOrigin[k].y0, kFrontViewSlack) << k;
                EXPECT_NEAR(seen[k].y1, seenAtOrigin[k].y1, kFrontViewSlack) << k;
            }
        }
    }
}

// The other maker's appliance built in behind a unit's front (the dishwasher) carries no decor
// of its own; the oven, in sight in its column's opening, and the hood, in sight under the wall
// units, carry their maker's front on their one front part (the oven's door, window,
// handle bar, display and two knobs). The units beside them keep their fronts.
TEST_F(DecorDemoFronts, TheSecondCataloguesAppliancesCarryOnlyTheirMakersFronts) {
    ASSERT_NE(LoadWhole("DEMO2"), nullptr);
    const int unit = PlaceUnit(kFrontUnits[2], kFrontPlacements[1], kFrontFinishes[1]);
    struct Appliance {
        const char* reference;
        bool front;
        int rank;
    };
    Appliance appliances[] = {{"NFOUR", true, -1}, {"NLV", false, -1}, {"NHOTTE", true, -1}};
    int32_t y = 15600;
    for (Appliance& a : appliances) {
        OBJECT o;
        ASSERT_EQ(o.InitFromReference("DEMO2", a.reference, 0, 0), 1) << a.reference;
        o.host = o.parent = -1;
        o.pos = POINT3D{20000, y, 0, 0};
        o.angle = M_PI / 2;
        y += 700;
        a.rank = AppendTestRecord(s, o, 100);
    }
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    ASSERT_EQ(Space()->SetFlatDecorMode(1), 1);
    ASSERT_EQ(orvex::UpdateDecorList(s, HWND(0), nullptr), 1);
    for (const Appliance& a : appliances) {
        SCOPED_TRACE(a.reference);
        const std::vector<int> fronts = DoorParts(a.rank);
        if (!a.front) {
            EXPECT_TRUE(fronts.empty());
            for (int part : PartsOf(a.rank))
                EXPECT_TRUE(DoorDecor(part).empty()) << part;
            continue;
        }
        ASSERT_EQ(fronts.size(), 1u);
        EXPECT_FALSE(DoorDecor(fronts[0]).empty()) << "the maker's front";
    }
    const std::vector<int> doors = DoorParts(unit);
    ASSERT_EQ(doors.size(), 2u);
    for (int door : doors)
        EXPECT_EQ(DoorDecor(door).size(), 3u) << "panel, joint and handle";
    ASSERT_EQ(Space()->SetFlatDecorMode(0), 1);
}

// Bad requests: a rank outside the entries builds nothing and answers 1; a block outside the
// catalogue finds no decor positions, so the door is rebuilt bare; without a catalogue, as
// for a picture object, a blank one stands in.
TEST_F(DecorDemoFronts, BadRequestsBuildNothingOrABareDoor) {
    const int rank = PlaceUnit(kFrontUnits[2], kFrontPlacements[2], kFrontFinishes[0]);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    const OBJECT* o = s->UseObject(rank);
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    ASSERT_NE(c, nullptr);
    const int door = DoorParts(rank).at(0);
    auto run = [&](int entry, const CATALOG* catalogue, int block, uint8_t kind, int* built) {
        return orvex::BuildEntry3DDecor(Space(), entry,
                                        {.catalog = catalogue,
                                         .file = file,
                                         .block = block,
                                         .modelChoice = o->model >= 0 ? o->model + 1 : -1,
                                         .texture = int16_t(o->baseTexture),
                                         .objectKind = kind},
                                        built);
    };
    for (const int entry : {-1, Space()->GetEntry3DNb(), INT32_MAX, INT32_MIN}) {
        int built = -1;
        EXPECT_EQ(run(entry, c, o->block, 0, &built), 1) << entry;
        EXPECT_EQ(built, 0) << entry;
    }
    EXPECT_EQ(run(rank, c, o->block, 0, nullptr), 1) << "no place for the answer is fine";
    struct Case {
        const char* name;
        const CATALOG* catalogue;
        int block;
        uint8_t kind;
        size_t decor;
    };
    const Case cases[] = {
        {"the unit's own block", c, o->block, 0, 2}, {"a block past the catalogue", c, 30000, 0, 0},
        {"a negative block", c, -5, 0, 0},           {"no catalogue", nullptr, o->block, 0, 0},
        {"a picture object", c, o->block, 15, 0},    {"a bitmap object", c, o->block, 20, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        orvex::InvalidateAllEntriesDecor(Space());
        int built = -1;
        EXPECT_EQ(run(rank, k.catalogue, k.block, k.kind, &built), 1);
        EXPECT_EQ(built, 1);
        EXPECT_EQ(DoorDecor(door).size(), k.decor);
        EXPECT_EQ(FrontPart(door).flags & kPartDecorToBuild, 0);
    }
}

} // namespace
