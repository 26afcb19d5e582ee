#include <gtest/gtest.h>

#include "physics/GameConfig.h"

namespace {

// Every physics test starts from the empty process-wide configuration.
class ResetPhysicsState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { pool::EIGHT_BALL_CONFIG = pool::GameConfig{}; }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new ResetPhysicsState);
    return RUN_ALL_TESTS();
}
