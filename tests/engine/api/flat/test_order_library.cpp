// Suppliers' order libraries through liborvex.so: real libraries copied into the engine's
// folder, named by the supplier list, probed for their six functions and called with a block
// registered for the call alone; the order export with its worktop DXF files.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/order_library.h"
#include "engine/model/tables/suplist.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "tests/support/test_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using flattest::FlatTest;
namespace fs = std::filesystem;

POINT3D P(int32_t x, int32_t y, int32_t z) {
    POINT3D p{};
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// What the hook saw of the scene during the last call.
SCENE* g_scene = nullptr;
uint32_t g_seenOptions = 0;
void SeeAndChangeOptions(int32_t) {
    if (!g_scene) return;
    g_seenOptions = g_scene->options1;
    g_scene->options1 = 0x00000001u; // the library meddles with the word
}

class OrderLibrary : public FlatTest {
  protected:
    void SetUp() override {
        std::error_code ec;
        library_ = Engine("libordplain.so");
        fs::copy_file(ORVEX_ORDERPLAIN, library_, fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
        // Held open by the test, so that the engine's load meets the same instance and the
        // test can set its hook and answer.
        handle_ = dlopen(library_.c_str(), RTLD_NOW);
        ASSERT_NE(handle_, nullptr) << dlerror();
        setHook_ = reinterpret_cast<void (*)(void (*)(int32_t))>(dlsym(handle_, "ORDERLIB_SetHook"));
        setAnswer_ = reinterpret_cast<void (*)(int)>(dlsym(handle_, "ORDERLIB_SetAnswer"));
        ASSERT_TRUE(setHook_ && setAnswer_);
        setAnswer_(1);
        folder_ = testsupport::MakeTestFolder("orders");
        fs::create_directories(folder_ + "/ORD");
        log_ = folder_ + "/orderlib.log";
        setenv("ORDERLIB_LOG", log_.c_str(), 1);
        list_.Create();
        scene_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scene_->mmPerUnit = 1.0;
        scene_->Create();
        scene_->SetConfig("", nullptr, &list_);
        g_scene = scene_;
    }
    void TearDown() override {
        g_scene = nullptr;
        if (setHook_) setHook_(nullptr);
        if (scene_) scene_->Destroy();
        std::free(scene_);
        list_.Destroy();
        if (handle_) dlclose(handle_);
        platform::ui::SetKeyDown(VK_CONTROL, false);
        unsetenv("ORDERLIB_LOG");
        std::error_code ec;
        fs::remove(library_, ec);
        fs::remove(Engine("orders.ini"), ec);
        fs::remove_all(folder_, ec);
        FlatTest::TearDown();
    }
    void AddSupplier(const char* id, const char* library, uint16_t flags, const char* catalog) {
        SUPPLIERDATA d;
        d.Create();
        std::strcpy(d.supplier.identifier, id);
        std::strcpy(d.supplier.name, id);
        std::strcpy(d.supplier.computerFile, library);
        d.supplier.flags = flags;
        ASSERT_EQ(SUPPLIERDATA_AddCatalogOf(&d, catalog, catalog, nullptr, 0), 1);
        ASSERT_EQ(SUPLIST_InsertSupplierData(&list_, list_.suppliers.count, &d), 1);
        d.Destroy();
    }
    // A worktop (plan object, kind 4) of a catalogue with a rectangular path.
    int AddWorktop(int32_t id, int32_t number, const char* catalog, uint32_t state = 0) {
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        std::memcpy(o.catalog, catalog, std::min(sizeof o.catalog, std::strlen(catalog)));
        o.kind = 4;
        o.id = id;
        o.number = number;
        o.state = state;
        o.host = o.parent = -1;
        o.generic = -1;
        o.size = P(1200, 650, 38);
        o.order = scene_->GetObjectNb();
        EXPECT_TRUE(scene_->UseMember(kMemberObjects)->AddItem(&o));
        EXPECT_TRUE(reinterpret_cast<VLIST*>(scene_->UseMember(kMemberExtraKeyClusters))->AddCluster(nullptr, 0));
        const int rank = o.order;
        const POINT3D path[4] = {P(0, 0, 0), P(1200, 0, 0), P(1200, 650, 0), P(0, 650, 0)};
        // The path is kept in points.
        EXPECT_EQ(scene_->SetObjectExtraData(rank, 0, path, 4), 1);
        return rank;
    }
    std::string Order() const { return platform::EnginePath(folder_ + "/ORD/ORDER.TXT"); }

    std::string library_, folder_, log_;
    void* handle_ = nullptr;
    void (*setHook_)(void (*)(int32_t)) = nullptr;
    void (*setAnswer_)(int) = nullptr;
    SUPLIST list_{};
    SCENE* scene_ = nullptr;
};

constexpr const char* kDxfHead =
    "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n"
    "  0\r\nTABLE\r\n  2\r\nLAYER\r\n 70\r\n255\r\n";
constexpr const char* kDxfTail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";

TEST_F(OrderLibrary, WorktopDxfFilesBesideTheOrderFile) {
    AddSupplier("WOOD", "ordplain.dll", kSupplierWorktopDxf, "DEMO");
    AddWorktop(12, 1, "DEMO");
    AddWorktop(15, 2, "DEMO");
    AddWorktop(17, 3, "DEMO", 0x4000); // its state keeps it out
    AddWorktop(19, 4, "OTHER");         // not of that supplier's catalogues

    EXPECT_EQ(orvex::ExportOrderFile(scene_, "WOOD", nullptr, 2024, 12, nullptr, Order().c_str()),
              1);
    for (const char* name : {"ORDER-12-1.dxf", "ORDER-15-2.dxf"}) {
        SCOPED_TRACE(name);
        const std::string dxf = testsupport::ReadHostFile(folder_ + "/ORD/" + name);
        ASSERT_GT(dxf.size(), std::strlen(kDxfHead) + std::strlen(kDxfTail));
        EXPECT_EQ(dxf.substr(0, std::strlen(kDxfHead)), kDxfHead);
        EXPECT_EQ(dxf.substr(dxf.size() - std::strlen(kDxfTail)), kDxfTail);
        EXPECT_NE(dxf.find("  0\r\nLAYER\r\n  2\r\nPIECE\r\n  6\r\nCONTINUOUS\r\n 62\r\n174\r\n"),
                  std::string::npos);
        EXPECT_NE(dxf.find("LINE\r\n  8\r\n0\r\n"), std::string::npos) << dxf;
    }
    EXPECT_FALSE(fs::exists(folder_ + "/ORD/ORDER-17-3.dxf"));
    EXPECT_FALSE(fs::exists(folder_ + "/ORD/ORDER-19-4.dxf"));
    // Without a supplier every worktop but the one kept out by its state.
    EXPECT_EQ(orvex::ExportWorktopsPathInDxf(scene_, Order().c_str(), nullptr), 3);
    EXPECT_TRUE(fs::exists(folder_ + "/ORD/ORDER-19-4.dxf"));
    EXPECT_FALSE(fs::exists(folder_ + "/ORD/ORDER-17-3.dxf"));
    // A folder that does not exist: the first file fails and stops the export.
    EXPECT_EQ(orvex::ExportWorktopsPathInDxf(
                  scene_, platform::EnginePath(folder_ + "/NONE/ORDER.TXT").c_str(), nullptr),
              0);
}

TEST_F(OrderLibrary, ExportAnswersWhatTheLibraryAnswered) {
    AddSupplier("WOOD", "ordplain.dll", kSupplierWorktopDxf, "DEMO");
    AddSupplier("NOLIB", "missing.dll", kSupplierWorktopDxf, "DEMO");
    AddSupplier("NODOT", "ordplain", 0, "DEMO");
    AddWorktop(12, 1, "DEMO");

    // An unknown supplier: 0, nothing called, no file.
    EXPECT_EQ(orvex::ExportOrderFile(scene_, "NOBODY", nullptr, 2024, 12, nullptr, Order().c_str()),
              0);
    EXPECT_FALSE(fs::exists(folder_ + "/ORD/ORDER-12-1.dxf"));
    EXPECT_FALSE(fs::exists(log_));
    // A missing library: 0, the DXF files written all the same.
    EXPECT_EQ(orvex::ExportOrderFile(scene_, "NOLIB", nullptr, 2024, 12, nullptr, Order().c_str()),
              0);
    EXPECT_TRUE(fs::exists(folder_ + "/ORD/ORDER-12-1.dxf"));
    EXPECT_FALSE(fs::exists(folder_ + "/ORD/ORDER.TXT"));
    // A name without a dot means no library: no call.
    EXPECT_EQ(orvex::ExportOrderFile(scene_, "NODOT", nullptr, 2024, 12, nullptr, Order().c_str()),
              0);
    EXPECT_FALSE(fs::exists(log_));
    // The library writes the order file the block names, and answers 1.
    EXPECT_EQ(orvex::ExportOrderFile(scene_, "WOOD", "CMD-1", 2024, 12, nullptr, Order().c_str()),
              1);
    EXPECT_EQ(testsupport::ReadHostFile(folder_ + "/ORD/ORDER.TXT"),
              "GenerateOrder file=" + Order() + " week=12 year=2024 object=-1 supplier=WOOD dir=\r\n");
    // A library answering 0 is answered 0.
    setAnswer_(0);
    EXPECT_EQ(orvex::ExportOrderFile(scene_, "WOOD", nullptr, 2024, 12, nullptr, Order().c_str()),
              0);
}

TEST_F(OrderLibrary, BlockAndOptionWordLiveForTheCallAlone) {
    AddSupplier("WOOD", "ordplain.dll", 0, "DEMO");
    setHook_(&SeeAndChangeOptions);
    scene_->options1 = kSceneOrderCallCleared | 0x00000100u;
    const uint32_t before = scene_->options1;
    EXPECT_EQ(orvex::GenerateOrder(scene_, "WOOD", nullptr, 0, nullptr, Order().c_str(), 2024, 3, 0,
                                   nullptr),
              1);
    EXPECT_EQ(g_seenOptions, 0x00000100u) << "the bit is cleared during the call";
    EXPECT_EQ(scene_->options1, before) << "and the word restored although the library changed it";
    // The handle the library kept names nothing any more.
    auto* last = reinterpret_cast<int32_t (*)()>(dlsym(handle_, "ORDERLIB_LastBlock"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(A10011(last()), 0);
}

TEST_F(OrderLibrary, FunctionsOfferedBySuppliers) {
    AddSupplier("A", "nolib.dll", 0, "DEMO");
    AddSupplier("B", "ordplain.dll", 0, "DEMO");
    AddSupplier("C", "", 0, "DEMO");
    LIST ids{};
    // GetFileName (5) is offered by nobody; GenerateOrder (0) and CheckOrder (2) by B.
    EXPECT_EQ(SUPLIST_GetListForDllFunction(&list_, 5, &ids), 3);
    EXPECT_EQ(ids.count, 0);
    EXPECT_EQ(SUPLIST_GetListForDllFunction(&list_, 2, &ids), 3);
    ASSERT_EQ(ids.count, 1);
    EXPECT_EQ(ids.itemSize, 32);
    EXPECT_STREQ(static_cast<const char*>(ids.UseItem(0)), "B");
    ids.Destroy();
    const SUPPLIER* b = list_.UseSupplier(1);
    EXPECT_EQ(b->availability, kOrderProbed | 0x02 | 0x08);
    EXPECT_EQ(list_.UseSupplier(0)->availability, kOrderProbed);
    // The n-th supplier offering the function: 1 whatever it answers; none: 0.
    setAnswer_(0);
    EXPECT_EQ(SUPLIST_ExecDllFunction(&list_, 0, 2, nullptr), 1);
    EXPECT_EQ(SUPLIST_ExecDllFunction(&list_, 1, 2, nullptr), 0);
    EXPECT_EQ(SUPLIST_ExecDllFunction(&list_, 0, 5, nullptr), 0);
    EXPECT_NE(testsupport::ReadHostFile(log_).find("CheckOrder supplier=B"), std::string::npos);
    // Names with a folder are never loaded.
    SUPPLIER s{};
    std::strcpy(s.computerFile, "../ordplain.dll");
    char path[260];
    EXPECT_EQ(SUPPLIER_GetOrderLibraryPath(&s, path, sizeof path), 0);
    std::strcpy(s.computerFile, "ordplain.dll");
    EXPECT_EQ(SUPPLIER_GetOrderLibraryPath(&s, path, sizeof path), 1);
}

TEST_F(OrderLibrary, ViewerStartsOnTheOrderFileWithCtrlHeld) {
    AddSupplier("WOOD", "ordplain.dll", 0, "DEMO");
    // The viewer is a setting; "touch" shows it ran with the order file as its one argument.
    WriteFile(Engine("orders.ini"), "[Veltura]\r\nOrderViewer=touch\r\n");
    const int32_t id = Start("orders.ini");
    ASSERT_NE(id, 0);
    char out[8];
    A10010(id, "x", out, sizeof out); // installs the session's INI
    platform::ui::SetKeyDown(VK_CONTROL, true);
    setAnswer_(0); // the library writes nothing
    const std::string viewed = platform::EnginePath(folder_ + "/ORD/VIEW ME.TXT");
    EXPECT_EQ(orvex::GenerateOrder(scene_, "WOOD", nullptr, 0, nullptr, viewed.c_str(), 2024, 3, 0,
                                   nullptr),
              0);
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = fs::exists(folder_ + "/ORD/VIEW ME.TXT");
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(seen);
    // A viewer that cannot start is no error.
    WriteFile(Engine("orders.ini"), "[Veltura]\r\nOrderViewer=no-such-viewer-program\r\n");
    setAnswer_(1);
    EXPECT_EQ(orvex::GenerateOrder(scene_, "WOOD", nullptr, 0, nullptr, Order().c_str(), 2024, 3, 0,
                                   nullptr),
              1);
}

// The viewer is looked for as the platform's launcher does: never in the current folder,
// which an empty or relative PATH entry would name.
TEST_F(OrderLibrary, TheViewerIsNeverTakenFromTheCurrentFolder) {
    AddSupplier("WOOD", "ordplain.dll", 0, "DEMO");
    const std::string bin = folder_ + "/bin";
    const std::string here = folder_ + "/here";
    fs::create_directories(bin);
    fs::create_directories(here);
    auto script = [](const std::string& path, const std::string& marker) {
        testsupport::WriteHostFile(path, "#!/bin/sh\n/usr/bin/touch '" + marker + "'\n");
        fs::permissions(path, fs::perms::owner_all);
    };
    script(here + "/orderview", folder_ + "/from-current-folder");
    script(bin + "/orderview", folder_ + "/from-path");
    WriteFile(Engine("orders.ini"), "[Veltura]\r\nOrderViewer=orderview\r\n");
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    char cwd[4096] = {};
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(here.c_str()), 0);
    const int32_t id = Start("orders.ini");
    ASSERT_NE(id, 0);
    char out[8];
    A10010(id, "x", out, sizeof out);
    platform::ui::SetKeyDown(VK_CONTROL, true);
    setAnswer_(0); // the library writes nothing: the viewer is started
    for (const std::string& entries : {std::string(":.:"), "." + std::string(":") + bin}) {
        ::setenv("PATH", entries.c_str(), 1);
        orvex::GenerateOrder(scene_, "WOOD", nullptr, 0, nullptr, Order().c_str(), 2024, 3, 0,
                             nullptr);
    }
    ::setenv("PATH", path.c_str(), 1);
    ASSERT_EQ(::chdir(cwd), 0);
    platform::ui::SetKeyDown(VK_CONTROL, false);
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        seen = fs::exists(folder_ + "/from-path");
        if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(seen) << "the viewer of an absolute PATH folder runs";
    EXPECT_FALSE(fs::exists(folder_ + "/from-current-folder"));
}

} // namespace

namespace {

TEST_F(OrderLibrary, AutomationServerLibraryIsCalledByName) {
    // Its file title names its class: "ordserver.so" serves "ordserver.Order".
    const std::string server = Engine("ordserver.so");
    std::error_code ec;
    fs::copy_file(ORVEX_ORDERSERVER, server, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    AddSupplier("SRV", "ordserver.dll", 0, "DEMO");
    SUPPLIER* s = list_.UseSupplier(0);
    EXPECT_EQ(SUPPLIER_HasOrderFunction(s, kOrderGenerate), 1);
    EXPECT_EQ(SUPPLIER_HasOrderFunction(s, kOrderView), 1);
    EXPECT_EQ(SUPPLIER_HasOrderFunction(s, kOrderCheck), 0);
    EXPECT_EQ(s->availability, kOrderProbed | 0x02 | 0x10);
    EXPECT_EQ(orvex::ExportOrderFile(scene_, "SRV", nullptr, 2024, 12, nullptr, Order().c_str()),
              1);
    EXPECT_EQ(testsupport::ReadHostFile(folder_ + "/ORD/ORDER.TXT"), "server order for SRV\r\n");
    EXPECT_EQ(SUPLIST_ExecDllFunction(&list_, 0, kOrderView, nullptr), 1);
    fs::remove(server, ec);
}

} // namespace
