// The keyword calls a host reaches in liborvex.so: KEYWORD_Load and SCENE_SetCurrent by name,
// and the scene's keyword members through the exported scene record.
#include "engine/api/keyword_engine.h"
#include "engine/api/keyword_table.h"
#include "engine/base/list.h"
#include "engine/model/scene/scene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

namespace {

// Checks the keyword calls from both sides of the library boundary. One test looks entry points up
// by name in the already loaded library and expects an internal one to stay hidden. The other
// fills a zeroed scene, makes it current, and follows a customer name from direct assignment
// through line parsing, information lookup and the database mark, with the first name written by
// SetInfo and read back.
TEST(KeywordExports, FoundByNameAndCalledThroughTheLibrary) {
    // RTLD_NOLOAD gives a handle only if the library is already mapped, yet still takes a
    // reference, which dlclose drops.
    void* engine = dlopen("liborvex.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(engine, nullptr);
    using LoadFn = int (*)(int, char*, int);
    auto load = reinterpret_cast<LoadFn>(dlsym(engine, "KEYWORD_Load"));
    ASSERT_NE(load, nullptr);
    char name[64] = "";
    EXPECT_EQ(load(4318, name, sizeof name), 1);
    EXPECT_STREQ(name, "PurchaseUnitPriceVATExcl");
    EXPECT_NE(dlsym(engine, "SCENE_SetCurrent"), nullptr);
    EXPECT_EQ(dlsym(engine, "KEYWORD_FindInRange"), nullptr) << "internal";
    dlclose(engine);
}

TEST(KeywordExports, SceneMembers) {
    auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    s->mmPerUnit = 1.0;
    s->Create();
    std::snprintf(s->customer.name, sizeof s->customer.name, "Martin");
    EXPECT_EQ(SCENE_SetCurrent(s), s);
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    ASSERT_EQ(orvex::ParseLine(s, "Client @Base.CustomerName()", &out), 1);
    EXPECT_STREQ(static_cast<const char*>(out.UseItems()), "Client Martin");
    out.Destroy();
    char text[32] = "";
    orvex::GetInfo(s, text, sizeof text, 5011, "");
    EXPECT_STREQ(text, "Martin");
    EXPECT_EQ(orvex::SetInfo(s, "@Base.CustomerFirstName()", "Claire"), 1);
    EXPECT_EQ(orvex::GetInfo(s, 5017, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "Claire");
    char mark[32] = "", detail[32] = "";
    orvex::GetDbMark(s, mark, detail, sizeof mark);
    EXPECT_STREQ(mark, "Martin");
    EXPECT_STREQ(detail, "Claire");
    // Detached before Destroy and free, so that the current scene does not outlive its memory.
    SCENE_SetCurrent(nullptr);
    s->Destroy();
    std::free(s);
}

} // namespace
