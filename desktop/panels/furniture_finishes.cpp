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

constexpr int kFinishCombos = 5;
// Finish types from this id on are the family's, chosen per cabinet only.
constexpr int32_t kFamilyFinishTypes = 20000;
// A finish type lists at most this many finishes in its combo.
constexpr int32_t kMaxFinishEntries = 201;

// The number a list's head element begins with, as the configuration texts write them; 0 when
// it begins with none.
int32_t HeadNumber(const QString& list) {
    const QString head = list.section(QLatin1Char(','), 0, 0).trimmed();
    qsizetype end = 0;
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
    if (comma < 0)
        list.clear();
    else
        list.remove(0, comma + 1);
}

// The name part of a finish's "code;;name".
QString FinishName(const QString& codeAndName) {
    const qsizetype at = codeAndName.indexOf(QLatin1String(";;"));
    return at < 0 ? codeAndName : codeAndName.mid(at + 2);
}

QString ComboName(int line) {
    return QStringLiteral("ComboAttr3Fin%1").arg(line);
}

QString LabelName(int line) {
    return QStringLiteral("LabAttr3Fin%1").arg(line);
}

} // namespace

bool FillGenericFinishesList(PanelHost& host, QComboBox* combo, QLabel* label,
                             QString& strFinishTypes, QString& strFinishes) {
    auto hide = [&] {
        if (combo) combo->hide();
        if (label) label->hide();
    };
    if (strFinishTypes.isEmpty() || strFinishTypes == QLatin1String(",")) {
        hide();
        return false;
    }
    const int32_t type = HeadNumber(strFinishTypes);
    bool shown = false;
    if (type >= kFamilyFinishTypes || !combo || !label) {
        hide();
    } else {
        DesktopState& state = host.State();
        auto& appli = state.orvantis->Appli();
        const int32_t finish = HeadNumber(strFinishes);
        const QString catalog =
            state.orvantis->Scene().GenericGetCatalogFileName(state.lSessionId, 1) +
            QStringLiteral(".cat");
        label->setText(appli.CatalogGetFinishTypeName(state.lSessionId, catalog, type) +
                       QStringLiteral(" :"));
        // Disabled while it is filled, so that its Click handler ignores the changes.
        combo->setEnabled(false);
        combo->clear();
        for (int32_t i = 0; i < kMaxFinishEntries; ++i) {
            const QString answer =
                appli.CatalogGetFinishCodeAndName(state.lSessionId, catalog, type, i);
            if (answer.isEmpty() || answer.endsWith(QLatin1Char('*')) ||
                answer.endsWith(QLatin1Char(' ')))
                break;
            combo->addItem(FinishName(answer));
        }
        // A finish beyond the entries listed selects none.
        combo->setCurrentIndex(finish >= 0 && finish < combo->count() ? finish : -1);
        combo->setEnabled(true);
        combo->show();
        label->show();
        shown = true;
    }
    DropHead(strFinishTypes);
    DropHead(strFinishes);
    return shown;
}

void UpdateGenericFinishes(PanelHost& host, int32_t lModifiedFinish, int32_t lNewIndex) {
    DesktopState& state = host.State();
    auto& appli = state.orvantis->Appli();
    auto& scene = state.orvantis->Scene();
    if (state.bHideFinishesMessages) appli.ShowMessages(false);

    const std::optional<FinishesConfig> current =
        SplitFinishesConfig(scene.GenericGetFinishesConfig(state.lSessionId, 1));
    const std::optional<FinishesConfig> changed =
        SplitFinishesConfig(scene.GenericModifyFinishesConfig(
            state.lSessionId, 1, current ? current->finishes : QString(), lModifiedFinish,
            lNewIndex, kTrue));
    // A change the engine refused leaves the combos, the ranks and the list as they were.
    if (changed) {
        QString types = changed->types + QLatin1Char(',');
        QString finishes = changed->finishes + QLatin1Char(',');
        state.lModelRank = HeadNumber(finishes);
        FillGenericFinishesList(host, qobject_cast<QComboBox*>(host.Widget(ComboName(1))),
                                qobject_cast<QLabel*>(host.Widget(LabelName(1))), types, finishes);
        state.lFrontColourRank = HeadNumber(finishes);
        for (int line = 2; line <= kFinishCombos; ++line)
            FillGenericFinishesList(host, qobject_cast<QComboBox*>(host.Widget(ComboName(line))),
                                    qobject_cast<QLabel*>(host.Widget(LabelName(line))), types,
                                    finishes);
        ShowModelPicture(host);

        const bool modelChanged = lModifiedFinish == 1 && state.bModelDependentLists;
        if (modelChanged) state.bTreeOutdated = kTrue;
        const QString password =
            DecodeCatalogPassword(state, state.strCabinetsPassword).value_or(QString());
        switch (state.lStep) {
        case 1:
            UpdateModelsList(host);
            break;
        case 2:
            if (state.bElevation) {
                host.GenerateLinearArticles(state.strCabinetsCatalog, password);
                host.WorkSpaceRefresh();
            }
            // The cabinets tree lists the blocks valid for the model: it follows at once.
            if (state.strTreeCatalog == state.strCabinetsCatalog && modelChanged)
                host.Browser().LoadTree(state.strCabinetsCatalog, state.strCabinetsPassword, false);
            break;
        case 3:
            host.GenerateLinearArticles(state.strCabinetsCatalog, password);
            host.WorkSpaceRefresh();
            break;
        default:
            break;
        }
    }
    // The engine's questions are back on, whether or not they were switched off.
    appli.ShowMessages(true);
}

void UpdateModelsList(PanelHost& host) {
    auto* models = qobject_cast<QListWidget*>(host.Widget(QStringLiteral("ModelsList")));
    auto* model = qobject_cast<QComboBox*>(host.Widget(ComboName(1)));
    auto* colour = qobject_cast<QComboBox*>(host.Widget(ComboName(2)));
    // A cabinets catalogue without models lists nothing: there is no pair to look for, and
    // nothing to report.
    if (!models || models->count() == 0) return;
    const QString key = QStringLiteral("%1-%2")
                            .arg(model ? model->currentIndex() : -1)
                            .arg(colour ? colour->currentIndex() : -1);
    QListWidgetItem* item = FindItemByTag(models, key);
    if (!item) {
        CurrentPrompts().Message(QStringLiteral("No Model ListItemFound"),
                                 host.State().applicationTitle, Buttons::Ok, Icon::None);
        return;
    }
    SelectAndGhost(models, item);
}

void ShowModelPicture(PanelHost& host) {
    auto* models = qobject_cast<QListWidget*>(host.Widget(QStringLiteral("ModelsList")));
    auto* model = qobject_cast<QComboBox*>(host.Widget(ComboName(1)));
    auto* colour = qobject_cast<QComboBox*>(host.Widget(ComboName(2)));
    auto* picture = qobject_cast<PictureBox*>(host.Widget(QStringLiteral("PictAttr3")));
    if (!models || !model || !colour || !picture) return;
    const QString key =
        QStringLiteral("%1-%2").arg(model->currentIndex()).arg(colour->currentIndex());
    QListWidgetItem* item = FindItemByTag(models, key);
    const std::vector<QPixmap>& images = host.ModelsImages();
    if (!item || images.empty()) return;
    const int row = models->row(item);
    if (row < 0 || size_t(row) >= images.size()) return;
    picture->SetPicture(images[size_t(row)].toImage());
}

FurnitureFinishes::FurnitureFinishes(PanelHost& window) : window_(window) {
    models_ = qobject_cast<QListWidget*>(window.Widget(QStringLiteral("ModelsList")));
    if (models_) {
        // The pictures stay in the order they were made: the user chooses, never arranges.
        models_->setMovement(QListView::Static);
        models_->viewport()->installEventFilter(this);
    }
    for (int line = 1; line <= kFinishCombos; ++line)
        if (auto* combo = qobject_cast<QComboBox*>(window.Widget(ComboName(line))))
            connect(combo, &QComboBox::currentIndexChanged, this,
                    [this, line] { ComboClick(line); });
}

FurnitureFinishes::~FurnitureFinishes() {
    if (models_) models_->viewport()->removeEventFilter(this);
}

void FurnitureFinishes::ItemClick(QListWidgetItem* item) {
    if (!item) return;
    const QString tag = ItemTag(item);
    lClickedModel_ = tag.section(QLatin1Char('-'), 0, 0).toInt();
    lClickedFrontColour_ = tag.section(QLatin1Char('-'), 1, 1).toInt();
    // Such a model stands for the model after it.
    if (item->text().startsWith(QLatin1Char('='))) {
        ++lClickedModel_;
        lClickedFrontColour_ = 0;
    }
    bModelsListClicked_ = true;
}

void FurnitureFinishes::MouseUp() {
    if (!bModelsListClicked_) return;
    // The model first, with its default finishes; then the front colour on that configuration.
    window_.UpdateGenericFinishes(1, lClickedModel_);
    window_.UpdateGenericFinishes(2, lClickedFrontColour_);
    bModelsListClicked_ = false;
}

void FurnitureFinishes::ComboClick(int line) {
    auto* combo = qobject_cast<QComboBox*>(window_.Widget(ComboName(line)));
    if (!combo || !combo->isEnabled() || combo->currentIndex() < 0) return;
    int32_t index = combo->currentIndex();
    // A model named "=..." stands for the model after it.
    if (line == 1 && combo->currentText().startsWith(QLatin1Char('='))) ++index;
    window_.UpdateGenericFinishes(line, index);
}

bool FurnitureFinishes::eventFilter(QObject* watched, QEvent* event) {
    if (models_ && watched == models_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                if (QListWidgetItem* item = models_->itemAt(mouse->position().toPoint()))
                    ItemClick(item);
        } else if (event->type() == QEvent::MouseButtonRelease && bModelsListClicked_) {
            // The list ends its own click first: the selection the choice makes is the one
            // that stays.
            watched->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            watched->installEventFilter(this);
            MouseUp();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dovrelia
