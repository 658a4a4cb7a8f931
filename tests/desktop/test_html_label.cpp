// The HTML label: each picture of a page asked once, by its source as written and only of the
// label's owner; the page laid out on sheets and rendered sheet by sheet.
#include "desktop/shell/html_label.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using dovrelia::HtmlLabel;

namespace {

// The darkest pixel of a rectangle of the image, as a grey level.
int Darkest(const QImage& image, QRect area = QRect()) {
    if (area.isNull()) area = image.rect();
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

struct Requests {
    QStringList sources;
    QImage answer;
    void Connect(HtmlLabel& label) {
        QObject::connect(&label, &HtmlLabel::LoadImage, [this](const QString& s, QImage* image) {
            sources << s;
            *image = answer;
        });
    }
};

QString Paragraphs(int count) {
    QString html;
    for (int i = 0; i < count; ++i)
        html += QStringLiteral("<p>Ligne %1 du devis, avec assez de texte pour la lire.</p>").arg(i);
    return html;
}

TEST(HtmlLabelPictures, EachSourceAskedOnceAsWritten) {
    HtmlLabel label;
    label.resize(400, 300);
    Requests requests;
    requests.answer = QImage(20, 10, QImage::Format_RGB32);
    requests.answer.fill(Qt::red);
    requests.Connect(label);
    label.SetDocumentHTML(QStringLiteral(
        "<img src=\"Images\\1234\\12.JPG\"><img src=\"a b%41.jpg\"><p>x</p>"
        "<img src=\"Images\\1234\\12.JPG\" width=40>"));
    label.show();
    label.SetPrintingMode(true);
    label.SetPageWidth(200);
    label.SetPageHeight(300);
    const QImage page = label.GetPageImage(1);
    label.hide();
    requests.sources.sort();
    EXPECT_EQ(requests.sources, (QStringList{QStringLiteral("Images\\1234\\12.JPG"),
                                             QStringLiteral("a b%41.jpg")}));
    // The picture the handler gave is the one drawn.
    ASSERT_FALSE(page.isNull());
    bool red = false;
    for (int y = 0; y < 40 && !red; ++y)
        for (int x = 0; x < 100 && !red; ++x) red = page.pixel(x, y) == QColor(Qt::red).rgb();
    EXPECT_TRUE(red);
}

// A new page asks again: an entry image of the same name is written anew at each build.
TEST(HtmlLabelPictures, ANewPageAsksAgain) {
    HtmlLabel label;
    Requests requests;
    requests.Connect(label);
    const QString html = QStringLiteral("<img src=\"logo.jpg\">");
    label.SetDocumentHTML(html);
    label.document()->size(); // lays the page out
    label.SetDocumentHTML(html);
    label.document()->size();
    EXPECT_EQ(requests.sources, (QStringList{QStringLiteral("logo.jpg"), QStringLiteral("logo.jpg")}));
    EXPECT_EQ(label.DocumentHTML(), html);
    // Only the page shown is kept: a build does not leave the previous one behind.
    EXPECT_EQ(label.findChildren<QTextDocument*>().size(), 1);
}

// Without a handler nothing is loaded, not even a file the working folder holds.
TEST(HtmlLabelPictures, NoHandlerNoFile) {
    const QString name = QStringLiteral("html-label-picture.png");
    QImage file(30, 30, QImage::Format_RGB32);
    file.fill(Qt::black);
    ASSERT_TRUE(file.save(QDir::current().filePath(name)));
    HtmlLabel label;
    label.SetDocumentHTML(QStringLiteral("<img src=\"%1\">").arg(name));
    label.SetPrintingMode(true);
    label.SetPageWidth(100);
    label.SetPageHeight(100);
    const QImage page = label.GetPageImage(1);
    QFile::remove(QDir::current().filePath(name));
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(Darkest(page), 100) << "the file was read";
}

TEST(HtmlLabelPages, MaxPrintScaleFactor) {
    const std::tuple<int, int, int> cases[] = {
        {653, 407, 7}, {4000, 3000, 1}, {0, 407, 0}, {407, 0, 0},   {-5, 10, 0},
        {1, 1, 8},     {512, 512, 8},   {513, 512, 7}, {5000, 5000, 0}, {4096, 4096, 1},
    };
    for (const auto& [w, h, f] : cases)
        EXPECT_EQ(HtmlLabel::GetMaxPrintScaleFactor(w, h), f) << w << " x " << h;
}

TEST(HtmlLabelPages, PagesOnlyInPrintingModeWithASize) {
    HtmlLabel label;
    label.SetDocumentHTML(Paragraphs(5));
    EXPECT_EQ(label.PageCount(), 0);
    label.SetPrintingMode(true);
    EXPECT_EQ(label.PageCount(), 0) << "no page size yet";
    label.SetPageWidth(653);
    label.SetPageHeight(924);
    EXPECT_EQ(label.PageCount(), 1);
    EXPECT_TRUE(label.GetPageImage(0).isNull());
    EXPECT_TRUE(label.GetPageImage(2).isNull());
    label.SetPrintingMode(false);
    EXPECT_EQ(label.PageCount(), 0);
    EXPECT_TRUE(label.GetPageImage(1).isNull());
    label.SetPrintScaleFactor(0);
    EXPECT_EQ(label.PrintScaleFactor(), 1);
}

TEST(HtmlLabelPages, ThreePagesRenderedAtTheScale) {
    HtmlLabel label;
    label.SetDocumentHTML(QStringLiteral(
        "<p style=\"page-break-after:always\">Un</p><p style=\"page-break-after:always\">Deux</p>"
        "<p>Trois</p>"));
    label.SetPrintingMode(true);
    label.SetPageWidth(653);
    label.SetPageHeight(924);
    label.SetPrintScaleFactor(3);
    ASSERT_EQ(label.PageCount(), 3);
    for (int p = 1; p <= 3; ++p) {
        const QImage page = label.GetPageImage(p);
        ASSERT_EQ(page.size(), QSize(1959, 2772)) << p;
        EXPECT_EQ(qGray(page.pixel(1958, 2771)), 255) << "white sheet";
        EXPECT_LT(Darkest(page, QRect(0, 0, 600, 200)), 100) << "the page's word, page " << p;
    }
    EXPECT_TRUE(label.GetPageImage(4).isNull());
}

// A long page flows over as many sheets as it needs; narrower and shorter sheets need more.
TEST(HtmlLabelPages, LongPageFlowsOverSheets) {
    HtmlLabel label;
    label.SetDocumentHTML(Paragraphs(200));
    label.SetPrintingMode(true);
    label.SetPageWidth(653);
    label.SetPageHeight(924);
    const int pages = label.PageCount();
    EXPECT_GE(pages, 3);
    for (int p = 1; p <= pages; ++p)
        EXPECT_LT(Darkest(label.GetPageImage(p)), 100) << "page " << p << " of " << pages;
    label.SetPageHeight(462);
    EXPECT_GT(label.PageCount(), pages);
}

// A table of rows as the estimate prints them (a picture, then figures set in the row's middle):
// each row lands whole on one sheet, never half at a sheet's foot and half on the next one.
TEST(HtmlLabelPages, TableRowsAreNeverCutBetweenSheets) {
    constexpr int kRows = 23;
    auto rowColour = [](int r) { return QColor::fromHsv((r * 15) % 360, 160, 220); };
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=0 cellpadding=4 border=1>");
    for (int r = 0; r < kRows; ++r)
        html += QStringLiteral("<tr bgcolor=\"%1\"><td><img src=\"unit.png\" width=80 height=%2></td>"
                               "<td valign=\"middle\">MB2P0%3</td><td width=120></td>"
                               "<td valign=\"middle\" align=\"right\">295,50</td></tr>")
                    .arg(rowColour(r).name())
                    .arg(60 + (r * 37) % 50)
                    .arg(r);
    html += QStringLiteral("</table><p>Total TTC</p>");
    for (const int sheetHeight : {300, 377, 462, 924}) {
        HtmlLabel label;
        Requests requests;
        requests.answer = QImage(80, 60, QImage::Format_RGB32);
        requests.answer.fill(Qt::darkGray);
        requests.Connect(label);
        label.SetDocumentHTML(html);
        label.SetPrintingMode(true);
        label.SetPageWidth(653);
        label.SetPageHeight(sheetHeight);
        const int pages = label.PageCount();
        ASSERT_GE(pages, 1);
        // The sheets each row's colour shows on, read down an empty column of the table.
        std::vector<std::vector<int>> sheetsOf(kRows);
        for (int p = 1; p <= pages; ++p) {
            const QImage page = label.GetPageImage(p);
            ASSERT_EQ(page.height(), sheetHeight);
            std::vector<bool> seen(kRows, false);
            for (int y = 0; y < page.height(); ++y) {
                const QRgb pixel = page.pixel(460, y);
                for (int r = 0; r < kRows; ++r)
                    if (pixel == rowColour(r).rgb() && !seen[size_t(r)]) {
                        seen[size_t(r)] = true;
                        sheetsOf[size_t(r)].push_back(p);
                    }
            }
        }
        for (int r = 0; r < kRows; ++r)
            EXPECT_EQ(sheetsOf[size_t(r)].size(), 1u)
                << "row " << r << " on sheets of " << sheetHeight << " px";
        EXPECT_LT(Darkest(label.GetPageImage(pages)), 100) << "the last sheet holds the total";
    }
}

// The estimate as its templates print it: a header table, then one bordered table whose rows each
// hold an article's picture beside a table of its figures, the borders collapsed. Laid on A4
// sheets, the rows fill each sheet down to its foot (never one row a sheet, the rest blank), each
// row whole on one sheet, and the first sheet holds the header with the first rows.
TEST(HtmlLabelPages, EstimateRowsFillTheirSheets) {
    constexpr int kRows = 23;
    auto rowColour = [](int r) { return QColor::fromHsv((r * 15) % 360, 120, 230); };
    QString html = QStringLiteral(
        "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\"><tr>"
        "<td width=\"140\"><img src=\"logo.png\" width=60 height=60></td>"
        "<td align=\"right\"><font size=\"6\"><b>Devis</b></font></td></tr></table><p></p>"
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-style: solid; border-collapse: collapse\">"
        "<tr bgcolor=\"#60B060\"><td width=\"88\">Article</td><td><table width=\"100%\" "
        "border=\"0\" cellspacing=\"0\" cellpadding=\"2\"><tr><td>R\u00e9f\u00e9rence</td>"
        "<td align=\"right\">Total TTC</td></tr></table></td></tr>");
    for (int r = 0; r < kRows; ++r)
        html += QStringLiteral(
                    "<tr bgcolor=\"%1\"><td width=\"88\" align=\"center\" valign=\"middle\">"
                    "<img src=\"unit.png\" width=80 height=80></td><td valign=\"middle\">"
                    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">"
                    "<tr><td width=\"17%\" valign=\"top\">MB2P0%2</td><td valign=\"top\">"
                    "<b>Meuble bas 2 portes</b></td><td align=\"right\"><b>384,00</b></td></tr>"
                    "</table></td></tr>")
                    .arg(rowColour(r).name())
                    .arg(r);
    html += QStringLiteral("</table><p><b>Total TTC</b></p>");
    for (const int width : {653, 1000}) {
        const int sheetHeight = qRound(width * 297.0 / 210.0);
        HtmlLabel label;
        Requests requests;
        requests.answer = QImage(80, 80, QImage::Format_RGB32);
        requests.answer.fill(Qt::darkGray);
        requests.Connect(label);
        label.SetDocumentHTML(html);
        label.SetPrintingMode(true);
        label.SetPageWidth(width);
        label.SetPageHeight(sheetHeight);
        const int pages = label.PageCount();
        ASSERT_GE(pages, 1);
        // The rows each sheet shows, read down the figures' column by the rows' colours, and
        // where the sheet's last drawn line lies.
        std::vector<std::vector<int>> sheetsOf(kRows);
        for (int p = 1; p <= pages; ++p) {
            const QImage page = label.GetPageImage(p);
            ASSERT_EQ(page.height(), sheetHeight);
            std::vector<bool> seen(kRows, false);
            int rowsHere = 0;
            int lastDrawn = -1;
            for (int y = 0; y < page.height(); ++y) {
                const QRgb pixel = page.pixel(width / 2, y);
                if (pixel != qRgb(255, 255, 255)) lastDrawn = y;
                for (int r = 0; r < kRows; ++r)
                    if (pixel == rowColour(r).rgb() && !seen[size_t(r)]) {
                        seen[size_t(r)] = true;
                        sheetsOf[size_t(r)].push_back(p);
                        ++rowsHere;
                    }
            }
            if (p < pages) {
                EXPECT_GE(rowsHere, 5) << "sheet " << p << " of " << pages << " at " << width
                                        << " px wide";
                // Filled down to within a row (about 90 px at 80 px pictures) of its foot.
                EXPECT_GT(lastDrawn, sheetHeight - 120) << "sheet " << p << " at " << width;
            }
        }
        for (int r = 0; r < kRows; ++r)
            EXPECT_EQ(sheetsOf[size_t(r)].size(), 1u) << "row " << r << " at " << width << " px";
        EXPECT_EQ(sheetsOf[0].size() == 1 ? sheetsOf[0][0] : 0, 1)
            << "the first sheet holds the header and the first rows";
    }
}

} // namespace

namespace {

// An estimate of `entries` articles laid out as the demo's templates lay it out: the bordered
// table of entries, each a picture beside a table of its figures, then the totals' table and the
// closing paragraph: the conditions (in blue) and, after a line break, the date the prices hold
// until (in red). Each entry's row has its own colour, the totals theirs.
QString EstimateWithClose(int entries, QColor (*rowColour)(int)) {
    QString html = QStringLiteral(
        "<html><body><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\"><tr>"
        "<td width=\"140\"><img src=\"logo.png\" width=60 height=60></td>"
        "<td align=\"right\"><font size=\"6\"><b>Devis</b></font></td></tr></table><p></p>"
        "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
        "style=\"border-style: solid; border-collapse: collapse\">"
        "<tr bgcolor=\"#60B060\"><td width=\"88\">Article</td><td>Total TTC</td></tr>");
    for (int r = 0; r < entries; ++r)
        html += QStringLiteral(
                    "<tr bgcolor=\"%1\"><td width=\"88\" align=\"center\" valign=\"middle\">"
                    "<img src=\"unit.png\" width=80 height=80></td><td valign=\"middle\">"
                    "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">"
                    "<tr><td width=\"17%\" valign=\"top\">MB2P0%2</td><td valign=\"top\">"
                    "<b>Meuble bas 2 portes</b></td><td align=\"right\"><b>384,00</b></td></tr>"
                    "</table></td></tr>")
                    .arg(rowColour(r).name())
                    .arg(r);
    html += QStringLiteral(
        "</table><table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"4\" "
        "bgcolor=\"#F0D060\">"
        "<tr><td width=\"70%\" align=\"right\">Remise</td><td align=\"right\">0,00</td></tr>"
        "<tr><td align=\"right\"><font size=\"4\"><b>Total TTC</b></font></td>"
        "<td align=\"right\"><font size=\"4\"><b>4 224,00</b></font></td></tr>"
        "<tr><td align=\"right\">dont TVA</td><td align=\"right\">704,00</td></tr></table>"
        "<p><font color=\"#0000E0\">Livraison et pose non comprises ; les dimensions sont "
        "\u00e0 confirmer par un relev\u00e9 sur place, les finitions par le client.</font><br>"
        "<font color=\"#E00000\">Prix valables jusqu'au 31/12/2026</font></p></body></html>");
    return html;
}

// What a sheet shows of such an estimate, read from its pixels.
struct SheetShows {
    std::vector<int> rows; // the entries whose colour it shows
    bool totals = false;
    bool conditions = false; // blue text
    bool validity = false;   // red text
    bool anything = false;
};

SheetShows ReadSheet(const QImage& sheet, int entries, QColor (*rowColour)(int)) {
    SheetShows shows;
    const QImage image = sheet.convertToFormat(QImage::Format_RGB32);
    std::vector<bool> seen(size_t(entries), false);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (p == qRgb(255, 255, 255)) continue;
            shows.anything = true;
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (p == qRgb(0xF0, 0xD0, 0x60)) shows.totals = true;
            // The cores of the texts' strokes, which no row's shade comes near.
            if (b >= 180 && r <= 50 && g <= 50) shows.conditions = true;
            if (r >= 180 && g <= 50 && b <= 50) shows.validity = true;
        }
        // The entries' colours, read down a column of their figures.
        const QRgb p = line[image.width() / 2];
        for (int e = 0; e < entries; ++e)
            if (p == rowColour(e).rgb() && !seen[size_t(e)]) {
                seen[size_t(e)] = true;
                shows.rows.push_back(e);
            }
    }
    return shows;
}

} // namespace

// Estimates of several lengths on sheets of every height around their close, so that the break
// falls at each place near the end: between entries, after the last one, inside the totals,
// between the totals and the conditions and between the conditions and the date the prices hold
// until. Whatever the break, the last sheet holds the date with the conditions, the whole totals
// and the last entry; no sheet holds the close alone, and every entry lies whole on one sheet.
TEST(HtmlLabelPages, TheEstimatesCloseStaysWithItsTotalsAndLastEntry) {
    auto rowColour = [](int r) { return QColor::fromHsv((r * 29) % 360, 110, 235); };
    struct Length {
        int entries;
        int width;
        int fromHeight, toHeight;
    };
    // Sheets from a little over the close and the last entry to a little over the whole page.
    const Length lengths[] = {
        {1, 653, 250, 420}, {3, 653, 260, 560}, {8, 653, 520, 1060}, {14, 700, 924, 1600}};
    int sheetsChecked = 0;
    for (const Length& l : lengths) {
        HtmlLabel label;
        Requests requests;
        requests.answer = QImage(80, 80, QImage::Format_RGB32);
        requests.answer.fill(Qt::darkGray);
        requests.Connect(label);
        label.SetDocumentHTML(EstimateWithClose(l.entries, rowColour));
        label.SetPrintingMode(true);
        label.SetPageWidth(l.width);
        for (int height = l.fromHeight; height <= l.toHeight; height += 3) {
            SCOPED_TRACE(QStringLiteral("%1 entries on sheets of %2 x %3")
                             .arg(l.entries)
                             .arg(l.width)
                             .arg(height)
                             .toStdString());
            label.SetPageHeight(height);
            const int pages = label.PageCount();
            ASSERT_GE(pages, 1);
            std::vector<int> sheetsOf(size_t(l.entries), 0);
            for (int p = 1; p <= pages; ++p) {
                const SheetShows shows = ReadSheet(label.GetPageImage(p), l.entries, rowColour);
                ++sheetsChecked;
                EXPECT_TRUE(shows.anything) << "sheet " << p << " of " << pages << " is blank";
                for (const int e : shows.rows)
                    ++sheetsOf[size_t(e)];
                if (p < pages) {
                    EXPECT_FALSE(shows.validity || shows.conditions || shows.totals)
                        << "sheet " << p << " of " << pages << " holds part of the close";
                    continue;
                }
                EXPECT_TRUE(shows.validity) << "the last sheet lacks the date";
                EXPECT_TRUE(shows.conditions) << "the last sheet lacks the conditions";
                EXPECT_TRUE(shows.totals) << "the last sheet lacks the totals";
                EXPECT_FALSE(shows.rows.empty() || shows.rows.back() != l.entries - 1)
                    << "the last sheet lacks the last entry";
            }
            for (int e = 0; e < l.entries; ++e)
                EXPECT_EQ(sheetsOf[size_t(e)], 1) << "entry " << e;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(sheetsChecked, 400);
}

// A page without a table keeps its last paragraph with the line before it.
TEST(HtmlLabelPages, ALastParagraphNeverStandsAlone) {
    const QString html =
        Paragraphs(30) + QStringLiteral("<p><font color=\"#E00000\">Fin du devis</font></p>");
    HtmlLabel label;
    label.SetDocumentHTML(html);
    label.SetPrintingMode(true);
    label.SetPageWidth(653);
    auto rowColour = [](int) { return QColor(Qt::black); };
    for (int height = 200; height <= 700; height += 2) {
        SCOPED_TRACE(height);
        label.SetPageHeight(height);
        const int pages = label.PageCount();
        ASSERT_GE(pages, 1);
        const QImage last = label.GetPageImage(pages);
        const SheetShows shows = ReadSheet(last, 0, rowColour);
        EXPECT_TRUE(shows.validity) << "the last paragraph is not on the last sheet";
        // Something but the last paragraph: black text above the red line.
        EXPECT_LT(Darkest(last), 60) << "the last sheet holds the last paragraph alone";
        if (HasFailure()) return;
    }
}
