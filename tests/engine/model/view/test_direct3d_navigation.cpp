// Moving the perspective camera with the renderer library's input state: the mouse drag and
// its dead zone, the keys with and without Ctrl, the navigation bits, and the timing of the
// polls on the fake clock. The fake library hands out the input state each test sets.
#include "tests/engine/model/view/direct3d_fixture.h"

#include "engine/model/scene/interactivity.h"
#include "engine/draw/observer.h"
#include "engine/model/view/direct3d_navigation.h"
#include "platform/user/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// DirectInput marks a key or button as held by the high bit of its byte, so this one value serves
// both keys[] and mouse.buttons[].
constexpr uint8_t kDown = 0x80;
constexpr int32_t kEyeX = 0, kEyeY = 5000, kEyeZ = 1000;

// Each test writes a whole input state into the fake library with Input, lets time pass with Poll
// and compares the eye and the angles with what Camera set. Speeds are per second, so the expected
// ways hold only because the clock is fake and moves by known amounts.
class Direct3DNavigation : public Direct3DWithFake {
  protected:
    void SetUp() override {
        Direct3DWithFake::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function only, so this one has
        // to stop by itself. record_ is then still null, which is why TearDown tests it.
        if (HasFatalFailure()) return;
        Device();
        platform::SetFakeClock(1700000000000);
        cursorX_ = cursorY_ = 0;
        POINT saved{0, 0};
        GetCursorPos(&saved);
        savedCursor_ = saved;
        record_ = Store().UseInteractivity();
        ASSERT_NE(record_, nullptr);
        savedState_ = record_->state;
        savedNavigation_ = record_->navigation;
        Camera();
    }
    void TearDown() override {
        if (record_) {
            record_->state = savedState_;
            record_->navigation = savedNavigation_;
        }
        SetCursorPos(savedCursor_.x, savedCursor_.y);
        Direct3DWithFake::TearDown();
    }
    // Level, looking along -y (horizontal angle pi) from (0, 5000, 1000).
    void Camera() {
        LookAlongMinusY(POINT3D{kEyeX, kEyeY, kEyeZ, 0});
        // Cleared so that finding the flag set after a poll means that this poll moved the camera.
        Store().flags &= ~kStoreProjectionOld;
    }
    void Input(std::initializer_list<int> keys, bool left = false, bool right = false) {
        D3INPUTSTATE in;
        // Starts from zero, so keys and buttons of an earlier call are up again unless named here.
        std::memset(&in, 0, sizeof in);
        for (int k : keys)
            in.keys[k] = kDown;
        in.mouse.buttons[0] = left ? kDown : 0;
        in.mouse.buttons[1] = right ? kDown : 0;
        input_(&in);
    }
    // One poll after `ms` milliseconds (the clock started before, when it was not).
    int Poll(int ms, int move = 1) {
        if (!started_) {
            int ignored = 0;
            // Called with move 0, the starting poll only takes the time. With move 1 it would
            // already shift the eye and spoil the distance measured by the poll below.
            orvex::Direct3D_MoveObserverOnInput(s, 0, &ignored);
            started_ = true;
        }
        platform::AdvanceFakeClock(ms);
        // Neither 0 nor 1, so a poll that leaves the result unwritten cannot pass for an answer.
        int turned = -1;
        orvex::Direct3D_MoveObserverOnInput(s, move, &turned);
        return turned;
    }
    POINT3D Eye() const { return s->store3D.perspective.eye; }
    double H() const { return s->store3D.perspective.h; }
    double V() const { return s->store3D.perspective.v; }

    INTERACTIVITY* record_ = nullptr;
    int32_t savedState_ = 0;
    NAVVALUES savedNavigation_{};
    POINT savedCursor_{0, 0};
    int32_t cursorX_ = 0, cursorY_ = 0;
    bool started_ = false;
};

// The dead zone takes 4 pixels off the drag and the rest counts in proportion: 5 down leaves 1 and
// moves 15 units in the second, 10 down leaves 6 and moves 90. It works on each axis alone: 4
// right with 4 up is about 5.7 pixels long and still does nothing. At angle pi forwards is -y and
// right is -x, hence the signs in the table.
TEST_F(Direct3DNavigation, AMouseDragLosesFourPixelsAndTenCountAsSix) {
    s->drawMode = 9;
    const struct {
        const char* what;
        int dx, dy;
        bool left;
        int32_t ex, ey, ez; // eye moves: 1 s at 1000 units a metre, turned by pi
        double dh;
    } cases[] = {
        {"10 down: 6 backwards", 0, 10, false, 0, 90, 0, 0},
        {"10 up: 6 forwards", 0, -10, false, 0, -90, 0, 0},
        {"4 down: nothing", 0, 4, false, 0, 0, 0, 0},
        {"4 right and 4 up: nothing", 4, -4, false, 0, 0, 0, 0},
        {"5 down: 1", 0, 5, false, 0, 15, 0, 0},
        {"10 right: a turn", 10, 0, false, 0, 0, 0, -6 * 0.002},
        {"both buttons, 10 right: sideways", 10, 0, true, -90, 0, 0, 0},
        {"both buttons, 10 down: down", 0, 10, true, 0, 0, -90, 0},
    };
    for (const auto& c : cases) {
        Camera();
        SetCursorPos(400, 300);
        Input({});
        Poll(10); // the cursor's place is taken while no button is down
        EXPECT_EQ(+record_->navigation.cursorX, 400) << c.what;
        EXPECT_EQ(+record_->navigation.cursorY, 300) << c.what;
        EXPECT_EQ(record_->state & 0x1000, 0) << c.what;
        SetCursorPos(400 + c.dx, 300 + c.dy);
        Input({}, c.left, true);
        const double h = H();
        // Cleared again after the neutral poll, so that the check below speaks of the drag alone.
        Store().flags &= ~kStoreProjectionOld;
        Poll(1000);
        EXPECT_EQ(+Eye().x, kEyeX + c.ex) << c.what;
        EXPECT_EQ(+Eye().y, kEyeY + c.ey) << c.what;
        EXPECT_EQ(+Eye().z, kEyeZ + c.ez) << c.what;
        EXPECT_NEAR(H() - h, c.dh, 1e-9) << c.what;
        // The drag bit follows the button and not the movement: it is set in the dead zone cases
        // too.
        EXPECT_EQ(record_->state & 0x1000, 0x1000) << c.what;
        const bool moved = c.ex || c.ey || c.ez || c.dh != 0;
        EXPECT_EQ((Store().flags & kStoreProjectionOld) != 0, moved) << c.what;
        // The saved place stays while the drag lasts.
        EXPECT_EQ(+record_->navigation.cursorX, 400) << c.what;
    }
    // Released: the place is taken again and the drag bit goes.
    SetCursorPos(420, 310);
    Input({});
    Poll(10);
    EXPECT_EQ(record_->state & 0x1000, 0);
    EXPECT_EQ(+record_->navigation.cursorX, 420);
    EXPECT_EQ(+record_->navigation.cursorY, 310);
}

TEST_F(Direct3DNavigation, OutsideDrawModeNineTheRightButtonDoesNotDrag) {
    s->drawMode = 7;
    SetCursorPos(400, 300);
    Input({});
    Poll(10);
    // 50 pixels is far beyond the dead zone, so an eye that stays put is due to the draw mode.
    SetCursorPos(400, 350);
    Input({}, false, true);
    Poll(1000);
    EXPECT_EQ(+Eye().y, kEyeY);
    EXPECT_EQ(record_->state & 0x1000, 0);
    // No drag began, so the cursor's place is still taken at each poll, even with the button down.
    EXPECT_EQ(+record_->navigation.cursorY, 350);
}

// Ctrl changes the left, right and page keys from turning to shifting the eye, while up and down
// keep their meaning. The letter keys work in draw mode 9 only, and not together with Ctrl. A turn
// is reported only outside draw mode 9, although the angle changes there as well.
TEST_F(Direct3DNavigation, TheKeysMoveAndTurnByTheSpeedsWithAndWithoutCtrl) {
    // About 22.5 degrees a second; after a poll of one second it is the whole change of angle.
    const double R = 0.3926987648010254; // turn speed, radians a second
    const int32_t S = 1400;              // move speed 1.4 m/s for 1 s, at 1000 units a metre
    const struct {
        const char* what;
        int mode;
        std::initializer_list<int> keys;
        int32_t ex, ey, ez;
        double dh, dv;
        int turned;
    } cases[] = {
        {"up: forwards", 7, {kDikUp}, 0, -S, 0, 0, 0, 0},
        {"down: backwards", 7, {kDikDown}, 0, S, 0, 0, 0, 0},
        {"left: turns left", 7, {kDikLeft}, 0, 0, 0, R, 0, 1},
        {"right: turns right", 7, {kDikRight}, 0, 0, 0, -R, 0, 1},
        {"page up: looks up", 7, {kDikPageUp}, 0, 0, 0, 0, R, 1},
        {"page down: looks down", 7, {kDikPageDown}, 0, 0, 0, 0, -R, 1},
        {"left in draw mode 9: no turn reported", 9, {kDikLeft}, 0, 0, 0, R, 0, 0},
        {"S outside draw mode 9: nothing", 7, {kDikS}, 0, 0, 0, 0, 0, 0},
        {"S in draw mode 9: to the left", 9, {kDikS}, S, 0, 0, 0, 0, 0},
        {"D in draw mode 9: to the right", 9, {kDikD}, -S, 0, 0, 0, 0, 0},
        {"X in draw mode 9: down", 9, {kDikX}, 0, 0, -S, 0, 0, 0},
        {"E in draw mode 9: up", 9, {kDikE}, 0, 0, S, 0, 0, 0},
        {"ctrl left: to the left", 7, {kDikLeftControl, kDikLeft}, S, 0, 0, 0, 0, 0},
        {"ctrl right: to the right", 7, {kDikLeftControl, kDikRight}, -S, 0, 0, 0, 0, 0},
        {"ctrl page down: down", 7, {kDikLeftControl, kDikPageDown}, 0, 0, -S, 0, 0, 0},
        {"ctrl page up: up", 7, {kDikLeftControl, kDikPageUp}, 0, 0, S, 0, 0, 0},
        {"ctrl up: still forwards", 7, {kDikLeftControl, kDikUp}, 0, -S, 0, 0, 0, 0},
        {"ctrl S in draw mode 9: nothing", 9, {kDikLeftControl, kDikS}, 0, 0, 0, 0, 0, 0},
        {"up and right: moves and turns", 7, {kDikUp, kDikRight}, 0, -S, 0, -R, 0, 1},
    };
    for (const auto& c : cases) {
        // Puts the eye and the angles back, so that the cases do not add up and their order does
        // not matter.
        Camera();
        s->drawMode = c.mode;
        Input(c.keys);
        const double h = H(), v = V();
        EXPECT_EQ(Poll(1000), c.turned) << c.what;
        EXPECT_EQ(+Eye().x, kEyeX + c.ex) << c.what;
        EXPECT_EQ(+Eye().y, kEyeY + c.ey) << c.what;
        EXPECT_EQ(+Eye().z, kEyeZ + c.ez) << c.what;
        EXPECT_NEAR(H() - h, c.dh, 1e-6) << c.what;
        EXPECT_NEAR(V() - v, c.dv, 1e-6) << c.what;
        const bool moved = c.ex || c.ey || c.ez || c.dh != 0 || c.dv != 0;
        EXPECT_EQ((Store().flags & kStoreProjectionOld) != 0, moved) << c.what;
    }
    // Faster after the speed key: twice the way.
    Camera();
    s->drawMode = 7;
    EXPECT_EQ(orvex::Direct3D_KeyPressed(s, 107), 0);
    Input({kDikUp});
    Poll(1000);
    // 2.8 m/s for one second is 2800 units instead of 1400.
    EXPECT_EQ(+Eye().y, kEyeY - 2 * S);
}

// Bits as the cases use them: 0x20 moving, 0x40 recordable, 0x80 locked, 0x100 recording, 0x1000
// dragging. Recording is worked out anew at each poll in draw mode 9 when 0x40 is set: it needs a
// moving key or the right button, and no lock. For example 0x60 with the up key loses 0x20 and
// gains 0x100, which gives 0x140.
TEST_F(Direct3DNavigation, TheNavigationBitsFollowTheMovingKeysInDrawModeNine) {
    const struct {
        const char* what;
        int mode;
        int32_t before;
        std::initializer_list<int> keys;
        bool right;
        int32_t after;
    } cases[] = {
        {"recordable, a key down: record", 9, 0x40, {kDikUp}, false, 0x140},
        {"recordable, S down: record", 9, 0x40, {kDikS}, false, 0x140},
        {"recordable, the right button: record", 9, 0x40, {}, true, 0x1140},
        {"recordable, nothing down: no record", 9, 0x140, {}, false, 0x40},
        {"recordable but locked: no record", 9, 0xC0, {kDikUp}, false, 0xC0},
        {"locked, recording: stops", 9, 0x1C0, {kDikUp}, false, 0xC0},
        {"not recordable: left alone", 9, 0x100, {}, false, 0x100},
        {"a move ends the moving bit", 9, 0x60, {kDikUp}, false, 0x140},
        {"outside draw mode 9: no record", 7, 0x40, {kDikUp}, false, 0x40},
        {"outside draw mode 9 the moving bit goes too", 7, 0x20, {kDikUp}, false, 0x0},
        {"no move keeps the moving bit", 7, 0x20, {}, false, 0x20},
    };
    for (const auto& c : cases) {
        Camera();
        s->drawMode = c.mode;
        SetCursorPos(400, 300);
        // The saved place equals the cursor's, so the right button case drags by no pixel and
        // shows that the button alone starts the recording.
        record_->navigation.cursorX = 400;
        record_->navigation.cursorY = 300;
        record_->state = c.before;
        Input(c.keys, false, c.right);
        Poll(100);
        EXPECT_EQ(+record_->state, c.after) << c.what;
    }
}

TEST_F(Direct3DNavigation, PollsAreTimedOnTheClockAndAtLeastAMillisecondApart) {
    s->drawMode = 7;
    Input({kDikUp});
    // The very first poll starts the clock and waits for it to move: 1 ms, 1.4 units.
    int turned = -1;
    orvex::Direct3D_MoveObserverOnInput(s, 1, &turned);
    EXPECT_EQ(turned, 0);
    // 1.4 units from 5000 is 4998.6, and the eye is rounded to 4999. In the same way 2 ms are 2.8
    // units and count as 3 below.
    EXPECT_EQ(+Eye().y, kEyeY - 1);
    // The direct call above has started the clock, so Poll must not add its own starting call.
    started_ = true;
    // With 0 ms the poll waits until the clock has moved by 1 ms, so it still goes 1 unit.
    const struct {
        int ms;
        int32_t way;
    } cases[] = {{250, 350}, {0, 1}, {1000, 1400}, {2, 3}};
    for (const auto& c : cases) {
        Camera();
        Poll(c.ms);
        EXPECT_EQ(+Eye().y, kEyeY - c.way) << c.ms;
    }
    // Without moving, the poll only times: the library is not asked for the input.
    Camera();
    const std::string before = Record().calls;
    Poll(500, 0);
    EXPECT_EQ(std::string(Record().calls), before);
    EXPECT_EQ(+Eye().y, kEyeY);
    // The time since that poll counts for the next.
    Poll(100);
    // 100 ms at 1.4 units each. Had the 500 ms of the poll without movement been kept, it would be
    // 840.
    EXPECT_EQ(+Eye().y, kEyeY - 140);
}

// The keys and both buttons are set, so a state read in spite of the refusal would show in the eye
// or in the bits.
TEST_F(Direct3DNavigation, AnInputStateThatCannotBeReadMovesNothing) {
    s->drawMode = 9;
    record_->state = 0x60;
    Input({kDikUp, kDikLeft}, true, true);
    // The fourth answer is the one for the input state; the library now refuses it while the
    // device stays.
    answers_(1, 1, 1, 0, 1);
    int turned = -1;
    Poll(1000);
    orvex::Direct3D_MoveObserverOnInput(s, 1, &turned);
    // The result is written even when nothing could be read: -1 has become 0.
    EXPECT_EQ(turned, 0);
    EXPECT_EQ(+Eye().y, kEyeY);
    // 0x20 stays and 0x100 is not added, as if no poll had taken place.
    EXPECT_EQ(+record_->state, 0x60);
    EXPECT_FALSE(orvex::Direct3D_ApplyInput(s));
    // Without a device either.
    answers_(1, 1, 1, 1, 1);
    // The library would answer for the input again, so the refusal below comes from the released
    // device.
    DIRECT3D_ReleaseDevice();
    EXPECT_FALSE(orvex::Direct3D_ApplyInput(s));
    EXPECT_EQ(+Eye().y, kEyeY);
}

} // namespace
