// The client-application link through liborvex.so, with a real client library of the engine's
// folder whose answers the test sets: fields sent with their keywords expanded, fields taken
// into the current scene, collected values served as Customer keywords, and the refusals.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/client_link.h"
#include "engine/api/keyword_engine.h"
#include "engine/base/list.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/user/ui_driver.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using flattest::FlatTest;
namespace fs = std::filesystem;

// Drives the link from both ends. The test loads the client library itself and uses its CLIENTTEST
// functions to prepare answers and refusals and to read a log of the calls received. SCSCL1 binds
// that same module to the engine, after which the CLIENTAPP calls work through the sections of the
// INI beside the library. The INI is therefore written before binding in the tests that need one.
// A current scene supplies and receives the keyword values, and message boxes are read back as
// recorded events.
class ClientLink : public FlatTest {
  protected:
    void SetUp() override {
        library_ = Engine("libclient.so");
        std::error_code ec;
        fs::copy_file(ORVEX_CLIENTTEST, library_, fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
        ini_ = Engine("libclient.ini");
        module_ = LoadLibraryA(platform::EnginePath(library_).c_str());
        ASSERT_NE(module_, HMODULE(0));
        reset_ = reinterpret_cast<void (*)()>(GetProcAddress(module_, "CLIENTTEST_Reset"));
        answer_ = reinterpret_cast<void (*)(const char*, const char*)>(
            GetProcAddress(module_, "CLIENTTEST_Answer"));
        refuse_ =
            reinterpret_cast<void (*)(const char*)>(GetProcAddress(module_, "CLIENTTEST_Refuse"));
        log_ = reinterpret_cast<const char* (*)()>(GetProcAddress(module_, "CLIENTTEST_Log"));
        ASSERT_TRUE(reset_ && answer_ && refuse_ && log_);
        reset_();
        // The structure starts zeroed and gets its scale before Create. It comes from calloc, so
        // TearDown destroys it and then releases it with free.
        scene_ = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scene_->mmPerUnit = 1.0;
        scene_->Create();
        SCENE_SetCurrent(scene_);
        // Drops earlier events, so a message box found later belongs to this test.
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        // The order matters: the engine lets go of the client before the library is unloaded, and
        // of the current scene before its memory is freed.
        SCSCL1(0);
        CLIENTAPP_GetKeywords(); // unbound: empties the collected values
        SCENE_SetCurrent(nullptr);
        if (scene_) scene_->Destroy();
        std::free(scene_);
        if (module_) FreeLibrary(module_);
        // With an error code, removing a file that a test did not create is not an exception.
        std::error_code ec;
        fs::remove(library_, ec);
        fs::remove(ini_, ec);
        fs::remove(Engine("libbare.so"), ec);
        platform::ui::ClearEvents();
        FlatTest::TearDown();
    }
    // Reads by number, 5011, the value that the tests name as Base.CustomerName().
    std::string Customer() {
        char name[256] = "";
        orvex::GetInfo(scene_, 5011, 0, name, sizeof name);
        return name;
    }

    std::string library_, ini_;
    HMODULE module_ = 0;
    SCENE* scene_ = nullptr;
    void (*reset_)() = nullptr;
    void (*answer_)(const char*, const char*) = nullptr;
    void (*refuse_)(const char*) = nullptr;
    const char* (*log_)() = nullptr;
};

TEST_F(ClientLink, FieldsGoToTheClientWithTheirKeywordsExpanded) {
    // A field splits at its first "=": "CODE = [a=b]" becomes CODE with the value "[a=b]", and the
    // spaces around that sign are dropped. Field4 is not sent because there is no Field3: reading
    // stops at the first gap in the numbers.
    WriteFile(ini_, "[FieldsToClient]\r\nField1=NAME=Client @Base.CustomerName()\r\n"
                    "Field2=CODE = [a=b]\r\nField4=never=read\r\n");
    EXPECT_EQ(CLIENTAPP_SetFields(), 1) << "unbound: nothing to do";
    EXPECT_STREQ(log_(), "");
    ASSERT_EQ(SCSCL1(module_), 1);
    EXPECT_EQ(CLIENTAPP_IsBound(), 1);
    orvex::SetInfo(scene_, "Base.CustomerName()", "DURAND");
    EXPECT_EQ(CLIENTAPP_SetFields(), 1);
    EXPECT_STREQ(log_(), "open;set NAME=Client DURAND;set CODE=[a=b];close;");
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr);
}

TEST_F(ClientLink, AFailedFieldIsReportedAndTheClientStillClosed) {
    WriteFile(ini_, "[FieldsToClient]\r\nField1=Name=@Base.CustomerName()\r\nField2=Code=x\r\n");
    ASSERT_EQ(SCSCL1(module_), 1);
    refuse_("Name");
    // The result is 1 even though a field was refused, so the failure shows only in the message
    // box. Its text quotes the INI line as written, with the keyword not expanded, and its caption
    // is the INI's path.
    EXPECT_EQ(CLIENTAPP_SetFields(), 1);
    EXPECT_STREQ(log_(), "open;set Name=;close;") << "the exchange stops at the failure";
    const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Set error : Field1=Name=@Base.CustomerName()");
    EXPECT_EQ(box->caption, platform::EnginePath(ini_));
}

TEST_F(ClientLink, FieldsFromTheClientFillTheScenesKeywords) {
    // The order is reversed here: the scene's keyword stands on the left and the client's field on
    // the right. No answer is prepared for MISSING, so Field2 fails, while the value taken by
    // Field1 stays in the scene.
    WriteFile(ini_, "[FieldsFromClient]\r\nField1=Base.CustomerName()=NOM\r\nField2=Base."
                    "CustomerName()=MISSING\r\n");
    ASSERT_EQ(SCSCL1(module_), 1);
    answer_("NOM", "MARTIN");
    EXPECT_EQ(CLIENTAPP_GetFields(), 1);
    EXPECT_EQ(Customer(), "MARTIN");
    EXPECT_STREQ(log_(), "open;get NOM;get MISSING;close;");
    const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Get error : Field2=Base.CustomerName()=MISSING");
}

TEST_F(ClientLink, CollectedValuesAreTheCustomerKeywords) {
    WriteFile(ini_, "[KeywordsFromClient]\r\nField1=Ville\r\nField2=Code\r\n");
    ASSERT_EQ(SCSCL1(module_), 1);
    answer_("Ville", "Lyon");
    answer_("Code", "C42");
    EXPECT_EQ(CLIENTAPP_GetKeywords(), 1);
    VLIST answer{};
    answer.Create(16, 1, 16);
    // FindKeyword answers 0 when the name is found and 1 when it is not, the reverse of the other
    // calls here. Names are compared without case, so "VILLE" finds "Ville".
    EXPECT_EQ(CLIENTAPP_FindKeyword("VILLE", &answer), 0);
    int32_t n = 0;
    const char* value = static_cast<const char*>(answer.UseCluster(0, &n));
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "Lyon");
    EXPECT_EQ(CLIENTAPP_FindKeyword("Pays", &answer), 1);
    // Through the keyword engine, as a text's expression.
    LSCHAR out;
    out.Create(64, 1);
    ASSERT_EQ(orvex::ParseLine(scene_, "[@Customer.code()]", &out), 1);
    EXPECT_STREQ(static_cast<const char*>(out.UseItems()), "[C42]");
    out.Destroy();
    answer.Destroy();
    // Unbound, the values are forgotten at the next collection.
    SCSCL1(0);
    EXPECT_EQ(CLIENTAPP_GetKeywords(), 1);
    // The list was destroyed above and has to be created again before it can take another answer.
    answer.Create(16, 1, 16);
    EXPECT_EQ(CLIENTAPP_FindKeyword("Ville", &answer), 1);
    answer.Destroy();
}

TEST_F(ClientLink, AClientLackingAnEntryPointIsNotBound) {
    std::error_code ec;
    fs::copy_file(ORVEX_CLIENTBARE, Engine("libbare.so"), fs::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec);
    HMODULE bare = LoadLibraryA(platform::EnginePath(Engine("libbare.so")).c_str());
    ASSERT_NE(bare, HMODULE(0));
    // A complete client is bound first, so that the refused one has something to displace. After
    // the refusal no client is bound.
    ASSERT_EQ(SCSCL1(module_), 1);
    EXPECT_EQ(SCSCL1(bare), 0);
    EXPECT_EQ(CLIENTAPP_IsBound(), 0) << "the earlier client is unbound too";
    EXPECT_EQ(SCSCL1(0), 0);
    FreeLibrary(bare);
}

} // namespace
