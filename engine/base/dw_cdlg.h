// The engine's dialog class. Every dialog of the engine is an object of a class derived from
// CDIALOG: the object names a template of a module, runs the dialog modally or modelessly, and
// gets the dialog's messages through the one dialog procedure CDIALOG_ProcRelay, which hands
// each message of interest to a virtual handler. Derived dialogs override only the handlers
// they need.
//
// The object travels to the dialog as a lent pointer (the creation parameter of
// WM_INITDIALOG); the procedure keeps it in the window's DWLP_USER slot and, before every use,
// checks that it still names a live dialog object.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "platform/user/user_types.h"

#include <cstdint>

class ORVEX_API CDIALOG {
  public:
    // Bits of flags.
    static constexpr uint32_t kTranslateAndCentre = 2;
    static constexpr uint32_t kModeless = 0x80000000u;

    HWND window = 0; // set at WM_INITDIALOG, null again after WM_DESTROY
    HINSTANCE instance = 0;
    const char* templateName = nullptr; // matched without regard to case
    HWND parent = 0;
    int32_t flags = 0;

    CDIALOG(HINSTANCE instance, const char* templateName, HWND parent);
    virtual ~CDIALOG();
    CDIALOG(const CDIALOG&) = delete;
    CDIALOG& operator=(const CDIALOG&) = delete;

    // The handlers, in slot order. Those returning LRESULT give the dialog procedure's result.
    virtual LRESULT OnInitDialog(HWND focus);                                  // 0
    virtual LRESULT OnCtlColor(HDC dc, HWND control, int type, UINT message);  // 1
    virtual LRESULT OnNotify(int id, NMHDR* header);                           // 2
    virtual void OnCommand(int id, HWND control, int code);                    // 3
    virtual void OnClose();                                                    // 4
    virtual void OnDestroy();                                                  // 5
    virtual void OnOk();                                                       // 6
    virtual void OnCancel();                                                   // 7
    virtual void OnKillFocus(LPARAM lParam);                                   // 8
    virtual void OnActivate(int state, LPARAM lParam, int minimised);          // 9
    virtual void OnNcLButtonDown(int hitTest, LPARAM lParam, int y);           // 10
    virtual void OnNcLButtonUp(int hitTest, LPARAM lParam, int y);             // 11
    virtual void OnLButtonUp(int keys, LPARAM lParam, int y);                  // 12
    virtual void OnWindowPosChanged(WINDOWPOS* position);                      // 13
    virtual LRESULT OnDrawItem(int id, DRAWITEMSTRUCT* item);                  // 14
    virtual LRESULT OnUserMessage(UINT message, WPARAM wParam, LPARAM lParam); // 15
    virtual void OnMove(int x, int y);                                         // 16
    virtual void OnSize(int type, int width, int height);                      // 17
    virtual void OnVScroll(HWND bar, int request, int position);               // 18
    virtual void OnHScroll(HWND bar, int request, int position);               // 19
    virtual void OnShowWindow(int shown, int status);                          // 20

    // Runs the dialog modally: the EndDialog value (IDOK, IDCANCEL ...), -1 when the template
    // is missing or the dialog can't be made.
    int DoModal();
    // Creates the dialog modelessly: its window, 0 on failure.
    HWND DoModless();
    // Destroys a modeless dialog's window; nothing for a modal one.
    void Destroy();
    bool IsModeless() const { return (uint32_t(flags) & kModeless) != 0; }

    // Item helpers.
    int EnableItem(int id, int enable);
    void ResizeDlgItem(int id, int dx, int dy);
    void SetTitleComplement(const char* text);
    int ValueFromDlgItem(int id, int32_t* out, int32_t min, int32_t max, int unitRank);
    int ValueFromDlgItem(int id, int16_t* out, int16_t min, int16_t max, int unitRank);
    void SetDlgItemIntEx(int id, int32_t value, int unitRank);
};

// The dialog procedure of every CDIALOG.
LRESULT CDIALOG_ProcRelay(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// A dialog that lays its items out again around a grid (item 580) when resized, and keeps its
// window position ("Pos") and a search text ("SearchText", item 132) in the registry under
// HKEY_CURRENT_USER\<key base>\<dialog key>. The host sets the two key names.
class ORVEX_API CSizableDialog : public CDIALOG {
  public:
    static constexpr int kGridId = 580;
    static constexpr int kSearchTextId = 132;
    static constexpr int kSearchButtonId = 1850;
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 240;

    const char* keyBase = nullptr;
    const char* dialogKey = nullptr;
    POINT clientOrigin{};
    int32_t lastWidth = 0, lastHeight = 0;
    int32_t lastDx = 0, lastDy = 0;
    LIST rightItems{};
    LIST lowerItems{};
    int32_t searchFlag = 0;

    CSizableDialog(HINSTANCE instance, const char* templateName, HWND parent);
    ~CSizableDialog() override;

    LRESULT OnInitDialog(HWND focus) override;
    void OnCommand(int id, HWND control, int code) override;
    void OnOk() override;
    void OnCancel() override;
    void OnSize(int type, int width, int height) override;
    virtual int SaveSearchText(); // 21

    void Destroy();
    // Writes "Pos" from the window rectangle; false when the keys are not set or the write fails.
    bool SavePosition();

  private:
    bool KeyPath(char* out, int size) const;
};

// A class holding only a dialog's window, for the tab-page background helper.
class ORVEX_API CWnd {
  public:
    HWND window = 0;
    explicit CWnd(HWND w = 0) : window(w) {}
    // A visible child "STATIC" window with an empty text inside the tab control item, covering
    // its client rectangle less 4 pixels at the left, the first tab's header height plus 4 at
    // the top and 6 pixels at the right and bottom. 0 when the item is missing.
    HWND SetupTabCtrlBackGround(int tabItemId);
};

// Collects into ids (a LIST of int32) the control id of every child window of the dialog whose
// id lies in 1..65534, without duplicates; the number collected.
int DLG_EnumChildIds(HWND dialog, LIST* ids);
