// The estimate: the priced list of what the scene holds, as an HTML page of the article-list
// step. The engine gives the entries and their prices; the program pours them into the six
// HTML templates of the current language and answers the page's picture requests.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <map>
#include <optional>

namespace dovrelia {

class HtmlLabel;
class DesignSession;
struct DesktopState;

// A price as text: the value rounded to the cent as the engine rounds money (half away from
// zero on its decimal value: 2.675 gives 2.68), always two decimals after `strDecimalChar`, no
// thousands separator ("-3,46", "1000000,00"). An infinite or undefined value gives "".
QString FormatValue(double dValue, const QString& strDecimalChar);

// A quantity as text: rounded as a price, but without trailing zeros, and without the
// decimal character when nothing follows it ("6", "3,75").
QString FormatQuantity(double value, const QString& strDecimalChar);

// The number of an engine's text by the user's decimal separator: an optional sign, digits
// and at most one separator with digits around it, blanks around it ignored. Nothing for any
// other text (an empty one included).
std::optional<double> EstimateNumber(const QString& text, const QString& separator);

// The host path of the file a picture request of the page names, or "" when it names none that
// may be read. A source is a relative path, backslashes or slashes between its names, without
// "..": one beginning with "Images\" lies in the per-user images folder (where the session's
// entry images are written), any other in the installation folder. Names are found without
// regard to letter case; a path that leaves its folder, even through a symbolic link, names
// nothing.
QString EstimatePicturePath(const DesktopState& state, const QString& source);

// The picture of a request: an empty picture when the source names no readable picture.
QImage LoadEstimatePicture(const DesktopState& state, const QString& source);

// The whole page for the scene of the state's session. Every template is read from disk at
// each use; each entry's picture is exported into the session image folder on the way.
QString BuildEstimatePage(const DesktopState& state);

// The window's estimate: builds the page into its HTML label and answers the label's
// picture requests.
class EstimatePage : public QObject {
    Q_OBJECT
  public:
    // Connects the picture requests of the window's Estimate label.
    EstimatePage(DesignSession& session, HtmlLabel* estimate);
    ~EstimatePage() override;

    // Builds the page from scratch and shows it. A page the label already shows, every picture
    // it took still in its file as it was read, is left laid out as it is.
    void Generate();

  private:
    // What stat told of a picture's file when the label took it (nothing there: all zero).
    struct PictureStamp {
        QString path;
        qint64 device = 0, inode = 0, size = 0;
        qint64 changed = 0, modified = 0; // nanoseconds
        bool operator==(const PictureStamp&) const = default;
    };
    PictureStamp StampOf(const QString& source) const;
    bool PicturesAsTaken() const;

    DesignSession& session_;
    HtmlLabel* estimate_;
    // The pictures the label took for the page it shows, by source.
    std::map<QString, PictureStamp> taken_;
};

} // namespace dovrelia
