/*
 * Keeps a queue of timed reports: loading or showing an ad queues a callback with a due time, and
 * running it tells the library how the ad went. The queue is drained by the service's own thread,
 * or by advance() on a clock moved by hand. One mutex guards the queue, that clock, the network
 * sets and the pending reward, and it is released before a report runs. A network's load must have
 * been reported before show() finds its ad, and setRewardOptions() must precede the show it
 * applies to. The clip belongs to the GUI thread, so reports reach it through the scheduler.
 */
#include "java/desktop/DesktopAds.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <json/value.h>
#include <json/writer.h>

#include <ctime>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "java/JavaRegistry.h"
#include "java/JniTypes.h"
#include "java/desktop/DesktopHttp.h"
#include "java/desktop/DesktopSigner.h"
#include "java/desktop/DesktopVideoClip.h"

// The library's exported ad callbacks, called here as the phone's Java layer calls them.
extern "C" {
// Declared by hand with C linkage, so a changed parameter list would still link; keep these in
// step with the exported definitions.
void Java_com_quillmoor_common_ads_BannerAdAdapter_bannerAdLoaded(JNIEnv* env, jclass clazz);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(JNIEnv* env, jclass clazz);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareSuccess(JNIEnv* env, jclass clazz, jstring name);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareFailed(JNIEnv* env, jclass clazz, jstring name);
void Java_com_quillmoor_common_ads_FullScreenAdAdapter_rewardEarned(JNIEnv* env, jclass clazz, jstring token);
void Java_com_quillmoor_common_ads_PlayHavenStrategy_moreAppsClosed(JNIEnv* env, jclass clazz, jboolean closed);
}

namespace java {

namespace {

const std::string BANNER_ADAPTER = std::string(PACKAGE) + "ads/BannerAdAdapter";
const std::string FULL_SCREEN_ADAPTER = std::string(PACKAGE) + "ads/FullScreenAdAdapter";
const std::string OFFERS_ADAPTER = std::string(PACKAGE) + "ads/OffersAdapter";

// A missing argument and one of another type both give an empty text, so the adapters need no
// checks of their own.
std::string text(const JArgs& args, size_t index) {
    if (index < args.size())
        if (const std::string* value = std::get_if<std::string>(&args[index]))
            return *value;
    return "";
}

}  // namespace

DesktopAds::DesktopAds(DesktopAdSettings settings) : settings_(std::move(settings)) {
    if (!settings_.rewardKeyFile.empty()) {
        signer_ = std::make_unique<DesktopSigner>(settings_.rewardKeyFile);
        if (!signer_->hasKey())
            engine::log("desktop ads: no signing key in %s; videos earn no reward", settings_.rewardKeyFile.c_str());
    }
    // Started last, since loop() uses the queue at once and its reports read signer_.
    if (settings_.ownThread)
        thread_ = std::thread([this] { loop(); });
}

DesktopAds::~DesktopAds() {
    stop();
    // The service goes on the GUI thread, with the host's other services.
    if (clip_) {
        clip_->close();
        clip_->release();
    }
}

// Queued reports are dropped, but one already running is waited for by the join, so it can still
// reach the library during this call.
void DesktopAds::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        reports_.clear();
    }
    wake_.notify_all();
    // A report may call stop() on the service's own thread, which cannot join itself. Without a
    // thread of its own, thread_ is not joinable.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

// Callers hold mutex_, because advance() changes manualNow_ under it.
DesktopAds::Clock::time_point DesktopAds::now() const {
    return settings_.ownThread ? Clock::now() : manualNow_;
}

void DesktopAds::after(std::chrono::milliseconds delay, std::function<void()> report) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_)
            return;
        // The multimap sorts by due time and keeps reports with equal times in the order they were
        // queued.
        reports_.emplace(now() + delay, std::move(report));
    }
    // The new report may be due before the one the thread is waiting for, so the thread has to
    // look again.
    wake_.notify_all();
}

// Takes one report at a time and looks at the queue afresh after each, so a report that queues
// another with no delay has it run in the same pass, and a stop() in between ends the pass.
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
        // The clock makes the whole step before any report runs, so follow-ups count from the new
        // time. After advance(5000) from 0, a load due at 1500 is reported, and a show started in
        // its callback closes at 5000 + 3000 = 8000, not at 4500.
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
        // runDue() locks mutex_ itself, and the mutex is not recursive. An early wake-up does no
        // harm, since runDue() compares the due time again.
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
        // Not reset anywhere, so the banner reports its load at most once in the service's life.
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

// Uses up the loaded ad: a second show of the same network returns false until another prepare()
// has loaded one. A true result means only that the ad started; its close comes later as a report.
bool DesktopAds::show(const std::string& network) {
    std::optional<Reward> reward;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The options are those of this show alone, shown or not: a later ad is no reward.
        reward.swap(reward_);
        if (!loaded_.erase(network))
            return false;
    }
    if (!reward) {
        engine::log("desktop ads: showing an ad of %s", network.c_str());
        after(settings_.showDuration,
              [] { Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(nullptr, nullptr); });
        return true;
    }
    engine::log("desktop ads: playing a rewarded video of %s", network.c_str());
    playClip(network);
    // The report captures a bare this because the queue belongs to this object and its destructor
    // calls stop() first. The reward is copied, as the local one ends with this call.
    after(settings_.showDuration, [this, network, reward = *reward] {
        const std::string token = reportReward(network, reward);
        // Posted to the GUI thread and not waited for. The clip is cleared there too, so frames
        // posted late find a null pointer and do nothing.
        onGuiThread([](DesktopAds& ads) {
            if (ads.clip_) {
                ads.clip_->close();
                ads.clip_->release();
                ads.clip_ = nullptr;
            }
        });
        // Without a token the game hears only of the close. The reward goes first, so that it is
        // known by the time the ad is reported closed.
        if (!token.empty())
            Java_com_quillmoor_common_ads_FullScreenAdAdapter_rewardEarned(nullptr, nullptr, token.c_str());
        Java_com_quillmoor_common_ads_FullScreenAdAdapter_fullScreenAdClosed(nullptr, nullptr);
    });
    return true;
}

void DesktopAds::setRewardOptions(const std::string& userId, const std::string& customData) {
    std::lock_guard<std::mutex> lock(mutex_);
    reward_ = Reward{userId, customData};
}

void DesktopAds::onGuiThread(std::function<void(DesktopAds&)> work) {
    // Work posted to the scheduler can outlive the service, so it holds only a weak pointer and is
    // skipped once the service is gone. This needs the object to be owned by a shared_ptr.
    std::weak_ptr<DesktopAds> self = weak_from_this();
    engine::Director::getInstance()->getScheduler()->runOnGuiThread([self, work = std::move(work)] {
        if (std::shared_ptr<DesktopAds> ads = self.lock())
            work(*ads);
    });
}

void DesktopAds::playClip(const std::string& network) {
    // Both values are kept at 1 or more, which also avoids a division by zero. With the defaults,
    // 3000 / 250 gives 12 frames, and the loop below queues frames 1 to 11 for 250 to 2750 ms,
    // before the end at 3000.
    const long long interval = std::max<long long>(1, settings_.clipFrameInterval.count());
    const int frames = static_cast<int>(std::max<long long>(1, settings_.showDuration.count() / interval));
    if (clip_) {
        clip_->close();
        clip_->release();
    }
    // The game's loop is paused meanwhile: the clip moves on the network's clock.
    clip_ = DesktopVideoClip::play(network, frames, static_cast<float>(settings_.showDuration.count()) / 1000.0f,
                                   settings_.clipFontFile);
    // Without a clip only the frames are left out; show() still times the reward and the close.
    if (!clip_)
        return;
    for (int frame = 1; frame < frames; ++frame)
        after(std::chrono::milliseconds(interval * frame), [this, frame] {
            onGuiThread([frame](DesktopAds& ads) {
                if (ads.clip_)
                    ads.clip_->showFrame(frame);
            });
        });
}

// Blocks the thread that runs the reports until the server answers or the exchange fails, so later
// reports wait meanwhile.
std::string DesktopAds::reportReward(const std::string& network, const Reward& reward) {
    if (!signer_ || !signer_->hasKey() || settings_.rewardServerUrl.empty())
        return "";
    Json::Value record(Json::objectValue);
    record["network"] = network;
    record["user_id"] = reward.userId;
    record["custom_data"] = reward.customData;
    record["transaction_id"] = DesktopSigner::randomHex(16);
    record["completed_at"] = static_cast<Json::Int64>(std::time(nullptr));
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    Json::Value body(Json::objectValue);
    // The record travels as a string inside the body, so the signature covers exactly the
    // characters sent. Writing the record anew could change them and break the match.
    body["data"] = Json::writeString(writer, record);
    body["signature"] = signer_->sign(body["data"].asString());
    const std::string text = Json::writeString(writer, body);
    DesktopHttpRequest request;
    // Joined as it stands, so the address in the settings must end with a slash.
    request.url = settings_.rewardServerUrl + "ad_rewards";
    request.jsonBody = &text;
    const DesktopHttpResult result = desktopHttp(request);
    if (result.status != 200) {
        engine::log("desktop ads: the game server took no reward (status %ld)", result.status);
        return "";
    }
    return record["transaction_id"].asString();
}

void DesktopAds::prepare(const std::string& network) {
    const bool fails = settings_.failingNetworks.count(network) > 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Remembered even when the load is going to fail, so prepareAll() tries that network
        // again.
        asked_.insert(network);
    }
    after(settings_.loadDelay, [this, network, fails] {
        if (fails) {
            Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareFailed(nullptr, nullptr, network.c_str());
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Marked as loaded before the callback, so that a game calling hasAd() or show() from
            // it finds the ad.
            loaded_.insert(network);
        }
        Java_com_quillmoor_common_ads_FullScreenAdAdapter_prepareSuccess(nullptr, nullptr, network.c_str());
    });
}

void DesktopAds::prepareAll() {
    std::vector<std::string> networks;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Works on a copy, because prepare() locks mutex_ and inserts into asked_ itself.
        networks.assign(asked_.begin(), asked_.end());
    }
    for (const std::string& network : networks) prepare(network);
}

bool DesktopAds::showMoreApps(const std::string& network) {
    engine::log("desktop ads: more apps of %s (closed at once)", network.c_str());
    // Even with no delay the close goes through the queue, so it is not called from inside this
    // method; without a thread of its own it waits for the next advance().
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

// Each entry holds a shared pointer, so the registry keeps the service alive until its entries are
// replaced or removed. Empty braces return the variant's first type, the answer of a void method.
void registerAdAdapters(const std::shared_ptr<DesktopAds>& ads) {
    JavaRegistry& registry = JavaRegistry::getInstance();
    registry.registerMethod(BANNER_ADAPTER, "prepareBannerAd", "()V", [ads](const JArgs&) -> JValue {
        ads->prepareBannerAd();
        return {};
    });
    registry.registerMethod(BANNER_ADAPTER, "setBannerAdVisible", "(Z)V", [ads](const JArgs& a) -> JValue {
        // A missing or differently typed flag counts as hidden.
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
    registry.registerMethod(FULL_SCREEN_ADAPTER, "setRewardOptions", "(Ljava/lang/String;Ljava/lang/String;)V",
                            [ads](const JArgs& a) -> JValue {
                                ads->setRewardOptions(text(a, 0), text(a, 1));
                                return {};
                            });
    // Shares its name with the entry for one network; the signature tells them apart.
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
