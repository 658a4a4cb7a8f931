#include "desktop/panels/models_list.h"
#include "desktop/shell/regular_file.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/list_items.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/settings_file.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QListWidget>

#include <algorithm>

namespace dovrelia {

namespace {

constexpr int32_t kLanguageInfo = 17;      // CATINFO_LANGUAGE
constexpr int32_t kModelsTable = 8;        // CATTABLE_MODELS
constexpr int32_t kModelFinishesTable = 9; // CATTABLE_MODELFINISHES
constexpr int32_t kModelNameColumn = 3;
constexpr int32_t kFinishNameColumn = 4;

// Models that stand for nothing to choose: unnamed, hidden ("@") or unfinished ("*", blank).
bool SkippedModel(const QString& name) {
    return name.isEmpty() || name.startsWith(QLatin1Char('@')) || name.endsWith(QLatin1Char('*')) ||
           name.endsWith(QLatin1Char(' '));
}

} // namespace

QString FrontColourTypeName(const QString& language) {
    static const std::pair<const char*, const char*> names[] = {
        {"FRA", "Coloris façade"}, {"ENG", "Front Colour"},    {"ESP", "Colorido puerta"},
        {"DEU", "Farbe Front"},    {"ITA", "Colore frontale"}, {"HUN", "Front szín"},
    };
    for (const auto& [code, name] : names)
        if (language == QLatin1String(code)) return QString::fromUtf8(name);
    return {};
}

std::optional<FinishesConfig> SplitFinishesConfig(const QString& config) {
    const qsizetype at = config.indexOf(QLatin1String(";;"));
    if (at < 0) return std::nullopt;
    return FinishesConfig{config.left(at), config.mid(at + 2)};
}

void LoadModelsList(DesktopState& state, QListWidget* models, std::vector<QPixmap>& images,
                    const QString& catalog, const QString& password) {
    images.clear();
    if (models) models->clear();
    const SettingsFile settings = SettingsFile::Of(state);
    const int32_t width =
        settings.TakenIfNumeric("Cabinets", "ModelsImageWidth", QStringLiteral("100"), 31, 0);
    const int32_t height =
        settings.TakenIfNumeric("Cabinets", "ModelsImageHeight", QStringLiteral("87"), 31, 0);
    settings.ClearError();
    const QSize size(std::max(0, width), std::max(0, height));
    if (models) models->setIconSize(size);
    if (!models || !state.orvantis || !IsPlainCatalogName(catalog)) return;

    auto& appli = state.orvantis->Appli();
    auto& cat = state.orvantis->Catalog();
    const int32_t id = state.lSessionId;
    const QString file = CatalogFileName(catalog);
    if (!cat.FileLoad(id, file, password)) return;

    // Without the session's image folder no picture can be drawn: the items come without.
    const QString picture =
        state.sessionImageFolder.isEmpty()
            ? QString()
            : QDir(state.sessionImageFolder).filePath(QStringLiteral("model.jpg"));
    // The catalogue's language names the front-colour type; the models of a language that
    // names none fall back on the centre colour alone.
    const QString frontColour = FrontColourTypeName(cat.GetInfo(id, kLanguageInfo));
    const int32_t modelCount = cat.TableGetLinesNb(id, kModelsTable, 0);
    for (int32_t m = 1; m <= modelCount; ++m) {
        const QString name = cat.TableGetLineInfo(id, kModelsTable, 0, m, kModelNameColumn);
        if (SkippedModel(name)) continue;
        std::optional<FinishesConfig> config =
            SplitFinishesConfig(appli.CatalogModifyFinishesConfig(id, file, QStringLiteral("-1"),
                                                                  QStringLiteral("-1"), 1, m - 1));
        if (!config) continue;
        int32_t cluster =
            frontColour.isEmpty() ? 0 : cat.GetClusterRankFromModelFinishType(id, m, frontColour);
        if (cluster == 0)
            cluster =
                cat.GetClusterRankFromModelFinishType(id, m, QStringLiteral("Coloris centre"));
        // Cluster 0 would count the whole finishes table: a model without a front-colour type
        // has no pictures.
        if (cluster <= 0) continue;
        const int32_t colourCount = cat.TableGetLinesNb(id, kModelFinishesTable, cluster);
        for (int32_t f = 1; f <= colourCount; ++f) {
            const QString colour =
                cat.TableGetLineInfo(id, kModelFinishesTable, cluster, f, kFinishNameColumn);
            // Each colour starts from the configuration of the one before; a colour the
            // engine refuses gets no picture.
            std::optional<FinishesConfig> next =
                SplitFinishesConfig(appli.CatalogModifyFinishesConfig(id, file, config->types,
                                                                      config->finishes, 2, f - 1));
            if (!next) continue;
            config = next;
            QPixmap pixmap;
            if (!picture.isEmpty()) {
                cat.FileExportModelImage(id, config->types, config->finishes, picture, width,
                                         height, 75, 2);
                // Whatever the export answered, the file holds the picture to show. Read
                // afresh each time: the file keeps its name while its picture changes.
                pixmap = ReadPixmapFile(picture);
                if (!pixmap.isNull() && !size.isEmpty() && pixmap.size() != size)
                    pixmap = pixmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            }
            images.push_back(pixmap);
            const QString text = name.startsWith(QLatin1Char('='))
                                     ? name
                                     : name + QStringLiteral(" (") + colour + QLatin1Char(')');
            auto* item = new QListWidgetItem(pixmap.isNull() ? QIcon() : QIcon(pixmap), text);
            SetItemTag(item, QStringLiteral("%1-%2").arg(m - 1).arg(f - 1));
            models->addItem(item);
        }
    }
}

} // namespace dovrelia
