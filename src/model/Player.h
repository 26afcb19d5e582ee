#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/BasicPlayer.h"

namespace pool {

// Index of a balance (and of a cost).
enum class CreditType : int {
    COINS = 0,
    FRIEND_COINS = 1,
    GEMS = 2,
};

// Index of a guideline boost stock; also the guideline type a boost gives a match.
enum class BoostType : int {
    EXTENDED = 0,
    TWO_BALL = 1,
    REBOUND = 2,
};

// Index of a mini game's tickets and free play.
enum class MiniGameType : int {
    REBOUND_SHOT = 0,
    WHEEL = 1,
};

// The player record the game creates (see BasicPlayer): league division and statistics, the
// merge of the server's player lists and statistics, the local table "player", levels of
// experience, and the signed-in user's process-wide values (balances, equipped cue, the
// server's random values, queue flags). GUI thread; the list merge also on the match-list
// merge's worker, under the match controller's model lock.
class Player : public BasicPlayer {
  public:
    // Reply key of a list of players.
    static constexpr const char* PLAYERS = "u";
    // Queued custom event, without data, after player data changed.
    static constexpr const char* HAS_UPDATED = "has_updated_player";
    // Dispatched at once, without data, whenever a balance changes.
    static constexpr const char* CREDITS_UPDATED = "credits_updated";
    static constexpr const char* PLAYER_DETAILS_PATH = "player_details";
    static constexpr const char* USERS_PATH = "users";
    static constexpr const char* DEFAULT_CUE_ID_KEY = "default_cue_id";
    static constexpr const char* VIEWED_XP_KEY = "viewed_xp";
    static constexpr const char* PLAYER_TABLE = "player";
    // The name of an opponent whose details could not be fetched.
    static constexpr const char* PLACEHOLDER_NAME = "Opponent";
    // Attempts of a synchronous save while the database fails.
    static constexpr int SAVE_ATTEMPTS = 10;
    static constexpr int NO_DIVISION = -1;
    static constexpr int CREDIT_TYPES = 3;
    static constexpr int MINI_GAME_TYPES = 2;
    static constexpr int BOOST_TYPES = 3;
    static constexpr int LAST_LEVEL = 100;
    // The level at which the leagues open.
    static constexpr int LEAGUE_LEVEL = 5;
    // Entry k: the experience that takes level k + 1 to level k + 2.
    static const std::array<int, LAST_LEVEL - 1> XP_ARRAY;
    // Entry m - 1: the reward for reaching level m.
    static const std::array<int, LAST_LEVEL + 1> LEVEL_UP_REWARDS_ARRAY;
    // Reply members: the balances and the boost stocks.
    static constexpr const char* CREDITS = "cr";
    static constexpr const char* BOOSTS = "bt";
    static constexpr const char* USE_BOOST_PATH = "use_boost";
    static constexpr const char* VIEWED_XP_PATH = "viewed_xp";
    static constexpr const char* MATCH_ID = "match_id";
    static constexpr const char* BOOST = "boost";
    // The server's answer to a boost use when the stock is empty; its reply holds the real counts.
    static constexpr long NO_BOOST_LEFT = 33003;
    static constexpr const char* LEVEL_NAME_PREFIX = "level_name_";

    // With one reference, which the caller holds.
    static Player* create(int serverId, const std::string& name, const std::string& facebookId = "",
                          int avatarId = 0, int divisionId = 1);

    static void addPlayer(Player* player) { BasicPlayer::addPlayer(player); }
    // The registry's record; when there is none and the main database is open, the table's row
    // becomes one. Null when there is still none.
    static Player* getPlayer(int id);
    // Never null: the signed-in user's record, from the registry, the table, or made empty.
    static Player* getCurrentPlayer();
    // Every record of the registry, in ascending id order.
    static std::vector<Player*> getPlayers();

    int getCompletedMatches() const override;
    // Wins x 100 / completed matches, 0 without any.
    int getWinRate() const;
    // Balls potted x 100 / moves, 0 without any.
    int getAccuracy() const;
    int getForfeits() const { return forfeits_; }
    int getTotalMoves() const { return totalMoves_; }
    int getBallsPotted() const { return ballsPotted_; }
    int getTopDivisionId() const { return topDivisionId_; }
    int getTopPosition() const { return topPosition_; }
    int getTotalPoints() const { return totalPoints_; }
    int getDivisionId() const { return divisionId_; }

    // Merges a reply that carries a list of players ("u"): new records, changed names, avatars,
    // social ids, divisions and xp, the equipped cue, the viewed xp and the random values; the
    // changed rows are written (as one background batch, or at once), then HAS_UPDATED is
    // queued. A reply without "u" changes nothing. Any thread (see the class comment).
    static void updatePlayers(const Json::Value& reply, bool inBackground);
    // A details answer: merged in the background; after a failure every match opponent without
    // a record gets a placeholder one.
    static void updatePlayers(WebResponse* response);
    // GET "player_details" of the ids (-1 skipped); the answer goes to updatePlayers.
    static void fetchPlayersDetailsFromServer(int id);
    static void fetchPlayersDetailsFromServer(const std::vector<int>& ids);
    // The same request with the answer handed to the callback instead (which merges it itself).
    static void requestPlayersDetails(const std::vector<int>& ids, const std::function<void(WebResponse*)>& callback);
    // The map's values in key order (tournament slots).
    static void fetchPlayersDetailsFromServer(const std::map<int, int>& slots);
    // The same, telling `failed` of an answer that failed (HAS_UPDATED follows only a success).
    static void fetchPlayersDetailsFromServer(const std::vector<int>& ids,
                                              const std::function<void(WebResponse*)>& failed);
    void onUpdateCompleted(WebResponse* response) override;

    // Makes records of the table's rows of the ids (an empty list does nothing).
    static void loadPlayers(const std::vector<int>& ids);
    // The statement that writes the record's row.
    std::string getSaveQuery() const;
    // Writes the row when changed: queued in the background, or at once with up to
    // SAVE_ATTEMPTS attempts; a row that could not be written stays changed for the next save.
    void save(bool inBackground) override;

    // The equipped cue (setting "default_cue_id", 1 when unset); with send, told to the server.
    static int getDefaultCueId();
    static void setDefaultCueId(int id, bool send);
    // The next of the server's random values; 1.0 (which grants no reward) when none is left.
    static float nextRandValue();
    static size_t getRandValueCount();

    static bool isQueued() { return BasicPlayer::isQueued(); }
    static void setIsQueued(bool queued) { BasicPlayer::setIsQueued(queued); }
    static bool isQueuedForLiveMatch();
    static void setIsQueuedForLiveMatch(bool queued);
    static int getUnplayedFriendCount();
    static void setUnplayedFriendCount(int count);

    // Level 1 up to xp 24, then one level per width of XP_ARRAY, up to LAST_LEVEL.
    static int getLevelFromXp(int xp);
    // The xp gained inside the level of a total.
    static int getCurrentXpLevelFromXp(int xp);
    // The width of the level of a total; the last level keeps the width of the one before, so
    // that an xp bar never divides by 0.
    static int getXpRequiredToLevelUpFromXp(int xp);
    // The localised name of the level's group of five ("level_name_0", "_5" ... "_100").
    static std::string getLevelName(int level);
    std::string getLevelName() const { return getLevelName(getLevel()); }
    // The sprite frame of the level's icon: one icon per five levels.
    static std::string getLevelIconName(int level);
    std::string getLevelIconName() const { return getLevelIconName(getLevel()); }

    // The xp total last shown to the user (1 when unset). With send, told to the server too.
    static int getViewedXp();
    static void setViewedXp(int xp, bool send);
    // Whether the current player's level is above the level of the viewed xp; the rewards of the
    // levels in between; whether the leagues opened in between.
    static bool hasLevelledUp();
    static int getLevelUpReward();
    static bool hasUnlockedLeague();

    // The balance of the type; 0 for a type that has none. Any thread.
    static int32_t getCredits(CreditType type);
    // Stores a changed balance and raises CREDITS_UPDATED (dispatched at once on the GUI thread,
    // queued from any other); an equal amount, a type that has no balance or an amount below 0
    // changes nothing.
    static void setCredits(int32_t amount, CreditType type);
    // The reply's "cr" list, one balance per index, each change raising CREDITS_UPDATED once.
    // Entries that are not integers of 0 or more are passed over. Any thread (the list merge
    // calls it on its worker).
    static void updateCredits(const Json::Value& reply);
    // True when no balance is below the cost at its index (an empty cost is affordable).
    static bool hasEnoughCredits(const std::vector<int>& cost);
    // Sign-out: balances to 0, the current player's avatar to 0, the viewed xp to 0.
    static void resetPlayer();

    // Mini-game tickets and free plays; a type outside the two has none.
    static int getTickets(MiniGameType type);
    static void setTickets(int amount, MiniGameType type);
    static bool hasFreeTickets(MiniGameType type);
    static void setHasFreeTickets(MiniGameType type, bool free);
    // The match list's flag that some mini game has a free play. Any thread.
    static bool hasFreeTickets();
    static void setHasFreeTickets(bool free);

    // Guideline boost stocks (settings), normal or practice; a type outside the three has none.
    static int getBoosts(BoostType type, bool practice);
    static void setBoosts(int amount, BoostType type, bool practice);
    // The reply's "bt" list becomes the normal stocks.
    static void updateBoosts(const Json::Value& reply);
    // Tells the server that the boost is used in the match controller's current match. The match
    // and the boost are remembered with the request: a refusal gives that boost back and clears
    // that match's boost, whichever match is current by then.
    void updateBoostsFromServer(int boost);
    static void handleUpdateBoostsResponse(WebResponse* response, int matchId, int boost);

    // Also zeroes the balances and the process-wide values.
    static void resetForTests();

  protected:
    int _getLevelFromXp(int xp) const override { return getLevelFromXp(xp); }
    int _getCurrentXpLevelFromXp(int xp) const override { return getCurrentXpLevelFromXp(xp); }
    int _getXpRequiredToLevelUpFromXp(int xp) const override { return getXpRequiredToLevelUpFromXp(xp); }

  private:
    Player(int serverId, std::string name, std::string facebookId, int avatarId, int divisionId)
        : BasicPlayer(serverId, std::move(name), 0, std::move(facebookId), avatarId), divisionId_(divisionId) {}

    int forfeits_ = 0;
    int totalMoves_ = 0;
    int ballsPotted_ = 0;
    // None until the server says otherwise.
    int topDivisionId_ = NO_DIVISION;
    int topPosition_ = 0;
    int totalPoints_ = 0;
    int divisionId_;

    static void resetBalancesForTests();
};

}  // namespace pool
