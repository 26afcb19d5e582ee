#include "model/BasicPlayer.h"

#include <vector>

#include "core/ConfigStore.h"
#include "net/ServerRequest.h"

namespace pool {

namespace {
const char* const EMAIL_KEY = "email";
const char* const USERNAME_KEY = "username";

// Never destroyed: records live until the process ends.
std::map<int, BasicPlayer*>& registry() {
    static auto* players = new std::map<int, BasicPlayer*>();
    return *players;
}
}  // namespace

void BasicPlayer::addPlayer(BasicPlayer* player) {
    if (!player)
        return;
    BasicPlayer*& slot = registry()[player->getServerId()];
    if (slot && slot != player)
        slot->release();
    slot = player;
}

BasicPlayer* BasicPlayer::getPlayer(int id) {
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second;
}

BasicPlayer* BasicPlayer::getCurrentPlayer() {
    return getPlayer(ServerRequest::getCurrentUser());
}

void BasicPlayer::setEmail(const std::string& email) {
    setConfigStr(EMAIL_KEY, email, true);
}

void BasicPlayer::setUsername(const std::string& name) {
    setConfigStr(USERNAME_KEY, name, true);
}

std::string BasicPlayer::getEmail() {
    return getConfigStr(EMAIL_KEY, "");
}

std::string BasicPlayer::getUsername() {
    return getConfigStr(USERNAME_KEY, "");
}

void BasicPlayer::resetForTests() {
    std::vector<BasicPlayer*> old;
    for (auto& entry : registry()) old.push_back(entry.second);
    registry().clear();
    for (BasicPlayer* player : old) player->release();
}

}  // namespace pool
