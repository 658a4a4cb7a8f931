// The desktop's own readers of 8-bit files on damaged input: DOV.INI made of random bytes,
// lines cut anywhere and values far past their buffers, and template files of random bytes.
// Every read ends with a value within its size or an error naming the key, never a crash.
#include "desktop/panels/estimate.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/template_file.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/support/test_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

using dovrelia::SettingsFile;

namespace {

// The bytes travel as a std::string, which carries its length, so a zero byte in the middle does
// not end them.
void WriteBytes(const QString& path, const std::string& bytes) {
    testsupport::WriteHostFile(path.toStdString(), bytes);
}

// Random bytes, biased towards what an INI file is made of so that sections, keys and values
// appear among the damage.
std::string DamagedIni(std::mt19937& random) {
    // The last piece is a number too large for 64 bits, to reach the overflow paths of the number
    // readers.
    static const char* const pieces[] = {
        "[Application]", "[Cabinets]", "\r\n", "\n", "=",  "BackColor", "Name",
        "Coefficient",   "&H",         "\"",   " ",  "\0", "-",         "99999999999999999999"};
    std::string out;
    // From 0 to 199 parts, so an empty file is among the inputs too.
    const int parts = int(random() % 200);
    for (int i = 0; i < parts; ++i) {
        if (random() % 3 == 0) {
            // The "\0" piece looks like an empty C string, and appending it as one would add
            // nothing. Its first character is tested so that one real zero byte goes in instead.
            const char* piece = pieces[random() % std::size(pieces)];
            out += *piece ? std::string(piece) : std::string(1, '\0');
        } else {
            // A run of 0 to 39 copies of a single byte, not a mix: long runs make values that go
            // past the limits given to the readers.
            out += std::string(size_t(random() % 40), char(random() % 256));
        }
    }
    return out;
}

} // namespace

// Each round writes a new damaged file and reads it with every kind of reader. Whatever the bytes,
// a text keeps to the length passed with it, and a refused colour or number leaves an error
// behind.
TEST(DamagedSettingsFile, EveryReadStaysWithinItsSizeOrNamesTheKey) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("DOV.INI"));
    // The fixed seed repeats the same rounds at each run, so a failing round can be reproduced.
    std::mt19937 random(20261214);
    for (int round = 0; round < 300; ++round) {
        WriteBytes(path, DamagedIni(random));
        const SettingsFile file(path);
        EXPECT_LE(file.Text("Application", "Name", QStringLiteral("Dovrelia"), 63).size(), 63);
        EXPECT_LE(file.Text("Cabinets", "Coefficient", QString(), 31).size(), 31);
        // The reads above may have left an error of their own. Cleared here, the error checked
        // next can only come from the colour.
        file.ClearError();
        if (!file.Colour("Application", "BackColor", QString(), 31)) {
            ASSERT_TRUE(file.LastError().has_value());
            EXPECT_EQ(file.LastError()->key, QStringLiteral("BackColor"));
        }
        // Cleared again for the same reason: an error left by the colour would otherwise pass for
        // the number's.
        file.ClearError();
        if (!file.Number("Cabinets", "Coefficient", QStringLiteral("100"), 31, true)) {
            EXPECT_TRUE(file.LastError().has_value());
        }
        // The result is an int32_t, but it must stay in the range of a signed 16-bit number even
        // when the file holds twenty nines.
        const int32_t width =
            file.TakenIfNumeric("Cabinets", "CatalogsImageWidth", QStringLiteral("16"), 31, 20);
        EXPECT_GE(width, -32768);
        EXPECT_LE(width, 32767);
    }
}

// Qt's own decimal parser is the reference. Texts it refuses, such as "&H1F", are still parsed,
// but only to see that the call returns.
TEST(DamagedSettingsFile, NumbersOfEveryShapeParseOrAreRefused) {
    std::mt19937 random(7);
    // Digits, signs, the "&H" prefix and hexadecimal letters, with G, z, the space and the dot to
    // spoil them.
    const QString alphabet = QStringLiteral("0123456789+-&HhAaFfGz .");
    for (int round = 0; round < 5000; ++round) {
        QString text;
        const int n = int(random() % 30);
        for (int i = 0; i < n; ++i)
            text += alphabet[int(random() % alphabet.size())];
        const auto value = dovrelia::ParseSettingsNumber(text);
        bool ok = false;
        const qlonglong plain = text.trimmed().toLongLong(&ok);
        // A plain decimal number of fewer than 15 digits reads as itself.
        if (ok && text.trimmed().size() < 15 && !text.trimmed().startsWith(QLatin1Char('+'))) {
            // The length tested counts the sign and leading zeros: " -0042 " is 5 characters once
            // trimmed and must read as -42. Texts starting with a plus are left out of the
            // comparison.
            ASSERT_TRUE(value.has_value()) << text.toStdString();
            EXPECT_EQ(*value, plain) << text.toStdString();
        }
    }
}

// The expected length is worked out from the bytes themselves: up to the first end marker, or else
// the whole file, cut at 15000.
TEST(DamagedTemplateFile, RandomBytesGiveAtMostTheFirst15000Characters) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("row.htm"));
    std::mt19937 random(3);
    for (int round = 0; round < 60; ++round) {
        // Sizes run from 0 to 39999, so files fall on both sides of the limit.
        std::string bytes(size_t(random() % 40000), '\0');
        for (char& c : bytes)
            c = char(random() % 256);
        // Five bytes are replaced by five, so the size stays the same, and more than 10 bytes
        // leave room for the marker after the middle.
        if (round % 4 == 0 && bytes.size() > 10) bytes.replace(bytes.size() / 2, 5, "<END>");
        WriteBytes(path, bytes);
        const QString text = dovrelia::ReadTemplateFile(path);
        // One character per byte: Windows-1252 maps every byte to one UTF-16 unit.
        EXPECT_LE(text.size(), 15000);
        // Only a marker lying wholly within the first 15000 bytes counts. In a file of 20000 bytes
        // it sits at 10000 and ends the text there; in one of 36000 it sits at 18000 and the text
        // is 15000 long.
        const size_t end = bytes.substr(0, 15000).find("<END>");
        EXPECT_EQ(size_t(text.size()),
                  end == std::string::npos ? std::min<size_t>(bytes.size(), 15000) : end);
    }
}

namespace {

// Template bytes biased towards placeholders, markers and HTML, with damage between them.
std::string DamagedTemplate(std::mt19937& random) {
    // Several placeholders begin alike ("@C", "@CF", "@CB"), and "<END" lacks its bracket, so the
    // pieces also test near matches and markers cut short.
    static const char* const pieces[] = {"@",   "@CF", "@C",  "@CB", "@TP", "@T",   "@UP", "@Q",
                                         "@R",  "@I",  "@N",  "@D",  "@X",  "@V",   "@LOGO",
                                         "@WLOGO", "<END>", "<END", "<img src=\"", "\">", "\r\n"};
    std::string out;
    const int parts = int(random() % 60);
    for (int i = 0; i < parts; ++i) {
        if (random() % 2 == 0)
            out += pieces[random() % std::size(pieces)];
        else
            out += std::string(size_t(random() % 30), char(random() % 256));
    }
    return out;
}

class DamagedEstimate : public dovreliatest::FormFixture {};

} // namespace

// Templates of random bytes and engine answers of every shape: the page is built, its marker
// never shows, and every engine text goes in escaped.
TEST_F(DamagedEstimate, RandomTemplatesAndAnswersBuildAPage) {
    using dovrelia::Value;
    std::mt19937 random(20261214);
    // Numbers with either decimal separator, signs, blanks and an overflow stand beside texts that
    // look like placeholders, markers or HTML.
    static const char* const texts[] = {"",      "0",  "12,5", "12.5", "-3",   "1e999",
                                        "abc",   " 7 ", "2,",   ",5",   "<END>", "A<B & \"@R\"",
                                        "99999999999999999999", "@CF",  "1",    "-0"};
    // The answers below keep references to this function and to the generator, so they may be
    // called only while this test body runs.
    auto text = [&random] { return Value(QString::fromLatin1(texts[random() % std::size(texts)])); };
    fake_.AnswerWith(QStringLiteral("Scene.HeadingGetParentsNb"),
                     [&random](const std::vector<Value>&) { return Value(int32_t(random() % 4)); });
    // The index asked for is returned as the id, so parents and children always have ids that
    // match the counts.
    fake_.AnswerWith(QStringLiteral("Scene.HeadingGetParentId"),
                     [](const std::vector<Value>& a) { return a[3]; });
    fake_.AnswerWith(QStringLiteral("Scene.HeadingGetParentOccurrencesNb"),
                     [&random](const std::vector<Value>&) { return Value(int32_t(random() % 5)); });
    // The counts stay small, here 0 to 2, so nested loops over them end quickly while the empty
    // case still comes up.
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildrenNb"),
                     [&random](const std::vector<Value>&) { return Value(int32_t(random() % 3)); });
    fake_.AnswerWith(QStringLiteral("Scene.ObjectGetChildId"),
                     [](const std::vector<Value>& a) { return a[2]; });
    for (const char* method : {"Scene.ObjectGetKeywordInfo", "Scene.ObjectGetInfo",
                               "Scene.SceneGetKeywordInfo"})
        fake_.AnswerWith(QString::fromLatin1(method),
                         [&text](const std::vector<Value>&) { return text(); });
    for (int round = 0; round < 80; ++round) {
        SCOPED_TRACE(round);
        for (const char* file : {"header.htm", "rowheader.htm", "rowheader_alt.htm", "row.htm",
                                 "rowfooter.htm", "footer.htm"}) {
            // All six templates are written anew each round, so no page is built from the last
            // round's.
            WriteInstallFile(std::string("DOC/FRA/") + file, DamagedTemplate(random));
        }
        const QString page = dovrelia::BuildEstimatePage(state_);
        // The marker is both a template piece and one of the engine's texts, so this also fails
        // when such a text goes in unescaped.
        EXPECT_FALSE(page.contains(QStringLiteral("<END>"))) << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("A<B"))) << "an engine text went in unescaped";
        fake_.ClearLog();
    }
}
