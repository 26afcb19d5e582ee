#include <gtest/gtest.h>

#include <chrono>
#include <future>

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
    EXPECT_EQ(bobs.json["messages"], Json::Value(Json::arrayValue));

    Reply first = poll(alice.json["auth_token"].asString());
    ASSERT_EQ(first.status, 200) << first.body;
    const Json::Value& messages = first.json["messages"];
    ASSERT_EQ(messages.size(), 3u);
    // Ids travel as texts, as the game reads them.
    EXPECT_EQ(messages[0]["t"].asString(), "m");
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
    auto polled = std::async(std::launch::async, [&] {
        auto c = client(30);
        return c->Get(("/push/poll?api=20&auth_token=" + token).c_str());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto started = Clock::now();
    stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
    polled.get();
}

}  // namespace
}  // namespace server
