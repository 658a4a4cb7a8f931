// A scene for the keyword readers, made from the demo catalogue: two base units (the second
// with a finish option chosen), a wall unit and a worktop, in two headings with their own VAT
// rates; the demo installation's parameter tables (its site, its sellers ADMIN and MDURAND,
// two currencies) and supplier list bound to it. Everything is given back after each test.
#pragma once

#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "tests/engine/model/scene/demo_spool.h"

#include <gtest/gtest.h>

#include <string>

namespace kwtest {

// Ranks of the fixture's objects and headings.
constexpr int kBaseLeft = 0;   // MB1P060, left-handed, heading 0
constexpr int kBaseOption = 1; // MB1P040 with a finish option, heading 0
constexpr int kWallUnit = 2;   // MH1P060, heading 0
constexpr int kWorktop = 3;    // PT120, a worktop, heading 1
constexpr double kFurnitureVat = 1.196;
constexpr double kWorktopVat = 1.055;

// A reader's answer as text: the code, and cluster 0's text ("<none>" without cluster).
struct Reply {
    int code = -1;
    std::string text;
};

class KeywordScene : public DemoSpool {
  protected:
    void SetUp() override;
    void TearDown() override;

    Reply System(int id, const char* args = "");
    Reply Supplier(int id, const char* args, const char* defaultSupplier = "");
    Reply Scene(int id, const char* args = "");
    Reply Heading(int id, const char* args, int defaultHeading = -1);
    Reply Object(int rank, int32_t quantity, int id, const char* args = "");
    // A text expanded by the engine (without its final NUL).
    std::string Parse(const char* text);

    // A heading record added to the scene; its index.
    int AddHeading(const char* name, double vat);
    // An article of the demo catalogue by reference, priced at `gross` a unit (cost and
    // purchase at half of it), in a heading; its rank.
    int AddArticle(const char* reference, double gross, int heading, uint16_t handing = 0);

    SCENE* s = nullptr;
    // The scene keeps the address of its configuration path: it lives as long as the test.
    std::string configIni_;
    TMEM tables;
    SUPLIST suppliers;
    char formerSeparator_ = '.';
};

// What a reader put into an answer list.
std::string ClusterText(const VLIST& answer);

// Helpers both keyword fixtures build their scenes with.
// A heading record of one VAT coefficient for its three rates added to the scene; its index.
int AddVatHeading(SCENE* s, const char* name, double vat);
// An article's prices: `gross` a unit for a quantity of one, cost and purchase at half of it,
// every coefficient 1.
void SetArticlePrice(OBJECT& o, double gross);
// A text expanded by the scene's engine (without its final NUL, which is checked).
std::string ParseText(SCENE* s, const char* text);

} // namespace kwtest
