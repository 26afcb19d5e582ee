#pragma once

#include <map>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class Match;

// The one owner of the signed-in player's matches (a registry by id, one reference each). Only
// what start-up and the background handling need for now: registering matches and switching
// their chat observers off and on around background periods. GUI thread.
class MatchController : public engine::Ref {
  public:
    static MatchController* getInstance();

    // Registers the match under its id, taking over the caller's reference (a match registered
    // under the same id before is released).
    void setMatch(Match* match);
    // Null when none is registered.
    Match* getMatch(int id) const;
    int getMatchCount() const { return static_cast<int>(matches_.size()); }
    // Every registered match, in id order.
    std::vector<Match*> getMatches() const;

    // Background: every match stops observing the notification centre.
    void pause();
    // Foreground: every match observes its chat notification again.
    void resume();

    static void resetForTests();

  private:
    MatchController() = default;
    ~MatchController() override;

    static void observeChat(Match* match);

    std::map<int, Match*> matches_;
};

}  // namespace pool
