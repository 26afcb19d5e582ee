#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "physics/Levels.h"
#include "server/Database.h"
#include "server/ShotTable.h"

namespace server {

// One match as the server keeps it. Players are indexed 0 (who started it) and 1.
struct MatchRecord {
    static constexpr int KIND_PLAYERS = 0;
    static constexpr int KIND_COMPUTER = 1;
    static constexpr int KIND_LIVE = 2;
    // A knockout tournament's match: played live, on the clock, as KIND_LIVE is.
    static constexpr int KIND_KNOCKOUT = 3;

    long long id = 0;
    std::array<long long, 2> players{0, 0};
    int kind = KIND_PLAYERS;
    int mode = 0;
    int rule = 0;
    long long currentUser = 0;
    std::array<int, 2> groups{0, 0};
    long long winner = -1;
    int lastMoveNum = 0;
    int groupMoveNum = -1;
    std::array<int, 2> guideline{-100, -100};  // the boost each player chose in this match
    long long breaker = 0;
    BallLayout balls{};
    std::array<std::vector<int>, 2> pocketed;  // balls each player pocketed, in order
    // Results once the match is over: outcome type, xp, coins, win streak, by player.
    std::array<std::array<int, 4>, 2> results{};
    // The league points each player was given when the match ended, as the league kept them;
    // -1 for a result stored before they were recorded.
    std::array<int, 2> leaguePoints{-1, -1};
    long long seq = 0;        // change stamp ("ua"), from the store's counter
    long long changedAt = 0;  // wall clock, seconds
    // Table time the shot just judged took to come to rest, in ms; not stored (-1: not known, as
    // for a record read from the store).
    int lastShotRestMs = -1;

    int sideOf(long long userId) const { return players[0] == userId ? 0 : 1; }
    bool hasPlayer(long long userId) const { return players[0] == userId || players[1] == userId; }
    long long opponentOf(long long userId) const { return players[0] == userId ? players[1] : players[0]; }
    int stateId() const { return mode < 0 ? mode * 100 : mode * 100 + rule; }
    bool isPlayedLive() const { return kind == KIND_LIVE || kind == KIND_KNOCKOUT; }
};

// One stored shot: the strike, what the server judged, and where the balls stood before it.
struct MoveRecord {
    long long matchId = 0;
    int moveNum = 0;
    long long userId = 0;
    int cueId = 0;
    Strike strike;
    int guideline = -100;
    int foul = 0;
    std::vector<int> pocketed;
    BallLayout start{};
    long long seq = 0;
};

struct Balances {
    std::array<int, 3> credits{0, 0, 0};  // coins, friend coins, gems
    std::array<int, 3> boosts{0, 0, 0};   // extended, two-ball, rebound
    int xp = 0;
    int streak = 0;
    int movesPlayed = 0;
    int ballsPotted = 0;
};

// The turn of a live match under way, kept with the match so that a restart goes on with it:
// the move it follows, the player to move, when it began (wall clock, ms) and what was left of
// each side's match clock then (ms).
struct LiveTurnRecord {
    int moveNum = 0;
    long long mover = 0;
    long long startedAtMs = 0;
    std::array<long long, 2> clockMs{0, 0};
};

struct Profile {
    int avatarId = 0;
    int equippedCue = 1;
    int divisionId = 1;
};

// Adds experience to the balances with the coins of every level it reaches: paid in the change
// that raises the level, so the answer that shows the new level carries the new balance.
void gainExperience(Balances& balances, int xp);

// The league opens at the game's level 5, which starts at this much experience; below it a
// player has no division.
constexpr int LEAGUE_OPENING_XP = pool::Levels::xpOf(5);
constexpr int NO_DIVISION = -1;

// The match side of the server's database: matches and their moves, balances, the random values each player's cue rewards
// draw from, favourites, the random-opponent queue and profiles. WAL mode; every change is one
// transaction; every value goes in as a bound parameter. Ball positions are stored as IEEE
// doubles (or their 17-digit text), so they come back with every bit. Thread-safe.
class MatchStore {
public:
    // Makes its tables when missing; throws StoreError.
    explicit MatchStore(Database& database);
    MatchStore(const MatchStore&) = delete;
    MatchStore& operator=(const MatchStore&) = delete;

    // Runs `work` as one transaction of the database (every store's calls inside it join it);
    // rolls back and rethrows when it throws.
    void transaction(const std::function<void()>& work);

    // The next change stamp; stamps only grow.
    long long nextSeq();
    long long currentSeq();

    long long insertMatch(const MatchRecord& match);
    // Writes the match when its stored stamp is still `expectedSeq`; false when another change
    // came first.
    bool updateMatch(const MatchRecord& match, long long expectedSeq);
    std::optional<MatchRecord> findMatch(long long id);
    // The user's matches, most recently changed first.
    std::vector<MatchRecord> matchesOf(long long userId, int limit);
    // The user's match list, most recently changed first: every match in play and every open
    // invitation, then the latest other matches up to `limit` in all.
    std::vector<MatchRecord> matchList(long long userId, int limit);
    // Open invitations the user sent (or, with `sent` false, received).
    int openInvitations(long long userId, bool sent);
    // Matches in play in which it is `userId`'s turn.
    std::vector<long long> matchesAwaiting(long long userId);
    // The opponents of the user's latest matches, most recent first, each once.
    // The other players of the user's latest matches against people, latest first, each with
    // the wall-clock time (seconds) its latest match with the user last changed.
    std::vector<std::pair<long long, long long>> recentOpponents(long long userId, int limit);

    // False when a move of that number is stored already.
    bool insertMove(const MoveRecord& move);
    // Moves from..to inclusive, in number order.
    std::vector<MoveRecord> moves(long long matchId, int from, int to);
    // The highest stamp of a move the user made in the match, 0 when none.
    long long lastMoveSeqOf(long long matchId, long long userId);

    // The shots each side of the match played (moves whose foul is not `notPlayedFoul`).
    std::array<int, 2> shotsPlayed(const MatchRecord& match, int notPlayedFoul);
    // How many matches between the two players paid rewards on the day (days since the epoch).
    int rewardedMatches(long long userId, long long otherId, long long day);
    void recordReward(const MatchRecord& match, long long day);
    // The friend coins a match paid the user (0 when none).
    void recordFriendCredits(long long matchId, long long userId, int amount);
    int friendCredits(long long matchId, long long userId);
    // The user's ended matches that paid their rewards: all, won, and won since `wonSince` (wall
    // clock, seconds).
    struct RewardedCounts {
        int finished = 0, won = 0, wonSince = 0;
    };
    RewardedCounts rewardedCounts(long long userId, long long wonSince);

    Balances balances(long long userId);
    void saveBalances(long long userId, const Balances& balances);

    // The user's waiting random values, topped up to `count` from `generate`.
    std::vector<float> randomValues(long long userId, int count, const std::function<float()>& generate);
    // Removes and returns the front value; 0 when none waits.
    float takeRandomValue(long long userId);

    void setRelationship(long long userId, long long otherId, int type);
    // What the user holds the other player as (0 none, 1 favourite, 2 muted, 3 blocked).
    int relationship(long long userId, long long otherId);
    // The players the user holds as that kind, in id order.
    std::vector<long long> relationships(long long userId, int type);
    std::vector<long long> favourites(long long userId);

    // Takes a waiting user other than `userId` off the random-opponent queue, or puts `userId`
    // on it and gives nothing.
    std::optional<long long> pairOrQueue(long long userId);
    bool isQueued(long long userId);

    // Every player owns the default cue; other cues are granted (bought) one by one.
    bool ownsCue(long long userId, int cueId);
    void grantCue(long long userId, int cueId);
    // Bought avatars only (the free ones are the shop catalogue's to tell).
    bool ownsAvatar(long long userId, int avatarId);
    void grantAvatar(long long userId, int avatarId);

    Profile profile(long long userId);
    // The profile's division once the player's experience has opened the league, NO_DIVISION before.
    int leagueDivision(long long userId);
    void saveProfile(long long userId, const Profile& profile);

    // Stores the live turn unless a later one of the match is stored already.
    void saveLiveTurn(long long matchId, const LiveTurnRecord& turn);
    std::optional<LiveTurnRecord> liveTurn(long long matchId);
    void deleteLiveTurn(long long matchId);

    std::optional<long long> setting(const std::string& name);
    void saveSetting(const std::string& name, long long value);

    static std::string encodeLayout(const BallLayout& layout);
    static BallLayout decodeLayout(const std::string& text);

private:
    Database& database_;
};

}  // namespace server
