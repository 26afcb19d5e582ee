// Feeds arbitrary text to the replay answer's reader, as a whole answer and as one move object,
// and checks what it accepts: positive move numbers, finite fields within their bounds, at most a
// rack of ball positions and pocketed numbers of real balls. Never a crash.
#include <json/reader.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/BallMove.h"
#include "model/ReplayMoves.h"
#include "model/Move.h"

namespace {

using namespace pool::replay_moves;

void within(double value, double limit) {
    if (!std::isfinite(value) || std::fabs(value) > limit)
        std::abort();
}

void check(pool::Move* move) {
    if (move->getMoveNum() < 1)
        std::abort();
    within(move->getForce().x, FORCE_LIMIT);
    within(move->getForce().y, FORCE_LIMIT);
    within(move->getCuePos().x, POSITION_LIMIT);
    within(move->getCuePos().y, POSITION_LIMIT);
    within(move->getCueAngle(), ANGLE_LIMIT);
    within(move->getSpinAngle(), ANGLE_LIMIT);
    within(move->getSpinRadius(), SPIN_RADIUS_LIMIT);
    if (move->getSpinRadius() < 0 || move->getBallMoves().size() > MAX_BALL_POSITIONS)
        std::abort();
    for (const pool::BallMove* ball : move->getBallMoves()) {
        within(ball->getPos().x, POSITION_LIMIT);
        within(ball->getPos().y, POSITION_LIMIT);
    }
    for (int ball : move->getPocketedBalls())
        if (ball < 1 || ball > MAX_BALL_NUMBER)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double number = 0;
    if (readDecimal(Json::Value(text), POSITION_LIMIT, &number))
        within(number, POSITION_LIMIT);

    Json::CharReaderBuilder builder;
    builder["stackLimit"] = 20;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value whole;
    try {
        if (!reader->parse(text.data(), text.data() + text.size(), &whole, nullptr))
            return 0;
    } catch (const Json::Exception&) {
        return 0;
    }
    {
        Reply reply;
        readReply(whole, 10, &reply);
        for (pool::Move* move : reply.moves) check(move);
        if (reply.hasUserBefore && !reply.userBefore.isArray())
            std::abort();
    }
    if (pool::Move* move = readMove(whole, 10)) {
        check(move);
        move->release();
    }
    return 0;
}
