// Message boxes: texts and captions from the module or the engine, translated; the error
// code table; the headless box's log and answers; the question switch.
#include "test_dico_support.h"

#include "engine/base/questions.h"
#include "engine/base/file.h"
#include "engine/base/msg.h"
#include "engine/base/resources/string_table.h"
#include "platform/kernel/last_error.h"
#include "platform/user/window.h"

using dicotest::DicoTest;

namespace {

class Msg : public DicoTest {
  protected:
    // Returns a copy, so boxes shown after the call are not in it and a test must call again to
    // see them.
    std::vector<orvex::MessageBoxRecord> Log() const { return orvex::MessageBoxLog(); }
};

TEST_F(Msg, InternalErrorsShowTheirMessageUnderAttention) {
    struct Case {
        unsigned code;
        const char* text;
    } cases[] = {
        {2001, "Le fichier plan.scn n'est pas au bon format !"},
        {2002, "Les données du fichier plan.scn ne sont pas correctes !"},
        {2003, "Mémoire insuffisante !"},
        {2004, "Disque plein.\nFaites de la place !"},
        {2005, "Ouverture du fichier plan.scn impossible !"},
        {2006, "Accès au fichier plan.scn impossible !"},
        {2007, "Lecture du fichier plan.scn impossible !"},
        {2008, "Ecriture dans le fichier plan.scn impossible !"},
        {2009, "Fermeture du fichier plan.scn impossible !"},
        {2010, "Version trop ancienne !"},
        {2011, "Interruption par l'utilisateur !"},
        {2012, "Erreur système 12 !"},
        {2013, "Chargement impossible : \"plan.scn\" a été créé avec une version plus récente !"},
    };
    for (const Case& c : cases) {
        // Emptied for each code, so that a size of 1 proves this call showed exactly one box.
        orvex::ClearMessageBoxLog();
        // The last argument fills the file name where the message has a place for one, and is
        // ignored by messages such as 2003. The null caption gives "Attention".
        MSG_InternalError(0, nullptr, c.code, "plan.scn");
        auto log = Log();
        ASSERT_EQ(log.size(), 1u) << c.code;
        EXPECT_EQ(log[0].text, c.text);
        EXPECT_EQ(log[0].caption, "Attention");
        EXPECT_EQ(log[0].style, orvex::kMbIconWarning);
    }
}

TEST_F(Msg, Code2004ShowsTwoLinesAndCodesOutsideTheTableShowNothing) {
    // A caption passed in replaces the default, and a message without a file name accepts null for
    // it.
    MSG_InternalError(0, "Sauvegarde", 2004, nullptr);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Disque plein.\nFaites de la place !");
    EXPECT_EQ(log[0].caption, "Sauvegarde");
    // The table runs from 2001 to 2013, so 2000 and 2014 are its nearest neighbours on either
    // side.
    for (unsigned code : {0u, 1u, 2000u, 2014u, 0xFFFFFFFFu})
        MSG_InternalError(0, nullptr, code, "x");
    // Only -5 to -1 give a warning. 2001 belongs to the other table and means nothing here.
    for (int code : {0, 1, -6, 2001})
        MSG_ResultWarning(0, nullptr, code);
    // Still the one box from the start: none of the codes above showed anything, not even an empty
    // box.
    EXPECT_EQ(Log().size(), 1u);
}

TEST_F(Msg, ResultWarnings) {
    // -3 and -2 share one text, so the box does not tell the user which of the two came back.
    struct Case {
        int code;
        const char* text;
    } cases[] = {{-5, "Mémoire insuffisante !"},
                 {-4, "Disque plein.\nFaites de la place !"},
                 {-3, "Interruption par l'utilisateur !"},
                 {-2, "Interruption par l'utilisateur !"},
                 {-1, "Erreur générale !"}};
    for (const Case& c : cases) {
        orvex::ClearMessageBoxLog();
        MSG_ResultWarning(0, nullptr, c.code);
        auto log = Log();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].text, c.text);
    }
}

TEST_F(Msg, DefaultCaptionsAndEmptyCaptions) {
    // The arguments are module, caption id, caption text, text id and the string's argument. Id 0
    // with a null text selects the default caption, while "" is a caption of its own and stays
    // empty.
    MSG_Warning(0, 0, nullptr, 202, nullptr);
    MSG_Warning(0, 0, "", 202, nullptr);
    MSG_Information(0, 0, nullptr, 386, nullptr);
    // MSG_Box and MSG_YesNo have no default caption, so theirs is empty where MSG_Warning has
    // "Attention".
    MSG_Box(0, 0, nullptr, 386, nullptr, orvex::kMbOk);
    MSG_YesNo(0, 0, nullptr, 378, nullptr);
    // A caption id takes the place of the default: string 386 is "Page".
    MSG_Warning(0, 386, nullptr, 202, nullptr);
    auto log = Log();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].caption, "Attention");
    EXPECT_EQ(log[1].caption, "");
    EXPECT_EQ(log[2].caption, "Information");
    EXPECT_EQ(log[2].style, orvex::kMbIconInformation);
    EXPECT_EQ(log[3].caption, "");
    EXPECT_EQ(log[4].caption, "");
    EXPECT_EQ(log[4].text, "Akkor is megváltoztatja az elemeket, ha a választékuk különbözõ ?");
    // 0x24 is MB_YESNO (0x04) with MB_ICONQUESTION (0x20).
    EXPECT_EQ(log[4].style, 0x24u);
    EXPECT_EQ(log[5].caption, "Page");
}

TEST_F(Msg, ATextOnlyTheEngineHoldsIsShownForAnotherModule) {
    static const orvex::StringEntry own[] = {{5000, "Texte du module %s"}, {5001, "Titre"}};
    orvex::RegisterModuleStrings(77, own, 2);
    MSG_Box(77, 5001, nullptr, 5000, "A", orvex::kMbOk);
    // Module 77 registers neither 215 nor 202, so both the caption and the text come from the
    // engine's own strings.
    MSG_Box(77, 215, nullptr, 202, nullptr, orvex::kMbOk);
    MSG_Box(77, 0, nullptr, 9999, nullptr, orvex::kMbOk); // held by neither: empty text
    // Unregistered before the checks, because a failed ASSERT leaves the test at once and would
    // leave the strings registered for later tests.
    orvex::RegisterModuleStrings(77, nullptr, 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, "Texte du module A");
    EXPECT_EQ(log[0].caption, "Titre");
    EXPECT_EQ(log[1].text, "Mémoire insuffisante !");
    EXPECT_EQ(log[1].caption, "Attention");
    EXPECT_EQ(log[2].text, "");
}

TEST_F(Msg, AnArgumentFillsOnlyTheOneStringDirective) {
    static const orvex::StringEntry own[] = {{5002, "%s et %s %d %%"}};
    orvex::RegisterModuleStrings(78, own, 1);
    // The text is not handed to a printf call, which would look for arguments that were not
    // passed. The first %s takes "un", the second %s and the %d stay as written, and %% becomes a
    // single %.
    MSG_Box(78, 0, nullptr, 5002, "un", orvex::kMbOk);
    orvex::RegisterModuleStrings(78, nullptr, 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "un et %s %d %");
}

TEST_F(Msg, QuestionsAnswerFromTheQueueOrWithTheDefaultButton) {
    // A queued answer serves one box. The next call finds the queue empty and gets the default
    // button, Yes.
    orvex::QueueMessageBoxAnswer(orvex::kIdNo);
    EXPECT_EQ(MSG_YesNo(0, 215, nullptr, 378, nullptr), orvex::kIdNo);
    EXPECT_EQ(MSG_YesNo(0, 215, nullptr, 378, nullptr), orvex::kIdYes);
    orvex::QueueMessageBoxAnswer(orvex::kIdCancel); // not a button of Yes/No: the default
    EXPECT_EQ(MSG_YesNo(0, 215, nullptr, 378, nullptr), orvex::kIdYes);
    orvex::QueueMessageBoxAnswer(orvex::kIdCancel);
    EXPECT_EQ(MSG_YesNoCancel(0, 0, nullptr, 378, nullptr), orvex::kIdCancel);
    // Returns OK although Cancel is a button here, which shows that the Cancel refused by the
    // Yes/No box above was used up and did not stay queued.
    EXPECT_EQ(MSG_OkCancel(0, 0, nullptr, 378, nullptr), orvex::kIdOk);
    EXPECT_EQ(orvex::ShowMessageBox("t", "c", 0x0004 | 0x0100), orvex::kIdNo); // MB_DEFBUTTON2
    EXPECT_EQ(orvex::ShowMessageBox("t", "c", 0x000F), 0);                     // unknown set
    auto log = Log();
    // Seven calls but six records: the box with the unknown button set returns 0 and is not
    // logged.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[0].answer, orvex::kIdNo);
    EXPECT_EQ(log[0].caption, "Attention");
    // The fourth box is the Yes/No/Cancel one: MB_YESNOCANCEL (0x03) with MB_ICONQUESTION (0x20).
    EXPECT_EQ(log[3].style, 0x23u);
}

TEST_F(Msg, DlgFormatsTheLoadedTextWithTheArguments) {
    static const orvex::StringEntry own[] = {{5003, "%d objets dans %s"}, {5004, "Titre %d"}};
    orvex::RegisterModuleStrings(79, own, 2);
    // Unlike MSG_Box, this formats the whole text with the arguments that follow, so they must
    // match its directives in number and type: %d takes 12, %s takes "plan".
    MSG_Dlg(0, orvex::kMbOk, "Légende", 79, 5003, 12, "plan");
    // The overload with a caption id: module, caption, text, then arguments. They go to the text
    // only, so the caption keeps its "%d".
    MSG_Dlg(0, orvex::kMbOk, 79, 5004, 5003, 3, "cuisine");
    orvex::RegisterModuleStrings(79, nullptr, 0);
    auto log = Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "12 objets dans plan");
    EXPECT_EQ(log[0].caption, "Légende");
    EXPECT_EQ(log[1].text, "3 objets dans cuisine");
    EXPECT_EQ(log[1].caption, "Titre %d");
}

TEST_F(Msg, DlgBoxesBelongToTheirOwner) {
    HWND owner = CreateWindowExA(0, "Static", "plan", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0u);
    MSG_Dlg(owner, orvex::kMbOk, "c", 0, 101);
    // From here on the handle is stale. It is passed once more on purpose, and the first record is
    // later compared by value only.
    DestroyWindow(owner);
    // A window that is gone, or none, leaves the box to the active window as other boxes.
    MSG_Dlg(owner, orvex::kMbOk, "c", 0, 101);
    MSG_Dlg(0, orvex::kMbOk, "c", 0, 101);
    MSG_Box(0, 0, "c", 101, nullptr, orvex::kMbOk);
    auto log = Log();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].owner, owner);
    // Starts at 1 because record 0 is the box that had a living owner.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(log[i].owner, GetActiveWindow()) << i;
        EXPECT_EQ(log[i].text, log[0].text) << "shown all the same";
    }
}

TEST_F(Msg, LastSystemErrorIsASystemModalInformationBox) {
    // Set directly before the call, since other system calls in between could replace the thread's
    // last error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    MSG_LastSystemError();
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Le fichier spécifié est introuvable.");
    // The log keeps a null caption apart from an empty one. A null caption leaves the title to the
    // system.
    EXPECT_TRUE(log[0].nullCaption);
    EXPECT_EQ(log[0].style, orvex::kMbSystemModal | orvex::kMbIconInformation);
}

TEST_F(Msg, OutOfMemoryReportUsesString101) {
    // The argument only sets the box style; the text is the engine's string 101.
    orvex::ReportOutOfMemory(orvex::kMbIconError);
    auto log = Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, "Mémoire insuffisante !");
    EXPECT_TRUE(log[0].nullCaption);
}

TEST_F(Msg, QuestionSwitch) {
    EXPECT_TRUE(orvex::QuestionsEnabled());
    // 0 switches questions off and a non-zero value such as 5 switches them on. Both calls return
    // 1, so the result is not the earlier state.
    EXPECT_EQ(A10006(0), 1);
    EXPECT_FALSE(orvex::QuestionsEnabled());
    EXPECT_EQ(A10006(5), 1);
    EXPECT_TRUE(orvex::QuestionsEnabled());
    // Switched off first so that the reset has something to undo.
    A10006(0);
    orvex::ResetQuestions();
    EXPECT_TRUE(orvex::QuestionsEnabled());
}

} // namespace
