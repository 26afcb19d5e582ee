/*
 * Frees an exchange's untyped payload according to its type tag and turns the status code into the
 * text a player sees. The tag decides every cast of the pointer, so tag and payload have to agree
 * from construction on.
 */
#include "net/WebResponse.h"

#include <json/value.h>

#include <utility>

#include "core/Localiser.h"

namespace pool {

namespace {
const char* const NO_TIMELY_RESPONSE_TEXT = "error_00001";
const char* const SERVER_UNAVAILABLE_TEXT = "error_00002";
const char* const AUTHENTICATION_ERROR_TEXT = "error_00003";
}  // namespace

WebResponse::WebResponse(std::string url, std::string error, void* data, WebResponseType type,
                         long statusCode)
    : url_(std::move(url)), error_(std::move(error)), type_(type), data_(data), statusCode_(statusCode) {}

WebResponse::~WebResponse() {
    switch (type_) {
        case WebResponseType::RAW:
            // The response object may have other holders, so one reference is dropped instead of
            // deleting it.
            if (data_)
                static_cast<engine::Ref*>(data_)->release();
            break;
        case WebResponseType::STRING:
            delete static_cast<std::string*>(data_);
            break;
        case WebResponseType::JSON:
            delete static_cast<Json::Value*>(data_);
            break;
        case WebResponseType::ERROR:
            break;
    }
}

const Json::Value& WebResponse::getJson() const {
    // Static lifetime keeps the returned reference valid for answers without a parsed body.
    static const Json::Value NONE;
    return type_ == WebResponseType::JSON && data_ ? *static_cast<const Json::Value*>(data_) : NONE;
}

std::string WebResponse::getErrorMessage() const {
    switch (statusCode_) {
        case STATUS_TIMED_OUT:
            return Localiser::getText(NO_TIMELY_RESPONSE_TEXT);
        case STATUS_NO_CONNECTION:
        case 500:
        case 502:
        case 503:
        case 504:
            return Localiser::getText(SERVER_UNAVAILABLE_TEXT);
        case 401:
            return Localiser::getText(AUTHENTICATION_ERROR_TEXT);
        // Other codes keep the exchange's own text: a 404 or a failed JSON parse (-254) gives
        // error_ unlocalised.
        default:
            return error_;
    }
}

}  // namespace pool
