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
#include "engine/model/scene/suplist.h"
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
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/support/demo_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        LSCATINFO_Use()->Clear();
        orvex::ResetSceneLookupCaches();
        orvex::SetEngineModuleFolder(nullptr);
        INIFILE_Set(ini_.c_str());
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
    EXPECT_GT(s->GetGrandTotalInCents(), 0);
    const std::string netTag = "<SellPrice Type=\"Net\" WithTax=\"1\">";
    const size_t at = xml.find(netTag);
    ASSERT_NE(at, std::string::npos);
    ASSERT_LT(at, xml.find("<Headings"));
    EXPECT_EQ(orvex::CentsOf(std::atof(xml.c_str() + at + netTag.size())),
              s->GetGrandTotalInCents());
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
    EXPECT_EQ(orvex::CentsOf(std::atof(all.c_str())), s->GetGrandTotalInCents()) << all;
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

} // namespace
