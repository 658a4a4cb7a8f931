// The tables file (veltura.cfg) planted or locked by another program or user: a named pipe or a
// folder at its name is refused at once, and a stopped program holding its lock makes a write
// fail at the lock's deadline, the file as it was. Each call runs in a child process killed
// after 20 s, so that a hang fails the test.
#include "engine/model/tables/tmem.h"

#include "platform/kernel/safe_save.h"
#include "tests/engine/api/session_test_util.h"
#include "tests/engine/model/tables/tables_test_util.h"
#include "tests/support/watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

using sessiontest::SessionDataTest;
using testsupport::kHung;
using testsupport::RunInChild;

class PlantedTables : public SessionDataTest {
  protected:
    void TearDown() override {
        platform::SetSaveLockWait(5000);
        SessionDataTest::TearDown();
    }
};

TEST_F(PlantedTables, APipeOrAFolderAtTheTablesNameIsRefusedAtOnce) {
    const struct {
        const char* name;
        bool pipe;
    } cases[] = {{"named pipe", true}, {"folder", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Host("veltura.cfg"));
        if (c.pipe)
            ASSERT_EQ(::mkfifo(Host("veltura.cfg").c_str(), 0600), 0);
        else
            std::filesystem::create_directory(Host("veltura.cfg"));
        const std::string path = Eng("veltura.cfg");
        // The session's start reads the tables; its save writes them.
        const int loaded = RunInChild([&] {
            TMEM t;
            return t.Load(path.c_str(), nullptr);
        });
        ASSERT_NE(loaded, kHung) << "reading the tables waited for ever";
        EXPECT_EQ(loaded, 0);
        const int saved = RunInChild([&] {
            TMEM t;
            return t.Save(path.c_str());
        });
        ASSERT_NE(saved, kHung) << "writing the tables waited for ever";
        EXPECT_EQ(saved, 0);
        struct stat st {};
        ASSERT_EQ(::stat(Host("veltura.cfg").c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode)); // left as it was
    }
}

TEST_F(PlantedTables, AStoppedProgramHoldingTheTablesLockMakesAWriteFailNotWait) {
    ASSERT_NO_FATAL_FAILURE(SaveTablesOfOneSeller(Eng("veltura.cfg")));
    const std::string before = Read("veltura.cfg");
    const std::string path = Eng("veltura.cfg");
    auto change = [&] {
        TMEM t;
        if (t.Load(path.c_str(), "") != 1) return 2;
        TMEM::Items items;
        t.TakeItems(&items);
        auto* user = static_cast<TMEMUSER*>(t.lists[kTmemUsers].UseItem(1));
        if (!user) return 3;
        std::strcpy(user->address.city, "Nantes");
        return t.SaveChanges(items);
    };
    {
        testsupport::StoppedLockHolder holder(Host("veltura.cfg"));
        ASSERT_TRUE(holder.Holding());
        const int answer = RunInChild([&] {
            platform::SetSaveLockWait(200);
            return change();
        });
        ASSERT_NE(answer, kHung) << "the write waited for the stopped program";
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(Read("veltura.cfg"), before);
    }
    EXPECT_EQ(RunInChild(change), 1);
    EXPECT_NE(Read("veltura.cfg"), before);
}

} // namespace
