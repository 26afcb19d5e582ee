/*
 * Runs posted tasks in order on one lazily started thread; mutex_ guards tasks_ and busy_, which
 * together tell waiters whether work remains.
 */
#include "engine/base/WorkerQueue.h"

#include <utility>

namespace engine {

WorkerQueue::~WorkerQueue() {
    if (thread_.joinable()) thread_.detach();
}

void WorkerQueue::post(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
        busy_ = true;  // until the thread first waits
        thread_ = std::thread([this] { run(); });
    }
    tasks_.push_back(std::move(task));
    wake_.notify_one();
}

void WorkerQueue::waitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void WorkerQueue::dropWaiting() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.clear();
    }
    waitUntilIdle();
}

void WorkerQueue::run() {
    for (;;) {
        // Declared inside the loop, so a task's captures are destroyed before the next pass
        // reports idle.
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            busy_ = false;
            idle_.notify_all();
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            task = std::move(tasks_.front());
            tasks_.pop_front();
            busy_ = true;
        }
        // Runs unlocked, so post isn't held up. A task must not throw, which would terminate the
        // process, nor call waitUntilIdle, which would wait for itself.
        task();
    }
}

}  // namespace engine
