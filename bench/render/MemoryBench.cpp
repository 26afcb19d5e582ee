// The desktop program's memory as a player uses it: the game (host::DesktopGame) in this process,
// headless on SDL's offscreen driver or in a window when DISPLAY is set, against the game server in
// a process of its own (so that the server's memory is not counted). A guest signs up, sees the
// main menu and opens the developer's test table (a play screen), then the prize wheel, the skill
// shot, the store and its shops, and the table again. Reported, in MiB: the process's peak resident memory once at the
// table (peak_table_MiB) and at the end (peak_MiB), and its anonymous resident memory (what is
// not mapped from files: the heap, pictures, the window's pixels) at the table (anon_table_MiB)
// and after the screens (anon_MiB).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/ProcessReset.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "host/DesktopGame.h"
#include "net/ServerRequest.h"
#include "screens/menu/MainScreenState.h"
#include "screens/minigames/ReboundShotScreenState.h"
#include "screens/minigames/WheelScreenState.h"
#include "screens/play/PlayTestScreen.h"
#include "screens/play/PlayTestScreenState.h"
#include "screens/shop/CoinsShopScreenState.h"
#include "screens/shop/CueManagementScreenState.h"
#include "screens/shop/GemShopScreenState.h"
#include "screens/shop/StoreScreenState.h"
#include "table/PoolLayer.h"
#include "ui/BasicScreen.h"
#include "../server/ServerProcess.h"

namespace {

constexpr int GIVE_UP_FRAMES = 60 * 30;
// Frames each screen runs once it is up: its pictures loaded, drawn and settled.
constexpr int SETTLE_FRAMES = 180;

// A line of /proc/self/status, in MiB.
double statusMiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return -1;
}

std::string buildDir() {
    // <build>/bench/pool-memory-bench -> <build>
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().string();
}

void BM_MemoryTableAndScreens(benchmark::State& state) {
    bench::BenchFolder folder("pool-memory-bench");
    server::Settings serverSettings;
    serverSettings.databasePath = folder.path() + "/server.db";
    serverSettings.log = [](const std::string&) {};
    bench::ServerProcess gameServer(serverSettings);
    if (gameServer.port() < 0) {
        state.SkipWithError("no game server");
        return;
    }
    const std::string baseUrl = "http://127.0.0.1:" + std::to_string(gameServer.port()) + "/";
    pool::resetProcessStateForTests();
    host::DesktopGame::Settings settings;
    settings.assetsDir = buildDir() + "/assets/";
    settings.dataDir = folder.path() + "/data/";
    std::filesystem::create_directories(settings.dataDir);
    settings.serverUrl = baseUrl;
    settings.statusUrl = baseUrl + "status";
    settings.headless = getenv("DISPLAY") == nullptr;
    settings.sound = false;
    host::DesktopGame game(settings);
    if (!game.start()) {
        state.SkipWithError(game.getError().c_str());
        return;
    }
    auto until = [&](const std::function<bool()>& condition) {
        for (int i = 0; i < GIVE_UP_FRAMES && !condition(); ++i) game.stepFrame();
        return condition();
    };
    auto settle = [&] {
        for (int i = 0; i < SETTLE_FRAMES; ++i) game.stepFrame();
    };
    // A screen shown and taking input.
    auto visit = [&](pool::ScreenState* screen, const char* name) {
        pool::ScreenState::changeState(screen);
        const bool shown = until([screen] {
            pool::BasicScreen* view = pool::BasicScreen::getCurrentScreen();
            return view && view->isRunning() && pool::ScreenState::getCurrentState() == screen;
        });
        settle();
        if (!shown)
            state.SkipWithError((std::string("no ") + name).c_str());
        return shown;
    };
    auto atTable = [&] {
        pool::ScreenState::changeState(pool::PlayTestScreenState::getInstance());
        const bool ready = until([] {
            auto* view = dynamic_cast<pool::PlayTestScreen*>(pool::BasicScreen::getCurrentScreen());
            return view && view->isEnabled() && view->getPoolLayer() && view->getPoolLayer()->isTurnReady();
        });
        settle();
        if (!ready)
            state.SkipWithError("no test table");
        return ready;
    };

    for (auto _ : state) {
        bool signedUp = false;
        if (!until([] { return pool::ScreenState::getCurrentScreenName() == "first_screen"; })) {
            state.SkipWithError("no entry screen");
            break;
        }
        pool::ServerRequest::signupGuest([&signedUp](pool::WebResponse*) { signedUp = true; });
        if (!until([&] { return signedUp; })) {
            state.SkipWithError("no guest account");
            break;
        }
        // The main menu first, as a player comes (it fetches what the mini games need).
        if (!visit(pool::MainScreenState::getInstance(), "main menu") || !atTable())
            break;
        state.counters["peak_table_MiB"] = statusMiB("VmHWM");
        state.counters["anon_table_MiB"] = statusMiB("RssAnon");
        if (!visit(pool::WheelScreenState::getInstance(), "wheel") ||
            !visit(pool::ReboundShotScreenState::getInstance(), "skill shot") ||
            !visit(pool::StoreScreenState::getInstance(), "store") ||
            !visit(pool::CueManagementScreenState::getInstance(), "cue shop") ||
            !visit(pool::CoinsShopScreenState::getInstance(), "coin shop") ||
            !visit(pool::GemShopScreenState::getInstance(), "gem shop") || !atTable())
            break;
        state.counters["peak_MiB"] = statusMiB("VmHWM");
        state.counters["anon_MiB"] = statusMiB("RssAnon");
    }
    state.SetLabel(settings.headless ? "headless" : "window");
    game.stop();
    pool::resetProcessStateForTests();
}
BENCHMARK(BM_MemoryTableAndScreens)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
