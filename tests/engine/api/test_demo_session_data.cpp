// The demo installation's session data, read back by the engine's own readers.
#include "engine/model/tables/billbook.h"
#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// Stops at the first NUL or after n characters, whichever comes first, so a fixed field filled to
// its end is not read past.
std::string Text(const char* p, size_t n) {
    return std::string(p, strnlen(p, n));
}

TEST(DemoSessionData, TablesSuppliersAndIniKeys) {
    testsupport::DemoCopy copy;
    ASSERT_TRUE(copy.Ok());
    const std::string ini = copy.EngineIni();
    char dir[260] = "";
    GetPrivateProfileStringA("Veltura", "BaseDir", "", dir, sizeof dir, ini.c_str());
    EXPECT_NE(dir[0], 0);
    GetPrivateProfileStringA("Veltura", "CatalogsDir", "", dir, sizeof dir, ini.c_str());
    EXPECT_NE(dir[0], 0);

    TMEM t;
    ASSERT_EQ(t.Load(platform::EnginePath(copy.Path("veltura.cfg")).c_str(), ini.c_str()), 1);
    // Masking first makes the check pass whatever other flags are set.
    EXPECT_EQ(t.flags & TMEM::kFlagOwnFile, TMEM::kFlagOwnFile);
    // The unary plus hands the macro a promoted value; without it the macro would hold a reference
    // to the field itself.
    EXPECT_EQ(+t.lists[kTmemSites].count, 1);
    ASSERT_EQ(+t.lists[kTmemUsers].count, 3) << "the placeholder, ADMIN and a seller";
    const TMEMUSER* seller = t.FindUser("MDURAND", nullptr, nullptr);
    ASSERT_NE(seller, nullptr);
    EXPECT_EQ(Text(seller->initials, 3), "MD");
    EXPECT_NE(+seller->phone[0], 0);
    EXPECT_NE(+seller->address.city[0], 0);
    EXPECT_EQ(t.CheckUser("ADMIN", ""), 1);
    EXPECT_EQ(t.GetCurrRank("USD"), 1);
    EXPECT_GT(+t.lists[kTmemTitles].count, 0);
    EXPECT_GT(+t.lists[kTmemCountries].count, 0);
    EXPECT_EQ(+t.lists[kTmemSubjects].count, 2) << "the id-255 entry and one subject";
    EXPECT_GT(+t.lists[kTmemBillbookCodes].count, 0);

    std::array<BILLBOOK, 10> lines{};
    // Called on the first element, yet the next lines are filled too, so the object must head an
    // array with room after it. The total of 100000 is split into 30000, 30000 and 40000, which
    // add up to it again.
    lines[0].InitFromSetup(100000, &t.lists[kTmemBillbookLines]);
    EXPECT_EQ(+lines[0].amount, 30000);
    EXPECT_EQ(+lines[1].amount, 30000);
    EXPECT_EQ(+lines[2].amount, 40000);

    TMEM copyTables;
    // The second tables file is loaded with no ini path at all, and must still answer 1.
    ASSERT_EQ(copyTables.Load(platform::EnginePath(copy.Path("veltura.cf0")).c_str(), nullptr), 1);
    EXPECT_EQ(+copyTables.lists[kTmemCurrencies].count, 1);

    SUPLIST list;
    list.Create();
    ASSERT_EQ(list.Load(platform::EnginePath(copy.Path("veltura.sup")).c_str()), 1);
    ASSERT_EQ(+list.suppliers.count, 2);
    // The answer is a zero-based rank, so 0 means the first supplier and not a failure.
    EXPECT_EQ(list.FindSupplierOfCatalog("DEMO.CAT"), 0);
    EXPECT_EQ(list.FindSupplierOfCatalog("DEMO2.CAT"), 1);
    EXPECT_NE(list.GetObjectCoeffRecord("DEMO.CAT", nullptr, 1, -1, nullptr), nullptr);
    EXPECT_NE(list.GetObjectCoeffRecord("DEMO.CAT", "MB1P060", -1, -1, nullptr), nullptr);
    EXPECT_NE(list.GetObjectCoeffRecord("DEMO2.CAT", nullptr, -1, -1, nullptr), nullptr);
    list.Destroy();
}

} // namespace
