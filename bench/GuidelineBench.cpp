// One guideline update while aiming on the full rack of the reference table, and the longest
// walk of the cushion search: along the table's length from one end to the other.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "StoreFolder.h"
#include "engine/base/Ref.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "physics/Engine.h"
#include "physics/ReferenceTable.h"
#include "table/GuidelineDrawing.h"
#include "table/GuidelineGeometry.h"

namespace {

// The full rack on the reference table, in the match and in the engine. A match reads the
// equipped cue from the configuration store, so it needs a database.
struct Rack {
    pool::bench::StoreFolder folder{true};
    pool::Match* match;
    Rack() {
        pool::EIGHT_BALL_CONFIG = pool::gameConfigFromNamedNumbers(pool::referenceTableConfig());
        pool::recalibrateGameConfig(&pool::EIGHT_BALL_CONFIG);
        pool::Engine& engine = pool::Engine::getInstance();
        engine.configure(&pool::EIGHT_BALL_CONFIG);
        const std::vector<cpVect>& positions = pool::EIGHT_BALL_CONFIG.ball_positions;
        engine.configureBalls(positions, std::vector<pool::QuaternionDouble>(positions.size()));
        match = new pool::Match(1, 1, 1, 2, nullptr);
        for (int n = 0; n < 16; ++n)
            match->addBall(new pool::Ball(100 + n, n, 1, positions[static_cast<size_t>(n)].x,
                                          positions[static_cast<size_t>(n)].y));
    }
    ~Rack() { match->release(); }
};

// The two-ball kind does the most searches; the aim sweeps across the rack as a finger would.
void BM_GuidelineUpdateFullRack(benchmark::State& state) {
    Rack rack;
    pool::GuidelineAim aim;
    aim.type = static_cast<int>(state.range(0));
    aim.length = 300;
    aim.spread = [](double cut) { return static_cast<float>(cut * 0.05); };
    int i = 0;
    for (auto _ : state) {
        const double a = -0.05 + 0.1 * (i++ % 100) / 100.0;
        pool::GuidelineDrawing d = pool::computeGuidelineDrawing(rack.match, cpv(std::cos(a), std::sin(a)), aim);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_GuidelineUpdateFullRack)->Arg(-100)->Arg(0)->Arg(1)->Arg(2);

// The longest walk: from inside the empty area's left boundary out past the right boundary in
// unit steps on an empty table.
void BM_LongestEdgeWalk(benchmark::State& state) {
    Rack rack;
    pool::Engine::getInstance().configureBalls({cpv(300, 600)}, std::vector<pool::QuaternionDouble>(1));
    const cpBB area = pool::GuidelineGeometry::emptyArea(pool::EIGHT_BALL_CONFIG);
    // Outside the area, so the walk starts at the start point itself and crosses the table.
    const cpVect start = cpv(area.l - 40, 600);
    for (auto _ : state) {
        auto ghost = pool::GuidelineGeometry::findEdgeGhostPos(start, cpv(1, 0), cpBBNew(area.l, area.b, area.l, area.t));
        benchmark::DoNotOptimize(ghost);
    }
}
BENCHMARK(BM_LongestEdgeWalk);

}  // namespace
