#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/Database.h"

namespace server {

// One chat message of a match: who wrote it, its text (kept as the sender's bytes, never
// interpreted) and when (seconds since the epoch).
struct ChatRecord {
    long long id = 0;
    long long matchId = 0;
    long long author = 0;
    std::string text;
    long long sentAt = 0;
};

// The conversations of the matches, in the server's database beside the matches: one row per
// message, every value a bound parameter. Thread-safe.
class ChatStore {
public:
    // Makes its table when missing; throws StoreError.
    explicit ChatStore(Database& database);
    ChatStore(const ChatStore&) = delete;
    ChatStore& operator=(const ChatStore&) = delete;

    // The new message's id.
    long long add(long long matchId, long long author, const std::string& text, long long sentAt);
    std::optional<ChatRecord> find(long long chatId);
    // The match's messages, oldest first.
    std::vector<ChatRecord> conversation(long long matchId);
    // How many messages of the match someone other than `reader` wrote.
    int receivedCount(long long matchId, long long reader);

private:
    Database& database_;
};

}  // namespace server
