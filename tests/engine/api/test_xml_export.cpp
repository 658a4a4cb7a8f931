// The scene's XML document: a fixed document for a scene without objects, the estimate
// lines of the keyword fixture's scene, the safe writing of values and fragments, and every
// document read back by a real XML parser.
#include "engine/api/xml_export.h"

#include "engine/base/plandate.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_finishes.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/engine/api/keyword_scene_fixture.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/test_folder.h"
#include "tests/support/xml_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The tests share the keyword fixture's scene, tables, suppliers and copied settings, and each
// writes its documents to a folder made in SetUp and removed in TearDown. The usual path is to
// change the scene, call Export, then search the returned text for exact pieces of markup.
class XmlExport : public kwtest::KeywordScene {
  protected:
    void SetUp() override {
        KeywordScene::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before going on without a usable scene.
        if (HasFatalFailure()) return;
        folder_ = testsupport::MakeTestFolder("xmlexport");
        // Dates and times are local: the zone is pinned.
        platform::SetTimeZone("UTC");
    }
    void TearDown() override {
        std::filesystem::remove_all(folder_);
        KeywordScene::TearDown();
    }

    // The document of a scene written to a file of the test folder, checked by the parser.
    std::string Export(SCENE* scene, int factorise, const char* name = "scene.xml") {
        const std::string host = folder_ + "/" + name;
        // EXPECT is used because the ASSERT macros can only return from a void function. After a
        // failure the caller still receives whatever text could be read.
        EXPECT_EQ(orvex::ExportXml(scene, platform::EnginePath(host).c_str(), factorise), 1);
        const std::string text = testsupport::ReadHostFile(host);
        std::string why;
        EXPECT_TRUE(testsupport::IsWellFormedXml(text, &why)) << why << "\n" << text;
        return text;
    }

    std::string folder_;
};

// A scene without objects with its customer file filled in: a customer, a billbook of three
// lines (the second unused), status 2, an acceptance date, a comment.
SCENE* FilledEmptyScene(TMEM* tables, SUPLIST* suppliers, const std::string& ini) {
    // The scene belongs to the caller, who must release it with FreeTestScene.
    SCENE* e = NewTestScene();
    e->SetConfig(ini.c_str(), tables, suppliers);
    // The same number appears in hexadecimal in the document's scene code, as 5F3A2B10_ADMIN. The
    // save time is one hour later, so the expected times are 070032 for creation and 080032 for
    // update.
    e->creationTime = int32_t(0x5F3A2B10); // 2020-08-17 07:00:32 UTC
    e->saveTime = int32_t(0x5F3A2B10 + 3600);
    std::memcpy(e->userCode, "ADMIN", 5);
    e->estimateVersion = 3;
    e->priceDecimals = 2;
    // The quote inside the name must come out as &quot; both in the scene's Name attribute and in
    // the CustomerName element.
    std::strcpy(e->customer.name, "DU\"PONT");
    std::strcpy(e->customer.firstName, "Jean");
    e->customer.title = 1;
    std::strcpy(e->customerAddress.lines[0], "12 rue Haute");
    std::strcpy(e->customerAddress.zip, "75001");
    std::strcpy(e->customerAddress.city, "Paris");
    e->customerAddress.country = 1;
    std::strcpy(e->phones[0], "0102030405");
    std::strcpy(e->email, "jean@example.com");
    std::strcpy(e->customerComment, "Livraison <matin> & \"vite\"");
    e->statusRank = 2;
    e->acceptanceDate = DATE_STRUCT{2024, 3, 5};
    BILLBOOK lines[BILLBOOK::kLines];
    // Zeroing leaves every field not set below empty: no code, no dates and no amount. The lines
    // after the third therefore give no BillBook element.
    std::memset(lines, 0, sizeof lines);
    // Settled lines keep their amounts when the billbook is re-spread.
    lines[0].code = 2;
    std::strcpy(lines[0].name, "Acompte");
    // Amounts are whole numbers of the smallest unit. With the two price decimals set above, 995
    // is written as 9.95, and the 1000 of the third line as 10, without trailing zeros.
    lines[0].amount = 995;
    lines[0].percentage = 30;
    lines[0].dueDate = DATE_STRUCT{2024, 4, 1};
    lines[0].settled = DATE_STRUCT{2024, 4, 2};
    // This line has a name and a percentage but its code stays 0, and that alone must keep it out
    // of the document.
    std::strcpy(lines[1].name, "Sans code");
    lines[1].percentage = 10;
    lines[2].code = 1;
    std::strcpy(lines[2].name, "Solde");
    lines[2].amount = 1000;
    lines[2].percentage = 60;
    // Only the settlement date is given. With no due date, the expected element has a Credit
    // attribute but no Term.
    lines[2].settled = DATE_STRUCT{2024, 5, 2};
    std::memcpy(e->billbook, lines, sizeof lines);
    // The accents are single windows-1252 bytes, the encoding the document declares. A hexadecimal
    // escape takes in every hexadecimal digit that follows, so these work only because the next
    // character is a t or the end of the string.
    e->SetText(0, "Cuisine d'\xe9t\xe9");
    return e;
}

// Comparing the whole text also fixes what searches for pieces cannot: the order of the elements,
// their indentation, the CR LF line ends and the absence of anything extra.
TEST_F(XmlExport, SceneWithoutObjectsIsWrittenByteForByte) {
    SCENE* e = FilledEmptyScene(&tables, &suppliers, configIni_);
    const std::string text = Export(e, 1);
    // The returned text is an independent copy, so the scene can go before the comparison,
    // whatever its outcome.
    FreeTestScene(e);
    // These paths depend on where the fixture put its copy of the settings, so they are built at
    // run time. The .xml is added after the full file name, giving veltura.cfg.xml, and does not
    // replace the extension.
    const std::string setup = platform::EnginePath(copy_.Path("veltura.cfg")) + ".xml";
    const std::string sup = platform::EnginePath(copy_.Path("veltura.sup")) + ".xml";
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
        "<Scene Code=\"5F3A2B10_ADMIN\" Name=\"DU&quot;PONT Jean\" Version=\"3\">\r\n"
        "  <SetupFullFileName>" + setup + "</SetupFullFileName>\r\n"
        "  <IniFullFileName>" + copy_.EngineIni() + "</IniFullFileName>\r\n"
        "  <SuppliersFullFileName>" + sup + "</SuppliersFullFileName>\r\n"
        "  <CreationDate>20200817</CreationDate>\r\n"
        "  <CreationTime>070032</CreationTime>\r\n"
        "  <UpdateDate>20200817</UpdateDate>\r\n"
        "  <UpdateTime>080032</UpdateTime>\r\n"
        "  <Comment>Cuisine d&apos;\xe9t\xe9</Comment>\r\n"
        "  <Currency Type=\"Seller\" Code=\"EUR\" Symbol=\"\x80\" Name=\"Euro\">1</Currency>\r\n"
        "  <WithTax>0</WithTax>\r\n"
        "  <NbDecimal>2</NbDecimal>\r\n"
        "  <SiteEmail>contact@example.com</SiteEmail>\r\n"
        "  <SellerId>ADMIN</SellerId>\r\n"
        "  <SellerCivilCode>M</SellerCivilCode>\r\n"
        "  <SellerCivilLabel>Monsieur</SellerCivilLabel>\r\n"
        "  <SellerName>ADMIN</SellerName>\r\n"
        "  <CustomerCivilCode>M</CustomerCivilCode>\r\n"
        "  <CustomerCivilLabel>Monsieur</CustomerCivilLabel>\r\n"
        "  <CustomerName>DU&quot;PONT</CustomerName>\r\n"
        "  <CustomerFirstName>Jean</CustomerFirstName>\r\n"
        "  <CustomerAddress1>12 rue Haute</CustomerAddress1>\r\n"
        "  <CustomerZipCode>75001</CustomerZipCode>\r\n"
        "  <CustomerCity>Paris</CustomerCity>\r\n"
        "  <CustomerCountry>France</CustomerCountry>\r\n"
        "  <CustomerTel1>0102030405</CustomerTel1>\r\n"
        "  <CustomerEmail>jean@example.com</CustomerEmail>\r\n"
        "  <AcceptanceDate>20240305</AcceptanceDate>\r\n"
        // The code of each line's own entry of the table (2: LIV, 1: ACO), not of its position.
        "  <BillBook Code=\"LIV\" Name=\"Acompte\" Percentage=\"30\" Term=\"20240401\" "
        "Credit=\"20240402\">9.95</BillBook>\r\n"
        "  <BillBook Code=\"ACO\" Name=\"Solde\" Percentage=\"60\" "
        "Credit=\"20240502\">10</BillBook>\r\n"
        "  <CustomerComment>Livraison &lt;matin&gt; &amp; &quot;vite&quot;</CustomerComment>\r\n"
        "  <State Code=\"2\">Accord</State>\r\n"
        "  <Dx>0</Dx>\r\n"
        "  <Dy>0</Dy>\r\n"
        "  <Dz>0</Dz>\r\n"
        "</Scene>\r\n";
    EXPECT_EQ(text, expected);
}

// How many times a piece occurs in a text.
int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    // The search resumes one character after each match, not after its end, so overlapping matches
    // would count separately. The markup pieces used here cannot overlap themselves.
    for (size_t p = text.find(piece); p != std::string::npos; p = text.find(piece, p + 1))
        ++n;
    return n;
}

// The cases run in order on a single scene and nothing is reset between them, so each starts from
// what the earlier ones left. The status set to 9 stays to the end, for example. A new case must
// allow for this, and moving one can change its result.
TEST_F(XmlExport, CustomerFileVariants) {
    SCENE* e = FilledEmptyScene(&tables, &suppliers, configIni_);
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(SCENE*);
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {"status 0", [](SCENE* x) { x->statusRank = 0; }, {}, {"<State"}},
        {"status 3", [](SCENE* x) { x->statusRank = 3; }, {"<State Code=\"3\">Refus\xe9</State>"}, {}},
        {"status 9", [](SCENE* x) { x->statusRank = 9; }, {}, {"<State"}},
        {"delivery name, no address",
         [](SCENE* x) {
             // A name alone is enough for the civil code and the name to be written, while the
             // country still needs an address.
             std::strcpy(x->deliveryContact.name, "MARTIN");
             x->deliveryContact.title = 1;
         },
         {"<DeliveryCivilCode>M</DeliveryCivilCode>", "<DeliveryName>MARTIN</DeliveryName>"},
         {"<DeliveryCountry>"}},
        {"delivery address without name",
         [](SCENE* x) {
             // Clearing the first byte empties the name left by the case before. The title is
             // still 1 from that case, which shows that the civil code and label depend on the
             // name being there, not on the title.
             x->deliveryContact.name[0] = 0;
             std::strcpy(x->deliveryAddress.lines[0], "3 rue Basse");
             x->deliveryAddress.country = 1;
         },
         {"<DeliveryAddress1>3 rue Basse</DeliveryAddress1>", "<DeliveryCountry>France</DeliveryCountry>"},
         {"<DeliveryCivilCode>", "<DeliveryCivilLabel>", "<DeliveryName>"}},
        {"decision week", [](SCENE* x) { std::strcpy(x->decisionWeek, "202412"); },
         {"<CustomerDecisionWeek>202412</CustomerDecisionWeek>"}, {}},
        {"no decision week", [](SCENE* x) { std::strcpy(x->decisionWeek, "999999"); }, {},
         {"<CustomerDecisionWeek>"}},
        {"delivery week",
         [](SCENE* x) {
             PLANDATE p{};
             // An ASSERT inside the lambda leaves only the lambda. The planning would then stay
             // unset, and the loop would still export the scene and check it.
             ASSERT_EQ(p.SetWeek(12, 2024), 1);
             // The scene keeps the planning as raw bytes, so the size copied is that of the
             // scene's field, which must not be larger than a PLANDATE.
             std::memcpy(x->deliveryPlanning, &p, sizeof x->deliveryPlanning);
             std::strcpy(x->deliveryComment, "Matin \"t\xf4t\"");
         },
         {"<DeliveryDate Type=\"Week\" Code=\"2\" Comment=\"Matin &quot;t\xf4t&quot;\">2024-12</DeliveryDate>"},
         {"<InstallationDate"}},
        {"installation period",
         [](SCENE* x) {
             PLANDATE p{};
             // Both ends of the period are written in full, joined by a hyphen, whereas a week is
             // written as year and week number, 2024-12.
             const DATE_STRUCT a{2024, 6, 3}, b{2024, 6, 7};
             ASSERT_EQ(p.SetPeriod(&a, &b), 1);
             std::memcpy(x->installationPlanning, &p, sizeof x->installationPlanning);
         },
         {"<InstallationDate Type=\"Period\" Code=\"1\" Comment=\"\">20240603-20240607</InstallationDate>"},
         {}},
        // A byte 7 and control characters inside values break no tag and are not written.
        {"byte 7 and control characters",
         [](SCENE* x) {
             std::strcpy(x->customer.name, "A\a\"B\x01<C>");
             // The tab is the one control character of these values that XML 1.0 allows, so it is
             // kept while byte 2 disappears: x, byte 2, y, tab, z is written as x, y, tab, z.
             std::strcpy(x->customerComment, "x\x02y\tz");
         },
         {"Name=\"A&quot;B&lt;C&gt; Jean\"", "<CustomerName>A&quot;B&lt;C&gt;</CustomerName>",
          "<CustomerComment>xy\tz</CustomerComment>"},
         {"\a", "\x01", "\x02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change(e);
        // Each case writes over the same scene.xml, and the text returned is that of the latest
        // export.
        const std::string text = Export(e, 1);
        for (const auto& p : c.present)
            EXPECT_NE(text.find(p), std::string::npos) << p << "\n" << text;
        for (const auto& a : c.absent)
            EXPECT_EQ(text.find(a), std::string::npos) << a << "\n" << text;
    }
    FreeTestScene(e);
}

// The same fragment goes into a text of the scene and into the comment of the worktop, so each
// expected form must occur exactly twice. A fragment that is refused is not lost: it is written as
// escaped text followed by a line end.
TEST_F(XmlExport, SceneFragmentIsCopiedOnlyWhenWellFormed) {
    const struct {
        const char* fragment;
        const char* written;
    } cases[] = {
        {"<Note a=\"1\">x &amp; y<b/></Note>", "<Note a=\"1\">x &amp; y<b/></Note>"},
        {"<Broken>", "&lt;Broken&gt;\r\n"},
        {"<a></b>", "&lt;a&gt;&lt;/b&gt;\r\n"},
        {"<a>&nbsp;</a>", "&lt;a&gt;&amp;nbsp;&lt;/a&gt;\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment);
        ASSERT_EQ(s->SetText(1, c.fragment), 1);
        ASSERT_EQ(s->SetObjectComment(kwtest::kWorktop, 10, c.fragment), 1);
        const std::string text = Export(s, 1);
        EXPECT_EQ(Count(text, c.written), 2) << text;
    }
}

TEST_F(XmlExport, WellFormedContentTable) {
    // The rules are those for the content of an element, not for a whole document. Bare text,
    // several elements side by side and even nothing at all are accepted, but an XML declaration
    // is refused because it may only stand at the start of a document. Doubled attributes, a raw <
    // in an attribute value and ]]> in text are refused as XML itself forbids them.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"", true},
        {"plain text", true},
        {"<a/><b x='1' y=\"2\">t<!-- c --><![CDATA[<raw>]]><?pi data?></b>", true},
        {"&#233;&#xE9;&lt;", true},
        {"<a>", false},
        {"</a>", false},
        {"<a x=1/>", false},
        {"<a x='1' x='2'/>", false},
        {"a & b", false},
        {"<a x='<'/>", false},
        {"]]>", false},
        {"<?xml version='1.0'?>", false},
        {"<!-- unterminated", false},
        {"x\ay", false},
        {"x\x01y", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orvex::IsWellFormedXmlContent(c.text), c.ok) << c.text;
}

TEST_F(XmlExport, FactorisationMergesIdenticalUnits) {
    // The fixture's scene holds four objects, ranks 0 to 3, so the added one must get rank 4.
    ASSERT_EQ(AddArticle("MH1P060", 200, 0), 4); // the same as the wall unit
    std::string merged = Export(s, 1);
    EXPECT_EQ(Count(merged, "<Item Reference=\"MH1P060\">"), 1) << merged;
    EXPECT_EQ(Count(merged, "<Quantity>2.00</Quantity>"), 1);
    std::string apart = Export(s, 0);
    EXPECT_EQ(Count(apart, "<Item Reference=\"MH1P060\">"), 2) << apart;
    // Checking that no quantity of 2 is left proves that the units are really apart, and not
    // merely listed twice with the merged quantity.
    EXPECT_EQ(Count(apart, "<Quantity>2.00</Quantity>"), 0);

    // orvex::XMLExport takes the choice from the configuration INI file.
    const std::string host = folder_ + "/facto.xml";
    ASSERT_TRUE(WritePrivateProfileStringA("Scene", "XMLFacto", "0", s->UseIniPath()));
    ASSERT_EQ(orvex::XMLExport(s, platform::EnginePath(host).c_str()), 1);
    EXPECT_EQ(Count(testsupport::ReadHostFile(host), "<Item Reference=\"MH1P060\">"), 2);
    // A null value deletes the key. The export that follows then shows that lines are merged when
    // the configuration says nothing.
    ASSERT_TRUE(WritePrivateProfileStringA("Scene", "XMLFacto", nullptr, s->UseIniPath()));
    ASSERT_EQ(orvex::XMLExport(s, platform::EnginePath(host).c_str()), 1);
    EXPECT_EQ(Count(testsupport::ReadHostFile(host), "<Item Reference=\"MH1P060\">"), 1);
}

// The shelf is attached by its host field alone. It must then move inside the wall unit's element
// and no longer appear as an item of its own.
TEST_F(XmlExport, HostedObjectIsSubItemOfItsHost) {
    const int shelf = AddArticle("MB1P040", 50, 0);
    ASSERT_EQ(shelf, 4);
    s->UseObject(shelf)->host = kwtest::kWallUnit;
    const std::string text = Export(s, 0);
    const size_t wall = text.find("<Item Reference=\"MH1P060\">");
    const size_t subs = text.find("<SubItems>", wall);
    const size_t sub = text.find("<SubItem Reference=\"MB1P040\">", wall);
    // The closing tag of a SubItem does not contain this piece, so the first match after the wall
    // unit is the end of the wall unit itself.
    const size_t end = text.find("</Item>", wall);
    // The positions are compared only after these checks, because npos is the largest size_t and
    // would make the comparisons below meaningless.
    ASSERT_NE(wall, std::string::npos) << text;
    ASSERT_NE(sub, std::string::npos) << text;
    EXPECT_LT(subs, sub);
    EXPECT_LT(sub, end) << "inside the host's element";
    // The piece matches Item and SubItem alike. One of the two is the fixture's own MB1P040 and
    // the other is the shelf, so a third would mean that the shelf was also written outside its
    // host.
    EXPECT_EQ(Count(text, "Reference=\"MB1P040\""), 2) << "written once, inside its host";
    EXPECT_NE(text.find("            <SubItem Reference=\"MB1P040\">\r\n"), std::string::npos);
}

TEST_F(XmlExport, ItemsCarryTheirEstimateValues) {
    const std::string text = Export(s, 1);
    EXPECT_NE(text.find("<Item Reference=\"MB1P060\" Direction=\"0\">"), std::string::npos);
    EXPECT_NE(text.find("<Item Reference=\"MB1P040\">"), std::string::npos);
    EXPECT_NE(text.find("<Heading Name=\"Plans de travail\" Type=\"1\" TopicCode=\"-1\">"),
              std::string::npos);
    EXPECT_NE(text.find("<SellPrice Type=\"Gross\" WithTax=\"1\">158.25</SellPrice>"),
              std::string::npos);
    EXPECT_EQ(Count(text, "<Quantity>1.00</Quantity>"), 4);
    // Each line names the catalogue it comes from.
    EXPECT_EQ(Count(text, "<CatalogName>"), 4) << text;
    EXPECT_EQ(Count(text, "<CatalogGenId>"), 4);
    // The space after the name keeps closing tags and longer element names out of the count.
    EXPECT_EQ(Count(text, "<Heading "), 2);
}

// A number the keyword engine or the document wrote ('.' the separator).
double Num(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

// The nets of a document, read back: the scene's, and each heading's with the sum of its lines'
// nets by their quantities.
struct DocumentNets {
    double scene = 0;
    // The two vectors run in parallel: lines[h] is the sum over the lines of the heading whose own
    // net is headings[h].
    std::vector<double> headings, lines;
};

// The value of the first `tag` element at or after `from`; `to` set after it.
double ValueAfter(const std::string& text, const std::string& tag, size_t from, size_t* to) {
    const size_t at = text.find(tag, from);
    if (at == std::string::npos) {
        // The failure does not stop the test. Setting the position to npos makes any later search
        // from it find nothing, so the loops of ReadNets end instead of reading a wrong place.
        ADD_FAILURE() << "no " << tag << " after " << from;
        *to = std::string::npos;
        return 0;
    }
    *to = at + tag.size();
    // The conversion stops by itself at the < of the closing tag.
    return std::atof(text.c_str() + *to);
}

// The document is read by position, not as a tree, and relies on its order: the scene's net comes
// before the first heading, a heading's net before its lines, and within a line the quantity
// before the net.
DocumentNets ReadNets(const std::string& text, int withTax) {
    const std::string net = "<SellPrice Type=\"Net\" WithTax=\"" + std::to_string(withTax) + "\">";
    DocumentNets out;
    size_t at = 0;
    out.scene = ValueAfter(text, net, 0, &at);
    for (size_t h = text.find("<Heading ", at); h != std::string::npos;
         h = text.find("<Heading ", h + 1)) {
        // This bounds the search for quantities, so that the lines of the next heading are not
        // added to this one.
        const size_t end = text.find("</Heading>", h);
        out.headings.push_back(ValueAfter(text, net, h, &at));
        double sum = 0;
        // When no quantity is left, npos is not below end and the loop stops. The search starts
        // after the heading's own net, which must not be taken for that of a line.
        for (size_t q = text.find("<Quantity>", at); q < end; q = text.find("<Quantity>", q + 1)) {
            // Ten is the length of the <Quantity> tag, so the conversion starts at the number.
            const double quantity = std::atof(text.c_str() + q + 10);
            // The net of a line is for one unit. Two merged wall units give one line counted
            // twice, which must equal the two separate lines of the unmerged document.
            sum += quantity * ValueAfter(text, net, q, &at);
        }
        out.lines.push_back(sum);
    }
    return out;
}

// A discount on the scene or on a heading is shared out as the estimate shares it: each line's
// net takes its part, so that the lines of a heading add up to the heading's net, and the
// headings' nets to the scene's, the estimate's own totals, with and without VAT, merged lines
// or not.
TEST_F(XmlExport, NetsWithDiscountsAddUpToTheEstimatesTotals) {
    // Two wall units merge into one line of quantity 2 when lines are merged.
    ASSERT_EQ(AddArticle("MH1P060", 200, 0), 4);
    auto* furniture = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(0));
    auto* tops = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(1));
    struct Case {
        const char* what;
        double scenePercent, sceneAmount, furniturePercent, furnitureAmount, topsPercent;
    };
    // The columns are the scene's percentage and fixed amount, the furniture's percentage and
    // fixed amount, then the worktops' percentage.
    const Case cases[] = {
        {"10 % on the scene", 10, 0, 0, 0, 0},
        {"10 % on the furniture", 0, 0, 10, 0, 0},
        {"a fixed 40 on the scene, 5 % on the worktops", 0, 40, 0, 0, 5},
        {"7.5 % on the scene, a fixed 33.33 on the furniture", 7.5, 0, 0, 33.33, 0},
        {"every kind at once", 3, 12.5, 2.5, 7, 11},
    };
    for (const Case& c : cases)
        for (int factorise : {1, 0}) {
            SCOPED_TRACE(::testing::Message() << c.what << (factorise ? ", merged" : ", apart"));
            // All five discounts are set for each case, zeros included, so nothing carries over
            // from the case before.
            s->discountPercent = c.scenePercent;
            s->discountAmount = c.sceneAmount;
            furniture->discountPercent = c.furniturePercent;
            furniture->discountAmount = c.furnitureAmount;
            tops->discountPercent = c.topsPercent;
            const std::string text = Export(s, factorise);
            for (int tax : {0, 1}) {
                SCOPED_TRACE(tax ? "with VAT" : "without VAT");
                const DocumentNets nets = ReadNets(text, tax);
                // This has to be fatal, as the loop below reads entries 0 and 1 without further
                // checks.
                ASSERT_EQ(nets.headings.size(), 2u) << text;
                // The estimate's totals: the scene's net, and each heading's net with its
                // share of the scene's discount.
                const double total = Num(Scene(tax ? 4171 : 4173, "2").text);
                // The tolerance only allows for floating-point noise: the scene's net must be the
                // very figure of the estimate, not one rounded again.
                EXPECT_NEAR(nets.scene, total, 1e-9);
                double headings = 0;
                for (int h = 0; h < 2; ++h) {
                    // The keyword counts headings from 1 and the vectors from 0, so heading 0 is
                    // asked for as "1,,2".
                    const std::string range = std::to_string(h + 1) + ",," + "2";
                    const double estimate = Num(Heading(tax ? 4227 : 4228, range.c_str()).text);
                    // Half a cent is allowed, the most that rounding to two decimals can move a
                    // value.
                    EXPECT_NEAR(nets.headings[size_t(h)], estimate, 0.005) << "heading " << h;
                    EXPECT_NEAR(nets.lines[size_t(h)], nets.headings[size_t(h)], 0.005)
                        << "the lines of heading " << h << "\n"
                        << text;
                    headings += nets.headings[size_t(h)];
                }
                // Two headings, each up to 0.005 off, can differ by 0.010 together. The last
                // thousandth leaves room for floating-point error.
                EXPECT_NEAR(headings, total, 0.011) << "the headings' nets";
            }
        }
    // Without any discount the lines are their own nets, as the estimate lists them.
    s->discountPercent = s->discountAmount = 0;
    furniture->discountPercent = furniture->discountAmount = tops->discountPercent = 0;
    const std::string plain = Export(s, 0);
    // With the discounts cleared, a line's net must be the plain figure again. This would fail if
    // a share from the earlier cases had stayed in the scene.
    EXPECT_NE(plain.find("<SellPrice Type=\"Net\" WithTax=\"0\">300</SellPrice>"),
              std::string::npos)
        << plain;
}

TEST_F(XmlExport, HeadingOfAGenericTakesItsTopicAndCatalogue) {
    GENERIC g;
    std::memset(&g, 0, sizeof g);
    g.key = -1;
    g.model = g.modelNumber = -1;
    g.catalogByte = 7;
    std::memcpy(g.catalogName, "DEMO", 4);
    ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(&g));
    // The new generic is the last of its list, so its rank is the count less one. Both the heading
    // and the article below refer to it by that rank.
    const int generic = s->UseMember(kMemberGenerics)->count - 1;
    const int h = AddHeading("Façades", kwtest::kFurnitureVat);
    auto* rec = static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(h));
    rec->generic = generic;
    const int rank = AddArticle("MB1P060", 100, h);
    s->UseObject(rank)->generic = int16_t(generic);
    const std::string text = Export(s, 1);
    const size_t at = text.find("<Heading Name=\"");
    // The 7 is the generic's catalogByte, which reaches the heading's topic code through the
    // heading's generic rank.
    ASSERT_NE(text.find("TopicCode=\"7\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<CatalogFileName>DEMO</CatalogFileName>", at), std::string::npos);
}

// A topic is found by the code after the comma, not by its place in the list: code 3 stands under
// Topic2. The name found there is in turn the section that holds its layers, where code 2 gives
// Caisson.
TEST_F(XmlExport, TopicAndLayerFromTheConfiguration) {
    const char* ini = s->UseIniPath();
    ASSERT_TRUE(WritePrivateProfileStringA("Topics", "Topic1", "Electro, 9", ini));
    ASSERT_TRUE(WritePrivateProfileStringA("Topics", "Topic2", "Meubles bas, 3", ini));
    ASSERT_TRUE(WritePrivateProfileStringA("Meubles bas", "Level1", "Socle, 1", ini));
    ASSERT_TRUE(WritePrivateProfileStringA("Meubles bas", "Level2", "Caisson, 2", ini));
    s->UseObject(kwtest::kBaseLeft)->topic = 3;
    s->UseObject(kwtest::kBaseLeft)->layer = 2;
    // An unknown code must give no Topic element at all, which the count of one at the end
    // confirms.
    s->UseObject(kwtest::kWorktop)->topic = 4; // not in the list
    const std::string text = Export(s, 1);
    // A null key removes the whole section. This is done before the checks, so that a failed one
    // leaves no topics in the INI file.
    WritePrivateProfileStringA("Topics", nullptr, nullptr, ini);
    WritePrivateProfileStringA("Meubles bas", nullptr, nullptr, ini);
    EXPECT_EQ(Count(text, "<Topic Code=\"3\">Meubles bas</Topic>"), 1) << text;
    EXPECT_EQ(Count(text, "<Layer Code=\"2\">Caisson</Layer>"), 1);
    EXPECT_EQ(Count(text, "<Topic "), 1);
}

TEST_F(XmlExport, SeparatorAndOptionWordAreRestored) {
    // The option and the comma are set beforehand so that a value the export changed and did not
    // put back would show.
    s->options1 |= kSceneGroupHeadings;
    const uint32_t options = s->options1;
    SYSTEM_SetDecSep(',');
    const std::string text = Export(s, 1);
    EXPECT_EQ(SYSTEM_UseDecSep()[0], ',');
    EXPECT_EQ(s->options1, options);
    // The comma is the separator in force when the export is called, so the point here shows that
    // the document does not follow it.
    EXPECT_NE(text.find("<VATRate>19.6</VATRate>"), std::string::npos) << "a point inside";
    // A file that cannot be made: 0, nothing written, both restored all the same.
    const std::string bad = folder_ + "/missing/scene.xml";
    EXPECT_EQ(orvex::ExportXml(s, platform::EnginePath(bad).c_str(), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_EQ(SYSTEM_UseDecSep()[0], ',');
    EXPECT_EQ(s->options1, options);
    // A null scene and an empty path are refused with 0, like a file that cannot be made.
    EXPECT_EQ(orvex::ExportXml(nullptr, "x.xml", 1), 0);
    EXPECT_EQ(orvex::ExportXml(s, "", 1), 0);
}

} // namespace

// The part of a document from the first line holding `from` to the end of that element.
std::string ElementOf(const std::string& text, const std::string& from, const char* close) {
    const size_t at = text.find(from);
    if (at == std::string::npos) return "";
    const size_t end = text.find(close, at);
    // The closing tag itself is left out, and a missing one gives the rest of the text. Callers
    // pass an opening tag without its final > so that further attributes, such as Direction, do
    // not prevent a match.
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The rank in a catalogue list of the item whose code is given; -1 when there is none.
int RankOfCode(const CATALOG* c, int list, const char* code) {
    // A null catalogue or list skips the loop and gives -1, like a code that is not found.
    const LIST* l = c ? c->UseList(list) : nullptr;
    for (int r = 0; l && r < l->count; ++r) {
        // The buffer is cleared for each item, so no bytes of the one before can take part in the
        // comparison.
        uint8_t item[128] = {};
        // The code starts at byte 31 of the item and is compared over at most 9 characters. A
        // shorter code must match up to its terminator, so CHENE does not find CCHENE.
        if (c->GetItemInList(list, item, -1, r, 0) &&
            std::strncmp(reinterpret_cast<const char*>(item) + 31, code, 9) == 0)
            return r;
    }
    return -1;
}

TEST_F(XmlExport, ArticlesCarryTheirModelAndFinishDetails) {
    int handle = 0;
    const CATALOG* demo = LCIUC1("DEMO", &handle);
    ASSERT_NE(demo, nullptr);
    // The left base unit in the second model with oak carcasses; the worktop in quartz.
    OBJECT* unit = s->UseObject(kwtest::kBaseLeft);
    const int rivoli = RankOfCode(demo, 24, "RIVOLI");
    ASSERT_GE(rivoli, 0);
    // The model comes first because the options read next are those of the unit with this model.
    // Their count of three is what makes the three choices below meaningful.
    ASSERT_TRUE(unit->SetModel(rivoli));
    OwnedShorts types;
    unit->GetModelOptions(&types.l);
    ASSERT_EQ(types.l.count, 3);
    // RankOfCode gives -1 for a code the catalogue lacks. That is not checked here, but would show
    // below as a missing Code element.
    unit->modelChoices[0] = int16_t(RankOfCode(demo, 32, "CHENE"));
    unit->modelChoices[1] = int16_t(RankOfCode(demo, 32, "CCHENE"));
    unit->modelChoices[2] = int16_t(RankOfCode(demo, 32, "BOUTON"));
    s->UseObject(kwtest::kWorktop)->blockChoices[0] = int16_t(RankOfCode(demo, 21, "QUARTZ"));
    const std::string text = Export(s, 1);

    const std::string item = ElementOf(text, "<Item Reference=\"MB1P060\"", "</Item>");
    ASSERT_NE(item, "") << text;
    const size_t model = item.find("<Model Code=\"RIVOLI\" PriceColumn=\"0\" Name=\"Rivoli\">");
    ASSERT_NE(model, std::string::npos) << item;
    // A position alone proves nothing about order, so the model must be found after the catalogue
    // block within the same item.
    EXPECT_LT(item.find("<CatalogGenId>"), model) << "the model follows the catalogue block";
    EXPECT_EQ(Count(item, "<Detail "), 3) << item;
    EXPECT_NE(item.find("<Detail Type=\"2\" Title=\"Caissons\" Model=\"1\">\r\n"
                        "            <Code>CCHENE</Code>"),
              std::string::npos)
        << item;
    EXPECT_NE(item.find("<Code>CHENE</Code>"), std::string::npos);
    EXPECT_NE(item.find("<Code>BOUTON</Code>"), std::string::npos);
    EXPECT_EQ(Count(item, "CutSide"), 0) << "no cut finish";

    const std::string top = ElementOf(text, "<Item Reference=\"PT120\"", "</Item>");
    // The worktop has a finish but no model, so its single detail carries Model="0" where the
    // carcass detail of the base unit carries Model="1".
    EXPECT_EQ(Count(top, "<Model "), 0) << top;
    EXPECT_EQ(Count(top, "<Detail "), 1) << top;
    EXPECT_NE(top.find("Model=\"0\">"), std::string::npos) << top;
    EXPECT_NE(top.find("<Code>QUARTZ</Code>"), std::string::npos) << top;
    // Units without finishes chosen have no details.
    EXPECT_EQ(Count(ElementOf(text, "<Item Reference=\"MH1P060\"", "</Item>"), "<Detail "), 0);
}

TEST_F(XmlExport, EcoPartLineSpeaksForItsArticle) {
    OBJECT* wall = s->UseObject(kwtest::kWallUnit);
    // The amount is in hundredths, so 1250 must be written as 12.5.
    wall->amount = 1250;
    // Its counted line, as the scene makes it: right after the article, naming it as parent.
    OBJECT counted;
    std::memset(&counted, 0, sizeof counted);
    orvex::InitCountedObject(s, &counted, wall->amount);
    // The parent is named by the article's order, not by its rank in the scene. With host at -1,
    // this link alone must place the line inside the article's element.
    counted.parent = wall->order;
    counted.host = -1;
    counted.heading = wall->heading;
    // The record goes in at the rank just after the wall unit. Everything needed from the wall
    // pointer has been read by now, and it is not used once the list has changed.
    ASSERT_EQ(orvex::InsertObjectRecord(s, &counted, -1, nullptr, kwtest::kWallUnit + 1),
              kwtest::kWallUnit + 1);
    const std::string text = Export(s, 0);
    const std::string item = ElementOf(text, "<Item Reference=\"MH1P060\"", "</Item>");
    ASSERT_NE(item, "") << text;
    EXPECT_NE(item.find("<EcoPart>12.5</EcoPart>"), std::string::npos) << item;
    const std::string line = ElementOf(item, "<SubItem Reference=\"ECOPART\">", "</SubItem>");
    ASSERT_NE(line, "") << item;
    EXPECT_EQ(Count(line, "<EcoPart>"), 0) << "the line is the eco-part itself";
    EXPECT_NE(line.find("<CatalogCode>DEMO</CatalogCode>"), std::string::npos)
        << "the catalogue of the article it belongs to: " << line;
}

TEST_F(XmlExport, CatalogueCurrencyWhenItsRateDiffers) {
    int handle = 0;
    CATALOG* demo = LCIUC1("DEMO", &handle);
    ASSERT_NE(demo, nullptr);
    // The catalogue object is changed in place, so its currency and version are saved first and
    // put back before any check runs. No ASSERT stands between the change and the restoring, as it
    // could leave the test early.
    char saved[sizeof demo->currency];
    std::memcpy(saved, demo->currency, sizeof saved);
    const LIST* currencies = tables.UseList(kTmemCurrencies);
    // The second entry is used next, so a shorter list must stop the test here.
    ASSERT_GE(currencies->count, 2);
    // The second currency of the tables, by its symbol in lower case.
    const auto* second = static_cast<const CURRENCY*>(currencies->UseItem(1));
    // The symbol is a field of fixed size that may fill its space without a terminator, so its
    // length is bounded by the size of the field.
    std::string symbol(second->symbol, strnlen(second->symbol, sizeof second->symbol));
    // A symbol may hold bytes above 127, which are negative where char is signed, and tolower is
    // only defined for unsigned char values and EOF. The lower case makes the export find the
    // currency whatever the case.
    for (char& ch : symbol) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    std::memset(demo->currency, 0, sizeof demo->currency);
    // At most one byte less than the field is copied, so the last zero of the memset stays as
    // terminator.
    std::memcpy(demo->currency, symbol.data(), std::min(symbol.size(), sizeof demo->currency - 1));
    const std::string text = Export(s, 1);
    const uint16_t version = demo->version;
    demo->version = 27;
    const std::string old = Export(s, 1, "old.xml");
    demo->version = version;
    std::memcpy(demo->currency, saved, sizeof saved);
    // The currency is repeated for each of the four articles, as all of them come from the changed
    // catalogue.
    EXPECT_EQ(Count(text, "<Currency Type=\"Catalog\""), 4) << text;
    EXPECT_NE(text.find("Code=\"" + std::string(second->code, strnlen(second->code, sizeof second->code)) + "\""),
              std::string::npos);
    EXPECT_EQ(Count(old, "Type=\"Catalog\""), 0) << "a catalogue of version 27 names no currency";
}
