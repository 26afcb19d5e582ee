#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/BasicPlayer.h"

namespace pool {

// Index of a balance (and of a cost).
enum class CreditType : int {
    COINS = 0,
    FRIEND_COINS = 1,
    GEMS = 2,
};

// The player record the game creates (see BasicPlayer), with the levels of experience and the
// signed-in user's balances, which live for the process. GUI thread.
class Player : public BasicPlayer {
  public:
    // Dispatched at once, without data, whenever a balance changes.
    static constexpr const char* CREDITS_UPDATED = "credits_updated";
    static constexpr int CREDIT_TYPES = 3;
    static constexpr int LAST_LEVEL = 100;
    // Entry k: the experience that takes level k + 1 to level k + 2.
    static const std::array<int, LAST_LEVEL - 1> XP_ARRAY;

    // With one reference, which the caller holds.
    static Player* create(int serverId, const std::string& name, const std::string& facebookId = "",
                          int avatarId = 0);

    // The signed-in user's record, or null when nobody is signed in. A signed-in user without a
    // record gets an empty one, registered.
    static Player* getCurrentPlayer();
    // The registry's record of the id, or null.
    static Player* getPlayer(int id);
    // Every record of the registry, in ascending id order.
    static std::vector<Player*> getPlayers();

    // Wins and losses.
    int getCompletedMatches() const override;

    // Level 1 up to xp 24, then one level per width of XP_ARRAY, up to LAST_LEVEL.
    static int getLevelFromXp(int xp);
    // The sprite frame of the level's icon: one icon per five levels.
    static std::string getLevelIconName(int level);
    std::string getLevelIconName() const { return getLevelIconName(getLevel()); }

    // The balance of the type; 0 for a type that has none.
    static int32_t getCredits(CreditType type);
    // Stores a changed balance and dispatches CREDITS_UPDATED; an equal amount or a type that has
    // no balance changes nothing.
    static void setCredits(int32_t amount, CreditType type);

    // Also zeroes the balances.
    static void resetForTests();

  protected:
    int _getLevelFromXp(int xp) const override { return getLevelFromXp(xp); }

  private:
    Player(int serverId, std::string name, std::string facebookId, int avatarId)
        : BasicPlayer(serverId, std::move(name), 0, std::move(facebookId), avatarId) {}

    static std::array<int32_t, CREDIT_TYPES> credits;
};

// The text shown for a balance: its digits up to 999999, above that the millions ("1m", "1.5m").
std::string getCreditsDescription(int32_t amount);

}  // namespace pool
