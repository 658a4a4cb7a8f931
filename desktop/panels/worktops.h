// The worktops of the main window: the sections list, the finish list and the worktop finish.
// The worktops catalogue names a worktop article; its section and the sections after it are
// the ranges offered, and the finishes of a range's family are offered twice, as swatches in
// the list and as the furniture panel's worktops combo.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <vector>

class QComboBox;
class QEvent;
class QListWidget;
class QListWidgetItem;

namespace dovrelia {

struct DesktopState;
class PanelHost;

// The item role holding the number of an item's picture in the worktops' image list (from 1).
constexpr int kWorktopIconRole = 0x0102; // Qt::UserRole + 2

// The swatch file: each finish's swatch is written there and read back at once.
constexpr const char* kWorktopSwatchFile = "finish.jpg";

// Fills the sections list from the worktops catalogue and chooses its first entry (which runs
// the list's click). A reference the catalogue lacks offers no section, empties the worktop
// reference and says so once; a catalogue that does not load leaves the list as it was.
void LoadWorktopSections(DesktopState& state, QComboBox* sections, const QString& catalog,
                         const QString& password);

// Fills the finish list, its pictures and the finish combo with the finishes of a section
// (from 0, the sections list's index), and sets the worktop reference and family code. The
// finish combo is left without a choice: the caller chooses.
void LoadWorktopsList(DesktopState& state, QListWidget* list, std::vector<QPixmap>& images,
                      QComboBox* finishes, const QString& catalog, const QString& password,
                      int section);

// A new worktop finish (the worktops combo's index): its swatch in the furniture panel, the
// finish applied to the scene's worktops, then the list's choice followed (room step) or the
// worktops laid again (perspective step).
void UpdateWorktopsFinishes(PanelHost& host, int32_t lNewIndex);
// The worktop finish on every object of the worktop family, the units' own worktops too.
void ApplyWorktopsFinish(DesktopState& state);
// Chooses the swatch of the worktops combo's finish in the list; says so when none has it.
void UpdateWorktopsList(PanelHost& host);

// The events of the sections list, the swatch list and the worktops combo of the main window.
class WorktopsPanel : public QObject {
    Q_OBJECT
  public:
    explicit WorktopsPanel(PanelHost& window);

    // The sections list's click: the finishes of the section chosen, then their first one.
    void SectionsClick();
    // A swatch hit: remembered until the mouse button is released.
    void ItemClick(QListWidgetItem* item);
    void MouseUp();
    // A character key in the swatch list: the selected swatch applies at once.
    void KeyPress();
    // The worktops combo's click, with its new list index.
    void FinishClick(int index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QComboBox* Sections() const;
    QListWidget* List() const;
    QComboBox* Finishes() const;
    // Sets the worktops combo's index when it names one of its entries (its click runs when
    // the index changes).
    void ChooseFinish(int index);

    PanelHost& window_;
    DesktopState& state_;
};

} // namespace dovrelia
