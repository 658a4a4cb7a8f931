// A library loaded beside the program that calls the engine back through the flat exports: it
// meets the program's sessions and the program meets its own, both ways, because both reach the
// process's one liborvex.so.
#include "tests/engine/api/flat/flat_test_util.h"

#include <dlfcn.h>

#include <cstring>
#include <random>

namespace {

class CallbackLibrary : public flattest::FlatTest {
  protected:
    void SetUp() override {
        library_ = dlopen(ORVEX_SESSIONCALLBACK, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
    }
    void TearDown() override {
        if (library_) dlclose(library_);
        FlatTest::TearDown();
    }
    template <class F> F* Call(const char* name) {
        auto* f = reinterpret_cast<F*>(dlsym(library_, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    void* library_ = nullptr;
};

TEST_F(CallbackLibrary, TheLibraryAndTheProgramShareTheirSessions) {
    auto* language = Call<int(int32_t, char*)>("CB_Language");
    auto* setLanguage = Call<int(int32_t, const char*)>("CB_SetLanguage");
    auto* start = Call<int32_t(const char*)>("CB_StartSession");
    auto* end = Call<int(int32_t)>("CB_EndSession");
    ASSERT_TRUE(language && setLanguage && start && end);

    const int32_t mine = Start("");
    ASSERT_NE(mine, 0);
    char out[8] = "keep";
    ASSERT_EQ(language(mine, out), 1);
    EXPECT_STREQ(out, "ENG");
    ASSERT_EQ(setLanguage(mine, "FRA"), 1);
    ASSERT_EQ(A10008(mine, out), 1);
    EXPECT_STREQ(out, "FRA") << "the library changed the program's session";

    const int32_t theirs = start("");
    ASSERT_NE(theirs, 0);
    EXPECT_NE(theirs, mine);
    ASSERT_EQ(A10008(theirs, out), 1);
    EXPECT_STREQ(out, "ENG");
    EXPECT_EQ(A10003(theirs), 1) << "the program ends the library's session";
    std::strcpy(out, "keep");
    EXPECT_EQ(language(theirs, out), 0);
    EXPECT_EQ(end(theirs), 0);
    EXPECT_STREQ(out, "keep");
}

TEST_F(CallbackLibrary, BlocksAndAnswersSeenFromTheLibrary) {
    auto* fromBlock = Call<int32_t(int32_t)>("CB_SessionFromBlock");
    auto* readInfo = Call<int(int32_t, int, char*)>("CB_ReadInfo");
    auto* writeAnswer = Call<int(int32_t, const char*)>("CB_WriteAnswer");
    ASSERT_TRUE(fromBlock && readInfo && writeAnswer);

    // No host call is under way: no handle names a live block.
    std::mt19937 random(1044);
    std::vector<int32_t> handles{0, -1, 1, 2, int32_t(0x7FFFFFFF)};
    for (int i = 0; i < 200; ++i)
        handles.push_back(int32_t(random()));
    for (int32_t handle : handles)
        EXPECT_EQ(fromBlock(handle), 0) << handle;

    // A session of the program, started on no block, reads its zeroed block: an answer has
    // nowhere to go.
    const int32_t mine = Start("");
    ASSERT_NE(mine, 0);
    char out[1024] = "keep";
    ASSERT_EQ(readInfo(mine, 5, out), 1);
    EXPECT_STREQ(out, "0");
    EXPECT_EQ(writeAnswer(mine, "x"), 1);
    ASSERT_EQ(readInfo(mine, 7, out), 1);
    EXPECT_STREQ(out, "");
    // The default session's zeroed block: object id 0, an answer with nowhere to go.
    ASSERT_EQ(readInfo(0, 5, out), 1);
    EXPECT_STREQ(out, "0");
    EXPECT_EQ(writeAnswer(0, "x"), 1);
    ASSERT_EQ(readInfo(0, 7, out), 1);
    EXPECT_STREQ(out, "");
    // An ended session answers its failure values in the library too: 0 and the empty text.
    const int32_t ended = A10001("");
    ASSERT_NE(ended, 0);
    ASSERT_EQ(A10003(ended), 1);
    std::strcpy(out, "keep");
    EXPECT_EQ(readInfo(ended, 5, out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(writeAnswer(ended, "x"), 0);
}

} // namespace
