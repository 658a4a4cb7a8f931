// The class Scene's tests: an Appli and a Scene object, and a session on the demo
// installation whose scene the methods work on.
#pragma once

#include "tests/wrapper/wrapper_test_util.h"

namespace wrappertest {

class SceneClass : public WrapperTest {
  protected:
    void SetUp() override {
        WrapperTest::SetUp();
        appli_ = Make(u"Orvantis.Appli");
        scene_ = Make(u"Orvantis.Scene");
        ASSERT_NE(scene_, nullptr);
        id_ = StartSession(appli_);
        ASSERT_NE(id_, 0);
    }
    // A new scene of 4,000 x 3,000 x 2,500 in the session, made by the engine itself.
    static void NewScene(LONG session) {
        auto newScene = Engine<int (*)(int32_t, int, int, int, int)>("SF1016");
        ASSERT_NE(newScene, nullptr);
        ASSERT_EQ(newScene(session, 0, 4000, 3000, 2500), 1);
    }
    // A method's answer of the type it says, the call itself expected to succeed.
    std::string Text(const std::u16string& method, std::vector<VARIANT> args) {
        Answer a = Call(scene_, method, std::move(args));
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        return a.Text();
    }
    LONG Long(const std::u16string& method, std::vector<VARIANT> args) {
        Answer a = Call(scene_, method, std::move(args));
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        return a.Long();
    }
    bool Bool(const std::u16string& method, std::vector<VARIANT> args) {
        Answer a = Call(scene_, method, std::move(args));
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        EXPECT_EQ(a.value.vt, VT_BOOL);
        EXPECT_TRUE(a.Bool() == VARIANT_TRUE || a.Bool() == VARIANT_FALSE);
        return a.Bool() == VARIANT_TRUE;
    }

    IDispatch* appli_ = nullptr;
    IDispatch* scene_ = nullptr;
    LONG id_ = 0;
};

} // namespace wrappertest
