#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

// Files of the application package (found over the search paths) and of the writable directory.
// Thread-safe for reading (workers read package files).
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // Always ends in "/"; created when missing.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // An absolute path as it is; otherwise the first search path holding the file; "" when none.
    // Relative names with a ".." component are refused ("") so that they cannot leave the
    // search paths.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;

    // Empty when the file cannot be read.
    std::vector<unsigned char> getDataFromFile(const std::string& filename) const;
    std::string getStringFromFile(const std::string& filename) const;
    // The root dictionary of a property-list file; empty (with a log line) when the file is
    // missing, is no property list, or its root is no dictionary.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    // Writes the whole file at a full path; false on failure.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const;

    // Writes the data beside the file and renames it over: the new file is synced before the
    // rename and its folder after, so after a crash or a power loss the path holds the old or the
    // new contents whole. False (the old file untouched) on failure.
    bool replaceFileDurably(const std::string& data, const std::string& fullPath) const;
    // Called with each path that replaceFileDurably syncs, in order: for tests.
    static void setSyncObserverForTests(std::function<void(const std::string& path)> observer);

    // Creates the directory and its missing parents.
    bool createDirectory(const std::string& path) const;
    bool removeFile(const std::string& fullPath) const;
    bool renameFile(const std::string& oldFullPath, const std::string& newFullPath) const;

    void resetForTests();

private:
    FileUtils() = default;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;  // each ends in "/"
    std::string writablePath_;              // empty = the default, found when first asked
};

}  // namespace engine
