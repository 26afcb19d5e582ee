/*
 * Sends a GET that asks WebRequest for the raw reply, and copies the bytes out of the answer that
 * comes back.
 */
#include "net/RawDownload.h"

#include <strings.h>

#include "engine/net/HttpResponse.h"

namespace pool {

void RawDownload::get(const std::string& url, const Json::Value& params, size_t maxBytes,
                      const WebRequest::Callback& callback) {
    WebRequest::request(url, {}, params, WebRequest::Method::GET, callback, WebResponseType::RAW,
                        TIMEOUT_SECONDS, isHttps(url), maxBytes);
}

std::vector<unsigned char> RawDownload::body(WebResponse* response) {
    // The RAW check must precede the cast below, which takes the data to be an HttpResponse.
    if (!response || !response->getError().empty() || response->getType() != WebResponseType::RAW ||
        !response->getData())
        return {};
    const std::vector<char>& data = static_cast<engine::HttpResponse*>(response->getData())->getResponseData();
    return std::vector<unsigned char>(data.begin(), data.end());
}

bool RawDownload::isHttps(const std::string& url) {
    return strncasecmp(url.c_str(), "https://", 8) == 0;
}

}  // namespace pool
