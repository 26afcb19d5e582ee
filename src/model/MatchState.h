#pragma once

#include <string>

#include "model/MatchAction.h"

namespace pool {

class GameMode;
class GameRule;
class Match;

// Where a match stands: the pair of a game mode (the match as a whole) and a game rule (the game
// on the table). Routes every question to the one of the two that answers it and forms the
// successor of an applied action. Its id, mode id x 100 + rule id, is how the server sends a
// match's state. One shared object per id (see getStateByRuleAndMode), never destroyed; any
// thread.
class MatchState {
  public:
    MatchState(const GameRule* rule, const GameMode* mode) : rule_(rule), mode_(mode) {}

    // Rule actions go to the rule while the mode lets them through, mode actions to the mode,
    // COMPLETE to the rule alone; anything else is never valid.
    virtual bool isValidAction(const Match* match, MatchAction action) const;
    // The state itself for an action it does not find valid; otherwise the state of the rule's
    // and the mode's successors.
    virtual const MatchState* getNextState(const Match* match, MatchAction action, bool flag) const;
    virtual int getId() const;
    virtual bool hasHitCorrectBall(const Match* match, int ballNumber) const;
    virtual bool belongsToGroup(int ballNumber, int group) const;
    virtual bool isOpen(const Match* match) const;
    virtual int getScore(int value) const;
    virtual int getScoreInput(int value) const;
    virtual std::string getScoreText(int value) const;
    int getTotalBallCount() const;

    const GameRule* getRule() const { return rule_; }
    const GameMode* getMode() const { return mode_; }

  protected:
    // Never destroyed through a base pointer: states live until the process ends.
    ~MatchState() = default;

  private:
    const GameRule* rule_;
    const GameMode* mode_;
};

// The state of the eight-ball modes: an action after which the rule has completed also moves the
// mode on (COMPLETE is applied in the same step).
class EightBallMatchState : public MatchState {
  public:
    using MatchState::MatchState;
    const MatchState* getNextState(const Match* match, MatchAction action, bool flag) const override;
};

// Mode id x 100 + rule id; a negative mode id gives mode id x 100 and ignores the rule.
int getStateId(int ruleId, int modeId);
// The shared state of an id, or null when its rule part or its mode part names nothing.
const MatchState* getStateForInt(int stateId);
// The shared state of the pair, made by the mode's factory on first use; null when either is.
const MatchState* getStateByRuleAndMode(const GameRule* rule, const GameMode* mode);

}  // namespace pool
