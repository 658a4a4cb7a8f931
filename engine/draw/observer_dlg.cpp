// The observer dialog: the perspective observer's altitude (eye height), inclination
// (vertical angle) and current eye, each number with its scroll bar.
#include "engine/base/dlghelp.h"
#include "engine/base/dw_cdlg.h"
#include "engine/base/measureunit.h"
#include "engine/geometry/geomath.h"
#include "engine/draw/observer.h"
#include "platform/user/controls.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/scrollbar.h"
#include "platform/user/window.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Runs a modal dialog that edits one observer in place. Opening it fills the number boxes and
// their scroll bars from the observer; after that typing moves the bar, and scrolling rewrites the
// number, so the controls hold the pending values. The observer itself is written only on OK, once
// both numbers have been accepted. An eye change is left there as a request flag, while a new
// altitude or inclination is applied at once. The caller gets a code telling which of these
// happened.
constexpr int32_t kAltitudeLimit = 30000;
constexpr int32_t kInclinationLimit = 90;
// Six characters hold the longest altitude in plain scene units, "-30000"; three hold "-90".
constexpr int kAltitudeChars = 6;
constexpr int kInclinationChars = 3;

// Result codes of the dialog.
constexpr int kNothingChanged = 0;
constexpr int kEyeSwitchOnly = 1;
constexpr int kViewChanged = 2;

// Takes 64 bits so that a step past either end is cut back instead of overflowing: 29950 plus a
// page of 100 gives 30050, then 30000.
int32_t Clamp(int64_t value, int32_t limit) {
    return int32_t(value < -limit ? -limit : (value > limit ? limit : value));
}

// Used both to fill the box and to test for a change on OK, so an untouched angle compares equal:
// 0.18 radians is about 10.3 degrees, shown as 10 and matched as 10.
int32_t RoundedDegrees(double radians) {
    return geom::Round(radians * 180.0 / geom::kPi);
}

// The observer is borrowed and must outlive the dialog.
class ObserverDialog : public CDIALOG {
  public:
    ObserverDialog(OBSERVER* observer, HWND parent, int32_t unitRank)
        : CDIALOG(0, "Dlg_Observer", parent), o_(observer),
          // A rank without a unit shows plain scene units rather than nothing at all.
          unitRank_(MEASUREUNIT_UseFromRank(unitRank) ? unitRank : -1) {}

    int result = kNothingChanged;

    LRESULT OnInitDialog(HWND focus) override {
        LRESULT r = CDIALOG::OnInitDialog(focus);
        SendDlgItemMessageA(window, kObserverAltitudeId, EM_LIMITTEXT, kAltitudeChars, 0);
        SendDlgItemMessageA(window, kObserverInclinationId, EM_LIMITTEXT, kInclinationChars, 0);
        DLG_SetItemMeasureUnitLabel(window, kObserverUnitId, 1, unitRank_);
        // The ranges come before the first positions, since a bar confines its position to its
        // current range. One altitude position stands for ten units, giving -3000 to 3000.
        SetScrollRange(Bar(kObserverAltitudeBarId), SB_CTL, -kAltitudeLimit / 10,
                       kAltitudeLimit / 10, FALSE);
        SetScrollRange(Bar(kObserverInclinationBarId), SB_CTL, -kInclinationLimit,
                       kInclinationLimit, FALSE);
        ShowAltitude(o_->eye.z);
        ShowInclination(RoundedDegrees(o_->v));
        const bool left = (o_->flags & kObserverLeftEye) != 0;
        CheckRadioButton(window, kObserverLeftEyeId, kObserverRightEyeId,
                         left ? kObserverLeftEyeId : kObserverRightEyeId);
        return r;
    }

    void OnCommand(int id, HWND, int code) override {
        if (code != EN_CHANGE) return;
        // Typing moves the scroll bar; a text that is not a number yet leaves it.
        if (id == kObserverAltitudeId) {
            int32_t altitude = 0;
            // The position is negated because a vertical bar counts downward while altitude grows
            // upward. The division drops the last digit: 1234 puts the thumb at -123.
            if (ReadAltitude(&altitude))
                SetScrollPos(Bar(kObserverAltitudeBarId), SB_CTL, -(altitude / 10), TRUE);
        } else if (id == kObserverInclinationId) {
            SetScrollPos(Bar(kObserverInclinationBarId), SB_CTL, -DLG29(window, id), TRUE);
        }
    }

    void OnVScroll(HWND bar, int request, int position) override {
        const int id = GetDlgCtrlID(bar);
        if (id == kObserverAltitudeBarId) {
            int32_t altitude = 0;
            // With unreadable text the step starts from the observer's stored eye height.
            if (!ReadAltitude(&altitude)) altitude = o_->eye.z;
            int64_t next = altitude;
            if (!Step(request, position, 10, 100, 10, &next)) return;
            ShowAltitude(Clamp(next, kAltitudeLimit));
        } else if (id == kObserverInclinationBarId) {
            int64_t next = DLG29(window, kObserverInclinationId);
            if (!Step(request, position, 1, 10, 1, &next)) return;
            ShowInclination(Clamp(next, kInclinationLimit));
        }
    }

    void OnOk() override {
        // Read into members: the readers take addresses, and the observer is changed after.
        if (!DLGL1EX(window, kObserverAltitudeId, &altitude_, -kAltitudeLimit, kAltitudeLimit,
                     unitRank_))
            return;
        if (!DLG_GetItemInt(window, kObserverInclinationId, &inclination_, 1, -kInclinationLimit,
                            kInclinationLimit))
            return;
        const int32_t altitude = altitude_, inclination = inclination_;
        result = kNothingChanged;
        const bool left = IsDlgButtonChecked(window, kObserverLeftEyeId) == BST_CHECKED;
        // Only the request is set; the left-eye flag stays as it is until the switch is carried
        // out.
        if (left != ((o_->flags & kObserverLeftEye) != 0)) {
            o_->flags |= kObserverSwitchEye;
            result = kEyeSwitchOnly;
        }
        // If either number differs both are applied, so a new altitude alone also replaces the
        // angle by its whole-degree value.
        if (altitude != o_->eye.z || inclination != RoundedDegrees(o_->v)) {
            // Level first, so that the new height is the height of a level eye, then tilt.
            o_->SetVerticalAngle(0);
            // The vertical turn pivots on the middle of the field points, so they take the new
            // height with the eye; otherwise the tilt would turn about the old level.
            o_->eye.z = altitude;
            o_->fieldA.z = altitude;
            o_->fieldB.z = altitude;
            o_->SetVerticalAngle(inclination);
            // Replaces the eye-only code when both changed; the switch flag remains set.
            result = kViewChanged;
        }
        EndDialog(window, IDOK);
    }

  private:
    HWND Bar(int id) const { return GetDlgItem(window, id); }

    // The altitude as typed, without the item warning.
    bool ReadAltitude(int32_t* out) const {
        char text[40] = "";
        GetDlgItemTextA(window, kObserverAltitudeId, text, sizeof text);
        if (unitRank_ == -1) {
            char* end = nullptr;
            const long value = std::strtol(text, &end, 10);
            // No digits were found, as with an empty box or a lone minus sign.
            if (end == text) return false;
            *out = Clamp(value, INT32_MAX);
            return true;
        }
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank_);
        return unit && unit->ValueFromText(text, out, 0, 0, 0);
    }

    void ShowAltitude(int32_t altitude) {
        DLG_SetItemIntEx(window, kObserverAltitudeId, altitude, unitRank_);
        SetScrollPos(Bar(kObserverAltitudeBarId), SB_CTL, -(altitude / 10), TRUE);
    }

    void ShowInclination(int32_t degrees) {
        // The final TRUE makes the unsigned argument print as signed, so -5 appears as "-5".
        SetDlgItemInt(window, kObserverInclinationId, UINT(degrees), TRUE);
        SetScrollPos(Bar(kObserverInclinationBarId), SB_CTL, -degrees, TRUE);
    }

    // The value after a scroll request: line and page steps up and down, or the thumb at
    // a position (the bar runs against the value, and thumbScale units per position).
    static bool Step(int request, int position, int line, int page, int thumbScale,
                     int64_t* value) {
        // A thumb at -150 with a scale of 10 gives 1500. Other requests, such as the end of
        // scrolling, return false and leave the display alone. The caller clamps the outcome.
        switch (request) {
        case SB_LINEUP:
            *value += line;
            return true;
        case SB_LINEDOWN:
            *value -= line;
            return true;
        case SB_PAGEUP:
            *value += page;
            return true;
        case SB_PAGEDOWN:
            *value -= page;
            return true;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            *value = -int64_t(thumbScale) * position;
            return true;
        default:
            return false;
        }
    }

    OBSERVER* o_;
    int32_t unitRank_;
    int32_t altitude_ = 0;
    int32_t inclination_ = 0;
};

} // namespace

int OBSERVER::Dlg(HWND parent, int32_t unitRank) {
    ObserverDialog dialog(this, parent, unitRank);
    // The dialog object outlives its window, so the code can still be read here; leaving other
    // than by OK reports no change.
    return dialog.DoModal() == IDOK ? dialog.result : kNothingChanged;
}
