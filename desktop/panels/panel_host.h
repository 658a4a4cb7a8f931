// What the design panels ask of the window that holds them: the program's state, the window's
// controls by design name and their design twips, the work space and its overlays, the session
// image files, and the window's commands that run across panels. The main window implements
// it; a panel knows nothing else of the window.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace dovrelia {

class AttributePanels;
class CatalogBrowser;
class HtmlLabel;
class PictureBox;
struct DesktopState;

class PanelHost {
  public:
    virtual ~PanelHost() = default;

    // The window itself: the parent of the panels' own controls and boxes, the owner of their
    // connections, and the widget whose pointer and focus they look at.
    virtual QWidget& Window() = 0;
    virtual DesktopState& State() = 0;

    // The window's controls.
    // A control by its design name; null when there is none.
    virtual QWidget* Widget(const QString& designName) const = 0;
    // Whether the control is set visible (whether or not the window shows).
    virtual bool Shown(const QString& designName) const = 0;
    // The design names of the room (1), selected-object (2) and furniture (3) panels' controls.
    virtual QStringList PanelControls(int panel) const = 0;
    // A control's twips rectangle as the window last placed it.
    virtual QRect Twips(const QString& designName) const = 0;
    // The client area under the menu bar, in which the controls' twips count.
    virtual QWidget* ClientArea() const = 0;
    virtual PictureBox* WorkSpace() const = 0;
    // The estimate page of the article-list step.
    virtual HtmlLabel* Estimate() const = 0;
    // The step buttons Step1(0) to Step1(4).
    virtual QPushButton* StepButton(int step) const = 0;
    // A menu command by its design name ("mnuViewPLAN"); null when there is none.
    virtual QAction* Menu(const QString& designName) const = 0;

    // The selection overlay last painted (painting it again removes it) and the outline of the
    // selection being moved.
    virtual QImage& SelectionImage() = 0;
    virtual QImage& SelectionOutline() = 0;
    // The path of a file of the session's image folder.
    virtual QString ImageFile(const QString& file) = 0;
    // The full path of DOV.LAY.
    virtual QString LayerSetsFile() = 0;
    // The pictures of the models and worktops lists, in item order.
    virtual std::vector<QPixmap>& ModelsImages() = 0;
    virtual std::vector<QPixmap>& WorktopsImages() = 0;

    // The other panels a panel calls.
    virtual CatalogBrowser& Browser() = 0;
    virtual AttributePanels& Attributes() = 0;

    // The window's commands.
    virtual void WorkSpaceRefresh() = 0;
    virtual void AttributsRefresh() = 0;
    virtual void ShowPlanStep() = 0;
    virtual void ShowElevationStep() = 0;
    // Sets Step1(step) to pressed; entering the step when it was not (as a click does).
    virtual void PressStep(int step) = 0;
    virtual void GenerateLinearArticles(const QString& catalog, const QString& password) = 0;
    virtual void GenerateEstimate() = 0;
    virtual bool FillGenericFinishesList(QComboBox* combo, QLabel* label, QString& strFinishTypes,
                                         QString& strFinishes) = 0;
    virtual void UpdateGenericFinishes(int32_t lModifiedFinish, int32_t lNewIndex) = 0;
    virtual void UpdateModelsList() = 0;
    virtual void ShowModelPicture() = 0;
    virtual bool FillObjectFinishesList(QComboBox* combo, QLabel* label, int32_t lSelectedObject,
                                        QString& strFinishTypes, QString& strFinishes) = 0;
    // The Click of ComboAttr2Fin<n>.
    virtual void ComboAttr2FinClick(int n) = 0;
    virtual void UpdateWorktopsFinishes(int32_t lNewIndex) = 0;
    virtual void UpdateWorktopsList() = 0;

  protected:
    PanelHost() = default;
    PanelHost(const PanelHost&) = default;
    PanelHost& operator=(const PanelHost&) = default;
};

} // namespace dovrelia
