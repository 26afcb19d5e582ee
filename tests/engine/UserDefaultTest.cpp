/*
 * Checks how the key-value store saves to and reads from its text file. Each test gets a fresh
 * temporary folder, and the singleton store is pointed at it and reloaded, so nothing carries over
 * between tests. Calling reload() after a write forces the values to come back from disk, not from
 * memory.
 */
#include "engine/res/UserDefault.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"
#include "engine/res/FileUtils.h"

namespace engine {
namespace {

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The path must change before the reload, or the store would read the previous folder's
        // file.
        FileUtils::getInstance()->setWritablePath(tmp.path());
        defaults->reload();
    }
    std::string file() const { return tmp.path() + "UserDefault.txt"; }
    UserDefault* defaults = UserDefault::getInstance();
    TempDir tmp;
};

TEST_F(UserDefaultTest, IntegersPersistAcrossReload) {
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version", 0), 0);
    // Asking with a default does not store it: the 0 given above does not come back here.
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version", 7), 7);
    defaults->setIntegerForKey("pool.dbdb-version", 12);
    defaults->setIntegerForKey("display.dbdb-version", -3);
    defaults->reload();
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version"), 12);
    EXPECT_EQ(defaults->getIntegerForKey("display.dbdb-version"), -3);
    // Lines are sorted by key, so "display" comes first although it was written second.
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(file()),
              "display.dbdb-version\t-3\npool.dbdb-version\t12\n");
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(file() + ".tmp"));

    defaults->deleteValueForKey("pool.dbdb-version");
    defaults->reload();
    EXPECT_EQ(defaults->getIntegerForKey("pool.dbdb-version", 5), 5);
}

// A power loss right after a save must not bring back an empty or half-written file: the new
// file is synced before it is renamed into place, and the folder holding the rename after.
TEST_F(UserDefaultTest, ASaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
    // Saved before the observer is set, so that an old file exists for it to see.
    defaults->setIntegerForKey("pool.dbdb-version", 2007);
    std::vector<std::string> synced;
    std::vector<std::string> contentsSeen;
    FileUtils* files = FileUtils::getInstance();
    FileUtils::setSyncObserverForTests([&](const std::string& path) {
        synced.push_back(path);
        contentsSeen.push_back(files->getStringFromFile(file()));
    });
    defaults->setIntegerForKey("pool.dbdb-version", 2008);
    // The observer refers to local variables, so it is removed before they go.
    FileUtils::setSyncObserverForTests(nullptr);

    std::string folder = tmp.path();
    // The folder is reported without the slash that path() adds.
    folder.pop_back();  // no trailing slash
    ASSERT_EQ(synced, (std::vector<std::string>{file() + ".tmp", folder}));
    EXPECT_EQ(contentsSeen[0], "pool.dbdb-version\t2007\n") << "the old file stays until the new one is synced";
    EXPECT_EQ(contentsSeen[1], "pool.dbdb-version\t2008\n");
    EXPECT_FALSE(files->isFileExist(file() + ".tmp"));
}

TEST_F(UserDefaultTest, AwkwardTextsRoundTrip) {
    // Tab and line feed separate the file's fields, so they must be escaped. The value also holds
    // a literal backslash followed by "t", which must not come back as a tab.
    const std::string key = "we\tird\\key\n";
    const std::string value = "line one\nline\ttwo\\ \\t\r end";
    defaults->setStringForKey(key, value);
    defaults->setStringForKey("empty", "");
    defaults->reload();
    EXPECT_EQ(defaults->getStringForKey(key), value);
    // A stored empty text counts as present and wins over the default.
    EXPECT_EQ(defaults->getStringForKey("empty", "default"), "");
    EXPECT_EQ(defaults->getStringForKey("absent", "default"), "default");
}

TEST_F(UserDefaultTest, UnreadableValuesGiveTheDefault) {
    // Covers text that is no number, trailing letters, a number beyond 32 bits and a line without
    // a separator. A leading space is accepted.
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
    // Not an integer, but still a readable text, so it survives the rewrite.
    EXPECT_EQ(defaults->getStringForKey("words"), "abc");
    EXPECT_EQ(defaults->getIntegerForKey("new"), 1);
}

}  // namespace
}  // namespace engine
