// The worktops of the main window: the sections list. Until the worktops' own code lands the
// list stays empty.
#pragma once

#include <QString>

class QComboBox;

namespace dovrelia {

struct DesktopState;

// Fills the sections list from the worktops catalogue and chooses its first entry.
void LoadWorktopSections(DesktopState& state, QComboBox* sections, const QString& catalog,
                         const QString& password);

} // namespace dovrelia
