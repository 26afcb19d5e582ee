#include "server/ComputerOpponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace server {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr int CANDIDATES_SIMULATED = 4;
constexpr double POWERS[] = {0.45, 0.75};
// Spin radius and angle pairs: centre, draw, follow.
constexpr double SPINS[][2] = {{0, 0}, {0.3, -PI / 2}, {0.3, PI / 2}};
constexpr double SPREAD = 0.12 * PI / 180;
constexpr double MIN_MISS = 1.5 * PI / 180;
constexpr double MAX_MISS = 4.0 * PI / 180;
// A strike that has dropped nothing after this many seconds of table time is not played on.
constexpr int FIRST_LOOK_SECONDS = 3;
// The strikes that keep the turn played out to the end, at most this many, to see where the balls
// come to rest.
constexpr int PLAYED_OUT = 3;
// Where a ball-in-hand cue ball goes: this far behind the ghost ball.
constexpr double PLACE_BEHIND = 260;

struct Vec {
    double x, y;
};

Vec sub(TablePoint a, TablePoint b) { return {a.x - b.x, a.y - b.y}; }
double length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
Vec unit(Vec v) {
    const double l = length(v);
    return l > 0 ? Vec{v.x / l, v.y / l} : Vec{1, 0};
}

double segmentDistance(TablePoint p, TablePoint a, TablePoint b) {
    const Vec ab = sub(b, a);
    const Vec ap = sub(p, a);
    const double l2 = ab.x * ab.x + ab.y * ab.y;
    const double t = l2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / l2, 0.0, 1.0) : 0.0;
    return length({ap.x - t * ab.x, ap.y - t * ab.y});
}

bool pathClear(const BallLayout& balls, TablePoint from, TablePoint to, int skipA, int skipB, double clearance) {
    for (int i = 0; i < BALL_COUNT; ++i) {
        if (i == skipA || i == skipB || isOffTable(balls[i])) continue;
        if (segmentDistance(balls[i], from, to) < clearance) return false;
    }
    return true;
}

struct Candidate {
    int ball = 0;
    TablePoint cue;
    Vec direction{1, 0};
    double ease = 0;  // higher is easier
};

// Pots the geometry allows from `cue` (or, with ball in hand, from a spot chosen for each).
std::vector<Candidate> findPots(const BallLayout& balls, int group, bool ballInHand) {
    const pool::GameConfig& config = ShotTable::config();
    const double diameter = 2 * config.ball_radius;
    std::vector<Candidate> found;
    for (int ball = 1; ball < BALL_COUNT; ++ball) {
        if (isOffTable(balls[ball]) || !EightBallRules::isCorrectBall(balls, group, ball)) continue;
        if (group == EightBallRules::OPEN && ball == EightBallRules::BLACK_BALL) continue;
        for (const pool::Pocket& pocket : config.pockets) {
            const TablePoint hole{pocket.x, pocket.y};
            const Vec toHole = unit(sub(hole, balls[ball]));
            const TablePoint ghost{balls[ball].x - toHole.x * diameter, balls[ball].y - toHole.y * diameter};
            TablePoint cue = balls[0];
            if (ballInHand) {
                cue = {ghost.x - toHole.x * PLACE_BEHIND, ghost.y - toHole.y * PLACE_BEHIND};
                if (!ShotTable::isValidCueBallPosition(balls, cue, false)) continue;
            }
            const Vec aim = unit(sub(ghost, cue));
            const double cosCut = aim.x * toHole.x + aim.y * toHole.y;
            if (cosCut < 0.3) continue;
            if (!pathClear(balls, cue, ghost, 0, ball, diameter) || !pathClear(balls, balls[ball], hole, 0, ball, diameter))
                continue;
            const double distance = length(sub(ghost, cue)) + length(sub(hole, balls[ball]));
            found.push_back({ball, cue, aim, cosCut * cosCut / (1 + distance / 1500)});
        }
    }
    std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.ease > b.ease; });
    return found;
}

// How good the table is for the player of `group` to go on: the ease of the best few pots.
double nextShotValue(const BallLayout& balls, int group) {
    std::vector<Candidate> pots = findPots(balls, group, false);
    double value = 0;
    for (size_t i = 0; i < pots.size() && i < 3; ++i) value += pots[i].ease;
    return value;
}

Strike strikeOf(const Candidate& c, double power, const double* spin, double angleOffset, const CueInfo& cue) {
    const double cosA = std::cos(angleOffset), sinA = std::sin(angleOffset);
    const Vec d{c.direction.x * cosA - c.direction.y * sinA, c.direction.x * sinA + c.direction.y * cosA};
    Strike s;
    const double force = power * cue.maxForce();
    s.forceX = d.x * force;
    s.forceY = d.y * force;
    s.spinRadius = spin[0];
    s.spinAngle = spin[1];
    s.cueBall = c.cue;
    s.maxSpin = cue.maxSpin();
    return s;
}

// A strike's first look: whether it drops a ball it may pot, keeping the turn (or winning), and
// fouls nothing up to then.
bool looksLikeAPot(const EightBallRules::Turn& turn, const ShotResult& sofar) {
    const EightBallRules::Decision d = EightBallRules::decide(turn, sofar);
    return d.foul == EightBallRules::NO_FOUL && (d.shooterContinues || (d.gameOver && d.shooterWins));
}

bool wrongFirstContact(const EightBallRules::Turn& turn, const ShotResult& sofar) {
    return sofar.firstContact > 0 && !EightBallRules::isCorrectBall(turn.balls, turn.shooterGroup, sofar.firstContact);
}

double score(const EightBallRules::Turn& turn, const ShotResult& result) {
    const EightBallRules::Decision d = EightBallRules::decide(turn, result);
    if (d.gameOver) return d.shooterWins ? 1e6 : -1e6;
    if (d.foul != EightBallRules::NO_FOUL) return -1000;
    if (!d.shooterContinues) return 0;
    return 100 + 10 * nextShotValue(d.next, d.shooterGroup);
}

}  // namespace

ComputerOpponent::Choice ComputerOpponent::choose(const EightBallRules::Turn& turn, bool ballInHand,
                                                  const CueInfo& cue, double missRate, std::mt19937_64& random) {
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    Choice choice;
    const pool::GameConfig& config = ShotTable::config();

    if (turn.breakShot) {
        TablePoint spot{config.ball_positions[0].x, config.ball_positions[0].y + (uniform(random) - 0.5) * 200};
        if (!ShotTable::isValidCueBallPosition(turn.balls, spot, true))
            spot = ShotTable::nearestValidCueBallPosition(turn.balls, spot, true);
        const TablePoint apex{config.ball_positions[1].x, config.ball_positions[1].y + (uniform(random) - 0.5) * 4};
        Candidate c{1, spot, unit(sub(apex, spot)), 0};
        const double centre[2] = {0, 0};
        choice.strike = strikeOf(c, 1.0, centre, 0, cue);
        return choice;
    }

    std::vector<Candidate> pots = findPots(turn.balls, turn.shooterGroup, ballInHand);
    // No pot in sight: roll into each legal ball full on and keep what fouls least.
    if (pots.empty()) {
        for (int ball = 1; ball < BALL_COUNT; ++ball) {
            if (isOffTable(turn.balls[ball]) || !EightBallRules::isCorrectBall(turn.balls, turn.shooterGroup, ball))
                continue;
            if (turn.shooterGroup == EightBallRules::OPEN && ball == EightBallRules::BLACK_BALL) continue;
            TablePoint from = turn.balls[0];
            if (ballInHand) {
                from = ShotTable::nearestValidCueBallPosition(
                    turn.balls, {turn.balls[ball].x - 200, turn.balls[ball].y}, false);
            }
            pots.push_back({ball, from, unit(sub(turn.balls[ball], from)), 0});
        }
    }
    if (pots.empty()) {
        // Nothing legal is left to aim at (cannot happen before the black is down): any strike.
        pots.push_back({0, turn.balls[0], {1, 0}, 0});
    }

    struct Tried {
        const Candidate* candidate;
        double power;
        const double* spin;
    };
    double best = -1e9;
    Tried bestTried{&pots.front(), POWERS[0], SPINS[0]};
    auto weigh = [&](const Tried& t, const ShotResult& result) {
        const double value = score(turn, result);
        ++choice.simulations;
        if (value > best) {
            best = value;
            bestTried = t;
        }
        return value;
    };
    const size_t considered = std::min<size_t>(pots.size(), CANDIDATES_SIMULATED);
    // Each strike of the easiest pots is played while it may still keep the turn: it ends once it
    // fouls or meets a ball it may not hit first, or when it has dropped nothing after a few
    // seconds; one that drops a legal ball is played to the end and weighed. Past a pot whose
    // strikes kept the turn, the harder pots are not looked at.
    int kept = 0;
    const bool aimingAtPots = pots.front().ease > 0;
    for (size_t i = 0; aimingAtPots && i < considered && kept == 0; ++i) {
        for (double power : POWERS) {
            for (const auto& spin : SPINS) {
                if (kept >= PLAYED_OUT || best >= 1e6) break;
                int seconds = 0;
                const ShotResult result = ShotTable::simulate(
                    turn.balls, strikeOf(pots[i], power, spin, 0, cue), ShotTable::FULL_SECONDS,
                    [&](const ShotResult& sofar) {
                        if (sofar.pocketed.empty()) return ++seconds >= FIRST_LOOK_SECONDS || wrongFirstContact(turn, sofar);
                        return !looksLikeAPot(turn, sofar);
                    });
                ++choice.firstLooks;
                if (result.settled && weigh({&pots[i], power, spin}, result) >= 100) ++kept;
            }
        }
    }
    // Nothing kept the turn (or no pot is in sight): the plain strikes of the easiest ones,
    // played out, to find what fouls least.
    if (best < 100) {
        for (size_t i = 0; i < considered && i < static_cast<size_t>(PLAYED_OUT); ++i)
            weigh({&pots[i], POWERS[0], SPINS[0]}, ShotTable::simulate(turn.balls, strikeOf(pots[i], POWERS[0], SPINS[0], 0, cue)));
    }
    const Candidate bestCandidate = *bestTried.candidate;
    const double bestPower = bestTried.power;
    const double* bestSpin = bestTried.spin;
    double bestOffset = 0;
    // Nothing keeps the turn: a hair either side of the best aim, in case the straight line is
    // the edge of it.
    if (best < 100) {
        for (double offset : {-SPREAD, SPREAD}) {
            const double value =
                score(turn, ShotTable::simulate(turn.balls, strikeOf(bestCandidate, bestPower, bestSpin, offset, cue)));
            ++choice.simulations;
            if (value > best) {
                best = value;
                bestOffset = offset;
            }
        }
    }
    if (uniform(random) < missRate) {
        const double miss = MIN_MISS + (MAX_MISS - MIN_MISS) * uniform(random);
        bestOffset += uniform(random) < 0.5 ? -miss : miss;
        choice.missed = true;
    }
    choice.strike = strikeOf(bestCandidate, bestPower, bestSpin, bestOffset, cue);
    return choice;
}

}  // namespace server
