/*
 * Checks how Router picks a route and how Request reads its parts. The first test registers
 * handlers that write their own name into the response, looks up a table of method and path pairs
 * with find() and calls the handler found, so the body tells which route won. The second sets the
 * fields of a Request directly and reads them through header(), id() and jsonBody().
 */
#include "server/Router.h"

#include <gtest/gtest.h>

namespace server {
namespace {

TEST(RouterTest, MatchesMethodPathAndTrailingId) {
    Router router;
    auto named = [](const char* name) { return [name](const Request&, Response& res) { res.body = name; }; };
    router.add("GET", "/status", named("status"));
    router.add("PUT", "/check_session", named("by number"), Router::PathId::NUMBER);
    // The same path can be added twice when one form takes an id: /bundles goes to the list,
    // /bundles/tables.zip to the other.
    router.add("GET", "/bundles", named("list"));
    router.add("GET", "/bundles", named("by name"), Router::PathId::TEXT);
    router.addHeld("GET", "/push/poll", [](const Request&, std::shared_ptr<HeldAnswer>) {});
    router.add("GET", "/graph/*/picture", named("picture"));
    // Added after the star pattern, yet it wins for /graph/me/picture: the literal segment goes
    // before the star, and pathId stays empty.
    router.add("GET", "/graph/me/picture", named("my picture"));

    struct Case {
        const char* method;
        const char* path;
        const char* route;  // nullptr: none
        const char* pathId;
    };
    // One trailing slash is ignored, so /check_session/12/ still gives 12. A star takes exactly
    // one segment that is not empty.
    const Case cases[] = {
        {"GET", "/status", "status", ""},
        {"GET", "/status/", "status", ""},
        {"POST", "/status", nullptr, ""},
        {"GET", "/status/1", nullptr, ""},
        {"PUT", "/check_session/12", "by number", "12"},
        {"PUT", "/check_session/12/", "by number", "12"},
        {"PUT", "/check_session/abc", nullptr, ""},
        {"PUT", "/check_session", nullptr, ""},
        {"PUT", "/check_session/1/2", nullptr, ""},
        {"GET", "/bundles", "list", ""},
        {"GET", "/bundles/tables.zip", "by name", "tables.zip"},
        {"GET", "/nothing", nullptr, ""},
        {"GET", "/graph/42/picture", "picture", "42"},
        {"GET", "/graph/42/picture/", "picture", "42"},
        {"GET", "/graph/me/picture", "my picture", ""},
        {"GET", "/graph//picture", nullptr, ""},
        {"GET", "/graph/4/2/picture", nullptr, ""},
        {"GET", "/graph/42/pictures", nullptr, ""},
        {"POST", "/graph/42/picture", nullptr, ""},
        {"GET", "/", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        std::optional<Router::Match> match = router.find(c.method, c.path);
        if (!c.route) {
            EXPECT_FALSE(match.has_value());
            continue;
        }
        ASSERT_TRUE(match.has_value());
        ASSERT_NE(match->handler, nullptr);
        Response res;
        (*match->handler)(Request{}, res);
        EXPECT_EQ(res.body, c.route);
        EXPECT_EQ(match->pathId, c.pathId);
    }
    // A held route fills held and leaves handler null, so a caller must look at which of the two
    // is set.
    std::optional<Router::Match> held = router.find("GET", "/push/poll");
    ASSERT_TRUE(held.has_value());
    EXPECT_NE(held->held, nullptr);
    EXPECT_EQ(held->handler, nullptr);
    EXPECT_THROW(router.add("GET", "/status", named("again")), std::invalid_argument);
    EXPECT_THROW(router.add("GET", "/a/*/b/*/c", named("two stars")), std::invalid_argument);
}

TEST(RouterTest, RequestReadsIdHeadersAndJsonBody) {
    Request request;
    request.headers.emplace("Content-Type", "application/json");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("missing"), "");
    request.pathId = "42";
    EXPECT_EQ(request.id(), 42);
    // An empty text, a trailing letter and a number beyond 64 bits: the leading 4 of "4x" must not
    // pass as an id.
    for (const char* notId : {"", "4x", "99999999999999999999"}) {
        request.pathId = notId;
        EXPECT_FALSE(request.id().has_value()) << notId;
    }
    request.body = R"({"a": [1, {"b": true}]})";
    ASSERT_TRUE(request.jsonBody().has_value());
    EXPECT_TRUE((*request.jsonBody())["a"][1]["b"].asBool());
    // Malformed, not an object, or nested past any call of the game.
    for (std::string bad : {std::string("{"), std::string("[1]"), std::string(""), std::string(2000, '[')}) {
        request.body = bad;
        // The message is cut to 10 characters, since one of the bodies is 2000 brackets long.
        EXPECT_FALSE(request.jsonBody().has_value()) << bad.substr(0, 10);
    }
}

}  // namespace
}  // namespace server
