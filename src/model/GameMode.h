#pragma once

#include <string>

#include "model/MatchAction.h"

namespace pool {

class Match;
class MatchStateFactory;

// Where a match stands as a whole (offered, running, live, finished, archived, hidden, invalid,
// a mini game, a practice table): answers the mode actions its state routes to it and names the
// next mode. The base (id 0, reachable by no id) accepts nothing; the four modes below derive
// from it directly and use the plain state factory, so their states never complete on their
// own. Stateless singletons that live for the process; any thread.
class GameMode {
  public:
    static const GameMode MODE;
    static const GameMode* getMode() { return &MODE; }
    // The eight-ball modes by id, then the rejected, invalid, hidden and ancient modes (5, -5, -4,
    // -1); null for any other id.
    static const GameMode* getMode(int id);

    virtual bool isValidAction(const Match* match, MatchAction action) const;
    // The flag is handed on by the state; no mode consults it.
    virtual const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const;
    virtual int getId() const;
    // A mini-game competition's score: the shown value, the kept input, the text.
    virtual int getScore(int value) const;
    virtual int getScoreInput(int value) const;
    virtual std::string getScoreText(int value) const;
    virtual const MatchStateFactory* getMatchStateFactory() const;

  protected:
    GameMode() = default;
    // Never destroyed through a base pointer: all modes live until the process ends.
    ~GameMode() = default;

    // The conditions of the modes' acceptance tables.
    static bool isOwnTurn(const Match* match);
    // The signed-in user's opponent is not a computer player (unknown opponents are not).
    static bool isNotComputer(const Match* match);
    // The current player's opponent is not among the favourites.
    static bool isNotFavourite(const Match* match);
    static bool isWon(const Match* match);
    static bool isLost(const Match* match);
};

// An offer that was declined or abandoned.
class RejectedMode : public GameMode {
  public:
    static const RejectedMode MODE;
    static const GameMode* getMode() { return &MODE; }
    int getId() const override { return 5; }
};

// A finished match whose result has been acknowledged.
class AncientMode : public GameMode {
  public:
    static const AncientMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    const GameMode* getNextMode(const Match* match, MatchAction action, bool flag) const override;
    int getId() const override { return -1; }
};

// Dismissed from the match list.
class HiddenMode : public GameMode {
  public:
    static const HiddenMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getId() const override { return -4; }
};

// Invalidated after a shot was sent: fetched again before it is shown.
class InvalidMode : public GameMode {
  public:
    static const InvalidMode MODE;
    static const GameMode* getMode() { return &MODE; }
    bool isValidAction(const Match* match, MatchAction action) const override;
    int getId() const override { return -5; }
};

}  // namespace pool
