// The ticket mini games. Every call needs a session ("auth_token"; 401 without).
//
// GET mini_game_config {"type": 0 skill shot, 1 prize wheel}:
//   {"t": tickets by game, "c": [{"id", "r", "v"}] the game's prizes, "rft", "wft": each game's
//    ticket state (0 a free ticket is there, 1 bought tickets only, 2 none at all)}; the skill
//   shot adds its match id "id" and the ball positions "bp" [{"x", "y"}] as decimal texts.
// POST play_rebound {"cue_id", "force_x", "force_y", "cue_angle", "spin_radius", "spin_angle",
//   "guideline_type"}: spends a ticket of the skill shot, the free one first, plays the shot on
//   the server's table from the sent cue values and pays the prize of where the cue ball stops.
//   {"r": the prize's id, 50001 nothing won, 60001 the right cushion never reached; "t": seconds
//    to the next free ticket; "cr": balances, "bt": boost stocks, "tk": tickets by game; "rft",
//    "wft"}. 409 {"error": 10800, "tk", "rft", "wft"} without a ticket; 422 for a shot the
//   table cannot take or a cue the player does not own.
// POST spin_wheel {"displacement", "pos", "id"}: spends a spin of the prize wheel, the free one
//   first, draws the sector from the server's own random source (every sector alike), pays its
//   prize and answers in "displacement" the turn that stops the wheel on it: the one nearest the
//   displacement the device predicted from the fling, in its direction (forward for 0), so the
//   asked figure chooses only the whole turns. "id" must be the caller and "pos" the position the
//   server holds (each wheel configuration sets it to 0): 409 {"error": 10801} otherwise.
//   {"displacement", "t", "cr", "bt", "tk", "rft", "wft"}; 409 {"error": 10800, ...} without a spin.
// GET is_free_ticket_available {"type"}: {"a": whether the game's free ticket is there}.
// A free ticket comes back freeTicketSeconds after the last one was used.
#include "server/MiniGameRoutes.h"

#include <memory>
#include <mutex>
#include <random>

#include "server/Bank.h"
#include "server/EconomyStore.h"
#include "server/Framing.h"
#include "server/MatchRoutes.h"
#include "server/MiniGameStore.h"
#include "server/Server.h"
#include "server/PrizeWheel.h"
#include "server/SkillShot.h"
#include "server/StrikeCall.h"
#include "physics/WheelSectors.h"

namespace server {

namespace {

constexpr int SKILL_SHOT = 0;
constexpr int PRIZE_WHEEL = 1;
constexpr int GAMES = EconomyStore::TICKET_GAMES;
constexpr int FREE = 0;
constexpr int BOUGHT_ONLY = 1;
constexpr int NO_TICKET = 2;
// The skill shot's match: its own id, never one of a real match (those count up from 1).
constexpr int REBOUND_MATCH_ID = -8080;
constexpr int CREDIT_PRIZE = 0;
constexpr int BOOST_PRIZE = 1;
constexpr int TICKET_PRIZE = 3;
constexpr const char* STATE_KEYS[GAMES] = {"rft", "wft"};

struct MiniGames {
    ServerContext& server;
    std::unique_ptr<Bank> bank;
    EconomyStore ledger;
    MiniGameStore clock;
    // The wheel's draws: seeded by the match settings' seed when it is set (tests), else afresh.
    std::mutex randomMutex;
    std::mt19937_64 random;

    int drawSector() {
        std::lock_guard<std::mutex> lock(randomMutex);
        return std::uniform_int_distribution<int>(0, pool::WheelSectors::COUNT - 1)(random);
    }
};

using Games = std::shared_ptr<MiniGames>;

Json::Value listOf(const std::array<int, 3>& values) {
    Json::Value list(Json::arrayValue);
    for (int value : values) list.append(value);
    return list;
}

std::optional<int> gameOf(const Json::Value& params) {
    std::optional<long long> type = Framing::integerMember(params, "type");
    if (!type || *type < 0 || *type >= GAMES)
        return std::nullopt;
    return static_cast<int>(*type);
}

long long now(const MiniGames& games) {
    return games.server.settings.wallClock();
}

// Seconds until the game's free ticket is there again; 0 while it is.
long long secondsToFreeTicket(MiniGames& games, long long user, int game) {
    return games.clock.secondsToFreeTicket(user, game, now(games), games.server.settings.freeTicketSeconds);
}

int ticketState(MiniGames& games, long long user, int game, const std::array<int, GAMES>& tickets) {
    if (secondsToFreeTicket(games, user, game) == 0)
        return FREE;
    return tickets[static_cast<size_t>(game)] > 0 ? BOUGHT_ONLY : NO_TICKET;
}

void addTickets(MiniGames& games, long long user, Json::Value& answer, const char* key) {
    const std::array<int, GAMES> tickets = games.ledger.tickets(user);
    for (int game = 0; game < GAMES; ++game) {
        answer[key].append(tickets[static_cast<size_t>(game)]);
        answer[STATE_KEYS[game]] = ticketState(games, user, game, tickets);
    }
}

Json::Value prizesOf(int game) {
    Json::Value list(Json::arrayValue);
    for (const MiniGamePrize& prize : game == SKILL_SHOT ? SkillShot::prizes() : PrizeWheel::prizes()) {
        Json::Value entry(Json::objectValue);
        entry["id"] = prize.id;
        entry["r"] = prize.rewardType;
        entry["v"] = Json::Value(Json::arrayValue);
        for (int value : prize.values) entry["v"].append(value);
        list.append(entry);
    }
    return list;
}

std::string decimal(double value) {
    return std::to_string(value);
}

ServiceAnswer configuration(MiniGames& games, long long user, const Call& call) {
    const std::optional<int> game = gameOf(call.params);
    if (!game)
        return ServiceAnswer::fail(400, BAD_REQUEST);
    Json::Value answer(Json::objectValue);
    addTickets(games, user, answer, "t");
    answer["c"] = prizesOf(*game);
    // Each visit of the wheel starts it at 0, as the device's model does.
    if (*game == PRIZE_WHEEL)
        games.clock.setWheelPosition(user, 0);
    if (*game == SKILL_SHOT) {
        answer["id"] = REBOUND_MATCH_ID;
        const TablePoint cue = SkillShot::cueBall();
        Json::Value ball(Json::objectValue);
        ball["x"] = decimal(cue.x);
        ball["y"] = decimal(cue.y);
        answer["bp"].append(ball);
    }
    return ServiceAnswer::ok(answer);
}

ServiceAnswer freeTicketAvailable(MiniGames& games, long long user, const Call& call) {
    const std::optional<int> game = gameOf(call.params);
    if (!game)
        return ServiceAnswer::fail(400, BAD_REQUEST);
    Json::Value answer(Json::objectValue);
    answer["a"] = secondsToFreeTicket(games, user, *game) == 0;
    return ServiceAnswer::ok(answer);
}

// The strike of the call from the skill shot's own spot, or the refusal.
std::optional<Strike> strikeOf(MiniGames& games, long long user, const Json::Value& params, ServiceAnswer& refusal) {
    std::optional<Strike> strike =
        strikeOfCall(params, [&games, user](int cueId) { return games.bank->owns(user, cueId); }, refusal);
    if (strike)
        strike->cueBall = SkillShot::cueBall();
    return strike;
}

void pay(MiniGames& games, long long user, const MiniGamePrize& prize, int game) {
    auto valueAt = [&prize](size_t i) { return i < prize.values.size() ? prize.values[i] : 0; };
    if (prize.rewardType == CREDIT_PRIZE || prize.rewardType == BOOST_PRIZE) {
        Wallet wallet = games.bank->wallet(user);
        std::array<int, 3>& into = prize.rewardType == CREDIT_PRIZE ? wallet.credits : wallet.boosts;
        for (size_t i = 0; i < into.size(); ++i) into[i] += valueAt(i);
        games.bank->saveWallet(user, wallet);
    } else if (prize.rewardType == TICKET_PRIZE) {
        std::array<int, GAMES> added{};
        added[static_cast<size_t>(game)] = valueAt(1);
        games.ledger.addTickets(user, added);
    }
}

// Spends the game's free ticket if it is there, else a bought one; false when there is none.
// Inside the caller's transaction.
bool spendTicket(MiniGames& games, long long user, int game) {
    if (secondsToFreeTicket(games, user, game) == 0) {
        games.clock.setFreeTicketUsedAt(user, game, now(games));
        return true;
    }
    if (games.ledger.tickets(user)[static_cast<size_t>(game)] <= 0)
        return false;
    std::array<int, GAMES> taken{};
    taken[static_cast<size_t>(game)] = -1;
    games.ledger.addTickets(user, taken);
    return true;
}

// The refusal of a play without a ticket, with the real counts.
ServiceAnswer noTicketLeft(const Json::Value& counts) {
    ServiceAnswer refusal = ServiceAnswer::fail(409, NO_TICKET_LEFT);
    refusal.body = counts;
    return refusal;
}

// The balances after a play, beside the tickets and their states.
void addBalances(MiniGames& games, long long user, Json::Value& answer) {
    const Wallet wallet = games.bank->wallet(user);
    answer["cr"] = listOf(wallet.credits);
    answer["bt"] = listOf(wallet.boosts);
}

ServiceAnswer spinWheel(MiniGames& games, long long user, const Call& call) {
    const std::optional<long long> displacement = Framing::integerMember(call.params, "displacement");
    const std::optional<long long> position = Framing::integerMember(call.params, "pos");
    const std::optional<long long> id = Framing::integerMember(call.params, "id");
    if (!displacement || !position || !id || *displacement < -PrizeWheel::MAX_DISPLACEMENT ||
        *displacement > PrizeWheel::MAX_DISPLACEMENT)
        return ServiceAnswer::fail(400, BAD_REQUEST);
    bool inStep = true, spent = false;
    long long turned = 0;
    games.server.database.transaction([&] {
        // The wheel is the server's: the device's own view of it is checked, never taken.
        const long long held = games.clock.wheelPosition(user);
        if (*id != user || *position != held) {
            inStep = false;
            return;
        }
        spent = spendTicket(games, user, PRIZE_WHEEL);
        if (!spent)
            return;
        const int sector = games.drawSector();
        turned = PrizeWheel::displacementTo(held, sector, *displacement);
        games.clock.setWheelPosition(user, held + turned);
        pay(games, user, PrizeWheel::prizes()[static_cast<size_t>(sector)], PRIZE_WHEEL);
    });
    if (!inStep)
        return ServiceAnswer::fail(409, WHEEL_OUT_OF_STEP);
    Json::Value answer(Json::objectValue);
    addTickets(games, user, answer, "tk");
    if (!spent)
        return noTicketLeft(answer);
    answer["displacement"] = static_cast<Json::Int64>(turned);
    answer["t"] = static_cast<Json::Int64>(secondsToFreeTicket(games, user, PRIZE_WHEEL));
    addBalances(games, user, answer);
    return ServiceAnswer::ok(answer);
}

ServiceAnswer playRebound(MiniGames& games, long long user, const Call& call) {
    ServiceAnswer refusal;
    const std::optional<Strike> strike = strikeOf(games, user, call.params, refusal);
    if (!strike)
        return refusal;
    // The same strike always ends the same way, so it is played before anything is spent.
    const SkillShotResult shot = SkillShot::play(*strike);
    const std::optional<MiniGamePrize> prize = SkillShot::prizeOf(shot);
    bool spent = false;
    games.server.database.transaction([&] {
        spent = spendTicket(games, user, SKILL_SHOT);
        if (spent && prize)
            pay(games, user, *prize, SKILL_SHOT);
    });
    Json::Value answer(Json::objectValue);
    addTickets(games, user, answer, "tk");
    if (!spent)
        return noTicketLeft(answer);
    const int result = SkillShot::resultIdOf(shot);
    games.server.log("user " + std::to_string(user) + " played the skill shot: " + std::to_string(result));
    answer["r"] = result;
    answer["t"] = static_cast<Json::Int64>(secondsToFreeTicket(games, user, SKILL_SHOT));
    addBalances(games, user, answer);
    return ServiceAnswer::ok(answer);
}

}  // namespace

void addMiniGameRoutes(Router& router, ServerContext& context) {
    const unsigned long long seed = context.settings.match.seed;
    auto games = std::shared_ptr<MiniGames>(new MiniGames{context, openBank(context.database), EconomyStore(context.database),
                                                          MiniGameStore(context.database), {},
                                                          std::mt19937_64(seed != 0 ? seed : std::random_device()())});
    router.add("GET", "/mini_game_config", signedIn(context, [games](long long user, const Request&, const Call& call) {
                   return configuration(*games, user, call);
               }));
    router.add("GET", "/is_free_ticket_available",
               signedIn(context, [games](long long user, const Request&, const Call& call) {
                   return freeTicketAvailable(*games, user, call);
               }));
    router.add("POST", "/spin_wheel", signedIn(context, [games](long long user, const Request&, const Call& call) {
                   return spinWheel(*games, user, call);
               }));
    router.addHeld("POST", "/play_rebound", signedInSlow(context, [games](long long user, const Request&, const Call& call) {
                   return playRebound(*games, user, call);
               }));
}

}  // namespace server
