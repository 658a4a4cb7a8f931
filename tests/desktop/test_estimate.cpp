// The estimate page on the recording fake: the six templates and their placeholders replaced
// in one pass, the entries' rows, options and prices, the footer's totals, the prices' text, and
// the page's picture requests answered only from the installation and the per-user images
// folder.
#include "desktop/app/main_form.h"
#include "desktop/panels/estimate.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/html_label.h"
#include "engine/base/money_rounding.h"
#include "platform/kernel/clock.h"
#include "tests/desktop/support/decimal_separator.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/recording_panel_host.h"
#include "tests/desktop/support/warning_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using dovrelia::Value;

namespace {

// 7 March 2008 at noon UTC: the 7th in every time zone.
constexpr int64_t kMarchSeventh2008 = 1204891200000;

// These texts serve twice: as keys of SceneScript::keywords, and inside the call lines that tests
// look for in the fake's log. The lookup is exact, so a keyword the page asks in another spelling
// is answered with an empty text.
const QString kUnitPrice = QStringLiteral("@Object.SellingUnitPriceVATIncl(2)");
const QString kNumber = QStringLiteral("@Object.Number()");
const QString kDescription1 = QStringLiteral("@Object.Description(1,1)");
const QString kDescription2 = QStringLiteral("@Object.Description(2,2)");
const QString kReference = QStringLiteral("@Object.CatalogueReference()");
const QString kQuantity = QStringLiteral("@Object.Quantity()");
const QString kTotalPrice = QStringLiteral("@Object.SellingTotalPriceVATIncl(2)");

using dovreliatest::WarningLog;

// What the engine answers about the scene's estimate.
struct SceneScript {
    // One entry of the estimate: the id of its object and how many times that object occurs. The
    // position in the vector matters, since the scripted answers find an entry by its rank,
    // counted from 1.
    struct Entry {
        int32_t id;
        int32_t k;
    };
    std::vector<Entry> entries;
    // Row texts by object id and keyword. A pair that is not here is answered with an empty text,
    // so an entry given no Object() has no price and gets no row.
    std::map<std::pair<int32_t, QString>, QString> keywords;
    // The children of an object in the order they were added; the page asks for them by rank,
    // counted from 1.
    std::map<int32_t, std::vector<int32_t>> children;
    // Answers by object id and info number; a pair that is not here is answered with an empty
    // text.
    std::map<std::pair<int32_t, int32_t>, QString> infos;
    // The scene's own keywords. One that is not here is answered "0" and not an empty text, so a
    // test that sets no totals still gets a footer of 0,00.
    std::map<QString, QString> scene;

    // An object's row texts.
    void Object(int32_t id, const QString& unit, const QString& quantity, const QString& total,
                const QString& number = QStringLiteral("N1"),
                const QString& first = QStringLiteral("Meuble bas"),
                const QString& second = QString(),
                const QString& reference = QStringLiteral("MB60")) {
        // The texts are stored as given and nothing checks them against each other: the total is
        // not worked out from the unit price and the quantity, so a test must pass three that
        // agree or disagree on purpose.
        keywords[{id, kUnitPrice}] = unit;
        keywords[{id, kQuantity}] = quantity;
        keywords[{id, kTotalPrice}] = total;
        keywords[{id, kNumber}] = number;
        keywords[{id, kDescription1}] = first;
        keywords[{id, kDescription2}] = second;
        keywords[{id, kReference}] = reference;
    }
    // An option of an entry: its component type, placed and valid flags (infos 33, 59, 58).
    void Option(int32_t parent, int32_t id, const QString& type, const QString& placed,
                const QString& valid) {
        // The order of the calls gives the rank under which the page finds the option. Only its
        // flags are set here: without an Object() for the same id its price is empty and it gets
        // no row.
        children[parent].push_back(id);
        infos[{id, 33}] = type;
        infos[{id, 59}] = placed;
        infos[{id, 58}] = valid;
    }
};

// Reads an argument of a recorded call as a whole number. std::get throws if the argument holds
// another type, so a call whose arguments change shape fails loudly. The index is not checked;
// argument 0 is the scene's number, 7 in the expected call lines.
int32_t Long(const std::vector<Value>& args, size_t i) {
    return std::get<int32_t>(args[i]);
}

// The scene of these tests. A test writes its templates, fills a SceneScript, and then calls
// either OnHost(), for the page alone, or Open(), for the whole window; Generate(), Label() and
// Rows() then work the same way for both. State such as the coefficient or the language is set on
// state_ after that and before Generate().
class Estimate : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // Fixes the day that @DATE prints, 7-3-2008, whatever day the tests run.
        platform::SetFakeClock(kMarchSeventh2008);
        // This name appears in the page's picture sources, as in Images\1234\12.JPG.
        state_.strSessionFolder = QStringLiteral("1234");
    }
    void TearDown() override {
        // The base is taken down while the fake clock still stands, and the real time comes back
        // only after that, so the next test does not inherit the date.
        MainWindowFixture::TearDown();
        platform::ClearFakeClock();
    }

    // DOC/FRA is where the page looks with the fixture's starting language. A test that sets
    // strLanguage must write its templates in that language's folder instead.
    void WriteTemplate(const std::string& name, const std::string& bytes) {
        WriteInstallFile("DOC/FRA/" + name, bytes);
    }
    // Templates whose pieces are easy to pick out of the page.
    void WriteMarkedTemplates() {
        // Each piece has its own brackets and letters, so an expected page shows which template
        // gave which part and in what order. Only the row uses braces, which is what lets Rows()
        // cut the rows out.
        WriteTemplate("header.htm", "[H @LOGO|@WLOGO|@HLOGO|@CB|@DATE]");
        WriteTemplate("rowheader.htm", "[RH @CF|@I]");
        WriteTemplate("rowheader_alt.htm", "[RA @CF|@I]");
        WriteTemplate("row.htm", "{@UP|@N|@D|@C|@R|@Q|@TP}");
        WriteTemplate("rowfooter.htm", "[RF]");
        WriteTemplate("footer.htm", "[F @T|@X|@V]");
    }

    // The window opened on the DOV.INI, the scene's answers scripted, the log cleared.
    dovrelia::MainForm& Open(const SceneScript& script, const std::string& ini = "") {
        // The window is opened first: Script() ends by clearing the log, so the calls made while
        // opening do not count in a test's expectations.
        OpenWindow(ini);
        Script(script);
        return *window_;
    }
    // The estimate page alone on a stand-in for the window, with its own page label, on the
    // DOV.INI; the scene's answers scripted, the log cleared.
    void OnHost(const SceneScript& script, const std::string& ini = "") {
        // A test may call this several times, once for each case of a table. The old page must go
        // before the host and the label it was built on are replaced.
        page_.reset();
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        // Written on every call, empty by default, and before the page is built, so the settings
        // of an earlier case do not leak into the next.
        WriteInstallFile("DOV.INI", ini);
        // The label gets the host's client area as its parent, and Qt deletes a child with its
        // parent; hostLabel_ only points at it.
        hostLabel_ = new dovrelia::HtmlLabel(host_->ClientArea());
        page_ = std::make_unique<dovrelia::EstimatePage>(*host_, hostLabel_);
        Script(script);
    }
    // Turns a script into the fake's answers. It can be called again on a live page to change what
    // the engine says, as the test of pages built again does.
    void Script(const SceneScript& script) {
        // The answers share this copy, which lives as long as they do. A change made to the
        // caller's script afterwards is not seen until Script() is called again.
        auto s = std::make_shared<SceneScript>(script);
        // The number of entries bounds the ranks the page asks for next; an empty script gives 0.
        fake_.AnswerWith(
            QStringLiteral("Scene.HeadingGetParentsNb"),
            [s](const std::vector<Value>&) { return Value(int32_t(s->entries.size())); });
        // Argument 3 is the entry's rank from 1, hence the minus one. A rank of 0 or past the end
        // makes at() throw rather than answer something plausible.
        fake_.AnswerWith(QStringLiteral("Scene.HeadingGetParentId"),
                         [s](const std::vector<Value>& a) {
                             return Value(s->entries.at(size_t(Long(a, 3) - 1)).id);
                         });
        // Found by the same rank as the id, so an entry's object and its occurrences always come
        // from the same line of the script.
        fake_.AnswerWith(QStringLiteral("Scene.HeadingGetParentOccurrencesNb"),
                         [s](const std::vector<Value>& a) {
                             return Value(s->entries.at(size_t(Long(a, 3) - 1)).k);
                         });
        // Argument 1 is the object and argument 2 the keyword. Entries and options are both
        // answered here, since both are objects with texts.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetKeywordInfo"),
                         [s](const std::vector<Value>& a) {
                             auto found = s->keywords.find({Long(a, 1), std::get<QString>(a[2])});
                             return Value(found == s->keywords.end() ? QString() : found->second);
                         });
        // An object without options gets an empty list made for it by the map's [], and so answers
        // 0.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildrenNb"),
                         [s](const std::vector<Value>& a) {
                             return Value(int32_t(s->children[Long(a, 1)].size()));
                         });
        // Argument 1 is the parent and argument 2 the child's rank from 1; a rank out of range
        // throws.
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildId"),
                         [s](const std::vector<Value>& a) {
                             return Value(s->children[Long(a, 1)].at(size_t(Long(a, 2) - 1)));
                         });
        // A flag that was not scripted is an empty text, which is neither "0" nor "1".
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"), [s](const std::vector<Value>& a) {
            auto found = s->infos.find({Long(a, 1), Long(a, 2)});
            return Value(found == s->infos.end() ? QString() : found->second);
        });
        // To have the engine answer an empty total, a test must put an empty text in the script;
        // leaving the keyword out gives "0".
        fake_.AnswerWith(
            QStringLiteral("Scene.SceneGetKeywordInfo"), [s](const std::vector<Value>& a) {
                auto found = s->scene.find(std::get<QString>(a[1]));
                return Value(found == s->scene.end() ? QStringLiteral("0") : found->second);
            });
        // From here the log holds only what the page itself asks, which the tests of order and of
        // calls not made rely on.
        fake_.ClearLog();
    }

    // The page built afresh, in the window or on the stand-in.
    QString Generate() {
        // window_ is set only by Open(), so its absence tells that the page stands on the host and
        // that page_ and hostLabel_ are the ones to use.
        if (!window_) {
            page_->Generate();
            return hostLabel_->DocumentHTML();
        }
        window_->EstimateBuilder().Generate();
        return window_->Estimate()->DocumentHTML();
    }
    // The label that Generate() fills, for tests that look at its layout, its scrolling or its
    // picture requests.
    dovrelia::HtmlLabel* Label() const { return window_ ? window_->Estimate() : hostLabel_; }

    // The cells of every row of the marked templates' page.
    static std::vector<QStringList> Rows(const QString& page) {
        // Gives one list of cells for each {...} of the page, in page order. Empty cells are kept
        // by split(), so with the marked row there are always seven, and index 5 is the quantity
        // even when the cells before it are blank.
        std::vector<QStringList> rows;
        // Neither brace may stand inside a match, so two rows that touch are not taken as one. A
        // text put into a row must therefore contain no brace, and no bar either, or the cells
        // would shift.
        static const QRegularExpression row(QStringLiteral("\\{([^{}]*)\\}"));
        for (const auto& match : row.globalMatch(page))
            rows.push_back(match.captured(1).split(QLatin1Char('|')));
        return rows;
    }

    // Where a picture that the page names Images\1234\file really lies: in the session's image
    // folder, not under the installation.
    QString ImagesPath(const QString& file) const {
        return QDir(state_.sessionImageFolder).filePath(file);
    }
    QString ExportLine(int32_t id) const {
        return QStringLiteral("Scene.ObjectExportImage(7, %1, 1, 4, \"%2\", 80, 80, \"\", False, "
                              "75, 2)")
            .arg(id)
            .arg(ImagesPath(QString::number(id) + QStringLiteral(".JPG")));
    }

    // Sets a comma as the user's decimal separator for the whole test. It governs both ways:
    // "10,5" is read as a number and "10.5" is not, and the page prints 12,60.
    dovreliatest::DecimalSeparator comma_{","};
    // The stand-in, the page's label (the stand-in's) and the page, which goes first.
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    // Null until OnHost() is called, and replaced by each call; a pointer taken from it earlier
    // must not be kept.
    dovrelia::HtmlLabel* hostLabel_ = nullptr;
    std::unique_ptr<dovrelia::EstimatePage> page_;
};

// ---------------------------------------------------------------------------------------------
// Templates and placeholders.

TEST_F(Estimate, HeaderRowHeaderAndFooterTakeTheirValuesFromTheDefaultKeys) {
    WriteTemplate("header.htm", "@LOGO|@WLOGO|@HLOGO|@CB|@DATE\n");
    WriteTemplate("rowheader.htm", "@CF|@I\n");
    WriteTemplate("rowheader_alt.htm", "@CF|@I\n");
    WriteTemplate("row.htm", "");
    WriteTemplate("rowfooter.htm", "");
    WriteTemplate("footer.htm", "@V");
    SceneScript scene;
    // No Object() for this entry: without a price it gets its row header but no row.
    scene.entries = {{12, 1}};
    OnHost(scene);
    // Set after the page was built and still printed, because @V is read at Generate().
    state_.strPriceValidityDate = QStringLiteral("31/12/2008");
    // With no settings in DOV.INI, the logo, its two sizes and both colours are built-in defaults.
    // The date has no leading zeros, and the picture's source is made of the session folder and
    // the entry's id.
    EXPECT_EQ(Generate(), QStringLiteral("logo.jpg|130|100|6ABA57|7-3-2008\n"
                                         "C8E4C0|Images\\1234\\12.JPG\n"
                                         "31/12/2008"));
}

// Also shows that values from DOV.INI go in raw: the & of the logo and the angle brackets of the
// colour come out unchanged, while an object's texts are escaped.
TEST_F(Estimate, ConfiguredNamesAndValuesAreUsedAsWritten) {
    // Template names and values of DOV.INI, in the current language's folder, any letter case.
    WriteInstallFile("DOC/ENG/Entete.HTM", "<b>@LOGO @WLOGO @HLOGO @CB</b>");
    // No alternate row header is written and none is missed: one entry uses only the first kind.
    WriteInstallFile("DOC/ENG/ligne.htm", "<i>@CF</i>");
    WriteInstallFile("DOC/ENG/pied.htm", "<p>end</p>");
    SceneScript scene;
    scene.entries = {{3, 1}};
    // The Header setting differs from the file's name in letter case and must still find it. There
    // is no RowFooter setting, so the default name is looked for.
    OnHost(scene, "[Application]\r\nLogo=pics\\logo&co.png\r\nLogoWidth=90\r\nLogoHeight=45\r\n"
                  "[Estimate]\r\nHeader=entete.htm\r\nRowHeader=ligne.htm\r\nFooter=pied.htm\r\n"
                  "BorderColor=<red>\r\nBackGroundColor=F0F0F0\r\n");
    state_.strLanguage = QStringLiteral("ENG");
    WarningLog warnings;
    EXPECT_EQ(Generate(), QStringLiteral("<b>pics\\logo&co.png 90 45 <red></b><i>F0F0F0</i>"
                                         "<p>end</p>"));
    // The entry has no price (no row is read); the row footer of the default name is missing.
    ASSERT_EQ(warnings.Lines().size(), 1) << warnings.Lines().join('\n').toStdString();
    EXPECT_TRUE(warnings.Lines()[0].contains(QLatin1String("rowfooter.htm")));
}

// Each template fills only its own placeholders, stops at <END>, and is gone through once: what a
// value brings in is not searched again.
TEST_F(Estimate, PlaceholdersOfAnotherTemplateAndValuesPutInStayAsWritten) {
    WriteTemplate("header.htm", "@CF @I @UP @TP @T @Dx<END>@LOGO after the end");
    WriteTemplate("rowheader.htm", "@CB @DATE @Q<END>@CF");
    WriteTemplate("rowheader_alt.htm", "");
    // The row does fill @D, yet @DATE must stay whole: a placeholder is taken by its full name,
    // not by the first letters that fit. The @UP after the marker must not appear.
    WriteTemplate("row.htm", "{@CF|@DATE|@CB|@D|@R|@Q|@T|@X}<END>@UP");
    WriteTemplate("rowfooter.htm", "@UP @T<END>xx");
    WriteTemplate("footer.htm", "@TP|@DATE|@T|@X@I");
    SceneScript scene;
    scene.entries = {{12, 1}};
    // The texts carry markup characters and the names of the row's own placeholders. They must
    // come out escaped, with @R and @Q still readable, which a second replacement would have
    // filled.
    scene.Object(12, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5"),
                 QStringLiteral("1"), QStringLiteral("A<B & @R"), QString(),
                 QStringLiteral("R\"@Q\">"));
    scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] = QStringLiteral("5");
    scene.scene[QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)")] = QStringLiteral("5");
    scene.scene[QStringLiteral("@Scene.VATAmount(2)")] = QStringLiteral("1");
    OnHost(scene);
    const QString page = Generate();
    EXPECT_EQ(page, QStringLiteral("@CF @I @UP @TP @T @Dx"
                                   "@CB @DATE @Q"
                                   "{@CF|@DATE|@CB|A&lt;B &amp; @R|R&quot;@Q&quot;&gt;|1|@T|@X}"
                                   "@UP @T"
                                   "@TP|@DATE|5,00|1,00@I"));
    EXPECT_FALSE(page.contains(QLatin1String("after the end")));
    EXPECT_FALSE(page.contains(QLatin1String("xx")));
}

TEST_F(Estimate, ATemplateWithoutMarkerGivesItsFirst15000Bytes) {
    WriteMarkedTemplates();
    std::string big;
    // The byte E9 is a Latin-1 é. It makes the text invalid as UTF-8, so the test also tells how
    // the template's bytes are read.
    for (int i = 0; big.size() < 20000; ++i)
        big += "line " + std::to_string(i) + " caf\xE9\n";
    // Cuts the last line so that the file is exactly 20000 bytes, well past the limit.
    big.resize(20000);
    WriteTemplate("header.htm", big);
    OnHost(SceneScript{});
    const QString page = Generate();
    // The footer must follow whole: the limit is for one template, not for the page. Its amounts
    // are 0,00 because the scene's totals were not scripted, and its last field is empty because
    // no validity date was set.
    ASSERT_TRUE(page.endsWith(QLatin1String("[F 0,00|0,00|]")));
    const QString header = page.left(page.size() - QStringLiteral("[F 0,00|0,00|]").size());
    // One byte gives one character in Latin-1, so 15000 bytes read are 15000 characters shown.
    EXPECT_EQ(header.size(), 15000);
    EXPECT_TRUE(header.contains(QStringLiteral("café")));
    EXPECT_EQ(header, QString::fromLatin1(big.substr(0, 15000)));
}

TEST_F(Estimate, AMissingRowTemplateGivesEntriesWithoutRowsAndOneWarning) {
    WriteMarkedTemplates();
    // Only the row is taken away; the headers and footers around it must still be printed.
    std::filesystem::remove(folder_ + "/install/DOC/FRA/row.htm");
    SceneScript scene;
    scene.entries = {{12, 1}, {13, 1}};
    scene.Object(12, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5"));
    scene.Object(13, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5"));
    OnHost(scene);
    WarningLog warnings;
    // Both entries cost 5, yet the total is 0,00: a line that could not be printed is not added up
    // either.
    EXPECT_EQ(Generate(), QStringLiteral("[H logo.jpg|130|100|6ABA57|7-3-2008]"
                                         "[RH C8E4C0|Images\\1234\\12.JPG][RF]"
                                         "[RA C8E4C0|Images\\1234\\13.JPG][RF]"
                                         "[F 0,00|0,00|]"));
    // Two entries wanted the template, but its absence is told once for the page.
    ASSERT_EQ(warnings.Lines().size(), 1) << warnings.Lines().join('\n').toStdString();
    EXPECT_TRUE(warnings.Lines()[0].contains(QLatin1String("row.htm")));
}

TEST_F(Estimate, TemplatesAreReadAtEachUseAndNeverFromOutsideTheirFolder) {
    WriteMarkedTemplates();
    // This is the very file that the Footer setting leads to, two folders above DOC/FRA. It
    // exists, so the footer stays out because of where the file lies and not because it is
    // missing.
    WriteInstallFile("secret.htm", "SECRET");
    SceneScript scene;
    OnHost(scene, "[Estimate]\r\nFooter=..\\..\\secret.htm\r\n");
    WarningLog warnings;
    // The page simply ends without its footer; the rest is built as usual.
    EXPECT_EQ(Generate(), QStringLiteral("[H logo.jpg|130|100|6ABA57|7-3-2008]"));
    EXPECT_EQ(warnings.Containing(QStringLiteral("secret.htm")).size(), 1);
    // A changed template is seen by the next build.
    WriteTemplate("header.htm", "[new header]");
    // The same page object builds again, so the text cannot come from an earlier reading.
    EXPECT_EQ(Generate(), QStringLiteral("[new header]"));
}

// ---------------------------------------------------------------------------------------------
// Entries, rows and options.

TEST_F(Estimate, EntriesOpenInTurnAndExportTheirPictures) {
    // No entry has a price, which leaves only headers and footers and makes the alternation plain:
    // first, alternate, first.
    WriteMarkedTemplates();
    SceneScript scene;
    scene.entries = {{21, 1}, {22, 1}, {23, 1}};
    OnHost(scene);
    const QString page = Generate();
    EXPECT_EQ(page, QStringLiteral("[H logo.jpg|130|100|6ABA57|7-3-2008]"
                                   "[RH C8E4C0|Images\\1234\\21.JPG][RF]"
                                   "[RA C8E4C0|Images\\1234\\22.JPG][RF]"
                                   "[RH C8E4C0|Images\\1234\\23.JPG][RF]"
                                   "[F 0,00|0,00|]"));
    // For the first entry, the picture is exported before the price is asked, and the options come
    // after. The next entry starts only then, and the scene's totals are asked once the entries
    // are done, since they go in the footer.
    ExpectInOrder({QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)"),
                   QStringLiteral("Scene.HeadingGetParentId(7, 0, 1, 1)"),
                   QStringLiteral("Scene.HeadingGetParentOccurrencesNb(7, 0, 1, 1)"),
                   ExportLine(21),
                   QStringLiteral("Scene.ObjectGetKeywordInfo(7, 21, \"%1\")").arg(kUnitPrice),
                   QStringLiteral("Scene.ObjectGetChildrenNb(7, 21, 0)"),
                   QStringLiteral("Scene.HeadingGetParentId(7, 0, 1, 2)"), ExportLine(22),
                   QStringLiteral("Scene.HeadingGetParentId(7, 0, 1, 3)"), ExportLine(23),
                   QStringLiteral("Scene.SceneGetKeywordInfo(7, "
                                  "\"@Scene.TotalSellingPriceVATIncl(2)\")"),
                   QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.VATAmount(2)\")")});
    // The pictures are where the page's sources lead.
    EXPECT_EQ(QImage(ImagesPath(QStringLiteral("22.JPG"))).size(), QSize(80, 80));
}

// The coefficient is a percentage that applies to prices and not to quantities; occurrences
// multiply the quantity and the total but not the unit price.
TEST_F(Estimate, AnEntryOfSeveralObjectsIsPricedWithTheCoefficient) {
    WriteMarkedTemplates();
    SceneScript scene;
    scene.entries = {{12, 3}};
    scene.Object(12, QStringLiteral("10,5"), QStringLiteral("2"), QStringLiteral("21"),
                 QStringLiteral("4"), QStringLiteral("Meuble bas"), QStringLiteral("Vernis"),
                 QStringLiteral("MB60"));
    scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] = QStringLiteral("63");
    scene.scene[QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)")] = QStringLiteral("63");
    scene.scene[QStringLiteral("@Scene.VATAmount(2)")] = QStringLiteral("10,33");
    OnHost(scene);
    // The window reads it from DOV.INI's Coefficient.
    state_.lCoefficient = 120;
    state_.strPriceValidityDate = QStringLiteral("30-6-2008");
    const QString page = Generate();
    const std::vector<QStringList> rows = Rows(page);
    ASSERT_EQ(rows.size(), 1u);
    // The unit price is 10.5 x 1.2 = 12,60, the quantity 2 x 3 = 6, and the total 21 x 3 x 1.2 =
    // 75,60. A second description that is not empty is followed by a line break, so the template
    // needs none.
    EXPECT_EQ(rows[0],
              QStringList({"12,60", "4", "Meuble bas", "Vernis<BR>", "MB60", "6", "75,60"}));
    // 10.33 x 1.2 = 12.396.
    EXPECT_TRUE(page.endsWith(QLatin1String("[F 75,60|12,40|30-6-2008]"))) << page.toStdString();
}

// The customer adds up the page: the lines' totals as printed, then the discounts of the
// headings and the scene (the net total less the lines' total), make the page's total, to the
// cent, whatever the engine's totals carry below it.
TEST_F(Estimate, ThePageTotalIsTheSumOfItsPrintedLinesLessTheDiscount) {
    WriteMarkedTemplates();
    // Replaces the marked footer by one that also has @RM, the discount, which the other lacks.
    WriteTemplate("footer.htm", "[F @T|@RM|@X|@V]");
    SceneScript scene;
    // The second entry occurs twice, so its line prints 2 x 215,28 = 430,56 and the scene's total
    // covers both.
    scene.entries = {{12, 1}, {13, 2}};
    scene.Object(12, QStringLiteral("406,23"), QStringLiteral("1"), QStringLiteral("406,23"));
    scene.Object(13, QStringLiteral("215,28"), QStringLiteral("1"), QStringLiteral("215,28"));
    scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] = QStringLiteral("836,79");
    scene.scene[QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)")] = QStringLiteral("753,11");
    scene.scene[QStringLiteral("@Scene.VATAmount(2)")] = QStringLiteral("123,43");
    OnHost(scene);
    state_.strPriceValidityDate = QStringLiteral("31/12/2027");
    const QString page = Generate();
    const std::vector<QStringList> rows = Rows(page);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].back(), QStringLiteral("406,23"));
    EXPECT_EQ(rows[1].back(), QStringLiteral("430,56"));
    // 406.23 + 430.56 = 836.79, less 83.68 of discount: 753.11.
    EXPECT_TRUE(page.endsWith(QLatin1String("[F 753,11|-83,68|123,43|31/12/2027]")))
        << page.toStdString();
}

// A scene total that is not a number leaves the discount, and so the page's total, unknown.
TEST_F(Estimate, WithoutTheNetTotalThePageTotalStaysEmpty) {
    WriteMarkedTemplates();
    WriteTemplate("footer.htm", "[F @T|@RM|@X|@V]");
    SceneScript scene;
    scene.entries = {{12, 1}};
    scene.Object(12, QStringLiteral("406,23"), QStringLiteral("1"), QStringLiteral("406,23"));
    scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] = QStringLiteral("406,23");
    // The lines and the first total are good numbers; only the net total fails, so the empty
    // fields can come from nothing else.
    scene.scene[QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)")] = QStringLiteral("net");
    scene.scene[QStringLiteral("@Scene.VATAmount(2)")] = QStringLiteral("123,43");
    OnHost(scene);
    WarningLog warnings;
    // The total and the discount are both empty, but the VAT is still printed, since it does not
    // depend on the net total.
    EXPECT_TRUE(Generate().endsWith(QLatin1String("[F ||123,43|]")));
    EXPECT_EQ(warnings.Containing(QStringLiteral("\"net\"")).size(), 1);
}

// Amounts no price reaches (a damaged scene's) leave their cells, or the page's total, empty,
// each told once, rather than summing past what the page can hold.
TEST_F(Estimate, AmountsBeyondAnyPriceLeaveTheirCellsAndTheTotalEmpty) {
    WriteMarkedTemplates();
    WriteTemplate("footer.htm", "[F @T|@RM|@X|@V]");
    // One damaged or extreme scene, with the end of the page and the exact number of warnings it
    // must give.
    struct Case {
        const char* line;  // the entry's total price
        const char* gross; // the scene's totals
        const char* net;
        const char* footer;
        int warnings;
    };
    // A line beyond any price counts as one whose total is no number: its cell empty, the
    // page's total the sum of the others.
    const Case cases[] = {
        {"1000000000000000000", "10", "10", "[F 0,00|0,00|1,00|]", 1},
        {"10", "1000000000000000000", "10", "[F ||1,00|]", 1},
        {"-1000000000000000000", "-1000000000000000000", "10", "[F ||1,00|]", 2},
        // The largest amount a page holds still adds up.
        {"9999999999999,99", "9999999999999,99", "9999999999999,99",
         "[F 9999999999999,99|0,00|1,00|]", 0},
    };
    // OnHost() makes a new host, label and page for each case, and a new WarningLog counts for
    // that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SceneScript scene;
        scene.entries = {{12, 1}};
        // The same text is used for the unit price and the total, with one occurrence and a
        // quantity of 1.
        scene.Object(12, QString::fromLatin1(c.line), QStringLiteral("1"),
                     QString::fromLatin1(c.line));
        scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] =
            QString::fromLatin1(c.gross);
        scene.scene[QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)")] =
            QString::fromLatin1(c.net);
        scene.scene[QStringLiteral("@Scene.VATAmount(2)")] = QStringLiteral("1");
        OnHost(scene);
        WarningLog warnings;
        const QString page = Generate();
        EXPECT_TRUE(page.endsWith(QLatin1String(c.footer))) << page.toStdString();
        // The third case gives two because the line's total and the scene's are each out of range;
        // the net total of 10 is not.
        EXPECT_EQ(warnings.Lines().size(), c.warnings) << warnings.Lines().join('\n').toStdString();
    }
}

// The page rounds what it prints as the engine rounds its estimate's amounts, with the one
// rounding of money: a line's total scaled by the coefficient onto half a cent, either side of
// zero (a line of discount is negative), the scene's discount so scaled, and the page's total
// made of them, each is the engine's rounding of the same amount.
TEST_F(Estimate, ThePagesAmountsAreRoundedAsTheEngineRoundsMoney) {
    // The expected amounts are worked out here with the engine's own RoundMoney() and not written
    // down, so the test holds the page to that rounding, whatever it does with a half cent.
    WriteMarkedTemplates();
    WriteTemplate("footer.htm", "[F @T|@RM|@X|@V]");
    struct Case {
        const char* line; // the entry's total price, as the engine writes it
        int32_t k;        // its occurrences
        int32_t coefficient;
        const char* net; // the scene's net total, its total being the line's
    };
    const Case cases[] = {
        {"10,05", 1, 150, "9,95"},      // 15.075 and 14.925
        {"-12,35", 1, 110, "-12,45"},   // -13.585 and -13.695
        {"2,675", 1, 100, "2,665"},     // held a hair below their half cent
        {"161,625", 1, 100, "161,615"}, // the same
        {"0,7", 3, 115, "0,69"},        // 2.415 of three, the net of one scaled
        {"-0,005", 1, 100, "0,005"},    // half a cent either side of zero
        {"1,005", 1, 100, "-1,005"},
    };
    // Turns the rounded amount into whole cents. The sums below are then made on integers and
    // compare exactly, with no remainder of a binary fraction.
    auto cents = [](double amount) { return std::llround(orvex::RoundMoney(amount, 2) * 100); };
    // Writes cents as the page prints them. The sign is set apart because -5 / 100 is 0 and would
    // lose it: -5 gives "-0,05", and 1508 gives "15,08".
    auto text = [](long long c) {
        char out[40];
        std::snprintf(out, sizeof out, "%s%lld,%02lld", c < 0 ? "-" : "", std::llabs(c) / 100,
                      std::llabs(c) % 100);
        return QString::fromLatin1(out);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " x " + std::to_string(c.k) + " at " +
                     std::to_string(c.coefficient) + "%");
        // The same percentage as the page uses: 150 becomes 1.5.
        const double coefficient = c.coefficient / 100.0;
        // std::stod is given a point, while the script keeps the comma that the engine's texts
        // have.
        const double line = std::stod(QString::fromLatin1(c.line).replace(',', '.').toStdString());
        const double net = std::stod(QString::fromLatin1(c.net).replace(',', '.').toStdString());
        SceneScript scene;
        scene.entries = {{12, c.k}};
        scene.Object(12, QString::fromLatin1(c.line), QStringLiteral("1"),
                     QString::fromLatin1(c.line));
        // The scene's total is the line's for one occurrence, even where the entry has three. The
        // discount depends only on the two scene totals, so this does not disturb it.
        scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] =
            QString::fromLatin1(c.line);
        scene.scene[QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)")] =
            QString::fromLatin1(c.net);
        scene.scene[QStringLiteral("@Scene.VATAmount(2)")] = QStringLiteral("0");
        OnHost(scene);
        // Set after OnHost() and before Generate(), which reads it while building.
        state_.lCoefficient = c.coefficient;
        state_.strPriceValidityDate = QStringLiteral("V");
        const QString page = Generate();
        const std::vector<QStringList> rows = Rows(page);
        ASSERT_EQ(rows.size(), 1u);
        // The whole product is rounded once. For three times 0,7 at 115% that is 2.415, and not
        // three times a rounded 0.805.
        const long long printed = cents(double(c.k) * line * coefficient);
        EXPECT_EQ(rows[0].back(), text(printed));
        // Each total is scaled and rounded before the subtraction. Rounding the difference instead
        // can be a cent off: 0.005 less -0.005 is one cent, while the two amounts rounded away
        // from zero are two cents apart.
        const long long discount = cents(net * coefficient) - cents(line * coefficient);
        // The page's total is the sum of the two printed figures, so it agrees with what a reader
        // adds up.
        EXPECT_TRUE(page.endsWith(
            QStringLiteral("[F %1|%2|0,00|V]").arg(text(printed + discount), text(discount))))
            << page.toStdString();
    }
}

TEST_F(Estimate, AFreeEntryShowsNoPricesNorReference) {
    WriteMarkedTemplates();
    SceneScript scene;
    scene.entries = {{12, 3}};
    // A price of "0" is a number, so the entry keeps its row; an empty price would leave it out.
    scene.Object(12, QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"),
                 QStringLiteral("7"), QStringLiteral("Fileur"), QString(), QStringLiteral("FIL"));
    OnHost(scene);
    // The number and the description stay. The prices and the quantity are empty, and the
    // reference becomes a single space although "FIL" was scripted.
    EXPECT_EQ(Rows(Generate()), std::vector<QStringList>({{"", "7", "Fileur", "", " ", "", ""}}));
    // Under this program title the quantity shows.
    state_.applicationTitle = QStringLiteral("Fenmora, ma salle de bains avec Trevalsi");
    EXPECT_EQ(Rows(Generate()), std::vector<QStringList>({{"", "7", "Fileur", "", " ", "6", ""}}));
}

TEST_F(Estimate, AnEntryWithoutPriceKeepsItsHeaderOptionsAndFooter) {
    WriteMarkedTemplates();
    SceneScript scene;
    scene.entries = {{12, 1}};
    // The unit price is what decides: it is empty, so the entry has no row, although its total of
    // 5 is a good number.
    scene.Object(12, QString(), QStringLiteral("1"), QStringLiteral("5"));
    scene.Option(12, 40, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1"));
    scene.Object(40, QStringLiteral("4,5"), QStringLiteral("1"), QStringLiteral("4,5"),
                 QStringLiteral("9"), QStringLiteral("Poignée"), QString(), QStringLiteral("P1"));
    OnHost(scene);
    // The option still gets its row between the entry's header and footer. The total is 4,50 and
    // leaves out the entry's 5, which was not printed. The option's own number, 9, is not shown.
    EXPECT_EQ(Generate(), QStringLiteral("[H logo.jpg|130|100|6ABA57|7-3-2008]"
                                         "[RH C8E4C0|Images\\1234\\12.JPG]"
                                         "{4,50||Poignée||P1|1|4,50}[RF]"
                                         "[F 4,50|0,00|]"));
}

TEST_F(Estimate, QuantitiesAreTheirNumberTimesTheOccurrences) {
    WriteMarkedTemplates();
    struct Case {
        const char* quantity;
        int32_t k;
        const char* shown;
    };
    // The number is multiplied first, then rounded to two decimals, then its trailing zeros go:
    // 2.5 x 2 gives 5, 1.25 x 3 gives 3,75, 0.005 gives 0,01, and 1.5 keeps one decimal.
    const Case cases[] = {{"2", 3, "6"},        {"2,5", 2, "5"},      {"1,25", 3, "3,75"},
                          {"0,333", 1, "0,33"}, {"0,005", 1, "0,01"}, {"1,5", 1, "1,5"}};
    SceneScript scene;
    int32_t id = 100;
    for (const Case& c : cases) {
        // Each case is an entry with its own id in a single scene, so row i of the page belongs to
        // case i.
        scene.entries.push_back({id, c.k});
        scene.Object(id, QStringLiteral("1"), QString::fromLatin1(c.quantity), QStringLiteral("1"));
        ++id;
    }
    OnHost(scene);
    const std::vector<QStringList> rows = Rows(Generate());
    // Must stop the test if it fails: the loop below indexes the cases by row.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][5], QString::fromLatin1(cases[i].shown)) << cases[i].quantity;
}

TEST_F(Estimate, TextsThatAreNotNumbersGiveEmptyCellsAndAWarningEach) {
    WriteMarkedTemplates();
    SceneScript scene;
    scene.entries = {{12, 2}};
    // The engine's texts follow the user's separator, a comma here.
    scene.Object(12, QStringLiteral("10.5"), QStringLiteral("deux"), QStringLiteral("21,0"));
    // An empty total is scripted on purpose; left out, it would be answered "0" and the page's
    // total would be printed.
    scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] = QString();
    OnHost(scene);
    WarningLog warnings;
    const QString page = Generate();
    // A bad text empties only its own cell. The total is still good and is printed as 21 x 2 =
    // 42,00.
    EXPECT_EQ(Rows(page),
              std::vector<QStringList>({{"", "N1", "Meuble bas", "", "MB60", "", "42,00"}}));
    EXPECT_TRUE(page.endsWith(QLatin1String("[F |0,00|]")));
    // Two warnings are for the entry's price and quantity, and the third for the scene's empty
    // total.
    EXPECT_EQ(warnings.Lines().size(), 3) << warnings.Lines().join('\n').toStdString();
    EXPECT_EQ(warnings.Containing(QStringLiteral("\"10.5\"")).size(), 1);
    EXPECT_EQ(warnings.Containing(QStringLiteral("\"deux\"")).size(), 1);
}

TEST_F(Estimate, OnlyPlacedValidPricedOptionsGetARow) {
    WriteMarkedTemplates();
    SceneScript scene;
    scene.entries = {{12, 2}};
    scene.Object(12, QStringLiteral("100"), QStringLiteral("1"), QStringLiteral("100"));
    struct Option {
        int32_t id;
        const char *type, *placed, *valid, *price, *quantity;
    };
    // Cases 42 to 48 differ from the first by a single value, so each shows that one condition is
    // enough to leave the option out.
    const Option options[] = {
        {41, "0", "1", "1", "4,5", "1"},  // the only one shown
        {42, "0", "0", "1", "4,5", "1"},  // not placed
        {43, "0", "1", "0", "4,5", "1"},  // not valid
        {44, "1", "1", "1", "4,5", "1"},  // not an option
        {45, "0", "1", "1", "", "1"},     // no price
        {46, "0", "1", "1", "4,5", "0"},  // none wanted
        {47, "x", "1", "1", "4,5", "1"},  // no type
        {48, "0", "-1", "1", "4,5", "1"}, // placed is the text "1" only
    };
    // The options are added in table order, so option 42 is child 2 in the call lines below.
    for (const Option& o : options) {
        scene.Option(12, o.id, QString::fromLatin1(o.type), QString::fromLatin1(o.placed),
                     QString::fromLatin1(o.valid));
        scene.Object(o.id, QString::fromLatin1(o.price), QString::fromLatin1(o.quantity),
                     QStringLiteral("4,5"), QStringLiteral("N%1").arg(o.id),
                     QStringLiteral("Option %1").arg(o.id), QStringLiteral("Blanc"),
                     QStringLiteral("OPT%1").arg(o.id));
    }
    OnHost(scene);
    const std::vector<QStringList> rows = Rows(Generate());
    // One row is the entry's own and the other is option 41's.
    ASSERT_EQ(rows.size(), 2u);
    // The option follows the occurrences of its parent: 1 x 2 = 2, and 4,5 x 2 = 9,00. Its number
    // "N41" is left blank.
    EXPECT_EQ(rows[1], QStringList({"4,50", "", "Option 41", "Blanc<BR>", "OPT41", "2", "9,00"}));
    // Each child is asked in full before it is judged.
    ExpectInOrder({QStringLiteral("Scene.ObjectGetChildrenNb(7, 12, 0)"),
                   QStringLiteral("Scene.ObjectGetChildId(7, 12, 2, 0)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 42, 33)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 42, 59)"),
                   QStringLiteral("Scene.ObjectGetInfo(7, 42, 58)"),
                   QStringLiteral("Scene.ObjectGetKeywordInfo(7, 42, \"%1\")").arg(kUnitPrice),
                   QStringLiteral("Scene.ObjectGetKeywordInfo(7, 42, \"%1\")").arg(kQuantity),
                   QStringLiteral("Scene.ObjectGetChildId(7, 12, 3, 0)")});
    // Once refused, an option is not asked for its description: the texts that only a row needs
    // are read for rows that are printed.
    EXPECT_EQ(fake_.IndexOf(
                  QStringLiteral("Scene.ObjectGetKeywordInfo(7, 42, \"%1\")").arg(kDescription1)),
              -1);
}

TEST_F(Estimate, ASceneWithoutEntriesGivesTheHeaderAndTheFooter) {
    WriteMarkedTemplates();
    SceneScript scene;
    // The two totals are equal, so there is no discount, and they are far from zero, so a page
    // that copied the engine's total would show it.
    scene.scene[QStringLiteral("@Scene.TotalSellingPriceVATIncl(2)")] = QStringLiteral("1234,5");
    scene.scene[QStringLiteral("@Scene.NetTotalSellingPriceVATIncl(2)")] = QStringLiteral("1234,5");
    // Rounds to zero and must then be printed as 0,00 with no minus sign.
    scene.scene[QStringLiteral("@Scene.VATAmount(2)")] = QStringLiteral("-0,004");
    OnHost(scene);
    // The total is what the page's lines add up to: none here.
    EXPECT_EQ(Generate(), QStringLiteral("[H logo.jpg|130|100|6ABA57|7-3-2008][F 0,00|0,00|]"));
    // There is no entry, so there is no picture to draw.
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ObjectExportImage")).isEmpty());
}

TEST_F(Estimate, TheArticleStepShowsThePage) {
    WriteMarkedTemplates();
    SceneScript scene;
    scene.entries = {{12, 1}};
    scene.Object(12, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("5"));
    // The whole window this time: the step button, and not a call to Generate(), must build the
    // page and show it.
    Open(scene);
    window_->PressStep(4);
    EXPECT_TRUE(window_->Shown(QStringLiteral("Estimate")));
    EXPECT_EQ(Rows(window_->Estimate()->DocumentHTML()).size(), 1u);
    // Looks at the text the label displays, beside the HTML checked above.
    EXPECT_TRUE(window_->Estimate()->toPlainText().contains(QLatin1String("MB60")));
}

// ---------------------------------------------------------------------------------------------
// Prices as text.

TEST(EstimateFormatValue, RoundsHalfAwayFromZeroAndAlwaysWritesTheDecimalCharacter) {
    struct Case {
        double value;
        const char* decimal;
        const char* text;
    };
    // 2.675 is held just under its half cent in binary and must still give 2,68. -0.004 loses its
    // sign with its digits. 1e20 is beyond a 64-bit integer, so cents cannot be counted in one.
    // The decimal character is put in as given, even when empty: 5 gives "500".
    const Case cases[] = {
        {12, ",", "12,00"},
        {12.5, ",", "12,50"},
        {12.345, ".", "12.35"},
        {7.199, ".", "7.20"},
        {2.675, ",", "2,68"},
        {23.988, ",", "23,99"},
        {0, ",", "0,00"},
        {-3.456, ",", "-3,46"},
        {1000000, ",", "1000000,00"},
        {19.99 * 1.2, ",", "23,99"},
        {9.995, ",", "10,00"},
        {-0.004, ",", "0,00"},
        {0.125, ".", "0.13"},
        {7.1, ",", "7,10"},
        {1e20, ",", "100000000000000000000,00"},
        {0.1 + 0.2, ",", "0,30"},
        {-999.995, " ", "-1000 00"},
        {5, "", "500"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dovrelia::FormatValue(c.value, QString::fromLatin1(c.decimal)),
                  QString::fromLatin1(c.text))
            << c.value;
    }
    // An amount that is not finite gives an empty text, so the page never prints "inf" or "nan".
    EXPECT_EQ(dovrelia::FormatValue(std::numeric_limits<double>::infinity(), ","), QString());
    EXPECT_EQ(dovrelia::FormatValue(std::numeric_limits<double>::quiet_NaN(), ","), QString());
}

TEST(EstimateFormatValue, QuantitiesDropTrailingZeros) {
    EXPECT_EQ(dovrelia::FormatQuantity(6, ","), QStringLiteral("6"));
    EXPECT_EQ(dovrelia::FormatQuantity(3.75, ","), QStringLiteral("3,75"));
    EXPECT_EQ(dovrelia::FormatQuantity(2.5, "."), QStringLiteral("2.5"));
    // Rounded first and stripped afterwards: 1.999 becomes 2.00, then 2, with no separator left
    // hanging.
    EXPECT_EQ(dovrelia::FormatQuantity(1.999, ","), QStringLiteral("2"));
    EXPECT_EQ(dovrelia::FormatQuantity(-0.5, ","), QStringLiteral("-0,5"));
}

TEST(EstimateFormatValue, NumbersFollowTheUserSeparator) {
    struct Case {
        const char* text;
        const char* separator;
        // No value means the text must be refused, which is different from a number equal to zero.
        std::optional<double> number;
    };
    // The whole text must be a plain number. Spaces around it are allowed but not inside, digits
    // may be missing on one side of the separator but not on both, and exponents, hexadecimal and
    // the names of special values are refused although C's own parsing takes them.
    const Case cases[] = {
        {"10,5", ",", 10.5}, {" -2,25 ", ",", -2.25}, {"+3", ",", 3.0},    {",5", ",", 0.5},
        {"7,", ",", 7.0},    {"10.5", ",", {}},       {"10.5", ".", 10.5}, {"1 000", ",", {}},
        {"", ",", {}},       {",", ",", {}},          {"-", ",", {}},      {"1,2,3", ",", {}},
        {"1e5", ",", {}},    {"nan", ",", {}},        {"inf", ".", {}},    {"0x10", ".", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            dovrelia::EstimateNumber(QString::fromLatin1(c.text), QString::fromLatin1(c.separator)),
            c.number)
            << c.text;
}

// ---------------------------------------------------------------------------------------------
// Picture requests.

class EstimatePictures : public Estimate {
  protected:
    void SetUp() override {
        // The base comes first: it makes the folder and the state that the paths below are built
        // from.
        Estimate::SetUp();
        QImage logo(130, 100, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(QString::fromStdString(folder_ + "/install/logo.jpg")));
        // The picture of object 12 in the session's folder, so path tests have a file there
        // without building a page.
        QImage twelve(80, 80, QImage::Format_RGB32);
        twelve.fill(Qt::blue);
        ASSERT_TRUE(twelve.save(ImagesPath(QStringLiteral("12.JPG"))));
        // A picture outside both folders, that no request may reach.
        QImage outside(10, 10, QImage::Format_RGB32);
        outside.fill(Qt::green);
        // It lies just above the installation, so a source such as ..\x.jpg leads to a file that
        // exists; an empty answer then shows a refusal and not a missing file.
        ASSERT_TRUE(outside.save(QString::fromStdString(folder_ + "/x.jpg")));
        // Has a picture's name and place but not its content: the path is found and the loading
        // fails.
        WriteInstallFile("damaged.jpg", "not a picture");
    }
    // The path the page would read for a source written in its HTML, or an empty text when it must
    // read none.
    QString Path(const char* source) const {
        return dovrelia::EstimatePicturePath(state_, QString::fromUtf8(source));
    }
    // canonicalFilePath() resolves links and is empty for a file that does not exist, so use this
    // only with files that do; otherwise an expected path would equal a refusal.
    QString Install(const char* file) const {
        return QFileInfo(QString::fromStdString(folder_ + "/install/" + file)).canonicalFilePath();
    }
};

TEST_F(EstimatePictures, SourcesLeadIntoTheInstallationOrTheImagesFolderOnly) {
    const QString twelve = QFileInfo(ImagesPath(QStringLiteral("12.JPG"))).canonicalFilePath();
    // A source under Images and the session's name leads to the per-user image folder, although it
    // is written as if it were inside the installation.
    EXPECT_EQ(Path("Images\\1234\\12.JPG"), twelve);
    // Either slash and any letter case are accepted, as file names in old templates vary in both.
    EXPECT_EQ(Path("images/1234/12.jpg"), twelve);
    EXPECT_EQ(Path("logo.jpg"), Install("logo.jpg"));
    EXPECT_EQ(Path("LOGO.JPG"), Install("logo.jpg"));
    EXPECT_EQ(Path(".\\logo.jpg"), Install("logo.jpg"));
    // Among these are ways up, absolute paths, a drive and a URL. A step up is refused even where
    // it would stay within Images, a folder is not a picture, and Images followed by another name
    // does not fall back to the installation. All give the same empty text as a missing file.
    for (const char* refused :
         {"..\\x.jpg", "..\\..\\x.jpg", "/etc/hostname", "\\etc\\hostname", "Images\\..\\..\\x.jpg",
          "Images\\1234\\..\\12.JPG", "C:\\x.jpg", "file:///etc/hostname", "missing.jpg",
          "Images\\1234", "Images\\1234\\13.JPG", "", "Images\\logo.jpg"})
        EXPECT_EQ(Path(refused), QString()) << refused;
}

TEST_F(EstimatePictures, SymbolicLinksOutOfTheFoldersLeadNowhere) {
    namespace fs = std::filesystem;
    // Three links inside the installation: to a file outside it, to the folder above it, and to a
    // file within it.
    fs::create_symlink(folder_ + "/x.jpg", folder_ + "/install/link.jpg");
    fs::create_directory_symlink(folder_, folder_ + "/install/up");
    fs::create_symlink(folder_ + "/install/logo.jpg", folder_ + "/install/alias.jpg");
    EXPECT_EQ(Path("link.jpg"), QString());
    EXPECT_EQ(Path("up\\x.jpg"), QString());
    // The end of this path is the installation's own logo, but the way there goes out through the
    // link, and that is enough to refuse it.
    EXPECT_EQ(Path("UP\\install\\logo.jpg"), QString());
    // A link that stays inside is followed, and the answer is the real file and not the link.
    EXPECT_EQ(Path("alias.jpg"), Install("logo.jpg"));
}

TEST_F(EstimatePictures, EachDistinctSourceOfThePageIsAnsweredOnce) {
    // The logo comes twice, to show that the second use does not ask again. The others cannot be
    // given: three lead out, one is missing, and one is not a picture.
    WriteTemplate("header.htm", "<p><img src=\"logo.jpg\"> <img src=\"logo.jpg\"> "
                                "<img src=\"..\\..\\x.jpg\"> <img src=\"/etc/hostname\"> "
                                "<img src=\"Images\\..\\..\\x.jpg\"> <img src=\"missing.jpg\"> "
                                "<img src=\"damaged.jpg\"></p>");
    WriteTemplate("rowheader.htm", "<p><img src=\"@I\"></p>");
    WriteTemplate("rowheader_alt.htm", "<p><img src=\"@I\"></p>");
    WriteTemplate("row.htm", "");
    WriteTemplate("rowfooter.htm", "");
    WriteTemplate("footer.htm", "<p>fin</p>");
    SceneScript scene;
    scene.entries = {{12, 1}};
    OnHost(scene);
    std::vector<std::pair<QString, QImage>> asked;
    // Connected after the page's own handler: it sees the picture that handler gave.
    QObject::connect(
        Label(), &dovrelia::HtmlLabel::LoadImage,
        [&asked](const QString& source, QImage* image) { asked.emplace_back(source, *image); });
    WarningLog warnings;
    Generate();
    // Pictures are asked for while the document is laid out, and asking for its size forces that
    // now, without a window to paint.
    Label()->document()->size(); // lays the page out
    std::map<QString, QImage> answers;
    for (const auto& [source, image] : asked) {
        // emplace() refuses a key it already has, so a source asked a second time fails here with
        // its name.
        EXPECT_TRUE(answers.emplace(source, image).second)
            << "asked twice: " << source.toStdString();
    }
    // The logo, the entry's picture and the five that get nothing.
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_EQ(answers[QStringLiteral("logo.jpg")].size(), QSize(130, 100));
    // The entry's picture as the engine exported it for this page.
    EXPECT_EQ(answers[QStringLiteral("Images\\1234\\12.JPG")].size(), QSize(80, 80));
    for (const char* empty : {"..\\..\\x.jpg", "/etc/hostname", "Images\\..\\..\\x.jpg",
                              "missing.jpg", "damaged.jpg"}) {
        ASSERT_TRUE(answers.count(QString::fromLatin1(empty))) << empty;
        // The request is still made and seen, but the page's handler leaves the image null.
        EXPECT_TRUE(answers[QString::fromLatin1(empty)].isNull()) << empty;
    }
    // One warning for each of the five sources left without a picture.
    EXPECT_EQ(warnings.Lines().size(), 5) << warnings.Lines().join('\n').toStdString();
}

// A page built again alike over its pictures as they were taken is left laid out as it is, shown
// from its top with nothing selected, as a page set anew; a changed text, a picture written
// again (as the engine saves it, a new file renamed over the old) or gone, or one come where
// none was, gives a page laid out anew with the picture as the file holds it now.
TEST_F(EstimatePictures, APageBuiltAgainAlikeIsKeptUntilATextOrAPictureChanges) {
    // later.jpg does not exist yet: the last change of the table creates it.
    WriteTemplate("header.htm", "<p><img src=\"logo.jpg\"><img src=\"later.jpg\"></p>");
    WriteTemplate("rowheader.htm", "<p><img src=\"@I\"></p>");
    WriteTemplate("rowheader_alt.htm", "<p><img src=\"@I\"></p>");
    WriteTemplate("row.htm", "<p>@D</p>");
    WriteTemplate("rowfooter.htm", "");
    std::string lines; // tall enough to scroll
    for (int i = 0; i < 80; ++i)
        lines += "<p>ligne</p>";
    WriteTemplate("footer.htm", lines);
    SceneScript scene;
    scene.entries = {{12, 1}};
    scene.Object(12, QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("10"));
    // The engine leaves a picture drawn again alike where it stands: here the export writes
    // nothing, and the test makes each change of the file.
    auto script = [&] {
        Script(scene);
        fake_.AnswerWith(QStringLiteral("Scene.ObjectExportImage"),
                         [](const std::vector<Value>&) { return Value(int32_t(-1)); });
    };
    OnHost(scene);
    script();
    WarningLog warnings; // of the pictures missing
    // A small fixed size makes the eighty lines overflow, so there is something to scroll.
    Label()->resize(400, 300);
    Label()->show();
    std::vector<QString> asked;
    QObject::connect(Label(), &dovrelia::HtmlLabel::LoadImage,
                     [&asked](const QString& source, QImage*) { asked.push_back(source); });
    // The picture the label shows at the entry's place, read back from the laid-out page.
    auto shownEntryColour = [this]() -> QRgb {
        // The document keeps its pictures under the source exactly as the page writes it,
        // backslashes included.
        const QVariant shown = Label()->document()->resource(
            QTextDocument::ImageResource, QUrl(QStringLiteral("Images\\1234\\12.JPG")));
        const QImage image = shown.value<QImage>();
        // Takes the middle pixel, away from the edges, and drops the alpha byte so that colours
        // compare as plain RGB.
        return image.width() < 80 || image.height() < 80 ? 0 : image.pixel(40, 40) & 0xFFFFFF;
    };
    auto rewrite = [this](const QString& path, Qt::GlobalColor colour) {
        QImage picture(80, 80, QImage::Format_RGB32);
        picture.fill(colour);
        // The format is named because the .new ending would not tell it.
        ASSERT_TRUE(picture.save(path + QStringLiteral(".new"), "JPG"));
        ASSERT_EQ(std::rename(QFile::encodeName(path + QStringLiteral(".new")).constData(),
                              QFile::encodeName(path).constData()),
                  0);
    };
    const QString twelve = ImagesPath(QStringLiteral("12.JPG"));

    Generate();
    Label()->document()->size(); // lays the page out
    // One request each for the logo, the missing later.jpg and the entry's picture.
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_GT(qBlue(shownEntryColour()), 200);
    // The document's address stands for the layout: the same object means the page was kept,
    // another that it was set anew.
    const QTextDocument* laidOut = Label()->document();
    // Scrolled to the end and fully selected, so that the next build has a position and a
    // selection to undo even though it keeps the document.
    Label()->verticalScrollBar()->setValue(Label()->verticalScrollBar()->maximum());
    ASSERT_GT(Label()->verticalScrollBar()->value(), 0);
    Label()->selectAll();
    // Emptied so that a request made by the second build would show.
    asked.clear();

    Generate();
    EXPECT_EQ(Label()->document(), laidOut) << "kept";
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Label()->verticalScrollBar()->value(), 0) << "shown from its top";
    EXPECT_FALSE(Label()->textCursor().hasSelection());

    struct Change {
        const char* what;
        std::function<void()> make;
        QRgb entry; // the entry's picture shown after it: 0 for none
    };
    // The changes add up, each starting from the page the one before left. The entry's picture
    // therefore stays blue after the text change, and green after the last one, which touches
    // another picture.
    const Change changes[] = {
        {"a text",
         [&] {
             scene.keywords[{12, kDescription1}] = QStringLiteral("Meuble haut");
         },
         0x0000FF},
        {"the entry's picture written again", [&] { rewrite(twelve, Qt::red); }, 0xFF0000},
        {"the entry's picture gone", [&] { QFile::remove(twelve); }, 0},
        {"the entry's picture come back", [&] { rewrite(twelve, Qt::green); }, 0x00FF00},
        {"a picture come where none was",
         [&] { rewrite(QString::fromStdString(folder_ + "/install/later.jpg"), Qt::black); },
         0x00FF00},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        laidOut = Label()->document();
        change.make();
        // Must come after the change and before the build: the fake answers from a copy of the
        // scene, so a new text would otherwise not be seen.
        script();
        Generate();
        // Lays the page out, which loads its pictures; the colour is read from what was loaded.
        Label()->document()->size();
        EXPECT_NE(Label()->document(), laidOut) << "laid out anew";
        const QRgb shown = shownEntryColour();
        if (change.entry == 0) {
            EXPECT_EQ(shown, 0u);
        } else {
            // JPEG keeps colours near, not exact.
            EXPECT_NEAR(qRed(shown), qRed(change.entry), 40);
            EXPECT_NEAR(qGreen(shown), qGreen(change.entry), 40);
            EXPECT_NEAR(qBlue(shown), qBlue(change.entry), 40);
        }
        laidOut = Label()->document();
        // Nothing has changed since the last build, so the new layout must now be kept in its
        // turn. This also covers a page whose picture is missing: an absence that lasts is not a
        // change.
        Generate();
        EXPECT_EQ(Label()->document(), laidOut) << "kept once more";
    }
}

} // namespace
