#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

using SchedulerFunc = std::function<void(float dt)>;

// Timers and per-frame updates of the GUI thread, keyed by (target, key). A target is any pointer
// (controllers, views, services). Driven by Director::stepFrame; tests advance time by hand.
// Only runOnGuiThread may be called from other threads.
class Scheduler {
public:
    static constexpr unsigned int REPEAT_FOREVER = 0xfffffffe;

    Scheduler();
    ~Scheduler();

    // Interval 0 = every frame. The callback gets the time since its previous call (for the first
    // call: since scheduling, delay included). Scheduling a (target, key) that is already
    // scheduled only changes its interval. repeat = number of calls after the first (REPEAT_FOREVER).
    // A timer fires at most once per update: after a frame longer than its interval it gets one
    // call with the whole elapsed time. paused = true pauses the whole target.
    void schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                  float delay, bool paused, const std::string& key);
    void schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, void* target, float delay, const std::string& key);
    // A timer may unschedule itself (or others) inside its own callback.
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);
    bool isScheduled(const std::string& key, void* target) const;

    // Per-frame update of a target, lower priority first; one per target.
    void scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& update);
    void unscheduleUpdate(void* target);

    // Paused targets keep their timers and updates but receive no calls.
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Advances every timer and update by dt.
    void update(float dt);

    // Thread-safe: queues fn to run on the GUI thread at the start of the next frame.
    void runOnGuiThread(std::function<void()> fn);
    // Runs the functions queued before it began; ones queued while they run (a reply that lands
    // meanwhile, or work a function queues) wait for the next frame, after its scene change, as
    // "the start of the next frame" promises. GUI thread.
    void runQueuedFunctions();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queued_;
};

}  // namespace engine
