#pragma once

#include <json/value.h>

#include <cstddef>
#include <string>
#include <vector>

#include "net/WebRequest.h"

namespace pool {

// Whole-file downloads from the game server (asset bundles, house-ad pictures): a GET asking for
// the raw reply, with the peer's certificate checked against the game server's CA file whenever
// the address is HTTPS, a time-out and a limit on the size of the answer, so that a stalled or
// endless peer cannot hold the download or fill the memory. GUI thread.
class RawDownload {
  public:
    static constexpr int TIMEOUT_SECONDS = 60;

    // params (an object or null) travel percent-encoded in the query string.
    static void get(const std::string& url, const Json::Value& params, size_t maxBytes,
                    const WebRequest::Callback& callback);
    // The body of a successful raw reply; empty for any other reply.
    static std::vector<unsigned char> body(WebResponse* response);
    static bool isHttps(const std::string& url);
};

}  // namespace pool
