// The reset back to a freshly started process hands the registered singletons back.
#include <gtest/gtest.h>

#include "app/ProcessReset.h"
#include "screens/social/ChatScreenState.h"

namespace pool::testing {
namespace {

TEST(ProcessResetTest, TheProcessResetReleasesRegisteredSingletons) {
    ScreenState* before = ChatScreenState::getInstance();
    before->retain();
    const unsigned held = before->getReferenceCount();
    resetProcessStateForTests();
    EXPECT_EQ(before->getReferenceCount(), held - 1);
    EXPECT_NE(ChatScreenState::getInstance(), nullptr);
    before->release();
}

}  // namespace
}  // namespace pool::testing
