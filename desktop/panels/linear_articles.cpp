#include "desktop/panels/linear_articles.h"

#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/object_info.h"

#include <QCheckBox>

#include <algorithm>
#include <vector>

namespace dovrelia {

namespace {

// The catalogue tables the runs are found in.
constexpr int32_t kBlocksTable = 2;
constexpr int32_t kArticlesTable = 3;
// The view kind of the perspective and photo views, where the linear articles show.
constexpr int32_t kPersViewKind = 4;

// The runs in the order they are laid; the last two have no box and are always laid.
struct Run {
    const char* prefix;
};
// The first three are the boxes' runs (cornice, pelmet, plinth), in the boxes' order.
constexpr Run kRuns[] = {{"CO"}, {"CL"}, {"PL"}, {"MB"}, {"MP"}};

} // namespace

LinearArticle SplitLinearReference(const QString& firstArticle) {
    const qsizetype first = firstArticle.indexOf(QLatin1Char('_'));
    if (first < 0) return {firstArticle.mid(1), QString()};
    const qsizetype second = firstArticle.indexOf(QLatin1Char('_'), first + 1);
    const qsizetype end = second >= 0 ? second : first;
    // The finish list follows the very "_" that ends the reference, so that a reference holding
    // a "_" of its own does not leak into the finishes.
    return {firstArticle.mid(1, std::max<qsizetype>(0, end - 1)), firstArticle.mid(end + 1)};
}

QString LinearRunCode(const QString& prefix, int32_t model, int32_t frontColour) {
    return prefix + QString::number(model) + QLatin1Char('-') + QString::number(frontColour);
}

namespace {

// A run to lay (place 1) or to take away (place 0).
struct RunPlacing {
    LinearArticle article;
    int32_t place;
};

// Whether a linear piece stands that none of the runs laid lays: a run this model and front
// colour have no block for, or another catalogue's, left from an earlier laying.
bool PiecesOfOtherRuns(DesktopState& state, const std::vector<RunPlacing>& runs) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const int32_t count = scene.SceneGetObjectsNb(sid);
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = scene.SceneGetObjectId(sid, rank);
        if (scene.ObjectGetInfo(sid, id, kInfoType).trimmed().toInt() != kTypeLinear) continue;
        const QString reference = scene.ObjectGetInfo(sid, id, kInfoReference).trimmed();
        if (std::none_of(runs.begin(), runs.end(), [&](const RunPlacing& run) {
                return run.place == 1 && run.article.reference == reference;
            }))
            return true;
    }
    return false;
}

} // namespace

void LayLinearArticles(DesktopState& state, const QString& catalog, const QString& password,
                       const LinearBoxes& boxes) {
    if (!state.orvantis) return;
    auto& catalogue = state.orvantis->Catalog();
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    // A name that could lead out of the catalogues folder opens nothing, as a failed load does:
    // the scene is left as it is.
    if (!IsPlainCatalogName(catalog) ||
        !catalogue.FileLoad(sid, CatalogFileName(catalog), password))
        return;

    std::vector<RunPlacing> runs;
    for (size_t rank = 0; rank < std::size(kRuns); ++rank) {
        const Run& run = kRuns[rank];
        // Lines count from 1: the search starts on the first block.
        const int32_t block = catalogue.TableGetLineRankFromCode(
            sid, kBlocksTable, 0, 1,
            LinearRunCode(QString::fromLatin1(run.prefix), state.lModelRank,
                          state.lFrontColourRank),
            false);
        if (block <= 0) continue;
        const QString first = catalogue.TableGetLineInfo(sid, kArticlesTable, block, 1, 1);
        if (first.isEmpty()) continue;
        const LinearArticle article = SplitLinearReference(first);
        // An empty reference would ask the engine to remove every run, not to lay this one.
        if (article.reference.isEmpty()) continue;
        // The runs after the boxes' are always laid.
        runs.push_back({article, rank < boxes.size() && !boxes[rank] ? 0 : 1});
    }
    // Each run laid again over its standing pieces: the engine keeps those that lie as they
    // would be laid, with their ids, so that visiting a step changes nothing of a kitchen left
    // as it was.
    auto layEach = [&] {
        for (const RunPlacing& run : runs)
            scene.EditPlaceLinearObject(sid, catalog, run.article.reference, run.article.finishes,
                                        run.place);
    };
    layEach();
    // The engine keeps no list of what it laid: pieces no run lays any more go with every
    // automatic run but the worktops', and the runs are laid anew.
    if (PiecesOfOtherRuns(state, runs)) {
        scene.EditPlaceLinearObject(sid, catalog, QString(), QString(), 0);
        layEach();
    }
}

bool LinearArticlesShown(const DesktopState& state) {
    return state.lViewKind == kPersViewKind;
}

void RelayLinearArticles(DesktopState& state, const LinearBoxes& boxes) {
    // A stored password that does not decode opens nothing, as a failed load.
    if (const auto password = DecodeCatalogPassword(state, state.strCabinetsPassword))
        LayLinearArticles(state, state.strCabinetsCatalog, *password, boxes);
}

LinearArticles::LinearArticles(DesignSession& session, const Boxes3& boxes)
    : session_(session), boxes_(boxes) {
    for (QCheckBox* box : boxes_)
        if (box) connect(box, &QCheckBox::toggled, this, [this] { BoxClick(); });
}

LinearArticles::~LinearArticles() = default;

LinearBoxes LinearArticles::Boxes() const {
    LinearBoxes boxes{};
    for (size_t rank = 0; rank < boxes.size(); ++rank) {
        const QCheckBox* box = boxes_[rank];
        boxes[rank] = box && box->isChecked();
    }
    return boxes;
}

void LinearArticles::Generate(const QString& catalog, const QString& password) {
    LayLinearArticles(session_.State(), catalog, password, Boxes());
}

void LinearArticles::BoxClick() {
    DesktopState& state = session_.State();
    if (!LinearArticlesShown(state)) return;
    Hourglass hourglass;
    RelayLinearArticles(state, Boxes());
    emit workSpaceOutdated();
}

} // namespace dovrelia
