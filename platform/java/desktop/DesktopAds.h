#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace java {

struct DesktopAdSettings {
    // How long a network takes to load an ad, and how long a shown ad stays on screen.
    std::chrono::milliseconds loadDelay{std::chrono::milliseconds(1500)};
    std::chrono::milliseconds showDuration{std::chrono::seconds(3)};
    // Networks whose loads fail.
    std::set<std::string> failingNetworks;
    // Off: nothing happens until advance() moves this service's clock (tests); on: a thread of
    // its own runs the reports when they are due, as the phone's ad SDKs do.
    bool ownThread = true;
    // Rewarded videos (a show after setRewardOptions): the game server the network tells of each
    // one watched to its end (its "ad_rewards"; empty: no report, so no reward), the network's
    // signing key file (made with its public half when missing, see DesktopSigner), how often the
    // clip draws its next frame, and the font of its texts (empty: none).
    std::string rewardServerUrl;
    std::string rewardKeyFile;
    std::chrono::milliseconds clipFrameInterval{std::chrono::milliseconds(250)};
    std::string clipFontFile;
};

class DesktopSigner;
class DesktopVideoClip;

// The desktop's stand-in for the phone's ad networks behind the Java ad adapters: a network's ad
// loads after a delay (or fails, for the networks the settings name), a shown ad "plays" for a
// while and then reports itself closed, the banner loads once, and the more-apps page and the
// offer wall open and close at once. A rewarded video plays a clip of its own over the window
// (DesktopVideoClip) and, once watched to its end, tells the game server so in a record signed
// with the network's key, for the player and the custom data the game set, before the game hears
// of the reward (the completion's id, its token) and of the close. Every report reaches the
// library through its exported callbacks, from this service's thread. Methods may be called on any
// thread; show() on the GUI thread (the game calls it there).
class DesktopAds : public std::enable_shared_from_this<DesktopAds> {
  public:
    explicit DesktopAds(DesktopAdSettings settings);
    ~DesktopAds();
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    void prepareBannerAd();
    void setBannerAdVisible(bool visible);
    bool hasAd(const std::string& network);
    bool show(const std::string& network);
    void prepare(const std::string& network);
    // The player and the game's own data (an event's id) of the next show, which makes it a
    // rewarded video.
    void setRewardOptions(const std::string& userId, const std::string& customData);
    // The clip of the rewarded video playing now, null when none: for tests. GUI thread.
    DesktopVideoClip* getClip() const { return clip_; }
    // Loads again every network that was asked for before.
    void prepareAll();
    bool showMoreApps(const std::string& network);
    void showOfferWall(int playerId);
    void completeEngagement();

    // Without its own thread: moves the clock on and runs the reports that became due, on the
    // calling thread.
    void advance(std::chrono::milliseconds elapsed);
    // Ends the thread; reports not yet due are dropped. Idempotent.
    void stop();

  private:
    using Clock = std::chrono::steady_clock;

    Clock::time_point now() const;
    void after(std::chrono::milliseconds delay, std::function<void()> report);
    void runDue();
    void loop();
    struct Reward {
        std::string userId, customData;
    };
    void playClip(const std::string& network);
    // The reward's report to the game server; the completion's id once it took it, else empty.
    std::string reportReward(const std::string& network, const Reward& reward);
    // On the GUI thread, while this service lives.
    void onGuiThread(std::function<void(DesktopAds&)> work);

    DesktopAdSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Clock::time_point, std::function<void()>> reports_;
    std::set<std::string> loaded_;
    std::set<std::string> asked_;
    bool bannerAsked_ = false;
    bool stopping_ = false;
    Clock::time_point manualNow_{};
    std::optional<Reward> reward_;
    std::unique_ptr<DesktopSigner> signer_;
    // GUI thread only.
    DesktopVideoClip* clip_ = nullptr;
    std::thread thread_;
};

// Registers the ad, banner and offers adapters of the layer, answered by the service.
void registerAdAdapters(const std::shared_ptr<DesktopAds>& ads);

}  // namespace java
