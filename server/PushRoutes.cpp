// Push messages for the desktop.
//
// GET push/poll?api=20&auth_token=TOKEN
// GET push/poll?api=20&device_reg_id=ID
//   The desktop's push service knows its device, not the player's session: a registration id that
//   a signed-in user linked with "users/link_device" stands for that user, as on a phone.
//   401 {"error": 10103} without a valid token, {"error": 10210} for a device not linked (yet).
//   200 {"messages": [payload, ...], "more": true}: the payloads queued for the token's user, oldest
//   first, each a JSON object in the game's push format ("t" = "m", "c" or "i" with its members),
//   at most 100 besides chat payloads and 256 KB at once; "more" (only when true) says that others wait behind them. The
//   answered payloads are deleted; payloads expire unfetched after an age that fits their kind. When none wait, the call is held until one is queued or the
//   server's hold time (25 s unless set otherwise) has passed, and then answers with an empty list.
//   The hold stays below the game's 30 s request time-out. A poller hands each payload, as JSON
//   text, to the push bridge exactly as the phone's push service would, and polls again.
#include "server/PushRoutes.h"

#include <json/value.h>

#include "server/Crypto.h"
#include "server/Framing.h"
#include "server/PushQueue.h"
#include "server/Server.h"

namespace server {

namespace {
constexpr const char* POLL_PATH = "/push/poll";
constexpr const char* MESSAGES = "messages";
constexpr const char* MORE = "more";
constexpr const char* DEVICE_REG_ID = "device_reg_id";
constexpr size_t MAX_REG_ID = 4096;

// The poll's user: by its session token, or else by a linked device registration id.
std::optional<long long> pollingUser(const Call& call, ServerContext& context, Response& res) {
    std::string regId = Framing::text(call.params, DEVICE_REG_ID);
    if (!call.authToken.empty() || regId.empty()) return Framing::authenticate(call, context.store, res);
    std::optional<long long> user;
    if (regId.size() <= MAX_REG_ID) user = context.store.userForDevice(Crypto::digest(regId));
    if (!user) Framing::answerError(res, 401, DEVICE_NOT_LINKED);
    return user;
}

void poll(ServerContext& context, const Call& call, std::shared_ptr<HeldAnswer> answer) {
    Response refusal;
    std::optional<long long> user = pollingUser(call, context, refusal);
    if (!user) {
        answer->send(std::move(refusal));
        return;
    }
    const long long userId = *user;
    PushQueue& push = context.push;
    PushQueue::PollId id = push.poll(userId, context.settings.pushHold, [answer, &push, userId](PushQueue::Batch batch) {
        Json::Value body(Json::objectValue);
        Json::Value& messages = body[MESSAGES] = Json::Value(Json::arrayValue);
        for (const Json::Value& payload : batch.payloads) messages.append(payload);
        // The poller asks again at once after an answer with messages, and so fetches the rest.
        if (batch.more) body[MORE] = true;
        Response res;
        Framing::answer(res, body);
        // Deleted only once sent: a poll whose client went leaves its payloads for the next one.
        answer->send(std::move(res), [&push, userId, batch = std::move(batch)](bool sent) {
            if (sent)
                push.delivered(userId, batch);
            else
                push.returned(userId, batch);
        });
    });
    // A client that went frees its place at once.
    answer->onGone([&push, id] { push.cancel(id); });
}
}  // namespace

void addPushRoutes(Router& router, ServerContext& context) {
    ServerContext* ctx = &context;
    router.addHeld("GET", POLL_PATH,
                   Framing::framedHeld(context.settings.minimumApi,
                                       [ctx](const Request&, const Call& call, std::shared_ptr<HeldAnswer> answer) {
                                           poll(*ctx, call, std::move(answer));
                                       }));
}

}  // namespace server
