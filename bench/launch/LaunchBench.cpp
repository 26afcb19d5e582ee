// Launch to the first drawn screen, as a player waits for it: the desktop program's own game
// (host::DesktopGame, on SDL's offscreen driver, drawn by the software renderer) started on a
// fresh data folder against the local game server in-process, its loop run in real time (paced
// by the animation interval) until a frame of the entry screen's own view has been drawn. The
// time is the wall time from the start of the game to that frame: the start-up's answers, the
// sheets loading on their thread, the splash's 2 s minimum and every frame's work. The GUI
// thread's own work is reported beside it (gui_cpu_ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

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

#include "app/ProcessReset.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "host/DesktopGame.h"
#include "screens/start/FirstScreen.h"
#include "ui/BasicScreen.h"

namespace {

using Clock = std::chrono::steady_clock;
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

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The entry screen's own view is up and the last frame drew it.
bool entryScreenDrawn() {
    pool::BasicScreen* view = pool::BasicScreen::getCurrentScreen();
    return pool::ScreenState::getCurrentScreenName() == pool::FirstScreen::SCREEN_NAME && view &&
           view->getScreenName() == pool::FirstScreen::SCREEN_NAME && view->isRunning() &&
           engine::Director::getInstance()->drewLastFrame();
}

void BM_LaunchToTheFirstDrawnScreen(benchmark::State& state) {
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
    double guiSeconds = 0;
    unsigned long frames = 0;
    for (auto _ : state) {
        pool::resetProcessStateForTests();
        host::DesktopGame::Settings game;
        game.assetsDir = assetsDir();
        game.dataDir = root + "data" + std::to_string(iteration++) + "/";
        std::filesystem::create_directories(game.dataDir);
        game.serverUrl = baseUrl;
        game.statusUrl = baseUrl + "status";
        game.headless = true;
        game.sound = false;

        const auto start = Clock::now();
        const double guiStart = threadSeconds();
        host::DesktopGame desktop(game);
        if (!desktop.start()) {
            state.SkipWithError(desktop.getError().c_str());
            break;
        }
        while (!entryScreenDrawn()) {
            if (Clock::now() - start > GIVE_UP || !desktop.stepFrame()) {
                state.SkipWithError("the first screen was never drawn");
                break;
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        guiSeconds += threadSeconds() - guiStart;
        frames += desktop.platform().getFrames();
        desktop.stop();
    }
    if (iteration > 0) {
        state.counters["gui_cpu_ms"] = 1000 * guiSeconds / iteration;
        state.counters["frames"] = static_cast<double>(frames) / iteration;
    }
    pool::resetProcessStateForTests();
    gameServer.stop();
    serving.join();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_LaunchToTheFirstDrawnScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
