// Keyword texts expanded and written through the engine, on the readers' demo scene: what a
// page layout or a client program gets for an expression is what the class's reader answers,
// and a value written by expression reads back the same.
#include "tests/engine/api/keyword_scene_fixture.h"

#include "engine/api/keyword_engine.h"
#include "engine/api/keyword_table.h"
#include "engine/base/date.h"
#include "engine/base/list.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using kwtest::KeywordScene;

class KeywordExpansion : public KeywordScene {
  protected:
    std::string Info(int id, const char* args = "") {
        char out[256] = "x";
        orvex::GetInfo(s, out, sizeof out, id, args);
        return out;
    }
    static int Id(const char* name, int first, int count) {
        const int id = KEYWORD_FindInRange(name, first, count);
        EXPECT_NE(id, 0) << name;
        return id;
    }
};

// The expressions of a page or a client template, with the values their readers give.
TEST_F(KeywordExpansion, TextsCarryTheReadersValues) {
    const int total = Id("TotalSellingPriceVATIncl", 4151, 49);
    const int headingTotal = Id("TotalSellingPriceVATIncl", 4201, 51);
    const std::string width = Scene(4157).text, depth = Scene(4158).text;
    ASSERT_FALSE(width.empty());

    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"@Scene.Width( )", width}, // a blank argument is an empty one
        {"@Scene.Width()@Scene.Depth()", width + depth},
        {"Total: @Scene.TotalSellingPriceVATIncl(2)", "Total: " + Scene(total, "2").text},
        {"@Heading.TotalSellingPriceVATIncl(1,,)", Heading(headingTotal, "1,,").text},
        {"@Heading.TotalSellingPriceVATIncl(1,2,2,USD)", Heading(headingTotal, "1,2,2,USD").text},
        {"@Scene.VATPercentage()", "19.6"},
        {"@Scene.Id()", "5F3A2B10_ADMIN"},
        {"@Object.Quantity()", "0"}, // the entry of an expanded text is all zero
        {"@Supplier.Company(veltura)", "Cuisines Veltura"},
        {"@Objet.PUVenteTTC(2)", Object(0, 0, 4324, "2").text},
        // Not answered: the expression stays as written.
        {"@Heading.TotalSellingPriceVATIncl(1)", "@Heading.TotalSellingPriceVATIncl(1)"},
        {"@Heading.Name(0)", "@Heading.Name(0)"},
        {"@Supplier.Company()", "@Supplier.Company()"},
        {"@Object.WidthIfDifferent()", "@Object.WidthIfDifferent()"},
        {"@Scene.VAT2Amount(1)", "@Scene.VAT2Amount(1)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.text;
    EXPECT_EQ(Parse("Total: @Scene.TotalSellingPriceVATIncl(2)"), "Total: 1055.25");
}

TEST_F(KeywordExpansion, SystemDateThroughTheEngine) {
    ASSERT_TRUE(platform::SetTimeZone("Europe/Paris"));
    platform::SetFakeClock(int64_t(1772884800) * 1000); // 7 March 2026, 12:00 UTC
    WriteProfileStringA("intl", "sShortDate", "yyyy-MM-dd");
    orvex::ResetDateSettings();
    EXPECT_EQ(Info(4001), "07/03/2026");
    EXPECT_EQ(Parse("le @System.Date()"), "le 07/03/2026");
}

// A value written by expression is the one the reader gives back, in the scene's unit.
TEST_F(KeywordExpansion, RoomWrittenAndReadInCentimetres) {
    s->SetMeasureUnit(1);
    ASSERT_EQ(Scene(4156).text, "cm");
    EXPECT_EQ(orvex::SetInfo(s, "@Scene.Width()", "420"), 1);
    EXPECT_EQ(+s->room.x, 4200);
    EXPECT_EQ(Parse("@Scene.Width()"), "420");
    EXPECT_EQ(orvex::SetInfo(s, "Scene.Depth()", "310"), 1);
    EXPECT_EQ(+s->room.y, 3100);
    EXPECT_EQ(Info(4158), "310");
}

TEST_F(KeywordExpansion, VatBreakdownThroughTheEngine) {
    const int vat = Id("VATAmount", 4151, 49), vat2 = Id("VAT2Amount", 4151, 49);
    const double sum = std::strtod(Info(vat2, "1,2").c_str(), nullptr) +
                       std::strtod(Info(vat2, "2,2").c_str(), nullptr);
    EXPECT_NEAR(sum, std::strtod(Info(vat, "2").c_str(), nullptr), 0.011);
    EXPECT_EQ(Info(Id("VAT2Percentage", 4151, 49), "3,2"), "");
}

} // namespace
