// One platform per process: the engine (this program's engine objects) and a second library
// loaded at run time, which links the platform library as the wrapper, the desktop program
// and the plug-in do, see the same windows, active window, key state, clipboard, global
// blocks, message-box answers and settings.
#include "engine/base/hooks.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/settings.h"
#include "platform/user/clipboard.h"
#include "platform/user/system.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Each test acts on one side and checks the effect on the other: the engine side through direct
// calls, the peer through function pointers looked up by name in the library that SetUp loads. The
// window state and the message-box log are reset both before and after a test, so what one test
// leaves behind cannot satisfy another's checks.
class OnePlatform : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
        peer_ = LoadLibraryA(ORVEX_PLATFORMPEER);
        ASSERT_NE(peer_, 0u);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so peer_ may still be 0
        // here.
        if (peer_) FreeLibrary(peer_);
        platform::ui::Reset();
        orvex::ClearMessageBoxLog();
    }
    // The cast is unchecked, so Fn must match the exported function's real signature. A missing
    // export is recorded as a non-fatal failure, since ASSERT macros cannot be used in a function
    // that returns a value; callers therefore assert the pointers before calling through them.
    template <typename Fn> Fn Peer(const char* name) {
        auto fn = reinterpret_cast<Fn>(GetProcAddress(peer_, name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    static std::string Text(HWND hwnd) {
        char text[64] = "";
        GetWindowTextA(hwnd, text, sizeof text);
        return text;
    }
    HMODULE peer_ = 0;
};

TEST_F(OnePlatform, WindowsActiveWindowAndKeysAreShared) {
    auto create = Peer<HWND (*)(const char*)>("PeerCreateWindow");
    auto active = Peer<HWND (*)()>("PeerActiveWindow");
    auto text = Peer<int (*)(HWND, char*, int)>("PeerWindowText");
    auto destroy = Peer<BOOL (*)(HWND)>("PeerDestroyWindow");
    auto keyDown = Peer<void (*)(int, int)>("PeerSetKeyDown");
    ASSERT_TRUE(create && active && text && destroy && keyDown);

    HWND theirs = create("Pose des éléments");
    ASSERT_NE(theirs, 0u);
    EXPECT_TRUE(IsWindow(theirs));
    EXPECT_EQ(Text(theirs), "Pose des éléments");
    EXPECT_EQ(GetActiveWindow(), theirs);

    HWND ours = CreateWindowExA(0, "Static", "Plan", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_NE(ours, 0u);
    // Activated explicitly, so the next check does not depend on whether creating a popup window
    // activates it.
    SetActiveWindow(ours);
    EXPECT_EQ(active(), ours);
    SetWindowTextA(ours, "Élévation");
    char seen[64] = "";
    // The expected length counts bytes without the terminator, so accented letters count as often
    // as the source encoding stores them.
    EXPECT_EQ(text(ours, seen, sizeof seen), int(std::strlen("Élévation")));
    EXPECT_STREQ(seen, "Élévation");

    EXPECT_TRUE(destroy(theirs));
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_TRUE(DestroyWindow(ours));
    // The window was destroyed on the engine's side; the peer must answer -1 for the stale handle,
    // which an empty title's length of 0 could not be confused with.
    EXPECT_EQ(text(ours, seen, sizeof seen), -1);

    keyDown(VK_SHIFT, 1);
    // GetKeyState reports a held key in the sign bit of its result. The low bit is the toggle
    // state, so the sign is tested, not an exact value.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    keyDown(VK_SHIFT, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(OnePlatform, ClipboardAndGlobalBlocksAreShared) {
    auto put = Peer<BOOL (*)(const char*)>("PeerPutClipboardText");
    auto get = Peer<int (*)(char*, int)>("PeerClipboardText");
    ASSERT_TRUE(put && get);

    ASSERT_TRUE(put("Plan de travail 600"));
    ASSERT_TRUE(OpenClipboard(0));
    // The clipboard keeps ownership of this block: it is locked to read and unlocked again, but
    // not freed here.
    HANDLE block = GetClipboardData(CF_TEXT);
    ASSERT_NE(block, 0u);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "Plan de travail 600");
    GlobalUnlock(block);

    const char mine[] = "Façade chêne";
    // sizeof includes the terminating zero, which CF_TEXT data must carry.
    HGLOBAL ours = GlobalAlloc(GMEM_MOVEABLE, sizeof mine);
    ASSERT_NE(ours, 0u);
    std::memcpy(GlobalLock(ours), mine, sizeof mine);
    GlobalUnlock(ours);
    EmptyClipboard();
    // Once this succeeds the system owns the block, so there is no GlobalFree for it.
    ASSERT_NE(SetClipboardData(CF_TEXT, ours), 0u);
    ASSERT_TRUE(CloseClipboard());
    char seen[64] = "";
    EXPECT_EQ(get(seen, sizeof seen), int(std::strlen(mine)));
    EXPECT_STREQ(seen, mine);
}

TEST_F(OnePlatform, MessageBoxAnswersAndTheLogAreShared) {
    auto queue = Peer<void (*)(int)>("PeerQueueMessageBoxAnswer");
    auto box = Peer<int (*)(const char*, const char*, UINT)>("PeerMessageBox");
    ASSERT_TRUE(queue && box);

    // The peer answers the engine's box...
    queue(IDNO);
    EXPECT_EQ(orvex::ShowMessageBox("Enregistrer le plan ?", "Attention", MB_YESNO), IDNO);
    // Exactly one entry is expected because SetUp cleared the log; the index below relies on it.
    ASSERT_EQ(orvex::MessageBoxLog().size(), 1u);
    EXPECT_EQ(orvex::MessageBoxLog()[0].answer, IDNO);

    // ...and the engine's side answers the peer's, whose box is in the one log.
    platform::ui::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(box("Quitter ?", "Pendix", MB_OKCANCEL), IDCANCEL);
    const platform::ui::Event* last = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->caption, "Pendix");
    EXPECT_EQ(last->result, IDCANCEL);
}

TEST_F(OnePlatform, SettingsFoldersAreShared) {
    auto folder = Peer<int (*)(char*, int)>("PeerSettingsFolder");
    ASSERT_TRUE(folder);
    std::string dir = testsupport::MakeTestFolder("oneplatform");
    platform::SetSettingsFolder(dir);
    char seen[4096] = "";
    EXPECT_GT(folder(seen, sizeof seen), 0);
    // Compared with what the engine side reads back rather than with dir, so the check is about
    // both sides agreeing, however the platform spells the folder.
    EXPECT_EQ(std::string(seen), platform::SettingsFolder());
    platform::SetSettingsFolder(""); // back to the default
    std::filesystem::remove_all(dir);
}

} // namespace
