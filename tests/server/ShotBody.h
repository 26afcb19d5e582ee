#pragma once

#include <json/value.h>

#include <cstdlib>

#include "server/EightBallRules.h"
#include "server/MatchStore.h"

namespace server {

// A shot's members as the game's client sends them for a strike: the cue ball's spot only where
// the ball was placed (the break, ball in hand), no boost.
inline Json::Value shotBody(const Strike& s, int cueId, bool placed) {
    Json::Value p(Json::objectValue);
    p["cue_id"] = cueId;
    p["force_x"] = s.forceX;
    p["force_y"] = s.forceY;
    p["cue_angle"] = s.cueAngle;
    p["spin_radius"] = s.spinRadius;
    p["spin_angle"] = s.spinAngle;
    if (placed) {
        p["cue_x"] = s.cueBall.x;
        p["cue_y"] = s.cueBall.y;
    }
    p["guideline_type"] = -100;
    return p;
}

// The turn of the player to move in a stored match.
inline EightBallRules::Turn turnOf(const MatchRecord& m) {
    const int side = m.sideOf(m.currentUser);
    EightBallRules::Turn turn;
    turn.balls = m.balls;
    turn.breakShot = m.rule == EightBallRules::START_RULE;
    turn.shooterGroup = m.groups[side];
    turn.otherGroup = m.groups[1 - side];
    return turn;
}

// The balls of a match record as the client reads them: "bp", positions as decimal text with
// every bit, an empty object for a pocketed ball.
inline BallLayout ballsOf(const Json::Value& record) {
    BallLayout balls;
    for (int i = 0; i < BALL_COUNT; ++i) {
        const Json::Value& b = record["bp"][i];
        balls[i] = b.isMember("x") ? TablePoint{std::strtod(b["x"].asCString(), nullptr), std::strtod(b["y"].asCString(), nullptr)}
                                   : TablePoint{OFF_TABLE, OFF_TABLE};
    }
    return balls;
}

}  // namespace server
