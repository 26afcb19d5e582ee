/*
 * Turns the mini game's configuration answer into a match, sends the shot played on it and records
 * the server's verdict. The configuration has to come first: it builds match_, from whose last
 * move play() takes the shot. The answer to that shot goes to handlePlayServerResponse, which
 * books the result and then notifies the listeners. match_ is null until a configuration succeeds,
 * and a later one replaces it.
 */
#include "model/ReboundShotGame.h"

#include "core/NotificationQueue.h"
#include "model/Ball.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "model/EightBallGameMode.h"
#include "model/EightBallGameRule.h"
#include "model/MatchState.h"
#include "model/Move.h"

namespace pool {

ReboundShotGame::ReboundShotGame() : MiniGame(static_cast<int>(MiniGameType::REBOUND_SHOT)) {}

ReboundShotGame::~ReboundShotGame() {
    // Drops only this object's reference; the match controller holds its own.
    if (match_)
        match_->release();
}

void ReboundShotGame::handleConfigServerResponse(WebResponse* response, const Callback& callback) {
    MiniGame::handleConfigServerResponse(response, callback);
    const Json::Value* reply = replyOf(response);
    if (response && response->getError().empty() && reply) {
        readConfigs(*reply);
        updateMatch(*reply);
    }
    // Runs after the match is rebuilt, and also after a failed answer, which leaves the earlier
    // match in place.
    if (callback)
        callback(response);
}

void ReboundShotGame::updateMatch(const Json::Value& reply) {
    if (match_)
        match_->release();
    const int user = ServerRequest::getCurrentUser();
    const int id = json::intOf(reply, REBOUND_MATCH_ID, 0);
    match_ = new Match(id, user, user, -1,
                       getStateByRuleAndMode(ReboundMiniGameRule::getRule(), ReboundMiniGameMode::getMode()));
    const Json::Value& balls = reply[MINI_GAME_BALLS];
    if (balls.isArray()) {
        int number = 0;
        for (const Json::Value& position : balls) {
            if (!position.isObject())
                continue;
            // The positions come as decimal texts.
            match_->addBall(new Ball(number, number, id, json::decimalOf(position, "x"), json::decimalOf(position, "y")));
            // Counts only the entries used, so a skipped one leaves no gap in the ball numbers.
            ++number;
        }
    }
    // The registry takes a reference of its own (it releases it when the next match replaces it).
    match_->retain();
    MatchController::getInstance()->setReboundMatch(match_);
}

bool ReboundShotGame::play() {
    Move* move = match_ ? match_->getLastMove() : nullptr;
    if (!move)
        return false;
    Json::Value body(Json::objectValue);
    body[CUE_ID] = move->getCurrentCueId();
    body[FORCE_X] = move->getForce().x;
    body[FORCE_Y] = move->getForce().y;
    body[CUE_ANGLE] = move->getCueAngle();
    body[SPIN_RADIUS] = move->getSpinRadius();
    body[SPIN_ANGLE] = move->getSpinAngle();
    body[GUIDELINE_TYPE] = match_->getGuidelineType();
    // Cleared once its values are in the body, so a second call finds no shot and cannot send it
    // twice. The move must not be used after this.
    match_->setLastMove(nullptr);
    // The callback's reference keeps this object alive until the answer arrives.
    engine::RefPtr<ReboundShotGame> self(this);
    ServerRequest::requestServer(PLAY_PATH, body, ServerRequest::Method::POST,
                                 [self](WebResponse* response) { self->handlePlayServerResponse(response); });
    return true;
}

void ReboundShotGame::handlePlayServerResponse(WebResponse* response) {
    const Json::Value* reply = replyOf(response);
    if (response && response->getError().empty() && reply) {
        setResultId(json::intOf(*reply, RESULT, NO_PRIZE));
        setRemainingTime(json::intOf(*reply, REMAINING_TIME, 0));
        // The server paid the prize: its balances are the player's.
        bookBalances(*reply);
    }
    // A refusal for want of a ticket carries the real counts too.
    if (reply)
        bookTickets(*reply, PLAY_TICKETS);
    if (response)
        response->retain();  // the queue's reference, dropped once posted
    // Posted last, so listeners find the result, balances and tickets already booked.
    NotificationQueue::pushNotification(HAS_UPDATED_RESULT, response, response != nullptr);
}

}  // namespace pool
