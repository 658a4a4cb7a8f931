// Inside the window layer: the selection in a control's text, kept alike by edit fields and
// by the edit part of combo boxes.
#pragma once

#include <algorithm>
#include <cstddef>

namespace platform::user {

// Selects from `a` to `b` in a text of `length` bytes: `a` of -1 drops the selection and
// leaves the caret where it is; any other negative position stands for the text's end;
// positions past the end are held at it, and the two are put in order.
inline void SelectText(size_t& selStart, size_t& selEnd, int a, int b, size_t length) {
    if (a == -1) {
        selStart = selEnd;
        return;
    }
    size_t sa = a < 0 ? length : std::min(size_t(a), length);
    size_t sb = b < 0 ? length : std::min(size_t(b), length);
    selStart = std::min(sa, sb);
    selEnd = std::max(sa, sb);
}

} // namespace platform::user
