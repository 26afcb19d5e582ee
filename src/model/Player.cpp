/*
 * Keeps the player records in step with three sources: the in-memory registry of BasicPlayer, the
 * player table and the server's JSON replies. A lookup tries the registry first and then the
 * table. A details reply is merged in a fixed order: stored rows are loaded, settings and random
 * values are taken over, then each entry updates or creates a record, and the changed ones are
 * written in one batch. Listeners hear of it through a queued HAS_UPDATED event. The random values
 * and the live-match flags are shared by the process and guarded by two separate mutexes.
 */
#include "model/Player.h"

#include <deque>
#include <mutex>

#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/ProfileChoice.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"

namespace pool {

namespace {

// Handed out when the queue of random values is empty.
constexpr float NO_RAND_VALUE = 1.0f;

// The server's random values, drawn by the cue attributes on the GUI thread while a merge on
// the list worker may refill them.
std::mutex randMutex;
// Consumed from the front, so the values are used in the order the server sent them.
std::deque<float> randValues;
// The live queue flag and the unplayed friend count.
std::mutex flagsMutex;
bool queuedForLiveMatch = false;
int unplayedFriendCount = 0;

// An integer member of a reply; anything else (missing, mistyped, out of range) is the fallback.
int intOf(const Json::Value& value, int fallback = 0) {
    return value.isInt() ? value.asInt() : fallback;
}

std::string textOf(const Json::Value& value) {
    return value.isString() ? value.asString() : "";
}

void runStatements(const std::vector<std::string>& statements, bool inBackground) {
    if (statements.empty())
        return;
    // One transaction: a page of 25 players, or a ranking of 1,000, is one commit, not one each.
    if (inBackground)
        Database::getInstance()->backgroundQuery(statements, true, "");
    else
        Database::getInstance()->query(statements, false);
}

}  // namespace

Player* Player::create(int serverId, const std::string& name, const std::string& facebookId, int avatarId,
                       int divisionId) {
    return new Player(serverId, name, facebookId, avatarId, divisionId);
}

// Returns null when the id has no record and either the database is closed or the table has no row
// for it. A row that is found is registered by loadPlayers, so the next call finds it in memory.
Player* Player::getPlayer(int id) {
    if (Player* player = dynamic_cast<Player*>(BasicPlayer::getPlayer(id)))
        return player;
    if (!Database::getInstance()->isOpen())
        return nullptr;
    loadPlayers({id});
    return dynamic_cast<Player*>(BasicPlayer::getPlayer(id));
}

// Never returns null: a user with neither record nor row gets an empty record in division 1,
// registered so that later calls return the same object.
Player* Player::getCurrentPlayer() {
    const int id = ServerRequest::getCurrentUser();
    if (Player* player = getPlayer(id))
        return player;
    // No row is written until the record changes.
    Player* player = create(id, "", "", 0, 1);
    addPlayer(player);
    return player;
}

std::vector<Player*> Player::getPlayers() {
    std::vector<Player*> players;
    for (BasicPlayer* record : getAllPlayers())
        if (auto* player = dynamic_cast<Player*>(record))
            players.push_back(player);
    return players;
}

int Player::getCompletedMatches() const {
    return getWins() + getLosses();
}

int Player::getWinRate() const {
    const int completed = getCompletedMatches();
    // Whole percent, rounded down: 2 wins and 1 loss give 200 / 3 = 66. The zero test avoids a
    // division by zero for a new player.
    return completed == 0 ? 0 : getWins() * 100 / completed;
}

int Player::getAccuracy() const {
    // Balls per hundred moves, so it can exceed 100: 3 balls in 2 moves give 150.
    return totalMoves_ == 0 ? 0 : ballsPotted_ * 100 / totalMoves_;
}

void Player::updatePlayers(const Json::Value& reply, bool inBackground) {
    if (!reply.isObject() || !reply[PLAYERS].isArray())
        return;
    const Json::Value& entries = reply[PLAYERS];

    // Rows kept from earlier runs become the records that the merge updates.
    std::vector<int> unknown;
    for (const Json::Value& entry : entries)
        if (entry.isObject() && entry["id"].isInt() && !BasicPlayer::getPlayer(entry["id"].asInt()))
            unknown.push_back(entry["id"].asInt());
    // Must come before the merge loop. Without the stored record, an entry that lacks a name would
    // create a player with an empty one instead of keeping the known name.
    if (Database::getInstance()->isOpen())
        loadPlayers(unknown);

    // A reply without a cue leaves the equipped one: 0 would go out with the next shot. A choice
    // the server has not taken yet is the player's, not the reply's.
    const bool ownAvatarUnsent = ProfileChoice::hasUnsentAvatar();
    // Passing false keeps a cue that came from the server from being sent back to it.
    if (reply["cid"].isInt() && !ProfileChoice::hasUnsentCue())
        setDefaultCueId(reply["cid"].asInt(), false);
    // An absent value leaves the setting alone, but one that is present and not an integer is
    // stored as 0.
    if (!reply["vxp"].isNull())
        setConfigInt(VIEWED_XP_KEY, intOf(reply["vxp"]), true);
    {
        std::lock_guard<std::mutex> lock(randMutex);
        // The old values go even when the reply has no "rv" list; nextRandValue then falls back to
        // 1.0 until a later reply brings new ones.
        randValues.clear();
        if (reply["rv"].isArray())
            for (const Json::Value& value : reply["rv"])
                if (value.isNumeric())
                    randValues.push_back(value.asFloat());
    }

    std::vector<std::string> statements;
    for (const Json::Value& entry : entries) {
        if (!entry.isObject() || !entry["id"].isInt())
            continue;
        const int id = entry["id"].asInt();
        const std::string name = textOf(entry["n"]);
        const std::string socialId = textOf(entry["fb"]);
        const int avatarId = intOf(entry["a"]);
        const int divisionId = intOf(entry["did"]);
        Player* player = dynamic_cast<Player*>(BasicPlayer::getPlayer(id));
        if (player) {
            // An empty or missing name keeps the known one. The social id and division have no
            // such guard: when missing, they become "" and 0.
            if (!name.empty())
                player->setName(name);
            if (!(ownAvatarUnsent && id == ServerRequest::getCurrentUser()))
                player->setAvatarId(avatarId);
            player->setFacebookId(socialId);
            // Compared first, so that an unchanged division does not mark the record as changed
            // and cause a needless write.
            if (player->divisionId_ != divisionId) {
                player->divisionId_ = divisionId;
                player->touch();
            }
        } else {
            player = create(id, name, socialId, avatarId, divisionId);
            player->touch();
            addPlayer(player);
        }
        player->setXp(intOf(entry["xp"]));
        // Tested after all setters have run, so one statement carries every change of the entry.
        // The mark is cleared when the statement is built, before the batch runs.
        if (player->isChanged()) {
            statements.push_back(player->getSaveQuery());
            player->clearChanged();
        }
    }
    runStatements(statements, inBackground);
    NotificationQueue::pushEvent(HAS_UPDATED, nullptr, false);
}

// Merges a successful JSON reply with its writes in the background. An error reply fills in
// placeholders instead, and a null response does nothing.
void Player::updatePlayers(WebResponse* response) {
    if (!response)
        return;
    if (response->getError().empty()) {
        if (response->getType() == WebResponseType::JSON && response->getData())
            updatePlayers(*static_cast<const Json::Value*>(response->getData()), true);
        return;
    }
    // Every opponent gets a record, so that the views have a name to show.
    for (Match* match : MatchController::getInstance()->getMatches()) {
        const int opponent = match->getOpponentId();
        // getPlayer also consults the table, so a stored name wins over the placeholder.
        if (!getPlayer(opponent))
            addPlayer(create(opponent, PLACEHOLDER_NAME, "", 0, 1));
    }
}

void Player::fetchPlayersDetailsFromServer(int id) {
    fetchPlayersDetailsFromServer(std::vector<int>{id});
}

void Player::fetchPlayersDetailsFromServer(const std::vector<int>& ids) {
    fetchPlayersDetailsFromServer(ids, nullptr);
}

void Player::fetchPlayersDetailsFromServer(const std::vector<int>& ids,
                                           const std::function<void(WebResponse*)>& failed) {
    // The merge runs first, so on an error reply the placeholder records already exist when failed
    // is called. It may be called with a null response.
    requestPlayersDetails(ids, [failed](WebResponse* response) {
        updatePlayers(response);
        if (failed && (!response || !response->getError().empty()))
            failed(response);
    });
}

void Player::requestPlayersDetails(const std::vector<int>& ids, const std::function<void(WebResponse*)>& callback) {
    Json::Value params(Json::objectValue);
    // Starts as null and becomes an array at the first append. Ids of -1 are skipped: {5, -1, 7}
    // sends ["5", "7"], and a list without usable ids leaves the member null.
    params["ids"] = Json::Value();
    for (int id : ids)
        if (id != -1)
            params["ids"].append(std::to_string(id));
    ServerRequest::requestServer(PLAYER_DETAILS_PATH, params, ServerRequest::Method::GET, callback);
}

void Player::fetchPlayersDetailsFromServer(const std::map<int, int>& slots) {
    std::vector<int> ids;
    for (const auto& [slot, id] : slots) ids.push_back(id);
    fetchPlayersDetailsFromServer(ids);
}

void Player::onUpdateCompleted(WebResponse* response) {
    // Null for a missing response, an error, a reply that is not JSON or one without data; the
    // record then keeps its figures.
    const Json::Value* reply = response && response->getError().empty() && response->getType() == WebResponseType::JSON
                                   ? static_cast<const Json::Value*>(response->getData())
                                   : nullptr;
    if (reply && reply->isObject()) {
        const Json::Value& r = *reply;
        setWins(intOf(r["w"]));
        setLosses(intOf(r["l"]));
        forfeits_ = intOf(r["f"]);
        totalMoves_ = intOf(r["mv"]);
        ballsPotted_ = intOf(r["b"]);
        totalPoints_ = intOf(r["p"]);
        // Without a top division the old topPosition_ stays in place, so it has meaning only while
        // topDivisionId_ is not NO_DIVISION.
        if (r["td"].isNull()) {
            topDivisionId_ = NO_DIVISION;
        } else {
            topDivisionId_ = intOf(r["td"]);
            topPosition_ = intOf(r["tp"]);
        }
        setXpQuietly(intOf(r["xp"]));
        // Unlike the counters, which fall to 0 when missing, the avatar is kept if the reply
        // leaves it out.
        if (!r["a"].isNull())
            setAvatarIdQuietly(intOf(r["a"]));
    }
    // Listeners are told after a failure too.
    NotificationQueue::pushEvent(HAS_UPDATED, nullptr, false);
}

void Player::loadPlayers(const std::vector<int>& ids) {
    if (ids.empty())
        return;
    std::string list;
    // Ids 3 and 8 become "3, 8". An empty list has returned above, since IN () would not be a
    // usable condition.
    for (int id : ids) list += (list.empty() ? "" : ", ") + std::to_string(id);
    // The column order is fixed by the indexes 0 to 5 read below; a new column belongs at the end,
    // together with a higher size check.
    std::unique_ptr<DbResult> rows = Database::getInstance()->query(
        "SELECT id, name, facebook_id, avatar_id, division_id, last_update FROM player WHERE id IN (" + list + ");",
        true);
    if (!rows)
        return;
    for (const DbRow& row : *rows) {
        if (row.size() < 6)
            continue;
        const int id = Database::toInt(row, 0);
        // A record, once made, stands for its user for the whole process.
        if (BasicPlayer::getPlayer(id))
            continue;
        Player* player = create(id, Database::toString(row, 1), Database::toString(row, 2), Database::toInt(row, 3),
                                Database::toInt(row, 4));
        player->setLastUpdate(Database::toInt(row, 5));
        addPlayer(player);
    }
}

// The row holds identity, avatar, division and time of last update. Experience and match
// statistics are not part of it, so they are not restored by loadPlayers.
std::string Player::getSaveQuery() const {
    Json::Value row(Json::objectValue);
    row["id"] = getServerId();
    row["name"] = getName();
    row["facebook_id"] = getFacebookId();
    row["avatar_id"] = getAvatarId();
    row["division_id"] = divisionId_;
    row["last_update"] = getLastUpdate();
    return Database::getInsertQuery(PLAYER_TABLE, row, true);
}

// Does nothing for an unchanged record. In the background the changed mark is cleared once the
// statement is queued; in the foreground only after the query has returned without throwing.
void Player::save(bool inBackground) {
    if (!isChanged())
        return;
    const std::string statement = getSaveQuery();
    if (inBackground) {
        Database::getInstance()->backgroundQuery(statement, false, "");
        clearChanged();
        return;
    }
    std::string failure;
    for (int attempt = 0; attempt < SAVE_ATTEMPTS; ++attempt) {
        try {
            Database::getInstance()->query(statement, false);
            clearChanged();
            return;
        } catch (const std::string& error) {
            // Only errors thrown as std::string are retried; any other exception leaves save at
            // once. The last message is kept for the log.
            failure = error;
        }
    }
    // Still marked changed, so the next save writes the row.
    engine::log("Player %d not saved after %d attempts: %s", getServerId(), SAVE_ATTEMPTS, failure.c_str());
}

int Player::getDefaultCueId() {
    return getConfigInt(DEFAULT_CUE_ID_KEY, 1);
}

// The setting is stored locally in either case; send decides whether the server is told as well.
void Player::setDefaultCueId(int id, bool send) {
    setConfigInt(DEFAULT_CUE_ID_KEY, id, true);
    if (send)
        ProfileChoice::sendEquippedCue(id);
}

// Each value is used once: a queue of 0.9 and 1.1 gives 0.9, then 1.1, then 1.0 on every further
// call.
float Player::nextRandValue() {
    std::lock_guard<std::mutex> lock(randMutex);
    if (randValues.empty())
        return NO_RAND_VALUE;
    const float value = randValues.front();
    randValues.pop_front();
    return value;
}

size_t Player::getRandValueCount() {
    std::lock_guard<std::mutex> lock(randMutex);
    return randValues.size();
}

bool Player::isQueuedForLiveMatch() {
    std::lock_guard<std::mutex> lock(flagsMutex);
    return queuedForLiveMatch;
}

void Player::setIsQueuedForLiveMatch(bool queued) {
    std::lock_guard<std::mutex> lock(flagsMutex);
    queuedForLiveMatch = queued;
}

int Player::getUnplayedFriendCount() {
    std::lock_guard<std::mutex> lock(flagsMutex);
    return unplayedFriendCount;
}

void Player::setUnplayedFriendCount(int count) {
    std::lock_guard<std::mutex> lock(flagsMutex);
    unplayedFriendCount = count;
}

void Player::resetForTests() {
    BasicPlayer::resetForTests();
    resetBalancesForTests();
    {
        std::lock_guard<std::mutex> lock(randMutex);
        randValues.clear();
    }
    std::lock_guard<std::mutex> lock(flagsMutex);
    queuedForLiveMatch = false;
    unplayedFriendCount = 0;
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &Player::resetForTests);
}  // namespace

}  // namespace pool
