// Random messages with random parameters to every control never crash, never leave a
// pointer lent, and leave the controls answering sensibly.
#include "user_fixture.h"

#include "platform/user/message.h"
#include "platform/user/scrollbar.h"

#include <random>

namespace {

class Robustness : public UserTest {};

struct Kind {
    const char* cls;
    DWORD style;
};

// Keeps one control per kind alive under a shared host and sends it up to 3000 random messages,
// then checks that it can still store and return its text.
TEST_F(Robustness, RandomMessagesToEveryControl) {
    const Kind kinds[] = {
        {"Button", BS_PUSHBUTTON},
        {"Button", BS_AUTOCHECKBOX},
        {"Button", BS_AUTORADIOBUTTON},
        {"Button", BS_OWNERDRAW},
        {"Static", SS_LEFT},
        {"Edit", ES_AUTOHSCROLL},
        {"Edit", ES_MULTILINE},
        {"Edit", ES_PASSWORD | ES_NUMBER},
        {"ListBox", LBS_SORT | LBS_NOTIFY},
        {"ListBox", LBS_MULTIPLESEL},
        {"ListBox", LBS_EXTENDEDSEL | LBS_OWNERDRAWFIXED},
        {"ComboBox", CBS_DROPDOWN | CBS_SORT},
        {"ComboBox", CBS_DROPDOWNLIST},
        {WC_TABCONTROLA, 0},
        {"ScrollBar", SBS_VERT},
    };
    // The seed is fixed and std::mt19937 has a defined sequence, so a failing run can be repeated
    // exactly.
    std::mt19937 rng(20261212);
    auto pick = [&](std::initializer_list<int32_t> values) {
        return *(values.begin() + rng() % values.size());
    };
    RegisterTemplate("Host", 200, 200);
    HWND host = CreateDialogParamA(0, "Host", 0, nullptr, LPARAM(0));
    ASSERT_NE(host, 0u);
    for (const Kind& kind : kinds) {
        HWND c = 0;
        for (int i = 0; i < 3000; ++i) {
            // A random message may destroy the control, so it is created again whenever its handle
            // has gone stale. The first pass starts from the null handle.
            if (!IsWindow(c))
                c = CreateWindowExA(0, kind.cls, "init",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind.style, 0, 0, 100, 60,
                                    host, HMENU(10), 0, nullptr);
            ASSERT_NE(c, 0u) << kind.cls;
            UINT msg;
            switch (rng() % 4) {
            case 0:
                // Gives 0x00B0 to 0x00DF. The other cases give 0x0140 to 0x01AF, the first 0x40
                // tab messages, and 0 to 0x021F.
                msg = 0x00B0 + rng() % 0x30;
                break; // edit
            case 1:
                msg = 0x0140 + rng() % 0x70;
                break; // combo and list
            case 2:
                msg = TCM_FIRST + rng() % 0x40;
                break;
            default:
                msg = rng() % 0x0220;
                break; // window messages
            }
            if (msg == WM_NCDESTROY || msg == WM_DESTROY)
                continue; // only DestroyWindow sends these
            // The values sit on the edges of index and size checks. As a WPARAM, -1 becomes a huge
            // unsigned number.
            WPARAM w = WPARAM(pick({0, 1, 2, 3, -1, -2, 7, 100, 65535, INT32_MAX, INT32_MIN}));
            int32_t l = pick({0, 1, -1, 5, 1000, INT32_MAX, INT32_MIN, 0x2AB00001});
            switch (rng() % 5) {
            case 0:
                SendMessageA(c, msg, w, "texte é");
                break;
            case 1: {
                // The buffer has 6 bytes while w may claim 100 or 65535, so a control must respect
                // the size of the loan and not w.
                char buffer[6] = {};
                platform::WithBuffer(buffer, sizeof buffer,
                                     [&](LPARAM token) { return SendMessageA(c, msg, w, token); });
                break;
            }
            case 2: {
                RECT r{};
                SendMessageA(c, msg, w, &r);
                break;
            }
            default:
                SendMessageA(c, msg, w, LPARAM(l));
                break;
            }
            // Checked after each message, so a loan left open is blamed on the message that caused
            // it.
            ASSERT_EQ(platform::OpenLoans(), 0u);
        }
        if (IsWindow(c)) {
            // Still a working control.
            SetWindowTextA(c, "fin");
            char text[8] = {};
            GetWindowTextA(c, text, sizeof text);
            // Combo boxes are exempt: with CBS_DROPDOWNLIST the window text is that of the
            // selected item, not a string set freely.
            if (std::string(kind.cls) != "ComboBox") {
                EXPECT_STREQ(text, "fin") << kind.cls;
            }
            DestroyWindow(c);
        }
    }
    // Random keys and scripts on the host do no harm either.
    for (int i = 0; i < 200; ++i)
        platform::ui::Key(host, int(rng() % 0x80));
    DestroyWindow(host);
    // Destroying the host must take any remaining children with it, so the count drops to zero.
    EXPECT_EQ(platform::ui::LiveWindowCount(), 0u);
}

} // namespace
