/*
 * Follows push payloads from the Java entry point to the notifications that the game observes. The
 * fixture creates the bridge and observes the names a payload may become; a payload text goes in,
 * is parsed and queued, and reaches the observers when the queue is posted on the test's thread.
 * Other tests cover registration for pushes, the cached registration id, the switches kept by the
 * Java layer, and polling, which feeds server answers through the same payload handling. Java
 * methods are faked, and the order of registering and calling them decides what a test sees.
 */
#include "net/platform/DeviceNotificationHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "core/PointerWrapper.h"
#include "engine/base/Log.h"
#include "engine/event/NotificationCenter.h"
#include "java/FakeJava.h"
#include "java/JavaRegistry.h"
#include "net/RefString.h"
#include "net/ServerClientFixture.h"
#include "net/platform/PoolDeviceNotificationHelper.h"

namespace pool {
namespace {

using testing::parseJson;
using testing::TestPeer;

const std::string NOTIFICATIONS = java::classPath("notification/NotificationAdapter");
const std::string ANALYTICS = java::classPath("analytics/AnalyticsAdapter");

// Every notification name a payload can be turned into (chat names get the match id appended).
const std::vector<std::string> PAYLOAD_NOTIFICATIONS = {
    "match_notification_received",           "in_game_notification_received",
    "live_play_start_notification_received", "live_play_new_move_notification_received",
    "tournament_notification_received",      "chat_notification_received42",
};

// One delivered notification. Which of payload and text is filled depends on the type of object
// that came with it; the other stays empty.
struct Posted {
    std::string name;
    Json::Value payload;  // for payload copies
    std::string text;     // for chat message ids
    std::thread::id thread;
};

class DeviceNotificationHelperTest : public testing::ServerClientFixture {
  protected:
    struct Target : engine::Ref {};

    void SetUp() override {
        ServerClientFixture::SetUp();
        // The bridge must exist before a payload arrives, since payloads without one are ignored.
        bridge = PoolDeviceNotificationHelper::create();
        for (const std::string& name : PAYLOAD_NOTIFICATIONS) {
            engine::NotificationCenter::getInstance()->addObserver(
                &target,
                [this, name](engine::Ref* object) {
                    // The thread is noted at delivery, not when the payload was received, so a
                    // test can tell where the observers run.
                    Posted p{name, Json::Value(), "", std::this_thread::get_id()};
                    // A chat notification carries a RefString, the others a PointerWrapper. The
                    // wrapper's pointer has no type of its own, so the cast is right only for
                    // names that carry a JSON value. The value is copied, so the record does not
                    // depend on the wrapper's lifetime.
                    if (auto* text = dynamic_cast<RefString*>(object))
                        p.text = text->getString();
                    else if (auto* wrapper = dynamic_cast<PointerWrapper*>(object))
                        p.payload = *static_cast<Json::Value*>(wrapper->getValue());
                    posted.push_back(p);
                },
                name);
        }
    }

    void TearDown() override {
        // The callbacks write into this fixture, so they have to go before it is torn down.
        engine::NotificationCenter::getInstance()->removeAllObservers(&target);
        ServerClientFixture::TearDown();
    }

    // Hands a payload text to the bridge as the Java layer does, and posts what it queued.
    std::vector<Posted> receive(const std::string& text) {
        // Starts from an empty record, so the result holds only what this payload caused. The
        // queue must be posted before returning, as the entry point itself delivers nothing.
        posted.clear();
        Java_com_quillmoor_common_notification_NotificationAdapter_notificationReceived(nullptr, nullptr,
                                                                                        text.c_str());
        NotificationQueue::postAll();
        return posted;
    }

    Target target;
    PoolDeviceNotificationHelper* bridge = nullptr;
    std::vector<Posted> posted;
};

TEST_F(DeviceNotificationHelperTest, EveryPayloadKindBecomesItsNotification) {
    struct Case {
        const char* payload;
        const char* notification;
    };
    // The member "t" picks the kind, and for "i" the member "i" picks the kind within it. Several
    // values can share a name: "nm", "lptto" and "lpmto" all become the new move notification, and
    // "f" and "l" the same one as "m" at the top level.
    const Case cases[] = {
        {R"({"t": "m", "mid": "17", "rmc": "3"})", "match_notification_received"},
        {R"({"t": "i", "i": "f", "mid": "17"})", "match_notification_received"},
        {R"({"t": "i", "i": "l", "mid": "17"})", "match_notification_received"},
        {R"({"t": "i", "i": "m", "mid": "5", "pm": "{\"mn\": 1, \"mv\": []}"})",
         "in_game_notification_received"},
        {R"({"t": "i", "i": "lp", "s": true})", "live_play_start_notification_received"},
        {R"({"t": "i", "i": "nm", "mn": 4, "id": 9})", "live_play_new_move_notification_received"},
        {R"({"t": "i", "i": "lptto"})", "live_play_new_move_notification_received"},
        {R"({"t": "i", "i": "lpmto", "id": 9})", "live_play_new_move_notification_received"},
        {R"({"t": "i", "i": "e", "ids": "[{\"id\": 3}]"})", "tournament_notification_received"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        std::vector<Posted> got = receive(c.payload);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].name, c.notification);
        // Nested JSON text such as "pm" must still be a string in the copy; parsing it is left to
        // the observer.
        EXPECT_EQ(got[0].payload, parseJson(c.payload)) << "a copy of the whole payload";
    }
}

TEST_F(DeviceNotificationHelperTest, AChatPayloadNamesItsMatchAndCarriesTheMessageId) {
    std::vector<Posted> got = receive(R"({"t": "c", "mid": "42", "cid": "7"})");
    ASSERT_EQ(got.size(), 1u);
    // The match id is part of the name: the base name plus "42". Only observers of that match hear
    // it, and they get the message id "7" instead of the payload.
    EXPECT_EQ(got[0].name, "chat_notification_received42");
    EXPECT_EQ(got[0].text, "7");
}

TEST_F(DeviceNotificationHelperTest, UnknownAndMalformedPayloadsAreDropped) {
    // Covers unknown kinds, wrong types, missing members, roots that are not objects, and broken
    // text. "mm" shows that the whole string is compared, not its first letter. The chat entry
    // with the number 42 would reach the observed name if numbers were converted, so its silence
    // is meaningful.
    const char* dropped[] = {
        R"({"t": "x"})",
        R"({"t": "mm", "mid": "1"})",
        R"({"t": 1, "mid": "1"})",
        R"({"mid": "1"})",
        R"({"t": "i", "i": "zz"})",
        R"({"t": "i", "i": 1})",
        R"({"t": "i"})",
        R"({"t": "c", "mid": 42, "cid": "7"})",
        R"({"t": "c", "mid": "42"})",
        R"([{"t": "m"}])",
        R"("m")",
        "not json",
        "",
        R"({"t": "m", )",
    };
    for (const char* payload : dropped) {
        SCOPED_TRACE(payload);
        EXPECT_TRUE(receive(payload).empty());
    }
    // Nesting beyond the JSON reader's stack limit makes it throw; the payload is dropped all the same.
    EXPECT_TRUE(receive(R"({"t": "m", "mid": )" + std::string(5000, '[')).empty());
}

TEST_F(DeviceNotificationHelperTest, PayloadsFromAJavaThreadArePostedOnTheGuiThread) {
    std::thread java([] {
        Java_com_quillmoor_common_notification_NotificationAdapter_notificationReceived(
            nullptr, nullptr, R"({"t": "m", "mid": "1", "rmc": "0"})");
    });
    java.join();
    // The join has ended the Java thread, so an empty record here means the payload waits in the
    // queue instead of being delivered from that thread.
    EXPECT_TRUE(posted.empty()) << "nothing before the queue is drained";
    NotificationQueue::postAll();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].thread, std::this_thread::get_id());
}

TEST_F(DeviceNotificationHelperTest, WithoutABridgePayloadsAreIgnored) {
    // Drops the bridge while the observers stay registered, so an empty result means that nothing
    // was queued.
    DeviceNotificationHelper::resetForTests();
    EXPECT_TRUE(receive(R"({"t": "m", "mid": "1"})").empty());
}

TEST_F(DeviceNotificationHelperTest, TheRegistrationIdIsCachedOnceTheJavaLayerHasOne) {
    std::string javaId;
    // The lambda reads javaId by reference, so assigning to the variable changes what Java answers
    // from then on.
    java::JavaRegistry::getInstance().registerMethod(
        NOTIFICATIONS, "getRegistrationId", "()Ljava/lang/String;",
        [&](const java::JArgs&) { return java::JValue(javaId); });
    EXPECT_EQ(DeviceNotificationHelper::getRegistrationId(), "");
    javaId = "reg-1";
    EXPECT_EQ(DeviceNotificationHelper::getRegistrationId(), "reg-1") << "an empty answer is asked again";
    javaId = "reg-2";
    EXPECT_EQ(DeviceNotificationHelper::getRegistrationId(), "reg-1");
    // Three questions, two calls: the empty answer was not kept, "reg-1" was, and the third
    // question never reached Java, so "reg-2" stays unseen.
    EXPECT_EQ(java::JavaRegistry::getInstance().callsTo("getRegistrationId").size(), 2u);
    EXPECT_EQ(getConfigStr("device_registration_id", ""), "reg-1");

    java::JavaRegistry::getInstance().clear();
    // The stored id has to be emptied as well, or it would answer before the missing method
    // matters.
    setConfigStr("device_registration_id", "", true);
    EXPECT_EQ(DeviceNotificationHelper::getRegistrationId(), "") << "no Java method: no id";
}

// Kept at file level because the completion is a plain function that captures nothing. It outlives
// a single test, so a test using it clears it first.
std::vector<std::string> completions;
void recordCompletion(std::string id) {
    completions.push_back(id);
}

TEST_F(DeviceNotificationHelperTest, TheRegistrationCompletesOnTheGuiThreadAndStaysStored) {
    completions.clear();
    java::registerValue(NOTIFICATIONS, "attemptRegistration", "()V", {});
    java::registerValue(NOTIFICATIONS, "getRegistrationId", "()Ljava/lang/String;", std::string("reg-9"));
    engine::LogCapture log;

    // Without a stored completion only the log line is written.
    DeviceNotificationHelper::registrationComplete();
    // The completion runs during a director frame, so a step is needed before its effect can be
    // checked.
    engine::Director::getInstance()->stepFrame(0);
    EXPECT_TRUE(log.contains("registration complete"));
    EXPECT_TRUE(completions.empty());

    // Stores the completion and asks Java to register. The answer comes separately, through
    // registrationComplete.
    bridge->registerDevice(recordCompletion);
    EXPECT_EQ(java::JavaRegistry::getInstance().callsTo("attemptRegistration").size(), 1u);
    std::thread java([] { DeviceNotificationHelper::registrationComplete(); });
    java.join();
    EXPECT_TRUE(completions.empty()) << "handed to the GUI thread";
    engine::Director::getInstance()->stepFrame(0);
    // The completion receives the id that getRegistrationId supplies; registrationComplete itself
    // takes no argument.
    EXPECT_EQ(completions, std::vector<std::string>{"reg-9"});

    // A device may be registered again with a new id, so the completion is not dropped after its
    // first run.
    DeviceNotificationHelper::registrationComplete();
    engine::Director::getInstance()->stepFrame(0);
    EXPECT_EQ(completions.size(), 2u) << "the completion stays stored";
}

TEST_F(DeviceNotificationHelperTest, OpeningFromANotificationIsQueuedAndLogged) {
    java::registerValue(ANALYTICS, "log", "(ILjava/lang/String;)V", {});
    Java_com_quillmoor_common_notification_NotificationAdapter_appOpenedFromNotification(nullptr, nullptr);
    // The recorder is created after the event was raised and still hears it, because the event
    // waits in the queue until the drain. This suits an app that is opened before its screens
    // observe anything.
    testing::EventRecorder heard({"app_opened_from_notification"});
    EXPECT_EQ(heard.drain(), std::vector<std::string>{"app_opened_from_notification"});
    auto logged = java::JavaRegistry::getInstance().callsTo("log");
    ASSERT_EQ(logged.size(), 1u);
    // The analytics entry uses the plain log overload registered above, without parameters.
    EXPECT_EQ(logged[0].args, (java::JArgs{int32_t(1), std::string("af_opened_from_push_notification")}));
}

TEST_F(DeviceNotificationHelperTest, TheSwitchesAskTheJavaLayerAndAreFalseWithoutIt) {
    // Nothing is registered yet: questions answer false, and the two calls after them have no
    // effect.
    EXPECT_FALSE(DeviceNotificationHelper::isPostNotificationEnabled("m"));
    EXPECT_FALSE(DeviceNotificationHelper::isNotificationSoundEnabled());
    DeviceNotificationHelper::setPostNotificationEnabled("c", true);  // nothing to call
    DeviceNotificationHelper::dismissNotification();

    java::registerValue(NOTIFICATIONS, "isPostNotificationEnabled", "(Ljava/lang/String;)Z", true);
    java::registerValue(NOTIFICATIONS, "setPostNotificationEnabled", "(Ljava/lang/String;Z)V", {});
    java::registerValue(NOTIFICATIONS, "isNotificationSoundEnabled", "()Z", true);
    java::registerValue(NOTIFICATIONS, "setNotificationSoundEnabled", "(Z)V", {});
    java::registerValue(NOTIFICATIONS, "dismissNotifications", "()V", {});
    EXPECT_TRUE(DeviceNotificationHelper::isPostNotificationEnabled("l"));
    EXPECT_TRUE(DeviceNotificationHelper::isNotificationSoundEnabled());
    DeviceNotificationHelper::setPostNotificationEnabled("c", false);
    DeviceNotificationHelper::setNotificationSoundEnabled(true);
    DeviceNotificationHelper::dismissNotification();
    auto& registry = java::JavaRegistry::getInstance();
    EXPECT_EQ(registry.callsTo("isPostNotificationEnabled")[0].args, java::JArgs{std::string("l")});
    // Index 0 is the call with false. The earlier one with true found no method and left no
    // record.
    EXPECT_EQ(registry.callsTo("setPostNotificationEnabled")[0].args, (java::JArgs{std::string("c"), false}));
    EXPECT_EQ(registry.callsTo("setNotificationSoundEnabled")[0].args, java::JArgs{true});
    EXPECT_EQ(registry.callsTo("dismissNotifications").size(), 1u);
}

TEST_F(DeviceNotificationHelperTest, PollAnswersGoThroughThePayloadHandling) {
    peer.script("GET", "/play_movements", {200, R"({"t": "i", "i": "m", "mid": "5", "pm": "{}"})"});
    // The body is a valid live play payload, so only the status 422 can be the reason for dropping
    // it.
    peer.script("GET", "/live_match_start", {422, R"({"t": "i", "i": "lp", "s": true})"});
    DeviceNotificationHelper::fakeNotification("play_movements", parseJson(R"({"mid": 5})"));
    DeviceNotificationHelper::fakeNotification("live_match_start", Json::Value());
    // The queue is posted inside the condition, since posted cannot grow until the answer has been
    // queued and delivered.
    ASSERT_TRUE(TestPeer::stepUntil([&] {
        NotificationQueue::postAll();
        return !posted.empty();
    }));
    // Gives the second poll time to finish as well. Without the extra steps, a late answer could
    // pass for a dropped one.
    TestPeer::stepFor(std::chrono::milliseconds(100));
    NotificationQueue::postAll();
    // The interface number comes first, then the members of the JSON object as query parameters,
    // so {"mid": 5} becomes mid=5.
    EXPECT_EQ(peer.received("/play_movements")[0].query, "?api=20&mid=5");
    ASSERT_EQ(posted.size(), 1u) << "the failed poll is dropped";
    EXPECT_EQ(posted[0].name, "in_game_notification_received");
    // Shows that the failed poll did reach the server, so the missing notification is not due to a
    // request that was never sent.
    EXPECT_EQ(peer.count("/live_match_start"), 1u);
}

}  // namespace
}  // namespace pool
