// The client link at the end of a program that links the engine in (as this test program
// does): the engine's shutdown then runs from the library destructors, after the program's
// own exit handlers. Each case runs in a child process that exits for real.
#include "engine/api/client_link.h"
#include "engine/api/exports/application.h"
#include "engine/api/session.h"
#include "engine/api/engine_startup.h"
#include "engine/base/module.h"
#include "engine/base/vlist.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class ClientLinkExit : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testsupport::MakeTestFolder("clientexit");
        library_ = folder_ + "/libclient.so";
        std::error_code ec;
        fs::copy_file(ORVEX_CLIENTTEST, library_, fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
        testsupport::WriteHostFile(folder_ + "/libclient.ini",
                                   "[KeywordsFromClient]\r\nField1=Ville\r\nField2=Code\r\n");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // In the child: binds the client, collects its keywords and checks one; any failure
    // leaves with a code of its own, so that only a clean exit gives 0.
    void CollectKeywords() const {
        HMODULE module = LoadLibraryA(platform::EnginePath(library_).c_str());
        if (!module) _exit(10);
        auto answer = reinterpret_cast<void (*)(const char*, const char*)>(
            GetProcAddress(module, "CLIENTTEST_Answer"));
        if (!answer) _exit(11);
        answer("Ville", "Lyon");
        answer("Code", "C42");
        if (SCSCL1(module) != 1 || CLIENTAPP_GetKeywords() != 1) _exit(12);
        VLIST found{};
        found.Create(16, 1, 16);
        const int code = CLIENTAPP_FindKeyword("VILLE", &found);
        found.Destroy();
        if (code != 0) _exit(13);
    }

    std::string folder_, library_;
};

TEST_F(ClientLinkExit, CollectedKeywordsAreGivenBackOnceWhateverTheExitOrder) {
    // The program simply exits: its exit handlers run, then the engine's shutdown.
    EXPECT_EXIT(
        {
            CollectKeywords();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // The program shuts the engine down itself first: the library destructor's second
    // shutdown finds nothing left to do.
    EXPECT_EXIT(
        {
            CollectKeywords();
            orvex::EngineShutdown();
            CLIENTAPP_Exit();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A program that leaves a session open and exits: the engine's shutdown frees it from the
// library destructors, after the program's exit handlers, and must find the session tables
// still there.
TEST(SessionsAtExit, ASessionLeftOpenIsFreedAfterTheProgramsExitHandlers) {
    EXPECT_EXIT(
        {
            const int32_t first = A10001("");
            const int32_t second = A10001("");
            if (first <= 0 || second <= 0 || !SDK_FindSession(second)) _exit(10);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
