/*
 * Changes one finish of generic 1 in the engine and brings the combos, the models list, the model
 * picture and the state's ranks into line with the configuration that results. A choice comes from
 * a combo's index change or from a press and release on the models list, and both end in
 * UpdateGenericFinishes. That calls ApplyGenericFinish, which works on engine and state without
 * touching a widget, then shows the lines read, emits what must follow and calls
 * EndGenericFinishChange last. The types and finishes lists run in parallel and are consumed from
 * the head, so the lines have to be read in order.
 */
#include "desktop/panels/furniture_finishes.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/list_items.h"
#include "desktop/panels/models_list.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/prompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

namespace dovrelia {

namespace {

constexpr int kFinishCombos = kFurnitureFinishLines;
// Finish types from this id on are the family's, chosen per cabinet only.
constexpr int32_t kFamilyFinishTypes = 20000;
// A finish type lists at most this many finishes in its combo.
constexpr int32_t kMaxFinishEntries = 201;

// The number a list's head element begins with, as the configuration texts write them; 0 when
// it begins with none.
int32_t HeadNumber(const QString& list) {
    const QString head = list.section(QLatin1Char(','), 0, 0).trimmed();
    qsizetype end = 0;
    // Takes one sign, then digits up to the first other character, so "12b,7" gives 12. A lone
    // sign, or a number too large for an int, makes toInt fail and gives 0.
    if (end < head.size() && (head[end] == QLatin1Char('-') || head[end] == QLatin1Char('+')))
        ++end;
    while (end < head.size() && head[end].isDigit())
        ++end;
    bool ok = false;
    const int32_t value = head.left(end).toInt(&ok);
    return ok ? value : 0;
}

// Removes the head element and its ",".
void DropHead(QString& list) {
    const qsizetype comma = list.indexOf(QLatin1Char(','));
    // The last element may have no comma after it; taking it leaves an empty list, while "4,7,"
    // becomes "7,".
    if (comma < 0)
        list.clear();
    else
        list.remove(0, comma + 1);
}

// The name part of a finish's "code;;name".
QString FinishName(const QString& codeAndName) {
    const qsizetype at = codeAndName.indexOf(QLatin1String(";;"));
    // The 2 skips the separator itself; a text without one is taken whole as the name.
    return at < 0 ? codeAndName : codeAndName.mid(at + 2);
}

} // namespace

FurnitureFinishLine ReadGenericFinishLine(DesktopState& state, QString& strFinishTypes,
                                          QString& strFinishes, bool listable) {
    FurnitureFinishLine line;
    if (strFinishTypes.isEmpty() || strFinishTypes == QLatin1String(",")) return line;
    const int32_t type = HeadNumber(strFinishTypes);
    if (type < kFamilyFinishTypes && listable) {
        auto& appli = state.orvantis->Appli();
        const int32_t finish = HeadNumber(strFinishes);
        const QString catalog =
            state.orvantis->Scene().GenericGetCatalogFileName(state.lSessionId, 1) +
            QStringLiteral(".cat");
        line.label =
            appli.CatalogGetFinishTypeName(state.lSessionId, catalog, type) + QStringLiteral(" :");
        // The loop stops at the first unusable answer instead of skipping it, so an entry's
        // position in the combo is the index it was asked for. line.index and the index a choice
        // sends back both rest on that.
        for (int32_t i = 0; i < kMaxFinishEntries; ++i) {
            const QString answer =
                appli.CatalogGetFinishCodeAndName(state.lSessionId, catalog, type, i);
            if (answer.isEmpty() || answer.endsWith(QLatin1Char('*')) ||
                answer.endsWith(QLatin1Char(' ')))
                break;
            line.entries << FinishName(answer);
        }
        // A finish beyond the entries listed selects none.
        line.index = finish >= 0 && finish < line.entries.size() ? int(finish) : -1;
        line.shown = true;
    }
    // Both heads go even when the line is hidden for its type or for a missing control; otherwise
    // the next line would read this line's pair.
    DropHead(strFinishTypes);
    DropHead(strFinishes);
    return line;
}

GenericFinishChange ApplyGenericFinish(DesktopState& state, int32_t lModifiedFinish,
                                       int32_t lNewIndex,
                                       const std::array<bool, kFurnitureFinishLines>& listable) {
    auto& appli = state.orvantis->Appli();
    auto& scene = state.orvantis->Scene();
    if (state.bHideFinishesMessages) appli.ShowMessages(false);

    GenericFinishChange change;
    const std::optional<FinishesConfig> current =
        SplitFinishesConfig(scene.GenericGetFinishesConfig(state.lSessionId, 1));
    // The engine is given the finishes as they stand now; when the current configuration does not
    // split, it gets an empty list instead.
    const std::optional<FinishesConfig> changed =
        SplitFinishesConfig(scene.GenericModifyFinishesConfig(
            state.lSessionId, 1, current ? current->finishes : QString(), lModifiedFinish,
            lNewIndex, kTrue));
    // A change the engine refused leaves the combos, the ranks and the list as they were.
    if (!changed) return change;
    change.applied = true;
    // With the comma added, "5,8" is read as "5,8,", then "8,", then as empty, and the lines after
    // that are hidden. An empty types list becomes the lone "," that also means a hidden line.
    QString types = changed->types + QLatin1Char(',');
    QString finishes = changed->finishes + QLatin1Char(',');
    state.lModelRank = HeadNumber(finishes);
    for (int line = 1; line <= kFinishCombos; ++line) {
        change.lines[size_t(line - 1)] =
            ReadGenericFinishLine(state, types, finishes, listable[size_t(line - 1)]);
        // The front colour is what is left at the head once the model's line is read.
        if (line == 1) state.lFrontColourRank = HeadNumber(finishes);
    }

    // The outdated flag is set whatever the step, while the reload at once is asked for in step 2
    // only, and only if the tree shows the cabinets catalogue.
    const bool modelChanged = lModifiedFinish == 1 && state.bModelDependentLists;
    if (modelChanged) state.bTreeOutdated = kTrue;
    change.password = DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString());
    switch (state.lStep) {
    case 1:
        change.updateModelsList = true;
        break;
    case 2:
        change.relayLinearArticles = state.bElevation != 0;
        // The cabinets tree lists the blocks valid for the model: it follows at once.
        change.reloadTree = state.strTreeCatalog == state.strCabinetsCatalog && modelChanged;
        break;
    case 3:
        change.relayLinearArticles = true;
        break;
    default:
        break;
    }
    return change;
}

void EndGenericFinishChange(DesktopState& state) {
    state.orvantis->Appli().ShowMessages(true);
}

QString ModelPairTag(int model, int frontColour) {
    return QStringLiteral("%1-%2").arg(model).arg(frontColour);
}

// Tag "4-2" gives model 4 and front colour 2, but with a text beginning with "=" it gives model 5
// and front colour 0. A part that is missing or not a number counts as 0.
ModelPair ModelsListChoice(const QString& tag, const QString& text) {
    ModelPair pair{tag.section(QLatin1Char('-'), 0, 0).toInt(),
                   tag.section(QLatin1Char('-'), 1, 1).toInt()};
    // Such a model stands for the model after it.
    if (text.startsWith(QLatin1Char('='))) {
        ++pair.model;
        pair.frontColour = 0;
    }
    return pair;
}

std::optional<int32_t> GenericFinishChoice(int line, int currentIndex, const QString& currentText) {
    if (currentIndex < 0) return std::nullopt;
    // A model named "=..." stands for the model after it.
    if (line == 1 && currentText.startsWith(QLatin1Char('='))) return currentIndex + 1;
    return currentIndex;
}

QString NoModelItemMessage() {
    return QStringLiteral("No Model ListItemFound");
}

namespace {

// Shows a line read for the window in its combo and label.
void ShowGenericFinishLine(const FurnitureFinishLine& line, QComboBox* combo, QLabel* label) {
    if (!line.shown) {
        if (combo) combo->hide();
        if (label) label->hide();
        return;
    }
    // No null check is needed from here on: both callers pass `listable` as true only when combo
    // and label exist, and a line that is not listable comes back hidden.
    label->setText(line.label);
    // Disabled while it is filled, so that its Click handler ignores the changes.
    combo->setEnabled(false);
    combo->clear();
    combo->addItems(line.entries);
    combo->setCurrentIndex(line.index);
    combo->setEnabled(true);
    combo->show();
    label->show();
}

} // namespace

bool FillGenericFinishesList(DesktopState& state, QComboBox* combo, QLabel* label,
                             QString& strFinishTypes, QString& strFinishes) {
    // Only reads: the configuration and the ranks stay as they are. The heads are taken even
    // without a control, so a caller can go through the lines in order.
    const FurnitureFinishLine line = ReadGenericFinishLine(state, strFinishTypes, strFinishes,
                                                           combo != nullptr && label != nullptr);
    ShowGenericFinishLine(line, combo, label);
    return line.shown;
}

void FurnitureFinishes::UpdateGenericFinishes(int32_t lModifiedFinish, int32_t lNewIndex) {
    DesktopState& state = session_.State();
    std::array<QComboBox*, kFinishCombos> combos{};
    std::array<QLabel*, kFinishCombos> labels{};
    std::array<bool, kFinishCombos> listable{};
    for (int line = 1; line <= kFinishCombos; ++line) {
        const size_t at = size_t(line - 1);
        combos[at] = controls_.lines.Combo(line);
        labels[at] = controls_.lines.Label(line);
        listable[at] = combos[at] != nullptr && labels[at] != nullptr;
    }
    const GenericFinishChange change =
        ApplyGenericFinish(state, lModifiedFinish, lNewIndex, listable);
    if (change.applied) {
        // The combos are filled first because ShowModelPicture and UpdateModelsList both look up
        // their item by the combos' current indexes.
        for (size_t at = 0; at < change.lines.size(); ++at)
            ShowGenericFinishLine(change.lines[at], combos[at], labels[at]);
        ShowModelPicture();
        if (change.updateModelsList) UpdateModelsList();
        if (change.relayLinearArticles) {
            // Sent before workSpaceOutdated, so that directly connected slots lay the articles
            // before the view is refreshed.
            emit linearArticlesOutdated(state.strCabinetsCatalog, change.password);
            emit workSpaceOutdated();
        }
        if (change.reloadTree) emit cabinetsTreeOutdated();
    }
    // Reached after a refusal too, as the messages may have been switched off before the engine
    // refused. Slots connected directly to the signals above have already run by now, under the
    // same message setting.
    EndGenericFinishChange(state);
}

void FurnitureFinishes::UpdateModelsList() {
    QListWidget* models = controls_.models;
    QComboBox* model = controls_.lines.Combo(1);
    QComboBox* colour = controls_.lines.Combo(2);
    // A cabinets catalogue without models lists nothing: there is no pair to look for, and
    // nothing to report.
    if (!models || models->count() == 0) return;
    // A missing combo counts as -1, the index Qt gives a combo without a selection.
    const QString key =
        ModelPairTag(model ? model->currentIndex() : -1, colour ? colour->currentIndex() : -1);
    QListWidgetItem* item = FindItemByTag(models, key);
    if (!item) {
        CurrentPrompts().Message(NoModelItemMessage(), session_.State().applicationTitle,
                                 Buttons::Ok, Icon::None);
        return;
    }
    SelectAndGhost(models, item);
}

void FurnitureFinishes::ShowModelPicture() {
    QListWidget* models = controls_.models;
    QComboBox* model = controls_.lines.Combo(1);
    QComboBox* colour = controls_.lines.Combo(2);
    PictureBox* picture = controls_.picture;
    if (!models || !model || !colour || !picture) return;
    QListWidgetItem* item =
        FindItemByTag(models, ModelPairTag(model->currentIndex(), colour->currentIndex()));
    const std::vector<QPixmap>& images = images_;
    if (!item || images.empty()) return;
    const int row = models->row(item);
    // Pictures are found by the item's row, so `images_` has to keep the list's order. An item
    // without a picture leaves the one on display.
    if (row < 0 || size_t(row) >= images.size()) return;
    picture->SetPicture(images[size_t(row)].toImage());
}

FurnitureFinishes::FurnitureFinishes(DesignSession& session, const Controls& controls,
                                     std::vector<QPixmap>& images)
    : session_(session), controls_(controls), images_(images) {
    models_ = controls_.models;
    if (models_) {
        // The pictures stay in the order they were made: the user chooses, never arranges.
        models_->setMovement(QListView::Static);
        // Qt delivers a list's mouse events to its viewport, so a filter on the list itself would
        // not see them.
        models_->viewport()->installEventFilter(this);
    }
    for (int line = 1; line <= kFinishCombos; ++line)
        if (QComboBox* combo = controls_.lines.Combo(line))
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, line] { ComboClick(line); });
}

FurnitureFinishes::~FurnitureFinishes() {
    // `models_` is a plain pointer, so the list must still exist when this object is destroyed.
    if (models_) models_->viewport()->removeEventFilter(this);
}

void FurnitureFinishes::ItemClick(QListWidgetItem* item) {
    if (!item) return;
    const ModelPair pair = ModelsListChoice(ItemTag(item), item->text());
    // Only noted here; the configuration changes in MouseUp, once the button is released.
    lClickedModel_ = pair.model;
    lClickedFrontColour_ = pair.frontColour;
    bModelsListClicked_ = true;
}

void FurnitureFinishes::MouseUp() {
    if (!bModelsListClicked_) return;
    // The model first, with its default finishes; then the front colour on that configuration.
    UpdateGenericFinishes(1, lClickedModel_);
    UpdateGenericFinishes(2, lClickedFrontColour_);
    // Cleared only after both changes, so ListClicked stays true while they run.
    bModelsListClicked_ = false;
}

void FurnitureFinishes::ComboClick(int line) {
    QComboBox* combo = controls_.lines.Combo(line);
    // ShowGenericFinishLine disables the combo while it clears and fills it; without this test
    // each index change there would start another finish change.
    if (!combo || !combo->isEnabled()) return;
    if (const auto index = GenericFinishChoice(line, combo->currentIndex(), combo->currentText()))
        UpdateGenericFinishes(line, *index);
}

bool FurnitureFinishes::eventFilter(QObject* watched, QEvent* event) {
    if (models_ && watched == models_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The press is noted and still goes on to the list. One that hits no item notes
            // nothing, so its release passes through as usual.
            if (mouse->button() == Qt::LeftButton)
                if (QListWidgetItem* item = models_->itemAt(mouse->position().toPoint()))
                    ItemClick(item);
        } else if (event->type() == QEvent::MouseButtonRelease && bModelsListClicked_) {
            // The list ends its own click first: the selection the choice makes is the one
            // that stays.
            watched->removeEventFilter(this);
            // With the filter off, the event sent here reaches the list without coming back to
            // this method; returning true afterwards keeps the same release from being delivered
            // twice.
            QCoreApplication::sendEvent(watched, event);
            watched->installEventFilter(this);
            MouseUp();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dovrelia
