#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

// One HTTP exchange as the caller describes it: method, address, header lines, body, tag and the
// function that receives the answer. Built and handed to HttpClient::send on the GUI thread; the
// client copies what it sends, so later changes affect only the delivery (a cleared callback drops
// the answer).
class HttpRequest : public Ref {
public:
    enum class Type { GET = 0, POST = 1, PUT = 2, DELETE = 3 };

    static HttpRequest* create();

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    // Complete header lines, such as "Accept: application/json".
    void setHeaders(std::vector<std::string> headers) { headers_ = std::move(headers); }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // The body (copied). Sent with POST and PUT, and with DELETE when not empty; GET sends none.
    void setRequestData(const char* data, size_t length);
    const std::vector<char>& getRequestData() const { return data_; }

    // Travels to the response unchanged; callers keep the address as they gave it here.
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // The most body bytes the answer may carry; a longer one breaks off as a failed transfer.
    // 0: no limit.
    void setMaxResponseSize(size_t bytes) { maxResponseSize_ = bytes; }
    size_t getMaxResponseSize() const { return maxResponseSize_; }

    void setResponseCallback(HttpResponseCallback callback) { callback_ = std::move(callback); }
    const HttpResponseCallback& getResponseCallback() const { return callback_; }

protected:
    HttpRequest() = default;

private:
    Type type_ = Type::GET;
    std::string url_;
    std::vector<std::string> headers_;
    std::vector<char> data_;
    std::string tag_;
    size_t maxResponseSize_ = 0;
    HttpResponseCallback callback_;
};

}  // namespace engine
