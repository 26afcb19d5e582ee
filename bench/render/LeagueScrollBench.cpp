// One frame of the league screen while a ranking of 1,000 rows scrolls from top to bottom: the
// frame's logic (the scroll move, the ranking's scroll handler that adds rows ten at a time, pins
// the own row and hides the rows under the pinned copy, the countdown, the notification drain) on
// the package's layouts, sheets and texts at 1280x720. One pass of ten seconds is 600 frames, each
// one iteration; the slowest frame is reported beside the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

#include "LibraryHost.h"
#include "core/Database.h"
#include "engine/base/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextMeasurer.h"
#include "model/Conference.h"
#include "net/ServerRequest.h"
#include "screens/competition/LeagueLayer.h"
#include "screens/competition/LeagueScreen.h"
#include "ui/ScrollableLayer.h"

namespace {

using namespace engine;

constexpr int ROWS = 1000;
constexpr int ME = 7;
// The signed-in player sits in the middle, so that its copy is pinned at the bottom first and at
// the top after the row has passed.
constexpr int OWN_INDEX = ROWS / 2;
constexpr float PASS_SECONDS = 10.0f;
// The row step of the layout "league_current_season".
constexpr float ROW_STEP = 84.0f;
constexpr int PASS_FRAMES = 600;

Json::Value conference() {
    Json::Value object(Json::objectValue);
    object["did"] = 3;
    object["sn"] = 4;
    object["det"] = 3 * 24 * 3600;
    object["pc"] = ROWS;
    object["ps"] = 3;
    object["ss"] = 500;
    Json::Value rows(Json::arrayValue);
    Json::Value players(Json::arrayValue);
    for (int i = 0; i < ROWS; ++i) {
        const int id = i == OWN_INDEX ? ME : 1000 + i;
        Json::Value row(Json::objectValue);
        row["uid"] = id;
        row["pts"] = 3 * (ROWS - i);
        row["rk"] = i + 1;
        rows.append(row);
        Json::Value player(Json::objectValue);
        player["id"] = id;
        player["n"] = std::string("Player ").append(std::to_string(i + 1));
        player["a"] = 0;
        player["did"] = 3;
        player["xp"] = 5000;
        players.append(player);
    }
    object["uc"] = rows;
    object["u"] = players;
    return object;
}

struct LeagueHost {
    pool::bench::LibraryHost library;
    pool::LeagueScreen* view = nullptr;
    pool::LeagueLayer* ranking = nullptr;

    bool start(benchmark::State& state) {
        if (!library.start(state, "pool-league-bench", false))
            return false;
        TextMeasurer::setCurrent(&library.measurer);
        pool::ServerRequest::setCurrentUserForTests(ME);
        pool::Conference::getCurrentConference()->updateConference(conference());
        view = pool::LeagueScreen::create();
        view->init();
        for (int i = 0; i < 200 && !loaded(); ++i) frame();
        if (!loaded()) {
            state.SkipWithError("build the sheets, the layouts and the seed databases first");
            return false;
        }
        view->show();
        // The players' records the reply wrote go to the file on a worker: done before the
        // timing, so that the flush of the next frames waits for no write of the set-up.
        pool::Database::getInstance()->flushDelayedQueries(0);
        pool::Database::getInstance()->lock();
        pool::Database::getInstance()->unlock();
        ranking = view->getRankingLayer();
        // Rows are made as the list scrolls, so its end is not known ahead: the pass moves the
        // content by the whole ranking's height.
        ranking->getScrollView()->scrollToPositionY(ROW_STEP * ROWS, PASS_SECONDS);
        return true;
    }
    bool loaded() const {
        SpriteFrameCache::getInstance()->waitForLoader();
        return view->getPendingSheets() == 0 && view->getRankingLayer() && view->isRunning();
    }
    static void frame() { Director::getInstance()->stepFrame(1.0f / 60); }
    ~LeagueHost() { TextMeasurer::setCurrent(nullptr); }
};

void BM_LeagueRankingScrollFrameLogic(benchmark::State& state) {
    LeagueHost host;
    if (!host.start(state))
        return;
    pool::bench::FrameTimer timer;
    for (auto _ : state) timer.time(LeagueHost::frame);
    timer.report(state);
    state.counters["rows_added"] = host.ranking->getRowsAdded();
    state.counters["own_row_added"] = host.ranking->isOwnRowAdded() ? 1 : 0;
    state.counters["scrolled_px"] = host.ranking->getScrollView()->getInternalLayer()->getPositionY();
}
BENCHMARK(BM_LeagueRankingScrollFrameLogic)->Unit(benchmark::kMicrosecond)->Iterations(PASS_FRAMES);

}  // namespace
