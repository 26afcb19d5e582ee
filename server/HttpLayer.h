#pragma once

#include <functional>
#include <memory>
#include <string>

#include "server/Router.h"

namespace server {

// What the HTTP layer asks of the server: it turns each request into a Request and hands it on
// with the answer to send, builds the answer to a request it refused itself, and reports each
// answer for the log.
struct HttpHooks {
    std::function<void(Request request, std::shared_ptr<HeldAnswer> answer)> dispatch;
    std::function<Response(int status)> refusal;
    std::function<void(const std::string& method, const std::string& path, int status)> answered;
    // A line for the server's log (the layer's own troubles); may be empty.
    std::function<void(const std::string& line)> log;
    // Open connections at most; 0: a little below the process's open-file limit.
    unsigned maxConnections = 0;
};

// The server's HTTP transport on 127.0.0.1. Owned by the server; bind() and listen() on the
// serving thread, stop() from any thread.
class HttpLayer {
public:
    explicit HttpLayer(HttpHooks hooks);
    ~HttpLayer();
    HttpLayer(const HttpLayer&) = delete;
    HttpLayer& operator=(const HttpLayer&) = delete;

    // The bound port (0: any free one), or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when it could not serve at all.
    bool listen();
    // Ends listen() and every held answer; a stop before listen() makes listen() return at once.
    void stop();

    struct Impl;  // opaque; public only for the connections that live inside it

private:
    // Shared with the answers a route still holds, which may outlive the layer.
    std::shared_ptr<Impl> impl_;
};

}  // namespace server
