#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace server {

// A player's balances as the bank keeps them.
struct Wallet {
    std::array<int, 3> credits{0, 0, 0};  // coins, friend coins, gems
    std::array<int, 3> boosts{0, 0, 0};   // extended, two-ball, rebound
    int xp = 0;
};

// A store item the bank sells: a cue or an avatar (the other id 0) and its price by balance.
struct BankItem {
    long long itemId = 0;
    int cueId = 0;
    std::array<int, 3> cost{0, 0, 0};
    int avatarId = 0;
};

// What the economy's calls need of the bank that keeps the balances. Thread-safe.
class Bank {
public:
    virtual ~Bank() = default;
    // Runs work as one transaction of the bank (calls of the bank inside it join it).
    virtual void transaction(const std::function<void()>& work) = 0;
    virtual Wallet wallet(long long userId) = 0;
    virtual void saveWallet(long long userId, const Wallet& wallet) = 0;
    // The item of a store item id, or nothing.
    virtual std::optional<BankItem> item(long long itemId) = 0;
    virtual bool owns(long long userId, int cueId) = 0;
    virtual void grant(long long userId, int cueId) = 0;
    // Avatars that cost nothing are everyone's.
    virtual bool ownsAvatar(long long userId, int avatarId) = 0;
    virtual void grantAvatar(long long userId, int avatarId) = 0;
    enum class BoostRecord { RECORDED, NO_MATCH, NOT_IN_PLAY };
    // Records the boost for the player in the match: NO_MATCH when it is not one of the player's,
    // NOT_IN_PLAY when it is not being played.
    virtual BoostRecord recordBoost(long long userId, long long matchId, int boost) = 0;
};

class Database;

// The server's bank in its database.
std::unique_ptr<Bank> openBank(Database& database);

}  // namespace server
