/*
 * Runs one HTTP exchange on a curl handle of its own, gathering the answer through a size-checked
 * callback and polling the caller's cancel flag, and offers percent-encoding for query values.
 */
#include "java/desktop/DesktopHttp.h"

#include <curl/curl.h>

namespace java {

namespace {

struct Sink {
    std::string* body;
    size_t limit;
};

size_t appendBytes(char* data, size_t size, size_t count, void* out) {
    auto* sink = static_cast<Sink*>(out);
    // Checked before appending, so the body stays within the limit: with 1000 allowed and 900
    // held, 100 more bytes fit and 101 end the transfer.
    if (sink->body->size() + size * count > sink->limit)
        return 0;  // fails the transfer
    sink->body->append(data, size * count);
    return size * count;
}

int abortWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return cancel && static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

}  // namespace

DesktopHttpResult desktopHttp(const DesktopHttpRequest& request) {
    DesktopHttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl)
        return result;
    Sink sink{&result.body, request.maxBodyBytes};
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for timeouts, which is unsuitable with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Curl calls the progress function, and so sees a cancel, only with this switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.cancel));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (request.jsonBody) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.jsonBody->size()));
        // Curl does not copy the body, so the caller's string must live until the exchange ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.jsonBody->c_str());
    }
    // An HTTP error such as 404 still counts as a completed transfer and keeps its body; a failed
    // one leaves status -1 and drops partial data.
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    else
        result.body.clear();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

std::string desktopEscape(const std::string& text) {
    // For example, "a b&c" becomes "a%20b%26c".
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    std::string result = escaped ? escaped : "";
    curl_free(escaped);
    return result;
}

}  // namespace java
