/*
 * Answers which actions a match accepts and which mode follows, through virtual calls on shared
 * stateless objects. An id is turned into one of these objects by asking the eight-ball modes
 * first and then the four modes defined here. The base defaults refuse every action and stay put,
 * so a derived mode overrides just what differs. A transition returns a pointer and changes
 * nothing itself, so the caller has to keep the result.
 */
#include "model/GameMode.h"

#include <string>

#include "model/Match.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "model/EightBallGameMode.h"
#include "model/MatchStateFactory.h"

namespace pool {

const GameMode GameMode::MODE{};
const RejectedMode RejectedMode::MODE{};
const AncientMode AncientMode::MODE{};
const HiddenMode HiddenMode::MODE{};
const InvalidMode InvalidMode::MODE{};

const GameMode* GameMode::getMode(int id) {
    if (const GameMode* mode = EightBallGameMode::getMode(id))
        return mode;
    switch (id) {
        case 5: return &RejectedMode::MODE;
        case -5: return &InvalidMode::MODE;
        case -4: return &HiddenMode::MODE;
        case -1: return &AncientMode::MODE;
        // Id 0 has no case, so the base object is not handed out by this switch. Callers must
        // check for null.
        default: return nullptr;
    }
}

bool GameMode::isValidAction(const Match*, MatchAction) const {
    return false;
}

const GameMode* GameMode::getNextMode(const Match*, MatchAction, bool) const {
    // Staying in the same mode is expressed by returning this, not null, so a caller can store the
    // result without a check.
    return this;
}

int GameMode::getId() const {
    return 0;
}

int GameMode::getScore(int value) const {
    return value;
}

int GameMode::getScoreInput(int value) const {
    return value;
}

std::string GameMode::getScoreText(int value) const {
    return std::to_string(value);
}

const MatchStateFactory* GameMode::getMatchStateFactory() const {
    return MatchStateFactory::getInstance();
}

bool GameMode::isOwnTurn(const Match* match) {
    return match->isOwnTurn();
}

bool GameMode::isNotComputer(const Match* match) {
    const Player* opponent = Player::getPlayer(match->getOpponentId(ServerRequest::getCurrentUser()));
    // An opponent the player lookup does not find counts as human here, so AncientMode still
    // accepts CHAT against him.
    return !opponent || !opponent->isComputer();
}

bool GameMode::isNotFavourite(const Match* match) {
    const int opponent = match->getOpponentId(Player::getCurrentPlayer()->getServerId());
    return BasicPlayer::getWhitelistUserIds().count(opponent) == 0;
}

bool GameMode::isWon(const Match* match) {
    const int status = match->getMatchStatus();
    // A win by forfeit counts as won. A status outside these two and STATUS_LOST is neither won
    // nor lost.
    return status == Match::STATUS_WON || status == Match::STATUS_WON_BY_FORFEIT;
}

bool GameMode::isLost(const Match* match) {
    return match->getMatchStatus() == Match::STATUS_LOST;
}

bool AncientMode::isValidAction(const Match* match, MatchAction action) const {
    switch (action) {
        case MatchAction::ABANDON_MATCH:
        case MatchAction::DISMISS:
        case MatchAction::KEEP_LOCAL_STATE:
        case MatchAction::REMATCH:
        case MatchAction::SHOW_RESULT:
        case MatchAction::SHOW_IN_MATCH_LIST: return true;
        // The one action that reads the match, so match must not be null for it.
        case MatchAction::CHAT: return isNotComputer(match);
        default: return false;
    }
}

const GameMode* AncientMode::getNextMode(const Match* match, MatchAction action, bool) const {
    // Moves a match from id -1 to id -4. HiddenMode inherits the base getNextMode, so no action
    // leads out of it again.
    if (action == MatchAction::DISMISS && isValidAction(match, action))
        return &HiddenMode::MODE;
    return this;
}

bool HiddenMode::isValidAction(const Match*, MatchAction action) const {
    return action == MatchAction::KEEP_LOCAL_STATE;
}

bool InvalidMode::isValidAction(const Match*, MatchAction action) const {
    return action == MatchAction::REFRESH_FROM_SERVER;
}

}  // namespace pool
