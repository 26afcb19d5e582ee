/*
 * Exercises file lookup through search paths and basic file operations, using real files in a
 * temporary directory. Relative names are tried against the search paths in order, while absolute
 * ones are used as given. Failures show up as empty results or false, so an empty string alone
 * does not tell a missing file from an empty one. The tests share one FileUtils instance and set
 * its search and writable paths themselves.
 */
#include "engine/res/FileUtils.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace engine {
namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files->createDirectory(tmp.path() + "pack/layouts");
        files->createDirectory(tmp.path() + "patch/layouts");
        // The same relative name exists in both trees with different contents, so the text read
        // back tells which search path won.
        files->writeStringToFile("package", tmp.path() + "pack/layouts/menu.plist");
        files->writeStringToFile("only in package", tmp.path() + "pack/only.txt");
        files->writeStringToFile("patched", tmp.path() + "patch/layouts/menu.plist");
        files->setWritablePath(tmp.path() + "writable");
    }
    FileUtils* files = FileUtils::getInstance();
    TempDir tmp;
};

TEST_F(FileUtilsTest, SearchPathsInOrder) {
    EXPECT_EQ(files->getStringFromFile("layouts/menu.plist"), "");  // no search path yet
    files->setSearchPaths({tmp.path() + "pack"});
    EXPECT_EQ(files->getStringFromFile("layouts/menu.plist"), "package");
    // The flag puts the new path in front, so patch is tried before pack; names absent there fall
    // through to pack.
    files->addSearchPath(tmp.path() + "patch", true);
    EXPECT_EQ(files->getSearchPaths().front(), tmp.path() + "patch/");
    EXPECT_EQ(files->getStringFromFile("layouts/menu.plist"), "patched");
    EXPECT_EQ(files->getStringFromFile("only.txt"), "only in package");
    EXPECT_TRUE(files->isFileExist("only.txt"));
    EXPECT_FALSE(files->isFileExist("missing.txt"));
    EXPECT_TRUE(files->getDataFromFile("missing.txt").empty());
    EXPECT_TRUE(files->isDirectoryExist("layouts"));
    EXPECT_FALSE(files->isFileExist("layouts"));
}

TEST_F(FileUtilsTest, AbsolutePathsAsTheyAreAndParentComponentsRefused) {
    files->setSearchPaths({tmp.path() + "pack/layouts"});
    std::string absolute = tmp.path() + "pack/only.txt";
    EXPECT_EQ(files->fullPathForFilename(absolute), absolute);
    EXPECT_EQ(files->getStringFromFile(absolute), "only in package");
    // From the search path pack/layouts, "../only.txt" would lead to the existing pack/only.txt,
    // so its empty result comes from refusing the parent component and not from a missing file.
    for (const char* escaping : {"../only.txt", "sub/../../only.txt", ".."}) {
        SCOPED_TRACE(escaping);
        EXPECT_EQ(files->fullPathForFilename(escaping), "");
        EXPECT_FALSE(files->isFileExist(escaping));
        EXPECT_EQ(files->getStringFromFile(escaping), "");
    }
    EXPECT_EQ(files->fullPathForFilename("a..b/menu.plist"), "");  // not a parent component, just absent
    EXPECT_EQ(files->fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, WritableDirectory) {
    std::string writable = files->getWritablePath();
    EXPECT_EQ(writable, tmp.path() + "writable/");
    EXPECT_TRUE(files->isDirectoryExist(writable));  // created when asked for
    files->writeStringToFile("x", writable + "state.txt");
    files->setSearchPaths({tmp.path() + "pack"});
    EXPECT_FALSE(files->isFileExist("state.txt"));  // not a search path unless added

    // Drops both the search paths and the chosen writable path, so the next request yields a
    // default directory.
    files->resetForTests();
    std::string fallback = files->getWritablePath();
    EXPECT_EQ(fallback.back(), '/');
    EXPECT_NE(fallback, writable);
    EXPECT_TRUE(files->getSearchPaths().empty());
}

TEST_F(FileUtilsTest, WriteRenameRemoveRoundTrip) {
    std::string dir = files->getWritablePath() + "a/b/c";
    ASSERT_TRUE(files->createDirectory(dir));
    ASSERT_TRUE(files->createDirectory(dir));  // existing is fine
    // The zero bytes at the start, in the middle and at the end would expose any handling of the
    // data as a C string.
    std::vector<unsigned char> bytes = {0, 1, 2, 0, 255, '\n', 0};
    ASSERT_TRUE(files->writeDataToFile(bytes, dir + "/blob"));
    EXPECT_EQ(files->getDataFromFile(dir + "/blob"), bytes);
    ASSERT_TRUE(files->writeStringToFile("", dir + "/empty"));
    EXPECT_TRUE(files->isFileExist(dir + "/empty"));
    EXPECT_EQ(files->getStringFromFile(dir + "/empty"), "");

    ASSERT_TRUE(files->renameFile(dir + "/blob", dir + "/moved"));
    EXPECT_FALSE(files->isFileExist(dir + "/blob"));
    EXPECT_EQ(files->getDataFromFile(dir + "/moved"), bytes);
    EXPECT_TRUE(files->removeFile(dir + "/moved"));
    EXPECT_FALSE(files->removeFile(dir + "/moved"));
    // Writing does not create missing parent directories; createDirectory has to come first.
    EXPECT_FALSE(files->writeStringToFile("x", tmp.path() + "no/such/dir/file"));
    EXPECT_FALSE(files->renameFile(dir + "/nothing", dir + "/else"));
}

}  // namespace
}  // namespace engine
