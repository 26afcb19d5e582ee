/*
 * Supplies the defaults of a rule: no action accepted, no ball correct, no change of rule. Lookup
 * by id prefers the eight-ball rules.
 */
#include "model/GameRule.h"

#include "model/EightBallGameRule.h"

namespace pool {

const GameRule GameRule::RULE{};

const GameRule* GameRule::getRule(int id) {
    if (const GameRule* rule = EightBallGameRule::getRule(id))
        return rule;
    // Unlike GameMode, the base is reachable by id 0 here. Another unknown id gives null, which
    // callers must check.
    return id == 0 ? &RULE : nullptr;
}

bool GameRule::isValidAction(const Match*, MatchAction) const {
    return false;
}

const GameRule* GameRule::getNextRule(const Match*, MatchAction, bool) const {
    return this;
}

int GameRule::getId() const {
    return 0;
}

bool GameRule::hasHitCorrectBall(const Match*, int) const {
    return false;
}

bool GameRule::belongsToGroup(int, int) const {
    return false;
}

bool GameRule::isOpen(const Match*) const {
    return false;
}

int GameRule::getTotalBallCount() const {
    return 16;
}

}  // namespace pool
