// frmMain, the program's main window: loaded hidden at start-up and shown by the welcome
// screen's start control. It leads the user through the five steps (room, models, placing, 3D
// view, article list); its work space shows the view images the engine writes into the
// session image folder. Every position of its controls is kept in twips, as the window is
// designed, and turned into pixels only when a control is placed.
#pragma once

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/form.h"
#include "desktop/shell/message_captions.h"

#include <QImage>
#include <QPixmap>
#include <QRect>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QWheelEvent;

namespace dovrelia {

class CatalogBrowser;
class EditCommands;
class EstimatePage;
class FurnitureFinishes;
class HtmlLabel;
class ArticlePlacing;
class AttributePanels;
class ImageControl;
class LinearArticles;
class PictureBox;
class PlanMouse;
class Printing;
class RoomLayout;
class ViewTimer;
class WorktopsPanel;
struct AttributeParts;
struct FinishLines;

// The window's place and size (twips) when the per-user settings hold none, from the screen's
// width and height in twips: centred, at most 13000 x 10000, at least 500 from the top left.
QRect DefaultMainGeometry(int screenWidthTwips, int screenHeightTwips);

// The wheel's zoom percentage: -20 a notch (120) away from the user, halves to even.
int WheelZoomPercent(int delta);

// The window the design panels work in: it hands them their host's calls.
class MainForm : public Form, public PanelHost {
    Q_OBJECT
  public:
    explicit MainForm(DesktopState& state, QWidget* parent = nullptr);
    ~MainForm() override;

    DesktopState& State() override { return Form::State(); }

    // The Load event: the window set up from DOV.INI, the lists filled, a new project opened
    // in the room step and the window's last place and size restored. The window stays hidden.
    void Load();

    QMenuBar* MenuBar() const { return menuBar_; }
    // The client area under the menu bar, in which the controls' twips count.
    QWidget* ClientArea() const { return client_; }
    QGroupBox* Messages() const { return messages_; }
    QAction* MnuAide() const { return mnuAide_; }
    QAction* MnuHelpAbout() const { return mnuHelpAbout_; }
    // A menu command by its design name ("mnuViewPLAN"); null when there is none.
    QAction* Menu(const QString& designName) const;

    // A control's twips rectangle as the window last placed it (an empty one for a control
    // the window does not place).
    QRect Twips(const QString& designName) const;
    // The work space the views and the mouse's drawing show in.
    PictureBox* WorkSpace() const { return workSpace_; }
    QRect WorkSpaceTwips() const override;
    QRect PreviewTwips() const override;
    QRect ObjectPictureTwips() const override;
    void SetWindowCursor(const QCursor& cursor) override;
    void UnsetWindowCursor() override;
    const QWidget* FocusedControl() const override;
    bool HoldsWidget(const QWidget& widget) const override;
    // The estimate page of the article-list step.
    HtmlLabel* Estimate() const { return estimate_; }
    // The step buttons Step1(0) to Step1(4).
    QPushButton* StepButton(int step) const { return step1_[size_t(step)]; }
    bool StepPressed(int step) const override;
    const QImage& SelectionPicture() const { return selectionImage_; }
    // The selection overlay last painted (painting it again removes it) and the outline of
    // the selection being moved.
    QImage& SelectionImage() override { return selectionImage_; }
    QImage& SelectionOutline() override { return selectionOutline_; }
    // The path of a file of the session's image folder.
    QString ImageFile(const QString& file) override { return ImagePath(file); }
    // The full path of DOV.LAY.
    QString LayerSetsFile() override { return LayersFile(); }

    // The Resize event's layout for an outer size of W x H twips.
    void LayOut(int widthTwips, int heightTwips);
    void ResizeAttributs1Top(int32_t& lReference);
    void ResizeAttributs2Top(int32_t& lReference);
    void ResizeAttributs3Top(int32_t& lReference);

    // The Activate event: the price-validity notice.
    void ShowPriceNotice();
    // The Unload event; false when the window stays open (the user cancelled, or the save
    // asked for did not save the scene).
    bool Unload();

    // mnuAide "A&ide": the help box, modal, owned by this window.
    void ShowHelpBox();
    // mnuHelpAbout "&A propos de ...": the about box, modal, owned by this window.
    void ShowAboutBox();

    // Steps.
    void ResetButtonImages();
    // The Click of Step1(step): the step entered.
    void EnterStep(int step);
    // Sets Step1(step) to pressed; entering the step when it was not (as a click does).
    void PressStep(int step);
    void ChooseViewPlan();
    void ChooseViewPers();
    void ChooseViewPhoto();
    void ShowRoomStep();
    void ShowModelsStep();
    void ShowPlanStep();
    void ShowElevationStep();
    void ShowPersStep();
    void ShowPhotoView();
    void ShowArticlesStep();

    // Views.
    void WorkSpaceRefresh();
    void PersZoom();
    // The perspective framed on what its camera shows of the kitchen.
    void FramePerspective();
    void ElevationZoom();
    // The four turning commands: "<<", ">>", "H", "B".
    void TurnObserver(int horizontal, int vertical);
    void HideFacingWalls() override;
    void ShowAllWalls() override;
    // What the 3D view hid itself, by id (the walls between the camera and the room, with what
    // stands against them): what it shows again when they no longer stand between. Whatever
    // else is hidden is left hidden.
    const std::vector<int32_t>& ViewHiddenObjects() const { return viewHidden_; }
    // The timers' events.
    void TimerPersFired();
    void TimerElevationFired();
    ViewTimer& TimerPers() { return *timerPers_; }
    ViewTimer& TimerElevation() { return *timerElevation_; }

    // The window hook's wheel: the zoom about the pointer (global pixels) when it lies on the
    // work space; true when it zoomed.
    bool WheelZoom(int delta, QPoint globalPointer);

    // The project commands. Save and Save As answer true only when the scene was saved (not
    // when the dialog was cancelled or the engine's save failed).
    void FileNew();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    // The save question of New, Open and the closing: true when the command goes on (No, or
    // Yes and the scene saved; also when nothing changed and nothing was asked).
    bool AskToSaveScene();
    // New without its question: the empty room, the settings of DOV.INI, untitled.
    void StartNewProject();
    // The save dialog's path; nothing when cancelled.
    std::optional<QString> AskScenePathToSave();
    // Writes the settings text and saves the scene into `path`; on success the project is
    // titled `path` and unmodified, on failure a message names the file and nothing changes.
    bool SaveScene(const QString& path);
    // The catalogues' tree, the tabs and the articles list.
    CatalogBrowser& Browser() { return *catalogBrowser_; }

    // The worktops laid along the cabinets again, then their linear articles.
    void PlaceWorktops();
    // The pictures of the models and worktops lists, in item order.
    std::vector<QPixmap>& ModelsImages() { return modelsImages_; }
    std::vector<QPixmap>& WorktopsImages() { return worktopsImages_; }
    // The models list's and the furniture combos' events.
    FurnitureFinishes& Finishes() { return *furnitureFinishes_; }

    // The attribute panels (their row flags, the object panel's edits, picture and wizard) and
    // the selected object's own finishes in the object panel's combos.
    AttributePanels& Attributes() { return *attributePanels_; }
    // The events of the worktops' sections list, swatch list and combo.
    WorktopsPanel& Worktops() { return *worktops_; }

    // The Edit menu's commands and the selection's turning buttons.
    EditCommands& Edit() { return *editCommands_; }

    // Calls the link component of [Link] ComponentFileName, when [Link] Allowed lists it.
    void RunLinkComponent();
    dovrelia::LateBound* LinkComponent() const { return oLinkComponent_.get(); }
    // The system beep.
    void Test();

    // The article preview's drag and drop, and the work space's mouse.
    ArticlePlacing& Placing() { return *placing_; }
    PlanMouse& Mouse() { return *planMouse_; }
    // The room panel: wall boxes, room sizes and colours.
    RoomLayout& Room() { return *roomLayout_; }
    // The linear articles and the Click of their three boxes.
    LinearArticles& Linear() { return *linearArticles_; }
    // The estimate page of the article-list step and the prices it shows.
    EstimatePage& EstimateBuilder() { return *estimatePage_; }

    // Printing: the estimate's pages on the open job, the whole file (the plan and the
    // perspective exported at a size in pixels), the printer object and the print commands.
    Printing& Print() { return *printing_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // The panels' commands that the window carries out: the attribute panels refreshed, the
    // linear articles and the estimate made again, the cabinets' or the appliances' tab shown.
    void AttributsRefresh();
    void RoomSizesRefresh();
    void GenerateLinearArticles(const QString& catalog, const QString& password);
    void GenerateEstimate();
    void CabinetsCatClick();
    void ElectroCatClick();

    void BuildControls();
    void BuildMenus();
    void BuildPanels();
    void MakePanels();
    // What the window does when a panel announces something happened: the view drawn again,
    // the attribute panels refreshed, the linear articles laid again, a step entered...
    void FollowPanels();
    template <typename Panel> void FollowCommonAnnouncements(Panel& panel);
    // The combos and labels <comboPrefix>1 to 5 and <labelPrefix>1 to 5.
    FinishLines FinishLinesOf(const char* comboPrefix, const char* labelPrefix) const;
    // The groups of controls the attribute panels show and hide, each as one.
    AttributeParts AttributePartsOf() const;
    // Adds a control of the client area at its design twips.
    template <typename T>
    T* Place(T* widget, const QString& name, const QString& kind, int left, int top, int width,
             int height);
  public:
    // A control by its design name; null when there is none.
    QWidget* Widget(const QString& designName) const;
    // Whether the control is set visible (whether or not the window shows).
    bool Shown(const QString& designName) const;
    // The design names of the room (1), selected-object (2) and furniture (3) panels' controls.
    QStringList PanelControls(int panel) const;

  private:
    void SetTwips(const QString& designName, QRect twips);
    void SetLeft(const QString& name, int left);
    void SetTop(const QString& name, int top);
    void SetWidth(const QString& name, int width);
    void SetHeight(const QString& name, int height);
    void Show(const QString& name, bool visible);

    void RestoreGeometry();
    void StoreGeometry();
    void ApplySizeLimits();
    void SetStepVisibility(int view);
    void LoadStepPicture(const QString& control, const QString& key);
    void ShowPers(int mode);
    // The plan of the room or placing step with the layer set given: every wall solid, the
    // timers of the other views stopped.
    void ShowPlanView(const QString& layerSet);
    void ClearArticlesAndPreview();
    void LoadTree(const QString& catalog, const QString& storedPassword, bool expand);
    // The tab of the catalogue the placing step shows, clicked.
    void CatalogTab();
    // Moves the tree under the catalogue tabs when the room step left it over them.
    void MakeRoomForTabs();
    // Exports the view into the session image folder at the work space's size and loads it;
    // false (nothing exported) while the work space has no size.
    bool ExportView(const QString& file, int antiAliasing);
    // The ids of the scene's walls, in scene order.
    std::vector<int32_t> Walls();
    QString ImagePath(const QString& file);
    QString LayersFile();
    QString Translated(const QString& text);
    void QuickRender(bool perspective);
    void RunModal(Form& box);

    QMenuBar* menuBar_;
    QWidget* client_;
    QMenu* mnuHelp_;
    QAction* mnuAide_;
    QAction* mnuHelpAbout_;
    QGroupBox* messages_;
    PictureBox* workSpace_ = nullptr;
    HtmlLabel* estimate_ = nullptr;
    std::array<QPushButton*, 5> step1_{};
    QButtonGroup* stepGroup_ = nullptr;
    std::map<QString, QAction*> menus_;
    std::map<QString, QRect> twips_;
    std::unique_ptr<ViewTimer> timerPers_;
    std::unique_ptr<ViewTimer> timerElevation_;
    QImage selectionImage_;
    QImage selectionOutline_;
    std::vector<int32_t> viewHidden_;
    std::vector<QPixmap> modelsImages_;
    std::vector<QPixmap> worktopsImages_;
    bool loaded_ = false;
    bool hooked_ = false;
    bool unloaded_ = false;
    // Whether the window's next activation is the return from another form of the program (or
    // its first): only then is the price notice due. A return from a message box (the notice's
    // own among them) or from another program is no form's activation.
    bool noticeDue_ = true;
    std::unique_ptr<LateBound> oLinkComponent_;
    std::unique_ptr<CatalogBrowser> catalogBrowser_;
    std::unique_ptr<EditCommands> editCommands_;
    std::unique_ptr<ArticlePlacing> placing_;
    std::unique_ptr<PlanMouse> planMouse_;
    std::unique_ptr<RoomLayout> roomLayout_;
    std::unique_ptr<AttributePanels> attributePanels_;
    std::unique_ptr<FurnitureFinishes> furnitureFinishes_;
    std::unique_ptr<WorktopsPanel> worktops_;
    std::unique_ptr<LinearArticles> linearArticles_;
    std::unique_ptr<EstimatePage> estimatePage_;
    std::unique_ptr<Printing> printing_;
};

} // namespace dovrelia
