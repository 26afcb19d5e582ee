#include "core/Utf8Helper.h"

#include <gtest/gtest.h>
#include <utf8.h>

#include <string>

namespace pool {
namespace {

TEST(Utf8HelperTest, IsAsciiCountsCodePointsAgainstBytes) {
    EXPECT_TRUE(isAscii(""));
    EXPECT_TRUE(isAscii("Plain text 123 ~"));
    EXPECT_FALSE(isAscii("caf\xC3\xA9"));        // e with acute accent
    EXPECT_FALSE(isAscii("\xE4\xB8\x80"));       // one ideograph
    EXPECT_FALSE(isAscii("a\xF0\x9F\x8E\xB1"));  // a four-byte code point
}

TEST(Utf8HelperTest, IsCjkCoversTheThreeByteEastAsianBlocksOnly) {
    struct Case {
        const char* text;
        bool cjk;
    } cases[] = {
        {"", false},
        {"abc", false},
        {"ab\xE3\x81\x82"
         "cd",
         true},                               // hiragana a among Latin letters
        {"Kim \xEA\xB9\x80", true},           // a Hangul syllable
        {"\xE2\x80\xA6", false},              // ellipsis U+2026
        {"\xD0\x9F\xD1\x80\xD0\xB8", false},  // Cyrillic
        {"\xF0\xA0\x80\x80", false},          // ideograph U+20000, beyond U+FFFF
        {"\xE2\xBA\x80", true},               // U+2E80, first radical
        {"\xE2\xBB\xBF", true},               // U+2EFF
        {"\xE2\xBC\x80", false},              // U+2F00, Kangxi radicals are outside the table
        {"\xE2\xBF\xB0", true},               // U+2FF0
        {"\xEA\x98\xBF", true},               // U+A63F
        {"\xEA\x99\x80", false},              // U+A640, Cyrillic extended-B
        {"\xEA\x9F\xBF", false},              // U+A7FF
        {"\xEA\xA0\x80", true},               // U+A800
        {"\xEF\xBF\xBD", true},               // U+FFFD, last block reaches U+FFFF
        {"\xE4\xB8\x80", true},               // U+4E00
        {"\xE9\xBF\xBF", true},               // U+9FFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isCjk(c.text), c.cjk);
    }
}

TEST(Utf8HelperTest, InvalidTextIsReportedByTheDecoder) {
    EXPECT_THROW(isAscii("ab\xC3"), utf8::not_enough_room);
    EXPECT_THROW(isCjk("\xFF"), utf8::invalid_utf8);
    EXPECT_THROW(isCjk("\xED\xA0\x80"), utf8::invalid_code_point);  // a lone surrogate
}

TEST(Utf8HelperTest, IsVowelInEitherCase) {
    for (char c : std::string("aeiouAEIOU")) EXPECT_TRUE(isVowel(c)) << c;
    for (char c : std::string("yYbZ1 \xC3")) EXPECT_FALSE(isVowel(c)) << c;
}

TEST(Utf8HelperTest, ToUpperCaseTouchesOnlyAsciiLetters) {
    EXPECT_EQ(toUpperCase("stra\xC3\x9F"
                          "e 1"),
              "STRA\xC3\x9F"
              "E 1");
    EXPECT_EQ(toUpperCase("Quillmoor Pool!"), "QUILLMOOR POOL!");
    EXPECT_EQ(toUpperCase("\xC3\xA9t\xC3\xA9"), "\xC3\xA9T\xC3\xA9");
    EXPECT_EQ(toUpperCase(""), "");
}

}  // namespace
}  // namespace pool
