// The interactive renderer's input state: the platform's keys by DirectInput code, its mouse
// buttons, and the cursor's movement between two reads.
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "tests/platform/outside/d3_test_scene.h"

#include <gtest/gtest.h>

namespace {

// Checks di_GetState by putting keys, buttons and the cursor into a known state through the
// platform's own calls, then comparing the state read back. Movement is measured from one read to
// the next, so a read also moves the starting point for the one after it. That makes the order and
// number of Read calls part of each test.
class D3Input : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ui::Reset();
        Read(); // the movement counts from here
    }
    void TearDown() override { platform::ui::Reset(); }
    static D3INPUTSTATE Read() {
        D3INPUTSTATE s;
        // The filler is neither 0 nor 0x80, so a key byte the library leaves unwritten fails the
        // check in Down.
        std::memset(&s, 0x55, sizeof s);
        EXPECT_EQ(di_GetState(&s), 1);
        return s;
    }
    // The key codes set in a state.
    static std::vector<int> Down(const D3INPUTSTATE& s) {
        // Codes are gathered in ascending order, so an expected list has to be ascending too.
        std::vector<int> codes;
        for (int i = 0; i < 256; ++i) {
            EXPECT_TRUE(s.keys[i] == 0 || s.keys[i] == 0x80) << i;
            if (s.keys[i]) codes.push_back(i);
        }
        return codes;
    }
};

TEST_F(D3Input, KeysByTheirDirectInputCodes) {
    EXPECT_TRUE(Down(Read()).empty());
    struct Case {
        int vk;
        int dik;
    };
    const Case cases[] = {
        {'A', 0x1E},
        {'D', kDikD},
        {'E', kDikE},
        {'S', kDikS},
        {'X', kDikX},
        {'Z', 0x2C},
        {'Q', 0x10},
        {'M', 0x32},
        {'1', 0x02},
        {'0', 0x0B},
        {'9', 0x0A},
        {VK_UP, kDikUp},
        {VK_DOWN, kDikDown},
        {VK_LEFT, kDikLeft},
        {VK_RIGHT, kDikRight},
        {VK_PRIOR, kDikPageUp},
        {VK_NEXT, kDikPageDown},
        {VK_HOME, 0xC7},
        {VK_END, 0xCF},
        {VK_INSERT, 0xD2},
        {VK_DELETE, 0xD3},
        {VK_SPACE, 0x39},
        {VK_RETURN, 0x1C},
        {VK_ESCAPE, 0x01},
        {VK_TAB, 0x0F},
        {107, 0x4E},
        {109, 0x4A}, // numeric-pad plus and minus
        {VK_F1, 0x3B},
        {VK_F10, 0x44},
        {VK_F1 + 10, 0x57},
        {VK_F1 + 11, 0x58},
        {VK_CONTROL, kDikLeftControl},
        {0xA2, kDikLeftControl},
        {0xA3, 0x9D},
        {VK_SHIFT, 0x2A},
        {0xA0, 0x2A},
        {0xA1, 0x36},
        {VK_MENU, 0x38},
        {0xA4, 0x38},
        {0xA5, 0xB8},
    };
    // Each key is released before the next is pressed, so the list must hold exactly one code; a
    // stray second key fails as well.
    for (const Case& k : cases) {
        platform::ui::SetKeyDown(k.vk, true);
        EXPECT_EQ(Down(Read()), std::vector<int>{k.dik}) << "virtual key " << k.vk;
        platform::ui::SetKeyDown(k.vk, false);
    }
    // The shared key with the right one down: only the right one.
    platform::ui::SetKeyDown(VK_CONTROL, true);
    platform::ui::SetKeyDown(0xA3, true);
    EXPECT_EQ(Down(Read()), std::vector<int>{0x9D});
    // With both sides down and the shared key still held, each side reports its own code and the
    // shared key adds no third.
    platform::ui::SetKeyDown(0xA2, true);
    EXPECT_EQ(Down(Read()), (std::vector<int>{kDikLeftControl, 0x9D}));
    EXPECT_TRUE(Read().mouse.buttons[0] == 0);
}

TEST_F(D3Input, MouseButtonsAndMovementSinceTheLastRead) {
    struct Case {
        int vk;
        int button;
    };
    for (const Case& k : {Case{VK_LBUTTON, 0}, Case{VK_RBUTTON, 1}, Case{VK_MBUTTON, 2}}) {
        platform::ui::SetKeyDown(k.vk, true);
        const D3INPUTSTATE s = Read();
        // The fourth button is checked too, and must stay 0 in each case.
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(s.mouse.buttons[b], b == k.button ? 0x80 : 0) << k.vk << " " << b;
        // Mouse buttons have virtual keys as well, but must not turn up among the key codes.
        EXPECT_TRUE(Down(s).empty());
        platform::ui::SetKeyDown(k.vk, false);
    }

    SetCursorPos(100, 200);
    // This read absorbs the jump to (100, 200) from wherever the cursor was; its movement is not
    // checked.
    D3INPUTSTATE s = Read();
    SetCursorPos(110, 190);
    s = Read();
    // 110 - 100 = 10 across and 190 - 200 = -10 down, so upward movement is negative. The unary
    // plus passes a copy of the field instead of a reference to it.
    EXPECT_EQ(+s.mouse.x, 10);
    EXPECT_EQ(+s.mouse.y, -10);
    EXPECT_EQ(+s.mouse.wheel, 0);
    s = Read();
    EXPECT_EQ(+s.mouse.x, 0) << "no movement since the last read";
    EXPECT_EQ(+s.mouse.y, 0);
    SetCursorPos(50, 60);
    s = Read();
    // Counted from the last position read, (110, 190): 50 - 110 = -60 and 60 - 190 = -130.
    EXPECT_EQ(+s.mouse.x, -60);
    EXPECT_EQ(+s.mouse.y, -130);

    EXPECT_EQ(di_GetState(nullptr), 0);
}

} // namespace
