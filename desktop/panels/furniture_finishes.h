// The furniture's finishes chosen for the whole kitchen: the models list of the models step
// and the first five finish combos of the furniture panel, both acting on generic 1 of the
// scene. This object wires their events; the choice itself is UpdateGenericFinishes.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "desktop/panels/finish_lines.h"

#include <QPixmap>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QComboBox;
class QEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace dovrelia {

class DesignSession;
class PictureBox;
struct DesktopState;

// The furniture panel's finish lines.
constexpr int kFurnitureFinishLines = FinishLines::kCount;

// One furniture finish line as its combo and label show it.
struct FurnitureFinishLine {
    // False: the combo and its label hide.
    bool shown = false;
    // The label's text: the type's name in the cabinets catalogue and " :".
    QString label;
    // The finishes' names, in the catalogue's order.
    QStringList entries;
    // The entry the generic's finish selects; -1 for none.
    int index = -1;
};

// Reads one finish line of generic 1 from the heads of the types and finishes lists. Empty
// lists (or a lone ",") give a hidden line and stay as they are; otherwise both heads are
// taken off. A family type, or a window without the line (`listable` false), gives a hidden
// line and asks the engine nothing.
FurnitureFinishLine ReadGenericFinishLine(DesktopState& state, QString& strFinishTypes,
                                          QString& strFinishes, bool listable = true);

// What a choice in a furniture finish line changed, and what must follow it.
struct GenericFinishChange {
    // False when the engine refused the change: nothing else is to be done.
    bool applied = false;
    // The five lines of the new configuration, read for the lines the window has.
    std::array<FurnitureFinishLine, kFurnitureFinishLines> lines;
    // In the models step: the models list chooses the combos' pair.
    bool updateModelsList = false;
    // The linear articles laid again from the cabinets catalogue, and the view refreshed.
    bool relayLinearArticles = false;
    // The cabinets tree loaded again for the new model.
    bool reloadTree = false;
    // The cabinets catalogue's decoded password (empty when it does not decode).
    QString password;
};

// Applies a choice in a furniture finish line (1 the model, 2 the front colour) to generic 1:
// the engine's questions switched off when the settings say so, the configuration changed, and
// on success the model and front colour ranks, the lines and the tree flag updated. The
// questions stay as they are until EndGenericFinishChange, after what follows is done.
GenericFinishChange ApplyGenericFinish(DesktopState& state, int32_t lModifiedFinish,
                                       int32_t lNewIndex,
                                       const std::array<bool, kFurnitureFinishLines>& listable = {
                                           true, true, true, true, true});
// The engine's questions back on, whether or not the choice switched them off.
void EndGenericFinishChange(DesktopState& state);

// The tag of the models list's item of a model and front colour ("2-1").
QString ModelPairTag(int model, int frontColour);

// The model and front colour an item of the models list chooses.
struct ModelPair {
    int32_t model = 0;
    int32_t frontColour = 0;
};
// From the item's tag and text: an item of a model named "=..." stands for the next model in
// its first front colour.
ModelPair ModelsListChoice(const QString& tag, const QString& text);

// The entry a choice in ComboAttr3Fin<line> sends the engine, from the combo's current index
// and text; none without a selection. A model named "=..." stands for the model after it.
std::optional<int32_t> GenericFinishChoice(int line, int currentIndex, const QString& currentText);

// The message when the models list has no item of the combos' pair.
QString NoModelItemMessage();

// Fills the combo of one furniture finish line from the heads of the types and finishes lists
// of generic 1 (which it takes off them), its label naming the type in the cabinets catalogue;
// hides both for an empty list or a type beyond the family's. True when shown.
bool FillGenericFinishesList(DesktopState& state, QComboBox* combo, QLabel* label,
                             QString& strFinishTypes, QString& strFinishes);

class FurnitureFinishes : public QObject {
    Q_OBJECT
  public:
    // The window's controls of the furniture's finishes: the models list (ModelsList), the
    // finish lines ComboAttr3Fin1 to 5 with their labels, and the model's picture (PictAttr3);
    // null where the window has none.
    struct Controls {
        QListWidget* models = nullptr;
        FinishLines lines;
        PictureBox* picture = nullptr;
    };

    // Connects the models list's mouse and the Click of the five finish combos; `images` are
    // the models list's pictures, in item order.
    FurnitureFinishes(DesignSession& session, const Controls& controls,
                      std::vector<QPixmap>& images);
    ~FurnitureFinishes() override;

    // A choice in a furniture finish line (1 the model, 2 the front colour): generic 1's
    // configuration changed, the lines filled again and the step's lists, tree and linear
    // articles following it. A change the engine refuses leaves everything as it was.
    void UpdateGenericFinishes(int32_t lModifiedFinish, int32_t lNewIndex);
    // Chooses the models list's item of the model and front colour combos; says so when none
    // has it.
    void UpdateModelsList();
    // The picture of the combos' model and front colour in the furniture panel.
    void ShowModelPicture();

    // ModelsList's ItemClick: notes the item's model and front colour (an item of a model
    // named "=..." stands for the next model in its first front colour).
    void ItemClick(QListWidgetItem* item);
    // ModelsList's MouseUp: applies the noted item, model first, then front colour.
    void MouseUp();
    // The Click of ComboAttr3Fin<line> (1 to 5); nothing while the combo is disabled.
    void ComboClick(int line);

    bool ListClicked() const { return bModelsListClicked_; }
    int32_t ClickedModel() const { return lClickedModel_; }
    int32_t ClickedFrontColour() const { return lClickedFrontColour_; }

  signals:
    // What the work space shows is out of date: the scene changed as it shows it.
    void workSpaceOutdated();
    // A new model or front colour changed the cabinets of that catalogue (opened with that
    // password): their linear articles are to be laid again.
    void linearArticlesOutdated(const QString& catalog, const QString& password);
    // The catalogue tree shows the cabinets in a model they no longer have.
    void cabinetsTreeOutdated();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    DesignSession& session_;
    Controls controls_;
    std::vector<QPixmap>& images_;
    QListWidget* models_ = nullptr;
    bool bModelsListClicked_ = false;
    int32_t lClickedModel_ = 0;
    int32_t lClickedFrontColour_ = 0;
};

} // namespace dovrelia
