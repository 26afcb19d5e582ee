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

    // What one sender may write into one match: messages within the last minute, and kept in all.
    struct Limits {
        int perMinute = 0;
        int kept = 0;
    };
    enum class Added { ADDED, TOO_FAST, FULL };
    // Keeps the message unless the author has reached a limit in the match; the new message's id
    // in `id`. The count and the write are one transaction, so messages sent at once never pass
    // a limit together.
    Added add(long long matchId, long long author, const std::string& text, long long sentAt, const Limits& limits,
              long long* id);
    std::optional<ChatRecord> find(long long chatId);
    // The match's messages, oldest first.
    std::vector<ChatRecord> conversation(long long matchId);
    // How many messages of the match someone other than `reader` wrote.
    int receivedCount(long long matchId, long long reader);

private:
    Database& database_;
};

}  // namespace server
