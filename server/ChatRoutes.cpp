// Chat and relationship calls; each needs a session.
//
// GET chats {"id": match id}: {"m": whether the caller muted the opponent, "c": [{"u", "m", "t"}]}
//   the match's messages, oldest first ("u" true for the caller's own, "m" the text as sent, "t"
//   its age in seconds).
// GET chat/<chat id>: one message {"u", "m", "t"} of one of the caller's matches.
// PUT chat/<match id> {"message"}: {"cid"}; the opponent gets the push {"t": "c", "mid", "cid"}
//   unless it is the computer or has muted the caller. Refused: a text that is empty, not UTF-8
//   or over 255 bytes (422), one to an opponent who has blocked the caller (403).
// GET user_relationships {"relationship_type"}: [{"id", "n"}] the players the caller holds as
//   that kind (3: blocked), in id order.
#include "server/ChatRoutes.h"

#include <utf8.h>

#include <chrono>

#include "server/ChatStore.h"
#include "server/Framing.h"
#include "server/MatchRoutes.h"
#include "server/MatchService.h"
#include "server/PushQueue.h"
#include "server/Server.h"
#include "server/Store.h"

namespace server {

namespace {

constexpr const char* ID = "id";
constexpr const char* MESSAGE = "message";
constexpr const char* RELATIONSHIP_TYPE = "relationship_type";
// The messages are short notes between two players; the device's field takes as many bytes.
constexpr size_t MAX_MESSAGE_BYTES = 255;

long long now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Json::Value chatJson(const ChatRecord& chat, long long viewer) {
    Json::Value entry(Json::objectValue);
    entry["u"] = chat.author == viewer;
    entry["m"] = chat.text;
    entry["t"] = Json::Int64(std::max<long long>(0, now() - chat.sentAt));
    return entry;
}

}  // namespace

void addChatRoutes(Router& router, ServerContext& context, std::shared_ptr<MatchService> service,
                   std::shared_ptr<MatchStore> matches, std::shared_ptr<ChatStore> chats) {
    ServerContext* ctx = &context;
    router.add("GET", "/chats", signedIn(context, [service, matches, chats](long long u, const Request&, const Call& c) {
                   ServiceAnswer failure;
                   std::optional<MatchRecord> m =
                       service->participantMatch(u, Framing::integerMember(c.params, ID).value_or(0), &failure);
                   if (!m) return failure;
                   Json::Value answer(Json::objectValue);
                   answer["m"] = matches->relationship(u, m->opponentOf(u)) == MatchService::RELATIONSHIP_MUTED;
                   answer["c"] = Json::Value(Json::arrayValue);
                   for (const ChatRecord& chat : chats->conversation(m->id)) answer["c"].append(chatJson(chat, u));
                   return ServiceAnswer::ok(answer);
               }));
    router.add("GET", "/chat", signedIn(context, [service, chats](long long u, const Request& r, const Call&) {
                   std::optional<ChatRecord> chat = chats->find(r.id().value_or(0));
                   ServiceAnswer failure;
                   if (!chat || !service->participantMatch(u, chat->matchId, &failure))
                       return ServiceAnswer::fail(404, CHAT_NOT_FOUND);
                   return ServiceAnswer::ok(chatJson(*chat, u));
               }), Router::PathId::NUMBER);
    router.add("PUT", "/chat", signedIn(context, [ctx, service, matches, chats](long long u, const Request& r,
                                                                                const Call& c) {
                   ServiceAnswer failure;
                   std::optional<MatchRecord> m = service->participantMatch(u, r.id().value_or(0), &failure);
                   if (!m) return failure;
                   const Json::Value& message = c.params[MESSAGE];
                   const std::string text = message.isString() ? message.asString() : "";
                   // Text only: stored and handed on as the bytes sent, never read as markup.
                   if (text.empty() || !utf8::is_valid(text.begin(), text.end()))
                       return ServiceAnswer::fail(422, CHAT_MESSAGE_INVALID);
                   if (text.size() > MAX_MESSAGE_BYTES) return ServiceAnswer::fail(422, CHAT_MESSAGE_TOO_LONG);
                   const long long other = m->opponentOf(u);
                   if (service->isBlockedBy(u, other)) return ServiceAnswer::fail(403, BLOCKED_BY_PLAYER);
                   const long long id = chats->add(m->id, u, text, now());
                   if (other != service->computerUserId() &&
                       matches->relationship(other, u) != MatchService::RELATIONSHIP_MUTED)
                       ctx->push.queue(other, PushQueue::chatPayload(m->id, id));
                   Json::Value answer(Json::objectValue);
                   answer["cid"] = Json::Int64(id);
                   return ServiceAnswer::ok(answer);
               }), Router::PathId::NUMBER);
    // An array, as the device's list reads it.
    router.add("GET", "/user_relationships", Framing::framed(context.settings.minimumApi, [ctx, matches](
                                                               const Request&, const Call& c, Response& res) {
                   std::optional<long long> user = Framing::authenticate(c, ctx->store, res);
                   if (!user) return;
                   const long long type = Framing::integerMember(c.params, RELATIONSHIP_TYPE).value_or(-1);
                   if (type < 1 || type > MatchService::RELATIONSHIP_BLOCKED) {
                       Framing::answerError(res, 422, BAD_REQUEST);
                       return;
                   }
                   Json::Value list(Json::arrayValue);
                   for (long long id : matches->relationships(*user, static_cast<int>(type))) {
                       std::optional<UserRecord> other = ctx->store.findUser(id);
                       if (!other) continue;
                       Json::Value entry(Json::objectValue);
                       entry[ID] = Json::Int64(id);
                       entry["n"] = other->username;
                       list.append(entry);
                   }
                   Framing::answer(res, list);
               }));
}

}  // namespace server
