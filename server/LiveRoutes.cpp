// Live match calls. Every one needs a session ("auth_token"; 401 without); refusals as for the
// match calls (404 no such match of the caller's, 409 not the caller's turn or not a live match in
// play, 422 a value out of range).
//
// POST start_live_match_with_random: the live match record with its players in "u", or {"q": true}
//      while the caller waits for an opponent; the wait ends after the queue's time-out.
// GET live_match_start: {"t": "i", "i": "lp", "s"}, "s" true once the wait is over.
// GET current_live_match: the caller's live match in play with "u"; {"q": true} while queued; {}
//      (no "id") when there is none.
// PUT play_live_match/<id> {shot members as PUT play, "remaining_time"}: the match record with "u".
// PUT play_movements/<id> {"pm": {"mv", "mn"}}: {} while the match goes on, {"id": winner} once over.
// GET play_movements {"id"}: the aim payload {"t": "i", "i": "m", "mid", "pm"}, {} when nothing new.
// GET polling_live_replay_move {"id", "move_num"}: the payload "nm" ("mn" when the opponent played,
//      "id" when that ended the match), "lptto" or "lpmto" ("id").
// GET live_replay_moves {"id", "move_num"}: the moves from "move_num" on, as GET replay_moves.
// Match records carry "tr" (ms left of the turn), "tt" (ms of a turn), "pmt" and "omt" (ms left of
// the caller's and the opponent's match clock); with "u" come the caller's "cid" and "rv".
#include <memory>

#include "server/Framing.h"
#include "server/LiveMatches.h"
#include "server/MatchRoutes.h"
#include "server/Router.h"
#include "server/Server.h"

namespace server {

namespace {

constexpr const char* ID = "id";
constexpr const char* MOVE_NUM = "move_num";

using Live = std::shared_ptr<LiveMatches>;
using LiveCall = std::function<ServiceAnswer(LiveMatches& live, long long user, const Request& request, const Call& call)>;

long long integer(const Json::Value& params, const char* name) {
    return Framing::integerMember(params, name).value_or(0);
}

}  // namespace

void addLiveRoutes(Router& router, ServerContext& context, const std::shared_ptr<MatchService>& service) {
    Live live = std::make_shared<LiveMatches>(service, context.database, context.push, context.settings.match, context.settings.clock,
                                              context.settings.wallClockMs);
    auto add = [&](const char* method, const char* path, LiveCall call, Router::PathId id = Router::PathId::NONE) {
        // On the server's workers: a shot is played on the server's table, and the clocks may end
        // a turn or a match on any call.
        router.addHeld(method, path, signedInSlow(context, [live, call](long long u, const Request& r, const Call& c) {
                           return call(*live, u, r, c);
                       }), id);
    };
    // The configuration answer names the live match the caller's device resumes at start-up.
    auto configMembers = context.addConfigMembers;
    context.addConfigMembers = [configMembers, live](long long user, const Json::Value& params, Json::Value& answer) {
        if (configMembers) configMembers(user, params, answer);
        if (std::optional<long long> running = live->runningMatchId(user))
            answer["lmid"] = static_cast<Json::Int64>(*running);
    };
    add("POST", "/start_live_match_with_random",
        [](LiveMatches& l, long long u, const Request&, const Call&) { return l.startWithRandom(u); });
    add("GET", "/live_match_start", [](LiveMatches& l, long long u, const Request&, const Call&) { return l.startPoll(u); });
    add("GET", "/current_live_match", [](LiveMatches& l, long long u, const Request&, const Call&) { return l.current(u); });
    add("PUT", "/play_live_match",
        [](LiveMatches& l, long long u, const Request& r, const Call& c) { return l.play(u, r.id().value_or(0), c.params); },
        Router::PathId::NUMBER);
    add("PUT", "/play_movements",
        [](LiveMatches& l, long long u, const Request& r, const Call& c) {
            return l.postMovements(u, r.id().value_or(0), c.params);
        },
        Router::PathId::NUMBER);
    add("GET", "/play_movements",
        [](LiveMatches& l, long long u, const Request&, const Call& c) { return l.pollMovements(u, integer(c.params, ID)); });
    add("GET", "/polling_live_replay_move", [](LiveMatches& l, long long u, const Request&, const Call& c) {
        return l.pollMove(u, integer(c.params, ID), integer(c.params, MOVE_NUM));
    });
    add("GET", "/live_replay_moves", [](LiveMatches& l, long long u, const Request&, const Call& c) {
        return l.replayMoves(u, integer(c.params, ID), integer(c.params, MOVE_NUM));
    });
}

}  // namespace server
