#pragma once

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/ComputerTurns.h"
#include "server/MatchSettings.h"
#include "server/MatchStore.h"

namespace server {

class PushQueue;
class Store;

// The outcome of one match call: an answer to send, or an HTTP status with an error code.
struct ServiceAnswer {
    int status = 200;
    int error = 0;
    Json::Value body{Json::objectValue};

    static ServiceAnswer ok(Json::Value body) {
        ServiceAnswer a;
        a.body = std::move(body);
        return a;
    }
    static ServiceAnswer fail(int status, int error) {
        ServiceAnswer a;
        a.status = status;
        a.error = error;
        return a;
    }
};

// The match play of the game server, apart from HTTP: starting and answering matches, judging
// every shot on the server's table with the eight-ball rules, the computer's turns, replays,
// players and the bank's side of match results. Every change is one store transaction; the
// other player hears of it through a queued push message. Called from the request threads; the
// computer plays on threads of its own (ComputerTurns), one turn per match at a time.
class MatchService {
public:
    MatchService(Store& accounts, MatchStore& store, PushQueue& push, MatchSettings settings,
                 std::function<void(const std::string&)> log);
    ~MatchService();
    MatchService(const MatchService&) = delete;
    MatchService& operator=(const MatchService&) = delete;

    // Starting and answering. `lu` is the caller's last-update stamp (0: none).
    ServiceAnswer startWithBot(long long user);
    ServiceAnswer startWithRandom(long long user);
    ServiceAnswer startWithLogin(long long user, const std::string& login);
    ServiceAnswer startWithId(long long user, long long other);
    ServiceAnswer startWithFacebook(long long user, const std::string& facebookId);
    ServiceAnswer accept(long long user, long long matchId);
    ServiceAnswer reject(long long user, long long matchId);
    ServiceAnswer forfeit(long long user, long long matchId);
    // What a caller stores with a change, in its transaction, given the match as it will be kept.
    using WithChange = std::function<void(const MatchRecord& after)>;

    // Live calls: the answer is the match record itself.
    ServiceAnswer autoForfeit(long long user, long long matchId);
    ServiceAnswer autoForfeitTurn(long long user, long long matchId, const WithChange& withChange = {});

    // One shot, with the call's members ("cue_id", "force_x", ... "guideline_type", "lu").
    ServiceAnswer play(long long user, long long matchId, const Json::Value& params, const WithChange& withChange = {});
    // A shot sent by the turn-based call: refused for a live match, whose shots must go through
    // the live call that keeps its clocks.
    ServiceAnswer playTurnBased(long long user, long long matchId, const Json::Value& params);

    ServiceAnswer matches(long long user, long long lu);
    ServiceAnswer match(long long user, long long matchId);

    ServiceAnswer fullReplay(long long user, long long matchId);
    ServiceAnswer lastReplayMove(long long user, long long matchId, long long moveNum);
    ServiceAnswer opponentReplay(long long user, long long matchId);
    ServiceAnswer replayMoves(long long user, long long matchId, long long beforeMoveNum);

    ServiceAnswer playerDetails(long long user, const std::vector<long long>& ids);
    ServiceAnswer playerStats(long long user, long long id);
    ServiceAnswer recentOpponents(long long user);
    // How the user holds the other player: 0 none, 1 favourite, 2 muted, 3 blocked (one kind a pair).
    ServiceAnswer updateRelationship(long long user, long long other, int type);
    static constexpr int RELATIONSHIP_MUTED = 2;
    static constexpr int RELATIONSHIP_BLOCKED = 3;
    // Whether `other` has blocked `user`: the user's messages and challenges to them are refused.
    bool isBlockedBy(long long user, long long other);
    // The account linked to a social-network profile, for starts by the friend's social id. Set
    // once, before serving.
    using SocialUser = std::function<std::optional<long long>(const std::string& profileId)>;
    void setSocialUser(SocialUser find) {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        socialUser_ = std::move(find);
    }
    // The social profile linked to an account, for the players' "fb". Set once, before serving.
    using SocialProfileOf = std::function<std::optional<std::string>(long long user)>;
    void setSocialProfileOf(SocialProfileOf find) {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        socialProfileOf_ = std::move(find);
    }
    // Messages of the match the viewer received, for the record's "cc". Set once, before serving.
    using ChatCount = std::function<int(long long matchId, long long viewer)>;
    void setChatCount(ChatCount count) {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        chatCount_ = std::move(count);
    }
    // What other route groups add, set once before serving: members of the match list ("ha",
    // "hft") and of a player's statistics ("p", "td", "tp"), and whether two players are friends
    // on the social network (friend credits, the list's "fr").
    using AnswerMembers = std::function<void(long long user, Json::Value& answer)>;
    using Friends = std::function<bool(long long user, long long other)>;
    void setAnswerHooks(AnswerMembers list, AnswerMembers stats, Friends friends) {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        listMembers_ = std::move(list);
        statsMembers_ = std::move(stats);
        friends_ = std::move(friends);
    }
    // The friend coins a won match pays when its players are social-network friends and it paid
    // its rewards.
    static constexpr int FRIEND_CREDITS = 10;
    // The streak's rule for a win that paid, `streak` paid wins in a row with it: experience from
    // the second on, and a league point from the third on in a match that gives league points.
    static int streakXpOf(int streak);
    static int streakPointsOf(const MatchRecord& match, int side);
    Json::Value playerRecord(long long id) { return playerJson(id); }
    ServiceAnswer setEquippedCue(long long user, int cueId);
    // An avatar of the shop the user owns (422 otherwise), or 0: the social-network picture.
    ServiceAnswer setAvatar(long long user, int avatarId);

    // This module's members of the configuration answer.
    // Without a user, only the members that need no player.
    Json::Value configMembers(std::optional<long long> user);

    long long computerUserId() const { return computerId_; }
    // The computer also plays tournament seats, each an account of its own (so that a bracket
    // tells them apart): the account of seat `number` (from 0), made the first time it is asked for.
    long long computerSeat(int number);
    // The computer's own account or one of its seats.
    bool isComputer(long long userId);
    // A knockout tournament's match in play between the two, stored with what `withMatch` stores.
    // The caller starts the computer on it (playIfComputer) once that transaction is committed.
    MatchRecord startKnockoutMatch(long long first, long long second, const WithChange& withMatch);
    void playIfComputer(const MatchRecord& match);
    // Blocks until the computer has no turn waiting or under way (for tests and shutdown).
    void waitForComputer();
    // True while the computer has no turn waiting or under way.
    bool isComputerIdle();

    // Whether the match is being played (not waiting on an invitation, not over).
    static bool isInPlay(const MatchRecord& match);
    // Whether its players may write to each other: once accepted, in play or over; never while
    // it is an invitation or after it was rejected.
    static bool takesChat(const MatchRecord& match);

    // Reads a number member given as a number or as decimal text (integers: Framing::integerMember).
    static std::optional<double> numberMember(const Json::Value& params, const char* name);

    // The balances the bank holds for the user, as "cr" (coins, friend coins, gems) and "bt" (the
    // boost stocks) of the configuration and sign-in answers. Any thread.
    void addBalances(long long user, Json::Value& answer);
    // What a sign-in answer carries of the player: the balances, the player's own record in "u"
    // with "cid" and "rv", and the favourites ("wl", "nwc"). Any thread.
    void addSignInMembers(long long user, Json::Value& answer);

    // Live play hooks in here: told of every stored change after it is committed (with the player
    // who made it), and given every full match record to add its own members to. Set once, before
    // serving.
    using ChangeListener = std::function<void(const MatchRecord& match, long long actor)>;
    using RecordDecorator = std::function<void(const MatchRecord& match, long long viewer, Json::Value& record)>;
    // Guarded, since the computer's thread calls them while the live routes go away on shutdown.
    void setLiveHooks(ChangeListener changed, RecordDecorator decorate) {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        changed_ = std::move(changed);
        decorate_ = std::move(decorate);
    }

    // Told of the league points a match that just ended gives a player, with the time it ended,
    // inside the transaction that stores its result: what it writes is kept with the result or
    // not at all. It must not wait for a lock that is held while waiting for the database. Set
    // once, before serving.
    using LeaguePoints = std::function<void(long long user, int points, long long endedAt)>;
    void setLeaguePoints(LeaguePoints points) {
        std::lock_guard<std::mutex> lock(leaguePointsMutex_);
        leaguePoints_ = std::move(points);
    }
    // The server's league rule: a win gives 3 points and a loss 1 in a match between people that
    // paid its rewards (not one given up before both sides played a few shots, nor one past the
    // pair's daily count); the one who gave up, matches against the computer and tournament matches get none.
    // A player below the league's opening level gets none. What the match gave when it ended.
    static int leaguePointsOf(const MatchRecord& match, int side);

    // What live play builds on. The caller's match, or nothing with a 404 in `failure` (also for
    // another player's match).
    std::optional<MatchRecord> participantMatch(long long user, long long matchId, ServiceAnswer* failure);
    // The full match record with its players, as the viewer sees it.
    ServiceAnswer recordAnswer(const MatchRecord& match, long long viewer);
    // The replay answer of moves from..to.
    Json::Value replayAnswer(const MatchRecord& match, long long viewer, int from, int to);
    // Stores a new live match in play, the breaker drawn at random; `withMatch` stores what goes
    // with it in the same transaction.
    MatchRecord startLiveMatch(long long user, long long other, const WithChange& withMatch);
    // Ends the match in play as lost by `loser` (paid as a forfeit) and, with `tellOther`, tells the
    // winner; false (and the match as it was) when another change came first.
    bool endByForfeit(MatchRecord& match, long long loser, bool tellOther);

private:
    struct Conflict;

    MatchRecord insertMatch(long long user, long long other, int kind, bool invitation, const WithChange& withMatch);
    ServiceAnswer createMatch(long long user, long long other, bool invitation);
    // Tells the other player of a match just stored, starts the computer on its break, and
    // answers with the caller's list.
    ServiceAnswer announceMatch(const MatchRecord& match, long long user);
    // Judges and stores one strike of `user`; nothing when another change came first.
    std::optional<MatchRecord> applyShot(const MatchRecord& match, long long user, int cueId, const Strike& strike,
                                         int guideline, const WithChange& withChange);
    // Stamps the match, runs `change` on it and stores it with whatever `change` and `withChange`
    // stored, all in one transaction; false (and the match as it was) when the stored match
    // changed first.
    bool commitChange(MatchRecord& match, const std::function<void()>& change, const WithChange& withChange = {});
    void finish(MatchRecord& match, long long winner, bool byForfeit);
    // The league rule on the result alone, apart from the player's level.
    static int pointsByRule(const MatchRecord& match, int side);
    bool areFriends(long long user, long long other);
    // Whether a win of the player in this match would still pay friend credits: its players are
    // friends, it is not over and their pair has matches left to pay today.
    bool canPayFriendCredits(const MatchRecord& match, long long player);
    void notifyOther(const MatchRecord& match, long long actor);

    void addFavourites(long long user, Json::Value& answer);
    Json::Value listAnswer(long long user, long long lu);
    Json::Value matchJson(const MatchRecord& match, long long viewer, bool full);
    Json::Value playersJson(const std::vector<long long>& ids);
    // A match record's players ("u") with the caller's own members that every answer with
    // players carries: the equipped cue ("cid", which the device stores from any such answer)
    // and the random values ("rv").
    void addPlayerMembers(long long viewer, long long other, Json::Value& record);
    Json::Value playerJson(long long id);
    Json::Value moveJson(const MoveRecord& move);
    Json::Value randomValuesJson(long long user);
    std::array<int, 2> opponentTurnSpan(const MatchRecord& match, long long viewer);

    void scheduleComputer(long long matchId, bool delayed);
    std::vector<long long> computerSeats();
    ComputerTurns::Outcome playComputerTurn(long long matchId);
    unsigned long long seedFor(long long matchId, int moveNum, int salt) const;

    Store& accounts_;
    MatchStore& store_;
    PushQueue& push_;
    MatchSettings settings_;
    std::function<void(const std::string&)> log_;
    std::recursive_mutex hooksMutex_;
    ChangeListener changed_;
    RecordDecorator decorate_;
    SocialUser socialUser_;
    SocialProfileOf socialProfileOf_;
    ChatCount chatCount_;
    AnswerMembers listMembers_, statsMembers_;
    Friends friends_;
    // Apart from the hooks' lock, which is held while the live hooks use the database.
    std::mutex leaguePointsMutex_;
    LeaguePoints leaguePoints_;
    long long computerId_ = 0;
    std::mutex seatsMutex_;
    std::set<long long> seats_;
    unsigned long long seed_ = 0;

    std::mutex randomMutex_;
    std::mt19937_64 random_;

    // Last: its threads use everything above, and end first.
    std::unique_ptr<ComputerTurns> computer_;
};

}  // namespace server
