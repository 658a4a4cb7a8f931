// The editing and selection exports on a session of a private copy of the demo installation:
// placing at a scene point and at a pixel with their undo, selection by rectangle, by command
// and by id list, moves and turns of the selection, the linear articles, and a session that
// has no scene. The exports are called as a flat caller calls them; the session's scene is
// read back through the engine.
#include "engine/geometry/geomath.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_contacts.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/selection_lists.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "tests/support/exports_session.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using geom::kPi;

// The angle in [0, 2π).
double Turn(double a) {
    a = std::fmod(a, 2 * kPi);
    return a < 0 ? a + 2 * kPi : a;
}

class SceneEditingExports : public testsupport::DemoExportsSession<> {
  protected:
    // An oven (600 × 560 × 600) placed at a scene point with nothing pushed; its id.
    int32_t Oven(int32_t x, int32_t y, double angle = 0) {
        return SE1012(id_, "DEMO", "FOUR", 0, -1, -1, -1, x, y, 0, -1, angle, 0, 0, 0);
    }
    bool Selected(int32_t id) const {
        const OBJECT* o = Object(id);
        return o && (o->state & kObjSelected);
    }
    bool Deleted(int32_t id) const {
        const OBJECT* o = Object(id);
        return !o || (o->state & kObjDeleted);
    }
    int32_t ActiveId() const {
        const int r = s->GetActiveObject();
        return r >= 0 ? s->UseObject(r)->id : -1;
    }
    std::string SelectedIds() const {
        char out[256] = "unchanged";
        EXPECT_EQ(SSL002(id_, out, sizeof out), 1);
        return out;
    }
    // A wall's fill text ("fill colour,fill code;line colour,line code") with another fill
    // code; empty when the text is not of that form.
    static std::string WithFillCode(const std::string& text, const char* code) {
        const size_t comma = text.find(','), semi = text.find(';');
        if (comma == std::string::npos || semi == std::string::npos || comma > semi) return "";
        return text.substr(0, comma + 1) + code + text.substr(semi);
    }
    // The undo state as the two exports answer it.
    std::pair<int, int> UndoRedo() const { return {SE1001(id_), SE1002(id_)}; }
    // The image pixel of a scene point in a 1000 × 1000 image of the current view.
    POINT2D Pixel(int32_t x, int32_t y) const { return ImagePixel(kImage, x, y); }

    static constexpr int kImage = 1000;
};

// ---- placing and undo ----

TEST_F(SceneEditingExports, APlacedArticleTakesTheCountersIdAndIsTheOnlySelectedAndActiveObject) {
    const int32_t first = Oven(1000, 1000);
    ASSERT_NE(first, -1);
    const int32_t counter = s->nextObjectId;
    const int32_t second = Oven(3000, 1000);
    EXPECT_EQ(second, counter) << "the id the counter held before";
    EXPECT_EQ(+s->nextObjectId, counter + 1);
    EXPECT_FALSE(Selected(first));
    EXPECT_TRUE(Selected(second));
    EXPECT_EQ(SSL000(id_), 1);
    EXPECT_EQ(ActiveId(), second);
    EXPECT_EQ(+Object(second)->pos.x, 3000);
    EXPECT_EQ(+Object(second)->pos.y, 1000);
}

TEST_F(SceneEditingExports, UndoTakesThePlacedArticleAwayAndASecondUndoBringsItBack) {
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 0));
    const int32_t id = Oven(1000, 1000);
    ASSERT_NE(id, -1);
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0));
    EXPECT_EQ(SE1000(id_), 1);
    EXPECT_TRUE(Deleted(id));
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 1));
    EXPECT_EQ(SE1000(id_), 1);
    EXPECT_FALSE(Deleted(id));
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0));
}

TEST_F(SceneEditingExports, SelectingAllAndCommandsOutOfRangeRecordNothing) {
    const int32_t a = Oven(1000, 1000);
    const int32_t b = Oven(3000, 1000);
    ASSERT_EQ(SE1000(id_), 1); // b goes: redo available
    const auto before = UndoRedo();
    ASSERT_EQ(before, std::make_pair(0, 1));
    EXPECT_EQ(SE1015(id_), 1);
    EXPECT_TRUE(Selected(a));
    EXPECT_FALSE(Selected(b)) << "a deleted object is not shown";
    EXPECT_EQ(UndoRedo(), before);
    for (int command : {15, -1, 1000}) {
        EXPECT_EQ(SCN_RunEditCommand(id_, command), 0) << command;
        EXPECT_EQ(UndoRedo(), before) << command;
    }
    EXPECT_EQ(SSL000(id_), 1);
}

TEST_F(SceneEditingExports, AnUnknownReferencePlacesNothingAndRecordsNoUndo) {
    const int n = s->GetObjectNb();
    EXPECT_EQ(SE1012(id_, "DEMO", "NOSUCHREF", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(SE1012(id_, "NOSUCHCAT", "FOUR", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(SE1012(id_, nullptr, "FOUR", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(SE1012(id_, "DEMO", nullptr, 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(s->GetObjectNb(), n);
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 0));
    EXPECT_EQ(SE1011(id_, "DEMO", "NOSUCHREF", 0, -1, -1, -1, kImage, kImage, 10, 10, 0, -1, 0,
                     0, 0, 0),
              -1);
    EXPECT_EQ(SE1014(id_, "DEMO", "NOSUCHREF", 0, -1, -1, -1, 0), 0);
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 0));
    EXPECT_EQ(s->GetObjectNb(), n);
}

// Percussion pushes the new article off the one it overlaps, unless Ctrl is held: the
// restricted treatment only puts it against walls.
TEST_F(SceneEditingExports, PercussionPushesTheArticleOutOfOthersUnlessCtrlIsHeld) {
    ASSERT_NE(Oven(1000, 1000), -1);
    auto place = [&](int percussion) {
        const int32_t id = SE1012(id_, "DEMO", "FOUR", 0, -1, -1, -1, 1200, 1000, 0, -1, 0, 0,
                                  percussion, 0);
        EXPECT_NE(id, -1);
        const POINT3D p = Object(id)->pos;
        EXPECT_EQ(SE1000(id_), 1);
        return std::make_pair(+p.x, +p.y);
    };
    EXPECT_EQ(place(0), std::make_pair(1200, 1000)) << "left where it was put";
    platform::ui::SetKeyDown(VK_CONTROL, true);
    const auto held = place(1);
    platform::ui::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(held, std::make_pair(1200, 1000)) << "Ctrl held: only walls push";
    EXPECT_NE(place(1), std::make_pair(1200, 1000)) << "pushed off the first oven";
}

TEST_F(SceneEditingExports, SizesAltitudeAngleAndPoolAreTakenAsGiven) {
    const int32_t id = SE1012(id_, "DEMO", "FOUR", 0, 500, -1, -1, 2000, 1500, 0, -1, 90, 0, 0, 0);
    ASSERT_NE(id, -1);
    const OBJECT* o = Object(id);
    EXPECT_EQ(o->ObjectToSceneUnit(o->size.x), 500);
    EXPECT_NEAR(Turn(o->angle), kPi / 2, 1e-9);
    EXPECT_FALSE(o->state & kObjToBePut);
    // An altitude of type "on" is the article's own; a pooled article is still to put.
    const int32_t raised = SE1012(id_, "DEMO", "FOUR", 0, -1, -1, -1, 4000, 1500, 900, 0, 0, 0, 0, 1);
    ASSERT_NE(raised, -1);
    EXPECT_EQ(+Object(raised)->pos.z, 900);
    EXPECT_TRUE(Object(raised)->state & kObjToBePut);
}

TEST_F(SceneEditingExports, AnArticleDroppedOnAPixelFacesTheElevationsViewerWhateverItsAngle) {
    // In plan the pixel is the scene point of the view and the angle is the one given.
    const POINT2D pixel = Pixel(2000, 1500);
    const int32_t planned = SE1011(id_, "DEMO", "FOUR", 0, -1, -1, -1, kImage, kImage, pixel.x,
                                   pixel.y, 0, -1, 30, 0, 0, 0);
    ASSERT_NE(planned, -1);
    const OBJECT* o = Object(planned);
    const int32_t tolerance = std::abs(orvex::ConvertPixelCoord(s, kImage, kImage, 0, 0, 1, 1, 0) -
                                       orvex::ConvertPixelCoord(s, kImage, kImage, 0, 0, 0, 1, 0)) +
                              1;
    EXPECT_NEAR(o->pos.x, 2000, tolerance);
    EXPECT_NEAR(o->pos.y, 1500, tolerance);
    EXPECT_NEAR(Turn(o->angle), 30 * kPi / 180, 1e-9);
    EXPECT_EQ(ActiveId(), planned);

    s->viewMode = 1;
    s->store3D.elevation.h = 0.5;
    const int32_t dropped = SE1011(id_, "DEMO", "FOUR", 0, -1, -1, -1, kImage, kImage, kImage / 2,
                                   kImage / 2, 0, -1, 30, 0, 0, 0);
    ASSERT_NE(dropped, -1);
    EXPECT_NEAR(Turn(Object(dropped)->angle), Turn(0.5 + kPi), 1e-9);
}

// ---- selection ----

TEST_F(SceneEditingExports, InvertingLeavesHiddenAndDeletedObjectsUnselected) {
    const int32_t a = Oven(1000, 1000);
    const int32_t hidden = Oven(3000, 1000);
    const int32_t c = Oven(5000, 1000);
    const int32_t gone = Oven(7000, 1000);
    ASSERT_EQ(SSL003(id_, std::to_string(a).c_str()), 1);
    s->SetObjectState(s->GetObjectRankFromId(hidden), kObjHiddenByLayer, 1);
    s->SetObjectState(s->GetObjectRankFromId(gone), kObjDeleted, 1);
    EXPECT_EQ(SE1016(id_), 1);
    EXPECT_FALSE(Selected(a));
    EXPECT_FALSE(Selected(hidden));
    EXPECT_TRUE(Selected(c));
    EXPECT_FALSE(Selected(gone));
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0)) << "an inversion is undoable";
}

TEST_F(SceneEditingExports, ARectangleSelectsWhatItHoldsWholly) {
    const int32_t a = Oven(1000, 1000);
    const int32_t b = Oven(3000, 1000);
    ASSERT_NE(b, -1);
    const RECT2D ra = PlanRect(a), rb = PlanRect(b);
    const POINT2D aLow = Pixel(ra.xmin - 100, ra.ymin - 100), aHigh = Pixel(ra.xmax + 100, ra.ymax + 100);
    const POINT2D bHigh = Pixel(rb.xmax + 100, rb.ymax + 100);
    const POINT2D empty1 = Pixel(20000, 20000), empty2 = Pixel(21000, 21000);

    // One object inside: it is the active object. The corners may come in any order.
    EXPECT_EQ(SE1017(id_, kImage, kImage, aHigh.x, aHigh.y, aLow.x, aLow.y, 0), 1);
    EXPECT_TRUE(Selected(a));
    EXPECT_FALSE(Selected(b));
    EXPECT_EQ(ActiveId(), a);
    // Nothing inside: nothing selected, no active object.
    EXPECT_EQ(SE1017(id_, kImage, kImage, empty1.x, empty1.y, empty2.x, empty2.y, 0), 0);
    EXPECT_EQ(SSL000(id_), 0);
    EXPECT_EQ(ActiveId(), -1);
    // Both inside: both selected, no active object.
    EXPECT_EQ(SE1017(id_, kImage, kImage, aLow.x, aLow.y, bHigh.x, bHigh.y, 0), 2);
    EXPECT_EQ(SSL000(id_), 2);
    EXPECT_EQ(ActiveId(), -1);
    // Added to: the earlier selection and the active object stay.
    ASSERT_EQ(SE1017(id_, kImage, kImage, aLow.x, aLow.y, aHigh.x, aHigh.y, 0), 1);
    ASSERT_EQ(ActiveId(), a);
    const RECT2D rbOnly = rb;
    const POINT2D bLow = Pixel(rbOnly.xmin - 100, rbOnly.ymin - 100);
    EXPECT_EQ(SE1017(id_, kImage, kImage, bLow.x, bLow.y, bHigh.x, bHigh.y, 1), 1);
    EXPECT_TRUE(Selected(a));
    EXPECT_TRUE(Selected(b));
    EXPECT_EQ(ActiveId(), a);
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0)) << "only the placing was recorded";
}

TEST_F(SceneEditingExports, TheSelectionListComesBackInTheOrderOfTheIds) {
    std::vector<int32_t> ids;
    while (ids.empty() || ids.back() < 7) ids.push_back(Oven(int32_t(1000 * ids.size()), 1000));
    ASSERT_EQ(SSL003(id_, "7,3"), 1);
    EXPECT_EQ(SelectedIds(), "3,7");
    EXPECT_EQ(SSL001(id_, 0), 3);
    EXPECT_EQ(SSL001(id_, 1), 7);
    EXPECT_EQ(SSL001(id_, 2), -1);
    EXPECT_EQ(SSL001(id_, -1), -1);
    // Ids that name nothing are skipped; blanks lead; the active object stays.
    const int32_t active = ActiveId();
    ASSERT_EQ(SSL003(id_, "  5,99999,-4,2"), 1);
    EXPECT_EQ(SelectedIds(), "2,5");
    EXPECT_EQ(ActiveId(), active);
    // A short buffer takes what fits; nothing selected is an empty text.
    char small[3] = "xx";
    EXPECT_EQ(SSL002(id_, small, sizeof small), 1);
    EXPECT_STREQ(small, "2,");
    ASSERT_EQ(SSL003(id_, ""), 1);
    EXPECT_EQ(SelectedIds(), "");
    EXPECT_EQ(SSL001(id_, 0), -1);
    // A deleted object is no longer named.
    ASSERT_EQ(SSL003(id_, "3"), 1);
    ASSERT_EQ(SE1010(id_), 1);
    EXPECT_EQ(SelectedIds(), "");
    ASSERT_EQ(SSL003(id_, "3"), 1);
    EXPECT_EQ(SelectedIds(), "");
    // No buffer, no text: refused.
    EXPECT_EQ(SSL002(id_, nullptr, 10), 0);
    EXPECT_EQ(SSL002(id_, small, 0), 0);
    EXPECT_EQ(SSL003(id_, nullptr), 0);
}

// ---- moves and turns ----

TEST_F(SceneEditingExports, AMoveGoesFromTheOriginToTheEndOrByTheDistanceGiven) {
    const int32_t id = Oven(2000, 2000);
    ASSERT_NE(id, -1);
    const POINT3D start = Object(id)->pos;
    EXPECT_EQ(SSL005(id_, 100, 100, 0, 0, 0, 0, 350, 20, 0, 0, 0, 0, 0.0, 0, 0), 1);
    EXPECT_EQ(+Object(id)->pos.x, start.x + 250);
    EXPECT_EQ(+Object(id)->pos.y, start.y - 80);
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0));
    // E 10 units from O along x, distance 1000: a move of 1000 along x.
    EXPECT_EQ(SSL005(id_, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 1000.0, 0, 0), 1);
    EXPECT_EQ(+Object(id)->pos.x, start.x + 1250);
    EXPECT_EQ(+Object(id)->pos.y, start.y - 80);
    // Undone, it is back where the last move found it.
    ASSERT_EQ(SE1000(id_), 1);
    EXPECT_EQ(+Object(id)->pos.x, start.x + 250);
}

TEST_F(SceneEditingExports, ADuplicatingMoveLeavesTheOriginalAndAddsAMovedCopy) {
    const int32_t id = Oven(2000, 2000);
    const int n = s->GetObjectNb();
    EXPECT_EQ(SSL005(id_, 0, 0, 0, 0, 0, 0, 1500, 0, 0, 0, 0, 0, 0.0, 1, 0), 1);
    EXPECT_EQ(+Object(id)->pos.x, 2000);
    ASSERT_GT(s->GetObjectNb(), n);
    const OBJECT* copy = s->UseObject(n);
    EXPECT_EQ(+copy->pos.x, 3500);
    EXPECT_EQ(+copy->pos.y, 2000);
}

TEST_F(SceneEditingExports, AMoveByPixelsGoesBetweenTheScenePointsOfThePixels) {
    const int32_t id = Oven(2000, 2000);
    const POINT2D from = Pixel(0, 0), to = Pixel(1000, 0);
    const int32_t dx = orvex::ConvertPixelCoord(s, kImage, kImage, 0, 0, to.x, 1, 0) -
                       orvex::ConvertPixelCoord(s, kImage, kImage, 0, 0, from.x, 1, 0);
    EXPECT_EQ(SSL004(id_, kImage, kImage, from.x, from.y, 0, to.x, to.y, 0, 0.0, 0, 0), 1);
    EXPECT_EQ(+Object(id)->pos.x, 2000 + dx);
    EXPECT_EQ(+Object(id)->pos.y, 2000);
}

TEST_F(SceneEditingExports, ATurnGoesAboutTheCentreOfTheSelection) {
    const int32_t id = Oven(2000, 2000);
    const RECT2D before = PlanRect(id);
    const double angle = Object(id)->angle;
    EXPECT_EQ(SSL006(id_, 90, 0, 0), 1);
    EXPECT_NEAR(Turn(Object(id)->angle), Turn(angle + kPi / 2), 1e-9);
    const RECT2D after = PlanRect(id);
    EXPECT_NEAR((after.xmin + after.xmax) / 2.0, (before.xmin + before.xmax) / 2.0, 1.5);
    EXPECT_NEAR((after.ymin + after.ymax) / 2.0, (before.ymin + before.ymax) / 2.0, 1.5);
    EXPECT_NEAR(after.xmax - after.xmin, before.ymax - before.ymin, 2) << "a quarter turn";
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0));
}

TEST_F(SceneEditingExports, TurningNothingAnswers0AndKeepsTheUsersUndo) {
    Oven(2000, 2000);
    ASSERT_EQ(SE1000(id_), 1); // the placing undone: redo available
    ASSERT_EQ(SSL003(id_, ""), 1);
    EXPECT_EQ(SSL006(id_, 90, 0, 0), 0);
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 1));
}

// The pivot of a run of walls with one free end turns the run about that end.
TEST_F(SceneEditingExports, ThePivotOfWallsWithOneFreeNeighbourIsThatEnd) {
    const POINT3D a{0, 0, 0, 0}, b{3000, 0, 0, 0}, c{3000, 2000, 0, 0}, d{0, 2000, 0, 0};
    const int w1 = orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, 100, 2500, 0);
    const int w2 = orvex::PutSystemObject(s, OBJTYPE_WALL, &b, &c, 0, 100, 2500, 0);
    const int w3 = orvex::PutSystemObject(s, OBJTYPE_WALL, &c, &d, 0, 100, 2500, 0);
    ASSERT_GE(w3, 0);
    OBJECT* o1 = s->UseObject(w1);
    OBJECT* o2 = s->UseObject(w2);
    OBJECT* o3 = s->UseObject(w3);
    const int32_t n1 = o1->order, n2 = o2->order, n3 = o3->order;
    o1->neighbour[0] = -1, o1->neighbour[1] = n2;
    o2->neighbour[0] = n1, o2->neighbour[1] = n3;
    o3->neighbour[0] = n2, o3->neighbour[1] = -1;
    s->SelectAllObjects(kObjSelected, 0);
    s->SetObjectState(w2, kObjSelected, 1);
    s->SetObjectState(w3, kObjSelected, 1);
    // w2 has w1 outside at its start: the pivot is w2's start, the corner b.
    POINT3D pivot{};
    ASSERT_EQ(SCENE_GetSelectionPivot(s, kObjSelected, &pivot), 1);
    POINT3D start{};
    ASSERT_EQ(orvex::GetObjectEndPose(s, w2, 0, &start, nullptr), 1);
    EXPECT_EQ(+pivot.x, start.x);
    EXPECT_EQ(+pivot.y, start.y);
    EXPECT_EQ(+pivot.z, 0);
    // All three selected: no free neighbour, the centre of their rectangle.
    s->SetObjectState(w1, kObjSelected, 1);
    RECT2D r{};
    ASSERT_GT(s->GetMaskRect2D(int(kObjSelected), &r, 0), 0);
    ASSERT_EQ(SCENE_GetSelectionPivot(s, kObjSelected, &pivot), 1);
    EXPECT_EQ(+pivot.x, (r.xmin + r.xmax) / 2);
    EXPECT_EQ(+pivot.y, (r.ymin + r.ymax) / 2);
    s->SelectAllObjects(kObjSelected, 0);
    EXPECT_EQ(SCENE_GetSelectionPivot(s, kObjSelected, &pivot), 0);
}

// ---- linear articles, replacement and the remaining commands ----

TEST_F(SceneEditingExports, LinearArticlesAreRemovedAndTheAnswerSaysWhetherAnyWent) {
    const int32_t p1 = Oven(0, 0);
    const int32_t plinth = SE1012(id_, "DEMO", "PLI240", 0, -1, -1, -1, 0, 3000, 0, -1, 0, 0, 0, 0);
    const int32_t pelmet = SE1012(id_, "DEMO", "CACHEL240", 0, -1, -1, -1, 0, 4000, 1500, 0, 0, 0, 0, 0);
    ASSERT_NE(plinth, -1);
    ASSERT_NE(pelmet, -1);
    EXPECT_EQ(SE1013(id_, "DEMO", "NOSUCHREF", "", 1), 0) << "a reference the catalogue lacks";
    EXPECT_EQ(SE1013(id_, "DEMO", "", "", 1), 0) << "no reference to lay";
    EXPECT_FALSE(Deleted(plinth));
    EXPECT_EQ(SE1013(id_, "DEMO", "", "", 0), 1) << "every linear article removed";
    EXPECT_TRUE(Deleted(plinth));
    EXPECT_TRUE(Deleted(pelmet));
    EXPECT_FALSE(Deleted(p1));
    EXPECT_EQ(SE1013(id_, "DEMO", "", "", 0), 0) << "none left to remove";
}

// The units' plan drawings trace the contour the plinth runs round.
TEST_F(SceneEditingExports, APlinthIsLaidRoundTheUnitsWithTheFinishesGiven) {
    for (int32_t x : {0, 600})
        ASSERT_NE(SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, x, 0, 0, -1, 0, 0, 0, 0), -1);
    auto plinths = [&] {
        std::vector<int32_t> ids;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            // The units' own plinths are constituents, not laid ones.
            if (o->parent == -1 && !(o->state & kObjDeleted) &&
                std::strncmp(o->reference, "PLI240", sizeof o->reference) == 0)
                ids.push_back(+o->id);
        }
        return ids;
    };
    EXPECT_EQ(SE1013(id_, "DEMO", "PLI240", " 1,0", 1), 1);
    const std::vector<int32_t> laid = plinths();
    ASSERT_FALSE(laid.empty());
    EXPECT_EQ(UndoRedo().first, 1);
    // Placed again round units left as they were, in the finishes the scene gives them, the
    // plinths lie as they lay: they stay, with their ids, and no deleted copy is left behind.
    const int records = s->GetObjectNb();
    EXPECT_EQ(SE1013(id_, "DEMO", "PLI240", "", 1), 1);
    for (int32_t id : laid) EXPECT_FALSE(Deleted(id)) << id;
    EXPECT_EQ(plinths(), laid);
    EXPECT_EQ(s->GetObjectNb(), records);
    // A unit added at the end of the run, the plinths along the run give way to new ones.
    ASSERT_NE(SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, 1200, 0, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(SE1013(id_, "DEMO", "PLI240", "", 1), 1);
    EXPECT_TRUE(std::any_of(laid.begin(), laid.end(), [&](int32_t id) { return Deleted(id); }));
    EXPECT_NE(plinths(), laid);
    EXPECT_FALSE(plinths().empty());
    // Removing only.
    EXPECT_EQ(SE1013(id_, "DEMO", "PLI240", "", 0), 1);
    EXPECT_TRUE(plinths().empty());
}

// The worktop article is laid over each run of base units from the wall to 70 past their
// carcasses, at their top, cut to the run and priced as the smallest length that holds it,
// in the finish given; laid again it replaces the worktops it laid before.
TEST_F(SceneEditingExports, AWorktopIsLaidOverARunOfBaseUnitsInTheFinishGiven) {
    // The wall's room face along y = 0; the run 600 + 600 + 300 against it.
    POINT3D a{-500, -250, 0, 0}, b{3000, -250, 0, 0};
    ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, -1, -1, 0), 0);
    ASSERT_NE(SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0), -1);
    ASSERT_NE(SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, 600, 0, 0, -1, 0, 0, 0, 0), -1);
    ASSERT_NE(SE1012(id_, "DEMO", "MB1P030", 0, -1, -1, -1, 1200, 0, 0, -1, 0, 0, 0, 0), -1);
    // A tall unit stands apart: its top is far above the worktops' altitudes.
    ASSERT_NE(SE1012(id_, "DEMO", "COF060", 0, -1, -1, -1, 2200, 0, 0, -1, 0, 0, 0, 0), -1);
    // The hob and the sink set into the worktop over their units, 50 mm from the wall: they do
    // not cover the units' front, and the worktop is laid under them.
    ASSERT_NE(SE1012(id_, "DEMO", "PLAQUE", 0, -1, -1, -1, 0, 50, -1, -1, 0, 0, 0, 0), -1);
    ASSERT_NE(SE1012(id_, "DEMO", "EVIER", 0, -1, -1, -1, 650, 50, -1, -1, 0, 0, 0, 0), -1);
    auto worktops = [&] {
        std::vector<const OBJECT*> out;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if (!(o->state & kObjDeleted) && o->kind == OBJTYPE_PLANARTICLE) out.push_back(o);
        }
        return out;
    };
    struct Finish {
        const char* list;
        int choice;
        double price; // the 1800 length's own 90.00 and its finish's
    } const finishes[] = {{"0", 0, 198.0}, {"1", 1, 540.0}, {"0", 0, 198.0}};
    for (const Finish& f : finishes) {
        SCOPED_TRACE(f.list);
        EXPECT_EQ(SE1013(id_, "DEMO", "PT120", f.list, 1), 1);
        const std::vector<const OBJECT*> laid = worktops();
        ASSERT_EQ(laid.size(), 1u) << "one worktop over the run, the one laid before gone";
        const OBJECT* w = laid[0];
        EXPECT_STREQ(std::string(w->reference, strnlen(w->reference, sizeof w->reference)).c_str(),
                     "PT180");
        EXPECT_EQ(+w->pos.x, 0);
        EXPECT_EQ(+w->pos.y, 0) << "its back against the wall";
        EXPECT_EQ(+w->pos.z, 820) << "on the units' top";
        EXPECT_EQ(+w->size.x, 1500) << "as long as the run";
        EXPECT_EQ(+w->size.y, 650);
        EXPECT_NEAR(double(w->angle), 0.0, 1e-9);
        EXPECT_EQ(+w->blockChoices[0], f.choice);
        EXPECT_DOUBLE_EQ(w->price, f.price);
    }
    // The worktop edge strip runs round the worktop's top, not round the units' it covers.
    ASSERT_EQ(SE1013(id_, "DEMO", "CHANT240", "", 1), 1);
    int strips = 0;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if ((o->state & kObjDeleted) || o->parent != -1 ||
            std::strncmp(o->reference, "CHANT240", sizeof o->reference) != 0)
            continue;
        ++strips;
        EXPECT_EQ(+o->pos.z, 858) << "at the worktop's top";
    }
    EXPECT_GT(strips, 0);
    // The strips are no run of units: laid again, the worktop is still one.
    EXPECT_EQ(SE1013(id_, "DEMO", "PT120", "0", 1), 1);
    EXPECT_EQ(worktops().size(), 1u);

    // Taken away alone, and dropped by hand it lies on the units.
    EXPECT_EQ(SE1013(id_, "DEMO", "PT120", "", 0), 1);
    EXPECT_TRUE(worktops().empty());
    const int32_t dropped = SE1012(id_, "DEMO", "PT120", 0, -1, -1, -1, 0, 0, -1, -1, 0, 0, 0, 0);
    ASSERT_NE(dropped, -1);
    EXPECT_EQ(+Object(dropped)->pos.z, 820);
}

// A unit's position or angle typed into its information takes the hob set into the
// worktop over it the same way, in the same undo step: the hob keeps its place on the unit. The
// sink over the unit beside it, and the unit's neighbour, stay where they were.
TEST_F(SceneEditingExports, AUnitsTypedPlaceTakesTheHobOverItInTheSameStep) {
    POINT3D a{-500, -250, 0, 0}, b{3000, -250, 0, 0};
    ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, -1, -1, 0), 0);
    const int32_t unit = SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0);
    const int32_t beside =
        SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, 600, 0, 0, -1, 0, 0, 0, 0);
    ASSERT_NE(unit, -1);
    ASSERT_NE(beside, -1);
    const int32_t hob = SE1012(id_, "DEMO", "PLAQUE", 0, -1, -1, -1, 0, 50, -1, -1, 0, 0, 0, 0);
    const int32_t sink = SE1012(id_, "DEMO", "EVIER", 0, -1, -1, -1, 650, 50, -1, -1, 0, 0, 0, 0);
    ASSERT_NE(hob, -1);
    ASSERT_NE(sink, -1);
    ASSERT_EQ(SE1013(id_, "DEMO", "PT120", "0", 1), 1);

    struct Place {
        POINT3D pos;
        double angle;
    };
    auto place = [&](int32_t id) {
        const OBJECT* o = Object(id);
        return Place{o->pos, double(o->angle)};
    };
    // Where a point of the hob stands in the unit's own frame.
    auto onUnit = [&](const POINT3D& p) {
        const Place u = place(unit);
        const double dx = double(p.x) - u.pos.x, dy = double(p.y) - u.pos.y;
        const double c = std::cos(u.angle), sn = std::sin(u.angle);
        return std::array<double, 3>{dx * c + dy * sn, -dx * sn + dy * c, double(p.z) - u.pos.z};
    };
    const auto hobOnUnit = onUnit(place(hob).pos);
    const double hobTurn = place(hob).angle - place(unit).angle;
    const Place sinkWas = place(sink), besideWas = place(beside);

    struct Case {
        int info;
        const char* value;
    } const cases[] = {
        {OBJINFO_POSX, "-400"},  // along the wall, away from its neighbour
        {OBJINFO_POSY, "300"},   // out from the wall
        {OBJINFO_ANGLEXY, "90"}, // turned about its placing point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("info ") + std::to_string(c.info) + " typed " + c.value);
        const Place unitWas = place(unit), hobWas = place(hob);
        SO1003(id_, unit, c.info, c.value);
        const Place unitNow = place(unit), hobNow = place(hob);
        ASSERT_FALSE(unitNow.pos.x == unitWas.pos.x && unitNow.pos.y == unitWas.pos.y &&
                     unitNow.pos.z == unitWas.pos.z && unitNow.angle == unitWas.angle)
            << "the unit did not take the typed value";
        const auto now = onUnit(hobNow.pos);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(now[i], hobOnUnit[i], 1.0) << "the hob's place on its unit, axis " << i;
        EXPECT_NEAR(Turn(hobNow.angle - unitNow.angle), Turn(hobTurn), 1e-6);
        EXPECT_EQ(+Object(sink)->pos.x, sinkWas.pos.x);
        EXPECT_EQ(+Object(sink)->pos.z, sinkWas.pos.z);
        EXPECT_EQ(+Object(beside)->pos.x, besideWas.pos.x);
        // One step: undone, both are back; redone, both moved again.
        ASSERT_EQ(SE1000(id_), 1);
        EXPECT_EQ(+Object(unit)->pos.x, unitWas.pos.x);
        EXPECT_EQ(+Object(hob)->pos.x, hobWas.pos.x);
        EXPECT_EQ(+Object(hob)->pos.y, hobWas.pos.y);
        EXPECT_EQ(+Object(hob)->pos.z, hobWas.pos.z);
        EXPECT_DOUBLE_EQ(double(Object(hob)->angle), hobWas.angle);
        ASSERT_EQ(SE1000(id_), 1);
        EXPECT_EQ(+Object(hob)->pos.x, hobNow.pos.x);
        EXPECT_EQ(+Object(hob)->pos.y, hobNow.pos.y);
        EXPECT_EQ(+Object(hob)->pos.z, hobNow.pos.z);
        EXPECT_DOUBLE_EQ(double(Object(hob)->angle), hobNow.angle);
        // Undone for the next case, which types from the unit's first place.
        ASSERT_EQ(SE1000(id_), 1);
    }
}

// Units dropped by hand stand a few millimetres apart: the run's worktop goes over gaps up to
// 300 mm as one piece; farther apart, each unit is a run of its own.
TEST_F(SceneEditingExports, AWorktopGoesOverTheGapsOfARun) {
    POINT3D a{-500, -250, 0, 0}, b{4000, -250, 0, 0};
    ASSERT_GE(orvex::PutSystemObject(s, OBJTYPE_WALL, &a, &b, 0, -1, -1, 0), 0);
    struct Case {
        int gap;
        std::vector<std::string> pieces; // reference and length, in x order
    } const cases[] = {
        {0, {"PT180 1800"}},
        {12, {"PT240 1824"}},
        {250, {"PT240 2300"}},
        {400, {"PT120 600", "PT120 600", "PT120 600"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        for (int r = 0; r < s->GetObjectNb(); ++r)
            if (s->UseObject(r)->kind != OBJTYPE_WALL) s->UseObject(r)->state |= kObjDeleted;
        for (int i = 0; i < 3; ++i)
            ASSERT_NE(SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, i * (600 + c.gap), 0, 0, -1,
                             0, 0, 0, 0),
                      -1);
        ASSERT_EQ(SE1013(id_, "DEMO", "PT120", "0", 1), 1);
        std::vector<std::string> laid;
        int32_t x = INT32_MIN;
        for (int r = 0; r < s->GetObjectNb(); ++r) {
            const OBJECT* o = s->UseObject(r);
            if ((o->state & kObjDeleted) || o->kind != OBJTYPE_PLANARTICLE) continue;
            EXPECT_GT(+o->pos.x, x) << "in x order";
            x = o->pos.x;
            laid.push_back(std::string(o->reference, strnlen(o->reference, sizeof o->reference)) +
                           " " + std::to_string(o->size.x));
        }
        EXPECT_EQ(laid, c.pieces);
    }
}

// A demo unit placed by its reference alone, in a scene whose finishes nobody chose yet: each
// line of its model (front, carcass, handle) takes its type's first finish, and its price counts
// its handle (the 600 unit of the first model 283.50, its bar handle 12.00).
TEST_F(SceneEditingExports, ADemoUnitPlacedByItsReferenceAloneHasEveryFinishAndItsHandlePriced) {
    const int32_t unit = SE1012(id_, "DEMO", "MB1P060", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0);
    ASSERT_NE(unit, -1);
    char types[4096] = {}, finishes[4096] = {};
    ASSERT_EQ(SO1019(id_, unit, types, finishes), 1);
    EXPECT_STREQ(finishes, "0,0,0,0") << "the model, then its front, carcass and handle lines";
    EXPECT_DOUBLE_EQ(Object(unit)->price, 283.50 + 12.00);
}

TEST_F(SceneEditingExports, ReplacingPutsTheArticleInThePlaceOfTheSelection) {
    const int32_t oven = Oven(2000, 2000);
    ASSERT_NE(oven, -1);
    const int replaced = SE1014(id_, "DEMO", "FRIGO", 0, -1, -1, -1, 0);
    EXPECT_GT(replaced, 0);
    EXPECT_EQ(UndoRedo(), std::make_pair(1, 0));
    bool fridge = false;
    for (int r = 0; r < s->GetObjectNb(); ++r) {
        const OBJECT* o = s->UseObject(r);
        if (!(o->state & kObjDeleted) && std::string(o->reference, strnlen(o->reference, sizeof o->reference)) == "FRIGO") {
            fridge = true;
            EXPECT_EQ(+o->pos.x, 2000);
            EXPECT_EQ(+o->pos.y, 2000);
        }
    }
    EXPECT_TRUE(fridge);
}

TEST_F(SceneEditingExports, DeletingHidingAndZoomingThroughTheCommands) {
    const int32_t a = Oven(1000, 1000);
    const int32_t b = Oven(3000, 1000);
    EXPECT_EQ(SSL010(id_), 1); // hide b
    EXPECT_TRUE(Object(b)->state & kObjHidden);
    EXPECT_EQ(SSL011(id_), 1);
    EXPECT_FALSE(Object(b)->state & kObjHidden);
    EXPECT_EQ(SE1023(id_), a) << "the active object goes, the one before it is active";
    EXPECT_TRUE(Deleted(b));
    ASSERT_EQ(SE1000(id_), 1);
    EXPECT_FALSE(Deleted(b));
    ASSERT_EQ(SSL003(id_, std::to_string(a).c_str()), 1);
    EXPECT_EQ(SE1010(id_), 1);
    EXPECT_TRUE(Deleted(a));
    EXPECT_FALSE(Deleted(b));
    for (auto zoom : {SZ1003, SZ1004, SZ1006}) EXPECT_EQ(zoom(id_), 1);
    // Zoomed on all objects, the view holds one placed far off.
    const int32_t far = Oven(60000, 60000);
    EXPECT_EQ(SZ1005(id_), 1);
    RECT2D window{};
    orvex::GetZoomWindowRect2D(s, &window, 0);
    const RECT2D r = PlanRect(far);
    EXPECT_LE(window.xmin, r.xmin);
    EXPECT_GE(window.xmax, r.xmax);
    EXPECT_LE(window.ymin, r.ymin);
    EXPECT_GE(window.ymax, r.ymax);
    EXPECT_EQ(SE1003(id_), 0);
    s->options2 |= 0x80000;
    EXPECT_EQ(SE1003(id_), 1);
    s->options2 &= ~0x80000u;
}

// What a view alone wants of the scene (walls hidden before the 3D camera, their fill drawn
// hollow) is written under the session's switch, scene information 18: hiding, showing and a
// wall's fill turned hollow then take no undo step, and the designer's last edit stays the one
// to undo and redo. Off, they take their step as they always have.
TEST_F(SceneEditingExports, WritesForAViewAloneLeaveTheDesignersStepToUndo) {
    char text[8] = "?";
    ASSERT_EQ(SS0003(id_, 18, text, sizeof text), 1);
    EXPECT_STREQ(text, "0") << "a session starts with the switch off";
    const int wallRank = testsupport::PutWall(s, {0, 0, 0, 0}, {0, 4000, 0, 0});
    ASSERT_GE(wallRank, 0);
    const int32_t a = s->UseObject(wallRank)->id;
    const int32_t b = Oven(3000, 1000); // the designer's last edit: b placed, b selected
    ASSERT_NE(b, -1);
    char fill[128] = {};
    ASSERT_EQ(SO1002(id_, a, OBJINFO_TEXTURE + 1, fill, sizeof fill), 1);
    const std::string hollow = WithFillCode(fill, "@2");
    ASSERT_FALSE(hollow.empty()) << fill;

    struct Write {
        const char* name;
        std::function<int()> write;
        std::function<bool()> done;
    } writes[] = {
        {"the selection hidden", [&] { return SSL010(id_); },
         [&] { return (Object(b)->state & kObjHidden) != 0; }},
        {"the selection shown", [&] { return SSL011(id_); },
         [&] { return !(Object(b)->state & kObjHidden); }},
        {"a wall's fill drawn hollow",
         [&] { return SO1003(id_, a, OBJINFO_TEXTURE + 1, hollow.c_str()); },
         [&] {
             char out[128] = {};
             SO1002(id_, a, OBJINFO_TEXTURE + 1, out, sizeof out);
             return hollow == out;
         }},
    };
    ASSERT_EQ(SS0004(id_, 18, "1"), 1);
    ASSERT_EQ(SS0003(id_, 18, text, sizeof text), 1);
    EXPECT_STREQ(text, "1");
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.write(), 1);
        EXPECT_TRUE(w.done());
        EXPECT_EQ(UndoRedo(), std::make_pair(1, 0)) << "the placing is still the step to undo";
    }
    ASSERT_EQ(SS0004(id_, 18, "0"), 1);
    // Undo takes b's placing away, redo puts it back.
    ASSERT_EQ(SE1000(id_), 1);
    EXPECT_TRUE(Deleted(b));
    EXPECT_FALSE(Deleted(a));
    EXPECT_EQ(UndoRedo(), std::make_pair(0, 1));
    ASSERT_EQ(SE1000(id_), 1);
    EXPECT_FALSE(Deleted(b));

    // Switched off, a hide is a step of its own again: its undo shows b again.
    ASSERT_EQ(SSL003(id_, std::to_string(b).c_str()), 1);
    EXPECT_EQ(SSL010(id_), 1);
    EXPECT_TRUE(Object(b)->state & kObjHidden);
    ASSERT_EQ(SE1000(id_), 1);
    EXPECT_FALSE(Object(b)->state & kObjHidden);
    EXPECT_FALSE(Deleted(b)) << "the undo took back the hide, not the placing";
}

// The view's switch covers what a view writes and nothing else: with it on, every other
// write of an object (its sizes, its comments, a wall's colour, a keyword) is still the
// designer's and takes its step, which undo takes back, while a wall's fill turned hollow or
// solid and the selection hidden or shown leave the last edit the one to undo. With the switch
// off every write takes its step.
TEST_F(SceneEditingExports, TheViewsSwitchTakesNoStepOnlyForWhatAViewWrites) {
    const int wallRank = testsupport::PutWall(s, {0, 0, 0, 0}, {0, 4000, 0, 0});
    ASSERT_GE(wallRank, 0);
    const int32_t wall = s->UseObject(wallRank)->id;
    const int32_t oven = Oven(1500, 1000);
    ASSERT_NE(oven, -1);
    const int32_t top = SE1012(id_, "DEMO", "PT120", 0, -1, -1, -1, 1500, 3000, 0, -1, 0, 0, 0, 0);
    ASSERT_NE(top, -1);
    char text[128] = {};
    ASSERT_EQ(SO1002(id_, wall, OBJINFO_TEXTURE + 1, text, sizeof text), 1);
    const std::string solid = text;
    const std::string hollow = WithFillCode(solid, "@2");
    ASSERT_FALSE(hollow.empty()) << solid;
    // The same fill code, another fill colour: the designer's colour, not a view's.
    const std::string recoloured = "001002003" + solid.substr(solid.find(','));
    ASSERT_NE(recoloured, solid);
    auto field = [&](int32_t id, int info) {
        char out[128] = {};
        SO1002(id_, id, info, out, sizeof out);
        return std::string(out);
    };
    auto selectOven = [&] { return SSL003(id_, std::to_string(oven).c_str()) == 1; };

    struct Write {
        const char* name;
        bool view; // a write a view makes for its own sake
        std::function<int()> write;
        std::function<std::string()> state; // what the write changes, read back
        // Puts back what the write changed (the switch off), where undo does not.
        std::function<int(const std::string&)> restore;
        // Whether undo puts the text back: comments are kept beside the object's record, which
        // is all an undo step holds.
        bool undoRestores = true;
    };
    auto writeField = [&](int32_t id, int info) {
        return
            [&, id, info](const std::string& text) { return SO1003(id_, id, info, text.c_str()); };
    };
    const Write writes[] = {
        {"a wall's fill drawn hollow", true,
         [&] { return SO1003(id_, wall, OBJINFO_TEXTURE + 1, hollow.c_str()); },
         [&] { return field(wall, OBJINFO_TEXTURE + 1); }, writeField(wall, OBJINFO_TEXTURE + 1)},
        {"the selection hidden", true, [&] { return selectOven() ? SSL010(id_) : 0; },
         [&] { return std::string((Object(oven)->state & kObjHidden) ? "hidden" : "shown"); },
         [&](const std::string&) { return selectOven() ? SSL011(id_) : 0; }},
        {"a wall's fill recoloured", false,
         [&] { return SO1003(id_, wall, OBJINFO_TEXTURE + 1, recoloured.c_str()); },
         [&] { return field(wall, OBJINFO_TEXTURE + 1); }, writeField(wall, OBJINFO_TEXTURE + 1)},
        {"a worktop's width", false, [&] { return SO1003(id_, top, OBJINFO_DIMX, "900"); },
         [&] { return field(top, OBJINFO_DIMX); }, writeField(top, OBJINFO_DIMX)},
        {"an object's place", false, [&] { return SO1003(id_, oven, OBJINFO_POSX, "1700"); },
         [&] { return field(oven, OBJINFO_POSX); }, writeField(oven, OBJINFO_POSX)},
        {"an object's customer comment", false,
         [&] { return SO1003(id_, oven, OBJINFO_COMMENT_CUSTOMER, "vu de face"); },
         [&] { return field(oven, OBJINFO_COMMENT_CUSTOMER); },
         writeField(oven, OBJINFO_COMMENT_CUSTOMER), false},
        {"a wall's customer comment", false,
         [&] { return SO1003(id_, wall, OBJINFO_COMMENT_CUSTOMER, "mur du fond"); },
         [&] { return field(wall, OBJINFO_COMMENT_CUSTOMER); },
         writeField(wall, OBJINFO_COMMENT_CUSTOMER), false},
        {"a width by keyword", false, [&] { return SO1001(id_, top, "@Object.Width()", "1000"); },
         [&] { return field(top, OBJINFO_DIMX); }, writeField(top, OBJINFO_DIMX)},
    };
    for (const Write& w : writes)
        for (const bool on : {true, false}) {
            SCOPED_TRACE(::testing::Message() << w.name << (on ? ", switch on" : ", switch off"));
            // The designer's last edit: a second oven placed.
            const int32_t placed = Oven(3000, 2500);
            ASSERT_NE(placed, -1);
            const std::string before = w.state();
            ASSERT_EQ(SS0004(id_, 18, on ? "1" : "0"), 1);
            EXPECT_EQ(w.write(), 1);
            ASSERT_EQ(SS0004(id_, 18, "0"), 1);
            ASSERT_NE(w.state(), before) << "the write changed nothing";
            ASSERT_EQ(SE1000(id_), 1);
            if (on && w.view) {
                EXPECT_TRUE(Deleted(placed)) << "undo takes back the designer's placing";
            } else {
                EXPECT_FALSE(Deleted(placed)) << "undo takes back the write, not the placing";
                if (w.undoRestores) EXPECT_EQ(w.state(), before);
                ASSERT_EQ(SSL003(id_, std::to_string(placed).c_str()), 1);
                ASSERT_EQ(SE1010(id_), 1);
            }
            // The next round starts from the state before the write.
            if (w.state() != before) ASSERT_EQ(w.restore(before), 1);
            ASSERT_EQ(w.state(), before);
        }
}

// ---- sessions ----

TEST_F(SceneEditingExports, ASessionWithoutASceneIsAnsweredWithoutEffect) {
    SCENE* scene = session_->scene;
    session_->scene = nullptr;
    char out[16] = "unchanged";
    EXPECT_EQ(SE1011(id_, "DEMO", "FOUR", 0, -1, -1, -1, kImage, kImage, 1, 1, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(SE1012(id_, "DEMO", "FOUR", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(SE1017(id_, kImage, kImage, 0, 0, 10, 10, 0), -1);
    EXPECT_EQ(SE1013(id_, "DEMO", "", "", 0), 0);
    EXPECT_EQ(SE1014(id_, "DEMO", "FOUR", 0, -1, -1, -1, 0), 0);
    for (int command = -1; command <= 15; ++command) EXPECT_EQ(SCN_RunEditCommand(id_, command), 0) << command;
    for (auto call : {SE1000, SE1010, SE1023, SE1015, SE1016, SSL000, SSL007, SSL008, SSL009,
                      SSL010, SSL011, SZ1003, SZ1004, SZ1005, SZ1006, SE1001, SE1002, SE1003})
        EXPECT_EQ(call(id_), 0);
    EXPECT_EQ(SSL001(id_, 0), -1);
    EXPECT_EQ(SSL002(id_, out, sizeof out), 0);
    EXPECT_STREQ(out, "unchanged");
    EXPECT_EQ(SSL003(id_, "1"), 0);
    EXPECT_EQ(SSL004(id_, kImage, kImage, 0, 0, 0, 10, 10, 0, 0, 0, 0), 0);
    EXPECT_EQ(SSL005(id_, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(SSL006(id_, 90, 0, 0), 0);
    session_->scene = scene;
    EXPECT_EQ(s->GetObjectNb(), 0);
}

TEST_F(SceneEditingExports, IdsThatNameNoSessionAreRefused) {
    const int32_t bad = id_ + 0x10000;
    EXPECT_EQ(SE1012(bad, "DEMO", "FOUR", 0, -1, -1, -1, 0, 0, 0, -1, 0, 0, 0, 0), -1);
    EXPECT_EQ(SE1000(bad), 0);
    EXPECT_EQ(SSL001(bad, 0), -1);
    EXPECT_EQ(SSL006(bad, 90, 0, 0), 0);
    EXPECT_EQ(s->GetObjectNb(), 0);
}

} // namespace
