#pragma once

#include <json/value.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {

// Header names compare without regard to case, as HTTP has them.
struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One HTTP request as the routes see it, whatever carries it. Filled in by the server's HTTP layer
// before a route runs; read-only for the route.
struct Request {
    std::string method;  // "GET", "POST", "PUT", "DELETE", ...
    std::string path;    // decoded, without the query string: "/users/link_device/12"
    // The trailing segment of a route registered with an id ("12" above); empty otherwise.
    std::string pathId;
    // The decoded query parameters; a repeated name keeps its first value.
    std::map<std::string, std::string> query;
    std::map<std::string, std::string, CaselessLess> headers;
    std::string body;
    // The caller's address ("127.0.0.1"); empty when not known.
    std::string remoteAddress;
    // The caller's port: with the address, one connection (a device keeps its connection alive
    // for its calls); 0 when not known.
    int remotePort = 0;

    // The header's value, or empty.
    std::string header(const std::string& name) const;
    // pathId as a decimal integer; nothing when it is not one.
    std::optional<long long> id() const;
    // The body as a JSON object; nothing when it is empty, malformed, too deeply nested or not an
    // object.
    std::optional<Json::Value> jsonBody() const;
};

// The answer to one request. Routes fill it in; a JSON answer is the usual one.
struct Response {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;

    void json(const Json::Value& value, int status = 200);
};

// The answer of a held call (a long poll, or a call whose work runs on another thread): the route
// keeps it and answers later. Every member is safe from any thread.
class HeldAnswer {
public:
    virtual ~HeldAnswer() = default;
    // Sends the answer; only the first call counts. `sent`, when given, runs once afterwards with
    // true when the answer was written to the client's connection, false when the client had gone.
    virtual void send(Response response, std::function<void(bool sent)> sent = {}) = 0;
    // Runs `gone` once when the client closes its connection (or the server stops) before the
    // answer was sent; at once when that has already happened. It runs on one of the server's
    // threads and must not block.
    virtual void onGone(std::function<void()> gone) = 0;
};

using Handler = std::function<void(const Request& request, Response& response)>;
using HeldHandler = std::function<void(const Request& request, std::shared_ptr<HeldAnswer> answer)>;

// Which routes serve a request: keyed by method and path, optionally with one trailing "/<id>"
// segment. Filled in once before serving, read by every request thread after.
class Router {
public:
    enum class PathId {
        NONE,    // the path exactly ("/status"); a trailing "/" is allowed
        NUMBER,  // the path and "/<decimal digits>" ("/check_session/12")
        TEXT,    // the path and one non-empty segment ("/bundles/tables.zip")
    };
    // A path may also hold one "*" segment inside it ("/graph/*/picture"): it matches any one
    // non-empty segment there, which the request gets as its pathId. Paths without one win.

    // A route answers at once: the handler fills in the response before it returns. It runs on a
    // request thread, so it must not wait long (a held route or ServerContext::offload does that).
    void add(const std::string& method, const std::string& path, Handler handler, PathId id = PathId::NONE);
    // A held route: the handler keeps the answer and sends it when it is ready.
    void addHeld(const std::string& method, const std::string& path, HeldHandler handler,
                 PathId id = PathId::NONE);

    struct Match {
        const Handler* handler = nullptr;
        const HeldHandler* held = nullptr;
        std::string pathId;
    };
    // The route for the method and path, or nothing (the server answers 404).
    std::optional<Match> find(const std::string& method, const std::string& path) const;

private:
    struct Route {
        Handler handler;
        HeldHandler held;
    };
    void insert(const std::string& method, const std::string& path, PathId id, Route route);
    std::optional<Match> findExact(const std::string& method, const std::string& path) const;

    struct Pattern {
        std::string method, prefix, suffix;  // "/graph/" and "/picture" around the "*"
        Route route;
    };

    // (method, path, kind of id) -> route
    std::map<std::string, std::map<std::string, std::map<PathId, Route>>> routes_;
    std::vector<Pattern> patterns_;
};

}  // namespace server
