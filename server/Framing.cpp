#include "server/Framing.h"

#include <json/reader.h>
#include <json/writer.h>

#include <charconv>
#include <limits>
#include <memory>

#include "server/Crypto.h"
#include "server/Store.h"

namespace server {

namespace {

constexpr const char* API = "api";
constexpr const char* AUTH_TOKEN = "auth_token";
constexpr const char* ERROR = "error";
constexpr const char* MINIMUM_VERSION = "v";

bool bodyOfMethod(const std::string& method) {
    return method == "POST" || method == "PUT";
}

std::optional<int> readApi(const Json::Value& value) {
    std::optional<long long> version;
    if (value.isIntegral()) {
        version = value.isInt64() ? std::optional<long long>(value.asInt64()) : std::nullopt;
    } else if (value.isString()) {
        version = Framing::parseInteger(value.asString());
    }
    if (!version || *version < 0 || *version > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*version);
}

}  // namespace

httplib::Server::Handler Framing::framed(int minimumApi, FramedHandler handler) {
    return [minimumApi, handler = std::move(handler)](const httplib::Request& request, httplib::Response& res) {
        std::optional<Call> call = readCall(request, res, minimumApi);
        if (call) handler(request, *call, res);
    };
}

std::optional<Call> Framing::readCall(const httplib::Request& request, httplib::Response& res, int minimumApi) {
    Call call;
    if (bodyOfMethod(request.method)) {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value body;
        std::string errors;
        const char* begin = request.body.data();
        if (!request.body.empty() &&
            (!reader->parse(begin, begin + request.body.size(), &body, &errors) || !body.isObject())) {
            answerError(res, 400, BAD_REQUEST);
            return std::nullopt;
        }
        if (body.isObject()) call.params = body;
    } else {
        // A repeated name keeps its first value.
        for (const auto& [name, value] : request.params)
            if (!call.params.isMember(name)) call.params[name] = value;
    }

    std::optional<int> api = readApi(call.params.get(API, Json::Value()));
    if (!api) {
        answerError(res, 400, API_MISSING);
        return std::nullopt;
    }
    if (*api < minimumApi) {
        Json::Value extra(Json::objectValue);
        extra[MINIMUM_VERSION] = minimumApi;
        answerError(res, 426, UPDATE_REQUIRED, extra);
        return std::nullopt;
    }
    call.api = *api;
    call.authToken = text(call.params, AUTH_TOKEN);
    return call;
}

std::optional<long long> Framing::authenticate(const Call& call, Store& store, httplib::Response& res) {
    std::optional<long long> user;
    if (!call.authToken.empty()) user = store.userForSession(Crypto::digest(call.authToken));
    if (!user) answerError(res, 401, NOT_SIGNED_IN);
    return user;
}

void Framing::answer(httplib::Response& res, const Json::Value& body, int status) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    res.status = status;
    res.set_content(Json::writeString(builder, body), "application/json");
}

void Framing::answerError(httplib::Response& res, int status, ErrorCode code, Json::Value extra) {
    Json::Value body = extra.isObject() ? extra : Json::Value(Json::objectValue);
    body[ERROR] = static_cast<int>(code);
    answer(res, body, status);
}

void Framing::answerErrors(httplib::Response& res, int status, const std::vector<ErrorCode>& codes) {
    Json::Value body(Json::objectValue);
    Json::Value& list = body[ERROR] = Json::Value(Json::arrayValue);
    for (ErrorCode code : codes) list.append(static_cast<int>(code));
    answer(res, body, status);
}

std::string Framing::text(const Json::Value& object, const char* name) {
    if (!object.isObject()) return "";
    const Json::Value& value = object[name];
    return value.isString() ? value.asString() : "";
}

std::optional<long long> Framing::parseInteger(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

}  // namespace server
