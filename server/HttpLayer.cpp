#include "server/HttpLayer.h"

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

namespace server {

namespace {

constexpr size_t MAX_BODY_BYTES = 1 << 20;

// A held answer whose request thread waits for it.
class WaitedAnswer : public HeldAnswer {
public:
    void send(Response response, std::function<void(bool)> sent) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (response_ || gone_) {
                if (sent && gone_ && !response_) sent(false);
                return;
            }
            response_ = std::move(response);
            sent_ = std::move(sent);
        }
        changed_.notify_all();
    }
    void onGone(std::function<void()> gone) override {
        bool now = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (gone_) now = true;
            else goneHandlers_.push_back(std::move(gone));
        }
        if (now) gone();
    }
    // Until send() or goAway(); the answer, or nothing when it went away.
    std::optional<Response> wait(std::function<void(bool)>& sent) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return response_ || gone_; });
        sent = std::move(sent_);
        return response_;
    }
    void goAway() {
        std::vector<std::function<void()>> handlers;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (response_ || gone_) return;
            gone_ = true;
            handlers.swap(goneHandlers_);
        }
        changed_.notify_all();
        for (auto& handler : handlers) handler();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Response> response_;
    std::function<void(bool)> sent_;
    bool gone_ = false;
    std::vector<std::function<void()>> goneHandlers_;
};

}  // namespace

struct HttpLayer::Impl {
    HttpHooks hooks;
    httplib::Server http;
    // The HTTP layer ignores a stop that comes before its loop runs; these close that gap.
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> listenEntered{false};
    std::atomic<bool> listenDone{false};
    std::mutex heldMutex;
    std::list<std::shared_ptr<WaitedAnswer>> held;

    void serve(const httplib::Request& req, httplib::Response& res) {
        Request request;
        request.method = req.method;
        request.path = req.path;
        for (const auto& [name, value] : req.params) request.query.emplace(name, value);
        for (const auto& [name, value] : req.headers) request.headers.emplace(name, value);
        request.body = req.body;

        auto answer = std::make_shared<WaitedAnswer>();
        std::list<std::shared_ptr<WaitedAnswer>>::iterator entry;
        {
            std::lock_guard<std::mutex> lock(heldMutex);
            entry = held.insert(held.end(), answer);
        }
        if (stopRequested) answer->goAway();
        hooks.dispatch(std::move(request), answer);
        std::function<void(bool)> sent;
        std::optional<Response> response = answer->wait(sent);
        {
            std::lock_guard<std::mutex> lock(heldMutex);
            held.erase(entry);
        }
        if (!response) response = hooks.refusal(503);
        res.status = response->status;
        for (const auto& [name, value] : response->headers) res.set_header(name, value);
        res.set_content(response->body, response->contentType);
        if (sent) sent(true);
    }
};

HttpLayer::HttpLayer(HttpHooks hooks) : impl_(std::make_unique<Impl>()) {
    Impl* impl = impl_.get();
    impl->hooks = std::move(hooks);
    impl->http.set_payload_max_length(MAX_BODY_BYTES);
    auto serve = [impl](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res); };
    impl->http.Get(".*", serve);
    impl->http.Post(".*", serve);
    impl->http.Put(".*", serve);
    impl->http.Delete(".*", serve);
    impl->http.Patch(".*", serve);
    impl->http.Options(".*", serve);
    // Called for every answer of 400 and above; it fills in only requests the HTTP layer refused.
    impl->http.set_error_handler(
        httplib::Server::HandlerWithResponse([impl](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            Response refusal = impl->hooks.refusal(res.status);
            res.set_content(refusal.body, refusal.contentType);
            return httplib::Server::HandlerResponse::Handled;
        }));
    impl->http.set_logger([impl](const httplib::Request& req, const httplib::Response& res) {
        impl->hooks.answered(req.method, req.path, res.status);
    });
}

HttpLayer::~HttpLayer() {
    stop();
}

int HttpLayer::bind(const std::string& host, int port) {
    if (port == 0) return impl_->http.bind_to_any_port(host);
    return impl_->http.bind_to_port(host, port) ? port : -1;
}

bool HttpLayer::listen() {
    impl_->listenEntered = true;
    bool served = false;
    if (!impl_->stopRequested) served = impl_->http.listen_after_bind();
    impl_->listenDone = true;
    return served;
}

void HttpLayer::stop() {
    impl_->stopRequested = true;
    {
        std::list<std::shared_ptr<WaitedAnswer>> held;
        {
            std::lock_guard<std::mutex> lock(impl_->heldMutex);
            held = impl_->held;
        }
        for (auto& answer : held) answer->goAway();
    }
    if (!impl_->listenEntered) return;  // listen() will see the request and not serve
    // listen() has begun: wait until its loop runs (or it gave up), because the HTTP layer
    // only stops a running loop.
    while (!impl_->http.is_running() && !impl_->listenDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->http.stop();
}

}  // namespace server
