// The library fetches what the local game server hands out for the phone's services: the asset
// bundles its configuration lists and the house-ad pictures, built at build time.
#include <fstream>
#include <sstream>

#include "net/Asset.h"
#include "net/AssetHelper.h"
#include "core/ConfigStore.h"
#include "e2e/GameServerFixture.h"
#include "net/platform/AdHelper.h"
#include "net/platform/InternalAd.h"
#include "server/ServiceContent.h"

namespace pool::testing {
namespace {

// Builds the service configuration in the test process with the server's own code and hands it
// straight to the library's helpers, so no request is made for the configuration itself. Each test
// then steps the game until the fetched content shows up, and checks the files on disk or the
// picture in memory.
class ServiceContentFlowTest : public GameServerFixture {
  protected:
    // The configuration members the server's configuration answer carries.
    static Json::Value serviceConfig() {
        Json::Value answer(Json::objectValue);
        server::addServiceConfig(answer, server::Settings());
        return answer;
    }
};

TEST_F(ServiceContentFlowTest, TheListedBundleIsDownloadedAndReplacesTheAvatarSheet) {
    const Json::Value config = serviceConfig();
    // The wait below ends at the first completion event, which settles the file checks only while
    // a single bundle is listed.
    ASSERT_EQ(config["up"].size(), 1u);
    int updates = 0;
    auto* listener = engine::EventListenerCustom::create(AssetHelper::ASSET_UPDATE_COMPLETED,
                                                         [&](engine::EventCustom*) { ++updates; });
    // Registered before the update starts, so a completion that comes early is still counted.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 2);
    auto* response = new WebResponse("config_updates_all", "", new Json::Value(config), WebResponseType::JSON, 200);
    AssetHelper::getInstance()->updateAsset(response);
    response->release();
    ASSERT_TRUE(TestPeer::stepUntil([&] {
        // The queue is emptied on every step, as the wait depends on notifications posted from
        // here.
        NotificationQueue::postAll();
        return updates > 0;
    }));
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(writable + "avatar.plist"));
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(writable + "avatar.pvr.ccz"));
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(writable + "avatar.zip"));
}

TEST_F(ServiceContentFlowTest, HouseAdsOfTheConfigurationArriveWithTheirPictures) {
    const Json::Value config = serviceConfig();
    ASSERT_GE(config["qm_ad"].size(), 1u);
    AdHelper::updateAds(config);
    const std::string first = config["qm_ad"][0]["i"].asString();
    ASSERT_TRUE(TestPeer::stepUntil([&] {
        // Looked up afresh on each step: the ad may not exist yet, or exist without its picture.
        InternalAd* ad = InternalAd::getInternalAd(first);
        return ad && ad->getImage();
    }));
    const InternalAd::Bytes* picture = InternalAd::getInternalAd(first)->getImage();
    ASSERT_GT(picture->size(), 8u);
    // A PNG opens with an 8-byte signature whose bytes 1 to 3 spell the name; byte 0 is not a
    // letter and is skipped.
    EXPECT_EQ(std::string(picture->begin() + 1, picture->begin() + 4), "PNG");
    // The fallback of 1 differs from the expected 2, so a weight that was never stored fails here.
    EXPECT_EQ(getConfigInt(AdHelper::getWeightKey("AdMob-interstitial"), 1), 2);
}

}  // namespace
}  // namespace pool::testing
