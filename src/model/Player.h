#pragma once

#include <string>

#include "model/BasicPlayer.h"

namespace pool {

// The player record the game creates (see BasicPlayer). GUI thread.
class Player : public BasicPlayer {
  public:
    // With one reference, which the caller holds.
    static Player* create(int serverId, const std::string& name);

    // The signed-in user's record, or null when nobody is signed in. A signed-in user without a
    // record gets an empty one, registered.
    static Player* getCurrentPlayer();

  private:
    Player(int serverId, std::string name) : BasicPlayer(serverId, std::move(name)) {}
};

}  // namespace pool
