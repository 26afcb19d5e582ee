/*
 * Reads a server reply's moves into Move objects and refuses those that do not pass the checks.
 * readReply hands the list's elements to readMove, which checks the identifying integers, creates
 * the Move and has fill read the rest. A refused move is released and counted, and reading goes on
 * with the next. Accepted moves are owned by the Reply until it is destroyed.
 */
#include "model/ReplayMoves.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "model/BallMove.h"
#include "model/Move.h"

namespace pool::replay_moves {

namespace {

// An integer member: absent or null reads as 0; anything else must be an integer in int range.
bool readInt(const Json::Value& object, const char* key, int* out) {
    const Json::Value& value = object[key];
    if (value.isNull()) {
        *out = 0;
        return true;
    }
    // A whole 3.0 passes; 3.5, the text "3" and 3000000000 do not.
    if (!value.isIntegral() || !value.isInt())
        return false;
    *out = value.asInt();
    return true;
}

// Unlike an integer member, an absent decimal fails: null is not a text.
bool readDecimalMember(const Json::Value& object, const char* key, double limit, double* out) {
    return readDecimal(object[key], limit, out);
}

// Returns false in every case, so that a check can report and fail in one statement. The reason
// may be null.
bool refuse(std::string* reason, const char* why) {
    if (reason)
        *reason = why;
    return false;
}

bool isGuidelineType(int type) {
    // 0 to 2 are the values of BoostType; a boost added there needs this range widened.
    return type == Move::GUIDELINE_STANDARD || (type >= 0 && type <= 2);
}

// An absent list means that nothing was pocketed. Balls read before a bad entry stay in the
// vector, so after false the result must be discarded.
bool readPocketed(const Json::Value& list, std::vector<int>* balls) {
    if (list.isNull())
        return true;
    if (!list.isArray() || list.size() > MAX_BALL_POSITIONS)
        return false;
    for (const Json::Value& entry : list) {
        if (!entry.isIntegral() || !entry.isInt())
            return false;
        const int ball = entry.asInt();
        if (ball < 0 || ball > MAX_BALL_NUMBER)
            return false;
        // Ball 0 is accepted but not kept: [3, 0, 8] stores 3 and 8.
        if (ball != 0)
            balls->push_back(ball);
    }
    return true;
}

// After false the move may be partly filled, because the lists are read after the setters have
// run; the caller must drop it.
bool fill(const Json::Value& object, int matchId, Move* move, std::string* reason) {
    double fx = 0, fy = 0, cx = 0, cy = 0, ca = 0, sr = 0, sa = 0;
    if (!readDecimalMember(object, "fx", FORCE_LIMIT, &fx) || !readDecimalMember(object, "fy", FORCE_LIMIT, &fy))
        return refuse(reason, "force");
    if (!readDecimalMember(object, "cx", POSITION_LIMIT, &cx) || !readDecimalMember(object, "cy", POSITION_LIMIT, &cy))
        return refuse(reason, "cue-ball position");
    if (!readDecimalMember(object, "ca", ANGLE_LIMIT, &ca) || !readDecimalMember(object, "sa", ANGLE_LIMIT, &sa))
        return refuse(reason, "angle");
    // The limit applies to the magnitude, so a negative radius needs its own test.
    if (!readDecimalMember(object, "sr", SPIN_RADIUS_LIMIT, &sr) || sr < 0)
        return refuse(reason, "spin radius");
    int guideline = 0, foul = 0;
    if (!readInt(object, "gt", &guideline) || !isGuidelineType(guideline))
        return refuse(reason, "guideline type");
    if (!readInt(object, "ft", &foul) || foul < 0)
        return refuse(reason, "foul type");
    move->setForce(cpv(fx, fy));
    move->setCuePos(cpv(cx, cy));
    move->setCueAngle(ca);
    move->setSpinRadius(sr);
    move->setSpinAngle(sa);
    move->setGuidelineType(guideline);
    move->setFoulType(foul);

    const Json::Value& positions = object["bp"];
    if (!positions.isNull() && (!positions.isArray() || positions.size() > MAX_BALL_POSITIONS))
        return refuse(reason, "ball positions");
    if (positions.isArray()) {
        for (const Json::Value& entry : positions) {
            if (!entry.isObject())
                return refuse(reason, "ball position");
            int ballId = 0;
            double x = 0, y = 0;
            if (!readInt(entry, "bid", &ballId) || !readDecimalMember(entry, "x", POSITION_LIMIT, &x) ||
                !readDecimalMember(entry, "y", POSITION_LIMIT, &y))
                return refuse(reason, "ball position");
            move->getBallMoves().push_back(new BallMove(ballId, matchId, x, y));
        }
    }
    if (!readPocketed(object["pb"], &move->getPocketedBalls()))
        return refuse(reason, "pocketed balls");
    return true;
}

}  // namespace

// Takes decimals only as text; a JSON number is refused. On failure the output is left untouched.
bool readDecimal(const Json::Value& value, double limit, double* out) {
    if (!value.isString())
        return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    if (!value.getString(&begin, &end) || begin == end)
        return false;
    // from_chars takes no sign "+", no spaces and no locale: the text is the number or nothing.
    double result = 0;
    const auto [stop, error] = std::from_chars(begin, end, result);
    // A stop before the end means trailing characters, as in "12.5x". from_chars also accepts
    // "inf" and "nan", and a NaN would pass the limit test because comparisons with it are false,
    // hence the isfinite check.
    if (error != std::errc() || stop != end || !std::isfinite(result) || std::fabs(result) > limit)
        return false;
    *out = result;
    return true;
}

// The caller owns the one reference of the returned move and must release it.
Move* readMove(const Json::Value& object, int matchId, std::string* reason) {
    if (!object.isObject()) {
        refuse(reason, "not an object");
        return nullptr;
    }
    int moveNum = 0, userId = 0, cueId = 0;
    // Move numbers start at 1, so an absent one, read as 0, is refused; an absent user or cue
    // passes as 0.
    if (!readInt(object, "mn", &moveNum) || moveNum < 1) {
        refuse(reason, "move number");
        return nullptr;
    }
    if (!readInt(object, "ui", &userId) || !readInt(object, "ci", &cueId)) {
        refuse(reason, "user or cue");
        return nullptr;
    }
    Move* move = new Move(moveNum, userId, matchId, cueId);
    if (!fill(object, matchId, move, reason)) {
        move->release();
        return nullptr;
    }
    return move;
}

Reply::~Reply() {
    // Code that keeps a move longer than the Reply has to retain it first.
    for (Move* move : moves)
        move->release();
}

void readReply(const Json::Value& data, int matchId, Reply* reply) {
    if (!data.isObject())
        return;
    const Json::Value& upb = data[USER_POCKETED_BEFORE];
    if (upb.isArray()) {
        // The flag tells an empty list that was sent from one that was not.
        reply->hasUserBefore = true;
        reply->userBefore = upb;
    }
    const Json::Value& opb = data[OPPONENT_POCKETED_BEFORE];
    if (opb.isArray()) {
        reply->hasOpponentBefore = true;
        reply->opponentBefore = opb;
    }
    const Json::Value& list = data[MOVES];
    if (!list.isArray())
        return;
    for (const Json::Value& element : list) {
        // The order is kept but positions can shift: five elements with the third refused give
        // four moves and a refused count of 1.
        if (Move* move = readMove(element, matchId))
            reply->moves.push_back(move);
        else
            ++reply->refused;
    }
}

}  // namespace pool::replay_moves
