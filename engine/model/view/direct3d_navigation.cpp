// Moving the perspective camera through the scene with the renderer library's input state:
// the speed keys, the timing of the polls and the keys and mouse drag applied to the
// observer.
#include "engine/model/view/direct3d.h"

#include "engine/model/scene/scene.h"
#include "engine/model/scene/interactivity.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/direct3d_navigation.h"
#include "platform/kernel/clock.h"
#include "platform/outside/d3/d3.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"

#include <cmath>
#include <cstring>

namespace {

// Turns held keys and a mouse drag into steps of a scene's perspective observer, scaled by the
// time between two polls. Speeds and poll times sit in one process-wide record, so a speed key
// pressed for one scene changes them for all. A poll first measures the elapsed time, then has the
// input applied with it. Applying input without a new poll reuses the last interval, and before
// the first poll that interval is 0, so nothing moves.
constexpr float kMoveSpeedAtLoad = 1.4f;
constexpr float kTurnSpeedAtLoad = 0.3926987648010254f; // pi / 8
constexpr int kNavigationMode = 9;

// Keys of the speed changes (virtual key codes as the windows report them).
constexpr uint16_t kNumPadPlus = 107;
constexpr uint16_t kNumPadMinus = 109;
constexpr uint16_t kPlusWithShift = 187;
constexpr uint16_t kMinusOther = 54;

// Navigation state bits of the INTERACTIVITY record.
constexpr int32_t kNavMoving = 0x20;
constexpr int32_t kNavRecordable = 0x40;
constexpr int32_t kNavRecordLocked = 0x80;
constexpr int32_t kNavRecord = 0x100;
constexpr int32_t kNavDragging = 0x1000;

// The top bit of a key or button byte marks it as held; the other bits are ignored.
constexpr uint8_t kPressed = 0x80;
constexpr int kDeadZone = 4;         // pixels of a mouse drag that move nothing
constexpr double kDragMove = 0.015;  // per pixel
constexpr double kDragTurn = 0.002;  // radians per pixel and second

struct NAVIGATION {
    float moveSpeed;
    float turnSpeed;
    DWORD lastPoll; // 0 until the first poll
    DWORD elapsed;  // milliseconds between the last two polls
};

NAVIGATION g_nav = {kMoveSpeedAtLoad, kTurnSpeedAtLoad, 0, 0};

// GetKeyState sets the top bit of its signed 16-bit result for a held key, hence the test for a
// negative value.
bool ShiftDown() {
    return GetKeyState(VK_SHIFT) < 0;
}

bool Down(const D3INPUTSTATE& in, int key) {
    return (in.keys[key] & kPressed) != 0;
}

// A move rounded to a whole unit, held within the coordinates a point can take.
int32_t Round32(double d) {
    // Only NaN differs from itself. It and out-of-range values are caught before lround, whose
    // long has 32 bits on Windows.
    if (!(d == d)) return 0;
    if (d > 2147483647.0) return 2147483647;
    if (d < -2147483648.0) return -2147483647 - 1;
    return int32_t(std::lround(d));
}

// The zone is subtracted rather than just cut out, so movement starts gently at its edge: 4 gives
// 0, 5 gives 1, -10 gives -6.
int32_t DeadZone(int32_t d) {
    if (d > kDeadZone) return d - kDeadZone;
    if (d < -kDeadZone) return d + kDeadZone;
    return 0;
}

} // namespace

float DIRECT3D_MoveSpeed() {
    return g_nav.moveSpeed;
}

float DIRECT3D_TurnSpeed() {
    return g_nav.turnSpeed;
}

void DIRECT3D_ResetNavigation() {
    g_nav = NAVIGATION{kMoveSpeedAtLoad, kTurnSpeedAtLoad, 0, 0};
}

namespace orvex {

int Direct3D_KeyPressed(SCENE* scene, uint16_t key) {
    const bool shift = ShiftDown();
    if (key == kNumPadPlus || (key == kPlusWithShift && shift)) {
        g_nav.moveSpeed *= 2.0f;
        g_nav.turnSpeed *= 1.5f;
    } else if (key == kNumPadMinus || key == kMinusOther) {
        g_nav.moveSpeed *= 0.5f;
        // The inverse of the 1.5 above, so one press of each kind brings the turn speed back, up
        // to float rounding.
        g_nav.turnSpeed = float(double(g_nav.turnSpeed) * 2.0 / 3.0);
    }
    return shift ? 1 : 0;
}

void Direct3D_MoveObserverOnInput(SCENE* scene, int move, int* turned) {
    if (turned) *turned = 0;
    DWORD now = timeGetTime();
    // On the first poll this makes the loop below wait for the next clock tick, so the first
    // interval is short instead of the whole clock value.
    if (g_nav.lastPoll == 0) g_nav.lastPoll = now;
    // At least a millisecond between two polls: a move is never timed as nothing. Sleep
    // lets a fake clock advance too.
    while (now == g_nav.lastPoll) {
        Sleep(1);
        now = timeGetTime();
    }
    // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10
    // gives 32.
    g_nav.elapsed = now - g_nav.lastPoll;
    g_nav.lastPoll = now;
    // Leaving only after the timing keeps idle time between polls out of the next real move.
    if (!move) return;

    const OBSERVER& o = scene->store3D.perspective;
    // Copied by value, because o refers to the observer that the next call changes in place.
    const double h = o.h, v = o.v;
    Direct3D_ApplyInput(scene);
    const double h2 = scene->store3D.perspective.h, v2 = scene->store3D.perspective.v;
    if (turned && scene->drawMode != kNavigationMode && (h2 != h || v2 != v)) *turned = 1;
}

bool Direct3D_ApplyInput(SCENE* scene) {
    SCENE2D& store = scene->store3D;
    const double t = double(g_nav.elapsed) * 0.001;
    const double scale = double(store.unitFactor);
    // Turns a speed into store units per second; a zero unit factor gives 0, which stops moves but
    // still lets the view turn.
    const double k = scale != 0.0 ? 1000.0 / scale : 0.0;
    const double S = g_nav.moveSpeed, R = g_nav.turnSpeed;
    double mx = 0, my = 0, mz = 0, h = 0, v = 0;

    D3INPUTSTATE in;
    std::memset(&in, 0, sizeof in);
    if (!DIRECT3D_GetInputState(reinterpret_cast<uint8_t*>(&in))) return false;

    INTERACTIVITY* record = store.UseInteractivity();
    const bool navigation = scene->drawMode == kNavigationMode;
    const bool left = (in.mouse.buttons[0] & kPressed) != 0;
    const bool right = (in.mouse.buttons[1] & kPressed) != 0;
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    if (navigation && right && record) {
        // The drag is measured from where the cursor was when the right button was last up, so a
        // held offset keeps moving the camera. 10 pixels count as 6, a speed of 6 * 0.015 = 0.09.
        const int32_t dx = DeadZone(int32_t(int64_t(cursor.x) - record->navigation.cursorX));
        const int32_t dy = DeadZone(int32_t(int64_t(cursor.y) - record->navigation.cursorY));
        if (left) {
            mx = dx * kDragMove;
            mz = -dy * kDragMove;
        } else {
            // Turns take the time factor here, since only mx, my and mz are scaled by it further
            // down.
            h = -dx * kDragTurn * t;
            my = -dy * kDragMove;
        }
        record->state |= kNavDragging;
    } else if (record) {
        // While no drag runs, the anchor follows the cursor, so the next drag starts from offset
        // 0.
        record->navigation.cursorX = cursor.x;
        record->navigation.cursorY = cursor.y;
        record->state &= ~kNavDragging;
    }

    // With left Control the arrow and page keys slide the camera; without it they turn it. Keys
    // overwrite a drag's slide, and of two opposite keys the one tested later wins.
    if (Down(in, kDikLeftControl)) {
        if (Down(in, kDikLeft)) mx = -S;
        if (Down(in, kDikRight)) mx = S;
        if (Down(in, kDikPageDown)) mz = -S;
        if (Down(in, kDikPageUp)) mz = S;
    } else {
        if (navigation) {
            if (Down(in, kDikS)) mx = -S;
            if (Down(in, kDikD)) mx = S;
            if (Down(in, kDikX)) mz = -S;
            if (Down(in, kDikE)) mz = S;
        }
        // A sideways drag that already turns the view takes precedence over the arrow keys.
        if (h == 0) {
            if (Down(in, kDikLeft)) h = R * t;
            if (Down(in, kDikRight)) h = -R * t;
        }
        if (v == 0) {
            if (Down(in, kDikPageUp)) v = R * t;
            if (Down(in, kDikPageDown)) v = -R * t;
        }
    }
    if (Down(in, kDikUp)) my = S;
    if (Down(in, kDikDown)) my = -S;
    // With a unit factor of 10, speed 1.4 over 50 ms gives 1.4 * 0.05 * 100 = 7 units.
    mx *= t * k;
    my *= t * k;
    mz *= t * k;

    if (navigation && record) {
        int32_t state = record->state;
        // The record bit is worked out afresh on each poll, before the early return below, so it
        // follows the held keys even when the camera stays put.
        if (state & kNavRecordable) {
            state &= ~kNavRecord;
            static const int kMoveKeys[] = {kDikLeft, kDikRight, kDikPageDown, kDikPageUp,
                                            kDikUp,   kDikDown,  kDikS,        kDikD,
                                            kDikX,    kDikE};
            bool any = right;
            for (int key : kMoveKeys)
                any = any || Down(in, key);
            if (!(state & kNavRecordLocked) && any) state |= kNavRecord;
        }
        record->state = state;
    }

    OBSERVER& o = store.perspective;
    const double angle = o.h;
    const double c = std::cos(angle), s = std::sin(angle);
    // Rotates the step from the camera's axes into the scene's: at angle 0 forward is +y, at pi /
    // 2 it is -x. Height is not rotated.
    const int32_t dx = Round32(mx * c - my * s);
    const int32_t dy = Round32(mx * s + my * c);
    const int32_t dz = Round32(mz);
    // A step below half a unit rounds to 0 and is not carried over to the next poll.
    if (dx == 0 && dy == 0 && dz == 0 && h == 0 && v == 0) return false;
    // The angle was read before the turn, so the step follows the old heading.
    o.Move(dx, dy, dz);
    o.TurnAroundEye(h, v);
    if (record) record->state &= ~kNavMoving;
    // Marks the stored projection as outdated, now that the observer has changed.
    store.flags |= kStoreProjectionOld;
    return true;
}

} // namespace orvex
