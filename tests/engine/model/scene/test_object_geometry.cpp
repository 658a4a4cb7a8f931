// Object geometry against the demo catalogue: size limits, outline checks, order sizes,
// element and catalogue changes, end blocks and finish codes.
#include "engine/model/scene/object.h"
#include "tests/engine/model/scene/demo_spool.h"
#include "tests/support/demo_data.h"

#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point3d.h"
#include "engine/base/resources/string_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kBase = 0;       // "BAS": BAS1P (MB1P030 ... MB1P060 by 50), BAS2P
constexpr int kTops = 3;       // "PLAN": PLANT, kind 5 (PT120 ... PT300 by 600)
constexpr int kAppliances = 5; // "ELEC": EVIER, PLAQUE, FOUR, FRIGO

class ObjectGeometry : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        if (HasFatalFailure()) return;
        demo_ = LoadWhole("DEMO");
        ASSERT_NE(demo_, nullptr);
        demo2_ = LoadWhole("DEMO2");
        ASSERT_NE(demo2_, nullptr);
    }

    BLOCK* UseBlock(int category, int index) {
        return static_cast<BLOCK*>(
            demo_->UseList(kCatListBlocks)->UseItem(CATALOG_BlockRank(demo_, category, index)));
    }
    ELEMENT* UseElement(CATALOG* c, int category, int block, int index) {
        return static_cast<ELEMENT*>(
            c->UseVList(kCatListElements)
                ->items.UseItem(c->GetElementRank(category, block, index, 0)));
    }
    OBJECT Article(int category, int block, int element) {
        OBJECT o;
        EXPECT_EQ(o.InitFromCatalog("DEMO", category, block, element, 0, 0), 1);
        return o;
    }
    // Written by offset: the packed record's fields need not be aligned.
    void SetLimits(BLOCK* b, int axis, uint16_t min, uint16_t max, uint16_t step) {
        auto* bytes = reinterpret_cast<uint8_t*>(b);
        std::memcpy(bytes + 7 + 2 * axis, &min, 2);
        std::memcpy(bytes + 15 + 2 * axis, &max, 2);
        std::memcpy(bytes + 23 + 2 * axis, &step, 2);
    }

    CATALOG* demo_ = nullptr;
    CATALOG* demo2_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Size limits

TEST_F(ObjectGeometry, LimitsWithTheirUnsetMarks) {
    BLOCK* b = UseBlock(kBase, 0);
    SetLimits(b, 0, 0x8000, 0x7FFF, 0);
    SetLimits(b, 1, 100, 0, 5); // no maximum: the element's depth
    SetLimits(b, 2, 200, 900, 7);
    OBJECT o = Article(kBase, 0, 2); // MB1P040: 400 x 580 x 720
    POINT3D mn, mx, st;
    ASSERT_EQ(o.GetDimMinMaxStep(&mn, &mx, &st), 1);
    EXPECT_EQ(+mn.x, 1);
    EXPECT_EQ(+mx.x, 10000000);
    EXPECT_EQ(+mn.y, 100);
    EXPECT_EQ(+mx.y, 580);
    EXPECT_EQ(+st.y, 5);
    EXPECT_EQ(+mn.z, 200);
    EXPECT_EQ(+mx.z, 900);
    EXPECT_EQ(+st.z, 7);
    // Each output may be missing.
    EXPECT_EQ(o.GetDimMinMaxStep(nullptr, &mx, nullptr), 1);
    // Values above 0x7FFF are read unsigned.
    SetLimits(b, 0, 40000, 50000, 0);
    ASSERT_EQ(o.GetDimMinMaxStep(&mn, &mx, nullptr), 1);
    EXPECT_EQ(+mn.x, 40000);
    EXPECT_EQ(+mx.x, 50000);
}

TEST_F(ObjectGeometry, WidthsAllowedByTheLimits) {
    struct Case {
        const char* what;
        uint16_t flags, min, max, step;
        int32_t width;
        int allowed;
    } cases[] = {
        {"on a step", BLOCKF_WIDTH_VARIABLE, 300, 1200, 50, 450, 1},
        {"between steps", BLOCKF_WIDTH_VARIABLE, 300, 1200, 50, 460, 0},
        {"no step", BLOCKF_WIDTH_VARIABLE, 300, 1200, 0, 460, 1},
        {"the minimum", BLOCKF_WIDTH_VARIABLE, 300, 1200, 50, 300, 1},
        {"the maximum", BLOCKF_WIDTH_VARIABLE, 300, 1200, 50, 1200, 1},
        {"below", BLOCKF_WIDTH_VARIABLE, 300, 1200, 0, 299, 0},
        {"above", BLOCKF_WIDTH_VARIABLE, 300, 1200, 0, 1201, 0},
        {"unset limits", BLOCKF_WIDTH_VARIABLE, 0x8000, 0x7FFF, 0, 9999999, 1},
        {"no maximum: the element's", BLOCKF_WIDTH_VARIABLE, 300, 0, 0, 401, 0},
        {"fixed: the element's size", 0, 300, 1200, 50, 400, 1},
        {"fixed: another size", 0, 300, 1200, 50, 450, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        BLOCK* b = UseBlock(kBase, 0);
        SetLimits(b, 0, k.min, k.max, k.step);
        OBJECT o = Article(kBase, 0, 2); // MB1P040: 400 wide
        o.blockFlags = uint16_t((o.blockFlags & ~0x001C) | k.flags);
        const int32_t before = o.size.x;
        EXPECT_EQ(o.IsWidthAllowed(k.width), k.allowed);
        EXPECT_EQ(+o.size.x, before); // the width is put back
        o.size.x = k.width;
        EXPECT_EQ(o.IsOutOfLimits(), k.allowed ? 0 : 1);
    }
}

TEST_F(ObjectGeometry, FixedAxisOfAnElementWithoutSizeTakesAnySize) {
    UseElement(demo_, kBase, 0, 2)->depth = 0;
    OBJECT o = Article(kBase, 0, 2);
    o.blockFlags = uint16_t(o.blockFlags & ~0x001C);
    o.size.y = 1234;
    EXPECT_EQ(o.IsOutOfLimits(), 0);
    o.size.z = 1234; // the height is still fixed to 720
    EXPECT_EQ(o.IsOutOfLimits(), 1);
}

// An element without a depth on a fixed axis leaves the object's depth as it is: taking the
// element again, and on the order.
TEST_F(ObjectGeometry, ElementWithoutSizeKeepsTheObjectsSize) {
    OBJECT o = Article(kBase, 0, 2);
    UseElement(demo_, kBase, 0, 4)->depth = 0; // MB1P050
    o.blockFlags = uint16_t(o.blockFlags & ~0x001C);
    o.size.y = 555;
    ASSERT_EQ(o.SetElementRank(demo_->GetElementRank(kBase, 0, 4, 0), 0), 1);
    EXPECT_EQ(+o.size.x, 500);
    EXPECT_EQ(+o.size.y, 555);
    EXPECT_EQ(+o.size.z, 720);
    POINT3D d;
    o.GetDimForOrder(&d, 0, 0, 0);
    EXPECT_EQ(+d.x, 500);
    EXPECT_EQ(+d.y, 555);
    EXPECT_EQ(o.IsOutOfLimits(), 0);
}

TEST_F(ObjectGeometry, UnreadableElementIsNotOutOfLimits) {
    OBJECT o = Article(kBase, 0, 2);
    o.size.z = 1;
    ASSERT_EQ(o.IsOutOfLimits(), 1);
    o.element = 999999;
    EXPECT_EQ(o.IsOutOfLimits(), 0);
    o.block = 999999;
    EXPECT_EQ(o.GetDimMinMaxStep(nullptr, nullptr, nullptr), 0);
}

// ---------------------------------------------------------------------------------------
// Outline check

// A worktop whose width may go from 1000 to 1500 and depth from 500 to 700.
class ObjectOutline : public ObjectGeometry {
  protected:
    OBJECT Worktop() {
        BLOCK* b = UseBlock(kTops, 0);
        SetLimits(b, 0, 1000, 1500, 0);
        SetLimits(b, 1, 500, 700, 0);
        b->flags2 = uint16_t(b->flags2 | 0x0010); // the first side is the width
        OBJECT o = Article(kTops, 0, 0);
        std::strcpy(o.name, "Plan de travail");
        return o;
    }
};

// The outline's box is measured along its closing side (from its last point to its first),
// as the geometry kernel does.
TEST_F(ObjectOutline, FittingOutlineKeepsItsStart) {
    OBJECT o = Worktop();
    POINT3D path[5] = {
        {0, 0, 0, 0}, {0, 600, 0, 0}, {1200, 600, 0, 0}, {1200, 0, 0, 0}, {0, 0, 0, 0}};
    POINT3D before[5];
    std::memcpy(before, path, sizeof path);
    int32_t size[2] = {0, 0};
    int message = 0;
    char text[256] = "x";
    EXPECT_EQ(o.IsPathOk(path, 5, size, &message, text), 1);
    EXPECT_EQ(message, -1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(size[0], 1200);
    EXPECT_EQ(size[1], 600);
    EXPECT_EQ(std::memcmp(path, before, sizeof path), 0);
}

TEST_F(ObjectOutline, AnotherStartIsFoundAndGivenToTheCaller) {
    OBJECT o = Worktop();
    // Measured from its short side: 600 along, 1200 across.
    POINT3D path[4] = {{0, 0, 0, 0}, {1200, 0, 0, 0}, {1200, 600, 0, 0}, {0, 600, 0, 0}};
    int32_t size[2] = {0, 0};
    int message = 0;
    char text[256];
    EXPECT_EQ(o.IsPathOk(path, 4, size, &message, text), 1);
    EXPECT_EQ(message, -1);
    EXPECT_EQ(size[0], 1200);
    EXPECT_EQ(size[1], 600);
    // The caller's outline now starts where it fits: measured again, it fits as it is.
    POINT2D box{0, 0};
    ASSERT_EQ(POINT3D::Polygon_GetBoxPlacement(path, 4, &box, nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(box.x, 1200);
    EXPECT_EQ(box.y, 600);
    EXPECT_EQ(o.IsPathOk(path, 4, size, &message, text), 1);
}

// Of the starts that fit, the one with the smallest box is given to the caller, open or closed.
TEST_F(ObjectOutline, SmallestFittingStartOfAnUnevenOutline) {
    OBJECT o = Worktop();
    SetLimits(UseBlock(kTops, 0), 1, 500, 950, 0);
    // Measured along A-B: 1200 x 900; along C-D: about 1382 x 873; along the two upright sides
    // 900 long: too narrow.
    const POINT3D a{0, 0, 0, 0}, b{1200, 0, 0, 0}, c{1200, 600, 0, 0}, d{0, 900, 0, 0};
    for (int closed = 0; closed < 2; ++closed) {
        SCOPED_TRACE(closed);
        POINT3D path[5] = {a, b, c, d, a};
        const int count = closed ? 5 : 4;
        int32_t size[2] = {0, 0};
        int message = 0;
        char text[256];
        ASSERT_EQ(o.IsPathOk(path, count, size, &message, text), 1);
        EXPECT_EQ(size[0], 1200);
        EXPECT_EQ(size[1], 900);
        // The caller's outline now runs B C D A: measured as it is, it gives that size.
        EXPECT_EQ(+path[0].x, 1200);
        EXPECT_EQ(+path[0].y, 0);
        EXPECT_EQ(+path[3].x, 0);
        EXPECT_EQ(+path[3].y, 0);
        if (closed) {
            EXPECT_EQ(+path[4].x, +path[0].x);
            EXPECT_EQ(+path[4].y, +path[0].y);
        }
        POINT2D box{0, 0};
        ASSERT_EQ(
            POINT3D::Polygon_GetBoxPlacement(path, 4, &box, nullptr, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(box.x, 1200);
        EXPECT_EQ(box.y, 900);
    }
}

TEST_F(ObjectOutline, ClosedOutlineThatFitsNoStart) {
    OBJECT o = Worktop();
    POINT3D path[5] = {
        {0, 0, 0, 0}, {0, 600, 0, 0}, {2000, 600, 0, 0}, {2000, 0, 0, 0}, {0, 0, 0, 0}};
    POINT3D before[5];
    std::memcpy(before, path, sizeof path);
    int32_t size[2] = {0, 0};
    int message = 0;
    char text[256];
    EXPECT_EQ(o.IsPathOk(path, 5, size, &message, text), 0);
    EXPECT_EQ(message, 831);
    EXPECT_STREQ(text, "Plan de travail");
    EXPECT_EQ(std::memcmp(path, before, sizeof path), 0);
    EXPECT_EQ(size[0], 2000);
    EXPECT_EQ(size[1], 600);
    // The caller shows the message with the text.
    const char* format = orvex::EngineString(message);
    ASSERT_NE(format, nullptr);
    char shown[512];
    std::snprintf(shown, sizeof shown, format, text);
    EXPECT_STREQ(shown,
                 "Les dimensions du gabarit sont incompatibles avec le plan :\nPlan de travail");
}

TEST_F(ObjectOutline, GrainFinishGivesItsOwnMessageWithoutTurning) {
    // The first worktop finish fixes the grain by the first side.
    OBJECT o = Worktop();
    const BLOCK* b = UseBlock(kTops, 0);
    const int first = demo_->GetFirstBlockChoice(b->finishTypes[0]);
    ASSERT_GE(first, 0);
    auto* choice = static_cast<BLOCKCHOICE*>(demo_->UseList(kCatListBlockChoices)->UseItem(first));
    choice->flags = uint16_t(choice->flags | 0x40);
    o.blockChoices[0] = int16_t(first);
    int kind = 0, index = -1;
    ASSERT_EQ(o.FindGrainChoice(&kind, &index), 1);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(index, 0);
    // Would fit if turned, but the grain may not turn.
    POINT3D path[4] = {{0, 0, 0, 0}, {1200, 0, 0, 0}, {1200, 600, 0, 0}, {0, 600, 0, 0}};
    POINT3D before[4];
    std::memcpy(before, path, sizeof path);
    int message = 0;
    char text[256];
    EXPECT_EQ(o.IsPathOk(path, 4, nullptr, &message, text), 0);
    EXPECT_EQ(message, 832);
    const std::string expected =
        std::string("Plan de travail.\r\n") + "Plan de travail : " + "Stratifié blanc";
    EXPECT_EQ(std::string(text), expected);
    const char* format = orvex::EngineString(message);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(std::string(format).rfind("Le sens du fil", 0), 0u);
    EXPECT_EQ(std::memcmp(path, before, sizeof path), 0);
    // Without a chosen grain finish the object has none.
    o.blockChoices[0] = -1;
    EXPECT_EQ(o.FindGrainChoice(&kind, &index), 0);
}

TEST_F(ObjectOutline, OutlineTooShortIsRefused) {
    OBJECT o = Worktop();
    POINT3D one[1] = {{0, 0, 0, 0}};
    int message = 0;
    char text[256];
    EXPECT_EQ(o.IsPathOk(one, 1, nullptr, &message, text), 0);
    EXPECT_EQ(message, 831);
    EXPECT_EQ(o.IsPathOk(nullptr, 0, nullptr, &message, nullptr), 0);
}

// ---------------------------------------------------------------------------------------
// Order sizes and component sizes

TEST_F(ObjectGeometry, OrderSizes) {
    struct Case {
        const char* what;
        uint16_t flags, flags2, flags4;
        int freeOnly, useValue;
        int32_t x, y, z;
    } cases[] = {
        {"element sizes", 0, 0, 0, 0, 0, 400, 580, 720},
        {"value", 0, 0, 0, 0, 1, 9, 9, 9},
        {"own width", 0, 0x0400, 0, 0, 0, 450, 580, 720},
        {"own width, free only, fixed", 0, 0x0400, 0, 1, 0, 400, 580, 720},
        {"own width, free only, variable", BLOCKF_WIDTH_VARIABLE, 0x0400, 0, 1, 0, 450, 580, 720},
        {"own sizes", 0, 0x1C00, 0, 0, 0, 450, 590, 730},
        {"width from the height", 0, 0x1C00 | 0x0100, 0, 0, 0, 730, 590, 730},
        {"forced value on Y", 0, 0x1C00, 0x0200, 0, 0, 450, 9, 730},
        {"forced values", 0, 0, 0x0700, 0, 0, 9, 9, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OBJECT o = Article(kBase, 0, 2);
        o.size = {450, 590, 730, 0};
        o.blockFlags = uint16_t((o.blockFlags & ~0x001C) | k.flags);
        o.blockFlags2 = k.flags2;
        o.blockFlags4 = k.flags4;
        POINT3D d;
        o.GetDimForOrder(&d, k.freeOnly, k.useValue, 9);
        EXPECT_EQ(+d.x, k.x);
        EXPECT_EQ(+d.y, k.y);
        EXPECT_EQ(+d.z, k.z);
    }
}

TEST_F(ObjectGeometry, ComponentSizesShown) {
    struct Case {
        int compType;
        int32_t y, z;
    } cases[] = {{1, 590, 730}, {2, 590, 720}, {3, 590, 720}, {4, 580, 720}, {5, 590, 730}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.compType);
        OBJECT o = Article(kBase, 0, 2);
        o.size = {450, 590, 730, 0};
        o.compType = uint8_t(k.compType);
        POINT3D d;
        o.GetConstituantDimForDisplay(&d);
        EXPECT_EQ(+d.x, 450);
        EXPECT_EQ(+d.y, k.y);
        EXPECT_EQ(+d.z, k.z);
    }
}

// ---------------------------------------------------------------------------------------
// Element and catalogue changes

TEST_F(ObjectGeometry, ElementByRankAndByReference) {
    OBJECT o = Article(kBase, 0, 2);
    o.size = {444, 555, 666, 0};
    const int rank = demo_->GetElementRank(kBase, 0, 4, 0); // MB1P050
    ASSERT_EQ(o.SetElementRank(rank, 1), 1);
    EXPECT_STREQ(o.reference, "MB1P050");
    EXPECT_EQ(+o.element, rank);
    EXPECT_EQ(+o.size.x, 444); // sizes kept
    ASSERT_EQ(o.SetElementRank(rank, 0), 1);
    EXPECT_EQ(+o.size.x, 500);
    ASSERT_EQ(o.SetElementByReference("MB2P100", 0, 0), 1);
    EXPECT_STREQ(o.reference, "MB2P100");
    EXPECT_EQ(+o.size.x, 1000);
    const OBJECT before = o;
    EXPECT_EQ(o.SetElementByReference("NOPE", 0, 0), 0);
    EXPECT_EQ(o.SetElementRank(999999, 0), 0);
    EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
}

TEST_F(ObjectGeometry, OtherHandElement) {
    // MB1P030 left-handed, MB1P035 made its right-handed twin.
    ELEMENT* left = UseElement(demo_, kBase, 0, 0);
    ELEMENT* right = UseElement(demo_, kBase, 0, 1);
    left->flags = uint16_t(left->flags | ELEMF_LEFT);
    right->flags = uint16_t(right->flags | ELEMF_RIGHT);
    right->width = left->width;
    OBJECT o = Article(kBase, 0, 0);
    ASSERT_STREQ(o.reference, "MB1P030");
    const int16_t variant = o.optionPriceVariant;
    ASSERT_EQ(o.SwitchToOtherHandElement(), 1);
    EXPECT_STREQ(o.reference, "MB1P035");
    EXPECT_EQ(o.eltFlags & (kObjEltLeft | kObjEltRight), kObjEltRight);
    EXPECT_EQ(+o.optionPriceVariant, variant + 1);
    ASSERT_EQ(o.SwitchToOtherHandElement(), 1);
    EXPECT_STREQ(o.reference, "MB1P030");
    EXPECT_EQ(+o.optionPriceVariant, variant);
    // An element without a twin stays.
    OBJECT single = Article(kBase, 0, 3);
    const OBJECT before = single;
    EXPECT_EQ(single.SwitchToOtherHandElement(), 0);
    EXPECT_EQ(std::memcmp(&single, &before, sizeof single), 0);
}

TEST_F(ObjectGeometry, MoveToAnotherCatalogue) {
    OBJECT o = Article(kAppliances, 2, 0); // FOUR
    ASSERT_STREQ(o.reference, "FOUR");
    o.model = 1;
    o.blockChoices[0] = 1;
    const OBJECT before = o;
    EXPECT_EQ(o.MoveToCatalog("DEMO2"), 0); // no such article there
    EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);
    EXPECT_EQ(o.MoveToCatalog("NOSUCH"), 0);
    EXPECT_EQ(o.MoveToCatalog(""), 0);

    // The other maker's oven takes the reference: found by it, sizes kept.
    std::strcpy(UseElement(demo2_, 0, 0, 0)->reference, "FOUR");
    o.size.x = 610;
    ASSERT_EQ(o.MoveToCatalog("C:\\Catalogues\\DEMO2.CAT"), 1);
    char name[17];
    o.GetCatalogName(name);
    EXPECT_STREQ(name, "DEMO2");
    EXPECT_STREQ(o.reference, "FOUR");
    EXPECT_EQ(+o.model, -1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(+o.modelChoices[i], -1);
        EXPECT_EQ(+o.blockChoices[i], -1);
    }
    EXPECT_EQ(+o.size.x, 610);
    EXPECT_EQ(+o.category, 0);
}

TEST_F(ObjectGeometry, SuccessorCatalogue) {
    OBJECT o = Article(kAppliances, 2, 0);
    EXPECT_EQ(o.SetupSuccessorCalatogForVisu(), 0); // none named
    std::strcpy(UseElement(demo2_, 0, 0, 0)->reference, "FOUR");
    std::memcpy(o.successor, "DEMO2", 5);
    EXPECT_EQ(o.SetupSuccessorCalatogForVisu(), 1);
    char name[17];
    o.GetCatalogName(name);
    EXPECT_STREQ(name, "DEMO2");
    EXPECT_STREQ(o.reference, "FOUR");
    EXPECT_EQ(+o.block, CATALOG_BlockRank(demo2_, 0, 0));
    EXPECT_EQ(o.successor[0], 0);
}

TEST_F(ObjectGeometry, EndBlocks) {
    OBJECT o = Article(kTops, 0, 0);
    int32_t range[4] = {-1, -1, -1, -1};
    // The worktop block is the only kind-5 block: its sub-kind is the end kind asked.
    const int endKind = UseBlock(kTops, 0)->subKind;
    EXPECT_EQ(o.GetEndComponentSizes(endKind, range), 1);
    EXPECT_GT(range[0], 0);
    const OBJECT before = o;
    const int missing = o.SwitchToEndBlock(endKind == 7 ? 8 : 7, 600, 600);
    EXPECT_GE(missing, 1);
    EXPECT_LE(missing, 3);
    EXPECT_EQ(std::memcmp(&o, &before, sizeof o), 0);

    // Found: the block and element of the sizes, the state and altitude kept.
    o.state |= kObjSelected;
    o.pos.z = 880;
    // The chosen worktop finish goes over by its code.
    const int16_t finishType = UseBlock(kTops, 0)->finishTypes[0];
    const int quartz = demo_->FindBlockChoiceByCode(finishType, "QUARTZ", -1);
    ASSERT_GE(quartz, 0);
    o.blockChoices[0] = int16_t(quartz);
    o.cutAngle[0] = 0.5;
    o.endCut[1] = 3;
    ASSERT_EQ(o.SwitchToEndBlock(endKind, 1800, 650), 0);
    EXPECT_STREQ(o.reference, "PT180");
    EXPECT_EQ(+o.size.x, 1800);
    EXPECT_EQ(+o.size.y, 650);
    EXPECT_TRUE(o.state & kObjSelected);
    EXPECT_EQ(+o.pos.z, 880);
    EXPECT_EQ(+o.cutAngle[0], 0.5);
    EXPECT_EQ(+o.endCut[1], 3);
    EXPECT_EQ(+o.blockChoices[0], quartz);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(+o.blockChoices[i], -1) << i;
}

TEST_F(ObjectGeometry, FinishCodes) {
    OBJECT o = Article(kTops, 0, 0);
    const BLOCK* b = UseBlock(kTops, 0);
    const int first = demo_->GetFirstBlockChoice(b->finishTypes[0]);
    ASSERT_GE(first, 0);
    o.blockChoices[0] = int16_t(first);
    EXPECT_EQ(o.IsWithFinishCode("STRAT"), 1);
    EXPECT_EQ(o.IsWithFinishCode("strat"), 1);
    EXPECT_EQ(o.IsWithFinishCode("QUARTZ"), 0);
    EXPECT_EQ(o.IsWithFinishCode(nullptr), 0);
    // A model finish counts too.
    OBJECT cabinet = Article(kBase, 0, 2);
    EXPECT_EQ(cabinet.IsWithFinishCode("CHENE"), 0);
    const int oak = demo_->FindModelChoiceByName("CHENE"); // by its code
    ASSERT_GE(oak, 0);
    cabinet.modelChoices[0] = int16_t(oak);
    EXPECT_EQ(cabinet.IsWithFinishCode("chene"), 1);
    EXPECT_EQ(cabinet.IsWithFinishCode("BLANC"), 0);

    // The catalogue does not use option codes: none is given.
    char code[64] = "x";
    EXPECT_EQ(o.GetOptionCode(code), 0);
    EXPECT_STREQ(code, "");
    // A catalogue that does: the part of the name before ":".
    reinterpret_cast<uint8_t*>(demo_)[1290] = 1;
    std::strcpy(o.name, "OPT12:Plan");
    EXPECT_EQ(o.GetOptionCode(code), 1);
    EXPECT_STREQ(code, "OPT12");
    // Without one, and outside an option category and a cut block: none.
    std::strcpy(o.name, "Plan");
    EXPECT_EQ(o.GetOptionCode(code), 0);
    EXPECT_STREQ(code, "");
    // In an option category: the block code.
    static_cast<CATEGORY*>(demo_->UseList(kCatListCategories)->UseItem(kTops))->SetCode("OPTI");
    EXPECT_EQ(o.GetOptionCode(code), 1);
    EXPECT_STREQ(code, "PLANT");
}

} // namespace
