// Knockout tournaments. Every call needs a session ("auth_token"; 401 without).
//
// The server offers a few configurations. A player who enters pays the entry fee in coins and
// takes the first free seat of the configuration's open tournament (a new one when none is open).
// Seats still empty a while after the tournament opened (MatchSettings::tournamentFillWait) are
// taken by the computer, each seat an account of its own, so that one player can always finish a
// tournament. Each round's pairs play real matches on the server's table: a pair with a player in
// it plays live, on the clock, once he asks for his match; the computer plays its own pairs out
// at once. A pair still undecided when its round clock (MatchSettings::tournamentRoundTime, from
// when the round's seats, in later rounds the pair's, were taken) runs out is decided without the
// player who stayed away: a match under way is lost by the player to move, one nobody asked for
// goes to the computer's seat, or else to the first seat. Each call and a sweep apply the rule. A match's winner takes his seat in the next round; once the final is decided the winner
// is credited the first prize and the runner-up the second, once. Entrants hear of the seats taken
// by push ({"t": "i", "i": "e", "ids": a JSON text of [{"id", "i"}]}).
//
// GET knockout_tournaments: {"c": [{"cid", "e", "p1", "p2", "rc"}]}
// POST knockout_tournaments/enter {"id": configuration id}: {"id", "cr", "bt", "ids": the first
//   round's user ids by slot, -1 for an empty one}. 409 TOURNAMENT_UNAVAILABLE for a configuration
//   not open for entry, ALREADY_IN_TOURNAMENT while the caller still plays another, NOT_ENOUGH_CREDITS.
// GET knockout_tournaments/get_match: the match record of the caller's pair in his round;
//   {"id": null} when he is out or the tournament is over; 409 ROUND_NOT_READY while his opponent
//   is not known; 404 TOURNAMENT_NOT_FOUND when he entered none.
// GET knockout_tournaments/show {"id", "lu"}: {"lu", "m": [{"rn", "wui", "upb", "opb"}]}: every pair
//   of every round whose seats are all taken, in order; "wui" once decided, "upb" and "opb" the
//   group balls each side pocketed once the pair's match started. 404 for a tournament the caller
//   did not enter.
// GET knockout_tournaments/polling_new_players {"id"}: the entrant message.
// Configuration answers carry "kt" {"cid", "e", "p1", "p2", "rc", "cr", "id", "uids"} while the
// caller still plays in a tournament (not out, not over).
#include "server/TournamentRoutes.h"

#include <json/writer.h>

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "server/Bank.h"
#include "server/EightBallRules.h"
#include "server/Framing.h"
#include "server/MatchRoutes.h"
#include "server/MatchService.h"
#include "server/MatchStore.h"
#include "server/PushQueue.h"
#include "server/Server.h"
#include "server/TournamentStore.h"

namespace server {

namespace {

struct Offer {
    int configId, entryCost, firstPrize, secondPrize, roundCount;
    bool open;
};
// The last is shown but not yet open for entry.
constexpr std::array<Offer, 3> OFFERS = {{
    {0, 100, 350, 150, 2, true},
    {1, 500, 2500, 900, 3, true},
    {2, 2000, 12000, 4000, 4, false},
}};
constexpr int COINS = 0;
constexpr int EMPTY = -1;

const Offer* offerOf(long long configId) {
    for (const Offer& offer : OFFERS)
        if (offer.configId == configId) return &offer;
    return nullptr;
}

// Where a player stands in a tournament: his furthest seat, and whether he lost there or the
// tournament is over.
struct Standing {
    int round = -1;
    int slot = -1;
    bool out = false;
    bool complete = false;
    bool active() const { return round >= 0 && !out && !complete; }
};

class Tournaments {
public:
    Tournaments(ServerContext& context, std::shared_ptr<MatchService> service)
        : ctx_(context),
          service_(std::move(service)),
          store_(context.database),
          matches_(context.database),
          bank_(openBank(context.database)) {
        // A file from before each round held a player once may hold him twice: a tournament still
        // under way is called off with every entrant's fee given back; of one already paid only
        // the repeated seats go.
        ctx_.database.transaction([&] {
            for (long long id : store_.tournamentsWithSharedSeats()) {
                const std::optional<TournamentRecord> t = store_.find(id);
                if (t && !t->paid) {
                    for (const auto& [slot, seated] : store_.seats(id, 0)) credit(seated, t->entryCost);
                    store_.removeTournament(id);
                    ctx_.log("tournament " + std::to_string(id) + " called off: a player held two seats");
                } else {
                    store_.dropRepeatedSeats(id);
                }
            }
            store_.holdOneSeatPerPlayer();
        });
        sweeper_ = std::thread([this] { sweep(); });
    }
    ~Tournaments() {
        {
            std::lock_guard<std::mutex> lock(sweepMutex_);
            stopping_ = true;
        }
        sweepWake_.notify_all();
        sweeper_.join();
    }
    Tournaments(const Tournaments&) = delete;
    Tournaments& operator=(const Tournaments&) = delete;

    ServiceAnswer offers() {
        Json::Value list(Json::arrayValue);
        for (const Offer& offer : OFFERS) {
            Json::Value entry(Json::objectValue);
            entry["cid"] = offer.configId;
            entry["e"] = offer.entryCost;
            entry["p1"] = offer.firstPrize;
            entry["p2"] = offer.secondPrize;
            entry["rc"] = offer.roundCount;
            list.append(entry);
        }
        Json::Value answer(Json::objectValue);
        answer["c"] = list;
        return ServiceAnswer::ok(answer);
    }

    ServiceAnswer enter(long long user, const Json::Value& params) {
        const Offer* offer = offerOf(Framing::integerMember(params, "id").value_or(EMPTY));
        if (!offer || !offer->open) return ServiceAnswer::fail(409, TOURNAMENT_UNAVAILABLE);
        // Brought up to date first, so that a tournament the caller is out of no longer holds him.
        if (std::optional<TournamentRecord> latest = latestOf(user)) advance(latest->id);
        // The open tournament may be due for the computer's seats first, and then is open no more.
        if (std::optional<TournamentRecord> open = store_.openOf(offer->configId)) advance(open->id);

        long long id = 0;
        int refusal = 0;
        // The checks and the seat with its fee are one transaction: two entries sent at once are
        // decided one after the other, and the second finds the first's seat.
        ctx_.database.transaction([&] {
            if (std::optional<TournamentRecord> latest = latestOf(user); latest && standing(*latest, user).active()) {
                refusal = ALREADY_IN_TOURNAMENT;
                return;
            }
            Wallet wallet = bank_->wallet(user);
            if (wallet.credits[COINS] < offer->entryCost) {
                refusal = NOT_ENOUGH_CREDITS;
                return;
            }
            std::optional<TournamentRecord> open = store_.openOf(offer->configId);
            if (!open) {
                TournamentRecord made;
                made.configId = offer->configId;
                made.roundCount = offer->roundCount;
                made.entryCost = offer->entryCost;
                made.firstPrize = offer->firstPrize;
                made.secondPrize = offer->secondPrize;
                made.openedAtMs = ctx_.settings.wallClockMs();
                made.id = store_.insertTournament(made);
                open = made;
            }
            id = open->id;
            const std::map<int, long long> seats = store_.seats(id, 0);
            const int count = slots(*open, 0);
            int slot = 0;
            while (seats.count(slot)) ++slot;
            // The seats hold one player once a round: a second seat would be a refused write.
            if (!store_.takeSeat(id, 0, slot, user, ctx_.settings.wallClockMs())) throw StoreError("seat taken twice");
            if (static_cast<int>(seats.size()) + 1 >= count) store_.setFilled(id);
            wallet.credits[COINS] -= offer->entryCost;
            bank_->saveWallet(user, wallet);
        });
        if (refusal != 0) return ServiceAnswer::fail(409, refusal);
        const TournamentRecord t = advance(id);
        tellEntrants(t, user);
        Json::Value answer(Json::objectValue);
        answer["id"] = Json::Int64(t.id);
        answer["ids"] = entrants(t);
        service_->addBalances(user, answer);
        return ServiceAnswer::ok(answer);
    }

    ServiceAnswer match(long long user) {
        std::optional<TournamentRecord> latest = latestOf(user);
        if (!latest) return ServiceAnswer::fail(404, TOURNAMENT_NOT_FOUND);
        const TournamentRecord t = advance(latest->id);
        const Standing s = standing(t, user);
        if (!s.active()) {
            Json::Value none(Json::objectValue);
            none["id"] = Json::Value();
            return ServiceAnswer::ok(none);
        }
        const std::map<int, long long> seats = store_.seats(t.id, s.round);
        if (!t.filled || !seats.count(s.slot ^ 1)) return ServiceAnswer::fail(409, ROUND_NOT_READY);
        const int pair = s.slot / 2;
        std::optional<MatchRecord> m;
        bool created = false;
        ctx_.database.transaction([&] {
            if (std::optional<long long> matchId = store_.matchOf(t.id, s.round, pair)) {
                m = matches_.findMatch(*matchId);
                return;
            }
            m = service_->startKnockoutMatch(seats.at(2 * pair), seats.at(2 * pair + 1), [&](const MatchRecord& made) {
                store_.setMatch(t.id, s.round, pair, made.id);
            });
            created = true;
        });
        if (!m) return ServiceAnswer::fail(404, MATCH_NOT_FOUND);
        // The answer starts the live turn (from the toss the devices show), before the computer
        // may break.
        ServiceAnswer answer = service_->recordAnswer(*m, user);
        if (created) service_->playIfComputer(*m);
        return answer;
    }

    ServiceAnswer show(long long user, const Json::Value& params) {
        ServiceAnswer failure;
        std::optional<TournamentRecord> t = entered(user, params, &failure);
        if (!t) return failure;
        Json::Value rows(Json::arrayValue);
        for (int round = 0; round < t->roundCount; ++round) {
            const std::map<int, long long> seats = store_.seats(t->id, round);
            // A round is listed whole or not at all: the device counts its pairs by position.
            if (static_cast<int>(seats.size()) < slots(*t, round)) break;
            for (int pair = 0; pair < slots(*t, round) / 2; ++pair) {
                Json::Value row(Json::objectValue);
                row["rn"] = round;
                row["wui"] = Json::Value();
                row["upb"] = Json::Value();
                row["opb"] = Json::Value();
                if (std::optional<long long> matchId = store_.matchOf(t->id, round, pair))
                    if (std::optional<MatchRecord> m = matches_.findMatch(*matchId)) {
                        if (m->winner != -1) row["wui"] = Json::Int64(m->winner);
                        row["upb"] = groupPocketed(*m, m->sideOf(seats.at(2 * pair)));
                        row["opb"] = groupPocketed(*m, m->sideOf(seats.at(2 * pair + 1)));
                    }
                rows.append(row);
            }
        }
        Json::Value answer(Json::objectValue);
        answer["lu"] = Json::Int64(ctx_.settings.wallClockMs() / 1000);
        answer["m"] = rows;
        return ServiceAnswer::ok(answer);
    }

    ServiceAnswer poll(long long user, const Json::Value& params) {
        ServiceAnswer failure;
        std::optional<TournamentRecord> t = entered(user, params, &failure);
        if (!t) return failure;
        return ServiceAnswer::ok(entrantMessage(*t));
    }

    void configMembers(long long user, Json::Value& answer) {
        std::optional<TournamentRecord> latest = latestOf(user);
        if (!latest) return;
        const TournamentRecord t = advance(latest->id);
        const Standing s = standing(t, user);
        if (!s.active()) return;
        Json::Value kt(Json::objectValue);
        kt["cid"] = t.configId;
        kt["e"] = t.entryCost;
        kt["p1"] = t.firstPrize;
        kt["p2"] = t.secondPrize;
        kt["rc"] = t.roundCount;
        kt["cr"] = s.round;
        kt["id"] = Json::Int64(t.id);
        kt["uids"] = entrants(t);
        answer["kt"] = kt;
    }

private:
    static int slots(const TournamentRecord& t, int round) { return 1 << (t.roundCount - round); }

    std::optional<TournamentRecord> latestOf(long long user) {
        const std::vector<long long> ids = store_.tournamentsOf(user);
        if (ids.empty()) return std::nullopt;
        return store_.find(ids.front());
    }

    // The tournament of the call's "id", brought up to date, when the caller is one of its entrants.
    std::optional<TournamentRecord> entered(long long user, const Json::Value& params, ServiceAnswer* failure) {
        const long long id = Framing::integerMember(params, "id").value_or(0);
        bool entrant = false;
        for (const auto& [slot, seated] : store_.seats(id, 0)) entrant = entrant || seated == user;
        if (!entrant || !store_.find(id)) {
            *failure = ServiceAnswer::fail(404, TOURNAMENT_NOT_FOUND);
            return std::nullopt;
        }
        return advance(id);
    }

    Standing standing(const TournamentRecord& t, long long user) {
        Standing s;
        for (int round = t.roundCount; round >= 0 && s.round < 0; --round)
            for (const auto& [slot, seated] : store_.seats(t.id, round))
                if (seated == user) {
                    s.round = round;
                    s.slot = slot;
                }
        if (s.round < 0) return s;
        s.complete = store_.seats(t.id, t.roundCount).count(0) != 0;
        if (s.round < t.roundCount)
            if (std::optional<long long> matchId = store_.matchOf(t.id, s.round, s.slot / 2))
                if (std::optional<MatchRecord> m = matches_.findMatch(*matchId))
                    s.out = m->winner != -1 && m->winner != user;
        return s;
    }

    // A pair whose round clock ran out before its match was decided.
    struct Overdue {
        int round = 0, pair = 0;
        long long first = 0, second = 0;
    };

    // Brings the tournament up to date: the computer's seats once they are due, the winners into
    // the next round's seats, the computer's own pairs started, the pairs past their round clock
    // decided, the prizes paid once. One transaction, so that two calls never start a pair's
    // match or pay twice; the pairs past their clock are decided after it, as match play ends
    // matches outside any caller's transaction.
    TournamentRecord advance(long long id) {
        std::vector<MatchRecord> started;
        std::vector<Overdue> overdue;
        bool seatsTaken = false;
        TournamentRecord t;
        const long long now = ctx_.settings.wallClockMs();
        ctx_.database.transaction([&] {
            std::optional<TournamentRecord> found = store_.find(id);
            if (!found) return;
            t = *found;
            if (!t.filled) seatsTaken = fillIfDue(t);
            if (!t.filled) return;
            for (int round = 0; round < t.roundCount; ++round) {
                const std::map<int, long long> seats = store_.seats(id, round);
                const std::map<int, long long> next = store_.seats(id, round + 1);
                for (int pair = 0; pair < slots(t, round) / 2; ++pair) {
                    auto first = seats.find(2 * pair);
                    auto second = seats.find(2 * pair + 1);
                    if (next.count(pair) || first == seats.end() || second == seats.end()) continue;
                    const bool due = now - store_.pairSeatedAtMs(id, round, pair) >=
                                     ctx_.settings.match.tournamentRoundTime.count();
                    if (std::optional<long long> matchId = store_.matchOf(id, round, pair)) {
                        std::optional<MatchRecord> m = matches_.findMatch(*matchId);
                        if (m && m->winner != -1)
                            store_.takeSeat(id, round + 1, pair, m->winner, now);
                        else if (m && due && MatchService::isInPlay(*m))
                            overdue.push_back({round, pair, first->second, second->second});
                        continue;
                    }
                    if (!service_->isComputer(first->second) || !service_->isComputer(second->second)) {
                        if (due) overdue.push_back({round, pair, first->second, second->second});
                        continue;
                    }
                    started.push_back(service_->startKnockoutMatch(
                        first->second, second->second,
                        [&](const MatchRecord& made) { store_.setMatch(id, round, pair, made.id); }));
                }
            }
            const std::map<int, long long> top = store_.seats(id, t.roundCount);
            if (top.count(0) && !t.paid && store_.markPaid(id)) {
                t.paid = true;
                const long long winner = top.at(0);
                const std::map<int, long long> final = store_.seats(id, t.roundCount - 1);
                const long long runnerUp = final.at(0) == winner ? final.at(1) : final.at(0);
                credit(winner, t.firstPrize);
                credit(runnerUp, t.secondPrize);
            }
        });
        // The computer's turns read what was committed.
        for (const MatchRecord& m : started) service_->playIfComputer(m);
        if (seatsTaken) tellEntrants(t, 0);
        bool decided = false;
        for (const Overdue& o : overdue) decided = decideOverdue(id, o) || decided;
        // The winners take their next seats, and the prizes follow.
        return decided ? advance(id) : t;
    }

    // The round clock's rule: a match under way is lost by the player to move, who has let his
    // turn and his clock run out; a pair whose match nobody asked for is won by the computer's
    // seat when it has one, else by the first seat. False when another change came first.
    bool decideOverdue(long long id, const Overdue& o) {
        std::optional<MatchRecord> m;
        bool made = false;
        ctx_.database.transaction([&] {
            if (std::optional<long long> matchId = store_.matchOf(id, o.round, o.pair)) {
                m = matches_.findMatch(*matchId);
                return;
            }
            m = service_->startKnockoutMatch(o.first, o.second, [&](const MatchRecord& match) {
                store_.setMatch(id, o.round, o.pair, match.id);
            });
            made = true;
        });
        if (!m || !MatchService::isInPlay(*m)) return false;
        long long loser = m->currentUser;
        if (made) loser = service_->isComputer(o.second) && !service_->isComputer(o.first) ? o.first : o.second;
        return service_->endByForfeit(*m, loser, true);
    }

    // Looks at every tournament under way now and then, so that one whose players all stay away
    // still fills, plays and pays.
    void sweep() {
        std::unique_lock<std::mutex> lock(sweepMutex_);
        while (!stopping_) {
            sweepWake_.wait_for(lock, ctx_.settings.match.tournamentSweep);
            if (stopping_) break;
            lock.unlock();
            try {
                for (long long id : store_.unpaid()) advance(id);
            } catch (const std::exception& e) {
                // A busy store: the next sweep looks again.
                ctx_.log(std::string("tournament sweep: ") + e.what());
            }
            lock.lock();
        }
    }

    // Inside advance's transaction: the computer takes the empty seats once the wait is over.
    bool fillIfDue(TournamentRecord& t) {
        const std::map<int, long long> seats = store_.seats(t.id, 0);
        if (static_cast<int>(seats.size()) >= slots(t, 0)) {
            store_.setFilled(t.id);
            t.filled = true;
            return false;
        }
        if (ctx_.settings.wallClockMs() - t.openedAtMs < ctx_.settings.match.tournamentFillWait.count()) return false;
        std::set<long long> seated;
        for (const auto& [slot, user] : seats) seated.insert(user);
        int number = 0;
        for (int slot = 0; slot < slots(t, 0); ++slot) {
            if (seats.count(slot)) continue;
            long long seat = service_->computerSeat(number++);
            while (seated.count(seat)) seat = service_->computerSeat(number++);
            store_.takeSeat(t.id, 0, slot, seat, ctx_.settings.wallClockMs());
            seated.insert(seat);
        }
        store_.setFilled(t.id);
        t.filled = true;
        return true;
    }

    void credit(long long user, int amount) {
        if (amount <= 0 || service_->isComputer(user)) return;
        Wallet wallet = bank_->wallet(user);
        wallet.credits[COINS] += amount;
        bank_->saveWallet(user, wallet);
    }

    // The group balls a side pocketed; none while the table is open.
    static Json::Value groupPocketed(const MatchRecord& m, int side) {
        Json::Value list(Json::arrayValue);
        const int group = m.groups[side];
        if (group == EightBallRules::OPEN) return list;
        for (int ball : m.pocketed[side])
            if (EightBallRules::belongsToGroup(ball, group)) list.append(ball);
        return list;
    }

    Json::Value entrants(const TournamentRecord& t) {
        const std::map<int, long long> seats = store_.seats(t.id, 0);
        Json::Value ids(Json::arrayValue);
        for (int slot = 0; slot < slots(t, 0); ++slot) {
            auto seat = seats.find(slot);
            ids.append(seat == seats.end() ? Json::Value(EMPTY) : Json::Value(Json::Int64(seat->second)));
        }
        return ids;
    }

    Json::Value entrantMessage(const TournamentRecord& t) {
        Json::Value list(Json::arrayValue);
        for (const auto& [slot, user] : store_.seats(t.id, 0)) {
            Json::Value element(Json::objectValue);
            element["id"] = Json::Int64(user);
            element["i"] = slot;
            list.append(element);
        }
        Json::StreamWriterBuilder compact;
        compact["indentation"] = "";
        Json::Value payload = PushQueue::inGamePayload("e");
        payload["ids"] = Json::writeString(compact, list);
        return payload;
    }

    void tellEntrants(const TournamentRecord& t, long long except) {
        const Json::Value message = entrantMessage(t);
        for (const auto& [slot, user] : store_.seats(t.id, 0))
            if (user != except && !service_->isComputer(user)) ctx_.push.queue(user, message);
    }

    ServerContext& ctx_;
    std::shared_ptr<MatchService> service_;
    TournamentStore store_;
    MatchStore matches_;
    std::unique_ptr<Bank> bank_;
    std::mutex sweepMutex_;
    std::condition_variable sweepWake_;
    bool stopping_ = false;
    // Last: it uses everything above.
    std::thread sweeper_;
};

}  // namespace

void addTournamentRoutes(Router& router, ServerContext& context, const std::shared_ptr<MatchService>& service) {
    auto tournaments = std::make_shared<Tournaments>(context, service);
    router.add("GET", "/knockout_tournaments",
               signedIn(context, [tournaments](long long, const Request&, const Call&) { return tournaments->offers(); }));
    router.add("POST", "/knockout_tournaments/enter",
               signedIn(context, [tournaments](long long u, const Request&, const Call& c) {
                   return tournaments->enter(u, c.params);
               }));
    router.add("GET", "/knockout_tournaments/get_match",
               signedIn(context, [tournaments](long long u, const Request&, const Call&) { return tournaments->match(u); }));
    router.add("GET", "/knockout_tournaments/show",
               signedIn(context, [tournaments](long long u, const Request&, const Call& c) {
                   return tournaments->show(u, c.params);
               }));
    router.add("GET", "/knockout_tournaments/polling_new_players",
               signedIn(context, [tournaments](long long u, const Request&, const Call& c) {
                   return tournaments->poll(u, c.params);
               }));
    // Composed with what other route groups add.
    auto configMembers = context.addConfigMembers;
    context.addConfigMembers = [configMembers, tournaments](long long user, const Json::Value& params,
                                                            Json::Value& answer) {
        if (configMembers) configMembers(user, params, answer);
        tournaments->configMembers(user, answer);
    };
}

}  // namespace server
