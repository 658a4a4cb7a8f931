// The catalogue tree's load through an answerer that stands for the engine: a catalogue of
// 50 sections and 2,000 blocks (and its halves and doubles), so that the load is seen to grow
// with the catalogue's size only. Every call is counted, as the engine would be called.
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/catalog_browser.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"

#include <QApplication>
#include <QListWidget>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using dovrelia::Value;

// Answers the tree's calls for a catalogue of `sections` sections of `blocks` blocks each.
class CatalogueAnswerer : public dovrelia::LateBound {
  public:
    CatalogueAnswerer(QString name, int sections, int blocks, long& calls)
        : name_(std::move(name)), calls_(calls) {
        for (int s = 1; s <= sections; ++s)
            sectionsList_ += QStringLiteral("Section %1|").arg(s);
        for (int b = 1; b <= blocks; ++b)
            blocksList_ += QStringLiteral("Block %1|%2|").arg(b).arg(b % 7 == 0 ? 0 : 1);
        blocks_ = blocks;
    }
    std::optional<Value> Call(const QString& name, std::vector<Value>& args,
                              dovrelia::ValueKind) override {
        ++calls_;
        if (name == QLatin1String("FileLoad")) return true;
        if (name == QLatin1String("CatalogGetSectionsList")) return sectionsList_;
        if (name == QLatin1String("CatalogGetValidBlocksList")) return blocksList_;
        if (name == QLatin1String("TableGetFirstLineRankFromClusterRank"))
            return (std::get<int32_t>(args[2]) - 1) * blocks_ + 1;
        if (name == QLatin1String("DicoGetStringFromKey")) return args[1];
        return std::nullopt;
    }
    QString Name() const override { return name_; }

  private:
    QString name_;
    QString sectionsList_, blocksList_;
    int blocks_ = 0;
    long& calls_;
};

class Answerers : public dovrelia::OrvantisClient {
  public:
    Answerers(int sections, int blocks) : sections_(sections), blocks_(blocks) {}
    std::unique_ptr<dovrelia::LateBound> CreateObject(const QString& progId, QString*) override {
        return std::make_unique<CatalogueAnswerer>(progId, sections_, blocks_, calls);
    }
    long calls = 0;

  private:
    int sections_, blocks_;
};

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_catalog_browser";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

// range(0): the catalogue's blocks, over 50 sections.
void BM_CatalogTreeLoad(benchmark::State& st) {
    App();
    const int sections = 50;
    const int blocks = int(st.range(0)) / sections;
    Answerers engine(sections, blocks);
    engine.CreateObjects(nullptr);
    dovrelia::DesktopState state;
    state.orvantis = &engine;
    state.lSessionId = 1;
    state.installFolder = QStringLiteral("/nonexistent");
    state.strCabinetsCatalog = QStringLiteral("DEMO");
    state.lCatalogImageWidth = state.lCatalogImageHeight = 16;
    QWidget column;
    auto* tree = new QTreeWidget(&column);
    auto* articles = new QListWidget(&column);
    auto* preview = new dovrelia::PictureBox(&column);
    dovrelia::CatalogBrowser browser(state, tree, articles, preview, nullptr, nullptr, nullptr,
                                     nullptr);
    long loads = 0;
    for (auto _ : st) {
        state.strTreeCatalog.clear();
        browser.LoadCatalogTree(QStringLiteral("DEMO2"), QString(), false);
        ++loads;
    }
    // One load, one sections list, and per section its blocks list, first rank and text; per block
    // shown, its text.
    const int shown = blocks - blocks / 7;
    const long perLoad = 2 + sections * (3 + shown);
    if (engine.calls != loads * perLoad || tree->topLevelItemCount() != sections)
        st.SkipWithError("unexpected engine calls or nodes");
    st.SetComplexityN(st.range(0));
    st.counters["nodes"] = double(sections + sections * shown);
}
BENCHMARK(BM_CatalogTreeLoad)->Arg(1000)->Arg(2000)->Arg(4000)->Complexity(benchmark::oN);

} // namespace
