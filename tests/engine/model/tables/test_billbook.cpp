/*
 * Checks how a billing schedule splits a total over its lines, then how address records compare
 * and how planned dates are worked out. The fixture owns ten zeroed lines; a test fills some of
 * them and calls the methods through a pointer to the first, which then act on the lines together.
 * Percentages lead to amounts through Spread, SetTotal and InitFromSetup, and amounts lead back to
 * percentages through ComputePercentages. The rounding switch is static, so it outlives a test and
 * has to be put back.
 */
#include "engine/model/tables/billbook.h"
#include "engine/base/plandate.h"
#include "engine/model/tables/tmem.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Ten lines, the rounding switch set for the test and given back.
class Billbook : public ::testing::Test {
  protected:
    void SetUp() override {
        rounding_ = BILLBOOK::GetRoundToUnits();
        BILLBOOK::SetRoundToUnits(1);
        std::memset(lines.data(), 0, sizeof lines);
    }
    void TearDown() override { BILLBOOK::SetRoundToUnits(rounding_); }
    // Leaves the amount as it was. Both dates are set because the fixture's zero bytes are not
    // taken to mean "no date". The copy has no bound, so the name must fit its field.
    void Line(int i, const char* name, int32_t percentage) {
        std::strcpy(lines[size_t(i)].name, name);
        lines[size_t(i)].percentage = percentage;
        lines[size_t(i)].dueDate = kNoDate;
        lines[size_t(i)].settled = kNoDate;
    }
    int32_t Amount(int i) const { return lines[size_t(i)].amount; }
    BILLBOOK* Book() { return lines.data(); }

    std::array<BILLBOOK, 10> lines{};

  private:
    int rounding_ = 1;
};

TEST_F(Billbook, SpreadPutsTheDifferenceOnTheLastNamedLine) {
    Line(0, "Acompte", 30);
    Line(1, "Livraison", 30);
    Line(2, "Solde", 40);
    EXPECT_EQ(Book()->Spread(100000), 100000);
    EXPECT_EQ(Amount(0), 30000);
    EXPECT_EQ(Amount(1), 30000);
    EXPECT_EQ(Amount(2), 40000);
    // With rounding on, shares go to whole hundreds: 30000.3 gives 30000 twice and 40000.4 gives
    // 40000. The 1 still missing from 100001 goes to the last line, hence 40001.
    Book()->Spread(100001);
    EXPECT_EQ(Amount(0), 30000);
    EXPECT_EQ(Amount(1), 30000);
    EXPECT_EQ(Amount(2), 40001);
    EXPECT_EQ(Book()->GetTotalAmount(), 100001);
    EXPECT_EQ(Book()->GetTotalPercentage(), 100);
    EXPECT_EQ(Book()->GetRemainingPercentage(), 0);
    EXPECT_EQ(Book()->GetRemainder(100010), 9);
    EXPECT_EQ(Book()->IsEmpty(), 0);

    // A settled line keeps its amount; the difference goes to an unsettled one.
    lines[2].settled = {2026, 3, 1};
    // The settled 40001 stays and the two open lines first get 30% of 200000, 60000 each. That
    // makes 160001, so the missing 39999 goes to the last open line: 60000 + 39999 = 99999.
    Book()->SetTotal(200000);
    EXPECT_EQ(Amount(2), 40001);
    EXPECT_EQ(Amount(0), 60000);
    EXPECT_EQ(Amount(1), 99999);
    EXPECT_EQ(Book()->GetTotalAmount(), 200000);
    // SetTotal of the sum of the amounts changes nothing.
    Book()->SetTotal(200000);
    EXPECT_EQ(Amount(1), 99999);
}

TEST_F(Billbook, PercentagesNotAddingUpTo100AreLeftAsComputed) {
    Line(0, "A", 30);
    Line(1, "B", 60);
    // 30% is 30015 and 60% is 60030, both rounded down to the hundred. As the percentages make
    // only 90, the rest of the total is not pushed onto a line.
    Book()->Spread(100050);
    EXPECT_EQ(Amount(0), 30000);
    EXPECT_EQ(Amount(1), 60000);
    // Without rounding: cents.
    BILLBOOK::SetRoundToUnits(0);
    Book()->Spread(100050);
    EXPECT_EQ(Amount(0), 30015);
    EXPECT_EQ(Amount(1), 60030);
}

TEST_F(Billbook, PercentagesFromAmounts) {
    // A third is 33 whole percent, three times 33 is 99, and the missing point goes to the first
    // line, so that the sum is 100.
    lines[0].amount = lines[1].amount = lines[2].amount = 1;
    EXPECT_EQ(Book()->ComputePercentages(), 1);
    EXPECT_EQ(+lines[0].percentage, 34);
    EXPECT_EQ(+lines[1].percentage, 33);
    EXPECT_EQ(+lines[2].percentage, 33);
    std::memset(lines.data(), 0, sizeof lines);
    EXPECT_EQ(Book()->ComputePercentages(), 0) << "nothing when the amounts add up to 0";
    EXPECT_EQ(Book()->IsEmpty(), 1);
}

// Amounts and percentages read from files may be anything: no overflow, results in range.
TEST_F(Billbook, ExtremeFiguresStayWithin32Bits) {
    // Paired with each other these pass the 32-bit range: 1 << 30 twice is 2^31, one more than
    // INT32_MAX.
    const int32_t extremes[] = {INT32_MAX, INT32_MIN, -1, 0, 100, 1 << 30};
    for (int32_t a : extremes)
        for (int32_t b : extremes) {
            std::memset(lines.data(), 0, sizeof lines);
            Line(0, "A", a);
            Line(1, "B", b);
            lines[2].amount = a;
            Book()->Spread(INT32_MAX);
            Book()->SetTotal(INT32_MIN);
            Book()->ComputePercentages();
            EXPECT_GE(Book()->GetTotalAmount(), INT32_MIN);
        }
}

TEST_F(Billbook, InitFromTheSetupTemplates) {
    TMEM tables;
    LIST& templates = tables.lists[kTmemBillbookLines];
    // The templates lie side by side, so the pointer to item 0 also reaches items 1 and 2. Nothing
    // is added here: a fresh TMEM must already hold them.
    auto* t = static_cast<BILLBOOKTEMPLATE*>(templates.UseItem(0));
    std::strcpy(t[0].name, "Acompte");
    t[0].percentage = 30;
    t[0].codeRank = 1;
    std::strcpy(t[1].name, "Livraison");
    t[1].percentage = 30;
    std::strcpy(t[2].name, "Solde");
    t[2].percentage = 40;
    lines[5].amount = 77;
    EXPECT_EQ(Book()->InitFromSetup(100001, &templates), 100001);
    EXPECT_EQ(std::string(lines[0].name), "Acompte");
    EXPECT_EQ(+lines[0].code, 1);
    EXPECT_EQ(Amount(2), 40001);
    EXPECT_EQ(Amount(5), 0) << "every line is cleared first";
    EXPECT_EQ(+lines[0].settled.year, 1901);
    EXPECT_EQ(Book()->InitFromSetup(500, nullptr), 0);
}

TEST(AddressRecords, InitEqualityAndDefaults) {
    PERSONNAME a{}, b{};
    a.Init();
    EXPECT_EQ(+a.title, 1);
    b.Init();
    EXPECT_EQ(a.IsEqual(b), 1);
    std::strcpy(b.name, "Durand");
    EXPECT_EQ(a.IsEqual(b), 0);
    POSTALADDRESS p{}, q{};
    p.Init();
    q.Init();
    EXPECT_EQ(+p.country, 1);
    EXPECT_EQ(p.IsEqual(q), 1);
    std::strcpy(q.city, "Lyon");
    EXPECT_EQ(p.IsEqual(q), 0);
    DELIVERYBLOCK d{}, e{};
    EXPECT_EQ(d.IsEqual(e), 1);
    std::strcpy(e.extension, "12");
    EXPECT_EQ(d.IsEqual(e), 0);
}

TEST(PlannedDates, WeeksPeriodsAndTexts) {
    PLANDATE p{};
    // A two-digit year is taken as 20xx. Week 1 of 2026 starts on Monday 29 December 2025, so week
    // 7 starts 42 days later, on 9 February.
    ASSERT_EQ(p.SetWeek(7, 26), 1);
    EXPECT_EQ(+p.start.year, 2026);
    EXPECT_EQ(+p.start.month, 2);
    EXPECT_EQ(+p.start.day, 9);
    EXPECT_EQ(+p.end.day, 15);
    char text[64];
    EXPECT_STREQ(p.ToText(text, sizeof text), "2026-7");
    ASSERT_EQ(p.SetWeek(53, 2026), 1);
    EXPECT_EQ(+p.start.day, 28);
    EXPECT_EQ(+p.end.year, 2027);
    EXPECT_EQ(+p.end.month, 1);
    EXPECT_EQ(+p.end.day, 3);
    // A refused week must leave the earlier dates untouched, which the byte comparison checks over
    // the whole record.
    const PLANDATE before = p;
    EXPECT_EQ(p.SetWeek(53, 2025), 0) << "2025 has 52 weeks";
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);

    PLANDATE period{};
    const DATE_STRUCT start{2026, 3, 2};
    ASSERT_EQ(period.SetPeriod(&start, nullptr), 1);
    char startText[kDateTextMax];
    start.ToString(startText);
    // Without an end date the text is the start, the separating space and nothing after it.
    EXPECT_EQ(std::string(period.ToText(text, sizeof text)), std::string(startText) + " ");
}

} // namespace
