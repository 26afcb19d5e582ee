// Chat and relationship calls; each needs a session.
//
// GET chats {"id": match id}: {"m": whether the caller muted the opponent, "c": [{"u", "m", "t"}]}
//   the match's messages, oldest first ("u" true for the caller's own, "m" the text as sent, "t"
//   its age in seconds).
// GET chat/<chat id>: one message {"u", "m", "t"} of one of the caller's matches.
// PUT chat/<match id> {"message"}: {"cid"}; the opponent gets the push {"t": "c", "mid", "cid"}
//   unless it is the computer or has muted the caller. Refused: a text that is empty, not UTF-8
//   or over 258 bytes (422), one to an opponent who has blocked the caller (403), one into a match
//   that is an invitation or was rejected (409 CHAT_NOT_OPEN), the sender's 11th message of the
//   last minute in the match (429 CHAT_TOO_FAST) and his 101st in the match (409 CHAT_FULL); a
//   refused message is neither kept nor pushed.
// GET user_relationships {"relationship_type"}: [{"id", "n"}] the players the caller holds as
//   that kind (3: blocked), in id order.
#include "server/ChatRoutes.h"

#include <utf8.h>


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
// The messages are short notes between two players. The device's field takes 255 bytes and, at
// 254, one more letter, which UTF-8 writes in up to four bytes.
constexpr size_t MAX_MESSAGE_BYTES = 254 + 4;
// What one sender may write into one match: enough for a conversation over a long match, too few
// to bury the other player's pushes or make the conversation's answer large.
constexpr ChatStore::Limits LIMITS = {10, 100};

Json::Value chatJson(const ChatRecord& chat, long long viewer, long long now) {
    Json::Value entry(Json::objectValue);
    entry["u"] = chat.author == viewer;
    entry["m"] = chat.text;
    entry["t"] = Json::Int64(std::max<long long>(0, now - chat.sentAt));
    return entry;
}

}  // namespace

void addChatRoutes(Router& router, ServerContext& context, std::shared_ptr<MatchService> service,
                   std::shared_ptr<MatchStore> matches, std::shared_ptr<ChatStore> chats) {
    ServerContext* ctx = &context;
    router.add("GET", "/chats", signedIn(context, [ctx, service, matches, chats](long long u, const Request&, const Call& c) {
                   ServiceAnswer failure;
                   std::optional<MatchRecord> m =
                       service->participantMatch(u, Framing::integerMember(c.params, ID).value_or(0), &failure);
                   if (!m) return failure;
                   Json::Value answer(Json::objectValue);
                   answer["m"] = matches->relationship(u, m->opponentOf(u)) == MatchService::RELATIONSHIP_MUTED;
                   answer["c"] = Json::Value(Json::arrayValue);
                   const long long now = ctx->settings.wallClock();
                   for (const ChatRecord& chat : chats->conversation(m->id)) answer["c"].append(chatJson(chat, u, now));
                   return ServiceAnswer::ok(answer);
               }));
    router.add("GET", "/chat", signedIn(context, [ctx, service, chats](long long u, const Request& r, const Call&) {
                   std::optional<ChatRecord> chat = chats->find(r.id().value_or(0));
                   ServiceAnswer failure;
                   if (!chat || !service->participantMatch(u, chat->matchId, &failure))
                       return ServiceAnswer::fail(404, CHAT_NOT_FOUND);
                   return ServiceAnswer::ok(chatJson(*chat, u, ctx->settings.wallClock()));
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
                   if (!MatchService::takesChat(*m)) return ServiceAnswer::fail(409, CHAT_NOT_OPEN);
                   long long id = 0;
                   switch (chats->add(m->id, u, text, ctx->settings.wallClock(), LIMITS, &id)) {
                       case ChatStore::Added::TOO_FAST: return ServiceAnswer::fail(429, CHAT_TOO_FAST);
                       case ChatStore::Added::FULL: return ServiceAnswer::fail(409, CHAT_FULL);
                       case ChatStore::Added::ADDED: break;
                   }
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
