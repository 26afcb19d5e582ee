/*
 * Turns a raw request into a checked call and writes the JSON answers. The wrappers read the call
 * first and run the route's handler if that succeeds; otherwise the error answer is already
 * written and the handler is skipped. Signing in is a separate step that a handler takes with the
 * call it was given. The integer readers share one strict parser, so a number sent as query text
 * and one sent in a JSON body follow the same range.
 */
#include "server/Framing.h"

#include <charconv>
#include <limits>
#include <memory>
#include <utility>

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

// A version that is negative or too large for an int counts as absent, so the caller answers
// API_MISSING for it.
std::optional<int> readApi(const Json::Value& value) {
    const std::optional<long long> version = Framing::integer(value);
    if (!version || *version < 0 || *version > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*version);
}

}  // namespace

Handler Framing::framed(int minimumApi, FramedHandler handler) {
    return [minimumApi, handler = std::move(handler)](const Request& request, Response& res) {
        std::optional<Call> call = readCall(request, res, minimumApi);
        if (call) handler(request, *call, res);
    };
}

HeldHandler Framing::framedHeld(int minimumApi, FramedHeldHandler handler) {
    return [minimumApi, handler = std::move(handler)](const Request& request, std::shared_ptr<HeldAnswer> answer) {
        Response res;
        std::optional<Call> call = readCall(request, res, minimumApi);
        // Exactly one branch uses the held answer: the handler takes it over, or the error written
        // into the local res goes out through it.
        if (call)
            handler(request, *call, std::move(answer));
        else
            answer->send(std::move(res));
    };
}

std::optional<Call> Framing::readCall(const Request& request, Response& res, int minimumApi) {
    Call call;
    if (bodyOfMethod(request.method)) {
        // An empty body is not malformed here: the parameters stay an empty object and the call
        // then fails for its missing version.
        if (!request.body.empty()) {
            std::optional<Json::Value> body = request.jsonBody();
            if (!body) {
                answerError(res, 400, BAD_REQUEST);
                return std::nullopt;
            }
            call.params = std::move(*body);
        }
        // Query values need no such check, since they are stored as texts and parseInteger refuses
        // those out of range.
        if (holdsNumberOutOfRange(call.params)) {
            answerError(res, 400, BAD_REQUEST);
            return std::nullopt;
        }
    } else {
        for (const auto& [name, value] : request.query) call.params[name] = value;
    }

    std::optional<int> api = readApi(call.params.get(API, Json::Value()));
    if (!api) {
        answerError(res, 400, API_MISSING);
        return std::nullopt;
    }
    // A client at exactly minimumApi passes; with a minimum of 12, version 11 gets 426 and 12 in
    // the answer.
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

std::optional<long long> Framing::authenticate(const Call& call, Store& store, Response& res) {
    std::optional<long long> user;
    // The store is asked for the token's digest, not the token itself. An empty token skips the
    // lookup and ends in the same 401 as an unknown one.
    if (!call.authToken.empty()) user = store.userForSession(Crypto::digest(call.authToken));
    if (!user) answerError(res, 401, NOT_SIGNED_IN);
    return user;
}

std::optional<long long> Framing::authenticateFor(const Request& request, const Call& call, Store& store,
                                                  Response& res) {
    std::optional<long long> user = authenticate(call, store, res);
    if (!user) return std::nullopt;
    // Reached with a known user, so 401 means no valid session and 403 a valid session on another
    // user's path.
    if (request.id() != *user) {
        answerError(res, 403, WRONG_ACCOUNT);
        return std::nullopt;
    }
    return user;
}

void Framing::answer(Response& res, const Json::Value& body, int status) {
    res.json(body, status);
}

void Framing::answerError(Response& res, int status, ErrorCode code, Json::Value extra) {
    // The default extra is null, not an object, and gives way to an empty one. The code is set
    // last, so it replaces an error member that extra may carry.
    Json::Value body = extra.isObject() ? extra : Json::Value(Json::objectValue);
    body[ERROR] = static_cast<int>(code);
    answer(res, body, status);
}

void Framing::answerErrors(Response& res, int status, const std::vector<ErrorCode>& codes) {
    Json::Value body(Json::objectValue);
    // Created as an array up front, so an empty list of codes still gives an array instead of
    // null.
    Json::Value& list = body[ERROR] = Json::Value(Json::arrayValue);
    for (ErrorCode code : codes) list.append(static_cast<int>(code));
    answer(res, body, status);
}

std::string Framing::text(const Json::Value& object, const char* name) {
    // Looking up a member by name is valid on an object or null alone, so other kinds of value are
    // turned away first.
    if (!object.isObject()) return "";
    const Json::Value& value = object[name];
    return value.isString() ? value.asString() : "";
}

std::optional<long long> Framing::parseInteger(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "-5" gives -5, while "12a", "+5", " 5" and a number too
    // large for 64 bits give nothing.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::optional<long long> Framing::integer(const Json::Value& value) {
    // isInt64 holds for an integer or a whole real inside the range, never for a boolean.
    if (value.isInt64()) return value.asInt64();
    return value.isString() ? parseInteger(value.asString()) : std::nullopt;
}

std::optional<long long> Framing::integerMember(const Json::Value& object, const char* name) {
    // A missing member reads as null, which integer turns into nothing.
    return object.isObject() ? integer(object.get(name, Json::Value())) : std::nullopt;
}

bool Framing::holdsNumberOutOfRange(const Json::Value& value) {
    switch (value.type()) {
        case Json::uintValue:
            return !value.isInt64();
        case Json::realValue: {
            // Every real this large is whole; the bounds are exact powers of two.
            const double d = value.asDouble();
            // The upper bound is excluded because 2^63 itself does not fit, while -2^63 does. The
            // negated form also catches NaN, for which both comparisons are false.
            return !(d >= -9223372036854775808.0 && d < 9223372036854775808.0);
        }
        case Json::arrayValue:
        case Json::objectValue:
            // Stops at the first offending member, however deeply nested; empty arrays and objects
            // hold none.
            for (const Json::Value& member : value)
                if (holdsNumberOutOfRange(member)) return true;
            return false;
        default:
            return false;
    }
}

}  // namespace server
