// A full-rack break on the reference table simulated to rest, beside a baseline that steps the
// same Chipmunk space for as many sub-steps with trivial contact handlers: what the game's own
// friction, spin, rounding and pocketing model costs on top of the library.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "physics/Engine.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;
constexpr double STEP = 0.005;

pool::GameConfig& referenceConfig() {
    static pool::GameConfig config = [] {
        pool::GameConfig c = pool::gameConfigFromNamedNumbers(pool::referenceTableConfig());
        pool::recalibrateGameConfig(&c);
        return c;
    }();
    return config;
}

void rackAndBreak(pool::Engine& engine) {
    pool::GameConfig& config = referenceConfig();
    engine.configure(&config);
    engine.configureBalls(config.ball_positions,
                          std::vector<pool::QuaternionDouble>(config.ball_positions.size()));
    const cpVect cue = config.ball_positions[0];
    engine.hit(cpv(6000, 0), 0, 0, 0, 1, cue);
}

// Plays the break to rest and returns the number of sub-steps it took.
int breakToRest(pool::Engine& engine) {
    rackAndBreak(engine);
    double played = 0;
    while (!engine.isDone()) {
        engine.play(FRAME);
        played += FRAME;
    }
    return static_cast<int>(std::lround((played - engine.getTimeAccumulator()) / STEP));
}

void BM_BreakToRest(benchmark::State& state) {
    pool::Engine& engine = pool::Engine::getInstance();
    int subSteps = 0;
    for (auto _ : state) {
        subSteps = breakToRest(engine);
        benchmark::DoNotOptimize(engine.getObjects().data());
    }
    state.counters["sub_steps"] = subSteps;
    state.counters["sub_steps_per_s"] =
        benchmark::Counter(static_cast<double>(subSteps) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(subSteps * STEP * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BreakToRest)->Unit(benchmark::kMillisecond);

cpBool acceptContact(cpArbiter*, cpSpace*, cpDataPointer) { return cpTrue; }
void ignoreContact(cpArbiter*, cpSpace*, cpDataPointer) {}

void BM_ChipmunkBaseline(benchmark::State& state) {
    pool::Engine& engine = pool::Engine::getInstance();
    const int subSteps = breakToRest(engine);
    for (auto _ : state) {
        state.PauseTiming();
        rackAndBreak(engine);
        cpSpace* space = engine.getSpace();
        cpCollisionHandler* handler = cpSpaceAddDefaultCollisionHandler(space);
        handler->beginFunc = acceptContact;
        handler->preSolveFunc = acceptContact;
        handler->postSolveFunc = ignoreContact;
        handler->separateFunc = ignoreContact;
        // The library's own integration of the bodies, not the engine's.
        for (const auto& object : engine.getObjects()) {
            if (object->isType(pool::PhysicalObject::BALL))
                cpBodySetPositionUpdateFunc(cpShapeGetBody(object->getShape()), cpBodyUpdatePosition);
        }
        cpBodySetVelocity(cpShapeGetBody(engine.getCueBall()->getShape()), cpv(6000, 0));
        state.ResumeTiming();
        for (int i = 0; i < subSteps; ++i) {
            cpSpaceStep(space, STEP);
        }
    }
    state.counters["sub_steps"] = subSteps;
    state.counters["sub_steps_per_s"] =
        benchmark::Counter(static_cast<double>(subSteps) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(subSteps * STEP * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChipmunkBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
