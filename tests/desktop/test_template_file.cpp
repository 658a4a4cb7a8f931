// The template reader: the first 15,000 bytes, cut before "<END>", decoded from
// Windows-1252, found without regard to letter case; a missing file is an empty text.
#include "desktop/shell/template_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using dovrelia::ReadTemplateFile;

namespace {

// The tests write small files into a temporary folder, read them back with ReadTemplateFile and
// compare the text. Write creates a file with its parent folders and returns the full path, while
// Path only builds one, for names that differ in case or do not exist. The folder belongs to the
// fixture, so each test starts with an empty one and it is removed afterwards.
class TemplateFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString Write(const QString& relative, const std::string& bytes) {
        const QString path = QDir(dir_.path()).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        // The file is closed, and its buffer written out, when f goes out of scope, so the caller
        // can read it at once. Truncate matters because the table test reuses one name for all its
        // rows.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    QString Path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }

    QTemporaryDir dir_;
};

TEST_F(TemplateFileTest, ReadsUpToTheMarkerWithinTheFirst15000Bytes) {
    const std::string a(20000, 'a');
    // The limit applies before the search for the marker. With 14998 letters the marker would end
    // at byte 15003, so just "<E" is read and stays in the text; with 14995 it ends exactly at
    // 15000 and is found.
    struct Case {
        const char* what;
        std::string bytes;
        QString expected;
    } cases[] = {
        {"marker", "<HTML>Aide</HTML><END>texte ignoré", QStringLiteral("<HTML>Aide</HTML>")},
        {"marker first", "<END>rest", QString()},
        {"first of two markers", "one<END>two<END>", QStringLiteral("one")},
        {"marker is case-sensitive", "a<end>b", QStringLiteral("a<end>b")},
        {"no marker, short", "short page", QStringLiteral("short page")},
        {"empty file", "", QString()},
        {"no marker, 20,000 bytes", a, QString(15000, QLatin1Char('a'))},
        {"marker beyond the 15,000 bytes", a.substr(0, 14998) + "<END>",
         QString(14998, QLatin1Char('a')) + QStringLiteral("<E")},
        {"marker ending at byte 15,000", a.substr(0, 14995) + "<END>tail",
         QString(14995, QLatin1Char('a'))},
        {"Windows-1252",
         "Bez\xE1r \x80 fa\xE7"
         "ade\r\n<END>",
         QStringLiteral("Bezár € façade\r\n")},
    };
    for (const Case& c : cases) {
        const QString path = Write(QStringLiteral("page.htm"), c.bytes);
        EXPECT_EQ(ReadTemplateFile(path), c.expected) << c.what;
    }
}

TEST_F(TemplateFileTest, FindsThePathInAnyLetterCase) {
    Write(QStringLiteral("doc/Eng/help.HTM"), "english<END>");
    // The literal is split because "a" is a hex digit and would otherwise be taken into the \xE7
    // escape.
    Write(QStringLiteral("doc/FRA/Help.htm"), "fran\xE7"
                                              "ais<END>");
    EXPECT_EQ(ReadTemplateFile(Path(QStringLiteral("DOC/ENG/HELP.HTM"))),
              QStringLiteral("english"));
    EXPECT_EQ(ReadTemplateFile(Path(QStringLiteral("doc/fra/help.htm"))),
              QStringLiteral("français"));
    // The doc folder matches, but nothing in it matches HUN, so the search ends in an empty text.
    EXPECT_EQ(ReadTemplateFile(Path(QStringLiteral("DOC/HUN/HELP.HTM"))), QString());
}

TEST_F(TemplateFileTest, AMissingOrUnreadableFileIsAnEmptyText) {
    EXPECT_EQ(ReadTemplateFile(Path(QStringLiteral("none.htm"))), QString());
    EXPECT_EQ(ReadTemplateFile(QString()), QString());
    EXPECT_EQ(ReadTemplateFile(dir_.path()), QString()) << "a folder";
}

} // namespace
