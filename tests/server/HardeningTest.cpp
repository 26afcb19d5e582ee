// The server under hostile requests and many clients: what it refuses, what it logs, and that
// held polls never hold up the other calls.
#include <gtest/gtest.h>

#include <future>

#include "ServerFixture.h"
#include "server/ErrorCode.h"
#include "server/PushQueue.h"

namespace server {
namespace {

using HardeningTest = ServerFixture;

// Writes the request out byte by byte, so a test can send what a client library would refuse or
// correct. Each line in headers must bring its own line end, because Content-Length follows
// directly; it counts bytes, so bodies that are not UTF-8 are measured correctly too.
std::string request(const std::string& method, const std::string& target, const std::string& headers,
                    const std::string& body) {
    return method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The two texts go in unescaped, so broken bytes reach the server as they are.
std::string signUpBody(const std::string& username, const std::string& email) {
    return R"({"api": 20, "user": {"username": ")" + username + R"(", "email": ")" + email +
           R"(", "password": "secret-pw", "password_confirmation": "secret-pw"}})";
}

TEST_F(HardeningTest, RefusedRequestsAnswer4xxAndStoreNothing) {
    ASSERT_EQ(signUp("Alice", "alice@example.org", "secret-pw", "secret-pw").status, 200);
    // Counted after Alice signed up, so the comparison at the end shows that none of the refused
    // requests added an account or a session.
    const long long users = rowCount("users"), sessions = rowCount("sessions");
    const std::string json = "Content-Type: application/json\r\n";
    std::string manyHeaders;
    for (int i = 0; i < 100000; ++i) manyHeaders += "X-Filler-" + std::to_string(i) + ": x\r\n";

    struct Case {
        const char* name;
        std::string bytes;
        bool sendsBody;  // false: the header promises a body that never comes
        int status;
        int error;  // 0: not checked
    };
    // The body past the limit is 2 << 20 bytes, or 2,097,152 spaces. The two sign-ups with broken
    // text leave the error at 0 because their answer carries a list of codes, not one number; they
    // are checked by themselves after the loop.
    const Case cases[] = {
        {"deep JSON", request("POST", "/users/sign_up_guest", json, "{\"api\": 20, \"user\": " + std::string(2000, '[') +
                                                                     std::string(2000, ']') + "}"),
         true, 400, BAD_REQUEST},
        // Refused on its header alone, before any of the body is read.
        {"compressed body",
         "POST /users/sign_up_guest HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
         "Content-Encoding: gzip\r\nContent-Length: 1000000\r\n\r\n",
         false, 415, BAD_REQUEST},
        {"compressed transfer", request("POST", "/users/sign_up_guest", json + "Transfer-Encoding: gzip\r\n", ""), true,
         415, BAD_REQUEST},
        {"e-mail not UTF-8", request("POST", "/users/sign_up", json, signUpBody("Bob", "b\xff\xfe@example.org")), true,
         422, 0},
        {"user name not UTF-8", request("POST", "/users/sign_up", json, signUpBody("B\xc3(b", "bob@example.org")),
         true, 422, 0},
        {"login not UTF-8",
         request("POST", "/users/sign_in", json, "{\"api\": 20, \"login\": \"Alic\xe9\", \"password\": \"secret-pw\"}"),
         true, 422, WRONG_LOGIN},
        {"100,000 header lines", "GET /status HTTP/1.1\r\nHost: x\r\n" + manyHeaders + "\r\n", true, 431, BAD_REQUEST},
        {"one huge header", "GET /status HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(100000, 'a') + "\r\n\r\n", true,
         431, BAD_REQUEST},
        {"body past the limit", request("POST", "/users/sign_up_guest", json, std::string(2 << 20, ' ')), true, 413,
         BAD_REQUEST},
        {"not HTTP", "HELLO\r\n\r\n", true, 400, BAD_REQUEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own connection, so one the server closes after a refusal does not
        // spoil the next.
        RawConnection connection(port);
        ASSERT_TRUE(connection.connected());
        connection.send(c.bytes);
        std::string body;
        int status = connection.readStatus(&body);
        EXPECT_EQ(status, c.status) << body;
        Json::Value answer;
        Json::Reader().parse(body, answer);
        if (c.error) {
            EXPECT_EQ(answer["error"], Json::Value(c.error)) << body;
        }
    }
    // The texts that are not UTF-8 get the error of their member.
    RawConnection connection(port);
    connection.send(request("POST", "/users/sign_up", json, signUpBody("Bob", "b\xff@example.org")));
    std::string body;
    ASSERT_EQ(connection.readStatus(&body), 422);
    Json::Value answer;
    Json::Reader().parse(body, answer);
    EXPECT_EQ(answer["error"], codes({EMAIL_INVALID})) << body;
    // Sent on the same connection: a refused sign-up was still read to its end, so the server goes
    // on to the next request.
    connection.send(request("POST", "/users/sign_up", json, signUpBody("B\xc3(b", "bob@example.org")));
    ASSERT_EQ(connection.readStatus(&body), 422);
    Json::Reader().parse(body, answer);
    EXPECT_EQ(answer["error"], codes({USERNAME_INVALID})) << body;

    EXPECT_EQ(rowCount("users"), users);
    EXPECT_EQ(rowCount("sessions"), sessions);
    // The server still serves.
    EXPECT_EQ(signIn("alice", "secret-pw").status, 200);
}

TEST_F(HardeningTest, AForgedLogLineStaysOnOneLine) {
    RawConnection connection(port);
    // The path decodes to a line feed, then text shaped like another log entry, then a carriage
    // return. Written out as decoded, it would look like two requests in the log.
    connection.send("GET /status%0A200%20GET%20/forged%0D HTTP/1.1\r\nHost: x\r\n\r\n");
    ASSERT_EQ(connection.readStatus(), 404);
    std::vector<std::string> lines;
    // The line may be logged after the answer has gone out, so the log is read again until it
    // appears. The copy that held it is the one checked below.
    ASSERT_TRUE(eventually([&] {
        lines = logCopy();
        return std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.find("forged") != l.npos; });
    }));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
        if (line.find("forged") != std::string::npos) {
            // The line breaks must show as a backslash, an x and two digits, while the decoded
            // spaces stay spaces.
            EXPECT_EQ(line, "GET /status\\x0a200 GET /forged\\x0d 404");
        }
    }
}

TEST_F(HardeningTest, HeldPollsHoldUpNoOtherCall) {
    stop();
    settings.pushHold = std::chrono::seconds(60);  // far past the test: no poll ends by itself
    start();
    Reply alice = signUp("Alice", "alice@example.org", "secret-pw", "secret-pw");
    ASSERT_EQ(alice.status, 200);
    const std::string token = alice.json["auth_token"].asString();
    const long long id = alice.json["id"].asInt64();

    constexpr int POLLS = 200;
    // The connections must stay open for their polls to stay held, so the vector owns them until
    // the test closes them or ends.
    std::vector<std::unique_ptr<RawConnection>> polls;
    for (int i = 0; i < POLLS; ++i) {
        polls.push_back(std::make_unique<RawConnection>(port));
        ASSERT_TRUE(polls.back()->send("GET /push/poll?api=20&auth_token=" + token + " HTTP/1.1\r\nHost: x\r\n\r\n"));
    }
    // Without this wait the calls below could be answered before the polls were held, and the test
    // would show nothing.
    ASSERT_TRUE(eventually([&] { return server->pushQueue().waiting() == POLLS; }));

    // Every other call is answered while all of them are held. (How fast is the benchmark's to tell.)
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(toReply(client()->Get("/status")).status, 200);
    EXPECT_EQ(signIn("Alice", "secret-pw").status, 200);
    Json::Value check;
    check["auth_token"] = token;
    EXPECT_EQ(put("/check_session/" + std::to_string(id), check).status, 200);
    // A call that had to wait for a held poll would take about the 60 seconds of the hold, so 10
    // leaves room for a slow machine and still tells the two apart.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_EQ(server->pushQueue().waiting(), static_cast<size_t>(POLLS));

    // A poll whose client leaves frees its place at once, long before its hold is over.
    polls.front()->close();
    EXPECT_TRUE(eventually([&] { return server->pushQueue().waiting() == POLLS - 1; }));
    // With the one closed above, these 99 make 100 closed polls and leave 100 held.
    for (size_t i = 1; i < 100; ++i) polls[i]->close();
    EXPECT_TRUE(eventually([&] { return server->pushQueue().waiting() == POLLS - 100; }));

    // Each payload answers one of the polls still held, the oldest first.
    for (int i = 100; i < POLLS; ++i) server->pushQueue().queue(id, PushQueue::matchPayload(i, 1));
    // There are as many payloads as polls left, so each poll must get an answer; a payload given
    // to a closed connection would leave one of these without.
    for (size_t i = 100; i < polls.size(); ++i) {
        std::string body;
        ASSERT_EQ(polls[i]->readStatus(&body), 200);
        EXPECT_NE(body.find("\"mid\""), std::string::npos) << body;
    }
    // Rows are deleted once their answers are delivered, which may be shortly after the client has
    // read them.
    EXPECT_TRUE(eventually([&] { return rowCount("push_messages") == 0; }));
}

TEST_F(HardeningTest, APayloadQueuedAfterItsPollLeftWaitsForTheNextPoll) {
    stop();
    settings.pushHold = std::chrono::seconds(60);
    start();
    Reply guest = signUpGuest();
    const std::string token = guest.json["auth_token"].asString();
    {
        // The connection closes where this block ends, which is how the poll leaves.
        RawConnection gone(port);
        gone.send("GET /push/poll?api=20&auth_token=" + token + " HTTP/1.1\r\nHost: x\r\n\r\n");
        ASSERT_TRUE(eventually([&] { return server->pushQueue().waiting() == 1; }));
    }
    // The payload must be queued after the server has noticed the client is gone, or it would be
    // handed to the poll that is leaving.
    ASSERT_TRUE(eventually([&] { return server->pushQueue().waiting() == 0; }));
    server->pushQueue().queue(guest.json["id"].asInt64(), PushQueue::chatPayload(4, 9));
    EXPECT_EQ(rowCount("push_messages"), 1);

    Reply next = poll(token);
    ASSERT_EQ(next.status, 200);
    ASSERT_EQ(next.json["messages"].size(), 1u);
    EXPECT_EQ(next.json["messages"][0]["cid"], Json::Value("9"));
    EXPECT_TRUE(eventually([&] { return rowCount("push_messages") == 0; }));
}

// Runs the queue on a store of its own, with no server, to step through handing out, returning and
// delivering in a fixed order. A batch is kept in the store while it is on its way, and its rows
// go when it is reported delivered.
TEST(PushQueueTest, HandedOutPayloadsAreDeletedOnlyOnceDelivered) {
    std::string dir = makeTempDir("push-queue-test");
    {
        // The inner block ends the queue, the store and the database, in that order, before the
        // directory under them is removed.
        Database database(dir + "/server.db");
        Store store(database);
        PushQueue queue(store);
        const long long user = store.createGuest("en").id;
        // Call it only with a payload waiting: the callback writes to a local variable by
        // reference, and a poll that was held would outlive it.
        auto pollNow = [&] {
            // With payloads waiting, a poll is answered before poll() returns.
            PushQueue::Batch got;
            queue.poll(user, std::chrono::seconds(60), [&](PushQueue::Batch batch) { got = std::move(batch); });
            return got;
        };
        queue.queue(user, PushQueue::inGamePayload("f"));
        PushQueue::Batch first = pollNow();
        ASSERT_EQ(first.payloads.size(), 1u);
        // While the first answer is on its way a second poll gets only what came since.
        queue.queue(user, PushQueue::inGamePayload("l"));
        PushQueue::Batch second = pollNow();
        ASSERT_EQ(second.payloads.size(), 1u);
        EXPECT_EQ(second.payloads[0]["i"], Json::Value("l"));
        // The second did not reach its client: the next poll gets it again.
        queue.returned(user, second);
        PushQueue::Batch third = pollNow();
        ASSERT_EQ(third.payloads.size(), 1u);
        EXPECT_EQ(third.payloads[0]["i"], Json::Value("l"));
        // Delivering deletes only what the batch held.
        queue.delivered(user, first);
        // The store held f and l. Delivering the first batch removes f, so l is the one left until
        // the third batch is delivered.
        EXPECT_EQ(store.peekPush(user).size(), 1u);
        queue.delivered(user, third);
        EXPECT_TRUE(store.peekPush(user).empty());
    }
    // With an error code passed in, a failed removal does not throw and so does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace server
