#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/net/HttpClient.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

#include "screens/menu/PesterScreenState.h"
#include "screens/minigames/ClearTableScreenState.h"
#include "screens/play/ForfeitScreenState.h"
#include "support/GameDriver.h"

namespace pool::testing {
namespace {

using GameDriverTest = GameDriver;

TEST_F(GameDriverTest, LaunchesOnTheSplashAndDrawsIt) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    seconds(0.5f);
    const std::string path = screenshot("driver-splash.png");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
}

TEST_F(GameDriverTest, PressesButtonsByNameThroughTheTouchDispatch) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    ScreenState::changeState(ClearTableScreenState::getInstance());
    ASSERT_EQ(screen(), "gameplay_clear_table");
    // The new view becomes the running scene at the next frame.
    ASSERT_TRUE(untilShown("btn_back"));
    screenshot("driver-clear-table.png");
    EXPECT_FALSE(press("btn_nothing_here"));
    // The clear-table run's way out is the forfeit dialog.
    EXPECT_EQ(ClearTableScreenState::getInstance()->back(), ForfeitScreenState::getInstance());
    ASSERT_TRUE(press("btn_back"));
    EXPECT_TRUE(until([] { return ScreenState::getCurrentState() != ClearTableScreenState::getInstance(); }));
}

TEST_F(GameDriverTest, ASecondLaunchKeepsTheDataFolder) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    ASSERT_TRUE(std::filesystem::exists(dataDir() + "pool.db"));
    relaunch();
    EXPECT_TRUE(untilScreen("splash_screen"));
}

// While an answer is on its way the loop runs as in the window (game time passes as real time, so
// the game's own time-outs see the peer's real speed), and the wait does not spend its budget on
// it: a peer that takes longer than the wait's game time still answers within it. Frames that
// await nothing each count a fixed step.
TEST_F(GameDriverTest, WaitsCountGameTimeOnlyWhileNothingIsAwaited) {
    ASSERT_TRUE(untilScreen("splash_screen"));
    ASSERT_TRUE(until([] { return engine::HttpClient::getInstance()->getUnansweredCount() == 0; }));
    httplib::Server slow;
    slow.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        response.set_content("late", "text/plain");
    });
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });
    bool answered = false;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl("http://127.0.0.1:" + std::to_string(port) + "/slow");
    request->setRequestType(engine::HttpRequest::Type::GET);
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
        answered = response->isSucceed();
    });
    engine::HttpClient::getInstance()->send(request);
    const double gameBefore = gameTime(), idleBefore = idleTime();
    EXPECT_TRUE(until([&] { return answered; }, 0.5f)) << "the peer's time is not the wait's";
    // How much of the peer's 1.5 s the frames cover depends on how late a busy machine wakes them.
    EXPECT_GT(gameTime() - gameBefore, 0.0) << "game time passed while the answer was on its way";
    EXPECT_LT(idleTime() - idleBefore, 0.5);
    slow.stop();
    serving.join();

    // The game sends requests of its own as it goes on; a frame stepped while none is on its way
    // counts a fixed step, however long it took for real.
    ASSERT_TRUE(until([&] { return !awaitsServer(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double before = gameTime(), idle = idleTime();
    frames(1);
    EXPECT_NEAR(gameTime() - before, engine::SdlPlatform::FIXED_STEP, 1e-5);
    EXPECT_NEAR(idleTime() - idle, engine::SdlPlatform::FIXED_STEP, 1e-9);
}

}  // namespace
}  // namespace pool::testing
