#pragma once

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <mutex>
#include <random>
#include <string>

#include "server/ComputerOpponent.h"
#include "server/ErrorCode.h"
#include "server/MatchService.h"
#include "server/MatchStore.h"
#include "server/PushQueue.h"
#include "server/Store.h"
#include "ShotBody.h"
#include "support/TempDir.h"

namespace server {

// The match side of the server without HTTP: real stores on a fresh SQLite file, the computer
// answering at once.
class MatchFixture : public ::testing::Test {
protected:
    void SetUp() override { open(42, 0.3); }
    void TearDown() override { close(); }

    void open(unsigned long long seed, double missRate) {
        MatchSettings settings = matchSettings;
        settings.seed = seed;
        settings.computerMissRate = missRate;
        settings.computerDelay = std::chrono::milliseconds(0);
        database = std::make_unique<Database>(dir.path() + "server.db");
        accounts = std::make_unique<Store>(*database);
        store = std::make_unique<MatchStore>(*database);
        push = std::make_unique<PushQueue>(*accounts);
        service = std::make_unique<MatchService>(*accounts, *store, *push, settings, [this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            log.push_back(line);
        });
    }
    void close() {
        service.reset();
        push.reset();
        store.reset();
        accounts.reset();
        database.reset();
    }

    long long newUser(const std::string& name) {
        UserRecord user;
        EXPECT_EQ(accounts->createUser(name, name + "@example.test", "", "en", &user), Store::CreateOutcome::CREATED);
        return user.id;
    }

    MatchRecord matchOf(long long id) {
        std::optional<MatchRecord> m = store->findMatch(id);
        EXPECT_TRUE(m.has_value());
        return m.value_or(MatchRecord{});
    }

    // A sound strike for the player to move, as a client would send it.
    Json::Value shotFor(const MatchRecord& m, long long user, std::mt19937_64& random, double missRate = 0.0,
                        int cueId = 1) {
        MatchRecord mover = m;
        mover.currentUser = user;
        const CueInfo* cue = CueCatalogue::find(cueId);
        Strike s = ComputerOpponent::choose(turnOf(mover), m.rule == EightBallRules::BALL_IN_HAND_RULE, *cue, missRate,
                                            random)
                       .strike;
        Json::Value p = shotBody(s, cueId, m.rule == EightBallRules::START_RULE || m.rule == EightBallRules::BALL_IN_HAND_RULE);
        p["lu"] = Json::Int64(store->currentSeq());
        return p;
    }

    static bool inPlay(const MatchRecord& m) { return m.mode == 2 && m.rule >= 1 && m.rule <= 3; }

    // Plays the match to its end: the user's shots from the helper above, the computer's own.
    // The number of shots the user played.
    int playOut(long long matchId, long long user, std::mt19937_64& random, double userMissRate) {
        int shots = 0;
        for (int turn = 0; turn < 400; ++turn) {
            service->waitForComputer();
            MatchRecord m = matchOf(matchId);
            if (!inPlay(m)) return shots;
            if (m.currentUser != user) continue;
            ServiceAnswer answer = service->play(user, matchId, shotFor(m, user, random, userMissRate));
            EXPECT_EQ(answer.status, 200) << "error " << answer.error;
            if (answer.status != 200) return shots;
            ++shots;
        }
        ADD_FAILURE() << "match " << matchId << " did not end";
        return shots;
    }

    // What open() starts from; a test changes it and opens again.
    MatchSettings matchSettings;
    TempDir dir{"match-test"};
    std::unique_ptr<Database> database;
    std::unique_ptr<Store> accounts;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<PushQueue> push;
    std::unique_ptr<MatchService> service;
    // Written by the computer's threads: read it through logCopy().
    std::vector<std::string> logCopy() {
        std::lock_guard<std::mutex> lock(logMutex);
        return log;
    }
    std::mutex logMutex;
    std::vector<std::string> log;
};

}  // namespace server
