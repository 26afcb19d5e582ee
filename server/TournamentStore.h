#pragma once

#include <map>
#include <optional>
#include <vector>

#include "server/Database.h"

namespace server {

// One knockout tournament as the server keeps it: its configuration, when it opened, whether its
// seats are all taken (by entrants or the computer) and whether its prizes were paid.
struct TournamentRecord {
    long long id = 0;
    int configId = 0;
    int roundCount = 0;
    int entryCost = 0;
    int firstPrize = 0;
    int secondPrize = 0;
    long long openedAtMs = 0;
    bool filled = false;
    bool paid = false;
};

// The tournaments' side of the server's database: tournaments, their seats by round and slot
// (round 0 the entrants, round r + 1 the winners of round r) and the matches of each round's
// pairs. Every value goes in as a bound parameter; calls inside a database transaction join it.
// Thread-safe.
class TournamentStore {
public:
    // Makes its tables when missing; throws StoreError.
    explicit TournamentStore(Database& database);
    TournamentStore(const TournamentStore&) = delete;
    TournamentStore& operator=(const TournamentStore&) = delete;

    long long insertTournament(const TournamentRecord& tournament);
    std::optional<TournamentRecord> find(long long id);
    // The newest tournament of the configuration that is still taking entrants.
    std::optional<TournamentRecord> openOf(int configId);
    void setFilled(long long id);
    // Marks the prizes paid; false when they were already.
    bool markPaid(long long id);

    // Seats of a round: slot -> user.
    std::map<int, long long> seats(long long id, int round);
    // False when the seat is taken already, or the player holds another seat of the round. `atMs`
    // is when (wall clock, ms), for the round clock.
    bool takeSeat(long long id, int round, int slot, long long userId, long long atMs);
    // When the pair's round began for it (wall clock, ms; 0 for seats of an older file): when the
    // later of its two seats was taken, in the first round when the round's last seat was.
    long long pairSeatedAtMs(long long id, int round, int pair);
    // The tournaments whose prizes are not paid yet: those still under way.
    std::vector<long long> unpaid();
    // The tournaments the user has a first-round seat in, newest first.
    std::vector<long long> tournamentsOf(long long userId);

    // The match of pair `pair` of the round, if one was started.
    std::optional<long long> matchOf(long long id, int round, int pair);
    // False when the pair has a match already.
    bool setMatch(long long id, int round, int pair, long long matchId);

    // Files from before a player could hold only one seat a round: the tournaments where one holds
    // two, the calls that settle them (the whole tournament gone, or only the repeated seats
    // after the first), and then the index that holds every round to one seat a player.
    std::vector<long long> tournamentsWithSharedSeats();
    void removeTournament(long long id);
    void dropRepeatedSeats(long long id);
    void holdOneSeatPerPlayer();

private:
    Database& database_;
};

}  // namespace server
