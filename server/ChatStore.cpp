/*
 * Keeps chat messages as rows and enforces a sender's limits at the moment of writing. Adding
 * counts the author's earlier rows in the match and inserts on the same writer connection, while
 * each lookup takes a reader. The two lookups that return messages share one row reader, so their
 * column lists must stay in its order.
 */
#include "server/ChatStore.h"

#include "server/SqliteStatement.h"

namespace server {

namespace {

// AUTOINCREMENT never hands out an id again, so id order is the order of writing; the index yields
// a match's messages already in that order.
constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS chats (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    match_id INTEGER NOT NULL,
    author INTEGER NOT NULL,
    text TEXT NOT NULL,
    sent_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS chats_by_match ON chats(match_id, id);
)";

ChatRecord readChat(const Statement& row) {
    ChatRecord chat;
    chat.id = row.integer(0);
    chat.matchId = row.integer(1);
    chat.author = row.integer(2);
    chat.text = row.text(3);
    chat.sentAt = row.integer(4);
    return chat;
}

}  // namespace

ChatStore::ChatStore(Database& database) : database_(database) {
    database_.transaction([&] { database_.execute(SCHEMA); });
}

ChatStore::Added ChatStore::add(long long matchId, long long author, const std::string& text, long long sentAt,
                                const Limits& limits, long long* id) {
    constexpr long long MINUTE = 60;
    Added outcome = Added::ADDED;
    database_.transaction([&] {
        Database::Lease db = database_.writer();
        // Only rows later than sentAt - 60 count towards the minute: at sentAt 1000, a message of
        // 941 counts and one of 940 does not. SUM over no rows is NULL, hence the IFNULL.
        Statement count(db, "SELECT COUNT(*), IFNULL(SUM(sent_at > ?), 0) FROM chats WHERE match_id = ? AND author = ?");
        count.bind(1, sentAt - MINUTE).bind(2, matchId).bind(3, author);
        if (count.step()) {
            // The lasting limit is tested first, so a sender at both gets FULL.
            if (count.integer(0) >= limits.kept) outcome = Added::FULL;
            else if (count.integer(1) >= limits.perMinute) outcome = Added::TOO_FAST;
        }
        if (outcome != Added::ADDED) return;
        Statement insert(db, "INSERT INTO chats (match_id, author, text, sent_at) VALUES (?, ?, ?, ?)");
        insert.bind(1, matchId).bind(2, author).bind(3, text).bind(4, sentAt).run();
        // Read on the inserting connection straight after the insert; a refused message leaves id
        // untouched.
        if (id) *id = sqlite3_last_insert_rowid(db);
    });
    return outcome;
}

std::optional<ChatRecord> ChatStore::find(long long chatId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT id, match_id, author, text, sent_at FROM chats WHERE id = ?");
    query.bind(1, chatId);
    if (!query.step()) return std::nullopt;
    return readChat(query);
}

std::vector<ChatRecord> ChatStore::conversation(long long matchId) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT id, match_id, author, text, sent_at FROM chats WHERE match_id = ? ORDER BY id");
    query.bind(1, matchId);
    std::vector<ChatRecord> chats;
    while (query.step()) chats.push_back(readChat(query));
    return chats;
}

int ChatStore::receivedCount(long long matchId, long long reader) {
    Database::Lease db = database_.reader();
    Statement query(db, "SELECT COUNT(*) FROM chats WHERE match_id = ? AND author != ?");
    query.bind(1, matchId).bind(2, reader);
    return query.step() ? query.integer32(0) : 0;
}

}  // namespace server
