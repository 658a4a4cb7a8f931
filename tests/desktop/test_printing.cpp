// Printing on the recording fake with real print jobs: the picture page's geometry, the printer
// object's jobs (orientation per page, one PDF file per job named by its start time, nothing
// written for a cancelled job), the estimate's pages, the current view, the whole file with the
// view mode and layer set given back, and the printer set-up. The PDF files are read back with
// pdfinfo, pdftotext and pdfimages.
#include "desktop/app/main_form.h"
#include "desktop/app/view_timer.h"
#include "desktop/client/locale.h"
#include "desktop/panels/printing.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/print_job.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/splash_form.h"
#include "platform/kernel/clock.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/printed_jobs.h"
#include "tests/desktop/support/recording_panel_host.h"
#include "tests/support/test_folder.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using dovrelia::Answer;
using dovrelia::HtmlLabel;
using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::PrintJob;
using dovreliatest::PdfImages;
using dovreliatest::PdfPageCount;
using dovreliatest::PdfPageSizes;
using dovreliatest::PdfText;

namespace {

const QString kDisclaimer = QString::fromUtf8(dovrelia::kPrintDisclaimer);

// 5 March 2008 at noon UTC.
constexpr int64_t kMarchFifth2008 = 1204718400000;

bool Landscape(QSizeF page) {
    return page.width() > page.height();
}

// An estimate page of `lines` numbered paragraphs.
QString EstimatePage(int lines) {
    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= lines; ++i)
        html += QStringLiteral("<p>Ligne %1 du devis</p>").arg(i);
    return html + QStringLiteral("</body></html>");
}

// The number of pages the estimate's page makes on the sheets PrintEstimate lays it out on.
int EstimatePages(HtmlLabel& estimate, int width) {
    estimate.SetPrintingMode(true);
    estimate.SetPageWidth(width);
    estimate.SetPageHeight(qRound(width * 297.0 / 210.0));
    const int pages = estimate.PageCount();
    estimate.SetPrintingMode(false);
    return pages;
}

// ---------------------------------------------------------------------------------------------
// The picture page as a rule of the sizes.

TEST(PicturePageLayout, FitsCentresAndPlacesTheLogoAndTheDisclaimer) {
    constexpr double kLine = 230;
    struct Case {
        const char* name;
        QSizeF picture, logo;
        QRectF area;
        bool landscape;
        QRect picturePlace;
        std::optional<QRect> logoPlace;
        double disclaimerLeft, disclaimerTop;
    };
    const Case cases[] = {
        {"wide on a landscape sheet",
         {200, 100},
         {130, 100},
         {0, 0, 16000, 11000},
         true,
         {0, 1500, 16000, 8000},
         QRect(0, 8269, 1600, 1231),
         0,
         9560},
        {"no logo",
         {200, 100},
         {},
         {0, 0, 16000, 11000},
         true,
         {0, 1500, 16000, 8000},
         std::nullopt,
         0,
         9560},
        // Taking the whole height, the line cannot go under it: it ends 60 twips above the
        // picture's bottom edge, past the logo standing there.
        {"tall on a portrait sheet",
         {100, 200},
         {130, 100},
         {0, 0, 11000, 16000},
         false,
         {1500, 0, 8000, 16000},
         QRect(1500, 15385, 800, 615),
         1500 + 800 + 60,
         16000 - 60 - kLine},
        // Without a logo it starts at the picture's left.
        {"tall without a logo",
         {100, 200},
         {},
         {0, 0, 11000, 16000},
         false,
         {1500, 0, 8000, 16000},
         std::nullopt,
         1500,
         16000 - 60 - kLine},
        // A logo lower than the line leaves it at the picture's left.
        {"tall with a flat logo",
         {100, 200},
         {1000, 10},
         {0, 0, 11000, 16000},
         false,
         {1500, 0, 8000, 16000},
         QRect(1500, 15992, 800, 8),
         1500,
         16000 - 60 - kLine},
        {"square prints portrait",
         {100, 100},
         {},
         {0, 0, 11000, 16000},
         false,
         {0, 2500, 11000, 11000},
         std::nullopt,
         0,
         13560},
        {"an area off the origin",
         {200, 100},
         {},
         {100, 200, 16000, 11000},
         true,
         {100, 1700, 16000, 8000},
         std::nullopt,
         100,
         9760},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dovrelia::PicturePageLayout page =
            dovrelia::LayOutPicturePage(c.picture, c.logo, c.area, kLine);
        EXPECT_EQ(page.landscape, c.landscape);
        EXPECT_EQ(page.picture.toRect(), c.picturePlace);
        ASSERT_EQ(page.logo.has_value(), c.logoPlace.has_value());
        if (page.logo) {
            EXPECT_EQ(page.logo->toRect(), *c.logoPlace);
        }
        EXPECT_NEAR(page.disclaimerLeft, c.disclaimerLeft, 1e-6);
        EXPECT_NEAR(page.disclaimerTop, c.disclaimerTop, 1e-6);
    }
}

// ---------------------------------------------------------------------------------------------
// The printer object.

class PrintJobTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testsupport::MakeTestFolder("printjob");
        jobs_ = std::make_unique<dovreliatest::PrintedJobsFolder>(
            QString::fromStdString(folder_ + "/printed"));
    }
    void TearDown() override {
        jobs_.reset();
        std::filesystem::remove_all(folder_);
    }
    static QImage Picture(int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        return picture;
    }

    std::string folder_;
    std::unique_ptr<dovreliatest::PrintedJobsFolder> jobs_;
};

TEST_F(PrintJobTest, EachPageKeepsTheOrientationItWasGiven) {
    PrintJob job;
    const QRectF portrait = PrintJob::DefaultLayout().paintRect(QPageLayout::Point);
    EXPECT_NEAR(job.ScaleWidth(), portrait.width() * 20, 1e-6);
    EXPECT_NEAR(job.ScaleHeight(), portrait.height() * 20, 1e-6);
    job.SetOrientation(PrintJob::kLandscape);
    EXPECT_NEAR(job.ScaleWidth(), portrait.height() * 20, 1e-6);
    EXPECT_NEAR(job.ScaleHeight(), portrait.width() * 20, 1e-6);
    EXPECT_EQ(job.ScaleLeft(), 0);
    EXPECT_EQ(job.ScaleTop(), 0);

    job.PaintPicture(Picture(40, 20), QRectF(0, 0, 4000, 2000));
    job.NewPage();
    job.SetOrientation(PrintJob::kPortrait);
    job.PaintPicture(Picture(20, 40), QRectF(0, 0, 2000, 4000));
    job.NewPage();
    job.SetOrientation(PrintJob::kLandscape);
    job.PaintPicture(Picture(40, 20), QRectF(0, 0, 4000, 2000));
    const QString file = job.EndDoc();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(jobs_->Files(), QStringList{QFileInfo(file).fileName()});
    const std::vector<QSizeF> pages = PdfPageSizes(file);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(Landscape(pages[0]));
    EXPECT_FALSE(Landscape(pages[1]));
    EXPECT_TRUE(Landscape(pages[2]));
    // A4: 595 x 842 points.
    EXPECT_NEAR(pages[1].width(), 595.3, 1);
    EXPECT_NEAR(pages[1].height(), 841.9, 1);
}

TEST_F(PrintJobTest, JobsAreNamedByTheirStartTimeAndNeverOverwritten) {
    platform::SetFakeClock(kMarchFifth2008);
    const QString stamp = dovrelia::LocalNow().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    for (int n = 0; n < 2; ++n) {
        PrintJob job;
        job.PaintPicture(Picture(10, 10), QRectF(0, 0, 1000, 1000));
        job.EndDoc();
    }
    platform::ClearFakeClock();
    EXPECT_EQ(jobs_->Files(),
              (QStringList{stamp + QStringLiteral(" 1.pdf"), stamp + QStringLiteral(" 2.pdf")}));
}

TEST_F(PrintJobTest, APrintedJobIsTheOwnersAlone) {
    PrintJob job;
    job.PaintPicture(Picture(10, 10), QRectF(0, 0, 1000, 1000));
    const QString file = job.EndDoc();
    ASSERT_FALSE(file.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "an estimate holds the customer's data";
    EXPECT_TRUE(PrintJob::IsWholePdf(file));
}

// A job cut short (a full disk, here a file-size limit) is a failed print: no path, no file.
TEST_F(PrintJobTest, AJobCutShortIsReportedAsFailedAndRemoved) {
    PrintJob job;
    QImage noisy(400, 400, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) & 255, (x * y) & 255, (x ^ y) & 255));
    job.PaintPicture(noisy, QRectF(0, 0, 4000, 4000));
    struct rlimit kept {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = kept;
    small.rlim_cur = 2048;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString file = job.EndDoc();
    ::setrlimit(RLIMIT_FSIZE, &kept);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(file.isEmpty()) << file.toStdString();
    EXPECT_TRUE(jobs_->Files().isEmpty());
}

TEST_F(PrintJobTest, OnlyAPdfWrittenToItsEndIsWhole) {
    const std::string whole = "%PDF-1.4\n" + std::string(100, 'x') + "\ntrailer\n%%EOF\n";
    const struct {
        const char* name;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"whole.pdf", whole, true},
        {"no-newline.pdf", whole.substr(0, whole.size() - 1), true},
        {"cut.pdf", whole.substr(0, 60), false},
        {"empty.pdf", "", false},
        {"not-pdf.pdf", "%PS" + whole.substr(3), false},
    };
    for (const auto& c : cases) {
        const std::string path = folder_ + "/" + c.name;
        testsupport::WriteHostFile(path, c.bytes);
        EXPECT_EQ(PrintJob::IsWholePdf(QString::fromStdString(path)), c.whole) << c.name;
    }
    const std::string pipe = folder_ + "/pipe.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(PrintJob::IsWholePdf(QString::fromStdString(pipe)));
}

TEST_F(PrintJobTest, ACancelledOrEmptyJobWritesNothing) {
    PrintJob job;
    job.KillDoc();
    EXPECT_TRUE(job.EndDoc().isEmpty()) << "nothing painted, nothing to write";
    job.PaintPicture(Picture(10, 10), QRectF(0, 0, 1000, 1000));
    job.NewPage();
    job.PaintPicture(Picture(10, 10), QRectF(0, 0, 1000, 1000));
    EXPECT_TRUE(job.JobStarted());
    job.KillDoc();
    EXPECT_FALSE(job.JobStarted());
    EXPECT_TRUE(jobs_->Files().isEmpty());
    // The next job holds its own pages only.
    job.Print(QStringLiteral("Seule page"));
    const QString file = job.EndDoc();
    EXPECT_EQ(PdfPageCount(file), 1);
}

TEST_F(PrintJobTest, LinesArePrintedAtTheCurrentPositionOneUnderTheOther) {
    PrintJob job;
    job.SetCurrentPosition(QPointF(1440, 2000));
    job.Print(QStringLiteral("Première ligne"));
    EXPECT_EQ(job.CurrentPosition(), QPointF(0, 2000 + job.LineHeight()));
    EXPECT_GT(job.LineHeight(), 150);
    EXPECT_LT(job.LineHeight(), 300);
    job.Print(kDisclaimer);
    const QString text = PdfText(job.EndDoc());
    EXPECT_TRUE(text.contains(QStringLiteral("Première ligne"))) << text.toStdString();
    EXPECT_TRUE(text.contains(kDisclaimer)) << text.toStdString();
}

// ---------------------------------------------------------------------------------------------
// The main window's printing.

class PrintingTest : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        jobs_ = std::make_unique<dovreliatest::PrintedJobsFolder>(
            QString::fromStdString(folder_ + "/printed"));
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        jobs_.reset();
    }

    // The window in the room step, its work space 653 x 407, the log cleared.
    MainForm& Open(const std::string& extraIni = std::string()) {
        OpenWindow(dovreliatest::kWindowIni + extraIni);
        fake_.ClearLog();
        return *window_;
    }

    // The printing commands alone on a stand-in for the window, over an estimate page of their
    // own and the stand-in's work space (653 x 407 pixels, as the window lays it out), on the
    // DOV.INI of the window's tests; the log cleared.
    dovrelia::Printing& OnHost() {
        WriteInstallFile("DOV.INI", dovreliatest::kWindowIni);
        printing_.reset();
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        hostEstimate_ = new HtmlLabel(host_->ClientArea());
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        printing_ = std::make_unique<dovrelia::Printing>(*host_, *host_, hostEstimate_,
                                                         host_->WorkSpace());
        host_->Hear(*printing_);
        fake_.ClearLog();
        return *printing_;
    }

    // The one PDF file printed; empty (and a failure) when there is not exactly one.
    QString OnlyJob() const {
        const QStringList files = jobs_->Files();
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        return files.size() == 1 ? jobs_->Path() + QLatin1Char('/') + files.first() : QString();
    }

    static QString Question(const char* text) {
        return QStringLiteral("Message(\"%1\", \"Dovrelia\", YesNo, Question)")
            .arg(QString::fromUtf8(text));
    }
    QString Export(const char* file, int antiAliasing) const {
        return QStringLiteral("Scene.FileExportImage(7, \"%1\", 653, 407, \"\", False, 75, %2)")
            .arg(window_->ImageFile(QString::fromLatin1(file)))
            .arg(antiAliasing);
    }
    QString LayerSet(const char* set) const {
        return QStringLiteral("Scene.LayersSetLoad(7, \"%1\", \"%2\")")
            .arg(window_->LayerSetsFile(), QString::fromLatin1(set));
    }
    static QString ViewMode(int mode) {
        return QStringLiteral("Scene.ViewSetMode(7, %1)").arg(mode);
    }

    void WriteLogo(const char* name, int width, int height) {
        QImage logo(width, height, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(QString::fromStdString(folder_ + "/install/" + name), "JPG"));
    }

    dovrelia::ManualTimerClock clock_; // before the window, whose timers it makes
    dovreliatest::PrinterPromptLog prompts_;
    std::unique_ptr<dovreliatest::PrintedJobsFolder> jobs_;
    // The stand-in, the estimate page handed to the commands, and the commands, which go first.
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    HtmlLabel* hostEstimate_ = nullptr;
    std::unique_ptr<dovrelia::Printing> printing_;
};

TEST_F(PrintingTest, PageImagesAreHalfTheLargestScaleAndAtLeastOne) {
    EXPECT_EQ(HtmlLabel::GetMaxPrintScaleFactor(653, 407), 7);
    EXPECT_EQ(HtmlLabel::GetMaxPrintScaleFactor(4000, 3000), 1);
    EXPECT_EQ(HtmlLabel::GetMaxPrintScaleFactor(0, 407), 0);

    dovrelia::Printing& printing = OnHost();
    HtmlLabel& estimate = *hostEstimate_;
    estimate.SetDocumentHTML(EstimatePage(3));
    printing.PrintEstimate();
    EXPECT_EQ(estimate.PageWidth(), 653);
    EXPECT_EQ(estimate.PageHeight(), 924);
    EXPECT_EQ(estimate.PrintScaleFactor(), 3);
    EXPECT_FALSE(estimate.PrintingMode());
    EXPECT_TRUE(jobs_->Files().isEmpty()) << "the job stays open for the caller";
    const QString file = printing.Printer().EndDoc();
    ASSERT_EQ(PdfPageCount(file), 1);
    EXPECT_FALSE(Landscape(PdfPageSizes(file)[0]));
    EXPECT_EQ(PdfImages(file, 1), std::vector<QSize>{QSize(1959, 2772)});

    // A work space whose largest factor is 1 still gets page images, at scale 1.
    state_.iWorkSpaceWidth = 1000;
    state_.iWorkSpaceHeight = 9000;
    printing.PrintEstimate();
    EXPECT_EQ(estimate.PrintScaleFactor(), 1);
    const QString second = printing.Printer().EndDoc();
    EXPECT_EQ(PdfImages(second, 1), std::vector<QSize>{QSize(1000, 1414)});
}

TEST_F(PrintingTest, TheViewIsPrintedOnlyOnYes) {
    dovrelia::Printing& printing = OnHost();
    prompts_.QueueAnswer(Answer::No);
    printing.PrintView();
    EXPECT_EQ(prompts_.Lines(), QStringList{Question("Imprimer la vue en cours ?")});
    EXPECT_TRUE(jobs_->Files().isEmpty());
    EXPECT_FALSE(printing.Printer().JobStarted());
    EXPECT_TRUE(host_->calls.isEmpty()) << host_->calls.join('\n').toStdString();
    EXPECT_TRUE(fake_.Log().filter(QStringLiteral("Scene.")).isEmpty());
}

TEST_F(PrintingTest, TheQuestionsAreTranslated) {
    fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                     [](const std::vector<dovrelia::Value>& args) {
                         return dovrelia::Value(QStringLiteral("EN ") + std::get<QString>(args[1]));
                     });
    dovrelia::Printing& printing = OnHost();
    prompts_.QueueAnswer(Answer::No);
    prompts_.QueueAnswer(Answer::No);
    printing.PrintView();
    printing.PrintFile(653, 407);
    ASSERT_EQ(prompts_.Requests().size(), 2u);
    EXPECT_EQ(prompts_.Requests()[0].text, QStringLiteral("EN Imprimer la vue en cours ?"));
    EXPECT_EQ(prompts_.Requests()[1].text, QStringLiteral("EN Imprimer tout le dossier ?"));
}

// The plan's view page: landscape, the view and the logo, and the disclaimer line; a logo that
// is not there, or not inside the installation, leaves the page without it.
TEST_F(PrintingTest, TheViewPrintsLandscapeWithItsLogoAndTheDisclaimer) {
    struct Case {
        const char* name;
        const char* logoKey; // null: no key
        std::vector<QSize> images;
    };
    const std::vector<QSize> viewAndLogo{QSize(653, 407), QSize(130, 100)};
    const std::vector<QSize> viewOnly{QSize(653, 407)};
    const Case cases[] = {
        {"logo", "RightTopLogo=logo.jpg", viewAndLogo},
        {"logo in any letter case", "RightTopLogo=LOGO.JPG", viewAndLogo},
        {"no key", nullptr, viewOnly},
        {"missing file", "RightTopLogo=absent.jpg", viewOnly},
        {"outside the installation", "RightTopLogo=..\\logo.jpg", viewOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLogo("logo.jpg", 130, 100);
        WriteLogo("../logo.jpg", 130, 100);
        MainForm& window =
            Open(c.logoKey ? std::string("[Application]\r\n") + c.logoKey + "\r\n" : "");
        ASSERT_EQ(window.WorkSpace()->Picture().size(), QSize(653, 407));
        prompts_.QueueAnswer(Answer::Yes);
        window.Menu(QStringLiteral("mnuFilePrint"))->trigger();
        const QString file = OnlyJob();
        ASSERT_FALSE(file.isEmpty());
        const std::vector<QSizeF> pages = PdfPageSizes(file);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_TRUE(Landscape(pages[0]));
        EXPECT_TRUE(PdfText(file).contains(kDisclaimer)) << PdfText(file).toStdString();
        EXPECT_EQ(PdfImages(file, 1), c.images);
        EXPECT_FALSE(window.Print().Printer().JobStarted());
        QFile::remove(file);
    }
}

// A picture that cannot be loaded leaves its place blank: the page still prints, portrait,
// the disclaimer at its top and no logo.
TEST_F(PrintingTest, AnEmptyPictureStillPrintsItsPage) {
    WriteLogo("logo.jpg", 130, 100);
    WriteInstallFile("DOV.INI", std::string(dovreliatest::kWindowIni) +
                                    "[Application]\r\nRightTopLogo=logo.jpg\r\n");
    PrintJob job;
    dovrelia::PrintPicturePage(job, state_, QImage(), true);
    const QString file = job.EndDoc();
    ASSERT_EQ(PdfPageCount(file), 1);
    EXPECT_FALSE(Landscape(PdfPageSizes(file)[0]));
    EXPECT_TRUE(PdfImages(file, 1).empty());
    EXPECT_TRUE(PdfText(file).contains(kDisclaimer));
}

// The printed page of a view whose picture is higher than the sheet (the demo's work space):
// the picture takes the sheet's height, so the disclaimer line stands inside it at its foot,
// where the logo stands. Read back from the page as printed: the line's words lie on the sheet
// and none runs over the logo's pixels.
TEST_F(PrintingTest, TheDisclaimerLineNeverRunsOverTheLogo) {
    WriteLogo("logo.jpg", 130, 100);
    WriteInstallFile("DOV.INI", std::string(dovreliatest::kWindowIni) +
                                    "[Application]\r\nRightTopLogo=logo.jpg\r\n");
    QImage view(610, 440, QImage::Format_RGB32);
    view.fill(QColor(240, 240, 240));
    PrintJob job;
    dovrelia::PrintPicturePage(job, state_, view, true);
    const QString file = job.EndDoc();
    ASSERT_EQ(PdfPageCount(file), 1);
    const QSizeF sheet = PdfPageSizes(file)[0];
    ASSERT_TRUE(Landscape(sheet));

    // The logo's red pixels, in points of the sheet.
    constexpr int kDpi = 72;
    const QString stem = QFileInfo(file).absolutePath() + QStringLiteral("/page");
    dovreliatest::RunTool(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                           QStringLiteral("-singlefile"), file, stem});
    const QImage page(stem + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    QRectF logo;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90)
                logo |= QRectF(x * 72.0 / kDpi, y * 72.0 / kDpi, 72.0 / kDpi, 72.0 / kDpi);
        }
    ASSERT_FALSE(logo.isEmpty()) << "the logo is printed";

    // The disclaimer's words with their boxes, as pdftotext places them.
    const QString boxes = dovreliatest::RunTool(
        QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    QStringList words;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QRectF box(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                         QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        words << m.captured(5);
        EXPECT_TRUE(QRectF(QPointF(0, 0), sheet).contains(box)) << m.captured(5).toStdString();
        EXPECT_FALSE(box.intersects(logo))
            << m.captured(5).toStdString() << " over the logo at " << logo.left() << ", "
            << logo.top() << " to " << logo.right() << ", " << logo.bottom();
    }
    EXPECT_EQ(words.join(QLatin1Char(' ')), kDisclaimer);
}

TEST_F(PrintingTest, TheArticleListPrintsTheEstimatesPagesWithoutTheDisclaimer) {
    MainForm& window = Open();
    window.PressStep(4);
    HtmlLabel& estimate = *window.Estimate();
    int lines = 10;
    estimate.SetDocumentHTML(EstimatePage(lines));
    while (EstimatePages(estimate, 653) < 3)
        estimate.SetDocumentHTML(EstimatePage(lines += 10));
    ASSERT_EQ(EstimatePages(estimate, 653), 3);
    fake_.ClearLog();
    prompts_.QueueAnswer(Answer::Yes);
    window.Menu(QStringLiteral("mnuFilePrint"))->trigger();
    const QString file = OnlyJob();
    const std::vector<QSizeF> pages = PdfPageSizes(file);
    ASSERT_EQ(pages.size(), 3u) << "three sheets, nothing after the third";
    for (const QSizeF& page : pages)
        EXPECT_FALSE(Landscape(page));
    EXPECT_FALSE(PdfText(file).contains(kDisclaimer));
    EXPECT_TRUE(fake_.Log().filter(QStringLiteral("Scene.")).isEmpty());
}

TEST_F(PrintingTest, TheWholeFileIsPrintedOnlyOnYes) {
    dovrelia::Printing& printing = OnHost();
    prompts_.QueueAnswer(Answer::No);
    printing.PrintFile(653, 407);
    EXPECT_EQ(prompts_.Lines(), QStringList{Question("Imprimer tout le dossier ?")});
    EXPECT_TRUE(jobs_->Files().isEmpty());
    EXPECT_TRUE(fake_.Log().filter(QStringLiteral("Scene.")).isEmpty());
    // Neither the estimate built nor the walls changed for the views.
    EXPECT_TRUE(host_->calls.isEmpty()) << host_->calls.join('\n').toStdString();
    EXPECT_TRUE(prompts_.WrittenMessages().isEmpty());
}

// The estimate's pages, then the plan and the perspective exported at the size asked, each on
// a landscape sheet of its own with the disclaimer.
TEST_F(PrintingTest, TheWholeFileIsTheEstimateThePlanAndThePerspective) {
    MainForm& window = Open();
    window.Estimate()->SetDocumentHTML(EstimatePage(60));
    prompts_.QueueAnswer(Answer::Yes);
    window.Print().PrintFile(653, 407);
    // The page is built anew first: the estimate's entries and totals, then the views.
    ExpectInOrder({QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)"),
                   QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.VATAmount(2)\")"),
                   ViewMode(0), LayerSet("Furniture"), Export("PLAN.BMP", 1), ViewMode(4),
                   LayerSet("Pers"), Export("PERS.JPG", 2)});
    const int estimatePages = EstimatePages(*window.Estimate(), 653);
    ASSERT_GE(estimatePages, 1);
    const QString file = OnlyJob();
    const std::vector<QSizeF> pages = PdfPageSizes(file);
    ASSERT_EQ(int(pages.size()), estimatePages + 2);
    for (int p = 1; p <= int(pages.size()); ++p) {
        SCOPED_TRACE(p);
        const bool view = p > estimatePages;
        EXPECT_EQ(Landscape(pages[size_t(p - 1)]), view);
        EXPECT_EQ(PdfText(file, p).contains(kDisclaimer), view);
    }
    EXPECT_EQ(PdfImages(file, estimatePages + 1), std::vector<QSize>{QSize(653, 407)});
    EXPECT_EQ(PdfImages(file, estimatePages + 2), std::vector<QSize>{QSize(653, 407)});
    // The file is named to the user, who is asked whether to see its folder.
    ASSERT_EQ(prompts_.WrittenMessages().size(), 1);
    EXPECT_EQ(prompts_.WrittenMessages().first(),
              QString::fromUtf8(dovrelia::kPrintedToFileText) + QLatin1Char('\n') +
                  QDir::toNativeSeparators(file) + QStringLiteral("\n\n") +
                  QString::fromUtf8(dovrelia::kOpenPrintedFolderText));
    EXPECT_TRUE(prompts_.OpenedFolders().isEmpty());
}

TEST_F(PrintingTest, AYesToTheWrittenFilesMessageShowsItsFolder) {
    MainForm& window = Open();
    prompts_.AnswerWrittenMessages(Answer::Yes);
    prompts_.QueueAnswer(Answer::Yes);
    window.Menu(QStringLiteral("mnuFilePrint"))->trigger();
    const QString file = OnlyJob();
    ASSERT_EQ(prompts_.WrittenMessages().size(), 1);
    EXPECT_TRUE(prompts_.WrittenMessages().first().contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(prompts_.OpenedFolders(), QStringList{QFileInfo(file).absolutePath()});
}

// After the whole file the engine gets back the view mode in force before, then the layer set
// of the step; nothing else follows (the work space is not refreshed).
TEST_F(PrintingTest, TheWholeFileGivesBackTheViewAndTheStepsLayers) {
    struct Case {
        const char* name;
        std::function<void(MainForm&)> before;
        int mode;
        const char* layerSet; // null: none
    };
    const auto elevation = [this](MainForm& window) {
        state_.bElevation = kTrue;
        state_.lElevationWall = 42;
        window.PressStep(2);
    };
    const Case cases[] = {
        {"room", [](MainForm&) {}, 0, "Normal"},
        {"plan", [](MainForm& w) { w.PressStep(2); }, 0, "Furniture"},
        {"elevation", elevation, 2, "Pers"},
        {"perspective", [](MainForm& w) { w.PressStep(3); }, 4, "Pers"},
        {"photo view", [](MainForm& w) { w.ChooseViewPhoto(); }, 5, "Pers"},
        {"article list after the perspective",
         [](MainForm& w) {
             w.PressStep(3);
             w.PressStep(4);
         },
         4, nullptr},
        {"article list after the room", [](MainForm& w) { w.PressStep(4); }, 0, nullptr},
        {"models after an elevation",
         [&](MainForm& w) {
             elevation(w);
             w.PressStep(1);
         },
         2, nullptr},
        {"article list after an elevation opened in the plan",
         [this](MainForm& w) {
             w.PressStep(2);
             state_.bElevation = kTrue;
             state_.lElevationWall = 42;
             w.ShowElevationStep();
             w.PressStep(4);
         },
         2, nullptr},
        {"article list after going back to the plan",
         [&](MainForm& w) {
             elevation(w);
             w.ChooseViewPlan();
             w.PressStep(4);
         },
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.bElevation = kFalse;
        state_.bPhotoView = kFalse;
        MainForm& window = Open();
        c.before(window);
        fake_.ClearLog();
        prompts_.QueueAnswer(Answer::Yes);
        window.Print().PrintFile(653, 407);
        const QStringList log = fake_.Log();
        const int perspective = int(log.lastIndexOf(Export("PERS.JPG", 2)));
        ASSERT_GE(perspective, 0) << log.join('\n').toStdString();
        QStringList expected{ViewMode(c.mode)};
        if (c.layerSet) expected << LayerSet(c.layerSet);
        // Then only the message naming the written file, whose texts the dictionary gives.
        EXPECT_EQ(log.mid(perspective + 1).filter(QRegularExpression(QStringLiteral("^Scene\\."))),
                  expected)
            << log.join('\n').toStdString();
        EXPECT_FALSE(log.contains(ViewMode(-1)));
        EXPECT_EQ(jobs_->Files().size(), 1);
        for (const QString& f : jobs_->Files())
            QFile::remove(jobs_->Path() + '/' + f);
    }
}

// The menu (Ctrl+D), the button and its picture all print the whole file at the work space's
// size.
TEST_F(PrintingTest, TheMenuTheButtonAndItsPicturePrintTheWholeFile) {
    MainForm& window = Open();
    EXPECT_EQ(window.Menu(QStringLiteral("mnuFilePrintAll"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_D));
    const std::pair<const char*, std::function<void()>> triggers[] = {
        {"menu", [&] { window.Menu(QStringLiteral("mnuFilePrintAll"))->trigger(); }},
        {"button",
         [&] {
             qobject_cast<QPushButton*>(window.Widget(QStringLiteral("PrintButton")))->click();
         }},
        {"picture",
         [&] {
             emit qobject_cast<dovrelia::ImageControl*>(window.Widget(QStringLiteral("PrintImage")))
                 ->clicked();
         }},
    };
    for (const auto& [name, trigger] : triggers) {
        SCOPED_TRACE(name);
        fake_.ClearLog();
        prompts_.QueueAnswer(Answer::Yes);
        const int before = int(jobs_->Files().size());
        trigger();
        EXPECT_EQ(prompts_.Requests().back().text, QStringLiteral("Imprimer tout le dossier ?"));
        ExpectInOrder({Export("PLAN.BMP", 1), Export("PERS.JPG", 2)});
        EXPECT_EQ(int(jobs_->Files().size()), before + 1);
    }
}

TEST_F(PrintingTest, ACancelledPrinterSetUpLeavesJobsInThePrintedJobsFolder) {
    MainForm& window = Open();
    prompts_.QueuePrinter(false);
    window.Menu(QStringLiteral("mnuPrinterConfig"))->trigger();
    EXPECT_EQ(prompts_.PrinterTitles(),
              QStringList{QStringLiteral("Configuration de l'imprimante")});
    EXPECT_FALSE(window.Print().Printer().UsesChosenPrinter());
    prompts_.QueueAnswer(Answer::Yes);
    window.Menu(QStringLiteral("mnuFilePrint"))->trigger();
    EXPECT_EQ(PdfPageCount(OnlyJob()), 1);
}

TEST_F(PrintingTest, AConfirmedPrinterSetUpSendsJobsToTheChosenPrinter) {
    // The chosen printer: a file of the test, as the dialog's printing to a file sets it.
    QPrinter& chosen = dovrelia::ProgramPrinter();
    const QString previousFile = chosen.outputFileName();
    const QPrinter::OutputFormat previousFormat = chosen.outputFormat();
    const QString target = QString::fromStdString(folder_ + "/chosen.pdf");
    chosen.setOutputFileName(target);

    MainForm& window = Open();
    prompts_.QueuePrinter(true);
    window.Menu(QStringLiteral("mnuPrinterConfig"))->trigger();
    EXPECT_TRUE(window.Print().Printer().UsesChosenPrinter());
    prompts_.QueueAnswer(Answer::Yes);
    window.Menu(QStringLiteral("mnuFilePrint"))->trigger();

    chosen.setOutputFileName(previousFile);
    chosen.setOutputFormat(previousFormat);
    EXPECT_TRUE(jobs_->Files().isEmpty());
    EXPECT_EQ(PdfPageCount(target), 1);
    EXPECT_TRUE(PdfText(target).contains(kDisclaimer));
    // Printing into a file of the user's choice names it too.
    ASSERT_EQ(prompts_.WrittenMessages().size(), 1);
    EXPECT_TRUE(prompts_.WrittenMessages().first().contains(QDir::toNativeSeparators(target)));
}

// ---------------------------------------------------------------------------------------------
// The printing decisions with no window: the state alone.

class PrintingPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.ClearLog();
    }
    static QString LayerSet(const char* set) {
        return QStringLiteral("Scene.LayersSetLoad(7, \"/lay/DOV.LAY\", \"%1\")")
            .arg(QString::fromLatin1(set));
    }
};

// Each step's view mode and the layer set it is shown with; the models (1) and article-list (4)
// steps have no view of their own.
TEST_F(PrintingPresenterTest, EachStepHasItsViewModeAndLayerSet) {
    struct Case {
        const char* name;
        int32_t step;
        bool elevation, photo;
        std::optional<int32_t> mode;
        const char* layerSet;
    } const cases[] = {
        {"room", 0, false, false, 0, "Normal"},
        {"room, elevation and photo flags left over", 0, true, true, 0, "Normal"},
        {"models", 1, false, false, std::nullopt, ""},
        {"plan", 2, false, false, 0, "Furniture"},
        {"elevation", 2, true, false, 2, "Pers"},
        {"perspective", 3, false, false, 4, "Pers"},
        {"photo view", 3, false, true, 5, "Pers"},
        {"photo view with the elevation flag", 3, true, true, 5, "Pers"},
        {"article list", 4, true, true, std::nullopt, ""},
        {"no step", -1, false, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.lStep = c.step;
        state_.bElevation = c.elevation ? kTrue : kFalse;
        state_.bPhotoView = c.photo ? kTrue : kFalse;
        EXPECT_EQ(dovrelia::StepViewMode(state_), c.mode);
        EXPECT_EQ(dovrelia::StepLayerSet(state_), QString::fromLatin1(c.layerSet));
    }
    EXPECT_TRUE(fake_.Log().isEmpty()) << "no question to the engine";
}

// The estimate's sheets are A4 high; the page images at half the largest factor, never below 1
// (a work space too large, or of no size, still gets images).
TEST_F(PrintingPresenterTest, TheEstimatesSheetsAreA4AtHalfTheLargestScale) {
    EXPECT_EQ(dovrelia::EstimatePrintPageHeight(653), 924);
    EXPECT_EQ(dovrelia::EstimatePrintPageHeight(210), 297);
    EXPECT_EQ(dovrelia::EstimatePrintPageHeight(0), 0);
    struct Case {
        int width, height, factor;
    } const cases[] = {{653, 407, 3}, {4000, 3000, 1}, {1000, 9000, 1}, {0, 407, 1}, {0, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::EstimatePrintScaleFactor(c.width, c.height), c.factor)
            << c.width << " x " << c.height;
}

// A view to print: its mode, its layer set, then its export at the size asked, nothing else.
TEST_F(PrintingPresenterTest, AViewToPrintIsShownWithItsLayersThenExported) {
    dovrelia::ExportViewToPrint(state_, 4, QStringLiteral("/lay/DOV.LAY"), QStringLiteral("Pers"),
                                QStringLiteral("/img/PERS.JPG"), 800, 600, 2);
    EXPECT_EQ(fake_.Log(),
              QStringList({QStringLiteral("Scene.ViewSetMode(7, 4)"), LayerSet("Pers"),
                           QStringLiteral("Scene.FileExportImage(7, \"/img/PERS.JPG\", 800, 600, "
                                          "\"\", False, 75, 2)")}));
}

// After the whole file the engine gets back the mode in force before, and the step's layers
// when the step shows a view.
TEST_F(PrintingPresenterTest, TheViewBeforeAndTheStepsLayersAreGivenBack) {
    struct Case {
        int32_t step;
        bool elevation;
        int32_t modeBefore;
        const char* layerSet; // null: none
    } const cases[] = {
        {0, false, 0, "Normal"}, {2, false, 0, "Furniture"}, {2, true, 2, "Pers"},
        {3, false, 5, "Pers"},   {1, true, 2, nullptr},      {4, false, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        state_.lStep = c.step;
        state_.bElevation = c.elevation ? kTrue : kFalse;
        fake_.ClearLog();
        dovrelia::GiveBackPrintedView(state_, c.modeBefore, QStringLiteral("/lay/DOV.LAY"));
        QStringList expected{QStringLiteral("Scene.ViewSetMode(7, %1)").arg(c.modeBefore)};
        if (c.layerSet) expected << LayerSet(c.layerSet);
        EXPECT_EQ(fake_.Log(), expected);
    }
}

// The written file's message: both lines translated, the path in native separators between
// them.
TEST_F(PrintingPresenterTest, TheWrittenFilesMessageNamesItBetweenItsTranslatedLines) {
    fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                     [](const std::vector<dovrelia::Value>& args) {
                         return dovrelia::Value(QStringLiteral("EN ") + std::get<QString>(args[1]));
                     });
    const QString file = QStringLiteral("/jobs/Dovrelia 2008-03-05.pdf");
    EXPECT_EQ(dovrelia::PrintedToFileMessage(state_, file),
              QStringLiteral("EN ") + QString::fromUtf8(dovrelia::kPrintedToFileText) +
                  QLatin1Char('\n') + QDir::toNativeSeparators(file) + QStringLiteral("\n\nEN ") +
                  QString::fromUtf8(dovrelia::kOpenPrintedFolderText));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Dico.GetStringFromKey")).size(), 2);
}

} // namespace
