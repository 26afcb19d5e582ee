#pragma once

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpRequest;

// The answer to one HttpRequest, created by the HTTP client on the GUI thread just before the
// request's callback runs and released at the end of that frame; a receiver that keeps it longer
// retains it. It keeps its request alive.
class HttpResponse : public Ref {
public:
    // The status when no connection could be made (or the transfer broke off).
    static constexpr long STATUS_NO_CONNECTION = -1;

    // Autoreleased. The HTTP client fills in the outcome.
    static HttpResponse* create(HttpRequest* request);
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return request_; }

    // The HTTP status, or STATUS_NO_CONNECTION.
    long getResponseCode() const { return responseCode_; }
    // True only for a completed transfer with a status from 200 to 299.
    bool isSucceed() const { return succeed_; }
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }
    // The raw header lines of the answer, status line included.
    const std::vector<char>& getResponseHeader() const { return header_; }
    // The transport's own description of a failure; empty when the transfer itself went through
    // (an HTTP failure status alone leaves it empty).
    const std::string& getErrorBuffer() const { return errorBuffer_; }

    void setResponseCode(long code) { responseCode_ = code; }
    void setSucceed(bool succeed) { succeed_ = succeed; }
    void setResponseData(std::vector<char> data) { data_ = std::move(data); }
    void setResponseHeader(std::vector<char> header) { header_ = std::move(header); }
    void setErrorBuffer(std::string error) { errorBuffer_ = std::move(error); }

protected:
    explicit HttpResponse(HttpRequest* request);

private:
    HttpRequest* request_;
    long responseCode_ = 0;
    bool succeed_ = false;
    std::vector<char> data_;
    std::vector<char> header_;
    std::string errorBuffer_;
};

}  // namespace engine
