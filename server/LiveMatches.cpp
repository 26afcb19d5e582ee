#include "server/LiveMatches.h"

#include <json/writer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "server/EightBallRules.h"
#include "server/ErrorCode.h"
#include "server/PushQueue.h"

namespace server {

namespace {

// Modes of the stored match, and the live modes a client reads in their place.
constexpr int PLAY_MODE = 2, COMPLETED_MODE = 3, FORFEITED_MODE = 4, REJECTED_MODE = 5;
// These are multiplied by 100 and added to the rule in decorate, so they must not be compared with
// a stored match's mode.
constexpr int LIVE_PLAY_MODE = 20, LIVE_COMPLETED_MODE = 21, LIVE_FORFEITED_MODE = 22;
// A knockout match shows as such in play and once over, however it ended.
constexpr int KNOCKOUT_PLAY_MODE = 10, KNOCKOUT_COMPLETED_MODE = 11;

// A turn's aim samples kept for a watcher who polls; a turn ends long before.
constexpr size_t MAX_AIM_SAMPLES = 1000;
// Samples in one aim payload, as many as the client reads from one.
constexpr Json::ArrayIndex MAX_BATCH_SAMPLES = 64;
// The mover's device sends one batch of ten samples every two seconds: these leave room for a
// batch held up by the network, and none for a flood.
constexpr size_t AIM_BATCHES_PER_SECOND = 3;
// Counted from the start of the turn, as syncTurn drops the counters when a new one begins. Sixty
// batches of ten samples make 600, which still fits under MAX_AIM_SAMPLES; fuller batches reach
// the sample cap first.
constexpr int AIM_BATCHES_PER_TURN = 60;

// The limits of an aim sample, as the watcher's device checks them: positions in table units,
// the spin radius in percent, angles in degrees.
constexpr long MAX_COORDINATE = 100000;
constexpr long MAX_ROTATION = 3600;
constexpr long MAX_SPIN_ANGLE = 360;
constexpr long MAX_CUE_ID = 1000000;
constexpr size_t MAX_SAMPLE_TEXT = 64;

// A whole decimal number and nothing else, within [low, high].
std::optional<long> wholeWithin(const std::string& text, long low, long high) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    // strtol reports an overflow only by setting errno and does not clear it on success, so a
    // value left by an earlier call would otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // end stands at the first character not used: "12x" stops at the x and is refused, and so is a
    // lone "-", where nothing was read.
    if (errno != 0 || *end != '\0' || value < low || value > high) return std::nullopt;
    return value;
}

// One sample of the aim stream: the cue's rotation as a whole number, or "key:field:...". A key
// the watcher does not know is passed on (a newer device may send it) within the text's bound.
bool validAimSample(const Json::Value& sample) {
    if (sample.isInt()) return std::labs(sample.asInt()) <= MAX_ROTATION;
    if (!sample.isString()) return false;
    const std::string text = sample.asString();
    if (text.size() > MAX_SAMPLE_TEXT) return false;
    std::vector<std::string> fields;
    // Splits what follows the first colon. "sb:10:-20" gives the fields "10" and "-20"; a trailing
    // colon, as in "c:", gives one empty field, which wholeWithin refuses. Text without a colon
    // gives no fields and is its own key.
    for (size_t at = text.find(':'); at != std::string::npos;) {
        const size_t next = text.find(':', at + 1);
        fields.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    const std::string key = text.substr(0, text.find(':'));
    // Does not check the index, so each use must test fields.size() first and rely on && to stop
    // there.
    const auto field = [&](size_t i, long low, long high) { return wholeWithin(fields[i], low, high).has_value(); };
    if (key == "sb" || key == "b")
        return fields.size() == 2 && field(0, -MAX_COORDINATE, MAX_COORDINATE) && field(1, -MAX_COORDINATE, MAX_COORDINATE);
    if (key == "s") return fields.size() == 2 && field(0, 0, 100) && field(1, -MAX_SPIN_ANGLE, MAX_SPIN_ANGLE);
    if (key == "g") {
        // The wide range only parses the number; the next line narrows it to -100, 0, 1 or 2, so
        // -50 parses and is still refused.
        const std::optional<long> type = fields.size() == 1 ? wholeWithin(fields[0], -100, 100) : std::nullopt;
        return type && (*type == -100 || (*type >= 0 && *type <= 2));
    }
    if (key == "c") return fields.size() == 1 && field(0, 1, MAX_CUE_ID);
    return true;
}
// How many of a player's matches liveMatchOf looks through; a live match that matchesOf leaves out
// of these counts as not running.
constexpr int RECENT_MATCHES = 20;

// A restored turn's start lies ahead of the clock by no more than a shot's longest rest and the
// leads before it.
constexpr std::chrono::milliseconds LONGEST_LEAD =
    std::chrono::seconds(ShotTable::FULL_SECONDS) + LiveMatches::REVEAL_TIME + LiveMatches::TOSS_TIME + std::chrono::minutes(1);

// Drops the fraction of a millisecond, so a turn is charged 1999 ms for 1999.9 ms.
long long millis(std::chrono::steady_clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}


// The "s" flag says that the wait is over, not that a match was found: it is also true for a
// player whose time in the queue ran out.
Json::Value startPayload(bool over) {
    Json::Value payload = PushQueue::inGamePayload("lp");
    payload["s"] = over;
    return payload;
}

}  // namespace

// Members are initialized in the order of their declaration, and service_ is bound to *owner_, so
// owner_ has to be declared before service_. The shared pointer keeps the service alive for as
// long as this object uses the reference.
LiveMatches::LiveMatches(std::shared_ptr<MatchService> service, Database& database, PushQueue& push,
                         MatchSettings settings, std::function<Clock::time_point()> clock,
                         std::function<long long()> wallClockMs)
    : owner_(std::move(service)),
      service_(*owner_),
      store_(database),
      push_(push),
      settings_(settings),
      clock_(std::move(clock)),
      wallClockMs_(std::move(wallClockMs)) {
    service_.setLiveHooks([this](const MatchRecord& m, long long actor) { changed(m, actor); },
                          [this](const MatchRecord& m, long long viewer, Json::Value& r) { decorate(m, viewer, r); });
}

// The hooks hold a bare this, and the service is shared and may outlive this object, so they are
// replaced with empty ones before the members go.
LiveMatches::~LiveMatches() {
    service_.setLiveHooks({}, {});
}

// Both the mode and the rule must fit. Callers treat a match that fails this as over: it has no
// turn, no running clock and no aim stream.
bool LiveMatches::inPlay(const MatchRecord& m) const {
    return m.mode == PLAY_MODE && m.rule >= EightBallRules::START_RULE && m.rule <= EightBallRules::NORMAL_PLAY_RULE;
}

// ---- the queue -------------------------------------------------------------------------------

ServiceAnswer LiveMatches::startWithRandom(long long user) {
    // A player already at a live table is sent back to it, so nobody enters the queue with a match
    // running.
    if (std::optional<MatchRecord> running = liveMatchOf(user)) return service_.recordAnswer(*running, user);
    const Clock::time_point now = clock_();
    std::vector<long long> expired;
    std::optional<long long> partner;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Entries are timed out only when somebody asks, so the sweep comes before the pairing:
        // otherwise the caller could be matched with a player who stopped waiting long ago. The
        // caller's own entry is left alone here.
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->first != user && now - it->second > settings_.liveQueueTimeout) {
                expired.push_back(it->first);
                gaveUp_[it->first] = true;
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = queue_.begin(); it != queue_.end(); ++it) {
            if (it->first != user) {
                partner = it->first;
                queue_.erase(it);
                break;
            }
        }
        if (!partner) {
            // Asking again while queued keeps the place, and the time it was taken.
            queue_.emplace(user, now);
            gaveUp_.erase(user);
        }
    }
    // Pushed once the lock is released, from the ids gathered under it.
    for (long long id : expired) push_.queue(id, startPayload(true));
    if (!partner) {
        Json::Value answer(Json::objectValue);
        answer["q"] = true;
        return ServiceAnswer::ok(answer);
    }
    // createMatch locks mutex_ itself, so it may only be called after the block above has ended.
    return createMatch(user, *partner);
}

ServiceAnswer LiveMatches::createMatch(long long user, long long other) {
    const Clock::time_point now = clock_();
    // The first turn, with both clocks full, is stored with the match.
    const MatchRecord m = service_.startLiveMatch(user, other, [&](const MatchRecord& created) {
        store_.saveLiveTurn(created.id, recordOf(turnAfter(nullptr, created, now)));
    });
    {
        std::lock_guard<std::mutex> lock(mutex_);
        syncTurn(m, now);
    }
    // The one who waited hears that the wait is over.
    push_.queue(other, startPayload(true));
    return service_.recordAnswer(m, user);
}

// Tells a waiting player whether to go on waiting. An entry past its time is removed here too, so
// the timeout holds even if nobody else joins. Being paired and timing out both leave the player
// out of the queue, and both answer with "s" true.
ServiceAnswer LiveMatches::startPoll(long long user) {
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = queue_.find(user);
        if (it != queue_.end() && clock_() - it->second > settings_.liveQueueTimeout) {
            queue_.erase(it);
            gaveUp_[user] = true;
        } else {
            waiting = it != queue_.end();
        }
    }
    return ServiceAnswer::ok(startPayload(!waiting));
}

// Answers with the running match, with "q" when the player is still queued, or with an empty
// object when there is neither.
ServiceAnswer LiveMatches::current(long long user) {
    if (std::optional<MatchRecord> running = liveMatchOf(user)) {
        ServiceAnswer failure;
        // The match found may be overdue, and enforce can end it on the spot, so inPlay is tested
        // again on the record it returns.
        std::optional<MatchRecord> m = enforce(user, running->id, &failure);
        if (m && inPlay(*m)) return service_.recordAnswer(*m, user);
        return ServiceAnswer::ok(Json::Value(Json::objectValue));
    }
    bool waiting = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = queue_.find(user);
        if (it != queue_.end() && clock_() - it->second > settings_.liveQueueTimeout) {
            queue_.erase(it);
        } else {
            waiting = it != queue_.end();
        }
        gaveUp_.erase(user);
    }
    Json::Value answer(Json::objectValue);
    if (waiting) answer["q"] = true;
    return ServiceAnswer::ok(answer);
}

// Only looks the match up: an overdue turn is not acted on here, unlike in the calls that go
// through enforce.
std::optional<long long> LiveMatches::runningMatchId(long long user) {
    if (std::optional<MatchRecord> running = liveMatchOf(user)) return running->id;
    return std::nullopt;
}

std::optional<MatchRecord> LiveMatches::liveMatchOf(long long user) {
    for (const MatchRecord& m : store_.matchesOf(user, RECENT_MATCHES))
        if (isLive(m) && inPlay(m)) return m;
    return std::nullopt;
}

// ---- the clocks ------------------------------------------------------------------------------

void LiveMatches::restoreTurn(const MatchRecord& m) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (turns_.count(m.id)) return;
    }
    std::optional<LiveTurnRecord> stored = store_.liveTurn(m.id);
    if (!stored) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (turns_.count(m.id)) return;
    const Clock::time_point now = clock_();
    Turn turn;
    turn.moveNum = stored->moveNum;
    turn.mover = stored->mover;
    // The turn's start is stored by the wall clock: the server's own clock counts from its start.
    // It may lie ahead, while the devices still show what came before the turn.
    const long long since = wallClockMs_() - stored->startedAtMs;
    turn.start = now - std::chrono::milliseconds(std::max<long long>(-LONGEST_LEAD.count(), since));
    turn.clockMs = stored->clockMs;
    const long long allowed = std::min<long long>(settings_.liveTurnTime.count(), turn.clockMs[m.sideOf(turn.mover)]);
    turn.deadline = turn.start + std::chrono::milliseconds(allowed);
    turns_.emplace(m.id, turn);
}

// The reverse of restoreTurn's conversion. A turn begun 4000 ms ago at wall time 1000000 is stored
// as 996000; restored at 1006000, it is 10000 ms old, so time spent while the server was down
// counts too.
LiveTurnRecord LiveMatches::recordOf(const Turn& turn) const {
    LiveTurnRecord record;
    record.moveNum = turn.moveNum;
    record.mover = turn.mover;
    record.startedAtMs = wallClockMs_() - millis(clock_() - turn.start);
    record.clockMs = turn.clockMs;
    return record;
}

// Copies the turn under the lock and writes it after, so a slow database does not hold up other
// matches. It locks mutex_ itself, so callers must have released it; a turn already gone is not
// written.
void LiveMatches::saveTurn(long long matchId) {
    LiveTurnRecord record;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = turns_.find(matchId);
        if (it == turns_.end()) return;
        record = recordOf(it->second);
    }
    store_.saveLiveTurn(matchId, record);
}

// Given to the service as a callback for a played or forfeited turn. It stores the coming turn but
// leaves turns_ as it was, because changed still needs the old move number to tell the watcher
// what is new, and syncTurn still has to charge the old mover.
void LiveMatches::storeTurnWith(const MatchRecord& after) {
    if (!inPlay(after)) return;
    LiveTurnRecord record;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = turns_.find(after.id);
        const Turn* current = it == turns_.end() ? nullptr : &it->second;
        if (current && current->moveNum == after.lastMoveNum && current->mover == after.currentUser) return;
        record = recordOf(turnAfter(current, after, clock_()));
    }
    store_.saveLiveTurn(after.id, record);
}

std::chrono::milliseconds LiveMatches::openingLead(const MatchRecord& m) const {
    const std::chrono::milliseconds reveal = m.kind == MatchRecord::KIND_KNOCKOUT ? std::chrono::milliseconds(0) : REVEAL_TIME;
    return reveal + TOSS_TIME + settings_.liveTurnAllowance;
}

LiveMatches::Turn LiveMatches::turnAfter(const Turn* current, const MatchRecord& m, Clock::time_point now) const {
    Turn turn;
    turn.clockMs = {settings_.liveMatchClock.count(), settings_.liveMatchClock.count()};
    // When what ended the last turn came: a shot played before its turn began (the computer plays
    // at once) comes, for the devices, when that turn began.
    Clock::time_point came = now;
    if (current) {
        came = std::max(now, current->start);
        // The turn that ended is charged to its mover's clock, from the moment it started.
        turn.clockMs = current->clockMs;
        long long& left = turn.clockMs[m.sideOf(current->mover)];
        left = std::max<long long>(0, left - millis(came - current->start));
    }
    turn.moveNum = m.lastMoveNum;
    turn.mover = m.currentUser;
    if (m.lastMoveNum == 0) {
        turn.start = came + openingLead(m);
    } else {
        // The shot runs on the watcher's table first, then the turn's messages.
        turn.restPending = m.lastShotRestMs < 0;
        turn.start = came + std::chrono::milliseconds(std::max(0, m.lastShotRestMs)) + settings_.liveTurnAllowance;
    }
    const long long allowed = std::min<long long>(settings_.liveTurnTime.count(), turn.clockMs[m.sideOf(m.currentUser)]);
    turn.deadline = turn.start + std::chrono::milliseconds(allowed);
    return turn;
}

LiveMatches::Turn& LiveMatches::syncTurn(const MatchRecord& m, Clock::time_point now, bool* started) {
    auto it = turns_.find(m.id);
    if (it != turns_.end() && it->second.moveNum == m.lastMoveNum && it->second.mover == m.currentUser) {
        Turn& turn = it->second;
        if (turn.restPending && m.lastShotRestMs >= 0) {
            // The shot's own call tells how long it ran, after a reader had already started its turn.
            turn.restPending = false;
            turn.start += std::chrono::milliseconds(m.lastShotRestMs);
            turn.deadline += std::chrono::milliseconds(m.lastShotRestMs);
            if (started) *started = true;
        }
        return turn;
    }
    Turn next = turnAfter(it == turns_.end() ? nullptr : &it->second, m, now);
    Turn& turn = turns_[m.id] = next;
    aims_.erase(m.id);
    aimRates_.erase(m.id);
    if (started) *started = true;
    return turn;
}

// Checks that the user belongs to the match and that it is live, then applies a deadline that has
// passed. An empty result means that failure holds the answer; otherwise the record is current,
// but it may be of a finished match, so callers must test inPlay.
std::optional<MatchRecord> LiveMatches::enforce(long long user, long long matchId, ServiceAnswer* failure) {
    std::optional<MatchRecord> m = service_.participantMatch(user, matchId, failure);
    if (!m) return std::nullopt;
    if (!isLive(*m)) {
        *failure = ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
        return std::nullopt;
    }
    if (!inPlay(*m)) return m;
    restoreTurn(*m);
    long long mover = 0;
    bool clockOut = false;
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = clock_();
        Turn& turn = syncTurn(*m, now, &started);
        // The grace lets a shot sent just in time arrive late. It is not shown to the players:
        // decorate already reports zero at the deadline. A mover of 0 stands for a turn not
        // overdue.
        if (now <= turn.deadline + settings_.liveGrace) {
            mover = 0;
        } else {
            mover = turn.mover;
            // Tells which limit set the deadline. With 30000 ms a turn, a clock of 12000 gives
            // 12000 - 12000 = 0, and the match is lost; a clock of 45000 gives 15000, and only the
            // turn is lost.
            clockOut = turn.clockMs[m->sideOf(mover)] - millis(turn.deadline - turn.start) <= 0;
        }
    }
    if (started) saveTurn(m->id);
    if (mover == 0) return m;
    if (clockOut) {
        MatchRecord ended = *m;
        service_.endByForfeit(ended, mover, true);
    } else {
        // Must run with mutex_ released, as storeTurnWith locks it. The match is then read again,
        // since m is from before the forfeit.
        service_.autoForfeitTurn(mover, matchId, [this](const MatchRecord& after) { storeTurnWith(after); });
    }
    return store_.findMatch(matchId);
}

// ---- what both sides hear --------------------------------------------------------------------

void LiveMatches::changed(const MatchRecord& match, long long actor) {
    if (!isLive(match)) return;
    MatchRecord m = match;
    if (m.mode == REJECTED_MODE) {
        // Given up before the break: a live match still has a winner. The winner hears of it below.
        service_.endByForfeit(m, actor, false);
    }
    // The move number of the turn still in memory is what the watcher has seen so far. It has to
    // be read before syncTurn below replaces that turn; without one, the last move counts as seen.
    int since = m.lastMoveNum;
    restoreTurn(m);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = turns_.find(m.id);
        if (it != turns_.end()) since = it->second.moveNum;
    }
    const long long other = m.opponentOf(actor);
    // The computer's seats of a tournament watch nothing.
    if (!service_.isComputer(other)) push_.queue(other, movePayload(m, other, since));
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inPlay(m)) {
            syncTurn(m, clock_(), &started);
        } else {
            turns_.erase(m.id);
            aims_.erase(m.id);
            aimRates_.erase(m.id);
        }
    }
    if (started) saveTurn(m.id);
    // A finished match keeps no stored turn, so a later restart has nothing to restore for it.
    if (!inPlay(m)) store_.deleteLiveTurn(m.id);
}

// Chooses the one message that tells the viewer what happened after sinceMoveNum. A forfeit or
// rejection comes first, whatever the move number; then a bare "nm" when nothing is new, a lost
// turn of the other side, or the number of the new move.
Json::Value LiveMatches::movePayload(const MatchRecord& m, long long viewer, int sinceMoveNum) {
    if (m.mode == FORFEITED_MODE || m.mode == REJECTED_MODE) {
        Json::Value payload = PushQueue::inGamePayload("lpmto");
        payload["id"] = Json::Int64(m.id);
        return payload;
    }
    Json::Value payload = PushQueue::inGamePayload("nm");
    // With the last move 7 and 7 already seen, the payload has no "mn"; once move 8 is played, it
    // carries "mn" 8.
    if (m.lastMoveNum <= sinceMoveNum) return payload;
    std::vector<MoveRecord> last = store_.moves(m.id, m.lastMoveNum, m.lastMoveNum);
    if (inPlay(m) && !last.empty() && last[0].foul == EightBallRules::TURN_NOT_PLAYED && last[0].userId != viewer)
        return PushQueue::inGamePayload("lptto");
    payload["mn"] = m.lastMoveNum;
    // The shot ended the match: the watcher reads the match itself, no live one is left.
    if (!inPlay(m)) payload["id"] = Json::Int64(m.id);
    return payload;
}

void LiveMatches::decorate(const MatchRecord& m, long long viewer, Json::Value& r) {
    if (!isLive(m)) return;
    const bool knockout = m.kind == MatchRecord::KIND_KNOCKOUT;
    const int mode = m.mode == PLAY_MODE        ? (knockout ? KNOCKOUT_PLAY_MODE : LIVE_PLAY_MODE)
                     : knockout                 ? KNOCKOUT_COMPLETED_MODE
                     : m.mode == COMPLETED_MODE ? LIVE_COMPLETED_MODE
                                                : LIVE_FORFEITED_MODE;
    r["ms"] = mode * 100 + m.rule;
    r["tt"] = Json::Int64(settings_.liveTurnTime.count());
    if (inPlay(m)) restoreTurn(m);
    long long remaining = 0;
    std::array<long long, 2> clocks{settings_.liveMatchClock.count(), settings_.liveMatchClock.count()};
    bool started = false;
    if (inPlay(m)) {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = clock_();
        Turn& turn = syncTurn(m, now, &started);
        // Until the deadline, which may lie more than a turn ahead while the turn has not begun.
        remaining = std::max<long long>(0, millis(turn.deadline - now));
        // The clocks as the turn found them: the device charges the mover's from the turn's start,
        // which it takes as the deadline less a turn.
        clocks = turn.clockMs;
    }
    if (started) saveTurn(m.id);
    r["tr"] = Json::Int64(remaining);
    r["pmt"] = Json::Int64(clocks[m.sideOf(viewer)]);
    r["omt"] = Json::Int64(clocks[1 - m.sideOf(viewer)]);
}

// ---- the table -------------------------------------------------------------------------------

ServiceAnswer LiveMatches::play(long long user, long long matchId, const Json::Value& params) {
    ServiceAnswer failure;
    // Runs before the turn check, so a shot that comes after the grace finds its turn already
    // forfeited and is refused.
    std::optional<MatchRecord> m = enforce(user, matchId, &failure);
    if (!m) return failure;
    if (!inPlay(*m)) return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    if (m->currentUser != user) return ServiceAnswer::fail(409, NOT_YOUR_TURN);
    // What the device thinks is left of the turn is only checked: the server's own deadline counts.
    if (params.isMember("remaining_time")) {
        std::optional<double> left = MatchService::numberMember(params, "remaining_time");
        if (!left || !std::isfinite(*left)) return ServiceAnswer::fail(422, SHOT_INVALID);
    }
    // A live shot is never queued on the device and sent again, so the stamp check that keeps a
    // resent turn-based shot from counting twice is passed on purpose.
    Json::Value shot = params;
    shot["lu"] = Json::Int64(store_.lastMoveSeqOf(matchId, user));
    ServiceAnswer played =
        service_.play(user, matchId, shot, [this](const MatchRecord& after) { storeTurnWith(after); });
    if (played.status != 200) return played;
    // Read again because m still describes the table before the shot.
    std::optional<MatchRecord> after = store_.findMatch(matchId);
    if (!after) return ServiceAnswer::fail(404, MATCH_NOT_FOUND);
    return service_.recordAnswer(*after, user);
}

ServiceAnswer LiveMatches::postMovements(long long user, long long matchId, const Json::Value& params) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = enforce(user, matchId, &failure);
    if (!m) return failure;
    Json::Value answer(Json::objectValue);
    if (!inPlay(*m)) {
        // For a match that is over, "id" carries the winner's id, not the match's.
        answer["id"] = Json::Int64(m->winner);
        return ServiceAnswer::ok(answer);
    }
    const Json::Value& pm = params["pm"];
    // The order matters: the keys may be looked up only once pm is known to be an object, and the
    // batch size is checked before the samples are read one by one. One bad sample refuses the
    // whole batch.
    if (!pm.isObject() || !pm["mn"].isInt() || !pm["mv"].isArray() || pm["mv"].size() > MAX_BATCH_SAMPLES ||
        !std::all_of(pm["mv"].begin(), pm["mv"].end(), validAimSample))
        return ServiceAnswer::fail(422, BAD_REQUEST);
    // A batch sent after the turn passed is dropped: the watcher is past it.
    if (m->currentUser != user) return ServiceAnswer::ok(answer);
    const int moveNum = pm["mn"].asInt();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point now = clock_();
        AimRate& rate = aimRates_[matchId];
        // Keeps the times of batches taken within the last second. After batches at 0, 200 and 400
        // ms, one at 900 ms is refused, while one at 1000 ms is taken, as the first has just
        // dropped out. Refused batches are not counted.
        rate.lastSecond.erase(std::remove_if(rate.lastSecond.begin(), rate.lastSecond.end(),
                                             [&](Clock::time_point at) { return now - at >= std::chrono::seconds(1); }),
                              rate.lastSecond.end());
        if (rate.lastSecond.size() >= AIM_BATCHES_PER_SECOND || rate.batches >= AIM_BATCHES_PER_TURN)
            return ServiceAnswer::fail(429, SERVER_BUSY);
        rate.lastSecond.push_back(now);
        ++rate.batches;
        Aim& aim = aims_[matchId];
        // A new move number empties the buffer and the delivery positions together; an old
        // position would skip samples of the new move.
        if (aim.moveNum != moveNum) aim = Aim{moveNum, {}, {}};
        for (const Json::Value& sample : pm["mv"])
            if (aim.samples.size() < MAX_AIM_SAMPLES) aim.samples.push_back(sample);
    }
    Json::Value batch(Json::objectValue);
    batch["mn"] = moveNum;
    batch["mv"] = pm["mv"];
    Json::Value payload = PushQueue::inGamePayload("m");
    payload["mid"] = std::to_string(matchId);
    // The batch travels as JSON text inside the payload, in the same form that pollMovements
    // gives.
    payload["pm"] = Json::writeString(Json::StreamWriterBuilder(), batch);
    push_.queue(m->opponentOf(user), payload);
    return ServiceAnswer::ok(answer);
}

// Hands a watcher the samples not yet given to them by polling, at most 64 a call: 150 waiting
// samples go out as 64, 64 and 22. Pushed batches do not move the position, so a sample may reach
// a device both ways.
ServiceAnswer LiveMatches::pollMovements(long long user, long long matchId) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = enforce(user, matchId, &failure);
    if (!m) return failure;
    Json::Value batch(Json::objectValue);
    batch["mv"] = Json::Value(Json::arrayValue);
    if (inPlay(*m) && m->currentUser != user) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = aims_.find(matchId);
        if (it != aims_.end()) {
            Aim& aim = it->second;
            // A reference into the map, so the loop itself moves the position on; a player's first
            // poll starts at zero.
            size_t& given = aim.delivered[user];
            for (; given < aim.samples.size() && batch["mv"].size() < MAX_BATCH_SAMPLES; ++given)
                batch["mv"].append(aim.samples[given]);
            batch["mn"] = aim.moveNum;
        }
    }
    if (batch["mv"].empty()) return ServiceAnswer::ok(Json::Value(Json::objectValue));
    Json::Value payload = PushQueue::inGamePayload("m");
    payload["mid"] = std::to_string(matchId);
    payload["pm"] = Json::writeString(Json::StreamWriterBuilder(), batch);
    return ServiceAnswer::ok(payload);
}

ServiceAnswer LiveMatches::pollMove(long long user, long long matchId, long long moveNum) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = enforce(user, matchId, &failure);
    if (!m) return failure;
    // The device's number is brought into range before the narrowing to int, so a huge value
    // cannot wrap around.
    const int since = static_cast<int>(std::clamp<long long>(moveNum, 0, m->lastMoveNum));
    return ServiceAnswer::ok(movePayload(*m, user, since));
}

ServiceAnswer LiveMatches::replayMoves(long long user, long long matchId, long long moveNum) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = enforce(user, matchId, &failure);
    if (!m) return failure;
    // std::clamp needs its upper bound not below the lower one, hence the inner max. With no move
    // played, from is 1 and the last move 0, an empty range.
    const int from = static_cast<int>(std::clamp<long long>(moveNum, 1, std::max(1, m->lastMoveNum)));
    return ServiceAnswer::ok(service_.replayAnswer(*m, user, from, m->lastMoveNum));
}

}  // namespace server
