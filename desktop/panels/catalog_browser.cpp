/*
 * Fills the catalogue tree with sections and blocks, and the article list with a clicked block's
 * articles. A tab click decodes the stored password, opens the catalogue in the engine session and
 * rebuilds the tree, unless the tree already shows that catalogue up to date. The free functions
 * read the engine's "|" lists into plain structures, and the browser turns these into nodes, icons
 * and rows. Several engine calls name no catalogue, so the right one must be open in the session
 * before sections, blocks or articles are read. Nodes refer to their pictures by position in one
 * shared list.
 */
#include "desktop/panels/catalog_browser.h"
#include "desktop/shell/regular_file.h"

#include "desktop/client/catalog_password.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/message_captions.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/splash_form.h"
#include "desktop/shell/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace dovrelia {

namespace {

constexpr int kBlocksTable = 2;   // CATTABLE_BLOCKS
constexpr int kArticlesTable = 3; // CATTABLE_ARTICLES
constexpr int kRealView = 4;      // VIEWMODE_REAL3D
// This number and the next are the scene information numbers that SetBlockPictureDrawing writes.
constexpr int kDrawingSurface = 10;
constexpr int kDrawingShadows = 16;
// Positions counted from 1 in the browser's picture list, so they depend on the order in which
// ResetImages adds its six pictures. NeedsPictures also takes the first of them as the sign that a
// block still has the shared picture.
constexpr int kBlockPicture = 5, kBlockSelPicture = 6;

// A key of [Passwords], or nothing when the key is absent (an empty value is a value).
std::optional<std::string> PasswordSetting(const SettingsFile& settings, const char* key) {
    // No DOV.INI value can hold this character: it stands for the key's absence.
    const QString absent(QChar(0x1));
    const QString value = settings.Text("Passwords", key, absent, 63);
    if (value == absent) return std::nullopt;
    return value.toStdString();
}

// Marks the sections and blocks to leave out of the tree. An empty name ends with neither
// character, so it passes; among blocks it then stands for a separator.
bool EndsWithStarOrBlank(const QString& name) {
    return name.endsWith(QLatin1Char('*')) || name.endsWith(QLatin1Char(' '));
}

// A file that is not found gives a null picture, which AddImage still stores, so the positions
// after it do not move.
QPixmap ProgramPicture(const DesktopState& state, const QString& file) {
    const QString path = InstallationFilePath(state.installFolder, file);
    return path.isEmpty() ? QPixmap() : ReadPixmapFile(path);
}

QString BlockPicturesFolder(const DesktopState& state, const QString& catalog) {
    // The engine names a block's picture after its rank alone, and the session folder also
    // holds the estimate's entry pictures, named after object ids: each catalogue's blocks are
    // drawn in a folder of their own, so that no other picture can take a block's name.
    // Without the session's folder there is nowhere to draw them.
    if (state.sessionImageFolder.isEmpty()) return QString();
    const QString folder = state.sessionImageFolder + QStringLiteral("/Blocs/") + catalog;
    // Creates the missing parents too, and does nothing when the folder is already there.
    QDir().mkpath(folder);
    return folder;
}

void SetBold(QLabel* label, bool bold) {
    if (!label) return;
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
}

} // namespace

// Each setting replaces the codec's own default only when its key is present, so an empty value in
// the file does replace it. Nothing is answered when the text cannot be decoded; OpenCatalog then
// refuses to load, which differs from a password that decodes to an empty text.
std::optional<QString> DecodeCatalogPassword(const DesktopState& state, const QString& stored) {
    const SettingsFile settings = SettingsFile::Of(state);
    PasswordCodec codec;
    if (auto key = PasswordSetting(settings, "Key")) codec.key = *key;
    if (auto alphabet = PasswordSetting(settings, "Alphabet")) codec.alphabet = *alphabet;
    if (auto def = PasswordSetting(settings, "Default")) codec.defaultPassword = *def;
    const std::optional<std::string> password = DecodeStoredPassword(stored.toStdString(), codec);
    if (!password) return std::nullopt;
    return QString::fromStdString(*password);
}

bool IsPlainCatalogName(const QString& name) {
    // Two dots in a row are refused anywhere in the name: "a.b" passes, "a..b" does not. The limit
    // of 31 characters applies before ".cat" is added.
    return !name.isEmpty() && name.size() <= 31 && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':')) &&
           !name.contains(QLatin1String(".."));
}

QString CatalogFileName(const QString& name) {
    return name + QStringLiteral(".cat");
}

// Counts the name and validity pairs of an engine list in which each text is followed by a bar.
// "A|1|B|0|" has 4 bars, hence 2 pairs.
int PairCount(const QString& list) {
    const int bars = int(list.count(QLatin1Char('|')));
    // bars / 2 to the nearest whole number, halves to even.
    const int half = bars / 2;
    // An odd count leaves a half, which goes to the even neighbour: 3 bars (1.5) give 2, 5 bars
    // (2.5) give 2, 7 bars (3.5) give 4.
    return (bars % 2 != 0 && half % 2 != 0) ? half + 1 : half;
}

// Builds a row whose columns line up in a fixed-width font. The reference stops at its first
// underscore and takes exactly 10 characters, so "B60_L" becomes "B60" and seven blanks. The sizes
// are padded on the left to 4 characters but not cut, so a longer one pushes the rest to the
// right.
QString ArticleLine(const QString& reference, const QString& handing, const QString& width,
                    const QString& depth, const QString& height) {
    const QString ref = reference.section(QLatin1Char('_'), 0, 0).left(10).leftJustified(10);
    // A blank keeps the column's place when the article has no handing.
    const QString hand = handing.isEmpty() ? QStringLiteral(" ") : handing;
    return ref + QLatin1Char(' ') + hand + QLatin1Char(' ') + width.rightJustified(4) +
           QLatin1Char(' ') + depth.rightJustified(4) + QLatin1Char(' ') + height.rightJustified(4);
}

// Only the cabinets catalogue is filtered by the scene's finishes; another one gets an empty
// filter. The configuration is cut at its first ";;": "1;2;;A;B" gives the types "1;2" and the
// finishes "A;B".
CatalogFinishes CatalogFinishFilter(DesktopState& state, const QString& catalog) {
    if (catalog != state.strCabinetsCatalog) return {};
    const QString config = state.orvantis->Scene().GenericGetFinishesConfig(state.lSessionId, 1);
    const int at = int(config.indexOf(QLatin1String(";;")));
    // Without ";;" the filter is empty: every block is valid.
    if (at < 0) return {};
    return {config.left(at), config.mid(at + 2)};
}

// The outdated flag counts only while the tree shows the cabinets, the one catalogue whose blocks
// depend on the finishes. Coming back to the cabinets from another catalogue rebuilds the tree
// whatever the flag says.
bool TreeShowsCatalog(const DesktopState& state, const QString& catalog) {
    return catalog == state.strTreeCatalog &&
           !(state.strTreeCatalog == state.strCabinetsCatalog && state.bTreeOutdated);
}

// The order of the tests matters: without a password or with a refused name the engine is not
// called, and the session keeps the catalogue it had. The password is read only once it is known
// to be there.
bool OpenCatalog(DesktopState& state, const QString& catalog,
                 const std::optional<QString>& password) {
    return password && IsPlainCatalogName(catalog) &&
           state.orvantis->Catalog().FileLoad(state.lSessionId, CatalogFileName(catalog),
                                              *password);
}

QString FailedLoadMessage(DesktopState& state, const QString& catalog) {
    return state.orvantis->HasObjects() ? Translate(state, MessageCaptions()[18]) + catalog +
                                              Translate(state, MessageCaptions()[19])
                                        : QStringLiteral("Application error: GCat object invalide");
}

// The dictionary call names no catalogue, so the one the name comes from must already be open in
// the session.
QString TranslatedCatalogName(DesktopState& state, const QString& catalogName) {
    const QString text = state.orvantis->Catalog().DicoGetStringFromKey(
        state.lSessionId, catalogName, state.strLanguage);
    // The dictionary gives the name back when it has no translation; a failed call too.
    return text.isEmpty() ? catalogName : text;
}

std::vector<CatalogSection> ReadCatalogSections(DesktopState& state, const QString& catalog) {
    const QStringList names =
        state.orvantis->Appli()
            .CatalogGetSectionsList(state.lSessionId, CatalogFileName(catalog), true,
                                    QStringLiteral("@n|"))
            .split(QLatin1Char('|'));
    std::vector<CatalogSection> sections;
    // The texts before the last "|" are the sections.
    for (int i = 0; i + 1 < names.size(); ++i) {
        // The position counts the skipped names too, because the engine is later asked for a
        // section's blocks by that position. With "Low|Old*|Tall|", "Low" is 1 and "Tall" is 3,
        // not 2.
        const QString& name = names[i];
        if (name.startsWith(QLatin1Char('@')) || EndsWithStarOrBlank(name)) continue;
        sections.push_back({i + 1, name});
    }
    return sections;
}

// Turns one section's list into the blocks to show, in the engine's order. Blocks that are not
// valid are dropped, and empty names become separators, which the caller recognises by their empty
// name.
std::vector<CatalogBlock> ReadSectionBlocks(DesktopState& state, const QString& catalog,
                                            int position, const CatalogFinishes& finishes) {
    const QString list = state.orvantis->Appli().CatalogGetValidBlocksList(
        state.lSessionId, CatalogFileName(catalog), finishes.types, finishes.finishes, position,
        false, QStringLiteral("@n|@v|"));
    const QStringList parts = list.split(QLatin1Char('|'));
    const int count = PairCount(list);
    // Rank of the section's first block in the whole blocks table. The call takes no catalogue
    // name, so it reads the catalogue open in the session.
    const int first = state.orvantis->Catalog().TableGetFirstLineRankFromClusterRank(
        state.lSessionId, kBlocksTable, position);
    const bool constraints = catalog == state.strConstraintsCatalog;
    std::vector<CatalogBlock> blocks;
    // Starting as true drops the separators at the head of a section.
    bool separatorPending = true;
    for (int i = 1; i <= count; ++i) {
        const QString name = parts.value(2 * (i - 1));
        const QString valid = parts.value(2 * (i - 1) + 1);
        // The rank counts every line of the list, including those skipped below: when the section
        // starts at 12, its third line is block 14 even if the second is left out.
        const int rank = first + i - 1;
        if (EndsWithStarOrBlank(name)) continue;
        // The constraints catalogue's first block (the free opening) only when asked for.
        if (constraints && position == 1 && i == 1 && !state.bAEW) continue;
        // A separator is kept only after a shown block, so a run of them, or those around blocks
        // that are not valid, shrink to one. The lines "A", "", "", "B" give "A", "", "B". One
        // after the last shown block stays.
        if (name.isEmpty()) {
            if (!separatorPending) blocks.push_back({rank, QString()});
            separatorPending = true;
        } else if (valid == QLatin1String("1")) {
            blocks.push_back({rank, name});
            separatorPending = false;
        }
    }
    return blocks;
}

// Draws one block and answers the path where its picture is expected, or an empty path without a
// session folder. The path is answered without testing the drawing; after a failure there is no
// file there, and the caller gets a null picture.
QString ExportBlockPictures(DesktopState& state, const QString& catalog, const QString& rank) {
    const QString folder = BlockPicturesFolder(state, catalog);
    if (folder.isEmpty()) return QString();
    const QString picture = folder + QStringLiteral("/%1.JPG").arg(rank);
    // A failed drawing shows no picture rather than the one drawn before.
    QFile::remove(picture);
    state.orvantis->Scene().FileExportCatalogBlockImages(
        state.lSessionId, catalog, rank, 2, 0, kRealView, folder + QStringLiteral("/toto.JPG"),
        state.lCatalogImageWidth, state.lCatalogImageHeight, QString(), false, 75, 2);
    // The engine names the picture after the block's rank.
    return picture;
}

// Call it with true before a series of drawings and with false after it. The second call writes
// the fixed values 3 and 1; it does not bring back values read beforehand.
void SetBlockPictureDrawing(DesktopState& state, bool drawingPictures) {
    auto& scene = state.orvantis->Scene();
    scene.SceneSetInfo(state.lSessionId,
                       drawingPictures ? QStringLiteral("2") : QStringLiteral("3"),
                       kDrawingSurface);
    scene.SceneSetInfo(state.lSessionId,
                       drawingPictures ? QStringLiteral("0") : QStringLiteral("1"),
                       kDrawingShadows);
}

// Reads the articles of a block of the catalogue shown in the tree, and records the rank in the
// shared state as the current block. The column reads name no catalogue, so the tree's catalogue
// must be the one open in the session.
BlockArticles ReadBlockArticles(DesktopState& state, int blockRank) {
    state.lBlockRank = blockRank;
    const CatalogFinishes finishes = CatalogFinishFilter(state, state.strTreeCatalog);
    const QString list = state.orvantis->Appli().CatalogGetValidArticlesList(
        state.lSessionId, CatalogFileName(state.strTreeCatalog), finishes.types, finishes.finishes,
        blockRank, false, QStringLiteral("@n|@v|"));
    const QStringList parts = list.split(QLatin1Char('|'));
    const int count = PairCount(list);
    BlockArticles articles;
    auto& catalog = state.orvantis->Catalog();
    for (int p = 1; p <= count; ++p) {
        if (parts.value(2 * (p - 1) + 1) != QLatin1String("1")) {
            // Keeps a line's position equal to its article's rank in the block, minus 1.
            articles.lines << QStringLiteral(" ");
            continue;
        }
        QString column[5];
        // Table columns count from 1: reference, handing, width, depth and height, in the order
        // ArticleLine takes them.
        for (int c = 0; c < 5; ++c)
            column[c] =
                catalog.TableGetLineInfo(state.lSessionId, kArticlesTable, blockRank, p, c + 1);
        articles.lines << ArticleLine(column[0], column[1], column[2], column[3], column[4]);
        // A row counted from 0, unlike the article's rank p. If articles 1 and 2 are not valid and
        // 3 is, this is 2, the row to select in the list. It stays below 0 when no article is
        // valid.
        if (articles.firstValid < 0) articles.firstValid = p - 1;
    }
    return articles;
}

// The tabs and the tree are connected only when the window has them. The article list and the
// preview are used later without such a test, so a browser whose tabs or tree are clicked needs
// both.
CatalogBrowser::CatalogBrowser(DesktopState& state, QTreeWidget* tree, QListWidget* articles,
                               PictureBox* preview, ImageControl* cabinetsTab, QLabel* cabinetsText,
                               ImageControl* appliancesTab, QLabel* appliancesText)
    : state_(state), tree_(tree), articles_(articles), preview_(preview), cabinetsTab_(cabinetsTab),
      cabinetsText_(cabinetsText), appliancesTab_(appliancesTab), appliancesText_(appliancesText) {
    if (cabinetsTab_)
        connect(cabinetsTab_, &ImageControl::clicked, this, [this] { CabinetsCatClick(); });
    if (appliancesTab_)
        connect(appliancesTab_, &ImageControl::clicked, this, [this] { ElectroCatClick(); });
    if (tree_)
        connect(tree_, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* node, int) { NodeClick(node); });
}

// Empties the picture list and puts the six shared pictures back. Nodes hold positions in this
// list, so it must run when the tree has no nodes, and before new ones are made.
void CatalogBrowser::ResetImages() {
    images_.clear();
    const int w = state_.lCatalogImageWidth > 0 ? state_.lCatalogImageWidth : 16;
    const int h = state_.lCatalogImageHeight > 0 ? state_.lCatalogImageHeight : 16;
    // Must come before the first AddImage, which scales each picture to this size.
    tree_->setIconSize(QSize(w, h));
    // The six positions stay as listed even when a file is missing or a key is empty: the
    // position is kept by a null picture.
    const SettingsFile settings = SettingsFile::Of(state_);
    const QString section = settings.Text("Application", "SectionImage", QString(), 31);
    const QString sectionSel = settings.Text("Application", "SectionSelImage", QString(), 31);
    AddImage(ProgramPicture(state_, QStringLiteral("catalog.bmp")));
    AddImage(ProgramPicture(state_, QStringLiteral("catalog_sel.bmp")));
    AddImage(LoadSettingsPicture(state_, QStringLiteral("SectionImage"), section));
    AddImage(LoadSettingsPicture(state_, QStringLiteral("SectionSelImage"), sectionSel));
    AddImage(ProgramPicture(state_, QStringLiteral("block.bmp")));
    AddImage(ProgramPicture(state_, QStringLiteral("block_sel.bmp")));
}

// Answers the picture's position counted from 1, so that 0 can mean no picture. The picture is
// stretched to the icon size without keeping its proportions; a null one is stored as it is and
// still takes a position.
int CatalogBrowser::AddImage(const QPixmap& picture) {
    const QSize size = tree_->iconSize();
    images_.push_back(picture.isNull() || picture.size() == size
                          ? picture
                          : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return int(images_.size());
}

// The positions are kept on the node as well as the icon, because NeedsPictures later reads them
// to tell shared pictures from a block's own.
void CatalogBrowser::SetPictures(QTreeWidgetItem* node, int picture, int selected) {
    node->setData(0, kPictureRole, picture);
    node->setData(0, kSelectedPictureRole, selected);
    QIcon icon;
    auto at = [this](int position) {
        // A position outside the list, 0 included, gives a null picture, and that state of the
        // icon is then left unset.
        return position >= 1 && position <= int(images_.size()) ? images_[size_t(position - 1)]
                                                                : QPixmap();
    };
    if (!at(picture).isNull()) icon.addPixmap(at(picture), QIcon::Normal);
    if (!at(selected).isNull()) icon.addPixmap(at(selected), QIcon::Selected);
    node->setIcon(0, icon);
}

void CatalogBrowser::FailedLoad(const QString& catalog) {
    const QString text = FailedLoadMessage(state_, catalog);
    CurrentPrompts().Message(text, state_.applicationTitle, Buttons::Ok, Icon::None);
}

// Answers false only when the tree already shows the catalogue and nothing was done. True means
// the tree was emptied, and filled again if the load succeeded, so the caller must clear the
// articles and preview of the former tree.
bool CatalogBrowser::LoadCatalogTree(const QString& catalog, const std::optional<QString>& password,
                                     bool expand) {
    DesktopState& s = state_;
    if (TreeShowsCatalog(s, catalog)) return false;

    Hourglass hourglass;
    // A name that could lead out of the catalogues folder, or a password that did not decode,
    // opens nothing: the load fails as the engine's would.
    const bool loaded = OpenCatalog(s, catalog, password);
    // The tree is filled hidden; it comes back as it was.
    const bool wasHidden = tree_->isHidden();
    // Must run before the tree is cleared, and files the view under the catalogue shown until now.
    // An empty tree is not recorded, so it cannot replace a view kept earlier.
    if (!s.strTreeCatalog.isEmpty() && tree_->topLevelItemCount() > 0)
        views_[s.strTreeCatalog] = TakeView();
    tree_->hide();
    tree_->clear();
    // No article is chosen in the new tree; BlockClick enables the preview again for a block with
    // a valid article.
    preview_->setEnabled(false);

    if (!loaded) {
        FailedLoad(catalog);
    } else {
        // Comes before the nodes, since SetPictures copies the pictures into each icon at once.
        ResetImages();
        const Finishes finishes = CatalogFinishFilter(s, catalog);
        for (const CatalogSection& section : ReadCatalogSections(s, catalog)) {
            const QString& name = section.name;
            const int position = section.position;
            auto* node = new QTreeWidgetItem(tree_);
            // The letter tells sections from blocks and the number is the engine's: "S3" is the
            // third section, "B14" the block of rank 14. NodeClick and the saved views rely on
            // this form.
            node->setData(0, kKeyRole, QStringLiteral("S%1").arg(position));
            if (!name.isEmpty()) {
                node->setText(0, TranslatedCatalogName(s, name));
                SetPictures(node, 3, 4);
            }
            QFont bold = node->font(0);
            bold.setBold(true);
            node->setFont(0, bold);
            AddBlocks(node, position, catalog, finishes, expand);
        }
        const auto view = views_.find(catalog);
        // False on a catalogue's first showing, or when nothing of the saved view is found again;
        // the first section is then selected and opened as the caller asked.
        const bool restored = view != views_.end() && RestoreView(view->second);
        if (!restored) {
            if (QTreeWidgetItem* first = tree_->topLevelItem(0)) {
                tree_->setCurrentItem(first);
                first->setExpanded(expand);
            }
        }
        // Set before the pictures are drawn below, because ExportSectionPictures takes the
        // catalogue's name from here.
        s.strTreeCatalog = catalog;
        // A section opened again as the designer left it shows its blocks' own pictures, drawn
        // anew: the files of before may hold another catalogue's blocks of the same ranks.
        if (restored && s.bCatalogsImagesPerBlock)
            for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
                QTreeWidgetItem* section = tree_->topLevelItem(i);
                if (section->isExpanded() && NeedsPictures(section)) ExportSectionPictures(section);
            }
    }

    tree_->setVisible(!wasHidden);
    s.bTreeOutdated = kFalse;
    return true;
}

// Keeps keys rather than nodes, since clearing the tree deletes the nodes. Only sections are
// looked at for expansion, as blocks have no children.
CatalogBrowser::TreeView CatalogBrowser::TakeView() const {
    TreeView view;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (tree_->topLevelItem(i)->isExpanded())
            view.expanded << tree_->topLevelItem(i)->data(0, kKeyRole).toString();
    if (const QTreeWidgetItem* current = tree_->currentItem())
        view.current = current->data(0, kKeyRole).toString();
    return view;
}

// Answers whether anything of the view was found, either an open section or the current node. A
// view saved without a current node has an empty key, which matches no node because sections and
// blocks all carry one.
bool CatalogBrowser::RestoreView(const TreeView& view) {
    QTreeWidgetItem* current = nullptr;
    bool found = false;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        const QString key = (*it)->data(0, kKeyRole).toString();
        if (!current && key == view.current) current = *it;
        if (view.expanded.contains(key)) {
            (*it)->setExpanded(true);
            found = true;
        }
    }
    // A block the finishes now leave out gives its place to the first node.
    if (current) {
        tree_->setCurrentItem(current);
    } else if (QTreeWidgetItem* first = tree_->topLevelItem(0)) {
        tree_->setCurrentItem(first);
    }
    return found || current;
}

void CatalogBrowser::AddBlocks(QTreeWidgetItem* section, int position, const QString& catalog,
                               const Finishes& finishes, bool expand) {
    DesktopState& s = state_;
    // Own pictures are drawn during the load only for the first section, and only when it is to be
    // opened at once. The other sections wait for a click or a restored view, which keeps the load
    // short.
    const bool ownPictures = expand && s.bCatalogsImagesPerBlock && position == 1;
    for (const CatalogBlock& block : ReadSectionBlocks(s, catalog, position, finishes)) {
        auto* node = new QTreeWidgetItem(section);
        node->setData(0, kKeyRole, QStringLiteral("B%1").arg(block.rank));
        // A separator keeps its key but has no text and no pictures.
        if (block.name.isEmpty()) continue;
        node->setText(0, TranslatedCatalogName(s, block.name));
        if (ownPictures) {
            const int picture = ExportBlockPicture(catalog, QString::number(block.rank));
            SetPictures(node, picture, picture);
        } else {
            SetPictures(node, kBlockPicture, kBlockSelPicture);
        }
    }
}

int CatalogBrowser::ExportBlockPicture(const QString& catalog, const QString& rank) {
    return AddImage(ReadPixmapFile(ExportBlockPictures(state_, catalog, rank)));
}

// The first block answers for the whole section, because a section's blocks get their own pictures
// together. A block whose drawing failed still has a position above 6, so it does not cause a new
// drawing at each click.
bool CatalogBrowser::NeedsPictures(QTreeWidgetItem* section) const {
    if (section->childCount() == 0) return false;
    const int picture = section->child(0)->data(0, kPictureRole).toInt();
    return picture == kBlockPicture || picture == 0;
}

// Draws every child of the section and appends the pictures to the shared list, where earlier ones
// stay until the next ResetImages. The drawing settings are changed once around the loop, not for
// each block.
void CatalogBrowser::ExportSectionPictures(QTreeWidgetItem* section) {
    DesktopState& s = state_;
    SetBlockPictureDrawing(s, true);
    for (int i = 0; i < section->childCount(); ++i) {
        QTreeWidgetItem* child = section->child(i);
        // Drops the letter: the key "B14" gives the rank "14".
        const QString rank = child->data(0, kKeyRole).toString().mid(1);
        const int picture = ExportBlockPicture(s.strTreeCatalog, rank);
        int selected = picture;
        const QString folder = BlockPicturesFolder(s, s.strTreeCatalog);
        // The selected state has its own picture when such a file exists: for rank 14, "14_O.JPG"
        // beside "14.JPG". Otherwise both states show the same one.
        const QString open = folder + QStringLiteral("/%1_O.JPG").arg(rank);
        if (!folder.isEmpty() && QFileInfo::exists(open)) selected = AddImage(ReadPixmapFile(open));
        SetPictures(child, picture, selected);
    }
    SetBlockPictureDrawing(s, false);
}

// Accepts a null node. Unlike a click on the section, it does not look at the setting for pictures
// per block, so that choice is the caller's.
void CatalogBrowser::SectionLoadImages(QTreeWidgetItem* node) {
    if (node && NeedsPictures(node)) ExportSectionPictures(node);
}

void CatalogBrowser::ClearArticlesAndPreview() {
    articles_->clear();
    preview_->ClearPicture();
}

// The articles and preview are cleared only when the tree was rebuilt; asking again for the
// catalogue already shown leaves them in place.
void CatalogBrowser::LoadTree(const QString& catalog, const QString& storedPassword, bool expand) {
    if (LoadCatalogTree(catalog, DecodeCatalogPassword(state_, storedPassword), expand))
        ClearArticlesAndPreview();
}

void CatalogBrowser::CabinetsCatClick() {
    DesktopState& s = state_;
    // The tab pictures and bold texts change only when the other tab was shown. The load below
    // runs on each click, so clicking the current tab still rebuilds a tree that the finishes have
    // made out of date.
    if (!s.bCabinetsTabShown) {
        s.bCabinetsTabShown = kTrue;
        if (cabinetsTab_)
            cabinetsTab_->SetPicture(LoadSettingsPicture(s, QStringLiteral("CabinetsCatOnPicture"),
                                                         s.strCabinetsCatOnPicture));
        if (appliancesTab_)
            appliancesTab_->SetPicture(
                LoadSettingsPicture(s, QStringLiteral("AppCatOffPicture"), s.strAppCatOffPicture));
        SetBold(cabinetsText_, true);
        SetBold(appliancesText_, false);
    }
    // Sections start closed, except those a saved view opens again.
    LoadTree(s.strCabinetsCatalog, s.strCabinetsPassword, false);
    s.bCabinetsCatalog = kTrue;
}

// Mirrors the cabinets tab, except that it also needs the decoded password after the tree call, so
// it decodes it here instead of going through LoadTree.
void CatalogBrowser::ElectroCatClick() {
    DesktopState& s = state_;
    if (s.bCabinetsTabShown) {
        s.bCabinetsTabShown = kFalse;
        if (cabinetsTab_)
            cabinetsTab_->SetPicture(LoadSettingsPicture(s, QStringLiteral("CabinetsCatOffPicture"),
                                                         s.strCabinetsCatOffPicture));
        if (appliancesTab_)
            appliancesTab_->SetPicture(
                LoadSettingsPicture(s, QStringLiteral("AppCatOnPicture"), s.strAppCatOnPicture));
        SetBold(cabinetsText_, false);
        SetBold(appliancesText_, true);
    }
    const std::optional<QString> password = DecodeCatalogPassword(s, s.strAppliancesPassword);
    if (LoadCatalogTree(s.strAppliancesCatalog, password, false)) {
        ClearArticlesAndPreview();
    } else if (password) {
        // The tree already shows the appliances, but another catalogue may have become the
        // session's since: the appliances become it again.
        s.orvantis->Catalog().FileLoad(s.lSessionId, CatalogFileName(s.strAppliancesCatalog),
                                       *password);
    }
    // Set after the load, whatever its outcome: the flag follows the tab clicked, not the success
    // of the load.
    s.bCabinetsCatalog = kFalse;
}

void CatalogBrowser::NodeClick(QTreeWidgetItem* node) {
    if (!node) return;
    const QString key = node->data(0, kKeyRole).toString();
    if (key.startsWith(QLatin1Char('B'))) {
        BlockClick(key.mid(1).toInt());
    } else if (key.startsWith(QLatin1Char('S'))) {
        // Pictures are drawn at the section's first click; later clicks find them on the nodes and
        // skip the drawing.
        if (state_.bCatalogsImagesPerBlock && NeedsPictures(node)) ExportSectionPictures(node);
        ClearArticlesAndPreview();
        preview_->setEnabled(false);
    }
}

// Clears first, so that a block without articles leaves an empty list and no picture from the
// block before.
void CatalogBrowser::BlockClick(int blockRank) {
    ClearArticlesAndPreview();
    const BlockArticles articles = ReadBlockArticles(state_, blockRank);
    // Rows include the blank lines of articles that are not valid, so a row plus 1 is the
    // article's rank in the block.
    articles_->addItems(articles.lines);
    preview_->setEnabled(articles.firstValid >= 0);
    // The list's own handler shows the article's picture.
    if (articles.firstValid >= 0) articles_->setCurrentRow(articles.firstValid);
}

} // namespace dovrelia
