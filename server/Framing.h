#pragma once

#include <json/value.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/ErrorCode.h"
#include "server/Router.h"

namespace server {

class Store;

// One framed call of the game's client: its parameters (the query string of a GET or DELETE,
// the JSON body of a POST or PUT; query values arrive as texts), its API version and its session
// token (empty when none was sent).
struct Call {
    Json::Value params{Json::objectValue};
    int api = 0;
    std::string authToken;
};

using FramedHandler = std::function<void(const Request& request, const Call& call, Response& res)>;
using FramedHeldHandler =
    std::function<void(const Request& request, const Call& call, std::shared_ptr<HeldAnswer> answer)>;

// Reading and writing the game's wire format: every call carries "api" and, when the client holds
// a session, "auth_token"; every answer is a JSON object, and a failure carries "error" with one
// code or a list of codes. Stateless; used from the request threads.
class Framing {
public:
    // Wraps a handler: reads the call, answers 400 for a malformed one and 426 (with the minimum
    // version in "v") for a client older than minimumApi, and runs the handler otherwise.
    static Handler framed(int minimumApi, FramedHandler handler);
    // The same for a held route; a malformed call is answered at once.
    static HeldHandler framedHeld(int minimumApi, FramedHeldHandler handler);

    // Reads a call; on failure writes the answer into res and gives nothing.
    static std::optional<Call> readCall(const Request& request, Response& res, int minimumApi);

    // The signed-in user of the call's token; answers 401 and gives nothing when the token is
    // missing or unknown.
    static std::optional<long long> authenticate(const Call& call, Store& store, Response& res);
    // The same, and the path's id (a route registered with Router::PathId::NUMBER) must be that
    // user's: 403 otherwise.
    static std::optional<long long> authenticateFor(const Request& request, const Call& call, Store& store,
                                                    Response& res);

    static void answer(Response& res, const Json::Value& body, int status = 200);
    static void answerError(Response& res, int status, ErrorCode code, Json::Value extra = Json::Value());
    static void answerErrors(Response& res, int status, const std::vector<ErrorCode>& codes);

    // The text member, or empty when it is missing or not a text.
    static std::string text(const Json::Value& object, const char* name);
    // Strict decimal integer; nothing for anything else.
    static std::optional<long long> parseInteger(const std::string& text);
    // A whole number in the signed 64-bit range, written as an integer, a whole real or a decimal
    // text (a query's values are texts); nothing for anything else, a whole number beyond that
    // range and a boolean included. Every route reads its integer members through these two.
    static std::optional<long long> integer(const Json::Value& value);
    static std::optional<long long> integerMember(const Json::Value& object, const char* name);
    // Whether the value holds, at any depth, a number beyond the signed 64-bit range: no member
    // of any call means such a number, so readCall refuses the call (400) before a route sees it.
    static bool holdsNumberOutOfRange(const Json::Value& value);
};

}  // namespace server
