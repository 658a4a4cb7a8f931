// The catalogue browser of the main window's right column: one catalogue as a tree of its
// sections and their blocks valid for the furniture finishes, the two tabs that switch the
// placing step between the cabinets and the appliances, and the articles of the block clicked,
// one fixed-width line each. Also the passwords: the stored form of DOV.INI and the project
// files turned into the password the engine takes.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <map>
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

// The finish filter of a catalogue's valid blocks and articles: for the cabinets catalogue, the
// furniture's finish types and finishes (its configuration split at ";;"); none for another
// catalogue, nor when the configuration has no ";;".
struct CatalogFinishes {
    QString types, finishes;
};
CatalogFinishes CatalogFinishFilter(DesktopState& state, const QString& catalog);

// Whether the tree shows the catalogue as it should already: the same catalogue, and not the
// cabinets catalogue made outdated.
bool TreeShowsCatalog(const DesktopState& state, const QString& catalog);

// Loads the catalogue into the session. No password (a stored form that did not decode) or a
// name that is no plain file name opens nothing and fails as a load does.
bool OpenCatalog(DesktopState& state, const QString& catalog,
                 const std::optional<QString>& password);

// The message of a catalogue that did not load (translated around its name), or of the
// automation objects missing.
QString FailedLoadMessage(DesktopState& state, const QString& catalog);

// A catalogue name in the user's language; the name itself when the dictionary has none.
QString TranslatedCatalogName(DesktopState& state, const QString& catalogName);

// The sections the tree lists, with their positions (from 1) in the catalogue: those whose name
// begins with "@" or ends with "*" or a blank are left out.
struct CatalogSection {
    int position = 0;
    QString name; // untranslated; empty for a section without a name
};
std::vector<CatalogSection> ReadCatalogSections(DesktopState& state, const QString& catalog);

// The nodes of a section's blocks: the valid blocks with a name, and a separator for each run of
// nameless blocks between them (none before the first). Blocks whose name ends with "*" or a
// blank are left out, and the constraints catalogue's first block unless the free opening is
// asked for.
struct CatalogBlock {
    int rank = 0;
    QString name; // untranslated; empty for a separator
};
std::vector<CatalogBlock> ReadSectionBlocks(DesktopState& state, const QString& catalog,
                                            int position, const CatalogFinishes& finishes);

// Exports a block's pictures into its catalogue's folder of the session image folder at the
// catalogue picture size; the path of its picture (the engine names it after the rank; "_O" for
// the open one), empty without a session folder.
QString ExportBlockPictures(DesktopState& state, const QString& catalog, const QString& rank);

// Block pictures are drawn without the surfaces' and shadows' extra work: off before a
// section's pictures, back on after them.
void SetBlockPictureDrawing(DesktopState& state, bool drawingPictures);

// The lines of the articles list of a block, one per article in rank order (a blank " " for an
// article not valid for the finishes), and the first valid line's index (below 0: none). The
// block becomes the state's.
struct BlockArticles {
    QStringList lines;
    int firstValid = -1;
};
BlockArticles ReadBlockArticles(DesktopState& state, int blockRank);

// The tree, the tabs and the articles list: a thin binder of the functions above.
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
    using Finishes = CatalogFinishes;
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

    // What the user opened and chose in a catalogue's tree: the keys of its expanded sections
    // and of its current node.
    struct TreeView {
        QStringList expanded;
        QString current;
    };
    TreeView TakeView() const;
    // The view of before on the tree made again; false when it names no node the tree has.
    bool RestoreView(const TreeView& view);

    DesktopState& state_;
    // The view each catalogue's tree was left in, given back when that catalogue is shown
    // again: going from the room step back to the placing step, or the furniture finishes
    // changed, leaves the tree as the user had opened it.
    std::map<QString, TreeView> views_;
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
