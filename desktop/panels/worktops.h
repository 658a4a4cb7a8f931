// The worktops of the main window: the sections list, the finish list and the worktop finish.
#pragma once

#include <QPixmap>
#include <QString>

#include <vector>

class QComboBox;
class QListWidget;

namespace dovrelia {

struct DesktopState;

// Fills the sections list from the worktops catalogue and chooses its first entry.
void LoadWorktopSections(DesktopState& state, QComboBox* sections, const QString& catalog,
                         const QString& password);

// Fills the finish list, its pictures and the finish combo with the finishes of a section
// (from 0, the sections list's index), and sets the worktop reference and family code.
void LoadWorktopsList(DesktopState& state, QListWidget* list, std::vector<QPixmap>& images,
                      QComboBox* finishes, const QString& catalog, const QString& password,
                      int section);

} // namespace dovrelia
