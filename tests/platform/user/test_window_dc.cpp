// Window device contexts: drawing through a window lands under its client area on the screen.
#include "tests/platform/gdi/gdi_fixture.h"

#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

namespace {

// Gives each test a white screen and a fresh drawing layer, with the provider that lets GetDC work
// on windows. Tests draw through a window's context and then read the screen, so a pixel in the
// wrong place shows up against the white.
class WindowDc : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::ui::Reset();
        platform::GdiReset();
        platform::InstallWindowDcProvider();
        Screen(RGB(255, 255, 255));
    }
    void TearDown() override { platform::ui::Reset(); }

    // Fills the whole screen through the screen's own context. The brush is not selected into the
    // context, so it can be deleted right after the fill.
    static void Screen(COLORREF c) {
        HDC s = GetDC(0);
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, platform::ScreenWidth(), platform::ScreenHeight()};
        FillRect(s, &all, b);
        DeleteObject(b);
        ReleaseDC(0, s);
    }
    // Reads the screen and not the window's context, so that an error in the window's own mapping
    // can't hide itself. The context is released at once to keep the live object count at zero.
    static COLORREF At(int x, int y) {
        HDC s = GetDC(0);
        COLORREF c = GetPixel(s, x, y);
        ReleaseDC(0, s);
        return c;
    }
    // A plain WS_POPUP has no frame, so its client area starts exactly at x, y, and the expected
    // pixels can be worked out from these arguments.
    static HWND Popup(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
        return CreateWindowExA(0, "Static", "", style, x, y, w, h, 0, 0, 0, nullptr);
    }
    static POINT Origin(HWND w) {
        POINT p{0, 0};
        ClientToScreen(w, &p);
        return p;
    }
    // The rectangle reaches far beyond the window on all sides, so what appears on the screen is
    // decided by clipping alone.
    static void FillEverything(HDC dc, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT huge{-5000, -5000, 5000, 5000};
        FillRect(dc, &huge, b);
        DeleteObject(b);
    }
};

TEST_F(WindowDc, DrawingLandsUnderTheClientAreaAndNowhereElse) {
    HWND w = CreateWindowExA(0, "Static", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 200, 150,
                             0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    RECT rc;
    GetClientRect(w, &rc);
    POINT o = Origin(w);
    ASSERT_GT(o.x, 100); // the frame and caption come first
    ASSERT_GT(o.y, 80);

    HDC dc = GetDC(w);
    ASSERT_NE(dc, 0u);
    // Device units are client coordinates: the origin is the client area's corner.
    POINT vp{1, 1};
    // The point starts at 1, 1 so that reading back zeros proves it was written.
    EXPECT_TRUE(GetViewportOrgEx(dc, &vp));
    EXPECT_EQ(vp.x, 0);
    EXPECT_EQ(vp.y, 0);
    POINT p{7, 9};
    EXPECT_TRUE(LPtoDP(dc, &p, 1));
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
    RECT box;
    // The clip box comes back in client coordinates and is a single rectangle equal to the client
    // area.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, &rc));
    // Removing the clip region does not let drawing out of the client area.
    SelectClipRgn(dc, 0);
    FillEverything(dc, RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(dc, 3, 4, RGB(0, 0, 255)), RGB(0, 0, 255));
    // The right edge of a client rectangle is exclusive, so this column is the first one outside.
    EXPECT_EQ(GetPixel(dc, rc.right, 0), CLR_INVALID); // just outside
    EXPECT_EQ(ReleaseDC(w, dc), 1);

    EXPECT_EQ(At(o.x + 3, o.y + 4), RGB(0, 0, 255));
    struct Probe {
        int x, y;
        COLORREF expected;
    };
    // Two opposite corners inside the client area, then one point just beyond each of its four
    // sides, then the window's own corner on the frame.
    const Probe probes[] = {
        {o.x, o.y, RGB(255, 0, 0)},
        {o.x + rc.right - 1, o.y + rc.bottom - 1, RGB(255, 0, 0)},
        {o.x - 1, o.y, RGB(255, 255, 255)},
        {o.x, o.y - 1, RGB(255, 255, 255)},
        {o.x + rc.right, o.y + 10, RGB(255, 255, 255)},
        {o.x + 10, o.y + rc.bottom, RGB(255, 255, 255)},
        {100, 80, RGB(255, 255, 255)}, // the frame is not the client area
    };
    for (const Probe& pr : probes)
        EXPECT_EQ(At(pr.x, pr.y), pr.expected) << pr.x << "," << pr.y;
    // Contexts and brushes count as live objects, so zero shows that they were all given back.
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
    DestroyWindow(w);
}

TEST_F(WindowDc, CallersOriginsAndClipRegionsAreInClientCoordinates) {
    HWND w = Popup(40, 30, 100, 60);
    ASSERT_NE(w, 0u);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, 0u);
    POINT old{};
    EXPECT_TRUE(SetViewportOrgEx(dc, 10, 5, &old));
    EXPECT_EQ(old.x, 0);
    EXPECT_EQ(old.y, 0);
    POINT vp{};
    GetViewportOrgEx(dc, &vp);
    EXPECT_EQ(vp.x, 10);
    EXPECT_EQ(vp.y, 5);
    // With the origin at 10, 5 the logical point 0, 0 is client 10, 5, which is screen 50, 35 for
    // this window.
    SetPixel(dc, 0, 0, RGB(0, 128, 0));
    POINT d{12, 13};
    DPtoLP(dc, &d, 1);
    // Logical is device minus origin: 12 - 10 = 2 and 13 - 5 = 8.
    EXPECT_EQ(d.x, 2);
    EXPECT_EQ(d.y, 8);
    // Without this the later fills and paths, given in logical units, would be shifted by 10, 5.
    SetViewportOrgEx(dc, 0, 0, nullptr);

    // A clip region given in device units keeps to the window's corner, and reads back so.
    HRGN r = CreateRectRgn(0, 0, 4, 3);
    // Selecting copies the region, so r stays the test's own and is deleted further down.
    SelectClipRgn(dc, r);
    FillEverything(dc, RGB(255, 0, 0));
    HRGN back = CreateRectRgn(0, 0, 0, 0);
    // A return of 1 means that a clip region is set.
    EXPECT_EQ(GetClipRgn(dc, back), 1);
    EXPECT_TRUE(EqualRgn(back, r));
    DeleteObject(back);
    DeleteObject(r);
    ReleaseDC(w, dc);

    // Paths become regions in device units, as on any DC, and clip where they were drawn.
    dc = GetDC(w);
    // The canvas has the size of the client area and acts as the reference: the same path must
    // give the same region on both contexts, with no screen offset added for the window.
    gditest::Canvas canvas(100, 60);
    HRGN fromPath[2] = {};
    HDC dcs[2] = {dc, canvas.dc};
    for (int i = 0; i < 2; ++i) {
        BeginPath(dcs[i]);
        Ellipse(dcs[i], 50, 20, 70, 40);
        EndPath(dcs[i]);
        fromPath[i] = PathToRegion(dcs[i]);
        ASSERT_NE(fromPath[i], 0u);
    }
    EXPECT_TRUE(EqualRgn(fromPath[0], fromPath[1]));
    DeleteObject(fromPath[0]);
    DeleteObject(fromPath[1]);
    BeginPath(dc);
    Rectangle(dc, 60, 40, 70, 50);
    EndPath(dc);
    SelectClipPath(dc, RGN_COPY);
    FillEverything(dc, RGB(0, 0, 255));
    ReleaseDC(w, dc);
    // The path covers client 60 to 69 by 40 to 49, which is screen 100 to 109 by 70 to 79. The
    // next two points lie below it and to its left.
    EXPECT_EQ(At(40 + 65, 30 + 45), RGB(0, 0, 255));
    EXPECT_EQ(At(40 + 65, 30 + 55), RGB(255, 255, 255));
    EXPECT_EQ(At(40 + 55, 30 + 45), RGB(255, 255, 255));

    // The green pixel survived because it lies outside the 4 by 3 clip region. That region covers
    // screen 40 to 43 by 30 to 32, as the points below confirm.
    EXPECT_EQ(At(40 + 10, 30 + 5), RGB(0, 128, 0));
    EXPECT_EQ(At(40, 30), RGB(255, 0, 0));
    EXPECT_EQ(At(43, 32), RGB(255, 0, 0));
    EXPECT_EQ(At(44, 32), RGB(255, 255, 255));
    EXPECT_EQ(At(43, 33), RGB(255, 255, 255));
    DestroyWindow(w);
}

TEST_F(WindowDc, ChildWindowsAndWindowsPartlyOffTheScreen) {
    HWND parent = Popup(50, 50, 200, 100);
    HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 20, 10, 30, 20, parent,
                                 HMENU(5), 0, nullptr);
    ASSERT_NE(child, 0u);
    HDC dc = GetDC(child);
    FillEverything(dc, RGB(255, 0, 0));
    ReleaseDC(child, dc);
    // The child's corner is 50 + 20, 50 + 10, and its 30 by 20 area ends at 99, 79.
    EXPECT_EQ(At(70, 60), RGB(255, 0, 0));
    EXPECT_EQ(At(99, 79), RGB(255, 0, 0));
    EXPECT_EQ(At(100, 79), RGB(255, 255, 255));
    EXPECT_EQ(At(69, 60), RGB(255, 255, 255));

    // Left of and above the screen: client (30, 20) is the screen's corner.
    HWND off = Popup(-30, -20, 60, 50);
    dc = GetDC(off);
    ASSERT_NE(dc, 0u);
    SetPixel(dc, 30, 20, RGB(0, 0, 255));
    // Client 29 is screen -1, so there is no pixel to read even though it is inside the window.
    EXPECT_EQ(GetPixel(dc, 29, 20), CLR_INVALID); // off the screen
    FillEverything(dc, RGB(0, 0, 255));
    ReleaseDC(off, dc);
    EXPECT_EQ(At(0, 0), RGB(0, 0, 255));
    // The window runs from -30 for 60 pixels and from -20 for 50, so its lower right pixel is 29,
    // 29.
    EXPECT_EQ(At(29, 29), RGB(0, 0, 255));
    EXPECT_EQ(At(30, 30), RGB(255, 255, 255));

    // Past the right and bottom edges nothing is drawn out of the surface.
    int sw = platform::ScreenWidth(), sh = platform::ScreenHeight();
    // Just the first 10 by 10 pixels of the window are on the screen.
    HWND past = Popup(sw - 10, sh - 10, 100, 100);
    dc = GetDC(past);
    FillEverything(dc, RGB(0, 128, 0));
    ReleaseDC(past, dc);
    EXPECT_EQ(At(sw - 1, sh - 1), RGB(0, 128, 0));
    EXPECT_EQ(At(sw - 11, sh - 1), RGB(255, 255, 255));
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
}

TEST_F(WindowDc, DestroyedHiddenAndWrongWindowsAreRefused) {
    HWND w = Popup(10, 10, 50, 50);
    DestroyWindow(w);
    SetLastError(0);
    EXPECT_EQ(GetDC(w), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(GetDC(HWND(0x7777)), 0u);

    // A hidden window's DC works but puts nothing on the screen.
    HWND hidden = Popup(10, 10, 50, 50, WS_POPUP);
    HDC dc = GetDC(hidden);
    ASSERT_NE(dc, 0u);
    FillEverything(dc, RGB(255, 0, 0));
    EXPECT_EQ(At(20, 20), RGB(255, 255, 255));

    // A window's DC goes back through that window only.
    HWND other = Popup(100, 100, 50, 50);
    // The refused release leaves the context with its owner, so the correct call after it still
    // succeeds.
    EXPECT_EQ(ReleaseDC(other, dc), 0);
    EXPECT_EQ(ReleaseDC(hidden, dc), 1);
    EXPECT_EQ(ReleaseDC(hidden, dc), 0); // already given back
    EXPECT_EQ(platform::GdiLiveObjects(), 0u);
}

struct PaintLog {
    int paints = 0;
    HDC dc = 0;
};
// Window procedures are plain functions without captures, so the handler reports to the test
// through this global. The test resets it before use.
PaintLog g_paint;

// BeginPaint also validates the window; without it the same WM_PAINT would be handed out again and
// again. EndPaint gives the context back, so it runs even if BeginPaint returned none.
LRESULT PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        ++g_paint.paints;
        g_paint.dc = dc;
        if (dc) {
            HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
            RECT rc;
            GetClientRect(hwnd, &rc);
            FillRect(dc, &rc, b);
            DeleteObject(b);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(WindowDc, PaintHandlersDrawThroughBeginPaint) {
    g_paint = {};
    WNDCLASSA wc{};
    wc.lpfnWndProc = PaintingProc;
    wc.lpszClassName = "PAINTER";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND w = CreateWindowExA(0, "PAINTER", "", WS_POPUP, 200, 150, 40, 30, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    ShowWindow(w, SW_SHOW);
    // UpdateWindow sends WM_PAINT directly, without a message loop, so the count is already 1 on
    // return.
    UpdateWindow(w);
    EXPECT_EQ(g_paint.paints, 1);
    EXPECT_NE(g_paint.dc, 0u);
    EXPECT_EQ(At(200, 150), RGB(0, 0, 255));
    // The window spans 200 to 239 by 150 to 179, so this is its last pixel and the next column
    // stays white.
    EXPECT_EQ(At(239, 179), RGB(0, 0, 255));
    EXPECT_EQ(At(240, 179), RGB(255, 255, 255));
    EXPECT_EQ(platform::GdiLiveObjects(), 0u); // EndPaint gave the DC back

    // The message loop hands out WM_PAINT for an invalidated window.
    Screen(RGB(255, 255, 255));
    // The screen was cleared to white first, so blue can come only from the second paint.
    InvalidateRect(w, nullptr, TRUE);
    MSG msg;
    // The loop ends because the handler validates the window, after which no further WM_PAINT is
    // due.
    while (PeekMessageA(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ(g_paint.paints, 2);
    EXPECT_EQ(At(220, 160), RGB(0, 0, 255));
    DestroyWindow(w);
}

} // namespace
