// League seasons and achievements. Every call needs a session ("auth_token"; 401 without).
//
// The league runs seasons of a fixed length back to back. It opens for a player at the game's
// level 5 (LEAGUE_OPENING_XP): before that the player has no division ("did" -1) and a conference
// answer ranks nobody. A player joins the running season in the division of the profile (1 to 9,
// 1 at first) at the first call that shows it, or when a match gives it points; each division of a season is one conference, ranked by points kept per member and
// added when a match ends (the match play's rule: 3 for a win and 1 for a loss in a match between
// people that paid its rewards), ties by the lower user id. A conference answer lists the top of
// the division and the caller's neighbours, each row with its rank; "pc" counts every member. When a season has ended, the next call closes it: each
// player's rank, points, reward and division change are kept, the reward is credited in coins and
// the profile moves up or down a division.
//
// GET conference/player_current_conference: the conference object of the running season
//   {"did", "dct", "dr", "dp", "er1", "er2", "er3", "er", "sn", "ps", "ss", "rmr", "det", "pc", "pi",
//    "ri", "tr", "uc": [{"uid", "pts", "rk", "rwd"}], "u": players, "cid", "puc": [{"n"}], "d", "m"}
// GET conference/player_previous_conference: the same for the last ended season ({} without one).
// GET conference/division_rewards: {"d": [{"dn", "r"}], "m": {"1", "2", "3", "100", "200", "300", "0"}}
// GET conference/previous_result: {"pcr": {"sn", "dr", "dp", "tr", "dct", "det"}} ({} without one)
//
// Achievements count the finished gameplay tutorial (one tier), matches won, balls potted and
// matches finished, each in tiers of rising targets, and a daily one (category 0, a new one every
// day) for a win that day; a match counts as finished or won only when it paid its rewards.
// GET achievements {"version", "lu"}: {"lu": now, "ac": {"na": definitions newer than "version",
//   "ua": [{"id", "p", "ct"}], "d", "crd", "e": the daily's end}}
// POST claim_achievement {"id"}: the next tier's coins and xp; {"id", "cr", "xp"}. 409 when that
//   tier is not reached (or the id unknown).
// POST claim_all: every reached tier; {"a": [{"id", "ct"}], "cr", "xp"}.
//
// Sign-in answers carry "ac", "conf", "pcr" and "sn"; configuration answers too.
#include "server/LeagueRoutes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "server/Framing.h"
#include "server/LeagueStore.h"
#include "server/MatchService.h"
#include "server/MatchStore.h"
#include "server/PlayerRecord.h"
#include "server/TutorialRoutes.h"
#include "server/Server.h"

namespace server {

namespace {

constexpr int TOP_DIVISION = 9;
constexpr int PROMOTION = 100;
constexpr int STAYING = 200;
constexpr int RELEGATION = 300;
constexpr int PROMOTION_SPOTS = 3;
constexpr int STAYING_SPOTS = 5;
constexpr int MATCH_LIMIT = 1000;
// The rows a conference answer lists: the top of the division, and this many on either side of
// the caller.
constexpr int TOP_ROWS = 10;
constexpr int NEIGHBOUR_ROWS = 5;
constexpr int SECONDS_PER_DAY = 86400;
constexpr std::array<int, 11> TIER_COUNTS = {1, 5, 10, 25, 50, 100, 200, 500, 1000, 2000, 5000};
// Multipliers of a division's base reward: the first three ranks, then by zone; 0 is unused.
constexpr std::array<std::pair<int, double>, 7> MULTIPLIERS = {
    {{1, 3.0}, {2, 2.0}, {3, 1.5}, {PROMOTION, 1.2}, {STAYING, 1.0}, {RELEGATION, 0.5}, {0, 0.0}}};

enum class Counter { WINS, POTTED, FINISHED, WINS_TODAY, GENERAL_TUTORIAL, SPIN_TUTORIAL };

struct Definition {
    int id, baseTier, baseCredits, baseXp, tiers, category, value, version;
    Counter counter;
};

constexpr int DAILY_TEXT = 1;
constexpr int DAILY_FIRST_ID = 100000;
constexpr int DAILY_REWARD = 200;
const std::array<Definition, 5> CATALOGUE = {{
    {GENERAL_TUTORIAL_ACHIEVEMENT_ID, 0, 100, 20, 1, 4, 0, 1, Counter::GENERAL_TUTORIAL},
    {SPIN_TUTORIAL_ACHIEVEMENT_ID, 0, 100, 20, 1, 4, 0, 1, Counter::SPIN_TUTORIAL},
    {2, 0, 100, 20, 6, 1, 0, 1, Counter::WINS},
    {3, 1, 50, 10, 6, 2, 0, 1, Counter::POTTED},
    {4, 0, 50, 10, 5, 3, 0, 1, Counter::FINISHED},
}};

int divisionReward(int division) {
    return 100 * division;
}

double multiplier(int key) {
    for (const auto& [k, m] : MULTIPLIERS)
        if (k == key) return m;
    return 0;
}

struct League {
    ServerContext& server;
    LeagueStore store;
    // The bank's balances, the matches the points and counts come from, and the profiles.
    MatchStore matches;
    TutorialStore tutorials;

    explicit League(ServerContext& context)
        : server(context),
          store(context.database),
          matches(context.database),
          tutorials(context.database) {
        if (store.pointsAdded()) countPointsAgain();
    }

    // The running season's points of every member from the matches stored, for a file from before
    // the points were kept.
    void countPointsAgain() {
        server.database.transaction([&] {
            const Season season = current();
            for (long long id : store.allMembers(season.number)) {
                int total = 0;
                for (const MatchRecord& m : matches.matchesOf(id, MATCH_LIMIT)) {
                    if (m.changedAt < season.startsAt || m.changedAt >= season.endsAt) continue;
                    total += MatchService::leaguePointsOf(m, m.sideOf(id)) + MatchService::streakPointsOf(m, m.sideOf(id));
                }
                store.setPoints(season.number, id, total);
            }
        });
    }

    // A match that ended gives the player points in the running season; called inside the
    // transaction that stores the match's result.
    void addPoints(long long userId, int points) {
        const int division = matches.leagueDivision(userId);
        if (division == NO_DIVISION) return;
        const Season season = current();
        store.addPoints(season.number, userId, division, points);
    }

    // Moves the running season's end to `seconds` from now (tests and demonstrations end a
    // season at once); the next call after it closes the season.
    void endSeasonIn(long long seconds) {
        const Season season = current();
        store.setSeasonEnd(season.number, now() + std::max<long long>(0, seconds));
    }

    long long now() const { return server.settings.wallClock(); }
    long long seasonLength() const { return std::max<long long>(1, server.settings.leagueSeasonSeconds); }

    // --- seasons ---

    Season current() {
        const long long t = now();
        std::optional<Season> latest = store.latestSeason();
        if (latest && t < latest->endsAt) return *latest;
        // Turning the season writes every member's result, reward and division: one transaction,
        // which also keeps two calls from turning it at once (the second finds it turned).
        Season running;
        server.database.transaction([&] {
            latest = store.latestSeason();
            if (!latest) {
                latest = Season{1, t, t + seasonLength()};
                store.addSeason(*latest);
            }
            while (t >= latest->endsAt) {
                close(*latest);
                // A server that was off for longer than a season starts the next one now.
                const long long start = t - latest->endsAt >= seasonLength() ? t : latest->endsAt;
                Season next{latest->number + 1, start, start + seasonLength()};
                store.addSeason(next);
                latest = next;
            }
            running = *latest;
        });
        return running;
    }

    std::vector<Ranked> standings(const Season& season, int division) {
        return store.ranking(season.number, division, 0, std::numeric_limits<int>::max());
    }

    static int promotionSpots(int count) { return std::min(PROMOTION_SPOTS, count); }
    static int stayingSpots(int count) { return std::min(STAYING_SPOTS, count - promotionSpots(count)); }

    // The zone rule the game shows, with the divisions at either end.
    static int changeType(int division, int count, int rank, int points) {
        if (points == 0) return division > 1 ? RELEGATION : STAYING;
        if (rank <= promotionSpots(count)) return division < TOP_DIVISION ? PROMOTION : STAYING;
        if (rank > promotionSpots(count) + stayingSpots(count)) return RELEGATION;
        return STAYING;
    }

    static int reward(int division, int rank, int zone) {
        const int base = divisionReward(division);
        return static_cast<int>(base * (rank >= 1 && rank <= 3 ? multiplier(rank) : multiplier(zone)));
    }

    void close(const Season& season) {
        std::vector<int> divisions;
        for (long long id : store.allMembers(season.number)) {
            const int division = store.divisionOf(season.number, id).value_or(1);
            if (std::find(divisions.begin(), divisions.end(), division) == divisions.end()) divisions.push_back(division);
        }
        for (int division : divisions) {
            const std::vector<Ranked> list = standings(season, division);
            const int count = static_cast<int>(list.size());
            for (const Ranked& s : list) {
                SeasonResult result{season.number, s.userId, division, s.rank, s.points, 0, 0};
                result.changeType = changeType(division, count, s.rank, s.points);
                result.reward = reward(division, s.rank, result.changeType);
                credit(s.userId, result.reward, 0);
                Profile profile = matches.profile(s.userId);
                if (result.changeType == PROMOTION) profile.divisionId = std::min(TOP_DIVISION, division + 1);
                if (result.changeType == RELEGATION) profile.divisionId = std::max(1, division - 1);
                matches.saveProfile(s.userId, profile);
                store.saveResult(result);
            }
        }
        server.log("league season " + std::to_string(season.number) + " closed");
    }

    // --- answers ---

    // The client takes the caller's equipped cue from every answer that lists players, and an
    // answer without it unequips the cue.
    void addPlayers(Json::Value& object, const Json::Value& players, long long userId) {
        object["u"] = players;
        object["cid"] = matches.profile(userId).equippedCue;
    }

    Json::Value playerRecord(long long id) { return server.playerRecord(id); }

    static void addRewards(Json::Value& object) {
        Json::Value rewards(Json::arrayValue);
        for (int division = 1; division <= TOP_DIVISION; ++division) {
            Json::Value entry(Json::objectValue);
            entry["dn"] = division;
            entry["r"] = divisionReward(division);
            rewards.append(entry);
        }
        object["d"] = rewards;
        Json::Value multipliers(Json::objectValue);
        for (const auto& [key, value] : MULTIPLIERS) multipliers[std::to_string(key)] = value;
        object["m"] = multipliers;
    }

    void addNeighbours(Json::Value& object, int division, int count) {
        object["ps"] = promotionSpots(count);
        object["ss"] = stayingSpots(count);
        object["rmr"] = promotionSpots(count) + stayingSpots(count);
        object["pc"] = count;
        if (division < TOP_DIVISION) object["pi"] = division + 1;
        if (division > 1) object["ri"] = division - 1;
        const int base = divisionReward(division);
        object["er1"] = reward(division, 1, PROMOTION);
        object["er2"] = reward(division, 2, PROMOTION);
        object["er3"] = reward(division, 3, PROMOTION);
        object["er"] = base;
    }

    static Json::Value rankingRow(long long userId, int points, int rank, int reward) {
        Json::Value row(Json::objectValue);
        row["uid"] = static_cast<Json::Int64>(userId);
        row["pts"] = points;
        row["rk"] = rank;
        row["rwd"] = reward;
        return row;
    }

    // A player's final standing in the members of a previous-season answer.
    void addResult(Json::Value& object, const SeasonResult& result, const Season& running) const {
        object["sn"] = result.season;
        object["dr"] = result.rank;
        object["dp"] = result.points;
        object["tr"] = result.reward;
        object["dct"] = result.changeType;
        object["det"] = static_cast<Json::Int64>(std::max<long long>(0, running.endsAt - now()));
    }

    // The top of the division and the caller's neighbours, by rank, each once.
    std::vector<Ranked> shownRows(const Season& season, int division, const std::optional<Ranked>& own) {
        std::vector<Ranked> list = store.ranking(season.number, division, 0, TOP_ROWS);
        if (own && own->rank > TOP_ROWS - NEIGHBOUR_ROWS) {
            const int from = std::max(TOP_ROWS, own->rank - 1 - NEIGHBOUR_ROWS);
            const int to = own->rank + NEIGHBOUR_ROWS;
            for (const Ranked& r : store.ranking(season.number, division, from, to - from)) list.push_back(r);
        }
        return list;
    }

    // Ranks the division with the store's queries, which wait for no write; only the season's
    // turn is a transaction.
    Json::Value currentConference(long long userId) {
        const Season season = current();
        const int opened = matches.leagueDivision(userId);
        if (opened == NO_DIVISION) return lockedConference(season, userId);
        const int division = store.join(season.number, userId, opened);
        const int count = store.memberCount(season.number, division);
        const std::optional<Ranked> own = store.standing(season.number, userId);
        Json::Value object(Json::objectValue);
        object["did"] = division;
        object["sn"] = season.number;
        object["det"] = static_cast<Json::Int64>(std::max<long long>(0, season.endsAt - now()));
        addNeighbours(object, division, count);
        if (own) {
            const int zone = changeType(division, count, own->rank, own->points);
            object["dr"] = own->rank;
            object["dp"] = own->points;
            object["dct"] = zone;
            object["tr"] = reward(division, own->rank, zone);
        }
        Json::Value rows(Json::arrayValue), players(Json::arrayValue);
        for (const Ranked& s : shownRows(season, division, own)) {
            const int zone = changeType(division, count, s.rank, s.points);
            rows.append(rankingRow(s.userId, s.points, s.rank, reward(division, s.rank, zone)));
            players.append(playerRecord(s.userId));
        }
        object["uc"] = rows;
        addPlayers(object, players, userId);
        Json::Value top(Json::arrayValue);
        for (const SeasonResult& r : store.results(season.number - 1, division)) {
            if (top.size() == 3) break;
            Json::Value entry(Json::objectValue);
            const std::optional<UserRecord> user = server.store.findUser(r.userId);
            entry["n"] = user ? user->username : std::string();
            top.append(entry);
        }
        object["puc"] = top;
        addRewards(object);
        return object;
    }

    // A player the league has not opened for yet: no division, no ranking, the own record so the
    // game learns that, and the rewards its league information shows.
    Json::Value lockedConference(const Season& season, long long userId) {
        Json::Value object(Json::objectValue);
        object["did"] = NO_DIVISION;
        object["sn"] = season.number;
        object["det"] = static_cast<Json::Int64>(std::max<long long>(0, season.endsAt - now()));
        object["uc"] = Json::Value(Json::arrayValue);
        object["puc"] = Json::Value(Json::arrayValue);
        Json::Value players(Json::arrayValue);
        players.append(playerRecord(userId));
        addPlayers(object, players, userId);
        addRewards(object);
        return object;
    }

    Json::Value previousConference(long long userId) {
        const Season season = current();
        Json::Value object(Json::objectValue);
        const std::optional<SeasonResult> own = store.result(season.number - 1, userId);
        if (!own) return object;
        const std::vector<SeasonResult> list = store.results(own->season, own->divisionId);
        object["did"] = own->divisionId;
        addResult(object, *own, season);
        addNeighbours(object, own->divisionId, static_cast<int>(list.size()));
        Json::Value rows(Json::arrayValue), players(Json::arrayValue);
        for (const SeasonResult& r : list) {
            rows.append(rankingRow(r.userId, r.points, r.rank, r.reward));
            players.append(playerRecord(r.userId));
        }
        object["uc"] = rows;
        addPlayers(object, players, userId);
        addRewards(object);
        return object;
    }

    Json::Value previousResult(long long userId) {
        const Season season = current();
        Json::Value result(Json::objectValue);
        if (const std::optional<SeasonResult> own = store.result(season.number - 1, userId))
            addResult(result, *own, season);
        return result;
    }

    // --- achievements ---

    Definition daily() const {
        const int day = static_cast<int>(now() / SECONDS_PER_DAY);
        return {DAILY_FIRST_ID + day, 0, DAILY_REWARD, 50, 1, 0, 0, day, Counter::WINS_TODAY};
    }

    std::vector<Definition> definitions() const {
        std::vector<Definition> list(CATALOGUE.begin(), CATALOGUE.end());
        list.push_back(daily());
        return list;
    }

    struct Counts {
        int wins = 0, finished = 0, potted = 0, winsToday = 0, generalTutorial = 0, spinTutorial = 0;
        int of(Counter c) const {
            switch (c) {
                case Counter::WINS: return wins;
                case Counter::POTTED: return potted;
                case Counter::FINISHED: return finished;
                case Counter::WINS_TODAY: return winsToday;
                case Counter::GENERAL_TUTORIAL: return generalTutorial;
                case Counter::SPIN_TUTORIAL: return spinTutorial;
            }
            return 0;
        }
    };

    Counts counts(long long userId) {
        Counts c;
        const long long dayStart = now() / SECONDS_PER_DAY * SECONDS_PER_DAY;
        // Only a match that paid its rewards counts: one given up early, or past the pair's daily
        // count, would let a loop of forfeits farm the tiers.
        const MatchStore::RewardedCounts paid = matches.rewardedCounts(userId, dayStart);
        c.finished = paid.finished;
        c.wins = paid.won;
        c.winsToday = paid.wonSince;
        c.potted = matches.balances(userId).ballsPotted;
        c.generalTutorial = tutorials.isComplete(userId, GENERAL_TUTORIAL_ACHIEVEMENT_ID) ? 1 : 0;
        c.spinTutorial = tutorials.isComplete(userId, SPIN_TUTORIAL_ACHIEVEMENT_ID) ? 1 : 0;
        return c;
    }

    static bool reached(const Definition& d, int progress, int claimed) {
        return claimed < d.tiers && progress >= TIER_COUNTS[static_cast<size_t>(d.baseTier + claimed)];
    }

    // The player's progress and claims as one text, to tell whether they changed.
    static std::string progressText(const std::vector<std::array<int, 3>>& rows) {
        std::string text;
        for (const auto& [id, progress, claimed] : rows)
            text += std::to_string(id) + ":" + std::to_string(progress) + ":" + std::to_string(claimed) + ";";
        return text;
    }
    std::vector<std::array<int, 3>> progressRows(long long userId) {
        const Counts c = counts(userId);
        std::vector<std::array<int, 3>> rows;
        for (const Definition& d : definitions()) rows.push_back({d.id, c.of(d.counter), store.claimedTier(userId, d.id)});
        return rows;
    }

    // True when the progress differs from what the player was last answered (a new day's daily
    // too); it then counts as answered.
    bool progressChanged(long long userId) {
        const std::string now = progressText(progressRows(userId));
        if (store.seenProgress(userId) == now) return false;
        store.setSeenProgress(userId, now);
        return true;
    }

    // The player's league record in his statistics: points of every season, the best division he
    // played in and his best final rank there, or his rank now when that division is the running
    // season's and no season of it has ended.
    void addStats(long long userId, Json::Value& answer) {
        const LeagueRecord r = store.record(userId);
        answer["p"] = r.points;
        if (!r.topDivision) return;
        answer["td"] = *r.topDivision;
        int position = r.topPosition;
        if (std::optional<Season> season = store.latestSeason())
            if (store.divisionOf(season->number, userId) == r.topDivision)
                if (std::optional<Ranked> own = store.standing(season->number, userId))
                    position = position == 0 ? own->rank : std::min(position, own->rank);
        answer["tp"] = position;
    }

    Json::Value achievements(long long userId, int version) {
        const Counts c = counts(userId);
        Json::Value part(Json::objectValue), added(Json::arrayValue), progress(Json::arrayValue);
        std::vector<std::array<int, 3>> rows;
        for (const Definition& d : definitions()) {
            const int claimed = store.claimedTier(userId, d.id);
            rows.push_back({d.id, c.of(d.counter), claimed});
            if (d.version > version) {
                Json::Value record(Json::objectValue);
                record["id"] = d.id;
                record["bt"] = d.baseTier;
                record["bc"] = d.baseCredits;
                record["xp"] = d.baseXp;
                record["t"] = d.tiers;
                record["c"] = d.category;
                record["av"] = d.value;
                record["v"] = d.version;
                record["p"] = c.of(d.counter);
                record["ct"] = claimed;
                added.append(record);
            }
            Json::Value record(Json::objectValue);
            record["id"] = d.id;
            record["p"] = c.of(d.counter);
            record["ct"] = claimed;
            progress.append(record);
        }
        // The player now holds this progress: the match list's "ha" reports only later changes.
        const std::string text = progressText(rows);
        if (store.seenProgress(userId) != text) store.setSeenProgress(userId, text);
        part["na"] = added;
        part["ua"] = progress;
        part["d"] = DAILY_TEXT;
        part["crd"] = DAILY_REWARD;
        part["e"] = static_cast<Json::Int64>((now() / SECONDS_PER_DAY + 1) * SECONDS_PER_DAY);
        return part;
    }

    // Claims the reached tiers of every achievement, or only the next tier of the one asked for;
    // gives the claimed tiers by id.
    std::vector<std::pair<int, int>> claim(long long userId, const std::optional<int>& only) {
        std::vector<std::pair<int, int>> claimed;
        // What is decided and what is paid are one transaction: two claims at once cannot pay a
        // tier twice, and a server stopped halfway keeps neither the tier nor the reward.
        server.database.transaction([&] {
            claimed.clear();
            const Counts c = counts(userId);
            for (const Definition& d : definitions()) {
                if (only && d.id != *only) continue;
                int tier = store.claimedTier(userId, d.id);
                const int before = tier;
                int coins = 0, xp = 0;
                while (reached(d, c.of(d.counter), tier)) {
                    coins += d.baseCredits << tier;
                    xp += d.baseXp << tier;
                    ++tier;
                    if (only) break;
                }
                if (tier == before) continue;
                store.setClaimedTier(userId, d.id, tier);
                credit(userId, coins, xp);
                claimed.emplace_back(d.id, tier);
            }
        });
        return claimed;
    }

    // Pays into the bank's balances: coins and experience.
    void credit(long long userId, int coins, int xp) {
        matches.transaction([&] {
            Balances balances = matches.balances(userId);
            balances.credits[0] += coins;
            gainExperience(balances, xp);
            matches.saveBalances(userId, balances);
        });
    }

    Json::Value balances(long long userId, Json::Value answer) {
        const Balances balances = matches.balances(userId);
        Json::Value credits(Json::arrayValue);
        for (int value : balances.credits) credits.append(value);
        answer["cr"] = credits;
        answer["xp"] = balances.xp;
        return answer;
    }

    // The members sign-in and configuration answers share.
    void addMembers(long long userId, int version, Json::Value& answer) {
        answer["ac"] = achievements(userId, version);
        answer["conf"] = currentConference(userId);
        Json::Value pcr = previousResult(userId);
        answer["pcr"] = pcr;
        answer["sn"] = current().number;
    }
};

int versionOf(const Json::Value& params) {
    const Json::Value& v = params.isObject() ? params["version"] : Json::Value::nullSingleton();
    if (v.isInt()) return v.asInt();
    if (v.isString()) return static_cast<int>(Framing::parseInteger(v.asString()).value_or(0));
    return 0;
}

}  // namespace

void addLeagueRoutes(Router& router, ServerContext& context) {
    auto league = std::make_shared<League>(context);
    const int api = context.settings.minimumApi;
    using Answer = std::function<Json::Value(League&, long long user, const Call& call, Response& res)>;
    auto signedIn = [league, api, &context](Answer answer) {
        Store* store = &context.store;
        return Framing::framed(api, [league, store, answer](const Request&, const Call& call, Response& res) {
            std::optional<long long> user = Framing::authenticate(call, *store, res);
            if (!user) return;
            Json::Value body = answer(*league, *user, call, res);
            if (!body.isNull()) Framing::answer(res, body);
        });
    };

    router.add("GET", "/conference/player_current_conference",
               signedIn([](League& l, long long u, const Call&, Response&) { return l.currentConference(u); }));
    router.add("GET", "/conference/player_previous_conference",
               signedIn([](League& l, long long u, const Call&, Response&) { return l.previousConference(u); }));
    router.add("GET", "/conference/division_rewards", signedIn([](League&, long long, const Call&, Response&) {
                   Json::Value answer(Json::objectValue);
                   League::addRewards(answer);
                   return answer;
               }));
    router.add("GET", "/conference/previous_result", signedIn([](League& l, long long u, const Call&, Response&) {
                   Json::Value answer(Json::objectValue);
                   answer["pcr"] = l.previousResult(u);
                   return answer;
               }));
    router.add("GET", "/achievements", signedIn([](League& l, long long u, const Call& call, Response&) {
                   Json::Value answer(Json::objectValue);
                   answer["lu"] = static_cast<Json::Int64>(l.now());
                   answer["ac"] = l.achievements(u, versionOf(call.params));
                   return answer;
               }));
    router.add("POST", "/claim_achievement", signedIn([](League& l, long long u, const Call& call, Response& res) {
                   const Json::Value& id = call.params["id"];
                   const auto claimed = id.isInt() ? l.claim(u, id.asInt()) : std::vector<std::pair<int, int>>{};
                   if (claimed.empty()) {
                       Framing::answerError(res, 409, ACTION_NOT_ALLOWED);
                       return Json::Value();
                   }
                   Json::Value answer(Json::objectValue);
                   answer["id"] = claimed.front().first;
                   return l.balances(u, answer);
               }));
    router.add("POST", "/claim_all", signedIn([](League& l, long long u, const Call&, Response&) {
                   Json::Value list(Json::arrayValue);
                   for (const auto& [id, tier] : l.claim(u, std::nullopt)) {
                       Json::Value entry(Json::objectValue);
                       entry["id"] = id;
                       entry["ct"] = tier;
                       list.append(entry);
                   }
                   Json::Value answer(Json::objectValue);
                   answer["a"] = list;
                   return l.balances(u, answer);
               }));

    context.addSignInMembers([league](long long user, Json::Value& answer) { league->addMembers(user, 0, answer); });
    context.addLeaguePoints = [league](long long user, int points, long long) { league->addPoints(user, points); };
    context.endLeagueSeasonIn = [league](long long seconds) { league->endSeasonIn(seconds); };
    context.achievementsChanged = [league](long long user) { return league->progressChanged(user); };
    context.addPlayerStats = [league](long long user, Json::Value& answer) { league->addStats(user, answer); };
    // Composed with what other route groups add.
    auto configMembers = context.addConfigMembers;
    context.addConfigMembers = [configMembers, league](long long user, const Json::Value& params, Json::Value& answer) {
        if (configMembers) configMembers(user, params, answer);
        league->addMembers(user, versionOf(params), answer);
    };
}

}  // namespace server
