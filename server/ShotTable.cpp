/*
 * Plays pool strikes on a per-thread physics engine and answers whether and where the cue ball may
 * stand. Each question lays the balls out afresh on the calling thread's engine, because the
 * engine keeps the state of whatever ran there before. A strike is then hit, advanced second by
 * second and read back into a ShotResult, and shots not cut short go into a small per-thread
 * memory that the simulate overload without a callback consults first. The table configuration is
 * built once and shared by all threads.
 */
#include "server/ShotTable.h"

#include <cmath>
#include <memory>

#include "physics/Engine.h"
#include "physics/ReferenceTable.h"

namespace server {

namespace {

// The engine is made on a thread's first call and reused afterwards, so the reference must stay on
// that thread and placeBalls must run before each new use.
pool::Engine& threadEngine() {
    thread_local std::unique_ptr<pool::Engine> engine = std::make_unique<pool::Engine>();
    return *engine;
}

void placeBalls(pool::Engine& engine, const BallLayout& layout) {
    // configure() keeps a pointer; the record lives for the process.
    engine.configure(const_cast<pool::GameConfig*>(&ShotTable::config()));
    std::vector<cpVect> positions;
    positions.reserve(BALL_COUNT);
    for (const TablePoint& p : layout) positions.push_back(cpv(p.x, p.y));
    // Off-table balls are passed too, at their (-12345, -12345) position, so that a ball's index
    // stays its number.
    engine.configureBalls(positions, std::vector<pool::QuaternionDouble>(positions.size()));
}

// Reads the engine as it stands, in motion or at rest. It leaves `seconds` at 0, since only
// simulate counts the steps.
ShotResult resultOf(pool::Engine& engine) {
    ShotResult result;
    result.settled = engine.isDone();
    int number = 0;
    for (const auto& object : engine.getObjects()) {
        if (!object->isType(pool::PhysicalObject::BALL) || number >= BALL_COUNT) continue;
        if (pool::Engine::isPocketed(object.get())) {
            result.balls[number] = {OFF_TABLE, OFF_TABLE};
        } else {
            const cpVect p = cpBodyGetPosition(cpShapeGetBody(object->getShape()));
            result.balls[number] = {p.x, p.y};
        }
        // Pocketed balls count as well; skipping them would shift the number of each ball after
        // them.
        ++number;
    }
    result.pocketed = engine.getPocketedBallsIndexes();
    result.firstContact = engine.getContactIndex();
    result.cushionContacts = engine.getEdgeContactCount();
    return result;
}

}  // namespace

const std::vector<std::pair<std::string, float>>& ShotTable::configEntries() {
    static const std::vector<std::pair<std::string, float>> entries = [] {
        std::vector<std::pair<std::string, float>> list;
        for (const auto& [name, value] : pool::playingTableConfig())
            list.emplace_back(name, static_cast<float>(value));
        return list;
    }();
    return entries;
}

// Narrowing and widening again matters: 0.1 becomes about 0.10000000149. Recalibration happens
// inside the initialiser, so no thread can see the record before it.
const pool::GameConfig& ShotTable::config() {
    // Built from the single-precision values the client receives, so both tables hold the
    // same doubles.
    static const pool::GameConfig config = [] {
        std::vector<std::pair<std::string, double>> widened;
        for (const auto& [name, value] : configEntries()) widened.emplace_back(name, static_cast<double>(value));
        pool::GameConfig c = pool::gameConfigFromNamedNumbers(widened);
        pool::recalibrateGameConfig(&c);
        return c;
    }();
    return config;
}

BallLayout ShotTable::rack() {
    BallLayout layout;
    const auto& positions = config().ball_positions;
    for (int i = 0; i < BALL_COUNT; ++i) {
        layout[i] = i < static_cast<int>(positions.size()) ? TablePoint{positions[i].x, positions[i].y}
                                                             : TablePoint{OFF_TABLE, OFF_TABLE};
    }
    return layout;
}

namespace {

// The same strike on the same table always ends the same way: the computer's turn plays out its
// chosen strike while choosing it, and then once more to store it. The last few whole shots each
// thread played are kept for that.
struct Played {
    BallLayout start;
    Strike strike;
    int seconds = -1;  // -1: nothing played here yet
    ShotResult result;
};
thread_local std::array<Played, 4> recentlyPlayed;
thread_local size_t nextPlayed = 0;

// Matches on exact equality of all inputs. A new Strike field that affects the shot must be
// compared here too, or a different strike would get a remembered result. The pointer is into a
// slot that later shots overwrite, so copy from it at once.
Played* playedBefore(const BallLayout& start, const Strike& strike, int seconds) {
    for (Played& p : recentlyPlayed) {
        const Strike& a = p.strike;
        if (p.seconds == seconds && p.start == start && a.forceX == strike.forceX && a.forceY == strike.forceY &&
            a.cueAngle == strike.cueAngle && a.spinRadius == strike.spinRadius && a.spinAngle == strike.spinAngle &&
            a.cueBall == strike.cueBall && a.maxSpin == strike.maxSpin)
            return &p;
    }
    return nullptr;
}

}  // namespace

ShotResult ShotTable::simulate(const BallLayout& start, const Strike& strike, int seconds) {
    if (const Played* p = playedBefore(start, strike, seconds)) return p->result;
    return simulate(start, strike, seconds, nullptr);
}

ShotResult ShotTable::simulate(const BallLayout& start, const Strike& strike, int seconds,
                               const std::function<bool(const ShotResult& sofar)>& enough) {
    pool::Engine& engine = threadEngine();
    BallLayout layout = start;
    // The strike's cue ball position replaces whatever entry 0 of the layout held.
    layout[0] = strike.cueBall;
    placeBalls(engine, layout);
    const cpVect cue = cpv(strike.cueBall.x, strike.cueBall.y);
    engine.setCueBallPos(cue);
    engine.hit(cpv(strike.forceX, strike.forceY), strike.cueAngle, strike.spinRadius, strike.spinAngle,
               strike.maxSpin, cue);
    bool ended = false;
    long long steps = 0;
    for (int frame = 0; frame < seconds && !engine.isDone(); ++frame) {
        // A frame plays whole sub-steps until the balls rest; what it leaves of its time is what
        // it did not play.
        const double before = engine.getTimeAccumulator();
        engine.play(1.0f);
        // Time played is the old remainder plus one second minus the new remainder. If STEP were
        // 0.01, with 0.004 before and 0.704 after, that would be 0.3 seconds or 30 steps; rounding
        // absorbs floating-point error.
        steps += std::llround((before + 1.0 - engine.getTimeAccumulator()) / pool::Engine::STEP);
        // `enough` runs while the shot is still on this thread's engine, so it must not call
        // ShotTable functions that lay out balls there.
        if (enough && !engine.isDone() && enough(resultOf(engine))) {
            ended = true;
            break;
        }
    }
    ShotResult result = resultOf(engine);
    result.seconds = static_cast<double>(steps) * pool::Engine::STEP;
    // A shot cut short by `enough` is not kept, as a later lookup would take it for the full run.
    // One that `enough` never stopped is the same as a plain run.
    if (!ended) {
        // The slots are reused in turn: the fifth shot kept, with nextPlayed at 4, lands in slot 0
        // again.
        Played& slot = recentlyPlayed[nextPlayed++ % recentlyPlayed.size()];
        slot = {start, strike, seconds, result};
    }
    return result;
}

bool ShotTable::isValidCueBallPosition(const BallLayout& layout, TablePoint p, bool breaking) {
    pool::Engine& engine = threadEngine();
    placeBalls(engine, layout);
    return engine.isValidCueBallPosition(cpv(p.x, p.y), breaking);
}

TablePoint ShotTable::nearestValidCueBallPosition(const BallLayout& layout, TablePoint p, bool breaking) {
    pool::Engine& engine = threadEngine();
    placeBalls(engine, layout);
    const pool::GameConfig& c = config();
    const cpBB area = breaking ? cpBBNew(c.breaking_area_0, c.breaking_area_1, c.breaking_area_2, c.breaking_area_3)
                               : cpBBNew(c.empty_area_0, c.empty_area_1, c.empty_area_2, c.empty_area_3);
    const cpVect inside = breaking ? engine.findNearestValidPosInBreakingArea(cpv(p.x, p.y), area)
                                   : engine.findNearestValidPosInEmptyArea(cpv(p.x, p.y), area);
    // Rings of growing radius round the point in the area until one spot is free of balls.
    const double step = c.ball_radius;
    for (int ring = 0; ring < 200; ++ring) {
        // Eight more points per ring keep neighbours about 0.79 ball radii apart at any distance:
        // ring 3 has 24 points at three radii. Ring 0 is the starting point itself, so a spot that
        // is already free is returned unchanged.
        const int points = ring == 0 ? 1 : 8 * ring;
        for (int k = 0; k < points; ++k) {
            const double angle = 6.283185307179586 * k / points;
            const cpVect q = cpv(inside.x + ring * step * std::cos(angle), inside.y + ring * step * std::sin(angle));
            if (engine.isValidCueBallPosition(q, breaking)) return {q.x, q.y};
        }
    }
    return {inside.x, inside.y};
}

}  // namespace server
