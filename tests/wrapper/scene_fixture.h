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
    IDispatch* appli_ = nullptr;
    IDispatch* scene_ = nullptr;
    LONG id_ = 0;
};

} // namespace wrappertest
