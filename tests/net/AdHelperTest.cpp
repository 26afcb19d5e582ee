/*
 * Drives the ad helper through a fake Java registry and checks which networks it asks, how often,
 * and what it posts. Network weights go into the configuration first, because a weight takes
 * effect when initAd registers the network; a fake full screen adapter then answers, and the tests
 * count the calls the registry recorded. Notifications wait in a queue until it is drained, so the
 * log class drains before it hands out what arrived. The last part feeds house ads through a
 * server answer and serves their pictures from a local test peer.
 */
#include "net/platform/AdHelper.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>

#include "core/ConfigStore.h"
#include "core/LocaliserFixture.h"
#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "java/FakeJava.h"
#include "net/ServerRequest.h"
#include "net/ServerClientFixture.h"
#include "net/TestPeer.h"
#include "net/platform/InternalAd.h"
#include "net/platform/PlatformHelper.h"
#include "ui/BasicScreen.h"

namespace pool {
namespace {

using java::JArgs;
using java::JValue;

const std::string FULL_SCREEN = java::classPath("ads/FullScreenAdAdapter");

// Yields the first argument as text, or an empty string for a call without arguments. std::get
// throws if that argument holds another type, so use it only for methods whose first parameter is
// a string.
std::string firstText(const java::JavaRegistry::Call& call) {
    return call.args.empty() ? "" : std::get<std::string>(call.args[0]);
}

// Records the notifications posted under the names, in order.
class NotificationLog {
  public:
    // The callbacks capture this and are registered under the address of target_, so the log must
    // stay in one place while it lives. The name is captured by value because the callback
    // outlives the loop.
    explicit NotificationLog(const std::vector<std::string>& names) {
        for (const std::string& name : names)
            engine::NotificationCenter::getInstance()->addObserver(
                &target_, [this, name](engine::Ref*) { posted.push_back(name); }, name);
    }
    // Takes the callbacks away before posted is destroyed; one left behind would write into a dead
    // object.
    ~NotificationLog() { engine::NotificationCenter::getInstance()->removeAllObservers(&target_); }
    // Delivers what is queued, then returns the whole record since construction. Nothing is
    // cleared, so counts add up within a test: one close before the first drain and two more
    // before the second give a size of 3.
    const std::vector<std::string>& drain() {
        NotificationQueue::postAll();
        return posted;
    }
    std::vector<std::string> posted;

  private:
    struct Target : engine::Ref {};
    // Identity under which the observers are registered, so that a single removeAllObservers call
    // ends them together.
    Target target_;
};

class AdHelperTest : public testing::LocaliserFixture {
  protected:
    // Networks with an ad ready, and the answer of "show".
    void fakeAdapter(std::set<std::string> ready, bool showAnswer) {
        // A second call replaces the earlier answers, so a test can register networks while
        // nothing is ready and make them ready afterwards.
        java::JavaRegistry& registry = java::JavaRegistry::getInstance();
        // The set is copied into the lambda and stays fixed until the next fakeAdapter call. The
        // answers of hasAd and show are independent: a network can claim an ad and still refuse to
        // show it, which is what drives the retry test.
        registry.registerMethod(FULL_SCREEN, "hasAd", "(Ljava/lang/String;)Z", [ready](const JArgs& a) -> JValue {
            return ready.count(std::get<std::string>(a[0])) > 0;
        });
        registry.registerMethod(FULL_SCREEN, "show", "(Ljava/lang/String;)Z",
                                [showAnswer](const JArgs&) -> JValue { return showAnswer; });
        registry.registerMethod(FULL_SCREEN, "prepare", "(Ljava/lang/String;)V", [](const JArgs&) -> JValue { return {}; });
        // Refusing here makes the helper go on to the next network, so a test can see the complete
        // order of asking.
        registry.registerMethod(FULL_SCREEN, "showMoreApps", "(Ljava/lang/String;)Z",
                                [](const JArgs&) -> JValue { return false; });
    }
    static size_t callsTo(const std::string& method) {
        return java::JavaRegistry::getInstance().callsTo(method).size();
    }
};

TEST_F(AdHelperTest, WeightsMultiplyANetworkInItsListAndItsChance) {
    // Weights must be stored before initAd reads them. Here 3 gives three list entries, 0 leaves
    // the network out altogether, -2 keeps it known but unlisted, and AdMob-interstitial, with no
    // stored weight, gets one entry.
    setConfigInt(AdHelper::getWeightKey("ChartBoost"), 3, false);
    setConfigInt(AdHelper::getWeightKey("PlayHaven"), 0, false);
    setConfigInt(AdHelper::getWeightKey("AmazonInterstitial"), -2, false);
    for (const char* name : {"ChartBoost", "AdMob-interstitial", "PlayHaven", "AmazonInterstitial"})
        AdHelper::initAd(AD_TYPE_INTERSTITIAL, name);
    AdHelper::initAd(AD_TYPE_VIDEO, "Vungle");
    // A network of type none is not registered at all: AdColony is absent from the known names
    // checked below.
    AdHelper::initAd(AD_TYPE_NONE, "AdColony");
    AdHelper::initAdStrategies();

    EXPECT_EQ(AdHelper::getInterstitialAdNames(),
              (std::vector<std::string>{"ChartBoost", "ChartBoost", "ChartBoost", "AdMob-interstitial"}));
    EXPECT_EQ(AdHelper::getVideoAdNames(), std::vector<std::string>{"Vungle"});
    EXPECT_TRUE(AdHelper::getShortVideoAdNames().empty());
    // Weight 0 leaves the known names; a negative weight stays there without entering a list.
    EXPECT_EQ(AdHelper::getAllAdNames(),
              (std::set<std::string>{"AdMob-interstitial", "AmazonInterstitial", "ChartBoost", "Vungle"}));

    // Fixes the sequence of the drand48 family, so that draws taken from it repeat from run to
    // run.
    srand48(15);
    std::map<std::string, int> picks;
    for (int i = 0; i < 4000; ++i) ++picks[AdHelper::getInterstitialAdName()];
    // Three of the four list entries are ChartBoost, so about 3000 of 4000 draws should name it.
    // The tolerance of 0.03 allows 120 draws either way, more than four standard deviations.
    EXPECT_NEAR(picks["ChartBoost"] / 4000.0, 0.75, 0.03);
    EXPECT_NEAR(picks["AdMob-interstitial"] / 4000.0, 0.25, 0.03);
    // An empty list yields an empty name instead of a draw.
    EXPECT_EQ(AdHelper::getShortVideoAdName(), "");
}

TEST_F(AdHelperTest, HasAdAsksJavaOnlyForKnownNames) {
    setConfigInt(AdHelper::getWeightKey("PlayHaven"), 0, false);
    setConfigInt(AdHelper::getWeightKey("AmazonInterstitial"), -1, false);
    for (const char* name : {"PlayHaven", "AmazonInterstitial", "ChartBoost"})
        AdHelper::initAd(AD_TYPE_INTERSTITIAL, name);
    // The adapter claims an ad for all three names, so a false answer below can only come from the
    // helper's own check of known names.
    fakeAdapter({"PlayHaven", "AmazonInterstitial", "ChartBoost"}, false);
    EXPECT_FALSE(AdHelper::hasAd("PlayHaven"));
    EXPECT_FALSE(AdHelper::hasAd("Unknown"));
    // Neither name reached Java: PlayHaven was dropped by its weight of 0 and Unknown was never
    // registered.
    EXPECT_EQ(callsTo("hasAd"), 0u);
    // A weight of -1 keeps the network out of the lists but leaves it known, so a direct question
    // still goes through to the adapter.
    EXPECT_TRUE(AdHelper::hasAd("AmazonInterstitial"));
    EXPECT_TRUE(AdHelper::hasInterstitialAd());
    // Asked in list order, stopping at the first ready one.
    java::JavaRegistry::getInstance().clearCalls();
    // clearCalls forgets the recorded calls but keeps the registered methods, so the adapter still
    // answers. Only ChartBoost has a list entry here, hence one call.
    EXPECT_TRUE(AdHelper::hasInterstitialAd());
    EXPECT_EQ(callsTo("hasAd"), 1u);
}

TEST_F(AdHelperTest, TheShowLoopGivesUpAfterItsCapAndResumesTheLoop) {
    AdHelper::initAd(AD_TYPE_INTERSTITIAL, "ChartBoost");
    AdHelper::initAd(AD_TYPE_SHORT_VIDEO, "Vungle");
    AdHelper::initAdStrategies();
    // Both networks report a ready ad but refuse to show it. Without the cap, the helper would go
    // on choosing the same network.
    fakeAdapter({"ChartBoost", "Vungle"}, false);
    NotificationLog log({AdHelper::FULL_SCREEN_AD_CLOSED});
    engine::Director* director = engine::Director::getInstance();

    AdHelper::setInterstitialAdVisible(true);
    EXPECT_EQ(callsTo("show"), size_t(AdHelper::MAX_SHOW_FAILURES));
    // The cap has to leave the game running: no ad is on screen, so nothing would arrive later to
    // resume the loop. The closed notification is posted as well, so whoever waits for the end of
    // the ad can go on.
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(log.drain(), std::vector<std::string>{AdHelper::FULL_SCREEN_AD_CLOSED});

    // Short videos fall back to interstitials; a missing video may close at once.
    java::JavaRegistry::getInstance().clearCalls();
    AdHelper::setShortVideoAdVisible(true);
    // The short video list uses up its cap with Vungle, then the interstitial list uses up another
    // with ChartBoost, which makes twice the cap.
    EXPECT_EQ(callsTo("show"), size_t(2 * AdHelper::MAX_SHOW_FAILURES));
    java::JavaRegistry::getInstance().clearCalls();
    // No network is registered for plain videos. With the second argument true the helper asks no
    // adapter and still posts the closed notification.
    AdHelper::setVideoAdVisible(true, true);
    EXPECT_EQ(callsTo("show"), 0u);
    // The log is cumulative: one close from the interstitial, one from the short video and its
    // fallback together, and one from the missing video.
    EXPECT_EQ(log.drain().size(), 3u);
}

TEST_F(AdHelperTest, AShownAdKeepsTheLoopPausedAndAFailedShowResumesIt) {
    engine::Director* director = engine::Director::getInstance();
    // With no Java method to call, show reports failure and must not leave the director paused.
    EXPECT_FALSE(AdHelper::show("ChartBoost"));  // no adapter at all
    EXPECT_FALSE(director->isPaused());
    fakeAdapter({}, true);
    AdHelper::initAd(AD_TYPE_INTERSTITIAL, "ChartBoost");
    AdHelper::initAdStrategies();
    // Replaces the empty set from above, so the network registered earlier now has an ad and show
    // succeeds at the first try.
    fakeAdapter({"ChartBoost"}, true);
    AdHelper::setInterstitialAdVisible(true);
    EXPECT_EQ(callsTo("show"), 1u);
    // A successful show leaves the loop paused until the adapter reports the end; only that report
    // resumes it here.
    EXPECT_TRUE(director->isPaused());
    // The adapter reports the end from its own thread.
    NotificationLog log({AdHelper::FULL_SCREEN_AD_CLOSED});
    std::thread([] { Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(nullptr, nullptr); }).join();
    // Checked before the drain: the resume happens inside the callback itself, while the
    // notification waits in the queue.
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(log.drain().size(), 1u);
}

TEST_F(AdHelperTest, ReportsOfTheJavaLayerBecomeNotifications) {
    NotificationLog log({"Vungle_success", "Vungle_failed", AdHelperInternal::BANNER_AD_LOADED,
                         AdHelperInternal::BANNER_AD_UNLOADED, AdHelper::MORE_APPS_CLOSED, AdHelper::MORE_APPS_FAILED});
    // The reports come from a second thread, as they would from Java, and the join makes sure they
    // are queued before the test goes on.
    std::thread([] {
        Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareSuccess(nullptr, nullptr, "Vungle");
        Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareFailed(nullptr, nullptr, "Vungle");
        Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdLoaded(nullptr, nullptr);
        // The last argument tells the outcome: 1 becomes the closed notification and 0 the failed
        // one.
        Java_com_quillmoor_common_ads_PlayHavenStrategy_moreAppsClosed(nullptr, nullptr, 1);
        Java_com_quillmoor_common_ads_PlayHavenStrategy_moreAppsClosed(nullptr, nullptr, 0);
    }).join();
    // The loaded state is set by the report itself, so it can be read before any notification is
    // delivered.
    EXPECT_TRUE(AdHelper::hasLoadedBannerAd());
    Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdUnloaded(nullptr, nullptr);
    EXPECT_FALSE(AdHelper::hasLoadedBannerAd());
    // The unloaded report was made after the join, so it comes last. The banner and more-apps
    // names are spelled out as text here, which also pins the values of the constants.
    EXPECT_EQ(log.drain(), (std::vector<std::string>{"Vungle_success", "Vungle_failed", "banner_ad_loaded",
                                                     "more_apps_closed", "more_apps_failed", "banner_ad_unloaded"}));
}

TEST_F(AdHelperTest, ServerWeightsGoUnderTheirOwnPrefixAndOnlyForKnownNetworks) {
    // Puts a value under the session key, so the entry named "session" in the answer would show if
    // it overwrote a setting outside the weight prefix.
    setConfigStr(ServerRequest::SESSION_KEY, "secret-session", false);
    // Only the first entry is usable. The others have a name that is no known network, a weight
    // that is not a number, no name at all, or are not an object.
    Json::Value answer = testing::parseJson(R"({"ad_s": [{"n": "ChartBoost", "w": 4}, {"n": "session", "w": 1},
                                      {"n": "Unknown", "w": 2}, {"n": "Vungle", "w": "x"}, {"w": 2}, 3]})");
    AdHelper::updateAds(answer);
    EXPECT_EQ(getConfigInt(AdHelper::getWeightKey("ChartBoost"), 1), 4);
    EXPECT_EQ(getConfigStr(ServerRequest::SESSION_KEY, ""), "secret-session");
    // Getting the default -9 back shows that nothing was stored for the unknown network; a stored
    // 2 would appear instead.
    EXPECT_EQ(getConfigInt(AdHelper::getWeightKey("Unknown"), -9), -9);
    EXPECT_EQ(getConfigInt(AdHelper::getWeightKey("Vungle"), 1), 1);
    // They take effect at the next registration.
    AdHelper::initAd(AD_TYPE_INTERSTITIAL, "ChartBoost");
    EXPECT_EQ(AdHelper::getInterstitialAdNames().size(), 4u);
}

TEST_F(AdHelperTest, EngagementIsReportedOncePerInstallation) {
    // The method must exist before the first call, so that the engagement reaches Java and the
    // flag is stored.
    java::registerValue(java::classPath("ads/OffersAdapter"), "completeEngagement", "()V", JValue{});
    AdHelper::completeEngagement();
    AdHelper::completeEngagement();
    // The stored flag stops the second report. It lives in the configuration rather than in the
    // helper's memory, which makes it hold per installation.
    EXPECT_EQ(callsTo("completeEngagement"), 1u);
    EXPECT_TRUE(getConfigBool(AdHelper::HAS_COMPLETED_ENGAGEMENT, false));
}

TEST_F(AdHelperTest, MoreAppsAsksEveryInterstitialNetworkAndKeepsObservingWhenAllRefuse) {
    java::registerValue(java::classPath("QMActivity"), "getStoreType", "()I", int32_t(1));
    AdHelper::initAd(AD_TYPE_INTERSTITIAL, "ChartBoost");
    // A weight of 0 removes PlayHaven from the round, while the weight of 2 below puts
    // AmazonInterstitial in the list twice, so it is asked twice.
    setConfigInt(AdHelper::getWeightKey("PlayHaven"), 0, false);
    AdHelper::initAd(AD_TYPE_INTERSTITIAL, "PlayHaven");
    setConfigInt(AdHelper::getWeightKey("AmazonInterstitial"), 2, false);
    AdHelper::initAd(AD_TYPE_INTERSTITIAL, "AmazonInterstitial");
    fakeAdapter({}, false);
    BasicScreen* screen = BasicScreen::create("menu");
    // The screen has to be the running scene before showMoreApps, because the observers are added
    // to it.
    screen->showAsScene();
    AdHelper::showMoreApps();
    std::vector<std::string> asked;
    for (const auto& call : java::JavaRegistry::getInstance().callsTo("showMoreApps")) asked.push_back(firstText(call));
    EXPECT_EQ(asked, (std::vector<std::string>{"ChartBoost", "AmazonInterstitial", "AmazonInterstitial"}));
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    EXPECT_TRUE(centre->hasObserver(screen, AdHelper::MORE_APPS_CLOSED));
    EXPECT_TRUE(centre->hasObserver(screen, AdHelper::MORE_APPS_FAILED));
    // A failed page drops both observers and tells the player.
    AdHelper::moreAppsClosed(false);
    // The outcome is queued, so the screen reacts only once the queue is posted.
    NotificationQueue::postAll();
    EXPECT_FALSE(centre->hasObserver(screen, AdHelper::MORE_APPS_CLOSED));
    ASSERT_NE(screen->getLastDialog(), nullptr);
    EXPECT_EQ(screen->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
    EXPECT_FLOAT_EQ(screen->getLastDialog()->duration, 3.0f);
}

// House ads in the configuration answer, against a picture server on loopback.
class HouseAdUpdateTest : public AdHelperTest {
  protected:
    void SetUp() override {
        AdHelperTest::SetUp();
        // Points the server client at the peer's own address; this must happen before updateAds,
        // which requests the pictures.
        ServerRequest::init(20, peer.url(), peer.url() + "status", false);
    }
    testing::TestPeer peer;
};

TEST_F(HouseAdUpdateTest, PictureNamesTravelPercentEncodedAndUnsafeNamesAreSkipped) {
    // The reply is scripted before the update, since the picture request follows from it.
    peer.script("GET", "/ad/", testing::TestPeer::Reply{200, "PNGDATA", "image/png"});
    Json::Value answer = testing::parseJson(R"({"qm_ad": [{"i": "snooker & darts?#1", "s": 0, "a": "com.other.app"},
                                       {"i": "../escape", "s": 0, "a": "x"}, {"i": "a\\b", "s": 0},
                                       {"i": "..", "s": 0}, {"i": "", "s": 0}, {"i": 5}]})");
    AdHelper::updateAds(answer);
    ASSERT_TRUE(testing::TestPeer::stepUntil([&] { return peer.count("/ad/") >= 1; }));
    // Arrival of the request does not mean the picture is stored, so the loop runs on until the
    // house ad has its image. The result is not checked here because the assertions below fail if
    // it never came.
    testing::TestPeer::stepUntil([&] {
        InternalAd* ad = InternalAd::getInternalAd("snooker & darts?#1");
        return ad && ad->getImage();
    });
    const auto received = peer.received("/ad/");
    // One request for six entries: names with path parts, the empty name and the number were
    // skipped before any download.
    ASSERT_EQ(received.size(), 1u);
    // Space, ampersand, question mark and hash become %20, %26, %3F and %23. Sent raw, the
    // ampersand would split the query and the hash would cut it off.
    EXPECT_EQ(received[0].query, "?image=snooker%20%26%20darts%3F%231");
    InternalAd* ad = InternalAd::getInternalAd("snooker & darts?#1");
    ASSERT_NE(ad, nullptr);
    ASSERT_NE(ad->getImage(), nullptr);
    EXPECT_EQ(std::string(ad->getImage()->begin(), ad->getImage()->end()), "PNGDATA");
    EXPECT_EQ(ad->getAppId(), "com.other.app");
    EXPECT_EQ(InternalAd::getInternalAd("../escape"), nullptr);
    EXPECT_EQ(InternalAd::getInternalAd(".."), nullptr);
    // A later answer changes the size of the house ad it names and keeps it.
    answer = testing::parseJson(R"({"qm_ad": [{"i": "snooker & darts?#1", "s": 2, "a": "ignored"}]})");
    AdHelper::updateAds(answer);
    // The same object must survive, as others may hold the pointer. Only the size moves, from 0 to
    // 2; the application id from the first answer stays.
    EXPECT_EQ(InternalAd::getInternalAd("snooker & darts?#1"), ad);
    EXPECT_EQ(ad->getSize(), 2);
    EXPECT_EQ(ad->getAppId(), "com.other.app");
}

}  // namespace
}  // namespace pool
