#pragma once

#include <vector>

#include "model/GameRule.h"

namespace pool {

// The eight-ball rules: the groups, the legal ball, completion, fouls and the gameplay tips,
// turned from what the server decided (groups, fouls, turns and the winner arrive with the
// match) into permissions. The base of the rules below; it has no instance of its own. Stateless
// singletons; any thread.
class EightBallGameRule : public GameRule {
  public:
    static constexpr int CUE_BALL_INDEX = 0;
    static constexpr int BLACK_BALL_INDEX = 8;
    static constexpr int SOLID_FIRST = 1;
    static constexpr int STRIPE_FIRST = 9;
    static constexpr int GROUP_BALL_COUNT = 7;
    static constexpr int MIN_EDGES = 1;
    static constexpr int OPEN = 0;
    static constexpr int SOLID = 1;
    static constexpr int STRIPE = 2;
    static constexpr int NO_BALL = -1;
    // The standard guideline: no boost chosen yet.
    static constexpr int STANDARD_GUIDELINE = -100;

    // The rule of an eight-ball id (1, 2, 3, 4, 50, 51, 80, 99), else null.
    static const GameRule* getRule(int id);

    int getTotalBallCount() const override;
    bool belongsToGroup(int ballNumber, int group) const override;
    bool isOpen(const Match* match) const override;
    bool hasHitCorrectBall(const Match* match, int ballNumber) const override;

    // The match's current user group when it is set; on an open table the group the pocketed
    // balls give (only solids: SOLID, only stripes: STRIPE, else OPEN).
    virtual int getCurrentUserGroup(const std::vector<int>& pocketedBalls, const Match* match) const;
    virtual int getMinEdges() const;
    virtual int getNextPlayerId(const std::vector<int>& pocketedBalls, bool ignored, const Match* match) const;
    // Balls of the group still on the table (OPEN: every ball but the cue and the black ball).
    // A ball the match does not hold is not counted.
    virtual int getRemainingBallCount(int group, const Match* match) const;
    // Ball 8 is pocketed; false when the match does not hold it.
    virtual bool willBeCompleted(const Match* match) const;
    // The last move is a foul; false without a last move.
    virtual bool isFoul(const Match* match) const;
    // Ball 0 is pocketed; false when the match does not hold it.
    virtual bool isCueBallInPocket(const Match* match) const;

  protected:
    EightBallGameRule() = default;
    ~EightBallGameRule() = default;

    // The conditions of the rules' acceptance tables.
    static bool isOwnTurn(const Match* match);
    static bool isLive(const Match* match);
    static int moverGroup(const Match* match);
    static bool groupJustAssigned(const Match* match);
    static bool finalFoulIs(const Match* match, int foulType);
    static bool noBoostChosen(const Match* match);
    static bool otherSideScored(const Match* match);
    // PLAY_TURN: this rule lets the cue ball be moved or a shot be played.
    bool canPlay(const Match* match) const;
    // The tips every playing rule shares: group assigned, black ball, the three fouls and the
    // open table.
    bool isSharedHintValid(const Match* match, MatchAction action) const;
    // The successor of a shot of the start, ball-in-hand and normal-play rules.
    const GameRule* shotSuccessor(const Match* match, MatchAction action, const GameRule* clean,
                                  const GameRule* foul) const;
};

// The break: cue ball placement, the coin toss and the breaking tip.
class StartRule : public EightBallGameRule {
  public:
    static const StartRule RULE;
    static const GameRule* getRule() { return &RULE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameRule* getNextRule(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 1; }
    int getMinEdges() const override { return 4; }
};

// Ball in hand after a foul.
class BallInHandRule : public EightBallGameRule {
  public:
    static const BallInHandRule RULE;
    static const GameRule* getRule() { return &RULE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameRule* getNextRule(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 2; }
};

class NormalPlayRule : public EightBallGameRule {
  public:
    static const NormalPlayRule RULE;
    static const GameRule* getRule() { return &RULE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameRule* getNextRule(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 3; }
};

// The game on the table is over: COMPLETE is always valid, so the mode moves on with it.
class CompletedRule : public EightBallGameRule {
  public:
    static const CompletedRule RULE;
    static const GameRule* getRule() { return &RULE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getId() const override { return 4; }
};

class CompletedMiniGameRule : public EightBallGameRule {
  public:
    static const CompletedMiniGameRule RULE;
    static const GameRule* getRule() { return &RULE; }
    int getId() const override { return 50; }
};

class ClearTableMiniGameRule : public EightBallGameRule {
  public:
    static const ClearTableMiniGameRule RULE;
    static const GameRule* getRule() { return &RULE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    bool hasHitCorrectBall(const Match*, int) const override { return true; }
    int getId() const override { return 51; }
};

class ReboundMiniGameRule : public EightBallGameRule {
  public:
    static const ReboundMiniGameRule RULE;
    static const GameRule* getRule() { return &RULE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getId() const override { return 80; }
};

class PracticeTutorialRule : public EightBallGameRule {
  public:
    static const PracticeTutorialRule RULE;
    static const GameRule* getRule() { return &RULE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    bool hasHitCorrectBall(const Match*, int) const override { return true; }
    int getId() const override { return 99; }
};

}  // namespace pool
