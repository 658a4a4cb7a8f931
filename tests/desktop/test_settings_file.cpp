// DOV.INI read key by key: the profile rules (case, blanks, quotes, sizes, the NUL), each kind
// of value, the errors that name section, key and value, and no cache between reads. Also the
// system decimal separator, read from WIN.INI through the same profile calls, and the local
// date and time of the platform clock.
#include "desktop/client/locale.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/settings_file.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <variant>

using dovrelia::ParseSettingsNumber;
using dovrelia::SettingsFile;

namespace {

// Writes the bytes exactly as given: the file is opened without text translation, so CR, LF, NUL
// and Windows-1252 bytes reach the disk unchanged, and Truncate drops whatever the previous case
// left. The ASSERTs return from this helper only, so after a failed write the calling test is
// marked failed but goes on to its next statement.
void WriteBytes(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
}

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder of its
// own, which QTemporaryDir removes with the fixture.
class SettingsFileTest : public ::testing::Test {
  protected:
    // Only the path is settled here. DOV.INI does not exist until a test calls Write, so a test
    // that needs it must write before it reads.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = QDir(dir_.path()).filePath(QStringLiteral("DOV.INI"));
    }
    void Write(const std::string& bytes) { WriteBytes(path_, bytes); }
    // Gives a new reader at each call. An error recorded through one reader therefore does not
    // show in the reader of the next table row.
    SettingsFile File() const { return SettingsFile(path_); }

    QTemporaryDir dir_;
    QString path_;
};

// Selects which SettingsFile reader Read calls. Number16 is no reader of its own: it is Number
// with its last argument true, which narrows the accepted range to -32768..32767.
enum class Kind { Text, Number, Number16, Colour, Boolean, ZeroFlag, NonZero, TakenIfNumeric };

struct Failed {}; // the read recorded an error
using Result = std::variant<QString, int32_t, bool, Failed>;

struct ReadCase {
    const char* what;
    // A std::string and not a char pointer, so that a row can hold a NUL in the middle of the
    // file's bytes.
    std::string ini;
    Kind kind;
    const char* section;
    const char* key;
    const char* def;
    // The most characters the read may return, with no place counted for a terminator: 31 on a
    // 40-character value gives its first 31.
    int size;
    Result expected;
    int32_t previous = 0; // taken-if-numeric keys: the value before the read
};

// Brings the differently typed readers to one Result, so that a single table can hold them all.
// The file passed in must have no error recorded yet, since the TakenIfNumeric branch judges the
// read by LastError.
Result Read(const SettingsFile& file, const ReadCase& c) {
    const QString def = QString::fromUtf8(c.def);
    // Tests whether a value is there, not what it is: a read that gives 0 or false passes through
    // as that value, and only an absent one becomes Failed. The type of the value picks the
    // alternative of the variant, so a boolean stays apart from a number.
    auto orFailed = [](auto value) -> Result {
        if (!value) return Failed{};
        return *value;
    };
    switch (c.kind) {
    case Kind::Text:
        return file.Text(c.section, c.key, def, c.size);
    case Kind::Number:
        return orFailed(file.Number(c.section, c.key, def, c.size));
    case Kind::Number16:
        return orFailed(file.Number(c.section, c.key, def, c.size, true));
    case Kind::Colour:
        return orFailed(file.Colour(c.section, c.key, def, c.size));
    case Kind::Boolean:
        return orFailed(file.Boolean(c.section, c.key, def, c.size));
    case Kind::ZeroFlag:
        // Like Text, this reader has no failed outcome: whatever is not "0", even an empty or
        // missing value, reads as true.
        return file.ZeroFlag(c.section, c.key, def, c.size);
    case Kind::NonZero:
        return orFailed(file.NonZero(c.section, c.key, def, c.size));
    // The result is a plain number, so a failed read cannot be told from it: 20 may be a kept
    // previous value or the value read. LastError, asked after the call, makes the difference.
    case Kind::TakenIfNumeric: {
        const int32_t v = file.TakenIfNumeric(c.section, c.key, def, c.size, c.previous);
        if (file.LastError()) return Failed{};
        return v;
    }
    }
    return Failed{};
}

// Results are compared as text because Failed has no equality operator, which the variant's own
// comparison would need; a mismatch is then also readable in the test output. The quotes around
// text keep the string "0" apart from the number 0, and "error" apart from a failed read.
std::string Show(const Result& r) {
    if (auto* s = std::get_if<QString>(&r)) return "\"" + s->toStdString() + "\"";
    if (auto* n = std::get_if<int32_t>(&r)) return std::to_string(*n);
    if (auto* b = std::get_if<bool>(&r)) return *b ? "true" : "false";
    return "error";
}

// 26 letters, 10 digits and 4 more letters make 40 characters, all different, so a cut at the
// wrong place shows. The first 31 end with the digit 4.
const std::string k40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";

TEST_F(SettingsFileTest, EachKindReadsAsTheTableSays) {
    const QString e = QStringLiteral("DOV.INI read error");
    // The row with a NUL gives its length, 27, because a plain literal would end at the NUL. The
    // \xE7 literal is split because the "ade" after it would be taken as further hexadecimal
    // digits. &HFF8000 is 255 * 65536 + 128 * 256 = 16744448. For taken-if-numeric keys, text
    // keeps the previous value (abc leaves 20), a missing key takes the default (16), and a number
    // out of range, 70000, is an error, though the plain 32-bit read accepts it.
    const ReadCase cases[] = {
        // Text: blanks and quotes dropped, cut to the size, empty is not the default.
        {"quoted", "[Application]\r\nName=  \"abc\"  \r\n", Kind::Text, "Application", "Name",
         "Dovrelia", 63, QStringLiteral("abc")},
        {"cut to 31", "[Cabinets]\r\nCatalogFileName=" + k40 + "\r\n", Kind::Text, "Cabinets",
         "CatalogFileName", "DOV.INI read error", 31, QString::fromStdString(k40.substr(0, 31))},
        {"present but empty", "[Worktops]\r\nReference=\r\n", Kind::Text, "Worktops", "Reference",
         "DOV.INI read error", 31, QString()},
        {"missing key", "[Worktops]\r\nOther=1\r\n", Kind::Text, "Worktops", "Reference",
         "DOV.INI read error", 31, e},
        {"any letter case", "[aPPLICATION]\r\nnAME=Cuisines\r\n", Kind::Text, "Application", "Name",
         "Dovrelia", 63, QStringLiteral("Cuisines")},
        {"Windows-1252",
         "[Application]\r\nAboutDescription=Fa\xE7"
         "ade \x80 5\r\n",
         Kind::Text, "Application", "AboutDescription", "", 255, QStringLiteral("Façade € 5")},
        {"cut at the NUL", std::string("[Application]\r\nName=ab\0cd\r\n", 27), Kind::Text,
         "Application", "Name", "Dovrelia", 63, QStringLiteral("ab")},
        {"LF lines", "[Application]\nLanguage=ENG\n", Kind::Text, "Application", "Language", "FRA",
         31, QStringLiteral("ENG")},
        // Zero-flag: only "0" switches off.
        {"zero-flag missing", "[Application]\r\n", Kind::ZeroFlag, "Application", "CommentVisible",
         "", 63, true},
        {"zero-flag empty", "[Application]\r\nCommentVisible=\r\n", Kind::ZeroFlag, "Application",
         "CommentVisible", "", 63, true},
        {"zero-flag no", "[Application]\r\nCommentVisible=no\r\n", Kind::ZeroFlag, "Application",
         "CommentVisible", "", 63, true},
        {"zero-flag 0", "[Application]\r\nCommentVisible=0\r\n", Kind::ZeroFlag, "Application",
         "CommentVisible", "", 63, false},
        // Non-zero and boolean.
        {"non-zero 2", "[Application]\r\nElevations=2\r\n", Kind::NonZero, "Application",
         "Elevations", "0", 31, true},
        {"non-zero 0", "[Application]\r\nElevations=0\r\n", Kind::NonZero, "Application",
         "Elevations", "0", 31, false},
        {"non-zero missing", "", Kind::NonZero, "Application", "Elevations", "0", 31, false},
        {"non-zero text", "[Application]\r\nElevations=yes\r\n", Kind::NonZero, "Application",
         "Elevations", "0", 31, Failed{}},
        {"boolean -1", "[Cabinets]\r\nDefaultCatalog=-1\r\n", Kind::Boolean, "Cabinets",
         "DefaultCatalog", "1", 31, true},
        {"boolean 0", "[Cabinets]\r\nDefaultCatalog=0\r\n", Kind::Boolean, "Cabinets",
         "DefaultCatalog", "1", 31, false},
        {"boolean no", "[Cabinets]\r\nDefaultCatalog=no\r\n", Kind::Boolean, "Cabinets",
         "DefaultCatalog", "1", 31, Failed{}},
        // Taken if numeric.
        {"taken: empty, first read", "[Cabinets]\r\nCatalogsImageWidth=\r\n", Kind::TakenIfNumeric,
         "Cabinets", "CatalogsImageWidth", "16", 31, int32_t(0), 0},
        {"taken: missing", "[Cabinets]\r\n", Kind::TakenIfNumeric, "Cabinets", "CatalogsImageWidth",
         "16", 31, int32_t(16), 0},
        {"taken: text keeps", "[Cabinets]\r\nCatalogsImageWidth=abc\r\n", Kind::TakenIfNumeric,
         "Cabinets", "CatalogsImageWidth", "16", 31, int32_t(20), 20},
        {"taken: number", "[Cabinets]\r\nCatalogsImageWidth=24\r\n", Kind::TakenIfNumeric,
         "Cabinets", "CatalogsImageWidth", "16", 31, int32_t(24), 20},
        {"taken: 70000", "[Cabinets]\r\nCatalogsImageHeight=70000\r\n", Kind::TakenIfNumeric,
         "Cabinets", "CatalogsImageHeight", "16", 31, Failed{}, 20},
        // Numbers and colours.
        {"colour hex", "[Application]\r\nBackColor=&HFF8000\r\n", Kind::Colour, "Application",
         "BackColor", "", 31, int32_t(16744448)},
        {"colour decimal", "[Application]\r\nBackColor=255\r\n", Kind::Colour, "Application",
         "BackColor", "", 31, int32_t(255)},
        {"colour missing", "[Application]\r\n", Kind::Colour, "Application", "BackColor", "", 31,
         Failed{}},
        {"16-bit top", "[Application]\r\nStartButtonTwipsLeft=32767\r\n", Kind::Number16,
         "Application", "StartButtonTwipsLeft", "3700", 31, int32_t(32767)},
        {"16-bit bottom", "[Application]\r\nStartButtonTwipsLeft=-32768\r\n", Kind::Number16,
         "Application", "StartButtonTwipsLeft", "3700", 31, int32_t(-32768)},
        {"16-bit over", "[Application]\r\nStartButtonTwipsLeft=32768\r\n", Kind::Number16,
         "Application", "StartButtonTwipsLeft", "3700", 31, Failed{}},
        {"32-bit number", "[Cabinets]\r\nCoefficient=70000\r\n", Kind::Number, "Cabinets",
         "Coefficient", "100", 31, int32_t(70000)},
        {"default not a number", "", Kind::Number, "Cabinets", "DefaultModelRank",
         "DOV.INI read error", 31, Failed{}},
    };
    // The row's file is written before its reader is made, and EXPECT lets the remaining rows run
    // after a mismatch; the row's name tells which one failed.
    for (const ReadCase& c : cases) {
        Write(c.ini);
        const SettingsFile file = File();
        const Result got = Read(file, c);
        EXPECT_EQ(Show(got), Show(c.expected)) << c.what;
    }
}

// A default passes through the same rules as a value from the file: the text "16" becomes the
// number 16 in place of the previous 0, and the empty default of the zero-flag is not "0", so it
// reads as true.
TEST_F(SettingsFileTest, AMissingFileGivesEveryDefault) {
    const SettingsFile file(QDir(dir_.path()).filePath(QStringLiteral("NONE.INI")));
    EXPECT_EQ(file.Text("Application", "Language", QStringLiteral("FRA"), 31),
              QStringLiteral("FRA"));
    EXPECT_EQ(file.Text("Cabinets", "CatalogFileName", QStringLiteral("DOV.INI read error"), 31),
              QStringLiteral("DOV.INI read error"));
    EXPECT_TRUE(file.ZeroFlag("Application", "CommentVisible", QString(), 63));
    EXPECT_EQ(file.TakenIfNumeric("Cabinets", "CatalogsImageWidth", QStringLiteral("16"), 31, 0),
              16);
}

// The folder holds only the lower-case name, and the reader comes from SettingsFile::Of, which is
// given the install folder and not a file path. Were the file not found, the default "Dovrelia"
// would come back.
TEST_F(SettingsFileTest, TheFileIsFoundWithoutRegardToCase) {
    WriteBytes(QDir(dir_.path()).filePath(QStringLiteral("dov.ini")),
               "[Application]\r\nName=Minuscules\r\n");
    dovrelia::DesktopState state;
    state.installFolder = dir_.path();
    EXPECT_EQ(SettingsFile::Of(state).Text("Application", "Name", QStringLiteral("Dovrelia"), 63),
              QStringLiteral("Minuscules"));
}

// One reader serves the whole test, because what is checked is how its recorded error lives on
// from one read to the next.
TEST_F(SettingsFileTest, AnErrorNamesSectionKeyAndValueUntilCleared) {
    Write("[Cabinets]\r\nDefaultCatalog=no\r\nCoefficient=abc\r\n");
    const SettingsFile file = File();
    EXPECT_FALSE(file.LastError());
    // False here means that no value came back. A value read as false would be present and fail
    // this check.
    EXPECT_FALSE(file.Boolean("Cabinets", "DefaultCatalog", QStringLiteral("1"), 31));
    ASSERT_TRUE(file.LastError());
    EXPECT_EQ(file.LastError()->section, QStringLiteral("Cabinets"));
    EXPECT_EQ(file.LastError()->key, QStringLiteral("DefaultCatalog"));
    EXPECT_EQ(file.LastError()->value, QStringLiteral("no"));
    const QString message = file.LastError()->Message();
    for (const char* part : {"Cabinets", "DefaultCatalog", "\"no\""})
        EXPECT_TRUE(message.contains(QLatin1String(part))) << message.toStdString();

    // A later good read leaves the error for the caller to see; a later bad one replaces it.
    EXPECT_TRUE(file.Number("Cabinets", "Missing", QStringLiteral("1"), 31));
    // The read before this succeeded on its default, "1", and the error about DefaultCatalog is
    // still there. A caller can thus make several reads and look once at the end, but sees only
    // the latest failure.
    ASSERT_TRUE(file.LastError());
    EXPECT_FALSE(file.Number("Cabinets", "Coefficient", QStringLiteral("100"), 31));
    EXPECT_EQ(file.LastError()->key, QStringLiteral("Coefficient"));
    file.ClearError();
    EXPECT_FALSE(file.LastError());

    // The empty value of a missing key is named as it is.
    EXPECT_FALSE(file.Colour("Application", "BackColor", QString(), 31));
    // The key is missing and its default is empty, so the text judged is "", which is no number.
    ASSERT_TRUE(file.LastError());
    EXPECT_EQ(file.LastError()->Message(),
              QStringLiteral("Valeur incorrecte dans DOV.INI : section [Application], clé "
                             "BackColor, valeur \"\"."));
}

// The same reader is used before and after the change, so a value it had kept from the first read
// would show up as "Meubles" again.
TEST_F(SettingsFileTest, AValueChangedWhileRunningIsSeenByTheNextRead) {
    Write("[Cabinets]\r\nCatalogFileName=Meubles\r\n");
    const SettingsFile file = File();
    EXPECT_EQ(file.Text("Cabinets", "CatalogFileName", QString(), 31), QStringLiteral("Meubles"));
    // Changes the one key through the profile call and not by rewriting the file, so the read that
    // follows must also agree with what the profile layer wrote.
    WritePrivateProfileStringA("Cabinets", "CatalogFileName", "Cuisines2",
                               QFile::encodeName(path_).constData());
    EXPECT_EQ(file.Text("Cabinets", "CatalogFileName", QString(), 31), QStringLiteral("Cuisines2"));
}

// Parsing gives 64 bits and leaves range checks to the readers, so 2147483648 comes back whole.
// Hexadecimal of up to 32 bits is taken as signed: &HFFFFFFFF is 4294967295 - 4294967296 = -1,
// while &H7FFFFFFF stays positive.
TEST(SettingsNumber, ParsesDecimalAndHexadecimalForms) {
    struct Case {
        const char* text;
        std::optional<int64_t> expected;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"+42", 42},
        {"-42", -42},
        {"  7  ", 7},
        {"&HFF8000", 16744448},
        {"&hff", 255},
        {"&H0000FF", 255},
        {"&HFFFFFFFF", -1},
        {"&H7FFFFFFF", 2147483647},
        {"2147483648", 2147483648LL},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"&H", std::nullopt},
        {"&HG1", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"no", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSettingsNumber(QString::fromLatin1(c.text)), c.expected) << c.text;

    // Too long to hold: still a number, outside every range.
    for (const char* huge : {"99999999999999999999999", "&H1FFFFFFFF"}) {
        const auto n = ParseSettingsNumber(QString::fromLatin1(huge));
        ASSERT_TRUE(n) << huge;
        // Only the side of the range is fixed, not the exact number. &H1FFFFFFFF has 33 bits and
        // must not wrap to -1 as its lower 32 bits would, or a range check would let it through.
        EXPECT_GT(*n, int64_t(INT32_MAX)) << huge;
    }
    EXPECT_LT(*ParseSettingsNumber(QStringLiteral("-99999999999999999999999")), int64_t(INT32_MIN));
}

// WIN.INI lives in the test process's private settings folder; each case puts the value back.
TEST(SystemDecimalSeparator, FollowsWinIni) {
    // Keeps the present value for the last line to put back. The default "\x01" stands for a
    // missing key: getting it back means there was nothing to keep.
    char before[16] = {};
    const bool had = GetProfileStringA("intl", "sDecimal", "\x01", before, sizeof before) > 0 &&
                     before[0] != '\x01';
    struct Case {
        const char* value; // null: no key
        const char* expected;
    } cases[] = {{".", "."}, {",", ","}, {nullptr, "."}, {"", "."}};
    for (const Case& c : cases) {
        // A null value deletes the key, which gives the case without one; the empty string leaves
        // the key there with nothing in it. Both must fall back to the point.
        WriteProfileStringA("intl", "sDecimal", c.value);
        EXPECT_EQ(dovrelia::SystemDecimalSeparator(), QString::fromLatin1(c.expected))
            << (c.value ? c.value : "(none)");
    }
    // The loop uses EXPECT only, so a failed case still reaches this line. With no earlier value,
    // null deletes the key that the last case left.
    WriteProfileStringA("intl", "sDecimal", had ? before : nullptr);
}

// The local date and time come from the platform clock and its zone.
TEST(LocalClock, FollowsThePlatformClockAndZone) {
    // The clock and zone are shared by the whole process. A destructor resets them even when a
    // failed ASSERT returns early from the test, so later tests do not inherit them.
    struct Restore {
        ~Restore() {
            platform::ClearFakeClock();
            platform::SetTimeZone(nullptr);
        }
    } restore;
    // 2026-03-14 23:30:00.250 UTC: already the 15th in Paris (UTC+1 in March).
    platform::SetFakeClock(1773531000250);
    ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
    EXPECT_EQ(dovrelia::LocalNow(), QDateTime(QDate(2026, 3, 15), QTime(0, 30, 0, 250)));
    EXPECT_EQ(dovrelia::Today(), QDate(2026, 3, 15));
    // The instant has not moved, only the zone: 23:30 UTC is still the 14th, so the date must be
    // worked out again at each call.
    ASSERT_TRUE(platform::SetTimeZone("UTC"));
    EXPECT_EQ(dovrelia::Today(), QDate(2026, 3, 14));
    // Half an hour, in milliseconds, takes 23:30:00.250 to 00:00:00.250, just past midnight in
    // UTC.
    platform::AdvanceFakeClock(30 * 60 * 1000);
    EXPECT_EQ(dovrelia::Today(), QDate(2026, 3, 15));
}

} // namespace
