// The three attribute panels under the work space: the room's, the selected object's and the
// furniture's. The refresh chooses the one the step and the selection call for, fills it and
// dresses the lower and right areas. The selected-object panel shows the object's picture (a
// click opens or closes it), its dimensions and altitude (or a door's or window's distances to
// the wall corners), which the user edits, and the button of the object's wizard.
#pragma once

#include "desktop/panels/control_group.h"
#include "desktop/panels/finish_lines.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dovrelia {

class DesignSession;
class PictureBox;
class WindowControls;
struct DesktopState;

// The rows of the object and furniture panels that show only when their flag is set, besides
// the panel itself. Each keeps its value until a refresh sets it again.
struct AttributRows {
    bool picture = false;  // PictAttr2
    bool rotation = false; // the angle's label and box and the two turning buttons
    bool left = false;     // the distance to the left wall corner
    bool right = false;    // the distance to the right wall corner
    std::array<bool, 5> objectFinishes{};
    bool configure = false; // ButtonConfig
    std::array<bool, 5> furnitureFinishes{};
    bool worktopAndLinear = false; // the worktop finish and the three linear articles
};

// The groups of the window's controls the attribute panels show and hide, each as one.
struct AttributeParts {
    // The lower and right areas: the catalogue tabs, their texts, the backgrounds and the
    // comment.
    ControlGroup catalogTabs, catalogTabTexts;
    ControlGroup leftBottomArea, rightBottomArea, leftBottomAreaExpanded;
    ControlGroup comment;
    // Every control of the room panel.
    ControlGroup roomPanel;
    // The selected object's panel: its title with the size and altitude rows, then the rows
    // that show only for some objects.
    ControlGroup objectPanel, objectPicture, objectRotation;
    ControlGroup objectLeftDistance, objectRightDistance, objectConfigure;
    // The furniture's panel: its title and picture, then the worktop and linear-article rows.
    ControlGroup furniturePanel, worktopAndLinearRows;
};

// What a text box of the object panel writes: the object information of its value.
enum class ObjectBox { Width, Depth, Height, Altitude, Left, Right };

// Whether exactly one object is selected: the object panel's case.
bool OneObjectSelected(DesktopState& state);
// The object the panels work on: the first selected; below 0 none.
int32_t SelectedObject(DesktopState& state);

// How the lower and right areas are dressed for a step: the catalogue tabs (their texts set only
// when set here), the background pictures, and the comment (left as it is when not set).
struct AreasDressing {
    bool tabs = false;
    std::optional<bool> tabTexts;
    bool leftBottom = false;
    bool rightBottom = false;
    bool leftBottomExpanded = false;
    std::optional<bool> comment;
};
AreasDressing DressAreas(const DesktopState& state, int step, bool oneSelected);

// The object panel's title: the caption's own words up to its colon, then the object's name, so
// that names never pile up.
QString AttributTitle(const QString& caption, const QString& name);

// What the object panel shows of an object, read in this order: its name, its dimensions and
// altitude as the engine writes them, whether each dimension may change, and the altitude's
// label (of the bottom or the top, translated).
struct ObjectAttributs {
    QString name;
    QString width, depth, height, altitude;
    bool widthVariable = false, depthVariable = false, heightVariable = false;
    QString altitudeLabel;
};
ObjectAttributs ReadObjectAttributs(DesktopState& state, int32_t objectId);

// An object's type; a door or window also gives its distances to the wall corners.
struct ObjectPlacement {
    int32_t type = 0;
    bool opening = false;
    QString left, right;
};
ObjectPlacement ReadObjectPlacement(DesktopState& state, int32_t objectId);

// Whether the object's script calls a wizard (its Configure button shows).
bool ObjectHasWizard(DesktopState& state, int32_t objectId);

// The object's opening state: its open information when a number, else 0.
int32_t ObjectOpeningState(DesktopState& state, int32_t objectId);

// Exports the object's picture in that opening state into `path` at that size; the file is
// removed first, so that a failed export shows a blank picture, not the last object's.
void ExportObjectPicture(DesktopState& state, int32_t objectId, int32_t opened, const QString& path,
                         QSize pixels);
// The picture's tool tip: what a click will do ("Fermer" when open, else "Ouvrir"), translated.
QString ObjectPictureTip(DesktopState& state, int32_t opened);

// Opens the selection when the object is closed, closes it when open; answers the new state.
int32_t ToggleSelectionOpening(DesktopState& state, int32_t objectId);

// After an edit of the object: the worktops laid again; answers whether the linear articles are
// to be laid again (they show in the perspective step, `perspectiveStep`, and in an elevation of
// the placing step, `placingStep`).
bool RelayAfterObjectEdit(DesktopState& state, bool perspectiveStep, bool placingStep);

// The object information a text box of the object panel writes.
int32_t ObjectBoxInfo(ObjectBox box);

class AttributePanels : public QObject {
    Q_OBJECT
  public:
    // How the furniture panel's finish lines are filled, replaceable so that a test sees them
    // filled.
    struct Calls {
        std::function<bool(QComboBox*, QLabel*, QString&, QString&)> fillGenericFinishesList;
    };

    // The window's controls the panels fill and read: the object panel's text boxes (in
    // ObjectBox order), its picture (PictAttr2), wizard button (ButtonConfig), title
    // (Attributs2Title), altitude label (LabAttr2Alt) and finish lines (ComboAttr2Fin and
    // LabAttr2Fin), and the furniture panel's finish lines (ComboAttr3Fin and LabAttr3Fin);
    // null where the window has none. The panels' other controls are only shown and hidden,
    // in the groups they make up (`parts`).
    struct Controls {
        std::array<QLineEdit*, 6> boxes{};
        PictureBox* objectPicture = nullptr;
        QPushButton* configure = nullptr;
        QLabel* objectTitle = nullptr;
        QLabel* altitudeLabel = nullptr;
        FinishLines objectLines;
        FinishLines furnitureLines;
        AttributeParts parts;
    };

    // Connects the object panel's boxes, picture, button and finish combos.
    AttributePanels(DesignSession& session, WindowControls& window, const Controls& controls);
    ~AttributePanels() override;

    Calls& CallsOut() { return out_; }
    const FinishLines& ObjectFinishLines() const { return controls_.objectLines; }
    const AttributeParts& Parts() const { return controls_.parts; }
    const AttributRows& Rows() const { return rows_; }
    // On while the refresh writes the object panel's boxes: their edits apply nothing.
    bool Refreshing() const { return bRefreshingAttributs_; }

    // The panel the step and the selection call for, filled and shown; the other two hidden.
    void Refresh();

    void SetAttributs1(bool visible);
    void SetAttributs2(bool visible);
    void SetAttributs3(bool visible);

    // Writes to the selected object what the user changed in the panel's boxes: 0 the
    // dimensions and altitude, 1 the left distance, 2 the right distance (the other distance
    // then shows the engine's new value). Each box is written only when its text differs from
    // what was last filled or written; nothing at all when none does or nothing is selected.
    // Then the worktops are laid again, the linear articles regenerated where they show and
    // the view refreshed.
    void UpdateObjectAttributs(int32_t lModifiedAttribut);

    // The picture's click: opens the selection when the object is closed, closes it when open.
    void PictureClick();
    // The Configure button: the selected object's wizard, then the view.
    void ConfigClick();

    // The object's opening state: its open information when a number, else 0.
    int32_t OpeningState(int32_t objectId);
    // Exports the object's picture in that opening state into ATTR2.JPG at the picture box's
    // size, shows it, and names in the tool tip what a click will do.
    void RefreshObjectPicture(int32_t objectId, int32_t opened);
    // The object's own finishes changed (a new model or colour in its panel's combos): its
    // picture shows them, and the work space is out of date.
    void ObjectFinishesChanged(int32_t objectId);

  signals:
    // What the work space shows is out of date: an edit of the object panel changed the scene.
    void workSpaceOutdated();
    // An edit of the object changed the cabinets of that catalogue (opened with that
    // password): their linear articles are to be laid again.
    void linearArticlesOutdated(const QString& catalog, const QString& password);
    // The furniture panel's finish lines were filled for the step: the model's picture, and in
    // the models step (1) the models and worktops lists, are to follow them.
    void furniturePanelFilled(int step);

  private:
    void FillObjectPanel(int step);
    void FillFurniturePanel(int step);
    // A box's text set by the program: no edit to apply.
    void SetBoxText(ObjectBox box, const QString& text);
    // The Enter key or the focus leaving a box.
    void BoxFinished(ObjectBox box);
    bool BoxChanged(ObjectBox box) const;
    // Writes the box to the object when the user changed it; true when it wrote.
    bool WriteBox(int32_t objectId, ObjectBox box);
    QLineEdit* Box(ObjectBox box) const { return controls_.boxes[size_t(box)]; }

    DesignSession& session_;
    WindowControls& window_;
    Controls controls_;
    Calls out_;
    AttributRows rows_;
    bool bRefreshingAttributs_ = false;
    // On for the whole refresh: a box that loses the focus because the program hides it
    // applies nothing.
    bool refreshing_ = false;
    // The text of each box as last filled or written.
    std::map<ObjectBox, QString> written_;
};

} // namespace dovrelia
