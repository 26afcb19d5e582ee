// Launch to the first screen: the library started through its application delegate on a fresh
// data folder against the local game server in-process, stepped frame by frame until the entry
// screen is current. Only the library's own time counts (the delegate's start and every frame's
// work); the waits for loopback answers between frames and the splash's 2 s minimum (passed as
// one long frame once the steps are done) do not.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/Server.h"
// The resolver headers define DELETE, an HTTP method name of the engine.
#ifdef DELETE
#undef DELETE
#endif

#include "app/AppDelegate.h"
#include "app/ProcessReset.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "java/FakeJava.h"
#include "screens/start/SplashScreenState.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float FRAME = 1.0f / 60.0f;
// Far more than a launch takes; a launch that never arrives fails the benchmark.
constexpr auto GIVE_UP = std::chrono::seconds(30);

std::string makeFolder(const char* name) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    return mkdtemp(pattern.data()) ? pattern + "/" : "";
}

std::string assetsDir() {
    // <build>/bench/launch-bench -> <build>/assets
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() + "/";
}

void BM_LaunchToTheFirstScreen(benchmark::State& state) {
    const std::string root = makeFolder("launch-bench");
    if (root.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    server::Settings settings;
    settings.databasePath = root + "server.db";
    settings.log = [](const std::string&) {};
    server::Server gameServer(settings);
    const int port = gameServer.bind();
    std::thread serving([&] { gameServer.listen(); });
    const std::string baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";

    int iteration = 0;
    for (auto _ : state) {
        const std::string data = root + "data" + std::to_string(iteration++) + "/";
        std::filesystem::create_directories(data);
        pool::resetProcessStateForTests();
        engine::FileUtils::getInstance()->setSearchPaths({assetsDir()});
        engine::FileUtils::getInstance()->setWritablePath(data);
        java::registerValue(java::classPath("NetworkAdapter"), "isConnected", "()Z", true);
        pool::AppSettings appSettings;
        appSettings.serverBaseUrl = baseUrl;
        appSettings.serverStatusUrl = baseUrl + "status";

        Clock::duration own{};
        auto timed = [&own](auto&& work) {
            const auto start = Clock::now();
            work();
            own += Clock::now() - start;
        };
        auto app = std::make_unique<pool::AppDelegate>(appSettings, [](unsigned int) {});
        timed([&] { app->applicationDidFinishLaunching(); });
        engine::Director* director = engine::Director::getInstance();
        pool::SplashScreenState* splash = pool::SplashScreenState::getInstance();
        bool minimumPassed = false;
        const auto deadline = Clock::now() + GIVE_UP;
        while (pool::ScreenState::getCurrentScreenName() != "first_screen") {
            if (Clock::now() > deadline) {
                state.SkipWithError("the first screen never came");
                break;
            }
            // Once the steps are done the minimum splash time runs: one frame passes it.
            const bool stepsDone = pool::ScreenState::getCurrentState() == splash &&
                                   splash->getStepsRemaining() == 0 && director->getTotalFrames() > 2;
            const float dt = stepsDone && !minimumPassed ? pool::SplashScreenState::MINIMUM_SECONDS : FRAME;
            minimumPassed = minimumPassed || stepsDone;
            timed([&] { director->stepFrame(dt); });
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.SetIterationTime(std::chrono::duration<double>(own).count());

        engine::SpriteFrameCache::getInstance()->waitForLoader();
        pool::Database::getInstance()->close();
        pool::Localiser::stop();
        app.reset();
    }
    pool::resetProcessStateForTests();
    gameServer.stop();
    serving.join();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_LaunchToTheFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
