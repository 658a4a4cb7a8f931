// The worktops of the main window: the sections list, the finish list and the worktop finish.
// The worktops catalogue names a worktop article; its section and the sections after it are
// the ranges offered, and the finishes of a range's family are offered twice, as swatches in
// the list and as the furniture panel's worktops combo.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QComboBox;
class QEvent;
class QListWidget;
class QListWidgetItem;

namespace dovrelia {

struct DesktopState;
class DesignSession;
class PictureBox;

// The item role holding the number of an item's picture in the worktops' image list (from 1).
constexpr int kWorktopIconRole = 0x0102; // Qt::UserRole + 2

// The swatch file: each finish's swatch is written there and read back at once.
constexpr const char* kWorktopSwatchFile = "finish.jpg";

// The sections the worktops catalogue offers for the configured article.
struct WorktopSections {
    // False when the catalogue did not load (or its name could lead out of the catalogues
    // folder): the sections list stays as it was.
    bool loaded = false;
    // The sections' names, from the article's section on, as many as NbSections says.
    QStringList names;
    // The warning to show when the catalogue lacks the configured article; the worktop's ranks,
    // reference and family are then emptied and no section is offered.
    QString warning;
};

// Reads the sections from the worktops catalogue opened with that password, and sets the
// worktop's block and section ranks.
WorktopSections ReadWorktopSections(DesktopState& state, const QString& catalog,
                                    const QString& password);

// The finishes of a worktops section, as the finish list, its pictures and the finish combo
// show them.
struct WorktopFinishes {
    // The swatches' size in the list, from DOV.INI.
    QSize iconSize;
    // False when the catalogue did not load: the finish combo stays as it was.
    bool loaded = false;
    // The finishes' names, in the family's order (none for no section).
    QStringList names;
    // Each finish's swatch, in the same order; an empty picture for a swatch not written.
    std::vector<QPixmap> swatches;
};

// Reads the finishes of a section (from 0, the sections list's index; below 0 for none) with
// their swatches, and sets the worktop reference (empty unless the worktops are laid
// automatically) and family code; no section empties both.
WorktopFinishes ReadWorktopFinishes(DesktopState& state, const QString& catalog,
                                    const QString& password, int section);

// What follows a new worktop finish in the window.
struct WorktopFinishFollowUp {
    // In the room step: the swatch list chooses the combo's finish.
    bool updateList = false;
    // In the perspective step: the worktops were laid again, the view is refreshed.
    bool refresh = false;
};

// The worktop finish (state.lWorktopFinish) given to the scene: applied to the worktops, then
// in the perspective step the worktops laid again with it.
WorktopFinishFollowUp FollowWorktopFinish(DesktopState& state);

// The message when the swatch list has no item of the combo's finish.
QString NoWorktopItemMessage();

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

// The worktop finish on every object of the worktop family, the units' own worktops too.
void ApplyWorktopsFinish(DesktopState& state);

// The events of the sections list, the swatch list and the worktops combo of the main window.
class WorktopsPanel : public QObject {
    Q_OBJECT
  public:
    // The window's worktop controls: the sections combo (WorktopsSections), the swatch list
    // (WorktopsList), the worktops combo (ComboAttr3Fin6) and the swatch of the furniture
    // panel (Pict2Attr3); null where the window has none.
    struct Controls {
        QComboBox* sections = nullptr;
        QListWidget* list = nullptr;
        QComboBox* finishes = nullptr;
        PictureBox* swatch = nullptr;
    };

    // `images` are the swatch list's pictures, in item order.
    WorktopsPanel(DesignSession& session, const Controls& controls, std::vector<QPixmap>& images);

    // A new worktop finish (the worktops combo's index): its swatch in the furniture panel,
    // the finish applied to the scene's worktops, then the list's choice followed (room step)
    // or the worktops laid again (perspective step).
    void UpdateWorktopsFinishes(int32_t lNewIndex);
    // Chooses the swatch of the worktops combo's finish in the list; says so when none has it.
    void UpdateWorktopsList();

    // The sections list's click: the finishes of the section chosen, then their first one.
    void SectionsClick();
    // A swatch hit: remembered until the mouse button is released.
    void ItemClick(QListWidgetItem* item);
    void MouseUp();
    // A character key in the swatch list: the selected swatch applies at once.
    void KeyPress();
    // The worktops combo's click, with its new list index.
    void FinishClick(int index);

  signals:
    // What the work space shows is out of date: the scene changed as it shows it.
    void workSpaceOutdated();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QComboBox* Sections() const { return controls_.sections; }
    QListWidget* List() const { return controls_.list; }
    QComboBox* Finishes() const { return controls_.finishes; }
    // Sets the worktops combo's index when it names one of its entries (its click runs when
    // the index changes).
    void ChooseFinish(int index);

    DesignSession& session_;
    Controls controls_;
    std::vector<QPixmap>& images_;
    DesktopState& state_;
};

} // namespace dovrelia
