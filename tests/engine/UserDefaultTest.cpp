#include "engine/res/UserDefault.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "engine/res/FileUtils.h"

namespace engine {
namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setWritablePath(tmp.path());
        defaults->reload();
    }
    std::string file() const { return tmp.path() + "UserDefault.txt"; }
    UserDefault* defaults = UserDefault::getInstance();
    TempDir tmp;
};

TEST_F(UserDefaultTest, IntegersPersistAcrossReload) {
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version", 0), 0);
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version", 7), 7);
    defaults->setIntegerForKey("pool.dbdb-version", 12);
    defaults->setIntegerForKey("display.dbdb-version", -3);
    defaults->reload();
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version"), 12);
    EXPECT_EQ(defaults->getIntegerForKey("display.dbdb-version"), -3);
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(file()),
              "display.dbdb-version\t-3\npool.dbdb-version\t12\n");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(file() + ".tmp"));

    defaults->deleteValueForKey("pool.dbdb-version");
    defaults->reload();
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version", 5), 5);
}

TEST_F(UserDefaultTest, AwkwardTextsRoundTrip) {
    const std::string key = "we\tird\\key\n";
    const std::string value = "line one\nline\ttwo\\ \\t\r end";
    defaults->setStringForKey(key, value);
    defaults->setStringForKey("empty", "");
    defaults->reload();
    EXPECT_EQ(defaults->getStringForKey(key), value);
    EXPECT_EQ(defaults->getStringForKey("empty", "default"), "");
    EXPECT_EQ(defaults->getStringForKey("absent", "default"), "default");
}

TEST_F(UserDefaultTest, UnreadableValuesGiveTheDefault) {
    FileUtils::getInstance()->writeStringToFile(
        "words\tabc\npartial\t12x\nhuge\t99999999999\nno tab line\nok\t 42\n", file());
    defaults->reload();
    EXPECT_EQ(defaults->getIntegerForKey("words", -1), -1);
    EXPECT_EQ(defaults->getIntegerForKey("partial", -1), -1);
    EXPECT_EQ(defaults->getIntegerForKey("huge", -1), -1);
    EXPECT_EQ(defaults->getIntegerForKey("no tab line", -1), -1);
    EXPECT_EQ(defaults->getIntegerForKey("ok", -1), 42);
    // A later write keeps what could be read and drops the malformed line.
    defaults->setIntegerForKey("new", 1);
    defaults->reload();
    EXPECT_EQ(defaults->getStringForKey("words"), "abc");
    EXPECT_EQ(defaults->getIntegerForKey("new"), 1);
}

}  // namespace
}  // namespace engine
