/*
 * Runs the small modal dialogs for a whole number, a value in hundredths, a text, a scale and a
 * password. Each dialog function builds an object on the stack around the caller's pointers and
 * calls DoModal. OnInitDialog fills the controls; OnOk checks the input, writes through the
 * pointers and only then ends the dialog, so cancelling changes no number, text or scale. Input
 * that is refused keeps the dialog open. ReadScales and SCALE_WriteEntry share one entry format in
 * the ini file.
 */
#include "engine/base/smalldlg.h"

#include "engine/base/dico.h"
#include "engine/base/dlghelp.h"
#include "engine/base/dw_cdlg.h"
#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/measureunit.h"
#include "engine/base/msg.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/system.h"
#include "platform/user/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kValueId = 100;
constexpr int kLabelId = 200;
constexpr int kUnitId = 230;
constexpr int kScaleListId = 10;
constexpr int kPasswordLimit = 15;
// Longest scale name without its NUL: ScaleDialog copies up to 20 bytes into the caller's name
// buffer.
constexpr int kScaleNameMax = 19;

HWND ParentOr(HWND parent) {
    return parent ? parent : GetActiveWindow();
}

std::string Caption(HINSTANCE module, int id) {
    char text[80] = "";
    if (id > 0) ILS(module, UINT(id), text, sizeof text);
    return text;
}

// Clears a text that held a secret before its memory is given back.
void Wipe(std::string& s) {
    // volatile keeps the compiler from dropping writes to memory that isn't read again. The loop
    // must run before clear(), which sets size() to 0.
    volatile char* p = s.data();
    for (size_t k = 0; k < s.size(); ++k)
        p[k] = 0;
    s.clear();
}

std::string ItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    int n = GetWindowTextLengthA(item);
    // One byte more for the NUL, so an empty field still gives a valid buffer. The text is cut at
    // its NUL afterwards because the length reported beforehand can be larger than what is copied.
    std::string text(size_t(n > 0 ? n : 0) + 1, '\0');
    GetWindowTextA(item, text.data(), int(text.size()));
    text.resize(std::strlen(text.c_str()));
    return text;
}

// ---- Numbers ------------------------------------------------------------------------------

class IntDialog : public CDIALOG {
  public:
    // Keeps value as a pointer and writes it in OnOk, so it must stay valid until DoModal returns;
    // when it is null, the dialog shows 0 and the number is dropped.
    IntDialog(const char* name, int* value, int min, int max, const char* caption,
              const char* label, int unitRank, bool cancelAllowed)
        : CDIALOG(0, name, GetActiveWindow()), value_(value), min_(min), max_(max),
          caption_(caption ? caption : ""), label_(label ? label : ""), unitRank_(unitRank),
          cancelAllowed_(cancelAllowed) {}

    LRESULT OnInitDialog(HWND focus) override {
        LRESULT r = CDIALOG::OnInitDialog(focus);
        if (!cancelAllowed_) {
            ShowWindow(GetDlgItem(window, IDCANCEL), SW_HIDE);
            DLG_CenterCtrl(window, IDOK, 1);
        }
        SetWindowTextA(window, caption_.c_str());
        if (!label_.empty()) SetDlgItemTextA(window, kLabelId, label_.c_str());
        if (unitRank_ != -1) {
            if (const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank_)) {
                // The array has one zero byte more than the unit's name field, so a name that
                // fills the field is still terminated.
                char name[sizeof unit->names[0] + 1] = "";
                std::memcpy(name, unit->names[0], sizeof unit->names[0]);
                SetDlgItemTextA(window, kUnitId, name);
            }
        }
        SetDlgItemIntEx(kValueId, value_ ? *value_ : 0, unitRank_);
        return r;
    }
    void OnOk() override {
        // Reads into read_ and not into *value_, so a refused number leaves the caller's value
        // alone and the dialog open.
        if (!ValueFromDlgItem(kValueId, &read_, min_, max_, unitRank_)) return;
        if (value_) *value_ = read_;
        EndDialog(window, IDOK);
    }

  private:
    int* value_;
    int32_t read_ = 0;
    int min_, max_;
    std::string caption_, label_;
    int unitRank_;
    bool cancelAllowed_;
};

class Long100Dialog : public CDIALOG {
  public:
    Long100Dialog(int32_t* value, int32_t min, int32_t max, std::string caption)
        : CDIALOG(0, "Dlg_Long100", GetActiveWindow()), value_(value), min_(min), max_(max),
          caption_(std::move(caption)) {}

    LRESULT OnInitDialog(HWND focus) override {
        LRESULT r = CDIALOG::OnInitDialog(focus);
        SetWindowTextA(window, caption_.c_str());
        // Starts empty: unlike IntDialog, it doesn't show the caller's present value.
        SetDlgItemTextA(window, kValueId, "");
        return r;
    }
    void OnOk() override {
        if (!DLG8(window, kValueId, &read_, min_, max_)) return;
        if (value_) *value_ = read_;
        EndDialog(window, IDOK);
    }

  private:
    int32_t* value_;
    int32_t read_ = 0;
    int32_t min_, max_;
    std::string caption_;
};

// ---- Text ---------------------------------------------------------------------------------

class EditDialog : public CDIALOG {
  public:
    EditDialog(LSCHAR* text, const char* caption, HWND parent)
        : CDIALOG(0, "Dlg_Edit", ParentOr(parent)), text_(text), caption_(caption ? caption : "") {}

    LRESULT OnInitDialog(HWND focus) override {
        LRESULT r = CDIALOG::OnInitDialog(focus);
        SetWindowTextA(window, caption_.c_str());
        if (text_ && text_->count > 0) {
            const char* bytes = static_cast<const char*>(text_->UseItems());
            if (bytes) {
                // The list's own bytes, never past its count even without a final NUL.
                std::string shown(bytes, strnlen(bytes, size_t(text_->count)));
                SetDlgItemTextA(window, kValueId, shown.c_str());
            }
        }
        return r;
    }
    void OnOk() override {
        std::string typed = ItemText(window, kValueId);
        if (text_) {
            // The count includes the NUL: "abc" makes a list of 4 and an empty field a list of 1.
            // If the list can't be resized, the dialog warns and stays open with the typed text.
            int n = int(typed.size()) + 1;
            const char zero = 0;
            if (!text_->SetNb(n, &zero) || !text_->UseItems()) {
                MSG_Warning(0, 215, nullptr, 202, nullptr);
                return;
            }
            std::memcpy(text_->UseItems(), typed.c_str(), size_t(n));
        }
        EndDialog(window, IDOK);
    }

  private:
    LSCHAR* text_;
    std::string caption_;
};

// ---- Scales -------------------------------------------------------------------------------

struct Scale {
    std::string name;
    double factor;
};

// Reads Scale1, Scale2 and so on from the section Scales and stops at the first missing or empty
// entry, so a gap hides those after it. An entry is name, comma, factor: "1:50,50" gives the name
// 1:50 and the factor 50.
std::vector<Scale> ReadScales(const char* iniFile) {
    std::vector<Scale> scales;
    if (!iniFile || !*iniFile) return scales; // no file: only "Ajusté", never WIN.INI
    for (int i = 1;; ++i) {
        char key[32], value[256] = "";
        std::snprintf(key, sizeof key, "Scale%d", i);
        if (GetPrivateProfileStringA("Scales", key, "", value, sizeof value, iniFile) == 0) break;
        std::string text = value;
        size_t comma = text.find(',');
        Scale s;
        s.name = text.substr(0, std::min(comma, size_t(kScaleNameMax)));
        s.factor = 0;
        if (comma != std::string::npos) s.factor = std::strtod(text.c_str() + comma + 1, nullptr);
        // A factor of 0, which is also the result of a missing or unreadable number, becomes 1.
        if (!(s.factor != 0)) s.factor = 1.0;
        scales.push_back(s);
    }
    return scales;
}

class ScaleDialog : public CDIALOG {
  public:
    ScaleDialog(HWND parent, double* factor, char* name, const char* iniFile)
        : CDIALOG(0, "Dlg_Scale", ParentOr(parent)), factor_(factor), name_(name),
          scales_(ReadScales(iniFile)) {}

    LRESULT OnInitDialog(HWND focus) override {
        LRESULT r = CDIALOG::OnInitDialog(focus);
        HWND list = GetDlgItem(window, kScaleListId);
        // Entries are appended in the file's order; each keeps its scale's number as item
        // data, so a sorted list still maps back to the right scale.
        char fitted[80] = "";
        ILS(0, 274, fitted, sizeof fitted);
        LC34(list, fitted, 0, 0);
        for (size_t i = 0; i < scales_.size(); ++i)
            LC34(list, scales_[i].name.c_str(), int32_t(i + 1), 0);
        // Picks the first entry whose factor is at or above the current one, given factors in
        // rising order: with 20, 50 and 100, a current factor of 30 or 50 gives entry 2. A current
        // factor of 0 or above 100 leaves 0, the entry added first.
        double current = factor_ ? *factor_ : 0;
        int chosen = 0;
        double previous = 0;
        for (size_t i = 0; i < scales_.size(); ++i) {
            if (previous < current && current <= scales_[i].factor) chosen = int(i + 1);
            previous = scales_[i].factor;
        }
        LC35(list, chosen);
        return r;
    }
    void OnOk() override {
        int32_t number = LC27G(GetDlgItem(window, kScaleListId));
        // Number 0 is the fitted entry: the name is emptied and the factor left as it was, as for
        // any number outside the list.
        if (number <= 0 || number > int32_t(scales_.size())) {
            if (name_) name_[0] = 0;
        } else {
            const Scale& s = scales_[size_t(number - 1)];
            if (name_) {
                std::memcpy(name_, s.name.c_str(), s.name.size() + 1);
            }
            if (factor_) *factor_ = s.factor;
        }
        EndDialog(window, IDOK);
    }

  private:
    double* factor_;
    char* name_;
    std::vector<Scale> scales_;
};

// ---- Password -----------------------------------------------------------------------------

class PasswordDialog : public CDIALOG {
  public:
    PasswordDialog(const char* stored, const char* caption, int* granted)
        : CDIALOG(0, "Dlg_Password", GetActiveWindow()), stored_(stored ? stored : ""),
          caption_(caption ? caption : ""), granted_(granted) {
        // Cleared before the dialog opens, so that cancelling can't leave an earlier grant in
        // place.
        if (granted_) *granted_ = 0;
    }
    ~PasswordDialog() override { Wipe(stored_); }

    LRESULT OnInitDialog(HWND focus) override {
        LRESULT r = CDIALOG::OnInitDialog(focus);
        if (!caption_.empty()) SetWindowTextA(window, caption_.c_str());
        HWND edit = GetDlgItem(window, kValueId);
        // Masked whatever the template says, so that no log or view shows the typed text.
        if (!SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0))
            SendMessageA(edit, EM_SETPASSWORDCHAR, '*', 0);
        SendMessageA(edit, EM_LIMITTEXT, kPasswordLimit, 0);
        return r;
    }
    void OnOk() override {
        char buffer[kPasswordLimit + 1] = "";
        GetDlgItemTextA(window, kValueId, buffer, sizeof buffer);
        std::string typed = buffer;
        std::memset(buffer, 0, sizeof buffer);
        bool empty = typed.empty();
        // An empty entry never matches, even when the stored password is empty too; case is
        // ignored.
        bool right = !empty && platform::Cp1252EqualNoCase(typed, stored_);
        Wipe(typed);
        // There are three outcomes: a wrong password beeps, empties the field and keeps the dialog
        // open; an empty one closes it with *granted at 0; a right one closes it with 1.
        if (!empty && !right) {
            MessageBeep(MB_ICONWARNING);
            SetDlgItemTextA(window, kValueId, "");
            SetFocus(GetDlgItem(window, kValueId));
            return;
        }
        if (granted_) *granted_ = right ? 1 : 0;
        EndDialog(window, IDOK);
    }

  private:
    std::string stored_, caption_;
    int* granted_;
};

} // namespace

int INT_DlgEx(int* value, int min, int max, const char* caption, const char* label, int unitRank,
              int cancelAllowed) {
    // The same test for an empty label stands in OnInitDialog, so the label text is set only in
    // Dlg_Int2.
    bool labelled = label && *label;
    IntDialog d(labelled ? "Dlg_Int2" : "Dlg_Int", value, min, max, caption, label, unitRank,
                cancelAllowed != 0);
    return d.DoModal() == IDOK ? 1 : 0;
}

int INT_Dlg(int* value, int min, int max, HINSTANCE captionModule, int captionId, int unitRank) {
    std::string caption = Caption(captionModule, captionId);
    return INT_DlgEx(value, min, max, caption.c_str(), nullptr, unitRank, 1);
}

int LONG100_Dlg(int32_t* hundredths, int32_t min, int32_t max, HINSTANCE captionModule,
                int captionId) {
    Long100Dialog d(hundredths, min, max, Caption(captionModule, captionId));
    return d.DoModal() == IDOK ? 1 : 0;
}

int ED1(LSCHAR* text, const char* caption, HWND parent) {
    EditDialog d(text, caption, parent);
    return d.DoModal() == IDOK ? 1 : 0;
}

int SCL0(HWND parent, double* factor, char* name, const char* iniFile) {
    ScaleDialog d(parent, factor, name, iniFile);
    return d.DoModal() == IDOK ? 1 : 0;
}

// Writes name,number as ReadScales expects it. For ReadScales to find them, entries must be in the
// section Scales and numbered from 1 without gaps.
int SCALE_WriteEntry(const double* factor, const char* name, int index, const char* section,
                     const char* iniFile) {
    if (!factor || !section || !iniFile) return 0;
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", *factor);
    // At most two decimals: trailing zeros and a bare point go.
    if (std::strchr(number, '.')) {
        // 12.50 becomes 12.5 and 50.00 becomes 50; the loop stops at the point, so the zeros of
        // 100 stay.
        size_t n = std::strlen(number);
        while (n > 0 && number[n - 1] == '0')
            number[--n] = 0;
        if (n > 0 && number[n - 1] == '.') number[--n] = 0;
    }
    char key[32];
    std::snprintf(key, sizeof key, "Scale%d", index);
    std::string shown = std::string(name ? name : "").substr(0, kScaleNameMax);
    std::string value = shown + "," + number;
    return WritePrivateProfileStringA(section, key, value.c_str(), iniFile) ? 1 : 0;
}

// Returns what DoModal gives, which is IDOK for an empty entry too, so only *granted tells whether
// the password was right.
int PASSWORD_Dlg(const char* storedPassword, const char* caption, int* granted) {
    PasswordDialog d(storedPassword, caption, granted);
    return d.DoModal();
}
