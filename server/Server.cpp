#include "server/Server.h"

#include <cstdio>
#include <exception>
#include <thread>

#include "server/AccountRoutes.h"
#include "server/Framing.h"
#include "server/PushRoutes.h"

namespace server {

namespace {

constexpr const char* LOOPBACK = "127.0.0.1";
constexpr const char* STATUS_PATH = "/status";
constexpr size_t MAX_BODY_BYTES = 1 << 20;

}  // namespace

void ServerContext::log(const std::string& line) const {
    if (settings.log)
        settings.log(line);
    else
        std::fprintf(stderr, "pool-server: %s\n", line.c_str());
}

Server::Server(Settings settings) : settings_(std::move(settings)) {
    store_ = std::make_unique<Store>(settings_.databasePath);
    push_ = std::make_unique<PushQueue>(*store_);
    context_ = std::make_unique<ServerContext>(ServerContext{settings_, *store_, *push_});

    http_.set_payload_max_length(MAX_BODY_BYTES);

    // The status document has no framing: the client fetches it without "api" or a token.
    http_.Get(STATUS_PATH, [](const httplib::Request&, httplib::Response& res) {
        Json::Value status(Json::objectValue);
        status["status"] = "up";
        Framing::answer(res, status);
    });
    addAccountRoutes(http_, *context_);
    addPushRoutes(http_, *context_);

    // Called for every answer of 400 and above; it fills in only those no route has written:
    // unknown paths and requests the HTTP layer refused.
    http_.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            Framing::answerError(res, res.status, res.status == 404 ? UNKNOWN_PATH : BAD_REQUEST);
            return httplib::Server::HandlerResponse::Handled;
        }));
    ServerContext* context = context_.get();
    http_.set_exception_handler([context](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown failure";
        try {
            if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        context->log("internal error on " + req.method + " " + req.path + ": " + what);
        Framing::answerError(res, 500, INTERNAL_ERROR);
    });
    // The path only: query strings can carry the session token.
    http_.set_logger([context](const httplib::Request& req, const httplib::Response& res) {
        context->log(req.method + " " + req.path + " " + std::to_string(res.status));
    });
}

Server::~Server() {
    stop();
}

int Server::bind() {
    if (settings_.port == 0)
        port_ = http_.bind_to_any_port(LOOPBACK);
    else
        port_ = http_.bind_to_port(LOOPBACK, settings_.port) ? settings_.port : -1;
    return port_;
}

bool Server::listen() {
    listenEntered_ = true;
    bool served = false;
    if (port_ >= 0 && !stopRequested_) {
        context_->log("serving on http://" + std::string(LOOPBACK) + ":" + std::to_string(port_) + "/");
        served = http_.listen_after_bind();
    }
    listenDone_ = true;
    return served;
}

void Server::stop() {
    stopRequested_ = true;
    // Polls first: the HTTP layer waits for its request threads to finish.
    push_->stop();
    if (!listenEntered_) return;  // listen() will see the request and not serve
    // listen() has begun: wait until its loop runs (or it gave up), because the HTTP layer
    // only stops a running loop.
    while (!http_.is_running() && !listenDone_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http_.stop();
}

}  // namespace server
