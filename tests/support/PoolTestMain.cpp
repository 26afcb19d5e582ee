// Test entry of the library suites: every test starts from a clean process state.
#include <gtest/gtest.h>

#include "app/ProcessReset.h"
#include "java/JavaRegistry.h"

namespace {
class PoolReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { pool::resetProcessStateForTests(); }
    // The last test's objects go too, so leak checkers see only real leaks.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { pool::resetProcessStateForTests(); }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The suites check which bridge calls were made.
    java::JavaRegistry::getInstance().setRecording(true);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PoolReset);
    return RUN_ALL_TESTS();
}
