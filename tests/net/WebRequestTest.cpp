/*
 * Checks web requests at three levels: encoding the parameters, turning a reply into a response
 * object, and whole exchanges with a local HTTP peer. An exchange test scripts the peer, sends
 * with a recorder as the callback, then steps the engine's frames until the recorder has been
 * called. The recorder copies what it needs into a Seen, which the test examines afterwards.
 * Time-outs count engine time, so a test reaches them by the length of the frames it steps and not
 * by waiting.
 */
#include "net/WebRequest.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/LocaliserFixture.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/net/HttpResponse.h"
#include "net/TestPeer.h"
#include "net/WebResponse.h"

namespace pool {
namespace {

using testing::TestPeer;
using Method = WebRequest::Method;

// Also used to compare bodies by value, so that spacing and member order do not matter. A text
// that does not parse fails the test and is shown, but the test runs on with whatever value came
// out.
Json::Value parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << text;
    return value;
}

// What one callback saw; the response itself lives only until the end of its frame.
struct Seen {
    // Counts instead of flagging, so a test can tell one answer from a second, unwanted one.
    int calls = 0;
    std::string url, error;
    WebResponseType type = WebResponseType::ERROR;
    long status = 0;
    // Both optionals stay empty unless a response of the matching type arrived, so testing them
    // also tests the type.
    std::optional<Json::Value> json;
    std::optional<std::string> text;
    long rawStatus = 0;
};

// The callback keeps a reference to seen, so the Seen must outlive the exchange, including a reply
// that arrives late.
WebRequest::Callback recorder(Seen& seen) {
    return [&seen](WebResponse* response) {
        ++seen.calls;
        seen.url = response->getUrl();
        seen.error = response->getError();
        seen.type = response->getType();
        seen.status = response->getStatusCode();
        // The data is an untyped pointer and the type alone tells which cast is valid. The value
        // is copied here because the pointer is no use after the frame.
        if (response->getType() == WebResponseType::JSON)
            seen.json = *static_cast<Json::Value*>(response->getData());
        if (response->getType() == WebResponseType::STRING)
            seen.text = *static_cast<std::string*>(response->getData());
        // A raw response can come without data, as the decoding test below shows, hence the extra
        // check for null.
        if (response->getType() == WebResponseType::RAW && response->getData())
            seen.rawStatus = static_cast<engine::HttpResponse*>(response->getData())->getResponseCode();
    };
}

TEST(WebRequestEncodingTest, QueryStringsFollowTheMembersInNameOrder) {
    struct Case {
        const char* params;
        const char* query;
    };
    // Items of an array are escaped one by one and joined by a bare comma. A fraction, a null or
    // an object writes nothing but keeps its separator: in {"a": 1.5, "b": 2} the member a
    // vanishes and "?&b=2" remains. The é becomes its two UTF-8 bytes, %C3%A9. Without members
    // there is not even a question mark.
    const Case cases[] = {
        {R"({"b": 2, "a": "x y"})", "?a=x%20y&b=2"},
        {R"({"on": true, "off": false})", "?off=false&on=true"},
        {R"({"ids": ["a b", "c&d"]})", "?ids=a%20b,c%26d"},
        {R"({"a": 1.5, "b": 2})", "?&b=2"},
        {R"({"n": null, "o": {"x": 1}, "z": -3})", "?&&z=-3"},
        {R"({"t": "~._-/?=é"})", "?t=~._-%2F%3F%3D%C3%A9"},
        {R"({})", ""},
        {"null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        EXPECT_EQ(WebRequest::encodeQuery(parse(c.params)), c.query);
    }
}

TEST(WebRequestEncodingTest, BodiesAreTheStyledTextWithoutLineBreaks) {
    std::string body =
        WebRequest::encodeBody(parse(R"({"user": {"language": "en"}, "api": 20, "auth_token": "t"})"));
    EXPECT_EQ(body.find('\n'), std::string::npos);
    EXPECT_EQ(body.find('\r'), std::string::npos);
    EXPECT_EQ(parse(body), parse(R"({"api": 20, "auth_token": "t", "user": {"language": "en"}})"));
    // Members in name order: "api" comes first.
    EXPECT_LT(body.find("\"api\""), body.find("\"auth_token\""));
    // A missing name would give npos, the largest value, and could pass this check; the comparison
    // of the parsed bodies above rules that out.
    EXPECT_LT(body.find("\"auth_token\""), body.find("\"user\""));
}

TEST(WebRequestDecodingTest, RepliesBecomeTheWantedForm) {
    struct Case {
        const char* name;
        WebResponseType wanted;
        std::string error;
        long status;
        std::string body;
        WebResponseType type;
        long resultStatus;
        std::string resultError;  // prefix
    };
    // The form of the error for a failed status: the code, then the client's own text, which is
    // empty here.
    const std::string failed = "code: 422\nerror: ";
    // A failed status with a readable JSON body still yields JSON data, while a failed text reply
    // becomes an error. Status -1 is an error even if the part received would parse. When a
    // successful reply does not parse, the parse failure replaces its status; a 500 with HTML
    // keeps the 500.
    const Case cases[] = {
        {"JSON success", WebResponseType::JSON, "", 200, R"({"a":1})", WebResponseType::JSON, 200, ""},
        {"JSON failure with a JSON body", WebResponseType::JSON, failed, 422, R"({"error":1})",
         WebResponseType::JSON, 422, failed},
        {"JSON failure with HTML", WebResponseType::JSON, "code: 500\nerror: ", 500, "<html>oops</html>",
         WebResponseType::ERROR, 500, "code: 500"},
        {"JSON success without a body", WebResponseType::JSON, "", 200, "", WebResponseType::ERROR,
         WebResponse::STATUS_JSON_PARSE_FAILED, "JSON parsing failed: "},
        {"JSON success with text", WebResponseType::JSON, "", 200, "not json", WebResponseType::ERROR,
         WebResponse::STATUS_JSON_PARSE_FAILED, "JSON parsing failed: not json"},
        {"text success", WebResponseType::STRING, "", 200, "hello", WebResponseType::STRING, 200, ""},
        {"text failure", WebResponseType::STRING, failed, 422, "hello", WebResponseType::ERROR, 422, failed},
        {"no connection, part of a body", WebResponseType::JSON, "code: -1\nerror: cut", -1, R"({"a":1})",
         WebResponseType::ERROR, -1, "code: -1"},
        {"raw failure keeps the error", WebResponseType::RAW, failed, 422, "x", WebResponseType::RAW, 422,
         failed},
        // The JSON reader throws on nesting beyond its stack limit: still only a parse failure.
        {"JSON nested too deep", WebResponseType::JSON, "", 200, std::string(5000, '['),
         WebResponseType::ERROR, WebResponse::STATUS_JSON_PARSE_FAILED, "JSON parsing failed: [[["},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebResponse* response =
            WebRequest::decodeResponse("http://peer/x", c.error, c.status, c.body, c.wanted);
        EXPECT_EQ(response->getType(), c.type);
        EXPECT_EQ(response->getStatusCode(), c.resultStatus);
        // rfind from position 0 tests for a prefix. An empty prefix matches everything, so the
        // next line also requires the error to be empty exactly when none is expected.
        EXPECT_EQ(response->getError().rfind(c.resultError, 0), 0u) << response->getError();
        EXPECT_EQ(response->getError().empty(), c.resultError.empty());
        // Errors carry no data. The raw case has none either, because decodeResponse is handed
        // only the body text and no engine response.
        EXPECT_EQ(response->getData() == nullptr,
                  c.type == WebResponseType::ERROR || c.type == WebResponseType::RAW);
        EXPECT_EQ(response->getUrl(), "http://peer/x");
        // Gives up the reference from decodeResponse; the response must not be used after this.
        response->release();
    }
}

class WebRequestTest : public testing::LocaliserFixture {
  protected:
    // With the default of no time-out, a slow machine cannot turn an expected answer into a
    // timed-out one.
    static void send(const std::string& url, const Json::Value& params, Method method, Seen& seen,
                     WebResponseType type = WebResponseType::JSON, int timeout = WebRequest::NO_TIMEOUT,
                     std::vector<std::string> headers = {}) {
        WebRequest::request(url, headers, params, method, recorder(seen), type, timeout, false);
    }

    // Steps frames of length zero: callbacks are delivered while engine time stands still, so
    // waiting here uses up none of a request's time-out. False means that no answer came before
    // the deadline of stepUntil.
    static bool answered(const Seen& seen) {
        return TestPeer::stepUntil([&] { return seen.calls > 0; });
    }

    // Each test gets its own peer with an empty script and record. Its destructor lets held
    // replies go before it stops the server.
    TestPeer peer;
};

TEST_F(WebRequestTest, GetAndDeleteCarryTheQueryStringAndTheResponseUrlDoesNot) {
    peer.script("GET", "/matches", {200, R"({"ok": true})"});
    peer.script("DELETE", "/matches/4", {200, R"({})"});
    // Both requests are under way together, so each needs a Seen of its own.
    Seen get, del;
    send(peer.url() + "matches", parse(R"({"b": 2, "a": "x y"})"), Method::GET, get, WebResponseType::JSON,
         WebRequest::NO_TIMEOUT, {"Accept: application/json"});
    send(peer.url() + "matches/4", parse(R"({"api": 20})"), Method::DELETE, del);
    ASSERT_TRUE(answered(get));
    ASSERT_TRUE(answered(del));

    ASSERT_EQ(peer.count("/matches"), 1u);
    TestPeer::Received r = peer.received("/matches")[0];
    // The peer keeps the query as it came over the wire, so this checks the escaping itself and
    // not a decoded value.
    EXPECT_EQ(r.query, "?a=x%20y&b=2");
    EXPECT_EQ(r.body, "");
    // The peer rebuilds each header as "Name: value", the same form in which it was passed to
    // send.
    EXPECT_NE(std::find(r.headers.begin(), r.headers.end(), "Accept: application/json"), r.headers.end());
    EXPECT_EQ(peer.received("/matches/4")[0].query, "?api=20");

    EXPECT_EQ(get.calls, 1);
    EXPECT_EQ(get.url, peer.url() + "matches");
    EXPECT_EQ(get.error, "");
    EXPECT_EQ(get.status, 200);
    ASSERT_TRUE(get.json);
    EXPECT_EQ((*get.json)["ok"], Json::Value(true));
}

TEST_F(WebRequestTest, PostAndPutSendTheJsonBodyWithoutAQueryString) {
    peer.script("POST", "/users/sign_in", {201, R"({"id": 3})"});
    Seen post, put;
    Json::Value params = parse(R"({"login": "ann", "api": 20})");
    send(peer.url() + "users/sign_in", params, Method::POST, post);
    send(peer.url() + "users/link_device/3", params, Method::PUT, put);
    ASSERT_TRUE(answered(post));
    ASSERT_TRUE(answered(put));

    TestPeer::Received r = peer.received("/users/sign_in")[0];
    EXPECT_EQ(r.query, "");
    EXPECT_EQ(r.body.find('\n'), std::string::npos);
    EXPECT_EQ(parse(r.body), params);
    EXPECT_EQ(peer.received("/users/link_device/3")[0].method, "PUT");
    EXPECT_EQ(post.status, 201);
    EXPECT_EQ(post.error, "");

    // Unscripted: 404 with a JSON body that still arrives as data.
    EXPECT_EQ(put.status, 404);
    // The error is set although the type is JSON, so a callback cannot take JSON data as a sign of
    // success.
    EXPECT_EQ(put.error, "code: 404\nerror: ");
    EXPECT_EQ(put.type, WebResponseType::JSON);
}

TEST_F(WebRequestTest, TheTimeOutAnswersOnceAndTheLateReplyIsIgnored) {
    TestPeer::Reply late{200, R"({"late": true})"};
    late.held = true;
    peer.script("GET", "/slow", late);
    Seen seen;
    send(peer.url() + "slow", Json::Value(), Method::GET, seen, WebResponseType::JSON, 30);
    // Waits until the peer has the request, again with frames of length zero, so the whole 30
    // seconds are still to run.
    ASSERT_TRUE(TestPeer::stepUntil([&] { return peer.count("/slow") == 1; }));

    // 29.5 seconds stay below the limit and the next 0.5 reach exactly 30. Both numbers are exact
    // as floats, so rounding cannot shift the moment.
    engine::Director::getInstance()->stepFrame(29.5f);
    EXPECT_EQ(seen.calls, 0);
    engine::Director::getInstance()->stepFrame(0.5f);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.status, WebResponse::STATUS_TIMED_OUT);
    EXPECT_EQ(seen.error, "timed out");
    EXPECT_EQ(seen.type, WebResponseType::ERROR);
    EXPECT_EQ(seen.url, peer.url() + "slow");

    // The reply now arrives and finds nobody.
    peer.releaseHeld();
    // Steps on until the released answer is no longer in flight, so a second callback would have
    // been counted by the check below.
    TestPeer::stepFor(std::chrono::milliseconds(300), 1.0f);
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(WebRequestTest, AReplyBeforeTheTimeOutCancelsIt) {
    peer.script("GET", "/quick", {200, "{}"});
    Seen seen;
    send(peer.url() + "quick", Json::Value(), Method::GET, seen, WebResponseType::JSON, 30);
    ASSERT_TRUE(answered(seen));
    // One frame past the 30 seconds: a time-out still pending would fire now and raise calls to 2.
    engine::Director::getInstance()->stepFrame(31.0f);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.status, 200);
}

TEST_F(WebRequestTest, FailuresOfTheTransportAndOfTheBody) {
    TestPeer::Reply broken;
    broken.broken = true;
    peer.script("GET", "/broken", broken);
    peer.script("GET", "/html", {500, "<html>down</html>", "text/html"});
    peer.script("GET", "/empty", {200, ""});

    Seen refused, cut, html, empty;
    // Relies on nothing listening on port 9 of this machine, so the connection is refused.
    send("http://127.0.0.1:9/nothing", Json::Value(), Method::GET, refused);
    send(peer.url() + "broken", Json::Value(), Method::GET, cut);
    send(peer.url() + "html", Json::Value(), Method::GET, html);
    send(peer.url() + "empty", Json::Value(), Method::GET, empty);
    for (Seen* seen : {&refused, &cut, &html, &empty}) ASSERT_TRUE(answered(*seen));

    // A refused connection and a transfer cut off halfway look the same to the caller: status -1
    // and no data.
    for (Seen* seen : {&refused, &cut}) {
        EXPECT_EQ(seen->status, WebResponse::STATUS_NO_CONNECTION);
        EXPECT_EQ(seen->type, WebResponseType::ERROR);
        EXPECT_EQ(seen->error.rfind("code: -1\nerror: ", 0), 0u) << seen->error;
        EXPECT_GT(seen->error.size(), std::string("code: -1\nerror: ").size()) << "the client's own text";
    }
    EXPECT_EQ(html.status, 500);
    EXPECT_EQ(html.type, WebResponseType::ERROR);
    EXPECT_EQ(html.error.rfind("code: 500", 0), 0u);
    // The peer did answer 200, but an empty body is not JSON, so the caller sees the parse failure
    // instead of that status. The error ends after its prefix because it quotes the body, which is
    // empty.
    EXPECT_EQ(empty.status, WebResponse::STATUS_JSON_PARSE_FAILED);
    EXPECT_EQ(empty.error, "JSON parsing failed: ");
}

TEST_F(WebRequestTest, TextAndRawReplies) {
    // One scripted reply serves both requests, since the peer repeats the last one. The bytes 3
    // and 4 show that text is passed on unchanged; the second escape ends before the z, which is
    // no hex digit.
    peer.script("GET", "/file/bundle", {200, "PK\x03\x04zip", "application/zip"});
    Seen raw, text;
    send(peer.url() + "file/bundle", Json::Value(), Method::GET, raw, WebResponseType::RAW);
    send(peer.url() + "file/bundle", Json::Value(), Method::GET, text, WebResponseType::STRING);
    ASSERT_TRUE(answered(raw));
    ASSERT_TRUE(answered(text));
    EXPECT_EQ(raw.type, WebResponseType::RAW);
    // Raw data is the engine's own response, so the status can be read from it directly.
    EXPECT_EQ(raw.rawStatus, 200);
    ASSERT_TRUE(text.text);
    EXPECT_EQ(*text.text, "PK\x03\x04zip");
}

TEST_F(WebRequestTest, FailedExchangesAreLoggedWithoutSecrets) {
    peer.script("POST", "/users/sign_in", {422, R"({"error": 10207})"});
    // Must exist before the requests are sent, or their log lines would be missed.
    engine::LogCapture log;
    Seen get, post;
    send(peer.url() + "users/sign_in", parse(R"({"api": 20, "auth_token": "tok123", "password": "hunter2"})"),
         Method::POST, post);
    // Not scripted, so the peer answers 404 and this exchange fails too.
    send(peer.url() + "nothing", parse(R"({"auth_token": "tok456", "api": 20})"), Method::GET, get);
    ASSERT_TRUE(answered(post));
    ASSERT_TRUE(answered(get));
    EXPECT_TRUE(log.contains("users/sign_in"));
    EXPECT_TRUE(log.contains("auth_token=[redacted]"));
    // Covers both ways a secret travels: tok456 in the query string of the GET, tok123 and hunter2
    // in the body of the POST.
    for (const char* secret : {"tok123", "tok456", "hunter2"}) EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(WebRequestTest, DisplayTextsOfStatuses) {
    addText("error_00001", "en", "Too slow");
    addText("error_00002", "en", "Unavailable");
    addText("error_00003", "en", "Who are you");
    struct Case {
        long status;
        const char* text;
    };
    // -255 has a text of its own, -1 shares one with 500, 502, 503 and 504, and 401 has the third.
    // The remaining statuses, 404, 400 and 200, keep the text given to the response.
    const Case cases[] = {{-255, "Too slow"},   {-1, "Unavailable"},  {500, "Unavailable"},
                          {502, "Unavailable"}, {503, "Unavailable"}, {504, "Unavailable"},
                          {401, "Who are you"}, {404, "own text"},    {400, "own text"},
                          {200, "own text"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Built directly, without an exchange, and given back through release rather than delete.
        auto* response = new WebResponse("u", "own text", nullptr, WebResponseType::ERROR, c.status);
        EXPECT_EQ(response->getErrorMessage(), c.text);
        response->release();
    }
}

}  // namespace
}  // namespace pool
