#pragma once

#include "model/MatchAction.h"

namespace pool {

class Match;

// Where the game on the table stands (break, ball in hand, normal play, over, a mini-game shot,
// a practice table): answers the rule actions its state routes to it and names the next rule.
// The base rule (id 0) accepts nothing. Every rule is a stateless singleton that lives for the
// process; any thread.
class GameRule {
  public:
    static const GameRule RULE;
    static const GameRule* getRule() { return &RULE; }
    // The eight-ball rules by id, the base rule for 0, else null.
    static const GameRule* getRule(int id);

    virtual bool isValidAction(const Match* match, MatchAction action) const;
    // The flag is handed on by the state; no rule consults it.
    virtual const GameRule* getNextRule(const Match* match, MatchAction action, bool flag) const;
    virtual int getId() const;
    virtual bool hasHitCorrectBall(const Match* match, int ballNumber) const;
    virtual bool belongsToGroup(int ballNumber, int group) const;
    virtual bool isOpen(const Match* match) const;
    virtual int getTotalBallCount() const;

  protected:
    GameRule() = default;
    // Never destroyed through a base pointer: all rules live until the process ends.
    ~GameRule() = default;
};

}  // namespace pool
