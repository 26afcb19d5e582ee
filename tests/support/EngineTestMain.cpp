// Test entry of the engine suites: every test starts with a fresh engine.
#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/base/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"

namespace {
class EngineReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }
    // The last test's objects go too, so leak checkers see only real leaks.
    void OnTestProgramEnd(const ::testing::UnitTest&) override { reset(); }
    static void reset() {
        engine::HttpClient::resetForTests();
        engine::Director::resetForTests();
        engine::FileUtils::getInstance()->resetForTests();
        engine::UserDefault::getInstance()->reload();
        engine::AudioEngine::resetForTests();
    }
};
}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EngineReset);
    return RUN_ALL_TESTS();
}
