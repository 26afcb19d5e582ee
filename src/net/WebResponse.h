#pragma once

#include <json/value.h>

#include <string>

#include "engine/base/Ref.h"

namespace pool {

// What a response carries in its data pointer.
enum class WebResponseType : int {
    RAW = 0,     // the HTTP client's response object (a reference-counted engine object)
    STRING = 1,  // the body as text, owned by the response
    JSON = 2,    // the parsed body (a Json::Value), owned by the response
    ERROR = 3,   // nothing
};

// The result of one HTTP exchange, handed to the caller's callback on the GUI thread. It owns its
// data and frees it by type. The exchange releases it at the end of the frame in which it was
// delivered; a receiver that keeps it longer retains it.
class WebResponse : public engine::Ref {
  public:
    static constexpr long STATUS_NO_CONNECTION = -1;
    static constexpr long STATUS_JSON_PARSE_FAILED = -254;
    static constexpr long STATUS_TIMED_OUT = -255;

    // Takes ownership of data, which must match type (a retained engine object for RAW, a
    // std::string for STRING, a Json::Value for JSON, null for ERROR). Starts with one reference.
    WebResponse(std::string url, std::string error, void* data, WebResponseType type, long statusCode);
    ~WebResponse() override;

    // The address as the caller gave it, without the query string.
    const std::string& getUrl() const { return url_; }
    // Empty exactly when the exchange succeeded.
    std::string getError() const { return error_; }
    void setError(const std::string& error) { error_ = error; }
    WebResponseType getType() const { return type_; }
    void* getData() const { return data_; }
    long getStatusCode() const { return statusCode_; }
    // The parsed body of a JSON answer; a null value for any other answer.
    const Json::Value& getJson() const;

    // The text to show a player: the fixed localised texts of time-outs, unreachable servers and
    // lost sessions, otherwise the error text.
    std::string getErrorMessage() const;

  private:
    std::string url_;
    std::string error_;
    WebResponseType type_;
    void* data_;
    long statusCode_;
};

}  // namespace pool
