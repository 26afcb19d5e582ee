#pragma once

#include <json/value.h>

#include <functional>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

// One prize a ticket mini game offers: its id, its reward type (0 credits, the values by credit
// type; 1 boosts, by boost type; 3 tickets, the second value is the count; anything else
// nothing) and its values.
struct MiniGameConfig {
    int id = 0;
    int rewardType = 0;
    std::vector<int> values;
};

// The model base of the two ticket mini games (the skill shot, game type 0, and the prize wheel,
// game type 1): fetches the game's configuration, books the player's ticket counts from it,
// keeps the prizes the server offers, the outcome of the last play and the time to the next free
// ticket. The newest game object is the current one. The server decides every prize. GUI thread.
class MiniGame : public engine::Ref {
  public:
    static constexpr const char* CONFIG_PATH = "mini_game_config";
    static constexpr const char* TYPE = "type";
    static constexpr const char* MINI_GAME_CONFIG = "c";
    static constexpr const char* ID = "id";
    static constexpr const char* REWARD_TYPE = "r";
    static constexpr const char* REWARD_VALUE = "v";
    static constexpr const char* TICKETS = "t";
    static constexpr const char* REBOUND_TICKET_TYPE = "rft";
    static constexpr const char* WHEEL_TICKET_TYPE = "wft";
    static constexpr const char* REBOUND_MATCH_ID = "id";
    static constexpr const char* MINI_GAME_BALLS = "bp";
    static constexpr const char* RESULT = "r";
    static constexpr const char* REMAINING_TIME = "t";
    // The balances the server holds after a play: credits, boosts and tickets by game.
    static constexpr const char* CREDITS = "cr";
    static constexpr const char* BOOSTS = "bt";
    static constexpr const char* PLAY_TICKETS = "tk";
    static constexpr const char* HAS_UPDATED_RESULT = "mini_game_result";
    // Day number (seconds since the epoch / 86400) of the last mini-game configuration request.
    static constexpr const char* LAST_ENTER_MINI_GAME_TIME = "last-enter-minigame-time";
    // The ticket states of "rft" and "wft": a free ticket; no ticket at all (anything else:
    // bought tickets only).
    static constexpr int FREE_TICKET = 0;
    static constexpr int NO_TICKET = 2;

    using Callback = std::function<void(WebResponse* response)>;

    ~MiniGame() override;

    // The newest game object; null before the first (or once it is gone).
    static MiniGame* getCurrentMiniGame();

    int getGameType() const { return gameType_; }
    int getResultId() const { return resultId_; }
    void setResultId(int id) { resultId_ = id; }
    int getRemainingTime() const { return remainingTime_; }
    std::vector<MiniGameConfig> getConfigs() const { return configs_; }
    // The first prize of that id, null when none has it.
    const MiniGameConfig* getConfig(int id) const;

    // Asks the server for the game's configuration; the callback gets the answer once it has
    // been handled, also a failed one.
    void updateConfiguration(const Callback& callback);
    // Books the ticket counts of a successful answer; never calls the callback (the games do).
    virtual void handleConfigServerResponse(WebResponse* response, const Callback& callback);

    // Sets the player's tickets from the list under the key and both free-ticket flags from
    // "rft" and "wft", where the reply holds them; true when it held tickets.
    static bool bookTickets(const Json::Value& reply, const char* key);
    // The balances a play's successful answer holds ("cr", "bt"): the server paid the prize.
    static void bookBalances(const Json::Value& reply);
    // The answer's JSON object (a refusal's too), or null when it holds none.
    static const Json::Value* replyOf(WebResponse* response);

  protected:
    explicit MiniGame(int gameType);

    // Appends the prizes of the answer's "c".
    void readConfigs(const Json::Value& reply);
    void setRemainingTime(int seconds) { remainingTime_ = seconds; }

  private:
    std::vector<MiniGameConfig> configs_;
    int gameType_;
    int remainingTime_ = 0;
    int resultId_ = 0;
};

}  // namespace pool
