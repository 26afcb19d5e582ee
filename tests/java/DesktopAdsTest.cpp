/*
 * Drives ad loading, showing and closing through AdHelper with a DesktopAds service behind it, and
 * checks the notifications and state that come back. The fixture builds the service without a
 * thread, registers it, and only then initialises AdHelper. A test moves time with advance() and
 * calls drain() to deliver the queued notifications before it looks at them. The thread case
 * leaves AdHelper out and lets the service run on real time.
 */
#include "java/desktop/DesktopAds.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/LocaliserFixture.h"
#include "engine/base/Director.h"
#include "engine/event/NotificationCenter.h"
#include "net/platform/AdHelper.h"

namespace pool {
namespace {

using std::chrono::milliseconds;

// The library's ad bridge against the desktop's simulated networks, on a clock the test moves.
class DesktopAdsTest : public testing::LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        java::DesktopAdSettings settings;
        settings.loadDelay = milliseconds(1000);
        settings.showDuration = milliseconds(3000);
        // Loads for AdColony end in a failure report, so one advance() shows both outcomes.
        settings.failingNetworks = {"AdColony"};
        // Time moves only through advance(), which makes the edge between 999 and 1000 ms exact.
        settings.ownThread = false;
        ads = std::make_shared<java::DesktopAds>(settings);
        java::registerAdAdapters(ads);
        for (const char* name : {"Vungle", "AdColony"}) AdHelper::initAd(AD_TYPE_VIDEO, name);
        AdHelper::initAdStrategies();
        for (const char* name : {"Vungle_success", "AdColony_failed", AdHelper::FULL_SCREEN_AD_CLOSED,
                                 AdHelperInternal::BANNER_AD_LOADED})
            engine::NotificationCenter::getInstance()->addObserver(
                &target, [this, name](engine::Ref*) { posted.push_back(name); }, name);
    }
    // The observers go first, because their lambdas write into posted and must not run once the
    // fixture is gone.
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target);
        ads->stop();
        LocaliserFixture::TearDown();
    }
    // Delivers what is queued and returns all names since SetUp(), not just the new ones. Nothing
    // empties posted, so a later check has to look at back().
    const std::vector<std::string>& drain() {
        NotificationQueue::postAll();
        return posted;
    }

    // One common owner for the observers lets a single removeAllObservers() take them all away.
    struct Target : engine::Ref {} target;
    std::shared_ptr<java::DesktopAds> ads;
    std::vector<std::string> posted;
};

TEST_F(DesktopAdsTest, AdsLoadAfterTheirDelayOrFailAndAShownAdClosesItself) {
    AdHelper::prepare("Vungle");
    AdHelper::prepare("AdColony");
    ads->advance(milliseconds(999));
    EXPECT_TRUE(drain().empty());
    EXPECT_FALSE(AdHelper::hasAd("Vungle"));
    ads->advance(milliseconds(1));
    EXPECT_EQ(drain(), (std::vector<std::string>{"Vungle_success", "AdColony_failed"}));
    EXPECT_TRUE(AdHelper::hasAd("Vungle"));
    EXPECT_FALSE(AdHelper::hasAd("AdColony"));

    AdHelper::setVideoAdVisible(true, true);
    engine::Director* director = engine::Director::getInstance();
    EXPECT_TRUE(director->isPaused());
    // The ad was used up by showing it.
    EXPECT_FALSE(AdHelper::hasAd("Vungle"));
    // The show duration has now run out, so the ad closes without input and the director resumes.
    ads->advance(milliseconds(3000));
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(drain().back(), AdHelper::FULL_SCREEN_AD_CLOSED);
}

TEST_F(DesktopAdsTest, TheBannerLoadsOnce) {
    AdHelper::init();
    AdHelper::init();
    // Two init() calls and one full load delay have to give exactly one loaded event.
    ads->advance(milliseconds(1000));
    EXPECT_EQ(drain(), std::vector<std::string>{AdHelperInternal::BANNER_AD_LOADED});
    EXPECT_TRUE(AdHelper::hasLoadedBannerAd());
}

// As the desktop program runs it: the reports come from the service's own thread when due.
TEST(DesktopAdsThreadTest, ReportsArriveFromTheServicesOwnThread) {
    java::DesktopAdSettings settings;
    // With no delays the reports are due at once, so the wait below depends only on the service's
    // thread getting to run. The ten seconds merely bound a failure.
    settings.loadDelay = milliseconds(0);
    settings.showDuration = milliseconds(0);
    auto ads = std::make_shared<java::DesktopAds>(settings);
    ads->prepare("Vungle");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ads->hasAd("Vungle") && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_TRUE(ads->hasAd("Vungle"));
    EXPECT_TRUE(ads->show("Vungle"));
    EXPECT_FALSE(ads->show("Vungle"));
    ads->stop();
    // A repeated stop() has to be tolerated.
    ads->stop();
    // Nothing is scheduled after a stop.
    ads->prepare("AdColony");
    EXPECT_FALSE(ads->hasAd("AdColony"));
    // Nothing here calls postAll(), so whatever the reports queued is dropped instead of reaching
    // a later test.
    NotificationQueue::resetForTests();
}

}  // namespace
}  // namespace pool
