/*
 * Keeps the process-wide table of player records and the signed-in user's favourites behind one
 * recursive lock, and passes account texts on to the settings store. A change of favourites
 * updates the set, its JSON copy and the setting under the lock, and is sent to the server once
 * the lock is released. A server reply replaces all three without sending anything back. The
 * public setters for name, social id, avatar id and experience raise the changed flag only when
 * the value differs, while the level figures come from the subclass's rules.
 */
#include "net/BasicPlayer.h"

#include <algorithm>
#include <mutex>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/Singleton.h"
#include "java/JavaRegistry.h"
#include "net/Facebook.h"
#include "net/ServerRequest.h"

namespace pool {

namespace {

// Countries where region 0 does not hold.
const char* const OTHER_REGION_COUNTRIES[] = {"BN", "EL", "ID", "KH", "LA", "MY", "PG", "PH", "SG", "TH", "VN"};

// The registry and the favourites: the match-list merge fills the registry on its worker while
// the GUI thread reads it, so both sit behind one lock. Never destroyed: records live until the
// process ends.
std::recursive_mutex stateMutex;
std::map<int, BasicPlayer*>& registry() {
    // Built on first use, so a call made during another file's static initialisation still finds a
    // ready map.
    static auto* players = new std::map<int, BasicPlayer*>();
    return *players;
}
// The set answers membership questions and holds only int ids. The JSON value is what gets stored,
// and after a server reply it may hold entries the set skipped. Change both together under
// stateMutex.
std::set<int> whitelist;
Json::Value whitelistJson;
bool queued = false;

}  // namespace

int BasicPlayer::defaultAvatarSize = 100;

void BasicPlayer::sendRelationship(int otherUserId, RelationshipType type,
                                   const std::function<void(WebResponse*)>& callback) {
    Json::Value params(Json::objectValue);
    params[OTHER_USER_ID] = otherUserId;
    // Sent as its number, FAVOURITE as 1 and NONE as 0, so the enum's values are part of the
    // server protocol and must not be renumbered.
    params[RELATIONSHIP_TYPE] = static_cast<int>(type);
    ServerRequest::requestServer(RELATIONSHIP_PATH, params, ServerRequest::Method::POST, callback);
}

void BasicPlayer::setName(const std::string& name) {
    // Setting the same name again must not mark the record as changed; the setters below follow
    // the same rule.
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
    return wins_ + losses_;
}

void BasicPlayer::setAvatarId(int id) {
    if (id == avatarId_)
        return;
    avatarId_ = id;
    touch();
}

// True for 5 and for -1001, false for 0, -1 and -1000.
bool BasicPlayer::hasLocalAvatar() const {
    return avatarId_ > 0 || isComputer();
}

bool BasicPlayer::isComputer() const {
    // Strictly below the limit: -1000 is still a server picture, -1001 is the first computer
    // opponent.
    return avatarId_ < LAST_SERVER_AVATAR;
}

std::string BasicPlayer::getAvatarPath() const {
    // The social picture wins over any avatar id.
    if (!facebookId_.empty())
        return Facebook::getInstance()->getAvatarPath(facebookId_, defaultAvatarSize);
    // Both ends count, so -1 and -1000 give an address, while 0, packaged pictures and computer
    // opponents end in the empty text.
    if (avatarId_ >= LAST_SERVER_AVATAR && avatarId_ <= -1)
        return getAvatarPath(avatarId_);
    return "";
}

std::string BasicPlayer::getAvatarPath(int avatarId) {
    // The address carries the positive number: -37 ends in "avatars/37". Widening comes before the
    // negation because the smallest int has no positive counterpart in an int.
    return ServerRequest::getBaseUrl() + AVATARS_PATH + std::to_string(-static_cast<long long>(avatarId));
}

void BasicPlayer::setAvatar(const Bytes* bytes) {
    // Replacing or dropping the picture destroys the old copy, so a pointer taken from getAvatar
    // earlier must not be used after this call.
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

int BasicPlayer::getXpForCurrentLevel() const {
    return _getCurrentXpLevelFromXp(xp_);
}

int BasicPlayer::getXpRequiredToLevelUp() const {
    return _getXpRequiredToLevelUpFromXp(xp_);
}

void BasicPlayer::updatePlayerFromServer(std::function<void()> done) {
    Json::Value params(Json::objectValue);
    params["id"] = serverId_;
    // The lambda's copy of this reference keeps the record alive until the answer arrives, even if
    // addPlayer replaces and releases it meanwhile.
    engine::RefPtr<BasicPlayer> self(this);
    ServerRequest::requestServer(PLAYER_STATS_PATH, params, ServerRequest::Method::GET,
                                 [self, done](WebResponse* response) {
                                     // The record handles the answer first, so done sees the state
                                     // it leaves behind.
                                     self->onUpdateCompleted(response);
                                     if (done)
                                         done();
                                 });
}

void BasicPlayer::addToWhitelist() {
    {
        std::lock_guard<std::recursive_mutex> lock(stateMutex);
        // An id already in the set ends here, before the setting is written or a request is sent.
        if (!whitelist.insert(serverId_).second)
            return;
        // Appended at the end, so this list follows the order of adding: 7 and then 3 gives [7,
        // 3], while the set iterates as 3, 7.
        whitelistJson.append(serverId_);
        setConfigJson(WHITELIST_KEY, whitelistJson, true);
    }
    // Sent outside the lock, so other threads reading the registry do not wait for the request to
    // be issued.
    sendRelationship(serverId_, RelationshipType::FAVOURITE);
}

void BasicPlayer::removeFromWhitelist() {
    {
        std::lock_guard<std::recursive_mutex> lock(stateMutex);
        if (whitelist.erase(serverId_) == 0)
            return;
        // Rebuilt in ascending order; null once the last favourite is gone.
        whitelistJson = Json::Value();
        for (int id : whitelist) whitelistJson.append(id);
        setConfigJson(WHITELIST_KEY, whitelistJson, true);
    }
    sendRelationship(serverId_, RelationshipType::NONE);
}

void BasicPlayer::updateWhitelist(const Json::Value* reply) {
    if (!reply || !reply->isObject())
        return;
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    // A missing "wl" reads as null, which leaves no favourites and stores null in the setting.
    whitelistJson = (*reply)["wl"];
    whitelist.clear();
    if (whitelistJson.isArray())
        for (const Json::Value& id : whitelistJson)
            if (id.isInt())
                whitelist.insert(id.asInt());
    setConfigJson(WHITELIST_KEY, whitelistJson, true);
    const Json::Value& chat = (*reply)[NON_WHITELIST_CHAT_KEY];
    // Accepts a JSON boolean or an int: true and 1 turn the setting on; 0, a text or a missing
    // member turn it off.
    setConfigBool(NON_WHITELIST_CHAT_KEY, chat.isBool() ? chat.asBool() : chat.isInt() && chat.asInt() != 0,
                  true);
}

std::set<int> BasicPlayer::getWhitelistUserIds() {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    return whitelist;
}

Json::Value BasicPlayer::getWhitelistJson() {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    return whitelistJson;
}

std::vector<int> BasicPlayer::getUnfetchedWhitelistUserIds() {
    // A copy, so the lock is not held during the database query.
    const std::set<int> favourites = getWhitelistUserIds();
    std::vector<int> unfetched(favourites.begin(), favourites.end());
    Database* database = Database::getInstance();
    if (!database->isOpen())
        return unfetched;
    std::set<std::string> stored;
    // Ids are compared as text, the form the rows are read in. A null result leaves the stored set
    // empty, so every favourite counts as unfetched.
    if (std::unique_ptr<DbResult> rows = database->query("select id from player", true))
        for (const DbRow& row : *rows)
            if (!row.empty())
                stored.insert(row.front());
    unfetched.erase(std::remove_if(unfetched.begin(), unfetched.end(),
                                   [&](int id) { return stored.count(std::to_string(id)) > 0; }),
                    unfetched.end());
    return unfetched;
}

void BasicPlayer::addPlayer(BasicPlayer* player) {
    if (!player)
        return;
    BasicPlayer* replaced = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(stateMutex);
        // A new id creates a null slot, so nothing is released. Registering the same record again
        // also leaves replaced null, which keeps the map from holding a released pointer.
        BasicPlayer*& slot = registry()[player->getServerId()];
        if (slot != player)
            replaced = slot;
        slot = player;
    }
    // Released after unlocking, because dropping the last reference destroys the record.
    if (replaced)
        replaced->release();
}

// The pointer comes without an added reference; a caller that keeps it across a possible addPlayer
// for the same id must hold its own.
BasicPlayer* BasicPlayer::getPlayer(int id) {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second;
}

BasicPlayer* BasicPlayer::getCurrentPlayer() {
    return getPlayer(ServerRequest::getCurrentUser());
}

std::vector<BasicPlayer*> BasicPlayer::getAllPlayers() {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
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

void BasicPlayer::updateCountry(const Json::Value* reply) {
    if (!reply || !reply->isObject())
        return;
    const Json::Value& code = (*reply)["n"];
    // A missing or non-text code is stored as the empty text and handed to the platform as well.
    setCountry(code.isString() ? code.asString() : "");
}

void BasicPlayer::setCountry(const std::string& code) {
    setConfigStr(NATION_KEY, code, true);
    java::callStaticVoidMethod(GEOGRAPHY_CLASS, SET_COUNTRY_METHOD, SET_COUNTRY_SIGNATURE, {java::JValue(code)});
}

std::string BasicPlayer::getCountry() {
    return getConfigStr(NATION_KEY, "");
}

// "TH" gives false for DEFAULT. An unset country matches no entry and gives true, as does "th",
// since the comparison is case-sensitive.
bool BasicPlayer::isRegion(Region region) {
    if (region != Region::DEFAULT)
        return false;
    const std::string country = getCountry();
    for (const char* other : OTHER_REGION_COUNTRIES)
        if (country == other)
            return false;
    return true;
}

bool BasicPlayer::isQueued() {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    return queued;
}

void BasicPlayer::setIsQueued(bool value) {
    std::lock_guard<std::recursive_mutex> lock(stateMutex);
    queued = value;
}

void BasicPlayer::resetForTests() {
    // The pointers are collected first, so the registry is already empty when the records are
    // released outside the lock.
    std::vector<BasicPlayer*> old;
    {
        std::lock_guard<std::recursive_mutex> lock(stateMutex);
        for (const auto& entry : registry()) old.push_back(entry.second);
        registry().clear();
        whitelist.clear();
        whitelistJson = Json::Value();
        queued = false;
        defaultAvatarSize = 100;
    }
    for (BasicPlayer* player : old) player->release();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &BasicPlayer::resetForTests);
}  // namespace

}  // namespace pool
