// A scene of the demo installation for the keyword tests: the demo catalogue's two base units,
// a wall unit and a worktop placed and priced in two headings of two VAT rates, the
// installation's parameter tables (a site S01, the ADMIN user and the seller MDURAND) bound
// to it, and a customer file. Everything is the test's own copy and is given back after it.
#pragma once

#include "tests/engine/api/keyword_scene_fixture.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include "engine/api/keyword_base.h"
#include "engine/api/keyword_engine.h"
#include "engine/api/keyword_table.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/tables/tmem.h"
#include "engine/base/dico.h"
#include "engine/base/number.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class KeywordScene : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(LoadWhole("DEMO"), nullptr);
        orvex::ResetSceneLookupCaches();
        formerLang_ = DICO_GetCurLang();
        formerSeparator_ = SYSTEM_UseDecSep()[0];
        SYSTEM_SetDecSep('.');
        tablesPath_ = platform::EnginePath(copy_.Path("veltura.cfg"));
        ASSERT_EQ(tables.Load(tablesPath_.c_str(), copy_.EngineIni().c_str()), 1);
        s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        ASSERT_EQ(s->New(copy_.EngineIni().c_str(), &tables), 1);
        SetTestPricing(s, 1.196);
        SetSeller("MDURAND");
        // The installation's own headings give way to the test's two.
        s->UseMember(kMemberHeadings)->Clear();

        kitchen = AddHeading("Cuisine", 1.196);
        appliances = AddHeading("Plans", 1.055);
        // Category, block: two base units, a wall unit, a worktop.
        Place(0, 0, kitchen, 250.0);
        Place(0, 1, kitchen, 400.0);
        Place(1, 0, kitchen, 150.0);
        Place(3, 0, appliances, 200.0);
        ASSERT_EQ(units.size(), 4u);

        std::snprintf(s->customer.name, sizeof s->customer.name, "Martin");
        std::snprintf(s->customer.firstName, sizeof s->customer.firstName, "Claire");
        std::snprintf(s->customerAddress.zip, sizeof s->customerAddress.zip, "75011");
        std::snprintf(s->customerAddress.city, sizeof s->customerAddress.city, "Paris");
        std::snprintf(s->phones[0], sizeof s->phones[0], "01 02 03 04 05");
    }
    void TearDown() override {
        FreeTestScene(s);
        s = nullptr;
        SCENE_SetCurrent(nullptr);
        DU1()->Destroy();
        DU1()->Init();
        DICO_SetCurLang(formerLang_);
        SYSTEM_SetDecSep(formerSeparator_);
        orvex::ResetSceneLookupCaches();
        DemoSpool::TearDown();
    }

    void SetSeller(const char* identifier) {
        std::memset(s->userCode, 0, sizeof s->userCode);
        std::memcpy(s->userCode, identifier, std::strlen(identifier));
    }
    // The tables' current user, its rights.
    void SetCurrentUser(const char* identifier, uint16_t rights) {
        ASSERT_EQ(tables.SetCurUserFromIdent(identifier), 1);
        auto* u = static_cast<TMEMUSER*>(tables.lists[kTmemUsers].UseItem(tables.curUser));
        u->rights = rights;
    }
    TMEMUSER* Seller() {
        return const_cast<TMEMUSER*>(tables.FindUser("MDURAND", nullptr, nullptr));
    }
    SITEINFO* Site() { return const_cast<SITEINFO*>(tables.FindSite("S01")); }

    int AddHeading(const char* name, double vat) { return kwtest::AddVatHeading(s, name, vat); }
    HEADING* Heading(int i) {
        return static_cast<HEADING*>(s->UseMember(kMemberHeadings)->UseItem(i));
    }

    // A block of the demo catalogue put in the scene (with its constituents) and priced at a
    // fixed gross price; its constituents carry no price of their own.
    void Place(int category, int block, int heading, double gross) {
        OBJECT o;
        ASSERT_EQ(o.InitFromCatalog("DEMO", category, block, 0, s->unitRank, 0), 1)
            << category << "," << block;
        o.pos = POINT3D{int32_t(700 * int(units.size())), 300, 0, 0};
        o.host = o.parent = -1;
        const int first = s->GetObjectNb();
        ASSERT_GE(orvex::PutCatalogObject(s, &o, -1, -1, 0), 1);
        for (int r = first; r < s->GetObjectNb(); ++r) {
            OBJECT* put = s->UseObject(r);
            const double price = r == first ? gross : 0.0;
            if (r == first) {
                put->state |= kObjCatalogued;
                put->blockFlags |= kObjBlockPriced;
            } else {
                put->blockFlags &= uint16_t(~kObjBlockPriced);
            }
            put->heading = int16_t(heading);
            kwtest::SetArticlePrice(*put, price);
        }
        units.push_back(first);
    }

    std::string Parse(const char* text) { return kwtest::ParseText(s, text); }
    std::string Info(int id, const char* args = "") {
        char out[512] = "x";
        orvex::GetInfo(s, out, sizeof out, id, args);
        return out;
    }
    std::string ById(int id, int index = 0) {
        char out[512] = "x";
        EXPECT_EQ(orvex::GetInfo(s, id, index, out, sizeof out), 1);
        return out;
    }
    // The Base reader through the engine: the value, or "<code n>" when it is not answered.
    std::string Base(int id, const char* args = "") {
        ScopedVList answer(1, 1, 64);
        const int code = orvex::GetBaseKeywordValue(s, id, args, &answer.v);
        if (code != 0) return "<code " + std::to_string(code) + ">";
        int n = 0;
        const char* text = KEYWORD_UseAnswer(&answer.v, &n);
        return text ? std::string(text, size_t(n)) : std::string();
    }
    std::string TablesFile() const { return testsupport::ReadHostFile(copy_.Path("veltura.cfg")); }

    TMEM tables;
    SCENE* s = nullptr;
    int kitchen = -1, appliances = -1;
    std::vector<int> units; // ranks of the four placed units
    std::string tablesPath_;
    int formerLang_ = 0;
    char formerSeparator_ = '.';
};
