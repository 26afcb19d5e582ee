// The configuration check against a scripted game server on loopback: the 300 s throttle, the
// reply's fan-out with its live match id, the ads registered once, and owned store packs
// submitted again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "core/NotificationQueue.h"
#include "java/FakeJava.h"
#include "model/Conference.h"
#include "model/ConfigUpdate.h"
#include "model/KnockoutTournament.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "model/WallClock.h"
#include "net/ServerClientFixture.h"
#include "net/platform/AdHelper.h"
#include "net/platform/JsonPayloadWrapper.h"

namespace pool {
namespace {

using testing::EventRecorder;
using testing::TestPeer;
using testing::parseJson;

// Records the three events of the configuration check in one list, in the order they are sent,
// under a clock the tests move by hand.
class ConfigCheckTest : public testing::ServerClientFixture {
  protected:
    // fetchOwnedItems returns nothing, so an empty value is registered for it; the configuration
    // check calls it on the Java side.
    void SetUp() override {
        setWallClockForTests([this] { return now; });
        ServerClientFixture::SetUp();
        ServerRequest::setCurrentUserForTests(7);
        java::registerValue(java::classPath("billing/PurchaseAdapter"), "fetchOwnedItems", "()V", java::JValue{});
    }

    // Steps until at least this many events have been heard since the test began, those already
    // checked included.
    bool heard(size_t count) {
        return TestPeer::stepUntil([&] { return config.drain().size() >= count; });
    }
    // The event's user data is not a real pointer: the match id itself is packed into it, so it is
    // converted back and must not be dereferenced.
    static int liveMatchOf(void* userData) { return static_cast<int>(reinterpret_cast<intptr_t>(userData)); }

    timeval now{5000, 0};
    EventRecorder config{{ConfigUpdate::HAS_UPDATED, ConfigUpdate::HAS_UPDATED_IAP, ConfigUpdate::INCREMENT_STEPS}};
};

// The instance is made at 5000, so a check at 5299 is 299 s old and sends nothing, while one at
// 5300 reaches the limit and goes out.
TEST_F(ConfigCheckTest, AChecksWithinThreeHundredSecondsIsSkipped) {
    ConfigUpdate* update = ConfigUpdate::getInstance();  // created now: the first 300 s are skipped
    now.tv_sec += 299;
    update->checkUpdate();
    // A skipped check still sends its event, and does so at once, without any stepping. Its user
    // data of 1 is the value used when there is no live match id.
    ASSERT_EQ(config.drain(), (std::vector<std::string>{ConfigUpdate::HAS_UPDATED}));
    EXPECT_EQ(liveMatchOf(config.lastUserData()), 1);
    TestPeer::stepFor(std::chrono::milliseconds(50));
    EXPECT_EQ(peer.count("/config_updates_all"), 0u);

    now.tv_sec += 1;
    peer.script("GET", "/config_updates_all", TestPeer::Reply{200, R"({"lu": 1700000000})"});
    update->checkUpdate();
    ASSERT_TRUE(heard(2));
    const auto sent = peer.received("/config_updates_all");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params.count("platform"), 0u) << "store type 0";
    // No reply has been stored yet, so "lu" carries the built-in starting value; the reply's own
    // "lu" replaces it below.
    EXPECT_EQ(sent[0].params.find("lu")->second, "1457669721");
    EXPECT_EQ(sent[0].params.find("version")->second, "0");
    // One call after two checks: the skipped one did not ask for the owned items.
    EXPECT_EQ(java::JavaRegistry::getInstance().callsTo("fetchOwnedItems").size(), 1u);
    EXPECT_EQ(getLastConfigUpdate(0), 1700000000);
}

TEST_F(ConfigCheckTest, TheReplyReachesItsOwnersAndEndsWithTheLiveMatchId) {
    EventRecorder version{{ServerRequest::VERSION_VALID, ServerRequest::UPDATE_REQUIRED}};
    // Starts from a value that neither reply contains, so both the 4 and the later 0 must come
    // from the replies.
    MatchController::getInstance()->setReadyMatchesCount(9);
    peer.script("GET", "/config_updates_all",
                std::vector<TestPeer::Reply>{
                    {200, R"({"lmid": 57, "rmc": 4, "sn": 12, "cr": [300, 1, 2], "iq": true,
                              "conf": {"did": 3}, "kt": {"id": 2}})"},
                    {200, R"({"lmid": null})"},
                    {422, R"({"error": "Busy"})"}});
    ConfigUpdate* update = ConfigUpdate::getInstance();
    // Unlike checkUpdate(), this call is not throttled: the requests in this test go out within
    // seconds of each other.
    update->checkConfigUpdates();
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(liveMatchOf(config.lastUserData()), 57);
    EXPECT_EQ(MatchController::getInstance()->getReadyMatchesCount(), 4);
    EXPECT_EQ(Conference::getCurrentSeasonNum(), 12);
    EXPECT_EQ(Conference::getCurrentConference()->getDivisionId(), 3);
    // The coins are the first entry of "cr".
    EXPECT_EQ(Player::getCredits(CreditType::COINS), 300);
    EXPECT_TRUE(Player::isQueuedForLiveMatch());
    ASSERT_NE(KnockoutTournament::getCurrentKnockoutTournament(), nullptr);
    EXPECT_EQ(version.drain(), (std::vector<std::string>{ServerRequest::VERSION_VALID})) << "no \"v\" reads 0";
    EXPECT_TRUE(AdHelper::getInterstitialAdNames().empty()) << "store type 0 registers no network";

    update->checkConfigUpdates();
    ASSERT_TRUE(heard(2));
    // A null "lmid" is treated like a missing one and gives 1, not 0.
    EXPECT_EQ(liveMatchOf(config.lastUserData()), 1);
    EXPECT_EQ(MatchController::getInstance()->getReadyMatchesCount(), 0) << "no \"rmc\" reads 0";
    EXPECT_EQ(Conference::getCurrentSeasonNum(), 12) << "no \"sn\" keeps the stored season";
    EXPECT_TRUE(Player::isQueuedForLiveMatch()) << "no \"iq\" keeps the queue the device entered";
    EXPECT_NE(KnockoutTournament::getCurrentKnockoutTournament(), nullptr) << "no \"kt\": unchanged";

    const timeval applied = update->getLastCheckConfigUpdateTime();
    // Moves the clock so that a time wrongly taken from the failed reply would differ from the one
    // saved above.
    now.tv_sec += 10;
    update->checkConfigUpdates();
    ASSERT_TRUE(heard(3));
    EXPECT_EQ(liveMatchOf(config.lastUserData()), 1);
    EXPECT_EQ(update->getLastCheckConfigUpdateTime().tv_sec, applied.tv_sec) << "a failed reply keeps the time";
}

TEST_F(ConfigCheckTest, TheAdNetworksOfTheStoreAreRegisteredOnce) {
    // The store type decides both the "platform" parameter and the set of ad networks, so it is
    // set before the check runs.
    java::registerValue(java::classPath("QMActivity"), "getStoreType", "()I", int32_t(2));
    peer.script("GET", "/config_updates_all", TestPeer::Reply{200, "{}"});
    ConfigUpdate* update = ConfigUpdate::getInstance();
    update->checkConfigUpdates();
    ASSERT_TRUE(heard(1));
    EXPECT_EQ(peer.received("/config_updates_all")[0].params.find("platform")->second, "2");
    const std::vector<std::string> interstitial = {"ChartBoost", "AdMob-interstitial", "AmazonInterstitial"};
    EXPECT_EQ(AdHelper::getInterstitialAdNames(), interstitial);
    EXPECT_EQ(AdHelper::getVideoAdNames(), (std::vector<std::string>{"AdColony"}));
    update->checkConfigUpdates();
    ASSERT_TRUE(heard(2));
    // A second reply must not add the names again; the list is compared whole, so a duplicate or a
    // changed order would show.
    EXPECT_EQ(AdHelper::getInterstitialAdNames(), interstitial);
}

TEST_F(ConfigCheckTest, OwnedPacksAreSubmittedAgain) {
    peer.script("POST", "/buy_credits", TestPeer::Reply{200, R"({"order_id": "o1", "c": 10})"});
    peer.script("POST", "/buy_tickets", TestPeer::Reply{200, R"({"order_id": "other"})"});
    // "data" holds JSON as text inside the outer JSON, so the receiver has to parse it a second
    // time to get the order and its token.
    auto record = [](const char* product, const char* order) {
        Json::Value item;
        item["data"] = std::string(R"({"productId": ")") + product + R"(", "orderId": ")" + order +
                       R"(", "purchaseToken": "t"})";
        item["signature"] = "sig";
        return item;
    };
    Json::Value owned(Json::objectValue);
    owned["com.quillmoor.pool.credits0_1"] = record("com.quillmoor.pool.credits0_1", "o1");
    // Shares order "o1" with the first pack and is submitted all the same, which makes two credit
    // purchases.
    owned["com.quillmoor.pool.credits2_5"] = record("com.quillmoor.pool.credits2_5", "o1");
    owned["pool_wheel_spin"] = record("pool_wheel_spin", "o3");
    // A product the game does not know: it gets neither a step event nor a submission, so four
    // records give three of each.
    owned["something.else"] = record("something.else", "o4");
    ConfigUpdate* update = ConfigUpdate::getInstance();
    update->handleOwnedItemsUpdates(JsonPayloadWrapper::copyOf(owned));
    // These four events are sent during the call itself, before any server answer.
    EXPECT_EQ(config.drain(),
              (std::vector<std::string>{ConfigUpdate::INCREMENT_STEPS, ConfigUpdate::INCREMENT_STEPS,
                                        ConfigUpdate::INCREMENT_STEPS, ConfigUpdate::HAS_UPDATED_IAP}));
    // 4 events from the call plus 3 from the answers make 7. The ticket answer names another order
    // than the one submitted, and its event arrives as well.
    ASSERT_TRUE(heard(7)) << "each submission ends in one queued \"config_has_updated\"";
    EXPECT_EQ(peer.count("/buy_credits"), 2u);
    EXPECT_EQ(peer.count("/buy_tickets"), 1u);
    EXPECT_EQ(liveMatchOf(config.lastUserData()), 1);

    // With nothing owned the closing event is still sent, so a listener waiting for the end of the
    // restore gets it.
    update->handleOwnedItemsUpdates(JsonPayloadWrapper::copyOf(Json::Value(Json::objectValue)));
    EXPECT_EQ(config.drain().back(), ConfigUpdate::HAS_UPDATED_IAP);
}

}  // namespace
}  // namespace pool
