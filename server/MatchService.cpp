/*
 * Runs eight-ball matches on the server, for people and for the computer's accounts. A request
 * loads a match, checks that the caller may act, changes the record and answers with JSON. Changes
 * to a stored match go through commitChange, which swaps the match's sequence stamp and keeps
 * moves, rewards and league points in one transaction, or reports that another change came first.
 * Shots from play and from playComputerTurn meet in applyShot, which simulates, asks the rules and
 * commits. Notices and computer turns are started only after the commit, because they read the
 * stored match. Request and table threads share the random source, the computer seats and the
 * hooks, each behind its own mutex.
 */
#include "server/MatchService.h"

#include "server/ShopCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "server/ComputerOpponent.h"
#include "server/CueCatalogue.h"
#include "server/EightBallRules.h"
#include "server/LeagueStore.h"
#include "server/ErrorCode.h"
#include "server/Framing.h"
#include "server/PushQueue.h"
#include "server/Store.h"

namespace server {

namespace {

// Modes of the match state.
constexpr int INITIATED_MODE = 1;
// While a match is in this mode, currentUser is the player to move.
constexpr int NORMAL_PLAY_MODE = 2;
// Ended by the rules of the game; currentUser then holds the winner, as it does after a forfeit.
constexpr int COMPLETED_MODE = 3;
constexpr int FORFEITED_MODE = 4;
// A declined invitation, or a match given up before its first move. finish is not run for it, so
// it has no winner and pays nothing.
constexpr int REJECTED_MODE = 5;

// Stored with the computer's shots, and accepted from a client whatever boost is recorded for the
// match.
constexpr int NO_BOOST = -100;
constexpr double MAX_SPIN_RADIUS = 0.5;
constexpr double PI = 3.14159265358979323846;
// In radians. play compares the absolute value, so a spin angle may lie anywhere from minus to
// plus one full turn.
constexpr double MAX_SPIN_ANGLE = 2 * PI;
// In radians: a cue angle runs from 0 to a quarter turn, and a negative one is refused.
constexpr double MAX_CUE_ANGLE = PI / 2;
// Rounding of a force the client scaled to exactly the cue's maximum.
constexpr double FORCE_TOLERANCE = 1e-9;

// Results: xp and coins for a win and a loss, less against the computer.
constexpr int WIN_XP = 100, LOSS_XP = 30, WIN_COINS = 100;
constexpr int COMPUTER_WIN_XP = 50, COMPUTER_LOSS_XP = 15, COMPUTER_WIN_COINS = 25;
// The first value of a stored result, which finish writes as outcome, xp, coins, streak.
constexpr int OUTCOME_LOST = 0, OUTCOME_WON = 1, OUTCOME_WON_BY_FORFEIT = 2;
// The place of the experience in a stored result; pointsByRule reads it to tell whether the match
// paid that side.
constexpr int XP = 1;
// A match given up before each side played this many shots pays nothing; and one pair of players
// (the computer counts as a player) is paid for this many matches a day at most.
constexpr int REWARDED_SHOTS_EACH = 3;
// Compared with "less than" before the match itself is recorded: with 4 paid matches today the
// fifth still pays, with 5 the sixth does not.
constexpr int REWARDED_MATCHES_PER_PAIR_DAY = 5;
// Wall-clock seconds divided by this give the day's number, so the daily count starts afresh at
// midnight UTC.
constexpr long long SECONDS_PER_DAY = 86400;
// Open invitations one player may have sent, and received, at a time.
constexpr int MAX_INVITATIONS_SENT = 10;
// Both limits are checked in startWithId alone; matches with the computer and random pairings
// start in play and are no invitations.
constexpr int MAX_INVITATIONS_RECEIVED = 30;

constexpr const char* COMPUTER_NAME = "Computer";
constexpr const char* COMPUTER_EMAIL = "computer@players.invalid";
constexpr const char* COMPUTER_SETTING = "computer_user";
// The seat's number is appended, counted from 0, as in computer_seat_0. The constructor stops at
// the first number without a setting, so seats have to be numbered without gaps to be found again.
constexpr const char* COMPUTER_SEAT_SETTING = "computer_seat_";
// More seats than the largest bracket has.
constexpr int MOST_COMPUTER_SEATS = 1024;
// Written straight into the computer accounts' profiles, without the catalogue check that
// setAvatar makes for players.
constexpr int COMPUTER_AVATAR = -1001;

// Shot members.
constexpr const char* CUE_ID = "cue_id";
constexpr const char* FORCE_X = "force_x";
constexpr const char* FORCE_Y = "force_y";
// The one shot member with a default: when it is missing or unreadable, play takes 0.
constexpr const char* CUE_ANGLE = "cue_angle";
constexpr const char* SPIN_RADIUS = "spin_radius";
constexpr const char* SPIN_ANGLE = "spin_angle";
// This and cue_y are read only while the shooter has the ball in hand, and only count as a pair.
constexpr const char* CUE_X = "cue_x";
constexpr const char* CUE_Y = "cue_y";
constexpr const char* GUIDELINE_TYPE = "guideline_type";
// The stamp up to which the client has seen changes; play refuses a shot whose stamp is older than
// the sender's own last move.
constexpr const char* LAST_UPDATE = "lu";

long long wallClock() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Tests the rule as well as the mode, so it is narrower than the mode test in forfeit. It relies
// on the rules that take a shot being numbered from START_RULE to NORMAL_PLAY_RULE without others
// between them.
bool inPlay(const MatchRecord& m) {
    return m.mode == NORMAL_PLAY_MODE && m.rule >= EightBallRules::START_RULE && m.rule <= EightBallRules::NORMAL_PLAY_RULE;
}

// Needed because strtod, used by numberMember, also reads texts such as "nan" and "inf" as
// numbers.
bool finite(double value) { return std::isfinite(value); }

}  // namespace

// Another change of the match was stored first.
struct MatchService::Conflict {};

namespace {

}  // namespace

// The order matters: the callbacks handed to ComputerTurns use computerId_, seats_ and the store,
// so the table threads are created last.
MatchService::MatchService(Store& accounts, MatchStore& store, PushQueue& push, MatchSettings settings,
                           std::function<void(const std::string&)> log)
    : accounts_(accounts), store_(store), push_(push), settings_(settings), log_(std::move(log)) {
    // A seed of 0 in the settings means one taken from the clock. With a fixed seed the coin
    // tosses, and the seeds seedFor gives for the computer's shots, repeat from run to run.
    seed_ = settings_.seed != 0
                ? settings_.seed
                : static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
    random_.seed(seed_);

    // The computer is an account of its own that nobody can sign in to (it has no password). Its
    // account, the setting that names it and its profile are kept together or not at all.
    store_.transaction([&] {
        // The setting alone is not enough: if the account it names is gone, a new one is made
        // below.
        if (std::optional<long long> id = store_.setting(COMPUTER_SETTING); id && accounts_.findUser(*id)) {
            computerId_ = *id;
            // Leaves only the transaction's function; the constructor goes on to load the seats.
            return;
        }
        // A player may already hold the name, so up to 99 are tried: "Computer", then "Computer2",
        // "Computer3" and so on. The first account created ends the loop.
        for (int attempt = 1; computerId_ == 0 && attempt < 100; ++attempt) {
            const std::string suffix = attempt == 1 ? "" : std::to_string(attempt);
            UserRecord created;
            if (accounts_.createUser(COMPUTER_NAME + suffix, "computer" + suffix + "@players.invalid", "", "en",
                                     &created) == Store::CreateOutcome::CREATED)
                computerId_ = created.id;
        }
        // Thrown inside the transaction and not caught here, so the service is not constructed
        // without its computer account.
        if (computerId_ == 0) throw StoreError("cannot create the computer's account");
        store_.saveSetting(COMPUTER_SETTING, computerId_);
        Profile profile;
        profile.avatarId = COMPUTER_AVATAR;
        profile.equippedCue = CueCatalogue::COMPUTER_CUE_ID;
        store_.saveProfile(computerId_, profile);
    });
    (void)COMPUTER_EMAIL;
    // The seats made before a restart are the computer's still.
    for (int n = 0; n < MOST_COMPUTER_SEATS; ++n) {
        std::optional<long long> seat = store_.setting(COMPUTER_SEAT_SETTING + std::to_string(n));
        // The first unused number ends the search, which usually saves most of the 1024 lookups.
        if (!seat) break;
        seats_.insert(*seat);
    }

    ComputerTurns::Timing timing;
    timing.delay = settings_.computerDelay;
    timing.firstRetry = settings_.computerRetry;
    timing.longestRetry = settings_.computerLongestRetry;
    timing.sweepEvery = settings_.computerSweep;
    // hardware_concurrency may answer 0 when the count is unknown, hence at least 1.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // A setting of 0 means three quarters of the cores but at least two threads: 8 cores give 6,
    // while 1 core gives 0 by whole-number division and so 2.
    const unsigned threads = settings_.computerThreads ? settings_.computerThreads : std::max(2u, cores * 3 / 4);
    // Its first sweep finds the turns the computer owed when the server last stopped.
    computer_ = std::make_unique<ComputerTurns>(
        threads, timing, [this](long long matchId) { return playComputerTurn(matchId); },
        [this] {
            // The sweep has to ask for each computer account separately, since a match awaits the
            // one account that is to move in it.
            std::vector<long long> due = store_.matchesAwaiting(computerId_);
            for (long long seat : computerSeats()) {
                const std::vector<long long> more = store_.matchesAwaiting(seat);
                due.insert(due.end(), more.begin(), more.end());
            }
            return due;
        },
        log_);
}

// computerId_ is set in the constructor before the threads start and is read without a lock. The
// seats can grow while the server runs, so looking them up needs the mutex.
bool MatchService::isComputer(long long userId) {
    if (userId == computerId_) return true;
    std::lock_guard<std::mutex> lock(seatsMutex_);
    return seats_.count(userId) != 0;
}

// Returns a copy, so that the caller can query the store for each seat without holding the mutex.
std::vector<long long> MatchService::computerSeats() {
    std::lock_guard<std::mutex> lock(seatsMutex_);
    return std::vector<long long>(seats_.begin(), seats_.end());
}

// Gives the account behind a seat number and creates it on first use; later calls with the same
// number find it through its setting. The number counts from 0 but the name from 1: seat 0 is
// "Computer 1", or "Computer 1-2" if that name is taken, with the mail name computer-seat0 or
// computer-seat0-2.
long long MatchService::computerSeat(int number) {
    const std::string setting = std::string(COMPUTER_SEAT_SETTING) + std::to_string(number);
    long long seat = 0;
    // The seat's account, the setting that names it and its profile are kept together or not at all.
    store_.transaction([&] {
        if (std::optional<long long> id = store_.setting(setting); id && accounts_.findUser(*id)) {
            seat = *id;
            return;
        }
        // seat stays 0 until an account is created, which is both the loop's end and the failure
        // test after it.
        for (int attempt = 1; seat == 0 && attempt < 100; ++attempt) {
            // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal joined to a temporary.
            std::string suffix;
            if (attempt > 1) {
                suffix = "-";
                suffix += std::to_string(attempt);
            }
            std::string name = COMPUTER_NAME;
            name += ' ';
            name += std::to_string(number + 1);
            name += suffix;
            std::string mail = "computer-seat";
            mail += std::to_string(number);
            mail += suffix;
            mail += "@players.invalid";
            UserRecord created;
            if (accounts_.createUser(name, mail, "",
                                     "en", &created) == Store::CreateOutcome::CREATED)
                seat = created.id;
        }
        if (seat == 0) throw StoreError("cannot create a computer seat's account");
        store_.saveSetting(setting, seat);
        Profile profile;
        profile.avatarId = COMPUTER_AVATAR;
        profile.equippedCue = CueCatalogue::COMPUTER_CUE_ID;
        store_.saveProfile(seat, profile);
    });
    // Taken only after the transaction, so no thread asking isComputer waits for database work.
    std::lock_guard<std::mutex> lock(seatsMutex_);
    // Without this entry isComputer would treat the seat as a person: its turns would not be
    // played, and it would be paid and sent pushes.
    seats_.insert(seat);
    return seat;
}

// Starts in play at once. It neither notifies the players nor schedules a computer turn;
// playIfComputer does the latter, after the transaction that holds the match has ended.
MatchRecord MatchService::startKnockoutMatch(long long first, long long second, const WithChange& withMatch) {
    return insertMatch(first, second, MatchRecord::KIND_KNOCKOUT, false, withMatch);
}

// Does nothing for a person's turn or an ended match, so it can be called for any match. The match
// must already be committed, because the table thread loads it by id.
void MatchService::playIfComputer(const MatchRecord& match) {
    if (inPlay(match) && isComputer(match.currentUser)) scheduleComputer(match.id, true);
}

MatchService::~MatchService() {
    // The table threads call back into this object, so they are stopped while its members still
    // exist.
    computer_->stop();
}

bool MatchService::isInPlay(const MatchRecord& match) { return inPlay(match); }

// Chat stays open after a match is completed or forfeited; only open invitations and rejected
// matches take none.
bool MatchService::takesChat(const MatchRecord& match) {
    return match.mode != INITIATED_MODE && match.mode != REJECTED_MODE;
}

// Reads a member sent as a number or as text. "0.25" gives 0.25, while "0.25x", an empty text, a
// boolean or a missing member give no value. The result may be infinite or not a number, so
// callers test it with finite.
std::optional<double> MatchService::numberMember(const Json::Value& params, const char* name) {
    const Json::Value& v = params.get(name, Json::Value());
    if (v.isNumeric() && !v.isBool()) return v.asDouble();
    if (v.isString()) {
        const std::string text = v.asString();
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        // The end test refuses trailing characters. Emptiness is tested apart, because for an
        // empty text strtod also leaves end at the terminator.
        if (!text.empty() && *end == '\0') return value;
    }
    return std::nullopt;
}

// Mixes the service's seed with the match, the move and a salt, so the same three values give the
// same seed for as long as seed_ stands. The products may overflow: unsigned arithmetic wraps,
// which is harmless here, and the odd factors keep different ids apart.
unsigned long long MatchService::seedFor(long long matchId, int moveNum, int salt) const {
    return seed_ ^ (static_cast<unsigned long long>(matchId) * 0x9E3779B97F4A7C15ULL) ^
           (static_cast<unsigned long long>(moveNum) * 0xC2B2AE3D27D4EB4FULL) ^ static_cast<unsigned long long>(salt);
}

// Loads a match for one of its two players. *failure is written only when nothing is returned, so
// callers hand it on just in that case.
std::optional<MatchRecord> MatchService::participantMatch(long long user, long long matchId, ServiceAnswer* failure) {
    std::optional<MatchRecord> match = store_.findMatch(matchId);
    // Another player's match answers as if it did not exist.
    if (!match || !match->hasPlayer(user)) {
        *failure = ServiceAnswer::fail(404, MATCH_NOT_FOUND);
        return std::nullopt;
    }
    return match;
}

// Creates and stores a match, either in play at once or as an invitation. withMatch runs in the
// same transaction once the id is known, so what it stores is kept with the match or not at all.
// startWithRandom calls this inside its own transaction, so the store's transactions must nest.
MatchRecord MatchService::insertMatch(long long user, long long other, int kind, bool invitation,
                                     const WithChange& withMatch) {
    MatchRecord m;
    m.players = {user, other};
    m.kind = kind;
    m.balls = ShotTable::rack();
    m.changedAt = wallClock();
    {
        // The generator is shared between requests. The lock covers only the draw and is released
        // before the store is used.
        std::lock_guard<std::mutex> lock(randomMutex_);
        // Tossed for invitations too; the record keeps the breaker until accept hands over the
        // turn.
        m.breaker = std::uniform_int_distribution<int>(0, 1)(random_) == 0 ? user : other;
    }
    m.rule = EightBallRules::START_RULE;
    if (invitation) {
        // The invited player answers first; the break follows the coin toss on acceptance.
        m.mode = INITIATED_MODE;
        // In an invitation currentUser is the one who has to answer, which is what accept checks.
        m.currentUser = other;
    } else {
        m.mode = NORMAL_PLAY_MODE;
        m.currentUser = m.breaker;
    }
    store_.transaction([&] {
        // The first stamp of the match; commitChange compares against it when the match is
        // changed.
        m.seq = store_.nextSeq();
        m.id = store_.insertMatch(m);
        if (withMatch) withMatch(m);
    });
    return m;
}

// Starts in play without telling anyone; what has to go with a live match is stored through
// withMatch.
MatchRecord MatchService::startLiveMatch(long long user, long long other, const WithChange& withMatch) {
    return insertMatch(user, other, MatchRecord::KIND_LIVE, false, withMatch);
}

ServiceAnswer MatchService::createMatch(long long user, long long other, bool invitation) {
    // The kind decides the rewards: finish pays the lower amounts for KIND_COMPUTER, and
    // pointsByRule gives no league points for it.
    const int kind = other == computerId_ ? MatchRecord::KIND_COMPUTER : MatchRecord::KIND_PLAYERS;
    return announceMatch(insertMatch(user, other, kind, invitation, {}), user);
}


// Must run after the match is committed: the hook, the push and the computer's thread all work
// from the stored match. Answers the creator's match list with the new match's id added.
ServiceAnswer MatchService::announceMatch(const MatchRecord& m, long long user) {
    notifyOther(m, user);
    // True only when the computer won the toss for the break; otherwise it is scheduled after the
    // player's shot.
    if (m.kind == MatchRecord::KIND_COMPUTER && isComputer(m.currentUser)) scheduleComputer(m.id, true);
    Json::Value answer = listAnswer(user, 0);
    answer["id"] = Json::Int64(m.id);
    return ServiceAnswer::ok(answer);
}

ServiceAnswer MatchService::startWithBot(long long user) {
    return createMatch(user, computerId_, false);
}

ServiceAnswer MatchService::startWithRandom(long long user) {
    // The pair leaves the queue only with its match: a start that fails keeps the partner waiting.
    std::optional<MatchRecord> created;
    store_.transaction([&] {
        // With no partner the transaction stores just the user's place in the queue, and created
        // stays empty.
        if (std::optional<long long> partner = store_.pairOrQueue(user))
            created = insertMatch(user, *partner, MatchRecord::KIND_PLAYERS, false, {});
    });
    // Waiting is a success, not a refusal: the answer carries "q" and a message instead of a match
    // list.
    if (!created) {
        Json::Value answer(Json::objectValue);
        answer["q"] = true;
        answer["message"] = RANDOM_QUEUED;
        return ServiceAnswer::ok(answer);
    }
    // Outside the transaction, so no notice goes out for a pairing that was rolled back.
    return announceMatch(*created, user);
}

// A name, id or social id nobody has is refused as input (422): the device handles a 404 as a
// server fault, centrally, and would never show the player what went wrong.
ServiceAnswer MatchService::startWithLogin(long long user, const std::string& login) {
    // An empty login is not looked up at all and ends as player not found.
    std::optional<UserRecord> other = login.empty() ? std::nullopt : accounts_.findUserByLogin(login);
    // The computer cannot be challenged by name; startWithId turns its id into a match with it.
    if (!other || other->id == computerId_) return ServiceAnswer::fail(422, PLAYER_NOT_FOUND);
    return startWithId(user, other->id);
}

// Invites a player by id. The checks run in order, so the first that applies gives the answer:
// oneself, the computer, an unknown id, a block, and last the limits on open invitations.
ServiceAnswer MatchService::startWithId(long long user, long long other) {
    if (other == user) return ServiceAnswer::fail(422, CANNOT_PLAY_YOURSELF);
    // Comes before the block and the limits, since a match with the computer starts at once and
    // leaves no invitation open.
    if (other == computerId_) return startWithBot(user);
    if (!accounts_.findUser(other)) return ServiceAnswer::fail(422, PLAYER_NOT_FOUND);
    if (isBlockedBy(user, other)) return ServiceAnswer::fail(403, BLOCKED_BY_PLAYER);
    // Open invitations stay in both match lists until answered, so each side may have only so many.
    if (store_.openInvitations(user, true) >= MAX_INVITATIONS_SENT ||
        store_.openInvitations(other, false) >= MAX_INVITATIONS_RECEIVED)
        return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    return createMatch(user, other, true);
}

ServiceAnswer MatchService::startWithFacebook(long long user, const std::string& facebookId) {
    std::optional<long long> other;
    {
        // Held while the hook is looked at and called, so it cannot be replaced in between;
        // released before startWithId does its database work.
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        if (socialUser_ && !facebookId.empty()) other = socialUser_(facebookId);
    }
    if (!other) return ServiceAnswer::fail(422, PLAYER_NOT_FOUND);
    return startWithId(user, *other);
}

// Relationships have a direction: updateRelationship stores what the first player set about the
// second. So this asks whether other has blocked user, not the reverse.
bool MatchService::isBlockedBy(long long user, long long other) {
    return store_.relationship(other, user) == RELATIONSHIP_BLOCKED;
}

ServiceAnswer MatchService::accept(long long user, long long matchId) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    // currentUser is the invited player, so the one who sent the invitation cannot accept it.
    if (m->mode != INITIATED_MODE || m->currentUser != user) return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    if (!commitChange(*m, [&] {
            m->mode = NORMAL_PLAY_MODE;
            // The turn passes from the invited player to whoever won the toss made in insertMatch.
            m->currentUser = m->breaker;
        }))
        return ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);
    notifyOther(*m, user);
    return ServiceAnswer::ok(listAnswer(user, 0));
}

ServiceAnswer MatchService::reject(long long user, long long matchId) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    // Only the mode is tested, so the invited player can decline and the sender can withdraw.
    if (m->mode != INITIATED_MODE) return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    if (!commitChange(*m, [&] { m->mode = REJECTED_MODE; })) return ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);
    notifyOther(*m, user);
    return ServiceAnswer::ok(listAnswer(user, 0));
}

// Settles a decided match: the winner, each side's rewards and streak, and the league points. It
// must run inside commitChange's change, so that balances and match are stored together, and
// winner must be one of the two players. The caller sets the mode and currentUser.
void MatchService::finish(MatchRecord& m, long long winner, bool byForfeit) {
    m.winner = winner;
    const bool computer = m.kind == MatchRecord::KIND_COMPUTER;
    // Nothing is paid for a match given up early, nor past the pair's daily count.
    const long long day = wallClock() / SECONDS_PER_DAY;
    // The foul passed here is the one autoForfeitTurn records for a turn that went by without a
    // shot.
    const std::array<int, 2> shots = store_.shotsPlayed(m, EightBallRules::TURN_NOT_PLAYED);
    // Both sides have to reach the count: 5 and 2 shots are not enough, 3 and 3 are. It matters
    // only for a forfeit; a match ended by the rules pays however short it was.
    const bool playedOut = shots[0] >= REWARDED_SHOTS_EACH && shots[1] >= REWARDED_SHOTS_EACH;
    const bool paid = (!byForfeit || playedOut) &&
                      store_.rewardedMatches(m.players[0], m.players[1], day) < REWARDED_MATCHES_PER_PAIR_DAY;
    // Recorded after the count above was read, so a match does not count against itself.
    if (paid) store_.recordReward(m, day);
    // A negative value means that points were never recorded. Zero marks them as decided, also for
    // a computer's side, which the loop skips.
    m.leaguePoints = {0, 0};
    for (int side = 0; side < 2; ++side) {
        const long long player = m.players[side];
        // A computer's side gets no balance change and no result.
        if (isComputer(player)) continue;
        const bool won = player == winner;
        Balances b = store_.balances(player);
        int xp = won ? (computer ? COMPUTER_WIN_XP : WIN_XP) : (computer ? COMPUTER_LOSS_XP : LOSS_XP);
        int coins = won ? (computer ? COMPUTER_WIN_COINS : WIN_COINS) : 0;
        // The one who gave up earns nothing.
        if (!won && byForfeit) xp = 0;
        if (!paid) xp = coins = 0;
        // A paid loss sets the streak back to 0; an unpaid match leaves it as it was, win or lose.
        if (paid) b.streak = won ? b.streak + 1 : 0;
        gainExperience(b, xp);
        b.credits[0] += coins;
        if (paid && won) {
            // The streak's experience and the friend credits go into the balance only; the result
            // stored below shows the match's own xp and coins.
            gainExperience(b, streakXpOf(b.streak));
            if (areFriends(player, m.opponentOf(player))) {
                b.credits[1] += FRIEND_CREDITS;
                store_.recordFriendCredits(m.id, player, FRIEND_CREDITS);
            }
        }
        // Must come before leagueDivision is asked, which is given just the player and can see
        // only what is stored.
        store_.saveBalances(player, b);
        // Other code reads this by position: pointsByRule takes the experience at 1,
        // streakPointsOf the streak at 3, already counting this match.
        m.results[side] = {won ? (byForfeit ? OUTCOME_WON_BY_FORFEIT : OUTCOME_WON) : OUTCOME_LOST, xp, coins, b.streak};
        // Decided once, with this match's experience counted, by what the league adds points by:
        // a player below the league's opening level gets none, and the result says so.
        m.leaguePoints[side] = store_.leagueDivision(player) == NO_DIVISION ? 0 : pointsByRule(m, side);
    }
}

bool MatchService::areFriends(long long user, long long other) {
    if (isComputer(user) || isComputer(other)) return false;
    // Asked without the hooks' lock: it reads the database, inside a result's transaction too.
    Friends friends;
    {
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        // A copy is called after the lock is released, so replacing the hook meanwhile does no
        // harm to this call.
        friends = friends_;
    }
    // With no hook set, nobody counts as friends.
    return friends && friends(user, other);
}

// Tells in advance whether a win by this player could still bring friend credits: the match is
// undecided, the two are friends and the pair is below its daily count. finish counts again, so
// the answer can change before the match ends.
bool MatchService::canPayFriendCredits(const MatchRecord& m, long long player) {
    return m.winner == -1 && (m.mode == INITIATED_MODE || m.mode == NORMAL_PLAY_MODE) &&
           areFriends(player, m.opponentOf(player)) &&
           store_.rewardedMatches(m.players[0], m.players[1], wallClock() / SECONDS_PER_DAY) <
               REWARDED_MATCHES_PER_PAIR_DAY;
}

int MatchService::streakXpOf(int streak) {
    constexpr int STREAK_XP_STEP = 10, STREAK_XP_MOST = 50;
    // A first win gives nothing extra, the second in a row 10, the sixth and later ones 50. A
    // streak of 0 would give -10 and is clamped to 0.
    return std::clamp((streak - 1) * STREAK_XP_STEP, 0, STREAK_XP_MOST);
}

// One extra league point for a winner whose streak, this win included, is 3 or more. It needs
// league points from the match itself, so an unpaid match or a player outside the league gets
// none.
int MatchService::streakPointsOf(const MatchRecord& m, int side) {
    constexpr int STREAK_POINTS_FROM = 3;
    return m.winner == m.players[side] && leaguePointsOf(m, side) > 0 && m.results[side][3] >= STREAK_POINTS_FROM ? 1
                                                                                                             : 0;
}

// Experience above 0 stands for "paid" here: a paid win has 100 and a paid loss 30, while an
// unpaid side and the one who gave up have 0 and get no points.
int MatchService::pointsByRule(const MatchRecord& m, int side) {
    // Only matches between people that paid the player count; a paid side has experience.
    if (m.kind == MatchRecord::KIND_COMPUTER || m.kind == MatchRecord::KIND_KNOCKOUT || m.winner == -1 ||
        m.results[side][XP] <= 0)
        return 0;
    return m.winner == m.players[side] ? LEAGUE_WIN_POINTS : LEAGUE_LOSS_POINTS;
}

// Recorded points win over the rule, so a later change of the player's division does not alter a
// past result.
int MatchService::leaguePointsOf(const MatchRecord& m, int side) {
    if (m.winner == -1) return 0;
    // A result kept before the points were recorded counts by the rule alone.
    return m.leaguePoints[side] >= 0 ? m.leaguePoints[side] : pointsByRule(m, side);
}

ServiceAnswer MatchService::forfeit(long long user, long long matchId) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    // An open invitation cannot be forfeited; reject ends that one. It need not be the caller's
    // turn.
    if (m->mode != NORMAL_PLAY_MODE) return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    if (!commitChange(*m, [&] {
            // Before the first move there is nothing to win: the match is rejected without a
            // winner and finish is not called.
            if (m->lastMoveNum == 0) {
                m->mode = REJECTED_MODE;
            } else {
                // The winner is the player to move, so the forfeit shows as the opponent's.
                m->mode = FORFEITED_MODE;
                m->currentUser = m->opponentOf(user);
                finish(*m, m->currentUser, true);
            }
        }))
        return ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);
    notifyOther(*m, user);
    return ServiceAnswer::ok(listAnswer(user, 0));
}

// Forfeits like forfeit but answers with the match itself. forfeit changes its own copy, so the
// match is loaded again to show the result.
ServiceAnswer MatchService::autoForfeit(long long user, long long matchId) {
    ServiceAnswer answer = forfeit(user, matchId);
    if (answer.status != 200) return answer;
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    return recordAnswer(*m, user);
}

ServiceAnswer MatchService::recordAnswer(const MatchRecord& match, long long viewer) {
    Json::Value record = matchJson(match, viewer, true);
    addPlayerMembers(viewer, match.opponentOf(viewer), record);
    return ServiceAnswer::ok(record);
}

// Ends a match the caller already holds. The caller must have made sure that loser plays in it and
// that it is undecided. Unlike forfeit, it names a winner even before the first move. On false the
// record is as it was passed in.
bool MatchService::endByForfeit(MatchRecord& match, long long loser, bool tellOther) {
    if (!commitChange(match, [&] {
            // The winner is the player to move, as after any forfeit.
            match.mode = FORFEITED_MODE;
            match.currentUser = match.opponentOf(loser);
            finish(match, match.currentUser, true);
        }))
        return false;
    if (tellOther) notifyOther(match, loser);
    return true;
}

// Passes the caller's turn without a shot. A move without force is stored, so move numbers stay
// continuous, and the opponent gets the ball in hand with the table unchanged.
ServiceAnswer MatchService::autoForfeitTurn(long long user, long long matchId, const WithChange& withChange) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    if (!inPlay(*m)) return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    if (m->currentUser != user) return ServiceAnswer::fail(409, NOT_YOUR_TURN);
    if (!commitChange(*m, [&] {
        MoveRecord move;
        move.matchId = m->id;
        move.moveNum = m->lastMoveNum + 1;
        move.userId = user;
        // No cue was used; the default one fills the member.
        move.cueId = CueCatalogue::DEFAULT_CUE_ID;
        move.strike.cueBall = m->balls[0];
        move.foul = EightBallRules::TURN_NOT_PLAYED;
        move.start = m->balls;
        move.guideline = m->guideline[m->sideOf(user)];
        // commitChange has already put the new stamp into the match when this runs, so move and
        // match carry the same one.
        move.seq = m->seq;
        // The move could not be stored as new. Throwing undoes the transaction, and commitChange
        // turns it into false.
        if (!store_.insertMove(move)) throw Conflict();
        m->lastMoveNum = move.moveNum;
        m->currentUser = m->opponentOf(user);
        m->rule = EightBallRules::BALL_IN_HAND_RULE;
    }, withChange))
        return ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);
    notifyOther(*m, user);
    if (isComputer(m->currentUser)) scheduleComputer(m->id, true);
    return recordAnswer(*m, user);
}

// Keeps live matches out of the turn-based call, then leaves all other checks to play, which loads
// the match again.
ServiceAnswer MatchService::playTurnBased(long long user, long long matchId, const Json::Value& params) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    if (m->isPlayedLive()) return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    return play(user, matchId, params);
}

// Checks a player's shot in full before any simulation: whose turn, how fresh, which cue, how
// strong, where the ball lies. Only then does applyShot store it. withChange runs in the shot's
// transaction.
ServiceAnswer MatchService::play(long long user, long long matchId, const Json::Value& params,
                                 const WithChange& withChange) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    if (!inPlay(*m)) return ServiceAnswer::fail(409, ACTION_NOT_ALLOWED);
    if (m->currentUser != user) return ServiceAnswer::fail(409, NOT_YOUR_TURN);
    // The caller must have seen the result of its own last shot: a shot sent again after its
    // answer was lost carries the stamp from before it, and is applied only once.
    const long long lu = Framing::integerMember(params, LAST_UPDATE).value_or(0);
    // If the sender's last move has stamp 40, a shot carrying 39 is refused and one carrying 40 or
    // more goes on. A missing stamp counts as 0.
    if (store_.lastMoveSeqOf(m->id, user) > lu) return ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);

    std::optional<long long> cueId = Framing::integerMember(params, CUE_ID);
    std::optional<double> fx = numberMember(params, FORCE_X), fy = numberMember(params, FORCE_Y);
    std::optional<double> ca = numberMember(params, CUE_ANGLE).value_or(0.0);
    std::optional<double> sr = numberMember(params, SPIN_RADIUS), sa = numberMember(params, SPIN_ANGLE);
    if (!cueId || !fx || !fy || !sr || !sa || !finite(*fx) || !finite(*fy) || !finite(*ca) || !finite(*sr) ||
        !finite(*sa))
        return ServiceAnswer::fail(422, SHOT_INVALID);
    const CueInfo* cue = CueCatalogue::find(static_cast<int>(*cueId));
    // An unknown cue and one the player does not own get the same answer.
    if (cue == nullptr || !store_.ownsCue(user, cue->id)) return ServiceAnswer::fail(422, CUE_NOT_OWNED);
    // The length of the force vector: 3 and 4 give 5. Finite parts can still overflow to infinity
    // here, which the upper bound below refuses.
    const double force = std::sqrt(*fx * *fx + *fy * *fy);
    // Beyond the strongest cue the spin model runs away, so such a shot is never stored.
    if (!(force > 0) || force > cue->maxForce() * (1 + FORCE_TOLERANCE) || *sr < 0 ||
        *sr > MAX_SPIN_RADIUS * (1 + FORCE_TOLERANCE) || std::fabs(*sa) > MAX_SPIN_ANGLE || *ca < 0 ||
        *ca > MAX_CUE_ANGLE)
        return ServiceAnswer::fail(422, SHOT_INVALID);

    Strike strike;
    strike.forceX = *fx;
    strike.forceY = *fy;
    strike.cueAngle = *ca;
    strike.spinRadius = *sr;
    strike.spinAngle = *sa;
    // Taken from the catalogue, not from the request, so a client cannot give its cue more spin.
    strike.maxSpin = cue->maxSpin();
    // Without the ball in hand this stands, and a position sent with the shot is ignored.
    strike.cueBall = m->balls[0];
    const bool ballInHand = m->rule == EightBallRules::START_RULE || m->rule == EightBallRules::BALL_IN_HAND_RULE;
    if (ballInHand) {
        std::optional<double> cx = numberMember(params, CUE_X), cy = numberMember(params, CUE_Y);
        // Both coordinates are needed; with just one the ball stays where it lies.
        if (cx && cy) {
            // A ball left where it lies was not placed: the rack's own spot is no placement, and
            // it sits outside the area a placed ball's centre must keep to.
            const bool unmoved = *cx == m->balls[0].x && *cy == m->balls[0].y;
            // On the break the check is told so by its last argument, as the START_RULE has its
            // own area for the ball.
            if (!finite(*cx) || !finite(*cy) ||
                (!unmoved &&
                 !ShotTable::isValidCueBallPosition(m->balls, {*cx, *cy}, m->rule == EightBallRules::START_RULE)))
                return ServiceAnswer::fail(422, SHOT_INVALID);
            strike.cueBall = {*cx, *cy};
        }
    }

    // A shot sent again carries no guideline type: the boost recorded for this match stands. A
    // boost counts only once use_boost has recorded it for this player and match.
    const int guideline = m->guideline[m->sideOf(user)];
    if (params.isMember(GUIDELINE_TYPE)) {
        std::optional<long long> sent = Framing::integerMember(params, GUIDELINE_TYPE);
        // The member only has to agree. Even when NO_BOOST is sent, the recorded type is the one
        // stored with the shot.
        if (!sent || (*sent != NO_BOOST && *sent != guideline)) return ServiceAnswer::fail(422, SHOT_INVALID);
    }

    std::optional<MatchRecord> after = applyShot(*m, user, cue->id, strike, guideline, withChange);
    if (!after) return ServiceAnswer::fail(409, SHOT_OUT_OF_DATE);
    // From here on the shot is stored, so the notice and the computer's turn below work from the
    // new state.
    notifyOther(*after, user);
    Json::Value answer = listAnswer(user, lu);
    answer["id"] = Json::Int64(after->id);
    if (inPlay(*after) && isComputer(after->currentUser)) scheduleComputer(after->id, true);
    return ServiceAnswer::ok(answer);
}

// Simulates and stores one shot, for people and the computer alike. Callers must have checked the
// turn and the strike. Returns the match after the shot, or nothing if another change was stored
// first, in which case no part of the shot is kept.
std::optional<MatchRecord> MatchService::applyShot(const MatchRecord& before, long long user, int cueId,
                                                   const Strike& strike, int guideline, const WithChange& withChange) {
    const int side = before.sideOf(user);
    EightBallRules::Turn turn;
    turn.balls = before.balls;
    // The ball is put where it is struck from, so the simulation and the stored start of the move
    // show the same table.
    turn.balls[0] = strike.cueBall;
    turn.breakShot = before.rule == EightBallRules::START_RULE;
    turn.shooterGroup = before.groups[side];
    turn.otherGroup = before.groups[1 - side];
    // The simulation runs outside the transaction; the stamp check below catches a change that
    // came in meanwhile.
    const ShotResult result = ShotTable::simulate(turn.balls, strike);
    // Decided from the table before the shot and the simulated result alone; the store is not
    // touched until commitChange.
    const EightBallRules::Decision d = EightBallRules::decide(turn, result);

    MatchRecord m = before;
    // Seconds to whole milliseconds, rounded: 3.2166 s becomes 3217.
    m.lastShotRestMs = static_cast<int>(std::lround(result.seconds * 1000));
    const bool stored = commitChange(m, [&] {
            MoveRecord move;
            move.matchId = m.id;
            move.moveNum = m.lastMoveNum + 1;
            move.userId = user;
            move.cueId = cueId;
            move.strike = strike;
            move.guideline = guideline;
            move.foul = d.foul;
            move.pocketed = result.pocketed;
            move.start = turn.balls;
            move.seq = m.seq;
            // A refused move means its number is already taken; Conflict undoes everything done so
            // far in this transaction.
            if (!store_.insertMove(move)) throw Conflict();

            m.balls = d.next;
            m.lastMoveNum = move.moveNum;
            m.guideline[side] = guideline;
            m.groups[side] = d.shooterGroup;
            m.groups[1 - side] = d.otherGroup;
            if (d.groupsAssigned) m.groupMoveNum = move.moveNum;
            for (int ball : result.pocketed)
                if (ball != EightBallRules::CUE_BALL) m.pocketed[side].push_back(ball);
            // Has to follow both the new groups and the newly pocketed balls, because it arranges
            // the lists by the groups as they now stand.
            EightBallRules::listByGroup(m.pocketed, m.groups);
            m.rule = d.nextRule;

            if (!isComputer(user)) {
                // The sunk-ball rewards, exactly as the client counts them when the balls drop.
                Balances b = store_.balances(user);
                const CueInfo* cue = CueCatalogue::find(cueId);
                // Each rewarded ball draws its own rewards. The draws run inside the transaction,
                // so a shot that is not kept does not use up the player's random values.
                for (int ball : EightBallRules::rewardedBalls(turn, result)) {
                    if (cue == nullptr) break;
                    for (const SunkBallReward& reward :
                         CueCatalogue::rewardsForBall(*cue, [&] { return store_.takeRandomValue(user); })) {
                        if (reward.rewardType == CueCatalogue::REWARD_XP) gainExperience(b, reward.amount);
                        if (reward.rewardType == CueCatalogue::REWARD_COINS) b.credits[0] += reward.amount;
                        if (reward.rewardType == CueCatalogue::REWARD_GEMS) b.credits[2] += reward.amount;
                    }
                    (void)ball;
                }
                b.movesPlayed += 1;
                // Ball 0 is the cue ball; sinking it is not a pot.
                b.ballsPotted += static_cast<int>(std::count_if(result.pocketed.begin(), result.pocketed.end(),
                                                                [](int ball) { return ball != 0; }));
                // Must be stored before finish runs below: finish loads the balances again, adds
                // the match's rewards and saves them.
                store_.saveBalances(user, b);
            }

            if (d.gameOver) {
                m.mode = COMPLETED_MODE;
                m.rule = EightBallRules::COMPLETED_RULE;
                // The shooter can also lose by this shot, so the winner is taken from the
                // decision.
                m.currentUser = d.shooterWins ? user : m.opponentOf(user);
                finish(m, m.currentUser, false);
            } else {
                m.currentUser = d.shooterContinues ? user : m.opponentOf(user);
            }
    }, withChange);
    // Another change of the same match came first; nothing of this shot was kept.
    if (!stored) return std::nullopt;
    return m;
}

// Applies a change to a match if nobody else changed it since it was loaded. change edits the
// caller's record through its reference. Loaded at stamp 41 while another change has stored 42,
// the update expecting 41 fails: the transaction is undone, the record is put back and false is
// returned. Other exceptions go on to the caller.
bool MatchService::commitChange(MatchRecord& match, const std::function<void()>& change, const WithChange& withChange) {
    const long long expected = match.seq;
    MatchRecord original = match;
    LeaguePoints leaguePoints;
    {
        std::lock_guard<std::mutex> lock(leaguePointsMutex_);
        // Copied under the lock and called without it, because the hook runs in the middle of the
        // transaction.
        leaguePoints = leaguePoints_;
    }
    try {
        store_.transaction([&] {
            // Set before change runs, because the moves stored there copy the new stamp.
            match.seq = store_.nextSeq();
            match.changedAt = wallClock();
            change();
            if (!store_.updateMatch(match, expected)) throw Conflict();
            // Runs after the update, so it sees the match as stored; if it throws, the update is
            // undone with it.
            if (withChange) withChange(match);
            // Goes on only when this very change decided the match, so league points are added
            // once.
            if (original.winner != -1 || match.winner == -1) return;
            // The result, its rewards and its league points are kept together or not at all.
            for (int side = 0; side < 2 && leaguePoints; ++side) {
                const int points = leaguePointsOf(match, side) + streakPointsOf(match, side);
                // A paid win that is the third in a row adds the win's points plus 1. A side
                // without points is not passed to the hook.
                if (points > 0) leaguePoints(match.players[side], points, match.changedAt);
            }
            // A decided live match has no turn left to time.
            if (match.isPlayedLive()) store_.deleteLiveTurn(match.id);
        });
    } catch (const Conflict&) {
        // change may have edited the record before the conflict showed; without this the caller
        // would hold a state that was never stored.
        match = original;
        return false;
    }
    return true;
}

// Tells the hook, then the opponent's device. Call it only after the commit, since the count of
// waiting matches is read from the store. The hook is called even when the opponent is the
// computer, which gets no push.
void MatchService::notifyOther(const MatchRecord& match, long long actor) {
    {
        // The mutex is recursive, so a hook that calls back into this service on the same thread
        // can take it again.
        std::lock_guard<std::recursive_mutex> lock(hooksMutex_);
        if (changed_) changed_(match, actor);
    }
    const long long other = match.opponentOf(actor);
    if (isComputer(other)) return;
    const int ready = static_cast<int>(store_.matchesAwaiting(other).size());
    push_.queue(other, PushQueue::matchPayload(match.id, ready));
}

ServiceAnswer MatchService::matches(long long user, long long lu) {
    return ServiceAnswer::ok(listAnswer(user, lu));
}

ServiceAnswer MatchService::match(long long user, long long matchId) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    return ServiceAnswer::ok(matchJson(*m, user, true));
}

ServiceAnswer MatchService::fullReplay(long long user, long long matchId) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    // Before the first move the range is 1 to 0, that is, empty.
    return ServiceAnswer::ok(replayAnswer(*m, user, 1, m->lastMoveNum));
}

ServiceAnswer MatchService::lastReplayMove(long long user, long long matchId, long long moveNum) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    // A number outside the match means the last move: with 12 moves, 5 gives 5, while 0 and 13
    // give 12.
    int n = moveNum >= 1 && moveNum <= m->lastMoveNum ? static_cast<int>(moveNum) : m->lastMoveNum;
    return ServiceAnswer::ok(replayAnswer(*m, user, n, n));
}

ServiceAnswer MatchService::opponentReplay(long long user, long long matchId) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    std::array<int, 2> span = opponentTurnSpan(*m, user);
    // A span starting at 0 means the opponent has no turn to show, answered with the empty range 1
    // to 0.
    if (span[0] == 0) return ServiceAnswer::ok(replayAnswer(*m, user, 1, 0));
    return ServiceAnswer::ok(replayAnswer(*m, user, span[0], span[1]));
}

ServiceAnswer MatchService::replayMoves(long long user, long long matchId, long long beforeMoveNum) {
    ServiceAnswer failure;
    std::optional<MatchRecord> m = participantMatch(user, matchId, &failure);
    if (!m) return failure;
    // Pages backwards through the moves, ten at a time. In a match with 30 moves, 25 gives moves
    // 15 to 24 and 4 gives 1 to 3; 1 gives an empty range.
    const int last = static_cast<int>(std::clamp<long long>(beforeMoveNum - 1, 0, m->lastMoveNum));
    return ServiceAnswer::ok(replayAnswer(*m, user, std::max(1, last - 9), last));
}

// Stores how the user regards the other player; the other's own setting is untouched.
ServiceAnswer MatchService::updateRelationship(long long user, long long other, int type) {
    if (other == user || !accounts_.findUser(other)) return ServiceAnswer::fail(404, PLAYER_NOT_FOUND);
    if (type < 0 || type > RELATIONSHIP_BLOCKED) return ServiceAnswer::fail(422, BAD_REQUEST);
    store_.setRelationship(user, other, type);
    // Blocking ends the turn-based matches between the two: left in play, the blocked player's
    // list would show the blocker's turn for good. An invitation is declined; a match in play
    // is forfeited by the one who blocks. Live matches end by their clocks.
    if (type == RELATIONSHIP_BLOCKED)
        for (const MatchRecord& m : store_.matchList(user, 0)) {
            if (m.opponentOf(user) != other || m.isPlayedLive()) continue;
            // reject and forfeit load the match again and check its mode, so they act on its
            // present state and not on the listed copy.
            if (m.mode == INITIATED_MODE) reject(user, m.id);
            else if (m.mode == NORMAL_PLAY_MODE) forfeit(user, m.id);
        }
    return ServiceAnswer::ok(Json::Value(Json::objectValue));
}

ServiceAnswer MatchService::setEquippedCue(long long user, int cueId) {
    if (CueCatalogue::find(cueId) == nullptr || !store_.ownsCue(user, cueId)) return ServiceAnswer::fail(422, CUE_NOT_OWNED);
    // The profile is saved whole, so it is loaded first to keep its other members.
    Profile p = store_.profile(user);
    p.equippedCue = cueId;
    store_.saveProfile(user, p);
    return ServiceAnswer::ok(Json::Value(Json::objectValue));
}

ServiceAnswer MatchService::setAvatar(long long user, int avatarId) {
    // 0 is accepted without a lookup; any other avatar must be in the catalogue and be free or
    // owned.
    if (avatarId != 0) {
        const AvatarInfo* avatar = ShopCatalogue::findAvatar(avatarId);
        if (!avatar || (!avatar->isFree() && !store_.ownsAvatar(user, avatarId)))
            return ServiceAnswer::fail(422, AVATAR_NOT_OWNED);
    }
    Profile p = store_.profile(user);
    p.avatarId = avatarId;
    store_.saveProfile(user, p);
    return ServiceAnswer::ok(Json::Value(Json::objectValue));
}

void MatchService::scheduleComputer(long long matchId, bool delayed) {
    computer_->schedule(matchId, delayed);
}

bool MatchService::isComputerIdle() {
    return computer_->idle();
}

void MatchService::waitForComputer() {
    computer_->waitIdle();
}

// Plays one shot for whichever computer account is to move, on a table thread. The outcome tells
// ComputerTurns whether to drop the match, try again or come back for another shot.
ComputerTurns::Outcome MatchService::playComputerTurn(long long matchId) {
    std::optional<MatchRecord> m = store_.findMatch(matchId);
    // A turn can be scheduled more than once, by a request and by the sweep. One that was already
    // played, or whose match has ended, stops here.
    if (!m || !inPlay(*m) || !isComputer(m->currentUser)) return ComputerTurns::Outcome::DONE;
    const long long mover = m->currentUser;
    const int side = m->sideOf(mover);
    EightBallRules::Turn turn;
    turn.balls = m->balls;
    turn.breakShot = m->rule == EightBallRules::START_RULE;
    turn.shooterGroup = m->groups[side];
    turn.otherGroup = m->groups[1 - side];
    // The break is not counted as ball in hand; breakShot tells the opponent's logic about it.
    const bool ballInHand = m->rule == EightBallRules::BALL_IN_HAND_RULE;
    const CueInfo* cue = CueCatalogue::find(CueCatalogue::COMPUTER_CUE_ID);
    // A generator of its own needs no lock. Seeded by match and move, a retry on an unchanged move
    // number draws the same values.
    std::mt19937_64 random(seedFor(m->id, m->lastMoveNum, 1));
    ComputerOpponent::Choice choice =
        ComputerOpponent::choose(turn, ballInHand, *cue, settings_.computerMissRate, random);
    std::optional<MatchRecord> after = applyShot(*m, mover, cue->id, choice.strike, NO_BOOST, {});
    // Another change came first: the turn is looked at again with the match as it is now.
    if (!after) return ComputerTurns::Outcome::RETRY;
    notifyOther(*after, mover);
    // One shot at a time, each a little after the last, so the player can watch them come in.
    if (inPlay(*after) && isComputer(after->currentUser)) return ComputerTurns::Outcome::PLAY_AGAIN;
    // The turn went to a person or the match ended; the next shot against the computer schedules
    // it again.
    return ComputerTurns::Outcome::DONE;
}

}  // namespace server
