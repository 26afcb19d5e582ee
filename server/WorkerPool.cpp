#include "server/WorkerPool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <exception>

namespace server {

namespace {

// The least a thread may ask for without privileges: it runs on the processor time that nothing
// else wants. Batch scheduling keeps it from preempting a woken thread as well.
constexpr int NICENESS = 19;

void yieldToEverythingElse() {
    sched_param none{};
    none.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
    // On Linux the niceness is each thread's own.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), NICENESS);
}

}  // namespace

WorkerPool::WorkerPool(unsigned threads, std::function<void(const std::string&)> failed, Priority priority)
    : priority_(priority), failed_(std::move(failed)) {
    for (unsigned i = 0; i < (threads ? threads : 1); ++i) threads_.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    stop();
}

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::stop() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        jobs_.clear();
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& thread : threads)
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();  // a job that stops its own pool
        else
            thread.join();
}

void WorkerPool::run() {
    // Slow work yields the processor to the threads that answer requests: under load the calls
    // stay quick and only the slow work waits.
    if (priority_ == Priority::SLOW_WORK) yieldToEverythingElse();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
            if (stopped_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            if (failed_) failed_(e.what());
        } catch (...) {
            if (failed_) failed_("unknown failure");
        }
    }
}

}  // namespace server
