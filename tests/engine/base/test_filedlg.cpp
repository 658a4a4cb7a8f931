// The Open and Save dialogs with "|" filters, the extension of the chosen filter, the folder
// remembered in an INI file, and the file layer's dialogs built on them (FL2, PN3).
#include "test_dialog_support.h"

#include "engine/base/file.h"
#include "engine/base/filedlg.h"
#include "engine/base/path.h"
#include "engine/base/resources/string_table.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "platform/user/common_dialogs.h"

#include <fstream>
#include <string>

using dlgtest::DialogTest;
using platform::ui::EventKind;
using platform::ui::FileAnswer;

namespace {

// Serves purely as a key. SetUp registers kModuleStrings under this value and TearDown registers a
// null table of length 0 under the same value, so the two calls must keep using the same handle.
constexpr HMODULE kModule = 93;
// String 10 is a filter with two description and pattern pairs, 11 a menu-style title with an
// ampersand and dots, and 12 is passed last to FL2. SetUp passes the count 3 by hand, so a new
// entry needs that number raised too.
const orvex::StringEntry kModuleStrings[] = {
    {10, "Catalogues|*.cat|Scènes|*.scn|"},
    {11, "&Enregistrer sous..."},
    {12, "Plans de cuisine"},
};

class FileDlg : public DialogTest {
  protected:
    // The base SetUp comes first because ini_ is built from dir_. ResetFileDialogs clears what an
    // earlier test left, which LastFilterIndexFollowsTheLastSuccessfulDialog needs in order to
    // find index 0 at its start.
    void SetUp() override {
        DialogTest::SetUp();
        orvex::ResetFileDialogs();
        orvex::RegisterModuleStrings(kModule, kModuleStrings, 3);
        // Just a path at this point: the file appears when a dialog first stores a folder, so a
        // first read falls back on the caller's default folder.
        ini_ = dir_ + "/dialogs.ini";
    }
    // Undoes SetUp in reverse order. The module's strings are withdrawn before the base fixture is
    // torn down, so later tests don't find them.
    void TearDown() override {
        orvex::RegisterModuleStrings(kModule, nullptr, 0);
        orvex::ResetFileDialogs();
        DialogTest::TearDown();
    }
    // Queues an accepted answer, then opens a Save dialog that consumes it. The three INI
    // arguments are null, so nothing is remembered and the folder is C:\Docs. `index` is the
    // chosen filter counted from 1, and `out` must have room for MAX_PATH characters.
    static int Save(char* out, const char* filter, const std::string& answer, int index = 1) {
        platform::ui::QueueFileAnswer(FileAnswer{true, answer, index});
        return STRING_DlgGetFileName2(out, "", filter, kFileDlgSave, 0, nullptr, nullptr, nullptr,
                                      "C:\\Docs", nullptr);
    }
    std::string ini_;
};

bool EndsWith(const std::string& s, const std::string& tail) {
    // The size test must come first. For "plan" against "plan.scn" the subtraction 4 - 8 would
    // wrap to a huge size_t and compare would throw out_of_range.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The typed name gets the extension of the chosen filter unless the pattern is a wildcard.
TEST_F(FileDlg, TypedNameGetsTheExtensionOfTheChosenFilter) {
    struct Case {
        const char* filter;
        const char* answer;
        int index;
        const char* expected;
    };
    // The index picks a pair: with 2, "Scène|*.scn|Image|*.bmp|" gives .bmp. A "*" or "?" in the
    // pattern's extension adds nothing, and a name that already has an extension keeps it. In
    // C:\v1.2\plan the last dot stands before the last separator, so .scn is still added. A filter
    // without its closing bar works as well.
    const Case cases[] = {
        {"Scène|*.scn|", "C:\\Docs\\plan", 1, "C:\\Docs\\plan.scn"},
        {"Tous|*.*|", "C:\\Docs\\plan", 1, "C:\\Docs\\plan"},
        {"Scène|*.scn|Image|*.bmp|", "C:\\Docs\\plan", 2, "C:\\Docs\\plan.bmp"},
        {"Scène|*.scn|", "C:\\Docs\\plan.old", 1, "C:\\Docs\\plan.old"},
        {"Scène|*.scn|", "C:\\v1.2\\plan", 1, "C:\\v1.2\\plan.scn"},
        {"Plans|*.sc?|", "C:\\Docs\\plan", 1, "C:\\Docs\\plan"},
        {"Scène|*.scn", "C:\\Docs\\plan", 1, "C:\\Docs\\plan.scn"},
        // A path in the host's own form: the dot of a folder is no extension either.
        {"Scène|*.scn|", "/home/u/v1.2/plan", 1, "/home/u/v1.2/plan.scn"},
        {"Scène|*.scn|", "/home/u/plan.old", 1, "/home/u/plan.old"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.filter + std::string(" ") + k.answer);
        char out[MAX_PATH] = "";
        EXPECT_NE(Save(out, k.filter, k.answer, k.index), 0);
        EXPECT_STREQ(out, k.expected);
    }
}

TEST_F(FileDlg, SaveDialogAddsScnToPlan) {
    char out[MAX_PATH] = "";
    ASSERT_NE(Save(out, "Scène|*.scn|", "C:\\Docs\\plan"), 0);
    EXPECT_TRUE(EndsWith(out, "plan.scn")) << out;
    const auto* e = platform::ui::LastEvent(EventKind::SaveFileDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, "C:\\Docs") << "the default folder without an INI file";
    // Comparing with the whole mask requires both bits to be set. A plain EXPECT_NE with 0 would
    // pass with one of them.
    EXPECT_EQ(e->style & (OFN_HIDEREADONLY | OFN_PATHMUSTEXIST),
              OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    EXPECT_EQ(e->style & (OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_EXPLORER), 0u);
    EXPECT_EQ(OPENFILENAME_GetLastFilterIndex(), 1);
}

TEST_F(FileDlg, LastFilterIndexFollowsTheLastSuccessfulDialog) {
    char out[MAX_PATH] = "";
    EXPECT_EQ(OPENFILENAME_GetLastFilterIndex(), 0);
    Save(out, "A|*.a|B|*.b|", "C:\\x", 2);
    EXPECT_EQ(OPENFILENAME_GetLastFilterIndex(), 2);
    // The cancelled answer carries index 1 on purpose: if a cancelled dialog were recorded, the
    // remembered 2 would turn into 1 and the check below would notice.
    platform::ui::QueueFileAnswer(FileAnswer{false, "", 1});
    strcpy(out, "inchangé");
    EXPECT_EQ(STRING_DlgGetFileName2(out, "", "A|*.a|", kFileDlgOpen, 0, nullptr, nullptr, nullptr,
                                     nullptr, nullptr),
              0);
    EXPECT_EQ(OPENFILENAME_GetLastFilterIndex(), 2) << "a cancelled dialog changes nothing";
    EXPECT_STREQ(out, "inchangé");
}

TEST_F(FileDlg, OptionBitsTitleAndInitialName) {
    struct Case {
        unsigned options;
        EventKind kind;
        DWORD present, absent;
    };
    // In the second case both the open and save bits are set, and the Open dialog is the one
    // expected. Its `absent` of 0 masks nothing, so that check always holds there.
    const Case cases[] = {
        {kFileDlgOpen, EventKind::OpenFileDialog, OFN_FILEMUSTEXIST, OFN_EXPLORER},
        {kFileDlgOpen | kFileDlgSave, EventKind::OpenFileDialog, OFN_FILEMUSTEXIST, 0},
        {kFileDlgSave | kFileDlgOverwrite, EventKind::SaveFileDialog, OFN_OVERWRITEPROMPT,
         OFN_FILEMUSTEXIST},
        {kFileDlgSave | kFileDlgExplorer, EventKind::SaveFileDialog, OFN_EXPLORER | OFN_LONGNAMES,
         OFN_OVERWRITEPROMPT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.options);
        // The first two cases expect the same kind of event, so without clearing, the second could
        // pass on the event of the first.
        platform::ui::ClearEvents();
        platform::ui::QueueFileAnswer(FileAnswer{true, "C:\\a.txt", 1});
        char out[MAX_PATH] = "";
        EXPECT_NE(STRING_DlgGetFileName2(out, "début.txt", "T|*.txt|", k.options, 0, nullptr,
                                         nullptr, nullptr, nullptr, "&Ouvrir..."),
                  0);
        const auto* e = platform::ui::LastEvent(k.kind);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->caption, "Ouvrir") << "the title loses its dots and ampersands";
        EXPECT_EQ(e->style & k.present, k.present);
        EXPECT_EQ(e->style & k.absent, 0u);
    }
    char out[MAX_PATH] = "intact";
    platform::ui::ClearEvents();
    // kFileDlgOverwrite alone chooses neither dialog. The call must return 0 without showing
    // anything and without touching `out`, and no answer is queued for it.
    EXPECT_EQ(STRING_DlgGetFileName2(out, "", "T|*.txt|", kFileDlgOverwrite, 0, nullptr, nullptr,
                                     nullptr, nullptr, nullptr),
              0);
    EXPECT_TRUE(platform::ui::Events().empty()) << "no dialog without bit 1 or 2";
    EXPECT_STREQ(out, "intact");
}

TEST_F(FileDlg, RememberedFolderIsReadAndWrittenInTheIniFile) {
    char out[MAX_PATH] = "";
    platform::ui::QueueFileAnswer(FileAnswer{true, "D:\\Projets\\Cuisine\\plan.scn", 1});
    ASSERT_NE(STRING_DlgGetFileName2(out, "", "S|*.scn|", kFileDlgSave, 0, ini_.c_str(), "Dirs",
                                     "Scenes", "C:\\Defaut", nullptr),
              0);
    ASSERT_NE(platform::ui::LastEvent(EventKind::SaveFileDialog), nullptr);
    // The INI file doesn't exist yet, so the dialog starts in the default folder passed by the
    // caller.
    EXPECT_EQ(platform::ui::LastEvent(EventKind::SaveFileDialog)->text, "C:\\Defaut");
    char stored[MAX_PATH] = "";
    GetPrivateProfileStringA("Dirs", "Scenes", "", stored, sizeof stored, ini_.c_str());
    EXPECT_STREQ(stored, "D:\\Projets\\Cuisine") << "the folder without its last backslash";

    // An Open dialog with the same section and key starts where the Save dialog ended: the
    // remembered folder belongs to the INI key, not to the kind of dialog.
    platform::ui::QueueFileAnswer(FileAnswer{true, "E:\\autre.scn", 1});
    ASSERT_NE(STRING_DlgGetFileName2(out, "", "S|*.scn|", kFileDlgOpen, 0, ini_.c_str(), "Dirs",
                                     "Scenes", "C:\\Defaut", nullptr),
              0);
    ASSERT_NE(platform::ui::LastEvent(EventKind::OpenFileDialog), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::OpenFileDialog)->text, "D:\\Projets\\Cuisine");
    GetPrivateProfileStringA("Dirs", "Scenes", "", stored, sizeof stored, ini_.c_str());
    // The path is cut at its last backslash, so a file in the root of a drive leaves "E:" with no
    // backslash behind it.
    EXPECT_STREQ(stored, "E:");

    platform::ui::QueueFileAnswer(FileAnswer{true, "/home/u/plans.v2/plan", 1});
    ASSERT_NE(STRING_DlgGetFileName2(out, "", "S|*.scn|", kFileDlgSave, 0, ini_.c_str(), "Dirs",
                                     "Scenes", "C:\\Defaut", nullptr),
              0);
    // The dot in plans.v2 belongs to a folder, so the name still counts as having no extension and
    // receives .scn.
    EXPECT_STREQ(out, "/home/u/plans.v2/plan.scn");
    GetPrivateProfileStringA("Dirs", "Scenes", "", stored, sizeof stored, ini_.c_str());
    EXPECT_STREQ(stored, "/home/u/plans.v2") << "a path with slashes keeps its folder too";
}

TEST_F(FileDlg, LongFilterAndLongPathStayInBounds) {
    std::string filter = "Long|*.";
    // An extension of 3000 characters is far beyond MAX_PATH. The test asks just that the dialog
    // succeeds and that the result is terminated inside the buffer; it doesn't fix what text comes
    // back.
    filter += std::string(3000, 'x');
    char out[MAX_PATH] = "";
    EXPECT_NE(Save(out, filter.c_str(), "C:\\plan"), 0);
    EXPECT_LT(strlen(out), size_t(MAX_PATH));
    // The name has 3 + 255 = 258 characters and fits in MAX_PATH (260) with its terminator. Adding
    // ".scn" would make 262, so the name has to come back unchanged rather than with part of an
    // extension.
    std::string longName = "C:\\" + std::string(255, 'n');
    EXPECT_NE(Save(out, "S|*.scn|", longName), 0);
    EXPECT_EQ(std::string(out), longName) << "an extension that would not fit is left out";
}

TEST_F(FileDlg, FilterFromAResourceString) {
    char out[MAX_PATH] = "";
    // Filter 2 of string 10 is "*.scn", so the added extension shows both that the resource text
    // was found and that the index counts its pairs.
    platform::ui::QueueFileAnswer(FileAnswer{true, "C:\\Docs\\plan", 2});
    EXPECT_NE(
        STGF1(out, "", kModule, 10, kFileDlgSave, 0, nullptr, nullptr, nullptr, nullptr, nullptr),
        0);
    EXPECT_STREQ(out, "C:\\Docs\\plan.scn");
}

// ---- FL2 and PN3 -------------------------------------------------------------------------

TEST_F(FileDlg, FileLayerDialogKinds) {
    char path[MAX_PATH] = "";
    platform::ui::QueueFileAnswer(FileAnswer{true, "C:\\Plans\\cuisine", 1});
    // Kind 1 is the Save dialog with an overwrite prompt. The filter text is null and "pln"
    // supplies the extension. The title comes from string 11, and the starting folder is cut from
    // the initial path.
    EXPECT_NE(FL2(path, 0, "C:\\Plans\\ancien.pln", 1, kModule, 11, nullptr, "pln", 12), 0);
    EXPECT_STREQ(path, "C:\\Plans\\cuisine.pln");
    const auto* e = platform::ui::LastEvent(EventKind::SaveFileDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->caption, "Enregistrer sous");
    EXPECT_EQ(e->text, "C:\\Plans");
    EXPECT_NE(e->style & OFN_OVERWRITEPROMPT, 0u);

    platform::ui::QueueFileAnswer(FileAnswer{true, "C:\\Plans\\a.txt", 1});
    // Kind 0 is the Open dialog and demands an existing file. With no module and title id 0 the
    // caption stays empty.
    EXPECT_NE(FL2(path, 0, "", 0, 0, 0, "Textes|*.txt|", nullptr, 0), 0);
    e = platform::ui::LastEvent(EventKind::OpenFileDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->style & OFN_FILEMUSTEXIST, 0u);
    EXPECT_EQ(e->caption, "");

    platform::ui::QueueFileAnswer(FileAnswer{true, "/srv/plans/cuisine", 1});
    EXPECT_NE(FL2(path, 0, "/srv/plans/ancien.pln", 1, kModule, 11, nullptr, "pln", 12), 0);
    EXPECT_STREQ(path, "/srv/plans/cuisine.pln");
    e = platform::ui::LastEvent(EventKind::SaveFileDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, "/srv/plans") << "the initial text's folder, with slashes too";

    platform::ui::ClearEvents();
    EXPECT_EQ(FL2(path, 0, "", 3, 0, 0, "*.txt", nullptr, 0), 0) << "no flags for kind 3";
    EXPECT_TRUE(platform::ui::Events().empty());
}

TEST_F(FileDlg, KindTwoDeletesTheChosenFileOnlyOnYes) {
    std::string file = dir_ + "/old.txt";
    std::ofstream(file) << "x";
    char path[MAX_PATH] = "";
    // "No" has to come first: the file survives that round and is there to be deleted by "Yes".
    // The other order would leave the second round without a file.
    for (int answer : {7 /* No */, 6 /* Yes */}) {
        platform::ui::QueueFileAnswer(FileAnswer{true, file, 1});
        orvex::QueueMessageBoxAnswer(answer);
        // Clearing the log in each round lets the size check below prove that exactly one question
        // was asked for this answer.
        orvex::ClearMessageBoxLog();
        // The result is nonzero for both answers and the path is filled in either way, so a caller
        // can't tell from the return value whether the file was deleted.
        EXPECT_NE(FL2(path, 0, "", 2, 0, 0, "*.txt", nullptr, 0), 0);
        EXPECT_EQ(std::string(path), file);
        auto log = orvex::MessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].caption, "Attention");
        EXPECT_EQ(log[0].text, "Confirmez-vous la suppression du fichier " + file + " ?");
        EXPECT_EQ(FILE_Exists(file.c_str()) != 0, answer == 7);
    }
}

TEST_F(FileDlg, FolderBrowserOpensOnTheInitialFolder) {
    char path[MAX_PATH] = "avant";
    platform::ui::QueueFolderAnswer(true, "C:\\Projets\\Cuisines");
    EXPECT_EQ(PN3("C:\\Projets", "Dossier", path, 0), 1);
    EXPECT_STREQ(path, "C:\\Projets\\Cuisines");
    const auto* e = platform::ui::LastEvent(EventKind::FolderDialog);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->text, "C:\\Projets");
    EXPECT_EQ(e->caption, "Dossier");
    EXPECT_NE(e->style & BIF_RETURNONLYFSDIRS, 0u);

    platform::ui::QueueFolderAnswer(false, "");
    strcpy(path, "avant");
    // Null is accepted for both the initial folder and the title. Cancelling returns 0 and leaves
    // the caller's buffer as it was.
    EXPECT_EQ(PN3(nullptr, nullptr, path, 0), 0);
    EXPECT_STREQ(path, "avant");
    ASSERT_NE(platform::ui::LastEvent(EventKind::FolderDialog), nullptr);
    EXPECT_EQ(platform::ui::LastEvent(EventKind::FolderDialog)->text, "");
}

} // namespace
