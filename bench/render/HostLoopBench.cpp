// Frames of the desktop program's own loop (host::DesktopGame: events, the director's frame, the
// draw of a frame that changed, the present, the sleep to the animation interval), in real time
// as a player sees them, against the local game server in-process. In a window when DISPLAY is
// set (under Xvfb: SDL's GL renderer on a software GL), else on SDL's offscreen driver. Each
// benchmark runs its screen for a number of paced frames and reports what a player and the
// machine see: frames a second, the share of frames drawn, the share of one core the whole
// process took (every thread), the GUI thread's work per frame, the share of frames that came
// later than one and a half intervals after the one before (a stutter a player sees), and the
// longest gap between two frames.
//   splash      the splash while its bar fills (the start-up's answers coming in)
//   menu_idle   the main menu with nothing moving
//   table_idle  the table with the racked balls and the cue at rest
//   table_aim   the table while a finger turns the cue a little every frame
//   table_shot  the table while the balls of a full-power break run
//   play_await  the developer's test table (a play screen) awaiting the shot: its rings and the
//               power bar's arrows animating, nothing else moving
//   wheel_spin  the prize wheel turning after a fling
// Each also reports the median and the 90th percentile of the GUI thread's work in a frame
// (frame_p50_ms, frame_p90_ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/Server.h"
// The resolver headers define DELETE, an HTTP method name of the engine.
#ifdef DELETE
#undef DELETE
#endif

#include "app/ProcessReset.h"
#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/event/TouchInjector.h"
#include "engine/scene/Scene.h"
#include "host/DesktopGame.h"
#include "net/ServerRequest.h"
#include "physics/Engine.h"
#include "screens/menu/MainScreen.h"
#include "screens/menu/MainScreenState.h"
#include "screens/minigames/WheelNode.h"
#include "screens/minigames/WheelScreen.h"
#include "screens/minigames/WheelScreenState.h"
#include "screens/play/PlayTestScreen.h"
#include "screens/play/PlayTestScreenState.h"
#include "screens/start/SplashScreenState.h"
#include "table/PoolLayer.h"
#include "ui/BasicScreen.h"
#include "TableRack.h"

namespace {

using Clock = std::chrono::steady_clock;
// Far more than any step takes; a screen that never comes skips the benchmark.
constexpr int GIVE_UP_FRAMES = 60 * 30;

double seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string assetsDir() {
    // <build>/bench/pool-loop-bench -> <build>/assets
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() + "/";
}

// The game server and the game in a fresh folder, the game as the desktop program starts it.
struct GameHost {
    std::string root;
    std::unique_ptr<server::Server> gameServer;
    std::thread serving;
    std::unique_ptr<host::DesktopGame> game;

    bool start(benchmark::State& state) {
        std::string pattern = "/tmp/pool-loop-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            state.SkipWithError("no temporary folder");
            return false;
        }
        root = pattern + "/";
        server::Settings settings;
        settings.databasePath = root + "server.db";
        settings.log = [](const std::string&) {};
        gameServer = std::make_unique<server::Server>(settings);
        const int port = gameServer->bind();
        serving = std::thread([this] { gameServer->listen(); });
        const std::string baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/";

        pool::resetProcessStateForTests();
        host::DesktopGame::Settings game;
        game.assetsDir = assetsDir();
        game.dataDir = root + "data/";
        std::filesystem::create_directories(game.dataDir);
        game.serverUrl = baseUrl;
        game.statusUrl = baseUrl + "status";
        game.headless = getenv("DISPLAY") == nullptr;
        game.sound = false;
        this->game = std::make_unique<host::DesktopGame>(game);
        if (!this->game->start()) {
            state.SkipWithError(this->game->getError().c_str());
            return false;
        }
        state.SetLabel(this->game->platform().getVideoDriver() + " " + rendererName());
        return true;
    }

    std::string rendererName() {
        SDL_RendererInfo info{};
        SDL_Renderer* renderer = game->platform().getRenderer();
        return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "no renderer";
    }

    // Paced frames until the condition holds; false after GIVE_UP_FRAMES.
    bool until(const std::function<bool()>& condition) {
        for (int i = 0; i < GIVE_UP_FRAMES; ++i) {
            if (condition())
                return true;
            game->stepFrame();
        }
        return condition();
    }

    ~GameHost() {
        if (game) {
            game->stop();
            game.reset();
        }
        pool::resetProcessStateForTests();
        if (gameServer) {
            gameServer->stop();
            serving.join();
        }
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Runs the loop for the benchmark's iterations (one frame each), calling perFrame before each
// frame, and reports the figures of the header.
void measureFrames(benchmark::State& state, GameHost& host, const std::function<void()>& perFrame = {}) {
    engine::Director* director = engine::Director::getInstance();
    const unsigned int drawnBefore = director->getDrawnFrames();
    const double cpuBefore = seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double guiBefore = seconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = Clock::now();
    const double interval = director->getAnimationInterval();
    int frames = 0, late = 0;
    double longest = 0;
    auto previous = start;
    std::vector<double> work;
    for (auto _ : state) {
        if (perFrame)
            perFrame();
        const double workBefore = seconds(CLOCK_THREAD_CPUTIME_ID);
        host.game->stepFrame();
        work.push_back(seconds(CLOCK_THREAD_CPUTIME_ID) - workBefore);
        const auto now = Clock::now();
        const double gap = std::chrono::duration<double>(now - previous).count();
        previous = now;
        late += gap > 1.5 * interval ? 1 : 0;
        longest = std::max(longest, gap);
        ++frames;
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["fps"] = frames / wall;
    state.counters["drawn_%"] = 100.0 * (director->getDrawnFrames() - drawnBefore) / frames;
    state.counters["cpu_%"] = 100.0 * (seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / wall;
    state.counters["gui_ms"] = 1000.0 * (seconds(CLOCK_THREAD_CPUTIME_ID) - guiBefore) / frames;
    state.counters["late_%"] = 100.0 * late / frames;
    state.counters["max_gap_ms"] = 1000.0 * longest;
    if (!work.empty()) {
        std::sort(work.begin(), work.end());
        state.counters["frame_p50_ms"] = 1000.0 * work[work.size() / 2];
        state.counters["frame_p90_ms"] = 1000.0 * work[std::min(work.size() - 1, work.size() * 9 / 10)];
    }
}

// A guest signed up on the entry screen (start-up done), ready to be sent to a screen.
bool signUp(benchmark::State& state, GameHost& host) {
    if (!host.until([] { return pool::ScreenState::getCurrentScreenName() == "first_screen"; })) {
        state.SkipWithError("no entry screen");
        return false;
    }
    bool signedUp = false;
    pool::ServerRequest::signupGuest([&signedUp](pool::WebResponse*) { signedUp = true; });
    if (!host.until([&] { return signedUp; })) {
        state.SkipWithError("no guest account");
        return false;
    }
    return true;
}

void BM_HostLoopSplash(benchmark::State& state) {
    GameHost host;
    if (!host.start(state))
        return;
    if (!host.until([] { return pool::ScreenState::getCurrentScreenName() == "splash_screen"; })) {
        state.SkipWithError("no splash");
        return;
    }
    measureFrames(state, host);
}
// About the splash's minimum time, at its 33 frames a second.
BENCHMARK(BM_HostLoopSplash)->Iterations(60)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopMenuIdle(benchmark::State& state) {
    GameHost host;
    if (!host.start(state))
        return;
    bool signedUp = false;
    if (!host.until([] { return pool::ScreenState::getCurrentScreenName() == "first_screen"; })) {
        state.SkipWithError("no entry screen");
        return;
    }
    pool::ServerRequest::signupGuest([&signedUp](pool::WebResponse*) { signedUp = true; });
    if (!host.until([&] { return signedUp; })) {
        state.SkipWithError("no guest account");
        return;
    }
    pool::ScreenState::changeState(pool::MainScreenState::getInstance());
    // Its row comes in, its answers arrive, its animations settle.
    if (!host.until([] {
            pool::BasicScreen* view = pool::BasicScreen::getCurrentScreen();
            return pool::ScreenState::getCurrentScreenName() == pool::MainScreen::SCREEN_NAME && view &&
                   view->isEnabled();
        })) {
        state.SkipWithError("no main menu");
        return;
    }
    for (int i = 0; i < 150; ++i) host.game->stepFrame();
    measureFrames(state, host);
}
BENCHMARK(BM_HostLoopMenuIdle)->Iterations(150)->UseRealTime()->Unit(benchmark::kMillisecond);

// The table view alone in a scene of the running game, racked, at the table's 60 frames a second.
struct TableHost : GameHost {
    pool::PoolLayer* view = nullptr;
    engine::TouchInjector touches;

    bool startTable(benchmark::State& state) {
        // Once the entry screen's own view is up, nothing replaces the table's scene.
        if (!start(state) || !until([] {
                pool::BasicScreen* entry = pool::BasicScreen::getCurrentScreen();
                return pool::ScreenState::getCurrentScreenName() == "first_screen" && entry && entry->isRunning();
            })) {
            if (!state.error_occurred())
                state.SkipWithError("no entry screen");
            return false;
        }
        engine::Scene* scene = nullptr;
        view = pool::bench::tableOnNewScene(state, scene);
        if (!view)
            return false;
        engine::Director::getInstance()->replaceScene(scene);
        // As the play screen enables its table once shown.
        view->setEnabled(true);
        rack();
        for (int i = 0; i < 30; ++i) game->stepFrame();
        // The play screens' rate.
        engine::Director::getInstance()->setAnimationInterval(1.0 / 60);
        return engine::Director::getInstance()->getRunningScene() == scene;
    }
    // The rack, taking touches as on the player's turn (the signed-out game has no turn of its
    // own to give the table).
    void rack() {
        pool::bench::rack(view);
        view->addPoolListener();
    }
    void strike() {
        pool::bench::strike(view, touches, [this] { game->stepFrame(); });
    }
};

void BM_HostLoopTableIdle(benchmark::State& state) {
    TableHost host;
    if (!host.startTable(state))
        return;
    measureFrames(state, host);
}
BENCHMARK(BM_HostLoopTableIdle)->Iterations(120)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopTableAim(benchmark::State& state) {
    TableHost host;
    if (!host.startTable(state))
        return;
    const float rotation = host.view->getCue()->getRotation();
    int frame = 0;
    // A quarter of a degree a frame, to and fro, as a slow finger turns it.
    measureFrames(state, host, [&] {
        const float swing = static_cast<float>(frame++ % 80);
        host.view->setCueRotation(rotation + 0.25f * (swing < 40 ? swing : 80 - swing));
    });
}
BENCHMARK(BM_HostLoopTableAim)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopTableShot(benchmark::State& state) {
    TableHost host;
    if (!host.startTable(state))
        return;
    host.strike();
    // The stroke's run, then the balls rolling.
    for (int i = 0; i < 12; ++i) host.game->stepFrame();
    if (host.view->isTurnReady()) {
        state.SkipWithError("the strike did not start");
        return;
    }
    measureFrames(state, host, [&] {
        if (pool::Engine::getInstance().isDone()) {
            host.rack();
            // The finger's steps in one go: the frames measured are the shot's.
            pool::bench::strike(host.view, host.touches, [] {});
        }
    });
}
BENCHMARK(BM_HostLoopTableShot)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopPlayAwaitingShot(benchmark::State& state) {
    GameHost host;
    if (!host.start(state) || !signUp(state, host))
        return;
    pool::ScreenState::changeState(pool::PlayTestScreenState::getInstance());
    if (!host.until([] {
            auto* view = dynamic_cast<pool::PlayTestScreen*>(pool::BasicScreen::getCurrentScreen());
            return view && view->isEnabled() && view->getPoolLayer() && view->getPoolLayer()->isTurnReady();
        })) {
        state.SkipWithError("no test table");
        return;
    }
    for (int i = 0; i < 60; ++i) host.game->stepFrame();
    measureFrames(state, host);
}
BENCHMARK(BM_HostLoopPlayAwaitingShot)->Iterations(240)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HostLoopWheelSpin(benchmark::State& state) {
    GameHost host;
    if (!host.start(state) || !signUp(state, host))
        return;
    pool::ScreenState::changeState(pool::WheelScreenState::getInstance());
    auto wheelView = [] { return dynamic_cast<pool::WheelScreen*>(pool::BasicScreen::getCurrentScreen()); };
    if (!host.until([&] {
            pool::WheelScreen* view = wheelView();
            return view && view->getWheelNode() && view->isEnabled() &&
                   !view->getChildByTag(pool::BasicScreen::DIALOG_TAG);
        })) {
        state.SkipWithError("no wheel");
        return;
    }
    for (int i = 0; i < 30; ++i) host.game->stepFrame();
    // One finger round the wheel, clockwise, quickly (as a player flings it).
    pool::WheelNode* node = wheelView()->getWheelNode();
    const engine::Rect box = node->getBoundingBox();
    const engine::Vec2 centre = node->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
    auto at = [&](double degrees) {
        const double r = degrees / 57.29578;
        return centre + engine::Vec2(static_cast<float>(220 * std::sin(r)), static_cast<float>(220 * std::cos(r)));
    };
    engine::TouchInjector touches;
    touches.began(0, at(0));
    host.game->stepFrame();
    for (int i = 1; i <= 8; ++i) {
        touches.moved(0, at(12.0 * i));
        host.game->stepFrame();
    }
    touches.ended(0, at(96));
    host.game->stepFrame();
    if (!pool::WheelScreenState::getInstance()->isSpinning()) {
        state.SkipWithError("the fling did not launch the wheel");
        return;
    }
    measureFrames(state, host);
    if (!pool::WheelScreenState::getInstance()->isSpinning())
        state.SkipWithError("the wheel stopped before the frames were measured");
}
BENCHMARK(BM_HostLoopWheelSpin)->Iterations(90)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
