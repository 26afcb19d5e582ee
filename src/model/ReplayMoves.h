#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace pool {

class Move;

// The strict reader of the replay-moves answers ("full_replay_moves", "last_replay_move",
// "opponent_replay_moves", "replay_moves", "live_replay_moves"): {"upb", "opb", "mv"}. A move
// whose decimal texts are not whole finite numbers within their bounds, whose number is not
// positive, or whose lists are not what they must be, is refused as a whole, so that no replay
// is ever simulated from a value the server did not mean. Pure; any thread.
namespace replay_moves {

constexpr const char* USER_POCKETED_BEFORE = "upb";
constexpr const char* OPPONENT_POCKETED_BEFORE = "opb";
constexpr const char* MOVES = "mv";

// Bounds of the decimal fields. Positions take the off-table mark (-12345, -12345).
constexpr double POSITION_LIMIT = 100000.0;
constexpr double FORCE_LIMIT = 1000000.0;
constexpr double ANGLE_LIMIT = 100000.0;
constexpr double SPIN_RADIUS_LIMIT = 10000.0;
// A rack has sixteen balls; an answer with more ball positions is no shot of this game.
constexpr size_t MAX_BALL_POSITIONS = 16;
constexpr int MAX_BALL_NUMBER = 15;

// A JSON string that holds one decimal number and nothing else, finite and within
// [-limit, limit]. Reads the exact double that the server's shortest round-trip text names.
bool readDecimal(const Json::Value& value, double limit, double* out);

// One move object as a new Move (one reference, owned by the caller) of the match; null when
// the object is refused. A missing integer reads as 0, a missing list as empty.
Move* readMove(const Json::Value& object, int matchId, std::string* reason = nullptr);

struct Reply {
    // Present (and an array) in the answer.
    bool hasUserBefore = false;
    bool hasOpponentBefore = false;
    Json::Value userBefore{Json::arrayValue};
    Json::Value opponentBefore{Json::arrayValue};
    // The accepted moves in answer order, each with one reference held by the reply.
    std::vector<Move*> moves;
    int refused = 0;

    Reply() = default;
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    ~Reply();
};

// The whole answer; anything but an object reads as an answer with nothing in it.
void readReply(const Json::Value& data, int matchId, Reply* reply);

}  // namespace replay_moves
}  // namespace pool
