// Push messages for the desktop.
//
// GET push/poll?api=20&auth_token=TOKEN
// GET push/poll?api=20&device_reg_id=ID
//   The desktop's push service knows its device, not the player's session: a registration id that
//   a signed-in user linked with "users/link_device" stands for that user, as on a phone.
//   401 {"error": 10103} without a valid token, {"error": 10210} for a device not linked (yet).
//   200 {"messages": [payload, ...]}: every payload queued for the token's user, oldest first,
//   each a JSON object in the game's push format ("t" = "m", "c" or "i" with its members). The
//   answered payloads are deleted. When none wait, the call is held until one is queued or the
//   server's hold time (25 s unless set otherwise) has passed, and then answers with an empty list.
//   The hold stays below the game's 30 s request time-out. A poller hands each payload, as JSON
//   text, to the push bridge exactly as the phone's push service would, and polls again.
#include "server/PushRoutes.h"

#include <json/value.h>

#include "server/Crypto.h"
#include "server/Framing.h"
#include "server/Server.h"

namespace server {

namespace {
constexpr const char* POLL_PATH = "/push/poll";
constexpr const char* MESSAGES = "messages";
constexpr const char* DEVICE_REG_ID = "device_reg_id";
constexpr size_t MAX_REG_ID = 4096;

// The poll's user: by its session token, or else by a linked device registration id.
std::optional<long long> pollingUser(const Call& call, ServerContext& context, httplib::Response& res) {
    std::string regId = Framing::text(call.params, DEVICE_REG_ID);
    if (!call.authToken.empty() || regId.empty()) return Framing::authenticate(call, context.store, res);
    std::optional<long long> user;
    if (regId.size() <= MAX_REG_ID) user = context.store.userForDevice(Crypto::digest(regId));
    if (!user) Framing::answerError(res, 401, DEVICE_NOT_LINKED);
    return user;
}
}  // namespace

void addPushRoutes(httplib::Server& http, ServerContext& context) {
    ServerContext* ctx = &context;
    http.Get(POLL_PATH, Framing::framed(context.settings.minimumApi, [ctx](const httplib::Request&, const Call& call,
                                                                          httplib::Response& res) {
                 std::optional<long long> user = pollingUser(call, *ctx, res);
                 if (!user) return;
                 Json::Value answer(Json::objectValue);
                 Json::Value& messages = answer[MESSAGES] = Json::Value(Json::arrayValue);
                 for (const Json::Value& payload : ctx->push.waitAndTake(*user, ctx->settings.pushHold))
                     messages.append(payload);
                 Framing::answer(res, answer);
             }));
}

}  // namespace server
