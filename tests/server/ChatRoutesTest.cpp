// The conversations of a match and the relationships between players: messages kept per match
// and pushed to the other player, refused when empty, too long, not UTF-8 or sent to a player who
// blocked the sender; muting stops the pushes; blocking also refuses challenges; the blocked list.
#include "ServerFixture.h"
#include "server/ErrorCode.h"

#include <atomic>
#include <map>

namespace server {
namespace {

// Plays two or three signed-up accounts against a running server and checks each route both by its
// answer and by what the other side then sees. named() makes an Account, whose token getAs() and
// sendAs() put into each request. openMatch() builds on challenge() to reach the accepted state
// that say() needs. chatPushes() reads the receiver's side through a poll, which uses up the
// messages it returns, so the order of polls matters in the tests below.
class ChatRoutesTest : public ServerFixture {
protected:
    struct Account {
        long long id;
        std::string token;
    };
    Account named(const std::string& name) {
        Reply r = signUp(name, name + "@example.test", "secret1", "secret1");
        // EXPECT rather than ASSERT, since a fatal assertion cannot stand in a function that
        // returns a value. A failed sign-up goes on with id 0, and the requests after it fail too.
        EXPECT_EQ(r.status, 200) << r.body;
        return {r.json["id"].asInt64(), r.json["auth_token"].asString()};
    }
    Reply getAs(const Account& a, const std::string& path, httplib::Params params = {}) {
        params.emplace("auth_token", a.token);
        return get(path, params);
    }
    // The body is taken by value, so adding the token leaves the caller's copy as it was. With the
    // default null body the assignment turns it into an object.
    Reply sendAs(const Account& a, const std::string& method, const std::string& path, Json::Value body = {}) {
        body["auth_token"] = a.token;
        return send(method, path, body);
    }
    // A refused challenge carries no id, and the missing member reads as 0, so callers can take
    // any id above 0 as success. A test that expects a refusal passes status to see the code.
    long long challenge(const Account& from, const Account& to, int* status = nullptr) {
        Json::Value invite;
        invite["id"] = Json::Int64(to.id);
        Reply r = sendAs(from, "POST", "/quick_start_match_with_id", invite);
        if (status) *status = r.status;
        return r.json["id"].asInt64();
    }
    // A match the invited player accepted: the two may write to each other.
    long long openMatch(const Account& from, const Account& to) {
        const long long match = challenge(from, to);
        EXPECT_EQ(sendAs(to, "PUT", "/accept/" + std::to_string(match)).status, 200);
        return match;
    }
    // A body written by hand: the JSON writer would mend bytes that are no UTF-8.
    Reply sayRaw(const Account& a, long long matchId, const std::string& quotedText) {
        const std::string body = R"({"api": 20, "auth_token": ")" + a.token + R"(", "message": )" + quotedText + "}";
        return toReply(client()->Put(("/chat/" + std::to_string(matchId)).c_str(), body, "application/json"));
    }
    // The text is a JSON value and not a string so that a test can also send a number, such as 42.
    Reply say(const Account& a, long long matchId, const Json::Value& text) {
        Json::Value body;
        body["message"] = text;
        return sendAs(a, "PUT", "/chat/" + std::to_string(matchId), body);
    }
    // The types used here are 0 to clear the relationship, 2 to mute and 3 to block. The
    // relationship is one-way: a is the one who mutes or blocks other.
    Reply relate(const Account& a, const Account& other, int type) {
        Json::Value body;
        body["other_user_id"] = Json::Int64(other.id);
        body["relationship_type"] = type;
        return sendAs(a, "POST", "/update_user_relationship", body);
    }
    // The chat pushes waiting for the account.
    std::vector<Json::Value> chatPushes(const Account& a) {
        std::vector<Json::Value> chats;
        // The reply is held in a variable because the loop walks a reference into its JSON, which
        // would dangle if the reply were a temporary.
        const Reply polled = poll(a.token);
        for (const Json::Value& m : polled.json["messages"])
            if (m["t"] == "c") chats.push_back(m);
        return chats;
    }
};

TEST_F(ChatRoutesTest, MessagesAreKeptPerMatchPushedAndCountedForTheReader) {
    Account ann = named("annie"), ben = named("benny"), cal = named("calum");
    const long long match = openMatch(ann, ben);
    ASSERT_GT(match, 0);

    // Markup is only text: kept and handed back as sent.
    Reply sent = say(ann, match, "<b>hi</b> & \xc3\xa9t\xc3\xa9");
    ASSERT_EQ(sent.status, 200) << sent.body;
    const long long cid = sent.json["cid"].asInt64();
    ASSERT_EQ(say(ben, match, "hello").status, 200);

    std::vector<Json::Value> pushes = chatPushes(ben);
    ASSERT_EQ(pushes.size(), 1u) << "one push, for annie's message only";
    // Comparing JSON values compares their types too, so the push must carry both ids as strings,
    // while the answer to the PUT gives cid as a number.
    EXPECT_EQ(pushes[0]["mid"], Json::Value(std::to_string(match)));
    EXPECT_EQ(pushes[0]["cid"], Json::Value(std::to_string(cid)));

    Reply one = getAs(ben, "/chat/" + std::to_string(cid));
    ASSERT_EQ(one.status, 200);
    EXPECT_EQ(one.json["m"], "<b>hi</b> & \xc3\xa9t\xc3\xa9");
    // The flag u marks the caller's own message: false for benny here, true for annie when she
    // lists the same message below.
    EXPECT_FALSE(one.json["u"].asBool());
    EXPECT_GE(one.json["t"].asInt(), 0);
    EXPECT_EQ(getAs(cal, "/chat/" + std::to_string(cid)).status, 404) << "not a message of cal's matches";

    Reply all = getAs(ann, "/chats", {{"id", std::to_string(match)}});
    ASSERT_EQ(all.status, 200);
    // In the list m tells whether the caller has muted the other player, while in a single message
    // it is the text.
    EXPECT_FALSE(all.json["m"].asBool());
    ASSERT_EQ(all.json["c"].size(), 2u);
    EXPECT_TRUE(all.json["c"][0]["u"].asBool()) << "oldest first, the caller's own marked";
    EXPECT_EQ(all.json["c"][1]["m"], "hello");
    EXPECT_EQ(getAs(cal, "/chats", {{"id", std::to_string(match)}}).status, 404);

    // The match record counts what each side received.
    auto countOf = [&](const Account& a) {
        const Reply list = getAs(a, "/matches");
        for (const Json::Value& m : list.json["m"])
            if (m["id"].asInt64() == match) return m["cc"].asInt();
        return -1;
    };
    // One each: annie received "hello" and benny the markup, so a sender's own message does not
    // add to his count.
    EXPECT_EQ(countOf(ann), 1);
    EXPECT_EQ(countOf(ben), 1);
}

TEST_F(ChatRoutesTest, BadMessagesAreRefusedAndNothingIsKept) {
    Account ann = named("annie"), ben = named("benny");
    const long long match = openMatch(ann, ben);
    struct Case {
        const char* what;
        Json::Value text;
        int error;
    };
    // The limit is counted in bytes and lies at 258: these 259 are refused, while 254 plus a
    // four-byte letter, 258 in all, pass further down.
    const std::vector<Case> cases = {
        {"empty", "", CHAT_MESSAGE_INVALID},
        {"not a text", 42, CHAT_MESSAGE_INVALID},
        {"over the limit", std::string(259, 'x'), CHAT_MESSAGE_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reply r = say(ann, match, c.text);
        EXPECT_EQ(r.status, 422);
        EXPECT_EQ(r.json["error"].asInt(), c.error);
    }
    // The bytes ff and fe occur in no valid UTF-8 text.
    Reply notText = sayRaw(ann, match, "\"bad \xff\xfe byte\"");
    EXPECT_EQ(notText.status, 422) << "not UTF-8";
    EXPECT_EQ(notText.json["error"].asInt(), CHAT_MESSAGE_INVALID);
    EXPECT_EQ(say(ann, match, std::string(255, 'x')).status, 200) << "what the field holds";
    EXPECT_EQ(say(ann, match, std::string(254, 'x') + "\xf0\x9f\x8e\xb1").status, 200)
        << "a four-byte letter typed into a field of 254 bytes";
    EXPECT_EQ(say(ann, 999999, "hi").status, 404);
    // The two are the messages of 255 and 258 bytes; none of the refused ones left a row.
    EXPECT_EQ(getAs(ann, "/chats", {{"id", std::to_string(match)}}).json["c"].size(), 2u);

    // Nobody writes into an invitation not yet accepted, nor into one rejected.
    chatPushes(ben);
    const long long invitation = challenge(ann, ben);
    const long long rejected = challenge(ben, ann);
    ASSERT_EQ(sendAs(ann, "PUT", "/reject/" + std::to_string(rejected)).status, 200);
    // Both players try in both matches, so the refusal holds for the one who invited as well as
    // for the one invited.
    for (long long id : {invitation, rejected})
        for (const Account* who : {&ann, &ben}) {
            Reply r = say(*who, id, "hi");
            EXPECT_EQ(r.status, 409);
            EXPECT_EQ(r.json["error"].asInt(), CHAT_NOT_OPEN);
            EXPECT_EQ(getAs(*who, "/chats", {{"id", std::to_string(id)}}).json["c"].size(), 0u);
        }
    EXPECT_TRUE(chatPushes(ben).empty());
}

TEST_F(ChatRoutesTest, MutingStopsPushesAndBlockingRefusesMessagesAndChallenges) {
    Account ann = named("annie"), ben = named("benny");
    const long long match = openMatch(ann, ben);
    ASSERT_EQ(relate(ben, ann, 2).status, 200);
    EXPECT_TRUE(getAs(ben, "/chats", {{"id", std::to_string(match)}}).json["m"].asBool());
    ASSERT_EQ(say(ann, match, "anyone?").status, 200) << "kept, but no push to who muted her";
    EXPECT_TRUE(chatPushes(ben).empty());

    ASSERT_EQ(relate(ben, ann, 3).status, 200);
    Reply refused = say(ann, match, "please");
    // The block has ended the match as well, yet the sender gets 403 and not 409: the block is
    // answered ahead of the closed match. Once it is lifted, the same match answers 409.
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.json["error"].asInt(), BLOCKED_BY_PLAYER);
    int status = 0;
    challenge(ann, ben, &status);
    EXPECT_EQ(status, 403) << "no challenge from a blocked player";
    EXPECT_EQ(say(ben, match, "bye").status, 409) << "the block ended their match, unplayed";

    Reply blocked = getAs(ben, "/user_relationships", {{"relationship_type", "3"}});
    ASSERT_EQ(blocked.status, 200);
    ASSERT_TRUE(blocked.json.isArray());
    ASSERT_EQ(blocked.json.size(), 1u);
    EXPECT_EQ(blocked.json[0]["id"].asInt64(), ann.id);
    EXPECT_EQ(blocked.json[0]["n"], "annie");
    EXPECT_EQ(getAs(ben, "/user_relationships", {{"relationship_type", "9"}}).status, 422);

    // Type 0 lifts the block. New challenges pass again, but nothing that the block ended is
    // reopened.
    ASSERT_EQ(relate(ben, ann, 0).status, 200);
    EXPECT_EQ(getAs(ben, "/user_relationships", {{"relationship_type", "3"}}).json.size(), 0u);
    EXPECT_EQ(say(ann, match, "friends again").status, 409) << "the ended match stays closed";
    challenge(ann, ben, &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(relate(ben, ann, 4).status, 422);
}

// The blocked player's list must not keep the blocker's turn for good: the invitation between them
// is declined and the match in play is forfeited by the one who blocked, in both lists.
TEST_F(ChatRoutesTest, BlockingEndsTheMatchesBetweenThePlayers) {
    Account ann = named("annie"), ben = named("benny"), cal = named("calum");
    const long long invitation = challenge(ann, ben);
    const long long inPlay = challenge(ben, ann);
    ASSERT_EQ(sendAs(ann, "PUT", "/accept/" + std::to_string(inPlay)).status, 200);
    const long long other = challenge(ben, cal);
    // An id is 0 when its challenge was refused, so one failure makes the whole product 0.
    ASSERT_GT(invitation * inPlay * other, 0);
    // The hundreds of ms hold the match's mode, so any value from 200 to 299 gives 2, a match in
    // play. A match missing from the list gives -1, which equals none of the expected modes.
    auto modeIn = [&](const Account& a, long long id) {
        const Reply list = getAs(a, "/matches");
        for (const Json::Value& m : list.json["m"])
            if (m["id"].asInt64() == id) return m["ms"].asInt() / 100;
        return -1;
    };
    ASSERT_EQ(modeIn(ann, inPlay), 2);

    ASSERT_EQ(relate(ben, ann, 3).status, 200);
    for (const Account& a : {ann, ben}) {
        EXPECT_EQ(modeIn(a, invitation), 5) << "declined";
        const int mode = modeIn(a, inPlay);
        EXPECT_TRUE(mode == 4 || mode == 5) << "ended, not in play: " << mode;
    }
    // Benny's invitation to calum is still open, so the block touched only the matches shared with
    // annie.
    EXPECT_EQ(modeIn(cal, other), 1) << "a third player's match stays";
}

class ChatFloodTest : public ChatRoutesTest {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stop();
        // The clock is set while the server is stopped, so that it starts on the test's time.
        settings.wallClock = [this] { return now.load(); };
        start();
    }
    // Atomic because the server reads it on its own threads while the test moves it on.
    std::atomic<long long> now{1800000000};
};

// 3,000 messages from one player over half an hour: ten a minute get through until the match
// keeps a hundred of his; the rest are refused, neither kept nor pushed. The other player's next
// poll holds every chat payload and the match's own news queued after them.
TEST_F(ChatFloodTest, AFloodKeepsAtMostTheLimitAndTheTurnComesInTheNextPoll) {
    Account ann = named("annie"), ben = named("benny");
    const long long match = openMatch(ann, ben);
    poll(ann.token);
    Json::Value body;
    // This request bypasses the fixture's send(), so the body has to bring the api number and the
    // token itself.
    body["api"] = API;
    body["auth_token"] = ann.token;
    body["message"] = std::string(255, 'x');
    const std::string text = compact(body), path = "/chat/" + std::to_string(match);
    auto c = client();
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    std::map<int, int> answers;
    for (int i = 0; i < 3000; ++i) {
        // The clock stands still within each hundred, so a hundred messages fall into one minute
        // and the 3,000 spread over thirty.
        if (i % 100 == 0) now += 60;
        const Reply r = toReply(c->Put(path.c_str(), text, "application/json"));
        // Key 0 counts the accepted messages, the other keys are error codes. A refusal without a
        // code would also land on 0 and upset the count of 100.
        ++answers[r.status == 200 ? 0 : r.json["error"].asInt()];
    }
    // Ten minutes of ten fill the match. The first nine refuse 90 each as too fast, 810 in all.
    // The tenth refuses its last 90 as full, as do the twenty minutes after it with 2,000, and 100
    // + 810 + 2,090 makes 3,000.
    EXPECT_EQ(answers[0], 100);
    EXPECT_EQ(answers[CHAT_TOO_FAST], 9 * 90) << "past ten a minute, until the tenth minute";
    EXPECT_EQ(answers[CHAT_FULL], 90 + 20 * 100) << "then the match keeps no more of his";
    EXPECT_EQ(rowCount("chats"), 100);
    EXPECT_EQ(getAs(ben, "/chats", {{"id", std::to_string(match)}}).json["c"].size(), 100u);

    // The match's news after the flood: ann gives up.
    ASSERT_EQ(sendAs(ann, "PUT", "/forfeit/" + std::to_string(match)).status, 200);
    const Reply polled = poll(ben.token);
    int chats = 0;
    bool news = false;
    for (const Json::Value& m : polled.json["messages"]) {
        if (m["t"] == "c") ++chats;
        // Match news counts only after the hundredth chat, so an earlier message of that type
        // cannot pass for the forfeit's.
        news = news || (m["t"] == "m" && chats == 100);
    }
    EXPECT_EQ(chats, 100);
    EXPECT_TRUE(news) << "the forfeit's push, after the chats, in the same poll";
    // The answer holds no "more" member, so the 100 long payloads and the news fitted into one
    // poll.
    EXPECT_FALSE(polled.json.isMember("more"));
}

}  // namespace
}  // namespace server
