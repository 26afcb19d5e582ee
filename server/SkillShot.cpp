/*
 * Plays a skill shot on the physics engine and turns the place where the cue ball stops into a
 * prize. play() simulates the strike and fills a SkillShotResult; prizeOf() maps the resting place
 * through the table's zones to an entry of prizes(), and resultIdOf() reduces that to the id for
 * the answer. The engine is kept per thread and reused, so play() sets it up again for each shot.
 */
#include "server/SkillShot.h"

#include <memory>

#include "physics/Engine.h"
#include "physics/ReboundTable.h"

namespace server {

namespace {

pool::Engine& threadEngine() {
    thread_local std::unique_ptr<pool::Engine> engine = std::make_unique<pool::Engine>();
    return *engine;
}

}  // namespace

// prizeOf() picks by position, so the order of the entries matters as much as their ids.
const std::vector<MiniGamePrize>& SkillShot::prizes() {
    static const std::vector<MiniGamePrize> list = {
        {1, 0, {2500, 0, 0}},  // the far corners
        {2, 0, {1000, 0, 0}},  // the far end's narrow section
        {3, 1, {3, 0, 0}},     // three extended guidelines
        {4, 0, {500, 0, 0}},
        {5, 3, {1, 1}},        // a ticket
        {6, 0, {100, 0, 0}},
        {7, 0, {50, 0, 0}},    // next to the right cushion
    };
    return list;
}

TablePoint SkillShot::cueBall() {
    return {pool::ReboundTable::CUE_BALL_X, pool::ReboundTable::CUE_BALL_Y};
}

SkillShotResult SkillShot::play(const Strike& strike) {
    pool::Engine& engine = threadEngine();
    SkillShotResult result;
    // configure() keeps a pointer; the record lives for the process.
    engine.configure(const_cast<pool::GameConfig*>(&ShotTable::config()));
    const TablePoint start = cueBall();
    engine.configureBalls({cpv(start.x, start.y)}, std::vector<pool::QuaternionDouble>(1));
    int key = 0;
    // The observer refers to this call's locals while the engine outlives the call, so it must be
    // removed before returning.
    engine.addObserver(&key, [&result](pool::EngineEvent event, void*) {
        if (event == pool::EngineEvent::CUE_TO_RIGHT_EDGE_COLLISION)
            result.reachedRightEdge = true;
        else if (event == pool::EngineEvent::CUE_BALL_POCKETED)
            result.cueBallPocketed = true;
    });
    const cpVect cue = cpv(start.x, start.y);
    engine.setCueBallPos(cue);
    engine.hit(cpv(strike.forceX, strike.forceY), strike.cueAngle, strike.spinRadius, strike.spinAngle,
               strike.maxSpin, cue);
    // Stops early once the engine is done; a shot still running after FULL_SECONDS steps leaves
    // settled false.
    for (int second = 0; second < ShotTable::FULL_SECONDS && !engine.isDone(); ++second) engine.play(1.0f);
    engine.removeObserver(&key);
    result.settled = engine.isDone();
    const pool::PhysicalObject* ball = engine.getCueBall();
    if (!ball || pool::Engine::isPocketed(ball)) {
        result.cueBallPocketed = true;
        result.rest = {OFF_TABLE, OFF_TABLE};
    } else {
        const cpVect p = cpBodyGetPosition(cpShapeGetBody(ball->getShape()));
        result.rest = {p.x, p.y};
    }
    return result;
}

std::optional<MiniGamePrize> SkillShot::prizeOf(const SkillShotResult& result) {
    if (!result.reachedRightEdge || result.cueBallPocketed)
        return std::nullopt;
    const int zone = pool::ReboundTable::zoneOf(result.rest.x, result.rest.y, ShotTable::config());
    if (zone == pool::ReboundTable::NO_ZONE)
        return std::nullopt;
    // Both corners show the first prize; the sections the others in order.
    const size_t index = zone >= pool::ReboundTable::FIRST_POCKET_ZONE ? 0 : static_cast<size_t>(zone) + 1;
    // Section zone 0 gives index 1, the prize with id 2; a section zone of 6 or more would fall
    // past the seven entries and win nothing.
    return index < prizes().size() ? std::optional<MiniGamePrize>(prizes()[index]) : std::nullopt;
}

// The missed cushion is tested first because prizeOf() gives nothing for it and for a pocketed
// ball alike.
int SkillShot::resultIdOf(const SkillShotResult& result) {
    if (!result.reachedRightEdge)
        return MISSED_RIGHT_EDGE;
    const std::optional<MiniGamePrize> prize = prizeOf(result);
    return prize ? prize->id : NO_PRIZE;
}

}  // namespace server
