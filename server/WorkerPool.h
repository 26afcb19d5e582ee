#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace server {

// A few threads for work that must not hold up the threads that answer requests (password
// hashes; shots on the server's table). Owned by the server; post() is safe from any thread. Jobs
// still queued when the pool stops are dropped.
class WorkerPool {
public:
    enum class Priority {
        SLOW_WORK,  // yields the processor to everything else (password hashes)
        CALLS,      // as the threads that answer requests (shots a player waits for)
    };
    // `failed` hears of a job that threw (with what it said); the pool goes on.
    WorkerPool(unsigned threads, std::function<void(const std::string& what)> failed,
               Priority priority = Priority::SLOW_WORK);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void post(std::function<void()> job);
    // Ends the threads after the jobs they are running; later posts are dropped.
    void stop();

private:
    void run();

    const Priority priority_;
    std::function<void(const std::string&)> failed_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
