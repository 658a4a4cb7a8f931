#include "desktop/shell/print_job.h"

#include "desktop/client/locale.h"
#include "desktop/shell/prompts.h"
#include "platform/gdi/printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dovrelia {
namespace {

constexpr double kTwipsPerInch = 1440;
constexpr double kTwipsPerPoint = 20;
// 10 points, the printer's default text size.
constexpr int kFontTwips = 200;

QPageLayout::Orientation QtOrientation(int orientation) {
    return orientation == PrintJob::kLandscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

PrintJob::PrintJob() : font_(QStringLiteral("Arial")) {
    font_.setPixelSize(kFontTwips);
}

PrintJob::~PrintJob() = default;

void PrintJob::SetOrientation(int orientation) {
    orientation_ = orientation == kLandscape ? kLandscape : kPortrait;
    // A page with nothing on it yet takes the orientation at once.
    if (pageOpen_ && pages_.back().items.empty()) pages_.back().orientation = orientation_;
}

// A job printed to a file is written by a PDF writer of a printer's resolution: a printer
// object would load the system's print support, which the file needs nothing of.
constexpr int kPdfResolution = 1200;

QPageLayout PrintJob::DefaultLayout() {
    // Asked of a PDF writer once: it does not change while the program runs.
    static const QPageLayout layout = [] {
        QPdfWriter writer{QString()};
        writer.setResolution(kPdfResolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPageLayout portrait = writer.pageLayout();
        portrait.setOrientation(QPageLayout::Portrait);
        return portrait;
    }();
    return layout;
}

QPageLayout PrintJob::Layout(int orientation) const {
    QPageLayout layout = chosen_ ? ProgramPrinter().pageLayout() : DefaultLayout();
    layout.setOrientation(QtOrientation(orientation));
    return layout;
}

QRectF PrintJob::PrintableTwips(int orientation) const {
    const QRectF points = Layout(orientation).paintRect(QPageLayout::Point);
    return QRectF(0, 0, points.width() * kTwipsPerPoint, points.height() * kTwipsPerPoint);
}

double PrintJob::ScaleWidth() const {
    return PrintableTwips(orientation_).width();
}

double PrintJob::ScaleHeight() const {
    return PrintableTwips(orientation_).height();
}

double PrintJob::LineHeight() const {
    return QFontMetricsF(font_).height();
}

PrintJob::Page& PrintJob::CurrentPage() {
    if (!pageOpen_) {
        pages_.push_back(Page{orientation_, {}});
        pageOpen_ = true;
    }
    return pages_.back();
}

void PrintJob::PaintPicture(const QImage& picture, const QRectF& twips) {
    Page& page = CurrentPage();
    if (!picture.isNull() && twips.width() > 0 && twips.height() > 0)
        page.items.push_back(Item{picture, QString(), twips});
}

void PrintJob::Print(const QString& line) {
    CurrentPage().items.push_back(Item{QImage(), line, QRectF(current_, QSizeF())});
    current_ = QPointF(ScaleLeft(), current_.y() + LineHeight());
}

void PrintJob::NewPage() {
    // A new page asked for before anything was painted starts the job with an empty page.
    if (!pageOpen_) CurrentPage();
    pageOpen_ = false;
    current_ = QPointF(ScaleLeft(), ScaleTop());
}

void PrintJob::KillDoc() {
    pages_.clear();
    pageOpen_ = false;
    current_ = QPointF();
}

QString PrintJob::NewJobFile() const {
    const QString folder = QString::fromStdString(platform::PrinterFolder());
    QDir().mkpath(folder);
    const QString stamp = LocalNow().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    // Jobs started within the same second are told apart by their counter. The name is taken
    // by creating the file: new, never through a link, and its owner's alone (an estimate
    // holds the customer's data); the printer then writes into it and keeps its mode.
    for (int n = 1; n < 10000; ++n) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1 %2.pdf").arg(stamp).arg(n));
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) break;
    }
    return QString();
}

bool PrintJob::IsWholePdf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    char head[5] = {};
    char tail[32] = {};
    const off_t tailSize = off_t(sizeof tail);
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > tailSize &&
                 ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
                 ::pread(fd, tail, sizeof tail, st.st_size - tailSize) == ssize_t(sizeof tail);
    ::close(fd);
    if (!whole || std::memcmp(head, "%PDF-", sizeof head) != 0) return false;
    // The mark is the last line: only line ends and blanks may follow it.
    int end = int(sizeof tail);
    while (end > 0 && std::strchr("\r\n \t", tail[end - 1]) && tail[end - 1]) --end;
    return end >= 5 && std::memcmp(tail + end - 5, "%%EOF", 5) == 0;
}

QString PrintJob::EndDoc() {
    if (pages_.empty()) return QString();
    QString written;
    if (chosen_) {
        QPrinter& chosen = ProgramPrinter();
        Draw(chosen);
        // A printer set up to print into a file has written one, as the default does.
        if (chosen.outputFormat() == QPrinter::PdfFormat && !chosen.outputFileName().isEmpty() &&
            QFileInfo::exists(chosen.outputFileName()))
            written = chosen.outputFileName();
    } else {
        written = NewJobFile();
        if (written.isEmpty()) {
            qWarning("The print job could not be written to %s",
                     qUtf8Printable(QString::fromStdString(platform::PrinterFolder())));
        } else {
            bool drawn = false;
            {
                QPdfWriter writer(written);
                writer.setResolution(kPdfResolution);
                writer.setPageLayout(DefaultLayout());
                drawn = Draw(writer);
            } // the writer finishes the file as it goes
            // A job is done only when the whole file is there: a cut one is no estimate.
            if (!drawn || !IsWholePdf(written)) {
                qWarning("The print job could not be written to %s", qUtf8Printable(written));
                QFile::remove(written);
                written.clear();
            }
        }
    }
    KillDoc();
    return written;
}

bool PrintJob::Draw(QPagedPaintDevice& printer) {
    QPainter painter;
    for (size_t p = 0; p < pages_.size(); ++p) {
        const Page& page = pages_[p];
        // The layout of the coming page is set before it starts: before the painter opens the
        // job for the first page, before the page break for the others.
        printer.setPageOrientation(QtOrientation(page.orientation));
        if (p == 0) {
            if (!painter.begin(&printer)) {
                qWarning("The printer could not start the print job");
                return false;
            }
        } else {
            printer.newPage();
        }
        const double toDevice = printer.logicalDpiX() / kTwipsPerInch;
        for (const Item& item : page.items) {
            const QRectF device(item.twips.x() * toDevice, item.twips.y() * toDevice,
                                item.twips.width() * toDevice, item.twips.height() * toDevice);
            if (!item.picture.isNull()) {
                painter.drawImage(device, item.picture);
            } else {
                QFont font = font_;
                font.setPixelSize(qMax(1, qRound(kFontTwips * toDevice)));
                painter.setFont(font);
                painter.setPen(Qt::black);
                const QFontMetricsF metrics(font, &printer);
                painter.drawText(QPointF(device.x(), device.y() + metrics.ascent()), item.text);
            }
        }
    }
    return painter.end();
}

} // namespace dovrelia
