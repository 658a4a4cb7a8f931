// The catalogue browser of the main window's right column: one catalogue as a tree of its
// sections and their blocks valid for the furniture finishes, the two tabs that switch the
// placing step between the cabinets and the appliances, and the articles of the block clicked,
// one fixed-width line each. Also the passwords: the stored form of DOV.INI and the project
// files turned into the password the engine takes.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace dovrelia {

struct DesktopState;
class ImageControl;
class PictureBox;

// The password of a stored form, decoded with DOV.INI [Passwords] Key, Alphabet and Default
// (each taking the codec's own value when absent; "Default=" present and empty stands for the
// empty password). Nothing when the form does not decode.
std::optional<QString> DecodeCatalogPassword(const DesktopState& state, const QString& stored);

// Whether a catalogue name, from DOV.INI or a project file, may name a file of the engine's
// catalogues folder: not empty, at most 31 characters, no "/", "\", ":" nor "..".
bool IsPlainCatalogName(const QString& name);

// The catalogue file of a name as the engine takes it: "<name>.cat", found in its own
// catalogues folder.
QString CatalogFileName(const QString& name);

// The number of (name, flag) pairs of a "name|flag|..." list: the "|" counted and halved,
// halves to even.
int PairCount(const QString& list);

// A line of the articles list: the reference up to its first "_" cut or padded to 10, the
// handing letter (a blank when empty) and the width, depth and height padded on the left to 4,
// each after one blank.
QString ArticleLine(const QString& reference, const QString& handing, const QString& width,
                    const QString& depth, const QString& height);

class CatalogBrowser : public QObject {
    Q_OBJECT
  public:
    // The tree's node data: the key ("S1", "B11") and the image-list positions (from 1; 0 for
    // none) of the node's picture and selected picture.
    static constexpr int kKeyRole = Qt::UserRole + 1;
    static constexpr int kPictureRole = Qt::UserRole + 2;
    static constexpr int kSelectedPictureRole = Qt::UserRole + 3;

    // The controls are the main window's; their clicks (tabs, nodes) are wired here.
    CatalogBrowser(DesktopState& state, QTreeWidget* tree, QListWidget* articles,
                   PictureBox* preview, ImageControl* cabinetsTab, QLabel* cabinetsText,
                   ImageControl* appliancesTab, QLabel* appliancesText);

    // Shows the catalogue in the tree. False when the tree already shows it and nothing was
    // done (unless it is the cabinets catalogue and the tree is outdated); true after a load
    // attempt, successful or not. No password (a stored form that did not decode) or a name
    // that is no plain file name opens nothing and fails as a load does.
    bool LoadCatalogTree(const QString& catalog, const std::optional<QString>& password,
                         bool expand);
    // The loader with a stored password; when it answers true the articles and the preview
    // are emptied.
    void LoadTree(const QString& catalog, const QString& storedPassword, bool expand);

    void CabinetsCatClick();
    void ElectroCatClick();
    // A click on a node: a block lists its articles, a section gets its block pictures.
    void NodeClick(QTreeWidgetItem* node);
    // Gives the blocks under a section node their own pictures, once.
    void SectionLoadImages(QTreeWidgetItem* node);

    // The image list: position 1 onwards (a null picture where a file was missing).
    const std::vector<QPixmap>& Images() const { return images_; }

  private:
    struct Finishes {
        QString types, finishes;
    };
    Finishes FinishFilter(const QString& catalog);
    void FailedLoad(const QString& catalog);
    void ResetImages();
    int AddImage(const QPixmap& picture);
    void SetPictures(QTreeWidgetItem* node, int picture, int selected);
    void AddBlocks(QTreeWidgetItem* section, int position, const QString& catalog,
                   const Finishes& finishes, bool expand);
    // Exports the block's picture into the session image folder and adds it to the images;
    // its position.
    int ExportBlockPicture(const QString& catalog, const QString& rank);
    void ExportSectionPictures(QTreeWidgetItem* section);
    bool NeedsPictures(QTreeWidgetItem* section) const;
    void BlockClick(int blockRank);
    void ClearArticlesAndPreview();

    DesktopState& state_;
    QTreeWidget* tree_;
    QListWidget* articles_;
    PictureBox* preview_;
    ImageControl* cabinetsTab_;
    QLabel* cabinetsText_;
    ImageControl* appliancesTab_;
    QLabel* appliancesText_;
    std::vector<QPixmap> images_;
};

} // namespace dovrelia
