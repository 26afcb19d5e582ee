#pragma once

#include "support/HttpLib.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Director.h"
#include "engine/net/HttpClient.h"
#include "support/PeerThread.h"

namespace pool::testing {

// A small HTTP peer on 127.0.0.1 for the exchange's tests. It records every request and answers
// each (method, path) from a script: replies are taken in order and the last one repeats. A reply
// can be held until the test lets it go (to arrive after a time-out), or can break the connection
// off (the client then sees no answer, status -1). Unscripted paths answer 404 {}.
class TestPeer {
  public:
    struct Reply {
        int status = 200;
        std::string body = "{}";
        std::string contentType = "application/json";
        bool held = false;    // waits for releaseHeld()
        bool broken = false;  // the connection breaks off before a body is sent
    };

    struct Received {
        std::string method, path, query, body;
        std::multimap<std::string, std::string> params;  // the decoded query parameters
        std::vector<std::string> headers;                // "Name: value"
    };

    TestPeer() {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            answer(request, response);
        };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        server_.Put(".*", handler);
        server_.Delete(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("the test peer cannot listen");
        thread_.start(server_);
    }

    ~TestPeer() {
        releaseHeld();
        thread_.stop();
    }

    // "http://127.0.0.1:<port>/"
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }

    void script(const std::string& method, const std::string& path, std::vector<Reply> replies) {
        std::lock_guard<std::mutex> lock(mutex_);
        scripts_[method + " " + path] = std::deque<Reply>(replies.begin(), replies.end());
    }
    void script(const std::string& method, const std::string& path, Reply reply) {
        script(method, path, std::vector<Reply>{std::move(reply)});
    }

    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }
    std::vector<Received> received(const std::string& path) const {
        std::vector<Received> matching;
        for (const Received& r : received())
            if (r.path == path)
                matching.push_back(r);
        return matching;
    }
    size_t count(const std::string& path) const { return received(path).size(); }

    void releaseHeld() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            heldReleased_ = true;
        }
        released_.notify_all();
    }
    // Held replies scripted from now on wait again (after a release let every one through).
    void holdAgain() {
        std::lock_guard<std::mutex> lock(mutex_);
        heldReleased_ = false;
    }

    // Steps the engine's frames (each of dt) until the condition holds: the peer answers on its
    // own threads and the HTTP client on its workers, so real time passes while the engine's
    // time advances only by the frames stepped. While an answer no peer holds is on its way, the
    // frames keep to real time: a request's time-out counts the engine's time, and frames
    // stepped faster than real time would reach it before a slow machine has answered. False
    // after the deadline (real time, reached only by a test that hangs).
    static bool stepUntil(const std::function<bool()>& condition, float dt = 0.0f,
                          std::chrono::milliseconds deadline = std::chrono::seconds(60)) {
        auto end = std::chrono::steady_clock::now() + deadline;
        const auto frame = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<float>(dt));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            engine::Director::getInstance()->stepFrame(dt);
            std::this_thread::sleep_for(answerOnItsWay() ? std::max<std::chrono::microseconds>(frame, std::chrono::milliseconds(1))
                                                         : std::chrono::milliseconds(1));
        }
        return true;
    }

    // Steps frames of dt for a while of real time, and on until every answer in flight that no
    // peer holds has reached its callback (a busy machine may need longer than the while), then
    // one frame more for what the callbacks queued.
    static void stepFor(std::chrono::milliseconds duration, float dt = 0.0f) {
        stepUntil([] { return false; }, dt, duration);
        if (stepUntil([] { return !answerOnItsWay(); }, dt, std::chrono::seconds(10)))
            engine::Director::getInstance()->stepFrame(dt);
    }

    // An answer in flight that no peer of this process holds.
    static bool answerOnItsWay() {
        return engine::HttpClient::getInstance()->getUnansweredCount() > heldNow().load();
    }

  private:
    // Requests that peers of this process hold now.
    static std::atomic<int>& heldNow() {
        static std::atomic<int> count{0};
        return count;
    }

    void answer(const httplib::Request& request, httplib::Response& response) {
        Reply reply;
        reply.status = 404;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Received r;
            r.method = request.method;
            r.path = request.path;
            size_t mark = request.target.find('?');
            r.query = mark == std::string::npos ? "" : request.target.substr(mark);
            r.body = request.body;
            for (const auto& [name, value] : request.params) r.params.emplace(name, value);
            for (const auto& [name, value] : request.headers) r.headers.push_back(name + ": " + value);
            received_.push_back(r);
            auto it = scripts_.find(request.method + " " + request.path);
            if (it != scripts_.end() && !it->second.empty()) {
                reply = it->second.front();
                if (it->second.size() > 1)
                    it->second.pop_front();
            }
        }
        if (reply.held) {
            ++heldNow();
            std::unique_lock<std::mutex> lock(mutex_);
            released_.wait_for(lock, std::chrono::seconds(120), [this] { return heldReleased_; });
            --heldNow();
        }
        response.status = reply.status;
        if (reply.broken) {
            // Promises a body and sends none: the transfer fails on the client's side.
            response.set_content_provider(16, "text/plain",
                                          [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.set_content(reply.body, reply.contentType.c_str());
    }

    httplib::Server server_;
    pool::testing::PeerThread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool heldReleased_ = false;
    std::map<std::string, std::deque<Reply>> scripts_;
    std::vector<Received> received_;
};

}  // namespace pool::testing
