// Match calls. Every one needs a session ("auth_token"; 401 without) and answers a JSON object;
// a refusal answers {"error": code} with 404 (no such match, or not the caller's), 409 (not the
// caller's turn, not allowed in the match's state, or made against an older state) or 422 (a
// value out of range) and changes nothing.
//
// POST start_match_with_bot, start_match_with_random, start_match_with_login {"login"},
//      start_match_with_facebook {"facebook"}, quick_start_match_with_id {"id"}
//   The match list answer (below) with "id" of the new match; a random start with nobody else
//   waiting answers {"q": true, "message": 10308} and the caller waits in the queue. An invitation
//   (by login or id) is refused (409) while the caller has 10 open invitations out or the invited
//   player 30 waiting.
// PUT accept/<id>, reject/<id>, forfeit/<id>: the match list answer. forfeit/<id> of an event
//   run gives the run up (see CompetitionRoutes).
// PUT play/<id> {"cue_id", "force_x", "force_y", "cue_angle", "spin_radius", "spin_angle",
//      "cue_x", "cue_y" (ball in hand only), "guideline_type" (-100 or absent: the match's boost; any other
//      value must be the boost use_boost recorded for the caller in this match, 422 otherwise), "lu"}
//   The server plays the strike on its own table and answers the match list with "id". A live
//   match's shot is refused (409): it goes through PUT play_live_match, which keeps the clocks.
// PUT auto_forfeit/<id>, auto_forfeit_turn/<id>: the match record with the players in "u" and the
//      caller's "cid" and "rv".
// GET matches {"lu"}: {"ha", "hft", "lu", "cr", "fr", "q", "m", "u", "cid", "rv"}; "ha" whether the
//      caller's achievement progress changed since his last answer that showed it, "hft" whether a
//      mini game's free ticket is there, "fr" the matches against social-network friends waiting
//      for the caller; "m" holds
//      every match in play and every open invitation of the caller, then the latest others, 100 in
//      all unless those two kinds are more; each whole when it changed after "lu", else only its
//      counters.
// GET matches/<id>: one match record.
// GET full_replay_moves {"id"}, last_replay_move {"id", "move_num"}, opponent_replay_moves
//      {"id"}, replay_moves {"id", "move_num"}: {"upb", "opb", "mv"}; positions as decimal text
//      with every bit.
// GET config_updates_all: the configuration members ("gc", "items", "v", "lu", "wl", "nwc",
//      "n", "cr", "bt", "rmc", "lmid", and those of the other modules).
#include "server/MatchRoutes.h"

#include <memory>
#include <optional>

#include "server/ChatRoutes.h"
#include "server/ChatStore.h"
#include "server/EconomyStore.h"
#include "server/Framing.h"
#include "server/LiveMatches.h"
#include "server/MatchService.h"
#include "server/MiniGameStore.h"
#include "server/PlayerRoutes.h"
#include "server/Server.h"
#include "server/ServiceContent.h"
#include "server/ServiceStore.h"
#include "server/TournamentRoutes.h"

namespace server {

namespace {

constexpr const char* ID = "id";
constexpr const char* MOVE_NUM = "move_num";
constexpr const char* LAST_UPDATE = "lu";
constexpr const char* LOGIN = "login";
constexpr const char* FACEBOOK = "facebook";

using Service = std::shared_ptr<MatchService>;

}  // namespace

void answerWith(Response& res, const ServiceAnswer& answer) {
    if (answer.status == 200)
        Framing::answer(res, answer.body);
    else
        Framing::answerError(res, answer.status, static_cast<ErrorCode>(answer.error), answer.body);
}

Handler signedIn(ServerContext& context, UserCall call) {
    ServerContext* ctx = &context;
    return Framing::framed(context.settings.minimumApi, [ctx, call](const Request& request, const Call& c, Response& res) {
        std::optional<long long> user = Framing::authenticate(c, ctx->store, res);
        if (!user) return;
        answerWith(res, call(*user, request, c));
    });
}

HeldHandler signedInSlow(ServerContext& context, UserCall call) {
    ServerContext* ctx = &context;
    return Framing::framedHeld(context.settings.minimumApi, [ctx, call](const Request& request, const Call& c,
                                                                       std::shared_ptr<HeldAnswer> answer) {
        Response refusal;
        std::optional<long long> user = Framing::authenticate(c, ctx->store, refusal);
        if (!user) {
            answer->send(std::move(refusal));
            return;
        }
        ctx->offloadTable([ctx, call, request, c, answer, user] {
            Response res;
            try {
                answerWith(res, call(*user, request, c));
            } catch (const std::exception& e) {
                ctx->log("internal error on " + request.method + " " + request.path + ": " + e.what());
                Framing::answerError(res, 500, INTERNAL_ERROR);
            }
            answer->send(std::move(res));
        });
    });
}

namespace {

long long integer(const Json::Value& params, const char* name, long long fallback) {
    return Framing::integerMember(params, name).value_or(fallback);
}

}  // namespace

void addMatchRoutes(Router& router, ServerContext& context) {
    MatchSettings settings = context.settings.match;
    settings.minimumApi = context.settings.minimumApi;
    ServerContext* ctx = &context;
    auto store = std::make_shared<MatchStore>(context.database);
    // The service keeps its store alive; both live as long as the routes that hold them.
    Service service(new MatchService(context.store, *store, context.push, settings,
                                     [ctx](const std::string& line) { ctx->log(line); }),
                    [store](MatchService* s) { delete s; });

    context.addSignInMembers([service](long long user, Json::Value& answer) { service->addSignInMembers(user, answer); });
    context.isComputerIdle = [service] { return service->isComputerIdle(); };
    auto chats = std::make_shared<ChatStore>(context.database);
    service->setChatCount([chats](long long matchId, long long viewer) { return chats->receivedCount(matchId, viewer); });
    service->setSocialUser([ctx](const std::string& profileId) -> std::optional<long long> {
        return ctx->userForSocialProfile ? ctx->userForSocialProfile(profileId) : std::nullopt;
    });
    service->setSocialProfileOf([ctx](long long user) -> std::optional<std::string> {
        return ctx->socialProfileOfUser ? ctx->socialProfileOfUser(user) : std::nullopt;
    });
    context.playerRecord = [service](long long user) { return service->playerRecord(user); };
    auto tickets = std::make_shared<MiniGameStore>(context.database);
    auto social = std::make_shared<ServiceStore>(context.database);
    service->setAnswerHooks(
        [ctx, tickets](long long user, Json::Value& answer) {
            answer["ha"] = ctx->achievementsChanged && ctx->achievementsChanged(user);
            bool free = false;
            for (int game = 0; game < EconomyStore::TICKET_GAMES && !free; ++game)
                free = tickets->secondsToFreeTicket(user, game, ctx->settings.wallClock(),
                                                    ctx->settings.freeTicketSeconds) == 0;
            answer["hft"] = free;
        },
        [ctx](long long user, Json::Value& answer) {
            if (ctx->addPlayerStats) ctx->addPlayerStats(user, answer);
        },
        [social](long long user, long long other) { return social->areFriends(user, other); });
    addChatRoutes(router, context, service, store, chats);
    service->setLeaguePoints([ctx](long long user, int points, long long endedAt) {
        if (ctx->addLeaguePoints) ctx->addLeaguePoints(user, points, endedAt);
    });

    auto path = [](const Request& request) { return request.id().value_or(0); };
    router.add("POST", "/start_match_with_bot",
               signedIn(context, [service](long long u, const Request&, const Call&) { return service->startWithBot(u); }));
    router.add("POST", "/start_match_with_random", signedIn(context, [service](long long u, const Request&, const Call&) {
                   return service->startWithRandom(u);
               }));
    router.add("POST", "/start_match_with_login", signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->startWithLogin(u, Framing::text(c.params, LOGIN));
               }));
    router.add("POST", "/start_match_with_facebook",
               signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->startWithFacebook(u, Framing::text(c.params, FACEBOOK));
               }));
    router.add("POST", "/quick_start_match_with_id",
               signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->startWithId(u, integer(c.params, ID, 0));
               }));
    router.add("PUT", "/accept", signedIn(context, [service, path](long long u, const Request& r, const Call&) {
                   return service->accept(u, path(r));
               }), Router::PathId::NUMBER);
    router.add("PUT", "/reject", signedIn(context, [service, path](long long u, const Request& r, const Call&) {
                   return service->reject(u, path(r));
               }), Router::PathId::NUMBER);
    router.add("PUT", "/forfeit", signedIn(context, [service, path, ctx](long long u, const Request& r, const Call&) {
                   // An event run is given up through the same call; the event routes keep it.
                   if (ctx->giveUpRun)
                       if (std::optional<bool> ended = ctx->giveUpRun(u, path(r)))
                           return *ended ? service->matches(u, 0) : ServiceAnswer::fail(404, MATCH_NOT_FOUND);
                   return service->forfeit(u, path(r));
               }), Router::PathId::NUMBER);
    router.add("PUT", "/auto_forfeit", signedIn(context, [service, path](long long u, const Request& r, const Call&) {
                   return service->autoForfeit(u, path(r));
               }), Router::PathId::NUMBER);
    router.add("PUT", "/auto_forfeit_turn", signedIn(context, [service, path](long long u, const Request& r, const Call&) {
                   return service->autoForfeitTurn(u, path(r));
               }), Router::PathId::NUMBER);
    router.addHeld("PUT", "/play", signedInSlow(context, [service, path](long long u, const Request& r, const Call& c) {
                       return service->playTurnBased(u, path(r), c.params);
                   }), Router::PathId::NUMBER);
    router.add("GET", "/matches", signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->matches(u, integer(c.params, LAST_UPDATE, 0));
               }));
    router.add("GET", "/matches", signedIn(context, [service, path](long long u, const Request& r, const Call&) {
                   return service->match(u, path(r));
               }), Router::PathId::NUMBER);

    router.add("GET", "/full_replay_moves", signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->fullReplay(u, integer(c.params, ID, 0));
               }));
    router.add("GET", "/last_replay_move", signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->lastReplayMove(u, integer(c.params, ID, 0), integer(c.params, MOVE_NUM, 0));
               }));
    router.add("GET", "/opponent_replay_moves", signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->opponentReplay(u, integer(c.params, ID, 0));
               }));
    router.add("GET", "/replay_moves", signedIn(context, [service](long long u, const Request&, const Call& c) {
                   return service->replayMoves(u, integer(c.params, ID, 0), integer(c.params, MOVE_NUM, 0));
               }));

    // A fresh install asks before anybody has signed in: a call without a session token gets the
    // members that need no player (a token that names no session is still refused).
    router.add("GET", "/config_updates_all",
               Framing::framed(context.settings.minimumApi, [service, ctx](const Request&, const Call& c, Response& res) {
                   std::optional<long long> u;
                   if (!c.authToken.empty()) {
                       u = Framing::authenticate(c, ctx->store, res);
                       if (!u) return;
                   }
                   Json::Value answer = service->configMembers(u);
                   addServiceConfig(answer, ctx->settings);
                   if (u && ctx->addConfigMembers) ctx->addConfigMembers(*u, c.params, answer);
                   answerWith(res, ServiceAnswer::ok(answer));
               }));

    addPlayerRoutes(router, context, service);
    addLiveRoutes(router, context, service);
    addTournamentRoutes(router, context, service);
}

}  // namespace server
