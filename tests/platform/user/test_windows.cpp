/*
 * Follows windows from creation to destruction: message order, relations, stored values, geometry,
 * focus, painting, timers and the message queue. Many tests use a class whose procedure records
 * what it receives in a shared log; they clear the log, make a call and compare the entries.
 * Lambdas used as window procedures can't capture, so they report through static variables. The
 * queue and timer tests do not hang, because GetMessageA returns FALSE when nothing can arrive,
 * and a fake clock stands in for real time. Clocks, providers and classes are shared state, so a
 * test that changes them has to leave them as later tests expect.
 */
#include "user_fixture.h"

#include "platform/kernel/clock.h"
#include "platform/user/message.h"
#include "platform/user/system.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

class Windows : public UserTest {
  protected:
    // The recording class is registered after the base set-up, so that each test can create its
    // windows straight away.
    void SetUp() override {
        UserTest::SetUp();
        Log().clear();
        RegisterRecordingClass();
    }
    void TearDown() override {
        // The fake clock is removed even for a test that stopped early at an ASSERT, so that the
        // next one sees the real time.
        platform::ClearFakeClock();
        UserTest::TearDown();
    }
    // The class name is in lower case on purpose: lookup ignores case, while GetClassNameA gives
    // the registered spelling. The rectangle, 100, 50 with size 400 by 300, is the basis of the
    // geometry numbers below.
    HWND Top(const char* title = "Plan", DWORD style = WS_OVERLAPPEDWINDOW) {
        return CreateWindowExA(0, "recorder", title, style, 100, 50, 400, 300, 0, 0, 0, nullptr);
    }
    HWND Child(HWND parent, int id, int x = 10, int y = 10) {
        return CreateWindowExA(0, "Recorder", "", WS_CHILD | WS_VISIBLE, x, y, 50, 20, parent,
                               HMENU(id), 0, nullptr);
    }
    // Keeps the order in which the messages arrived, so comparing the result checks the sequence
    // as well as the content.
    static std::vector<UINT> MessagesOf(HWND h) {
        std::vector<UINT> out;
        for (auto& r : Log())
            if (r.hwnd == h) out.push_back(r.message);
        return out;
    }
};

TEST_F(Windows, CreationSendsCreateSizeAndMove) {
    HWND w = Top();
    ASSERT_NE(w, 0u);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(WindowText(w), "Plan");
    EXPECT_EQ(GetWindowTextLengthA(w), 4);
    char cls[32];
    // The length returned does not include the NUL.
    EXPECT_EQ(GetClassNameA(w, cls, sizeof cls), 8);
    EXPECT_STREQ(cls, "Recorder");
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    // A child window needs a parent, so creation without one is refused.
    EXPECT_EQ(CreateWindowExA(0, "Recorder", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
}

TEST_F(Windows, CreateStructCarriesTheCreationParameter) {
    static void* seen = nullptr;
    WNDCLASSA wc{};
    wc.lpszClassName = "Creator";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The creation parameter comes back through the CREATESTRUCT lent with the message, and
        // its pointer must equal the one given to CreateWindowExA.
        if (m == WM_CREATE) {
            const auto* cs = platform::LParamPointer<const CREATESTRUCTA>(l);
            seen = cs ? cs->lpCreateParams : nullptr;
        }
        // The x position 666 acts as the signal to refuse. Other windows of this class go on to
        // the default handling.
        if (m == WM_NCCREATE && platform::LParamPointer<CREATESTRUCTA>(l)->x == 666) return FALSE;
        return DefWindowProcA(h, m, w, l);
    };
    ASSERT_NE(RegisterClassA(&wc), 0);
    int object = 0;
    HWND w = CreateWindowExA(0, "Creator", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, &object);
    EXPECT_NE(w, 0u);
    EXPECT_EQ(seen, &object);
    // FALSE from WM_NCCREATE refuses the window.
    EXPECT_EQ(CreateWindowExA(0, "Creator", "", WS_POPUP, 666, 0, 10, 10, 0, 0, 0, nullptr), 0u);
    // The refused window must leave nothing behind, so just the first one is counted.
    EXPECT_EQ(platform::ui::LiveWindowCount(), 1u);
}

// An owned window is destroyed completely before its owner starts. WM_DESTROY then runs down from
// top to b, and WM_NCDESTROY comes back up from b to top.
TEST_F(Windows, DestroyGoesParentFirstForDestroyAndChildrenFirstForNcDestroy) {
    HWND top = Top();
    HWND a = Child(top, 1);
    HWND b = Child(a, 2);
    HWND owned = CreateWindowExA(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, top, 0, 0, nullptr);
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (auto& r : Log())
        if (r.message == WM_DESTROY || r.message == WM_NCDESTROY)
            order.emplace_back(r.hwnd, r.message);
    std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY}, {owned, WM_NCDESTROY}, {top, WM_DESTROY}, {a, WM_DESTROY},
        {b, WM_DESTROY},     {b, WM_NCDESTROY},     {a, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND h : {top, a, b, owned})
        EXPECT_FALSE(IsWindow(h));
    // The handle is stale after the first call, so a second one fails instead of touching freed
    // state.
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

TEST_F(Windows, RelationsAndIds) {
    HWND top = Top();
    HWND a = Child(top, 100);
    HWND b = Child(top, 200);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_EQ(GetDlgItem(top, 200), b);
    EXPECT_EQ(GetDlgItem(top, 300), 0u);
    EXPECT_EQ(GetDlgCtrlID(b), 200);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a); // creation order
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_TRUE(IsChild(top, b));
    HWND popup = CreateWindowExA(0, "Recorder", "", WS_POPUP, 0, 0, 10, 10, a, 0, 0, nullptr);
    EXPECT_EQ(GetParent(popup), top); // a popup's owner is the top-level window
    // SetParent returns the previous parent.
    EXPECT_EQ(SetParent(b, a), top);
    EXPECT_EQ(GetParent(b), a);
    // GetDlgItem looks at direct children, and b now sits one level deeper, under a.
    EXPECT_EQ(GetDlgItem(top, 200), 0u);
    // Accepting this would make a loop of parents, and code that walks up or down the tree would
    // not end.
    EXPECT_EQ(SetParent(a, b), 0u); // never under its own descendant
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM l) -> BOOL {
            platform::LParamPointer<std::vector<HWND>>(l)->push_back(h);
            return TRUE;
        },
        &seen);
    // Enumeration goes down into grandchildren, and a parent comes before its own children.
    EXPECT_EQ(seen, (std::vector<HWND>{a, b}));
}

TEST_F(Windows, StoredValues) {
    HWND w = Top();
    // The return value is the old one, here the initial 0. A failing call also returns 0, which is
    // why the tests look at the last error as well.
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 77), 0);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 77);
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_CAPTION);
    SetLastError(0);
    // The procedure can't be read as a number. GetWindowProc and SetWindowProc at the end of this
    // test are the way to it.
    EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(GetWindowLongA(w, 4), 0); // no extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    HWND c = Child(w, 5);
    SetWindowLongA(c, GWL_ID, 6);
    // Changing the id takes effect at once for lookups by id.
    EXPECT_EQ(GetDlgItem(w, 6), c);
    // A class with extra bytes.
    WNDCLASSA wc{};
    wc.lpszClassName = "Extra";
    wc.lpfnWndProc = DefWindowProcA;
    wc.cbWndExtra = 8;
    RegisterClassA(&wc);
    HWND e = CreateWindowExA(0, "Extra", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    // The 8 extra bytes hold two 4-byte values. Offset 4 ends exactly at 8 and is valid, while
    // offset 6 would end at 10 and is refused.
    SetWindowLongA(e, 4, -9);
    EXPECT_EQ(GetWindowLongA(e, 4), -9);
    EXPECT_EQ(GetWindowLongA(e, 6), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    // Procedures are replaced through the typed call.
    WNDPROC old = SetWindowProc(e, RecordingProc);
    // The typed call returns the procedure that was replaced.
    EXPECT_EQ(old, &DefWindowProcA);
    EXPECT_EQ(GetWindowProc(e), &RecordingProc);
}

TEST_F(Windows, GeometryOfFramesAndClientAreas) {
    HWND w = Top("Plan", WS_OVERLAPPEDWINDOW);
    RECT r, c;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 500);
    GetClientRect(w, &c);
    // The frame takes 4 on each side: 400 - 8 = 392 wide, and 300 - 8 - 19 for the caption = 273
    // high.
    EXPECT_EQ(c.right, 400 - 2 * 4);
    EXPECT_EQ(c.bottom, 300 - 2 * 4 - 19);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 104);
    EXPECT_EQ(p.y, 50 + 4 + 19);
    HWND child = Child(w, 1, 20, 30);
    GetWindowRect(child, &r);
    // The child's position is relative to the client corner at 104, 73, so 20, 30 becomes 124,
    // 103.
    EXPECT_EQ(r.left, 124);
    EXPECT_EQ(r.top, 103);
    POINT q{r.left, r.top};
    ScreenToClient(w, &q);
    EXPECT_EQ(q.x, 20);
    EXPECT_EQ(q.y, 30);
    RECT adjust{0, 0, 100, 50};
    AdjustWindowRectEx(&adjust, WS_POPUP | WS_CAPTION | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME);
    // The dialog frame is 3 wide rather than 4, and the caption adds 19 above it, so the rectangle
    // grows outward to -3 and -22.
    EXPECT_EQ(adjust.left, -3);
    EXPECT_EQ(adjust.top, -3 - 19);
    // Moving and resizing report WM_MOVE and WM_SIZE only for real changes.
    Log().clear();
    // The position is the same as before and the size is new, so WM_SIZE is expected and WM_MOVE
    // is not.
    MoveWindow(child, 20, 30, 80, 25, TRUE);
    EXPECT_EQ(MessagesOf(child), (std::vector<UINT>{WM_WINDOWPOSCHANGED, WM_SIZE}));
    Log().clear();
    SetWindowPos(child, 0, 0, 0, 90, 40, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(child, &c);
    EXPECT_EQ(c.right, 90);
    EXPECT_EQ(c.bottom, 40);
    EXPECT_EQ(Log().back().message, WM_SIZE);
    // WM_SIZE carries the client size, which equals the window size here because the child has no
    // frame.
    EXPECT_EQ(Log().back().lParam, MAKELPARAM(90, 40));
}

TEST_F(Windows, SizableWindowsKeepToTheirTrackingLimits) {
    // Static, because the procedure below is a lambda that can't capture.
    static LONG minWidth = 300;
    WNDCLASSA wc{};
    wc.lpszClassName = "Limited";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // The limit is written into the lent MINMAXINFO, and the message still goes on to the
        // default procedure, which must leave the value alone.
        if (m == WM_GETMINMAXINFO)
            platform::LParamPointer<MINMAXINFO>(l)->ptMinTrackSize.x = minWidth;
        return DefWindowProcA(h, m, w, l);
    };
    RegisterClassA(&wc);
    HWND w =
        CreateWindowExA(0, "Limited", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, 0, nullptr);
    MoveWindow(w, 0, 0, 100, 20, FALSE);
    RECT r;
    GetWindowRect(w, &r);
    // A width of 100 is raised to the class's own 300, while the height of 20 is raised to the
    // system minimum, which the procedure left as it was.
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMINTRACK));
    // Children have no such limits.
    HWND c = Child(w, 1);
    MoveWindow(c, 0, 0, 3, 2, FALSE);
    GetWindowRect(c, &r);
    EXPECT_EQ(r.right - r.left, 3);
}

TEST_F(Windows, MaximiseFillsTheWorkAreaAndRestoreComesBack) {
    HWND w = Top("Plan", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Log().clear();
    ShowWindow(w, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(w));
    RECT c;
    GetClientRect(w, &c);
    // When maximised, the client area spans the full width without side frames, and just the
    // caption of 19 is taken off the work area's 984.
    EXPECT_EQ(c.right, 1280);
    EXPECT_EQ(c.bottom, 984 - 19);
    // Looks for the first WM_SIZE after the log was cleared, since other messages may come before
    // or after it.
    auto size = std::find_if(Log().begin(), Log().end(), [&](const Received& r) {
        return r.hwnd == w && r.message == WM_SIZE;
    });
    ASSERT_NE(size, Log().end());
    EXPECT_EQ(size->wParam, SIZE_MAXIMIZED);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    // The rectangle from before maximising is restored: left at 100 and, 400 further on, right at
    // 500.
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 500);
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(Log().back().wParam, SIZE_MINIMIZED);
}

TEST_F(Windows, HitTesting) {
    HWND w = Top("Plan", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND a = Child(w, 1, 20, 30);
    HWND hidden =
        CreateWindowExA(0, "Recorder", "", WS_CHILD, 100, 30, 50, 20, w, HMENU(2), 0, nullptr);
    // Client coordinates: child a covers 20 to 69 by 30 to 49, and the hidden one starts at 100,
    // 30.
    POINT p{25, 35};
    EXPECT_EQ(ChildWindowFromPoint(w, p), a);
    p = {105, 35};
    EXPECT_EQ(ChildWindowFromPoint(w, p), hidden); // all children count here
    // With the hidden child skipped, the point is still inside the parent, so the parent itself is
    // returned.
    EXPECT_EQ(ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE), w);
    p = {-5, 5};
    // A point outside the parent's client area gives 0, not the parent.
    EXPECT_EQ(ChildWindowFromPoint(w, p), 0u);
    POINT s{25, 35};
    // WindowFromPoint works in screen coordinates, so the point is converted first.
    ClientToScreen(w, &s);
    EXPECT_EQ(WindowFromPoint(s), a);
    s = {105, 35};
    ClientToScreen(w, &s);
    EXPECT_EQ(WindowFromPoint(s), w); // hidden windows are skipped
    EXPECT_EQ(WindowFromPoint(POINT{1200, 1000}), 0u);
}

TEST_F(Windows, FocusAndActivationMessages) {
    HWND w = Top("Plan", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), w);
    EXPECT_EQ(GetFocus(), w); // activation gives the focus to the window itself
    HWND a = Child(w, 1);
    HWND b = Child(w, 2);
    Log().clear();
    // SetFocus returns the window that had the focus before. The old window hears WM_KILLFOCUS
    // before the new one gets WM_SETFOCUS.
    EXPECT_EQ(SetFocus(a), w);
    EXPECT_EQ(SetFocus(b), a);
    std::vector<std::pair<HWND, UINT>> seen;
    for (auto& r : Log())
        if (r.message == WM_SETFOCUS || r.message == WM_KILLFOCUS)
            seen.emplace_back(r.hwnd, r.message);
    EXPECT_EQ(seen, (std::vector<std::pair<HWND, UINT>>{
                        {w, WM_KILLFOCUS}, {a, WM_SETFOCUS}, {a, WM_KILLFOCUS}, {b, WM_SETFOCUS}}));
    EnableWindow(a, FALSE);
    EXPECT_EQ(SetFocus(a), 0u); // disabled windows can't take it
    EXPECT_EQ(GetFocus(), b);
    // EnableWindow returns whether the window was disabled before, not whether it succeeded.
    EXPECT_FALSE(EnableWindow(a, TRUE) == 0); // it was disabled
    DestroyWindow(b);
    // The focus does not pass to the parent or a sibling when its window is destroyed.
    EXPECT_EQ(GetFocus(), 0u);
    HWND other = Top("Vue", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), other);
    auto act = std::find_if(Log().begin(), Log().end(), [&](const Received& r) {
        return r.hwnd == w && r.message == WM_ACTIVATE;
    });
    ASSERT_NE(act, Log().end());
    // WA_INACTIVE is in the low word; the high word tells whether the window is minimised, so it
    // is masked off.
    EXPECT_EQ(LOWORD(act->wParam), WA_INACTIVE);
    DestroyWindow(other);
    EXPECT_EQ(GetActiveWindow(), 0u); // not owned: nothing to hand activation back to
}

TEST_F(Windows, VisibilityFollowsAncestors) {
    HWND w = Top();
    HWND c = Child(w, 1);
    EXPECT_FALSE(IsWindowVisible(c));
    // ShowWindow returns the earlier visibility, so FALSE here means that the window was hidden,
    // not that the call failed.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(c));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(c));
    // The child keeps its own WS_VISIBLE bit while an ancestor is hidden, so it reappears with the
    // parent without a call of its own.
    EXPECT_TRUE(GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(Windows, PointerLoansAreCheckedAndEndWithTheCall) {
    static LPARAM kept = 0;
    static const char* text = nullptr;
    // Both flags start at the value that would fail the checks, so the test can't pass without the
    // procedure having run.
    static bool wrongType = true;
    static bool readOnlyRefused = false;
    WNDCLASSA wc{};
    wc.lpszClassName = "Borrower";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_USER) {
            // Keeps the token beyond the call, so that the test can show it no longer resolves
            // afterwards.
            kept = l;
            text = platform::LParamText(l);
            // A loan remembers the type lent, so text asked for as a RECT gives null instead of a
            // wrong cast.
            wrongType = platform::LParamPointer<RECT>(l) != nullptr;
            readOnlyRefused = platform::LParamBuffer(l, nullptr) == nullptr;
            return 1;
        }
        return DefWindowProcA(h, m, w, l);
    };
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "Borrower", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, "prêté"), 1);
    EXPECT_STREQ(text, "prêté");
    EXPECT_FALSE(wrongType);
    EXPECT_TRUE(readOnlyRefused);
    EXPECT_EQ(platform::LParamText(kept), nullptr); // stale after the call
    EXPECT_EQ(platform::OpenLoans(), 0u);
    // Small integers never resolve, and a RECT lent read-only can't be written through.
    EXPECT_EQ(platform::LParamText(1), nullptr);
    const RECT r{1, 2, 3, 4};
    // The const in the lent type decides: asking for a writable RECT gives null, and asking for a
    // const RECT gives the pointer.
    platform::WithRecord(&r, [](LPARAM token) {
        EXPECT_EQ(platform::LParamPointer<RECT>(token), nullptr);
        EXPECT_NE(platform::LParamPointer<const RECT>(token), nullptr);
        return 0;
    });
    // WM_GETTEXT is bounded by its size.
    SetWindowTextA(w, "abcdef");
    // Filled with x and no NUL, so the check proves that the terminator was written. Four bytes
    // hold three characters and the NUL.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetWindowTextA(w, buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(Windows, PostedMessagesAndTheLoop) {
    HWND w = Top();
    Log().clear();
    PostMessageA(w, WM_USER + 1, 1, 2);
    PostMessageA(w, WM_USER + 2, 3, 4);
    PostMessageA(0, WM_USER + 3, 0, 0); // a thread message
    EXPECT_EQ(platform::ui::QueuedMessageCount(), 3u);
    MSG m;
    // The filter reaches past the first message to the second, and PM_NOREMOVE leaves the count at
    // 3.
    ASSERT_TRUE(PeekMessageA(&m, w, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_EQ(platform::ui::QueuedMessageCount(), 3u);
    PostQuitMessage(5);
    int dispatched = 0;
    // The quit request was made after the three posts and waits until they are fetched. The thread
    // message is dispatched too but reaches no window, so the log of w shows two.
    while (GetMessageA(&m, 0, 0, 0)) {
        DispatchMessageA(&m);
        ++dispatched;
    }
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(dispatched, 3);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    // Nothing queued and no timer: the loop ends instead of waiting for ever.
    EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    // Messages for a window that is destroyed go with it.
    PostMessageA(w, WM_USER, 0, 0);
    DestroyWindow(w);
    // If the message stayed queued, it would later be dispatched to a handle that is no longer
    // valid.
    EXPECT_EQ(platform::ui::QueuedMessageCount(), 0u);
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(Windows, EscapeWaitsInTheQueueForAPollingLoop) {
    HWND w = Top("Plan", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    PostMessageA(w, WM_USER, 0, 0);
    ASSERT_TRUE(platform::ui::PostKey(0, VK_ESCAPE)); // to the focus window
    // A progress loop looks only at key messages, and finds the Escape among them.
    MSG m;
    bool escape = false;
    // The loop drains just the key range, so the WM_USER posted earlier is passed over.
    while (PeekMessageA(&m, 0, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        escape = escape || (m.message == WM_KEYDOWN && m.wParam == WPARAM(VK_ESCAPE));
    EXPECT_TRUE(escape);
    // The pressed state is kept apart from the queue: removing the key message does not clear it.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE) & 1, 1);
    EXPECT_EQ(platform::ui::QueuedMessageCount(), 1u); // the other message stays
}

TEST_F(Windows, KeyDownBecomesCharacters) {
    HWND w = Top();
    // The message is built by hand and is not in the queue. TranslateMessage leaves it alone and
    // posts a WM_CHAR of its own.
    MSG down{w, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&down));
    // Shift is released again before either character is fetched, so the case must be settled when
    // the key is translated, not when the message is read.
    platform::ui::SetKeyDown(VK_SHIFT, true);
    TranslateMessage(&down);
    platform::ui::SetKeyDown(VK_SHIFT, false);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, WPARAM('a'));
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, WPARAM('A'));
    MSG other{w, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&other));
}

TEST_F(Windows, TimersFireFromTheClock) {
    // Set before the timer is created, so that its due time is counted on the fake clock.
    platform::SetFakeClock(1'700'000'000'000);
    HWND w = Top();
    EXPECT_EQ(SetTimer(w, 7, 100, nullptr), 7u);
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    // At 99 of 100 milliseconds the timer is not due; one more makes it fire.
    platform::AdvanceFakeClock(99);
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    platform::AdvanceFakeClock(1);
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE)); // restarted
    // GetMessageA waits for the next timer: with the fake clock, by moving it on.
    DWORD before = GetTickCount();
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
    // The timer restarted at its last firing, so the clock moves on by one whole period and no
    // further.
    EXPECT_EQ(GetTickCount() - before, 100u);
    // A timer with a procedure is dispatched to it.
    static int calls = 0;
    // With no window and no id the call picks an id of its own, which is needed later for
    // KillTimer.
    UINT id = SetTimer(0, 0, 50, [](HWND, UINT, UINT, DWORD) { ++calls; });
    EXPECT_NE(id, 0u);
    // The first timer is removed so that the next message can come only from the one with a
    // procedure.
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    ASSERT_TRUE(GetMessageA(&m, 0, 0, 0));
    DispatchMessageA(&m);
    EXPECT_EQ(calls, 1);
    KillTimer(0, id);
    // With both timers killed and an empty queue nothing can arrive, so the call gives up.
    EXPECT_FALSE(GetMessageA(&m, 0, 0, 0));
    // A filter that no queued message or timer matches ends the wait too.
    HWND other = Top("Autre");
    SetTimer(other, 1, 100, nullptr);
    PostMessageA(other, WM_USER, 0, 0);
    // The timer and the message both belong to the other window, so a filter on w can't match. The
    // next filter starts above WM_USER, and WM_TIMER lies below it.
    EXPECT_FALSE(GetMessageA(&m, w, 0, 0));
    EXPECT_FALSE(GetMessageA(&m, 0, WM_USER + 1, WM_USER + 5));
}

TEST_F(Windows, PostFromAnotherThreadReachesTheWindowsQueue) {
    HWND w = Top();
    // The join ensures that the message is already queued when it is looked for.
    std::thread([&] { PostMessageA(w, WM_USER + 9, 1, 1); }).join();
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 9);
    // With some patience set, GetMessageA waits for a worker's post.
    platform::ui::SetIdleWait(5000);
    // The post comes after GetMessageA has probably begun to wait. With no idle wait set, the
    // empty queue would end the call at once.
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageA(w, WM_USER + 10, 0, 0);
    });
    EXPECT_TRUE(GetMessageA(&m, 0, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 10);
    // A std::thread that is still joinable when destroyed ends the program, and this one also
    // refers to the local w.
    worker.join();
}

TEST_F(Windows, InvalidationWithoutADrawingLayerOnlyValidates) {
    HWND w = Top("Plan", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    RECT u;
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE)); // shown: all of it needs painting
    ValidateRect(w, nullptr);
    RECT r{10, 10, 20, 20};
    InvalidateRect(w, &r, TRUE);
    EXPECT_TRUE(GetUpdateRect(w, &u, FALSE));
    EXPECT_EQ(u.right, 20);
    // No provider is set, so there is nothing to draw on; the update area is simply cleared, and a
    // loop waiting for it to empty can finish.
    UpdateWindow(w);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    // With a provider, UpdateWindow paints through WM_PAINT and BeginPaint gets its context.
    static int gets = 0, releases = 0;
    // A pair of functions, one to get a context and one to release it. The invented handle 99 lets
    // the second confirm that it gets back what the first gave out.
    platform::ui::SetWindowDcProvider(
        {[](HWND) -> HDC { return ++gets, HDC(99); }, [](HWND, HDC dc) { releases += dc == 99; }});
    InvalidateRect(w, nullptr, TRUE);
    Log().clear();
    UpdateWindow(w);
    EXPECT_EQ(MessagesOf(w), (std::vector<UINT>{WM_PAINT}));
    // One get matched by one release shows that the context is returned when painting ends.
    EXPECT_EQ(gets, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_FALSE(GetUpdateRect(w, &u, FALSE));
    // Left in place, the provider would go on handing out the invented handle to windows of later
    // tests.
    platform::ui::SetWindowDcProvider({});
}

TEST_F(Windows, ClassesRegisterOnceAndUnregisterWhenUnused) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "RECORDER";
    EXPECT_EQ(RegisterClassA(&wc), 0); // same name, other case
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSA info{};
    // The built-in classes are found without being registered, and again whatever the case of the
    // name.
    EXPECT_TRUE(GetClassInfoA(0, "button", &info));
    HWND w = Top();
    // Removing a class while one of its windows exists would leave that window without its class,
    // so it is refused until the window is destroyed.
    EXPECT_FALSE(UnregisterClassA("Recorder", 0));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("Recorder", 0));
    EXPECT_FALSE(GetClassInfoA(0, "Recorder", &info));
}

} // namespace

namespace {

// Every call refuses a window that does not exist, without touching anything.
TEST_F(Windows, UnknownAndStaleWindowsAreRefusedEverywhere) {
    HWND gone = Top();
    DestroyWindow(gone);
    // The first handle was valid once and the other two were not given out in this test; all three
    // must be treated alike.
    for (HWND bad : {gone, HWND(0xDEAD), HWND(0x7FFFFFFF)}) {
        RECT r{1, 2, 3, 4};
        POINT p{5, 6};
        // Starts with text in it, because a failed GetWindowTextA must still leave an empty
        // string.
        char text[8] = "x";
        SetLastError(0);
        EXPECT_EQ(SendMessageA(bad, WM_USER, 0, 0), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_FALSE(PostMessageA(bad, WM_USER, 0, 0));
        EXPECT_FALSE(SetWindowTextA(bad, "x"));
        EXPECT_EQ(GetWindowTextA(bad, text, sizeof text), 0);
        EXPECT_STREQ(text, "");
        EXPECT_EQ(GetWindowTextLengthA(bad), 0);
        EXPECT_EQ(GetWindowLongA(bad, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongA(bad, GWL_USERDATA, 1), 0);
        EXPECT_EQ(GetWindowLongPtrA(bad, GWLP_USERDATA), 0);
        EXPECT_FALSE(GetWindowRect(bad, &r));
        EXPECT_FALSE(GetClientRect(bad, &r));
        EXPECT_FALSE(ClientToScreen(bad, &p));
        // The point keeps its value when the conversion fails.
        EXPECT_EQ(p.x, 5);
        EXPECT_FALSE(MoveWindow(bad, 0, 0, 1, 1, TRUE));
        EXPECT_FALSE(SetWindowPos(bad, 0, 0, 0, 1, 1, 0));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(IsWindowVisible(bad));
        EXPECT_FALSE(IsWindowEnabled(bad));
        EXPECT_FALSE(EnableWindow(bad, FALSE));
        EXPECT_EQ(SetFocus(bad), 0u);
        EXPECT_EQ(GetParent(bad), 0u);
        EXPECT_EQ(SetParent(bad, 0), 0u);
        EXPECT_EQ(GetDlgItem(bad, 1), 0u);
        EXPECT_EQ(GetDlgCtrlID(bad), 0);
        EXPECT_FALSE(DestroyWindow(bad));
        EXPECT_FALSE(InvalidateRect(bad, nullptr, TRUE));
        EXPECT_FALSE(UpdateWindow(bad));
        EXPECT_EQ(SetTimer(bad, 1, 100, nullptr), 0u);
        EXPECT_FALSE(EndDialog(bad, 1));
        EXPECT_FALSE(SetDlgItemTextA(bad, 1, "x"));
        EXPECT_EQ(GetDlgItemInt(bad, 1, nullptr, TRUE), 0u);
        EXPECT_EQ(ChildWindowFromPoint(bad, p), 0u);
        EXPECT_FALSE(EnumChildWindows(
            bad, [](HWND, LPARAM) -> BOOL { return TRUE; }, 0));
        // A bad parent gives -1, which a caller can tell apart from a dialog that ended with 0.
        EXPECT_EQ(DialogBoxParamA(0, "Dlg_Edit", bad, nullptr, LPARAM(0)), -1);
        // The null message shows that an unknown dialog is refused before the message is needed.
        EXPECT_FALSE(IsDialogMessageA(bad, nullptr));
        MSG m{bad, WM_USER, 0, 0, 0, {0, 0}};
        EXPECT_EQ(DispatchMessageA(&m), 0);
    }
    // None of the refused calls may have created a window along the way.
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

} // namespace
