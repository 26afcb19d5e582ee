#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "support/PeerThread.h"

namespace pool::testing {

// A loopback proxy in front of the local game server, for the flows against a slow or failing
// server: each call is passed on as it came, after what the test's rule says for it (a delay, or
// an error status answered in place of the server). It counts, per path, the calls in flight and
// the most that were in flight at once. Serves on its own threads.
class ServerProxy {
  public:
    struct Verdict {
        std::chrono::milliseconds delay{0};
        int failWith = 0;  // a status answered instead of passing the call on; 0 passes it on
        // Held until this holds (asked every few milliseconds, for a minute at most), after the
        // delay: for a call that must wait for another's answer however slow the machine.
        std::function<bool()> holdUntil;
    };
    // Called on the proxy's threads, for every call, with its method and path.
    using Rule = std::function<Verdict(const std::string& method, const std::string& path)>;

    explicit ServerProxy(int serverPort) : serverPort_(serverPort) {
        auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            pass(request, response);
        };
        server_.Get(".*", handler);
        server_.Put(".*", handler);
        server_.Post(".*", handler);
        server_.Delete(".*", handler);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_.start(server_);
    }
    ~ServerProxy() { thread_.stop(); }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    void setRule(Rule rule) {
        std::lock_guard<std::mutex> lock(mutex_);
        rule_ = std::move(rule);
    }
    int inFlight(const std::string& path) const { return read(inFlight_, path); }
    int mostInFlight(const std::string& path) const { return read(mostInFlight_, path); }
    int count(const std::string& path) const { return read(count_, path); }

  private:
    int read(const std::map<std::string, int>& counts, const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = counts.find(path);
        return it == counts.end() ? 0 : it->second;
    }

    void pass(const httplib::Request& request, httplib::Response& response) {
        Verdict verdict;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (rule_)
                verdict = rule_(request.method, request.path);
            ++count_[request.path];
            const int now = ++inFlight_[request.path];
            if (now > mostInFlight_[request.path])
                mostInFlight_[request.path] = now;
        }
        if (verdict.delay.count() > 0)
            std::this_thread::sleep_for(verdict.delay);
        for (int i = 0; verdict.holdUntil && i < 6000 && !verdict.holdUntil(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (verdict.failWith != 0) {
            response.status = verdict.failWith;
            response.set_content("{}", "application/json");
        } else {
            httplib::Client client("127.0.0.1", serverPort_);
            client.set_read_timeout(60, 0);
            httplib::Headers headers;
            for (const auto& [name, value] : request.headers)
                if (name != "Host" && name != "Content-Length" && name != "REMOTE_ADDR" && name != "REMOTE_PORT" &&
                    name != "LOCAL_ADDR" && name != "LOCAL_PORT")
                    headers.emplace(name, value);
            const std::string type = request.get_header_value("Content-Type");
            httplib::Result answer = request.method == "GET"      ? client.Get(request.target.c_str(), headers)
                                     : request.method == "DELETE" ? client.Delete(request.target.c_str(), headers)
                                     : request.method == "PUT"
                                         ? client.Put(request.target.c_str(), headers, request.body, type.c_str())
                                         : client.Post(request.target.c_str(), headers, request.body, type.c_str());
            if (answer) {
                response.status = answer->status;
                response.set_content(answer->body, answer->get_header_value("Content-Type").c_str());
            } else {
                response.status = 502;
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        --inFlight_[request.path];
    }

    int serverPort_;
    int port_ = 0;
    httplib::Server server_;
    PeerThread thread_;
    mutable std::mutex mutex_;
    Rule rule_;
    std::map<std::string, int> inFlight_, mostInFlight_, count_;
};

}  // namespace pool::testing
