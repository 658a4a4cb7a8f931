// The linear articles: cornices on the wall units, pelmets under them, plinths under the base
// units and a further run, laid by the engine along the outlines of the furniture. The program
// only picks, for the furniture's model and front colour, each run's article and finishes from
// the cabinets catalogue, and the furniture panel's three boxes switch the first three on or off.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;

namespace dovrelia {

class DesignSession;
struct DesktopState;

// A run's article as its block's first article names it: the reference to lay and the finish
// list the engine gives it.
struct LinearArticle {
    QString reference;
    QString finishes;
};

// Splits a first-article reference: a marker character, the reference, "_" and the finish list.
// The reference runs from the second character up to the second "_" when there are two or more
// (so that it may hold one "_" itself), else up to the first; the finish list is what follows
// that "_". Without any "_" the whole reference but its marker is laid, with no finish list.
LinearArticle SplitLinearReference(const QString& firstArticle);

// The block code of a run: its two-letter prefix, the model rank, "-" and the front colour rank
// ("CO3-12").
QString LinearRunCode(const QString& prefix, int32_t model, int32_t frontColour);

// Whether each of the first three runs is laid (cornice, pelmet, plinth), as the furniture
// panel's three boxes say; the other runs are always laid.
using LinearBoxes = std::array<bool, 3>;

// Lays the whole set again from a catalogue (its name, no folder nor extension) opened with
// that password: each run whose block the catalogue has for the state's model and front colour
// laid from its first article over its standing pieces (those lying as they would be laid
// stay, with their ids), the first three as their boxes say. When a linear piece then stands
// that none of those runs lays, every automatic run but the worktops' is removed and the runs
// are laid anew. A catalogue that does not load, or a name that could lead out of the
// catalogues folder, lays and removes nothing.
void LayLinearArticles(DesktopState& state, const QString& catalog, const QString& password,
                       const LinearBoxes& boxes);

// Whether the linear articles show in the current view (the perspective and the photo view),
// so that a box's click lays them again at once.
bool LinearArticlesShown(const DesktopState& state);

// Lays the set again from the cabinets catalogue with the boxes' values; a stored password that
// does not decode opens nothing, as a failed load.
void RelayLinearArticles(DesktopState& state, const LinearBoxes& boxes);

// The furniture panel's three boxes, bound to the set: a thin binder of the functions above.
class LinearArticles : public QObject {
    Q_OBJECT
  public:
    // The window's boxes CheckCornice, CheckPelmet and CheckPlinth, in that order (null where
    // the window has none).
    using Boxes3 = std::array<QCheckBox*, 3>;
    // Connects the Click of the three boxes.
    LinearArticles(DesignSession& session, const Boxes3& boxes);
    ~LinearArticles() override;

    // Lays the whole set again from scratch from a catalogue (its name, no folder nor
    // extension) opened with that password.
    void Generate(const QString& catalog, const QString& password);
    // The Click of each of the three boxes: in the perspective or photo view the set is laid
    // again with the box's new value and the view refreshed; elsewhere the next laying takes it.
    void BoxClick();

  signals:
    // What the work space shows is out of date: the scene changed as it shows it.
    void workSpaceOutdated();

  private:
    // The boxes' values; a box the window lacks lays nothing.
    LinearBoxes Boxes() const;

    DesignSession& session_;
    Boxes3 boxes_;
};

} // namespace dovrelia
