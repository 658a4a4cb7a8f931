// Shared set-up of the window-system tests: a fresh window system per test, and a few
// templates and procedures that record what they receive.
#pragma once

#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/user/common_dialogs.h"
#include "platform/user/dialog.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

class UserTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::ui::Reset(); }
    void TearDown() override {
        platform::ui::Reset();
        EXPECT_EQ(platform::OpenLoans(), 0u) << "a message left a pointer lent";
    }
};

// One received message.
struct Received {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window class whose procedure records every message of interest and otherwise behaves
// as the default.
inline std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

inline LRESULT RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_GETMINMAXINFO && m != WM_NCCREATE && m != WM_GETTEXT && m != WM_GETTEXTLENGTH &&
        m != WM_SETTEXT && m != WM_GETDLGCODE && m != WM_WINDOWPOSCHANGING)
        Log().push_back({h, m, w, l});
    return DefWindowProcA(h, m, w, l);
}

inline void RegisterRecordingClass() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Recorder";
    ASSERT_NE(RegisterClassA(&wc), 0);
}

inline std::string WindowText(HWND h) {
    char buffer[512];
    GetWindowTextA(h, buffer, sizeof buffer);
    return buffer;
}

// A template of `name` for module 0: cx by cy dialog units, these items, the default style
// with `extraStyle` added.
inline void RegisterTemplate(const char* name, short cx, short cy,
                             std::vector<platform::DialogItemTemplate> items = {},
                             DWORD extraStyle = 0) {
    platform::DialogTemplate t;
    t.name = name;
    t.style |= extraStyle;
    t.cx = cx;
    t.cy = cy;
    t.items = std::move(items);
    ASSERT_TRUE(platform::RegisterDialogTemplate(0, t));
}

// "Dlg_Edit"-like template: an edit 100, a check box 101, OK (default) and Cancel.
inline void RegisterEditTemplate(const char* name = "Dlg_Edit") {
    platform::DialogTemplate t;
    t.name = name;
    t.caption = "Saisie";
    t.cx = 120;
    t.cy = 60;
    t.items = {
        {"Edit", "", 100, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 10, 10, 80, 12},
        {"Button", "Option", 101, BS_AUTOCHECKBOX | WS_TABSTOP, 0, 10, 26, 80, 10},
        {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 10, 40, 40, 14},
        {"Button", "Annuler", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 0, 60, 40, 40, 14},
    };
    ASSERT_TRUE(platform::RegisterDialogTemplate(0, t));
}

// The device named by a print dialog's DEVNAMES block.
inline std::string DeviceName(HGLOBAL names) {
    const char* p = static_cast<const char*>(GlobalLock(names));
    DEVNAMES dn;
    std::memcpy(&dn, p, sizeof dn);
    std::string out = p + dn.wDeviceOffset;
    GlobalUnlock(names);
    return out;
}
