#include "net/WebRequest.h"

#include <curl/curl.h>
#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpResponse.h"
#include "engine/res/FileUtils.h"
#include "net/LogRedaction.h"

namespace pool {

namespace {

const char* const TIMEOUT_KEY = "WebRequest::timeout";
const char* const DEFAULT_CA_FILE = "certificates/game-server.pem";

std::string caFile = DEFAULT_CA_FILE;
// Every exchange in flight, so that a test's reset can end them.
std::set<WebRequest*> exchanges;

// RFC 3986: every byte but the unreserved characters becomes "%" and two upper-case digits.
std::string percentEncode(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped)
        return "";
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

bool isInteger(const Json::Value& value) {
    // Not isIntegral(), which also accepts a real with no fraction.
    return value.type() == Json::intValue || value.type() == Json::uintValue;
}

std::string integerText(const Json::Value& value) {
    return value.type() == Json::uintValue ? std::to_string(value.asLargestUInt())
                                           : std::to_string(value.asLargestInt());
}

// The text of an array element in a query string. Texts and booleans are what the protocol sends;
// integers go as their decimal digits, and any other kind as the empty text.
std::string elementText(const Json::Value& element) {
    if (element.isString())
        return element.asString();
    if (element.isBool())
        return element.asBool() ? "true" : "false";
    if (isInteger(element))
        return integerText(element);
    return "";
}

bool parseJson(const std::string& body, Json::Value& value) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // The reader throws, rather than failing, on nesting deeper than its stack limit.
    try {
        return reader->parse(body.data(), body.data() + body.size(), &value, &errors);
    } catch (const Json::Exception&) {
        return false;
    }
}

const char* methodName(WebRequest::Method method) {
    switch (method) {
        case WebRequest::Method::GET:
            return "GET";
        case WebRequest::Method::POST:
            return "POST";
        case WebRequest::Method::PUT:
            return "PUT";
        case WebRequest::Method::DELETE:
            return "DELETE";
    }
    return "?";
}

}  // namespace

WebRequest::WebRequest(WebResponseType type, Callback callback)
    : type_(type), callback_(std::move(callback)) {
    exchanges.insert(this);
}

WebRequest::~WebRequest() {
    exchanges.erase(this);
    if (httpRequest_)
        httpRequest_->release();
}

void WebRequest::request(const std::string& url, const std::vector<std::string>& headers,
                         const Json::Value& params, Method method, const Callback& callback,
                         WebResponseType type, int timeoutSeconds, bool useSsl, size_t maxResponseBytes) {
    // Owns itself until its reply or its time-out has been delivered.
    auto* exchange = new WebRequest(type, callback);
    requestWithHandler(
        url, headers, params, method, exchange,
        [exchange](engine::HttpClient* client, engine::HttpResponse* response) {
            exchange->handleResponse(client, response);
        },
        timeoutSeconds, useSsl, maxResponseBytes);
}

void WebRequest::requestWithHandler(const std::string& url, const std::vector<std::string>& headers,
                                    const Json::Value& params, Method method, WebRequest* exchange,
                                    const Handler& handler, int timeoutSeconds, bool useSsl,
                                    size_t maxResponseBytes) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setMaxResponseSize(maxResponseBytes);
    request->setRequestType(method);
    request->setResponseCallback(handler);
    request->setHeaders(headers);
    // The tag is the address as given, without the query string: it becomes the response's URL.
    request->setTag(url);
    if (method == Method::GET || method == Method::DELETE) {
        request->setUrl(url + encodeQuery(params));
    } else {
        std::string body = encodeBody(params);
        request->setRequestData(body.data(), body.size());
        request->setUrl(url);
    }
    if (exchange) {
        request->retain();
        if (exchange->httpRequest_)
            exchange->httpRequest_->release();
        exchange->httpRequest_ = request;
        gettimeofday(&exchange->startTime_, nullptr);
    }

    // One setting of the shared client, so it is set again right before every send.
    engine::HttpClient* client = engine::HttpClient::getInstance();
    client->setSSLVerification(useSsl ? engine::FileUtils::getInstance()->fullPathForFilename(caFile) : "");
    client->send(request);

    if (exchange && timeoutSeconds != NO_TIMEOUT) {
        engine::Director::getInstance()->getScheduler()->schedule(
            [exchange](float dt) { exchange->timeout(dt); }, exchange, static_cast<float>(timeoutSeconds),
            false, TIMEOUT_KEY);
    }
}

void WebRequest::handleResponse(engine::HttpClient*, engine::HttpResponse* response) {
    engine::Director::getInstance()->getScheduler()->unschedule(TIMEOUT_KEY, this);
    std::string error = getErrorMsg(response);
    long status = response ? response->getResponseCode() : 0;
    std::string body = response ? response->getResponseDataString() : "";
    if (!error.empty()) {
        std::string sent = httpRequest_ ? httpRequest_->getUrl() : "";
        std::string data = httpRequest_ ? std::string(httpRequest_->getRequestData().begin(),
                                                      httpRequest_->getRequestData().end())
                                        : "";
        engine::log("Request failed (%ld): %s %s %s", status,
                    methodName(httpRequest_ ? httpRequest_->getRequestType() : Method::GET),
                    redactSecrets(sent).c_str(), redactSecrets(data).c_str());
    }
    std::string url = httpRequest_ ? httpRequest_->getTag() : "";
    deliver(decodeResponse(url, error, status, body, type_, response));
}

void WebRequest::timeout(float) {
    engine::Director::getInstance()->getScheduler()->unschedule(TIMEOUT_KEY, this);
    // A reply arriving later finds no handler and is dropped.
    if (httpRequest_)
        httpRequest_->setResponseCallback(nullptr);
    std::string url = httpRequest_ ? httpRequest_->getTag() : "";
    deliver(
        new WebResponse(url, TIMED_OUT_TEXT, nullptr, WebResponseType::ERROR, WebResponse::STATUS_TIMED_OUT));
}

void WebRequest::deliver(WebResponse* response) {
    // Kept by the callback's frame: valid until the end of this frame.
    response->autorelease();
    if (httpRequest_)
        httpRequest_->setResponseCallback(nullptr);
    Callback callback = std::move(callback_);
    if (callback)
        callback(response);
    release();
}

float WebRequest::getElapsed() const {
    timeval now{};
    gettimeofday(&now, nullptr);
    return static_cast<float>(now.tv_sec - startTime_.tv_sec) +
           static_cast<float>(now.tv_usec - startTime_.tv_usec) / 1000000.0f;
}

std::string WebRequest::getErrorMsg(engine::HttpResponse* response) {
    if (!response)
        return NO_RESPONSE_TEXT;
    long status = response->getResponseCode();
    if (status == 200 || status == 201 || response->isSucceed())
        return "";
    return "code: " + std::to_string(status) + "\nerror: " + response->getErrorBuffer();
}

std::string WebRequest::encodeQuery(const Json::Value& params) {
    if (!params.isObject() || params.empty())
        return "";
    std::string query;
    // Members iterate in ascending order of their names, which fixes the order on the wire.
    for (auto it = params.begin(); it != params.end(); ++it) {
        query += query.empty() ? "?" : "&";
        const std::string name = it.name();
        const Json::Value& value = *it;
        if (value.isString()) {
            query += name + "=" + percentEncode(value.asString());
        } else if (value.isBool()) {
            query += name + "=" + (value.asBool() ? "true" : "false");
        } else if (isInteger(value)) {
            query += name + "=" + integerText(value);
        } else if (value.isArray()) {
            query += name + "=";
            for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
                if (i > 0)
                    query += ",";
                query += percentEncode(elementText(value[i]));
            }
        }
        // Reals, nulls and objects have no text form: only their separator is written.
    }
    return query;
}

std::string WebRequest::encodeBody(const Json::Value& params) {
    // Null sends no body, which the server reads as no parameters.
    if (params.isNull())
        return "";
    Json::StyledWriter writer;
    std::string body = writer.write(params);
    body.erase(std::remove(body.begin(), body.end(), '\n'), body.end());
    body.erase(std::remove(body.begin(), body.end(), '\r'), body.end());
    return body;
}

WebResponse* WebRequest::decodeResponse(const std::string& url, const std::string& error, long status,
                                        const std::string& body, WebResponseType type,
                                        engine::HttpResponse* raw) {
    switch (type) {
        case WebResponseType::JSON: {
            auto value = std::make_unique<Json::Value>();
            // Whatever arrived of a broken transfer is no answer.
            bool parsed = status != WebResponse::STATUS_NO_CONNECTION && parseJson(body, *value);
            if (parsed)
                return new WebResponse(url, error, value.release(), WebResponseType::JSON, status);
            if (!error.empty())
                return new WebResponse(url, error, nullptr, WebResponseType::ERROR, status);
            return new WebResponse(url, JSON_PARSE_FAILED_TEXT + body, nullptr, WebResponseType::ERROR,
                                   WebResponse::STATUS_JSON_PARSE_FAILED);
        }
        case WebResponseType::STRING:
            if (!error.empty())
                return new WebResponse(url, error, nullptr, WebResponseType::ERROR, status);
            return new WebResponse(url, "", new std::string(body), WebResponseType::STRING, status);
        case WebResponseType::RAW:
            if (raw)
                raw->retain();
            return new WebResponse(url, error, raw, WebResponseType::RAW, status);
        case WebResponseType::ERROR:
            break;
    }
    return new WebResponse(url, error, nullptr, WebResponseType::ERROR, status);
}

void WebRequest::setCaFile(const std::string& fileName) {
    caFile = fileName;
}

const std::string& WebRequest::getCaFile() {
    return caFile;
}

void WebRequest::resetForTests() {
    caFile = DEFAULT_CA_FILE;
    // Exchanges still waiting end without a callback; their replies, if any come, find no handler.
    const std::vector<WebRequest*> waiting(exchanges.begin(), exchanges.end());
    exchanges.clear();
    for (WebRequest* exchange : waiting) {
        if (exchange->httpRequest_)
            exchange->httpRequest_->setResponseCallback(nullptr);
        engine::Director::getInstance()->getScheduler()->unschedule(TIMEOUT_KEY, exchange);
        exchange->release();
    }
}

}  // namespace pool
