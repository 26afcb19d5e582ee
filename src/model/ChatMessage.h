#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace pool {

// One message of a match's chat as the server sends it: whether the signed-in player wrote it,
// its text (another player's words: shown as text, never interpreted) and its age in seconds.
// Plain value; any thread.
struct ChatMessage {
    static constexpr const char* OWN = "u";
    static constexpr const char* TEXT = "m";
    static constexpr const char* AGE = "t";
    // The conversation answer's members: the mute state and the messages, oldest first.
    static constexpr const char* MUTED = "m";
    static constexpr const char* MESSAGES = "c";

    bool own = false;
    std::string text;
    int ageSeconds = 0;

    // A mistyped member takes its default: not own, empty text, age 0.
    static ChatMessage fromJson(const Json::Value& value);
    // The messages of a conversation answer, in order; none when it holds no list.
    static std::vector<ChatMessage> listFrom(const Json::Value& reply);
    static bool mutedIn(const Json::Value& reply);
};

}  // namespace pool
