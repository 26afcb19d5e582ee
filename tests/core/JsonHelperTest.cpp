#include "core/JsonHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pool {
namespace {

TEST(JsonHelperTest, WrittenListsReadBackInOrder) {
    const std::vector<int> ints = {3, -1, 0, 15, 2147483647, -2147483647 - 1};
    EXPECT_EQ(convertStringToIntVector(convertIntVectorToJsonString(ints)), ints);
    EXPECT_EQ(convertJsonToIntVector(convertIntVectorToJson(ints)), ints);

    // Floats that have no short decimal form must come back as the very same float.
    const std::vector<float> floats = {0.1f, -2.5f, 1.0f / 3.0f, 3.4e38f, 1e-30f, 0.0f};
    EXPECT_EQ(convertJsonToFloatVector(convertFloatVectorToJsonString(floats)), floats);

    const std::vector<std::string> texts = {"", "plain", "it's \"quoted\"", "line\nbreak", "\xc3\xa9t\xc3\xa9"};
    EXPECT_EQ(convertJsonToStringVector(convertStringVectorToJsonString(texts)), texts);
}

TEST(JsonHelperTest, EmptyListIsNull) {
    EXPECT_TRUE(convertIntVectorToJson({}).isNull());
    EXPECT_EQ(convertIntVectorToJsonString({}), "null\n");
    EXPECT_EQ(convertFloatVectorToJsonString({}), "null\n");
    EXPECT_EQ(convertStringVectorToJsonString({}), "null\n");
    EXPECT_TRUE(convertIntVectorToJson({4}).isArray());
}

TEST(JsonHelperTest, ReadersOfEmptyAndUnusualTexts) {
    // Everything that holds no list reads as the empty list, never a failure.
    for (const std::string text : {"null", "[]", "", "{}", "7", "\"x\"", "not json", "[1, 2", "// note\n"}) {
        SCOPED_TRACE("text: " + text);
        EXPECT_TRUE(convertStringToIntVector(text).empty());
        EXPECT_TRUE(convertJsonToFloatVector(text).empty());
        EXPECT_TRUE(convertJsonToStringVector(text).empty());
    }
    EXPECT_TRUE(convertJsonToIntVector(Json::Value(5)).empty());
}

TEST(JsonHelperTest, ReaderAcceptsCommentsAndObjects) {
    EXPECT_EQ(convertStringToIntVector("[1, /* two */ 2, // three\n 3]"), (std::vector<int>{1, 2, 3}));
    // An object's member values, in the library's order of member names.
    EXPECT_EQ(convertStringToIntVector("{\"b\": 2, \"a\": 1}"), (std::vector<int>{1, 2}));
}

TEST(JsonHelperTest, MistypedElementsAreSkipped) {
    EXPECT_EQ(convertStringToIntVector("[1, \"two\", [3], 4, 1e20]"), (std::vector<int>{1, 4}));
    EXPECT_EQ(convertJsonToFloatVector("[0.5, \"x\", {}, 2]"), (std::vector<float>{0.5f, 2.0f}));
    EXPECT_EQ(convertJsonToStringVector("[\"a\", [], \"b\"]"), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace pool

TEST(JsonHelperTest, NestingBeyondTheReadersLimitIsNotJson) {
    // The reader throws rather than failing on such input; stored and received texts must not
    // be able to end the process.
    const std::string deep(5000, '[');
    Json::Value value;
    EXPECT_FALSE(pool::parseJsonText(deep, value));
    EXPECT_TRUE(value.isNull());
    EXPECT_TRUE(pool::convertStringToIntVector(deep).empty());
}
