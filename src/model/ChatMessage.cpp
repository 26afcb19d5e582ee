/*
 * Reads chat replies tolerantly: listFrom passes each list entry through fromJson, so a malformed
 * one becomes a default message instead of being dropped.
 */
#include "model/ChatMessage.h"

#include <algorithm>

#include "model/MatchJson.h"

namespace pool {

ChatMessage ChatMessage::fromJson(const Json::Value& value) {
    ChatMessage message;
    if (!value.isObject())
        return message;
    message.own = value[OWN].isBool() && value[OWN].asBool();
    message.text = value[TEXT].isString() ? value[TEXT].asString() : "";
    // A negative age is raised to 0.
    message.ageSeconds = std::max(0, json::intOf(value, AGE, 0));
    return message;
}

std::vector<ChatMessage> ChatMessage::listFrom(const Json::Value& reply) {
    std::vector<ChatMessage> messages;
    // Looking up a member in, say, an array would fail, hence the null stand-by.
    const Json::Value& list = reply.isObject() ? reply[MESSAGES] : Json::Value::nullSingleton();
    if (list.isArray())
        for (const Json::Value& entry : list) messages.push_back(fromJson(entry));
    return messages;
}

bool ChatMessage::mutedIn(const Json::Value& reply) {
    return reply.isObject() && json::boolOf(reply, MUTED, false);
}

}  // namespace pool
