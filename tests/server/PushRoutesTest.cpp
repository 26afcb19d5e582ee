/*
 * Follows a push payload from the queue to a client: payloads go in through server->pushQueue() or
 * straight into the push_messages table, and come out in the messages array of an HTTP poll. An
 * empty poll is held until a payload arrives, the hold time runs out or the server stops. A test
 * that needs another hold time, or the database without a running server, calls stop(), makes its
 * change and calls start(), where the fixture builds a new Server from settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>

#include <sqlite3.h>

#include "ServerFixture.h"
#include "server/PushQueue.h"

namespace server {
namespace {

using PushRoutesTest = ServerFixture;
using Clock = std::chrono::steady_clock;

TEST_F(PushRoutesTest, PollTakesQueuedPayloadsOldestFirstAndOnlyOnce) {
    Reply alice = signUpGuest();
    Reply bob = signUpGuest();
    long long aliceId = alice.json["id"].asInt64();
    Json::Value inGame = PushQueue::inGamePayload("lptto");
    server->pushQueue().queue(aliceId, PushQueue::matchPayload(17, 3));
    server->pushQueue().queue(aliceId, PushQueue::chatPayload(42, 7));
    server->pushQueue().queue(aliceId, inGame);

    // Bob has nothing: his poll is held and answers empty.
    Reply bobs = poll(bob.json["auth_token"].asString());
    ASSERT_EQ(bobs.status, 200);
    // Compared with an empty array rather than by size, so a missing or null messages member fails
    // too.
    EXPECT_EQ(bobs.json["messages"], Json::Value(Json::arrayValue));

    Reply first = poll(alice.json["auth_token"].asString());
    ASSERT_EQ(first.status, 200) << first.body;
    const Json::Value& messages = first.json["messages"];
    ASSERT_EQ(messages.size(), 3u);
    // Ids travel as texts, as the game reads them.
    EXPECT_EQ(messages[0]["t"].asString(), "m");
    // Comparing Json::Value objects includes the type: a number 17 fails here, while asString()
    // would turn it into the same text and pass.
    EXPECT_EQ(messages[0]["mid"], Json::Value("17"));
    EXPECT_EQ(messages[0]["rmc"], Json::Value("3"));
    EXPECT_EQ(messages[1]["t"].asString(), "c");
    EXPECT_EQ(messages[1]["mid"], Json::Value("42"));
    EXPECT_EQ(messages[1]["cid"], Json::Value("7"));
    EXPECT_EQ(messages[2], inGame);

    Reply second = poll(alice.json["auth_token"].asString());
    EXPECT_EQ(second.json["messages"].size(), 0u);
}

TEST_F(PushRoutesTest, EmptyPollIsHeldForTheHoldTime) {
    std::string token = signUpGuest().json["auth_token"].asString();
    // The clock starts after the sign-up, so it covers the poll alone. The fixture's hold is 200
    // ms; the 3 s bound stays under the 5 s read time-out of poll().
    auto started = Clock::now();
    Reply reply = poll(token);
    auto held = Clock::now() - started;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json["messages"].size(), 0u);
    EXPECT_GE(held, settings.pushHold);
    EXPECT_LT(held, std::chrono::seconds(3));
}

TEST_F(PushRoutesTest, PayloadQueuedDuringTheHoldAnswersAtOnce) {
    stop();
    settings.pushHold = std::chrono::seconds(10);
    start();
    Reply guest = signUpGuest();
    auto started = Clock::now();
    // The 20 s read time-out outlasts the 10 s hold, so a payload that fails to wake the poll
    // shows as an answer past the 5 s bound, not as a broken-off request.
    auto polled = std::async(std::launch::async, [&] { return poll(guest.json["auth_token"].asString(), 20); });
    // The poll is held until the payload arrives, whenever that is.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server->pushQueue().queue(guest.json["id"].asInt64(), PushQueue::matchPayload(5, 1));
    Reply reply = polled.get();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(reply.json["messages"].size(), 1u);
    EXPECT_EQ(reply.json["messages"][0]["mid"], Json::Value("5"));
}

TEST_F(PushRoutesTest, StoppingTheServerEndsHeldPolls) {
    stop();
    settings.pushHold = std::chrono::seconds(20);
    start();
    std::string token = signUpGuest().json["auth_token"].asString();
    // Sent through client() and not poll(), because toReply() would record a failure if the
    // stopping server gave no answer or one that is not JSON.
    auto polled = std::async(std::launch::async, [&] {
        auto c = client(30);
        return c->Get(("/push/poll?api=20&auth_token=" + token).c_str());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Nearly the whole 20 s hold is still left here, so a stop that waited it out would miss the 5
    // s bound.
    auto started = Clock::now();
    stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    polled.get();
}

// One poll answers a bounded batch and says that more waits; the next polls fetch the rest, in
// order, each payload once.
TEST_F(PushRoutesTest, APollAnswersABoundedBatchAndSaysMoreWaits) {
    Reply guest = signUpGuest();
    const long long id = guest.json["id"].asInt64();
    const std::string token = guest.json["auth_token"].asString();
    // Two full batches and 30 more, so the third poll must be the last.
    constexpr int QUEUED = 2 * PushQueue::MAX_BATCH_PAYLOADS + 30;
    for (int i = 0; i < QUEUED; ++i) server->pushQueue().queue(id, PushQueue::matchPayload(1000 + i, 1));
    int fetched = 0, polls = 0;
    for (bool more = true; more && polls < 10; ++polls) {
        Reply r = poll(token);
        ASSERT_EQ(r.status, 200);
        const Json::Value& messages = r.json["messages"];
        EXPECT_LE(messages.size(), PushQueue::MAX_BATCH_PAYLOADS);
        // fetched is both the count and the next expected offset: 1000 first, then 1001, so a gap,
        // a repeat or a swap fails.
        for (const Json::Value& m : messages) EXPECT_EQ(m["mid"].asString(), std::to_string(1000 + fetched++));
        more = r.json.get("more", false).asBool();
    }
    EXPECT_EQ(fetched, QUEUED);
    EXPECT_EQ(polls, 3);
}

// Payloads nobody fetched expire after an age that fits their kind: a month-old backlog is
// deleted, an aim batch is worthless within seconds, a match's news keeps for days.
TEST_F(PushRoutesTest, UnfetchedPayloadsExpireByKind) {
    Reply guest = signUpGuest();
    const long long id = guest.json["id"].asInt64();
    stop();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(settings.databasePath.c_str(), &db), SQLITE_OK);
        const long long now = static_cast<long long>(std::time(nullptr));
        auto insert = [&](const std::string& payload, long long age, int count) {
            sqlite3_stmt* statement = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO push_messages (user_id, payload, created) VALUES (?, ?, ?)",
                                         -1, &statement, nullptr),
                      SQLITE_OK);
            for (int i = 0; i < count; ++i) {
                sqlite3_bind_int64(statement, 1, id);
                sqlite3_bind_text(statement, 2, payload.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(statement, 3, now - age);
                ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE);
                sqlite3_reset(statement);
            }
            sqlite3_finalize(statement);
        };
        // One transaction for the inserts; without it each of the 2004 rows would be a commit of
        // its own.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Ages are in seconds. The 30-day, the one-minute aim and the two-hour nm payloads must
        // go; the one-minute nm and the two-day match payloads must stay.
        insert(R"({"t":"m","mid":"5","rmc":"1"})", 30 * 24 * 3600, 2000);
        insert(R"({"t":"i","i":"m","mid":"5","pm":"{}"})", 60, 1);
        insert(R"({"t":"i","i":"nm","mn":3})", 2 * 3600, 1);
        insert(R"({"t":"i","i":"nm","mn":4})", 60, 1);
        insert(R"({"t":"m","mid":"6","rmc":"1"})", 2 * 24 * 3600, 1);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    start();
    // The server sweeps them as it starts; a poll hands out only what is still worth having.
    ASSERT_TRUE(eventually([&] { return rowCount("push_messages") <= 3; })) << rowCount("push_messages");
    // The wait above accepts three rows though two are answered, so an expired row may still be in
    // the table and the poll must leave it out. The order is that of insertion: mn 4 comes before
    // mid 6, although its created time is later.
    Reply r = poll(guest.json["auth_token"].asString());
    const Json::Value& messages = r.json["messages"];
    ASSERT_EQ(messages.size(), 2u) << r.body;
    EXPECT_EQ(messages[0]["mn"].asInt(), 4);
    EXPECT_EQ(messages[1]["mid"].asString(), "6");
}

}  // namespace
}  // namespace server
