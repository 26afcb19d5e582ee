// One frame of the event leaderboard while a board of 1,000 ranks scrolls from top to bottom:
// the frame's logic (the scroll move, the board's scroll handler that pins the own row and asks
// for the next page near the end, the page's 25 rows built when its answer lands, the notification
// drain) on the package's layouts, sheets and texts at 1280x720, its pages answered by a peer on
// loopback. Before each frame the bench waits, untimed, for the page under way, so that every
// page lands on a frame of its own whatever the machine's speed. One pass of ten seconds is 600
// frames, each one iteration; the slowest frame is reported beside the mean. Then the board
// scrolls back up and down again twice: the resident memory after those passes beside the memory
// once the rows were built shows whether anything keeps growing.
#include <benchmark/benchmark.h>

#include <json/json.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LibraryHost.h"
#include "core/Database.h"
#include "engine/base/Director.h"
#include "engine/net/HttpClient.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "model/MiniGameCompetition.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreen.h"
#include "screens/minigames/MiniGameCompetitionLeaderboardScreenState.h"
#include "ui/ScrollableLayer.h"

namespace {

using namespace engine;
using Board = pool::MiniGameCompetitionLeaderboardScreen;
using BoardState = pool::MiniGameCompetitionLeaderboardScreenState;

constexpr int ROWS = 1000;
constexpr int PAGE = 25;
constexpr int ME = 7;
// The signed-in player sits in the middle: pinned at the bottom first, at the top once passed.
constexpr int OWN_RANK = ROWS / 2;
constexpr float PASS_SECONDS = 10.0f;
// The row step of the layout "events_leaderboard_scroll".
constexpr float ROW_STEP = 90.0f;
constexpr int PASS_FRAMES = 600;

std::string page(int first) {
    Json::Value reply(Json::objectValue);
    reply["l"] = Json::Value(Json::arrayValue);
    reply["u"] = Json::Value(Json::arrayValue);
    for (int rank = first; rank < first + PAGE && rank <= ROWS; ++rank) {
        const int id = rank == OWN_RANK ? ME : 1000 + rank;
        Json::Value row(Json::objectValue);
        row["u"] = id;
        row["r"] = rank;
        row["s"] = 30000 + rank * 37;
        reply["l"].append(row);
        Json::Value player(Json::objectValue);
        player["id"] = id;
        player["n"] = std::string("Player ").append(std::to_string(rank));
        player["a"] = 0;
        player["did"] = 3;
        player["xp"] = 5000;
        reply["u"].append(player);
    }
    reply["r"] = OWN_RANK;
    reply["os"] = 30000 + OWN_RANK * 37;
    return Json::FastWriter().write(reply);
}

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct BoardHost {
    pool::bench::LibraryHost library;
    pool::testing::TestPeer peer;
    RefPtr<pool::MiniGameCompetition> event;

    bool start(benchmark::State& state) {
        if (!library.start(state, "pool-leaderboard-bench", false))
            return false;
        TextMeasurer::setCurrent(&library.measurer);
        pool::ServerRequest::init(20, peer.url(), peer.url() + "status", false);
        pool::ServerRequest::setCurrentUserForTests(ME);
        std::vector<pool::testing::TestPeer::Reply> pages;
        for (int first = 1; first <= ROWS + 1; first += PAGE) pages.push_back({200, page(first)});
        peer.script("GET", "/mini_game_competitions/leaderboard", pages);
        Json::Value element(Json::objectValue);
        element["id"] = 4;
        element["cid"] = 1;
        element["ms"] = 5051;
        element["tr"] = 3600;
        event = RefPtr<pool::MiniGameCompetition>(pool::MiniGameCompetition::fromJson(element));
        event->release();  // the pointer holds the one reference
        BoardState::getInstance()->setMiniGameCompetition(event.get());
        pool::ScreenState::changeState(BoardState::getInstance());
        for (int i = 0; i < 600 && !loaded(); ++i) {
            settle();
            frame();
        }
        if (!loaded()) {
            state.SkipWithError("build the sheets, the layouts and the seed databases first");
            return false;
        }
        settle();
        // The pass moves the content by the whole board's height; rows are made as pages land.
        board()->getScrollLayer()->scrollToPositionY(ROW_STEP * ROWS, PASS_SECONDS);
        return true;
    }
    static Board* board() { return dynamic_cast<Board*>(pool::BasicScreen::getCurrentScreen()); }
    bool loaded() {
        SpriteFrameCache::getInstance()->waitForLoader();
        return board() && board()->getMaxRank() >= PAGE && !BoardState::getInstance()->isLoading();
    }
    // The page under way answered (it lands on the next frame), and the players' records of the
    // pages written, so that no frame waits for the set-up's work.
    static void settle() {
        for (int i = 0; i < 10000 && HttpClient::getInstance()->getUnansweredCount() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        pool::Database::getInstance()->flushDelayedQueries(0);
        pool::Database::getInstance()->lock();
        pool::Database::getInstance()->unlock();
    }
    static void frame() { Director::getInstance()->stepFrame(1.0f / 60); }
    ~BoardHost() {
        event = nullptr;
        TextMeasurer::setCurrent(nullptr);
    }
};

void BM_LeaderboardScrollFrameLogic(benchmark::State& state) {
    BoardHost host;
    if (!host.start(state))
        return;
    pool::bench::FrameTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        BoardHost::settle();
        state.ResumeTiming();
        timer.time(BoardHost::frame);
    }
    // The rest of the board, should the pass have outrun the pages.
    for (int i = 0; i < 400 && BoardHost::board()->getMaxRank() < ROWS; ++i) {
        BoardHost::settle();
        BoardHost::frame();
        BoardHost::board()->onScrolled(nullptr);
    }
    const double built = residentMegabytes();
    pool::ScrollableLayer* scroll = BoardHost::board()->getScrollLayer();
    for (int pass = 0; pass < 2; ++pass) {
        scroll->scrollToPositionY(0, PASS_SECONDS / 2);
        for (int i = 0; i < PASS_FRAMES / 2; ++i) BoardHost::frame();
        scroll->scrollToPositionY(ROW_STEP * ROWS, PASS_SECONDS / 2);
        for (int i = 0; i < PASS_FRAMES / 2; ++i) BoardHost::frame();
    }
    timer.report(state);
    state.counters["rows"] = BoardHost::board()->getMaxRank();
    state.counters["pages_asked"] = static_cast<double>(host.peer.count("/mini_game_competitions/leaderboard"));
    state.counters["own_row_pinned_top"] = BoardHost::board()->getTopPanelLayer()->isVisible() ? 1 : 0;
    state.counters["rss_built_mb"] = built;
    state.counters["rss_after_passes_mb"] = residentMegabytes();
}
BENCHMARK(BM_LeaderboardScrollFrameLogic)->Unit(benchmark::kMicrosecond)->Iterations(PASS_FRAMES);

}  // namespace
