#include "desktop/shell/html_label.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

#include <algorithm>
#include <cstdint>

namespace dovrelia {

namespace {

constexpr int64_t kMaxPageImagePixels = 16777216;
constexpr int kMaxPrintScale = 8;

// The label's design settings: Arial 10 points, padding 4, on the window background.
void DressDocument(QTextDocument& document) {
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSize(10);
    document.setDefaultFont(arial);
    document.setDocumentMargin(4);
}

} // namespace

HtmlLabel::HtmlLabel(QWidget* parent) : QTextBrowser(parent) {
    // Links are shown underlined but never followed; the page scrolls; no tool tips.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    DressDocument(*document());
}

HtmlLabel::~HtmlLabel() = default;

void HtmlLabel::SetDocumentHTML(const QString& html) {
    documentHtml_ = html;
    pictures_.clear();
    DropPagedDocument();
    // A new document, so that no picture of the previous page is taken from the document's
    // cache: an entry image of the same name is written again at each build.
    QPointer<QTextDocument> former = document();
    auto* fresh = new QTextDocument(this);
    DressDocument(*fresh);
    setDocument(fresh);
    // The former page is ours: gone now, not when the window closes.
    if (former && former->parent() == this) delete former.data();
    setHtml(html);
}

void HtmlLabel::Refresh() {
    viewport()->update();
}

void HtmlLabel::SetPrintingMode(bool on) {
    printingMode_ = on;
    if (!on) DropPagedDocument();
}

void HtmlLabel::SetPageWidth(int pixels) {
    if (pixels == pageWidth_) return;
    pageWidth_ = pixels;
    DropPagedDocument();
}

void HtmlLabel::SetPageHeight(int pixels) {
    if (pixels == pageHeight_) return;
    pageHeight_ = pixels;
    DropPagedDocument();
}

void HtmlLabel::SetPrintScaleFactor(int factor) {
    printScaleFactor_ = std::max(1, factor);
}

int HtmlLabel::GetMaxPrintScaleFactor(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    for (int f = kMaxPrintScale; f >= 1; --f)
        if (int64_t(width) * f * int64_t(height) * f <= kMaxPageImagePixels) return f;
    return 0;
}

int HtmlLabel::PageCount() {
    if (!printingMode_ || pageWidth_ <= 0 || pageHeight_ <= 0) return 0;
    return PagedDocument().pageCount();
}

QImage HtmlLabel::GetPageImage(int page) {
    if (page < 1 || page > PageCount()) return QImage();
    const int scale = printScaleFactor_;
    const int64_t pixels = int64_t(pageWidth_) * scale * int64_t(pageHeight_) * scale;
    if (pixels > kMaxPageImagePixels * 4) return QImage(); // refuses a runaway allocation
    QImage image(pageWidth_ * scale, pageHeight_ * scale, QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    const qreal top = qreal(page - 1) * pageHeight_;
    painter.translate(0, -top);
    PagedDocument().drawContents(&painter, QRectF(0, top, pageWidth_, pageHeight_));
    return image;
}

QTextDocument& HtmlLabel::PagedDocument() {
    if (!paged_) {
        paged_ = new QTextDocument(this);
        DressDocument(*paged_);
        paged_->setHtml(documentHtml_);
        paged_->setPageSize(QSizeF(pageWidth_, pageHeight_));
    }
    return *paged_;
}

void HtmlLabel::DropPagedDocument() {
    delete paged_;
    paged_ = nullptr;
}

bool HtmlLabel::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) return true; // the page's titles are not shown
    return QTextBrowser::viewportEvent(event);
}

QString HtmlLabel::SourceOf(const QUrl& url) const {
    // The document hands pictures over as URLs, which lose what a URL cannot hold as written
    // (a backslash, a "%41"): the source is the picture name of the page that gives this URL.
    const QTextDocument* const documents[] = {document(), paged_};
    for (const QTextDocument* doc : documents) {
        if (!doc) continue;
        for (const QTextFormat& format : doc->allFormats()) {
            QString name;
            if (format.isImageFormat())
                name = format.toImageFormat().name();
            else if (format.hasProperty(QTextFormat::BackgroundImageUrl))
                name = format.stringProperty(QTextFormat::BackgroundImageUrl);
            if (!name.isEmpty() && QUrl(name) == url) return name;
        }
    }
    return url.toString(QUrl::PrettyDecoded).replace(QStringLiteral("%5C"), QStringLiteral("\\"));
}

QVariant HtmlLabel::loadResource(int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource) return QVariant(QString());
    const QString source = SourceOf(name);
    auto found = pictures_.find(source);
    if (found == pictures_.end()) {
        QImage image;
        emit LoadImage(source, &image);
        // An empty picture is one transparent pixel: given a null image, the document would
        // look for the file itself.
        if (image.isNull()) {
            image = QImage(1, 1, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
        }
        found = pictures_.emplace(source, image).first;
    }
    return QVariant(found->second);
}

} // namespace dovrelia
