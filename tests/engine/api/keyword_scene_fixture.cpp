/*
 * Builds a priced scene from the demo catalogue and runs the keyword readers on it, handing back
 * their code and text for comparison. SetUp loads the catalogue, the parameter tables and the
 * supplier list before it binds them to a new scene, then adds two headings and four articles
 * whose order fixes their ranks. The reader wrappers each use a fresh answer buffer and copy its
 * text out before destroying it. TearDown frees the scene before the supplier list it was bound
 * to, and puts the changed global settings back.
 */
#include "tests/engine/api/keyword_scene_fixture.h"

#include "engine/api/keyword_engine.h"
#include "engine/api/keyword_reader_heading.h"
#include "engine/api/keyword_reader_object.h"
#include "engine/api/keyword_reader_scene.h"
#include "engine/api/keyword_reader_supplier.h"
#include "engine/api/keyword_reader_system.h"
#include "engine/base/date.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/engine/model/scene/scene_test_util.h"

#include <cstdio>
#include <cstring>

namespace kwtest {

std::string ClusterText(const VLIST& answer) {
    if (answer.clusters.count <= 0) return "<none>";
    int32_t n = 0;
    const char* p = static_cast<const char*>(answer.UseCluster(0, &n));
    if (!p || n <= 0) return "";
    EXPECT_EQ(p[n - 1], '\0') << "a value ends with its NUL";
    return std::string(p, strnlen(p, size_t(n)));
}

int AddVatHeading(SCENE* s, const char* name, double vat) {
    HEADING h;
    std::memset(&h, 0, sizeof h);
    std::snprintf(h.name, sizeof h.name, "%s", name);
    h.topics[0] = -1;
    h.generic = -1;
    h.type = 1;
    const double v[3] = {vat, vat, vat};
    // Copies 24 bytes, one double for each of the three rates, to the field's offset in the
    // record.
    std::memcpy(reinterpret_cast<char*>(&h) + offsetof(HEADING, vat), v, sizeof v);
    EXPECT_TRUE(s->UseMember(kMemberHeadings)->AddItem(&h));
    // The record was appended at the end, so its index is the new count less one: 0 for the first
    // heading after a Clear.
    return s->UseMember(kMemberHeadings)->count - 1;
}

// Quantities are in hundredths, 100 being one unit. A gross of 300 sets all three sale prices to
// 300, and both purchase and both cost prices to 150.
void SetArticlePrice(OBJECT& o, double gross) {
    o.quantity = 100;
    o.pointValue = o.purchaseCoef = o.bottomCoef = o.defaultCoef = 1.0;
    o.price = o.grossPrice = o.refPrice = gross;
    o.purchasePrice[0] = o.purchasePrice[1] = gross / 2;
    o.costPrice[0] = o.costPrice[1] = gross / 2;
}

std::string ParseText(SCENE* s, const char* text) {
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    EXPECT_EQ(orvex::ParseLine(s, text, &out), 1);
    std::string r;
    if (out.count > 0) {
        const char* items = static_cast<const char*>(out.UseItems());
        EXPECT_EQ(items[out.count - 1], 0) << "the expansion ends with a NUL";
        // The count includes the final NUL, so "17" arrives as 3 items and gives 2 characters. An
        // empty buffer leaves the result empty.
        r.assign(items, size_t(out.count - 1));
    }
    out.Destroy();
    return r;
}

void KeywordScene::SetUp() {
    DemoSpool::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so the failure has to
    // be checked here before going on.
    if (HasFatalFailure()) return;
    ASSERT_NE(LoadWhole("DEMO"), nullptr);
    formerSeparator_ = SYSTEM_UseDecSep()[0];
    // Decimal values are then written with a point whatever the setting was; TearDown restores the
    // saved separator.
    SYSTEM_SetDecSep('.');
    orvex::ResetSceneLookupCaches();
    ASSERT_EQ(tables.Load(platform::EnginePath(copy_.Path("veltura.cfg")).c_str(),
                          copy_.EngineIni().c_str()),
              1);
    suppliers.Create();
    ASSERT_EQ(suppliers.Load(platform::EnginePath(copy_.Path("veltura.sup")).c_str()), 1);

    s = NewTestScene();
    configIni_ = copy_.EngineIni();
    s->SetConfig(configIni_.c_str(), &tables, &suppliers);
    SetTestPricing(s, kFurnitureVat);
    // A fixed time instead of the clock's, so that what is derived from it does not change from
    // run to run.
    s->creationTime = int32_t(0x5F3A2B10);
    std::memcpy(s->userCode, "ADMIN", 5);
    // The installation's own headings give way to the test's two.
    s->UseMember(kMemberHeadings)->Clear();
    const int furniture = AddHeading("Meubles", kFurnitureVat);
    const int tops = AddHeading("Plans de travail", kWorktopVat);
    // Each assertion ties the rank returned to its constant in the header. An article inserted or
    // moved here shifts the ranks after it.
    ASSERT_EQ(AddArticle("MB1P060", 300, furniture, kObjEltLeft), kBaseLeft);
    ASSERT_EQ(AddArticle("MB1P040", 250, furniture), kBaseOption);
    // The option: the second finish of the unit's first choice line.
    s->UseObject(kBaseOption)->blockChoices[0] = 1;
    ASSERT_EQ(AddArticle("MH1P060", 200, furniture), kWallUnit);
    ASSERT_EQ(AddArticle("PT120", 150, tops), kWorktop);
}

void KeywordScene::TearDown() {
    // A test may have pinned the clock, the time zone or the short date.
    platform::ClearFakeClock();
    platform::SetTimeZone(nullptr);
    // A null value deletes the entry. The date settings are reset after it, once the entry is
    // gone.
    WriteProfileStringA("intl", "sShortDate", nullptr);
    orvex::ResetDateSettings();
    FreeTestScene(s);
    s = nullptr;
    suppliers.Destroy();
    orvex::ResetSceneLookupCaches();
    SYSTEM_SetDecSep(formerSeparator_);
    DemoSpool::TearDown();
}

std::string KeywordScene::Parse(const char* text) { return ParseText(s, text); }

int KeywordScene::AddHeading(const char* name, double vat) { return AddVatHeading(s, name, vat); }

// Returns the new object's rank, or -1 with a recorded failure when the catalogue lacks the
// reference; SetUp's rank assertions then stop the test.
int KeywordScene::AddArticle(const char* reference, double gross, int heading, uint16_t handing) {
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    if (!o.InitFromReference("DEMO", reference, 0, 0)) {
        ADD_FAILURE() << "no article " << reference << " in the demo catalogue";
        return -1;
    }
    // Both side bits are cleared before the wanted one is set, so the default of 0 leaves the
    // article with neither side, whatever the catalogue gave it.
    o.eltFlags = uint16_t((o.eltFlags & ~(kObjEltLeft | kObjEltRight)) | handing);
    o.state = kObjCatalogued;
    o.blockFlags |= kObjBlockPriced;
    o.host = o.parent = -1;
    o.generic = -1;
    o.heading = int16_t(heading);
    SetArticlePrice(o, gross);
    return AppendTestRecord(s, o, 1000);
}

namespace {
// A reader's code and what it put into a fresh answer list.
template <typename Read>
Reply Answer(Read read) {
    VLIST list;
    list.Create(80, 1, 80);
    Reply r;
    r.code = read(&list);
    // The text is copied into the reply before the list is destroyed, so the reply does not depend
    // on the list's memory.
    r.text = ClusterText(list);
    list.Destroy();
    return r;
}
} // namespace

Reply KeywordScene::System(int id, const char* args) {
    return Answer([&](VLIST* a) { return orvex::GetSystemKeywordValue(s, id, args, a); });
}

Reply KeywordScene::Supplier(int id, const char* args, const char* defaultSupplier) {
    return Answer(
        [&](VLIST* a) { return orvex::GetSupplierKeywordValue(s, id, args, a, defaultSupplier); });
}

Reply KeywordScene::Scene(int id, const char* args) {
    return Answer([&](VLIST* a) { return orvex::GetSceneKeywordValue(s, id, args, a); });
}

Reply KeywordScene::Heading(int id, const char* args, int defaultHeading) {
    return Answer(
        [&](VLIST* a) { return orvex::GetHeadingKeywordValue(s, id, args, a, defaultHeading); });
}

Reply KeywordScene::Object(int rank, int32_t quantity, int id, const char* args) {
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    Reply r;
    r.code = orvex::GetObjectKeywordValue(s, rank, quantity, id, args, &out);
    const char* p = static_cast<const char*>(out.UseItems());
    if (!p || out.count <= 0) {
        r.text = "<none>";
    } else {
        EXPECT_EQ(p[out.count - 1], '\0') << "a value ends with its NUL";
        r.text = std::string(p, strnlen(p, size_t(out.count)));
    }
    out.Destroy();
    return r;
}

} // namespace kwtest
