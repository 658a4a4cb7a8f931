// Plug-in events through liborvex.so, with real libraries of the engine's folder: the scene's
// configuration INI names them, each handler gets its own call block and reaches the engine
// back through the exports, a handler's 0 vetoes, a missing handler is looked for once.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/plugins.h"
#include "engine/base/vlist.h"
#include "engine/model/estimate/estimate_services.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_wizard_launcher.h"
#include "platform/kernel/paths.h"
#include "platform/user/ui_driver.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <dlfcn.h>

namespace {

using flattest::FlatTest;
namespace fs = std::filesystem;

// Drives plug-in loading and event raising end to end, reading the results from return values,
// handler counts and a log that the plug-in libraries append to. Each test installs libraries in
// the engine's folder, writes the INI and usually raises the start event, which loads the
// plug-ins, before raising others. The plug-in list and the loaded libraries belong to the process
// rather than to the scene, so TearDown raises the final quit event to empty them before the files
// go. The log path and the veto reach the libraries through environment variables.
class PluginEvents : public FlatTest {
  protected:
    void SetUp() override {
        log_ = Engine("plugtest.log");
        std::error_code ec;
        fs::remove(log_, ec);
        setenv("PLUGTEST_LOG", log_.c_str(), 1);
        unsetenv("PLUGTEST_VETO");
        // Two files made from one library: the loader treats them as separate libraries, so each
        // has its own state and logs under its own name.
        Install(ORVEX_PLUGTEST, "libplugA.so");
        Install(ORVEX_PLUGTEST, "libplugB.so");
        scene_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scene_->mmPerUnit = 1.0;
        scene_->Create();
        ini_ = Engine("plugins.ini");
        iniEngine_ = platform::EnginePath(ini_); // the scene keeps the pointer
        scene_->SetConfig(iniEngine_.c_str(), nullptr, nullptr);
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        // Whatever a test left loaded goes.
        unsetenv("PLUGTEST_VETO");
        // The veto has to be cleared first, because a vetoed quit leaves the plug-ins loaded and
        // they would leak into the next test. Unlike a child scene, a null scene does unload them.
        orvex::CallPluginsFunctionIfExist(nullptr, 0, kEventAppQuitAfter);
        EXPECT_EQ(PLUGINLIST_Count(), 0);
        if (scene_) scene_->Destroy();
        std::free(scene_);
        std::error_code ec;
        for (const std::string& f : installed_)
            fs::remove(f, ec);
        fs::remove(ini_, ec);
        fs::remove(log_, ec);
        unsetenv("PLUGTEST_LOG");
        unsetenv("PLUGTEST_VETO");
        platform::ui::ClearEvents();
        FlatTest::TearDown();
    }
    // ASSERT_FALSE leaves this helper only, so the caller runs on after a failed copy. The name is
    // recorded for removal only once the copy has succeeded.
    void Install(const char* from, const char* name) {
        std::error_code ec;
        fs::copy_file(from, Engine(name), fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
        installed_.push_back(Engine(name));
    }
    void Ini(const std::string& text) { WriteFile(ini_, text); }
    // The lines logged since the last call.
    std::string Log() {
        const std::string all = ReadFile(log_);
        // substr throws when the start lies past the end, hence the min, which also covers a log
        // shorter than at the last reading. After "plugA load\n" has been read, seen_ is 11 and
        // the next call starts at the twelfth byte.
        const std::string fresh = all.substr(std::min(seen_, all.size()));
        seen_ = all.size();
        return fresh;
    }
    // Puts the event first and the optional values after it, whereas the engine's call takes the
    // window before the event. An object id of -1 stands for no object.
    int Raise(int event, int32_t objectId = -1, HWND window = 0, int* count = nullptr) {
        return orvex::CallPluginsFunctionIfExist(scene_, window, event, objectId, count);
    }
    // RTLD_NOLOAD asks without loading, but a handle it returns counts as a reference. Without the
    // dlclose the probe itself would keep the library mapped and the later unload checks would
    // fail.
    static bool Loaded(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }
    static int Find(const char* name) {
        for (int i = 0; i < PLUGINLIST_Count(); ++i)
            if (std::strcmp(PLUGINLIST_Use(i)->name, name) == 0) return i;
        return -1;
    }

    SCENE* scene_ = nullptr;
    std::string ini_, iniEngine_, log_;
    std::vector<std::string> installed_;
    size_t seen_ = 0;
};

TEST_F(PluginEvents, AVetoStopsTheRaiseAndTheLaterPlugins) {
    Ini("[Plugins]\r\nplugA.dll=\r\nplugB.dll=1\r\n");
    setenv("PLUGTEST_VETO", "plugA:OnFileSaveBefore", 1);
    int count = -1;
    EXPECT_EQ(Raise(kEventAppStartBefore, -1, 0, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Log(), "plugA load\nplugB load\nplugA OnAppStartBefore\nplugB OnAppStartBefore\n");
    // Event 8 is OnFileSaveBefore. plugA does run, as the log shows, but a vetoing handler is not
    // counted, so count drops to 0 rather than 1.
    EXPECT_EQ(Raise(8, -1, 0, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Log(), "plugA OnFileSaveBefore\n") << "the second plug-in is not called";
    // Without the veto both run.
    unsetenv("PLUGTEST_VETO");
    EXPECT_EQ(Raise(8, -1, 0, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Log(), "plugA OnFileSaveBefore\nplugB OnFileSaveBefore\n");
}

// A plug-in under [Plugins] receives every event; one listed under an event's name receives that
// event alone. plugA stands in both sections, the second time in capitals, and still makes one
// list entry and one call: event 8 counts 2 (plugA and plugB), event 2 counts 1.
TEST_F(PluginEvents, ALibraryInTwoSectionsIsLoadedOnceAndGetsEveryEvent) {
    Ini("[Plugins]\r\nplugA.dll=\r\n[OnFileSaveBefore]\r\nPLUGA.DLL=\r\nplugB.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    ASSERT_EQ(PLUGINLIST_Count(), 2);
    EXPECT_EQ(Log(), "plugA load\nplugB load\nplugA OnAppStartBefore\n")
        << "every plug-in is loaded before the event is raised";
    int count = 0;
    EXPECT_EQ(Raise(8, -1, 0, &count), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Raise(2, -1, 0, &count), 1); // OnAppQuitBefore: the event's own section only
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Log(), "plugA OnFileSaveBefore\nplugB OnFileSaveBefore\nplugA OnAppQuitBefore\n");
}

TEST_F(PluginEvents, AMissingHandlerIsLookedForOnceThenSwitchedOff) {
    Ini("[Plugins]\r\nplugA.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    const int a = Find("plugA.dll");
    ASSERT_GE(a, 0);
    // A switch starts at 1 before anyone knows whether the handler exists. The first raise of
    // event 4 finds none and sets it to 0, while switch 8 stays at 1 because that event has not
    // been raised yet.
    EXPECT_EQ(PLUGINLIST_Use(a)->switches[4], 1);
    int count = -1;
    EXPECT_EQ(Raise(4, -1, 0, &count), 1) << "no handler is no veto";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(PLUGINLIST_Use(a)->switches[4], 0);
    EXPECT_EQ(PLUGINLIST_Use(a)->switches[8], 1);
    // Events that do not exist reach nobody.
    EXPECT_EQ(Raise(101, -1, 0, &count), 1);
    // Numbers on either side of the valid events answer 1, as an event without handlers does:
    // nobody vetoed.
    EXPECT_EQ(Raise(-1, -1, 0, &count), 1);
    EXPECT_EQ(count, 0);
}

TEST_F(PluginEvents, AChildSceneRaisesNothing) {
    Ini("[Plugins]\r\nplugA.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    Log();
    SCENE* child = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    ASSERT_TRUE(child->CreateChildScene(scene_));
    int count = -1;
    // Here 0 means that the event was not raised at all. Neither the result nor the count tells it
    // apart from a veto by the first plug-in, so the empty log is what proves that no handler ran.
    EXPECT_EQ(orvex::CallPluginsFunctionIfExist(child, 0, 8, -1, &count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(orvex::CallPluginsFunctionIfExist(child, 0, kEventAppQuitAfter), 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(PLUGINLIST_Count(), 1) << "the child's quit unloaded nothing";
    child->Destroy();
    std::free(child);
}

TEST_F(PluginEvents, QuitUnloadsEverythingAndAStartLoadsAgain) {
    Ini("[Plugins]\r\nplugA.dll=\r\nplugB.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    EXPECT_TRUE(Loaded(Engine("libplugA.so")));
    Log();
    EXPECT_EQ(Raise(kEventAppQuitAfter), 1);
    EXPECT_EQ(PLUGINLIST_Count(), 0);
    // Both quit handlers run before anything is unloaded, and unloading goes in the reverse of the
    // load order.
    EXPECT_EQ(Log(), "plugA OnAppQuitAfter\nplugB OnAppQuitAfter\nplugB unload\nplugA unload\n");
    EXPECT_FALSE(Loaded(Engine("libplugA.so")));
    EXPECT_FALSE(Loaded(Engine("libplugB.so")));
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    EXPECT_EQ(PLUGINLIST_Count(), 2);
    EXPECT_TRUE(Loaded(Engine("libplugB.so")));
    // A vetoed quit keeps them.
    setenv("PLUGTEST_VETO", "plugB:OnAppQuitAfter", 1);
    EXPECT_EQ(Raise(kEventAppQuitAfter), 0);
    EXPECT_EQ(PLUGINLIST_Count(), 2);
}

TEST_F(PluginEvents, LibrariesOutsideTheEngineFolderAreNotLoaded) {
    const std::string absolute = Engine("libplugA.so");
    // The first four entries carry a parent folder, a subfolder, an absolute path and a drive
    // prefix. The absolute one names a library that is really installed, so it is turned down for
    // its form and not for being absent. The last is a plain name with no file behind it. None of
    // them makes the start fail.
    Ini("[Plugins]\r\n..\\plugA.dll=\r\nsub/plugA.dll=\r\n" + absolute +
        "=\r\nc:plugA.dll=\r\nmissing.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    EXPECT_EQ(PLUGINLIST_Count(), 0);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr)
        << "without plug-ins the missing SDK library is not reported";
}

TEST_F(PluginEvents, TheSdkLibraryIsLoadedAndFreedOrReported) {
    Ini("[Plugins]\r\nplugA.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(box->text.rfind("Impossible de charger la DLL   ", 0), 0u) << box->text;
    EXPECT_NE(box->text.find("zarsdk"), std::string::npos) << box->text;
    // The quit empties the list so that the next start loads afresh and looks for the SDK library
    // again. Clearing the events matters too: the old message box would otherwise still be the
    // last one.
    Raise(kEventAppQuitAfter);
    Log();
    platform::ui::ClearEvents();
    Install(ORVEX_ZARSDK, "libzarsdk.so");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
    // The SDK library comes after the plug-ins, registers and is unloaded again, all before the
    // start event reaches a handler.
    EXPECT_EQ(Log(), "plugA load\nzarsdk load\nzarsdk register\nzarsdk unload\n"
                     "plugA OnAppStartBefore\n");
    EXPECT_FALSE(Loaded(Engine("libzarsdk.so")));
}

TEST_F(PluginEvents, AnSdkLibraryLinkedFromOutsideTheFolderIsReportedNotLoaded) {
    // The lookup refuses a link leading out of the engine's folder; the report of the missing
    // library must not load it by its name instead.
    const fs::path folder = std::getenv("ORVEX_ENGINE_DIR");
    // The target sits beside the engine's folder and carries that folder's name, so engine folders
    // sharing a parent do not collide. ORVEX_ENGINE_DIR must be set, since a path cannot be built
    // from null.
    const fs::path outside =
        folder.parent_path() / (folder.filename().string() + "-outside-libzarsdk.so");
    std::error_code ec;
    fs::copy_file(ORVEX_ZARSDK, outside, fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    // create_symlink fails if the name is taken; removing a file that is not there is no error.
    fs::remove(Engine("libzarsdk.so"), ec);
    fs::create_symlink(outside, Engine("libzarsdk.so"), ec);
    ASSERT_FALSE(ec) << ec.message();
    // Link and target are both listed, because removing a symbolic link leaves its target in
    // place.
    installed_.push_back(Engine("libzarsdk.so"));
    installed_.push_back(outside.string());
    Ini("[Plugins]\r\nplugA.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text.rfind("Impossible de charger la DLL   ", 0), 0u) << box->text;
    EXPECT_NE(box->text.find("zarsdk"), std::string::npos) << box->text;
    EXPECT_EQ(Log(), "plugA load\nplugA OnAppStartBefore\n") << "the linked library never ran";
    EXPECT_FALSE(Loaded(outside.string()));
}

TEST_F(PluginEvents, HandlersReadTheBlockAndWriteTheAnswer) {
    Ini("[Plugins]\r\nplugA.dll=\r\n[OnOrderGetEmailSubject]\r\nplugB.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    Log();
    EXPECT_EQ(Raise(72, 12, HWND(34)), 1);
    EXPECT_EQ(Log(), "plugA OnObjectPlaceBefore id=12 window=34\n");
    char subject[64] = "";
    int count = 0;
    EXPECT_EQ(orvex::CallPluginsFunctionIfExist(scene_, 0, kEventOrderGetEmailSubject, -1, subject,
                                                sizeof subject, &count),
              1);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(subject, "Commande plugB") << "each handler writes in turn";
    // A small buffer keeps its end.
    char small[6] = "xxxxx";
    orvex::CallPluginsFunctionIfExist(scene_, 0, kEventOrderGetEmailSubject, -1, small,
                                      sizeof small, nullptr);
    // Six bytes hold five characters and the terminator, so "Commande plugB" is cut to "Comma".
    // The call also accepts a null count.
    EXPECT_STREQ(small, "Comma");
}

TEST_F(PluginEvents, AnAutomationServerPluginGetsItsObjectsMethods) {
    Install(ORVEX_PLUGCOM, "libplugcom.so");
    Ini("[Plugins]\r\nplugcom.dll=\r\n");
    setenv("PLUGTEST_VETO", "plugcom:OnFileSaveBefore", 1);
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    ASSERT_EQ(PLUGINLIST_Count(), 1);
    // A plug-in of this kind is reached through an object and its methods, yet vetoes, counts and
    // switches behave as they do for exported functions: event 4 finds no method and is switched
    // off.
    EXPECT_NE(PLUGINLIST_Use(0)->object, nullptr);
    EXPECT_EQ(Raise(8), 0);
    EXPECT_EQ(Raise(72, 7, HWND(3)), 1);
    int count = -1;
    EXPECT_EQ(Raise(4, -1, 0, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(PLUGINLIST_Use(0)->switches[4], 0);
    // The automation layer may keep a server loaded from an earlier test: its load is not
    // looked at.
    std::string log = Log();
    if (log.rfind("plugcom load\n", 0) == 0) log.erase(0, std::strlen("plugcom load\n"));
    EXPECT_EQ(log, "plugcom OnAppStartBefore\nplugcom OnFileSaveBefore\n"
                   "plugcom OnObjectPlaceBefore id=7 window=3\n");
}

TEST_F(PluginEvents, PricingRaisesItsEventsAndTheGrossPriceTakesTheAnswer) {
    Ini("[Plugins]\r\nplugA.dll=\r\n");
    EXPECT_EQ(Raise(kEventAppStartBefore), 1);
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.id = 1234;
    o.host = o.parent = -1;
    o.generic = o.heading = -1;
    ASSERT_TRUE(scene_->UseMember(kMemberObjects)->AddItem(&o));
    // The object and an empty cluster are added as a pair, so that rank 0 exists in both lists.
    ASSERT_TRUE(reinterpret_cast<VLIST*>(scene_->UseMember(kMemberExtraKeyClusters))
                    ->AddCluster(nullptr, 0));
    Log();
    EXPECT_EQ(orvex::CalcObjectRefAndBrutPrices(scene_, scene_->UseObject(0)), 1);
    EXPECT_EQ(Log(), "plugA OnObjectGrossSellingPrice id=1234 window=0\n");
    setenv("PLUGTEST_VETO", "plugA:OnObjectGrossSellingPrice", 1);
    EXPECT_EQ(orvex::CalcObjectRefAndBrutPrices(scene_, scene_->UseObject(0)), 0);
    // An object outside the scene raises nothing.
    OBJECT loose = o;
    // The copy has the same id, 1234, but lies at another address. The veto is still set, so the
    // answer 1 shows that no handler decided it.
    EXPECT_EQ(orvex::CalcObjectRefAndBrutPrices(scene_, &loose), 1);
    Log();
    EXPECT_EQ(Log(), "");
}

// An object wizard of a library: the default launcher hands it a call block of its own, whose
// object id and window the wizard reads through the engine's exports; the answer is whether the
// wizard was called (this one answers 0).
TEST_F(PluginEvents, AnObjectWizardReadsItsBlock) {
    Install(ORVEX_PLUGCOM, "libplugcom.so");
    OBJECTWIZARDREQUEST request;
    request.kind = 13; // "@dll"
    request.path = Engine("libplugcom.so");
    request.objectId = 12;
    request.window = HWND(5);
    request.scene = scene_;
    // No INI is written and no start event raised: the launcher works from the request's full path
    // alone.
    EXPECT_EQ(SCENE_UseObjectWizardLauncher()->Launch(request), 1);
    EXPECT_NE(Log().find("plugcom ObjectWizard id=12 window=5\n"), std::string::npos);
    // A library that is not there is not called.
    request.path = Engine("libmissing.so");
    EXPECT_EQ(SCENE_UseObjectWizardLauncher()->Launch(request), 0);
    // Log returns only what is new since the previous reading, so the first launch's line cannot
    // be found here.
    EXPECT_EQ(Log().find("ObjectWizard"), std::string::npos);
}

} // namespace
