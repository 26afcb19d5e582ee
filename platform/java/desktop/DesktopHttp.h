#pragma once

#include <atomic>
#include <string>

namespace java {

// One blocking HTTP exchange of the desktop's services (push poll, sandbox social network), run on
// their own threads. HTTPS peers are verified; only http and https are spoken.
struct DesktopHttpResult {
    long status = -1;  // -1: no answer
    std::string body;
};

struct DesktopHttpRequest {
    std::string url;
    // Sent as the JSON body of a POST when set; otherwise the request is a GET.
    const std::string* jsonBody = nullptr;
    long connectTimeoutSeconds = 10;
    long timeoutSeconds = 30;
    // The exchange ends early once this turns true.
    const std::atomic<bool>* cancel = nullptr;
    // The longest answer taken; a longer one fails.
    size_t maxBodyBytes = 1 << 20;
};

DesktopHttpResult desktopHttp(const DesktopHttpRequest& request);
// A query-string value, percent-encoded.
std::string desktopEscape(const std::string& text);

}  // namespace java
