// The furniture's finishes chosen for the whole kitchen: the models list of the models step
// and the first five finish combos of the furniture panel, both acting on generic 1 of the
// scene. This object wires their events; the choice itself is UpdateGenericFinishes.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class QComboBox;
class QEvent;
class QLabel;
class QListWidget;
class QListWidgetItem;

namespace dovrelia {

class PanelHost;

// Fills the combo of one furniture finish line from the heads of the types and finishes lists
// of generic 1 (which it takes off them), its label naming the type in the cabinets catalogue;
// hides both for an empty list or a type beyond the family's. True when shown.
bool FillGenericFinishesList(PanelHost& host, QComboBox* combo, QLabel* label,
                             QString& strFinishTypes, QString& strFinishes);
// A choice in a furniture finish line (1 the model, 2 the front colour): generic 1's
// configuration changed, the lines filled again and the step's lists, tree and linear articles
// following it. A change the engine refuses leaves everything as it was.
void UpdateGenericFinishes(PanelHost& host, int32_t lModifiedFinish, int32_t lNewIndex);
// Chooses the models list's item of the model and front colour combos; says so when none has it.
void UpdateModelsList(PanelHost& host);
// The picture of the combos' model and front colour in the furniture panel.
void ShowModelPicture(PanelHost& host);

class FurnitureFinishes : public QObject {
    Q_OBJECT
  public:
    // Connects ModelsList's mouse and the Click of ComboAttr3Fin1 to ComboAttr3Fin5.
    explicit FurnitureFinishes(PanelHost& window);
    ~FurnitureFinishes() override;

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

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PanelHost& window_;
    QListWidget* models_ = nullptr;
    bool bModelsListClicked_ = false;
    int32_t lClickedModel_ = 0;
    int32_t lClickedFrontColour_ = 0;
};

} // namespace dovrelia
