#include "desktop/panels/worktops.h"
#include "desktop/shell/regular_file.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/list_items.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/settings_file.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>

namespace dovrelia {

namespace {

// The catalogue tables read here, and their columns (ranks from 1).
constexpr int32_t kSectionsTable = 1;
constexpr int32_t kBlocksTable = 2;
constexpr int32_t kArticlesTable = 3;
constexpr int32_t kFamiliesTable = 11;
constexpr int32_t kFamilyFinishesTable = 12;
constexpr int32_t kFamilyFinishTypesTable = 18;
constexpr int32_t kSectionNameColumn = 2;
constexpr int32_t kBlockFamilyColumn = 8;
constexpr int32_t kArticleReferenceColumn = 1;
constexpr int32_t kFamilyCodeColumn = 1;
constexpr int32_t kFinishNameColumn = 4;

// A combo box holds at most this many entries: a section count beyond it is cut there rather
// than asking the catalogue for lines without end.
constexpr int32_t kMostSections = 32767;

const char* const kWorktops = "Worktops";

// A swatch size of DOV.INI: a key missing, empty, not a number or not a positive 16-bit
// number takes the default.
int32_t SwatchSize(const SettingsFile& settings, const char* key, int32_t def) {
    const int32_t size = settings.TakenIfNumeric(kWorktops, key, QString::number(def), 31, def);
    settings.ClearError();
    return size > 0 ? size : def;
}

bool LoadCatalogue(DesktopState& state, const QString& catalog, const QString& password) {
    // A name that could lead out of the catalogues folder opens nothing, as a failed load.
    return IsPlainCatalogName(catalog) &&
           state.orvantis->Catalog().FileLoad(state.lSessionId, CatalogFileName(catalog), password);
}

} // namespace

WorktopSections ReadWorktopSections(DesktopState& state, const QString& catalog,
                                    const QString& password) {
    WorktopSections sections;
    if (!LoadCatalogue(state, catalog, password)) return sections;
    sections.loaded = true;
    auto& cat = state.orvantis->Catalog();
    const int32_t sid = state.lSessionId;

    const QString reference = SettingsFile::Of(state).Text(
        kWorktops, "Reference", QStringLiteral("DOV.INI read error"), 31);
    const int32_t line = cat.TableGetLineRankFromName(sid, kArticlesTable, 0, 1, reference, false);
    if (line <= 0) {
        // Without the configured article there is no range to offer and nothing to lay.
        state.lWorktopBlockRank = 0;
        state.lWorktopSectionRank = 0;
        state.strWorktopReference.clear();
        state.strWorktopFamilyCode.clear();
        sections.warning = QStringLiteral("Plan de travail \"%1\" introuvable dans le catalogue %2")
                               .arg(reference, catalog);
        return sections;
    }
    state.lWorktopBlockRank = cat.TableGetClusterRankFromLineRank(sid, kArticlesTable, line);
    const int32_t section =
        cat.TableGetClusterRankFromLineRank(sid, kBlocksTable, state.lWorktopBlockRank);
    state.lWorktopSectionRank = section;

    const int32_t count = std::min(state.lNbSections, kMostSections);
    for (int32_t i = 1; i <= count; ++i)
        sections.names << cat.TableGetLineInfo(sid, kSectionsTable, 0, section + i - 1,
                                               kSectionNameColumn);
    return sections;
}

void LoadWorktopSections(DesktopState& state, QComboBox* sections, const QString& catalog,
                         const QString& password) {
    if (!sections) return;
    const WorktopSections read = ReadWorktopSections(state, catalog, password);
    if (!read.loaded) return;
    {
        // Filling the list is no choice: its click runs once, for the first entry.
        const QSignalBlocker quiet(sections);
        sections->clear();
        sections->addItems(read.names);
        // Adding to an empty combo chooses its first entry by itself: the choice is made below.
        sections->setCurrentIndex(-1);
    }
    if (!read.warning.isEmpty()) {
        CurrentPrompts().Message(read.warning, state.applicationTitle, Buttons::Ok, Icon::Warning);
        return;
    }
    if (sections->count() > 0) sections->setCurrentIndex(0);
}

WorktopFinishes ReadWorktopFinishes(DesktopState& state, const QString& catalog,
                                    const QString& password, int section) {
    WorktopFinishes read;
    const SettingsFile settings = SettingsFile::Of(state);
    const int32_t imageWidth = SwatchSize(settings, "WorktopsImageWidth", 60);
    const int32_t imageHeight = SwatchSize(settings, "WorktopsImageHeight", 30);
    const int32_t sampleWidth = SwatchSize(settings, "WorktopsSampleWidth", 200);
    const int32_t sampleHeight = SwatchSize(settings, "WorktopsSampleHeight", 100);
    read.iconSize = QSize(imageWidth, imageHeight);

    if (!LoadCatalogue(state, catalog, password)) return read;
    read.loaded = true;
    auto& cat = state.orvantis->Catalog();
    const int32_t sid = state.lSessionId;

    if (section < 0) {
        // No section chosen (the configured article was not found, so none was offered): no
        // finish, no reference, no family.
        state.strWorktopReference.clear();
        state.strWorktopFamilyCode.clear();
        return read;
    }

    const int32_t block = cat.TableGetFirstLineRankFromClusterRank(
        sid, kBlocksTable, state.lWorktopSectionRank + section);
    const int32_t article = cat.TableGetFirstLineRankFromClusterRank(sid, kArticlesTable, block);
    state.strWorktopReference =
        cat.TableGetLineInfo(sid, kArticlesTable, 0, article, kArticleReferenceColumn);
    if (!state.bAutoWorktops) state.strWorktopReference.clear();
    const int32_t family =
        cat.TableGetLineInfo(sid, kBlocksTable, 0, block, kBlockFamilyColumn).trimmed().toInt();
    state.strWorktopFamilyCode =
        cat.TableGetLineInfo(sid, kFamiliesTable, 0, family, kFamilyCodeColumn);
    const int32_t type =
        cat.TableGetFirstLineRankFromClusterRank(sid, kFamilyFinishTypesTable, family);

    const int32_t count = cat.TableGetLinesNb(sid, kFamilyFinishesTable, type);
    const QString swatch =
        QDir(state.sessionImageFolder).filePath(QLatin1String(kWorktopSwatchFile));
    for (int32_t i = 1; i <= count; ++i) {
        read.names << cat.TableGetLineInfo(sid, kFamilyFinishesTable, type, i, kFinishNameColumn);
        // The file of the finish before must not stand in for a swatch that was not written.
        QFile::remove(swatch);
        cat.FileExportFamilyFinishImage(sid, type, i, 1, sampleWidth, sampleHeight, swatch,
                                        imageWidth, imageHeight, 75, 2);
        read.swatches.push_back(ReadPixmapFile(swatch));
    }
    return read;
}

void LoadWorktopsList(DesktopState& state, QListWidget* list, std::vector<QPixmap>& images,
                      QComboBox* finishes, const QString& catalog, const QString& password,
                      int section) {
    if (list) list->clear();
    images.clear();
    WorktopFinishes read = ReadWorktopFinishes(state, catalog, password, section);
    if (list) list->setIconSize(read.iconSize);
    if (!read.loaded) return;
    if (finishes) {
        // The entries added are no choice: the caller chooses.
        const QSignalBlocker quiet(finishes);
        finishes->clear();
        finishes->addItems(read.names);
        finishes->setCurrentIndex(-1);
    }
    images = std::move(read.swatches);
    if (!list) return;
    for (int i = 0; i < read.names.size(); ++i) {
        auto* item = new QListWidgetItem(read.names[i], list);
        SetItemTag(item, QString::number(i));
        item->setData(kWorktopIconRole, i + 1);
        item->setIcon(QIcon(images[size_t(i)]));
    }
}

WorktopFinishFollowUp FollowWorktopFinish(DesktopState& state) {
    ApplyWorktopsFinish(state);
    WorktopFinishFollowUp follow;
    if (state.lStep == 1) {
        follow.updateList = true;
    } else if (state.lStep == 3) {
        state.orvantis->Scene().EditPlaceLinearObject(state.lSessionId, state.strWorktopsCatalog,
                                                      state.strWorktopReference,
                                                      QString::number(state.lWorktopFinish), 1);
        follow.refresh = true;
    }
    return follow;
}

QString NoWorktopItemMessage() {
    return QStringLiteral("No Worktop ListItemFound");
}

WorktopsPanel::WorktopsPanel(DesignSession& session, const Controls& controls,
                             std::vector<QPixmap>& images)
    : session_(session), controls_(controls), images_(images), state_(session.State()) {
    if (QComboBox* sections = Sections())
        connect(sections, &QComboBox::currentIndexChanged, this, [this] { SectionsClick(); });
    if (QListWidget* list = List()) {
        // A swatch is hit when the button goes down; the choice applies when it comes up.
        connect(list, &QListWidget::itemPressed, this, &WorktopsPanel::ItemClick);
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
    }
    if (QComboBox* finishes = Finishes())
        connect(finishes, &QComboBox::currentIndexChanged, this, &WorktopsPanel::FinishClick);
}

void WorktopsPanel::SectionsClick() {
    QComboBox* sections = Sections();
    QComboBox* finishes = Finishes();
    if (!sections) return;
    LoadWorktopsList(state_, List(), images_, finishes, state_.strWorktopsCatalog,
                     DecodeCatalogPassword(state_, state_.strWorktopsPassword).value_or(QString()),
                     sections->currentIndex());
    if (finishes && finishes->count() > 0) finishes->setCurrentIndex(0);
}

void WorktopsPanel::ItemClick(QListWidgetItem* item) {
    if (!item) return;
    state_.lWorktopFinish = ItemTag(item).toInt();
    state_.bWorktopsListClicked = kTrue;
}

void WorktopsPanel::MouseUp() {
    if (!state_.bWorktopsListClicked) return;
    ChooseFinish(state_.lWorktopFinish);
    state_.bWorktopsListClicked = kFalse;
}

void WorktopsPanel::KeyPress() {
    QListWidget* list = List();
    QListWidgetItem* item = list ? list->currentItem() : nullptr;
    // No swatch selected: the key chooses nothing.
    if (!item || !item->isSelected()) return;
    state_.lWorktopFinish = ItemTag(item).toInt();
    ChooseFinish(state_.lWorktopFinish);
}

void WorktopsPanel::FinishClick(int index) {
    QComboBox* finishes = Finishes();
    // A disabled combo is not the user's choice; an emptied one chooses nothing.
    if (!finishes || !finishes->isEnabled() || index < 0) return;
    state_.lWorktopFinish = index;
    UpdateWorktopsFinishes(index);
}

void WorktopsPanel::ChooseFinish(int index) {
    QComboBox* finishes = Finishes();
    if (finishes && index >= 0 && index < finishes->count()) finishes->setCurrentIndex(index);
}

bool WorktopsPanel::eventFilter(QObject* watched, QEvent* event) {
    QListWidget* list = List();
    if (list && watched == list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        MouseUp();
    } else if (list && watched == list && event->type() == QEvent::KeyPress) {
        // Character keys only, as a key press of the list is: moving keys just move.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->text().isEmpty() && key->text().at(0).unicode() >= 0x20) KeyPress();
    }
    return QObject::eventFilter(watched, event);
}

void WorktopsPanel::UpdateWorktopsFinishes(int32_t lNewIndex) {
    if (PictureBox* picture = controls_.swatch) {
        if (lNewIndex >= 0 && size_t(lNewIndex) < images_.size())
            picture->SetPicture(images_[size_t(lNewIndex)].toImage());
        else
            picture->ClearPicture();
    }
    const WorktopFinishFollowUp follow = FollowWorktopFinish(state_);
    if (follow.updateList) UpdateWorktopsList();
    if (follow.refresh) emit workSpaceOutdated();
}

void ApplyWorktopsFinish(DesktopState& state) {
    // An object without a family is no worktop, whatever the worktop family says.
    if (state.strWorktopFamilyCode.isEmpty()) return;
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const int32_t count = scene.SceneGetObjectsNb(sid);
    auto apply = [&](int32_t id) {
        if (scene.ObjectGetInfo(sid, id, kInfoFamilyCode) == state.strWorktopFamilyCode)
            scene.ObjectModifyFinishesConfig(sid, id, 1, state.lWorktopFinish, kTrue);
    };
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = scene.SceneGetObjectId(sid, rank);
        apply(id);
        // A unit's script lays its worktop as one of its parts: the part takes the finish too,
        // as it does when the unit is placed.
        const int32_t children = scene.ObjectGetChildrenNb(sid, id, kTrue);
        for (int32_t child = 1; child <= children; ++child)
            apply(scene.ObjectGetChildId(sid, id, child, kTrue));
    }
}

void WorktopsPanel::UpdateWorktopsList() {
    QListWidget* list = List();
    QComboBox* finishes = Finishes();
    // A worktops catalogue without finishes lists nothing: nothing to look for or report.
    if (!list || !finishes || list->count() == 0) return;
    QListWidgetItem* item = FindItemByTag(list, QString::number(finishes->currentIndex()));
    if (!item) {
        CurrentPrompts().Message(NoWorktopItemMessage(), state_.applicationTitle, Buttons::Ok,
                                 Icon::None);
        return;
    }
    SelectAndGhost(list, item);
}

} // namespace dovrelia
