#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace java {

// One thread of a desktop service that runs its jobs in the order given: the phone's SDKs report
// to the game on threads of their own, never inside the call that asked, and in order. stop()
// runs what is queued, then ends the thread; jobs given after it are dropped.
class DesktopReporter {
  public:
    DesktopReporter() = default;
    ~DesktopReporter() { stop(); }
    DesktopReporter(const DesktopReporter&) = delete;
    DesktopReporter& operator=(const DesktopReporter&) = delete;

    // Any thread.
    void post(std::function<void()> job);
    void stop();
    // Reports posted to any reporter and not yet delivered: work outside the game that it awaits
    // (the test driver counts such waits as it counts the server's).
    static unsigned inFlight();

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::thread thread_;
    bool stopping_ = false;
};

}  // namespace java
