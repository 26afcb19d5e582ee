// The answers of the match calls: match records, players, replays and the configuration
// members, built from the store. Part of MatchService.
#include <algorithm>
#include <cstdio>

#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"
#include "server/ErrorCode.h"
#include "server/LeagueStore.h"
#include "server/MatchService.h"
#include "server/PlayerRecord.h"
#include "server/Store.h"

namespace server {

namespace {

// The limit listAnswer hands to the store for one match list answer.
constexpr int MATCH_LIST_LIMIT = 100;
// As many as the game's list of recent opponents shows on one screen.
constexpr int RECENT_OPPONENT_LIMIT = 6;
// How many values each "rv" list asks the store for, whichever answer carries it.
constexpr int RANDOM_VALUE_COUNT = 32;
constexpr int NO_BALL_ID = -255;
// How far back the match record looks for the opponent's last turn.
constexpr int TURN_LOOKBACK = 60;
constexpr const char* CONFIG_TYPE = "eight_ball";
constexpr int CONFIG_LAST_UPDATE = 1;
constexpr const char* COUNTRY = "GB";

// Whole seconds since the epoch, from a clock that can be set back. Callers that subtract a stored
// stamp from it therefore clamp the age at 0.
long long wallClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Positions travel as decimal text with 17 significant digits, so the client reads back the
// server's exact double.
std::string exact(double value) {
    // The longest text "%.17g" gives for a finite double, such as -1.7976931348623157e+308, is 24
    // characters, so 32 bytes hold it with its terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

Json::Value intArray(const std::vector<int>& list) {
    Json::Value array(Json::arrayValue);
    for (int value : list) array.append(value);
    return array;
}

// The id joins match and ball, so the same ball has different ids in different matches. With a
// BALL_COUNT of 16, ball 3 of match 10 would get 10 * 16 + 3 = 163, and 163 % 16 gives the 3 back.
Json::Value ballJson(long long matchId, int number, const TablePoint& p) {
    Json::Value ball(Json::objectValue);
    ball["bid"] = static_cast<int>(matchId * BALL_COUNT + number);
    ball["x"] = exact(p.x);
    ball["y"] = exact(p.y);
    return ball;
}

}  // namespace

// Finds the opponent's latest unbroken run of moves by walking from the newest move back, which
// relies on the store listing moves in ascending order. If the viewer played 1 and 2, the opponent
// 3 to 5 and the viewer 6, then 6 is passed over, last becomes 5, first falls to 3, and move 2
// ends the walk.
std::array<int, 2> MatchService::opponentTurnSpan(const MatchRecord& m, long long viewer) {
    const long long opponent = m.opponentOf(viewer);
    // The range includes both ends: with lastMoveNum 100 it reads moves 40 to 100. A run that
    // began earlier is reported from the first move read.
    std::vector<MoveRecord> recent = store_.moves(m.id, std::max(1, m.lastMoveNum - TURN_LOOKBACK), m.lastMoveNum);
    int last = 0, first = 0;
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
        if (it->userId == opponent) {
            if (last == 0) last = it->moveNum;
            first = it->moveNum;
        } else if (last != 0) {
            break;
        }
    }
    // Both stay 0 when the opponent has no move in the range read, as in a new match.
    return {first, last};
}

// Builds the record as one viewer sees it. The viewer must be a player of the match, since his
// side indexes the guideline and result arrays. Without "full" the answer stops after the members
// that can change while the match itself stands still, such as age and chat count, and the
// pocketed lists.
Json::Value MatchService::matchJson(const MatchRecord& m, long long viewer, bool full) {
    const int side = m.sideOf(viewer);
    // The record's pocketed lists, like its groups, are the player to move's first: every
    // viewer gets the same lists and swaps them itself when it is not the one to move.
    const int currentSide = m.sideOf(m.currentUser);
    Json::Value r(Json::objectValue);
    r["id"] = Json::Int64(m.id);
    r["ua"] = Json::Int64(m.seq);
    // Sent as an age in seconds, not as a time, so the device's own clock need not agree with the
    // server's.
    r["sslu"] = Json::Int64(std::max<long long>(0, wallClock() - m.changedAt));
    {
        // The hook runs while the lock is held. The mutex is recursive, so a hook that takes it
        // again on the same thread does not block itself.
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        r["cc"] = chatCount_ ? chatCount_(m.id, viewer) : 0;
    }
    r["upb"] = intArray(m.pocketed[currentSide]);
    r["opb"] = intArray(m.pocketed[1 - currentSide]);
    if (!full) return r;

    r["ms"] = m.stateId();
    r["cui"] = Json::Int64(m.currentUser);
    r["o"] = Json::Int64(m.opponentOf(viewer));
    r["cug"] = m.groups[currentSide];
    r["oug"] = m.groups[1 - currentSide];
    // Goes by the viewer's side, unlike the groups just above, which go by the player to move.
    r["gt"] = m.guideline[side];
    r["bgcm"] = m.groupMoveNum;
    // True only while the move that settled the groups is still the latest one: groups set on move
    // 4 give true at lastMoveNum 4 and false from move 5 on. The test above 0 keeps a match
    // without moves from matching.
    r["bc"] = m.groupMoveNum > 0 && m.groupMoveNum == m.lastMoveNum;
    r["wui"] = Json::Int64(m.winner);
    r["ct"] = m.breaker == viewer;
    // Here "fr" is a 1 or 0 for this match; in the match list answer the same name holds a count.
    r["fr"] = canPayFriendCredits(m, viewer) ? 1 : 0;
    r["lmn"] = m.lastMoveNum;
    // Stays 0 without a last move, so "fft" is present in every full record, while "lmu", "ci" and
    // "ft" are left out until a move exists.
    int lastFoul = 0;
    if (m.lastMoveNum > 0) {
        std::vector<MoveRecord> last = store_.moves(m.id, m.lastMoveNum, m.lastMoveNum);
        if (!last.empty()) {
            r["lmu"] = Json::Int64(last[0].userId);
            r["ci"] = last[0].cueId;
            r["ft"] = last[0].foul;
            lastFoul = last[0].foul;
            // True when the latest shot was played by the other player.
            r["ssr"] = last[0].userId != viewer;
        }
    }
    if (!r.isMember("ssr")) r["ssr"] = false;
    r["fft"] = lastFoul;
    const std::array<int, 2> span = opponentTurnSpan(m, viewer);
    r["osm"] = span[0];
    r["ofm"] = span[1];
    Json::Value balls(Json::arrayValue);
    // A ball off the table keeps its id and says so by the off-table position: the client then
    // takes it as pocketed and removed (an empty entry would leave its last position standing).
    for (int i = 0; i < BALL_COUNT; ++i) balls.append(ballJson(m.id, i, m.balls[i]));
    r["bp"] = balls;
    // A winner of -1 means the match has no result yet, and "mr" is then left out altogether.
    if (m.winner != -1) {
        const auto& result = m.results[side];
        Json::Value outcome(Json::objectValue);
        outcome["mot"] = result[0];
        // What the league counted for the player when the match ended.
        outcome["mop"] = leaguePointsOf(m, side);
        // A won match that paid has experience; its streak's share was paid beside it.
        const bool paidWin = result[0] != 0 && result[1] > 0;
        outcome["sa"] = result[3];
        outcome["sp"] = streakPointsOf(m, side);
        outcome["mxp"] = result[1];
        // Both conditions of paidWin must hold: experience above 0 with a first result entry of 0
        // still reports no streak share.
        outcome["sxp"] = paidWin ? streakXpOf(result[3]) : 0;
        outcome["cr"] = result[2];
        outcome["fcr"] = store_.friendCredits(m.id, viewer);
        r["mr"] = Json::Value(Json::arrayValue);
        r["mr"].append(outcome);
    }
    {
        // Runs last and on full records only, so the hook sees the finished record and can add to
        // it or replace members.
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        if (decorate_) decorate_(m, viewer, r);
    }
    return r;
}

// The store decides when new values are needed and draws them through the callback. The generator
// is shared between calls on different threads, so each draw takes randomMutex_.
Json::Value MatchService::randomValuesJson(long long user) {
    Json::Value list(Json::arrayValue);
    std::vector<float> values = store_.randomValues(user, RANDOM_VALUE_COUNT, [this] {
        std::lock_guard<std::mutex> lock(randomMutex_);
        return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_);
    });
    for (float value : values) list.append(static_cast<double>(value));
    return list;
}

Json::Value MatchService::playerJson(long long id) {
    Json::Value p = server::playerRecord(accounts_, store_, id);
    // The device sets the record's social id from every list it merges: an empty one would
    // undo a link.
    SocialProfileOf profileOf;
    {
        // Only the copy is made under the lock. The hook itself runs after it is released, so a
        // slow lookup does not hold up other users of the hooks.
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        profileOf = socialProfileOf_;
    }
    // A hook that is not set and a player without a linked profile both end as an empty text.
    p["fb"] = (profileOf ? profileOf(id) : std::nullopt).value_or("");
    return p;
}

void MatchService::addPlayerMembers(long long viewer, long long other, Json::Value& record) {
    record["u"] = playersJson({viewer, other});
    record["cid"] = store_.profile(viewer).equippedCue;
    record["rv"] = randomValuesJson(viewer);
}

// Keeps the order of first appearance and drops repeats: {7, 9, 7, 12} gives the records of 7, 9
// and 12. Callers can therefore pass ids without sorting out duplicates.
Json::Value MatchService::playersJson(const std::vector<long long>& ids) {
    Json::Value list(Json::arrayValue);
    std::vector<long long> seen;
    for (long long id : ids) {
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        list.append(playerJson(id));
    }
    return list;
}

void MatchService::addBalances(long long user, Json::Value& answer) {
    const Balances bank = store_.balances(user);
    answer["cr"] = Json::Value(Json::arrayValue);
    for (int amount : bank.credits) answer["cr"].append(amount);
    answer["bt"] = Json::Value(Json::arrayValue);
    for (int amount : bank.boosts) answer["bt"].append(amount);
}

// "lu" is the stamp from the caller's previous answer. It decides per match between the whole
// record and the short one; 0 stands for a caller without a stamp.
Json::Value MatchService::listAnswer(long long user, long long lu) {
    Json::Value answer(Json::objectValue);
    // Defaults for both flags, set before the hook so that it can overwrite them; they stand when
    // no hook is set.
    answer["ha"] = false;
    answer["hft"] = false;
    // Called without the hooks' lock: the members read and write the database.
    AnswerMembers members;
    {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        members = listMembers_;
    }
    if (members) members(user, answer);
    // Read before the matches are. A match that changes in between then has a higher seq than this
    // stamp and comes whole on the next call; with the stamp read afterwards, that change could be
    // skipped.
    answer["lu"] = Json::Int64(store_.currentSeq());
    const Balances bank = store_.balances(user);
    answer["cr"] = Json::Value(Json::arrayValue);
    for (int amount : bank.credits) answer["cr"].append(amount);
    answer["q"] = store_.isQueued(user);
    Json::Value list(Json::arrayValue);
    std::vector<long long> players{user};
    const std::vector<long long> awaiting = store_.matchesAwaiting(user);
    int friendsWaiting = 0;
    // With lu at 50, a match with seq 51 is sent whole and one with seq 50 in its short form.
    for (const MatchRecord& m : store_.matchList(user, MATCH_LIST_LIMIT)) {
        // What changed since the caller's stamp comes whole; the rest only refreshes.
        list.append(matchJson(m, user, m.seq > lu));
        // An opponent met in several matches is added several times here; playersJson sends him
        // once.
        players.push_back(m.opponentOf(user));
        if (std::find(awaiting.begin(), awaiting.end(), m.id) != awaiting.end() && areFriends(user, m.opponentOf(user)))
            ++friendsWaiting;
    }
    // The friends' matches waiting for the player's move or answer.
    answer["fr"] = friendsWaiting;
    answer["m"] = list;
    answer["u"] = playersJson(players);
    answer["cid"] = store_.profile(user).equippedCue;
    answer["rv"] = randomValuesJson(user);
    return answer;
}

// "bp" is the layout before the strike, not after it. Together with the strike's exact values it
// gives a replay its starting point; the outcome is told by "ft" and "pb".
Json::Value MatchService::moveJson(const MoveRecord& move) {
    Json::Value m(Json::objectValue);
    m["mn"] = move.moveNum;
    m["ui"] = Json::Int64(move.userId);
    m["ci"] = move.cueId;
    m["fx"] = exact(move.strike.forceX);
    m["fy"] = exact(move.strike.forceY);
    m["cx"] = exact(move.strike.cueBall.x);
    m["cy"] = exact(move.strike.cueBall.y);
    m["ca"] = exact(move.strike.cueAngle);
    m["sr"] = exact(move.strike.spinRadius);
    m["sa"] = exact(move.strike.spinAngle);
    m["gt"] = move.guideline;
    Json::Value balls(Json::arrayValue);
    for (int i = 0; i < BALL_COUNT; ++i) balls.append(ballJson(move.matchId, i, move.start[i]));
    m["bp"] = balls;
    m["ft"] = move.foul;
    m["pb"] = intArray(move.pocketed);
    return m;
}

// Answers the moves from "from" to "to", with the balls already down when they begin. For 5 to 7,
// moves 1 to 4 only fill the pocketed lists and 5 to 7 are listed.
Json::Value MatchService::replayAnswer(const MatchRecord& match, long long viewer, int from, int to) {
    Json::Value answer(Json::objectValue);
    const int side = match.sideOf(viewer);
    std::array<std::vector<int>, 2> before;
    Json::Value list(Json::arrayValue);
    // Reads from move 1 even for a late start, because the earlier moves are needed to work out
    // what was pocketed. A negative "to" becomes 0, which leaves no moves to list.
    for (const MoveRecord& move : store_.moves(match.id, 1, std::max(0, to))) {
        if (move.moveNum < from) {
            // Balls are first credited to whoever played the move. Once the groups were settled
            // before "from", listByGroup rearranges them, since a player may also have pocketed
            // the other's balls.
            std::vector<int>& owner = before[match.sideOf(move.userId)];
            for (int ball : move.pocketed)
                if (ball != EightBallRules::CUE_BALL) owner.push_back(ball);
            continue;
        }
        list.append(moveJson(move));
    }
    // Listed as the match's rows were when the replayed moves began.
    if (match.groupMoveNum != -1 && match.groupMoveNum < from) EightBallRules::listByGroup(before, match.groups);
    // The viewer's own list comes first here, whereas matchJson puts the player to move first.
    answer["upb"] = intArray(before[side]);
    answer["opb"] = intArray(before[1 - side]);
    answer["mv"] = list;
    return answer;
}

// Ids without an account are dropped and the call still succeeds, so the list can be shorter than
// asked for. The caller's own id is kept without a lookup.
ServiceAnswer MatchService::playerDetails(long long user, const std::vector<long long>& ids) {
    Json::Value answer(Json::objectValue);
    std::vector<long long> known;
    for (long long id : ids)
        if (id == user || accounts_.findUser(id)) known.push_back(id);
    answer["u"] = playersJson(known);
    answer["cid"] = store_.profile(user).equippedCue;
    answer["rv"] = randomValuesJson(user);
    return ServiceAnswer::ok(answer);
}

ServiceAnswer MatchService::playerStats(long long user, long long id) {
    (void)user;
    if (!accounts_.findUser(id)) return ServiceAnswer::fail(404, PLAYER_NOT_FOUND);
    int wins = 0, losses = 0, forfeits = 0;
    // The limit of 1 << 30, over a billion, is there to count over the player's whole history, not
    // a page of it.
    for (const MatchRecord& m : store_.matchesOf(id, 1 << 30)) {
        if (m.winner == -1) continue;
        if (m.winner == id) {
            ++wins;
        } else {
            ++losses;
            // Forfeits are counted within the losses, not beside them: three lost matches, one of
            // them with mode 4, give "l" 3 and "f" 1.
            if (m.mode == 4) ++forfeits;
        }
    }
    const Balances bank = store_.balances(id);
    Json::Value answer(Json::objectValue);
    answer["w"] = wins;
    answer["l"] = losses;
    answer["f"] = forfeits;
    answer["mv"] = bank.movesPlayed;
    answer["b"] = bank.ballsPotted;
    // The league's record ("td" null for one who never had a division).
    answer["p"] = 0;
    answer["td"] = Json::Value();
    answer["tp"] = 0;
    AnswerMembers members;
    {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        members = statsMembers_;
    }
    // The league members above are set first so the hook can replace them. "xp" and "a" are
    // written after it and so come from the store whatever the hook does.
    if (members) members(id, answer);
    answer["xp"] = bank.xp;
    answer["a"] = store_.profile(id).avatarId;
    return ServiceAnswer::ok(answer);
}

ServiceAnswer MatchService::recentOpponents(long long user) {
    Json::Value answer(Json::objectValue);
    answer["u"] = Json::Value(Json::arrayValue);
    // Read once, so the ages of all the listed opponents are measured from the same moment.
    const long long now = wallClock();
    for (const auto& [id, changedAt] : store_.recentOpponents(user, RECENT_OPPONENT_LIMIT)) {
        Json::Value player = playerJson(id);
        player["sslp"] = Json::Int64(std::max<long long>(0, now - changedAt));
        answer["u"].append(player);
    }
    answer["cid"] = store_.profile(user).equippedCue;
    answer["rv"] = randomValuesJson(user);
    return ServiceAnswer::ok(answer);
}

void MatchService::addSignInMembers(long long user, Json::Value& answer) {
    addBalances(user, answer);
    answer["u"] = playersJson({user});
    answer["cid"] = store_.profile(user).equippedCue;
    answer["rv"] = randomValuesJson(user);
    addFavourites(user, answer);
}

void MatchService::addFavourites(long long user, Json::Value& answer) {
    answer["wl"] = Json::Value(Json::arrayValue);
    for (long long id : store_.favourites(user)) answer["wl"].append(Json::Int64(id));
    answer["nwc"] = true;
}

// Without a user, the answer ends after the members that depend on no player. A caller who passes
// one also gets favourites, balances and match counts.
Json::Value MatchService::configMembers(std::optional<long long> user) {
    Json::Value answer(Json::objectValue);
    Json::Value gc(Json::objectValue);
    gc["cft"] = CONFIG_TYPE;
    gc["cf"] = Json::Value(Json::arrayValue);
    for (const auto& [name, value] : ShotTable::configEntries()) {
        Json::Value entry(Json::objectValue);
        entry["n"] = name;
        entry["v"] = static_cast<double>(value);
        gc["cf"].append(entry);
    }
    answer["gc"] = gc;
    // The test of "user" comes first: it guards the dereference, and with nobody signed in every
    // cue counts as not owned without asking the store.
    answer["items"] = CueCatalogue::itemsAnswer([&](int cueId) { return user && store_.ownsCue(*user, cueId); });
    answer["v"] = settings_.minimumApi;
    // A fixed number here, unlike the "lu" of the match list, which moves with the store's
    // sequence.
    answer["lu"] = CONFIG_LAST_UPDATE;
    answer["n"] = COUNTRY;
    if (!user)
        return answer;
    addFavourites(*user, answer);
    addBalances(*user, answer);
    // Counts every match awaiting the player, while "fr" in the match list counts only those
    // against friends.
    answer["rmc"] = static_cast<int>(store_.matchesAwaiting(*user).size());
    // The live match the client resumes at start-up; 1 names none (the live routes name the
    // caller's running one).
    answer["lmid"] = 1;
    (void)NO_BALL_ID;
    return answer;
}

}  // namespace server
