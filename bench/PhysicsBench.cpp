// A full-rack break on the reference table simulated to rest, beside a baseline that steps the
// same Chipmunk space for as many sub-steps with trivial contact handlers: what the game's own
// friction, spin, rounding and pocketing model costs on top of the library. The same for the
// playing table at the weakest cue's full power, whose tight rack touches until it is struck.
#include <benchmark/benchmark.h>
#include <chipmunk/chipmunk.h>

#include <cmath>
#include <vector>

#include "physics/Engine.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"

namespace {

constexpr float FRAME = 1.0f / 60.0f;
// Seconds per sub-step. breakToRest divides by it to count the engine's sub-steps, so it has to
// equal the step the engine itself uses.
constexpr double STEP = 0.005;

struct Table {
    const std::vector<std::pair<std::string, double>>& (*entries)();
    double breakForce;
};

constexpr Table REFERENCE{pool::referenceTableConfig, 6000};
constexpr Table PLAYING{pool::playingTableConfig, 1900};

pool::GameConfig& configOf(const Table& table) {
    static pool::GameConfig reference, playing;
    pool::GameConfig& config = table.entries == REFERENCE.entries ? reference : playing;
    if (config.ball_positions.empty()) {
        config = pool::gameConfigFromNamedNumbers(table.entries());
        pool::recalibrateGameConfig(&config);
    }
    return config;
}

void rackAndBreak(pool::Engine& engine, const Table& table) {
    pool::GameConfig& config = configOf(table);
    engine.configure(&config);
    engine.configureBalls(config.ball_positions,
                          std::vector<pool::QuaternionDouble>(config.ball_positions.size()));
    const cpVect cue = config.ball_positions[0];
    engine.hit(cpv(table.breakForce, 0), 0, 0, 0, 1, cue);
}

// Plays the break to rest and returns the number of sub-steps it took.
int breakToRest(pool::Engine& engine, const Table& table) {
    rackAndBreak(engine, table);
    double played = 0;
    while (!engine.isDone()) {
        engine.play(FRAME);
        played += FRAME;
    }
    return static_cast<int>(std::lround((played - engine.getTimeAccumulator()) / STEP));
}

void countSubSteps(benchmark::State& state, int subSteps) {
    state.counters["sub_steps"] = subSteps;
    state.counters["sub_steps_per_s"] =
        benchmark::Counter(static_cast<double>(subSteps) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(subSteps * STEP * state.iterations(),
                                                       benchmark::Counter::kIsRate);
}

void breakToRestBench(benchmark::State& state, const Table& table) {
    pool::Engine& engine = pool::Engine::getInstance();
    int subSteps = 0;
    for (auto _ : state) {
        subSteps = breakToRest(engine, table);
        benchmark::DoNotOptimize(engine.getObjects().data());
    }
    countSubSteps(state, subSteps);
}

void BM_BreakToRest(benchmark::State& state) { breakToRestBench(state, REFERENCE); }
BENCHMARK(BM_BreakToRest)->Unit(benchmark::kMillisecond);

void BM_PlayingBreakToRest(benchmark::State& state) { breakToRestBench(state, PLAYING); }
BENCHMARK(BM_PlayingBreakToRest)->Unit(benchmark::kMillisecond);

// Returning true keeps the contact, so Chipmunk still resolves the collision; false would let the
// balls pass through each other.
cpBool acceptContact(cpArbiter*, cpSpace*, cpDataPointer) { return cpTrue; }
void ignoreContact(cpArbiter*, cpSpace*, cpDataPointer) {}

void chipmunkBaselineBench(benchmark::State& state, const Table& table) {
    pool::Engine& engine = pool::Engine::getInstance();
    const int subSteps = breakToRest(engine, table);
    for (auto _ : state) {
        state.PauseTiming();
        rackAndBreak(engine, table);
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
        cpBodySetVelocity(cpShapeGetBody(engine.getCueBall()->getShape()), cpv(table.breakForce, 0));
        state.ResumeTiming();
        for (int i = 0; i < subSteps; ++i) {
            cpSpaceStep(space, STEP);
        }
    }
    countSubSteps(state, subSteps);
}

void BM_ChipmunkBaseline(benchmark::State& state) { chipmunkBaselineBench(state, REFERENCE); }
BENCHMARK(BM_ChipmunkBaseline)->Unit(benchmark::kMillisecond);

void BM_PlayingChipmunkBaseline(benchmark::State& state) { chipmunkBaselineBench(state, PLAYING); }
BENCHMARK(BM_PlayingChipmunkBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
