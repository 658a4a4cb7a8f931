// The wizard called through the engine by a client that has no Qt application: it shows
// nothing, writes nothing and answers False to its caller; the engine still reports the call.
#include "tests/plugins/pendix_engine_fixture.h"

#include "platform/com/oleauto.h"

#include <QCoreApplication>

namespace pendixtest {
namespace {

TEST_F(EngineWizard, WithoutAQtApplicationTheWizardAnswersFalseAndChangesNothing) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const QString depth = Info(kInfoDepth), height = Info(kInfoHeight);
    // The engine's call: made, and nothing waits for a dialog.
    EXPECT_TRUE(client_.Scene().ObjectWizard(id_, object_));
    EXPECT_EQ(Info(kInfoDepth), depth);
    EXPECT_EQ(Info(kInfoHeight), height);

    // The plug-in's own answer, now that the engine has registered it from its folder.
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"pendix.Wizard", &clsid), S_OK);
    void* out = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &out), S_OK);
    auto* wizard = static_cast<IDispatch*>(out);
    VARIANT arg = platform::com::MakeI4(1);
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(wizard->Invoke(DISPID(0x60030000), IID_NULL, 0, DISPATCH_METHOD, &params, &result,
                             nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);
    EXPECT_EQ(result.boolVal, VARIANT_FALSE);
    wizard->Release();
    EXPECT_EQ(Info(kInfoDepth), depth);
}

} // namespace
} // namespace pendixtest
