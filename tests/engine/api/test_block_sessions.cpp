// Sessions started on a host's call parameter block: they read and answer through the block
// while the host's call lasts, and answer their failure values once it has returned.
#include "engine/model/scene/callparams.h"
#include "engine/api/exports/application.h"
#include "engine/api/session.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(BlockSessions, AnswerThroughTheBlockOnlyWhileTheHostsCallLasts) {
    char answer[8];
    std::memset(answer, 'z', sizeof answer);
    int32_t session = 0, handle = 0;
    {
        CALLPARAMS block;
        block.window = 4242;
        block.objectId = 17;
        CALLBLOCKSCOPE scope(&block, {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, answer, 4});
        handle = scope.Handle();
        session = A10011(handle);
        ASSERT_NE(session, 0);
        EXPECT_EQ(A10012(session), 4242);
        char out[1024];
        EXPECT_EQ(A10013(session, out, 5), 1);
        EXPECT_STREQ(out, "17");
        EXPECT_EQ(A10014(session, "ABCDEF", 7), 1);
        EXPECT_EQ(std::memcmp(answer, "ABC\0zzzz", 8), 0);
        EXPECT_EQ(A10014(session, "x", 5), 0);
        EXPECT_EQ(std::memcmp(answer, "ABC\0zzzz", 8), 0);
        // A session on a block never takes the lock.
        EXPECT_NE(SDK_UseSession(session), nullptr);
        EXPECT_EQ(SDK_LockHolder(), 0);
        EXPECT_EQ(SDK_LockCount(), 0);
    }
    EXPECT_EQ(A10014(session, "x", 7), 0);
    EXPECT_EQ(std::memcmp(answer, "ABC\0zzzz", 8), 0);
    EXPECT_EQ(A10011(handle), 0);
    EXPECT_EQ(A10012(session), 0);
    char out[1024] = "keep";
    EXPECT_EQ(A10013(session, out, 5), 1);
    EXPECT_STREQ(out, "");
    char language[8] = "keep";
    EXPECT_EQ(A10008(session, language), 0);
    EXPECT_EQ(A10003(session), 1);
    EXPECT_EQ(SDK_FindSession(session), nullptr);
    EXPECT_EQ(CALLBLOCK_LiveCount(), 0u);
}

} // namespace
