#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <thread>

#include "MatchFixture.h"
#include "server/ComputerTurns.h"

namespace server {
namespace {

using namespace std::chrono_literals;

bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

ComputerTurns::Timing quick() {
    ComputerTurns::Timing timing;
    timing.delay = 0ms;
    timing.firstRetry = 1ms;
    timing.longestRetry = 5ms;
    timing.sweepEvery = 1h;
    return timing;
}

// Turns of many matches are played side by side, but never two of one match at once, even when a
// match is scheduled again while its turn is under way.
TEST(ComputerTurnsTest, PlaysMatchesSideBySideAndEachMatchOneTurnAtATime) {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<long long, int> running, played;
    int runningNow = 0, mostAtOnce = 0, waiters = 0;
    bool overlapInOneMatch = false;
    ComputerTurns* self = nullptr;
    ComputerTurns turns(
        4, quick(),
        [&](long long match) {
            std::unique_lock<std::mutex> lock(mutex);
            if (++running[match] > 1) overlapInOneMatch = true;
            mostAtOnce = std::max(mostAtOnce, ++runningNow);
            changed.notify_all();
            // The first two turns wait for each other: on one thread they never would meet.
            if (waiters < 2) {
                ++waiters;
                changed.wait_for(lock, 5s, [&] { return runningNow >= 2; });
            }
            if (played[match]++ == 0) {
                lock.unlock();
                self->schedule(match, false);  // asked again while it plays
                lock.lock();
            }
            --running[match];
            --runningNow;
            return played[match] < 3 ? ComputerTurns::Outcome::PLAY_AGAIN : ComputerTurns::Outcome::DONE;
        },
        [] { return std::vector<long long>{}; }, [](const std::string&) {});
    self = &turns;
    for (long long match = 1; match <= 8; ++match) turns.schedule(match, false);
    turns.waitIdle();
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_FALSE(overlapInOneMatch);
    EXPECT_GE(mostAtOnce, 2);
    for (long long match = 1; match <= 8; ++match) EXPECT_EQ(played[match], 3) << "match " << match;
}

// A turn that fails stays due: tried again after a pause until it is stored; the sweep brings in
// a match that nobody scheduled.
TEST(ComputerTurnsTest, AFailedTurnIsTriedAgainAndTheSweepFindsForgottenMatches) {
    std::atomic<int> attempts{0}, swept{0};
    std::atomic<bool> sweptMatchPlayed{false};
    std::vector<std::string> log;
    std::mutex logMutex;
    ComputerTurns::Timing timing = quick();
    timing.sweepEvery = 5ms;
    ComputerTurns turns(
        2, timing,
        [&](long long match) {
            if (match == 7) {
                sweptMatchPlayed = true;
                return ComputerTurns::Outcome::DONE;
            }
            const int attempt = ++attempts;
            if (attempt == 1) throw std::runtime_error("database is locked");
            return attempt < 4 ? ComputerTurns::Outcome::RETRY : ComputerTurns::Outcome::DONE;
        },
        [&] {
            // The sweep finds match 7 once it has begun to wait.
            return ++swept > 2 && !sweptMatchPlayed ? std::vector<long long>{7} : std::vector<long long>{};
        },
        [&](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
    turns.schedule(3, false);
    ASSERT_TRUE(eventually([&] { return attempts >= 4 && sweptMatchPlayed; }));
    turns.waitIdle();
    EXPECT_EQ(attempts.load(), 4);
    std::lock_guard<std::mutex> lock(logMutex);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("database is locked"), std::string::npos) << log[0];
}

// The sweep finding a match already due keeps its time: the delay after the player's shot holds.
TEST(ComputerTurnsTest, TheSweepKeepsTheDelayOfATurnAlreadyDue) {
    std::atomic<int> played{0}, sweeps{0};
    ComputerTurns::Timing timing = quick();
    timing.delay = 1h;
    timing.sweepEvery = 1ms;
    ComputerTurns turns(
        2, timing, [&](long long) { return ++played, ComputerTurns::Outcome::DONE; },
        [&] {
            ++sweeps;
            return std::vector<long long>{5};
        },
        [](const std::string&) {});
    turns.schedule(5, true);
    const int seen = sweeps.load();
    ASSERT_TRUE(eventually([&] { return sweeps >= seen + 3; }));
    EXPECT_EQ(played.load(), 0);
    EXPECT_FALSE(turns.idle());
}

class ComputerServiceTest : public MatchFixture {
protected:
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir.path() + "server.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    size_t failuresLogged() {
        std::vector<std::string> lines = logCopy();
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("failed") != std::string::npos;
        }));
    }
};

// The store refuses the computer's moves for a while (as a busy database does): its turn is not
// dropped but tried again until it is stored.
TEST_F(ComputerServiceTest, AComputerTurnTheStoreRefusesIsPlayedOnceItTakesIt) {
    close();
    matchSettings.computerRetry = 2ms;
    matchSettings.computerLongestRetry = 20ms;
    open(42, 0.3);
    const long long player = newUser("player");
    const long long computer = service->computerUserId();
    exec("CREATE TRIGGER computer_refused BEFORE INSERT ON moves WHEN NEW.user_id = " + std::to_string(computer) +
         " BEGIN SELECT RAISE(ABORT, 'database is locked'); END;");
    ServiceAnswer started = service->startWithBot(player);
    ASSERT_EQ(started.status, 200);
    const long long id = started.body["id"].asInt64();
    std::mt19937_64 random(9);
    for (int shot = 0; shot < 40 && matchOf(id).currentUser != computer; ++shot)
        ASSERT_EQ(service->play(player, id, shotFor(matchOf(id), player, random, 1.0)).status, 200);
    ASSERT_EQ(matchOf(id).currentUser, computer);
    const int movesBefore = matchOf(id).lastMoveNum;

    ASSERT_TRUE(eventually([&] { return failuresLogged() >= 3; })) << "the turn was tried once and dropped";
    EXPECT_EQ(matchOf(id).lastMoveNum, movesBefore);
    EXPECT_FALSE(service->isComputerIdle());

    exec("DROP TRIGGER computer_refused;");
    service->waitForComputer();
    const MatchRecord after = matchOf(id);
    ASSERT_GT(after.lastMoveNum, movesBefore);
    EXPECT_EQ(store->moves(id, movesBefore + 1, movesBefore + 1).at(0).userId, computer);
}

// A match that waits on the computer without its turn having been scheduled (stored by another
// process, or its scheduling lost) is found by the sweep and played.
TEST_F(ComputerServiceTest, TheSweepPlaysAMatchWaitingOnTheComputer) {
    close();
    matchSettings.computerSweep = 10ms;
    open(42, 0.3);
    const long long player = newUser("player");
    MatchRecord m;
    m.players = {player, service->computerUserId()};
    m.kind = MatchRecord::KIND_COMPUTER;
    m.mode = 2;
    m.rule = EightBallRules::START_RULE;
    m.balls = ShotTable::rack();
    m.breaker = m.currentUser = service->computerUserId();
    store->transaction([&] {
        m.seq = store->nextSeq();
        m.id = store->insertMatch(m);
    });
    EXPECT_TRUE(eventually([&] { return matchOf(m.id).lastMoveNum >= 1; }));
}

}  // namespace
}  // namespace server
