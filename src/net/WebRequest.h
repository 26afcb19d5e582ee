#pragma once

#include <json/value.h>

#include <sys/time.h>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/net/HttpRequest.h"
#include "net/WebResponse.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

namespace pool {

// One asynchronous HTTP exchange over the engine's HTTP client: frames the parameters as a query
// string (GET, DELETE) or a JSON body (POST, PUT), optionally arms a time-out, and hands the
// decoded reply to its callback as a WebResponse. It owns itself from the send until its reply or
// its time-out has been delivered, whichever comes first. GUI thread only.
class WebRequest : public engine::Ref {
  public:
    // Raised by the server client (and the social-network client) when a session is rejected.
    static constexpr const char* AUTHENTICATION_FAILED = "authorisation_failed";
    // The text of a response whose time-out fired first.
    static constexpr const char* TIMED_OUT_TEXT = "timed out";
    static constexpr const char* JSON_PARSE_FAILED_TEXT = "JSON parsing failed: ";
    static constexpr const char* NO_RESPONSE_TEXT = "No response";
    static constexpr int NO_TIMEOUT = -1;

    using Method = engine::HttpRequest::Type;
    using Callback = std::function<void(WebResponse* response)>;
    using Handler = std::function<void(engine::HttpClient* client, engine::HttpResponse* response)>;

    // Sends one exchange; the result arrives only through the callback (may be empty), exactly
    // once and always later, on the GUI thread. params is an object or null; timeoutSeconds is
    // whole seconds or NO_TIMEOUT; useSsl names the game server's CA file for the peer check;
    // maxResponseBytes above 0 fails a longer answer as a broken transfer.
    static void request(const std::string& url, const std::vector<std::string>& headers,
                        const Json::Value& params, Method method, const Callback& callback,
                        WebResponseType type, int timeoutSeconds, bool useSsl, size_t maxResponseBytes = 0);
    // Builds and sends the HTTP request of the exchange with the given reply handler.
    static void requestWithHandler(const std::string& url, const std::vector<std::string>& headers,
                                   const Json::Value& params, Method method, WebRequest* exchange,
                                   const Handler& handler, int timeoutSeconds, bool useSsl,
                                   size_t maxResponseBytes = 0);

    void handleResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void timeout(float dt);
    // Seconds since the request was handed to the HTTP client.
    float getElapsed() const;

    // Empty for a successful reply; otherwise "code: <status>\nerror: <the client's text>".
    static std::string getErrorMsg(engine::HttpResponse* response);

    // The query string of GET and DELETE parameters ("" for none), and the body of POST and PUT.
    static std::string encodeQuery(const Json::Value& params);
    static std::string encodeBody(const Json::Value& params);
    // Decodes a reply into the wanted form. The raw response is retained by a RAW result. The
    // result starts with one reference, which the caller owns.
    static WebResponse* decodeResponse(const std::string& url, const std::string& error, long status,
                                       const std::string& body, WebResponseType type,
                                       engine::HttpResponse* raw = nullptr);

    // The CA file of the game server, a package path resolved by the engine's file utilities.
    static void setCaFile(const std::string& fileName);
    static const std::string& getCaFile();
    // Ends every exchange still waiting (no callback runs) and restores the CA file setting.
    static void resetForTests();

  private:
    WebRequest(WebResponseType type, Callback callback);
    ~WebRequest() override;

    void deliver(WebResponse* response);

    engine::HttpRequest* httpRequest_ = nullptr;
    timeval startTime_{};
    WebResponseType type_;
    Callback callback_;
};

}  // namespace pool
