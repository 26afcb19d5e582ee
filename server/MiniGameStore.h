#pragma once

#include "server/Database.h"

namespace server {

// When each player last used the free ticket of each mini game, and where each player's prize
// wheel stands, in the server's database; every value a bound parameter. Thread-safe.
class MiniGameStore {
public:
    // Makes its table when missing; throws StoreError.
    explicit MiniGameStore(Database& database);
    MiniGameStore(const MiniGameStore&) = delete;
    MiniGameStore& operator=(const MiniGameStore&) = delete;

    // Seconds since the epoch of the last free ticket of the game, or 0 when none was used yet.
    long long freeTicketUsedAt(long long userId, int game);
    void setFreeTicketUsedAt(long long userId, int game, long long at);
    // Seconds from `now` until the game's free ticket is there again, one comes `waitSeconds`
    // after the last was used; 0 while it is there.
    long long secondsToFreeTicket(long long userId, int game, long long now, long long waitSeconds);
    // The player's prize-wheel position in degrees as the server last set it (0 when none).
    long long wheelPosition(long long userId);
    void setWheelPosition(long long userId, long long position);

private:
    Database& database_;
};

}  // namespace server
