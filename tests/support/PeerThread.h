#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace pool::testing {

// Runs a bound test peer's loop on its own thread. start() returns only once the loop runs (or
// gave up), because the HTTP library ignores a stop() that comes before its loop: on a busy
// machine a short test would otherwise leave its peer listening and hang in the join.
class PeerThread {
public:
    PeerThread() = default;
    PeerThread(const PeerThread&) = delete;
    PeerThread& operator=(const PeerThread&) = delete;
    ~PeerThread() { stop(); }

    void start(httplib::Server& server) {
        server_ = &server;
        done_ = std::make_shared<std::atomic<bool>>(false);
        thread_ = std::thread([&server, done = done_] {
            server.listen_after_bind();
            *done = true;
        });
        while (!server.is_running() && !*done_) std::this_thread::yield();
    }

    void stop() {
        if (!thread_.joinable()) return;
        server_->stop();
        thread_.join();
    }

private:
    httplib::Server* server_ = nullptr;
    std::shared_ptr<std::atomic<bool>> done_;
    std::thread thread_;
};

}  // namespace pool::testing
