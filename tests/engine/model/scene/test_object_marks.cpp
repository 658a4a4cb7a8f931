// Object marks, labels, layers, entry state, draw order, redraw rectangles and absence.
#include "engine/draw/string_draw.h"
#include "engine/base/string.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object_marks.h"
#include "engine/draw/drawprim.h"
#include "engine/geometry/primitive.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kNumberMarks = 0x1;
constexpr uint32_t kReferenceMarks = 0x2;
constexpr uint32_t kUserTextMarks = 0x4;

DRAWPRIM Prim(uint8_t type) {
    DRAWPRIM p;
    p.Init(type);
    p.colourClass = 3;
    return p;
}

POINT2D AngleSlot(double a) {
    POINT2D slot;
    std::memcpy(&slot, &a, sizeof a);
    return slot;
}

std::string Text1(SCENE* s, int rank) {
    char out[256];
    s->BuildObjectText1(rank, out, sizeof out);
    return out;
}

std::string Text2(SCENE* s, int rank) {
    char out[256];
    s->BuildObjectText2(rank, out, sizeof out);
    return out;
}

std::string MarkText(SCENE* s, int rank) {
    char out[256];
    s->GetObjectMarkText(rank, out, sizeof out);
    return out;
}

// Scenes whose objects have entries at their ranks in both stores.
class Marks : public SceneTest {
  protected:
    // A numbered system object with a plan entry: a rectangle outline (xmin, ymin)-(xmax, ymax).
    int Add(uint8_t kind, int32_t number, RECT2D outline = {0, 0, 600, 580}) {
        const int r = AddTestObject(s, 100 + s->GetObjectNb(), kObjNumbered, "");
        OBJECT* o = s->UseObject(r);
        o->kind = kind;
        o->number = number;
        o->size = POINT3D{600, 580, 720, 0};
        o->quantity = 100;
        o->mmPerUnit = 1;
        EXPECT_EQ(s->store2D.ResetEntry(r), 1);
        EXPECT_EQ(s->store3D.ResetEntry3D(r), 1);
        const POINT2D pts[4] = {{outline.xmin, outline.ymin},
                                {outline.xmax, outline.ymin},
                                {outline.xmax, outline.ymax},
                                {outline.xmin, outline.ymax}};
        EXPECT_EQ(s->store2D.AddEntryPrimitive(r, Prim(primkind::kPolyline), pts, 4), 1);
        return r;
    }
    void LabelBox(int rank, int32_t x, int32_t y, double angle) {
        const POINT2D slots[3] = {{x, y}, {0, 0}, AngleSlot(angle)};
        ASSERT_EQ(s->store2D.AddEntryPrimitive(rank, Prim(primkind::kLabelBox), slots, 3), 1);
    }
    std::vector<RECT2D> Rects() const {
        const LIST* l = s->UseMember(kMemberRedrawRects);
        std::vector<RECT2D> v;
        for (int i = 0; i < l->count; ++i)
            v.push_back(*static_cast<const RECT2D*>(l->UseItem(i)));
        return v;
    }
    void SetUp() override {
        SceneTest::SetUp();
        s->markFontHeight = 100;
        s->options2 = kNumberMarks;
        std::memcpy(s->unitLabel, "mm", 2);
        std::memcpy(s->areaLabel, "m2", 2);
    }
};

// ---- mark text ----

TEST_F(Marks, TextFollowsTheFirstMarkOptionThatIsOn) {
    const int r = Add(OBJTYPE_STANDARD, 7);
    OBJECT* o = s->UseObject(r);
    std::strcpy(o->baseRef, "MB1P060");
    std::strcpy(o->userRef, "sink side");
    s->options2 = kNumberMarks | kReferenceMarks | kUserTextMarks;
    EXPECT_EQ(MarkText(s, r), "7");
    s->options2 = kReferenceMarks | kUserTextMarks;
    EXPECT_EQ(MarkText(s, r), "MB1P060");
    std::strcpy(o->shownRef, "MY-REF");
    EXPECT_EQ(MarkText(s, r), "MY-REF") << "the reference given for the object wins";
    s->options2 = kUserTextMarks;
    EXPECT_EQ(MarkText(s, r), "sink side");
    s->options2 = 0;
    EXPECT_EQ(MarkText(s, r), "");
    EXPECT_EQ(s->GetObjectMarkText(99, nullptr, 0), 0);
}

TEST_F(Marks, ReferenceTextListsTheCodesOfPricedConstituentsThatFollow) {
    s->options2 = kReferenceMarks;
    const int r = Add(OBJTYPE_STANDARD, 1);
    std::strcpy(s->UseObject(r)->baseRef, "MB1P060");
    struct Part {
        const char* baseRef;
        uint32_t state;
        uint16_t blockFlags;
    } parts[] = {
        {"PLINTHE_NOIR", kObjComponent, kObjBlockPriced},                 // added: "PLINTHE"
        {"TITRE", kObjComponent, kObjBlockPriced | 0x0020},               // a title: skipped
        {"GRATUIT", kObjComponent, 0},                                    // not priced: skipped
        {"ABSENT", kObjComponent | kObjRemovedByChoice, kObjBlockPriced}, // absent: skipped
        {"POIGNEE", kObjComponent, kObjBlockPriced},                      // added: "POIGNEE"
    };
    for (const Part& p : parts) {
        const int c = Add(OBJTYPE_STANDARD, 0);
        OBJECT* o = s->UseObject(c);
        std::strcpy(o->baseRef, p.baseRef);
        o->state = p.state;
        o->blockFlags = p.blockFlags;
        o->parent = 0;
    }
    // The run of constituents ends at the first object that is not one.
    const int after = Add(OBJTYPE_STANDARD, 2);
    std::strcpy(s->UseObject(after)->baseRef, "APRES");
    const int late = Add(OBJTYPE_STANDARD, 0);
    s->UseObject(late)->state = kObjComponent;
    s->UseObject(late)->parent = 0;
    s->UseObject(late)->blockFlags = kObjBlockPriced;
    std::strcpy(s->UseObject(late)->baseRef, "TROPTARD");
    EXPECT_EQ(MarkText(s, r), "MB1P060\r\nPLINTHE POIGNEE");
    // A linear article lists no constituents.
    s->UseObject(r)->kind = OBJTYPE_LINEAR;
    EXPECT_EQ(MarkText(s, r), "MB1P060");
}

TEST_F(Marks, SuffixGivesTheQuantityOrTheSurface) {
    const int r = Add(OBJTYPE_PLAN, 3);
    OBJECT* o = s->UseObject(r);
    s->options2 = kNumberMarks | 0x100 | 0x200;
    EXPECT_EQ(MarkText(s, r).rfind("3 (", 0), 0u) << "surface of a plan object";
    EXPECT_NE(MarkText(s, r).find(" m2)"), std::string::npos);
    o->quantity = 250;
    const std::string withQuantity = MarkText(s, r);
    EXPECT_EQ(withQuantity.rfind("3 (", 0), 0u);
    EXPECT_EQ(withQuantity.find("m2"), std::string::npos) << "the quantity comes first";
    s->options2 = kNumberMarks;
    EXPECT_EQ(MarkText(s, r), "3");
}

TEST_F(Marks, TextIsCutToTheCallersBuffer) {
    const int r = Add(OBJTYPE_STANDARD, 123456);
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(s->GetObjectMarkText(r, out, sizeof out), 6);
    EXPECT_STREQ(out, "123");
}

// ---- mark geometry and hit test ----

TEST_F(Marks, PlanMarkSitsOnTheLabelBoxOrTheEntryCentre) {
    const int r = Add(OBJTYPE_STANDARD, 7, {0, 0, 600, 580});
    char text[32];
    POINT2D corner, size;
    double angle = 1;
    ASSERT_EQ(s->GetObjectMarkGeometry(r, text, sizeof text, &corner, &size, &angle, 0), 1);
    EXPECT_STREQ(text, "7");
    SIZE measured{};
    ST33("7", &measured, 100);
    EXPECT_EQ(+size.x, measured.cx);
    EXPECT_EQ(+size.y, 100);
    EXPECT_EQ(+s->UseObject(r)->markWidth, measured.cx) << "the measured size is kept";
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(+corner.x, 300 - measured.cx / 2);
    EXPECT_EQ(+corner.y, 290 - 50);

    // A label box gives the place and an angle brought back to a readable one.
    LabelBox(r, 1000, 2000, 3 * M_PI / 4);
    ASSERT_EQ(s->GetObjectMarkGeometry(r, nullptr, 0, &corner, &size, &angle, 0), 1);
    EXPECT_NEAR(angle, -M_PI / 4, 1e-12);
    const double c = std::cos(angle), sn = std::sin(angle);
    const int32_t hw = measured.cx / 2, hh = 50;
    EXPECT_EQ(+corner.x, 1000 + std::lround(-hw * c + hh * sn));
    EXPECT_EQ(+corner.y, 2000 + std::lround(-hw * sn - hh * c));

    // The scene's options force the angle.
    s->options2 = kNumberMarks | 0x20;
    s->GetObjectMarkGeometry(r, nullptr, 0, &corner, &size, &angle, 0);
    EXPECT_NEAR(angle, M_PI / 2, 1e-12);
    s->options2 = kNumberMarks | 0x10 | 0x20;
    s->GetObjectMarkGeometry(r, nullptr, 0, &corner, &size, &angle, 0);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(+corner.x, 1000 - hw);

    // The user's offset turns with the object.
    s->UseObject(r)->markOffset[0] = POINT2D{100, 0};
    s->UseObject(r)->angle = M_PI / 2;
    s->GetObjectMarkGeometry(r, nullptr, 0, &corner, &size, &angle, 0);
    EXPECT_EQ(+corner.x, 1000 - hw);
    EXPECT_EQ(+corner.y, 2000 - hh + 100);
}

TEST_F(Marks, OnlyNumberedObjectsHaveMarksAndNeverInPerspective) {
    const int r = Add(OBJTYPE_STANDARD, 7);
    POINT2D corner;
    EXPECT_EQ(s->GetObjectMarkGeometry(r, nullptr, 0, &corner, nullptr, nullptr, 2), 0);
    s->UseObject(r)->state &= ~kObjNumbered;
    EXPECT_EQ(s->GetObjectMarkGeometry(r, nullptr, 0, &corner, nullptr, nullptr, 0), 0);
    EXPECT_EQ(s->GetObjectMarkGeometry(-1, nullptr, 0, &corner, nullptr, nullptr, 0), 0);
}

TEST_F(Marks, ElevationMarkStandsOnTheObjectsThreeDEntry) {
    const int r = Add(OBJTYPE_STANDARD, 7);
    // One part in the 3D entry with a projected outline (2000, 0)-(2600, 720).
    ENTRY3DPART part{};
    ASSERT_EQ(s->store3D.parts.AddItemInCluster(&part, r), 1);
    ASSERT_EQ(s->store3D.ResetEntry(s->store3D.GetEntryNb()), 1);
    const int e = s->store3D.GetEntryNb() - 1;
    const POINT2D pts[4] = {{2000, 0}, {2600, 0}, {2600, 720}, {2000, 720}};
    ASSERT_EQ(s->store3D.AddEntryPrimitive(e, Prim(primkind::kPolyline), pts, 4), 1);
    char text[8];
    POINT2D corner, size;
    double angle = 1;
    // The mark is small beside the object: it sits its own height above the altitude.
    OBJECT* o = s->UseObject(r);
    o->pos.z = 0;
    ASSERT_EQ(s->GetObjectMarkGeometry(r, text, sizeof text, &corner, &size, &angle, 1), 1);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(+corner.x, 2300 - size.x / 2);
    EXPECT_EQ(+corner.y, 100 - 50);
    // Hanging: below its altitude.
    o->altitudeType = ALTITUDETYPE_UNDER;
    o->pos.z = 2160;
    s->GetObjectMarkGeometry(r, nullptr, 0, &corner, &size, &angle, 1);
    EXPECT_EQ(+corner.y, 2060 - 50);
    // A mark too tall for the object stays at the entry's centre.
    s->markFontHeight = 400;
    s->GetObjectMarkGeometry(r, text, sizeof text, &corner, &size, &angle, 1);
    EXPECT_EQ(+corner.y, 360 - 200);
}

TEST_F(Marks, HitIsStrictlyInsideTheTurnedRectangle) {
    const int r = Add(OBJTYPE_STANDARD, 7);
    LabelBox(r, 1000, 1000, 0);
    char text[8];
    POINT2D corner, size;
    double a = 1;
    ASSERT_EQ(s->GetObjectMarkGeometry(r, text, sizeof text, &corner, &size, &a, 0), 1);
    ASSERT_EQ(a, 0);
    const POINT2D centre{1000, 1000};
    EXPECT_EQ(s->IsPointInObjectMark(r, &centre, 0), 1);
    // The border is outside: corner, edges, and one unit inside them is in.
    const struct {
        int32_t dx, dy;
        int in;
    } cases[] = {{0, 0, 0}, {size.x / 2, 0, 0},          {0, size.y / 2, 0}, {size.x, size.y, 0},
                 {1, 1, 1}, {size.x - 1, size.y - 1, 1}, {-1, 1, 0},         {size.x + 1, 1, 0}};
    for (const auto& k : cases) {
        const POINT2D p{corner.x + k.dx, corner.y + k.dy};
        EXPECT_EQ(s->IsPointInObjectMark(r, &p, 0), k.in) << k.dx << "," << k.dy;
    }
    EXPECT_EQ(s->IsPointInObjectMark(r, &centre, 2), 0) << "no marks in perspective";
    EXPECT_EQ(s->IsPointInObjectMark(r, nullptr, 0), 0);
    // Turned a quarter: a point beside the centre along the text's length falls outside.
    s->options2 = kNumberMarks | 0x20;
    const POINT2D along{1000 + size.y, 1000};
    EXPECT_EQ(s->IsPointInObjectMark(r, &along, 0), 0);
    const POINT2D across{1000, 1000 + size.x / 2 - 1};
    EXPECT_EQ(s->IsPointInObjectMark(r, &across, 0), 1);
    s->options2 = 0x10;
    EXPECT_EQ(s->IsPointInObjectMark(r, &centre, 0), 0) << "the scene shows no marks";
}

TEST_F(Marks, EmptyReferenceMarkIsNeitherHitNorDrawn) {
    s->options2 = kReferenceMarks;
    const int r = Add(OBJTYPE_STANDARD, 7);
    const POINT2D centre{300, 290};
    EXPECT_EQ(s->IsPointInObjectMark(r, &centre, 0), 0);
    EXPECT_EQ(s->DrawObjectMarkFrame(r, 0, 0, 0), 0);
    std::strcpy(s->UseObject(r)->baseRef, "REF");
    EXPECT_EQ(s->IsPointInObjectMark(r, &centre, 0), 1);
    EXPECT_EQ(s->DrawObjectMarkFrame(r, 5, 5, 0), 1);
    s->viewMode = 2;
    EXPECT_EQ(s->DrawObjectMarkFrame(r, 0, 0, 0), 0);
}

// ---- labels ----

TEST_F(Marks, ListLineKeepsItsColumns) {
    // A counted object shows its reference like a catalogued one.
    const int r = Add(OBJTYPE_OPEN, 12);
    OBJECT* o = s->UseObject(r);
    std::strcpy(o->baseRef, "AVERYLONGREFERENCE-0123456789");
    std::memcpy(o->name, "A name exactly thirty-two chars!", 32); // no room for its NUL
    o->eltFlags = kObjEltRight;
    EXPECT_EQ(Text2(s, r), "  12 AVERYLONGREFERED A name exactly thirty-two chars"
                           "   600  580  720");
    // Sizes that are not positive become blanks; a plan object shows its height alone.
    o->size = POINT3D{0, -5, 720, 0};
    EXPECT_EQ(Text2(s, r).substr(53), std::string(13, ' ') + "720");
    o->kind = OBJTYPE_PLAN;
    EXPECT_EQ(Text2(s, r).substr(0, 20), "  12                ") << "no reference";
    EXPECT_EQ(Text2(s, r).substr(53), std::string(13, ' ') + "720");
    // A system object shows no reference and no number column when not numbered.
    o->state = 0;
    o->eltFlags = 0;
    EXPECT_EQ(Text2(s, r).substr(0, 22), std::string(22, ' '));
    EXPECT_EQ(Text2(s, 5), "");
}

TEST_F(Marks, DescriptiveLabelOfSystemKinds) {
    const int text = Add(OBJTYPE_TEXT, 2);
    std::strcpy(s->UseObject(text)->name, "Texte");
    OBJECT_StoreCatalogName(s->UseObject(text)->catalog, "Bonjour");
    EXPECT_EQ(Text1(s, text), "Texte n\xB0"
                              "2 = Bonjour");
    s->UseObject(text)->state &= ~kObjNumbered;
    std::memset(s->UseObject(text)->catalog, 0, kObjectCatalogNameSize);
    EXPECT_EQ(Text1(s, text), "Texte 2") << "no size part for a text";
    s->UseObject(text)->number = 0;
    EXPECT_EQ(Text1(s, text), "Texte");
    EXPECT_EQ(Text1(s, 42), "");
    char small[6];
    EXPECT_EQ(s->BuildObjectText1(text, small, sizeof small), 5);
    EXPECT_STREQ(small, "Texte");
}

TEST_F(Marks, DescriptiveLabelNamesHandAndHost) {
    const int wall = Add(OBJTYPE_WALL, 3);
    std::strcpy(s->UseObject(wall)->name, "Mur");
    const int door = Add(OBJTYPE_DOOR, 1);
    OBJECT* o = s->UseObject(door);
    std::strcpy(o->name, "Porte");
    o->host = s->UseObject(wall)->order;
    o->eltFlags = kObjEltLeft;
    const std::string t = Text1(s, door);
    EXPECT_NE(t.find(") G -> Mur n\xB0"
                     "3"),
              std::string::npos)
        << t;
    o->eltFlags = kObjEltRight;
    EXPECT_NE(Text1(s, door).find(") D -> Mur"), std::string::npos);
}

// ---- layers and entry state ----

class Layers : public Marks {
  protected:
    // A layer record of a view for a group: layer `layer` gets colours and flags.
    void SetLayer(int view, uint8_t group, int layer, uint8_t c0, uint8_t c1, uint8_t c2,
                  uint8_t flags) {
        LIST* table = s->UseMember(kMemberLayers2D + view);
        uint8_t* record = nullptr;
        for (int i = 0; i < table->count; ++i) {
            auto* item = static_cast<uint8_t*>(table->UseItem(i));
            if (item[0] == group) record = item;
        }
        if (!record) {
            std::vector<uint8_t> fresh(size_t(table->itemSize), 0);
            fresh[0] = group;
            for (int l = 0; l < 32; ++l)
                fresh[size_t(1 + l * 7 + 3)] = 15;
            ASSERT_EQ(table->AddItem(fresh.data()), 1);
            record = static_cast<uint8_t*>(table->UseItem(table->count - 1));
        }
        uint8_t* at = record + 1 + layer * 7;
        at[0] = c0;
        at[1] = c1;
        at[2] = c2;
        at[3] = flags;
    }
    int Object(uint8_t group, uint8_t layer) {
        const int r = Add(OBJTYPE_STANDARD, 0);
        OBJECT* o = s->UseObject(r);
        o->state = 0;
        o->topic = group;
        o->layer = layer;
        for (int v = 0; v < 3; ++v)
            o->layerFlags[v] = 15;
        return r;
    }
};

TEST_F(Layers, TableGivesColoursAndFlagsPerView) {
    const int r = Object(4, 2);
    SetLayer(0, 4, 2, 10, 20, 30, 0x1 | 0x8);
    SetLayer(1, 4, 2, 1, 2, 3, 0x8);
    EXPECT_EQ(s->ApplyObjectLayers(r, 0), 1);
    const OBJECT* o = s->UseObject(r);
    EXPECT_EQ(+o->viewColours[0][0], 30) << "colour bytes are stored last first";
    EXPECT_EQ(+o->viewColours[0][2], 10);
    EXPECT_EQ(+o->layerFlags[0], 0x9);
    EXPECT_EQ(+o->layerFlags[1], 0x8);
    EXPECT_EQ(+o->layerFlags[2], 15) << "no record: colours 0 and flags 15";
    EXPECT_EQ(+o->viewColours[2][0], 0);
    EXPECT_EQ(+o->state & kObjHiddenByLayer, 0u) << "visible in plan, the current view";
    EXPECT_EQ(s->ApplyObjectLayers(r, 0), 0) << "nothing changes the second time";
    s->viewMode = 1;
    s->UseObject(r)->layerFlags[1] = 15;
    EXPECT_EQ(s->ApplyObjectLayers(r, 0), 1);
    EXPECT_NE(+s->UseObject(r)->state & kObjHiddenByLayer, 0u);
}

TEST_F(Layers, HiddenLayerHidesAndUnselectsInTheCurrentView) {
    const int r = Object(1, 0);
    s->UseObject(r)->state |= kObjSelected | kObjActive;
    SetLayer(0, 1, 0, 0, 0, 0, 0x0);
    s->SetObjectLayer(r, -1);
    const OBJECT* o = s->UseObject(r);
    EXPECT_NE(+o->state & kObjHiddenByLayer, 0u);
    EXPECT_NE(+o->state & kObjNotSelectable, 0u);
    EXPECT_EQ(+o->state & (kObjSelected | kObjActive), 0u);
    const auto* st = static_cast<const ENTRYSTATE*>(s->store2D.states.UseItem(r));
    EXPECT_EQ(+st->bits & 0x0F, kEntryLayerHidden) << "the entry follows the state";
    // Moving it to a visible layer shows it again.
    SetLayer(0, 1, 3, 0, 0, 0, 0x9);
    s->SetObjectLayer(r, 3);
    EXPECT_EQ(+s->UseObject(r)->layer, 3);
    EXPECT_EQ(+s->UseObject(r)->state & (kObjHiddenByLayer | kObjNotSelectable), 0u);
    EXPECT_EQ(+st->bits & 0x0F, 0);
}

TEST_F(Layers, HostsHideWhatTheyHoldAndDimensionsFollowTheirHostsChoice) {
    const int wall = Object(1, 0);
    const int door = Object(1, 1);
    const int dim = Object(1, 2);
    s->UseObject(door)->host = s->UseObject(wall)->order;
    s->UseObject(dim)->host = s->UseObject(door)->order;
    s->UseObject(dim)->kind = OBJTYPE_LINEARDIMENSION;
    SetLayer(0, 1, 0, 0, 0, 0, 0x1 | 0x8); // wall: visible, no dimensions shown
    SetLayer(0, 1, 1, 0, 0, 0, 0x1 | 0x2 | 0x8);
    SetLayer(0, 1, 2, 0, 0, 0, 0x1 | 0x2 | 0x8);
    s->ApplyObjectLayers(wall, 1);
    s->ApplyObjectLayers(door, 0);
    s->ApplyObjectLayers(dim, 0);
    EXPECT_EQ(+s->UseObject(door)->state & kObjHiddenByLayer, 0u);
    EXPECT_NE(+s->UseObject(dim)->state & kObjHiddenByLayer, 0u)
        << "a host up the chain does not show dimensions";
    // Hiding the wall reaches the door through the recursion.
    SetLayer(0, 1, 0, 0, 0, 0, 0x8);
    EXPECT_EQ(s->ApplyObjectLayers(wall, 1), 1);
    EXPECT_NE(+s->UseObject(door)->state & kObjHiddenByLayer, 0u);
}

TEST_F(Layers, EntryStateCopiesTheNibbleAndViewColours) {
    const int r = Object(1, 0);
    OBJECT* o = s->UseObject(r);
    o->state = kObjHidden | kObjDeleted | kObjNotInViewMode | kObjSelected;
    std::memcpy(o->viewColours[0], "\x05\x06\x07", 3);
    s->UpdateObjectEntriesState(r);
    const auto* st = static_cast<const ENTRYSTATE*>(s->store2D.states.UseItem(r));
    EXPECT_EQ(+st->bits & 0x0F, kEntryHiddenByUser | kEntryNotShown | kEntryDeleted);
    EXPECT_EQ(+st->grey, 5);
    EXPECT_EQ(+st->patterns, 7);
    EXPECT_EQ(+o->state & kObjSelected, 0u);
    // Present and shown: the selection stays.
    o->state = kObjSelected | kObjActive;
    s->UpdateObjectEntriesState(r);
    EXPECT_EQ(+o->state, kObjSelected | kObjActive);
    o->state = kObjSelected | kObjRemovedByChoice;
    s->UpdateObjectEntriesState(r);
    EXPECT_EQ(+o->state, kObjRemovedByChoice);
}

// ---- draw order ----

// Every object of the scene at once, the hosts first.
using AllLayers = SceneTest;

TEST_F(AllLayers, LayersOfAllObjectsFollowTheTablesAndTheHosts) {
    auto O = [this](int rank) { return s->UseObject(rank); };
    // Plan layer table of group 0: walls (layer 0) hidden, layer 5 shown and selectable.
    std::array<uint8_t, 256> table{};
    table[0] = 0;
    table[1 + 0 * 7 + 3] = 0x08;
    table[1 + 5 * 7 + 3] = 0x09;
    ASSERT_EQ(+s->UseMember(kMemberLayers2D)->AddItem(table.data()), 1);

    OBJECT door = SystemTestObject(OBJTYPE_DOOR, 0, 0, 900, 200);
    door.size.z = 2100;
    door.layer = 5;
    door.topic = 0;
    door.host = 1; // the wall's order
    OBJECT wall = SystemTestObject(OBJTYPE_WALL, 0, 0, 3000, 200);
    wall.layer = 0;
    wall.topic = 0;
    OBJECT free = door;
    free.host = -1;
    const int d = AppendTestRecord(s, door, 100), w = AppendTestRecord(s, wall, 100),
              f = AppendTestRecord(s, free, 100);
    for (int r : {d, w, f})
        O(r)->layerFlags[0] = 0xff;
    s->UpdateAllObjectsLayers();
    EXPECT_EQ(+O(w)->layerFlags[0], 0x08);
    EXPECT_EQ(+O(f)->layerFlags[0], 0x09);
    // The door in a hidden wall is hidden with it.
    EXPECT_EQ(+O(d)->layerFlags[0], 0x08);
    EXPECT_TRUE(O(d)->state & kObjHiddenByLayer);
    EXPECT_FALSE(O(f)->state & kObjHiddenByLayer);
}

TEST_F(Marks, DrawOrderSortsByKeyAndKeepsEqualKeysInOrder) {
    // Keys are the drawing levels: priority + height + altitude.
    const int32_t altitudes[] = {500, 0, 500, 100};
    for (int32_t z : altitudes) {
        const int r = Add(OBJTYPE_STANDARD, 0);
        s->UseObject(r)->pos.z = z;
    }
    LIST& order = s->store2D.drawOrder;
    auto ranks = [&] {
        std::vector<int32_t> v;
        for (int i = 0; i < order.count; ++i)
            v.push_back(*static_cast<int32_t*>(order.UseItem(i)));
        return v;
    };
    EXPECT_EQ(+order.count, 0) << "appended entries are not in the draw order yet";
    for (int r = 0; r < 4; ++r)
        s->SortObjectInDrawOrder(r);
    EXPECT_EQ(ranks(), (std::vector<int32_t>{1, 3, 0, 2}));
    s->SortObjectInDrawOrder(0);
    EXPECT_EQ(ranks(), (std::vector<int32_t>{1, 3, 2, 0})) << "equal keys: the sorted one last";
    s->UseObject(2)->pos.z = -10;
    s->SortObjectInDrawOrder(2);
    EXPECT_EQ(ranks(), (std::vector<int32_t>{2, 1, 3, 0}));
    s->SortObjectInDrawOrder(9);
    EXPECT_EQ(+order.count, 4);
}

// The draw order kept by binary search is the one the straightforward scans give (remove the
// object if present, then put it before the first object of a higher level), over random
// kitchens of new objects, moved ones and ones sorted again in place, equal levels included;
// the list's capacity, which files record, follows the plain removal and insertion too.
TEST_F(Marks, DrawOrderEqualsTheScanningOrderOverRandomEdits) {
    LIST& order = s->store2D.drawOrder;
    auto ranks = [&] {
        std::vector<int32_t> v;
        for (int i = 0; i < order.count; ++i)
            v.push_back(*static_cast<int32_t*>(order.UseItem(i)));
        return v;
    };
    auto level = [&](int32_t r) { return s->UseObject(r)->GetDrawingLevel(); };
    auto scanned = [&](std::vector<int32_t> v, int32_t rank, size_t* removedAt, size_t* putAt) {
        *removedAt = v.size();
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == rank) {
                v.erase(v.begin() + long(i));
                *removedAt = i;
                break;
            }
        size_t at = v.size();
        for (size_t i = 0; i < v.size(); ++i)
            if (level(v[i]) > level(rank)) {
                at = i;
                break;
            }
        v.insert(v.begin() + long(at), rank);
        *putAt = at;
        return v;
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        order.Destroy(); // a new list of the same grow step, as the plain one below
        ScopedList plain(order.growStep, order.itemSize);
        std::mt19937 random(seed);
        const int objects = seed == 3 ? 2000 : 50 + int(random() % 200);
        std::vector<int32_t> expected;
        for (int step = 0; step < objects * 2; ++step) {
            int32_t r;
            if (s->GetObjectNb() < objects && (expected.empty() || random() % 3 != 0)) {
                r = Add(OBJTYPE_STANDARD, 0);
                // Few altitudes, so that many objects share a level.
                s->UseObject(r)->pos.z = int32_t(random() % 8) * 100;
            } else {
                r = int32_t(random() % unsigned(s->GetObjectNb()));
                if (random() % 2) s->UseObject(r)->pos.z = int32_t(random() % 8) * 100;
            }
            size_t removedAt, putAt;
            expected = scanned(expected, r, &removedAt, &putAt);
            if (removedAt < size_t(plain.l.count)) {
                ASSERT_TRUE(plain.l.RemoveItem(int(removedAt)));
            }
            ASSERT_TRUE(plain.l.InsertItem(&r, int(putAt)));
            s->SortObjectInDrawOrder(r);
            ASSERT_EQ(+order.capacity, +plain.l.capacity) << "seed " << seed << " step " << step;
            if (seed != 3 || step % 97 == 0 || step + 1 == objects * 2) {
                ASSERT_EQ(ranks(), expected) << "seed " << seed << " step " << step;
            }
        }
    }
}

// An object sorted again where it already stands is left there, yet the list's capacity is
// the one a removal and an insertion give, also just after a growth, where the removal shrinks
// the list.
TEST_F(Marks, DrawOrderSortedAgainInPlaceKeepsTheCapacityOfARemovalAndInsertion) {
    LIST& order = s->store2D.drawOrder;
    order.Destroy();
    ScopedList plain(order.growStep, order.itemSize);
    for (int i = 0; i < 1200; ++i) {
        const int32_t r = Add(OBJTYPE_STANDARD, 0); // one level for all: each goes last
        s->SortObjectInDrawOrder(r);
        ASSERT_TRUE(plain.l.InsertItem(&r, plain.l.count));
        for (int again = 0; again < 2; ++again) {
            s->SortObjectInDrawOrder(r);
            ASSERT_TRUE(plain.l.RemoveItem(plain.l.count - 1));
            ASSERT_TRUE(plain.l.InsertItem(&r, plain.l.count));
            ASSERT_EQ(+order.capacity, +plain.l.capacity) << "object " << i;
        }
    }
    ASSERT_EQ(+order.count, +plain.l.count);
    EXPECT_EQ(std::memcmp(order.UseItems(), plain.l.UseItems(), size_t(order.count) * 4), 0);
}

// While the ranks of the draw order are kept (as a build of every object keeps them), sorting
// an object in gives the order the straightforward scans give, from whatever the order held just
// before: new objects and ones sorted again, many of one level, and the order changed between
// two sorts by the store (an entry inserted, entries removed from the order or renumbered in
// place with the count unchanged), by hand (a rank beyond the objects, a negative one, the list
// emptied), by objects in it raised or lowered without being sorted again (the levels the
// keeper read of them no longer hold), or under a keeper of another scene.
TEST_F(Marks, DrawOrderWithKeptRanksEqualsTheScanningOrder) {
    LIST& order = s->store2D.drawOrder;
    auto ranks = [&] {
        std::vector<int32_t> v;
        for (int i = 0; i < order.count; ++i)
            v.push_back(*static_cast<int32_t*>(order.UseItem(i)));
        return v;
    };
    auto level = [&](int32_t r) {
        const OBJECT* o = s->UseObject(r);
        return o ? o->GetDrawingLevel() : 0;
    };
    // The rank's first place found by reading the whole order and taken out, then the place
    // after the last one of its level or lower found by halving (a rank that names no object
    // is never higher): an order made by hand need not be sorted.
    auto scanned = [&](std::vector<int32_t> v, int32_t rank) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == rank) {
                v.erase(v.begin() + long(i));
                break;
            }
        size_t lo = 0, hi = v.size();
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (s->UseObject(v[mid]) && level(v[mid]) > level(rank))
                hi = mid;
            else
                lo = mid + 1;
        }
        v.insert(v.begin() + long(lo), rank);
        return v;
    };
    // A rank of the plan store with no place in the order, so that removing it renumbers the
    // order where it stands.
    auto unsorted = [&]() -> int {
        const std::vector<int32_t> v = ranks();
        for (int r = s->store2D.GetEntryNb() - 1; r >= 0; --r)
            if (std::find(v.begin(), v.end(), r) == v.end()) return r;
        return -1;
    };
    struct Case {
        const char* name;
        std::function<void(std::mt19937&)> between; // run before every fifth sort
    };
    SCENE* other = nullptr;
    const Case cases[] = {
        {"nothing else changes", [](std::mt19937&) {}},
        {"an entry inserted",
         [&](std::mt19937& random) {
             const unsigned entries = unsigned(s->store2D.GetEntryNb());
             ASSERT_EQ(s->store2D.InsertEntry(int(random() % (entries + 1))), 1);
         }},
        {"an entry removed from the order",
         [&](std::mt19937& random) {
             // Another entry takes its place at the end: entries and objects stay as many.
             if (order.count > 4) {
                 ASSERT_EQ(s->store2D.RemoveEntries(int(random() % unsigned(order.count)), 1), 1);
                 ASSERT_EQ(s->store2D.NewEntry(), 1);
             }
         }},
        {"renumbered in place",
         [&](std::mt19937&) {
             const int r = unsorted();
             const int count = order.count;
             if (r < 0) return;
             ASSERT_EQ(s->store2D.RemoveEntries(r, 1), 1);
             ASSERT_EQ(+order.count, count);
             ASSERT_EQ(s->store2D.NewEntry(), 1);
         }},
        {"a rank beyond the objects",
         [&](std::mt19937&) {
             const int32_t beyond = s->GetObjectNb() + 3;
             ASSERT_TRUE(order.AddItem(&beyond));
         }},
        {"a negative rank",
         [&](std::mt19937&) {
             const int32_t negative = -7;
             ASSERT_TRUE(order.InsertItem(&negative, 0));
         }},
        {"the order emptied", [&](std::mt19937&) { order.Destroy(); }},
        {"objects in the order raised or lowered, not sorted again",
         [&](std::mt19937& random) {
             // As a rebuild may change an object sorted before: the order is then no longer
             // sorted, and the place found must still be the one halving the records gives.
             for (int k = 0; k < 3 && order.count > 0; ++k) {
                 const int32_t r =
                     *static_cast<int32_t*>(order.UseItem(int(random() % unsigned(order.count))));
                 if (OBJECT* o = s->UseObject(r)) o->pos.z = int32_t(random() % 4) * 100 + 50;
             }
         }},
        {"kept for another scene too",
         [&](std::mt19937&) {
             if (!other) other = NewTestScene();
         }},
    };
    for (const Case& c : cases) {
        order.Destroy();
        std::mt19937 random(7);
        orvex::DrawOrderRanksHeld held(s);
        std::unique_ptr<orvex::DrawOrderRanksHeld> inner;
        for (int step = 0; step < 400; ++step) {
            if (step % 5 == 4) {
                c.between(random);
                if (other && !inner) inner = std::make_unique<orvex::DrawOrderRanksHeld>(other);
            }
            int32_t r;
            if (s->GetObjectNb() == 0 || (s->GetObjectNb() < 150 && random() % 3 != 0)) {
                r = Add(OBJTYPE_STANDARD, 0);
                // Few altitudes, so that many objects share a level.
                s->UseObject(r)->pos.z = int32_t(random() % 4) * 100;
                // Every fourth new object stays out of the order, for the renumbering case.
                if (random() % 4 == 0) continue;
            } else {
                r = int32_t(random() % unsigned(s->GetObjectNb()));
                if (random() % 2) s->UseObject(r)->pos.z = int32_t(random() % 4) * 100;
            }
            const std::vector<int32_t> expected = scanned(ranks(), r);
            s->SortObjectInDrawOrder(r);
            ASSERT_EQ(ranks(), expected) << c.name << ", step " << step;
        }
        inner.reset();
        if (other) {
            FreeTestScene(other);
            other = nullptr;
        }
    }
}

// ---- redraw rectangles ----

TEST_F(Marks, RedrawRectanglesOfObjectsAndMarks) {
    s->ClearInvalidRects();
    ASSERT_EQ(Rects().size(), 1u);
    EXPECT_EQ(+Rects()[0].xmin, -1);
    EXPECT_EQ(+Rects()[0].ymin, -1);
    EXPECT_EQ(+Rects()[0].xmax, -1);
    EXPECT_EQ(+Rects()[0].ymax, -1);
    const int r = Add(OBJTYPE_STANDARD, 7, {0, 0, 600, 580});
    char text[8];
    s->GetObjectMarkGeometry(r, text, sizeof text, nullptr, nullptr, nullptr, 0);
    s->InvalidateObject(r);
    std::vector<RECT2D> v = Rects();
    ASSERT_EQ(v.size(), 3u) << "object with mark, then the mark itself";
    EXPECT_EQ(+v[1].xmin, 0);
    EXPECT_EQ(+v[1].xmax, 600);
    const int32_t w = s->UseObject(r)->markWidth;
    EXPECT_EQ(+v[2].xmin, 300 - w / 2);
    EXPECT_EQ(+v[2].xmax, 300 - w / 2 + w);
    EXPECT_EQ(+v[2].ymin, 240);
    EXPECT_EQ(+v[2].ymax, 340);
    // Elevation and perspective only when the scene asks for them.
    s->ClearInvalidRects();
    s->viewMode = 1;
    s->InvalidateObject(r);
    EXPECT_EQ(Rects().size(), 1u);
    s->options2 |= 0x800;
    s->UseObject(r)->state &= ~kObjNumbered;
    s->InvalidateObject(r);
    EXPECT_EQ(Rects().size(), 1u) << "no 3D entry, no mark: nothing to redraw";
    s->viewMode = 2;
    s->options2 |= 0x400;
    s->InvalidateObjectMark(r);
    EXPECT_EQ(Rects().size(), 1u);
}

TEST_F(Marks, RedrawRectanglesNeverPileUpPastTheWholeViewMark) {
    // Nothing takes rectangles out of the list as the view is redrawn: a session of edits
    // would otherwise keep every rectangle it ever invalidated. Each object adds its outline
    // and its mark; invalidated from a list that starts empty (a new scene's) or from the
    // whole-view mark, many more times than the list holds.
    const int a = Add(OBJTYPE_STANDARD, 7, {0, 0, 600, 580});
    const int b = Add(OBJTYPE_STANDARD, 8, {1000, 0, 1450, 580});
    char text[8];
    for (const int r : {a, b})
        s->GetObjectMarkGeometry(r, text, sizeof text, nullptr, nullptr, nullptr, 0);
    auto isWholeView = [](const RECT2D& q) {
        return q.xmin == -1 && q.ymin == -1 && q.xmax == -1 && q.ymax == -1;
    };
    for (const bool fromWholeView : {false, true}) {
        SCOPED_TRACE(fromWholeView ? "from the whole-view mark" : "from an empty list");
        if (fromWholeView)
            s->ClearInvalidRects();
        else
            s->UseMember(kMemberRedrawRects)->Clear();
        size_t most = 0;
        for (int i = 0; i < 3 * orvex::kMostRedrawRects; ++i) {
            s->InvalidateObject(i % 2 ? b : a);
            most = std::max(most, Rects().size());
        }
        EXPECT_LE(most, size_t(orvex::kMostRedrawRects));
        // What was dropped is covered by the whole-view mark, and the last object's outline
        // and mark are still there, in the order they came.
        const std::vector<RECT2D> v = Rects();
        ASSERT_GE(v.size(), 3u);
        EXPECT_TRUE(isWholeView(v[0]));
        EXPECT_EQ(+v[v.size() - 2].xmin, 1000);
        EXPECT_EQ(+v[v.size() - 2].xmax, 1450);
        EXPECT_EQ(+v.back().ymin, 240) << "the mark";
        // Under the bound, nothing is dropped: the list from the whole-view mark keeps every
        // rectangle.
        s->ClearInvalidRects();
        s->InvalidateObject(a);
        s->InvalidateObject(b);
        EXPECT_EQ(Rects().size(), 5u);
    }
    s->ClearInvalidRects();
}

// ---- selection ----

TEST_F(Marks, SingleSelectionReplacesOrToggles) {
    for (int i = 0; i < 3; ++i)
        Add(OBJTYPE_STANDARD, i + 1);
    s->UseObject(0)->state |= kObjSelected;
    EXPECT_EQ(s->SelectSingleObject(1, 0, 0, 0), 1);
    EXPECT_EQ(+s->UseObject(0)->state & kObjSelected, 0u);
    EXPECT_NE(+s->UseObject(1)->state & (kObjSelected | kObjActive), 0u);
    EXPECT_EQ(s->SelectSingleObject(2, 1, 0, 0), 2);
    EXPECT_EQ(+s->UseObject(1)->state & kObjActive, 0u) << "one active object";
    EXPECT_EQ(s->SelectSingleObject(2, 1, 0, 0), 1) << "toggled off again";
    EXPECT_EQ(s->SelectSingleObject(-1, 0, 0, 0), 0);
}

// ---- absence ----

TEST_F(Marks, AbsenceTogglesRenumberAndSpareTheAlreadyAbsent) {
    for (int i = 0; i < 3; ++i)
        Add(OBJTYPE_STANDARD, i + 1);
    EXPECT_EQ(s->ToggleObjectAbsence(0, kObjRemovedByChoice, 0, 0), 0) << "already present";
    EXPECT_EQ(s->ToggleObjectAbsence(0, kObjRemovedByChoice, 1, 0), 1);
    EXPECT_EQ(+s->UseObject(1)->number, 1) << "the others close the gap";
    EXPECT_EQ(+s->UseObject(2)->number, 2);
    // Already removed by choice: absence through the parent changes nothing visible.
    s->UseObject(1)->number = 5;
    EXPECT_EQ(s->ToggleObjectAbsence(0, kObjAbsentThroughParent, 1, 0), 1);
    EXPECT_EQ(+s->UseObject(1)->number, 5) << "no refresh, no renumbering";
    EXPECT_EQ(s->ToggleObjectAbsence(0, kObjAbsentThroughParent, 0, 0), 1);
    s->UseObject(1)->number = 1;
    // Back: it takes the number of the count of numbered objects.
    EXPECT_EQ(s->ToggleObjectAbsence(0, kObjRemovedByChoice, 0, 0), 1);
    EXPECT_EQ(+s->UseObject(0)->number, 3);
    EXPECT_EQ(s->ToggleObjectAbsence(7, kObjRemovedByChoice, 1, 0), 0);
}

TEST_F(Marks, PresenceReachesConstituentsThroughTheirParents) {
    const int top = Add(OBJTYPE_STANDARD, 1);
    const int mid = Add(OBJTYPE_STANDARD, 0);
    const int leaf = Add(OBJTYPE_STANDARD, 0);
    const int title = Add(OBJTYPE_STANDARD, 0);
    const int other = Add(OBJTYPE_STANDARD, 2);
    for (int c : {mid, leaf, title}) {
        s->UseObject(c)->state = kObjComponent;
        s->UseObject(c)->parent = c == leaf ? s->UseObject(mid)->order : 0;
    }
    s->UseObject(title)->blockFlags = 0x0020;
    s->SetObjectPresent(top, 0);
    EXPECT_NE(+s->UseObject(top)->state & kObjRemovedByChoice, 0u);
    EXPECT_NE(+s->UseObject(mid)->state & kObjAbsentThroughParent, 0u);
    EXPECT_NE(+s->UseObject(leaf)->state & kObjAbsentThroughParent, 0u) << "through its parent";
    EXPECT_EQ(+s->UseObject(title)->state & kObjAbsentThroughParent, 0u);
    EXPECT_EQ(+s->UseObject(other)->state & kObjAbsentThroughParent, 0u);
    s->SetObjectPresent(top, 1);
    EXPECT_EQ(+s->UseObject(leaf)->state & kObjAbsentThroughParent, 0u);
    // An intermediate removed by choice keeps its own constituents absent.
    s->UseObject(mid)->state |= kObjRemovedByChoice;
    s->SetObjectPresent(top, 1);
    EXPECT_NE(+s->UseObject(leaf)->state & kObjAbsentThroughParent, 0u);
}

TEST_F(Marks, ComingBackClearsTheFollowingCountedObjectsAbsence) {
    const int r = Add(OBJTYPE_STANDARD, 1);
    const int counted = Add(OBJTYPE_OPEN, 0);
    s->UseObject(counted)->state = 0;
    s->UseObject(r)->amount = 300;
    s->UseObject(counted)->amount = 300;
    s->ToggleObjectAbsence(r, kObjRemovedByChoice, 1, 0);
    EXPECT_NE(+s->UseObject(counted)->state & kObjAbsentThroughParent, 0u);
    s->ToggleObjectAbsence(r, kObjRemovedByChoice, 0, 1);
    EXPECT_EQ(+s->UseObject(counted)->state & kObjAbsentThroughParent, 0u);
}

// ---- centres and rectangles in views ----

TEST_F(Marks, CentresOfPathObjects) {
    const int r = Add(OBJTYPE_PLAN, 1);
    POINT3D c;
    EXPECT_EQ(s->GetObjectCenterPoint(r, &c), 0) << "a plan object without a path";
    const POINT3D path[3] = {{0, 0, 0, 0}, {1001, 0, 0, 0}, {1001, 501, 0, 0}};
    ASSERT_EQ(s->SetObjectExtraData(r, 0, path, 3), 1); // a count of points
    ASSERT_EQ(s->GetObjectCenterPoint(r, &c), 1);
    EXPECT_EQ(+c.x, 500);
    EXPECT_EQ(+c.y, 250);
    s->UseObject(r)->kind = OBJTYPE_LINEAR;
    POINT2D c2;
    ASSERT_EQ(s->GetObjectCenter2D(r, &c2), 1);
    EXPECT_EQ(+c2.x, 0);
    EXPECT_EQ(+c2.y, 0);
}

TEST_F(Marks, PlanRectangleAndOutlineInView) {
    const int r = Add(OBJTYPE_STANDARD, 1, {10, 20, 610, 600});
    RECT2D rect;
    ASSERT_EQ(s->GetObjectRect2DInView(r, &rect, 0), 1);
    EXPECT_EQ(+rect.xmin, 10);
    EXPECT_EQ(+rect.ymax, 600);
    LIST points;
    points.Create(8, 12);
    ASSERT_EQ(s->GetObjectOutlineInView(r, &points, 0), 1);
    ASSERT_EQ(+points.count, 4);
    const auto* p = static_cast<const int32_t*>(points.UseItem(2));
    EXPECT_EQ(+p[0], 610);
    EXPECT_EQ(+p[1], 600);
    EXPECT_EQ(+p[2], -1);
    points.Destroy();
}

TEST_F(Marks, PickDepthInPlan) {
    const int r = Add(OBJTYPE_LINEARDIMENSION, 1);
    EXPECT_EQ(s->GetObjectPickDepth(r, nullptr), -580);
    s->UseObject(r)->kind = OBJTYPE_ARROW;
    s->UseObject(r)->pos.z = 77;
    EXPECT_EQ(s->GetObjectPickDepth(r, nullptr), 77);
    s->UseObject(r)->kind = OBJTYPE_STANDARD;
    EXPECT_EQ(s->GetObjectPickDepth(r, nullptr), s->UseObject(r)->GetDrawingLevel());
}

} // namespace

namespace {

// Catalogued articles of the demo catalogue in a millimetre scene.
class DemoMarks : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        orvex::ResetSceneLookupCaches();
        s = NewTestScene();
        s->SetMeasureUnit(0);
    }
    void TearDown() override {
        FreeTestScene(s);
        orvex::ResetSceneLookupCaches();
        DemoSpool::TearDown();
    }
    int Put(const char* reference) {
        OBJECT o;
        if (o.InitFromReference("DEMO", reference, 0, 0) != 1) return -1;
        o.id = 1 + s->GetObjectNb();
        o.order = s->GetObjectNb();
        o.host = -1;
        o.parent = -1;
        o.state |= kObjNumbered;
        o.number = 1 + s->GetObjectNb();
        if (!s->UseMember(kMemberObjects)->AddItem(&o)) return -1;
        auto* keys = reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters));
        if (!keys->AddCluster(nullptr, 0)) return -1;
        if (!s->store2D.ResetEntry(o.order) || !s->store3D.ResetEntry3D(o.order)) return -1;
        return o.order;
    }
    SCENE* s = nullptr;
};

TEST_F(DemoMarks, LabelsOfACataloguedCabinet) {
    const int r = Put("MB1P060");
    ASSERT_GE(r, 0);
    OBJECT* o = s->UseObject(r);
    o->pos.z = 0; // on the floor
    ASSERT_EQ(+o->size.x, 600);
    ASSERT_EQ(+o->size.y, 580);
    ASSERT_EQ(+o->size.z, 720);
    ASSERT_EQ(+o->pos.z, 0);
    const std::string t1 = Text1(s, r);
    EXPECT_NE(t1.find("  (L=600 P=580 H=720mm sur 0mm)"), std::string::npos) << t1;
    EXPECT_EQ(t1.rfind("MB1P060  ", 0), 0u) << "reference, two blanks, then the name: " << t1;
    EXPECT_NE(t1.find(" n\xB0"
                      "1  ("),
              std::string::npos)
        << t1;
    const std::string t2 = Text2(s, r);
    ASSERT_GE(t2.size(), 16u);
    EXPECT_EQ(t2.substr(t2.size() - 16), "   600  580  720") << t2;
    EXPECT_EQ(t2.substr(0, 20), "   1 MB1P060        ") << t2;
    // Hanging at 2,160: "sous".
    s->UseObject(r)->altitudeType = ALTITUDETYPE_UNDER;
    s->UseObject(r)->pos.z = 2160;
    EXPECT_NE(Text1(s, r).find("H=720mm sous 2160mm)"), std::string::npos) << Text1(s, r);
}

TEST_F(DemoMarks, MarkOfACabinetAndItsRedrawRectangles) {
    const int r = Put("MB1P060");
    ASSERT_GE(r, 0);
    s->options2 = 0x2;
    s->markFontHeight = 100;
    const POINT2D none{0, 0};
    EXPECT_EQ(s->IsPointInObjectMark(r, &none, 2), 0);
    char text[64];
    POINT2D corner, size;
    double a = 0;
    ASSERT_EQ(s->GetObjectMarkGeometry(r, text, sizeof text, &corner, &size, &a, 0), 1);
    EXPECT_STREQ(text, "MB1P060");
    EXPECT_EQ(s->IsPointInObjectMark(r, &corner, 0), 0) << "a point on the border";
    const POINT2D inside{corner.x + 1, corner.y + 1};
    EXPECT_EQ(s->IsPointInObjectMark(r, &inside, 0), 1);
    s->InvalidateObject(r);
    s->ClearInvalidRects();
    const LIST* rects = s->UseMember(kMemberRedrawRects);
    ASSERT_EQ(+rects->count, 1);
    const auto* only = static_cast<const RECT2D*>(rects->UseItem(0));
    EXPECT_EQ(+only->xmin, -1);
    EXPECT_EQ(+only->ymin, -1);
    EXPECT_EQ(+only->xmax, -1);
    EXPECT_EQ(+only->ymax, -1);
}

} // namespace

namespace {

class Numbering : public SceneTest {};

TEST_F(Numbering, ShiftsStayInTheObjectsClassAndSkipAbsentObjects) {
    struct Obj {
        uint8_t kind;
        uint32_t state;
        int32_t number;
    } objs[] = {
        {OBJTYPE_STANDARD, kObjNumbered, 1},
        {OBJTYPE_STANDARD, kObjNumbered, 2},
        {OBJTYPE_STANDARD, kObjNumbered | kObjRemovedByChoice, 3}, // absent: left alone
        {OBJTYPE_TEXT, 0, 2},                                      // texts count apart
        {OBJTYPE_TEXT, 0, 1},
        {OBJTYPE_STANDARD, kObjNumbered, 3},
    };
    for (const Obj& k : objs) {
        const int r = AddTestObject(s, 1 + s->GetObjectNb(), k.state, "");
        s->UseObject(r)->kind = k.kind;
        s->UseObject(r)->number = k.number;
    }
    auto numbers = [&] {
        std::vector<int32_t> v;
        for (int i = 0; i < s->GetObjectNb(); ++i)
            v.push_back(+s->UseObject(i)->number);
        return v;
    };
    s->ShiftObjectNumbers(1, 1); // room for number 2
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 2, 1, 4}));
    s->UseObject(1)->number = 2;
    s->ShiftObjectNumbers(0, 0); // number 1 leaves
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 1, 3, 2, 1, 3}));
    s->ShiftObjectNumbers(4, 0); // text number 1 leaves
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 1, 3, 1, 1, 3}));
    s->ShiftObjectNumbers(-1, 1);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 1, 3, 1, 1, 3}));
}

TEST_F(Numbering, ShiftRedrawsTheNumberMarksThatChange) {
    s->options2 = kNumberMarks;
    s->markFontHeight = 100;
    for (int i = 0; i < 3; ++i) {
        const int r = AddTestObject(s, 1 + i, kObjNumbered, "");
        s->UseObject(r)->number = i + 1;
        ASSERT_EQ(s->store2D.ResetEntry(r), 1);
        const POINT2D pts[2] = {{i * 1000, 0}, {i * 1000 + 600, 580}};
        ASSERT_EQ(s->store2D.AddEntryPrimitive(r, Prim(primkind::kPolyline), pts, 2), 1);
        char text[8];
        s->GetObjectMarkGeometry(r, text, sizeof text, nullptr, nullptr, nullptr, 0);
    }
    s->ClearInvalidRects();
    s->ShiftObjectNumbers(0, 0);
    EXPECT_EQ(s->UseMember(kMemberRedrawRects)->count, 1 + 2 * 2) << "before and after, twice";
    s->ClearInvalidRects();
    s->viewMode = 2;
    s->ShiftObjectNumbers(0, 1);
    EXPECT_EQ(s->UseMember(kMemberRedrawRects)->count, 1) << "no marks in perspective";
}

} // namespace

namespace {

class BuildGeometry : public SceneTest {};

TEST_F(BuildGeometry, PathObjectsAndSceneDrawFlags) {
    const int r = AddTestObject(s, 1, 0, "");
    OBJECT* o = s->UseObject(r);
    o->kind = OBJTYPE_PLAN;
    o->size = POINT3D{1000, 500, 20, 0};
    o->pos = POINT3D{0, 0, 300, 0};
    const POINT3D path[3] = {{0, 0, 0, 0}, {0, 1000, 0, 0}, {-500, 1000, 0, 0}};
    ASSERT_EQ(s->SetObjectExtraData(r, 0, path, 3), 1);
    POINT3D size, position;
    double az = 0, ax = 0, ay = 0, ratio = 0;
    uint32_t flags = 0;
    LIST p2, p3;
    p2.Create(4, sizeof(POINT2D));
    p3.Create(4, sizeof(POINT3D));
    s->GetObjectBuildGeometry(r, nullptr, &size, &position, &az, &ax, &ay, &ratio, &flags, &p2,
                              &p3);
    EXPECT_EQ(flags & 8, 0u);
    ASSERT_EQ(+p3.count, 3) << "the path's points";
    ASSERT_EQ(+p2.count, 3);
    EXPECT_EQ(+static_cast<const POINT3D*>(p3.UseItem(1))->z, 300) << "at the altitude";
    // Prepared for building: a plan article's outline turns clockwise, so this left-turning
    // path comes reversed.
    EXPECT_EQ(+static_cast<const POINT2D*>(p2.UseItem(0))->x, -500);
    EXPECT_EQ(+static_cast<const POINT2D*>(p2.UseItem(2))->x, 0);
    EXPECT_EQ(+static_cast<const POINT2D*>(p2.UseItem(2))->y, 0);
    s->drawFlags[0] |= 0x40;
    // Placed on its level path: from the path's first point along its first side.
    o->state |= kObjPlacedFromPath;
    s->GetObjectBuildGeometry(r, nullptr, &size, &position, &az, &ax, &ay, &ratio, &flags, nullptr,
                              nullptr);
    EXPECT_NE(flags & 8, 0u) << "the scene's draw flag";
    EXPECT_EQ(flags & 1, 0u);
    POINT2D box;
    POINT3D first;
    double sideAngle = 0, slope = 0;
    int level = 0;
    ASSERT_EQ(POINT3D::Polygon_GetBoxPlacement(path, 3, &box, &first, &sideAngle, &slope, &level),
              1);
    ASSERT_EQ(level, 1);
    EXPECT_NEAR(az, sideAngle, 1e-12) << "the first side's plan angle";
    EXPECT_EQ(+position.z, 300) << "a plan object keeps its altitude";
    EXPECT_EQ(+position.x, +first.x) << "the first side's start";
    EXPECT_EQ(+position.y, +first.y);
    // A picture placed on the same path takes the path's height.
    o->kind = OBJTYPE_BMP;
    s->GetObjectBuildGeometry(r, nullptr, &size, &position, &az, &ax, &ay, &ratio, &flags, nullptr,
                              nullptr);
    EXPECT_EQ(+position.z, +first.z);
    p2.Destroy();
    p3.Destroy();
    s->GetObjectBuildGeometry(99, nullptr, &size, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr);
}

} // namespace
