// The furniture's finishes chosen for the whole kitchen: the models list of the models step
// and the first five finish combos of the furniture panel, both acting on generic 1 of the
// scene. This object wires their events; the choice itself is the main window's
// UpdateGenericFinishes.
#pragma once

#include <QObject>

#include <cstdint>

class QComboBox;
class QEvent;
class QListWidget;
class QListWidgetItem;

namespace dovrelia {

class MainForm;

class FurnitureFinishes : public QObject {
    Q_OBJECT
  public:
    // Connects ModelsList's mouse and the Click of ComboAttr3Fin1 to ComboAttr3Fin5.
    explicit FurnitureFinishes(MainForm& window);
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
    MainForm& window_;
    QListWidget* models_ = nullptr;
    bool bModelsListClicked_ = false;
    int32_t lClickedModel_ = 0;
    int32_t lClickedFrontColour_ = 0;
};

} // namespace dovrelia
