#pragma once

#include <json/value.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "server/MatchService.h"

namespace server {

class Router;
struct ServerContext;

// Live matches: both players at the table at once. A queue pairs two players who ask for a
// random live match (and gives up on a player after a time-out); every shot is judged as a
// turn-based one by the match service (through its public calls), and the server keeps the turn
// deadline and each player's match clock itself: a mover who lets the turn run out past a short grace loses the turn, one whose
// clock runs out loses the match, whether or not the mover's device says so. A turn starts when
// the next mover's device can show it: the shot before it (counted from its own turn's start at
// the earliest) at rest on the table plus an allowance, the break once the opponent's reveal and
// the coin toss are over; its deadline and the mover's clock count from there. The mover's aim is
// relayed to the watcher, pushed or polled; the watcher hears of shots, lost turns and the end
// by push payloads or by polling for them. Each turn's start and both clocks are stored with the
// match, so a restart goes on with them. Thread-safe: called from the request threads.
class LiveMatches {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int KIND_LIVE = MatchRecord::KIND_LIVE;
    // What both devices show before the break: the opponent revealed for a while after a random
    // pairing (a tournament's pair goes straight to the toss), then the coin toss's flight and text.
    static constexpr std::chrono::milliseconds REVEAL_TIME{2000};
    static constexpr std::chrono::milliseconds TOSS_TIME{3850};

    // `clock` keeps the deadlines; `wallClockMs` (milliseconds since the epoch) dates the turns
    // stored with the matches.
    LiveMatches(std::shared_ptr<MatchService> service, Database& database, PushQueue& push, MatchSettings settings,
                std::function<Clock::time_point()> clock, std::function<long long()> wallClockMs);
    ~LiveMatches();
    LiveMatches(const LiveMatches&) = delete;
    LiveMatches& operator=(const LiveMatches&) = delete;

    ServiceAnswer startWithRandom(long long user);
    // The payload "lp": "s" true once the wait is over (matched, or given up after the time-out).
    ServiceAnswer startPoll(long long user);
    // The caller's live match in play with its players; {"q": true} while queued; {} when none.
    ServiceAnswer current(long long user);
    // The id of the caller's live match in play, if any (the configuration answer's "lmid").
    std::optional<long long> runningMatchId(long long user);
    ServiceAnswer play(long long user, long long matchId, const Json::Value& params);
    // A batch of the mover's aim ({"pm": {"mv", "mn"}}); the answer holds "id", the winner, once
    // the match is over.
    ServiceAnswer postMovements(long long user, long long matchId, const Json::Value& params);
    // The watcher's poll for the mover's aim: an in-game payload "m", or {} when nothing is new.
    ServiceAnswer pollMovements(long long user, long long matchId);
    // The watcher's poll for what the opponent did since `moveNum`: a payload "nm", "lptto" or "lpmto".
    ServiceAnswer pollMove(long long user, long long matchId, long long moveNum);
    // The moves from `moveNum` to the last, in the replay answer's format.
    ServiceAnswer replayMoves(long long user, long long matchId, long long moveNum);

    static bool isLive(const MatchRecord& match) { return match.isPlayedLive(); }

private:
    struct Turn {
        int moveNum = -1;
        long long mover = 0;
        Clock::time_point start;  // may lie ahead: the devices still show what came before
        Clock::time_point deadline;
        std::array<long long, 2> clockMs{0, 0};  // by side, what was left when the turn started
        // Started from a record that did not know how long the shot before it took to rest (one
        // read from the store before the shot's own call told of it): that time is added once known.
        bool restPending = false;
    };
    struct Aim {
        int moveNum = 0;
        std::vector<Json::Value> samples;
        // Samples each watcher has been given of this move.
        std::map<long long, size_t> delivered;
    };
    // The batches of the turn under way, for the limits: how many, and when the latest came.
    struct AimRate {
        int batches = 0;
        std::vector<Clock::time_point> lastSecond;
    };

    void changed(const MatchRecord& match, long long actor);
    void decorate(const MatchRecord& match, long long viewer, Json::Value& record);
    // The turn of the stored match, started when the match moved on since it was last seen
    // (`started` then set); with mutex_ held.
    Turn& syncTurn(const MatchRecord& match, Clock::time_point now, bool* started = nullptr);
    // The turn the match is at after `current` (none: its first), as syncTurn starts it.
    Turn turnAfter(const Turn* current, const MatchRecord& match, Clock::time_point now) const;
    // How long before the first turn starts: the reveal of the opponent (a random pairing) and the
    // coin toss that both devices show, and the allowance.
    std::chrono::milliseconds openingLead(const MatchRecord& match) const;
    LiveTurnRecord recordOf(const Turn& turn) const;
    // Stores the turn a change starts, inside the change's transaction, so that a restart finds
    // the turn the stored match is at; without mutex_ held.
    void storeTurnWith(const MatchRecord& after);
    // The turn and clocks are kept with the match: brought in when this process has not seen the
    // match yet (after a restart), stored when a turn starts. Without mutex_ held, since they
    // use the store.
    void restoreTurn(const MatchRecord& match);
    void saveTurn(long long matchId);
    // Ends a turn or the match whose deadline is past its grace; the match as it stands after.
    std::optional<MatchRecord> enforce(long long user, long long matchId, ServiceAnswer* failure);
    std::optional<MatchRecord> liveMatchOf(long long user);
    Json::Value movePayload(const MatchRecord& match, long long viewer, int sinceMoveNum);
    bool inPlay(const MatchRecord& match) const;
    ServiceAnswer createMatch(long long user, long long other);

    std::shared_ptr<MatchService> owner_;
    MatchService& service_;
    // The matches as stored, and the live turns kept with them.
    MatchStore store_;
    PushQueue& push_;
    MatchSettings settings_;
    std::function<Clock::time_point()> clock_;
    std::function<long long()> wallClockMs_;
    std::mutex mutex_;
    std::map<long long, Turn> turns_;
    std::map<long long, Aim> aims_;
    std::map<long long, AimRate> aimRates_;  // by match, for the turn under way
    // Who waits for a live opponent, and since when; those given up on, until they have heard.
    std::map<long long, Clock::time_point> queue_;
    std::map<long long, bool> gaveUp_;
};

// The live calls, on the match service the match calls share.
void addLiveRoutes(Router& router, ServerContext& context, const std::shared_ptr<MatchService>& service);

}  // namespace server
