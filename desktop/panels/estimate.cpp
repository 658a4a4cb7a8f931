#include "desktop/panels/estimate.h"
#include "desktop/shell/regular_file.h"

#include "desktop/client/locale.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/template_file.h"
#include "engine/base/money_rounding.h"
#include "platform/kernel/safe_save.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace dovrelia {

namespace {

// The object information of an estimate entry's children.
constexpr int32_t kInfoComponentType = 33;
constexpr int32_t kInfoValid = 58;
constexpr int32_t kInfoPlaced = 59;

// The engine's keywords.
const QString kUnitPrice = QStringLiteral("@Object.SellingUnitPriceVATIncl(2)");
const QString kNumber = QStringLiteral("@Object.Number()");
const QString kDescription1 = QStringLiteral("@Object.Description(1,1)");
const QString kDescription2 = QStringLiteral("@Object.Description(2,2)");
const QString kReference = QStringLiteral("@Object.CatalogueReference()");
const QString kQuantity = QStringLiteral("@Object.Quantity()");
const QString kTotalPrice = QStringLiteral("@Object.SellingTotalPriceVATIncl(2)");
const QString kSceneTotal = QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)");
const QString kSceneNetTotal = QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)");
const QString kSceneVat = QStringLiteral("@Scene.VATAmount(2)");

// Under this program title the quantity of a free entry is still shown.
const QString kQuantityTitle = QStringLiteral("Fenmora, ma salle de bains avec Trevalsi");

// The templates that hold placeholders (the row footer holds none).
enum class Piece { Header, RowHeader, Row, Footer };

struct Placeholder {
    QLatin1StringView text;
    Piece piece;
};

// Every placeholder of every template: at an "@" the longest that matches is the one written
// there, so that "@CF" is never taken for "@C" followed by "F".
constexpr Placeholder kPlaceholders[] = {
    {QLatin1StringView("@LOGO"), Piece::Header},  {QLatin1StringView("@WLOGO"), Piece::Header},
    {QLatin1StringView("@HLOGO"), Piece::Header}, {QLatin1StringView("@CB"), Piece::Header},
    {QLatin1StringView("@DATE"), Piece::Header},  {QLatin1StringView("@CF"), Piece::RowHeader},
    {QLatin1StringView("@I"), Piece::RowHeader},  {QLatin1StringView("@UP"), Piece::Row},
    {QLatin1StringView("@N"), Piece::Row},        {QLatin1StringView("@D"), Piece::Row},
    {QLatin1StringView("@C"), Piece::Row},        {QLatin1StringView("@R"), Piece::Row},
    {QLatin1StringView("@Q"), Piece::Row},        {QLatin1StringView("@TP"), Piece::Row},
    {QLatin1StringView("@T"), Piece::Footer},     {QLatin1StringView("@X"), Piece::Footer},
    {QLatin1StringView("@V"), Piece::Footer},     {QLatin1StringView("@RM"), Piece::Footer},
};

using Values = std::vector<std::pair<QLatin1StringView, QString>>;

// The template with its own placeholders replaced in one pass: what is put in is never looked
// at again, and a placeholder of another template stays as written.
QString Fill(const QString& text, Piece piece, const Values& values) {
    QString out;
    out.reserve(text.size() + 256);
    const QStringView view(text);
    qsizetype from = 0;
    while (from < view.size()) {
        const qsizetype at = view.indexOf(QLatin1Char('@'), from);
        if (at < 0) {
            out += view.mid(from);
            break;
        }
        out += view.mid(from, at - from);
        const QStringView rest = view.mid(at);
        const Placeholder* best = nullptr;
        for (const Placeholder& p : kPlaceholders)
            if (rest.startsWith(p.text) && (!best || p.text.size() > best->text.size())) best = &p;
        if (!best) {
            out += QLatin1Char('@');
            from = at + 1;
            continue;
        }
        if (best->piece == piece) {
            for (const auto& [name, value] : values)
                if (name == best->text) {
                    out += value;
                    break;
                }
        } else {
            out += best->text;
        }
        from = at + best->text.size();
    }
    return out;
}

// The names of a relative path, "\" and "/" both separating them, "." and empty names dropped.
// Nothing for an absolute path, a drive or scheme, or a ".." anywhere.
std::optional<QStringList> RelativeNames(const QString& path) {
    if (path.isEmpty() || path.contains(QLatin1Char(':')) || path.contains(QChar(0))) return {};
    if (path.front() == QLatin1Char('\\') || path.front() == QLatin1Char('/')) return {};
    QStringList names;
    for (const QString& name : QString(path)
                                   .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                   .split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("..")) return {};
        if (name != QLatin1String(".")) names.append(name);
    }
    return names;
}

// The host path of `names` under `folder`, each found as the disk spells it when the exact name
// is missing (the files were written for a system blind to letter case); "" when a name is
// missing or any step, symbolic links resolved, leaves the folder. Only folders inside it are
// ever listed.
QString FindInside(const QString& folder, const QStringList& names) {
    if (folder.isEmpty()) return {};
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) return {};
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    QString current = root;
    for (const QString& name : names) {
        const QDir dir(current);
        QString next = dir.filePath(name);
        if (!QFileInfo::exists(next)) {
            const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
            const auto found = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
                return e.compare(name, Qt::CaseInsensitive) == 0;
            });
            if (found == entries.end()) return {};
            next = dir.filePath(*found);
        }
        const QString canonical = QFileInfo(next).canonicalFilePath();
        if (canonical.isEmpty() || (canonical != root && !canonical.startsWith(prefix))) return {};
        current = canonical;
    }
    return current;
}

// A value rounded to the cent by the engine's one rounding of money (orvex::RoundMoney: half
// away from zero on its decimal value, so that 161.625 held as 161.62499999999997 goes up as a
// cashier rounds it, and as the estimate's own lines are rounded): its sign, whole digits and
// two decimals. Nothing for an infinite or undefined value.
struct Cents {
    bool negative = false;
    std::string whole;
    std::string decimals;
};

std::optional<Cents> RoundToCents(double value) {
    if (!std::isfinite(value)) return {};
    value = orvex::RoundMoney(value, 2);
    // Its digits: the shortest text of the double nearest its 15 significant digits, which
    // holds every cent of a rounded amount (and, beyond the amounts the rounding reaches, the
    // digits the double holds, none of them past the first decimal).
    char significant[40];
    const auto [significantEnd, significantError] =
        std::to_chars(significant, significant + sizeof significant, value,
                      std::chars_format::scientific, 14);
    if (significantError != std::errc()) return {};
    std::from_chars(significant, significantEnd, value, std::chars_format::scientific);
    // Room for the longest fixed text of a double (about 330 characters for the smallest).
    char buffer[512];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return {};
    std::string text(buffer, end);
    Cents cents;
    if (!text.empty() && text.front() == '-') {
        cents.negative = true;
        text.erase(0, 1);
    }
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : text.substr(point + 1);
    decimals.resize(2, '0');
    const std::string digits = whole + decimals;
    cents.whole = digits.substr(0, digits.size() - 2);
    cents.decimals = digits.substr(digits.size() - 2);
    // No "-0,00".
    if (digits.find_first_not_of('0') == std::string::npos) cents.negative = false;
    return cents;
}

void Warn(const QString& text) {
    qWarning().noquote() << QStringLiteral("Dovrelia: the estimate: ") + text;
}

QString Escaped(const QString& engineText) {
    return engineText.toHtmlEscaped();
}

// One build of the page: the settings, the separators and the coefficient read once, the
// templates read at each use.
class PageBuilder {
  public:
    explicit PageBuilder(const DesktopState& state)
        : state_(state), scene_(state.orvantis->Scene()), sid_(state.lSessionId),
          separator_(SystemDecimalSeparator()) {}

    QString Build() {
        const SettingsFile settings = SettingsFile::Of(state_);
        auto text = [&settings](const char* section, const char* key, const char* def) {
            return settings.Text(section, key, QString::fromLatin1(def), 63);
        };
        const QString logo = text("Application", "Logo", "logo.jpg");
        const QString logoWidth = text("Application", "LogoWidth", "130");
        const QString logoHeight = text("Application", "LogoHeight", "100");
        const QString header = text("Estimate", "Header", "header.htm");
        const QString rowHeader = text("Estimate", "RowHeader", "rowheader.htm");
        const QString rowHeaderAlt = text("Estimate", "RowHeader_Alt", "rowheader_alt.htm");
        row_ = text("Estimate", "Row", "row.htm");
        const QString rowFooter = text("Estimate", "RowFooter", "rowfooter.htm");
        const QString footer = text("Estimate", "Footer", "footer.htm");
        const QString borderColour = text("Estimate", "BorderColor", "6ABA57");
        const QString backColour = text("Estimate", "BackGroundColor", "C8E4C0");
        // The date the prices hold until, as the last activation read it, or as DOV.INI gives
        // it when the window has not been activated since (a page built at once, printed).
        const QString validity =
            state_.strPriceValidityDate.isEmpty()
                ? settings.Text("Application", "PriceValidityDate", QString(), 31)
                : state_.strPriceValidityDate;

        const QDate today = Today();
        QString page = Fill(
            Template(header), Piece::Header,
            {{QLatin1StringView("@LOGO"), logo},
             {QLatin1StringView("@WLOGO"), logoWidth},
             {QLatin1StringView("@HLOGO"), logoHeight},
             {QLatin1StringView("@CB"), borderColour},
             {QLatin1StringView("@DATE"),
              QStringLiteral("%1-%2-%3").arg(today.day()).arg(today.month()).arg(today.year())}});

        const int32_t entries = scene_.HeadingGetParentsNb(sid_, 0, 1);
        for (int32_t u = 1; u <= entries; ++u) {
            const int32_t id = scene_.HeadingGetParentId(sid_, 0, 1, u);
            const int32_t k = scene_.HeadingGetParentOccurrencesNb(sid_, 0, 1, u);
            const QString opening = Template(u % 2 == 1 ? rowHeader : rowHeaderAlt);
            const QString image = QString::number(id) + QStringLiteral(".JPG");
            // The picture goes where the page asks for it; without a session folder there is
            // nowhere to write it. It is the page's own, drawn again at each build and gone
            // with the session's folder: not flushed to the disk (the designer keeps nothing
            // by it, and each flush may cost tens of milliseconds).
            if (!state_.sessionImageFolder.isEmpty()) {
                const platform::ScratchSaves scratch;
                scene_.ObjectExportImage(sid_, id, 1, 4,
                                         QDir(state_.sessionImageFolder).filePath(image), 80, 80,
                                         QString(), false, 75, 2);
            }
            page += Fill(
                opening, Piece::RowHeader,
                {{QLatin1StringView("@CF"), backColour},
                 {QLatin1StringView("@I"), QStringLiteral("Images\\") + state_.strSessionFolder +
                                               QLatin1Char('\\') + image}});
            page += EntryRow(id, k);
            page += OptionRows(id, k);
            page += Template(rowFooter);
        }

        // The customer adds up what the page prints: the total is the sum of the lines' totals
        // as printed, then the discounts of the headings and of the scene (the net total less
        // the lines' total, printed as the discount), each to the cent.
        const QString closing = Template(footer);
        const QString of = QStringLiteral("the scene");
        const std::optional<double> gross =
            Number(scene_.SceneGetKeywordInfo(sid_, kSceneTotal), kSceneTotal, of);
        const std::optional<double> net =
            Number(scene_.SceneGetKeywordInfo(sid_, kSceneNetTotal), kSceneNetTotal, of);
        // Without both totals the discount is unknown, and so is the page's total.
        QString total, discount;
        const std::optional<int64_t> netCents = net ? CentsOf(*net * Coefficient()) : std::nullopt;
        const std::optional<int64_t> grossCents =
            gross ? CentsOf(*gross * Coefficient()) : std::nullopt;
        if (gross && net && (!netCents || !grossCents))
            Warn(QStringLiteral("the totals of the scene are beyond any price; the page's "
                                "total stays empty"));
        if (netCents && grossCents && !printedOverflow_) {
            const int64_t off = netCents.value_or(0) - grossCents.value_or(0);
            int64_t sum = 0;
            if (!__builtin_add_overflow(printed_, off, &sum)) {
                total = CentsText(sum);
                discount = CentsText(off);
            }
        }
        const QString vat = Price(scene_.SceneGetKeywordInfo(sid_, kSceneVat), 1, kSceneVat, of);
        page += Fill(closing, Piece::Footer,
                     {{QLatin1StringView("@T"), total},
                      {QLatin1StringView("@RM"), discount},
                      {QLatin1StringView("@X"), vat},
                      {QLatin1StringView("@V"), validity}});
        return page;
    }

  private:
    // The usable text of a template of the language's folder; a missing one adds nothing and
    // is told once a build. The file is read at each use; where it lies is looked for once a
    // build, the walk of the installation's folders (links resolved, letter case matched)
    // costing many times the read in a page of many entries.
    QString Template(const QString& fileName) {
        // A page reads each template once, however many of its rows take it.
        if (const auto read = texts_.find(fileName); read != texts_.end()) return read->second;
        auto known = paths_.find(fileName);
        if (known == paths_.end()) {
            const QString relative =
                QStringLiteral("DOC/") + state_.strLanguage + QLatin1Char('/') + fileName;
            const std::optional<QStringList> names = RelativeNames(relative);
            known =
                paths_
                    .emplace(fileName, names ? FindInside(state_.installFolder, *names) : QString())
                    .first;
        }
        const QString& path = known->second;
        const QFileInfo file(path);
        if (path.isEmpty() || !file.isFile() || !file.isReadable()) {
            if (missing_.insert(fileName).second)
                Warn(QStringLiteral("the template \"%1\" cannot be read from %2/DOC/%3; "
                                    "it adds nothing to the page")
                         .arg(fileName, state_.installFolder, state_.strLanguage));
            return {};
        }
        return texts_.emplace(fileName, ReadTemplateFile(path)).first->second;
    }

    QString Keyword(int32_t id, const QString& keyword) {
        return scene_.ObjectGetKeywordInfo(sid_, id, keyword);
    }

    std::optional<double> Number(const QString& text, const QString& keyword, const QString& of) {
        std::optional<double> n = EstimateNumber(text, separator_);
        if (!n)
            Warn(QStringLiteral("%1 of %2 is \"%3\", not a number; its cell stays empty")
                     .arg(keyword, of, text));
        return n;
    }

    double Coefficient() const { return state_.lCoefficient / 100.0; }

    // An amount in whole cents, as the page prints it; none for an amount no price reaches:
    // ten thousand billion, beyond which the engine's numbers no longer hold the cents.
    static std::optional<int64_t> CentsOf(double value) {
        constexpr size_t kMostDigits = 13 + 2; // whole units and the cents
        const std::optional<Cents> c = RoundToCents(value);
        if (!c || c->whole.size() + c->decimals.size() > kMostDigits) return std::nullopt;
        int64_t cents = 0;
        for (const char d : c->whole + c->decimals)
            cents = cents * 10 + (d - '0');
        return c->negative ? -cents : cents;
    }

    QString CentsText(int64_t cents) const {
        return FormatValue(double(cents) / 100.0, state_.strDecimalChar);
    }

    // factor times the number of the text, scaled by the coefficient, as a price.
    QString Price(const QString& text, int32_t factor, const QString& keyword, const QString& of) {
        const std::optional<double> n = Number(text, keyword, of);
        if (!n) return {};
        return FormatValue(double(factor) * *n * Coefficient(), state_.strDecimalChar);
    }

    // A line's total as Price prints it, with its cents (0 when it is not a number).
    std::pair<QString, int64_t> LineTotal(const QString& text, int32_t factor, const QString& of) {
        const std::optional<double> n = Number(text, kTotalPrice, of);
        if (!n) return {};
        const std::optional<int64_t> cents = CentsOf(double(factor) * *n * Coefficient());
        if (!cents) {
            Warn(QStringLiteral("%1 of %2 is \"%3\", beyond any price; its cell stays empty")
                     .arg(kTotalPrice, of, text));
            return {};
        }
        return {CentsText(*cents), *cents};
    }

    // A row of the row template; its total counts in the page's total once it is printed.
    QString Row(const Values& values, int64_t cents) {
        QString row = Fill(Template(row_), Piece::Row, values);
        if (!row.isEmpty() && __builtin_add_overflow(printed_, cents, &printed_))
            printedOverflow_ = true;
        return row;
    }

    QString Quantity(const QString& text, int32_t factor, const QString& of) {
        const std::optional<double> n = Number(text, kQuantity, of);
        if (!n) return {};
        return FormatQuantity(double(factor) * *n, state_.strDecimalChar);
    }

    static QString Object(int32_t id) { return QStringLiteral("object %1").arg(id); }

    QString SecondLine(int32_t id) {
        const QString line = Keyword(id, kDescription2);
        return line.isEmpty() ? QString() : Escaped(line) + QStringLiteral("<BR>");
    }

    QString EntryRow(int32_t id, int32_t k) {
        const QString p = Keyword(id, kUnitPrice);
        if (p.isEmpty()) return {};
        // A free entry (price "0") shows no prices and no reference.
        const bool free = p == QLatin1String("0");
        const QString of = Object(id);
        const QString unit = free ? QString() : Price(p, 1, kUnitPrice, of);
        const QString number = Escaped(Keyword(id, kNumber));
        const QString first = Escaped(Keyword(id, kDescription1));
        const QString second = SecondLine(id);
        const QString reference = free ? QStringLiteral(" ") : Escaped(Keyword(id, kReference));
        const QString quantity = free && state_.applicationTitle != kQuantityTitle
                                     ? QString()
                                     : Quantity(Keyword(id, kQuantity), k, of);
        const auto [total, cents] =
            free ? std::pair<QString, int64_t>() : LineTotal(Keyword(id, kTotalPrice), k, of);
        return Row({{QLatin1StringView("@UP"), unit},
                    {QLatin1StringView("@N"), number},
                    {QLatin1StringView("@D"), first},
                    {QLatin1StringView("@C"), second},
                    {QLatin1StringView("@R"), reference},
                    {QLatin1StringView("@Q"), quantity},
                    {QLatin1StringView("@TP"), total}},
                   cents);
    }

    QString OptionRows(int32_t id, int32_t k) {
        QString rows;
        const int32_t children = scene_.ObjectGetChildrenNb(sid_, id, 0);
        for (int32_t rank = 1; rank <= children; ++rank) {
            const int32_t child = scene_.ObjectGetChildId(sid_, id, rank, 0);
            const QString type = scene_.ObjectGetInfo(sid_, child, kInfoComponentType);
            const QString placed = scene_.ObjectGetInfo(sid_, child, kInfoPlaced);
            const QString valid = scene_.ObjectGetInfo(sid_, child, kInfoValid);
            const QString price = Keyword(child, kUnitPrice);
            const QString quantity = Keyword(child, kQuantity);
            bool numeric = false;
            const int typeNumber = type.trimmed().toInt(&numeric);
            // Only the options (component type 0) that are placed, valid, priced and wanted.
            if (placed != QLatin1String("1") || valid != QLatin1String("1") || !numeric ||
                typeNumber != 0 || price.isEmpty() || quantity == QLatin1String("0"))
                continue;
            const QString of = Object(child);
            const QString first = Escaped(Keyword(child, kDescription1));
            const QString second = SecondLine(child);
            const QString reference = Escaped(Keyword(child, kReference));
            const QString unit = Price(price, 1, kUnitPrice, of);
            const QString shown = Quantity(quantity, k, of);
            const auto [total, cents] = LineTotal(Keyword(child, kTotalPrice), k, of);
            rows += Row({{QLatin1StringView("@UP"), unit},
                         {QLatin1StringView("@N"), QString()},
                         {QLatin1StringView("@D"), first},
                         {QLatin1StringView("@C"), second},
                         {QLatin1StringView("@R"), reference},
                         {QLatin1StringView("@Q"), shown},
                         {QLatin1StringView("@TP"), total}},
                        cents);
        }
        return rows;
    }

    const DesktopState& state_;
    SceneObject& scene_;
    const int32_t sid_;
    const QString separator_;
    QString row_;
    int64_t printed_ = 0; // the lines' totals as printed, in cents
    bool printedOverflow_ = false; // their sum could not be held: the page's total stays empty
    std::set<QString> missing_;
    std::map<QString, QString> texts_; // the templates read for this page
    std::map<QString, QString> paths_; // template file name: its path found in this build
};

} // namespace

QString FormatValue(double dValue, const QString& strDecimalChar) {
    const std::optional<Cents> cents = RoundToCents(dValue);
    if (!cents) return {};
    return QString::fromLatin1(cents->negative ? "-" : "") + QString::fromStdString(cents->whole) +
           strDecimalChar + QString::fromStdString(cents->decimals);
}

QString FormatQuantity(double value, const QString& strDecimalChar) {
    const std::optional<Cents> cents = RoundToCents(value);
    if (!cents) return {};
    std::string decimals = cents->decimals;
    while (!decimals.empty() && decimals.back() == '0')
        decimals.pop_back();
    QString text =
        QString::fromLatin1(cents->negative ? "-" : "") + QString::fromStdString(cents->whole);
    if (!decimals.empty()) text += strDecimalChar + QString::fromStdString(decimals);
    return text;
}

std::optional<double> EstimateNumber(const QString& text, const QString& separator) {
    const QString t = text.trimmed();
    std::string ascii;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        if (t[i] == QLatin1Char('-')) ascii += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ascii += char(c.unicode());
            digits = true;
            ++i;
        } else if (!point && !separator.isEmpty() && QStringView(t).mid(i).startsWith(separator)) {
            ascii += '.';
            point = true;
            i += separator.size();
        } else {
            return {};
        }
    }
    if (!digits) return {};
    // "7," and ",5" are numbers as the user writes them.
    if (ascii.back() == '.') ascii.pop_back();
    const size_t dot = ascii.find('.');
    if (dot != std::string::npos && (dot == 0 || ascii[dot - 1] == '-')) ascii.insert(dot, 1, '0');
    double value = 0;
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || !std::isfinite(value)) return {};
    return value;
}

QString EstimatePicturePath(const DesktopState& state, const QString& source) {
    std::optional<QStringList> names = RelativeNames(source);
    if (!names || names->isEmpty()) return {};
    QString folder = state.installFolder;
    // The entry pictures are written by the program, so they live in the per-user folder.
    if (names->size() > 1 &&
        names->front().compare(QLatin1String("Images"), Qt::CaseInsensitive) == 0) {
        folder = state.userFolder.isEmpty()
                     ? QString()
                     : QDir(state.userFolder).filePath(QStringLiteral("Images"));
        names->removeFirst();
    }
    const QString path = FindInside(folder, *names);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return {};
    return path;
}

QImage LoadEstimatePicture(const DesktopState& state, const QString& source) {
    const QString path = EstimatePicturePath(state, source);
    if (path.isEmpty()) {
        Warn(QStringLiteral("the picture \"%1\" names no file of the installation or images "
                            "folder; it stays empty")
                 .arg(source));
        return {};
    }
    QString why;
    QImage image = ReadImageFile(path, &why);
    if (image.isNull())
        Warn(QStringLiteral("the picture \"%1\" cannot be loaded (%2); it stays empty")
                 .arg(path, why));
    return image;
}

QString BuildEstimatePage(const DesktopState& state) {
    return PageBuilder(state).Build();
}

EstimatePage::EstimatePage(DesignSession& session, HtmlLabel* estimate)
    : session_(session), estimate_(estimate) {
    connect(estimate_, &HtmlLabel::LoadImage, this, [this](const QString& source, QImage* image) {
        if (!image) return;
        // Told before the read: a file changed meanwhile is read again at the next build.
        taken_[source] = StampOf(source);
        *image = LoadEstimatePicture(session_.State(), source);
    });
}

EstimatePage::~EstimatePage() = default;

EstimatePage::PictureStamp EstimatePage::StampOf(const QString& source) const {
    PictureStamp stamp;
    stamp.path = EstimatePicturePath(session_.State(), source);
    struct stat st {};
    if (stamp.path.isEmpty() || ::stat(QFile::encodeName(stamp.path).constData(), &st) != 0)
        return stamp;
    stamp.device = qint64(st.st_dev);
    stamp.inode = qint64(st.st_ino);
    stamp.size = qint64(st.st_size);
    stamp.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

bool EstimatePage::PicturesAsTaken() const {
    return std::all_of(taken_.begin(), taken_.end(),
                       [this](const auto& taken) { return StampOf(taken.first) == taken.second; });
}

void EstimatePage::Generate() {
    HtmlLabel* label = estimate_;
    QString page = BuildEstimatePage(session_.State());
    // The same page over the same pictures (the engine leaves a picture drawn again alike
    // untouched in its file) is shown as it stands: laying a page of many entries out again,
    // twice more when the label shows and when its scroll bar comes, costs more than building it.
    if (page.isEmpty() || page != label->DocumentHTML() || !PicturesAsTaken()) {
        taken_.clear();
        label->SetDocumentHTML(page);
    } else {
        // As a page set anew shows: from its top, nothing selected.
        label->setTextCursor(QTextCursor(label->document()));
        label->verticalScrollBar()->setValue(0);
        label->horizontalScrollBar()->setValue(0);
    }
    label->Refresh();
}

} // namespace dovrelia
