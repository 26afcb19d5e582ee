/*
 * Requests a ticket game's configuration and copies what the answers hold into the Player's static
 * balances and the game's own prize list. updateConfiguration sends the request and passes the
 * answer to the virtual handler, so a derived game can do more with it; the handler here books
 * ticket counts and leaves the callback and the prizes alone. The static helpers work on any reply
 * and touch only the balances it actually carries.
 */
#include "model/MiniGame.h"

#include "core/ConfigStore.h"
#include "model/MatchJson.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"

namespace pool {

namespace {

// Integer division makes the day change at midnight UTC: 172799 seconds give day 1, 172800 give
// day 2.
constexpr long SECONDS_PER_DAY = 86400;
// Not an owning reference: the constructor sets it and the destructor clears it, so it must not be
// kept beyond the game's life.
MiniGame* currentMiniGame = nullptr;

}  // namespace

MiniGame::MiniGame(int gameType) : gameType_(gameType) {
    currentMiniGame = this;
}

MiniGame::~MiniGame() {
    // The controllers keep their game until the next; a game gone is no longer current.
    if (currentMiniGame == this)
        currentMiniGame = nullptr;
}

MiniGame* MiniGame::getCurrentMiniGame() {
    return currentMiniGame;
}

// The pointer leads into configs_, so a later readConfigs, which may move the vector's storage,
// can invalidate it.
const MiniGameConfig* MiniGame::getConfig(int id) const {
    for (const MiniGameConfig& config : configs_)
        if (config.id == id)
            return &config;
    return nullptr;
}

void MiniGame::updateConfiguration(const Callback& callback) {
    // The day of the UTC clock: the main menu's badge compares it with today.
    const long day = static_cast<long>(getWallClock().tv_sec) / SECONDS_PER_DAY;
    // Stored before the request goes out, so the day counts as entered even when the answer fails.
    setConfigInt(LAST_ENTER_MINI_GAME_TIME, static_cast<int>(day), true);
    Json::Value params(Json::objectValue);
    params[TYPE] = gameType_;
    // The answer may come after the controller moved on to a new game: this one lives till then.
    engine::RefPtr<MiniGame> self(this);
    ServerRequest::requestServer(CONFIG_PATH, params, ServerRequest::Method::GET,
                                 [self, callback](WebResponse* response) {
                                     self->handleConfigServerResponse(response, callback);
                                 });
}

// A failed answer or one without a JSON object leaves the ticket counts as they were.
void MiniGame::handleConfigServerResponse(WebResponse* response, const Callback&) {
    if (!response || !response->getError().empty())
        return;
    if (const Json::Value* reply = replyOf(response)) {
        const Json::Value& tickets = (*reply)[TICKETS];
        if (tickets.isArray())
            for (Json::ArrayIndex i = 0; i < tickets.size() && i < Player::MINI_GAME_TYPES; ++i)
                if (tickets[i].isIntegral())
                    Player::setTickets(tickets[i].asInt(), static_cast<MiniGameType>(i));
    }
}

// A list of [3, null] sets game type 0 to 3, leaves type 1 alone and returns true. The free-ticket
// flags don't affect the result: a reply with only "rft" returns false though its flag is set.
bool MiniGame::bookTickets(const Json::Value& reply, const char* key) {
    const Json::Value& tickets = reply[key];
    bool booked = false;
    if (tickets.isArray())
        for (Json::ArrayIndex i = 0; i < tickets.size() && i < Player::MINI_GAME_TYPES; ++i)
            if (tickets[i].isIntegral()) {
                Player::setTickets(tickets[i].asInt(), static_cast<MiniGameType>(i));
                booked = true;
            }
    // The order must follow the game types, because the index is cast to MiniGameType below.
    const char* states[Player::MINI_GAME_TYPES] = {REBOUND_TICKET_TYPE, WHEEL_TICKET_TYPE};
    for (int i = 0; i < Player::MINI_GAME_TYPES; ++i)
        if (reply[states[i]].isIntegral())
            Player::setHasFreeTickets(static_cast<MiniGameType>(i), reply[states[i]].asInt() == FREE_TICKET);
    return booked;
}

void MiniGame::bookBalances(const Json::Value& reply) {
    if (reply[CREDITS].isArray())
        Player::updateCredits(reply);
    if (reply[BOOSTS].isArray())
        Player::updateBoosts(reply);
}

// The response still owns the returned object, so use it only while the response lives. The error
// isn't looked at here; callers that need a success must check it.
const Json::Value* MiniGame::replyOf(WebResponse* response) {
    if (!response || response->getType() != WebResponseType::JSON || !response->getData())
        return nullptr;
    const auto* reply = static_cast<const Json::Value*>(response->getData());
    return reply->isObject() ? reply : nullptr;
}

void MiniGame::readConfigs(const Json::Value& reply) {
    const Json::Value& list = reply[MINI_GAME_CONFIG];
    if (!list.isArray())
        return;
    for (const Json::Value& entry : list) {
        if (!entry.isObject())
            continue;
        MiniGameConfig config;
        config.id = json::intOf(entry, ID, 0);
        // A missing type becomes -1 because 0 would mean credits.
        config.rewardType = json::intOf(entry, REWARD_TYPE, -1);
        // Zeros are kept since a value's position carries meaning: [0, 50] must not shrink to
        // [50].
        config.values = json::intsOf(entry[REWARD_VALUE], true);
        // Entries are added to those already held, and getConfig returns the earliest with a given
        // id.
        configs_.push_back(config);
    }
}

}  // namespace pool
