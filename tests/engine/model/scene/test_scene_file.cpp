// The scene file: a new scene's bytes, the writer's temporary file, the reader's error codes and
// its checks of every list header, cluster store and picture size, and damaged files.
#include "engine/model/scene/scene_file.h"

#include "engine/base/hooks.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/tables/tmem.h"
#include "engine/base/bmp.h"
#include "engine/base/dico.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/safe_save.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/damage.h"
#include "tests/support/emf_builder.h"
#include "tests/support/failing_flush.h"
#include "tests/support/test_folder.h"
#include "tests/support/two_savers.h"

#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

template <class T> T At(const std::string& b, size_t offset) {
    T v{};
    if (offset + sizeof v <= b.size()) std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

template <class T> void Put(std::string& b, size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// What the writer gave for the kitchen of 2,000 objects below: the file's size, and the hash
// of its bytes after the record.
constexpr int64_t kKitchenFileSize = 2141842;
constexpr uint64_t kKitchenListsHash = 16940312772037887016u;

size_t ListHeader(int n) {
    return 11320 + 20 * size_t(n);
}

std::string ProfileValue(const char* section, const char* key) {
    char out[64] = {};
    GetProfileStringA(section, key, "\x01", out, sizeof out);
    return out;
}

void RestoreProfile(const char* section, const char* key, const std::string& value) {
    WriteProfileStringA(section, key, value == "\x01" ? nullptr : value.c_str());
}

class SceneFile : public ::testing::Test {
  protected:
    void SetUp() override {
        orvex::ResetSceneLookupCaches();
        blocks_ = platform::HeapLiveBlocks();
        gdiObjects_ = platform::GdiLiveObjects();
        dir_ = testsupport::MakeTestFolder("scnfile");
        country_ = ProfileValue("intl", "iCountry");
        currency_ = ProfileValue("Intl", "sCurrency");
        WriteProfileStringA("intl", "iCountry", "33");
        WriteProfileStringA("Intl", "sCurrency", "EUR");
        SetIni("[Other]\nX=1\n");
    }
    void TearDown() override {
        for (SCENE* s : scenes_) {
            s->Destroy();
            std::free(s);
        }
        RestoreProfile("intl", "iCountry", country_);
        RestoreProfile("Intl", "sCurrency", currency_);
        platform::HeapClearFailures();
        orvex::ResetSceneLookupCaches();
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks leaked";
        EXPECT_EQ(platform::GdiLiveObjects(), gdiObjects_) << "pictures leaked";
    }

    void SetIni(const std::string& text) {
        testsupport::WriteHostFile(Host("conf.ini"), text);
        ini_ = Eng("conf.ini");
    }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    std::string Eng(const std::string& name) const { return platform::EnginePath(Host(name)); }

    // A zeroed record destroyed at the end of the test, whatever happened to it.
    SCENE* Record() {
        auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scenes_.push_back(s);
        return s;
    }
    SCENE* NewScene() {
        SCENE* s = Record();
        s->New(ini_.c_str(), nullptr);
        return s;
    }
    std::string Saved(SCENE* s, const std::string& name = "a.scn") {
        EXPECT_EQ(s->WriteFile(Eng(name).c_str()), 0);
        return testsupport::ReadHostFile(Host(name));
    }
    int LoadBytes(const std::string& bytes, SCENE** out = nullptr,
                  const std::string& name = "in.scn") {
        testsupport::WriteHostFile(Host(name), bytes);
        SCENE* t = Record();
        if (out) *out = t;
        return t->Load(Eng(name).c_str());
    }

    // A scene with every kind of saved content: texts, objects with and without prices, extra
    // data, generics with their choices, a heading, layers and two picture objects.
    SCENE* FullScene(uint32_t* wmf = nullptr) {
        SCENE* s = NewScene();
        EXPECT_TRUE(s->SetText(0, "comment"));
        EXPECT_TRUE(s->SetText(1, "client"));
        const double prices[] = {10.5, -1.0, 0.0, 1234.56, -2.5};
        for (int i = 0; i < 5; ++i) {
            int rank = AddTestObject(s, i);
            OBJECT* o = s->UseObject(rank);
            o->price = prices[i];
            o->basePrice = 3.0 + i;
        }
        s->nextObjectId = 5;
        EXPECT_TRUE(s->SetObjectExtraData(0, 7, "finish text", 12));
        POINT3D path[3] = {};
        path[1].x = 100;
        path[2].x = 100;
        path[2].y = 200;
        EXPECT_TRUE(s->SetObjectExtraData(2, 0, path, 3)); // key 0 counts points
        EXPECT_TRUE(s->SetObjectExtraData(2, 3, "x", 1));
        std::string generic(136, 'g');
        generic[0] = 'A';
        EXPECT_TRUE(s->UseMember(kMemberGenerics)->AddItem(generic.data()));
        generic[0] = 'B';
        EXPECT_TRUE(s->UseMember(kMemberGenerics)->AddItem(generic.data()));
        auto* choices = reinterpret_cast<VLIST*>(s->UseMember(kMemberGenericChoiceClusters));
        std::string choice(62, 'c');
        EXPECT_TRUE(choices->AddCluster(choice.data(), 2));
        EXPECT_TRUE(choices->AddCluster(nullptr, 0));
        std::string heading(148, 'h');
        EXPECT_TRUE(s->UseMember(kMemberHeadings)->AddItem(heading.data()));
        std::string layer(256, 'l');
        EXPECT_TRUE(s->UseMember(kMemberLayers2D)->AddItem(layer.data()));

        HDC dc = CreateMetaFileA(nullptr);
        Rectangle(dc, 0, 0, 10, 20);
        LineTo(dc, 40, 50);
        HMETAFILE w = CloseMetaFile(dc);
        HENHMETAFILE e = testsupport::EmfBuilder().Rec(EMR_RECTANGLE, {0, 0, 10, 10}).Make();
        const struct {
            uint8_t kind;
            uint32_t handle;
        } pictures[] = {{OBJTYPE_METAFILE, uint32_t(w)},
                        {kObjectKindEnhancedMetafile, uint32_t(e)}};
        for (const auto& p : pictures) {
            OBJECT* o = s->UseObject(AddTestObject(s, s->nextObjectId++));
            o->kind = p.kind;
            o->element = int32_t(p.handle);
            o->block = 3; // a wrong size: the writer takes the real one
        }
        if (wmf) *wmf = uint32_t(w);
        return s;
    }

    std::string dir_, ini_, country_, currency_;
    std::vector<SCENE*> scenes_;
    size_t blocks_ = 0;
    size_t gdiObjects_ = 0;
};

// ---- new scenes ----

TEST_F(SceneFile, NewSceneHasTheDocumentedBytes) {
    SCENE* s = NewScene();
    const std::string b = Saved(s);
    ASSERT_EQ(b.size(), 17701u); // no list holds anything yet
    EXPECT_EQ(At<uint16_t>(b, 0), 0xFECC);
    EXPECT_EQ(At<int16_t>(b, 2), 7);
    EXPECT_EQ(At<int32_t>(b, 20), 17701);
    EXPECT_EQ(At<int16_t>(b, 24), 1);
    EXPECT_EQ(At<int16_t>(b, 26), 21);
    EXPECT_EQ(At<int16_t>(b, 7248), 21);
    for (size_t off : {40u, 5646u, 5650u})
        EXPECT_EQ(At<int32_t>(b, off), -1) << off;
    EXPECT_EQ(At<double>(b, 5574), 1.0);
    EXPECT_EQ(At<double>(b, 5594), 1.0);
    for (size_t off : {5602u, 5610u, 5618u})
        EXPECT_EQ(At<double>(b, off), 1.196) << off;
    EXPECT_EQ(std::string(b.data() + 1379), "999999");
    for (size_t off : {762u, 931u, 933u, 935u})
        EXPECT_EQ(At<int16_t>(b, off), 1) << off;
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(At<int16_t>(b, 4507 + 2 * d), 1) << d;
    for (size_t off : {833u, 841u, 847u, 887u, 893u, 4501u}) {
        EXPECT_EQ(At<int16_t>(b, off), 1901) << off;
        EXPECT_EQ(At<int16_t>(b, off + 2), 1) << off;
        EXPECT_EQ(At<int16_t>(b, off + 4), 1) << off;
    }
    EXPECT_EQ(At<int32_t>(b, 437), 4000);
    EXPECT_EQ(At<int32_t>(b, 441), 4000);
    EXPECT_EQ(At<int32_t>(b, 445), 2500);
    for (size_t cursor : {6976u, 7100u}) {
        EXPECT_EQ(At<int32_t>(b, cursor), -2000);
        EXPECT_EQ(At<int32_t>(b, cursor + 4), -2000);
        EXPECT_EQ(At<int32_t>(b, cursor + 8), 0);
        EXPECT_EQ(At<double>(b, cursor + 14), M_PI / 2);
    }
    EXPECT_EQ(std::string(b.data() + 5558), "EUR");
    EXPECT_EQ(std::string(b.data() + 5566), "EUR");
    EXPECT_EQ(At<int16_t>(b, 1061), 1); // customer title
    EXPECT_EQ(At<int16_t>(b, 1260), 1); // customer country
    EXPECT_EQ(At<int32_t>(b, 5642), 0); // next object id
    EXPECT_EQ(At<uint8_t>(b, 380), 0);  // millimetres outside the two countries
    EXPECT_EQ(std::string(b.data() + 381), "mm");
    EXPECT_EQ(At<double>(b, 387), 1.0);
    EXPECT_EQ(At<int32_t>(b, 4), At<int32_t>(b, 12)); // created and updated together
}

TEST_F(SceneFile, NewSceneReadsUnitRoomAndVatFromTheIniFile) {
    struct Case {
        const char* country;
        const char* ini;
        int unit;
        int32_t room[3];
        double vat[3];
    } cases[] = {
        {"33",
         "[Scene]\nUnit=7\nDim=3000,2000,2400\nVATCoeff=1.2,0,1.055\n",
         7,
         {300, 200, 240},
         {1.2, 1.196, 1.055}},
        {"1", "[Other]\n", 3, {0, 0, 0}, {1.196, 1.196, 1.196}},
        {"2", "[Scene]\nUnit=0\nVATCoeff=1.1\n", 0, {4000, 4000, 2500}, {1.1, 1.196, 1.196}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteProfileStringA("intl", "iCountry", c.country);
        SetIni(c.ini);
        SCENE* s = NewScene();
        EXPECT_EQ(+s->unitRank, c.unit);
        if (c.room[0]) {
            EXPECT_EQ(+s->room.x, c.room[0]);
            EXPECT_EQ(+s->room.y, c.room[1]);
            EXPECT_EQ(+s->room.z, c.room[2]);
            EXPECT_EQ(+s->cursor1.pos.x, -c.room[0] / 2);
        } else {
            EXPECT_GT(+s->room.x, 0); // 4000 mm in the country's unit
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(+s->vatCoefficients[i], c.vat[i]) << i;
        EXPECT_STREQ(s->UseIniPath(), ini_.c_str());
    }
}

// ---- writing and reading back ----

TEST_F(SceneFile, WrittenAndReadSceneKeepsListsAndPictures) {
    uint32_t wmf = 0;
    SCENE* s = FullScene(&wmf);
    const std::string b = Saved(s);
    SCENE* t = nullptr;
    ASSERT_EQ(LoadBytes(b, &t), 0);
    ASSERT_EQ(t->GetObjectNb(), 7);
    for (int n = 0; n < kSceneSavedLists; ++n) {
        const LIST* a = s->UseMember(n);
        const LIST* c = t->UseMember(n);
        ASSERT_EQ(a->count, c->count) << n;
        ASSERT_EQ(a->itemSize, c->itemSize) << n;
        std::string x(
            static_cast<const char*>(a->UseItems()) ? static_cast<const char*>(a->UseItems()) : "",
            size_t(a->count) * size_t(a->itemSize));
        std::string y(
            static_cast<const char*>(c->UseItems()) ? static_cast<const char*>(c->UseItems()) : "",
            size_t(c->count) * size_t(c->itemSize));
        if (n == kMemberObjects) {
            // Picture handles are the process's own: compared below through their bits.
            for (int i = 5; i < 7; ++i) {
                Put<int32_t>(x, size_t(i) * 1051 + 56, 0);
                Put<int32_t>(y, size_t(i) * 1051 + 56, 0);
            }
        }
        EXPECT_EQ(x, y) << "list " << n;
    }
    for (int i = 5; i < 7; ++i) {
        const OBJECT* a = s->UseObject(i);
        const OBJECT* c = t->UseObject(i);
        ASSERT_NE(+c->element, 0);
        EXPECT_NE(+c->element, +a->element);
        std::string bitsA(size_t(a->block), '\0'), bitsC(size_t(c->block), '\0');
        if (a->kind == OBJTYPE_METAFILE) {
            EXPECT_EQ(GetMetaFileBitsEx(HMETAFILE(uint32_t(a->element)), 0, nullptr),
                      UINT(a->block));
            GetMetaFileBitsEx(HMETAFILE(uint32_t(a->element)), UINT(a->block), bitsA.data());
            GetMetaFileBitsEx(HMETAFILE(uint32_t(c->element)), UINT(c->block), bitsC.data());
        } else {
            EXPECT_EQ(GetEnhMetaFileBits(HENHMETAFILE(uint32_t(a->element)), 0, nullptr),
                      UINT(a->block));
            GetEnhMetaFileBits(HENHMETAFILE(uint32_t(a->element)), UINT(a->block),
                               reinterpret_cast<BYTE*>(bitsA.data()));
            GetEnhMetaFileBits(HENHMETAFILE(uint32_t(c->element)), UINT(c->block),
                               reinterpret_cast<BYTE*>(bitsC.data()));
        }
        EXPECT_EQ(bitsA, bitsC);
    }
    // The texts and the extra data read through the scene's own calls.
    EXPECT_STREQ(t->UseText(1), "client");
    int32_t length = 0;
    auto* blob = static_cast<const char*>(t->UseObjectExtraData(0, 7, &length));
    ASSERT_NE(blob, nullptr);
    EXPECT_STREQ(blob, "finish text");
    EXPECT_EQ(+t->nextObjectId, 7);
    char name[300] = {};
    EXPECT_EQ(std::string(t->GetFileName(name, sizeof name)), Eng("in.scn"));
    // The file ends with the pictures' bits: nothing more.
    size_t lists = 17701;
    for (int n = 0; n < kSceneSavedLists; ++n)
        lists += size_t(s->UseMember(n)->count) * size_t(s->UseMember(n)->itemSize);
    EXPECT_EQ(b.size(), lists + size_t(s->UseObject(5)->block) + size_t(s->UseObject(6)->block));
}

TEST_F(SceneFile, SavedCamerasAndLightComeBackOnlyWhenMarkedValid) {
    for (int32_t valid : {1, 0}) {
        SCENE* s = NewScene();
        s->store3D.perspective.field = 0.7;
        s->store3D.perspective.eye.x = 1234;
        s->store3D.elevation.flags = valid;
        s->store3D.elevation.eye.y = -55;
        std::memset(&s->store3D.light, 0x5A, sizeof s->savedViewBlock);
        SCENE* t = nullptr;
        ASSERT_EQ(LoadBytes(Saved(s)), 0) << valid;
        ASSERT_EQ(LoadBytes(Saved(s), &t), 0);
        EXPECT_EQ(+t->store3D.elevation.flags, 1); // marks the next save's copies valid
        if (valid) {
            EXPECT_EQ(+t->store3D.perspective.field, 0.7);
            EXPECT_EQ(+t->store3D.perspective.eye.x, 1234);
            EXPECT_EQ(+t->store3D.elevation.eye.y, -55);
            EXPECT_EQ(std::memcmp(&t->store3D.light, &s->store3D.light, sizeof s->savedViewBlock),
                      0);
        } else {
            EXPECT_DOUBLE_EQ(+t->store3D.perspective.field, 2.0 * std::atan(0.5));
            EXPECT_EQ(+t->store3D.perspective.eye.x, 0);
        }
    }
}

TEST_F(SceneFile, PricesInPointsAreAlsoSavedAsHundredths) {
    SCENE* s = FullScene();
    const std::string b = Saved(s);
    const size_t objects = 17701 + size_t(s->UseMember(kMemberTexts)->count);
    const struct {
        int rank;
        double price;
        int32_t hundredths;
    } cases[] = {
        {0, 10.5, 1050}, {1, -1.0, -100}, {2, 0.0, 0}, {3, 1234.56, 123456}, {4, -2.5, -249}};
    SCENE* t = nullptr;
    ASSERT_EQ(LoadBytes(b, &t), 0);
    for (const auto& c : cases) {
        EXPECT_EQ(At<int32_t>(b, objects + size_t(c.rank) * 1051 + 661), c.hundredths) << c.rank;
        EXPECT_EQ(At<int32_t>(b, objects + size_t(c.rank) * 1051 + 665),
                  int32_t((3.0 + c.rank) * 100))
            << c.rank;
        EXPECT_EQ(+t->UseObject(c.rank)->price, c.price) << c.rank;
    }
}

TEST_F(SceneFile, PictureSizeFieldIsTheRealSizeOfItsBits) {
    SCENE* s = FullScene();
    Saved(s);
    EXPECT_EQ(
        +s->UseObject(5)->block,
        int32_t(GetMetaFileBitsEx(HMETAFILE(uint32_t(s->UseObject(5)->element)), 0, nullptr)));
    EXPECT_GT(+s->UseObject(6)->block, 3);
}

TEST_F(SceneFile, WriteReplacesThePreviousFileOrLeavesItWhole) {
    SCENE* s = NewScene();
    testsupport::WriteHostFile(Host("kept.scn"), "previous");
    ASSERT_EQ(s->WriteFile(Eng("kept.scn").c_str()), 0);
    EXPECT_EQ(testsupport::ReadHostFile(Host("kept.scn")).size(), 17701u);

    // A target that cannot be replaced: the save fails and neither it nor a temporary stays.
    std::filesystem::create_directories(Host("busy.scn"));
    testsupport::WriteHostFile(Host("busy.scn/inside"), "x");
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(s->WriteFile(Eng("busy.scn").c_str()), 2005);
    EXPECT_EQ(orvex::MessageBoxLog().size(), 1u); // the system's error is shown
    EXPECT_EQ(testsupport::ReadHostFile(Host("busy.scn/inside")), "x");
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 3); // conf.ini, kept.scn, busy.scn

    EXPECT_EQ(s->WriteFile(Eng("no/such/folder/x.scn").c_str()), 2005);
    EXPECT_EQ(orvex::MessageBoxLog().size(), 2u);
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(s->WriteFile(""), 2005);
}

// Every writer on a failing disk (full, or failing to write) answers what is true. Its file's
// flush failing before the rename: not written (its own failure answer), the previous file
// whole. Its folder's flush failing once the file is renamed into place: written (its own
// success answer, last error ERROR_WRITE_FAULT: it may not have reached the disk yet), the file
// holding the bytes a save without the failure writes. No scratch file is left either way, and
// the next save is as any other.
TEST_F(SceneFile, AWriteOnAFailingDiskAnswersWhatHappenedAndTheNextWriteWorks) {
    // A scene file holds the time of its save: the clock stands still, so that every save of
    // the same scene writes the same bytes whenever the second turns.
    struct StoppedClock {
        StoppedClock() { platform::SetFakeClock(1797513385000); }
        ~StoppedClock() { platform::ClearFakeClock(); }
    } stopped;
    SCENE* scene = NewScene();
    TMEM tables;
    tables.SetDefaults();
    const std::vector<uint8_t> pixels(DibStride(5, 24) * 3, 0x5A);
    DICO dico;
    dico.Init();
    ASSERT_TRUE(dico.AddLanguage("Ident"));
    ASSERT_TRUE(dico.AddLanguage("FRA"));
    ASSERT_TRUE(dico.InsertEmptyLine(0));
    ASSERT_TRUE(dico.SetStringFromLineRank(1, 0, "Oui"));
    struct Destroyed {
        DICO& d;
        ~Destroyed() { d.Destroy(); }
    } destroyed{dico};
    struct Writer {
        const char* what;
        const char* name;
        std::function<bool(const std::string& path)> write; // the writer's answer: written
    };
    const Writer writers[] = {
        {"scene", "w.scn", [&](const std::string& p) { return scene->WriteFile(p.c_str()) == 0; }},
        {"tables' XML mirror", "w.xml",
         [&](const std::string& p) { return tables.WriteXml(p.c_str()) == 1; }},
        {"tables", "w.cfg", [&](const std::string& p) { return tables.Save(p.c_str()) == 1; }},
        {"picture", "w.bmp",
         [&](const std::string& p) { return DI6(pixels.data(), 5, 3, 24, p.c_str()) == 0; }},
        {"settings (INI)", "w.ini",
         [&](const std::string& p) {
             return WritePrivateProfileStringA("Cuisine", "Plan", "oui", p.c_str()) != FALSE;
         }},
        {"dictionary", "w.lng", [&](const std::string& p) { return dico.Save(p.c_str()) == 1; }},
    };
    const struct Stage {
        platform::FlushStage stage;
        bool written;
    } stages[] = {{platform::FlushStage::File, false}, {platform::FlushStage::Folder, true}};
    for (const Writer& w : writers)
        for (const Stage& stage : stages)
            for (int error : {ENOSPC, EIO}) {
                SCOPED_TRACE(::testing::Message()
                             << w.what << (stage.written ? ", folder" : ", file") << ", errno "
                             << error);
                // What the writer puts over the previous file (an INI file keeps its lines).
                testsupport::WriteHostFile(Host(w.name), "previous");
                ASSERT_TRUE(w.write(Eng(w.name)));
                const std::string expected = testsupport::ReadHostFile(Host(w.name));
                testsupport::WriteHostFile(Host(w.name), "previous");
                {
                    testsupport::FailingFlush disk(stage.stage, error);
                    SetLastError(0);
                    EXPECT_EQ(w.write(Eng(w.name)), stage.written);
                    if (stage.written) {
                        EXPECT_EQ(GetLastError(), DWORD(ERROR_WRITE_FAULT));
                    } else {
                        EXPECT_NE(GetLastError(), DWORD(ERROR_SUCCESS));
                    }
                    EXPECT_GE(disk.Failed(), 1);
                }
                EXPECT_EQ(testsupport::ReadHostFile(Host(w.name)),
                          stage.written ? expected : std::string("previous"));
                testsupport::WriteHostFile(Host(w.name), "previous");
                SetLastError(0);
                EXPECT_TRUE(w.write(Eng(w.name)));
                EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
                EXPECT_EQ(testsupport::ReadHostFile(Host(w.name)), expected);
                for (const auto& e : std::filesystem::directory_iterator(dir_))
                    EXPECT_FALSE(platform::IsScratchOf(Host(w.name), e.path().filename().string()))
                        << e.path();
            }
}

TEST_F(SceneFile, ASaveKeepsTheFilesPermissionsAndANewFileFollowsTheUmask) {
    SCENE* s = NewScene();
    testsupport::WriteHostFile(Host("mine.scn"), "previous");
    ::chmod(Host("mine.scn").c_str(), 0600);
    const mode_t kept = ::umask(027);
    const int first = s->WriteFile(Eng("mine.scn").c_str());
    const int second = s->WriteFile(Eng("new.scn").c_str());
    ::umask(kept);
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 0);
    struct stat st {};
    ASSERT_EQ(::stat(Host("mine.scn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(Host("new.scn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(SceneFile, ANameThePlatformWouldCutIsRefusedAndNothingIsWritten) {
    SCENE* s = NewScene();
    const std::string name = Eng(std::string(300, 'n') + ".scn");
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(s->WriteFile(name.c_str()), 2005);
    EXPECT_EQ(orvex::MessageBoxLog().size(), 1u); // the reason is shown
    orvex::ClearMessageBoxLog();
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1); // conf.ini
}

// Two processes saving a 600-object scene each to one file in a tight loop, reading it back
// after every round: the file always holds one of the two scenes whole.
TEST_F(SceneFile, TwoProcessesSavingOneSceneFileNeverMixTheirScenes) {
    platform::SetFakeClock(1'700'000'000'000LL); // saves of one scene give the same bytes
    platform::SetSaveFlush(false); // disk flushes would only make the 200 saves slow
    SCENE* scenes[2] = {NewScene(), NewScene()};
    std::string bytes[2];
    for (int k = 0; k < 2; ++k) {
        ASSERT_TRUE(scenes[k]->SetText(0, k == 0 ? "first program" : "second program"));
        for (int i = 0; i < 600; ++i)
            ASSERT_GE(AddTestObject(scenes[k], i + 1000 * k), 0);
        bytes[k] = Saved(scenes[k], "own" + std::to_string(k) + ".scn");
    }
    ASSERT_NE(bytes[0], bytes[1]);
    const std::string shared = Eng("shared.scn");
    testsupport::ExpectTwoSaversNeverMix(
        [&](int k) { return scenes[k]->WriteFile(shared.c_str()) == 0; },
        [&] { return testsupport::ReadHostFile(Host("shared.scn")); }, bytes);
    SCENE* read = nullptr;
    ASSERT_EQ(LoadBytes(testsupport::ReadHostFile(Host("shared.scn")), &read), 0);
    EXPECT_EQ(read->GetObjectNb(), 600);
    platform::SetSaveFlush(true);
    platform::ClearFakeClock();
}

TEST_F(SceneFile, ReadHeaderFromFileTakesOnlyCurrentFiles) {
    SCENE* s = NewScene();
    std::string b = Saved(s);
    std::vector<char> buffer(17701);
    const struct {
        uint16_t magic;
        int16_t format;
        size_t cut;
        int result;
    } cases[] = {
        {0xFECC, 7, 0, 1}, {0xFECC, 8, 0, 1},     {0xFEDD, 7, 0, 0},
        {0xFECC, 6, 0, 0}, {0xFECC, 7, 17700, 0},
    };
    for (const auto& c : cases) {
        std::string f = b;
        Put<uint16_t>(f, 0, c.magic);
        Put<int16_t>(f, 2, c.format);
        if (c.cut) f.resize(c.cut);
        testsupport::WriteHostFile(Host("h.scn"), f);
        EXPECT_EQ(SCENE::ReadHeaderFromFile(buffer.data(), Eng("h.scn").c_str()), c.result)
            << std::hex << c.magic << " " << c.format << " " << c.cut;
    }
    EXPECT_EQ(SCENE::ReadHeaderFromFile(buffer.data(), Eng("missing.scn").c_str()), 0);
    // The older magic loads all the same.
    Put<uint16_t>(b, 0, 0xFEDD);
    EXPECT_EQ(LoadBytes(b), 0);
}

// ---- reading errors ----

TEST_F(SceneFile, LoadRefusesBadFilesWithTheirCodes) {
    SCENE* s = FullScene();
    const std::string good = Saved(s);
    const size_t texts = size_t(s->UseMember(kMemberTexts)->count);
    const size_t objects = 17701 + texts;
    const size_t keyClusters = objects + 7 * 1051;
    auto with = [&](auto change) {
        std::string b = good;
        change(b);
        return b;
    };
    const struct {
        const char* what;
        std::string bytes;
        int code;
    } cases[] = {
        {"one byte", good.substr(0, 1), 2007},
        {"magic only", good.substr(0, 3), 2007},
        {"magic 0x1234", with([](std::string& b) { Put<uint16_t>(b, 0, 0x1234); }), 2002},
        {"format 3", with([](std::string& b) { Put<int16_t>(b, 2, 3); }), 2010},
        {"header size 17700", with([](std::string& b) { Put<int32_t>(b, 20, 17700); }), 2002},
        {"compatibility 2", with([](std::string& b) { Put<int16_t>(b, 24, 2); }), 2013},
        {"cut in the header", good.substr(0, 9000), 2007},
        {"header without lists", good.substr(0, 17701), 2007},
        {"cut inside list 1", good.substr(0, objects + 1500), 2007},
        {"cut inside a picture", good.substr(0, good.size() - 5), 2007},
        {"count above capacity", with([&](std::string& b) {
             Put<int32_t>(b, ListHeader(1) + 8, At<int32_t>(b, ListHeader(1)) - 1);
         }),
         2002},
        {"object item size 1050",
         with([](std::string& b) { Put<int16_t>(b, ListHeader(1) + 12, 1050); }), 2002},
        {"capacity beyond any block",
         with([](std::string& b) { Put<int32_t>(b, ListHeader(1) + 8, 0x7FFFFFF0); }), 2002},
        {"negative count", with([](std::string& b) { Put<int32_t>(b, ListHeader(7), -1); }), 2002},
        {"count beyond the file", with([](std::string& b) {
             Put<int32_t>(b, ListHeader(18), 100000);
             Put<int32_t>(b, ListHeader(18) + 8, 100000);
         }),
         2007},
        {"key cluster out of step", with([&](std::string& b) {
             Put<int32_t>(b, keyClusters + 8, At<int32_t>(b, keyClusters + 8) + 1);
         }),
         2002},
        {"key clusters not one per object",
         with([&](std::string& b) { Put<int32_t>(b, ListHeader(1), 6); }), 2002},
        {"negative picture size",
         with([&](std::string& b) { Put<int32_t>(b, objects + 5 * 1051 + 52, -8); }), 2002},
        {"picture size beyond the file",
         with([&](std::string& b) { Put<int32_t>(b, objects + 6 * 1051 + 52, 1 << 30); }), 2007},
        // Object values no drawing could hold: later sums and turns of them would overflow.
        {"object width beyond the drawing range",
         with([&](std::string& b) { Put<int32_t>(b, objects + 136, (1 << 28) + 1); }), 2002},
        {"object altitude beyond the drawing range",
         with([&](std::string& b) { Put<int32_t>(b, objects + 1051 + 158, -(1 << 28) - 1); }),
         2002},
        {"plan angle not a number",
         with([&](std::string& b) { Put<double>(b, objects + 2 * 1051 + 164, std::nan("")); }),
         2002},
        {"end cut angle infinite", with([&](std::string& b) {
             Put<double>(b, objects + 3 * 1051 + 379, std::numeric_limits<double>::infinity());
         }),
         2002},
    };
    for (const auto& c : cases) {
        SCENE* t = nullptr;
        EXPECT_EQ(LoadBytes(c.bytes, &t), c.code) << c.what;
        // Whatever the result, the record can be destroyed: no handle from the file survives.
        for (int i = 0; i < t->GetObjectNb(); ++i) {
            const OBJECT* o = t->UseObject(i);
            if (o->kind == OBJTYPE_METAFILE || o->kind == kObjectKindEnhancedMetafile) {
                EXPECT_TRUE(o->element == 0 || i >= 5) << c.what;
            }
        }
    }
    // The range is generous: a room kilometres wide still loads.
    {
        SCENE* t = nullptr;
        EXPECT_EQ(LoadBytes(with([&](std::string& b) {
                      Put<int32_t>(b, objects + 150, 1 << 28);
                      Put<int32_t>(b, objects + 136, 100000000);
                  }),
                            &t),
                  0);
    }
    SCENE* t = Record();
    EXPECT_EQ(t->Load(Eng("missing.scn").c_str()), 2005);
    EXPECT_EQ(t->UseMember(kMemberFileName)->data, 0u); // no name held by a dead record
    EXPECT_EQ(t->Load(nullptr), 2005);
}

// The unit factor divides every length: one that is not a positive finite number is taken
// from the unit's rank when that rank is known, else the file is refused with the data error.
// The light and the cameras of a damaged file whose figures are no number load as defaults:
// the light of the settings (45, -45 degrees), a new scene's angles and field, the camera's
// caches built again from them. The store takes the file's copies only when they are marked
// valid; otherwise it keeps its own record.
TEST_F(SceneFile, ViewRecordsThatAreNoNumberLoadAsDefaults) {
    SCENE* s = NewScene();
    s->store3D.light.horizontal = 0.3;
    s->store3D.light.vertical = -0.2;
    s->store3D.perspective.h = 0.5;
    s->store3D.perspective.v = 0.1;
    s->store3D.perspective.UpdateTrigAndClipPlanes();
    const std::string good = Saved(s);
    const size_t savedLight = offsetof(SCENE, savedViewBlock);
    const size_t savedPersp = offsetof(SCENE, savedPerspective);
    const size_t savedElev = offsetof(SCENE, savedElevation);
    enum What { LightH, LightV, PerspH, PerspV, PerspField, PerspCos, ElevH };
    const struct {
        const char* what;
        size_t at;
        bool copiesValid;
        What field;
    } cases[] = {
        {"saved light, horizontal", savedLight + offsetof(LIGHT, horizontal), true, LightH},
        {"saved light, vertical", savedLight + offsetof(LIGHT, vertical), true, LightV},
        {"saved perspective, h", savedPersp + offsetof(OBSERVER, h), true, PerspH},
        {"saved perspective, v", savedPersp + offsetof(OBSERVER, v), true, PerspV},
        {"saved perspective, field", savedPersp + offsetof(OBSERVER, field), true, PerspField},
        {"saved perspective, cosine cache", savedPersp + offsetof(OBSERVER, cosH), true, PerspCos},
        {"saved elevation, h", savedElev + offsetof(OBSERVER, h), true, ElevH},
        // Copies not marked valid are not taken: the store keeps its own sound record.
        {"saved light, copies not valid", savedLight + offsetof(LIGHT, horizontal), false, LightH},
        {"saved perspective, copies not valid", savedPersp + offsetof(OBSERVER, v), false, PerspV},
    };
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    for (const auto& c : cases) {
        for (const double bad : {nan, inf, -inf}) {
            SCOPED_TRACE(testing::Message() << c.what << " = " << bad);
            std::string b = good;
            Put<int32_t>(b, savedElev + offsetof(OBSERVER, flags), c.copiesValid ? 1 : 0);
            Put<double>(b, c.at, bad);
            SCENE* t = nullptr;
            ASSERT_EQ(LoadBytes(b, &t), 0);
            const LIGHT& l = t->store3D.light;
            EXPECT_TRUE(std::isfinite(l.horizontal) && std::isfinite(l.vertical));
            if (c.copiesValid && (c.field == LightH || c.field == LightV)) {
                EXPECT_DOUBLE_EQ(+l.horizontal, geom::kPi / 4);
                EXPECT_DOUBLE_EQ(+l.vertical, -geom::kPi / 4);
            } else if (c.copiesValid) {
                EXPECT_EQ(+l.horizontal, 0.3); // the sound light is kept
            }
            for (const OBSERVER* o : {&t->store3D.perspective, &t->store3D.elevation}) {
                for (double d : {+o->h, +o->v, +o->field, +o->cosH, +o->negSinH, +o->cosV,
                                 +o->negSinV})
                    EXPECT_TRUE(std::isfinite(d)) << d;
            }
            // The damaged camera's caches are built again (a sound one's are left for their
            // first use).
            const OBSERVER* damaged = c.field == ElevH                      ? &t->store3D.elevation
                                      : c.field == LightH || c.field == LightV ? nullptr
                                                                              : &t->store3D.perspective;
            if (damaged && c.copiesValid) {
                EXPECT_DOUBLE_EQ(+damaged->cosH, std::cos(damaged->h));
                EXPECT_DOUBLE_EQ(+damaged->negSinV, -std::sin(damaged->v));
            }
            if (!c.copiesValid) continue;
            const OBSERVER& p = t->store3D.perspective;
            switch (c.field) {
            case PerspH:
                EXPECT_EQ(+p.h, 0.0);
                break;
            case PerspV:
                EXPECT_EQ(+p.v, 0.0);
                break;
            case PerspField:
                EXPECT_DOUBLE_EQ(+p.field, 2.0 * std::atan(0.5));
                break;
            case PerspCos:
                EXPECT_EQ(+p.h, 0.5); // its angle kept, its caches built again
                break;
            case ElevH:
                EXPECT_EQ(+t->store3D.elevation.h, 0.0);
                break;
            default:
                break;
            }
        }
    }
}

TEST_F(SceneFile, AUnitFactorThatIsNotAPositiveNumberIsTakenFromTheRankOrRefused) {
    SCENE* s = NewScene();
    const std::string good = Saved(s);
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        double factor;
        uint8_t rank;
        int code;
        double loaded; // the factor of the loaded scene
    } cases[] = {
        {nan, 7, 0, 10.0},    {-10.0, 7, 0, 10.0}, {inf, 0, 0, 1.0}, {0.0, 0, 0, 1.0},
        {nan, 200, 2002, 0.0}, {-inf, 12, 2002, 0.0}, {0.0, 255, 2002, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " rank " << int(c.rank));
        std::string b = good;
        Put<double>(b, offsetof(SCENE, mmPerUnit), c.factor);
        Put<uint8_t>(b, offsetof(SCENE, unitRank), c.rank);
        SCENE* t = nullptr;
        ASSERT_EQ(LoadBytes(b, &t), c.code);
        if (c.code == 0) {
            EXPECT_EQ(+t->mmPerUnit, c.loaded);
            EXPECT_EQ(t->MMToSceneUnit(2500), int32_t(2500 / c.loaded));
        }
    }
    // A record whose factor is not a number still converts to a number.
    SCENE* t = Record();
    t->mmPerUnit = nan;
    EXPECT_EQ(t->MMToSceneUnit(2500), 2500);
    t->mmPerUnit = 0;
}

// Creation and save times come from the platform clock: pinned, two saves of one scene hold
// the same bytes.
TEST_F(SceneFile, SceneTimesFollowThePlatformClock) {
    platform::SetFakeClock(INT64_C(1700000000000));
    SCENE* s = NewScene();
    EXPECT_EQ(+s->creationTime, 1700000000);
    const std::string first = Saved(s, "a.scn");
    platform::AdvanceFakeClock(0);
    const std::string second = Saved(s, "b.scn");
    EXPECT_EQ(first, second);
    EXPECT_EQ(At<int32_t>(first, offsetof(SCENE, saveTime)), 1700000000);
    platform::AdvanceFakeClock(5000);
    EXPECT_EQ(At<int32_t>(Saved(s, "c.scn"), offsetof(SCENE, saveTime)), 1700000005);
    platform::ClearFakeClock();
}

// Two scenes made alike in one process live in other heap blocks and hold other run-time
// state; their files are the same all the same, with no block handle and no run-time tail in
// them, while the records in memory keep theirs.
TEST_F(SceneFile, ScenesMadeAlikeSaveTheSameBytes) {
    platform::SetFakeClock(INT64_C(1700000000000));
    auto make = [&] {
        SCENE* s = NewScene();
        EXPECT_TRUE(s->SetText(0, "comment"));
        for (int i = 0; i < 3; ++i) AddTestObject(s, i);
        return s;
    };
    SCENE* a = make();
    SCENE* b = make();
    ASSERT_NE(a->UseMember(kMemberObjects)->data, b->UseMember(kMemberObjects)->data);
    const std::string first = Saved(a, "a.scn");
    EXPECT_EQ(first, Saved(b, "b.scn"));
    for (int n = 0; n < kSceneMemberCount; ++n) {
        const size_t at = size_t(reinterpret_cast<const uint8_t*>(a->UseMember(n)) -
                                 reinterpret_cast<const uint8_t*>(a));
        if (at < size_t(kSceneTailStart)) {
            EXPECT_EQ(At<uint32_t>(first, at + offsetof(LIST, data)), 0u) << n;
        }
    }
    EXPECT_EQ(first.substr(kSceneTailStart, kSceneSize - kSceneTailStart),
              std::string(kSceneSize - kSceneTailStart, '\0'))
        << "the run-time tail is written as zeros";
    EXPECT_NE(a->UseMember(kMemberObjects)->data, 0u);
    EXPECT_EQ(+a->UseMember(kMemberObjects)->count, 3);
    // And the file reads back into a scene with its objects.
    SCENE* t = nullptr;
    ASSERT_EQ(LoadBytes(first, &t), 0);
    EXPECT_EQ(+t->UseMember(kMemberObjects)->count, 3);
    platform::ClearFakeClock();
}

// A kitchen of 2,000 objects (placed, sized, priced, some with extra data) saves its lists as
// the writer always has: the bytes after the record are those recorded from it (FNV-1a, 64
// bits) from the writer as it stood before the scale work. Read back and saved again, its lists
// are the same, byte for byte.
TEST_F(SceneFile, AKitchenSavesTheBytesItAlwaysHasAndReadsBackToThem) {
    platform::SetFakeClock(INT64_C(1700000000000));
    SCENE* s = NewScene();
    ASSERT_TRUE(s->SetText(0, "kitchen"));
    std::mt19937 random(104);
    for (int i = 0; i < 2000; ++i) {
        const int rank = AddTestObject(s, i + 1);
        ASSERT_GE(rank, 0);
        OBJECT* o = s->UseObject(rank);
        o->pos = POINT3D{int32_t(random() % 12000), int32_t(random() % 700000), 0, 0};
        o->size = POINT3D{300 + int32_t(random() % 500), 580, 720, 0};
        o->price = double(random() % 100000) / 100;
        o->basePrice = o->price / 2;
        o->kind = uint8_t(OBJTYPE_STANDARD);
        std::snprintf(o->reference, sizeof o->reference, "MB%04d", int(random() % 10000));
        if (i % 7 == 0) {
            const std::string finish = "finish " + std::to_string(i);
            ASSERT_TRUE(s->SetObjectExtraData(rank, 7, finish.c_str(), int(finish.size()) + 1));
        }
    }
    s->nextObjectId = 2001;
    const std::string first = Saved(s, "kitchen.scn");
    uint64_t hash = 0xcbf29ce484222325u;
    for (size_t i = size_t(kSceneSize); i < first.size(); ++i)
        hash = (hash ^ uint8_t(first[i])) * 0x100000001b3u;
    EXPECT_EQ(first.size(), size_t(kKitchenFileSize));
    EXPECT_EQ(hash, kKitchenListsHash);
    SCENE* t = nullptr;
    ASSERT_EQ(LoadBytes(first, &t), 0);
    EXPECT_EQ(+t->GetObjectNb(), 2000);
    // The record takes the name and state of the reading; the lists come back as they were.
    const std::string again = Saved(t, "again.scn");
    ASSERT_EQ(again.size(), first.size());
    EXPECT_TRUE(again.compare(size_t(kSceneSize), std::string::npos, first, size_t(kSceneSize),
                              std::string::npos) == 0)
        << "the lists read back save other bytes";
    platform::ClearFakeClock();
}

TEST_F(SceneFile, AFileThatOnlyLengthensStillLoads) {
    SCENE* s = FullScene();
    std::string b = Saved(s) + std::string(5000, '\x7F');
    EXPECT_EQ(LoadBytes(b), 0);
    // A header without lists loads when every saved list is empty.
    EXPECT_EQ(LoadBytes(Saved(NewScene(), "empty.scn")), 0);
}

TEST_F(SceneFile, AByteListOfAnotherItemSizeIsResetAndSteppedOver) {
    SCENE* s = FullScene();
    std::string b = Saved(s);
    size_t at = 17701;
    for (int n = 0; n < 13; ++n)
        at += size_t(s->UseMember(n)->count) * size_t(s->UseMember(n)->itemSize);
    Put<int32_t>(b, ListHeader(13), 3);
    Put<int32_t>(b, ListHeader(13) + 8, 3);
    Put<int16_t>(b, ListHeader(13) + 12, 2);
    b.insert(at, "\x01\x02\x03\x04\x05\x06", 6);
    SCENE* t = nullptr;
    ASSERT_EQ(LoadBytes(b, &t), 0);
    EXPECT_EQ(+t->UseMember(13)->count, 0);
    EXPECT_EQ(+t->UseMember(13)->itemSize, 1);
    const LIST* heading = t->UseMember(kMemberHeadings);
    ASSERT_EQ(+heading->count, 1);
    EXPECT_EQ(std::memcmp(heading->UseItem(0), s->UseMember(kMemberHeadings)->UseItem(0), 148), 0);
    EXPECT_EQ(+t->UseObject(5)->kind, OBJTYPE_METAFILE);
    EXPECT_NE(+t->UseObject(5)->element, 0);

    Put<int16_t>(b, ListHeader(13) + 12, -2); // no size to step over by
    EXPECT_EQ(LoadBytes(b), 2002);
}

// Files of formats 4 to 6: a 3,660-byte header, an estimate block when either of two of its
// fields is set, possibly billbook lines behind a 720-byte block, then the lists.
TEST_F(SceneFile, OlderFormatsReadTheirEstimateBlockAndBillbookLines) {
    std::string header(3660, '\0');
    Put<uint16_t>(header, 0, 0xFECC);
    Put<int16_t>(header, 2, 6);
    Put<int16_t>(header, 1823, 20); // old data version
    std::string billbook(550, '\0');
    for (size_t i = 0; i < billbook.size(); ++i)
        billbook[i] = char('A' + i % 26);
    std::string estimate(4259, '\0');
    Put<int16_t>(estimate, 4255, 720);
    std::string withEstimate = header;
    Put<int32_t>(withEstimate, 1472, 1);
    const std::string full =
        withEstimate + estimate + std::string(718, '\0') + std::string("\x26\x02", 2) + billbook;

    SCENE* t = nullptr;
    ASSERT_EQ(LoadBytes(header, &t), 0);
    EXPECT_EQ(+t->format, 7);
    EXPECT_EQ(+t->dataVersion, 21);
    EXPECT_EQ(+t->statusRank, 1);
    EXPECT_EQ(+t->acceptanceDate.year, 1901);

    ASSERT_EQ(LoadBytes(full, &t), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t->billbook), 550), billbook);

    const struct {
        const char* what;
        size_t length;
    } cuts[] = {{"in the header", 3000},
                {"in the estimate block", 3660 + 100},
                {"before the billbook count", 3660 + 4259 + 718},
                {"in the billbook", full.size() - 1}};
    for (const auto& c : cuts)
        EXPECT_EQ(LoadBytes(full.substr(0, c.length)), 2007) << c.what;
    std::string oldest = header;
    Put<int16_t>(oldest, 2, 3);
    EXPECT_EQ(LoadBytes(oldest), 2010);
}

TEST_F(SceneFile, ReadingPutsDefaultsIntoFieldsOlderWritersLeftEmpty) {
    SCENE* s = NewScene();
    std::string b = Saved(s);
    Put<int32_t>(b, 561, 0);   // plan grid x step
    Put<double>(b, 413, 0.0);  // millimetres per length unit
    Put<int32_t>(b, 445, 0);   // room height
    Put<int32_t>(b, 48, 2600); // default wall height
    Put<double>(b, 5594, 0.0); // sales coefficient
    Put<int32_t>(b, 266, 40);  // dimension text and symbol sizes
    Put<int32_t>(b, 270, 150);
    Put<int32_t>(b, 7228, 0); // angular pair without symbol size
    Put<int32_t>(b, 7236, 9); // radius pair kept
    Put<int32_t>(b, 7232, 8);
    Put<int32_t>(b, 11800, 0x12345678); // run-time tail: ignored
    SCENE* t = nullptr;
    ASSERT_EQ(LoadBytes(b, &t), 0);
    for (const SCENEGRID& g : t->grids) {
        EXPECT_EQ(+g.step[0], 500);
        EXPECT_EQ(+g.step[2], 500);
        EXPECT_EQ(+g.flags, 1);
    }
    EXPECT_EQ(std::string(t->lengthLabel), "m");
    EXPECT_EQ(std::string(t->areaLabel), "m2");
    EXPECT_EQ(+t->volumeFactor, 1e9);
    EXPECT_EQ(+t->room.z, 2600);
    EXPECT_EQ(+t->salesCoefficient, 1.0);
    EXPECT_EQ(+t->angularCote[0], 40);
    EXPECT_EQ(+t->angularCote[1], 150);
    EXPECT_EQ(+t->radiusCote[0], 8);
    EXPECT_EQ(+t->radiusCote[1], 9);
    EXPECT_DOUBLE_EQ(+t->store3D.perspective.field, 2.0 * std::atan(0.5));
    EXPECT_EQ(+t->store3D.perspective.eyeStep, 65);
    EXPECT_EQ(+t->currentHeading, -1);
    EXPECT_EQ(+t->currentGeneric, -1);
}

// ---- damaged files ----

int64_t Checked(int code) {
    switch (code) {
    case 0:
    case 2002:
    case 2003:
    case 2007:
    case 2010:
    case 2013:
        return code;
    default:
        return -1;
    }
}

TEST_F(SceneFile, DamagedFilesGiveErrorCodesNeverACrash) {
    SCENE* s = FullScene();
    const std::string good = Saved(s);
    std::mt19937 rng(3402);
    for (int round = 0; round < 300; ++round) {
        std::string bad = testsupport::Damage(good, rng, good.size());
        SCENE* t = nullptr;
        int code = LoadBytes(bad, &t);
        EXPECT_NE(Checked(code), -1) << "round " << round << " code " << code;
    }
    for (size_t cut = 0; cut < good.size(); cut += 613) {
        int code = LoadBytes(good.substr(0, cut));
        EXPECT_TRUE(code == 2007 || code == 2002) << "cut " << cut << " code " << code;
    }
}

TEST_F(SceneFile, ExtremeFiguresInEveryListHeaderAreRefused) {
    SCENE* s = FullScene();
    const std::string good = Saved(s);
    const int32_t extremes[] = {-1, INT32_MIN, INT32_MAX, 0x7FFFFFF0, 1 << 20, 0x10000};
    for (int n = 0; n < kSceneSavedLists; ++n) {
        for (int32_t v : extremes) {
            for (size_t field : {0u, 8u}) { // count, capacity
                std::string b = good;
                Put<int32_t>(b, ListHeader(n) + field, v);
                if (field == 0) Put<int32_t>(b, ListHeader(n) + 8, v); // capacity follows
                int code = LoadBytes(b);
                EXPECT_NE(Checked(code), -1) << n << " " << field << " " << v;
                if (field == 0 && v != 0) {
                    EXPECT_NE(code, 0) << n << " " << v;
                }
            }
            std::string b = good;
            Put<int16_t>(b, ListHeader(n) + 12, int16_t(v));
            int code = LoadBytes(b);
            EXPECT_NE(Checked(code), -1) << n << " size " << v;
            if (s->UseMember(n)->count > 0) {
                EXPECT_NE(code, 0) << n << " size " << v;
            }
        }
    }
}

// ---- file names ----

TEST_F(SceneFile, BuildFileNameFormatsAndCleansTheInternalNumber) {
    SCENE* s = NewScene();
    s->creationTime = int32_t(0x5F5E1000);
    const struct {
        const char* number;
        int version;
        const char* name;
    } cases[] = {
        {"1234", 3, "5F5E1000_1234_03.scn"},
        {"12", 1, "5F5E1000_0012_01.scn"},
        {"", 12, "5F5E1000_0000_12.scn"},
        {"..\\..\\x", 2, "5F5E1000_.._.._x_02.scn"},
        {"a/b:c*d?", 4, "5F5E1000_a_b_c_d__04.scn"},
        {"..", 5, "5F5E1000_00.._05.scn"},
    };
    for (const auto& c : cases) {
        std::memset(s->estimateInternalNumber, 0, sizeof s->estimateInternalNumber);
        std::memcpy(s->estimateInternalNumber, c.number, std::strlen(c.number));
        s->estimateVersion = int16_t(c.version);
        char out[300] = {};
        s->BuildFileName("C:\\Scenes", out, sizeof out);
        EXPECT_EQ(std::string(out), std::string("C:\\Scenes\\") + c.name) << c.number;
    }
}

} // namespace

// A unit factor or a zoom window that would let what is dropped land beyond the bounds the
// reader holds objects to is damage, refused at the load (a factor outside the sound range is
// taken from the unit's rank when it names a unit, as a factor that is no number is).
TEST_F(SceneFile, UnitFactorsAndZoomWindowsBeyondAnyDrawingAreRefusedAtLoad) {
    SCENE* s = NewScene();
    const std::string good = Saved(s);
    auto factor = [](double f, uint8_t rank) {
        return [=](std::string& b) {
            Put<double>(b, offsetof(SCENE, mmPerUnit), f);
            Put<uint8_t>(b, offsetof(SCENE, unitRank), rank);
        };
    };
    auto zoom = [](size_t field, int view, int axis, int32_t v) {
        return [=](std::string& b) { Put<int32_t>(b, field + size_t(8 * view + 4 * axis), v); };
    };
    const struct {
        const char* what;
        std::function<void(std::string&)> change;
        int code;
        double loaded;
    } cases[] = {
        {"factor 1e-9, no unit at its rank", factor(1e-9, 200), 2002, 0},
        {"factor 1e-300", factor(1e-300, 200), 2002, 0},
        {"a denormal factor", factor(4.9e-324, 200), 2002, 0},
        {"factor 1e12", factor(1e12, 200), 2002, 0},
        {"factor 1e-9, the unit of rank 7", factor(1e-9, 7), 0, 10.0},
        {"plan zoom centre at x = 400,000,000", zoom(offsetof(SCENE, zoomCentre), 0, 0, 400000000),
         2002, 0},
        {"elevation zoom centre far below", zoom(offsetof(SCENE, zoomCentre), 1, 1, -(1 << 29)), 2002, 0},
        {"second zoom corner far", zoom(offsetof(SCENE, zoomSecond), 2, 0, INT32_MAX), 2002, 0},
        {"zoom centre at the bound", zoom(offsetof(SCENE, zoomCentre), 0, 0, 1 << 28), 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string b = good;
        c.change(b);
        SCENE* t = nullptr;
        ASSERT_EQ(LoadBytes(b, &t), c.code);
        if (c.code == 0 && c.loaded > 0) {
            EXPECT_EQ(+t->mmPerUnit, c.loaded);
        }
    }
}

// The engine never writes a scene its reader would refuse: an object beyond the reader's bounds,
// an unsound unit factor or zoom window makes the save fail with the data error, the old file
// kept whole and still readable.
TEST_F(SceneFile, AScenesItsReaderWouldRefuseIsNotSavedAndTheOldFileStays) {
    SCENE* s = FullScene();
    const std::string before = Saved(s);
    OBJECT* o = s->UseObject(0);
    ASSERT_NE(o, nullptr);
    const POINT3D pos = o->pos;
    const double factor = s->mmPerUnit;
    const int32_t centre = s->zoomCentre[0][0];
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"an object dropped past the bound", [&] { s->UseObject(0)->pos.x = (1 << 28) + 1; }},
        {"a plinth held at INT32_MIN", [&] { s->UseObject(0)->pos.z = INT32_MIN; }},
        {"a tiny unit factor", [&] { s->mmPerUnit = 1e-9; }},
        {"a far zoom centre", [&] { s->zoomCentre[0][0] = 400000000; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        EXPECT_EQ(s->WriteFile(Eng("a.scn").c_str()), 2002);
        EXPECT_EQ(testsupport::ReadHostFile(Host("a.scn")), before);
        s->UseObject(0)->pos = pos;
        s->mmPerUnit = factor;
        s->zoomCentre[0][0] = centre;
    }
    EXPECT_EQ(LoadBytes(before), 0);
    EXPECT_EQ(s->WriteFile(Eng("a.scn").c_str()), 0) << "mended, it saves";
}
