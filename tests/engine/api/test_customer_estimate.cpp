// The estimate a customer receives, on a session of a private copy of the demo installation
// with its own tables, suppliers and headings: the suppliers' coefficients in the prices however
// the catalogue is spelt, the object's supplier, the XML export's headings, lines and suppliers,
// the worktop DXF files of an order, the heading keywords, and information writes that fail.
#include "engine/model/scene/callparams.h"
#include "engine/api/exports/application.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/exports/scene_information.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/session.h"
#include "engine/model/tables/suplist.h"
#include "engine/model/tables/billbook.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/tables/tmem.h"
#include "engine/api/exports/scene_headings.h"
#include "engine/api/user_context.h"
#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/base/money.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_name.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/support/demo_data.h"
#include "tests/support/exports_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CustomerEstimate : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_.Ok());
        ini_ = INIFILE_Get() ? INIFILE_Get() : "";
        separator_ = SYSTEM_UseDecSep()[0];
        SYSTEM_SetDecSep('.');
        language_ = DU1()->curLang;
        orvex::SetEngineModuleFolder(platform::EnginePath(copy_.Folder()).c_str());
        id_ = A10001("SPACE.INI");
        ASSERT_NE(id_, 0);
        IDATA* session = SDK_FindSession(id_);
        ASSERT_NE(session, nullptr);
        s = session->scene;
        ASSERT_NE(s, nullptr);
        ASSERT_NE(SDK_Suppliers(), nullptr);
        ASSERT_GE(SDK_Suppliers()->FindSupplierFromId("VELTURA"), 0);
    }
    void TearDown() override {
        if (id_) A10003(id_);
        SDK_ResetSessionsForTests();
        // The demo's supplier list, which the session's context loaded, goes as a context
        // without a supplier file leaves it: empty.
        if (SUPLIST* suppliers = SDK_Suppliers(); suppliers && suppliers->GetSupplierNb() > 0) {
            suppliers->Destroy();
            suppliers->Create();
        }
        testsupport::LeaveDemoCopy(ini_);
        SYSTEM_SetDecSep(separator_);
        DICO_SetCurLang(language_);
    }

    int32_t Place(const char* catalog, const char* reference, int x, int y) {
        return SE1012(id_, catalog, reference, 0, -1, -1, -1, x, y, 0, -1, 0, 0, 0, 0);
    }
    std::string Info(int32_t id, int info) const {
        char out[256] = "";
        SO1002(id_, id, info, out, sizeof out);
        return out;
    }
    std::string Expand(const char* text) const {
        char out[1024] = "";
        SS0001(id_, text, out, sizeof out);
        return out;
    }
    // Every coefficient record of a supplier's catalogues (by model, family and reference)
    // given the value as its four pricing coefficients.
    static void SetCoefficients(const char* supplier, float value) {
        SUPLIST* list = SDK_Suppliers();
        const int n = list->FindSupplierFromId(supplier);
        ASSERT_GE(n, 0);
        const int first = list->GetCatalogGlobalIndex(n);
        const int count = list->catalogs.GetClusterNb(n, 0);
        ASSERT_GT(count, 0);
        for (int c = first; c < first + count; ++c)
            for (VLIST* v : {&list->models, &list->families, &list->references}) {
                int32_t records = 0;
                auto* r = static_cast<SUPCOEFF*>(v->UseCluster(c, &records));
                for (int i = 0; r && i < records; ++i)
                    for (int k = 0; k < 4; ++k)
                        r[i].coeffs[k] = value;
            }
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The demo kitchen: two base units, a sink and a hob, a tall unit, a wall unit, a worktop
    // and a plinth, each apart from the others.
    std::vector<int32_t> Kitchen() {
        const struct {
            const char* catalog;
            const char* reference;
        } articles[] = {{"DEMO", "MB1P060"}, {"DEMO", "MB2P120"}, {"DEMO", "EVIER"},
                        {"DEMO", "PLAQUE"},  {"DEMO", "COF060"},  {"DEMO", "MH1P060"},
                        {"DEMO", "PT120"},   {"DEMO", "PLI240"}};
        std::vector<int32_t> ids;
        int x = 0;
        for (const auto& a : articles) {
            const int32_t id = Place(a.catalog, a.reference, x, 0);
            EXPECT_GE(id, 0) << a.reference;
            ids.push_back(id);
            x += 3000;
        }
        return ids;
    }

    testsupport::DemoCopy copy_;
    std::string ini_;
    char separator_ = '.';
    int language_ = 0;
    int32_t id_ = 0;
    SCENE* s = nullptr;
};

// The supplier list names the demo's catalogues by their files, objects without extension:
// every comparison takes them as one catalogue, in any letter case.
TEST_F(CustomerEstimate, TheSupplierListFindsACatalogueHoweverItIsSpelt) {
    const SUPLIST* list = SDK_Suppliers();
    const int veltura = list->FindSupplierFromId("VELTURA");
    const int electra = list->FindSupplierFromId("ELECTRA");
    for (const char* name : {"DEMO", "DEMO.CAT", "demo.cat", "Demo"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(list->FindSupplierOfCatalog(name), veltura);
        EXPECT_EQ(list->IsCatalogInSupplier("VELTURA", name), 1);
        EXPECT_EQ(list->IsCatalogInSupplier("ELECTRA", name), 0);
        EXPECT_NE(list->GetObjectCoeffRecord(name, nullptr, -1, -1, nullptr), nullptr);
    }
    EXPECT_EQ(list->FindSupplierOfCatalog("demo2"), electra);
    // Another catalogue, even one whose name begins alike, is not the same one.
    EXPECT_EQ(list->FindSupplierOfCatalog("DEMO2.CAT.CAT"), -1);
    EXPECT_EQ(list->FindSupplierOfCatalog("DEM"), -1);
    EXPECT_EQ(list->FindSupplierOfCatalog(""), -1);
    EXPECT_FALSE(orvex::SameCatalogName("DEMO.CAT", "DEMO2.CAT"));
    EXPECT_FALSE(orvex::SameCatalogName(".CAT", ""));
    EXPECT_TRUE(orvex::SameCatalogName("Électro.cat", "éLECTRO"));
}

// The supplier's coefficients reach the prices of every kind of demo article (units, sink,
// hob, tall unit, worktop, plinth), and the object names its supplier, whether it was placed
// from "DEMO" or from "demo.cat".
TEST_F(CustomerEstimate, SupplierCoefficientsReachThePricesOfEveryDemoArticle) {
    const char* const references[] = {"MB1P060", "MB2P120", "EVIER",  "PLAQUE",
                                      "COF060",  "MH1P060", "PT120", "PLI240"};
    std::vector<double> before;
    for (const char* reference : references) {
        const int32_t plain = Place("DEMO", reference, 0, 0);
        ASSERT_GE(plain, 0) << reference;
        EXPECT_EQ(Info(plain, OBJINFO_SUPPLIERID), "VELTURA") << reference;
        EXPECT_EQ(Info(plain, OBJINFO_POINTVALUE), "1.00000") << reference;
        before.push_back(std::atof(Info(plain, OBJINFO_GROSSSELLINGPRICE).c_str()));
        EXPECT_GT(before.back(), 0) << reference;
        SE1000(id_);
    }

    SetCoefficients("VELTURA", 2.0f);
    for (size_t r = 0; r < std::size(references); ++r)
        for (const char* catalog : {"DEMO", "demo.cat", "DEMO.CAT"}) {
            SCOPED_TRACE(std::string(catalog) + " " + references[r]);
            const int32_t id = Place(catalog, references[r], 3000, 0);
            ASSERT_GE(id, 0);
            EXPECT_EQ(Info(id, OBJINFO_SUPPLIERID), "VELTURA");
            for (int info : {OBJINFO_POINTVALUE, OBJINFO_PURCHASECOEFF, OBJINFO_BOTTOMSALESCOEFF,
                             OBJINFO_DEFAULTSALESCOEFF})
                EXPECT_EQ(Info(id, info), "2.00000") << info;
            // The catalogue's points worth twice as much, sold at twice their worth. Both
            // prices are read to the cent: four times the first carries up to 2 cents of its
            // rounding, the second half a cent of its own.
            EXPECT_NEAR(std::atof(Info(id, OBJINFO_GROSSSELLINGPRICE).c_str()), 4 * before[r],
                        0.0251);
            SE1000(id_); // undone: the next one stands alone
        }
    // The other supplier's article keeps its own coefficients and names its supplier.
    const int32_t oven = Place("DEMO2", "NFOUR", 6000, 0);
    ASSERT_GE(oven, 0);
    EXPECT_EQ(Info(oven, OBJINFO_SUPPLIERID), "ELECTRA");
    EXPECT_EQ(Info(oven, OBJINFO_DEFAULTSALESCOEFF), "1.00000");
}

// The text of an object price keyword for one unit (-2: exactly two decimals).
std::string PriceText(SCENE* s, int keyword, int rank) {
    char out[64] = "";
    orvex::GetObjectPriceFromKeyWord(s, out, keyword, -2, rank, 1.0, sizeof out);
    return out;
}
std::string CentsText(int64_t cents) {
    char out[32];
    std::snprintf(out, sizeof out, "%s%lld.%02lld", cents < 0 ? "-" : "",
                  static_cast<long long>(std::llabs(cents) / 100),
                  static_cast<long long>(std::llabs(cents) % 100));
    return out;
}

// The straight run of the demo: every line's unit price with VAT is the price list's price
// for the article in its model, times the supplier's coefficients, to the cent; the list's
// own figures read as the list prints them (295.50 stays 295.50). The demo's prices are
// retail prices, its catalogues and its supplier records say so.
TEST_F(CustomerEstimate, EveryLineReadsItsPriceListsPriceWithVATToTheCent) {
    EXPECT_EQ(s->priceDecimals, 2) << "the euro's cents";
    const struct {
        const char *catalog, *reference, *listed;
    } articles[] = {{"DEMO", "MB1P060", "295.50"}, {"DEMO", "EVIER", "189.00"},
                    {"DEMO", "PLAQUE", "349.00"},  {"DEMO", "FOUR", "499.00"},
                    {"DEMO", "FRIGO", "699.00"},   {"DEMO2", "NFOUR", "599.00"},
                    {"DEMO2", "NLV", "549.00"},    {"DEMO", "MB2P120", nullptr},
                    {"DEMO", "COF060", nullptr},   {"DEMO", "MH1P060", nullptr},
                    {"DEMO", "MB1P030", nullptr},  {"DEMO", "MB1P045", nullptr},
                    {"DEMO", "MH2P080", nullptr},  {"DEMO", "PT120", nullptr},
                    {"DEMO", "PLI240", nullptr},   {"DEMO", "CORN240", nullptr}};
    int x = 0, checked = 0;
    for (const auto& a : articles) {
        SCOPED_TRACE(a.reference);
        const int32_t id = Place(a.catalog, a.reference, x += 3000, 0);
        if (id < 0 && !a.listed) continue; // a width the demo does not make
        ASSERT_GE(id, 0);
        const int rank = s->GetObjectRankFromId(id);
        const OBJECT* o = s->UseObject(rank);
        ASSERT_NE(o, nullptr);
        ASSERT_GT(+o->price, 0);
        EXPECT_NE(o->blockFlags & 0x0400, 0) << "the catalogue's prices include VAT";
        // The list's price (the article's in its model, in points) at the supplier's worth
        // and sales coefficient, with VAT as the list gives it.
        const int64_t expected = orvex::CentsOf(o->price * o->pointValue * o->defaultCoef);
        EXPECT_EQ(PriceText(s, 4324, rank), CentsText(expected));
        EXPECT_EQ(PriceText(s, 4322, rank), CentsText(expected));
        if (a.listed) {
            EXPECT_EQ(PriceText(s, 4324, rank), a.listed);
        }
        ++checked;
    }
    EXPECT_GE(checked, 12);

    // With the supplier's coefficients at 2: twice the list's price, to the cent.
    SetCoefficients("VELTURA", 2.0f);
    const int32_t unit = Place("DEMO", "MB1P060", 0, 3000);
    ASSERT_GE(unit, 0);
    const int rank = s->GetObjectRankFromId(unit);
    EXPECT_EQ(PriceText(s, 4324, rank), "1182.00") << "points worth 2, sold at 2";
}

// A new scene and a scene made from each room template take the euro's two decimals from the
// installation's tables; a scene that holds its own count keeps it.
TEST_F(CustomerEstimate, NewScenesAndRoomTemplatesPriceToTheCent) {
    std::vector<std::string> templates;
    for (int sides = 0; sides < 16; ++sides) {
        char name[16];
        std::snprintf(name, sizeof name, "%d%d%d%d.SCN", (sides >> 3) & 1, (sides >> 2) & 1,
                      (sides >> 1) & 1, sides & 1);
        templates.push_back(name);
    }
    for (const std::string& name : templates) {
        SCOPED_TRACE(name);
        ASSERT_EQ(SF1000(id_, copy_.Path(name).c_str()), 1);
        s = SDK_FindSession(id_)->scene;
        EXPECT_EQ(s->priceDecimals, 2);
        const int32_t id = Place("DEMO", "MB1P060", 500, 500);
        ASSERT_GE(id, 0);
        EXPECT_EQ(PriceText(s, 4324, s->GetObjectRankFromId(id)), "295.50");
        EXPECT_EQ(Expand("@Scene.NetTotalSellingPriceVATIncl(-2)"), "295.50");
    }
    // A template that says otherwise: three decimals kept, saved and read back.
    ASSERT_EQ(SF1000(id_, copy_.Path("0000.SCN").c_str()), 1);
    s = SDK_FindSession(id_)->scene;
    s->priceDecimals = 3;
    const std::string own = copy_.Path("own.scn");
    ASSERT_EQ(SF1001(id_, own.c_str()), 1);
    ASSERT_EQ(SF1000(id_, own.c_str()), 1);
    EXPECT_EQ(SDK_FindSession(id_)->scene->priceDecimals, 3);
}

// The decimals of the installation's currency: the tables' first currency by its code, the
// Windows currency setting without tables.
TEST(CurrencyDecimals, TheTablesFirstCurrencyGivesThem) {
    const struct {
        const char* code;
        int decimals;
    } codes[] = {{"EUR", 2}, {"eur", 2}, {"USD", 2}, {"GBP", 2}, {"CLP", 0},
                 {"JPY", 0}, {"KWD", 3}, {"TND", 3}, {"XYZ", 2}, {"", -1}};
    for (const auto& c : codes)
        EXPECT_EQ(CURRENCY_DecimalsOfCode(c.code), c.decimals) << c.code;
    EXPECT_EQ(CURRENCY_DecimalsOfCode(nullptr), -1);
    TMEM tables;
    auto* first = static_cast<CURRENCY*>(tables.lists[kTmemCurrencies].UseItem(0));
    ASSERT_NE(first, nullptr);
    for (const auto& c : codes) {
        if (!c.code[0]) continue;
        std::memset(first->code, 0, sizeof first->code);
        std::memcpy(first->code, c.code, std::strlen(c.code));
        EXPECT_EQ(TMEM_GetCurrencyDecimals(&tables), c.decimals) << c.code;
    }
    EXPECT_EQ(TMEM_GetCurrencyDecimals(nullptr), GetProfileIntA("intl", "iCurrDigits", 2));
}

// A heading discount and a scene discount set through the flat exports are held by the heading
// and by the scene, as set: every line keeps its own price, and the totals take each discount
// off once: the headings' nets, the scene's net, the XML export and the payment schedule agree
// to the cent.
TEST_F(CustomerEstimate, ADiscountComesOffTheTotalsOnceAndNoLineCarriesIt) {
    const std::vector<int32_t> ids = Kitchen();
    const int64_t gross = orvex::CentsOf(std::atof(Expand("@Scene.NetTotalSellingPriceVATIncl(2)").c_str()));
    ASSERT_GT(gross, 0);
    const int64_t units =
        orvex::CentsOf(std::atof(Expand("@Heading.NetTotalSellingPriceVATIncl(1,1,2)").c_str()));
    ASSERT_GT(units, 0);
    std::vector<std::string> before;
    for (int32_t id : ids) before.push_back(PriceText(s, 4324, s->GetObjectRankFromId(id)));

    ASSERT_EQ(SH0004(id_, 0, 0, "10"), 1); // 10 % off the units
    ASSERT_EQ(SH0004(id_, -1, 1, "50"), 1); // and 50 off the whole, without VAT
    char text[32] = "";
    ASSERT_EQ(SH0003(id_, 0, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "10.00") << "the heading holds its discount as set";
    ASSERT_EQ(SH0003(id_, -1, 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "50.00");

    // Every line keeps its own price: the discounts are no part of it.
    int64_t lines = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int rank = s->GetObjectRankFromId(ids[i]);
        const OBJECT* o = s->UseObject(rank);
        SCOPED_TRACE(o->reference);
        EXPECT_EQ(PriceText(s, 4324, rank), before[i]);
        EXPECT_EQ(+o->adjustFlags[2], 0) << "no copy of a discount in the line";
        char total[64] = "";
        orvex::GetObjectPriceFromKeyWord(s, total, 4326, -2, rank, o->quantity / 100.0,
                                         sizeof total);
        lines += orvex::CentsOf(std::atof(total));
    }
    EXPECT_EQ(lines, gross);
    EXPECT_EQ(orvex::CentsOf(std::atof(Expand("@Scene.TotalSellingPriceVATIncl(2)").c_str())), gross);
    // 10 % off the units' heading, then 50 and its VAT off the whole, each once.
    const int64_t unitsOff = units - orvex::CentsOf(units * 0.9 / 100.0);
    const int64_t fifty = orvex::CentsOf(50 * orvex::GetHeadingVATCoeff(s, -1));
    const int64_t net = orvex::CentsOf(std::atof(Expand("@Scene.NetTotalSellingPriceVATIncl(2)").c_str()));
    EXPECT_EQ(net, gross - unitsOff - fifty);
    EXPECT_EQ(orvex::GetGrandTotalInCents(s), net);
    // The headings' nets carry their own discounts; the scene's comes off their sum.
    EXPECT_EQ(orvex::CentsOf(std::atof(Expand("@Heading.NetTotalSellingPriceVATIncl(1,5,2)").c_str())),
              gross - unitsOff);
    // Each heading's corrected net carries its share of the scene's: they add up to its net.
    EXPECT_NEAR(double(orvex::CentsOf(std::atof(
                    Expand("@Heading.CorrectedNetTotalSellingPriceVATIncl(1,5,2)").c_str()))),
                double(net), 1.0);

    // The payment schedule spreads that total, its lines adding up to it.
    orvex::UpdateBillbookTotal(s);
    const auto* book = reinterpret_cast<const BILLBOOK*>(s->billbook);
    EXPECT_EQ(book->GetTotalAmount(), net);

    // The XML export: the scene's percentage and amount as set, its net, and each item's net
    // unit price with VAT, its share of both discounts taken off, times its quantity adding up
    // to the scene's net, what an order system that sums the items must find.
    const std::string file = copy_.Path("discounted.xml");
    ASSERT_EQ(SCN_FileExportXml(id_, 0, file.c_str()), 1);
    const std::string xml = Read(file);
    const std::string netTag = "<SellPrice Type=\"Net\" WithTax=\"1\">";
    const size_t sceneNet = xml.find(netTag);
    ASSERT_NE(sceneNet, std::string::npos);
    EXPECT_EQ(orvex::CentsOf(std::atof(xml.c_str() + sceneNet + netTag.size())), net);
    const std::string valueTag = "<Discount Type=\"Value\" WithTax=\"0\">";
    ASSERT_NE(xml.find(valueTag), std::string::npos);
    EXPECT_EQ(xml.substr(xml.find(valueTag) + valueTag.size(), 5), "50.00");
    int64_t items = 0;
    int count = 0;
    for (size_t at = xml.find("<Item "); at != std::string::npos; at = xml.find("<Item ", at + 1)) {
        const size_t end = xml.find("</Item>", at);
        const size_t q = xml.find("<Quantity>", at);
        const size_t p = xml.find(netTag, at);
        ASSERT_LT(q, end);
        ASSERT_LT(p, end);
        const double quantity = std::atof(xml.c_str() + q + 10);
        items += orvex::CentsOf(std::atof(xml.c_str() + p + netTag.size()) * quantity);
        ++count;
    }
    EXPECT_EQ(count, int(ids.size()));
    EXPECT_EQ(items, net);
}

// The demo kitchen's XML export: every article under its heading, each line with its supplier,
// and the scene's net with VAT the customer's total to the cent.
TEST_F(CustomerEstimate, TheXmlExportListsTheKitchenUnderItsHeadingsWithTheirSuppliers) {
    const std::vector<int32_t> ids = Kitchen();
    const std::string file = copy_.Path("kitchen.xml");
    ASSERT_EQ(SCN_FileExportXml(id_, 0, file.c_str()), 1);
    const std::string xml = Read(file);
    for (const char* heading :
         {"Name=\"Meubles\"", "lectrom\xe9nager\"", "Name=\"Plans de travail\"", "Name=\"Articles lin"})
        EXPECT_NE(xml.find(heading), std::string::npos) << heading;
    size_t items = 0;
    for (size_t at = xml.find("<SupplierId>VELTURA</SupplierId>"); at != std::string::npos;
         at = xml.find("<SupplierId>VELTURA</SupplierId>", at + 1))
        ++items;
    EXPECT_GE(items, ids.size());
    // The scene's own price block comes before its headings.
    EXPECT_GT(orvex::GetGrandTotalInCents(s), 0);
    const std::string netTag = "<SellPrice Type=\"Net\" WithTax=\"1\">";
    const size_t at = xml.find(netTag);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at, xml.find("<Headings"));
    EXPECT_EQ(orvex::CentsOf(std::atof(xml.c_str() + at + netTag.size())),
              orvex::GetGrandTotalInCents(s));
}

// The heading keywords expand on the demo's headings, and the headings' totals add up to the
// scene's.
TEST_F(CustomerEstimate, HeadingKeywordsExpandOnTheDemoHeadings) {
    Kitchen();
    EXPECT_EQ(Expand("@Heading.Name(1)"), "Meubles");
    EXPECT_EQ(Expand("@Heading.Name(3)"), "Plans de travail");
    const std::string all = Expand("@Heading.NetTotalSellingPriceVATIncl(1,5,2)");
    EXPECT_EQ(all, Expand("@Scene.NetTotalSellingPriceVATIncl(2)"));
    EXPECT_GT(std::atof(all.c_str()), 0);
    // Written as keywords write amounts, trailing zeros of the cents left out.
    EXPECT_EQ(orvex::CentsOf(std::atof(all.c_str())), orvex::GetGrandTotalInCents(s)) << all;
}

// An order for a supplier that asks for the worktops' DXF files writes one per worktop of its
// catalogues, the catalogue named with or without extension.
TEST_F(CustomerEstimate, AnOrderWritesTheWorktopDxfFilesItsSupplierAsksFor) {
    SUPLIST* list = SDK_Suppliers();
    list->UseSupplier(list->FindSupplierFromId("VELTURA"))->flags |= 0x02;
    const int32_t top = Place("DEMO", "PT120", 0, 0);
    const int32_t other = Place("demo.cat", "PT120", 0, 3000);
    ASSERT_GE(top, 0);
    ASSERT_GE(other, 0);
    const fs::path folder = fs::path(copy_.Folder()) / "orders";
    fs::create_directories(folder);
    const std::string order = (folder / "order.txt").string();
    SCN_FileExportOrderFile(id_, "veltura", 2026, 12, order.c_str());
    int dxf = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".dxf") {
            ++dxf;
            EXPECT_NE(Read(e.path().string()).find("ENTITIES"), std::string::npos);
        }
    EXPECT_EQ(dxf, 2);
}

// A write the object refuses records no undo step: the user's last step stays as it was.
TEST_F(CustomerEstimate, AFailedInformationWriteLeavesUndoAndRedoAsTheyWere) {
    const int32_t unit = Place("DEMO", "MB1P060", 0, 0);
    ASSERT_GE(unit, 0);
    const int32_t second = Place("DEMO", "MB1P060", 3000, 0);
    ASSERT_GE(second, 0);
    ASSERT_EQ(SE1000(id_), 1); // the second placing undone: its redo is the user's step
    const std::pair<int, int> before{SE1001(id_), SE1002(id_)};
    ASSERT_EQ(before.second, 1);
    const std::string width = Info(unit, OBJINFO_DIMX);
    EXPECT_EQ(SO1003(id_, unit, OBJINFO_DIMX, "abc"), 0);
    EXPECT_EQ(SO1003(id_, unit, OBJINFO_PRICE, "cher"), 0);
    EXPECT_EQ(SO1003(id_, unit, OBJINFO_POSX, ""), 0);
    EXPECT_EQ(SO1003(id_, unit, OBJINFO_QUANTITY, "x"), 0);
    EXPECT_EQ(SO1003(id_, unit, OBJINFO_TEXTURE, "not a colour"), 0);
    EXPECT_EQ(SO1001(id_, unit, "@Object.Width()", "abc"), 1); // a known keyword, no value
    EXPECT_EQ((std::pair<int, int>{SE1001(id_), SE1002(id_)}), before);
    EXPECT_EQ(Info(unit, OBJINFO_DIMX), width);
    // The redo still brings the second unit back.
    EXPECT_EQ(SE1000(id_), 1);
    EXPECT_GE(s->GetObjectRankFromId(second), 0);
    // A write that is taken records its step as before.
    EXPECT_EQ(SO1003(id_, unit, OBJINFO_DIMX, "450"), 1);
    EXPECT_EQ(SE1001(id_), 1);
    EXPECT_EQ(SE1000(id_), 1);
    EXPECT_EQ(Info(unit, OBJINFO_DIMX), width);
}

// A session started on a host's block (a plug-in called by the host) translates with the host
// session's dictionary, in the host's language, while the block lives.
TEST_F(CustomerEstimate, ASessionOnTheHostsBlockTranslatesWithTheHostsDictionary) {
    ASSERT_EQ(A10007(id_, "ENG"), 1);
    char out[256] = "";
    ASSERT_EQ(A10010(id_, "Meubles", out, sizeof out), 1);
    const std::string english = out;
    ASSERT_NE(english, "Meubles");
    int32_t borrowed = 0;
    {
        CALLPARAMS block;
        CALLBLOCKSCOPE scope(&block, {s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0});
        borrowed = A10011(scope.Handle());
        ASSERT_NE(borrowed, 0);
        std::memset(out, 0, sizeof out);
        EXPECT_EQ(A10010(borrowed, "Meubles", out, sizeof out), 1);
        EXPECT_EQ(out, english);
        char language[8] = "";
        EXPECT_EQ(A10008(borrowed, language), 1);
        EXPECT_STREQ(language, "ENG");
        // A text the dictionary lacks comes back as it is.
        EXPECT_EQ(A10010(borrowed, "Pas dans le dictionnaire", out, sizeof out), 0);
        EXPECT_STREQ(out, "Pas dans le dictionnaire");
    }
    EXPECT_EQ(A10003(borrowed), 1);
    // The host's dictionary is the host's still.
    EXPECT_EQ(A10010(id_, "Meubles", out, sizeof out), 1);
    EXPECT_EQ(out, english);
}

// The discount stays as the designer set it, held once by the scene (or its heading) as the
// scene file holds it: read back as set by the heading information and the scene's keyword,
// replaced by the next one set (10 % then 5 % is 5 % off), kept by an empty scene and an empty
// heading, and taken off once by every figure of the estimate: the lines keep their prices,
// the totals, the headings' nets and corrected nets, the margin lines, the scene's line and
// the payment schedule count it once, before and after a save and a load, and a piece laid
// after it comes with it. Over two kitchens (the demo's straight run; the second maker's
// appliances with units, far from the plan's origin).
class DiscountAsSet : public CustomerEstimate {
  protected:
    // What the estimate shows, in cents: each line's total with VAT, the scene's selling and
    // net totals with VAT (and its net without), the headings' nets and corrected nets added
    // up, their margin lines' nets added up, the payment schedule's total; the scene's
    // percentage as SH0003 and the keyword read it; the scene line's selling total,
    // percentage and net.
    struct Figures {
        std::vector<int64_t> lines;
        int64_t gross = 0, net = 0, netExcl = 0, headingsNet = 0, corrected = 0, margins = 0,
                grand = 0;
        std::string percent, keyword;
        int64_t lineSelling = 0, lineNet = 0;
        std::string linePercent;
    };
    static int64_t Cents(const std::string& text) { return orvex::CentsOf(std::atof(text.c_str())); }
    int64_t Net() { return Cents(Expand("@Scene.NetTotalSellingPriceVATIncl(2)")); }
    int Headings() const { return s->UseMember(kMemberHeadings)->count; }
    std::string Discount(int heading) {
        char text[32] = "";
        EXPECT_EQ(SH0003(id_, heading, 0, text, sizeof text), 1);
        return text;
    }
    Figures Read(const std::vector<int32_t>& ids) {
        Figures f;
        for (int32_t id : ids) {
            const int rank = s->GetObjectRankFromId(id);
            const OBJECT* o = s->UseObject(rank);
            char total[64] = "";
            orvex::GetObjectPriceFromKeyWord(s, total, 4326, -2, rank, o->quantity / 100.0,
                                             sizeof total);
            f.lines.push_back(Cents(total));
        }
        f.gross = Cents(Expand("@Scene.TotalSellingPriceVATIncl(2)"));
        f.net = Net();
        f.netExcl = Cents(Expand("@Scene.NetTotalSellingPriceVATExcl(2)"));
        const std::string range = "(1," + std::to_string(Headings()) + ",2)";
        f.headingsNet = Cents(Expand(("@Heading.NetTotalSellingPriceVATIncl" + range).c_str()));
        f.corrected =
            Cents(Expand(("@Heading.CorrectedNetTotalSellingPriceVATIncl" + range).c_str()));
        for (int h = 0; h < Headings(); ++h) {
            ESTIMLINE margin{};
            orvex::GetHeadingEstimLine(s, h, &margin, kEstimLineMargin);
            f.margins += Cents(margin.cells[3]);
        }
        f.grand = orvex::GetGrandTotalInCents(s);
        f.percent = Discount(-1);
        f.keyword = Expand("@Scene.DiscountPercentage(-2)");
        ESTIMLINE line{};
        orvex::GetHeadingEstimLine(s, -1, &line, kEstimLineSales);
        f.lineSelling = Cents(line.cells[0]);
        f.linePercent = line.cells[1];
        f.lineNet = Cents(line.cells[3]);
        return f;
    }
    // The figures of lines `full` (each at its own price) under a scene discount of p %: the
    // percentage off the lines' sum once, everywhere.
    void ExpectOnce(const Figures& f, const std::vector<int64_t>& full, double p) {
        int64_t sum = 0;
        for (int64_t x : full) sum += x;
        const int64_t net = sum - orvex::CentsOf(sum / 100.0 * p / 100.0);
        char percent[16];
        std::snprintf(percent, sizeof percent, "%.2f", p);
        EXPECT_EQ(f.lines, full) << "every line keeps its own price";
        EXPECT_EQ(f.gross, sum);
        EXPECT_EQ(f.net, net) << "the percentage once, off the lines' sum";
        EXPECT_EQ(f.headingsNet, sum) << "no heading carries the scene's discount";
        EXPECT_NEAR(double(f.corrected), double(net), 1.0) << "the headings' shares of it, once";
        // Margin lines are shown without VAT unless the scene asks for them with it.
        const bool marginWithVAT = (s->options1 & 0x00100000u) != 0;
        EXPECT_NEAR(double(f.margins), double(marginWithVAT ? net : f.netExcl),
                    double(Headings()));
        EXPECT_EQ(f.grand, net);
        EXPECT_EQ(f.percent, percent);
        EXPECT_EQ(f.keyword, percent);
        EXPECT_EQ(f.lineSelling, sum) << "the scene line: before its own discount";
        EXPECT_EQ(f.linePercent, percent);
        EXPECT_EQ(f.lineNet, net) << "the scene line: after it, once";
    }
    std::vector<int64_t> Lines(const std::vector<int32_t>& ids) { return Read(ids).lines; }
    // The scene-wide percentage as a reader of the file finds it: the double at offset 5626
    // of the header.
    static double FilePercent(const std::string& path) {
        const std::string bytes = CustomerEstimate::Read(path);
        double p = -1;
        if (bytes.size() >= 5634) std::memcpy(&p, bytes.data() + 5626, sizeof p);
        return p;
    }
    // The other kitchen: the second maker's oven and dishwasher, units of other widths, a
    // wall unit and a worktop, far from the origin on the other side.
    std::vector<int32_t> Other() {
        const struct {
            const char *catalog, *reference;
        } articles[] = {{"DEMO2", "NFOUR"}, {"DEMO2", "NLV"},   {"DEMO", "MB1P045"},
                        {"DEMO", "MH2P080"}, {"DEMO", "PT120"}, {"DEMO", "FRIGO"}};
        std::vector<int32_t> ids;
        int y = -40000;
        for (const auto& a : articles) {
            const int32_t id = Place(a.catalog, a.reference, -60000, y);
            EXPECT_GE(id, 0) << a.reference;
            if (id >= 0) ids.push_back(id);
            y -= 3000;
        }
        return ids;
    }
    void Check(std::vector<int32_t> ids) {
        std::vector<int64_t> full = Lines(ids);
        ASSERT_GT(Net(), 0);
        EXPECT_EQ(Discount(-1), "0.00");
        ExpectOnce(Read(ids), full, 0);

        // The whole scene: 10 %, then 5 % in its place, set twice.
        for (const char* percent : {"10", "5", "5"}) {
            SCOPED_TRACE(testing::Message() << percent << " % off the whole");
            ASSERT_EQ(SH0004(id_, -1, 0, percent), 1);
            ExpectOnce(Read(ids), full, std::atof(percent));
        }

        // Kept through a save and a load: the percentage as set, once in the file's header,
        // and the lines at their own prices, so that a reader of the file finds the net the
        // engine gives.
        const std::string file = copy_.Path("discount.scn");
        ASSERT_EQ(SF1001(id_, file.c_str()), 1);
        EXPECT_DOUBLE_EQ(FilePercent(file), 5.0);
        ASSERT_EQ(SF1000(id_, file.c_str()), 1);
        s = SDK_FindSession(id_)->scene;
        {
            SCOPED_TRACE("read back");
            ExpectOnce(Read(ids), full, 5);
        }

        // A piece laid after the discount comes with it.
        const int32_t late = Place("DEMO", "MB1P060", 30000, 30000);
        ASSERT_GE(late, 0);
        ids.push_back(late);
        full.push_back(Lines({late})[0]);
        EXPECT_EQ(PriceText(s, 4324, s->GetObjectRankFromId(late)), "295.50");
        {
            SCOPED_TRACE("a piece laid afterwards");
            ExpectOnce(Read(ids), full, 5);
        }

        // 0 takes it away.
        ASSERT_EQ(SH0004(id_, -1, 0, "0"), 1);
        ExpectOnce(Read(ids), full, 0);

        // A heading's discount, set twice then taken away: the lines keep their prices, the
        // heading's net loses it once and the scene's net with it.
        const int64_t units = Cents(Expand("@Heading.NetTotalSellingPriceVATIncl(1,1,2)"));
        ASSERT_GT(units, 0);
        const int64_t gross = Net();
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(SH0004(id_, 0, 0, "12.5"), 1);
            EXPECT_EQ(Discount(0), "12.50");
            const Figures f = Read(ids);
            EXPECT_EQ(f.lines, full);
            const int64_t unitsNet = orvex::CentsOf(units / 100.0 * 0.875);
            EXPECT_EQ(Cents(Expand("@Heading.NetTotalSellingPriceVATIncl(1,1,2)")), unitsNet);
            EXPECT_EQ(f.net, gross - units + unitsNet);
            EXPECT_EQ(f.headingsNet, f.net);
            EXPECT_EQ(f.corrected, f.net) << "no scene discount to share";
            EXPECT_EQ(f.grand, f.net);
        }
        ASSERT_EQ(SH0004(id_, 0, 0, "0"), 1);
        EXPECT_EQ(Discount(0), "0.00");
        ExpectOnce(Read(ids), full, 0);
    }
};

TEST_F(DiscountAsSet, TheDemosStraightRun) {
    Check(Kitchen());
}

TEST_F(DiscountAsSet, TheSecondMakersAppliancesFarFromTheOrigin) {
    Check(Other());
}

// One unit of 295.50: 10 % makes the net 265.95, and 5 % set after it 280.72 (5 % of 295.50
// is 14.775, a discount of 14.78), not 5 % more off the 10 %; the line stays 295.50.
TEST_F(DiscountAsSet, OneUnitTenThenFivePercent) {
    const int32_t id = Place("DEMO", "MB1P060", 1000, 1000);
    ASSERT_GE(id, 0);
    const int rank = s->GetObjectRankFromId(id);
    ASSERT_EQ(PriceText(s, 4324, rank), "295.50");
    ASSERT_EQ(SH0004(id_, -1, 0, "10"), 1);
    EXPECT_EQ(PriceText(s, 4324, rank), "295.50");
    EXPECT_EQ(Expand("@Scene.NetTotalSellingPriceVATIncl(2)"), "265.95");
    ASSERT_EQ(SH0004(id_, -1, 0, "5"), 1);
    EXPECT_EQ(Expand("@Scene.NetTotalSellingPriceVATIncl(2)"), "280.72");
    EXPECT_EQ(Expand("@Heading.CorrectedNetTotalSellingPriceVATIncl(1,5,2)"), "280.72");
    ASSERT_EQ(SH0004(id_, -1, 0, "0"), 1);
    EXPECT_EQ(PriceText(s, 4324, rank), "295.50");
    EXPECT_EQ(Expand("@Scene.NetTotalSellingPriceVATIncl(-2)"), "295.50");
}

// A discount set before anything is placed, on the scene or on a heading that holds nothing
// yet, stays as set (through totals read meanwhile, a save and a load), and the pieces placed
// afterwards come with it.
TEST_F(DiscountAsSet, SetWhereNothingIsPlacedYet) {
    const struct {
        int heading;         // -1 the scene
        const char* before;  // placed before the discount, or null: nothing
        const char* after;   // placed after it, in that heading
    } cases[] = {{-1, nullptr, "MB1P060"}, {1, "MB1P060", "FOUR"}, {0, nullptr, "MB1P060"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading);
        ASSERT_EQ(SF1003(id_, "DEMO.CAT"), 1);
        s = SDK_FindSession(id_)->scene;
        if (c.before) {
            ASSERT_GE(Place("DEMO", c.before, 0, 0), 0);
        }
        const int64_t others = Net();
        ASSERT_EQ(SH0004(id_, c.heading, 0, "10"), 1);
        EXPECT_EQ(Discount(c.heading), "10.00");
        // Totals read while nothing carries it, the payment schedule's before a save too.
        EXPECT_EQ(Net(), others);
        EXPECT_EQ(Expand("@Heading.NetTotalSellingPriceVATIncl(1,5,2)"),
                  Expand("@Scene.NetTotalSellingPriceVATIncl(2)"));
        EXPECT_EQ(Discount(c.heading), "10.00");
        const std::string file = copy_.Path("empty-discount.scn");
        ASSERT_EQ(SF1001(id_, file.c_str()), 1);
        ASSERT_EQ(SF1000(id_, file.c_str()), 1);
        s = SDK_FindSession(id_)->scene;
        EXPECT_EQ(Discount(c.heading), "10.00") << "read back";
        // Placed afterwards: 10 % off it, once.
        const int32_t id = Place("DEMO", c.after, 3000, 3000);
        ASSERT_GE(id, 0);
        const int rank = s->GetObjectRankFromId(id);
        if (c.heading >= 0) {
            EXPECT_EQ(+s->UseObject(rank)->heading, c.heading);
        }
        const int64_t line = Cents(PriceText(s, 4324, rank));
        ASSERT_GT(line, 0);
        EXPECT_EQ(Net(), others + line - orvex::CentsOf(line / 100.0 * 0.1));
        EXPECT_EQ(orvex::GetGrandTotalInCents(s), Net());
        EXPECT_EQ(Discount(c.heading), "10.00");
    }
}

// Scenes saved by earlier builds of this engine hold the scene's (and a heading's) discount
// and, in the lines, copies of it spread as unit prices, told apart by two flags of the
// adjustment: read back, the copies go and the discount comes off once; a unit price the
// designer set himself (no such flag) stays.
TEST_F(DiscountAsSet, ScenesWithCopiesOfTheDiscountInTheirLinesReadItOnce) {
    const std::vector<int32_t> ids = Kitchen();
    const std::vector<int64_t> full = Lines(ids);
    ASSERT_EQ(SH0004(id_, -1, 0, "10"), 1);
    // The earlier build's bytes: each line's unit price 10 % down, flagged as the scene's copy
    // (the first unit's as a copy of its heading's too).
    for (size_t i = 1; i < ids.size(); ++i) {
        OBJECT* o = s->UseObject(s->GetObjectRankFromId(ids[i]));
        double s10 = 0;
        ASSERT_EQ(orvex::GetObjectPrice(s, o, -1, nullptr, nullptr, nullptr, nullptr, nullptr,
                                        nullptr, nullptr, &s10, 2, 0, 1),
                  1);
        o->adjust[2] = orvex::RoundMoney(s10 * 0.9, 2) / orvex::GetObjectHeadingVATCoeff(s, o);
        o->adjustFlags[2] = uint16_t(6 | 0x10 | (i == 1 ? 0x08 : 0));
    }
    // The first line: a unit price of the designer's own, 100 with VAT.
    OBJECT* own = s->UseObject(s->GetObjectRankFromId(ids[0]));
    own->adjust[2] = 100.0 / orvex::GetObjectHeadingVATCoeff(s, own);
    own->adjustFlags[2] = 6;
    const std::string file = copy_.Path("copies.scn");
    ASSERT_EQ(SF1001(id_, file.c_str()), 1);
    EXPECT_DOUBLE_EQ(FilePercent(file), 10.0);

    ASSERT_EQ(SF1000(id_, file.c_str()), 1);
    s = SDK_FindSession(id_)->scene;
    std::vector<int64_t> expected = full;
    expected[0] = 10000;
    ExpectOnce(Read(ids), expected, 10);
    for (size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(+s->UseObject(s->GetObjectRankFromId(ids[i]))->adjustFlags[2], 0) << i;
    EXPECT_EQ(+s->UseObject(s->GetObjectRankFromId(ids[0]))->adjustFlags[2], 6);
    // Saved again, the file holds the discount once: in its header alone.
    const std::string again = copy_.Path("copies-again.scn");
    ASSERT_EQ(SF1001(id_, again.c_str()), 1);
    EXPECT_DOUBLE_EQ(FilePercent(again), 10.0);
    ASSERT_EQ(SF1000(id_, again.c_str()), 1);
    s = SDK_FindSession(id_)->scene;
    ExpectOnce(Read(ids), expected, 10);
}

// The estimate pages of the session's kitchen as the page builder reads them, as bytes: for the
// whole scene and each heading, every merged line (its cells and its description), the heading's
// line of each kind, its totals with and without the discounts; then the grand total and the
// scene's net keywords.
std::vector<std::string> EstimatePages(SCENE* s, const std::function<std::string(const char*)>& expand) {
    std::vector<std::string> out;
    auto bytes = [](const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); };
    const int headings = s->UseMember(kMemberHeadings)->count;
    for (int h = -1; h < headings; ++h) {
        LSRANKNB list{};
        EXPECT_TRUE(orvex::GetHeadingObjectList(s, h, 1, &list)) << h;
        for (int i = 0; i < list.count; ++i) {
            const auto* e = static_cast<const RANKNB*>(list.UseItem(i));
            ESTIMLINE line{};
            orvex::GetObjectEstimLine(s, e->ObjectRank(), e->quantity, &line, 2, 1);
            LSCHAR text{};
            text.Create(kLsCharStep, 1);
            orvex::GetObjectEstimDescription(s, e->ObjectRank(), &text);
            out.push_back(bytes(&line, sizeof line) +
                          bytes(text.UseItems(), size_t(text.count) * size_t(text.itemSize)));
            text.Destroy();
        }
        if (list.itemSize) list.Destroy();
        for (int kind = 1; kind <= 4; ++kind) {
            ESTIMLINE line{};
            const int count = orvex::GetHeadingEstimLine(s, h, &line, kind);
            out.push_back(std::to_string(count) + bytes(&line, sizeof line));
        }
        for (int flags = 0; flags < 2; ++flags) {
            double t[kTotalSlots] = {};
            const int count = orvex::ComputeTotalsBySlot(s, h, t, 2, flags, true);
            out.push_back(std::to_string(count) + bytes(t, sizeof t));
        }
    }
    out.push_back(std::to_string(orvex::GetGrandTotalInCents(s)));
    for (const char* keyword :
         {"@Scene.NetTotalSellingPriceVATIncl(2)", "@Scene.NetTotalSellingPriceVATExcl(2)",
          "@Scene.TotalSellingPriceVATIncl(2)", "@Heading.CorrectedNetTotalSellingPriceVATIncl(1,5,2)"})
        out.push_back(expand(keyword));
    return out;
}

// Pricing each object as the totals' list takes it in gives the estimate pages, byte for byte,
// that listing first and pricing each line afterwards gives: the demo's straight run and the
// second maker's appliances far from the origin, without a discount, with percentages and
// amounts off the scene and off headings, with grouped headings, rounded with VAT or without.
TEST_F(DiscountAsSet, TotalsPricedWhileListedGiveThePagesOfTotalsPricedAfterwards) {
    auto expand = [this](const char* text) { return Expand(text); };
    const struct {
        const char* name;
        std::vector<std::pair<int, std::pair<int, const char*>>> discounts; // heading, (id, value)
        bool grouped, roundWithVAT;
    } cases[] = {
        {"no discount", {}, false, true},
        {"7.5 % off the scene", {{-1, {0, "7.5"}}}, false, true},
        {"12.5 % off the units, 5 % off the scene", {{0, {0, "12.5"}}, {-1, {0, "5"}}}, false, true},
        {"amounts off a heading and the scene", {{1, {1, "30"}}, {-1, {1, "20"}}}, false, true},
        {"grouped headings", {{0, {0, "10"}}, {2, {1, "15"}}}, true, true},
        {"rounded without VAT", {{0, {0, "12.5"}}, {-1, {1, "20"}}}, false, false},
    };
    for (int kitchen = 0; kitchen < 2; ++kitchen)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "kitchen " << kitchen << ", " << c.name);
            ASSERT_EQ(SF1003(id_, "DEMO.CAT"), 1);
            s = SDK_FindSession(id_)->scene;
            const std::vector<int32_t> ids = kitchen == 0 ? Kitchen() : Other();
            ASSERT_FALSE(ids.empty());
            for (const auto& d : c.discounts)
                ASSERT_EQ(SH0004(id_, d.first, d.second.first, d.second.second), 1);
            if (c.grouped) s->options1 |= kSceneGroupHeadings;
            if (!c.roundWithVAT) s->options1 &= ~kSceneRoundWithVAT;
            std::vector<std::string> pages[2];
            for (int reference = 0; reference < 2; ++reference) {
                const bool former = orvex::SetTotalsPricedWhileListed(reference == 0);
                pages[reference] = EstimatePages(s, expand);
                orvex::SetTotalsPricedWhileListed(former);
            }
            ASSERT_EQ(pages[0].size(), pages[1].size());
            for (size_t i = 0; i < pages[0].size(); ++i)
                EXPECT_TRUE(pages[0][i] == pages[1][i]) << "part " << i << " differs";
            // The kitchen is priced: the pages compare figures, not empty cells.
            EXPECT_GT(orvex::GetGrandTotalInCents(s), 0);
        }
}

} // namespace
