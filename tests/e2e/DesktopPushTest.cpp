/*
 * Runs the desktop push service against a scripted peer that answers its polls, with a fresh
 * fixture for each test. The service takes its peer address, id file and retry delay from the
 * shared settings. A message travels from a scripted answer through the notification queue to the
 * fixture's observer, which counts it. Asking for the registration id starts the polling, and stop
 * ends it for good.
 */
#include "java/desktop/DesktopPush.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "net/TestPeer.h"
#include "net/platform/PoolDeviceNotificationHelper.h"
#include "support/TempDir.h"

namespace pool {
namespace {

using testing::TestPeer;
using Clock = std::chrono::steady_clock;

// The desktop's push service against a scripted peer: how it waits, retries and stops.
class DesktopPushTest : public ::testing::Test {
  protected:
    struct Target : engine::Ref {};

    void SetUp() override {
        dir_ = makeTempDir("desktop-push-test");
        settings.serverUrl = peer.url();
        // Services made in one test share this file, which is how a later one finds the id an
        // earlier one registered.
        settings.idFile = dir_ + "/push-id";
        settings.retryDelay = std::chrono::milliseconds(20);
        PoolDeviceNotificationHelper::create();
        engine::NotificationCenter::getInstance()->addObserver(
            &target, [this](engine::Ref*) { ++matches; }, "match_notification_received");
    }

    void TearDown() override {
        // The observer's callback captures this, so it has to go before the fixture does.
        engine::NotificationCenter::getInstance()->removeAllObservers(&target);
        std::filesystem::remove_all(dir_);
    }

    // Each step posts the queued notifications before reading the count, so a match that has just
    // arrived is seen in the same step.
    bool matchesAtLeast(int n) {
        return TestPeer::stepUntil([&] {
            NotificationQueue::postAll();
            return matches >= n;
        });
    }

    TestPeer peer;
    java::DesktopPushSettings settings;
    Target target;
    int matches = 0;

  private:
    std::string dir_;
};

TEST_F(DesktopPushTest, PollsWithItsRegistrationIdAndRetriesUntilTheServerAnswers) {
    const std::string messages = R"({"messages": [{"t": "m", "mid": "3", "rmc": "1"}]})";
    // Three answers that deliver nothing come first, so the match can arrive with the fourth poll
    // at the earliest.
    peer.script("GET", "/push/poll",
                {{503, "{}"},
                 {401, R"({"error": 10210})"},
                 {200, "not json"},
                 {200, messages},
                 {200, R"({"messages": []})"}});
    java::DesktopPush push(settings);
    EXPECT_FALSE(push.isPolling());
    std::string id = push.registrationId();
    EXPECT_TRUE(push.isPolling());

    ASSERT_TRUE(matchesAtLeast(1));
    std::vector<TestPeer::Received> polls = peer.received("/push/poll");
    ASSERT_GE(polls.size(), 4u);
    EXPECT_EQ(polls[0].query, "?api=20&device_reg_id=" + id);
    push.stop();
    EXPECT_FALSE(push.isPolling());
    EXPECT_EQ(matches, 1);
}

TEST_F(DesktopPushTest, StoppingEndsAHeldPollAtOnce) {
    TestPeer::Reply held{200, R"({"messages": []})"};
    held.held = true;
    peer.script("GET", "/push/poll", held);
    java::DesktopPush push(settings);
    push.registrationId();
    // Waits for the poll to reach the peer, so that stop meets a request still in flight.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/push/poll") == 1; }));
    auto started = Clock::now();
    push.stop();
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
    EXPECT_FALSE(push.isPolling());
    push.registrationId();
    EXPECT_FALSE(push.isPolling()) << "a stopped service starts nothing";
}

TEST_F(DesktopPushTest, ADeviceThatRegisteredBeforeListensFromTheStart) {
    peer.script("GET", "/push/poll", {200, R"({"messages": [{"t": "m", "mid": "1"}]})"});
    {
        // Has to run before any registration, while the id file does not exist yet.
        java::DesktopPush fresh(settings);
        fresh.startIfRegistered();
        EXPECT_FALSE(fresh.isPolling()) << "never registered";
    }
    java::DesktopPush first(settings);
    std::string id = first.registrationId();
    first.stop();

    java::DesktopPush next(settings);
    next.startIfRegistered();
    EXPECT_TRUE(next.isPolling());
    ASSERT_TRUE(matchesAtLeast(1));
    // The last poll is checked because the first service may have polled too.
    EXPECT_EQ(peer.received("/push/poll").back().params.find("device_reg_id")->second, id);
}

}  // namespace
}  // namespace pool
