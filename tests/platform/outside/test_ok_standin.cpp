// The photo renderer's stand-in (being built).
#include "platform/outside/ok/ok.h"

#include <gtest/gtest.h>

extern "C" int PHOTO_StopImage();

TEST(OkStandIn, NothingRunsAtRest) {
    EXPECT_EQ(PHOTO_StopImage(), 0);
}
