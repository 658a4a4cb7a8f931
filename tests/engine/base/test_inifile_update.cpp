// Patch files applied to INI files: the line forms, the section rename through a new file,
// the log, and bad input that must leave the INI file as it was.
#include "engine/base/inifile.h"
#include "platform/kernel/last_error.h"
#include "test_inifile_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class PatchTest : public initest::IniTest {
  protected:
    // Writes the patch and applies it to ini.ini with the log patch.log.
    int Apply(const std::string& patch) {
        Write("patch.txt", patch);
        return INIFILE_Update(Path("ini.ini").c_str(), Path("patch.txt").c_str(),
                              Path("patch.log").c_str());
    }
    std::string Ini(const char* section, const char* key) const {
        return Value("ini.ini", section, key);
    }
};

TEST_F(PatchTest, AddThenRenameKeepsTheOldValue) {
    Write("ini.ini", "[Catalogs]\r\nDir=C:\\Cat\r\n");
    ASSERT_EQ(Apply("[Catalogs]\r\n+Dir=X\r\n~Dir=Path\r\n"), 1);
    EXPECT_EQ(Ini("Catalogs", "Path"), "C:\\Cat");
    EXPECT_EQ(Ini("Catalogs", "Dir"), "<none>");

    Write("ini.ini", "[Catalogs]\r\nOther=1\r\n");
    ASSERT_EQ(Apply("[Catalogs]\r\n+Dir=X\r\n~Dir=Path\r\n"), 1);
    EXPECT_EQ(Ini("Catalogs", "Path"), "X");
    EXPECT_EQ(Ini("Catalogs", "Dir"), "<none>");
    EXPECT_EQ(Ini("Catalogs", "Other"), "1");

    // An empty value counts as none for "+".
    Write("ini.ini", "[Catalogs]\r\nDir=\r\n");
    ASSERT_EQ(Apply("[Catalogs]\r\n+Dir=X\r\n"), 1);
    EXPECT_EQ(Ini("Catalogs", "Dir"), "X");
}

TEST_F(PatchTest, DeletedSectionLeavesNoCurrentSection) {
    Write("ini.ini", "[Old]\r\nA=1\r\nB=2\r\n[Keep]\r\nC=3\r\n");
    ASSERT_EQ(Apply("-[Old]\r\nKey=1\r\n"), 1);
    EXPECT_EQ(Ini("Old", "A"), "<none>");
    EXPECT_EQ(Ini("Old", "Key"), "<none>");
    EXPECT_EQ(Ini("Keep", "Key"), "<none>");
    EXPECT_EQ(Ini("Keep", "C"), "3");
    EXPECT_EQ(Read("ini.ini").find("[Old]"), std::string::npos);
}

TEST_F(PatchTest, KeyLineForms) {
    Write("ini.ini", "[S]\r\nKeep=1\r\nGone=2\r\nSame=3\r\nFilled=old\r\nNew=theirs\r\n");
    ASSERT_EQ(Apply("[s]\r\n"
                    "Set=a=b\r\n"       // the value runs to the end of the line
                    "-Gone\r\n"         // deleted
                    "+Filled=new\r\n"   // has a value: kept
                    "~Same=SAME\r\n"    // names equal ignoring case: nothing
                    "~Missing=New\r\n"  // nothing to move: New keeps its value
                    "-Not there\r\n"    // deleting a missing key is harmless
                    "+[T]\r\nX=1\r\n"), // "+" on a section just selects it
              1);
    EXPECT_EQ(Ini("S", "Set"), "a=b");
    EXPECT_EQ(Ini("S", "Gone"), "<none>");
    EXPECT_EQ(Ini("S", "Filled"), "old");
    EXPECT_EQ(Ini("S", "Same"), "3");
    EXPECT_EQ(Ini("S", "New"), "theirs");
    EXPECT_EQ(Ini("S", "Keep"), "1");
    EXPECT_EQ(Ini("T", "X"), "1");
    EXPECT_EQ(Ini("S", "X"), "<none>");
}

TEST_F(PatchTest, BadLinesAndCommentsAreSkipped) {
    Write("ini.ini", "[S]\r\nA=1\r\n");
    ASSERT_EQ(Apply("Orphan=1\r\n" // no section yet
                    "[S\r\n"       // no "]"
                    "[]\r\n"       // empty name
                    "[S]\r\n"
                    "; A=comment\r\n"
                    " A=blank first\r\n"
                    "\r\n"
                    "NoEquals\r\n"
                    "=novalue\r\n"
                    "+=x\r\n"
                    "~A\r\n"
                    "~[S]\r\n"  // rename without "="
                    "~[S]=\r\n" // rename to nothing
                    "B=2"),     // last line without a line end
              1);
    EXPECT_EQ(Ini("S", "A"), "1");
    EXPECT_EQ(Ini("S", "B"), "2");
    EXPECT_EQ(Ini("S", "Orphan"), "<none>");
    EXPECT_EQ(Ini("S", "NoEquals"), "<none>");
    EXPECT_EQ(Read("ini.ini").find("[]"), std::string::npos);
}

TEST_F(PatchTest, SectionRenameRewritesTheHeaderInPlace) {
    std::string longLine = "Long=" + std::string(5000, 'L');
    Write("ini.ini",
          "; tête de fichier\r\n[First]\r\nA=1\r\n\r\n[Old]\r\n; garde ce commentaire\r\n" +
              longLine + "\r\nB=2\n[Last]\r\nC=3");
    ASSERT_EQ(Apply("~[old]=New\r\nD=4\r\n"), 1);
    std::string text = Read("ini.ini");
    EXPECT_EQ(text,
              "; tête de fichier\r\n[First]\r\nA=1\r\n\r\n[New]\r\n; garde ce commentaire\r\n" +
                  longLine + "\r\nB=2\r\nD=4\r\n[Last]\r\nC=3\r\n");
    EXPECT_NE(text.find("\r\n[New]\r\n; garde ce commentaire\r\n" + longLine + "\r\nB=2\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("[Old]"), std::string::npos);
    EXPECT_EQ(Ini("New", "D"), "4"); // the new name is the current section
    EXPECT_EQ(Ini("New", "Long"), std::string(5000, 'L'));
    EXPECT_EQ(Ini("Last", "C"), "3");
    EXPECT_EQ(Listing(), "ini.ini;patch.log;patch.txt;"); // no temporary file left
}

// The header to rename is found with the blanks a hand-edited file has around it and its
// name: spaces and tabs at either end, carriage returns at the end only (a line ending in
// CR CR LF keeps one after the split).
TEST_F(PatchTest, SectionRenameFindsHeadersWithBlanks) {
    struct {
        const char* header;
        bool renamed;
    } cases[] = {
        {"[Old]\r\n", true},    {" \t[Old]\t \r\n", true}, {"[ \tOld \t]\r\n", true},
        {"[Old]\r\r\n", true},  {"[Old] \r \r\r\n", true}, {"[Old\r]\r\n", true},
        {"\r[Old]\r\n", false}, {"[\rOld]\r\n", false},    {"[Old] x\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.header)));
        const std::string original = std::string(c.header) + "A=1\r\n[Other]\r\nB=2\r\n";
        Write("ini.ini", original);
        ASSERT_EQ(Apply("~[old]=New\r\n"), 1);
        EXPECT_EQ(Read("ini.ini"),
                  c.renamed ? std::string("[New]\r\nA=1\r\n[Other]\r\nB=2\r\n") : original);
    }
}

TEST_F(PatchTest, RenameToTheSameNameChangesNothing) {
    const std::string original = "[A]\r\nK=1\r\n";
    Write("ini.ini", original);
    ASSERT_EQ(Apply("~[A]=a\r\n"), 1);
    EXPECT_EQ(Read("ini.ini"), original);
    ASSERT_EQ(Apply("~[A]=a\r\nL=2\r\n"), 1); // a is the current section
    EXPECT_EQ(Ini("A", "L"), "2");
    // Renaming a section the file does not have leaves the file as it was.
    std::string before = Read("ini.ini");
    ASSERT_EQ(Apply("~[Nowhere]=Else\r\n"), 1);
    EXPECT_EQ(Read("ini.ini"), before);
}

TEST_F(PatchTest, ProfileFileNamedWithoutAFolder) {
    // A name without a folder is a file of the Windows folder, for the rename as for the rest.
    Write("bare.ini", "[Old]\r\nK=1\r\n");
    Write("patch.txt", "~[Old]=New\r\nL=2\r\n");
    ASSERT_EQ(INIFILE_Update("BARE.INI", Path("patch.txt").c_str(), Path("patch.log").c_str()), 1);
    EXPECT_EQ(Read("bare.ini"), "[New]\r\nK=1\r\nL=2\r\n");
}

TEST_F(PatchTest, LongPatchLinesAreKeptWhole) {
    Write("ini.ini", "[S]\r\n");
    std::string value(2000, 'v');
    value[319] = 'X'; // where a line cut at 319 characters would have split it
    ASSERT_EQ(Apply("[S]\r\nKey=" + value + "\r\n"), 1);
    EXPECT_EQ(Ini("S", "Key"), value);
    EXPECT_EQ(Ini("S", "X"), "<none>");
    std::string section(500, 's');
    ASSERT_EQ(Apply("[" + section + "]\r\nK=1\r\n"), 1);
    EXPECT_EQ(Value("ini.ini", section.c_str(), "K"), "1");
}

TEST_F(PatchTest, EveryLineGoesToTheLog) {
    Write("patch.log", "earlier run\r\n");
    Write("ini.ini", "");
    const std::string patch = "; comment\r\n[S]\r\nbad line\nA=1";
    ASSERT_EQ(Apply(patch), 1);
    EXPECT_EQ(Read("patch.log"), "earlier run\r\n" + patch + "\r\n");
    EXPECT_EQ(Ini("S", "A"), "1");
}

TEST_F(PatchTest, FilesThatCannotBeOpened) {
    const std::string original = "[S]\r\nA=1\r\n";
    Write("ini.ini", original);
    SetLastError(0);
    EXPECT_EQ(INIFILE_Update(Path("ini.ini").c_str(), Path("missing.txt").c_str(),
                             Path("patch.log").c_str()),
              0);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists(Host("patch.log")));

    Write("patch.txt", "[S]\r\nA=2\r\n");
    std::filesystem::create_directory(folder_ / "log.dir");
    EXPECT_EQ(
        INIFILE_Update(Path("ini.ini").c_str(), Path("patch.txt").c_str(), Path("log.dir").c_str()),
        0);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(Read("ini.ini"), original);
    EXPECT_EQ(INIFILE_Update(Path("ini.ini").c_str(), Path("patch.txt").c_str(),
                             Path("nofolder\\x.log").c_str()),
              0);
    EXPECT_EQ(Read("ini.ini"), original);

    SetLastError(0);
    EXPECT_EQ(INIFILE_Update(nullptr, Path("patch.txt").c_str(), Path("patch.log").c_str()), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(INIFILE_Update(Path("ini.ini").c_str(), nullptr, Path("patch.log").c_str()), 0);
    EXPECT_EQ(INIFILE_Update(Path("ini.ini").c_str(), Path("patch.txt").c_str(), nullptr), 0);

    // A missing INI file is created by the first value written.
    ASSERT_EQ(INIFILE_Update(Path("new.ini").c_str(), Path("patch.txt").c_str(),
                             Path("patch.log").c_str()),
              1);
    EXPECT_EQ(Value("new.ini", "S", "A"), "2");
}

TEST_F(PatchTest, ReadOnlyIniIsNotReplaced) {
    const std::string original = "[Old]\r\nA=1\r\n";
    Write("ro.ini", original);
    std::filesystem::permissions(Host("ro.ini"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    Write("patch.txt", "~[Old]=New\r\nB=2\r\n-[Old]\r\n");
    ASSERT_EQ(INIFILE_Update(Path("ro.ini").c_str(), Path("patch.txt").c_str(),
                             Path("patch.log").c_str()),
              1);
    EXPECT_EQ(Read("ro.ini"), original);
    EXPECT_EQ(Listing(), "patch.log;patch.txt;ro.ini;");
}

TEST_F(PatchTest, DamagedIniKeepsWhatItHeld) {
    // Binary bytes, a NUL and lines that are neither keys nor sections survive a rename.
    std::string damaged =
        std::string("garbage \x01\x02 line\r\n[Old]\r\nA=1\r\nno equals here\r\n") +
        std::string("x\0y=z", 5) + "\r\n[Other]\r\nB=2\r\n";
    Write("ini.ini", damaged);
    ASSERT_EQ(Apply("~[Old]=New\r\n"), 1);
    std::string expected = damaged;
    expected.replace(expected.find("[Old]"), 5, "[New]");
    EXPECT_EQ(Read("ini.ini"), expected);
    EXPECT_EQ(Ini("New", "A"), "1");
    EXPECT_EQ(Ini("Other", "B"), "2");
}

} // namespace
