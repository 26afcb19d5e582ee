/*
 * Checks what happens to a request before its own handler matters: the API version it must carry,
 * the shape of its body, and the path and method it names. Most checks go over HTTP to a running
 * server and compare the status with the error code in the JSON answer. The last one calls the
 * integer parser directly.
 */
#include "server/Framing.h"

#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace server {
namespace {

using FramingTest = ServerFixture;

// The request carries no API version, which other paths insist on.
TEST_F(FramingTest, StatusDocumentIsServedWithoutFraming) {
    Reply reply = toReply(client()->Get("/status"));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.json["status"].asString(), "up");
}

TEST_F(FramingTest, ApiVersionIsCheckedInBodyAndQuery) {
    struct Case {
        const char* name;
        Json::Value api;  // null: not sent
        int status;
        int error;  // 0: none
    };
    // The minimum is 20. A value that is no whole number counts as missing, not as old, so 20.5
    // gives 400 while 19 gives 426.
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
    // The digits at the front do not count: the whole text must be a number, or the version is
    // taken as missing.
    EXPECT_EQ(get("/push/poll", {{"api", "20x"}}).json["error"], Json::Value(API_MISSING));
}

TEST_F(FramingTest, MalformedBodiesGetAClearError) {
    // The last two are valid JSON, but a body must be an object.
    for (const char* body : {"{not json", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(body);
        Reply reply = toReply(client()->Post("/users/sign_up_guest", body, "application/json"));
        EXPECT_EQ(reply.status, 400);
        EXPECT_EQ(reply.json["error"], Json::Value(BAD_REQUEST));
    }
}

TEST_F(FramingTest, UnservedPathsAndMethodsAnswer404Json) {
    auto c = client();
    // Each request carries a current API version, so the 404 cannot be hiding a version error. A
    // known path with the wrong method, or with a device id that is no number, is answered like an
    // unknown path.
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
    // The last text is all digits but has twenty of them, more than a 64-bit integer can hold; it
    // gives no value instead of a clipped one.
    for (const char* bad : {"", " 20", "20 ", "20x", "0x14", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Framing::parseInteger(bad).has_value());
    }
}

}  // namespace
}  // namespace server
