// The program's printer object: a print job made of pages, each with its own orientation, on
// which pictures are painted and lines of text printed at positions in twips from the top left
// of the printable area. The job starts at the first painting and is kept in memory until the
// end of the document, which writes it whole: by default one PDF file per job in the per-user
// printed-jobs folder, or the printer chosen in a confirmed printer set-up. A cancelled job
// writes nothing.
#pragma once

#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

class QPagedPaintDevice;

namespace dovrelia {

class PrintJob {
  public:
    enum Orientation { kPortrait = 1, kLandscape = 2 };

    PrintJob();
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The orientation of the current page: of the page being painted when nothing is on it
    // yet, else of the next one.
    int Orientation() const { return orientation_; }
    void SetOrientation(int orientation);

    // The printable area of the current orientation in twips, its origin at the top left.
    double ScaleLeft() const { return 0; }
    double ScaleTop() const { return 0; }
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Where the next line of text goes (twips); a printed line moves it to the start of the
    // line under it.
    QPointF CurrentPosition() const { return current_; }
    void SetCurrentPosition(QPointF twips) { current_ = twips; }
    // The height of a printed line (twips).
    double LineHeight() const;

    // Paints the picture stretched over the rectangle (twips). An empty picture paints nothing
    // but still puts the page into the job.
    void PaintPicture(const QImage& picture, const QRectF& twips);
    // Prints the line at the current position.
    void Print(const QString& line);
    // Ends the current page; the next painting starts a new one.
    void NewPage();
    // Writes the job (nothing when nothing was painted); the path of the PDF file written (by
    // default, or by a chosen printer that prints into a file), an empty text when the job went
    // to a chosen printer or nothing was written.
    QString EndDoc();
    // Drops the job: nothing is written.
    void KillDoc();
    // Whether a job runs (something was painted since the last end or cancel).
    bool JobStarted() const { return !pages_.empty(); }

    // From now on jobs go to the program's printer as the printer set-up configured it.
    void UseChosenPrinter() { chosen_ = true; }
    bool UsesChosenPrinter() const { return chosen_; }

    // The page layout jobs get when no printer was chosen: A4, the printer's own margins.
    static QPageLayout DefaultLayout();
    // Whether a file is a PDF written to its end (a header, and the end-of-file mark in its
    // last bytes): a full disk or a size limit cuts a job short without telling the painter.
    static bool IsWholePdf(const QString& path);

  private:
    struct Item {
        QImage picture; // a picture, or
        QString text;   // a line of text
        QRectF twips;   // the picture's rectangle; the line's top left
    };
    struct Page {
        int orientation = kPortrait;
        std::vector<Item> items;
    };

    Page& CurrentPage();
    QPageLayout Layout(int orientation) const;
    QRectF PrintableTwips(int orientation) const;
    QString NewJobFile() const;
    bool Draw(QPagedPaintDevice& printer);

    int orientation_ = kPortrait;
    QPointF current_;
    std::vector<Page> pages_;
    bool pageOpen_ = false;
    bool chosen_ = false;
    QFont font_;
};

} // namespace dovrelia
