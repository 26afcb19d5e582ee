/*
 * Checks what the server demands of a request before a route acts on it: the API version, a JSON
 * object as body, a served path and method, and whole numbers within the signed 64-bit range. The
 * FramingTest cases send HTTP requests to the fixture's server and compare the status and error
 * code, while the two plain suites call the parsing functions of Framing directly. The number
 * range is therefore covered twice, once on the functions and once on the answers of the routes.
 */
#include "server/Framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "ServerFixture.h"

namespace server {
namespace {

using FramingTest = ServerFixture;

// The request names no API version and still gets 200, so the version check must not apply to this
// path.
TEST_F(FramingTest, StatusDocumentIsServedWithoutFraming) {
    Reply reply = toReply(client()->Get("/status"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json["status"].asString(), "up");
}

// A version that cannot be read as a whole number gets 400, while a readable one below 20 gets
// 426, so a client can tell a faulty request from the need to update.
TEST_F(FramingTest, ApiVersionIsCheckedInBodyAndQuery) {
    struct Case {
        const char* name;
        Json::Value api;  // null: not sent
        int status;
        int error;  // 0: none
    };
    const Case cases[] = {
        {"current", 20, 200, 0},
        {"newer", 21, 200, 0},
        {"as text", "20", 200, 0},
        {"missing", Json::Value(), 400, API_MISSING},
        {"not a number", "twenty", 400, API_MISSING},
        {"real", 20.5, 400, API_MISSING},
        {"older", 19, 426, UPDATE_REQUIRED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value body;
        body["api"] = c.api;
        Reply reply = post("/users/sign_up_guest", body);
        EXPECT_EQ(reply.status, c.status) << reply.body;
        if (c.error) {
            EXPECT_EQ(reply.json["error"], Json::Value(c.error));
        }
        // An outdated client learns the minimum, which is what its version check compares with.
        if (c.status == 426) {
            EXPECT_EQ(reply.json["v"], Json::Value(20));
        }
    }
    // The query string of a GET.
    Reply old = get("/push/poll", {{"api", "19"}});
    EXPECT_EQ(old.status, 426);
    EXPECT_EQ(old.json["v"], Json::Value(20));
    // Trailing characters spoil the whole value: 20x is not read as 20 but answered as if no
    // version had been given.
    EXPECT_EQ(get("/push/poll", {{"api", "20x"}}).json["error"], Json::Value(API_MISSING));
}

TEST_F(FramingTest, MalformedBodiesGetAClearError) {
    // The first body is not JSON at all. The other two are valid JSON, but their top level is an
    // array and a string instead of an object, which earns the same error.
    for (const char* body : {"{not json", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(body);
        Reply reply = toReply(client()->Post("/users/sign_up_guest", body, "application/json"));
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.json["error"], Json::Value(BAD_REQUEST));
    }
}

TEST_F(FramingTest, UnservedPathsAndMethodsAnswer404Json) {
    auto c = client();
    // Each request carries version 20, in the query or in the body, so the version check has no
    // reason to refuse it and the 404 comes from the path or method alone.
    const httplib::Result results[] = {
        c->Get("/nothing/here?api=20"),
        c->Post("/users/sign_in_everywhere", "{\"api\":20}", "application/json"),
        c->Get("/users/sign_in?api=20"),  // served, but only for POST
        c->Delete("/users/link_device/1?api=20"),
        c->Put("/users/link_device/abc", "{\"api\":20}", "application/json"),
    };
    for (const auto& result : results) {
        Reply reply = toReply(result);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.json["error"], Json::Value(UNKNOWN_PATH));
    }
}

TEST(FramingParseInteger, AcceptsOnlyPlainDecimals) {
    EXPECT_EQ(Framing::parseInteger("20"), 20);
    EXPECT_EQ(Framing::parseInteger("-3"), -3);
    // A lenient conversion such as strtoll would skip the leading space, read 20x as 20 and clamp
    // the last text, which is too large for 64 bits. Here each of them must give no value.
    for (const char* bad : {"", " 20", "20 ", "20x", "0x14", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Framing::parseInteger(bad).has_value());
    }
}

TEST(FramingInteger, ReadsWholeNumbersOfTheSigned64BitRangeOnly) {
    struct Case {
        const char* text;  // a JSON value
        std::optional<long long> expected;
    };
    // The limits themselves are accepted and one step beyond is refused, both as a number and as
    // text. 7.0 passes because its fraction is zero. true and null give no value, although
    // JsonCpp's own asInt64 would turn them into 1 and 0.
    const Case cases[] = {
        {"7", 7},
        {"-7", -7},
        {"7.0", 7},
        {"\"7\"", 7},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"1e19", std::nullopt},
        {"-1e19", std::nullopt},
        {"7.5", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"\"9223372036854775808\"", std::nullopt},
        {"[7]", std::nullopt},
    };
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json::Value value;
        const std::string text = c.text;
        // JsonCpp's default settings allow a bare value such as 7 at the top level. The assertion
        // stops the test on a parse failure, so an unset value is never compared.
        ASSERT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, nullptr));
        EXPECT_EQ(Framing::integer(value), c.expected);
        Json::Value object(Json::objectValue);
        object["n"] = value;
        EXPECT_EQ(Framing::integerMember(object, "n"), c.expected);
    }
    // JsonCpp treats a member lookup on a string as an error, so integerMember has to check the
    // type before it looks.
    EXPECT_FALSE(Framing::integerMember(Json::Value("text"), "n").has_value()) << "not an object";
}

// A whole number beyond the signed 64-bit range, as an integer or as a real, anywhere in a body,
// is refused before any route reads it.
TEST_F(FramingTest, NumbersBeyondTheSigned64BitRangeAre400OnEveryRoute) {
    // A signed-in player's token goes into each body, so a missing sign-in cannot be the cause of
    // a refusal.
    const Player me = guest();
    const std::string id = std::to_string(me.id);
    const struct {
        const char* method;
        std::string path;
        const char* member;
    } routes[] = {
        {"POST", "/spin_wheel", "displacement"},
        {"POST", "/spin_wheel", "pos"},
        {"POST", "/play_rebound", "cue_id"},
        {"POST", "/mini_game_competitions/enter", "id"},
        {"POST", "/mini_game_competitions/play", "id"},
        {"POST", "/mini_game_competitions/view_result", "id"},
        {"POST", "/knockout_tournaments/enter", "id"},
        {"POST", "/update_user_relationship", "other_user_id"},
        {"POST", "/use_boost", "match_id"},
        {"POST", "/users/link_facebook", "id"},
        {"PUT", "/users/" + id, "equipped_cue_id"},
        {"PUT", "/buy_item/1", "credit_type"},
        {"PUT", "/play/1", "force_x"},
    };
    // The first value is one above the signed maximum and the second is the unsigned 64-bit
    // maximum. The rest are written as reals; -9.3e18 lies just below the minimum of about
    // -9.22e18.
    for (const char* big : {"9223372036854775808", "18446744073709551615", "1e19", "-9.3e18", "1e300"}) {
        for (const auto& route : routes) {
            SCOPED_TRACE(std::string(route.method) + " " + route.path + " " + route.member + " " + big);
            // The number is spliced in as text instead of passing through a Json::Value, so the
            // server receives it exactly as spelled, with 1e19 still in exponent form.
            const std::string body = std::string(R"({"api": 20, "auth_token": ")") + me.token + R"(", "user": {"x": 1}, ")" +
                                     route.member + "\": " + big + "}";
            auto c = client();
            Reply reply = toReply(std::string(route.method) == "PUT" ? c->Put(route.path, body, "application/json")
                                                                     : c->Post(route.path, body, "application/json"));
            EXPECT_EQ(reply.status, 400) << reply.body;
            EXPECT_EQ(reply.json["error"], Json::Value(BAD_REQUEST));
        }
    }
    // Nested the same: a member of "user".
    const std::string nested = std::string(R"({"api": 20, "auth_token": ")") + me.token + R"(", "user": {"avatar_id": 1e19}})";
    // avatar_id sits one level down, so a check of the top-level members alone would let this body
    // through.
    EXPECT_EQ(toReply(client()->Put("/users/" + id, nested, "application/json")).status, 400);
}

}  // namespace
}  // namespace server
