/*
 * Checks the string helpers and the mapping of server status codes with tables of cases. Each test
 * walks its table and puts the row's input into the trace, so a failure names the row it came
 * from.
 */
#include "core/StringHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pool {
namespace {

TEST(StringHelperTest, SplitStringPieces) {
    struct Case {
        std::string text;
        char separator;
        std::vector<std::string> pieces;
    };
    // A separator ends a piece, so one at the very end adds no empty piece: "a," gives one piece
    // and "a,," gives "a" and "". Leading and doubled separators do give empty pieces, and empty
    // text gives no pieces.
    const std::vector<Case> cases = {
        {"", ',', {}},
        {"abc", ',', {"abc"}},
        {"a,b,c", ',', {"a", "b", "c"}},
        {"a,,b", ',', {"a", "", "b"}},
        {",a", ',', {"", "a"}},
        {"a,", ',', {"a"}},
        {",", ',', {""}},
        {"a,,", ',', {"a", ""}},
        {"one\ntwo\n", '\n', {"one", "two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        EXPECT_EQ(splitString(c.text, c.separator), c.pieces);
    }
}

TEST(StringHelperTest, StartsAndEndsWith) {
    struct Case {
        std::string text;
        std::string affix;
        bool starts;
        bool ends;
    };
    // An empty affix matches every text, even an empty one. Case counts, and an affix longer than
    // the text does not match.
    const std::vector<Case> cases = {
        {"btn_play", "", true, true},
        {"", "", true, true},
        {"btn_play", "btn", true, false},
        {"btn_play", "play", false, true},
        {"btn", "btn_play", false, false},
        {"btn_play", "BTN", false, false},
        {"btn_play", "PLAY", false, false},
        {"btn_play", "btn_play", true, true},
        {"", "a", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\", affix: \"" + c.affix + "\"");
        EXPECT_EQ(startsWith(c.text, c.affix), c.starts);
        EXPECT_EQ(endsWith(c.text, c.affix), c.ends);
    }
}

TEST(StringHelperTest, ServerStatusHandlingAndTexts) {
    const std::string unavailable = "Server unavailable. Please try again later.";
    struct Case {
        int status;
        bool handle;
        std::string message;
    };
    // In these rows the message is empty exactly when the status is to be handled. The 5xx codes
    // are not treated as one range: 500, 502, 503 and 504 are refused, but 501 is handled like 400
    // and 404.
    const std::vector<Case> cases = {
        {-255, false, "Couldn't get a timely response from the server"},
        {-1, false, unavailable},
        {401, false, "Authentication error"},
        {500, false, unavailable},
        {502, false, unavailable},
        {503, false, unavailable},
        {504, false, unavailable},
        {0, true, ""},
        {200, true, ""},
        {-254, true, ""},
        {400, true, ""},
        {404, true, ""},
        {501, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        EXPECT_EQ(shouldHandle(c.status), c.handle);
        EXPECT_EQ(getErrorMessage(c.status), c.message);
    }
}

}  // namespace
}  // namespace pool
