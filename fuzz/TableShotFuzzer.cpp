// Builds a table from a configuration that starts as the reference table and is then spoiled by
// the input (values replaced by any double, NaN and infinities included, entries dropped), puts
// balls down where the input says, strikes with any force, elevation and spin, and runs the shot
// to its end. The engine must refuse what it cannot simulate and never end the process (Chipmunk
// aborts on a body it finds insane); a shot it accepted ends within a bounded number of frames or
// is cut off, and leaves every ball at a finite position.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "physics/Engine.h"
#include "physics/GameConfig.h"
#include "physics/ReferenceTable.h"

namespace {

// Any double, with the values that break arithmetic more likely than chance would make them.
double anyDouble(FuzzedDataProvider& input, double typical) {
    switch (input.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            return typical;
        case 1:
            return std::nan("");
        case 2:
            return input.ConsumeBool() ? INFINITY : -INFINITY;
        case 3:
            return 0;
        case 4:
            return typical * input.ConsumeFloatingPointInRange<double>(-4, 4);
        case 5:
            return input.ConsumeFloatingPointInRange<double>(-1e6, 1e6);
        default:
            return input.ConsumeFloatingPoint<double>();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::pair<std::string, double>> entries = pool::referenceTableConfig();
    const int changes = input.ConsumeIntegralInRange<int>(0, 8);
    for (int i = 0; i < changes && !entries.empty(); ++i) {
        const size_t at = input.ConsumeIntegralInRange<size_t>(0, entries.size() - 1);
        if (input.ConsumeIntegralInRange<int>(0, 5) == 0)
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
        else
            entries[at].second = anyDouble(input, entries[at].second);
    }
    pool::GameConfig config = pool::gameConfigFromNamedNumbers(entries);
    pool::recalibrateGameConfig(&config);

    pool::Engine::resetForTests();
    pool::Engine& engine = pool::Engine::getInstance();
    const bool built = engine.configure(&config);
    if (built != engine.getRefusal().empty())
        std::abort();

    std::vector<cpVect> positions = config.ball_positions;
    if (positions.empty())
        positions.push_back(cpv(300, 300));
    const int moved = input.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < moved; ++i) {
        const size_t at = input.ConsumeIntegralInRange<size_t>(0, positions.size() - 1);
        positions[at] = cpv(anyDouble(input, positions[at].x), anyDouble(input, positions[at].y));
    }
    const std::vector<pool::PhysicalObject*> balls =
        engine.configureBalls(positions, std::vector<pool::QuaternionDouble>(positions.size()));
    if (!built && !balls.empty())
        std::abort();

    const cpVect force = cpv(anyDouble(input, 1500), anyDouble(input, -200));
    const double cueAngle = anyDouble(input, 0.1);
    const double spinRadius = anyDouble(input, 0.2);
    const double spinAngle = anyDouble(input, 1.0);
    const double maxSpin = anyDouble(input, 1.0);
    const cpVect at = cpv(anyDouble(input, positions[0].x), anyDouble(input, positions[0].y));
    const bool struck = engine.hit(force, cueAngle, spinRadius, spinAngle, maxSpin, at);
    if (struck && balls.empty())
        std::abort();
    if (input.ConsumeBool())
        engine.setCueBallPos(cpv(anyDouble(input, 400), anyDouble(input, 400)));

    // At most 30 simulated seconds: a shot of an absurd table may run on, and that is no fault.
    for (int frame = 0; frame < 1800 && !engine.isDone(); ++frame) engine.play(1.0f / 60.0f);
    if (engine.getRefusal().empty()) {
        for (const pool::PhysicalObject* ball : balls) {
            const cpVect p = cpBodyGetPosition(cpShapeGetBody(ball->getShape()));
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                std::abort();
        }
    }
    return 0;
}
