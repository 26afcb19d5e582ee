/*
 * Runs queued jobs one at a time on a thread that the first post starts. The lock is released
 * while a job runs, so a job may itself post another.
 */
#include "java/desktop/DesktopReporter.h"

#include <atomic>
#include <utility>

namespace java {

namespace {
// Counts across all reporters, from post until the job has returned, so a running job is still in
// flight.
std::atomic<unsigned> reportsInFlight{0};
}

unsigned DesktopReporter::inFlight() { return reportsInFlight.load(); }

void DesktopReporter::post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_)
        return;
    jobs_.push_back(std::move(job));
    ++reportsInFlight;
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void DesktopReporter::stop() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        thread.swap(thread_);
    }
    wake_.notify_all();
    if (thread.joinable())
        thread.join();
}

void DesktopReporter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // The wait also ends on a stop, but only an empty queue ends the loop, which is how queued
        // jobs still run.
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        --reportsInFlight;
        lock.lock();
    }
}

}  // namespace java
