/*
 * Feeds query strings, JSON bodies and plain text through redactSecrets and compares the whole
 * result, so both the hidden values and the untouched rest are checked. A query value ends at "&",
 * "#" or the end of the text. A quoted JSON value ends at its first unescaped quote and keeps its
 * quotes, while a number is replaced bare.
 */
#include "net/LogRedaction.h"

#include <gtest/gtest.h>

namespace pool {
namespace {

TEST(LogRedactionTest, SecretsAreReplacedInQueryStringsAndBodies) {
    struct Case {
        const char* text;
        const char* redacted;
    };
    // Names must match in full: "email" and "login" are hidden, "username" is not. In "p\"w" the
    // escaped quote belongs to the value, so no tail such as w may be left behind.
    const Case cases[] = {
        {"http://h/matches?api=20&auth_token=abc123&lu=4",
         "http://h/matches?api=20&auth_token=[redacted]&lu=4"},
        {"http://h/push/poll?device_reg_id=desktop-1f", "http://h/push/poll?device_reg_id=[redacted]"},
        {"http://h/x?reg_id=r1#frag", "http://h/x?reg_id=[redacted]#frag"},
        {R"({   "api" : 20,   "auth_token" : "abc",   "password" : "p\"w",   "login" : "ann"})",
         R"({   "api" : 20,   "auth_token" : "[redacted]",   "password" : "[redacted]",   "login" : "[redacted]"})"},
        {R"({"user":{"password_confirmation":"x","fb_access_token":"y","email":"a@b"}})",
         R"({"user":{"password_confirmation":"[redacted]","fb_access_token":"[redacted]","email":"[redacted]"}})"},
        {"http://h/email_check?email=ann%40example.org&api=20", "http://h/email_check?email=[redacted]&api=20"},
        {R"({"username": "ann", "id": 7})", R"({"username": "ann", "id": 7})"},
        {R"({"reg_id": 12345, "type": 1})", R"({"reg_id": [redacted], "type": 1})"},
        // Names that only contain a secret's name, and secrets as values, stay.
        {"http://h/x?my_password=1&not_reg_id=2", "http://h/x?my_password=1&not_reg_id=2"},
        {R"({"note": "password", "text": "a?password=b"})",
         R"({"note": "password", "text": "a?password=b"})"},
        {"plain text", "plain text"},
        // A cut-off text still hides the secret.
        {R"({"password": "unterminated)", R"({"password": "[redacted])"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Names the input when a row fails, since all rows share one expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(redactSecrets(c.text), c.redacted);
    }
}

}  // namespace
}  // namespace pool
