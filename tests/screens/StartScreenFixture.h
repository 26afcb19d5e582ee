#pragma once

#include <gtest/gtest.h>
#include <sys/time.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/LocaliserFixture.h"
#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "engine/res/FileUtils.h"
#include "java/FakeJava.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "screens/start/SplashScreenState.h"
#include "ui/BasicScreen.h"

namespace pool::testing {

// Real databases (texts are looked up), a game server played by a scripted peer on loopback
// (its status document up), a wall clock that moves only when the test says, and the splash
// controller current, so that the named system states are registered as start-up leaves them.
class StartScreenFixture : public LocaliserFixture {
  protected:
    static constexpr float FRAME = 0.1f;

    void SetUp() override {
        LocaliserFixture::SetUp();
        setWallClockForTests([this] { return now; });
        peer = std::make_unique<TestPeer>();
        peer->script("GET", "/status", TestPeer::Reply{200, R"({"status":"up"})"});
        peer->script("GET", "/config_updates_all", TestPeer::Reply{200, R"({"lmid":1})"});
        // What the main menu and the report step ask for once start-up leads there.
        peer->script("GET", "/conference/previous_result", TestPeer::Reply{200, "{}"});
        peer->script("GET", "/matches", TestPeer::Reply{200, "{}"});
        ServerRequest::init(20, peer->url(), peer->url() + "status", false);
        setConnected(true);
        ScreenState::setShouldListentoNetworkChange(false);
        ScreenState::changeState(SplashScreenState::getInstance());
        // Settled: its view shown and its steps done, so that nothing of it is still in flight.
        ASSERT_TRUE(until([] {
            return view()->getPendingSheets() == 0 && SplashScreenState::getInstance()->getStepsRemaining() == 0;
        }));
    }

    void TearDown() override {
        peer.reset();
        LocaliserFixture::TearDown();
    }

    // The built package (<build>/tests/<suite> -> <build>/assets): layouts and sheets of views.
    static void addBuiltPackage() {
        engine::FileUtils::getInstance()->addSearchPath(
            (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() +
            "/");
    }

    static void raise(const char* event, void* data = nullptr) { NotificationQueue::pushEvent(event, data, true); }

    static void setConnected(bool connected) {
        java::registerValue(java::classPath("NetworkAdapter"), "isConnected", "()Z", connected);
    }

    static BasicScreen* view() { return BasicScreen::getCurrentScreen(); }
    static ScreenState* state() { return ScreenState::getCurrentState(); }

    static const BasicScreen::Dialog& lastDialog() {
        static const BasicScreen::Dialog none;
        return view() && view()->getLastDialog() ? *view()->getLastDialog() : none;
    }

    // Frames of FRAME seconds (scheduler time) until the condition holds; real time passes too,
    // for the peer's answers and the sheet loader.
    static bool until(const std::function<bool()>& condition) { return TestPeer::stepUntil(condition, FRAME); }
    // Until the current view has loaded its sheets and been displayed.
    static bool untilDisplayed() { return until([] { return view() && view()->getPendingSheets() == 0; }); }
    static bool untilScreen(const std::string& name) {
        return until([&] { return ScreenState::getCurrentScreenName() == name && view()->getPendingSheets() == 0; });
    }
    // Frames until the scheduler has run for that long.
    static void seconds(float duration) {
        for (float run = 0; run < duration - 1e-4f; run += FRAME)
            engine::Director::getInstance()->stepFrame(FRAME);
    }

    std::unique_ptr<TestPeer> peer;
    timeval now{1700000000, 0};
};

}  // namespace pool::testing
