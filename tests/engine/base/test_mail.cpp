// Mail through Simple MAPI: the stand-in library writing .eml files, and a fake library that
// answers chosen codes and tells what it received.
#include "engine/base/hooks.h"
#include "engine/base/mail.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/platform/com/com_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Sends mail through a library chosen by each test and checks what came of it. A test picks the
// library with UseLibrary or UseFake, calls SYSTEM_SendMail or a MAILREQUEST, then looks at three
// places: the .eml files in the outbox, the log written by the fake library, and the recorded
// message boxes. Settings, environment variables and the message box log outlive a single call, so
// SetUp and TearDown put them into a known state around each test.
class Mail : public com_test::SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        orvex::ClearMessageBoxLog();
        // The path is set here but the folder is not created, so a test that sends nothing may
        // find no outbox at all.
        outbox = dir + "/outbox";
        WriteProfileStringA("MAIL", "MAPI", "1");
        WriteProfileStringA("MAIL", "Outbox", platform::EnginePath(outbox).c_str());
    }
    void TearDown() override {
        // Environment variables belong to the whole process and would otherwise reach the next
        // test.
        unsetenv("FAKEMAPI_LOG");
        unsetenv("FAKEMAPI_RESULT");
        // A send must release the library it loaded, after failures as well; a module still loaded
        // fails the test here.
        EXPECT_EQ(platform::LoadedModules(), 0u);
        SettingsTest::TearDown();
    }
    // The library is found by searching folders, so the folder that holds the file is passed and
    // not the file itself.
    void UseLibrary(const char* file) { platform::SetLibraryFolders({com_test::FolderOf(file)}); }
    // Points the fake library at a log and a result code; returns the log path.
    std::string UseFake(int result) {
        UseLibrary(ORVEX_FAKEMAPI);
        std::string log = dir + "/fake.log";
        // The last argument allows overwriting, so a test can call UseFake again with another
        // code.
        setenv("FAKEMAPI_LOG", log.c_str(), 1);
        setenv("FAKEMAPI_RESULT", std::to_string(result).c_str(), 1);
        return log;
    }
    std::vector<std::string> Outbox() const {
        std::vector<std::string> files;
        // directory_iterator throws on a folder that does not exist; a missing outbox counts as
        // empty. The order of the files is unspecified, so tests check the count or a single file.
        if (std::filesystem::exists(outbox))
            for (auto& e : std::filesystem::directory_iterator(outbox))
                files.push_back(e.path().string());
        return files;
    }
    std::vector<orvex::MessageBoxRecord> Log() const { return orvex::MessageBoxLog(); }
    std::string outbox;
};

} // namespace

TEST_F(Mail, AbsentMapiShowsNotInstalled) {
    // The switch in WIN.INI is off.
    UseLibrary(ORVEX_MAPI_STANDIN);
    WriteProfileStringA("MAIL", "MAPI", "0");
    EXPECT_EQ(
        SYSTEM_SendMail("Jean", "jean@example.com", nullptr, "s", "t", nullptr, nullptr, 0, 0), 0);
    // The switch is on but no library is there.
    WriteProfileStringA("MAIL", "MAPI", "1");
    platform::SetLibraryFolders({dir + "/empty"});
    EXPECT_EQ(
        SYSTEM_SendMail("Jean", "jean@example.com", nullptr, "s", "t", nullptr, nullptr, 0, 0), 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    // Both causes end in the same warning, without a caption, so the user sees no difference
    // between them.
    for (auto& box : log) {
        EXPECT_EQ(box.text, "MAPI is not installed.");
        EXPECT_TRUE(box.nullCaption);
        EXPECT_EQ(box.style, orvex::kMbIconWarning);
    }
    EXPECT_TRUE(Outbox().empty());
}

TEST_F(Mail, StandInWritesOneMessageWithItsAttachment) {
    UseLibrary(ORVEX_MAPI_STANDIN);
    std::string file = dir + "/devis.txt";
    com_test::WriteFile(file, "Cuisine: 3 meubles\n");
    std::string path = platform::EnginePath(file);
    const char* paths[] = {path.c_str()};
    const char* names[] = {"Devis cuisine.txt"};
    ASSERT_EQ(SYSTEM_SendMail("Jean Dupont", "jean@example.com", "copie@example.com", "Votre devis",
                              "Bonjour,\nvoici le devis.", paths, names, 1, 0),
              1);
    // A successful send shows no message box.
    EXPECT_TRUE(Log().empty());
    auto files = Outbox();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files[0]).extension(), ".eml");
    std::string eml = com_test::ReadFile(files[0]);
    EXPECT_NE(eml.find("To: \"Jean Dupont\" <jean@example.com>\r\n"), std::string::npos);
    EXPECT_NE(eml.find("Cc: copie@example.com\r\n"), std::string::npos);
    EXPECT_NE(eml.find("Subject: Votre devis\r\n"), std::string::npos);
    EXPECT_NE(eml.find("Content-Type: multipart/mixed; boundary="), std::string::npos);
    // The line feed inside the text has to become CR LF in the message file.
    EXPECT_NE(eml.find("Bonjour,\r\nvoici le devis.\r\n"), std::string::npos);
    EXPECT_NE(eml.find("Content-Disposition: attachment; filename=\"Devis cuisine.txt\""),
              std::string::npos);
    // The 19 bytes of the file make seven groups of four characters; the one byte left over gives
    // the closing "==".
    EXPECT_NE(eml.find("Q3Vpc2luZTogMyBtZXVibGVzCg=="), std::string::npos); // the file in base64
    EXPECT_NE(eml.find("Date: "), std::string::npos);
}

TEST_F(Mail, StandInEncodesAccentsAndRefusesHeaderInjection) {
    UseLibrary(ORVEX_MAPI_STANDIN);
    ASSERT_EQ(SYSTEM_SendMail(nullptr, "a@example.com", nullptr, "Évier", "Crédence", nullptr,
                              nullptr, 0, 0),
              1);
    auto files = Outbox();
    ASSERT_EQ(files.size(), 1u);
    std::string eml = com_test::ReadFile(files[0]);
    // In windows-1252 the É is the single byte C9, so the subject is five bytes: C9 76 69 encodes
    // to "yXZp" and the last two to "ZXI=".
    EXPECT_NE(eml.find("Subject: =?windows-1252?B?yXZpZXI=?=\r\n"), std::string::npos);
    EXPECT_NE(eml.find("charset=windows-1252"), std::string::npos);

    // A line break inside an address would begin a new header line in the .eml text, so the whole
    // message is refused with the code for invalid recipients.
    EXPECT_EQ(SYSTEM_SendMail("x", "a@example.com\r\nBcc: evil@example.com", nullptr, "s", "t",
                              nullptr, nullptr, 0, 0),
              0);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Result of function MAPISendMail : MAPI_E_INVALID_RECIPS");
    // Still the one file from the first send.
    EXPECT_EQ(Outbox().size(), 1u);
}

TEST_F(Mail, MissingAttachmentIsReportedAndNothingWritten) {
    UseLibrary(ORVEX_MAPI_STANDIN);
    std::string path = platform::EnginePath(dir + "/absent.pdf");
    const char* paths[] = {path.c_str()};
    // The null list of names is allowed: the failure reported is the missing file.
    EXPECT_EQ(SYSTEM_SendMail("", "a@example.com", nullptr, "s", "t", paths, nullptr, 1, 0), 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Result of function MAPISendMail : MAPI_E_ATTACHMENT_NOT_FOUND");
    EXPECT_EQ(log[0].caption, "Mapi");
    EXPECT_EQ(log[0].style, orvex::kMbIconWarning);
    EXPECT_TRUE(Outbox().empty());
}

TEST_F(Mail, UserClosingTheDialogIsAnInterruption) {
    UseLibrary(ORVEX_MAPI_STANDIN);
    WriteProfileStringA("MAIL", "Dialog", "cancel");
    EXPECT_EQ(SYSTEM_SendMail("", "a@example.com", nullptr, "s", "t", nullptr, nullptr, 0, 1), 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    // An interruption has its own text and caption instead of the "Result of function" form used
    // for the other codes.
    EXPECT_EQ(log[0].text, "Interruption par l'utilisateur !");
    EXPECT_EQ(log[0].caption, "MAPISendMail");
    EXPECT_TRUE(Outbox().empty());
    // Without the dialog the message goes.
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(SYSTEM_SendMail("", "a@example.com", nullptr, "s", "t", nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(Outbox().size(), 1u);
}

TEST_F(Mail, RecipientsAndFlagsAsHandedToTheLibrary) {
    std::string log = UseFake(0);
    std::string a = "C:\\a.txt";
    const char* paths[] = {a.c_str()};
    ASSERT_EQ(
        SYSTEM_SendMail(nullptr, "jean@example.com", "", nullptr, nullptr, paths, nullptr, 1, 1),
        1);
    // Flags 9 is MAPI_LOGON_UI (1) plus MAPI_DIALOG (8). Null subject and text arrive as empty
    // strings, the missing name is replaced by the address, and the empty copy address adds no
    // recipient. The position 4294967295 is -1 as an unsigned 32-bit number, which in Simple MAPI
    // means that the attachment has no place in the text.
    EXPECT_EQ(com_test::ReadFile(log), "flags=9\nsubject=\ntext=\n"
                                       "recip=1|jean@example.com|jean@example.com\n"
                                       "file=C:\\a.txt|(null)|4294967295\n");
    ASSERT_EQ(SYSTEM_SendMail(nullptr, nullptr, nullptr, "s", "t", nullptr, nullptr, 0, 0), 1);
    // The log holds just the latest message, so the whole file can be compared after each send.
    EXPECT_EQ(com_test::ReadFile(log), "flags=1\nsubject=s\ntext=t\n"); // no recipient at all
    ASSERT_EQ(SYSTEM_SendMail("Jean", nullptr, "cc@example.com", "s", "t", nullptr, nullptr, 0, 0),
              1);
    // A recipient with a name but no address is still passed on, with an empty address. Class 1 is
    // MAPI_TO and 2 is MAPI_CC.
    EXPECT_EQ(com_test::ReadFile(log), "flags=1\nsubject=s\ntext=t\nrecip=1|Jean|\n"
                                       "recip=2|cc@example.com|cc@example.com\n");
    EXPECT_TRUE(Log().empty());
}

// Code 1, the user's abort, is left out because it has its own message box. Code 4 lies between
// known codes and 99 beyond them; both must fall back to "Error unknown".
TEST_F(Mail, ResultCodesAndTheirTexts) {
    struct Case {
        int code;
        const char* text;
    } cases[] = {{2, "MAPI_E_FAILURE"},         {3, "MAPI_E_LOGIN_FAILURE"},
                 {4, "Error unknown"},          {9, "MAPI_E_TOO_MANY_FILES"},
                 {25, "MAPI_E_INVALID_RECIPS"}, {99, "Error unknown"}};
    for (const Case& c : cases) {
        UseFake(c.code);
        // Cleared for each case, so that exactly one box per failed send can be required.
        orvex::ClearMessageBoxLog();
        EXPECT_EQ(SYSTEM_SendMail("", "a@example.com", nullptr, "s", "t", nullptr, nullptr, 0, 0),
                  0);
        auto log = Log();
        ASSERT_EQ(log.size(), 1u) << c.code;
        EXPECT_EQ(log[0].text, std::string("Result of function MAPISendMail : ") + c.text);
    }
    EXPECT_STREQ(MAIL_ResultText(0), "SUCCESS_SUCCESS");
    EXPECT_STREQ(MAIL_ResultText(21), "MAPI_E_AMBIGUOUS_RECIPIENT");
}

// This library loads but lacks the function to send with, which is reported differently from a
// library that cannot be found.
TEST_F(Mail, LibraryWithoutTheEntryIsInvalid) {
    UseLibrary(ORVEX_BADMAPI);
    EXPECT_EQ(SYSTEM_SendMail("", "a@example.com", nullptr, "s", "t", nullptr, nullptr, 0, 0), 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Invalid MAPI DLL");
    EXPECT_EQ(log[0].caption, "MAPI32.DLL");
}

TEST_F(Mail, RequestCopiesItsTexts) {
    MAILREQUEST request;
    // A new request asks for the dialog by default; SetDialog(false) takes away that flag and
    // leaves the logon one.
    EXPECT_EQ(request.Flags(), MAPI_LOGON_UI | MAPI_DIALOG);
    request.SetDialog(false);
    EXPECT_EQ(request.Flags(), MAPI_LOGON_UI);
    {
        // The string dies at the end of this block, before Send runs. The name can reach the log
        // below only if AddRecipient made its own copy.
        std::string name = "temporaire";
        request.AddRecipient(name.c_str(), "t@example.com", MAPI_TO);
        request.AddAttachment("C:\\x", nullptr);
    }
    EXPECT_EQ(request.RecipientCount(), 1);
    EXPECT_EQ(request.AttachmentCount(), 1);
    std::string log = UseFake(0);
    EXPECT_EQ(request.Send("s", "t"), 1);
    EXPECT_NE(com_test::ReadFile(log).find("recip=1|temporaire|t@example.com"), std::string::npos);
    request.ClearRecipients();
    request.ClearAttachments();
    // Neither count can be negative, so a sum of 0 means that both lists are empty.
    EXPECT_EQ(request.RecipientCount() + request.AttachmentCount(), 0);
}
