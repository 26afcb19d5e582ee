/*
 * Holds player records in one process-wide map keyed by server id and implements the rules of a
 * single record. Setters for name, social-network id, avatar id and experience compare first and
 * mark the record changed only on a real difference. The sign of the avatar id and its distance
 * from 0 decide where a picture comes from. The signed-in player is found by looking up the
 * current user id in that same map, so it is null until its record has been added. E-mail and user
 * name bypass the records and live in the configuration store.
 */
#include "model/BasicPlayer.h"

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

void BasicPlayer::setName(const std::string& name) {
    if (name == name_)
        return;
    name_ = name;
    touch();
}

void BasicPlayer::setFacebookId(const std::string& id) {
    if (id == facebookId_)
        return;
    facebookId_ = id;
    touch();
}

int BasicPlayer::getCompletedMatches() const {
    return wins_ + losses_ + draws_;
}

void BasicPlayer::setAvatarId(int id) {
    if (id == avatarId_)
        return;
    avatarId_ = id;
    touch();
}

bool BasicPlayer::hasLocalAvatar() const {
    // Computer opponents count as local too, so of the negative ids only those below -1000 pass.
    return avatarId_ > 0 || isComputer();
}

bool BasicPlayer::isComputer() const {
    // The limit itself is still a server picture: -1000 gives false, -1001 gives true.
    return avatarId_ < LAST_SERVER_AVATAR;
}

std::string BasicPlayer::getAvatarPath() const {
    // Placeholder until the social-network client exists: a social-network id has no picture
    // address yet, so such a player shows its server or built-in picture.
    if (avatarId_ >= LAST_SERVER_AVATAR && avatarId_ <= -1)
        return getAvatarPath(avatarId_);
    return "";
}

std::string BasicPlayer::getAvatarPath(int avatarId) {
    // The id is widened before the sign flips, because negating the smallest int would overflow.
    // Id -7 ends in "avatars/7".
    return ServerRequest::getBaseUrl() + AVATARS_PATH + std::to_string(-static_cast<long long>(avatarId));
}

void BasicPlayer::setAvatar(const Bytes* bytes) {
    avatar_ = bytes ? std::make_unique<Bytes>(*bytes) : nullptr;
}

void BasicPlayer::setXp(int xp) {
    if (xp == xp_)
        return;
    xp_ = xp;
    touch();
}

int BasicPlayer::getLevel() const {
    return _getLevelFromXp(xp_);
}

void BasicPlayer::addPlayer(BasicPlayer* player) {
    if (!player)
        return;
    // Indexing creates a null slot for a new id, hence the null test before the release.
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

std::vector<BasicPlayer*> BasicPlayer::getAllPlayers() {
    std::vector<BasicPlayer*> players;
    players.reserve(registry().size());
    for (const auto& entry : registry()) players.push_back(entry.second);
    return players;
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
    std::vector<BasicPlayer*> old = getAllPlayers();
    // The map is emptied before the releases, so it never holds a pointer to a record already
    // given up.
    registry().clear();
    for (BasicPlayer* player : old) player->release();
}

}  // namespace pool
