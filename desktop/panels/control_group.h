// A group of the window's controls that shows and hides as one (a part of a panel or of an
// area), as the window hands it to the panel that shows it.
#pragma once

#include <QWidget>

#include <vector>

namespace dovrelia {

struct ControlGroup {
    // In the order they are shown; null where the window has no such control.
    std::vector<QWidget*> controls;

    // Shows or hides every control of the group, in its order.
    void Show(bool visible) const {
        for (QWidget* control : controls)
            if (control != nullptr) control->setVisible(visible);
    }
};

} // namespace dovrelia
