#pragma once

#include "server/Database.h"

namespace server {

// When each player last used the free ticket of each mini game, in the server's database; every
// value a bound parameter. Thread-safe.
class MiniGameStore {
public:
    // Makes its table when missing; throws StoreError.
    explicit MiniGameStore(Database& database);
    MiniGameStore(const MiniGameStore&) = delete;
    MiniGameStore& operator=(const MiniGameStore&) = delete;

    // Seconds since the epoch of the last free ticket of the game, or 0 when none was used yet.
    long long freeTicketUsedAt(long long userId, int game);
    void setFreeTicketUsedAt(long long userId, int game, long long at);

private:
    Database& database_;
};

}  // namespace server
