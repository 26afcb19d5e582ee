#pragma once

#include <array>
#include <optional>
#include <string>

#include "server/Database.h"


namespace server {

// The bank's ledger beside the match store's balances: the store orders already credited (each
// once), the mini-game tickets and the xp total each player was last shown. In the server's
// database; every value a bound parameter. Thread-safe.
class EconomyStore {
public:
    static constexpr int TICKET_GAMES = 2;

    // Makes its tables when missing; throws StoreError.
    explicit EconomyStore(Database& database);
    EconomyStore(const EconomyStore&) = delete;
    EconomyStore& operator=(const EconomyStore&) = delete;

    // Marks the order credited to the user; false when it was credited before (to anyone).
    bool claimOrder(const std::string& orderId, long long userId, const std::string& productId);

    std::array<int, TICKET_GAMES> tickets(long long userId);
    // Adds to the user's tickets and gives the new counts.
    std::array<int, TICKET_GAMES> addTickets(long long userId, const std::array<int, TICKET_GAMES>& added);

    std::optional<int> viewedXp(long long userId);
    void setViewedXp(long long userId, int xp);

private:
    Database& database_;
};

}  // namespace server
