// The signed-in user's process-wide values of Player: balances, mini-game tickets, guideline
// boost stocks, and the level arithmetic of the experience table with the level-up detection.
#include <atomic>
#include <thread>

#include "core/ConfigStore.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "physics/Levels.h"

namespace pool {

namespace {

// Dividing by this and multiplying back rounds a level down to the start of its group: levels 1 to
// 4 give 0, 5 to 9 give 5, and 100 gives 100.
constexpr int LEVELS_PER_GROUP = 5;
const char* const LEVEL_ICON_PREFIX = "cmp_level_icon_";
constexpr int UNSET_VIEWED_XP = 1;

// The thread that loads the library runs its main loop: static initialisation happens there,
// before any worker exists.
const std::thread::id guiThread = std::this_thread::get_id();

// Balances are written by the list merge's worker while the GUI thread reads them.
std::array<std::atomic<int32_t>, Player::CREDIT_TYPES> credits{};
std::array<std::atomic<int>, Player::MINI_GAME_TYPES> tickets{};
std::array<std::atomic<bool>, Player::MINI_GAME_TYPES> freeTickets{};
// Kept apart from freeTickets: neither setter updates the other, so a caller that changes both has
// to set both.
std::atomic<bool> anyFreeTickets{false};

// Indexed by BoostType, so the order must follow the enum. The texts are the keys of stored
// settings: a renamed key would read as an empty stock.
const char* const BOOST_KEYS[Player::BOOST_TYPES] = {"boost-extended-name", "boost-two-ball-name",
                                                      "boost-rebound-name"};
const char* const PRACTICE_BOOST_KEYS[Player::BOOST_TYPES] = {"practice-extended-boost", "practice-two-ball-boost",
                                                               "practice-rebound-boost"};

// Turns an enum value into an array index, or -1 when it lies outside the array. Callers cast
// plain integers to these enums, so an out-of-range value is possible: a BoostType of 3 with a
// count of 3 gives -1.
template <class Enum>
int indexIn(Enum type, int count) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < count ? index : -1;
}

// Call it after the balance is stored: on the GUI thread the listeners run at once and would
// otherwise read the old amount.
void announceCredits() {
    // Listeners (the credits panel) draw: they must run on the GUI thread.
    NotificationQueue::pushEvent(Player::CREDITS_UPDATED, nullptr, std::this_thread::get_id() == guiThread);
}

// Stores a balance; true when it changed.
bool storeCredits(int index, int32_t amount) {
    // exchange stores the amount and returns the one it replaced in a single atomic step, so
    // concurrent writers each compare with the value they really replaced. Storing 500 over 500
    // returns false.
    return credits[static_cast<size_t>(index)].exchange(amount) != amount;
}

// The sum of the first n widths of the experience table.
int xpBefore(int level) {
    return Levels::xpOf(level);
}

// Entry i holds the reward of level i + 1, so the reward for reaching level 5 is at index 4.
std::array<int, Player::LAST_LEVEL + 1> levelUpRewards() {
    std::array<int, Player::LAST_LEVEL + 1> rewards{};
    for (int i = 0; i <= Player::LAST_LEVEL; ++i) rewards[static_cast<size_t>(i)] = Levels::rewardFor(i + 1);
    return rewards;
}

// The server's error code of a refused reply: its "error" member, a code or a list of codes.
bool carriesErrorCode(WebResponse* response, long code) {
    // The code may be the response's status itself; only otherwise is the body searched.
    if (response->getStatusCode() == code)
        return true;
    // The data is cast to a JSON value below, which is valid only for a response of the JSON type.
    if (response->getType() != WebResponseType::JSON || !response->getData())
        return false;
    const Json::Value& reply = *static_cast<const Json::Value*>(response->getData());
    if (!reply.isObject())
        return false;
    const Json::Value& error = reply[ServerRequest::ERROR];
    // Accepts the code as a number or as its decimal text, 33003 as well as "33003". A missing
    // member reads as null and matches neither.
    auto isCode = [code](const Json::Value& value) {
        return (value.isIntegral() && value.asLargestInt() == code) ||
               (value.isString() && value.asString() == std::to_string(code));
    };
    if (error.isArray()) {
        for (const Json::Value& entry : error)
            if (isCode(entry))
                return true;
        return false;
    }
    return isCode(error);
}

}  // namespace

const std::array<int, Player::LAST_LEVEL - 1> Player::XP_ARRAY = Levels::XP_WIDTHS;

const std::array<int, Player::LAST_LEVEL + 1> Player::LEVEL_UP_REWARDS_ARRAY = levelUpRewards();

// --- levels ---

int Player::getLevelFromXp(int xp) {
    return Levels::levelOf(xp);
}

int Player::getCurrentXpLevelFromXp(int xp) {
    // Takes away the xp at which the level begins, so a total that has just reached a level gives
    // 0.
    return xp - xpBefore(getLevelFromXp(xp));
}

int Player::getXpRequiredToLevelUpFromXp(int xp) {
    const int level = getLevelFromXp(xp);
    // XP_ARRAY has 99 entries for 100 levels. Level 1 reads entry 0 and level 99 reads entry 98;
    // level 100 reads entry 98 again, because entry 99 would be past the end.
    return XP_ARRAY[static_cast<size_t>(level < LAST_LEVEL ? level - 1 : LAST_LEVEL - 2)];
}

std::string Player::getLevelName(int level) {
    // Level 37 gives 37 / 5 * 5 = 35 and so the text "level_name_35".
    return Localiser::getText(LEVEL_NAME_PREFIX + std::to_string(level / LEVELS_PER_GROUP * LEVELS_PER_GROUP));
}

std::string Player::getLevelIconName(int level) {
    return LEVEL_ICON_PREFIX + std::to_string(level / LEVELS_PER_GROUP * LEVELS_PER_GROUP);
}

int Player::getViewedXp() {
    return getConfigInt(VIEWED_XP_KEY, UNSET_VIEWED_XP);
}

// The local setting is written first and does not depend on the request. The request body is an
// empty object: the total itself is not in it.
void Player::setViewedXp(int xp, bool send) {
    setConfigInt(VIEWED_XP_KEY, xp, true);
    if (send)
        // The answer is not examined: the setting stays as stored.
        ServerRequest::requestServer(VIEWED_XP_PATH, Json::Value(Json::objectValue), ServerRequest::Method::PUT,
                                     nullptr);
}

// Compares levels, not xp, so xp gained inside a level does not count. It stays true until a
// viewed total of the current level is stored.
bool Player::hasLevelledUp() {
    return getLevelFromXp(getViewedXp()) < getCurrentPlayer()->getLevel();
}

int Player::getLevelUpReward() {
    const int viewed = getLevelFromXp(getViewedXp());
    const int level = getCurrentPlayer()->getLevel();
    int reward = 0;
    // Index i is the reward for reaching level i + 1. From viewed level 3 to level 6 the loop adds
    // entries 3, 4 and 5, the rewards of levels 4, 5 and 6; equal levels add nothing.
    for (int i = viewed; i < level; ++i) reward += LEVEL_UP_REWARDS_ARRAY[static_cast<size_t>(i)];
    return reward;
}

bool Player::hasUnlockedLeague() {
    // Only crossing the threshold counts: from viewed level 3 to level 7 is true, from 5 to 7 is
    // false.
    return getLevelFromXp(getViewedXp()) < LEAGUE_LEVEL && getCurrentPlayer()->getLevel() >= LEAGUE_LEVEL;
}

// --- balances ---

int32_t Player::getCredits(CreditType type) {
    const int index = indexIn(type, CREDIT_TYPES);
    return index < 0 ? 0 : credits[static_cast<size_t>(index)].load();
}

// The amount is the new balance, not a difference to add.
void Player::setCredits(int32_t amount, CreditType type) {
    const int index = indexIn(type, CREDIT_TYPES);
    // A balance is never below zero, whatever a caller adds or takes.
    if (index < 0 || amount < 0)
        return;
    if (storeCredits(index, amount))
        announceCredits();
}

// The position in the list is the CreditType: [120, 4, 7] means 120 coins, 4 friend coins and 7
// gems. A shorter list leaves the later balances alone, and entries past the third are ignored.
void Player::updateCredits(const Json::Value& reply) {
    if (!reply.isObject() || !reply[CREDITS].isArray())
        return;
    const Json::Value& list = reply[CREDITS];
    for (Json::ArrayIndex i = 0; i < list.size() && i < static_cast<Json::ArrayIndex>(CREDIT_TYPES); ++i) {
        const Json::Value& amount = list[i];
        // A skipped entry still uses up its index, so the entries after it keep their own balance.
        if (!amount.isInt() || amount.asInt() < 0)
            continue;
        if (storeCredits(static_cast<int>(i), amount.asInt()))
            announceCredits();
    }
}

// A balance equal to the cost is enough. A cost at index 3 or above is compared with 0, since
// getCredits has no such balance: {0, 0, 0, 5} is refused. The balances are read one by one, not
// as one snapshot.
bool Player::hasEnoughCredits(const std::vector<int>& cost) {
    for (size_t i = 0; i < cost.size(); ++i)
        if (getCredits(static_cast<CreditType>(i)) < cost[i])
            return false;
    return true;
}

void Player::resetPlayer() {
    for (int i = 0; i < CREDIT_TYPES; ++i)
        if (storeCredits(i, 0))
            announceCredits();
    // Works on whoever is the current player at this moment, so the reset belongs before the user
    // changes.
    Player* player = getCurrentPlayer();
    player->setAvatarId(0);
    player->save(true);
    setConfigInt(VIEWED_XP_KEY, 0, true);
}

// --- tickets ---

int Player::getTickets(MiniGameType type) {
    const int index = indexIn(type, MINI_GAME_TYPES);
    return index < 0 ? 0 : tickets[static_cast<size_t>(index)].load();
}

// Unlike setCredits, this raises no event and does not check the amount.
void Player::setTickets(int amount, MiniGameType type) {
    const int index = indexIn(type, MINI_GAME_TYPES);
    if (index >= 0)
        tickets[static_cast<size_t>(index)] = amount;
}

bool Player::hasFreeTickets(MiniGameType type) {
    const int index = indexIn(type, MINI_GAME_TYPES);
    // The index test must come first: it keeps -1 from reaching the array.
    return index >= 0 && freeTickets[static_cast<size_t>(index)].load();
}

void Player::setHasFreeTickets(MiniGameType type, bool free) {
    const int index = indexIn(type, MINI_GAME_TYPES);
    if (index >= 0)
        freeTickets[static_cast<size_t>(index)] = free;
}

bool Player::hasFreeTickets() {
    return anyFreeTickets.load();
}

void Player::setHasFreeTickets(bool free) {
    anyFreeTickets = free;
}

// --- boosts ---

int Player::getBoosts(BoostType type, bool practice) {
    const int index = indexIn(type, BOOST_TYPES);
    if (index < 0)
        return 0;
    return getConfigInt(practice ? PRACTICE_BOOST_KEYS[index] : BOOST_KEYS[index], 0);
}

void Player::setBoosts(int amount, BoostType type, bool practice) {
    const int index = indexIn(type, BOOST_TYPES);
    if (index >= 0)
        setConfigInt(practice ? PRACTICE_BOOST_KEYS[index] : BOOST_KEYS[index], amount, true);
}

// The position in the list is the BoostType: [2, 0, 5] sets 2 extended, 0 two-ball and 5 rebound.
// The loop needs no upper bound because setBoosts ignores an index outside the three. An entry
// that is not an integer leaves its stock as it was.
void Player::updateBoosts(const Json::Value& reply) {
    if (!reply.isObject() || !reply[BOOSTS].isArray())
        return;
    const Json::Value& list = reply[BOOSTS];
    for (Json::ArrayIndex i = 0; i < list.size(); ++i)
        if (list[i].isInt())
            setBoosts(list[i].asInt(), static_cast<BoostType>(i), false);
}

// Does not lower the local stock itself. The failure path adds one back, so the stock has to be
// lowered by the caller.
void Player::updateBoostsFromServer(int boost) {
    const int matchId = MatchController::getInstance()->getCurrentMatchId();
    Json::Value params(Json::objectValue);
    params[MATCH_ID] = matchId;
    params[BOOST] = boost;
    ServerRequest::requestServer(USE_BOOST_PATH, params, ServerRequest::Method::POST,
                                 [matchId, boost](WebResponse* response) {
                                     handleUpdateBoostsResponse(response, matchId, boost);
                                 });
}

void Player::handleUpdateBoostsResponse(WebResponse* response, int matchId, int boost) {
    // Without an error the use stands, and there is nothing to undo.
    if (!response || response->getError().empty())
        return;
    // The server's counts replace the local ones here, so no refund follows: adding one would show
    // a boost that the server says is not there.
    if (carriesErrorCode(response, NO_BOOST_LEFT)) {
        if (response->getType() == WebResponseType::JSON && response->getData())
            updateBoosts(*static_cast<const Json::Value*>(response->getData()));
        return;
    }
    // The refund goes to the boost and the match of the request: another match may be current
    // by the time the answer comes.
    const auto type = static_cast<BoostType>(boost);
    setBoosts(getBoosts(type, false) + 1, type, false);
    // The match may no longer be known when the answer comes; the refund above holds all the same.
    if (Match* match = MatchController::getInstance()->getMatch(matchId))
        match->setGuidelineType(Match::STANDARD_GUIDELINE);
}

// Writes the values directly, so no CREDITS_UPDATED is raised. Boost stocks and the viewed xp are
// settings and are not reset here.
void Player::resetBalancesForTests() {
    for (auto& balance : credits) balance = 0;
    for (auto& count : tickets) count = 0;
    for (auto& flag : freeTickets) flag = false;
    anyFreeTickets = false;
}

}  // namespace pool
