// The estimate page of the desktop program over the recording stand-in of the automation
// library: the whole build of a scene of N entries (every template read from disk at each use,
// each entry's picture exported as a real JPEG file), and the page images that printing asks
// of an estimate of 2 and 20 pages. Both should grow linearly.
#include "desktop/app/main_form.h"
#include "desktop/panels/estimate.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "tests/desktop/support/fake_orvantis.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using dovrelia::Value;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_estimate_page";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
    return app;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
}

// An installation with the six templates as an estimate page uses them, and a logo.
void WriteInstallation(const QString& folder) {
    const QString doc = folder + QStringLiteral("/DOC/FRA/");
    WriteFile(doc + QStringLiteral("header.htm"),
              "<html><body><table border=0 width=100%><tr><td><img src=\"@LOGO\" "
              "width=@WLOGO height=@HLOGO></td><td align=right>Devis du @DATE</td></tr></table>"
              "<table width=100% style=\"border: 1px solid #@CB\">\r\n<END>notes");
    WriteFile(doc + QStringLiteral("rowheader.htm"),
              "<tr bgcolor=#@CF><td><img src=\"@I\" width=80 height=80></td><td><table>");
    WriteFile(doc + QStringLiteral("rowheader_alt.htm"),
              "<tr><td><img src=\"@I\" width=80 height=80></td><td><table>");
    WriteFile(doc + QStringLiteral("row.htm"),
              "<tr><td>@N</td><td><b>@D</b><br>@C@R</td><td align=right>@UP</td>"
              "<td align=right>@Q</td><td align=right>@TP</td></tr>\r\n");
    WriteFile(doc + QStringLiteral("rowfooter.htm"), "</table></td></tr>\r\n");
    WriteFile(doc + QStringLiteral("footer.htm"),
              "</table><p align=right>Total TTC : @T<br>dont TVA : @X<br>Prix valables "
              "jusqu'au @V</p></body></html>");
    QImage logo(130, 100, QImage::Format_RGB32);
    logo.fill(QColor(106, 186, 87));
    logo.save(folder + QStringLiteral("/logo.jpg"));
    WriteFile(folder + QStringLiteral("/DOV.INI"), "[Cabinets]\r\nCoefficient=120\r\n");
}

// A scene of `entries` entries of two occurrences, each with a priced option.
void ScriptScene(dovreliatest::FakeOrvantis& fake, int entries) {
    fake.AnswerWith(QStringLiteral("Scene.HeadingGetParentsNb"),
                    [entries](const std::vector<Value>&) { return Value(int32_t(entries)); });
    fake.AnswerWith(QStringLiteral("Scene.HeadingGetParentId"), [](const std::vector<Value>& a) {
        return Value(int32_t(1000 + std::get<int32_t>(a[3])));
    });
    fake.AnswerWith(QStringLiteral("Scene.HeadingGetParentOccurrencesNb"),
                    [](const std::vector<Value>&) { return Value(int32_t(2)); });
    fake.AnswerWith(QStringLiteral("Scene.ObjectGetChildrenNb"), [](const std::vector<Value>& a) {
        return Value(int32_t(std::get<int32_t>(a[1]) < 100000 ? 1 : 0));
    });
    fake.AnswerWith(QStringLiteral("Scene.ObjectGetChildId"), [](const std::vector<Value>& a) {
        return Value(int32_t(std::get<int32_t>(a[1]) * 1000));
    });
    fake.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [](const std::vector<Value>& a) {
        return Value(std::get<int32_t>(a[2]) == 33 ? QStringLiteral("0") : QStringLiteral("1"));
    });
    fake.AnswerWith(QStringLiteral("Scene.ObjectGetKeywordInfo"), [](const std::vector<Value>& a) {
        const QString& keyword = std::get<QString>(a[2]);
        const int32_t id = std::get<int32_t>(a[1]);
        if (keyword.contains(QLatin1String("UnitPrice"))) return Value(QStringLiteral("249,9"));
        if (keyword.contains(QLatin1String("TotalPrice"))) return Value(QStringLiteral("499,8"));
        if (keyword.contains(QLatin1String("Quantity"))) return Value(QStringLiteral("2"));
        if (keyword.contains(QLatin1String("Number"))) return Value(QString::number(id));
        if (keyword.contains(QLatin1String("Reference")))
            return Value(QStringLiteral("MB%1").arg(id));
        if (keyword.contains(QLatin1String("(2,2)"))) return Value(QStringLiteral("Chene clair"));
        return Value(QStringLiteral("Meuble bas 2 portes <60 cm> & etagere"));
    });
    fake.AnswerWith(QStringLiteral("Scene.SceneGetKeywordInfo"), [entries](
                                                                     const std::vector<Value>&) {
        return Value(
            QString::number(entries * 999.6, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    });
}

// The program's state on a private installation and per-user folder.
struct Program {
    explicit Program(int entries) {
        App();
        install = folder.path() + QStringLiteral("/install");
        WriteInstallation(install);
        fake.CreateObjects(nullptr);
        ScriptScene(fake, entries);
        state.orvantis = &fake;
        state.lSessionId = 7;
        state.installFolder = install;
        state.userFolder = folder.path() + QStringLiteral("/user");
        state.strSessionFolder = QStringLiteral("1234");
        state.sessionImageFolder = state.userFolder + QStringLiteral("/Images/1234");
        QDir().mkpath(state.sessionImageFolder);
        window = std::make_unique<dovrelia::MainForm>(state);
        state.lCoefficient = 120;
    }
    QTemporaryDir folder;
    QString install;
    dovreliatest::FakeOrvantis fake;
    dovrelia::DesktopState state;
    std::unique_ptr<dovrelia::MainForm> window;
};

// range(0): the scene's estimate entries.
void BM_GenerateEstimate(benchmark::State& bench) {
    const int entries = int(bench.range(0));
    Program program(entries);
    for (auto _ : bench) {
        program.window->EstimateBuilder().Generate();
        program.fake.ClearLog();
    }
    bench.SetComplexityN(entries);
    bench.SetItemsProcessed(int64_t(bench.iterations()) * entries);
}
BENCHMARK(BM_GenerateEstimate)
    ->Arg(50)
    ->Arg(500)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The estimate laid out as printing lays it (a 653-pixel work space: 653 x 924 pages at scale 3).
void PrintLayout(dovrelia::HtmlLabel& label) {
    label.SetPrintingMode(true);
    label.SetPageWidth(653);
    label.SetPageHeight(924);
    label.SetPrintScaleFactor(dovrelia::HtmlLabel::GetMaxPrintScaleFactor(653, 407) / 2);
}

// range(0): the estimate's pages; each iteration renders every page image.
void BM_EstimatePageImages(benchmark::State& bench) {
    const int pages = int(bench.range(0));
    // The most entries that still fit the pages, so that every page is full: found by laying
    // out larger and larger estimates, then halving the step.
    auto program = std::make_unique<Program>(1);
    auto pagesOf = [&program](int entries) {
        ScriptScene(program->fake, entries);
        program->window->EstimateBuilder().Generate();
        PrintLayout(*program->window->Estimate());
        return program->window->Estimate()->PageCount();
    };
    int fits = 1;
    int over = 2;
    while (pagesOf(over) <= pages) {
        fits = over;
        over *= 2;
    }
    while (over - fits > 1) {
        const int middle = (fits + over) / 2;
        (pagesOf(middle) <= pages ? fits : over) = middle;
    }
    const int entries = fits;
    pagesOf(entries);
    dovrelia::HtmlLabel& label = *program->window->Estimate();
    const int count = label.PageCount();
    int64_t pixels = 0;
    for (auto _ : bench) {
        for (int p = 1; p <= count; ++p) {
            const QImage image = label.GetPageImage(p);
            pixels += image.width() * int64_t(image.height());
            benchmark::DoNotOptimize(image.constBits());
        }
    }
    bench.counters["pages"] = count;
    bench.counters["entries"] = entries;
    bench.SetComplexityN(count);
    bench.SetItemsProcessed(int64_t(bench.iterations()) * count);
    if (pixels == 0) bench.SkipWithError("no page image was made");
}
BENCHMARK(BM_EstimatePageImages)
    ->Arg(2)
    ->Arg(20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
