#include "engine/base/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "engine/base/Log.h"

namespace engine {

namespace {
// Frame times summed in floating point land a hair short of round intervals (60 × 1/60 < 1);
// without this tolerance a 1 s timer would slip by a whole frame.
constexpr double TIME_EPSILON = 1e-6;
}  // namespace

// A timer fires at most once per update. When one frame is longer than the interval, the call
// gets the full elapsed time and the missed calls are dropped rather than replayed in a burst;
// the timer's phase stays aligned to its schedule.
struct Timer {
    void* target = nullptr;
    std::string key;
    SchedulerFunc callback;
    double interval = 0;
    unsigned int repeat = 0;
    double delay = 0;
    bool waitingForDelay = false;
    double phase = 0;      // time towards the next call, kept free of drift
    double sinceLast = 0;  // what the callback receives
    unsigned int timesExecuted = 0;
    bool removed = false;
};

struct UpdateEntry {
    void* target = nullptr;
    int priority = 0;
    unsigned long long serial = 0;
    SchedulerFunc callback;
    bool removed = false;
};

struct Scheduler::Impl {
    std::vector<std::shared_ptr<Timer>> timers;
    std::vector<std::shared_ptr<UpdateEntry>> updates;  // by priority, then order of scheduling
    std::unordered_set<void*> pausedTargets;
    unsigned long long nextSerial = 0;
    int updating = 0;

    std::shared_ptr<Timer> findTimer(void* target, const std::string& key) const {
        for (const auto& t : timers)
            if (!t->removed && t->target == target && t->key == key) return t;
        return nullptr;
    }

    std::shared_ptr<UpdateEntry> findUpdate(void* target) const {
        for (const auto& u : updates)
            if (!u->removed && u->target == target) return u;
        return nullptr;
    }

    // Drops entries marked removed. Their callbacks are destroyed only once the lists are
    // consistent again, because a dying callback may release a node that unschedules itself.
    void purge() {
        if (updating > 0) return;
        std::vector<std::shared_ptr<Timer>> deadTimers;
        std::vector<std::shared_ptr<UpdateEntry>> deadUpdates;
        auto keptTimers = std::partition(timers.begin(), timers.end(),
                                         [](const auto& t) { return !t->removed; });
        std::move(keptTimers, timers.end(), std::back_inserter(deadTimers));
        timers.erase(keptTimers, timers.end());
        auto keptUpdates = std::stable_partition(updates.begin(), updates.end(),
                                                 [](const auto& u) { return !u->removed; });
        std::move(keptUpdates, updates.end(), std::back_inserter(deadUpdates));
        updates.erase(keptUpdates, updates.end());
    }

    void tick(Timer& t, double dt) {
        t.phase += dt;
        t.sinceLast += dt;
        double threshold = t.waitingForDelay ? t.delay : t.interval;
        if (t.phase + TIME_EPSILON < threshold) return;
        t.phase = std::max(0.0, t.phase - threshold);
        if (t.interval <= 0)
            t.phase = 0;
        else if (t.phase >= t.interval)
            t.phase = std::fmod(t.phase, t.interval);
        t.waitingForDelay = false;
        double elapsed = t.sinceLast;
        t.sinceLast = 0;
        ++t.timesExecuted;
        // A finished timer is gone before its last call, so the callback may schedule the same
        // key afresh.
        if (t.repeat != REPEAT_FOREVER && t.timesExecuted > t.repeat) t.removed = true;
        SchedulerFunc callback = t.callback;  // the callback may unschedule its own timer
        callback(static_cast<float>(elapsed));
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() = default;

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
    if (!target || key.empty() || !callback) {
        log("Scheduler: refused a timer without target, key or callback (key \"%s\")", key.c_str());
        return;
    }
    if (paused) impl_->pausedTargets.insert(target);
    if (auto existing = impl_->findTimer(target, key)) {
        existing->interval = std::max(0.0f, interval);
        return;
    }
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->waitingForDelay = timer->delay > 0;
    impl_->timers.push_back(std::move(timer));
}

void Scheduler::schedule(const SchedulerFunc& callback, void* target, float interval, bool paused,
                         const std::string& key) {
    schedule(callback, target, interval, REPEAT_FOREVER, 0, paused, key);
}

void Scheduler::scheduleOnce(const SchedulerFunc& callback, void* target, float delay, const std::string& key) {
    schedule(callback, target, 0, 0, delay, false, key);
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (auto timer = impl_->findTimer(target, key)) {
        timer->removed = true;
        impl_->purge();
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    bool any = false;
    for (auto& t : impl_->timers)
        if (t->target == target && !t->removed) any = t->removed = true;
    for (auto& u : impl_->updates)
        if (u->target == target && !u->removed) any = u->removed = true;
    // A target with nothing scheduled keeps no paused state: a later object at the same address
    // must not start out paused.
    impl_->pausedTargets.erase(target);
    if (any) impl_->purge();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const {
    return impl_->findTimer(target, key) != nullptr;
}

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, const SchedulerFunc& update) {
    if (!target || !update) return;
    if (paused) impl_->pausedTargets.insert(target);
    if (auto existing = impl_->findUpdate(target)) {
        if (existing->priority == priority) {
            existing->callback = update;
            return;
        }
        existing->removed = true;
    }
    auto entry = std::make_shared<UpdateEntry>();
    entry->target = target;
    entry->priority = priority;
    entry->serial = impl_->nextSerial++;
    entry->callback = update;
    auto& list = impl_->updates;
    auto at = std::upper_bound(list.begin(), list.end(), priority,
                               [](int p, const std::shared_ptr<UpdateEntry>& u) { return p < u->priority; });
    list.insert(at, std::move(entry));
    impl_->purge();
}

void Scheduler::unscheduleUpdate(void* target) {
    if (auto entry = impl_->findUpdate(target)) {
        entry->removed = true;
        impl_->purge();
    }
}

void Scheduler::pauseTarget(void* target) {
    if (target) impl_->pausedTargets.insert(target);
}

void Scheduler::resumeTarget(void* target) {
    impl_->pausedTargets.erase(target);
}

bool Scheduler::isTargetPaused(void* target) const {
    return impl_->pausedTargets.count(target) > 0;
}

void Scheduler::update(float dt) {
    // Iterate over copies: callbacks may schedule and unschedule anything. Entries added during
    // this update wait for the next one.
    ++impl_->updating;
    std::vector<std::shared_ptr<UpdateEntry>> updates = impl_->updates;
    for (const auto& u : updates) {
        if (u->removed || isTargetPaused(u->target)) continue;
        SchedulerFunc callback = u->callback;
        callback(dt);
    }
    std::vector<std::shared_ptr<Timer>> timers = impl_->timers;
    for (const auto& t : timers) {
        if (t->removed || isTargetPaused(t->target)) continue;
        impl_->tick(*t, dt);
    }
    --impl_->updating;
    updates.clear();
    timers.clear();
    impl_->purge();
}

void Scheduler::runOnGuiThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(queueMutex_);
    queued_.push_back(std::move(fn));
}

void Scheduler::runQueuedFunctions() {
    // One batch: draining until empty would run a reply to a request sent by this batch before
    // the scene the same batch replaced has entered, so the new view's listeners would miss it.
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        batch.swap(queued_);
    }
    for (auto& fn : batch) fn();
}

}  // namespace engine
