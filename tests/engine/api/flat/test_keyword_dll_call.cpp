// The DllCall keyword through liborvex.so, as a host's page layout reaches it: a library of the
// engine's folder that the engine INI allows is called with the call block's handle, and what
// it writes into the block's answer buffer through the engine's exports is the value. A
// library that is not allowed, or named with a folder, is not even loaded.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/keyword_reader_object.h"
#include "engine/api/keyword_reader_scene.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <dlfcn.h>

namespace {

using flattest::FlatTest;
namespace fs = std::filesystem;

class KeywordDllCall : public FlatTest {
  protected:
    void SetUp() override {
        library_ = Engine("libkwtest.so");
        std::error_code ec;
        fs::copy_file(ORVEX_KWTEST, library_, fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
        log_ = Engine("kwtest.log");
        fs::remove(log_, ec);
        setenv("KWTEST_LOG", log_.c_str(), 1);
        scene_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scene_->mmPerUnit = 1.0;
        scene_->Create();
        answer_.Create(80, 1, 80);
    }
    void TearDown() override {
        answer_.Destroy();
        if (scene_) scene_->Destroy();
        std::free(scene_);
        std::error_code ec;
        fs::remove(library_, ec);
        fs::remove(Engine("kw.ini"), ec);
        fs::remove(log_, ec);
        unsetenv("KWTEST_LOG");
        FlatTest::TearDown();
    }
    // A session on an engine INI whose [Keywords] Allowed is the text, made current.
    void UseIni(const char* allowed) {
        WriteFile(Engine("kw.ini"), std::string("[Keywords]\r\nAllowed=") + allowed + "\r\n");
        const int32_t id = Start("kw.ini");
        ASSERT_NE(id, 0);
        char out[8];
        A10010(id, "x", out, sizeof out); // installs the session's INI
    }
    // The Scene and Object readers' answers: code and text ("<none>" without value).
    std::string Scene(const char* args, int* code) {
        answer_.Clear();
        *code = orvex::GetSceneKeywordValue(scene_, 4189, args, &answer_);
        if (answer_.clusters.count <= 0) return "<none>";
        int32_t n = 0;
        const char* p = static_cast<const char*>(answer_.UseCluster(0, &n));
        return p && n > 0 ? std::string(p, strnlen(p, size_t(n))) : std::string();
    }
    // The lines the library logged since the test began ("load", "call").
    std::string Log() const { return ReadFile(log_); }
    static bool Loaded(const std::string& path) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }

    std::string log_;
    std::string library_;
    SCENE* scene_ = nullptr;
    VLIST answer_{};
};

TEST_F(KeywordDllCall, AnAllowedLibraryWritesTheValue) {
    UseIni("other.Calc ; KWTEST.calc, third.Wizard");
    int code = -1;
    EXPECT_EQ(Scene("kwtest.dll,Calc,Answer", &code), "42");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Log(), "load\ncall\n");
    EXPECT_FALSE(Loaded(library_)) << "the library is freed after the call";
    // A function the library does not have: no value.
    EXPECT_EQ(Scene("kwtest.dll,Calc,Missing", &code), "<none>");
    EXPECT_EQ(code, 0);
    // The Scene class names no object; the Object class names the line's object.
    EXPECT_EQ(Scene("kwtest.dll,Calc,ObjectId", &code), "-1");
    LSCHAR out;
    out.Create(256, 1);
    EXPECT_EQ(orvex::GetObjectKeywordValue(scene_, 0, 0, 4343, "kwtest.dll,Calc,ObjectId", &out), 1)
        << "a scene without objects";
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.id = 1234;
    o.host = o.parent = -1;
    o.generic = o.heading = -1;
    ASSERT_TRUE(scene_->UseMember(kMemberObjects)->AddItem(&o));
    ASSERT_TRUE(reinterpret_cast<VLIST*>(scene_->UseMember(kMemberExtraKeyClusters))
                    ->AddCluster(nullptr, 0));
    EXPECT_EQ(orvex::GetObjectKeywordValue(scene_, 0, 0, 4343, "kwtest.dll,Calc,ObjectId", &out),
              0);
    EXPECT_STREQ(static_cast<const char*>(out.UseItems()), "1234");
    out.Destroy();
}

TEST_F(KeywordDllCall, ALibraryNotAllowedIsNeverLoaded) {
    struct Case {
        const char* allowed;
        const char* args;
    };
    const std::string absolute = library_ + ",Calc,Answer";
    // A class name of 79 characters is allowed; one character more must not pass as it.
    const std::string longClass(79, 'C');
    const std::string longAllowed = "kwtest." + longClass;
    const std::string longerArgs = "kwtest.dll," + longClass + "X,Answer";
    for (const Case& c : {Case{longAllowed.c_str(), longerArgs.c_str()},
                          Case{"", "kwtest.dll,Calc,Answer"},
                          Case{"kwtest.Other", "kwtest.dll,Calc,Answer"},
                          Case{"kwtest.Calc", "kwtest.dll,Wizard,Answer"},
                          Case{"kwtest.Calc", "..\\kwtest.dll,Calc,Answer"},
                          Case{"kwtest.Calc", "sub/kwtest.dll,Calc,Answer"},
                          Case{"kwtest.Calc", "c:kwtest.dll,Calc,Answer"},
                          Case{"kwtest.Calc", absolute.c_str()},
                          Case{"absent.Calc", "absent.dll,Calc,Answer"}}) {
        SCOPED_TRACE(std::string(c.allowed) + " / " + c.args);
        UseIni(c.allowed);
        int code = -1;
        EXPECT_EQ(Scene(c.args, &code), "<none>");
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Log(), "") << "not loaded";
    }
    int code = -1;
    Scene("kwtest.dll,Calc", &code);
    EXPECT_EQ(code, 2) << "three arguments are required";
}

} // namespace
