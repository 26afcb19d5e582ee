// Timed events. Every call needs a session ("auth_token"; 401 without).
//
// The catalogue below holds a few clear-table events, each with its own table, ball layout,
// length and reward bands. Each kind runs one event at a time: when it has ended, the next call
// that lists the events starts the next one for the kind's full length. A player enters an event
// as often as the fees allow: the first entry is free, the next two need a watched video (or, in
// its place, 100 coins), later ones cost coins (100, 200, 500, then 500 more for each entry). An entry is a run: a match of
// the player alone on the event's table (state 5051, a timed clear-table run), whose id comes from
// a range of its own. Entrants are ranked by their best finished run, the lower time first (ties
// by the lower user id); once the event has ended its result can be claimed once, and pays the
// prize of the band that holds the rank.
//
// GET mini_game_competitions: {"c": [{"id", "cid" table, "ms" run state, "tr" seconds left, "e"
//   entries made, "r" rank or null, "mid" run in progress or null, "s" best score or null,
//   "rs": [{"br", "wr", "c": prize by balance, "i", "s" best score within the band or null}],
//   "b": [{"x", "y"} or {} for a ball off the table]}]}: the ended events whose result the caller
//   has not claimed, then every running event.
// POST mini_game_competitions/enter {"id", "has_watched_video", "video_token"}: the run (a match
//   record as the match calls send it) with "cs" (the run's elapsed milliseconds) and "cr"
//   (balances). A run in progress is answered again without a fee. An entry paid by a video needs
//   "has_watched_video" and, in "video_token", the id of a completion the ad network reported for
//   this player and this event that no entry has used; the entry uses it up. Without the flag such
//   an entry costs the coins of its count (100) instead. 404: no such event;
//   409: the event has ended (11001), no such completion (11003), or the coins do not cover the
//   fee (10702); nothing is taken then.
// POST ad_rewards {"data", "signature"}: the ad network's own call when a player has watched a
//   rewarded video to its end. "data" is the network's record, a JSON object text with "network",
//   "user_id", "custom_data" (the event's id, as text), "transaction_id" and "completed_at";
//   "signature" is its Ed25519 signature (base64) by the network's key, whose public half the
//   server is given (Settings::adRewardKeyFile). 200 {} once recorded (a record sent again stays
//   one completion); 400: no record; 403: not signed by the network, or no key (11010); 404: no
//   such event.
// POST mini_game_competitions/play {"id" run, "cue_id", "force_x", "force_y", "cue_angle",
//   "spin_radius", "spin_angle", "cue_x", "cue_y", "guideline_type", "score"}: plays the strike on
//   the server's table from where the run's cue ball stands (a potted cue ball comes back to the
//   table's head), and answers the run as enter does. The run's time is the server's own, from the
//   entry to the arrival of the last shot; the device's "score" is only what it showed. Once no
//   object ball is left the run is over (state 5150): "cs" is its time, with "r" the rank, "st"
//   shots, "bc" balls potted, "a" the share of shots that potted a ball, "as" the average
//   milliseconds a shot, "ib" whether it beat the player's best. 404: not the caller's run; 409:
//   the run is over or given up (10302), the event has ended (11001), or another shot of the run
//   came first (10303); 422: a strike the table cannot take.
// PUT forfeit/<run id> (the match call) gives a run in progress up: no time is kept for it.
// GET mini_game_competitions/leaderboard {"id", "top", "bottom"}: the ranks top to bottom
//   (inclusive) of the one ranking above; {"l": [{"u" user, "r" rank, "s" best score}], "r" the
//   caller's rank or null, "os" the caller's best score or null, "u": the page's players and the
//   caller}. A page past the last rank is empty. 400: "top" or "bottom" is not a whole number,
//   "top" is below 1, "bottom" below "top", or the page spans more than 100 ranks; 404: no such
//   event.
// POST mini_game_competitions/view_result {"id"}: {"r": balances after the prize}. 409: the event
//   is still running (11002) or there is nothing to claim, being claimed already or never entered
//   (11004).
#include "server/CompetitionRoutes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/Bank.h"
#include "server/CompetitionStore.h"
#include "server/Framing.h"
#include "server/MatchRoutes.h"
#include "server/MatchStore.h"
#include "server/PlayerRecord.h"
#include "server/PurchaseVerifier.h"
#include "server/Server.h"
#include "server/StrikeCall.h"

namespace server {

namespace {

constexpr int RUN_STATE = 5051;       // a timed clear-table run: mode 50, rule 51
constexpr int FINISHED_STATE = 5150;  // a finished run: mode 51, rule 50
constexpr int FREE_ENTRY = 0;
constexpr int WATCH_VIDEO = -1;
constexpr std::array<int, 6> ENTRY_CREDITS = {0, 100, 100, 100, 200, 500};
constexpr int HOUR = 3600;
constexpr int DAY = 24 * HOUR;
constexpr long long MAX_PAGE = 100;
// How far, in table units, a shot's "cue_x"/"cue_y" may lie from where the run's cue ball stands:
// the device strikes from the spot the server sent, so this only absorbs rounding; a shot played
// moves the cue ball much farther.
constexpr double CUE_BALL_TOLERANCE = 0.01;

struct Band {
    int bestRank, worstRank;
    std::array<int, 3> prize;  // coins, friend coins, gems
};

struct Kind {
    int kind;
    int tableId;
    int seconds;
    std::vector<std::pair<int, TablePoint>> balls;  // ball number and spot; others are off the table
    std::vector<Band> bands;
};

// Spots in table units (2200 x 1200, the cloth 100 to 2100 by 100 to 1100).
const std::vector<Kind>& catalogue() {
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> k;
        k.push_back({1, 1, 2 * DAY,
                     {{0, {550, 600}}, {1, {1500, 600}}, {2, {1650, 450}}, {3, {1650, 750}}},
                     {{1, 1, {500, 0, 5}}, {2, 3, {300, 0, 0}}, {4, 10, {150, 0, 0}}, {11, 100, {50, 0, 0}}}});
        k.push_back({2, 2, DAY,
                     {{0, {550, 600}},
                      {1, {1000, 300}},
                      {2, {1300, 900}},
                      {3, {1600, 400}},
                      {4, {1800, 800}},
                      {5, {1200, 600}},
                      {6, {1750, 600}}},
                     {{1, 1, {800, 0, 0}}, {2, 5, {400, 0, 0}}, {6, 20, {100, 0, 0}}}});
        std::vector<std::pair<int, TablePoint>> rack;
        const BallLayout full = ShotTable::rack();
        for (int i = 0; i < BALL_COUNT; ++i) rack.emplace_back(i, full[i]);
        k.push_back({3, 3, 3 * DAY, rack,
                     {{1, 1, {1000, 0, 10}}, {2, 3, {0, 0, 5}}, {4, 10, {250, 0, 0}}, {11, 50, {100, 0, 0}}}});
        return k;
    }();
    return kinds;
}

const Kind* kindOf(int kind) {
    for (const Kind& k : catalogue())
        if (k.kind == kind) return &k;
    return nullptr;
}

// The kind's table, or the one the settings put on every event's table.
BallLayout layoutOf(const Kind& kind, const Settings& settings) {
    BallLayout layout;
    for (TablePoint& p : layout) p = {OFF_TABLE, OFF_TABLE};
    if (settings.competitionBalls.empty()) {
        for (const auto& [number, spot] : kind.balls) layout[static_cast<size_t>(number)] = spot;
        return layout;
    }
    for (const auto& [number, x, y] : settings.competitionBalls)
        if (number >= 0 && number < BALL_COUNT)
            layout[static_cast<size_t>(number)] = {x, y};
    return layout;
}

bool isCleared(const BallLayout& balls) {
    for (int i = 1; i < BALL_COUNT; ++i)
        if (!isOffTable(balls[static_cast<size_t>(i)])) return false;
    return true;
}

std::string percent(int part, int whole) {
    return std::to_string(whole > 0 ? (part * 100 + whole / 2) / whole : 0) + "%";
}

// The coin fee of the next entry after n, FREE_ENTRY or WATCH_VIDEO.
int feeAfter(int n) {
    if (n <= 0) return FREE_ENTRY;
    if (n <= 2) return WATCH_VIDEO;
    if (n < static_cast<int>(ENTRY_CREDITS.size())) return ENTRY_CREDITS[static_cast<size_t>(n)];
    const int last = ENTRY_CREDITS.back();
    return (n - static_cast<int>(ENTRY_CREDITS.size() - 1)) * last + last;
}

Json::Value listOf(const std::array<int, 3>& values) {
    Json::Value list(Json::arrayValue);
    for (int value : values) list.append(value);
    return list;
}

struct Competitions {
    ServerContext& server;
    CompetitionStore store;
    std::unique_ptr<Bank> bank;
    // The entrants' public records.
    MatchStore matches;
    // The ad network's key, which its completed-video records are signed with.
    PurchaseVerifier videoVerifier;

    long long now() const { return server.settings.wallClock(); }
    long long nowMs() const { return server.settings.wallClockMs(); }

    // Every kind's running event, started when it has none.
    std::vector<Competition> running() {
        std::vector<Competition> events;
        server.database.transaction([&] {
            const long long t = now();
            for (const Kind& kind : catalogue()) {
                std::optional<Competition> latest = store.latestOfKind(kind.kind);
                if (!latest || latest->endsAt <= t) {
                    const long long id = store.addCompetition(kind.kind, t, t + kind.seconds);
                    latest = Competition{id, kind.kind, t, t + kind.seconds};
                }
                events.push_back(*latest);
            }
        });
        return events;
    }

    Json::Value eventJson(const Competition& event, long long user) {
        const Kind* kind = kindOf(event.kind);
        const std::optional<RankedEntrant> own = store.standing(event.id, user);
        const std::optional<CompetitionEntry> entry = store.entry(event.id, user);
        Json::Value e(Json::objectValue);
        e["id"] = Json::Int64(event.id);
        e["cid"] = kind ? kind->tableId : 0;
        e["ms"] = RUN_STATE;
        e["tr"] = Json::Int64(std::max<long long>(0, event.endsAt - now()));
        e["e"] = entry ? entry->entries : 0;
        e["r"] = own ? Json::Value(Json::Int64(own->rank)) : Json::Value();
        e["s"] = own ? Json::Value(own->best) : Json::Value();
        e["mid"] = entry && entry->runId != 0 ? Json::Value(Json::Int64(entry->runId)) : Json::Value();
        Json::Value bands(Json::arrayValue);
        if (kind)
            for (size_t i = 0; i < kind->bands.size(); ++i) {
                const Band& band = kind->bands[i];
                Json::Value b(Json::objectValue);
                b["br"] = band.bestRank;
                b["wr"] = band.worstRank;
                b["c"] = listOf(band.prize);
                b["i"] = static_cast<int>(i);
                // The best score within the band is the one of its first rank, when anyone holds it.
                const std::vector<RankedEntrant> first = store.rankRange(event.id, band.bestRank, band.bestRank);
                b["s"] = first.empty() ? Json::Value() : Json::Value(first.front().best);
                bands.append(b);
            }
        e["rs"] = bands;
        Json::Value balls(Json::arrayValue);
        if (kind)
            for (const TablePoint& p : layoutOf(*kind, server.settings)) {
                Json::Value ball(Json::objectValue);
                if (!isOffTable(p)) {
                    ball["x"] = p.x;
                    ball["y"] = p.y;
                }
                balls.append(ball);
            }
        e["b"] = balls;
        return e;
    }

    Json::Value runJson(const CompetitionRun& run) const {
        Json::Value r(Json::objectValue);
        r["id"] = Json::Int64(run.id);
        r["ua"] = 0;
        r["sslu"] = 0;
        r["ms"] = run.state;
        r["cui"] = Json::Int64(run.userId);
        r["o"] = 0;
        r["cug"] = 0;
        r["oug"] = 0;
        r["gt"] = 0;
        r["bgcm"] = -1;
        r["bc"] = false;
        r["wui"] = -1;
        r["ct"] = false;
        r["lmn"] = 0;
        r["ssr"] = false;
        r["fft"] = 0;
        Json::Value balls(Json::arrayValue);
        for (int i = 0; i < BALL_COUNT; ++i) {
            Json::Value ball(Json::objectValue);
            ball["bid"] = Json::Int64(run.id * BALL_COUNT + i);
            ball["x"] = run.balls[static_cast<size_t>(i)].x;
            ball["y"] = run.balls[static_cast<size_t>(i)].y;
            balls.append(ball);
        }
        r["bp"] = balls;
        r["cs"] = run.score ? Json::Int64(*run.score) : Json::Int64(std::max<long long>(0, nowMs() - run.startedAtMs));
        return r;
    }
};

std::optional<long long> idOf(const Json::Value& params) {
    return Framing::integerMember(params, "id");
}

void list(Competitions& c, long long user, Response& res) {
    // A result waiting to be claimed comes first, where the list opens.
    Json::Value events(Json::arrayValue);
    for (const Competition& event : c.store.unclaimed(user, c.now())) events.append(c.eventJson(event, user));
    for (const Competition& event : c.running()) events.append(c.eventJson(event, user));
    Json::Value answer(Json::objectValue);
    answer["c"] = events;
    Framing::answer(res, answer);
}

void enter(Competitions& c, long long user, const Call& call, Response& res) {
    const std::optional<long long> id = idOf(call.params);
    const std::optional<Competition> event = id ? c.store.competition(*id) : std::nullopt;
    const Kind* kind = event ? kindOf(event->kind) : nullptr;
    if (!kind) {
        Framing::answerError(res, 404, COMPETITION_NOT_FOUND);
        return;
    }
    const bool watched = call.params["has_watched_video"].isBool() && call.params["has_watched_video"].asBool();
    const std::string videoToken = Framing::text(call.params, "video_token");
    std::optional<ErrorCode> refusal;
    CompetitionRun run;
    Wallet wallet;
    c.bank->transaction([&] {
        if (event->endsAt <= c.now()) {
            refusal = COMPETITION_ENDED;
            return;
        }
        CompetitionEntry entry = c.store.entry(event->id, user).value_or(CompetitionEntry{event->id, user, 0, 0, std::nullopt, false});
        wallet = c.bank->wallet(user);
        if (entry.runId != 0)
            if (std::optional<CompetitionRun> current = c.store.run(entry.runId); current && !current->score) {
                run = *current;
                return;
            }
        int fee = feeAfter(entry.entries);
        if (fee == WATCH_VIDEO) {
            // The flag alone is the device's word; only a completion the network reported counts.
            // Without the flag the entry takes the coins of its count instead, the paid alternative
            // offered when no video can be shown.
            if (!watched)
                fee = ENTRY_CREDITS[static_cast<size_t>(entry.entries)];
            else if (videoToken.empty() || !c.store.useWatchedVideo(videoToken, event->id, user)) {
                refusal = COMPETITION_VIDEO_REQUIRED;
                return;
            }
        }
        if (fee > 0) {
            if (wallet.credits[0] < fee) {
                refusal = NOT_ENOUGH_CREDITS;
                return;
            }
            wallet.credits[0] -= fee;
            c.bank->saveWallet(user, wallet);
        }
        run = CompetitionRun{0, event->id, user, RUN_STATE, layoutOf(*kind, c.server.settings), c.nowMs(), std::nullopt};
        run.id = c.store.insertRun(run);
        ++entry.entries;
        entry.runId = run.id;
        c.store.saveEntry(entry);
    });
    if (refusal) {
        Framing::answerError(res, 409, *refusal);
        return;
    }
    Json::Value answer = c.runJson(run);
    answer["cr"] = listOf(wallet.credits);
    Framing::answer(res, answer);
}

void leaderboard(Competitions& c, long long user, const Call& call, Response& res) {
    const std::optional<long long> top = Framing::integerMember(call.params, "top");
    const std::optional<long long> bottom = Framing::integerMember(call.params, "bottom");
    if (!top || !bottom || *top < 1 || *bottom < *top || *bottom - *top >= MAX_PAGE) {
        Framing::answerError(res, 400, BAD_REQUEST);
        return;
    }
    const std::optional<long long> id = idOf(call.params);
    const std::optional<Competition> event = id ? c.store.competition(*id) : std::nullopt;
    if (!event) {
        Framing::answerError(res, 404, COMPETITION_NOT_FOUND);
        return;
    }
    Json::Value rows(Json::arrayValue);
    Json::Value players(Json::arrayValue);
    for (const RankedEntrant& entrant : c.store.rankRange(event->id, *top, *bottom)) {
        Json::Value row(Json::objectValue);
        row["u"] = Json::Int64(entrant.userId);
        row["r"] = Json::Int64(entrant.rank);
        row["s"] = entrant.best;
        rows.append(row);
        if (entrant.userId != user) players.append(c.server.playerRecord(entrant.userId));
    }
    // The caller's own record comes with every page: the pinned row shows it.
    players.append(c.server.playerRecord(user));
    const std::optional<RankedEntrant> own = c.store.standing(event->id, user);
    Json::Value answer(Json::objectValue);
    answer["l"] = rows;
    answer["r"] = own ? Json::Value(Json::Int64(own->rank)) : Json::Value();
    answer["os"] = own ? Json::Value(own->best) : Json::Value();
    answer["u"] = players;
    Framing::answer(res, answer);
}

void play(Competitions& c, long long user, const Call& call, ServiceAnswer& out) {
    // The time of the shot is its arrival, before the table has played it.
    const long long arrivedAtMs = c.nowMs();
    const std::optional<long long> id = idOf(call.params);
    const std::optional<CompetitionRun> run = id ? c.store.run(*id) : std::nullopt;
    if (!run || run->userId != user) {
        out = ServiceAnswer::fail(404, MATCH_NOT_FOUND);
        return;
    }
    const std::optional<Competition> event = c.store.competition(run->competitionId);
    const Kind* kind = event ? kindOf(event->kind) : nullptr;
    const std::optional<CompetitionEntry> entry = c.store.entry(run->competitionId, user);
    if (!kind || run->score || !entry || entry->runId != run->id) {
        out = ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
        return;
    }
    if (event->endsAt <= c.now()) {
        out = ServiceAnswer::fail(409, COMPETITION_ENDED);
        return;
    }
    std::optional<Strike> strike =
        strikeOfCall(call.params, [&c, user](int cueId) { return c.bank->owns(user, cueId); }, out);
    if (!strike) return;
    const std::optional<double> cueX = MatchService::numberMember(call.params, "cue_x");
    const std::optional<double> cueY = MatchService::numberMember(call.params, "cue_y");
    if (!cueX || !cueY || !std::isfinite(*cueX) || !std::isfinite(*cueY)) {
        out = ServiceAnswer::fail(422, SHOT_INVALID);
        return;
    }
    // The shot names where it was struck from: a copy of a shot already played (a retry, a
    // replay) names where the cue ball stood before it and is not played again.
    if (std::hypot(*cueX - run->balls[0].x, *cueY - run->balls[0].y) > CUE_BALL_TOLERANCE) {
        out = ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);
        return;
    }
    // No ball in hand in a run: the cue ball is struck where the server's table left it.
    strike->cueBall = run->balls[0];
    const ShotResult result = ShotTable::simulate(run->balls, *strike);
    BallLayout after = result.balls;
    if (isOffTable(after[0])) {
        const TablePoint head = layoutOf(*kind, c.server.settings)[0];
        after[0] = ShotTable::nearestValidCueBallPosition(after, head, true);
    }
    const int potted = static_cast<int>(
        std::count_if(result.pocketed.begin(), result.pocketed.end(), [](int ball) { return ball != 0; }));
    const bool cleared = isCleared(after);

    CompetitionRun kept = *run;
    CompetitionRunStats stats;
    bool inStep = true, ended = false, best = false;
    c.server.database.transaction([&] {
        // The table played outside the transaction: a shot of the same run that came in
        // meanwhile wins, and this one is not kept.
        const std::optional<CompetitionRun> now = c.store.run(run->id);
        if (!now || now->score || !(now->balls == run->balls)) {
            inStep = false;
            return;
        }
        // Nothing is kept past the end, so that an ended event's ranking is final.
        const std::optional<Competition> current = c.store.competition(run->competitionId);
        if (!current || current->endsAt <= c.now()) {
            ended = true;
            return;
        }
        stats = c.store.runStats(run->id);
        stats.shots += 1;
        stats.pocketed += potted;
        stats.pottingShots += potted > 0 ? 1 : 0;
        stats.lastShotAtMs = arrivedAtMs;
        stats.simulatedMs += std::llround(result.seconds * 1000);
        kept.balls = after;
        kept.state = cleared ? FINISHED_STATE : RUN_STATE;
        c.store.saveRunShot(run->id, after, kept.state, stats);
        if (!cleared) return;
        // A player watches every shot until its balls rest: a run takes at least its shots' table
        // time, however quickly they were sent.
        const long long span = arrivedAtMs - run->startedAtMs;
        const int time = static_cast<int>(std::clamp<long long>(std::max(span, stats.simulatedMs), 0, INT32_MAX));
        const std::optional<CompetitionEntry> before = c.store.entry(run->competitionId, user);
        best = !before || !before->best || time < *before->best;
        c.store.finishRun(run->id, time);
        kept.score = time;
    });
    if (!inStep) {
        out = ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);
        return;
    }
    if (ended) {
        out = ServiceAnswer::fail(409, COMPETITION_ENDED);
        return;
    }
    Json::Value answer = c.runJson(kept);
    if (cleared) {
        // Ranked once the finish is committed, from the counted ranking.
        const std::optional<RankedEntrant> own = c.store.standing(run->competitionId, user);
        answer["r"] = own ? Json::Value(Json::Int64(own->rank)) : Json::Value();
        answer["st"] = stats.shots;
        answer["bc"] = stats.pocketed;
        answer["a"] = percent(stats.pottingShots, stats.shots);
        answer["as"] = stats.shots > 0 ? *kept.score / stats.shots : 0;
        answer["ib"] = best;
        c.server.log("user " + std::to_string(user) + " cleared event " + std::to_string(run->competitionId) +
                     " in " + std::to_string(*kept.score) + " ms");
    }
    out = ServiceAnswer::ok(answer);
}

// nullopt when the id is no run; else whether the player's run in progress was given up.
std::optional<bool> giveUp(Competitions& c, long long user, long long id) {
    if (id <= CompetitionStore::RUN_ID_BASE) return std::nullopt;
    const std::optional<CompetitionRun> run = c.store.run(id);
    if (!run || run->userId != user) return false;
    return c.store.abandonRun(id);
}

void viewResult(Competitions& c, long long user, const Call& call, Response& res) {
    const std::optional<long long> id = idOf(call.params);
    const std::optional<Competition> event = id ? c.store.competition(*id) : std::nullopt;
    const Kind* kind = event ? kindOf(event->kind) : nullptr;
    if (!kind) {
        Framing::answerError(res, 404, COMPETITION_NOT_FOUND);
        return;
    }
    std::optional<ErrorCode> refusal;
    Wallet wallet;
    long long prized = 0;
    // An ended event takes no more runs, so its ranking is final: read once, before the claim's
    // transaction.
    const std::optional<RankedEntrant> own = event->endsAt <= c.now() ? c.store.standing(event->id, user) : std::nullopt;
    c.bank->transaction([&] {
        if (event->endsAt > c.now()) {
            refusal = COMPETITION_NOT_ENDED;
            return;
        }
        std::optional<CompetitionEntry> entry = c.store.entry(event->id, user);
        if (!entry || entry->claimed) {
            refusal = COMPETITION_NOTHING_TO_CLAIM;
            return;
        }
        wallet = c.bank->wallet(user);
        if (own)
            for (const Band& band : kind->bands)
                if (band.bestRank <= own->rank && own->rank <= band.worstRank) {
                    for (size_t t = 0; t < wallet.credits.size(); ++t) wallet.credits[t] += band.prize[t];
                    prized = own->rank;
                    break;
                }
        c.bank->saveWallet(user, wallet);
        entry->claimed = true;
        entry->runId = 0;
        c.store.saveEntry(*entry);
    });
    if (refusal) {
        Framing::answerError(res, 409, *refusal);
        return;
    }
    if (prized)
        c.server.log("user " + std::to_string(user) + " claimed event " + std::to_string(event->id) + " at rank " +
                     std::to_string(prized));
    Json::Value answer(Json::objectValue);
    answer["r"] = listOf(wallet.credits);
    Framing::answer(res, answer);
}

void watchedVideo(Competitions& c, const Request& req, Response& res) {
    const std::optional<Json::Value> body = req.jsonBody();
    const std::string data = body ? Framing::text(*body, "data") : "";
    const std::string signature = body ? Framing::text(*body, "signature") : "";
    if (data.empty() || signature.empty()) {
        Framing::answerError(res, 400, BAD_REQUEST);
        return;
    }
    Json::Value record;
    if (c.videoVerifier.verifyObject(data, signature, &record) != PurchaseVerifier::Outcome::VERIFIED) {
        Framing::answerError(res, 403, AD_REWARD_INVALID);
        return;
    }
    const std::optional<long long> user = Framing::integerMember(record, "user_id");
    const std::optional<long long> eventId = Framing::integerMember(record, "custom_data");
    const std::optional<long long> completedAt = Framing::integerMember(record, "completed_at");
    const std::string transaction = Framing::text(record, "transaction_id");
    if (!user || !eventId || !completedAt || transaction.empty()) {
        Framing::answerError(res, 403, AD_REWARD_INVALID);
        return;
    }
    if (!c.store.competition(*eventId)) {
        Framing::answerError(res, 404, COMPETITION_NOT_FOUND);
        return;
    }
    if (c.store.addWatchedVideo({transaction, *eventId, *user, Framing::text(record, "network"), *completedAt}))
        c.server.log("user " + std::to_string(*user) + " watched a video for event " + std::to_string(*eventId));
    Framing::answer(res, Json::Value(Json::objectValue));
}

}  // namespace

void addCompetitionRoutes(Router& router, ServerContext& context) {
    auto competitions =
        std::shared_ptr<Competitions>(new Competitions{context, CompetitionStore(context.database), openBank(context.database),
                                          MatchStore(context.database), PurchaseVerifier(context.settings.adRewardKeyFile)});
    auto signedIn = [competitions](std::function<void(Competitions&, long long, const Call&, Response&)> handler) {
        return Framing::framed(competitions->server.settings.minimumApi,
                               [competitions, handler](const Request&, const Call& call, Response& res) {
                                   if (std::optional<long long> user =
                                           Framing::authenticate(call, competitions->server.store, res))
                                       handler(*competitions, *user, call, res);
                               });
    };
    router.add("GET", "/mini_game_competitions",
               signedIn([](Competitions& c, long long user, const Call&, Response& res) { list(c, user, res); }));
    router.add("POST", "/mini_game_competitions/enter",
               signedIn([](Competitions& c, long long user, const Call& call, Response& res) { enter(c, user, call, res); }));
    router.add("GET", "/mini_game_competitions/leaderboard",
               signedIn([](Competitions& c, long long user, const Call& call, Response& res) {
                   leaderboard(c, user, call, res);
               }));
    router.addHeld("POST", "/mini_game_competitions/play",
                   signedInSlow(context, [competitions](long long user, const Request&, const Call& call) {
                       ServiceAnswer answer;
                       play(*competitions, user, call, answer);
                       return answer;
                   }));
    context.giveUpRun = [competitions](long long user, long long id) { return giveUp(*competitions, user, id); };
    router.add("POST", "/mini_game_competitions/view_result",
               signedIn([](Competitions& c, long long user, const Call& call, Response& res) {
                   viewResult(c, user, call, res);
               }));
    // The network calls without a player's session: its signature is what it is checked by.
    router.add("POST", "/ad_rewards",
               [competitions](const Request& req, Response& res) { watchedVideo(*competitions, req, res); });
}

}  // namespace server
