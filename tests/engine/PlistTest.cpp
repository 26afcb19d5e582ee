/*
 * Checks the property list reader from XML text to Value trees, along with the lenient conversions
 * of Value, the ordering of ValueMap and the text forms of points, sizes and rectangles. Documents
 * that should be readable are wrapped by plist() and read by parse(), which records a failure but
 * still returns whatever value came out. Checks on failing input call Plist::parse directly,
 * because they need its result and error text. Where warnings matter, a LogCapture is created
 * before the call whose messages it has to hold.
 */
#include "engine/res/Plist.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/TempDir.h"
#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/res/FileUtils.h"

namespace engine {
namespace {

Value parse(const std::string& xml) {
    Value out;
    std::string error;
    // EXPECT is used because a fatal ASSERT does not compile in a function that returns a value; a
    // failed parse is recorded and the caller goes on.
    EXPECT_TRUE(Plist::parse(xml.data(), xml.size(), out, error)) << error;
    return out;
}

// The body is inserted as it stands, so callers must escape markup themselves, as in "v &amp; w".
std::string plist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">" +
           body + "</plist>";
}

TEST(PlistTest, ReadsEveryKindAndKeepsTheFileOrder) {
    Value root =
        parse(plist("<dict>"
                    "<key>zeta</key><string>{640,360}</string>"
                    "<key>alpha</key><integer>-42</integer>"
                    "<key>mid:scale</key><real>0.75</real>"
                    "<key>on</key><true/><key>off</key><false/>"
                    "<key>list</key><array><string>a</string><integer>2</integer><dict/></array>"
                    "<key>nested</key><dict><key>k</key><string>v &amp; w</string></dict>"
                    "</dict>"));
    // Must be fatal: asValueMap() on another kind gives an empty map, and the checks below would
    // then fail without showing why.
    ASSERT_EQ(root.getType(), Value::Type::MAP);
    const ValueMap& map = root.asValueMap();
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    // zeta before alpha shows that the map does not sort its keys.
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid:scale", "on", "off", "list", "nested"}));
    EXPECT_EQ(map.get("zeta").asString(), "{640,360}");
    EXPECT_EQ(map.get("alpha").asInt(), -42);
    EXPECT_FLOAT_EQ(map.get("mid:scale").asFloat(), 0.75f);
    EXPECT_TRUE(map.get("on").asBool());
    EXPECT_FALSE(map.get("off").asBool());
    ASSERT_EQ(map.get("list").asValueVector().size(), 3u);
    EXPECT_EQ(map.get("list").asValueVector()[1].asInt(), 2);
    EXPECT_EQ(map.get("list").asValueVector()[2].getType(), Value::Type::MAP);
    EXPECT_EQ(map.get("nested").asValueMap().get("k").asString(), "v & w");
    EXPECT_TRUE(map.get("absent").isNull());
}

TEST(PlistTest, ValuesConvertLeniently) {
    // Layout values are read as text or as numbers whatever the file holds.
    struct Case {
        Value value;
        std::string text;
        float number;
        int integer;
        bool flag;
    };
    // Leading digits decide the number, so "12px" gives 12 while "abc" gives 0. The flag does not
    // simply follow the number: "yes" is true although it reads as 0. 1e12 prints without an
    // exponent and, being beyond a 32-bit int, is held at 2147483647 instead of wrapping.
    const Case cases[] = {
        {Value("4.25"), "4.25", 4.25f, 4, true},
        {Value(4.25), "4.25", 4.25f, 4, true},
        {Value(7), "7", 7, 7, true},
        {Value("12px"), "12px", 12, 12, true},
        {Value("abc"), "abc", 0, 0, false},
        {Value("yes"), "yes", 0, 0, true},
        {Value(""), "", 0, 0, false},
        {Value(true), "true", 1, 1, true},
        {Value(1e12), "1000000000000", 1e12f, 2147483647, true},
        {Value(), "", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.asString(), c.text);
        EXPECT_FLOAT_EQ(c.value.asFloat(), c.number);
        EXPECT_EQ(c.value.asInt(), c.integer);
        EXPECT_EQ(c.value.asBool(), c.flag);
    }
    // A list or dictionary asked for as the other kind is empty, not a crash.
    EXPECT_TRUE(Value("x").asValueMap().empty());
    EXPECT_TRUE(Value(ValueMap{{"a", Value(1)}}).asValueVector().empty());
}

TEST(PlistTest, MapKeepsPlacesOnAssignmentAndErase) {
    ValueMap map;
    map.set("b", Value(1));
    map.set("a", Value(2));
    map.set("c", Value(3));
    map.set("b", Value(9));  // keeps its place
    EXPECT_FALSE(map.insert("a", Value(5)));
    EXPECT_EQ(map.erase("a"), 1u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key + "=" + value.asString());
    EXPECT_EQ(keys, (std::vector<std::string>{"b=9", "c=3"}));
    // Erasing a moved c from the third place to the second, so lookup by key must follow the
    // shift.
    EXPECT_EQ(map.find("c")->second.asInt(), 3);
    EXPECT_THROW(map.at("a"), std::out_of_range);

    Value copy = Value(map);
    map.set("c", Value(4));
    EXPECT_EQ(copy.asValueMap().get("c").asInt(), 3) << "values copy deeply";
}

TEST(PlistTest, BrokenDocumentsGiveAnErrorOrWhatCanBeRead) {
    struct Case {
        std::string xml;
        bool parses;
    };
    // A failure must both return false and leave an error text. The last document begins with the
    // UTF-8 byte order mark, which has to be skipped before the root element is looked for.
    const Case broken[] = {
        {"", false},
        {"not xml at all", false},
        {"<plist><dict><key>a</key>", false},  // unterminated
        {"<plist></plist>", false},            // no value
        {"<html><body/></html>", false},
        {"\xEF\xBB\xBF<plist><dict/></plist>", true},
    };
    for (const Case& c : broken) {
        SCOPED_TRACE(c.xml);
        Value out;
        std::string error;
        EXPECT_EQ(Plist::parse(c.xml.data(), c.xml.size(), out, error), c.parses);
        EXPECT_EQ(error.empty(), c.parses);
    }

    // Created after the loop, so the messages checked below come from this one document.
    LogCapture log;
    Value root =
        parse(plist("<dict>"
                    "<key>lonely</key>"
                    "<key>n</key><integer>twelve</integer>"
                    "<string>no key</string>"
                    "<key>r</key><real>1.5e</real>"
                    "<key>big</key><integer>99999999999999999999</integer>"
                    "<key>ok</key><string>yes</string>"
                    "<bogus/>"
                    "</dict>"));
    const ValueMap& map = root.asValueMap();
    // A key followed by another key has no value and is dropped; the entries after it are still
    // paired correctly.
    EXPECT_FALSE(map.contains("lonely"));
    EXPECT_EQ(map.get("n").asString(), "twelve");
    EXPECT_EQ(map.get("n").asInt(), 0);
    EXPECT_EQ(map.get("r").asString(), "1.5e");
    // The integer has twenty digits, more than 64 bits can hold, so it must survive as a
    // floating-point number near 1e20.
    EXPECT_GT(map.get("big").asDouble(), 9e19);
    EXPECT_EQ(map.get("ok").asString(), "yes");
    EXPECT_TRUE(log.contains("lonely"));
    EXPECT_TRUE(log.contains("twelve"));
    EXPECT_TRUE(log.contains("no key"));
}

TEST(PlistTest, DeepNestingIsCut) {
    std::string xml;
    // Far more levels than the reader accepts: the excess must be cut with a warning while the
    // parse still succeeds.
    for (int i = 0; i < 5000; ++i) xml += "<array>";
    for (int i = 0; i < 5000; ++i) xml += "</array>";
    Value out;
    std::string error;
    LogCapture log;
    ASSERT_TRUE(Plist::parse(xml.data(), xml.size(), out, error));
    int depth = 0;
    // Follows the first element down and counts the lists that contain something; v points into
    // out, which must not change meanwhile.
    for (const Value* v = &out; v->getType() == Value::Type::VECTOR && !v->asValueVector().empty();
         v = &v->asValueVector()[0])
        ++depth;
    EXPECT_EQ(depth, Plist::MAX_DEPTH);
    EXPECT_TRUE(log.contains("nested deeper"));
}

TEST(PlistTest, DictionaryFilesThroughFileUtils) {
    TempDir dir;
    FileUtils::getInstance()->addSearchPath(dir.path());
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. File names are appended directly, which needs dir.path() to end with a separator.
    std::ofstream(dir.path() + "good.plist")
        << plist("<dict><key>pos_text</key><string>{1,2}</string></dict>");
    std::ofstream(dir.path() + "array.plist") << plist("<array/>");
    std::ofstream(dir.path() + "broken.plist") << "<plist><dict>";

    EXPECT_EQ(FileUtils::getInstance()->getValueMapFromFile("good.plist").get("pos_text").asString(),
              "{1,2}");
    struct Case {
        const char* file;
        const char* logged;
    };
    for (const Case& c :
         {Case{"missing.plist", "no property list missing.plist"},
          Case{"array.plist", "array.plist is broken"}, Case{"broken.plist", "broken.plist is broken"}}) {
        // A new capture per file keeps an earlier message from satisfying this check.
        LogCapture log;
        EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(c.file).empty()) << c.file;
        EXPECT_TRUE(log.contains(c.logged)) << c.file;
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(PlistTest, TextFormsOfPointsSizesAndRectangles) {
    EXPECT_EQ(pointFromString("{640,360}"), Vec2(640, 360));
    EXPECT_EQ(pointFromString("{ -12.5 , 3e1 }"), Vec2(-12.5f, 30));
    EXPECT_EQ(sizeFromString("{120,48}"), Size(120, 48));
    EXPECT_EQ(rectFromString("{{2,4},{20,10}}"), Rect(2, 4, 20, 10));
    // Malformed forms give zeros: too few or many numbers, no numbers, NaN or overflow.
    for (const char* bad : {"", "{1}", "{1,2,3}", "{a,b}", "{nan,1}", "{-nan,1}", "{1e99,1}", "{+inf,2}"}) {
        // One bad number zeroes the whole pair: {1e99,1} exceeds the float range and gives (0,0),
        // not (0,1).
        EXPECT_EQ(pointFromString(bad), Vec2::ZERO) << bad;
        EXPECT_EQ(sizeFromString(bad), Size::ZERO) << bad;
    }
    EXPECT_EQ(rectFromString("{{2,4},{20}}"), Rect::ZERO);
}

}  // namespace
}  // namespace engine
