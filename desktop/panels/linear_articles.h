// The linear articles: cornices on the wall units, pelmets under them, plinths under the base
// units and a further run, laid by the engine along the outlines of the furniture. The program
// only picks, for the furniture's model and front colour, each run's article and finishes from
// the cabinets catalogue, and the furniture panel's three boxes switch the first three on or off.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QCheckBox;

namespace dovrelia {

class PanelHost;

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

class LinearArticles : public QObject {
    Q_OBJECT
  public:
    // Connects the Click of CheckCornice, CheckPelmet and CheckPlinth of `window`.
    explicit LinearArticles(PanelHost& window);
    ~LinearArticles() override;

    // Lays the whole set again from scratch from a catalogue (its name, no folder nor
    // extension) opened with that password.
    void Generate(const QString& catalog, const QString& password);
    // The Click of each of the three boxes: in the perspective or photo view the set is laid
    // again with the box's new value and the view refreshed; elsewhere the next laying takes it.
    void BoxClick();

  private:
    QCheckBox* Box(const char* name) const;

    PanelHost& window_;
};

} // namespace dovrelia
