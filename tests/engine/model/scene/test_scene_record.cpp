// The scene record: its layout, member lists, life in memory, texts, settings by index,
// configuration bindings and the derived texts.
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/emf_builder.h"
#include "tests/support/test_folder.h"

#include "engine/model/scene/scene_session.h"
#include "engine/base/resources/dialogs.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <gmock/gmock.h>

#include <cstddef>
#include <fstream>
#include <vector>

namespace {

// Measures the zeroed record through UseMember alone: each list number is turned into a byte
// offset and compared with fixed places. Resizing or moving a field in the record shifts these
// offsets or the total of 17701 bytes and fails here.
TEST(SceneRecord, SizesAndListHeaderPlaces) {
    EXPECT_EQ(sizeof(SCENE), 17701u);
    EXPECT_EQ(sizeof(OBJECT), 1051u);
    auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    // Offset in bytes of header n from the start of the record.
    auto at = [s](int n) {
        return reinterpret_cast<const char*>(s->UseMember(n)) - reinterpret_cast<const char*>(s);
    };
    // The headers are not in number order. Lists 0 to 18 end at 11320 + 19 * 20 = 11700, which is
    // exactly where list 28 begins; lists 19 to 26 stand apart from 12800.
    for (int n = 0; n <= 18; ++n)
        EXPECT_EQ(at(n), 11320 + 20 * n) << n;
    for (int n = 19; n <= 26; ++n)
        EXPECT_EQ(at(n), 12800 + 20 * (n - 19)) << n;
    // An odd offset, so this header is not aligned and the record has to stay packed.
    EXPECT_EQ(at(27), 13065);
    for (int n = 28; n <= 32; ++n)
        EXPECT_EQ(at(n), 11700 + 20 * (n - 28)) << n;
    // Every header lies whole inside the record and no two overlap.
    std::vector<int> used(sizeof(SCENE), -1);
    // Every byte of the record starts as -1, unclaimed. Each header claims its 20 bytes with its
    // list number, so a clash can name both lists.
    for (int n = 0; n < kSceneMemberCount; ++n)
        for (int b = 0; b < 20; ++b) {
            // This has to stop the test, because the next lines index the vector with the same
            // offset.
            ASSERT_LT(at(n) + b, int(sizeof(SCENE)));
            EXPECT_EQ(used[at(n) + b], -1) << "lists " << used[at(n) + b] << " and " << n;
            used[at(n) + b] = n;
        }
    // The VLISTs are pairs of consecutive headers.
    for (int n : {2, 4, 11, 15, 22, 30})
        EXPECT_EQ(at(n + 1), at(n) + 20) << n;
    // Numbers just outside 0 to 32 give null rather than a neighbouring address.
    EXPECT_EQ(s->UseMember(-1), nullptr);
    EXPECT_EQ(s->UseMember(33), nullptr);
    // The second accessor counts from 1: 1 is list 0, 33 is list 32, and 0 has no list.
    EXPECT_EQ(s->UseMemberFrom1(1), s->UseMember(0));
    EXPECT_EQ(s->UseMemberFrom1(33), s->UseMember(32));
    EXPECT_EQ(s->UseMemberFrom1(0), nullptr);
    std::free(s);
}

class SceneLists : public SceneTest {};

// The item size is part of the list's format: a wrong one would make item addresses wrong for the
// whole list. The table checks a selection of the lists, not all 33.
TEST_F(SceneLists, NewSceneListsHaveTheirItemSizeAndGrowStep) {
    struct Row {
        int n, itemSize, step;
    };
    const Row rows[] = {{0, 1, 273},   {1, 1051, 25}, {2, 8, 56},    {3, 2, 149},   {4, 8, 56},
                        {5, 1, 273},   {6, 4, 87},    {7, 256, 25},  {10, 136, 26}, {12, 31, 33},
                        {14, 148, 26}, {16, 32, 32},  {18, 512, 25}, {20, 14, 42},  {27, 16, 40},
                        {28, 16, 40},  {29, 3, 107},  {31, 14, 42},  {32, 1, 273}};
    for (const Row& r : rows) {
        const LIST* l = s->UseMember(r.n);
        // The unary plus passes a copy of the value. The test macros take references, which must
        // not be bound to fields of a packed record that may be unaligned.
        EXPECT_EQ(+l->itemSize, r.itemSize) << r.n;
        EXPECT_EQ(+l->growStep, r.step) << r.n;
        EXPECT_EQ(+l->count, 0) << r.n;
        // An empty list owns no block; a new scene takes memory for these lists when items arrive.
        EXPECT_EQ(+l->data, 0u) << "list " << r.n << " holds memory";
    }
}

// Fills the object list well past its grow step of 25, so that keeping the old block after Clear
// would show up in the capacity.
TEST_F(SceneLists, ClearEmptiesEveryListAndShrinksLongOnes) {
    for (int i = 0; i < 200; ++i)
        ASSERT_GE(AddTestObject(s, i), 0);
    ASSERT_TRUE(s->SetText(0, "comment"));
    s->Clear();
    for (int n = 0; n < kSceneMemberCount; ++n)
        EXPECT_EQ(+s->UseMember(n)->count, 0) << n;
    // 200 objects needed a capacity of at least 200; after Clear at most two steps, 50 items, may
    // remain.
    EXPECT_LE(+s->UseMember(kMemberObjects)->capacity, 2 * 25);
    EXPECT_STREQ(s->UseText(0), "");
    // Still usable afterwards.
    EXPECT_EQ(AddTestObject(s, 7), 0);
}

// A scene owns the metafiles held by two object kinds and has to release them both when cleared
// and when destroyed. A third object carries a valid handle under another kind, to show that the
// kind decides and not the handle.
TEST_F(SceneLists, ClearAndDestroyDeleteTheMetafilesOfMetafileObjects) {
    // The lambda returns nothing because the ASSERT macros leave it with a plain return; they end
    // the lambda, not the test around it.
    auto addMetafiles = [this](uint32_t* wmf, uint32_t* emf, uint32_t* foreign) {
        HDC dc = CreateMetaFileA(nullptr);
        ASSERT_NE(dc, 0u);
        Rectangle(dc, 0, 0, 10, 10);
        *wmf = uint32_t(CloseMetaFile(dc));
        *emf = uint32_t(testsupport::EmfBuilder().Rec(EMR_RECTANGLE, {0, 0, 10, 10}).Make());
        *foreign = uint32_t(CopyMetaFileA(HMETAFILE(*wmf), nullptr));
        ASSERT_NE(*wmf, 0u);
        ASSERT_NE(*emf, 0u);
        ASSERT_NE(*foreign, 0u);
        const struct {
            uint8_t kind;
            uint32_t handle;
        } rows[] = {
            {OBJTYPE_METAFILE, *wmf}, {kObjectKindEnhancedMetafile, *emf}, {OBJTYPE_WMF, *foreign}};
        for (const auto& r : rows) {
            // AddTestObject returns the rank of the new object and takes its identifier, so the
            // kind has to be set separately on the next line.
            OBJECT* o = s->UseObject(AddTestObject(s, r.kind));
            o->kind = r.kind;
            // The handle travels as a 32-bit value in the element field, which is where Clear must
            // find it.
            o->element = int32_t(r.handle);
        }
    };
    uint32_t wmf = 0, emf = 0, foreign = 0;
    addMetafiles(&wmf, &emf, &foreign);
    s->Clear();
    // Called with no buffer, this returns the size of the metafile's data, so 0 means that the
    // handle no longer names a metafile.
    EXPECT_EQ(GetMetaFileBitsEx(HMETAFILE(wmf), 0, nullptr), 0u);
    EXPECT_EQ(GetEnhMetaFileBits(HENHMETAFILE(emf), 0, nullptr), 0u);
    // Another kind's handle is not the scene's to delete.
    EXPECT_NE(GetMetaFileBitsEx(HMETAFILE(foreign), 0, nullptr), 0u);
    // The scene left this one alive, so the test has to delete it.
    DeleteMetaFile(HMETAFILE(foreign));

    addMetafiles(&wmf, &emf, &foreign);
    // The fixture frees whatever s points to. Putting a fresh scene there first lets the old one
    // be destroyed here without being freed a second time at the end.
    SCENE* other = s;
    s = NewTestScene(); // the fixture destroys this one
    FreeTestScene(other);
    EXPECT_EQ(GetMetaFileBitsEx(HMETAFILE(wmf), 0, nullptr), 0u);
    EXPECT_EQ(GetEnhMetaFileBits(HENHMETAFILE(emf), 0, nullptr), 0u);
    EXPECT_NE(GetMetaFileBitsEx(HMETAFILE(foreign), 0, nullptr), 0u);
    DeleteMetaFile(HMETAFILE(foreign));
}

// ---- texts ----

class SceneTexts : public SceneTest {};

// Both texts share one byte list, one after the other, each with its NUL. Writing one has to move
// or keep the bytes of the other.
TEST_F(SceneTexts, NewSceneTextsAreEmptyAndWritingOneKeepsTheOther) {
    EXPECT_STREQ(s->UseText(0), "");
    EXPECT_STREQ(s->UseText(1), "");
    ASSERT_TRUE(s->SetText(1, "abc"));
    // Text 0 is empty but still takes its NUL: one byte for it and four for "abc" make five.
    EXPECT_EQ(ListBytes(0), std::string("\0abc\0", 5));
    ASSERT_TRUE(s->SetText(0, "comment"));
    EXPECT_STREQ(s->UseText(0), "comment");
    EXPECT_STREQ(s->UseText(1), "abc");
    EXPECT_STREQ(s->UseText(-3), "comment"); // at most 0 gives the first
    EXPECT_STREQ(s->UseText(2), "");
    // There are two texts, so index 2 reads as empty and a write to it is refused with 0.
    EXPECT_EQ(s->SetText(2, "x"), 0);
    EXPECT_STREQ(s->UseText(1), "abc");
}

// The output list receives the text and its NUL, so "abc" adds four bytes and the count is one
// more than the string length.
TEST_F(SceneTexts, GetTextAppendsWithItsNul) {
    ASSERT_TRUE(s->SetText(1, "abc"));
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    ASSERT_TRUE(s->GetText(1, &out));
    EXPECT_EQ(std::string(static_cast<const char*>(out.UseItems()), size_t(out.count)),
              std::string("abc\0", 4));
    out.Destroy();
}

TEST_F(SceneTexts, DamagedTextListReadsWithinItsBytes) {
    // A list read from a file without its final NUL, or holding a single text.
    LIST* l = s->UseMember(kMemberTexts);
    // Three bytes without a NUL: no text is complete, so both read as empty instead of running
    // past the list.
    ASSERT_TRUE(l->SetItems("abc", 3));
    EXPECT_STREQ(s->UseText(0), "");
    EXPECT_STREQ(s->UseText(1), "");
    ASSERT_TRUE(l->SetItems("one\0", 4));
    EXPECT_STREQ(s->UseText(0), "one");
    EXPECT_STREQ(s->UseText(1), "");
    // The second text lacks its NUL and counts as missing, although its three letters are in the
    // list.
    ASSERT_TRUE(l->SetItems("one\0two", 7));
    EXPECT_STREQ(s->UseText(1), "");
    // Writing a text makes the list whole again.
    ASSERT_TRUE(s->SetText(1, "two"));
    // The rewrite adds the missing NUL: 4 bytes for "one" and 4 for "two".
    EXPECT_EQ(ListBytes(0), std::string("one\0two\0", 8));
}

// A tagged value lives inside the text itself, next to what the user typed. Adding it changes the
// text, and removing it has to give back the exact earlier text, line end included.
TEST_F(SceneTexts, CustomInfoAddsReadsAndRemovesTaggedValues) {
    ASSERT_TRUE(s->SetText(0, "free text\r\n"));
    // Taken as a copy, because the following writes change the bytes that UseText points to.
    const std::string before = s->UseText(0);
    ASSERT_TRUE(s->SetCustomInfo(0, "K", "v"));
    EXPECT_NE(std::string(s->UseText(0)), before);

    LSCHAR out;
    out.Create(kLsCharStep, 1);
    ASSERT_TRUE(s->GetCustomInfo(0, "K", &out));
    EXPECT_EQ(std::string(static_cast<const char*>(out.UseItems()), size_t(out.count)),
              std::string("v\0", 2));
    // GetCustomInfo appends, so the count is reset before each call to see only the new result.
    out.count = 0;
    ASSERT_TRUE(s->GetCustomInfo(0, "Z", &out)); // missing key: an empty text appended
    EXPECT_EQ(+out.count, 1);
    out.count = 0;
    ASSERT_TRUE(s->GetCustomInfo(1, "K", &out)); // other text: missing
    EXPECT_EQ(+out.count, 1);
    out.count = 0;
    ASSERT_TRUE(s->GetCustomInfo(0, "", &out)); // empty key: the whole text
    EXPECT_STREQ(static_cast<const char*>(out.UseItems()), s->UseText(0));
    out.Destroy();

    // An empty value removes the key.
    ASSERT_TRUE(s->SetCustomInfo(0, "K", ""));
    EXPECT_EQ(std::string(s->UseText(0)), before);
    // An empty key addresses the whole text when writing, as it does when reading.
    ASSERT_TRUE(s->SetCustomInfo(1, "", "plain"));
    EXPECT_STREQ(s->UseText(1), "plain");
    EXPECT_EQ(std::string(s->UseText(0)), before);
}

// A write that reports 0 must leave the old value readable. The loop lets a few allocations
// through before the failures begin, so that the writes are interrupted at different steps.
TEST_F(SceneTexts, FailedWritesKeepTheTextsAndFileName) {
    ASSERT_TRUE(s->SetText(0, "kept comment"));
    ASSERT_TRUE(s->SetText(1, "kept custom"));
    ASSERT_TRUE(s->SetFileName("/kept.scn"));
    const std::string longText(5000, 'x');
    for (int skip = 0; skip < 4; ++skip) {
        platform::HeapInjectFailures(skip, -1);
        int text = s->SetText(1, longText.c_str());
        int custom = s->SetCustomInfo(0, "K", longText.c_str());
        int name = s->SetFileName(longText.c_str());
        // Memory is given back before the checks, so that just the three writes run short.
        platform::HeapClearFailures();
        if (skip == 0) {
            EXPECT_EQ(text + custom + name, 0); // no block at all: each write fails
        }
        // With some allocations let through a write may succeed, so the old value is demanded only
        // where the write reported failure.
        if (!text) {
            EXPECT_STREQ(s->UseText(1), "kept custom") << skip;
        }
        if (!custom) {
            EXPECT_STREQ(s->UseText(0), "kept comment") << skip;
        }
        char buffer[16];
        if (!name) {
            EXPECT_STREQ(s->GetFileName(buffer, sizeof buffer), "/kept.scn") << skip;
        }
        // Reading a missing value still needs room in the output: that can fail too.
        LSCHAR out;
        out.Create(kLsCharStep, 1);
        platform::HeapInjectFailures(0, -1);
        EXPECT_EQ(s->GetCustomInfo(0, "Z", &out), 0);
        platform::HeapClearFailures();
        out.Destroy();
        // Any of the three writes may have gone through, so the starting values are put back
        // before the next round.
        ASSERT_TRUE(s->SetText(0, "kept comment"));
        ASSERT_TRUE(s->SetText(1, "kept custom"));
        ASSERT_TRUE(s->SetFileName("/kept.scn"));
    }
}

// With no free text around it, removing the last value must leave nothing behind, not even a
// separator.
TEST_F(SceneTexts, CustomInfoOnEmptyNewSceneComesBackEmpty) {
    ASSERT_TRUE(s->SetCustomInfo(0, "K", "v"));
    ASSERT_TRUE(s->SetCustomInfo(0, "K", ""));
    EXPECT_STREQ(s->UseText(0), "");
    EXPECT_STREQ(s->UseText(1), "");
}

// ---- settings by index ----

class SceneSettings : public SceneTest {
  protected:
    std::string Read(int index) const {
        char buffer[64];
        // The buffer starts without any NUL, so a text returned unterminated would show its
        // trailing x characters.
        std::memset(buffer, 'x', sizeof buffer);
        return s->GetSettingText(index, buffer, sizeof buffer);
    }
};

TEST_F(SceneSettings, SurfaceModesWriteAndReadBack) {
    struct Row {
        // One row gives the text written, the bits that must be on and off afterwards, and the
        // text read back. For "3", 0x20001 must be on and 0x4 off. Text that is not a number acts
        // like "0".
        const char* text;
        uint32_t set, clear;
        const char* read;
    };
    const Row rows[] = {{"3", 0x20001, 0x4, "3"},
                        {"2", 0x1, 0x20004, "2"},
                        {"1", 0x5, 0x20000, "1"},
                        {"0", 0, 0x20005, "0"},
                        {"junk", 0, 0x20005, "0"}};
    for (int view = 0; view < 3; ++view)
        for (const Row& r : rows) {
            s->drawFlags[view] = 0x20005 ^ r.set; // the opposite of what is expected
            s->drawFlags[view] |= 0x100;          // an unrelated bit stays
            // Indexes 8, 9 and 10 belong to the flag words of views 0, 1 and 2. The result is 0
            // even when the setting is written, so it cannot be used to detect success.
            EXPECT_EQ(s->SetSettingFromText(8 + view, r.text), 0);
            uint32_t w = s->drawFlags[view];
            EXPECT_EQ(w & r.set, r.set) << view << " " << r.text;
            EXPECT_EQ(w & r.clear, 0u) << view << " " << r.text;
            EXPECT_EQ(w & 0x100, 0x100u);
            EXPECT_EQ(Read(8 + view), r.read);
        }
}

// The switches do not parse alike. The outline bit is stored inverted and any non-zero number such
// as "5" turns the outline on, while shadows take "1" as on and "2" as off.
TEST_F(SceneSettings, OutlineShadowsAndAutomaticDimensions) {
    EXPECT_EQ(s->SetSettingFromText(11, "0"), 0);
    EXPECT_EQ(s->drawFlags[0] & kViewNoOutline, kViewNoOutline);
    EXPECT_EQ(Read(11), "0");
    s->SetSettingFromText(11, "5");
    EXPECT_EQ(s->drawFlags[0] & kViewNoOutline, 0u);
    EXPECT_EQ(Read(11), "1");
    s->SetSettingFromText(16, "1");
    EXPECT_EQ(s->drawFlags[2] & kViewShadows, kViewShadows);
    EXPECT_EQ(Read(16), "1");
    s->SetSettingFromText(16, "2");
    EXPECT_EQ(Read(16), "0");
    s->SetSettingFromText(0, "1");
    s->SetSettingFromText(1, "1");
    EXPECT_EQ(+s->options1, kSceneAutoDim2D | kSceneAutoDimEL);
    EXPECT_EQ(Read(0), "1");
    // Text other than "1" switches this bit off and leaves its neighbour in the same word alone.
    s->SetSettingFromText(1, "yes");
    EXPECT_EQ(+s->options1, kSceneAutoDim2D);
    EXPECT_EQ(Read(1), "0");
}

// Compares the whole record byte by byte, so a write landing in any other field is caught too.
// Indexes 2 to 7 and 17 can be read but not set; the others do not exist.
TEST_F(SceneSettings, ReadOnlyAndUnknownIndexesChangeNothing) {
    std::vector<uint8_t> before(sizeof(SCENE));
    std::memcpy(before.data(), s, sizeof(SCENE));
    for (int index : {2, 3, 4, 5, 6, 7, 17, 18, -1, 100})
        for (const char* text : {"0", "1", "2", "3", "7"}) {
            EXPECT_EQ(s->SetSettingFromText(index, text), 0);
            EXPECT_EQ(std::memcmp(before.data(), s, sizeof(SCENE)), 0) << index << " " << text;
        }
    EXPECT_EQ(Read(18), "");
    EXPECT_EQ(Read(-1), "");
}

TEST_F(SceneSettings, ValuesReadAsText) {
    std::memcpy(s->unitLabel, "cm\0\0\0", 6);
    s->mmPerUnit = 10.0;
    // Stored in radians and shown in degrees: half of pi reads as 90.
    s->lastDropAngle = M_PI / 2;
    ASSERT_TRUE(s->SetFileName("C:\\Plans\\a.scn"));
    EXPECT_EQ(Read(2), "cm");
    EXPECT_EQ(Read(3), "10");
    // The first two characters and the length are checked separately, which leaves the decimal
    // separator open: 2 digits, 1 separator and 2 decimals make 5.
    EXPECT_EQ(Read(7).substr(0, 2), "90");
    EXPECT_EQ(Read(7).size(), 5u); // exactly two decimals
    EXPECT_EQ(Read(17), "C:\\Plans\\a.scn");
    // A label filling its six bytes reads within them.
    std::memcpy(s->unitLabel, "abcdef", 6);
    EXPECT_EQ(Read(2), "abcdef");
}

TEST_F(SceneSettings, TextIsCutToTheBufferSize) {
    ASSERT_TRUE(s->SetFileName("C:\\a\\long\\path.scn"));
    char small[5];
    std::memset(small, 'x', sizeof small);
    // The size includes the NUL: five bytes hold four characters. A size of 1 leaves room for the
    // NUL alone.
    EXPECT_STREQ(s->GetSettingText(17, small, sizeof small), "C:\\a");
    char none[1] = {'x'};
    EXPECT_STREQ(s->GetSettingText(0, none, 1), "");
}

// ---- derived texts ----

class SceneNames : public SceneTest {};

// The customer's name and first name serve as long as company and subject are empty; once those
// are filled in they take over in both texts.
TEST_F(SceneNames, TitleAndCustomerReference) {
    char t[64];
    EXPECT_STREQ(s->GetTitle(t, sizeof t), "");
    EXPECT_STREQ(s->GetContremarque(t, sizeof t), "");
    std::strcpy(s->customer.name, "Martin");
    EXPECT_STREQ(s->GetTitle(t, sizeof t), "Martin");
    std::strcpy(s->customer.firstName, "Anne");
    EXPECT_STREQ(s->GetTitle(t, sizeof t), "Martin Anne");
    EXPECT_STREQ(s->GetContremarque(t, sizeof t), "Martin Anne");
    std::strcpy(s->company, "Bois SA");
    std::strcpy(s->about, "Kitchen");
    EXPECT_STREQ(s->GetTitle(t, sizeof t), "Bois SA Kitchen");
    EXPECT_STREQ(s->GetContremarque(t, sizeof t), "Bois SA Kitchen");
    // Sizes: the second text is left out when it does not fit; the reference is cut.
    EXPECT_STREQ(s->GetTitle(t, 10), "Bois SA");
    // "Bois SA" needs 8 bytes with its NUL. GetTitle drops a text that does not fit instead of
    // cutting it, so size 7 gives nothing.
    EXPECT_STREQ(s->GetTitle(t, 7), "");
    EXPECT_STREQ(s->GetContremarque(t, 6), "Bois ");
    // A company filling its 31 bytes without NUL is read within them.
    std::memset(s->company, 'C', sizeof s->company);
    s->about[0] = 0;
    EXPECT_EQ(std::string(s->GetContremarque(t, sizeof t)), std::string(31, 'C'));
}

TEST_F(SceneNames, FileNameIsCutToSize) {
    char t[8];
    EXPECT_STREQ(s->GetFileName(t, sizeof t), "");
    ASSERT_TRUE(s->SetFileName("/plans/kitchen.scn"));
    // Eight bytes take the first seven characters and the NUL.
    EXPECT_STREQ(s->GetFileName(t, sizeof t), "/plans/");
    ASSERT_TRUE(s->SetFileName("b.scn"));
    EXPECT_STREQ(s->GetFileName(t, sizeof t), "b.scn");
    // The shorter name replaces the longer one completely, with no bytes of it left in the list.
    EXPECT_EQ(ListBytes(kMemberFileName), std::string("b.scn\0", 6));
}

// Stands in for the session: one known user code, "U1", a fixed current user, and a counter that
// shows how often the photo settings were asked for.
class FakeSession : public SceneSessionServices {
  public:
    int FindUserName(const TMEM*, const char* code, char* out, int size) override {
        if (std::strcmp(code, "U1") != 0) return 0;
        std::snprintf(out, size_t(size), "%s", "Seller One");
        return 1;
    }
    int GetCurrentUserName(const TMEM*, char* out, int size) override {
        std::snprintf(out, size_t(size), "%s", "Current");
        return 1;
    }
    void ReadPhotoSettings(SCENE* scene, const char* iniPath) override {
        ++photoReads;
        lastIni = iniPath;
        // A density other than 0 marks the settings as read, which is what keeps a second
        // SetConfig from asking again.
        scene->photoDensity = 4.0;
    }
    int photoReads = 0;
    std::string lastIni;
};

class SceneConfig : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The services are global to the program, so the earlier ones are kept and put back in
        // TearDown, before the fake dies with the fixture.
        previous_ = SCENE_SetSessionServices(&fake);
        folder = testsupport::MakeTestFolder("scene");
        ini = folder + "/engine.ini";
    }
    void TearDown() override {
        SCENE_SetSessionServices(previous_);
        SceneTest::TearDown();
    }
    void WriteIni(const std::string& text) { std::ofstream(ini) << text; }
    FakeSession fake;
    std::string folder, ini;
    SceneSessionServices* previous_ = nullptr;
    TMEM* tmem = reinterpret_cast<TMEM*>(&fake); // only compared, never read
};

TEST_F(SceneConfig, BindingsCrashMarginTempFolderAndPhotoSettings) {
    WriteIni("[Scene]\r\nCrashMarginMM=50\r\n");
    s->SetConfig(ini.c_str(), tmem, nullptr);
    // This compares addresses, not characters: the scene keeps the caller's pointer, so the path
    // string must outlive the binding.
    EXPECT_EQ(s->UseIniPath(), ini.c_str());
    EXPECT_EQ(s->UseTmem(), tmem);
    EXPECT_EQ(+s->crashMargin, 50);
    size_t n = strnlen(s->tempFolder, sizeof s->tempFolder);
    // Has to stop the test on an empty folder, since n - 1 is used as an index below.
    ASSERT_GT(n, 0u);
    EXPECT_NE(s->tempFolder[n - 1], '\\');
    EXPECT_NE(s->tempFolder[n - 1], '/');
    EXPECT_EQ(fake.photoReads, 1);
    EXPECT_EQ(fake.lastIni, ini);
    // Read once: the density is no longer 0.
    s->SetConfig(ini.c_str(), tmem, nullptr);
    EXPECT_EQ(fake.photoReads, 1);
}

TEST_F(SceneConfig, MissingMarginKeyGivesZero) {
    WriteIni("[Scene]\r\nOther=1\r\n");
    // A stale value that must be overwritten, to tell "set to 0" from "left alone".
    s->crashMargin = 99;
    s->SetConfig(ini.c_str(), nullptr, nullptr);
    EXPECT_EQ(+s->crashMargin, 0);
}

// The name is looked up by the scene's user code, and an unknown code falls back to the current
// user. Without a bound TMEM or without services the result is an empty text.
TEST_F(SceneConfig, SellerNameFromTheTables) {
    char t[32];
    EXPECT_STREQ(s->GetUserName(t, sizeof t), ""); // no TMEM bound
    s->SetConfig(ini.c_str(), tmem, nullptr);
    std::strcpy(s->userCode, "U1");
    EXPECT_STREQ(s->GetUserName(t, sizeof t), "Seller One");
    EXPECT_STREQ(s->GetUserName(t, 7), "Seller");
    std::strcpy(s->userCode, "U9");
    EXPECT_STREQ(s->GetUserName(t, sizeof t), "Current");
    SCENE_SetSessionServices(nullptr);
    EXPECT_STREQ(s->GetUserName(t, sizeof t), "");
}

// Bindings belong to the record they were made on. A record copied byte by byte must report none
// of them, rather than pointers taken over from its source.
TEST_F(SceneConfig, ByteCopyOfASceneHasNoBindings) {
    s->SetConfig(ini.c_str(), tmem, nullptr);
    auto* copy = static_cast<SCENE*>(std::malloc(sizeof(SCENE)));
    std::memcpy(static_cast<void*>(copy), s, sizeof(SCENE));
    EXPECT_EQ(copy->UseTmem(), nullptr);
    EXPECT_EQ(copy->UseIniPath(), nullptr);
    EXPECT_EQ(copy->UseParent(), nullptr);
    // Just the record is freed: its list headers still name the source scene's memory, so
    // destroying it as a scene would release that memory twice.
    std::free(copy);
    EXPECT_EQ(s->UseTmem(), tmem);
}

// ---- child scenes and header copies ----

TEST_F(SceneConfig, ChildSceneLinksItsParentAndCopiesGenerics) {
    s->SetConfig(ini.c_str(), tmem, nullptr);
    // Two options are set so that the child can be seen to keep one and drop the other.
    s->options1 = kSceneShownViewOnly | kSceneOfCatalog;
    s->viewMode = 1;
    s->currentGeneric = 3;
    // AddItem is given no size, so the array has to be as long as the list's items.
    uint8_t generic[136] = {1, 2, 3};
    ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(generic));
    // A VLIST is two headers in a row, so the address of the clusters header also reaches the
    // choices header behind it, which the child is checked for below.
    auto* choices = reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
    uint8_t choice[31] = {9};
    ASSERT_TRUE(choices->AddCluster(choice, 1));
    AddTestObject(s, 1);

    auto* child = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    ASSERT_TRUE(child->CreateChildScene(s));
    EXPECT_EQ(child->UseParent(), s);
    EXPECT_EQ(child->UseTmem(), tmem);
    EXPECT_EQ(+child->options1, kSceneOfCatalog);
    EXPECT_EQ(+child->currentGeneric, 0);
    EXPECT_EQ(child->store3D.flags & kStoreParallel, kStoreParallel);
    EXPECT_EQ(+child->UseMember(kMemberGenerics)->count, 1);
    EXPECT_EQ(std::memcmp(child->UseMember(kMemberGenerics)->UseItem(0), generic, sizeof generic),
              0);
    EXPECT_EQ(+child->UseMember(kMemberGenericChoices)->count, 1);
    EXPECT_EQ(child->GetObjectNb(), 0); // shares no memory: its objects start empty
    // The copies have blocks of their own, so destroying the child leaves the parent's generics
    // intact.
    EXPECT_NE(child->UseMember(kMemberGenerics)->data, s->UseMember(kMemberGenerics)->data);
    FreeTestScene(child);
    EXPECT_EQ(s->UseParent(), nullptr);
    EXPECT_EQ(s->GetObjectNb(), 1);
}

TEST_F(SceneConfig, ChildSceneFailingToCopyGenericsIsDestroyed) {
    uint8_t generic[136] = {};
    ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(generic));
    auto* child = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    // Counted before the attempt: a failed creation must have given back whatever it took. The
    // caller then frees nothing but the record itself.
    size_t blocks = platform::HeapLiveBlocks();
    platform::HeapInjectFailures(0, -1);
    EXPECT_EQ(child->CreateChildScene(s), 0);
    platform::HeapClearFailures();
    EXPECT_LE(platform::HeapLiveBlocks(), blocks);
    EXPECT_EQ(child->UseParent(), nullptr);
    std::free(child);
}

// Saves the fields, changes them and restores them: room.x goes 4000, 1, 4000. The lists keep
// their present state, because the old headers in the saved copy no longer describe the memory the
// lists use now.
TEST_F(SceneConfig, RestoreHeaderBringsBackSavedFieldsOnly) {
    s->SetConfig(ini.c_str(), tmem, nullptr);
    s->room.x = 4000;
    std::strcpy(s->company, "Before");
    uint32_t block = s->DuplicateHeader();
    ASSERT_NE(block, 0u);
    s->room.x = 1;
    std::strcpy(s->company, "After");
    ASSERT_GE(AddTestObject(s, 5), 0); // lists grew after the copy: their memory is the scene's
    ASSERT_TRUE(s->SetText(0, "new"));
    s->RestoreHeader(block);
    EXPECT_EQ(+s->room.x, 4000);
    EXPECT_STREQ(s->company, "Before");
    EXPECT_EQ(s->GetObjectNb(), 1);
    EXPECT_EQ(s->GetObjectIdFromRank(0), 5);
    EXPECT_STREQ(s->UseText(0), "new");
    EXPECT_EQ(s->UseTmem(), tmem);
    s->RestoreHeader(0); // nothing given: nothing done
}

TEST_F(SceneConfig, DuplicateHeaderFailsCleanlyWithoutMemory) {
    platform::HeapInjectFailures(0, 1);
    EXPECT_EQ(s->DuplicateHeader(), 0u);
    platform::HeapClearFailures();
}

// Makes an independent scene from the fields of another. Unlike a child scene it has no parent,
// and it gets a new creation time, so the old value 5 must have grown.
TEST_F(SceneConfig, CreateFromHeaderCopiesFieldsNotLists) {
    s->SetConfig(ini.c_str(), tmem, nullptr);
    std::strcpy(s->company, "Bois");
    s->creationTime = 5;
    s->store3D.perspective.Set(4000, 4000, 2500, 30, 20, 60); // the live camera travels too
    ASSERT_GE(AddTestObject(s, 1), 0);
    auto* copy = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    copy->CreateFromHeader(s);
    EXPECT_STREQ(copy->company, "Bois");
    EXPECT_GT(+copy->creationTime, 5);
    EXPECT_EQ(copy->GetObjectNb(), 0);
    EXPECT_EQ(copy->UseParent(), nullptr);
    EXPECT_EQ(copy->UseTmem(), tmem); // same configuration as its source
    EXPECT_EQ(+copy->store3D.perspective.field, +s->store3D.perspective.field);
    EXPECT_EQ(copy->UseIniPath(), ini.c_str());
    FreeTestScene(copy);
    EXPECT_EQ(s->GetObjectNb(), 1);
}

// ---- dates and units ----

TEST_F(SceneNames, AcceptanceDateFollowsTheStatus) {
    // Status 2 is the one that carries a date: a missing one becomes today. Statuses 1 and 3 reset
    // even a valid date to January 1901.
    s->statusRank = 2;
    s->acceptanceDate = kNoDate;
    s->CheckAcceptanceDate();
    DATE_STRUCT today;
    today.GetCurrent();
    EXPECT_EQ(+s->acceptanceDate.year, +today.year);
    EXPECT_EQ(+s->acceptanceDate.day, +today.day);
    s->CheckAcceptanceDate(); // a valid date stays
    EXPECT_EQ(+s->acceptanceDate.year, +today.year);
    for (int status : {1, 3}) {
        s->statusRank = int16_t(status);
        s->acceptanceDate = today;
        s->CheckAcceptanceDate();
        EXPECT_EQ(+s->acceptanceDate.year, 1901);
        EXPECT_EQ(+s->acceptanceDate.month, 1);
    }
}

TEST_F(SceneNames, MillimetresToSceneUnits) {
    s->mmPerUnit = 10.0;
    // 25 / 10 = 2.5 becomes 3 and -2.5 becomes -3, while 2.49 becomes 2. A result too large for 32
    // bits is held at the maximum, since converting it directly would be undefined.
    EXPECT_EQ(s->MMToSceneUnit(25.0), 3); // half away from zero
    EXPECT_EQ(s->MMToSceneUnit(-25.0), -3);
    EXPECT_EQ(s->MMToSceneUnit(24.9), 2);
    EXPECT_EQ(s->MMToSceneUnit(1e300), INT32_MAX);
}

TEST_F(SceneNames, MeasureUnitFillsLabelsFactorsAndStores) {
    s->SetMeasureUnit(0);
    double mm = s->mmPerUnit;
    EXPECT_GT(mm, 0.0);
    // The factor is held in the scene and in both stores, and the three have to agree after a
    // change of unit.
    EXPECT_EQ(+s->store2D.unitFactor, mm);
    EXPECT_EQ(+s->store3D.unitFactor, mm);
    EXPECT_EQ(+s->unitRank, 0);
    EXPECT_GT(+s->lengthFactor, 0.0);
    uint8_t before[sizeof(SCENE)];
    std::memcpy(before, s, sizeof(SCENE));
    s->SetMeasureUnit(999); // no such unit: nothing changes
    EXPECT_EQ(std::memcmp(before, s, sizeof(SCENE)), 0);
    // The text is read as millimetres and must convert like the same number given directly.
    EXPECT_EQ(s->MMTextToSceneUnit("120"), s->MMToSceneUnit(120.0));
}

TEST_F(SceneNames, ExtraInfoChoicesStartAtTheFirstLine) {
    s->InitExtraInfoChoices();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(+s->extraInfoChoices[i], 1);
}

} // namespace

namespace {

class SceneCommentDialog : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Clears scripts and state left by an earlier test before the dialogs are registered;
        // TearDown clears them again for the next one.
        platform::ui::Reset();
        ASSERT_GE(orvex::RegisterEngineDialogs(), 1);
    }
    void TearDown() override {
        platform::ui::Reset();
        SceneTest::TearDown();
    }
};

TEST_F(SceneCommentDialog, OkStoresTextZeroAndCancelKeepsIt) {
    ASSERT_TRUE(s->SetText(0, "old"));
    ASSERT_TRUE(s->SetText(1, "custom"));
    std::string caption, shownText;
    // Queued before the dialog opens, because DlgComment returns only once it is closed. The first
    // step reads the caption and the edit control before Type replaces the old text.
    platform::ui::QueueDialogScript("Dlg_Edit", platform::ui::DialogScript()
                                                    .Call([&](HWND d) {
                                                        char b[64] = {};
                                                        GetWindowTextA(d, b, sizeof b);
                                                        caption = b;
                                                        GetDlgItemTextA(d, 100, b, sizeof b);
                                                        shownText = b;
                                                    })
                                                    .Type(100, "new comment")
                                                    .PressButton(IDOK));
    EXPECT_EQ(s->DlgComment(0), 1);
    EXPECT_EQ(caption, "Commentaires");
    EXPECT_EQ(shownText, "old");
    EXPECT_STREQ(s->UseText(0), "new comment");
    EXPECT_STREQ(s->UseText(1), "custom");

    platform::ui::QueueDialogScript(
        "Dlg_Edit", platform::ui::DialogScript().Type(100, "dropped").PressButton(IDCANCEL));
    // Only a result of 1 means that the comment was stored; after Cancel the typed text is
    // dropped.
    EXPECT_NE(s->DlgComment(0), 1);
    EXPECT_STREQ(s->UseText(0), "new comment");
}

} // namespace
