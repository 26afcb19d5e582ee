#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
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
};

// The desktop's stand-in for the phone's ad networks behind the Java ad adapters: a network's ad
// loads after a delay (or fails, for the networks the settings name), a shown ad "plays" for a
// while and then reports itself closed, the banner loads once, and the more-apps page and the
// offer wall open and close at once. Every report reaches the library through its exported
// callbacks, from this service's thread. Methods may be called on any thread.
class DesktopAds {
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

    DesktopAdSettings settings_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<Clock::time_point, std::function<void()>> reports_;
    std::set<std::string> loaded_;
    std::set<std::string> asked_;
    bool bannerAsked_ = false;
    bool stopping_ = false;
    Clock::time_point manualNow_{};
    std::thread thread_;
};

// Registers the ad, banner and offers adapters of the layer, answered by the service.
void registerAdAdapters(const std::shared_ptr<DesktopAds>& ads);

}  // namespace java
