// The combos and labels of a panel's five finish lines, as the window hands them to the panel
// that fills them (the selected object's or the furniture's).
#pragma once

#include <array>

class QComboBox;
class QLabel;

namespace dovrelia {

struct FinishLines {
    static constexpr int kCount = 5;
    // Line n (1 to 5) at n - 1; null where the window has no such control.
    std::array<QComboBox*, kCount> combos{};
    std::array<QLabel*, kCount> labels{};

    // The combo and label of line n; null for a line out of range.
    QComboBox* Combo(int line) const { return InRange(line) ? combos[size_t(line - 1)] : nullptr; }
    QLabel* Label(int line) const { return InRange(line) ? labels[size_t(line - 1)] : nullptr; }

  private:
    static bool InRange(int line) { return line >= 1 && line <= kCount; }
};

} // namespace dovrelia
