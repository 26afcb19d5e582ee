#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// One worker thread that runs the tasks posted to it, one at a time, in the order posted: for
// the caches that read or decode files off the GUI thread. A task hands its result back through
// the scheduler's run-on-GUI-thread queue and touches no engine object itself. Owned by its
// cache, which lives for the process; post, waitUntilIdle and dropWaiting are GUI-thread calls.
class WorkerQueue {
public:
    WorkerQueue() = default;
    ~WorkerQueue();  // detaches the thread: it may be inside a task while the process exits
    WorkerQueue(const WorkerQueue&) = delete;
    WorkerQueue& operator=(const WorkerQueue&) = delete;

    // Starts the thread at the first task.
    void post(std::function<void()> task);
    // Blocks until every task posted so far has run.
    void waitUntilIdle();
    // Forgets the tasks not started yet and waits for the one running.
    void dropWaiting();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    std::thread thread_;
};

}  // namespace engine
