#include "desktop/shell/html_label.h"

#include <QEvent>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>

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

// A stretch of the laid-out page that a sheet's edge must not cut: a line of text, or a whole
// row of a table (a row cut in two shows half its figures at a sheet's foot and the rest, with
// its picture, on the next sheet).
struct Unbreakable {
    qreal top;
    qreal bottom;
};

void CollectFrameBreaks(const QAbstractTextDocumentLayout& layout, QTextFrame* frame,
                        std::vector<qreal>& breaks) {
    for (QTextFrame* child : frame->childFrames()) {
        const QRectF box = layout.frameBoundingRect(child);
        const auto policy = child->frameFormat().pageBreakPolicy();
        if (policy & QTextFormat::PageBreak_AlwaysBefore) breaks.push_back(box.top());
        if (policy & QTextFormat::PageBreak_AlwaysAfter) breaks.push_back(box.bottom());
        CollectFrameBreaks(layout, child, breaks);
    }
}

// The page's forced sheet breaks and its unbreakable stretches, in the document's coordinates.
void Survey(QTextDocument& document, std::vector<qreal>& breaks, std::vector<Unbreakable>& spans) {
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    // Each table row's content, from its cells' lines: (table, row) -> (top, bottom).
    std::map<std::pair<QTextTable*, int>, std::pair<qreal, qreal>> rows;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout.blockBoundingRect(block);
        const auto policy = block.blockFormat().pageBreakPolicy();
        if (policy & QTextFormat::PageBreak_AlwaysBefore) breaks.push_back(box.top());
        if (policy & QTextFormat::PageBreak_AlwaysAfter) breaks.push_back(box.bottom());
        const QTextLayout* lines = block.layout();
        if (!lines) continue;
        QTextCursor at(block);
        QTextTable* table = at.currentTable();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = box.top() + line.y();
            const qreal bottom = top + line.height();
            if (!table) {
                spans.push_back({top, bottom});
                continue;
            }
            const auto key = std::make_pair(table, table->cellAt(block.position()).row());
            auto [it, fresh] = rows.try_emplace(key, top, bottom);
            if (!fresh) {
                it->second.first = std::min(it->second.first, top);
                it->second.second = std::max(it->second.second, bottom);
            }
        }
    }
    CollectFrameBreaks(layout, document.rootFrame(), breaks);
    // A row reaches from its cells' top edge (content less padding and border) to the same
    // below its content, but two rows of a table meet halfway between their contents: collapsed
    // borders leave less between them than the two edges, and had the spans overlapped there,
    // no cut would fit between the rows: each sheet's cut, moved up from row to row, would have
    // left one row a sheet. Rows come in order, a table's one after the other.
    const std::vector<std::pair<std::pair<QTextTable*, int>, std::pair<qreal, qreal>>> ordered(
        rows.begin(), rows.end());
    for (size_t i = 0; i < ordered.size(); ++i) {
        const auto& [key, extent] = ordered[i];
        const QTextTableFormat format = key.first->format();
        const qreal edge = format.cellPadding() + format.border();
        qreal top = extent.first - edge;
        qreal bottom = extent.second + edge;
        if (i > 0 && ordered[i - 1].first.first == key.first) {
            const qreal above = ordered[i - 1].second.second;
            top = std::max(above, std::max(top, (above + extent.first) / 2));
        }
        if (i + 1 < ordered.size() && ordered[i + 1].first.first == key.first) {
            const qreal below = ordered[i + 1].second.first;
            bottom = std::max(extent.second, std::min(bottom, (extent.second + below) / 2));
        }
        spans.push_back({top, std::max(top, bottom)});
    }
    std::sort(breaks.begin(), breaks.end());
}

// The page's close: the lines of text after its last table (an estimate's conditions and the
// date its prices hold until), or its last paragraph when it has no table; nothing when the page
// ends on a table. Empty lines do not count.
std::optional<Unbreakable> Closing(QTextDocument& document, QTextTable** lastTable) {
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    *lastTable = nullptr;
    const QList<QTextFrame*> frames = document.rootFrame()->childFrames();
    for (auto it = frames.rbegin(); it != frames.rend() && !*lastTable; ++it)
        *lastTable = qobject_cast<QTextTable*>(*it);
    const int after = *lastTable ? (*lastTable)->lastPosition() : -1;
    std::optional<Unbreakable> closing;
    for (QTextBlock block = document.lastBlock(); block.isValid() && block.position() > after;
         block = block.previous()) {
        const QTextLayout* lines = block.layout();
        if (!lines || block.text().trimmed().isEmpty()) continue;
        const QRectF box = layout.blockBoundingRect(block);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = box.top() + line.y();
            const qreal bottom = top + line.height();
            if (!closing) closing = Unbreakable{top, bottom};
            closing->top = std::min(closing->top, top);
            closing->bottom = std::max(closing->bottom, bottom);
        }
        // Without a table, the last paragraph alone.
        if (!*lastTable && closing) break;
    }
    return closing;
}

// The top of the unbreakable stretch that ends last at or above `at`, widened to whatever
// stretch it is part of (a figures' line to its table's row); `at` itself when nothing is.
qreal StretchAbove(const std::vector<Unbreakable>& spans, qreal at) {
    const Unbreakable* above = nullptr;
    for (const Unbreakable& span : spans)
        if (span.bottom <= at + 0.5 && span.bottom > span.top &&
            (!above || span.bottom > above->bottom + 0.5 ||
             (span.bottom > above->bottom - 0.5 && span.top < above->top)))
            above = &span;
    if (!above) return at;
    qreal top = above->top;
    for (bool moved = true; moved;) {
        moved = false;
        for (const Unbreakable& span : spans)
            if (span.top < top - 0.5 && span.bottom > top + 0.5) {
                top = span.top;
                moved = true;
            }
    }
    return top;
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
    PagedDocument();
    return int(sheetTops_.size()) - 1;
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
    const qreal top = sheetTops_[size_t(page - 1)];
    const qreal bottom = sheetTops_[size_t(page)];
    // The first sheet starts with the page's own margin; the others are given the same.
    const qreal margin = page > 1 ? PagedDocument().documentMargin() : 0;
    painter.translate(0, margin - top);
    PagedDocument().drawContents(&painter, QRectF(0, top, pageWidth_, bottom - top));
    return image;
}

QTextDocument& HtmlLabel::PagedDocument() {
    if (!paged_) {
        paged_ = new QTextDocument(this);
        DressDocument(*paged_);
        paged_->setHtml(documentHtml_);
        // Laid out in one long sheet and cut here, between rows and lines: the text layout's own
        // paging moves a cell's picture to the next sheet and leaves the row's figures cut.
        paged_->setTextWidth(pageWidth_);
        PlanSheets();
    }
    return *paged_;
}

void HtmlLabel::PlanSheets() {
    std::vector<qreal> breaks;
    std::vector<Unbreakable> spans;
    Survey(*paged_, breaks, spans);
    const qreal margin = paged_->documentMargin();
    const qreal end = paged_->size().height();
    // The close of the page never stands alone on the last sheet: a sheet that held only the
    // date the prices hold until, or only the conditions, would be printed for a line. It goes
    // with the last line above the totals, the totals and itself; with less when all of that
    // is taller than a sheet.
    QTextTable* lastTable = nullptr;
    if (const std::optional<Unbreakable> closing = Closing(*paged_, &lastTable)) {
        const qreal room = std::max<qreal>(1, pageHeight_ - 2 * margin);
        std::vector<qreal> tops;
        if (lastTable) {
            const qreal tableTop = paged_->documentLayout()->frameBoundingRect(lastTable).top();
            tops = {StretchAbove(spans, tableTop), tableTop, StretchAbove(spans, closing->top)};
        } else {
            tops = {StretchAbove(spans, closing->top)};
        }
        tops.push_back(closing->top);
        for (const qreal top : tops)
            if (closing->bottom - top <= room) {
                spans.push_back({top, closing->bottom});
                break;
            }
    }
    sheetTops_.assign(1, 0);
    qreal top = 0;
    for (;;) {
        // The room a sheet leaves for the page: all but the margin below it, and above it but
        // on the first sheet, whose margin is the page's own.
        const qreal room = std::max<qreal>(1, pageHeight_ - margin - (sheetTops_.size() > 1 ? margin : 0));
        qreal cut = top + room;
        bool forced = false;
        for (qreal b : breaks)
            if (b > top + 0.5 && b < end - margin - 0.5 && b <= cut) {
                cut = b;
                forced = true;
                break;
            }
        if (!forced) {
            if (cut >= end - margin) break;
            // Up to the top of whatever the cut would split, as long as that leaves something on
            // the sheet; a stretch taller than a sheet is cut where it falls.
            for (bool moved = true; moved;) {
                moved = false;
                for (const Unbreakable& span : spans)
                    if (span.top < cut - 0.5 && span.bottom > cut + 0.5 && span.top > top + 0.5) {
                        cut = span.top;
                        moved = true;
                    }
            }
        }
        sheetTops_.push_back(cut);
        top = cut;
    }
    sheetTops_.push_back(end);
}

void HtmlLabel::DropPagedDocument() {
    delete paged_;
    paged_ = nullptr;
    sheetTops_.clear();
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
