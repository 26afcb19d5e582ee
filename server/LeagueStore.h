#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"

namespace server {

// The league points a finished match gives each player of it.
constexpr int LEAGUE_WIN_POINTS = 3;
constexpr int LEAGUE_LOSS_POINTS = 1;

// One league season: its number and its span on the wall clock (seconds since the epoch).
struct Season {
    int number = 0;
    long long startsAt = 0;
    long long endsAt = 0;
};

// A player's final standing in an ended season, kept for the previous-season answers.
struct SeasonResult {
    int season = 0;
    long long userId = 0;
    int divisionId = 1;
    int rank = 0;
    int points = 0;
    int reward = 0;
    int changeType = 200;
};

// One member's place in a division: points from the matches ended in the season, and rank (1
// first; more points first, ties by the lower user id).
struct Ranked {
    long long userId = 0;
    int points = 0;
    int rank = 0;
};

// A player's league record over every season: his points summed, the best division he played in
// (none when he never had one) and his best final rank there (0 when no season of it has ended).
struct LeagueRecord {
    int points = 0;
    std::optional<int> topDivision;
    int topPosition = 0;
};

// The league's and the achievements' side of the server's state: seasons, who plays in which
// division in each, the ended seasons' results, and the achievement tiers each player has
// claimed, in the server's database; every value a bound parameter. Thread-safe.
class LeagueStore {
public:
    // Makes its tables when missing; throws StoreError.
    explicit LeagueStore(Database& database);
    LeagueStore(const LeagueStore&) = delete;
    LeagueStore& operator=(const LeagueStore&) = delete;

    std::optional<Season> latestSeason();
    void addSeason(const Season& season);
    std::optional<Season> season(int number);
    void setSeasonEnd(int number, long long endsAt);

    // Puts the player into the season's division unless already in; gives the division played.
    int join(int season, long long userId, int divisionId);
    std::optional<int> divisionOf(int season, long long userId);
    // Every player of the season's division, in id order.
    std::vector<long long> members(int season, int divisionId);
    // Every player of the season, in id order.
    std::vector<long long> allMembers(int season);

    // Adds a match's points to the member's, joining the division first when not yet in.
    void addPoints(int season, long long userId, int divisionId, int points);
    void setPoints(int season, long long userId, int points);
    int memberCount(int season, int divisionId);
    // The division's members by rank, `limit` of them from rank offset + 1 on.
    std::vector<Ranked> ranking(int season, int divisionId, int offset, int limit);
    // The member's points and rank in the season's division; nothing when not a member.
    std::optional<Ranked> standing(int season, long long userId);
    // True when the file had no points column before this connection added it.
    bool pointsAdded() const { return pointsAdded_; }

    void saveResult(const SeasonResult& result);
    std::optional<SeasonResult> result(int season, long long userId);
    // The season's results of one division, best rank first.
    std::vector<SeasonResult> results(int season, int divisionId);

    LeagueRecord record(long long userId);

    // The achievement progress the player was last answered, as a text of its own making.
    std::string seenProgress(long long userId);
    void setSeenProgress(long long userId, const std::string& progress);

    int claimedTier(long long userId, int achievementId);
    void setClaimedTier(long long userId, int achievementId, int tier);

private:
    Database& database_;
    bool pointsAdded_ = false;
};

}  // namespace server
