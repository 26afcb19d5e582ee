/*
 * Plays fixed pool shots through the shared physics engine and condenses each run into an Outcome
 * that can be compared with a recorded one. The shot lists are built once from literal numbers,
 * and runShot sets up the engine, places the balls, strikes, steps frames until the table rests or
 * time runs out, and collects the results. hashState then folds the exact bits of the balls' final
 * state into one number, so a tiny numeric difference shows. As the engine is a singleton that
 * each run sets up anew, runs must not overlap.
 */
#include "GoldenShot.h"

#include <cmath>
#include <cstring>

#include "physics/ReferenceTable.h"

namespace golden {

namespace {

constexpr double PI = 3.14159265358979323846;
// Spin angles are in radians: a quarter turn up for follow shots, a quarter turn down for draw
// shots. The side-spin shots use 0 and PI.
constexpr double TOP = PI / 2;
constexpr double BOTTOM = -PI / 2;
// Used to place the ghost ball, whose centre is 2 * 22.5 = 45 from the object ball's centre when
// the two touch.
constexpr double RADIUS = 22.5;
// A minute of table time: far beyond any shot; a shot still moving then is a fault.
constexpr double MAX_TABLE_TIME = 60;
// How close to a cushion's nose a ball's edge must come at a frame's end to count as railed.
constexpr double RAIL_MARGIN = 4;

// Points that shots are aimed at, in table units with y growing from the bottom to the top. They
// mirror each other about (1100, 600), and the side points lie 10 further out than the corners.
const cpVect CORNER_BL{80, 80};
const cpVect CORNER_BR{2120, 80};
const cpVect CORNER_TR{2120, 1120};
const cpVect CORNER_TL{80, 1120};
const cpVect SIDE_B{1100, 70};
const cpVect SIDE_T{1100, 1130};

// Scales a vector to length 1: (3, 4) becomes (0.6, 0.8). The vector must not be zero, since 0 / 0
// gives NaN, which would spread into the force; callers therefore pass two different points.
cpVect unit(cpVect v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y);
    return cpv(v.x / l, v.y / l);
}

// The force that sends the cue ball from `cue` onto `ball` so that the ball runs to `target`:
// aimed at the ghost ball, two radii behind the ball on the line from the target.
cpVect aim(cpVect cue, cpVect ball, cpVect target, double speed) {
    // With the cue ball at (1100, 600), the ball at (1100, 250) and the target at (1100, 70), back
    // is (0, 1), the ghost is at (1100, 295) and the direction is (0, -1). A speed of 1500 then
    // gives the force (0, -1500).
    const cpVect back = unit(cpv(ball.x - target.x, ball.y - target.y));
    const cpVect ghost = cpv(ball.x + back.x * 2 * RADIUS, ball.y + back.y * 2 * RADIUS);
    const cpVect dir = unit(cpv(ghost.x - cue.x, ghost.y - cue.y));
    return cpv(dir.x * speed, dir.y * speed);
}

// Aims the cue ball's centre straight at a point, with no ghost ball: from (900, 600) to (1600,
// 600) at 6000 gives (6000, 0). The two points must differ.
cpVect toward(cpVect from, cpVect to, double speed) {
    const cpVect dir = unit(cpv(to.x - from.x, to.y - from.y));
    return cpv(dir.x * speed, dir.y * speed);
}

// XORs in a byte and then multiplies, so the result depends on the order of the bytes as well as
// their values. The multiplication wraps modulo 2^64, which is well defined for unsigned numbers.
// Changing the constant or the order of the two operations changes the hashes and makes recorded
// ones useless.
void mix(uint64_t* hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        *hash ^= bytes[i];
        *hash *= 1099511628211ULL;
    }
}

// Hashes the number's bytes and not its value, with no tolerance: a difference in the last bit
// gives another hash, and so does 0.0 against -0.0.
void mix(uint64_t* hash, double value) { mix(hash, &value, sizeof value); }

void mix(uint64_t* hash, int value) { mix(hash, &value, sizeof value); }

// An empty balls list stands for the configured rack, as runShot reads it; a filled one puts only
// those balls on the table. Designated initializers must follow the order in which Shot declares
// its members, and members left out keep their defaults.
std::vector<Shot> buildShots() {
    std::vector<Shot> shots;
    const cpVect head{600, 600};
    auto add = [&shots](Shot shot) { shots.push_back(std::move(shot)); };

    // Breaks on the full rack.
    add({.name = "break_centre", .force = {6000, 0}, .cuePos = head, .balls = {}, .breaking = true});
    add({.name = "break_hard", .force = {9000, 0}, .cuePos = head, .balls = {}, .breaking = true});
    add({.name = "break_soft", .force = {2500, 0}, .cuePos = head, .balls = {}, .breaking = true});
    add({.name = "break_from_side", .force = toward({400, 300}, {1600, 600}, 7000), .cuePos = {400, 300}, .balls = {}, .breaking = true});
    add({.name = "break_follow", .force = {7000, 0}, .spinRadius = 0.5, .spinAngle = TOP, .cuePos = head, .balls = {}, .breaking = true});
    add({.name = "break_draw", .force = {7000, 0}, .spinRadius = 0.5, .spinAngle = BOTTOM, .cuePos = head, .balls = {}, .breaking = true});
    add({.name = "break_side_spin", .force = {7000, 0}, .spinRadius = 0.4, .spinAngle = 0, .cuePos = head, .balls = {}, .breaking = true});
    // The target lies (39, 22.75) from the rack's apex at (1600, 600), a distance of about 45.15
    // or just over two radii, so the shot goes for a ball in the second row.
    add({.name = "break_second_ball", .force = toward(head, {1639, 622.75}, 6500), .cuePos = head, .balls = {}, .breaking = true});

    // Straight shots into the right corner pocket along the diagonal.
    const cpVect ball{1700, 700};
    const cpVect cue{1300, 800};
    // Cue ball, object ball and pocket lie on one 45 degree line, 360 apart in x and in y at both
    // steps. The ghost ball falls on that line too, and the force is about (1414, 1414).
    add({.name = "straight_pot", .force = aim({1400, 400}, {1760, 760}, CORNER_TR, 2000), .cuePos = {1400, 400}, .balls = {{1, {1760, 760}}}});
    add({.name = "straight_stun", .force = {2500, 0}, .cuePos = {900, 600}, .balls = {{2, {1300, 600}}}});
    add({.name = "straight_follow", .force = {2500, 0}, .spinRadius = 0.6, .spinAngle = TOP, .cuePos = {900, 600}, .balls = {{2, {1300, 600}}}});
    add({.name = "straight_draw", .force = {2500, 0}, .spinRadius = 0.6, .spinAngle = BOTTOM, .cuePos = {900, 600}, .balls = {{2, {1300, 600}}}});
    add({.name = "straight_side_left", .force = {2500, 0}, .spinRadius = 0.6, .spinAngle = 0, .cuePos = {900, 600}, .balls = {{2, {1300, 600}}}});
    add({.name = "straight_side_right", .force = {2500, 0}, .spinRadius = 0.6, .spinAngle = PI, .cuePos = {900, 600}, .balls = {{2, {1300, 600}}}});
    add({.name = "straight_pot_side_pocket", .force = aim({1100, 600}, {1100, 250}, SIDE_B, 1500), .cuePos = {1100, 600}, .balls = {{3, {1100, 250}}}});
    add({.name = "straight_pot_draw", .force = aim({1400, 400}, {1760, 760}, CORNER_TR, 3000), .spinRadius = 0.4, .spinAngle = BOTTOM, .cuePos = {1400, 400}, .balls = {{1, {1760, 760}}}});

    // Cut shots.
    add({.name = "cut_thin_corner", .force = aim(cue, ball, CORNER_BR, 2200), .cuePos = cue, .balls = {{4, ball}}});
    add({.name = "cut_half_ball", .force = aim({1200, 600}, {1800, 400}, CORNER_BR, 2000), .cuePos = {1200, 600}, .balls = {{5, {1800, 400}}}});
    add({.name = "cut_side_pocket", .force = aim({700, 500}, {1000, 250}, SIDE_B, 1800), .cuePos = {700, 500}, .balls = {{6, {1000, 250}}}});
    add({.name = "cut_with_follow", .force = aim({1200, 600}, {1800, 400}, CORNER_BR, 2400), .spinRadius = 0.5, .spinAngle = TOP, .cuePos = {1200, 600}, .balls = {{5, {1800, 400}}}});
    add({.name = "cut_with_draw", .force = aim({1200, 600}, {1800, 400}, CORNER_BR, 2400), .spinRadius = 0.5, .spinAngle = BOTTOM, .cuePos = {1200, 600}, .balls = {{5, {1800, 400}}}});
    add({.name = "cut_black_left_corner", .force = aim({700, 700}, {300, 300}, CORNER_BL, 1800), .cuePos = {700, 700}, .balls = {{8, {300, 300}}, {9, {900, 900}}}});

    // Cushion-first shots: off the bottom cushion onto a ball, and a rebound round the table.
    add({.name = "cushion_first_bank", .force = toward({600, 600}, {1000, 122.5}, 2500), .cuePos = {600, 600}, .balls = {{7, {1400, 600}}}});
    add({.name = "cushion_two_rail_scratch", .force = toward({600, 600}, {1800, 122.5}, 3500), .cuePos = {600, 600}, .balls = {{10, {1400, 900}}}});
    add({.name = "cushion_length_and_back", .force = {3000, 0}, .cuePos = {400, 640}, .balls = {{11, {1000, 300}}}});
    add({.name = "cushion_with_side", .force = toward({600, 600}, {1500, 122.5}, 3000), .spinRadius = 0.6, .spinAngle = 0, .cuePos = {600, 600}, .balls = {{12, {1400, 900}}}});

    // The cue ball pocketed: straight into a corner, and after potting a ball.
    add({.name = "scratch_corner", .force = toward({1500, 500}, CORNER_BR, 2000), .cuePos = {1500, 500}, .balls = {{13, {600, 900}}}});
    add({.name = "scratch_follow_after_pot", .force = aim({1400, 400}, {1760, 760}, CORNER_TR, 2200), .spinRadius = 0.8, .spinAngle = TOP, .cuePos = {1400, 400}, .balls = {{1, {1760, 760}}}});
    // Ball 14 lies 400 above the cue ball's path and is not meant to be hit. It is there because
    // an empty list would bring in the whole rack.
    add({.name = "soft_roll_stops", .force = {500, 0}, .cuePos = {600, 600}, .balls = {{14, {1800, 1000}}}});

    // Ball in hand: asked-for points that are not valid are moved to the nearest valid one.
    add({.name = "in_hand_outside_area", .force = {2000, 300}, .cuePos = {40, 600}, .balls = {{15, {1200, 700}}}, .inHand = true});
    add({.name = "in_hand_break_area", .force = toward({900, 600}, {1600, 600}, 6000), .cuePos = {900, 600}, .balls = {}, .inHand = true, .breaking = true});
    add({.name = "in_hand_free_spot", .force = aim({1500, 900}, {1800, 400}, CORNER_BR, 2000), .cuePos = {1500, 900}, .balls = {{5, {1800, 400}}}, .inHand = true});
    add({.name = "in_hand_corner", .force = toward({2200, 1200}, {1200, 700}, 2500), .cuePos = {2200, 1200}, .balls = {{2, {1200, 700}}, {3, {900, 500}}}, .inHand = true});
    return shots;
}

// The reference shots at 0.3 of their force (the breaks between 750 and 2700), then the cues'
// full power: breaks from across the head string, with and without spin, and straight shots
// along and across the table; and the weakest cue's straight shot at three tenths and half of it.
std::vector<Shot> buildPlayingShots() {
    std::vector<Shot> shots;
    // Takes a copy of each shot, so scaling the force leaves everything else as in the reference
    // list. The names stay the same as well, so a name alone does not tell which list a shot came
    // from.
    for (Shot shot : buildShots()) {
        shot.force = cpv(shot.force.x * 0.3, shot.force.y * 0.3);
        shots.push_back(std::move(shot));
    }
    const cpVect apex{1600, 600};
    // Integers on purpose: std::to_string(1900) gives "1900", whereas a double would put
    // "1900.000000" into the name. The y values are cast to int for the same reason, which yields
    // names like "full_break_1900_520".
    for (int force : {1900, 2500}) {
        for (double y : {600.0, 520.0, 430.0, 700.0, 880.0}) {
            const cpVect from{560, y};
            shots.push_back({.name = std::string("full_break_").append(std::to_string(force)).append("_").append(
                                 std::to_string(int(y))),
                             .force = toward(from, apex, force),
                             .cuePos = from,
                             .balls = {},
                             .breaking = true});
        }
        // Full on the apex but a little from the side: the rack opens lopsided.
        shots.push_back({.name = std::string("full_break_offset_").append(std::to_string(force)),
                         .force = toward({560, 540}, {1600, 588}, force),
                         .cuePos = {560, 540},
                         .balls = {},
                         .breaking = true});
        shots.push_back({.name = std::string("full_break_follow_").append(std::to_string(force)),
                         .force = {double(force), 0},
                         .spinRadius = 0.5,
                         .spinAngle = TOP,
                         .cuePos = {560, 600},
                         .balls = {},
                         .breaking = true});
        shots.push_back({.name = std::string("full_break_side_").append(std::to_string(force)),
                         .force = toward({560, 500}, apex, force),
                         .spinRadius = 0.4,
                         .spinAngle = 0,
                         .cuePos = {560, 500},
                         .balls = {},
                         .breaking = true});
        // Limits these shots to one pass of the loop over forces; their names or numbers rest on
        // 1900.
        if (force == 1900) {
            // From the head spot itself, where the cue ball stands for the break.
            shots.push_back({.name = "full_break_head_1900",
                             .force = {double(force), 0},
                             .cuePos = {600, 600},
                             .balls = {},
                             .breaking = true});
            // The cue ball alone from the head spot at three tenths and at half of the force.
            for (int part : {3, 5}) {
                // Multiplies before dividing, because 3 / 10 is 0 in integers: 1900 * 3 / 10 is
                // 570 and 1900 * 5 / 10 is 950. The results serve as force and as part of the
                // name.
                shots.push_back({.name = std::string("straight_").append(std::to_string(force * part / 10)),
                                 .force = {double(force * part / 10), 0},
                                 .cuePos = {600, 600},
                                 .balls = {{15, {1800, 1000}}}});
            }
        }
        // Ball 15 only keeps the rack off the table. It is 400 away from this path along y = 600
        // and 300 away from the path along x = 1500 in the next shot.
        shots.push_back({.name = std::string("full_straight_").append(std::to_string(force)),
                         .force = {double(force), 0},
                         .cuePos = {600, 600},
                         .balls = {{15, {1800, 1000}}}});
        shots.push_back({.name = std::string("full_straight_across_").append(std::to_string(force)),
                         .force = {0, double(force)},
                         .cuePos = {1500, 200},
                         .balls = {{15, {1800, 1000}}}});
    }
    return shots;
}

// Recalibration works on the filled-in config and so has to come after the named numbers are read.
// runShot relies on it: its rail test compares ball centres with the recalibrated playing area.
pool::GameConfig makeConfig(const std::vector<std::pair<std::string, double>>& entries) {
    pool::GameConfig c = pool::gameConfigFromNamedNumbers(entries);
    pool::recalibrateGameConfig(&c);
    return c;
}

}  // namespace

// Built on the first call and kept until the program ends, so the pointer stays valid. Callers
// share one object that can be modified, and a change made through the pointer would carry over
// into later shots.
pool::GameConfig* referenceConfig() {
    static pool::GameConfig config = makeConfig(pool::referenceTableConfig());
    return &config;
}

pool::GameConfig* playingConfig() {
    static pool::GameConfig config = makeConfig(pool::playingTableConfig());
    return &config;
}

// Walks the balls in the engine's object order and feeds their fields in a fixed sequence.
// Reordering the fields, adding one or changing the start value alters the hash even when the
// physics is the same.
uint64_t hashState(const pool::Engine& engine) {
    uint64_t hash = 1469598103934665603ULL;
    for (const auto& object : engine.getObjects()) {
        if (!object->isType(pool::PhysicalObject::BALL)) {
            continue;
        }
        cpBody* body = cpShapeGetBody(object->getShape());
        const cpVect p = cpBodyGetPosition(body);
        const cpVect v = cpBodyGetVelocity(body);
        const cpVect lv = object->getLinearVelocity();
        // Both the body's velocity and the object's own linear velocity go in, together with spin
        // and rotation, so two runs that end with the balls in the same places but turned
        // differently still get different hashes.
        for (double value : {p.x, p.y, v.x, v.y, lv.x, lv.y, object->spinSpeed, object->spinAxis.x,
                             object->spinAxis.y, object->spinAxis.z, object->rotation.x,
                             object->rotation.y, object->rotation.z, object->rotation.w}) {
            mix(&hash, value);
        }
        for (int id : {100, 300, 400, 500}) {
            mix(&hash, object->getProperty(id));
        }
    }
    return hash;
}

// The caller decides the frame lengths through nextFrame, so one shot can be played at different
// frame rates. The times returned have to add up: if they were zero, played would never reach its
// limit and a table still in motion would keep the loop going.
Outcome runShot(const Shot& shot, pool::GameConfig* config, const std::function<float()>& nextFrame) {
    pool::Engine& engine = pool::Engine::getInstance();
    engine.configure(config);
    // A copy, because the cue ball and perhaps the whole layout are replaced below while the
    // config is shared between shots.
    std::vector<cpVect> positions = config->ball_positions;
    if (!shot.balls.empty()) {
        // Slot 0 is the cue ball and slots 1 to 15 are the numbered balls. Whatever the shot does
        // not name stays parked off the table. The numbers index the vector unchecked, so they
        // must lie between 0 and 15.
        positions.assign(16, cpv(pool::Engine::OFF_TABLE, pool::Engine::OFF_TABLE));
        for (const auto& [number, at] : shot.balls) {
            positions[number] = at;
        }
    }
    positions[0] = shot.cuePos;
    engine.configureBalls(positions, std::vector<pool::QuaternionDouble>(positions.size()));
    cpVect cuePos = shot.cuePos;
    // Only shots with ball in hand are corrected, and only when the engine rejects the point. A
    // break searches the breaking area and other shots the empty area, so the flag has to choose
    // both the box and the search function.
    if (shot.inHand && !engine.isValidCueBallPosition(cuePos, shot.breaking)) {
        const cpBB area = shot.breaking
                              ? cpBBNew(config->breaking_area_0, config->breaking_area_1,
                                        config->breaking_area_2, config->breaking_area_3)
                              : cpBBNew(config->empty_area_0, config->empty_area_1,
                                        config->empty_area_2, config->empty_area_3);
        cuePos = shot.breaking ? engine.findNearestValidPosInBreakingArea(cuePos, area)
                               : engine.findNearestValidPosInEmptyArea(cuePos, area);
    }
    engine.setCueBallPos(cuePos);
    engine.hit(shot.force, shot.cueAngle, shot.spinRadius, shot.spinAngle, shot.maxSpin, cuePos);

    Outcome outcome;
    outcome.placed = engine.cpvroundStatic(cuePos);
    outcome.railed.assign(positions.size(), false);
    // The engine may already hold unplayed time. It is noted here so that the sub-step count below
    // can include it.
    const float before = engine.getTimeAccumulator();
    double played = 0;
    cpVect cueAt = cuePos;
    // The recalibrated playing area is where a ball's centre stands when it touches a nose.
    auto railed = [config](cpVect p) {
        return p.x != pool::Engine::OFF_TABLE &&
               (p.x <= config->playing_area_0 + RAIL_MARGIN || p.x >= config->playing_area_2 - RAIL_MARGIN ||
                p.y <= config->playing_area_1 + RAIL_MARGIN || p.y >= config->playing_area_3 - RAIL_MARGIN);
    };
    // Ends when the engine reports that it is done or after 60 seconds of table time. The check
    // after the loop tells the two apart.
    while (played < MAX_TABLE_TIME && !engine.isDone()) {
        const float dt = nextFrame();
        played += dt;
        engine.play(dt);
        // Counts balls only, skipping other objects, so that it can index railed. This relies on
        // the engine listing its balls in the order of positions.
        size_t number = 0;
        for (const auto& object : engine.getObjects()) {
            if (!object->isType(pool::PhysicalObject::BALL) || number >= positions.size()) {
                continue;
            }
            const cpVect p = cpBodyGetPosition(cpShapeGetBody(object->getShape()));
            // Looks at frame ends only and never clears the flag. A ball that touches a cushion
            // and moves more than the margin away within one frame is not noticed, so the result
            // can depend on the frame length.
            if (railed(p)) {
                outcome.railed[number] = true;
            }
            if (number == 0 && p.x != pool::Engine::OFF_TABLE) {
                // Adds up the straight pieces between frame ends, so a bounce within a frame is
                // cut short. Once the cue ball is off the table cueAt stays put, which keeps the
                // jump to the parking place out of the sum.
                outcome.cueTravel += std::hypot(p.x - cueAt.x, p.y - cueAt.y);
                cueAt = p;
            }
            ++number;
        }
    }
    // Time put in minus time left over is the time simulated, in steps of 0.005. A single frame of
    // 1/60 starting from an empty accumulator leaves about 0.00167, and 0.015 / 0.005 is 3.
    // Rounding is needed because the float and double sums are not exact.
    outcome.subSteps = static_cast<int>(std::lround((played + before - engine.getTimeAccumulator()) / 0.005));
    for (const auto& object : engine.getObjects()) {
        if (object->isType(pool::PhysicalObject::BALL)) {
            outcome.positions.push_back(cpBodyGetPosition(cpShapeGetBody(object->getShape())));
        }
    }
    outcome.pocketed = engine.getPocketedBallsIndexes();
    outcome.contact = engine.getContactIndex();
    outcome.cushions = engine.getEdgeContactCount();
    outcome.hash = hashState(engine);
    // Marks a shot that ran out of time. The other fields are still filled in, so -1 has to be
    // checked before they are taken as a final state.
    if (!engine.isDone()) {
        outcome.subSteps = -1;
    }
    return outcome;
}

// Plays at a steady 60 frames per second, so the frame lengths are the same in each run and cannot
// cause a difference.
Outcome runShot(const Shot& shot, pool::GameConfig* table) {
    return runShot(shot, table, [] { return 1.0f / 60.0f; });
}

// Built once on first use. The reference and the shots in it stay valid for the rest of the
// program, so callers may hold on to them.
const std::vector<Shot>& goldenShots() {
    static const std::vector<Shot> shots = buildShots();
    return shots;
}

const std::vector<Shot>& playingShots() {
    static const std::vector<Shot> shots = buildPlayingShots();
    return shots;
}

}  // namespace golden
