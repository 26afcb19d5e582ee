#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "e2e/GameServerFixture.h"
#include "engine/event/NotificationCenter.h"
#include "java/JavaRegistry.h"
#include "net/RefString.h"
#include "net/platform/DeviceNotificationHelper.h"
#include "server/Crypto.h"
#include "server/PushQueue.h"

namespace pool {
namespace {

using testing::Answer;
using testing::TestPeer;
using Callback = ServerRequest::Callback;

struct Posted {
    std::string name;
    std::string matchId;  // "mid" of a payload, or the chat message id
    std::thread::id thread;
};

class PushFlowTest : public testing::GameServerFixture {
  protected:
    struct Target : engine::Ref {};

    void SetUp() override {
        GameServerFixture::SetUp();
        for (const char* name : {"match_notification_received", "chat_notification_received42",
                                 "live_play_new_move_notification_received"}) {
            engine::NotificationCenter::getInstance()->addObserver(
                &target,
                [this, name](engine::Ref* object) {
                    Posted p{name, "", std::this_thread::get_id()};
                    if (auto* wrapper = dynamic_cast<PointerWrapper*>(object))
                        p.matchId = (*static_cast<Json::Value*>(wrapper->getValue()))["mid"].asString();
                    else if (auto* text = dynamic_cast<RefString*>(object))
                        p.matchId = text->getString();
                    posted.push_back(p);
                },
                name);
        }
    }

    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target);
        GameServerFixture::TearDown();
    }

    // Frames drain the queue as the current view would, until n notifications have been posted.
    bool postedAtLeast(size_t n) {
        return TestPeer::stepUntil([&] {
            NotificationQueue::postAll();
            return posted.size() >= n;
        });
    }

    int signUpGuest() {
        Answer answer = await([](const Callback& cb) { ServerRequest::signupGuest(cb); });
        EXPECT_EQ(answer.error, "");
        return ServerRequest::getCurrentUser();
    }

    Target target;
    std::vector<Posted> posted;
};

TEST_F(PushFlowTest, MessagesTheServerQueuesForTheUserArriveAsNotificationsOnTheGuiThread) {
    int user = signUpGuest();
    // Queued before the device link has reached the server: kept until the device polls.
    server().pushQueue().queue(user, server::PushQueue::matchPayload(17, 3));
    ASSERT_TRUE(postedAtLeast(1));
    EXPECT_TRUE(push->isPolling());

    server().pushQueue().queue(user, server::PushQueue::chatPayload(42, 7));
    Json::Value timedOut = server::PushQueue::inGamePayload("lptto");
    server().pushQueue().queue(user, timedOut);
    ASSERT_TRUE(postedAtLeast(3));

    ASSERT_EQ(posted.size(), 3u);
    EXPECT_EQ(posted[0].name, "match_notification_received");
    EXPECT_EQ(posted[0].matchId, "17");
    EXPECT_EQ(posted[1].name, "chat_notification_received42");
    EXPECT_EQ(posted[1].matchId, "7");
    EXPECT_EQ(posted[2].name, "live_play_new_move_notification_received");
    for (const Posted& p : posted) EXPECT_EQ(p.thread, std::this_thread::get_id());
}

// A backlog larger than one poll's batch comes in batches, each answer saying more waits: the
// device's poller asks again at once and every message arrives once, in order.
TEST_F(PushFlowTest, ABacklogLargerThanOnePollArrivesWholeInOrder) {
    int user = signUpGuest();
    const int queued = static_cast<int>(2 * server::PushQueue::MAX_BATCH_PAYLOADS + 7);
    for (int i = 0; i < queued; ++i) server().pushQueue().queue(user, server::PushQueue::matchPayload(100 + i, 1));
    ASSERT_TRUE(postedAtLeast(static_cast<size_t>(queued)));
    ASSERT_EQ(posted.size(), static_cast<size_t>(queued));
    for (int i = 0; i < queued; ++i) EXPECT_EQ(posted[static_cast<size_t>(i)].matchId, std::to_string(100 + i));
}

TEST_F(PushFlowTest, AnotherUsersMessagesDoNotReachThisDevice) {
    int user = signUpGuest();
    std::string device = DeviceNotificationHelper::getRegistrationId();
    ServerRequest::logout();
    Answer other =
        await([](const Callback& cb) { ServerRequest::signup("bob_b", "bob@example.org", "secret-pw", cb); });
    ASSERT_EQ(other.error, "");
    int bob = ServerRequest::getCurrentUser();
    ASSERT_NE(bob, user);
    // Bob's sign-in moved the device to Bob's account, as a phone handed over would.
    ASSERT_TRUE(TestPeer::stepUntil(
        [&] { return server().store().userForDevice(server::Crypto::digest(device)) == bob; }));

    // Bob's message comes through a poll made for Bob (a poll held since before the handover
    // still waits for the first account's messages, until its hold ends).
    server().pushQueue().queue(bob, server::PushQueue::matchPayload(2, 1));
    ASSERT_TRUE(postedAtLeast(1));
    server().pushQueue().queue(user, server::PushQueue::matchPayload(1, 1));
    TestPeer::stepFor(std::chrono::milliseconds(500));
    NotificationQueue::postAll();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].matchId, "2");
}

TEST_F(PushFlowTest, TheRegistrationIdIsKeptPrivatelyAndReused) {
    std::string first = push->registrationId();
    ASSERT_EQ(first.rfind("desktop-", 0), 0u);
    EXPECT_EQ(first.size(), std::string("desktop-").size() + 64);
    // A second service on the same file (the next run) has the same id.
    java::DesktopPushSettings settings;
    settings.serverUrl = baseUrl;
    settings.idFile = idFile();
    java::DesktopPush again(settings);
    EXPECT_EQ(again.registrationId(), first);
    again.stop();

    struct stat info {};
    ASSERT_EQ(::stat(idFile().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PushFlowTest, ARegistrationReportedByTheAdapterLinksTheDeviceAgain) {
    signUpGuest();
    setConfigInt("registered-version", 20, true);
    // As start-up does for a signed-in user whose device was linked under another API version.
    DeviceNotificationHelper::getInstance()->registerDevice(ServerRequest::updateRegistrationId);
    ASSERT_TRUE(TestPeer::stepUntil([] { return getConfigInt("registered-version", 0) == 19; }));

    auto& registry = java::JavaRegistry::getInstance();
    const std::string adapter = java::classPath("notification/NotificationAdapter");
    EXPECT_EQ(
        registry.call(adapter, "isPostNotificationEnabled", "(Ljava/lang/String;)Z", {std::string("m")}),
        java::JValue(true));
    registry.call(adapter, "setPostNotificationEnabled", "(Ljava/lang/String;Z)V", {std::string("m"), false});
    EXPECT_FALSE(push->isPostNotificationEnabled("m"));
    EXPECT_TRUE(push->isPostNotificationEnabled("c"));
}

}  // namespace
}  // namespace pool
