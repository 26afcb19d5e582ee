#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

namespace server {

// The bank's ledger beside the match store's balances: the store orders already credited (each
// once), the mini-game tickets and the xp total each player was last shown. Its own connection to
// the server's SQLite file (WAL); every value a bound parameter, every change one statement.
// Thread-safe.
class EconomyStore {
public:
    static constexpr int TICKET_GAMES = 2;

    explicit EconomyStore(const std::string& path);
    ~EconomyStore();
    EconomyStore(const EconomyStore&) = delete;
    EconomyStore& operator=(const EconomyStore&) = delete;

    // Marks the order credited to the user; false when it was credited before (to anyone).
    bool claimOrder(const std::string& orderId, long long userId, const std::string& productId);
    // Takes back a claim whose crediting failed.
    void releaseOrder(const std::string& orderId);

    std::array<int, TICKET_GAMES> tickets(long long userId);
    // Adds to the user's tickets and gives the new counts.
    std::array<int, TICKET_GAMES> addTickets(long long userId, const std::array<int, TICKET_GAMES>& added);

    std::optional<int> viewedXp(long long userId);
    void setViewedXp(long long userId, int xp);

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace server
