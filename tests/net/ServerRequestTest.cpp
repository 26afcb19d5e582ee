/*
 * Runs the server client against a scripted peer and checks the requests sent, the answers passed
 * to callbacks and the events raised. An answered call reaches its callback. An unreachable one
 * gets no callback: the client fetches the status document, whose content picks the event. A
 * time-out gives both a callback and an event. Events wait in the notification queue until they
 * are drained, so tests first step frames until a request count or a callback shows that the work
 * is done.
 */
#include "net/ServerRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "net/ServerClientFixture.h"

namespace pool {
namespace {

using testing::Answer;
using testing::parseJson;
using testing::TestPeer;
using Method = ServerRequest::Method;
using Events = std::vector<std::string>;

class ServerRequestTest : public testing::ServerClientFixture {
  protected:
    // The user and token are stored before init runs again, so that the client starts with this
    // session.
    void signIn(int user, const std::string& token) {
        setConfigInt(ServerRequest::USER_KEY, user, true);
        setConfigStr(ServerRequest::SESSION_KEY, token, true);
        ServerRequest::init(API, peer.url(), peer.url() + "status", false);
    }

    // The client takes such a reply as unreachable, which sends a read again and finally leads to
    // the status document.
    static TestPeer::Reply broken() {
        TestPeer::Reply reply;
        reply.broken = true;
        return reply;
    }
};

TEST_F(ServerRequestTest, CallsAreFramedWithApiAndTheStoredToken) {
    peer.script("GET", "/matches/17", {200, "{}"});
    peer.script("POST", "/users/rate", {200, "{}"});
    peer.script("DELETE", "/favourites", {200, "{}"});

    Answer get, post, del;
    // This overload appends the number to the path, giving /matches/17. The space in the zone is
    // sent as %20.
    ServerRequest::requestServer("matches", 17, parseJson(R"({"lu": 5, "zone": "a b"})"), Method::GET,
                                 testing::recordInto(get));
    call("favourites", Json::Value(), Method::DELETE, del);
    ASSERT_TRUE(answered(get));
    ASSERT_TRUE(answered(del));
    // Signed out: "api" alone, also on DELETE, and only in the query string.
    EXPECT_EQ(peer.received("/matches/17")[0].query, "?api=20&lu=5&zone=a%20b");
    EXPECT_EQ(peer.received("/favourites")[0].query, "?api=20");

    signIn(8, "secret-token");
    call("users/rate", Json::Value(), Method::POST, post);
    ASSERT_TRUE(answered(post));
    TestPeer::Received r = peer.received("/users/rate")[0];
    EXPECT_EQ(r.query, "");
    // A POST carries api and the token in its JSON body and leaves the query empty. Parsing both
    // sides keeps member order out of the comparison.
    EXPECT_EQ(parseJson(r.body), parseJson(R"({"api": 20, "auth_token": "secret-token"})"));
    for (const char* header : {"Content-Type: application/json", "Accept: application/json"})
        EXPECT_NE(std::find(r.headers.begin(), r.headers.end(), header), r.headers.end()) << header;

    // After logging out the token must be gone from the next request, which is the second one on
    // this path and so has index 1.
    ServerRequest::logout();
    Answer after;
    call("users/rate", Json::Value(), Method::POST, after);
    ASSERT_TRUE(answered(after));
    EXPECT_EQ(parseJson(peer.received("/users/rate")[1].body), parseJson(R"({"api": 20})"));
    EXPECT_FALSE(ServerRequest::isLoggedIn());
}

TEST_F(ServerRequestTest, AnUnreachableReadIsSentThreeTimesThenTheStatusDocumentDecides) {
    peer.script("GET", "/matches", broken());
    peer.script("GET", "/status", {200, R"({"status": "up"})"});
    Answer answer;
    call("matches", parseJson(R"({"lu": 1})"), Method::GET, answer);
    ASSERT_TRUE(statusChecked());

    // The first send and two repeats. The single scripted reply serves all three, and each repeat
    // has the same query, so the parameters are not added twice.
    EXPECT_EQ(peer.count("/matches"), 3u);
    for (const TestPeer::Received& r : peer.received("/matches")) EXPECT_EQ(r.query, "?api=20&lu=1");
    EXPECT_EQ(peer.count("/status"), 1u);
    EXPECT_EQ(peer.received("/status")[0].query, "") << "neither api nor token";
    EXPECT_EQ(events.drain(), Events{"server_unreachable"}) << "up, but the call failed";
    // The caller hears nothing: the event stands in for the callback.
    EXPECT_EQ(answer.calls, 0);
}

TEST_F(ServerRequestTest, OnlyReadsAreSentAgain) {
    struct Case {
        const char* method;
        Method type;
        int status;
    };
    // A 404 on a write counts as unreachable just like the 500s. Each method gets a path of its
    // own, so the count for each case starts at zero.
    const Case cases[] = {
        {"POST", Method::POST, 503}, {"PUT", Method::PUT, 500}, {"DELETE", Method::DELETE, 404}};
    peer.script("GET", "/status", {200, R"({"status": "up"})"});
    // The peer counts status requests over the whole test, so the case at hand has to wait for the
    // first, second or third.
    size_t checks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        std::string path = std::string("/write_") + c.method;
        peer.script(c.method, path, {c.status, "{}"});
        Answer answer;
        // The peer's paths begin with a slash and the client's do not, so it is cut off here.
        call(path.substr(1), Json::Value(), c.type, answer);
        ASSERT_TRUE(statusChecked(++checks));
        EXPECT_EQ(peer.count(path), 1u);
        EXPECT_EQ(answer.calls, 0);
    }
    EXPECT_EQ(events.drain(), Events(3, "server_unreachable"));
}

TEST_F(ServerRequestTest, AReadThatGetsThroughOnTheSecondSendCallsBackOnce) {
    peer.script("GET", "/matches", {broken(), {200, R"({"m": []})"}});
    Answer answer;
    call("matches", Json::Value(), Method::GET, answer);
    ASSERT_TRUE(answered(answer));
    // More frames pass so that a second callback or a late status request would be noticed.
    TestPeer::stepFor(std::chrono::milliseconds(100));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(peer.count("/matches"), 2u);
    EXPECT_EQ(peer.count("/status"), 0u);
    EXPECT_TRUE(events.drain().empty());
}

TEST_F(ServerRequestTest, ServerErrorCodesBecomeLocalisedTexts) {
    addText("error_10200", "en", "Bad name");
    addText("error_10203", "en", "Bad e-mail");
    struct Case {
        const char* body;
        const char* error;
    };
    // Codes are looked up as texts and joined with a comma, and a plain string is used as it is.
    // An error that yields no text becomes a single space, not an empty string, because an empty
    // error is what a successful call reports. A null or missing "error" gives the general text
    // with the status code.
    const Case cases[] = {
        {R"({"error": [10200, 10203]})", "Bad name, Bad e-mail"},
        {R"({"error": 10203})", "Bad e-mail"},
        {R"({"error": "Plain words"})", "Plain words"},
        {R"({"error": ""})", " "},
        {R"({"error": 99999})", " "},  // no text for the code
        {R"({"error": {"a": 1}})", " "},
        {R"({"error": null})", "code: 422\nerror: "},
        {R"({"other": 1})", "code: 422\nerror: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        peer.script("POST", "/users/sign_up", {422, c.body});
        Answer answer;
        call("users/sign_up", Json::Value(), Method::POST, answer);
        ASSERT_TRUE(answered(answer));
        EXPECT_EQ(answer.status, 422);
        EXPECT_EQ(answer.error, c.error);
    }
    // A 422 is an answer from a working server, so it raises no event.
    EXPECT_TRUE(events.drain().empty());
}

TEST_F(ServerRequestTest, StatusDocuments) {
    struct Case {
        const char* name;
        TestPeer::Reply reply;
        bool afterFailure;
        const char* event;
    };
    // Only the exact text "up" counts as up. Any other JSON answer with status 200 means
    // maintenance, while a body that is not JSON or a failing status means unreachable, even if
    // the body says "up". After a failed call, "up" is also reported as unreachable.
    const Case cases[] = {
        {"up", {200, R"({"status": "up"})"}, false, "server_up"},
        {"up after a failure", {200, R"({"status": "up"})"}, true, "server_unreachable"},
        {"capitals", {200, R"({"status": "UP"})"}, false, "server_maintenance"},
        {"missing", {200, R"({"message": "back soon"})"}, false, "server_maintenance"},
        {"null", {200, R"({"status": null})"}, false, "server_maintenance"},
        {"not a text", {200, R"({"status": 1})"}, false, "server_maintenance"},
        {"not an object", {200, R"(["up"])"}, false, "server_maintenance"},
        {"not JSON", {200, "up", "text/plain"}, false, "server_unreachable"},
        {"failure status", {503, R"({"status": "up"})"}, false, "server_unreachable"},
    };
    size_t checks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.script("GET", "/status", c.reply);
        // A new recorder for each case hears only that case's event, while the fixture's own
        // recorder goes on collecting them all.
        testing::EventRecorder heard({"server_up", "server_unreachable", "server_maintenance"});
        ServerRequest::checkMaintenance(c.afterFailure);
        ASSERT_TRUE(statusChecked(++checks));
        EXPECT_EQ(heard.drain(), Events{c.event});
        if (std::string(c.event) == "server_maintenance") {
            // The maintenance event carries the response as its user data, so a listener can read
            // the document.
            auto* response = static_cast<WebResponse*>(heard.lastUserData());
            ASSERT_NE(response, nullptr);
            EXPECT_EQ(response->getUrl(), peer.url() + "status");
        }
    }
}

// The queued event holds a bare pointer, so the response must be kept alive until the event is
// dispatched, however many frames that takes.
TEST_F(ServerRequestTest, TheMaintenanceResponseOutlivesItsFrame) {
    peer.script("GET", "/status", {200, R"({"status": "maintenance"})"});
    ServerRequest::checkMaintenance(false);
    ASSERT_TRUE(statusChecked());
    // Frames pass (and autorelease pools drain) before the queue is drained.
    for (int i = 0; i < 3; ++i) engine::Director::getInstance()->stepFrame(0.1f);
    ASSERT_EQ(events.drain(), Events{"server_maintenance"});
    // Read straight after the drain, with no frame in between.
    auto* response = static_cast<WebResponse*>(events.lastUserData());
    EXPECT_EQ((*static_cast<Json::Value*>(response->getData()))["status"].asString(), "maintenance");
}

TEST_F(ServerRequestTest, ARejectedSessionIsReportedOnlyWhileSignedIn) {
    peer.script("PUT", "/check_session/8", {401, R"({"error": 10103})"});
    addText("error_10103", "en", "Not signed in");
    signIn(8, "old-token");
    Answer answer;
    call("check_session/8", Json::Value(), Method::PUT, answer);
    // A rejected session still reaches the callback with its localised text; the event comes in
    // addition.
    ASSERT_TRUE(answered(answer));
    EXPECT_EQ(answer.status, 401);
    EXPECT_EQ(answer.error, "Not signed in");
    EXPECT_EQ(events.drain(), Events{"authorisation_failed"});

    ServerRequest::logout();
    Answer signedOut;
    call("check_session/8", Json::Value(), Method::PUT, signedOut);
    ASSERT_TRUE(answered(signedOut));
    EXPECT_EQ(signedOut.status, 401);
    // The recorder keeps what it heard before, so the same single entry means that the second 401
    // added none.
    EXPECT_EQ(events.drain(), Events{"authorisation_failed"}) << "nothing more";
}

TEST_F(ServerRequestTest, ATimeOutReportsTheServerUnreachableAndCallsBack) {
    TestPeer::Reply slow{200, "{}"};
    // The peer receives the request but withholds the answer until releaseHeld.
    slow.held = true;
    peer.script("GET", "/matches", slow);
    Answer answer;
    call("matches", Json::Value(), Method::GET, answer);
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/matches") == 1; }));
    // The time-out counts frame time, so the test need not wait: 29 seconds are not enough, and
    // one more reaches the limit of 30.
    engine::Director::getInstance()->stepFrame(29.0f);
    EXPECT_EQ(answer.calls, 0);
    engine::Director::getInstance()->stepFrame(1.0f);
    ASSERT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.status, WebResponse::STATUS_TIMED_OUT);
    EXPECT_EQ(events.drain(), Events{"server_unreachable"});

    // The answer now comes after the time-out and must be ignored, or the callback would run
    // twice.
    peer.releaseHeld();
    TestPeer::stepFor(std::chrono::milliseconds(200));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(peer.count("/matches"), 1u) << "a time-out is not sent again";
}

// The argument is compared with the API number given to init, which is 20. An equal or lower
// number is valid, and a higher one requires an update.
TEST_F(ServerRequestTest, VersionsAreCompared) {
    ServerRequest::compareVersion(20);
    ServerRequest::compareVersion(21);
    ServerRequest::compareVersion(3);
    EXPECT_EQ(events.drain(), (Events{"version_valid", "update_required", "version_valid"}));
}

// The statuses do not form a range: 501 lies among unreachable ones but is not one, and 404 is
// unreachable while 400, 401 and 422 count as answers.
TEST(ServerUnreachableStatusTest, Statuses) {
    for (long status : {-1L, 404L, 500L, 502L, 503L, 504L})
        EXPECT_TRUE(isServerUnreachable(status)) << status;
    for (long status : {-255L, -254L, 200L, 400L, 401L, 422L, 501L})
        EXPECT_FALSE(isServerUnreachable(status)) << status;
}

}  // namespace
}  // namespace pool
