#include "java/desktop/DesktopAds.h"

#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "java/JavaRegistry.h"
#include "java/JniTypes.h"

// The library's exported ad callbacks, called here as the phone's Java layer calls them.
extern "C" {
void Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdLoaded(JNIEnv* env, jclass clazz);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(JNIEnv* env, jclass clazz);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareSuccess(JNIEnv* env, jclass clazz, jstring name);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareFailed(JNIEnv* env, jclass clazz, jstring name);
void Java_com_quillmoor_common_ads_PlayHavenStrategy_moreAppsClosed(JNIEnv* env, jclass clazz, jboolean closed);
}

namespace java {

namespace {

const std::string BANNER_ADAPTER = std::string(PACKAGE) + "ads/BannerAdAdapter";
const std::string FULL_SCREEN_ADAPTER = std::string(PACKAGE) + "ads/FullScreenAdAdapter";
const std::string OFFERS_ADAPTER = std::string(PACKAGE) + "ads/OffersAdapter";

std::string text(const JArgs& args, size_t index) {
    if (index < args.size())
        if (const std::string* value = std::get_if<std::string>(&args[index]))
            return *value;
    return "";
}

}  // namespace

DesktopAds::DesktopAds(DesktopAdSettings settings) : settings_(std::move(settings)) {
    if (settings_.ownThread)
        thread_ = std::thread([this] { loop(); });
}

DesktopAds::~DesktopAds() {
    stop();
}

void DesktopAds::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        reports_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

DesktopAds::Clock::time_point DesktopAds::now() const {
    return settings_.ownThread ? Clock::now() : manualNow_;
}

void DesktopAds::after(std::chrono::milliseconds delay, std::function<void()> report) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        reports_.emplace(now() + delay, std::move(report));
    }
    wake_.notify_all();
}

void DesktopAds::runDue() {
    for (;;) {
        std::function<void()> report;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || reports_.empty() || reports_.begin()->first > now())
                return;
            report = std::move(reports_.begin()->second);
            reports_.erase(reports_.begin());
        }
        // Outside the lock: the callback may call the adapter again.
        report();
    }
}

void DesktopAds::advance(std::chrono::milliseconds elapsed) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        manualNow_ += elapsed;
    }
    runDue();
}

void DesktopAds::loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (reports_.empty()) {
            wake_.wait(lock);
        } else {
            // A copy: the list may change while this thread waits.
            const Clock::time_point due = reports_.begin()->first;
            wake_.wait_until(lock, due);
        }
        if (stopping_)
            break;
        lock.unlock();
        runDue();
        lock.lock();
    }
}

void DesktopAds::prepareBannerAd() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (bannerAsked_)
            return;
        bannerAsked_ = true;
    }
    after(settings_.loadDelay, [] { Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdLoaded(nullptr, nullptr); });
}

void DesktopAds::setBannerAdVisible(bool visible) {
    engine::log("desktop ads: banner %s", visible ? "shown" : "hidden");
}

bool DesktopAds::hasAd(const std::string& network) {
    std::lock_guard<std::mutex> lock(mutex_);
    return loaded_.count(network) > 0;
}

bool DesktopAds::show(const std::string& network) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!loaded_.erase(network))
            return false;
    }
    engine::log("desktop ads: showing an ad of %s", network.c_str());
    after(settings_.showDuration,
          [] { Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(nullptr, nullptr); });
    return true;
}

void DesktopAds::prepare(const std::string& network) {
    const bool fails = settings_.failingNetworks.count(network) > 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.insert(network);
    }
    after(settings_.loadDelay, [this, network, fails] {
        if (fails) {
            Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareFailed(nullptr, nullptr, network.c_str());
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            loaded_.insert(network);
        }
        Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareSuccess(nullptr, nullptr, network.c_str());
    });
}

void DesktopAds::prepareAll() {
    std::vector<std::string> networks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        networks.assign(asked_.begin(), asked_.end());
    }
    for (const std::string& network : networks) prepare(network);
}

bool DesktopAds::showMoreApps(const std::string& network) {
    engine::log("desktop ads: more apps of %s (closed at once)", network.c_str());
    after(std::chrono::milliseconds(0),
          [] { Java_com_quillmoor_common_ads_PlayHavenStrategy_moreAppsClosed(nullptr, nullptr, 1); });
    return true;
}

void DesktopAds::showOfferWall(int playerId) {
    engine::log("desktop ads: offer wall for player %d (no offers on the desktop)", playerId);
}

void DesktopAds::completeEngagement() {
    engine::log("desktop ads: engagement completed");
}

void registerAdAdapters(const std::shared_ptr<DesktopAds>& ads) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod(BANNER_ADAPTER, "prepareBannerAd", "()V", [ads](const JArgs&) -> JValue {
        ads->prepareBannerAd();
        return {};
    });
    registry.registerMethod(BANNER_ADAPTER, "setBannerAdVisible", "(Z)V", [ads](const JArgs& a) -> JValue {
        const bool* visible = a.empty() ? nullptr : std::get_if<bool>(&a[0]);
        ads->setBannerAdVisible(visible && *visible);
        return {};
    });
    registry.registerMethod(FULL_SCREEN_ADAPTER, "hasAd", "(Ljava/lang/String;)Z",
                            [ads](const JArgs& a) -> JValue { return ads->hasAd(text(a, 0)); });
    registry.registerMethod(FULL_SCREEN_ADAPTER, "show", "(Ljava/lang/String;)Z",
                            [ads](const JArgs& a) -> JValue { return ads->show(text(a, 0)); });
    registry.registerMethod(FULL_SCREEN_ADAPTER, "prepare", "(Ljava/lang/String;)V", [ads](const JArgs& a) -> JValue {
        ads->prepare(text(a, 0));
        return {};
    });
    registry.registerMethod(FULL_SCREEN_ADAPTER, "prepare", "()V", [ads](const JArgs&) -> JValue {
        ads->prepareAll();
        return {};
    });
    registry.registerMethod(FULL_SCREEN_ADAPTER, "showMoreApps", "(Ljava/lang/String;)Z",
                            [ads](const JArgs& a) -> JValue { return ads->showMoreApps(text(a, 0)); });
    registry.registerMethod(OFFERS_ADAPTER, "showOfferWall", "(I)V", [ads](const JArgs& a) -> JValue {
        const int32_t* id = a.empty() ? nullptr : std::get_if<int32_t>(&a[0]);
        ads->showOfferWall(id ? *id : 0);
        return {};
    });
    registry.registerMethod(OFFERS_ADAPTER, "completeEngagement", "()V", [ads](const JArgs&) -> JValue {
        ads->completeEngagement();
        return {};
    });
}

}  // namespace java
