// The HTML label: a read-only HTML page that asks its owner for every picture it shows and can
// lay its page out on sheets of a given size and render each sheet as an image for printing.
#pragma once

#include <QImage>
#include <QString>
#include <QTextBrowser>

#include <map>
#include <vector>

class QTextDocument;

namespace dovrelia {

class HtmlLabel : public QTextBrowser {
    Q_OBJECT
  public:
    explicit HtmlLabel(QWidget* parent = nullptr);
    ~HtmlLabel() override;

    // The page as set; setting it replaces the whole document and forgets every picture.
    const QString& DocumentHTML() const { return documentHtml_; }
    void SetDocumentHTML(const QString& html);
    // Repaints the page as it stands.
    void Refresh();

    // While printing mode is on, the page is laid out on pages of PageWidth x PageHeight pixels.
    bool PrintingMode() const { return printingMode_; }
    void SetPrintingMode(bool on);
    int PageWidth() const { return pageWidth_; }
    void SetPageWidth(int pixels);
    int PageHeight() const { return pageHeight_; }
    void SetPageHeight(int pixels);
    int PrintScaleFactor() const { return printScaleFactor_; }
    void SetPrintScaleFactor(int factor); // below 1 counts as 1
    // The number of pages of the page size (0 outside printing mode or without a page size).
    int PageCount();
    // The largest whole f in 1..8 for which a (w*f) x (h*f) image holds at most 16,777,216
    // pixels; 0 when w or h is not above 0.
    static int GetMaxPrintScaleFactor(int width, int height);
    // Page p (from 1) rendered on white at PageWidth*s x PageHeight*s pixels, s the print scale
    // factor; a null image for a page that does not exist.
    QImage GetPageImage(int page);

  signals:
    // Raised once for each distinct picture source of the page, with the source as written;
    // the handler sets *image (left null: an empty picture).
    void LoadImage(const QString& source, QImage* image);

  protected:
    QVariant loadResource(int type, const QUrl& name) override;
    bool viewportEvent(QEvent* event) override;

  private:
    QString SourceOf(const QUrl& url) const;
    QTextDocument& PagedDocument();
    void PlanSheets();
    void DropPagedDocument();

    QString documentHtml_;
    bool printingMode_ = false;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int printScaleFactor_ = 1;
    std::map<QString, QImage> pictures_;
    // The page laid out on sheets (a child of the label), made when first needed in printing
    // mode and dropped when the page or the sheet changes.
    QTextDocument* paged_ = nullptr;
    // Where each sheet starts on the laid-out page, then where the page ends: never inside a
    // line or a table row, unless it is taller than a sheet.
    std::vector<qreal> sheetTops_;
};

} // namespace dovrelia
