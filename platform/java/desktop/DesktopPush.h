#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace java {

struct DesktopPushSettings {
    // The game server's base address (ending in "/"); its push endpoint is "push/poll".
    std::string serverUrl;
    // Keeps this desktop's registration id between runs (created with owner-only permissions).
    std::string idFile;
    // How long to wait before polling again after a failed poll (server down, device not linked).
    std::chrono::milliseconds retryDelay{std::chrono::seconds(5)};
};

// The desktop's stand-in for the phone's push service, behind the Java notification adapter. The
// device has one registration id, made on first use and kept in a file. Once it exists, a thread
// of its own long-polls the local server's push endpoint with it and hands every payload, as JSON
// text, to the exported push callback, exactly as the phone's push service would; payloads reach
// the game once the game has linked the id to its signed-in user. The adapter's methods may be
// called on any thread.
class DesktopPush {
  public:
    // The API version the poll is framed with.
    static constexpr int API_VERSION = 20;
    static constexpr const char* POLL_PATH = "push/poll";
    static constexpr const char* ID_PREFIX = "desktop-";

    explicit DesktopPush(DesktopPushSettings settings);
    // Stops polling.
    ~DesktopPush();
    DesktopPush(const DesktopPush&) = delete;
    DesktopPush& operator=(const DesktopPush&) = delete;

    // The registration id, made (and polled with) on first use; empty when it cannot be kept.
    std::string registrationId();
    // "attemptRegistration": the registration is at once complete; the callback reports so on a
    // thread of this service.
    void attemptRegistration();
    // Starts polling when a registration id was kept by an earlier run.
    void startIfRegistered();
    // Ends the poll in flight and the thread. Idempotent; later calls start nothing.
    void stop();
    bool isPolling() const { return polling_.load(); }

    // The channel and sound switches of the notification settings. A desktop shows no
    // notifications, so they are only remembered for the settings screen (for this run).
    bool isPostNotificationEnabled(const std::string& channel);
    void setPostNotificationEnabled(const std::string& channel, bool enabled);
    bool isSoundEnabled();
    void setSoundEnabled(bool enabled);

  private:
    struct PollResult;

    void startPolling(const std::string& id);
    void run(std::string id);
    PollResult poll(const std::string& id);
    // False for an answer without a message list.
    bool deliver(const std::string& body);
    bool waitBeforeRetry();
    std::string loadOrCreateId();

    const DesktopPushSettings settings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string id_;
    std::thread poller_;
    std::thread reporter_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> polling_{false};
    std::map<std::string, bool> channels_;
    bool sound_ = true;
};

// Payloads handed to the game by every push service of this process so far (tests wait until
// what the server queued has arrived).
unsigned long long desktopPushPayloadsHandedOver();

// Registers the seven methods of "notification/NotificationAdapter" on the given service.
void registerNotificationAdapter(const std::shared_ptr<DesktopPush>& push);

}  // namespace java
