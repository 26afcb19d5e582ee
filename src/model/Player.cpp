#include "model/Player.h"

#include "net/ServerRequest.h"

namespace pool {

Player* Player::create(int serverId, const std::string& name) {
    return new Player(serverId, name);
}

Player* Player::getCurrentPlayer() {
    if (!ServerRequest::isLoggedIn())
        return nullptr;
    int id = ServerRequest::getCurrentUser();
    // Every record of the registry is a Player: it is the only kind the game creates.
    if (BasicPlayer* player = getPlayer(id))
        return static_cast<Player*>(player);
    Player* player = create(id, "");
    addPlayer(player);
    return player;
}

}  // namespace pool
