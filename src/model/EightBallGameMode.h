#pragma once

#include "model/GameMode.h"

namespace pool {

// The base of the eight-ball modes: their states come from the eight-ball factory and so
// complete automatically (a state whose rule has completed moves its mode on in the same step).
// Stateless singletons that live for the process; any thread.
class EightBallGameMode : public GameMode {
  public:
    // The mode of an eight-ball id (1, 2, 3, 4, 10, 11, 20, 21, 22, 23, 50, 51, 80, 9900), else null.
    static const GameMode* getMode(int id);
    const MatchStateFactory* getMatchStateFactory() const override;

  protected:
    EightBallGameMode() = default;
    ~EightBallGameMode() = default;
};

// An offered match, not yet answered.
class InitiatedMode : public EightBallGameMode {
  public:
    static const InitiatedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 1; }
};

// A running turn-based match.
class NormalPlayMode : public EightBallGameMode {
  public:
    static const NormalPlayMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 2; }
};

// A finished turn-based match whose result is still to be acknowledged.
class CompletedMode : public EightBallGameMode {
  public:
    static const CompletedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 3; }
};

// A turn-based match that one side forfeited.
class ForfeitedMode : public EightBallGameMode {
  public:
    static const ForfeitedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 4; }
};

// A knockout tournament match being played, on the clock.
class KnockoutTournamentPlayMode : public EightBallGameMode {
  public:
    static const KnockoutTournamentPlayMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 10; }
};

// A finished knockout tournament match.
class KnockoutTournamentCompletedMode : public EightBallGameMode {
  public:
    static const KnockoutTournamentCompletedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getId() const override { return 11; }
};

// A live match being played.
class LivePlayMode : public EightBallGameMode {
  public:
    static const LivePlayMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 20; }
};

// A finished live match.
class LivePlayCompletedMode : public EightBallGameMode {
  public:
    static const LivePlayCompletedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 21; }
};

// A live match that one side forfeited.
class LivePlayForfeitedMode : public EightBallGameMode {
  public:
    static const LivePlayForfeitedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 22; }
};

// A finished live match whose result has been acknowledged.
class LivePlayAncientMode : public EightBallGameMode {
  public:
    static const LivePlayAncientMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return 23; }
};

// A timed mini-game competition being played: the score runs on the device clock.
class TimedCompletionMode : public EightBallGameMode {
  public:
    static const TimedCompletionMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getScore(int value) const override;
    int getScoreInput(int value) const override;
    std::string getScoreText(int value) const override;
    int getId() const override { return 50; }
};

// A finished timed competition: its score is shown as stored.
class TimedCompletionCompletedMode : public EightBallGameMode {
  public:
    static const TimedCompletionCompletedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    std::string getScoreText(int value) const override;
    int getId() const override { return 51; }
};

// The rebound skill shot.
class ReboundMiniGameMode : public EightBallGameMode {
  public:
    static const ReboundMiniGameMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getId() const override { return 80; }
};

// Practice and tutorial tables.
class PracticeTutorialMode : public EightBallGameMode {
  public:
    static const PracticeTutorialMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getId() const override { return 9900; }
};

// The timer text of a competition score in milliseconds: "-" for no score, else minutes within
// the hour, seconds and milliseconds ("%i:%02i:%03i").
std::string getTimerText(int value);

}  // namespace pool
