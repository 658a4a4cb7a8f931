#include "desktop/panels/object_finishes.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/attribute_panels.h"
#include "desktop/panels/finish_lines.h"
#include "desktop/shell/desktop_state.h"

#include <QComboBox>
#include <QLabel>

namespace dovrelia {

namespace {

constexpr int32_t kInfoCatalogFileName = 0;
// The entry a combo's fill selected: a choice the engine refuses goes back to it.
constexpr const char* kFilledIndex = "filledFinishIndex";

void Hide(QComboBox* combo, QLabel* label) {
    if (combo) combo->hide();
    if (label) label->hide();
}

} // namespace

void SplitFinishesConfiguration(const QString& configuration, QString& types, QString& finishes) {
    types.clear();
    finishes.clear();
    if (configuration.isEmpty()) return;
    const qsizetype at = configuration.indexOf(QLatin1String(";;"));
    types = (at < 0 ? configuration : configuration.left(at)) + QLatin1Char(',');
    finishes = (at < 0 ? QString() : configuration.mid(at + 2)) + QLatin1Char(',');
}

QString TakeListHead(QString& list) {
    const qsizetype comma = list.indexOf(QLatin1Char(','));
    const QString head = comma < 0 ? list : list.left(comma);
    list = comma < 0 ? QString() : list.mid(comma + 1);
    return head;
}

bool EndsFinishList(const QString& codeAndName) {
    return codeAndName.isEmpty() || codeAndName.endsWith(QLatin1Char('*')) ||
           codeAndName.endsWith(QLatin1Char(' '));
}

QString FinishNamePart(const QString& codeAndName) {
    const qsizetype at = codeAndName.indexOf(QLatin1String(";;"));
    return at < 0 ? codeAndName : codeAndName.mid(at + 2);
}

ObjectFinishLine ReadObjectFinishLine(DesktopState& state, int32_t lSelectedObject,
                                      QString& strFinishTypes, QString& strFinishes,
                                      bool listable) {
    ObjectFinishLine line;
    if (strFinishTypes.isEmpty() || strFinishTypes == QLatin1String(",")) return line;
    bool typeOk = false;
    const int32_t type = TakeListHead(strFinishTypes).trimmed().toInt(&typeOk);
    bool finishOk = false;
    const int32_t finish = TakeListHead(strFinishes).trimmed().toInt(&finishOk);
    // A line whose type is not a number has nothing to list.
    if (!typeOk || !listable) return line;
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    // The type's name in the selected object's own catalogue, where its finishes come from.
    const QString catalog =
        scene.ObjectGetInfo(sid, lSelectedObject, kInfoCatalogFileName) + QStringLiteral(".cat");
    line.label =
        state.orvantis->Appli().CatalogGetFinishTypeName(sid, catalog, type) + QStringLiteral(" :");
    for (int i = 0; i < kMaxFinishEntries; ++i) {
        const QString answer = scene.ObjectGetFinishCodeAndName(sid, lSelectedObject, type, i);
        if (EndsFinishList(answer)) break;
        line.entries << FinishNamePart(answer);
    }
    // A finish beyond the entries selects none.
    line.index = finishOk && finish >= 0 && finish < line.entries.size() ? int(finish) : -1;
    line.shown = true;
    return line;
}

ObjectFinishChange ChangeObjectFinish(DesktopState& state, int32_t lModifiedFinish,
                                      int32_t lNewIndex) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    ObjectFinishChange change;
    const int32_t id = scene.SelectionGetObjectId(sid, 1);
    if (id < 0) return change;
    change.object = id;
    change.configuration =
        scene.ObjectModifyFinishesConfig(sid, id, lModifiedFinish, lNewIndex, kTrue);
    return change;
}

std::optional<int32_t> ObjectFinishChoice(int n, int currentIndex, const QString& currentText) {
    // The fifth combo only shows its line.
    if (n < 1 || n > 4 || currentIndex < 0) return std::nullopt;
    // An entry beginning with "=" stands for the model that follows it.
    if (n == 1 && currentText.startsWith(QLatin1Char('='))) return currentIndex + 1;
    return currentIndex;
}

bool FillObjectFinishesList(DesktopState& state, QComboBox* combo, QLabel* label,
                            int32_t lSelectedObject, QString& strFinishTypes,
                            QString& strFinishes) {
    const ObjectFinishLine line = ReadObjectFinishLine(
        state, lSelectedObject, strFinishTypes, strFinishes, combo != nullptr && label != nullptr);
    if (!line.shown) {
        Hide(combo, label);
        return false;
    }
    label->setText(line.label);
    // Disabled while it is filled, so that its Click handler ignores the changes; a combo the
    // user has just chosen in keeps the focus.
    const bool focused = combo->hasFocus();
    combo->setEnabled(false);
    combo->clear();
    combo->addItems(line.entries);
    combo->setCurrentIndex(line.index);
    combo->setProperty(kFilledIndex, line.index);
    combo->setEnabled(true);
    combo->show();
    label->show();
    if (focused) combo->setFocus();
    return true;
}

void UpdateObjectFinishes(DesktopState& state, AttributePanels& panels, const FinishLines& lines,
                          int32_t lModifiedFinish, int32_t lNewIndex) {
    const ObjectFinishChange change = ChangeObjectFinish(state, lModifiedFinish, lNewIndex);
    if (change.object < 0) return;
    if (change.configuration.isEmpty()) {
        // The engine changed nothing: the combo goes back to the object's finish.
        if (QComboBox* combo = lines.Combo(lModifiedFinish)) {
            const QVariant filled = combo->property(kFilledIndex);
            combo->setEnabled(false);
            combo->setCurrentIndex(filled.isValid() ? filled.toInt() : -1);
            combo->setEnabled(true);
        }
        return;
    }
    QString types, finishes;
    SplitFinishesConfiguration(change.configuration, types, finishes);
    // A new model can bring other finish types: all five are filled again. The row flags
    // wait for the next refresh.
    for (int n = 1; n <= 5; ++n)
        FillObjectFinishesList(state, lines.Combo(n), lines.Label(n), change.object, types,
                               finishes);
    panels.ObjectFinishesChanged(change.object);
}

void ComboAttr2FinClick(DesktopState& state, AttributePanels& panels, const FinishLines& lines,
                        int n) {
    if (n < 1 || n > 4) return;
    QComboBox* combo = lines.Combo(n);
    if (combo == nullptr || !combo->isEnabled()) return;
    if (const auto index = ObjectFinishChoice(n, combo->currentIndex(), combo->currentText()))
        UpdateObjectFinishes(state, panels, lines, n, *index);
}

} // namespace dovrelia
